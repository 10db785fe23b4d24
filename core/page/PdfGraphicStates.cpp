/*
 * Defines the class's destructor out of line, with default clean-up.
 */
#include "page/PdfGraphicStates.h"

namespace folvane {

PdfGraphicStates::~PdfGraphicStates() = default;

} // namespace folvane
