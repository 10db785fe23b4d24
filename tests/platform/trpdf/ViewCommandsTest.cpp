/*
 * Drives finding, page jumps, full screen and link following through real key and mouse events,
 * and checks text matching and the address rule by direct calls. Most window tests build a small
 * PDF in memory, write it to a temporary directory and open it through Show, then inspect the
 * box's view, finder or link follower. Searching runs on the event loop, so those tests attach a
 * signal spy before they start a search and then wait on it. The window is declared before the box
 * that is created on it, so the box is destroyed first.
 */
#include "TrpdfTestSupport.h"

#include <CFindBar.h>
#include <CLinkFollower.h>
#include <CPdfView.h>
#include <CTextFinder.h>
#include <CViewToolBar.h>
#include <FolvaneEngine.h>
#include <MainBox.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <memory>

using namespace trpdftest;

namespace {

QString Fixture(const QString &name)
{
    return QStringLiteral(TAVRIN_TEST_DATA "/") + name;
}

QByteArray Escaped(const QString &text)
{
    // One byte per character; characters outside Latin-1 do not survive, so the test texts keep to
    // it.
    QByteArray bytes = text.toLatin1();
    // Backslashes are doubled first. Done last, that pass would also double the ones just put
    // before the parentheses. So a(b) becomes a\(b\).
    bytes.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return bytes;
}

// A PDF of Letter pages, each showing its lines in Helvetica, one under another.
QByteArray TextPdf(const QVector<QStringList> &pages)
{
    // An object's number is its position in this list plus one: 1 is the catalog, 2 the page tree,
    // 3 the font, then a page and its content stream in turn. Page i is object 4 + 2i and its
    // stream 5 + 2i, so page index 2 is objects 8 and 9. Appending in another order breaks the
    // references written below.
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (int i = 0; i < pages.size(); ++i) {
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                   "/Contents "
                       + QByteArray::number(5 + 2 * i) + " 0 R >>";
        QByteArray content = "BT /F1 14 Tf\n";
        // Baselines go down 40 points a line from 720, so the eighteenth line sits at 40 and
        // further lines reach the lower edge or run off the page.
        int y = 720;
        for (const QString &line : pages.at(i)) {
            content += "1 0 0 1 72 " + QByteArray::number(y) + " Tm (" + Escaped(line) + ") Tj\n";
            y -= 40;
        }
        content += "ET\n";
        // The length counts the bytes between the line end after "stream" and the word
        // "endstream", so it is taken once the content is complete.
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream";
    }
    QByteArray pdf("%PDF-1.4\n");
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so that the offset is the byte where its "n 0 obj"
        // starts, as the cross-reference table needs.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    // One entry more than there are objects, for the free entry 0 that heads the table.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // An entry has to be exactly 20 bytes long: ten digits of offset, a blank, five digits, a
    // blank, the letter, and a blank with the newline as its two-byte line end. Offset 9 gives
    // "0000000009 00000 n ". Dropping the last blank would shift the entries after it.
    for (int offset : offsets)
        pdf += QStringLiteral("%1 00000 n \n").arg(offset, 10, 10, QLatin1Char('0')).toLatin1();
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Opens the file in a 900 by 1000 window and gives the view the keyboard focus. Returns null when
// no box could be created, which callers check before going on. A window that is not exposed in
// time is recorded as a failure, but the box is still returned.
std::unique_ptr<MainBox> Show(QWidget &window, const QString &path)
{
    window.resize(900, 1000);
    int status = -1;
    std::unique_ptr<MainBox> box(MainBox::CreatePdfBox(&window, path, QString(), {}, status));
    if (!box)
        return box;
    box->resize(window.size());
    window.show();
    box->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A widget has the focus only in the active window, and tests check hasFocus(), so the window
    // is activated before the focus is set.
    QApplication::setActiveWindow(&window);
    box->View()->setFocus();
    return box;
}

// One glyph per character on a line, 10 points wide each.
std::vector<FOLVANE_PAGE_TEXT_GLYPH_s> Line(const QString &text, float y)
{
    std::vector<FOLVANE_PAGE_TEXT_GLYPH_s> line;
    for (int i = 0; i < text.size(); ++i) {
        FOLVANE_PAGE_TEXT_GLYPH_s glyph{};
        glyph.unicode[0] = text.at(i).unicode();
        // The left edge follows the character's index, blanks included: the character at index 6
        // covers x 60 to 70.
        glyph.rect = {10.0f * i, y, 10.0f * i + 10.0f, y + 12.0f};
        line.push_back(glyph);
    }
    return line;
}

// Gives each test its own directory, which is removed with the fixture. That happens after the
// test body has ended, so the files outlast the boxes opened on them.
class ViewCommandsTest : public ::testing::Test
{
protected:
    // The assertion in WriteFile leaves only WriteFile, so the path is returned even when the file
    // could not be opened; the failure is recorded all the same.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        WriteFile(path, bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace

// Matches against made-up glyphs, with no document, window or event loop.
TEST(CTextFinderTest, MatchesInOnePageText)
{
    // In the first line "Alpha" starts at index 0, "beta" at 6 and "ALPHA" at 12. The letter a
    // occurs nine times in the two lines, five and four in either case, which is more than the
    // bound of 4 used at the end.
    const std::vector<std::vector<FOLVANE_PAGE_TEXT_GLYPH_s>> lines = {Line(QStringLiteral("Alpha beta  ALPHA"), 0),
                                                                       Line(QStringLiteral("gamma alpha"), 20)};
    struct Case
    {
        const char *query;
        bool matchCase;
        int hits;
        // Looked at only when a hit is expected.
        int rectsOfFirst;
    } cases[] = {
        {"alpha", false, 3, 1},
        {"alpha", true, 1, 1},
        {"ALPHA", true, 1, 1},
        // Runs of blanks and a line end match one blank; the hit has a rectangle per line.
        {"beta alpha", false, 1, 1},
        {"alpha gamma", false, 1, 2},
        {"  alpha   gamma ", false, 1, 2},
        {"delta", false, 0, 0},
        {"   ", false, 0, 0},
    };
    for (const Case &c : cases) {
        const QVector<CTextFinder::HitRects> hits = CTextFinder::FindInLines(lines, QString::fromLatin1(c.query), c.matchCase);
        // An assertion, because first() below must not be called on an empty list.
        ASSERT_EQ(hits.size(), c.hits) << c.query;
        if (c.hits > 0) {
            EXPECT_EQ(hits.first().size(), c.rectsOfFirst) << c.query;
        }
    }
    // A hit covers exactly its glyphs.
    const QVector<CTextFinder::HitRects> beta = CTextFinder::FindInLines(lines, QStringLiteral("beta"), false);
    ASSERT_EQ(beta.size(), 1);
    // "beta" starts at index 6 and has four characters of 10 points, hence x 60 and width 40.
    EXPECT_EQ(beta.first().first(), QRectF(60, 0, 40, 12));
    // A page of many hits keeps no more than the bound.
    EXPECT_EQ(CTextFinder::FindInLines(lines, QStringLiteral("a"), false, 4).size(), 4);
}

// Only page indexes 2 and 8 hold the word, with one and two hits, so the hits in order are (2, 0),
// (8, 0) and (8, 1). The steps build on each other: each one moves on from the hit the step before
// it reached.
TEST_F(ViewCommandsTest, FindGoesThroughTheHitsAndWrapsAround)
{
    QVector<QStringList> pages(12, QStringList{QStringLiteral("Nothing to see on this page")});
    pages[2] = QStringList{QStringLiteral("The needle is here"), QStringLiteral("and nothing else")};
    pages[8] = QStringList{QStringLiteral("first Needle"), QStringLiteral("second needle")};
    QWidget window;
    std::unique_ptr<MainBox> box = Show(window, Write(QStringLiteral("find.pdf"), TextPdf(pages)));
    ASSERT_TRUE(box);
    CPdfView *view = box->View();
    CFindBar *bar = box->FindBar();
    CTextFinder *finder = box->Finder();
    auto *edit = bar->findChild<QLineEdit *>(QStringLiteral("edit_find"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(bar->isHidden());

    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("needle"));

    // Page and index count from zero. After (8, 1), Return passes the end and comes to (2, 0);
    // Shift+Return then passes the start and comes back to (8, 1). Both are marked as wrapped.
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
        int index;
        bool wrapped;
    } steps[] = {
        {Qt::Key_Return, Qt::NoModifier, 2, 0, false},
        {Qt::Key_Return, Qt::NoModifier, 8, 0, false},
        {Qt::Key_F3, Qt::NoModifier, 8, 1, false},
        {Qt::Key_Return, Qt::NoModifier, 2, 0, true},
        {Qt::Key_Return, Qt::ShiftModifier, 8, 1, true},
        {Qt::Key_F3, Qt::ShiftModifier, 8, 0, false},
    };
    for (const Step &step : steps) {
        // A new spy for each step, made before the key press, so that no emission is missed and
        // first() belongs to this step.
        QSignalSpy found(finder, &CTextFinder::SignalFound);
        QTest::keyClick(edit, step.key, step.modifiers);
        ASSERT_TRUE(WaitFor([&] { return !found.isEmpty(); })) << step.page;
        EXPECT_EQ(found.first().at(0).toInt(), step.page);
        EXPECT_EQ(found.first().at(1).toInt(), step.index);
        EXPECT_EQ(found.first().at(2).toBool(), step.wrapped) << step.page << step.index;
        // The view shows the hit, drawn over its page.
        EXPECT_EQ(view->CurrentPage(), step.page);
        EXPECT_EQ(view->FindHitsPage(), step.page);
        // The hit's rectangle is in page coordinates and is mapped to the viewport. The whole of
        // it has to be visible, so turning to the right page without scrolling to the hit would
        // fail.
        const QRectF hit = view->DeviceToViewport(step.page, finder->PageHits(step.page).at(step.index).first());
        EXPECT_TRUE(QRectF(view->viewport()->rect()).contains(hit)) << step.page;
        // The status counts pages from one: page index 8 has to appear as 9.
        EXPECT_TRUE(bar->Status().contains(QString::number(step.page + 1)));
    }
    // The last step went from (8, 1) to (8, 0) without wrapping, so the status must no longer
    // speak of the other end.
    EXPECT_EQ(bar->Status().contains(QStringLiteral("other end")), false);

    // Matching case: page 9's "Needle" no longer counts.
    auto *matchCase = bar->findChild<QCheckBox *>(QStringLiteral("check_match_case"));
    ASSERT_TRUE(matchCase);
    matchCase->setChecked(true);
    QSignalSpy found(finder, &CTextFinder::SignalFound);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !found.isEmpty(); }));
    EXPECT_EQ(finder->PageHits(8).size(), 1);

