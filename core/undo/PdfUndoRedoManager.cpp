#include "undo/PdfUndoRedoManager.h"

#include <algorithm>

#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

PdfUndoRedoManager::~PdfUndoRedoManager()
{
    Clear();
}

void PdfUndoRedoManager::DeleteAll(std::deque<PdfUndoRedoCmd*>& stack)
{
    while (!stack.empty()) {
        PdfUndoRedoCmd* command = stack.back();
        stack.pop_back();
        delete command;
    }
}

void PdfUndoRedoManager::Push(PdfUndoRedoCmd* command)
{
    if (!command)
        return;
    try {
        m_undo.push_back(command);
    } catch (...) {
        // Ownership was handed over: a step that cannot be kept is not leaked.
        delete command;
        throw;
    }
    DeleteAll(m_redo);
    Notify(*command);
}

void PdfUndoRedoManager::Notify(const PdfUndoRedoCmd& command) const
{
    if (!m_notice)
        return;
    // A view that cannot take the notice does not undo the step.
    try {
        m_notice(command);
    } catch (...) {
    }
}

int PdfUndoRedoManager::Move(std::deque<PdfUndoRedoCmd*>& from, std::deque<PdfUndoRedoCmd*>& to,
                             bool undo)
{
    if (from.empty())
        return 0;
    PdfUndoRedoCmd* command = from.back();
    // Room on the other stack first, so that a step that ran is never lost for want of it.
    try {
        to.push_back(command);
    } catch (...) {
        return 0;
    }
    from.pop_back();
    int result = 0;
    try {
        result = undo ? command->Undo() : command->Redo();
    } catch (...) {
        result = 0;
    }
    if (result != 0) {
        // The step stays in the history whatever the refresh meets.
        try {
            command->RefreshAppearances();
        } catch (...) {
        }
    }
    if (m_afterStep)
        m_afterStep();
    if (result != 0) {
        Notify(*command);
        return 1;
    }
    // A step that did nothing (its target is gone) or failed half-way can never be run again:
    // left on top it would block every step below it.
    to.pop_back();
    delete command;
    return 0;
}

int PdfUndoRedoManager::Undo()
{
    return Move(m_undo, m_redo, true);
}

int PdfUndoRedoManager::Redo()
{
    return Move(m_redo, m_undo, false);
}

size_t PdfUndoRedoManager::DropThroughLastHolding(std::deque<PdfUndoRedoCmd*>& stack, const PdfUndoPage* page)
{
    // The front of either stack runs last: everything from the front up to the topmost step
    // that holds the page goes.
    size_t end = 0;
    for (size_t i = 0; i < stack.size(); ++i) {
        if (stack[i]->HoldsPage(page))
            end = i + 1;
    }
    for (size_t i = 0; i < end; ++i) {
        PdfUndoRedoCmd* command = stack.front();
        stack.pop_front();
        delete command;
    }
    return end;
}

size_t PdfUndoRedoManager::DropCommandsHolding(const PdfUndoPage* page)
{
    if (!page)
        return 0;
    const size_t dropped = DropThroughLastHolding(m_undo, page);
    return dropped + DropThroughLastHolding(m_redo, page);
}

bool PdfUndoRedoManager::HoldsPage(const PdfUndoPage* page) const
{
    const auto holds = [page](const PdfUndoRedoCmd* command) { return command->HoldsPage(page); };
    return page && (std::any_of(m_undo.begin(), m_undo.end(), holds) || std::any_of(m_redo.begin(), m_redo.end(), holds));
}

void PdfUndoRedoManager::Clear()
{
    DeleteAll(m_undo);
    DeleteAll(m_redo);
}

} // namespace folvane
