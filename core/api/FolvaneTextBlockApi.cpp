/*
 * Exposes the editing of a page's text blocks through plain C calls. Most entries check their
 * pointers and numbers first, then go through OnPage, which loads the page inside the guard and
 * hands it to a short body; EditFocused adds the turning of a yes or no into 1 or 0. Points and
 * rectangles arrive in device space, are worked on in rotated page space, and go back to device
 * space on the way out. The focus, caret and selection live in the page's text cursor, so that a
 * call that sets the focus comes before those that edit or read the selection.
 */
#include "FolvaneTextBlockApi.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextSelector.h"
#include "text/PdfTextStyle.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::DocOf;
using folvane::FolvaneGuarded;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextStyle;

namespace {

// Runs the body on the loaded page; the failure value for a null document, a page that cannot
// be loaded or an exception.
template <typename Result, typename Body>
Result OnPage(folvane_document doc, int32_t index, Result failure, Body&& body)
{
    // Tested before the guard, as the body turns the handle into a document without looking at it
    // again.
    if (!doc)
        return failure;
    return FolvaneGuarded<Result>(failure, [&]() -> Result {
        PdfDocument* document = DocOf(doc);
        PdfPage* page = document->LoadPage(index);
        // The failure value is chosen by the caller, as 0 is not the cautious answer everywhere:
        // FOLVANE_IsTextBlockEmpty gives 1 here.
        if (!page)
            return failure;
        // The body runs inside the guard too, so an exception thrown while editing also ends as
        // the failure value and does not cross the C interface.
        return body(*document, *page);
    });
}

bool Finite(float v)
{
    return std::isfinite(v);
}

// Rejects NaN and infinity before any geometry is computed: NaN compares false with everything, so
// a later range or hit test could not be relied on to catch it.
bool FinitePoint(const FOLVANE_POINT_s& p)
{
    return Finite(p.x) && Finite(p.y);
}

bool FiniteRect(const FOLVANE_DEVICE_RECT_F_s& r)
{
    return Finite(r.x0) && Finite(r.y0) && Finite(r.x1) && Finite(r.y1);
}

// One number that is not finite refuses the whole style, so a style is never applied in part. Both
// callers test this before the page is loaded.
bool FiniteStyle(const FOLVANE_TEXT_STYLE_s& s)
{
    return Finite(s.fontSize) && Finite(s.color.r) && Finite(s.color.g) && Finite(s.color.b) &&
           Finite(s.charScale) && Finite(s.charSpacing) && Finite(s.lineGap) && Finite(s.paragraphGap);
}

// Brings a device point into rotated page space, the space in which the page's text functions are
// given positions here. ToDevice is the way back for rectangles.
PdfPoint ToPage(const PdfPage& page, const FOLVANE_POINT_s& p)
{
    return page.DeviceToRotatedPoint(PdfPoint{p.x, p.y});
}

FOLVANE_DEVICE_RECT_F_s ToDevice(const PdfPage& page, const PdfRect& rect)
{
    return folvane::ConvertRectToApi(page.RotatedToDeviceRect(rect));
}

// The focused block's frame, in which the cursor's rectangles are; rotated space without one.
const folvane::PdfTextBlock* FocusedBlock(const PdfPage& page)
{
    // The index and the block list are read separately, so the index is held against both ends of
    // the list. With 3 blocks, 0 to 2 give a block, while -1 or 3 give null, which callers treat
    // as no focused block.
    const int32_t index = page.GetTextCursor().blockIndex;
    const std::vector<folvane::PdfTextBlock*>& blocks = page.GetTextBlocks();
    return index >= 0 && static_cast<size_t>(index) < blocks.size() ? blocks[static_cast<size_t>(index)] : nullptr;
}

// Selection rectangles must pass through here before ToDevice: they are stored in the focused
// block's frame, and converting them directly would misplace them when that frame is turned.
PdfRect CursorRectOnPage(const PdfPage& page, const PdfRect& rect)
{
    const folvane::PdfTextBlock* block = FocusedBlock(page);
    return block ? block->ToRotated(rect) : rect;
}

// The caret's ends go to the view one by one, so that a caret across a turned frame stands
// across the view too.
FOLVANE_TEXT_CURSOR_s CursorToApi(const PdfPage& page)
{
    const folvane::PdfTextCursor& cursor = page.GetTextCursor();
    FOLVANE_TEXT_CURSOR_s out = folvane::ConvertTextCursorToApi(page, cursor);
    const folvane::PdfTextBlock* block = FocusedBlock(page);
    // Without a focused block, or with a negative frame, the caret ends that the converter
    // produced are kept; only the other blocks have them computed again below.
    if (!block || block->GetFrame() < 0)
        return out;
    const PdfRect& caret = cursor.caretRect;
    // The caret is one vertical edge of its rectangle. With x0 = 10 and x1 = 16, character -2 puts
    // it at 10 and any other character at 16.
    const float x = cursor.caret.character == -2 ? caret.x0 : caret.x1;
    // The larger y is taken as the top, whichever way round the rectangle stores its edges: y
    // values 700 and 712 give a top at 712 and a bottom at 700. Each end is turned from the
    // block's frame into rotated space, then into device space.
    const PdfPoint top = page.RotatedToDevicePoint(block->ToRotated(PdfPoint{x, std::max(caret.y0, caret.y1)}));
    const PdfPoint bottom = page.RotatedToDevicePoint(block->ToRotated(PdfPoint{x, std::min(caret.y0, caret.y1)}));
    out.caretTop = FOLVANE_POINT_s{top.x, top.y};
    out.caretBottom = FOLVANE_POINT_s{bottom.x, bottom.y};
    return out;
}

// Packs the find options into the selector's flag word. Null options mean no flags at all, and a
// member counts only when it is exactly 1, so a value of 2 leaves its flag off.
uint32_t OptionWord(const FOLVANE_TEXT_FIND_OPTIONS_s* options)
{
    if (!options)
        return 0;
    uint32_t word = 0;
    if (options->wholeWord == 1)
        word |= folvane::PdfTextSelector::kWholeWord;
    if (options->matchCase == 1)
        word |= folvane::PdfTextSelector::kMatchCase;
    if (options->backward == 1)
        word |= folvane::PdfTextSelector::kBackward;
    return word;
}

// A flag of the interface: on only when exactly 1.
bool On(int32_t flag)
{
    return flag == 1;
}

// Gives 1 when the edit reports success and 0 otherwise. A page that cannot be loaded gives 0 as
// well, so the caller cannot tell it from a refused edit. Focus is not tested here; that is left
// to the page function that the edit calls.
template <typename Edit>
int32_t EditFocused(folvane_document doc, int32_t index, Edit&& edit)
{
    return OnPage<int32_t>(doc, index, 0, [&](PdfDocument&, PdfPage& page) -> int32_t { return edit(page) ? 1 : 0; });
}

size_t GlyphCount(const PdfPage& page)
{
    size_t count = 0;
    // A negative count is taken as 0: cast to size_t it would become a huge number and spoil the
    // limit that the replace-all loop builds on this sum.
    for (const folvane::PdfTextBlock* block : page.GetTextBlocks())
        count += static_cast<size_t>(std::max(block->GetCharCount(), 0));
    return count;
}

} // namespace

