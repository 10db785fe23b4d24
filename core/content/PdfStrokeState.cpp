/*
 * Sets a stroke state's dash array and phase through one Write() call, so both land in the same
 * record.
 */
#include "content/PdfStrokeState.h"

#include <utility>

namespace folvane {

PdfStrokeState::Data::~Data() = default;

PdfStrokeState::~PdfStrokeState() = default;

void PdfStrokeState::SetDash(std::vector<float>&& dashArray, float phase)
{
    Data* data = m_data.Write();
    data->dashArray = std::move(dashArray);
    data->dashPhase = phase;
}

} // namespace folvane
