#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/PdfColorState.h"
#include "content/PdfTextState.h"
#include "text/PdfGlyphItem.h"
#include "text/PdfGlyphRun.h"
#include "text/PdfTextCursor.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfPageText;
class PdfTextBlock;
class PdfTextLine;
class PdfTextParagraph;

using PdfTextRunList = std::vector<std::unique_ptr<PdfPageText>>;

// The block's own lists for the Do bodies below.
class PdfTextBlockEdit {
public:
    // The block's own lists, for the Do bodies below.
    static std::vector<PdfTextParagraph*>& Paragraphs(PdfTextBlock& block);
    static PdfRect& FixedRect(PdfTextBlock& block);
};

// What deleting a range of a paragraph took: one group of runs per line of the range, in line
// order, and whether the range's first and last line went with their runs.
struct PdfTextParagraphTexts {
    bool startLineRemoved = false;
    bool endLineRemoved = false;
    std::vector<PdfTextRunList> runs;
    // Per group, where the run after it stood (NaN without one): the deletion closes the line
    // up over any gap, and putting the runs back brings that run to its place again.
    std::vector<PdfPoint> followers;
};

// The bodies of the text commands: each makes one kind of change on the live block, the first
// time for the edit and again for Undo and Redo. The block pointer is the command's handle (null
// changes nothing). A body that cannot do what it is asked (a position the block does not have,
// a value that is not finite) changes nothing and answers false or gives nothing back. While the
// block defers its layout, the bodies that change glyphs, runs or line positions leave the boxes
// for its end.
//
// A line position names (paragraph, line); ranges run from start.run of the start line through
// end.run of the end line, in the start's paragraph.
bool DoTranslateBlock(PdfTextBlock* block, float dx, float dy);
bool DoSetBlockFixedRect(PdfTextBlock* block, const PdfRect& rect);
// The paragraph out of the block, its runs out of their holders.
std::unique_ptr<PdfTextParagraph> DoRemoveParagraph(PdfTextBlock* block, int index);
// Takes the paragraph only when it went in.
bool DoInsertParagraph(PdfTextBlock* block, int index, std::unique_ptr<PdfTextParagraph>& paragraph);
bool DoTranslateParagraph(PdfTextBlock* block, int index, float dx, float dy);
// Paragraph values; no line moves.
bool DoAddIndent(PdfTextBlock* block, int index, float delta);
bool DoSetIndent(PdfTextBlock* block, int index, float indent);
bool DoSetAlignment(PdfTextBlock* block, int index, int alignment);
bool DoSetLineGap(PdfTextBlock* block, int index, float gap);
bool DoSetParagraphGap(PdfTextBlock* block, int index, float gap);
// The line leaves its paragraph with its runs still in the content; never the last line.
std::unique_ptr<PdfTextLine> DoRemoveLine(PdfTextBlock* block, const PdfTextPosition& line);
// At line.line, which may be the line count.
bool DoInsertLine(PdfTextBlock* block, const PdfTextPosition& line, std::unique_ptr<PdfTextLine>& held);
// Runs `first` .. end of the line; `first` must be a run of it (0 on a line without runs).
bool DoTranslateLineTexts(PdfTextBlock* block, const PdfTextPosition& line, int first, float dx, float dy);
// Splits run at.run after glyph at.character, inside the run only.
bool DoSplitRun(PdfTextBlock* block, const PdfTextPosition& at);
bool DoMergeRuns(PdfTextBlock* block, const PdfTextPosition& line, int run);
bool DoInsertChars(PdfTextBlock* block, const PdfTextPosition& at, const std::vector<PdfGlyphItem>& glyphs);
// Glyphs start.character .. last of run start.run.
std::vector<PdfGlyphItem> DoDeleteChars(PdfTextBlock* block, const PdfTextPosition& start, int last);
// Runs first .. last out of the line and out of their holders.
PdfTextRunList DoTakeTexts(PdfTextBlock* block, const PdfTextPosition& line, int first, int last);
// The runs go in before run `index`, back into the content after the object before them; the
// first run's origin lands on the point and the others keep their offsets to it.
bool DoInsertTexts(PdfTextBlock* block, const PdfTextPosition& line, int index, PdfTextRunList& runs,
                   const PdfPoint& point);
// Runs first .. last of a line move to run `index` of another line of the same paragraph (the
// destination's paragraph is not looked at), the first one's origin on the point. The content
// keeps its order.
bool DoMoveLineTexts(PdfTextBlock* block, const PdfTextPosition& source, int first, int last, const PdfPoint& point,
                     const PdfTextPosition& destination, int index);
// From run sourceStart.run of line sourceStart.line to the end of line sourceEnd.line, into
// paragraph destination.paragraph at (destination.line, destination.run).
bool DoMoveParagraphTexts(PdfTextBlock* block, const PdfTextPosition& sourceStart, const PdfTextPosition& sourceEnd,
                          const PdfTextPosition& destination);
// Empty runs in the result: nothing was taken.
PdfTextParagraphTexts DoDeleteParagraphTexts(PdfTextBlock* block, const PdfTextPosition& start,
                                             const PdfTextPosition& end);
// Takes the record's runs only when they went back.
bool DoRestoreParagraphTexts(PdfTextBlock* block, const PdfTextPosition& start, PdfTextParagraphTexts& record);

// Styling of a range. A given vector receives the old value of each visited run, in range order;
// DoSetFont also gives the new glyph runs.
bool DoSetFont(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
               const std::string& fontName, uint64_t fontValue, const std::string& resourceName,
               std::vector<PdfGlyphRun>* old, std::vector<PdfGlyphRun>* now);
bool DoSetFontSize(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                   std::vector<float>* old, float size);
bool DoSetCharScale(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                    std::vector<float>* old, float scale);
bool DoSetFontColor(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                    std::vector<std::array<float, 3>>* old, float r, float g, float b);
bool DoSetCharSpacing(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                      std::vector<float>* oldSpacings, std::vector<float>* oldGaps, float spacing);
bool DoSetBold(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end, std::vector<bool>* old,
               bool on);
bool DoSetItalic(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end, std::vector<bool>* old,
                 bool on);
bool DoSetUnderline(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                    std::vector<bool>* old, bool on);
bool DoSetStrikethrough(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                        std::vector<bool>* old, bool on);
bool DoSetSuperscript(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                      std::vector<bool>* old, bool on);
bool DoSetSubscript(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                    std::vector<bool>* old, bool on);

// The recorded values back over the same range; false (nothing changed) when they do not cover
// it exactly.
bool DoRestoreFonts(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                    const std::vector<PdfGlyphRun>& values);
bool DoRestoreFontSizes(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                        const std::vector<float>& values);
bool DoRestoreCharScales(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                         const std::vector<float>& values);
bool DoRestoreFontColors(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                         const std::vector<std::array<float, 3>>& values);
bool DoRestoreCharSpacings(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                           const std::vector<float>& spacings, const std::vector<float>& gaps);
bool DoRestoreBold(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                   const std::vector<bool>& values);
bool DoRestoreItalic(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                     const std::vector<bool>& values);
bool DoRestoreUnderline(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                        const std::vector<bool>& values);
bool DoRestoreStrikethrough(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                            const std::vector<bool>& values);
bool DoRestoreSuperscript(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                          const std::vector<bool>& values);
bool DoRestoreSubscript(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                        const std::vector<bool>& values);

} // namespace folvane
