// Page-list operations of the document: selections, insert, delete, move, clone, reverse,
// split, rotate and resize over ranges, with saved files checked by qpdf and poppler.

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzDocument.h"
#include "fz/FzPage.h"
#include "annot/PdfAnnotPage.h"
#include "page/PdfPage.h"

using folvane::PdfDocument;
using folvane::PdfPageSelection;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

// Pages told apart by their widths: 100, 110, 120, ... (height 200).
std::unique_ptr<PdfDocument> NumberedDoc(int pages)
{
    // Starts with no pages and inserts each one at the current end, so the page at index i gets
    // width 100 + 10 * i. A null document goes back to the caller, whose ASSERT_TRUE reports it.
    std::unique_ptr<PdfDocument> doc(PdfDocument::CreateNew(folvane::PdfSize{100, 200}, 0));
    if (!doc)
        return doc;
    doc->InitPageList();
    for (int i = 0; i < pages; ++i)
        doc->InsertPage(i, static_cast<float>(100 + 10 * i), 200);
    return doc;
}

// Page numbers (0-based, from the widths of NumberedDoc) in page order.
std::vector<int> Order(const PdfDocument& doc)
{
    std::vector<int> order;
    // Turns a width back into the number the page was created with: 120 gives (120 - 100) / 10 =
    // 2. Adding 0.5 before the cast rounds, so a width read back as 119.99 does not slip to the
    // number below.
    for (int i = 0; i < doc.GetPageCount(); ++i)
        order.push_back((static_cast<int>(doc.GetPageSize(i).width + 0.5f) - 100) / 10);
    return order;
}

// Rounded widths in page order, in the form that is compared with poppler's reading of a saved
// file. Unlike Order, it also suits pages whose widths do not follow the numbering scheme.
std::vector<int> Widths(const PdfDocument& doc)
{
    std::vector<int> widths;
    for (int i = 0; i < doc.GetPageCount(); ++i)
        widths.push_back(static_cast<int>(doc.GetPageSize(i).width + 0.5f));
    return widths;
}

// The object number sits in the low 32 bits of a page id; the mask drops the rest. It names a page
// independently of its index, which shifts with inserts, deletes and moves.
int NumberOf(const PdfDocument& doc, int index)
{
    return static_cast<int>(doc.GetPageId(index) & 0xFFFFFFFFu);
}

// Passes the list on untouched, with its repeats, out-of-range entries and order, because several
// tests check how the document treats just those. The range fields keep their defaults.
PdfPageSelection Indices(std::vector<int> list)
{
    PdfPageSelection s;
    s.indices = std::move(list);
    return s;
}

// Both ends belong to the range: Range(0, 4) stands for five pages.
PdfPageSelection Range(int from, int to)
{
    PdfPageSelection s;
    s.from = from;
    s.to = to;
    return s;
}

// Saves the document, checks it with qpdf and returns the path; empty on failure.
std::string SaveChecked(PdfDocument& doc, const fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string path = dir.File(name);
    folvane::PdfSaveOptions options;
    // ADD_FAILURE is used because gtest's fatal assertions need a function returning void. The
    // empty path tells the caller that there is no file to look at.
    if (!doc.Save(path, options)) {
        ADD_FAILURE() << "save failed: " << path;
        return std::string();
    }
    // A failed check marks the test as failed but still returns the path, so the poppler
    // comparisons that follow add their own findings.
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    return path;
}

// One box of one page (1-based) as poppler reads it: x0 y0 x1 y1 rounded.
std::vector<int> PopplerBox(const std::string& path, int page, const std::string& box)
{
    std::vector<int> values;
    const std::string n = std::to_string(page);
    fzdoctest::RunResult r = fzdoctest::Run({"pdfinfo", "-box", "-f", n, "-l", n, path});
    // An empty result cannot equal an expected box of four numbers, so a failed pdfinfo run shows
    // up in the caller's comparison.
    if (r.status != 0)
        return values;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        // The space before and the colon after the name make the match exact. The line must also
        // start with "Page", the form pdfinfo uses when a page range is given.
        const size_t at = line.find(" " + box + ":");
        if (line.compare(0, 4, "Page") != 0 || at == std::string::npos)
            continue;
        // Skips the space, the name and the colon: for MediaBox that is 8 + 2 = 10 characters.
        // Reading then stops by itself at the end of the line.
        std::istringstream numbers(line.substr(at + box.size() + 2));
        double v;
        // A cast to int cuts towards zero, so negative values need -0.5 to round properly: -5.7
        // becomes -6.2 and then -6.
        while (numbers >> v)
            values.push_back(static_cast<int>(v < 0 ? v - 0.5 : v + 0.5));
        break;
    }
    return values;
}

// Rounds like PopplerBox and returns the corners in the same order, so an engine box and a poppler
// box can both be compared with one list of integers.
std::vector<int> Rounded(const PdfRect& r)
{
    auto round = [](float v) { return static_cast<int>(v < 0 ? v - 0.5f : v + 0.5f); };
    return {round(r.x0), round(r.y0), round(r.x1), round(r.y1)};
}

} // namespace

// Pins how a selection turns into sorted page indices: the range is tried first, the index list
// takes over when the range is not valid, and the parity flags then filter the result.
TEST(PdfDocumentPageList, IndexListFollowsTheSelectionRules)
{
    std::unique_ptr<PdfDocument> doc = NumberedDoc(10);
    ASSERT_TRUE(doc);
    ASSERT_EQ(10, doc->GetPageCount());

    struct Case {
        const char* name;
        PdfPageSelection selection;
        std::vector<int> expected;
    };
    std::vector<Case> cases;
    {
        PdfPageSelection s = Range(0, 4);
        // Parity follows the page numbers people read, which start at 1, so odd picks the indices
        // 0, 2 and 4.
        s.odd = true;
        cases.push_back({"odd in a range", s, {0, 2, 4}});
    }
    {
        PdfPageSelection s = Indices({9, 10, 3, 3});
        // With from above to the range is not valid and the list is used. Index 10 does not exist
        // in ten pages and drops out; the rest is sorted, and the repeated 3 stays, so operations
        // that must act once per page have to remove repeats themselves.
        s.from = 5;
        s.to = 2;
        cases.push_back({"reversed range falls back to the list", s, {3, 3, 9}});
    }
    {
        PdfPageSelection s;
        // With neither a range nor a list, a parity flag alone applies to the whole document.
        s.even = true;
        cases.push_back({"even only", s, {1, 3, 5, 7, 9}});
    }
    {
        PdfPageSelection s;
        s.odd = true;
        s.even = true;
        cases.push_back({"odd wins over even", s, {0, 2, 4, 6, 8}});
    }
    {
        PdfPageSelection s = Range(2, 5);
        s.even = true;
        cases.push_back({"even in a range", s, {3, 5}});
    }
    {
        PdfPageSelection s = Indices({-1, 7, 4, 12, 2});
        // -1 and 12 are outside the document, and index 7 is page 8, an even one. That leaves 4
        // and 2, returned in ascending order.
        s.odd = true;
        cases.push_back({"list filtered by range and parity", s, {2, 4}});
    }
    {
        // Index 10 is one past the last page. The range is not clipped to 0..9 but dropped, and
        // without a list nothing is selected.
        PdfPageSelection s = Range(0, 10);
        cases.push_back({"range past the end and no list", s, {}});
    }
    {
        PdfPageSelection s = Indices({0});
        s.all = true;
        s.odd = true;
        cases.push_back({"all ignores everything else", s, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}});
    }
    cases.push_back({"empty selection", PdfPageSelection(), {}});
    cases.push_back({"single-page range", Range(6, 6), {6}});

    for (const Case& c : cases)
        EXPECT_EQ(c.expected, doc->GetPageIndexList(c.selection)) << c.name;
}

