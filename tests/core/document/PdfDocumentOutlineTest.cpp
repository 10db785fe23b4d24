// Outline edits of the document as undo steps, checked against the saved file with qpdf, and
// outline trees whose links loop or run deep.

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "navigation/PdfOutlineTree.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfDocument;
using folvane::PdfOutlineItemInfo;

namespace {

// Gives a test its document with the page list already set up, or null when OpenFile fails.
// Callers therefore check the pointer with ASSERT_TRUE before they touch it. InitPageList runs
// only on a document that did open.
std::unique_ptr<PdfDocument> Open(const std::string& path)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

// Titles as the engine links them, children before their parent (the order of qpdf's JSON,
// which lists an item's kids before its title); bounded against loops.
void Walk(PdfDocument& doc, uint64_t id, std::vector<std::string>& titles, std::unordered_set<uint64_t>& seen)
{
    // Only the low 32 bits of an id count here: zero there means no item, and two ids that differ
    // only in the high half are the same item. The insert both marks the item and ends this
    // sibling chain when the item was met before, so a Next or First link that leads back stops
    // the walk.
    while ((id & 0xFFFFFFFFu) != 0 && seen.insert(id & 0xFFFFFFFFu).second && titles.size() < 10000) {
        const PdfOutlineItemInfo item = doc.GetOutlineItem(id);
        // The descent comes before the push so that children precede their parent. An item A with
        // children A1 and A2, followed by B, gives A1, A2, A, B.
        Walk(doc, item.first, titles, seen);
        titles.push_back(item.title);
        id = item.next;
    }
}

std::vector<std::string> EngineTitles(PdfDocument& doc)
{
    std::vector<std::string> titles;
    std::unordered_set<uint64_t> seen;
    Walk(doc, doc.GetFirstOutlineItemId(), titles, seen);
    return titles;
}

std::vector<std::string> TopTitles(PdfDocument& doc)
{
    std::vector<std::string> titles;
    // Follows next links only, so items below the top level are left out. No visited set is kept;
    // the limit of 1000 titles is what ends a loop.
    for (uint64_t id = doc.GetFirstOutlineItemId(); (id & 0xFFFFFFFFu) != 0 && titles.size() < 1000;) {
        const PdfOutlineItemInfo item = doc.GetOutlineItem(id);
        titles.push_back(item.title);
        id = item.next;
    }
    return titles;
}

// Titles of the saved file's outline in the order of qpdf's JSON.
std::vector<std::string> QpdfTitles(const std::string& path)
{
    // The result stays in a named variable because the regex iterators below point into its output
    // and must not outlive it.
    const fzdoctest::RunResult r = fzdoctest::Run({"qpdf", "--json=2", "--json-key=outlines", path});
    std::vector<std::string> titles;
    // The group takes a backslash together with the character after it, so an escaped quote does
    // not end the title early. The captured text keeps its JSON escapes as written, so comparing
    // it with engine titles works for titles that JSON needs no escapes for.
    const std::regex title("\"title\": \"((?:[^\"\\\\]|\\\\.)*)\"");
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), title); it != std::sregex_iterator(); ++it)
        titles.push_back((*it)[1]);
    return titles;
}

// Uses EXPECT and not ASSERT because a fatal gtest assertion can only stand in a function that
// returns void. A failed save or check is recorded and the path is returned all the same. Each
// call within a test passes its own name, so earlier copies are not overwritten.
std::string SaveCopy(PdfDocument& doc, fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string path = dir.File(name);
    folvane::PdfSaveOptions options;
    EXPECT_TRUE(doc.Save(path, options));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    return path;
}

// Compared before and after a call: an edit that succeeds adds one step, a refused one must add
// none.
size_t UndoCount(PdfDocument& doc)
{
    return doc.GetUndoRedoManager()->GetUndoCount();
}

} // namespace

