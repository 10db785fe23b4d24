// Typing into a paragraph of pages turned by /Rotate (qpdf --rotate copies of a pdflatex page
// and of a LibreOffice Writer page, two with an offset crop box, a ReportLab page set sideways
// and one whose text is turned back to read upright) or by their content (Ghostscript's copies
// of the turned Writer page), as a user does through the interface: a
// long sentence, Enter, a word, then a word replaced by a longer one. The block keeps its width
// along the text as the view shows it, poppler finds every word and the word after Enter
// starting its own line, and undoing every step gives back the page's text and picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageTextApi.h"
#include "api/FolvaneTextBlockApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "resources/PdfFontService.h"

using folvane::PdfDocument;
using folvane::PdfSaveOptions;

namespace {

class FolvaneRotatedTypingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

struct RotatedCase {
    const char* file;
    bool alongY;  // the text runs up or down the view
    const char* replaced;  // a word of the paragraph that the test replaces
};

const RotatedCase kCases[] = {
    {"pdflatex-without.pdf", false, "meaning"},
    {"pdflatex-without-rot180.pdf", false, "meaning"},
    {"pdflatex-without-rot90.pdf", true, "meaning"},
    {"pdflatex-without-rot270.pdf", true, "meaning"},
    {"pdflatex-without-rot90-crop.pdf", true, "meaning"},
    {"pdflatex-without-rot270-crop.pdf", true, "meaning"},
    {"reportlab-rot90.pdf", true, "simple"},
    {"reportlab-rot90-upright.pdf", false, "simple"},
    {"libreoffice-writer-rot90.pdf", true, "processor"},
    // Ghostscript's copy of the turned Writer page: the turn is in the content, /Rotate is 0.
    {"ghostscript-flattened-rot90.pdf", true, "processor"},
    {"ghostscript-flattened-rot180.pdf", false, "processor"},
};

std::string PopplerText(const std::string& pdf)
{
    return fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-layout", pdf, "-"}).output;
}

std::string Picture(const std::string& pdf, const std::string& dir, const std::string& name)
{
    const std::string prefix = dir + "/" + name;
    fzdoctest::Run({"pdftoppm", "-f", "1", "-l", "1", "-r", "40", "-gray", "-singlefile", pdf, prefix});
    return fzdoctest::ReadFile(prefix + ".pgm");
}

// Poppler's words in reading order (or in the order of its layout), one space apart. A hyphen
// the reflow took off a line's end stays in the text where poppler joined the halves before:
// the halves are joined here.
std::string Words(const std::string& pdf, bool layout = false)
{
    std::vector<std::string> argv{"pdftotext", "-f", "1", "-l", "1", pdf, "-"};
    if (layout)
        argv.insert(argv.begin() + 1, "-layout");
    std::istringstream in(fzdoctest::Run(argv).output);
    std::string out;
    for (std::string w; in >> w;)
        out += (out.empty() || out.back() == '-' ? "" : " ") + w;
    for (size_t at = out.find('-'); at != std::string::npos; at = out.find('-', at))
        out.erase(at, 1);
    return out;
}

float Along(const FOLVANE_DEVICE_RECT_F_s& r, bool alongY)
{
    return alongY ? std::fabs(r.y1 - r.y0) : std::fabs(r.x1 - r.x0);
}

// The box of the first occurrence of the word on a line of mutool's text of page 1, in the
// page's displayed space (crop box, rotation): the device space of the interface at zoom 1.
bool MutoolWordBox(const std::string& pdf, const std::string& word, FOLVANE_DEVICE_RECT_F_s& box)
{
    const std::string xml = fzdoctest::Run({"mutool", "draw", "-q", "-F", "stext", "-o", "-", pdf, "1"}).output;
    const std::regex charRe("<char quad=\"([^\"]*)\"[^>]*c=\"([^\"]*)\"");
    std::istringstream lines(xml);
    for (std::string line; std::getline(lines, line, '\n');) {
        if (line.find("<line") == std::string::npos)
            continue;
        std::string text;
        std::vector<FOLVANE_DEVICE_RECT_F_s> boxes;
        for (std::string item; std::getline(lines, item) && item.find("</line>") == std::string::npos;) {
            std::smatch m;
            if (!std::regex_search(item, m, charRe) || m[2].str().size() != 1)
                continue;
            std::istringstream q(m[1].str());
            float v[8] = {};
            for (float& f : v)
                q >> f;
            boxes.push_back({std::min({v[0], v[2], v[4], v[6]}), std::min({v[1], v[3], v[5], v[7]}),
                             std::max({v[0], v[2], v[4], v[6]}), std::max({v[1], v[3], v[5], v[7]})});
            text += m[2].str();
        }
        const size_t at = text.find(word);
        if (at == std::string::npos)
            continue;
        box = boxes[at];
        for (size_t i = at; i < at + word.size(); ++i) {
            box.x0 = std::min(box.x0, boxes[i].x0);
            box.y0 = std::min(box.y0, boxes[i].y0);
            box.x1 = std::max(box.x1, boxes[i].x1);
            box.y1 = std::max(box.y1, boxes[i].y1);
        }
        return true;
    }
    return false;
}

bool Holds(const FOLVANE_DEVICE_RECT_F_s& r, float x, float y)
{
    return x >= std::min(r.x0, r.x1) && x <= std::max(r.x0, r.x1) && y >= std::min(r.y0, r.y1) &&
           y <= std::max(r.y0, r.y1);
}

// Each rectangle holds the other's centre.
bool SamePlace(const FOLVANE_DEVICE_RECT_F_s& a, const FOLVANE_DEVICE_RECT_F_s& b)
{
    return Holds(a, 0.5f * (b.x0 + b.x1), 0.5f * (b.y0 + b.y1)) && Holds(b, 0.5f * (a.x0 + a.x1), 0.5f * (a.y0 + a.y1));
}

std::vector<int32_t> CodePointsOf(const std::string& s)
{
    return std::vector<int32_t>(s.begin(), s.end());
}

void Unfocus(folvane_document d)
{
    FOLVANE_TEXT_CURSOR_s cursor = {};
    if (FOLVANE_GetTextBlockCursor(d, 0, &cursor) == 1)
        FOLVANE_KillTextBlockFocus(d, 0, cursor.blockIndex, 0);
}

// The block with the most area: the page's paragraph.
int LargestBlock(folvane_document d, FOLVANE_DEVICE_RECT_F_s& box)
{
    const uint32_t n = FOLVANE_GetTextBlockRectList(d, 0, nullptr, 0);
    std::vector<FOLVANE_DEVICE_RECT_F_s> rects(n);
    if (n == 0 || FOLVANE_GetTextBlockRectList(d, 0, rects.data(), n) != n)
        return -1;
    int best = -1;
    float area = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const float a = std::fabs((rects[i].x1 - rects[i].x0) * (rects[i].y1 - rects[i].y0));
        if (a > area) {
            area = a;
            best = static_cast<int>(i);
            box = rects[i];
        }
    }
    return best;
}

} // namespace

