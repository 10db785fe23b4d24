/*
 * Creates, rewrites and removes the link annotations of one page and makes each such edit
 * undoable. AddLink, UpdateLink and DeleteLink push an undo command after the change has
 * succeeded; AddLinkAnnot, WriteLink and SetLinkActionState change the annotation without pushing
 * one. A link travels as a PdfPageLink::Data record whose id names the annotation, and an id
 * without an object number means the annotation has yet to be made. Since a record cannot express
 * every action, UpdateLink also keeps the A, Dest and AA entries themselves in a
 * PdfLinkActionState.
 */
#include "annot/PdfLinkEditor.h"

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
    // The object number fills the low 32 bits and the generation the high 32: object 12,
    // generation 1 gives 0x000000010000000C. The casts through uint32_t keep a negative object
    // number from spreading its sign into the generation's half.
    return static_cast<uint64_t>(static_cast<uint32_t>(object.GetObjectNumber())) |
           (static_cast<uint64_t>(static_cast<uint32_t>(object.GetGeneration())) << 32);
}

int NumberOfId(uint64_t id)
{
    return static_cast<int>(static_cast<uint32_t>(id & 0xffffffffu));
}

bool SameNumber(float a, float b)
{
    // NaN never equals itself, so a plain comparison would find two identical records holding NaN
    // different, and WriteLink would then replace an action that has not changed.
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool SameAction(const PdfActionInfo& a, const PdfActionInfo& b)
{
    // Compares the fields one by one, the five coordinates through SameNumber. One difference is
    // enough for WriteLink to put a new action in place of the old.
    return a.kind == b.kind && a.pageObjectNumber == b.pageObjectNumber && a.pageGeneration == b.pageGeneration &&
           a.pageIndex == b.pageIndex && a.destKind == b.destKind && SameNumber(a.left, b.left) &&
           SameNumber(a.bottom, b.bottom) && SameNumber(a.right, b.right) && SameNumber(a.top, b.top) &&
           SameNumber(a.zoom, b.zoom) && a.destName == b.destName && a.uri == b.uri && a.filePath == b.filePath &&
           a.namedAction == b.namedAction;
}

} // namespace

PdfLinkEditor::PdfLinkEditor(PdfPageAnnotManager* manager, PdfAnnotPage* page) : m_manager(manager), m_page(page)
{
}

// The record's rectangle is in the rotated page's coordinates and is converted for the dictionary.
// The new id goes into the caller's record, which is how the WriteLink call in AddLinkAnnot finds
// the annotation.
PdfAnnot* PdfLinkEditor::CreateLinkAnnot(PdfPageLink::Data& data)
{
    if (!m_page)
        return nullptr;
    const FzObject dict = m_manager->CreateAnnotDict(PdfAnnot::kLink, 0, m_page->RotatedToPdfRect(data.rect));
    if (dict.IsEmpty())
        return nullptr;
    data.id = ObjectIdOf(dict);
    m_manager->LoadAnnot(dict);
    return m_manager->FindAnnot(dict.GetObjectNumber());
}

PdfPageLink* PdfLinkEditor::AddLinkAnnot(PdfPageLink::Data& data)
{
    if (!m_page || !m_page->GetFzPage())
        return nullptr;
    // An id with object number 0 asks for a new annotation. Any positive number means a link that
    // existed before, which is loaded again under its own id, as when a deletion is undone.
    const bool created = NumberOfId(data.id) <= 0;
    PdfAnnot* annot = created ? CreateLinkAnnot(data) : m_manager->LoadForPutBack(data.id, PdfAnnot::kLink);
    if (!annot || !m_manager->ListOnPage(annot, created))
        return nullptr;
    WriteLink(data);
    return new PdfPageLink(m_page, annot);
}

bool PdfLinkEditor::WriteLink(const PdfPageLink::Data& data)
{
    PdfAnnot* annot = m_manager->FindAnnotToEdit(NumberOfId(data.id));
    if (!annot || !m_page)
        return false;
    // A record that gives back the action the link has leaves A and Dest alone: an action the
    // record cannot carry (a script, a form submission) stays whole.
    bool newAction = false;
    // Kind 0 means the record brings no action, so the link's own is kept. Otherwise the link's
    // present action is read through a temporary element and compared.
    if (data.action.kind != 0 && !SameAction(data.action, PdfPageLink(m_page, annot).GetData().action)) {
        auto action = std::make_unique<PdfAction>(data.action.kind);
        action->SetFromActionInfo(data.action);
        annot->SetAction(action.release());
        // The link is not left with a destination beside its new action.
        annot->SetDestination(nullptr);
        newAction = true;
    }
    annot->SetBorderStyle(data.border);
    annot->SetColor(data.color);
    annot->SetModDate(CurrentPdfDateText());
    annot->SetRect(m_page->RotatedToPdfRect(data.rect));
    annot->RebuildAppearance();
    // Skipped when the action was kept, so that an entry the record cannot express is not written
    // over.
    if (newAction)
        annot->WriteAction();
    // The rectangle may have moved, so boxes computed earlier no longer hold.
    m_manager->InvalidateElementBoxes();
    return true;
}

