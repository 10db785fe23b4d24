/*
 * Undo hands back spacings and gaps recorded per run; redo sets one spacing on the whole range.
 */
#include "text/PdfTextUpdateCharSpacingCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextUpdateCharSpacingCmd::Undo()
{
    return DoRestoreCharSpacings(GetBlock(), start, end, oldSpacings, oldGaps) ? 1 : 0;
}

int PdfTextUpdateCharSpacingCmd::Redo()
{
    // The two nulls leave both recorded lists untouched.
    return DoSetCharSpacing(GetBlock(), start, end, nullptr, nullptr, spacing) ? 1 : 0;
}

} // namespace folvane
