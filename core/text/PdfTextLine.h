#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "text/PdfGlyphItem.h"
#include "text/PdfGlyphRun.h"
#include "text/PdfTextCursor.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfPageText;

// One line of a paragraph: a row of runs, each over one text object (or a virtual space), kept
// in reading order and packed: an edit that changes a run's width moves the runs after it by
// the change. Positions inside the line are (run, glyph): (0, -2) before the first glyph,
// (-2, -2) the caret of a line without runs.
class PdfTextLine {
public:
    PdfTextLine() = default;
    PdfTextLine(const PdfTextLine&) = delete;
    PdfTextLine& operator=(const PdfTextLine&) = delete;
    // Deletes the runs (not their text objects).
    ~PdfTextLine();

    int GetRunCount() const { return static_cast<int>(m_runs.size()); }
    PdfPageText* GetRun(int index) const;
    PdfPageText* GetFirstText() const { return GetRun(0); }
    PdfPageText* GetLastText() const { return GetRun(GetRunCount() - 1); }
    // Takes the run.
    void AppendRun(PdfPageText* run);
    // Hands the run to the caller; null out of range.
    PdfPageText* TakeRun(int index);
    bool IsEmpty() const { return m_runs.empty(); }
    int GetCharCount() const;

    // The runs' box (a line whose runs lost their characters keeps the last box they had); for
    // a line without runs, where its caret stands.
    const PdfRect& GetBBox() const { return m_runs.empty() ? m_emptyRect : m_bbox; }
    // The runs' box, or the caret rectangle of a line without runs.
    PdfRect GetRect() const { return m_runs.empty() ? m_emptyRect : m_bbox; }
    // The first run's origin, or the line's own for a line without runs.
    PdfPoint GetOrigin() const;
    // Where the caret and typed text of a line without runs go; ignored once the line has runs.
    void SetEmptyRect(const PdfRect& rect);
    const PdfRect& GetEmptyRect() const { return m_emptyRect; }
    // Moves runs `first`..end (none for an index outside the line) and the line's own origin and
    // caret rectangle, then recomputes the box.
    void Translate(int first, float dx, float dy);
    // Box, origin and caret rectangle from the runs.
    // Line boxes refreshed by any line of the process, for tests that bound the work of an edit.
    static uint64_t GetBoxRefreshCount();
    void UpdateBBox();
    // Runs lying wholly outside the rectangle (rotated page space) lose their characters.
    void ClipToRect(const PdfRect& rect);
    // Every run erases the characters the rectangle (page PDF space) covers; true when any went.
    bool EraseInRect(const PdfRect& rect);
    void BeginEdit();
    void EndEdit();

