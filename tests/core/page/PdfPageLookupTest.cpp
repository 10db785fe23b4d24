// Element lookups of the page: hits by position (topmost wins, edges count, inverted boxes),
// by id and by index with their default records, white-outs among other forms, and the
// scanned-page test on real and made pages.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "OnePageDocument.h"
#include "PdfPageTestSupport.h"
#include "content/PdfImageObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "element/PdfPageForm.h"
#include "element/PdfPageImage.h"
#include "element/PdfPagePath.h"

using folvane::PdfDocument;
using folvane::PdfMatrix;
using folvane::PdfPage;
using folvane::PdfPageForm;
using folvane::PdfPageImage;
using folvane::PdfPagePath;
using folvane::PdfPoint;
using folvane::PdfRect;
using pagetest::ExpectRect;
using pagetest::OnePageDocument;

namespace {

// A one-pixel gray image as a complete indirect object. The /Length of 1 matches the single byte
// between the line breaks. The tests pass it as the first added object, because their resources
// reach it as object 5.
std::string GrayImage()
{
    return "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
           "/BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream";
}

const char* const kImageResources = "<< /XObject << /Im0 5 0 R >> >>";

// Two images with the same box (10, 10)-(110, 110), then a small one at (200, 200).
const char* const kThreeImages = "q 100 0 0 100 10 10 cm /Im0 Do Q q 100 0 0 100 10 10 cm /Im0 Do Q "
                                 "q 20 0 0 20 200 200 cm /Im0 Do Q";

// Checks the record a missed lookup gives back: id 0, opacity 1, identity values in both matrices
// and an image of width 0. The tests tell hit from miss by the id, so no real element may have id
// 0.
void ExpectDefaultImage(const PdfPageImage::Data& d)
{
    EXPECT_EQ(0, d.id);
    EXPECT_FLOAT_EQ(1.0f, d.opacity);
    EXPECT_FLOAT_EQ(1.0f, d.matrix.a);
    EXPECT_FLOAT_EQ(0.0f, d.matrix.e);
    EXPECT_FLOAT_EQ(1.0f, d.pageMatrix.d);
    EXPECT_EQ(0, d.xobjectNumber);
    EXPECT_EQ(0, d.image.GetWidth());
}

// An image element whose box is stored with its corners swapped, as a damaged or hand-made
// element may hold it.
class InvertedBoxImage : public PdfPageImage {
public:
    InvertedBoxImage(PdfPage* page, int32_t id, folvane::PdfPageObject* object) : PdfPageImage(page, id, object) {}
    // Both corner pairs are swapped, so a plain x0 <= x <= x1 test would fail for every point. The
    // area meant is 300 to 400 on both axes.
    PdfRect GetBBox() const override { return PdfRect{400, 400, 300, 300}; }
};

} // namespace

