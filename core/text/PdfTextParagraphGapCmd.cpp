/*
 * Undoes and redoes a change of paragraph gap through one shared setter, giving 1 on success.
 */
#include "text/PdfTextParagraphGapCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextParagraphGapCmd::Undo()
{
    return DoSetParagraphGap(GetBlock(), paragraph, oldGap) ? 1 : 0;
}

int PdfTextParagraphGapCmd::Redo()
{
    return DoSetParagraphGap(GetBlock(), paragraph, newGap) ? 1 : 0;
}

} // namespace folvane
