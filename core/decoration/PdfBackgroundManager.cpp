/*
 * Puts a background on a page as a compound object whose form holds either an image or a flat
 * colour. Adding and updating wrap BuildForm in a PdfDecorationKind and hand it to the shared
 * decoration routines. BuildForm chooses the source, draws it into the form, works out the matrix,
 * inserts the form into the page and finally stores the settings with it. Deleting and reading use
 * the same type name that the insertion uses.
 */
#include "decoration/PdfBackgroundManager.h"


#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "decoration/PdfBackgroundSettings.h"
#include "decoration/PdfDecorationPlacement.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzImage.h"

namespace folvane {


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
    return ReadKindSettings<PdfBackgroundSettings>(object, kTypeName, settings);
}

bool PdfBackgroundManager::LoadFirstBackgroundSettings(PdfPageObjectHolder* page,
                                                       PdfBackgroundSettingsData& settings) const
{
    // The result travels through the captured reference: the callback fills the caller's settings
    // directly.
    return LoadFirstSettings(page, [&](PdfPageObject* object) { return ReadSettingsFromObject(object, settings); });
}

void PdfBackgroundManager::StoreDocSettings(PdfForm* form, const PdfBackgroundSettingsData& settings) const
{
    PdfBackgroundSettings document;
    document.data = settings;
    PdfCompoundTypeManager::StoreDocSettings(form, document);
}

// Here box is the content's size before placement, meaning the image's pixels or the whole page.
// For a colour it is not the unit square that gets drawn; BuildForm adds that stretch itself.
PdfMatrix PdfBackgroundManager::ComputePlacementMatrix(const PdfDecorationGeometry& geometry,
                                                       const PdfBackgroundSettingsData& settings, const PdfRect& box)
{
    const PdfDecorationPlacement placement(geometry, settings.sourceType == 1, settings.scale, settings.relativeScale,
                                           settings.rotation, settings.alignment, box);
    return placement.MatrixAt(placement.SingleTarget());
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
        // Nothing to draw is a failure: an add never reports a background it did not place.
        if (!ChooseBuildImage(lib, settings.imageChanged, settings.image, settings.imageObjectId, image, &replaced))
            return false;
        // One unit per pixel, so a 640 x 480 image gives a 640 x 480 box; fitting it to the page
        // is left to the placement matrix.
        box = PdfRect{0.0f, 0.0f, static_cast<float>(image->GetWidth()), static_cast<float>(image->GetHeight())};
    } else {
        box = PdfRect{0.0f, 0.0f, geometry.width, geometry.height};
    }
    // Written as negated comparisons so that a NaN size is refused too; testing for <= 0 would let
    // it through.
    if (!(box.x1 > 0.0f) || !(box.y1 > 0.0f))
        return false;
    // A colour is one unit square stretched over each page's own box: pages of other sizes
    // that place the same form are covered as this one is.
    const bool colour = !image;
    const PdfRect drawn = colour ? PdfRect{0.0f, 0.0f, 1.0f, 1.0f} : box;
    // The old content goes only once the source and its size have passed, so a failure before this
    // point leaves the form as it was.
    form->DeleteAllObjects();
    form->SetModified(true);
    if (image) {
        if (!DrawBuildImage(form.get(), *image, replaced, settings.documentImageObjectId, settings.imageObjectId))
            return false;
    } else {
        AddColorRectangle(form.get(), PdfColor(settings.red, settings.green, settings.blue), PdfPoint{0.0f, 0.0f},
                          PdfPoint{drawn.x1, drawn.y1});
    }
    form->SetBBox(drawn);
    PdfMatrix matrix = ComputePlacementMatrix(geometry, settings, box);
    // For a 600 x 800 page the stretch takes the corner (1, 1) to (600, 800), the box the
    // placement was computed for, so it has to act before the placement.
    if (colour) {
        PdfMatrix stretch;
        stretch.a = box.x1;
        stretch.d = box.y1;
        matrix = FzGeometryMath::Concat(stretch, matrix);
    }
    // The state is added to the page rather than the form, since the object that refers to it by
    // name is placed in the page.
    const std::string state = AddOpacityExtGState(page, settings.opacity);
    // The insertion moves the form away, so its address is kept for storing the settings, which
    // happens only if the insertion succeeded.
    PdfForm* raw = form.get();
    std::string name;
    PdfFormObject* object = InsertCompoundObject(page, std::move(form), kTypeName, false, name);
    if (!object)
        return false;
    object->SetMatrix(matrix);
    object->SetExtGStateName(state);
    // The bounds depend on the matrix, so they are refreshed after it is set.
    object->UpdateBounds(false);
    StoreDocSettings(raw, settings);
    return true;
}

// The callback holds geometry and settings by reference, so the returned kind must not outlive
// either of them. In return, whatever BuildForm writes to the settings reaches the caller of
// AddBackground or UpdateBackground.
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
    return DeleteWithSettings(page, kTypeName, settings.formObjectId, settings.imageObjectId, settings.documentImageObjectId,
                              deleteObjects, rewrite);
}

} // namespace folvane
