#pragma once

#include <cstdint>

namespace folvane {

class PdfUndoPage;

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

    // True when the command keeps a pointer to the loaded page (rather than finding it again by
    // object number): the page must not be deleted while the command is in the history.
    virtual bool HoldsPage(const PdfUndoPage* page) const;
    // Run by the manager once after each Undo or Redo that did its part: brings the appearances
    // of what the step changed up to date. Nothing by default.
    virtual void RefreshAppearances();

    // What the step changes, for the document's observers: the kinds of change (the document's
    // change bits) and the page's object number | generation << 32, 0 for the whole document.
    // Nothing by default.
    virtual uint32_t GetChangeKinds() const { return 0; }
    virtual uint64_t GetChangedPageId() const { return 0; }
};

} // namespace folvane
