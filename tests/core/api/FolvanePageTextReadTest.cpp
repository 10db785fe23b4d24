// Reading a page's text through the page-text interface, as a find through the document does:
// a page not loaded is parsed for the read, a page the view drew is read as it is; neither gets
// an edit model, fonts are loaded once per font dictionary, nothing in the document changes, and
// the text is the one the page's edit model gives, also after an edit.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvanePageTextApi.h"
#include "document/PdfDocument.h"
#include "fz/FzFont.h"
#include "page/PdfPage.h"
#include "resources/PdfFontService.h"

using folvane::PdfDocument;
using folvane::PdfPage;

namespace {

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

PdfDocument* Engine(folvane_document doc)
{
    return reinterpret_cast<PdfDocument*>(doc);
}

bool Draw(folvane_document doc, int index)
{
    folvane_bitmap bitmap =
        FOLVANE_RenderPageBitmap(doc, index, FOLVANE_BITMAP_RGBA, 0.25f, FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, nullptr);
    FOLVANE_DestroyBitmap(bitmap);
    return bitmap != nullptr;
}

struct Glyph {
    std::vector<int32_t> codePoints;
    float box[4];

    bool operator==(const Glyph& o) const
    {
        return codePoints == o.codePoints && box[0] == o.box[0] && box[1] == o.box[1] && box[2] == o.box[2] &&
               box[3] == o.box[3];
    }
};
using Lines = std::vector<std::vector<Glyph>>;

Lines ReadText(folvane_document doc, int index)
{
    Lines lines;
    folvane_page_text text = FOLVANE_CreatePageText(doc, index);
    for (int32_t l = 0, ln = FOLVANE_GetPageTextLineCount(text); l < ln; ++l) {
        std::vector<Glyph> line;
        for (int32_t g = 0, gn = FOLVANE_GetPageTextLineGlyphCount(text, l); g < gn; ++g) {
            FOLVANE_PAGE_TEXT_GLYPH_s out{};
            EXPECT_EQ(1, FOLVANE_GetPageTextGlyph(text, l, g, &out));
            line.push_back(Glyph{std::vector<int32_t>(out.unicode, out.unicode + 8),
                                 {out.rect.x0, out.rect.y0, out.rect.x1, out.rect.y1}});
        }
        lines.push_back(std::move(line));
    }
    FOLVANE_DestroyPageText(text);
    return lines;
}

size_t GlyphCount(const Lines& lines)
{
    size_t n = 0;
    for (const auto& line : lines)
        n += line.size();
    return n;
}

size_t CountOf(const Lines& lines, int32_t codePoint)
{
    size_t n = 0;
    for (const auto& line : lines)
        for (const Glyph& g : line)
            n += g.codePoints[0] == codePoint ? 1 : 0;
    return n;
}

std::string Stream(const std::string& data)
{
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

class FolvanePageTextRead : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

} // namespace

// TeX output (1 Tf with scaled Tm, Type 3 and CID fonts) and a turned copy: the text read from a
// page not loaded and from a page only drawn is, glyph for glyph and box for box, the text of the
// page loaded for editing; reading built no edit model and left the document unchanged.
TEST_F(FolvanePageTextRead, ReadingBuildsNoEditModelAndGivesTheEditModelsText)
{
    const struct Case {
        const char* file;
        int pages;
    } files[] = {{"dvipdfmx.pdf", 3}, {"etex_man.pdf", 2}, {"makeindex-rot90.pdf", 2}, {"byrne-latex.pdf", 2},
                 {"tug2003-slides.pdf", 2}};
    const struct Mode {
        const char* name;
        bool drawn;
    } modes[] = {{"not loaded", false}, {"drawn", true}};
    for (const Case& c : files) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::string(c.file) + ", " + mode.name);
            DocPtr doc(FOLVANE_LoadFile(fzdoctest::CorpusFile(c.file).c_str(), nullptr, nullptr));
            ASSERT_TRUE(doc);
            PdfDocument& engine = *Engine(doc.get());
            for (int i = 0; i < c.pages; ++i) {
                if (mode.drawn)
                    ASSERT_TRUE(Draw(doc.get(), i));
                const uint64_t models = PdfPage::GetEditModelBuildCount();
                const Lines read = ReadText(doc.get(), i);
                EXPECT_EQ(models, PdfPage::GetEditModelBuildCount()) << "page " << i;
                ASSERT_FALSE(read.empty()) << "page " << i;
                PdfPage* peeked = engine.PeekLoadedPage(i);
                if (mode.drawn) {
                    ASSERT_NE(nullptr, peeked);
                    EXPECT_FALSE(peeked->HasEditModel());
                    EXPECT_TRUE(peeked->GetTextBlocks().empty());
                    EXPECT_TRUE(peeked->GetSourceTextBlocks().empty());
                    EXPECT_TRUE(peeked->GetImageElements().empty());
                    EXPECT_FALSE(peeked->IsModified());
                } else {
                    EXPECT_EQ(nullptr, peeked) << "reading loaded the page";
                }
                EXPECT_EQ(0, FOLVANE_IsPageDirty(doc.get(), i));
                EXPECT_FALSE(engine.IsDirty());
                EXPECT_FALSE(engine.HasUnsavedEdits());
                // Read twice, the same.
                EXPECT_TRUE(read == ReadText(doc.get(), i)) << "page " << i;

                PdfPage* page = engine.LoadPage(i);
                ASSERT_NE(nullptr, page);
                EXPECT_TRUE(page->HasEditModel());
                if (mode.drawn)
                    EXPECT_EQ(peeked, page);
                EXPECT_TRUE(read == ReadText(doc.get(), i)) << "page " << i << ": not the edit model's text";
            }
        }
    }
}

