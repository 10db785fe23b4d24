#pragma once

namespace folvane {

// Base of every undoable command. A command is normally made after its edit was done, so the
// first call it receives is Undo.
class PdfUndoRedoCmd {
public:
    PdfUndoRedoCmd() = default;
    PdfUndoRedoCmd(const PdfUndoRedoCmd&) = delete;
    PdfUndoRedoCmd& operator=(const PdfUndoRedoCmd&) = delete;
    virtual ~PdfUndoRedoCmd();

    // 1 when the change was reverted / applied again, 0 when nothing was done.
    virtual int Undo() = 0;
    virtual int Redo() = 0;
};

} // namespace folvane
