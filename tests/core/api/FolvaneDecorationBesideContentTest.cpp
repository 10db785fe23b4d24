// Decorations added to pages that are not loaded go into content streams of their own beside the
// page's: the page's streams stay as they were (shared ones too) and are not parsed; content
// that leaves its state open still gets the decoration where a clean page has it; content that
// cannot take streams beside it is written the long way; decorations already on a page, in
// either form and whatever names their marks, are found, replaced and removed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "DecorationApiTestSupport.h"
#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneHeaderFooterApi.h"
#include "api/FolvaneHeaderFooterSettingsApi.h"
#include "api/FolvaneWatermarkApi.h"
#include "api/FolvaneWatermarkSettingsApi.h"
#include "decoration/PdfDecorationAppender.h"
#include "decoration/PdfWatermarkManager.h"
#include "document/PdfDocument.h"
#include "fz/FzDocument.h"
#include "fz/FzFont.h"
#include "fz/FzObject.h"
#include "page/PdfPage.h"

namespace {

using decotest::Doc;
using decotest::Engine;
using decotest::Open;
using decotest::PageText;
using decotest::Saved;
using Mark = decotest::Owned<folvane_watermark_settings, FOLVANE_DestroyWatermarkSettings>;
using Header = decotest::Owned<folvane_header_footer_settings, FOLVANE_DestroyHeaderFooterSettings>;

Mark TextMark(const char* text, bool onTop = true)
{
    FOLVANE_WATERMARK_INFO_s info = decotest::RedCentred<FOLVANE_WATERMARK_INFO_s>();
    std::strncpy(info.textStyle.fontName, "DejaVu Sans", sizeof info.textStyle.fontName - 1);
    info.textStyle.fontSize = 24;
    info.onTop = onTop ? 1 : 0;
    Mark mark(FOLVANE_CreateWatermarkSettings(&info));
    EXPECT_EQ(1, FOLVANE_SetWatermarkSettingsText(mark.get(), text));
    return mark;
}

Header LeftHeader(const char* text)
{
    FOLVANE_HEADER_FOOTER_INFO_s info = {};
    std::strcpy(info.textStyle.fontName, "DejaVu Sans");
    info.textStyle.fontSize = 12;
    for (float& margin : info.margins)
        margin = 36;
    decotest::EveryPage(info);
    info.localeId = 2;
    Header header(FOLVANE_CreateHeaderFooterSettings(&info));
    EXPECT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(header.get(), 0, text));
    return header;
}

std::string StreamObject(const std::string& data)
{
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One 612 x 792 page whose content is the given text (none for an empty one), with Helvetica
// as /F1.
std::string OnePage(const fzdoctest::TempDir& dir, const std::string& name, const std::string& content)
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " +
            std::string(content.empty() ? "" : "/Contents 5 0 R ") + "/Resources << /Font << /F1 4 0 R >> >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    if (!content.empty())
        objects.push_back(StreamObject(content));
    const std::string path = dir.File(name);
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    return path;
}

// The box poppler gives the word on the first page: x0 y0 x1 y1; empty when it is not there.
std::vector<double> WordBox(const std::string& pdf, const std::string& word)
{
    const std::string html = fzdoctest::Run({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"}).output;
    const std::regex row("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">" + word +
                         "</word>");
    std::smatch m;
    if (!std::regex_search(html, m, row))
        return {};
    return {std::atof(m[1].str().c_str()), std::atof(m[2].str().c_str()), std::atof(m[3].str().c_str()),
            std::atof(m[4].str().c_str())};
}

// Whether mutool draws a red pixel of the first page inside the box (points, top-left origin).
bool HasRedIn(const fzdoctest::TempDir& dir, const std::string& pdf, const std::vector<double>& box)
{
    const std::string ppm = dir.File("drawn.ppm");
    if (fzdoctest::Run({"mutool", "draw", "-q", "-r", "72", "-o", ppm, pdf, "1"}).status != 0)
        return false;
    const std::string bytes = fzdoctest::ReadFile(ppm);
    int width = 0;
    int height = 0;
    int depth = 0;
    int used = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &depth, &used) != 3 || depth != 255)
        return false;
    const size_t start = static_cast<size_t>(used) + 1;
    for (int y = static_cast<int>(box[1]); y < static_cast<int>(box[3]) && y < height; ++y) {
        for (int x = static_cast<int>(box[0]); x < static_cast<int>(box[2]) && x < width; ++x) {
            const size_t at = start + 3 * (static_cast<size_t>(y) * width + x);
            if (at + 2 < bytes.size()) {
                const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
                if (p[0] > 180 && p[1] < 90 && p[2] < 90)
                    return true;
            }
        }
    }
    return false;
}