    // Not found is said, and no hit stays drawn.
    QSignalSpy missed(finder, &CTextFinder::SignalNotFound);
    edit->setText(QStringLiteral("haystack"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !missed.isEmpty(); }));
    EXPECT_EQ(bar->Status(), QStringLiteral("Not found"));
    EXPECT_EQ(view->FindHitsPage(), -1);
    // A miss is known only when all 12 pages have been looked at, and the exact count leaves no
    // room for reading one twice.
    EXPECT_EQ(finder->PagesRead(), 12);

    // Escape closes the bar and takes the hits away.
    edit->setText(QStringLiteral("needle"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The miss left this at -1, so a page number here can only come from the new search.
    ASSERT_TRUE(WaitFor([&] { return view->FindHitsPage() >= 0; }));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(view->FindHitsPage(), -1);
}

// The only hit is on the last of 1000 pages, so the search has to read them all. A timer running
// in the same event loop samples the finder's page count, to show that the search hands control
// back between small steps.
TEST_F(ViewCommandsTest, FindThroughALongDocumentReadsAFewPagesPerTurn)
{
    constexpr int kPages = 1000;
    QVector<QStringList> pages(kPages, QStringList{QStringLiteral("filler text of a long report")});
    pages[kPages - 1] = QStringList{QStringLiteral("the last word")};
    QWidget window;
    std::unique_ptr<MainBox> box = Show(window, Write(QStringLiteral("long.pdf"), TextPdf(pages)));
    ASSERT_TRUE(box);
    CTextFinder *finder = box->Finder();

    QSignalSpy found(finder, &CTextFinder::SignalFound);
    int turns = 0;
    int mostPagesInATurn = 0;
    int lastRead = 0;
    QTimer ticker;
    // With an interval of 0 the timer fires whenever the event loop comes round, in between the
    // steps of the search.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++turns;
        // What was read since the last tick. If the search took several steps in one go, their
        // pages would add up here and exceed kPagesPerStep.
        mostPagesInATurn = std::max(mostPagesInATurn, finder->PagesRead() - lastRead);
        lastRead = finder->PagesRead();
    });
    finder->Find(QStringLiteral("last word"), false, false, 0);
    // Nothing is read before the event loop turns.
    EXPECT_EQ(finder->PagesRead(), 0);
    EXPECT_TRUE(finder->IsSearching());
    ticker.start();
    // Four times the usual limit, as a thousand pages have to be read.
    ASSERT_TRUE(WaitFor([&] { return !found.isEmpty(); }, 120000));
    ticker.stop();
    EXPECT_EQ(found.first().at(0).toInt(), kPages - 1);
    EXPECT_EQ(finder->PagesRead(), kPages);
    EXPECT_LE(mostPagesInATurn, CTextFinder::kPagesPerStep);
    // One less than the number of steps, because the wait can end after the last step before the
    // ticker has fired again.
    EXPECT_GE(turns, kPages / CTextFinder::kPagesPerStep - 1);

    // The next find goes round the whole document once, reading nothing again.
    QSignalSpy again(finder, &CTextFinder::SignalFound);
    // The search goes on from the hit it stands on. As that is the only one, it is reached again
    // past the end of the document, and so counts as wrapped.
    finder->Find(QStringLiteral("last word"), false, false, 0);
    ASSERT_TRUE(WaitFor([&] { return !again.isEmpty(); }, 120000));
    EXPECT_EQ(again.first().at(0).toInt(), kPages - 1);
    EXPECT_TRUE(again.first().at(2).toBool());
    // The count starts afresh with each Find; otherwise it would still be kPages here.
    EXPECT_EQ(finder->PagesRead(), 0);
}

