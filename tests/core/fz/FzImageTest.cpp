#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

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

// ---------------------------------------------------------------------------------------------
// Rewriting images read from a file

namespace {

// Bits written most significant first, the last byte padded with 0.
class BitWriter {
public:
    void Put(unsigned value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (m_bits % 8 == 0)
                m_bytes.push_back('\0');
            if ((value >> i) & 1u)
                m_bytes.back() = static_cast<char>(m_bytes.back() | (0x80 >> (m_bits % 8)));
            ++m_bits;
        }
    }
    // "0" and "1" characters; blanks are skipped.
    void Put(const char* bits)
    {
        for (; *bits; ++bits) {
            if (*bits != ' ')
                Put(*bits == '1' ? 1u : 0u, 1);
        }
    }
    void Align()
    {
        m_bits = (m_bits + 7) / 8 * 8;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    int m_bits = 0;
};

// LZW data that codes every byte as a literal. The table still grows by one entry a code, so
// past 254 codes the width goes to 10 bits where EarlyChange says.
std::string LzwLiterals(const std::string& bytes, int earlyChange)
{
    BitWriter w;
    w.Put(256, 9);
    for (size_t j = 0; j <= bytes.size(); ++j) {
        const int width = static_cast<int>(j) >= 255 - earlyChange ? 10 : 9;
        w.Put(j == bytes.size() ? 257u : static_cast<unsigned char>(bytes[j]), width);
    }
    return w.Bytes();
}

void Be32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xff);
}

// An embedded JBIG2 stream of one page of 16 x 2 pixels whose generic region is MMR coded:
// row 0 black from x = 4 to 11, row 1 white.
std::string Jbig2Stencil()
{
    BitWriter mmr;
    mmr.Put("001 1011 000101 1"); // horizontal mode: white 4, black 8; then V0 to the end
    mmr.Put("0001 1");            // pass, V0
    mmr.Put("000000000001 000000000001");
    std::string s;
    Be32(s, 0);                              // segment 0: page information
    s += std::string("\x30\x00\x01", 3);     // type 48, no referred segments, page 1
    Be32(s, 19);
    Be32(s, 16);
    Be32(s, 2);
    Be32(s, 0);
    Be32(s, 0);
    s += std::string("\x00\x00\x00", 3);     // flags, no striping
    Be32(s, 1);                              // segment 1: immediate generic region
    s += std::string("\x26\x00\x01", 3);
    Be32(s, static_cast<uint32_t>(18 + mmr.Bytes().size()));
    Be32(s, 16);
    Be32(s, 2);
    Be32(s, 0);
    Be32(s, 0);
    s += std::string("\x00\x01", 2);         // combination OR; MMR
    return s + mmr.Bytes();
}

// The image of an image XObject written into the document, as the page content reads it, and
// a fresh image XObject written for it.
FzObject RewriteImage(const TestLibDoc& t, const std::string& dict, const std::string& data)
{
    FzImage source(fzdoctest::AddStream(t.Get(), dict, data));
    fz_image* image = source.GetImage();
    if (!image)
        return FzObject();
    FzImage copy(t.Get(), image, true);
    copy.EnsureXObject();
    return copy.GetXObject();
}

struct Pixel {
    int x, y;
    std::vector<int> rgb;
};

// Saves a page painting the `width` x `height` image 8 points a pixel and checks poppler's
// pixels at the centres of the given image pixels.
void ExpectPoppler(const TestLibDoc& t, const FzObject& image, int width, int height, const std::string& before,
                   const std::string& listRow, const std::vector<Pixel>& pixels)
{
    const int scale = 8;
    width *= scale;
    height *= scale;
    fzdoctest::TempDir dir;
    const std::string path = dir.File("image.pdf");
    ASSERT_TRUE(imagetest::SaveImagePage(t, image, path, width, height, before));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    fzdoctest::RunResult list = fzdoctest::Run({"pdfimages", "-list", path});
    ASSERT_EQ(list.status, 0) << list.output;
    EXPECT_EQ(FirstImageRow(list.output), listRow) << list.output;
    const imagetest::Raster r = imagetest::PopplerRender(path, dir.File("page"));
    ASSERT_EQ(r.width, width);
    ASSERT_EQ(r.height, height);
    for (const Pixel& p : pixels)
        EXPECT_TRUE(imagetest::NearColour(r.At(p.x * scale + scale / 2, p.y * scale + scale / 2), p.rgb, 2))
            << "at " << p.x << "," << p.y;
}

} // namespace