std::vector<int> ContentNumbers(const folvane::FzObject& contents)
{
    std::vector<int> numbers;
    if (contents.IsArray()) {
        for (int i = 0; i < contents.ArrayLength(); ++i)
            numbers.push_back(contents.ArrayGet(i).GetObjectNumber());
    } else if (contents.IsStream()) {
        numbers.push_back(contents.GetObjectNumber());
    }
    return numbers;
}

} // namespace

TEST(FolvaneDecorationBesideContentTest, UnloadedPagesKeepTheirStreamsUnreadAndShowTheDecorationOnTop)
{
    fzdoctest::TempDir dir;
    // Twelve pages with fonts of their own over one shared content stream: a page that was
    // parsed would load its font.
    const int pages = 12;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    const int content = 3 + 2 * pages;
    for (int i = 0; i < pages; ++i) {
        kids += std::to_string(3 + 2 * i) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(content) +
                          " 0 R /Resources << /Font << /F1 " + std::to_string(4 + 2 * i) + " 0 R >> >> >>");
        objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    const std::string text = "0 0 1 rg 40 40 500 700 re f BT /F1 24 Tf 1 1 1 rg 72 600 Td (BODYTEXT) Tj ET";
    objects.push_back(StreamObject(text));
    const std::string source = dir.File("shared.pdf");
    fzdoctest::WriteFile(source, fzdoctest::MakePdf(objects));

    Doc doc(Open(source));
    Mark mark = TextMark("OVERMARK");
    Header header = LeftHeader("HEADLINE");
    FOLVANE_PAGE_RANGE_s all = {};
    all.all = 1;
    const uint64_t loadsBefore = folvane::FzFont::GetLoadCount();
    ASSERT_EQ(1, FOLVANE_AddWatermarkInRange(doc.get(), &all, mark.get(), 1));
    for (int page = 0; page < pages; ++page)
        ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), page, header.get(), 1));
    // The decorations' own faces only, not one font a page.
    EXPECT_LT(folvane::FzFont::GetLoadCount() - loadsBefore, static_cast<uint64_t>(pages));
    folvane::FzDocument* library = Engine(doc)->GetFzDocument();
    for (int page = 0; page < pages; ++page) {
        const folvane::FzObject contents = library->GetPageDict(page).DictGet("Contents");
        const std::vector<int> numbers = ContentNumbers(contents);
        // A shared "q" for each add on top, the page's stream as it was, then each decoration in
        // a stream of its own.
        ASSERT_EQ(5u, numbers.size()) << page;
        EXPECT_EQ(numbers[0], numbers[1]) << page;
        EXPECT_EQ("q\n", fzdoctest::StreamText(contents.ArrayGet(0))) << page;
        EXPECT_EQ(content, numbers[2]) << page;
        EXPECT_EQ(text, fzdoctest::StreamText(contents.ArrayGet(2))) << page;
    }
    EXPECT_EQ(1, FOLVANE_HasWatermark(doc.get(), pages - 1));

    const std::string saved = Saved(doc, dir, "decorated.pdf");
    for (int page : {1, pages}) {
        const std::string shown = PageText(saved, page);
        EXPECT_NE(std::string::npos, shown.find("BODYTEXT")) << page;
        EXPECT_NE(std::string::npos, shown.find("OVERMARK")) << page;
        EXPECT_NE(std::string::npos, shown.find("HEADLINE")) << page;
    }
    // Drawn over the page's blue: mutool shows the red of the mark where poppler finds it.
    const std::vector<double> box = WordBox(saved, "OVERMARK");
    ASSERT_EQ(4u, box.size());
    EXPECT_TRUE(HasRedIn(dir, saved, box));

    // Read back as decorations: removal takes them off, and nothing of the watermark is drawn.
    Doc reopened(Open(saved));
    EXPECT_EQ(1, FOLVANE_HasWatermark(reopened.get(), 0));
    ASSERT_EQ(1, FOLVANE_DeleteWatermark(reopened.get(), 0, 0));
    ASSERT_EQ(1, FOLVANE_DeleteHeaderFooter(reopened.get(), 0, 0));
    EXPECT_EQ(0, FOLVANE_HasWatermark(reopened.get(), 0));
    const std::string removed = Saved(reopened, dir, "removed.pdf");
    const std::string first = PageText(removed, 1);
    EXPECT_NE(std::string::npos, first.find("BODYTEXT"));
    EXPECT_EQ(std::string::npos, first.find("OVERMARK"));
    EXPECT_EQ(std::string::npos, first.find("HEADLINE"));
    EXPECT_NE(std::string::npos, PageText(removed, 2).find("OVERMARK"));

    // Taken off every page, nothing of either is left in the file, the streams beside the
    // content included.
    for (int page = 1; page < pages; ++page) {
        ASSERT_EQ(1, FOLVANE_DeleteWatermark(reopened.get(), page, 0)) << page;
        ASSERT_EQ(1, FOLVANE_DeleteHeaderFooter(reopened.get(), page, 0)) << page;
    }
    const std::string none = Saved(reopened, dir, "none.pdf");
    const std::string qdf = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", none, "-"}).output;
    EXPECT_EQ(std::string::npos, qdf.find("Pagination"));
    EXPECT_EQ(std::string::npos, qdf.find("stream\nq\nendstream"));
    EXPECT_EQ(std::string::npos, qdf.find("/VYX"));
    EXPECT_NE(std::string::npos, qdf.find("BODYTEXT"));
}

