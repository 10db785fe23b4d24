// The renderer against MuPDF's own renderer (mutool draw) and poppler (pdftoppm) on real pages
// and on made pages with transparency, soft masks and patterns: the share of pixels that differ
// by more than a small tolerance. The same library draws for mutool, so that share stays near
// zero; poppler rasterises on its own, so ours may differ from it no more than mutool does.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "PageRasterTestSupport.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "render/PdfObjectRenderer.h"
#include "types/PdfBitmap.h"

namespace {

using folvane::PdfBitmap;
using folvane::PdfDocument;
using folvane::PdfMatrix;
using folvane::PdfObjectRenderer;
using folvane::PdfPage;
using imagetest::Raster;

constexpr int kDpi = 72;
// A channel may differ this much before the pixel counts as different: anti-aliasing of the
// two readers differs by a few levels along every edge.
constexpr int kTolerance = 48;

// The page drawn by the engine, as RGB rows, the size mutool gives the same page.
Raster RenderOurs(PdfDocument* doc, int index, int dpi)
{
    return imagetest::RenderPageOverWhite(doc, index, dpi);
}

struct ComparedPage {
    double vsMutool = 1.0;
    double vsPoppler = 1.0;
    double mutoolVsPoppler = 0.0;
};

// Ours may differ from poppler by this much more than mutool's rendering does.
constexpr double kPopplerMargin = 0.005;
constexpr double kMaxVsMutool = 0.005;

void Report(const std::string& what, const ComparedPage& r)
{
    std::printf("%s: %.3f%% of pixels differ from mutool, %.3f%% from poppler (mutool from poppler %.3f%%)\n",
                what.c_str(), r.vsMutool * 100, r.vsPoppler * 100, r.mutoolVsPoppler * 100);
    EXPECT_LE(r.vsMutool, kMaxVsMutool) << what;
    EXPECT_LE(r.vsPoppler, r.mutoolVsPoppler + kPopplerMargin) << what;
}

ComparedPage Compare(const std::string& pdf, PdfDocument* doc, int page, fzdoctest::TempDir& dir)
{
    ComparedPage c;
    const Raster ours = RenderOurs(doc, page - 1, kDpi);
    const std::string tag = "p" + std::to_string(page);
    const Raster mutool = imagetest::MutoolRender(pdf, dir.File(tag + "-mutool.ppm"), page, kDpi);
    const Raster poppler = imagetest::PopplerRender(pdf, dir.File(tag + "-poppler"), page, kDpi);
    c.vsMutool = imagetest::DifferingShare(ours, mutool, kTolerance);
    c.vsPoppler = imagetest::DifferingShare(ours, poppler, kTolerance);
    c.mutoolVsPoppler = imagetest::DifferingShare(mutool, poppler, kTolerance);
    return c;
}

struct CorpusCase {
    const char* file;
    std::vector<int> pages; // 1-based
};

TEST(PdfRenderCompare, RealPagesMatchMutoolAndPoppler)
{
    const std::vector<CorpusCase> cases = {
        // Text with Type 1, TrueType/CID and Type 3 fonts.
        {"makeindex.pdf", {1, 2}},
        {"dvipdfmx.pdf", {1, 30, 32}},
        {"etex_man.pdf", {1}},
        {"luaharfbuzz.pdf", {1}},
        // Vector art.
        {"texdraw.pdf", {10, 20}},
        {"byrne-latex.pdf", {2}},
        {"circuitikz-context.pdf", {1}},
        {"pgfplotsexample-context.pdf", {1}},
        // Images.
        {"pic.pdf", {1}},
        {"tug2003-slides.pdf", {1, 5}},
        // Annotation appearances.
        {"annotated.pdf", {1, 2}},
    };
    fzdoctest::TempDir dir;
    for (const CorpusCase& c : cases) {
        const std::string pdf = fzdoctest::CorpusFile(c.file);
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(pdf));
        ASSERT_TRUE(doc) << c.file;
        doc->InitPageList();
        for (int page : c.pages) {
            Report(std::string(c.file) + " page " + std::to_string(page), Compare(pdf, doc.get(), page, dir));
        }
    }
}

// One page per feature, each on a white 300 x 300 page.
struct MadeCase {
    const char* name;
    std::string content;
    std::string resources; // inside the Resources dictionary
    std::vector<std::string> extraObjects; // numbered from 5 on
};

std::string MadePdf(const MadeCase& c)
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Resources << " +
            c.resources + " >> >>",
        "<< /Length " + std::to_string(c.content.size()) + " >>\nstream\n" + c.content + "\nendstream",
    };
    objects.insert(objects.end(), c.extraObjects.begin(), c.extraObjects.end());
    return fzdoctest::MakePdf(objects);
}