TEST(PdfPageLookupTest, ImageHitsByPosition)
{
    OnePageDocument doc("images.pdf", "/MediaBox [0 0 612 792]", kThreeImages, kImageResources, {GrayImage()});
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const std::vector<PdfPageImage*>& images = page->GetImageElements();
    ASSERT_EQ(3u, images.size());
    // The first two images have equal boxes, so their ids are the one thing that shows which of
    // them a lookup chose. If the ids were alike, the stacking cases below would prove nothing.
    const int32_t lower = images[0]->GetId();
    const int32_t upper = images[1]->GetId();
    ASSERT_NE(lower, upper);
    // Boxes in rotated page space equal PDF space on this page.
    struct Case {
        const char* what;
        PdfPoint point;
        int32_t id; // 0: no hit
    } cases[] = {
        {"equal boxes: the later one is on top", {50, 50}, upper},
        {"the right edge belongs to the box", {110, 50}, upper},
        {"the lower left corner too", {10, 10}, upper},
        {"just right of the edge", {110.01f, 50}, 0},
        {"just below the box", {50, 9.99f}, 0},
        {"the small image", {210, 210}, images[2]->GetId()},
        {"between the images", {150, 150}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Point lookups return a record by value rather than a pointer, so a miss still gives
        // something to inspect. Cases with id 0 go on to check that record field by field.
        const PdfPageImage::Data hit = page->GetImageAtPos(c.point);
        EXPECT_EQ(c.id, hit.id);
        if (c.id == 0)
            ExpectDefaultImage(hit);
    }
    const PdfPageImage::Data top = page->GetImageAtPos(PdfPoint{50, 50});
    ExpectRect(PdfRect{10, 10, 110, 110}, top.rect);
    // Object 5 is the image the resources name as Im0. The record thus leads back to the shared
    // image object, while its id belongs to this one placement of it.
    EXPECT_EQ(5, top.xobjectNumber);
    EXPECT_EQ(1, top.image.GetWidth());

    // Swapped corners still enclose the points between them, edges included.
    page->GetImageElements().push_back(new InvertedBoxImage(page, 77, images[2]->GetPageObject()));
    EXPECT_EQ(77, page->GetImageAtPos(PdfPoint{350, 350}).id);
    // This point is a corner of the swapped box, made of its smaller x and its larger y. It must
    // count as a hit, just as the edges of a normal box do.
    EXPECT_EQ(77, page->GetImageAtPos(PdfPoint{300, 400}).id);
    EXPECT_EQ(0, page->GetImageAtPos(PdfPoint{299, 350}).id);
}

TEST(PdfPageLookupTest, ImagesByIdAndIndex)
{
    OnePageDocument doc("images.pdf", "/MediaBox [0 0 612 792]", kThreeImages, kImageResources, {GrayImage()});
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const std::vector<PdfPageImage*>& images = page->GetImageElements();
    ASSERT_EQ(3u, images.size());
    // Indexes follow the element list, which here is the paint order. The same element has to come
    // back by index and by id, and the object search has to return the element's own image object,
    // not a copy.
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(images[i]->GetId(), page->GetImageByIndex(static_cast<int>(i)).id);
        EXPECT_EQ(images[i]->GetId(), page->GetImageById(images[i]->GetId()).id);
        EXPECT_EQ(images[i]->GetImageObject(), page->FindImageObject(images[i]->GetId()));
    }
    // The third image is placed by "20 0 0 20 200 200 cm", which maps the unit square to 200 to
    // 220 on both axes.
    ExpectRect(PdfRect{200, 200, 220, 220}, page->GetImageById(images[2]->GetId()).rect);
    // With three images the valid indexes are 0 to 2, so 3 is the first one past the end. Negative
    // indexes must give the default record too instead of reaching into the list.
    for (int index : {-1, 3, 1000}) {
        SCOPED_TRACE(index);
        ExpectDefaultImage(page->GetImageByIndex(index));
    }
    ExpectDefaultImage(page->GetImageById(0));
    ExpectDefaultImage(page->GetImageById(99));
    // The object search has no default record to offer, so it answers null where the record
    // lookups answer id 0.
    EXPECT_EQ(nullptr, page->FindImageObject(0));
    EXPECT_EQ(nullptr, page->FindImageObject(99));
}

TEST(PdfPageLookupTest, PathsByPositionIdAndIndex)
{
    // A filled and a stroked square with the same box, then a line elsewhere.
    OnePageDocument doc("paths.pdf", "/MediaBox [0 0 612 792]",
                        "10 10 100 100 re f 2 w 10 10 100 100 re S 300 300 m 400 300 l S");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const std::vector<PdfPagePath*>& paths = page->GetPathElements();
    ASSERT_EQ(3u, paths.size());
    // Both squares cover (50, 50). The stroked one is painted later and wins, and the stroked and
    // filled flags confirm that the record is not the one of the filled square beneath.
    const PdfPagePath::Data top = page->GetPathAtPos(PdfPoint{50, 50});
    EXPECT_EQ(paths[1]->GetId(), top.id);
    EXPECT_TRUE(top.stroked);
    EXPECT_FALSE(top.filled);
    // The line is horizontal at y = 300, so its geometry has no height. A point exactly on it must
    // still hit.
    EXPECT_EQ(paths[2]->GetId(), page->GetPathAtPos(PdfPoint{350, 300}).id);
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(paths[i]->GetId(), page->GetPathById(paths[i]->GetId()).id);
        EXPECT_EQ(paths[i]->GetId(), page->GetPathByIndex(static_cast<int>(i)).id);
    }
    EXPECT_TRUE(page->GetPathByIndex(0).filled);
    // Misses give the default record: no id, no segments, miter limit 10.
    const PdfPagePath::Data misses[] = {page->GetPathAtPos(PdfPoint{200, 200}), page->GetPathById(99),
                                        page->GetPathByIndex(3), page->GetPathByIndex(-1)};
    // Four kinds of miss share one check: a point on no path, an unknown id, the index equal to
    // the count of 3, and a negative index.
    for (const PdfPagePath::Data& d : misses) {
        EXPECT_EQ(0, d.id);
        EXPECT_TRUE(d.segments.empty());
        EXPECT_FLOAT_EQ(10.0f, d.miterLimit);
        EXPECT_FALSE(d.stroked);
    }
}

