/*
 * Gives C callers access to the files attached to a document. Each call turns the document handle
 * into the engine's document with DocOf and looks the attachment up anew by object number, so no
 * attachment state is kept here between calls. Reading calls go through a PdfAttachmentInfo
 * record, in which an object number of zero or less means that nothing was found. Saving, deleting
 * and describing skip that lookup and leave it to the document whether the attachment exists.
 */
#include "FolvaneAttachmentApi.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "document/PdfDocument.h"
#include "navigation/PdfAttachmentInfo.h"
#include "navigation/PdfEmbeddedFileManager.h"
#include "types/PdfString.h"

using folvane::DocOf;
using folvane::CopyTextToApi;
using folvane::FolvaneGuarded;
using folvane::PdfAttachmentInfo;
using folvane::PdfDocument;

namespace {

// Only a record with an embedded file counts as an attachment here.
PdfAttachmentInfo AttachmentOf(PdfDocument* document, const FOLVANE_OBJECT_ID_s& id)
{
    // A number of zero or less never reaches the document and gives an empty record. The
    // generation in id is not looked at.
    return id.objNum > 0 ? document->GetAttachment(id.objNum) : PdfAttachmentInfo();
}

FOLVANE_ATTACHMENT_INFO_s InfoToApi(const PdfAttachmentInfo& info)
{
    FOLVANE_ATTACHMENT_INFO_s out = {};
    // Without an object number the caller gets the all-zero record, not one that is half filled.
    if (info.objectNumber <= 0)
        return out;
    out.id = FOLVANE_OBJECT_ID_s{info.objectNumber, info.generation};
    // The API field is signed, so larger sizes are held at its maximum: 3000000000 bytes are
    // reported as 2147483647 instead of wrapping to a negative number.
    out.size = info.size > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(info.size);
    out.creationDate = folvane::ConvertDateTimeToApi(info.created);
    out.modDate = folvane::ConvertDateTimeToApi(info.modified);
    out.annotId = FOLVANE_OBJECT_ID_s{info.annotObjectNumber, info.annotGeneration};
    out.pageId = FOLVANE_OBJECT_ID_s{info.pageObjectNumber, info.pageGeneration};
    return out;
}

// The text of an attachment that exists; 0 otherwise.
template <typename Text>
uint32_t AttachmentText(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, char* buffer, uint32_t size, Text text)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<uint32_t>(0u, [&]() -> uint32_t {
        PdfDocument* document = DocOf(doc);
        const PdfAttachmentInfo info = AttachmentOf(document, *id);
        if (info.objectNumber <= 0)
            return 0;
        // The text callback runs only for a record that was found, so it needs no test of its own.
        // The string it returns is a temporary that lives until the copy is done.
        return CopyTextToApi(text(document, info), buffer, size);
    });
}

} // namespace

uint32_t FOLVANE_GetAttachmentCount(folvane_document doc)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<uint32_t>(0u, [&]() -> uint32_t {
        // Counts the same list that FOLVANE_GetAttachmentInfoList copies, so the result can be
        // used as its capacity while the document stays unchanged.
        return static_cast<uint32_t>(DocOf(doc)->GetAttachmentList().size());
    });
}

uint32_t FOLVANE_GetAttachmentInfoList(folvane_document doc, FOLVANE_ATTACHMENT_INFO_s* array, uint32_t capacity)
{
    if (!doc)
        return 0;
    // The return type is spelled out because the plain 0 and the cast size have different types,
    // which the compiler would refuse to deduce as one.
    return FolvaneGuarded<uint32_t>(0u, [&]() -> uint32_t {
        const std::vector<PdfAttachmentInfo> list = DocOf(doc)->GetAttachmentList();
        // A count that does not fit the result gives 0 rather than a truncated number.
        if (list.size() > UINT32_MAX)
            return 0;
        // All or nothing: with three attachments and a capacity of 2 the array stays untouched,
        // and the result 3 tells the caller what to allocate.
        if (array && !list.empty() && capacity >= list.size()) {
            for (size_t i = 0; i < list.size(); ++i)
                array[i] = InfoToApi(list[i]);
        }
        return static_cast<uint32_t>(list.size());
    });
}

