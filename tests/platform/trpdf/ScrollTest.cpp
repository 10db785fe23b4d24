#include "TrpdfTestSupport.h"

#include <CPageRenderThread.h>
#include <CPdfView.h>
#include <FolvaneEngine.h>
#include <MainBox.h>

#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QScrollBar>
#include <QSet>
#include <QThread>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace trpdftest;

namespace {

// Every page the render thread hands over, with the thread it was drawn on. What it records
// is shared with the connection, so that a page drawn while the log goes away finds it still.
class RenderLog
{
public:
    explicit RenderLog(CPageRenderThread *thread) : m_state(std::make_shared<State>())
    {
        // Direct: the slot runs on the thread that drew the page.
        QObject::connect(thread, &CPageRenderThread::SignalPageRendered, thread,
                         [state = m_state](int page, int scaleKey, const QImage &) {
                             QMutexLocker lock(&state->mutex);
                             state->pages.append({page, scaleKey});
                             state->threads.insert(QThread::currentThread());
                         },
                         Qt::DirectConnection);
    }

    QVector<QPair<int, int>> Pages() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->pages;
    }
    QSet<QThread *> Threads() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->threads;
    }
    void Clear()
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->pages.clear();
        m_state->threads.clear();
    }

private:
    struct State
    {
        QMutex mutex;
        QVector<QPair<int, int>> pages;
        QSet<QThread *> threads;
    };
    std::shared_ptr<State> m_state;
};

} // namespace

// A document of 500 pages of drawings and text, scrolled from top to bottom by key presses
// while its pages render. The GUI thread stays free because the work is bounded where it
// happens: every page is drawn on the render thread, none twice at one scale, and the pages a
// jump leaves behind are dropped from the queue instead of drawn. (bench/ times the same scroll.)
TEST(CPdfViewScrollTest, FiveHundredPagesScrollWithoutStalls)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
    for (int i = 0; i < 10; ++i)
        args << Corpus(QStringLiteral("texdraw.pdf")) << QStringLiteral("1-z");
    args << Corpus(QStringLiteral("texdraw.pdf")) << QStringLiteral("1-40") << QStringLiteral("--") << path;
    QString output;
    ASSERT_EQ(RunProgram(QStringLiteral("qpdf"), args, &output), 0) << output.toStdString();

    QWidget window;
    window.resize(900, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    int status = -1;
    std::unique_ptr<MainBox> box(MainBox::CreatePdfBox(&window, path, QString(), {{"zoom", -2.0f}}, status));
    ASSERT_TRUE(box);
    ASSERT_EQ(box->View()->PageCount(), 500);
    CPdfView *view = box->View();
    RenderLog log(view->RenderThread());
    box->resize(window.size());
    box->show();
    ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(0); }, 60000));

    QScrollBar *bar = view->verticalScrollBar();
    int steps = 0;
    while (bar->value() < bar->maximum() && steps < 5000) {
        QTest::keyClick(view, Qt::Key_PageDown);
        ++steps;
        QTest::qWait(12);
    }
    EXPECT_LT(steps, 5000) << "the page-downs never reached the end";
    ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(499); }, 60000));
    EXPECT_EQ(view->CurrentPage(), 499);

    // Drawn only on the render thread, never on the GUI thread.
    EXPECT_EQ(log.Threads(), QSet<QThread *>{view->RenderThread()});
    // A fast build keeps up and draws every page once; a slow one drops the pages the scroll
    // left behind. Neither draws a page twice at one scale.
    const QVector<QPair<int, int>> scrolled = log.Pages();
    const QSet<QPair<int, int>> distinct(scrolled.begin(), scrolled.end());
    EXPECT_EQ(distinct.size(), scrolled.size());
    EXPECT_LT(scrolled.size(), 600);

    // A jump back to the middle, to a page gone from the cache (or never drawn): the pages in
    // between were never wanted, and the queue that the bottom left is replaced rather than
    // worked off.
    int target = 250;
    while (target < 400 && view->IsPageRendered(target))
        ++target;
    ASSERT_FALSE(view->IsPageRendered(target));
    log.Clear();
    view->GoToPage(target);
    ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(target); }, 60000));
    const int near = CPdfView::kPrefetchPages + 4;
    const QVector<QPair<int, int>> jumped = log.Pages();
    EXPECT_TRUE(std::any_of(jumped.begin(), jumped.end(), [&](const QPair<int, int> &page) { return page.first == target; }));
    for (const QPair<int, int> &page : jumped)
        EXPECT_TRUE(std::abs(page.first - target) <= near || page.first >= 499 - near)
            << "page " << page.first << " drawn after the jump to " << target;
    EXPECT_EQ(log.Threads(), QSet<QThread *>{view->RenderThread()});

    // The render thread's own queue: a list that a newer one replaced is never drawn, not even
    // its first page (the thread starts only after both lists came).
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(path.toUtf8().constData(), nullptr), 0);
    CPageRenderThread thread(&engine);
    RenderLog stale(&thread);
    QVector<CPageRenderThread::Request> left;
    for (int page = 0; page < 100; ++page)
        left.append({page, 1, 0.5, 1.0});
    thread.SetRequests(left);
    thread.SetRequests({{499, 1, 0.5, 1.0}, {498, 1, 0.5, 1.0}});
    thread.start();
    ASSERT_TRUE(WaitFor([&] { return stale.Pages().size() == 2; }, 60000));
    thread.Stop();
    EXPECT_EQ(stale.Pages(), (QVector<QPair<int, int>>{{499, 1}, {498, 1}}));
    EXPECT_EQ(stale.Threads(), QSet<QThread *>{&thread});
}

