/*
 * Checks how page caches that share one byte budget give images back, first on bare caches, then
 * through real views. The table test lets a case act on a few caches, then compares the pages
 * still held and the byte totals with the expected ones. The two view tests put their own limit on
 * the shared budget, open documents in tabs and wait for the render threads to fill the caches.
 * They judge by render counts, cache counts and the budget's bytes, so the order of showing,
 * waiting and measuring matters.
 */
#include "TrpdfTestSupport.h"

#include <CPageCache.h>
#include <CPageCacheBudget.h>
#include <CPageRenderThread.h>
#include <CPdfView.h>
#include <MainBox.h>

#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

using namespace trpdftest;

namespace {

constexpr int kSide = 100;
// 100 x 100 pixels at four bytes each make 40,000 bytes. The cast comes first so that the product
// is computed in 64 bits.
constexpr qint64 kPage = qint64(kSide) * kSide * 4;
constexpr int kBigSide = 240; // 230,400 bytes: more than the four pages of the budget

// The pixels stay uninitialised: these tests weigh an image by its size and do not look at its
// content.
QImage Image(int side = kSide)
{
    return QImage(side, side, QImage::Format_ARGB32_Premultiplied);
}

// Caches standing for tabs, all on one budget of four pages.
struct Tabs
{
    // Declared before the caches, so it is destroyed after them. Each cache holds this object's
    // address, so the budget must outlive them and stay in place.
    CPageCacheBudget budget{4 * kPage};
    std::vector<std::unique_ptr<CPageCache>> caches;

    explicit Tabs(int count)
    {
        for (int i = 0; i < count; ++i)
            caches.push_back(std::make_unique<CPageCache>(&budget));
    }
    // Dereferences without a check: a tab whose cache was reset must be tested through caches
    // first.
    CPageCache &operator[](int i) { return *caches[size_t(i)]; }
    // Inserts in the order listed, so the last page is the newest. The 1 is the second half of the
    // key and must match the one passed to Find, Contains and SetPinned.
    void Put(int tab, std::initializer_list<int> pages, int side = kSide)
    {
        for (int page : pages)
            caches[size_t(tab)]->Insert(page, 1, Image(side));
    }
};

// The shared budget of the views, set for one test.
class SharedBudget
{
public:
    // The old limit is read in the initialiser list, before the body replaces it. The destructor
    // puts it back even when a failed ASSERT leaves the test early.
    explicit SharedBudget(qint64 bytes) : m_saved(CPageCacheBudget::Shared()->Budget())
    {
        CPageCacheBudget::Shared()->SetBudget(bytes);
    }
    ~SharedBudget() { CPageCacheBudget::Shared()->SetBudget(m_saved); }

private:
    qint64 m_saved;
};

// A page counts as soon as its rectangle overlaps the viewport, however little of it shows. The
// result is in ascending order, so two results can be compared directly.
QVector<int> VisiblePages(CPdfView *view)
{
    QVector<int> pages;
    for (int page = 0; page < view->PageCount(); ++page)
        if (view->PageViewportRect(page).intersects(view->viewport()->rect()))
            pages.append(page);
    return pages;
}

} // namespace

