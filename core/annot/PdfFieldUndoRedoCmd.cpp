/*
 * Replays one recorded change of a form field in either direction: Undo and Redo choose the
 * operation by kind and hand it to Remove, Add, Update or PutBack. The page comes from the id in
 * field, even when oldField is the record being written, and a loaded page is preferred over a
 * temporary one. An update with captured dictionaries restores their entries directly, while one
 * without them writes a record again. Capture has to run before the change and Recapture after it.
 */
#include "annot/PdfFieldUndoRedoCmd.h"

#include <memory>
#include <string>
#include <vector>

#include "fz/FzDeepCopy.h"
#include "annot/PdfFieldManager.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFieldEditor.h"
#include "annot/PdfAnnotDocument.h"
#include "annot/PdfAnnotPage.h"

namespace folvane {

namespace {

// The low half of an id is the object number: 0x500000011 gives 17. A low half with its top bit
// set comes out negative, which the tests for <= 0 in Remove, Update and TempPage turn away.
int LowNumber(uint64_t id)
{
    return static_cast<int>(static_cast<uint32_t>(id & 0xffffffffu));
}

// Makes the dictionary's entries those of the copy: keys it lacks go, the others are set to
// fresh copies, so that the copy stays as it is for the next replay.
void PutEntries(const FzObject& dict, const FzObject& copy)
{
    if (!dict.IsDict() || !copy.IsDict())
        return;
    // The keys are collected first, because deleting inside the index loop would shift the entries
    // still to be visited.
    std::vector<std::string> gone;
    for (int i = 0, n = dict.DictLength(); i < n; ++i) {
        const char* key = dict.GetDictKeyName(i);
        if (key && copy.DictGet(key).IsEmpty())
            gone.emplace_back(key);
    }
    for (const std::string& key : gone)
        dict.DictDelete(key.c_str());
    for (int i = 0, n = copy.DictLength(); i < n; ++i) {
        const char* key = copy.GetDictKeyName(i);
        if (!key)
            continue;
        // A reference stays the reference; only direct values are copied.
        const FzObject value = copy.GetDictValue(i);
        dict.DictPut(key, value.IsIndirect() ? value : FzDeepCopy::Of(value));
    }
}

} // namespace

PdfFieldUndoRedoCmd::PdfFieldUndoRedoCmd(PdfAnnotDocument* document, int32_t kind) : m_document(document), m_kind(kind)
{
}

// The caller owns the page and holds it in a unique_ptr for the length of one call. Null when the
// id resolves to no page index, so that the replay then reports 0.
PdfAnnotPage* PdfFieldUndoRedoCmd::TempPage() const
{
    const int number = LowNumber(field.pageId);
    if (!m_document || number <= 0)
        return nullptr;
    const int index = m_document->GetPageIndexById(number);
    return index >= 0 ? m_document->CreateTempAnnotPage(index) : nullptr;
}

int PdfFieldUndoRedoCmd::Remove(const PdfPageField::Data& record) const
{
    const int widget = LowNumber(record.widgetId);
    if (widget <= 0 || !m_document)
        return 0;
    if (PdfAnnotPage* page = m_document->GetLoadedAnnotPageById(LowNumber(field.pageId)))
        return page->GetAnnotManager()->RemoveField(widget) ? 1 : 0;
    std::unique_ptr<PdfAnnotPage> temp(TempPage());
    return temp && temp->GetAnnotManager() && temp->GetAnnotManager()->RemoveField(widget) ? 1 : 0;
}

// InsertField works on a local copy, so the stored record keeps its values for the next replay.
int PdfFieldUndoRedoCmd::Add(const PdfPageField::Data& record) const
{
    if (!m_document)
        return 0;
    // The record carries the ids: the same widget and field go back.
    PdfPageField::Data copy = record;
    if (PdfAnnotPage* page = m_document->GetLoadedAnnotPageById(LowNumber(field.pageId)))
        return page->GetAnnotManager()->InsertField(copy) ? 1 : 0;
    std::unique_ptr<PdfAnnotPage> temp(TempPage());
    return temp && temp->GetAnnotManager() && temp->GetAnnotManager()->InsertField(copy) ? 1 : 0;
}

int PdfFieldUndoRedoCmd::Update(const PdfPageField::Data& record) const
{
    if (!m_document || LowNumber(record.widgetId) <= 0)
        return 0;
    if (PdfAnnotPage* page = m_document->GetLoadedAnnotPageById(LowNumber(field.pageId))) {
        page->GetAnnotManager()->InvalidateElementBoxes();
        return page->GetAnnotManager()->GetFieldEditor()->UpdateField(record) ? 1 : 0;
    }
    std::unique_ptr<PdfAnnotPage> temp(TempPage());
    return temp && temp->GetAnnotManager() && temp->GetAnnotManager()->GetFieldEditor()->UpdateField(record) ? 1 : 0;
}

// A widget that is its own terminal field can be passed twice; the object number keeps it once.
// The after copy stays empty until Recapture fills it, so redo has nothing to restore before that.
std::vector<PdfFieldUndoRedoCmd::DictState> PdfFieldUndoRedoCmd::Capture(const std::vector<FzObject>& dicts)
{
    std::vector<DictState> states;
    for (const FzObject& dict : dicts) {
        if (!dict.IsDict())
            continue;
        bool known = false;
        for (const DictState& s : states)
            known = known || s.dict.GetObjectNumber() == dict.GetObjectNumber();
        if (!known)
            states.push_back(DictState{dict, FzDeepCopy::Of(dict), FzObject()});
    }
    return states;
}

void PdfFieldUndoRedoCmd::Recapture(std::vector<DictState>& states)
{
    for (DictState& s : states)
        s.after = FzDeepCopy::Of(s.dict);
}

// Needs no temporary page: the entries are written straight into the dictionaries, and a loaded
// page only has its caches dropped. The result is 1 whether or not the page is loaded.
int PdfFieldUndoRedoCmd::PutBack(bool before) const
{
    for (const DictState& s : states)
        PutEntries(s.dict, before ? s.before : s.after);
    // The page's elements read the dictionaries: only their cached boxes are out of date.
    if (PdfAnnotPage* page = m_document ? m_document->GetLoadedAnnotPageById(LowNumber(field.pageId)) : nullptr) {
        // Its cached forms are those of the other state.
        page->GetAnnotManager()->ForgetAppearanceForms(LowNumber(field.widgetId));
        page->GetAnnotManager()->InvalidateElementBoxes();
    }
    return 1;
}

int PdfFieldUndoRedoCmd::Undo()
{
    switch (m_kind) {
    case kAdd:
        return Remove(field);
    case kUpdate:
        // Captured entries win over the record, since they restore keys the record may not
        // describe.
        if (!states.empty())
            return PutBack(true);
        return Update(oldField);
    case kDelete:
        return Add(field);
    default:
        return 0;
    }
}

int PdfFieldUndoRedoCmd::Redo()
{
    switch (m_kind) {
    case kAdd:
        return Add(field);
    case kUpdate:
        if (!states.empty())
            return PutBack(false);
        return Update(field);
    case kDelete:
        return Remove(field);
    default:
        return 0;
    }
}

} // namespace folvane
