/*
 * Derives one 64-bit id from the widget's dictionary at construction, uses it for both widget and
 * field, and copies it into the exchange record.
 */
#include "page/PdfPageField.h"

#include "annot/PdfAnnot.h"
#include "page/PdfPage.h"

namespace folvane {

PdfPageField::PdfPageField(PdfPage* page, PdfAnnot* widget, PdfField* field)
    : PdfPageElement(page, widget), m_field(field)
{
    if (widget) {
        const FzObject& dict = widget->GetDictionary();
        // The object number must stay in the low 32 bits, because GetWidgetNumber masks it out of
        // there. Without a widget both ids stay 0.
        m_widgetId = static_cast<uint32_t>(dict.GetObjectNumber()) |
                     (static_cast<uint64_t>(static_cast<uint32_t>(dict.GetGeneration())) << 32);
        m_fieldId = m_widgetId;
    }
}

PdfPageField::Data PdfPageField::GetData() const
{
    Data data;
    data.fieldId = m_fieldId;
    data.widgetId = m_widgetId;
    data.pageId = GetPage() ? GetPage()->GetObjectId() : 0;
    data.rect = GetBBox();
    return data;
}

} // namespace folvane
