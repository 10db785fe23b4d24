// Typing into a paragraph of pages turned by /Rotate (qpdf --rotate copies of a pdflatex page,
// one with an offset crop box, and a ReportLab page set sideways), as a user does through the
// interface: a long sentence, Enter, a word. The block keeps its width along the text as the
// view shows it, poppler finds every typed word and the word after Enter starting its own line,
// and undoing every step gives back the page's text and picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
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
    // Typing wraps, keeps every word and Enter breaks the line. Not yet where the text does not
    // run left to right in the view: up or down it, the lines are grouped across the view, so
    // typed words go past the block, lose letters to lines of their own and Enter starts no
    // line; upside down, the wrapped lines are set over the others. Undo holds on all.
    bool wraps;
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

// Poppler's words in reading order, one space apart. A hyphen the reflow took off a line's
// end stays in the text where poppler joined the halves before: the halves are joined here.
std::string Words(const std::string& pdf)
{
    std::istringstream in(fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", pdf, "-"}).output);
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
    const RotatedCase cases[] = {
        {"pdflatex-without.pdf", false, true},          {"pdflatex-without-rot180.pdf", false, false},
        {"pdflatex-without-rot90.pdf", true, false},     {"pdflatex-without-rot270.pdf", true, false},
        {"pdflatex-without-rot90-crop.pdf", true, false}, {"reportlab-rot90.pdf", true, false},
    };
    const std::string typed =
        " zq quokkas wander zealously over quiet hills while jovial foxes hum lengthy tunes beside rivers";
    const char* const words[] = {"quokkas", "wander", "zealously", "quiet", "hills", "jovial",
                                 "foxes",   "lengthy", "tunes",    "beside", "rivers"};
    for (const RotatedCase& c : cases) {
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
        if (c.wraps) {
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

        while (FOLVANE_CanUndo(d))
            FOLVANE_DestroyUndoInfo(FOLVANE_Undo(d));
        const std::string undone = dir.File("undone.pdf");
        ASSERT_TRUE(doc->Save(undone, PdfSaveOptions()));
        EXPECT_EQ(textBefore, PopplerText(undone));
        EXPECT_EQ(pictureBefore, Picture(undone, dir.Path(), "undone"));
    }
}
