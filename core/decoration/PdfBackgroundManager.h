#pragma once

#include <memory>

#include "decoration/PdfBackgroundSettingsData.h"
#include "decoration/PdfCompoundTypeManager.h"
#include "decoration/PdfDecorationGeometry.h"

namespace folvane {

// Colour and image backgrounds: one tagged form XObject per settings record, placed first on
// every page that shows it, behind the page's content.
class PdfBackgroundManager : public PdfCompoundTypeManager {
public:
    using PdfCompoundTypeManager::PdfCompoundTypeManager;
    ~PdfBackgroundManager() override;

    static const char* const kTypeName;

    // Removes the page's backgrounds, kept for RestoreBackupBackground with backup.
    bool DeleteBackground(PdfPageObjectHolder* page, bool backup, bool rewrite);
    bool RestoreBackupBackground(PdfPageObjectHolder* page);
    // True when the object is a background; the settings then hold what it carries.
    bool ReadSettingsFromObject(PdfPageObject* object, PdfBackgroundSettingsData& settings) const;
    bool LoadFirstBackgroundSettings(PdfPageObjectHolder* page, PdfBackgroundSettingsData& settings) const;
    void StoreDocSettings(PdfForm* form, const PdfBackgroundSettingsData& settings) const;
    // Scales, turns and moves the form's box to where the settings put it on the page.
    static PdfMatrix ComputePlacementMatrix(const PdfDecorationGeometry& geometry,
                                            const PdfBackgroundSettingsData& settings, const PdfRect& box);
    // Draws the background into the form and places it on the page (the form is taken then).
    bool BuildForm(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry, std::unique_ptr<PdfForm>& form,
                   PdfBackgroundSettingsData& settings);
    bool AddBackground(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                       PdfBackgroundSettingsData& settings, bool replace);
    bool UpdateBackground(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                          PdfBackgroundSettingsData& settings);
    // Takes the background's placements off the page; with deleteObjects its form and image go
    // from the document too (never the image the document had when the settings were read).
    bool DeleteBackgroundWithSettings(PdfPageObjectHolder* page, PdfBackgroundSettingsData& settings,
                                      bool deleteObjects, bool rewrite);

private:
    PdfDecorationKind Kind(const PdfDecorationGeometry& geometry, PdfBackgroundSettingsData& settings);
};

} // namespace folvane
