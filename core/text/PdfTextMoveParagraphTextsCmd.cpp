#include "text/PdfTextMoveParagraphTextsCmd.h"

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextMoveParagraphTextsCmd::Undo()
{
    return joined ? Split() : Join();
}

int PdfTextMoveParagraphTextsCmd::Redo()
{
    return joined ? Join() : Split();
}

int PdfTextMoveParagraphTextsCmd::Split()
{
    return GetBlock() && PdfTextBlockEdit::MoveParagraphTail(*GetBlock(), start.paragraph, start.line, start.run,
                                                             destination.paragraph, lineRemoved)
               ? 1
               : 0;
}

int PdfTextMoveParagraphTextsCmd::Join()
{
    return GetBlock() && PdfTextBlockEdit::MoveParagraphTailBack(*GetBlock(), destination.paragraph, start.paragraph,
                                                                 start.line, start.run, lineRemoved)
               ? 1
               : 0;
}

} // namespace folvane
