/*
 * Turns a click, a drag or a search query into a selection inside one text block. The result goes
 * into the caller's cursor: a start and an end position, both inclusive, plus a rectangle and a
 * list of code points for each selected line that has runs. A drag is narrowed from paragraphs to
 * lines to glyphs, with each step handing the next one two points. A search flattens the block
 * into tokens, tries a match at one start after another, and then rebuilds the rectangles and text
 * from the two positions found.
 */
#include "text/PdfTextSelector.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "fz/FzFont.h"
#include "fz/FzGeometryMath.h"
#include "text/PdfPageText.h"
#include "text/PdfPageTextExtractor.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

namespace folvane {

namespace {

// Also put into the tokens and the selected text where two glyphs stand apart with no blank glyph
// between them.
constexpr uint32_t kSpace = 0x20;
// Each start is tried on its own, so a hostile page and query (long runs of one letter) could
// cost text length times query length: the scan gives up without a hit past this many steps.
constexpr size_t kMaxScanSteps = size_t(1) << 26;

// Orders positions as they are read: {0, 2, 5, 0} comes before {0, 3, 0, 0}, because the line
// decides before the run is looked at.
auto Key(const PdfTextPosition& p)
{
    return std::make_tuple(p.paragraph, p.line, p.run, p.character);
}

// The range as the scan sees it: code points in reading order, with the starts of lines and
// paragraphs between them.
struct Token {
    // The two start kinds keep a default position and kEmptyGlyph is skipped by the matcher, so a
    // hit begins and ends on a kCodePoint token.
    enum Kind : uint8_t { kCodePoint, kParagraphStart, kLineStart, kEmptyGlyph };
    Kind kind = kCodePoint;
    uint32_t codePoint = 0;
    PdfTextPosition position;
};

// Characters up to U+00FF compare without case: ASCII and the Latin-1 letters.
uint32_t UpperLatin1(uint32_t c)
{
    // Small letters lie 0x20 above their capitals in both ranges, so 0xE9 becomes 0xC9. 0xF7 is
    // the division sign, no letter, and 0xFF is left out because its capital lies outside Latin-1.
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    return c;
}

// Any blank equals any other blank, so a plain space in the query finds a no-break space if the
// font code counts that as one. Above U+00FF letters must be identical, even when case is ignored.
bool CodePointsMatch(uint32_t c, uint32_t q, bool matchCase)
{
    const bool cb = PdfTextSelector::IsTextBlank(c), qb = PdfTextSelector::IsTextBlank(q);
    if (cb || qb)
        return cb && qb;
    if (c == q)
        return true;
    return !matchCase && c < 256 && q < 256 && UpperLatin1(c) == UpperLatin1(q);
}

// Asked about the code point after a hit. An ideograph ends a word too, so a Latin word directly
// followed by Chinese text still counts as whole.
bool IsWordEnd(uint32_t c)
{
    return c == 0 || PdfTextSelector::IsTextBlank(c) || PdfTextSelector::IsBoundaryPunctuation(c) ||
           PdfTextSelector::IsIdeographic(c);
}

// The glyphs of the block whose positions pass the filter; false when there is none.
template <typename Filter>
bool CollectTokens(const PdfTextBlock& block, Filter&& keep, std::vector<Token>& tokens)
{
    bool any = false;
    int lastParagraph = -1, lastLine = -1;
    // The glyph kept last on the current line, for the gaps that stand for blanks.
    const PdfPageText* lastRun = nullptr;
    int lastGlyph = -1;
    for (int p = 0; p < block.GetParagraphCount(); ++p) {
        const PdfTextParagraph* paragraph = block.GetParagraph(p);
        for (int l = 0; paragraph && l < paragraph->GetLineCount(); ++l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            for (int r = 0; line && r < line->GetRunCount(); ++r) {
                const PdfPageText* run = line->GetRun(r);
                // Through the element: a virtual space has no text object and reads as one blank.
                const int count = run ? run->GetCharCount() : 0;
                for (int g = 0; g < count; ++g) {
                    const PdfTextPosition at{p, l, r, g};
                    if (!keep(at))
                        continue;
                    any = true;
                    const std::vector<int32_t> unicode = run->GetCodePoints(g, g);
                    Token token;
                    token.position = at;
                    // The boundary is pushed when the first kept glyph of a new line turns up, so
                    // lines that are empty or filtered out leave no token. The first kept glyph of
                    // the range gets a paragraph start, even if the range begins in mid-line.
                    if (p != lastParagraph || l != lastLine) {
                        Token boundary;
                        boundary.kind = p != lastParagraph ? Token::kParagraphStart : Token::kLineStart;
                        tokens.push_back(boundary);
                        lastParagraph = p;
                        lastLine = l;
                    } else if (lastRun && !unicode.empty() && !PdfTextSelector::IsTextBlank(static_cast<uint32_t>(unicode.front())) &&
                               !tokens.empty() && tokens.back().kind == Token::kCodePoint &&
                               !PdfTextSelector::IsTextBlank(tokens.back().codePoint) &&
                               PdfPageTextExtractor::StandApart(*lastRun, lastGlyph, *run, g)) {
                        // Words the content sets apart without a blank glyph are still two.
                        token.codePoint = kSpace;
                        // This blank shares the position of the glyph after it. That never reaches
                        // a hit's ends, since a normalized query neither starts nor ends with a
                        // blank.
                        tokens.push_back(token);
                    }
                    lastRun = run;
                    lastGlyph = g;
                    // A glyph without Unicode still takes a place in the list: no blank is
                    // inferred right after it, while the matcher steps over it.
                    if (unicode.empty()) {
                        token.kind = Token::kEmptyGlyph;
                        tokens.push_back(token);
                    }
                    for (int32_t u : unicode) {
                        // A ligature glyph is one position for each of its letters: a hit
                        // may start or end inside it and still covers the whole glyph.
                        uint32_t letters[3];
                        const int n = PdfTextSelector::LigatureLetters(static_cast<uint32_t>(u), letters);
                        for (int k = 0; k < (n > 0 ? n : 1); ++k) {
                            token.codePoint = n > 0 ? letters[k] : static_cast<uint32_t>(u);
                            tokens.push_back(token);
                        }
                    }
                }
            }
        }
    }
    return any;
}

// Compares the query with the tokens from a given start. The query must be normalized and not
// empty, since its first and last elements are read unchecked. Tokens and query are held by
// reference and must outlive the matcher. The step count runs on over all starts, so one matcher
// serves one search.
class Matcher {
public:
    Matcher(const std::vector<Token>& tokens, const std::vector<uint32_t>& query, uint32_t options)
        : m_tokens(tokens), m_query(query), m_wholeWord((options & PdfTextSelector::kWholeWord) != 0),
          m_matchCase((options & PdfTextSelector::kMatchCase) != 0)
    {
    }

