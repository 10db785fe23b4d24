#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// Editing a page's text in place through its text blocks. Points and rectangles are in device
// space; text goes in and out as 32-bit code points with a count (negative values and those
// above U+10FFFF are dropped). Each function takes the document and a 0-based page index
// (the granularity pair aside); a null document, a page that cannot be loaded, a null required
// pointer or a value that is not finite give the failure value (0 unless said) with nothing
// changed. An edit that changes nothing returns 1 but leaves no undo step.

FOLVANE_EXPORT int32_t FOLVANE_GetTextBlockGranularity(folvane_document doc);
// Rebuilds the blocks of the loaded pages for a new value; clears the undo history always.
FOLVANE_EXPORT void FOLVANE_SetTextBlockGranularity(folvane_document doc, int32_t granularity);

// The number of blocks; the rectangles are written only when the buffer holds them all. An
// empty block is the zero rectangle of the page converted.
FOLVANE_EXPORT uint32_t FOLVANE_GetTextBlockRectList(folvane_document doc, int32_t page,
                                                     FOLVANE_DEVICE_RECT_F_s* buffer, uint32_t capacity);
FOLVANE_EXPORT int32_t FOLVANE_GetTextBlockRectByIndex(folvane_document doc, int32_t page, int32_t index,
                                                       FOLVANE_DEVICE_RECT_F_s* out);
// Focuses the smallest block under the point and writes its index; 0 (no focus) for a miss.
FOLVANE_EXPORT int32_t FOLVANE_GetTextBlockIndexAtPos(folvane_document doc, int32_t page,
                                                      const FOLVANE_POINT_s* point, int32_t* index);
// 1 also for an invalid index, a null document or an unloadable page.
FOLVANE_EXPORT int32_t FOLVANE_IsTextBlockEmpty(folvane_document doc, int32_t page, int32_t index);
// A null point is the device origin. An empty font name becomes Courier, a size <= 0 twelve.
FOLVANE_EXPORT int32_t FOLVANE_AddTextBlockAtPos(folvane_document doc, int32_t page, const FOLVANE_POINT_s* point,
                                                 const FOLVANE_TEXT_STYLE_s* style, int32_t* index);
FOLVANE_EXPORT int32_t FOLVANE_DeleteTextBlock(folvane_document doc, int32_t page, int32_t index);
// Moves the focused block (size kept within a unit) or frames it; 0 for a change under a unit.
FOLVANE_EXPORT int32_t FOLVANE_UpdateTextBlockRect(folvane_document doc, int32_t page,
                                                   const FOLVANE_DEVICE_RECT_F_s* rect);
FOLVANE_EXPORT int32_t FOLVANE_GetTextBlockCursor(folvane_document doc, int32_t page, FOLVANE_TEXT_CURSOR_s* out);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockFocus(folvane_document doc, int32_t page, const FOLVANE_POINT_s* point);
// keep == 1 keeps a find hit as the cursor.
FOLVANE_EXPORT int32_t FOLVANE_KillTextBlockFocus(folvane_document doc, int32_t page, int32_t index, int32_t keep);
FOLVANE_EXPORT int32_t FOLVANE_MoveTextBlockCursor(folvane_document doc, int32_t page, int32_t direction);
// 13 is Enter; 0 or less gives 0.
FOLVANE_EXPORT int32_t FOLVANE_AddCharInTextBlock(folvane_document doc, int32_t page, int32_t codePoint);
// 1 deletes after the caret, any other value before it.
FOLVANE_EXPORT int32_t FOLVANE_DeleteCharInTextBlock(folvane_document doc, int32_t page, int32_t direction);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockFontName(folvane_document doc, int32_t page, const char* name);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockFontSize(folvane_document doc, int32_t page, float size);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockFontColor(folvane_document doc, int32_t page, const FOLVANE_RGB_s* color);
// Flags are on only when exactly 1.
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockBold(folvane_document doc, int32_t page, int32_t on);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockItalic(folvane_document doc, int32_t page, int32_t on);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockUnderline(folvane_document doc, int32_t page, int32_t on);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockStrikethrough(folvane_document doc, int32_t page, int32_t on);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockSuperscript(folvane_document doc, int32_t page, int32_t on);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockSubscript(folvane_document doc, int32_t page, int32_t on);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockCharScale(folvane_document doc, int32_t page, float scale);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockCharSpacing(folvane_document doc, int32_t page, float spacing);
// The indent changes by delta.
FOLVANE_EXPORT int32_t FOLVANE_UpdateTextBlockIndent(folvane_document doc, int32_t page, float delta);
// FOLVANE_TEXT_ALIGNMENT.
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockAlignment(folvane_document doc, int32_t page, int32_t alignment);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockLineGap(folvane_document doc, int32_t page, float gap);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockParagraphGap(folvane_document doc, int32_t page, float gap);
FOLVANE_EXPORT int32_t FOLVANE_SetTextBlockTextStyle(folvane_document doc, int32_t page,
                                                     const FOLVANE_TEXT_STYLE_s* style);

FOLVANE_EXPORT int32_t FOLVANE_GetTextBlockSelectionLineCount(folvane_document doc, int32_t page);
FOLVANE_EXPORT int32_t FOLVANE_GetTextBlockSelectionLineRect(folvane_document doc, int32_t page, int32_t index,
                                                             FOLVANE_DEVICE_RECT_F_s* out);
// The number of code points of the selected line; copied only when the buffer holds them all.
FOLVANE_EXPORT uint32_t FOLVANE_GetTextBlockSelectionLineUnicode(folvane_document doc, int32_t page,
                                                                 int32_t index, int32_t* buffer, uint32_t capacity);
// Selects the word under the point, focusing the block there when none has the focus.
FOLVANE_EXPORT int32_t FOLVANE_UpdateTextBlockSelectionAtPos(folvane_document doc, int32_t page,
                                                             const FOLVANE_POINT_s* point);
FOLVANE_EXPORT int32_t FOLVANE_UpdateTextBlockSelection(folvane_document doc, int32_t page,
                                                        const FOLVANE_POINT_s* from, const FOLVANE_POINT_s* to);
FOLVANE_EXPORT int32_t FOLVANE_DeleteTextBlockSelection(folvane_document doc, int32_t page);
// Replaces the current find hit and selects the new text.
FOLVANE_EXPORT int32_t FOLVANE_ReplaceTextInTextBlock(folvane_document doc, int32_t page, const int32_t* text,
                                                      uint32_t count);
// The next hit from the current one on becomes the selection; a null options pointer is all off.
FOLVANE_EXPORT int32_t FOLVANE_FindTextInTextBlock(folvane_document doc, int32_t page, const int32_t* text,
                                                   uint32_t count, const FOLVANE_TEXT_FIND_OPTIONS_s* options);
// The number of replacements; at least one clears the undo history. A null replacement with a
// count of 0 is the empty text.
FOLVANE_EXPORT int32_t FOLVANE_ReplaceAllTextInTextBlock(folvane_document doc, int32_t page, const int32_t* text,
                                                         uint32_t count, const int32_t* replacement,
                                                         uint32_t replacementCount,
                                                         const FOLVANE_TEXT_FIND_OPTIONS_s* options);
// Code point 10 ends a line; inserted at the caret as one undo step.
FOLVANE_EXPORT int32_t FOLVANE_AddTextLinesInTextBlock(folvane_document doc, int32_t page, const int32_t* text,
                                                       uint32_t count);
