#pragma once

#include <cstdint>
#include <string>

#include "page/PdfPageElement.h"

namespace folvane {

class PdfField;

// The element over one widget annotation of a form field of the page.
class PdfPageField : public PdfPageElement {
public:
    // One field widget as the page's operations exchange it; the rectangle in rotated page space.
    struct Data {
        int32_t kind = 0;
        std::string name;
        uint64_t fieldId = 0;
        uint64_t widgetId = 0;
        uint64_t pageId = 0;
        PdfRect rect;
    };

    // The field stays the document field manager's. The ids come from the widget until the
    // field can tell its own node.
    PdfPageField(PdfPage* page, PdfAnnot* widget, PdfField* field);

    int GetType() const override { return 6; }
    PdfPageField* AsField() override { return this; }

    PdfField* GetField() const { return m_field; }
    uint64_t GetFieldId() const { return m_fieldId; }
    uint64_t GetWidgetId() const { return m_widgetId; }
    // The widget's object number, by which the page's field operations name the field.
    int32_t GetWidgetNumber() const { return static_cast<int32_t>(m_widgetId & 0xffffffffu); }
    Data GetData() const;

private:
    PdfField* m_field = nullptr;
    uint64_t m_fieldId = 0;
    uint64_t m_widgetId = 0;
};

} // namespace folvane
