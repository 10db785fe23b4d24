/*
 * Groups the text objects of a page into blocks of paragraphs, lines and runs. Segment walks the
 * page and its nested forms and collects runs and drawn separators; BuildBlocks then splits the
 * runs by text frame and takes them through lines, merged rows, gap spaces, paragraphs and blocks,
 * with the mode choosing where to stop. Mode 4 goes another way, through rows. StartCall resets a
 * work budget that the merging tests draw on through Spend, and a test that cannot pay refuses to
 * join. Finished blocks leave as raw pointers that the caller takes over.
 */
#include "text/PdfTextSegmenter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPathObject.h"
#include "content/PdfTextObject.h"
#include "content/PdfTextState.h"
#include "decoration/PdfCompoundTypeManager.h"
#include "fz/FzGeometryMath.h"
#include "text/PdfTextPage.h"
#include "element/PdfPagePath.h"
#include "text/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

namespace folvane {

namespace {

// Forms nest at most this deep here; the parser bounds them too.
constexpr int kMaxFormDepth = 64;

bool Finite(float v)
{
    return std::isfinite(v);
}

// A coordinate to sort by: NaN goes first, so that comparisons stay a strict order.
float SortKey(float v)
{
    return std::isnan(v) ? -std::numeric_limits<float>::infinity() : v;
}

bool IsEmpty(const PdfRect& r)
{
    // Equality alone decides, so a rectangle with swapped corners is not empty here; Height and
    // Width take absolute values to match.
    return r.x0 == r.x1 || r.y0 == r.y1;
}

// Non-empty and finite: a NaN corner must not make a rectangle count.
bool HasArea(const PdfRect& r)
{
    return !IsEmpty(r) && Finite(r.x0) && Finite(r.y0) && Finite(r.x1) && Finite(r.y1);
}

float Height(const PdfRect& r)
{
    return std::fabs(r.y1 - r.y0);
}

float Width(const PdfRect& r)
{
    return std::fabs(r.x1 - r.x0);
}

PdfRect Union(const PdfRect& a, const PdfRect& b)
{
    return FzGeometryMath::UnionRect(a, b);
}

bool Intersects(const PdfRect& a, const PdfRect& b)
{
    // Boxes that just touch share no area and do not intersect here, which is why MergeRowLines
    // tests for touching edges on its own.
    return HasArea(FzGeometryMath::IntersectRect(a, b));
}

// The writing direction on the page as a unit vector; zero when the matrix flattens it or is
// not finite.
PdfPoint Direction(const PdfPageText& run)
{
    const PdfMatrix m = run.GetRenderMatrix();
    // Horizontal text advances along +x and vertical text along -y in text space. The translation
    // of the matrix is left out, since a direction has no position.
    const bool vertical = run.IsVertical();
    const float x = vertical ? 0.0f : 1.0f;
    const float y = vertical ? -1.0f : 0.0f;
    const float dx = x * m.a + y * m.c;
    const float dy = x * m.b + y * m.d;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The negated comparison also catches a NaN length, which `length <= 0` would let through to
    // the division.
    if (!(length > 0) || !Finite(length))
        return PdfPoint{0, 0};
    return PdfPoint{dx / length, dy / length};
}

bool SameWriting(const PdfPageText& a, const PdfPageText& b)
{
    // Two runs that their matrices flatten do not match either: their zero directions give a dot
    // product of 0.
    return a.IsVertical() == b.IsVertical() && PdfTextSegmenter::IsSameDirection(a, b);
}

float Baseline(const PdfPageText& run)
{
    // The y of the origin works as a baseline for text that runs along x, which is why BuildBlocks
    // groups turned text in a frame of its own.
    return run.GetOrigin().y;
}

// The width of the run's first character; 0 when that box cannot be used.
float CharWidth(const PdfPageText& run)
{
    const PdfRect box = run.GetCharBox(0);
    // Callers use the width as a unit and test that it is positive first, so 0 switches their
    // indent and gap tests off.
    return HasArea(box) ? Width(box) : 0.0f;
}

bool IsLeaderDot(int32_t c)
{
    // Full stop, middle dot, one dot leader, horizontal ellipsis and dot operator. An ellipsis
    // counts as one dot although it draws three.
    return c == '.' || c == 0x00B7 || c == 0x2024 || c == 0x2026 || c == 0x22C5;
}

bool IsGapCode(int32_t c)
{
    // EndsAtStop stores 0 for a glyph without a code point, so such a glyph counts as a gap, like
    // control codes, the space and the no-break space.
    return c == 0 || (c >= 1 && c <= 32) || c == 0x00A0;
}

// The kind of numeral a code can be part of in a contents entry's page number: 1 Arabic, 2 lower
// and 3 upper case Roman, 0 none. A number is of one kind: "used2" ends in 2, not in "d2".
int PageNumberKind(int32_t c)
{
    if (c >= '0' && c <= '9')
        return 1;
    // The test for c > 0 is needed: asked for 0, strchr finds the string's own terminator, and a
    // glyph without a code would pass as a numeral.
    if (c > 0 && c < 128 && std::strchr("ivxlcdm", static_cast<int>(c)))
        return 2;
    if (c > 0 && c < 128 && std::strchr("IVXLCDM", static_cast<int>(c)))
        return 3;
    return 0;
}

// A line that ends where a contents entry ends: a page number after dot leaders or after a gap
// of several characters (a tab to a right-aligned number), or dot leaders alone. Such a line
// ends its paragraph: typing or styling one entry must not flow the next one into it.
bool EndsAtStop(const PdfTextLineGroup& line)
{
    struct Glyph {
        int32_t code;
        PdfRect box;
        float charWidth;
    };
    // The last glyphs only: enough for a number, its leaders and the word before them.
    constexpr size_t kLookBack = 48;
    std::vector<Glyph> tail;
    // The tail is filled from the end of the line backwards: tail[0] is the last glyph and higher
    // places lie further left. Where one glyph stands for several code points, the last of them is
    // taken, being the one nearest the end.
    for (auto r = line.runs.rbegin(); r != line.runs.rend() && tail.size() < kLookBack; ++r) {
        const PdfPageText& run = **r;
        const float cw = CharWidth(run);
        for (int c = run.GetCharCount() - 1; c >= 0 && tail.size() < kLookBack; --c) {
            const std::vector<int32_t> codes = run.GetCodePoints(c, c);
            tail.push_back(Glyph{codes.empty() ? 0 : codes.back(), run.GetCharBox(c), cw});
        }
    }
    // For "Intro.....12 " the tail reads space, 2, 1, five dots, o. The space is skipped,
    // numberEnd is 1, i stops at 3, digits is 2, j is 3 and dots is 5, so the line ends at a stop.
    size_t i = 0;
    while (i < tail.size() && IsGapCode(tail[i].code))
        ++i;
    const size_t numberEnd = i;
    const int kind = i < tail.size() ? PageNumberKind(tail[i].code) : 0;
    // At most eight numerals of the kind of the last one are taken, so a longer string of digits
    // leaves its remaining digits in front of the number, where no gap or leader is found.
    while (kind != 0 && i < tail.size() && i - numberEnd < 8 && PageNumberKind(tail[i].code) == kind)
        ++i;
    const size_t digits = i - numberEnd;
    size_t j = i;
    while (j < tail.size() && IsGapCode(tail[j].code))
        ++j;
    size_t dots = 0;
    for (size_t k = j; k < tail.size() && (IsLeaderDot(tail[k].code) || IsGapCode(tail[k].code)); ++k)
        dots += IsLeaderDot(tail[k].code) ? 1 : 0;
    // Without a number at least four leader dots are needed, so a sentence that trails off in
    // three full stops does not end its paragraph.
    if (digits == 0)
        return dots >= 4;
    // Nothing but the number and gaps was seen, so there is no entry text for the number to stand
    // apart from.
    if (j >= tail.size())
        return false;
    if (dots >= 3)
        return true;
    // As the tail runs backwards, tail[i - 1] is the leftmost numeral and tail[j] the nearest
    // glyph before it that is not a gap. Spaces between them do not shorten the distance. With a
    // character width of 6 the gap must exceed 24, so a word made of numeral letters, such as
    // "mild", does not count after an ordinary space.
    const Glyph& first = tail[i - 1];
    const float gap = first.box.x0 - tail[j].box.x1;
    return first.charWidth > 0 && Finite(gap) && gap > 4 * first.charWidth;
}

int32_t FirstCodePoint(const PdfPageText& run)
{
    // Glyphs without a code point are passed over. The result 0 means none was found, and
    // CanAppendLine then does not see a capital letter.
    for (int c = 0, n = run.GetCharCount(); c < n; ++c) {
        const std::vector<int32_t> codePoints = run.GetCodePoints(c, c);
        if (!codePoints.empty())
            return codePoints.front();
    }
    return 0;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The largest right edge over places of a band, so that the first group left of a place that
// reaches a given x is found without trying each one.
class RightEdgeTree {
public:
    explicit RightEdgeTree(size_t count)
    {
        // The leaves are rounded up to a power of two. Five places give m_size 8 and 16 nodes: the
        // root is node 1, place p is node 8 + p, and node k has the children 2k and 2k + 1. Unused
        // leaves stay at minus infinity.
        while (m_size < count)
            m_size <<= 1;
        m_max.assign(2 * m_size, -kInfinity);
    }

    void Set(size_t place, float x1)
    {
        size_t k = place + m_size;
        // A non-finite edge becomes minus infinity, which keeps NaN out of the std::max calls
        // above it. MergeRowLines also stores minus infinity to withdraw a group from the search.
        m_max[k] = Finite(x1) ? x1 : -kInfinity;
        for (k >>= 1; k > 0; k >>= 1)
            m_max[k] = std::max(m_max[2 * k], m_max[2 * k + 1]);
    }

    // The first place in [from, to) whose right edge is at least x; `to` when there is none.
    size_t FindFirst(size_t from, size_t to, float x) const { return Find(1, 0, m_size, from, to, x); }

private:
    size_t Find(size_t node, size_t lo, size_t hi, size_t from, size_t to, float x) const
    {
        // A subtree is dropped when it lies outside the range or its largest edge falls short of
        // x; the negated form drops it for a NaN x too. With edges 10, 40, 25, 60 and x = 30, a
        // search from 0 gives place 1 and one from 2 gives place 3.
        if (hi <= from || lo >= to || !(m_max[node] >= x))
            return to;
        if (hi - lo == 1)
            return lo;
        const size_t mid = lo + (hi - lo) / 2;
        // The left half goes first, so the lowest matching place wins. `to` doubles as "not
        // found", which is unambiguous because a found place is below it.
        const size_t left = Find(2 * node, lo, mid, from, to, x);
        return left != to ? left : Find(2 * node + 1, mid, hi, from, to, x);
    }

    size_t m_size = 1;
    std::vector<float> m_max;
};

void AppendBlock(std::unique_ptr<PdfTextBlock> block, PdfTextSegmenter::Blocks& result)
{
    // The pointer is stored before it is released: if push_back throws, the unique_ptr still owns
    // the block and frees it.
    result.push_back(block.get());
    block.release();
}

// A new line that takes the group's runs in their order, its box up to date.
std::unique_ptr<PdfTextLine> LineOf(PdfTextLineGroup& group)
{
    std::unique_ptr<PdfTextLine> line(new PdfTextLine());
    for (std::unique_ptr<PdfPageText>& run : group.runs)
        line->AppendRun(run.release());
    group.runs.clear();
    line->UpdateBBox();
    return line;
}

// A block of one paragraph of the one line.
// The line's box is already up to date.
void AppendLineBlock(PdfTextPage* page, std::unique_ptr<PdfTextLine> line, PdfTextSegmenter::Blocks& result)
{
    std::unique_ptr<PdfTextBlock> block(new PdfTextBlock(page));
    // The line goes into the paragraph that a new block brings with it, so none is added. Boxes
    // are then updated from the inside out.
    PdfTextParagraph* paragraph = block->GetParagraph(0);
    paragraph->AppendLine(line.release());
    paragraph->UpdateBBox();
    block->UpdateBBox();
    AppendBlock(std::move(block), result);
}

// One run per row item; the runs stay in the collected list until the rows take them.
struct RowItem {
    bool vertical = false;
    PdfPoint origin;
    PdfRect box;
    // The run's place in the collected list. BuildRows moves the run out by it at the end, so the
    // list must keep its order and length until then.
    size_t index = 0;
};

struct Row {
    std::vector<RowItem> items;
    PdfRect rect;

    void Add(const RowItem& item)
    {
        items.push_back(item);
        rect = Union(rect, item.box);
    }
};

} // namespace

// Line groups that share a vertical band of the holder.
struct PdfTextSegmenter::LineBand {
    PdfRect rect;
    // Borrowed pointers: the list given to MergeRowLines owns the groups, so none may be erased
    // while the bands are in use.
    std::vector<PdfTextLineGroup*> groups;
};

// ---- Calls ----

void PdfTextSegmenter::StartCall()
{
    // Segment and SegmentObjectRange both start here. Without the reset, a second call on the same
    // segmenter would begin with the budget the first one left.
    m_work = 0;
    m_exhausted = false;
}

bool PdfTextSegmenter::Spend(size_t amount)
{
    // Comparing with what is left avoids an overflow in m_work + amount. With a limit of 100 and
    // 95 spent, an amount of 6 is refused, and from then on even 1 is refused, so a call does not
    // go on joining in some places after it has stopped in others.
    if (m_exhausted || amount > m_workLimit - m_work) {
        m_exhausted = true;
        return false;
    }
    m_work += amount;
    return true;
}

PdfTextSegmenter::Blocks PdfTextSegmenter::Segment(int mode)
{
    StartCall();
    Blocks result;
    if (!m_page)
        return result;
    try {
        // Mode 3 gives a block per run, 2 a block per line, 1 a block per paragraph and 4 a block
        // of rows per holder. Other values give blocks that can hold several paragraphs.
        if (mode == 4)
            SegmentHolderByRows(m_page->GetObjectHolder(), result);
        else
            SegmentHolder(m_page->GetObjectHolder(), mode, result);
    } catch (...) {
        // The result holds raw pointers that nobody else frees, so the blocks finished before the
        // exception are deleted by hand before it goes on.
        for (PdfTextBlock* block : result)
            delete block;
        throw;
    }
    return result;
}

PdfTextSegmenter::Blocks PdfTextSegmenter::SegmentObjectRange(int32_t firstId, int32_t lastId, int granularity)
{
    StartCall();
    Blocks result;
    if (!m_page || lastId < firstId)
        return result;
    try {
        // One walk over the page instead of a lookup per id: the range may be far wider than the
        // page is long.
        std::vector<std::pair<int32_t, PdfPageObject*>> found;
        PdfPageObjectHolder* holder = m_page->GetObjectHolder();
        for (auto it = holder->Begin(); it != holder->End(); ++it) {
            PdfPageObject* object = *it;
            // Ids of 0 and below are left out even when the range covers them.
            if (object && object->GetId() > 0 && object->GetId() >= firstId && object->GetId() <= lastId)
                found.emplace_back(object->GetId(), object);
        }
        // The runs are grouped in id order, not in page order. The stable sort keeps objects of
        // equal id in page order, so the duplicate test below retains the first: ids 3, 5, 5 give
        // two objects. If that first one is not text, the id yields no run at all.
        std::stable_sort(found.begin(), found.end(),
                         [](const std::pair<int32_t, PdfPageObject*>& a, const std::pair<int32_t, PdfPageObject*>& b) {
                             return a.first < b.first;
                         });
        RunList runs;
        for (size_t i = 0; i < found.size(); ++i) {
            // The first object of an id stands for it, as a lookup by id would give.
            if (i > 0 && found[i].first == found[i - 1].first)
                continue;
            PdfTextObject* text = found[i].second->AsText();
            // Text render mode 7 adds glyphs to the clipping path and paints nothing, so there is
            // nothing visible to group. CollectObjects applies the same test.
            if (!text || text->GetTextState().GetRenderMode() == 7 || text->IsBlank())
                continue;
            text->TrimTrailingBlanks();
            runs.emplace_back(new PdfPageText(m_page, text));
        }
        // Drawn lines are not looked at for a range, so text can join across them here. The
        // granularity takes the values of the mode, except that 4 builds no rows and gives blocks
        // as 0 does.
        BuildBlocks(runs, Separators(), granularity, result);
    } catch (...) {
        for (PdfTextBlock* block : result)
            delete block;
        throw;
    }
    return result;
}

void PdfTextSegmenter::SegmentHolder(PdfPageObjectHolder* holder, int mode, Blocks& result, int depth)
{
    // Forms nested too deeply are passed over without an error. The limit also ends the recursion
    // for a form that leads back to itself.
    if (!holder || !m_page || depth > kMaxFormDepth)
        return;
    RunList runs;
    std::vector<PdfFormObject*> forms;
    std::vector<PdfPathObject*> paths;
    CollectObjects(holder, runs, forms, paths);
    // One block per run needs no separators.
    if (mode == 3 || runs.empty())
        BuildBlocks(runs, Separators(), mode, result);
    else
        BuildBlocks(runs, BuildSeparators(paths), mode, result);
    // Forms come after the holder's own text and are grouped apart from it, so a line does not run
    // from the page into a form. The shared result still matters: CanAddParagraph keeps new blocks
    // from growing over the ones already in it.
    for (PdfFormObject* formObject : forms)
        SegmentHolder(formObject->GetForm(), mode, result, depth + 1);
}

namespace {

// Separators of rotated space as seen in a text frame: a line across the frame's x is a
// vertical one there.
PdfTextSegmenter::Separators SeparatorsInFrame(const PdfTextPage& page, const PdfTextSegmenter::Separators& separators,
                                               int frame)
{
    const PdfMatrix m = page.GetTextFrameMatrix(frame);
    if (m.IsIdentity())
        return separators;
    // In a quarter turn m.a is near 0, and a horizontal line becomes a vertical one. In a half
    // turn m.a is near -1 and the flags stay as they are.
    const bool across = std::fabs(m.a) < 0.5f;
    PdfTextSegmenter::Separators out = separators;
    for (PdfTextSeparator& separator : out) {
        separator.rect = FzGeometryMath::TransformRect(separator.rect, m);
        if (across)
            std::swap(separator.horizontal, separator.vertical);
    }
    return out;
}

} // namespace

void PdfTextSegmenter::BuildBlocks(RunList& runs, const Separators& separators, int mode, Blocks& result)
{
    // Text that runs up or down a turned page's view is grouped in the frame where it runs
    // along x; the runs of each frame are grouped on their own, in the order the frames come.
    bool oneFrame = true;
    for (const std::unique_ptr<PdfPageText>& run : runs) {
        // The frames must be taken before the runs are compared or split, since what follows goes
        // by GetFrame. This happens in mode 3 as well, ahead of the early return.
        run->TakeOwnFrame();
        oneFrame = oneFrame && run->GetFrame() == runs.front()->GetFrame();
    }
    if (mode == 3) {
        MakeRunBlocks(runs, result);
        return;
    }
    if (runs.empty())
        return;
    if (oneFrame) {
        const int frame = runs.front()->GetFrame();
        if (frame < 0)
            BuildFrameBlocks(runs, separators, mode, result);
        else
            BuildFrameBlocks(runs, SeparatorsInFrame(*m_page, separators, frame), mode, result);
        return;
    }
    // Frames are listed by first appearance: runs in frames 1, 0, 1 give the order 1, 0 and lists
    // of two runs and one. Content order is kept within a list.
    std::vector<int> frames;
    for (const std::unique_ptr<PdfPageText>& run : runs) {
        if (std::find(frames.begin(), frames.end(), run->GetFrame()) == frames.end())
            frames.push_back(run->GetFrame());
    }
    for (int frame : frames) {
        RunList part;
        for (std::unique_ptr<PdfPageText>& run : runs) {
            // Runs taken for an earlier frame have left a null pointer behind, which must be
            // skipped before GetFrame is called.
            if (run && run->GetFrame() == frame)
                part.push_back(std::move(run));
        }
        BuildFrameBlocks(part, SeparatorsInFrame(*m_page, separators, frame), mode, result);
    }
    runs.clear();
}

void PdfTextSegmenter::BuildFrameBlocks(RunList& runs, const Separators& separators, int mode, Blocks& result)
{
    // The order matters. Lines are joined in content order first, then by position; gap spaces go
    // in once the neighbours in a line are settled, and the paragraph step, which empties the
    // groups, comes last.
    LineGroups groups = BuildLines(runs, separators);
    MergeRowLines(groups, separators);
    InsertGapSpaces(groups);
    if (mode == 2) {
        MakeLineBlocks(groups, result);
        return;
    }
    ParagraphGroups paragraphs = BuildParagraphs(groups);
    if (mode == 1)
        MakeParagraphBlocks(paragraphs, result);
    else
        MakeBlocks(paragraphs, separators, result);
}

void PdfTextSegmenter::SegmentHolderByRows(PdfPageObjectHolder* holder, Blocks& result, int depth)
{
    if (!holder || !m_page || depth > kMaxFormDepth)
        return;
    RunList runs;
    std::vector<PdfFormObject*> forms;
    std::vector<PdfPathObject*> paths;
    CollectObjects(holder, runs, forms, paths);
    if (!runs.empty()) {
        std::vector<RunList> rows = BuildRows(runs);
        std::unique_ptr<PdfTextBlock> block(new PdfTextBlock(m_page));
        for (RunList& row : rows) {
            PdfTextParagraph* paragraph = nullptr;
            // The first row fills the paragraph that the new block already has; later rows get a
            // paragraph of their own.
            if (block->IsEmpty()) {
                paragraph = block->GetParagraph(block->GetParagraphCount() - 1);
            } else {
                std::unique_ptr<PdfTextParagraph> added(new PdfTextParagraph());
                paragraph = added.get();
                block->AppendParagraph(added.release());
            }
            // No line is created here: the code counts on a new paragraph having one already.
            PdfTextLine* line = paragraph->GetLine(paragraph->GetLineCount() - 1);
            for (std::unique_ptr<PdfPageText>& run : row)
                line->AppendRun(run.release());
            line->UpdateBBox();
            paragraph->UpdateBBox();
        }
        block->UpdateBBox();
        // BuildRows leaves out runs without area, so a holder with nothing else ends with an empty
        // block, which is dropped here.
        if (!block->IsEmpty())
            AppendBlock(std::move(block), result);
    }
    for (PdfFormObject* formObject : forms)
        SegmentHolderByRows(formObject->GetForm(), result, depth + 1);
}

// ---- Collection and separators ----

void PdfTextSegmenter::CollectObjects(PdfPageObjectHolder* holder, RunList& runs, std::vector<PdfFormObject*>& forms,
                                      std::vector<PdfPathObject*>& paths)
{
    if (!holder || !m_page)
        return;
    for (auto it = holder->Begin(); it != holder->End(); ++it) {
        PdfPageObject* object = *it;
        if (!object)
            continue;
        if (PdfTextObject* text = object->AsText()) {
            if (text->GetTextState().GetRenderMode() == 7 || text->IsBlank())
                continue;
            text->TrimTrailingBlanks();
            runs.emplace_back(new PdfPageText(m_page, text));
        } else if (PdfFormObject* formObject = object->AsForm()) {
            // A form marked as a watermark is left out together with the text inside it. Without a
            // decorations manager no form is taken for one.
            const bool watermark = m_decorations && m_decorations->IsCompoundObject(object, "Watermark", true);
            if (formObject->GetForm() && !watermark)
                forms.push_back(formObject);
        } else if (PdfPathObject* path = object->AsPath()) {
            // Straight axis-parallel lines and rectangles are the shapes that can separate text,
            // so other paths are dropped early.
            if (path->GetAxisLine(nullptr, nullptr) || path->IsRectangle(nullptr))
                paths.push_back(path);
        }
    }
}

PdfTextSegmenter::Separators PdfTextSegmenter::BuildSeparators(const std::vector<PdfPathObject*>& paths) const
{
    Separators separators;
    for (PdfPathObject* path : paths) {
        if (!path || path->HasCurve() || path->IsClippedOut())
            continue;
        const PdfPagePath element(m_page, 0, path);
        const bool thinHorizontal = element.IsThinHorizontalRect();
        const bool thinVertical = element.IsThinVerticalRect();
        // A thin filled rectangle serves as a drawn line. Thicker filled ones, such as the shading
        // of a table cell, do not separate text.
        if (path->IsFill() && !thinHorizontal && !thinVertical)
            continue;
        PdfTextSeparator separator;
        separator.rect = element.GetBBox();
        // A path that is neither horizontal nor vertical leaves both flags false, and
        // HasSeparatorBetween then treats its box as a frame.
        separator.horizontal = element.GetHorizontalSegment(nullptr, nullptr) || thinHorizontal;
        separator.vertical = element.GetVerticalSegment(nullptr, nullptr) || thinVertical;
        separators.push_back(separator);
    }
    return separators;
}

bool PdfTextSegmenter::IsSameDirection(const PdfPageText& a, const PdfPageText& b)
{
    const PdfPoint u = Direction(a);
    const PdfPoint v = Direction(b);
    const float dot = u.x * v.x + u.y * v.y;
    // For unit vectors 0.999 allows an angle of about 2.5 degrees. A zero direction gives 0 and so
    // matches nothing, not even itself.
    return dot >= 0.999f;
}

float PdfTextSegmenter::ScaleOf(const PdfPageText& run)
{
    const PdfMatrix m = run.GetRenderMatrix();
    // The square root of the area factor does not depend on rotation: a matrix that scales by 10
    // and 14.4 gives 12. The joining tests use it as their unit of distance.
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

bool PdfTextSegmenter::HasSeparatorBetween(const Separators& separators, bool sideBySide, const PdfRect& a,
                                           const PdfRect& b)
{
    PdfRect gap;
    // The gap spans the free space between the boxes and their full extent the other way. With a
    // at x 0..50, y 10..20 and b at x 80..120, y 12..24 it is x 50..80, y 10..24. Boxes that touch
    // or overlap in the tested direction set no gap.
    if (sideBySide) {
        if (b.x0 > a.x1)
            gap = PdfRect{a.x1, std::min(a.y0, b.y0), b.x0, std::max(a.y1, b.y1)};
        else if (a.x0 > b.x1)
            gap = PdfRect{b.x1, std::min(a.y0, b.y0), a.x0, std::max(a.y1, b.y1)};
    } else {
        if (b.y0 > a.y1)
            gap = PdfRect{std::min(a.x0, b.x0), a.y1, std::max(a.x1, b.x1), b.y0};
        else if (a.y0 > b.y1)
            gap = PdfRect{std::min(a.x0, b.x0), b.y1, std::max(a.x1, b.x1), a.y0};
    }
    if (!HasArea(gap))
        return false;
    for (const PdfTextSeparator& separator : separators) {
        const PdfRect& r = separator.rect;
        // Horizontal lines count between stacked boxes and vertical ones between neighbours. A
        // separator flagged both ways counts in neither case, since the first branch takes it. A
        // frame counts when it does not enclose the gap completely, as when it surrounds just one
        // of the boxes.
        bool counts = false;
        if (separator.horizontal)
            counts = !sideBySide && !separator.vertical;
        else if (separator.vertical)
            counts = sideBySide;
        else // A frame around both keeps them together.
            counts = !(gap.x0 > r.x0 && r.x1 > gap.x1 && gap.y0 > r.y0 && r.y1 > gap.y1);
        if (counts && Intersects(r, gap))
            return true;
    }
    return false;
}

bool PdfTextSegmenter::SeparatorBetween(const Separators& separators, bool sideBySide, const PdfRect& a,
                                        const PdfRect& b)
{
    // Without separators the test is free and still allows joins after the budget is spent.
    // Otherwise the price is the length of the list, the most that the search can visit.
    if (separators.empty())
        return false;
    // Past the budget nothing more is joined across a possible separator.
    if (!Spend(separators.size()))
        return true;
    return HasSeparatorBetween(separators, sideBySide, a, b);
}

// ---- Lines ----

PdfTextSegmenter::LineGroups PdfTextSegmenter::BuildLines(RunList& runs, const Separators& separators)
{
    LineGroups closed;
    std::unique_ptr<PdfTextLineGroup> current;
    // Sorting waits until the line is complete, because CanJoinRun compares with the run added
    // last in content order. The index is the line's place among the closed ones, from which the
    // merge steps tell which lines follow each other in content.
    auto close = [&closed, &current]() {
        current->SortRuns();
        current->indices.push_back(static_cast<int32_t>(closed.size()));
        closed.push_back(std::move(current));
    };
    for (std::unique_ptr<PdfPageText>& run : runs) {
        if (!run)
            continue;
        // A vertical run starts a new line even after another vertical one. `closed.empty()` tells
        // CanJoinRun that this is the first line, where it looks for a large initial. After
        // close() the pointer is null, so a new group is made below.
        if (current && (run->IsVertical() || !CanJoinRun(separators, *current, closed.empty(), *run)))
            close();
        if (!current)
            current.reset(new PdfTextLineGroup());
        current->AddRun(std::move(run));
    }
    if (current)
        close();
    runs.clear();
    return closed;
}

bool PdfTextSegmenter::CanJoinRun(const Separators& separators, PdfTextLineGroup& group, bool firstGroup,
                                  const PdfPageText& q)
{
    if (group.runs.empty())
        return false;
    const PdfPageText& p = *group.runs.back();
    if (!SameWriting(p, q))
        return false;
    const PdfRect boxP = p.GetBBox();
    const PdfRect boxQ = q.GetBBox();
    const float dy = std::fabs(Baseline(q) - Baseline(p));
    const float dx = std::fabs(boxQ.x0 - boxP.x1);
    const float s = ScaleOf(q);
    if (!Finite(dy) || !Finite(dx) || !Finite(s))
        return false;
    // Up to 0.8 of the scale, a baseline shift still counts as the same line. Beyond it the run
    // must almost touch and overlap the line in height: with s = 10 and dy = 9, dx may be at most
    // 3.
    if (dy > 0.8f * s) {
        if (dx > 0.3f * s)
            return false;
        if (boxQ.y0 > group.rect.y1 || group.rect.y0 > boxQ.y1)
            return false;
        // A single character that opens the text and is at least twice as tall as the run beside
        // it is a large initial. The test has a side effect on the group: the later merge and
        // block steps read this flag.
        if (firstGroup && group.runs.size() == 1 && group.runs.front()->GetCharCount() == 1 &&
            Height(group.rect) >= 2 * Height(boxQ)) {
            group.largeInitial = true;
            return false;
        }
    }
    return NearEnoughBeside(separators, dy, dx, s, boxP, boxQ);
}

bool PdfTextSegmenter::NearEnoughBeside(const Separators& separators, float dy, float dx, float s, const PdfRect& left,
                                        const PdfRect& right)
{
    // Text on another baseline (a superscript) must stand closer.
    const float limit = dy > 0.5f * s ? s : 1.5f * s;
    // With s = 10 the limit is 15 for a baseline shift of up to 5, and 10 for a shift of 6.
    if (dx > limit)
        return false;
    // Runs that all but touch leave no room for a line between them, so no separator is searched
    // for and no budget is spent.
    if (static_cast<double>(dx) <= 0.1)
        return true;
    return !SeparatorBetween(separators, true, left, right);
}

void PdfTextSegmenter::MergeRowLines(LineGroups& groups, const Separators& separators)
{
    std::vector<PdfTextLineGroup*> byTop;
    byTop.reserve(groups.size());
    for (std::unique_ptr<PdfTextLineGroup>& group : groups)
        byTop.push_back(group.get());
    // Highest top first, as y grows upwards. The band loop depends on this order.
    std::stable_sort(byTop.begin(), byTop.end(),
                     [](const PdfTextLineGroup* a, const PdfTextLineGroup* b) { return SortKey(a->rect.y1) > SortKey(b->rect.y1); });

    std::vector<LineBand> bands;
    for (PdfTextLineGroup* group : byTop) {
        // Since tops fall, a group whose top is at or below the band's bottom cannot share height
        // with it, and neither can those after it. Groups at 100..90, 95..85 and 70..60 give the
        // bands 100..85 and 70..60.
        if (bands.empty() || bands.back().rect.y0 >= group->rect.y1) {
            bands.emplace_back();
            bands.back().rect = group->rect;
        } else {
            bands.back().rect = Union(bands.back().rect, group->rect);
        }
        bands.back().groups.push_back(group);
    }

    for (LineBand& band : bands) {
        std::vector<PdfTextLineGroup*>& g = band.groups;
        std::stable_sort(g.begin(), g.end(),
                         [](const PdfTextLineGroup* a, const PdfTextLineGroup* b) { return SortKey(a->rect.x0) < SortKey(b->rect.x0); });
        // Only groups reaching v's left edge can overlap or touch it.
        RightEdgeTree reach(g.size());
        // Large initials and groups without runs go in as minus infinity, so the search passes
        // over them as left neighbours.
        for (size_t j = 0; j < g.size(); ++j)
            reach.Set(j, g[j]->HasRuns() && !g[j]->largeInitial ? g[j]->rect.x1 : -kInfinity);
        for (size_t i = 1; i < g.size() && !m_exhausted; ++i) {
            PdfTextLineGroup& v = *g[i];
            if (!v.HasRuns())
                continue;
            // The right group is judged by its first run and the left one by its last, the two
            // that would meet in a joined line.
            const PdfPageText& w = *v.runs.front();
            const float sv = ScaleOf(w);
            const float baselineW = Baseline(w);
            for (size_t j = reach.FindFirst(0, i, v.rect.x0); j < i; j = reach.FindFirst(j + 1, i, v.rect.x0)) {
                if (!Spend(1))
                    break;
                PdfTextLineGroup& e = *g[j];
                // Reaching v's left edge is not enough: groups of one band can lie at different
                // heights. Groups with free space between them are left to MergeContentRuns.
                if (!Intersects(e.rect, v.rect) && e.rect.x1 != v.rect.x0)
                    continue;
                const PdfPageText& f = *e.runs.back();
                if (!SameWriting(f, w))
                    continue;
                const float smin = std::min(sv, ScaleOf(f));
                const float dy = std::fabs(Baseline(f) - baselineW);
                const float hmin = std::min(Height(v.rect), Height(e.rect));
                if (!Finite(smin) || !Finite(dy) || !Finite(hmin))
                    continue;
                const bool sameBaseline = dy < 0.5f * smin;
                // Lines on different baselines can still merge when their first indices are
                // neighbours, such as 4 and 5, and the edges that would meet are no further apart
                // than the smaller height. The wider type keeps the subtraction from overflowing.
                const bool nextInContent = !sameBaseline && !v.indices.empty() && !e.indices.empty() &&
                                           std::llabs(static_cast<long long>(v.indices.front()) - e.indices.front()) == 1 &&
                                           std::fabs(v.rect.x0 - e.rect.x1) <= hmin;
                if (sameBaseline || nextInContent) {
                    // The price is the number of runs involved. When it cannot be paid, both lines
                    // stay as they are and the outer loop ends on m_exhausted.
                    if (Spend(e.runs.size() + v.runs.size())) {
                        e.Merge(v);
                        // The left group now reaches further right and can take in later ones,
                        // while v has given up its runs and must not be found again.
                        reach.Set(j, e.rect.x1);
                        reach.Set(i, -kInfinity);
                    }
                    break;
                }
            }
        }
    }

    // This has to come before the erase below, because the bands point into the groups and still
    // list the emptied ones.
    MergeContentRuns(separators, bands);

    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [](const std::unique_ptr<PdfTextLineGroup>& group) { return !group->HasRuns(); }),
                 groups.end());
    // A merge can change which index a group starts with, so content order is set anew.
    // BuildParagraphs compares lines that are neighbours in this order.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const std::unique_ptr<PdfTextLineGroup>& a, const std::unique_ptr<PdfTextLineGroup>& b) {
                         return a->indices.front() < b->indices.front();
                     });
}

