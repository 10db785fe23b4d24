/*
 * One stored position serves both directions: undo merges runs there, redo splits the run again.
 */
#include "text/PdfTextSplitTextCmd.h"

#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextSplitTextCmd::Undo()
{
    return DoMergeRuns(GetBlock(), position, position.run) ? 1 : 0;
}

int PdfTextSplitTextCmd::Redo()
{
    return DoSplitRun(GetBlock(), position) ? 1 : 0;
}

} // namespace folvane
