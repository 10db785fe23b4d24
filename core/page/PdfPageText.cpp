/*
 * Presents a run of text on a page as an element over a text object, or, when m_space is set, as a
 * virtual space with its own box, font, size and colour and no object behind it. Queries therefore
 * branch on m_space or on a missing text object. Text objects keep positions in holder space, and
 * results such as GetCharBox and GetOrigin are converted to page space. Glyph edits change the
 * object's characters and then call Touched, which refits the decoration lines and marks the
 * holders modified. While detached, the element owns the object through m_detached; Attach hands
 * it to the holder.
 */
#include "page/PdfPageText.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/PdfPageObjectHolder.h"
#include "content/PdfTextChar.h"
#include "content/PdfTextObject.h"
#include "content/PdfTextState.h"
#include "fz/FzGeometryMath.h"
#include "page/PdfPage.h"
#include "page/PdfPagePath.h"
#include "text/PdfTextLine.h"

namespace folvane {

namespace {

// Tests the middle of the box, edges included, so it still gives an answer for a box without width
// or height. A box from 0 to 10 has its centre at 5 and counts as inside a rect that begins
// exactly at 5.
bool CentreInside(const PdfRect& box, const PdfRect& rect)
{
    const float cx = (box.x0 + box.x1) * 0.5f;
    const float cy = (box.y0 + box.y1) * 0.5f;
    return cx >= rect.x0 && cx <= rect.x1 && cy >= rect.y0 && cy <= rect.y1;
}

// Text space to holder space without the translation: the characters' layout matrix.
PdfMatrix LinearLayout(const PdfTextObject& text)
{
    // Horizontal scale comes first, then the text matrix, then the object's matrix. The
    // translation is dropped because callers use the result on offsets: with it, the object's
    // position would be added a second time to an origin that already holds it.
    const PdfTextState& state = text.GetTextState();
    PdfMatrix m = FzGeometryMath::Concat(
        FzGeometryMath::Concat(PdfMatrix{state.GetHorizontalScale(), 0, 0, 1, 0, 0}, state.GetTextMatrix()),
        text.GetMatrix());
    m.e = 0;
    m.f = 0;
    return m;
}

// The holder-space offset of a position along the writing direction.
PdfPoint AlongRun(const PdfTextObject& text, float position)
{
    // A position is a single number measured from the run's start. It goes on the y axis for
    // vertical writing and on the x axis otherwise, before the matrix turns and scales it. Callers
    // add the result to the object's origin.
    const PdfPoint v = text.GetTextState().IsVertical() ? PdfPoint{0, position} : PdfPoint{position, 0};
    return FzGeometryMath::TransformPoint(v, LinearLayout(text));
}

} // namespace

PdfTextObject* PdfPageText::GetTextObject() const
{
    // Null both for a missing object and for one that is not text. A virtual space is built over a
    // null object, so methods that test this result handle it without looking at m_space.
    PdfPageObject* object = GetPageObject();
    return object ? object->AsText() : nullptr;
}

int PdfPageText::GetCharCount() const
{
    // A virtual space counts as one character, so code that walks character indices treats it like
    // a one-letter run.
    if (m_space)
        return 1;
    const PdfTextObject* text = GetTextObject();
    return text ? text->GetCharCount() : 0;
}

PdfRect PdfPageText::GetCharBox(int index) const
{
    // The index is not checked for a virtual space: its one box answers for whatever is asked.
    if (m_space)
        return m_space->box;
    const PdfTextObject* text = GetTextObject();
    if (!text || index < 0 || index >= text->GetCharCount())
        return PdfRect();
    return ObjectRectToPage(text->GetChars()[static_cast<size_t>(index)].box);
}

// ---- The element: construction, queries, glyphs, decorations ----

namespace {

// Length of the matrix's second row: how much it scales heights.
float RowScale(const PdfMatrix& m)
{
    // For a matrix with c = 3 and d = 4 the result is 5. Using both values keeps the scale right
    // for a rotated matrix, where d alone may be 0.
    return std::sqrt(m.c * m.c + m.d * m.d);
}

bool IsUsableDivisor(float v)
{
    // Guards the divisions by a holder scale, so that a collapsed or broken matrix leaves the size
    // as it was instead of turning it into infinity or NaN.
    return v != 0 && std::isfinite(v);
}

PdfRect BoxOfCorners(const PdfPoint& corner0, const PdfPoint& corner1)
{
    return PdfRect{corner0.x, corner0.y, corner1.x, corner1.y};
}

} // namespace

PdfPageText::PdfPageText(PdfPage* page, PdfPageObjectHolder* holder, const PdfPoint& origin,
                         const PdfPoint& corner0, const PdfPoint& corner1)
    : PdfPageElement(page, static_cast<PdfPageObject*>(nullptr))
{
    // Sets the geometry and leaves font and size to the caller. CreateVirtualSpace fills them in,
    // while Clone overwrites the whole structure.
    m_space = new VirtualSpace();
    m_space->holder = holder;
    m_space->origin = origin;
    m_space->box = BoxOfCorners(corner0, corner1);
}

PdfPageText* PdfPageText::CreateVirtualSpace(PdfPage* page, PdfPageObjectHolder* holder, const PdfFont& font,
                                             const PdfPoint& origin, const PdfPoint& corner0,
                                             const PdfPoint& corner1, float size)
{
    auto* space = new PdfPageText(page, holder, origin, corner0, corner1);
    space->m_space->font = font;
    space->m_space->fontSize = size;
    return space;
}

// Makes an empty text object for typing, owned by the element through m_detached until Attach puts
// it into the holder. The size asked for is the size on the page, so the scale of a form is
// divided out here; GetRenderedFontSize multiplies it back in.
PdfPageText* PdfPageText::CreateWithNewObject(PdfPage* page, PdfPageObjectHolder* holder, const PdfFont& font,
                                              float size)
{
    if (!holder)
        return nullptr;
    // Written as a negated comparison so that NaN is caught together with zero and negative sizes.
    if (!(size > 0) || !std::isfinite(size))
        size = 1;
    std::unique_ptr<PdfTextObject> text(new PdfTextObject(holder));
    PdfTextState& state = text->GetTextState();
    state.SetFont(font);
    if (holder->IsPage()) {
        // On a turned page the text matrix is rotated by the page's own angle, for example by 90,
        // so that the typed text goes with the turn the page is shown with.
        const int rotate = holder->AsPage()->GetRotate();
        if (rotate != 0)
            state.SetTextMatrix(FzGeometryMath::Rotation(static_cast<float>(rotate)));
    } else {
        PdfMatrix m;
        PdfPageObjectHolder::ConcatPageMatrixWithAnnot(holder, m);
        const float scale = RowScale(m);
        // With a form that doubles heights, a wanted size of 12 is stored as 6 and comes out as 12
        // on the page.
        if (IsUsableDivisor(scale))
            size /= scale;
        // A form that only scales, possibly mirrored: mirror the text back so that it reads
        // upright. Rotated or sheared forms keep the plain text matrix.
        if (m.b == 0 && m.c == 0) {
            // With a = -1 and d = 1 the text matrix becomes (-1, 0, 0, 1), and the two mirrorings
            // along x cancel out.
            const float sx = m.a < 0 ? -1.0f : 1.0f;
            const float sy = m.d < 0 ? -1.0f : 1.0f;
            if (sx < 0 || sy < 0)
                state.SetTextMatrix(PdfMatrix{sx, 0, 0, sy, 0, 0});
        }
    }
    // Checked again because the division by a very small or very large scale can overflow to
    // infinity or sink to zero.
    if (!std::isfinite(size) || size == 0)
        size = 1;
    state.SetFontSize(size);
    // Typed text: right-to-left runs lay out right to left.
    text->SetMadeByEditing(true);
    // The element is built while the unique_ptr still holds the object, and the ownership moves to
    // m_detached only afterwards, so the object has one owner at each step.
    auto* element = new PdfPageText(page, text.get());
    element->m_detached = text.release();
    return element;
}

// Builds a virtual space that fills the gap between two runs, or returns null when the gap is
// under 1 unit. With the left box ending at 100 and the right one starting at 104, it spans 100 to
// 104 and is as tall as both boxes together. Font, size and baseline come from the right run,
// colour and style flags from the left. The caller owns the result.
PdfPageText* PdfPageText::CreateGapSpace(const PdfPageText& left, const PdfPageText& right)
{
    const PdfRect l = left.GetBBox();
    const PdfRect r = right.GetBBox();
    const float gap = r.x0 - l.x1;
    // Also refuses a NaN gap.
    if (!(gap >= 1) || !std::isfinite(gap))
        return nullptr;
    const PdfPoint origin{l.x1, right.GetOrigin().y};
    const PdfPoint corner0{l.x1, std::min(l.y0, r.y0)};
    const PdfPoint corner1{r.x0, std::max(l.y1, r.y1)};
    PdfPageText* space = CreateVirtualSpace(right.GetPage(), right.GetHolder(), right.GetFont(), origin, corner0,
                                            corner1, right.GetRenderedFontSize());
    // Remembers the right run's object as a neighbour. Attach of a virtual space puts nothing into
    // the holder, so the pointer is not used there.
    space->m_anchor = right.GetTextObject();
    left.GetColorRGB(&space->m_space->color[0], &space->m_space->color[1], &space->m_space->color[2]);
    space->m_bold = left.m_bold;
    space->m_italic = left.m_italic;
    space->m_underline = left.m_underline;
    space->m_strikeOut = left.m_strikeOut;
    return space;
}

// Copies the element together with what it shows. A copied text object starts out detached and
// owned by the copy, and the content does not change until Attach is called on it. Null when there
// is neither a virtual space nor a text object.
PdfPageText* PdfPageText::Clone() const
{
    PdfPageText* copy = nullptr;
    if (m_space) {
        // The zero corners are placeholders: the assignment below replaces the whole structure,
        // box included.
        copy = new PdfPageText(GetPage(), m_space->holder, m_space->origin, PdfPoint{0, 0}, PdfPoint{0, 0});
        *copy->m_space = *m_space;
    } else {
        PdfTextObject* text = GetTextObject();
        if (!text)
            return nullptr;
        PdfTextObject* object = PdfTextObject::Clone(*text);
        copy = new PdfPageText(GetPage(), object);
        copy->m_detached = object;
        // Anchoring to the original makes Attach insert the copy directly after it, as long as the
        // original is still in the holder.
        copy->m_anchor = text;
        copy->m_superscriptOffset = m_superscriptOffset;
        copy->m_subscriptOffset = m_subscriptOffset;
        if (m_underlineLine)
            copy->m_underlineLine = PdfPagePath::CreateCopy(*m_underlineLine);
        if (m_strikeOutLine)
            copy->m_strikeOutLine = PdfPagePath::CreateCopy(*m_strikeOutLine);
    }
    copy->m_bold = m_bold;
    copy->m_italic = m_italic;
    copy->m_underline = m_underline;
    copy->m_strikeOut = m_strikeOut;
    copy->m_superscript = m_superscript;
    copy->m_subscript = m_subscript;
    copy->SetRunStyle(GetRunStyle());
    return copy;
}

PdfRect PdfPageText::GetBBox() const
{
    return m_space ? m_space->box : PdfPageElement::GetBBox();
}

PdfPageObjectHolder* PdfPageText::GetHolder() const
{
    return m_space ? m_space->holder : PdfPageElement::GetHolder();
}

void PdfPageText::SetInEdit()
{
    PdfTextObject* text = GetTextObject();
    if (!text)
        return;
    text->SetInEdit(true);
    if (m_underlineLine)
        m_underlineLine->SetInEdit();
    if (m_strikeOutLine)
        m_strikeOutLine->SetInEdit();
}

void PdfPageText::ClearInEdit()
{
    PdfTextObject* text = GetTextObject();
    if (!text)
        return;
    text->SetInEdit(false);
    if (m_underlineLine)
        m_underlineLine->ClearInEdit();
    if (m_strikeOutLine)
        m_strikeOutLine->ClearInEdit();
}

bool PdfPageText::IsInEdit() const
{
    const PdfTextObject* text = GetTextObject();
    return text && text->IsInEdit();
}

PdfRect PdfPageText::GetRangeBox(int from, int to) const
{
    // Clamping lets callers pass a generous range: -3 to 99 on a run of five characters becomes 0
    // to 4. On an empty run the end becomes -1, the loop does not run and the box stays as
    // constructed.
    if (m_space)
        return m_space->box;
    if (to < from)
        return PdfRect();
    // Only indices that name characters add to the union.
    from = std::max(from, 0);
    to = std::min(to, GetCharCount() - 1);
    PdfRect box;
    for (int i = from; i <= to; ++i)
        box = FzGeometryMath::UnionRect(box, GetCharBox(i));
    return box;
}

float PdfPageText::GetFontHeight() const
{
    if (m_space)
        return std::fabs(m_space->box.y1 - m_space->box.y0);
    const PdfTextObject* text = GetTextObject();
    if (!text)
        return 0;
    // The height comes from the font's bounding box and not from the glyphs in the run, so it does
    // not change while characters are typed or erased. A box height of 1.2 at a rendered size of
    // 10 gives 12.
    const PdfRect bbox = text->GetTextState().GetFontRef().GetBBox();
    const float height = std::fabs((bbox.y1 - bbox.y0) * GetRenderedFontSize());
    return std::isfinite(height) ? height : 0;
}

PdfMatrix PdfPageText::GetRenderMatrix() const
{
    // Six zeros mean that nothing has been computed yet. The first call fills m_renderMatrix and
    // later calls return that value, even after the run has changed; GetCurrentRenderMatrix
    // computes it anew each time.
    const PdfMatrix& m = m_renderMatrix;
    if (m.a == 0 && m.b == 0 && m.c == 0 && m.d == 0 && m.e == 0 && m.f == 0)
        m_renderMatrix = GetCurrentRenderMatrix();
    return m_renderMatrix;
}

PdfMatrix PdfPageText::GetCurrentRenderMatrix() const
{
    // Maps a glyph to the shown page in a fixed order: font size and horizontal scale, text
    // matrix, object matrix, then the holder's matrix and the page's rotation. Matrix products do
    // not commute, so a step put elsewhere would be scaled or turned wrongly.
    const PdfTextObject* text = GetTextObject();
    if (m_space || !text)
        return PdfMatrix();
    const PdfTextState& state = text->GetTextState();
    const float size = state.GetFontSize();
    // Glyph origin at the text origin, which the object keeps in holder space; the text
    // matrix's own translation is already in it.
    PdfMatrix m = FzGeometryMath::Concat(FzGeometryMath::Concat(PdfMatrix{size * state.GetHorizontalScale(), 0, 0,
                                                                          size, 0, 0},
                                                                state.GetTextMatrix()),
                                         text->GetMatrix());
    m.e = text->GetOrigin().x;
    m.f = text->GetOrigin().y;
    m = FzGeometryMath::Concat(m, GetHolderMatrix());
    if (const PdfPage* page = GetPage())
        m = FzGeometryMath::Concat(m, page->GetRotatedMatrix());
    return m;
}

bool PdfPageText::IsHorizontal() const
{
    // The first row is the direction of the baseline, and a / length is the cosine of its angle.
    // The limit of 0.999 allows about 2.5 degrees of tilt; text running backwards has a negative
    // cosine and fails.
    const PdfMatrix m = GetCurrentRenderMatrix();
    const float length = std::sqrt(m.a * m.a + m.b * m.b);
    return length > 0 && std::isfinite(length) && m.a / length >= 0.999f;
}

bool PdfPageText::IsVertical() const
{
    if (m_space)
        return m_space->font.IsVertical();
    const PdfTextObject* text = GetTextObject();
    return text && text->GetTextState().IsVertical();
}

// One character can carry several code points, as a ligature does, or none, so the result need not
// have as many entries as the range has characters. A virtual space gives a single 32, the space
// character.
std::vector<int32_t> PdfPageText::GetCodePoints(int from, int to) const
{
    if (m_space)
        return {32};
    const PdfTextObject* text = GetTextObject();
    if (!text)
        return {};
    std::vector<int32_t> codePoints;
    for (const PdfTextChar& c : text->CopyChars(from, to))
        codePoints.insert(codePoints.end(), c.unicode.begin(), c.unicode.end());
    return codePoints;
}

bool PdfPageText::IsBlank() const
{
    // An element without a text object counts as blank here, whereas IsBlankAt, StartsWithBlank
    // and EndsWithBlank return false for it.
    const PdfTextObject* text = GetTextObject();
    return m_space || !text || text->IsBlank();
}

bool PdfPageText::IsBlankAt(int index) const
{
    if (m_space)
        return true;
    const PdfTextObject* text = GetTextObject();
    return text && index >= 0 && index < text->GetCharCount() &&
           PdfTextObject::IsBlankChar(text->GetChars()[static_cast<size_t>(index)]);
}

bool PdfPageText::IsWideAt(int index) const
{
    const PdfTextObject* text = GetTextObject();
    return !m_space && text && index >= 0 && index < text->GetCharCount() &&
           PdfTextObject::IsCjkChar(text->GetChars()[static_cast<size_t>(index)]);
}

bool PdfPageText::StartsWithBlank() const
{
    const PdfTextObject* text = GetTextObject();
    return m_space || (text && text->StartsWithBlank());
}

bool PdfPageText::EndsWithBlank() const
{
    const PdfTextObject* text = GetTextObject();
    return m_space || (text && text->EndsWithBlank());
}

bool PdfPageText::StartsWithWide() const
{
    const PdfTextObject* text = GetTextObject();
    return !m_space && text && text->StartsWithCjk();
}

bool PdfPageText::EndsWithWide() const
{
    const PdfTextObject* text = GetTextObject();
    return !m_space && text && text->EndsWithCjk();
}

PdfFont PdfPageText::GetFont() const
{
    if (m_space)
        return m_space->font;
    const PdfTextObject* text = GetTextObject();
    return text ? text->GetTextState().GetFont() : PdfFont();
}

std::string PdfPageText::GetFontName() const
{
    return GetFont().GetLibraryFontName();
}

std::string PdfPageText::GetPdfFontName() const
{
    return GetFont().GetName();
}

std::string PdfPageText::GetFontResourceName() const
{
    return GetFont().GetResourceName();
}

float PdfPageText::GetFontSize() const
{
    if (m_space)
        return m_space->fontSize;
    const PdfTextObject* text = GetTextObject();
    return text ? text->GetTextState().GetFontSize() : 0;
}

// The size as seen through the holder: a text object's own rendered size of 6 inside a form that
// doubles heights gives 12. A virtual space stores this size directly, which is why CreateGapSpace
// passes the right run's value straight on.
float PdfPageText::GetRenderedFontSize() const
{
    if (m_space)
        return m_space->fontSize;
    const PdfTextObject* text = GetTextObject();
    if (!text)
        return 0;
    float size = text->GetRenderedFontSize();
    const float scale = RowScale(GetHolderMatrix());
    if (IsUsableDivisor(scale))
        size *= scale;
    return std::isfinite(size) ? size : 0;
}

void PdfPageText::GetColorRGB(float* r, float* g, float* b) const
{
    // Starts from black, which is also what an element without text reports. Each output pointer
    // may be null when the caller does not need that channel.
    float c[3] = {0, 0, 0};
    if (m_space) {
        std::copy(m_space->color, m_space->color + 3, c);
    } else if (const PdfTextObject* text = GetTextObject()) {
        text->GetColorState().GetFillColorRGB(text->GetHolder(), &c[0], &c[1], &c[2]);
    }
    if (r)
        *r = c[0];
    if (g)
        *g = c[1];
    if (b)
        *b = c[2];
}

float PdfPageText::GetHorizontalScale() const
{
    const PdfTextObject* text = GetTextObject();
    if (m_space || !text)
        return 1;
    // The sign is dropped, so a mirrored run reports the same scale as an unmirrored one. Code
    // that needs the mirroring has to read the text state.
    return std::fabs(text->GetTextState().GetHorizontalScale());
}

float PdfPageText::GetCharSpacing() const
{
    const PdfTextObject* text = GetTextObject();
    if (m_space || !text)
        return 0;
    return text->GetTextState().GetCharSpacing();
}

void PdfPageText::RefreshBoldFlag(const PdfTextObject& text)
{
    // Render mode 2 fills and strokes the glyphs, which thickens them. The flag is only raised
    // here, so a bold mark set for another reason survives.
    if (text.GetTextState().GetRenderMode() == 2)
        m_bold = true;
}

namespace {

// A glyph item stands for a glyph only with a code of 1 to 4 bytes, as a shown string holds it.
bool IsShownGlyph(const PdfGlyphItem& glyph)
{
    return glyph.byteLength >= 1 && glyph.byteLength <= 4;
}

PdfGlyphItem GlyphOf(const PdfTextChar& c)
{
    // Carries over the code, its byte length and the spacing adjustment. Unicode, box and position
    // stay behind, since they depend on the font and the place in a run.
    PdfGlyphItem glyph;
    glyph.code = static_cast<int32_t>(c.code);
    glyph.byteLength = c.codeLength;
    glyph.adjustment = c.adjustment;
    return glyph;
}

std::vector<PdfGlyphItem> GlyphsOf(const std::vector<PdfTextChar>& chars)
{
    std::vector<PdfGlyphItem> glyphs;
    glyphs.reserve(chars.size());
    for (const PdfTextChar& c : chars)
        glyphs.push_back(GlyphOf(c));
    return glyphs;
}

// The characters for the glyphs; false, with nothing made, when one of them shows no glyph.
bool CharsOf(const std::vector<PdfGlyphItem>& glyphs, std::vector<PdfTextChar>* chars)
{
    chars->clear();
    chars->reserve(glyphs.size());
    for (const PdfGlyphItem& glyph : glyphs) {
        // An early return leaves the glyphs before this one in the output, so callers may use
        // chars only after true.
        if (!IsShownGlyph(glyph))
            return false;
        PdfTextChar c;
        c.code = static_cast<uint32_t>(glyph.code);
        c.codeLength = glyph.byteLength;
        c.adjustment = glyph.adjustment;
        chars->push_back(std::move(c));
    }
    return true;
}

} // namespace

PdfGlyphRun PdfPageText::GetGlyphRun() const
{
    PdfGlyphRun run;
    run.font = GetFont();
    if (const PdfTextObject* text = m_space ? nullptr : GetTextObject())
        run.glyphs = GlyphsOf(text->GetChars());
    return run;
}

std::vector<PdfGlyphItem> PdfPageText::GetGlyphs(int from, int to) const
{
    const PdfTextObject* text = m_space ? nullptr : GetTextObject();
    return text ? GlyphsOf(text->CopyChars(from, to)) : std::vector<PdfGlyphItem>();
}

// Encodes as many leading code points as the font can show and erases those from the argument, so
// that the caller can go on with the rest, for instance in another font. If the third of five
// cannot be shown, two glyphs come back and three code points remain. With no text object or an
// unloaded font, the argument stays as it was.
std::vector<PdfGlyphItem> PdfPageText::EncodeText(std::vector<int32_t>& codePoints) const
{
    std::vector<PdfGlyphItem> glyphs;
    const PdfTextObject* text = m_space ? nullptr : GetTextObject();
    if (!text)
        return glyphs;
    const PdfFont& font = text->GetTextState().GetFontRef();
    if (!font.IsLoaded())
        return glyphs;
    for (int32_t codePoint : codePoints) {
        uint32_t code = 0;
        const int length = font.UnicodeToCharCode(codePoint, &code);
        // A code without a width is refused like a missing one: its character would take no room
        // on the line.
        if (length <= 0 || font.GetCharMetrics(code).width <= 0)
            break;
        PdfGlyphItem glyph;
        glyph.code = static_cast<int32_t>(code);
        glyph.byteLength = length;
        glyphs.push_back(glyph);
    }
    // Each accepted code point made exactly one glyph, so the number of glyphs is also the number
    // of code points to erase.
    codePoints.erase(codePoints.begin(), codePoints.begin() + static_cast<std::ptrdiff_t>(glyphs.size()));
    return glyphs;
}

std::vector<PdfGlyphItem> PdfPageText::TakeGlyphs(int from, int to)
{
    PdfTextObject* text = m_space ? nullptr : GetTextObject();
    if (!text)
        return {};
    const std::vector<PdfTextChar> taken = text->TakeChars(from, to);
    // An empty result means that nothing changed, so the holders are not marked modified for it.
    if (!taken.empty())
        Touched();
    return GlyphsOf(taken);
}

void PdfPageText::AppendGlyphs(const std::vector<PdfGlyphItem>& glyphs)
{
    PdfTextObject* text = m_space ? nullptr : GetTextObject();
    std::vector<PdfTextChar> chars;
    // All glyphs are converted before the object is changed, so one bad glyph rejects the whole
    // list and leaves the text as it was.
    if (!text || glyphs.empty() || !CharsOf(glyphs, &chars))
        return;
    text->AppendChars(chars);
    Touched();
}

bool PdfPageText::InsertGlyphs(int index, const std::vector<PdfGlyphItem>& glyphs)
{
    PdfTextObject* text = m_space ? nullptr : GetTextObject();
    std::vector<PdfTextChar> chars;
    // The insertion comes last in the condition: it runs only when there is a text object and
    // every glyph is valid, and an index that the object refuses also ends in false.
    if (!text || !CharsOf(glyphs, &chars) || !text->InsertChars(index, chars))
        return false;
    // A clip made for the old characters would cut the new ones. A fresh part: the old one may
    // be shared with other objects.
    text->GetClipPath() = PdfClipPath(text->GetClipPath().GetContext());
    Touched();
    return true;
}

void PdfPageText::AppendGlyph(const PdfGlyphItem& glyph)
{
    AppendGlyphs(std::vector<PdfGlyphItem>{glyph});
}

bool PdfPageText::InsertGlyph(int index, const PdfGlyphItem& glyph)
{
    return InsertGlyphs(index, std::vector<PdfGlyphItem>{glyph});
}

// Replaces font and characters together, because codes mean something only in the font they were
// made for. A virtual space has no glyphs and takes over just the font. An unloaded font, an empty
// run or an invalid glyph leaves the text unchanged.
void PdfPageText::SetGlyphRun(const PdfGlyphRun& run)
{
    if (m_space) {
        m_space->font = run.font;
        return;
    }
    PdfTextObject* text = GetTextObject();
    std::vector<PdfTextChar> chars;
    if (!text || !run.font.IsLoaded() || run.glyphs.empty() || !CharsOf(run.glyphs, &chars))
        return;
    // The old characters go before the font changes and the new ones come after it, so that
    // neither set is ever combined with the other's font.
    text->TakeChars(0, text->GetCharCount() - 1);
    text->GetTextState().SetFont(run.font);
    text->AppendChars(chars);
    Touched();
}

// Refits the existing underline and strike-through to the run and does not create missing ones.
// With a line and the index of the next run, the strokes reach over the gap to that run; without
// them they end at this run's own box.
void PdfPageText::UpdateDecorations(const PdfTextLine* line, int nextIndex)
{
    if (m_space || (!m_underlineLine && !m_strikeOutLine) || !GetTextObject())
        return;
    const PdfRect box = GetBBox();
    // Width on the page, then in the space of the path objects: they lie in the holder with
    // the identity matrix.
    float width = GetRenderedFontSize() * 0.05f;
    if (!(width > 0) || !std::isfinite(width))
        width = 0.5f;
    float pathWidth = width;
    const float holderScale = RowScale(GetHolderMatrix());
    if (IsUsableDivisor(holderScale))
        pathWidth /= holderScale;
    if (!(pathWidth > 0) || !std::isfinite(pathWidth))
        pathWidth = 0.5f;
    float end = box.x1;
    const PdfPageText* next = line ? line->GetRun(nextIndex) : nullptr;
    if (next && next != this) {
        // The end only ever moves right. A next run that overlaps this one, or a box that is not
        // finite, leaves the stroke at this run's own edge.
        const float nextStart = next->GetBBox().x0;
        if (nextStart > box.x1 && std::isfinite(nextStart))
            end = nextStart;
    }
    if (m_underlineLine) {
        // Half the stroke below the box, on the page.
        float y = box.y0 - width / 2;
        // Taking the bottom of the whole line puts the underlines of neighbouring runs with
        // different sizes at one height. Superscripts and subscripts stay with their own box,
        // since the line's bottom may be far from their characters.
        if (line && !m_superscript && !m_subscript) {
            const float bottom = line->GetRect().y0;
            if (bottom < box.y0 && std::isfinite(bottom))
                y = bottom - width / 2;
        }
        m_underlineLine->SetLineWidth(pathWidth);
        m_underlineLine->SetLine(PdfPoint{box.x0, y}, PdfPoint{end, y});
    }
    if (m_strikeOutLine) {
        // Measured up from the bottom by 30 percent of the height: a box from 100 to 110 is struck
        // through at 103.
        const float y = box.y0 + 0.3f * std::fabs(box.y1 - box.y0);
        m_strikeOutLine->SetLineWidth(pathWidth);
        m_strikeOutLine->SetLine(PdfPoint{box.x0, y}, PdfPoint{end, y});
    }
}

void PdfPageText::Touched()
{
    // No line is known here, so the decorations shrink to the run's own box. Reaching to the next
    // run again takes a later UpdateDecorations call with the line.
    UpdateDecorations(nullptr, -1);
    MarkHoldersModified(true);
}


// Removes the characters that the rect covers by more than half in both directions, as Covers
// decides. The rect must be in holder space, because it is compared with the boxes the text object
// stores, without conversion.
bool PdfPageText::EraseInRect(const PdfRect& rect)
{
    return RemoveCharsWhere([&rect](const PdfRect& box) { return Covers(rect, box); });
}

bool PdfPageText::RemoveCharsOutsideHolderRect(const PdfRect& rect)
{
    return RemoveCharsWhere([&rect](const PdfRect& box) { return LiesOutside(rect, box); });
}

bool PdfPageText::LiesOutside(const PdfRect& rect, const PdfRect& box)
{
    // Written so that a box with a NaN corner, or an inverted one, never counts as outside.
    if (!(box.x0 <= box.x1) || !(box.y0 <= box.y1))
        return false;
    // The comparisons are strict, so a box that merely touches the rect's edge is kept.
    return box.x1 < rect.x0 || box.x0 > rect.x1 || box.y1 < rect.y0 || box.y0 > rect.y1;
}

// Removes each stretch of characters for which gone returns true and keeps the remaining ones
// where they were drawn. Gone receives the character's box in holder space. Returns whether
// anything was removed; the decorations and the modified mark are not updated here.
template <typename Gone>
bool PdfPageText::RemoveCharsWhere(Gone gone)
{
    PdfTextObject* text = GetTextObject();
    if (!text)
        return false;
    bool removed = false;
    // From the end, so that the indices of the ranges still to come stay valid.
    int i = text->GetCharCount() - 1;
    while (i >= 0) {
        if (!gone(text->GetChars()[static_cast<size_t>(i)].box)) {
            --i;
            continue;
        }
        // The inner loop gathers neighbouring hits into one range from..to, so that the space they
        // leave is made up for once and not character by character.
        const int to = i;
        while (i - 1 >= 0 && gone(text->GetChars()[static_cast<size_t>(i - 1)].box))
            --i;
        const int from = i;
        const std::vector<PdfTextChar>& chars = text->GetChars();
        const float fontSize = text->GetTextState().GetFontSize();
        const bool tail = to + 1 >= text->GetCharCount();
        // Where the first character after the range starts, to keep it there.
        // The first character kept, and where it is drawn: a run laid out right to left moves
        // its glyphs when its end goes.
        const float keptBefore = chars[static_cast<size_t>(from == 0 && !tail ? to + 1 : 0)].position;
        const float gap = tail ? 0.0f : text->GetPenPosition(to + 1) - text->GetPenPosition(from);
        if (from > 0 && !tail && fontSize != 0 && std::isfinite(gap)) {
            // The gap goes into the spacing after the character before the range.
            std::vector<PdfTextChar> previous = text->TakeChars(from - 1, from - 1);
            // Taking out the previous character has shifted the range down by one. For a range of
            // 3 to 5, character 2 is taken first, then 2 to 4, and the previous one goes back in
            // at 2.
            text->TakeChars(from - 1, to - 1);
            if (!previous.empty()) {
                // Adjustments count in thousandths of the font size and a positive one pulls the
                // following glyph back, so the gap is subtracted. A gap of 6 at size 12 lowers the
                // adjustment by 500.
                previous[0].adjustment -= gap * 1000.0f / fontSize;
                text->InsertChars(from - 1, previous[0]);
            }
        } else {
            text->TakeChars(from, to);
            if (text->GetCharCount() > 0 && (from == 0 || text->IsLaidOutRightToLeft())) {
                // Characters at an end went: move the object along its baseline so that the rest
                // stays in place. Not by the boxes: their extent across the run follows the
                // glyphs that are left, and would move the baseline.
                const PdfPoint shift = AlongRun(*text, keptBefore - text->GetChars()[0].position);
                const PdfPoint origin = text->GetOrigin();
                if (std::isfinite(shift.x) && std::isfinite(shift.y))
                    text->SetOrigin(PdfPoint{origin.x + shift.x, origin.y + shift.y});
            }
        }
        removed = true;
        --i;
    }
    return removed;
}

} // namespace folvane

