/*
 * Lets a C caller edit the text of a free-text comment in place and read back the caret and the
 * selection. Arguments that can be judged without the page are checked first; EditText or
 * OnLoadedPage then loads the page under an exception guard and runs a small lambda on it. Edits
 * go on to the page's free text editor, while the queries read the page's text cursor. Focus and
 * caret stay with the loaded page, so one call builds on the state the earlier ones left. Points
 * arrive in device space and are mapped to the page's rotated space before the editor sees them.
 */
#include "FolvaneCommentTextApi.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFreeTextEditor.h"
#include "api/FolvaneDocumentHandle.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "text/PdfRichText.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfTextCursor.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

using folvane::DocOf;
using folvane::FolvaneGuarded;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

// Runs the body on the loaded page (loading it when needed: the focus lives in it); the failure
// value for a null document, a page that cannot be loaded or an exception.
template <typename Result, typename Body>
Result OnLoadedPage(folvane_document doc, int32_t index, Result failure, Body&& body)
{
    if (!doc)
        return failure;
    // The load runs inside the guard too, so an exception thrown while loading gives the same
    // failure value as one thrown by the body.
    return FolvaneGuarded<Result>(failure, [&]() -> Result {
        PdfPage* page = DocOf(doc)->LoadPage(index);
        if (!page)
            return failure;
        return body(*page);
    });
}

// An edit of the comment's text: one undo step and a rebuilt appearance when it changed
// something (the page does both), 0 otherwise.
template <typename Edit>
int32_t EditText(folvane_document doc, int32_t index, const FOLVANE_OBJECT_ID_s* id, Edit&& edit)
{
    if (!id)
        return 0;
    // The comment is addressed by its object number alone; genNum is not passed on. The edit's
    // bool becomes 1 or 0 here, so the lambdas below need no result codes of their own.
    return OnLoadedPage<int32_t>(doc, index, 0, [&](PdfPage& page) -> int32_t { return edit(page, id->objNum) ? 1 : 0; });
}

bool On(int32_t flag)
{
    return flag == 1;
}

// NaN and both infinities fail, so neither can enter the editor as a size, gap, color or
// coordinate.
bool Finite(float v)
{
    return std::isfinite(v);
}

bool FinitePoint(const FOLVANE_POINT_s& p)
{
    return Finite(p.x) && Finite(p.y);
}

// The mapping belongs to the page, so callers convert inside their lambdas, once it is loaded, and
// test the raw point with FinitePoint before that.
PdfPoint ToPage(const PdfPage& page, const FOLVANE_POINT_s& p)
{
    return page.DeviceToRotatedPoint(PdfPoint{p.x, p.y});
}

// A Unicode scalar value: what a text string and the rich-text XML can hold.
bool IsCharacter(int32_t codePoint)
{
    // Zero is refused along with negatives. Around the surrogate gap, 0xD7FF passes, 0xD800 to
    // 0xDFFF fail and 0xE000 passes again.
    return codePoint > 0 && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
}

// The caller's code points as lines, or false when one names no character or they would not
// fit in a free text's text.
bool TextLinesOf(const int32_t* text, uint32_t count, std::vector<std::vector<uint32_t>>& lines)
{
    // As UTF-8, line ends included: the text a free text reads back is bounded so.
    size_t bytes = 0;
    // The size is summed before anything is converted, so a text that is too long is refused
    // without building lines, and lines stays untouched on false. For example 0x41 adds 1 byte,
    // 0xE9 adds 2, 0x20AC adds 3 and 0x1F600 adds 4, together 10. Testing inside the loop also
    // ends the scan at the first code point past the limit.
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t c = text[i];
        if (!IsCharacter(c))
            return false;
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes > folvane::PdfRichText::kMaxTextBytes)
            return false;
    }
    // The converter skips values outside the Unicode range, but the loop above has already refused
    // those, so here nothing gets lost from the caller's text.
    lines = folvane::ConvertTextLinesFromApi(text, count);
    return true;
}

// Saturates instead of wrapping, so a huge size never turns into a negative count.
int32_t CountOf(size_t n)
{
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

} // namespace