// Walks forward over all 80 hits, two on each of 40 pages, and then backward. The finder may keep
// the hits of only kKeptHitPages pages, and has to produce the dropped ones again just as they
// were.
TEST_F(ViewCommandsTest, FindThroughEveryPageKeepsTheHitsOfAFew)
{
    constexpr int kPages = 40;
    QVector<QStringList> pages(kPages, QStringList{QStringLiteral("a needle and a needle")});
    QWidget window;
    std::unique_ptr<MainBox> box = Show(window, Write(QStringLiteral("hits.pdf"), TextPdf(pages)));
    ASSERT_TRUE(box);
    CTextFinder *finder = box->Finder();
    // Gives the page of the next hit, or -1 when none was reported. A lambda that returns a value
    // cannot use ASSERT_TRUE, which returns nothing, so a timeout is recorded with EXPECT_TRUE and
    // the empty spy is handled by hand.
    auto next = [&](bool backward) {
        QSignalSpy found(finder, &CTextFinder::SignalFound);
        finder->Find(QStringLiteral("needle"), false, backward, 0);
        EXPECT_TRUE(WaitFor([&] { return !found.isEmpty(); }));
        return found.isEmpty() ? -1 : found.first().at(0).toInt();
    };
    QVector<QVector<CTextFinder::HitRects>> seen;
    int most = 0;
    for (int page = 0; page < kPages; ++page) {
        for (int hit = 0; hit < 2; ++hit)
            ASSERT_EQ(next(false), page);
        // Copied while the finder stands on the page, since the hits of a page left behind may be
        // dropped later.
        seen.append(finder->PageHits(page));
        ASSERT_EQ(seen.back().size(), 2);
        most = std::max(most, finder->KeptPageCount());
    }
    EXPECT_LE(most, CTextFinder::kKeptHitPages);
    // Empty means dropped here, not free of hits: seen[0] holds two.
    EXPECT_TRUE(finder->PageHits(0).isEmpty());
    // Back to the first pages: read again, the same hits.
    ASSERT_EQ(next(true), kPages - 1);
    // The single step back above went from the second to the first hit of the last page, so the
    // loop starts one page earlier, again with two hits a page.
    for (int page = kPages - 2; page >= 0; --page) {
        for (int hit = 0; hit < 2; ++hit)
            ASSERT_EQ(next(true), page);
        EXPECT_EQ(finder->PageHits(page), seen[page]) << page;
    }
    EXPECT_LE(finder->KeptPageCount(), CTextFinder::kKeptHitPages);
}

