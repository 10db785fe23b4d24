#include "text/PdfTextSplitTextCmd.h"

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextSplitTextCmd::Undo()
{
    return GetBlock() && PdfTextBlockEdit::MergeRuns(*GetBlock(), position.paragraph, position.line, position.run)
               ? 1
               : 0;
}

int PdfTextSplitTextCmd::Redo()
{
    return GetBlock() && PdfTextBlockEdit::SplitRun(*GetBlock(), position) ? 1 : 0;
}

} // namespace folvane
