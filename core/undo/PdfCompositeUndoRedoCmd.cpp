#include "undo/PdfCompositeUndoRedoCmd.h"

namespace folvane {

PdfCompositeUndoRedoCmd::~PdfCompositeUndoRedoCmd()
{
    for (PdfUndoRedoCmd* command : m_commands)
        delete command;
}

void PdfCompositeUndoRedoCmd::Append(PdfUndoRedoCmd* command)
{
    if (command)
        m_commands.push_back(command);
}

PdfUndoRedoCmd* PdfCompositeUndoRedoCmd::GetCommand(size_t index) const
{
    return index < m_commands.size() ? m_commands[index] : nullptr;
}

int PdfCompositeUndoRedoCmd::Undo()
{
    if (m_commands.empty())
        return 1;
    int done = 0;
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it)
        done |= (*it)->Undo() != 0 ? 1 : 0;
    return done;
}

int PdfCompositeUndoRedoCmd::Redo()
{
    if (m_commands.empty())
        return 1;
    int done = 0;
    for (PdfUndoRedoCmd* command : m_commands)
        done |= command->Redo() != 0 ? 1 : 0;
    return done;
}

} // namespace folvane
