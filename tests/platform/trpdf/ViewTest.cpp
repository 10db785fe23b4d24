/*
 * Compares the page on screen with the engine's own bitmap, takes the view state through the
 * options and back, drives the view by keyboard and wheel, and then checks page layout and image
 * cache by themselves. The view tests open a corpus document through ShowDocument and ask the view
 * for its zoom, page and page rectangles. A page may be rendered some time after it is shown, so
 * the screen comparison waits for it before grabbing. The layout and cache tests need no window.
 */
#include "TrpdfTestSupport.h"

#include <CPageCache.h>
#include <CPageLayout.h>
#include <CPageRenderThread.h>
#include <CPdfView.h>
#include <FolvaneEngine.h>
#include <MainBox.h>

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <memory>

using namespace trpdftest;

namespace {
// The options are handed over at creation, before the window is shown. Returns null when no box
// could be created.
std::unique_ptr<MainBox> ShowDocument(QWidget &window, const QString &path, const QVariantMap &options = {})
{
    window.resize(900, 1000);
    int status = -1;
    std::unique_ptr<MainBox> box(MainBox::CreatePdfBox(&window, path, QString(), options, status));
    if (!box)
        return box;
    box->resize(window.size());
    window.show();
    box->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return box;
}

// Mean and worst channel difference of two images of one size.
void Compare(const QImage &a, const QImage &b, double &mean, int &worst)
{
    // Converted so that a scan line can be read as QRgb whatever the format was. The loops go by
    // the size of the first image, so the second must not be smaller.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // 64 bits, as two images of 2000 by 2000 can differ by 3060000000 in total, more than an int
    // holds.
    qint64 sum = 0;
    worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            for (int d : {qRed(p[col]) - qRed(q[col]), qGreen(p[col]) - qGreen(q[col]), qBlue(p[col]) - qBlue(q[col])}) {
                sum += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    }
    // The mean is per channel, hence the 3; the images must not be empty.
    mean = double(sum) / (3.0 * x.width() * x.height());
}
} // namespace

TEST(CPdfViewTest, ScreenMatchesTheEngineBitmapAtTwoZooms)
{
    QWidget window;
    std::unique_ptr<MainBox> box = ShowDocument(window, Corpus(QStringLiteral("byrne-latex.pdf")));
    ASSERT_TRUE(box);
    CPdfView *view = box->View();
    for (double zoom : {50.0, 125.0}) {
        view->SetZoom(zoom);
        view->GoToPage(1);
        ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(1); })) << zoom;
        // Leaves time for the rendered page to be painted before the grab.
        QTest::qWait(50);
        const QImage screen = view->viewport()->grab().toImage();
        // Kept for a person to look at.
        QDir().mkpath(QStringLiteral(TAVRIN_TEST_OUTPUT));
        box->grab().save(QStringLiteral(TAVRIN_TEST_OUTPUT "/view-%1.png").arg(int(zoom)));
        // Only the part of the page inside the viewport can be compared.
        const QRect page = view->PageViewportRect(1).intersected(screen.rect());
        ASSERT_GT(page.height(), 100);

        // Rendered at the view's own scale, so that pixels can be compared one to one without
        // resampling.
        const QImage engine = CPageRenderThread::RenderPage(box->Engine(), 1, view->RenderScale(), nullptr);
        ASSERT_FALSE(engine.isNull());
        const QSizeF points = QSizeF(box->Engine()->GetPageSize(1).width, box->Engine()->GetPageSize(1).height);
        // A point is 96/72 pixels at 100 %: a page 612 points wide is 816 pixels, and 1020 at 125
        // %. The tolerance is for rounding to whole pixels.
        EXPECT_NEAR(engine.width(), points.width() * zoom / 100.0 * 96.0 / 72.0, 1.5);

        // The part of the page on screen, one pixel in from its edges.
        const QRect region = page.adjusted(1, 1, -1, -1);
        // The same region counted from the page's corner, which may lie outside the viewport when
        // the page is scrolled.
        const QPoint inPage = region.topLeft() - view->PageViewportRect(1).topLeft();
        const QRect source(inPage, region.size());
        ASSERT_TRUE(engine.rect().contains(source));
        double mean = 0;
        int worst = 0;
        Compare(screen.copy(region), engine.copy(source), mean, worst);
        // The mean catches a shifted or wrongly scaled page, and the worst value a small spot that
        // the mean would hide.
        EXPECT_LT(mean, 1.0) << zoom;
        EXPECT_LE(worst, 16) << zoom;
        // And the page is not blank: the comparison saw the drawing.
        double blank = 0;
        int blankWorst = 0;
        QImage white(source.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        Compare(white, engine.copy(source), blank, blankWorst);
        EXPECT_GT(blank, 1.0) << zoom;
    }
}