TEST(PdfDocumentPageList, LoadPageParsesOnceAndTempPagesStayOutOfTheMap)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("makeindex.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();

    folvane::PdfPage* page = doc->LoadPage(0);
    ASSERT_NE(nullptr, page);
    ASSERT_GT(page->GetObjectCount(), 0) << "a loaded page holds its parsed content";
    // The address of the first object serves as the mark of this parse: a second LoadPage has to
    // leave both that object and the object count as they are.
    folvane::PdfPageObject* first = page->GetObject(0);
    const int objects = page->GetObjectCount();
    EXPECT_EQ(page, doc->LoadPage(0));
    EXPECT_EQ(first, page->GetObject(0)) << "loading again must not parse again";
    EXPECT_EQ(objects, page->GetObjectCount());

    // Dirty edit flags of loaded pages.
    EXPECT_FALSE(doc->HasDirtyEditPage());
    page->SetTextDirty(true);
    EXPECT_TRUE(doc->HasDirtyEditPage());
    // The text flag is cleared before the image flag is set, so each flag is shown to raise
    // HasDirtyEditPage by itself. HasDirtyPage stays false, which means that it tracks something
    // other than these two flags.
    page->SetTextDirty(false);
    page->SetImageDirty(true);
    EXPECT_TRUE(doc->HasDirtyEditPage());
    EXPECT_FALSE(doc->HasDirtyPage());

    // A temporary annotation page is the caller's and never enters the map.
    std::unique_ptr<folvane::PdfAnnotPage> temp(doc->CreateTempAnnotPage(1));
    ASSERT_NE(nullptr, temp);
    EXPECT_EQ(doc->GetPageId(1), temp->GetObjectId());
    // The one loaded page is page 0 from above. Had the temporary page joined the map, the count
    // would be 2 and GetLoadedPage(1) would find it.
    EXPECT_EQ(1u, doc->GetLoadedPageCount());
    EXPECT_EQ(nullptr, doc->GetLoadedPage(1));
    // The index equal to the page count and -1 are the nearest values outside the valid range;
    // both give null.
    EXPECT_EQ(nullptr, doc->CreateTempAnnotPage(doc->GetPageCount()));
    EXPECT_EQ(nullptr, doc->CreateTempAnnotPage(-1));
}

TEST(PdfDocumentPageList, InsertAndAddPages)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = NumberedDoc(3);
    ASSERT_TRUE(doc);

    // The first argument is the number of pages to add, so 0 and -2 are refused and the document
    // stays at three pages.
    EXPECT_FALSE(doc->AddPages(0, 1, 50, 60));
    EXPECT_FALSE(doc->AddPages(-2, 1, 50, 60));
    EXPECT_EQ(3, doc->GetPageCount());

    // Sizes that cannot stand in a MediaBox add nothing.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Infinite, NaN, zero and negative sides are tried, and also 3.4e38, which is a finite float
    // and must be refused all the same. Each size goes through both insert calls, CreateNew and
    // the C interface.
    for (const folvane::PdfSize& bad : {folvane::PdfSize{inf, 60}, folvane::PdfSize{50, -inf}, folvane::PdfSize{nan, 60},
                                        folvane::PdfSize{0, 60}, folvane::PdfSize{50, -1}, folvane::PdfSize{3.4e38f, 60}}) {
        EXPECT_FALSE(doc->InsertPage(0, bad.width, bad.height)) << bad.width << " x " << bad.height;
        EXPECT_FALSE(doc->AddPages(2, 0, bad.width, bad.height)) << bad.width << " x " << bad.height;
        // Wrapped in a unique_ptr so that a document returned against expectation would be
        // released as well as reported.
        EXPECT_EQ(nullptr, std::unique_ptr<PdfDocument>(PdfDocument::CreateNew(bad, 1)));
        FOLVANE_SIZE_s size{bad.width, bad.height};
        EXPECT_EQ(nullptr, FOLVANE_NewDoc(&size, 1, nullptr));
    }
    EXPECT_EQ(3, doc->GetPageCount());

    // Adds three pages, the first landing at index 1: old page 0 stays in front and the others
    // shift behind the new ones.
    ASSERT_TRUE(doc->AddPages(3, 1, 50, 60));
    EXPECT_EQ((std::vector<int>{100, 50, 50, 50, 110, 120}), Widths(*doc));
    // An index without a page appends.
    ASSERT_TRUE(doc->InsertPage(99, 70, 80));
    // Six pages stood before the insert at 99, so the appended page is found at index 6.
    EXPECT_EQ(70, static_cast<int>(doc->GetPageSize(6).width));
    EXPECT_EQ(80, static_cast<int>(doc->GetPageSize(6).height));

    const std::string path = SaveChecked(*doc, dir, "added.pdf");
    EXPECT_EQ(Widths(*doc), fzdoctest::PopplerPageWidths(path));
    // Poppler counts from 1, so its page 3 is index 2, one of the added 50 x 60 pages.
    EXPECT_EQ((std::vector<int>{0, 0, 50, 60}), PopplerBox(path, 3, "MediaBox"));
}

TEST(PdfDocumentPageList, DeletePagesOncePerPageAndDropsLoadedPages)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = NumberedDoc(10);
    ASSERT_TRUE(doc);
    ASSERT_NE(nullptr, doc->LoadPage(3));
    ASSERT_NE(nullptr, doc->LoadPage(4));
    // The object number is noted before the delete, because the index of this page changes from 4
    // to 3 with it.
    const int kept = NumberOf(*doc, 4);

    // Page 3 named twice is deleted once: page 4 must survive.
    ASSERT_TRUE(doc->DeletePages(Indices({3, 3, 9})));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8}), Order(*doc));
    // Two pages were loaded; the record of the deleted one goes and the other remains under its
    // object number.
    EXPECT_EQ(1u, doc->GetLoadedPageCount());
    EXPECT_NE(nullptr, doc->GetLoadedPageById(kept));

    EXPECT_FALSE(doc->DeletePages(Indices({20})));
    // Eight pages are left, so 8 is the first index without a page.
    EXPECT_FALSE(doc->DeletePage(8));
    // Index 3 now holds the page that was number 4, the one still loaded, so the count of loaded
    // pages drops to 0.
    ASSERT_TRUE(doc->DeletePage(3));
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 5, 6, 7, 8}), Order(*doc));

    const std::string path = SaveChecked(*doc, dir, "deleted.pdf");
    EXPECT_EQ(Widths(*doc), fzdoctest::PopplerPageWidths(path));
}

// Checks that loaded pages are kept in step on the path where the tree's Count cannot be relied
// on: the deleted page leaves the map, and the page behind it is found at its new index.
TEST(PdfDocumentPageList, DeleteLoadedPageOfATreeOutOfStepWithItsCount)
{
    // Count says 5 over 3 pages: edits go through a rebuild of the page list.
    const std::string pdf = fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 5 /Kids [3 0 R 4 0 R 5 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 110 200] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 120 200] >>",
    });
    // The string is declared before the document, so its bytes outlive the document when both go
    // out of scope.
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenMemory(pdf.data(), pdf.size()));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    // The listing comes from the Kids, which gives 3, not from the stated 5.
    ASSERT_EQ(3, doc->GetPageCount());
    ASSERT_NE(nullptr, doc->LoadPage(1));
    ASSERT_NE(nullptr, doc->LoadPage(2));
    ASSERT_TRUE(doc->DeletePage(1));
    EXPECT_EQ((std::vector<int>{100, 120}), Widths(*doc));
    EXPECT_EQ(1u, doc->GetLoadedPageCount());
    // Looking the page up and loading it must give one object: the page loaded as index 2 is
    // reused at index 1 instead of being made a second time.
    EXPECT_EQ(doc->GetLoadedPage(1), doc->LoadPage(1));
}

