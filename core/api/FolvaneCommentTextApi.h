#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// In-place editing of a free-text comment's text: focus, caret, typing, lines, selection and
// styles. The page is loaded and stays loaded (the focus and caret live in it). A null document
// or required pointer, a page that cannot be loaded, or an id that names no free text gives 0.
// Every edit that changes the text is one undo step and rebuilds the comment's appearance; an
// edit that fails or changes nothing records none. Flags are on only when they equal 1.

// The page's text cursor, whichever comment or text block holds the focus; out is optional.
FOLVANE_EXPORT int32_t FOLVANE_GetCommentCursor(folvane_document doc, int32_t page, FOLVANE_TEXT_CURSOR_s* out);
// The point is in device space.
FOLVANE_EXPORT int32_t FOLVANE_SetCommentFocus(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                               const FOLVANE_POINT_s* point);
FOLVANE_EXPORT int32_t FOLVANE_KillCommentFocus(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id);
FOLVANE_EXPORT int32_t FOLVANE_MoveCommentCursor(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                 FOLVANE_DIRECTION direction);
// A code point that names no character (0 or below, a surrogate, past U+10FFFF) gives 0 before
// the page is touched; 13 breaks the line.
FOLVANE_EXPORT int32_t FOLVANE_AddCharInComment(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                int32_t codePoint);
// forward 1 deletes the character after the caret, any other value the one before it.
FOLVANE_EXPORT int32_t FOLVANE_DeleteCharInComment(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   int32_t forward);
// Code point 10 ends a line (an empty one too); a last line is inserted only when it holds
// something. Refused (0) as a whole when any code point names no character or there are more
// than a free text may hold.
FOLVANE_EXPORT int32_t FOLVANE_AddTextLinesInComment(folvane_document doc, int32_t page,
                                                     const FOLVANE_OBJECT_ID_s* id, const int32_t* text,
                                                     uint32_t count);
// Styles of the selection (or of the caret). Sizes, scales, spacings and gaps must be finite.
FOLVANE_EXPORT int32_t FOLVANE_SetCommentFontName(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                  const char* name);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentFontSize(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                  float size);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentFontColor(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   const FOLVANE_RGB_s* color);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentBold(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                              int32_t on);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentItalic(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                int32_t on);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentUnderline(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   int32_t on);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentStrikethrough(folvane_document doc, int32_t page,
                                                       const FOLVANE_OBJECT_ID_s* id, int32_t on);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentSuperscript(folvane_document doc, int32_t page,
                                                     const FOLVANE_OBJECT_ID_s* id, int32_t on);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentSubscript(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   int32_t on);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentCharScale(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   float scale);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentCharSpacing(folvane_document doc, int32_t page,
                                                     const FOLVANE_OBJECT_ID_s* id, float spacing);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentAlignment(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                   FOLVANE_TEXT_ALIGNMENT alignment);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentLineGap(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                                 float gap);
FOLVANE_EXPORT int32_t FOLVANE_SetCommentParagraphGap(folvane_document doc, int32_t page,
                                                      const FOLVANE_OBJECT_ID_s* id, float gap);

// The selection of the page's text cursor, line by line. An index outside the lines gives 0
// and writes nothing.
FOLVANE_EXPORT int32_t FOLVANE_GetCommentSelectionLineCount(folvane_document doc, int32_t page);
// The line's rectangle in device space; out is optional.
FOLVANE_EXPORT int32_t FOLVANE_GetCommentSelectionLineRect(folvane_document doc, int32_t page, int32_t index,
                                                           FOLVANE_DEVICE_RECT_F_s* out);
// The number of code points of the line; they are copied only into an array that holds them all.
FOLVANE_EXPORT int32_t FOLVANE_GetCommentSelectionLineUnicode(folvane_document doc, int32_t page, int32_t index,
                                                              int32_t* codePoints, int32_t count);
// Selects from one device point to the other; 1 once the page is loaded, whether or not the id
// names a comment. Records no undo step.
FOLVANE_EXPORT int32_t FOLVANE_UpdateCommentSelection(folvane_document doc, int32_t page,
                                                      const FOLVANE_OBJECT_ID_s* id, const FOLVANE_POINT_s* from,
                                                      const FOLVANE_POINT_s* to);
FOLVANE_EXPORT int32_t FOLVANE_DeleteCommentSelection(folvane_document doc, int32_t page,
                                                      const FOLVANE_OBJECT_ID_s* id);
