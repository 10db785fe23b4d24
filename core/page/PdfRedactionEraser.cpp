#include "page/PdfRedactionEraser.h"

#include <cfloat>

#include "content/PdfClipPath.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfImageObject.h"
#include "content/PdfPathObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "content/PdfShadeObject.h"
#include "content/PdfTextObject.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzImage.h"
#include "fz/FzImageBlanker.h"
#include "fz/FzPath.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "resources/PdfImageLimits.h"
#include "resources/PdfJpegRecoder.h"

namespace folvane {

namespace {

// Deeper forms are not parsed either; the bound only guards a corrupt owner chain.
constexpr int kMaxFormDepth = 64;

bool Intersects(const PdfRect& a, const PdfRect& b)
{
    return !(a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1);
}

// The boxes share more than an edge.
bool Overlaps(const PdfRect& a, const PdfRect& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool Inside(const PdfPoint& p, const PdfRect& r)
{
    return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

bool InsideRect(const PdfRect& box, const PdfRect& r)
{
    return box.IsBounded() && box.x0 <= box.x1 && box.y0 <= box.y1 && box.x0 >= r.x0 && box.x1 <= r.x1 &&
           box.y0 >= r.y0 && box.y1 <= r.y1;
}

// What a path paints, in its holder's space: the filled area, with a stroke the stroke as
// drawn (not widened by the miter limit, as the kept bound of the object is).
PdfRect PaintedBox(PdfPageObject& object)
{
    PdfPathObject* path = object.AsPath();
    if (!path || !path->IsStroke())
        return object.GetBBox();
    const PdfStrokeState& state = path->GetStrokeState();
    FzPath::StrokeParams stroke;
    stroke.lineJoin = state.GetLineJoin();
    stroke.lineWidth = state.GetLineWidth();
    stroke.miterLimit = state.GetMiterLimit();
    const PdfRect box = FzPath::StrokedBound(path->GetContext(), path->GetPath(), stroke, state.GetLineCap(),
                                             path->GetMatrix());
    return box.x0 < box.x1 || box.y0 < box.y1 ? box : object.GetBBox();
}

// A form placed with no Resources of its own draws with those of the holder it is placed in.
bool InheritsResources(PdfPageObject& object)
{
    PdfFormObject* form = object.AsForm();
    return form && form->GetForm() && form->GetForm()->GetDictionary().DictGet("Resources").IsEmpty();
}

const std::string* XObjectNameOf(PdfPageObject& object)
{
    if (PdfFormObject* form = object.AsForm())
        return &form->GetXObjectName();
    if (PdfImageObject* image = object.AsImage())
        return &image->GetXObjectName();
    return nullptr;
}

bool EncodeJpeg(const FzImageSamples& s, const unsigned char* original, size_t length, std::vector<unsigned char>& out)
{
    return PdfJpegRecoder::Encode(s.data.data(), s.width, s.height, s.components, s.stride, original, length, out);
}

} // namespace

PdfRedactionEraser::PdfRedactionEraser(PdfPage& page) : m_page(page) {}

PdfRedactionEraser::~PdfRedactionEraser()
{
    Discard();
}

bool PdfRedactionEraser::Prepare(const PdfRect& pdfRect)
{
    Discard();
    m_rect = pdfRect;
    m_rect.Normalize();
    m_failed = false;
    Plan(m_page, 0);
    // Copies are made now, while a failure can still leave the page as it was: a copy draws
    // what its original drew.
    bool ok = !m_failed;
    for (PdfPageObjectHolder* holder : m_changing) {
        if (ok && holder->AsForm() && !MakePrivate(*holder, 0))
            ok = false;
    }
    // Holders whose image names change: a replaced image's, a removed one's.
    for (const ImageChange& change : m_images) {
        const bool named = !change.object->GetXObjectName().empty();
        if (ok && named && change.object->GetHolder() && !MakePrivate(*change.object->GetHolder(), 0))
            ok = false;
    }
    // Holders that lose a shading drop its entry from resources of their own.
    for (PdfPageObject* object : m_removals) {
        if (ok && object->AsShade() && object->GetHolder() && !MakePrivate(*object->GetHolder(), 0))
            ok = false;
    }
    if (!ok) {
        Discard();
        return false;
    }
    m_prepared = true;
    return true;
}

void PdfRedactionEraser::Discard()
{
    for (ImageChange& change : m_images) {
        delete change.inlineImage;
        change.inlineImage = nullptr;
        if (!change.xobject.IsEmpty())
            FzObject::DeleteObject(change.xobject.GetDocument(), change.xobject.GetObjectNumber());
    }
    m_images.clear();
    m_removals.clear();
    m_known.clear();
    m_changing.clear();
    m_prepared = false;
}

void PdfRedactionEraser::Plan(PdfPageObjectHolder& holder, int depth)
{
    const bool onPage = &holder == static_cast<PdfPageObjectHolder*>(&m_page);
    for (auto it = holder.Begin(); it != holder.End(); ++it) {
        PdfPageObject* object = *it;
        if (!object)
            continue;
        if (onPage)
            m_known.insert(object);
        const PdfClipPath::Data* clip = object->GetClipPath().GetData();
        if (clip && !clip->textClips.empty() && !m_changing.count(&holder)) {
            for (PdfTextObject* text : *object->GetClipPath().GetSharedTextClips()) {
                if (text && Intersects(m_page.HolderRectToPage(&holder, text->GetBBox()), m_rect))
                    m_changing.insert(&holder);
            }
        }
        if (PdfFormObject* form = object->AsForm()) {
            if (form->GetForm() && depth < kMaxFormDepth)
                Plan(*form->GetForm(), depth + 1);
            continue;
        }
        if (PdfImageObject* image = object->AsImage()) {
            const size_t before = m_images.size();
            PlanImage(*image);
            if (m_images.size() != before)
                m_changing.insert(&holder);
            continue;
        }
        if (object->IsText()) {
            if (Intersects(m_page.HolderRectToPage(&holder, object->GetBBox()), m_rect))
                m_changing.insert(&holder);
            continue;
        }
        if (object->IsPath() || object->IsShade()) {
            // A drawing crossing the edge stays whole: cutting it would need the path split.
            if (InsideRect(m_page.HolderRectToPage(&holder, PaintedBox(*object)), m_rect)) {
                m_removals.push_back(object);
                m_changing.insert(&holder);
            }
        }
    }
}

void PdfRedactionEraser::PlanImage(PdfImageObject& image)
{
    const PdfMatrix pageMatrix = image.GetPageMatrix();
    const PdfRect box = FzGeometryMath::TransformRect(PdfRect{0, 0, 1, 1}, pageMatrix);
    if (!Overlaps(box, m_rect))
        return;
    ImageChange change;
    change.object = &image;
    const PdfPoint corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    bool covered = true;
    for (const PdfPoint& c : corners)
        covered = covered && Inside(FzGeometryMath::TransformPoint(c, pageMatrix), m_rect);
    FzImage* held = image.GetFzImage();
    if (covered || !held) {
        change.remove = true;
        m_images.push_back(change);
        return;
    }
    const PdfMatrix pixelToPage = FzGeometryMath::Concat(image.GetPixelMatrix(), pageMatrix);
    const FzImageBlanker blanker(pixelToPage, m_rect, kMaxImagePixels, EncodeJpeg);
    FzImageBlanker::Status status = FzImageBlanker::Status::Undecodable;
    if (!image.GetXObjectName().empty()) {
        if (held->HasXObject())
            status = blanker.BlankXObject(held->GetXObject(), change.xobject);
    } else {
        status = blanker.BlankInline(*held, change.inlineImage);
    }
    switch (status) {
    case FzImageBlanker::Status::Unchanged: return;
    case FzImageBlanker::Status::Blanked: break;
    case FzImageBlanker::Status::Undecodable:
        // What cannot be read cannot be blanked: it goes rather than stays.
        change.remove = true;
        break;
    }
    m_images.push_back(change);
}

bool PdfRedactionEraser::MakePrivate(PdfPageObjectHolder& holder, int depth)
{
    if (m_private.count(&holder))
        return true;
    if (depth > kMaxFormDepth)
        return false;
    const FzLibDoc doc = holder.GetLibDoc();
    // Resources are copied one level deep: the XObject and shading names are what changes.
    auto privateResources = [&doc](const FzObject& resources) {
        FzObject copy = resources.IsDict() ? FzObject::CopyDict(doc, resources) : FzObject::NewDict(doc, 4);
        if (copy.IsEmpty())
            return copy;
        for (const char* category : {"XObject", "Shading"}) {
            const FzObject names = copy.DictGet(category);
            if (!names.IsDict())
                continue;
            const FzObject own = FzObject::CopyDict(doc, names);
            if (own.IsEmpty())
                return FzObject();
            copy.DictPut(category, own);
        }
        return copy;
    };
    PdfForm* form = holder.AsForm();
    if (!form) {
        const FzObject resources = privateResources(holder.GetResources());
        if (resources.IsEmpty())
            return false;
        holder.SetResources(resources);
        m_private.insert(&holder);
        return true;
    }
    PdfFormObject* owner = form->GetOwner();
    PdfPageObjectHolder* outer = owner ? owner->GetHolder() : nullptr;
    if (!outer || !MakePrivate(*outer, depth + 1))
        return false;
    const FzObject copy = form->GetDictionary().CloneStreamObject();
    if (copy.IsEmpty())
        return false;
    const FzObject resources = privateResources(form->GetResources());
    if (resources.IsEmpty()) {
        FzObject::DeleteObject(doc, copy.GetObjectNumber());
        return false;
    }
    copy.DictPut("Resources", resources);
    form->SetDictionary(copy);
    Repoint(*outer, *owner, copy);
    m_private.insert(&holder);
    return true;
}

void PdfRedactionEraser::NoteInheritedUse(PdfForm* form, HolderNames& names, int depth)
{
    // What a form does not read may name anything.
    if (!form || form->IsContentSkipped() || depth >= kMaxFormDepth) {
        names.inheritedUnknown = true;
        return;
    }
    for (auto it = form->Begin(); it != form->End(); ++it) {
        if (!*it)
            continue;
        if (const std::string* name = XObjectNameOf(**it))
            names.inheritedUse.insert(*name);
        if (PdfShadeObject* shade = (*it)->AsShade())
            names.inheritedUse.insert(shade->GetShadingName());
        if (InheritsResources(**it))
            NoteInheritedUse((*it)->AsForm()->GetForm(), names, depth + 1);
    }
}

PdfRedactionEraser::HolderNames& PdfRedactionEraser::Names(PdfPageObjectHolder& holder)
{
    auto found = m_names.find(&holder);
    if (found == m_names.end()) {
        HolderNames names;
        for (auto it = holder.Begin(); it != holder.End(); ++it) {
            if (!*it)
                continue;
            const std::string* name = XObjectNameOf(**it);
            if (name && !name->empty())
                ++names.xobjects[*name];
            if (PdfShadeObject* shade = (*it)->AsShade()) {
                if (!shade->GetShadingName().empty())
                    ++names.shadings[shade->GetShadingName()];
            }
            if (InheritsResources(**it))
                NoteInheritedUse((*it)->AsForm()->GetForm(), names, 0);
        }
        found = m_names.emplace(&holder, std::move(names)).first;
    }
    return found->second;
}


void PdfRedactionEraser::Repoint(PdfPageObjectHolder& holder, PdfPageObject& object, const FzObject& target)
{
    HolderNames& names = Names(holder);
    std::map<std::string, int>& uses = names.xobjects;
    const std::string* current = XObjectNameOf(object);
    if (!current)
        return;
    std::string name = *current;
    if (name.empty() || uses[name] > 1 || names.InheritedUses(name)) {
        // Another placement shows the original under this name, or a form that draws with
        // this holder's resources does.
        if (!name.empty())
            --uses[name];
        name = holder.NewResourceName("XObject", object.IsForm() ? "VYX" : "VYIMG");
        ++uses[name];
        if (PdfFormObject* form = object.AsForm())
            form->SetXObjectName(name);
        else if (PdfImageObject* image = object.AsImage())
            image->SetXObjectName(name);
    }
    holder.AddResource("XObject", name.c_str(), target);
}

bool PdfRedactionEraser::Commit()
{
    if (!m_prepared)
        return false;
    bool changed = EraseIn(m_page, 0);
    std::set<PdfPageObjectHolder*> touched;
    auto remove = [&](PdfPageObject* object) {
        PdfPageObjectHolder* holder = object->GetHolder();
        if (!holder)
            return;
        // An image or shading no other object of the holder names leaves its resources too:
        // the saved file must not keep it reachable. Not when a form placed here draws with
        // these resources: it may name it.
        HolderNames& names = Names(*holder);
        const bool own = m_private.count(holder) != 0;
        const std::string* named = XObjectNameOf(*object);
        const std::string name = named ? *named : std::string();
        if (!name.empty() && --names.xobjects[name] <= 0 && own && !names.InheritedUses(name))
            holder->RemoveXObject(name.c_str());
        if (PdfShadeObject* shade = object->AsShade()) {
            const std::string& shading = shade->GetShadingName();
            if (!shading.empty() && --names.shadings[shading] <= 0 && own && !names.InheritedUses(shading))
                holder->RemoveResource("Shading", shading.c_str());
        }
        delete holder->RemoveObject(object);
        touched.insert(holder);
    };
    for (ImageChange& change : m_images) {
        PdfImageObject* image = change.object;
        if (change.remove) {
            remove(image);
            continue;
        }
        if (change.inlineImage) {
            image->SetFzImage(change.inlineImage);
        } else if (!change.xobject.IsEmpty() && image->GetHolder()) {
            Repoint(*image->GetHolder(), *image, change.xobject);
            FzImage* fresh = new FzImage(change.xobject);
            image->SetFzImage(fresh);
            change.xobject = FzObject();
        }
        touched.insert(image->GetHolder());
    }
    for (PdfPageObject* object : m_removals)
        remove(object);
    m_images.clear();
    m_removals.clear();
    // Text may have gone from a form no box foretold: it is copied now.
    PrivatizeModified(m_page, 0);
    for (PdfPageObjectHolder* holder : touched) {
        if (holder)
            m_page.SetHolderChainModified(holder, true);
    }
    m_prepared = false;
    m_known.clear();
    m_changing.clear();
    return changed || !touched.empty();
}

void PdfRedactionEraser::PrivatizeModified(PdfPageObjectHolder& holder, int depth)
{
    const bool onPage = &holder == static_cast<PdfPageObjectHolder*>(&m_page);
    for (auto it = holder.Begin(); it != holder.End(); ++it) {
        // The cipher box and whatever else came after Prepare are none of this redaction's.
        if (onPage && !m_known.count(*it))
            continue;
        PdfFormObject* formObject = *it ? (*it)->AsForm() : nullptr;
        PdfForm* form = formObject ? formObject->GetForm() : nullptr;
        if (!form || depth >= kMaxFormDepth)
            continue;
        if (form->IsModified())
            MakePrivate(*form, 0);
        PrivatizeModified(*form, depth + 1);
    }
}

bool PdfRedactionEraser::EraseIn(PdfPageObjectHolder& holder, int depth)
{
    const bool onPage = &holder == static_cast<PdfPageObjectHolder*>(&m_page);
    bool erased = false;
    for (auto it = holder.Begin(); it != holder.End(); ++it) {
        PdfPageObject* object = *it;
        if (!object || (onPage && !m_known.count(object)))
            continue;
        // Clipping text is written again with every object under its clip: its copies go
        // too. Clips are shared, so each is changed once, for all that share it.
        const PdfClipPath::Data* clip = object->GetClipPath().GetData();
        if (clip && !clip->textClips.empty() && m_clipsDone.insert(clip).second) {
            for (PdfTextObject* text : *object->GetClipPath().GetSharedTextClips()) {
                if (text && EraseText(holder, *text))
                    erased = true;
            }
        }
        if (PdfFormObject* form = object->AsForm()) {
            if (form->GetForm() && depth < kMaxFormDepth && EraseIn(*form->GetForm(), depth + 1))
                erased = true;
            continue;
        }
        if (PdfTextObject* text = object->AsText()) {
            if (EraseText(holder, *text))
                erased = true;
        }
    }
    return erased;
}

bool PdfRedactionEraser::EraseText(PdfPageObjectHolder& holder, PdfTextObject& text)
{
    // A short-lived element over the object: it maps the rectangle into the holder's space
    // and marks the holders when characters go.
    PdfPageText run(&m_page, &text);
    PdfRect local = m_rect;
    if (run.IsInForm()) {
        if (run.CanPlaceInHolder()) {
            local = FzGeometryMath::TransformRect(m_rect, FzGeometryMath::Invert(run.GetHolderMatrix()));
        } else {
            // A form flattened to a line cannot be mapped back: its text goes whole when the
            // flattened box meets the rectangle.
            const PdfRect box = m_page.HolderRectToPage(&holder, text.GetBBox());
            if (!Intersects(box, m_rect))
                return false;
            local = PdfRect{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX};
        }
    }
    return run.EraseMeetingRect(local);
}

} // namespace folvane