int32_t FOLVANE_GetTextBlockGranularity(folvane_document doc)
{
    // Runs outside the guard and loads no page; a null document gives 0.
    return doc ? DocOf(doc)->GetTextBlockGranularity() : 0;
}

void FOLVANE_SetTextBlockGranularity(folvane_document doc, int32_t granularity)
{
    if (!doc)
        return;
    FolvaneGuarded<int>(0, [&]() {
        PdfDocument* document = DocOf(doc);
        document->SetTextBlockGranularity(granularity);
        // The undo history is dropped on every call, even when the granularity given is the one
        // already set, so earlier edits can no longer be undone afterwards.
        if (folvane::PdfUndoRedoManager* undo = document->GetUndoRedoManager())
            undo->Clear();
        // The guard needs a result type; the value is thrown away.
        return 0;
    });
}

// Returns the number of blocks whether or not the buffer was filled, so a caller can ask with a
// null buffer first, then call again with enough room. 0 stands for a page without blocks as well
// as for a failure.
uint32_t FOLVANE_GetTextBlockRectList(folvane_document doc, int32_t index, FOLVANE_DEVICE_RECT_F_s* buffer,
                                      uint32_t capacity)
{
    return OnPage<uint32_t>(doc, index, 0, [&](PdfDocument&, PdfPage& page) -> uint32_t {
        const std::vector<PdfRect> rects = page.GetTextBlockRectList();
        if (rects.size() > UINT32_MAX)
            return 0;
        const uint32_t count = static_cast<uint32_t>(rects.size());
        // All or nothing: with 5 blocks and a capacity of 3, nothing is written and 5 is returned.
        if (buffer && capacity >= count) {
            for (uint32_t i = 0; i < count; ++i)
                buffer[i] = ToDevice(page, rects[i]);
        }
        return count;
    });
}

