/*
 * Undoes and redoes a vertical restacking of a block's paragraphs from one recorded offset per
 * paragraph.
 */
#include "text/PdfTextAdjustParagraphsCmd.h"

#include <cmath>

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"

namespace folvane {

bool PdfTextAdjustParagraphsCmd::Move(float sign)
{
    PdfTextBlock* block = GetBlock();
    // ApplyAdjustParagraphs records an offset for unmoved paragraphs too, so the counts agree
    // while the paragraphs are the same.
    if (!block || static_cast<size_t>(block->GetParagraphCount()) != offsets.size())
        return false;
    // Checked in full before the first paragraph moves.
    for (float dy : offsets) {
        if (!std::isfinite(dy))
            return false;
    }
    // A zero offset moves nothing: the paragraph's runs keep their clips.
    for (size_t i = 0; i < offsets.size(); ++i)
        DoTranslateParagraph(block, static_cast<int>(i), 0, sign * offsets[i]);
    block->UpdateBBox();
    return true;
}

int PdfTextAdjustParagraphsCmd::Undo()
{
    if (!GetBlock())
        return 0;
    return Finish(true, Move(-1));
}

int PdfTextAdjustParagraphsCmd::Redo()
{
    if (!GetBlock())
        return 0;
    return Finish(false, Move(1));
}

} // namespace folvane
