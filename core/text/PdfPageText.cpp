#include "text/PdfPageText.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "content/PdfPageObjectHolder.h"
#include "content/PdfTextChar.h"
#include "content/PdfTextObject.h"
#include "content/PdfTextState.h"
#include "fz/FzGeometryMath.h"
#include "element/PdfPageContext.h"
#include "resources/PdfFontEntry.h"
#include "element/PdfPagePath.h"
#include "text/PdfTextLine.h"
#include "types/Geometry.h"

namespace folvane {

namespace {

bool CentreInside(const PdfRect& box, const PdfRect& rect)
{
    const float cx = (box.x0 + box.x1) * 0.5f;
    const float cy = (box.y0 + box.y1) * 0.5f;
    return cx >= rect.x0 && cx <= rect.x1 && cy >= rect.y0 && cy <= rect.y1;
}

// Text space to holder space without the translation: the characters' layout matrix.
PdfMatrix LinearLayout(const PdfTextObject& text)
{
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
    const PdfPoint v = text.GetTextState().IsVertical() ? PdfPoint{0, position} : PdfPoint{position, 0};
    return FzGeometryMath::TransformPoint(v, LinearLayout(text));
}

} // namespace

PdfTextObject* PdfPageText::GetTextObject() const
{
    PdfPageObject* object = GetPageObject();
    return object ? object->AsText() : nullptr;
}

int PdfPageText::GetCharCount() const
{
    if (m_space)
        return 1;
    const PdfTextObject* text = GetTextObject();
    return text ? text->GetCharCount() : 0;
}

PdfRect PdfPageText::GetCharBox(int index) const
{
    if (m_space)
        return m_space->box;
    const PdfTextObject* text = GetTextObject();
    if (!text || index < 0 || index >= text->GetCharCount())
        return PdfRect();
    return ObjectRectToPage(text->GetChars()[static_cast<size_t>(index)].box);
}

// ---- The element: construction, queries, glyphs, decorations ----

namespace {

bool IsUsableDivisor(float v)
{
    return v != 0 && std::isfinite(v);
}

// Divides by the scale only when that cannot give NaN or infinity.
float DivideByScale(float value, float scale)
{
    return IsUsableDivisor(scale) ? value / scale : value;
}

PdfRect BoxOfCorners(const PdfPoint& corner0, const PdfPoint& corner1)
{
    return PdfRect{corner0.x, corner0.y, corner1.x, corner1.y};
}

} // namespace

PdfPageText::PdfPageText(PdfPageContext* page, PdfPageObjectHolder* holder, const PdfPoint& origin,
                         const PdfPoint& corner0, const PdfPoint& corner1)
    : PdfPageElement(page, static_cast<PdfPageObject*>(nullptr))
{
    m_space = new VirtualSpace();
    m_space->holder = holder;
    m_space->origin = origin;
    m_space->box = BoxOfCorners(corner0, corner1);
}

PdfPageText* PdfPageText::CreateVirtualSpace(PdfPageContext* page, PdfPageObjectHolder* holder, const PdfFont& font,
                                             const PdfPoint& origin, const PdfPoint& corner0,
                                             const PdfPoint& corner1, float size)
{
    auto* space = new PdfPageText(page, holder, origin, corner0, corner1);
    space->m_space->font = font;
    space->m_space->fontSize = size;
    return space;
}

PdfPageText* PdfPageText::CreateWithNewObject(PdfPageContext* page, PdfPageObjectHolder* holder, const PdfFont& font,
                                              float size, int frame)
{
    if (!holder)
        return nullptr;
    if (!(size > 0) || !std::isfinite(size))
        size = 1;
    std::unique_ptr<PdfTextObject> text(new PdfTextObject(holder));
    PdfTextState& state = text->GetTextState();
    state.SetFont(font);
    if (holder->IsPage()) {
        // Upright in the frame: the page as shown, or the turned page that text across it reads in.
        const int rotate = frame >= 0 ? frame : page ? page->GetRotate() : 0;
        if (rotate != 0)
            state.SetTextMatrix(FzGeometryMath::Rotation(static_cast<float>(rotate)));
    } else {
        PdfMatrix m;
        PdfPageObjectHolder::ConcatPageMatrixWithAnnot(holder, m);
        const float scale = MatrixScaleY(m);
        if (IsUsableDivisor(scale))
            size /= scale;
        // A form that only scales, possibly mirrored: mirror the text back so that it reads
        // upright. Rotated or sheared forms keep the plain text matrix.
        if (m.b == 0 && m.c == 0) {
            const float sx = m.a < 0 ? -1.0f : 1.0f;
            const float sy = m.d < 0 ? -1.0f : 1.0f;
            if (sx < 0 || sy < 0)
                state.SetTextMatrix(PdfMatrix{sx, 0, 0, sy, 0, 0});
        }
    }
    if (!std::isfinite(size) || size == 0)
        size = 1;
    state.SetFontSize(size);
    // Typed text: right-to-left runs lay out right to left.
    text->SetMadeByEditing(true);
    auto* element = new PdfPageText(page, text.get());
    element->m_frame = frame;
    element->m_detached = text.release();
    return element;
}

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
    space->m_anchor = right.GetTextObject();
    space->m_frame = right.m_frame;
    left.GetColorRGB(&space->m_space->color[0], &space->m_space->color[1], &space->m_space->color[2]);
    space->m_bold = left.m_bold;
    space->m_italic = left.m_italic;
    space->m_underline = left.m_underline;
    space->m_strikeOut = left.m_strikeOut;
    return space;
}

