#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

PdfUndoRedoCmd::~PdfUndoRedoCmd() = default;

} // namespace folvane
