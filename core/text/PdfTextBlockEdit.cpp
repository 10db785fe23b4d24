/*
 * Carries out edits on a text block: moving it, taking out and putting back paragraphs, lines,
 * runs and characters, and setting or restoring styles over a range of runs. An edit resolves its
 * position to a paragraph or line, refuses with false or an empty result when that fails, then
 * changes the model and refreshes the bounding boxes affected. Pieces taken out go to the caller,
 * who owns them until a matching insert or restore hands them back. Style edits share one path
 * that cuts the range into per-line parts and can record old values, run by run, for the restore
 * functions.
 */
#include "text/PdfTextBlockEdit.h"

#include <algorithm>
#include <cmath>

#include "content/PdfTextObject.h"
#include "text/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

namespace folvane {

// Hands out the block's own list, not a copy. Its entries are raw pointers that the block owns, so
// code that adds or erases one here must settle the ownership and the boxes itself.
std::vector<PdfTextParagraph*>& PdfTextBlockEdit::Paragraphs(PdfTextBlock& block)
{
    return block.m_paragraphs;
}

PdfRect& PdfTextBlockEdit::FixedRect(PdfTextBlock& block)
{
    return block.m_fixedRect;
}

// ---- Command bodies ----

namespace {

bool IsFinite(float v)
{
    return std::isfinite(v);
}

bool IsFinitePoint(const PdfPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The index goes to GetParagraph as it is, so callers test the result for null rather than the
// index.
PdfTextParagraph* ParagraphOf(PdfTextBlock* block, int index)
{
    return block ? block->GetParagraph(index) : nullptr;
}

// Reads only the paragraph and line of the position; its run and character are left for the caller
// to check.
PdfTextLine* LineOf(PdfTextBlock* block, const PdfTextPosition& at)
{
    PdfTextParagraph* p = ParagraphOf(block, at.paragraph);
    return p ? p->GetLine(at.line) : nullptr;
}

// While the block defers its layout, boxes wait for the end of it: bulk appends stay linear.
void RefreshParagraphAndBlock(PdfTextBlock& block, PdfTextParagraph& paragraph)
{
    if (block.IsLayoutDeferred())
        return;
    paragraph.UpdateBBox();
    block.UpdateBBox();
}

// After an edit that updated the boxes of the lines it changed.
void RefreshTouchedLines(PdfTextBlock& block, PdfTextParagraph& paragraph, bool withBlock)
{
    if (block.IsLayoutDeferred())
        return;
    paragraph.UniteLineBoxes();
    // DoTranslateLineTexts passes false here, which leaves the block's box as it was.
    if (withBlock)
        block.UniteParagraphBoxes();
}

void RefreshLine(const PdfTextBlock& block, PdfTextLine& line)
{
    if (!block.IsLayoutDeferred())
        line.UpdateBBox();
}

// Into the holder right after `anchor` (where the run was, without one), chaining: the next run
// follows this one.
void AttachAfter(PdfPageText& run, PdfPageObject*& anchor)
{
    // With no anchor the run keeps whatever place it already remembers.
    if (anchor)
        run.SetAnchor(anchor);
    run.Attach();
    // A run without a text object leaves the anchor alone, so the next run still follows the last
    // one that had an object.
    if (PdfTextObject* text = run.GetTextObject())
        anchor = text;
}

// Gives up ownership: the list ends empty, and the returned pointers have no owner until a line's
// InsertTexts takes them. Reserving first means push_back cannot reallocate, and so cannot throw,
// between a release and the storing of its pointer.
std::vector<PdfPageText*> Release(PdfTextRunList& runs)
{
    std::vector<PdfPageText*> raw;
    raw.reserve(runs.size());
    for (auto& run : runs)
        raw.push_back(run.release());
    runs.clear();
    return raw;
}

// The reverse of Release, for raw runs that TakeTexts has just handed over. No one else may own
// them, since the returned list deletes what it still holds.
PdfTextRunList Own(const std::vector<PdfPageText*>& raw)
{
    PdfTextRunList runs;
    runs.reserve(raw.size());
    for (PdfPageText* run : raw)
        runs.emplace_back(run);
    return runs;
}

// One line's part of a run range.
struct RangePart {
    PdfTextLine* line = nullptr;
    int first = 0;
    // Inclusive, so the defaults 0 and -1 make an empty part, and first 2 with last 4 counts 3
    // runs.
    int last = -1;
    int Count() const { return last - first + 1; }
};

// The parts of the range with runs to visit; false when the range does not fit the block.
bool RangeParts(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                PdfTextParagraph*& paragraph, std::vector<RangePart>& parts)
{
    // Only the start's paragraph is read: a range lies within one paragraph.
    paragraph = ParagraphOf(block, start.paragraph);
    if (!paragraph || start.line < 0 || end.line < start.line || end.line >= paragraph->GetLineCount())
        return false;
    for (int l = start.line; l <= end.line; ++l) {
        PdfTextLine* line = paragraph->GetLine(l);
        RangePart part;
        part.line = line;
        part.first = l == start.line ? start.run : 0;
        part.last = l == end.line ? end.run : line->GetRunCount() - 1;
        // Nothing to visit on this line: it has no runs (0..-1), or the range starts just behind
        // its last run. Such a line is skipped without failing the range.
        if (part.first > part.last)
            continue;
        // Earlier lines may already be in `parts` at this point, so a caller must not use the list
        // after false.
        if (part.first < 0 || part.last >= line->GetRunCount())
            return false;
        parts.push_back(part);
    }
    return !parts.empty();
}

// Counts the runs in all parts, which is the number of values a record for the range must hold.
size_t RangeCount(const std::vector<RangePart>& parts)
{
    size_t count = 0;
    for (const RangePart& part : parts)
        count += static_cast<size_t>(part.Count());
    return count;
}

// Steps `apply` over the parts; a single part answers its line's result, several answer true.
// The boxes follow when `refresh` asks for them and something changed.
template <typename Apply>
bool WalkRange(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end, bool refresh,
               Apply apply)
{
    PdfTextParagraph* paragraph = nullptr;
    std::vector<RangePart> parts;
    if (!RangeParts(block, start, end, paragraph, parts))
        return false;
    // With several parts this is true from the start, so the lines' own answers are dropped and
    // the boxes are refreshed whatever they were.
    bool done = parts.size() > 1;
    // Index of the part's first run within the whole range: parts of 2, 2 and 1 runs are called
    // with k = 0, 2 and 4. The restore functions use it to find a line's values in the flat
    // record.
    int k = 0;
    for (const RangePart& part : parts) {
        const bool took = apply(part, k);
        if (parts.size() == 1)
            done = took;
        k += part.Count();
    }
    if (done && refresh)
        RefreshParagraphAndBlock(*block, *paragraph);
    return done;
}

// Old values first when a vector is given, then the line setter.
template <typename Value, typename Read, typename Set>
bool SetOverRange(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                  std::vector<Value>* old, bool refresh, Read read, Set set)
{
    return WalkRange(block, start, end, refresh, [&](const RangePart& part, int) {
        // Values are appended in range order, which is the order that k counts in when they are
        // restored. They are recorded before the setter runs, so `old` can have grown even when
        // the result is false.
        if (old) {
            const std::vector<Value> values = (part.line->*read)(part.first, part.last);
            old->insert(old->end(), values.begin(), values.end());
        }
        return set(part);
    });
}

// The recorded values must cover the range exactly: a stale record changes nothing.
template <typename Value, typename Restore>
bool RestoreOverRange(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                      const std::vector<Value>& values, bool refresh, Restore restore)
{
    PdfTextParagraph* paragraph = nullptr;
    std::vector<RangePart> parts;
    // The count is checked over the whole range before WalkRange touches the first line, so a
    // mismatch cannot leave half the lines restored.
    if (!RangeParts(block, start, end, paragraph, parts) || RangeCount(parts) != values.size())
        return false;
    return WalkRange(block, start, end, refresh, [&](const RangePart& part, int k) {
        // Each line gets the whole record plus the offset of its own first value, so nothing is
        // copied per line.
        return (part.line->*restore)(part.first, part.last, values, k);
    });
}

} // namespace

bool DoTranslateBlock(PdfTextBlock* block, float dx, float dy)
{
    // A move by nothing answers false, as there is no change to report. NaN is not equal to 0, so
    // it gets past that test and is stopped by the finite checks.
    if (!block || (dx == 0 && dy == 0) || !IsFinite(dx) || !IsFinite(dy))
        return false;
    for (PdfTextParagraph* paragraph : PdfTextBlockEdit::Paragraphs(*block)) {
        // Run index 0 moves the line from its first run on, which means all of it.
        for (int l = 0; l < paragraph->GetLineCount(); ++l)
            paragraph->GetLine(l)->Translate(0, dx, dy);
        paragraph->UpdateBBox();
    }
    PdfRect& fixed = PdfTextBlockEdit::FixedRect(*block);
    // A fixed rectangle without width or height counts as none and stays put: one from x 10 to x
    // 10 is not moved, whatever its height.
    if (fixed.x0 != fixed.x1 && fixed.y0 != fixed.y1)
        fixed.Translate(dx, dy);
    block->UpdateBBox();
    return true;
}

bool DoSetBlockFixedRect(PdfTextBlock* block, const PdfRect& rect)
{
    if (!block || !IsFinite(rect.x0) || !IsFinite(rect.y0) || !IsFinite(rect.x1) || !IsFinite(rect.y1))
        return false;
    // An empty rectangle is accepted too; DoTranslateBlock then leaves it where it is.
    PdfTextBlockEdit::FixedRect(*block) = rect;
    block->UpdateBBox();
    return true;
}

// Takes the paragraph out of the block and gives it to the caller with its lines and runs intact.
// The runs are only detached, so DoInsertParagraph can attach the same ones again.
std::unique_ptr<PdfTextParagraph> DoRemoveParagraph(PdfTextBlock* block, int index)
{
    if (!block || index < 0 || index >= block->GetParagraphCount())
        return nullptr;
    std::vector<PdfTextParagraph*>& list = PdfTextBlockEdit::Paragraphs(*block);
    // Ownership moves here before the erase, which only drops the raw pointer from the list and
    // deletes nothing.
    std::unique_ptr<PdfTextParagraph> paragraph(list[static_cast<size_t>(index)]);
    list.erase(list.begin() + index);
    for (int l = 0; l < paragraph->GetLineCount(); ++l) {
        const PdfTextLine* line = paragraph->GetLine(l);
        for (int r = 0; r < line->GetRunCount(); ++r)
            line->GetRun(r)->Detach();
    }
    block->UpdateBBox();
    return paragraph;
}

// Puts a paragraph in at `index`, where an index equal to the paragraph count appends. On true the
// block owns it and the caller's pointer is null; on false the caller keeps it unchanged.
bool DoInsertParagraph(PdfTextBlock* block, int index, std::unique_ptr<PdfTextParagraph>& paragraph)
{
    if (!block || !paragraph || index < 0 || index > block->GetParagraphCount())
        return false;
    // Looked up while the list is still without the new paragraph, so `index` names the place the
    // runs have to follow.
    PdfPageObject* anchor = block->GetObjectBefore(index, 0, 0);
    for (int l = 0; l < paragraph->GetLineCount(); ++l) {
        const PdfTextLine* line = paragraph->GetLine(l);
        // Going through lines and runs in text order lets each run follow the one before it by way
        // of the moving anchor.
        for (int r = 0; r < line->GetRunCount(); ++r)
            AttachAfter(*line->GetRun(r), anchor);
    }
    paragraph->SetOwner(block);
    std::vector<PdfTextParagraph*>& list = PdfTextBlockEdit::Paragraphs(*block);
    list.insert(list.begin() + index, paragraph.release());
    block->UpdateBBox();
    return true;
}

// Brings only the paragraph's own box up to date; the block's box is not touched here.
bool DoTranslateParagraph(PdfTextBlock* block, int index, float dx, float dy)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, index);
    if (!paragraph || (dx == 0 && dy == 0) || !IsFinite(dx) || !IsFinite(dy))
        return false;
    for (int l = 0; l < paragraph->GetLineCount(); ++l)
        paragraph->GetLine(l)->Translate(0, dx, dy);
    paragraph->UpdateBBox();
    return true;
}

