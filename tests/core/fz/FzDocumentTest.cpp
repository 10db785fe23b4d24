/*
 * Exercises FzDocument on small hand-built PDFs, corpus files and trees of 5,000 pages: opening,
 * listing and editing pages, name trees, document records and saving. A typical test writes its
 * objects through MakePdf, opens them with Open or OpenWritten, which also build the page list,
 * edits the tree and calls ExpectSavedOrder. That helper compares the engine's list with the saved
 * file as qpdf and poppler read it, and with MuPDF's own lookup. Page widths serve as labels,
 * object numbers as identities. Tests of listing on demand call OpenFile and OpenPageList
 * themselves, because the helpers walk the whole tree at once.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "FzDocTestSupport.h"
#include "fz/FzDocument.h"
#include "fz/FzPage.h"
#include "types/PdfString.h"

using folvane::FzDocument;
using folvane::FzLibDoc;
using folvane::FzObject;
using folvane::FzPage;
using folvane::PdfRect;
using folvane::PdfString;
using fzdoctest::MakePdf;
using fzdoctest::ParseObject;
using fzdoctest::QpdfChecks;
using fzdoctest::QpdfPageObjects;
using fzdoctest::PopplerPageWidths;
using fzdoctest::TempDir;

namespace {

// The width tells the page apart in a reader's output, while the height stays 100. The parent
// number must match the node whose Kids will name the page, since nothing here checks it.
std::string Page(int parent, int width)
{
    return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 " +
           std::to_string(width) + " 100] /Resources << >> >>";
}

// Catalog 1, root 2, nodes 3 [A B] and 4 [C D], pages 5..8 of widths 100..400.
std::vector<std::string> NestedTree()
{
    // Places in the list are object numbers, counted from 1. Page(3, 100) stands fifth, so it is
    // object 5 and its Parent is the node at place three. Moving an entry means renumbering the
    // references to it.
    return {"<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 >>",
            "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>",
            "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 2 >>",
            Page(3, 100), Page(3, 200), Page(4, 300), Page(4, 400)};
}

// Catalog 1, root 2 with pages 3..6 of widths 100..400.
std::vector<std::string> FlatTree()
{
    // The four pages share one Kids array and one Count, so edits on this tree stay within a
    // single parent, unlike those on the nested one.
    return {"<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
            Page(2, 100), Page(2, 200), Page(2, 300), Page(2, 400)};
}

// Builds the complete page list at once. A test that wants to watch the list grow must not come
// through here. A file that does not open stays null and is left for the caller to assert.
std::unique_ptr<FzDocument> Open(const std::string& path)
{
    std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
    if (doc)
        doc->LoadPageList();
    return doc;
}

// Gives null both when the file cannot be written and when it cannot be opened, so the caller's
// one null check covers both.
std::unique_ptr<FzDocument> OpenWritten(const TempDir& dir, const std::string& name,
                                        const std::vector<std::string>& objects)
{
    const std::string path = dir.File(name);
    if (!fzdoctest::WriteFile(path, MakePdf(objects)))
        return nullptr;
    return Open(path);
}

// Widths of the engine's page list, in list order.
std::vector<int> ListWidths(FzDocument& doc)
{
    std::vector<int> widths;
    // GetPage gives null past the last page, which ends the loop without trusting GetPageCount; on
    // a list still being walked, this drives the walk to its end. Adding 0.5 before the cast
    // rounds, so a width of 299.9999 is read as 300 and not 299.
    for (int i = 0; doc.GetPage(i); ++i)
        widths.push_back(static_cast<int>(doc.GetPage(i)->GetMediaBox().x1 + 0.5f));
    return widths;
}

// Object numbers tell pages apart where widths cannot, as in a new document whose three pages are
// all 300 wide. Like the list of widths, this walks a partial list to its end.
std::vector<int> ListObjects(FzDocument& doc)
{
    std::vector<int> nums;
    for (int i = 0; doc.GetPage(i); ++i)
        nums.push_back(doc.GetPage(i)->GetObjectNumber());
    return nums;
}

// Reads the number written in the node itself. It does not count pages, which is what lets tests
// see whether an edit or a repair updated the tree.
int CountOf(const FzObject& node)
{
    return node.DictGet("Count").ToInt();
}

// Saves (full) to a new file, which must pass qpdf and list the pages in the expected order
// for qpdf and poppler alike; the engine's list must agree.
void ExpectSavedOrder(FzDocument& doc, const TempDir& dir, const std::string& name,
                      const std::vector<int>& objects, const std::vector<int>& widths)
{
    // The two expected vectors run in parallel, one entry per page. The list in memory is checked
    // before the save, so a failure there points at the edit and not at the writer.
    EXPECT_EQ(objects, ListObjects(doc));
    EXPECT_EQ(widths, ListWidths(doc));
    EXPECT_EQ(static_cast<int>(objects.size()), doc.GetPageCount());
    std::string out = dir.File(name);
    // In a helper, a failed assertion returns from the helper alone; the calling test goes on.
    ASSERT_TRUE(doc.Save(out, nullptr));
    EXPECT_TRUE(QpdfChecks(out));
    EXPECT_EQ(objects, QpdfPageObjects(out));
    EXPECT_EQ(widths, PopplerPageWidths(out));
    // MuPDF itself must see the same order after the edit.
    fz_context* ctx = doc.GetContext();
    pdf_document* lib = doc.GetLibraryDocument();
    // The count is asserted before the loop because a lookup past the end raises a MuPDF error,
    // and with no fz_try around it that ends the whole test process.
    ASSERT_EQ(static_cast<int>(objects.size()), pdf_count_pages(ctx, lib));
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i], pdf_to_num(ctx, pdf_lookup_page_obj(ctx, lib, static_cast<int>(i))));
}

// Keeps the twelve permission bits and drops the file type. A failing stat gives 0, which differs
// from the modes expected below, so a missing file fails the check. Links are followed: the mode
// is that of the file they lead to.
mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// An update appends, so the earlier file must be a prefix of the later one. The length is compared
// first, so that a shorter string is plainly no match.
bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening

TEST(FzDocumentTest, OpenFailuresGiveNull)
{
    TempDir dir;
    EXPECT_EQ(nullptr, FzDocument::OpenFile(dir.File("missing.pdf")));
    ASSERT_TRUE(fzdoctest::WriteFile(dir.File("junk.pdf"), "this is no pdf at all"));
    EXPECT_EQ(nullptr, FzDocument::OpenFile(dir.File("junk.pdf")));
    const char junk[] = "garbage";
    // The size includes the terminating zero, so eight bytes are handed over. The next call gives
    // a length with no block behind it, which has to be refused before anything is read.
    EXPECT_EQ(nullptr, FzDocument::OpenMemory(junk, sizeof junk));
    EXPECT_EQ(nullptr, FzDocument::OpenMemory(nullptr, 10));
}

// The corpus lives in the repository; a file missing from it stops a test with its name.
TEST(FzDocumentTest, MissingCorpusFileNamesItself)
{
    EXPECT_NO_THROW(fzdoctest::CorpusFile("pic.pdf"));
    // Caught by hand because the message is checked as well as the type: it must say what went
    // wrong and give the path inside the repository.
    try {
        fzdoctest::CorpusFile("no-such-fixture.pdf");
        ADD_FAILURE() << "a missing fixture was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing test fixture: "), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("tests/data/corpus/no-such-fixture.pdf"), std::string::npos);
    }
}

TEST(FzDocumentTest, NewDocumentHasItsPagesAndSaves)
{
    TempDir dir;
    std::unique_ptr<FzDocument> doc(FzDocument::NewDocument(3, PdfRect{0, 0, 300, 200}));
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(3, doc->GetPageCount());
    ASSERT_NE(nullptr, doc->GetPage(2));
    // Both ends of the range are tried: valid indexes are 0 to 2, so 3 and -1 give null. The
    // dictionary and reference getters answer the same index with an empty object and 0.
    EXPECT_EQ(nullptr, doc->GetPage(3));
    EXPECT_EQ(nullptr, doc->GetPage(-1));
    EXPECT_TRUE(doc->GetPageDict(3).IsEmpty());
    EXPECT_EQ(0u, doc->GetPageRef(3));
    const uint64_t ref = doc->GetPageRef(1);
    // The low 32 bits of a page reference are its object number. Zero can serve as the answer for
    // no page because object 0 is reserved in a PDF and cannot be a page.
    EXPECT_EQ(static_cast<uint64_t>(doc->GetPage(1)->GetObjectNumber()), ref & 0xffffffffu);
    EXPECT_EQ(1, doc->FindPageIndex(doc->GetPage(1)->GetObjectNumber()));
    EXPECT_EQ(-1, doc->FindPageIndex(0));
    EXPECT_EQ(-1, doc->FindPageIndex(99999));
    // The numbers of new pages are the document's choice, so they are read from it. The check that
    // follows is that the saved file keeps them in the same order.
    const std::vector<int> pages = ListObjects(*doc);
    ExpectSavedOrder(*doc, dir, "new.pdf", pages, {300, 300, 300});
    // A new document has no file of its own.
    std::string none;
    EXPECT_FALSE(doc->Save(none, nullptr));
    EXPECT_TRUE(none.empty());
}

// ---------------------------------------------------------------------------------------------
// Page list walk

TEST(FzDocumentTest, PageListFollowsTheTree)
{
    TempDir dir;
    auto doc = OpenWritten(dir, "nested.pdf", NestedTree());
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ((std::vector<int>{100, 200, 300, 400}), ListWidths(*doc));
    // The walk also returns the page sizes in list order, so the fourth entry has to be the page
    // that is 400 wide.
    std::vector<folvane::PdfSize> sizes = doc->LoadPageList();
    ASSERT_EQ(4u, sizes.size());
    EXPECT_FLOAT_EQ(400, sizes[3].width);
    // Records of pages listed again survive a rebuild.
    FzPage* third = doc->GetPage(2);
    // Callers may hold an FzPage pointer across a rebuild: page C keeps its record, compared here
    // by address.
    doc->LoadPageList();
    EXPECT_EQ(third, doc->GetPage(2));
}

TEST(FzDocumentTest, PageListRulesForBrokenTrees)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        std::vector<int> widths;
        int count;
    };
    const Case cases[] = {
        // Count larger than the pages found: the found pages, and the count follows them.
        {"count-high",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 5 >>",
          Page(2, 100), Page(2, 200), Page(2, 300)},
         {100, 200, 300},
         3},
        // Count smaller, or negative: every page found is listed all the same.
        {"count-low",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 2 >>",
          Page(2, 100), Page(2, 200), Page(2, 300)},
         {100, 200, 300},
         3},
        {"count-negative",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count -1 >>",
          Page(2, 100), Page(2, 200)},
         {100, 200},
         2},
        // A Kids entry pointing to a node already walked is walked once.
        {"visited-node",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 4 >>",
          "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 >>", Page(3, 100), Page(3, 200)},
         {100, 200},
         2},
        // A Kids entry back to the root is not walked again.
        {"root-again",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 1 >>",
          Page(2, 100)},
         {100},
         1},
        // A page in two Kids arrays is listed twice.
        {"page-twice",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 >>",
          "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>",
          "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R] /Count 2 >>", Page(3, 100), Page(3, 200),
          Page(4, 300)},
         {100, 200, 200, 300},
         4},
        // A node without Type but with Kids is a node (a MediaBox of its own does not make it a
        // page); one with Count 0 or none is entered all the same.
        {"untyped-node",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 2 >>",
          "<< /Kids [4 0 R] /Count 1 /Parent 2 0 R /MediaBox [0 0 50 50] >>", Page(3, 100),
          "<< /Type /Pages /Kids [6 0 R] /Count 0 /Parent 2 0 R >>", Page(5, 200),
          "<< /Type /Pages /Kids [8 0 R] /Parent 2 0 R >>", Page(7, 300)},
         {100, 200, 300},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own source file, and the saved copy gets a suffix, so the save goes to
        // another path and not over the document's own file.
        auto doc = OpenWritten(dir, std::string(c.name) + ".pdf", c.objects);
        ASSERT_NE(nullptr, doc);
        EXPECT_EQ(c.widths, ListWidths(*doc));
        EXPECT_EQ(c.count, doc->GetPageCount());
        // The tree is repaired to what the walk found, so that every reader agrees with the
        // list: the library's own page lookup, and the saved file.
        EXPECT_EQ(c.count, CountOf(doc->GetCatalog().DictGet("Pages")));
        // The numbers are taken from the list, not written into the cases, because a page named by
        // two Kids arrays may have been given a copy whose number the case cannot know. The widths
        // still fix the expected order.
        const std::vector<int> objects = ListObjects(*doc);
        ExpectSavedOrder(*doc, dir, std::string(c.name) + "-saved.pdf", objects, c.widths);
    }
}

namespace {

// Catalog 1, root 2, then `nodes` nodes of `perNode` pages each (nodes 0: the pages stand under
// the root), page widths 1, 2, ...; `edit` may change any object (index 0 is object 1).
std::vector<std::string> LargeTree(int nodes, int perNode, int flatPages,
                                   const std::function<void(std::vector<std::string>&)>& edit = nullptr)
{
    // The root is object 2 but its Kids are known once the pages have numbers, so an empty string
    // holds its place until the end.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string rootKids;
    int width = 0;
    // The size after the push is the new object's number. Widths count up from 1 across the whole
    // document, so a page at index i is i + 1 wide.
    auto addPage = [&](int parent) {
        objects.push_back(Page(parent, ++width));
        return static_cast<int>(objects.size());
    };
    for (int i = 0; i < flatPages; ++i)
        rootKids += std::to_string(addPage(2)) + " 0 R ";
    for (int n = 0; n < nodes; ++n) {
        // The node's place is taken before its pages, so it gets the lower number. With 50 nodes
        // of 100 pages, the first node is object 3 with pages 4 to 103, and the second is object
        // 104. The edits of the broken-tree test rely on this layout.
        objects.push_back("");
        const int node = static_cast<int>(objects.size());
        rootKids += std::to_string(node) + " 0 R ";
        std::string kids;
        for (int i = 0; i < perNode; ++i)
            kids += std::to_string(addPage(node)) + " 0 R ";
        objects[static_cast<size_t>(node - 1)] = "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count " +
                                                  std::to_string(perNode) + " >>";
    }
    // The last width equals the number of pages made, so it serves as the root's Count: 50 nodes
    // of 100 pages give 5000.
    objects[1] = "<< /Type /Pages /Kids [" + rootKids + "] /Count " + std::to_string(width) + " >>";
    // Runs on the finished texts, so an edit can search them for the exact Kids and Count it wants
    // to spoil, or append objects without shifting the others.
    if (edit)
        edit(objects);
    return objects;
}

// Objects the library has parsed so far.
int ParsedObjects(FzDocument& doc)
{
    fz_context* ctx = doc.GetContext();
    pdf_document* lib = doc.GetLibraryDocument();
    int parsed = 0;
    // An entry has its object set once that object has been loaded. Looking at the entries does
    // not load objects, so the measurement does not change what it measures. Entry 0 is skipped as
    // the head of the free list.
    for (int i = 1, n = pdf_xref_len(ctx, lib); i < n; ++i) {
        pdf_xref_entry* entry = pdf_get_xref_entry(ctx, lib, i);
        parsed += entry && entry->obj ? 1 : 0;
    }
    return parsed;
}

} // namespace

TEST(FzDocumentTest, LargeTreeListsPagesAsAsked)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> objects;
    };
    const Case cases[] = {
        {"flat", LargeTree(0, 0, 5000)},
        {"nested", LargeTree(50, 100, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".pdf");
        ASSERT_TRUE(fzdoctest::WriteFile(path, MakePdf(c.objects)));
        std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
        ASSERT_NE(nullptr, doc);
        // Prepares the list without the full walk; the pages are then found as they are asked for.
        // The count of 5000 is available already, though few objects have been read.
        doc->OpenPageList();
        EXPECT_EQ(5000, doc->GetPageCount());
        ASSERT_NE(nullptr, doc->GetPage(0));
        EXPECT_FLOAT_EQ(1, doc->GetPage(0)->GetPageSize().width);
        // Catalog, root, a node and the first page; not the other 4,999 pages.
        EXPECT_LE(ParsedObjects(*doc), 8);
        FzPage* first = doc->GetPage(0);
        // The last object is the last page in both trees: 5002 in the flat one, 5052 in the nested
        // one, where 50 nodes come on top. Finding it makes the document walk everything before
        // it.
        const int lastObject = static_cast<int>(c.objects.size());
        EXPECT_EQ(4999, doc->FindPageIndex(lastObject));
        // The whole list is the one the eager walk makes, and records listed early stay.
        EXPECT_EQ(first, doc->GetPage(0));
        std::unique_ptr<FzDocument> eager(FzDocument::OpenFile(path));
        ASSERT_NE(nullptr, eager);
        eager->LoadPageList();
        // The comparison with a second document, walked at once, shows that the way of listing
        // does not affect the order or the object numbers.
        EXPECT_EQ(ListObjects(*eager), ListObjects(*doc));
        EXPECT_EQ(5000, doc->GetPageCount());
        EXPECT_EQ(nullptr, doc->GetPage(5000));
    }
}

TEST(FzDocumentTest, LargeBrokenTreeListedOnDemandIsRepaired)
{
    TempDir dir;
    // Root 2 holds 50 nodes of 100 pages; object 3 is the first node.
    struct Case {
        const char* name;
        // Works on the object texts LargeTree has built, where index 0 is object 1: o[1] is the
        // root and o[2] the first node.
        std::function<void(std::vector<std::string>&)> edit;
        int count; // pages once the whole tree is walked
        int firstNode; // the Count of the first node then
    };
    // Changes the first match. A text that is not found fails the test, since otherwise a case
    // could pass on a tree that was not broken at all.
    auto replaceIn = [](std::string& text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(std::string::npos, at) << from;
        text.replace(at, from.size(), to);
    };
    const Case cases[] = {
        // A node claiming one page more than it holds.
        {"node-count-high", [&](std::vector<std::string>& o) { replaceIn(o[2], "/Count 100", "/Count 101"); },
         5000, 100},
        // The root's Count says more pages than there are.
        {"root-count-high", [&](std::vector<std::string>& o) { replaceIn(o[1], "/Count 5000", "/Count 5100"); },
         5000, 100},
        // A later node names the first node again: walked once, the entry goes.
        {"node-again", [&](std::vector<std::string>& o) { replaceIn(o[1], "] /Count", " 3 0 R] /Count"); }, 5000, 100},
        // The first node names its own first page twice: a copy of its own.
        {"page-twice",
         [&](std::vector<std::string>& o) {
             // The node now names page 4 twice and holds 101 entries while its own Count still
             // says 100. The root's Count is raised to 5001, so the mismatch is in the node alone,
             // and the expected result is a Count of 101 there.
             replaceIn(o[2], "/Kids [4 0 R", "/Kids [4 0 R 4 0 R");
             replaceIn(o[1], "/Count 5000", "/Count 5001");
         },
         5001, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> objects = LargeTree(50, 100, 0, c.edit);
        const std::string path = dir.File(std::string(c.name) + ".pdf");
        ASSERT_TRUE(fzdoctest::WriteFile(path, MakePdf(objects)));
        // A second document on the same file, repaired in one go, gives the result the
        // step-by-step walk must arrive at.
        std::unique_ptr<FzDocument> eager(FzDocument::OpenFile(path));
        ASSERT_NE(nullptr, eager);
        eager->LoadPageList();
        std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
        ASSERT_NE(nullptr, doc);
        doc->OpenPageList();
        // Page by page, as a view asks, to the end of the list.
        std::vector<int> listed;
        // Asks for each page while the tree is still being repaired. The number gathered is
        // compared with the settled count afterwards, so a page skipped or offered twice on the
        // way would show.
        for (int i = 0; doc->GetPage(i); ++i)
            listed.push_back(doc->GetPage(i)->GetObjectNumber());
        EXPECT_EQ(c.count, doc->GetPageCount());
        EXPECT_EQ(c.count, eager->GetPageCount());
        EXPECT_EQ(static_cast<size_t>(c.count), listed.size());
        EXPECT_EQ(ListObjects(*eager), ListObjects(*doc));
        EXPECT_EQ(c.count, CountOf(doc->GetCatalog().DictGet("Pages")));
        // Object 3 is the first node. Checking its Count as well as the root's shows that the
        // repair reaches the level where the error was.
        EXPECT_EQ(c.firstNode, CountOf(FzObject::LoadObject(doc->GetLibDoc(), 3, 0)));
    }
}

namespace {

// Every listed page is found at its own index, and `gone` (pages that left) at none.
void ExpectIndicesFollowTheList(const FzDocument& doc, const std::vector<int>& gone = {})
{
    // Goes from index to object number and back. It needs a list in which no object number stands
    // twice, since a number can lead back to one index alone.
    for (int i = 0; doc.GetPage(i); ++i)
        EXPECT_EQ(i, doc.FindPageIndex(doc.GetPage(i)->GetObjectNumber())) << "index " << i;
    for (int number : gone)
        EXPECT_EQ(-1, doc.FindPageIndex(number)) << "object " << number;
}

} // namespace

TEST(FzDocumentTest, PageIndexLookupFollowsEveryListChange)
{
    TempDir dir;
    auto doc = OpenWritten(dir, "nested.pdf", NestedTree());
    ASSERT_NE(nullptr, doc);
    // Filled by the steps themselves as they run, not when the table is built, so a page is
    // expected to be missing from the moment its removal has been made.
    std::vector<int> gone;
    FzDocument& d = *doc;
    struct Step {
        const char* name;
        std::function<bool()> edit;
        std::vector<int> order; // page objects in list order afterwards
    };
    // Both pages are created before the table because the expected orders contain their object
    // numbers. Until inserted they belong to no list.
    const FzObject pageE = d.CreatePageObject(PdfRect{0, 0, 500, 100});
    const FzObject pageF = d.CreatePageObject(PdfRect{0, 0, 600, 100});
    const int e = pageE.GetObjectNumber();
    const int f = pageF.GetObjectNumber();
    // The target of a move counts in the list without the moved page. In the step across nodes,
    // {5, f, e, 7, 8} loses f at index 1 and becomes {5, e, 7, 8}; f then goes to index 3 and
    // gives {5, e, 7, f, 8}. Each step builds on the result of the one before, so their order
    // cannot be changed freely.
    const Step steps[] = {
        {"insert before C", [&] { return d.InsertPageObjectAt(2, pageE); }, {5, 6, e, 7, 8}},
        {"insert after A", [&] { return d.InsertPageObjectAfter(0, pageF); }, {5, f, 6, e, 7, 8}},
        {"remove B",
         [&] {
             gone.push_back(6);
             return d.RemovePage(2);
         },
         {5, f, e, 7, 8}},
        {"move first to last", [&] { return d.MovePage(0, 4); }, {f, e, 7, 8, 5}},
        {"move last to first", [&] { return d.MovePage(4, 0); }, {5, f, e, 7, 8}},
        {"move across nodes", [&] { return d.MovePage(1, 3); }, {5, e, 7, f, 8}},
        {"reverse", [&] { return d.ReversePages(); }, {8, f, 7, e, 5}},
        {"list again", [&] { return !d.LoadPageList().empty(); }, {8, f, 7, e, 5}},
        {"remove last",
         [&] {
             gone.push_back(5);
             return d.RemovePage(4);
         },
         {8, f, 7, e}},
    };
    // Each step starts from a map filled by the previous check.
    ExpectIndicesFollowTheList(d);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The step must report success itself; for the one that lists again, success means that
        // the new list is not empty.
        ASSERT_TRUE(step.edit());
        EXPECT_EQ(step.order, ListObjects(d));
        ExpectIndicesFollowTheList(d, gone);
    }
}

TEST(FzDocumentTest, PageIndexLookupsReadTheListOnce)
{
    TempDir dir;
    const std::vector<std::string> objects = LargeTree(50, 100, 0);
    const std::string path = dir.File("large.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, MakePdf(objects)));
    std::unique_ptr<FzDocument> eager(FzDocument::OpenFile(path));
    ASSERT_NE(nullptr, eager);
    eager->LoadPageList();
    // The complete order comes from a separate document, so that asking for it does not advance
    // the walk of the one under test.
    const std::vector<int> order = ListObjects(*eager);
    ASSERT_EQ(5000u, order.size());

    std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
    ASSERT_NE(nullptr, doc);
    doc->OpenPageList();
    // Part of the list, looked up while the walk is still partial.
    ASSERT_NE(nullptr, doc->GetPage(149));
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(i, doc->FindPageIndex(order[static_cast<size_t>(i)]));
    // The counter goes up by one for each page record taken into the lookup map. Asking for index
    // 149 lists 150 pages, and 150 lookups cost 150 visits in total, not a search through the list
    // each time.
    EXPECT_EQ(150u, doc->GetPageIndexVisits());
    // Pages the walk lists later join the map as they come.
    ASSERT_NE(nullptr, doc->GetPage(2999));
    EXPECT_EQ(2999, doc->FindPageIndex(order[2999]));
    EXPECT_EQ(3000u, doc->GetPageIndexVisits());
    // A page not listed yet walks the rest of the tree once; the pages listed so far keep
    // their places, and their entries.
    EXPECT_EQ(4999, doc->FindPageIndex(order[4999]));
    // The lookup of the last page adds the 2,000 pages not yet seen to the 3,000 already there. A
    // map begun afresh would have brought the number to 8,000.
    EXPECT_EQ(5000u, doc->GetPageIndexVisits());
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(i, doc->FindPageIndex(order[static_cast<size_t>(i)]));
    }
    // Object 1 is the catalog and 999999 does not occur in the file. With the whole tree walked, a
    // miss has to be answered from the map, without another pass over the list.
    EXPECT_EQ(-1, doc->FindPageIndex(1));
    EXPECT_EQ(-1, doc->FindPageIndex(999999));
    // 15,000 lookups and more, each record taken in once.
    EXPECT_EQ(5000u, doc->GetPageIndexVisits());
    // An edit makes the map once more, not once per lookup.
    ASSERT_TRUE(doc->MovePage(0, 4999));
    // The move shifts the index of each page, so the map is filled again with all 5,000: 5,000
    // before and 5,000 now make 10,000, however many lookups the check makes.
    ExpectIndicesFollowTheList(*doc);
    EXPECT_EQ(10000u, doc->GetPageIndexVisits());
}

// A document closed while the walk of its long tree is still partial lets go of the walk's
// objects before the library document and its context go.
TEST(FzDocumentTest, CloseInTheMiddleOfTheWalk)
{
    TempDir dir;
    const std::string path = dir.File("large.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, MakePdf(LargeTree(50, 100, 0))));
    // Covers both ways out: the destructor alone, and Close followed by the destructor, which then
    // finds the document closed already. There is nothing to compare; the test passes if the
    // objects are released in an order that the library survives.
    for (const bool explicitClose : {false, true}) {
        std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
        ASSERT_NE(nullptr, doc);
        doc->OpenPageList();
        // Index 10 lies within the first node's 100 pages, so the walk stops inside a node with
        // most of the tree still ahead.
        ASSERT_NE(nullptr, doc->GetPage(10));
        if (explicitClose)
            doc->Close();
        doc.reset();
    }
}

TEST(FzDocumentTest, SaveInTheMiddleOfTheWalkListsEveryPage)
{
    TempDir dir;
    // An object nothing refers to, for the collecting save to drop.
    const std::vector<std::string> objects =
        LargeTree(50, 100, 0, [](std::vector<std::string>& o) { o.push_back("<< /Unused true >>"); });
    const std::string path = dir.File("large.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, MakePdf(objects)));
    // The collecting save is the harder one: it drops objects and may reorganise the document
    // while part of the page list has yet to be read.
    for (const bool collect : {false, true}) {
        SCOPED_TRACE(collect ? "collecting" : "plain");
        std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
        ASSERT_NE(nullptr, doc);
        doc->OpenPageList();
        // The first 25 nodes hold pages 0 to 2499, so this index is the first page of the 26th
        // node and about half of the tree is unread when the save starts.
        ASSERT_NE(nullptr, doc->GetPage(2500));
        FzDocument::SaveOptions options;
        options.collectGarbage = collect;
        std::string out = dir.File(collect ? "collected.pdf" : "saved.pdf");
        ASSERT_TRUE(doc->Save(out, &options));
        // The last page is asked for after the save. Its width of 5000 shows that the list was
        // completed from the same tree, and the next index gives null.
        ASSERT_NE(nullptr, doc->GetPage(4999));
        EXPECT_FLOAT_EQ(5000, doc->GetPage(4999)->GetPageSize().width);
        EXPECT_EQ(nullptr, doc->GetPage(5000));
        EXPECT_EQ(5000, doc->GetPageCount());
        EXPECT_TRUE(QpdfChecks(out));
        // Poppler reads the written file independently. The first and last widths, together with
        // the count, show that neither the pages listed before the save nor those after them are
        // lost.
        const std::vector<int> widths = PopplerPageWidths(out);
        ASSERT_EQ(5000u, widths.size());
        EXPECT_EQ(1, widths.front());
        EXPECT_EQ(5000, widths.back());
        // The list still names the pages the library document holds.
        std::unique_ptr<FzDocument> eager(FzDocument::OpenFile(path));
        ASSERT_NE(nullptr, eager);
        eager->LoadPageList();
        // Compared by width and not by object number, so the test does not depend on numbers
        // staying the same through a collecting save.
        EXPECT_EQ(ListWidths(*eager), ListWidths(*doc));
    }
}

TEST(FzDocumentTest, RepairedNodesCountTheirOwnPages)
{
    TempDir dir;
    // Root 2 [node 3 [A, node 4 [B C]], D]: every Count wrong, node 4 without Type.
    auto doc = OpenWritten(dir, "counts.pdf",
                           {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 8 0 R] /Count 9 >>",
                            "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 4 0 R] >>",
                            "<< /Parent 3 0 R /Kids [6 0 R 7 0 R] /Count -2 >>", Page(3, 100), Page(4, 200),
                            Page(4, 300), Page(2, 400)});
    ASSERT_NE(nullptr, doc);
    const FzLibDoc d = doc->GetLibDoc();
    EXPECT_EQ(4, CountOf(doc->GetCatalog().DictGet("Pages")));
    // Node 3 had no Count at all. Its 3 is page A of its own plus B and C from node 4 below it: a
    // Count covers all the pages underneath, not the length of Kids.
    EXPECT_EQ(3, CountOf(FzObject::LoadObject(d, 3, 0)));
    EXPECT_EQ(2, CountOf(FzObject::LoadObject(d, 4, 0)));
    // The node was recognised by its Kids, and the repair writes the missing Type into it.
    EXPECT_EQ("Pages", FzObject::LoadObject(d, 4, 0).DictGet("Type").ToName());
    // Edits keep them true.
    ASSERT_TRUE(doc->RemovePage(1));
    // D goes before A, into A's node.
    ASSERT_TRUE(doc->MovePage(2, 0));
    // Without B, node 4 keeps C alone. Node 3 loses B but gains D, so it stays at 3 with D, A and
    // C; the root loses B and nothing else, since D just changes its place below it.
    EXPECT_EQ(1, CountOf(FzObject::LoadObject(d, 4, 0)));
    EXPECT_EQ(3, CountOf(FzObject::LoadObject(d, 3, 0)));
    EXPECT_EQ(3, CountOf(doc->GetCatalog().DictGet("Pages")));
    ExpectSavedOrder(*doc, dir, "counts-edited.pdf", {8, 5, 7}, {400, 100, 300});
}

// ---------------------------------------------------------------------------------------------
// Page-tree edits

TEST(FzDocumentTest, MovePageWithinAndAcrossParents)
{
    TempDir dir;
    {
        auto doc = OpenWritten(dir, "flat.pdf", FlatTree());
        ASSERT_NE(nullptr, doc);
        // A move onto the same index and a target past the last index 3 are both refused with
        // false, and the list checked further down starts from the untouched order.
        EXPECT_FALSE(doc->MovePage(2, 2));
        EXPECT_FALSE(doc->MovePage(0, 4));
        // Taking 3 out of {3, 4, 5, 6} leaves {4, 5, 6}; at index 2 it goes before 6, giving {4,
        // 5, 3, 6}.
        ASSERT_TRUE(doc->MovePage(0, 2));
        ExpectSavedOrder(*doc, dir, "flat-moved.pdf", {4, 5, 3, 6}, {200, 300, 100, 400});
        ASSERT_TRUE(doc->MovePage(3, 0));
        ExpectSavedOrder(*doc, dir, "flat-moved2.pdf", {6, 4, 5, 3}, {400, 200, 300, 100});
    }
    {
        auto doc = OpenWritten(dir, "nested.pdf", NestedTree());
        ASSERT_NE(nullptr, doc);
        // Page 5 leaves the first node and lands before page 8, inside the second. The first node
        // is left with one page, the second has three, and the page's Parent has to change with
        // it.
        ASSERT_TRUE(doc->MovePage(0, 2));
        ExpectSavedOrder(*doc, dir, "nested-moved.pdf", {6, 7, 5, 8}, {200, 300, 100, 400});
        // These handles lead to the nodes in the document itself, so the counts read after the
        // second move are the new ones without loading the nodes again.
        FzObject n3 = FzObject::LoadObject(doc->GetLibDoc(), 3, 0);
        FzObject n4 = FzObject::LoadObject(doc->GetLibDoc(), 4, 0);
        EXPECT_EQ(1, CountOf(n3));
        EXPECT_EQ(3, CountOf(n4));
        EXPECT_EQ(4, doc->GetPage(2)->GetPageDict().DictGet("Parent").GetObjectNumber());
        // And back, from the second node to the first.
        ASSERT_TRUE(doc->MovePage(3, 0));
        ExpectSavedOrder(*doc, dir, "nested-moved2.pdf", {8, 6, 7, 5}, {400, 200, 300, 100});
        EXPECT_EQ(2, CountOf(n3));
        EXPECT_EQ(2, CountOf(n4));
    }
}

TEST(FzDocumentTest, LibraryPageMapsFollowTheEdits)
{
    TempDir dir;
    auto doc = OpenWritten(dir, "nested.pdf", NestedTree());
    ASSERT_NE(nullptr, doc);
    fz_context* ctx = doc->GetContext();
    pdf_document* lib = doc->GetLibraryDocument();
    // Someone holds the library's page maps while the tree changes.
    pdf_load_page_tree(ctx, lib);
    // The order goes from 5, 6, 7, 8 to 6, 7, 8, 5 by the move and to 7, 8, 5 by the removal. Page
    // 5 must then be found at index 2 and page 7 at 0, even though the maps were made before the
    // edits.
    ASSERT_TRUE(doc->MovePage(0, 3));
    ASSERT_TRUE(doc->RemovePage(0));
    FzObject a = FzObject::NewIndirect(doc->GetLibDoc(), 5, 0);
    // (The forward lookup is not asked here: with the maps held, 1.21 leaks the object it
    // returns.)
    EXPECT_EQ(2, pdf_lookup_page_number(ctx, lib, a.GetObject()));
    EXPECT_EQ(0, pdf_lookup_page_number(ctx, lib, FzObject::NewIndirect(doc->GetLibDoc(), 7, 0).GetObject()));
    EXPECT_EQ(3, pdf_count_pages(ctx, lib));
    // Pairs with the load above. With the maps released, the library has to give the same answers
    // from the tree itself.
    pdf_drop_page_tree(ctx, lib);
    EXPECT_EQ(2, pdf_lookup_page_number(ctx, lib, a.GetObject()));
    EXPECT_EQ(7, pdf_obj_parent_num(ctx, pdf_lookup_page_obj(ctx, lib, 0)));
}

TEST(FzDocumentTest, RemovePageLowersEveryCount)
{
    TempDir dir;
    auto doc = OpenWritten(dir, "nested.pdf", NestedTree());
    ASSERT_NE(nullptr, doc);
    // Page D's record is held across the removal of page C: it has to move down to index 2 as the
    // same object, not be made anew.
    FzPage* kept = doc->GetPage(3);
    ASSERT_TRUE(doc->RemovePage(2));
    // The last valid index is 2 now, so the index that was good before the removal is refused.
    EXPECT_FALSE(doc->RemovePage(3));
    EXPECT_EQ(kept, doc->GetPage(2));
    // The node loses one of its two pages and the root one of its four, because each node on the
    // way up counts the removed page.
    EXPECT_EQ(1, CountOf(FzObject::LoadObject(doc->GetLibDoc(), 4, 0)));
    EXPECT_EQ(3, CountOf(doc->GetCatalog().DictGet("Pages")));
    ExpectSavedOrder(*doc, dir, "removed.pdf", {5, 6, 8}, {100, 200, 400});
    // Removing every page leaves an empty, valid tree.
    while (doc->GetPageCount() > 0)
        ASSERT_TRUE(doc->RemovePage(0));
    EXPECT_EQ(nullptr, doc->GetPage(0));
    EXPECT_EQ(0, CountOf(doc->GetCatalog().DictGet("Pages")));
}

TEST(FzDocumentTest, InsertPagesAtAfterAndAtTheEnd)
{
    TempDir dir;
    auto doc = OpenWritten(dir, "nested.pdf", NestedTree());
    ASSERT_NE(nullptr, doc);
    // These pages are in the document but not in its tree yet. They must be indirect objects, as
    // Kids and Parent link pages and nodes by reference.
    FzObject e = doc->CreatePageObject(PdfRect{0, 0, 500, 100});
    FzObject f = doc->CreatePageObject(PdfRect{0, 0, 600, 100});
    FzObject g = doc->CreatePageObject(PdfRect{0, 0, 700, 100});
    ASSERT_TRUE(e.IsIndirect());
    EXPECT_EQ("Page", e.DictGet("Type").ToName());
    EXPECT_TRUE(e.DictGet("Resources").IsDict());

    // Before C, inside the second node.
    ASSERT_TRUE(doc->InsertPageObjectAt(2, e));
    // A page inserted before another takes that page's parent: C belongs to node 4, so E does too.
    // Inserting after A gives node 3 in the same way.
    EXPECT_EQ(4, e.DictGet("Parent").GetObjectNumber());
    // After A, inside the first node.
    ASSERT_TRUE(doc->InsertPageObjectAfter(0, f));
    EXPECT_EQ(3, f.DictGet("Parent").GetObjectNumber());
    // At the count: appended to the root.
    ASSERT_TRUE(doc->InsertPageObjectAt(doc->GetPageCount(), g));
    EXPECT_EQ(2, g.DictGet("Parent").GetObjectNumber());
    // A direct dictionary is not a page object to insert.
    EXPECT_FALSE(doc->InsertPageObjectAt(0, ParseObject(doc->GetLibDoc(), "<< /Type /Page >>")));
    // Four pages at the start and three insertions; the refused direct dictionary adds nothing.
    EXPECT_EQ(7, CountOf(doc->GetCatalog().DictGet("Pages")));
    ExpectSavedOrder(*doc, dir, "inserted.pdf",
                     {5, f.GetObjectNumber(), 6, e.GetObjectNumber(), 7, 8, g.GetObjectNumber()},
                     {100, 600, 200, 500, 300, 400, 700});
}

TEST(FzDocumentTest, InsertFailsWithoutChangeWhenParentCannotBeReferenced)
{
    TempDir dir;
    // The second-level node is a direct dictionary: a page under it cannot point back to it.
    auto doc = OpenWritten(dir, "direct-node.pdf",
                           {"<< /Type /Catalog /Pages 2 0 R >>",
                            "<< /Type /Pages /Kids [<< /Type /Pages /Kids [3 0 R] /Count 1 >>] /Count 1 >>",
                            Page(2, 100)});
    ASSERT_NE(nullptr, doc);
    ASSERT_EQ((std::vector<int>{100}), ListWidths(*doc));
    FzObject page = doc->CreatePageObject(PdfRect{0, 0, 200, 100});
    // Both ways of inserting beside the page in the direct node are refused. The page keeps no
    // Parent, and the tree and the list keep their one page, so a caller can use the page
    // elsewhere after the failure.
    EXPECT_FALSE(doc->InsertPageObjectAt(0, page));
    EXPECT_FALSE(doc->InsertPageObjectAfter(0, page));
    EXPECT_TRUE(page.DictGet("Parent").IsEmpty());
    EXPECT_EQ(1, CountOf(doc->GetCatalog().DictGet("Pages")));
    EXPECT_EQ((std::vector<int>{100}), ListWidths(*doc));
}

TEST(FzDocumentTest, ReversePagesOfNestedTree)
{
    TempDir dir;
    auto doc = OpenWritten(dir, "nested.pdf", NestedTree());
    ASSERT_NE(nullptr, doc);
    // The pages to come first, D and C, are in the second node, so turning round each Kids array
    // by itself would give B, A, D, C. The reversal has to work across the nodes.
    ASSERT_TRUE(doc->ReversePages());
    ExpectSavedOrder(*doc, dir, "reversed.pdf", {8, 7, 6, 5}, {400, 300, 200, 100});
    EXPECT_EQ(4, CountOf(doc->GetCatalog().DictGet("Pages")));
}

TEST(FzDocumentTest, EditsOnTreesWhoseCountWasWrong)
{
    TempDir dir;
    // Count 2 over 3 pages: all three are listed, and the edits act on the pages the list names.
    {
        auto doc = OpenWritten(dir, "count-low.pdf",
                               {"<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 2 >>", Page(2, 100),
                                Page(2, 200), Page(2, 300)});
        ASSERT_NE(nullptr, doc);
        ASSERT_EQ((std::vector<int>{100, 200, 300}), ListWidths(*doc));
        ASSERT_TRUE(doc->MovePage(0, 1));
        EXPECT_EQ((std::vector<int>{200, 100, 300}), ListWidths(*doc));
        // The file has five objects, so the new page becomes object 6. Placed before {4, 3, 5} it
        // gives {6, 4, 3, 5}.
        ASSERT_TRUE(doc->InsertPageObjectAt(0, doc->CreatePageObject(PdfRect{0, 0, 400, 100})));
        ExpectSavedOrder(*doc, dir, "count-low-edited.pdf", {6, 4, 3, 5}, {400, 200, 100, 300});
    }
    // Count 5 over 3 pages: an insertion at the end is listed, and the count is the list's.
    {
        auto doc = OpenWritten(dir, "count-high.pdf",
                               {"<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 5 >>", Page(2, 100),
                                Page(2, 200), Page(2, 300)});
        ASSERT_NE(nullptr, doc);
        ASSERT_EQ(3, doc->GetPageCount());
        // The end of the list is index 3, the number of pages found, and not the 5 that the file
        // claimed.
        ASSERT_TRUE(doc->InsertPageObjectAt(3, doc->CreatePageObject(PdfRect{0, 0, 400, 100})));
        EXPECT_EQ((std::vector<int>{100, 200, 300, 400}), ListWidths(*doc));
        EXPECT_EQ(4, doc->GetPageCount());
        ASSERT_TRUE(doc->RemovePage(0));
        EXPECT_EQ((std::vector<int>{200, 300, 400}), ListWidths(*doc));
    }
    // Kids [node(Count 1) [A B], C, D] under a root Count of 4 (5 pages): index 1 is B, for
    // every edit.
    {
        // Going by the node's written Count of 1, index 1 would be the page after that node,
        // object 6. The list has object 5 there, and both edits below have to hit that page.
        const std::vector<std::string> tree = {
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 6 0 R 7 0 R] /Count 4 >>",
            "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 1 >>", Page(3, 100), Page(3, 200),
            Page(2, 300), Page(2, 400)};
        auto removed = OpenWritten(dir, "short-node.pdf", tree);
        ASSERT_NE(nullptr, removed);
        ASSERT_TRUE(removed->RemovePage(1));
        ExpectSavedOrder(*removed, dir, "short-node-removed.pdf", {4, 6, 7}, {100, 300, 400});
        // Opened afresh from the same objects, so the move starts from the tree with the wrong
        // Count and not from what the removal left.
        auto moved = OpenWritten(dir, "short-node.pdf", tree);
        ASSERT_TRUE(moved->MovePage(1, 3));
        ExpectSavedOrder(*moved, dir, "short-node-moved.pdf", {4, 6, 7, 5}, {100, 300, 400, 200});
    }
}

TEST(FzDocumentTest, EditsRefuseAPageTheTreeNoLongerHoldsThere)
{
    TempDir dir;
    auto doc = OpenWritten(dir, "flat.pdf", FlatTree());
    ASSERT_NE(nullptr, doc);
    // Someone else takes the first page out of the Kids: the list still names it at 0.
    doc->GetCatalog().DictGet("Pages").DictGet("Kids").ArrayDelete(0);
    // The list says page 3 is at index 0 while the Kids now begin with page 4. Each edit compares
    // the two before it changes anything; acting on the index alone would hit the wrong page.
    EXPECT_FALSE(doc->RemovePage(0));
    EXPECT_FALSE(doc->MovePage(0, 2));
    EXPECT_FALSE(doc->InsertPageObjectAt(0, doc->CreatePageObject(PdfRect{0, 0, 500, 100})));
    // Three entries were left after the deletion, and there are still three: the refused edits
    // neither removed nor added one.
    EXPECT_EQ(3, doc->GetCatalog().DictGet("Pages").DictGet("Kids").ArrayLength());
    // Listing again brings list and tree back together, after which the missing page is gone from
    // both.
    doc->LoadPageList();
    EXPECT_EQ((std::vector<int>{200, 300, 400}), ListWidths(*doc));
}

TEST(FzDocumentTest, EditsOnLinearizedFileWithObjectStreams)
{
    TempDir dir;
    auto doc = Open(fzdoctest::CorpusFile("objstreams-linearized.pdf"));
    ASSERT_NE(nullptr, doc);
    const int n = doc->GetPageCount();
    ASSERT_EQ(48, n);
    std::vector<int> order = ListObjects(*doc);
    ASSERT_TRUE(doc->MovePage(0, n - 1));
    ASSERT_TRUE(doc->RemovePage(1));
    ASSERT_TRUE(doc->ReversePages());
    // The same edits done on a plain vector. The first page goes to the end, then index 1 is
    // erased, which is the original third page, and the rest is turned round. Of 48 pages 47
    // remain.
    std::vector<int> expected(order.begin() + 1, order.end());
    expected.push_back(order[0]);
    expected.erase(expected.begin() + 1);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(expected, ListObjects(*doc));
    std::string out = dir.File("linear-edited.pdf");
    ASSERT_TRUE(doc->Save(out, nullptr));
    EXPECT_TRUE(QpdfChecks(out));
    EXPECT_EQ(expected, QpdfPageObjects(out));

    // The same edits appended as an update to a copy (cross-reference streams).
    const std::string copy = dir.File("linear-copy.pdf");
    // An update goes into the document's own file, so it is done on a copy to keep the corpus file
    // as it is.
    ASSERT_TRUE(fzdoctest::WriteFile(copy, fzdoctest::ReadFile(fzdoctest::CorpusFile("objstreams-linearized.pdf"))));
    auto own = Open(copy);
    ASSERT_NE(nullptr, own);
    ASSERT_TRUE(own->MovePage(0, n - 1));
    ASSERT_TRUE(own->RemovePage(1));
    ASSERT_TRUE(own->ReversePages());
    FzDocument::SaveOptions o;
    o.incremental = true;
    std::string target;
    ASSERT_TRUE(own->Save(target, &o));
    EXPECT_GT(fzdoctest::FileSize(copy), 277983);
    EXPECT_TRUE(QpdfChecks(copy));
    // The page numbers expected from the full save hold here as well, since the same edits were
    // made on the same starting file.
    EXPECT_EQ(expected, QpdfPageObjects(copy));
    EXPECT_EQ(47u, PopplerPageWidths(copy).size());
}

// ---------------------------------------------------------------------------------------------
// Name trees and destinations

namespace {

std::vector<std::string> FlatNames(const FzObject& array)
{
    std::vector<std::string> keys;
    // The array alternates keys and values, so the loop steps by two, and a last key without a
    // value is left out. The strings are built from bytes with their length, so a zero byte would
    // not cut a key short.
    for (int i = 0; i + 1 < array.ArrayLength(); i += 2) {
        std::vector<char> b = array.ArrayGet(i).ToStringBytes();
        keys.emplace_back(b.begin(), b.end());
    }
    return keys;
}

// A leaf's Limits are its smallest and largest key, by which a search decides whether to enter it.
// A node without them gives an empty vector.
std::vector<std::string> Limits(const FzObject& node)
{
    std::vector<std::string> out;
    FzObject limits = node.DictGet("Limits");
    for (int i = 0; i < limits.ArrayLength(); ++i) {
        std::vector<char> b = limits.ArrayGet(i).ToStringBytes();
        out.emplace_back(b.begin(), b.end());
    }
    return out;
}

// The length is taken up to the first zero byte, which is enough for the plain keys used here.
FzObject Str(FzLibDoc d, const char* s)
{
    return FzObject::NewString(d, s, static_cast<int>(std::strlen(s)));
}

} // namespace

TEST(FzDocumentTest, NameTreeFlatInsertAndRemove)
{
    std::unique_ptr<FzDocument> doc(FzDocument::NewDocument(1, PdfRect{0, 0, 100, 100}));
    ASSERT_NE(nullptr, doc);
    FzLibDoc d = doc->GetLibDoc();
    FzObject v1 = FzObject::NewIndirect(d, doc->GetPage(0)->GetObjectNumber(), 0);
    // Removing from a tree that does not exist reports false and must not create one, which the
    // empty result of the next call confirms.
    EXPECT_FALSE(doc->RemoveNameTreeEntry("EmbeddedFiles", v1));
    EXPECT_TRUE(doc->LoadNameTree("EmbeddedFiles").IsEmpty());

    // The keys arrive as b, a, c, a, ab and have to be stored in sorted order, because readers
    // search a name tree by comparing keys. A key that begins another sorts before it, so ab comes
    // after both entries for a.
    ASSERT_TRUE(doc->InsertNameTreeEntry("EmbeddedFiles", Str(d, "b"), FzObject::NewInt(d, 2)));
    ASSERT_TRUE(doc->InsertNameTreeEntry("EmbeddedFiles", Str(d, "a"), v1));
    ASSERT_TRUE(doc->InsertNameTreeEntry("EmbeddedFiles", Str(d, "c"), v1));
    ASSERT_TRUE(doc->InsertNameTreeEntry("EmbeddedFiles", Str(d, "a"), FzObject::NewInt(d, 9)));
    ASSERT_TRUE(doc->InsertNameTreeEntry("EmbeddedFiles", Str(d, "ab"), FzObject::NewInt(d, 5)));
    FzObject names = doc->GetCatalog().DictGet("Names").DictGet("EmbeddedFiles").DictGet("Names");
    EXPECT_EQ((std::vector<std::string>{"a", "a", "ab", "b", "c"}), FlatNames(names));
    // With keys at even places and values at odd ones, index 3 is the value of the second pair.
    EXPECT_EQ(9, names.ArrayGet(3).ToInt()); // a duplicate key goes after the first

    // Two pairs hold v1: both go.
    EXPECT_TRUE(doc->RemoveNameTreeEntry("EmbeddedFiles", v1));
    // The pairs with the page reference were the first a and c. The a that holds 9 stays, so
    // removal by value goes by what a pair holds and not by its key.
    EXPECT_EQ((std::vector<std::string>{"a", "ab", "b"}), FlatNames(names));
    EXPECT_FALSE(doc->RemoveNameTreeEntry("EmbeddedFiles", v1));
    EXPECT_TRUE(doc->RemoveNameTreeEntryByKey("EmbeddedFiles", Str(d, "ab")));
    EXPECT_FALSE(doc->RemoveNameTreeEntryByKey("EmbeddedFiles", Str(d, "zz")));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), FlatNames(names));
    // The flat form is a dictionary with one entry for each of the keys a and b that are left.
    FzObject flat = doc->LoadNameTree("EmbeddedFiles");
    EXPECT_TRUE(flat.IsDict());
    EXPECT_EQ(2, flat.DictLength());
}

TEST(FzDocumentTest, NameTreeWithKidsInsertsIntoTheLeaf)
{
    TempDir dir;
    auto doc = OpenWritten(dir, "names.pdf",
                           {"<< /Type /Catalog /Pages 2 0 R /Names << /Dests 4 0 R >> >>",
                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", Page(2, 100),
                            "<< /Kids [5 0 R 6 0 R] >>",
                            "<< /Limits [(d) (f)] /Names [(d) [3 0 R /Fit] (f) [3 0 R /Fit]] >>",
                            "<< /Limits [(m) (p)] /Names [(m) [3 0 R /Fit] (p) [3 0 R /Fit]] >>"});
    ASSERT_NE(nullptr, doc);
    FzLibDoc d = doc->GetLibDoc();
    // Makes a new array for each insertion, so no two keys share a destination object.
    auto dest = [&] { return ParseObject(d, "[3 0 R /XYZ 0 0 0]"); };
    // The four insertions cover the places a key can fall: inside a leaf's range, past the last
    // leaf, before the first leaf and in the gap between the two.
    ASSERT_TRUE(doc->InsertNameTreeEntry("Dests", Str(d, "e"), dest()));
    ASSERT_TRUE(doc->InsertNameTreeEntry("Dests", Str(d, "z"), dest()));
    ASSERT_TRUE(doc->InsertNameTreeEntry("Dests", Str(d, "a"), dest()));
    ASSERT_TRUE(doc->InsertNameTreeEntry("Dests", Str(d, "g"), dest()));

    FzObject root = FzObject::LoadObject(d, 4, 0);
    EXPECT_TRUE(root.DictGet("Names").IsEmpty()); // a node holds Kids or Names
    FzObject left = FzObject::LoadObject(d, 5, 0), right = FzObject::LoadObject(d, 6, 0);
    // g sorts between the leaves: it opens the second one.
    EXPECT_EQ((std::vector<std::string>{"a", "d", "e", "f"}), FlatNames(left.DictGet("Names")));
    EXPECT_EQ((std::vector<std::string>{"g", "m", "p", "z"}), FlatNames(right.DictGet("Names")));
    // The left leaf's lower limit moves from d to a and the right leaf's limits from m and p to g
    // and z. With the old limits, a reader would pass over the new keys though they are stored.
    EXPECT_EQ((std::vector<std::string>{"a", "f"}), Limits(left));
    EXPECT_EQ((std::vector<std::string>{"g", "z"}), Limits(right));

    // Every key is found through the tree, by the library too.
    for (const char* key : {"a", "d", "e", "f", "g", "m", "p", "z"})
        EXPECT_TRUE(doc->LookupNamedDest(Str(d, key)).IsArray()) << key;
    EXPECT_TRUE(doc->LookupNamedDest(Str(d, "nope")).IsEmpty());
    // Two leaves of four keys each, gathered into one dictionary.
    EXPECT_EQ(8, doc->LoadNameTree("Dests").DictLength());

    // Removal reaches the leaves and keeps their Limits true.
    EXPECT_TRUE(doc->RemoveNameTreeEntryByKey("Dests", Str(d, "a")));
    // With a gone, the lower limit goes back to d, the first key left in the leaf.
    EXPECT_EQ((std::vector<std::string>{"d", "f"}), Limits(left));
    EXPECT_TRUE(doc->LookupNamedDest(Str(d, "d")).IsArray());
    std::string out = dir.File("names-out.pdf");
    ASSERT_TRUE(doc->Save(out, nullptr));
    EXPECT_TRUE(QpdfChecks(out));
}

TEST(FzDocumentTest, NamedDestinationsFromTheDestsDictionary)
{
    TempDir dir;
    auto doc = OpenWritten(dir, "dests.pdf",
                           {"<< /Type /Catalog /Pages 2 0 R /Dests << /chap1 [3 0 R /Fit] >> >>",
                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", Page(2, 100)});
    ASSERT_NE(nullptr, doc);
    // This older form of the table sits directly in the catalog and has names as keys, so the
    // lookup is made with a name object; the name tree above is searched with strings.
    FzObject found = doc->LookupNamedDest(FzObject::NewName(doc->GetLibDoc(), "chap1"));
    ASSERT_TRUE(found.IsArray());
    EXPECT_EQ(3, found.ArrayGet(0).GetObjectNumber());
    EXPECT_TRUE(doc->LookupNamedDest(FzObject::NewName(doc->GetLibDoc(), "chap2")).IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Records

TEST(FzDocumentTest, DocumentInformation)
{
    TempDir dir;
    // Title in UTF-16BE: "Größe"; Trapped is the usual name value.
    const std::string title = "<FEFF0047007200F600DF0065>";
    auto doc = OpenWritten(dir, "info.pdf",
                           {"<< /Type /Catalog /Pages 2 0 R /MarkInfo << /Marked true >> /AcroForm << /Fields [] /XFA 4 0 R >> >>",
                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", Page(2, 100), "<< >>"});
    ASSERT_NE(nullptr, doc);
    // The trailer of a hand-written file carries no Info: add one.
    FzObject info = fzdoctest::AddParsed(doc->GetLibDoc(),
                                         "<< /Title " + title + " /Author (Ann) /Trapped /True /Producer 12 /Copyright (c) >>");
    doc->GetTrailer().DictPut("Info", info);
    doc->GetTrailer().DictPut("ID", ParseObject(doc->GetLibDoc(), "[<0102> <0304FF>]"));
    folvane::PdfDocumentInfo r = doc->ReadDocumentInfo();
    // The version is ten times the PDF version number, so 1.7 is read as 17.
    EXPECT_EQ(17, r.version);
    EXPECT_FALSE(r.encrypted);
    EXPECT_TRUE(r.marked);
    EXPECT_TRUE(r.hasForm);
    // The XFA entry points to an empty dictionary, so its being there is enough for the flag.
    EXPECT_TRUE(r.hasXfa);
    EXPECT_FALSE(r.needsRendering);
    // The title comes out as UTF-8: 00F6 becomes C3 B6 and 00DF becomes C3 9F. The literal is
    // split before the last letter because e is a hexadecimal digit and would be read as part of
    // the escape.
    EXPECT_EQ("Gr\xC3\xB6\xC3\x9F" "e", r.title);
    EXPECT_EQ("Ann", r.author);
    // Trapped holds a name and Producer a number. Text fields take strings alone, so both come out
    // empty and nothing is converted.
    EXPECT_EQ("", r.trapped);
    EXPECT_EQ("", r.producer);
    EXPECT_EQ("c", r.copyright);
    ASSERT_EQ(2u, r.identifiers.size());
    // Identifiers are raw bytes and not text, so FF has to come back unchanged.
    EXPECT_EQ((std::vector<char>{3, 4, static_cast<char>(0xFF)}), r.identifiers[1]);

    auto enc = Open(fzdoctest::CorpusFile("encrypted-aes128-empty-user.pdf"));
    ASSERT_NE(nullptr, enc);
    // The file opens with an empty user password, so the flag must come from the encryption itself
    // and not from a password being needed.
    EXPECT_TRUE(enc->ReadDocumentInfo().encrypted);
}

TEST(FzDocumentTest, ViewerPreferences)
{
    TempDir dir;
    {
        auto doc = OpenWritten(dir, "vp0.pdf", FlatTree());
        ASSERT_NE(nullptr, doc);
        folvane::PdfViewerPreferences p = doc->ReadViewerPreferences();
        // A catalog without preferences gives the defaults, among them one copy and not zero.
        EXPECT_EQ(1, p.numCopies);
        EXPECT_FALSE(p.hideToolbar);
        EXPECT_TRUE(p.pageLayout.empty());
    }
    auto doc = OpenWritten(dir, "vp.pdf",
                           {"<< /Type /Catalog /Pages 2 0 R /PageLayout /TwoColumnLeft /PageMode (UseOutlines) "
                            "/ViewerPreferences << /HideToolbar true /FitWindow true /Direction /R2L "
                            "/Duplex (Simplex) /PrintPageRange [1 3 5 7.5] /NumCopies 2.0 /PickTrayByPDFSize true >> >>",
                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", Page(2, 100)});
    ASSERT_NE(nullptr, doc);
    folvane::PdfViewerPreferences p = doc->ReadViewerPreferences();
    EXPECT_EQ("TwoColumnLeft", p.pageLayout);
    EXPECT_EQ("", p.pageMode); // read as a name only
    EXPECT_TRUE(p.hideToolbar);
    EXPECT_FALSE(p.hideMenubar);
    EXPECT_TRUE(p.fitWindow);
    EXPECT_EQ("R2L", p.direction);
    // Duplex is written as a string here and accepted, while PageMode, also a string in this file,
    // is not. The two entries are read by different rules.
    EXPECT_EQ("Simplex", p.duplex);
    EXPECT_TRUE(p.pickTrayByPdfSize);
    // The real 7.5 is left out and the whole numbers before it are kept, so the range can end up
    // with an odd number of entries.
    EXPECT_EQ((std::vector<int>{1, 3, 5}), p.printPageRange);
    EXPECT_EQ(1, p.numCopies); // a real is ignored
}

TEST(FzDocumentTest, PasswordsAndPermissions)
{
    auto plain = Open(fzdoctest::CorpusFile("pic.pdf"));
    ASSERT_NE(nullptr, plain);
    EXPECT_FALSE(plain->NeedsPassword());
    // In binary, -4 has all bits set but the lowest two, so each permission bit that can be asked
    // for is granted.
    EXPECT_EQ(-4, plain->GetPermissions());
    EXPECT_TRUE(plain->HasPermission(PDF_PERM_PRINT));
    EXPECT_EQ(nullptr, plain->GetCryptKey());
    // The results follow MuPDF's convention: 0 is a wrong password, 1 means that none is needed, 2
    // is set for the user password and 4 for the owner password. The checks below test single
    // bits, as one password can set more than one.
    EXPECT_EQ(1, plain->AuthenticatePassword(""));

    auto aes = Open(fzdoctest::CorpusFile("encrypted-aes256-user-owner.pdf"));
    ASSERT_NE(nullptr, aes);
    EXPECT_TRUE(aes->NeedsPassword());
    EXPECT_EQ(0, aes->AuthenticatePassword("wrong"));
    EXPECT_EQ(0, aes->AuthenticatePassword(""));
    EXPECT_NE(0, aes->AuthenticatePassword("user") & 2);
    EXPECT_NE(0, aes->AuthenticatePassword("owner") & 4);
    EXPECT_NE(nullptr, aes->GetCryptKey());

    auto noPrint = Open(fzdoctest::CorpusFile("encrypted-aes128-empty-user.pdf"));
    ASSERT_NE(nullptr, noPrint);
    EXPECT_FALSE(noPrint->NeedsPassword());
    EXPECT_FALSE(noPrint->HasPermission(PDF_PERM_PRINT));
    EXPECT_TRUE(noPrint->HasPermission(PDF_PERM_COPY));
    // -2056 has the bits worth 1, 2, 4 and 2048 cleared, which add up to 2055. The 4 is
    // PDF_PERM_PRINT, so printing is refused, while the 16 of PDF_PERM_COPY is still set.
    EXPECT_EQ(-2056, noPrint->GetPermissions());
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST(FzDocumentTest, SaveOverOwnFileKeepsModeAndReturnsPath)
{
    TempDir dir;
    const std::string path = dir.File("own.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, MakePdf(FlatTree())));
    // A mode that a newly created file would not normally get, so it can survive the save only by
    // being carried over to the new file.
    ASSERT_EQ(0, chmod(path.c_str(), 0600));
    auto doc = Open(path);
    ASSERT_NE(nullptr, doc);
    ASSERT_TRUE(doc->MovePage(0, 3));
    std::string target;
    ASSERT_TRUE(doc->Save(target, nullptr));
    // The empty target meant the document's own file, and the save writes that path back into the
    // string for the caller.
    EXPECT_EQ(path, target);
    EXPECT_EQ(0600u, ModeOf(path));
    EXPECT_TRUE(QpdfChecks(path));
    EXPECT_EQ((std::vector<int>{4, 5, 6, 3}), QpdfPageObjects(path));
    // No temporary file is left beside it.
    std::unique_ptr<FzDocument> check(FzDocument::OpenFile(path));
    EXPECT_NE(nullptr, check);
    int entries = 0;
    if (DIR* d = opendir(dir.Path().c_str())) {
        while (dirent* e = readdir(d))
            entries += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(1, entries);

    // The document still reads its pages after its file was replaced.
    ASSERT_TRUE(doc->MovePage(3, 0));
    std::string again;
    ASSERT_TRUE(doc->Save(again, nullptr));
    EXPECT_TRUE(QpdfChecks(path));
    EXPECT_EQ((std::vector<int>{3, 4, 5, 6}), QpdfPageObjects(path));
}

TEST(FzDocumentTest, IncrementalSavesToOwnFileAppend)
{
    TempDir dir;
    const std::string path = dir.File("inc.pdf");
    const std::string original = MakePdf(FlatTree());
    ASSERT_TRUE(fzdoctest::WriteFile(path, original));
    ASSERT_EQ(0, chmod(path.c_str(), 0640));
    auto doc = Open(path);
    ASSERT_NE(nullptr, doc);
    FzDocument::SaveOptions o;
    o.incremental = true;

    ASSERT_TRUE(doc->MovePage(0, 2));
    // Names the document's own path in full, which must count as the own file as much as the empty
    // string used for the second update.
    std::string target = path;
    ASSERT_TRUE(doc->Save(target, &o));
    const std::string first = fzdoctest::ReadFile(path);
    EXPECT_GT(first.size(), original.size());
    // The first update leaves the original bytes in place and adds the changed objects after them.
    // The mode stays too, as the file itself is extended.
    EXPECT_TRUE(StartsWith(first, original));
    EXPECT_EQ(0640u, ModeOf(path));
    EXPECT_TRUE(QpdfChecks(path));
    EXPECT_EQ((std::vector<int>{4, 5, 3, 6}), QpdfPageObjects(path));

    // A second update goes on top of the first: the chain of cross-reference sections holds.
    ASSERT_TRUE(doc->RemovePage(3));
    std::string empty;
    ASSERT_TRUE(doc->Save(empty, &o));
    const std::string second = fzdoctest::ReadFile(path);
    EXPECT_GT(second.size(), first.size());
    // The second file begins with the first one whole. Since that begins with the original, the
    // file now holds both earlier states in order.
    EXPECT_TRUE(StartsWith(second, first));
    EXPECT_TRUE(QpdfChecks(path));
    EXPECT_EQ((std::vector<int>{4, 5, 3}), QpdfPageObjects(path));
    // The remaining pages 4, 5 and 3 have the widths 200, 300 and 100, so poppler must follow both
    // updates to read this order.
    EXPECT_EQ((std::vector<int>{200, 300, 100}), PopplerPageWidths(path));
    auto reopened = Open(path);
    ASSERT_NE(nullptr, reopened);
    EXPECT_EQ(3, reopened->GetPageCount());
}

TEST(FzDocumentTest, IncrementalSaveElsewhereIsAFullSave)
{
    TempDir dir;
    const std::string path = dir.File("source.pdf");
    const std::string original = MakePdf(FlatTree());
    ASSERT_TRUE(fzdoctest::WriteFile(path, original));
    auto doc = Open(path);
    ASSERT_NE(nullptr, doc);
    ASSERT_TRUE(doc->MovePage(3, 0));
    FzDocument::SaveOptions o;
    o.incremental = true;

    // To a missing path: refused, nothing created.
    std::string missing = dir.File("missing.pdf");
    // An update needs a file to add to, so with this option a path that does not exist is an error
    // and no new file is made; the size of -1 stands for a missing file.
    EXPECT_FALSE(doc->Save(missing, &o));
    EXPECT_EQ(-1, fzdoctest::FileSize(missing));

    // Onto an unrelated file, or a copy of the source: no update chains to those bytes, the
    // file becomes this document written in full.
    const std::string other = dir.File("other.pdf");
    // The page of width 999 marks the old content: if its MediaBox text is found afterwards, the
    // file was not fully replaced.
    ASSERT_TRUE(fzdoctest::WriteFile(other, MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", Page(2, 999)})));
    std::string target = other;
    ASSERT_TRUE(doc->Save(target, &o));
    const std::string written = fzdoctest::ReadFile(other);
    // The output must not start with the source's bytes either, which tells a full save from a
    // copy of the source with an update behind it.
    EXPECT_FALSE(StartsWith(written, original));
    EXPECT_EQ(std::string::npos, written.find("0 0 999 100"));
    EXPECT_TRUE(QpdfChecks(other));
    EXPECT_EQ((std::vector<int>{6, 3, 4, 5}), QpdfPageObjects(other));
    // The source is untouched, and a later update of it still chains to its own sections.
    EXPECT_EQ(original, fzdoctest::ReadFile(path));
    std::string own;
    ASSERT_TRUE(doc->Save(own, &o));
    // The move was made before the save elsewhere. It still has to reach the source with this
    // update, so a save to another file may not mark the change as already written.
    EXPECT_TRUE(StartsWith(fzdoctest::ReadFile(path), original));
    EXPECT_TRUE(QpdfChecks(path));
    EXPECT_EQ((std::vector<int>{6, 3, 4, 5}), QpdfPageObjects(path));
}

TEST(FzDocumentTest, SaveThroughSymbolicLinkUpdatesTheTarget)
{
    TempDir dir;
    const std::string real = dir.File("real.pdf");
    const std::string link = dir.File("link.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(real, MakePdf(FlatTree())));
    ASSERT_EQ(0, chmod(real.c_str(), 0600));
    // The link's target is relative, so it is resolved from the link's directory and not from the
    // directory the test runs in.
    ASSERT_EQ(0, symlink("real.pdf", link.c_str()));
    auto doc = Open(link);
    ASSERT_NE(nullptr, doc);
    ASSERT_TRUE(doc->ReversePages());
    std::string target;
    // The save has to put its result where the link leads. Replacing the path as given would turn
    // the link into a plain file and leave real.pdf with the old content.
    ASSERT_TRUE(doc->Save(target, nullptr));
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report a regular file in both
    // cases.
    ASSERT_EQ(0, lstat(link.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(0600u, ModeOf(real));
    EXPECT_EQ((std::vector<int>{6, 5, 4, 3}), QpdfPageObjects(real));

    FzDocument::SaveOptions o;
    o.incremental = true;
    ASSERT_TRUE(doc->MovePage(0, 1));
    // The target now holds the path returned by the first save. The update through it must find
    // the same file, and the link has to survive this way of writing too.
    ASSERT_TRUE(doc->Save(target, &o));
    ASSERT_EQ(0, lstat(link.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(QpdfChecks(real));
    EXPECT_EQ((std::vector<int>{5, 6, 4, 3}), QpdfPageObjects(real));
}

TEST(FzDocumentTest, FailedSaveLeavesNothingBehind)
{
    TempDir dir;
    const std::string path = dir.File("keep.pdf");
    const std::string original = MakePdf(FlatTree());
    ASSERT_TRUE(fzdoctest::WriteFile(path, original));
    auto doc = Open(path);
    ASSERT_NE(nullptr, doc);
    ASSERT_TRUE(doc->MovePage(0, 1));
    // The parent directories do not exist, so the save fails where it would first create a file.
    std::string nowhere = dir.File("no/such/dir/out.pdf");
    EXPECT_FALSE(doc->Save(nowhere, nullptr));
    // A directory is not a file to replace.
    std::string folder = dir.Path();
    EXPECT_FALSE(doc->Save(folder, nullptr));
    // Options the writer refuses: the original stays as it was.
    FzDocument::SaveOptions o;
    // The two options contradict each other: an update keeps the old bytes, while collecting
    // garbage means writing the file anew. MuPDF's writer refuses the pair.
    o.incremental = true;
    o.collectGarbage = true;
    std::string own;
    EXPECT_FALSE(doc->Save(own, &o));
    // The page move is still unsaved in memory, so a partly written result would differ from these
    // bytes.
    EXPECT_EQ(original, fzdoctest::ReadFile(path));
    int entries = 0;
    if (DIR* d = opendir(dir.Path().c_str())) {
        while (dirent* e = readdir(d))
            entries += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(1, entries);
}

// A temporary file written an hour ago: left by a save of an earlier process.
bool WriteOld(const std::string& path)
{
    if (!fzdoctest::WriteFile(path, "half a save"))
        return false;
    // The two entries are the access and the modification time, and both are set an hour back.
    // That puts the file before the start of this process as long as the tests have run for less
    // than an hour.
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    // The flag makes the call act on a link itself and not on the file behind it.
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Keeps names with a leading dot, as temporary files have them, and sorts the result, since
// readdir gives no fixed order. An unreadable directory gives an empty list.
std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FzDocumentTest, OpeningAndSavingRemoveStaleTemporaryFilesOfTheTarget)
{
    TempDir dir;
    const std::string path = dir.File("doc.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, MakePdf(FlatTree())));
    // The form of a leftover's name: a dot, the target's name, another dot, sixteen lower-case
    // hexadecimal digits and .tmp.
    const std::string stale = ".doc.pdf.0123456789abcdef.tmp";
    // Files that are not a killed save's own leftovers of this target stay.
    const std::vector<std::string> kept = {
        ".doc.pdf.0123456789ABCDEF.tmp", // not our digits
        ".doc.pdf.0123456789abcde.tmp",  // too short
        ".doc.pdf.0123456789abcdef.tmp.keep",
        "doc.pdf.0123456789abcdef.tmp",
        ".other.pdf.0123456789abcdef.tmp", // another target's
        ".doc.pdf.00000000000000ff.tmp",   // another user's (when that can be made)
        ".doc.pdf.aaaaaaaaaaaaaaaa.tmp",   // a directory
        ".doc.pdf.bbbbbbbbbbbbbbbb.tmp",   // a link to a file elsewhere
        ".doc.pdf.fedcba9876543210.tmp",   // written since the process started
        "doc.pdf",
        "elsewhere",
    };
    // The first five are made old, so their age cannot be what protects them; the name has to.
    for (size_t i = 0; i < 5; ++i)
        ASSERT_TRUE(WriteOld(dir.File(kept[i])));
    ASSERT_TRUE(WriteOld(dir.File(kept[5])));
    // Giving a file to another owner needs root. Without it, this file would be a genuine leftover
    // and be removed, so it is deleted here and taken out of the expected names further down.
    const bool otherOwner = geteuid() == 0 && chown(dir.File(kept[5]).c_str(), 4242, 4242) == 0;
    if (!otherOwner) {
        ASSERT_EQ(0, unlink(dir.File(kept[5]).c_str()));
    }
    ASSERT_EQ(0, mkdir(dir.File(kept[6]).c_str(), 0700));
    ASSERT_TRUE(WriteOld(dir.File("elsewhere")));
    // The link has a matching name and leads to an old file. Neither the link nor the file behind
    // it may go, and the content is checked after opening.
    ASSERT_EQ(0, symlink("elsewhere", dir.File(kept[7]).c_str()));
    // Named exactly like a leftover but written just now, so age alone saves it. Removing it would
    // pull the file away from a save still going on.
    ASSERT_TRUE(fzdoctest::WriteFile(dir.File(kept[8]), "a save going on in another process"));
    // The entry is erased by its place in the original order, so this has to happen before the
    // sorting.
    std::vector<std::string> expected = kept;
    if (!otherOwner)
        expected.erase(expected.begin() + 5);
    std::sort(expected.begin(), expected.end());

    // Made after the expected names were fixed and not among them, so the comparison fails if
    // opening leaves it in place.
    ASSERT_TRUE(WriteOld(dir.File(stale)));
    auto doc = Open(path);
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(expected, Names(dir.Path()));
    EXPECT_EQ("half a save", fzdoctest::ReadFile(dir.File("elsewhere")));

    // Saving over the file, and to a new file, clears that target's leftovers too.
    ASSERT_TRUE(WriteOld(dir.File(stale)));
    ASSERT_TRUE(doc->MovePage(0, 1));
    std::string own = path;
    ASSERT_TRUE(doc->Save(own, nullptr));
    EXPECT_EQ(expected, Names(dir.Path()));
    // A leftover for a target that does not exist yet. The save to that new path has to clear it
    // before or after creating the file.
    ASSERT_TRUE(WriteOld(dir.File(".new.pdf.1111111111111111.tmp")));
    std::string fresh = dir.File("new.pdf");
    ASSERT_TRUE(doc->Save(fresh, nullptr));
    expected.push_back("new.pdf");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Names(dir.Path()));
    EXPECT_TRUE(QpdfChecks(fresh));

    // A long name's temporary files carry the first 120 characters of it.
    const std::string longName = std::string(150, 'n') + ".pdf";
    const std::string longStale = "." + longName.substr(0, 120) + ".2222222222222222.tmp";
    ASSERT_TRUE(WriteOld(dir.File(longStale)));
    std::string longTarget = dir.File(longName);
    ASSERT_TRUE(doc->Save(longTarget, nullptr));
    // The size of -1 shows that the leftover is gone, so the clean-up shortens the target's name
    // in the same way before it compares.
    EXPECT_EQ(-1, fzdoctest::FileSize(dir.File(longStale)));
}

TEST(FzDocumentTest, MemoryDocumentSaves)
{
    TempDir dir;
    const std::string bytes = MakePdf(FlatTree());
    // The string is declared before the document and so outlives it, whether or not the block is
    // read again during the later saves.
    std::unique_ptr<FzDocument> doc(FzDocument::OpenMemory(bytes.data(), bytes.size()));
    ASSERT_NE(nullptr, doc);
    doc->LoadPageList();
    ASSERT_EQ(4, doc->GetPageCount());
    ASSERT_TRUE(doc->RemovePage(0));
    std::string none;
    // A document from memory has no path, so an empty target names nothing and the save fails.
    EXPECT_FALSE(doc->Save(none, nullptr));
    // An update onto an existing file: that file does not hold the memory block, so the
    // document is written in full.
    const std::string out = dir.File("mem.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(out, "old"));
    FzDocument::SaveOptions o;
    o.incremental = true;
    std::string target = out;
    ASSERT_TRUE(doc->Save(target, &o));
    // Starting with the block would mean that an update had been built on bytes that this file did
    // not hold. The result must also be free of the text that was there, which the check by qpdf
    // covers.
    EXPECT_FALSE(StartsWith(fzdoctest::ReadFile(out), bytes));
    EXPECT_TRUE(QpdfChecks(out));
    EXPECT_EQ((std::vector<int>{4, 5, 6}), QpdfPageObjects(out));
}

TEST(FzDocumentTest, EncryptedSaveAndBack)
{
    TempDir dir;
    auto doc = OpenWritten(dir, "plain.pdf", FlatTree());
    ASSERT_NE(nullptr, doc);
    FzDocument::SaveOptions o;
    // The passwords are copied into fixed arrays in the options, and the permissions name what the
    // user password allows; printing and copying are granted here.
    o.encryption = PDF_ENCRYPT_AES_256;
    o.permissions = PDF_PERM_PRINT | PDF_PERM_COPY;
    std::strcpy(o.userPassword, "user");
    std::strcpy(o.ownerPassword, "owner");
    std::string out = dir.File("aes.pdf");
    ASSERT_TRUE(doc->Save(out, &o));
    fzdoctest::RunResult r = fzdoctest::Run({"qpdf", "--show-encryption", "--password=owner", out});
    EXPECT_EQ(0, r.status) << r.output;
    // Revision 6 is the AES-256 form that belongs to PDF 2.0, so qpdf's report confirms the method
    // and not just that there is some encryption.
    EXPECT_NE(std::string::npos, r.output.find("R = 6")) << r.output;
    // Without this the check with the right password would prove little: a file that opens with a
    // wrong one is not protected.
    EXPECT_NE(0, fzdoctest::Run({"qpdf", "--check", "--password=wrong", out}).status);
    EXPECT_EQ(0, fzdoctest::Run({"qpdf", "--check", "--password=user", out}).status);
    auto reopened = Open(out);
    ASSERT_NE(nullptr, reopened);
    EXPECT_TRUE(reopened->NeedsPassword());
    EXPECT_NE(0, reopened->AuthenticatePassword("user"));

    // The document keeps its own (no) encryption for the next plain save.
    std::string plain = dir.File("plain-again.pdf");
    // The options applied to one save alone. With null options the document's own state counts,
    // and it was opened without encryption.
    ASSERT_TRUE(doc->Save(plain, nullptr));
    r = fzdoctest::Run({"qpdf", "--show-encryption", plain});
    EXPECT_NE(std::string::npos, r.output.find("not encrypted")) << r.output;
    EXPECT_TRUE(QpdfChecks(plain));

    // An encrypted document: kept, then dropped.
    auto rc4 = Open(fzdoctest::CorpusFile("encrypted-rc4-40.pdf"));
    ASSERT_NE(nullptr, rc4);
    ASSERT_NE(0, rc4->AuthenticatePassword("user2"));
    // Open listed the pages before the password was given, so the list is built again now that the
    // document is unlocked.
    rc4->LoadPageList();
    std::string kept = dir.File("rc4-kept.pdf");
    ASSERT_TRUE(rc4->Save(kept, nullptr));
    r = fzdoctest::Run({"qpdf", "--show-encryption", "--password=user2", kept});
    // Revision 2 is the 40-bit RC4 form. The save was made with null options, so the encryption
    // was kept as it was, password included.
    EXPECT_NE(std::string::npos, r.output.find("R = 2")) << r.output;
    FzDocument::SaveOptions none;
    // Dropping encryption has to be asked for; leaving the options out keeps it, as the save
    // before this one shows.
    none.encryption = PDF_ENCRYPT_NONE;
    std::string dropped = dir.File("rc4-dropped.pdf");
    ASSERT_TRUE(rc4->Save(dropped, &none));
    // No password is passed, so the command also shows that the file can be read without one.
    r = fzdoctest::Run({"qpdf", "--show-encryption", dropped});
    EXPECT_NE(std::string::npos, r.output.find("not encrypted")) << r.output;
    EXPECT_TRUE(QpdfChecks(dropped));
    // ... and the document is still encrypted for its next save.
    std::string keptAgain = dir.File("rc4-kept2.pdf");
    ASSERT_TRUE(rc4->Save(keptAgain, nullptr));
    r = fzdoctest::Run({"qpdf", "--show-encryption", "--password=user2", keptAgain});
    EXPECT_NE(std::string::npos, r.output.find("R = 2")) << r.output;
    // Checks the whole file with the old password, which goes further than reading the revision:
    // the content written after the unencrypted save must be encrypted with a key that still fits.
    EXPECT_EQ(0, fzdoctest::Run({"qpdf", "--check", "--password=user2", keptAgain}).status);
}