int32_t FOLVANE_GetTextBlockRectByIndex(folvane_document doc, int32_t index, int32_t block,
                                        FOLVANE_DEVICE_RECT_F_s* out)
{
    return OnPage<int32_t>(doc, index, 0, [&](PdfDocument&, PdfPage& page) -> int32_t {
        // The block number is not checked here, and 1 says only that the page was loaded. Callers
        // should take their numbers from the range that FOLVANE_GetTextBlockRectList counts.
        if (out)
            *out = ToDevice(page, page.GetTextBlockRectByIndex(block));
        return 1;
    });
}

int32_t FOLVANE_GetTextBlockIndexAtPos(folvane_document doc, int32_t index, const FOLVANE_POINT_s* point,
                                       int32_t* block)
{
    if (!point || !FinitePoint(*point))
        return 0;
    return OnPage<int32_t>(doc, index, 0, [&](PdfDocument&, PdfPage& page) -> int32_t {
        // This is more than a question: the block is found by moving the focus to the point, and
        // its number is then read from the cursor. A caller that had another block focused must
        // set that focus again.
        if (!page.FocusTextBlockAtPos(ToPage(page, *point)))
            return 0;
        if (block)
            *block = page.GetTextCursor().blockIndex;
        return 1;
    });
}

int32_t FOLVANE_IsTextBlockEmpty(folvane_document doc, int32_t index, int32_t block)
{
    // The failure value is 1, so a null document or a page that cannot be loaded reads as an empty
    // block.
    return OnPage<int32_t>(doc, index, 1, [&](PdfDocument&, PdfPage& page) -> int32_t {
        return page.IsTextBlockEmpty(block) ? 1 : 0;
    });
}

int32_t FOLVANE_AddTextBlockAtPos(folvane_document doc, int32_t index, const FOLVANE_POINT_s* point,
                                  const FOLVANE_TEXT_STYLE_s* style, int32_t* block)
{
    // The point may be null but the style may not; a point that is given must still be finite.
    if (!style || !FiniteStyle(*style) || (point && !FinitePoint(*point)))
        return 0;
    return OnPage<int32_t>(doc, index, 0, [&](PdfDocument&, PdfPage& page) -> int32_t {
        PdfTextStyle engineStyle = folvane::ConvertTextStyleFromApi(*style);
        // A missing point means the device origin, converted like any other point, so where it
        // falls on the page depends on the page's own conversion.
        const PdfPoint at = ToPage(page, point ? *point : FOLVANE_POINT_s{0, 0});
        const int added = page.AddTextBlockAtPos(engineStyle, at);
        // 0 is a valid block number, so only a negative result is a refusal. The caller's block
        // variable is then left untouched.
        if (added < 0)
            return 0;
        // A new block is a change of the page's text even before anything is typed into it.
        page.MarkTextEdited();
        if (block)
            *block = added;
        return 1;
    });
}

int32_t FOLVANE_DeleteTextBlock(folvane_document doc, int32_t index, int32_t block)
{
    // Unlike the style setters below, this names its block by number and does not depend on which
    // one is focused.
    return EditFocused(doc, index, [&](PdfPage& page) { return page.DeleteTextBlock(block) == 1; });
}

int32_t FOLVANE_UpdateTextBlockRect(folvane_document doc, int32_t index, const FOLVANE_DEVICE_RECT_F_s* rect)
{
    if (!rect || !FiniteRect(*rect))
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) {
        // The rectangle is converted first to the engine's type, then to rotated space. No block
        // number goes with it, so the page itself settles which block is meant.
        return page.UpdateTextBlockRect(page.DeviceToRotatedRect(folvane::ConvertRectFromApi(*rect))) == 1;
    });
}

