#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/PdfGlyphItem.h"
#include "text/PdfTextCursor.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfCompositeUndoRedoCmd;
class PdfFont;
class PdfTextPage;
class PdfPageObject;
class PdfPageObjectHolder;
class PdfPageText;
class PdfTextBlock;
class PdfTextLine;

// One paragraph of a text block: its lines top to bottom; a new one holds one empty line.
class PdfTextParagraph {
public:
    explicit PdfTextParagraph(PdfTextBlock* owner = nullptr);
    PdfTextParagraph(const PdfTextParagraph&) = delete;
    PdfTextParagraph& operator=(const PdfTextParagraph&) = delete;
    ~PdfTextParagraph();

    // The block that holds the paragraph (not owned); the block sets it when it takes one.
    PdfTextBlock* GetOwner() const { return m_owner; }
    void SetOwner(PdfTextBlock* owner) { m_owner = owner; }

    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    PdfTextLine* GetLine(int index) const;
    // Never null: a paragraph always has a line.
    PdfTextLine* GetFirstLine() const { return m_lines.front(); }
    PdfTextLine* GetLastLine() const { return m_lines.back(); }
    // Takes the line; a paragraph that held only its empty line drops that one first.
    void AppendLine(PdfTextLine* line);
    // Deletes the lines without runs, keeping one line.
    void RemoveEmptyLines();
    // One line without runs.
    bool IsEmpty() const;
    const PdfRect& GetBBox() const { return m_bbox; }
    void UpdateBBox();
    // The union of the lines' boxes as they stand, for an edit that brought the boxes of the
    // lines it touched up to date itself: costs the lines, not their runs.
    void UniteLineBoxes();
    // Only for an empty paragraph: where its caret and typed text go.
    void SetEmptyRect(const PdfRect& rect);
    // Edit marks of the runs and their line paths, set while the block has the focus.
    void BeginEdit();
    void EndEdit();
    // Every line erases what the rectangle covers; boxes are left to the caller.
    void EraseInRect(const PdfRect& rect);
    // The widest first glyph of any run (virtual spaces aside), at least 1 (the bound of the
    // indent).
    float GetWidestFirstGlyph() const;
    // The first line's origin; the pen after the text (the last line's origin when it is empty).
    PdfPoint GetStartPoint() const;
    PdfPoint GetEndPoint() const;
    // The text object of the run before (line, run): run - 1, else the last run of the nearest
    // earlier line with runs; null when there is none.
    PdfPageObject* GetObjectBefore(int line, int run) const;

    // Tests on a position of this paragraph (its paragraph index is not looked at).
    bool IsFirstLine(const PdfTextPosition& position) const;
    bool IsLastLine(const PdfTextPosition& position) const;
    bool IsAtStart(const PdfTextPosition& position) const;
    bool IsAtEnd(const PdfTextPosition& position) const;
    bool IsLineStart(const PdfTextPosition& position) const;
    bool IsLineEnd(const PdfTextPosition& position) const;
    // The first and the last glyph as the paragraph `paragraph` of a block; run and glyph -2 on
    // an empty (last) line.
    PdfTextPosition GetStartPosition(int paragraph) const;
    PdfTextPosition GetEndPosition(int paragraph) const;

    // Caret placement inside the paragraph. Each copies the layout values into the cursor's
    // style and sets the caret's line, run and glyph; the paragraph index is the block's.
    bool SetCaretAtPos(PdfTextCursor& cursor, const PdfPoint& point) const;
    bool SetCaretAt(PdfTextCursor& cursor, const PdfTextPosition& position) const;
    bool SetCaretAtStart(PdfTextCursor& cursor) const;
    bool SetCaretAtEnd(PdfTextCursor& cursor) const;
    bool MoveCaretLeft(PdfTextCursor& cursor) const;
    // 0 left, 1 up, 2 right, 3 down, inside the paragraph; false at its edges.
    bool MoveCaret(PdfTextCursor& cursor, int direction) const;
    // Alignment, indent, line gap and paragraph gap into the cursor's style.
    void CopyLayoutTo(PdfTextCursor& cursor) const;