PdfPageText* PdfPageText::Clone() const
{
    PdfPageText* copy = nullptr;
    if (m_space) {
        copy = new PdfPageText(GetPage(), m_space->holder, m_space->origin, PdfPoint{0, 0}, PdfPoint{0, 0});
        *copy->m_space = *m_space;
    } else {
        PdfTextObject* text = GetTextObject();
        if (!text)
            return nullptr;
        PdfTextObject* object = PdfTextObject::Clone(*text);
        copy = new PdfPageText(GetPage(), object);
        copy->m_detached = object;
        copy->m_anchor = text;
        if (m_underlineLine)
            copy->m_underlineLine = PdfPagePath::CreateCopy(*m_underlineLine);
        if (m_strikeOutLine)
            copy->m_strikeOutLine = PdfPagePath::CreateCopy(*m_strikeOutLine);
    }
    copy->CopyStyleFlags(*this);
    copy->m_frame = m_frame;
    return copy;
}

PdfMatrix PdfPageText::GetFrameMatrix() const
{
    const PdfPageContext* page = GetPage();
    return page && m_frame >= 0 ? page->GetTextFrameMatrix(m_frame) : PdfMatrix();
}

void PdfPageText::TakeOwnFrame()
{
    const PdfPageContext* page = GetPage();
    const PdfTextObject* text = GetTextObject();
    if (!page || !text)
        return;
    // The glyphs' x axis in rotated space, from the matrix of the frame the run is in now: in
    // the frame it points along x, so that the run stands there as on an upright page, also
    // when it writes vertically. An upright page counts too: a writer that puts the page's turn
    // into its content (Ghostscript's copy of a turned page) sets its text sideways under /Rotate 0.
    const PdfMatrix m = GetCurrentRenderMatrix();
    const PdfPoint along{m.a, m.b};
    if (!std::isfinite(along.x) || !std::isfinite(along.y) || (along.x == 0 && along.y == 0))
        return;
    int quarter = 0;
    if (std::fabs(along.x) >= std::fabs(along.y))
        quarter = along.x > 0 ? 0 : 2;
    else
        quarter = along.y > 0 ? 1 : 3;
    // A glyph mirrored left to right (the reversed E of a TeX logo) stays in the line it is set
    // in: it reads backwards, not upside down.
    const bool mirrored = m.a * m.d - m.b * m.c < 0;
    if (quarter == 0 || (quarter == 2 && mirrored && page->GetRotate() == 0 && m_frame < 0))
        return;
    // Text at a quarter turn q in the frame of /Rotate r runs along x in that of r + 90q.
    const int current = m_frame >= 0 ? m_frame : page->GetRotate();
    const int frame = (current + 90 * quarter) % 360;
    m_frame = frame == page->GetRotate() ? -1 : frame;
    m_renderMatrix = PdfMatrix{0, 0, 0, 0, 0, 0};
}

PdfRect PdfPageText::RotatedRectToFrame(const PdfRect& rect) const
{
    const PdfMatrix m = GetFrameMatrix();
    return m.IsIdentity() ? rect : FzGeometryMath::TransformRect(rect, m);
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
    const PdfRect bbox = text->GetTextState().GetFontRef().GetBBox();
    const float height = std::fabs((bbox.y1 - bbox.y0) * GetRenderedFontSize());
    return std::isfinite(height) ? height : 0;
}

PdfMatrix PdfPageText::GetRenderMatrix() const
{
    const PdfMatrix& m = m_renderMatrix;
    if (m.a == 0 && m.b == 0 && m.c == 0 && m.d == 0 && m.e == 0 && m.f == 0)
        m_renderMatrix = GetCurrentRenderMatrix();
    return m_renderMatrix;
}

PdfMatrix PdfPageText::GetCurrentRenderMatrix() const
{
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
    if (const PdfPageContext* page = GetPage()) {
        m = FzGeometryMath::Concat(m, page->GetRotatedMatrix());
        const PdfMatrix frame = GetFrameMatrix();
        if (!frame.IsIdentity())
            m = FzGeometryMath::Concat(m, frame);
    }
    return m;
}

