#include "annot/PdfFieldEditor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfAnnotNameTables.h"
#include "annot/PdfAnnotText.h"
#include "annot/PdfCommentUndoRedoCmd.h"
#include "annot/PdfFieldUndoRedoCmd.h"
#include "annot/PdfLinkUndoRedoCmd.h"
#include "annot/PdfField.h"
#include "annot/PdfFreeTextEditor.h"
#include "annot/PdfFieldManager.h"
#include "annot/PdfWidgetAppearance.h"
#include "text/PdfRichText.h"
#include "annot/PdfSoundData.h"
#include "content/PdfForm.h"
#include "annot/PdfAnnotDocument.h"
#include "fz/FzBuffer.h"
#include "fz/FzColorSpace.h"
#include "fz/FzDocument.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzObjectCopy.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfDestination.h"
#include "navigation/PdfEmbeddedFileManager.h"
#include "navigation/PdfFileSpec.h"
#include "types/Geometry.h"
#include "types/PdfString.h"
#include "types/PdfUtf8.h"
#include "fz/FzObject.h"
#include "fz/FzPage.h"
#include "annot/PdfAnnotPage.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextParagraph.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

#include "annot/PdfPageAnnotManager.h"

namespace folvane {

namespace {

uint64_t ObjectIdOf(const FzObject& object)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(object.GetObjectNumber())) |
           (static_cast<uint64_t>(static_cast<uint32_t>(object.GetGeneration())) << 32);
}

int NumberOfId(uint64_t id)
{
    return static_cast<int>(static_cast<uint32_t>(id & 0xffffffffu));
}

bool HasArea(const PdfRect& r)
{
    return r.x0 != r.x1 && r.y0 != r.y1;
}

void RefreshWidgetAppearance(PdfAnnot& annot, const PdfField& field)
{
    // A signature's look comes from signing; other kinds are drawn from the field anew, into
    // new streams, so that an undo that puts the old dictionary back finds the old ones.
    if (field.GetFieldType() == PdfField::kSignature)
        annot.RebuildAppearance();
    else
        PdfWidgetAppearance::WriteAppearance(annot);
}

} // namespace

PdfFieldEditor::PdfFieldEditor(PdfPageAnnotManager* manager, PdfAnnotPage* page) : m_manager(manager), m_page(page)
{
}

PdfAnnot* PdfFieldEditor::CreateWidgetAnnot(PdfPageField::Data& data)
{
    if (!m_page)
        return nullptr;
    const FzObject dict = m_manager->CreateAnnotDict(PdfAnnot::kWidget, 0, m_page->RotatedToPdfRect(data.rect));
    if (dict.IsEmpty())
        return nullptr;
    data.widgetId = ObjectIdOf(dict);
    m_manager->LoadAnnot(dict);
    return m_manager->FindAnnot(dict.GetObjectNumber());
}

PdfPageField* PdfFieldEditor::AddFieldAnnot(PdfPageField::Data& data)
{
    PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
    PdfFieldManager* fields = document ? document->GetFieldManager() : nullptr;
    PdfField::KindEntry kind;
    // The kind first: a widget that would get no field is never made.
    if (!fields || !m_page->GetFzPage() || !PdfField::FindKind(data.kind, kind))
        return nullptr;
    const bool putBack = NumberOfId(data.fieldId) > 0 && NumberOfId(data.widgetId) > 0;
    // A new widget needs an area for any reader to show it.
    if (!putBack && !(data.rect.x0 < data.rect.x1 && data.rect.y0 < data.rect.y1))
        return nullptr;
    PdfPageField::Data record = data;
    PdfAnnot* annot = putBack ? m_manager->LoadForPutBack(data.widgetId, PdfAnnot::kWidget) : CreateWidgetAnnot(record);
    if (!annot)
        return nullptr;
    const int number = annot->GetObjectNumber();
    const bool known = fields->FindField(number) != nullptr;
    PdfField* field = fields->AddField(record, annot->GetDictionary());
    if (!field) {
        m_manager->Unfile(annot, !putBack);
        return nullptr;
    }
    if (!m_manager->ListOnPage(annot, !putBack)) {
        if (!known)
            fields->RemoveField(number);
        return nullptr;
    }
    // The widget's own field node, which is the widget itself for a new one.
    record.fieldId = field->GetFieldObjectId();
    WriteField(record);
    // A new field gets what other readers need to show it: DA with a font of the form's DR,
    // a border, and an appearance of its own. A put-back one has all it had.
    if (!putBack) {
        fields->PrepareNewWidget(*field, record.kind);
        if (record.kind != PdfPageField::kSignature && HasArea(record.rect))
            PdfWidgetAppearance::WriteAppearance(*annot);
    }
    data = record;
    return new PdfPageField(m_page, annot, field);
}