TEST(PdfPageLookupTest, WhiteoutsAmongOtherForms)
{
    OnePageDocument doc("covers.pdf", "/MediaBox [0 0 612 792]", "0 0 612 792 re f");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    // Taken as a non-const reference because the test adds elements to the page's own list. The
    // page content fills the whole page with a path, and that must not show up among the forms.
    std::vector<PdfPageForm*>& forms = page->GetFormElements();
    ASSERT_TRUE(forms.empty());
    EXPECT_FALSE(PdfPage::ContainsWhiteoutForm(forms));
    EXPECT_EQ(0, page->GetWhiteoutAtPos(PdfPoint{50, 50}).objectNumber);

    // A white-out, a cipher rectangle over it and a plain form (kind 0) on top of both.
    auto* whiteout = new PdfPageForm(page);
    forms.push_back(whiteout);
    PdfPageForm::Data w;
    w.rectangle = true;
    w.points = {{0, 0}};
    w.rect = PdfRect{10, 10, 110, 110};
    ASSERT_TRUE(whiteout->CreateWhiteOut(w));
    ASSERT_EQ(1, whiteout->GetKind());
    auto* cipher = new PdfPageForm(page);
    forms.push_back(cipher);
    // The cipher rectangle spans 0 to 200 on both axes and so covers the white-out completely. A
    // lookup that took the topmost form of whatever kind would return the wrong element.
    ASSERT_TRUE(cipher->CreateCipherText(PdfRect{0, 0, 200, 200}, folvane::PdfColor(0, 0, 0)));
    forms.push_back(new PdfPageForm(page, cipher->GetPageObject(), 0));

    // The point is on the right edge of the white-out (x = 110) and inside the cipher rectangle.
    // The lookup has to pass over the two later forms and still count the edge.
    const PdfPageForm::Data hit = page->GetWhiteoutAtPos(PdfPoint{110, 60});
    EXPECT_EQ(w.objectNumber, hit.objectNumber);
    // The rectangle is what clearly separates this hit from a miss, since a miss carries an empty
    // one.
    ExpectRect(w.rect, hit.rect);
    // Inside the other forms only.
    const PdfPageForm::Data miss = page->GetWhiteoutAtPos(PdfPoint{150, 150});
    EXPECT_EQ(0, miss.objectNumber);
    ExpectRect(PdfRect(), miss.rect);

    EXPECT_TRUE(PdfPage::ContainsWhiteoutForm(forms));
    // The list here leaves out the white-out, so a cipher rectangle and a form of kind 0 must not
    // count as one. The next call shows that a null entry is passed over rather than dereferenced.
    EXPECT_FALSE(PdfPage::ContainsWhiteoutForm({forms[1], forms[2]}));
    EXPECT_FALSE(PdfPage::ContainsWhiteoutForm({nullptr}));
}

TEST(PdfPageLookupTest, ScannedPagesOfTheCorpus)
{
    {
        SCOPED_TRACE("one photo, no text");
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("pic.pdf")));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        EXPECT_TRUE(doc->IsScannedPage(0, 0.8f));
        // Asking the document about a page by index must not leave that page loaded. The count is
        // checked before LoadPage below, which would change it.
        EXPECT_EQ(0u, doc->GetLoadedPageCount());
        PdfPage* page = doc->LoadPage(0);
        ASSERT_NE(nullptr, page);
        EXPECT_TRUE(page->IsScannedPage(0.8f));
        EXPECT_TRUE(page->HasImageCoveredPage(0.8f));
    }
    {
        SCOPED_TRACE("text pages with images");
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("makeindex.pdf")));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        // Each page of the file is asked separately, and the loaded count is checked once after
        // the loop, so a page left behind by one of the calls would show.
        for (int i = 0; i < doc->GetPageCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(doc->IsScannedPage(i, 0.8f));
        }
        EXPECT_EQ(0u, doc->GetLoadedPageCount());
    }
}

TEST(PdfPageLookupTest, TextOnTheImageMakesThePageNotScanned)
{
    // The image is scaled to 100 by 100 at the origin, which is exactly the MediaBox used below,
    // so it covers the full page.
    const std::string image = "q 100 0 0 100 0 0 cm /Im0 Do Q";
    // The leading space matters: this string is appended straight after the Q that ends the image
    // content, and the two operators would otherwise run together.
    const std::string text = " BT /F1 12 Tf 10 40 Td (Scanned?) Tj ET";
    const std::string resources = "<< /XObject << /Im0 5 0 R >> /Font << /F1 6 0 R >> >>";
    const std::vector<std::string> objects = {GrayImage(),
                                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    OnePageDocument photo("photo.pdf", "/MediaBox [0 0 100 100]", image, resources, objects);
    ASSERT_NE(nullptr, photo.Page());
    EXPECT_TRUE(photo.Page()->GetTextBlocks().empty());
    EXPECT_TRUE(photo.Page()->IsScannedPage(0.8f));

    OnePageDocument captioned("captioned.pdf", "/MediaBox [0 0 100 100]", image + text, resources, objects);
    ASSERT_NE(nullptr, captioned.Page());
    // An assertion rather than an expectation: if the text were not found as a block, the result
    // below would say nothing about the effect of text.
    ASSERT_FALSE(captioned.Page()->GetTextBlocks().empty());
    EXPECT_FALSE(captioned.Page()->IsScannedPage(0.8f));
    // The other test does not care about text.
    EXPECT_TRUE(captioned.Page()->HasImageCoveredPage(0.8f));
}
