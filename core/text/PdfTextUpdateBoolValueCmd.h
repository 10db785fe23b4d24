#pragma once

#include <cstdint>
#include <vector>

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

// The runs of a range took one flag: kind 0 bold, 1 italic, 2 underline, 3 strike-through,
// 4 superscript, 5 subscript; each run's flag before it. Other kinds do nothing.
class PdfTextUpdateBoolValueCmd : public PdfTextBlockUndoRedoCmd {
public:
    PdfTextUpdateBoolValueCmd(PdfTextBlock* block, int kind) : PdfTextBlockUndoRedoCmd(block), m_kind(kind) {}

    PdfTextPosition start;
    PdfTextPosition end;
    std::vector<bool> oldFlags;
    uint8_t value = 0;

    int GetKind() const { return m_kind; }
    int Undo() override;
    int Redo() override;

private:
    int m_kind = 0;
};

} // namespace folvane