int32_t FOLVANE_GetCommentCursor(folvane_document doc, int32_t page, FOLVANE_TEXT_CURSOR_s* out)
{
    // Gives 1 whenever the page loads, whatever state the cursor is in; the focus has to be judged
    // from the record, not from the result.
    return OnLoadedPage<int32_t>(doc, page, 0, [&](PdfPage& p) -> int32_t {
        if (out)
            *out = folvane::ConvertTextCursorToApi(p, p.GetTextCursor());
        return 1;
    });
}

int32_t FOLVANE_SetCommentFocus(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                const FOLVANE_POINT_s* point)
{
    if (!point || !FinitePoint(*point))
        return 0;
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) {
        // A refused focus returns before the refresh, so the comment's appearance is rebuilt only
        // after the editor has accepted the point.
        if (!p.GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(number, ToPage(p, *point)))
            return false;
        p.GetAnnotManager()->RefreshCommentAppearance(number);
        return true;
    });
}

int32_t FOLVANE_KillCommentFocus(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id)
{
    // Takes the editor's own result: 0 also covers a comment for which it reports nothing to end.
    return EditText(doc, page, id, [](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->KillCommentFocus(number); });
}

int32_t FOLVANE_MoveCommentCursor(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                  FOLVANE_DIRECTION direction)
{
    // The editor answers with a number here, not a bool; the comparison makes any result other
    // than 1 a plain 0.
    return EditText(doc, page, id,
                    [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->MoveCommentCursor(number, direction) == 1; });
}

int32_t FOLVANE_AddCharInComment(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, int32_t codePoint)
{
    // Checked while the value is still signed, which makes the cast to uint32_t below lossless.
    if (!IsCharacter(codePoint))
        return 0;
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) {
        return p.GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(number, static_cast<uint32_t>(codePoint));
    });
}

int32_t FOLVANE_DeleteCharInComment(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, int32_t forward)
{
    // The editor's flag has the opposite sense, true for deleting backward. So forward 1 passes
    // false, while 0 or 2 passes true.
    return EditText(doc, page, id,
                    [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->DeleteCharInComment(number, !On(forward)); });
}

int32_t FOLVANE_AddTextLinesInComment(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                      const int32_t* text, uint32_t count)
{
    if (!text || !id)
        return 0;
    // Filled before the page is loaded, so a refused text leaves the page alone. The lambda below
    // borrows it by reference, which works because EditText finishes before this function returns.
    std::vector<std::vector<uint32_t>> lines;
    // Building the lines allocates memory outside EditText's guard, so it needs its own to keep an
    // exception from crossing the C boundary.
    if (!FolvaneGuarded<bool>(false, [&] { return TextLinesOf(text, count, lines); }))
        return 0;
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->AddTextLinesInComment(number, lines); });
}

int32_t FOLVANE_SetCommentFontName(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, const char* name)
{
    if (!name)
        return 0;
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) {
        // The name is repaired inside the lambda, so an exception from building the string is
        // caught by the guard as well.
        return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentFontName(number, folvane::WellFormedUtf8FromApi(name));
    });
}

int32_t FOLVANE_SetCommentFontSize(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, float size)
{
    // Only finiteness is tested here; whether a finite size is acceptable is left to the editor.
    if (!Finite(size))
        return 0;
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentFontSize(number, size); });
}

int32_t FOLVANE_SetCommentFontColor(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                    const FOLVANE_RGB_s* color)
{
    // One component that is not finite refuses the whole color, so the text never gets a partly
    // applied one.
    if (!color || !Finite(color->r) || !Finite(color->g) || !Finite(color->b))
        return 0;
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) {
        return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentFontColor(number, color->r, color->g, color->b);
    });
}

int32_t FOLVANE_SetCommentBold(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, int32_t on)
{
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentBold(number, On(on)); });
}

int32_t FOLVANE_SetCommentItalic(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, int32_t on)
{
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentItalic(number, On(on)); });
}

int32_t FOLVANE_SetCommentUnderline(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, int32_t on)
{
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentUnderline(number, On(on)); });
}

int32_t FOLVANE_SetCommentStrikethrough(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, int32_t on)
{
    return EditText(doc, page, id,
                    [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentStrikethrough(number, On(on)); });
}

int32_t FOLVANE_SetCommentSuperscript(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, int32_t on)
{
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentSuperscript(number, On(on)); });
}

