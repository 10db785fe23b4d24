// The comment command: undo and redo of added, updated and deleted comments (single and batch),
// of replies, and of the comment-text marker, on loaded pages and through temporary pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfPageAnnotManager.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "annot/PdfCommentUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::FzObject;
using folvane::PdfCommentUndoRedoCmd;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageComment;
using folvane::PdfRect;
using folvane::PdfString;

namespace {

// Runs comment commands against a one-page document with three annotations and compares two views
// after each step: the Annots array in the document and the comment elements of the loaded page.
// Commands reach the code either through the document's undo manager, by editing or pushing, or by
// calling Undo and Redo on a command directly. Where a page is unloaded first, its old pointer
// must not be used again, and only the document's view can be read until it is loaded anew. Saved
// results are also checked with qpdf, apart from the library's own reading.
const std::string kBox = "/MediaBox [0 0 612 792]";

// Reads the page dictionary straight from the document, so it works whether or not the page is
// loaded. The page's object number is taken as 3 + index, which holds for the fixture's page 0.
std::vector<int> AnnotNumbers(const PdfDocument& doc, int index)
{
    std::vector<int> numbers;
    const FzObject annots = FzObject::LoadObject(doc.GetLibraryDocument(), 3 + index, 0).DictGet("Annots");
    for (int i = 0, n = annots.ArrayLength(); i < n; ++i)
        numbers.push_back(annots.ArrayGet(i).GetObjectNumber());
    return numbers;
}

// The order here is that of the element list, which can differ from the order in Annots.
std::vector<int> ElementNumbers(const PdfPage& page)
{
    std::vector<int> numbers;
    for (const PdfPageComment* c : page.GetAnnotManager()->GetCommentElements())
        numbers.push_back(c->GetObjectNumber());
    return numbers;
}

// The page is object 3 and the annotations become 4, 5 and 6 with contents a, b and c. Tests use
// these numbers directly as comment ids.
std::unique_ptr<PdfDocument> OpenThreeComments(fzdoctest::TempDir& dir)
{
    return annottest::OpenWithAnnots(dir, "", kBox,
                                     {"<< /Type /Annot /Subtype /Square /Rect [50 50 90 90] /Contents (a) >>",
                                      "<< /Type /Annot /Subtype /Circle /Rect [150 50 190 90] /Contents (b) >>",
                                      "<< /Type /Annot /Subtype /Text /Rect [250 50 270 70] /Contents (c) >>"});
}

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. The
// path comes back even after a failure, so the caller goes on to its own checks.
std::string SaveAndCheck(PdfDocument& doc, fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string out = dir.File(name);
    folvane::PdfSaveOptions options;
    EXPECT_TRUE(doc.Save(out, options));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    return out;
}

} // namespace

// Deleted while loaded, then the page is unloaded: undo puts the same annotation back where it
// stood through a temporary page, and the page shows it once loaded again; redo takes it off the
// same way.
TEST(PdfCommentUndoRedoCmdTest, DeleteUndoneOnAPageNoLongerLoaded)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenThreeComments(dir);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // Takes the middle annotation, so that putting it back at either end of Annots would show as a
    // wrong order.
    ASSERT_TRUE(page->GetAnnotManager()->DeleteComment(5, true));
    doc->UnloadPage(0, true);
    ASSERT_EQ(nullptr, doc->GetLoadedPage(0));
    EXPECT_EQ((std::vector<int>{4, 6}), AnnotNumbers(*doc, 0));

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    // The temporary page used by the undo must not remain behind as a loaded one.
    EXPECT_EQ(nullptr, doc->GetLoadedPage(0));
    EXPECT_EQ((std::vector<int>{4, 5, 6}), AnnotNumbers(*doc, 0));
    const std::string out = SaveAndCheck(*doc, dir, "undone.pdf");
    EXPECT_EQ((std::vector<int>{4, 5, 6}), annottest::QpdfAnnotRefs(out, 3));

    page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    EXPECT_EQ((std::vector<int>{4, 5, 6}), ElementNumbers(*page));
    EXPECT_EQ("b", page->GetAnnotManager()->GetCommentRecordById(5).contents);

    // Unloaded again so that redo, too, has to work without a loaded page.
    doc->UnloadPage(0, true);
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
    EXPECT_EQ((std::vector<int>{4, 6}), AnnotNumbers(*doc, 0));
}