int32_t FOLVANE_GetAttachmentInfo(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, FOLVANE_ATTACHMENT_INFO_s* info)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        const PdfAttachmentInfo record = AttachmentOf(DocOf(doc), *id);
        if (record.objectNumber <= 0)
            return 0;
        // info is optional, so a null pointer turns the call into a test for existence.
        if (info)
            *info = InfoToApi(record);
        return 1;
    });
}

uint32_t FOLVANE_GetAttachmentName(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, char* buffer, uint32_t size)
{
    return AttachmentText(doc, id, buffer, size,
                          [](PdfDocument*, const PdfAttachmentInfo& info) { return info.name.ToUtf8(); });
}

uint32_t FOLVANE_GetAttachmentDescription(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, char* buffer,
                                          uint32_t size)
{
    return AttachmentText(doc, id, buffer, size,
                          [](PdfDocument*, const PdfAttachmentInfo& info) { return info.description; });
}

uint32_t FOLVANE_GetAttachmentFilePath(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, char* buffer,
                                       uint32_t size)
{
    return AttachmentText(doc, id, buffer, size, [](PdfDocument* document, const PdfAttachmentInfo& info) {
        folvane::PdfEmbeddedFileManager* manager = document->GetEmbeddedFileManager();
        // A document without an embedded file manager gives an empty text, and so a length of 0,
        // not an error.
        return manager ? manager->GetAttachmentFilePath(info.objectNumber) : std::string();
    });
}

uint32_t FOLVANE_GetAttachmentData(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, void* buffer, uint32_t size)
{
    if (!doc || !id)
        return 0;
    return FolvaneGuarded<uint32_t>(0u, [&]() -> uint32_t {
        PdfDocument* document = DocOf(doc);
        if (AttachmentOf(document, *id).objectNumber <= 0)
            return 0;
        // length works both ways: it goes in as the room in buffer and comes back as the size of
        // the data, which becomes the result.
        size_t length = size;
        document->GetAttachmentData(id->objNum, buffer, &length);
        // A length above 4294967295 gives 0, since a cast would return a wrong but plausible size.
        return length > UINT32_MAX ? 0 : static_cast<uint32_t>(length);
    });
}

int32_t FOLVANE_SaveAttachmentToFile(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, const char* path)
{
    // The number is tested here because this call does not go through AttachmentOf, which does it
    // for the reading calls.
    if (!doc || !id || !path || id->objNum <= 0)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        return DocOf(doc)->SaveAttachmentToFile(id->objNum, path) ? 1 : 0;
    });
}

int32_t FOLVANE_AddAttachment(folvane_document doc, const char* path, const char* name, const char* description,
                              FOLVANE_OBJECT_ID_s* id)
{
    // id is required, since the number written there is how the caller reaches the new attachment
    // later. Only description may be null.
    if (!doc || !path || !name || !id)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfAttachmentInfo info;
        info.path = path;
        info.name = folvane::PdfString(std::string(name));
        info.description = description ? description : "";
        // The document reports the new object number through info, so success without a number
        // still counts as failure. id is written only after both tests.
        if (!DocOf(doc)->AddAttachment(info) || info.objectNumber <= 0)
            return 0;
        *id = FOLVANE_OBJECT_ID_s{info.objectNumber, info.generation};
        return 1;
    });
}

int32_t FOLVANE_DeleteAttachment(folvane_document doc, const FOLVANE_OBJECT_ID_s* id)
{
    if (!doc || !id || id->objNum <= 0)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t { return DocOf(doc)->DeleteAttachment(id->objNum) ? 1 : 0; });
}

int32_t FOLVANE_SetAttachmentDescription(folvane_document doc, const FOLVANE_OBJECT_ID_s* id, const char* text)
{
    // Null is refused, but an empty text passes, as that is the request to remove the description.
    if (!doc || !id || !text || id->objNum <= 0)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        return DocOf(doc)->SetAttachmentDescription(id->objNum, text) ? 1 : 0;
    });
}
