/*
 * Setters reach the shared record through Write(), which keeps copies independent, while the fill,
 * stroke and clip queries all go through ModeForQueries, whose -1 makes each of them false.
 */
#include "content/PdfTextState.h"

namespace folvane {

PdfTextState::Data::~Data() = default;

PdfTextState::~PdfTextState() = default;

const PdfFont& PdfTextState::GetFontRef() const
{
    // A static font gives the returned reference something lasting to point to when there is no
    // record, or a record whose font was not set.
    static const PdfFont empty;
    return m_data && m_data.Get()->font ? *m_data.Get()->font : empty;
}

void PdfTextState::SetTextMatrix(float a, float b, float c, float d, float e, float f)
{
    m_data.Write()->textMatrix = PdfMatrix{a, b, c, d, e, f};
}

bool PdfTextState::IsVertical() const
{
    return m_data && GetFontRef().IsVertical();
}

int32_t PdfTextState::ModeForQueries() const
{
    const Data* data = m_data.Get();
    if (!data || data->renderMode < 0 || data->renderMode > 7)
        return -1;
    if (GetFontRef().GetFontType() == 3)
        return -1;
    return data->renderMode;
}

bool PdfTextState::IsFilled() const
{
    int32_t mode = ModeForQueries();
    return mode == 0 || mode == 2 || mode == 4 || mode == 6;
}

bool PdfTextState::IsStroked() const
{
    int32_t mode = ModeForQueries();
    return mode == 1 || mode == 2 || mode == 5 || mode == 6;
}

bool PdfTextState::AddsToClip() const
{
    int32_t mode = ModeForQueries();
    return mode >= 4 && mode <= 7;
}

} // namespace folvane
