/*
 * Exposes the links of a page as C functions that count, read, add, change and delete them. A call
 * tests its arguments first, then works inside FolvaneGuarded with its failure value. Calls on
 * single links and the list reach the page through WithAnnotPage; their result starts as failure
 * and is set inside the callback, so an index without a page needs no extra test. InfoToApi and
 * TakeInfo carry records between the page's rotated space and the caller's device space. Changes
 * to one link go through the link editor, while deleting all links builds its own composite undo
 * step.
 */
#include "FolvaneLinkApi.h"

#include <memory>
#include <vector>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfLinkEditor.h"
#include "document/PdfDocument.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfActionInfo.h"
#include "annot/PdfAnnotPage.h"
#include "page/PdfPage.h"
#include "annot/PdfPageLink.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "annot/PdfLinkUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::DocOf;
using folvane::FolvaneGuarded;
using folvane::PdfAnnotPage;
using folvane::PdfDocument;
using folvane::PdfPageLink;

namespace {

// Takes the low half of a packed id. The callers read a result of 0 or less as "no such link",
// which is how a default record is told from a found one.
int32_t NumberOf(uint64_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id & 0xffffffffu));
}

FOLVANE_OBJECT_ID_s IdToApi(uint64_t id)
{
    // The generation sits in the high 32 bits: 0x0000000200000011 becomes objNum 17, genNum 2.
    return FOLVANE_OBJECT_ID_s{NumberOf(id), static_cast<int32_t>(static_cast<uint32_t>(id >> 32))};
}

uint64_t IdFromApi(const FOLVANE_OBJECT_ID_s& id)
{
    // Both halves pass through uint32_t first. A negative objNum widened directly would be
    // sign-extended and overwrite the generation bits. Object 12 with generation 1 packs to
    // 4294967308.
    return static_cast<uint32_t>(id.objNum) | (static_cast<uint64_t>(static_cast<uint32_t>(id.genNum)) << 32);
}

// Needs the page as well as the record, because the stored rectangle is in rotated space and is
// turned into device space here. The action is not part of the result; FOLVANE_GetLinkAction gives
// it.
FOLVANE_LINK_INFO_s InfoToApi(const PdfDocument* document, const PdfAnnotPage& page, const PdfPageLink::Data& data)
{
    FOLVANE_LINK_INFO_s out = {};
    out.id = IdToApi(data.id);
    out.pageId = IdToApi(page.GetObjectId());
    out.rect = folvane::ConvertRectToApi(page.RotatedToDeviceRect(data.rect));
    out.border = folvane::ConvertBorderToApi(data.border);
    out.color = folvane::ConvertColorToApiRgb(document, data.color);
    return out;
}

// Rectangle, border and colour of the caller's record into the page's record.
void TakeInfo(const PdfAnnotPage& page, const FOLVANE_LINK_INFO_s& info, PdfPageLink::Data& data)
{
    // Fills three fields and leaves the record's id and action to the caller of this helper. The
    // id and pageId inside info are not read.
    data.rect = page.DeviceToRotatedRect(folvane::ConvertRectFromApi(info.rect));
    data.border = folvane::ConvertBorderFromApi(info.border);
    data.color = folvane::ConvertRgbFromApi(info.color);
}

// The record of the link with the id's number; one whose id number is not positive when the
// page has none.
PdfPageLink::Data RecordOf(const PdfAnnotPage& page, const FOLVANE_OBJECT_ID_s& link)
{
    // Looks up by object number alone, so the generation in the id has no effect. A number of 0 or
    // less skips the lookup and gives the default record.
    return link.objNum > 0 ? page.GetAnnotManager()->GetLinkRecordById(link.objNum) : PdfPageLink::Data();
}

} // namespace

int32_t FOLVANE_GetLinkCount(folvane_document doc, int32_t index)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        // A page that is not loaded has its annotation dictionaries read, not its elements built.
        PdfDocument* document = DocOf(doc);
        if (const folvane::PdfPage* loaded = document->GetLoadedPage(index))
            return loaded->GetAnnotManager()->GetLinkCount();
        // The temporary page is owned here and is destroyed when the lambda returns.
        std::unique_ptr<folvane::PdfPage> page(document->CreatePage(index));
        return page ? page->GetAnnotManager()->ReadLinkCount() : 0;
    });
}

int32_t FOLVANE_GetLinkInfo(folvane_document doc, int32_t index, const FOLVANE_OBJECT_ID_s* link,
                            FOLVANE_LINK_INFO_s* out)
{
    if (!doc || !link)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        int32_t result = 0;
        document->WithAnnotPage(index, [&](PdfAnnotPage& page) {
            const PdfPageLink::Data record = RecordOf(page, *link);
            if (NumberOf(record.id) <= 0)
                return;
            if (out)
                *out = InfoToApi(document, page, record);
            result = 1;
        });
        return result;
    });
}

folvane_action FOLVANE_GetLinkAction(folvane_document doc, int32_t index, const FOLVANE_OBJECT_ID_s* link)
{
    if (!doc || !link)
        return nullptr;
    return FolvaneGuarded<folvane_action>(nullptr, [&]() -> folvane_action {
        PdfPageLink::Data record;
        // The record is kept outside the callback because the page may be a temporary one that is
        // gone afterwards. If the callback does not run, the default record leads to the null
        // return below.
        DocOf(doc)->WithAnnotPage(index, [&](PdfAnnotPage& page) { record = RecordOf(page, *link); });
        if (NumberOf(record.id) <= 0)
            return nullptr;
        // The unique_ptr holds the action while it is being filled, so an exception there does not
        // leak it. Only release() hands it to the caller.
        std::unique_ptr<folvane::PdfAction> action(new folvane::PdfAction(record.action.kind));
        action->SetFromActionInfo(record.action);
        return reinterpret_cast<folvane_action>(action.release());
    });
}