TEST(PdfDocumentOutline, AddUndoRedoKeepsTheItemAndTheSavedFileAgrees)
{
    fzdoctest::TempDir dir;
    auto doc = Open(fzdoctest::CorpusFile("dvipdfmx.pdf"));
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->HasOutlines());
    const std::vector<std::string> before = EngineTitles(*doc);
    // The engine and qpdf have to agree on the untouched file first, otherwise a difference after
    // an edit would say nothing about the edit.
    ASSERT_EQ(before, QpdfTitles(fzdoctest::CorpusFile("dvipdfmx.pdf")));

    PdfOutlineItemInfo item;
    // The two escaped bytes are one UTF-8 character outside ASCII, so the title's encoding is
    // tested through the save as well.
    item.title = "Appendix \xC3\xA9";
    // With the last top-level item as prev and no parent set, the new item goes to the very end.
    // That is why the expected list is simply the old one plus this title, even with children
    // listed before parents.
    item.prev = doc->GetOutlineTree()->GetLastItemId();
    item.action.kind = 1;
    item.action.destKind = 2;
    item.action.pageIndex = 3;
    ASSERT_TRUE(doc->AddOutlineItem(item));
    // AddOutlineItem writes the new id back into the caller's struct; the lookups below depend on
    // it.
    ASSERT_NE(0u, item.id & 0xFFFFFFFFu);
    EXPECT_EQ(1u, UndoCount(*doc));
    std::vector<std::string> after = before;
    after.push_back(item.title);
    EXPECT_EQ(after, EngineTitles(*doc));
    EXPECT_EQ(3, doc->GetOutlineItem(item.id).action.pageIndex);

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_EQ(before, EngineTitles(*doc));
    EXPECT_EQ(before, QpdfTitles(SaveCopy(*doc, dir, "undone.pdf")));

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
    // Redo must bring the item back under the id it had, so an id held by a caller still names it
    // after undo and redo.
    EXPECT_EQ(item.id, doc->GetOutlineTree()->GetLastItemId());
    EXPECT_EQ(after, EngineTitles(*doc));
    // Two qpdf reads use this copy. The second searches for page position, empty kids and object
    // number as one run of text, which ties the page to this very item. pageIndex counts from 0
    // and qpdf's position from 1, so 3 becomes 4.
    const std::string saved = SaveCopy(*doc, dir, "redone.pdf");
    EXPECT_EQ(after, QpdfTitles(saved));
    // The new item's GoTo reaches page 4 for an independent reader too.
    EXPECT_NE(std::string::npos, fzdoctest::Run({"qpdf", "--json=2", "--json-key=outlines", saved})
                                     .output.find("\"destpageposfrom1\": 4,\n      \"kids\": [],\n      \"object\": \"" +
                                                  std::to_string(item.id & 0xFFFFFFFFu) + " 0 R\""));
}

TEST(PdfDocumentOutline, DeleteAllUndoRedo)
{
    fzdoctest::TempDir dir;
    auto doc = Open(fzdoctest::CorpusFile("dvipdfmx.pdf"));
    ASSERT_TRUE(doc);
    const std::vector<std::string> before = EngineTitles(*doc);
    ASSERT_FALSE(before.empty());

    ASSERT_TRUE(doc->DeleteAllOutlineItems());
    EXPECT_FALSE(doc->HasOutlines());
    EXPECT_TRUE(QpdfTitles(SaveCopy(*doc, dir, "empty.pdf")).empty());
    // Nothing left to delete: refused, no step.
    EXPECT_FALSE(doc->DeleteAllOutlineItems());
    // Still the one step of the first deletion, so the single Undo below restores the whole
    // outline.
    EXPECT_EQ(1u, UndoCount(*doc));

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_EQ(before, EngineTitles(*doc));
    EXPECT_EQ(before, QpdfTitles(SaveCopy(*doc, dir, "restored.pdf")));
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
    EXPECT_FALSE(doc->HasOutlines());
}

