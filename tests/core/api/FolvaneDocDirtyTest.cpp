// Whether a document holds edits no file has yet: every kind of edit raises it (also the ones
// that live outside the pages, and their undo and redo), a save that succeeded lowers it, a
// save that failed does not. On real TeX output.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DecorationApiTestSupport.h"
#include "FzDocTestSupport.h"
#include "api/FolvaneAttachmentApi.h"
#include "api/FolvaneBackgroundApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneOutlineApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneTextBlockApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "resources/PdfFontService.h"

using folvane::PdfDocument;

namespace {

class FolvaneDocDirtyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

std::unique_ptr<PdfDocument> Open(const std::string& path)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

folvane_document HandleOf(PdfDocument* doc)
{
    return reinterpret_cast<folvane_document>(doc);
}

std::vector<int32_t> Ints(const std::string& ascii)
{
    return std::vector<int32_t>(ascii.begin(), ascii.end());
}

int32_t ReplaceAll(folvane_document d, const std::string& from, const std::string& to)
{
    const std::vector<int32_t> query = Ints(from);
    const std::vector<int32_t> with = Ints(to);
    const FOLVANE_TEXT_FIND_OPTIONS_s whole = {1, 1, 0};
    return FOLVANE_ReplaceAllTextInTextBlock(d, 0, query.data(), static_cast<uint32_t>(query.size()), with.data(),
                                             static_cast<uint32_t>(with.size()), &whole);
}

void UndoStep(folvane_document d)
{
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(d));
}

void RedoStep(folvane_document d)
{
    FOLVANE_DestroyUndoInfo(FOLVANE_Redo(d));
}

std::string PageText(const std::string& pdf)
{
    return fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", pdf, "-"}).output;
}

struct DocEdit {
    const char* name;
    const char* file;
    // Makes one recorded edit of the document (not of a page's content); true when it did.
    std::function<bool(folvane_document, const fzdoctest::TempDir&)> edit;
};

} // namespace

