#pragma once

// Reading a text block back as text in tests.

#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "content/PdfTextObject.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

namespace texttest {

inline std::string Utf8(const std::vector<uint32_t>& codePoints)
{
    std::string out;
    for (uint32_t u : codePoints) {
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// The block's text in UTF-8: runs joined by ' ', paragraphs by '|'; a virtual space is one ' '
// in place of the joins at its sides.
inline std::string BlockText(const folvane::PdfTextBlock& block)
{
    std::vector<uint32_t> text;
    for (int p = 0; p < block.GetParagraphCount(); ++p) {
        if (p > 0)
            text.push_back('|');
        const folvane::PdfTextParagraph* paragraph = block.GetParagraph(p);
        bool joined = false;
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            const folvane::PdfTextLine* line = paragraph->GetLine(l);
            for (int r = 0; r < line->GetRunCount(); ++r) {
                const folvane::PdfPageText* run = line->GetRun(r);
                if (run->IsVirtualSpace()) {
                    text.push_back(' ');
                    joined = false;
                    continue;
                }
                if (joined)
                    text.push_back(' ');
                joined = true;
                for (int32_t u : run->GetCodePoints(0, run->GetCharCount() - 1))
                    text.push_back(static_cast<uint32_t>(u));
            }
        }
    }
    return Utf8(text);
}

inline const folvane::PdfPageText* RunOf(const folvane::PdfTextBlock& block, int paragraph, int line, int run)
{
    return block.GetParagraph(paragraph)->GetLine(line)->GetRun(run);
}

// The first paragraph of the page's blocks that `accept` takes, as (block, paragraph index);
// (null, -1) when none does.
template <typename Accept>
std::pair<folvane::PdfTextBlock*, int> FindParagraph(folvane::PdfPage& page, Accept accept)
{
    for (folvane::PdfTextBlock* block : page.GetTextBlocks()) {
        for (int p = 0; p < block->GetParagraphCount(); ++p) {
            if (accept(*block->GetParagraph(p)))
                return {block, p};
        }
    }
    return {nullptr, -1};
}

} // namespace texttest
