// Typing into a real page's paragraph (TeX output): a sentence typed into a framed block wraps
// at the frame as poppler lays the saved page out, and a character the page's fonts lack brings
// in the font that shows it, which poppler lists.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "TextBlockTestSupport.h"
#include "document/PdfDocument.h"
#include "resources/PdfFontCache.h"
#include "undo/PdfUndoRedoManager.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "fz/FzGeometryMath.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFont.h"
#include "resources/PdfFontFileInfo.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

using namespace folvane;

namespace {

class PdfTextBlockTypingCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PdfFontService::Instance().Initialize({}); }
};

struct Word {
    std::string text;
    float xMin = 0, yMin = 0, xMax = 0;
};

// pdftotext's word boxes of page 1 (y from the top).
std::vector<Word> Words(const std::string& path)
{
    const std::string html = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-bbox", path, "-"}).output;
    std::vector<Word> words;
    size_t at = 0;
    while ((at = html.find("<word ", at)) != std::string::npos) {
        const size_t close = html.find('>', at);
        const size_t end = html.find("</word>", close);
        if (close == std::string::npos || end == std::string::npos)
            break;
        const std::string tag = html.substr(at, close - at);
        Word w;
        auto number = [&](const char* key) {
            const size_t k = tag.find(key);
            return k == std::string::npos ? 0.0f : std::stof(tag.substr(k + std::string(key).size()));
        };
        w.xMin = number("xMin=\"");
        w.yMin = number("yMin=\"");
        w.xMax = number("xMax=\"");
        w.text = html.substr(close + 1, end - close - 1);
        words.push_back(w);
        at = end;
    }
    return words;
}

// The caret after the last glyph of the paragraph.
void CaretAtEnd(PdfTextBlock& block, int paragraph, PdfTextCursor& cursor)
{
    cursor.selectionStart = PdfTextPosition();
    cursor.selectionEnd = PdfTextPosition();
    cursor.caret = block.GetParagraph(paragraph)->GetEndPosition(paragraph);
    block.PlaceCaret(cursor);
    // As a click there gives it: the look of the text before the caret.
    block.GetParagraph(paragraph)->SetCaretAt(cursor, cursor.caret);
}

// The document with page 1 in blocks of paragraphs (granularity 0); null when it does not open.
std::unique_ptr<PdfDocument> OpenBlocks(const std::string& path)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (!doc)
        return nullptr;
    doc->InitPageList();
    PdfPage* page = doc->LoadPage(0);
    if (!page)
        return nullptr;
    page->SetTextBlockGranularity(0);
    return doc;
}

std::vector<uint32_t> CodePoints(const std::string& ascii)
{
    return std::vector<uint32_t>(ascii.begin(), ascii.end());
}

// The paragraph whose last run is in a font of that base name, with the caret after it.
std::pair<PdfTextBlock*, int> CaretAfterFont(PdfPage& page, const std::string& baseFont)
{
    const auto found = texttest::FindParagraph(page, [&](const PdfTextParagraph& p) {
        const PdfTextLine* last = p.GetLine(p.GetLineCount() - 1);
        const PdfPageText* run = last->GetRunCount() > 0 ? last->GetRun(last->GetRunCount() - 1) : nullptr;
        return last->GetCharCount() > 10 && run && !run->IsVirtualSpace() &&
               run->GetFont().GetFontDict().DictGet("BaseFont").ToName().find(baseFont) != std::string::npos;
    });
    if (found.first)
        CaretAtEnd(*found.first, found.second, page.GetTextCursor());
    return found;
}

// The rows of pdffonts that name fonts the source did not have.
std::vector<std::string> AddedFontRows(const std::string& source, const std::string& path)
{
    const std::string originalFonts = fzdoctest::Run({"pdffonts", "-f", "1", "-l", "1", source}).output;
    const std::string fonts = fzdoctest::Run({"pdffonts", "-f", "1", "-l", "1", path}).output;
    std::vector<std::string> added;
    std::istringstream lines(fonts);
    for (std::string row; std::getline(lines, row);) {
        const std::string name = row.substr(0, row.find(' '));
        if (!name.empty() && name[0] != '-' && name != "name" && originalFonts.find(name) == std::string::npos)
            added.push_back(row);
    }
    return added;
}

// The box of the page's raster (top-down pixels at `dpi`) over a box of the page.
struct PixelBox {
    int x0, y0, x1, y1;
};

