// The text commands over the edit bodies: a change made by a body and recorded in its command
// comes back exactly on Undo and goes again exactly on Redo, the text objects of the content
// included; commands that hold pieces of the block free them; stale records change nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "OnePageDocument.h"
#include "PdfContentParserTestSupport.h"
#include "TextBlockTestSupport.h"
#include "ParagraphEditTestSupport.h"
#include "TextLayoutDocument.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextAddDeleteCharsCmd.h"
#include "text/PdfTextAddDeleteLineCmd.h"
#include "text/PdfTextAddDeleteParagraphCmd.h"
#include "text/PdfTextAddDeleteTextsCmd.h"
#include "text/PdfTextAdjustLinesCmd.h"
#include "text/PdfTextBlock.h"
#include "page/PdfTextBlockCmd.h"
#include "text/PdfTextBlockEdit.h"
#include "text/PdfTextDeleteParagraphTextsCmd.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextLineGapCmd.h"
#include "text/PdfTextMoveParagraphTextsCmd.h"
#include "text/PdfTextMoveLineTextsCmd.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextParagraphAlignCmd.h"
#include "text/PdfTextParagraphGapCmd.h"
#include "text/PdfTextParagraphIndentCmd.h"
#include "text/PdfTextUpdateBoolValueCmd.h"
#include "text/PdfTextUpdateCharSpacingCmd.h"
#include "text/PdfTextUpdateFloatValueCmd.h"
#include "text/PdfTextUpdateFontCmd.h"
#include "text/PdfTextUpdateFontColorCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

using namespace folvane;

using paratest::ContentOrder;
using paratest::Num;
using paratest::RectText;

namespace {

// Paragraph 0: "alpha" [space] "beta" / "gamma" / "delta" "eps" (touching); paragraph 1: "zeta"
// [space] "eta". Run indices on line 0 of each paragraph: 0, 1 (the virtual space), 2.
const texttest::TextLayout kLayout = {
    {{"alpha", "beta"}, {"gamma"}, {"delta", "+eps"}},
    {{"zeta", "eta"}},
};

// Run and character default to -1 when only a line is meant, as in At(1, 0) for the bodies that
// get their run indices as separate arguments. All indices count from 0. A character names a glyph
// of its run, and the end of a range is inclusive; the caret cases further down also use -2 for a
// place before the first glyph of a run.
PdfTextPosition At(int paragraph, int line, int run = -1, int character = -1)
{
    PdfTextPosition p;
    p.paragraph = paragraph;
    p.line = line;
    p.run = run;
    p.character = character;
    return p;
}

std::string PointText(const PdfPoint& p)
{
    return "(" + Num(p.x) + " " + Num(p.y) + ")";
}

// The result is compared as text, so two runs count as equal when everything printed here agrees
// to the precision of Num. A property left out here could get lost on Undo without a test
// noticing; a new run property that commands change belongs in this string.
std::string RunText(const PdfPageText& run)
{
    // A virtual space is described by its place and box alone. Glyph codes, size, colour and flags
    // are left out for it, so the flags a range body sets on a space do not show in a snapshot.
    if (run.IsVirtualSpace())
        return "space " + PointText(run.GetOrigin()) + RectText(run.GetBBox());
    std::string s = "run " + PointText(run.GetOrigin()) + RectText(run.GetBBox()) + " codes";
    for (const PdfGlyphItem& glyph : run.GetGlyphRun().glyphs)
        s += " " + std::to_string(glyph.code);
    float r = 0, g = 0, b = 0;
    run.GetColorRGB(&r, &g, &b);
    s += " size " + Num(run.GetRenderedFontSize()) + " scale " + Num(run.GetHorizontalScale()) + " spacing " +
         Num(run.GetCharSpacing()) + " rgb " + Num(r) + Num(g) + Num(b) + " flags " + std::to_string(run.IsBold()) +
         std::to_string(run.IsItalic()) + std::to_string(run.IsUnderline()) + std::to_string(run.IsStrikeOut()) +
         std::to_string(run.IsSuperscript()) + std::to_string(run.IsSubscript());
    return s;
}

// Everything the commands must give back, one item per line.
std::string Snapshot(const PdfTextBlock& block, PdfPage& page)
{
    // The block's own box and its fixed rectangle come first. Boxes are printed at block,
    // paragraph, line and run level, so an Undo that puts the runs back but leaves a stale box on
    // a higher level still fails the comparison.
    std::string s = "block " + RectText(block.GetBBox()) + " fixed " + RectText(block.GetFixedRect()) + "\n";
    for (int p = 0; p < block.GetParagraphCount(); ++p) {
        const PdfTextParagraph* paragraph = block.GetParagraph(p);
        s += " paragraph " + RectText(paragraph->GetBBox()) + " indent " + Num(paragraph->indent) + " align " +
             std::to_string(paragraph->alignment) + " gaps " + Num(paragraph->lineGap) + " " +
             Num(paragraph->paragraphGap) + "\n";
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            s += "  line " + RectText(line->GetBBox()) + " origin " + PointText(line->GetOrigin()) + " runs " +
                 std::to_string(line->GetRunCount()) + "\n";
            for (int r = 0; r < line->GetRunCount(); ++r)
                s += "   " + RunText(*line->GetRun(r)) + "\n";
        }
    }
    // The order of the text objects in the page content is checked apart from the model: runs can
    // stand correctly in their lines while their objects have come back at another place in the
    // content.
    return s + "content " + ContentOrder(page) + "\n";
}

using Apply = std::function<std::unique_ptr<PdfUndoRedoCmd>(PdfTextBlock*)>;

// A case's apply does the work of an editor: it calls the body, fills the command with what Undo
// and Redo need, and returns it as already done. It returns null when the body refuses, which the
// tests turn into a failure. The name also becomes the test's name, so it must be unique and hold
// only letters, digits or underscores.
struct CommandCase {
    const char* name;
    Apply apply;
};

// A range over lines 0 and 1 of paragraph 0: runs 2.. of line 0 and run 0 of line 1.
PdfTextPosition RangeStart()
{
    return At(0, 0, 2, 0);
}
PdfTextPosition RangeEnd()
{
    // Character 4 is the last 'a' of "gamma" (g 0, a 1, m 2, m 3, a 4). With RangeStart the range
    // covers exactly two runs, "beta" and "gamma", so a record with one entry per run has two
    // entries.
    return At(0, 1, 0, 4);
}

// One builder serves the six flag commands. The kind goes to the command and also picks the body
// here, so the order of the table below must agree with the command's own numbering; otherwise
// Redo would set another flag than the first change did.
std::unique_ptr<PdfUndoRedoCmd> BoolCase(PdfTextBlock* block, int kind)
{
    auto cmd = std::make_unique<PdfTextUpdateBoolValueCmd>(block, kind);
    cmd->start = At(0, 0, 0, 0);
    cmd->end = RangeEnd();
    cmd->value = 1;
    using Set = bool (*)(PdfTextBlock*, const PdfTextPosition&, const PdfTextPosition&, std::vector<bool>*, bool);
    // The order is bold 0, italic 1, underline 2, strikethrough 3, superscript 4, subscript 5. The
    // flagNames in Cases() follow the same order.
    const Set sets[] = {DoSetBold, DoSetItalic, DoSetUnderline, DoSetStrikethrough, DoSetSuperscript, DoSetSubscript};
    // The body writes the flags from before the change into the command, one per run and with the
    // virtual space counted, so that Undo can give each run its own value back instead of clearing
    // the whole range.
    if (!sets[kind](block, cmd->start, cmd->end, &cmd->oldFlags, true))
        return nullptr;
    return cmd;
}

