#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzImage.h"
#include "fz/FzObject.h"

using folvane::FzBuffer;
using folvane::FzImage;
using folvane::FzObject;

namespace {

std::string PrintOf(const FzObject& o)
{
    std::ostringstream s;
    o.Print(s);
    return s.str();
}

std::string Zlib(const std::string& in)
{
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(in.data()),
              static_cast<uLong>(in.size()), 9);
    out.resize(size);
    return out;
}

// A new image built by the library from a pixmap, stored as PNG data.
fz_image* PngImage(fz_context* ctx, int w, int h, int n, const std::vector<unsigned char>& samples)
{
    fz_pixmap* pix = nullptr;
    fz_buffer* png = nullptr;
    fz_image* image = nullptr;
    fz_var(pix);
    fz_var(png);
    fz_var(image);
    fz_try(ctx) {
        fz_colorspace* cs = n == 1 ? fz_device_gray(ctx) : fz_device_rgb(ctx);
        pix = fz_new_pixmap(ctx, cs, w, h, nullptr, 0);
        const ptrdiff_t stride = fz_pixmap_stride(ctx, pix);
        for (int y = 0; y < h; ++y)
            memcpy(fz_pixmap_samples(ctx, pix) + y * stride, samples.data() + static_cast<size_t>(y) * w * n,
                   static_cast<size_t>(w) * n);
        png = fz_new_buffer_from_pixmap_as_png(ctx, pix, fz_default_color_params);
        image = fz_new_image_from_buffer(ctx, png);
    }
    fz_always(ctx) {
        fz_drop_pixmap(ctx, pix);
        fz_drop_buffer(ctx, png);
    }
    fz_catch(ctx) { image = nullptr; }
    return image;
}

int CompressionType(fz_context* ctx, fz_image* image)
{
    fz_compressed_buffer* cb = fz_compressed_image_buffer(ctx, image);
    return cb ? cb->params.type : -1;
}

std::string RawStream(const FzObject& o)
{
    FzBuffer b = o.ReadRawStream();
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
}

int XrefLength(const TestLibDoc& t)
{
    return pdf_xref_len(t.ctx(), t.doc());
}

// Columns 3 to 9 of the first image row of `pdfimages -list`, blank-separated.
std::string FirstImageRow(const std::string& listing)
{
    std::istringstream in(listing);
    std::string line;
    for (int i = 0; i < 3 && std::getline(in, line); ++i) {
    }
    std::istringstream row(line);
    std::vector<std::string> cells;
    for (std::string cell; row >> cell;)
        cells.push_back(cell);
    if (cells.size() < 9)
        return "";
    std::string out;
    for (size_t i = 2; i < 9; ++i)
        out += (i > 2 ? " " : "") + cells[i];
    return out;
}