    // How the cursor follows the text. Split: run `at.run` of line `at.line` was split after
    // glyph `at.character`.
    static void UpdateCursorForSplit(PdfTextCursor& cursor, const PdfTextPosition& at);
    // Move: runs sourceStart.run .. sourceEnd.run of line sourceStart.line (sourceEnd.character
    // its last glyph) now stand on line destination.line from run `destinationRun` on.
    static void UpdateCursorForMove(PdfTextCursor& cursor, const PdfTextPosition& sourceStart,
                                    const PdfTextPosition& sourceEnd, const PdfTextPosition& destination,
                                    int destinationRun, bool pullUp);
    // The selection ends that equal the old ones become the new ones; the caret follows the start.
    static void ReplaceSelectionEnds(PdfTextCursor& cursor, const PdfTextPosition& oldStart,
                                     const PdfTextPosition& oldEnd, const PdfTextPosition& newStart,
                                     const PdfTextPosition& newEnd);

    // Layout settings: indent, alignment (0 left, 1 centre, 2 right), the gap between lines and
    // the space above the paragraph.
    float indent = 0;
    int alignment = 0;
    float lineGap = 0;
    float paragraphGap = 0;
    // The paragraph is a single large initial letter: nothing joins it.
    bool largeInitial = false;

    // Moves every line.
    void Translate(float dx, float dy);
    // Hands the line to the caller (null out of range); a paragraph never gives its last one.
    PdfTextLine* TakeLine(int index);
    // Takes the line; the index is clamped to 0..count.
    void InsertLine(int index, PdfTextLine* line);

    // ---- Typing ----
    // Code points typed at the caret: into the caret's run while its font shows them and the
    // run wears the cursor's style, else as new runs after the caret (a run the caret stands
    // inside is split). Code points no font shows are dropped; false, with nothing of its own
    // recorded, when nothing went in. Then the paragraph flows and its lines are stacked.
    bool InsertCodePoints(PdfTextCursor& cursor, const std::vector<uint32_t>& codePoints,
                          PdfCompositeUndoRedoCmd& composite);
    // The glyphs into the caret's run after the caret; the caret ends after the last of them.
    bool InsertChars(PdfTextCursor& cursor, const std::vector<PdfGlyphItem>& glyphs, PdfCompositeUndoRedoCmd& composite);
    // The same at (at.line, at.run, at.character as the glyph index).
    bool InsertCharsAt(const PdfTextPosition& at, PdfTextCursor& cursor, const std::vector<PdfGlyphItem>& glyphs,
                       PdfCompositeUndoRedoCmd& composite);
    // The runs (placed already) go in after the caret; runs that do not go in are destroyed.
    bool InsertTexts(PdfTextCursor& cursor, std::vector<std::unique_ptr<PdfPageText>> runs,
                     PdfCompositeUndoRedoCmd& composite);
    // New detached runs of the holder showing the code points in text order, in the style: the
    // given font first (when it is `like`, it keeps every letter it shows), else the style's
    // font showing the first code point; what that font lacks comes from a face of its look
    // (of `like`'s without it), then from the default font of the code point. What no font
    // shows is dropped. The runs stand in the text frame `frame` (the block's).
    static std::vector<std::unique_ptr<PdfPageText>> MakeTexts(PdfTextPage* page, PdfPageObjectHolder* holder,
                                                               const PdfFont& font, const PdfTextStyle& style,
                                                               const std::vector<int32_t>& codePoints,
                                                               PdfTextLine* line, const PdfFont& like, int frame = -1);

    // ---- Recorded edits ----
    // Each primitive makes its change through the command body on the owner block and appends
    // exactly one command to the composite when the body succeeded; nothing otherwise. Every
    // position's paragraph must be this paragraph's index in its owner: other positions, a
    // missing owner and values that are not finite give false with nothing recorded.

    // Splits the run after `at.character` when the caret stands inside the run.
    bool SplitText(const PdfTextPosition& at, PdfCompositeUndoRedoCmd& composite);
    // Splits so that the selection [start, end] covers whole runs and rewrites both ends; the
    // result of the split at the end.
    bool SplitAtSelection(PdfTextPosition& start, PdfTextPosition& end, PdfCompositeUndoRedoCmd& composite);
    // `second` is only recorded. The last line of a paragraph never goes.
    bool DeleteLine(const PdfTextPosition& line, const PdfTextPosition& second, PdfCompositeUndoRedoCmd& composite);
    // The line goes in at line.line (up to the line count); destroyed when it does not.
    bool InsertLine(const PdfTextPosition& line, const PdfTextPosition& second, std::unique_ptr<PdfTextLine> added,
                    PdfCompositeUndoRedoCmd& composite);
    // Runs sourceStart.run .. sourceEnd.run of one line go to run `destinationRun` of line
    // destination.line, the first one's origin from `from` (recorded for undo) onto `to`.
    bool MoveLineTexts(const PdfTextPosition& sourceStart, const PdfTextPosition& sourceEnd,
                       PdfCompositeUndoRedoCmd& composite, const PdfPoint& from, const PdfPoint& to,
                       const PdfTextPosition& destination, int destinationRun);
    // The runs of line.line from `first` on; false for (0, 0).
    bool TranslateLineTexts(const PdfTextPosition& line, int first, PdfCompositeUndoRedoCmd& composite, float dx,
                            float dy);
    // A block without a frame gets one from its box's left edge to the page's right edge less 1.
    bool FixBlockRectToPage(PdfCompositeUndoRedoCmd& composite);

