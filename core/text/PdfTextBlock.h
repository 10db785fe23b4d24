#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/PdfRichText.h"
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
class PdfTextParagraph;
class PdfTextSelector;

// An editable group of text of a page: paragraphs of lines of runs. Geometry in rotated page
// space, y up.
class PdfTextBlock {
public:
    // One empty paragraph.
    explicit PdfTextBlock(PdfTextPage* page, PdfPageObject* object = nullptr);
    PdfTextBlock(const PdfTextBlock&) = delete;
    PdfTextBlock& operator=(const PdfTextBlock&) = delete;
    ~PdfTextBlock();

    PdfTextPage* GetPage() const { return m_page; }
    PdfPageObject* GetPageObject() const { return m_object; }
    // Deleted, or a single empty paragraph.
    bool IsEmpty() const;
    bool IsDeleted() const { return m_deleted; }
    void SetDeleted(bool deleted) { m_deleted = deleted; }
    // The fixed rectangle when it has a width and a height, else the bounding box.
    PdfRect GetRect() const;
    const PdfRect& GetBBox() const { return m_bbox; }
    const PdfRect& GetFixedRect() const { return m_fixedRect; }
    void ClearFixedRect() { m_fixedRect = PdfRect(); }
    // Sets the frame the text keeps to, as one undo step when it changed something; 1, or 0
    // with nothing changed when the frame is refused.
    int SetFixedRect(PdfTextCursor& cursor, const PdfRect& rect);

    // The text frame its geometry is in (PdfPageContext::GetTextFrameMatrix): that of its first
    // run, kept once known, so that an emptied block stays where it was; -1 (rotated space)
    // while it never held a run.
    int GetFrame() const;
    // Between the block's frame and rotated page space.
    PdfRect ToRotated(const PdfRect& rect) const;
    PdfPoint ToRotated(const PdfPoint& point) const;
    PdfRect FromRotated(const PdfRect& rect) const;
    PdfPoint FromRotated(const PdfPoint& point) const;

    int GetParagraphCount() const { return static_cast<int>(m_paragraphs.size()); }
    PdfTextParagraph* GetParagraph(int index) const;
    // Takes the paragraph; a block that held only its empty paragraph drops that one first.
    // The paragraph's gap becomes its distance below the paragraph above.
    void AppendParagraph(PdfTextParagraph* paragraph);
    // The union of the paragraph boxes; a fixed rectangle keeps its top and width and follows
    // the content's height.
    void UpdateBBox();
    // The same over the paragraph boxes as they stand (no paragraph is measured again).
    void UniteParagraphBoxes();

    // Enters editing (the runs take their edit marks) and puts the caret at the point: in the
    // first paragraph whose bottom and left edge lie at or below and left of it, else the last.
    // Caret paragraph -1 without a paragraph; a point that is not finite changes nothing.
    void SetFocusAtPos(PdfTextCursor& cursor, const PdfPoint& point);
    // Inserts the lines at the caret in place of the selection, as one undo step; 1 (no step
    // when nothing changed). 0 with the block, the cursor and the history as they were when a
    // character has no font to show it or the caret names no paragraph.
    int AddTextLines(PdfTextCursor& cursor, const std::vector<std::vector<uint32_t>>& lines);
    // The selection's rectangles and code points anew after the text changed.
    void RefreshSelection(PdfTextCursor& cursor) const;

    // The characters of the block that the rectangle covers (rotated page space), moved into a
    // new block; runs are split where the rectangle cuts them. Null when the rectangle only
    // touches the block's rectangle or covers no character. With `wholeRuns` a run that has a
    // covered character goes whole and nothing is split (the content stays as it is).
    static PdfTextBlock* ClipToNewBlock(PdfTextBlock& block, const PdfRect& rect, bool wholeRuns = false);
    // Erases the characters inside the rectangle (PDF space), met in their holder's space.
    void RemoveTextInRect(const PdfRect& rect);
    // Keeps what lies inside the rectangle (rotated page space): the lines that meet it, cut
    // to it; text wholly outside leaves the content. Clipped to nothing, the block keeps one
    // empty paragraph and no edit reaches it any more.
    void ClipToRect(const PdfRect& rect);
    bool IsClippedAway() const { return m_clippedAway; }
    // The text reaches past the page's crop box (rotated page space): typing went on and the
    // block grew out of the page rather than pushing other text.
    bool IsOverflowing() const;

    // Undoable operations: one step on the document's history each when something changed; 1.
    // AddChar is AddTextLines of one character, 0 as that is. MoveBy gives 0 for a move that is
    // not finite or that the block refuses; a move by nothing is 1 without a step.
    int AddChar(PdfTextCursor& cursor, uint32_t codePoint);
    int AddLineBreak(PdfTextCursor& cursor);
    int DeleteSelection(PdfTextCursor& cursor);
    int MoveBy(PdfTextCursor& cursor, float dx, float dy);

