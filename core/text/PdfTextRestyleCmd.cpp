/*
 * Undoes and redoes a restyle by writing the stored looks back into the block and passing the
 * combined outcome to Finish.
 */
#include "text/PdfTextRestyleCmd.h"

#include "text/PdfTextBlock.h"

namespace folvane {

int PdfTextRestyleCmd::Undo()
{
    PdfTextBlock* block = GetBlock();
    if (!block)
        return 0;
    bool done = true;
    // A failed look does not end the loop. Walking backwards leaves the earliest before-look in
    // place when one position was recorded twice.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        done &= PdfTextBlockEdit::SetRunLook(*block, it->at, it->before);
    for (auto it = paragraphs.rbegin(); it != paragraphs.rend(); ++it)
        done &= PdfTextBlockEdit::SetParagraphLook(*block, it->index, it->before);
    return Finish(true, done);
}

int PdfTextRestyleCmd::Redo()
{
    PdfTextBlock* block = GetBlock();
    if (!block)
        return 0;
    bool done = true;
    for (const Run& run : runs)
        done &= PdfTextBlockEdit::SetRunLook(*block, run.at, run.after);
    for (const Paragraph& paragraph : paragraphs)
        done &= PdfTextBlockEdit::SetParagraphLook(*block, paragraph.index, paragraph.after);
    return Finish(false, done);
}

} // namespace folvane