std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

TEST(PdfRenderCompare, TransparencyMasksAndPatternsMatchMutool)
{
    const std::string backdrop = "1 0 0 rg 20 20 160 160 re f ";
    const std::vector<MadeCase> cases = {
        {"constant alpha",
         backdrop + "/G0 gs 0 0 1 rg 100 100 160 160 re f",
         "/ExtGState << /G0 << /ca 0.5 >> >>", {}},
        {"blend mode",
         backdrop + "/G0 gs 0 1 0 rg 100 100 160 160 re f",
         "/ExtGState << /G0 << /BM /Multiply /ca 0.7 >> >>", {}},
        // Over an empty area a blend mode meets no backdrop (the page is an isolated group put
        // on the paper at its end): each of these shows its own colour there, not one mixed
        // with the white.
        {"screen over an empty area",
         "/G0 gs 0 0 1 rg 60 60 180 180 re f",
         "/ExtGState << /G0 << /BM /Screen >> >>", {}},
        {"difference over an empty area",
         "/G0 gs 0 0 1 rg 60 60 180 180 re f",
         "/ExtGState << /G0 << /BM /Difference >> >>", {}},
        {"lighten over an empty area",
         "/G0 gs 1 0 0 rg 60 60 180 180 re f",
         "/ExtGState << /G0 << /BM /Lighten >> >>", {}},
        {"exclusion over an empty area",
         "/G0 gs 0 1 0 rg 60 60 180 180 re f",
         "/ExtGState << /G0 << /BM /Exclusion >> >>", {}},
        // Part opaque red, part half-covered green, part empty.
        {"difference over a partly covered area",
         backdrop + "/H gs 0 1 0 rg 20 200 260 60 re f /G0 gs 0 0 1 rg 100 100 160 160 re f",
         "/ExtGState << /G0 << /BM /Difference >> /H << /ca 0.5 >> >>", {}},
        {"luminosity soft mask",
         backdrop + "/G0 gs 0 0 1 rg 60 60 200 200 re f",
         "/ExtGState << /G0 << /SMask << /Type /Mask /S /Luminosity /G 5 0 R >> >> >>",
         {Stream("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Group << /S /Transparency /CS "
                 "/DeviceGray >> /Resources << /Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceGray "
                 "/Coords [0 0 300 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
                 ">> >> >>",
                 "/Sh0 sh")}},
        {"alpha soft mask",
         backdrop + "/G0 gs 0 0 1 rg 60 60 200 200 re f",
         "/ExtGState << /G0 << /SMask << /Type /Mask /S /Alpha /G 5 0 R >> >> >>",
         {Stream("/Type /XObject /Subtype /Form /BBox [50 50 250 250] /Group << /S /Transparency >> "
                 "/Resources << /ExtGState << /H << /ca 0.4 >> >> >>",
                 "0 g 80 80 80 80 re f /H gs 160 160 80 80 re f")}},
        {"isolated knockout group",
         backdrop + "/F0 Do",
         "/XObject << /F0 5 0 R >>",
         {Stream("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Group << /S /Transparency /I true "
                 "/K true >> /Resources << /ExtGState << /H << /ca 0.5 >> >> >>",
                 "/H gs 0 0 1 rg 60 60 120 120 re f 0 1 0 rg 120 120 120 120 re f")}},
        {"form with opacity",
         backdrop + "/G0 gs /F0 Do",
         "/ExtGState << /G0 << /ca 0.5 >> >> /XObject << /F0 5 0 R >>",
         {Stream("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Group << /S /Transparency >>",
                 "0 0 1 rg 60 60 120 120 re f 0 1 0 rg 120 120 120 120 re f")}},
        {"coloured tiling pattern, many cells",
         "/Pattern cs /P0 scn 20 20 260 260 re f",
         "/Pattern << /P0 5 0 R >>",
         {Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
                 "/Resources << >>",
                 "1 0.5 0 rg 0 0 10 10 re f 0 0 1 rg 10 10 10 10 re f")}},
        {"coloured tiling pattern, one cell",
         "/Pattern cs /P0 scn 40 40 100 100 re f",
         "/Pattern << /P0 5 0 R >>",
         {Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 200 200] /XStep 200 /YStep 200 "
                 "/Matrix [1 0 0 1 10 10] /Resources << >>",
                 "0 0 1 rg 0 0 100 100 re f 0 1 0 rg 100 100 100 100 re f")}},
        {"uncoloured pattern",
         "/CS0 cs 0.2 0.6 0.9 /P0 scn 20 20 260 260 re f",
         "/ColorSpace << /CS0 [/Pattern /DeviceRGB] >> /Pattern << /P0 5 0 R >>",
         {Stream("/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 30 30] /XStep 30 /YStep 30 "
                 "/Resources << >>",
                 "0 0 15 15 re f 15 15 15 15 re f")}},
        {"shading pattern fill and stroke",
         "/Pattern cs /P0 scn 20 20 260 120 re f /Pattern CS /P0 SCN 12 w 40 180 220 80 re S",
         "/Pattern << /P0 5 0 R >>",
         {"<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 300 300] "
          "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>"}},
        {"stroke alpha and dashes",
         backdrop + "/G0 gs 0 0 1 RG 10 w [20 10 5 10] 3 d 30 250 m 270 60 l S",
         "/ExtGState << /G0 << /CA 0.6 >> >>", {}},
        {"page-level shading without clip",
         "/Sh0 sh",
         "/Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 300 0] /Extend [true true] "
         "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>", {}},
        // One state name in the page's and in two forms' resources, each its own opacity, and
        // states applied in turn: each object takes the state its resources name.
        {"one state name in the page's and two forms' resources",
         backdrop + "/F0 Do /F1 Do /G0 gs 0 0 1 rg 20 200 80 80 re f",
         "/ExtGState << /G0 << /ca 0.3 >> >> /XObject << /F0 5 0 R /F1 6 0 R >>",
         {Stream("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Resources << /ExtGState << /G0 << /ca 0.9 "
                 ">> >> >>",
                 "/G0 gs 0 1 0 rg 110 120 80 80 re f"),
          Stream("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Resources << /ExtGState << /G0 << /ca 0.35 "
                 ">> >> >>",
                 "/G0 gs 0 0 1 rg 150 40 100 100 re f")}},
        {"states applied in turn",
         backdrop + "/G0 gs 0 0 1 rg 40 40 60 60 re f /G1 gs 0 1 0 rg 110 40 60 60 re f /G0 gs 1 0 1 rg 40 110 60 60 re f",
         "/ExtGState << /G0 << /ca 0.4 >> /G1 << /ca 0.8 /BM /Multiply >> >>", {}},
        {"clip shared by objects",
         "40 40 150 150 re W n 1 0 0 rg 0 0 300 120 re f 0 0 1 rg 0 120 300 180 re f",
         "", {}},
    };
    fzdoctest::TempDir dir;
    for (const MadeCase& c : cases) {
        const std::string pdf = dir.File(std::string("made-") + std::to_string(&c - &cases[0]) + ".pdf");
        ASSERT_TRUE(fzdoctest::WriteFile(pdf, MadePdf(c)));
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(pdf));
        ASSERT_TRUE(doc) << c.name;
        doc->InitPageList();
        Report(c.name, Compare(pdf, doc.get(), 1, dir));
    }
}

} // namespace

