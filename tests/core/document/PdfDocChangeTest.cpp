// Change notices: every step the history takes, undoes or redoes tells the document's observers
// once what changed and on which page; so do the page-list operations and saving. An observer
// that was removed hears nothing.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFieldEditor.h"
#include "annot/PdfLinkEditor.h"
#include "OnePageDocument.h"
#include "annot/PdfPageComment.h"
#include "annot/PdfPageField.h"
#include "annot/PdfPageLink.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "element/PdfPageImage.h"
#include "model/PdfDocChange.h"
#include "page/PdfPage.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextStyle.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfDocChange;
using folvane::PdfPage;
using folvane::PdfRect;

namespace {

// Keeps a copy of each notice in the order it arrives, so a check can look at how many came as
// well as at what each one held.
struct Recorder : folvane::PdfDocObserver {
    void OnDocumentChanged(const PdfDocChange& change) override { changes.push_back(change); }
    // Exactly one notice since the last call, of the kind and page; forgets it.
    void ExpectOne(uint32_t kinds, uint64_t page, const char* what)
    {
        // A fatal failure leaves only this method and skips the clear, so any surplus notices stay
        // in the list and the next check fails on them too.
        ASSERT_EQ(1u, changes.size()) << what;
        EXPECT_EQ(kinds, changes[0].kinds) << what;
        EXPECT_EQ(page, changes[0].pageId) << what;
        changes.clear();
    }
    std::vector<PdfDocChange> changes;
};

// A 2 x 2 RGB image XObject.
std::string ImageObject()
{
    // The length is given because the data holds zero bytes; without it the string would end at
    // the first of them. 2 x 2 pixels of 3 bytes make the 12 that /Length states.
    const std::string pixels("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    return "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
           "/BitsPerComponent 8 /Length 12 >>\nstream\n" + pixels + "\nendstream";
}

class PdfDocChangeTest : public ::testing::Test {
protected:
    // Runs once, ahead of the suite's tests, because the text step needs a font by name.
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
    void SetUp() override
    {
        // The resources name the image as object 5, so the extra object has to get that number for
        // the page to have an image to delete.
        m_doc.reset(new pagetest::OnePageDocument("changes.pdf", "/MediaBox [0 0 612 792]",
                                                  "q 20 0 0 20 10 10 cm /Im0 Do Q",
                                                  "<< /XObject << /Im0 5 0 R >> >>", {ImageObject()}));
        ASSERT_NE(nullptr, m_doc->Page());
        // Registered once the document is open, so notices from opening it are not in the list.
        m_doc->Doc()->AddObserver(&m_seen);
    }
    // Runs even when SetUp failed, hence the null checks. m_seen is declared after m_doc and so
    // destroyed before it; removing it here keeps the document from holding a dead observer.
    void TearDown() override
    {
        if (m_doc && m_doc->Doc())
            m_doc->Doc()->RemoveObserver(&m_seen);
    }
    PdfPage& Page() const { return *m_doc->Page(); }
    folvane::PdfUndoRedoManager& Undo() const { return *m_doc->Doc()->GetUndoRedoManager(); }
    // The step just pushed was told once; so are its undo and its redo.
    void ExpectStepUndoRedo(uint32_t kinds, const char* what)
    {
        const uint64_t page = Page().GetObjectId();
        m_seen.ExpectOne(kinds, page, what);
        // Undo and Redo return 1 when a step was taken. The sequence ends with the step redone, so
        // the next edit starts from its result.
        ASSERT_EQ(1, Undo().Undo()) << what;
        m_seen.ExpectOne(kinds, page, what);
        ASSERT_EQ(1, Undo().Redo()) << what;
        m_seen.ExpectOne(kinds, page, what);
    }

    std::unique_ptr<pagetest::OnePageDocument> m_doc;
    Recorder m_seen;
};

} // namespace

TEST_F(PdfDocChangeTest, EditsTheirUndoAndRedoTellTheirPageOnce)
{
    folvane::PdfPageComment::Data comment;
    comment.subtype = folvane::PdfPageComment::kSquare;
    comment.rect = PdfRect{100, 100, 200, 150};
    comment.color = folvane::PdfColor(1, 0, 0);
    ASSERT_TRUE(Page().GetAnnotManager()->AddComment(comment, true));
    ExpectStepUndoRedo(PdfDocChange::kAnnotations, "comment");

    folvane::PdfPageField::Data field;
    field.kind = folvane::PdfPageField::kSignature;
    field.name = "Sig";
    field.rect = PdfRect{20, 100, 200, 140};
    ASSERT_TRUE(Page().GetAnnotManager()->GetFieldEditor()->AddPageField(field, true));
    ExpectStepUndoRedo(PdfDocChange::kFields, "field");

    folvane::PdfPageLink::Data link;
    link.rect = PdfRect{100, 600, 300, 640};
    link.action.kind = 18;
    link.action.uri = "https://example.org/a";
    ASSERT_TRUE(Page().GetAnnotManager()->GetLinkEditor()->AddLink(link));
    ExpectStepUndoRedo(PdfDocChange::kLinks, "link");

    ASSERT_EQ(1u, Page().GetImageElements().size());
    ASSERT_EQ(1, Page().DeleteImage(Page().GetImageElements()[0]->GetId()));
    ExpectStepUndoRedo(PdfDocChange::kPageContent, "image");

    folvane::PdfTextStyle style;
    style.fontName = "Helvetica";
    style.fontSize = 12;
    // The result is an index into GetTextBlocks(); a negative one means no block was added.
    const int index = Page().AddTextBlockAtPos(style, folvane::PdfPoint{100, 500});
    ASSERT_GE(index, 0);
    folvane::PdfTextBlock* block = Page().GetTextBlocks()[static_cast<size_t>(index)];
    // Drops whatever adding the block told, so only the notice of the text lines is counted below.
    m_seen.changes.clear();
    // Compared after the edit to show that both characters together make a single step, which one
    // undo takes back.
    const size_t steps = Undo().GetUndoCount();
    ASSERT_EQ(1, block->AddTextLines(Page().GetTextCursor(), {std::vector<uint32_t>{'a', 'b'}}));
    ASSERT_EQ(steps + 1, Undo().GetUndoCount());
    ExpectStepUndoRedo(PdfDocChange::kPageContent, "text");

    // A step that did nothing is not told.
    Undo().Clear();
    // With the history emptied, Undo returns 0 and the observer hears nothing.
    EXPECT_EQ(0, Undo().Undo());
    EXPECT_TRUE(m_seen.changes.empty());
}

TEST_F(PdfDocChangeTest, PageInsertAndDeleteTellTheirPageAndSaveTellsSaved)
{
    folvane::PdfDocument& doc = *m_doc->Doc();
    ASSERT_TRUE(doc.InsertPage(1, 300, 400));
    ASSERT_EQ(2, doc.GetPageCount());
    // The id can only be asked for after the insert; the document had one page, so the new one is
    // at index 1.
    const uint64_t added = doc.GetPageId(1);
    m_seen.ExpectOne(PdfDocChange::kPageList, added, "insert");

    ASSERT_TRUE(doc.AddPages(2, 0, 300, 400));
    ASSERT_EQ(2u, m_seen.changes.size());
    // Both pages go in at index 0, one after the other. The first one added is pushed to index 1
    // by the second, so the first notice carries the id now found at index 1.
    EXPECT_EQ(doc.GetPageId(1), m_seen.changes[0].pageId);
    EXPECT_EQ(doc.GetPageId(0), m_seen.changes[1].pageId);
    m_seen.changes.clear();

    // Read before the delete, since afterwards index 0 is a different page.
    const uint64_t first = doc.GetPageId(0);
    ASSERT_TRUE(doc.DeletePage(0));
    m_seen.ExpectOne(PdfDocChange::kPageList, first, "delete");
    // Three of the four pages are left, so 17 is out of range: the call fails and tells nothing.
    EXPECT_FALSE(doc.DeletePage(17));
    EXPECT_TRUE(m_seen.changes.empty());

    fzdoctest::TempDir dir;
    ASSERT_TRUE(doc.Save(dir.File("out.pdf"), folvane::PdfSaveOptions()));
    // A save concerns no single page, so its notice has page id 0.
    m_seen.ExpectOne(PdfDocChange::kSaved, 0, "save");
    EXPECT_TRUE(fzdoctest::QpdfChecks(dir.File("out.pdf")));

    doc.RemoveObserver(&m_seen);
    // The delete itself succeeds, so the empty list comes from the removed observer and not from
    // an edit that failed.
    ASSERT_TRUE(doc.DeletePage(0));
    EXPECT_TRUE(m_seen.changes.empty());
}