namespace folvane {

PdfPageText::PdfPageText(PdfPage* page, PdfPageObject* object) : PdfPageElement(page, object)
{
    if (const PdfTextObject* text = GetTextObject())
        RefreshBoldFlag(*text);
}

PdfPageText::~PdfPageText()
{
    // The elements for the two lines belong to this one. The text object is deleted only through
    // m_detached, that is, while no holder owns it; an attached object stays in the content.
    delete m_strikeOutLine;
    delete m_underlineLine;
    delete m_detached;
    delete m_space;
}

namespace {

// Lines go in before what follows the text: the underline, then the strike-through in front of
// it, so that the content reads text, strike-through, underline.
void AttachLinesAfter(PdfPageObjectHolder* holder, const PdfPageObject* text, PdfPagePath* underline,
                      PdfPagePath* strikeOut)
{
    for (PdfPagePath* line : {underline, strikeOut}) {
        // A line that is already in the holder is skipped, so it is not inserted twice.
        if (!line || !line->IsDetached())
            continue;
        // The place is looked up again for each line, because the one inserted before has changed
        // what follows the text. The second line therefore lands between the text and the first.
        line->SetAnchor(holder->GetObject(holder->IndexOfObject(text) + 1));
        line->Attach();
    }
}

} // namespace

// Takes the text and its lines out of the holder and keeps them for a later Attach. A second call
// does nothing, since m_detached is set by then. A virtual space has nothing in the holder and
// just marks it modified.
void PdfPageText::Detach()
{
    if (m_space) {
        MarkHoldersModified(true);
        return;
    }
    PdfPageObject* object = GetPageObject();
    if (m_detached || !object || !object->GetHolder())
        return;
    PdfPageObjectHolder* holder = object->GetHolder();
    // The index has to be read before the removal, as it is the place Attach returns to when no
    // anchor is found.
    const int index = holder->IndexOfObject(object);
    if (index < 0)
        return;
    m_index = index;
    m_detached = holder->RemoveObject(object);
    if (!m_detached)
        return;
    MarkHoldersModified(true);
    if (m_underlineLine)
        m_underlineLine->Detach();
    if (m_strikeOutLine)
        m_strikeOutLine->Detach();
}

// Puts the object back, after the anchor if that is still in the same holder, otherwise at the
// remembered index. It needs the detached object to still name its holder.
void PdfPageText::Attach()
{
    if (m_space) {
        MarkHoldersModified(true);
        return;
    }
    if (!m_detached || !m_detached->GetHolder())
        return;
    PdfPageObjectHolder* holder = m_detached->GetHolder();
    PdfPageObject* object = m_detached;
    // The anchor may name an object that is gone: it is only looked for, never used.
    if (m_anchor && m_anchor != object && holder->IndexOfObject(m_anchor) >= 0)
        holder->InsertObjectAfter(m_anchor, object);
    else
        holder->InsertObjectAt(m_index, object);
    // From here on the holder owns the object. Leaving the pointer set would make the destructor
    // delete an object that is still part of the content.
    m_detached = nullptr;
    AttachLinesAfter(holder, object, m_underlineLine, m_strikeOutLine);
    MarkHoldersModified(true);
}

PdfPoint PdfPageText::GetOrigin() const
{
    if (m_space)
        return m_space->origin;
    const PdfTextObject* text = GetTextObject();
    return text ? ObjectPointToPage(text->GetOrigin()) : PdfPoint{0, 0};
}

// Kept while callers still move by an offset.
void PdfPageText::MoveBy(float dx, float dy)
{
    PdfTextObject* text = GetTextObject();
    if (!text || (dx == 0 && dy == 0))
        return;
    // The offset is in page units, so the origin goes to page space, is moved and comes back. If
    // the way back yields a value that is not finite, the run stays where it was.
    const PdfPoint origin = GetOrigin();
    const PdfPoint moved = PagePointToObject(PdfPoint{origin.x + dx, origin.y + dy});
    if (!std::isfinite(moved.x) || !std::isfinite(moved.y))
        return;
    text->SetOrigin(moved);
    MarkHoldersModified(true);
}

float PdfPageText::GetRightEdge() const
{
    // A run without characters has no extent of its own, so its origin serves as the edge, as for
    // a run that is just being typed.
    return GetCharCount() > 0 ? GetBBox().x1 : GetOrigin().x;
}

PdfPoint PdfPageText::GetEndPoint() const
{
    const PdfTextObject* text = GetTextObject();
    if (!text || text->GetCharCount() == 0)
        return GetOrigin();
    const PdfTextChar& last = text->GetChars().back();
    // Pen position of the last character plus its advance, which is where a following glyph would
    // start. This can differ from the box's right edge, and it also holds for rotated and vertical
    // text.
    const PdfPoint offset = AlongRun(*text, text->GetPenPosition(text->GetCharCount() - 1) + last.advance);
    const PdfPoint origin = text->GetOrigin();
    return ObjectPointToPage(PdfPoint{origin.x + offset.x, origin.y + offset.y});
}

float PdfPageText::GetFontSizeOnPage() const
{
    const PdfTextObject* text = GetTextObject();
    if (!text)
        return 0;
    const PdfTextState& state = text->GetTextState();
    // Horizontal scale is left out, as it changes only the glyphs' width. The length of the second
    // row is the factor for heights: size 10 under matrices that double it gives 20.
    const PdfMatrix m = FzGeometryMath::Concat(FzGeometryMath::Concat(state.GetTextMatrix(), text->GetMatrix()),
                                               GetHolderMatrix());
    const float size = std::fabs(state.GetFontSize()) * std::sqrt(m.c * m.c + m.d * m.d);
    return std::isfinite(size) ? size : 0;
}

// Cuts the run after the given character and returns a new element for the rest, owned by the
// caller. Splitting "Hello" after character 1 leaves "He" here and returns "llo". Both parts must
// keep at least one character and the run must be attached, otherwise null comes back and nothing
// changes.
PdfPageText* PdfPageText::SplitAfter(int character)
{
    PdfTextObject* text = GetTextObject();
    if (!text || m_detached || !text->GetHolder() || character < 0 || character + 1 >= text->GetCharCount())
        return nullptr;
    // Measured while the run is still whole, because the position of the first tail character
    // cannot be asked for once it has been cut off.
    const PdfPoint offset = AlongRun(*text, text->GetPenPosition(character + 1));
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y))
        return nullptr;
    std::unique_ptr<PdfTextObject> tail(PdfTextObject::Clone(*text));
    tail->TakeChars(0, character);
    const PdfPoint origin = text->GetOrigin();
    // Without its leading characters the clone is laid out from its own origin, so that origin
    // moves to where the tail's first character was drawn.
    tail->SetOrigin(PdfPoint{origin.x + offset.x, origin.y + offset.y});
    std::unique_ptr<PdfPageText> run(new PdfPageText(GetPage(), tail.get()));
    run->SetRunStyle(GetRunStyle());
    run->m_bold = m_bold;
    run->m_italic = m_italic;
    run->m_underline = m_underline;
    run->m_strikeOut = m_strikeOut;
    run->m_superscript = m_superscript;
    run->m_superscriptOffset = m_superscriptOffset;
    run->m_subscript = m_subscript;
    run->m_subscriptOffset = m_subscriptOffset;
    PdfPageObjectHolder* holder = text->GetHolder();
    // After this run's own lines, which follow its text.
    const PdfPageObject* after = text;
    for (const PdfPagePath* line : {m_strikeOutLine, m_underlineLine}) {
        // Picks whichever of text, strike-through and underline comes last in the holder.
        // Inserting the tail any earlier would put it between this run's text and its lines.
        if (line && !line->IsDetached() && holder->IndexOfObject(line->GetPageObject()) > holder->IndexOfObject(after))
            after = line->GetPageObject();
    }
    // The holder takes over the object. The new element refers to it without owning it, so its
    // m_detached stays null.
    PdfTextObject* tailText = tail.release();
    holder->InsertObjectAfter(after, tailText);
    text->TakeChars(character + 1, text->GetCharCount() - 1);
    // The tail keeps the decorations over its own characters.
    if (m_underlineLine)
        run->m_underlineLine = PdfPagePath::CreateCopy(*m_underlineLine);
    if (m_strikeOutLine)
        run->m_strikeOutLine = PdfPagePath::CreateCopy(*m_strikeOutLine);
    AttachLinesAfter(holder, tailText, run->m_underlineLine, run->m_strikeOutLine);
    run->UpdateDecorations(nullptr, -1);
    Touched();
    return run.release();
}

