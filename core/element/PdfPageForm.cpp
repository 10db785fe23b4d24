/*
 * Covers part of a page with a new form XObject that holds a single path, and lets that cover be
 * taken off and put back. Both kinds of cover go through CreateCover, which builds the form,
 * registers it in the page's resources and attaches it, while a callback sets up the path. The
 * object has one owner at a time: the page's holder while attached, the element through m_detached
 * otherwise.
 */
#include "element/PdfPageForm.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPathObject.h"
#include "fz/FzColorSpace.h"
#include "fz/FzObject.h"
#include "element/PdfPageContext.h"

namespace folvane {

namespace {

void SetRgbColors(PdfPathObject& path, const PdfColor& color, PdfPageContext* page)
{
    const PdfColor rgb = FzColorSpace::DeviceToRgb(page->GetObjectHolder()->GetLibDoc().ctx, color);
    // A colour that does not convert to three components leaves the path's colours as they were.
    if (rgb.size() < 3)
        return;
    path.GetColorState().SetColor("DeviceRGB", rgb.data(), 3, false);
    path.GetColorState().SetColor("DeviceRGB", rgb.data(), 3, true);
}

void SetFilledRect(PdfPathObject& path, PdfPageContext* page, const PdfRect& rotated)
{
    // The size is taken after the conversion, since on a page turned by 90 degrees width and
    // height change places.
    const PdfRect r = page->RotatedToPdfRect(rotated);
    path.SetFill(true);
    path.SetRectangle(r.x0, r.y0, std::fabs(r.x1 - r.x0), std::fabs(r.y1 - r.y0));
}

} // namespace

uint64_t PdfPageForm::Data::GetId() const
{
    // The casts through uint32_t keep a negative number from spreading its sign into the
    // generation half. Number 12 with generation 1 gives 4294967296 + 12 = 4294967308.
    return static_cast<uint64_t>(static_cast<uint32_t>(objectNumber)) |
           (static_cast<uint64_t>(static_cast<uint32_t>(generation)) << 32);
}

PdfPageForm::Data::Data(const PdfPageForm& element)
{
    const uint64_t id = element.GetFormObjectId();
    objectNumber = static_cast<int32_t>(id & 0xffffffffu);
    generation = static_cast<int32_t>(id >> 32);
    rect = element.GetBBox();
}

PdfPageForm::~PdfPageForm()
{
    delete m_detached;
}

template <typename Fill>
bool PdfPageForm::CreateCover(int32_t kind, uint64_t* formId, Fill fill)
{
    PdfPageContext* page = GetPage();
    if (m_detached || !page || GetPageObject())
        return false;
    std::unique_ptr<PdfForm> form(PdfForm::CreateNew(page->GetObjectHolder(), PdfRect{0, 0, 0, 0}, PdfMatrix()));
    if (!form)
        return false;
    // Read now, because the form object takes the form over below and the id is still needed for
    // the resource and the caller.
    const uint64_t id = form->GetObjectId();
    std::unique_ptr<PdfPathObject> path(new PdfPathObject(form.get()));
    fill(*path);
    form->AppendObject(path.release());
    form->SetModified(true);
    std::unique_ptr<PdfFormObject> object(new PdfFormObject(page->GetObjectHolder(), form.release()));
    // The form was created with an empty box, so the object's box is only meaningful once the path
    // is inside.
    object->UpdateBounds(true);
    const std::string name = page->GetObjectHolder()->NewFormName();
    page->GetObjectHolder()->AddFormResource(name.c_str(), FzObject::NewIndirect(page->GetObjectHolder()->GetLibDoc(), static_cast<int>(id & 0xffffffffu),
                                                             static_cast<int>(id >> 32)));
    object->SetXObjectName(name);
    if (formId)
        *formId = id;
    SetPageObject(object.get());
    // Attach acts only on a detached object, so the new one passes through that state first; index
    // -1 asks for no earlier position.
    m_detached = object.release();
    m_index = -1;
    m_kind = kind;
    Attach();
    return true;
}

bool PdfPageForm::CreateWhiteOut(Data& data)
{
    // Points are required for a rectangle too, although only data.rect is drawn then.
    if (data.points.empty())
        return false;
    PdfPageContext* page = GetPage();
    uint64_t id = 0;
    const bool made = CreateCover(1, &id, [&](PdfPathObject& path) {
        PdfStrokeState& stroke = path.GetStrokeState();
        stroke.SetLineWidth(data.lineWidth);
        stroke.SetLineCap(data.lineCap);
        stroke.SetLineJoin(1);
        SetRgbColors(path, data.color, page);
        if (data.rectangle) {
            SetFilledRect(path, page, data.rect);
            return;
        }
        std::vector<PdfPoint> points;
        points.reserve(data.points.size());
        for (const PdfPoint& p : data.points)
            points.push_back(page->RotatedToPdfPoint(p));
        path.SetStroke(true);
        path.AppendSmoothCurve(points);
    });
    if (!made)
        return false;
    data.objectNumber = static_cast<int32_t>(id & 0xffffffffu);
    data.generation = static_cast<int32_t>(id >> 32);
    // Overwrites the rectangle that was the input. The cover lies directly on the page, so its box
    // is already in PDF space and needs no holder matrix.
    data.rect = page->PdfToRotatedRect(GetPageObject()->GetBBox());
    return true;
}

bool PdfPageForm::CreateCipherText(const PdfRect& rect, const PdfColor& interior)
{
    PdfPageContext* page = GetPage();
    return CreateCover(2, nullptr, [&](PdfPathObject& path) {
        SetRgbColors(path, interior, page);
        SetFilledRect(path, page, rect);
    });
}

void PdfPageForm::Attach()
{
    if (!m_detached || !GetPage())
        return;
    GetPage()->GetObjectHolder()->InsertObjectAt(m_index, m_detached);
    // The page's holder owns the object from here; keeping the pointer would make the destructor
    // delete it as well.
    m_detached = nullptr;
}

void PdfPageForm::Detach()
{
    PdfPageContext* page = GetPage();
    if (m_detached || !GetPageObject() || !page)
        return;
    // The position must be read before the removal, as Attach uses it to restore the stacking.
    m_index = page->GetObjectHolder()->IndexOfObject(GetPageObject());
    m_detached = page->GetObjectHolder()->RemoveObject(GetPageObject());
}

uint64_t PdfPageForm::GetFormObjectId() const
{
    PdfPageObject* object = GetPageObject();
    if (!object || !object->IsForm())
        return 0;
    const PdfForm* form = object->AsForm()->GetForm();
    return form ? form->GetObjectId() : 0;
}

} // namespace folvane