bool DoAddIndent(PdfTextBlock* block, int index, float delta)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, index);
    // The sum is checked as well because two finite floats can add up to infinity, for example
    // 3e38 + 3e38.
    if (!paragraph || !IsFinite(delta) || !IsFinite(paragraph->indent + delta))
        return false;
    paragraph->indent += delta;
    return true;
}

bool DoSetIndent(PdfTextBlock* block, int index, float indent)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, index);
    if (!paragraph || !IsFinite(indent))
        return false;
    paragraph->indent = indent;
    return true;
}

// Stores the number as it comes. Like the indent and gap setters around it, this changes a
// paragraph property only and moves no line.
bool DoSetAlignment(PdfTextBlock* block, int index, int alignment)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, index);
    if (!paragraph)
        return false;
    paragraph->alignment = alignment;
    return true;
}

bool DoSetLineGap(PdfTextBlock* block, int index, float gap)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, index);
    if (!paragraph || !IsFinite(gap))
        return false;
    paragraph->lineGap = gap;
    return true;
}

bool DoSetParagraphGap(PdfTextBlock* block, int index, float gap)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, index);
    if (!paragraph || !IsFinite(gap))
        return false;
    paragraph->paragraphGap = gap;
    return true;
}

// Passes the line to the caller, or null when the paragraph is not found or gives up no line.
// Unlike DoRemoveParagraph, this body does not detach the runs itself.
std::unique_ptr<PdfTextLine> DoRemoveLine(PdfTextBlock* block, const PdfTextPosition& line)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, line.paragraph);
    return std::unique_ptr<PdfTextLine>(paragraph ? paragraph->TakeLine(line.line) : nullptr);
}

