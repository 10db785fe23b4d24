// Optional content in a page rendering through the engine interface: marked content, image and
// form XObjects and annotations tied to ON and OFF groups and to membership dictionaries are
// drawn or left out as poppler and MuPDF's own tool draw the same file; a print rendering leaves out a group meant
// for the screen only; without OCProperties everything is drawn.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "document/PdfDocument.h"
#include "navigation/PdfOptionalContent.h"
#include "types/PdfBitmap.h"

namespace {

const std::string kFixture = std::string(TAVRIN_TEST_DATA) + "/optional-content/optional-content.pdf";

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
struct BitmapCloser {
    void operator()(folvane_bitmap_s* b) const { FOLVANE_DestroyBitmap(b); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;
using BitmapPtr = std::unique_ptr<folvane_bitmap_s, BitmapCloser>;

struct Rgb {
    int r, g, b;
};

// One painted item of the fixture: a point inside it (PDF space, y up), its colour, and whether
// the default configuration shows it when viewing and when printing.
struct Probe {
    const char* what;
    int x, y;
    Rgb color;
    bool view, print;
    // MuPDF's tool draws a membership dictionary with P /AllOn as if any group ON were enough.
    bool mutoolDiffers = false;
};

const std::vector<Probe> kProbes = {
    {"marked content, OFF group", 30, 170, {255, 0, 0}, false, false},
    {"marked content, ON group", 80, 170, {0, 255, 0}, true, true},
    {"marked content, membership any on", 130, 170, {0, 0, 255}, true, true},
    {"marked content, membership all on", 177, 170, {255, 0, 255}, false, false, true},
    {"marked content, group off in print", 100, 140, {128, 128, 128}, true, false},
    {"image, OFF group", 30, 110, {255, 255, 0}, false, false},
    {"image, ON group", 80, 110, {0, 255, 255}, true, true},
    {"form, OFF group", 130, 110, {255, 128, 0}, false, false},
    {"form, membership any on", 177, 110, {0, 102, 0}, true, true},
    {"annotation, OFF group", 35, 35, {0, 0, 255}, false, false},
    {"annotation, ON group", 105, 35, {128, 0, 128}, true, true},
    {"plain content", 170, 35, {0, 0, 0}, true, true},
};

constexpr int kTolerance = 40;

bool Near(const unsigned char* p, const Rgb& c)
{
    return std::abs(p[0] - c.r) <= kTolerance && std::abs(p[1] - c.g) <= kTolerance &&
           std::abs(p[2] - c.b) <= kTolerance;
}

std::string Show(const unsigned char* p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// Every probe of a 72 dpi rendering (ours and, when given, poppler's and MuPDF's tool's) against
// what `shown` says.
void ExpectProbes(folvane_document doc, int flags, const imagetest::Raster* poppler, bool (*shown)(const Probe&),
                  const imagetest::Raster* mutool = nullptr)
{
    BitmapPtr bitmap(FOLVANE_RenderPageBitmap(doc, 0, FOLVANE_BITMAP_RGBA, 1.0f, FOLVANE_PAGE_ROTATE_NONE, nullptr,
                                              flags, nullptr));
    ASSERT_TRUE(bitmap);
    const folvane::PdfBitmap* ours = reinterpret_cast<folvane::PdfBitmap*>(bitmap.get());
    ASSERT_EQ(ours->GetWidth(), 200);
    ASSERT_EQ(ours->GetHeight(), 200);
    const Rgb white{255, 255, 255};
    for (const Probe& probe : kProbes) {
        SCOPED_TRACE(probe.what);
        const int row = 200 - probe.y;
        const unsigned char* p = ours->GetRow(row) + 4 * probe.x;
        const Rgb& expected = shown(probe) ? probe.color : white;
        EXPECT_TRUE(Near(p, expected)) << "ours " << Show(p);
        if (poppler) {
            const unsigned char* q = poppler->At(probe.x, row);
            EXPECT_TRUE(Near(q, expected)) << "poppler " << Show(q);
        }
        if (mutool && !probe.mutoolDiffers) {
            const unsigned char* q = mutool->At(probe.x, row);
            EXPECT_TRUE(Near(q, expected)) << "mutool " << Show(q);
        }
    }
}

TEST(PdfRenderOptionalContentTest, HiddenGroupsLeaveTheBackgroundAsPopplerDraws)
{
    ASSERT_TRUE(fzdoctest::QpdfChecks(kFixture));
    fzdoctest::TempDir dir;
    const imagetest::Raster poppler = imagetest::PopplerRender(kFixture, dir.File("poppler"));
    ASSERT_EQ(poppler.width, 200);
    const imagetest::Raster mutool = imagetest::MutoolRender(kFixture, dir.File("mutool.ppm"));
    ASSERT_EQ(mutool.width, 200);
    DocPtr doc(FOLVANE_LoadFile(kFixture.c_str(), nullptr, nullptr));
    ASSERT_TRUE(doc);
    {
        SCOPED_TRACE("view");
        ExpectProbes(doc.get(), 0, &poppler, [](const Probe& p) { return p.view; }, &mutool);
    }
    {
        SCOPED_TRACE("print");
        ExpectProbes(doc.get(), FOLVANE_RENDER_PRINTING, nullptr, [](const Probe& p) { return p.print; });
    }
}

TEST(PdfRenderOptionalContentTest, WithoutOCPropertiesEverythingIsDrawn)
{
    // The same file with the catalog's key renamed in place: offsets stay right.
    std::string bytes = fzdoctest::ReadFile(kFixture);
    const size_t at = bytes.find("/OCProperties");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 13, "/OCPropertieX");
    fzdoctest::TempDir dir;
    const std::string path = dir.File("no-oc.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, bytes));
    const imagetest::Raster poppler = imagetest::PopplerRender(path, dir.File("poppler"));
    ASSERT_EQ(poppler.width, 200);
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
    ASSERT_TRUE(doc);
    EXPECT_FALSE(reinterpret_cast<folvane::PdfDocument*>(doc.get())->GetOptionalContent()->HasOCProperties());
    ExpectProbes(doc.get(), 0, &poppler, [](const Probe&) { return true; });
    ExpectProbes(doc.get(), FOLVANE_RENDER_PRINTING, nullptr, [](const Probe&) { return true; });
}

} // namespace
