#include "text/PdfTextAddDeleteTextsCmd.h"

#include "page/PdfPageText.h"
#include "text/PdfTextBlock.h"

namespace folvane {

bool PdfTextAddDeleteTextsCmd::Run(bool remove)
{
    PdfTextBlock* block = GetBlock();
    if (!block)
        return false;
    if (remove) {
        held = PdfTextBlockEdit::RemoveRuns(*block, start.paragraph, start.line, start.run, end.run);
        return !held.empty();
    }
    const bool done = PdfTextBlockEdit::InsertRuns(*block, start, held, origin);
    held.clear();
    return done;
}

int PdfTextAddDeleteTextsCmd::Undo()
{
    return Finish(true, Run(m_kind == 1));
}

int PdfTextAddDeleteTextsCmd::Redo()
{
    return Finish(false, Run(m_kind != 1));
}

} // namespace folvane