void PdfTextSegmenter::MergeContentRuns(const Separators& separators, std::vector<LineBand>& bands)
{
    // The indices of a band are cut into spans of consecutive values: 2, 3, 4, 7 give 2..4 and
    // 7..7. A group may join the one to its left when that one has an index in a span of at least
    // two values, the span is also held at or beyond the group's own place, and CanJoinLines
    // agrees.
    struct Span {
        int32_t a = 0;
        int32_t b = 0;
        // The last place in the band of a group that holds a value of the span.
        size_t lastHolder = 0;
    };
    for (LineBand& band : bands) {
        std::vector<PdfTextLineGroup*>& g = band.groups;
        if (g.size() < 2 || m_exhausted)
            continue;
        // Every index with the place of its group, by value.
        std::vector<std::pair<int32_t, size_t>> values;
        for (size_t k = 0; k < g.size(); ++k) {
            for (int32_t index : g[k]->indices)
                values.emplace_back(index, k);
        }
        if (!Spend(values.size()))
            return;
        std::stable_sort(values.begin(), values.end(),
                         [](const std::pair<int32_t, size_t>& x, const std::pair<int32_t, size_t>& y) {
                             return x.first < y.first;
                         });
        std::vector<Span> spans;
        for (const std::pair<int32_t, size_t>& value : values) {
            // The wider type lets the + 1 work at the largest int32_t as well.
            if (!spans.empty() && static_cast<long long>(value.first) == static_cast<long long>(spans.back().b) + 1)
                spans.back().b = value.first;
            else
                spans.push_back(Span{value.first, value.first, 0});
        }
        // Which groups hold a value of each span: the groups after place i keep the indices they
        // had, so the last holder decides the test at i.
        for (Span& span : spans) {
            auto lo = std::lower_bound(values.begin(), values.end(), span.a,
                                       [](const std::pair<int32_t, size_t>& x, int32_t v) { return x.first < v; });
            for (auto it = lo; it != values.end() && it->first <= span.b; ++it)
                span.lastHolder = std::max(span.lastHolder, it->second);
        }
        // The first span of two or more values that holds the value.
        auto firstSpanOf = [&spans](int32_t value) -> size_t {
            // The search starts at the last span that begins at or before the value and goes back
            // while spans still contain it. Spans of a single value are passed over, since they
            // link no two lines.
            auto it = std::upper_bound(spans.begin(), spans.end(), value,
                                       [](int32_t v, const Span& s) { return v < s.a; });
            size_t best = spans.size();
            while (it != spans.begin()) {
                --it;
                if (it->b < value)
                    break;
                if (it->a != it->b)
                    best = static_cast<size_t>(it - spans.begin());
            }
            return best;
        };
        // Per group: the first span of any of its indices (spans.size() for none).
        std::vector<size_t> firstSpan(g.size(), spans.size());
        for (size_t k = 0; k < g.size(); ++k) {
            for (int32_t index : g[k]->indices)
                firstSpan[k] = std::min(firstSpan[k], firstSpanOf(index));
        }
        // Groups left of i are never emptied after i is passed, so the nearest one holding runs
        // is the last such group seen.
        size_t item = g.size();
        for (size_t i = 0; i < g.size(); ++i) {
            if (!g[i]->HasRuns())
                continue;
            // `item` is the place of the nearest group with runs to the left; g.size() stands for
            // none yet.
            if (i > 0 && item < g.size() && Spend(1)) {
                const size_t span = firstSpan[item];
                // A large initial stays alone here too, as it does in the merge by baseline.
                const bool initial = g[item]->largeInitial || g[i]->largeInitial;
                // The group at i need not hold an index of the span itself. With indices 2, 7, 3
                // at places 0, 1, 2, the span 2..3 is last held at place 2, so place 1 passes this
                // test as well and CanJoinLines decides.
                if (!initial && span < spans.size() && spans[span].lastHolder >= i &&
                    CanJoinLines(separators, *g[item], *g[i]) &&
                    Spend(g[item]->runs.size() + g[i]->runs.size())) {
                    // Read before Merge, since the group need not keep its indices afterwards. The
                    // merged index can bring the left group into an earlier span.
                    const int32_t merged = g[i]->indices.front();
                    g[item]->Merge(*g[i]);
                    firstSpan[item] = std::min(firstSpan[item], firstSpanOf(merged));
                    // `item` stays put, so the next group is compared with the line as it has now
                    // grown.
                    continue;
                }
            }
            if (m_exhausted)
                return;
            item = i;
        }
    }
}

