// What FOLVANE_Undo and FOLVANE_Redo report for comment steps, and the files they leave: each
// state saved is checked by qpdf, and its page lists the expected annotations by number.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "annot/PdfCommentUndoRedoCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

using folvane::PdfCommentUndoRedoCmd;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageComment;

namespace {

// Makes comment steps on a one-page document, undoes and redoes them, and checks both the report
// each call returns and the annotations left in a saved file. InfoPtr destroys the returned info,
// Read copies its contents into a Reported, and SavedAnnots saves the document and has qpdf list
// the page's annotations. Steps come back newest first, so the expected reports run against the
// order in which the steps were made. In these fixtures the page is object 3 and its first
// annotation object 4, which is where those literals come from.
struct InfoCloser {
    void operator()(folvane_undo_info_s* info) const { FOLVANE_DestroyUndoInfo(info); }
};
using InfoPtr = std::unique_ptr<folvane_undo_info_s, InfoCloser>;

folvane_document HandleOf(PdfDocument* doc)
{
    // The handle is the document pointer itself; the test's unique_ptr goes on owning the
    // document.
    return reinterpret_cast<folvane_document>(doc);
}

struct Reported {
    // Both start at -1 because 0 is a real operation, the add; a getter that wrote nothing would
    // then show up.
    int32_t target = -1;
    int32_t operation = -1;
    std::vector<FOLVANE_UNDO_OBJECT_INFO_s> objects;
};

Reported Read(folvane_undo_info info)
{
    Reported r;
    EXPECT_EQ(1, FOLVANE_GetUndoOpTarget(info, &r.target));
    EXPECT_EQ(1, FOLVANE_GetUndoOpType(info, &r.operation));
    // The list is fetched in two calls: the first, with no buffer, returns the count that sizes
    // the vector, and the second fills it.
    r.objects.resize(FOLVANE_GetUndoObjectInfoList(info, nullptr, 0));
    FOLVANE_GetUndoObjectInfoList(info, r.objects.data(), static_cast<uint32_t>(r.objects.size()));
    return r;
}

std::vector<int> SavedAnnots(PdfDocument& doc, fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string out = dir.File(name);
    // These are EXPECT checks since the helper returns a value; a failed save is recorded and the
    // list is still read.
    EXPECT_EQ(0, FOLVANE_SaveDoc(HandleOf(&doc), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    return annottest::QpdfAnnotRefs(out, 3);
}

} // namespace

TEST(FolvaneUndoCommentApiTest, AddAndDeleteReportTheComment)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", "/MediaBox [0 0 612 792]", {"<< /Type /Annot /Subtype /Circle /Rect [10 10 60 60] >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageComment::Data d;
    d.subtype = PdfPageComment::kSquare;
    d.rect = folvane::PdfRect{100, 100, 200, 200};
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(d, true));
    // The add fills in the id of the data passed to it, and the low 32 bits of that id are the
    // object number.
    const int added = static_cast<int>(d.id & 0xffffffffu);
    // The new comment brings a popup annotation with an object number of its own, which must come
    // and go together with the comment.
    const int popup = folvane::FzObject::LoadObject(doc->GetLibraryDocument(), added, 0).DictGet("Popup").GetObjectNumber();
    ASSERT_GT(popup, added);
    // Object 4 is the circle from the fixture, so this delete acts on another comment than the add
    // did.
    ASSERT_TRUE(page->GetAnnotManager()->DeleteComment(4, true));

