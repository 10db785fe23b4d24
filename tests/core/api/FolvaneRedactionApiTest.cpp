// What a redaction removes besides text: the covered pixels of images and inline images
// (blanked, the rest kept), drawings wholly inside it, annotations written into /Annots
// directly; what it leaves: pages and placements that share its forms and images, drawings
// crossing its edge. And the saves after it: no file holds the removed content in any byte,
// also after a save-as elsewhere followed by updates.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FolvaneApiTestSupport.h"
#include "ImageTestSupport.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneCommentListApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePathApi.h"
#include "content/PdfImageObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "element/PdfPageImage.h"

using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfRect;

namespace {

using Doc = apitest::DocPtr;
using List = apitest::AnnotInfoListPtr;

Doc Open(const std::string& path)
{
    int32_t status = -1;
    return Doc(FOLVANE_LoadFile(path.c_str(), "", &status));
}

bool Contains(const std::string& text, const std::string& word)
{
    return text.find(word) != std::string::npos;
}

// A gray (P5) or RGB (P6) image as pdfimages writes it.
struct Pnm {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> bytes;
    const unsigned char* At(int x, int y) const
    {
        return bytes.data() + (static_cast<size_t>(y) * width + x) * channels;
    }
};

Pnm ReadPnm(const std::string& path)
{
    Pnm p;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    in.get();
    p.channels = magic == "P5" ? 1 : magic == "P6" ? 3 : 0;
    if (!p.channels || maxval != 255 || p.width <= 0 || p.height <= 0)
        return Pnm();
    p.bytes.resize(static_cast<size_t>(p.width) * p.height * p.channels);
    in.read(reinterpret_cast<char*>(p.bytes.data()), static_cast<std::streamsize>(p.bytes.size()));
    return in ? p : Pnm();
}

// The images of one page in the order pdfimages lists them.
std::vector<Pnm> PageImages(const fzdoctest::TempDir& dir, const std::string& pdf, int page, const std::string& stem)
{
    const std::string p = std::to_string(page);
    const std::string prefix = dir.File(stem);
    EXPECT_EQ(0, fzdoctest::Run({"pdfimages", "-f", p, "-l", p, pdf, prefix}).status);
    std::vector<Pnm> images;
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "-%03d", i);
        for (const char* ext : {".pgm", ".ppm"}) {
            Pnm image = ReadPnm(prefix + name + ext);
            if (image.channels)
                images.push_back(image);
        }
    }
    return images;
}

FOLVANE_COMMENT_INFO_s Redaction(const FOLVANE_DEVICE_RECT_F_s& rect)
{
    FOLVANE_COMMENT_INFO_s info{};
    info.kind = FOLVANE_COMMENT_REDACT;
    info.rect = rect;
    info.hasInteriorColor = 1;
    info.interiorColor = FOLVANE_RGB_s{0, 0, 0};
    return info;
}

// Adds the redaction comment and applies it; true when both worked.
bool Redact(folvane_document doc, int page, const FOLVANE_DEVICE_RECT_F_s& rect)
{
    FOLVANE_COMMENT_INFO_s info = Redaction(rect);
    if (FOLVANE_AddComment(doc, page, &info) != 1)
        return false;
    List removed(FOLVANE_ApplyCipherText(doc, page, &info));
    return removed != nullptr;
}

// Every pixel of the rasters outside the device box (grown by `margin`) within `tolerance`;
// the count of those that are not.
long long DifferingOutside(const imagetest::Raster& a, const imagetest::Raster& b, const PdfRect& box, int margin,
                           int tolerance)
{
    if (a.width != b.width || a.height != b.height || a.width == 0)
        return -1;
    long long differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (x >= box.x0 - margin && x <= box.x1 + margin && y >= box.y0 - margin && y <= box.y1 + margin)
                continue;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(static_cast<int>(a.At(x, y)[c]) - b.At(x, y)[c]) > tolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return differing;
}