int32_t FOLVANE_GetTextBlockCursor(folvane_document doc, int32_t index, FOLVANE_TEXT_CURSOR_s* out)
{
    // Gives 1 for any loaded page, also when no block is focused, so the result does not tell
    // whether a caret exists.
    return OnPage<int32_t>(doc, index, 0, [&](PdfDocument&, PdfPage& page) -> int32_t {
        if (out)
            *out = CursorToApi(page);
        return 1;
    });
}

int32_t FOLVANE_SetTextBlockFocus(folvane_document doc, int32_t index, const FOLVANE_POINT_s* point)
{
    if (!point || !FinitePoint(*point))
        return 0;
    // Uses the same focusing step as FOLVANE_GetTextBlockIndexAtPos, without reporting the block's
    // number.
    return EditFocused(doc, index, [&](PdfPage& page) { return page.FocusTextBlockAtPos(ToPage(page, *point)); });
}

int32_t FOLVANE_KillTextBlockFocus(folvane_document doc, int32_t index, int32_t block, int32_t keep)
{
    return EditFocused(doc, index, [&](PdfPage& page) {
        // The page reports nothing back here, so the answer is 1 once the page is loaded, whatever
        // block was named. The keep flag holds only when exactly 1.
        page.KillTextBlockFocus(block, On(keep));
        return true;
    });
}

int32_t FOLVANE_MoveTextBlockCursor(folvane_document doc, int32_t index, int32_t direction)
{
    return EditFocused(doc, index, [&](PdfPage& page) { return page.MoveTextBlockCursor(direction) == 1; });
}

int32_t FOLVANE_AddCharInTextBlock(folvane_document doc, int32_t index, int32_t codePoint)
{
    // Keeps to 1 through 0x10FFFF, the last Unicode code point. This also makes the cast to
    // unsigned below exact, as negative numbers are already gone.
    if (codePoint <= 0 || codePoint > 0x10FFFF)
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) {
        // A carriage return becomes a line break and is not inserted as a character. Other codes,
        // the line feed 10 among them, go through the ordinary character path.
        if (codePoint == 13)
            return page.AddLineBreakInTextBlock() == 1;
        return page.AddCharInTextBlock(static_cast<uint32_t>(codePoint)) == 1;
    });
}

int32_t FOLVANE_DeleteCharInTextBlock(folvane_document doc, int32_t index, int32_t direction)
{
    // The direction is handed on unchecked; the page decides which values it accepts.
    return EditFocused(doc, index, [&](PdfPage& page) { return page.DeleteCharInTextBlock(direction) == 1; });
}

int32_t FOLVANE_SetTextBlockFontName(folvane_document doc, int32_t index, const char* name)
{
    if (!name)
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockFontName(name) == 1; });
}

int32_t FOLVANE_SetTextBlockFontSize(folvane_document doc, int32_t index, float size)
{
    // Only NaN and infinity are stopped here. Zero and negative sizes reach the page, and its
    // answer decides; the scale, spacing and gap setters work the same way.
    if (!Finite(size))
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockFontSize(size) == 1; });
}

int32_t FOLVANE_SetTextBlockFontColor(folvane_document doc, int32_t index, const FOLVANE_RGB_s* color)
{
    // The three components must be finite, but they are not held to a range here.
    if (!color || !Finite(color->r) || !Finite(color->g) || !Finite(color->b))
        return 0;
    return EditFocused(doc, index,
                       [&](PdfPage& page) { return page.SetTextBlockFontColor(color->r, color->g, color->b) == 1; });
}

int32_t FOLVANE_SetTextBlockBold(folvane_document doc, int32_t index, int32_t on)
{
    // Anything but exactly 1 switches the style off, so a caller that passes -1 or 2 for true
    // removes it. The other on and off setters below follow the same rule.
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockBold(On(on)) == 1; });
}

int32_t FOLVANE_SetTextBlockItalic(folvane_document doc, int32_t index, int32_t on)
{
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockItalic(On(on)) == 1; });
}

int32_t FOLVANE_SetTextBlockUnderline(folvane_document doc, int32_t index, int32_t on)
{
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockUnderline(On(on)) == 1; });
}

int32_t FOLVANE_SetTextBlockStrikethrough(folvane_document doc, int32_t index, int32_t on)
{
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockStrikethrough(On(on)) == 1; });
}

int32_t FOLVANE_SetTextBlockSuperscript(folvane_document doc, int32_t index, int32_t on)
{
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockSuperscript(On(on)) == 1; });
}