// A stencil whose data no filter takes as it is (JBIG2, common in scans) is decoded: it must
// stay a 1-bit ImageMask painted in the fill colour, not become an opaque gray picture.
TEST_F(FzImageTest, DecodedStencilStaysAOneBitImageMask)
{
    const FzObject x = RewriteImage(t, "<</Type/XObject/Subtype/Image/Width 16/Height 2/ImageMask true"
                                       "/Filter/JBIG2Decode>>", Jbig2Stencil());
    ASSERT_TRUE(x.IsIndirect());
    EXPECT_TRUE(x.DictGet("ImageMask").ToBool());
    EXPECT_EQ(x.DictGet("BitsPerComponent").ToInt(), 1);
    EXPECT_TRUE(x.DictGet("ColorSpace").IsEmpty());
    EXPECT_TRUE(x.DictGet("Filter").IsEmpty());
    // 0 paints: row 0 from x = 4 to 11.
    EXPECT_EQ(RawStream(x), std::string("\xf0\x0f\xff\xff", 4));
    ExpectPoppler(t, x, 16, 2, "1 0 0 rg ", "stencil 16 2 - 1 1 image",
                  {{0, 0, {255, 255, 255}}, {4, 0, {255, 0, 0}}, {11, 0, {255, 0, 0}}, {12, 0, {255, 255, 255}},
                   {5, 1, {255, 255, 255}}});
}

// A colour key names stored sample values: kept as /Mask where the data is kept, and turned into
// a soft mask where the samples are decoded.
TEST_F(FzImageTest, ColourKeyMaskSurvivesRewriting)
{
    const std::string rgb("\xff\x00\x00\x00\xff\x00\x00\x00\xff", 9);
    const FzObject kept = RewriteImage(t, "<</Type/XObject/Subtype/Image/Width 3/Height 1/BitsPerComponent 8"
                                          "/ColorSpace/DeviceRGB/Filter/FlateDecode/Mask[0 0 250 255 0 5]>>", Zlib(rgb));
    ASSERT_TRUE(kept.IsIndirect());
    EXPECT_EQ(PrintOf(kept.DictGet("Filter")), "/FlateDecode");
    EXPECT_EQ(PrintOf(kept.DictGet("Mask")), "[0 0 250 255 0 5]");
    EXPECT_TRUE(kept.DictGet("SMask").IsEmpty());
    // Green is keyed out: the black background shows.
    const std::vector<Pixel> keyed = {{0, 0, {255, 0, 0}}, {1, 0, {0, 0, 0}}, {2, 0, {0, 0, 255}}};
    ExpectPoppler(t, kept, 3, 1, "0 g 0 0 24 8 re f ", "image 3 1 rgb 3 8 image", keyed);

    // A palette is decoded to RGB: the key on its indices becomes a soft mask.
    TestLibDoc other;
    const FzObject decoded = RewriteImage(other, "<</Type/XObject/Subtype/Image/Width 3/Height 1/BitsPerComponent 8"
                                                 "/ColorSpace[/Indexed/DeviceRGB 2<ff000000ff000000ff>]/Mask[1 1]>>",
                                          std::string("\x00\x01\x02", 3));
    ASSERT_TRUE(decoded.IsIndirect());
    EXPECT_EQ(PrintOf(decoded.DictGet("ColorSpace")), "/DeviceRGB");
    EXPECT_TRUE(decoded.DictGet("Mask").IsEmpty());
    const FzObject smask = decoded.DictGet("SMask");
    ASSERT_TRUE(smask.IsIndirect());
    EXPECT_EQ(RawStream(smask), std::string("\xff\x00\xff", 3));
    ExpectPoppler(other, decoded, 3, 1, "0 g 0 0 24 8 re f ", "image 3 1 rgb 3 8 image", keyed);
}

