/*
 * Answers whether an optional content group is on, reading the catalog's OCProperties again at
 * each question. GetGroupState goes from the group's intent to its Usage entries and then to the
 * default configuration, and the first of these that applies decides. The last step uses the
 * caller's prepared states when given, otherwise it scans the configuration's arrays.
 */
#include "navigation/PdfOptionalContent.h"

#include "model/PdfDocContext.h"
#include "fz/FzObject.h"
#include "navigation/PdfOCDefaultStates.h"

namespace folvane {

PdfOptionalContent::~PdfOptionalContent() = default;

FzObject PdfOptionalContent::GetOCProperties() const
{
    if (!m_document)
        return FzObject();
    FzObject properties = m_document->GetCatalog().DictGet("OCProperties");
    return properties.IsDict() ? properties : FzObject();
}

bool PdfOptionalContent::HasOCProperties() const
{
    return !GetOCProperties().IsEmpty();
}

bool PdfOptionalContent::MatchesIntent(const FzObject& dict, const std::string& requested,
                                       const std::string& defaultIntent)
{
    const FzObject intent = dict.DictGet("Intent");
    if (intent.IsEmpty() || intent.IsNull())
        return requested == defaultIntent;
    if (intent.IsArray()) {
        const int n = intent.ArrayLength();
        for (int i = 0; i < n; ++i) {
            const std::string name = intent.ArrayGet(i).ToName();
            if (name == "All" || name == requested)
                return true;
        }
        // An empty array matches no intent, unlike a missing Intent, which stands for the default
        // one.
        return false;
    }
    const std::string name = intent.ToName();
    // The test for an empty name keeps an entry that yields no name from matching an empty
    // request.
    return !name.empty() && (name == "All" || name == requested);
}

bool PdfOptionalContent::GetGroupState(const FzObject& group, const std::string& event,
                                       const PdfOCDefaultStates* defaults) const
{
    // Content meant for another intent (Design, say) is not ours to hide.
    if (!MatchesIntent(group, "View", "View"))
        return true;
    const FzObject usage = group.DictGet("Usage");
    if (usage.IsDict()) {
        const FzObject own = usage.DictGet(event.c_str());
        // For the event "Print" this reads Print, then PrintState inside it. Any state present
        // other than OFF counts as on.
        const FzObject ownState = own.IsDict() ? own.DictGet((event + "State").c_str()) : FzObject();
        if (!ownState.IsEmpty())
            return ownState.ToName() != "OFF";
        // Print and Export fall back to the group's View state before the configuration is asked.
        // For View itself that entry has just been read.
        if (event != "View") {
            const FzObject view = usage.DictGet("View");
            const FzObject viewState = view.IsDict() ? view.DictGet("ViewState") : FzObject();
            if (!viewState.IsEmpty())
                return viewState.ToName() != "OFF";
        }
    }
    return defaults ? defaults->GetState(group) : GetConfigurationState(group);
}

FzObject PdfOptionalContent::GetConfiguration(const FzObject& group) const
{
    const FzObject properties = GetOCProperties();
    const FzObject groups = properties.DictGet("OCGs");
    // GetConfigurationState turns the empty handle into on, so ON and OFF have no effect on a
    // group that OCGs does not list.
    if (!groups.IsArray() || !groups.ArrayContainsObjectNumber(group))
        return FzObject();
    return properties.DictGet("D");
}

bool PdfOptionalContent::GetConfigurationState(const FzObject& group) const
{
    const FzObject config = GetConfiguration(group);
    if (!config.IsDict())
        return true;
    // Later steps override earlier ones. With BaseState OFF and the group in both lists, `on` goes
    // false, true, false. PdfOCDefaultStates::GetState must give the same result.
    bool on = config.DictGet("BaseState").ToName() != "OFF";
    const FzObject onList = config.DictGet("ON");
    if (onList.IsArray() && onList.ArrayContainsObjectNumber(group))
        on = true;
    const FzObject offList = config.DictGet("OFF");
    if (offList.IsArray() && offList.ArrayContainsObjectNumber(group))
        on = false;
    return on;
}

} // namespace folvane
