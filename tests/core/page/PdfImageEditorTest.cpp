// The image editor: recognised text refused before anything is pushed, colours kept when the
// old picture does not decode, and copies of an image on several pages removed in one step.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "content/PdfImageObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfImageEditor.h"
#include "element/PdfObjectLocation.h"
#include "page/PdfOcrRequest.h"
#include "page/PdfPage.h"
#include "element/PdfPageImage.h"
#include "resources/PdfImage.h"
#include "types/PdfBitmap.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfDocument;
using folvane::PdfImage;
using folvane::PdfImageEditor;
using folvane::PdfObjectLocation;
using folvane::PdfOcrRequest;
using folvane::PdfOcrTextItem;
using folvane::PdfPage;

namespace {

// Wraps the data as a PDF stream object. /Length is taken from data.size(), so it covers the bytes
// alone and not the line breaks around them; zero bytes inside the string are counted too.
std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Three pages (objects 3, 5, 7) that each show image 9 at the same place; page 2 also shows it
// elsewhere, and image 10, too large to decode.
class CopiesDocument {
public:
    CopiesDocument()
    {
        // The explicit length 12 is needed because the literal holds zero bytes: without it the
        // string would end after the first \xff. Twelve bytes are 2 x 2 pixels of three 8-bit
        // components, matching the dictionary of object 9.
        const std::string pixels("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
        const std::string resources = "<< /XObject << /Im0 9 0 R /Im1 10 0 R >> >>";
        const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources;
        // Draws image 9 as a 40 x 40 square with its lower left corner at (20, 20). Page 2 draws a
        // 10 x 10 copy before this one, so there the matching copy has index 1 while on the other
        // pages it has index 0.
        const std::string same = "q 40 0 0 40 20 20 cm /Im0 Do Q";
        // The position in this list decides the object number, counting from 1: the catalog is
        // object 1, the first page object 3 and the small image object 9. Inserting or reordering
        // an entry breaks the references written in the strings and the numbers the tests expect.
        const std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>",
            page + " /Contents 4 0 R >>",
            Stream("", same + " q 50 0 0 50 100 100 cm /Im1 Do Q"),
            page + " /Contents 6 0 R >>",
            Stream("", "q 10 0 0 10 150 150 cm /Im0 Do Q " + same),
            page + " /Contents 8 0 R >>",
            Stream("", same),
            Stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                   pixels),
            // A header that would need a gigabyte to decode.
            Stream("/Type /XObject /Subtype /Image /Width 16384 /Height 16384 /ColorSpace /DeviceRGB "
                   "/BitsPerComponent 8 /Filter /FlateDecode",
                   "not deflated at all"),
        };
        const std::string path = m_dir.File("copies.pdf");
        fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
        m_doc.reset(PdfDocument::OpenFile(path));
        // If opening fails, m_first stays null, which is why each test asserts First() before it
        // uses Doc().
        if (m_doc) {
            m_doc->InitPageList();
            // Just the first page is loaded, so the tests can also work on pages 2 and 3 in their
            // unloaded state.
            m_first = m_doc->LoadPage(0);
        }
    }
    PdfDocument* Doc() const { return m_doc.get(); }
    PdfPage* First() const { return m_first; }
    std::string Dir(const std::string& name) const { return m_dir.File(name); }
    // Images per page in a saved copy.
    std::vector<int> SavedImagesPerPage(const std::string& name) const
    {
        const std::string path = m_dir.File(name);
        folvane::PdfSaveOptions options;
        EXPECT_TRUE(m_doc->Save(path, options));
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        // Starts from zero because a page without images has no line in the listing, and must
        // still be reported as 0.
        std::vector<int> counts(3, 0);
        const fzdoctest::RunResult list = fzdoctest::Run({"pdfimages", "-list", path});
        std::istringstream in(list.output);
        std::string line;
        for (int n = 0; std::getline(in, line); ++n) {
            int page = 0;
            // The first two lines of the pdfimages listing are its heading. After them a line
            // starts with the 1-based page number, so a line beginning with 2 raises counts[1].
            // Drawn images are counted, not resources: page 3 names both images but draws one,
            // giving 1.
            if (n >= 2 && std::sscanf(line.c_str(), "%d", &page) == 1 && page >= 1 && page <= 3)
                ++counts[static_cast<size_t>(page - 1)];
        }
        return counts;
    }

private:
    // Declared before m_doc so that it is destroyed after it: the document is closed before the
    // directory holding its file goes away.
    fzdoctest::TempDir m_dir;
    std::unique_ptr<PdfDocument> m_doc;
    PdfPage* m_first = nullptr;
};