    // Selects from the first glyph to the last; the caret goes to the start. The rectangles
    // and code points are left for a refresh.
    void SelectAll(PdfTextCursor& cursor) const;
    // The word under the point, else no selection.
    void SelectWordAtPos(PdfTextCursor& cursor, const PdfPoint& point) const;
    // The next hit of the text (options of PdfTextSelector) becomes the cursor's selection.
    bool FindText(PdfTextCursor& cursor, const std::vector<uint32_t>& text, uint32_t options) const;

    // Edits: they change the block and the cursor and append their commands to the composite
    // in the order of the changes; true when the text changed. Inserting changes nothing when a
    // character has no font to show it; `complete` tells whether every character was placed.
    bool ApplyInsertTextLines(PdfTextCursor& cursor, const std::vector<std::vector<uint32_t>>& pieces,
                              PdfCompositeUndoRedoCmd& composite, bool* complete = nullptr);
    bool ApplyInsertChar(PdfTextCursor& cursor, uint32_t codePoint, PdfCompositeUndoRedoCmd& composite);
    // Enter: at a paragraph's start or end a new empty paragraph above or below it; inside it
    // the paragraph splits at the caret.
    bool ApplyLineBreak(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite);
    // Deletes the characters of a valid selection; the caret stands before them and the
    // selection is cleared.
    bool ApplyDeleteSelectedText(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite);
    // Stacks the paragraphs again under the top of the block and places the caret anew;
    // `before` is the cursor as it was before the edit.
    // `boxesFresh`: the edits before left every line's box up to date (typing), so the boxes
    // are only united, not measured again.
    void ApplyAdjustParagraphs(PdfTextCursor& cursor, const PdfTextCursor& before, PdfCompositeUndoRedoCmd& composite,
                               bool boxesFresh = false);
    // A new frame: the text follows its top-left corner and every paragraph flows into the new
    // width; a frame narrower than a word becomes as wide as the text. An empty block only
    // places its empty line there, unrecorded.
    bool ApplyFixedRect(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd* composite, const PdfRect& rect);
    // False for (0, 0); else ApplyTranslateBlock.
    bool ApplyTranslate(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite, float dx, float dy);
    bool ApplyTranslateBlock(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite, float dx, float dy);

    // The page object after which new text at (paragraph, line, run) belongs in content order.
    PdfPageObject* GetObjectBefore(int paragraph, int line, int run) const;
    // The caret's rectangle and paragraph values anew for its position; the style for what is
    // typed next stays. False when the block has no such position.
    bool PlaceCaret(PdfTextCursor& cursor) const;
    // Moves what the rectangle covers of each paragraph into the target.
    void MoveTextInRectTo(PdfTextBlock& target, const PdfRect& rect, bool wholeRuns = false);

private:
    friend class PdfTextBlockEdit;

    // Whether every code point has a font to show it: the caret's run's, or one new text gets.
    // Makes fonts in the document's font cache only, never in a holder.
    bool CanShowAll(const PdfTextCursor& cursor, const std::vector<std::vector<uint32_t>>& pieces) const;
    // The word gap the glyph at the position carries before the next glyph of its run; 0 when
    // there is none.
    float WordGapAfter(const PdfTextPosition& position) const;
    // The room that gap takes on the line, in the line's units.
    float WordGapWidth(const PdfTextPosition& position, float gap) const;
    // A word gap's width after the glyph at the position when it ends a line that another line
    // of its paragraph follows; 0 otherwise.
    float LineEndWordSpace(const PdfTextPosition& position) const;
    // Gives the glyph before the caret the gap when glyphs of its run follow without one; when
    // the caret ends a run of its own (text typed in another font), the runs after it move
    // right by the gap's width instead.
    void KeepWordGap(PdfTextCursor& cursor, float gap, float width, PdfCompositeUndoRedoCmd& composite);
    // The room the content left between the run that ends just before the selection and the
    // selection's first glyph (a word gap the producer made by placing the next run), with the
    // glyph it follows; 0 when the selection starts inside a run or no word gap stands there.
    float WordGapBeforeSelection(const PdfTextCursor& cursor, PdfTextPosition& before) const;
    // Keeps that room after the glyph `before` once text typed over the selection follows it.
    void KeepWordGapBefore(PdfTextCursor& cursor, const PdfTextPosition& before, float width,
                           PdfCompositeUndoRedoCmd& composite);
    // Gives the glyph at the position the TJ number `adjustment` after it, recorded; false when
    // the glyph cannot take it.
    bool SetGlyphAdjustment(PdfTextCursor& cursor, const PdfTextPosition& at, float adjustment,
                            PdfCompositeUndoRedoCmd& composite);
    // Before a glyph inside a run is deleted at the caret: the word gap it carries goes to the
    // glyph before it, which has none; true when it did.
    bool HandOverWordGap(PdfTextCursor& cursor, bool forward, PdfCompositeUndoRedoCmd& composite);
    // The commands of one edit, from `first` on, bring back the cursor it started from.
    static void KeepCursorBefore(PdfCompositeUndoRedoCmd& composite, size_t first, const PdfTextCursor& before);
    // Enter inside the caret's paragraph (valid caret line): the text after the caret becomes a
    // new paragraph below.
    bool ApplySplitParagraph(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite);
    // The empty line of a paragraph made by Enter from `paragraph`.
    PdfRect GetNewLineRect(const PdfTextCursor& cursor, const PdfTextParagraph& paragraph) const;
    // A block without a frame that typing must not widen takes its box as its frame (recorded).
    void KeepWidth(const PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite);
    // Pushes the composite on the document's history.
    void Push(std::unique_ptr<PdfCompositeUndoRedoCmd> composite);