PdfLinkActionState PdfLinkEditor::GetLinkActionState(int objectNumber) const
{
    // Returned as it is when the number names no link. Only a complete read sets captured, and
    // SetLinkActionState refuses a state without it.
    PdfLinkActionState state;
    const PdfAnnot* annot = m_manager->FindAnnot(objectNumber);
    if (!annot || annot->GetType() != PdfAnnot::kLink)
        return state;
    const FzObject& dict = annot->GetDictionary();
    const FzLibDoc doc = dict.GetDocument();
    // A reference stays the reference (its object is never changed in place); a direct entry
    // is copied whole, so later writes into the link cannot reach the copy.
    auto keep = [&](const char* key) {
        // A missing entry and a null one both become an empty object, which SetLinkActionState
        // takes as an order to delete the key.
        const FzObject value = dict.DictGet(key);
        if (value.IsEmpty() || value.IsNull())
            return FzObject();
        return value.IsIndirect() ? value : FzObjectCopy::Deep(doc, value);
    };
    state.action = keep("A");
    state.destination = keep("Dest");
    state.additionalActions = keep("AA");
    state.captured = true;
    return state;
}

bool PdfLinkEditor::SetLinkActionState(int objectNumber, const PdfLinkActionState& state)
{
    PdfAnnot* annot = m_manager->FindAnnot(objectNumber);
    // The lookup for editing comes last in the chain, so it is not made for a wrong type or an
    // uncaptured state.
    if (!annot || annot->GetType() != PdfAnnot::kLink || !state.captured || !(annot = m_manager->FindAnnotToEdit(objectNumber)))
        return false;
    const FzObject& dict = annot->GetDictionary();
    const FzLibDoc doc = dict.GetDocument();
    // Each put gets a copy again: the state stays whole for the next undo or redo.
    auto put = [&](const char* key, const FzObject& value) {
        // Deleting matters as much as writing: if an update gave the link an A entry it did not
        // have, going back to the old state has to remove it.
        if (value.IsEmpty())
            dict.DictDelete(key);
        else
            dict.DictPut(key, value.IsIndirect() ? value : FzObjectCopy::Deep(doc, value));
    };
    put("A", state.action);
    put("Dest", state.destination);
    put("AA", state.additionalActions);
    // The entries were changed in the dictionary directly, so the annotation's loaded action,
    // appearance and subtype data are read from it again.
    m_manager->LoadActionAndAppearance(*annot);
    m_manager->LoadSubtypeData(*annot);
    if (m_page)
        m_manager->InvalidateElementBoxes();
    return true;
}

bool PdfLinkEditor::AddLink(PdfPageLink::Data& data)
{
    if (!m_manager->InsertLink(data))
        return false;
    // The record now carries the link's id, so redo puts the same annotation back.
    std::unique_ptr<PdfLinkUndoRedoCmd> command(new PdfLinkUndoRedoCmd(m_page->GetDocument(), m_page->GetObjectId(), PdfLinkUndoRedoCmd::kAdd));
    command->link = data;
    m_manager->PushUndoCommand(command.release());
    return true;
}

bool PdfLinkEditor::UpdateLink(const PdfPageLink::Data& data)
{
    const int number = static_cast<int>(static_cast<uint32_t>(data.id & 0xffffffffu));
    // The old record and the old action state must both be taken before WriteLink, which
    // overwrites what they are read from.
    const PdfPageLink::Data old = m_manager->GetLinkRecordById(number);
    // The action as the dictionary has it: the record cannot carry every kind.
    PdfLinkActionState oldState = GetLinkActionState(number);
    m_manager->InvalidateElementBoxes();
    // The link element is not replaced: it reads its annotation.
    if (!WriteLink(data))
        return false;
    std::unique_ptr<PdfLinkUndoRedoCmd> command(new PdfLinkUndoRedoCmd(m_page->GetDocument(), m_page->GetObjectId(), PdfLinkUndoRedoCmd::kUpdate));
    command->link = data;
    command->oldLink = old;
    // Read back after the write, so redo restores the entries the link really ended up with, not
    // just what the record asked for.
    command->actionState = GetLinkActionState(number);
    command->oldActionState = std::move(oldState);
    m_manager->PushUndoCommand(command.release());
    return true;
}

bool PdfLinkEditor::DeleteLink(int linkId)
{
    // Read before the removal, as afterwards the link can no longer be looked up. A removal that
    // had no record still returns true, but leaves no undo step.
    const PdfPageLink::Data old = m_manager->GetLinkRecordById(linkId);
    if (!m_manager->RemoveLink(linkId))
        return false;
    // Without an element there is no record to put back.
    if (old.id != 0) {
        std::unique_ptr<PdfLinkUndoRedoCmd> command(new PdfLinkUndoRedoCmd(m_page->GetDocument(), m_page->GetObjectId(), PdfLinkUndoRedoCmd::kDelete));
        command->link = old;
        m_manager->PushUndoCommand(command.release());
    }
    return true;
}

} // namespace folvane