// A line number equal to the line count appends. `held` is given up only after all checks pass, so
// the caller still owns the line when the answer is false.
bool DoInsertLine(PdfTextBlock* block, const PdfTextPosition& line, std::unique_ptr<PdfTextLine>& held)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, line.paragraph);
    if (!paragraph || !held || line.line < 0 || line.line > paragraph->GetLineCount())
        return false;
    paragraph->InsertLine(line.line, held.release());
    return true;
}

bool DoTranslateLineTexts(PdfTextBlock* block, const PdfTextPosition& line, int first, float dx, float dy)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, line.paragraph);
    PdfTextLine* l = paragraph ? paragraph->GetLine(line.line) : nullptr;
    // A first run past the line would still move the line's own origin; a line without runs
    // moves from 0 (its caret place).
    if (!l || first < 0 || (first > 0 && first >= l->GetRunCount()) || (dx == 0 && dy == 0) || !IsFinite(dx) ||
        !IsFinite(dy))
        return false;
    // Translate brings the line's box up to date.
    l->Translate(first, dx, dy);
    RefreshTouchedLines(*block, *paragraph, false);
    return true;
}

bool DoSplitRun(PdfTextBlock* block, const PdfTextPosition& at)
{
    PdfTextLine* line = LineOf(block, at);
    if (!line || line->GetPositionKind(at.run, at.character) != 2 || at.character < 0)
        return false;
    if (!line->SplitRun(at.run, at.character))
        return false;
    // The line's box has to come first, because the paragraph and block boxes are then united from
    // boxes that are taken to be current.
    RefreshLine(*block, *line);
    // The paragraph and block boxes follow the line's, at the cost of the lines.
    if (PdfTextParagraph* paragraph = ParagraphOf(block, at.paragraph))
        RefreshTouchedLines(*block, *paragraph, true);
    return true;
}