bool PdfTextSegmenter::CanJoinLines(const Separators& separators, const PdfTextLineGroup& left,
                                    const PdfTextLineGroup& right)
{
    if (!left.HasRuns() || !right.HasRuns())
        return false;
    const PdfPageText& p = *left.runs.back();
    const PdfPageText& q = *right.runs.front();
    if (q.IsVertical() || !SameWriting(p, q))
        return false;
    const float dy = std::fabs(Baseline(q) - Baseline(p));
    const float dx = std::fabs(right.rect.x0 - left.rect.x1);
    const float s = ScaleOf(q);
    if (!Finite(dy) || !Finite(dx) || !Finite(s))
        return false;
    // The thresholds are those of CanJoinRun, but here whole lines meet: dx and the overlap in
    // height come from the line boxes, while the search for separators uses the boxes of the two
    // runs that face each other.
    if (dy > 0.8f * s) {
        if (dx > 0.3f * s || right.rect.y0 > left.rect.y1 || left.rect.y0 > right.rect.y1)
            return false;
    }
    return NearEnoughBeside(separators, dy, dx, s, p.GetBBox(), q.GetBBox());
}

void PdfTextSegmenter::InsertGapSpaces(LineGroups& groups) const
{
    for (std::unique_ptr<PdfTextLineGroup>& group : groups) {
        RunList& runs = group->runs;
        if (runs.size() < 2)
            continue;
        RunList spaced;
        // n runs have n - 1 gaps, so three runs need room for five entries at most.
        spaced.reserve(runs.size() * 2 - 1);
        const PdfPageText* before = nullptr;
        for (std::unique_ptr<PdfPageText>& run : runs) {
            if (before) {
                // A null result means that no space goes between these two runs.
                std::unique_ptr<PdfPageText> space(PdfPageText::CreateGapSpace(*before, *run));
                if (space)
                    spaced.push_back(std::move(space));
            }
            // The raw pointer stays valid after the move below: the run itself does not move, it
            // just gets a new owner in `spaced`.
            before = run.get();
            spaced.push_back(std::move(run));
        }
        runs.swap(spaced);
    }
}