// Types page numbers into the tool bar's field of a 20-page document. The cases run on one view,
// so a rejected number has to leave it on the page of the case before.
TEST_F(ViewCommandsTest, GoToPageJumpsAndRejectsPagesOutsideTheDocument)
{
    QWidget window;
    std::unique_ptr<MainBox> box =
        Show(window, Write(QStringLiteral("pages.pdf"), TextPdf(QVector<QStringList>(20, {QStringLiteral("page")}))));
    ASSERT_TRUE(box);
    CPdfView *view = box->View();
    auto *edit = box->ViewToolBar()->findChild<QLineEdit *>(QStringLiteral("edit_page"));
    ASSERT_TRUE(edit);

    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(edit->hasFocus());
    QSignalSpy rejected(box->ViewToolBar(), &CViewToolBar::SignalPageRejected);
    // The typed number counts from one and the page from zero: 15 leads to 14. 21 is just past the
    // last page and 0 just before the first.
    struct Case
    {
        const char *typed;
        int page;
        bool rejected;
    } cases[] = {{"15", 14, false}, {"21", 14, true}, {"0", 14, true}, {"99999", 14, true}, {"1", 0, false}, {"20", 19, false}};
    for (const Case &c : cases) {
        edit->setFocus();
        // The field already shows a page number; with all of it selected, the typed digits replace
        // it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        // The spy goes on counting through all cases, so only its growth is compared.
        const int before = rejected.size();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(view->CurrentPage(), c.page) << c.typed;
        EXPECT_EQ(rejected.size() - before, c.rejected ? 1 : 0) << c.typed;
        // The field shows the page the view is on.
        EXPECT_EQ(edit->text(), QString::number(view->CurrentPage() + 1)) << c.typed;
    }
}

