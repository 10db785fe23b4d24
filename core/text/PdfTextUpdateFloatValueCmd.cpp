/*
 * Applies or restores a font size or character scale, as the kind selects; undo takes a list of
 * old values, redo a single one.
 */
#include "text/PdfTextUpdateFloatValueCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextUpdateFloatValueCmd::Undo()
{
    switch (m_kind) {
    case 0:
        return DoRestoreFontSizes(GetBlock(), start, end, oldValues) ? 1 : 0;
    case 1:
        return DoRestoreCharScales(GetBlock(), start, end, oldValues) ? 1 : 0;
    default:
        return 0;
    }
}

int PdfTextUpdateFloatValueCmd::Redo()
{
    switch (m_kind) {
    case 0:
        // Null in place of the old sizes keeps oldValues as recorded.
        return DoSetFontSize(GetBlock(), start, end, nullptr, value) ? 1 : 0;
    case 1:
        return DoSetCharScale(GetBlock(), start, end, nullptr, value) ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace folvane