bool PdfPageText::IsHorizontal() const
{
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

std::vector<int32_t> PdfPageText::GetCodePoints(int from, int to) const
{
    if (m_space)
        return {32};
    const PdfTextObject* text = GetTextObject();
    if (!text)
        return {};
    std::vector<int32_t> codePoints;
    const std::vector<PdfTextChar>& chars = text->GetChars();
    const int count = static_cast<int>(chars.size());
    if (from < 0 || to < 0 || from >= count || to >= count || from > to)
        return codePoints;
    // Read in place: a long run is not copied for a few of its characters.
    for (int i = from; i <= to; ++i) {
        const std::vector<int32_t>& unicode = chars[static_cast<size_t>(i)].unicode;
        codePoints.insert(codePoints.end(), unicode.begin(), unicode.end());
    }
    return codePoints;
}

bool PdfPageText::IsBlank() const
{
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

float PdfPageText::GetRenderedFontSize() const
{
    if (m_space)
        return m_space->fontSize;
    const PdfTextObject* text = GetTextObject();
    if (!text)
        return 0;
    float size = text->GetRenderedFontSize();
    const float scale = MatrixScaleY(GetHolderMatrix());
    if (IsUsableDivisor(scale))
        size *= scale;
    return std::isfinite(size) ? size : 0;
}

void PdfPageText::GetColorRGB(float* r, float* g, float* b) const
{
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
    PdfGlyphItem glyph;
    glyph.code = static_cast<int32_t>(c.code);
    glyph.byteLength = c.codeLength;
    glyph.adjustment = c.adjustment;
    if (c.unicode.size() == 1)
        glyph.unicode = c.unicode[0];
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
        if (!IsShownGlyph(glyph))
            return false;
        PdfTextChar c;
        c.code = static_cast<uint32_t>(glyph.code);
        c.codeLength = glyph.byteLength;
        c.adjustment = glyph.adjustment;
        if (glyph.unicode > 0)
            c.unicode = {glyph.unicode};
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
    if (!text || from < 0 || to < from || to >= text->GetCharCount())
        return std::vector<PdfGlyphItem>();
    const std::vector<PdfTextChar>& chars = text->GetChars();
    std::vector<PdfGlyphItem> glyphs;
    glyphs.reserve(static_cast<size_t>(to - from + 1));
    for (int i = from; i <= to; ++i)
        glyphs.push_back(GlyphOf(chars[static_cast<size_t>(i)]));
    return glyphs;
}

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
        if (length <= 0 || font.GetCharMetrics(code).width <= 0)
            break;
        PdfGlyphItem glyph;
        glyph.code = static_cast<int32_t>(code);
        glyph.byteLength = length;
        glyph.unicode = codePoint;
        glyphs.push_back(glyph);
    }
    codePoints.erase(codePoints.begin(), codePoints.begin() + static_cast<std::ptrdiff_t>(glyphs.size()));
    return glyphs;
}

std::vector<PdfGlyphItem> PdfPageText::TakeGlyphs(int from, int to)
{
    PdfTextObject* text = m_space ? nullptr : GetTextObject();
    if (!text)
        return {};
    const std::vector<PdfTextChar> taken = text->TakeChars(from, to);
    if (!taken.empty())
        Touched();
    return GlyphsOf(taken);
}

void PdfPageText::AppendGlyphs(const std::vector<PdfGlyphItem>& glyphs)
{
    PdfTextObject* text = m_space ? nullptr : GetTextObject();
    std::vector<PdfTextChar> chars;
    if (!text || glyphs.empty() || !CharsOf(glyphs, &chars))
        return;
    text->AppendChars(chars);
    Touched();
}

bool PdfPageText::InsertGlyphs(int index, const std::vector<PdfGlyphItem>& glyphs)
{
    PdfTextObject* text = m_space ? nullptr : GetTextObject();
    std::vector<PdfTextChar> chars;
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
    text->TakeChars(0, text->GetCharCount() - 1);
    text->GetTextState().SetFont(run.font);
    text->AppendChars(chars);
    Touched();
}

void PdfPageText::UpdateDecorations(const PdfTextLine* line, int nextIndex)
{
    if (m_space || (!m_underlineLine && !m_strikeOutLine) || !GetTextObject())
        return;
    const PdfRect box = GetBBox();
    // No line from a box that is not a place on the page.
    if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1))
        return;
    // Width on the page, then in the space of the path objects: they lie in the holder with
    // the identity matrix.
    float width = GetRenderedFontSize() * 0.05f;
    if (!(width > 0) || !std::isfinite(width))
        width = 0.5f;
    float pathWidth = width;
    const float holderScale = MatrixScaleY(GetHolderMatrix());
    if (IsUsableDivisor(holderScale))
        pathWidth /= holderScale;
    if (!(pathWidth > 0) || !std::isfinite(pathWidth))
        pathWidth = 0.5f;
    // The lines are paths, placed in rotated page space.
    const PdfMatrix frame = GetFrameMatrix();
    const PdfMatrix back = frame.IsIdentity() ? frame : FzGeometryMath::Invert(frame);
    auto toRotated = [&back](const PdfPoint& p) {
        return back.IsIdentity() ? p : FzGeometryMath::TransformPoint(p, back);
    };
    float end = box.x1;
    // Without characters there is nothing to run on from.
    const PdfPageText* next = line && GetCharCount() > 0 ? line->GetRun(nextIndex) : nullptr;
    if (next && next != this) {
        const float nextStart = next->GetBBox().x0;
        if (nextStart > box.x1 && std::isfinite(nextStart))
            end = nextStart;
    }
    if (m_underlineLine) {
        // Half the stroke below the box, on the page.
        float y = box.y0 - width / 2;
        if (line && !m_superscript && !m_subscript) {
            const float bottom = line->GetRect().y0;
            if (bottom < box.y0 && std::isfinite(bottom))
                y = bottom - width / 2;
        }
        m_underlineLine->SetLineWidth(pathWidth);
        m_underlineLine->SetLine(toRotated(PdfPoint{box.x0, y}), toRotated(PdfPoint{end, y}));
    }
    if (m_strikeOutLine) {
        const float y = box.y0 + 0.3f * std::fabs(box.y1 - box.y0);
        m_strikeOutLine->SetLineWidth(pathWidth);
        m_strikeOutLine->SetLine(toRotated(PdfPoint{box.x0, y}), toRotated(PdfPoint{end, y}));
    }
}

bool PdfPageText::CanPlaceInHolder() const
{
    // The library's inverse hands a singular matrix back unchanged.
    const PdfMatrix m = GetHolderMatrix();
    const float det = m.a * m.d - m.b * m.c;
    return std::isfinite(det) && std::fabs(det) > FLT_EPSILON;
}

