/*
 * Gives the command base its destructor and its do-nothing defaults.
 */
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

PdfUndoRedoCmd::~PdfUndoRedoCmd() = default;

bool PdfUndoRedoCmd::HoldsPage(const PdfUndoPage*) const
{
    return false;
}

void PdfUndoRedoCmd::RefreshAppearances() {}

} // namespace folvane