// The selected pages leave the list and go back in as one block before the target, so a target
// index counts in the order before the move. Both -1 and the page count stand for the end, and a
// move that would change nothing returns false.
TEST(PdfDocumentPageList, MovePagesLandBeforeTheTarget)
{
    fzdoctest::TempDir dir;
    {
        std::unique_ptr<PdfDocument> doc = NumberedDoc(10);
        ASSERT_TRUE(doc);
        // A run moved into itself or right behind itself changes nothing.
        EXPECT_FALSE(doc->MovePages(Indices({2, 3}), 4));
        // The target lies inside the run. The next unselected page is 4, and the run already
        // stands in front of it.
        EXPECT_FALSE(doc->MovePages(Indices({2, 3}), 3));
        EXPECT_FALSE(doc->MovePages(Indices({8, 9}), -1));
        EXPECT_FALSE(doc->MovePages(Indices({8, 9}), 10));
        EXPECT_FALSE(doc->MovePages(Indices({}), 0));
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), Order(*doc));

        // Loaded before the move so that the map can be checked after it: page 3 ends up at index
        // 1, and its loaded object has to be found there.
        folvane::PdfPage* loaded = doc->LoadPage(3);
        ASSERT_NE(nullptr, loaded);
        ASSERT_TRUE(doc->MovePages(Indices({2, 3}), 0));
        EXPECT_EQ((std::vector<int>{2, 3, 0, 1, 4, 5, 6, 7, 8, 9}), Order(*doc));
        EXPECT_EQ(loaded, doc->GetLoadedPage(1)) << "a loaded page follows its page";
        EXPECT_EQ(loaded, doc->LoadPage(1));
        const std::string path = SaveChecked(*doc, dir, "moved-front.pdf");
        EXPECT_EQ(Widths(*doc), fzdoctest::PopplerPageWidths(path));
    }
    {
        // The target is selected itself: the pages go before the next unselected page.
        std::unique_ptr<PdfDocument> doc = NumberedDoc(10);
        ASSERT_TRUE(doc->MovePages(Indices({1, 5}), 5));
        EXPECT_EQ((std::vector<int>{0, 2, 3, 4, 1, 5, 6, 7, 8, 9}), Order(*doc));
    }
    {
        std::unique_ptr<PdfDocument> doc = NumberedDoc(10);
        // The repeated 1 moves once; otherwise the page would be listed twice at the end.
        ASSERT_TRUE(doc->MovePages(Indices({0, 1, 1}), -1));
        EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 0, 1}), Order(*doc));
        ASSERT_TRUE(doc->MovePages(Indices({1, 8, 9}), 9));
        // 9 is selected and nothing follows it: to the end.
        EXPECT_EQ((std::vector<int>{2, 4, 5, 6, 7, 8, 9, 3, 0, 1}), Order(*doc));
        // Indices refer to the current order, not to the original numbers: 5 and 7 hold the pages
        // 8 and 3, which go in front of index 2, page 5.
        ASSERT_TRUE(doc->MovePages(Indices({5, 7}), 2));
        EXPECT_EQ((std::vector<int>{2, 4, 8, 3, 5, 6, 7, 9, 0, 1}), Order(*doc));
        const std::string path = SaveChecked(*doc, dir, "moved.pdf");
        EXPECT_EQ(Widths(*doc), fzdoctest::PopplerPageWidths(path));
    }
}

TEST(PdfDocumentPageList, ClonePagesKeepSelectionOrder)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = NumberedDoc(4);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->ClonePages(Indices({7}), 0));

    // Index 3 is named twice but copied once, so two pages are added, not three.
    ASSERT_TRUE(doc->ClonePages(Indices({1, 3, 3}), 0));
    EXPECT_EQ((std::vector<int>{1, 3, 0, 1, 2, 3}), Order(*doc));
    // Appended copies keep the selection order too.
    ASSERT_TRUE(doc->ClonePages(Indices({0, 2}), -1));
    // At this point the indices 0 and 2 hold the pages 1 and 0, and they are appended in that
    // sequence.
    EXPECT_EQ((std::vector<int>{1, 3, 0, 1, 2, 3, 1, 0}), Order(*doc));
    // Copies are new page objects.
    EXPECT_NE(NumberOf(*doc, 0), NumberOf(*doc, 3));

    const std::string path = SaveChecked(*doc, dir, "cloned.pdf");
    EXPECT_EQ(Widths(*doc), fzdoctest::PopplerPageWidths(path));
}

// Copies go in the order given at any target, the end given as an index included; a list
// naming a page that is not there clones nothing.
TEST(PdfDocumentPageList, ClonesFollowTheSelectionOrFailWithNothingChanged)
{
    // Copies come out in page order, as the list {2, 0} shows by appending 0 and then 2. A list
    // with one missing page is refused as a whole, whereas GetPageIndexList silently drops such
    // entries.
    const struct {
        const char* name;
        std::vector<int> list;
        int target;
        bool done;
        std::vector<int> order;
    } cases[] = {
        {"to the end by its index", {0, 1}, 4, true, {0, 1, 2, 3, 0, 1}},
        {"past the end", {1, 3}, 9, true, {0, 1, 2, 3, 1, 3}},
        {"to the end by -1", {2, 0}, -1, true, {0, 1, 2, 3, 0, 2}},
        {"before the last page", {0, 1}, 3, true, {0, 1, 2, 0, 1, 3}},
        {"before a selected page", {1, 2}, 1, true, {0, 1, 2, 1, 2, 3}},
        {"a page that is not there", {0, 7}, 1, false, {0, 1, 2, 3}},
        {"a negative index", {-1, 2}, 0, false, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PdfDocument> doc = NumberedDoc(4);
        ASSERT_TRUE(doc);
        // For the refused lists the expected order is the untouched one, so a call that copied
        // page 0 before noticing that page 7 is missing would fail here.
        EXPECT_EQ(c.done, doc->ClonePages(Indices(c.list), c.target));
        EXPECT_EQ(c.order, Order(*doc));
    }
}

TEST(PdfDocumentPageList, ClonedPageCarriesPendingEdits)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("makeindex.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    folvane::PdfPage* page = doc->LoadPage(0);
    ASSERT_NE(nullptr, page);
    ASSERT_GT(page->GetObjectCount(), 0);
    // Every object dropped but nothing written back yet: the copy must show the edit.
    page->ClearEditModel();
    // Marks the page as changed, so the pending state has to be written back before the page is
    // copied.
    page->SetModified(true);
    ASSERT_TRUE(doc->ClonePages(Indices({0}), 1));
    // CreatePage gives a separate page object that the caller owns, and ReloadPageObjects parses
    // the content stored in the document. The test therefore sees what was written, not the loaded
    // page's memory.
    std::unique_ptr<folvane::PdfPage> copy(doc->CreatePage(1));
    ASSERT_NE(nullptr, copy);
    copy->ReloadPageObjects(0);
    EXPECT_EQ(0, copy->GetObjectCount());
    // The copy took index 1, so index 2 is the page that stood at 1 before and was not edited.
    std::unique_ptr<folvane::PdfPage> original(doc->CreatePage(2));
    ASSERT_NE(nullptr, original);
    original->ReloadPageObjects(0);
    EXPECT_GT(original->GetObjectCount(), 0) << "other pages keep their content";
}

// The first selected page changes places with the last, the second with the last but one, and so
// on. An odd number of pages leaves the middle one in place, and pages outside the selection do
// not move.
TEST(PdfDocumentPageList, ReversePagesSwapsPairs)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = NumberedDoc(10);
    ASSERT_TRUE(doc);
    // Loaded at index 4, this page is followed through two reversals: to index 0 with the first
    // range, then to index 9 when the whole document is turned round.
    folvane::PdfPage* loaded = doc->LoadPage(4);
    ASSERT_NE(nullptr, loaded);

    ASSERT_TRUE(doc->ReversePages(Range(0, 4)));
    EXPECT_EQ((std::vector<int>{4, 3, 2, 1, 0, 5, 6, 7, 8, 9}), Order(*doc));
    EXPECT_EQ(loaded, doc->GetLoadedPage(0));

    // A swap needs two different pages, so one index, the same index twice and an empty selection
    // return false.
    EXPECT_FALSE(doc->ReversePages(Indices({6})));
    EXPECT_FALSE(doc->ReversePages(Indices({6, 6})));
    EXPECT_FALSE(doc->ReversePages(PdfPageSelection()));
    // A repeated index is one page: 7 and 9 swap, 7 is not swapped back.
    ASSERT_TRUE(doc->ReversePages(Indices({7, 7, 9})));
    EXPECT_EQ((std::vector<int>{4, 3, 2, 1, 0, 5, 6, 9, 8, 7}), Order(*doc));

    // The whole document is reversed from its present order, so earlier swaps show in the result:
    // 7 was last and is now first.
    PdfPageSelection all;
    all.all = true;
    ASSERT_TRUE(doc->ReversePages(all));
    EXPECT_EQ((std::vector<int>{7, 8, 9, 6, 5, 0, 1, 2, 3, 4}), Order(*doc));
    EXPECT_EQ(loaded, doc->GetLoadedPage(9));

    const std::string path = SaveChecked(*doc, dir, "reversed.pdf");
    EXPECT_EQ(Widths(*doc), fzdoctest::PopplerPageWidths(path));
}

