#include "fz/FzRect.h"

#include "fz/FzGeometry.h"

namespace folvane {

PdfRect FzRect::Infinite()
{
    return FromFz(fz_infinite_rect);
}

} // namespace folvane