// ---- Paragraphs and blocks ----

PdfTextSegmenter::ParagraphGroups PdfTextSegmenter::BuildParagraphs(LineGroups& groups)
{
    ParagraphGroups paragraphs;
    std::unique_ptr<PdfParagraphGroup> current;
    // This pass records indices only, because CanAppendLine still needs the runs of the groups.
    // The second pass turns the groups into lines and thereby empties them.
    for (size_t a = 0; a < groups.size(); ++a) {
        const int index = static_cast<int>(a);
        if (current && !CanAppendLine(groups, index, *current))
            paragraphs.push_back(std::move(current));
        if (!current)
            current.reset(new PdfParagraphGroup());
        current->lineIndices.push_back(index);
    }
    if (current)
        paragraphs.push_back(std::move(current));

    for (std::unique_ptr<PdfParagraphGroup>& paragraph : paragraphs) {
        for (int index : paragraph->lineIndices) {
            PdfTextLineGroup& group = *groups[static_cast<size_t>(index)];
            paragraph->largeInitial = group.largeInitial;
            std::unique_ptr<PdfTextLine> line = LineOf(group);
            paragraph->rect = Union(paragraph->rect, line->GetBBox());
            paragraph->lines.push_back(std::move(line));
        }
    }
    groups.clear();
    return paragraphs;
}