bool DoMergeRuns(PdfTextBlock* block, const PdfTextPosition& line, int run)
{
    PdfTextLine* l = LineOf(block, line);
    // The run is merged with the one after it, so that one must exist: a line of 3 runs accepts 0
    // and 1 but not 2.
    if (!l || run < 0 || run + 1 >= l->GetRunCount() || !l->MergeRuns(run))
        return false;
    RefreshLine(*block, *l);
    if (PdfTextParagraph* paragraph = ParagraphOf(block, line.paragraph))
        RefreshTouchedLines(*block, *paragraph, true);
    return true;
}

bool DoInsertChars(PdfTextBlock* block, const PdfTextPosition& at, const std::vector<PdfGlyphItem>& glyphs)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, at.paragraph);
    PdfTextLine* line = paragraph ? paragraph->GetLine(at.line) : nullptr;
    if (!line || glyphs.empty() || !line->InsertChars(at.run, at.character, glyphs))
        return false;
    // Only this line changed: a keystroke costs the line, not the block.
    RefreshLine(*block, *line);
    RefreshTouchedLines(*block, *paragraph, true);
    return true;
}

// Returns the glyphs taken out, which the caller can keep to insert again. An empty result stands
// both for a line that was not found and for nothing deleted, and in both cases no box is
// refreshed.
std::vector<PdfGlyphItem> DoDeleteChars(PdfTextBlock* block, const PdfTextPosition& start, int last)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, start.paragraph);
    PdfTextLine* line = paragraph ? paragraph->GetLine(start.line) : nullptr;
    if (!line)
        return {};
    std::vector<PdfGlyphItem> removed = line->DeleteChars(start.run, start.character, last);
    if (!removed.empty()) {
        RefreshLine(*block, *line);
        RefreshTouchedLines(*block, *paragraph, true);
    }
    return removed;
}

