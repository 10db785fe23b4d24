#include "text/PdfTextMoveParagraphTextsCmd.h"

#include <cstdint>

#include "text/PdfTextBlock.h"
#include "text/PdfTextBlockEdit.h"

namespace folvane {

int PdfTextMoveParagraphTextsCmd::Undo()
{
    // The moved text now starts at the destination and spans as many lines as it did; on one
    // line its last run moved with its first.
    const int64_t line = int64_t{destination.line} + sourceEnd.line - sourceStart.line;
    int64_t run = sourceEnd.run;
    if (sourceStart.line == sourceEnd.line)
        run += int64_t{destination.run} - sourceStart.run;
    if (line < INT32_MIN || line > INT32_MAX || run < INT32_MIN || run > INT32_MAX)
        return 0;
    PdfTextPosition end = destination;
    end.line = static_cast<int32_t>(line);
    end.run = static_cast<int32_t>(run);
    end.character = -1;
    return Done(DoMoveParagraphTexts(GetBlock(), destination, end, sourceStart));
}

int PdfTextMoveParagraphTextsCmd::Redo()
{
    return Done(DoMoveParagraphTexts(GetBlock(), sourceStart, sourceEnd, destination));
}

int PdfTextMoveParagraphTextsCmd::Done(bool moved) const
{
    // The move leaves the block's box alone; the line moves recorded around it touch only their
    // paragraph, so undoing a join would end with the box of the joined text.
    if (!moved)
        return 0;
    GetBlock()->UpdateBBox();
    return 1;
}

} // namespace folvane