TEST(PdfDocumentOutline, DeleteAndMoveUndoRestoreTheOldPlace)
{
    fzdoctest::TempDir dir;
    auto doc = Open(fzdoctest::CorpusFile("dvipdfmx.pdf"));
    ASSERT_TRUE(doc);
    const std::vector<std::string> before = EngineTitles(*doc);
    const uint64_t first = doc->GetFirstOutlineItemId();
    const PdfOutlineItemInfo firstItem = doc->GetOutlineItem(first);
    // The move below places an item after the first chapter's last child, so that chapter needs
    // children.
    ASSERT_NE(0u, firstItem.first) << "the first chapter has sections";
    const uint64_t second = firstItem.next;
    ASSERT_NE(0u, second);

    // The first chapter goes with its whole subtree, and comes back with it.
    ASSERT_TRUE(doc->DeleteOutlineItem(first));
    EXPECT_EQ(second, doc->GetFirstOutlineItemId());
    EXPECT_LT(EngineTitles(*doc).size(), before.size());
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_EQ(before, EngineTitles(*doc));

    // The second chapter becomes the last child of the first, then goes back.
    const PdfOutlineItemInfo secondItem = doc->GetOutlineItem(second);
    // The arguments after the id are parent, prev and next: under the first chapter, after its
    // present last child, with nothing following.
    ASSERT_TRUE(doc->MoveOutlineItem(second, first, firstItem.last, 0));
    PdfOutlineItemInfo moved = doc->GetOutlineItem(second);
    EXPECT_EQ(first, moved.parent);
    EXPECT_EQ(second, doc->GetOutlineItem(first).last);
    // The gap must close: with chapters A, B, C at the top, moving B under A leaves A's next
    // pointing to C.
    EXPECT_EQ(secondItem.next, doc->GetOutlineItem(first).next);
    const std::vector<std::string> movedTitles = EngineTitles(*doc);
    // The same number of titles shows that the move neither dropped a subtree nor listed one
    // twice.
    EXPECT_EQ(before.size(), movedTitles.size());
    EXPECT_EQ(movedTitles, QpdfTitles(SaveCopy(*doc, dir, "moved.pdf")));

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_EQ(before, EngineTitles(*doc));
    moved = doc->GetOutlineItem(second);
    // A top-level item reports parent 0, not the id of the outline root.
    EXPECT_EQ(0u, moved.parent);
    EXPECT_EQ(first, moved.prev);
    EXPECT_EQ(before, QpdfTitles(SaveCopy(*doc, dir, "back.pdf")));
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
    EXPECT_EQ(movedTitles, EngineTitles(*doc));
}

TEST(PdfDocumentOutline, MovesThatWouldLoseTheSubtreeAreRefused)
{
    auto doc = Open(fzdoctest::CorpusFile("dvipdfmx.pdf"));
    ASSERT_TRUE(doc);
    const std::vector<std::string> before = EngineTitles(*doc);
    const uint64_t first = doc->GetFirstOutlineItemId();
    const uint64_t child = doc->GetOutlineItem(first).first;
    ASSERT_NE(0u, child);
    // This is 0 when the child has no children. The case below then falls back to the child, since
    // a parent of 0 would mean the top level and not a place inside the subtree.
    const uint64_t grandchild = doc->GetOutlineItem(child).first;
    struct Case {
        const char* what;
        uint64_t parent, prev, next;
    };
    const Case cases[] = {
        {"under itself", first, 0, 0},
        {"under its child", child, 0, 0},
        {"under its grandchild", grandchild ? grandchild : child, 0, 0},
        {"after itself", 0, first, 0},
        {"before itself", 0, 0, first},
    };
    for (const Case& c : cases) {
        // The outline is compared after each case, so a refused move that still changed links is
        // reported under its own name.
        EXPECT_FALSE(doc->MoveOutlineItem(first, c.parent, c.prev, c.next)) << c.what;
        EXPECT_EQ(before, EngineTitles(*doc)) << c.what;
    }
    EXPECT_EQ(0u, UndoCount(*doc));
}

