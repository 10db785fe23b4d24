#include "text/PdfTextTranslateLineTextsCmd.h"

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextTranslateLineTextsCmd::Undo()
{
    return GetBlock() && PdfTextBlockEdit::TranslateLineRuns(*GetBlock(), position.paragraph, position.line,
                                                             position.run, -dx, -dy)
               ? 1
               : 0;
}

int PdfTextTranslateLineTextsCmd::Redo()
{
    return GetBlock() && PdfTextBlockEdit::TranslateLineRuns(*GetBlock(), position.paragraph, position.line,
                                                             position.run, dx, dy)
               ? 1
               : 0;
}

} // namespace folvane
