/*
 * Both directions put stored glyph runs back, so redo does not work out the font change again.
 */
#include "text/PdfTextUpdateFontCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextUpdateFontCmd::Undo()
{
    return DoRestoreFonts(GetBlock(), start, end, oldRuns) ? 1 : 0;
}

int PdfTextUpdateFontCmd::Redo()
{
    return DoRestoreFonts(GetBlock(), start, end, newRuns) ? 1 : 0;
}

} // namespace folvane