TEST(CPdfViewTest, ViewStateRoundTripsThroughTheOptions)
{
    QWidget window;
    const QString path = Corpus(QStringLiteral("texdraw.pdf"));
    std::unique_ptr<MainBox> box =
        ShowDocument(window, path, {{"pageIndex", 7}, {"zoom", 150.0f}, {"displayMode", 1}, {"rightSideIndex", 2}});
    ASSERT_TRUE(box);
    QVariantMap state = box->GetDisplayOption();
    EXPECT_EQ(state.value("pageIndex").toInt(), 7);
    EXPECT_FLOAT_EQ(state.value("zoom").toFloat(), 150.0f);
    EXPECT_EQ(state.value("displayMode").toInt(), 1);
    EXPECT_EQ(state.value("rightSideIndex").toInt(), 2);
    EXPECT_FALSE(state.value("hasPassword").toBool());

    // A page restored under a fit code is still the page shown once the window has its size.
    QWidget second;
    std::unique_ptr<MainBox> fitted = ShowDocument(second, path, {{"pageIndex", 12}, {"zoom", -2.0f}});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->GetDisplayOption().value("pageIndex").toInt(), 12);
    EXPECT_FLOAT_EQ(fitted->GetDisplayOption().value("zoom").toFloat(), -2.0f);
    // The restored page has to stand one gap below the top of the viewport, not merely be
    // somewhere in view.
    EXPECT_NEAR(fitted->View()->PageViewportRect(12).top(), CPageLayout::kGap, 2);

    // Fit codes stay codes, and follow the window's size.
    box->OnMainMenuTrigger(QStringLiteral("fit_page"));
    // The options carry -1 for fit page and -2 for fit width, while ZoomPercent gives the
    // percentage that results.
    EXPECT_FLOAT_EQ(box->GetDisplayOption().value("zoom").toFloat(), -1.0f);
    const QRect fitPage = box->View()->PageViewportRect(box->View()->CurrentPage());
    EXPECT_LE(fitPage.height(), box->View()->viewport()->height());
    box->OnMainMenuTrigger(QStringLiteral("fit_width"));
    const double before = box->View()->ZoomPercent();
    window.resize(600, 1000);
    box->resize(600, 1000);
    QTest::qWait(20);
    EXPECT_FLOAT_EQ(box->GetDisplayOption().value("zoom").toFloat(), -2.0f);
    EXPECT_LT(box->View()->ZoomPercent(), before);

    // Steps go up and down the table, and stop at the ends.
    box->OnMainMenuTrigger(QStringLiteral("fit_actual"));
    box->OnMainMenuTrigger(QStringLiteral("zoom_in"));
    EXPECT_DOUBLE_EQ(box->View()->ZoomPercent(), 125.0);
    // From 125 the two steps down pass 100 and end at 75.
    box->OnMainMenuTrigger(QStringLiteral("zoom_out"));
    box->OnMainMenuTrigger(QStringLiteral("zoom_out"));
    EXPECT_DOUBLE_EQ(box->View()->ZoomPercent(), 75.0);
    box->View()->SetZoom(1e9);
    EXPECT_DOUBLE_EQ(box->View()->ZoomPercent(), CPdfView::kMaxZoom);
    // NaN compares false with both limits, so a range check cannot be relied on to catch it; it
    // has to end at 100.
    box->View()->SetZoom(std::nan(""));
    EXPECT_DOUBLE_EQ(box->View()->ZoomPercent(), 100.0);
}