// A batch removes every record on undo and adds them back on redo: each where it stood in Annots,
// the elements in list order.
TEST(PdfCommentUndoRedoCmdTest, BatchOfThreeInListOrder)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenThreeComments(dir);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // The comments exist already, so the command only records them as added; nothing is added
    // until undo has removed them and redo runs. The test never deletes the command after pushing
    // it.
    auto* command = new PdfCommentUndoRedoCmd(doc.get(), PdfCommentUndoRedoCmd::kAdd);
    // An order unlike that of Annots, so the two rules can be told apart: after redo Annots reads
    // 4, 5, 6 again, while the elements follow the batch as 6, 4, 5.
    for (int id : {6, 4, 5})
        command->batch.push_back(page->GetAnnotManager()->GetCommentRecordById(id));
    page->PushUndoCommand(command);

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_TRUE(AnnotNumbers(*doc, 0).empty());
    EXPECT_TRUE(ElementNumbers(*page).empty());
    // A page left without annotations must still give a file that passes the check.
    SaveAndCheck(*doc, dir, "none.pdf");

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
    EXPECT_EQ((std::vector<int>{4, 5, 6}), AnnotNumbers(*doc, 0));
    EXPECT_EQ((std::vector<int>{6, 4, 5}), ElementNumbers(*page));
    const std::string out = SaveAndCheck(*doc, dir, "back.pdf");
    EXPECT_EQ((std::vector<int>{4, 5, 6}), annottest::QpdfAnnotRefs(out, 3));
}

// An update whose page is no longer loaded goes through a temporary page: the step still
// changes the document's annotation, single or batch.
TEST(PdfCommentUndoRedoCmdTest, UpdatesOnAPageNoLongerLoadedGoThroughATemporaryPage)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenThreeComments(dir);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // Kept as the state before the edit: it is the expected value later and the old record of the
    // batch.
    const PdfPageComment::Data original = page->GetAnnotManager()->GetCommentRecordById(4);
    PdfPageComment::Data d = original;
    d.contents = "changed";
    ASSERT_TRUE(page->GetAnnotManager()->UpdateComment(d, true));

    // This command is never pushed; the test owns it and runs it by hand. The manager holds just
    // the single update made above.
    auto batch = std::make_unique<PdfCommentUndoRedoCmd>(doc.get(), PdfCommentUndoRedoCmd::kUpdate);
    PdfPageComment::Data other = page->GetAnnotManager()->GetCommentRecordById(5);
    // The old records have to be copied before `other` is changed on the next line, or undo would
    // write the new text back.
    batch->oldBatch = {original, other};
    other.contents = "batch";
    batch->batch = {d, other};
    doc->UnloadPage(0, true);
    // Looks the object up afresh on each call, since no page is loaded that could be asked.
    auto contents = [&](int number) {
        return FzObject::LoadObject(doc->GetLibraryDocument(), number, 0).DictGet("Contents").ToPdfString().ToUtf8();
    };

    // Comment 4 already holds "changed" from the single update, so the text of 5 is what shows
    // that the redo took effect.
    EXPECT_EQ(1, batch->Redo());
    EXPECT_EQ("batch", contents(5));
    EXPECT_EQ(1, batch->Undo());
    EXPECT_EQ(original.contents, contents(4));
    EXPECT_EQ(1, batch->Redo());
    EXPECT_EQ("changed", contents(4));
    // The batch left comment 4 at "changed", and the manager's one step now takes it back to the
    // original. With that its undo list is empty, which confirms that running the batch by hand
    // recorded nothing.
    EXPECT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_FALSE(doc->GetUndoRedoManager()->CanUndo());
    EXPECT_TRUE(doc->GetUndoRedoManager()->CanRedo());
    EXPECT_EQ(original.contents, contents(4));
    EXPECT_FALSE(doc->GetLoadedPage(0));
    SaveAndCheck(*doc, dir, "undone.pdf");
}

TEST(PdfCommentUndoRedoCmdTest, StateReplyKeepsItsObjectNumber)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenThreeComments(dir);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageComment::ReplyData reply;
    reply.author = "Lead";
    reply.stateModel = 2;
    reply.state = 1;
    // The call fills in the caller's record: objectNumber for the new annotation and inReplyTo for
    // the comment it answers. The number lies above 6 because 4 to 6 are taken by the comments.
    ASSERT_TRUE(page->GetAnnotManager()->AddCommentStateReply(6, reply));
    const int number = reply.objectNumber;
    ASSERT_GT(number, 6);
    EXPECT_EQ(6u, reply.inReplyTo);
    const std::vector<PdfPageComment::ReplyData> states = page->GetAnnotManager()->GetStateReplies(6);
    ASSERT_EQ(1u, states.size());
    EXPECT_EQ(1, states[0].state);
    const FzObject dict = FzObject::LoadObject(doc->GetLibraryDocument(), number, 0);
    EXPECT_EQ(30, dict.DictGet("F").ToInt());
    EXPECT_TRUE(dict.DictGet("StateModel").IsString());
    // State 1 in model 2 is written to the dictionary as this text, and reads back as 1 through
    // GetStateReplies.
    EXPECT_EQ("Accepted", dict.DictGet("State").ToPdfString().ToUtf8());
    // A reply is no comment of its own.
    EXPECT_EQ((std::vector<int>{4, 5, 6}), ElementNumbers(*page));

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_TRUE(page->GetAnnotManager()->GetStateReplies(6).empty());
    EXPECT_EQ((std::vector<int>{4, 5, 6}), AnnotNumbers(*doc, 0));
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
    // Redo brings back the same object at the end of Annots instead of making a new one, so a
    // number noted before the undo still finds the reply.
    EXPECT_EQ((std::vector<int>{4, 5, 6, number}), AnnotNumbers(*doc, 0));
    const std::vector<PdfPageComment::ReplyData> again = page->GetAnnotManager()->GetStateReplies(6);
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ(number, again[0].objectNumber);
    const std::string out = SaveAndCheck(*doc, dir, "reply.pdf");
    EXPECT_EQ((std::vector<int>{4, 5, 6, number}), annottest::QpdfAnnotRefs(out, 3));
}

