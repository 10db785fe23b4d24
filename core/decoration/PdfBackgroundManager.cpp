#include "decoration/PdfBackgroundManager.h"

#include <algorithm>
#include <cmath>

#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "decoration/PdfBackgroundSettings.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzImage.h"
#include "fz/FzObject.h"
#include "types/Geometry.h"

namespace folvane {

namespace {

int NumberOf(uint64_t id)
{
    return static_cast<int>(id & 0xFFFFFFFFu);
}

uint64_t IdOf(const FzObject& object)
{
    const int number = object.GetObjectNumber();
    const int generation = object.GetGeneration();
    return number > 0 ? static_cast<uint32_t>(number) | (static_cast<uint64_t>(static_cast<uint32_t>(generation)) << 32)
                      : 0;
}

// An image XObject the id still names; empty when the number was freed or reused.
FzObject ImageXObject(const FzLibDoc& lib, uint64_t id)
{
    if (NumberOf(id) < 1)
        return FzObject();
    const FzObject object = FzObject::NewIndirect(lib, NumberOf(id), static_cast<int>(id >> 32));
    return object.IsStream() && object.DictGet("Subtype").IsName() && object.DictGet("Subtype").ToName() == "Image"
               ? object
               : FzObject();
}

// A new image XObject over the record's library image; false when it has none.
bool NewImageXObject(const FzLibDoc& lib, const PdfImage& source, std::unique_ptr<FzImage>& image)
{
    if (!source.GetLibraryImage())
        return false;
    std::unique_ptr<FzImage> made(new FzImage(lib, source.GetLibraryImage(), true));
    made->EnsureXObject();
    if (!made->HasXObject() || IdOf(made->GetXObject()) == 0)
        return false;
    image = std::move(made);
    return true;
}

} // namespace

const char* const PdfBackgroundManager::kTypeName = "Background";

PdfBackgroundManager::~PdfBackgroundManager() = default;

bool PdfBackgroundManager::DeleteBackground(PdfPageObjectHolder* page, bool backup, bool rewrite)
{
    return DeleteDecorations(page, kTypeName, backup, rewrite);
}

bool PdfBackgroundManager::RestoreBackupBackground(PdfPageObjectHolder* page)
{
    return RestoreBackup(page);
}

bool PdfBackgroundManager::ReadSettingsFromObject(PdfPageObject* object, PdfBackgroundSettingsData& settings) const
{
    PdfBackgroundSettings fresh;
    bool read = false;
    std::string date;
    if (!ReadCompoundSettings(object, kTypeName, fresh, &read, &date))
        return false;
    if (read)
        settings = fresh.data;
    if (!date.empty())
        settings.lastModified.Assign(date);
    if (settings.sourceType == 1) {
        const FzObject xobjects = object->AsForm()->GetForm()->GetDictionary().DictGet("Resources").DictGet("XObject");
        if (xobjects.IsDict() && xobjects.DictLength() > 0) {
            const FzObject first = xobjects.GetDictValue(0);
            const FzObject subtype = first.DictGet("Subtype");
            if (subtype.IsName() && subtype.ToName() == "Image") {
                settings.documentImageObjectId = IdOf(first);
                settings.imageObjectId = settings.documentImageObjectId;
            }
        }
    }
    return true;
}

bool PdfBackgroundManager::LoadFirstBackgroundSettings(PdfPageObjectHolder* page,
                                                       PdfBackgroundSettingsData& settings) const
{
    return LoadFirstSettings(page, [&](PdfPageObject* object) { return ReadSettingsFromObject(object, settings); });
}

void PdfBackgroundManager::StoreDocSettings(PdfForm* form, const PdfBackgroundSettingsData& settings) const
{
    PdfBackgroundSettings document;
    document.data = settings;
    PdfCompoundTypeManager::StoreDocSettings(form, document);
}

PdfMatrix PdfBackgroundManager::ComputePlacementMatrix(const PdfDecorationGeometry& geometry,
                                                       const PdfBackgroundSettingsData& settings, const PdfRect& box)
{
    const float width = geometry.width;
    const float height = geometry.height;
    const int angle = NormalizeAngle(settings.rotation);
    const PdfRect turned = GetRotatedBounds(angle, box);
    const float bw0 = std::fabs(turned.x1 - turned.x0);
    const float bh0 = std::fabs(turned.y1 - turned.y0);
    PdfMatrix scale;
    if (settings.sourceType == 1 && settings.scale > 0.0f) {
        scale.a = scale.d = settings.scale;
    } else if (settings.relativeScale > 0.0f && bw0 > 0.0f && bh0 > 0.0f) {
        const float s = std::min(settings.relativeScale * height / bh0, settings.relativeScale * width / bw0);
        scale.a = scale.d = s;
    }
    PdfRect scaled = FzGeometryMath::TransformRect(box, scale);
    const PdfPoint centre{scaled.x0 + std::fabs(scaled.x1 - scaled.x0) / 2.0f,
                          scaled.y0 + std::fabs(scaled.y1 - scaled.y0) / 2.0f};
    const PdfMatrix rotation = FzGeometryMath::Rotation(static_cast<float>(geometry.rotate + angle));
    const PdfPoint turnedCentre = FzGeometryMath::TransformPoint(centre, rotation);
    const PdfRect placed = GetRotatedBounds(angle, scaled);
    const float bw = std::fabs(placed.x1 - placed.x0);
    const float bh = std::fabs(placed.y1 - placed.y0);
    float h = settings.alignment.horizValue;
    float v = settings.alignment.vertValue;
    if (settings.alignment.unit == 10) {
        h *= width;
        v *= height;
    }
    float x = width / 2.0f + h;
    if (settings.alignment.horizAlign == 0)
        x = bw / 2.0f + h;
    else if (settings.alignment.horizAlign == 2)
        x = width - bw / 2.0f - h;
    float y = height / 2.0f - v;
    if (settings.alignment.vertAlign == 0)
        y = bh / 2.0f + v;
    else if (settings.alignment.vertAlign == 2)
        y = height - bh / 2.0f - v;
    const PdfPoint target = geometry.deviceToPdf ? geometry.deviceToPdf(PdfPoint{x, y}) : PdfPoint{x, height - y};
    PdfMatrix move;
    move.e = target.x - turnedCentre.x;
    move.f = target.y - turnedCentre.y;
    return FzGeometryMath::Concat(FzGeometryMath::Concat(scale, rotation), move);
}

bool PdfBackgroundManager::BuildForm(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                                     std::unique_ptr<PdfForm>& form, PdfBackgroundSettingsData& settings)
{
    if (!page || !form)
        return false;
    const FzLibDoc lib = page->GetLibDoc();
    PdfRect box;
    // The image to draw, and the one it replaces (freed once the new one stands).
    std::unique_ptr<FzImage> image;
    uint64_t replaced = 0;
    if (settings.sourceType != 0) {
        const FzObject kept = settings.imageChanged ? FzObject() : ImageXObject(lib, settings.imageObjectId);
        if (!kept.IsEmpty()) {
            image.reset(new FzImage(kept));
            if (!image->GetImage())
                image.reset();
        }
        if (!image) {
            // Nothing to draw is a failure: an add never reports a background it did not place.
            if (!NewImageXObject(lib, settings.image, image))
                return false;
            if (NumberOf(settings.imageObjectId) > 0)
                replaced = settings.imageObjectId;
        }
        if (image->GetWidth() <= 0 || image->GetHeight() <= 0)
            return false;
        box = PdfRect{0.0f, 0.0f, static_cast<float>(image->GetWidth()), static_cast<float>(image->GetHeight())};
    } else {
        box = PdfRect{0.0f, 0.0f, geometry.width, geometry.height};
    }
    if (!(box.x1 > 0.0f) || !(box.y1 > 0.0f))
        return false;
    form->DeleteAllObjects();
    form->SetModified(true);
    if (image) {
        if (!AddImageObject(form.get(), *image))
            return false;
        const uint64_t now = IdOf(image->GetXObject());
        if (replaced && NumberOf(replaced) != NumberOf(now) &&
            NumberOf(replaced) != NumberOf(settings.documentImageObjectId))
            DeleteObject(NumberOf(replaced));
        settings.imageObjectId = now;
    } else {
        AddColorRectangle(form.get(), PdfColor(settings.red, settings.green, settings.blue), PdfPoint{0.0f, 0.0f},
                          PdfPoint{box.x1, box.y1});
    }
    form->SetBBox(box);
    const PdfMatrix matrix = ComputePlacementMatrix(geometry, settings, box);
    const std::string state = AddOpacityExtGState(page, settings.opacity);
    PdfForm* raw = form.get();
    std::string name;
    PdfFormObject* object = InsertCompoundObject(page, std::move(form), kTypeName, false, name);
    if (!object)
        return false;
    object->SetMatrix(matrix);
    object->SetExtGStateName(state);
    object->UpdateBounds(false);
    StoreDocSettings(raw, settings);
    return true;
}

PdfDecorationKind PdfBackgroundManager::Kind(const PdfDecorationGeometry& geometry,
                                             PdfBackgroundSettingsData& settings)
{
    PdfDecorationKind kind;
    kind.typeName = kTypeName;
    kind.build = [this, &geometry, &settings](PdfPageObjectHolder* page, std::unique_ptr<PdfForm>& form) {
        return BuildForm(page, geometry, form, settings);
    };
    return kind;
}

bool PdfBackgroundManager::AddBackground(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                                         PdfBackgroundSettingsData& settings, bool replace)
{
    return AddDecoration(page, Kind(geometry, settings), settings.formObjectId, replace);
}

bool PdfBackgroundManager::UpdateBackground(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                                            PdfBackgroundSettingsData& settings)
{
    return UpdateDecoration(page, Kind(geometry, settings), settings.formObjectId);
}

bool PdfBackgroundManager::DeleteBackgroundWithSettings(PdfPageObjectHolder* page,
                                                        PdfBackgroundSettingsData& settings, bool deleteObjects,
                                                        bool rewrite)
{
    if (!page)
        return false;
    const bool removed = RemovePlacements(page, settings.formObjectId, deleteObjects, false);
    const int image = NumberOf(settings.imageObjectId);
    const bool deletable = image > 0 && image != NumberOf(settings.documentImageObjectId);
    if (!removed && (!deleteObjects || !deletable))
        return false;
    if (deleteObjects && deletable && !ImageXObject(page->GetLibDoc(), settings.imageObjectId).IsEmpty())
        DeleteObject(image);
    if (rewrite && removed)
        PdfContentWriter(page).Write(true);
    return true;
}

} // namespace folvane
