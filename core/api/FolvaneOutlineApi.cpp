/*
 * Exposes the document's outline as C functions that read, add, move, restyle and delete items
 * named by id. Reads fetch a whole item record through ItemOf and test it with Exists before using
 * its fields. Changes convert ids, text, style and action to the library's types and leave the
 * work, and the decision to refuse, to the document. Inside, an id is one 64-bit number in which 0
 * means no item, and the conversion helpers keep to that in both directions. Arguments are tested
 * for null before FolvaneGuarded is entered with the failure value.
 */
#include "FolvaneOutlineApi.h"

#include <memory>
#include <string>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "document/PdfDocument.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfActionInfo.h"
#include "navigation/PdfOutlineItemInfo.h"
#include "types/PdfString.h"

using folvane::DocOf;
using folvane::CopyTextToApi;
using folvane::FolvaneGuarded;
using folvane::PdfDocument;
using folvane::PdfOutlineItemInfo;

namespace {

// Any id with an object number of 0 or less becomes 0, whatever its generation, so callers can
// test the result as a truth value. Object 7, generation 0 gives 7; object 0, generation 3 gives
// 0.
uint64_t IdFromApi(const FOLVANE_OBJECT_ID_s& id)
{
    if (id.objNum <= 0)
        return 0;
    // The casts to uint32_t keep a negative generation from being sign-extended before the shift.
    return static_cast<uint32_t>(id.objNum) | (static_cast<uint64_t>(static_cast<uint32_t>(id.genNum)) << 32);
}

FOLVANE_OBJECT_ID_s IdToApi(uint64_t id)
{
    return FOLVANE_OBJECT_ID_s{static_cast<int32_t>(static_cast<uint32_t>(id & 0xFFFFFFFFu)),
                               static_cast<int32_t>(static_cast<uint32_t>(id >> 32))};
}

// Judges by the object number in the low half alone; a generation without an object number does
// not make an item.
bool Exists(const PdfOutlineItemInfo& item)
{
    return static_cast<int32_t>(static_cast<uint32_t>(item.id & 0xFFFFFFFFu)) > 0;
}

PdfOutlineItemInfo ItemOf(PdfDocument* document, const FOLVANE_OBJECT_ID_s& id)
{
    // An id that names nothing does not reach the document; the default record returned for it
    // fails Exists.
    const uint64_t number = IdFromApi(id);
    return number ? document->GetOutlineItem(number) : PdfOutlineItemInfo();
}

folvane::PdfOutlineItemStyle StyleFromApi(const FOLVANE_OUTLINE_STYLE_s& style)
{
    folvane::PdfOutlineItemStyle out;
    // A colour from the caller counts as set, even black, so a style built here does not ask for
    // the default colour. The open field of the caller's style is not read.
    out.isDefaultColor = false;
    out.color = folvane::ConvertRgbFromApi(style.color);
    out.bold = style.bold == 1;
    out.italic = style.italic == 1;
    return out;
}

} // namespace

int32_t FOLVANE_HasOutlines(folvane_document doc)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return DocOf(doc)->HasOutlines() ? 1 : 0; });
}

int32_t FOLVANE_GetFirstOutlineItemId(folvane_document doc, FOLVANE_OBJECT_ID_s* id)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        const uint64_t first = DocOf(doc)->GetFirstOutlineItemId();
        if (id)
            *id = IdToApi(first);
        return 1;
    });
}

int32_t FOLVANE_GetOutlineItemFamily(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                     FOLVANE_OUTLINE_FAMILY_s* family)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        const PdfOutlineItemInfo item = ItemOf(DocOf(doc), *id);
        if (!Exists(item))
            return 0;
        // A null family turns the call into a test of whether the item exists.
        if (family) {
            family->item = IdToApi(item.id);
            family->parent = IdToApi(item.parent);
            family->prev = IdToApi(item.prev);
            family->next = IdToApi(item.next);
            family->first = IdToApi(item.first);
            family->last = IdToApi(item.last);
        }
        return 1;
    });
}

uint32_t FOLVANE_GetOutlineItemTitle(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, char* buffer,
                                     uint32_t size)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<uint32_t>(0u, [&]() -> uint32_t {
        const PdfOutlineItemInfo item = ItemOf(DocOf(doc), *id);
        // The result is 0 both for a missing item and for an item with an empty title;
        // FOLVANE_GetOutlineItemFamily can tell the two apart.
        return Exists(item) ? CopyTextToApi(item.title, buffer, size) : 0u;
    });
}

folvane_action FOLVANE_GetOutlineItemAction(folvane_document doc, const FOLVANE_OBJECT_ID_s* id)
{
    if (!doc || !id)
        return nullptr;
    return FolvaneGuarded<folvane_action>(nullptr, [&]() -> folvane_action {
        const PdfOutlineItemInfo item = ItemOf(DocOf(doc), *id);
        if (!Exists(item))
            return nullptr;
        // The action stays owned by the unique_ptr until it is filled, so a failure on the way
        // frees it.
        std::unique_ptr<folvane::PdfAction> action(new folvane::PdfAction(item.action.kind));
        action->SetFromActionInfo(item.action);
        return reinterpret_cast<folvane_action>(action.release());
    });
}