// Two pages over one form and one image. Page 1: plain text, a Tr 7 clip over the form, the
// image (half under the box), an inline image (half under it), a path inside the box and one
// crossing its edge, a direct annotation inside and one outside. Page 2 shows the form and the
// image again.
std::string MakeSharedPages(const fzdoctest::TempDir& dir, const std::string& name)
{
    std::string gray(256, '\x40');
    std::string inlineData(16, '\x40');
    const std::string page1 =
        "BT /F1 12 Tf 60 240 Td (Secretplain) Tj ET\n"
        "q BT /F1 12 Tf 7 Tr 150 220 Td (Secretclip) Tj ET /Fm Do Q\n"
        "q 100 0 0 100 50 100 cm /Im Do Q\n"
        "q 40 0 0 40 200 120 cm BI /W 4 /H 4 /CS /G /BPC 8 ID\n" + inlineData + "\nEI Q\n"
        "1 0 0 rg 250 150 30 30 re f\n"
        "0 1 0 rg 20 250 50 20 re f\n"
        "0 g BT /F1 12 Tf 60 60 Td (Keepme) Tj ET\n";
    const std::string page2 = "q /Fm Do Q q 100 0 0 100 50 100 cm /Im Do Q BT /F1 12 Tf 60 60 Td (Keepme) Tj ET\n";
    const std::string form = "BT /F1 12 Tf 300 200 Td (Sharedsecret) Tj ET 0 0 1 rg 320 150 20 20 re f";
    auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const std::string resources = "<< /Font << /F1 5 0 R >> /XObject << /Fm 6 0 R /Im 7 0 R >> >>";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 8 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Resources " + resources +
            " /Annots [<< /Type /Annot /Subtype /Square /Rect [330 230 350 250] /Contents (Secretnote) >>"
            " << /Type /Annot /Subtype /Square /Rect [5 5 15 15] /Contents (Keepnote) >>] >>",
        stream("", page1),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        stream("/Type /XObject /Subtype /Form /BBox [0 0 400 300] /Resources << /Font << /F1 5 0 R >> >>", form),
        stream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8", gray),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 9 0 R /Resources " + resources + " >>",
        stream("", page2),
    };
    const std::string path = dir.File(name);
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    return path;
}

// The box in PDF space (the page is upright, 300 high) and as device pixels at 72 dpi.
const PdfRect kSharedBox{40, 140, 390, 260};
const FOLVANE_DEVICE_RECT_F_s kSharedDevice{40, 40, 390, 160};

std::string PageText(const std::string& pdf, int page)
{
    const std::string p = std::to_string(page);
    return fzdoctest::Run({"pdftotext", "-f", p, "-l", p, pdf, "-"}).output;
}

std::string Qdf(const fzdoctest::TempDir& dir, const std::string& pdf)
{
    const std::string qdf = dir.File("qdf.pdf");
    const fzdoctest::RunResult q = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", pdf, qdf});
    EXPECT_TRUE(q.status == 0 || q.status == 3) << q.output;
    return fzdoctest::ReadFile(qdf);
}

} // namespace

