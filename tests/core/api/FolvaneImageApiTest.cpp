// The image functions of the interface: their status codes and flags, what other readers make
// of the images they add (bytes, pixel sizes, where they are drawn, also on a turned page with
// an offset crop box), library image handles and the recognised-text step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "FzDocTestSupport.h"
#include "ImageFileTestSupport.h"
#include "ImageTestSupport.h"
#include "OnePageDocument.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneImageApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "content/PdfColorState.h"
#include "content/PdfTextObject.h"
#include "page/PdfPage.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "page/PdfTextBlockCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "page/PdfImageObjectCmd.h"
#include "page/PdfTextObjectCmd.h"
#include "undo/PdfUndoRedoManager.h"

namespace {

using imagefiletest::Fixture;

// Closes the document when the pointer goes out of scope. Handles that need the document for their
// own release must be declared after it, so that they are destroyed first.
struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using Doc = std::unique_ptr<folvane_document_s, DocCloser>;

struct BitmapDropper {
    void operator()(folvane_bitmap_s* bitmap) const { FOLVANE_DestroyBitmap(bitmap); }
};
using Bitmap = std::unique_ptr<folvane_bitmap_s, BitmapDropper>;

// Blank pages of the given size in points; by default a single page of 200 x 300, the height that
// the matrix check further down counts from.
Doc NewDoc(float width = 200, float height = 300, int pages = 1)
{
    FOLVANE_SIZE_s size{width, height};
    return Doc(FOLVANE_NewDoc(&size, pages, nullptr));
}

// A bitmap of one colour, fully opaque.
Bitmap Solid(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    Bitmap bitmap(FOLVANE_CreateBitmap(width, height, FOLVANE_BITMAP_RGBA));
    // Hands the empty pointer on, so that a failed creation is not written to.
    if (!bitmap)
        return bitmap;
    unsigned char* data = static_cast<unsigned char*>(FOLVANE_GetBitmapData(bitmap.get()));
    const int stride = FOLVANE_GetBitmapStride(bitmap.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Steps by the stride and not by width * 4, as rows may be padded. The casts do the
            // offset in size_t, so large bitmaps do not overflow an int.
            unsigned char* p = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    }
    return bitmap;
}

// Saves and has qpdf check the result, so each test that saves also tests that the file is well
// formed. The checks do not stop the test; the path is returned even after a failure.
std::string Save(folvane_document doc, const fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string path = dir.File(name);
    EXPECT_EQ(0, FOLVANE_SaveDoc(doc, path.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    return path;
}

// The rows of `pdfimages -list` below its two heading lines, split into fields; soft masks
// (of bitmaps with alpha) left out.
std::vector<std::vector<std::string>> ImageList(const std::string& pdf)
{
    const fzdoctest::RunResult list = fzdoctest::Run({"pdfimages", "-list", pdf});
    EXPECT_EQ(0, list.status) << list.output;
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(list.output);
    std::string line;
    for (int n = 0; std::getline(in, line); ++n) {
        // Skips the column names and the dashed rule beneath them.
        if (n < 2)
            continue;
        std::istringstream fields(line);
        std::vector<std::string> row;
        std::string field;
        while (fields >> field)
            row.push_back(field);
        // Column 2 is the image type. The size test comes first, so that short or blank lines are
        // dropped without reading past the row. Callers use columns 3 and 4 for the pixel size and
        // 8 for the encoding.
        if (row.size() > 2 && row[2] != "smask")
            rows.push_back(row);
    }
    return rows;
}

// Device coordinates start at the top left of the displayed page, with y growing downwards. A box
// from y 30 to 70 on a page 300 high has its lower edge at 230 in page space.
FOLVANE_DEVICE_RECT_F_s DeviceRect(float x0, float y0, float x1, float y1)
{
    return FOLVANE_DEVICE_RECT_F_s{x0, y0, x1, y1};
}

} // namespace

// Runs through files and arguments that fail in different ways and checks which status wins when
// several things are wrong at once, then does the same for replacing.
TEST(FolvaneImageApi, StatusCodesOfAddingFromFilesComeInTheirOrder)
{
    fzdoctest::TempDir dir;
    const std::string text = dir.File("notes.txt");
    fzdoctest::WriteFile(text, "just some words, no picture\n");
    const std::string jpeg = dir.File("red.jpg");
    fzdoctest::WriteFile(jpeg, imagetest::MakeJpeg(8, 6, 3, false, {255, 0, 0}));
    const std::string empty = dir.File("empty.jpg");
    fzdoctest::WriteFile(empty, "");
    // A JPEG signature over nothing that can be read as one.
    const std::string cut = dir.File("cut.jpg");
    fzdoctest::WriteFile(cut, imagetest::MakeJpeg(8, 6, 3, false, {255, 0, 0}).substr(0, 4));

    Doc doc = NewDoc();
    const FOLVANE_DEVICE_RECT_F_s rect = DeviceRect(10, 10, 50, 40);
    struct Case {
        const char* name;
        folvane_document doc;
        int32_t page;
        std::string path;
        const FOLVANE_DEVICE_RECT_F_s* rect;
        int32_t status;
    };
    // The first rows have two faults each: an unreadable or missing file gives 4 even with a null
    // document. After that a null document or rectangle gives 2, a page out of range 103, and a
    // file of recognised but unusable kind 5.
    const std::vector<Case> cases = {
        {"text file, null document", nullptr, 0, text, &rect, 4},
        {"missing file, null document", nullptr, 0, dir.File("missing.png"), &rect, 4},
        {"text file", doc.get(), 0, text, &rect, 4},
        {"empty file", doc.get(), 0, empty, &rect, 4},
        {"GIF", doc.get(), 0, Fixture("anim.gif"), &rect, 5},
        {"TIFF", doc.get(), 0, Fixture("rgb.tiff"), &rect, 5},
        {"WebP", doc.get(), 0, Fixture("pixel.webp"), &rect, 5},
        {"JPEG cut short", doc.get(), 0, cut, &rect, 5},
        {"null document", nullptr, 0, Fixture("gray.png"), &rect, 2},
        {"null rect", doc.get(), 0, Fixture("gray.png"), nullptr, 2},
        {"page 999", doc.get(), 999, Fixture("gray.png"), &rect, 103},
        {"page -1", doc.get(), -1, Fixture("gray.png"), &rect, 103},
        {"PNG", doc.get(), 0, Fixture("gray.png"), &rect, 0},
        {"BMP", doc.get(), 0, Fixture("rgb24.bmp"), &rect, 0},
        {"JPEG", doc.get(), 0, jpeg, &rect, 0},
    };
    // Counts the successful rows. Ids on a page start at 1 and follow the order of adding, so it
    // is also the id expected next.
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that no call hands out, so an id written in spite of a failure is noticed.
        int32_t id = -7;
        EXPECT_EQ(c.status, FOLVANE_AddImageFromFile(c.doc, c.page, c.path.c_str(), c.rect, &id));
        if (c.status == 0) {
            EXPECT_EQ(++added, id);
        } else {
            EXPECT_EQ(-7, id);
            // A failure sets no flag.
            if (added == 0 && c.doc)
                EXPECT_EQ(0, FOLVANE_IsPageImageDirty(c.doc, 0));
        }
    }
    // A null path counts as an unreadable file, and a null id pointer does no harm.
    EXPECT_EQ(4, FOLVANE_AddImageFromFile(doc.get(), 0, nullptr, &rect, nullptr));
    EXPECT_EQ(3, FOLVANE_GetImageCount(doc.get(), 0));
    EXPECT_EQ(1, FOLVANE_IsPageDirty(doc.get(), 0));
    EXPECT_EQ(1, FOLVANE_IsPageImageDirty(doc.get(), 0));

    // Replacing: the file test first, then the arguments.
    const uint32_t id = 1, none = 77;
    // This call has a null document, a null id and a text file, and the file decides. The next
    // ones correct one fault at a time: null id 2, page out of range 103, unknown image 5,
    // unusable file 5, and at last 0.
    EXPECT_EQ(4, FOLVANE_ReplaceImageFromFile(nullptr, 0, nullptr, text.c_str()));
    EXPECT_EQ(2, FOLVANE_ReplaceImageFromFile(doc.get(), 0, nullptr, jpeg.c_str()));
    EXPECT_EQ(103, FOLVANE_ReplaceImageFromFile(doc.get(), 5, &id, jpeg.c_str()));
    EXPECT_EQ(5, FOLVANE_ReplaceImageFromFile(doc.get(), 0, &none, jpeg.c_str()));
    EXPECT_EQ(5, FOLVANE_ReplaceImageFromFile(doc.get(), 0, &id, Fixture("rgb.tiff").c_str()));
    EXPECT_EQ(0, FOLVANE_ReplaceImageFromFile(doc.get(), 0, &id, jpeg.c_str()));
    int32_t size[2] = {0, 0};
    // The first image began as the PNG, so a size of 8 x 6 shows that the JPEG's pixels have taken
    // its place under the same id.
    EXPECT_EQ(1, FOLVANE_GetImagePixelSize(doc.get(), 0, &id, size));
    EXPECT_EQ(8, size[0]);
    EXPECT_EQ(6, size[1]);
}

// Checks how the requested rectangle becomes the placed one, which sizes are refused, and then
// what the reading functions say about the three images that were placed.
TEST(FolvaneImageApi, AddedBitmapsTakeTheirSizeFromTheRectangleOrTheirPixels)
{
    Doc doc = NewDoc();
    Bitmap blue = Solid(30, 20, 0, 0, 255);
    struct Case {
        const char* name;
        FOLVANE_DEVICE_RECT_F_s rect;
        int32_t status;
        FOLVANE_DEVICE_RECT_F_s placed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In the inverted row the corners are 50 and 40, so the width is -10 and the bitmap's 30
    // pixels are used: x runs from 40 to 70. The height of 10 is valid and stays, so each
    // direction is decided for itself.
    const std::vector<Case> cases = {
        {"empty rect: pixel size at the origin", DeviceRect(0, 0, 0, 0), 0, DeviceRect(0, 0, 30, 20)},
        {"width 10.9 truncated", DeviceRect(20, 30, 30.9f, 70), 0, DeviceRect(20, 30, 30, 70)},
        // The corners are put in order first: the image starts at the smaller x.
        {"inverted width takes the pixel width", DeviceRect(50, 50, 40, 60), 0, DeviceRect(40, 50, 70, 60)},
        {"NaN width", DeviceRect(0, 0, nan, 10), 5, {}},
        {"infinite height", DeviceRect(0, 0, 10, inf), 5, {}},
        {"width beyond int32", DeviceRect(-3e9f, 0, 3e9f, 10), 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t id = 0;
        ASSERT_EQ(c.status, FOLVANE_AddImage(doc.get(), 0, blue.get(), &c.rect, &id));
        // Refused rows place nothing, so there is no rectangle to ask for. The three accepted rows
        // become images 1, 2 and 3, on which the checks after the loop rely.
        if (c.status != 0)
            continue;
        const uint32_t asked = static_cast<uint32_t>(id);
        FOLVANE_DEVICE_RECT_F_s placed{};
        ASSERT_EQ(1, FOLVANE_GetImageRect(doc.get(), 0, &asked, &placed));
        EXPECT_NEAR(c.placed.x0, placed.x0, 1e-3);
        EXPECT_NEAR(c.placed.y0, placed.y0, 1e-3);
        EXPECT_NEAR(c.placed.x1, placed.x1, 1e-3);
        EXPECT_NEAR(c.placed.y1, placed.y1, 1e-3);
    }
    const FOLVANE_DEVICE_RECT_F_s rect = DeviceRect(0, 0, 10, 10);
    const uint32_t first = 1;
    // The same missing bitmap has two codes: 5 when adding, 2 when replacing.
    EXPECT_EQ(5, FOLVANE_AddImage(doc.get(), 0, nullptr, &rect, nullptr));
    EXPECT_EQ(2, FOLVANE_ReplaceImage(doc.get(), 0, &first, nullptr));
    EXPECT_EQ(103, FOLVANE_ReplaceImage(doc.get(), 4, &first, blue.get()));
    // The temporary bitmap is destroyed at the end of this statement. The green pixel read back
    // further down shows that the image does not depend on it.
    EXPECT_EQ(0, FOLVANE_ReplaceImage(doc.get(), 0, &first, Solid(3, 2, 0, 255, 0).get()));

    // The readers: the id by index and at a point, matrix, opacity, pixels.
    int32_t id = 0;
    // The index counts from 0 and the id from 1, so index 1 gives id 2, and index 3 lies past the
    // last of three images.
    EXPECT_EQ(1, FOLVANE_GetImageIdByIndex(doc.get(), 0, 1, &id));
    EXPECT_EQ(2, id);
    EXPECT_EQ(0, FOLVANE_GetImageIdByIndex(doc.get(), 0, 3, &id));
    // Lies in the second image alone, which covers x 20 to 30 and y 30 to 70; the first ends at y
    // 20 and the third starts at x 40.
    const FOLVANE_POINT_s point{25, 50};
    EXPECT_EQ(1, FOLVANE_GetImageIdAtPos(doc.get(), 0, &point, &id));
    EXPECT_EQ(2, id);
    // Without a place for the id the call still answers whether there is an image at the point.
    EXPECT_EQ(1, FOLVANE_GetImageIdAtPos(doc.get(), 0, &point, nullptr));
    const FOLVANE_POINT_s nowhere{150, 250};
    EXPECT_EQ(0, FOLVANE_GetImageIdAtPos(doc.get(), 0, &nowhere, &id));
    float matrix[6] = {};
    const uint32_t second = 2;
    EXPECT_EQ(1, FOLVANE_GetImageMatrix(doc.get(), 0, &second, matrix));
    // 10 x 40 with its top-left corner at device (20, 30) on a page 300 high.
    EXPECT_NEAR(10, matrix[0], 1e-3);
    EXPECT_NEAR(40, matrix[3], 1e-3);
    EXPECT_NEAR(20, matrix[4], 1e-3);
    // The matrix places the lower-left corner, counted from the bottom of the page: 300 - 30 - 40
    // = 230.
    EXPECT_NEAR(230, matrix[5], 1e-3);
    float opacity = 0;
    EXPECT_EQ(1, FOLVANE_GetImageOpacity(doc.get(), 0, &second, &opacity));
    EXPECT_FLOAT_EQ(1.0f, opacity);
    int32_t size[2] = {};
    EXPECT_EQ(1, FOLVANE_GetImagePixelSize(doc.get(), 0, &first, size));
    EXPECT_EQ(3, size[0]);
    EXPECT_EQ(2, size[1]);
    Bitmap pixels(FOLVANE_GetImageBitmap(doc.get(), 0, &first));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(3, FOLVANE_GetBitmapWidth(pixels.get()));
    const unsigned char* p = static_cast<const unsigned char*>(FOLVANE_GetBitmapData(pixels.get()));
    EXPECT_TRUE(imagetest::NearColour(p, {0, 255, 0}, 0));
    EXPECT_EQ(nullptr, FOLVANE_GetImageRenderedBitmap(doc.get(), 0, &first));
    // The top bit is set, so the value turns negative as a signed number, and without that bit it
    // would be 1, an existing image. Both calls must refuse it.
    const uint32_t huge = 0x80000001u;
    EXPECT_EQ(0, FOLVANE_GetImageOpacity(doc.get(), 0, &huge, &opacity));
    EXPECT_EQ(nullptr, FOLVANE_GetImageBitmap(doc.get(), 0, &huge));
}

// Takes one image through the editing calls on a page whose flags can be reset from within, and
// checks the matrix, the refused values and which of the two dirty flags is set.
TEST(FolvaneImageApi, EditsSetTheDirtyFlagOnlyAndFlagsCountWhenOne)
{
    pagetest::OnePageDocument file("edits.pdf", "/MediaBox [0 0 200 200]", "q 1 0 0 1 0 0 cm Q");
    ASSERT_TRUE(file.Doc());
    // The handle and the PdfDocument are the same object, so one document can be driven through
    // the exported functions and inspected through its page.
    folvane_document doc = reinterpret_cast<folvane_document>(file.Doc());
    folvane::PdfPage* page = file.Page();
    const FOLVANE_DEVICE_RECT_F_s rect = DeviceRect(10, 10, 60, 40);
    int32_t added = 0;
    ASSERT_EQ(0, FOLVANE_AddImage(doc, 0, Solid(5, 3, 255, 0, 0).get(), &rect, &added));
    const uint32_t id = static_cast<uint32_t>(added), none = 99;
    float before[6] = {}, after[6] = {};
    ASSERT_EQ(1, FOLVANE_GetImageMatrix(doc, 0, &id, before));

    // A flag of 2 is no flag: the step is made, the matrix stays.
    page->SetModified(false);
    EXPECT_EQ(1, FOLVANE_FlipImage(doc, 0, &id, 2, 0));
    EXPECT_EQ(1, FOLVANE_IsPageDirty(doc, 0));
    ASSERT_EQ(1, FOLVANE_GetImageMatrix(doc, 0, &id, after));
    EXPECT_EQ(0, std::memcmp(before, after, sizeof before));
    EXPECT_EQ(1, FOLVANE_FlipImage(doc, 0, &id, 1, 0));
    ASSERT_EQ(1, FOLVANE_GetImageMatrix(doc, 0, &id, after));
    // A horizontal flip mirrors the image, which shows as the changed sign of the horizontal
    // scale.
    EXPECT_NEAR(-before[0], after[0], 1e-3);

    const FOLVANE_DEVICE_RECT_F_s moved = DeviceRect(100, 100, 150, 120);
    EXPECT_EQ(1, FOLVANE_SetImageRect(doc, 0, &id, &moved));
    FOLVANE_DEVICE_RECT_F_s now{};
    ASSERT_EQ(1, FOLVANE_GetImageRect(doc, 0, &id, &now));
    EXPECT_NEAR(100, now.x0, 1e-2);
    EXPECT_NEAR(120, now.y1, 1e-2);
    EXPECT_EQ(0, FOLVANE_SetImageRect(doc, 0, &id, nullptr));
    EXPECT_EQ(1, FOLVANE_SetImageOpacity(doc, 0, &id, 0.25f));
    float opacity = 0;
    EXPECT_EQ(1, FOLVANE_GetImageOpacity(doc, 0, &id, &opacity));
    EXPECT_FLOAT_EQ(0.25f, opacity);
    // NaN cannot be brought into a valid range by comparisons, so it has to be refused; the same
    // goes for the infinite angle below.
    EXPECT_EQ(0, FOLVANE_SetImageOpacity(doc, 0, &id, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(1, FOLVANE_RotateImage(doc, 0, &id, 90));
    EXPECT_EQ(0, FOLVANE_RotateImage(doc, 0, &id, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(1, FOLVANE_SetImageTopBottom(doc, 0, &id, 0));
    EXPECT_EQ(1, FOLVANE_UpdateImageZOrder(doc, 0, &id, 5));
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // three would have different types and could not stand in one braced list.
    for (auto edit : {+[](folvane_document d, const uint32_t* i) { return FOLVANE_DeleteImage(d, 0, i); },
                      +[](folvane_document d, const uint32_t* i) { return FOLVANE_RotateImage(d, 0, i, 10); },
                      +[](folvane_document d, const uint32_t* i) { return FOLVANE_UpdateImageZOrder(d, 0, i, 1); }}) {
        // An unknown id and a null id pointer must both give 0 for a delete, a rotation and a
        // change of order.
        EXPECT_EQ(0, edit(doc, &none));
        EXPECT_EQ(0, edit(doc, nullptr));
    }

    // Deleting marks the page dirty, not its images changed.
    page->SetModified(false);
    // Both flags are cleared first, since the edits above have set them and would hide what the
    // delete itself does.
    page->SetImageDirty(false);
    EXPECT_EQ(1, FOLVANE_DeleteImage(doc, 0, &id));
    EXPECT_EQ(1, FOLVANE_IsPageDirty(doc, 0));
    EXPECT_EQ(0, FOLVANE_IsPageImageDirty(doc, 0));
    EXPECT_EQ(0, FOLVANE_GetImageCount(doc, 0));
    EXPECT_EQ(0, FOLVANE_DeleteImage(doc, 0, &id));
    // Undo brings it back.
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(doc));
    EXPECT_EQ(1, FOLVANE_GetImageCount(doc, 0));
}

// One image object is drawn twice, by the page itself and by a form on the page. Both uses must be
// counted, located and deleted separately.
TEST(FolvaneImageApi, ImagesInsideFormsCount)
{
    // Four RGB pixels of 3 bytes. The length is given because the data contains zero bytes, at the
    // first of which the string would otherwise end.
    const std::string pixels("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    const std::string form = "q 30 0 0 30 0 0 cm /Im0 Do Q";
    // The two extra objects get the numbers 5 and 6 that the resources refer to. The page draws
    // its own image before the form, so the form's image has id 2.
    pagetest::OnePageDocument file(
        "forms.pdf", "/MediaBox [0 0 200 200]", "q 20 0 0 20 100 100 cm /Im0 Do Q q 1 0 0 1 10 10 cm /Fx0 Do Q",
        "<< /XObject << /Im0 5 0 R /Fx0 6 0 R >> >>",
        {"<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length 12 >>\nstream\n" +
             pixels + "\nendstream",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << /Im0 5 0 R >> >> /Length " +
             std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream"});
    folvane_document doc = reinterpret_cast<folvane_document>(file.Doc());
    ASSERT_TRUE(doc);
    EXPECT_EQ(2, FOLVANE_GetImageCount(doc, 0));
    // A page that does not exist has no images; the count gives 0 rather than an error value.
    EXPECT_EQ(0, FOLVANE_GetImageCount(doc, 1));
    const uint32_t id = 2;
    FOLVANE_OBJECT_ID_s object{};
    EXPECT_EQ(1, FOLVANE_GetImageObjectId(doc, 0, &id, &object));
    // Both uses lead to object 5, so the object number cannot tell them apart; only the id can.
    EXPECT_EQ(5, object.objNum);
    float matrix[6] = {};
    ASSERT_EQ(1, FOLVANE_GetImageMatrix(doc, 0, &id, matrix));
    // Through the form's placement.
    EXPECT_NEAR(30, matrix[0], 1e-3);
    // The image is scaled by 30 inside the form and has no shift there. The 10 comes from the cm
    // with which the page places the form.
    EXPECT_NEAR(10, matrix[4], 1e-3);

    // Every count reads the page as it now is: one gone from the form, then the page's own.
    EXPECT_EQ(1, FOLVANE_DeleteImage(doc, 0, &id));
    EXPECT_EQ(1, FOLVANE_GetImageCount(doc, 0));
    const uint32_t first = 1;
    EXPECT_EQ(1, FOLVANE_DeleteImage(doc, 0, &first));
    EXPECT_EQ(0, FOLVANE_GetImageCount(doc, 0));
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(doc));
    // Undo takes back the last delete only: the page's own image returns, the one in the form
    // stays deleted.
    EXPECT_EQ(1, FOLVANE_GetImageCount(doc, 0));
}

// Places the same JPEG on a plain page and on a turned, cropped one, then has the stored bytes
// extracted by one tool and the drawing rendered by another.
TEST(FolvaneImageApi, AJpegFileIsEmbeddedByteForByteAndDrawnWhereAsked)
{
    fzdoctest::TempDir dir;
    const std::string jpeg = dir.File("red.jpg");
    const std::string bytes = imagetest::MakeJpeg(40, 20, 3, false, {255, 0, 0});
    fzdoctest::WriteFile(jpeg, bytes);
    // A page turned by 90 degrees whose crop box is off the media box's origin.
    pagetest::OnePageDocument file("turned.pdf", "/MediaBox [0 0 400 300] /CropBox [50 40 350 260] /Rotate 90", "");
    folvane_document turned = reinterpret_cast<folvane_document>(file.Doc());
    ASSERT_TRUE(turned);
    Doc plain = NewDoc(200, 100);
    struct Case {
        const char* name;
        folvane_document doc;
        FOLVANE_DEVICE_RECT_F_s rect;
    };
    const std::vector<Case> cases = {
        {"plain page", plain.get(), DeviceRect(20, 30, 100, 70)},
        // Device space of the turned page: 220 wide, 300 high.
        {"turned page with offset crop box", turned, DeviceRect(30, 100, 130, 150)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, FOLVANE_AddImageFromFile(c.doc, 0, jpeg.c_str(), &c.rect, nullptr));
        // A null rectangle is refused with 2. The list below then holds just the JPEG, so the
        // refused bitmap has left nothing in the file.
        EXPECT_EQ(2, FOLVANE_AddImage(c.doc, 0, Solid(7, 5, 0, 0, 255).get(), nullptr, nullptr));
        const std::string pdf = Save(c.doc, dir, "jpeg" + std::to_string(++n) + ".pdf");

        const std::vector<std::vector<std::string>> list = ImageList(pdf);
        ASSERT_EQ(1u, list.size());
        EXPECT_EQ("40", list[0][3]);
        EXPECT_EQ("20", list[0][4]);
        EXPECT_EQ("jpeg", list[0][8]);
        const std::string prefix = dir.File("out" + std::to_string(n));
        // With -j pdfimages writes JPEG data out as it is stored, so the comparison shows that the
        // library did not decode and compress the picture again.
        ASSERT_EQ(0, fzdoctest::Run({"pdfimages", "-j", pdf, prefix}).status);
        EXPECT_EQ(bytes, fzdoctest::ReadFile(prefix + "-000.jpg"));

        // The crop box as a viewer shows it: device space starts at its corner.
        const std::string render = dir.File("render" + std::to_string(n));
        ASSERT_EQ(0, fzdoctest::Run({"pdftoppm", "-r", "72", "-cropbox", "-singlefile", pdf, render}).status);
        // At 72 dpi a pixel is one point and the render begins at the crop box's corner, so device
        // coordinates can be used directly as pixel positions.
        const imagetest::Raster raster = imagetest::ReadPpm(render + ".ppm");
        ASSERT_GT(raster.width, 0);
        const int cx = static_cast<int>((c.rect.x0 + c.rect.x1) / 2), cy = static_cast<int>((c.rect.y0 + c.rect.y1) / 2);
        // The tolerance of 40 allows for the loss of JPEG compression. The samples outside the
        // image allow none, as the paper there must be untouched white.
        EXPECT_TRUE(imagetest::NearColour(raster.At(cx, cy), {255, 0, 0}, 40));
        // Together with the next line this looks 3 pixels inside two opposite corners, and the
        // four after it 3 pixels outside each side, so a shift or a wrong size of more than that
        // is found.
        EXPECT_TRUE(imagetest::NearColour(raster.At(static_cast<int>(c.rect.x0) + 3, static_cast<int>(c.rect.y0) + 3), {255, 0, 0}, 40));
        EXPECT_TRUE(imagetest::NearColour(raster.At(static_cast<int>(c.rect.x1) - 3, static_cast<int>(c.rect.y1) - 3), {255, 0, 0}, 40));
        EXPECT_TRUE(imagetest::NearColour(raster.At(static_cast<int>(c.rect.x0) - 3, cy), {255, 255, 255}, 0));
        EXPECT_TRUE(imagetest::NearColour(raster.At(static_cast<int>(c.rect.x1) + 3, cy), {255, 255, 255}, 0));
        EXPECT_TRUE(imagetest::NearColour(raster.At(cx, static_cast<int>(c.rect.y0) - 3), {255, 255, 255}, 0));
        EXPECT_TRUE(imagetest::NearColour(raster.At(cx, static_cast<int>(c.rect.y1) + 3), {255, 255, 255}, 0));
    }
}

namespace {

// Destroying a library image needs its document, so the deleter carries it and has to be
// constructed with it. The document must still be open when the deleter runs.
struct VyDropper {
    folvane_document doc = nullptr;
    void operator()(folvane_vy_image_s* image) const { FOLVANE_DestroyVYImage(doc, image); }
};
using VyImage = std::unique_ptr<folvane_vy_image_s, VyDropper>;

FOLVANE_IMAGE_COMPRESSION_s Compression(int32_t type)
{
    FOLVANE_IMAGE_COMPRESSION_s c;
    // Clears the whole structure, including the parameter blocks of the filters not in use; tests
    // that need parameters set them afterwards.
    std::memset(&c, 0, sizeof c);
    c.type = type;
    return c;
}

// Rows follow each other without padding, three bytes a pixel, so 2 x 2 pixels make 12 bytes.
std::string RgbSamples(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    std::string samples;
    for (int i = 0; i < width * height; ++i) {
        samples.push_back(static_cast<char>(r));
        samples.push_back(static_cast<char>(g));
        samples.push_back(static_cast<char>(b));
    }
    return samples;
}

std::string Deflated(const std::string& data)
{
    // compressBound gives the largest size the result can have. The call to compress then puts the
    // real length in the same variable, to which the string is cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
             static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

// LZW as a stream of 9-bit literal codes, the table cleared before its codes would widen.
std::string LzwLiterals(const std::string& data)
{
    std::string out;
    // Holds the bits not yet written in its low end. Older ones are shifted out at the top, which
    // does no harm: at most 7 are left over when 9 more arrive.
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t code) {
        bits = (bits << 9) | code;
        count += 9;
        // Writes whole bytes, highest bits first. The opening code 256 is 100000000 in binary, so
        // it gives the byte 0x80 and leaves one zero bit waiting.
        while (count >= 8) {
            out.push_back(static_cast<char>((bits >> (count - 8)) & 0xff));
            count -= 8;
        }
    };
    // 256 clears the table, as an LZW stream for a PDF is expected to begin; 257 at the end marks
    // the end of the data.
    put(256);
    int sinceClear = 0;
    for (unsigned char c : data) {
        // A reader adds an entry for each code after the first, starting at 258. 250 literals
        // bring it to 506, still short of 511, around which codes grow to 10 bits.
        if (sinceClear == 250) {
            put(256);
            sinceClear = 0;
        }
        put(c);
        ++sinceClear;
    }
    put(257);
    // The last code seldom ends on a byte boundary; the remaining bits are moved to the top of a
    // final byte and filled up with zeros.
    if (count > 0)
        out.push_back(static_cast<char>((bits << (8 - count)) & 0xff));
    return out;
}

// Shortens the long creation call for the usual case of 8-bit RGB at 72 dpi. The caller owns the
// handle it returns, which is null if the library refuses the image.
folvane_vy_image MakeVy(folvane_document doc, int width, int height, const std::string& data,
                        const FOLVANE_IMAGE_COMPRESSION_s& compression, int32_t capacity = -1,
                        folvane_vy_image mask = nullptr, int32_t bits = 8, int32_t imageMask = 0, int32_t space = 3)
{
    // A negative capacity stands for the length of the data; other values are passed on unchanged.
    const int32_t length = static_cast<int32_t>(data.size());
    return FOLVANE_CreateVYImage(doc, width, height, bits, space, 72, 72, 0, imageMask, nullptr, nullptr, data.data(),
                                 capacity < 0 ? length : capacity, length, &compression, mask);
}

// The saved file with every object written out plainly.
std::string PlainCopy(const std::string& pdf, const std::string& out)
{
    // Preserving the stream data matters here: QDF mode would otherwise decode the streams, and
    // the filter names searched for would be gone from the dictionaries.
    fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", "--stream-data=preserve", pdf, out});
    return fzdoctest::ReadFile(out);
}

} // namespace

// Varies one property of a valid image at a time to find what creation refuses, then checks the
// rules for masks and for handles of another document.
TEST(FolvaneImageApi, LibraryImagesAreRefusedForBadSizesAndKinds)
{
    Doc doc = NewDoc();
    const std::string raw = RgbSamples(2, 2, 1, 2, 3);
    const FOLVANE_IMAGE_COMPRESSION_s rawKind = Compression(5);
    struct Case {
        const char* name;
        int width, height, bits, imageMask;
        std::string data;
        int32_t capacity, length;
        int32_t type;
        bool made;
    };
    // The length must be above 0 and not above the capacity. The 16-bit row is only 1 pixel high,
    // so that 2 x 1 x 3 samples of 2 bytes again need exactly the 12 bytes given.
    const std::vector<Case> cases = {
        {"raw samples", 2, 2, 8, 0, raw, 12, 12, 5, true},
        {"capacity 2^31 - 1, small length: only the length is copied", 2, 2, 8, 0, raw, INT32_MAX, 12, 5, true},
        {"length 0", 2, 2, 8, 0, raw, 12, 0, 5, false},
        {"length above capacity", 2, 2, 8, 0, raw, 11, 12, 5, false},
        {"capacity 0", 2, 2, 8, 0, raw, 0, 12, 5, false},
        {"type 0", 2, 2, 8, 0, raw, 12, 12, 0, false},
        {"type 12", 2, 2, 8, 0, raw, 12, 12, 12, false},
        {"3 bits", 2, 2, 3, 0, raw, 12, 12, 5, false},
        {"16 bits", 2, 1, 16, 0, raw, 12, 12, 5, true},
        {"mask of 8 bits", 2, 2, 8, 1, raw, 12, 12, 5, false},
        {"mask of 1 bit", 2, 2, 1, 1, raw, 12, 12, 5, true},
        {"width 0", 0, 2, 8, 0, raw, 12, 12, 5, false},
        {"negative height", 2, -2, 8, 0, raw, 12, 12, 5, false},
        {"beyond the pixel limit", 100000, 100000, 8, 0, raw, 12, 12, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FOLVANE_IMAGE_COMPRESSION_s kind = Compression(c.type);
        folvane_vy_image image = FOLVANE_CreateVYImage(doc.get(), c.width, c.height, c.bits, 3, 72, 72, 0, c.imageMask,
                                                       nullptr, nullptr, c.data.data(), c.capacity, c.length, &kind,
                                                       nullptr);
        EXPECT_EQ(c.made, image != nullptr);
        // Also called for the refused rows, so destroying a null image has to be harmless.
        FOLVANE_DestroyVYImage(doc.get(), image);
    }
    // Decode and colour-key arrays are read for the colour space's components only: one for gray.
    const float decode[2] = {1, 0};
    const int32_t key[2] = {0, 10};
    // Each array has two entries, a lower and an upper value for one component. Reading them for
    // three components would run past their ends.
    folvane_vy_image gray = FOLVANE_CreateVYImage(doc.get(), 2, 2, 8, 1, 72, 72, 0, 0, decode, key, raw.data(), 4, 4,
                                                  &rawKind, nullptr);
    EXPECT_NE(nullptr, gray);
    FOLVANE_DestroyVYImage(doc.get(), gray);

    // A mask must be a plain image of the same document.
    const std::string bits(2, '\xff');
    // A 1-bit row of 2 pixels still fills a whole byte, so two rows take 2 bytes.
    VyImage mask(MakeVy(doc.get(), 2, 2, bits, rawKind, -1, nullptr, 1, 1), VyDropper{doc.get()});
    ASSERT_TRUE(mask);
    VyImage masked(MakeVy(doc.get(), 2, 2, raw, rawKind, -1, mask.get()), VyDropper{doc.get()});
    EXPECT_TRUE(masked);
    // The image offered as a mask has a mask of its own, so it is refused.
    EXPECT_EQ(nullptr, MakeVy(doc.get(), 2, 2, raw, rawKind, -1, masked.get()));
    Doc other = NewDoc();
    EXPECT_EQ(nullptr, MakeVy(other.get(), 2, 2, raw, rawKind, -1, mask.get()));
    const FOLVANE_POINT_s at{10, 10};
    // A handle cannot be placed in a document other than its own, even though the document, the
    // page and the point are valid.
    EXPECT_EQ(0, FOLVANE_AddImageVYImage(other.get(), 0, mask.get(), &at, nullptr, nullptr, 1));
    FOLVANE_DestroyVYImage(nullptr, nullptr);
}

// Places one image for each kind of data and checks the placed size, the stored filter and the
// drawn colour, then the lifetime of the handles and a replacement.
TEST(FolvaneImageApi, LibraryImagesKeepTheirDataAndFilterAndScale)
{
    fzdoctest::TempDir dir;
    Doc doc = NewDoc(400, 400);
    const std::string jpeg = imagetest::MakeJpeg(16, 8, 3, false, {0, 0, 255});
    FOLVANE_IMAGE_COMPRESSION_s jpegKind = Compression(1);
    jpegKind.colorTransform = 1;
    FOLVANE_IMAGE_COMPRESSION_s lzwKind = Compression(8);
    lzwKind.lzw[4] = 1;
    // Raw samples keep no parameters, whatever the other blocks say.
    FOLVANE_IMAGE_COMPRESSION_s rawKind = Compression(5);
    // Fills the blocks that raw samples do not use with odd values; if the library took any of
    // them over as filter parameters, readers would fail on the image.
    std::fill(rawKind.fax, rawKind.fax + 8, 7);
    std::fill(rawKind.flate, rawKind.flate + 4, 15);
    rawKind.flate[2] = 12;
    struct Case {
        const char* name;
        int width, height;
        std::string data;
        FOLVANE_IMAGE_COMPRESSION_s kind;
        float scale;
        FOLVANE_POINT_s at;
        // The pixel size times the scale: 300 x 200 at 0.5 becomes 150 x 100, and 6 x 4 at 5
        // becomes 30 x 20.
        int placedWidth, placedHeight;
        const char* filter;
    };
    const std::vector<Case> cases = {
        {"raw at half size", 300, 200, RgbSamples(300, 200, 0, 255, 0), rawKind, 0.5f, {10, 10}, 150, 100, nullptr},
        {"JPEG", 16, 8, jpeg, jpegKind, 2, {200, 10}, 32, 16, "/DCTDecode"},
        {"Flate", 6, 4, Deflated(RgbSamples(6, 4, 255, 0, 0)), Compression(7), 5, {10, 200}, 30, 20, "/FlateDecode"},
        {"LZW", 6, 4, LzwLiterals(RgbSamples(6, 4, 255, 0, 255)), lzwKind, 5, {200, 200}, 30, 20, "/LZWDecode"},
    };
    // Keeps the handles beyond the loop, because one of them is released early and others are used
    // again for refused calls and for the replacement.
    std::vector<VyImage> handles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VyImage image(MakeVy(doc.get(), c.width, c.height, c.data, c.kind), VyDropper{doc.get()});
        ASSERT_TRUE(image);
        int32_t id = 0;
        FOLVANE_OBJECT_ID_s object{};
        ASSERT_EQ(1, FOLVANE_AddImageVYImage(doc.get(), 0, image.get(), &c.at, &id, &object, c.scale));
        EXPECT_GT(id, 0);
        const uint32_t asked = static_cast<uint32_t>(id);
        FOLVANE_DEVICE_RECT_F_s rect{};
        ASSERT_EQ(1, FOLVANE_GetImageRect(doc.get(), 0, &asked, &rect));
        EXPECT_NEAR(c.at.x, rect.x0, 1e-3);
        EXPECT_NEAR(c.at.y, rect.y0, 1e-3);
        EXPECT_NEAR(c.placedWidth, rect.x1 - rect.x0, 1e-3);
        EXPECT_NEAR(c.placedHeight, rect.y1 - rect.y0, 1e-3);
        handles.push_back(std::move(image));
    }
    // The first handle goes before the save: the placed image keeps its own reference.
    handles.front().reset();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(0, FOLVANE_AddImageVYImage(doc.get(), 0, handles[1].get(), &cases[1].at, nullptr, nullptr, nan));
    // The scale is finite, but 16 pixels times 1e30 is no usable size on a page, so it is refused
    // like NaN.
    EXPECT_EQ(0, FOLVANE_AddImageVYImage(doc.get(), 0, handles[1].get(), &cases[1].at, nullptr, nullptr, 1e30f));
    EXPECT_EQ(0, FOLVANE_AddImageVYImage(doc.get(), 3, handles[1].get(), &cases[1].at, nullptr, nullptr, 1));

    const std::string pdf = Save(doc.get(), dir, "vy.pdf");
    const std::vector<std::vector<std::string>> list = ImageList(pdf);
    // Equal counts show that the three refused calls before the save added nothing.
    ASSERT_EQ(cases.size(), list.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(std::to_string(cases[i].width), list[i][3]);
        EXPECT_EQ(std::to_string(cases[i].height), list[i][4]);
    }
    const std::string plain = PlainCopy(pdf, dir.File("plain.pdf"));
    for (const Case& c : cases) {
        if (c.filter)
            EXPECT_NE(std::string::npos, plain.find(c.filter)) << c.filter;
    }
    const imagetest::Raster raster = imagetest::PopplerRender(pdf, dir.File("vy"));
    ASSERT_GT(raster.width, 0);
    // Each sample lies inside its own image. The first is at (80, 60) in a box from 10 to 160 and
    // 10 to 110; the JPEG at (215, 18) gets the wider tolerance.
    EXPECT_TRUE(imagetest::NearColour(raster.At(80, 60), {0, 255, 0}, 8));
    EXPECT_TRUE(imagetest::NearColour(raster.At(215, 18), {0, 0, 255}, 40));
    EXPECT_TRUE(imagetest::NearColour(raster.At(25, 210), {255, 0, 0}, 8));
    EXPECT_TRUE(imagetest::NearColour(raster.At(215, 210), {255, 0, 255}, 8));

    // Replacing through a handle; the handle stays the caller's.
    const uint32_t second = 2;
    // Puts the 6 x 4 Flate image in place of the JPEG, which was 16 x 8, so the width read back
    // tells the two apart.
    EXPECT_EQ(1, FOLVANE_ReplaceImageVYImage(doc.get(), 0, &second, handles[2].get()));
    int32_t size[2] = {};
    EXPECT_EQ(1, FOLVANE_GetImagePixelSize(doc.get(), 0, &second, size));
    EXPECT_EQ(6, size[0]);
    // All handles go before the last save, which must therefore work from what the page itself
    // holds on to.
    handles.clear();
    const uint32_t none = 40;
    VyImage again(MakeVy(doc.get(), 6, 4, RgbSamples(6, 4, 1, 1, 1), Compression(5)), VyDropper{doc.get()});
    EXPECT_EQ(0, FOLVANE_ReplaceImageVYImage(doc.get(), 0, &none, again.get()));
    Save(doc.get(), dir, "vy-replaced.pdf");
}

// Contrasts two ways to place a stored image: on a single page, which keeps the undo history, and
// over a range of pages, which empties it.
TEST(FolvaneImageApi, PlacingAnXObjectOnARangeOfPagesClearsTheHistory)
{
    fzdoctest::TempDir dir;
    Doc doc = NewDoc(200, 200, 3);
    const FOLVANE_DEVICE_RECT_F_s rect = DeviceRect(10, 10, 50, 50);
    int32_t id = 0;
    ASSERT_EQ(0, FOLVANE_AddImage(doc.get(), 0, Solid(4, 4, 0, 0, 0).get(), &rect, &id));
    const uint32_t asked = static_cast<uint32_t>(id);
    FOLVANE_OBJECT_ID_s object{};
    // Stored as an XObject at the latest by the save.
    Save(doc.get(), dir, "first.pdf");
    // The object number is asked for after the save because a newly added bitmap need not have one
    // before that.
    ASSERT_EQ(1, FOLVANE_GetImageObjectId(doc.get(), 0, &asked, &object));
    ASSERT_GT(object.objNum, 0);
    ASSERT_EQ(1, FOLVANE_CanUndo(doc.get()));

    const FOLVANE_DEVICE_RECT_F_s there = DeviceRect(100, 100, 150, 150);
    EXPECT_EQ(1, FOLVANE_AddImageObject(doc.get(), 1, &object, &there));
    EXPECT_EQ(1, FOLVANE_CanUndo(doc.get()));
    const FOLVANE_PAGE_RANGE_s all{1, 0, 0, 0, 0, nullptr, 0};
    EXPECT_EQ(1, FOLVANE_AddImageObjectInRange(doc.get(), &all, &object, &there));
    // The history held steps until just now, so 0 here is the effect of the range call and not of
    // an empty start.
    EXPECT_EQ(0, FOLVANE_CanUndo(doc.get()));
    EXPECT_EQ(0, FOLVANE_CanRedo(doc.get()));
    const std::string pdf = Save(doc.get(), dir, "range.pdf");
    // One bitmap on the first page, one placed on the second, and one more on each of the three
    // pages make 5.
    EXPECT_EQ(5u, ImageList(pdf).size());
    // The last page shows the object once, from the range call. Deleting it there takes one entry
    // off the list and leaves the uses on other pages.
    EXPECT_EQ(1, FOLVANE_DeleteImageObject(doc.get(), 2, &object, 0));
    EXPECT_EQ(4u, ImageList(Save(doc.get(), dir, "deleted.pdf")).size());
}

namespace {

// 200 x 100 pixels: the left half red, the right half blue.
Bitmap TwoColours()
{
    Bitmap bitmap = Solid(200, 100, 255, 0, 0);
    unsigned char* data = static_cast<unsigned char*>(FOLVANE_GetBitmapData(bitmap.get()));
    const int stride = FOLVANE_GetBitmapStride(bitmap.get());
    for (int y = 0; y < 100; ++y) {
        // Only the right half is changed, and only red and blue: green is already 0 and alpha must
        // stay 255.
        for (int x = 100; x < 200; ++x) {
            unsigned char* p = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
            p[0] = 0;
            p[2] = 255;
        }
    }
    return bitmap;
}

struct Word {
    std::string text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::vector<Word> Words(const std::string& pdf, const std::string& html)
{
    fzdoctest::Run({"pdftotext", "-bbox", pdf, html});
    const std::string text = fzdoctest::ReadFile(html);
    std::vector<Word> words;
    // The blank after the tag name keeps the search to opening tags with attributes. It goes on
    // one character later, so each word is found once.
    for (size_t at = text.find("<word "); at != std::string::npos; at = text.find("<word ", at + 1)) {
        Word w;
        // The attributes must come in exactly this order. Where the pattern stops matching, the
        // remaining coordinates keep their 0.
        std::sscanf(text.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.x0, &w.y0, &w.x1,
                    &w.y1);
        // The attributes are numbers, so the first ">" after the tag's start closes it and the
        // word begins right behind.
        const size_t open = text.find('>', at);
        const size_t close = text.find("</word>", open);
        w.text = text.substr(open + 1, close - open - 1);
        words.push_back(w);
    }
    return words;
}

// Reaches the undo manager behind the exported functions, so tests can count the steps and look
// inside a combined one. The pointer is used only while the document is open.
folvane::PdfUndoRedoManager* History(folvane_document doc)
{
    return reinterpret_cast<folvane::PdfDocument*>(doc)->GetUndoRedoManager();
}

} // namespace

// Recognises two lines on a two-coloured picture, replaces the picture by a cleaned one, and
// checks the command structure, the place and colour of the text, and undo and redo of the whole.
TEST(FolvaneImageApi, RecognisedLinesBecomeTextOverTheImageInOneStep)
{
    fzdoctest::TempDir dir;
    Doc doc = NewDoc(300, 200);
    // Drawn at half its pixel size.
    const FOLVANE_DEVICE_RECT_F_s rect = DeviceRect(20, 20, 120, 70);
    int32_t added = 0;
    ASSERT_EQ(0, FOLVANE_AddImage(doc.get(), 0, TwoColours().get(), &rect, &added));
    const uint32_t id = static_cast<uint32_t>(added);
    // Drops the step of adding the image, so that the count of 1 below is the recognition step
    // alone.
    FOLVANE_ClearUndo(doc.get());
    const std::string white = RgbSamples(200, 100, 255, 255, 255);
    VyImage cleaned(MakeVy(doc.get(), 200, 100, white, Compression(5)), VyDropper{doc.get()});
    ASSERT_TRUE(cleaned);

    // The boxes are in pixels of the image. It is 200 pixels wide, drawn 100 wide from (20, 20),
    // so pixel (10, 10) lands at 20 + 10 / 2 = 25. The line with null text is passed over.
    const FOLVANE_OCR_TEXT_s lines[] = {
        {"Hello", {10, 10, 90, 40}},
        {nullptr, {0, 0, 5, 5}},
        {"Wor\xC3\xA9", {110, 60, 190, 90}},
    };
    ASSERT_EQ(1, FOLVANE_CreateImageOcrTextsVYImage(doc.get(), 0, &id, cleaned.get(), 7, 8, lines, 3));
    folvane::PdfUndoRedoManager* history = History(doc.get());
    ASSERT_EQ(1u, history->GetUndoCount());
    const auto* composite = dynamic_cast<const folvane::PdfCompositeUndoRedoCmd*>(history->PeekUndo());
    ASSERT_NE(nullptr, composite);
    // The exchanged image comes first, then one command for each of the two lines with text, then
    // one for the text block; the null line has none.
    ASSERT_EQ(4u, composite->GetCount());
    EXPECT_NE(nullptr, dynamic_cast<folvane::PdfImageObjectCmd*>(composite->GetCommand(0)));
    EXPECT_NE(nullptr, dynamic_cast<folvane::PdfTextObjectCmd*>(composite->GetCommand(1)));
    EXPECT_NE(nullptr, dynamic_cast<folvane::PdfTextObjectCmd*>(composite->GetCommand(2)));
    EXPECT_NE(nullptr, dynamic_cast<folvane::PdfTextBlockCmd*>(composite->GetCommand(3)));

    // Each line in the box its pixels map to, at the box's height, coloured like the picture.
    folvane::PdfPage* page = reinterpret_cast<folvane::PdfDocument*>(doc.get())->GetLoadedPage(0);
    ASSERT_TRUE(page);
    std::vector<folvane::PdfTextObject*> texts;
    for (int i = 0; i < page->GetObjectCount(); ++i) {
        if (folvane::PdfTextObject* text = page->GetObject(i)->AsText())
            texts.push_back(text);
    }
    ASSERT_EQ(2u, texts.size());
    // The box is 30 pixels high and drawn at half size, so the font size is 15.
    EXPECT_NEAR(15.0f, texts[0]->GetTextState().GetFontSize(), 1e-3);
    // The first line lies over the red half and the second, from pixel 110 on, over the blue one.
    // The cleaned image is white, so these colours can only come from the old picture.
    const struct {
        float r, g, b;
    } wanted[2] = {{1, 0, 0}, {0, 0, 1}};
    for (size_t i = 0; i < 2; ++i) {
        // Starts outside the range of colours, so a call that sets nothing does not pass for
        // black.
        float r = -1, g = -1, b = -1;
        texts[i]->GetColorState().GetFillColorRGB(page, &r, &g, &b);
        EXPECT_NEAR(wanted[i].r, r, 0.1) << i;
        EXPECT_NEAR(wanted[i].g, g, 0.1) << i;
        EXPECT_NEAR(wanted[i].b, b, 0.1) << i;
    }
    const std::string pdf = Save(doc.get(), dir, "ocr.pdf");
    const std::vector<Word> words = Words(pdf, dir.File("ocr.html"));
    ASSERT_EQ(2u, words.size());
    const FOLVANE_DEVICE_RECT_F_s boxes[2] = {DeviceRect(25, 25, 65, 40), DeviceRect(75, 50, 115, 65)};
    const char* texts_[2] = {"Hello", "Wor\xC3\xA9"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(texts_[i]);
        EXPECT_EQ(texts_[i], words[i].text);
        const double cx = (words[i].x0 + words[i].x1) / 2, cy = (words[i].y0 + words[i].y1) / 2;
        EXPECT_GE(words[i].x0, boxes[i].x0 - 1);
        EXPECT_LE(words[i].x1, boxes[i].x1 + 1);
        EXPECT_GT(cy, boxes[i].y0);
        // The centre is compared and not the edges, because the reader's word box includes the
        // ascent and descent of the font and may reach beyond the line's box.
        EXPECT_LT(cy, boxes[i].y1 + 2);
        EXPECT_GT(cx, boxes[i].x0);
    }
    const fzdoctest::RunResult fonts = fzdoctest::Run({"pdffonts", pdf});
    EXPECT_EQ(0, fonts.status);
    // pdffonts prints two heading lines, so three line ends mean that at least one font is listed.
    EXPECT_GE(std::count(fonts.output.begin(), fonts.output.end(), '\n'), 3) << fonts.output;

    // One undo: the old picture is back, the texts are gone, the blocks marked deleted.
    const size_t blocks = page->GetTextBlocks().size();
    ASSERT_GE(blocks, 1u);
    EXPECT_EQ(nullptr, FOLVANE_Undo(doc.get()));
    Bitmap shown(FOLVANE_GetImageBitmap(doc.get(), 0, &id));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(imagetest::NearColour(static_cast<const unsigned char*>(FOLVANE_GetBitmapData(shown.get())), {255, 0, 0}, 0));
    // The block is not taken out of the page's list but marked, so it can be made valid again by a
    // redo.
    EXPECT_TRUE(page->GetTextBlocks().back()->IsDeleted());
    EXPECT_TRUE(Words(Save(doc.get(), dir, "undone.pdf"), dir.File("undone.html")).empty());
    EXPECT_EQ(nullptr, FOLVANE_Redo(doc.get()));
    // Redo has to bring back both parts of the step: two words in a newly saved file here, and the
    // white picture in the check that follows.
    EXPECT_EQ(2u, Words(Save(doc.get(), dir, "redone.pdf"), dir.File("redone.html")).size());
    Bitmap cleanedShown(FOLVANE_GetImageBitmap(doc.get(), 0, &id));
    ASSERT_TRUE(cleanedShown);
    EXPECT_TRUE(imagetest::NearColour(static_cast<const unsigned char*>(FOLVANE_GetBitmapData(cleanedShown.get())), {255, 255, 255}, 0));
    // Undone, then a new step drops the redo side while the blocks still stand over its texts.
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(doc.get()));
    const uint32_t none = 50;
    // Fails for an unknown image while an undone step is still waiting to be redone.
    EXPECT_EQ(0, FOLVANE_CreateImageOcrTextsVYImage(doc.get(), 0, &none, cleaned.get(), 0, 0, lines, 1));
    EXPECT_EQ(1, FOLVANE_SetImageOpacity(doc.get(), 0, &id, 0.5f));
    EXPECT_EQ(0, FOLVANE_CanRedo(doc.get()));
    // The save's own checks are the test here: the page must still be written correctly after the
    // undone step has been dropped.
    Save(doc.get(), dir, "after.pdf");
}

// The program starts the font service, so a recognised line's requested face resolves to a face
// of the machine; a CJK face (more glyphs than the library keeps bounds for) gives every glyph
// its whole font box. Lines are still fitted by the room their letters take.
TEST(FolvaneImageApi, RecognisedLinesKeepTheirHeightInAFaceOfTheMachine)
{
    // Has to run before the lines are created, since that is when their face is chosen.
    folvane::PdfFontService::Instance().Initialize({});
    Doc doc = NewDoc(300, 200);
    const FOLVANE_DEVICE_RECT_F_s rect = DeviceRect(20, 20, 120, 70);
    int32_t added = 0;
    ASSERT_EQ(0, FOLVANE_AddImage(doc.get(), 0, TwoColours().get(), &rect, &added));
    const uint32_t id = static_cast<uint32_t>(added);
    VyImage cleaned(MakeVy(doc.get(), 200, 100, RgbSamples(200, 100, 255, 255, 255), Compression(5)),
                    VyDropper{doc.get()});
    ASSERT_TRUE(cleaned);
    // Page boxes 40 x 15 (short line: its own height) and 90 x 15 (long line: narrowed to fit).
    const FOLVANE_OCR_TEXT_s lines[] = {
        {"Hello", {10, 10, 90, 40}},
        {"Hello wonderful wide world", {10, 60, 190, 90}},
    };
    ASSERT_EQ(1, FOLVANE_CreateImageOcrTextsVYImage(doc.get(), 0, &id, cleaned.get(), 7, 8, lines, 2));
    folvane::PdfPage* page = reinterpret_cast<folvane::PdfDocument*>(doc.get())->GetLoadedPage(0);
    ASSERT_TRUE(page);
    std::vector<folvane::PdfTextObject*> texts;
    for (int i = 0; i < page->GetObjectCount(); ++i) {
        if (folvane::PdfTextObject* text = page->GetObject(i)->AsText())
            texts.push_back(text);
    }
    ASSERT_EQ(2u, texts.size());
    // The short line fits its box of 40 at full height, so the size is the box's 15, the same as
    // in the test without the font service.
    EXPECT_NEAR(15.0f, texts[0]->GetTextState().GetFontSize(), 1e-3);
    const float wide = texts[1]->GetTextState().GetFontSize();
    // The long line would be wider than 90 at size 15 and must shrink; the lower bound of 4
    // catches a fit that measured the glyphs far too wide.
    EXPECT_LT(wide, 15.0f);
    EXPECT_GT(wide, 4.0f);
    const float widths[2] = {40, 90};
    for (size_t i = 0; i < 2; ++i) {
        // The horizontal advance of the laid-out line is the room it takes. It may exceed the box
        // by 1 and must fill more than half of it: 20 to 41 for the short line, 45 to 91 for the
        // long one.
        const float advance = texts[i]->UpdateLayout(1.0f).x;
        EXPECT_LE(advance, widths[i] + 1) << i;
        EXPECT_GT(advance, widths[i] / 2) << i;
    }
}

// Checks that unusable lines are passed over one by one without failing the call, while a call
// without any lines at all is refused.
TEST(FolvaneImageApi, LinesWithoutTextStillExchangeTheImage)
{
    Doc doc = NewDoc(300, 200);
    const FOLVANE_DEVICE_RECT_F_s rect = DeviceRect(20, 20, 120, 70);
    int32_t added = 0;
    ASSERT_EQ(0, FOLVANE_AddImage(doc.get(), 0, TwoColours().get(), &rect, &added));
    const uint32_t id = static_cast<uint32_t>(added);
    VyImage cleaned(MakeVy(doc.get(), 200, 100, RgbSamples(200, 100, 0, 255, 0), Compression(5)), VyDropper{doc.get()});
    // Null, empty, a UTF-8 lead byte without its second byte, and a surrogate written as three
    // bytes, which UTF-8 does not allow. None of them yields text.
    const FOLVANE_OCR_TEXT_s nothing[] = {
        {nullptr, {0, 0, 10, 10}},
        {"", {0, 0, 10, 10}},
        {"bad \xC3", {0, 0, 10, 10}},
        {"\xED\xA0\x80", {0, 0, 10, 10}},
    };
    FOLVANE_ClearUndo(doc.get());
    ASSERT_EQ(1, FOLVANE_CreateImageOcrTextsVYImage(doc.get(), 0, &id, cleaned.get(), 0, 0, nothing, 4));
    const auto* composite = dynamic_cast<const folvane::PdfCompositeUndoRedoCmd*>(History(doc.get())->PeekUndo());
    ASSERT_NE(nullptr, composite);
    // The exchange of the image is the only command: no text and no text block were made.
    ASSERT_EQ(1u, composite->GetCount());
    EXPECT_NE(nullptr, dynamic_cast<folvane::PdfImageObjectCmd*>(composite->GetCommand(0)));
    Bitmap shown(FOLVANE_GetImageBitmap(doc.get(), 0, &id));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(imagetest::NearColour(static_cast<const unsigned char*>(FOLVANE_GetBitmapData(shown.get())), {0, 255, 0}, 0));

    // Here the number of lines is 0, in the next call the array is null, and in the third the page
    // does not exist.
    EXPECT_EQ(0, FOLVANE_CreateImageOcrTextsVYImage(doc.get(), 0, &id, cleaned.get(), 0, 0, nothing, 0));
    EXPECT_EQ(0, FOLVANE_CreateImageOcrTextsVYImage(doc.get(), 0, &id, cleaned.get(), 0, 0, nullptr, 4));
    EXPECT_EQ(0, FOLVANE_CreateImageOcrTextsVYImage(doc.get(), 9, &id, cleaned.get(), 0, 0, nothing, 4));
    // Still the one step from the successful call, so the three refused ones have added nothing to
    // the history.
    EXPECT_EQ(1u, History(doc.get())->GetUndoCount());
}
