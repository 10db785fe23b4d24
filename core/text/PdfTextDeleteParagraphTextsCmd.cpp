#include "text/PdfTextDeleteParagraphTextsCmd.h"

#include "text/PdfPageText.h"

namespace folvane {

int PdfTextDeleteParagraphTextsCmd::Undo()
{
    return DoRestoreParagraphTexts(GetBlock(), start, held) ? 1 : 0;
}

int PdfTextDeleteParagraphTextsCmd::Redo()
{
    PdfTextParagraphTexts removed = DoDeleteParagraphTexts(GetBlock(), start, end);
    if (removed.runs.empty())
        return 0;
    held = std::move(removed);
    // The body leaves the boxes to the edit that calls it; run alone they would stay stale.
    RefreshBoxes(start.paragraph);
    return 1;
}

} // namespace folvane
