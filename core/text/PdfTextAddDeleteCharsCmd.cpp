#include "text/PdfTextAddDeleteCharsCmd.h"

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"

namespace folvane {

bool PdfTextAddDeleteCharsCmd::Run(bool remove)
{
    PdfTextBlock* block = GetBlock();
    if (!block)
        return false;
    if (remove) {
        held = PdfTextBlockEdit::RemoveChars(*block, start, end.character);
        return !held.empty();
    }
    const bool done = PdfTextBlockEdit::InsertChars(*block, start, held);
    held.clear();
    return done;
}

int PdfTextAddDeleteCharsCmd::Undo()
{
    return Finish(true, Run(m_kind == 1));
}

int PdfTextAddDeleteCharsCmd::Redo()
{
    return Finish(false, Run(m_kind != 1));
}

} // namespace folvane
