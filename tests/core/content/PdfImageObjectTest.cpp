/*
 * Checks how an image object writes itself into page content, maps between its pixels and page
 * space, takes and gives images, and compares with others. The tests build their objects over a
 * form of a document made anew for each test, either from a stored XObject that is drawn by name
 * or from an inline image whose bytes go into the content itself. Ids tie the parts together: an
 * object reports the id of its XObject, a replacement value brings its own, and lookup and
 * comparison go by the object number in it. Written text is mostly compared whole, so spacing and
 * the six decimals count too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "PdfPageTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzImage.h"
#include "fz/FzObject.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "fz/FzRaster.h"
#include "resources/PdfImage.h"
#include "content/PdfImageObject.h"
#include "content/PdfShadeObject.h"

using folvane::FzImage;
using folvane::FzObject;
using folvane::PdfImage;
using folvane::PdfImageObject;
using folvane::PdfIntPoint;
using folvane::PdfIntRect;
using folvane::PdfMatrix;
using folvane::PdfPoint;
using folvane::PdfRect;

// Objects that own a library image, a form or a shading are never copied: a copy would free it
// twice.
static_assert(!std::is_copy_constructible<PdfImageObject>::value, "image objects are not copied");
static_assert(!std::is_copy_constructible<folvane::PdfFormObject>::value, "form objects are not copied");
static_assert(!std::is_copy_constructible<folvane::PdfShadeObject>::value, "shading objects are not copied");

namespace {

// Packs an object number into the low 32 bits and a generation into the high 32. Object 12 with
// generation 3 gives 3 * 2^32 + 12 = 12884901900. The generation is a free argument, so a test can
// ask for one the object does not have.
uint64_t IdOf(const FzObject& o, int generation = 0)
{
    // The number goes through uint32_t first, so that a negative one could not extend its sign
    // into the generation half.
    return static_cast<uint32_t>(o.GetObjectNumber()) | (static_cast<uint64_t>(generation) << 32);
}

class PdfImageObjectTest : public ::testing::Test {
protected:
    TestLibDoc t;
    // Declared after the document, so it is destroyed before it: members go in reverse order of
    // declaration.
    std::unique_ptr<folvane::PdfForm> form = pagetest::NewForm(t);

    // Stores a grey image at one byte per pixel, so the data should hold w * h bytes: 4 by 2 takes
    // the eight of "12345678". The extra text lands inside the dictionary, just before it closes.
    FzObject ImageStream(int w, int h, const std::string& data, const char* extra = "")
    {
        const std::string dict = "<</Type/XObject/Subtype/Image/Width " + std::to_string(w) + "/Height " +
                                 std::to_string(h) + "/ColorSpace/DeviceGray/BitsPerComponent 8" + extra + ">>";
        return fzdoctest::AddStream(t.Get(), dict, data);
    }

    // A new image object of the form over the XObject, not appended.
    std::unique_ptr<PdfImageObject> Placed(const FzObject& xobject, const std::string& name = "Im0")
    {
        auto object = std::make_unique<PdfImageObject>(form.get());
        object->SetXObjectName(name);
        FzImage* image = new FzImage(xobject);
        // SetFzImage takes the pointer by reference and clears it as it takes the image over. From
        // here on the image is reached through the object, and the caller must not delete it.
        object->SetFzImage(image);
        EXPECT_EQ(image, nullptr);
        return object;
    }

    std::unique_ptr<PdfImageObject> Inline(const std::string& dict, const std::string& data)
    {
        imagetest::InlineImage in = imagetest::LoadInline(t, dict, data);
        EXPECT_NE(in.image, nullptr);
        auto object = std::make_unique<PdfImageObject>(form.get());
        // Wraps an image that is already loaded, together with its dictionary, instead of naming a
        // stored stream as Placed does. Such an object has no XObject name and is written as BI
        // ... EI.
        FzImage* image = new FzImage(t.Get(), in.image, false, in.dict);
        object->SetFzImage(image);
        return object;
    }

    static std::string Written(const PdfImageObject& o)
    {
        // The qualified name picks the helper in pagetest; a plain Written would find this
        // function itself.
        return pagetest::Written([&](std::ostream& out) { o.WriteContent(out); });
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Writing

TEST_F(PdfImageObjectTest, XObjectFormIsWrittenWithItsMatrix)
{
    auto o = Placed(ImageStream(1, 1, "x"));
    EXPECT_EQ(o->GetType(), 1);
    EXPECT_TRUE(o->IsImage());
    EXPECT_EQ(o->AsImage(), o.get());
    // No matrix has been set, so no cm is written, and the two spaces after q stay.
    EXPECT_EQ(Written(*o), "q  /Im0 Do Q\n");

    o->SetMatrix(PdfMatrix{200, 0, 0, 100, 50, 60});
    EXPECT_EQ(Written(*o), "q  200.000000 0.000000 0.000000 100.000000 50.000000 60.000000 cm  /Im0 Do Q\n");

    // Without a name and without an inline image nothing at all is written.
    PdfImageObject empty(form.get());
    EXPECT_EQ(Written(empty), "");
    // The stored image is still there, but without a name there is nothing for Do to refer to.
    o->SetXObjectName("");
    EXPECT_EQ(Written(*o), "");
}

TEST_F(PdfImageObjectTest, OnlyStencilMasksWriteTheirColours)
{
    auto colour = Placed(ImageStream(1, 1, "x"));
    // A stencil has one bit per pixel, so eight pixels in a row fit in the single byte.
    auto stencil = Placed(fzdoctest::AddStream(t.Get(), "<</Subtype/Image/Width 8/Height 1/ImageMask true>>", "\xff"));
    colour->SetMatrix(PdfMatrix{2, 0, 0, 2, 0, 0});
    stencil->SetMatrix(PdfMatrix{2, 0, 0, 2, 0, 0});
    const float red[3] = {1, 0, 0};
    stencil->GetColorState().SetColor("DeviceRGB", red, 3, false);
    const std::string plain = Written(*colour);
    const std::string masked = Written(*stencil);
    EXPECT_EQ(plain, "q  2.000000 0.000000 0.000000 2.000000 0.000000 0.000000 cm  /Im0 Do Q\n");
    const size_t cm = masked.find(" cm ");
    // Without this stop, substr(0, npos) would be the whole text, and the checks below would no
    // longer show that the colour comes before the matrix.
    ASSERT_NE(cm, std::string::npos);
    // The part before cm also holds the matrix numbers, but those start with 2, so this run of
    // numbers can only be the red colour.
    EXPECT_NE(masked.substr(0, cm).find("1.000000 0.000000 0.000000 "), std::string::npos) << masked;
    EXPECT_NE(masked.substr(0, cm).find("rg"), std::string::npos) << masked;
}

TEST_F(PdfImageObjectTest, InlineFormIsWrittenBetweenBIAndEIAndParsesBack)
{
    // The hex text decodes to the bytes 10 and ff, one for each of the two pixels. The object
    // writes these decoded bytes, so the filter entry is gone from the dictionary expected below.
    auto o = Inline("<</W 2/H 1/BPC 8/CS/G/F[/AHx]>>", "10ff>");
    o->SetMatrix(PdfMatrix{2, 0, 0, 1, 0, 0});
    const std::string text = Written(*o);
    EXPECT_EQ(text, "q  2.000000 0.000000 0.000000 1.000000 0.000000 0.000000 cm \nBI\n/W 2\n/H 1\n/BPC 8\n/CS /G\nID\n" +
                        std::string("\x10\xff", 2) + "\nEI\n Q\n");
    std::string dict, data;
    ASSERT_TRUE(imagetest::SplitInline(text, &dict, &data));
    imagetest::InlineImage back = imagetest::LoadInline(t, dict, data);
    ASSERT_NE(back.image, nullptr);
    EXPECT_EQ(imagetest::DecodedColours(t.ctx(), back.image), (std::vector<unsigned char>{0x10, 0xff}));
    // This image was never handed to an FzImage, unlike those made by Inline, so the test drops it
    // itself.
    folvane::FzRaster::DropImage(t.Get(), back.image);
}

// ---------------------------------------------------------------------------------------------
// Geometry

TEST_F(PdfImageObjectTest, PixelsMapToPageSpace)
{
    auto o = Placed(ImageStream(4, 2, "12345678"));
    o->SetMatrix(PdfMatrix{40, 0, 0, 20, 100, 200});
    o->UpdateBounds();
    const PdfRect box = o->GetBBox();
    EXPECT_EQ(box.x0, 100);
    EXPECT_EQ(box.y1, 220);

    const PdfRect whole = o->MapPixelRectToPage(PdfIntRect{0, 0, 4, 2});
    EXPECT_FLOAT_EQ(whole.x0, 100);
    EXPECT_FLOAT_EQ(whole.y0, 200);
    EXPECT_FLOAT_EQ(whole.x1, 140);
    EXPECT_FLOAT_EQ(whole.y1, 220);
    // Pixel rows count downwards from the top.
    const PdfPoint topLeft = o->MapPixelPointToPage(PdfIntPoint{0, 0});
    EXPECT_FLOAT_EQ(topLeft.x, 100);
    EXPECT_FLOAT_EQ(topLeft.y, 220);
    // Across, (125.5 - 100) / 40 * 4 = 2.55 gives column 2. Down from the top edge, (220 - 205) /
    // 20 * 2 = 1.5 gives row 1.
    const PdfIntPoint px = o->MapPagePointToPixel(PdfPoint{125.5f, 205});
    EXPECT_EQ(px.x, 2);
    EXPECT_EQ(px.y, 1);

    // Takes pixels to the unit square: a column is 1/4 wide, a row is 1/2 high and runs downwards,
    // and row 0 starts at y = 1.
    const PdfMatrix p = o->GetPixelMatrix();
    EXPECT_FLOAT_EQ(p.a, 0.25f);
    EXPECT_FLOAT_EQ(p.d, -0.5f);
    EXPECT_FLOAT_EQ(p.f, 1);
}

TEST_F(PdfImageObjectTest, PixelsMapThroughARotatedMatrixAndEnclosingForm)
{
    // The image turned a quarter anticlockwise: its top edge runs up the left side.
    auto o = Placed(ImageStream(10, 5, std::string(50, 'a')));
    // Takes a unit square point (x, y) to (300 - 50y, 100x). The top left corner (0, 1) lands on
    // (250, 0) and the top right (1, 1) on (250, 100).
    o->SetMatrix(PdfMatrix{0, 100, -50, 0, 300, 0});
    const PdfPoint topLeft = o->MapPixelPointToPage(PdfIntPoint{0, 0});
    EXPECT_NEAR(topLeft.x, 250, 1e-3);
    EXPECT_NEAR(topLeft.y, 0, 1e-3);
    const PdfPoint topRight = o->MapPixelPointToPage(PdfIntPoint{10, 0});
    EXPECT_NEAR(topRight.x, 250, 1e-3);
    EXPECT_NEAR(topRight.y, 100, 1e-3);
    // Page y runs along the columns: 15 to 85 gives 1.5 to 8.5. Page x runs along the rows: 255 to
    // 295 gives 0.5 to 4.5. Both ends are cut down, not widened to cover the pixels they touch.
    const PdfIntRect back = o->MapPageRectToPixel(PdfRect{255, 15, 295, 85});
    EXPECT_EQ(back.x0, 1);
    EXPECT_EQ(back.x1, 8);
    EXPECT_EQ(back.y0, 0);
    EXPECT_EQ(back.y1, 4);

    // Placed in a form that is itself placed by a form object.
    std::unique_ptr<folvane::PdfForm> outer = pagetest::NewForm(t);
    auto* placed = new folvane::PdfFormObject(outer.get(), pagetest::NewForm(t).release());
    outer->AppendObject(placed);
    placed->SetMatrix(PdfMatrix{2, 0, 0, 2, 10, 10});
    auto inner = std::make_unique<PdfImageObject>(placed->GetForm());
    FzImage* image = new FzImage(ImageStream(1, 1, "x"));
    inner->SetFzImage(image);
    inner->SetMatrix(PdfMatrix{5, 0, 0, 5, 1, 1});
    // Both matrices apply, the image's own first: x = 0 goes to 1 and then to 2 * 1 + 10 = 12, and
    // x = 1 goes to 6 and then to 22.
    const PdfRect mapped = inner->MapPixelRectToPage(PdfIntRect{0, 0, 1, 1});
    EXPECT_FLOAT_EQ(mapped.x0, 12);
    EXPECT_FLOAT_EQ(mapped.x1, 22);

    // Huge or undefined results stay defined when cut to whole pixels.
    const PdfIntPoint far = o->MapPagePointToPixel(PdfPoint{1e30f, NAN});
    // NaN times a zero matrix term is still NaN, so it can spread to both coordinates. Converting
    // NaN to an integer is undefined in C++, so it has to be caught before the cast.
    EXPECT_EQ(far.y, 0);
}

TEST_F(PdfImageObjectTest, WithoutImageTheUnitSquareMapsAsOnePixel)
{
    PdfImageObject o(form.get());
    o.SetMatrix(PdfMatrix{10, 0, 0, 10, 0, 0});
    const PdfRect r = o.MapPixelRectToPage(PdfIntRect{0, 0, 1, 1});
    EXPECT_FLOAT_EQ(r.x1, 10);
    EXPECT_FLOAT_EQ(r.y1, 10);
    EXPECT_EQ(o.GetXObjectId(), 0u);
    EXPECT_FALSE(o.GetImage().IsValid());
}

// ---------------------------------------------------------------------------------------------
// Images in and out

TEST_F(PdfImageObjectTest, ImageValuesGoInAndOut)
{
    FzObject xobject = ImageStream(2, 1, "ab");
    auto o = Placed(xobject);
    EXPECT_EQ(o->GetXObjectId(), IdOf(xobject));
    // Not loaded by asking.
    EXPECT_EQ(o->GetImage().GetLibraryImage(), nullptr);
    // This call loads the image; the values that GetImage returns afterwards carry the same
    // pointer.
    fz_image* loaded = o->GetFzImage()->GetImage();
    ASSERT_NE(loaded, nullptr);
    PdfImage value = o->GetImage();
    EXPECT_EQ(value.GetLibraryImage(), loaded);
    EXPECT_EQ(value.GetObjectId(), IdOf(xobject));

    // An empty value is refused with 0, and the object keeps the image it had.
    EXPECT_EQ(o->SetImage(PdfImage()), 0);
    EXPECT_EQ(o->GetXObjectId(), IdOf(xobject));

    // Another stored image takes the place; the name stays.
    FzObject other = ImageStream(3, 1, "xyz");
    FzImage otherImage(other);
    PdfImage replacement(t.Get(), otherImage.GetImage(), true, IdOf(other));
    EXPECT_EQ(o->SetImage(replacement), 1);
    EXPECT_EQ(o->GetXObjectId(), IdOf(other));
    EXPECT_EQ(o->GetXObjectName(), "Im0");
    EXPECT_EQ(o->GetFzImage()->GetWidth(), 3);

    // The holder finds image objects by their XObject number.
    PdfImageObject* raw = o.release();
    form->AppendObject(raw);
    // The lookup ignores the generation, 7 here, and follows the replacement: the number of the
    // first image finds nothing any more.
    EXPECT_EQ(form->FindXObjectById(IdOf(other, 7)), raw);
    EXPECT_EQ(form->FindXObjectById(IdOf(xobject)), nullptr);
}

TEST_F(PdfImageObjectTest, ExtGStateNameIsAppliedBeforePainting)
{
    auto o = Placed(ImageStream(1, 1, "x"));
    o->SetExtGStateName("VYGS0");
    EXPECT_EQ(o->GetExtGStateName(), "VYGS0");
    EXPECT_NE(Written(*o).find("/VYGS0 gs"), std::string::npos) << Written(*o);
}

// ---------------------------------------------------------------------------------------------
// Comparison

TEST_F(PdfImageObjectTest, XObjectsCompareByNumberThenByContent)
{
    FzObject a = ImageStream(2, 1, "ab");
    FzObject same = ImageStream(2, 1, "ab");
    // Same two bytes with width and height swapped, so only the size can tell it apart.
    FzObject wider = ImageStream(1, 2, "ab");
    FzObject other = ImageStream(2, 1, "cd");
    FzObject mask = ImageStream(2, 1, "mm");
    FzObject masked = ImageStream(2, 1, "ab");
    // Size and data equal those of the first image; the soft mask is the only difference.
    masked.DictPut("SMask", mask);
    auto o = Placed(a);
    // The generation does not count.
    EXPECT_TRUE(o->IsSameXObject(IdOf(a), IdOf(a, 3)));
    EXPECT_TRUE(o->IsSameXObject(IdOf(a), IdOf(same)));
    EXPECT_FALSE(o->IsSameXObject(IdOf(a), IdOf(wider)));
    EXPECT_FALSE(o->IsSameXObject(IdOf(a), IdOf(other)));
    EXPECT_FALSE(o->IsSameXObject(IdOf(a), IdOf(masked)));
    EXPECT_FALSE(o->IsSameXObject(IdOf(a), 9999));

    auto p = Placed(same, "Im1");
    EXPECT_TRUE(o->IsSameImage(*p));
    PdfImageObject empty(form.get());
    EXPECT_FALSE(o->IsSameImage(empty));
    EXPECT_FALSE(empty.IsSameImage(*o));
}

TEST_F(PdfImageObjectTest, SoftMaskChainsThatLoopEndTheComparison)
{
    // a -> c -> a and b -> d -> b, each pair equal: the walk must stop and agree.
    FzObject a = ImageStream(2, 1, "ab");
    FzObject b = ImageStream(2, 1, "ab");
    FzObject c = ImageStream(2, 1, "mm");
    FzObject d = ImageStream(2, 1, "mm");
    a.DictPut("SMask", c);
    c.DictPut("SMask", a);
    b.DictPut("SMask", d);
    d.DictPut("SMask", b);
    // Only gives something to call the comparison on: both ids are passed in, and further down
    // neither of them is this object's own.
    auto o = Placed(a);
    EXPECT_TRUE(o->IsSameXObject(IdOf(a), IdOf(b)));

    // Self loops, and a loop against a chain that differs further on.
    FzObject e = ImageStream(2, 1, "ab");
    FzObject f = ImageStream(2, 1, "ab");
    e.DictPut("SMask", e);
    f.DictPut("SMask", f);
    EXPECT_TRUE(o->IsSameXObject(IdOf(e), IdOf(f)));
    FzObject g = ImageStream(2, 1, "ab");
    FzObject h = ImageStream(2, 1, "mm");
    FzObject i = ImageStream(2, 1, "zz");
    g.DictPut("SMask", h);
    h.DictPut("SMask", i);
    // The first two steps agree, ab with ab and mm with mm. Only the third differs, where the loop
    // is back at ab and the chain has reached zz, so the walk may not stop early.
    EXPECT_FALSE(o->IsSameXObject(IdOf(a), IdOf(g)));
}

TEST_F(PdfImageObjectTest, InlineImagesCompareBySizeAndData)
{
    auto a = Inline("<</W 2/H 1/BPC 8/CS/G>>", "ab");
    auto b = Inline("<</W 2/H 1/BPC 8/CS/G>>", "ab");
    auto c = Inline("<</W 2/H 1/BPC 8/CS/G>>", "ac");
    // Holds the same bytes as the first, but as one column of two rows.
    auto d = Inline("<</W 1/H 2/BPC 8/CS/G>>", "ab");
    EXPECT_TRUE(a->IsSameImage(*b));
    EXPECT_FALSE(a->IsSameImage(*c));
    EXPECT_FALSE(a->IsSameImage(*d));
    EXPECT_TRUE(a->IsSameInlineImage(*a, *b));
    EXPECT_FALSE(a->IsSameInlineImage(*a, *c));
    // An inline image is never the same as a stored one.
    auto stored = Placed(ImageStream(2, 1, "ab"));
    // Size and bytes match here, so the kind of image alone decides, whichever side asks.
    EXPECT_FALSE(a->IsSameImage(*stored));
    EXPECT_FALSE(stored->IsSameImage(*a));
}
