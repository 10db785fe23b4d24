/*
 * Sets or restores one flag on a range of runs, with the kind choosing a pair of functions from a
 * table. Undo passes the flags recorded per run, redo one value for the whole range.
 */
#include "text/PdfTextUpdateBoolValueCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

namespace {

using SetBody = bool (*)(PdfTextBlock*, const PdfTextPosition&, const PdfTextPosition&, std::vector<bool>*, bool);
using RestoreBody = bool (*)(PdfTextBlock*, const PdfTextPosition&, const PdfTextPosition&,
                             const std::vector<bool>&);

struct FlagBodies {
    SetBody set;
    RestoreBody restore;
};

// By kind.
const FlagBodies kBodies[] = {
    {DoSetBold, DoRestoreBold},
    {DoSetItalic, DoRestoreItalic},
    {DoSetUnderline, DoRestoreUnderline},
    {DoSetStrikethrough, DoRestoreStrikethrough},
    {DoSetSuperscript, DoRestoreSuperscript},
    {DoSetSubscript, DoRestoreSubscript},
};

// The kind is the row index, so the order of the rows matters: 5 gives the subscript row, -1 and 6
// give null.
const FlagBodies* BodiesOf(int kind)
{
    return kind >= 0 && kind < static_cast<int>(sizeof(kBodies) / sizeof(kBodies[0])) ? &kBodies[kind] : nullptr;
}

} // namespace

int PdfTextUpdateBoolValueCmd::Undo()
{
    const FlagBodies* bodies = BodiesOf(m_kind);
    return bodies && bodies->restore(GetBlock(), start, end, oldFlags) ? 1 : 0;
}

int PdfTextUpdateBoolValueCmd::Redo()
{
    const FlagBodies* bodies = BodiesOf(m_kind);
    // With null for the list of old flags, oldFlags stays as recorded for the next undo.
    return bodies && bodies->set(GetBlock(), start, end, nullptr, value != 0) ? 1 : 0;
}

} // namespace folvane