int32_t FOLVANE_SetCommentSubscript(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, int32_t on)
{
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentSubscript(number, On(on)); });
}

int32_t FOLVANE_SetCommentCharScale(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, float scale)
{
    if (!Finite(scale))
        return 0;
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentCharScale(number, scale); });
}

int32_t FOLVANE_SetCommentCharSpacing(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, float spacing)
{
    if (!Finite(spacing))
        return 0;
    return EditText(doc, page, id,
                    [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentCharSpacing(number, spacing); });
}

int32_t FOLVANE_SetCommentAlignment(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                    FOLVANE_TEXT_ALIGNMENT alignment)
{
    return EditText(doc, page, id,
                    [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentAlignment(number, alignment); });
}

int32_t FOLVANE_SetCommentLineGap(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, float gap)
{
    if (!Finite(gap))
        return 0;
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentLineGap(number, gap); });
}

int32_t FOLVANE_SetCommentParagraphGap(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id, float gap)
{
    if (!Finite(gap))
        return 0;
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentParagraphGap(number, gap); });
}

int32_t FOLVANE_GetCommentSelectionLineCount(folvane_document doc, int32_t page)
{
    // Counts the selection's rectangles, the same list GetCommentSelectionLineRect indexes, so its
    // valid indices run from 0 to this count minus 1.
    return OnLoadedPage<int32_t>(doc, page, 0,
                                 [](PdfPage& p) { return CountOf(p.GetTextCursor().selectionRects.size()); });
}

int32_t FOLVANE_GetCommentSelectionLineRect(folvane_document doc, int32_t page, int32_t index,
                                            FOLVANE_DEVICE_RECT_F_s* out)
{
    return OnLoadedPage<int32_t>(doc, page, 0, [&](PdfPage& p) -> int32_t {
        const std::vector<PdfRect> rects = p.GetTextCursor().selectionRects;
        // The sign is tested first because a negative index cast to size_t would become a huge
        // number.
        if (index < 0 || static_cast<size_t>(index) >= rects.size())
            return 0;
        if (out)
            *out = folvane::ConvertRectToApi(p.RotatedToDeviceRect(rects[static_cast<size_t>(index)]));
        return 1;
    });
}

int32_t FOLVANE_GetCommentSelectionLineUnicode(folvane_document doc, int32_t page, int32_t index, int32_t* codePoints,
                                               int32_t count)
{
    return OnLoadedPage<int32_t>(doc, page, 0, [&](PdfPage& p) -> int32_t {
        const std::vector<std::vector<uint32_t>> lines = p.GetTextCursor().selectionCodePoints;
        if (index < 0 || static_cast<size_t>(index) >= lines.size())
            return 0;
        // Refers into the local copy above, which lives until the lambda returns.
        const std::vector<uint32_t>& line = lines[static_cast<size_t>(index)];
        const int32_t n = CountOf(line.size());
        // All or nothing: a line of 5 code points with count 4 returns 5 and writes nothing, so a
        // caller can ask for the length with a null array and call again. An empty line returns 0,
        // just like an index out of range.
        if (codePoints && n > 0 && count >= n) {
            for (int32_t i = 0; i < n; ++i)
                codePoints[i] = static_cast<int32_t>(line[static_cast<size_t>(i)]);
        }
        return n;
    });
}

int32_t FOLVANE_UpdateCommentSelection(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id,
                                       const FOLVANE_POINT_s* from, const FOLVANE_POINT_s* to)
{
    if (!from || !to || !FinitePoint(*from) || !FinitePoint(*to))
        return 0;
    return EditText(doc, page, id, [&](PdfPage& p, int32_t number) {
        // The editor's outcome is not looked at, so the result says only that the arguments were
        // usable and the page was loaded.
        p.GetAnnotManager()->GetFreeTextEditor()->UpdateCommentSelection(number, ToPage(p, *from), ToPage(p, *to));
        return true;
    });
}

int32_t FOLVANE_DeleteCommentSelection(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* id)
{
    return EditText(doc, page, id, [](PdfPage& p, int32_t number) { return p.GetAnnotManager()->GetFreeTextEditor()->DeleteCommentSelection(number); });
}