// Takes runs out of the line and hands them over detached. The bounds are left to TakeTexts; an
// empty list means nothing was taken. This body does not remove a line that loses its last run,
// whereas DoDeleteParagraphTexts may.
PdfTextRunList DoTakeTexts(PdfTextBlock* block, const PdfTextPosition& line, int first, int last)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, line.paragraph);
    PdfTextLine* l = paragraph ? paragraph->GetLine(line.line) : nullptr;
    if (!l)
        return {};
    PdfTextRunList taken = Own(l->TakeTexts(first, last));
    if (taken.empty())
        return taken;
    for (auto& run : taken)
        run->Detach();
    RefreshParagraphAndBlock(*block, *paragraph);
    return taken;
}

bool DoInsertTexts(PdfTextBlock* block, const PdfTextPosition& line, int index, PdfTextRunList& runs,
                   const PdfPoint& point)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, line.paragraph);
    PdfTextLine* l = paragraph ? paragraph->GetLine(line.line) : nullptr;
    if (!l || runs.empty() || index < 0 || index > l->GetRunCount() || !IsFinitePoint(point))
        return false;
    // All runs are checked before the first is moved or attached, so a refused call leaves the
    // list and the page as they were.
    for (const auto& run : runs) {
        if (!run)
            return false;
    }
    // Must be asked for before the runs enter the line, while `index` still counts the runs
    // already there.
    PdfPageObject* anchor = block->GetObjectBefore(line.paragraph, line.line, index);
    const PdfPoint from = runs.front()->GetOrigin();
    // One offset serves the whole group: the first run lands on `point` and the gaps are kept.
    // Runs at x 10 and 25 sent to x 100 move by 90, to 100 and 115.
    const float dx = point.x - from.x;
    const float dy = point.y - from.y;
    for (auto& run : runs) {
        // A run already in place is not moved: a move drops the clip of text that stayed.
        if (dx != 0 || dy != 0) {
            const PdfPoint at = run->GetOrigin();
            run->MoveTo(PdfPoint{at.x + dx, at.y + dy});
        }
        AttachAfter(*run, anchor);
    }
    // The caller's list is emptied only here, once nothing can be refused any more.
    std::vector<PdfPageText*> raw = Release(runs);
    l->InsertTexts(index, raw);
    RefreshParagraphAndBlock(*block, *paragraph);
    return true;
}

// Moves runs within one paragraph, between two lines or inside the same line; of the destination
// only the line number is read. The runs are neither detached nor attached again, as they never
// leave the block.
bool DoMoveLineTexts(PdfTextBlock* block, const PdfTextPosition& source, int first, int last, const PdfPoint& point,
                     const PdfTextPosition& destination, int index)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, source.paragraph);
    PdfTextLine* from = paragraph ? paragraph->GetLine(source.line) : nullptr;
    PdfTextLine* to = paragraph ? paragraph->GetLine(destination.line) : nullptr;
    if (!from || !to || !IsFinitePoint(point) || first < 0 || last < first || last >= from->GetRunCount())
        return false;
    const int moved = last - first + 1;
    // `index` counts the runs of the destination after the moved ones are gone. Moving 2 runs
    // inside a line of 5 leaves 3, so 0 to 3 are valid.
    const int room = to == from ? to->GetRunCount() - moved : to->GetRunCount();
    if (index < 0 || index > room)
        return false;
    // From here until InsertTexts the runs belong to no line, so nothing may return in between.
    std::vector<PdfPageText*> taken = from->TakeTexts(first, last);
    const PdfPoint origin = taken.front()->GetOrigin();
    const float dx = point.x - origin.x;
    const float dy = point.y - origin.y;
    if (dx != 0 || dy != 0) {
        for (PdfPageText* run : taken) {
            const PdfPoint at = run->GetOrigin();
            run->MoveTo(PdfPoint{at.x + dx, at.y + dy});
        }
    }
    to->InsertTexts(index, taken);
    from->UpdateBBox();
    to->UpdateBBox();
    RefreshTouchedLines(*block, *paragraph, true);
    return true;
}

