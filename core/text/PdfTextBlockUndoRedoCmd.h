#pragma once

#include "model/PdfDocChange.h"
#include "text/PdfTextCursor.h"
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

class PdfTextBlock;

// Base of the commands that change the inside of one text block. The block must outlive the
// command: the page drops the history that holds it before it destroys its blocks.
class PdfTextBlockUndoRedoCmd : public PdfUndoRedoCmd {
public:
    explicit PdfTextBlockUndoRedoCmd(PdfTextBlock* block) : m_block(block) {}

    PdfTextBlock* GetBlock() const { return m_block; }
    // The block lives in the page's lists.
    bool HoldsPage(const PdfUndoPage* page) const override;
    uint32_t GetChangeKinds() const override { return PdfDocChange::kPageContent; }
    uint64_t GetChangedPageId() const override;

    // For the commands that bring back the cursor the user saw before / after the change.
    void SetCursors(const PdfTextCursor& before, const PdfTextCursor& after)
    {
        m_before = before;
        m_after = after;
    }
    // The cursor an undo of the whole edit ends with, set on each of its commands.
    void SetCursorBefore(const PdfTextCursor& before) { m_before = before; }
    const PdfTextCursor& GetCursorBefore() const { return m_before; }
    const PdfTextCursor& GetCursorAfter() const { return m_after; }

protected:
    // Hands the before (undo) or after (redo) cursor to the block's page.
    void RestoreCursor(bool undo) const;
    // The paragraph's and the block's boxes anew, for bodies that leave them to their caller:
    // run later on their own, they would leave a stale box behind.
    void RefreshBoxes(int paragraph) const;
    // RestoreCursor, then the result for whether the change was made.
    int Finish(bool undo, bool done) const
    {
        RestoreCursor(undo);
        return done ? 1 : 0;
    }

private:
    PdfTextBlock* m_block = nullptr;
    PdfTextCursor m_before;
    PdfTextCursor m_after;
};

} // namespace folvane