int32_t FOLVANE_DeleteLink(folvane_document doc, int32_t index, const FOLVANE_OBJECT_ID_s* link)
{
    if (!doc || !link || link->objNum <= 0)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        int32_t result = 0;
        DocOf(doc)->WithAnnotPage(index, [&](PdfAnnotPage& page) {
            // The page records the step only for a link it lists.
            if (NumberOf(page.GetAnnotManager()->GetLinkRecordById(link->objNum).id) > 0 && page.GetAnnotManager()->GetLinkEditor()->DeleteLink(link->objNum))
                result = 1;
        });
        return result;
    });
}

int32_t FOLVANE_DeleteLinksInPage(folvane_document doc, int32_t index)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        folvane::PdfPage* page = document->GetLoadedPage(index);
        // A page not loaded: a temporary one with its annotation elements, in no page map.
        std::unique_ptr<folvane::PdfPage> temporary;
        if (!page) {
            temporary.reset(document->CreatePage(index));
            if (temporary)
                temporary->GetAnnotManager()->RebuildAnnotElements();
            // From here on page may point into temporary, which therefore has to stay alive until
            // the undo step has been pushed.
            page = temporary.get();
        }
        if (!page)
            return 0;
        // One step of a delete per link: one undo brings them all back, and older steps stay.
        std::unique_ptr<folvane::PdfCompositeUndoRedoCmd> step(new folvane::PdfCompositeUndoRedoCmd());
        int32_t deleted = 0;
        for (const PdfPageLink::Data& record : page->GetAnnotManager()->GetLinkRecords()) {
            // A link that could not be removed gets no command and is not counted, so undo
            // restores exactly the links that went away.
            if (!page->GetAnnotManager()->RemoveLink(NumberOf(record.id)))
                continue;
            // The command receives the page's object id instead of a page pointer: a temporary
            // page is destroyed at the end of this call, but the step lives on in the history.
            auto* command =
                new folvane::PdfLinkUndoRedoCmd(document, page->GetObjectId(), folvane::PdfLinkUndoRedoCmd::kDelete);
            command->link = record;
            step->Append(command);
            ++deleted;
        }
        // With nothing deleted the composite is dropped by its unique_ptr, and the history gains
        // no empty step.
        if (deleted > 0)
            page->PushUndoCommand(step.release());
        return deleted;
    });
}

int32_t FOLVANE_UpdateLink(folvane_document doc, int32_t index, const FOLVANE_OBJECT_ID_s* link,
                           const FOLVANE_LINK_INFO_s* info, folvane_action action)
{
    if (!doc || !link || (!info && !action) || link->objNum <= 0)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        int32_t result = 0;
        DocOf(doc)->WithAnnotPage(index, [&](PdfAnnotPage& page) {
            const PdfPageLink::Data current = RecordOf(page, *link);
            if (NumberOf(current.id) <= 0)
                return;
            // Starts from a default record, not from a copy of current, so that without a handle
            // the action keeps its default kind and is left alone.
            PdfPageLink::Data record;
            record.id = IdFromApi(*link);
            if (info) {
                TakeInfo(page, *info, record);
            } else {
                // These values come from the page's own record and are already in rotated space,
                // so they take no conversion.
                record.rect = current.rect;
                record.border = current.border;
                record.color = current.color;
            }
            // Kind 0 leaves the action alone; so does an action equal to the link's own, which
            // the page then does not write again.
            if (action)
                record.action = folvane::PdfActionInfo(*reinterpret_cast<const folvane::PdfAction*>(action));
            result = page.GetAnnotManager()->GetLinkEditor()->UpdateLink(record) ? 1 : 0;
        });
        return result;
    });
}

int32_t FOLVANE_AddLink(folvane_document doc, int32_t index, const FOLVANE_LINK_INFO_s* info, folvane_action action,
                        FOLVANE_OBJECT_ID_s* id)
{
    if (!doc || !info || !action)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        int32_t result = 0;
        DocOf(doc)->WithAnnotPage(index, [&](PdfAnnotPage& page) {
            PdfPageLink::Data record;
            TakeInfo(page, *info, record);
            record.action = folvane::PdfActionInfo(*reinterpret_cast<const folvane::PdfAction*>(action));
            if (!page.GetAnnotManager()->GetLinkEditor()->AddLink(record))
                return;
            // AddLink fills in record.id, so the id is valid only after it has succeeded; on
            // failure the caller's id is not touched.
            if (id)
                *id = IdToApi(record.id);
            result = 1;
        });
        return result;
    });
}

int32_t FOLVANE_GetLinkInfoList(folvane_document doc, int32_t index, FOLVANE_LINK_INFO_s* array, uint32_t capacity)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        int32_t count = 0;
        document->WithAnnotPage(index, [&](PdfAnnotPage& page) {
            const std::vector<PdfPageLink::Data> records = page.GetAnnotManager()->GetLinkRecords();
            // The count is set before the capacity test, so a caller can ask with a null array,
            // allocate, and call again. With 5 links and room for 3 the result is 5 and nothing is
            // written.
            count = static_cast<int32_t>(records.size());
            if (!array || records.empty() || capacity < records.size())
                return;
            for (size_t i = 0; i < records.size(); ++i)
                array[i] = InfoToApi(document, page, records[i]);
        });
        return count;
    });
}
