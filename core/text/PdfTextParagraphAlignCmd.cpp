/*
 * Undoes and redoes a change of paragraph alignment: both set the stored alignment and shift the
 * lines by their offsets, negated for undo.
 */
#include "text/PdfTextParagraphAlignCmd.h"

#include <cmath>

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

namespace folvane {

int PdfTextParagraphAlignCmd::Run(int alignment, float sign)
{
    PdfTextBlock* block = GetBlock();
    PdfTextParagraph* p = block ? block->GetParagraph(paragraph) : nullptr;
    if (!p || static_cast<size_t>(p->GetLineCount()) != offsets.size())
        return 0;
    // The offsets are checked before the first change, so a NaN or infinite one leaves the
    // alignment and the lines as they were.
    for (float offset : offsets) {
        if (!std::isfinite(offset))
            return 0;
    }
    DoSetAlignment(block, paragraph, alignment);
    for (size_t i = 0; i < offsets.size(); ++i)
        p->GetLine(static_cast<int>(i))->Translate(0, sign * offsets[i], 0);
    p->UpdateBBox();
    block->UpdateBBox();
    return 1;
}

int PdfTextParagraphAlignCmd::Undo()
{
    return Run(oldAlignment, -1);
}

int PdfTextParagraphAlignCmd::Redo()
{
    return Run(newAlignment, 1);
}

} // namespace folvane