    // A hit whose first code point is the token at `start`; `before` is the text code point
    // that precedes it (a blank after a line start or at the range's start).
    bool MatchAt(size_t start, uint32_t before, PdfTextPosition& first, PdfTextPosition& last) const
    {
        // w is the query index to match next. e is the text code point taken last, or a blank once
        // a line break has stood in for one.
        size_t w = 0;
        uint32_t e = before;
        const size_t lastIndex = m_query.size() - 1;
        for (size_t i = start; i < m_tokens.size(); ++i) {
            if (++m_steps > kMaxScanSteps)
                return false;
            const Token& t = m_tokens[i];
            if (t.kind == Token::kEmptyGlyph)
                continue;
            if (t.kind == Token::kParagraphStart || t.kind == Token::kLineStart) {
                // A paragraph start is a boundary twice over: a query blank gets across one line
                // break, never across a paragraph, unless the query goes on in ideographs.
                const bool paragraph = t.kind == Token::kParagraphStart;
                // Take the query "one two" with "one" ending a line: the line start uses up the
                // query's blank and "t" is compared next. At a paragraph start the second pass
                // already meets "t", which is neither blank nor ideographic, and the match fails.
                for (int event = 0; event < (paragraph ? 2 : 1); ++event) {
                    const uint32_t q = m_query[w];
                    if (PdfTextSelector::IsTextBlank(q)) {
                        // w stays inside the query because a normalized query has no blank at its
                        // end. With e now a blank, blanks that open the new line are skipped
                        // below.
                        ++w;
                        e = kSpace;
                    } else if (PdfTextSelector::IsIdeographic(q)) {
                        // Ideographic text runs on across the break.
                    } else if (!paragraph && PdfTextSelector::IsTextBlank(e)) {
                        // The line ended in a blank the query already matched.
                    } else {
                        return false;
                    }
                }
                continue;
            }
            // This test must come before the comparison: for text with two blanks between "a" and
            // "b" and the query "a b", the second blank would otherwise be compared with "b" and
            // fail.
            const uint32_t c = t.codePoint;
            // A run of blanks in the text counts as one.
            if (PdfTextSelector::IsTextBlank(e) && PdfTextSelector::IsTextBlank(c))
                continue;
            const uint32_t q = m_query[w];
            // Blanks between ideographs are passed over without touching e, as NormalizeSearchText
            // drops single blanks beside ideographs from the query.
            if (PdfTextSelector::IsIdeographic(q) && PdfTextSelector::IsTextBlank(c))
                continue;
            if (!CodePointsMatch(c, q, m_matchCase))
                return false;
            // Whole-word rules are off for an ideograph, which has no blanks around it to mark a
            // word.
            const bool wordRules = m_wholeWord && !PdfTextSelector::IsIdeographic(c);
            // Here e is still the code point before the hit: "cat" inside "concat" sees "n" and is
            // refused, while "(cat" passes.
            if (w == 0) {
                if (wordRules && !PdfTextSelector::IsTextBlank(e) && !PdfTextSelector::IsBoundaryPunctuation(e))
                    return false;
                first = t.position;
            }
            // "cat" in "cats" is refused here and "cat," passes. A line start, a paragraph start
            // or the end of the tokens also ends the word. A query of one code point goes through
            // both this check and the one above.
            if (w == lastIndex) {
                if (wordRules && i + 1 < m_tokens.size() && m_tokens[i + 1].kind == Token::kCodePoint &&
                    !IsWordEnd(m_tokens[i + 1].codePoint))
                    return false;
                last = t.position;
                return first.IsSet() && last.IsSet();
            }
            ++w;
            e = c;
        }
        return false;
    }

