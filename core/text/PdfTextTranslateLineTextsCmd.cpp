#include "text/PdfTextTranslateLineTextsCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextTranslateLineTextsCmd::Undo()
{
    return DoTranslateLineTexts(GetBlock(), position, position.run, -dx, -dy) ? 1 : 0;
}

int PdfTextTranslateLineTextsCmd::Redo()
{
    return DoTranslateLineTexts(GetBlock(), position, position.run, dx, dy) ? 1 : 0;
}

} // namespace folvane