TEST_F(FolvaneRotatedTypingTest, TypingWrapsEnterBreaksAndUndoGivesThePageBack)
{
    const std::string typed =
        " zq quokkas wander zealously over quiet hills while jovial foxes hum lengthy tunes beside rivers";
    const char* const words[] = {"quokkas", "wander", "zealously", "quiet", "hills", "jovial",
                                 "foxes",   "lengthy", "tunes",    "beside", "rivers"};
    for (const RotatedCase& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::string source = fzdoctest::CorpusFile(c.file);
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
        ASSERT_NE(nullptr, doc);
        doc->InitPageList();
        const folvane_document d = reinterpret_cast<folvane_document>(doc.get());
        const std::string plain = dir.File("plain.pdf");
        ASSERT_TRUE(doc->Save(plain, PdfSaveOptions()));
        const std::string textBefore = PopplerText(plain);
        const std::string pictureBefore = Picture(plain, dir.Path(), "plain");
        const std::string wordsBefore = Words(plain);

        FOLVANE_DEVICE_RECT_F_s box = {};
        const int index = LargestBlock(d, box);
        ASSERT_GE(index, 0);
        const float width = Along(box, c.alongY);
        // The caret in the middle of the paragraph.
        const FOLVANE_POINT_s centre = {0.5f * (box.x0 + box.x1), 0.5f * (box.y0 + box.y1)};
        ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &centre));
        for (char ch : typed)
            ASSERT_EQ(1, FOLVANE_AddCharInTextBlock(d, 0, static_cast<unsigned char>(ch))) << ch;
        ASSERT_EQ(1, FOLVANE_AddCharInTextBlock(d, 0, 13));
        for (char ch : std::string("Zebrafinch"))
            ASSERT_EQ(1, FOLVANE_AddCharInTextBlock(d, 0, static_cast<unsigned char>(ch)));

        const std::string typedPath = dir.File("typed.pdf");
        ASSERT_TRUE(doc->Save(typedPath, PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(typedPath));
        const std::string text = PopplerText(typedPath);
        EXPECT_NE(textBefore, text);
        {
            FOLVANE_TEXT_CURSOR_s cursor = {};
            ASSERT_EQ(1, FOLVANE_GetTextBlockCursor(d, 0, &cursor));
            FOLVANE_DEVICE_RECT_F_s now = {};
            ASSERT_EQ(1, FOLVANE_GetTextBlockRectByIndex(d, 0, cursor.blockIndex, &now));
            // Wrapped: no wider along the text than it was (the view's scale is the same).
            EXPECT_LE(Along(now, c.alongY), width + 1.0f) << "was " << width;
            EXPECT_GT(Along(now, !c.alongY), Along(box, !c.alongY));

            for (const char* word : words)
                EXPECT_TRUE(std::regex_search(text, std::regex(std::string("\\b") + word + "\\b"))) << word << "\n" << text;
            // Read in order, the page is the old text with the typed words in one piece: no
            // line typed over another, no word of the paragraph lost.
            std::string wordsNow = Words(typedPath);
            const std::string piece = typed + " Zebrafinch";
            const size_t at = wordsNow.find(piece);
            ASSERT_NE(std::string::npos, at) << wordsNow;
            EXPECT_EQ(wordsBefore, wordsNow.erase(at, piece.size()));
            EXPECT_TRUE(std::regex_search(text, std::regex("(^|\\n)\\s*Zebrafinch"))) << text;
        }

        // A word of the paragraph replaced by a longer one: the lines flow on and keep every word.
        // In the layout's order: poppler's reading order of text turned by 270 degrees parts
        // these lines into blocks where it keeps the same lines upright together.
        {
            const std::string typedWords = Words(typedPath, true);
            const std::vector<int32_t> needle = CodePointsOf(c.replaced);
            const FOLVANE_TEXT_FIND_OPTIONS_s options = {1, 1, 0};
            ASSERT_EQ(1, FOLVANE_FindTextInTextBlock(d, 0, needle.data(), static_cast<uint32_t>(needle.size()), &options));
            const std::vector<int32_t> longer = CodePointsOf("extraordinarily");
            ASSERT_EQ(1, FOLVANE_ReplaceTextInTextBlock(d, 0, longer.data(), static_cast<uint32_t>(longer.size())));
            const std::string replacedPath = dir.File("replaced.pdf");
            ASSERT_TRUE(doc->Save(replacedPath, PdfSaveOptions()));
            EXPECT_TRUE(fzdoctest::QpdfChecks(replacedPath));
            std::string expected = typedWords;
            const size_t at = expected.find(c.replaced);
            ASSERT_NE(std::string::npos, at);
            expected.replace(at, std::strlen(c.replaced), "extraordinarily");
            EXPECT_EQ(expected, Words(replacedPath, true));
        }

        while (FOLVANE_CanUndo(d))
            FOLVANE_DestroyUndoInfo(FOLVANE_Undo(d));
        const std::string undone = dir.File("undone.pdf");
        ASSERT_TRUE(doc->Save(undone, PdfSaveOptions()));
        EXPECT_EQ(textBefore, PopplerText(undone));
        EXPECT_EQ(pictureBefore, Picture(undone, dir.Path(), "undone"));
    }
}