bool PdfTextSegmenter::CanAppendLine(const LineGroups& groups, int index, PdfParagraphGroup& paragraph) const
{
    if (index < 0 || static_cast<size_t>(index) >= groups.size() || paragraph.lineIndices.empty())
        return false;
    const PdfTextLineGroup& l = *groups[static_cast<size_t>(index)];
    const PdfTextLineGroup& last = *groups[static_cast<size_t>(paragraph.lineIndices.back())];
    if (l.largeInitial || !l.HasRuns() || !last.HasRuns() || EndsAtStop(last))
        return false;
    const PdfPageText& r = *last.runs.front();
    const PdfPageText& q = *l.runs.front();
    const int32_t code = FirstCodePoint(q);
    if (!SameWriting(r, q))
        return false;
    // The line must begin left of the previous line's right edge and reach below its top.
    // Otherwise it stands in a column further right or higher up on the page.
    if (l.rect.x0 >= last.rect.x1 || l.rect.y0 >= last.rect.y1)
        return false;
    const float dy = std::fabs(Baseline(r) - Baseline(q));
    const float dx0 = std::fabs(l.rect.x0 - last.rect.x0);
    // Positive for free space between the lines, negative when they overlap. The spacing tests use
    // the absolute value, and the overlap has a test of its own at the end.
    const float t = last.rect.y0 - l.rect.y1;
    const float gap = std::fabs(t);
    if (!Finite(dy) || !Finite(dx0) || !Finite(gap))
        return false;
    const float cw = CharWidth(r);
    if (paragraph.lineIndices.size() >= 2) {
        // A line is refused when both the gap and the baseline step are off by more than a
        // quarter. After a gap of 4 and a step of 12, a gap of 6 with a step of 14 still passes
        // thanks to the step; a step of 16 does not.
        if (std::fabs(gap - paragraph.lineGap) > 0.25f * paragraph.lineGap &&
            std::fabs(dy - paragraph.baselineStep) > 0.25f * paragraph.baselineStep)
            return false;
        // With a character width of 6, a line may start up to 9 further right when it begins with
        // a capital A to Z and up to 10.8 otherwise. To the left 15 is allowed.
        if (cw > 0) {
            if (l.rect.x0 > last.rect.x0) {
                const float limit = code >= 65 && code <= 90 ? 1.5f : 1.8f;
                if (dx0 > limit * cw)
                    return false;
            } else if (dx0 > 2.5f * cw) {
                return false;
            }
        }
    } else {
        // A second line has no earlier spacing to be compared with, so the shapes of the two lines
        // decide. One more than twice as wide as the line above does not continue it.
        if (0.5f * Width(l.rect) > Width(last.rect))
            return false;
        const float hl = Height(last.rect);
        const float hL = Height(l.rect);
        // With heights of 12 above and 10 below, the first test passes as 12 is within 15, and the
        // gap may be at most 10, the smaller height.
        if (hl > 1.5f * hL || gap > hl || gap > hL)
            return false;
        // A second line may start almost four character widths further left, so an indented first
        // line keeps the rest of its paragraph. To the right it may move by two at most.
        if (cw > 0) {
            if (l.rect.x0 > last.rect.x0) {
                if (dx0 > 2 * cw)
                    return false;
            } else if (dx0 >= 4 * cw) {
                return false;
            }
        }
    }
    if (t < 0 && gap > 0.5f * Height(last.rect))
        return false;
    // Stored on success alone, so the next line is measured against the latest accepted pair.
    // Calling this twice for one line would replace the spacing that the first call judged by.
    paragraph.baselineStep = dy;
    paragraph.lineGap = gap;
    return true;
}