    // 0 invalid, 1 line start, 2 inside a run, 3 end of a run that is not the last, 4 line end.
    int GetPositionKind(int run, int glyph) const;
    // The caret operations set the cursor's caret run and glyph, its caret rectangle and its
    // style; they never leave a glyph index of -1 (runs without glyphs are passed over).
    bool SetCaretAtStart(PdfTextCursor& cursor) const;
    bool SetCaretAtEnd(PdfTextCursor& cursor) const;
    bool SetCaretAt(PdfTextCursor& cursor, int run, int glyph) const;
    bool MoveCaretRight(PdfTextCursor& cursor) const;
    bool MoveCaretLeft(PdfTextCursor& cursor) const;
    // The caret nearest to the point: after a glyph unless the point is in its left 30 %.
    bool SetCaretAtPos(PdfTextCursor& cursor, const PdfPoint& point) const;
    // The first glyph whose left 30 % reaches the point; false (caret -1, -1) when none does.
    bool SetCaretAtGlyphPos(PdfTextCursor& cursor, const PdfPoint& point) const;
    // Caret rectangle and style from the run, for the caret glyph already in the cursor.
    void FillCaret(PdfTextCursor& cursor, const PdfPageText* run) const;
    // The word under the point (the one left of it on a blank), first and last glyph.
    bool GetWordAtPos(PdfTextPosition& start, PdfTextPosition& end, const PdfPoint& point) const;
    // The last glyph of the head that fits `width` from the line's left edge, moved back to a
    // break (after a blank or a wide glyph, or before a gap that parts two words, as TeX sets
    // its spaces) where there is one.
    bool FindBreakToFit(PdfTextPosition& position, float width) const;
    // The last glyph that stays when the line loses at least `overflow` at its right end.
    bool FindBreakToWrap(PdfTextPosition& position, float overflow) const;
    // The same for the glyphs from run `first` on, were they shifted so that their glyphs must
    // end at `limit`: scans forward from `first` and never breaks before it; false when every
    // glyph from there on fits. A first glyph that does not fit alone still stays.
    bool FindBreakFrom(int first, float limit, PdfTextPosition& position) const;
    // The gap after the glyph when it parts two words (to the next glyph of its run, or to the
    // next run's first), else 0.
    float GetWordGapAfter(int run, int glyph) const;
    // A TJ number after a glyph beyond this (thousandths of text space, moving right) is a word
    // gap, as TeX sets them.
    static constexpr float kWordGapNumber = 150;
    // The word gap written as a TJ number after the glyph, before the next glyph of its run; 0
    // when there is none.
    float GetWordGapNumber(int run, int glyph) const;
    // The line's first / last glyph is a blank or a wide glyph, or a virtual space stands there:
    // text joined at that end needs no word gap of its own.
    bool StartsWithBreak() const;
    bool EndsWithBreak() const;
    // A word ends with the glyph: a break follows it or it is the line's last.
    bool EndsWordAt(int run, int glyph) const;

    // Takes the runs (their entries become null) before `index`; the runs from `index` on move
    // to start at the last new run's right edge.
    bool InsertTexts(int index, std::vector<PdfPageText*>& runs);
    // Hands runs first..last over; the runs after them move into their place.
    std::vector<PdfPageText*> TakeTexts(int first, int last);
    // Splits off what lies inside the rectangle (rotated page space) as a new line, with virtual
    // spaces over the gaps between its runs; null when nothing lies inside.
    PdfTextLine* TakeTextsInRect(const PdfRect& rect);
    bool InsertChars(int run, int index, const std::vector<PdfGlyphItem>& glyphs);
    std::vector<PdfGlyphItem> DeleteChars(int run, int first, int last);

    // Takes the run; the index is clamped to 0..count.
    void InsertRun(int index, PdfPageText* run);
    // Splits run `run` after `character`; false when nothing was split off.
    bool SplitRun(int run, int character);
    // Joins run + 1 into run; false when there is no such pair or their fonts differ.
    bool MergeRuns(int run);

    // One value over runs first..last (inclusive). False for a range outside the line; a range
    // with first > last changes nothing and answers true only for colour, underline and
    // strike-through.
    bool SetFont(int first, int last, const std::string& fontName, uint64_t holderId,
                 const std::string& resourceName);
    bool SetFontSize(int first, int last, float size);
    bool SetFontColor(int first, int last, float r, float g, float b);
    bool SetBold(int first, int last, bool on);
    bool SetItalic(int first, int last, bool on);
    bool SetUnderline(int first, int last, bool on);
    bool SetStrikethrough(int first, int last, bool on);
    bool SetSuperscript(int first, int last, bool on);
    bool SetSubscript(int first, int last, bool on);
    bool SetCharScale(int first, int last, float factor);
    // The gap after each run of the range becomes `spacing`.
    bool SetCharSpacing(int first, int last, float spacing);

