// A paragraph of a real page (TeX output: `1 Tf` under a scaled Tm) narrowed by a new frame and
// reflowed: the saved file passes qpdf, poppler finds no word of the paragraph right of the new
// edge (a word wider than the frame aside), and after undo through the document's history the
// page reads in poppler as it did before.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "TextBlockTestSupport.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSetBlockFixedRectCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

using namespace folvane;

namespace {

struct Word {
    float x0, y0, x1, y1; // poppler's: y from the top of the page
    std::string text;
};

std::vector<Word> PopplerWords(const std::string& path)
{
    std::vector<Word> words;
    const fzdoctest::RunResult r = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-bbox", path, "-"});
    if (r.status != 0)
        return words;
    static const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), word); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        words.push_back(Word{std::strtof(m[1].str().c_str(), nullptr), std::strtof(m[2].str().c_str(), nullptr),
                             std::strtof(m[3].str().c_str(), nullptr), std::strtof(m[4].str().c_str(), nullptr),
                             m[5].str()});
    }
    return words;
}

std::string PageText(const std::string& path)
{
    return fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-layout", path, "-"}).output;
}

} // namespace

TEST(PdfTextParagraphCorpusTest, ANarrowedParagraphWrapsInsideItsFrameAndUndoGivesThePageBack)
{
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
    ASSERT_NE(nullptr, doc);
    doc->InitPageList();
    PdfPage* page = doc->LoadPage(0);
    ASSERT_NE(nullptr, page);
    page->SetTextBlockGranularity(0);

    // The first paragraph of three lines or more.
    const auto [block, index] = texttest::FindParagraph(*page, [](const PdfTextParagraph& p) {
        return p.GetLineCount() >= 3 && p.GetLine(2)->GetCharCount() > 10;
    });
    ASSERT_NE(nullptr, block);
    PdfTextParagraph& paragraph = *block->GetParagraph(index);
    const int lines = paragraph.GetLineCount();
    const PdfRect box = paragraph.GetBBox();
    const float edge = box.x0 + 0.6f * (box.x1 - box.x0);
    const float height = page->GetPageSize().height;
    // Poppler's word centres inside a box (page space, y up).
    auto wordsIn = [height](const std::vector<Word>& words, const PdfRect& r) {
        std::vector<Word> in;
        for (const Word& word : words) {
            const float y = height - 0.5f * (word.y0 + word.y1);
            const float x = 0.5f * (word.x0 + word.x1);
            if (y >= r.y0 && y <= r.y1 && x >= r.x0)
                in.push_back(word);
        }
        return in;
    };
    auto texts = [](const std::vector<Word>& words) {
        std::vector<std::string> out;
        for (const Word& word : words)
            out.push_back(word.text);
        return out;
    };
    // Before: words of the paragraph stand right of the new edge.
    const std::vector<Word> original = wordsIn(PopplerWords(source), box);
    int beyond = 0;
    for (const Word& word : original)
        beyond += word.x1 > edge + 1 ? 1 : 0;
    ASSERT_GT(beyond, 3);

    PdfTextCursor& cursor = page->GetTextCursor();
    const PdfTextCursor before = cursor;
    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(new PdfCompositeUndoRedoCmd());
    // The frame, recorded, then the paragraph flows into it and the paragraphs are stacked again.
    const PdfRect frame{box.x0, block->GetBBox().y0, edge, block->GetBBox().y1};
    std::unique_ptr<PdfTextSetBlockFixedRectCmd> setFrame(new PdfTextSetBlockFixedRectCmd(block));
    setFrame->oldRect = block->GetFixedRect();
    setFrame->newRect = frame;
    ASSERT_TRUE(DoSetBlockFixedRect(block, frame));
    composite->Append(setFrame.release());
    ASSERT_TRUE(paragraph.Relayout(cursor, index, *composite, PdfPoint{frame.x0, frame.y0},
                                   PdfPoint{frame.x1, frame.y1}));
    block->ApplyAdjustParagraphs(cursor, before, *composite);
    EXPECT_GT(paragraph.GetLineCount(), lines);
    for (int l = 0; l < paragraph.GetLineCount(); ++l)
        EXPECT_GE(paragraph.GetLine(l)->GetCharCount(), 1) << l;

    page->SetModified(true);
    fzdoctest::TempDir dir;
    const std::string narrowed = dir.File("narrowed.pdf");
    PdfSaveOptions options;
    ASSERT_TRUE(doc->Save(narrowed, options));
    EXPECT_TRUE(fzdoctest::QpdfChecks(narrowed));
    EXPECT_EQ(0, fzdoctest::Run({"pdfinfo", narrowed}).status);

    // Poppler's words over the paragraph's new box: none passes the edge but one wider than
    // the frame. Poppler's boxes are the font's, ours the glyphs' ink: 1 unit of slack.
    const std::vector<Word> inside = wordsIn(PopplerWords(narrowed), paragraph.GetBBox());
    for (const Word& word : inside) {
        if (word.x1 - word.x0 > edge - box.x0)
            continue;
        EXPECT_LE(word.x1, edge + 1) << word.text;
    }
    EXPECT_GT(inside.size(), 10u);
    // TeX parts its words by gaps, not blanks: the lines break between words, no word is cut
    // and none is glued to the next where a line ended.
    EXPECT_EQ(texts(original), texts(inside));

    // One step on the history; undo gives the page back as poppler reads it.
    page->PushUndoCommand(composite.release());
    folvane_undo_info info = FOLVANE_Undo(reinterpret_cast<folvane_document>(doc.get()));
    ASSERT_NE(nullptr, info);
    FOLVANE_DestroyUndoInfo(info);
    EXPECT_EQ(lines, block->GetParagraph(index)->GetLineCount());
    page->SetModified(true);
    const std::string undone = dir.File("undone.pdf");
    ASSERT_TRUE(doc->Save(undone, options));
    EXPECT_TRUE(fzdoctest::QpdfChecks(undone));
    EXPECT_EQ(PageText(source), PageText(undone));
}
