/*
 * Places the texts of header and footer slots on a page as form objects, and replaces, removes or
 * reads them back. Adding and updating expand the macros first, then give AddDecorations one part
 * for each slot with text, whose callback leads to BuildSlotForm. Form ids reach the settings only
 * after the whole step succeeded, and later updates and deletions recognize their own placements
 * by them. m_built remembers by form number what a form was built from, so an unchanged form can
 * be placed without a new layout; it is cleared when a step fails.
 */
#include "decoration/PdfHeaderFooterManager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>
#include <vector>

#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "decoration/LayoutDecorationText.h"
#include "decoration/PdfHeaderFooterSettings.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzObject.h"

namespace folvane {

namespace {

// The object number is the low half of the id: 0x10000000C gives 12. An id of 0 gives 0, which the
// code here takes as no form.
int NumberOf(uint64_t id)
{
    return static_cast<int>(id & 0xFFFFFFFFu);
}

// Such a text differs from page to page, so its form can neither be shared between pages nor be
// recorded in m_built.
bool ShowsPageNumber(const std::vector<HeaderFooterMacroPiece>& pieces)
{
    return std::any_of(pieces.begin(), pieces.end(), [](const HeaderFooterMacroPiece& piece) {
        return piece.kind == HeaderFooterMacroPiece::kPageNumber;
    });
}

bool SameBox(const PdfRect& a, const PdfRect& b)
{
    // Exact comparison is intended: the box is checked against the stored copy of the one set on
    // the form, and any difference leads to a new layout.
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// The numbers of the forms the settings placed in the document.
std::unordered_set<int> KnownForms(const PdfHeaderFooterSettingsData& settings)
{
    std::unordered_set<int> known;
    for (uint64_t id : settings.slotXObjectIds) {
        if (NumberOf(id) > 0)
            known.insert(NumberOf(id));
    }
    // slotXObjectIds holds just the latest form of each slot. Forms placed earlier, such as the
    // page-number forms of other pages, are found through this list. The set drops ids that appear
    // in both.
    for (uint64_t id : settings.placedXObjectIds) {
        if (NumberOf(id) > 0)
            known.insert(NumberOf(id));
    }
    return known;
}

void NotePlaced(PdfHeaderFooterSettingsData& settings, uint64_t id)
{
    // Skips ids without a number and ids already listed, so placing a shared form on many pages
    // adds one entry.
    if (NumberOf(id) > 0 &&
        std::find(settings.placedXObjectIds.begin(), settings.placedXObjectIds.end(), id) == settings.placedXObjectIds.end())
        settings.placedXObjectIds.push_back(id);
}

} // namespace

// Headers and footers share this one type name, so a search by type finds both; only form numbers
// narrow it down.
const char* const PdfHeaderFooterManager::kTypeName = "Header";

PdfHeaderFooterManager::~PdfHeaderFooterManager() = default;

void PdfHeaderFooterManager::ExpandMacros(const PageNumbering& numbering, PdfHeaderFooterSettingsData& settings) const
{
    PdfHeaderFooterMacros::Expand(settings, numbering.index, numbering.count, m_clock);
}

// Returns the matrix that puts the text box into its slot. Slots 0 to 2 are the top row and 3 to 5
// the bottom row, each from left to right. On a page 600 wide with a right margin of 50, a box 100
// wide starts at x 250 in the middle and at x 450 on the right.
PdfMatrix PdfHeaderFooterManager::ComputePlacementMatrix(const PdfDecorationGeometry& geometry,
                                                         const PdfHeaderFooterSettingsData& settings, int slot,
                                                         const PdfRect& box)
{
    const float width = geometry.width;
    const float height = geometry.height;
    const float w = std::fabs(box.x1 - box.x0);
    const float h = std::fabs(box.y1 - box.y0);
    float x = settings.marginLeft;
    if (slot % 3 == 1)
        x = (width - w) / 2.0f;
    else if (slot % 3 == 2)
        x = width - settings.marginRight - w;
    // Here y grows downwards and marks where the box's y0 edge goes. At the bottom, height 800,
    // margin 40 and a box 10 high give 770. Without a deviceToPdf function that is 30 in page
    // space, so an unrotated box fills 30 to 40 and its upper edge touches the margin.
    const float y = slot < 3 ? settings.marginTop : height - settings.marginBottom + h;
    const PdfPoint target = geometry.deviceToPdf ? geometry.deviceToPdf(PdfPoint{x, y}) : PdfPoint{x, height - y};
    PdfMatrix matrix = FzGeometryMath::Rotation(static_cast<float>(geometry.rotate));
    const PdfPoint corner = FzGeometryMath::TransformPoint(PdfPoint{box.x0, box.y0}, matrix);
    // The shift is taken after the rotation, from where the corner ends up, so the corner lands on
    // the target at any angle.
    matrix.e = target.x - corner.x;
    matrix.f = target.y - corner.y;
    return matrix;
}

// Fills the form for one slot and inserts it into the page. It reads the expanded text and the
// macro pieces, so ExpandMacros must have run on the same settings. On success the form has been
// moved into the page, and the caller's pointer is empty.
bool PdfHeaderFooterManager::BuildSlotForm(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                                           std::unique_ptr<PdfForm>& form, const PdfHeaderFooterSettingsData& settings,
                                           int slot)
{
    if (!page || !form || slot < 0 || slot >= kSlotCount)
        return false;
    const std::string& text = settings.expandedTexts[slot];
    // Read before the form is moved away, because the number is needed as the key of m_built
    // afterwards.
    const int number = NumberOf(form->GetObjectId());
    // A shared form built from the same settings for the same text is placed as it stands:
    // laying the text out again (its faces asked for once more) would write the same stream.
    std::string signature;
    if (!text.empty() && !ShowsPageNumber(settings.slotMacros[slot])) {
        PdfHeaderFooterSettings document;
        document.data = settings;
        // Slot, text and settings document are joined by line breaks into one key. It stays empty
        // for an empty or page-number text, and an empty key means at the end that nothing is
        // recorded.
        signature = std::to_string(slot) + '\n' + text + '\n' + document.WriteXml();
        const auto built = m_built.find(number);
        const FzObject length = form->GetDictionary().DictGet("Length");
        // The signature alone is not enough, since the form may have changed since it was
        // recorded: it must still have a stream with a length above 0 and the recorded box.
        if (built != m_built.end() && built->second.signature == signature && length.ToInt() > 0 &&
            SameBox(form->GetBBox(), built->second.box)) {
            form->SetContentSkipped(true);
            const PdfRect box = built->second.box;
            std::string name;
            PdfFormObject* object = InsertCompoundObject(page, std::move(form), kTypeName, true, name);
            if (!object)
                return false;
            // The matrix is computed anew even for a reused form, because page size and rotation
            // can differ from the page it was built for.
            object->SetMatrix(ComputePlacementMatrix(geometry, settings, slot, box));
            object->UpdateBounds(false);
            return true;
        }
    }
    // The old record goes before the content does. If the layout below fails, no entry is left
    // that describes content the form no longer has.
    m_built.erase(number);
    form->DeleteAllObjects();
    form->SetModified(true);
    PdfRect box{0.0f, 0.0f, 0.0f, 0.0f};
    if (!text.empty()) {
        const PdfColor color(settings.color[0], settings.color[1], settings.color[2]);
        if (!LayoutDecorationText(this, form.get(), box, text, settings.font.name, color, settings.font.size,
                                  settings.font.underline, settings.font.bold, settings.font.italic))
            return false;
    }
    // The layout reports the extent of the text in box, so this has to follow it. The same box
    // then gives the placement and the record in m_built.
    form->SetBBox(box);
    // The pointer in form is empty after the move, but the settings still have to be stored in the
    // form once it is inserted.
    PdfForm* raw = form.get();
    std::string name;
    PdfFormObject* object = InsertCompoundObject(page, std::move(form), kTypeName, true, name);
    if (!object)
        return false;
    // An empty text has no extent to align, so its form keeps the identity matrix and gets no
    // settings document.
    object->SetMatrix(text.empty() ? PdfMatrix() : ComputePlacementMatrix(geometry, settings, slot, box));
    object->UpdateBounds(false);
    if (!text.empty())
        StoreDocSettings(raw, settings);
    if (!signature.empty())
        m_built[number] = Built{signature, box};
    return true;
}

PdfHeaderFooterManager::Build PdfHeaderFooterManager::SlotBuild(const PdfDecorationGeometry& geometry,
                                                                const PdfHeaderFooterSettingsData& settings, int slot)
{
    // Geometry and settings are captured by reference, so the callback may run only while both
    // live. Here it is used within the AddDecorations call of the method that received them.
    return [this, &geometry, &settings, slot](PdfPageObjectHolder* page, std::unique_ptr<PdfForm>& form) {
        return BuildSlotForm(page, geometry, form, settings, slot);
    };
}

bool PdfHeaderFooterManager::AddHeaderFooter(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                                             const PageNumbering& numbering, PdfHeaderFooterSettingsData& settings,
                                             bool replace)
{
    if (!page)
        return false;
    // Must come first: the choice of slots below and the build callbacks read the expanded texts
    // and pieces. These changes to the settings stay even if placing fails.
    ExpandMacros(numbering, settings);
    // A page-number slot always gets a form of its own; the others reuse theirs when it is usable.
    uint64_t ids[kSlotCount] = {0, 0, 0, 0, 0, 0};
    std::vector<PdfDecorationPart> parts;
    std::vector<int> slots;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (settings.expandedTexts[slot].empty())
            continue;
        ids[slot] = ShowsPageNumber(settings.slotMacros[slot]) ? 0 : settings.slotXObjectIds[slot];
        PdfDecorationPart part;
        part.build = SlotBuild(geometry, settings, slot);
        // The part points into the local array, so ids written during the step do not touch the
        // settings until the loop at the end copies them. The array has a fixed size, so the
        // pointers stay valid as the list of parts grows.
        part.formObjectId = &ids[slot];
        parts.push_back(part);
        slots.push_back(slot);
    }
    // Nothing to place is a success only when the replace removed something.
    if (parts.empty())
        return replace && DeleteHeaderFooter(page, false, true);
    // Replacing is not an explicit delete: the backup stays.
    if (!AddDecorations(page, kTypeName, parts, replace, false)) {
        // The forms of the parts built before the failure hold their old content again.
        m_built.clear();
        return false;
    }
    for (int slot : slots) {
        settings.slotXObjectIds[slot] = ids[slot];
        NotePlaced(settings, ids[slot]);
    }
    return true;
}

bool PdfHeaderFooterManager::UpdateHeaderFooter(PdfPageObjectHolder* page, const PdfDecorationGeometry& geometry,
                                                const PageNumbering& numbering, PdfHeaderFooterSettingsData& settings)
{
    if (!page)
        return false;
    ExpandMacros(numbering, settings);
    // What goes: the page's placements of forms these settings placed, or, when the page has
    // none of them, all its headers and footers (the settings describe them).
    const std::unordered_set<int> known = KnownForms(settings);
    // One matching placement is enough to limit the update to known forms. If the settings know
    // forms 12 and 15 and the page shows 12 and 20, only 12 is replaced and 20 stays. Without
    // known forms the scan is skipped.
    bool placesKnown = false;
    for (int i = 0, n = known.empty() ? 0 : page->GetObjectCount(); i < n && !placesKnown; ++i) {
        PdfPageObject* object = page->GetObject(i);
        PdfFormObject* formObject = object ? object->AsForm() : nullptr;
        // The number must match and the object must also be a header or footer, so another use of
        // the same form does not count.
        placesKnown = formObject && formObject->GetForm() &&
                      known.count(NumberOf(formObject->GetForm()->GetObjectId())) &&
                      IsCompoundObject(object, kTypeName, true);
    }
    // Left empty, it means no restriction by form. The function refers to the local set, which
    // outlives the calls that use it.
    std::function<bool(int)> which;
    if (placesKnown)
        which = [&known](int number) { return known.count(number) > 0; };
    uint64_t ids[kSlotCount] = {0, 0, 0, 0, 0, 0};
    std::vector<PdfDecorationPart> parts;
    std::vector<int> slots;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (settings.expandedTexts[slot].empty())
            continue;
        // A page-number slot starts from 0 and so asks for a new form; another slot offers its
        // last form for reuse.
        ids[slot] = ShowsPageNumber(settings.slotMacros[slot]) ? 0 : settings.slotXObjectIds[slot];
        PdfDecorationPart part;
        part.build = SlotBuild(geometry, settings, slot);
        part.formObjectId = &ids[slot];
        parts.push_back(part);
        slots.push_back(slot);
    }
    if (parts.empty()) {
        // Every slot emptied: the update takes the settings' headers and footers off.
        if (which)
            return RemovePlacementsIf(page, kTypeName, which, false, true);
        // The result is not passed on: a page that had nothing to take off counts as updated,
        // unlike in AddHeaderFooter.
        DeleteHeaderFooter(page, false, true);
        return true;
    }
    // All slots in one step: a slot that cannot be built leaves the page as it was.
    if (!AddDecorations(page, kTypeName, parts, true, false, which)) {
        m_built.clear();
        return false;
    }
    for (int slot : slots) {
        settings.slotXObjectIds[slot] = ids[slot];
        NotePlaced(settings, ids[slot]);
    }
    return true;
}

