#pragma once

#include <vector>

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// The runs of a range took one value: kind 0 the font size, 1 the character scale; each run's
// value before it. Other kinds do nothing.
class PdfTextUpdateFloatValueCmd : public PdfTextBlockUndoRedoCmd {
public:
    PdfTextUpdateFloatValueCmd(PdfTextBlock* block, int kind) : PdfTextBlockUndoRedoCmd(block), m_kind(kind) {}

    PdfTextPosition start;
    PdfTextPosition end;
    std::vector<float> oldValues;
    float value = 0;

    int GetKind() const { return m_kind; }
    int Undo() override;
    int Redo() override;

private:
    int m_kind = 0;
};

} // namespace folvane
