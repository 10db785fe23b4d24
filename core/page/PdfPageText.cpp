#include "page/PdfPageText.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/PdfPageObjectHolder.h"
#include "content/PdfTextChar.h"
#include "content/PdfTextObject.h"
#include "content/PdfTextState.h"
#include "fz/FzGeometryMath.h"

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
    const PdfTextObject* text = GetTextObject();
    return text ? text->GetCharCount() : 0;
}

PdfRect PdfPageText::GetCharBox(int index) const
{
    const PdfTextObject* text = GetTextObject();
    if (!text || index < 0 || index >= text->GetCharCount())
        return PdfRect();
    return ObjectRectToPage(text->GetChars()[static_cast<size_t>(index)].box);
}

// ---- The element: construction, queries, glyphs, decorations ----

PdfPageText::PdfPageText(PdfPage* page, PdfPageObjectHolder* holder, const PdfPoint& origin,
                         const PdfPoint& corner0, const PdfPoint& corner1)
    : PdfPageElement(page, static_cast<PdfPageObject*>(nullptr))
{
    (void)holder;
    (void)origin;
    (void)corner0;
    (void)corner1;
}

PdfPageText* PdfPageText::CreateVirtualSpace(PdfPage*, PdfPageObjectHolder*, const PdfFont&, const PdfPoint&,
                                             const PdfPoint&, const PdfPoint&, float)
{
    return nullptr;
}

PdfPageText* PdfPageText::CreateWithNewObject(PdfPage*, PdfPageObjectHolder*, const PdfFont&, float)
{
    return nullptr;
}

PdfPageText* PdfPageText::CreateGapSpace(const PdfPageText&, const PdfPageText&)
{
    return nullptr;
}

PdfPageText* PdfPageText::Clone() const
{
    return nullptr;
}

PdfRect PdfPageText::GetBBox() const
{
    return PdfPageElement::GetBBox();
}

PdfPageObjectHolder* PdfPageText::GetHolder() const
{
    return PdfPageElement::GetHolder();
}

void PdfPageText::SetInEdit() {}

void PdfPageText::ClearInEdit() {}

bool PdfPageText::IsInEdit() const
{
    return false;
}

PdfRect PdfPageText::GetRangeBox(int, int) const
{
    return PdfRect();
}

float PdfPageText::GetFontHeight() const
{
    return 0;
}

PdfMatrix PdfPageText::GetRenderMatrix() const
{
    return PdfMatrix();
}

PdfMatrix PdfPageText::GetCurrentRenderMatrix() const
{
    return PdfMatrix();
}

bool PdfPageText::IsHorizontal() const
{
    return true;
}

bool PdfPageText::IsVertical() const
{
    return false;
}

std::vector<int32_t> PdfPageText::GetCodePoints(int, int) const
{
    return {};
}

bool PdfPageText::IsBlank() const
{
    return false;
}

bool PdfPageText::IsBlankAt(int) const
{
    return false;
}

bool PdfPageText::IsWideAt(int) const
{
    return false;
}

bool PdfPageText::StartsWithBlank() const
{
    return false;
}

bool PdfPageText::EndsWithBlank() const
{
    return false;
}

bool PdfPageText::StartsWithWide() const
{
    return false;
}

bool PdfPageText::EndsWithWide() const
{
    return false;
}

PdfFont PdfPageText::GetFont() const
{
    return PdfFont();
}

std::string PdfPageText::GetFontName() const
{
    return {};
}

std::string PdfPageText::GetPdfFontName() const
{
    return {};
}

std::string PdfPageText::GetFontResourceName() const
{
    return {};
}

float PdfPageText::GetFontSize() const
{
    return 0;
}

float PdfPageText::GetRenderedFontSize() const
{
    return 0;
}

void PdfPageText::GetColorRGB(float* r, float* g, float* b) const
{
    *r = *g = *b = 0;
}

float PdfPageText::GetHorizontalScale() const
{
    return 1;
}

float PdfPageText::GetCharSpacing() const
{
    return 0;
}

void PdfPageText::RefreshBoldFlag(const PdfTextObject&) {}

PdfGlyphRun PdfPageText::GetGlyphRun() const
{
    return PdfGlyphRun();
}

std::vector<PdfGlyphItem> PdfPageText::GetGlyphs(int, int) const
{
    return {};
}

std::vector<PdfGlyphItem> PdfPageText::EncodeText(std::vector<int32_t>&) const
{
    return {};
}

std::vector<PdfGlyphItem> PdfPageText::TakeGlyphs(int, int)
{
    return {};
}

void PdfPageText::AppendGlyphs(const std::vector<PdfGlyphItem>&) {}

bool PdfPageText::InsertGlyphs(int, const std::vector<PdfGlyphItem>&)
{
    return false;
}

void PdfPageText::AppendGlyph(const PdfGlyphItem&) {}

bool PdfPageText::InsertGlyph(int, const PdfGlyphItem&)
{
    return false;
}

void PdfPageText::SetGlyphRun(const PdfGlyphRun&) {}

void PdfPageText::UpdateDecorations(const PdfTextLine*, int) {}

void PdfPageText::Touched()
{
    UpdateDecorations(nullptr, -1);
    MarkHoldersModified(true);
}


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

PdfPageText::PdfPageText(PdfPage* page, PdfPageObject* object) : PdfPageElement(page, object) {}

PdfPageText::~PdfPageText()
{
    delete m_detached;
}

void PdfPageText::Detach()
{
    PdfPageObject* object = GetPageObject();
    if (m_detached || !object || !object->GetHolder())
        return;
    PdfPageObjectHolder* holder = object->GetHolder();
    m_index = holder->IndexOfObject(object);
    if (m_index < 0)
        return;
    m_detached = holder->RemoveObject(object);
    if (m_detached)
        MarkHoldersModified(true);
}

void PdfPageText::Attach()
{
    if (!m_detached || !m_detached->GetHolder())
        return;
    m_detached->GetHolder()->InsertObjectAt(m_index, m_detached);
    m_detached = nullptr;
    MarkHoldersModified(true);
}

PdfPoint PdfPageText::GetOrigin() const
{
    const PdfTextObject* text = GetTextObject();
    return text ? ObjectPointToPage(text->GetOrigin()) : PdfPoint{0, 0};
}

// Kept while callers still move by an offset.
void PdfPageText::MoveBy(float dx, float dy)
{
    PdfTextObject* text = GetTextObject();
    if (!text || (dx == 0 && dy == 0))
        return;
    const PdfPoint origin = GetOrigin();
    const PdfPoint moved = PagePointToObject(PdfPoint{origin.x + dx, origin.y + dy});
    if (!std::isfinite(moved.x) || !std::isfinite(moved.y))
        return;
    text->SetOrigin(moved);
    MarkHoldersModified(true);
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
    std::unique_ptr<PdfTextObject> tail(PdfTextObject::Clone(*text));
    tail->TakeChars(0, character);
    const PdfPoint origin = text->GetOrigin();
    tail->SetOrigin(PdfPoint{origin.x + offset.x, origin.y + offset.y});
    std::unique_ptr<PdfPageText> run(new PdfPageText(GetPage(), tail.get()));
    run->SetRunStyle(GetRunStyle());
    text->GetHolder()->InsertObjectAfter(text, tail.release());
    text->TakeChars(character + 1, text->GetCharCount() - 1);
    MarkHoldersModified(true);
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
