// Image elements: geometry on plain and turned pages, stacking through nested forms, opacity
// with shared graphics states, records, creation and pixel replacement, and what other readers
// make of the saved file.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "OnePageDocument.h"
#include "PdfPageTestSupport.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfImageObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzPath.h"
#include "page/PdfPage.h"
#include "element/PdfPageImage.h"

using folvane::FzGeometryMath;
using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfImageObject;
using folvane::PdfMatrix;
using folvane::PdfPage;
using folvane::PdfPageImage;
using folvane::PdfPoint;
using folvane::PdfRect;
using pagetest::ExpectRect;

namespace {

// A 2 x 2 RGB image XObject: red, green / blue, white.
std::string ImageObject()
{
    // The explicit length of 12 (2 x 2 pixels, 3 bytes each) is needed because the literal holds
    // zero bytes. Built as a plain C string, it would end after the first 0xff and no longer match
    // /Length 12.
    const std::string pixels("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    return "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
           "/BitsPerComponent 8 /Length 12 >>\nstream\n" + pixels + "\nendstream";
}

// A one-page document whose page (object 3) has the boxes, the content (object 4) and the
// resources; object 5 is the image, 6 and on are the extra objects.
class ImagePage : public pagetest::OnePageDocument {
public:
    ImagePage(const std::string& boxes, const std::string& content, const std::string& resources,
              const std::vector<std::string>& extra = {})
        : OnePageDocument("image.pdf", boxes, content, resources, WithImage(extra))
    {
    }

    // Returns null when the page did not load or has too few images, so a test can stop on an
    // assertion instead of reading past the list.
    PdfPageImage* Image(size_t i) const
    {
        return Page() && i < Page()->GetImageElements().size() ? Page()->GetImageElements()[i] : nullptr;
    }

private:
    // Static because it runs while the base class is still being constructed. The image goes in
    // first so that it becomes object 5, and the first extra object becomes 6, the number the
    // resource strings below rely on.
    static std::vector<std::string> WithImage(const std::vector<std::string>& extra)
    {
        std::vector<std::string> objects = {ImageObject()};
        objects.insert(objects.end(), extra.begin(), extra.end());
        return objects;
    }
};

// The second page has a crop box whose corner is at (100, 50) and a quarter turn, so code that
// mixes up page coordinates and rotated page space gives a wrong box or matrix there.
const char* const kPages[] = {
    "/MediaBox [0 0 612 792]",
    "/MediaBox [0 0 612 792] /CropBox [100 50 400 500] /Rotate 90",
};

const char* const kXObjectResources = "<< /XObject << /Im0 5 0 R >> >>";

void ExpectMatrix(const PdfMatrix& want, const PdfMatrix& got, float tolerance = 1e-3f)
{
    EXPECT_NEAR(want.a, got.a, tolerance);
    EXPECT_NEAR(want.b, got.b, tolerance);
    EXPECT_NEAR(want.c, got.c, tolerance);
    EXPECT_NEAR(want.d, got.d, tolerance);
    EXPECT_NEAR(want.e, got.e, tolerance);
    EXPECT_NEAR(want.f, got.f, tolerance);
}

// Looks at the first clip path alone and gives a default rectangle when there is no clip. The
// object is used unchecked, so callers must have made sure that it exists.
PdfRect ClipBounds(const PdfImageObject* object)
{
    const auto* paths = object->GetClipPath().GetPaths();
    if (!paths || paths->empty())
        return PdfRect();
    return folvane::FzPath::Bound(object->GetContext(), paths->front().path, nullptr, PdfMatrix());
}

} // namespace

TEST(PdfPageImageTest, GeometryOnPlainAndTurnedPages)
{
    for (const char* boxes : kPages) {
        SCOPED_TRACE(boxes);
        {
            SCOPED_TRACE("rotate 90 turns the box about its centre and the clip with it");
            // The clip rectangle is the same as the image's own box, so after the turn both must
            // still have the same bounds.
            ImagePage doc(boxes, "q 0 0 100 50 re W n 100 0 0 50 0 0 cm /Im0 Do Q", kXObjectResources);
            PdfPageImage* image = doc.Image(0);
            ASSERT_NE(nullptr, image);
            PdfImageObject* object = image->GetImageObject();
            ExpectRect(PdfRect{0, 0, 100, 50}, object->GetBBox());
            ExpectRect(PdfRect{0, 0, 100, 50}, ClipBounds(object));
            // Cleared first, so that the check further down can only pass if Rotate itself marks
            // the page as modified.
            doc.Page()->SetModified(false);
            PdfMatrix applied;
            image->Rotate(90, &applied);
            // The 100 x 50 box has its centre at (50, 25). Turned by 90 degrees it is 50 wide and
            // 100 high about that point: x from 25 to 75, y from -25 to 75.
            ExpectRect(PdfRect{25, -25, 75, 75}, object->GetBBox());
            // The transform handed back must take the old box exactly to the new one, since it is
            // what a caller has for repeating or reversing the edit.
            ExpectRect(FzGeometryMath::TransformRect(PdfRect{0, 0, 100, 50}, applied), object->GetBBox());
            ExpectRect(PdfRect{25, -25, 75, 75}, ClipBounds(object));
            EXPECT_TRUE(doc.Page()->IsModified());
            // The element's box is the object's in rotated page space.
            ExpectRect(doc.Page()->PdfToRotatedRect(object->GetBBox()), image->GetBBox());
        }
        {
            SCOPED_TRACE("rotate 0 keeps the matrix and still marks the page");
            ImagePage doc(boxes, "q 100 0 0 50 0 0 cm /Im0 Do Q", kXObjectResources);
            PdfPageImage* image = doc.Image(0);
            ASSERT_NE(nullptr, image);
            doc.Page()->SetModified(false);
            image->Rotate(0, nullptr);
            ExpectMatrix(PdfMatrix{100, 0, 0, 50, 0, 0}, image->GetMatrix());
            EXPECT_TRUE(doc.Page()->IsModified());
        }
        {
            SCOPED_TRACE("horizontal flip mirrors in place");
            ImagePage doc(boxes, "q 20 0 0 10 10 10 cm /Im0 Do Q", kXObjectResources);
            PdfPageImage* image = doc.Image(0);
            ASSERT_NE(nullptr, image);
            const PdfMatrix m = image->GetMatrix();
            image->Flip(true, false);
            // Left to right as shown: on the turned page that is the holder's y.
            const bool turned = std::string(boxes).find("/Rotate 90") != std::string::npos;
            // The box runs from 10 to 30 in x and 10 to 20 in y, with its centre at (20, 15).
            // Mirroring in x maps x to 40 - x, and mirroring in y maps y to 30 - y, which gives
            // the offsets 40 and 30. The mirror is the second operand because it acts on the image
            // after it is placed.
            ExpectMatrix(FzGeometryMath::Concat(m, turned ? PdfMatrix{1, 0, 0, -1, 0, 30} : PdfMatrix{-1, 0, 0, 1, 40, 0}),
                         image->GetMatrix());
            ExpectRect(PdfRect{10, 10, 30, 20}, image->GetImageObject()->GetBBox());
            // Both ways: a half turn about the centre.
            const PdfMatrix flipped = image->GetMatrix();
            image->Flip(true, true);
            ExpectMatrix(FzGeometryMath::Concat(flipped, PdfMatrix{-1, 0, 0, -1, 40, 30}), image->GetMatrix());
        }
        {
            SCOPED_TRACE("SetRect with the current box changes nothing");
            ImagePage doc(boxes, "q 100 0 0 50 30 40 cm /Im0 Do Q", kXObjectResources);
            PdfPageImage* image = doc.Image(0);
            ASSERT_NE(nullptr, image);
            // Filled with nines so that a SetRect that returns early without writing its output is
            // caught. With nothing to change, the output must still be the identity.
            PdfMatrix applied{9, 9, 9, 9, 9, 9};
            image->SetRect(&applied, image->GetBBox());
            ExpectMatrix(PdfMatrix{100, 0, 0, 50, 30, 40}, image->GetMatrix());
            ExpectMatrix(PdfMatrix(), applied);
            // A new size keeps the requested rectangle in rotated page space.
            const PdfRect target{50, 60, 250, 160};
            image->SetRect(&applied, target);
            ExpectRect(target, image->GetBBox());
        }
    }
}

// Builds the expected matrix by hand in the order scale, page rotation, corner, and compares it
// with the one a newly created element gets.
TEST(PdfPageImageTest, SetRectOfANewElementBuildsScaleRotationAndCorner)
{
    for (const char* boxes : kPages) {
        SCOPED_TRACE(boxes);
        ImagePage doc(boxes, "", kXObjectResources);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        const PdfRect target{20, 30, 120, 80};
        // Declared after the document, so the element is destroyed before the page it points to.
        std::unique_ptr<PdfPageImage> image(PdfPageImage::CreateFromXObject(page, page, 5, target));
        ASSERT_NE(nullptr, image);
        EXPECT_TRUE(image->IsDetached());
        // The page has no content and so no images yet. The new element takes id 1 and moves the
        // page's next id to 2, even though it is still detached.
        EXPECT_EQ(1, image->GetId());
        EXPECT_EQ(2, page->GetNextImageId());
        // The scale is the size of the target: 120 - 20 = 100 wide and 80 - 30 = 50 high.
        PdfMatrix m{100, 0, 0, 50, 0, 0};
        if (page->GetRotate() != 0)
            m = FzGeometryMath::Concat(m, FzGeometryMath::Rotation(static_cast<float>(page->GetRotate())));
        // The lower-left corner of the target is taken back to page coordinates. The shift has to
        // come last, because a rotation applied after it would carry the corner away.
        const PdfPoint corner = page->RotatedToPdfPoint(PdfPoint{20, 30});
        m = FzGeometryMath::Concat(m, PdfMatrix{1, 0, 0, 1, corner.x, corner.y});
        ExpectMatrix(m, image->GetMatrix());
        // The element gets a resource name of its own, although the page already lists object 5 as
        // Im0.
        EXPECT_EQ("VYIMG0", image->GetImageObject()->GetXObjectName());
        image->Attach();
        EXPECT_FALSE(image->IsDetached());
        EXPECT_EQ(0, image->GetOrderIndex());
        // Attached, the page owns the object; detached again, the element does.
        image->Detach();
        EXPECT_EQ(0, page->GetObjectCount());
    }
}

TEST(PdfPageImageTest, StackingOrderOfAnImageTwoFormsDeep)
{
    // Page: path, form (outer) -> form (inner) -> image, path.
    const std::string inner = "q 10 0 0 10 0 0 cm /Im0 Do Q";
    const std::string outer = "/Fx1 Do";
    // The page's object list is path 0, outer form 1, path 2. The outer form is object 6, the
    // inner one object 7, and the image sits in the inner one.
    ImagePage doc("/MediaBox [0 0 612 792]", "0 0 5 5 re f /Fx0 Do 10 10 5 5 re f",
                  "<< /XObject << /Fx0 6 0 R >> >>",
                  {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Fx1 7 0 R >> >> "
                   "/Length " + std::to_string(outer.size()) + " >>\nstream\n" + outer + "\nendstream",
                   "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Im0 5 0 R >> >> "
                   "/Length " + std::to_string(inner.size()) + " >>\nstream\n" + inner + "\nendstream"});
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfPageImage* image = doc.Image(0);
    ASSERT_NE(nullptr, image);
    EXPECT_TRUE(image->IsInForm());
    // The index is the outer form's place in the page's list, not the image's place within the
    // inner form, where it is the sole object.
    EXPECT_EQ(1, image->GetOrderIndex());
    folvane::PdfPageObject* outerObject = page->GetObject(1);
    ASSERT_TRUE(outerObject->IsForm());
    page->SetModified(false);
    // Moving the image moves the whole outer form, since that is the object the page stacks. With
    // three objects, index 2 is the top.
    image->SetOrderIndex(2);
    EXPECT_EQ(outerObject, page->GetObject(2));
    EXPECT_EQ(2, image->GetOrderIndex());
    EXPECT_TRUE(page->IsModified());
    // Out of range appends; the image's own form keeps it.
    image->SetOrderIndex(99);
    EXPECT_EQ(2, image->GetOrderIndex());
    image->SetOrderIndex(0);
    EXPECT_EQ(0, image->GetOrderIndex());
    // The moves reorder the list and neither drop nor duplicate an object.
    EXPECT_EQ(3, page->GetObjectCount());
}

// Setting an opacity writes a new graphics state under the first free VYGS name and points the
// image at it. The state the image used before is not edited.
TEST(PdfPageImageTest, OpacityTable)
{
    struct Case {
        const char* name;
        const char* content;
        const char* resources;
        float before;
        float set;
        float after;
        const char* newState; // empty: nothing written
    };
    // A value outside 0 to 1 is clamped, and a name already in the resources is skipped. Without
    // ca the opacity is read from CA, as in the row that starts at 0.3, and with neither it reads
    // as 1.
    const Case cases[] = {
        {"above 1 clamps", "q 10 0 0 10 0 0 cm /Im0 Do Q", kXObjectResources, 1, 1.5f, 1, "VYGS0"},
        {"below 0 clamps", "q 10 0 0 10 0 0 cm /Im0 Do Q", kXObjectResources, 1, -0.2f, 0, "VYGS0"},
        {"VYGS0 taken", "q 10 0 0 10 0 0 cm /Im0 Do Q",
         "<< /XObject << /Im0 5 0 R >> /ExtGState << /VYGS0 << /LW 2 >> >> >>", 1, 0.5f, 0.5f, "VYGS1"},
        {"neither ca nor CA", "q /G0 gs 10 0 0 10 0 0 cm /Im0 Do Q",
         "<< /XObject << /Im0 5 0 R >> /ExtGState << /G0 << /BM /Multiply >> >> >>", 1, 0.25f, 0.25f, "VYGS0"},
        {"CA only", "q /G0 gs 10 0 0 10 0 0 cm /Im0 Do Q",
         "<< /XObject << /Im0 5 0 R >> /ExtGState << /G0 << /CA 0.3 >> >> >>", 0.3f, 0.25f, 0.25f, "VYGS0"},
        {"missing name", "q 10 0 0 10 0 0 cm /Im0 Do Q", kXObjectResources, 1, 0.5f, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePage doc("/MediaBox [0 0 612 792]", c.content, c.resources);
        PdfPageImage* image = doc.Image(0);
        ASSERT_NE(nullptr, image);
        EXPECT_FLOAT_EQ(c.before, image->GetOpacity());
        // The name is set after the first opacity check and refers to no state in the resources.
        // SetOpacity must then leave everything alone: the name stays, no state is added and the
        // opacity still reads 1.
        if (std::string(c.name) == "missing name")
            image->GetImageObject()->SetExtGStateName("Gone");
        const std::string oldName = image->GetImageObject()->GetExtGStateName();
        image->SetOpacity(c.set);
        EXPECT_FLOAT_EQ(c.after, image->GetOpacity());
        if (*c.newState) {
            EXPECT_EQ(c.newState, image->GetImageObject()->GetExtGStateName());
            const FzObject state = doc.Page()->GetExtGState(c.newState);
            // Both entries are written, so fills and strokes get the same opacity.
            EXPECT_FLOAT_EQ(c.after, state.DictGet("ca").ToReal());
            EXPECT_FLOAT_EQ(c.after, state.DictGet("CA").ToReal());
            // The copied state keeps what the old one set besides opacity.
            if (std::string(c.resources).find("/G0 << /BM") != std::string::npos) {
                EXPECT_EQ("Multiply", doc.Page()->GetExtGState(c.newState).DictGet("BM").ToName());
            }
        } else {
            EXPECT_EQ(oldName, image->GetImageObject()->GetExtGStateName());
            // Either no ExtGState dictionary or an empty one counts as nothing written.
            EXPECT_TRUE(doc.Page()->GetResources().DictGet("ExtGState").IsEmpty() ||
                        doc.Page()->GetResources().DictGet("ExtGState").DictLength() == 0);
        }
    }
}

TEST(PdfPageImageTest, OpacityOfOneOfTwoImagesSharingAStateLeavesTheOther)
{
    // Both images use object 6 through G0, so writing the new opacity into that object would fade
    // the second image as well.
    ImagePage doc("/MediaBox [0 0 200 100]",
                  "q /G0 gs 100 0 0 100 0 0 cm /Im0 Do Q q /G0 gs 100 0 0 100 100 0 cm /Im0 Do Q",
                  "<< /XObject << /Im0 5 0 R >> /ExtGState << /G0 6 0 R >> >>",
                  {"<< /Type /ExtGState /ca 1 /CA 1 >>"});
    ASSERT_NE(nullptr, doc.Image(1));
    doc.Image(0)->SetOpacity(0.2f);
    EXPECT_FLOAT_EQ(0.2f, doc.Image(0)->GetOpacity());
    EXPECT_FLOAT_EQ(1.0f, doc.Image(1)->GetOpacity());
    EXPECT_FLOAT_EQ(1.0f, doc.Page()->GetExtGState("G0").DictGet("ca").ToReal());
    const std::string saved = doc.File("shared.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    // The second image still shows its pixels at full strength: its top-left pixel is red.
    const imagetest::Raster r = imagetest::PopplerRender(saved, doc.File("shared"), 1, 72);
    ASSERT_EQ(200, r.width);
    // The raster has one pixel per point and three bytes per pixel. Row 10 from the top, column
    // 110 starts at byte (10 * 200 + 110) * 3 = 6330, inside the red quadrant of the second image,
    // which begins at x 100.
    const unsigned char* right = &r.rgb[(10 * r.width + 110) * 3];
    EXPECT_TRUE(imagetest::NearColour(right, {255, 0, 0}, 8));
    // The first one is faded over white.
    const unsigned char* left = &r.rgb[(10 * r.width + 10) * 3];
    // Red at opacity 0.2 over white leaves 255 * 0.8 = 204 in green and blue.
    EXPECT_TRUE(imagetest::NearColour(left, {255, 204, 204}, 12));
}

TEST(PdfPageImageTest, RecordsAndPixelReplacement)
{
    const PdfPageImage::Data empty;
    EXPECT_EQ(0, empty.id);
    EXPECT_TRUE(empty.matrix.IsIdentity());
    EXPECT_TRUE(empty.pageMatrix.IsIdentity());
    ExpectRect(PdfRect(), empty.rect, 0);
    EXPECT_FLOAT_EQ(1.0f, empty.opacity);

    const std::string inner = "q 10 0 0 10 0 0 cm /Im0 Do Q";
    ImagePage doc("/MediaBox [0 0 612 792]", "q 1 0 0 1 50 60 cm /Fx0 Do Q", "<< /XObject << /Fx0 6 0 R >> >>",
                  {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [2 0 0 2 0 0] "
                   "/Resources << /XObject << /Im0 5 0 R >> >> /Length " + std::to_string(inner.size()) +
                   " >>\nstream\n" + inner + "\nendstream"});
    PdfPageImage* image = doc.Image(0);
    ASSERT_NE(nullptr, image);
    const PdfPageImage::Data d(*image);
    EXPECT_EQ(1, d.id);
    ExpectMatrix(PdfMatrix{10, 0, 0, 10, 0, 0}, d.matrix);
    // The inner 10 x 10 placement is doubled by the form's matrix and then shifted by (50, 60),
    // which gives a box from (50, 60) to (70, 80). Shifting before scaling would put the corner at
    // (100, 120).
    ExpectMatrix(PdfMatrix{20, 0, 0, 20, 50, 60}, d.pageMatrix);
    ExpectRect(PdfRect{50, 60, 70, 80}, d.rect);
    EXPECT_EQ(5, d.xobjectNumber);
    EXPECT_EQ(0, d.xobjectGeneration);
    EXPECT_EQ(5, d.image.GetObjectNumber());
    EXPECT_EQ(2, d.image.GetWidth());

    // A 4 x 1 replacement keeps object number, name and placement.
    folvane::PdfImage wider;
    const std::string jpeg = imagetest::MakeJpeg(4, 1, 3, false, std::vector<unsigned char>(3, 128));
    ASSERT_TRUE(wider.LoadJpeg(doc.Page()->GetLibDoc(),
                               reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), 4, 1));
    // The returned image still describes the old pixels after the swap, which is what a caller
    // needs in order to put them back.
    const folvane::PdfImage previous = image->ReplaceImage(wider);
    EXPECT_EQ(2, previous.GetWidth());
    EXPECT_EQ(5, previous.GetObjectNumber());
    const PdfPageImage::Data after(*image);
    EXPECT_EQ(5, after.xobjectNumber);
    EXPECT_EQ(4, after.image.GetWidth());
    ExpectMatrix(d.matrix, after.matrix);
    // Read from the document and not through the element, to show that object 5 itself was
    // rewritten.
    EXPECT_EQ(4, FzObject::LoadObject(doc.Page()->GetLibDoc(), 5, 0).DictGet("Width").ToInt());
}

TEST(PdfPageImageTest, AddedImagesSurviveSaveForOtherReaders)
{
    ImagePage doc("/MediaBox [0 0 200 200] /CropBox [10 10 190 190] /Rotate 90", "", kXObjectResources);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    folvane::PdfImage pixels;
    const std::string jpeg = imagetest::MakeJpeg(8, 8, 3, false, std::vector<unsigned char>(3, 40));
    ASSERT_TRUE(pixels.LoadJpeg(page->GetLibDoc(), reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                                8, 8));
    std::unique_ptr<PdfPageImage> added(PdfPageImage::CreateFromImage(page, page, pixels, PdfRect{10, 10, 60, 40}));
    ASSERT_NE(nullptr, added);
    std::unique_ptr<PdfPageImage> again(PdfPageImage::CreateFromXObject(page, page, 5, PdfRect{70, 70, 90, 90}));
    ASSERT_NE(nullptr, again);
    // The first element took VYIMG0 when it was created, before either was attached, so the second
    // must get the next name.
    EXPECT_EQ("VYIMG1", again->GetImageObject()->GetXObjectName());
    added->Attach();
    again->Attach();
    // Checked before the turn, because at 45 degrees the bounds of a 50 x 30 image grow to about
    // 56.6 on both sides and no longer equal the requested rectangle.
    ExpectRect(PdfRect{10, 10, 60, 40}, added->GetBBox());
    added->Rotate(45, nullptr);
    added->SetOpacity(0.5f);
    const std::string saved = doc.File("added.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const fzdoctest::RunResult list = fzdoctest::Run({"pdfimages", "-list", saved});
    ASSERT_EQ(0, list.status) << list.output;
    // Header, rule, and one line per image drawn.
    size_t lines = 0;
    for (char ch : list.output)
        lines += ch == '\n';
    EXPECT_EQ(4u, lines) << list.output;
    // The added picture must still be listed as JPEG data, so saving did not unpack it into raw
    // pixels.
    EXPECT_NE(std::string::npos, list.output.find("jpeg")) << list.output;
}
