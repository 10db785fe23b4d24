#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fz/FzObject.h"

namespace folvane {

class PdfOCDefaultStates;
class PdfOptionalContent;
class PdfPageObject;

// The visibility of optional content for one rendering, by the rendering's usage: 1 print,
// 2 export, anything else view.
//
// The document does not change while a rendering runs, so the context remembers what it has
// answered: per group and per membership dictionary (by object number, or by the object itself
// while it holds it), per shared expression array and depth, and per marked-content name of
// each Properties dictionary. A page of many marked objects over long arrays costs linear work.
class PdfOCContext {
public:
    // Nesting levels of a visibility expression that are evaluated; deeper ones are false.
    static constexpr int32_t kMaxExpressionDepth = 32;

    PdfOCContext(PdfOptionalContent* content, int32_t usage);
    PdfOCContext(const PdfOCContext&) = delete;
    PdfOCContext& operator=(const PdfOCContext&) = delete;
    ~PdfOCContext();

    PdfOptionalContent* GetOptionalContent() const { return m_content; }
    int32_t GetUsage() const { return m_usage; }
    // "Print", "Export" or "View".
    const char* GetUsageEvent() const;

    // An OC entry: a group (Type OCG) or any other dictionary as a membership dictionary;
    // anything that is no dictionary is visible.
    bool IsVisible(const FzObject& optionalContent) const;
    bool IsGroupVisible(const FzObject& group) const;
    bool IsMembershipVisible(const FzObject& membership) const;
    // A VE array; `depth` is 0 at the top.
    bool EvaluateVisibilityExpression(const FzObject& expression, int32_t depth) const;
    // False for null; otherwise false when one of the object's OC marks names hidden content in
    // its holder's Properties.
    bool IsObjectVisible(const PdfPageObject* object) const;

private:
    bool EvaluateGroupOperand(const FzObject& operand, int32_t depth, bool* value) const;
    bool ComputeExpression(const FzObject& expression, int32_t depth) const;
    bool IsPropertyVisible(const FzObject& properties, const std::string& name) const;
    const PdfOCDefaultStates& Defaults() const;

    PdfOptionalContent* m_content = nullptr;
    int32_t m_usage = 0;

    mutable std::unique_ptr<PdfOCDefaultStates> m_defaults;
    mutable std::unordered_map<int, bool> m_groups;
    mutable std::unordered_map<int, bool> m_contents;
    mutable std::unordered_map<int64_t, bool> m_expressions;
    // Per Properties dictionary (by address, held in m_heldProperties): its names' entries,
    // read once, and the answer for each name once asked.
    struct PropertyEntry {
        FzObject value;
        int8_t visible = -1;
    };
    mutable std::unordered_map<const void*, std::unordered_map<std::string, PropertyEntry>> m_properties;
    mutable std::vector<FzObject> m_heldProperties;
    // Direct OC dictionaries (an XObject's or an annotation's own) by address, held likewise.
    mutable std::unordered_map<const void*, bool> m_directContents;
    mutable std::vector<FzObject> m_heldContents;
};

} // namespace folvane
