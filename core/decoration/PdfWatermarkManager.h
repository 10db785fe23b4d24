#pragma once

#include <memory>
#include <vector>

#include "decoration/PdfCompoundTypeManager.h"
#include "decoration/PdfDecorationGeometry.h"
#include "decoration/PdfWatermarkSettingsData.h"

namespace folvane {

// Text and image watermarks: one tagged form XObject per settings record, placed on a page by
// one form object or by a grid of them (tiled), all under one resource name and one opacity
// state, over or under the page's content.
class PdfWatermarkManager : public PdfCompoundTypeManager {
public:
    using PdfCompoundTypeManager::PdfCompoundTypeManager;
    ~PdfWatermarkManager() override;

    static const char* const kTypeName;
    // Tiles placed on one page at most, whatever the settings ask: "lines" may come from a
    // document.
    static constexpr size_t kMaxTilesPerPage = 4096;

    // True when an object of the page is a watermark (full test).
    bool HasWatermark(PdfPageObjectHolder* page) const;
    // Removes the page's watermarks, kept for RestoreBackupWatermark with backup.
    bool DeleteWatermark(PdfPageObjectHolder* page, bool backup, bool rewrite);
    bool RestoreBackupWatermark(PdfPageObjectHolder* page);
    // Removes every object in a watermark mark; the backup, resources and XObjects stay.
    bool DeleteAllWatermarks(PdfPageObjectHolder* page);
    // True when the object is a watermark; the settings then hold what it carries, with no
    // form id (read settings describe a watermark, they do not name its form).
    bool ReadSettingsFromObject(PdfPageObject* object, PdfWatermarkSettingsData& settings) const;
    bool LoadFirstWatermarkSettings(PdfPageObjectHolder* page, PdfWatermarkSettingsData& settings) const;
    void StoreDocSettings(PdfForm* form, const PdfWatermarkSettingsData& settings) const;
    // One matrix per tile mapping the form's box onto the page, in insertion order; at most
    // kMaxTilesPerPage, and for a tiled watermark only tiles that can touch the page.
    static std::vector<PdfMatrix> ComputePlacementMatrices(const PdfDecorationGeometry& geometry,
                                                           const PdfWatermarkSettingsData& settings,
                                                           const PdfRect& box);
    // Draws the watermark into the form and places it on the page (the form is taken then).
    // With placeOnly a form the settings already name is placed as it stands, not drawn again.
    bool BuildForm(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry, std::unique_ptr<PdfForm>& form,
                   PdfWatermarkSettingsData& settings, bool placeOnly = false);
    // Places the form (taken) once per placement matrix, all tiles drawing one resource name
    // through one opacity state.
    bool InsertWatermarkObjects(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                                std::unique_ptr<PdfForm> form, const PdfWatermarkSettingsData& settings);
    // With placeOnly, see BuildForm: later pages of one range only place the form the first
    // page built.
    bool AddWatermark(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                      PdfWatermarkSettingsData& settings, bool replace, bool placeOnly = false);
    bool UpdateWatermark(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                         PdfWatermarkSettingsData& settings);
    // Takes the watermark's placements off the page; with deleteObjects its form and image go
    // from the document too (never the image the document had when the settings were read).
    bool DeleteWatermarkWithSettings(PdfPageObjectHolder* page, PdfWatermarkSettingsData& settings,
                                     bool deleteObjects, bool rewrite);

private:
    PdfDecorationKind Kind(const PdfDecorationGeometry& geometry, PdfWatermarkSettingsData& settings, bool placeOnly);
};

} // namespace folvane