TEST(FolvaneRedactionApiTest, EverythingUnderTheBoxGoesAndTheSharingPageStaysAsItWas)
{
    fzdoctest::TempDir dir;
    const std::string source = MakeSharedPages(dir, "shared.pdf");
    const std::string original = dir.File("original.pdf");
    fzdoctest::WriteFile(original, fzdoctest::ReadFile(source));
    Doc doc = Open(source);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(Redact(doc.get(), 0, kSharedDevice));
    const std::string out = dir.File("out.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));

    // Text: plain, clip, in the shared form (on this page only), the direct annotation.
    const std::string text1 = PageText(out, 1);
    EXPECT_FALSE(Contains(text1, "Secret")) << text1;
    EXPECT_FALSE(Contains(text1, "Shared")) << text1;
    EXPECT_TRUE(Contains(text1, "Keepme")) << text1;
    EXPECT_TRUE(Contains(PageText(out, 2), "Sharedsecret"));
    const std::string bytes = Qdf(dir, out);
    for (const char* word : {"Secretplain", "Secretclip", "Secretnote"})
        EXPECT_FALSE(Contains(bytes, word)) << word;
    EXPECT_TRUE(Contains(bytes, "Keepnote"));

    // Images: page 1's copy blanked where the box lies (its upper 60 of 100 units, 9.6 rows),
    // the rest as it was; the inline image likewise (its upper half).
    const std::vector<Pnm> images = PageImages(dir, out, 1, "p1");
    ASSERT_EQ(2u, images.size());
    const Pnm& xobject = images[0];
    ASSERT_EQ(16, xobject.width);
    for (int y = 0; y < 16; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(y < 10 ? 255 : 0x40, xobject.At(3, y)[0]);
    }
    const Pnm& inlined = images[1];
    ASSERT_EQ(4, inlined.width);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(y < 2 ? 255 : 0x40, inlined.At(1, y)[0]) << y;
    const std::vector<Pnm> shared = PageImages(dir, out, 2, "p2");
    ASSERT_EQ(1u, shared.size());
    EXPECT_EQ(0x40, shared[0].At(3, 0)[0]);

    // Drawings: the red square inside is gone, the green one crossing the edge stays whole.
    const imagetest::Raster before = imagetest::PopplerRender(original, dir.File("b1"));
    const imagetest::Raster after = imagetest::PopplerRender(out, dir.File("a1"));
    ASSERT_GT(after.width, 0);
    EXPECT_TRUE(imagetest::NearColour(after.At(30, 40), {0, 255, 0}, 8));
    EXPECT_TRUE(imagetest::NearColour(after.At(60, 40), {0, 0, 0}, 8)); // under the cipher box
    // An image pixel the edge cuts goes whole: the image's pixels are 6.25 units high.
    EXPECT_EQ(0, DifferingOutside(before, after, PdfRect{40, 40, 390, 160}, 7, 0));
    const std::string content = Qdf(dir, out);
    EXPECT_FALSE(Contains(content, "250.000000 150.000000 30.000000 30.000000 re"));
    EXPECT_FALSE(Contains(content, "250 150 30 30 re"));
    EXPECT_TRUE(Contains(content, "20.000000 250.000000 50.000000 20.000000 re"));
    // The blanked inline image is stored compressed, as the content around it.
    const size_t bi = content.find("\nBI\n");
    ASSERT_NE(std::string::npos, bi);
    const std::string inlineDict = content.substr(bi, content.find("\nID", bi) - bi);
    EXPECT_TRUE(Contains(inlineDict, "/Fl")) << inlineDict;

    // Page 2 draws exactly what it drew, through poppler and MuPDF.
    EXPECT_EQ(0.0, imagetest::DifferingShare(imagetest::PopplerRender(original, dir.File("b2"), 2),
                                             imagetest::PopplerRender(out, dir.File("a2"), 2), 0));
    EXPECT_EQ(0.0, imagetest::DifferingShare(imagetest::MutoolRender(original, dir.File("b2m.ppm"), 2),
                                             imagetest::MutoolRender(out, dir.File("a2m.ppm"), 2), 0));
}

// Real files: the photograph of pic.pdf (a JPEG), upright and turned with an offset crop box.
TEST(FolvaneRedactionApiTest, JpegPhotographIsBlankedUnderTheBoxAndStaysJpeg)
{
    for (const char* name : {"pic.pdf", "pic-rot90-crop.pdf"}) {
        SCOPED_TRACE(name);
        fzdoctest::TempDir dir;
        const std::string source = std::string(TAVRIN_CORPUS_DIR) + "/" + name;
        Doc doc = Open(source);
        ASSERT_TRUE(doc);
        const FOLVANE_DEVICE_RECT_F_s device{100, 80, 220, 160};
        PdfPage* page = reinterpret_cast<PdfDocument*>(doc.get())->LoadPage(0);
        ASSERT_TRUE(page);
        ASSERT_EQ(1u, page->GetImageElements().size());
        const folvane::PdfImageObject* image = page->GetImageElements()[0]->GetPageObject()->AsImage();
        ASSERT_TRUE(image);
        PdfRect pdf = page->RotatedToPdfRect(page->DeviceToRotatedRect(PdfRect{100, 80, 220, 160}));
        pdf.Normalize();
        folvane::PdfIntRect pixels = image->MapPageRectToPixel(pdf);
        if (pixels.x0 > pixels.x1)
            std::swap(pixels.x0, pixels.x1);
        if (pixels.y0 > pixels.y1)
            std::swap(pixels.y0, pixels.y1);

        ASSERT_TRUE(Redact(doc.get(), 0, device));
        const std::string out = dir.File("out.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), out.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        EXPECT_TRUE(Contains(fzdoctest::Run({"pdfimages", "-list", out}).output, "jpeg"));

        const std::vector<Pnm> was = PageImages(dir, source, 1, "was");
        const std::vector<Pnm> now = PageImages(dir, out, 1, "now");
        ASSERT_EQ(1u, now.size());
        ASSERT_EQ(1u, was.size());
        ASSERT_EQ(was[0].width, now[0].width);
        ASSERT_EQ(was[0].height, now[0].height);
        long long notWhite = 0, inside = 0, farChanged = 0, far = 0;
        for (int y = 0; y < now[0].height; ++y) {
            for (int x = 0; x < now[0].width; ++x) {
                const unsigned char* p = now[0].At(x, y);
                if (x >= pixels.x0 + 8 && x < pixels.x1 - 8 && y >= pixels.y0 + 8 && y < pixels.y1 - 8) {
                    ++inside;
                    notWhite += !imagetest::NearColour(p, {255, 255, 255}, 12);
                } else if (x < pixels.x0 - 16 || x >= pixels.x1 + 16 || y < pixels.y0 - 16 || y >= pixels.y1 + 16) {
                    ++far;
                    const unsigned char* q = was[0].At(x, y);
                    farChanged += !imagetest::NearColour(p, {q[0], q[1], q[2]}, 40);
                }
            }
        }
        EXPECT_GT(inside, 1000);
        EXPECT_EQ(0, notWhite);
        // Encoded again at the quality it had: away from the box the photograph is the same.
        EXPECT_LT(farChanged, far / 200);
    }
}

// A redaction, a save-as elsewhere, then updates onto the original path and onto the copy:
// neither file holds the redacted words in any byte.
TEST(FolvaneRedactionApiTest, SaveAsElsewhereKeepsEveryLaterSaveWhole)
{
    fzdoctest::TempDir dir;
    const std::string source = MakeSharedPages(dir, "shared.pdf");
    Doc doc = Open(source);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(Redact(doc.get(), 0, kSharedDevice));
    const std::string copy = dir.File("copy.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), copy.c_str()));
    EXPECT_TRUE(reinterpret_cast<PdfDocument*>(doc.get())->IsRedacted());
    ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), copy.c_str()));
    ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), source.c_str()));
    EXPECT_FALSE(reinterpret_cast<PdfDocument*>(doc.get())->IsRedacted());
    ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), source.c_str()));
    ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), copy.c_str()));
    for (const std::string& file : {source, copy}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(fzdoctest::QpdfChecks(file));
        const std::string raw = fzdoctest::ReadFile(file);
        EXPECT_EQ(1u, [&] {
            size_t n = 0;
            for (size_t at = raw.find("%%EOF"); at != std::string::npos; at = raw.find("%%EOF", at + 1))
                ++n;
            return n;
        }());
        const std::string bytes = Qdf(dir, file);
        for (const char* word : {"Secretplain", "Secretclip", "Secretnote"})
            EXPECT_FALSE(Contains(bytes, word)) << word;
        // The unblanked image is gone with the page that drew it: page 2 draws the original.
        EXPECT_TRUE(Contains(bytes, "Sharedsecret"));
    }
}

