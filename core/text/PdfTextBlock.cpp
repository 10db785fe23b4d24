#include "text/PdfTextBlock.h"

namespace folvane {

void PdfTextBlock::CropToRect(const PdfRect& rect)
{
    // Without characters there is nothing to cut but the box itself.
    PdfRect cut = m_rect;
    cut.Intersect(rect);
    m_rect = cut;
}

} // namespace folvane
