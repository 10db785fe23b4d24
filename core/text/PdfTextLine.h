#pragma once

#include <vector>

#include "page/PdfTextCursor.h"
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
    // Union of the run boxes.
    void UpdateBBox();

    // One character back or forward within the line (character -2: before the first); false,
    // with the position unchanged, at the ends or for a position outside the line.
    bool MoveCaretLeft(PdfTextPosition& position) const;
    bool MoveCaretRight(PdfTextPosition& position) const;

private:
    std::vector<PdfPageText*> m_runs;
    PdfRect m_bbox;
};

} // namespace folvane