namespace {

std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// How often the word occurs in the text.
size_t Count(const std::string& text, const std::string& word)
{
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// The raster pixel at a point of PDF space (pages 300 high, 72 dpi).
const unsigned char* PixelAt(const imagetest::Raster& r, double x, double y)
{
    return r.At(static_cast<int>(x), static_cast<int>(300 - y));
}

} // namespace

// An image and a form, each placed twice under one name, one placement under the box; another
// image drawn under the box by the page and, through the page's name, by forms without
// resources of their own, one under the box and one away from it (and once more by the page
// under a second name). Whatever lies outside the box draws exactly as before.
TEST(FolvaneRedactionApiTest, OtherPlacementsOnTheSamePageDrawAsBefore)
{
    fzdoctest::TempDir dir;
    const std::string gray(256, '\x40');
    const std::string content =
        "q 100 0 0 100 50 120 cm /Im Do Q\n"  // under the box in part
        "q 60 0 0 60 320 20 cm /Im2 Do Q\n"   // the same image away from it
        "q 40 0 0 40 160 140 cm /Jm Do Q\n"   // under the box in part
        "q 40 0 0 40 250 90 cm /Jm Do Q\n"    // away from it
        "q 1 0 0 1 200 170 cm /Fm Do Q\n"     // its word under the box
        "q 1 0 0 1 200 20 cm /Fm Do Q\n"      // away from it
        "q 1 0 0 1 20 20 cm /Fi Do Q\n"       // draws /Im with the page's resources, away
        "q 1 0 0 1 330 130 cm /Fn Do Q\n";    // the same, in part under the box
    const std::string form = "BT /F1 12 Tf 5 10 Td (Formword) Tj ET 0 0 1 rg 10 30 30 10 re f";
    const std::string inherit = "q 40 0 0 40 0 0 cm /Im Do Q";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >>"
        " /XObject << /Im 7 0 R /Im2 7 0 R /Jm 10 0 R /Fm 6 0 R /Fi 8 0 R /Fn 9 0 R >> >> >>",
        Stream("", content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 50] /Resources << /Font << /F1 5 0 R >> >>", form),
        Stream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8",
               gray),
        Stream("/Type /XObject /Subtype /Form /BBox [0 0 40 40]", inherit),
        Stream("/Type /XObject /Subtype /Form /BBox [0 0 40 40]", inherit),
        Stream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8",
               std::string(256, '\x80')),
    };
    const std::string source = dir.File("placements.pdf");
    fzdoctest::WriteFile(source, fzdoctest::MakePdf(objects));

    // PDF [60 160 380 250]: the upper part of the first image and of the last form's image,
    // the first form's word.
    Doc doc = Open(source);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(Redact(doc.get(), 0, FOLVANE_DEVICE_RECT_F_s{60, 50, 380, 140}));
    const std::string out = dir.File("out.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_EQ(1u, Count(PageText(out, 1), "Formword"));

    const imagetest::Raster before = imagetest::PopplerRender(source, dir.File("b"));
    const imagetest::Raster after = imagetest::PopplerRender(out, dir.File("a"));
    const imagetest::Raster beforeMu = imagetest::MutoolRender(source, dir.File("b.ppm"));
    const imagetest::Raster afterMu = imagetest::MutoolRender(out, dir.File("a.ppm"));
    ASSERT_GT(after.width, 0);
    ASSERT_GT(afterMu.width, 0);
    // An image pixel the edge cuts goes whole (6.25 units for the first image, 2.5 for the
    // form's); the cipher box covers the rest.
    EXPECT_EQ(0, DifferingOutside(before, after, PdfRect{60, 50, 380, 140}, 7, 0));
    EXPECT_EQ(0, DifferingOutside(beforeMu, afterMu, PdfRect{60, 50, 380, 140}, 7, 0));
    // The placements away from the box, through both readers.
    for (const imagetest::Raster* r : {&after, &afterMu}) {
        EXPECT_TRUE(imagetest::NearColour(PixelAt(*r, 350, 50), {0x40, 0x40, 0x40}, 2)); // second image
        EXPECT_TRUE(imagetest::NearColour(PixelAt(*r, 40, 40), {0x40, 0x40, 0x40}, 2));  // inheriting form
        EXPECT_TRUE(imagetest::NearColour(PixelAt(*r, 100, 130), {0x40, 0x40, 0x40}, 2)); // first, below the box
        EXPECT_TRUE(imagetest::NearColour(PixelAt(*r, 350, 140), {0x40, 0x40, 0x40}, 2)); // last form, below it
        EXPECT_TRUE(imagetest::NearColour(PixelAt(*r, 225, 55), {0, 0, 255}, 2));        // second form's square
        EXPECT_TRUE(imagetest::NearColour(PixelAt(*r, 180, 150), {0x80, 0x80, 0x80}, 2)); // first Jm, below the box
        EXPECT_TRUE(imagetest::NearColour(PixelAt(*r, 270, 110), {0x80, 0x80, 0x80}, 2)); // second Jm
        EXPECT_TRUE(imagetest::NearColour(PixelAt(*r, 100, 200), {0, 0, 0}, 2));         // under the cipher box
    }

    // The page's own image names keep the original: every image the page or a form draws by
    // name outside the box is the unblanked one, the blanked copies are named anew.
    const std::vector<Pnm> images = PageImages(dir, out, 1, "p");
    size_t blanked = 0, whole = 0;
    for (const Pnm& image : images) {
        bool anyWhite = false;
        for (int y = 0; y < image.height; ++y)
            anyWhite = anyWhite || image.At(image.width / 2, y)[0] == 255;
        (anyWhite ? blanked : whole) += 1;
    }
    // pdfimages lists every placement: the three under the box, the three away from it.
    EXPECT_EQ(3u, blanked);
    EXPECT_EQ(3u, whole);
}