TEST(PdfDocumentOutline, ItemChangesUndoAndRedo)
{
    auto doc = Open(fzdoctest::CorpusFile("dvipdfmx.pdf"));
    ASSERT_TRUE(doc);
    const uint64_t id = doc->GetFirstOutlineItemId();
    const PdfOutlineItemInfo old = doc->GetOutlineItem(id);
    // Pins the starting page to a value that differs from the 7 set below and from the -1 of an
    // unknown item, so the undo checks cannot pass by chance.
    ASSERT_EQ(3, old.action.pageIndex);

    folvane::PdfActionInfo uri;
    uri.kind = 18;
    uri.uri = "https://example.org/";
    folvane::PdfActionInfo dest;
    // The kind is left unset on purpose of the check below, which expects 1:
    // UpdateOutlineItemDestination supplies the kind itself.
    dest.destKind = 2;
    dest.pageIndex = 7;
    folvane::PdfOutlineItemStyle style;
    style.color = folvane::PdfColor(1, 0, 0);
    style.bold = true;

    struct Case {
        const char* what;
        std::function<bool()> change;
        std::function<void(const PdfOutlineItemInfo&)> check;
    };
    const Case cases[] = {
        {"title", [&] { return doc->UpdateOutlineItemTitle(id, "Renamed"); },
         [](const PdfOutlineItemInfo& i) { EXPECT_EQ("Renamed", i.title); }},
        {"action", [&] { return doc->UpdateOutlineItemAction(id, uri); },
         [](const PdfOutlineItemInfo& i) {
             EXPECT_EQ(18u, i.action.kind);
             EXPECT_EQ("https://example.org/", i.action.uri);
         }},
        {"destination", [&] { return doc->UpdateOutlineItemDestination(id, dest); },
         [](const PdfOutlineItemInfo& i) {
             EXPECT_EQ(1u, i.action.kind);
             EXPECT_EQ(7, i.action.pageIndex);
         }},
        {"style", [&] { return doc->UpdateOutlineItemStyle(id, style); },
         [](const PdfOutlineItemInfo& i) {
             EXPECT_TRUE(i.style.bold);
             EXPECT_FALSE(i.style.isDefaultColor);
             EXPECT_EQ(folvane::PdfColor(1, 0, 0), i.style.color);
         }},
    };
    // Each round runs change, undo, redo and a last undo, so the next case starts again from the
    // old item. The step count is read afresh in each round for the same reason.
    for (const Case& c : cases) {
        const size_t steps = UndoCount(*doc);
        ASSERT_TRUE(c.change()) << c.what;
        EXPECT_EQ(steps + 1, UndoCount(*doc)) << c.what;
        c.check(doc->GetOutlineItem(id));
        ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo()) << c.what;
        // Title, page and bold are all compared whatever the case changed, so an undo that
        // disturbs another property shows up too.
        const PdfOutlineItemInfo undone = doc->GetOutlineItem(id);
        EXPECT_EQ(old.title, undone.title) << c.what;
        EXPECT_EQ(old.action.pageIndex, undone.action.pageIndex) << c.what;
        EXPECT_EQ(old.style.bold, undone.style.bold) << c.what;
        ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo()) << c.what;
        c.check(doc->GetOutlineItem(id));
        ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo()) << c.what;
    }
    // An id that names no item: refused, no step.
    const size_t steps = UndoCount(*doc);
    EXPECT_FALSE(doc->UpdateOutlineItemTitle(999999, "x"));
    EXPECT_FALSE(doc->DeleteOutlineItem(999999));
    EXPECT_FALSE(doc->MoveOutlineItem(999999, 0, 0, 0));
    EXPECT_EQ(steps, UndoCount(*doc));
    // An unknown id yields a blank item: id 0, and page -1 because 0 is a real page.
    EXPECT_EQ(0u, doc->GetOutlineItem(999999).id);
    EXPECT_EQ(-1, doc->GetOutlineItem(999999).action.pageIndex);
}