// Content that ends with its saves, its scaling or its text left open: the mark stands where it
// stands on a clean page, whether the content took a stream beside it or was written anew.
TEST(FolvaneDecorationBesideContentTest, ContentLeavingItsStateOpenGetsTheMarkWhereACleanPageHasIt)
{
    fzdoctest::TempDir dir;
    const std::string clean = OnePage(dir, "clean.pdf", "0 0 1 rg 10 10 20 20 re f");
    std::vector<double> expected;
    {
        Doc doc(Open(clean));
        Mark mark = TextMark("PLACEMARK");
        ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, mark.get(), 1));
        expected = WordBox(Saved(doc, dir, "clean-out.pdf"), "PLACEMARK");
        ASSERT_EQ(4u, expected.size());
    }
    struct Case {
        const char* name;
        const char* content;
    };
    const Case cases[] = {
        {"no content", ""},
        {"saves left open", "q q 3 0 0 3 0 0 cm 0 0 1 rg 10 10 20 20 re f q 0.5 0 0 0.5 5 5 cm"},
        {"a restore too many", "Q 3 0 0 3 0 0 cm 0 0 1 rg 10 10 20 20 re f"},
        {"text left open", "BT /F1 12 Tf 3 0 0 3 10 10 Tm (open) Tj"},
        {"marked content left open", "/Span << /ActualText (x) >> BDC 3 0 0 3 0 0 cm 10 10 20 20 re f"},
        {"an end of marks too many", "EMC 3 0 0 3 0 0 cm 10 10 20 20 re f"},
        {"a syntax error", "3 0 0 3 0 0 cm 10 10 20 20 re f ) ] 1 0 0 1 5 5 cm"},
    };
    for (const Case& c : cases) {
        const std::string file = OnePage(dir, std::string(c.name) + ".pdf", c.content);
        Doc doc(Open(file));
        Mark mark = TextMark("PLACEMARK");
        ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, mark.get(), 1)) << c.name;
        const std::string saved = Saved(doc, dir, std::string(c.name) + "-out.pdf");
        const std::vector<double> box = WordBox(saved, "PLACEMARK");
        ASSERT_EQ(4u, box.size()) << c.name;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(expected[i], box[i], 0.5) << c.name << " coordinate " << i;
        Doc reopened(Open(saved));
        EXPECT_EQ(1, FOLVANE_HasWatermark(reopened.get(), 0)) << c.name;
    }
}

