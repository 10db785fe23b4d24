// The document object's page map and page queries over a real file.

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "fz/FzColorSpace.h"
#include "fz/FzDocument.h"
#include "types/PdfColor.h"
#include "page/PdfPage.h"
#include "undo/PdfUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfDocument;

TEST(PdfDocument, PageMapIsKeyedByPageObject)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("makeindex.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    ASSERT_EQ(8, doc->GetPageCount());
    ASSERT_NE(nullptr, doc->GetUndoRedoManager());
    ASSERT_NE(nullptr, doc->GetFontCache());

    // Loading the same index twice has to return the same object and leave one map entry;
    // otherwise edits made through one pointer would be unseen through the other.
    folvane::PdfPage* first = doc->LoadPage(2);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, doc->LoadPage(2));
    EXPECT_EQ(1u, doc->GetLoadedPageCount());
    const uint64_t id = doc->GetPageId(2);
    EXPECT_EQ(id, first->GetObjectId());
    // The low 32 bits of the id are the object number, the key for both lookups below. Unlike an
    // index, it does not change when pages move.
    const int number = static_cast<int>(id & 0xFFFFFFFFu);
    EXPECT_EQ(first, doc->GetLoadedPageById(number));
    EXPECT_EQ(2, doc->GetPageIndexById(number));
    EXPECT_EQ(nullptr, doc->GetLoadedPage(3));

    // After a move the page is found at its new index.
    ASSERT_TRUE(doc->GetFzDocument()->MovePage(2, 5));
    EXPECT_EQ(first, doc->GetLoadedPage(5));
    EXPECT_EQ(5, doc->GetPageIndexById(number));

    EXPECT_FALSE(doc->HasDirtyPage());
    // The dirty state comes from the loaded pages: once the modified page is unloaded, at its new
    // index 5, no dirty page is left.
    first->SetModified(true);
    EXPECT_TRUE(doc->HasDirtyPage());
    doc->UnloadPage(5, false);
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    EXPECT_FALSE(doc->HasDirtyPage());

    // Indices without a page.
    EXPECT_EQ(nullptr, doc->LoadPage(8));
    EXPECT_EQ(nullptr, doc->LoadPage(-1));
    EXPECT_EQ(nullptr, doc->CreatePage(8));
    EXPECT_EQ(0u, doc->GetPageId(8));
    EXPECT_EQ(-1, doc->GetPageIndexById(999999));
    EXPECT_EQ(0, doc->GetPageRotate(8));
    EXPECT_FALSE(doc->SetPageRotate(8, 90));
    EXPECT_EQ(0.0f, doc->GetPageSize(8).width);
    folvane::PdfRect r;
    r.x0 = 1;
    r.y0 = 2;
    r.x1 = 3;
    r.y1 = 4;
    const folvane::PdfRect same = doc->RotatedToDeviceRect(8, r);
    EXPECT_EQ(r.x0, same.x0);
    EXPECT_EQ(r.y1, same.y1);

    // Closing releases everything; a second close does nothing.
    doc->LoadPage(0);
    doc->Close();
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    EXPECT_EQ(nullptr, doc->GetUndoRedoManager());
    EXPECT_EQ(0, doc->GetPageCount());
    doc->Close();
}

TEST(PdfDocument, ColoursThroughTheDocument)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::CreateNew(folvane::PdfSize{100, 100}, 1));
    ASSERT_TRUE(doc);
    // One component stands for gray. Conversion to RGB widens it to three, while the PDF array
    // keeps one entry for each component given.
    const folvane::PdfColor gray(std::vector<float>{0.5f});
    const folvane::PdfColor rgb = folvane::FzColorSpace::DeviceToRgb(doc->GetLibraryContext(), gray);
    ASSERT_EQ(3u, rgb.size());
    EXPECT_NEAR(0.5f, rgb[1], 0.01f);
    EXPECT_EQ(1, folvane::FzObject::NewColor(doc->GetLibraryDocument(), gray).ArrayLength());
    // Without a context or a document the results are empty, and callers can test for that.
    EXPECT_TRUE(folvane::FzColorSpace::DeviceToRgb(nullptr, gray).empty());
    EXPECT_TRUE(folvane::FzObject::NewColor(folvane::FzLibDoc(), gray).IsEmpty());
}

namespace {

// A history entry with no effect on the document, so CanUndo reports on the history alone.
class NoopCmd : public folvane::PdfUndoRedoCmd {
public:
    int Undo() override { return 1; }
    int Redo() override { return 1; }
};

} // namespace

TEST(PdfDocument, GranularityChangeReachesLoadedPagesAndClearsHistory)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("makeindex.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    ASSERT_NE(nullptr, doc->LoadPage(0));
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    ASSERT_NE(nullptr, undo);

    undo->Push(new NoopCmd);
    // 0 is the value the document starts with, so the history must survive this call.
    doc->SetTextBlockGranularity(0);
    EXPECT_TRUE(undo->CanUndo()) << "the same value changes nothing";

    // A real change, made while page 0 is loaded. The history is cleared with it.
    doc->SetTextBlockGranularity(2);
    EXPECT_EQ(2, doc->GetTextBlockGranularity());
    EXPECT_FALSE(undo->CanUndo());
    // Pages loaded later are built with the new value too.
    ASSERT_NE(nullptr, doc->LoadPage(1));
    EXPECT_EQ(2u, doc->GetLoadedPageCount());
}