void PdfPageText::CopyStyleFlags(const PdfPageText& source)
{
    m_bold = source.m_bold;
    m_italic = source.m_italic;
    m_underline = source.m_underline;
    m_strikeOut = source.m_strikeOut;
    m_superscript = source.m_superscript;
    m_superscriptOffset = source.m_superscriptOffset;
    m_subscript = source.m_subscript;
    m_subscriptOffset = source.m_subscriptOffset;
}

void PdfPageText::Touched()
{
    UpdateDecorations(nullptr, -1);
    MarkHoldersModified(true);
}


bool PdfPageText::EraseInRect(const PdfRect& rect)
{
    // Every covered range goes: text under a redaction must not survive it.
    const bool removed = RemoveCharsWhere([&rect](const PdfRect& box) { return Covers(rect, box); });
    if (removed)
        Touched();
    return removed;
}

bool PdfPageText::EraseMeetingRect(const PdfRect& rect)
{
    const bool removed = RemoveCharsWhere([&rect](const PdfRect& box) { return Meets(rect, box); });
    if (removed)
        Touched();
    return removed;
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
    return box.x1 < rect.x0 || box.x0 > rect.x1 || box.y1 < rect.y0 || box.y0 > rect.y1;
}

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
            text->TakeChars(from - 1, to - 1);
            if (!previous.empty()) {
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

PdfPageText::PdfPageText(PdfPageContext* page, PdfPageObject* object) : PdfPageElement(page, object)
{
    if (const PdfTextObject* text = GetTextObject())
        RefreshBoldFlag(*text);
}

PdfPageText::~PdfPageText()
{
    delete m_strikeOutLine;
    delete m_underlineLine;
    delete m_detached;
    delete m_space;
}

namespace {

// A line attaches before its anchor: give it the object that follows `after` (none: the end).
void AttachLineAfter(PdfPageObjectHolder* holder, const PdfPageObject* after, PdfPagePath* line)
{
    const int at = holder->IndexOfObject(after);
    line->SetAnchor(at >= 0 ? holder->GetObject(at + 1) : nullptr);
    line->Attach();
}

// Lines go in before what follows the text: the underline, then the strike-through in front of
// it, so that the content reads text, strike-through, underline.
void AttachLinesAfter(PdfPageObjectHolder* holder, const PdfPageObject* text, PdfPagePath* underline,
                      PdfPagePath* strikeOut)
{
    for (PdfPagePath* line : {underline, strikeOut}) {
        if (line && line->IsDetached())
            AttachLineAfter(holder, text, line);
    }
}

} // namespace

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
    const int index = holder->IndexOfObject(object);
    if (index < 0)
        return;
    m_index = index;
    const PdfPageObject* before = index > 0 ? holder->GetObject(index - 1) : nullptr;
    m_paintedBefore = before && !before->AsText() ? before : nullptr;
    m_detached = holder->RemoveObject(object);
    if (!m_detached)
        return;
    MarkHoldersModified(true);
    if (m_underlineLine)
        m_underlineLine->Detach();
    if (m_strikeOutLine)
        m_strikeOutLine->Detach();
}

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
    const int anchorAt = m_anchor && m_anchor != object ? holder->IndexOfObject(m_anchor) : -1;
    // Text put back after the run before it still goes above what the content painted under
    // it, or undoing a deletion hides the text under a background drawn between the runs.
    const int paintedAt = m_paintedBefore ? holder->IndexOfObject(m_paintedBefore) : -1;
    if (paintedAt > anchorAt)
        holder->InsertObjectAt(paintedAt + 1, object);
    else if (anchorAt >= 0)
        holder->InsertObjectAfter(m_anchor, object);
    else
        holder->InsertObjectAt(m_index, object);
    m_paintedBefore = nullptr;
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

float PdfPageText::GetRightEdge() const
{
    return GetCharCount() > 0 ? GetBBox().x1 : GetOrigin().x;
}

PdfPoint PdfPageText::GetEndPoint() const
{
    const PdfTextObject* text = GetTextObject();
    if (!text || text->GetCharCount() == 0)
        return GetOrigin();
    const PdfTextChar& last = text->GetChars().back();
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
    const PdfMatrix m = FzGeometryMath::Concat(FzGeometryMath::Concat(state.GetTextMatrix(), text->GetMatrix()),
                                               GetHolderMatrix());
    const float size = std::fabs(state.GetFontSize()) * std::sqrt(m.c * m.c + m.d * m.d);
    return std::isfinite(size) ? size : 0;
}

PdfPageText* PdfPageText::SplitAfter(int character)
{
    PdfTextObject* text = GetTextObject();
    if (!text || m_detached || !text->GetHolder() || character < 0 || character + 1 >= text->GetCharCount())
        return nullptr;
    const PdfPoint offset = AlongRun(*text, text->GetPenPosition(character + 1));
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y))
        return nullptr;
    std::unique_ptr<PdfTextObject> tail(PdfTextObject::CloneTail(*text, character + 1));
    const PdfPoint origin = text->GetOrigin();
    tail->SetOrigin(PdfPoint{origin.x + offset.x, origin.y + offset.y});
    std::unique_ptr<PdfPageText> run(new PdfPageText(GetPage(), tail.get()));
    run->CopyStyleFlags(*this);
    run->m_frame = m_frame;
    PdfPageObjectHolder* holder = text->GetHolder();
    // After this run's own lines, which follow its text.
    const PdfPageObject* after = text;
    for (const PdfPagePath* line : {m_strikeOutLine, m_underlineLine}) {
        if (line && !line->IsDetached() && holder->IndexOfObject(line->GetPageObject()) > holder->IndexOfObject(after))
            after = line->GetPageObject();
    }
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
        const float gap = wanted - text->GetPenPosition(count);
        std::vector<PdfTextChar> last = text->TakeChars(count - 1, count - 1);
        if (!last.empty() && std::isfinite(gap)) {
            last[0].adjustment -= gap * 1000.0f / fontSize;
            text->InsertChars(count - 1, last[0]);
        } else if (!last.empty()) {
            text->InsertChars(count - 1, last[0]);
        }
    } else if (count == 0) {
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
    if (!(w > 0) || !(h > 0))
        return CentreInside(box, rect);
    const float ow = std::min(rect.x1, box.x1) - std::max(rect.x0, box.x0);
    const float oh = std::min(rect.y1, box.y1) - std::max(rect.y0, box.y0);
    return ow > w * 0.5f && oh > h * 0.5f;
}

