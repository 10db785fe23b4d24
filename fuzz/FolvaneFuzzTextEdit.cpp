// Fuzz target of text editing: the text blocks of the first pages (focus, typing, deleting,
// styles, selections, find and replace, new blocks) and the rich text of free-text comments
// (focus, typing, styles, selections), with undo and redo, chosen by the input's last bytes.
// Nothing is drawn or saved.

#include "FuzzSteps.h"

using namespace fuzzsteps;

namespace {

// Code points without a terminator, so each call passes a length and can use a slice: kWord + 1
// with length 3 is "uzz".
const int32_t kWord[] = {'f', 'u', 'z', 'z'};
// Each step lays a block or a free text out again (three edits in it): a few per input.
constexpr int kEditSteps = 3;

// The centre of a rectangle, used to aim the focus inside a block rather than at its edge.
FOLVANE_POINT_s PointIn(const FOLVANE_DEVICE_RECT_F_s& r)
{
    return FOLVANE_POINT_s{0.5f * (r.x0 + r.x1), 0.5f * (r.y0 + r.y1)};
}

// Focuses a block, makes three edits on it and gives the focus up. The point starts out random and
// moves to the centre of block v % n when the page has blocks.
void TextBlockEdit(folvane_document doc, int32_t page, Selector& selector, uint32_t v)
{
    // A null list asks for the number of blocks alone.
    const uint32_t n = FOLVANE_GetTextBlockRectList(doc, page, nullptr, 0);
    FOLVANE_POINT_s at{selector.Between(0, 600), selector.Between(0, 800)};
    // Zero blocks would divide by zero below. Beyond 100000, or when the rectangle is not given,
    // the random point stays.
    if (n > 0 && n <= 100000) {
        FOLVANE_DEVICE_RECT_F_s r;
        if (FOLVANE_GetTextBlockRectByIndex(doc, page, static_cast<int32_t>(v % n), &r))
            at = PointIn(r);
    }
    // One value in eight first adds a block at the point, which lies over an existing block if one
    // was picked above. With v = 1 the shifted value is 0 and a block is added.
    if ((v >> 3) % 8 == 0) {
        int32_t index = -1;
        FOLVANE_TEXT_STYLE_s style{};
        std::snprintf(style.fontName, sizeof style.fontName, "%s", "Helvetica");
        style.fontSize = 12;
        FOLVANE_AddTextBlockAtPos(doc, page, &at, &style, &index);
    }
    // The edits below name a document and a page but no block, so they rely on this focus. Without
    // it the step ends.
    if (!FOLVANE_SetTextBlockFocus(doc, page, &at))
        return;
    FOLVANE_TEXT_CURSOR_s cursor;
    FOLVANE_GetTextBlockCursor(doc, page, &cursor);
    for (int i = 0; i < 3; ++i) {
        const uint32_t w = selector.Next();
        switch (w % 16) {
        // As w is a multiple of 16 here, the offset is even: w = 32 gives 6, the letter g.
        case 0: FOLVANE_AddCharInTextBlock(doc, page, 'a' + static_cast<int32_t>(w % 26)); break;
        // Choices inside a case use the bits above the four that selected it. The shift also keeps
        // the cast from turning negative.
        case 1: FOLVANE_DeleteCharInTextBlock(doc, page, static_cast<int32_t>(w >> 4) % 2); break;
        case 2: FOLVANE_MoveTextBlockCursor(doc, page, static_cast<int32_t>(w >> 4) % 8); break;
        case 3: FOLVANE_SetTextBlockBold(doc, page, static_cast<int32_t>(w >> 4) % 2); break;
        case 4: FOLVANE_SetTextBlockItalic(doc, page, static_cast<int32_t>(w >> 4) % 2); break;
        case 5: FOLVANE_SetTextBlockFontSize(doc, page, selector.Between(-10, 200)); break;
        case 6: FOLVANE_SetTextBlockFontName(doc, page, (w >> 4) % 2 ? "Helvetica" : "Courier-Bold"); break;
        case 7: FOLVANE_SetTextBlockCharSpacing(doc, page, selector.Between(-5, 20)); break;
        case 8: FOLVANE_SetTextBlockAlignment(doc, page, static_cast<int32_t>(w >> 4) % 5); break;
        case 9: FOLVANE_SetTextBlockLineGap(doc, page, selector.Between(-5, 50)); break;
        case 10: {
            // Drags from the focus point to one at most 100 across and 50 up or down.
            const FOLVANE_POINT_s to{at.x + selector.Between(-100, 100), at.y + selector.Between(-50, 50)};
            FOLVANE_UpdateTextBlockSelection(doc, page, &at, &to);
            const int32_t lines = FOLVANE_GetTextBlockSelectionLineCount(doc, page);
            int32_t unicode[64];
            // Reads at most 8 lines, each into a buffer of 64 codes, however long the selection
            // is.
            for (int32_t l = 0; l < lines && l < 8; ++l) {
                FOLVANE_DEVICE_RECT_F_s r;
                FOLVANE_GetTextBlockSelectionLineRect(doc, page, l, &r);
                FOLVANE_GetTextBlockSelectionLineUnicode(doc, page, l, unicode, 64);
            }
            // Deletion comes after the reads, while the selection still has lines to report.
            if ((w >> 4) % 2)
                FOLVANE_DeleteTextBlockSelection(doc, page);
            break;
        }
        case 11: FOLVANE_ReplaceTextInTextBlock(doc, page, kWord, 4); break;
        case 12: {
            FOLVANE_TEXT_FIND_OPTIONS_s options{};
            FOLVANE_FindTextInTextBlock(doc, page, kWord, 2, &options);
            // Passes "f" and then "uzz", so the two texts differ in length and the line has to be
            // laid out with more characters.
            FOLVANE_ReplaceAllTextInTextBlock(doc, page, kWord, 1, kWord + 1, 3, &options);
            break;
        }
        case 13: FOLVANE_AddTextLinesInTextBlock(doc, page, kWord, 4); break;
        case 14: FOLVANE_UpdateTextBlockIndent(doc, page, selector.Between(-30, 30)); break;
        default: FOLVANE_SetTextBlockSuperscript(doc, page, static_cast<int32_t>(w >> 4) % 2); break;
        }
    }
    // Gives the focus up before the next step, which may pick another page or a comment.
    FOLVANE_KillTextBlockFocus(doc, page, -1, static_cast<int32_t>(v >> 5) % 2);
}

// Works as the text block step does, but on a comment, which the edits name by id. The comment is
// taken from the page's list or newly added.
void FreeTextEdit(folvane_document doc, int32_t page, Selector& selector, uint32_t v)
{
    std::vector<FOLVANE_OBJECT_ID_s> ids = CommentIds(doc, page);
    // The empty list is handled first because the modulo would divide by zero. The kind of the
    // picked comment is not looked at here; the focus call below decides whether it can be edited.
    FOLVANE_OBJECT_ID_s id = ids.empty() ? FOLVANE_OBJECT_ID_s{0, 0} : ids[v % ids.size()];
    if (ids.empty() || (v >> 3) % 8 == 0) {
        // A free text of our own to type into (its appearance costs a layout).
        FOLVANE_COMMENT_INFO_s info{};
        info.kind = FOLVANE_COMMENT_FREE_TEXT;
        info.rect = SmallRect(v);
        info.color = FOLVANE_RGB_s{0, 0, 1};
        info.opacity = 1;
        info.iconIndex = -1;
        info.contents = "fuzz text";
        std::snprintf(info.textStyle.fontName, sizeof info.textStyle.fontName, "%s", "Helvetica");
        info.textStyle.fontSize = 10;
        // The new id is read from the same structure after the call. If adding fails, id stays the
        // picked comment, or zero when the page had none.
        if (FOLVANE_AddComment(doc, page, &info))
            id = info.id;
    }
    FOLVANE_POINT_s at{0, 0};
    // A comment that does not take the focus ends the step before any edit.
    if (!FOLVANE_SetCommentFocus(doc, page, &id, &at))
        return;
    FOLVANE_TEXT_CURSOR_s cursor;
    FOLVANE_GetCommentCursor(doc, page, &cursor);
    for (int i = 0; i < 3; ++i) {
        const uint32_t w = selector.Next();
        switch (w % 12) {
        case 0: FOLVANE_AddCharInComment(doc, page, &id, 'a' + static_cast<int32_t>(w % 26)); break;
        case 1: FOLVANE_DeleteCharInComment(doc, page, &id, static_cast<int32_t>(w >> 4) % 2); break;
        case 2: FOLVANE_MoveCommentCursor(doc, page, &id, static_cast<FOLVANE_DIRECTION>((w >> 4) % 4)); break;
        case 3: FOLVANE_SetCommentBold(doc, page, &id, static_cast<int32_t>(w >> 4) % 2); break;
        case 4: FOLVANE_SetCommentFontSize(doc, page, &id, selector.Between(-10, 200)); break;
        case 5: FOLVANE_SetCommentFontName(doc, page, &id, "Times-Roman"); break;
        case 6: FOLVANE_AddTextLinesInComment(doc, page, &id, kWord, 4); break;
        case 7: FOLVANE_SetCommentAlignment(doc, page, &id, static_cast<FOLVANE_TEXT_ALIGNMENT>((w >> 4) % 3)); break;
        case 8: FOLVANE_SetCommentCharScale(doc, page, &id, selector.Between(-1, 5)); break;
        case 9: {
            // The selection starts at the same origin as the focus and ends at a random point up
            // to 300 away on each axis.
            const FOLVANE_POINT_s from{0, 0}, to{selector.Between(0, 300), selector.Between(0, 300)};
            FOLVANE_UpdateCommentSelection(doc, page, &id, &from, &to);
            const int32_t lines = FOLVANE_GetCommentSelectionLineCount(doc, page);
            int32_t unicode[64];
            for (int32_t l = 0; l < lines && l < 8; ++l) {
                FOLVANE_DEVICE_RECT_F_s r;
                FOLVANE_GetCommentSelectionLineRect(doc, page, l, &r);
                FOLVANE_GetCommentSelectionLineUnicode(doc, page, l, unicode, 64);
            }
            // One bit of w decides whether the selected text is deleted or just read.
            if ((w >> 4) % 2)
                FOLVANE_DeleteCommentSelection(doc, page, &id);
            break;
        }
        case 10: FOLVANE_SetCommentUnderline(doc, page, &id, static_cast<int32_t>(w >> 4) % 2); break;
        default: FOLVANE_SetCommentLineGap(doc, page, &id, selector.Between(-5, 50)); break;
        }
    }
    FOLVANE_KillCommentFocus(doc, page, &id);
}

} // namespace