int32_t FOLVANE_SetTextBlockSubscript(folvane_document doc, int32_t index, int32_t on)
{
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockSubscript(On(on)) == 1; });
}

int32_t FOLVANE_SetTextBlockCharScale(folvane_document doc, int32_t index, float scale)
{
    if (!Finite(scale))
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockCharScale(scale) == 1; });
}

int32_t FOLVANE_SetTextBlockCharSpacing(folvane_document doc, int32_t index, float spacing)
{
    if (!Finite(spacing))
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockCharSpacing(spacing) == 1; });
}

int32_t FOLVANE_UpdateTextBlockIndent(folvane_document doc, int32_t index, float delta)
{
    if (!Finite(delta))
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) { return page.UpdateTextBlockIndent(delta) == 1; });
}

int32_t FOLVANE_SetTextBlockAlignment(folvane_document doc, int32_t index, int32_t alignment)
{
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockAlignment(alignment) == 1; });
}

int32_t FOLVANE_SetTextBlockLineGap(folvane_document doc, int32_t index, float gap)
{
    if (!Finite(gap))
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockLineGap(gap) == 1; });
}

int32_t FOLVANE_SetTextBlockParagraphGap(folvane_document doc, int32_t index, float gap)
{
    if (!Finite(gap))
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) { return page.SetTextBlockParagraphGap(gap) == 1; });
}

int32_t FOLVANE_SetTextBlockTextStyle(folvane_document doc, int32_t index, const FOLVANE_TEXT_STYLE_s* style)
{
    // Refused as a whole before the page is loaded, so a bad number cannot leave the text with
    // half of the style.
    if (!style || !FiniteStyle(*style))
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) {
        return page.SetTextBlockTextStyle(folvane::ConvertTextStyleFromApi(*style)) == 1;
    });
}

int32_t FOLVANE_GetTextBlockSelectionLineCount(folvane_document doc, int32_t index)
{
    return OnPage<int32_t>(doc, index, 0, [&](PdfDocument&, PdfPage& page) -> int32_t {
        const size_t count = page.GetTextCursor().selectionRects.size();
        // Capped so that a larger count cannot turn negative in the signed result.
        return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
    });
}

int32_t FOLVANE_GetTextBlockSelectionLineRect(folvane_document doc, int32_t index, int32_t line,
                                              FOLVANE_DEVICE_RECT_F_s* out)
{
    return OnPage<int32_t>(doc, index, 0, [&](PdfDocument&, PdfPage& page) -> int32_t {
        const std::vector<PdfRect>& rects = page.GetTextCursor().selectionRects;
        if (line < 0 || static_cast<size_t>(line) >= rects.size())
            return 0;
        if (out)
            *out = ToDevice(page, CursorRectOnPage(page, rects[static_cast<size_t>(line)]));
        return 1;
    });
}

uint32_t FOLVANE_GetTextBlockSelectionLineUnicode(folvane_document doc, int32_t index, int32_t line,
                                                  int32_t* buffer, uint32_t capacity)
{
    return OnPage<uint32_t>(doc, index, 0, [&](PdfDocument&, PdfPage& page) -> uint32_t {
        // The text comes from a list of its own, apart from the rectangles, so the line number is
        // checked against this list's size.
        const std::vector<std::vector<uint32_t>>& lines = page.GetTextCursor().selectionCodePoints;
        if (line < 0 || static_cast<size_t>(line) >= lines.size())
            return 0;
        const std::vector<uint32_t>& text = lines[static_cast<size_t>(line)];
        if (text.size() > UINT32_MAX)
            return 0;
        const uint32_t count = static_cast<uint32_t>(text.size());
        // Counts are in code points, not bytes. With 12 code points and room for 10, nothing is
        // written and 12 is returned, so the caller can come back with a larger buffer.
        if (buffer && count > 0 && capacity >= count) {
            for (uint32_t i = 0; i < count; ++i)
                buffer[i] = static_cast<int32_t>(text[i]);
        }
        return count;
    });
}

int32_t FOLVANE_UpdateTextBlockSelectionAtPos(folvane_document doc, int32_t index, const FOLVANE_POINT_s* point)
{
    if (!point || !FinitePoint(*point))
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) {
        // The page returns no verdict that is used here: 1 means that the selection was updated,
        // not that it holds any text.
        page.UpdateTextBlockSelectionAtPos(ToPage(page, *point));
        return true;
    });
}

