/*
 * Undoes and redoes an indent by moving the paragraph sideways and adding the same signed delta to
 * its indent.
 */
#include "text/PdfTextParagraphIndentCmd.h"

#include <cmath>

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextParagraphIndentCmd::Run(float sign)
{
    PdfTextBlock* block = GetBlock();
    // These checks come before the move, so a failure here changes nothing.
    if (!block || !block->GetParagraph(paragraph) || !std::isfinite(delta))
        return 0;
    // A zero delta moves nothing; the indent still takes it.
    if (DoTranslateParagraph(block, paragraph, sign * delta, 0))
        block->UpdateBBox();
    return DoAddIndent(block, paragraph, sign * delta) ? 1 : 0;
}

int PdfTextParagraphIndentCmd::Undo()
{
    return Run(-1);
}

int PdfTextParagraphIndentCmd::Redo()
{
    return Run(1);
}

} // namespace folvane
