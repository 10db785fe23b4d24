/*
 * Copies the object numbers of the default configuration's arrays into sets once, then answers for
 * a group from those sets. When OCGs is no array or D no dictionary, nothing is collected and each
 * group reads as on.
 */
#include "navigation/PdfOCDefaultStates.h"

#include "fz/FzObject.h"
#include "navigation/PdfOptionalContent.h"

namespace folvane {

PdfOCDefaultStates::PdfOCDefaultStates(const PdfOptionalContent& content)
{
    const FzObject properties = content.GetOCProperties();
    const FzObject groups = properties.DictGet("OCGs");
    const FzObject config = properties.DictGet("D");
    if (!groups.IsArray() || !config.IsDict())
        return;
    m_configured = true;
    m_baseOn = config.DictGet("BaseState").ToName() != "OFF";
    Collect(groups, m_groups);
    const FzObject on = config.DictGet("ON");
    if (on.IsArray())
        Collect(on, m_on);
    const FzObject off = config.DictGet("OFF");
    if (off.IsArray())
        Collect(off, m_off);
}

void PdfOCDefaultStates::Collect(const FzObject& array, std::unordered_set<int>& numbers)
{
    const int n = array.ArrayLength();
    for (int i = 0; i < n; ++i) {
        const int number = array.ArrayGet(i).GetObjectNumber();
        if (number > 0)
            numbers.insert(number);
    }
}

bool PdfOCDefaultStates::GetState(const FzObject& group) const
{
    const int number = group.GetObjectNumber();
    if (!m_configured || number <= 0 || m_groups.count(number) == 0)
        return true;
    // OFF is tested first, so a group in both lists is off. With BaseState OFF, a group in ON is
    // on and one in neither list is off. PdfOptionalContent::GetConfigurationState must keep the
    // same precedence.
    if (m_off.count(number) != 0)
        return false;
    return m_baseOn || m_on.count(number) != 0;
}

} // namespace folvane
