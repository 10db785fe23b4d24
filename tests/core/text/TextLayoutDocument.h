#pragma once

// A page whose text objects are laid out as paragraphs of lines of runs, and one text block made
// of them by hand (no segmentation): Courier set as TeX sets it, `1 Tf` under a Tm scaled to
// 10, each glyph 6 units wide. Optionally the page is turned by /Rotate 90 and the text drawn
// turned back, so that it reads left to right in rotated page space as on the plain page.

#include <memory>
#include <string>
#include <vector>

#include "OnePageDocument.h"
#include "content/PdfPageObject.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

namespace texttest {

// Paragraphs of lines of runs. A run starting with '+' follows the previous one without a gap;
// other runs of a line start 120 units apart, with a virtual space between. A '|' inside a run
// is a word gap as TeX sets it: no blank glyph, a TJ kern of 333 (3.33 units). A line without
// runs is an empty line.
using TextLayout = std::vector<std::vector<std::vector<std::string>>>;

constexpr float kGlyphWidth = 6;
constexpr float kLeft = 72;
constexpr float kTop = 560;
constexpr float kRowHeight = 14;

inline float RowY(int row)
{
    return kTop - kRowHeight * static_cast<float>(row);
}

inline std::string TextLayoutContent(const TextLayout& layout, bool rotated)
{
    std::string content;
    int row = 0;
    for (const auto& paragraph : layout) {
        for (const auto& line : paragraph) {
            const float y = RowY(row++);
            float x = kLeft;
            for (size_t r = 0; r < line.size(); ++r) {
                std::string text = line[r];
                if (text[0] == '+')
                    text = text.substr(1);
                else
                    x = kLeft + 120 * static_cast<float>(r);
                // Displayed (x, y) of a page turned by 90 degrees is (612 - y, x) in PDF space.
                const std::string tm = rotated ? "0 10 -10 0 " + std::to_string(612 - y) + " " + std::to_string(x)
                                               : "10 0 0 10 " + std::to_string(x) + " " + std::to_string(y);
                std::string shown = "[(";
                float width = 0;
                for (char c : text) {
                    if (c == '|') {
                        shown += ") -333 (";
                        width += 3.33f;
                    } else {
                        shown += c;
                        width += kGlyphWidth;
                    }
                }
                const bool kerned = text.find('|') != std::string::npos;
                content += "BT /F1 1 Tf " + tm + " Tm " +
                           (kerned ? shown + ")] TJ" : "(" + text + ") Tj") + " ET\n";
                x += width;
            }
        }
        ++row;
    }
    return content;
}

class TextLayoutDocument : public pagetest::OnePageDocument {
public:
    explicit TextLayoutDocument(const TextLayout& layout, bool rotated = false)
        : OnePageDocument("layout.pdf", rotated ? "/MediaBox [0 0 612 792] /Rotate 90" : "/MediaBox [0 0 612 792]",
                          TextLayoutContent(layout, rotated), "<< /Font << /F1 5 0 R >> >>",
                          {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"})
    {
        if (!Page())
            return;
        std::vector<folvane::PdfPageObject*> objects;
        for (auto it = Page()->Begin(); it != Page()->End(); ++it) {
            if (*it && (*it)->AsText())
                objects.push_back(*it);
        }
        size_t next = 0;
        int row = 0;
        block.reset(new folvane::PdfTextBlock(Page()));
        for (const auto& paragraphRuns : layout) {
            auto* paragraph = new folvane::PdfTextParagraph();
            for (const auto& lineRuns : paragraphRuns) {
                auto* line = new folvane::PdfTextLine();
                folvane::PdfPageText* previous = nullptr;
                for (size_t r = 0; r < lineRuns.size() && next < objects.size(); ++r) {
                    auto* run = new folvane::PdfPageText(Page(), objects[next++]);
                    // Runs that stand apart get a virtual space between them, as segmentation
                    // gives them.
                    if (previous && lineRuns[r][0] != '+') {
                        if (folvane::PdfPageText* space = folvane::PdfPageText::CreateGapSpace(*previous, *run))
                            line->AppendRun(space);
                    }
                    line->AppendRun(run);
                    previous = run;
                }
                if (lineRuns.empty())
                    line->SetEmptyRect(folvane::PdfRect{kLeft, RowY(row) - 2, kLeft + 1, RowY(row) + 7});
                line->UpdateBBox();
                paragraph->AppendLine(line);
                ++row;
            }
            // (An empty line first in a paragraph gives way to the line after it.)
            paragraph->UpdateBBox();
            block->AppendParagraph(paragraph);
            ++row;
        }
        block->UpdateBBox();
        complete = next == objects.size();
    }

    std::unique_ptr<folvane::PdfTextBlock> block;
    bool complete = false;
};

} // namespace texttest
