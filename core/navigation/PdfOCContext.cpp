#include "navigation/PdfOCContext.h"

namespace folvane {

PdfOCContext::~PdfOCContext() = default;

const char* PdfOCContext::GetUsageEvent() const
{
    switch (m_usage) {
    case 1:
        return "Print";
    case 2:
        return "Export";
    default:
        return "View";
    }
}

bool PdfOCContext::IsVisible(const FzObject&) const
{
    return true;
}

bool PdfOCContext::IsObjectVisible(const PdfPageObject*) const
{
    return true;
}

} // namespace folvane
