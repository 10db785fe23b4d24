#include "FolvaneLinkApi.h"

#include <memory>

#include "FolvaneGuard.h"
#include "document/PdfDocument.h"
#include "navigation/PdfAction.h"
#include "page/PdfAnnotPage.h"
#include "page/PdfPage.h"

using folvane::FolvaneGuarded;

folvane_action FOLVANE_GetLinkAction(folvane_document doc, int32_t index, const FOLVANE_OBJECT_ID_s* link)
{
    if (!doc || !link)
        return nullptr;
    return FolvaneGuarded<folvane_action>(nullptr, [&]() -> folvane_action {
        auto* document = reinterpret_cast<folvane::PdfDocument*>(doc);
        folvane::PdfPageLink::Data record;
        if (folvane::PdfPage* page = document->GetLoadedPage(index)) {
            record = page->GetLinkRecordById(link->objNum);
        } else {
            // Only read: a temporary page, gone when the record is taken.
            std::unique_ptr<folvane::PdfAnnotPage> temp(document->CreateTempAnnotPage(index));
            if (!temp)
                return nullptr;
            record = temp->GetLinkRecordById(link->objNum);
        }
        if (static_cast<int32_t>(static_cast<uint32_t>(record.id & 0xffffffffu)) <= 0)
            return nullptr;
        std::unique_ptr<folvane::PdfAction> action(new folvane::PdfAction(record.action.kind));
        action->SetFromActionInfo(record.action);
        return reinterpret_cast<folvane_action>(action.release());
    });
}