// Edits kept outside the page content: each one, its undo and its redo leave the document
// with unsaved edits until a save succeeds.
TEST_F(FolvaneDocDirtyTest, DocumentLevelEditsAndTheirUndoRedoMarkTheDocumentUntilSaved)
{
    const std::vector<DocEdit> edits = {
        {"add attachment", "makeindex.pdf",
         [](folvane_document d, const fzdoctest::TempDir& dir) {
             const std::string data = dir.File("notes.txt");
             fzdoctest::WriteFile(data, "attached notes\n");
             FOLVANE_OBJECT_ID_s id = {};
             return FOLVANE_AddAttachment(d, data.c_str(), "notes.txt", "notes", &id) == 1;
         }},
        {"delete all outline items", "byrne-latex.pdf",
         [](folvane_document d, const fzdoctest::TempDir&) { return FOLVANE_DeleteAllOutlineItems(d) == 1; }},
        {"rename outline item", "dvipdfmx.pdf",
         [](folvane_document d, const fzdoctest::TempDir&) {
             FOLVANE_OBJECT_ID_s first = {};
             return FOLVANE_GetFirstOutlineItemId(d, &first) == 1 &&
                    FOLVANE_UpdateOutlineItemTitle(d, &first, "Renamed") == 1;
         }},
    };
    for (const DocEdit& c : edits) {
        SCOPED_TRACE(c.name);
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = Open(fzdoctest::CorpusFile(c.file));
        ASSERT_NE(nullptr, doc);
        const folvane_document d = HandleOf(doc.get());
        ASSERT_EQ(0, FOLVANE_IsDocDirty(d));
        ASSERT_TRUE(c.edit(d, dir));
        EXPECT_EQ(1, FOLVANE_CanUndo(d));
        EXPECT_EQ(1, FOLVANE_IsDocDirty(d));

        const std::string out = dir.File("saved.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        EXPECT_EQ(0, FOLVANE_IsDocDirty(d));

        UndoStep(d);
        EXPECT_EQ(1, FOLVANE_IsDocDirty(d));
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
        EXPECT_EQ(0, FOLVANE_IsDocDirty(d));
        RedoStep(d);
        EXPECT_EQ(1, FOLVANE_IsDocDirty(d));
    }
}

// A change of the page list leaves no undo step, and the pages it touches are not kept loaded.
TEST_F(FolvaneDocDirtyTest, PageListChangeMarksTheDocumentUntilSaved)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = Open(fzdoctest::CorpusFile("makeindex.pdf"));
    ASSERT_NE(nullptr, doc);
    const folvane_document d = HandleOf(doc.get());
    ASSERT_EQ(1, FOLVANE_SetPageRotate(d, 0, FOLVANE_PAGE_ROTATE_90));
    EXPECT_EQ(0, FOLVANE_CanUndo(d));
    EXPECT_EQ(1, FOLVANE_IsDocDirty(d));
    const std::string out = dir.File("turned.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
    EXPECT_EQ(0, FOLVANE_IsDocDirty(d));
}

// Page content written by a save is no longer pending; a save that fails keeps it pending, and
// an edit after the save marks the page (and the forms the chain passes) again.
TEST_F(FolvaneDocDirtyTest, SavingClearsEditedPagesOnlyWhenTheSaveSucceeds)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = Open(fzdoctest::CorpusFile("makeindex.pdf"));
    ASSERT_NE(nullptr, doc);
    const folvane_document d = HandleOf(doc.get());
    FOLVANE_SetTextBlockGranularity(d, 3);
    ASSERT_EQ(2, ReplaceAll(d, "program", "margorp"));
    ASSERT_EQ(1, FOLVANE_IsPageDirty(d, 0));
    ASSERT_EQ(1, FOLVANE_IsDocDirty(d));

    const std::string nowhere = dir.File("no-such-folder") + "/out.pdf";
    EXPECT_NE(0, FOLVANE_SaveDoc(d, nowhere.c_str()));
    EXPECT_EQ(1, FOLVANE_IsPageDirty(d, 0));
    EXPECT_EQ(1, FOLVANE_IsDocDirty(d));

    const std::string first = dir.File("first.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, first.c_str()));
    EXPECT_EQ(0, FOLVANE_IsPageDirty(d, 0));
    EXPECT_EQ(0, FOLVANE_IsDocDirty(d));
    EXPECT_TRUE(fzdoctest::QpdfChecks(first));
    EXPECT_NE(std::string::npos, PageText(first).find("margorp"));

    // The next edit of the same page is pending again and reaches the next file.
    ASSERT_EQ(2, ReplaceAll(d, "margorp", "prog"));
    EXPECT_EQ(1, FOLVANE_IsPageDirty(d, 0));
    EXPECT_EQ(1, FOLVANE_IsDocDirty(d));
    const std::string second = dir.File("second.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, second.c_str()));
    EXPECT_EQ(0, FOLVANE_IsDocDirty(d));
    EXPECT_TRUE(fzdoctest::QpdfChecks(second));
    const std::string text = PageText(second);
    EXPECT_EQ(std::string::npos, text.find("margorp")) << text;

    // What the caller marks itself stays marked: a save does not take that back.
    FOLVANE_SetDocDirty(d);
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, second.c_str()));
    EXPECT_EQ(1, FOLVANE_IsDocDirty(d));
}

// A decoration written through a temporary page, or into a loaded page that is read again
// after it, leaves no page marked: the document still holds edits no file has.
TEST_F(FolvaneDocDirtyTest, BackgroundOnLoadedAndUnloadedPagesMarksTheDocument)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = Open(fzdoctest::CorpusFile("dvipdfmx.pdf"));
    ASSERT_NE(nullptr, doc);
    const folvane_document d = HandleOf(doc.get());
    FOLVANE_BACKGROUND_INFO_s info = decotest::RedCentred<FOLVANE_BACKGROUND_INFO_s>();
    info.relativeScale = 1.0f;
    folvane_background_settings settings = FOLVANE_CreateBackgroundSettings(&info);
    ASSERT_NE(nullptr, settings);
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "loaded page" : "page not loaded");
        if (loaded)
            ASSERT_NE(nullptr, doc->LoadPage(1));
        ASSERT_EQ(0, FOLVANE_IsDocDirty(d));
        ASSERT_EQ(1, FOLVANE_AddBackground(d, loaded ? 1 : 2, settings, 1));
        EXPECT_EQ(1, FOLVANE_IsDocDirty(d));
        const std::string out = dir.File(loaded ? "loaded.pdf" : "unloaded.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
        EXPECT_EQ(0, FOLVANE_IsDocDirty(d));
    }
    FOLVANE_DestroyBackgroundSettings(settings);
}
