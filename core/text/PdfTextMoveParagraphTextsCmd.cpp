#include "text/PdfTextMoveParagraphTextsCmd.h"

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextMoveParagraphTextsCmd::Undo()
{
    return GetBlock() && PdfTextBlockEdit::MoveParagraphTailBack(*GetBlock(), destination.paragraph, start.paragraph,
                                                                 start.line, start.run, lineRemoved)
               ? 1
               : 0;
}

int PdfTextMoveParagraphTextsCmd::Redo()
{
    return GetBlock() && PdfTextBlockEdit::MoveParagraphTail(*GetBlock(), start.paragraph, start.line, start.run,
                                                             destination.paragraph, lineRemoved)
               ? 1
               : 0;
}

} // namespace folvane