TEST(CPageCacheBudgetTest, TabsShareOneBudget)
{
    struct Case
    {
        const char *name;
        int tabs;
        std::function<void(Tabs &)> act;
        std::vector<QVector<int>> kept; // per tab, the pages it still holds
        qint64 bytes;
    };
    const Case cases[] = {
        {"one tab: least recently used out", 1,
         [](Tabs &t) {
             // Pages 0 to 3 fill the budget and Find makes 0 the newest. Page 4 then pushes out 1,
             // and page 5 pushes out 2.
             t.Put(0, {0, 1, 2, 3});
             t[0].Find(0, 1);
             t.Put(0, {4, 5});
         },
         {{0, 3, 4, 5}}, 4 * kPage},
        {"many shown tabs: the oldest of all goes, whichever tab holds it", 3,
         [](Tabs &t) {
             // The insertions run tab by tab for page 0, then for page 1. The fifth pushes out
             // page 0 of the first tab, the sixth page 0 of the second.
             for (int page : {0, 1})
                 for (int tab : {0, 1, 2})
                     t.Put(tab, {page});
         },
         {{1}, {1}, {0, 1}}, 4 * kPage},
        {"a hidden tab goes first, though used last", 2,
         [](Tabs &t) {
             // Find makes the hidden page the most recently used, yet page 3 pushes it out. Only
             // page 4 then costs the shown tab its own page 0.
             t.Put(0, {0, 1, 2});
             t.Put(1, {0});
             t[1].SetShown(false);
             t[1].Find(0, 1);
             t.Put(0, {3, 4});
         },
         {{1, 2, 3, 4}, {}}, 4 * kPage},
        {"shown again, a tab no longer goes first", 2,
         [](Tabs &t) {
             t.Put(0, {0, 1});
             t.Put(1, {0, 1});
             t[1].SetShown(false);
             t[1].SetShown(true);
             t.Put(0, {2});
         },
         {{1, 2}, {0, 1}}, 4 * kPage},
        {"the pages on screen stay, the others make room", 1,
         [](Tabs &t) {
             // Pages 2 and 3 fill the budget beside the pinned pair; 4 then replaces 2, and 5
             // replaces 3, though 0 and 1 are older.
             t.Put(0, {0, 1});
             t[0].SetPinned({0, 1}, 1);
             t.Put(0, {2, 3, 4, 5});
         },
         {{0, 1, 4, 5}}, 4 * kPage},
        {"pins do not hold a hidden tab", 2,
         [](Tabs &t) {
             t.Put(1, {0, 1});
             t[1].SetPinned({0, 1}, 1);
             t[1].SetShown(false);
             t.Put(0, {0, 1, 2, 3});
         },
         {{0, 1, 2, 3}, {}}, 4 * kPage},
        {"a page larger than the budget stays on screen; another shown tab keeps its newest", 2,
         [](Tabs &t) {
             // Page 7 is pinned before it is inserted, so it is held from the start, while the
             // unpinned 6 has to go. What stays is 230,400 + 40,000 = 270,400 bytes, above the
             // limit of 160,000.
             t.Put(0, {0, 1});
             t[1].SetPinned({7}, 1);
             t.Put(1, {6, 7}, kBigSide);
         },
         {{1}, {7}}, qint64(kBigSide) * kBigSide * 4 + kPage},
        {"a page larger than the budget in a hidden tab goes at once", 2,
         [](Tabs &t) {
             t.Put(0, {0, 1});
             t[1].SetShown(false);
             t.Put(1, {7}, kBigSide);
         },
         {{0, 1}, {}}, 2 * kPage},
        {"a closed tab gives its share back", 2,
         [](Tabs &t) {
             t.Put(0, {0, 1});
             t.Put(1, {0, 1});
             t.caches[1].reset();
             t.Put(0, {2, 3});
         },
         {{0, 1, 2, 3}, {}}, 4 * kPage},
        {"a smaller budget takes the hidden tab's pages, then the oldest", 2,
         [](Tabs &t) {
             // Lowering the limit must evict by itself, as no insertion follows. The hidden page
             // goes first, then page 0, which leaves two pages for a budget of two.
             t.Put(0, {0, 1, 2});
             t.Put(1, {0});
             t[1].SetShown(false);
             t.budget.SetBudget(2 * kPage);
         },
         {{1, 2}, {}}, 2 * kPage},
        {"an image replaced at its key is counted once", 1,
         [](Tabs &t) {
             // The replacement is 50 x 50 pixels, 10,000 bytes. The total must be 50,000: the
             // 40,000 of the image it replaces have to be taken off.
             t.Put(0, {0, 1});
             t.Put(0, {0}, kSide / 2);
         },
         {{0, 1}}, kPage + kPage / 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tabs tabs(c.tabs);
        c.act(tabs);
        qint64 sum = 0;
        int alive = 0;
        for (int tab = 0; tab < c.tabs; ++tab) {
            QVector<int> held;
            // A closed tab leaves a null pointer. It is skipped, and its held list stays empty to
            // match the empty list expected for it.
            if (tabs.caches[size_t(tab)]) {
                ++alive;
                sum += tabs[tab].Bytes();
                // The cases use no page above 7, so ten probes find every page; the comparison
                // with Count() would show an entry under some other key.
                for (int page = 0; page < 10; ++page)
                    if (tabs[tab].Contains(page, 1))
                        held.append(page);
                EXPECT_EQ(tabs[tab].Count(), held.size()) << "tab " << tab;
            }
            EXPECT_EQ(held, c.kept[size_t(tab)]) << "tab " << tab;
        }
        EXPECT_EQ(tabs.budget.Bytes(), c.bytes);
        // The budget keeps its own total, so it is also compared with the sum over the living
        // caches; a missed subtraction would make them differ.
        EXPECT_EQ(tabs.budget.Bytes(), sum);
        EXPECT_EQ(tabs.budget.CacheCount(), alive);
    }
}

// Six tabs of one window, as the main window stacks them, on a budget of about three pages:
// the newest shows its pages, the hidden ones draw nothing and give their images back first,
// a tab shown again draws anew, and closing the tabs frees all.
TEST(CPageCacheBudgetTest, HiddenTabsGiveTheirPagesToTheShownOne)
{
    const int cachesBefore = CPageCacheBudget::Shared()->CacheCount();
    QWidget window;
    window.resize(900, 1000);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *stack = new QStackedWidget(&window);
    layout->addWidget(stack);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A page at fit width is about 4 MB at a pixel ratio of 1.
    const double ratio = window.devicePixelRatioF();
    // Image bytes grow with the square of the pixel ratio: 12 MB at ratio 1, 48 MB at ratio 2.
    // Declared before the tabs, so the old limit returns after they are gone.
    SharedBudget budget(qint64(12.0 * 1024 * 1024 * ratio * ratio));

    std::vector<std::unique_ptr<MainBox>> tabs;
    std::vector<int> drawnWhenHidden;
    for (int i = 0; i < 6; ++i) {
        int status = -1;
        tabs.emplace_back(MainBox::CreatePdfBox(stack, Corpus(QStringLiteral("texdraw.pdf")), QString(),
                                                {{"zoom", -2.0f}}, status));
        ASSERT_TRUE(tabs.back()) << status;
        // Reads the previous tab's count just before the switch below hides it. Six tabs give five
        // entries, none for the last one.
        if (i > 0)
            drawnWhenHidden.push_back(tabs[size_t(i) - 1]->View()->RenderThread()->RenderedCount());
        stack->addWidget(tabs.back().get());
        stack->setCurrentWidget(tabs.back().get());
        CPdfView *view = tabs.back()->View();
        ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(0); }, 60000));
        // Only the shown view may go over, and only by what it has on screen.
        EXPECT_LE(CPageCacheBudget::Shared()->Bytes(), CPageCacheBudget::Shared()->Budget());
    }
    CPdfView *shown = tabs.back()->View();
    for (int page : VisiblePages(shown))
        EXPECT_TRUE(shown->IsPageRendered(page)) << page;

    // A hidden view asked to move draws nothing (pages in flight at the hide may still land).
    CPdfView *first = tabs.front()->View();
    first->GoToPage(30);
    // Runs the event loop long enough for a page wrongly requested by the hidden view to be drawn
    // and counted.
    QTest::qWait(1000);
    for (size_t i = 0; i + 1 < tabs.size(); ++i) {
        EXPECT_FALSE(tabs[i]->View()->isVisible());
        EXPECT_LE(tabs[i]->View()->RenderThread()->RenderedCount(), drawnWhenHidden[i] + 2) << "tab " << i;
    }
    // The first tab was hidden longest: its images were the first to go.
    EXPECT_EQ(first->Cache().Count(), 0);
    EXPECT_FALSE(first->IsPageRendered(30));

    // Shown again, it draws what it shows now.
    const int before = first->RenderThread()->RenderedCount();
    // The count must be taken before this switch, which is what starts the new drawing.
    stack->setCurrentWidget(tabs.front().get());
    ASSERT_TRUE(WaitFor([&] { return first->IsPageRendered(first->CurrentPage()); }, 60000));
    EXPECT_GT(first->RenderThread()->RenderedCount(), before);
    for (int page : VisiblePages(first))
        EXPECT_TRUE(WaitFor([&] { return first->IsPageRendered(page); }, 60000)) << page;
    EXPECT_LE(CPageCacheBudget::Shared()->Bytes(), CPageCacheBudget::Shared()->Budget());

    tabs.clear();
    EXPECT_EQ(CPageCacheBudget::Shared()->CacheCount(), cachesBefore);
    EXPECT_EQ(CPageCacheBudget::Shared()->Bytes(), 0);
}

