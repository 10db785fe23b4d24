#include "text/PdfTextSegmenter.h"

namespace folvane {

std::vector<PdfTextBlock*> PdfTextSegmenter::Segment(int /*granularity*/)
{
    return {};
}

} // namespace folvane