std::unique_ptr<PdfTextParagraph> PdfTextSegmenter::MakeParagraph(const PdfTextBlock& block,
                                                                  PdfParagraphGroup& group) const
{
    std::unique_ptr<PdfTextParagraph> paragraph(new PdfTextParagraph());
    for (std::unique_ptr<PdfTextLine>& line : group.lines)
        paragraph->AppendLine(line.release());
    group.lines.clear();
    paragraph->largeInitial = group.largeInitial;
    // Taken from the first two lines and signed: negative when they overlap, unlike the absolute
    // gap kept in the group.
    if (paragraph->GetLineCount() >= 2)
        paragraph->lineGap = paragraph->GetLine(0)->GetBBox().y0 - paragraph->GetLine(1)->GetBBox().y1;
    paragraph->UpdateBBox();
    // A new block's own empty paragraph does not count: it goes when the first one comes.
    const int count = block.GetParagraphCount();
    const bool holdsParagraph = count > 1 || (count == 1 && !block.GetParagraph(0)->IsEmpty());
    // The distance from the bottom of the block's last paragraph to the top of this one. It is
    // right only while the new paragraph is not yet in the block, so MakeParagraph must run before
    // AppendParagraph.
    paragraph->paragraphGap =
        holdsParagraph ? block.GetParagraph(count - 1)->GetBBox().y0 - paragraph->GetBBox().y1 : 0.0f;
    return paragraph;
}

