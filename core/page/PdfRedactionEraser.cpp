#include "page/PdfRedactionEraser.h"

#include <cfloat>

#include "content/PdfClipPath.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "content/PdfTextObject.h"
#include "fz/FzGeometryMath.h"
#include "page/PdfPage.h"
#include "page/PdfPageText.h"

namespace folvane {

namespace {

// Deeper forms are not parsed either; the bound only guards a corrupt owner chain.
constexpr int kMaxFormDepth = 64;

bool Intersects(const PdfRect& a, const PdfRect& b)
{
    return !(a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1);
}

} // namespace

bool PdfRedactionEraser::Erase(const PdfRect& pdfRect)
{
    PdfRect r = pdfRect;
    r.Normalize();
    return EraseIn(m_page, r, 0);
}

bool PdfRedactionEraser::EraseIn(PdfPageObjectHolder& holder, const PdfRect& pdfRect, int depth)
{
    bool erased = false;
    for (auto it = holder.Begin(); it != holder.End(); ++it) {
        PdfPageObject* object = *it;
        if (!object)
            continue;
        if (PdfFormObject* form = object->AsForm()) {
            if (form->GetForm() && depth < kMaxFormDepth && EraseIn(*form->GetForm(), pdfRect, depth + 1))
                erased = true;
            continue;
        }
        // Clipping text is written again with every object under its clip: its copies go
        // too. Clips are shared, so each is changed once, for all that share it.
        const PdfClipPath::Data* clip = object->GetClipPath().GetData();
        if (clip && !clip->textClips.empty() && m_clipsDone.insert(clip).second) {
            for (PdfTextObject* text : *object->GetClipPath().GetSharedTextClips()) {
                if (text && EraseText(holder, *text, pdfRect))
                    erased = true;
            }
        }
        if (PdfFormObject* form = object->AsForm()) {
            if (form->GetForm() && depth < kMaxFormDepth && EraseIn(*form->GetForm(), pdfRect, depth + 1))
                erased = true;
            continue;
        }
        if (PdfTextObject* text = object->AsText()) {
            if (EraseText(holder, *text, pdfRect))
                erased = true;
        }
    }
    return erased;
}

bool PdfRedactionEraser::EraseText(PdfPageObjectHolder& holder, PdfTextObject& text, const PdfRect& pdfRect)
{
    // A short-lived element over the object: it maps the rectangle into the holder's space
    // and marks the holders when characters go.
    PdfPageText run(&m_page, &text);
    PdfRect local = pdfRect;
    if (run.IsInForm()) {
        if (run.CanPlaceInHolder()) {
            local = FzGeometryMath::TransformRect(pdfRect, FzGeometryMath::Invert(run.GetHolderMatrix()));
        } else {
            // A form flattened to a line cannot be mapped back: its text goes whole when the
            // flattened box meets the rectangle.
            const PdfRect box = m_page.HolderRectToPage(&holder, text.GetBBox());
            if (!Intersects(box, pdfRect))
                return false;
            local = PdfRect{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX};
        }
    }
    return run.EraseInRect(local);
}

} // namespace folvane