TEST(PdfDocumentOutline, FirstItemOfADocumentWithoutOutline)
{
    fzdoctest::TempDir dir;
    auto doc = Open(fzdoctest::CorpusFile("pic.pdf"));
    ASSERT_TRUE(doc);
    ASSERT_FALSE(doc->HasOutlines());
    EXPECT_FALSE(doc->ExtractOutlines(0));
    EXPECT_FALSE(doc->ExtractOutlines(10)) << "no links, no outline";
    // Neither refused extraction may leave a step behind.
    EXPECT_EQ(0u, UndoCount(*doc));

    PdfOutlineItemInfo item;
    item.title = "Photo";
    item.action.kind = 1;
    item.action.destKind = 2;
    item.action.pageIndex = 0;
    ASSERT_TRUE(doc->AddOutlineItem(item));
    EXPECT_EQ(std::vector<std::string>{"Photo"}, QpdfTitles(SaveCopy(*doc, dir, "one.pdf")));
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    // Undoing the very first item must leave the document without an outline again, not with an
    // empty one that still counts.
    EXPECT_FALSE(doc->HasOutlines());
    EXPECT_TRUE(QpdfTitles(SaveCopy(*doc, dir, "none.pdf")).empty());
}

TEST(PdfDocumentOutline, ExtractionFromContentsPagesIsOneStep)
{
    fzdoctest::TempDir dir;
    auto doc = Open(fzdoctest::CorpusFile("dvipdfmx.pdf"));
    ASSERT_TRUE(doc);
    // Into an outline that has items the extraction is refused: its undo would take them too.
    EXPECT_FALSE(doc->ExtractOutlines(10));
    ASSERT_TRUE(doc->DeleteAllOutlineItems());
    // Read before the extraction, which has to look at pages, so that the count can be compared
    // afterwards.
    const size_t loaded = doc->GetLoadedPageCount();

    ASSERT_TRUE(doc->ExtractOutlines(48));
    // One step for the deletion above and one for the whole extraction, however many items it
    // made.
    EXPECT_EQ(2u, UndoCount(*doc));
    EXPECT_EQ(loaded, doc->GetLoadedPageCount()) << "temporary pages stay out of the page map";
    const std::vector<std::string> titles = TopTitles(*doc);
    ASSERT_GT(titles.size(), 5u);
    // Items follow the contents in target order, titles cut before the dot leader.
    int lastPage = -1;
    for (uint64_t id = doc->GetFirstOutlineItemId(); (id & 0xFFFFFFFFu) != 0;) {
        const PdfOutlineItemInfo item = doc->GetOutlineItem(id);
        EXPECT_EQ(std::string::npos, item.title.find(". . .")) << item.title;
        EXPECT_EQ(std::string::npos, item.title.find("....")) << item.title;
        // Equal pages are allowed, since several entries can point to the same page. Starting from
        // -1 lets the first item have any page.
        EXPECT_GE(item.action.pageIndex, lastPage) << item.title;
        lastPage = item.action.pageIndex;
        id = item.next;
    }
    // TopTitles sees the top level only while qpdf lists all levels, so equality also shows that
    // the extracted outline is flat.
    EXPECT_EQ(titles, QpdfTitles(SaveCopy(*doc, dir, "extracted.pdf")));

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_FALSE(doc->HasOutlines());
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
    EXPECT_EQ(titles, TopTitles(*doc));
}

namespace {

// Catalog, pages, one page, Outlines (4) and the items from 5 on.
std::unique_ptr<PdfDocument> OutlineDoc(fzdoctest::TempDir& dir, const std::string& outlines,
                                        const std::vector<std::string>& items)
{
    // The position in this list gives the object number, starting at 1. New entries must go after
    // the outline root, or the references between these objects and the ids in the tests shift.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
        outlines,
    };
    objects.insert(objects.end(), items.begin(), items.end());
    const std::string path = dir.File("outline.pdf");
    EXPECT_TRUE(fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects)));
    // The callers declare their TempDir before the document, so the document is destroyed first
    // and the directory after it.
    return Open(path);
}

} // namespace