    // Recorded values back: run i takes values[k + i - first]. False for a range outside the
    // line or values too short for it; true for first > last.
    bool RestoreFonts(int first, int last, const std::vector<PdfGlyphRun>& runs, int k);
    bool RestoreFontSizes(int first, int last, const std::vector<float>& sizes, int k);
    bool RestoreFontColors(int first, int last, const std::vector<std::array<float, 3>>& colors, int k);
    bool RestoreBold(int first, int last, const std::vector<bool>& bits, int k);
    bool RestoreItalic(int first, int last, const std::vector<bool>& bits, int k);
    bool RestoreUnderline(int first, int last, const std::vector<bool>& bits, int k);
    bool RestoreStrikethrough(int first, int last, const std::vector<bool>& bits, int k);
    bool RestoreSuperscript(int first, int last, const std::vector<bool>& bits, int k);
    bool RestoreSubscript(int first, int last, const std::vector<bool>& bits, int k);
    bool RestoreCharScales(int first, int last, const std::vector<float>& factors, int k);
    // Spacing per run, and the gap to the next run that it had.
    bool RestoreCharSpacings(int first, int last, const std::vector<float>& spacings, const std::vector<float>& gaps,
                             int k);

    // One value per run first..last; empty unless 0 <= first <= last < count.
    std::vector<PdfGlyphRun> GetGlyphRuns(int first, int last) const;
    std::vector<float> GetFontSizes(int first, int last) const;
    std::vector<std::array<float, 3>> GetFontColors(int first, int last) const;
    std::vector<bool> GetBolds(int first, int last) const;
    std::vector<bool> GetItalics(int first, int last) const;
    std::vector<bool> GetUnderlines(int first, int last) const;
    std::vector<bool> GetStrikethroughs(int first, int last) const;
    std::vector<bool> GetSuperscripts(int first, int last) const;
    std::vector<bool> GetSubscripts(int first, int last) const;
    std::vector<float> GetCharScales(int first, int last) const;
    // Appends the spacing of each run and the gap to the next run (0 for the line's last);
    // true when `spacings` holds anything afterwards.
    bool GetCharSpacings(int first, int last, std::vector<float>& spacings, std::vector<float>& gaps) const;

private:
    bool InRange(int first, int last) const;
    bool ReadRange(int first, int last) const;
    void ShiftRun(int i, float dx);
    // Applies `apply` to runs first..last (first <= last, in range); the runs after each one
    // move by the change of its right edge. `apply` answers whether the run changed.
    template <typename Apply>
    void RepackRange(int first, int last, Apply apply);
    // Spacing on each run; the gap to the run after it becomes the given gap.
    template <typename Spacing>
    void SpaceRange(int first, int last, Spacing spacingAt);
    // One value per run: with the following runs moved by its width change / in place.
    template <typename Apply>
    bool RepackEach(int first, int last, Apply apply);
    template <typename Apply>
    bool ApplyEach(int first, int last, Apply apply);
    // Run i takes values[k + i - first].
    template <typename Value, typename Apply>
    bool RestoreEach(int first, int last, const std::vector<Value>& values, int k, bool repack, Apply apply);
    template <typename Value, typename Read>
    std::vector<Value> ReadValues(int first, int last, Read read) const;
    // The caret of a line without runs.
    bool SetEmptyCaret(PdfTextCursor& cursor) const;
    // The nearest run with glyphs from `from` stepping by `step`; -1 when there is none.
    int RunWithGlyphs(int from, int step) const;
    bool IsBreakGlyph(const PdfPageText* run, int glyph) const;
    bool StartsWithBreak(const PdfPageText* run) const;
    // A break right after the glyph: the next one is blank or wide, or a word gap follows.
    bool BreaksAfter(int run, int glyph) const;
    // Steps 4a-4d of the break search: the candidate moved back to a break inside or before it.
    // Runs before `first` are not looked at.
    PdfTextPosition BackToBreak(int run, int glyph, int first = 0) const;

    std::vector<PdfPageText*> m_runs;
    PdfRect m_bbox;
    PdfRect m_emptyRect;
    PdfPoint m_origin;
    // The last box of the runs' text, for runs that have lost every character.
    PdfRect m_textRect;
};

} // namespace folvane
