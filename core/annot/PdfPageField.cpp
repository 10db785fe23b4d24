/*
 * Joins a widget annotation with its form field and flattens both into a record. The constructor
 * settles the two packed ids once. Data then reads ids, page and rectangle through the element,
 * and name, flags and kind from the field.
 */
#include "annot/PdfPageField.h"

#include "annot/PdfAnnot.h"
#include "annot/PdfField.h"
#include "annot/PdfFieldManager.h"
#include "annot/PdfAnnotPage.h"

namespace folvane {


PdfPageField::PdfPageField(PdfAnnotPage* page, PdfAnnot* widget, PdfField* field)
    : PdfAnnotElement(page, widget), m_field(field)
{
    if (field) {
        m_widgetId = field->GetWidgetObjectId();
        m_fieldId = field->GetFieldObjectId();
    } else if (widget) {
        const FzObject& dict = widget->GetDictionary();
        // Going through uint32_t keeps a negative number from spreading its sign into the
        // generation half. Number 12 with generation 1 gives 0x10000000C.
        m_widgetId = static_cast<uint32_t>(dict.GetObjectNumber()) |
                     (static_cast<uint64_t>(static_cast<uint32_t>(dict.GetGeneration())) << 32);
        m_fieldId = m_widgetId;
    }
}

PdfPageField::Data::Data(const PdfPageField& element)
{
    widgetId = element.GetWidgetId();
    fieldId = element.GetFieldId();
    const PdfPageContext* page = element.GetPage();
    pageId = page ? page->GetObjectId() : 0;
    rect = element.GetBBox();
    const PdfField* field = element.GetField();
    // Without a field the name stays empty, the flags false and the kind 0.
    if (!field)
        return;
    name = field->GetPartialName().ToUtf8();
    const int flags = field->GetFlags();
    readOnly = (flags & PdfField::kFlagReadOnly) != 0;
    required = (flags & PdfField::kFlagRequired) != 0;
    noExport = (flags & PdfField::kFlagNoExport) != 0;
    kind = PdfField::KindOf(field->GetFieldType(), flags);
    // Needs kind and fieldId set above; the manager is asked by the object number in the low half.
    if (kind == kSignature && field->GetManager())
        signature = field->GetManager()->GetSignatureInfo(static_cast<int>(fieldId & 0xffffffffu));
}

PdfRect PdfPageField::GetBBox() const
{
    if (!GetPageObject() && GetAnnot() && GetPage())
        return GetPage()->PdfToRotatedRect(GetAnnot()->GetRect());
    return PdfPageElement::GetBBox();
}

} // namespace folvane
