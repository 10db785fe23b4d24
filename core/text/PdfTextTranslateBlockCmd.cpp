#include "text/PdfTextTranslateBlockCmd.h"

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextTranslateBlockCmd::Undo()
{
    if (!GetBlock())
        return 0;
    const bool moved = PdfTextBlockEdit::TranslateBlock(*GetBlock(), -dx, -dy);
    RestoreCursor(true);
    return moved ? 1 : 0;
}

int PdfTextTranslateBlockCmd::Redo()
{
    if (!GetBlock())
        return 0;
    const bool moved = PdfTextBlockEdit::TranslateBlock(*GetBlock(), dx, dy);
    RestoreCursor(false);
    return moved ? 1 : 0;
}

} // namespace folvane