bool PdfFieldEditor::UpdateField(const PdfPageField::Data& data)
{
    PdfAnnot* annot = m_manager->FindAnnot(NumberOfId(data.widgetId));
    PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
    PdfFieldManager* fields = document ? document->GetFieldManager() : nullptr;
    if (!annot || !fields || annot->GetType() != PdfAnnot::kWidget)
        return false;
    PdfField* field = fields->FindOrRegisterWidget(annot->GetDictionary());
    if (!field)
        return false;
    // Everything is checked before anything is written: a record that cannot be written
    // whole changes nothing. The kind is what FT and Ff make the field; another kind would
    // turn its value into one of another type, so it is refused (0 keeps it).
    const int32_t kind = PdfField::KindOf(field->GetFieldType(), field->GetFlags());
    if (data.kind != 0 && data.kind != kind)
        return false;
    const PdfRect& r = data.rect;
    if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1))
        return false;

    PdfPageField::Data record = data;
    // No name given keeps the one the field has.
    if (!record.name.empty() && !fields->SetFieldName(record))
        return false;
    int flags = field->GetFlags() & ~(PdfField::kFlagReadOnly | PdfField::kFlagRequired | PdfField::kFlagNoExport);
    if (record.readOnly)
        flags |= PdfField::kFlagReadOnly;
    if (record.required)
        flags |= PdfField::kFlagRequired;
    if (record.noExport)
        flags |= PdfField::kFlagNoExport;
    if (flags != field->GetFlags())
        field->SetFlags(flags);
    annot->SetModDate(CurrentPdfDateText());
    annot->SetRect(m_page->RotatedToPdfRect(record.rect));
    if (HasArea(record.rect))
        RefreshWidgetAppearance(*annot, *field);
    m_manager->InvalidateElementBoxes();
    return true;
}

bool PdfFieldEditor::WriteField(PdfPageField::Data& data)
{
    PdfAnnot* annot = m_manager->FindAnnot(NumberOfId(data.widgetId));
    if (!annot || !m_page)
        return false;
    PdfAnnotDocument* document = m_page->GetDocument();
    if (PdfFieldManager* fields = document ? document->GetFieldManager() : nullptr)
        fields->SetFieldName(data);
    annot->SetModDate(CurrentPdfDateText());
    annot->SetRect(m_page->RotatedToPdfRect(data.rect));
    if (HasArea(data.rect))
        annot->RebuildAppearance();
    m_manager->InvalidateElementBoxes();
    return true;
}

PdfPageField::Data PdfFieldEditor::FieldRecordOf(int fieldId) const
{
    PdfPageField::Data record = m_manager->GetFieldRecordById(fieldId);
    if (record.widgetId != 0)
        return record;
    // Only some kinds have elements: the others are read from the widget and the registry, so
    // that their steps put back what was there.
    PdfAnnot* widget = m_manager->FindAnnot(fieldId);
    PdfAnnotDocument* document = m_page ? m_page->GetDocument() : nullptr;
    PdfFieldManager* fields = document ? document->GetFieldManager() : nullptr;
    PdfField* field = fields ? fields->FindField(fieldId) : nullptr;
    if (!widget || !field || widget->GetType() != PdfAnnot::kWidget)
        return record;
    return PdfPageField(m_page, widget, field).GetData();
}

bool PdfFieldEditor::AddPageField(PdfPageField::Data& data, bool undo)
{
    if (!m_manager->InsertField(data))
        return false;
    if (undo) {
        std::unique_ptr<PdfFieldUndoRedoCmd> command(new PdfFieldUndoRedoCmd(m_page->GetDocument(), PdfFieldUndoRedoCmd::kAdd));
        command->field = data;
        // The step finds its page by the record's page.
        command->field.pageId = m_page->GetObjectId();
        m_manager->PushUndoCommand(command.release());
    }
    return true;
}

bool PdfFieldEditor::UpdatePageField(const PdfPageField::Data& data)
{
    const int widgetNumber = static_cast<int>(static_cast<uint32_t>(data.widgetId & 0xffffffffu));
    PdfPageField::Data old = FieldRecordOf(widgetNumber);
    // The dictionaries the update writes, as they are now: undo puts them back exactly.
    std::vector<FzObject> written;
    PdfFieldManager* fields = m_page->GetDocument() ? m_page->GetDocument()->GetFieldManager() : nullptr;
    if (const PdfField* field = fields ? fields->FindField(widgetNumber) : nullptr) {
        written.push_back(field->GetWidgetObject());
        written.push_back(field->GetTerminalObject());
        const FzObject ap = field->GetWidgetObject().DictGet("AP");
        if (ap.IsIndirect())
            written.push_back(ap);
    }
    std::vector<PdfFieldUndoRedoCmd::DictState> states = PdfFieldUndoRedoCmd::Capture(written);
    if (!UpdateField(data))
        return false;
    m_manager->InvalidateElementBoxes();
    std::unique_ptr<PdfFieldUndoRedoCmd> command(new PdfFieldUndoRedoCmd(m_page->GetDocument(), PdfFieldUndoRedoCmd::kUpdate));
    command->field = data;
    command->field.pageId = m_page->GetObjectId();
    command->oldField = old;
    PdfFieldUndoRedoCmd::Recapture(states);
    command->states = std::move(states);
    m_manager->PushUndoCommand(command.release());
    return true;
}

bool PdfFieldEditor::DeletePageField(int fieldId)
{
    PdfPageField::Data old = FieldRecordOf(fieldId);
    if (!m_manager->RemoveField(fieldId))
        return false;
    // Without an element there is no record to put back.
    if (old.widgetId != 0) {
        std::unique_ptr<PdfFieldUndoRedoCmd> command(new PdfFieldUndoRedoCmd(m_page->GetDocument(), PdfFieldUndoRedoCmd::kDelete));
        command->field = old;
        command->field.pageId = m_page->GetObjectId();
        m_manager->PushUndoCommand(command.release());
    }
    return true;
}

} // namespace folvane