TEST(PdfDocumentPageList, RotateInRangeTurnsEachPageOnce)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = NumberedDoc(4);
    ASSERT_TRUE(doc);
    ASSERT_NE(nullptr, doc->LoadPage(1));

    // Page 1 is named twice but turned once; a second turn would leave it at 180.
    ASSERT_TRUE(doc->IncreasePageRotateInRange(Indices({1, 1, 2}), 90));
    EXPECT_EQ(0, doc->GetPageRotate(0));
    EXPECT_EQ(90, doc->GetPageRotate(1));
    EXPECT_EQ(90, doc->GetPageRotate(2));
    EXPECT_EQ(0u, doc->GetLoadedPageCount()) << "a turned page is read again when next needed";
    // The displayed size follows the rotation.
    EXPECT_EQ(200, static_cast<int>(doc->GetPageSize(1).width));

    // From 90 the page turns back to -90, which is kept as 270.
    ASSERT_TRUE(doc->IncreasePageRotateInRange(Indices({2}), -180));
    EXPECT_EQ(270, doc->GetPageRotate(2));
    // INT_MAX is no multiple of 90, it leaves 37. What counts is that the stored value is still a
    // quarter turn and that adding such a large number does not break the sum.
    ASSERT_TRUE(doc->IncreasePageRotateInRange(Indices({3}), INT_MAX));
    EXPECT_EQ(0, doc->GetPageRotate(3) % 90);

    // Sets the angle instead of adding to it: page 1 goes from 90 to 180, not to 270.
    ASSERT_TRUE(doc->SetPageRotateInRange(Range(0, 1), 180));
    EXPECT_EQ(180, doc->GetPageRotate(0));
    EXPECT_EQ(180, doc->GetPageRotate(1));
    EXPECT_FALSE(doc->SetPageRotateInRange(Indices({8}), 90));
    EXPECT_FALSE(doc->IncreasePageRotateInRange(PdfPageSelection(), 90));

    const std::string path = SaveChecked(*doc, dir, "rotated.pdf");
    fzdoctest::RunResult info = fzdoctest::Run({"pdfinfo", "-f", "3", "-l", "3", path});
    // The text searched for is 14 characters long, page number padding included, so adding 14
    // lands behind the colon. atoi skips the blanks that follow. Page 3 in poppler's count is
    // index 2.
    const size_t at = info.output.find("Page    3 rot:");
    ASSERT_NE(std::string::npos, at) << info.output;
    EXPECT_EQ(270, std::atoi(info.output.c_str() + at + 14)) << info.output;
}

TEST(PdfDocumentPageList, SetPageSizeInRangeResizesEachPageOnce)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc(PdfDocument::CreateNew(folvane::PdfSize{600, 800}, 3));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    // One page is turned beforehand to show that the new size is meant as displayed: its stored
    // box has to come out with the sides swapped.
    ASSERT_TRUE(doc->SetPageRotate(1, 90));

    ASSERT_TRUE(doc->SetPageSizeInRange(Indices({0, 0, 1, 2}), folvane::PdfSize{300, 400}));
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    // The turned page also reports 300 x 400 here, since GetPageSize takes the rotation into
    // account.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(300, static_cast<int>(doc->GetPageSize(i).width + 0.5f)) << i;
        EXPECT_EQ(400, static_cast<int>(doc->GetPageSize(i).height + 0.5f)) << i;
    }
    // Page 0 was resized once: its record keeps the boxes it had at first.
    const folvane::PdfPageSizeInfo info = doc->GetPageSizeInfo(NumberOf(*doc, 0));
    EXPECT_EQ((std::vector<int>{0, 0, 600, 800}), Rounded(info.mediaBox));
    EXPECT_FALSE(doc->SetPageSizeInRange(Indices({5}), folvane::PdfSize{300, 400}));

    const std::string path = SaveChecked(*doc, dir, "resized.pdf");
    EXPECT_EQ((std::vector<int>{0, 0, 300, 400}), PopplerBox(path, 1, "MediaBox"));
    // Poppler prints the stored box without applying the rotation, so the turned page reads 400 x
    // 300.
    EXPECT_EQ((std::vector<int>{0, 0, 400, 300}), PopplerBox(path, 2, "MediaBox"));
}

