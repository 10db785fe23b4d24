// Blocks of real pages cover their text: every word poppler finds (tests/data/corpus/
// word-centres.txt, made once with tests/scripts/word-centres.py) has its centre inside the
// rectangle of some block, at the default granularity and at one block per paragraph, on TeX,
// XeTeX and Distiller pages and on a page turned by /Rotate.
//
// Poppler's word box spans the font's height above and below the baseline; a block's rectangle
// is the glyphs' ink. The two part for punctuation that stands alone in its block (the ink of
// "." or "..." sits on the baseline, of a quote at the top) and for labels drawn mirrored (their
// ink hangs below the baseline, poppler still puts them above). Those words are held against
// the font height of the runs of the blocks instead.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSegmenter.h"

using folvane::PdfPage;
using folvane::PdfRect;
using folvane::PdfTextBlock;

namespace {

struct WordCentre {
    float x = 0;
    float y = 0;
    std::string word;
};

// file -> page (from 1) -> words.
using Centres = std::map<std::string, std::map<int, std::vector<WordCentre>>>;

Centres ReadCentres()
{
    Centres centres;
    std::ifstream in(fzdoctest::CorpusFile("word-centres.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string file;
        int page = 0;
        WordCentre c;
        if (fields >> file >> page >> c.x >> c.y >> c.word)
            centres[file][page].push_back(c);
    }
    return centres;
}

// A word's centre may sit this far outside a block: poppler's boxes are the font's, ours the
// glyphs' ink.
constexpr float kTolerance = 1;

bool Holds(const PdfRect& r, const WordCentre& c)
{
    return c.x >= r.x0 - kTolerance && c.x <= r.x1 + kTolerance && c.y >= r.y0 - kTolerance &&
           c.y <= r.y1 + kTolerance;
}

bool IsPunctuation(const std::string& word)
{
    for (unsigned char ch : word) {
        if (ch >= 0x80 || std::isalnum(ch))
            return false;
    }
    return true;
}

bool IsMirrored(const folvane::PdfPageText& run)
{
    const folvane::PdfMatrix m = run.GetRenderMatrix();
    return m.a * m.d - m.b * m.c < 0;
}

// The run's ink widened to the font's height as poppler takes it: from 0.3 of the size below
// the baseline to the size above it, upright to the baseline's direction.
PdfRect FontBox(const folvane::PdfPageText& run)
{
    const folvane::PdfMatrix m = run.GetRenderMatrix();
    const float length = std::hypot(m.a, m.b);
    PdfRect box = run.GetBBox();
    if (length == 0)
        return box;
    const float size = run.GetFontSizeOnPage();
    const folvane::PdfPoint up{-m.b / length * size, m.a / length * size};
    for (const folvane::PdfPoint& p : {run.GetOrigin(), run.GetEndPoint()}) {
        for (float k : {-0.3f, 1.0f})
            box.IncludePoint(folvane::PdfPoint{p.x + k * up.x, p.y + k * up.y});
    }
    return box;
}

template <typename BlockList>
bool InSomeBlock(const BlockList& blocks, const WordCentre& c)
{
    // A block's rectangle is in its text frame.
    for (const auto& block : blocks) {
        if (Holds(block->ToRotated(block->GetRect()), c))
            return true;
    }
    return false;
}

// Only for the words the header names: a run of some block whose font box holds the centre.
template <typename BlockList>
bool InTheFontBoxOfABlocksRun(const BlockList& blocks, const WordCentre& c)
{
    const bool punctuation = IsPunctuation(c.word);
    for (const auto& block : blocks) {
        // The runs' boxes and matrices are in the block's text frame.
        const folvane::PdfPoint at = block->FromRotated(folvane::PdfPoint{c.x, c.y});
        const WordCentre inFrame{at.x, at.y, c.word};
        for (int p = 0; p < block->GetParagraphCount(); ++p) {
            const folvane::PdfTextParagraph* paragraph = block->GetParagraph(p);
            for (int l = 0; l < paragraph->GetLineCount(); ++l) {
                const folvane::PdfTextLine* line = paragraph->GetLine(l);
                for (int r = 0; r < line->GetRunCount(); ++r) {
                    const folvane::PdfPageText& run = *line->GetRun(r);
                    if (!run.IsVirtualSpace() && (punctuation || IsMirrored(run)) && Holds(FontBox(run), inFrame))
                        return true;
                }
            }
        }
    }
    return false;
}

template <typename BlockList>
void ExpectWordsCovered(const BlockList& blocks, const std::vector<WordCentre>& words)
{
    int missed = 0;
    std::string listed;
    for (const WordCentre& c : words) {
        if (InSomeBlock(blocks, c) || InTheFontBoxOfABlocksRun(blocks, c))
            continue;
        if (++missed <= 10)
            listed += " " + c.word + "@(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
    }
    EXPECT_EQ(0, missed) << "of " << words.size() << " words, outside every block:" << listed;
}

} // namespace

TEST(PdfTextSegmenterCorpusTest, EveryWordPopplerFindsLiesInABlock)
{
    const Centres centres = ReadCentres();
    for (const char* file : {"makeindex.pdf", "makeindex-rot90.pdf", "dvipdfmx.pdf", "byrne-latex.pdf"}) {
        SCOPED_TRACE(file);
        const auto pages = centres.find(file);
        ASSERT_NE(centres.end(), pages);
        std::unique_ptr<folvane::PdfDocument> doc(folvane::PdfDocument::OpenFile(fzdoctest::CorpusFile(file)));
        ASSERT_NE(nullptr, doc);
        doc->InitPageList();
        for (const auto& [number, words] : pages->second) {
            SCOPED_TRACE("page " + std::to_string(number));
            PdfPage* page = doc->LoadPage(number - 1);
            ASSERT_NE(nullptr, page);
            {
                SCOPED_TRACE("granularity 0");
                ExpectWordsCovered(page->GetTextBlocks(), words);
            }
            {
                SCOPED_TRACE("a block per paragraph");
                folvane::PdfTextSegmenter segmenter(page);
                std::vector<std::unique_ptr<PdfTextBlock>> blocks;
                for (PdfTextBlock* block : segmenter.Segment(1))
                    blocks.emplace_back(block);
                ExpectWordsCovered(blocks, words);
            }
            doc->UnloadPage(number - 1, false);
        }
    }
}
