/*
 * Replays one outline change against the document's tree, backwards or forwards. The setters and
 * accessors fill in what the kind needs (values, a new place, the root's ends or an old target),
 * and Run chooses between the old and new state by direction. The result is 1 when the tree
 * accepted the call, and 0 when it refused, the kind is unknown or there is no tree.
 */
#include "document/PdfOutlinesUndoRedoCmd.h"

#include "document/PdfDocument.h"
#include "navigation/PdfOutlineTree.h"

namespace folvane {

void PdfOutlinesUndoRedoCmd::SetNewPlace(uint64_t parent, uint64_t prev, uint64_t next)
{
    m_newParent = parent;
    m_newPrev = prev;
    m_newNext = next;
}

void PdfOutlinesUndoRedoCmd::SetRootEnds(uint64_t first, uint64_t last)
{
    m_first = first;
    m_last = last;
}

void PdfOutlinesUndoRedoCmd::SetOldTarget(const FzObject& action, const FzObject& destination)
{
    // A flag of its own, so that an item recorded with neither entry still counts as having an old
    // target.
    m_hasOldTarget = true;
    m_oldAction = action;
    m_oldDestination = destination;
}

int PdfOutlinesUndoRedoCmd::Undo()
{
    return Run(true);
}

int PdfOutlinesUndoRedoCmd::Redo()
{
    return Run(false);
}

int PdfOutlinesUndoRedoCmd::Run(bool undo)
{
    PdfOutlineTree* tree = m_document ? m_document->GetOutlineTree() : nullptr;
    if (!tree)
        return 0;
    const uint64_t id = m_item.id;
    const PdfOutlineItemInfo& values = undo ? m_item : m_new;
    bool done = false;
    switch (m_kind) {
    case kAdd:
    case kDelete:
        if ((m_kind == kAdd) == undo) {
            done = tree->DeleteItem(id);
        } else {
            // AddItem writes the id back: a copy keeps the record as it was.
            PdfOutlineItemInfo record = m_item;
            done = tree->AddItem(record);
        }
        break;
    case kDeleteAll:
        // Undo relinks the old top-level list by its two ends instead of adding items one by one.
        done = undo ? tree->SetRootFirstLast(m_first, m_last) : tree->DeleteAllItems();
        break;
    case kExtract:
        // The mirror of delete all: here the recorded ends belong to the state after the change,
        // so redo sets them.
        done = undo ? tree->DeleteAllItems() : tree->SetRootFirstLast(m_first, m_last);
        break;
    case kMove:
        done = undo ? tree->MoveItem(id, m_item.parent, m_item.prev, m_item.next)
                    : tree->MoveItem(id, m_newParent, m_newPrev, m_newNext);
        break;
    case kTitle:
        done = tree->SetItemTitle(id, values.title);
        break;
    // Both kinds share the restoring undo; redo, or an undo with no recorded target, goes through
    // the setter of its kind.
    case kDestination:
    case kAction:
        // The record holds only what an action record carries; the entries themselves come back.
        if (undo && m_hasOldTarget)
            done = tree->RestoreItemTarget(id, m_oldAction, m_oldDestination);
        else if (m_kind == kDestination)
            done = tree->SetItemDestination(id, values.action);
        else
            done = tree->SetItemAction(id, values.action);
        break;
    case kStyle:
        done = tree->SetItemStyle(id, values.style);
        break;
    default:
        break;
    }
    return done ? 1 : 0;
}

} // namespace folvane
