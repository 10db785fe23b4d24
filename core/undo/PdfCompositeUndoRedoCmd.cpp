/*
 * Runs a group of owned commands as one history step. Undo and Redo both go through Run, which
 * picks the direction, merges the children's results and holds back the first error until the last
 * child has run. The queries walk the same list and merge the answers.
 */
#include "undo/PdfCompositeUndoRedoCmd.h"

#include <exception>

namespace folvane {

PdfCompositeUndoRedoCmd::~PdfCompositeUndoRedoCmd()
{
    for (PdfUndoRedoCmd* command : m_commands)
        delete command;
}

void PdfCompositeUndoRedoCmd::Append(PdfUndoRedoCmd* command)
{
    if (!command)
        return;
    try {
        m_commands.push_back(command);
    } catch (...) {
        delete command;
        throw;
    }
}

// An index past the end gives null. The command returned stays owned by this step.
PdfUndoRedoCmd* PdfCompositeUndoRedoCmd::GetCommand(size_t index) const
{
    return index < m_commands.size() ? m_commands[index] : nullptr;
}

int PdfCompositeUndoRedoCmd::Undo()
{
    return Run(true);
}

int PdfCompositeUndoRedoCmd::Redo()
{
    return Run(false);
}

bool PdfCompositeUndoRedoCmd::HoldsPage(const PdfUndoPage* page) const
{
    for (const PdfUndoRedoCmd* command : m_commands) {
        if (command->HoldsPage(page))
            return true;
    }
    return false;
}

void PdfCompositeUndoRedoCmd::RefreshAppearances()
{
    for (PdfUndoRedoCmd* command : m_commands)
        command->RefreshAppearances();
}

int PdfCompositeUndoRedoCmd::Run(bool undo)
{
    // Without this an empty step would return 0, and the history manager would delete it as one
    // that did nothing.
    if (m_commands.empty())
        return 1;
    // A child that throws does not stop the others: the step goes as far as it can, and the
    // error is passed on afterwards so that the whole step leaves the history.
    std::exception_ptr failure;
    int done = 0;
    const size_t count = m_commands.size();
    for (size_t i = 0; i < count; ++i) {
        // With three children, undo visits 2, 1, 0 and redo visits 0, 1, 2.
        PdfUndoRedoCmd* command = m_commands[undo ? count - 1 - i : i];
        try {
            done |= (undo ? command->Undo() : command->Redo()) != 0 ? 1 : 0;
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return done;
}

uint32_t PdfCompositeUndoRedoCmd::GetChangeKinds() const
{
    uint32_t kinds = 0;
    for (const PdfUndoRedoCmd* command : m_commands)
        kinds |= command ? command->GetChangeKinds() : 0;
    return kinds;
}

uint64_t PdfCompositeUndoRedoCmd::GetChangedPageId() const
{
    uint64_t page = 0;
    // A flag is needed because 0 is itself an answer, the whole document: children with pages 0
    // and 5 must give 0, not 5. Pages 5 and 5 give 5; 5 and 7 give 0.
    bool first = true;
    for (const PdfUndoRedoCmd* command : m_commands) {
        if (!command || command->GetChangeKinds() == 0)
            continue;
        const uint64_t id = command->GetChangedPageId();
        if (first)
            page = id;
        else if (id != page)
            return 0;
        first = false;
    }
    return page;
}

} // namespace folvane
