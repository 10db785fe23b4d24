/*
 * Decides whether optional content shows in one rendering. The OC marks of a page object are
 * looked up by name in its holder's Properties, and each entry found goes to IsVisible, which
 * treats it as a group or as a membership dictionary; a membership is settled by its VE expression
 * or else by the policy P over OCGs. Group answers come from the optional content, asked with the
 * usage event and the default states read once. The memos are never cleared, so a context must not
 * be used across a change to the document. The const methods write to them, so calls from several
 * threads need a lock outside.
 */
#include "navigation/PdfOCContext.h"

#include "content/PdfContentMarks.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "navigation/PdfOCDefaultStates.h"
#include "navigation/PdfOptionalContent.h"

namespace folvane {

PdfOCContext::PdfOCContext(PdfOptionalContent* content, int32_t usage) : m_content(content), m_usage(usage) {}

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

// Made at first need, since it reads the whole OCGs, ON and OFF arrays. m_content is dereferenced
// here, so the caller must have ruled out null, as IsGroupVisible does.
const PdfOCDefaultStates& PdfOCContext::Defaults() const
{
    if (!m_defaults)
        m_defaults.reset(new PdfOCDefaultStates(*m_content));
    return *m_defaults;
}

bool PdfOCContext::IsGroupVisible(const FzObject& group) const
{
    if (!m_content)
        return true;
    // Only an indirect group is remembered by number. A direct one reports the number of the
    // object that holds it, so two direct groups in one container would share an answer.
    const int number = group.IsIndirect() ? group.GetObjectNumber() : 0;
    if (number > 0) {
        const auto found = m_groups.find(number);
        if (found != m_groups.end())
            return found->second;
    }
    const bool visible = m_content->GetGroupState(group, GetUsageEvent(), &Defaults());
    if (number > 0)
        m_groups.emplace(number, visible);
    return visible;
}

bool PdfOCContext::IsVisible(const FzObject& optionalContent) const
{
    if (!optionalContent.IsDict())
        return true;
    // An indirect dictionary is remembered by number and a direct one by address; an indirect
    // handle without a positive number is worked out again at each call.
    const bool indirect = optionalContent.IsIndirect();
    const int number = indirect ? optionalContent.GetObjectNumber() : 0;
    if (number > 0) {
        const auto found = m_contents.find(number);
        if (found != m_contents.end())
            return found->second;
    } else if (!indirect) {
        const auto found = m_directContents.find(optionalContent.GetObject());
        if (found != m_directContents.end())
            return found->second;
    }
    const bool visible = optionalContent.DictGet("Type").ToName() == "OCG" ? IsGroupVisible(optionalContent)
                                                                          : IsMembershipVisible(optionalContent);
    if (number > 0) {
        m_contents.emplace(number, visible);
    } else if (!indirect) {
        // The held handle keeps the dictionary alive, so its address cannot pass to another
        // dictionary while the map still uses it as a key.
        m_heldContents.push_back(optionalContent);
        m_directContents.emplace(optionalContent.GetObject(), visible);
    }
    return visible;
}

bool PdfOCContext::IsMembershipVisible(const FzObject& membership) const
{
    const FzObject expression = membership.DictGet("VE");
    // A VE array settles the answer alone: P and OCGs are then not read.
    if (expression.IsArray())
        return EvaluateVisibilityExpression(expression, 0);
    std::string policy = membership.DictGet("P").ToName();
    if (policy.empty())
        policy = "AnyOn";
    const FzObject groups = membership.DictGet("OCGs");
    std::vector<FzObject> counted;
    if (groups.IsDict()) {
        counted.push_back(groups);
    } else if (groups.IsArray()) {
        const int n = groups.ArrayLength();
        for (int i = 0; i < n; ++i) {
            FzObject group = groups.ArrayGet(i);
            if (group.IsDict())
                counted.push_back(std::move(group));
        }
    }
    // Entries that are no dictionary were dropped above. With none left the content is visible
    // under whatever policy, even an unknown one, because this test comes before the policy check.
    if (counted.empty())
        return true;
    const bool anyOn = policy == "AnyOn", anyOff = policy == "AnyOff";
    const bool allOn = policy == "AllOn", allOff = policy == "AllOff";
    if (!anyOn && !anyOff && !allOn && !allOff)
        return false;
    // Each policy returns at the first group that decides it. For the states off, on, off, AnyOn
    // returns true at the second group and AllOn returns false at the first. When the loop runs
    // out no group has decided, so the All policies hold and the Any policies fail.
    for (const FzObject& group : counted) {
        const bool on = IsGroupVisible(group);
        if ((anyOn && on) || (anyOff && !on))
            return true;
        if ((allOn && !on) || (allOff && on))
            return false;
    }
    return allOn || allOff;
}

// The return value tells whether the operand counts, and `value` is set only then. An operand of
// another type counts as false, so it fails an And and leaves an Or as it was.
bool PdfOCContext::EvaluateGroupOperand(const FzObject& operand, int32_t depth, bool* value) const
{
    // A null operand, also a reference to a deleted group, takes no part wherever it stands.
    if (operand.IsEmpty() || operand.IsNull())
        return false;
    if (operand.IsDict())
        *value = IsGroupVisible(operand);
    else if (operand.IsArray())
        *value = EvaluateVisibilityExpression(operand, depth + 1);
    else
        *value = false;
    return true;
}

bool PdfOCContext::EvaluateVisibilityExpression(const FzObject& expression, int32_t depth) const
{
    // Depth 32 is still evaluated and 33 is not. This also keeps the depth within the six bits it
    // gets in the key below.
    if (depth > kMaxExpressionDepth || depth < 0 || !expression.IsArray())
        return false;
    // An array met again, through a shared or a self-containing reference, is evaluated once per
    // depth: the depth bound ends a cycle, the memo keeps the walk linear.
    const int number = expression.IsIndirect() ? expression.GetObjectNumber() : 0;
    // Array 5 at depth 3 gives 5 * 64 + 3 = 323. The depth belongs in the key because the same
    // array, met deeper, can be cut off by the limit and give another answer.
    const int64_t key = (static_cast<int64_t>(number) << 6) | depth;
    if (number > 0) {
        const auto found = m_expressions.find(key);
        if (found != m_expressions.end())
            return found->second;
    }
    const bool visible = ComputeExpression(expression, depth);
    if (number > 0)
        m_expressions.emplace(key, visible);
    return visible;
}

bool PdfOCContext::ComputeExpression(const FzObject& expression, int32_t depth) const
{
    const std::string op = expression.ArrayGet(0).ToName();
    if (op == "Not") {
        const FzObject operand = expression.ArrayGet(1);
        if (operand.IsDict())
            return !IsGroupVisible(operand);
        if (operand.IsArray())
            return !EvaluateVisibilityExpression(operand, depth + 1);
        // A Not without a usable operand is false; it is not the negation of a false operand.
        return false;
    }
    const bool isAnd = op == "And";
    if (!isAnd && op != "Or")
        return false;
    bool result = false, first = true;
    const int n = expression.ArrayLength();
    for (int i = 1; i < n; ++i) {
        bool value = false;
        if (!EvaluateGroupOperand(expression.ArrayGet(i), depth, &value))
            continue;
        // The first operand that counts sets the result, so the initial false does not spoil an
        // And. For And over null, on, off: null is skipped, on gives true, off gives false and
        // ends the loop. When no operand counts the result stays false.
        result = first ? value : (isAnd ? result && value : result || value);
        first = false;
        // The rest cannot change the answer.
        if (isAnd ? !result : result)
            break;
    }
    return result;
}

bool PdfOCContext::IsPropertyVisible(const FzObject& properties, const std::string& name) const
{
    const void* key = properties.GetObject();
    auto found = m_properties.find(key);
    if (found == m_properties.end()) {
        // Read the names once: a dictionary lookup walks the whole dictionary each time.
        std::unordered_map<std::string, PropertyEntry> entries;
        const int n = properties.DictLength();
        for (int i = 0; i < n; ++i) {
            const char* entryName = properties.GetDictKeyName(i);
            if (entryName)
                entries[entryName].value = properties.GetDictValue(i);
        }
        // Held so that the address used as the key stays taken by this dictionary for as long as
        // the context lives.
        m_heldProperties.push_back(properties);
        found = m_properties.emplace(key, std::move(entries)).first;
    }
    const auto entry = found->second.find(name);
    if (entry == found->second.end())
        return true;
    // -1 means not asked yet. An entry is resolved only when a mark first names it, so unused
    // names cost no evaluation.
    if (entry->second.visible < 0)
        entry->second.visible = IsVisible(entry->second.value) ? 1 : 0;
    return entry->second.visible != 0;
}

bool PdfOCContext::IsObjectVisible(const PdfPageObject* object) const
{
    if (!object)
        return false;
    const std::vector<PdfContentMark>* marks = object->GetMarks().GetMarks();
    if (!marks || marks->empty())
        return true;
    FzObject properties;
    bool propertiesRead = false;
    for (const PdfContentMark& mark : *marks) {
        if (mark.tag != "OC" || mark.propertyName.empty())
            continue;
        // The resources are looked up at the first OC mark with a name, and once per call, so an
        // object without such a mark skips the lookup.
        if (!propertiesRead) {
            const PdfPageObjectHolder* holder = object->GetHolder();
            if (holder)
                properties = holder->GetResources().DictGet("Properties");
            propertiesRead = true;
        }
        if (!properties.IsDict())
            return true;
        // The marks combine like an And: one hidden entry hides the object, whatever the others
        // say.
        if (!IsPropertyVisible(properties, mark.propertyName))
            return false;
    }
    return true;
}

} // namespace folvane