int32_t FOLVANE_GetOutlineItemStyle(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                    FOLVANE_OUTLINE_STYLE_s* style)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        PdfDocument* document = DocOf(doc);
        const PdfOutlineItemInfo item = ItemOf(document, *id);
        if (!Exists(item))
            return 0;
        if (style) {
            // An item with the default colour is reported as black. Writing that style back
            // through FOLVANE_UpdateOutlineItemStyle makes the black an explicit colour.
            style->color = item.style.isDefaultColor ? FOLVANE_RGB_s{0.0f, 0.0f, 0.0f}
                                                     : folvane::ConvertColorToApiRgb(document, item.style.color);
            // This field carries the default-colour flag, not whether the item is expanded;
            // FOLVANE_IsOutlineItemOpen answers that from the item's own open state.
            style->open = item.style.isDefaultColor ? 1 : 0;
            style->bold = item.style.bold ? 1 : 0;
            style->italic = item.style.italic ? 1 : 0;
        }
        return 1;
    });
}

int32_t FOLVANE_IsOutlineItemOpen(folvane_document doc, const FOLVANE_OBJECT_ID_s* id)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        const PdfOutlineItemInfo item = ItemOf(DocOf(doc), *id);
        // A closed item and a missing one both give 0.
        return Exists(item) && item.open ? 1 : 0;
    });
}

int32_t FOLVANE_AddOutlineItem(folvane_document doc, FOLVANE_OUTLINE_FAMILY_s* place, const char* title,
                               folvane_action action, const FOLVANE_OUTLINE_STYLE_s* style)
{
    if (!doc || !place || !title || !action)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        PdfOutlineItemInfo record;
        // Of the place only parent, prev and next are read; item is output, and first and last are
        // ignored.
        record.parent = IdFromApi(place->parent);
        record.prev = IdFromApi(place->prev);
        record.next = IdFromApi(place->next);
        record.title = folvane::WellFormedUtf8FromApi(title);
        // Without a style the record keeps the one its default constructor gave it.
        if (style)
            record.style = StyleFromApi(*style);
        // The target is taken from the handle, which is not released here: the caller still has to
        // destroy it.
        record.action = folvane::PdfActionInfo(*reinterpret_cast<folvane::PdfAction*>(action));
        if (!DocOf(doc)->AddOutlineItem(record))
            return 0;
        // The document puts the new item's id into the record. On a refusal place->item keeps its
        // former value.
        place->item = IdToApi(record.id);
        return 1;
    });
}

int32_t FOLVANE_DeleteOutlineItem(folvane_document doc, const FOLVANE_OBJECT_ID_s* id)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        const uint64_t item = IdFromApi(*id);
        // The test for 0 comes first, so an id that names no item is refused without a call to the
        // document.
        return item && DocOf(doc)->DeleteOutlineItem(item) ? 1 : 0;
    });
}

int32_t FOLVANE_DeleteAllOutlineItems(folvane_document doc)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return DocOf(doc)->DeleteAllOutlineItems() ? 1 : 0; });
}

int32_t FOLVANE_MoveOutlineItem(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                const FOLVANE_OUTLINE_FAMILY_s* place)
{
    if (!doc || !id || !place)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        const uint64_t item = IdFromApi(*id);
        // A parent of 0 is passed on as the top level, and a sibling of 0 as none given, so only
        // the moved item's own id has to name something.
        return item && DocOf(doc)->MoveOutlineItem(item, IdFromApi(place->parent), IdFromApi(place->prev),
                                                        IdFromApi(place->next))
                   ? 1
                   : 0;
    });
}

int32_t FOLVANE_UpdateOutlineItemTitle(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, const char* title)
{
    if (!doc || !id || !title)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        const uint64_t item = IdFromApi(*id);
        return item && DocOf(doc)->UpdateOutlineItemTitle(item, folvane::WellFormedUtf8FromApi(title)) ? 1 : 0;
    });
}

int32_t FOLVANE_UpdateOutlineItemAction(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, folvane_action action)
{
    if (!doc || !id || !action)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        const auto& handle = *reinterpret_cast<const folvane::PdfAction*>(action);
        const uint64_t item = IdFromApi(*id);
        // A handle read from an item without a target has kind 0, so copying such a target onto
        // another item is refused and does not clear the one it has.
        if (!item || handle.kind == 0)
            return 0;
        return DocOf(doc)->UpdateOutlineItemAction(item, folvane::PdfActionInfo(handle)) ? 1 : 0;
    });
}

int32_t FOLVANE_UpdateOutlineItemStyle(folvane_document doc, const FOLVANE_OBJECT_ID_s* id,
                                       const FOLVANE_OUTLINE_STYLE_s* style)
{
    if (!doc || !id || !style)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        const uint64_t item = IdFromApi(*id);
        // Colour, bold and italic are sent together. To change one of them, a caller reads the
        // current style first and passes the others back.
        return item && DocOf(doc)->UpdateOutlineItemStyle(item, StyleFromApi(*style)) ? 1 : 0;
    });
}

int32_t FOLVANE_ExtractOutlines(folvane_document doc, int32_t pageLimit)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return DocOf(doc)->ExtractOutlines(pageLimit) ? 1 : 0; });
}