bool DoMoveParagraphTexts(PdfTextBlock* block, const PdfTextPosition& sourceStart, const PdfTextPosition& sourceEnd,
                          const PdfTextPosition& destination)
{
    PdfTextParagraph* source = ParagraphOf(block, sourceStart.paragraph);
    PdfTextParagraph* target = ParagraphOf(block, destination.paragraph);
    const int ls = sourceStart.line;
    const int le = sourceEnd.line;
    if (!source || !target || source == target || ls < 0 || le < ls || le >= source->GetLineCount())
        return false;
    PdfTextLine* first = source->GetLine(ls);
    const int c = sourceStart.run;
    // c may equal the run count: then the first line gives nothing and only the lines after it
    // move.
    if (c < 0 || c > first->GetRunCount())
        return false;
    const int ld = destination.line;
    if (ld < 0 || ld > target->GetLineCount())
        return false;
    const int n = destination.run;
    // A destination just behind the last line has no runs yet, so only run 0 fits; the line itself
    // is created below, after all checks.
    const int roomAt = ld < target->GetLineCount() ? target->GetLine(ld)->GetRunCount() : 0;
    if (n < 0 || n > roomAt)
        return false;
    std::vector<PdfPageText*> taken;
    if (c < first->GetRunCount())
        taken = first->TakeTexts(c, first->GetRunCount() - 1);
    if (ld == target->GetLineCount())
        target->InsertLine(ld, new PdfTextLine());
    PdfTextLine* into = target->GetLine(ld);
    if (!taken.empty())
        into->InsertTexts(n, taken);
    for (int l = le; l > ls; --l)
        target->InsertLine(ld + 1, source->TakeLine(l));
    // By now the lines after it are gone, so this drops an emptied first line only when it ends
    // the paragraph. The test on ls keeps at least one line in the source.
    if (ls > 0 && first->IsEmpty() && ls == source->GetLineCount() - 1)
        delete source->TakeLine(ls);
    source->UpdateBBox();
    target->UpdateBBox();
    return true;
}

// Takes out the runs from start to end and returns what DoRestoreParagraphTexts needs: one group
// of runs per line, top to bottom, the former origin of the run behind each group, and whether the
// first or last line went too. A refused range gives a record without groups.
PdfTextParagraphTexts DoDeleteParagraphTexts(PdfTextBlock* block, const PdfTextPosition& start,
                                             const PdfTextPosition& end)
{
    PdfTextParagraphTexts result;
    PdfTextParagraph* paragraph = ParagraphOf(block, start.paragraph);
    const int ls = start.line;
    const int le = end.line;
    if (!paragraph || ls < 0 || le < ls || le >= paragraph->GetLineCount() || (ls == le && start.run > end.run))
        return result;
    // Every line's part must fit before anything is taken.
    auto partOf = [&](int l, int& first, int& last) {
        const PdfTextLine* line = paragraph->GetLine(l);
        first = l == ls ? start.run : 0;
        last = l == le ? end.run : line->GetRunCount() - 1;
        if (ls != le && l == ls)
            last = line->GetRunCount() - 1;
        // first may be last + 1, which is an empty part: a line without runs gives 0..-1 and
        // passes.
        return first >= 0 && last < line->GetRunCount() && first <= last + 1;
    };
    for (int l = ls; l <= le; ++l) {
        int first = 0;
        int last = 0;
        if (!partOf(l, first, last))
            return result;
    }
    std::vector<PdfTextRunList> groups;
    std::vector<PdfPoint> followers;
    // From the last line up, so that deleting a line leaves the numbers of the remaining ones
    // valid. Groups and followers are put at the front to end in top-down order.
    for (int l = le; l >= ls; --l) {
        int first = 0;
        int last = 0;
        partOf(l, first, last);
        PdfTextLine* line = paragraph->GetLine(l);
        // Read before the runs are taken, as the line may close up afterwards. NaN marks that no
        // run follows, and the restore skips such a point.
        const PdfPageText* after = first <= last ? line->GetRun(last + 1) : nullptr;
        followers.insert(followers.begin(), after ? after->GetOrigin() : PdfPoint{NAN, NAN});
        PdfTextRunList group = first <= last ? Own(line->TakeTexts(first, last)) : PdfTextRunList();
        for (auto& run : group)
            run->Detach();
        groups.insert(groups.begin(), std::move(group));
        // The paragraph keeps at least one line. While a middle line is handled the start line is
        // still there, so an emptied middle line goes; that is why the record needs flags for the
        // two ends only.
        if (line->IsEmpty() && paragraph->GetLineCount() >= 2) {
            delete paragraph->TakeLine(l);
            if (l == ls)
                result.startLineRemoved = true;
            // A range within one line sets only the start flag, so the restore does not create
            // that line twice.
            if (l == le && ls != le)
                result.endLineRemoved = true;
        }
    }
    result.runs = std::move(groups);
    result.followers = std::move(followers);
    return result;
}