// The first list gives horizontal cuts and uses the y of its points, the second gives vertical
// cuts and uses the x. Each part is a new page that shows its area through a CropBox while the
// MediaBox stays whole.
TEST(PdfDocumentPageList, SplitPageIntoBandsAfterThePage)
{
    fzdoctest::TempDir dir;
    {
        std::unique_ptr<PdfDocument> doc(PdfDocument::CreateNew(folvane::PdfSize{600, 800}, 2));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        const int split = NumberOf(*doc, 0);
        // With true the split page is kept, so two pages become four: the page itself, its two
        // halves and the untouched second page.
        ASSERT_TRUE(doc->SplitPage(0, true, {PdfPoint{0, 400}}, {}));
        ASSERT_EQ(4, doc->GetPageCount());
        EXPECT_EQ(split, NumberOf(*doc, 0)) << "kept page stays in front of its parts";
        // PDF y grows upwards, so the top half is the one from 400 to 800, and it comes first.
        EXPECT_EQ((std::vector<int>{0, 400, 600, 800}), Rounded(doc->GetFzDocument()->GetPage(1)->GetCropBox()));
        EXPECT_EQ((std::vector<int>{0, 0, 600, 400}), Rounded(doc->GetFzDocument()->GetPage(2)->GetCropBox()));
        const std::string path = SaveChecked(*doc, dir, "split-keep.pdf");
        EXPECT_EQ((std::vector<int>{0, 400, 600, 800}), PopplerBox(path, 2, "CropBox"));
        EXPECT_EQ((std::vector<int>{0, 0, 600, 400}), PopplerBox(path, 3, "CropBox"));
        // This page was not cut. Poppler falls back to the MediaBox where a page states no
        // CropBox.
        EXPECT_EQ((std::vector<int>{0, 0, 600, 800}), PopplerBox(path, 4, "CropBox"));
    }
    {
        std::unique_ptr<PdfDocument> doc(PdfDocument::CreateNew(folvane::PdfSize{600, 800}, 2));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        const int split = NumberOf(*doc, 0);
        // One cut in each direction makes four parts. The split page goes away this time, hence 2
        // - 1 + 4 = 5 pages.
        ASSERT_TRUE(doc->SplitPage(0, false, {PdfPoint{0, 400}}, {PdfPoint{200, 0}}));
        // Column by column, top to bottom, in place of the split page.
        ASSERT_EQ(5, doc->GetPageCount());
        // The split page must be gone from the list as well as from the loaded pages, or a later
        // lookup by its number would reach a page the document no longer lists.
        EXPECT_EQ(-1, doc->GetPageIndexById(split));
        EXPECT_EQ(nullptr, doc->GetLoadedPageById(split));
        // The left column, x from 0 to 200, comes first with its upper part before its lower one;
        // then the right column follows the same way.
        const std::vector<std::vector<int>> expected = {
            {0, 400, 200, 800}, {0, 0, 200, 400}, {200, 400, 600, 800}, {200, 0, 600, 400}};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expected[i], Rounded(doc->GetFzDocument()->GetPage(i)->GetCropBox())) << i;
        const std::string path = SaveChecked(*doc, dir, "split.pdf");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expected[i], PopplerBox(path, i + 1, "CropBox")) << i;
    }
}

TEST(PdfDocumentPageList, SplitPageWithoutRealCutsFails)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::CreateNew(folvane::PdfSize{600, 800}, 1));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    EXPECT_FALSE(doc->SplitPage(0, false, {}, {}));
    // Cuts on the edges, or outside the page, leave nothing to cut.
    EXPECT_FALSE(doc->SplitPage(0, false, {PdfPoint{0, 800}}, {}));
    // Both lists are filled here, yet each point lies on a border, so no part smaller than the
    // page would result.
    EXPECT_FALSE(doc->SplitPage(0, false, {PdfPoint{0, 0}}, {PdfPoint{600, 0}}));
    EXPECT_FALSE(doc->SplitPage(0, false, {PdfPoint{0, 900}}, {PdfPoint{-5, 0}}));
    EXPECT_FALSE(doc->SplitPage(3, false, {PdfPoint{0, 400}}, {}));
    // The page count is checked after the refused calls: none of them may have removed the page or
    // left a part behind.
    EXPECT_EQ(1, doc->GetPageCount());

    // Parts are computed inside the visible box.
    folvane::PdfPage* page = doc->LoadPage(0);
    ASSERT_NE(nullptr, page);
    // Two equal cuts at 400 would enclose a band of height 0. The rectangles must come out as if
    // the cut were named once.
    const std::vector<PdfRect> parts = doc->ComputeSplitRects(page, {PdfPoint{0, 400}, PdfPoint{0, 400}}, {});
    ASSERT_EQ(2u, parts.size()) << "a repeated cut gives no empty band";
    EXPECT_EQ((std::vector<int>{0, 400, 600, 800}), Rounded(parts[0]));
    EXPECT_EQ((std::vector<int>{0, 0, 600, 400}), Rounded(parts[1]));
}

// Here the cuts are given in device space with y counted from the top, unlike SplitPage, and are
// converted for each page by its own height. The selected pages are replaced by their parts.
TEST(PdfDocumentPageList, SplitPagesConvertsDeviceCutsPerPage)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc(PdfDocument::CreateNew(folvane::PdfSize{600, 800}, 3));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    EXPECT_FALSE(doc->SplitPages(Indices({0}), false, {}, {}));
    EXPECT_FALSE(doc->SplitPages(Indices({9}), false, {PdfPoint{0, 200}}, {}));

    // Device y 200 from the top is rotated-space y 600.
    ASSERT_TRUE(doc->SplitPages(Indices({0, 0, 2}), false, {PdfPoint{0, 200}}, {}));
    // Pages 0 and 2 are cut into two parts each and page 1 stays, so 2 + 1 + 2 = 5. Splitting page
    // 0 twice because it is named twice would give more.
    ASSERT_EQ(5, doc->GetPageCount());
    // The cut at 200 from the top of an 800 high page becomes 800 - 200 = 600. The zero box in the
    // middle belongs to the uncut page, which has no CropBox to report.
    const std::vector<std::vector<int>> expected = {
        {0, 600, 600, 800}, {0, 0, 600, 600}, {0, 0, 0, 0}, {0, 600, 600, 800}, {0, 0, 600, 600}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], Rounded(doc->GetFzDocument()->GetPage(i)->GetCropBox())) << i;
    const std::string path = SaveChecked(*doc, dir, "split-range.pdf");
    EXPECT_EQ((std::vector<int>{0, 600, 600, 800}), PopplerBox(path, 4, "CropBox"));
}

TEST(PdfDocumentPageList, RootWithoutCountStillListsItsPages)
{
    fzdoctest::TempDir dir;
    // The root's Count is zero, absent or not a number at all. In each case the two Kids have to
    // be found.
    for (const char* count : {"/Count 0", "", "/Count /Nine"}) {
        const std::string pdf = fzdoctest::MakePdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            std::string("<< /Type /Pages ") + count + " /Kids [3 0 R 4 0 R] >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 110 200] >>",
        });
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenMemory(pdf.data(), pdf.size()));
        ASSERT_TRUE(doc) << count;
        doc->InitPageList();
        ASSERT_EQ(2, doc->GetPageCount()) << count;
        EXPECT_EQ((std::vector<int>{100, 110}), Widths(*doc)) << count;
        ASSERT_NE(nullptr, doc->LoadPage(1)) << count;

        // Edits keep a true count afterwards.
        ASSERT_TRUE(doc->InsertPage(0, 90, 200)) << count;
        // Three pages exist after the insert at the front, so index 5 has no page and the new one
        // is appended.
        ASSERT_TRUE(doc->InsertPage(5, 120, 200)) << count;
        EXPECT_EQ((std::vector<int>{90, 100, 110, 120}), Widths(*doc)) << count;
        ASSERT_TRUE(doc->DeletePage(1)) << count;
        // Builds the list again from the tree, so that a Count the edits left wrong would now show
        // as missing or surplus pages.
        doc->InitPageList();
        EXPECT_EQ((std::vector<int>{90, 110, 120}), Widths(*doc)) << count;

        const std::string path = SaveChecked(*doc, dir, "count.pdf");
        EXPECT_EQ(Widths(*doc), fzdoctest::PopplerPageWidths(path)) << count;
    }
}