    // Layout. AdjustLines stacks the lines by the line gap (recorded from two lines on; true when
    // a command went in). Align moves each line inside the block's rectangle; the indent it
    // rewrites is not recorded.
    // `from` on: lines above it do not move (from 0 and 1 stack the whole paragraph).
    bool AdjustLines(int paragraph, PdfCompositeUndoRedoCmd& composite, int from = 0);
    bool Align(const PdfTextPosition& position, int alignment, PdfCompositeUndoRedoCmd& composite);
    // Needs a frame and a new value.
    bool SetAlignment(PdfTextCursor& cursor, const PdfTextPosition& position, int alignment,
                      PdfCompositeUndoRedoCmd& composite);
    bool SetLineGap(PdfTextCursor& cursor, int paragraph, PdfCompositeUndoRedoCmd& composite, float gap);
    bool SetParagraphGap(PdfTextCursor& cursor, int paragraph, PdfCompositeUndoRedoCmd& composite, float gap);
    // Moves the paragraph sideways inside the frame, then reflows and restacks it.
    bool SetIndent(PdfTextCursor& cursor, const PdfTextPosition& position, PdfCompositeUndoRedoCmd& composite,
                   float dx);

    // Reflow from position.line down. Pull-up fills each line with the head of the next up to
    // limit.x; push-down wraps what passes max.x onto the next line (a new one when there is
    // none). Both end: every pass moves a glyph or goes on, and a line keeps at least one glyph.
    bool PullUpLines(PdfTextCursor& cursor, const PdfTextPosition& position, PdfCompositeUndoRedoCmd& composite,
                     const PdfPoint& limit);
    // With `settle`, the walk ends at the first line below the start that took nothing and
    // fits: lines further down are left as they are.
    bool PushDownLines(PdfTextCursor& cursor, const PdfTextPosition& position, PdfCompositeUndoRedoCmd& composite,
                       const PdfPoint& min, const PdfPoint& max, bool settle = false);
    // Push-down on the paragraph's last line, from the glyph `keep` that stays: the rest goes
    // onto as many new lines as it fills, each run moved once. The number of lines added.
    int WrapOntoNewLines(PdfTextCursor& cursor, const PdfTextPosition& keep, PdfCompositeUndoRedoCmd& composite,
                         const PdfPoint& max);
    // After the block's rectangle became [min, max]: false when the width did not change.
    bool Relayout(PdfTextCursor& cursor, int paragraph, PdfCompositeUndoRedoCmd& composite, const PdfPoint& min,
                  const PdfPoint& max);
    // The runs of the line from the position's run on go to the point, then the paragraph flows.
    bool MoveTextsToPoint(PdfTextCursor& cursor, const PdfTextPosition& position, PdfCompositeUndoRedoCmd& composite,
                          const PdfPoint& point);

    // Not recorded. What lies inside the rectangle as a new paragraph of `target` (the caller
    // owns it), null when nothing does; its gap is its distance below the target's last one.
    PdfTextParagraph* TakeTextsInRect(PdfTextBlock* target, const PdfRect& rect);
    // Keeps the lines that meet the rectangle, cut to it; one empty line when none does. The
    // runs of the lines that go leave the content.
    void ClipToRect(const PdfRect& rect);
    // Every run's text object leaves its holder (the paragraph is about to go for good).
    void DetachRuns();