TEST(CPdfViewTest, KeyboardAndWheel)
{
    QWidget window;
    std::unique_ptr<MainBox> box = ShowDocument(window, Corpus(QStringLiteral("texdraw.pdf")));
    ASSERT_TRUE(box);
    CPdfView *view = box->View();
    view->SetZoom(100.0);
    view->setFocus();
    QScrollBar *bar = view->verticalScrollBar();

    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(view->CurrentPage(), view->PageCount() - 1);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(view->CurrentPage(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->pageStep());
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(bar->value(), bar->singleStep());

    // Without room to scroll sideways, the arrows turn pages.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->CurrentPage(), 1);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->CurrentPage(), 0);
    box->OnMainMenuTrigger(QStringLiteral("last_page"));
    EXPECT_EQ(view->CurrentPage(), view->PageCount() - 1);
    box->OnMainMenuTrigger(QStringLiteral("first_page"));
    EXPECT_EQ(view->CurrentPage(), 0);

    // Ctrl+wheel zooms about the pointer: the page point under it stays put.
    view->GoToPage(3);
    const QPoint pointer(view->viewport()->width() / 2, 300);
    const QRect pageBefore = view->PageViewportRect(view->CurrentPage());
    // Both coordinates are divided by the width, since the page grows evenly in both directions. A
    // point 400 pixels down a page 800 wide is at 0.5, and has to be 500 pixels down once the page
    // is 1000 wide.
    const QPointF inPage = QPointF(pointer - pageBefore.topLeft()) / pageBefore.width();
    // 120 is one notch of a common mouse wheel, so the zoom goes up one step, from 100 to 125.
    QWheelEvent wheel(QPointF(pointer), view->viewport()->mapToGlobal(pointer), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_DOUBLE_EQ(view->ZoomPercent(), 125.0);
    const QRect pageAfter = view->PageViewportRect(3);
    const QPointF pointAfter = QPointF(pageAfter.topLeft()) + inPage * pageAfter.width();
    EXPECT_NEAR(pointAfter.y(), pointer.y(), 3.0);
    EXPECT_NEAR(pointAfter.x(), pointer.x(), 3.0);
}

TEST(CPageLayoutTest, PlacesPagesAndFindsThem)
{
    CPageLayout layout;
    // The last size is unusable and is replaced by 612 by 792, which makes that page the widest.
    // Page 0 is therefore indented by (612 - 100) / 2 = 256.
    layout.SetPageSizes({QSizeF(100, 200), QSizeF(200, 100), QSizeF(100, 200), QSizeF(0, -5)});
    layout.SetScale(1.0);
    const int g = CPageLayout::kGap;
    // Centred in the widest page's column.
    EXPECT_EQ(layout.PageRect(0), QRect(g + 256, g, 100, 200));
    // (612 - 200) / 2 = 206. Above it are the first gap, the 200 pixels of page 0 and a second
    // gap.
    EXPECT_EQ(layout.PageRect(1), QRect(g + 206, 2 * g + 200, 200, 100));
    // A page without a usable size still takes a place.
    EXPECT_EQ(layout.PageRect(3).size(), QSize(612, 792));
    EXPECT_EQ(layout.ContentSize().width(), 612 + 2 * g);
    // The gap above the first page counts as that page, and a position far below the end as the
    // last one.
    EXPECT_EQ(layout.PageAt(0), 0);
    EXPECT_EQ(layout.PageAt(2 * g + 200), 1);
    EXPECT_EQ(layout.PageAt(1000000), 3);
    // The band ends 50 pixels below page 0, so it reaches page 1 as long as the gap is smaller
    // than that.
    EXPECT_EQ(layout.PagesIn(g + 150, g + 250), qMakePair(0, 1));
    EXPECT_EQ(layout.PagesIn(layout.ContentSize().height(), layout.ContentSize().height() + 10), qMakePair(-1, -1));

    layout.SetColumns(2);
    EXPECT_EQ(layout.PageRect(0).top(), layout.PageRect(1).top());
    EXPECT_LT(layout.PageRect(0).right(), layout.PageRect(1).left());
    // With two columns, pages 2 and 3 share a row. PageAt goes by height alone and answers with
    // the first page of the row.
    EXPECT_EQ(layout.PageAt(layout.PageRect(3).top()), 2);
    EXPECT_EQ(layout.PagesIn(0, 1 + g), qMakePair(0, 1));

    CPageLayout one;
    one.SetPageSizes({QSizeF(600, 800)});
    // One gap on either side leaves 600 pixels for a page 600 wide.
    EXPECT_DOUBLE_EQ(one.FitWidthScale(600 + 2 * g), 1.0);
    // The height decides: 400 pixels are left for 800, while the width has room for more.
    EXPECT_DOUBLE_EQ(one.FitPageScale(QSize(1000, 400 + 2 * g)), 0.5);
    // Without the check for room, the gaps would make this scale negative.
    EXPECT_EQ(one.FitWidthScale(0), 0.0);
}

TEST(CPageCacheTest, EvictsTheLeastRecentlyUsedWithinItsBudget)
{
    QImage page(100, 100, QImage::Format_ARGB32_Premultiplied); // 40000 bytes
    // Two of these images fit the budget; a third would bring it to 120000 bytes, so one has to
    // go.
    CPageCache cache(100000);
    cache.Insert(0, 10, page);
    cache.Insert(1, 10, page);
    EXPECT_FALSE(cache.Find(0, 10).isNull()); // 0 is now the newest
    cache.Insert(2, 10, page);
    EXPECT_TRUE(cache.Contains(0, 10));
    // Looking up page 0 left page 1 as the one unused for longest.
    EXPECT_FALSE(cache.Contains(1, 10));
    EXPECT_TRUE(cache.Contains(2, 10));
    EXPECT_EQ(cache.Bytes(), 80000);

    int found = 0;
    // Page 2 is now held under both 10 and 30. 25 is 5 away from 30 and 15 from 10, so 30 is the
    // nearest.
    cache.Insert(2, 30, QImage(10, 10, QImage::Format_ARGB32_Premultiplied));
    EXPECT_FALSE(cache.FindNearest(2, 25, &found).isNull());
    EXPECT_EQ(found, 30);
    // Page 1 was evicted, and the image of another page must not stand in for it.
    EXPECT_TRUE(cache.FindNearest(1, 10).isNull());

    // One image larger than the budget still stays, alone.
    cache.Insert(5, 10, QImage(400, 400, QImage::Format_ARGB32_Premultiplied));
    // 400 * 400 * 4 is 640000 bytes, over the budget by itself, so everything else is evicted but
    // the newest image is kept.
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_TRUE(cache.Contains(5, 10));
    cache.Clear();
    EXPECT_EQ(cache.Bytes(), 0);
    EXPECT_TRUE(cache.FindNearest(5, 10).isNull());
}
