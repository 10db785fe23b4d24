// Comment batches, comment deletion across pages and the white-out test of the document: batches
// are one undo step, deletions reach unloaded pages through temporary pages that never join the
// page map.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzDocument.h"
#include "annot/PdfAnnotPage.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "element/PdfPageForm.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfAnnotPage;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageComment;
using folvane::PdfPageForm;

namespace {

// Three pages: the first holds the squares 6 and 7, the second none, the third the square 8.
std::unique_ptr<PdfDocument> CommentDocument(fzdoctest::TempDir& dir)
{
    // Object numbers follow the place in this list, starting at 1 with the catalog: the pages are
    // objects 3 to 5 and the squares 6 to 8. The tests pass these numbers as comment ids, so
    // inserting an object anywhere but at the end shifts the ids they rely on.
    const std::string path = dir.File("comments.pdf");
    fzdoctest::WriteFile(
        path, fzdoctest::MakePdf({
                  "<< /Type /Catalog /Pages 2 0 R >>",
                  "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [6 0 R 7 0 R] >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [8 0 R] >>",
                  "<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] /Contents (six) /P 3 0 R >>",
                  "<< /Type /Annot /Subtype /Square /Rect [60 60 90 90] /Contents (seven) /P 3 0 R >>",
                  "<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] /Contents (eight) /P 5 0 R >>",
              }));
    // A failed open is returned as null for the caller's ASSERT_TRUE to catch; the page list is
    // only set up on a document that opened.
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

// One entry per page, in page order, so a single comparison covers the whole document. The
// untouched fixture gives {2, 0, 1}. Counting loads no page, so the tests can check the loaded
// page count afterwards.
std::vector<int> Counts(const PdfDocument& doc)
{
    std::vector<int> counts;
    for (int i = 0; i < doc.GetPageCount(); ++i)
        counts.push_back(doc.GetCommentCount(i, 0));
    return counts;
}

// A record for a comment that does not exist yet. It sets no id: AddComment writes the new
// comment's id into the record it is given, which is why the tests pass named records rather than
// temporaries.
PdfPageComment::Data Square(const std::string& contents)
{
    PdfPageComment::Data d;
    d.subtype = PdfPageComment::kSquare;
    d.rect = folvane::PdfRect{100, 100, 150, 150};
    d.color = folvane::PdfColor(0, 0, 1);
    d.contents = contents;
    return d;
}

// Reads one comment's text without changing which pages are loaded. A loaded page is asked first;
// otherwise a temporary page is built, read and destroyed on return. The result is also empty when
// no temporary page can be made, so an expected non-empty text covers that failure too.
std::string ContentsOf(PdfDocument& doc, int index, int id)
{
    if (PdfPage* page = doc.GetLoadedPage(index))
        return page->GetAnnotManager()->GetCommentRecordById(id).contents;
    std::unique_ptr<PdfAnnotPage> temp(doc.CreateTempAnnotPage(index));
    return temp ? temp->GetAnnotManager()->GetCommentRecordById(id).contents : std::string();
}

} // namespace

TEST(PdfDocumentCommentOps, EmptyBatchesPushNothing)
{
    fzdoctest::TempDir dir;
    auto doc = CommentDocument(dir);
    ASSERT_TRUE(doc);
    std::vector<PdfPageComment::Data> empty;
    std::vector<PdfPageComment::Data> before{Square("old")};
    EXPECT_FALSE(doc->EndAddingCommentList(empty));
    // The list of new records decides: when it is empty nothing is pushed, even though the list of
    // old records holds one.
    EXPECT_FALSE(doc->EndUpdatingCommentList(empty, before));
    EXPECT_EQ(0u, doc->GetUndoRedoManager()->GetUndoCount());
    EXPECT_EQ((std::vector<int>{2, 0, 1}), Counts(*doc));
}

TEST(PdfDocumentCommentOps, AddedBatchOverLoadedAndUnloadedPagesIsOneUndoStep)
{
    fzdoctest::TempDir dir;
    auto doc = CommentDocument(dir);
    ASSERT_TRUE(doc);
    PdfPage* first = doc->LoadPage(0);
    ASSERT_NE(nullptr, first);
    std::vector<PdfPageComment::Data> records{Square("a"), Square("b"), Square("c")};
    // With false the call adds the comment but pushes no undo step. EndAddingCommentList later
    // makes the one step for all three records, and needs the ids filled in here.
    ASSERT_TRUE(first->GetAnnotManager()->AddComment(records[0], false));
    ASSERT_TRUE(first->GetAnnotManager()->AddComment(records[1], false));
    {
        // The block destroys the temporary page before anything is counted, so the third comment
        // must already be in the document itself and not just in this page object.
        std::unique_ptr<PdfAnnotPage> second(doc->CreateTempAnnotPage(1));
        ASSERT_TRUE(second);
        ASSERT_TRUE(second->GetAnnotManager()->AddComment(records[2], false));
    }
    // Two squares plus a and b on the first page, c on the second, and the third page as it was.
    ASSERT_EQ((std::vector<int>{4, 1, 1}), Counts(*doc));

    ASSERT_TRUE(doc->EndAddingCommentList(records));
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    EXPECT_EQ(1u, undo->GetUndoCount());
    // A single undo has to remove all three comments, on the loaded page and on the unloaded one
    // alike.
    ASSERT_EQ(1, undo->Undo());
    EXPECT_EQ((std::vector<int>{2, 0, 1}), Counts(*doc));
    // The counts come from the document, while this list belongs to the loaded page object. Both
    // are checked because undo has to keep them in step.
    EXPECT_EQ(2u, first->GetAnnotManager()->GetCommentElements().size());
    EXPECT_EQ(1u, doc->GetLoadedPageCount());
    ASSERT_EQ(1, undo->Redo());
    EXPECT_EQ((std::vector<int>{4, 1, 1}), Counts(*doc));
    EXPECT_EQ(4u, first->GetAnnotManager()->GetCommentElements().size());
    // Redo brings the comment back under the id it first had, so records and later steps that hold
    // this id still find it.
    EXPECT_EQ("c", ContentsOf(*doc, 1, static_cast<int>(records[2].id)));
    EXPECT_EQ(1u, doc->GetLoadedPageCount());
}

TEST(PdfDocumentCommentOps, UpdatedBatchUndoesToTheRecordsBefore)
{
    fzdoctest::TempDir dir;
    auto doc = CommentDocument(dir);
    ASSERT_TRUE(doc);
    // Updates are replayed on loaded pages: both pages stay loaded.
    struct Case {
        // The page index is 0-based, and the id is the object number of the square on that page.
        int index;
        int id;
        const char* old;
    };
    const Case cases[] = {{0, 6, "six"}, {2, 8, "eight"}};
    std::vector<PdfPageComment::Data> before;
    std::vector<PdfPageComment::Data> after;
    for (const Case& c : cases) {
        PdfPage* side = doc->LoadPage(c.index);
        ASSERT_TRUE(side);
        // The old record must be read before UpdateComment runs. The new one is a copy of it, so
        // the id and every other field match and only the contents differ.
        before.push_back(side->GetAnnotManager()->GetCommentRecordById(c.id));
        ASSERT_EQ(c.old, before.back().contents);
        after.push_back(before.back());
        after.back().contents = std::string("new ") + c.old;
        ASSERT_TRUE(side->GetAnnotManager()->UpdateComment(after.back(), false));
    }

    // The new records go first and the old ones second; swapped, undo and redo would change
    // places.
    ASSERT_TRUE(doc->EndUpdatingCommentList(after, before));
    EXPECT_TRUE(before.empty()) << "the command took the records over";
    EXPECT_EQ(2u, after.size()) << "the after-list stays the caller's";
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    EXPECT_EQ(1u, undo->GetUndoCount());
    ASSERT_EQ(1, undo->Undo());
    for (const Case& c : cases)
        EXPECT_EQ(c.old, ContentsOf(*doc, c.index, c.id)) << c.id;
    ASSERT_EQ(1, undo->Redo());
    for (const Case& c : cases)
        EXPECT_EQ(std::string("new ") + c.old, ContentsOf(*doc, c.index, c.id)) << c.id;
    EXPECT_EQ(2u, doc->GetLoadedPageCount());
}

TEST(PdfDocumentCommentOps, DeleteCommentsInPagesCountsWhatWentAndKeepsThePageMap)
{
    fzdoctest::TempDir dir;
    auto doc = CommentDocument(dir);
    ASSERT_TRUE(doc);
    PdfPage* first = doc->LoadPage(0);
    ASSERT_NE(nullptr, first);
    // A repeated id, an id of no comment, a page object, pages that do not exist.
    const std::map<int, std::vector<int>> ids{
        {-1, {6}}, {0, {6, 6, 99}}, {1, {4}}, {2, {8}}, {7, {8}},
    };
    // Page 0 gives one, since the repeated 6 counts once and 99 finds nothing. Page 1 gives none,
    // because object 4 is the page itself. Page 2 gives one, and the keys -1 and 7 are passed
    // over, so the sum is 2.
    EXPECT_EQ(2, doc->DeleteCommentsInPages(ids));
    EXPECT_EQ((std::vector<int>{1, 0, 0}), Counts(*doc));
    EXPECT_EQ(1u, first->GetAnnotManager()->GetCommentElements().size());
    EXPECT_EQ(1u, doc->GetLoadedPageCount());
    // Deleting by id pushes no undo step of its own.
    EXPECT_EQ(0u, doc->GetUndoRedoManager()->GetUndoCount());
    EXPECT_EQ(0, doc->DeleteCommentsInPages({}));

    const std::string saved = dir.File("deleted.pdf");
    ASSERT_TRUE(doc->Save(saved, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    // Objects 3 and 5 are the page dictionaries, so a deleted square would show up here as a
    // reference left in Annots. Finding 7 0 R as well proves that the output really is the first
    // page and that its other comment stayed.
    const std::string firstPage = fzdoctest::Run({"qpdf", "--show-object=3", "--", saved}).output;
    EXPECT_EQ(std::string::npos, firstPage.find("6 0 R")) << firstPage;
    EXPECT_NE(std::string::npos, firstPage.find("7 0 R")) << firstPage;
    const std::string thirdPage = fzdoctest::Run({"qpdf", "--show-object=5", "--", saved}).output;
    EXPECT_EQ(std::string::npos, thirdPage.find("8 0 R")) << thirdPage;
}

TEST(PdfDocumentCommentOps, DeleteAllCommentsInPagesListsOnlyPagesThatLostComments)
{
    // The total is the number of comments deleted over all indices; changed holds the 0-based
    // pages that lost at least one.
    struct Case {
        const char* name;
        bool loadThird;
        std::vector<int> indices;
        int total;
        std::vector<int> changed;
    };
    // In the mixed case page 0 loses two comments and page 2 one, which makes 3. Page 1 has none,
    // the second visit to page 0 finds none left, and 9 and -1 name no page, so the changed pages
    // are {0, 2}.
    const Case cases[] = {
        // A page without comments after one that lost some is not listed, nor is a repeat.
        {"mixed", false, {1, 0, 1, 2, 0, 9, -1}, 3, {0, 2}},
        {"loaded third page", true, {2}, 1, {2}},
        {"nothing to delete", false, {1, 5}, 0, {}},
    };
    for (const Case& c : cases) {
        fzdoctest::TempDir dir;
        auto doc = CommentDocument(dir);
        ASSERT_TRUE(doc) << c.name;
        // Loading the page first sends the deletion through a live page object, whose own list
        // must end up empty; the other cases work on unloaded pages.
        PdfPage* third = c.loadThird ? doc->LoadPage(2) : nullptr;
        const size_t loaded = doc->GetLoadedPageCount();
        std::vector<int> changed;
        EXPECT_EQ(c.total, doc->DeleteAllCommentsInPages(c.indices, changed)) << c.name;
        EXPECT_EQ(c.changed, changed) << c.name;
        EXPECT_EQ(loaded, doc->GetLoadedPageCount()) << c.name;
        if (third) {
            EXPECT_TRUE(third->GetAnnotManager()->GetCommentElements().empty()) << c.name;
        }
        int left = 0;
        for (int n : Counts(*doc))
            left += n;
        // The fixture starts with three squares, so whatever was not reported as deleted must
        // still be counted.
        EXPECT_EQ(3 - c.total, left) << c.name;
    }
}

// Comments deleted by id cannot come back by undo: once any went, no older step may remain.
// Deleting all of a page's comments is one step of its own, over the history.
TEST(PdfDocumentCommentOps, DeletionsByIdDropTheHistoryDeleteAllIsAStep)
{
    struct Case {
        const char* name;
        bool byIds;
        int page;
        int deleted;
        // The undo count after the deletion, including the one step pushed beforehand: 1 means the
        // history was left alone, 2 that the deletion added a step, 0 that the history was
        // dropped.
        size_t steps;
    } cases[] = {
        {"all of a page without comments", false, 1, 0, 1},
        {"all of a page with comments", false, 2, 1, 2},
        {"an id that names no comment", true, 1, 0, 1},
        {"an id of a comment", true, 2, 1, 0},
    };
    for (const Case& c : cases) {
        fzdoctest::TempDir dir;
        auto doc = CommentDocument(dir);
        ASSERT_TRUE(doc) << c.name;
        PdfPage* first = doc->LoadPage(0);
        ASSERT_TRUE(first) << c.name;
        PdfPageComment::Data added = Square("step");
        // Passing true makes this addition an undo step of its own. It is on page 0 while the
        // deletions are on pages 1 and 2, so the cases show that the history is dropped or kept
        // for the whole document, not page by page.
        ASSERT_TRUE(first->GetAnnotManager()->AddComment(added, true)) << c.name;
        ASSERT_EQ(1u, doc->GetUndoRedoManager()->GetUndoCount()) << c.name;
        std::vector<int> changed;
        // Id 8 is a comment on page 2 only. Asked for on page 1 it matches nothing, so nothing is
        // deleted and the earlier step survives.
        const int deleted = c.byIds ? doc->DeleteCommentsInPages({{c.page, {8}}})
                                    : doc->DeleteAllCommentsInPages({c.page}, changed);
        EXPECT_EQ(c.deleted, deleted) << c.name;
        EXPECT_EQ(c.steps, doc->GetUndoRedoManager()->GetUndoCount()) << c.name;
    }
}

TEST(PdfDocumentCommentOps, HasWhiteOutSeesOnlyAttachedWhiteOutsOfLoadedPages)
{
    fzdoctest::TempDir dir;
    auto doc = CommentDocument(dir);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->HasWhiteOut());
    PdfPage* second = doc->LoadPage(1);
    ASSERT_NE(nullptr, second);
    EXPECT_FALSE(doc->HasWhiteOut());

    auto* cipher = new PdfPageForm(second);
    second->GetFormElements().push_back(cipher);
    ASSERT_TRUE(cipher->CreateCipherText(folvane::PdfRect{0, 0, 20, 20}, folvane::PdfColor(0, 0, 0)));
    EXPECT_FALSE(doc->HasWhiteOut()) << "a cipher text is no white-out";

    auto* whiteout = new PdfPageForm(second);
    second->GetFormElements().push_back(whiteout);
    PdfPageForm::Data d;
    d.rectangle = true;
    d.points = {{0, 0}};
    d.rect = folvane::PdfRect{10, 10, 60, 60};
    ASSERT_TRUE(whiteout->CreateWhiteOut(d));
    // This point lies in the white-out's box (10 to 60) but outside the cipher text's (0 to 20),
    // so only the white-out can answer the lookup.
    const folvane::PdfPoint inside{30, 30};
    EXPECT_TRUE(doc->HasWhiteOut());
    EXPECT_EQ(d.objectNumber, second->GetWhiteoutAtPos(inside).objectNumber);
    // The form stays in the page's element list while detached, so being in the list is not
    // enough: HasWhiteOut and the lookup by position must both heed the attached state. The lookup
    // then reports object number 0, meaning none.
    whiteout->Detach();
    EXPECT_FALSE(doc->HasWhiteOut()) << "taken off the page by an undo step";
    EXPECT_EQ(0, second->GetWhiteoutAtPos(inside).objectNumber);
    whiteout->Attach();
    EXPECT_TRUE(doc->HasWhiteOut());
    EXPECT_EQ(d.objectNumber, second->GetWhiteoutAtPos(inside).objectNumber);
    // The page goes away here, so second and the two form pointers must not be used after this
    // line.
    doc->UnloadPage(1, true);
    EXPECT_FALSE(doc->HasWhiteOut());
}

// Ghostscript writes comments and their popups without the links between them (no /Popup, no
// /Parent): deleting all of a page's comments takes those popups too, and undo brings them back.
TEST(PdfDocumentCommentOps, DeletingAllCommentsTakesTheirUnlinkedPopups)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("ghostscript-annotated.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    // Reads Annots from the page dictionary afresh on each call, so the same helper serves before
    // the deletion, after it and after the undo. A Subtype that is not a name is not counted.
    auto popups = [&doc] {
        int n = 0;
        const folvane::FzObject annots = doc->GetFzDocument()->GetPageDict(0).DictGet("Annots");
        for (int i = 0; i < annots.ArrayLength(); ++i) {
            const folvane::FzObject subtype = annots.ArrayGet(i).DictGet("Subtype");
            n += subtype.IsName() && subtype.ToName() == "Popup" ? 1 : 0;
        }
        return n;
    };
    ASSERT_EQ(1, popups());
    // Guards the premise of the test: if this entry had a Parent, the popup could be found through
    // that link and the unlinked case would go untested.
    ASSERT_TRUE(doc->GetFzDocument()->GetPageDict(0).DictGet("Annots").ArrayGet(1).DictGet("Parent").IsEmpty());
    std::vector<int> changed;
    EXPECT_GT(doc->DeleteAllCommentsInPages({0}, changed), 0);
    EXPECT_EQ(0, popups());
    const std::string out = dir.File("no-comments.pdf");
    folvane::PdfSaveOptions options;
    ASSERT_TRUE(doc->Save(out, options));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    // The file is rewritten uncompressed and without object streams, because a popup packed inside
    // a compressed stream would escape the text search and the checks below would pass for
    // nothing. Searching the whole output also catches a popup still referenced from somewhere
    // other than Annots.
    const fzdoctest::RunResult qdf = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", out, "-"});
    EXPECT_EQ(std::string::npos, qdf.output.find("/Subtype /Popup"));
    EXPECT_EQ(std::string::npos, qdf.output.find("A sticky note"));

    // The save in between must leave the history in place, since the deletion is undone only after
    // it.
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_EQ(1, popups());
}
