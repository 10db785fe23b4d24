/*
 * Undoes and redoes the adding or removing of glyphs in one run: both directions go through Run,
 * which moves glyphs between the block and the held list, and hand its outcome to Finish.
 */
#include "text/PdfTextAddDeleteCharsCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

bool PdfTextAddDeleteCharsCmd::Run(bool remove)
{
    if (remove) {
        // DoDeleteChars takes one position and a last character, so both ends must lie in the same
        // run.
        if (end.run != start.run || end.paragraph != start.paragraph || end.line != start.line)
            return false;
        std::vector<PdfGlyphItem> taken = DoDeleteChars(GetBlock(), start, end.character);
        if (taken.empty())
            return false;
        held = std::move(taken);
        return true;
    }
    // The held glyphs stay held when they cannot go back.
    if (!DoInsertChars(GetBlock(), start, held))
        return false;
    held.clear();
    return true;
}

int PdfTextAddDeleteCharsCmd::Undo()
{
    return Finish(true, Run(m_kind == 1));
}

int PdfTextAddDeleteCharsCmd::Redo()
{
    return Finish(false, Run(m_kind != 1));
}

} // namespace folvane
