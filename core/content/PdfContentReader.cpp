#include "content/PdfContentReader.h"

#include "content/PdfAllStates.h"
#include "content/PdfPageObjectHolder.h"
#include "content/PdfStreamContentParser.h"

namespace folvane {

bool PdfContentReader::Parse(const PdfAllStates* initial, uint32_t flags, PdfParseBudget* budget)
{
    if (!m_holder)
        return false;
    PdfStreamContentParser parser(m_holder, flags, budget);
    // Forms inherit the colours in force at the Do through `initial` instead.
    if (m_holder->IsPage())
        parser.GetCurrentState().GetColorState().SetDefaultColors();
    return parser.Run(initial);
}

} // namespace folvane
