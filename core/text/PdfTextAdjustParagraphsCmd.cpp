#include "text/PdfTextAdjustParagraphsCmd.h"

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"

namespace folvane {

void PdfTextAdjustParagraphsCmd::Move(float sign)
{
    PdfTextBlock* block = GetBlock();
    if (!block || static_cast<size_t>(block->GetParagraphCount()) != offsets.size())
        return;
    for (size_t i = 0; i < offsets.size(); ++i)
        PdfTextBlockEdit::TranslateParagraph(*block, static_cast<int>(i), 0, sign * offsets[i]);
}

int PdfTextAdjustParagraphsCmd::Undo()
{
    if (!GetBlock())
        return 0;
    Move(-1);
    RestoreCursor(true);
    return 1;
}

int PdfTextAdjustParagraphsCmd::Redo()
{
    if (!GetBlock())
        return 0;
    Move(1);
    RestoreCursor(false);
    return 1;
}

} // namespace folvane