// What the interface hands back about the text of a turned page stands where mutool shows the
// words: a find hit's selection, the word selected under a point, the caret (across the line
// as shown) and the page text's glyph boxes.
TEST_F(FolvaneRotatedTypingTest, SelectionFindCaretAndPageTextStandOverTheWordsAsShown)
{
    for (const RotatedCase& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::string source = fzdoctest::CorpusFile(c.file);
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
        ASSERT_NE(nullptr, doc);
        doc->InitPageList();
        const folvane_document d = reinterpret_cast<folvane_document>(doc.get());
        FOLVANE_DEVICE_RECT_F_s box = {};
        ASSERT_GE(LargestBlock(d, box), 0);
        // Two words of the paragraph's first line.
        std::string first, second;
        {
            const folvane_page_text text = FOLVANE_CreatePageText(d, 0);
            ASSERT_NE(nullptr, text);
            std::string all;
            for (int32_t line = 0; line < FOLVANE_GetPageTextLineCount(text) && all.size() < 40; ++line) {
                for (int32_t g = 0; g < FOLVANE_GetPageTextLineGlyphCount(text, line); ++g) {
                    FOLVANE_PAGE_TEXT_GLYPH_s glyph = {};
                    ASSERT_EQ(1, FOLVANE_GetPageTextGlyph(text, line, g, &glyph));
                    all += static_cast<char>(glyph.unicode[0]);
                }
                all += ' ';
            }
            FOLVANE_DestroyPageText(text);
            std::istringstream words(all);
            words >> first >> second;
        }
        const std::string word = second.size() > 3 ? second : first;
        ASSERT_GT(word.size(), 3u) << first << " " << second;
        FOLVANE_DEVICE_RECT_F_s shown = {};
        ASSERT_TRUE(MutoolWordBox(source, word, shown)) << word;
        EXPECT_EQ(c.alongY, shown.y1 - shown.y0 > shown.x1 - shown.x0);

        // The page text's boxes of the word.
        {
            const folvane_page_text text = FOLVANE_CreatePageText(d, 0);
            ASSERT_NE(nullptr, text);
            bool found = false;
            for (int32_t line = 0; line < FOLVANE_GetPageTextLineCount(text) && !found; ++line) {
                std::string s;
                std::vector<FOLVANE_DEVICE_RECT_F_s> rects;
                for (int32_t g = 0; g < FOLVANE_GetPageTextLineGlyphCount(text, line); ++g) {
                    FOLVANE_PAGE_TEXT_GLYPH_s glyph = {};
                    ASSERT_EQ(1, FOLVANE_GetPageTextGlyph(text, line, g, &glyph));
                    s += static_cast<char>(glyph.unicode[0]);
                    rects.push_back(glyph.rect);
                }
                const size_t at = s.find(word);
                if (at == std::string::npos)
                    continue;
                found = true;
                FOLVANE_DEVICE_RECT_F_s u = rects[at];
                for (size_t i = at; i < at + word.size(); ++i) {
                    u.x0 = std::min(u.x0, rects[i].x0);
                    u.y0 = std::min(u.y0, rects[i].y0);
                    u.x1 = std::max(u.x1, rects[i].x1);
                    u.y1 = std::max(u.y1, rects[i].y1);
                }
                EXPECT_TRUE(SamePlace(shown, u)) << word;
            }
            FOLVANE_DestroyPageText(text);
            EXPECT_TRUE(found) << word;
        }

        // Found: the hit's selection covers the word.
        const std::vector<int32_t> needle = CodePointsOf(word);
        const FOLVANE_TEXT_FIND_OPTIONS_s options = {1, 1, 0};
        ASSERT_EQ(1, FOLVANE_FindTextInTextBlock(d, 0, needle.data(), static_cast<uint32_t>(needle.size()), &options));
        ASSERT_EQ(1, FOLVANE_GetTextBlockSelectionLineCount(d, 0));
        FOLVANE_DEVICE_RECT_F_s hit = {};
        ASSERT_EQ(1, FOLVANE_GetTextBlockSelectionLineRect(d, 0, 0, &hit));
        EXPECT_TRUE(SamePlace(shown, hit));
        Unfocus(d);

        // The word under the point of its middle is selected (TeX sets no blanks: there, the
        // words about it too).
        const FOLVANE_POINT_s middle = {0.5f * (shown.x0 + shown.x1), 0.5f * (shown.y0 + shown.y1)};
        ASSERT_EQ(1, FOLVANE_UpdateTextBlockSelectionAtPos(d, 0, &middle));
        std::vector<int32_t> selected(4096);
        const uint32_t n = FOLVANE_GetTextBlockSelectionLineUnicode(d, 0, 0, selected.data(), 4096);
        ASSERT_LE(n, 4096u);
        selected.resize(n);
        EXPECT_NE(std::string::npos, std::string(selected.begin(), selected.end()).find(word));
        ASSERT_EQ(1, FOLVANE_GetTextBlockSelectionLineRect(d, 0, 0, &hit));
        EXPECT_TRUE(Holds(hit, middle.x, middle.y));
        EXPECT_EQ(c.alongY, hit.y1 - hit.y0 > hit.x1 - hit.x0);
        Unfocus(d);

        // The caret in the word crosses the line as the view shows it.
        ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &middle));
        FOLVANE_TEXT_CURSOR_s cursor = {};
        ASSERT_EQ(1, FOLVANE_GetTextBlockCursor(d, 0, &cursor));
        const float dx = std::fabs(cursor.caretTop.x - cursor.caretBottom.x);
        const float dy = std::fabs(cursor.caretTop.y - cursor.caretBottom.y);
        EXPECT_GT(c.alongY ? dx : dy, 5.0f);
        EXPECT_LT(c.alongY ? dy : dx, 0.01f);
        EXPECT_TRUE(Holds(shown, 0.5f * (cursor.caretTop.x + cursor.caretBottom.x),
                          0.5f * (cursor.caretTop.y + cursor.caretBottom.y)));
    }
}
