#include "text/PdfTextSetBlockFixedRectCmd.h"

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextSetBlockFixedRectCmd::Undo()
{
    return GetBlock() && PdfTextBlockEdit::SetFixedRect(*GetBlock(), oldRect) ? 1 : 0;
}

int PdfTextSetBlockFixedRectCmd::Redo()
{
    return GetBlock() && PdfTextBlockEdit::SetFixedRect(*GetBlock(), newRect) ? 1 : 0;
}

} // namespace folvane
