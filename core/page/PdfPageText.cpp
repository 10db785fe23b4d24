#include "page/PdfPageText.h"

#include <cmath>

#include "content/PdfTextChar.h"
#include "content/PdfTextObject.h"
#include "content/PdfTextState.h"

namespace folvane {

namespace {

bool CentreInside(const PdfRect& box, const PdfRect& rect)
{
    const float cx = (box.x0 + box.x1) * 0.5f;
    const float cy = (box.y0 + box.y1) * 0.5f;
    return cx >= rect.x0 && cx <= rect.x1 && cy >= rect.y0 && cy <= rect.y1;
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

bool PdfPageText::RemoveCharsInHolderRect(const PdfRect& rect)
{
    PdfTextObject* text = GetTextObject();
    if (!text)
        return false;
    bool removed = false;
    // From the end, so that the indices of the ranges still to come stay valid.
    int i = text->GetCharCount() - 1;
    while (i >= 0) {
        if (!CentreInside(text->GetChars()[static_cast<size_t>(i)].box, rect)) {
            --i;
            continue;
        }
        const int to = i;
        while (i - 1 >= 0 && CentreInside(text->GetChars()[static_cast<size_t>(i - 1)].box, rect))
            --i;
        const int from = i;
        const std::vector<PdfTextChar>& chars = text->GetChars();
        const float fontSize = text->GetTextState().GetFontSize();
        const bool tail = to + 1 >= text->GetCharCount();
        // Where the first character after the range starts, to keep it there.
        const PdfRect keptBefore = tail ? PdfRect() : chars[static_cast<size_t>(to + 1)].box;
        const float gap = tail ? 0.0f : chars[static_cast<size_t>(to + 1)].position - chars[static_cast<size_t>(from)].position;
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
            if (from == 0 && !tail && text->GetCharCount() > 0) {
                // Leading characters went: move the object so that the rest stays in place.
                // The origin is in the holder's space, as the boxes are.
                const PdfRect keptAfter = text->GetChars()[0].box;
                const PdfPoint origin = text->GetOrigin();
                text->SetOrigin(PdfPoint{origin.x + keptBefore.x0 - keptAfter.x0, origin.y + keptBefore.y0 - keptAfter.y0});
            }
        }
        removed = true;
        --i;
    }
    return removed;
}

} // namespace folvane