// A shading wholly under the box goes from the content and from the resources of the page,
// which another page shares (it keeps its own entry and draws as before); one crossing the edge
// stays with its entry.
TEST(FolvaneRedactionApiTest, RemovedShadingLeavesTheResourcesOfItsPage)
{
    fzdoctest::TempDir dir;
    const std::string page1 = "q 100 170 50 50 re W n /ShIn sh Q q 10 10 80 80 re W n /ShOut sh Q\n"
                              "q 250 150 100 80 re W n /ShEdge sh Q\n";
    const std::string page2 = "q 100 170 50 50 re W n /ShIn sh Q\n";
    auto axial = [](const char* c0) {
        return std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 400 0] /Function << /FunctionType 2"
                           " /Domain [0 1] /C0 [") +
               c0 + "] /C1 [1 1 1] /N 1 >> >>";
    };
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Resources 7 0 R >>",
        Stream("", page1),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 6 0 R /Resources 7 0 R >>",
        Stream("", page2),
        "<< /Shading << /ShIn 8 0 R /ShOut 9 0 R /ShEdge 10 0 R >> >>",
        axial("0.111 0 0"),
        axial("0 0.222 0"),
        axial("0 0 0.333"),
    };
    const std::string source = dir.File("shadings.pdf");
    fzdoctest::WriteFile(source, fzdoctest::MakePdf(objects));

    Doc doc = Open(source);
    ASSERT_TRUE(doc);
    // PDF [90 140 300 260]: ShIn inside, ShEdge across the edge.
    ASSERT_TRUE(Redact(doc.get(), 0, FOLVANE_DEVICE_RECT_F_s{90, 40, 300, 160}));
    const std::string out = dir.File("out.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));

    Doc saved = Open(out);
    ASSERT_TRUE(saved);
    PdfDocument* reread = reinterpret_cast<PdfDocument*>(saved.get());
    for (int index : {0, 1}) {
        PdfPage* page = reread->LoadPage(index);
        ASSERT_TRUE(page);
        const folvane::FzObject shadings = page->GetResources().DictGet("Shading");
        ASSERT_TRUE(shadings.IsDict()) << index;
        EXPECT_EQ(index == 1, !shadings.DictGet("ShIn").IsEmpty()) << index;
        EXPECT_FALSE(shadings.DictGet("ShEdge").IsEmpty()) << index;
        EXPECT_FALSE(shadings.DictGet("ShOut").IsEmpty()) << index;
    }
    // The removed shading stays in the file for page 2 only.
    EXPECT_EQ(1u, Count(Qdf(dir, out), "111"));
    EXPECT_EQ(0.0, imagetest::DifferingShare(imagetest::PopplerRender(source, dir.File("b2"), 2),
                                             imagetest::PopplerRender(out, dir.File("a2"), 2), 0));
    const imagetest::Raster after = imagetest::PopplerRender(out, dir.File("a1"));
    ASSERT_GT(after.width, 0);
    EXPECT_FALSE(imagetest::NearColour(PixelAt(after, 20, 20), {255, 255, 255}, 8)); // ShOut drawn
    EXPECT_FALSE(imagetest::NearColour(PixelAt(after, 320, 200), {255, 255, 255}, 8)); // ShEdge drawn
}

