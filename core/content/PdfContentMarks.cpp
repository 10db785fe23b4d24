#include "content/PdfContentMarks.h"

namespace folvane {

PdfContentMarks::Data::~Data() = default;

PdfContentMarks::~PdfContentMarks() = default;

PdfContentMarks PdfContentMarks::Clone(const Data& other)
{
    PdfContentMarks handle;
    handle.m_data.Adopt(new Data(other));
    return handle;
}

void PdfContentMarks::AddMark(const std::string& tag, const std::string& propertyName, const FzObject& properties)
{
    m_data.Write()->marks.push_back(PdfContentMark{tag, propertyName, properties});
}

} // namespace folvane