// Each entry reads the old values it needs before it calls the body, since they cannot be read
// from the block afterwards. Where no single body makes the whole change, the entry moves the
// lines and refreshes the boxes itself, and the state it leaves is the one Redo has to reach.
std::vector<CommandCase> Cases()
{
    std::vector<CommandCase> cases;
    cases.push_back({"MoveLineTexts", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         // Line 0 goes whole behind "gamma" on line 1; the content keeps its order.
                         auto cmd = std::make_unique<PdfTextMoveLineTextsCmd>(block);
                         const PdfTextLine* to = block->GetParagraph(0)->GetLine(1);
                         cmd->oldOrigin = block->GetParagraph(0)->GetLine(0)->GetRun(0)->GetOrigin();
                         cmd->newOrigin = to->GetRun(0)->GetEndPoint();
                         cmd->sourceStart = At(0, 0, 0, 0);
                         cmd->sourceEnd = At(0, 0, 2, 3);
                         cmd->destination = At(0, 1, 1, -1);
                         // The numbers 0 and 2 are the first and last run to move, both included:
                         // "alpha", the space and "beta". The closing 1 is the run index at the
                         // destination and repeats destination.run.
                         if (!DoMoveLineTexts(block, cmd->sourceStart, 0, 2, cmd->newOrigin, cmd->destination, 1))
                             return nullptr;
                         return cmd;
                     }});
    cases.push_back({"AdjustLines", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         auto cmd = std::make_unique<PdfTextAdjustLinesCmd>(block);
                         cmd->paragraph = 0;
                         cmd->offsets = {0, -2, -4};
                         PdfTextParagraph* p = block->GetParagraph(0);
                         for (int l = 0; l < 3; ++l)
                             p->GetLine(l)->Translate(0, 0, cmd->offsets[static_cast<size_t>(l)]);
                         // The lines were moved directly and not through a body, so the boxes
                         // above them are refreshed by hand, the paragraph's and then the block's.
                         // Both are part of the snapshot that Redo has to reproduce.
                         p->UpdateBBox();
                         block->UpdateBBox();
                         return cmd;
                     }});
    cases.push_back({"DeleteLine", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         // Kind 0 of this command stands for a deleted line and kind 1 for an
                         // added one; the kind decides which of Undo and Redo takes the line out
                         // and which puts it in.
                         auto cmd = std::make_unique<PdfTextAddDeleteLineCmd>(block, 0);
                         cmd->position = At(0, 1);
                         std::unique_ptr<PdfTextLine> line = DoRemoveLine(block, cmd->position);
                         if (!line)
                             return nullptr;
                         // The command becomes the owner of the removed line. Undo hands it back
                         // to the paragraph; if the command is destroyed before that, the line has
                         // to go with it.
                         cmd->Hold(std::move(line));
                         block->GetParagraph(0)->UpdateBBox();
                         block->UpdateBBox();
                         return cmd;
                     }});
    cases.push_back({"AddLine", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         auto cmd = std::make_unique<PdfTextAddDeleteLineCmd>(block, 1);
                         cmd->position = At(0, 3);
                         std::unique_ptr<PdfTextLine> line(new PdfTextLine());
                         // A line without runs has no text to take a box from, so it is given one:
                         // 1 wide (72 to 73) and 9 high (480 to 489).
                         line->SetEmptyRect(PdfRect{72, 480, 73, 489});
                         if (!DoInsertLine(block, cmd->position, line))
                             return nullptr;
                         // The boxes as the edit that adds a line leaves them.
                         block->GetParagraph(0)->UpdateBBox();
                         block->UpdateBBox();
                         return cmd;
                     }});
    cases.push_back({"UpdateFont", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         // Every glyph of the range becomes an 'x' of the same font.
                         auto cmd = std::make_unique<PdfTextUpdateFontCmd>(block);
                         cmd->start = RangeStart();
                         cmd->end = RangeEnd();
                         const PdfTextParagraph* p = block->GetParagraph(0);
                         cmd->oldRuns = p->GetLine(0)->GetGlyphRuns(2, 2);
                         for (const PdfGlyphRun& run : p->GetLine(1)->GetGlyphRuns(0, 0))
                             cmd->oldRuns.push_back(run);
                         cmd->newRuns = cmd->oldRuns;
                         for (PdfGlyphRun& run : cmd->newRuns) {
                             for (PdfGlyphItem& glyph : run.glyphs)
                                 glyph.code = 'x';
                             // One glyph more per run makes the count change as well: "beta" goes
                             // from 4 glyphs to 5 and "gamma" from 5 to 6, so Undo must restore
                             // the number of glyphs and not only their codes. Passing an element
                             // of the same vector to push_back is allowed even when the vector has
                             // to grow.
                             run.glyphs.push_back(run.glyphs.front());
                         }
                         // The body that restores recorded runs serves here as the change itself.
                         // It gets the new runs now and, through the command, the old ones on
                         // Undo.
                         if (!DoRestoreFonts(block, cmd->start, cmd->end, cmd->newRuns))
                             return nullptr;
                         return cmd;
                     }});
    cases.push_back({"SetFont", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         // Courier to Helvetica: the glyphs narrow and the runs after them close up.
                         auto cmd = std::make_unique<PdfTextUpdateFontCmd>(block);
                         cmd->start = RangeStart();
                         cmd->end = RangeEnd();
                         // Unlike the case above, the body fills both records itself: the glyph
                         // runs as they were and as they are in the new font.
                         if (!DoSetFont(block, cmd->start, cmd->end, "Helvetica", 0, "", &cmd->oldRuns, &cmd->newRuns))
                             return nullptr;
                         // One entry each for "beta" and "gamma". These are EXPECTs because a
                         // fatal ASSERT returns without a value and so cannot be used in a lambda
                         // that returns the command.
                         EXPECT_EQ(cmd->oldRuns.size(), 2u);
                         EXPECT_EQ(cmd->newRuns.size(), 2u);
                         return cmd;
                     }});
    cases.push_back({"UpdateFontColor", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         auto cmd = std::make_unique<PdfTextUpdateFontColorCmd>(block);
                         cmd->start = RangeStart();
                         cmd->end = RangeEnd();
                         // Only red and blue are set. Green relies on the command's default being
                         // 0, because the body below gets green 0 and Redo must repeat exactly
                         // that colour.
                         cmd->r = 1;
                         cmd->b = 0.5f;
                         if (!DoSetFontColor(block, cmd->start, cmd->end, &cmd->oldColors, 1, 0, 0.5f))
                             return nullptr;
                         return cmd;
                     }});
    cases.push_back({"UpdateCharSpacing", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         auto cmd = std::make_unique<PdfTextUpdateCharSpacingCmd>(block);
                         // Characters 0 to 4 are the whole of "alpha", so the spacing applies to
                         // one complete run and nothing has to be split.
                         cmd->start = At(0, 0, 0, 0);
                         cmd->end = At(0, 0, 0, 4);
                         cmd->spacing = 2;
                         // Two records come back, the old spacings and the old gaps. Undo has both
                         // at hand and does not have to work out the former gaps from the spacing
                         // value.
                         if (!DoSetCharSpacing(block, cmd->start, cmd->end, &cmd->oldSpacings, &cmd->oldGaps, 2))
                             return nullptr;
                         return cmd;
                     }});
    cases.push_back({"UpdateFontSize", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         // The float command serves two properties: kind 0 is the font size and
                         // kind 1 the horizontal scale. Each kind has to go with its own body,
                         // because the old values carry no sign of which property they belong to.
                         auto cmd = std::make_unique<PdfTextUpdateFloatValueCmd>(block, 0);
                         cmd->start = RangeStart();
                         cmd->end = RangeEnd();
                         cmd->value = 14;
                         if (!DoSetFontSize(block, cmd->start, cmd->end, &cmd->oldValues, 14))
                             return nullptr;
                         return cmd;
                     }});
    cases.push_back({"UpdateCharScale", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         auto cmd = std::make_unique<PdfTextUpdateFloatValueCmd>(block, 1);
                         cmd->start = RangeStart();
                         cmd->end = RangeEnd();
                         cmd->value = 1.5f;
                         if (!DoSetCharScale(block, cmd->start, cmd->end, &cmd->oldValues, 1.5f))
                             return nullptr;
                         return cmd;
                     }});
    // The index in this table is the kind passed to BoolCase, so the order must match the body
    // table there.
    const char* const flagNames[] = {"Bold", "Italic", "Underline", "Strikethrough", "Superscript", "Subscript"};
    // The lambda copies kind. It runs long after this loop has ended, when a reference to the loop
    // variable would dangle.
    for (int kind = 0; kind < 6; ++kind)
        cases.push_back({flagNames[kind], [kind](PdfTextBlock* block) { return BoolCase(block, kind); }});
    cases.push_back({"ParagraphIndent", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         auto cmd = std::make_unique<PdfTextParagraphIndentCmd>(block);
                         cmd->paragraph = 0;
                         cmd->delta = 12;
                         // The change has two parts, moving the paragraph by 12 and adding 12 to
                         // its indent. The command keeps only the difference, so Undo has to take
                         // 12 off both again.
                         if (!DoTranslateParagraph(block, 0, 12, 0) || !DoAddIndent(block, 0, 12))
                             return nullptr;
                         block->UpdateBBox();
                         return cmd;
                     }});
    cases.push_back({"ParagraphAlign", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         auto cmd = std::make_unique<PdfTextParagraphAlignCmd>(block);
                         cmd->paragraph = 0;
                         // The old alignment is written as a plain 0 and must be the one the
                         // layout starts with; if the layout's default changed, Undo would leave
                         // another alignment and the comparison with the first snapshot would
                         // fail.
                         cmd->oldAlignment = 0;
                         cmd->newAlignment = 2;
                         // These are horizontal offsets, one per line, passed as the second
                         // argument of Translate; the line adjustment above uses the third, the
                         // vertical one. Undo needs them to move every line back by its own
                         // amount.
                         cmd->offsets = {30, 138, 120};
                         PdfTextParagraph* p = block->GetParagraph(0);
                         if (!DoSetAlignment(block, 0, 2))
                             return nullptr;
                         for (int l = 0; l < 3; ++l)
                             p->GetLine(l)->Translate(0, cmd->offsets[static_cast<size_t>(l)], 0);
                         p->UpdateBBox();
                         block->UpdateBBox();
                         return cmd;
                     }});
    cases.push_back({"LineGap", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         auto cmd = std::make_unique<PdfTextLineGapCmd>(block);
                         cmd->paragraph = 1;
                         cmd->oldGap = block->GetParagraph(1)->lineGap;
                         cmd->newGap = 3;
                         // The explicit move is needed: cmd is an operand of the conditional
                         // operator here, so the implicit move of a returned local does not apply,
                         // and a unique_ptr cannot be copied. Paragraph 1 has a single line, yet
                         // the new gap shows because the snapshot prints the value itself.
                         return DoSetLineGap(block, 1, 3) ? std::move(cmd) : nullptr;
                     }});
    cases.push_back({"ParagraphGap", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         auto cmd = std::make_unique<PdfTextParagraphGapCmd>(block);
                         cmd->paragraph = 1;
                         cmd->oldGap = block->GetParagraph(1)->paragraphGap;
                         cmd->newGap = 9;
                         return DoSetParagraphGap(block, 1, 9) ? std::move(cmd) : nullptr;
                     }});
    cases.push_back({"DeleteParagraphTexts", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         // From the first run of line 0 to "delta" of line 2: lines 0 and 1 go.
                         auto cmd = std::make_unique<PdfTextDeleteParagraphTextsCmd>(block);
                         cmd->start = At(0, 0, 0, 0);
                         cmd->end = At(0, 2, 0, 4);
                         // The body hands over the pieces it took out, and the command owns them
                         // from here on. An empty list of runs means that the body refused the
                         // range and changed nothing.
                         cmd->held = DoDeleteParagraphTexts(block, cmd->start, cmd->end);
                         if (cmd->held.runs.empty())
                             return nullptr;
                         // The boxes as the edit that deletes leaves them.
                         block->GetParagraph(cmd->start.paragraph)->UpdateBBox();
                         block->UpdateBBox();
                         return cmd;
                     }});
    cases.push_back({"DeleteChars", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         // "ph" of "alpha": the space and "beta" after it close up.
                         auto cmd = std::make_unique<PdfTextAddDeleteCharsCmd>(block, 0);
                         const PdfTextCursor& cursor = block->GetPage()->GetTextCursor();
                         // The same cursor is recorded for both sides of the change, so neither
                         // Undo nor Redo can move the page's caret. The test checks this at its
                         // end.
                         cmd->SetCursors(cursor, cursor);
                         cmd->start = At(0, 0, 0, 2);
                         cmd->end = At(0, 0, 0, 3);
                         // The range includes both ends: in "alpha" character 2 is 'p' and
                         // character 3 is 'h', so two glyphs must come back. Any other count means
                         // the body did something else, and the case fails.
                         cmd->held = DoDeleteChars(block, cmd->start, cmd->end.character);
                         if (cmd->held.size() != 2)
                             return nullptr;
                         return cmd;
                     }});
    cases.push_back({"InsertChars", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         // "ga" of "gamma" into "zeta" before its 'a': the space and "eta" make room.
                         auto cmd = std::make_unique<PdfTextAddDeleteCharsCmd>(block, 1);
                         const PdfTextCursor& cursor = block->GetPage()->GetTextCursor();
                         cmd->SetCursors(cursor, cursor);
                         // In "zeta" the 'a' is character 3. The two new glyphs take places 3 and
                         // 4 and push it to 5, giving "zetgaa"; that is why end is character 4.
                         // Nothing is held yet: the glyphs stand in the block, and Undo is what
                         // takes them out.
                         cmd->start = At(1, 0, 0, 3);
                         cmd->end = At(1, 0, 0, 4);
                         const std::vector<PdfGlyphItem> glyphs = texttest::RunOf(*block, 0, 1, 0)->GetGlyphs(0, 1);
                         if (glyphs.size() != 2 || !DoInsertChars(block, cmd->start, glyphs))
                             return nullptr;
                         return cmd;
                     }});
    cases.push_back({"DeleteParagraphTextsInOneLine", [](PdfTextBlock* block) -> std::unique_ptr<PdfUndoRedoCmd> {
                         auto cmd = std::make_unique<PdfTextDeleteParagraphTextsCmd>(block);
                         // Runs 1 and 2 are the virtual space and "eta". Run 0, "zeta", stays, so
                         // the line and its paragraph survive, unlike in the case above, where
                         // whole lines go.
                         cmd->start = At(1, 0, 1, 0);
                         cmd->end = At(1, 0, 2, 2);
                         cmd->held = DoDeleteParagraphTexts(block, cmd->start, cmd->end);
                         if (cmd->held.runs.empty())
                             return nullptr;
                         // The boxes as the edit that deletes leaves them.
                         block->GetParagraph(cmd->start.paragraph)->UpdateBBox();
                         block->UpdateBBox();
                         return cmd;
                     }});
    return cases;
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of CommandCase. Without it a failing case would be printed as raw bytes, since the struct has no
// other printer.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class PdfTextCommandsTest : public ::testing::TestWithParam<CommandCase> {};

