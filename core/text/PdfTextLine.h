#pragma once

#include <vector>

#include "page/PdfTextCursor.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfPageText;

// One line of a paragraph: a row of runs, each over one text object.
class PdfTextLine {
public:
    PdfTextLine() = default;
    PdfTextLine(const PdfTextLine&) = delete;
    PdfTextLine& operator=(const PdfTextLine&) = delete;
    // Deletes the runs (not their text objects).
    ~PdfTextLine();

    int GetRunCount() const { return static_cast<int>(m_runs.size()); }
    PdfPageText* GetRun(int index) const;
    // Takes the run.
    void AppendRun(PdfPageText* run);
    // Hands the run to the caller; null out of range.
    PdfPageText* TakeRun(int index);
    bool IsEmpty() const { return m_runs.empty(); }
    int GetCharCount() const;

    const PdfRect& GetBBox() const { return m_bbox; }
    // The runs' box, or where the caret of an empty line stands.
    PdfRect GetRect() const { return m_runs.empty() ? m_emptyRect : m_bbox; }
    // Union of the run boxes.
    void UpdateBBox();

    // One character back or forward within the line (character -2: before the first); false,
    // with the position unchanged, at the ends or for a position outside the line.
    bool MoveCaretLeft(PdfTextPosition& position) const;
    bool MoveCaretRight(PdfTextPosition& position) const;

    // Takes the run; the index is clamped to 0..count.
    void InsertRun(int index, PdfPageText* run);
    // Where a line without runs stands (a line whose runs lost their characters keeps the last
    // box they had), so that the caret and typed text find their place.
    void SetEmptyRect(const PdfRect& rect) { m_emptyRect = rect; }
    const PdfRect& GetEmptyRect() const { return m_emptyRect; }
    // The line's start point: the first run's origin, or the empty rectangle's lower left.
    PdfPoint GetStartPoint() const;
    // Moves the runs from `first` on, and the empty rectangle when all move.
    void TranslateRuns(int first, float dx, float dy);
    // Splits run `run` after `character`; false when nothing was split off.
    bool SplitRun(int run, int character);
    // Joins run + 1 into run; false when there is no such pair or their fonts differ.
    bool MergeRuns(int run);

private:
    std::vector<PdfPageText*> m_runs;
    PdfRect m_bbox;
    PdfRect m_emptyRect;
    // The last box of the runs' text, for runs that have lost every character.
    PdfRect m_textRect;
};

} // namespace folvane
