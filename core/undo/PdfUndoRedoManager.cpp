#include "undo/PdfUndoRedoManager.h"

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
    m_undo.push_back(command);
    DeleteAll(m_redo);
}

int PdfUndoRedoManager::Move(std::deque<PdfUndoRedoCmd*>& from, std::deque<PdfUndoRedoCmd*>& to,
                             bool undo)
{
    if (from.empty())
        return 0;
    PdfUndoRedoCmd* command = from.back();
    int result = 0;
    try {
        result = undo ? command->Undo() : command->Redo();
    } catch (...) {
        from.pop_back();
        delete command;
        return 0;
    }
    if (result == 0)
        return 0;
    from.pop_back();
    to.push_back(command);
    return 1;
}

int PdfUndoRedoManager::Undo()
{
    return Move(m_undo, m_redo, true);
}

int PdfUndoRedoManager::Redo()
{
    return Move(m_redo, m_undo, false);
}

void PdfUndoRedoManager::Clear()
{
    DeleteAll(m_undo);
    DeleteAll(m_redo);
}

} // namespace folvane