// Goes through the C functions, where 1 means success and 0 refusal. A resize leaves a record of
// the former size, and a reset uses that record up.
TEST(PdfDocumentPageList, UpdateAndResetPageSizeThroughTheInterface)
{
    FOLVANE_SIZE_s size{600, 800};
    folvane_document doc = FOLVANE_NewDoc(&size, 2, nullptr);
    ASSERT_NE(nullptr, doc);

    EXPECT_EQ(0, FOLVANE_ResetPageSize(doc, 0)) << "no resize pending";
    // A null size, the index one past the last page, -1 and a zero width are refused without
    // touching the document, so the first real resize below still starts from 600 x 800.
    EXPECT_EQ(0, FOLVANE_UpdatePageSize(doc, 0, nullptr));
    EXPECT_EQ(0, FOLVANE_UpdatePageSize(doc, 2, &size));
    EXPECT_EQ(0, FOLVANE_ResetPageSize(doc, -1));
    FOLVANE_SIZE_s bad{0, 400};
    EXPECT_EQ(0, FOLVANE_UpdatePageSize(doc, 0, &bad));

    const FOLVANE_SIZE_s half{300, 400};
    ASSERT_EQ(1, FOLVANE_UpdatePageSize(doc, 0, &half));
    FOLVANE_SIZE_s out{};
    ASSERT_EQ(1, FOLVANE_GetPageSize(doc, 0, &out));
    EXPECT_FLOAT_EQ(300, out.width);
    EXPECT_FLOAT_EQ(400, out.height);

    // The pending record belongs to page 0 only.
    EXPECT_EQ(0, FOLVANE_ResetPageSize(doc, 1));
    ASSERT_EQ(1, FOLVANE_ResetPageSize(doc, 0));
    ASSERT_EQ(1, FOLVANE_GetPageSize(doc, 0, &out));
    EXPECT_FLOAT_EQ(600, out.width);
    EXPECT_FLOAT_EQ(800, out.height);
    EXPECT_EQ(0, FOLVANE_ResetPageSize(doc, 0)) << "a record is used once";

    fzdoctest::TempDir dir;
    const std::string path = dir.File("reset.pdf");
    // Success is 0 for the save function, the reverse of the page size calls above.
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc, path.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    EXPECT_EQ((std::vector<int>{0, 0, 600, 800}), PopplerBox(path, 1, "MediaBox"));
    // The handle is a plain one that no smart pointer owns, so it has to be closed by hand once
    // the last check is done.
    FOLVANE_CloseDoc(doc);
}

// A loaded page holds on to its page record. Rebuilding the list while that page is missing from
// the tree must keep the record alive, and bringing the page back must reconnect to it instead of
// making a new one.
TEST(PdfDocumentPageList, LoadedPageThatLeavesTheListStaysValid)
{
    // Count 2 over 3 pages: the Count is set from the Kids, all three are listed.
    const std::string pdf = fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R 5 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 110 200] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 120 200] >>",
    });
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenMemory(pdf.data(), pdf.size()));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    ASSERT_EQ((std::vector<int>{100, 110, 120}), Widths(*doc));
    // The repaired value is written into the document's own tree, not just used for the list.
    EXPECT_EQ(3, doc->GetCatalog().DictGet("Pages").DictGet("Count").ToInt());
    folvane::PdfPage* first = doc->LoadPage(0);
    ASSERT_NE(nullptr, first);

    // Taken out of the tree behind the list's back, the page leaves the next list.
    folvane::FzObject kids = doc->GetCatalog().DictGet("Pages").DictGet("Kids");
    // The entry is held before it is deleted from the array, so that the same reference can be put
    // back further down.
    const folvane::FzObject entry = kids.ArrayGet(0);
    kids.ArrayDelete(0);
    doc->InitPageList();
    EXPECT_EQ((std::vector<int>{110, 120}), Widths(*doc));
    // Its record is still there for the loaded page.
    EXPECT_EQ(first, doc->GetLoadedPageById(3));
    // Reads through the pointer taken before the page left the list: its box still ends at x 100.
    EXPECT_EQ(100, static_cast<int>(first->GetFzPage()->GetMediaBox().x1));
    // Back in the list, it is the same loaded page again.
    kids.ArrayInsert(0, entry);
    doc->InitPageList();
    EXPECT_EQ((std::vector<int>{100, 110, 120}), Widths(*doc));
    EXPECT_EQ(first, doc->LoadPage(0));
    // Both sides have to meet again in one record: the one the loaded page kept and the one the
    // rebuilt list hands out for index 0.
    EXPECT_EQ(first->GetFzPage(), doc->GetFzDocument()->GetPage(0));
}

namespace {

// The text of one page (1-based) as poppler extracts it, without white space: rewritten
// content may space words differently.
std::string PageText(const std::string& path, int page)
{
    const std::string n = std::to_string(page);
    // Asks for one page in content stream order, with "-" sending the text to standard output,
    // where Run collects it.
    fzdoctest::RunResult r = fzdoctest::Run({"pdftotext", "-q", "-raw", "-f", n, "-l", n, path, "-"});
    std::string text;
    for (char c : r.output) {
        // isspace is undefined for negative values, which bytes above 127 can be where char is
        // signed; the cast keeps them in range.
        if (!std::isspace(static_cast<unsigned char>(c)))
            text.push_back(c);
    }
    return text;
}

} // namespace

// Runs each change on the document and repeats it on a plain list of original page numbers, then
// compares the saved file with that list. With six pages the list goes from 0 1 2 3 4 5 to 0 2 3
// 5, then 2 3 5 0, then 3 2 3 5 0, and ends as 5 3 2 3 0.
TEST(PdfDocumentPageList, RealDocumentKeepsEveryPageThroughASeriesOfOperations)
{
    fzdoctest::TempDir dir;
    const std::string source = dir.File("source.pdf");
    // Works on a copy in the temporary directory, so the corpus file is not the one that is opened
    // and edited.
    ASSERT_TRUE(fzdoctest::WriteFile(source, fzdoctest::ReadFile(fzdoctest::CorpusFile("makeindex.pdf"))));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    const int count = doc->GetPageCount();
    // The steps below use fixed indices up to 4 and then reverse the first four entries, which a
    // shorter document could not support.
    ASSERT_GE(count, 6);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(PageText(source, i + 1));
    // Which original page stands at each index.
    std::vector<int> model;
    for (int i = 0; i < count; ++i)
        model.push_back(i);

    // A loaded page whose content is regenerated from its parsed objects travels along.
    folvane::PdfPage* loaded = doc->LoadPage(2);
    ASSERT_NE(nullptr, loaded);
    ASSERT_GT(loaded->GetObjectCount(), 0);
    // Setting the flag without a real edit forces the content to be written again from the parsed
    // objects; the text comparison at the end shows whether that loses anything.
    loaded->SetModified(true);

    ASSERT_TRUE(doc->DeletePages(Indices({1, 1, 4})));
    // The higher index is erased first. Erasing index 1 before it would shift the old index 4 to
    // 3.
    model.erase(model.begin() + 4);
    model.erase(model.begin() + 1);
    ASSERT_TRUE(doc->MovePages(Indices({0}), -1));
    model.push_back(model.front());
    model.erase(model.begin());
    ASSERT_TRUE(doc->ClonePages(Indices({1}), 0));
    model.insert(model.begin(), model[1]);
    ASSERT_TRUE(doc->ReversePages(Range(0, 3)));
    std::reverse(model.begin(), model.begin() + 4);
    // Still loaded, under its own number, wherever it went.
    const int loadedNumber = static_cast<int>(loaded->GetObjectId() & 0xFFFFFFFFu);
    EXPECT_EQ(loaded, doc->GetLoadedPageById(loadedNumber));
    EXPECT_EQ(loaded, doc->GetLoadedPage(2));
    // Turning it unloads it with its content written back.
    ASSERT_TRUE(doc->IncreasePageRotateInRange(Indices({0, 2}), 90));
    EXPECT_EQ(nullptr, doc->GetLoadedPageById(loadedNumber));

    const std::string out = SaveChecked(*doc, dir, "edited.pdf");
    ASSERT_FALSE(out.empty());
    // Closes the edited document first, so what follows depends on the saved file alone.
    doc.reset();
    std::unique_ptr<PdfDocument> saved(PdfDocument::OpenFile(out));
    ASSERT_TRUE(saved);
    saved->InitPageList();
    ASSERT_EQ(static_cast<int>(model.size()), saved->GetPageCount());
    for (size_t j = 0; j < model.size(); ++j) {
        EXPECT_EQ(texts[model[j]], PageText(out, static_cast<int>(j) + 1)) << "page " << j << " should be " << model[j];
        // The condition groups as (j == 0 || j == 2) ? 90 : 0, matching the two indices that were
        // turned last.
        EXPECT_EQ(j == 0 || j == 2 ? 90 : 0, saved->GetPageRotate(static_cast<int>(j)) % 360) << j;
    }
}

