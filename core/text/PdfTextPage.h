#pragma once

#include <vector>

#include "element/PdfPageContext.h"

namespace folvane {

class PdfCompositeUndoRedoCmd;
class PdfTextBlock;
class PdfTextCursor;

// What the text code sees of its page beyond the context: the page's text blocks, its text
// cursor and the pushing of text-block edit steps.
class PdfTextPage : public PdfPageContext {
public:
    virtual const std::vector<PdfTextBlock*>& GetTextBlocks() const = 0;
    virtual std::vector<PdfTextBlock*>& GetTextBlocks() = 0;
    virtual const std::vector<PdfTextBlock*>& GetSourceTextBlocks() const = 0;
    virtual const PdfTextCursor& GetTextCursor() const = 0;
    virtual void SetTextCursor(const PdfTextCursor& cursor) = 0;
    // True when the step held a command and was pushed.
    virtual bool PushTextBlockStep(PdfCompositeUndoRedoCmd* composite) = 0;
    virtual bool SetTextBlocksDeleted(int first, int count, bool deleted) = 0;
};

} // namespace folvane