// Entering full screen hides the title bar and signals false, and leaving signals true. The window
// then has to be as it was, whether it had a plain geometry or was maximised.
TEST_F(ViewCommandsTest, FullScreenLeavesToTheFormerGeometry)
{
    QWidget window;
    std::unique_ptr<MainBox> box =
        Show(window, Write(QStringLiteral("screen.pdf"), TextPdf(QVector<QStringList>(2, {QStringLiteral("page")}))));
    ASSERT_TRUE(box);
    window.setGeometry(100, 120, 700, 600);
    QTest::qWait(50);
    // Read back after a wait instead of using the numbers set above, because the window system may
    // adjust them.
    const QRect before = window.geometry();
    QSignalSpy titleBar(box.get(), &MainBox::SignalSetTitleBarVisible);

    QTest::keyClick(box->View(), Qt::Key_F11);
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(box->titleBarHidden);
    ASSERT_EQ(titleBar.size(), 1);
    EXPECT_FALSE(titleBar.first().at(0).toBool());
    QTest::qWait(50);

    QTest::keyClick(box->View(), Qt::Key_Escape);
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_FALSE(box->titleBarHidden);
    EXPECT_TRUE(titleBar.last().at(0).toBool());
    QTest::qWait(50);
    EXPECT_EQ(window.geometry(), before);

    // F11 goes both ways; Escape outside full screen does nothing to the window.
    QTest::keyClick(box->View(), Qt::Key_F11);
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    QTest::keyClick(box->View(), Qt::Key_F11);
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
    const int emitted = titleBar.size();
    QTest::keyClick(box->View(), Qt::Key_Escape);
    // No new emission shows that this Escape did not go through leaving full screen.
    EXPECT_EQ(titleBar.size(), emitted);

    // A maximised window comes back maximised.
    window.showMaximized();
    QTest::qWait(50);
    // The checks below mean something only if the window really was maximised before F11.
    ASSERT_TRUE(window.windowState() & Qt::WindowMaximized);
    QTest::keyClick(box->View(), Qt::Key_F11);
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    QTest::keyClick(box->View(), Qt::Key_Escape);
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
}