// Appends the next run's characters to this one and deletes its object, so next must not be used
// as text after true. Both must be attached in the same holder and have the same font, since the
// codes are taken over as they are. Size and colour are not compared.
bool PdfPageText::MergeNext(PdfPageText& next)
{
    PdfTextObject* text = GetTextObject();
    PdfTextObject* other = next.GetTextObject();
    if (!text || !other || text == other || m_detached || next.m_detached || text->GetHolder() != other->GetHolder() ||
        !PdfFont::IsSameFont(text->GetTextState().GetFontRef(), other->GetTextState().GetFontRef()))
        return false;
    const int count = text->GetCharCount();
    const std::vector<PdfTextChar> chars = other->GetChars();
    // Where the next run's first character stands, along this run.
    const PdfMatrix inverse = FzGeometryMath::Invert(LinearLayout(*text));
    const PdfPoint delta = FzGeometryMath::TransformPoint(
        PdfPoint{other->GetOrigin().x - text->GetOrigin().x, other->GetOrigin().y - text->GetOrigin().y}, inverse);
    const float wanted = text->GetTextState().IsVertical() ? delta.y : delta.x;
    text->AppendChars(chars);
    const float fontSize = text->GetTextState().GetFontSize();
    if (count > 0 && !chars.empty() && fontSize != 0) {
        // How far the appended text would miss its old place. With 30 wanted and the pen at 27,
        // the gap is 3, which at size 10 lowers the last old character's adjustment by 300.
        // Overlapping runs give a negative gap and are pulled together.
        const float gap = wanted - text->GetPenPosition(count);
        std::vector<PdfTextChar> last = text->TakeChars(count - 1, count - 1);
        if (!last.empty() && std::isfinite(gap)) {
            last[0].adjustment -= gap * 1000.0f / fontSize;
            text->InsertChars(count - 1, last[0]);
        } else if (!last.empty()) {
            // The character is already out at this point, so it goes back unchanged when the gap
            // cannot be used; otherwise the merge would lose it.
            text->InsertChars(count - 1, last[0]);
        }
    } else if (count == 0) {
        // An empty run has no character to carry an adjustment, so it moves to where the other run
        // started.
        text->SetOrigin(other->GetOrigin());
    }
    delete other->GetHolder()->RemoveObject(other);
    MarkHoldersModified(true);
    return true;
}