// Decorations already there, written by the engine's rewrite or by another writer with the
// mark's properties inline or named in the page's resources, are what a replace takes away.
TEST(FolvaneDecorationBesideContentTest, ReplacingFindsTheDecorationsOfEveryForm)
{
    fzdoctest::TempDir dir;
    const std::string form = "BT /F1 12 Tf 0 5 Td (OLDMARK) Tj ET";
    const std::string formObject = "<< /Type /XObject /Subtype /Form /BBox [0 0 100 20] /PieceInfo << /ADBE_CompoundType "
                                   "<< /Private /Watermark >> >> /Resources << /Font << /F1 4 0 R >> >> /Length " +
                                   std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream";
    struct Case {
        const char* name;
        const char* mark;
        const char* properties;
    };
    const Case cases[] = {
        {"inline", "/Artifact << /Type /Pagination /Subtype /Watermark >> BDC", ""},
        {"named", "/Artifact /MC0 BDC", "/Properties << /MC0 << /Type /Pagination /Subtype /Watermark >> >>"},
    };
    for (const Case& c : cases) {
        const std::string content = "0 0 1 rg 10 10 20 20 re f " + std::string(c.mark) +
                                    " q 1 0 0 1 100 100 cm /X0 Do Q EMC";
        const std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font << /F1 4 0 R >> "
            "/XObject << /X0 6 0 R >> " +
                std::string(c.properties) + " >> >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", StreamObject(content), formObject};
        const std::string file = dir.File(std::string(c.name) + ".pdf");
        fzdoctest::WriteFile(file, fzdoctest::MakePdf(objects));
        ASSERT_NE(std::string::npos, PageText(file, 1).find("OLDMARK")) << c.name;
        Doc doc(Open(file));
        ASSERT_EQ(1, FOLVANE_HasWatermark(doc.get(), 0)) << c.name;
        Mark mark = TextMark("NEWMARK");
        ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, mark.get(), 1)) << c.name;
        const std::string shown = PageText(Saved(doc, dir, std::string(c.name) + "-out.pdf"), 1);
        EXPECT_NE(std::string::npos, shown.find("NEWMARK")) << c.name;
        EXPECT_EQ(std::string::npos, shown.find("OLDMARK")) << c.name;
    }

    // The rewritten form: a watermark added while the page was loaded, then replaced in the
    // saved file on a page that is not.
    const std::string plain = OnePage(dir, "plain.pdf", "0 0 1 rg 10 10 20 20 re f");
    std::string rewritten;
    {
        Doc doc(Open(plain));
        ASSERT_NE(nullptr, Engine(doc)->LoadPage(0));
        Mark mark = TextMark("OLDMARK");
        ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, mark.get(), 1));
        rewritten = Saved(doc, dir, "rewritten.pdf");
        EXPECT_EQ(1u, ContentNumbers(Engine(doc)->GetFzDocument()->GetPageDict(0).DictGet("Contents")).size());
    }
    Doc doc(Open(rewritten));
    Mark mark = TextMark("NEWMARK");
    ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, mark.get(), 1));
    const std::string shown = PageText(Saved(doc, dir, "rewritten-out.pdf"), 1);
    EXPECT_NE(std::string::npos, shown.find("NEWMARK"));
    EXPECT_EQ(std::string::npos, shown.find("OLDMARK"));
}

// Every add on top wraps the page's content once more; deep enough, an add writes the page as one
// stream again, every decoration kept.
TEST(FolvaneDecorationBesideContentTest, ManyAddsToOnePageStayWithinTheSaveDepth)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(OnePage(dir, "many.pdf", "0 0 1 rg 10 10 20 20 re f")));
    Mark mark = TextMark("MANY");
    const int adds = folvane::PdfDecorationAppender::kMaxSaveDepth + 6;
    size_t longest = 0;
    for (int i = 0; i < adds; ++i) {
        ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, mark.get(), 0)) << i;
        longest = std::max(longest, ContentNumbers(Engine(doc)->GetFzDocument()->GetPageDict(0).DictGet("Contents")).size());
    }
    EXPECT_LE(longest, static_cast<size_t>(2 * folvane::PdfDecorationAppender::kMaxSaveDepth + 3));
    const std::string saved = Saved(doc, dir, "many-out.pdf");
    Doc reopened(Open(saved));
    folvane::PdfPage* page = Engine(reopened)->LoadPage(0);
    ASSERT_NE(nullptr, page);
    int marks = 0;
    for (int i = 0; i < page->GetObjectCount(); ++i)
        marks += Engine(reopened)->GetWatermarkManager()->IsCompoundObject(page->GetObject(i), "Watermark", false);
    EXPECT_EQ(adds, marks);
}

// Pages whose /Contents is one array object: decorating one leaves the other's as it was.
TEST(FolvaneDecorationBesideContentTest, ASharedContentArrayStaysTheOtherPagesOwn)
{
    fzdoctest::TempDir dir;
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << >> >>",
        "[6 0 R 7 0 R]",
        StreamObject("0 0 1 rg"),
        StreamObject("10 10 20 20 re f")};
    const std::string file = dir.File("array.pdf");
    fzdoctest::WriteFile(file, fzdoctest::MakePdf(objects));
    Doc doc(Open(file));
    Mark mark = TextMark("BEHINDMARK", false);
    ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, mark.get(), 1));
    folvane::FzDocument* library = Engine(doc)->GetFzDocument();
    const folvane::FzObject other = library->GetPageDict(1).DictGet("Contents");
    EXPECT_EQ(5, other.GetObjectNumber());
    EXPECT_EQ((std::vector<int>{6, 7}), ContentNumbers(other));
    // Behind the content: the mark's stream first, no save around what follows.
    const std::vector<int> first = ContentNumbers(library->GetPageDict(0).DictGet("Contents"));
    ASSERT_EQ(3u, first.size());
    EXPECT_EQ(6, first[1]);
    EXPECT_EQ(7, first[2]);
    const std::string saved = Saved(doc, dir, "array-out.pdf");
    EXPECT_NE(std::string::npos, PageText(saved, 1).find("BEHINDMARK"));
    EXPECT_EQ(std::string::npos, PageText(saved, 2).find("BEHINDMARK"));
}