    PdfTextPage* m_page = nullptr;
    PdfPageObject* m_object = nullptr;
    // -2 until a run gave it.
    mutable int m_frame = -2;
    PdfRect m_fixedRect;
    PdfRect m_bbox;
    std::vector<PdfTextParagraph*> m_paragraphs;
    std::unique_ptr<PdfTextSelector> m_selector;
    bool m_deleted = false;
    bool m_clippedAway = false;
    bool m_layoutDeferred = false;

public:
    // Characters over all runs (runs emptied by deletion count none).
    int GetCharCount() const;
    // Where the text of a block without runs goes (the appearance form of a free-text
    // comment); the page when none is set.
    void SetHolder(PdfPageObjectHolder* holder) { m_holder = holder; }
    PdfPageObjectHolder* GetHolder() const { return m_holder; }
    // The frame, set without an undo step (layout that never reaches the history).
    void SetFixedRectUnrecorded(const PdfRect& rect);
    // While deferred, edits leave the boxes of lines, paragraphs and block and the stacking of
    // the paragraphs as they are, so that text appended in bulk costs what it adds rather than
    // what the block already holds. Ending it brings boxes, stacking and caret up to date (not
    // recorded). Only for building a block at its end, not for edits that reach the history.
    void DeferLayout(PdfTextCursor& cursor, bool deferred);
    bool IsLayoutDeferred() const { return m_layoutDeferred; }

    // Deletes the selected characters and stacks the paragraphs again; without a valid
    // selection it only clears the selection.
    bool ApplyDeleteSelection(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite);
    // The selection, else the character after (forward) or before the caret; at a paragraph's
    // edge the two paragraphs become one.
    bool ApplyDeleteChar(PdfTextCursor& cursor, bool forward, PdfCompositeUndoRedoCmd& composite);
    // The paragraph after the caret's (the caret at the end of its own) follows its text and
    // goes; an empty one only goes.
    bool ApplyJoinNextParagraph(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite);
    // A new empty paragraph at the index, its line at `rect`; the caret goes to it.
    bool ApplyInsertParagraph(PdfTextCursor& cursor, int index, int alignment, PdfCompositeUndoRedoCmd& composite,
                              const PdfRect& rect, float paragraphGap, float lineGap, float indent);
    // The command owns the paragraph taken out; a block keeps its last one.
    bool ApplyRemoveParagraph(int index, PdfCompositeUndoRedoCmd& composite);
    // Where new text of a line without runs goes: the block's holder, its form, else the page.
    PdfPageObjectHolder* GetNewTextHolder() const;
    // Both ends set, on paragraphs of the block, in order.
    bool HasValidSelection(const PdfTextCursor& cursor) const;
    // Selects the text between the anchor and the moving point (a drag); the caret goes to the
    // selection's start.
    void UpdateSelection(PdfTextCursor& cursor, const PdfPoint& from, const PdfPoint& to) const;
    // Leaves editing: the runs lose their edit marks.
    void KillFocus();
    // 0 left, 1 up, 2 right, 3 down, across paragraphs; false (the cursor unchanged) when the
    // caret cannot move that way or names a place the block no longer has.
    bool MoveCursor(PdfTextCursor& cursor, int direction) const;