bool PdfPageText::Meets(const PdfRect& rect, const PdfRect& box)
{
    if (!(box.x1 - box.x0 > 0) || !(box.y1 - box.y0 > 0))
        return CentreInside(box, rect);
    return std::min(rect.x1, box.x1) > std::max(rect.x0, box.x0) &&
           std::min(rect.y1, box.y1) > std::max(rect.y0, box.y0);
}

// ---- Style and geometry edits ----

namespace {

constexpr float kBoldWidthFactor = 0.03f;
constexpr float kBoldFallbackWidth = 1.0f;
constexpr float kItalicShear = 0.3249197f; // tan 18 degrees
constexpr float kSubscriptShift = 0.1f;
constexpr float kSuperscriptShift = 0.4f;

} // namespace

bool PdfPageText::SetFontName(const std::string& fontName, int fontKeyNumber, const std::string& fontKeyName)
{
    PdfTextObject* text = GetTextObject();
    if (!text)
        return true;
    PdfPageObjectHolder* holder = text->GetHolder();
    const int count = text->GetCharCount();
    if (!holder || count == 0)
        return false;
    const std::vector<PdfTextChar> chars = text->CopyChars(0, count - 1);
    if (chars.empty() || chars[0].unicode.empty())
        return false;

    // Every character by its code points, or nothing. A character that stands for several
    // (a ligature) becomes one character each: none of its text may go.
    auto encode = [&chars](const PdfFont& font, std::vector<PdfTextChar>& out) {
        out.clear();
        for (const PdfTextChar& c : chars) {
            if (c.unicode.empty())
                return false;
            for (int32_t u : c.unicode) {
                uint32_t code = 0;
                const int length = font.UnicodeToCharCode(u, &code);
                if (length <= 0)
                    return false;
                PdfTextChar encoded;
                encoded.code = code;
                encoded.codeLength = length;
                encoded.unicode = {u};
                out.push_back(std::move(encoded));
            }
        }
        return true;
    };

    std::vector<PdfTextChar> encoded;
    PdfFont font;
    bool found = false;
    if (fontKeyNumber > 0 && !fontKeyName.empty()) {
        font = holder->FindFontByKey(fontKeyNumber, fontKeyName);
        found = font.IsLoaded() && encode(font, encoded);
    }
    if (!found && !PdfFontEntry::IsStandard14Name(fontName)) {
        // The named face embedded when it can be, so that the text looks alike in every reader.
        std::vector<uint32_t> wanted;
        for (const PdfTextChar& c : chars) {
            for (int32_t u : c.unicode)
                wanted.push_back(static_cast<uint32_t>(u));
        }
        font = holder->GetEmbeddedFont(fontName, static_cast<uint32_t>(chars[0].unicode[0]), wanted);
        found = font.IsLoaded() && encode(font, encoded);
    }
    if (!found) {
        encoded.clear();
        font = holder->GetFont(fontName, static_cast<uint32_t>(chars[0].unicode[0]));
        if (!font.IsLoaded() || !encode(font, encoded))
            return false;
    }
    text->TakeChars(0, count - 1);
    text->GetTextState().SetFont(font);
    text->AppendChars(encoded);
    Touched();
    return true;
}

void PdfPageText::SetFontSize(float size)
{
    PdfTextObject* text = GetTextObject();
    if (!text || !std::isfinite(size))
        return;
    PdfTextState& state = text->GetTextState();
    const float old = state.GetFontSize();
    const float shown = GetRenderedFontSize();
    const float k = std::fabs(old) / shown;
    // Without a usable shown size the matrices stay: only Tf takes the size.
    if (shown != 0 && std::isfinite(shown) && k != 0 && std::isfinite(k)) {
        state.SetTextMatrix(FzGeometryMath::Concat(state.GetTextMatrix(), PdfMatrix{k, 0, 0, k, 0, 0}));
        // Tc and Tw count in text space, which the new matrix scales by k: they keep their
        // place on the page (TeX sets 1 Tf under a scaled Tm).
        const float tc = state.GetCharSpacing() / k;
        const float tw = state.GetWordSpacing() / k;
        if (std::isfinite(tc) && std::isfinite(tw)) {
            state.SetCharSpacing(tc);
            state.SetWordSpacing(tw);
        }
    }
    state.SetFontSize(old < 0 ? -std::fabs(size) : std::fabs(size));
    text->UpdateLayout(1.0f);
    Touched();
}