// The pattern for each case is: snapshot, change, snapshot, then Undo and Redo twice, with every
// state compared to one of the two snapshots. The commands come from Cases() already carried out,
// so the first call is Undo.
TEST_P(PdfTextCommandsTest, UndoGivesBackTheStateBeforeAndRedoTheStateAfter)
{
    texttest::TextLayoutDocument doc(kLayout);
    ASSERT_TRUE(doc.complete);
    PdfTextBlock* block = doc.block.get();
    const std::string before = Snapshot(*block, *doc.Page());

    // None of these commands holds a cursor: the page's stays as the user left it.
    PdfTextCursor& cursor = doc.Page()->GetTextCursor();
    // The caret and the two selection ends get three different positions, so a command that resets
    // the cursor or copies one position over another is noticed.
    cursor.blockIndex = 0;
    cursor.caret = At(0, 1, 0, 2);
    cursor.selectionStart = At(0, 0, 0, 1);
    cursor.selectionEnd = At(0, 1, 0, 2);
    // The cursor is captured by reference, so each call describes its present state, not the one
    // at this point.
    auto cursorText = [&cursor] {
        const PdfTextPosition* positions[] = {&cursor.caret, &cursor.selectionStart, &cursor.selectionEnd};
        std::string s = std::to_string(cursor.blockIndex);
        for (const PdfTextPosition* p : positions)
            s += " " + std::to_string(p->paragraph) + "," + std::to_string(p->line) + "," + std::to_string(p->run) +
                 "," + std::to_string(p->character);
        return s;
    };
    // Taken after the cursor is set up and before apply runs, because the glyph cases copy the
    // page's cursor into their command.
    const std::string caret = cursorText();

    std::unique_ptr<PdfUndoRedoCmd> cmd = GetParam().apply(block);
    ASSERT_NE(cmd, nullptr);
    const std::string after = Snapshot(*block, *doc.Page());
    // Guards the checks below: if the change did not show in the snapshot, the comparisons after
    // Undo and Redo would pass without proving anything.
    ASSERT_NE(before, after);

    EXPECT_EQ(cmd->Undo(), 1);
    EXPECT_EQ(Snapshot(*block, *doc.Page()), before);
    EXPECT_EQ(cmd->Redo(), 1);
    EXPECT_EQ(Snapshot(*block, *doc.Page()), after);
    // A second round finds the model as the first one left it.
    EXPECT_EQ(cmd->Undo(), 1);
    // The second Undo fails for a command that gave its held pieces away in the first round and
    // did not take them back on Redo.
    EXPECT_EQ(Snapshot(*block, *doc.Page()), before);
    EXPECT_EQ(cmd->Redo(), 1);
    EXPECT_EQ(Snapshot(*block, *doc.Page()), after);
    EXPECT_EQ(cursorText(), caret);
}