bool DoRestoreParagraphTexts(PdfTextBlock* block, const PdfTextPosition& start, PdfTextParagraphTexts& record)
{
    PdfTextParagraph* paragraph = ParagraphOf(block, start.paragraph);
    const int ls = start.line;
    const int c = start.run;
    // Index of the last group. A record without groups gives -1 and is refused, which also stops a
    // second restore from a record already used.
    const int m = static_cast<int>(record.runs.size()) - 1;
    if (!paragraph || m < 0 || ls < 0 || ls > paragraph->GetLineCount() || c < 0)
        return false;
    for (const PdfTextRunList& group : record.runs) {
        for (const auto& run : group) {
            if (!run)
                return false;
        }
    }
    // The first group goes into an existing line at run c unless its line went too.
    const bool firstNew = record.startLineRemoved || ls == paragraph->GetLineCount();
    // c is checked only against a line that survived. For a line that has to be created it is cut
    // down to 0 further on.
    if (!firstNew && c > paragraph->GetLine(ls)->GetRunCount())
        return false;
    // Asked for before any line is created, while ls and c still refer to the shortened paragraph.
    PdfPageObject* anchor = block->GetObjectBefore(start.paragraph, ls, c);
    for (int i = 0; i <= m; ++i) {
        const int at = ls + i;
        const bool removed = (i == 0 && record.startLineRemoved) || (i > 0 && i < m) ||
                             (i == m && m > 0 && record.endLineRemoved);
        if (removed || at >= paragraph->GetLineCount())
            paragraph->InsertLine(at, new PdfTextLine());
        PdfTextLine* line = paragraph->GetLine(at);
        PdfTextRunList& group = record.runs[static_cast<size_t>(i)];
        // The line has been created by now, so one that held no runs comes back as well.
        if (group.empty())
            continue;
        for (auto& run : group)
            AttachAfter(*run, anchor);
        // Only the first group can start inside a line; the later ones were taken from run 0. On a
        // new line the minimum turns c into 0.
        const int index = i == 0 ? std::min(c, line->GetRunCount()) : 0;
        const int count = static_cast<int>(group.size());
        std::vector<PdfPageText*> raw = Release(group);
        line->InsertTexts(index, raw);
        // The run after the group back where it stood, gap and all.
        const PdfPoint was = static_cast<size_t>(i) < record.followers.size() ? record.followers[static_cast<size_t>(i)]
                                                                               : PdfPoint{NAN, NAN};
        if (const PdfPageText* after = line->GetRun(index + count)) {
            const PdfPoint now = after->GetOrigin();
            // If the follower stood at x 80 and now stands at 95, it and the runs after it move by
            // -15. Without a finite former origin the line stays as InsertTexts left it.
            if (IsFinitePoint(was) && IsFinitePoint(now) && (was.x != now.x || was.y != now.y))
                line->Translate(index + count, was.x - now.x, was.y - now.y);
        }
    }
    record.runs.clear();
    record.followers.clear();
    record.startLineRemoved = record.endLineRemoved = false;
    RefreshParagraphAndBlock(*block, *paragraph);
    return true;
}

// Walks the range itself instead of using SetOverRange, because the glyph runs are wanted after
// the change as well as before. `old` gets the values of each visited line, `now` only those of
// lines that took the font.
bool DoSetFont(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
               const std::string& fontName, uint64_t fontValue, const std::string& resourceName,
               std::vector<PdfGlyphRun>* old, std::vector<PdfGlyphRun>* now)
{
    return WalkRange(block, start, end, true, [&](const RangePart& part, int) {
        if (old) {
            const std::vector<PdfGlyphRun> values = part.line->GetGlyphRuns(part.first, part.last);
            old->insert(old->end(), values.begin(), values.end());
        }
        const bool took = part.line->SetFont(part.first, part.last, fontName, fontValue, resourceName);
        if (now && took) {
            const std::vector<PdfGlyphRun> values = part.line->GetGlyphRuns(part.first, part.last);
            now->insert(now->end(), values.begin(), values.end());
        }
        return took;
    });
}

bool DoSetFontSize(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                   std::vector<float>* old, float size)
{
    // Refused before the walk starts, so `old` is not touched by a call that cannot succeed.
    if (!IsFinite(size))
        return false;
    return SetOverRange(block, start, end, old, true, &PdfTextLine::GetFontSizes,
                        [&](const RangePart& p) { return p.line->SetFontSize(p.first, p.last, size); });
}

bool DoSetCharScale(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                    std::vector<float>* old, float scale)
{
    if (!IsFinite(scale))
        return false;
    return SetOverRange(block, start, end, old, true, &PdfTextLine::GetCharScales,
                        [&](const RangePart& p) { return p.line->SetCharScale(p.first, p.last, scale); });
}