// Makes an image that is not yet an object of the document. The reference taken on the bitmap is
// given back once LoadBitmap has run, and the image is returned by value.
PdfImage BlankImage(PdfDocument* doc, int width, int height)
{
    folvane::PdfBitmap* bitmap = new folvane::PdfBitmap;
    bitmap->AddRef();
    bitmap->Allocate(width, height, 4);
    PdfImage image;
    image.LoadBitmap(doc->GetLibraryDocument(), *bitmap);
    bitmap->Release();
    return image;
}

// The page must be loaded and have more than `element` images, as the index is not checked.
PdfObjectLocation ImageLocation(PdfPage* page, int element)
{
    return page->GetObjectLocation(page->GetImageElements()[static_cast<size_t>(element)]->GetPageObject());
}

// Names a page without naming an image on it. The id comes from the document, so the page need not
// be loaded.
PdfObjectLocation PageOnly(PdfDocument* doc, int index)
{
    PdfObjectLocation location;
    location.pageId = doc->GetPageId(index);
    location.index = 0;
    return location;
}

} // namespace

TEST(PdfImageEditor, RecognisedTextIsRefusedWithNothingPushed)
{
    CopiesDocument doc;
    ASSERT_TRUE(doc.First());
    folvane::PdfUndoRedoManager* history = doc.Doc()->GetUndoRedoManager();
    PdfImageEditor editor(doc.Doc());
    PdfOcrRequest request;
    PdfOcrTextItem item;
    item.text = "Line";
    item.pixelRect = folvane::PdfIntRect{0, 0, 2, 1};
    request.items.push_back(item);

    // An image that already is an XObject of the document.
    PdfImage stored = BlankImage(doc.Doc(), 4, 4);
    // Giving the image an object number is what gets the next call refused; its location and
    // request are valid. The later refusals use fresh images, so they come from the location
    // instead.
    ASSERT_TRUE(stored.EnsureObjectNumber());
    EXPECT_FALSE(editor.CreateImageOcrTexts(ImageLocation(doc.First(), 0), request, stored));
    EXPECT_EQ(0u, history->GetUndoCount());
    // The placement ran before the refusal: the item keeps what it learnt.
    EXPECT_EQ((std::vector<uint32_t>{'L', 'i', 'n', 'e'}), request.items[0].codePoints);
    EXPECT_EQ("SimSun", request.items[0].fontName);
    // The rectangle covers one of the two pixel rows and the image is drawn 40 high: 40 * 1 / 2 =
    // 20.
    EXPECT_NEAR(20.0f, request.items[0].fontSize, 1e-3);

    // A page that is not loaded, an object that is no image, an empty location.
    PdfObjectLocation unloaded = PageOnly(doc.Doc(), 2);
    EXPECT_FALSE(editor.CreateImageOcrTexts(unloaded, request, BlankImage(doc.Doc(), 4, 4)));
    PdfObjectLocation missing = ImageLocation(doc.First(), 0);
    missing.objectId = 0;
    missing.index = 99;
    EXPECT_FALSE(editor.CreateImageOcrTexts(missing, request, BlankImage(doc.Doc(), 4, 4)));
    EXPECT_FALSE(editor.CreateImageOcrTexts(PdfObjectLocation(), request, BlankImage(doc.Doc(), 4, 4)));
    EXPECT_EQ(0u, history->GetUndoCount());
}

