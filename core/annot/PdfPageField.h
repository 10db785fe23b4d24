#pragma once

#include <cstdint>
#include <string>

#include "annot/PdfFieldInfo.h"
#include "annot/PdfAnnotElement.h"

namespace folvane {

class PdfAnnotPage;

class PdfField;

// The element over one widget annotation of a form field of the page.
class PdfPageField : public PdfAnnotElement {
public:
    // Kinds: 1 push button, 2 check box, 3 radio button, 4 signature, 5 list box, 6 combo box,
    // 7 text; 0 for anything else.
    enum : int32_t {
        kNone = 0, kPushButton = 1, kCheckBox = 2, kRadioButton = 3, kSignature = 4,
        kListBox = 5, kComboBox = 6, kTextField = 7,
    };

    // One field widget as the page's operations exchange it; the rectangle in rotated page space.
    struct Data {
        Data() = default;
        explicit Data(const PdfPageField& element);

        // Filled by the document's field list only.
        std::string text[2];
        int32_t kind = 0;
        std::string name;
        uint64_t fieldId = 0;
        uint64_t widgetId = 0;
        uint64_t pageId = 0;
        PdfRect rect;
        bool readOnly = false;
        bool required = false;
        bool noExport = false;
        // Signature fields only.
        PdfFieldInfo signature;
    };

    // The field stays the document field manager's. Without a field the ids come from the
    // widget.
    PdfPageField(PdfAnnotPage* page, PdfAnnot* widget, PdfField* field);

    int GetType() const override { return 6; }
    // The annotation's Rect in rotated page space.
    PdfRect GetBBox() const override;

    PdfField* GetField() const { return m_field; }
    uint64_t GetFieldId() const { return m_fieldId; }
    uint64_t GetWidgetId() const { return m_widgetId; }
    // The widget's object number, by which the page's field operations name the field.
    int32_t GetWidgetNumber() const { return static_cast<int32_t>(m_widgetId & 0xffffffffu); }
    Data GetData() const { return Data(*this); }

private:
    PdfField* m_field = nullptr;
    uint64_t m_fieldId = 0;
    uint64_t m_widgetId = 0;
};

} // namespace folvane