// Data that is written as it is keeps its filter parameters: every one of them changes how the
// bytes decode, so poppler's pixels tell a lost or wrong parameter.
TEST_F(FzImageTest, FilterParametersOfKeptDataTable)
{
    const std::string up(std::string("\x01\xff\x00\x00\x01\xff\x00", 7) + std::string("\x02\x01\x00\xff\xff\x00\xff", 7));
    std::string ramp;
    for (int j = 0; j < 300; ++j)
        ramp += static_cast<char>((j * 7) & 255);
    BitWriter g3;
    g3.Put("1011 000101 1011"); // white 4, black 8, white 4
    g3.Align();
    g3.Put("101010");           // white 16
    BitWriter g4;
    g4.Put("001 1011 000101 1 0001 1");

    struct Case {
        const char* name;
        std::string dict;
        std::string data;
        const char* filter;
        std::vector<std::pair<const char*, int>> parms; // DecodeParms entries, exactly
        int width, height;
        const char* listRow;
        std::vector<Pixel> pixels;
    };
    const std::vector<Case> cases = {
        {"flate png predictors", "/Width 2/Height 2/BitsPerComponent 8/ColorSpace/DeviceRGB/Filter/FlateDecode"
                                 "/DecodeParms<</Predictor 15/Colors 3/Columns 2>>",
         Zlib(up), "/FlateDecode", {{"Columns", 2}, {"Colors", 3}, {"Predictor", 15}, {"BitsPerComponent", 8}}, 2, 2,
         "image 2 2 rgb 3 8 image",
         {{0, 0, {255, 0, 0}}, {1, 0, {0, 255, 0}}, {0, 1, {0, 0, 255}}, {1, 1, {255, 255, 255}}}},
        {"flate tiff predictor", "/Width 4/Height 1/BitsPerComponent 8/ColorSpace/DeviceGray/Filter/FlateDecode"
                                 "/DecodeParms<</Predictor 2/Columns 4>>",
         Zlib(std::string("\x0a\x0a\x0a\x0a", 4)), "/FlateDecode",
         {{"Columns", 4}, {"Predictor", 2}, {"BitsPerComponent", 8}}, 4, 1, "image 4 1 gray 1 8 image",
         {{0, 0, {10, 10, 10}}, {3, 0, {40, 40, 40}}}},
        {"lzw early change 0", "/Width 20/Height 15/BitsPerComponent 8/ColorSpace/DeviceGray/Filter/LZWDecode"
                               "/DecodeParms<</EarlyChange 0>>",
         LzwLiterals(ramp, 0), "/LZWDecode", {{"EarlyChange", 0}}, 20, 15,
         "image 20 15 gray 1 8 image",
         {{0, 0, {0, 0, 0}}, {0, 14, {(280 * 7) & 255, (280 * 7) & 255, (280 * 7) & 255}},
          {19, 14, {(299 * 7) & 255, (299 * 7) & 255, (299 * 7) & 255}}}},
        {"lzw png predictor", "/Width 3/Height 1/BitsPerComponent 8/ColorSpace/DeviceGray/Filter/LZWDecode"
                              "/DecodeParms<</Predictor 12/Columns 3>>",
         LzwLiterals(std::string("\x01\x05\x01\x01", 4), 1), "/LZWDecode",
         {{"Columns", 3}, {"Predictor", 12}, {"BitsPerComponent", 8}}, 3, 1, "image 3 1 gray 1 8 image",
         {{0, 0, {5, 5, 5}}, {2, 0, {7, 7, 7}}}},
        {"ccitt 1-d aligned black is 1", "/Width 16/Height 2/BitsPerComponent 1/ColorSpace/DeviceGray"
                                         "/Filter/CCITTFaxDecode/DecodeParms<</K 0/Columns 16/Rows 2/EncodedByteAlign true"
                                         "/BlackIs1 true/EndOfBlock false>>",
         g3.Bytes(), "/CCITTFaxDecode",
         {{"Columns", 16}, {"Rows", 2}, {"EncodedByteAlign", 1}, {"EndOfBlock", 0}, {"BlackIs1", 1}},
         16, 2, "image 16 2 gray 1 1 ccitt",
         // Black coded bits are 1: white in DeviceGray.
         {{0, 0, {0, 0, 0}}, {4, 0, {255, 255, 255}}, {11, 0, {255, 255, 255}}, {12, 0, {0, 0, 0}}, {3, 1, {0, 0, 0}}}},
        {"ccitt group 4", "/Width 16/Height 2/BitsPerComponent 1/ColorSpace/DeviceGray/Filter/CCITTFaxDecode"
                          "/DecodeParms<</K -1/Columns 16/Rows 2>>",
         g4.Bytes(), "/CCITTFaxDecode", {{"Columns", 16}, {"Rows", 2}, {"K", -1}}, 16, 2, "image 16 2 gray 1 1 ccitt",
         {{0, 0, {255, 255, 255}}, {4, 0, {0, 0, 0}}, {11, 0, {0, 0, 0}}, {12, 0, {255, 255, 255}},
          {3, 1, {255, 255, 255}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestLibDoc doc;
        const FzObject x = RewriteImage(doc, "<</Type/XObject/Subtype/Image" + c.dict + ">>", c.data);
        ASSERT_TRUE(x.IsIndirect());
        EXPECT_EQ(PrintOf(x.DictGet("Filter")), c.filter);
        EXPECT_EQ(RawStream(x), c.data);
        const FzObject parms = x.DictGet("DecodeParms");
        EXPECT_EQ(parms.DictLength(), static_cast<int>(c.parms.size())) << PrintOf(parms);
        for (const auto& p : c.parms) {
            const FzObject v = parms.DictGet(p.first);
            EXPECT_EQ(v.IsBool() ? (v.ToBool() ? 1 : 0) : v.ToInt(), p.second) << p.first << " in " << PrintOf(parms);
            EXPECT_FALSE(v.IsEmpty()) << p.first;
        }
        ExpectPoppler(doc, x, c.width, c.height, "", c.listRow, c.pixels);
    }
}

// The new image may live only through the held one (here: it is the held image's mask).
TEST_F(FzImageTest, SetImageKeepsTheNewImageBeforeDroppingTheOld)
{
    fz_image* colour = PngImage(t.ctx(), 2, 1, 3, {255, 0, 0, 0, 0, 255});
    fz_image* mask = PngImage(t.ctx(), 2, 1, 1, {0, 255});
    ASSERT_TRUE(colour && mask);
    colour->mask = mask; // the colour image owns the only reference
    FzImage image(t.Get(), colour, false);
    image.SetImage(mask);
    ASSERT_EQ(image.GetHeldImage(), mask);
    EXPECT_EQ(imagetest::DecodedColours(t.ctx(), image.GetHeldImage()), (std::vector<unsigned char>{0, 255}));
}