void PdfPageText::SetColorRGB(float r, float g, float b)
{
    if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b))
        return;
    const float rgb[3] = {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f)};
    if (m_space) {
        std::copy(rgb, rgb + 3, m_space->color);
        return;
    }
    PdfTextObject* text = GetTextObject();
    if (!text)
        return;
    text->GetColorState().SetColor("DeviceRGB", rgb, 3, false);
    text->GetColorState().SetColor("DeviceRGB", rgb, 3, true);
    for (PdfPagePath* line : {m_underlineLine, m_strikeOutLine}) {
        if (!line)
            continue;
        if (line->IsStroked())
            line->SetColorRGB(rgb[0], rgb[1], rgb[2]);
        if (line->IsFilled())
            line->SetFillColorRGB(rgb[0], rgb[1], rgb[2]);
    }
    MarkHoldersModified(true);
}

void PdfPageText::SetBold(bool on)
{
    if (on == m_bold)
        return;
    PdfTextObject* text = GetTextObject();
    if (!text) {
        if (m_space)
            m_bold = on;
        return;
    }
    PdfTextState& state = text->GetTextState();
    if (on) {
        // Only plain filled text can be thickened by a stroke of its own colour.
        if (state.GetRenderMode() != 0)
            return;
        float width = GetRenderedFontSize() * kBoldWidthFactor;
        if (!(width > 0) || !std::isfinite(width))
            width = kBoldFallbackWidth;
        // The stroke is drawn under the holder's placement and the object's own matrix.
        width = DivideByScale(width, MatrixScaleY(GetHolderMatrix()));
        width = DivideByScale(width, MatrixScaleY(text->GetMatrix()));
        state.SetRenderMode(2);
        text->GetStrokeState().SetLineWidth(width);
        PdfColorState& colors = text->GetColorState();
        const char* space = colors.GetFillColorSpace();
        const std::vector<float>* components = colors.GetFillColor();
        if (space && *space) {
            // Copies, as the setter may write into the record they come from.
            const std::string name = space;
            const std::vector<float> values = components ? *components : std::vector<float>();
            const char* pattern = colors.GetFillPatternName();
            const std::string patternName = pattern ? pattern : "";
            colors.SetColor(name, values.data(), static_cast<int>(values.size()), true);
            if (!patternName.empty())
                colors.SetComponents(values.data(), static_cast<int>(values.size()), patternName, true);
        } else {
            // No fill recorded: the default black.
            const float black = 0;
            colors.SetColor("DeviceGray", &black, 1, true);
        }
        m_bold = true;
    } else {
        if (state.GetRenderMode() != 2)
            return;
        state.SetRenderMode(0);
        text->GetStrokeState().SetLineWidth(0);
        m_bold = false;
    }
    text->UpdateLayout(1.0f);
    Touched();
}

void PdfPageText::SetItalic(bool on)
{
    if (on == m_italic)
        return;
    if (!GetTextObject()) {
        if (m_space)
            m_italic = on;
        return;
    }
    ApplyItalic(on);
}

void PdfPageText::ApplyItalic(bool on)
{
    PdfTextObject* text = GetTextObject();
    if (!text) {
        if (m_space)
            m_italic = on;
        return;
    }
    // A second shear the same way would slant the text twice.
    if (on == m_italic)
        return;
    PdfTextState& state = text->GetTextState();
    const PdfMatrix shear{1, 0, on ? kItalicShear : -kItalicShear, 1, 0, 0};
    state.SetTextMatrix(FzGeometryMath::Concat(shear, state.GetTextMatrix()));
    m_italic = on;
    // The boxes follow the slant.
    text->UpdateLayout(1.0f);
    Touched();
}

void PdfPageText::SetUnderline(bool on, PdfTextLine* line, int nextIndex)
{
    if (on == m_underline)
        return;
    ApplyUnderline(on, line, nextIndex);
}

void PdfPageText::SetStrikeOut(bool on, PdfTextLine* line, int nextIndex)
{
    if (on == m_strikeOut)
        return;
    ApplyStrikeOut(on, line, nextIndex);
}

namespace {

void DeleteLine(PdfPagePath*& line)
{
    if (!line)
        return;
    line->Detach();
    delete line;
    line = nullptr;
}

} // namespace

PdfPagePath* PdfPageText::NewDecorationLine(const PdfPageObject* after)
{
    PdfTextObject* text = GetTextObject();
    PdfPagePath* path = text ? PdfPagePath::CreateWithNewObject(GetPage(), text->GetHolder()) : nullptr;
    if (!path)
        return nullptr;
    path->SetStroked(true);
    float r = 0, g = 0, b = 0;
    GetColorRGB(&r, &g, &b);
    path->SetColorRGB(r, g, b);
    if (!m_detached)
        AttachLineAfter(text->GetHolder(), after, path);
    return path;
}

void PdfPageText::ApplyUnderline(bool on, PdfTextLine* line, int nextIndex)
{
    PdfTextObject* text = GetTextObject();
    if (!text) {
        if (m_space)
            m_underline = on;
        return;
    }
    if (on) {
        // After the text and its strike-through.
        const PdfPageObject* last = text;
        if (m_strikeOutLine && !m_strikeOutLine->IsDetached() && m_strikeOutLine->GetPageObject())
            last = m_strikeOutLine->GetPageObject();
        PdfPagePath* path = NewDecorationLine(last);
        if (!path)
            return;
        DeleteLine(m_underlineLine);
        m_underlineLine = path;
        m_underline = true;
    } else {
        DeleteLine(m_underlineLine);
        m_underline = false;
    }
    UpdateDecorations(line, nextIndex);
    MarkHoldersModified(true);
}