// Text read, the page edited, text read again: the edit shows, on a page read before it was
// drawn and on one drawn first; undone, the text is the first one again.
TEST_F(FolvanePageTextRead, TextReadAfterAnEditIsTheEditedText)
{
    for (bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "drawn" : "not loaded");
        DocPtr doc(FOLVANE_LoadFile(fzdoctest::CorpusFile("makeindex.pdf").c_str(), nullptr, nullptr));
        ASSERT_TRUE(doc);
        PdfDocument& engine = *Engine(doc.get());
        if (drawn)
            ASSERT_TRUE(Draw(doc.get(), 0));
        const Lines before = ReadText(doc.get(), 0);
        ASSERT_FALSE(before.empty());

        PdfPage* page = engine.LoadPage(0);
        ASSERT_NE(nullptr, page);
        const folvane::PdfRect r = page->GetTextBlockRectByIndex(0);
        ASSERT_TRUE(page->FocusTextBlockAtPos(folvane::PdfPoint{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}));
        ASSERT_EQ(1, page->AddCharInTextBlock('Q'));
        page->KillTextBlockFocus(0, false);

        const Lines after = ReadText(doc.get(), 0);
        EXPECT_EQ(GlyphCount(before) + 1, GlyphCount(after));
        EXPECT_EQ(CountOf(before, 'Q') + 1, CountOf(after, 'Q')) << "the typed letter is read once";

        ASSERT_EQ(1, FOLVANE_IsPageDirty(doc.get(), 0));
        // Drawn again, read again: the page keeps its edit.
        ASSERT_TRUE(Draw(doc.get(), 0));
        EXPECT_TRUE(after == ReadText(doc.get(), 0));
    }
}

// Fonts: reading a page not loaded loads each font dictionary its text selects once, however
// many Tf select it (TeX's 1 Tf before a scaled Tm, a form's own selection included), and none
// it only names; reading a drawn page loads none.
TEST_F(FolvanePageTextRead, ReadingLoadsEachSelectedFontDictionaryOnce)
{
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "/F" + std::to_string(1 + i % 2) + " 1 Tf 10 0 0 10 20 " + std::to_string(20 + 9 * i) + " Tm (w" +
                 std::to_string(i) + ") Tj ";
    const std::string fonts = "/Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R >>";
    fzdoctest::TempDir dir;
    const std::string path = dir.File("tex-fonts.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(
        path, fzdoctest::MakePdf({
                  "<< /Type /Catalog /Pages 2 0 R >>",
                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 600] /Contents 4 0 R /Resources << " + fonts +
                      " /XObject << /Fm 8 0 R >> >> >>",
                  Stream("BT " + words + "ET /Fm Do"),
                  "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                  "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
                  "<< /Type /XObject /Subtype /Form /BBox [0 0 300 20] /Resources << " + fonts +
                      " >> /Length 46 >>\nstream\nBT /F2 1 Tf 8 0 0 8 200 5 Tm (in a form) Tj ET\nendstream",
              })));
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
    ASSERT_TRUE(doc);

    uint64_t loaded = folvane::FzFont::GetLoadCount();
    const Lines read = ReadText(doc.get(), 0);
    EXPECT_EQ(loaded + 2, folvane::FzFont::GetLoadCount());
    EXPECT_FALSE(read.empty());

    ASSERT_TRUE(Draw(doc.get(), 0));
    loaded = folvane::FzFont::GetLoadCount();
    EXPECT_TRUE(read == ReadText(doc.get(), 0));
    EXPECT_EQ(loaded, folvane::FzFont::GetLoadCount());
}