// ---------------------------------------------------------------------------------------------
// A page tree as files out in the world have it: nested nodes whose pages inherit their boxes,
// rotation and resources, a node without Type, Counts out of step with the Kids (too small,
// negative, missing), a page listed twice and pages sharing a content stream.

namespace {

// Length counts the data bytes alone; the line break before endstream is not part of it.
std::string Stream(const std::string& data)
{
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Draws one word at 24 points with its left edge at x. The font name F1 has to come from the
// page's resources, so a page that loses its inherited resources loses its word too. The word goes
// in unescaped and must contain no brackets or backslashes.
std::string Words(const char* word, int x, int y)
{
    return "BT /F1 24 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + word + ") Tj ET";
}

// Root [N1 N2 N3 G]; N1 (300 x 400, Rotate 90) [A B]; N2 without Type (400 x 300, CropBox,
// its own direct Resources) [C D C]; N3 [E F]. E and F show one stream, which G shows too,
// followed by a stream of its own. Counts: root 4, N1 1, N2 -3, N3 none (the pages: 8).
std::string TreeFixture()
{
    // The strings are objects 1 to 20 in order: nodes N1 to N3 are 3 to 5, pages A to G are 6 to
    // 12, and the streams start at 15. Two neighbouring literals without a comma form a single
    // object, as in N2.
    return fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 12 0 R] /Count 4 /MediaBox [0 0 500 500] /Resources 14 0 R >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R] /Count 1 /MediaBox [0 0 300 400] /Rotate 90 >>",
        "<< /Parent 2 0 R /Kids [8 0 R 9 0 R 8 0 R] /Count -3 /MediaBox [0 0 400 300] /CropBox [20 20 380 280] "
        "/Resources << /Font << /F1 13 0 R >> >> >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [10 0 R 11 0 R] >>",
        "<< /Type /Page /Parent 3 0 R /Contents 15 0 R >>",
        "<< /Type /Page /Parent 3 0 R /Contents 16 0 R >>",
        "<< /Type /Page /Parent 4 0 R /Contents 17 0 R >>",
        "<< /Type /Page /Parent 4 0 R /Contents 18 0 R >>",
        "<< /Type /Page /Parent 5 0 R /MediaBox [0 0 200 300] /Contents 19 0 R >>",
        "<< /Type /Page /Parent 5 0 R /MediaBox [0 0 250 300] /Contents 19 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents [19 0 R 20 0 R] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Font << /F1 13 0 R >> >>",
        Stream(Words("Alpha", 40, 200)),
        // Drawn at PDF x 40..100: in the upper half of the turned page.
        Stream(Words("Bravo", 40, 60)),
        Stream(Words("Charlie", 60, 100)),
        Stream(Words("Delta", 60, 200)),
        Stream(Words("Echo", 20, 100)),
        Stream(Words("Golf", 20, 200)),
    });
}

// What poppler must find on a page.
struct PageShown {
    // The words visible inside the crop box, joined without spaces; empty where a cut leaves none.
    std::string text;
    std::vector<int> media;
    std::vector<int> crop;
    int rotate;
    // Left edge of the first word, checked when not negative.
    double wordX;
};

const std::map<std::string, PageShown>& TreePages()
{
    // Built once on first use and looked up by the names in the operation lists. G draws Echo at y
    // 100 and then Golf at y 200, but poppler reads from the top, hence GolfEcho. For F, 100 / 250
    // = 0.4 is the tighter scale: 300 shrinks to 120, and half of the remaining 30 gives the shift
    // of 15.
    static const std::map<std::string, PageShown> pages = {
        {"A", {"Alpha", {0, 0, 300, 400}, {0, 0, 300, 400}, 90, -1}},
        {"B", {"Bravo", {0, 0, 300, 400}, {0, 0, 300, 400}, 90, -1}},
        {"C", {"Charlie", {0, 0, 400, 300}, {20, 20, 380, 280}, 0, -1}},
        {"D", {"Delta", {0, 0, 400, 300}, {20, 20, 380, 280}, 0, -1}},
        {"E", {"Echo", {0, 0, 200, 300}, {0, 0, 200, 300}, 0, 20}},
        {"F", {"Echo", {0, 0, 250, 300}, {0, 0, 250, 300}, 0, 20}},
        {"G", {"GolfEcho", {0, 0, 500, 500}, {0, 0, 500, 500}, 0, 20}},
        // B cut at the middle of its turned height: the upper half holds the word.
        {"B/1", {"Bravo", {0, 0, 300, 400}, {0, 0, 150, 400}, 90, -1}},
        {"B/2", {"", {0, 0, 300, 400}, {150, 0, 300, 400}, 90, -1}},
        // Resized to 100 x 150: E by 0.5; F by 0.4 and centred upwards by 15.
        {"E/small", {"Echo", {0, 0, 100, 150}, {0, 0, 100, 150}, 0, 10}},
        {"F/small", {"Echo", {0, 0, 100, 150}, {0, 0, 100, 150}, 0, 8}},
    };
    return pages;
}

struct PopplerPage {
    std::vector<int> media;
    std::vector<int> crop;
    // Stays at -1 when poppler reports no rotation for the page, which matches none of the
    // expected angles.
    int rotate = -1;
};

std::vector<PopplerPage> PopplerPages(const std::string& path, int count)
{
    // One slot per expected page is made beforehand, so a page absent from the output keeps empty
    // boxes and fails its comparison instead of shifting the others.
    std::vector<PopplerPage> pages(static_cast<size_t>(count));
    fzdoctest::RunResult r = fzdoctest::Run({"pdfinfo", "-box", "-f", "1", "-l", std::to_string(count), path});
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string page, key;
        int number = 0;
        // Keeps lines of the form "Page n key" and drops the general document details. The bounds
        // check protects the index computed from n just below.
        if (!(words >> page >> number >> key) || page != "Page" || number < 1 || number > count)
            continue;
        PopplerPage& p = pages[static_cast<size_t>(number - 1)];
        if (key == "rot:") {
            words >> p.rotate;
            continue;
        }
        // Keys other than the two boxes leave the pointer null, and the reading loop is then
        // skipped.
        std::vector<int>* box = key == "MediaBox:" ? &p.media : key == "CropBox:" ? &p.crop : nullptr;
        double v;
        while (box && words >> v)
            box->push_back(static_cast<int>(v < 0 ? v - 0.5 : v + 0.5));
    }
    return pages;
}

// The words of every page that lie inside its crop box, joined, and the left edge of the first
// (-1 without words). Only the word-box output leaves out what the crop box hides.
struct PopplerText {
    std::string text;
    double firstX = -1;
};

std::vector<PopplerText> PopplerTexts(const std::string& path)
{
    fzdoctest::RunResult r = fzdoctest::Run({"pdftotext", "-q", "-cropbox", "-bbox", path, "-"});
    std::vector<PopplerText> pages;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        // A page gets its entry when its tag opens, so one without words still counts and later
        // pages stay at their index.
        if (line.find("<page ") != std::string::npos) {
            pages.emplace_back();
            continue;
        }
        // Each search starts where the one before ended. A miss gives npos, and searching from
        // npos misses again, so a single test of the three results afterwards is enough.
        const size_t x = line.find("<word xMin=\"");
        const size_t open = line.find('>', x);
        const size_t close = line.find("</word>", open);
        if (pages.empty() || x == std::string::npos || open == std::string::npos || close == std::string::npos)
            continue;
        // The left edge is stored for the first word alone, while the text is still empty. The
        // offset 12 is the length of the tag up to its opening quote, and atof stops at the
        // closing one.
        if (pages.back().text.empty())
            pages.back().firstX = std::atof(line.c_str() + x + 12);
        pages.back().text += line.substr(open + 1, close - open - 1);
    }
    return pages;
}

