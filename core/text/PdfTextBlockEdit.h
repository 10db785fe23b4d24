#pragma once

#include <memory>
#include <vector>

#include "content/PdfColorState.h"
#include "content/PdfTextChar.h"
#include "content/PdfTextState.h"
#include "page/PdfTextCursor.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfPageText;
class PdfTextBlock;
class PdfTextParagraph;

using PdfTextRunList = std::vector<std::unique_ptr<PdfPageText>>;

// What a restyle changes of one run: its text and colour states and its run style.
struct PdfTextRunLook {
    PdfTextState text;
    PdfColorState color;
    bool styled = false;
    PdfTextStyle style;
};

// The layout settings of one paragraph.
struct PdfTextParagraphLook {
    int32_t alignment = 0;
    float lineGap = 0;
    float paragraphGap = 0;
};

// The do and undo steps of text-block edits, shared by the edits and by their commands.
// Positions that do not fit the block change nothing (false, or nothing returned).
class PdfTextBlockEdit {
public:
    // Every line (and a set fixed rectangle) moves; false for (0, 0).
    static bool TranslateBlock(PdfTextBlock& block, float dx, float dy);
    static bool TranslateParagraph(PdfTextBlock& block, int paragraph, float dx, float dy);
    // The runs of the line from `first` on.
    static bool TranslateLineRuns(PdfTextBlock& block, int paragraph, int line, int first, float dx, float dy);
    static bool SetFixedRect(PdfTextBlock& block, const PdfRect& rect);

    // Into the position's run before its character index.
    static bool InsertChars(PdfTextBlock& block, const PdfTextPosition& at, const std::vector<PdfTextChar>& chars);
    // Characters start.character .. last of the start's run.
    static std::vector<PdfTextChar> RemoveChars(PdfTextBlock& block, const PdfTextPosition& start, int last);
    // Into the line before the position's run, put back into their holder; the first run's
    // origin goes to `origin` and the others keep their offsets to it.
    static bool InsertRuns(PdfTextBlock& block, const PdfTextPosition& at, PdfTextRunList& runs, const PdfPoint& origin);
    // Runs first .. last of the line, taken out of their holder.
    static PdfTextRunList RemoveRuns(PdfTextBlock& block, int paragraph, int line, int first, int last);
    // Takes the paragraph and puts its runs back into their holders.
    static bool InsertParagraph(PdfTextBlock& block, int index, std::unique_ptr<PdfTextParagraph>& paragraph);
    // The paragraph, its runs out of their holders; null out of range.
    static std::unique_ptr<PdfTextParagraph> RemoveParagraph(PdfTextBlock& block, int index);
    // The run splits after the position's character.
    static bool SplitRun(PdfTextBlock& block, const PdfTextPosition& at);
    static bool MergeRuns(PdfTextBlock& block, int paragraph, int line, int run);
    // The runs of `paragraph` from (line, run) on go into the empty paragraph `target`: the
    // rest of that line becomes its first line, the lines below follow. A line left without
    // runs goes (`lineRemoved`). False when nothing moved.
    static bool MoveParagraphTail(PdfTextBlock& block, int paragraph, int line, int run, int target, bool& lineRemoved);
    // The reverse: everything of `target` back to (line, run) of `paragraph`.
    static bool MoveParagraphTailBack(PdfTextBlock& block, int target, int paragraph, int line, int run,
                                      bool lineRemoved);

    // The run of (paragraph, line, run) as it looks; false when there is none.
    static bool GetRunLook(const PdfTextBlock& block, const PdfTextPosition& at, PdfTextRunLook& look);
    // Gives the run the look; the runs after it on its line close up or make room.
    static bool SetRunLook(PdfTextBlock& block, const PdfTextPosition& at, const PdfTextRunLook& look);
    static bool GetParagraphLook(const PdfTextBlock& block, int paragraph, PdfTextParagraphLook& look);
    // Sets the settings and aligns each line of the paragraph in the block's rectangle.
    static bool SetParagraphLook(PdfTextBlock& block, int paragraph, const PdfTextParagraphLook& look);
};

} // namespace folvane
