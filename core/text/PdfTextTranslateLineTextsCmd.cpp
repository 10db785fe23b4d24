/*
 * Undo and redo share Run and differ only in the sign of the offset.
 */
#include "text/PdfTextTranslateLineTextsCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextTranslateLineTextsCmd::Run(float sign)
{
    if (!DoTranslateLineTexts(GetBlock(), position, position.run, sign * dx, sign * dy))
        return 0;
    // Reached only after a successful move; the moved runs all lie in this one paragraph.
    RefreshBoxes(position.paragraph);
    return 1;
}

int PdfTextTranslateLineTextsCmd::Undo()
{
    return Run(-1);
}

int PdfTextTranslateLineTextsCmd::Redo()
{
    return Run(1);
}

} // namespace folvane
