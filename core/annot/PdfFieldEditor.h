#pragma once

#include <cstdint>
#include <vector>

#include "annot/PdfPageField.h"

namespace folvane {

class PdfAnnot;
class PdfAnnotPage;
class PdfPageAnnotManager;

// The form fields of one page as the annotation manager changes them: new widgets made fields
// of the document's form, their records written into widget and field, and every change as one
// undo step. The manager files the annotations and holds the field elements.
class PdfFieldEditor {
    // The manager's insert goes through the annotation side below.
    friend class PdfPageAnnotManager;

public:
    PdfFieldEditor(PdfPageAnnotManager* manager, PdfAnnotPage* page);
    PdfFieldEditor(const PdfFieldEditor&) = delete;
    PdfFieldEditor& operator=(const PdfFieldEditor&) = delete;

    // A new Widget annotation (F 4) as CreateLinkAnnot; its id goes into the record's widget id.
    PdfAnnot* CreateWidgetAnnot(PdfPageField::Data& data);
    // Name, M, Rect, and the appearance when the rect has area.
    bool UpdateField(const PdfPageField::Data& data);
    // The field's record from its element, or else from its widget and registry entry; the
    // default record when the page has no such widget.
    PdfPageField::Data FieldRecordOf(int fieldId) const;

    // Each one undo step (an add only when undo says so).
    bool AddPageField(PdfPageField::Data& data, bool undo);
    bool UpdatePageField(const PdfPageField::Data& data);
    bool DeletePageField(int fieldId);

private:
    bool WriteField(PdfPageField::Data& data);
    // A record with field and widget ids puts that widget back, one without makes a new widget;
    // it becomes a field of the record's kind in the document's form, is listed in Annots and
    // written from the record (ids and the name chosen go back into the record). Null, with
    // nothing left behind, for a kind outside 1-7 or a widget that cannot be added.
    PdfPageField* AddFieldAnnot(PdfPageField::Data& data);

    PdfPageAnnotManager* m_manager = nullptr;
    PdfAnnotPage* m_page = nullptr;
};

} // namespace folvane