void PdfPageText::ApplyStrikeOut(bool on, PdfTextLine* line, int nextIndex)
{
    PdfTextObject* text = GetTextObject();
    if (!text) {
        if (m_space)
            m_strikeOut = on;
        return;
    }
    if (on) {
        // Directly after the text, before an underline.
        PdfPagePath* path = NewDecorationLine(text);
        if (!path)
            return;
        DeleteLine(m_strikeOutLine);
        m_strikeOutLine = path;
        m_strikeOut = true;
    } else {
        DeleteLine(m_strikeOutLine);
        m_strikeOut = false;
    }
    UpdateDecorations(line, nextIndex);
    MarkHoldersModified(true);
}

namespace {

// Sub- and superscript: the size by `factor` and the baseline up by `dy` page units. False, with
// nothing changed, when the text cannot be placed there.
bool ScaleAndShift(PdfPageText& run, float factor, float dy)
{
    PdfTextObject* text = run.GetTextObject();
    if (!text || !std::isfinite(dy) || !run.CanPlaceInHolder())
        return false;
    const PdfPoint p = run.GetOrigin();
    const PdfPoint target{p.x, p.y + dy};
    if (!std::isfinite(target.x) || !std::isfinite(target.y))
        return false;
    PdfTextState& state = text->GetTextState();
    const float size = state.GetFontSize();
    state.SetFontSize(size * factor);
    text->UpdateLayout(1.0f);
    if (run.MoveTo(target))
        return true;
    state.SetFontSize(size);
    text->UpdateLayout(1.0f);
    return false;
}

} // namespace

// Either script clears the other.
void PdfPageText::SetSuperscript(bool on)
{
    if (on == m_superscript)
        return;
    ApplySuperscript(on);
}

void PdfPageText::ApplySuperscript(bool on)
{
    if (!GetTextObject()) {
        if (m_space) {
            m_superscript = on;
            if (on)
                m_subscript = false;
        }
        return;
    }
    // Halving twice would lose the size the text goes back to.
    if (on == m_superscript)
        return;
    if (on) {
        if (m_subscript) {
            SetSubscript(false);
            if (m_subscript)
                return;
        }
        const float offset = kSuperscriptShift * GetFontHeight();
        if (!ScaleAndShift(*this, 0.5f, offset))
            return;
        m_superscriptOffset = offset;
        m_superscript = true;
    } else {
        // Back by what it went up, whatever the height is now.
        if (!ScaleAndShift(*this, 2.0f, -m_superscriptOffset))
            return;
        m_superscriptOffset = 0;
        m_superscript = false;
    }
}

void PdfPageText::SetSubscript(bool on)
{
    if (on == m_subscript)
        return;
    if (!GetTextObject()) {
        if (m_space) {
            m_subscript = on;
            if (on)
                m_superscript = false;
        }
        return;
    }
    if (on) {
        if (m_superscript) {
            ApplySuperscript(false);
            if (m_superscript)
                return;
        }
        const float offset = kSubscriptShift * GetFontHeight();
        if (!ScaleAndShift(*this, 0.5f, -offset))
            return;
        m_subscriptOffset = offset;
        m_subscript = true;
    } else {
        if (!ScaleAndShift(*this, 2.0f, m_subscriptOffset))
            return;
        m_subscriptOffset = 0;
        m_subscript = false;
    }
}

void PdfPageText::SetHorizontalScale(float factor)
{
    PdfTextObject* text = GetTextObject();
    if (!text || !std::isfinite(factor))
        return;
    if (factor == 0)
        factor = 1;
    PdfTextState& state = text->GetTextState();
    state.SetHorizontalScale(state.GetHorizontalScale() < 0 ? -factor : factor);
    text->UpdateLayout(1.0f);
    Touched();
}

void PdfPageText::SetCharSpacing(float spacing)
{
    PdfTextObject* text = GetTextObject();
    if (!text || !std::isfinite(spacing))
        return;
    text->GetTextState().SetCharSpacing(spacing);
    text->UpdateLayout(1.0f);
    Touched();
}

bool PdfPageText::FollowMatrices(const PdfPageText& beside, float pageSize)
{
    PdfTextObject* text = GetTextObject();
    const PdfTextObject* other = beside.IsVirtualSpace() ? nullptr : beside.GetTextObject();
    if (!text || !other || other->GetHolder() != text->GetHolder())
        return false;
    const float besidePage = beside.GetFontSizeOnPage();
    const float besideSize = other->GetTextState().GetFontSize();
    if (!(besidePage > 0) || !std::isfinite(besidePage) || !(pageSize > 0) || !std::isfinite(pageSize))
        return false;
    const float size = std::copysign(pageSize * std::fabs(besideSize) / besidePage, besideSize);
    if (!std::isfinite(size) || size == 0)
        return false;
    PdfTextState& state = text->GetTextState();
    state.SetFontSize(size);
    state.SetTextMatrix(other->GetTextState().GetTextMatrix());
    text->SetMatrix(other->GetMatrix());
    m_frame = beside.m_frame;
    return true;
}

