/*
 * Sets a paragraph's recorded old or new line gap again, answering 0 on failure.
 */
#include "text/PdfTextLineGapCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextLineGapCmd::Undo()
{
    return DoSetLineGap(GetBlock(), paragraph, oldGap) ? 1 : 0;
}

int PdfTextLineGapCmd::Redo()
{
    return DoSetLineGap(GetBlock(), paragraph, newGap) ? 1 : 0;
}

} // namespace folvane
