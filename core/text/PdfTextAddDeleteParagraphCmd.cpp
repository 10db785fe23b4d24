#include "text/PdfTextAddDeleteParagraphCmd.h"

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"
#include "text/PdfTextParagraph.h"

namespace folvane {

PdfTextAddDeleteParagraphCmd::PdfTextAddDeleteParagraphCmd(PdfTextBlock* block, int kind, int index)
    : PdfTextBlockUndoRedoCmd(block), m_kind(kind), m_index(index)
{
}

PdfTextAddDeleteParagraphCmd::~PdfTextAddDeleteParagraphCmd() = default;

void PdfTextAddDeleteParagraphCmd::Hold(std::unique_ptr<PdfTextParagraph> paragraph)
{
    m_held = std::move(paragraph);
}

bool PdfTextAddDeleteParagraphCmd::Run(bool remove)
{
    PdfTextBlock* block = GetBlock();
    if (!block)
        return false;
    if (remove) {
        m_held = PdfTextBlockEdit::RemoveParagraph(*block, m_index);
        return m_held != nullptr;
    }
    const bool done = PdfTextBlockEdit::InsertParagraph(*block, m_index, m_held);
    m_held.reset();
    return done;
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