bool DoSetFontColor(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                    std::vector<std::array<float, 3>>* old, float r, float g, float b)
{
    if (!IsFinite(r) || !IsFinite(g) || !IsFinite(b))
        return false;
    // No box refresh: a colour does not change the space that the glyphs take up.
    return SetOverRange(block, start, end, old, false, &PdfTextLine::GetFontColors,
                        [&](const RangePart& p) { return p.line->SetFontColor(p.first, p.last, r, g, b); });
}

bool DoSetCharSpacing(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                      std::vector<float>* oldSpacings, std::vector<float>* oldGaps, float spacing)
{
    if (!IsFinite(spacing))
        return false;
    return WalkRange(block, start, end, true, [&](const RangePart& part, int) {
        // Spacings and gaps are read together by one call, so they are recorded only when the
        // caller gives both vectors.
        if (oldSpacings && oldGaps)
            part.line->GetCharSpacings(part.first, part.last, *oldSpacings, *oldGaps);
        return part.line->SetCharSpacing(part.first, part.last, spacing);
    });
}

// Each use defines a DoSet and a DoRestore function for one flag. Name is pasted into the line's
// Set and Restore methods, while the getter is passed separately because its name is a plural.
// Both functions get the same Refresh value, so setting and restoring treat the boxes alike.
#define TEXT_FLAG_BODIES(Name, Getter, Refresh)                                                        \
    bool DoSet##Name(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,            \
                     std::vector<bool>* old, bool on)                                                          \
    {                                                                                                          \
        return SetOverRange(block, start, end, old, Refresh, &PdfTextLine::Getter,                             \
                            [&](const RangePart& p) { return p.line->Set##Name(p.first, p.last, on); });       \
    }                                                                                                          \
    bool DoRestore##Name(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,        \
                         const std::vector<bool>& values)                                                      \
    {                                                                                                          \
        return RestoreOverRange(block, start, end, values, Refresh, &PdfTextLine::Restore##Name);              \
    }

// The last argument tells whether the boxes are refreshed: underline and strikethrough skip it,
// the other four ask for it.
TEXT_FLAG_BODIES(Bold, GetBolds, true)
TEXT_FLAG_BODIES(Italic, GetItalics, true)
TEXT_FLAG_BODIES(Underline, GetUnderlines, false)
TEXT_FLAG_BODIES(Strikethrough, GetStrikethroughs, false)
TEXT_FLAG_BODIES(Superscript, GetSuperscripts, true)
TEXT_FLAG_BODIES(Subscript, GetSubscripts, true)

#undef TEXT_FLAG_BODIES

bool DoRestoreFonts(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                    const std::vector<PdfGlyphRun>& values)
{
    // Takes whole glyph runs, the kind of record that DoSetFont fills, rather than a font name.
    return RestoreOverRange(block, start, end, values, true, &PdfTextLine::RestoreFonts);
}

// Needs one size per run of the same range. For parts of 2 and 3 runs that is five values, and the
// second line starts at index 2.
bool DoRestoreFontSizes(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                        const std::vector<float>& values)
{
    return RestoreOverRange(block, start, end, values, true, &PdfTextLine::RestoreFontSizes);
}

bool DoRestoreCharScales(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                         const std::vector<float>& values)
{
    return RestoreOverRange(block, start, end, values, true, &PdfTextLine::RestoreCharScales);
}

bool DoRestoreFontColors(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                         const std::vector<std::array<float, 3>>& values)
{
    return RestoreOverRange(block, start, end, values, false, &PdfTextLine::RestoreFontColors);
}

// RestoreOverRange carries a single vector, so its size check is repeated here for two. Spacings
// and gaps run in parallel: entry k of both belongs to the same run.
bool DoRestoreCharSpacings(PdfTextBlock* block, const PdfTextPosition& start, const PdfTextPosition& end,
                           const std::vector<float>& spacings, const std::vector<float>& gaps)
{
    PdfTextParagraph* paragraph = nullptr;
    std::vector<RangePart> parts;
    if (!RangeParts(block, start, end, paragraph, parts) || RangeCount(parts) != spacings.size() ||
        gaps.size() != spacings.size())
        return false;
    return WalkRange(block, start, end, true, [&](const RangePart& part, int k) {
        return part.line->RestoreCharSpacings(part.first, part.last, spacings, gaps, k);
    });
}

} // namespace folvane