TEST(PdfCommentUndoRedoCmdTest, TextReplyUpdateAndDelete)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenThreeComments(dir);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    PdfPageComment::ReplyData reply;
    reply.contents = "first";
    ASSERT_TRUE(page->GetAnnotManager()->AddCommentTextReply(4, reply));
    // Copied after the add, so it carries the object number by which the update finds its reply.
    PdfPageComment::ReplyData changed = reply;
    changed.contents = "second";
    ASSERT_TRUE(page->GetAnnotManager()->UpdateCommentTextReply(changed));
    PdfPageComment::ReplyData missing;
    missing.objectNumber = 99;
    EXPECT_FALSE(page->GetAnnotManager()->UpdateCommentTextReply(missing));
    // One step for the add and one for the update: the failed update of 99 must leave none, or the
    // next undo would not reach the text change.
    ASSERT_EQ(2u, undo->GetUndoCount());

    ASSERT_EQ(1, undo->Undo());
    EXPECT_EQ("first", page->GetAnnotManager()->GetReplyData(reply.objectNumber).contents);
    ASSERT_EQ(1, undo->Redo());
    EXPECT_EQ("second", page->GetAnnotManager()->GetReplyData(reply.objectNumber).contents);

    ASSERT_TRUE(page->GetAnnotManager()->DeleteCommentTextReply(reply.objectNumber));
    EXPECT_TRUE(page->GetAnnotManager()->GetTextReplies(4).empty());
    ASSERT_EQ(1, undo->Undo());
    // The reply returns with its old number and its link to comment 4, so the records held from
    // before the delete still fit.
    const std::vector<PdfPageComment::ReplyData> back = page->GetAnnotManager()->GetTextReplies(4);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(reply.objectNumber, back[0].objectNumber);
    EXPECT_EQ(4, back[0].commentObjectNumber);
}

// A text marker reports success in both directions but touches neither Annots nor the elements. A
// kind the command does not know, here 7, reports 0 both ways, so a caller can tell the two apart.
TEST(PdfCommentUndoRedoCmdTest, TextMarkerAloneChangesNothing)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenThreeComments(dir);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfCommentUndoRedoCmd marker(doc.get(), PdfCommentUndoRedoCmd::kTextEdit);
    marker.pageId = page->GetObjectId();
    marker.commentId = 4;
    EXPECT_EQ(1, marker.Undo());
    EXPECT_EQ(1, marker.Redo());
    EXPECT_EQ((std::vector<int>{4, 5, 6}), AnnotNumbers(*doc, 0));
    EXPECT_EQ((std::vector<int>{4, 5, 6}), ElementNumbers(*page));
    PdfCommentUndoRedoCmd unknown(doc.get(), 7);
    EXPECT_EQ(0, unknown.Undo());
    EXPECT_EQ(0, unknown.Redo());
}

// Records from a hostile caller: an id that names the catalog, a free object or a comment already
// listed never enters Annots.
TEST(PdfCommentUndoRedoCmdTest, AddPutsBackOnlyCommentAnnotations)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenThreeComments(dir);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // 4 is on the page already: listing it again would show it twice.
    for (uint64_t id : {uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{4}, uint64_t{9999}, uint64_t{0x7fffffff}}) {
        PdfPageComment::Data d;
        d.id = id;
        // Subtype and page are plausible for each record, so the id alone is what makes the
        // command refuse it.
        d.subtype = PdfPageComment::kSquare;
        d.pageId = page->GetObjectId();
        // Undoing a delete is the way an annotation gets put back, so Undo is what tries to add
        // the id here. Each command is run directly and stays out of the undo manager.
        PdfCommentUndoRedoCmd command(doc.get(), PdfCommentUndoRedoCmd::kDelete);
        command.comment = d;
        EXPECT_EQ(0, command.Undo()) << id;
    }
    // Checked once after the six attempts: a single id let through would show as an extra entry or
    // a second 4.
    EXPECT_EQ((std::vector<int>{4, 5, 6}), AnnotNumbers(*doc, 0));
}