namespace {

int DarkPixels(const Raster& r)
{
    int dark = 0;
    for (size_t i = 0; i + 2 < r.rgb.size(); i += 3)
        dark += r.rgb[i] < 128 || r.rgb[i + 1] < 128 || r.rgb[i + 2] < 128;
    return dark;
}

} // namespace

// Shapes without a stored appearance and without BS or Border have the default 1-pt border:
// drawn as other readers draw them, not left out or as hairlines.
TEST(PdfRenderCompare, ShapesWithoutBorderEntriesAreDrawnWithTheDefaultLine)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"square", "/Subtype /Square /Rect [50 50 250 250] /C [0 0 0]"},
        {"circle", "/Subtype /Circle /Rect [50 50 250 250] /C [0 0 0]"},
        {"ink", "/Subtype /Ink /Rect [40 40 260 260] /C [0 0 0] /InkList [[50 50 250 250 50 250 250 50]]"},
        {"polygon", "/Subtype /Polygon /Rect [40 40 260 260] /C [0 0 0] /Vertices [50 50 250 50 150 250]"},
    };
    fzdoctest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string pdf = dir.File(std::string(c.first) + ".pdf");
        ASSERT_TRUE(fzdoctest::WriteFile(
            pdf, fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] >>",
                                     "<< /Type /Annot " + c.second + " >>"})));
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(pdf));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        // At three pixels a point, a 1-pt line is told from a hairline.
        const int dpi = 216;
        const int ours = DarkPixels(RenderOurs(doc.get(), 0, dpi));
        const int poppler = DarkPixels(imagetest::PopplerRender(pdf, dir.File(std::string(c.first) + "-poppler"), 1, dpi));
        std::printf("%s: %d dark pixels, poppler %d\n", c.first, ours, poppler);
        ASSERT_GT(poppler, 0);
        EXPECT_GT(ours, poppler * 2 / 3);
        EXPECT_LT(ours, poppler * 3 / 2);
    }
}