// A JPEG 2000 picture (the 4 x 3 test image) under the box in part: blanked in a new Flate
// image of the same size, the rest as it decoded.
TEST(FolvaneRedactionApiTest, JpegTwoThousandImageIsBlankedNotRemoved)
{
    fzdoctest::TempDir dir;
    const std::string jpx = fzdoctest::ReadFile(std::string(TAVRIN_TEST_IMAGES) + "/img.j2k");
    ASSERT_FALSE(jpx.empty());
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Resources << /XObject << /Im 5 0 R >> >> >>",
        Stream("", "q 400 0 0 300 0 0 cm /Im Do Q"),
        Stream("/Type /XObject /Subtype /Image /Width 4 /Height 3 /Filter /JPXDecode", jpx),
    };
    const std::string source = dir.File("jpx.pdf");
    fzdoctest::WriteFile(source, fzdoctest::MakePdf(objects));
    Doc doc = Open(source);
    ASSERT_TRUE(doc);
    // The two left columns (x 0..200), the top two rows (y 100..300).
    ASSERT_TRUE(Redact(doc.get(), 0, FOLVANE_DEVICE_RECT_F_s{10, 10, 190, 190}));
    const std::string out = dir.File("out.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const std::string list = fzdoctest::Run({"pdfimages", "-list", out}).output;
    EXPECT_FALSE(Contains(list, "jpx")) << list;

    const std::vector<Pnm> was = PageImages(dir, source, 1, "was");
    const std::vector<Pnm> now = PageImages(dir, out, 1, "now");
    ASSERT_EQ(1u, was.size());
    ASSERT_EQ(1u, now.size());
    ASSERT_EQ(4, now[0].width);
    ASSERT_EQ(3, now[0].height);
    ASSERT_EQ(3, now[0].channels);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const unsigned char* p = now[0].At(x, y);
            const unsigned char* q = was[0].At(x, y);
            if (x < 2 && y < 2) {
                EXPECT_TRUE(imagetest::NearColour(p, {255, 255, 255}, 0));
            } else {
                EXPECT_TRUE(imagetest::NearColour(p, {q[0], q[1], q[2]}, 2));
            }
        }
    }
}