TEST_P(PdfTextCommandsTest, ACommandDestroyedAfterItsChangeOrItsUndoFreesWhatItHolds)
{
    // Whichever state holds pieces (the change for deletions, the undo for additions), the
    // command is dropped in it; the sanitizer tells a leak or a second free.
    for (bool undone : {false, true}) {
        // Each pass needs a new document, since the first pass leaves its change in place. The
        // document is declared before the command, so on an early return the command is destroyed
        // first, while the block it points to still exists.
        texttest::TextLayoutDocument doc(kLayout);
        ASSERT_TRUE(doc.complete);
        std::unique_ptr<PdfUndoRedoCmd> cmd = GetParam().apply(doc.block.get());
        ASSERT_NE(cmd, nullptr);
        if (undone) {
            // After the Undo it is the additions whose pieces lie in the command, while the
            // deletions have given theirs back to the block and must not free them.
            EXPECT_EQ(cmd->Undo(), 1);
        }
        cmd.reset();
        // Reading the text walks through the block after the command is gone, so a piece that was
        // freed while still linked into the block is touched here.
        EXPECT_FALSE(texttest::BlockText(*doc.block).empty());
    }
}

// Cases() runs once to build the parameter list. It only stores the lambdas; no document is needed
// until a test calls apply.
INSTANTIATE_TEST_SUITE_P(Commands, PdfTextCommandsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// What a body took out, for the body that puts it back.
struct Taken {
    // The runs and the paragraph are owned here between the two bodies. If a test stops halfway,
    // they are released with this struct and not by the block.
    PdfTextRunList runs;
    std::unique_ptr<PdfTextParagraph> paragraph;
    std::vector<PdfGlyphItem> glyphs;
    PdfPoint point;
};

// The two functions share one Taken: change fills it and revert draws on it. Both return false on
// a refusal, and change also does so when it got another number of pieces than it asked for.
struct BodyPair {
    const char* name;
    std::function<bool(PdfTextBlock*, Taken&)> change;
    std::function<bool(PdfTextBlock*, Taken&)> revert;
};

std::vector<BodyPair> BodyPairs()
{
    return {
        {"TakeAndInsertTheLastRunOfALine",
         [](PdfTextBlock* b, Taken& t) {
             // The origin is read while the run is still in its line; revert passes it back as the
             // point at which the run has to stand again.
             t.point = texttest::RunOf(*b, 1, 0, 2)->GetOrigin();
             t.runs = DoTakeTexts(b, At(1, 0), 2, 2);
             return t.runs.size() == 1;
         },
         [](PdfTextBlock* b, Taken& t) { return DoInsertTexts(b, At(1, 0), 2, t.runs, t.point); }},
        {"TakeAndInsertTheFirstRunOfAParagraph",
         // Back into the content after the last run of the paragraph above.
         [](PdfTextBlock* b, Taken& t) {
             t.point = texttest::RunOf(*b, 1, 0, 0)->GetOrigin();
             t.runs = DoTakeTexts(b, At(1, 0), 0, 0);
             return t.runs.size() == 1;
         },
         [](PdfTextBlock* b, Taken& t) { return DoInsertTexts(b, At(1, 0), 0, t.runs, t.point); }},
        {"RemoveAndInsertTheFirstParagraph",
         [](PdfTextBlock* b, Taken& t) {
             t.paragraph = DoRemoveParagraph(b, 0);
             return t.paragraph != nullptr;
         },
         [](PdfTextBlock* b, Taken& t) { return DoInsertParagraph(b, 0, t.paragraph); }},
        {"RemoveAndInsertTheLastParagraph",
         [](PdfTextBlock* b, Taken& t) {
             t.paragraph = DoRemoveParagraph(b, 1);
             return t.paragraph != nullptr;
         },
         [](PdfTextBlock* b, Taken& t) { return DoInsertParagraph(b, 1, t.paragraph); }},
        {"SplitAndMergeARun", [](PdfTextBlock* b, Taken&) { return DoSplitRun(b, At(0, 0, 0, 1)); },
         [](PdfTextBlock* b, Taken&) { return DoMergeRuns(b, At(0, 0), 0); }},
        {"DeleteAndInsertGlyphs",
         [](PdfTextBlock* b, Taken& t) {
             // Takes characters 1 to 2 of "gamma", the 'a' and the first 'm'. The insertion at
             // character 1 puts them back between 'g' and the second 'm'.
             t.glyphs = DoDeleteChars(b, At(0, 1, 0, 1), 2);
             return t.glyphs.size() == 2;
         },
         [](PdfTextBlock* b, Taken& t) { return DoInsertChars(b, At(0, 1, 0, 1), t.glyphs); }},
        {"MoveParagraphTextsIntoANewLineAndBack",
         // "eps" becomes a second line of paragraph 1; back, that line goes again.
         [](PdfTextBlock* b, Taken&) { return DoMoveParagraphTexts(b, At(0, 2, 1), At(0, 2, 1), At(1, 1, 0)); },
         [](PdfTextBlock* b, Taken&) { return DoMoveParagraphTexts(b, At(1, 1, 0), At(1, 1, 0), At(0, 2, 1)); }},
        {"TranslateTheBlockWithItsFixedRect",
         [](PdfTextBlock* b, Taken&) { return DoTranslateBlock(b, 5, -3); },
         [](PdfTextBlock* b, Taken&) { return DoTranslateBlock(b, -5, 3); }},
    };
}

void PrintTo(const BodyPair& pair, std::ostream* os)
{
    *os << pair.name;
}

class PdfTextBodyPairTest : public ::testing::TestWithParam<BodyPair> {};

TEST_P(PdfTextBodyPairTest, TheRevertingBodyGivesBackTheStateBefore)
{
    texttest::TextLayoutDocument doc(kLayout);
    ASSERT_TRUE(doc.complete);
    PdfTextBlock* block = doc.block.get();
    // The fixed rectangle is set before the first snapshot, so the translating pair has to move it
    // along and back, and the other pairs show that they leave it alone.
    ASSERT_TRUE(DoSetBlockFixedRect(block, PdfRect{60, 490, 300, 570}));
    const std::string before = Snapshot(*block, *doc.Page());
    Taken taken;
    ASSERT_TRUE(GetParam().change(block, taken));
    EXPECT_NE(Snapshot(*block, *doc.Page()), before);
    ASSERT_TRUE(GetParam().revert(block, taken));
    EXPECT_EQ(Snapshot(*block, *doc.Page()), before);
    // The body that puts pieces back must also empty the holder. Otherwise the block and Taken
    // would both own the same runs or paragraph and both would free them.
    EXPECT_TRUE(taken.runs.empty());
    EXPECT_EQ(taken.paragraph, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Bodies, PdfTextBodyPairTest, ::testing::ValuesIn(BodyPairs()),
                         [](const ::testing::TestParamInfo<BodyPair>& info) { return info.param.name; });

class PdfTextCommandEdgeTest : public ::testing::Test {
protected:
    // The order of the members matters: doc is declared before block, so it is fully built when
    // its block is read here. A constructor cannot use ASSERT, so each test checks doc.complete
    // first.
    PdfTextCommandEdgeTest() : doc(kLayout), block(doc.block.get()) {}

    std::string State() { return Snapshot(*block, *doc.Page()); }

    texttest::TextLayoutDocument doc;
    // Borrowed from doc, which owns the block and outlives each use of it in a test.
    PdfTextBlock* block;
};

TEST_F(PdfTextCommandEdgeTest, BodiesAskedForNothingOrForWhatIsNotFiniteChangeNothing)
{
    ASSERT_TRUE(doc.complete);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string before = State();
    struct Refusal {
        const char* what;
        std::function<bool()> body;
    };
    const std::vector<Refusal> refusals = {
        {"block by (0, 0)", [&] { return DoTranslateBlock(block, 0, 0); }},
        {"block by NaN", [&] { return DoTranslateBlock(block, nan, 1); }},
        {"paragraph by (0, 0)", [&] { return DoTranslateParagraph(block, 0, 0, 0); }},
        {"paragraph by inf", [&] { return DoTranslateParagraph(block, 0, 1, inf); }},
        {"line texts by (0, 0)", [&] { return DoTranslateLineTexts(block, At(0, 0), 0, 0, 0); }},
        {"line texts by NaN", [&] { return DoTranslateLineTexts(block, At(0, 0), 0, nan, 0); }},
        {"indent NaN", [&] { return DoAddIndent(block, 0, nan); }},
        {"set indent inf", [&] { return DoSetIndent(block, 0, inf); }},
        {"line gap NaN", [&] { return DoSetLineGap(block, 0, nan); }},
        {"paragraph gap inf", [&] { return DoSetParagraphGap(block, 0, inf); }},
        {"font size NaN", [&] { return DoSetFontSize(block, RangeStart(), RangeEnd(), nullptr, nan); }},
        {"move to a NaN point",
         [&] { return DoMoveLineTexts(block, At(0, 0), 0, 2, PdfPoint{nan, 0}, At(0, 1), 1); }},
        {"move to a run past the line",
         [&] { return DoMoveLineTexts(block, At(0, 0), 0, 2, PdfPoint{0, 0}, At(0, 1), 2); }},
        {"move of runs past the line",
         [&] { return DoMoveLineTexts(block, At(0, 0), 0, 3, PdfPoint{0, 0}, At(0, 1), 0); }},
        {"split at a run's last glyph", [&] { return DoSplitRun(block, At(0, 0, 0, 4)); }},
        {"split at the line end", [&] { return DoSplitRun(block, At(0, 2, 1, 2)); }},
        {"merge at the last run", [&] { return DoMergeRuns(block, At(0, 2), 1); }},
        {"restore with too few values",
         [&] { return DoRestoreFontSizes(block, RangeStart(), RangeEnd(), std::vector<float>{10}); }},
        {"restore over a line past the paragraph",
         [&] { return DoRestoreBold(block, At(0, 2, 0), At(0, 3, 0), std::vector<bool>{true, true}); }},
        {"remove the only line", [&] { return DoRemoveLine(block, At(1, 0)) != nullptr; }},
        {"delete texts past the line",
         [&] { return !DoDeleteParagraphTexts(block, At(0, 0, 0), At(0, 1, 5)).runs.empty(); }},
        {"delete texts with the end above the start",
         [&] { return !DoDeleteParagraphTexts(block, At(0, 1, 0), At(0, 0, 0)).runs.empty(); }},
    };
    for (const Refusal& refusal : refusals) {
        EXPECT_FALSE(refusal.body()) << refusal.what;
        // The state is compared after every refusal and not only at the end, so a body that
        // changes part of the block and then returns false is reported under its own label.
        EXPECT_EQ(State(), before) << refusal.what;
    }
}

TEST_F(PdfTextCommandEdgeTest, RecordsThatNoLongerFitTheBlockChangeNothing)
{
    ASSERT_TRUE(doc.complete);
    const std::string before = State();

    // Offsets for two lines over a paragraph of three: no line moves, the alignment stays.
    PdfTextAdjustLinesCmd lines(block);
    lines.paragraph = 0;
    lines.offsets = {5, 5};
    PdfTextParagraphAlignCmd align(block);
    align.paragraph = 0;
    // The old and the new alignment both differ from the 0 the paragraph has. An Undo or a Redo
    // that set the alignment before it checked the number of offsets would therefore show in the
    // state.
    align.oldAlignment = 1;
    align.newAlignment = 2;
    align.offsets = {5, 5};
    // A move whose destination run lies past its line, and a restore of a range that is gone.
    PdfTextMoveLineTextsCmd move(block);
    move.sourceStart = At(0, 1, 0, 0);
    move.sourceEnd = At(0, 1, 0, 4);
    move.destination = At(0, 0, 7, -1);
    PdfTextDeleteParagraphTextsCmd restore(block);
    restore.start = At(0, 5, 0, 0);
    restore.end = At(0, 5, 0, 0);
    restore.held.runs.emplace_back();
    // Offsets for every line, one of them not finite: nothing moves either.
    PdfTextAdjustLinesCmd notFinite(block);
    notFinite.paragraph = 0;
    notFinite.offsets = {5, std::numeric_limits<float>::quiet_NaN(), 5};
    PdfTextParagraphAlignCmd alignNotFinite(block);
    alignNotFinite.paragraph = 0;
    alignNotFinite.newAlignment = 2;
    alignNotFinite.offsets = {5, 5, std::numeric_limits<float>::infinity()};
    std::vector<PdfUndoRedoCmd*> stale = {&lines, &align, &move, &restore, &notFinite, &alignNotFinite};
    for (PdfUndoRedoCmd* cmd : stale) {
        EXPECT_EQ(cmd->Undo(), 0);
        EXPECT_EQ(State(), before);
        EXPECT_EQ(cmd->Redo(), 0);
        EXPECT_EQ(State(), before);
    }
}

TEST_F(PdfTextCommandEdgeTest, KindsOutsideTheTablesDoNothing)
{
    ASSERT_TRUE(doc.complete);
    const std::string before = State();
    // Kind 2 is the first number past the float kinds 0 and 1, as 6 is past the flag kinds 0 to 5.
    // Range and records are otherwise complete, with two old values for the two runs, so only the
    // kind can be the reason for doing nothing.
    PdfTextUpdateFloatValueCmd floatKind2(block, 2);
    floatKind2.start = RangeStart();
    floatKind2.end = RangeEnd();
    floatKind2.oldValues = {10, 10};
    floatKind2.value = 20;
    PdfTextUpdateBoolValueCmd boolKind6(block, 6);
    boolKind6.start = RangeStart();
    boolKind6.end = RangeEnd();
    boolKind6.oldFlags = {true, true};
    boolKind6.value = 1;
    for (PdfUndoRedoCmd* cmd : std::vector<PdfUndoRedoCmd*>{&floatKind2, &boolKind6}) {
        EXPECT_EQ(cmd->Redo(), 0);
        EXPECT_EQ(cmd->Undo(), 0);
        EXPECT_EQ(State(), before);
    }
}

TEST_F(PdfTextCommandEdgeTest, UnderlineUndoRestoresEachRunsOwnFlag)
{
    ASSERT_TRUE(doc.complete);
    // "alpha" is underlined already; the change underlines the rest of line 0.
    ASSERT_TRUE(DoSetUnderline(block, At(0, 0, 0), At(0, 0, 0), nullptr, true));
    const std::string before = State();
    PdfTextUpdateBoolValueCmd cmd(block, 2);
    cmd.start = At(0, 0, 0, 0);
    cmd.end = At(0, 0, 2, 3);
    cmd.value = 1;
    ASSERT_TRUE(DoSetUnderline(block, cmd.start, cmd.end, &cmd.oldFlags, true));
    // One flag per run: "alpha" was underlined, the virtual space and "beta" were not. Clearing
    // the whole range on Undo would lose the underline of "alpha"; only the recorded flags can
    // tell the runs apart.
    EXPECT_EQ(cmd.oldFlags, (std::vector<bool>{true, false, false}));
    // The pointer is used again after the Undo, so this relies on the command changing flags in
    // place and keeping the line object.
    const PdfTextLine* line = block->GetParagraph(0)->GetLine(0);
    EXPECT_TRUE(line->GetRun(2)->IsUnderline());

    ASSERT_EQ(cmd.Undo(), 1);
    EXPECT_TRUE(line->GetRun(0)->IsUnderline());
    EXPECT_FALSE(line->GetRun(1)->IsUnderline());
    EXPECT_FALSE(line->GetRun(2)->IsUnderline());
    EXPECT_EQ(State(), before);
}

TEST_F(PdfTextCommandEdgeTest, InsertedRunsEnterTheContentAfterTheTextBeforeThemInReadingOrder)
{
    ASSERT_TRUE(doc.complete);
    // "eta" and "delta" go to the front of paragraph 1, in that order: they follow "eps", the
    // last text of paragraph 0, and each other.
    const PdfPoint front = texttest::RunOf(*block, 1, 0, 0)->GetOrigin();
    PdfTextRunList runs = DoTakeTexts(block, At(1, 0), 2, 2);
    PdfTextRunList delta = DoTakeTexts(block, At(0, 2), 0, 0);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(delta.size(), 1u);
    // The order in this list becomes the order in the line and in the content, so "eta" stands
    // before "delta" although it came later on the page.
    runs.push_back(std::move(delta.front()));
    EXPECT_EQ(ContentOrder(*doc.Page()), "<alpha><beta><gamma><eps><zeta>");
    ASSERT_TRUE(DoInsertTexts(block, At(1, 0), 0, runs, front));
    EXPECT_EQ(ContentOrder(*doc.Page()), "<alpha><beta><gamma><eps><eta><delta><zeta>");
    EXPECT_EQ(texttest::BlockText(*block), "alpha beta gamma eps|eta delta zeta ");
    // The first run's origin lands on the point (the space that stood before "eta" stays last).
    const PdfPoint origin = texttest::RunOf(*block, 1, 0, 0)->GetOrigin();
    EXPECT_NEAR(origin.x, front.x, 0.01);
    EXPECT_NEAR(origin.y, front.y, 0.01);
}

TEST_F(PdfTextCommandEdgeTest, DeletingFromAnEmptiedFirstLineRecreatesTheFirstAndMiddleLines)
{
    ASSERT_TRUE(doc.complete);
    const std::string text = texttest::BlockText(*block);
    PdfTextDeleteParagraphTextsCmd cmd(block);
    cmd.start = At(0, 0, 0, 0);
    cmd.end = At(0, 2, 0, 4);
    cmd.held = DoDeleteParagraphTexts(block, cmd.start, cmd.end);
    // The first line is removed because all of its runs lie in the range. The last line keeps
    // "eps" and therefore stays, and the two flags tell Undo which of these lines it has to create
    // again.
    EXPECT_TRUE(cmd.held.startLineRemoved);
    EXPECT_FALSE(cmd.held.endLineRemoved);
    ASSERT_EQ(cmd.held.runs.size(), 3u);
    EXPECT_EQ(cmd.held.runs[0].size(), 3u);
    EXPECT_EQ(cmd.held.runs[1].size(), 1u);
    EXPECT_EQ(cmd.held.runs[2].size(), 1u);
    EXPECT_EQ(block->GetParagraph(0)->GetLineCount(), 1);
    EXPECT_EQ(texttest::BlockText(*block), "eps|zeta eta");

    ASSERT_EQ(cmd.Undo(), 1);
    EXPECT_TRUE(cmd.held.runs.empty());
    ASSERT_EQ(block->GetParagraph(0)->GetLineCount(), 3);
    EXPECT_EQ(block->GetParagraph(0)->GetLine(0)->GetRunCount(), 3);
    EXPECT_EQ(block->GetParagraph(0)->GetLine(1)->GetRunCount(), 1);
    EXPECT_EQ(block->GetParagraph(0)->GetLine(2)->GetRunCount(), 2);
    EXPECT_EQ(texttest::BlockText(*block), text);
}

TEST(PdfTextBlockCmdTest, MarksAndRestoresBlocksOfALoadedPageOnly)
{
    pagetest::OnePageDocument file("blocks.pdf", "/MediaBox [0 0 612 792]", "");
    ASSERT_NE(file.Page(), nullptr);
    PdfPage* page = file.Page();
    // The commands below work on blocks 3 and 4, so the list needs at least five entries. Blocks
    // the page may already have are kept and counted.
    while (page->GetTextBlocks().size() < 5)
        page->GetTextBlocks().push_back(new PdfTextBlock(page));
    const std::vector<PdfTextBlock*>& blocks = page->GetTextBlocks();
    // Gives one digit per block, 1 for a block marked as deleted, so one comparison shows both the
    // blocks that changed and those that must not.
    auto deleted = [&] {
        std::string s;
        for (const PdfTextBlock* b : blocks)
            s += b->IsDeleted() ? '1' : '0';
        return s;
    };
    const std::string none(blocks.size(), '0');

    // The last two arguments are the first block and the number of blocks, here 3 and 4. Kind 0
    // records blocks that were added: Undo marks them as deleted and Redo clears the mark, while
    // the list itself keeps its length.
    PdfTextBlockCmd added(file.Doc(), 0, page->GetObjectId(), 3, 2);
    EXPECT_EQ(added.Undo(), 1);
    // With exactly five blocks substr(5) starts at the end of the string, which is allowed and
    // gives an empty string.
    EXPECT_EQ(deleted(), none.substr(0, 3) + "11" + none.substr(5));
    EXPECT_EQ(added.Redo(), 1);
    EXPECT_EQ(deleted(), none);

    // Kind 1 records a removal and works the other way round. It starts with Redo because no block
    // is marked yet.
    PdfTextBlockCmd removed(file.Doc(), 1, page->GetObjectId(), 3, 2);
    EXPECT_EQ(removed.Redo(), 1);
    EXPECT_EQ(deleted(), none.substr(0, 3) + "11" + none.substr(5));
    EXPECT_EQ(removed.Undo(), 1);
    EXPECT_EQ(deleted(), none);

    // Past the list, an unknown kind or a page that is not loaded: nothing, 0.
    const int count = static_cast<int>(blocks.size());
    // The first of its two blocks exists and the second does not. The whole span has to be checked
    // first, or the last block would be marked although the command returns 0.
    PdfTextBlockCmd past(file.Doc(), 0, page->GetObjectId(), count - 1, 2);
    PdfTextBlockCmd negative(file.Doc(), 0, page->GetObjectId(), -1, 2);
    PdfTextBlockCmd kind2(file.Doc(), 2, page->GetObjectId(), 3, 2);
    for (PdfTextBlockCmd* cmd : {&past, &negative, &kind2}) {
        EXPECT_EQ(cmd->Undo(), 0);
        EXPECT_EQ(cmd->Redo(), 0);
    }
    EXPECT_EQ(deleted(), none);

    // The id is read before the page is unloaded; after that neither page nor the reference to its
    // blocks is used again. The command finds its page through this id, which is why it can answer
    // 0 for a page that is no longer loaded.
    const uint64_t id = page->GetObjectId();
    file.Doc()->UnloadPage(0, false);
    PdfTextBlockCmd unloaded(file.Doc(), 0, id, 3, 2);
    EXPECT_EQ(unloaded.Undo(), 0);
    EXPECT_EQ(unloaded.Redo(), 0);
}

// Paragraph 0 as above; paragraph 1 of two lines, paragraph 2 of one.
const texttest::TextLayout kParagraphsLayout = {
    {{"alpha", "beta"}, {"gamma"}, {"delta", "+eps"}},
    {{"zeta", "eta"}, {"theta"}},
    {{"iota"}},
};

// The character is left out, since a paragraph move works with whole runs: an edit inside a run
// splits it first and then moves the part behind the split.
std::string PositionText(const PdfTextPosition& p)
{
    return std::to_string(p.paragraph) + "," + std::to_string(p.line) + "," + std::to_string(p.run);
}

struct ParagraphEditCase {
    const char* name;
    PdfTextPosition caret;
    // 0 Enter, 1 Backspace, 2 Delete, 3 typing 'x', 4 typing a bold 'x'.
    int key;
    const char* text;
    // The move's source start, source end and destination as paragraph,line,run.
    const char* move;
    // The class of the command that changes the text, the moves around it aside.
    const char* change;
    // The virtual space after "alpha" goes and "beta" stands 30 further right: a bare gap.
    bool gap = false;
};

void PrintTo(const ParagraphEditCase& c, std::ostream* os)
{
    *os << c.name;
}

class PdfTextBlockEditRecordTest : public ::testing::TestWithParam<ParagraphEditCase> {
protected:
    // Kept apart from the test body so that a failed ASSERT ends only this one pass; the other
    // page orientation is still checked.
    void Check(const ParagraphEditCase& c, bool rotated);
};

// Enter splits a paragraph and a deletion at a paragraph's edge joins two: either moves runs
// between paragraphs through one recorded move. Typed text goes into a run or into a new one
// between runs. Each step comes back and goes again exactly.
TEST_P(PdfTextBlockEditRecordTest, TheEditIsRecordedAndUndoAndRedoAreExact)
{
    const ParagraphEditCase& c = GetParam();
    // Turned pages draw the text turned back: runs split and moved keep their glyphs in place.
    for (bool rotated : {false, true}) {
        SCOPED_TRACE(rotated ? "rotated" : "upright");
        Check(c, rotated);
    }
}

void PdfTextBlockEditRecordTest::Check(const ParagraphEditCase& c, bool rotated)
{
    texttest::TextLayoutDocument doc(kParagraphsLayout, rotated);
    ASSERT_TRUE(doc.complete);
    PdfTextBlock* block = doc.block.get();
    if (c.gap) {
        // The virtual space is run 1. The returned list is a temporary, so the space is freed at
        // once and "beta" moves up to run 1, which is the run the next line shifts by 30.
        ASSERT_EQ(DoTakeTexts(block, At(0, 0), 1, 1).size(), 1u);
        ASSERT_TRUE(DoTranslateLineTexts(block, At(0, 0), 1, 30, 0));
        // Refreshes the block's box before the first snapshot, so that a box out of date from this
        // preparation is not taken for an effect of the edit.
        block->UpdateBBox();
    }
    PdfTextCursor& cursor = doc.Page()->GetTextCursor();
    cursor.blockIndex = 0;
    cursor.caret = c.caret;
    ASSERT_TRUE(block->PlaceCaret(cursor));
    const std::string before = Snapshot(*block, *doc.Page());

    // The edit adds its commands to this composite, which starts empty. It is declared after the
    // document and so is destroyed before the block its commands point to.
    PdfCompositeUndoRedoCmd composite;
    bool changed = false;
    if (c.key == 0) {
        changed = block->ApplyLineBreak(cursor, composite);
    } else if (c.key <= 2) {
        changed = block->ApplyDeleteChar(cursor, c.key == 2, composite);
    } else {
        // A plain 'x' can join the run at the caret, while a bold one differs in style from
        // "alpha" and needs a run of its own. The two cases therefore expect different commands,
        // "chars" and "texts".
        cursor.style.bold = c.key == 4;
        changed = block->ApplyInsertChar(cursor, 'x', composite);
    }
    ASSERT_TRUE(changed);
    EXPECT_EQ(texttest::BlockText(*block), c.text);
    // Several moves would be joined with " / ", so an edit that records a second one fails the
    // comparison with the single move in the table. The typing cases expect an empty string,
    // meaning no move at all.
    std::string moves;
    for (size_t i = 0; i < composite.GetCount(); ++i) {
        if (const auto* move = dynamic_cast<const PdfTextMoveParagraphTextsCmd*>(composite.GetCommand(i)))
            moves += (moves.empty() ? "" : " / ") + PositionText(move->sourceStart) + " " +
                     PositionText(move->sourceEnd) + " " + PositionText(move->destination);
    }
    EXPECT_EQ(moves, c.move);
    // Only these three classes are named. Other commands the edit records are passed over here,
    // but they still take part in the Undo and Redo below.
    std::string kinds;
    for (size_t i = 0; i < composite.GetCount(); ++i) {
        const PdfUndoRedoCmd* cmd = composite.GetCommand(i);
        if (dynamic_cast<const PdfTextAddDeleteCharsCmd*>(cmd))
            kinds += "chars ";
        else if (dynamic_cast<const PdfTextAddDeleteTextsCmd*>(cmd))
            kinds += "texts ";
        else if (dynamic_cast<const PdfTextAddDeleteParagraphCmd*>(cmd))
            kinds += "paragraph ";
    }
    EXPECT_EQ(kinds, c.change);
    const std::string after = Snapshot(*block, *doc.Page());

    // The composite has to undo and redo all its commands together. The second round shows that
    // they can be used again after giving their pieces away and taking them back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(composite.Undo(), 1);
        EXPECT_EQ(Snapshot(*block, *doc.Page()), before);
        EXPECT_EQ(composite.Redo(), 1);
        EXPECT_EQ(Snapshot(*block, *doc.Page()), after);
    }
}

// EnterInsideARun, traced: the caret after character 1 splits "alpha" into "al" (run 0) and "pha"
// (run 1), so the move takes everything from 0,0,1 to "eps" at 0,2,1 and puts it at 1,0,0, the
// start of a new paragraph. BackspaceAtAParagraphStart goes the other way: all of paragraph 1
// moves to 0,2,2, behind "delta" (0) and "eps" (1), and the paragraph command covers the one left
// empty.
INSTANTIATE_TEST_SUITE_P(
    Edits, PdfTextBlockEditRecordTest,
    ::testing::Values(
        ParagraphEditCase{"EnterInsideARun", At(0, 0, 0, 1), 0, "al|pha beta gamma delta eps|zeta eta theta|iota",
                          "0,0,1 0,2,1 1,0,0", "paragraph "},
        ParagraphEditCase{"EnterAtARunBoundary", At(0, 2, 0, 4), 0, "alpha beta gamma delta|eps|zeta eta theta|iota",
                          "0,2,1 0,2,1 1,0,0", "paragraph "},
        ParagraphEditCase{"EnterAtTheStartOfALaterLine", At(0, 1, 0, -2), 0,
                          "alpha beta|gamma delta eps|zeta eta theta|iota", "0,1,0 0,2,1 1,0,0", "paragraph "},
        ParagraphEditCase{"EnterAtTheEndOfAnInnerLine", At(0, 1, 0, 4), 0,
                          "alpha beta gamma|delta eps|zeta eta theta|iota", "0,2,0 0,2,1 1,0,0", "paragraph "},
        ParagraphEditCase{"BackspaceAtAParagraphStart", At(1, 0, 0, -2), 1,
                          "alpha beta gamma delta eps zeta eta theta|iota",
                          "1,0,0 1,1,0 0,2,2", "paragraph "},
        ParagraphEditCase{"DeleteAtAParagraphEnd", At(1, 1, 0, 4), 2, "alpha beta gamma delta eps|zeta eta theta iota",
                          "2,0,0 2,0,0 1,1,1", "paragraph "},
        ParagraphEditCase{"TypingIntoARunBeforeOthers", At(0, 0, 0, 1), 3,
                          "alxpha beta gamma delta eps|zeta eta theta|iota", "", "chars "},
        ParagraphEditCase{"TypingANewRunBetweenRuns", At(0, 0, 0, 4), 4,
                          "alpha x beta gamma delta eps|zeta eta theta|iota", "", "texts "},
        ParagraphEditCase{"TypingANewRunBeforeAGap", At(0, 0, 0, 4), 4,
                          "alpha x beta gamma delta eps|zeta eta theta|iota", "", "texts ", true}),
    [](const ::testing::TestParamInfo<ParagraphEditCase>& info) { return info.param.name; });

TEST_F(PdfTextCommandEdgeTest, AParagraphMoveWhosePositionsNoLongerFitChangesNothing)
{
    ASSERT_TRUE(doc.complete);
    const std::string before = State();
    struct Stale {
        const char* what;
        PdfTextPosition start, end, destination;
    };
    const Stale stale[] = {
        {"first run past the line", At(0, 2, 3), At(0, 2, 3), At(1, 0, 0)},
        {"end line past the paragraph", At(0, 1, 0), At(0, 3, 0), At(1, 0, 0)},
        {"start line after the end line", At(0, 2, 0), At(0, 1, 0), At(1, 0, 0)},
        {"no such destination paragraph", At(0, 2, 1), At(0, 2, 1), At(2, 0, 0)},
        {"destination line past a new last line", At(0, 2, 1), At(0, 2, 1), At(1, 2, 0)},
        {"destination run past its line", At(0, 2, 1), At(0, 2, 1), At(1, 0, 4)},
        {"into its own paragraph", At(0, 2, 1), At(0, 2, 1), At(0, 0, 0)},
        {"negative run", At(0, 2, -1), At(0, 2, -1), At(1, 0, 0)},
        {"line sums past int", At(0, 0, 0), At(0, 2147483647, 0), At(1, 2147483647, 0)},
    };
    for (const Stale& s : stale) {
        SCOPED_TRACE(s.what);
        PdfTextMoveParagraphTextsCmd cmd(block);
        cmd.sourceStart = s.start;
        cmd.sourceEnd = s.end;
        cmd.destination = s.destination;
        // Redo comes first because the recorded move has not been carried out. Undo then reads the
        // same positions from the destination side and must refuse them too.
        EXPECT_EQ(cmd.Redo(), 0);
        EXPECT_EQ(State(), before);
        EXPECT_EQ(cmd.Undo(), 0);
        EXPECT_EQ(State(), before);
    }
}

TEST_F(PdfTextCommandEdgeTest, GlyphCommandsWhosePositionsNoLongerFitChangeNothing)
{
    ASSERT_TRUE(doc.complete);
    const std::string before = State();
    // Real glyphs, the "al" of "alpha", so the insertion cases hold usable content and only their
    // position can be refused.
    const std::vector<PdfGlyphItem> glyphs = texttest::RunOf(*block, 0, 0, 0)->GetGlyphs(0, 1);
    ASSERT_EQ(glyphs.size(), 2u);
    struct Stale {
        const char* what;
        int kind;
        PdfTextPosition start, end;
    };
    // "gamma" has characters 0 to 4. Deleting 3 to 5 is partly possible, yet no glyph may go.
    // Inserting at 5 would append, so 6 is the first place outside the run.
    const Stale stale[] = {
        {"delete past the run", 1, At(0, 1, 0, 3), At(0, 1, 0, 5)},
        {"delete across runs", 1, At(0, 0, 0, 3), At(0, 0, 2, 0)},
        {"delete from no run", 1, At(0, 1, 1, 0), At(0, 1, 1, 0)},
        {"insert past the run", 0, At(0, 1, 0, 6), At(0, 1, 0, 7)},
        {"insert into no line", 0, At(0, 4, 0, 0), At(0, 4, 0, 1)},
    };
    for (const Stale& s : stale) {
        SCOPED_TRACE(s.what);
        // Kind 1 takes the glyphs out on undo, kind 0 puts its held ones back.
        PdfTextAddDeleteCharsCmd cmd(block, s.kind);
        cmd.start = s.start;
        cmd.end = s.end;
        if (s.kind == 0)
            cmd.held = glyphs;
        EXPECT_EQ(cmd.Undo(), 0);
        EXPECT_EQ(State(), before);
        // A refused insertion must keep its two glyphs, since the command is their only holder,
        // and a refused deletion must not have gathered any.
        EXPECT_EQ(cmd.held.size(), s.kind == 0 ? 2u : 0u);
    }
}

} // namespace
