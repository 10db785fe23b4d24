#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "decoration/PdfCompoundTypeManager.h"
#include "decoration/PdfDecorationGeometry.h"
#include "decoration/PdfHeaderFooterMacros.h"
#include "decoration/PdfHeaderFooterSettingsData.h"

namespace folvane {

// Headers and footers: each non-empty slot of a settings record is a tagged form XObject placed
// on top of the page in its margin. A slot's form is shared by every page that gets the record,
// unless its text shows a page number: then each page gets a form of its own.
class PdfHeaderFooterManager : public PdfCompoundTypeManager {
public:
    using PdfCompoundTypeManager::PdfCompoundTypeManager;
    ~PdfHeaderFooterManager() override;

    static const char* const kTypeName;
    static constexpr int kSlotCount = 6;

    // Where the page stands among the document's pages, for its page-number macros.
    struct PageNumbering {
        int64_t index = 0;
        int64_t count = 0;
    };

    // The clock the date macros read (once per page); tests fix it.
    void SetClock(const PdfHeaderFooterMacros::Clock& clock) { m_clock = clock; }

    // Places every slot whose expanded text is not empty; with replace the page's headers and
    // footers go first (false when there is then nothing to place and nothing was removed).
    // All or nothing: a slot that cannot be built fails the add and leaves the page as it was,
    // the slot ids unchanged.
    bool AddHeaderFooter(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                         const PageNumbering& numbering, PdfHeaderFooterSettingsData& settings, bool replace);
    // Replaces the page's headers and footers that the settings placed (every one of the
    // page's when it has none of theirs: settings read back, or a new record) with the
    // settings' slots, all or nothing; a shared form is built again, so that every page that
    // places it shows the change.
    bool UpdateHeaderFooter(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                            const PageNumbering& numbering, PdfHeaderFooterSettingsData& settings);
    // Draws the slot's expanded text into the form and places it on the page (the form is
    // taken then). An empty text places the emptied form; false, nothing placed, when the text
    // cannot be laid out.
    bool BuildSlotForm(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry, std::unique_ptr<PdfForm>& form,
                       const PdfHeaderFooterSettingsData& settings, int slot);
    // Where the slot's box (in the form's space) goes: its lower-left corner on the slot's
    // anchor in the margins of the displayed page, turned with the page.
    static PdfMatrix ComputePlacementMatrix(const PdfDecorationGeometry& geometry,
                                            const PdfHeaderFooterSettingsData& settings, int slot, const PdfRect& box);
    // Removes the page's headers and footers; with backup they are kept for a restore on this
    // page (what was kept from another page is dropped first). False when there were none.
    bool DeleteHeaderFooter(PdfPageObjectHolder* page, bool backup, bool rewrite);
    bool RestoreBackupHeaderFooter(PdfPageObjectHolder* page);
    // Removes the page's header/footer placements of the forms the settings placed; a form is
    // freed once no page places it.
    bool DeleteHeaderFooterWithSettings(PdfPageObjectHolder* page, const PdfHeaderFooterSettingsData& settings);
    // True when the object is a header/footer; the settings then hold what it carries (slot
    // texts with their macros unexpanded, the language, no form ids).
    bool ReadSettingsFromObject(PdfPageObject* object, PdfHeaderFooterSettingsData& settings) const;
    bool LoadFirstHeaderFooterSettings(PdfPageObjectHolder* page, PdfHeaderFooterSettingsData& settings) const;
    void StoreDocSettings(PdfForm* form, const PdfHeaderFooterSettingsData& settings) const;
    // Fills the macro lists and the expanded texts for the page.
    void ExpandMacros(const PageNumbering& numbering, PdfHeaderFooterSettingsData& settings) const;

private:
    using Build = std::function<bool(PdfPageObjectHolder* page, std::unique_ptr<PdfForm>& form)>;
    Build SlotBuild(const PdfDecorationGeometry& geometry, const PdfHeaderFooterSettingsData& settings, int slot);

    PdfHeaderFooterMacros::Clock m_clock;
    // What each shared slot form was last built from (its settings text, slot and expanded
    // text) and the box it got: a page that places it again with the same is not laid out anew.
    struct Built {
        std::string signature;
        PdfRect box;
    };
    std::unordered_map<int, Built> m_built;
};

} // namespace folvane