// The same with alpha in the picture's data (SMaskInData): the blanked copy gets the alpha as a
// soft mask, blanked alike (shown, as white).
TEST(FolvaneRedactionApiTest, JpegTwoThousandAlphaBecomesABlankedSoftMask)
{
    fzdoctest::TempDir dir;
    const std::string jpx = fzdoctest::ReadFile(std::string(TAVRIN_TEST_IMAGES) + "/rgba.jp2");
    ASSERT_FALSE(jpx.empty());
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Resources << /XObject << /Im 5 0 R >> >> >>",
        Stream("", "q 400 0 0 300 0 0 cm /Im Do Q"),
        Stream("/Type /XObject /Subtype /Image /Width 4 /Height 3 /SMaskInData 1 /Filter /JPXDecode", jpx),
    };
    const std::string source = dir.File("jpx-alpha.pdf");
    fzdoctest::WriteFile(source, fzdoctest::MakePdf(objects));
    Doc doc = Open(source);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(Redact(doc.get(), 0, FOLVANE_DEVICE_RECT_F_s{10, 10, 190, 190}));
    const std::string out = dir.File("out.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const std::string list = fzdoctest::Run({"pdfimages", "-list", out}).output;
    EXPECT_TRUE(Contains(list, "smask")) << list;

    // pdfimages writes the picture, then its soft mask (gray, in three channels).
    const std::vector<Pnm> now = PageImages(dir, out, 1, "now");
    ASSERT_EQ(2u, now.size());
    const Pnm& colour = now[0];
    const Pnm& alpha = now[1];
    ASSERT_EQ(3, colour.channels);
    ASSERT_EQ(4, alpha.width);
    ASSERT_EQ(3, alpha.height);
    const int alphas[3][4] = {{255, 128, 64, 0}, {255, 255, 200, 100}, {255, 255, 30, 255}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const bool under = x < 2 && y < 2;
            EXPECT_EQ(under ? 255 : alphas[y][x], alpha.At(x, y)[0]);
            if (under) {
                EXPECT_TRUE(imagetest::NearColour(colour.At(x, y), {255, 255, 255}, 0));
            }
        }
    }
    // Opaque pixels away from the box keep their colours.
    EXPECT_TRUE(imagetest::NearColour(colour.At(0, 2), {255, 0, 255}, 2));
    EXPECT_TRUE(imagetest::NearColour(colour.At(1, 2), {10, 20, 30}, 2));
    EXPECT_TRUE(imagetest::NearColour(colour.At(3, 2), {1, 2, 3}, 2));
}