void PdfTextSegmenter::MakeBlocks(ParagraphGroups& groups, const Separators& separators, Blocks& result)
{
    std::unique_ptr<PdfTextBlock> current;
    // The block's box while it grows; its paragraphs' boxes do not change, so the union is kept
    // here instead of walking every run of the block again for each paragraph.
    PdfRect box;
    auto close = [this, &current, &result]() {
        current->UpdateBBox();
        const PdfTextParagraph* first = current->GetParagraph(0);
        // A block of a single line gets no fixed rectangle. The box must be up to date first,
        // since both this step and the indents read GetRect.
        if (current->GetParagraphCount() >= 2 || (first && first->GetLineCount() >= 2))
            current->SetFixedRectUnrecorded(current->GetRect());
        SetParagraphIndents(*current);
        AppendBlock(std::move(current), result);
    };
    for (size_t i = 0; i < groups.size(); ++i) {
        const int index = static_cast<int>(i);
        if (current && !CanAddParagraph(groups, index, *current, box, result, separators))
            close();
        if (!current) {
            current.reset(new PdfTextBlock(m_page));
            box = PdfRect();
        }
        std::unique_ptr<PdfTextParagraph> paragraph = MakeParagraph(*current, *groups[i]);
        box = Union(box, paragraph->GetBBox());
        current->AppendParagraph(paragraph.release());
    }
    if (current)
        close();
}

bool PdfTextSegmenter::CanAddParagraph(const ParagraphGroups& groups, int index, const PdfTextBlock& block,
                                       const PdfRect& blockRect, const Blocks& result, const Separators& separators)
{
    if (index < 0 || static_cast<size_t>(index) >= groups.size() || block.GetParagraphCount() == 0)
        return false;
    const PdfParagraphGroup& g = *groups[static_cast<size_t>(index)];
    const PdfTextParagraph* lastParagraph = block.GetParagraph(block.GetParagraphCount() - 1);
    if (g.lines.empty() || !lastParagraph || lastParagraph->GetLineCount() == 0)
        return false;
    if (g.largeInitial || lastParagraph->largeInitial)
        return false;
    const PdfTextLine* firstLine = g.lines.front().get();
    const PdfTextLine* l = lastParagraph->GetLine(lastParagraph->GetLineCount() - 1);
    const PdfPageText* q = firstLine->GetFirstText();
    const PdfPageText* r = l->GetFirstText();
    if (!q || !r || !SameWriting(*r, *q))
        return false;
    const float h = Height(firstLine->GetBBox());
    const PdfRect lb = g.lines.back()->GetBBox();
    const PdfRect& b = blockRect;
    // The paragraph must start left of the block's right edge and reach below the top of the
    // block's last line.
    if (g.rect.x0 >= b.x1 || g.rect.y0 >= l->GetBBox().y1)
        return false;
    // From the bottom of the block to the top of the paragraph. It is negative when they overlap,
    // which passes this test.
    const float gapV = b.y0 - g.rect.y1;
    if (!Finite(h) || !Finite(gapV) || gapV > 2 * h)
        return false;
    // Left edges far apart are accepted for close text whose right edges agree, such as
    // right-aligned paragraphs. With h = 10 and left edges 50 apart, the gap may be at most 10 and
    // the right edges may differ by 40.
    if (std::fabs(b.x0 - g.rect.x0) > 4 * h) {
        if (gapV > h || std::fabs(b.x1 - g.rect.x1) > 4 * h)
            return false;
    }
    if (SeparatorBetween(separators, false, b, g.rect))
        return false;
    const PdfRect united = Union(b, g.rect);
    // A later group to the right that reaches above this one's last line belongs beside it.
    for (size_t j = static_cast<size_t>(index) + 1; j < groups.size(); ++j) {
        if (!Spend(1))
            return false;
        const PdfRect& other = groups[j]->rect;
        if (other.x0 > g.rect.x1 && other.y1 > lb.y1 && Intersects(other, united))
            return false;
    }
    // Finished blocks are tried from the newest back. The union is what the block would cover
    // after growing, so a paragraph is refused when another block lies partly in between, even if
    // neither part touches it.
    for (size_t k = result.size(); k-- > 0;) {
        if (!Spend(1))
            return false;
        // A block of another frame is compared where it stands in this one.
        const PdfTextBlock& other = *result[k];
        const PdfRect rect =
            other.GetFrame() == r->GetFrame() ? other.GetRect() : r->RotatedRectToFrame(other.ToRotated(other.GetRect()));
        if (Intersects(rect, united))
            return false;
    }
    return true;
}