// A budget smaller than one page: what is on screen still shows and stays, the neighbours are
// not drawn, and scrolling within the same pages draws nothing again.
TEST(CPageCacheBudgetTest, PagesOnScreenLargerThanTheBudgetStay)
{
    // One megabyte is below the size of a single page here. Declared first, the limit is restored
    // after the box and the window are destroyed.
    SharedBudget budget(1024 * 1024);
    QWidget window;
    window.resize(900, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int status = -1;
    std::unique_ptr<MainBox> box(MainBox::CreatePdfBox(&window, Corpus(QStringLiteral("texdraw.pdf")), QString(),
                                                       {{"zoom", -2.0f}, {"pageIndex", 3}}, status));
    ASSERT_TRUE(box);
    box->resize(window.size());
    box->show();
    CPdfView *view = box->View();
    QScrollBar *bar = view->verticalScrollBar();
    // Half a viewport further down, the end of one page and the start of the next should both
    // show; the assertion on two pages makes sure.
    bar->setValue(bar->value() + view->viewport()->height() / 2);
    const QVector<int> visible = VisiblePages(view);
    ASSERT_GE(visible.size(), 2);
    for (int page : visible)
        ASSERT_TRUE(WaitFor([&] { return view->IsPageRendered(page); }, 60000)) << page;
    QTest::qWait(300);
    // Equality means that each visible page was drawn once and no neighbour was drawn; the wait
    // above gave a neighbour time to appear.
    EXPECT_EQ(view->RenderThread()->RenderedCount(), visible.size());
    EXPECT_EQ(view->Cache().Count(), visible.size());
    EXPECT_GT(CPageCacheBudget::Shared()->Bytes(), CPageCacheBudget::Shared()->Budget());

    bar->setValue(bar->value() + 10);
    // If the small scroll brought in another page, a new drawing would be right and the count
    // below would prove nothing.
    ASSERT_EQ(VisiblePages(view), visible);
    QTest::qWait(300);
    EXPECT_EQ(view->RenderThread()->RenderedCount(), visible.size());
    for (int page : visible)
        EXPECT_TRUE(view->IsPageRendered(page)) << page;
}
