// The change notices through the interface: a client set on a document is told of every step
// the history takes, undoes or redoes, with the page it happened on, and of saving; a client
// taken away, or replaced, hears nothing more; a document closed with its client set lets it go.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneDocumentHandle.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"

using folvane::PdfDocument;
using folvane::PdfPageComment;

namespace {

struct Recorder : FOLVANE_DOC_CHANGE_CLIENT_s {
    struct Told {
        uint32_t kinds;
        FOLVANE_OBJECT_ID_s page;
    };
    Recorder() { changed = &Recorder::Changed; }
    static void Changed(FOLVANE_DOC_CHANGE_CLIENT_s* client, uint32_t kinds, FOLVANE_OBJECT_ID_s page)
    {
        static_cast<Recorder*>(client)->told.push_back(Told{kinds, page});
    }
    // Exactly one notice since the last call, of the kinds and page; forgets it.
    void ExpectOne(uint32_t kinds, int32_t page, const char* what)
    {
        ASSERT_EQ(1u, told.size()) << what;
        EXPECT_EQ(kinds, told[0].kinds) << what;
        EXPECT_EQ(page, told[0].page.objNum) << what;
        EXPECT_EQ(0, told[0].page.genNum) << what;
        told.clear();
    }
    std::vector<Told> told;
};

struct InfoCloser {
    void operator()(folvane_undo_info_s* info) const { FOLVANE_DestroyUndoInfo(info); }
};
using InfoPtr = std::unique_ptr<folvane_undo_info_s, InfoCloser>;

} // namespace

TEST(FolvaneDocChangeApiTest, ClientHearsStepsUndoRedoAndSavesUntilTakenAway)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", "/MediaBox [0 0 612 792]", {});
    ASSERT_TRUE(doc);
    const folvane_document handle = folvane::HandleOf(doc.get());
    Recorder first;
    ASSERT_EQ(1, FOLVANE_SetDocChangeClient(handle, &first));

    folvane::PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageComment::Data d;
    d.subtype = PdfPageComment::kSquare;
    d.rect = folvane::PdfRect{100, 100, 200, 200};
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(d, true));
    // The page dictionary is object 3.
    first.ExpectOne(FOLVANE_DOC_CHANGE_ANNOTATIONS, 3, "add");
    InfoPtr(FOLVANE_Undo(handle));
    first.ExpectOne(FOLVANE_DOC_CHANGE_ANNOTATIONS, 3, "undo");
    InfoPtr(FOLVANE_Redo(handle));
    first.ExpectOne(FOLVANE_DOC_CHANGE_ANNOTATIONS, 3, "redo");
    ASSERT_EQ(0, FOLVANE_SaveDoc(handle, dir.File("saved.pdf").c_str()));
    first.ExpectOne(FOLVANE_DOC_CHANGE_SAVED, 0, "save");

    // Another client takes the place of the first; none hears nothing.
    Recorder second;
    ASSERT_EQ(1, FOLVANE_SetDocChangeClient(handle, &second));
    InfoPtr(FOLVANE_Undo(handle));
    EXPECT_TRUE(first.told.empty());
    second.ExpectOne(FOLVANE_DOC_CHANGE_ANNOTATIONS, 3, "undo for the second");
    ASSERT_EQ(1, FOLVANE_SetDocChangeClient(handle, nullptr));
    InfoPtr(FOLVANE_Redo(handle));
    EXPECT_TRUE(second.told.empty());

    // A record without a function is told nothing and breaks nothing.
    FOLVANE_DOC_CHANGE_CLIENT_s empty{};
    ASSERT_EQ(1, FOLVANE_SetDocChangeClient(handle, &empty));
    InfoPtr(FOLVANE_Undo(handle));

    // Closed with a client set: the document lets its observer go (ASan sees a leak otherwise).
    ASSERT_EQ(1, FOLVANE_SetDocChangeClient(handle, &second));
    FOLVANE_CloseDoc(folvane::HandleOf(doc.release()));
    EXPECT_TRUE(second.told.empty());
}