// Runs a few steps on one document, so later edits, undo and redo meet the state left by earlier
// ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    folvane_document doc = OpenInput(data, size);
    if (!doc)
        return 0;
    if (FOLVANE_GetPageCount(doc) > 0) {
        Selector selector(data, size);
        // Sets a granularity from 1 to 5 once, before any block is listed or focused.
        FOLVANE_SetTextBlockGranularity(doc, 1 + static_cast<int32_t>(selector.Next() % 5));
        for (int step = 0; step < kEditSteps; ++step) {
            const uint32_t v = selector.Next();
            const int32_t page = PageOf(doc, v);
            // Three values in five go to text blocks, one to comments and one to undo or redo.
            // With v = 13 a comment is edited, an existing one if the page has any.
            switch (v % 5) {
            case 0:
            case 1:
            case 2: TextBlockEdit(doc, page, selector, v); break;
            case 3: FreeTextEdit(doc, page, selector, v); break;
            // Bit 3 of v picks redo when set and undo when clear, and the returned information is
            // destroyed at once.
            default: FOLVANE_DestroyUndoInfo((v >> 3) % 2 ? FOLVANE_Redo(doc) : FOLVANE_Undo(doc)); break;
            }
        }
    }
    FOLVANE_CloseDoc(doc);
    return 0;
}
