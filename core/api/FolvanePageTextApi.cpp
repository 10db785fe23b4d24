/*
 * Builds a snapshot of a page's text and lets callers read it by line and glyph index. Creation
 * takes the lines from the document, maps each glyph box from the page's rotated space to device
 * space, and moves the result into a new object the caller must destroy. The getters read that
 * object alone, so they need no document.
 */
#include "FolvanePageTextApi.h"

#include <algorithm>
#include <vector>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneGuard.h"
#include "document/PdfDocument.h"
#include "text/PdfTextCharInfo.h"

using folvane::DocOf;

// The object behind a page-text handle: owns its copy of every line.
struct folvane_page_text_s {
    std::vector<std::vector<folvane::PdfTextCharInfo>> lines;
};

using folvane::FolvaneGuarded;

namespace {

// The sign is tested before the cast, since -1 would become a huge size_t. The returned pointer
// points into the handle and dies with it.
const std::vector<folvane::PdfTextCharInfo>* LineOf(folvane_page_text text, int32_t line)
{
    if (!text || line < 0 || static_cast<size_t>(line) >= text->lines.size())
        return nullptr;
    return &text->lines[static_cast<size_t>(line)];
}

} // namespace

folvane_page_text FOLVANE_CreatePageText(folvane_document doc, int32_t index)
{
    if (!doc)
        return nullptr;
    return FolvaneGuarded<folvane_page_text>(nullptr, [&]() -> folvane_page_text {
        const auto* document = folvane::DocOf(doc);
        std::vector<std::vector<folvane::PdfTextCharInfo>> lines = document->GetPageText(index);
        if (lines.empty())
            return nullptr;
        for (auto& line : lines) {
            // Glyphs are taken by reference so that the converted box replaces the old one in the
            // local copy.
            for (folvane::PdfTextCharInfo& glyph : line)
                glyph.box = document->RotatedToDeviceRect(index, glyph.box);
        }
        auto* text = new folvane_page_text_s();
        text->lines = std::move(lines);
        return text;
    });
}

void FOLVANE_DestroyPageText(folvane_page_text text)
{
    delete text;
}

int32_t FOLVANE_GetPageTextLineCount(folvane_page_text text)
{
    return text ? static_cast<int32_t>(std::min<size_t>(text->lines.size(), INT32_MAX)) : 0;
}

int32_t FOLVANE_GetPageTextLineGlyphCount(folvane_page_text text, int32_t line)
{
    const auto* glyphs = LineOf(text, line);
    return glyphs ? static_cast<int32_t>(std::min<size_t>(glyphs->size(), INT32_MAX)) : 0;
}

int32_t FOLVANE_GetPageTextGlyph(folvane_page_text text, int32_t line, int32_t glyph, FOLVANE_PAGE_TEXT_GLYPH_s* out)
{
    const auto* glyphs = LineOf(text, line);
    if (!glyphs || !out || glyph < 0 || static_cast<size_t>(glyph) >= glyphs->size())
        return 0;
    const folvane::PdfTextCharInfo& g = (*glyphs)[static_cast<size_t>(glyph)];
    // All eight entries are written: two code points fill 0 and 1 and clear 2 to 7, so nothing
    // stays from an earlier call.
    for (size_t i = 0; i < 8; ++i)
        out->unicode[i] = i < g.codePoints.size() ? g.codePoints[i] : 0;
    out->rect.x0 = g.box.x0;
    out->rect.y0 = g.box.y0;
    out->rect.x1 = g.box.x1;
    out->rect.y1 = g.box.y1;
    return 1;
}
