/*
 * Converts the library's infinite rectangle to the engine's rectangle type.
 */
#include "fz/FzRect.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzGeometry.h"

namespace folvane {

PdfRect FzRect::Infinite()
{
    return FromFz(fz_infinite_rect);
}

} // namespace folvane
