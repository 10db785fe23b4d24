#include "content/PdfShadeObject.h"

#include "fz/FzGeometryMath.h"
#include "fz/FzPath.h"
#include "fz/FzPage.h"
#include "fz/FzShade.h"
#include "content/PdfContentFormat.h"
#include "content/PdfForm.h"
#include "content/PdfPageObjectHolder.h"
#include "content/PdfTextObject.h"

namespace folvane {

namespace {

// How far the painting of an object reaches by its clip alone: the intersection of its clip
// paths and of its text clips, else the BBox of the form or the media box of the page it is in;
// empty when nothing bounds it.
PdfRect ClipBounds(const PdfPageObject& object)
{
    PdfRect clip;
    bool clipped = false;
    auto narrow = [&](const PdfRect& r) {
        if (clipped)
            clip.Intersect(r);
        else
            clip = r;
        clipped = true;
    };
    if (const PdfClipPath::Data* data = object.GetClipPath().GetData()) {
        for (const PdfClipPath::Entry& entry : data->paths)
            narrow(FzPath::Bound(object.GetContext(), entry.path, nullptr, PdfMatrix()));
        PdfRect text;
        bool any = false;
        for (const PdfTextObject* t : data->textClips) {
            if (!t)
                continue;
            text = any ? FzGeometryMath::UnionRect(text, t->GetBBox()) : t->GetBBox();
            any = true;
        }
        if (any)
            narrow(text);
    }
    if (!clipped) {
        PdfPageObjectHolder* holder = object.GetHolder();
        if (PdfForm* form = holder ? holder->AsForm() : nullptr)
            narrow(form->GetBBox());
        else if (holder && holder->IsPage())
            // Unclipped on the page itself it fills the page.
            narrow(FzPage(holder->GetDictionary()).GetMediaBox());
    }
    return clipped && clip.IsBounded() ? clip : PdfRect();
}

} // namespace

PdfShadeObject::PdfShadeObject(PdfPageObjectHolder* holder) : PdfPageObject(holder) {}

PdfShadeObject::~PdfShadeObject()
{
    FzShade::Drop(Context(), m_shade);
}

fz_context* PdfShadeObject::Context() const
{
    return GetHolder() ? GetHolder()->GetLibraryContext() : nullptr;
}

void PdfShadeObject::SetShade(FzLibShade* shade)
{
    fz_context* ctx = Context();
    if (shade == m_shade)
        return;
    FzLibShade* kept = FzShade::Keep(ctx, shade);
    FzShade::Drop(ctx, m_shade);
    m_shade = kept;
}

void PdfShadeObject::UpdateBounds()
{
    if (!m_shade) {
        SetBBox(PdfRect());
        return;
    }
    PdfRect box = FzShade::Bound(Context(), m_shade, GetMatrix());
    // A shading without BBox (an axial or radial one) reaches as far as the clip; the library
    // bounds it by its infinite rectangle, which must never reach a box that gets written.
    if (!box.IsBounded())
        box = ClipBounds(*this);
    SetBBox(box);
}

void PdfShadeObject::WriteContent(std::ostream& out) const
{
    if (m_shadingName.empty())
        return;
    WriteBeginMarks(out);
    out << "q ";
    WriteClip(out);
    const PdfMatrix m = WriteExtGStates(out);
    WriteObjectTransform(out, m);
    out << " /";
    PdfContentFormat::WriteName(out, m_shadingName);
    out << " sh Q\n";
    WriteEndMarks(out);
}

} // namespace folvane
