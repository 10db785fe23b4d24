#pragma once

#include <unordered_set>

namespace folvane {

class FzObject;
class PdfOptionalContent;

// The default configuration's group states read once: the object numbers of OCGs, ON and OFF
// and the base state. A rendering asks about many groups against long arrays; with this each
// answer costs a set lookup in place of scans of the three arrays.
class PdfOCDefaultStates {
public:
    explicit PdfOCDefaultStates(const PdfOptionalContent& content);

    // The same answer as PdfOptionalContent::GetConfigurationState, for the configuration as
    // it was when this was made.
    bool GetState(const FzObject& group) const;

private:
    static void Collect(const FzObject& array, std::unordered_set<int>& numbers);

    bool m_configured = false;
    bool m_baseOn = true;
    std::unordered_set<int> m_groups;
    std::unordered_set<int> m_on;
    std::unordered_set<int> m_off;
};

} // namespace folvane
