#include "resources/PdfFontCache.h"

namespace folvane {

PdfFontCache::~PdfFontCache()
{
    Clear();
}

void PdfFontCache::Clear()
{
}

} // namespace folvane