// The asker and the opener are replaced by recorders, so no question is shown and no browser is
// started. A click is handled before mouseClick returns, which is why the results are checked
// without waiting.
TEST_F(ViewCommandsTest, LinksGoToPagesAndOpenOnlyWebAddressesAfterAsking)
{
    QWidget window;
    std::unique_ptr<MainBox> box = Show(window, Fixture(QStringLiteral("links.pdf")));
    ASSERT_TRUE(box);
    CPdfView *view = box->View();
    // At 100 % a point is 96/72 pixels, so the lowest link clicked, at y 427, lies about 569
    // pixels down and all of them can be hit without scrolling.
    view->SetZoom(100.0);
    QTest::qWait(20);

    QList<QUrl> asked;
    QList<QUrl> opened;
    // Captured by reference, so the test can change the reply later on.
    bool answer = true;
    box->Links()->SetAsker([&](QWidget *, const QUrl &url) {
        asked << url;
        return answer;
    });
    box->Links()->SetOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });

    // The links of the first page, 50 points apart from y 62 down (device space).
    struct Case
    {
        int link;
        int result;
        int page;
        int asked;
        int opened;
    } cases[] = {
        {0, CLinkFollower::WentToPage, 2, 0, 0},     // GoTo an explicit destination
        {1, CLinkFollower::WentToPage, 1, 0, 0},     // a named destination
        {2, CLinkFollower::OpenedAddress, 0, 1, 1},  // https, asked and agreed
        {3, CLinkFollower::Refused, 0, 0, 0},        // file:
        {4, CLinkFollower::Refused, 0, 0, 0},        // a JavaScript action
        {5, CLinkFollower::Refused, 0, 0, 0},        // Launch
        {6, CLinkFollower::Refused, 0, 0, 0},        // javascript:
        {7, CLinkFollower::WentToPage, 1, 0, 0},     // Named NextPage
    };
    QSignalSpy followed(box->Links(), &CLinkFollower::SignalFollowed);
    for (const Case &c : cases) {
        // A followed link may have left the first page, and the next click needs the links of that
        // page again. The lists are cleared after this move, so they hold the results of one
        // click.
        view->GoToPage(0);
        QTest::qWait(10);
        asked.clear();
        opened.clear();
        followed.clear();
        // 77 is 15 points below the upper edge of the first link, and each further link adds 50:
        // link 3 is clicked at 227.
        const QPointF device(150.0, 77.0 + 50.0 * c.link);
        const QPoint at = view->DeviceToViewport(0, QRectF(device, QSizeF(0, 0))).topLeft().toPoint();
        ASSERT_TRUE(view->viewport()->rect().contains(at)) << c.link;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Exactly one signal, for refused links too; first() below relies on it.
        ASSERT_EQ(followed.size(), 1) << c.link;
        EXPECT_EQ(followed.first().at(0).toInt(), c.result) << c.link;
        EXPECT_EQ(view->CurrentPage(), c.page) << c.link;
        EXPECT_EQ(asked.size(), c.asked) << c.link;
        EXPECT_EQ(opened.size(), c.opened) << c.link;
    }
    // A destination's top edge comes to the top of the view: XYZ with top 400 on page 3 is
    // 392 points below the page's top.
    // At 200 %, so that the last page can scroll that far.
    view->SetZoom(200.0);
    view->GoToPage(0);
    QTest::qWait(10);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->DeviceToViewport(0, QRectF(QPointF(150.0, 77.0), QSizeF())).topLeft().toPoint());
    EXPECT_EQ(view->CurrentPage(), 2);
    // 392 points at 200 % are 392 * 2 * 96 / 72, or about 1045 pixels. The value is negative
    // because the page's top is scrolled out above the viewport.
    EXPECT_NEAR(view->PageViewportRect(2).top(), -392.0 * 2.0 * 96.0 / 72.0, 2.0);
    // At 200 % the link at y 427 would be about 1139 pixels down, below the viewport, so the
    // cursor checks need 100 % again.
    view->SetZoom(100.0);

    // The hand shows over a link, and only there.
    view->GoToPage(0);
    QTest::qWait(10);
    // A busy engine (a rendering) answers at a later move.
    auto shapeAt = [&](const QPointF &device, Qt::CursorShape want) {
        return WaitFor(
            [&] {
                // No button is held, so this is plain hovering and not a drag. A new move is sent
                // at each poll.
                QMouseEvent move(QEvent::MouseMove, view->DeviceToViewport(0, QRectF(device, QSizeF())).topLeft(),
                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(view->viewport(), &move);
                return view->viewport()->cursor().shape() == want;
            },
            5000);
    };
    // y 127 is the second link (77 + 50) and y 427 the eighth (77 + 350), while x 400 is beside
    // them. The middle check also shows that the hand is taken back.
    EXPECT_TRUE(shapeAt(QPointF(150.0, 127.0), Qt::PointingHandCursor));
    EXPECT_TRUE(shapeAt(QPointF(400.0, 127.0), Qt::ArrowCursor));
    EXPECT_TRUE(shapeAt(QPointF(150.0, 427.0), Qt::PointingHandCursor));

    // The question names the address that is opened.
    view->GoToPage(0);
    QTest::qWait(10);
    asked.clear();
    opened.clear();
    const QPoint https = view->DeviceToViewport(0, QRectF(QPointF(150.0, 177.0), QSizeF())).topLeft().toPoint();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, https);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().toString(), QStringLiteral("https://example.invalid/docs?q=1"));
    EXPECT_EQ(opened, asked);
    // Declined: nothing opens.
    answer = false;
    asked.clear();
    opened.clear();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, https);
    // The question is still put; only the opening depends on the answer.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(opened.isEmpty());

    // A click beside the links, and a drag over one, follow nothing.
    followed.clear();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->DeviceToViewport(0, QRectF(QPointF(400.0, 77.0), QSizeF())).topLeft().toPoint());
    const QPoint link0 = view->DeviceToViewport(0, QRectF(QPointF(150.0, 77.0), QSizeF())).topLeft().toPoint();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, link0);
    // Released 60 pixels to the right of the press, which has to count as a drag and not as a
    // click.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, link0 + QPoint(60, 0));
    EXPECT_TRUE(followed.isEmpty());
    // Following the first link would have gone to page index 2.
    EXPECT_EQ(view->CurrentPage(), 0);
}

TEST(CLinkFollowerTest, OnlyWebAddressesWithAHostAreOpenable)
{
    struct Case
    {
        const char *url;
        bool openable;
    } cases[] = {
        {"https://example.invalid/a", true}, {"HTTP://example.invalid", true}, {"http:///nohost", false},
        {"file:///etc/passwd", false},       {"javascript:alert(1)", false},   {"mailto:a@example.invalid", false},
        {"ftp://example.invalid", false},    {"", false},                      {"example.invalid", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CLinkFollower::IsOpenableAddress(QUrl(QString::fromLatin1(c.url), QUrl::StrictMode)), c.openable) << c.url;
}
