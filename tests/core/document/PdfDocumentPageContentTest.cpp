// Comment counts, field lists and image placements of the document over loaded and unloaded
// pages: temporary pages never join the page map, and the saved file shows the changes.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"

using folvane::PdfDocument;

namespace {

// Hands the caller a document whose page list is built, or null when opening failed. Callers check
// the pointer first, since InitPageList runs on an opened document alone.
std::unique_ptr<PdfDocument> OpenPath(const std::string& path)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

// Gives an expected value that does not come from the engine: it counts text matches in qpdf's
// JSON dump of the objects. The slash before the name and the quote after it make the match exact,
// so "Line" does not count a PolyLine.
int QpdfSubtypeCount(const std::string& path, const std::string& subtype)
{
    const std::string json = fzdoctest::Run({"qpdf", "--json=2", "--json-key=qpdf", path}).output;
    const std::string needle = "\"/Subtype\": \"/" + subtype + "\"";
    int count = 0;
    for (size_t at = json.find(needle); at != std::string::npos; at = json.find(needle, at + 1))
        ++count;
    return count;
}

// Three pages; page 1 (index 0) and page 3 (index 2) carry one signature-field widget each, the
// AcroForm naming page 3's first. Object 6 is an image XObject of 2x2 gray pixels.
std::string FieldAndImageFile(fzdoctest::TempDir& dir)
{
    const std::string path = dir.File("fields.pdf");
    // References such as 7 0 R rely on each string's place in this list: the catalog is object 1,
    // the pages are 3 to 5, the image is 6 and the widgets are 7 and 8. A string put in between
    // would shift the numbers that the tests use.
    fzdoctest::WriteFile(
        path, fzdoctest::MakePdf({
                  "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [8 0 R 7 0 R] >> >>",
                  "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [7 0 R] >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Rotate 90 /CropBox [10 20 190 200] >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [8 0 R] >>",
                  "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                  "/BitsPerComponent 8 /Length 4 >>\nstream\n\x01\xfe\xfe\x01\nendstream",
                  "<< /Type /Annot /Subtype /Widget /FT /Sig /T (first) /Rect [10 10 90 30] /P 3 0 R >>",
                  "<< /Type /Annot /Subtype /Widget /FT /Sig /T (third) /Rect [10 10 90 30] /P 5 0 R >>",
              }));
    return path;
}

// Pages on which pdfimages finds an image, one entry per placement.
std::vector<int> ImagePages(const std::string& path)
{
    const std::string out = fzdoctest::Run({"pdfimages", "-list", path}).output;
    std::vector<int> pages;
    std::istringstream in(out);
    std::string line;
    // Two reads drop the column titles and the rule beneath them, so the loop starts at the first
    // image row. The page number is the first column of a row.
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int page = 0;
        if (fields >> page)
            pages.push_back(page);
    }
    return pages;
}

folvane::PdfRect Rect(float x0, float y0, float x1, float y1)
{
    folvane::PdfRect r;
    r.x0 = x0;
    r.y0 = y0;
    r.x1 = x1;
    r.y1 = y1;
    return r;
}

} // namespace

TEST(PdfDocumentPageContent, CommentCountsMatchTheFileAndLoadNoPage)
{
    struct Case {
        const char* file;
        int type;
        const char* subtype;
    };
    // Each row pairs the engine's type number with the PDF subtype name that qpdf counts for it.
    const Case cases[] = {
        {"dvipdfmx.pdf", 4, "FileAttachment"}, {"dvipdfmx.pdf", 22, "Stamp"}, {"dvipdfmx.pdf", 20, "Square"},
        {"annotated.pdf", 3, "Circle"},        {"annotated.pdf", 9, "Ink"},   {"annotated.pdf", 10, "Line"},
        {"annotated.pdf", 20, "Square"},       {"annotated.pdf", 13, "Polygon"},
    };
    for (const Case& c : cases) {
        const std::string path = fzdoctest::CorpusFile(c.file);
        // Each case opens its own document, so a loaded page count of 0 afterwards speaks for that
        // one count call.
        auto doc = OpenPath(path);
        ASSERT_TRUE(doc) << c.file;
        EXPECT_EQ(QpdfSubtypeCount(path, c.subtype), doc->GetTotalCommentCount(c.type)) << c.file << " " << c.subtype;
        EXPECT_EQ(0u, doc->GetLoadedPageCount());
    }
    // Every comment kind: the Popup of annotated.pdf's note is no comment, links are none.
    auto annotated = OpenPath(fzdoctest::CorpusFile("annotated.pdf"));
    ASSERT_TRUE(annotated);
    EXPECT_EQ(8, annotated->GetTotalCommentCount(0));
    EXPECT_EQ(8, annotated->GetTotalCommentCount(99)) << "an unknown type counts like 0";
    int perPage = 0;
    // The per-page counts must add up to the total. The index one past the last page and -1 are
    // checked next; both give 0 rather than an error.
    for (int i = 0; i < annotated->GetPageCount(); ++i)
        perPage += annotated->GetCommentCount(i, 0);
    EXPECT_EQ(8, perPage);
    EXPECT_EQ(0, annotated->GetCommentCount(annotated->GetPageCount(), 0));
    EXPECT_EQ(0, annotated->GetCommentCount(-1, 0));
    auto dvipdfmx = OpenPath(fzdoctest::CorpusFile("dvipdfmx.pdf"));
    ASSERT_TRUE(dvipdfmx);
    EXPECT_EQ(5, dvipdfmx->GetTotalCommentCount(0));
    EXPECT_EQ(0u, dvipdfmx->GetLoadedPageCount());
}

