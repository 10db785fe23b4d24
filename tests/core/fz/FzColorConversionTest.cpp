/*
 * Checks how colours are read from and written to PDF arrays and how gray, RGB and CMYK values
 * become RGB. The array tests build objects in a fresh TestLibDoc and compare component lists. The
 * CMYK test needs an outside reference: it writes a small PDF of coloured squares, has qpdf check
 * it and mutool paint it, then compares the pixels read from the PPM with the converted values.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "TestLibDoc.h"
#include "fz/FzColorSpace.h"
#include "fz/FzObject.h"
#include "types/PdfColor.h"

// POSIX leaves this declaration to the program; it passes the test's own environment on to the
// tools.
extern char** environ;

using folvane::FzColorSpace;
using folvane::FzObject;
using folvane::PdfColor;

namespace {

// Looks the program up in PATH, waits for it and returns its exit code, or -1 if it could not be
// started or did not exit normally. No shell is involved, so a path with spaces stays one
// argument. The list needs at least the program name.
int RunProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the child's start; the cast only
    // satisfies the signature.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A one-page PDF of 10x10 squares side by side, each filled with one CMYK colour.
std::string CmykStripesPdf(const std::vector<PdfColor>& colors)
{
    std::ostringstream content;
    // Under another global locale the numbers could get a decimal comma or digit grouping, which
    // PDF syntax does not accept.
    content.imbue(std::locale::classic());
    for (size_t i = 0; i < colors.size(); ++i) {
        const PdfColor& c = colors[i];
        // Reads four components without a check, so each colour must be CMYK. Square 2 starts at x
        // = 20 and ends at 30.
        content << c[0] << ' ' << c[1] << ' ' << c[2] << ' ' << c[3] << " k " << i * 10
                << " 0 10 10 re f\n";
    }
    const std::string stream = content.str();
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(colors.size() * 10)
            + " 10] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the cross-reference entry must point at the
        // first byte of its "n 0 obj".
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // One entry more than there are objects, because entry 0 heads the free list: four objects
    // give "0 5".
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[32];
        // An entry must be exactly 20 bytes, as readers find entries by multiplying: 10 digits,
        // space, 5 digits, space, letter, space, newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Binary PPM (P6, maxval 255) as written by mutool; no comments in its header.
bool ReadPpm(const std::string& path, int& width, int& height, std::vector<unsigned char>& pixels)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> width >> height >> maxval;
    if (!in || magic != "P6" || maxval != 255 || width <= 0 || height <= 0)
        return false;
    // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace freely
    // could swallow pixel bytes with values such as 10 or 32.
    in.get();
    pixels.resize(static_cast<size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<size_t>(in.gcount()) == pixels.size();
}

} // namespace

TEST(FzColorConversion, EmptyAndUnconvertibleColours)
{
    TestLibDoc t;
    const PdfColor empty;
    EXPECT_TRUE(FzObject::NewColor(t.Get(), empty).IsEmpty());
    EXPECT_TRUE(FzColorSpace::DeviceToRgb(t.ctx(), empty).empty());
    // Two or five components fit neither gray, RGB nor CMYK, so the result is empty rather than a
    // guess.
    EXPECT_TRUE(FzColorSpace::DeviceToRgb(t.ctx(), PdfColor(std::vector<float>{0.5f, 0.5f})).empty());
    EXPECT_TRUE(
        FzColorSpace::DeviceToRgb(t.ctx(), PdfColor(std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f})).empty());
    EXPECT_TRUE(FzColorSpace::DeviceToRgb(nullptr, PdfColor(1, 0, 0)).empty());
}

TEST(FzColorConversion, ReadsArraysOfAnyLength)
{
    TestLibDoc t;
    FzObject pair = FzObject::NewArray(t.Get(), 2);
    pair.ArrayPush(FzObject::NewInt(t.Get(), 1));
    pair.ArrayPush(FzObject::NewReal(t.Get(), 0.5f));
    EXPECT_EQ(pair.ToColor(), PdfColor(std::vector<float>{1, 0.5f}));

    FzObject mixed = FzObject::NewArray(t.Get(), 3);
    mixed.ArrayPush(FzObject::NewInt(t.Get(), 1));
    mixed.ArrayPush(FzObject::NewName(t.Get(), "Red"));
    mixed.ArrayPush(FzObject::NewInt(t.Get(), 0));
    // The name counts as 0 and keeps its place; dropping it would leave two components.
    EXPECT_EQ(mixed.ToColor(), PdfColor(1, 0, 0));

    EXPECT_TRUE(FzObject::NewName(t.Get(), "DeviceRGB").ToColor().empty());
    EXPECT_TRUE(FzObject::NewDict(t.Get(), 1).ToColor().empty());
    // The 1 is only room reserved, not a length: nothing was pushed, so the array has no
    // components.
    EXPECT_TRUE(FzObject::NewArray(t.Get(), 1).ToColor().empty());
    EXPECT_TRUE(FzObject().ToColor().empty());
}

TEST(FzColorConversion, WritesArraysOfReals)
{
    TestLibDoc t;
    const PdfColor cmyk(std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f});
    FzObject array = FzObject::NewColor(t.Get(), cmyk);
    ASSERT_TRUE(array.IsArray());
    EXPECT_FALSE(array.IsIndirect());
    ASSERT_EQ(array.ArrayLength(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(array.ArrayGet(i).IsReal());
    EXPECT_EQ(array.ToColor(), cmyk);
}

TEST(FzColorConversion, ConvertsGrayAndRgb)
{
    TestLibDoc t;
    EXPECT_EQ(FzColorSpace::DeviceToRgb(t.ctx(), PdfColor(std::vector<float>{0.25f})),
              PdfColor(0.25f, 0.25f, 0.25f));
    EXPECT_EQ(FzColorSpace::DeviceToRgb(t.ctx(), PdfColor(0.1f, 0.6f, 0.9f)), PdfColor(0.1f, 0.6f, 0.9f));
}

// CMYK goes through the library's device conversion: what its renderer paints for the colour.
TEST(FzColorConversion, ConvertsCmykAsTheRendererPaintsIt)
{
    const std::vector<PdfColor> colors = {
        PdfColor(std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}),
        PdfColor(std::vector<float>{0, 0, 0, 1}),
        PdfColor(std::vector<float>{1, 0, 0, 0}),
        PdfColor(std::vector<float>{0, 0.7f, 0.2f, 0}),
        PdfColor(std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}),
        PdfColor(std::vector<float>{0, 0, 0, 0}),
    };
    const std::string dir = std::string(TAVRIN_TEST_TMP) + "/FzColorConversionTest";
    ASSERT_EQ(RunProgram({"mkdir", "-p", dir}), 0);
    const std::string pdf = dir + "/cmyk.pdf";
    const std::string ppm = dir + "/cmyk.ppm";
    {
        // The inner scope closes the file, so its contents are written out before qpdf opens it.
        std::ofstream out(pdf, std::ios::binary);
        out << CmykStripesPdf(colors);
    }
    // Fails on a malformed file here, before mutool could quietly repair it and paint something
    // else.
    ASSERT_EQ(RunProgram({"qpdf", "--check", pdf}), 0);
    // At 72 dpi one point is one pixel, so six squares give an image 60 pixels wide.
    ASSERT_EQ(RunProgram({"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-F", "pnm", "-o", ppm, pdf, "1"}), 0);
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    ASSERT_TRUE(ReadPpm(ppm, width, height, pixels));
    ASSERT_EQ(width, static_cast<int>(colors.size() * 10));

    TestLibDoc t;
    for (size_t i = 0; i < colors.size(); ++i) {
        const PdfColor rgb = FzColorSpace::DeviceToRgb(t.ctx(), colors[i]);
        ASSERT_EQ(rgb.size(), 3u);
        // Samples the middle of each square, away from its edges. For colour 2 in a 60 by 10 image
        // that is (5 * 60 + 25) * 3 = 975.
        const size_t at = (static_cast<size_t>(height / 2) * width + i * 10 + 5) * 3;
        // The tolerance is one and a half 8-bit steps; rounding to a byte alone can account for
        // half a step.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rgb[k], pixels[at + k] / 255.0f, 1.5f / 255) << "colour " << i << " channel " << k;
    }
}