    {
        InfoPtr info(FOLVANE_Undo(HandleOf(doc.get())));
        ASSERT_TRUE(info);
        const Reported r = Read(info.get());
        EXPECT_EQ(1, r.target);
        // The report names the recorded command, not its reversal: undoing a delete gives 1, for
        // delete.
        EXPECT_EQ(1, r.operation);
        ASSERT_EQ(1u, r.objects.size());
        EXPECT_EQ(4, r.objects[0].objectId.objNum);
        EXPECT_EQ(3, r.objects[0].pageId.objNum);
    }
    // With the circle back, the page again holds all three: the circle, the square and the
    // square's popup.
    EXPECT_EQ((std::vector<int>{4, added, popup}), SavedAnnots(*doc, dir, "undo-delete.pdf"));
    {
        InfoPtr info(FOLVANE_Undo(HandleOf(doc.get())));
        ASSERT_TRUE(info);
        const Reported r = Read(info.get());
        EXPECT_EQ(1, r.target);
        // An add is reported as 0, and it names the square alone, without its popup.
        EXPECT_EQ(0, r.operation);
        ASSERT_EQ(1u, r.objects.size());
        EXPECT_EQ(added, r.objects[0].objectId.objNum);
    }
    // Undoing the add takes the popup off the page as well; were it left behind, its number would
    // still be listed here.
    EXPECT_EQ((std::vector<int>{4}), SavedAnnots(*doc, dir, "undo-add.pdf"));
    // Redo reports the same command: still an add.
    InfoPtr redo(FOLVANE_Redo(HandleOf(doc.get())));
    ASSERT_TRUE(redo);
    EXPECT_EQ(0, Read(redo.get()).operation);
    EXPECT_EQ((std::vector<int>{4, added, popup}), SavedAnnots(*doc, dir, "redo-add.pdf"));
}

// A text edit's composite reports its marker: the comment, as modified.
TEST(FolvaneUndoCommentApiTest, TextEditCompositeReportsItsMarker)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", "/MediaBox [0 0 612 792]",
        {"<< /Type /Annot /Subtype /FreeText /Rect [100 100 200 150] /DA (/Helv 12 Tf 0 g) >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // The marker is handed to the composite and the composite to the page; the test deletes
    // neither.
    auto* composite = new folvane::PdfCompositeUndoRedoCmd();
    auto* marker = new PdfCommentUndoRedoCmd(doc.get(), PdfCommentUndoRedoCmd::kTextEdit);
    // No text is really edited, so the ids the report needs are set by hand: the page's object id
    // and comment 4.
    marker->pageId = page->GetObjectId();
    marker->commentId = 4;
    composite->Append(marker);
    page->PushUndoCommand(composite);

    InfoPtr info(FOLVANE_Undo(HandleOf(doc.get())));
    ASSERT_TRUE(info);
    const Reported r = Read(info.get());
    EXPECT_EQ(1, r.target);
    // Operation 2 is a modification, and the redo below must report the same.
    EXPECT_EQ(2, r.operation);
    ASSERT_EQ(1u, r.objects.size());
    EXPECT_EQ(4, r.objects[0].objectId.objNum);
    EXPECT_EQ(3, r.objects[0].pageId.objNum);
    InfoPtr again(FOLVANE_Redo(HandleOf(doc.get())));
    ASSERT_TRUE(again);
    EXPECT_EQ(2, Read(again.get()).operation);
    // The marker changes nothing on the page, so after undo and redo the file still lists just the
    // one comment.
    EXPECT_EQ((std::vector<int>{4}), SavedAnnots(*doc, dir, "marker.pdf"));
}

TEST(FolvaneUndoCommentApiTest, RepliesReportStateOrText)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", "/MediaBox [0 0 612 792]", {"<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // The text reply is added first and the state reply second, so the undo loop below meets the
    // state reply first.
    PdfPageComment::ReplyData text;
    text.contents = "ok";
    ASSERT_TRUE(page->GetAnnotManager()->AddCommentTextReply(4, text));
    PdfPageComment::ReplyData state;
    state.stateModel = 1;
    state.state = 1;
    ASSERT_TRUE(page->GetAnnotManager()->AddCommentStateReply(4, state));

    // Each pair holds the expected target, 2 for a state reply and 3 for a text reply, and the
    // object number that the add wrote into the reply data.
    for (const auto& expected : {std::make_pair(2, state.objectNumber), std::make_pair(3, text.objectNumber)}) {
        InfoPtr info(FOLVANE_Undo(HandleOf(doc.get())));
        ASSERT_TRUE(info);
        const Reported r = Read(info.get());
        EXPECT_EQ(expected.first, r.target);
        EXPECT_EQ(0, r.operation);
        ASSERT_EQ(1u, r.objects.size());
        EXPECT_EQ(expected.second, r.objects[0].objectId.objNum);
    }
    // Both replies are annotations of the page too; once they are undone the original note alone
    // remains.
    EXPECT_EQ((std::vector<int>{4}), SavedAnnots(*doc, dir, "replies-undone.pdf"));
}
