/*
 * Defines the command base's destructor out of line, with default behaviour.
 */
#include "page/PdfUndoRedoCmd.h"

namespace folvane {

PdfUndoRedoCmd::~PdfUndoRedoCmd() = default;

} // namespace folvane
