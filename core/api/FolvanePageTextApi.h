#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// A page's text as lines of glyphs, each with up to eight code points and its rectangle in
// device space. The handle is a snapshot: it stays as made while the page is edited, turned or
// unloaded, and is released with FOLVANE_DestroyPageText.

// Null for a null document, an index without page, or a page without text.
FOLVANE_EXPORT folvane_page_text FOLVANE_CreatePageText(folvane_document doc, int32_t index);
FOLVANE_EXPORT void FOLVANE_DestroyPageText(folvane_page_text text);
FOLVANE_EXPORT int32_t FOLVANE_GetPageTextLineCount(folvane_page_text text);
// 0 for an index outside the lines.
FOLVANE_EXPORT int32_t FOLVANE_GetPageTextLineGlyphCount(folvane_page_text text, int32_t line);
// 1 after filling out; code points beyond the eighth are left out, unused entries are 0.
FOLVANE_EXPORT int32_t FOLVANE_GetPageTextGlyph(folvane_page_text text, int32_t line, int32_t glyph,
                                                FOLVANE_PAGE_TEXT_GLYPH_s* out);