namespace {

// `count` pages of 300 x 400 under one node, but the last one, 800 x 400.
QByteArray LongFlatPdf(int count)
{
    QByteArray pdf("%PDF-1.7\n");
    QVector<int> offsets;
    auto add = [&](const QByteArray &object) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + object + "\nendobj\n";
    };
    add("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < count; ++i)
        kids += QByteArray::number(3 + i) + " 0 R ";
    add("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>");
    for (int i = 0; i < count; ++i)
        add(QByteArray("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ") + (i + 1 == count ? "800" : "300") + " 400] >>");
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

// Opening 5,000 pages sizes only the first ones (the others are laid out like them); the pages
// that come near are sized before they are drawn, and the last page shows at its own size.
TEST(CPdfViewScrollTest, LongDocumentSizesPagesAsTheyComeNear)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flat.pdf"));
    WriteFile(path, LongFlatPdf(5000));

    QWidget window;
    window.resize(900, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int status = -1;
    std::unique_ptr<MainBox> box(MainBox::CreatePdfBox(&window, path, QString(), {{"zoom", 100.0f}}, status));
    ASSERT_TRUE(box);
    CPdfView *view = box->View();
    ASSERT_EQ(view->PageCount(), 5000);
    box->resize(window.size());
    box->show();
    ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(0); }, 60000));
    // The sizes read on opening, at most: the view asked for none beyond them.
    const int opened = box->Engine()->GetKnownPageSizeCount();
    EXPECT_LE(opened, 256);
    EXPECT_EQ(view->KnownSizeCount(), opened);
    // Every page not sized yet is laid out as the known ones are.
    EXPECT_EQ(view->PageViewportRect(4999).size(), view->PageViewportRect(0).size());

    // Paging on past the known sizes reads some more, not all.
    view->GoToPage(opened + 10);
    ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(opened + 10); }, 60000));
    EXPECT_GT(view->KnownSizeCount(), opened + 10);
    EXPECT_LT(view->KnownSizeCount(), 1000);
    EXPECT_EQ(view->CurrentPage(), opened + 10);

    view->GoToPage(4999);
    ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(4999); }, 60000));
    EXPECT_EQ(view->KnownSizeCount(), 5000);
    EXPECT_EQ(view->CurrentPage(), 4999);
    const QSize last = view->PageViewportRect(4999).size();
    const QSize first = view->PageViewportRect(0).size();
    EXPECT_NEAR(double(last.width()) / first.width(), 800.0 / 300.0, 0.02);
    EXPECT_EQ(last.height(), first.height());
}

// An undo of a comment edit on page 3 of 500 draws page 3 again and no other: the view follows
// the engine's change notices, so the pages on screen beside it keep their images.
TEST(CPdfViewScrollTest, UndoOfACommentEditRedrawsOnlyItsPage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flat.pdf"));
    WriteFile(path, LongFlatPdf(500));

    QWidget window;
    window.resize(900, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int status = -1;
    std::unique_ptr<MainBox> box(MainBox::CreatePdfBox(&window, path, QString(), {{"zoom", 100.0f}}, status));
    ASSERT_TRUE(box);
    CPdfView *view = box->View();
    ASSERT_EQ(view->PageCount(), 500);
    box->resize(window.size());
    box->show();
    view->GoToPage(2);
    CPageRenderThread *thread = view->RenderThread();
    // Drawn and quiet: nothing more is drawn for a while.
    auto settle = [&] {
        int last = -1;
        return WaitFor([&] {
            const int now = thread->RenderedCount();
            if (now != last) {
                last = now;
                QTest::qWait(300);
                return false;
            }
            return true;
        }, 60000);
    };
    ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(2); }, 60000));
    ASSERT_TRUE(settle());
    QVector<int> shown;
    for (int page = 0; page < 12; ++page) {
        if (view->IsPageRendered(page))
            shown.append(page);
    }
    // Enough pages on screen that redrawing them all would show.
    ASSERT_GE(shown.size(), 3);

    FolvaneEngine *engine = box->Engine();
    FOLVANE_COMMENT_INFO_s note{};
    note.kind = FOLVANE_COMMENT_SQUARE;
    note.rect = FOLVANE_DEVICE_RECT_F_s{40, 40, 200, 120};
    note.color = FOLVANE_RGB_s{1, 0, 0};
    note.opacity = 1;
    note.iconIndex = -1;
    note.contents = "check";
    note.userName = "Reviewer";
    ASSERT_TRUE(engine->AddComment(2, &note));
    note.color = FOLVANE_RGB_s{0, 0, 1};
    ASSERT_TRUE(engine->UpdateComment(2, &note));

    RenderLog log(thread);
    const int before = thread->RenderedCount();
    box->OnMainMenuTrigger(QStringLiteral("undo"));
    // At once: the edited page lost its image, every other page kept its own.
    EXPECT_FALSE(view->IsPageRendered(2));
    for (int page : shown) {
        if (page != 2)
            EXPECT_TRUE(view->IsPageRendered(page)) << page;
    }
    ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(2); }, 60000));
    ASSERT_TRUE(settle());
    EXPECT_EQ(thread->RenderedCount(), before + 1);
    const QVector<QPair<int, int>> drawn = log.Pages();
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_EQ(drawn[0].first, 2);
}