PixelBox ToPixels(const PdfRect& box, float pageHeight, int dpi)
{
    const float s = static_cast<float>(dpi) / 72.0f;
    return {static_cast<int>(box.x0 * s) - 1, static_cast<int>((pageHeight - box.y1) * s) - 1,
            static_cast<int>(box.x1 * s) + 2, static_cast<int>((pageHeight - box.y0) * s) + 2};
}

imagetest::Raster Crop(const imagetest::Raster& r, const PixelBox& b)
{
    imagetest::Raster out;
    const int x0 = std::max(b.x0, 0), y0 = std::max(b.y0, 0);
    const int x1 = std::min(b.x1, r.width), y1 = std::min(b.y1, r.height);
    if (x1 <= x0 || y1 <= y0)
        return out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    for (int y = y0; y < y1; ++y)
        out.rgb.insert(out.rgb.end(), r.At(x0, y), r.At(x1, y));
    return out;
}

int DarkPixels(const imagetest::Raster& r)
{
    int dark = 0;
    for (size_t i = 0; i + 2 < r.rgb.size(); i += 3)
        dark += r.rgb[i] < 128 && r.rgb[i + 1] < 128 && r.rgb[i + 2] < 128;
    return dark;
}

// A glyph's ink: how dark each pixel is (0-255) inside the box of its darker pixels.
struct Ink {
    int width = 0;
    int height = 0;
    std::vector<int> dark;
    int At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height ? dark[y * width + x] : 0; }
    int Count() const
    {
        return static_cast<int>(std::count_if(dark.begin(), dark.end(), [](int d) { return d >= 128; }));
    }
};

template <typename Darkness>
Ink InkWhere(int width, int height, Darkness darkness)
{
    constexpr int kInked = 64;
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (darkness(x, y) >= kInked) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    Ink ink;
    if (x1 < x0)
        return ink;
    ink.width = x1 - x0 + 1;
    ink.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            ink.dark.push_back(darkness(x, y));
    }
    return ink;
}

Ink InkOf(const imagetest::Raster& r)
{
    return InkWhere(r.width, r.height, [&](int x, int y) {
        const unsigned char* p = r.At(x, y);
        return 255 - (p[0] + p[1] + p[2]) / 3;
    });
}

// The glyph of the code point as FreeType draws it from the face file at `ppem` pixels, inside
// its advance.
Ink FaceInk(const std::string& path, int faceIndex, uint32_t codePoint, double ppem)
{
    Ink ink;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return ink;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), faceIndex, &face) == 0) {
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(ppem * 64), 72, 72) == 0 &&
            FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
            const FT_Bitmap& b = face->glyph->bitmap;
            // Only what falls inside the glyph's advance, as the page's character box holds it.
            const int left = face->glyph->bitmap_left;
            const int advance = static_cast<int>(face->glyph->advance.x / 64);
            ink = InkWhere(static_cast<int>(b.width), static_cast<int>(b.rows), [&](int x, int y) {
                return left + x >= 0 && left + x < advance ? static_cast<int>(b.buffer[y * b.pitch + x]) : 0;
            });
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ink;
}

// The share of the two glyphs' ink that only one of them has, laid over each other at the
// best of the shifts by a pixel (the pen stands at another fraction of a pixel); 1 when their
// sizes differ by more than two pixels.
double InkDifference(const Ink& a, const Ink& b)
{
    if (a.dark.empty() || b.dark.empty() || std::abs(a.width - b.width) > 2 || std::abs(a.height - b.height) > 2)
        return 1;
    double best = 1;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            long differing = 0;
            long inked = 0;
            for (int y = -1; y <= std::max(a.height, b.height); ++y) {
                for (int x = -1; x <= std::max(a.width, b.width); ++x) {
                    const int da = a.At(x, y);
                    const int db = b.At(x + dx, y + dy);
                    differing += std::abs(da - db);
                    inked += std::max(da, db);
                }
            }
            if (inked > 0)
                best = std::min(best, static_cast<double>(differing) / inked);
        }
    }
    return best;
}

// The pixels of a character box of the page, rounded inwards so that no neighbour shows.
PixelBox GlyphPixels(const PdfRect& box, float pageHeight, int dpi)
{
    const float s = static_cast<float>(dpi) / 72.0f;
    return {static_cast<int>(std::ceil(box.x0 * s)), static_cast<int>(std::floor((pageHeight - box.y1) * s)),
            static_cast<int>(std::floor(box.x1 * s)), static_cast<int>(std::ceil((pageHeight - box.y0) * s))};
}

} // namespace