bool PdfPageText::Covers(const PdfRect& rect, const PdfRect& box)
{
    const float w = box.x1 - box.x0;
    const float h = box.y1 - box.y0;
    // A box without a positive width or height cannot be half covered, so its centre decides. The
    // negated form sends NaN the same way, and CentreInside then returns false for it.
    if (!(w > 0) || !(h > 0))
        return CentreInside(box, rect);
    const float ow = std::min(rect.x1, box.x1) - std::max(rect.x0, box.x0);
    const float oh = std::min(rect.y1, box.y1) - std::max(rect.y0, box.y0);
    // Over half of the width and over half of the height must be covered. Of a box 10 wide, 6 is
    // enough and exactly 5 is not. Without any overlap the extent is negative and fails as well.
    return ow > w * 0.5f && oh > h * 0.5f;
}

// ---- Style and geometry edits ----

bool PdfPageText::SetFontName(const std::string&, int, const std::string&)
{
    return false;
}

void PdfPageText::SetFontSize(float) {}

void PdfPageText::SetColorRGB(float, float, float) {}

void PdfPageText::SetBold(bool) {}

void PdfPageText::SetItalic(bool) {}

void PdfPageText::ApplyItalic(bool) {}

void PdfPageText::SetUnderline(bool, PdfTextLine*, int) {}

void PdfPageText::ApplyUnderline(bool, PdfTextLine*, int) {}

void PdfPageText::SetStrikeOut(bool, PdfTextLine*, int) {}

void PdfPageText::ApplyStrikeOut(bool, PdfTextLine*, int) {}

void PdfPageText::SetSuperscript(bool) {}

void PdfPageText::ApplySuperscript(bool) {}

void PdfPageText::SetSubscript(bool) {}

void PdfPageText::SetHorizontalScale(float) {}

void PdfPageText::SetCharSpacing(float) {}

bool PdfPageText::MoveTo(const PdfPoint&)
{
    return false;
}

void PdfPageText::ClearIfOutside(const PdfRect&) {}

PdfPageText* PdfPageText::SplitOutRect(const PdfRect&, PdfPageText**)
{
    return nullptr;
}


} // namespace folvane