void PdfTextSegmenter::SetParagraphIndents(PdfTextBlock& block)
{
    const PdfRect rect = block.GetRect();
    for (int p = 0; p < block.GetParagraphCount(); ++p) {
        PdfTextParagraph* paragraph = block.GetParagraph(p);
        // Measured from the paragraph's box, so its leftmost line sets the indent, not its first.
        // With the block at 50 and the paragraph at 62 the indent is 12; at a distance of 0 the
        // indent is left alone.
        const float d = paragraph->GetBBox().x0 - rect.x0;
        if (d > 0)
            paragraph->indent = d;
    }
}

// ---- Block makers ----

void PdfTextSegmenter::MakeRunBlocks(RunList& runs, Blocks& result) const
{
    for (std::unique_ptr<PdfPageText>& run : runs) {
        if (!run)
            continue;
        std::unique_ptr<PdfTextLine> line(new PdfTextLine());
        line->AppendRun(run.release());
        line->UpdateBBox();
        AppendLineBlock(m_page, std::move(line), result);
    }
    runs.clear();
}

void PdfTextSegmenter::MakeLineBlocks(LineGroups& groups, Blocks& result) const
{
    for (std::unique_ptr<PdfTextLineGroup>& group : groups) {
        AppendLineBlock(m_page, LineOf(*group), result);
    }
    groups.clear();
}

void PdfTextSegmenter::MakeParagraphBlocks(ParagraphGroups& groups, Blocks& result) const
{
    for (std::unique_ptr<PdfParagraphGroup>& group : groups) {
        std::unique_ptr<PdfTextBlock> block(new PdfTextBlock(m_page));
        // The block is still empty at this point, so the paragraph gap comes out as 0.
        std::unique_ptr<PdfTextParagraph> paragraph = MakeParagraph(*block, *group);
        const bool multiLine = paragraph->GetLineCount() >= 2;
        block->AppendParagraph(paragraph.release());
        block->UpdateBBox();
        // Edits of a paragraph of several lines wrap within what it covers now.
        if (multiLine)
            block->SetFixedRectUnrecorded(block->GetRect());
        AppendBlock(std::move(block), result);
    }
    groups.clear();
}

// ---- Rows ----

std::vector<PdfTextSegmenter::RunList> PdfTextSegmenter::BuildRows(RunList& runs)
{
    // Runs are taken in content order and compared with the pending row alone. A run that returns
    // to an earlier row therefore opens a new one, which the merge pass further down can unite
    // with it.
    std::vector<Row> rows;
    Row pending;
    auto store = [&rows, &pending]() {
        rows.push_back(std::move(pending));
        pending = Row();
    };
    for (size_t k = 0; k < runs.size(); ++k) {
        if (!runs[k])
            continue;
        RowItem item;
        item.vertical = runs[k]->IsVertical();
        item.origin = runs[k]->GetOrigin();
        item.box = runs[k]->GetBBox();
        item.index = k;
        const PdfRect& box = item.box;
        if (!HasArea(box))
            continue;
        if (item.vertical) {
            if (!pending.items.empty())
                store();
            pending.Add(item);
            store();
            continue;
        }
        if (pending.items.empty()) {
            pending.Add(item);
            continue;
        }
        // The run lies wholly below the pending row.
        if (pending.rect.y0 > box.y1) {
            store();
            pending.Add(item);
            continue;
        }
        const double v = std::min(Height(box), Height(pending.rect));
        const double baselineStep =
            std::fabs(static_cast<double>(pending.items.back().origin.y) - static_cast<double>(item.origin.y));
        // Baselines closer than a fifth of the smaller height put the run in the row at whatever
        // horizontal distance: with v = 10, anything under 2.
        if (0.2 * v > baselineStep) {
            pending.Add(item);
            continue;
        }
        // Off the baseline, the run must come within one height of the row's right or left end;
        // the two tests allow it to be added on either side.
        if (std::fabs(pending.rect.x1 - box.x0) > v && std::fabs(pending.rect.x0 - box.x1) > v) {
            store();
            pending.Add(item);
            continue;
        }
        // Tops or bottoms less than half a height apart are enough here, which takes in smaller
        // text set against larger.
        if (0.5 * v > std::fabs(static_cast<double>(pending.rect.y1) - box.y1) ||
            0.5 * v > std::fabs(static_cast<double>(pending.rect.y0) - box.y0)) {
            pending.Add(item);
            continue;
        }
        store();
        pending.Add(item);
    }
    if (!pending.items.empty())
        store();

    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return SortKey(a.rect.y1) > SortKey(b.rect.y1); });
    // A merged row passes its items down to the next one, whose box grows with them, so a chain of
    // close rows gathers in the lowest. The emptied rows are skipped when the result is built.
    for (size_t k = 0; k + 1 < rows.size(); ++k) {
        Row& t = rows[k];
        Row& u = rows[k + 1];
        if (t.rect.y0 > u.rect.y1)
            continue;
        const double v = std::min(Height(u.rect), Height(t.rect));
        bool merge = false;
        // When the upper row reaches below the lower one, their ends must lie within twice the
        // smaller height of each other. Otherwise the bottoms decide: with v = 10 they must be
        // less than 5 apart.
        if (t.rect.y0 < u.rect.y0)
            merge = std::fabs(t.rect.x1 - u.rect.x0) <= 2 * v || std::fabs(t.rect.x0 - u.rect.x1) <= 2 * v;
        else
            merge = 0.5 * v > std::fabs(static_cast<double>(t.rect.y0) - u.rect.y0);
        if (!merge)
            continue;
        u.items.insert(u.items.end(), t.items.begin(), t.items.end());
        u.rect = Union(u.rect, t.rect);
        t.items.clear();
    }
    // Sorted once here: a stable sort of each merged row gives the same order as sorting after
    // every merge.
    std::vector<RunList> result;
    for (Row& row : rows) {
        if (row.items.empty())
            continue;
        std::stable_sort(row.items.begin(), row.items.end(),
                         [](const RowItem& a, const RowItem& b) { return SortKey(a.box.x0) < SortKey(b.box.x0); });
        result.emplace_back();
        for (const RowItem& item : row.items)
            result.back().push_back(std::move(runs[item.index]));
    }
    // The runs moved into rows have left null pointers, removed here. Runs without area stay in
    // the caller's list.
    runs.erase(std::remove(runs.begin(), runs.end(), nullptr), runs.end());
    return result;
}

} // namespace folvane
