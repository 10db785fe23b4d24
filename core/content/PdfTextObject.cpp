/*
 * Holds a run of character codes and turns it into pen positions, boxes and the PDF operators that
 * show it. SetCharacters decodes bytes into codes, Layout measures and places them, and
 * WriteContent writes them out. A layout made for drawing may leave code points and character
 * boxes for later; a pending flag records this, and readers that need them go through
 * CompleteLayout. Edits reuse earlier measures while font, size and writing mode stay the same.
 * Blanks trimmed from the end are held aside and can still be written, until an edit of the
 * characters drops them.
 */
#include "content/PdfTextObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

#include "fz/FzFont.h"
#include "fz/FzGeometryMath.h"
#include "types/Geometry.h"
#include "content/PdfContentFormat.h"

namespace folvane {

PdfTextObject::PdfTextObject(PdfPageObjectHolder* holder) : PdfPageObject(holder) {}

PdfTextObject::PdfTextObject(const PdfTextObject& source)
    : PdfPageObject(source), m_chars(source.m_chars), m_heldBlanks(source.m_heldBlanks), m_origin(source.m_origin),
      m_madeByEditing(source.m_madeByEditing), m_rightToLeft(source.m_rightToLeft), m_advance(source.m_advance),
      m_layoutPending(source.m_layoutPending)
{
}

// Copies the characters [from, to) but not the held blanks, the advance or the pending flag, so
// callers finish the source's layout first. The matrix becomes the identity; CloneTail puts the
// source's back.
PdfTextObject::PdfTextObject(const PdfTextObject& source, int from, int to)
    : PdfPageObject(source), m_chars(source.m_chars.begin() + from, source.m_chars.begin() + to),
      m_origin(source.m_origin), m_madeByEditing(source.m_madeByEditing)
{
    SetMatrix(PdfMatrix());
}

PdfTextObject::~PdfTextObject() = default;

PdfTextObject* PdfTextObject::Clone(const PdfTextObject& source)
{
    return new PdfTextObject(source);
}

PdfTextObject* PdfTextObject::CloneTail(const PdfTextObject& source, int from)
{
    source.CompleteLayout();
    const int count = source.GetCharCount();
    from = std::clamp(from, 0, count);
    PdfTextObject* tail = new PdfTextObject(source, from, count);
    tail->SetMatrix(source.GetMatrix());
    // The copied characters keep the positions they had in the source, mirrored or not, so the
    // flag that tells how to read them goes along.
    tail->m_rightToLeft = source.m_rightToLeft;
    return tail;
}

PdfTextObject* PdfTextObject::CloneRange(const PdfTextObject& source, int from, int to)
{
    // Out-of-range bounds are clamped rather than trusted.
    source.CompleteLayout();
    const int count = source.GetCharCount();
    from = std::clamp(from, 0, count);
    to = std::clamp(to, from, count);
    return new PdfTextObject(source, from, to);
}

PdfTextChar PdfTextObject::GetChar(int index) const
{
    if (index < 0 || index >= GetCharCount())
        return PdfTextChar();
    CompleteLayout();
    return m_chars[static_cast<size_t>(index)];
}

// Both ends are included: from 2 to 4 gives three characters. A range that is not wholly inside
// the run gives an empty vector instead of being clamped.
std::vector<PdfTextChar> PdfTextObject::CopyChars(int from, int to) const
{
    const int count = GetCharCount();
    if (from < 0 || to < 0 || from >= count || to >= count || from > to)
        return {};
    CompleteLayout();
    return std::vector<PdfTextChar>(m_chars.begin() + from, m_chars.begin() + to + 1);
}

std::vector<PdfTextChar> PdfTextObject::TakeChars(int from, int to)
{
    std::vector<PdfTextChar> taken = CopyChars(from, to);
    if (!taken.empty()) {
        m_heldBlanks.clear();
        m_chars.erase(m_chars.begin() + from, m_chars.begin() + to + 1);
        // No character is new, so a range of 0 lets those that remain keep their measures and only
        // be placed again.
        UpdateLayoutAfterInsert(0, 0);
    }
    return taken;
}

// An index equal to the character count appends; a larger or negative one, or an empty list,
// changes nothing.
bool PdfTextObject::InsertChars(int index, const std::vector<PdfTextChar>& chars)
{
    if (index < 0 || chars.empty() || index > GetCharCount())
        return false;
    // The layout after the insert may read code points for the new characters alone, so those
    // already here must have theirs before it.
    CompleteLayout();
    m_heldBlanks.clear();
    m_chars.insert(m_chars.begin() + index, chars.begin(), chars.end());
    UpdateLayoutAfterInsert(static_cast<size_t>(index), chars.size());
    return true;
}

bool PdfTextObject::InsertChars(int index, const PdfTextChar& ch)
{
    if (index < 0 || index > GetCharCount())
        return false;
    CompleteLayout();
    m_heldBlanks.clear();
    m_chars.insert(m_chars.begin() + index, ch);
    UpdateLayoutAfterInsert(static_cast<size_t>(index), 1);
    return true;
}

void PdfTextObject::AppendChars(const std::vector<PdfTextChar>& chars)
{
    if (chars.empty())
        return;
    CompleteLayout();
    m_heldBlanks.clear();
    const size_t from = m_chars.size();
    m_chars.insert(m_chars.end(), chars.begin(), chars.end());
    UpdateLayoutAfterInsert(from, chars.size());
}

void PdfTextObject::AppendChars(const PdfTextChar& ch)
{
    CompleteLayout();
    m_heldBlanks.clear();
    m_chars.push_back(ch);
    UpdateLayoutAfterInsert(m_chars.size() - 1, 1);
}

namespace {

bool IsCjkCodePoint(int32_t u)
{
    return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x2E80 && u <= 0x2FFF) || u == 0x3005 || u == 0x3006 ||
           (u >= 0x3021 && u <= 0x3029) || (u >= 0x3031 && u <= 0x3035) || (u >= 0x3040 && u <= 0x9FBF) ||
           (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
           (u >= 0xFF66 && u <= 0xFF9D) || (u >= 0x20000 && u <= 0x2A6DF) || (u >= 0x2F800 && u <= 0x2FA1F);
}

bool IsRightToLeftCodePoint(int32_t u)
{
    return (u >= 0x0590 && u <= 0x05FF) || (u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) ||
           (u >= 0x08A0 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

// Letters of the left-to-right scripts, by block; digits, punctuation and symbols are not.
bool IsLeftToRightLetter(int32_t u)
{
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == 0x00AA || u == 0x00B5 || u == 0x00BA)
        return true;
    // The multiplication and division signs lie among these letters but give no direction.
    if (u >= 0x00C0 && u <= 0x02B8)
        return u != 0x00D7 && u != 0x00F7;
    return (u >= 0x0370 && u <= 0x058F) || (u >= 0x0900 && u <= 0x1FFF) || (u >= 0x2C00 && u <= 0x2DFF) ||
           (u >= 0x3040 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFB1C) || (u >= 0xFF21 && u <= 0xFF3A) ||
           (u >= 0xFF41 && u <= 0xFF5A) || (u >= 0xFF66 && u <= 0xFFDC) ||
           (u >= 0x10000 && u < 0x10800) || (u >= 0x11000 && u < 0x1E800) || (u >= 0x1F000 && u <= 0x10FFFF);
}

// The least room, in thousandths of the size, that makes an unmapped blank glyph a space.
constexpr float kUnmappedSpaceRoom = 100;

// A glyph without ink or code point that takes a word gap's room (its advance, or the gap
// after it) is the space the font left unmapped: it parts words as one. Its ink was measured
// when it was laid out; its code points are read just before.
void MarkUnmappedSpace(const PdfFont& font, bool vertical, PdfTextChar& c)
{
    if (!c.unicode.empty() || !c.blankGlyph)
        return;
    const PdfCharMetrics m = font.GetCharMetrics(c.code);
    // A negative adjustment widens the gap, so it adds room: width 0 with adjustment -250 leaves
    // 250 and passes, while width 250 with adjustment 200 leaves 50 and does not.
    const float room = std::fabs(static_cast<float>(vertical ? m.verticalAdvance : m.width)) - c.adjustment;
    // Glyph 0 is the font's missing-glyph shape, so a code that leads there is not taken for a
    // space.
    if (room >= kUnmappedSpaceRoom && font.CidToGlyph(font.CharCodeToCid(c.code)) > 0)
        c.unicode = {0x20};
}

// A factor of 0 would collapse the size; such a matrix scale is left out.
float NonZeroOr1(float v)
{
    return v != 0 ? v : 1.0f;
}

} // namespace

// A character mapped to several code points, or to none, is not blank.
bool PdfTextObject::IsBlankChar(const PdfTextChar& ch)
{
    return ch.unicode.size() == 1 && FzFont::IsSpaceCodePoint(ch.unicode[0]);
}

bool PdfTextObject::IsCjkChar(const PdfTextChar& ch)
{
    return ch.unicode.size() == 1 && IsCjkCodePoint(ch.unicode[0]);
}

// True for an object without characters, whereas StartsWithBlank and EndsWithBlank answer false
// for it.
bool PdfTextObject::IsBlank() const
{
    CompleteLayout();
    return std::all_of(m_chars.begin(), m_chars.end(), [](const PdfTextChar& c) { return IsBlankChar(c); });
}

bool PdfTextObject::StartsWithBlank() const
{
    CompleteLayout();
    return !m_chars.empty() && IsBlankChar(m_chars.front());
}

bool PdfTextObject::EndsWithBlank() const
{
    CompleteLayout();
    return !m_chars.empty() && IsBlankChar(m_chars.back());
}

bool PdfTextObject::StartsWithCjk() const
{
    CompleteLayout();
    return !m_chars.empty() && IsCjkChar(m_chars.front());
}

bool PdfTextObject::EndsWithCjk() const
{
    CompleteLayout();
    return !m_chars.empty() && IsCjkChar(m_chars.back());
}

// The size after both matrices: font size 12, a text matrix scale of 1 and an object scale of 2
// give 24. The sign of the font size is dropped.
float PdfTextObject::GetRenderedFontSize() const
{
    const PdfTextState& state = GetTextState();
    return std::fabs(state.GetFontSize()) * NonZeroOr1(MatrixScaleY(state.GetTextMatrix())) *
           NonZeroOr1(MatrixScaleY(GetMatrix()));
}

float PdfTextObject::GetRenderedFontWidth() const
{
    const PdfTextState& state = GetTextState();
    return std::fabs(state.GetFontSize()) * std::fabs(state.GetHorizontalScale()) *
           NonZeroOr1(MatrixScaleX(state.GetTextMatrix())) * NonZeroOr1(MatrixScaleX(GetMatrix()));
}

void PdfTextObject::TrimTrailingBlanks()
{
    if (GetTextState().GetFontRef().GetFontType() == 3)
        return;
    CompleteLayout();
    auto kept = m_chars.end();
    // Both tests are needed: a space code whose glyph has ink stays, and so does an inkless glyph
    // that maps to something other than a space.
    while (kept != m_chars.begin() && (kept - 1)->blankGlyph && IsBlankChar(*(kept - 1)))
        --kept;
    if (kept == m_chars.end())
        return;
    // Blanks held from an earlier trim stand after the ones taken now.
    m_heldBlanks.insert(m_heldBlanks.begin(), std::make_move_iterator(kept), std::make_move_iterator(m_chars.end()));
    m_chars.erase(kept, m_chars.end());
    UpdateLayout(1.0f);
}

// Pairs each string with the adjustment of the same index: "AB" and "C" with the single number
// -120 give B -120 and C 0. The runs only point into the strings, which must outlive the call.
void PdfTextObject::SetCharacters(const std::vector<std::string>& strings, const std::vector<float>& adjustments)
{
    std::vector<CodeRun> runs;
    runs.reserve(strings.size());
    for (size_t i = 0; i < strings.size(); ++i) {
        // A string without an adjustment gives its last character none; an empty one none at all.
        if (i >= adjustments.size() && strings[i].empty())
            continue;
        runs.push_back(CodeRun{reinterpret_cast<const unsigned char*>(strings[i].data()), strings[i].size(),
                               i < adjustments.size() ? adjustments[i] : 0.0f});
    }
    SetCharacters(runs);
}

// Replaces the characters without laying them out, so positions and boxes are not valid until a
// layout runs. Without a loaded font the codes cannot be told apart, and the object stays empty.
void PdfTextObject::SetCharacters(const std::vector<CodeRun>& runs)
{
    m_chars.clear();
    m_heldBlanks.clear();
    // The old measures belong to characters that are gone; clearing this makes the next edit
    // measure the whole run.
    m_measured = false;
    m_layoutPending = false;
    const PdfFont& font = GetTextState().GetFontRef();
    if (!font.IsLoaded())
        return;
    // A simple font's code is one byte; a composite font's usually two.
    size_t bytes = 0;
    for (const CodeRun& run : runs)
        bytes += run.length;
    const int type = font.GetFontType();
    m_chars.reserve(type == 5 || type == 6 ? bytes / 2 : bytes);
    for (const CodeRun& run : runs) {
        const unsigned char* p = run.bytes;
        const unsigned char* end = p + run.length;
        while (p < end) {
            uint32_t code = 0;
            int used = font.DecodeCharCode(p, end, &code);
            // A code the font cannot decode still uses up one byte, or the loop would not end.
            if (used <= 0)
                used = 1;
            PdfTextChar c;
            c.code = code;
            c.codeLength = used;
            m_chars.push_back(std::move(c));
            // The step is capped at the bytes left, so a code cut off at the end of the run cannot
            // carry the pointer past it.
            p += std::min<ptrdiff_t>(used, end - p);
        }
        // The number belongs to the last character made so far, even when this run is empty;
        // before the first character there is nothing to hold it.
        if (!m_chars.empty())
            m_chars.back().adjustment = run.adjustment;
    }
}

void PdfTextObject::SetMadeByEditing(bool made)
{
    m_madeByEditing = made;
}

// Gives the position in typed order, undoing the mirroring of a right-to-left run: with an advance
// of 30, a character 10 wide mirrored to 20 answers 30 - 20 - 10 = 0. An index outside the run
// answers 0.
float PdfTextObject::GetPenPosition(int index) const
{
    if (index < 0 || index >= GetCharCount())
        return 0;
    const PdfTextChar& c = m_chars[static_cast<size_t>(index)];
    return m_rightToLeft ? m_advance - c.position - c.advance : c.position;
}

// One left-to-right letter settles it as false, and digits or punctuation alone are not enough for
// true. Code points must have been read before, as unmapped characters have no say.
bool PdfTextObject::WantsRightToLeft() const
{
    bool rightToLeft = false;
    for (const PdfTextChar& c : m_chars) {
        for (int32_t u : c.unicode) {
            if (IsLeftToRightLetter(u))
                return false;
            rightToLeft = rightToLeft || IsRightToLeftCodePoint(u);
        }
    }
    return rightToLeft;
}

// Without the layout, the bounding box and character boxes still describe the old origin.
void PdfTextObject::SetOrigin(const PdfPoint& origin, bool layout)
{
    m_origin = origin;
    if (layout)
        UpdateLayout(1.0f);
}

namespace {
// Counts characters measured by all text objects of the process. Relaxed order is enough, as no
// other data is published through it.
std::atomic<uint64_t> g_measures{0};
} // namespace

uint64_t PdfTextObject::GetMeasureCount()
{
    return g_measures.load(std::memory_order_relaxed);
}

// Names what the stored glyph boxes and advances depend on. Character spacing, word spacing and
// the matrices are absent because every layout applies them afresh.
PdfTextObject::MeasureKey PdfTextObject::CurrentMeasureKey() const
{
    const PdfTextState& state = GetTextState();
    const PdfFont& font = state.GetFontRef();
    return MeasureKey{font.IsLoaded() ? static_cast<const void*>(font.GetLibraryFont()) : nullptr,
                      state.GetFontSize(), state.IsVertical()};
}

void PdfTextObject::UpdateLayoutAfterInsert(size_t from, size_t count)
{
    // A long run costs its arithmetic on each keystroke, not a font lookup per character.
    if (m_measured && m_measureKey == CurrentMeasureKey())
        Layout(1.0f, from, from + count);
    else
        UpdateLayout(1.0f);
}

// The scale multiplies only the returned move of horizontal text; positions and boxes are computed
// without it.
PdfPoint PdfTextObject::UpdateLayout(float scale)
{
    return Layout(scale, 0, m_chars.size());
}

PdfPoint PdfTextObject::LayOutForDrawing(float scale)
{
    // Typed right-to-left runs are placed by their letters.
    return Layout(scale, 0, m_chars.size(), m_madeByEditing);
}

// Runs from const readers, yet writes code points, positions and boxes into the object, hence the
// cast below.
void PdfTextObject::CompleteLayout() const
{
    if (!m_layoutPending)
        return;
    // The measures the drawing's layout took stay; the code points are read now, and the
    // layout over those measures fills the character boxes.
    PdfTextObject* self = const_cast<PdfTextObject*>(this);
    const PdfFont& font = GetTextState().GetFontRef();
    if (font.IsLoaded()) {
        const bool vertical = GetTextState().IsVertical();
        for (PdfTextChar& c : self->m_chars) {
            self->MapCodePoints(font, c);
            MarkUnmappedSpace(font, vertical, c);
        }
    }
    // The empty range asks the font for no measures, which is why the code points are read in the
    // loop above and not by Layout.
    self->Layout(1.0f, 0, 0, true);
}

void PdfTextObject::MapCodePoints(const PdfFont& font, PdfTextChar& c)
{
    std::vector<int32_t> mapped = font.CharCodeToUnicode(c.code);
    // A no-break space drawn with the space glyph stays the character it was typed as.
    const bool noBreak = c.unicode.size() == 1 && c.unicode[0] == 0x00A0 && mapped.size() == 1 && mapped[0] == 0x20;
    if (!noBreak)
        c.unicode = std::move(mapped);
}

// Measures only the characters in [from, to) and places all of them. The others must hold a glyph
// box and advance from a layout under the same measure key. Returns how far the run moves the pen,
// before horizontal scaling and the matrices.
PdfPoint PdfTextObject::Layout(float scale, size_t from, size_t to, bool withText)
{
    m_layoutPending = !withText;
    // Reset first, so that a return for a missing font or an empty run leaves an empty box and no
    // claim to valid measures.
    m_measured = false;
    SetBBox(PdfRect());
    m_rightToLeft = false;
    m_advance = 0;
    const PdfTextState& state = GetTextState();
    const PdfFont& font = state.GetFontRef();
    if (!font.IsLoaded() || m_chars.empty())
        return PdfPoint{0, 0};

    const float fs = state.GetFontSize();
    const float tc = state.GetCharSpacing();
    const float tw = state.GetWordSpacing();
    const bool vertical = state.IsVertical();
    float pos = 0;
    float xmin = 10000, xmax = -10000, ymin = 10000, ymax = -10000;
    const size_t n = m_chars.size();
    size_t measured = 0;
    for (size_t i = 0; i < n; ++i) {
        PdfTextChar& c = m_chars[i];
        c.box = PdfRect();
        c.position = pos;
        const bool measure = i >= from && i < to;
        if (measure) {
            ++measured;
            if (withText)
                MapCodePoints(font, c);
            bool blank = c.blankGlyph;
            c.glyphBox = font.GetCharBBox(c.code, true, &blank);
            c.blankGlyph = blank;
            const PdfCharMetrics m = font.GetCharMetrics(c.code);
            if (vertical) {
                // Kept moved by the vertical origin, as a later layout reuses it.
                c.glyphBox.Translate(-m.verticalOriginX / 1000.0f, -m.verticalOriginY / 1000.0f);
                // Font metrics are in thousandths of the size: an advance of 500 at size 12
                // becomes 6.
                c.advance = m.verticalAdvance * fs / 1000.0f;
            } else {
                c.advance = m.width * fs / 1000.0f;
            }
            if (withText)
                MarkUnmappedSpace(font, vertical, c);
        }
        float advance = c.advance;
        if (!vertical) {
            const PdfRect& g = c.glyphBox;
            // Across the line the extremes stay in glyph units and are multiplied by the size
            // after the loop; along the line they already include it, because the pen position is
            // added to them.
            ymin = std::min({ymin, g.y0, g.y1});
            ymax = std::max({ymax, g.y0, g.y1});
            const float a0 = fs * g.x0 + pos;
            const float a1 = fs * g.x1 + pos;
            xmin = std::min({a0, a1, i == 0 ? pos : xmin});
            xmax = std::max({a0, a1, xmax});
            pos += advance;
            if (i + 1 == n && advance > std::fabs(g.x1 - g.x0))
                xmax = std::max(xmax, pos);
        } else {
            const PdfRect& g = c.glyphBox;
            xmin = std::min({xmin, g.x0, g.x1});
            xmax = std::max({xmax, g.x0, g.x1});
            ymin = std::min({ymin, fs * g.y0 + pos, fs * g.y1 + pos});
            ymax = std::max({ymax, fs * g.y0 + pos, fs * g.y1 + pos});
            pos += advance;
        }
        // Word spacing goes by the code, not by what the character means: only a one-byte 32 gets
        // it, so a two-byte code 0x0020 does not.
        if (c.code == 32 && c.codeLength == 1)
            pos += tw;
        pos += tc;
        // A positive number pulls the next character back: 250 at size 12 takes 3 off the
        // position. The last character's number has nothing to move inside the run and stays out
        // of the advance.
        if (i + 1 < n && c.adjustment != 0)
            pos -= c.adjustment * fs / 1000.0f;
    }
    m_advance = pos;
    g_measures.fetch_add(measured, std::memory_order_relaxed);

    // Typed right-to-left text keeps its codes in typed order and mirrors the pen positions
    // inside the run's advance, so that the run takes the same room on its line.
    if (!vertical && m_madeByEditing && fs != 0 && std::isfinite(pos) && WantsRightToLeft()) {
        m_rightToLeft = true;
        xmin = std::min(0.0f, pos);
        xmax = std::max(0.0f, pos);
        for (PdfTextChar& c : m_chars) {
            // With an advance of 30, characters at 0 (10 wide) and 10 (20 wide) move to 20 and 0.
            c.position = pos - c.position - c.advance;
            xmin = std::min({xmin, fs * c.glyphBox.x0 + c.position, fs * c.glyphBox.x1 + c.position});
            xmax = std::max({xmax, fs * c.glyphBox.x0 + c.position, fs * c.glyphBox.x1 + c.position});
        }
    }

    PdfPoint result;
    if (!vertical) {
        ymin *= fs;
        ymax *= fs;
        result = PdfPoint{pos * scale, 0};
    } else {
        xmin *= fs;
        xmax *= fs;
        result = PdfPoint{0, pos};
    }
    // A negative font size swaps the extremes, so they are put in order again before the
    // transform.
    const PdfRect r{std::min(xmin, xmax), std::min(ymin, ymax), std::max(xmin, xmax), std::max(ymin, ymax)};

    // Horizontal scaling applies first, then the text matrix, then the object's. The translation
    // they produce is replaced by the origin, which is already in the holder's space.
    PdfMatrix layout = FzGeometryMath::Concat(
        FzGeometryMath::Concat(PdfMatrix{state.GetHorizontalScale(), 0, 0, 1, 0, 0}, state.GetTextMatrix()), GetMatrix());
    layout.e = m_origin.x;
    layout.f = m_origin.y;

    PdfRect box = FzGeometryMath::TransformRect(r, layout);
    if (withText)
        UpdateCharBoxes(r, layout, vertical);
    if (state.IsStroked()) {
        // Half of the line lies outside the outline, so a width of 2 grows the box by 1 on each
        // side.
        const float half = GetStrokeState().GetLineWidth() / 2;
        box.x0 -= half;
        box.y0 -= half;
        box.x1 += half;
        box.y1 += half;
    }
    SetBBox(box);
    m_measured = true;
    // Recorded together with the flag, so that a later edit can tell whether the stored measures
    // still fit the font state.
    m_measureKey = CurrentMeasureKey();
    return result;
}

// Boxes follow the pen's advance rather than the ink, so a space has one too, and all share the
// run's extent across the line. Needs final positions, after any mirroring.
void PdfTextObject::UpdateCharBoxes(const PdfRect& r, const PdfMatrix& layout, bool vertical)
{
    for (PdfTextChar& c : m_chars) {
        // An advance can be negative, as it usually is in vertical writing, so the ends are
        // sorted.
        const float lo = std::min(c.position, c.position + c.advance);
        const float hi = std::max(c.position, c.position + c.advance);
        // Vertical characters follow each other down the y axis, across the run's width.
        const PdfRect span = vertical ? PdfRect{r.x0, lo, r.x1, hi} : PdfRect{lo, r.y0, hi, r.y1};
        c.box = FzGeometryMath::TransformRect(span, layout);
    }
}

// The q and Q pair keeps the clip, matrix and colors set here from reaching the next object. An
// object left with nothing but held blanks is still written; mode 7 text, which only adds to the
// clip, paints nothing and is skipped.
void PdfTextObject::WriteContent(std::ostream& out) const
{
    if ((m_chars.empty() && m_heldBlanks.empty()) || GetTextState().GetRenderMode() == 7)
        return;
    out << "q ";
    WriteClip(out);
    const PdfMatrix m = WriteExtGStates(out);
    WriteObjectTransform(out, m);
    out << " BT ";
    // A sequence the content opened inside BT around this text alone (an ActualText span)
    // stays inside it: readers take the replacement text from there.
    WriteBeginMarks(out);
    WriteColors(out);
    WriteStrokeState(out);
    WriteTextState(out);
    WriteTextShowing(out);
    WriteEndMarks(out);
    out << " ET Q\n";
}

void PdfTextObject::WriteTextShowing(std::ostream& out) const
{
    const PdfTextState& state = GetTextState();
    // Takes the origin from the holder's space back to text space by undoing the object's matrix
    // first, then the text matrix. With an identity object matrix and a text matrix that only
    // scales by 2, (100, 50) is written as 50 25.
    const PdfMatrix back = FzGeometryMath::Concat(FzGeometryMath::Invert(GetMatrix()),
                                                  FzGeometryMath::Invert(state.GetTextMatrix()));
    PdfPoint t = FzGeometryMath::TransformPoint(m_origin, back);
    const size_t n = m_chars.size();
    // Right to left the pen starts at the first glyph and each number moves it back to the
    // next one, ending at the run's advance as a left-to-right run would.
    const float fs = state.GetFontSize();
    const bool rightToLeft = m_rightToLeft && n > 0 && fs != 0;
    // The held blanks follow the characters with their own codes and numbers; right to left
    // the numbers above end the run at its advance, and the blanks are left out.
    const size_t total = rightToLeft ? n : n + m_heldBlanks.size();
    // Positions are kept before horizontal scaling, but the TD operand is not scaled by it, so the
    // offset is multiplied here.
    if (rightToLeft)
        t.x += m_chars[0].position * state.GetHorizontalScale();
    out << " ";
    PdfContentFormat::WriteReal(out, t.x);
    out << " ";
    PdfContentFormat::WriteReal(out, t.y);
    out << " TD ";
    out << " [";
    bool open = false;
    for (size_t i = 0; i < total; ++i) {
        const PdfTextChar& c = i < n ? m_chars[i] : m_heldBlanks[i - n];
        if (!open) {
            out << "(";
            open = true;
        }
        const int length = std::clamp<int>(c.codeLength, 1, 4);
        // Bytes go out highest first, the reverse of how the code was put together: 0x0041 with
        // length 2 gives 00 41.
        for (int k = length - 1; k >= 0; --k) {
            const char byte = static_cast<char>((c.code >> (8 * k)) & 0xFF);
            switch (byte) {
            case '(': case ')': case '\\':
                out.put('\\');
                out.put(byte);
                break;
            case '\n':
                out.write("\\n", 2);
                break;
            // A raw carriage return inside a PDF string is read back as a line feed, which would
            // change the code.
            case '\r':
                out.write("\\r", 2);
                break;
            default:
                out.put(byte);
                break;
            }
        }
        const bool last = i + 1 == total;
        float adjustment = c.adjustment;
        if (rightToLeft) {
            // Where a reader's pen stands after showing this glyph, spacing included, since the
            // number has to cancel that as well.
            float shown = c.position + c.advance + state.GetCharSpacing();
            if (c.code == 32 && c.codeLength == 1)
                shown += state.GetWordSpacing();
            const float target = last ? m_advance : m_chars[i + 1].position;
            // At size 10, glyphs at 20 (10 wide) and 0 (20 wide) without spacing get (30 - 0) *
            // 100 = 3000, then (20 - 30) * 100 = -1000, which ends at the advance of 30.
            adjustment = (shown - target) * 1000.0f / fs;
            if (!std::isfinite(adjustment))
                adjustment = 0;
        }
        // A number has to stand between strings, so it closes the open one and the next character
        // starts another: A with -120 before B gives (A)-120(B). Characters without a number share
        // a string.
        if (adjustment != 0) {
            out << ")";
            PdfContentFormat::WriteReal(out, adjustment);
            open = false;
        }
    }
    if (open)
        out << ")";
    out << "] TJ ";
}

} // namespace folvane
