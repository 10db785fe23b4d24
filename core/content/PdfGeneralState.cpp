#include "content/PdfGeneralState.h"

#include <algorithm>

namespace folvane {

namespace {

bool SameMatrix(const PdfMatrix& x, const PdfMatrix& y)
{
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e && x.f == y.f;
}

bool SameRef(const PdfExtGStateRef& ref, const std::string& name, const PdfMatrix& matrix)
{
    return ref.name == name && SameMatrix(ref.matrix, matrix);
}

} // namespace

PdfGeneralState::Data::~Data() = default;

PdfGeneralState::~PdfGeneralState() = default;

void PdfGeneralState::AddExtGState(const std::string& name, const PdfMatrix& matrix)
{
    if (const Data* current = m_data.Get()) {
        if (!current->extGStates.empty() && SameRef(current->extGStates.back(), name, matrix))
            return;
    }
    std::vector<PdfExtGStateRef>& list = m_data.Write()->extGStates;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const PdfExtGStateRef& ref) { return SameRef(ref, name, matrix); }),
               list.end());
    list.push_back(PdfExtGStateRef{name, matrix});
}

} // namespace folvane
