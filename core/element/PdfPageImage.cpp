/*
 * Creates image objects, places them and edits their matrix, opacity, stacking order and picture.
 * A new image starts out detached and owned by its element; Attach hands it to its holder, which
 * may be the page or a form, and Detach takes it back. Geometry edits work in holder space and
 * follow one pattern: set the matrix, refresh the box derived from it, then mark the holders
 * modified. Rotate and SetRect measure the box halfway through, so that order matters within them
 * too.
 */
#include "element/PdfPageImage.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfGeneralState.h"
#include "content/PdfImageObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzImage.h"
#include "fz/FzObject.h"
#include "element/PdfPageContext.h"
#include "types/Geometry.h"

namespace folvane {

namespace {

PdfMatrix Translate(float tx, float ty)
{
    return PdfMatrix{1, 0, 0, 1, tx, ty};
}

PdfMatrix Scale(float sx, float sy)
{
    return PdfMatrix{sx, 0, 0, sy, 0, 0};
}

// Zero width or height is enough to count as empty; SetRect divides by both, so it has to take
// another path for such a box.
bool IsEmptyBox(const PdfRect& r)
{
    return r.x0 == r.x1 || r.y0 == r.y1;
}

PdfPoint Centre(const PdfRect& r)
{
    // Expects x0 <= x1 and y0 <= y1: 10 to 30 gives 20 * 0.5 + 10 = 20, while swapped edges would
    // give a point outside the box.
    return PdfPoint{std::fabs(r.x1 - r.x0) * 0.5f + r.x0, std::fabs(r.y1 - r.y0) * 0.5f + r.y0};
}

// The opacity an ExtGState dictionary sets for filling, else for stroking; 1 without either.
float ReadOpacity(const FzObject& state)
{
    FzObject value = state.DictGet("ca");
    if (!value.IsNumber())
        value = state.DictGet("CA");
    return value.IsNumber() ? value.ToReal() : 1.0f;
}

// The state the object applies last: the one it was given, else the last that its content set.
std::string StateName(const PdfImageObject& object)
{
    if (!object.GetExtGStateName().empty())
        return object.GetExtGStateName();
    const std::vector<PdfExtGStateRef>* refs = object.GetGeneralState().GetExtGStates();
    return refs && !refs->empty() ? refs->back().name : std::string();
}

} // namespace

PdfPageImage::Data::Data(const PdfPageImage& element)
{
    PdfImageObject* object = element.GetImageObject();
    if (!object)
        return;
    id = element.GetId();
    matrix = object->GetMatrix();
    pageMatrix = matrix;
    // Here matrix stays relative to the holder, while pageMatrix is carried on through the
    // enclosing forms; the two differ only for an image inside a form.
    PdfPageObjectHolder::ConcatPageMatrixWithAnnot(object->GetHolder(), pageMatrix);
    rect = element.GetBBox();
    opacity = element.GetOpacity();
    const uint64_t xobjectId = object->GetXObjectId();
    xobjectNumber = static_cast<int32_t>(xobjectId & 0xffffffffu);
    xobjectGeneration = static_cast<int32_t>(xobjectId >> 32);
    if (FzImage* fzImage = object->GetFzImage())
        image = PdfImage(fzImage->GetDocument(), fzImage->GetImage(), true, xobjectId);
}

PdfPageImage::~PdfPageImage()
{
    delete m_detached;
}

PdfPageImage* PdfPageImage::CreateFromImage(PdfPageContext* page, PdfPageObjectHolder* holder, const PdfImage& image,
                                            const PdfRect& rect)
{
    if (!page || !holder || !image.GetLibraryImage())
        return nullptr;
    std::unique_ptr<FzImage> fzImage(new FzImage(holder->GetLibDoc(), image.GetLibraryImage(), true));
    fzImage->EnsureXObject();
    // CreateOver enters the XObject into the holder's resources, so an image that could not get
    // one is dropped before anything is registered.
    if (!fzImage->HasXObject())
        return nullptr;
    return CreateOver(page, holder, fzImage.release(), rect);
}

PdfPageImage* PdfPageImage::CreateFromXObject(PdfPageContext* page, PdfPageObjectHolder* holder, uint64_t xobjectId,
                                              const PdfRect& rect)
{
    // The low half is the object number, and PDF reserves number 0, so such an id cannot name an
    // XObject.
    if (!page || !holder || (xobjectId & 0xffffffffu) == 0)
        return nullptr;
    const FzObject ref = FzObject::NewIndirect(holder->GetLibDoc(), static_cast<int>(xobjectId & 0xffffffffu),
                                               static_cast<int>(xobjectId >> 32));
    if (ref.IsEmpty())
        return nullptr;
    return CreateOver(page, holder, new FzImage(ref), rect);
}

// Takes ownership of image and returns an element that the caller owns. The object is registered
// and sized but not yet among the holder's objects; that needs a call to Attach.
PdfPageImage* PdfPageImage::CreateOver(PdfPageContext* page, PdfPageObjectHolder* holder, FzImage* image,
                                       const PdfRect& rect)
{
    std::unique_ptr<FzImage> owned(image);
    std::unique_ptr<PdfImageObject> object(new PdfImageObject(holder));
    const std::string name = holder->NewImageName();
    object->SetXObjectName(name);
    holder->AddImageResource(name.c_str(), owned->GetXObject());
    FzImage* given = owned.release();
    object->SetFzImage(given);
    std::unique_ptr<PdfPageImage> element(new PdfPageImage(page, page->TakeImageId(), object.get()));
    // From here the element's destructor frees the object if it is never attached. SetRect can
    // already run, as it reaches the object through the element's page object.
    element->m_detached = object.release();
    element->SetRect(nullptr, rect);
    return element.release();
}

void PdfPageImage::Attach()
{
    if (!m_detached)
        return;
    // The holder comes from the object rather than the page, so an image taken out of a form
    // returns to that form.
    PdfPageObjectHolder* holder = m_detached->GetHolder();
    if (!holder)
        return;
    holder->InsertObjectAt(m_index, m_detached);
    m_detached = nullptr;
    MarkHoldersModified(true);
}

void PdfPageImage::Detach()
{
    PdfPageObject* object = GetPageObject();
    if (m_detached || !object || !object->GetHolder())
        return;
    PdfPageObjectHolder* holder = object->GetHolder();
    // Once the object is removed its place can no longer be looked up, and Attach needs it.
    m_index = holder->IndexOfObject(object);
    m_detached = holder->RemoveObject(object);
    if (m_detached)
        MarkHoldersModified(true);
}

PdfImageObject* PdfPageImage::GetImageObject() const
{
    PdfPageObject* object = GetPageObject();
    return object ? object->AsImage() : nullptr;
}

// Changing the object's matrix is followed by this call throughout, because the centre and size
// calculations read the box and would otherwise see the old placement.
void PdfPageImage::RefreshBox() const
{
    if (PdfImageObject* object = GetImageObject())
        object->UpdateBounds();
}

PdfMatrix PdfPageImage::GetMatrix() const
{
    PdfPageObject* object = GetPageObject();
    return object ? object->GetMatrix() : PdfMatrix();
}

// The two matrices differ in kind: matrix replaces the object's matrix, while clipTransform is the
// change to apply to the existing clip path. Passing the full matrix for both would move the clip
// path away from the image.
void PdfPageImage::SetMatrix(const PdfMatrix* clipTransform, const PdfMatrix& matrix)
{
    PdfPageObject* object = GetPageObject();
    if (!object)
        return;
    object->SetMatrix(matrix);
    RefreshBox();
    if (clipTransform)
        object->GetClipPath().Transform(*clipTransform);
    MarkHoldersModified(true);
}

// Turns the image about the centre of its box. With a box of 100..300 by 100..200 the centre is
// (200, 150); it is moved to the origin, a turn by 90 degrees gives -50..50 by -100..100, and the
// shift back gives 150..250 by 50..250.
void PdfPageImage::Rotate(float degrees, PdfMatrix* applied)
{
    PdfPageObject* object = GetPageObject();
    if (!object || IsEmptyBox(object->GetBBox()))
        return;
    const PdfPoint c = Centre(object->GetBBox());
    const PdfMatrix t1 = Translate(-c.x, -c.y);
    const PdfMatrix r = FzGeometryMath::Rotation(-degrees);
    const PdfMatrix m = FzGeometryMath::Concat(FzGeometryMath::Concat(object->GetMatrix(), t1), r);
    // Set provisionally so that the box of the turned image can be measured; the shift back to the
    // old centre depends on it.
    object->SetMatrix(m);
    RefreshBox();
    MarkHoldersModified(true);
    PdfMatrix out = FzGeometryMath::Concat(t1, r);
    const PdfPoint n = Centre(object->GetBBox());
    const PdfMatrix t2 = Translate(c.x - n.x, c.y - n.y);
    out = FzGeometryMath::Concat(out, t2);
    if (applied)
        *applied = out;
    // The clip path turns with the image whether or not the caller keeps the transform.
    SetMatrix(&out, FzGeometryMath::Concat(m, t2));
}

void PdfPageImage::Flip(bool horizontal, bool vertical)
{
    PdfPageObject* object = GetPageObject();
    if (!object || IsEmptyBox(object->GetBBox()))
        return;
    // Mirrored across the axes the page shows: on a turned page (or in a turned form) the
    // holder's horizontal is not the one the user sees.
    PdfMatrix shown = GetHolderMatrix();
    if (GetPage())
        shown = FzGeometryMath::Concat(shown, GetPage()->GetRotatedMatrix());
    const double det = static_cast<double>(shown.a) * shown.d - static_cast<double>(shown.b) * shown.c;
    // The matrix is inverted at the end, so a nearly singular one is replaced by the identity and
    // the flip follows the holder's axes. The negated test also catches a NaN determinant.
    if (!(std::fabs(det) >= 1e-6))
        shown = PdfMatrix();
    const PdfPoint c = FzGeometryMath::TransformPoint(Centre(object->GetBBox()), shown);
    // Goes into the shown space, mirrors about the centre there and comes back through the
    // inverse. With the centre at x = 200, a point at 150 becomes -50, then 50, then 250.
    PdfMatrix m = FzGeometryMath::Concat(object->GetMatrix(), shown);
    m = FzGeometryMath::Concat(m, Translate(-c.x, -c.y));
    m = FzGeometryMath::Concat(m, Scale(horizontal ? -1.0f : 1.0f, vertical ? -1.0f : 1.0f));
    m = FzGeometryMath::Concat(m, Translate(c.x, c.y));
    m = FzGeometryMath::Concat(m, FzGeometryMath::Invert(shown));
    object->SetMatrix(m);
    RefreshBox();
    MarkHoldersModified(true);
}

void PdfPageImage::SetRect(PdfMatrix* applied, const PdfRect& rect)
{
    PdfPageObject* object = GetPageObject();
    if (!object || !GetPage())
        return;
    // There is no old size to scale from, so the matrix is built from the rectangle alone: PDF
    // draws an image in the unit square, which is scaled to the size, turned with the page and
    // moved to the rectangle's corner. On this path applied is not written.
    if (IsEmptyBox(object->GetBBox())) {
        PdfMatrix m = Scale(std::fabs(rect.x1 - rect.x0), std::fabs(rect.y1 - rect.y0));
        const int rotate = GetPage()->GetRotate();
        if (rotate != 0)
            m = FzGeometryMath::Concat(m, FzGeometryMath::Rotation(static_cast<float>(rotate)));
        const PdfPoint p = PagePointToObject(PdfPoint{rect.x0, rect.y0});
        object->SetMatrix(FzGeometryMath::Concat(m, Translate(p.x, p.y)));
        RefreshBox();
        MarkHoldersModified(true);
        return;
    }
    // Sizes are compared where the scaling applies, in holder space: on a turned page the
    // rectangle's width is the holder's height.
    const PdfRect& b = object->GetBBox();
    const PdfRect t = PageRectToObject(rect);
    // The factors must be computed before the matrix changes, since b refers to the old box.
    // Scaling works about the origin and so also moves the image: a box of 100..300 fitted to
    // 100..200 has factor 0.5 and lands on 50..150, and the centre shift of 150 - 100 = 50 then
    // brings it to 100..200.
    const PdfMatrix s = Scale(std::fabs(t.x1 - t.x0) / std::fabs(b.x1 - b.x0), std::fabs(t.y1 - t.y0) / std::fabs(b.y1 - b.y0));
    object->SetMatrix(FzGeometryMath::Concat(object->GetMatrix(), s));
    RefreshBox();
    MarkHoldersModified(true);
    const PdfPoint n = Centre(object->GetBBox());
    const PdfPoint c = Centre(t);
    const PdfMatrix tr = Translate(c.x - n.x, c.y - n.y);
    const PdfMatrix out = FzGeometryMath::Concat(s, tr);
    if (applied)
        *applied = out;
    // The scale is already in the object's matrix, so only the shift is added there; the clip path
    // receives both through out.
    SetMatrix(&out, FzGeometryMath::Concat(object->GetMatrix(), tr));
}

float PdfPageImage::GetOpacity() const
{
    PdfImageObject* object = GetImageObject();
    const std::string name = object ? StateName(*object) : std::string();
    // A missing object gives an empty name, so the first test also protects the access to object
    // in the second. An image with no state counts as fully opaque.
    if (name.empty() || !object->GetHolder())
        return 1.0f;
    const FzObject state = object->GetHolder()->GetExtGState(name.c_str());
    return state.IsDict() ? ReadOpacity(state) : 1.0f;
}

void PdfPageImage::SetOpacity(float opacity)
{
    PdfImageObject* object = GetImageObject();
    // NaN is refused before clamping, as it compares false with both limits and could end up in
    // the dictionary.
    if (!object || !object->GetHolder() || std::isnan(opacity))
        return;
    PdfPageObjectHolder* holder = object->GetHolder();
    const float x = ClampToUnit(opacity);
    const FzLibDoc doc = holder->GetLibDoc();
    FzObject state;
    const std::string oldName = StateName(*object);
    if (!oldName.empty()) {
        const FzObject old = holder->GetExtGState(oldName.c_str());
        // A name the resources do not define is left alone: there is nothing to copy.
        if (!old.IsDict())
            return;
        // Other objects may use the same state: this one gets a copy of its own.
        state = FzObject::CopyDict(doc, old);
    } else {
        state = FzObject::NewDict(doc, 3);
        if (!state.IsEmpty())
            state.DictPut("Type", FzObject::NewName(doc, "ExtGState"));
    }
    if (state.IsEmpty())
        return;
    state.DictPut("ca", FzObject::NewReal(doc, x));
    state.DictPut("CA", FzObject::NewReal(doc, x));
    // The state is stored under a new name, leaving the old entry intact for its other users.
    // StateName prefers the name given to the object, so GetOpacity reads the new value from now
    // on.
    const std::string name = holder->NewExtGStateName();
    holder->AddExtGStateResource(name.c_str(), state);
    object->SetExtGStateName(name);
    MarkHoldersModified(true);
}

// Climbs from the image to the object that stands directly on the page: the image itself, or the
// outermost form around it. An image in form A, which lies in form B on the page, yields the
// object of B. A form without an owner ends the search with null.
PdfPageObject* PdfPageImage::GetOrderObject() const
{
    PdfPageObject* object = GetPageObject();
    // Bounded: a form placing itself through its own content must not loop forever.
    for (int depth = 0; object && depth < 1000; ++depth) {
        PdfPageObjectHolder* holder = object->GetHolder();
        if (!holder)
            return nullptr;
        if (holder->IsPage())
            return object;
        PdfForm* form = holder->AsForm();
        object = form ? form->GetOwner() : nullptr;
    }
    return nullptr;
}

// Images inside the same outermost form share one index, because the position is that of the form.
// The result is -1 when nothing on the page can be found.
int32_t PdfPageImage::GetOrderIndex() const
{
    PdfPageObject* object = GetOrderObject();
    if (!object || !GetPage())
        return -1;
    return GetPage()->GetObjectHolder()->IndexOfObject(object);
}

// Moves the whole outermost form when the image lies in one. The index counts the objects left
// after the removal: in A, B, C, moving A to 2 first leaves B, C and then gives B, C, A.
void PdfPageImage::SetOrderIndex(int32_t index)
{
    PdfPageObject* object = GetOrderObject();
    PdfPageContext* page = GetPage();
    if (object && page && object->GetHolder() == page->GetObjectHolder()) {
        // Inserted again only if the removal handed the object over, so an object that is not in
        // the list is not added by reordering.
        if (PdfPageObject* taken = page->GetObjectHolder()->RemoveObject(object))
            page->GetObjectHolder()->InsertObjectAt(index, taken);
    }
    MarkHoldersModified(true);
}

PdfImage PdfPageImage::ReplaceImage(const PdfImage& image)
{
    PdfImageObject* object = GetImageObject();
    if (!object)
        return PdfImage();
    FzImage* fzImage = object->GetFzImage();
    const uint64_t xobjectId = object->GetXObjectId();
    if (!fzImage)
        return PdfImage();
    // Captured before the exchange, otherwise the caller would get the new picture back. An
    // argument without a library image changes nothing and simply returns the current one.
    PdfImage previous(fzImage->GetDocument(), fzImage->GetImage(), true, xobjectId);
    if (image.GetLibraryImage())
        fzImage->SetImage(image.GetLibraryImage());
    return previous;
}

} // namespace folvane