TEST(PdfImageEditor, APictureTooLargeToDecodeLeavesTheLinesTheirColour)
{
    CopiesDocument doc;
    ASSERT_TRUE(doc.First());
    ASSERT_EQ(2u, doc.First()->GetImageElements().size());
    // Refused before any pixel is allocated.
    PdfImage huge = folvane::PdfPageImage::Data(*doc.First()->GetImageElements()[1]).image;
    ASSERT_EQ(16384, huge.GetWidth());
    EXPECT_EQ(nullptr, huge.ToBitmap());
    PdfImageEditor editor(doc.Doc());
    PdfOcrRequest request;
    PdfOcrTextItem item;
    item.text = "Gray";
    item.pixelRect = folvane::PdfIntRect{0, 0, 8192, 8192};
    // Three different values, so a mixed-up channel would show, and all exact in binary floating
    // point.
    item.color[0] = 0.5f;
    item.color[1] = 0.25f;
    item.color[2] = 0.125f;
    request.items.push_back(item);
    ASSERT_TRUE(editor.CreateImageOcrTexts(ImageLocation(doc.First(), 1), request, BlankImage(doc.Doc(), 20, 10)));
    EXPECT_EQ(1u, doc.Doc()->GetUndoRedoManager()->GetUndoCount());
    EXPECT_FLOAT_EQ(0.5f, request.items[0].color[0]);
    EXPECT_FLOAT_EQ(0.25f, request.items[0].color[1]);
    EXPECT_FLOAT_EQ(0.125f, request.items[0].color[2]);
    // Drawn 50 high: half the pixel rows are half the height.
    EXPECT_NEAR(25.0f, request.items[0].fontSize, 1e-3);
}

TEST(PdfImageEditor, CopiesOnThreePagesGoInOneStep)
{
    CopiesDocument doc;
    ASSERT_TRUE(doc.First());
    const PdfObjectLocation source = ImageLocation(doc.First(), 0);
    // Listed in reverse page order, so the ascending order checked below cannot simply be the
    // order of the input.
    const std::vector<PdfObjectLocation> listed = {PageOnly(doc.Doc(), 2), PageOnly(doc.Doc(), 1),
                                                   PageOnly(doc.Doc(), 0)};
    ASSERT_EQ((std::vector<int>{2, 2, 1}), doc.SavedImagesPerPage("before.pdf"));

    PdfImageEditor editor(doc.Doc());
    const std::vector<PdfObjectLocation> removed = editor.DeleteImageCopies(source, listed);
    ASSERT_EQ(3u, removed.size());
    // Pages in object-number order; on page 2 the copy at the source's place, not the first image.
    EXPECT_EQ(3u, removed[0].pageId & 0xffffffffu);
    EXPECT_EQ(5u, removed[1].pageId & 0xffffffffu);
    EXPECT_EQ(1, removed[1].index);
    EXPECT_EQ(7u, removed[2].pageId & 0xffffffffu);
    // Page 1 keeps the large image, page 2 its 10 x 10 copy, and page 3 has nothing left.
    EXPECT_EQ((std::vector<int>{1, 1, 0}), doc.SavedImagesPerPage("removed.pdf"));
    // Page 2 was changed without staying loaded in the document.
    EXPECT_EQ(nullptr, doc.Doc()->GetLoadedPageById(5));

    folvane::PdfUndoRedoManager* history = doc.Doc()->GetUndoRedoManager();
    ASSERT_EQ(1u, history->GetUndoCount());
    EXPECT_EQ(1, history->Undo());
    EXPECT_EQ((std::vector<int>{2, 2, 1}), doc.SavedImagesPerPage("undone.pdf"));
    EXPECT_EQ(1, history->Redo());
    EXPECT_EQ((std::vector<int>{1, 1, 0}), doc.SavedImagesPerPage("redone.pdf"));

    // Nothing listed, or a source that is no image: nothing removed, nothing pushed.
    EXPECT_TRUE(editor.DeleteImageCopies(source, {}).empty());
    EXPECT_TRUE(editor.DeleteImageCopies(PageOnly(doc.Doc(), 1), listed).empty());
    // The one remaining step is the removal that was redone above.
    EXPECT_EQ(1u, history->GetUndoCount());
}
