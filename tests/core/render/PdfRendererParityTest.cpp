// The object renderer draws a page as the library's own interpreter draws its stored content:
// text layout, matrices, forms, patterns, shadings, images, transparency and page rotation,
// compared pixel by pixel with `mutool draw` of the same file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "RenderTestSupport.h"

using rendertest::PageSpec;
using rendertest::RenderDoc;
using rendertest::Stream;

namespace {

// Each case is a small PDF built in memory that is drawn twice and compared. RenderDoc parses the
// bytes and paints them onto its 200 x 200 RGBA bitmap, then the same bytes go to a temporary file
// that MutoolRender turns into a reference raster. DifferingPerMille reduces the two images to one
// number, which the test holds to a small limit. The drawing must come before the comparison,
// because Render is what allocates and fills the bitmap.
const char* const kFonts = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
                           " /F2 << /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >> >>";

// Pixels (per mille) whose channels differ from the library's by more than 64 somewhere.
long DifferingPerMille(const RenderDoc& doc, const imagetest::Raster& reference)
{
    const folvane::PdfBitmap& b = doc.Bitmap();
    // Different sizes give -1, which no real share can be, so the caller has to check the lower
    // bound as well as the upper one.
    if (reference.width != b.GetWidth() || reference.height != b.GetHeight())
        return -1;
    long differing = 0;
    for (int y = 0; y < b.GetHeight(); ++y) {
        for (int x = 0; x < b.GetWidth(); ++x) {
            // Our rows hold four bytes per pixel and the reference three; the loop below compares
            // R, G and B and leaves our alpha out.
            const unsigned char* ours = b.GetRow(y) + 4 * x;
            const unsigned char* theirs = reference.At(x, y);
            for (int k = 0; k < 3; ++k) {
                // Both bytes are promoted to int, so the difference may be negative before abs. A
                // difference of 64 still passes, 65 counts.
                if (std::abs(ours[k] - theirs[k]) > 64) {
                    ++differing;
                    // One channel is enough: going on would count the same pixel up to three
                    // times.
                    break;
                }
            }
        }
    }
    // The division rounds down: of 40000 pixels, 239 differing give 5 and 240 give 6.
    return differing * 1000 / (static_cast<long>(b.GetWidth()) * b.GetHeight());
}

TEST(PdfRendererParityTest, DrawsAsTheLibraryDrawsTheStoredContent)
{
    std::string inlineImage = "q 60 0 0 40 20 20 cm BI /W 2 /H 2 /CS /RGB /BPC 8 ID ";
    // The explicit length keeps the zero bytes; without it the string would end after the first
    // \xff. The 12 bytes are 2 x 2 RGB pixels: red and green, then blue and yellow.
    inlineImage += std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 12) + " EI Q";
    // Steps of 25 over a 20-unit cell leave gaps, and the matrix shears: one step to the right
    // also moves a cell up by 25 * 0.3 = 7.5.
    const std::string pattern = Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 25"
                                       " /YStep 25 /Matrix [1 0.3 0 1 5 5] /Resources << >>",
                                       "0 0 1 rg 0 0 15 10 re f");
    // The 120-unit fill is larger than the 80-unit BBox, so a missing clip would show. The form
    // names its own fonts because the page using it lists none.
    const std::string form = Stream("/Type /XObject /Subtype /Form /BBox [0 0 80 80] /Matrix [0.9 0.2 -0.2 0.9 30 10]"
                                    " /Resources << " + std::string(kFonts) + " >>",
                                    "0 1 0 rg 0 0 120 120 re f BT /F1 20 Tf 0 0 1 rg 5 30 Td (Form) Tj ET");
    // The third member of a spec becomes object 5, which the resources refer to as "5 0 R"; the
    // last goes into the page dictionary, as /Rotate does. Since the page is square, a wrong
    // rotation shows in the pixels, not in the size.
    struct Case {
        const char* name;
        PageSpec spec;
    } const cases[] = {
        {"text spacing",
         {"BT /F1 28 Tf 2 Tc 6 Tw 80 Tz 3 Ts 1 0 0 rg 10 120 Td (Hello you) Tj 0 -40 Td /F2 24 Tf"
          " [(A) -500 (W) 300 (AY)] TJ ET",
          std::string("<< ") + kFonts + " >>", {}, "", ""}},
        {"tilted text and stroke",
         {"q 0.8 0.6 -0.6 0.8 90 20 cm BT /F2 30 Tf 1 0 0.3 1 0 0 Tm 2 Tr 1.5 w 0 0 1 RG 1 1 0 rg (Tilt) Tj ET Q",
          std::string("<< ") + kFonts + " >>", {}, "", ""}},
        {"text clip",
         {"q 0.9 0.1 -0.1 0.9 10 10 cm BT /F2 60 Tf 7 Tr 5 80 Td (Clip) Tj ET 1 0 0 rg 0 0 200 200 re f Q",
          std::string("<< ") + kFonts + " >>", {}, "", ""}},
        {"clipped dashed strokes",
         {"q 20 20 120 120 re W n 1 0 0 RG 8 w 1 J [12 6] 3 d 10 10 m 190 150 l 30 180 l S Q 0 0 1 rg 150 20 40 40 re f",
          "<< >>", {}, "", ""}},
        {"form with matrix and clip", {"q 1 0 0 1 10 20 cm /Fm0 Do Q", "<< /XObject << /Fm0 5 0 R >> >>", {form}, "", ""}},
        {"tiling pattern", {"/Pattern cs /P0 scn 10 10 180 120 re f", "<< /Pattern << /P0 5 0 R >> >>", {pattern}, "", ""}},
        {"shading",
         {"q 20 20 160 160 re W n /Sh0 sh Q",
          "<< /Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 180 0] /Function"
          " << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>",
          {}, "", ""}},
        {"image", {inlineImage, "<< >>", {}, "", ""}},
        {"opacity and blending",
         {"1 0 0 rg 20 20 100 100 re f /G0 gs 0 0 1 rg 60 60 100 100 re f",
          "<< /ExtGState << /G0 << /ca 0.5 /BM /Multiply >> >> >>", {}, "", ""}},
        {"rotated page",
         {"1 0 0 rg 10 20 50 30 re f BT /F1 24 Tf 0 0 0 rg 20 120 Td (Up) Tj ET", std::string("<< ") + kFonts + " >>",
          {}, "", "/Rotate 90"}},
    };
    fzdoctest::TempDir dir;
    for (const Case& c : cases) {
        RenderDoc doc(c.spec);
        ASSERT_NE(doc.Page(), nullptr) << c.name;
        doc.Render();
        const std::string pdf = dir.File("page.pdf");
        ASSERT_TRUE(fzdoctest::WriteFile(pdf, doc.Bytes()));
        const imagetest::Raster reference = imagetest::MutoolRender(pdf, dir.File("page.ppm"));
        ASSERT_FALSE(reference.rgb.empty()) << c.name;
        const long differing = DifferingPerMille(doc, reference);
        // Catches the -1 of a size mismatch, which the upper limit alone would let pass.
        EXPECT_GE(differing, 0) << c.name;
        EXPECT_LE(differing, 5) << c.name;
    }
}

} // namespace