TEST(PdfDocumentPageContent, FieldListFollowsPageOrderOnLoadedAndUnloadedPages)
{
    fzdoctest::TempDir dir;
    auto doc = OpenPath(FieldAndImageFile(dir));
    ASSERT_TRUE(doc);
    // The first round has no page loaded, the second has just page 3 loaded. The list must keep
    // page order even when the later page is the one in memory.
    for (bool loadThird : {false, true}) {
        if (loadThird) {
            ASSERT_NE(nullptr, doc->LoadPage(2));
        }
        // Taken before the queries, 0 in the first round and 1 in the second, and compared after
        // them to show that they left the page map alone.
        const size_t loaded = doc->GetLoadedPageCount();
        const std::vector<folvane::PdfPageField::Data> fields = doc->GetFieldList();
        ASSERT_EQ(2u, fields.size());
        // The low 32 bits of an id hold the object number. The AcroForm names 8 before 7, so
        // getting 7 first shows that the pages decide the order.
        EXPECT_EQ(7u, fields[0].widgetId & 0xFFFFFFFFu) << "page 1 first";
        EXPECT_EQ(8u, fields[1].widgetId & 0xFFFFFFFFu);
        EXPECT_EQ(doc->GetPageId(0), fields[0].pageId);
        // Widget and field are one dictionary here, so the parent field of widget 8 is object 8
        // itself.
        EXPECT_EQ(8u, doc->GetWidgetParentField(8).widgetId & 0xFFFFFFFFu);
        EXPECT_EQ(0u, doc->GetWidgetParentField(6).widgetId) << "an image is no widget";
        ASSERT_EQ(1u, doc->GetTerminalFieldList(7).size());
        EXPECT_EQ(loaded, doc->GetLoadedPageCount());
    }
    // Both are unsigned signature fields, listed by field number.
    const std::vector<folvane::PdfFieldInfo> signatures = doc->GetSignatureInfoList();
    ASSERT_EQ(2u, signatures.size());
    EXPECT_EQ(7, signatures[0].fieldObjectNumber);
    EXPECT_EQ(8, signatures[1].fieldObjectNumber);
    EXPECT_FALSE(signatures[0].isSigned);
    EXPECT_EQ(0, doc->GetSignatureInfo(6).fieldObjectNumber);
}

TEST(PdfDocumentPageContent, ImageObjectsOnUnloadedPagesKeepThePageMap)
{
    fzdoctest::TempDir dir;
    auto doc = OpenPath(FieldAndImageFile(dir));
    ASSERT_TRUE(doc);
    folvane::PdfPageSelection all;
    all.all = true;
    // Device space: top-left origin; the rotated, cropped page 2 converts it its own way.
    ASSERT_EQ(1, doc->AddImageObjectInRange(all, 6, Rect(10, 10, 60, 60)));
    // The call above returned 1 for success, not the number of placements, which is three here.
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    EXPECT_EQ(0, doc->AddImageObject(3, 6, Rect(0, 0, 5, 5)));
    EXPECT_EQ(0, doc->AddImageObject(0, 0, Rect(0, 0, 5, 5))) << "no XObject";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(doc->PageHasImage(i)) << i;

    const std::string placed = dir.File("placed.pdf");
    ASSERT_TRUE(doc->Save(placed, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(placed));
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), ImagePages(placed));

    // A second placement on page 1, then every placement there goes; the XObject stays.
    ASSERT_EQ(1, doc->AddImageObject(0, 6, Rect(100, 100, 150, 150)));
    // One call removes both placements that page 1 has by now, the one from the range and the one
    // just added. Passing false keeps the image object itself.
    ASSERT_EQ(1, doc->DeleteImageObject(0, 6, false));
    EXPECT_FALSE(doc->PageHasImage(0));
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    // The same on a loaded page.
    folvane::PdfPage* third = doc->LoadPage(2);
    ASSERT_NE(nullptr, third);
    // The page was loaded after the range call, so its parsed content must already hold the image
    // placed while it was unloaded.
    ASSERT_EQ(1u, third->GetImageElements().size());
    ASSERT_EQ(1, doc->DeleteImageObject(2, 6, false));
    // The same pointer is asked again: deleting updates the loaded page in place.
    EXPECT_TRUE(third->GetImageElements().empty());
    const std::string kept = dir.File("kept.pdf");
    ASSERT_TRUE(doc->Save(kept, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(kept));
    // Pages 1 and 3 have lost their image by now, so the middle page is left.
    EXPECT_EQ(std::vector<int>{2}, ImagePages(kept));
    EXPECT_EQ(0, fzdoctest::Run({"qpdf", "--show-object=6", "--", kept}).status) << "the XObject stays";
}