// A deletion without backup leaves the saved objects of an earlier one alone here, whichever page
// they came from.
bool PdfHeaderFooterManager::DeleteHeaderFooter(PdfPageObjectHolder* page, bool backup, bool rewrite)
{
    // The backup holds one page's objects only: those of another page would name its resources.
    if (backup && page && NumberOf(page->GetObjectId()) != m_backupPageId) {
        m_backupObjects.clear();
        m_backupPageId = 0;
    }
    return DeleteDecorations(page, kTypeName, backup, rewrite, false);
}

bool PdfHeaderFooterManager::RestoreBackupHeaderFooter(PdfPageObjectHolder* page)
{
    return RestoreBackup(page);
}

bool PdfHeaderFooterManager::DeleteHeaderFooterWithSettings(PdfPageObjectHolder* page,
                                                            const PdfHeaderFooterSettingsData& settings)
{
    if (!page)
        return false;
    const std::unordered_set<int> known = KnownForms(settings);
    // Settings that name no forms remove nothing. There is no fallback to all headers and footers
    // of the page as in UpdateHeaderFooter.
    if (known.empty())
        return false;
    return RemovePlacementsIf(page, kTypeName, [&known](int number) { return known.count(number) > 0; }, true, true);
}

bool PdfHeaderFooterManager::ReadSettingsFromObject(PdfPageObject* object, PdfHeaderFooterSettingsData& settings) const
{
    // Reading goes into a fresh record, so the caller's settings stay whole when the object is
    // refused or its document could not be read.
    PdfHeaderFooterSettings fresh;
    bool read = false;
    std::string date;
    if (!ReadCompoundSettings(object, kTypeName, fresh, &read, &date))
        return false;
    if (read)
        settings = fresh.data;
    // Set after the record was copied, which would otherwise overwrite it. The date is taken over
    // even when no settings were read, so true alone does not prove that the other fields changed.
    if (!date.empty())
        settings.lastModified.Assign(date);
    return true;
}

bool PdfHeaderFooterManager::LoadFirstHeaderFooterSettings(PdfPageObjectHolder* page,
                                                           PdfHeaderFooterSettingsData& settings) const
{
    // The callback writes straight into the caller's settings.
    return LoadFirstSettings(page, [&](PdfPageObject* object) { return ReadSettingsFromObject(object, settings); });
}

void PdfHeaderFooterManager::StoreDocSettings(PdfForm* form, const PdfHeaderFooterSettingsData& settings) const
{
    PdfHeaderFooterSettings document;
    document.data = settings;
    // The class name is needed: this method hides the base class one of the same name, which takes
    // the document object instead of the plain record.
    PdfCompoundTypeManager::StoreDocSettings(form, document);
}

} // namespace folvane