TEST(PdfDocumentOutline, LoopingItemsDoNotHangAndCannotBeExtended)
{
    fzdoctest::TempDir dir;
    // 5 and 6 name each other as Next and Prev and as each other's Parent.
    auto doc = OutlineDoc(dir, "<< /Type /Outlines /First 5 0 R /Last 6 0 R /Count 2 >>",
                          {"<< /Title (A) /Parent 6 0 R /Next 6 0 R /Prev 6 0 R /First 6 0 R >>",
                           "<< /Title (B) /Parent 5 0 R /Next 5 0 R /Prev 5 0 R /First 5 0 R >>"});
    ASSERT_TRUE(doc);
    const PdfOutlineItemInfo a = doc->GetOutlineItem(5);
    EXPECT_EQ("A", a.title);
    EXPECT_EQ(6u, a.parent);

    // A place below a looping Parent chain is no place at all.
    PdfOutlineItemInfo item;
    item.title = "C";
    EXPECT_TRUE(doc->AddOutlineItem(item)) << "a new item has no subtree to close a loop";
    PdfOutlineItemInfo again = doc->GetOutlineItem(item.id);
    again.parent = 5;
    // The chain above 5 runs 5, 6, 5 and never reaches the root, so the move is refused although
    // the moved item is not part of the loop.
    EXPECT_FALSE(doc->MoveOutlineItem(item.id, 5, 0, 0));
    EXPECT_FALSE(doc->MoveOutlineItem(5, 6, 0, 0));
    // The root is no item.
    EXPECT_FALSE(doc->MoveOutlineItem(5, 4, 0, 0));
    EXPECT_EQ(0u, doc->GetOutlineItem(4).id);

    // Deletion has to finish in spite of the loop, and the file saved afterwards must pass qpdf's
    // check.
    EXPECT_TRUE(doc->DeleteAllOutlineItems());
    EXPECT_FALSE(doc->HasOutlines());
    const std::string path = dir.File("saved.pdf");
    EXPECT_TRUE(doc->Save(path, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
}

TEST(PdfDocumentOutline, DeepParentChainIsBounded)
{
    fzdoctest::TempDir dir;
    // Item 5 at the top, each next item the only child of the one before: 6000 levels.
    const int depth = 6000;
    std::vector<std::string> items;
    for (int i = 0; i < depth; ++i) {
        // Objects 1 to 4 are taken, so level i is object 5 + i. L0 is object 5 with the root 4 as
        // parent, L1 is object 6 with parent 5, and L5999 is object 6004 and has no First.
        const int number = 5 + i;
        std::string dict = "<< /Title (L" + std::to_string(i) + ") /Parent " +
                           std::to_string(i == 0 ? 4 : number - 1) + " 0 R";
        if (i + 1 < depth)
            dict += " /First " + std::to_string(number + 1) + " 0 R /Last " + std::to_string(number + 1) + " 0 R";
        items.push_back(dict + " >>");
    }
    // Becomes object 6005. It names the root as its parent, but no First, Last or Next leads to
    // it, so it can be reached by id only.
    items.push_back("<< /Title (Loose) /Parent 4 0 R >>");
    auto doc = OutlineDoc(dir, "<< /Type /Outlines /First 5 0 R /Last 5 0 R >>", items);
    ASSERT_TRUE(doc);
    const uint64_t deepest = static_cast<uint64_t>(5 + depth - 1);
    EXPECT_EQ("L5999", doc->GetOutlineItem(deepest).title);
    // Moving the top item under its deepest descendant would cut the outline off: refused
    // within the bound rather than after walking the whole chain.
    EXPECT_FALSE(doc->MoveOutlineItem(5, deepest, 0, 0));
    EXPECT_EQ(5u, doc->GetFirstOutlineItemId());
    // A shallow place is still fine.
    EXPECT_TRUE(doc->MoveOutlineItem(static_cast<uint64_t>(5 + depth), 5, 0, 6));
    EXPECT_EQ(static_cast<uint64_t>(5 + depth), doc->GetOutlineItem(5).first);
}
