/*
 * Defines the virtual destructor out of line; the rest is inline.
 */
#include "content/PdfGraphicStates.h"

namespace folvane {

PdfGraphicStates::~PdfGraphicStates() = default;

} // namespace folvane