// Object numbers tell pages apart even when size and text agree, as with a page and its copy.
std::vector<int> ObjectOrder(const PdfDocument& doc)
{
    std::vector<int> order;
    for (int i = 0; i < doc.GetPageCount(); ++i)
        order.push_back(NumberOf(doc, i));
    return order;
}

// The engine's list, the saved file as qpdf and poppler read it, and the file read back by the
// engine all show the pages named, in this order.
void ExpectTree(PdfDocument& doc, const fzdoctest::TempDir& dir, const std::string& name,
                const std::vector<std::string>& pages)
{
    const int n = static_cast<int>(pages.size());
    // A fatal assertion leaves this function, not the test that called it, so the caller goes on
    // with its next check or operation.
    ASSERT_EQ(n, doc.GetPageCount());
    for (int i = 0; i < n; ++i) {
        const PageShown& shown = TreePages().at(pages[static_cast<size_t>(i)]);
        // The displayed size comes from the crop box and swaps its sides for a quarter turn: A is
        // 300 x 400 in the tree and must show as 400 x 300, C shows as 360 x 260.
        const int w = shown.crop[2] - shown.crop[0];
        const int h = shown.crop[3] - shown.crop[1];
        const folvane::PdfSize size = doc.GetPageSize(i);
        EXPECT_EQ(shown.rotate == 90 ? h : w, static_cast<int>(size.width + 0.5f)) << "page " << i;
        EXPECT_EQ(shown.rotate == 90 ? w : h, static_cast<int>(size.height + 0.5f)) << "page " << i;
        // The library's own page lookup finds the very page the list names.
        EXPECT_NE(nullptr, doc.GetFzDocument()->GetPage(i)->GetLibraryPage()) << "page " << i;
    }

    const std::string path = SaveChecked(doc, dir, name + ".pdf");
    ASSERT_FALSE(path.empty());
    // qpdf walks the page tree by itself, so equal numbers in equal order mean that the saved tree
    // is sound and not merely read kindly by the engine.
    EXPECT_EQ(ObjectOrder(doc), fzdoctest::QpdfPageObjects(path));
    const std::vector<PopplerPage> boxes = PopplerPages(path, n);
    const std::vector<PopplerText> texts = PopplerTexts(path);
    // The lists are indexed side by side in the loop, so their lengths must agree before it
    // starts.
    ASSERT_EQ(pages.size(), texts.size());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1) + " should be " + pages[static_cast<size_t>(i)]);
        const PageShown& shown = TreePages().at(pages[static_cast<size_t>(i)]);
        EXPECT_EQ(shown.text, texts[static_cast<size_t>(i)].text);
        EXPECT_EQ(shown.media, boxes[static_cast<size_t>(i)].media);
        EXPECT_EQ(shown.crop, boxes[static_cast<size_t>(i)].crop);
        EXPECT_EQ(shown.rotate, boxes[static_cast<size_t>(i)].rotate);
        // Pages with -1 skip the position check. Where it runs, it shows whether the content was
        // scaled: E starts at 20, or at 10 after a resize to half.
        if (shown.wordX >= 0) {
            EXPECT_NEAR(shown.wordX, texts[static_cast<size_t>(i)].firstX, 0.5);
        }
    }

    std::unique_ptr<PdfDocument> saved(PdfDocument::OpenFile(path));
    ASSERT_TRUE(saved);
    saved->InitPageList();
    EXPECT_EQ(ObjectOrder(doc), ObjectOrder(*saved));
}

} // namespace

// Runs each operation on a fresh copy of the irregular tree with its pages loaded, then compares
// engine, qpdf and poppler with a list of page names. A mistake in one operation therefore cannot
// hide in, or spoil, the next.
TEST(PdfDocumentPageList, MalformedTreeThroughEveryOperation)
{
    fzdoctest::TempDir dir;
    const std::string source = dir.File("tree.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(source, TreeFixture()));
    PdfPageSelection all;
    all.all = true;

    struct Operation {
        const char* name;
        std::function<bool(PdfDocument&)> run;
        std::vector<std::string> pages;
    };
    // A page that leaves its node must still look the same: B copied to the root keeps the box and
    // the turn it inherited from N1. Resizing E must not scale F or G, although they draw the same
    // stream. In the split, the upper half of the turned B is its PDF x range from 0 to 150.
    const Operation operations[] = {
        {"open", [](PdfDocument&) { return true; }, {"A", "B", "C", "D", "C", "E", "F", "G"}},
        // Behind a root Count of 4 and a node Count of 1, index 1 is still B.
        {"delete-b", [](PdfDocument& d) { return d.DeletePage(1); }, {"A", "C", "D", "C", "E", "F", "G"}},
        {"delete-one-c", [](PdfDocument& d) { return d.DeletePage(2); }, {"A", "B", "D", "C", "E", "F", "G"}},
        {"move-a-across-nodes", [](PdfDocument& d) { return d.MovePages(Indices({0}), 7); },
         {"B", "C", "D", "C", "E", "F", "A", "G"}},
        {"clone-b-to-root", [](PdfDocument& d) { return d.ClonePages(Indices({1}), -1); },
         {"A", "B", "C", "D", "C", "E", "F", "G", "B"}},
        {"swap-a-and-g", [](PdfDocument& d) { return d.ReversePages(Indices({0, 7})); },
         {"G", "B", "C", "D", "C", "E", "F", "A"}},
        {"reverse-all", [all](PdfDocument& d) { return d.ReversePages(all); },
         {"G", "F", "E", "C", "D", "C", "B", "A"}},
        // Rotated space of B is 400 x 300: the cut at y 150 halves its PDF width.
        {"split-turned-b", [](PdfDocument& d) { return d.SplitPage(1, false, {PdfPoint{0, 150}}, {}); },
         {"A", "B/1", "B/2", "C", "D", "C", "E", "F", "G"}},
        {"resize-e", [](PdfDocument& d) { return d.SetPageSizeInRange(Indices({5}), folvane::PdfSize{100, 150}); },
         {"A", "B", "C", "D", "C", "E/small", "F", "G"}},
        {"resize-e-and-f",
         [](PdfDocument& d) { return d.SetPageSizeInRange(Indices({5, 6}), folvane::PdfSize{100, 150}); },
         {"A", "B", "C", "D", "C", "E/small", "F/small", "G"}},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        // Every page loaded: loaded pages must follow, or go with, the pages they stand for.
        for (int i = 0; i < doc->GetPageCount(); ++i)
            ASSERT_NE(nullptr, doc->LoadPage(i)) << i;
        // The operation has to report success first; the expected pages would mean little after a
        // refused call.
        ASSERT_TRUE(op.run(*doc));
        ExpectTree(*doc, dir, op.name, op.pages);
        // Still loaded pages are the ones listed, under their own numbers.
        for (int i = 0; i < doc->GetPageCount(); ++i) {
            // Pages the operation unloaded give null and are passed over. One that is still loaded
            // must share its record with the list entry at its index, or edits through it would
            // reach another page.
            if (folvane::PdfPage* page = doc->GetLoadedPage(i)) {
                EXPECT_EQ(doc->GetFzDocument()->GetPage(i), page->GetFzPage()) << i;
            }
        }
    }
}