    // The first (or, backwards, the last) hit of the range.
    bool Find(bool backward, PdfTextPosition& first, PdfTextPosition& last) const
    {
        // The code point before each token, as the whole-word rule sees it.
        std::vector<uint32_t> before(m_tokens.size(), kSpace);
        uint32_t e = kSpace;
        // An empty glyph leaves e as it was, so the whole-word rule looks past it to the last real
        // code point. Boundaries reset e to a blank.
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            const Token& t = m_tokens[i];
            before[i] = e;
            if (t.kind == Token::kCodePoint)
                e = t.codePoint;
            else if (t.kind != Token::kEmptyGlyph)
                e = kSpace;
        }
        const size_t n = m_tokens.size();
        // Backwards, just the order of the starts is reversed; MatchAt still reads forward. Once
        // the step limit is passed the loop ends as well, and the search reports no hit.
        for (size_t k = 0; k < n && m_steps <= kMaxScanSteps; ++k) {
            const size_t i = backward ? n - 1 - k : k;
            const Token& t = m_tokens[i];
            if (t.kind != Token::kCodePoint || !CodePointsMatch(t.codePoint, m_query[0], m_matchCase))
                continue;
            // MatchAt writes the first position before it knows whether the rest matches, so the
            // caller's positions are set from these copies after a full match.
            PdfTextPosition a, b;
            if (MatchAt(i, before[i], a, b)) {
                first = a;
                last = b;
                return true;
            }
        }
        return false;
    }

private:
    const std::vector<Token>& m_tokens;
    const std::vector<uint32_t>& m_query;
    bool m_wholeWord;
    bool m_matchCase;
    mutable size_t m_steps = 0;
};

bool InRange(uint32_t c, uint32_t from, uint32_t to)
{
    return c >= from && c <= to;
}

// A NaN coordinate makes every comparison false. The band tests in SelectBetween skip a box when a
// comparison is true, so with NaN they would accept all boxes.
bool Finite(const PdfPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Edges count as inside, and the corners may come in either order.
bool Contains(const PdfRect& r, const PdfPoint& p)
{
    return std::min(r.x0, r.x1) <= p.x && p.x <= std::max(r.x0, r.x1) && std::min(r.y0, r.y1) <= p.y &&
           p.y <= std::max(r.y0, r.y1);
}

// Leaves the caret, the style and findMatch alone; callers that start a new selection reset
// findMatch themselves.
void ClearSelection(PdfTextCursor& cursor)
{
    cursor.selectionStart = PdfTextPosition();
    cursor.selectionEnd = PdfTextPosition();
    cursor.selectionRects.clear();
    cursor.selectionCodePoints.clear();
}

// y grows upward, so y1 is the top edge and y0 the bottom.
PdfPoint TopLeft(const PdfRect& r)
{
    return PdfPoint{r.x0, r.y1};
}

PdfPoint BottomRight(const PdfRect& r)
{
    return PdfPoint{r.x1, r.y0};
}

// The ends of a drag that selects on one line: when the drag goes on below the line, from the
// upper point to the line's end; a drag up and to the left runs from the lower point.
void DragOnLine(const PdfRect& rect, bool goesOn, const PdfPoint& upper, const PdfPoint& lower, PdfPoint& from,
                PdfPoint& to)
{
    from = upper;
    to = lower;
    // Going on below the line outranks the leftward test. With upper at x 50 and lower at x 20, a
    // drag that goes on runs from 50 to the line's right end; one that stays on the line is
    // swapped and runs from 20 to 50.
    if (goesOn) {
        to = BottomRight(rect);
    } else if (lower.x < upper.x) {
        from = lower;
        to = upper;
    }
}

// The last run and its last glyph: the end of a whole line. False for a line without runs.
bool LineEnd(const PdfTextLine& line, int& run, int& glyph)
{
    run = line.GetRunCount() - 1;
    if (run < 0)
        return false;
    // A last run without glyphs gives -1, which makes the glyph range of that run empty in
    // GetLineSelectionText.
    glyph = line.GetRun(run)->GetCharCount() - 1;
    return true;
}

} // namespace

// ---- Selection ----

const PdfTextLine* PdfTextSelector::LineAt(int paragraph, int line) const
{
    // Null for a paragraph the block does not have, so callers can pass positions that may be
    // stale and test one pointer.
    const PdfTextParagraph* p = m_block.GetParagraph(paragraph);
    return p ? p->GetLine(line) : nullptr;
}

// e0 and e1 are run indices, c0 and c1 glyph indices, all inclusive. c0 applies in run e0 and c1
// in run e1; runs between are taken whole. For runs of 5, 1 and 5 glyphs, (0, 3, 2, 1) covers
// glyphs 3 to 4, the middle run, and glyphs 0 to 1.
PdfRect PdfTextSelector::GetLineSelectionRect(const PdfTextLine& line, int e0, int c0, int e1, int c1)
{
    PdfRect box;
    if (e0 > e1)
        return box;
    const PdfRect lineRect = line.GetRect();
    // Stale run indices read nothing past the line's runs.
    const int first = std::max(e0, 0), last = std::min(e1, line.GetRunCount() - 1);
    for (int r = first; r <= last; ++r) {
        const PdfPageText* run = line.GetRun(r);
        const int count = run->GetCharCount();
        const int from = std::max(r == e0 ? c0 : 0, 0);
        const int to = std::min(r == e1 ? c1 : count - 1, count - 1);
        // A virtual space is asked for its box even when the glyph range is empty; other runs with
        // nothing selected are left out.
        if (from > to && !run->IsVirtualSpace())
            continue;
        box = FzGeometryMath::UnionRect(box, run->GetRangeBox(from, to));
        // While the box is still a single point it must not be stretched to the line's bottom, or
        // it would become a sliver that a later union could take in.
        if (box.x0 == box.x1 && box.y0 == box.y1)
            continue;
        // From the line's bottom up to the font's height, within the line.
        box.y0 = lineRect.y0;
        // For a line from y 100 to 114 and a font height of 12, h is 112 and a box that tops out
        // at 108 grows to 112. With a height of 20, h is 120 and growth stops at 114. A box
        // already higher than that is not lowered.
        const float h = lineRect.y0 + run->GetFontHeight();
        if (std::isfinite(h) && h > box.y1)
            box.y1 = std::max(box.y1, std::min(h, lineRect.y1));
    }
    return box;
}

// Takes the same range and clamps it the same way as GetLineSelectionRect. Keep the two in step:
// their results are stored at the same index of selectionRects and selectionCodePoints.
std::vector<uint32_t> PdfTextSelector::GetLineSelectionText(const PdfTextLine& line, int e0, int c0, int e1, int c1)
{
    std::vector<uint32_t> text;
    if (e0 > e1)
        return text;
    const int first = std::max(e0, 0), last = std::min(e1, line.GetRunCount() - 1);
    const PdfPageText* previous = nullptr;
    int previousGlyph = -1;
    for (int r = first; r <= last; ++r) {
        const PdfPageText* run = line.GetRun(r);
        const int count = run->GetCharCount();
        const int from = std::max(r == e0 ? c0 : 0, 0);
        const int to = std::min(r == e1 ? c1 : count - 1, count - 1);
        for (int g = from; g <= to; ++g) {
            // A virtual space has no text object: the element gives its one blank.
            const std::vector<int32_t> unicode = run->GetCodePoints(g, g);
            // `previous` stays on the last glyph that had text, so the gap test below measures
            // across a glyph without any.
            if (unicode.empty())
                continue;
            // Words the content sets apart without a blank glyph read as two, as find reads them.
            if (previous && !text.empty() && !IsTextBlank(text.back()) &&
                !IsTextBlank(static_cast<uint32_t>(unicode.front())) &&
                PdfPageTextExtractor::StandApart(*previous, previousGlyph, *run, g))
                text.push_back(kSpace);
            // Ligature code points stay whole here; they are split into letters for searching, not
            // for the selected text.
            for (int32_t u : unicode)
                text.push_back(static_cast<uint32_t>(u));
            previous = run;
            previousGlyph = g;
        }
    }
    return text;
}

// A line without runs adds neither a rectangle nor text, which keeps the two lists the same
// length.
void PdfTextSelector::AppendWholeLine(PdfTextCursor& cursor, const PdfTextLine& line)
{
    int run = 0, glyph = 0;
    if (!LineEnd(line, run, glyph))
        return;
    cursor.selectionRects.push_back(GetLineSelectionRect(line, 0, 0, run, glyph));
    cursor.selectionCodePoints.push_back(GetLineSelectionText(line, 0, 0, run, glyph));
}

void PdfTextSelector::RefreshSelection(PdfTextCursor& cursor, bool takeStyle) const
{
    const PdfTextPosition start = cursor.selectionStart;
    const PdfTextPosition end = cursor.selectionEnd;
    // With an end unset the cursor keeps its old rectangles and text; they are cleared from here
    // on, before the check for stale positions.
    if (!start.IsSet() || !end.IsSet())
        return;
    cursor.selectionRects.clear();
    cursor.selectionCodePoints.clear();
    // A selection the block no longer has (an undo, an external edit) yields nothing.
    if (!m_block.GetParagraph(start.paragraph) || !m_block.GetParagraph(end.paragraph) || Key(end) < Key(start))
        return;
    // FillCaret works on a copy whose caret is moved to the selection's start, so the style is
    // taken from there without moving the real caret. The caret's rectangle is copied back just
    // when the caret already stands at that start.
    if (takeStyle) {
        const PdfTextLine* line = LineAt(start.paragraph, start.line);
        const PdfPageText* run = line ? line->GetRun(start.run) : nullptr;
        if (run && start.character >= 0 && start.character < run->GetCharCount()) {
            PdfTextCursor scratch = cursor;
            scratch.caret = start;
            line->FillCaret(scratch, run);
            cursor.style = scratch.style;
            if (Key(cursor.caret) == Key(start))
                cursor.caretRect = scratch.caretRect;
        }
    }
    for (int p = start.paragraph; p <= end.paragraph; ++p) {
        const PdfTextParagraph* paragraph = m_block.GetParagraph(p);
        const int firstLine = p == start.paragraph ? start.line : 0;
        // An end line beyond the paragraph's present line count is cut back, and a start line
        // beyond it makes the loop below run zero times.
        const int lastLine = p == end.paragraph ? std::min(end.line, paragraph->GetLineCount() - 1)
                                                : paragraph->GetLineCount() - 1;
        for (int l = std::max(firstLine, 0); l <= lastLine; ++l) {
            const PdfTextLine* line = paragraph->GetLine(l);
            if (line->IsEmpty())
                continue;
            const bool startLine = p == start.paragraph && l == start.line;
            const bool endLine = p == end.paragraph && l == end.line;
            int e0 = 0, c0 = 0, e1 = 0, c1 = 0;
            LineEnd(*line, e1, c1);
            if (startLine) {
                e0 = start.run;
                c0 = start.character;
            }
            if (endLine) {
                e1 = end.run;
                c1 = end.character;
            }
            cursor.selectionRects.push_back(GetLineSelectionRect(*line, e0, c0, e1, c1));
            cursor.selectionCodePoints.push_back(GetLineSelectionText(*line, e0, c0, e1, c1));
        }
    }
}

// Sets the two ends and the caret; the rectangles and text stay empty until RefreshSelection
// builds them from these positions.
void PdfTextSelector::SelectAll(PdfTextCursor& cursor) const
{
    ClearSelection(cursor);
    cursor.findMatch = false;
    const int last = m_block.GetParagraphCount() - 1;
    if (last < 0)
        return;
    cursor.selectionStart = PdfTextPosition{0, 0, 0, 0};
    // The last glyph; runs left without glyphs at the end are passed over.
    PdfTextPosition end = m_block.GetParagraph(last)->GetEndPosition(last);
    // With no glyph to end on, the end keeps the paragraph and line it was given and points at run
    // 0, glyph 0.
    if (end.run < 0 || end.character < 0) {
        end.run = 0;
        end.character = 0;
    }
    cursor.selectionEnd = end;
    cursor.caret = cursor.selectionStart;
}

// The caller must have put the paragraph and line into selectionStart; run and glyph are found
// here. The lookup works on copies, and when it finds no word the whole selection is cleared.
void PdfTextSelector::SelectWordInLine(PdfTextCursor& cursor, const PdfPoint& point) const
{
    const PdfTextLine* line = LineAt(cursor.selectionStart.paragraph, cursor.selectionStart.line);
    PdfTextPosition start = cursor.selectionStart, end = cursor.selectionEnd;
    if (!line || line->IsEmpty() || !line->GetWordAtPos(start, end, point)) {
        ClearSelection(cursor);
        return;
    }
    cursor.selectionStart = start;
    cursor.selectionEnd = end;
    cursor.selectionRects.assign(1, GetLineSelectionRect(*line, start.run, start.character, end.run, end.character));
    cursor.selectionCodePoints.assign(
        1, GetLineSelectionText(*line, start.run, start.character, end.run, end.character));
}

void PdfTextSelector::SelectWordAtPos(PdfTextCursor& cursor, const PdfPoint& point) const
{
    ClearSelection(cursor);
    cursor.findMatch = false;
    if (!Finite(point))
        return;
    for (int p = 0; p < m_block.GetParagraphCount(); ++p) {
        const PdfTextParagraph* paragraph = m_block.GetParagraph(p);
        if (!Contains(paragraph->GetBBox(), point))
            continue;
        for (int l = 0; l < paragraph->GetLineCount(); ++l) {
            if (!Contains(paragraph->GetLine(l)->GetRect(), point))
                continue;
            // -1 marks run and glyph as not found yet. SelectWordInLine replaces or clears these
            // values, so they do not outlast the call.
            cursor.selectionStart = PdfTextPosition{p, l, -1, -1};
            cursor.selectionEnd = PdfTextPosition{p, l, -1, -1};
            SelectWordInLine(cursor, point);
            if (cursor.selectionStart.IsSet())
                cursor.caret = cursor.selectionStart;
            // The first line that holds the point decides, even when it has no word there.
            return;
        }
        // Only the first paragraph that contains the point is asked.
        return;
    }
}

void PdfTextSelector::SelectBetween(PdfTextCursor& cursor, const PdfPoint& anchor, const PdfPoint& moving) const
{
    ClearSelection(cursor);
    cursor.findMatch = false;
    if (!Finite(anchor) || !Finite(moving))
        return;
    // A movement under 0.01 in both directions counts as no drag, and the selection stays empty.
    if (std::fabs(anchor.x - moving.x) < 0.01f && std::fabs(anchor.y - moving.y) < 0.01f)
        return;
    PdfPoint m = moving;
    const PdfRect rect = m_block.GetRect();
    if (!Contains(rect, m)) {
        // Just the moving end is pulled into the block: with a right edge at 300, a pointer at x
        // 350 selects as if at 300. std::clamp needs its lower bound first, hence the min and max.
        m.x = std::clamp(m.x, std::min(rect.x0, rect.x1), std::max(rect.x0, rect.x1));
        m.y = std::clamp(m.y, std::min(rect.y0, rect.y1), std::max(rect.y0, rect.y1));
    }
    // From here on the drag is known by its upper and lower point, not by its direction, so the
    // caret ends up at the selection's start whichever way the pointer went. At equal heights the
    // anchor counts as upper.
    const bool anchorUpper = anchor.y >= m.y;
    const PdfPoint upper = anchorUpper ? anchor : m;
    const PdfPoint lower = anchorUpper ? m : anchor;
    int first = -1, last = -1;
    // Relies on paragraphs running from top to bottom. With upper at 700 and lower at 650, a box
    // from 710 to 740 is passed over, one from 660 to 690 is kept, and one from 600 to 640 ends
    // the loop.
    for (int p = 0; p < m_block.GetParagraphCount(); ++p) {
        const PdfRect& box = m_block.GetParagraph(p)->GetBBox();
        if (box.y0 > upper.y)
            continue;
        if (box.y1 < lower.y)
            break;
        if (first < 0)
            first = p;
        last = p;
    }
    if (first < 0)
        return;
    if (first == last) {
        cursor.selectionStart.paragraph = first;
        SelectInParagraph(cursor, first, upper, lower);
    } else {
        SelectParagraphRange(cursor, first, last, upper, lower);
    }
    if (cursor.selectionStart.IsSet())
        cursor.caret = cursor.selectionStart;
}

void PdfTextSelector::SelectInParagraph(PdfTextCursor& cursor, int paragraph, const PdfPoint& upper,
                                        const PdfPoint& lower) const
{
    const PdfTextParagraph* p = m_block.GetParagraph(paragraph);
    // The band test of SelectBetween again, this time on lines, with the same need for
    // top-to-bottom order.
    int first = -1, last = -1;
    for (int l = 0; p && l < p->GetLineCount(); ++l) {
        const PdfRect rect = p->GetLine(l)->GetRect();
        if (rect.y0 > upper.y)
            continue;
        if (rect.y1 < lower.y)
            break;
        if (first < 0)
            first = l;
        last = l;
    }
    if (first < 0) {
        ClearSelection(cursor);
        return;
    }
    if (first != last) {
        SelectLineRange(cursor, paragraph, first, last, upper, lower);
        return;
    }
    const PdfRect rect = p->GetLine(first)->GetRect();
    PdfPoint from, to;
    // A lower point beneath the line's bottom edge, such as one in the gap before the next line,
    // selects to the line's end instead of stopping at the point's x.
    DragOnLine(rect, lower.y < rect.y0, upper, lower, from, to);
    SelectInLine(cursor, paragraph, first, from, to);
}

void PdfTextSelector::SelectInLine(PdfTextCursor& cursor, int paragraph, int line, const PdfPoint& from,
                                   const PdfPoint& to) const
{
    const PdfTextLine* l = LineAt(paragraph, line);
    if (!l || l->IsEmpty()) {
        ClearSelection(cursor);
        return;
    }
    // Scratch cursors take the hits, so the caller's cursor is not changed until both ends are
    // known. The start and the end use different hit tests of the line, and each must yield a run.
    PdfTextCursor a, b;
    if (!l->SetCaretAtGlyphPos(a, from) || !l->SetCaretAtPos(b, to) || a.caret.run < 0 || b.caret.run < 0) {
        ClearSelection(cursor);
        return;
    }
    PdfTextPosition start{paragraph, line, a.caret.run, std::max(a.caret.character, 0)};
    PdfTextPosition end{paragraph, line, b.caret.run, std::max(b.caret.character, 0)};
    // The end never goes before the start; the two are not swapped.
    if (end.run < start.run) {
        end.run = start.run;
        end.character = start.character;
    } else if (end.run == start.run && end.character < start.character) {
        end.character = start.character;
    }
    cursor.selectionStart = start;
    cursor.selectionEnd = end;
    cursor.selectionRects.assign(1, GetLineSelectionRect(*l, start.run, start.character, end.run, end.character));
    cursor.selectionCodePoints.assign(1, GetLineSelectionText(*l, start.run, start.character, end.run, end.character));
}

void PdfTextSelector::SelectLineRange(PdfTextCursor& cursor, int paragraph, int startLine, int endLine,
                                      const PdfPoint& upper, const PdfPoint& lower) const
{
    const PdfTextParagraph* p = m_block.GetParagraph(paragraph);
    int first = -1, last = -1;
    for (int l = startLine; p && l <= endLine; ++l) {
        const PdfTextLine* line = p->GetLine(l);
        if (!line || line->IsEmpty())
            continue;
        PdfTextCursor scratch;
        line->SetCaretAtPos(scratch, upper);
        // A line whose hit is its very last glyph gives nothing to the selection.
        if (line->GetPositionKind(scratch.caret.run, scratch.caret.character) == 4)
            continue;
        if (first < 0)
            first = l;
        // The probe moves just the first and last line of the range. Lines between them are taken
        // whole later, whatever their own probe gave.
        last = l;
    }
    if (first < 0) {
        ClearSelection(cursor);
        return;
    }
    if (first == last) {
        const PdfRect rect = p->GetLine(first)->GetRect();
        PdfPoint from, to;
        // last < endLine means that lines below were dropped from the range, so the drag does go
        // on past this line.
        DragOnLine(rect, last < endLine || lower.y < rect.y0, upper, lower, from, to);
        // The drag began on a higher line that was dropped, so this line is taken from its left
        // end. This has to follow DragOnLine, which sets `from` as if the drag began here.
        if (first > startLine)
            from = TopLeft(rect);
        SelectInLine(cursor, paragraph, first, from, to);
        return;
    }
    const PdfPoint from = first > startLine ? TopLeft(p->GetLine(first)->GetRect()) : upper;
    PdfTextCursor head;
    // SelectInLine overwrites the rectangles and text of the cursor it gets, so head and tail are
    // selected in cursors of their own and joined in reading order: head, whole lines, tail.
    SelectInLine(head, paragraph, first, from, BottomRight(p->GetLine(first)->GetRect()));
    if (!head.selectionStart.IsSet()) {
        ClearSelection(cursor);
        return;
    }
    cursor.selectionStart = head.selectionStart;
    cursor.selectionRects = head.selectionRects;
    cursor.selectionCodePoints = head.selectionCodePoints;
    for (int l = first + 1; l < last; ++l)
        AppendWholeLine(cursor, *p->GetLine(l));
    const PdfRect lastRect = p->GetLine(last)->GetRect();
    // The lower point limits the last line only if the drag ends on that line; otherwise it is
    // taken to its right end.
    const PdfPoint to = last < endLine || lower.y < lastRect.y0 ? BottomRight(lastRect) : lower;
    PdfTextCursor tail;
    SelectInLine(tail, paragraph, last, TopLeft(lastRect), to);
    // If the tail fails, what was gathered from head and middle is dropped too, so the cursor
    // never keeps a start without an end.
    if (!tail.selectionEnd.IsSet()) {
        ClearSelection(cursor);
        return;
    }
    cursor.selectionEnd = tail.selectionEnd;
    cursor.selectionRects.insert(cursor.selectionRects.end(), tail.selectionRects.begin(), tail.selectionRects.end());
    cursor.selectionCodePoints.insert(cursor.selectionCodePoints.end(), tail.selectionCodePoints.begin(),
                                      tail.selectionCodePoints.end());
}

void PdfTextSelector::SelectParagraphRange(PdfTextCursor& cursor, int startParagraph, int endParagraph,
                                           PdfPoint upper, PdfPoint lower) const
{
    // Narrows the range as SelectLineRange does for lines: empty paragraphs and those where the
    // upper point hits the very end cannot be the first or last.
    int first = -1, last = -1;
    for (int i = startParagraph; i <= endParagraph; ++i) {
        const PdfTextParagraph* p = m_block.GetParagraph(i);
        if (!p || p->IsEmpty())
            continue;
        PdfTextCursor scratch;
        p->SetCaretAtPos(scratch, upper);
        if (p->IsAtEnd(scratch.caret))
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0) {
        ClearSelection(cursor);
        return;
    }
    const PdfTextParagraph* head = m_block.GetParagraph(first);
    const PdfTextParagraph* tail = m_block.GetParagraph(last);
    if (first > startParagraph)
        upper = TopLeft(head->GetBBox());
    // Paragraphs below were dropped, so the lower point moves to the bottom of the last one kept;
    // its x stays that of the drag.
    if (last < endParagraph)
        lower = PdfPoint{lower.x, tail->GetBBox().y0};
    if (first == last) {
        cursor.selectionStart.paragraph = first;
        SelectInParagraph(cursor, first, upper, lower);
        if (cursor.selectionStart.IsSet())
            cursor.selectionStart.paragraph = cursor.selectionEnd.paragraph = first;
        return;
    }
    // Head and tail need cursors of their own here too, because SelectInParagraph replaces or
    // clears what its cursor holds.
    PdfTextCursor top;
    SelectInParagraph(top, first, upper, BottomRight(head->GetBBox()));
    if (top.selectionStart.line < 0 || top.selectionStart.run < 0 || top.selectionStart.character < 0) {
        ClearSelection(cursor);
        return;
    }
    cursor.selectionStart = PdfTextPosition{first, top.selectionStart.line, top.selectionStart.run,
                                            top.selectionStart.character};
    cursor.selectionRects = top.selectionRects;
    cursor.selectionCodePoints = top.selectionCodePoints;
    // Paragraphs in between go in line by line, so the lists keep one entry per line and not one
    // per paragraph.
    for (int i = first + 1; i < last; ++i) {
        const PdfTextParagraph* p = m_block.GetParagraph(i);
        for (int l = 0; l < p->GetLineCount(); ++l)
            AppendWholeLine(cursor, *p->GetLine(l));
    }
    PdfTextCursor bottom;
    SelectInParagraph(bottom, last, TopLeft(tail->GetBBox()), lower);
    if (!bottom.selectionEnd.IsSet()) {
        ClearSelection(cursor);
        return;
    }
    cursor.selectionEnd = PdfTextPosition{last, bottom.selectionEnd.line, bottom.selectionEnd.run,
                                          bottom.selectionEnd.character};
    cursor.selectionRects.insert(cursor.selectionRects.end(), bottom.selectionRects.begin(),
                                 bottom.selectionRects.end());
    cursor.selectionCodePoints.insert(cursor.selectionCodePoints.end(), bottom.selectionCodePoints.begin(),
                                      bottom.selectionCodePoints.end());
}

bool PdfTextSelector::IsTextBlank(uint32_t c)
{
    // The font code takes a signed value; the range test keeps larger numbers from turning
    // negative in the cast.
    return c <= 0x7fffffffu && FzFont::IsSpaceCodePoint(static_cast<int32_t>(c));
}

// Covers Hangul, kana and halfwidth katakana besides Han characters. For all of these the search
// ignores blanks and line breaks, and the whole-word rules are off.
bool PdfTextSelector::IsIdeographic(uint32_t c)
{
    return InRange(c, 0x1100, 0x11FF) || InRange(c, 0x2E80, 0x2FFF) || c == 0x3005 || c == 0x3006 ||
           InRange(c, 0x3021, 0x3029) || InRange(c, 0x3031, 0x3035) || InRange(c, 0x3040, 0x9FBF) ||
           InRange(c, 0xAC00, 0xD7AF) || InRange(c, 0xF900, 0xFAFF) || InRange(c, 0xFE30, 0xFE4F) ||
           InRange(c, 0xFF66, 0xFF9D) || InRange(c, 0x20000, 0x2A6DF) || InRange(c, 0x2F800, 0x2FA1F);
}

// Apostrophe and hyphen are boundaries, so a whole-word search finds "well" in "well-known". The
// underscore is not, so "foo" is not a whole word in "foo_bar". Blanks are tested apart from this,
// by IsTextBlank.
bool PdfTextSelector::IsBoundaryPunctuation(uint32_t c)
{
    if (c < 128) {
        switch (c) {
        case 0x01: case 0x02: case 0x03: case 0x04:
        case '!': case '"': case '\'': case '(': case ')': case ',': case '-': case '.': case '/':
        case ':': case ';': case '?': case '[': case ']': case '{': case '}':
            return true;
        default:
            return false;
        }
    }
    if (InRange(c, 0x80, 0x94) || c == 0x96 || c == 0xB4 || c == 0xB7 || c == 0xB8)
        return true;
    if (InRange(c, 0x2010, 0x2027) || InRange(c, 0x2030, 0x205E))
        return true;
    if (InRange(c, 0x3001, 0x3003) || c == 0x3005 || InRange(c, 0x3009, 0x3011) || InRange(c, 0x3014, 0x301B) ||
        InRange(c, 0x301D, 0x301F))
        return true;
    if (InRange(c, 0xFE50, 0xFE5E) || c == 0xFE63)
        return true;
    switch (c) {
    case 0xFF01: case 0xFF02: case 0xFF07: case 0xFF08: case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF0F:
    case 0xFF1A: case 0xFF1B: case 0xFF1F: case 0xFF3B: case 0xFF3D: case 0xFF40: case 0xFF5B: case 0xFF5C:
    case 0xFF5D: case 0xFF61: case 0xFF62: case 0xFF63: case 0xFF64: case 0xFF65: case 0xFF9E: case 0xFF9F:
        return true;
    default:
        return false;
    }
}

// `letters` must have room for three. U+FB03 has table index 3 and gives "ffi" and 3; for other
// code points the result is 0 and the array is left untouched. U+FB05 and U+FB06 both read as
// "st".
int PdfTextSelector::LigatureLetters(uint32_t c, uint32_t letters[3])
{
    static const char* const kLetters[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
    if (c < 0xFB00 || c > 0xFB06)
        return 0;
    int n = 0;
    for (const char* p = kLetters[c - 0xFB00]; *p; ++p)
        letters[n++] = static_cast<uint32_t>(*p);
    return n;
}

// Brings the query into the form the matcher relies on: no blank at either end, runs of blanks cut
// to one, ligatures spelled out as CollectTokens does. Two blanks, "ab", two blanks, "cd" and a
// blank become "ab cd".
std::vector<uint32_t> PdfTextSelector::NormalizeSearchText(const std::vector<uint32_t>& query, bool* hasIdeograph)
{
    std::vector<uint32_t> kept;
    kept.reserve(query.size());
    bool ideograph = false;
    for (size_t i = 0; i < query.size(); ++i) {
        const uint32_t c = query[i];
        if (IsIdeographic(c))
            ideograph = true;
        if (IsTextBlank(c)) {
            if (kept.empty())
                continue;
            // Looks at the raw query, not at `kept`: the first blank of a run stays and the later
            // ones see a blank before them and go.
            if (i > 0 && (IsTextBlank(query[i - 1]) || IsIdeographic(query[i - 1])))
                continue;
            if (i + 1 < query.size() && IsIdeographic(query[i + 1]))
                continue;
        }
        uint32_t letters[3];
        const int n = LigatureLetters(c, letters);
        if (n > 0) {
            kept.insert(kept.end(), letters, letters + n);
            continue;
        }
        kept.push_back(c);
    }
    // A blank left at the end would let the matcher step past the query when a line break uses it
    // up.
    while (!kept.empty() && IsTextBlank(kept.back()))
        kept.pop_back();
    if (hasIdeograph)
        *hasIdeograph = ideograph;
    return kept;
}

bool PdfTextSelector::FindText(PdfTextCursor& cursor, const std::vector<uint32_t>& query, uint32_t options) const
{
    const std::vector<uint32_t> normalized = NormalizeSearchText(query, nullptr);
    if (normalized.empty())
        return false;
    const bool backward = (options & kBackward) != 0;
    // An earlier hit is continued from, but a selection made by mouse has findMatch off and the
    // search then covers the whole block.
    const bool continued = cursor.selectionStart.IsSet() && cursor.selectionEnd.IsSet() && cursor.findMatch;
    const auto hitStart = Key(cursor.selectionStart);
    const auto hitEnd = Key(cursor.selectionEnd);
    std::vector<Token> tokens;
    bool any;
    // Both filters leave out the glyphs of the previous hit, so hits do not overlap: "aa" in
    // "aaaa" is found at glyphs 0 to 1, then 2 to 3. A ligature is passed as a whole, so "f" is
    // found once in an "ff" glyph.
    if (!continued)
        any = CollectTokens(m_block, [](const PdfTextPosition&) { return true; }, tokens);
    else if (backward)
        any = CollectTokens(m_block, [&](const PdfTextPosition& at) { return Key(at) < hitStart; }, tokens);
    else
        any = CollectTokens(m_block, [&](const PdfTextPosition& at) { return hitEnd < Key(at); }, tokens);
    // No text to search: the previous hit, if any, stays selected.
    if (!any)
        return false;

    PdfTextPosition first, last;
    if (Matcher(tokens, normalized, options).Find(backward, first, last)) {
        cursor.findMatch = true;
        // Both ends must be set before RefreshSelection, which builds the rectangles and text from
        // them and takes the style at the hit's start.
        cursor.selectionStart = first;
        cursor.selectionEnd = last;
        cursor.caret = first;
        if (const PdfTextParagraph* paragraph = m_block.GetParagraph(first.paragraph))
            paragraph->SetCaretAt(cursor, first);
        RefreshSelection(cursor, true);
        return true;
    }
    // With the selection gone and findMatch off, the next call searches the whole block again, so
    // a caller that repeats the search comes round to the first hit, or backwards to the last.
    cursor.caret = PdfTextPosition();
    cursor.selectionStart = PdfTextPosition();
    cursor.selectionEnd = PdfTextPosition();
    cursor.selectionRects.clear();
    cursor.selectionCodePoints.clear();
    cursor.findMatch = false;
    return false;
}

} // namespace folvane