TEST_F(PdfTextBlockTypingCorpusTest, LettersATeXSubsetLacksComeEmbeddedInAFaceOfItsLook)
{
    // TeX's subsets (1 Tf, scaled Tm) hold only the letters the page uses: a typed word takes
    // those from the run's font and the rest from a serif face of the machine, embedded.
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenBlocks(source);
    ASSERT_NE(nullptr, doc);
    PdfPage* page = doc->LoadPage(0);
    const auto [block, index] = CaretAfterFont(*page, "CMR10");
    ASSERT_NE(nullptr, block);
    PdfTextCursor& cursor = page->GetTextCursor();
    const PdfPageText* caretRun = block->GetParagraph(index)->GetLine(cursor.caret.line)->GetRun(cursor.caret.run);
    const PdfFont own = caretRun->GetFont();
    std::string lacking;
    for (char c : std::string("zqxjZQXJKVWYkvwy")) {
        if (own.CanShowUnicode(c) != 1 && lacking.size() < 3)
            lacking.push_back(c);
    }
    ASSERT_FALSE(lacking.empty()) << "the subset shows every letter tried";
    ASSERT_EQ(1, own.CanShowUnicode('e'));
    const std::string word = "e" + lacking + "e";
    ASSERT_EQ(1, block->AddChar(cursor, ' '));
    for (char c : word)
        ASSERT_EQ(1, block->AddChar(cursor, static_cast<uint32_t>(c))) << c;

    // The typed runs: the run's own font for the letters it has, one embedded serif face for
    // the others, each run where the one before it ends.
    const PdfTextLine* line = block->GetParagraph(index)->GetLine(cursor.caret.line);
    std::string typed;
    PdfRect box;
    const PdfPageText* before = nullptr;
    for (int r = cursor.caret.run; r >= 0 && typed.size() < word.size(); --r) {
        const PdfPageText* run = line->GetRun(r);
        if (run->IsVirtualSpace())
            break;
        const FzObject dict = run->GetFont().GetFontDict();
        const std::vector<int32_t> points = run->GetCodePoints(0, run->GetCharCount() - 1);
        const std::string text = texttest::Utf8(std::vector<uint32_t>(points.begin(), points.end()));
        const bool ownFont = dict.GetObjectNumber() == own.GetFontDict().GetObjectNumber();
        for (char c : text)
            EXPECT_EQ(ownFont, lacking.find(c) == std::string::npos) << text;
        if (!ownFont) {
            const std::string base = dict.DictGet("BaseFont").ToName();
            EXPECT_EQ('+', base.size() > 6 ? base[6] : 0) << base;
            EXPECT_NE(std::string::npos, base.find("Serif")) << base;
            const FzObject descriptor = dict.DictGet("FontDescriptor");
            EXPECT_TRUE(descriptor.DictGet("FontFile2").IsStream()) << base;
            for (const char* key : {"Flags", "FontBBox", "ItalicAngle", "Ascent", "Descent", "CapHeight", "StemV"})
                EXPECT_FALSE(descriptor.DictGet(key).IsEmpty()) << key;
            EXPECT_TRUE(dict.DictGet("ToUnicode").IsStream());
            EXPECT_TRUE(dict.DictGet("Widths").IsArray());
        }
        if (before) {
            EXPECT_NEAR(run->GetEndPoint().x, before->GetOrigin().x, 0.05f) << text;
        }
        before = run;
        typed = text + typed;
        box = FzGeometryMath::UnionRect(box, run->GetBBox());
    }
    EXPECT_EQ(word, typed);

    const std::string path = dir.File("typed.pdf");
    ASSERT_TRUE(doc->Save(path, PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    // poppler reads the word as one, and lists every font typing added as an embedded subset
    // with a Unicode map.
    bool whole = false;
    for (const Word& w : Words(path))
        whole = whole || w.text == word;
    EXPECT_TRUE(whole) << word;
    const std::vector<std::string> added = AddedFontRows(source, path);
    ASSERT_FALSE(added.empty());
    for (const std::string& row : added) {
        EXPECT_NE(std::string::npos, row.find("TrueType")) << row;
        EXPECT_NE(std::string::npos, row.find("yes yes yes")) << row;
    }
    // Both renderers draw the word from the embedded program: the same letters, pixel for
    // pixel within anti-aliasing, where a face each machine picks for itself would differ.
    const float height = page->GetPageSize().height;
    const PixelBox pixels = ToPixels(box, height, 144);
    const imagetest::Raster poppler = Crop(imagetest::PopplerRender(path, dir.File("p"), 1, 144), pixels);
    const imagetest::Raster mupdf = Crop(imagetest::MutoolRender(path, dir.File("m.ppm"), 1, 144), pixels);
    ASSERT_GT(DarkPixels(poppler), 20);
    EXPECT_GT(DarkPixels(mupdf), 20);
    EXPECT_LT(imagetest::DifferingShare(poppler, mupdf, 96), 0.04);

    // Each typed letter is drawn in the face its run used: a letter of the run's own font looks
    // as that font's untouched letter elsewhere on the page, a letter of the embedded face as
    // FreeType draws it from the face file the font names.
    // Fine enough that where the pen falls inside a pixel changes little.
    const int dpi = 288;
    const imagetest::Raster pageRaster = imagetest::PopplerRender(path, dir.File("g"), 1, dpi);
    ASSERT_GT(pageRaster.width, 0);
    PdfFontService::PlatformFontProvider* provider = PdfFontService::Instance().GetProvider();
    ASSERT_NE(nullptr, provider);
    // An untouched glyph of the font at the size: a run of the page outside the typed line.
    auto untouched = [&](int fontNumber, float size, int32_t c) -> const PdfPageText* {
        for (PdfTextBlock* b : page->GetTextBlocks()) {
            for (int p = 0; p < b->GetParagraphCount(); ++p) {
                const PdfTextParagraph* paragraph = b->GetParagraph(p);
                for (int l = 0; l < paragraph->GetLineCount(); ++l) {
                    if (paragraph->GetLine(l) == line)
                        continue;
                    for (int r = 0; r < paragraph->GetLine(l)->GetRunCount(); ++r) {
                        const PdfPageText* run = paragraph->GetLine(l)->GetRun(r);
                        if (run->IsVirtualSpace() || run->GetFont().GetFontDict().GetObjectNumber() != fontNumber ||
                            std::fabs(run->GetRenderedFontSize() - size) > 0.01f)
                            continue;
                        const std::vector<int32_t> points = run->GetCodePoints(0, run->GetCharCount() - 1);
                        if (std::find(points.begin(), points.end(), c) != points.end())
                            return run;
                    }
                }
            }
        }
        return nullptr;
    };
    auto glyphInk = [&](const PdfPageText& run, int index) {
        return InkOf(Crop(pageRaster, GlyphPixels(run.GetCharBox(index), height, dpi)));
    };
    int compared = 0;
    for (int r = cursor.caret.run, seen = 0; r >= 0 && seen < static_cast<int>(word.size()); --r) {
        const PdfPageText* run = line->GetRun(r);
        const FzObject dict = run->GetFont().GetFontDict();
        const std::vector<int32_t> points = run->GetCodePoints(0, run->GetCharCount() - 1);
        for (int i = 0; i < run->GetCharCount(); ++i, ++seen) {
            const int32_t c = points[static_cast<size_t>(i)];
            const Ink drawn = glyphInk(*run, i);
            ASSERT_GT(drawn.Count(), 10) << static_cast<char>(c);
            Ink expected;
            if (dict.GetObjectNumber() == own.GetFontDict().GetObjectNumber()) {
                const PdfPageText* other = untouched(dict.GetObjectNumber(), run->GetRenderedFontSize(), c);
                ASSERT_NE(nullptr, other) << static_cast<char>(c);
                const std::vector<int32_t> at = other->GetCodePoints(0, other->GetCharCount() - 1);
                expected = glyphInk(*other, static_cast<int>(std::find(at.begin(), at.end(), c) - at.begin()));
            } else {
                std::string name = dict.DictGet("FontDescriptor").DictGet("FontName").ToName();
                name = name.substr(name.find('+') + 1);
                PdfFontFileInfo face;
                ASSERT_TRUE(provider->FindFontFile(name, &face)) << name;
                expected = FaceInk(face.path, face.faceIndex, static_cast<uint32_t>(c),
                                   run->GetRenderedFontSize() * dpi / 72.0);
            }
            EXPECT_LT(InkDifference(drawn, expected), 0.3)
                << static_cast<char>(c) << " drawn " << drawn.width << "x" << drawn.height << " expected "
                << expected.width << "x" << expected.height;
            ++compared;
        }
    }
    EXPECT_EQ(static_cast<int>(word.size()), compared);
}

TEST_F(PdfTextBlockTypingCorpusTest, ALetterNoFontShowsFailsTheKeystrokeAndLeavesNoStep)
{
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    std::unique_ptr<PdfDocument> doc = OpenBlocks(source);
    ASSERT_NE(nullptr, doc);
    PdfPage* page = doc->LoadPage(0);
    const auto [block, index] = CaretAfterFont(*page, "CMR10");
    ASSERT_NE(nullptr, block);
    PdfTextCursor& cursor = page->GetTextCursor();
    const std::string text = texttest::BlockText(*block);
    const size_t steps = doc->GetUndoRedoManager()->GetUndoCount();
    const size_t fonts = doc->GetFontCache()->GetEntryCount();
    const PdfTextPosition caret = cursor.caret;
    // Unassigned: neither the subset, nor a face of its look, nor any face of the machine.
    for (uint32_t u : {0x2FE0u, 0x2FE0u})
        EXPECT_EQ(0, block->AddChar(cursor, u));
    EXPECT_EQ(steps, doc->GetUndoRedoManager()->GetUndoCount());
    EXPECT_EQ(fonts, doc->GetFontCache()->GetEntryCount());
    EXPECT_FALSE(doc->HasUnsavedEdits());
    EXPECT_EQ(text, texttest::BlockText(*block));
    EXPECT_EQ(caret.run, cursor.caret.run);
    EXPECT_EQ(caret.character, cursor.caret.character);
}

TEST_F(PdfTextBlockTypingCorpusTest, ASentenceTypedIntoAFramedBlockWrapsAtTheFrame)
{
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenBlocks(source);
    ASSERT_NE(nullptr, doc);
    PdfPage* page = doc->LoadPage(0);
    const auto [block, index] = texttest::FindParagraph(
        *page, [](const PdfTextParagraph& p) { return p.GetLineCount() >= 3 && p.GetLine(1)->GetCharCount() > 20; });
    ASSERT_NE(nullptr, block);
    const PdfRect frame = block->GetBBox();
    block->SetFixedRectUnrecorded(frame);
    PdfTextCursor& cursor = page->GetTextCursor();
    CaretAtEnd(*block, index, cursor);
    const int linesBefore = block->GetParagraph(index)->GetLineCount();
    const std::string sentence =
        " Quokkas wander zealously over quiet hills while jovial foxes hum lengthy tunes beside the river.";
    ASSERT_EQ(1, block->AddTextLines(cursor, {CodePoints(sentence)}));
    EXPECT_GT(block->GetParagraph(index)->GetLineCount(), linesBefore);

    const std::string path = dir.File("typed.pdf");
    ASSERT_TRUE(doc->Save(path, PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    const std::string layout = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-layout", path, "-"}).output;
    for (const char* word : {"Quokkas", "zealously", "jovial", "lengthy", "river."})
        EXPECT_NE(std::string::npos, layout.find(word)) << word << "\n" << layout;
    // Every typed word stands inside the frame, on more than one line.
    const std::vector<Word> words = Words(path);
    std::vector<float> rows;
    for (const char* typed : {"Quokkas", "wander", "zealously", "quiet", "hills", "jovial", "foxes", "lengthy",
                              "tunes", "beside", "river."}) {
        const Word* found = nullptr;
        for (const Word& w : words)
            found = w.text == typed ? &w : found;
        ASSERT_NE(nullptr, found) << typed;
        EXPECT_LE(found->xMax, frame.x1 + 0.5f) << typed;
        EXPECT_GE(found->xMin, frame.x0 - 0.5f) << typed;
        bool known = false;
        for (float y : rows)
            known = known || std::fabs(y - found->yMin) < 1;
        if (!known)
            rows.push_back(found->yMin);
    }
    EXPECT_GE(rows.size(), 2u);
}

TEST_F(PdfTextBlockTypingCorpusTest, ACharacterThePageFontsLackBringsTheFontThatShowsIt)
{
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenBlocks(source);
    ASSERT_NE(nullptr, doc);
    PdfPage* page = doc->LoadPage(0);
    const auto [block, index] = texttest::FindParagraph(
        *page, [](const PdfTextParagraph& p) { return p.GetLineCount() >= 2 && p.GetLine(0)->GetCharCount() > 10; });
    ASSERT_NE(nullptr, block);
    PdfTextCursor& cursor = page->GetTextCursor();
    CaretAtEnd(*block, index, cursor);
    ASSERT_EQ(1, block->AddTextLines(cursor, {{0x4E2D}}));
    const PdfTextLine* line = block->GetParagraph(index)->GetLine(cursor.caret.line);
    ASSERT_NE(nullptr, line);
    const PdfPageText* typed = line->GetRun(cursor.caret.run);
    ASSERT_NE(nullptr, typed);
    EXPECT_GT(typed->GetCharCount(), 0);

    const std::string path = dir.File("cjk.pdf");
    ASSERT_TRUE(doc->Save(path, PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    // poppler lists one font more than the page had: the one that shows the character.
    const std::string originalFonts = fzdoctest::Run({"pdffonts", "-f", "1", "-l", "1", source}).output;
    const std::string fonts = fzdoctest::Run({"pdffonts", "-f", "1", "-l", "1", path}).output;
    std::vector<std::string> added;
    std::istringstream lines(fonts);
    for (std::string row; std::getline(lines, row);) {
        const std::string name = row.substr(0, row.find(' '));
        if (!name.empty() && originalFonts.find(name) == std::string::npos)
            added.push_back(row);
    }
    ASSERT_EQ(1u, added.size()) << fonts;
    EXPECT_NE(std::string::npos, fonts.find(typed->GetFont().GetFontDict().DictGet("BaseFont").ToName()))
        << fonts;
    const std::string text = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-enc", "UTF-8", path, "-"}).output;
    EXPECT_NE(std::string::npos, text.find("\xE4\xB8\xAD")) << text;
}

// Letters of other scripts typed after a TeX paragraph (1 Tf, scaled Tm), each after a typed
// space: every font typing added is embedded as a subset with a Unicode map, and both poppler
// and MuPDF read the letters back. A script no face of the machine has fails the keystroke.
TEST_F(PdfTextBlockTypingCorpusTest, LettersOfOtherScriptsComeFromEmbeddedFaces)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> typed;
        const char* utf8;
    };
    const Case cases[] = {
        {"greek", {0x03B1, 0x03B2, 0x03B3}, "\xCE\xB1\xCE\xB2\xCE\xB3"},
        {"cyrillic", {0x0436, 0x0437, 0x0438}, "\xD0\xB6\xD0\xB7\xD0\xB8"},
        {"han", {0x4E2D, 0x6587}, "\xE4\xB8\xAD\xE6\x96\x87"},
        {"braille", {0x2801, 0x2803}, "\xE2\xA0\x81\xE2\xA0\x83"},
    };
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = OpenBlocks(source);
        PdfPage* page = doc ? doc->LoadPage(0) : nullptr;
        ASSERT_NE(nullptr, page);
        const auto [block, index] = CaretAfterFont(*page, "CMR10");
        ASSERT_NE(nullptr, block);
        PdfTextCursor& cursor = page->GetTextCursor();
        PdfFontFileInfo face;
        const bool installed = PdfFontService::Instance().FindSystemFontForCodePoint(c.typed.front(), &face);
        ASSERT_EQ(1, block->AddChar(cursor, ' '));
        int added = 0;
        for (uint32_t u : c.typed)
            added += block->AddChar(cursor, u);
        if (!installed) {
            EXPECT_EQ(0, added);
            continue;
        }
        ASSERT_EQ(static_cast<int>(c.typed.size()), added);
        const std::string path = dir.File("typed.pdf");
        ASSERT_TRUE(doc->Save(path, PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        const std::vector<std::string> rows = AddedFontRows(source, path);
        ASSERT_FALSE(rows.empty());
        for (const std::string& row : rows)
            EXPECT_NE(std::string::npos, row.find("yes yes yes")) << row;
        const std::string utf8 = c.utf8;
        const std::string poppler = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-enc", "UTF-8", path, "-"}).output;
        EXPECT_NE(std::string::npos, poppler.find(utf8)) << poppler;
        const std::string mupdf = fzdoctest::Run({"mutool", "draw", "-q", "-F", "txt", path, "1"}).output;
        EXPECT_NE(std::string::npos, mupdf.find(utf8)) << mupdf;
        // Drawn, not only extracted: the letters leave ink where they stand.
        const PdfTextLine* line = block->GetParagraph(index)->GetLine(cursor.caret.line);
        const PdfRect box = line->GetRun(cursor.caret.run)->GetBBox();
        const float height = page->GetPageSize().height;
        const PixelBox pixels = ToPixels(box, height, 144);
        EXPECT_GT(DarkPixels(Crop(imagetest::PopplerRender(path, dir.File("p"), 1, 144), pixels)), 20);
        EXPECT_GT(DarkPixels(Crop(imagetest::MutoolRender(path, dir.File("m.ppm"), 1, 144), pixels)), 20);
    }
}
