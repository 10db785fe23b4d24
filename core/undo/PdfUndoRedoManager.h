#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace folvane {

class PdfUndoPage;
class PdfUndoRedoCmd;

// A document's history: an undo stack and a redo stack of owned commands (the back is the
// top). No depth limit and no merging.
class PdfUndoRedoManager {
public:
    PdfUndoRedoManager() = default;
    PdfUndoRedoManager(const PdfUndoRedoManager&) = delete;
    PdfUndoRedoManager& operator=(const PdfUndoRedoManager&) = delete;
    ~PdfUndoRedoManager();

    // Takes ownership and empties the redo stack; a null command is ignored. When the step
    // cannot be stored it is deleted and the error passed on.
    void Push(PdfUndoRedoCmd* command);
    // 1 when the top command reverted its change and moved to the redo stack. 0 for an empty
    // stack, or when the command did nothing or threw: it is then dropped from the history, so
    // that the next call reaches the step below it.
    int Undo();
    int Redo();
    void Clear();
    // Before the page is deleted: drops every step that holds it, and on each stack the steps
    // that can only run after such a step (older undo steps, later redo steps), so that no
    // remaining step meets a state it was not made for. The number of steps dropped.
    size_t DropCommandsHolding(const PdfUndoPage* page);
    // Whether a step on either stack holds the page.
    bool HoldsPage(const PdfUndoPage* page) const;

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    size_t GetUndoCount() const { return m_undo.size(); }
    size_t GetRedoCount() const { return m_redo.size(); }
    // The command the next Undo / Redo runs; null when none.
    PdfUndoRedoCmd* PeekUndo() const { return m_undo.empty() ? nullptr : m_undo.back(); }
    PdfUndoRedoCmd* PeekRedo() const { return m_redo.empty() ? nullptr : m_redo.back(); }
    // Called after every step that ran (also one that failed half-way), for the caches of
    // what steps may change behind the pages' backs.
    void SetAfterStep(std::function<void()> afterStep) { m_afterStep = std::move(afterStep); }
    // Told of every step pushed, and of every undo or redo that did its part (with the step).
    void SetNotice(std::function<void(const PdfUndoRedoCmd&)> notice) { m_notice = std::move(notice); }

private:
    static void DeleteAll(std::deque<PdfUndoRedoCmd*>& stack);
    static size_t DropThroughLastHolding(std::deque<PdfUndoRedoCmd*>& stack, const PdfUndoPage* page);
    int Move(std::deque<PdfUndoRedoCmd*>& from, std::deque<PdfUndoRedoCmd*>& to, bool undo);
    void Notify(const PdfUndoRedoCmd& command) const;

    std::deque<PdfUndoRedoCmd*> m_undo;
    std::deque<PdfUndoRedoCmd*> m_redo;
    std::function<void()> m_afterStep;
    std::function<void(const PdfUndoRedoCmd&)> m_notice;
};

} // namespace folvane
