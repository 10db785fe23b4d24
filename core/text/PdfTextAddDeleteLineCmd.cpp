/*
 * Undoes and redoes the adding or removing of a whole line by passing its ownership between the
 * paragraph and this command.
 */
#include "text/PdfTextAddDeleteLineCmd.h"

#include "text/PdfTextBlockEdit.h"
#include "text/PdfTextLine.h"

namespace folvane {

PdfTextAddDeleteLineCmd::PdfTextAddDeleteLineCmd(PdfTextBlock* block, int kind)
    : PdfTextBlockUndoRedoCmd(block), m_kind(kind)
{
}

PdfTextAddDeleteLineCmd::~PdfTextAddDeleteLineCmd() = default;

// For kind 0 the remover hands the line over here; without it the first Undo has nothing to put
// back.
void PdfTextAddDeleteLineCmd::Hold(std::unique_ptr<PdfTextLine> line)
{
    m_held = std::move(line);
}

bool PdfTextAddDeleteLineCmd::Run(bool remove)
{
    if (remove) {
        std::unique_ptr<PdfTextLine> line = DoRemoveLine(GetBlock(), position);
        if (!line)
            return false;
        // Replaced after the null check, so a failed removal does not discard a line already held.
        m_held = std::move(line);
        RefreshBoxes(position.paragraph);
        return true;
    }
    // The held line stays held when it cannot go back.
    if (!DoInsertLine(GetBlock(), position, m_held))
        return false;
    RefreshBoxes(position.paragraph);
    return true;
}

int PdfTextAddDeleteLineCmd::Undo()
{
    return Run(m_kind == 1) ? 1 : 0;
}

int PdfTextAddDeleteLineCmd::Redo()
{
    return Run(m_kind != 1) ? 1 : 0;
}

} // namespace folvane
