#include "navigation/PdfOptionalContent.h"

#include "document/PdfDocument.h"
#include "fz/FzObject.h"

namespace folvane {

PdfOptionalContent::~PdfOptionalContent() = default;

bool PdfOptionalContent::HasOCProperties() const
{
    return m_document && m_document->GetCatalog().DictGet("OCProperties").IsDict();
}

} // namespace folvane
