/*
 * Undoes and redoes the adding or removing of neighbouring runs in one line, moving them between
 * the block and the held list.
 */
#include "text/PdfTextAddDeleteTextsCmd.h"

#include "text/PdfPageText.h"
#include "text/PdfTextBlockEdit.h"

namespace folvane {

bool PdfTextAddDeleteTextsCmd::Run(bool remove)
{
    if (remove) {
        // The line comes from start; end contributes its run number alone.
        PdfTextRunList taken = DoTakeTexts(GetBlock(), start, start.run, end.run);
        if (taken.empty())
            return false;
        held = std::move(taken);
        return true;
    }
    // The held runs stay held when they cannot go back.
    return DoInsertTexts(GetBlock(), start, start.run, held, origin);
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
