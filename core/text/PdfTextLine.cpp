/*
 * Keeps the runs of one text line in order, with the boxes derived from them, and does the caret,
 * word, line break and styling work on them. Run and glyph indices are the shared language: caret
 * and break searches return them, edits and style changes take them. An edit that changes widths
 * measures the run before and after, then shifts the runs behind it through Translate, which ends
 * by rebuilding the boxes. The plain list changes (AppendRun, TakeRun, InsertRun, SplitRun,
 * MergeRuns) move nothing and leave the boxes as they were, so UpdateBBox has to follow where the
 * box matters.
 */
#include "text/PdfTextLine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "content/PdfPageObjectHolder.h"
#include "content/PdfTextObject.h"
#include "fz/FzGeometryMath.h"
#include "text/PdfPageText.h"
#include "text/PdfPageTextExtractor.h"

namespace folvane {

namespace {

// A null or detached run counts as left to right, since it has no text object to ask.
bool IsRightToLeft(const PdfPageText* run)
{
    const PdfTextObject* text = run && !run->IsDetached() ? run->GetTextObject() : nullptr;
    return text && text->IsLaidOutRightToLeft();
}

bool Finite(float v)
{
    return std::isfinite(v);
}

// Where the left 30 % of a glyph ends: a click before it counts as before the glyph.
double LeftPartEnd(const PdfRect& box)
{
    return static_cast<double>(box.x0) + 0.3 * std::fabs(static_cast<double>(box.x1) - box.x0);
}

} // namespace

// The line owns its runs; one handed out by TakeRun or TakeTexts is no longer in the list and is
// the caller's to delete.
PdfTextLine::~PdfTextLine()
{
    for (PdfPageText* run : m_runs)
        delete run;
}

PdfPageText* PdfTextLine::GetRun(int index) const
{
    return index >= 0 && index < GetRunCount() ? m_runs[static_cast<size_t>(index)] : nullptr;
}

void PdfTextLine::AppendRun(PdfPageText* run)
{
    if (run)
        m_runs.push_back(run);
}

// Ownership goes to the caller. The runs behind keep their places, so a hole stays; TakeTexts is
// the variant that closes it.
PdfPageText* PdfTextLine::TakeRun(int index)
{
    if (index < 0 || index >= GetRunCount())
        return nullptr;
    PdfPageText* run = m_runs[static_cast<size_t>(index)];
    m_runs.erase(m_runs.begin() + index);
    return run;
}

int PdfTextLine::GetCharCount() const
{
    int count = 0;
    for (const PdfPageText* run : m_runs)
        count += run->GetCharCount();
    return count;
}

// With runs the first one answers directly, so the result is right even before UpdateBBox; the
// stored origin serves a line without runs.
PdfPoint PdfTextLine::GetOrigin() const
{
    return m_runs.empty() ? m_origin : m_runs.front()->GetOrigin();
}

// Ignored while there are runs, because UpdateBBox derives this rectangle from them and would
// overwrite it.
void PdfTextLine::SetEmptyRect(const PdfRect& rect)
{
    if (!m_runs.empty())
        return;
    m_emptyRect = rect;
    m_origin = PdfPoint{rect.x0, rect.y0};
}

namespace {
// Shared by all lines and only counted up, so relaxed order is enough: no other data depends on
// it.
std::atomic<uint64_t> g_boxRefreshes{0};
} // namespace

uint64_t PdfTextLine::GetBoxRefreshCount()
{
    return g_boxRefreshes.load(std::memory_order_relaxed);
}

// The box is the union of the runs that have glyphs. When that has no area, the last good text box
// stands in, and failing that the empty rectangle, so a line whose glyphs were all deleted keeps
// its height and place.
void PdfTextLine::UpdateBBox()
{
    g_boxRefreshes.fetch_add(1, std::memory_order_relaxed);
    m_bbox = PdfRect();
    for (const PdfPageText* run : m_runs) {
        if (run->GetCharCount() > 0)
            m_bbox = FzGeometryMath::UnionRect(m_bbox, run->GetBBox());
    }
    // A line without runs skips this and keeps the origin and empty rectangle of its last runs;
    // that is where its caret goes.
    if (!m_runs.empty()) {
        if (m_bbox.x0 < m_bbox.x1 && m_bbox.y0 < m_bbox.y1)
            m_textRect = m_bbox;
        else if (m_textRect.x0 < m_textRect.x1)
            m_bbox = m_textRect;
        else
            m_bbox = m_emptyRect;
        m_origin = m_runs.front()->GetOrigin();
        m_emptyRect = m_bbox;
    }
    // The empty rectangle is a strip one unit wide at the left edge: a box from x 72 to 300 leaves
    // one from 72 to 73.
    m_emptyRect.x1 = m_emptyRect.x0 + 1;
}

// Moves the runs from `first` to the end. A `first` equal to the run count moves no run but still
// rebuilds the boxes, which the editing methods rely on when they change the tail of the line.
void PdfTextLine::Translate(int first, float dx, float dy)
{
    // An offset that is not finite moves nothing, yet the boxes are rebuilt, because the caller
    // may already have changed the runs.
    if (!Finite(dx) || !Finite(dy)) {
        UpdateBBox();
        return;
    }
    // A zero move must not touch the runs: moving a run drops its clipping.
    if (dx != 0 || dy != 0) {
        for (int i = first; i >= 0 && i < GetRunCount(); ++i) {
            PdfPageText* run = m_runs[static_cast<size_t>(i)];
            const PdfPoint origin = run->GetOrigin();
            run->MoveTo(PdfPoint{origin.x + dx, origin.y + dy});
        }
        // For a line with a proper box UpdateBBox derives these two again; the shift matters when
        // there are no runs or none of them gives a box.
        m_origin.x += dx;
        m_origin.y += dy;
        m_emptyRect = FzGeometryMath::TranslateRect(m_emptyRect, dx, dy);
        // The remembered text box goes along only when the whole line moves; a shifted tail leaves
        // the line's left edge where it is.
        if (first == 0 || m_runs.empty())
            m_textRect = FzGeometryMath::TranslateRect(m_textRect, dx, dy);
    }
    UpdateBBox();
}

// The line drops no run here, so run indices stay valid; only the box is worked out anew.
void PdfTextLine::ClipToRect(const PdfRect& rect)
{
    for (PdfPageText* run : m_runs)
        run->ClearIfOutside(rect);
    UpdateBBox();
}

// Runs keep their places in the list and the line does not close up over what was erased. The
// boxes are rebuilt once, and only if some run lost something.
bool PdfTextLine::EraseInRect(const PdfRect& rect)
{
    bool erased = false;
    for (PdfPageText* run : m_runs) {
        if (!run->GetTextObject())
            continue;
        // Copied for each run, since the runs of one line can sit in holders with different
        // matrices.
        PdfRect local = rect;
        if (run->IsInForm()) {
            // The rectangle goes into the holder's space; a holder that flattens its content
            // cannot be mapped back, and its text stays.
            if (!run->CanPlaceInHolder())
                continue;
            local = FzGeometryMath::TransformRect(rect, FzGeometryMath::Invert(run->GetHolderMatrix()));
        }
        // Erasing marks the holders.
        if (run->EraseInRect(local))
            erased = true;
    }
    if (erased)
        UpdateBBox();
    return erased;
}

// Marks the runs present now, and EndEdit clears those present then; the line does not clear the
// mark of a run that leaves in between.
void PdfTextLine::BeginEdit()
{
    for (PdfPageText* run : m_runs)
        run->SetInEdit();
}

void PdfTextLine::EndEdit()
{
    for (PdfPageText* run : m_runs)
        run->ClearInEdit();
}

// ---- Caret ----

int PdfTextLine::GetPositionKind(int run, int glyph) const
{
    // Answers 0 for no position, 1 for the line's start, 2 inside the line, 3 after the last glyph
    // of a run that others follow, 4 after the last glyph of the last run. With runs of 3 and 2
    // glyphs, (0, -2) gives 1, (0, 2) gives 3, (1, 0) gives 2 and (1, 1) gives 4. A line without
    // runs has just the position (-2, -2).
    if (run == -2)
        return glyph == -2 ? 1 : 0;
    if (run < 0 || run >= GetRunCount() || glyph == -1)
        return 0;
    if (run == 0 && glyph == -2)
        return 1;
    const int last = m_runs[static_cast<size_t>(run)]->GetCharCount() - 1;
    if (glyph < -2 || glyph > last)
        return 0;
    if (run == GetRunCount() - 1)
        return glyph == last ? 4 : 2;
    return glyph == last ? 3 : 2;
}

// A start outside the list gives -1 at once, so callers can pass the index after the last run or
// before the first one unchecked.
int PdfTextLine::RunWithGlyphs(int from, int step) const
{
    for (int r = from; r >= 0 && r < GetRunCount(); r += step) {
        if (m_runs[static_cast<size_t>(r)]->GetCharCount() > 0)
            return r;
    }
    return -1;
}

// The style stays as it was, since there is no run to read one from. The value -2 differs from the
// unset -1, so the run and character parts count as set.
bool PdfTextLine::SetEmptyCaret(PdfTextCursor& cursor) const
{
    cursor.caret.run = -2;
    cursor.caret.character = -2;
    cursor.caretRect = m_emptyRect;
    return true;
}

// Derives the caret's rectangle and style from the position, which must be set beforehand, along
// with any passed gap. At the line's start `run` may be a later one than caret.run: the first with
// glyphs.
void PdfTextLine::FillCaret(PdfTextCursor& cursor, const PdfPageText* run) const
{
    if (!run)
        return;
    const bool before = cursor.caret.character == -2;
    const bool hasGlyphs = run->GetCharCount() > 0;
    const PdfRect box = hasGlyphs ? run->GetCharBox(before ? 0 : cursor.caret.character) : GetRect();
    // After a glyph the caret stands on its trailing edge, which is the left one for text laid
    // out right to left.
    const bool leftEdge = !hasGlyphs || (before != IsRightToLeft(run));
    // So the left edge is used before a glyph running left to right and after one running right to
    // left, the right edge in the other two cases.
    float x = leftEdge ? box.x0 : box.x1;
    // Past (some of) a word gap the caret stands that far towards the next glyph.
    const float passed = leftEdge ? 0 : cursor.PassedGap();
    // Both numbers are negative TJ values, so their ratio is a positive share: 150 passed of a 300
    // gap puts the caret halfway to the next glyph. A nonzero gap also means that the next glyph
    // exists in this run, which makes the index below valid.
    const float gap = passed != 0 ? GetWordGapNumber(cursor.caret.run, cursor.caret.character) : 0;
    if (gap != 0 && run == GetRun(cursor.caret.run)) {
        const float share = std::min(1.0f, std::max(0.0f, passed / gap));
        const float next = run->GetCharBox(cursor.caret.character + 1).x0;
        if (std::isfinite(next) && next > x)
            x += (next - x) * share;
    }
    // The caret reaches from the line's bottom to the glyph's top, or to the font height if that
    // is higher, but then not above the line. On a line from y 100 to 120 with a glyph top of 108,
    // a font height of 14 gives 114 and one of 30 gives 120.
    const PdfRect line = GetRect();
    PdfRect caret{x, line.y0, x, box.y1};
    const float top = caret.y0 + run->GetFontHeight();
    if (Finite(top) && top > caret.y1)
        caret.y1 = std::max(caret.y1, std::min(top, line.y1));
    cursor.caretRect = caret;

    PdfTextStyle& style = cursor.style;
    style.fontName = run->GetFontName();
    style.secondFontName = run->GetPdfFontName();
    const PdfPageObjectHolder* holder = run->GetHolder();
    // A font resource name has meaning only within one holder's resources, so the holder's object
    // number is kept beside it; 0 stands for no holder.
    style.fontAttributes = holder ? holder->GetObjectId() : 0;
    style.thirdFontName = run->GetFontResourceName();
    style.fontSize = run->GetRenderedFontSize();
    // Sub- and superscript are drawn at half size: the style names the size they stand for.
    if (run->IsSuperscript() || run->IsSubscript())
        style.fontSize *= 2;
    run->GetColorRGB(&style.color[0], &style.color[1], &style.color[2]);
    style.bold = run->IsBold();
    style.italic = run->IsItalic();
    style.underline = run->IsUnderline();
    style.strikethrough = run->IsStrikeOut();
    style.superscript = run->IsSuperscript();
    style.subscript = run->IsSubscript();
    style.charScale = run->GetHorizontalScale();
    style.charSpacing = run->GetCharSpacing();
}

bool PdfTextLine::SetCaretAtStart(PdfTextCursor& cursor) const
{
    if (m_runs.empty())
        return SetEmptyCaret(cursor);
    cursor.caret.run = 0;
    cursor.caret.character = -2;
    // PassGap records the caret as it is at the call, so it has to come after the position is set
    // and before FillCaret reads the gap.
    cursor.PassGap(0);
    // The caret stays at run 0 even when that run is empty; its box and style come from the first
    // run with glyphs, or from run 0 if none has any.
    const int r = RunWithGlyphs(0, 1);
    FillCaret(cursor, GetRun(r >= 0 ? r : 0));
    return true;
}

bool PdfTextLine::SetCaretAtEnd(PdfTextCursor& cursor) const
{
    if (m_runs.empty())
        return SetEmptyCaret(cursor);
    // Empty runs at the end are skipped, since the caret needs a glyph to stand after. With no
    // glyphs at all, the end is the start.
    const int r = RunWithGlyphs(GetRunCount() - 1, -1);
    if (r < 0)
        return SetCaretAtStart(cursor);
    cursor.caret.run = r;
    cursor.caret.character = m_runs[static_cast<size_t>(r)]->GetCharCount() - 1;
    cursor.PassGap(0);
    FillCaret(cursor, m_runs[static_cast<size_t>(r)]);
    return true;
}

// Takes real glyphs only, not the -2 of the line's start, and leaves the cursor alone when it
// fails. A gap noted for this very position still counts, as PassGap is not called.
bool PdfTextLine::SetCaretAt(PdfTextCursor& cursor, int run, int glyph) const
{
    if (m_runs.empty())
        return SetEmptyCaret(cursor);
    const PdfPageText* at = GetRun(run);
    if (!at || glyph < 0 || glyph >= at->GetCharCount())
        return false;
    cursor.caret.run = run;
    cursor.caret.character = glyph;
    FillCaret(cursor, at);
    return true;
}

// False means that no glyph follows, and the cursor is unchanged. With runs of 2 and 1 glyphs the
// caret goes from the start to (0, 0), (0, 1) and (1, 0): the end of one run and the start of the
// next are a single stop.
bool PdfTextLine::MoveCaretRight(PdfTextCursor& cursor) const
{
    if (m_runs.empty())
        return SetEmptyCaret(cursor);
    const int r = cursor.caret.run;
    const int g = cursor.caret.character;
    const PdfPageText* run = GetRun(r);
    if (!run || g < -2 || g == -1 || g >= run->GetCharCount())
        return false;
    int next = -1;
    int glyph = 0;
    if (g == -2) {
        next = RunWithGlyphs(r, 1);
    } else if (g + 1 < run->GetCharCount()) {
        next = r;
        glyph = g + 1;
    } else {
        next = RunWithGlyphs(r + 1, 1);
    }
    if (next < 0)
        return false;
    cursor.caret.run = next;
    cursor.caret.character = glyph;
    // Moving right through a word ends at its end, before the gap to the next one.
    cursor.PassGap(0);
    FillCaret(cursor, m_runs[static_cast<size_t>(next)]);
    return true;
}

bool PdfTextLine::MoveCaretLeft(PdfTextCursor& cursor) const
{
    if (m_runs.empty())
        return SetEmptyCaret(cursor);
    const int r = cursor.caret.run;
    const int g = cursor.caret.character;
    const PdfPageText* run = GetRun(r);
    if (!run || g < -2 || g == -1 || g >= run->GetCharCount())
        return false;
    if (g > 0) {
        cursor.caret.character = g - 1;
    } else if (r == 0 && g == -2) {
        // Already at the line's start; false lets the caller tell this from a move.
        return false;
    } else {
        // Back over the start of the run: the end of the previous run with glyphs, else the
        // line's start.
        const int previous = RunWithGlyphs(r - 1, -1);
        if (previous < 0) {
            cursor.caret.run = 0;
            cursor.caret.character = -2;
        } else {
            cursor.caret.run = previous;
            cursor.caret.character = m_runs[static_cast<size_t>(previous)]->GetCharCount() - 1;
        }
    }
    // Moving left onto a word's start leaves the caret past the gap before it, as past a blank.
    cursor.PassGap(g > 0 ? GetWordGapNumber(r, g - 1) : 0);
    // At the line's start the caret names run 0, which may be empty, so the box is taken from the
    // first run with glyphs.
    const int filled = cursor.caret.character == -2 ? RunWithGlyphs(0, 1) : cursor.caret.run;
    FillCaret(cursor, GetRun(filled >= 0 ? filled : 0));
    return true;
}

bool PdfTextLine::SetCaretAtPos(PdfTextCursor& cursor, const PdfPoint& point) const
{
    if (m_runs.empty())
        return SetEmptyCaret(cursor);
    // Above the line means its start. A point below it is not singled out and is placed by its x
    // alone.
    if (point.y > m_bbox.y1)
        return SetCaretAtStart(cursor);
    for (int i = 0; i < GetRunCount(); ++i) {
        const PdfPageText* run = m_runs[static_cast<size_t>(i)];
        const int count = run->GetCharCount();
        // The first run with glyphs whose right edge reaches the point decides, so a point in the
        // space between two runs goes to the right-hand one.
        if (count == 0 || point.x > run->GetBBox().x1)
            continue;
        int glyph = count - 1;
        int at = i;
        float passed = 0;
        // Right to left, the glyphs go leftwards and each one begins at its right edge.
        const bool rightToLeft = IsRightToLeft(run);
        for (int j = 0; j < count; ++j) {
            const PdfRect box = run->GetCharBox(j);
            if (rightToLeft ? point.x < box.x0 : point.x > box.x1)
                continue;
            // In a glyph from x 10 to 20 the leading part ends at 13: x 12 puts the caret before
            // the glyph and x 15 after it. Right to left the mirrored part begins at 17.
            const bool leadingPart = rightToLeft ? point.x > box.x1 - 0.3 * std::fabs(box.x1 - box.x0)
                                                 : point.x < LeftPartEnd(box);
            if (leadingPart) {
                if (j > 0) {
                    glyph = j - 1;
                    // Nearer the next word than this one's end: past the gap between them.
                    const float gap = rightToLeft ? 0 : GetWordGapNumber(i, glyph);
                    if (gap != 0 && point.x >= 0.5 * (run->GetCharBox(glyph).x1 + box.x0))
                        passed = gap;
                } else {
                    // Before a run's first glyph the caret is expressed as the end of the previous
                    // run with glyphs, or as the line's start when there is none.
                    at = RunWithGlyphs(i - 1, -1);
                    glyph = at >= 0 ? m_runs[static_cast<size_t>(at)]->GetCharCount() - 1 : -2;
                    if (at < 0)
                        at = 0;
                }
            } else {
                glyph = j;
            }
            break;
        }
        cursor.caret.run = at;
        cursor.caret.character = glyph;
        cursor.PassGap(passed);
        // At the line's start the index is 0, perhaps an empty run, so the run under the point
        // supplies the box.
        FillCaret(cursor, glyph == -2 ? run : m_runs[static_cast<size_t>(at)]);
        return true;
    }
    return SetCaretAtEnd(cursor);
}

// Unlike SetCaretAtPos this names the glyph whose leading part, or the space up to it, holds the
// point. With glyphs at 10 to 20 and 20 to 30, x 12 gives glyph 0 and x 15 gives glyph 1.
bool PdfTextLine::SetCaretAtGlyphPos(PdfTextCursor& cursor, const PdfPoint& point) const
{
    if (m_runs.empty())
        return SetEmptyCaret(cursor);
    if (point.y > m_bbox.y1)
        return SetCaretAtStart(cursor);
    // Cleared first, so that a point past the last glyph's leading part returns false with the
    // caret unset.
    cursor.caret.run = -1;
    cursor.caret.character = -1;
    for (int i = 0; i < GetRunCount(); ++i) {
        const PdfPageText* run = m_runs[static_cast<size_t>(i)];
        if (point.x > run->GetBBox().x1)
            continue;
        for (int j = 0; j < run->GetCharCount(); ++j) {
            const PdfRect box = run->GetCharBox(j);
            if (point.x <= box.x1 && point.x <= LeftPartEnd(box)) {
                cursor.caret.run = i;
                cursor.caret.character = j;
                FillCaret(cursor, run);
                return true;
            }
        }
    }
    return false;
}

// ---- Words and breaks ----

bool PdfTextLine::GetWordAtPos(PdfTextPosition& start, PdfTextPosition& end, const PdfPoint& point) const
{
    if (m_runs.empty())
        return false;
    // The minimum and maximum let a box with swapped edges work too. On failure both positions
    // stay untouched; on success only their run and character are filled in.
    const PdfRect& b = m_bbox;
    if (point.x < std::min(b.x0, b.x1) || point.x > std::max(b.x0, b.x1) || point.y < std::min(b.y0, b.y1) ||
        point.y > std::max(b.y0, b.y1))
        return false;
    // A run without glyphs or a blank one ends a word like a blank glyph.
    auto stops = [](const PdfPageText* run) { return run->GetCharCount() == 0 || run->IsBlank(); };

    // Looks from the right for the anchor, a glyph of the word that the point belongs to. A blank
    // run reached first means that the point is behind a word, so the last glyph of an earlier run
    // that is not blank is taken.
    int anchorRun = -1;
    int anchorGlyph = -1;
    bool blankSeen = false;
    for (int r = GetRunCount() - 1; r >= 0 && anchorRun < 0; --r) {
        const PdfPageText* run = m_runs[static_cast<size_t>(r)];
        if (run->GetCharCount() == 0 || run->GetBBox().x0 > point.x)
            continue;
        if (run->IsBlank()) {
            blankSeen = true;
            continue;
        }
        if (blankSeen) {
            for (int g = run->GetCharCount() - 1; g >= 0; --g) {
                if (!run->IsBlankAt(g)) {
                    anchorRun = r;
                    anchorGlyph = g;
                    break;
                }
            }
            continue;
        }
        // Keeps the last glyph that is not blank up to the one reaching the point. A click on the
        // blank in "ab cd" therefore anchors at "b" and selects "ab".
        for (int g = 0; g < run->GetCharCount(); ++g) {
            const bool reaches = run->GetCharBox(g).x1 >= point.x;
            if (!run->IsBlankAt(g)) {
                anchorRun = r;
                anchorGlyph = g;
            }
            if (reaches)
                break;
        }
    }
    if (anchorRun < 0)
        return false;

    // The word runs on to the right through glyphs that are not blank, across run ends.
    int endRun = anchorRun;
    int endGlyph = anchorGlyph;
    for (;;) {
        const PdfPageText* run = m_runs[static_cast<size_t>(endRun)];
        if (endGlyph + 1 < run->GetCharCount()) {
            if (run->IsBlankAt(endGlyph + 1))
                break;
            ++endGlyph;
            continue;
        }
        const PdfPageText* next = GetRun(endRun + 1);
        if (!next || stops(next) || next->IsBlankAt(0))
            break;
        ++endRun;
        endGlyph = 0;
    }
    // Walks back from the word's end rather than from the anchor, over the same kinds of stop.
    // Both returned positions are inclusive.
    int startRun = endRun;
    int startGlyph = endGlyph;
    for (;;) {
        const PdfPageText* run = m_runs[static_cast<size_t>(startRun)];
        if (startGlyph > 0) {
            if (run->IsBlankAt(startGlyph - 1))
                break;
            --startGlyph;
            continue;
        }
        const PdfPageText* previous = GetRun(startRun - 1);
        if (!previous || stops(previous) || previous->IsBlankAt(previous->GetCharCount() - 1))
            break;
        --startRun;
        startGlyph = previous->GetCharCount() - 1;
    }
    start.run = startRun;
    start.character = startGlyph;
    end.run = endRun;
    end.character = endGlyph;
    return true;
}

// A line can be broken after such a glyph, and the glyph itself stays on the line before the
// break.
bool PdfTextLine::IsBreakGlyph(const PdfPageText* run, int glyph) const
{
    return run->IsBlankAt(glyph) || run->IsWideAt(glyph);
}

bool PdfTextLine::StartsWithBreak(const PdfPageText* run) const
{
    return run->IsVirtualSpace() || run->StartsWithBlank() || run->StartsWithWide();
}

// Returns the raw TJ number, negative because a negative number widens the gap, and 0 when it does
// not pass the threshold. The last glyph of a run gives 0, as no glyph of that run follows;
// GetWordGapAfter also looks across the run's end.
float PdfTextLine::GetWordGapNumber(int run, int glyph) const
{
    const PdfPageText* text = GetRun(run);
    if (!text || text->IsVirtualSpace() || glyph < 0 || glyph + 1 >= text->GetCharCount())
        return 0;
    const std::vector<PdfGlyphItem> glyphs = text->GetGlyphRun().glyphs;
    // The glyph list may be shorter than the character count.
    if (static_cast<size_t>(glyph) >= glyphs.size())
        return 0;
    const float adjustment = glyphs[static_cast<size_t>(glyph)].adjustment;
    return adjustment < -kWordGapNumber && std::isfinite(adjustment) ? adjustment : 0;
}

// Measures the gap between the boxes, in their units, not as a TJ number. Across a run's end only
// the directly following run is looked at, and an empty or virtual one gives 0.
float PdfTextLine::GetWordGapAfter(int run, int glyph) const
{
    const PdfPageText* text = GetRun(run);
    if (!text || text->IsVirtualSpace() || glyph < 0 || glyph >= text->GetCharCount())
        return 0;
    const PdfPageText* right = text;
    int index = glyph + 1;
    if (index >= text->GetCharCount()) {
        right = GetRun(run + 1);
        index = 0;
        if (!right || right->IsVirtualSpace() || right->GetCharCount() == 0)
            return 0;
    }
    if (!PdfPageTextExtractor::StandApart(*text, glyph, *right, index))
        return 0;
    return right->GetCharBox(index).x0 - text->GetCharBox(glyph).x1;
}

// A line without glyphs counts as both starting and ending with a break, so it never joins words.
bool PdfTextLine::StartsWithBreak() const
{
    const int first = RunWithGlyphs(0, 1);
    return first < 0 || StartsWithBreak(m_runs[static_cast<size_t>(first)]);
}

bool PdfTextLine::EndsWithBreak() const
{
    const int last = RunWithGlyphs(GetRunCount() - 1, -1);
    if (last < 0)
        return true;
    const PdfPageText* run = m_runs[static_cast<size_t>(last)];
    return run->IsVirtualSpace() || IsBreakGlyph(run, run->GetCharCount() - 1);
}

// True on a break glyph, before one, before a word gap and at the end of the line.
bool PdfTextLine::EndsWordAt(int run, int glyph) const
{
    const PdfPageText* text = GetRun(run);
    if (!text || glyph < 0 || glyph >= text->GetCharCount())
        return false;
    if (text->IsVirtualSpace() || IsBreakGlyph(text, glyph) || BreaksAfter(run, glyph))
        return true;
    if (glyph + 1 < text->GetCharCount())
        return false;
    // BreaksAfter looks at the next run alone; here empty runs are skipped to find what really
    // follows.
    const int next = RunWithGlyphs(run + 1, 1);
    return next < 0 || StartsWithBreak(m_runs[static_cast<size_t>(next)]);
}

// `run` must be a valid index; the callers have checked it.
bool PdfTextLine::BreaksAfter(int run, int glyph) const
{
    const PdfPageText* text = m_runs[static_cast<size_t>(run)];
    if (glyph + 1 < text->GetCharCount() && IsBreakGlyph(text, glyph + 1))
        return true;
    return GetWordGapAfter(run, glyph) > 0;
}

// Turns the last glyph that fits into the last place to break at or before it. With "foo bar"
// fitting up to "a", glyph 5, the search goes back to the blank, glyph 3, and "bar" moves on
// whole. If there is no break, the given position comes back and the word is cut there.
PdfTextPosition PdfTextLine::BackToBreak(int run, int glyph, int first) const
{
    PdfTextPosition at;
    at.run = run;
    at.character = glyph;
    const PdfPageText* candidate = m_runs[static_cast<size_t>(run)];
    const PdfPageText* next = GetRun(run + 1);
    // The fitting glyph ends its run and a break or gap follows directly, so the word is complete
    // and nothing needs to go back.
    if (glyph == candidate->GetCharCount() - 1 && next && (StartsWithBreak(next) || GetWordGapAfter(run, glyph) > 0))
        return at;
    for (int g = glyph - 1; g >= 0; --g) {
        if (IsBreakGlyph(candidate, g)) {
            at.character = g;
            return at;
        }
        // Words that the content parts by a gap alone.
        if (GetWordGapAfter(run, g) > 0) {
            at.character = g;
            return at;
        }
    }
    // The last break glyph of an earlier run; a run that only starts with one is not a break
    // at its end, the word goes on through it.
    for (int r = run - 1; r >= std::max(first, 0); --r) {
        // Stops at `first`, so a break is never placed in runs before the stretch being wrapped.
        const PdfPageText* earlier = m_runs[static_cast<size_t>(r)];
        if (earlier->GetCharCount() == 0)
            continue;
        if (earlier->IsVirtualSpace()) {
            at.run = r;
            at.character = earlier->GetCharCount() - 1;
            return at;
        }
        for (int g = earlier->GetCharCount() - 1; g >= 0; --g) {
            if (IsBreakGlyph(earlier, g) || GetWordGapAfter(r, g) > 0) {
                at.run = r;
                at.character = g;
                return at;
            }
        }
    }
    return at;
}

bool PdfTextLine::FindBreakToFit(PdfTextPosition& position, float width) const
{
    if (m_runs.empty() || !Finite(width))
        return false;
    // The width counts from the line's left edge, and a glyph must end strictly before the limit.
    const float limit = m_bbox.x0 + width;
    int run = -1;
    int glyph = -1;
    bool stop = false;
    for (int r = 0; r < GetRunCount() && !stop; ++r) {
        const PdfPageText* text = m_runs[static_cast<size_t>(r)];
        for (int g = 0; g < text->GetCharCount(); ++g) {
            // Written as a negation so that an edge that is not a number also ends the search.
            if (!(text->GetCharBox(g).x1 < limit)) {
                stop = true;
                break;
            }
            run = r;
            glyph = g;
        }
    }
    // Not even the first glyph fits, and `position` stays as it was.
    if (run < 0)
        return false;
    const PdfPageText* text = m_runs[static_cast<size_t>(run)];
    const bool lastOfRun = glyph == text->GetCharCount() - 1;
    // When the whole line fits, its last glyph is the answer even in the middle of a word; going
    // back would drop a word that has room.
    const bool lastOfLine = lastOfRun && RunWithGlyphs(run + 1, 1) < 0;
    PdfTextPosition at;
    at.run = run;
    at.character = glyph;
    if (!(text->IsVirtualSpace() || IsBreakGlyph(text, glyph) || lastOfLine || BreaksAfter(run, glyph)))
        at = BackToBreak(run, glyph);
    position.run = at.run;
    position.character = at.character;
    return true;
}

bool PdfTextLine::FindBreakToWrap(PdfTextPosition& position, float overflow) const
{
    if (m_runs.empty() || !Finite(overflow))
        return false;
    // Counts from the right instead: a box ending at 500 with an overflow of 20 must be cut at
    // 480. If the last glyph already ends there, there is nothing to wrap.
    const float limit = m_bbox.x1 - overflow;
    const int lastRun = RunWithGlyphs(GetRunCount() - 1, -1);
    if (lastRun < 0)
        return false;
    const PdfPageText* last = m_runs[static_cast<size_t>(lastRun)];
    if (last->GetCharBox(last->GetCharCount() - 1).x1 <= limit)
        return false;
    int run = -1;
    int glyph = -1;
    // Searching from the right finds the last glyph within the limit without walking the part that
    // fits.
    for (int r = lastRun; r >= 0 && run < 0; --r) {
        const PdfPageText* text = m_runs[static_cast<size_t>(r)];
        for (int g = text->GetCharCount() - 1; g >= 0; --g) {
            if (text->GetCharBox(g).x1 <= limit) {
                run = r;
                glyph = g;
                break;
            }
        }
    }
    if (run < 0)
        return false;
    const PdfPageText* text = m_runs[static_cast<size_t>(run)];
    PdfTextPosition at;
    at.run = run;
    at.character = glyph;
    if (!(text->IsVirtualSpace() || IsBreakGlyph(text, glyph) || BreaksAfter(run, glyph)))
        at = BackToBreak(run, glyph);
    position.run = at.run;
    position.character = at.character;
    return true;
}

bool PdfTextLine::FindBreakFrom(int first, float limit, PdfTextPosition& position) const
{
    // Here `limit` is an x coordinate, not a width, and a glyph ending exactly on it still fits.
    if (first < 0 || first >= GetRunCount() || !Finite(limit))
        return false;
    int run = -1;
    int glyph = -1;
    bool over = false;
    for (int r = first; r < GetRunCount() && !over; ++r) {
        const PdfPageText* text = m_runs[static_cast<size_t>(r)];
        // A blank the content does not show never makes a line too long.
        if (text->IsVirtualSpace()) {
            if (text->GetCharCount() > 0) {
                // A virtual space moves the candidate on without being measured, so a break can
                // fall after it even beyond the limit.
                run = r;
                glyph = text->GetCharCount() - 1;
            }
            continue;
        }
        for (int g = 0; g < text->GetCharCount(); ++g) {
            if (!(text->GetCharBox(g).x1 <= limit)) {
                over = true;
                break;
            }
            run = r;
            glyph = g;
        }
    }
    // Everything from `first` on fits, so no break is wanted.
    if (!over)
        return false;
    // Even the first glyph is too wide. Breaking after it anyway leaves one glyph on the line, so
    // repeated wrapping still advances.
    if (run < 0) {
        const int r = RunWithGlyphs(first, 1);
        if (r < 0)
            return false;
        position.run = r;
        position.character = 0;
        return true;
    }
    const PdfPageText* text = m_runs[static_cast<size_t>(run)];
    PdfTextPosition at;
    at.run = run;
    at.character = glyph;
    if (!(text->IsVirtualSpace() || IsBreakGlyph(text, glyph) || BreaksAfter(run, glyph)))
        at = BackToBreak(run, glyph, first);
    position.run = at.run;
    position.character = at.character;
    return true;
}

// ---- Runs and glyphs ----

bool PdfTextLine::InsertTexts(int index, std::vector<PdfPageText*>& runs)
{
    if (index < 0 || index > GetRunCount() || runs.empty())
        return false;
    // Checked before anything changes: on failure the caller's vector still owns its runs, on
    // success its entries are null and the line owns them.
    for (const PdfPageText* run : runs) {
        if (!run)
            return false;
    }
    const int count = static_cast<int>(runs.size());
    // Runs appended to a line with a box only widen it: a long line built run by run costs
    // what it adds, not what it holds.
    if (index == GetRunCount() && !m_runs.empty() && m_bbox.x0 < m_bbox.x1 && m_bbox.y0 < m_bbox.y1) {
        m_runs.insert(m_runs.end(), runs.begin(), runs.end());
        std::fill(runs.begin(), runs.end(), nullptr);
        for (int i = index; i < GetRunCount(); ++i) {
            const PdfPageText* run = m_runs[static_cast<size_t>(i)];
            if (run->GetCharCount() > 0)
                m_bbox = FzGeometryMath::UnionRect(m_bbox, run->GetBBox());
        }
        // These repeat what UpdateBBox would set for a line with a proper box; the origin needs no
        // change because the first run is the same.
        m_textRect = m_bbox;
        m_emptyRect = m_bbox;
        m_emptyRect.x1 = m_emptyRect.x0 + 1;
        return true;
    }
    float dx = 0;
    int moveFrom = GetRunCount() + count;
    if (index < GetRunCount()) {
        // The run that stood at `index` moves to where the last inserted one ends: an end at 140
        // and an old origin of 120 shift it and those behind by 20. The inserted runs themselves
        // are not moved, so they must already stand in place.
        dx = runs.back()->GetBBox().x1 - m_runs[static_cast<size_t>(index)]->GetOrigin().x;
        moveFrom = index + count;
    }
    m_runs.insert(m_runs.begin() + index, runs.begin(), runs.end());
    std::fill(runs.begin(), runs.end(), nullptr);
    Translate(moveFrom, dx, 0);
    return true;
}

std::vector<PdfPageText*> PdfTextLine::TakeTexts(int first, int last)
{
    std::vector<PdfPageText*> taken;
    if (first < 0 || first >= GetRunCount() || last < 0 || last >= GetRunCount() || first > last)
        return taken;
    float dx = 0;
    int moveFrom = GetRunCount();
    if (last + 1 < GetRunCount()) {
        // Closes the gap by putting the first run behind the range where the range began: origins
        // of 100 and 160 give a shift of -60. A range up to the line's end shifts nothing.
        dx = m_runs[static_cast<size_t>(first)]->GetOrigin().x - m_runs[static_cast<size_t>(last + 1)]->GetOrigin().x;
        moveFrom = first;
    }
    taken.assign(m_runs.begin() + first, m_runs.begin() + last + 1);
    m_runs.erase(m_runs.begin() + first, m_runs.begin() + last + 1);
    Translate(moveFrom, dx, 0);
    return taken;
}

// Cuts out what lies within the rectangle as a new line that the caller owns, or gives null. What
// is left keeps its place. The runs are expected from left to right, because the walk ends at the
// first one beyond the rectangle.
PdfTextLine* PdfTextLine::TakeTextsInRect(const PdfRect& rect)
{
    const PdfRect common = FzGeometryMath::IntersectRect(GetRect(), rect);
    if (common.x0 == common.x1 || common.y0 == common.y1)
        return nullptr;
    std::unique_ptr<PdfTextLine> taken(new PdfTextLine());
    // The new line's runs with a virtual space over each gap between them.
    auto append = [&taken](PdfPageText* run) {
        if (!taken->m_runs.empty()) {
            if (PdfPageText* gap = PdfPageText::CreateGapSpace(*taken->m_runs.back(), *run))
                taken->m_runs.push_back(gap);
        }
        taken->m_runs.push_back(run);
    };
    for (size_t i = 0; i < m_runs.size(); ++i) {
        PdfPageText* run = m_runs[i];
        const PdfRect box = run->GetBBox();
        if (box.x1 < rect.x0)
            continue;
        if (box.x0 > rect.x1)
            break;
        if (box.x0 > rect.x0 && box.x1 < rect.x1) {
            append(run);
            // Only blanked here and removed after the loop, so the index stays right while
            // walking.
            m_runs[i] = nullptr;
            continue;
        }
        // The run reaches past the rectangle, so only its inner part goes. A rest is put directly
        // behind the run and ends the walk.
        PdfPageText* rest = nullptr;
        PdfPageText* inside = run->SplitOutRect(rect, &rest);
        if (inside)
            append(inside);
        if (rest) {
            m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
            break;
        }
    }
    m_runs.erase(std::remove(m_runs.begin(), m_runs.end(), nullptr), m_runs.end());
    UpdateBBox();
    if (taken->m_runs.empty())
        return nullptr;
    taken->UpdateBBox();
    return taken.release();
}

namespace {

// The word gap a TJ number after the run's last glyph stands for. It moves nothing while that
// glyph ends the run (the runs after it stand where the content put them), and opens when
// glyphs follow it: the runs after the run already stand past that room.
float TrailingGap(const PdfPageText& run)
{
    const PdfTextObject* text = run.GetTextObject();
    if (!text || text->GetCharCount() == 0)
        return 0;
    // A number of -250 at a font width of 12 is a gap of 3. Positive numbers draw glyphs together
    // and count as no gap.
    const float adjustment = text->GetChars().back().adjustment;
    const float gap = -adjustment / 1000.0f * text->GetRenderedFontWidth();
    return std::isfinite(gap) && gap > 0 ? gap : 0;
}

} // namespace

bool PdfTextLine::InsertChars(int run, int index, const std::vector<PdfGlyphItem>& glyphs)
{
    PdfPageText* text = GetRun(run);
    if (!text)
        return false;
    const PdfRect before = text->GetBBox();
    const int count = text->GetCharCount();
    // An empty run counts as width 0, whatever its box holds.
    const float w0 = count > 0 ? std::fabs(before.x1 - before.x0) : 0;
    const float opened = count > 0 && index >= count && GetRun(run + 1) ? TrailingGap(*text) : 0;
    if (!text->InsertGlyphs(index, glyphs))
        return false;
    const PdfRect after = text->GetBBox();
    // The runs behind move by the gained width less the gap that opened, as they already stood
    // past that gap. Growing from 40 to 55 with a gap of 3 moves them by 12.
    Translate(run + 1, std::fabs(after.x1 - after.x0) - w0 - opened, 0);
    return true;
}

std::vector<PdfGlyphItem> PdfTextLine::DeleteChars(int run, int first, int last)
{
    PdfPageText* text = GetRun(run);
    if (!text)
        return {};
    const PdfRect before = text->GetBBox();
    const int count = text->GetCharCount();
    const float w0 = count > 0 ? std::fabs(before.x1 - before.x0) : 0;
    std::vector<PdfGlyphItem> removed = text->TakeGlyphs(first, last);
    // A run that loses its last glyph stays in the line. Shrinking from 55 to 40 with a gap of 3
    // closing at the end moves the runs behind by -12, undoing the insertion.
    if (!removed.empty()) {
        const PdfRect after = text->GetBBox();
        const float w1 = text->GetCharCount() > 0 ? std::fabs(after.x1 - after.x0) : 0;
        // The mirror of InsertChars: a gap that closes at the run's new end stays with the runs
        // after it.
        const bool tail = last >= count - 1 && text->GetCharCount() > 0 && GetRun(run + 1);
        Translate(run + 1, w1 - w0 + (tail ? TrailingGap(*text) : 0), 0);
    }
    return removed;
}

void PdfTextLine::InsertRun(int index, PdfPageText* run)
{
    if (!run)
        return;
    // An index out of range goes to the nearer end instead of failing, and the line takes
    // ownership.
    index = std::clamp(index, 0, GetRunCount());
    m_runs.insert(m_runs.begin() + index, run);
}

bool PdfTextLine::SplitRun(int run, int character)
{
    PdfPageText* source = GetRun(run);
    PdfPageText* tail = source ? source->SplitAfter(character) : nullptr;
    // Either there is no such run or it could not be split there; the list is unchanged.
    if (!tail)
        return false;
    m_runs.insert(m_runs.begin() + run + 1, tail);
    return true;
}

bool PdfTextLine::MergeRuns(int run)
{
    PdfPageText* first = GetRun(run);
    PdfPageText* next = GetRun(run + 1);
    // The list changes only after the merge has worked. The second run is then deleted here, since
    // the line owned it.
    if (!first || !next || !first->MergeNext(*next))
        return false;
    m_runs.erase(m_runs.begin() + run + 1);
    delete next;
    return true;
}

// ---- Styles over a range ----

bool PdfTextLine::InRange(int first, int last) const
{
    // Does not check the order of the two. For first > last the callers differ: RepackEach
    // refuses, while ApplyEach and RestoreEach succeed without touching a run.
    return first >= 0 && first < GetRunCount() && last >= 0 && last < GetRunCount();
}

bool PdfTextLine::ReadRange(int first, int last) const
{
    return first >= 0 && first <= last && last < GetRunCount();
}

void PdfTextLine::ShiftRun(int i, float dx)
{
    // Skipped for the same reason as in Translate: even a move by nothing would drop the run's
    // clipping.
    if (dx == 0)
        return;
    PdfPageText* run = m_runs[static_cast<size_t>(i)];
    const PdfPoint origin = run->GetOrigin();
    run->MoveTo(PdfPoint{origin.x + dx, origin.y});
}

// Each run first moves by the width the runs before it gained, then changes; the runs after the
// range move once at the end. One move per run and one recompute, so restyling a line of many
// runs stays linear.
template <typename Apply>
void PdfTextLine::RepackRange(int first, int last, Apply apply)
{
    // If three runs gain 5, 3 and 0, the second moves by 5, and the third and everything behind
    // the range by 8.
    float shift = 0;
    for (int i = first; i <= last; ++i) {
        ShiftRun(i, shift);
        PdfPageText* run = m_runs[static_cast<size_t>(i)];
        // Read after the shift, so the difference below is only what the change itself added.
        const float before = run->GetBBox().x1;
        if (!apply(run, i))
            continue;
        const float dx = run->GetBBox().x1 - before;
        // A width that is not finite is left out; otherwise it would spoil the position of each
        // later run.
        if (Finite(dx) && Finite(shift + dx))
            shift += dx;
    }
    Translate(last + 1, shift, 0);
}

// Sets the spacing within each run and also the distance to the run after it, including the one
// just behind the range.
template <typename Spacing>
void PdfTextLine::SpaceRange(int first, int last, Spacing spacingAt)
{
    float shift = 0;
    for (int i = first; i <= last; ++i) {
        ShiftRun(i, shift);
        PdfPageText* run = m_runs[static_cast<size_t>(i)];
        float spacing = 0;
        float gap = 0;
        spacingAt(i, &spacing, &gap);
        const float before = run->GetBBox().x1;
        run->SetCharSpacing(spacing);
        // Say the right edge goes from 100 to 106, the next run starts at 102 and the gap is to be
        // 4. The shift is then 6 + 4 - 2 = 8, which puts the next run at 110, 4 past the new edge.
        float dx = run->GetBBox().x1 - before;
        // The next run has not taken this pass's shift yet.
        if (const PdfPageText* next = GetRun(i + 1))
            dx += gap - (next->GetBBox().x0 + shift - before);
        if (Finite(dx) && Finite(shift + dx))
            shift += dx;
    }
    Translate(last + 1, shift, 0);
}

bool PdfTextLine::SetFont(int first, int last, const std::string& fontName, uint64_t holderId,
                          const std::string& resourceName)
{
    if (!InRange(first, last) || first > last)
        return false;
    // The key is the holder's object number; one that does not fit names no holder.
    const uint64_t number = holderId & 0xffffffffu;
    const int key = number <= static_cast<uint64_t>(INT32_MAX) ? static_cast<int>(number) : 0;
    // True when at least one run took the font. A run that refuses adds no shift, so the others
    // still close up correctly.
    bool took = false;
    RepackRange(first, last, [&](PdfPageText* run, int) {
        const bool changed = run->SetFontName(fontName, key, resourceName);
        took |= changed;
        return changed;
    });
    return took;
}

// For changes that can alter a run's width; an empty range is refused.
template <typename Apply>
bool PdfTextLine::RepackEach(int first, int last, Apply apply)
{
    if (!InRange(first, last) || first > last)
        return false;
    RepackRange(first, last, [&apply](PdfPageText* run, int i) {
        apply(run, i);
        return true;
    });
    return true;
}

// For changes that leave widths alone: no run moves and the boxes are not rebuilt.
template <typename Apply>
bool PdfTextLine::ApplyEach(int first, int last, Apply apply)
{
    if (!InRange(first, last))
        return false;
    for (int i = first; i <= last; ++i)
        apply(m_runs[static_cast<size_t>(i)], i);
    return true;
}

bool PdfTextLine::SetFontSize(int first, int last, float size)
{
    return RepackEach(first, last, [size](PdfPageText* run, int) { run->SetFontSize(size); });
}

bool PdfTextLine::SetFontColor(int first, int last, float r, float g, float b)
{
    return ApplyEach(first, last, [=](PdfPageText* run, int) { run->SetColorRGB(r, g, b); });
}

bool PdfTextLine::SetBold(int first, int last, bool on)
{
    return RepackEach(first, last, [on](PdfPageText* run, int) { run->SetBold(on); });
}

bool PdfTextLine::SetItalic(int first, int last, bool on)
{
    return RepackEach(first, last, [on](PdfPageText* run, int) { run->SetItalic(on); });
}

// Each run also gets the index of the next run in the range, -1 for the last: runs 2 to 4 are
// given 3, 4 and -1.
bool PdfTextLine::SetUnderline(int first, int last, bool on)
{
    return ApplyEach(first, last,
                     [=](PdfPageText* run, int i) { run->SetUnderline(on, this, i < last ? i + 1 : -1); });
}

bool PdfTextLine::SetStrikethrough(int first, int last, bool on)
{
    return ApplyEach(first, last,
                     [=](PdfPageText* run, int i) { run->SetStrikeOut(on, this, i < last ? i + 1 : -1); });
}

bool PdfTextLine::SetSuperscript(int first, int last, bool on)
{
    return RepackEach(first, last, [on](PdfPageText* run, int) { run->SetSuperscript(on); });
}

bool PdfTextLine::SetSubscript(int first, int last, bool on)
{
    return RepackEach(first, last, [on](PdfPageText* run, int) { run->SetSubscript(on); });
}

bool PdfTextLine::SetCharScale(int first, int last, float factor)
{
    return RepackEach(first, last, [factor](PdfPageText* run, int) { run->SetHorizontalScale(factor); });
}

bool PdfTextLine::SetCharSpacing(int first, int last, float spacing)
{
    if (!InRange(first, last) || first > last)
        return false;
    // One value serves as the spacing inside the runs and as the distance between them, so run
    // borders do not show.
    SpaceRange(first, last, [spacing](int, float* s, float* gap) { *s = *gap = spacing; });
    return true;
}

// ---- Restoring recorded values ----

namespace {

// The recorded values cover runs first..last from index k.
template <typename Vector>
bool Holds(const Vector& values, int first, int last, int k)
{
    // Runs 2 to 4 from k = 3 need the entries 3 to 5, so at least 6 values. An empty range needs
    // none.
    return first > last || (k >= 0 && static_cast<size_t>(k) + static_cast<size_t>(last - first) < values.size());
}

} // namespace

template <typename Value, typename Apply>
bool PdfTextLine::RestoreEach(int first, int last, const std::vector<Value>& values, int k, bool repack, Apply apply)
{
    // Checked in full before the first run changes, so a record that is too short restores
    // nothing.
    if (!InRange(first, last) || !Holds(values, first, last, k))
        return false;
    if (first > last)
        return true;
    // The return type follows the vector: a large glyph run is passed by reference, a bit of a
    // vector<bool> by value. With first = 2 and k = 5, run 3 reads entry 6.
    auto valueAt = [&values, k, first](int i) -> decltype(auto) {
        return values[static_cast<size_t>(k + i - first)];
    };
    if (repack) {
        RepackRange(first, last, [&apply, &valueAt](PdfPageText* run, int i) {
            apply(run, valueAt(i), i);
            return true;
        });
    } else {
        for (int i = first; i <= last; ++i)
            apply(m_runs[static_cast<size_t>(i)], valueAt(i), i);
    }
    return true;
}

// Takes what GetGlyphRuns recorded, a whole glyph run for each run, rather than setting a font
// name again.
bool PdfTextLine::RestoreFonts(int first, int last, const std::vector<PdfGlyphRun>& runs, int k)
{
    return RestoreEach(first, last, runs, k, true,
                       [](PdfPageText* run, const PdfGlyphRun& glyphs, int) { run->SetGlyphRun(glyphs); });
}

bool PdfTextLine::RestoreFontSizes(int first, int last, const std::vector<float>& sizes, int k)
{
    return RestoreEach(first, last, sizes, k, true, [](PdfPageText* run, float size, int) { run->SetFontSize(size); });
}

// Colors change no width, so nothing is repacked.
bool PdfTextLine::RestoreFontColors(int first, int last, const std::vector<std::array<float, 3>>& colors, int k)
{
    return RestoreEach(first, last, colors, k, false, [](PdfPageText* run, const std::array<float, 3>& c, int) {
        run->SetColorRGB(c[0], c[1], c[2]);
    });
}

bool PdfTextLine::RestoreBold(int first, int last, const std::vector<bool>& bits, int k)
{
    return RestoreEach(first, last, bits, k, true, [](PdfPageText* run, bool on, int) { run->SetBold(on); });
}

bool PdfTextLine::RestoreItalic(int first, int last, const std::vector<bool>& bits, int k)
{
    return RestoreEach(first, last, bits, k, true, [](PdfPageText* run, bool on, int) { run->SetItalic(on); });
}

bool PdfTextLine::RestoreUnderline(int first, int last, const std::vector<bool>& bits, int k)
{
    return RestoreEach(first, last, bits, k, false, [this, last](PdfPageText* run, bool on, int i) {
        run->SetUnderline(on, this, i < last ? i + 1 : -1);
    });
}

bool PdfTextLine::RestoreStrikethrough(int first, int last, const std::vector<bool>& bits, int k)
{
    return RestoreEach(first, last, bits, k, false, [this, last](PdfPageText* run, bool on, int i) {
        run->SetStrikeOut(on, this, i < last ? i + 1 : -1);
    });
}

bool PdfTextLine::RestoreSuperscript(int first, int last, const std::vector<bool>& bits, int k)
{
    return RestoreEach(first, last, bits, k, true, [](PdfPageText* run, bool on, int) { run->SetSuperscript(on); });
}

bool PdfTextLine::RestoreSubscript(int first, int last, const std::vector<bool>& bits, int k)
{
    return RestoreEach(first, last, bits, k, true, [](PdfPageText* run, bool on, int) { run->SetSubscript(on); });
}

bool PdfTextLine::RestoreCharScales(int first, int last, const std::vector<float>& factors, int k)
{
    return RestoreEach(first, last, factors, k, true,
                       [](PdfPageText* run, float factor, int) { run->SetHorizontalScale(factor); });
}

bool PdfTextLine::RestoreCharSpacings(int first, int last, const std::vector<float>& spacings,
                                      const std::vector<float>& gaps, int k)
{
    // Both lists must cover the range, as each run needs its spacing and the gap behind it.
    if (!InRange(first, last) || !Holds(spacings, first, last, k) || !Holds(gaps, first, last, k))
        return false;
    if (first > last)
        return true;
    // The gaps are measured distances, so they can differ from the spacing or be negative where
    // runs overlap.
    SpaceRange(first, last, [&](int i, float* spacing, float* gap) {
        *spacing = spacings[static_cast<size_t>(k + i - first)];
        *gap = gaps[static_cast<size_t>(k + i - first)];
    });
    return true;
}

// ---- Reading per-run values ----

template <typename Value, typename Read>
std::vector<Value> PdfTextLine::ReadValues(int first, int last, Read read) const
{
    // Value j belongs to run first + j, the order the Restore methods expect. A bad or reversed
    // range gives an empty list.
    std::vector<Value> values;
    if (!ReadRange(first, last))
        return values;
    for (int i = first; i <= last; ++i)
        values.push_back(read(*m_runs[static_cast<size_t>(i)]));
    return values;
}

std::vector<PdfGlyphRun> PdfTextLine::GetGlyphRuns(int first, int last) const
{
    return ReadValues<PdfGlyphRun>(first, last, [](const PdfPageText& run) { return run.GetGlyphRun(); });
}

std::vector<float> PdfTextLine::GetFontSizes(int first, int last) const
{
    return ReadValues<float>(first, last, [](const PdfPageText& run) { return run.GetRenderedFontSize(); });
}

std::vector<std::array<float, 3>> PdfTextLine::GetFontColors(int first, int last) const
{
    return ReadValues<std::array<float, 3>>(first, last, [](const PdfPageText& run) {
        std::array<float, 3> c{};
        run.GetColorRGB(&c[0], &c[1], &c[2]);
        return c;
    });
}

std::vector<bool> PdfTextLine::GetBolds(int first, int last) const
{
    return ReadValues<bool>(first, last, [](const PdfPageText& run) { return run.IsBold(); });
}

std::vector<bool> PdfTextLine::GetItalics(int first, int last) const
{
    return ReadValues<bool>(first, last, [](const PdfPageText& run) { return run.IsItalic(); });
}

std::vector<bool> PdfTextLine::GetUnderlines(int first, int last) const
{
    return ReadValues<bool>(first, last, [](const PdfPageText& run) { return run.IsUnderline(); });
}

std::vector<bool> PdfTextLine::GetStrikethroughs(int first, int last) const
{
    return ReadValues<bool>(first, last, [](const PdfPageText& run) { return run.IsStrikeOut(); });
}

std::vector<bool> PdfTextLine::GetSuperscripts(int first, int last) const
{
    return ReadValues<bool>(first, last, [](const PdfPageText& run) { return run.IsSuperscript(); });
}

std::vector<bool> PdfTextLine::GetSubscripts(int first, int last) const
{
    return ReadValues<bool>(first, last, [](const PdfPageText& run) { return run.IsSubscript(); });
}

std::vector<float> PdfTextLine::GetCharScales(int first, int last) const
{
    return ReadValues<float>(first, last, [](const PdfPageText& run) { return run.GetHorizontalScale(); });
}

// Appends without clearing, so several lines can be gathered into one record and read back by
// their offset k. The answer is true whenever the spacing list holds something, even from an
// earlier call.
bool PdfTextLine::GetCharSpacings(int first, int last, std::vector<float>& spacings, std::vector<float>& gaps) const
{
    if (ReadRange(first, last)) {
        for (int i = first; i <= last; ++i) {
            const PdfPageText* run = m_runs[static_cast<size_t>(i)];
            const PdfPageText* next = GetRun(i + 1);
            spacings.push_back(run->GetCharSpacing());
            // The distance to the next run is recorded even if that run lies outside the range;
            // the line's last run gets 0.
            gaps.push_back(next ? next->GetBBox().x0 - run->GetBBox().x1 : 0);
        }
    }
    return !spacings.empty();
}

} // namespace folvane