    // Character styles of the selected characters, recorded in the composite; true when text
    // changed. The cursor's style takes the value too (alone without a selection, which gives
    // false; with one only after a change), so that what is typed next wears it.
    // Sizes and scales above 0 and finite values only, else nothing changes (the cursor neither).
    // Font: both names of the cursor take the name; the value and third string go with it.
    bool ApplyFont(PdfTextCursor& cursor, const std::string& name, uint64_t fontValue, const std::string& third,
                   PdfCompositeUndoRedoCmd& composite);
    bool ApplyFontName(PdfTextCursor& cursor, const std::string& name, PdfCompositeUndoRedoCmd& composite);
    bool ApplyFontSize(PdfTextCursor& cursor, float size, PdfCompositeUndoRedoCmd& composite);
    bool ApplyFontColor(PdfTextCursor& cursor, float r, float g, float b, PdfCompositeUndoRedoCmd& composite);
    bool ApplyBold(PdfTextCursor& cursor, bool on, PdfCompositeUndoRedoCmd& composite);
    bool ApplyItalic(PdfTextCursor& cursor, bool on, PdfCompositeUndoRedoCmd& composite);
    bool ApplyUnderline(PdfTextCursor& cursor, bool on, PdfCompositeUndoRedoCmd& composite);
    bool ApplyStrikethrough(PdfTextCursor& cursor, bool on, PdfCompositeUndoRedoCmd& composite);
    bool ApplySuperscript(PdfTextCursor& cursor, bool on, PdfCompositeUndoRedoCmd& composite);
    bool ApplySubscript(PdfTextCursor& cursor, bool on, PdfCompositeUndoRedoCmd& composite);
    bool ApplyCharScale(PdfTextCursor& cursor, float scale, PdfCompositeUndoRedoCmd& composite);
    bool ApplyCharSpacing(PdfTextCursor& cursor, float spacing, PdfCompositeUndoRedoCmd& composite);
    // The whole style in one go, its indent aside; true whatever changed.
    bool ApplyTextStyle(PdfTextCursor& cursor, const PdfTextStyle& style, PdfCompositeUndoRedoCmd& composite);
    // Paragraph layout of the selected paragraphs, or of the caret's; the caret's paragraph, when
    // it changed, gives the cursor its layout values. Alignment (0 left, 1 centre, 2 right) and indent need a
    // fixed rectangle; the indent moves by `delta`.
    bool ApplyIndent(PdfTextCursor& cursor, float delta, PdfCompositeUndoRedoCmd& composite);
    bool ApplyAlignment(PdfTextCursor& cursor, int alignment, PdfCompositeUndoRedoCmd& composite);
    bool ApplyLineGap(PdfTextCursor& cursor, float gap, PdfCompositeUndoRedoCmd& composite);
    bool ApplyParagraphGap(PdfTextCursor& cursor, float gap, PdfCompositeUndoRedoCmd& composite);

    // Paragraphs, lines and runs with their styles, for a free-text comment's Contents, DS, RC.
    PdfRichText ToRichText() const;

private:
    // The selection names paragraphs of the block: its start one exists, its end one is not past
    // the last.
    bool HasStyleSelection(const PdfTextCursor& cursor) const;
    // Gives each selected paragraph its part of the selection: the tail of the first, the whole
    // of those between, the head of the last; `restack` stacks the paragraphs again after a
    // change. `keep` puts the value into the cursor's style: alone without a selection, after a
    // change with one.
    template <typename Style, typename Keep>
    bool StyleSelection(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite, bool restack, Style style,
                        Keep keep);
    // The setting on every selected paragraph (the caret's without a selection), then one restack.
    template <typename Setting>
    bool SetParagraphs(PdfTextCursor& cursor, PdfCompositeUndoRedoCmd& composite, Setting setting);

    PdfPageObjectHolder* m_holder = nullptr;

public:
    // Undoable operations on the focused block: one step each on the document's history when
    // the edit changed something, none otherwise; 1 either way, 0 for a value that is not
    // finite (nothing changed).
    int DeleteChar(PdfTextCursor& cursor, bool forward);
    int SetFontName(PdfTextCursor& cursor, const std::string& name);
    int SetFontSize(PdfTextCursor& cursor, float size);
    int SetFontColor(PdfTextCursor& cursor, float r, float g, float b);
    int SetBold(PdfTextCursor& cursor, bool on);
    int SetItalic(PdfTextCursor& cursor, bool on);
    int SetUnderline(PdfTextCursor& cursor, bool on);
    int SetStrikethrough(PdfTextCursor& cursor, bool on);
    int SetSuperscript(PdfTextCursor& cursor, bool on);
    int SetSubscript(PdfTextCursor& cursor, bool on);
    int SetCharScale(PdfTextCursor& cursor, float scale);
    int SetCharSpacing(PdfTextCursor& cursor, float spacing);
    int SetTextStyle(PdfTextCursor& cursor, const PdfTextStyle& style);
    // The indent moves by `delta`.
    int SetIndent(PdfTextCursor& cursor, float delta);
    int SetAlignment(PdfTextCursor& cursor, int alignment);
    int SetLineGap(PdfTextCursor& cursor, float gap);
    int SetParagraphGap(PdfTextCursor& cursor, float gap);

private:
    // One composite for the edit, pushed when it holds a command; 1.
    template <typename Edit>
    int RunStep(Edit edit);
};

} // namespace folvane
