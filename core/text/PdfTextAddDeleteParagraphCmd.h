#pragma once

#include <memory>

#include "text/PdfTextBlockUndoRedoCmd.h"

namespace folvane {

class PdfTextParagraph;

// A paragraph was added at the index (kind 1) or removed from it (kind 0); the command owns
// it while it is out of the block.
class PdfTextAddDeleteParagraphCmd : public PdfTextBlockUndoRedoCmd {
public:
    PdfTextAddDeleteParagraphCmd(PdfTextBlock* block, int kind, int index);
    ~PdfTextAddDeleteParagraphCmd() override;

    void Hold(std::unique_ptr<PdfTextParagraph> paragraph);

    int Undo() override;
    int Redo() override;

private:
    bool Run(bool remove);

    int m_kind = 0;
    int m_index = -1;
    std::unique_ptr<PdfTextParagraph> m_held;
};

} // namespace folvane
