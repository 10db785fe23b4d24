/*
 * Undoes and redoes the adding or removing of a whole paragraph, found by its index, by passing
 * its ownership between the block and this command.
 */
#include "text/PdfTextAddDeleteParagraphCmd.h"

#include "text/PdfTextBlockEdit.h"
#include "text/PdfTextParagraph.h"

namespace folvane {

PdfTextAddDeleteParagraphCmd::PdfTextAddDeleteParagraphCmd(PdfTextBlock* block, int kind, int index)
    : PdfTextBlockUndoRedoCmd(block), m_kind(kind), m_index(index)
{
}

PdfTextAddDeleteParagraphCmd::~PdfTextAddDeleteParagraphCmd() = default;

// ApplyRemoveParagraph hands over the paragraph it took out, ready for the first Undo.
void PdfTextAddDeleteParagraphCmd::Hold(std::unique_ptr<PdfTextParagraph> paragraph)
{
    m_held = std::move(paragraph);
}

bool PdfTextAddDeleteParagraphCmd::Run(bool remove)
{
    if (remove) {
        std::unique_ptr<PdfTextParagraph> paragraph = DoRemoveParagraph(GetBlock(), m_index);
        // On failure the command keeps what it held, and Undo or Redo reports 0.
        if (!paragraph)
            return false;
        m_held = std::move(paragraph);
        return true;
    }
    // The held paragraph stays held when it cannot go back.
    return DoInsertParagraph(GetBlock(), m_index, m_held);
}

int PdfTextAddDeleteParagraphCmd::Undo()
{
    return Run(m_kind == 1) ? 1 : 0;
}

int PdfTextAddDeleteParagraphCmd::Redo()
{
    return Run(m_kind != 1) ? 1 : 0;
}

} // namespace folvane