int32_t FOLVANE_UpdateTextBlockSelection(folvane_document doc, int32_t index, const FOLVANE_POINT_s* from,
                                         const FOLVANE_POINT_s* to)
{
    if (!from || !to || !FinitePoint(*from) || !FinitePoint(*to))
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) {
        // Both ends are converted on the same loaded page, so a selection made through this call
        // cannot span two pages.
        page.UpdateTextBlockSelection(ToPage(page, *from), ToPage(page, *to));
        return true;
    });
}

int32_t FOLVANE_DeleteTextBlockSelection(folvane_document doc, int32_t index)
{
    return EditFocused(doc, index, [&](PdfPage& page) { return page.DeleteTextBlockSelection() == 1; });
}

int32_t FOLVANE_ReplaceTextInTextBlock(folvane_document doc, int32_t index, const int32_t* text, uint32_t count)
{
    // The pointer is required even for an empty replacement: a valid pointer with a count of 0
    // passes, a null one does not.
    if (!text)
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) {
        return page.ReplaceTextInTextBlock(folvane::ConvertCodePointsFromApi(text, count));
    });
}

int32_t FOLVANE_FindTextInTextBlock(folvane_document doc, int32_t index, const int32_t* text, uint32_t count,
                                    const FOLVANE_TEXT_FIND_OPTIONS_s* options)
{
    // An empty search is refused, as there would be nothing to match.
    if (!text || count == 0)
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) {
        // The hit is remembered in the page's cursor, so a replacement that follows acts on it;
        // the replace-all loop below relies on this pairing.
        return page.FindTextInTextBlock(folvane::ConvertCodePointsFromApi(text, count), OptionWord(options));
    });
}

int32_t FOLVANE_ReplaceAllTextInTextBlock(folvane_document doc, int32_t index, const int32_t* text, uint32_t count,
                                          const int32_t* replacement, uint32_t replacementCount,
                                          const FOLVANE_TEXT_FIND_OPTIONS_s* options)
{
    // A null replacement is allowed only with a count of 0, which removes each hit.
    if (!text || count == 0 || (!replacement && replacementCount != 0))
        return 0;
    return OnPage<int32_t>(doc, index, 0, [&](PdfDocument& document, PdfPage& page) -> int32_t {
        const std::vector<uint32_t> search = folvane::ConvertCodePointsFromApi(text, count);
        const std::vector<uint32_t> with = folvane::ConvertCodePointsFromApi(replacement, replacementCount);
        const uint32_t word = OptionWord(options);
        // Every hit holds a glyph of the page as it was: more rounds than that means the
        // replacements are being found again.
        const size_t rounds = GlyphCount(page);
        // A hit left selected by an earlier find would start the search past it: every
        // occurrence on the page is replaced, wherever the cursor stands.
        page.GetTextCursor().findMatch = false;
        int32_t replaced = 0;
        // The second condition keeps the count within the signed result.
        for (size_t round = 0; round < rounds && replaced < INT32_MAX; ++round) {
            if (!page.FindTextInTextBlock(search, word))
                break;
            // A refused replacement is not counted but still uses up its round, so the loop ends
            // even if the same hit keeps coming back.
            if (page.ReplaceTextInTextBlock(with))
                ++replaced;
        }
        // The marks are set once, after the loop, and only when something changed: a search
        // without hits leaves the undo history and the document's edited state as they were. After
        // a successful run, earlier steps can no longer be undone.
        if (replaced > 0) {
            page.MarkTextEdited();
            if (folvane::PdfUndoRedoManager* undo = document.GetUndoRedoManager())
                undo->Clear();
            document.MarkEdited();
        }
        return replaced;
    });
}

int32_t FOLVANE_AddTextLinesInTextBlock(folvane_document doc, int32_t index, const int32_t* text, uint32_t count)
{
    if (!text)
        return 0;
    return EditFocused(doc, index, [&](PdfPage& page) {
        // The text is split into lines by the converter before the page sees it. As with a
        // replacement, a count of 0 passes but a null pointer does not.
        return page.AddTextLinesInTextBlock(folvane::ConvertTextLinesFromApi(text, count)) == 1;
    });
}
