#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

PdfUndoRedoCmd::~PdfUndoRedoCmd() = default;

bool PdfUndoRedoCmd::HoldsPage(const PdfPage*) const
{
    return false;
}

void PdfUndoRedoCmd::RefreshAppearances() {}

} // namespace folvane