bool PdfPageText::PlaceUpright(const PdfPoint& origin, float pageSize)
{
    PdfTextObject* text = GetTextObject();
    if (!text || m_space || !(pageSize > 0) || !std::isfinite(pageSize))
        return false;
    PdfTextState& state = text->GetTextState();
    state.SetTextMatrix(PdfMatrix{});
    state.SetFontSize(pageSize);
    text->SetMatrix(PdfMatrix{});
    // The object's matrix maps the page's directions as shown into the holder.
    const PdfPoint o = PagePointToObject(origin);
    const PdfPoint ox = PagePointToObject(PdfPoint{origin.x + 1, origin.y});
    const PdfPoint oy = PagePointToObject(PdfPoint{origin.x, origin.y + 1});
    // A holder whose placement cannot be inverted gives no place to write at.
    for (float v : {o.x, o.y, ox.x, ox.y, oy.x, oy.y}) {
        if (!std::isfinite(v))
            return false;
    }
    text->SetMatrix(PdfMatrix{ox.x - o.x, ox.y - o.y, oy.x - o.x, oy.y - o.y, 0, 0});
    // The origin stays where the holder's space puts it; the matrix turns the glyphs about it.
    text->SetOrigin(o);
    return true;
}

bool PdfPageText::MoveTo(const PdfPoint& point)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return false;
    if (m_space) {
        const PdfPoint from = m_space->origin;
        m_space->box = FzGeometryMath::TranslateRect(m_space->box, point.x - from.x, point.y - from.y);
        m_space->origin = point;
        return true;
    }
    PdfTextObject* text = GetTextObject();
    if (!text || !CanPlaceInHolder())
        return false;
    const PdfPoint local = PagePointToObject(point);
    if (!std::isfinite(local.x) || !std::isfinite(local.y))
        return false;
    const PdfPoint was = text->GetOrigin();
    text->SetOrigin(local);
    // The clip goes with the text, so what it hid stays hidden (a shared part is copied first).
    text->GetClipPath().Translate(local.x - was.x, local.y - was.y);
    Touched();
    return true;
}

void PdfPageText::ClearIfOutside(const PdfRect& rect)
{
    const PdfTextObject* text = GetTextObject();
    if (!text || text->GetCharCount() == 0)
        return;
    const PdfRect common = FzGeometryMath::IntersectRect(GetBBox(), rect);
    if (common.x1 - common.x0 != 0 && common.y1 - common.y0 != 0)
        return;
    TakeGlyphs(0, text->GetCharCount() - 1);
}

PdfPageText* PdfPageText::SplitOutRect(const PdfRect& rect, PdfPageText** rest)
{
    PdfTextObject* text = GetTextObject();
    if (!text || m_detached || !text->GetHolder())
        return nullptr;
    const int n = text->GetCharCount();
    const PdfRect common = FzGeometryMath::IntersectRect(GetBBox(), rect);
    if (n == 0 || common.x1 - common.x0 == 0 || common.y1 - common.y0 == 0)
        return nullptr;
    // The cut positions come from left-to-right boxes: a run laid out right to left has its
    // characters the other way round.
    if (IsVertical() || !IsHorizontal() || text->IsLaidOutRightToLeft())
        return nullptr;

    int first = -1;
    int last = -1;
    for (int i = 0; i < n; ++i) {
        const PdfRect box = ObjectRectToPage(text->GetChars()[static_cast<size_t>(i)].box);
        const PdfRect meet = FzGeometryMath::IntersectRect(box, rect);
        const bool inside = meet.x1 - meet.x0 != 0 && meet.y1 - meet.y0 != 0;
        if (inside) {
            if (first < 0)
                first = i;
            last = i;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0)
        return nullptr;
    const bool middle = first > 0 && last < n - 1;
    if (middle && !rest)
        return nullptr;
    // Each part starts where its first character was drawn, by the pen rather than by the
    // boxes, which a slant or a side bearing moves. Nothing moves on the page, so the clip stays.
    auto penAt = [text](int index) {
        const PdfPoint origin = text->GetOrigin();
        const PdfPoint along = AlongRun(*text, text->GetPenPosition(index));
        return PdfPoint{origin.x + along.x, origin.y + along.y};
    };
    const PdfPoint firstAt = penAt(first);
    const PdfPoint afterAt = last < n - 1 ? penAt(last + 1) : text->GetOrigin();
    for (float v : {firstAt.x, firstAt.y, afterAt.x, afterAt.y}) {
        if (!std::isfinite(v))
            return nullptr;
    }
    auto place = [](PdfPageText& part, const PdfPoint& at) {
        part.GetTextObject()->SetOrigin(at);
        part.UpdateDecorations(nullptr, -1);
        part.MarkHoldersModified(true);
    };

    std::unique_ptr<PdfPageText> part(Clone());
    if (!part || !part->GetTextObject())
        return nullptr;
    std::unique_ptr<PdfPageText> after;
    if (middle) {
        after.reset(Clone());
        if (!after || !after->GetTextObject())
            return nullptr;
    }
    // The part inside: first..last.
    if (last < n - 1)
        part->TakeGlyphs(last + 1, n - 1);
    if (first > 0)
        part->TakeGlyphs(0, first - 1);
    place(*part, firstAt);
    part->Attach();
    if (first == 0 && last == n - 1) {
        TakeGlyphs(0, n - 1);
    } else if (first == 0) {
        TakeGlyphs(0, last);
        place(*this, afterAt);
    } else if (last == n - 1) {
        TakeGlyphs(first, n - 1);
    } else {
        // Attached last, so it stands between this element and the part inside.
        after->TakeGlyphs(0, last);
        place(*after, afterAt);
        after->Attach();
        TakeGlyphs(first, n - 1);
        delete *rest;
        *rest = after.release();
    }
    return part.release();
}

} // namespace folvane
