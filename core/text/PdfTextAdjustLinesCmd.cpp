/*
 * Undoes and redoes a vertical restacking of a paragraph's lines by moving them back or forth by
 * the recorded offsets.
 */
#include "text/PdfTextAdjustLinesCmd.h"

#include <cmath>

#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

namespace folvane {

int PdfTextAdjustLinesCmd::Move(float sign)
{
    PdfTextBlock* block = GetBlock();
    PdfTextParagraph* p = block ? block->GetParagraph(paragraph) : nullptr;
    // With first 2 and three offsets the paragraph must have five lines.
    if (!p || first < 0 || static_cast<size_t>(p->GetLineCount()) != static_cast<size_t>(first) + offsets.size())
        return 0;
    // Checked before the first move, so a bad offset cannot leave the lines half moved.
    for (float offset : offsets) {
        if (!std::isfinite(offset))
            return 0;
    }
    for (size_t i = 0; i < offsets.size(); ++i)
        p->GetLine(first + static_cast<int>(i))->Translate(0, 0, sign * offsets[i]);
    p->UpdateBBox();
    block->UpdateBBox();
    return 1;
}

int PdfTextAdjustLinesCmd::Undo()
{
    return Move(-1);
}

int PdfTextAdjustLinesCmd::Redo()
{
    return Move(1);
}

} // namespace folvane