// A thick stroked frame wholly inside a tight box goes (the box of its stroke as drawn, not one
// widened by the miter limit), and a glyph whose box meets the box goes though its centre lies
// outside; on upright, cropped and turned pages alike. What lies clear of both boxes stays.
TEST(FolvaneRedactionApiTest, DrawingsAsDrawnAndGlyphsMeetingTheBoxGo)
{
    const std::string content =
        "0 0 1 RG 8 w 0 j 10 M 150 150 60 40 re S\n"
        "BT /F1 12 Tf 100 60 Td (QXZ) Tj ET\n"
        "BT /F1 12 Tf 260 20 Td (Keepme) Tj ET\n"
        "1 0 0 RG 2 w 300 200 40 40 re S\n";
    // PDF boxes: around the frame (its painted area is 146..214 x 146..194), and one that cuts
    // a third into the Q (100..109.3) and covers X and Z.
    const PdfRect frame{140, 140, 220, 200};
    const PdfRect text{106, 50, 135, 80};
    const struct {
        const char* name;
        std::string box; // the page's own entries
        // PDF to device at 72 dpi.
        std::function<FOLVANE_DEVICE_RECT_F_s(const PdfRect&)> device;
    } pages[] = {
        {"upright", "/MediaBox [0 0 400 300]",
         [](const PdfRect& r) { return FOLVANE_DEVICE_RECT_F_s{r.x0, 300 - r.y1, r.x1, 300 - r.y0}; }},
        {"cropped", "/MediaBox [0 0 400 300] /CropBox [50 10 400 290]",
         [](const PdfRect& r) { return FOLVANE_DEVICE_RECT_F_s{r.x0 - 50, 290 - r.y1, r.x1 - 50, 290 - r.y0}; }},
        {"turned", "/MediaBox [0 0 400 300] /Rotate 90",
         [](const PdfRect& r) { return FOLVANE_DEVICE_RECT_F_s{r.y0, r.x0, r.y1, r.x1}; }},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        fzdoctest::TempDir dir;
        const std::string stream = "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
        const std::string path = dir.File("page.pdf");
        fzdoctest::WriteFile(path, fzdoctest::MakePdf({
                                       "<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                       "<< /Type /Page /Parent 2 0 R " + p.box +
                                           " /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
                                       stream,
                                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                   }));
        Doc doc = Open(path);
        ASSERT_TRUE(doc);
        ASSERT_TRUE(Redact(doc.get(), 0, p.device(frame)));
        ASSERT_TRUE(Redact(doc.get(), 0, p.device(text)));
        const std::string out = dir.File("redacted.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), out.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        const std::string words = PageText(out, 1);
        EXPECT_FALSE(Contains(words, "Q")) << words;
        EXPECT_FALSE(Contains(words, "X")) << words;
        EXPECT_TRUE(Contains(words, "Keepme")) << words;
        const std::string qdf = Qdf(dir, out);
        // The frame's rectangle is gone from every stream, the one clear of the boxes stays.
        EXPECT_FALSE(Contains(qdf, "60.000000 40.000000 re")) << qdf;
        EXPECT_FALSE(Contains(qdf, "60 40 re")) << qdf;
        EXPECT_TRUE(Contains(qdf, "300.000000 200.000000 40.000000 40.000000 re")) << qdf;
    }
}