class FzImageTest : public ::testing::Test {
protected:
    TestLibDoc t;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Inline images

TEST_F(FzImageTest, NormalisedInlineFiltersDescribeTheDataTheLibraryKept)
{
    // Two rows of three gray samples behind PNG predictors, Flate, then ASCII85.
    const std::string rows = std::string("\x00\x10\x20\x30\x00\x40\x50\x60", 8);
    const std::string data = imagetest::Ascii85(Zlib(rows));
    imagetest::InlineImage in = imagetest::LoadInline(
        t, "<</W 3/H 2/BPC 8/CS/G/F[/A85/Fl]/DP[null<</Predictor 12/Columns 3>>]>>", data);
    ASSERT_NE(in.image, nullptr);
    ASSERT_EQ(CompressionType(t.ctx(), in.image), FZ_IMAGE_FLATE);
    FzImage image(t.Get(), in.image, false, in.dict);

    ASSERT_TRUE(image.NormalizeInlineImageFilters());
    EXPECT_EQ(PrintOf(in.dict.DictGet("F")), "/Fl");
    EXPECT_EQ(PrintOf(in.dict.DictGet("DP")), "<</Predictor 12/Columns 3>>");
    EXPECT_TRUE(in.dict.DictGet("Filter").IsEmpty());
    EXPECT_TRUE(in.dict.DictGet("DecodeParms").IsEmpty());

    // What is written reads back to the same samples.
    std::ostringstream out;
    image.WriteInlineImage(out);
    std::string dictText, bytes;
    ASSERT_TRUE(imagetest::SplitInline(out.str(), &dictText, &bytes));
    imagetest::InlineImage back = imagetest::LoadInline(t, dictText, bytes);
    ASSERT_NE(back.image, nullptr);
    EXPECT_EQ(imagetest::DecodedColours(t.ctx(), back.image),
              (std::vector<unsigned char>{0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
    fz_drop_image(t.ctx(), back.image);
}

TEST_F(FzImageTest, FilterKeysByKindOfKeptData)
{
    struct Case {
        const char* name;
        std::string dict;
        std::string data;
        std::string expectDict; // printed dictionary after normalising
    };
    const std::string jpeg = imagetest::MakeJpeg(2, 2, 1, false, {0x80});
    const std::vector<Case> cases = {
        // A single name already names the kept data.
        {"single name", "<</W 2/H 2/BPC 8/CS/G/F/DCT>>", jpeg, "<</W 2/H 2/BPC 8/CS/G/F/DCT>>"},
        // Nothing compressed is left: every filter key goes.
        {"raw after hex", "<</W 2/H 2/BPC 8/CS/G/F/AHx/DP<<>>>>", "0a00ff45>", "<</W 2/H 2/BPC 8/CS/G>>"},
        {"raw without filter", "<</W 2/H 2/BPC 8/CS/G/DP<<>>/DecodeParms<<>>>>", std::string("\x01\x02\x03\x04", 4),
         "<</W 2/H 2/BPC 8/CS/G>>"},
        // A lone dictionary of a lone filter stays with it.
        {"one-element array", "<</W 3/H 1/BPC 8/CS/G/Filter[/FlateDecode]/DecodeParms<</Predictor 1>>>>",
         Zlib("abc"), "<</W 3/H 1/BPC 8/CS/G/F/FlateDecode/DP<</Predictor 1>>>>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        imagetest::InlineImage in = imagetest::LoadInline(t, c.dict, c.data);
        ASSERT_NE(in.image, nullptr);
        FzImage image(t.Get(), in.image, false, in.dict);
        EXPECT_TRUE(image.NormalizeInlineImageFilters());
        EXPECT_EQ(PrintOf(in.dict), c.expectDict);
    }
}

TEST_F(FzImageTest, UnexpectedFilterSetUpIsRefused)
{
    imagetest::InlineImage in = imagetest::LoadInline(t, "<</W 3/H 1/BPC 8/CS/G/F/Fl>>", Zlib("abc"));
    ASSERT_NE(in.image, nullptr);
    FzImage image(t.Get(), in.image, false, in.dict);
    // The dictionary no longer ends in the filter of the kept data.
    in.dict.DictPut("F", ParseTestObject(t.Get(), "[/Fl /A85]"));
    const std::string before = PrintOf(in.dict);
    EXPECT_FALSE(image.NormalizeInlineImageFilters());
    EXPECT_EQ(PrintOf(in.dict), before);
    in.dict.DictPut("F", ParseTestObject(t.Get(), "[]"));
    EXPECT_FALSE(image.NormalizeInlineImageFilters());

    // Without a library image or a dictionary nothing is done, nothing written.
    FzImage bare(in.dict);
    EXPECT_FALSE(bare.NormalizeInlineImageFilters());
    std::ostringstream out;
    bare.WriteInlineImage(out);
    EXPECT_EQ(out.str(), "");
}

TEST_F(FzImageTest, InlineImageIsWrittenByteExactly)
{
    // Data bytes that look like line ends and operators must pass unchanged.
    const std::string data("\n\x00" "E" "\xff", 4);
    imagetest::InlineImage in = imagetest::LoadInline(t, "<</W 2/H 2/BPC 8/CS/G>>", data);
    ASSERT_NE(in.image, nullptr);
    FzImage image(t.Get(), in.image, false, in.dict);
    ASSERT_TRUE(image.NormalizeInlineImageFilters());
    std::ostringstream out;
    image.WriteInlineImage(out);
    EXPECT_EQ(out.str(), "\nBI\n/W 2\n/H 2\n/BPC 8\n/CS /G\nID\n" + data + "\nEI\n");
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_FALSE(image.IsImageMask());
    EXPECT_EQ(image.GetCompressedData().GetLength(), 4u);
}

// ---------------------------------------------------------------------------------------------
// Image XObjects

TEST_F(FzImageTest, PngDataIsWrittenAsPlainEightBitSamples)
{
    const std::vector<unsigned char> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    fz_image* png = PngImage(t.ctx(), 3, 2, 3, rgb);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(CompressionType(t.ctx(), png), FZ_IMAGE_PNG);
    FzImage image(t.Get(), png, false);
    EXPECT_FALSE(image.HasXObject());
    image.EnsureXObject();
    ASSERT_TRUE(image.HasXObject());

    const FzObject& x = image.GetXObject();
    EXPECT_GT(x.GetObjectNumber(), 0);
    EXPECT_TRUE(x.DictGet("Filter").IsEmpty());
    EXPECT_EQ(PrintOf(x.DictGet("ColorSpace")), "/DeviceRGB");
    EXPECT_EQ(x.DictGet("BitsPerComponent").ToInt(), 8);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(RawStream(x), std::string(rgb.begin(), rgb.end()));
    EXPECT_TRUE(image.GetCompressedData().IsEmpty());

    fzdoctest::TempDir dir;
    const std::string path = dir.File("png.pdf");
    ASSERT_TRUE(imagetest::SaveImagePage(t, x, path));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    fzdoctest::RunResult list = fzdoctest::Run({"pdfimages", "-list", path});
    ASSERT_EQ(list.status, 0) << list.output;
    // type width height color comp bpc enc
    EXPECT_EQ(FirstImageRow(list.output), "image 3 2 rgb 3 8 image") << list.output;
}

TEST_F(FzImageTest, JpegDataIsEmbeddedUnchanged)
{
    const std::string jpeg = imagetest::MakeJpeg(4, 4, 3, false, {200, 100, 50});
    fz_context* ctx = t.ctx();
    fz_buffer* buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    fz_image* img = fz_new_image_from_buffer(ctx, buf);
    fz_drop_buffer(ctx, buf);
    FzImage image(t.Get(), img, false);
    image.EnsureXObject();
    ASSERT_TRUE(image.HasXObject());
    EXPECT_EQ(PrintOf(image.GetXObject().DictGet("Filter")), "/DCTDecode");
    EXPECT_TRUE(image.GetXObject().DictGet("Decode").IsEmpty());
    EXPECT_EQ(RawStream(image.GetXObject()), jpeg);

    fzdoctest::TempDir dir;
    const std::string path = dir.File("jpeg.pdf");
    ASSERT_TRUE(imagetest::SaveImagePage(t, image.GetXObject(), path));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    ASSERT_EQ(fzdoctest::Run({"pdfimages", "-j", path, dir.File("x")}).status, 0);
    EXPECT_EQ(fzdoctest::ReadFile(dir.File("x-000.jpg")), jpeg);
}

TEST_F(FzImageTest, ReplacingKeepsTheObjectNumberAndShowsTheNewImage)
{
    fz_image* first = PngImage(t.ctx(), 2, 1, 1, {1, 2});
    fz_image* second = PngImage(t.ctx(), 3, 1, 1, {7, 8, 9});
    ASSERT_TRUE(first && second);
    FzImage image(t.Get(), first, false);
    image.EnsureXObject();
    const int number = image.GetXObject().GetObjectNumber();
    ASSERT_GT(number, 0);

    // The library caches what it loaded for the reference: replacing must not bring it back.
    FzObject ref = FzObject::NewIndirect(t.Get(), number, 0);
    fz_image* cached = pdf_load_image(t.ctx(), t.doc(), ref.GetObject());
    EXPECT_EQ(cached->w, 2);
    fz_drop_image(t.ctx(), cached);

    fz_keep_image(t.ctx(), first); // for the loose handle below
    const int objects = XrefLength(t);
    image.SetImage(second);
    EXPECT_EQ(XrefLength(t), objects);
    EXPECT_EQ(image.GetXObject().GetObjectNumber(), number);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeldImage(), second);
    fz_image* reloaded = pdf_load_image(t.ctx(), t.doc(), ref.GetObject());
    EXPECT_EQ(reloaded->w, 3);
    EXPECT_EQ(imagetest::DecodedColours(t.ctx(), reloaded), (std::vector<unsigned char>{7, 8, 9}));
    fz_drop_image(t.ctx(), reloaded);

    // Without an XObject the new image is only held.
    FzImage loose(t.Get(), second, false);
    loose.SetImage(first);
    EXPECT_FALSE(loose.HasXObject());
    EXPECT_EQ(loose.GetHeldImage(), first);
    EXPECT_EQ(XrefLength(t), objects);
    fz_drop_image(t.ctx(), first);
}

TEST_F(FzImageTest, MaskBecomesSoftMaskAndIsReadBack)
{
    fz_image* colour = PngImage(t.ctx(), 2, 1, 3, {255, 0, 0, 0, 0, 255});
    fz_image* mask = PngImage(t.ctx(), 2, 1, 1, {0, 255});
    ASSERT_TRUE(colour && mask);
    colour->mask = mask;
    FzImage image(t.Get(), colour, false);
    image.EnsureXObject();
    ASSERT_TRUE(image.HasXObject());
    const FzObject smask = image.GetXObject().DictGet("SMask");
    ASSERT_TRUE(smask.IsIndirect());
    EXPECT_EQ(PrintOf(smask.DictGet("ColorSpace")), "/DeviceGray");
    EXPECT_EQ(RawStream(smask), std::string("\x00\xff", 2));
    // The held image is the one read back from the file, with its mask.
    ASSERT_NE(image.GetHeldImage(), nullptr);
    EXPECT_NE(image.GetHeldImage(), colour);
    EXPECT_NE(image.GetHeldImage()->mask, nullptr);
}

TEST_F(FzImageTest, LazyLoadCloneAndDelete)
{
    FzObject ref = fzdoctest::AddStream(t.Get(), "<</Type/XObject/Subtype/Image/Width 2/Height 1/ColorSpace/DeviceGray"
                                                 "/BitsPerComponent 8/ImageMask false>>",
                                        std::string("\x11\x22", 2));
    FzImage image(ref);
    EXPECT_EQ(image.GetHeldImage(), nullptr);
    EXPECT_FALSE(image.IsImageMask());
    fz_image* loaded = image.GetImage();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(image.GetImage(), loaded);
    // An image stored as an object has no compressed data to hand out.
    EXPECT_TRUE(image.GetCompressedData().IsEmpty());

    FzImage copy = image;
    EXPECT_EQ(copy.GetHeldImage(), loaded);
    FzImage moved = std::move(copy);
    EXPECT_EQ(copy.GetHeldImage(), nullptr);
    EXPECT_EQ(moved.GetHeldImage(), loaded);

    FzObject clone = image.CloneXObject();
    ASSERT_FALSE(clone.IsEmpty());
    EXPECT_NE(clone.GetObjectNumber(), ref.GetObjectNumber());
    EXPECT_EQ(RawStream(clone), std::string("\x11\x22", 2));
    EXPECT_EQ(clone.DictGet("Width").ToInt(), 2);

    image.DeleteXObject();
    EXPECT_TRUE(FzObject::LoadObject(t.Get(), ref.GetObjectNumber(), 0).IsEmpty());

    // An XObject that does not describe an image yields none, and the handle stays usable.
    FzObject broken = fzdoctest::AddStream(t.Get(), "<</Subtype/Image/Width 0/Height 4/ColorSpace/DeviceRGB"
                                                    "/BitsPerComponent 8>>", "");
    FzImage bad(broken);
    EXPECT_EQ(bad.GetImage(), nullptr);
    EXPECT_EQ(bad.GetImage(), nullptr);
    EXPECT_EQ(bad.GetHeight(), 4);
    EXPECT_TRUE(bad.HasXObject());
}

// Data that no PDF filter reads as it is, or samples whose colour space would be misread under
// a device space, are written as plain 8-bit device samples.
TEST_F(FzImageTest, UnwritableDataAndSpacesBecomeEightBitDeviceSamples)
{
    struct Case {
        const char* name;
        std::string dict; // an image XObject to load the library image from, or empty
        std::string data; // its stream data, or file bytes for the library to recognise
        const char* colorSpace;
        std::string samples;
    };
    const std::vector<Case> cases = {
        // One-bit file data decodes to bytes: the depth written must follow.
        {"bilevel file", "", std::string("P4\n8 1\n\xf0", 8), "/DeviceGray",
         std::string("\x00\x00\x00\x00\xff\xff\xff\xff", 8)},
        {"palette", "<</Subtype/Image/Width 2/Height 1/BitsPerComponent 8"
                    "/ColorSpace[/Indexed/DeviceRGB 1<ff000000ff00>]>>",
         std::string("\x00\x01", 2), "/DeviceRGB", std::string("\xff\x00\x00\x00\xff\x00", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fz_context* ctx = t.ctx();
        fz_image* source = nullptr;
        if (c.dict.empty()) {
            fz_buffer* buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(c.data.data()),
                                                            c.data.size());
            fz_try(ctx) { source = fz_new_image_from_buffer(ctx, buf); }
            fz_catch(ctx) { source = nullptr; }
            fz_drop_buffer(ctx, buf);
        } else {
            FzImage loaded(fzdoctest::AddStream(t.Get(), c.dict, c.data));
            source = loaded.GetImage();
            if (source)
                fz_keep_image(ctx, source);
        }
        ASSERT_NE(source, nullptr);
        FzImage image(t.Get(), source, false);
        image.EnsureXObject();
        ASSERT_TRUE(image.HasXObject());
        const FzObject& x = image.GetXObject();
        EXPECT_EQ(x.DictGet("BitsPerComponent").ToInt(), 8);
        EXPECT_EQ(PrintOf(x.DictGet("ColorSpace")), c.colorSpace);
        EXPECT_TRUE(x.DictGet("Filter").IsEmpty());
        EXPECT_EQ(RawStream(x), c.samples);
    }
}