    // ---- Styling and deleting ----
    // The styling members give the selected glyphs [start, end] (inclusive, lines of this
    // paragraph) one value: they split the runs at the ends, let the cursor's selection follow,
    // record one style command and, for the values that change widths, reflow and restack the
    // paragraph. Sizes and scales must be above 0 and every value finite; colours are clamped to
    // 0..1. False when nothing was styled: the splits already recorded stay (they leave the text
    // as it was), no style command goes in.
    bool SetFontName(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, const std::string& fontName,
                     uint64_t holderId, const std::string& resourceName, PdfCompositeUndoRedoCmd& composite);
    bool SetFontSize(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, float size,
                     PdfCompositeUndoRedoCmd& composite);
    bool SetCharScale(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, float scale,
                      PdfCompositeUndoRedoCmd& composite);
    bool SetCharSpacing(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, float spacing,
                        PdfCompositeUndoRedoCmd& composite);
    bool SetBold(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, bool on,
                 PdfCompositeUndoRedoCmd& composite);
    bool SetItalic(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, bool on,
                   PdfCompositeUndoRedoCmd& composite);
    bool SetSuperscript(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, bool on,
                        PdfCompositeUndoRedoCmd& composite);
    bool SetSubscript(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, bool on,
                      PdfCompositeUndoRedoCmd& composite);
    // No reflow: colour and the two lines leave every width as it is.
    bool SetFontColor(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, float r, float g, float b,
                      PdfCompositeUndoRedoCmd& composite);
    bool SetUnderline(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, bool on,
                      PdfCompositeUndoRedoCmd& composite);
    bool SetStrikethrough(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, bool on,
                          PdfCompositeUndoRedoCmd& composite);

    // Deletes the glyphs of [start, end] and the lines it empties (the paragraph keeps one), then
    // pulls the lines up. The page's cursor is the caller's to place.
    bool DeleteTexts(PdfTextPosition start, PdfTextPosition end, PdfCompositeUndoRedoCmd& composite);
    // One character at the caret: backspace (forward false) or delete. False at the paragraph's
    // start and end, which the block joins with its neighbours.
    bool DeleteAtCaret(PdfTextCursor& cursor, bool forward, PdfCompositeUndoRedoCmd& composite);
    // One glyph of a run before / after the caret; the caret follows a backspace.
    bool DeleteChar(PdfTextCursor& cursor, bool forward, PdfCompositeUndoRedoCmd& composite);
    // The run before / after the caret; a line it empties goes unless it is the first.
    bool DeleteText(PdfTextCursor& cursor, bool forward, PdfCompositeUndoRedoCmd& composite);

private:
    // A typed space set as a TJ gap of this much (thousandths of text space, a third of an
    // em, TeX's word space) after the glyph before the caret.
    static constexpr float kTypedWordGap = 333;
    // A space the caret's run has no glyph for, as a word gap after the glyph before the caret;
    // false (nothing recorded) when the caret is not after a glyph of a run in the cursor's style
    // or the run's font shows a space.
    bool InsertWordGap(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite);
    // After glyphs were typed into the caret's run behind the glyph at `from`: the part of the
    // word gap after that glyph that lay ahead of the caret (all of it at a word's end, none
    // past `passed`) goes to the last typed glyph, recorded, so the typed text ends the word.
    void TakeWordGap(PdfTextCursor& cursor, const PdfTextPosition& from, float passed,
                     PdfCompositeUndoRedoCmd& composite);
    // Gives the glyph at the position the TJ number `adjustment` after it, recorded; false when
    // the glyph cannot take it. The caret stays where it is.
    bool SetGlyphAdjustment(PdfTextCursor& cursor, const PdfTextPosition& at, float adjustment,
                            PdfCompositeUndoRedoCmd& composite);
    // InsertCodePoints for code points that are all shown as glyphs.
    bool InsertShownCodePoints(PdfTextCursor& cursor, const std::vector<uint32_t>& codePoints,
                               PdfCompositeUndoRedoCmd& composite);

    // The owner holds this paragraph at `index`.
    bool IsAt(int index) const;
    bool HasLine(const PdfTextPosition& position) const;
    // Glyphs over all runs, the bound of the reflow passes.
    int CountGlyphs() const;
    void RefreshCursorLayout(PdfTextCursor& cursor, int paragraph) const;

    // The line of a valid line index in the cursor's caret, else null.
    const PdfTextLine* CaretLine(const PdfTextCursor& cursor) const;

    PdfTextBlock* m_owner = nullptr;
    std::vector<PdfTextLine*> m_lines;
    PdfRect m_bbox;

    // One style value over a selection: `record` makes the change and its command (null when
    // the body failed); `reflow` for values that change widths.
    template <typename Record>
    bool StyleRange(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end,
                    PdfCompositeUndoRedoCmd& composite, bool reflow, Record record);
    // Flag kinds as the bool command numbers them: 0 bold .. 5 subscript.
    bool SetFlag(PdfTextCursor& cursor, PdfTextPosition start, PdfTextPosition end, int kind, bool on,
                 PdfCompositeUndoRedoCmd& composite);
};

} // namespace folvane
