#pragma once

#include <cstdint>

namespace folvane {

class FzObject;
class PdfOptionalContent;
class PdfPageObject;

// The visibility of optional content for one rendering, by the rendering's usage: 1 print,
// 2 export, anything else view. Every object counts as visible for now.
class PdfOCContext {
public:
    PdfOCContext(PdfOptionalContent* content, int32_t usage) : m_content(content), m_usage(usage) {}
    PdfOCContext(const PdfOCContext&) = delete;
    PdfOCContext& operator=(const PdfOCContext&) = delete;
    ~PdfOCContext();

    PdfOptionalContent* GetOptionalContent() const { return m_content; }
    int32_t GetUsage() const { return m_usage; }
    // "Print", "Export" or "View".
    const char* GetUsageEvent() const;

    // An OC entry: an optional content group or membership dictionary.
    bool IsVisible(const FzObject& optionalContent) const;
    // The object's marked content; true for null.
    bool IsObjectVisible(const PdfPageObject* object) const;

private:
    PdfOptionalContent* m_content = nullptr;
    int32_t m_usage = 0;
};

} // namespace folvane
