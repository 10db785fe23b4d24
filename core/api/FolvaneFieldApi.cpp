/*
 * C entry points for form fields and signatures. Document-wide lists are converted through the
 * pages that hold the widgets, page reads run inside ReadPage, and edits go to the field editor of
 * the page that PageFor supplies. Signature queries skip pages and ask the document by field
 * number. List functions take a buffer and a capacity and return the full count, so a caller asks
 * once with a null list, allocates, and calls again; most count functions are just that first
 * call.
 */
#include "FolvaneFieldApi.h"

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFieldEditor.h"
#include "api/FolvaneDocumentHandle.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "annot/PdfFieldInfo.h"
#include "document/PdfDocument.h"
#include "annot/PdfAnnotPage.h"
#include "page/PdfPage.h"
#include "annot/PdfPageField.h"
#include "types/PdfDocumentInfo.h"

using folvane::DocOf;
using folvane::CopyTextToApi;
using folvane::FolvaneGuarded;
using folvane::PdfAnnotPage;
using folvane::PdfDocument;
using folvane::PdfFieldInfo;
using FieldData = folvane::PdfPageField::Data;

namespace {

// Takes the object number from the low 32 bits of a packed id and drops the generation above them:
// 0x0000000100000019 gives 25. Callers treat a result below 1 as no field.
int32_t NumberOf(uint64_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id & 0xffffffffu));
}

// The loaded page, else a temporary one kept in `temporary` for the call.
PdfAnnotPage* PageFor(PdfDocument& document, int index, std::unique_ptr<PdfAnnotPage>& temporary)
{
    // A loaded page comes first, so that an edit reaches the page object already in use and not a
    // second one beside it. In that case temporary stays empty; otherwise it owns the result,
    // which is valid only as long as the caller keeps it. The result is null when no page could be
    // made.
    if (folvane::PdfPage* page = document.GetLoadedPage(index))
        return page;
    temporary.reset(document.CreateTempAnnotPage(index));
    return temporary.get();
}

// The result of a read of the page (loaded, or the temporary page reads share); failure when
// the index has no page.
template <typename Result, typename Read>
Result ReadPage(folvane_document doc, int index, Result failure, Read&& read)
{
    // Starts as the failure value, which is what remains if the callback is not run. The callback
    // returns nothing itself, so the read's answer comes out through this captured variable.
    Result result = failure;
    DocOf(doc)->WithAnnotPageToRead(index, [&](PdfAnnotPage& page) { result = read(page); });
    return result;
}

// Document-wide records converted through the pages that hold their widgets, each page opened
// once. A record whose page is gone by now is left out, not the whole list.
std::vector<FOLVANE_FIELD_INFO_s> ConvertThroughPages(PdfDocument& document, const std::vector<FieldData>& records)
{
    std::vector<FOLVANE_FIELD_INFO_s> out;
    out.reserve(records.size());
    // Lives for the whole conversion, so records that share an unloaded page share one temporary:
    // three widgets on page 4 need a single CreateTempAnnotPage(4). All of them are freed on
    // return.
    std::map<int, std::unique_ptr<PdfAnnotPage>> temporaries;
    for (const FieldData& record : records) {
        // Records name their page by object id, while pages are opened by index, so the index is
        // looked up for each record.
        const int index = document.GetPageIndexById(NumberOf(record.pageId));
        if (index < 0)
            continue;
        PdfAnnotPage* page = document.GetLoadedPage(index);
        if (!page) {
            std::unique_ptr<PdfAnnotPage>& temporary = temporaries[index];
            // Tests the pointer and not the presence of the key, since operator[] has just
            // inserted an empty entry for a new index. A page that could not be created is
            // therefore tried again for the next record on it.
            if (!temporary)
                temporary.reset(document.CreateTempAnnotPage(index));
            page = temporary.get();
        }
        if (page)
            out.push_back(folvane::ConvertFieldDataToApi(*page, record));
    }
    // May be shorter than records, so callers must count this list and not the one they passed in.
    return out;
}

// Writes all or nothing but returns the full count either way: five records with a capacity of 3
// copy nothing and return 5. The caller has to compare the result with its capacity before reading
// the list.
template <typename Record>
int32_t WriteList(const std::vector<Record>& records, Record* list, uint32_t capacity)
{
    // The count is returned as a signed 32-bit value, so a larger list cannot be reported and is
    // given as 0.
    if (records.size() > INT32_MAX)
        return 0;
    const auto count = static_cast<uint32_t>(records.size());
    // A raw copy is enough only while Record is a plain C struct without owning members. The test
    // for at least one record keeps memcpy away from the data pointer of an empty vector, which
    // may be null.
    if (list && count >= 1 && capacity >= count)
        std::memcpy(list, records.data(), count * sizeof(Record));
    return static_cast<int32_t>(count);
}

int32_t Flag(bool value)
{
    return value ? 1 : 0;
}

// The fields of the signing record the info exports write; the rest stays the caller's.
void WriteSignState(const PdfFieldInfo& info, FOLVANE_FIELD_SIGN_INFO_s& out)
{
    // The id is already split into number and generation here, so no unpacking is needed as it is
    // for field records.
    out.fieldId.objNum = info.fieldObjectNumber;
    out.fieldId.genNum = info.fieldGeneration;
    out.isSigned = Flag(info.isSigned);
    out.spare = 0;
    out.digestValid = Flag(info.digestValid);
    out.visible = Flag(info.visible);
    out.modifiedSinceSigning = Flag(info.modifiedSinceSigning);
}

// Shared by the signature text getters: pick chooses one member of the signature record, and the
// rest is the same for each. Every call fetches the whole record again, so reading a text in two
// steps, length first and then bytes, looks the signature up twice.
template <typename Pick>
uint32_t SignText(folvane_document doc, const int32_t* fieldNumber, char* buffer, uint32_t size, Pick pick)
{
    if (!doc || !fieldNumber)
        return 0;
    return FolvaneGuarded<uint32_t>(0u, [&] {
        const PdfFieldInfo info = DocOf(doc)->GetSignatureInfo(*fieldNumber);
        // The string that pick returns is a temporary, which lives until the end of this full
        // expression and so outlasts the copy.
        return CopyTextToApi(pick(info), buffer, size);
    });
}

} // namespace

// Builds and converts the complete list just to count it, so it costs about as much as fetching
// it. In return the number matches what the list call would write, without the records whose page
// is gone.
int32_t FOLVANE_GetFieldCount(folvane_document doc)
{
    return FOLVANE_GetFieldInfoList(doc, nullptr, 0);
}

int32_t FOLVANE_GetFieldInfoList(folvane_document doc, FOLVANE_FIELD_INFO_s* list, uint32_t capacity)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        PdfDocument& document = *DocOf(doc);
        // The engine's records are a snapshot taken in this call; a later call may return another
        // count if the document was edited in between.
        return WriteList(ConvertThroughPages(document, document.GetFieldList()), list, capacity);
    });
}

int32_t FOLVANE_GetTerminalFieldCount(folvane_document doc, const int32_t* fieldNumber)
{
    return FOLVANE_GetTerminalFieldInfoList(doc, fieldNumber, nullptr, 0);
}

int32_t FOLVANE_GetTerminalFieldInfoList(folvane_document doc, const int32_t* fieldNumber, FOLVANE_FIELD_INFO_s* list,
                                         uint32_t capacity)
{
    // The number comes by pointer, so null has to be ruled out before the dereference below.
    if (!doc || !fieldNumber)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        PdfDocument& document = *DocOf(doc);
        return WriteList(ConvertThroughPages(document, document.GetTerminalFieldList(*fieldNumber)), list, capacity);
    });
}

int32_t FOLVANE_GetPageFieldCount(folvane_document doc, int32_t index)
{
    // An index without a page gives 0 here, the same as a page without fields.
    return FOLVANE_GetPageFieldInfoList(doc, index, nullptr, 0);
}

int32_t FOLVANE_GetPageFieldInfoList(folvane_document doc, int32_t index, FOLVANE_FIELD_INFO_s* list,
                                     uint32_t capacity)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        return ReadPage<int32_t>(doc, index, 0, [&](PdfAnnotPage& page) -> int32_t {
            // The records are converted and written inside the callback, because the page
            // reference is only good while the callback runs.
            std::vector<FOLVANE_FIELD_INFO_s> records;
            for (const FieldData& record : page.GetAnnotManager()->GetFieldRecords())
                records.push_back(folvane::ConvertFieldDataToApi(page, record));
            return WriteList(records, list, capacity);
        });
    });
}

// With a null info this serves as an existence test: it returns 1 when the widget's field was
// found and writes nothing.
int32_t FOLVANE_GetPageFieldInfo(folvane_document doc, int32_t index, const int32_t* widgetNumber,
                                 FOLVANE_FIELD_INFO_s* info)
{
    if (!doc || !widgetNumber)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        return ReadPage<int32_t>(doc, index, 0, [&](PdfAnnotPage& page) -> int32_t {
            const FieldData record = page.GetAnnotManager()->GetFieldRecordById(*widgetNumber);
            // The lookup hands back a record by value, so a miss shows as a field id without a
            // valid object number.
            if (NumberOf(record.fieldId) < 1)
                return 0;
            if (info)
                *info = folvane::ConvertFieldDataToApi(page, record);
            return 1;
        });
    });
}

// Finds the field from the widget number alone, across the document, so the caller needs no page
// index.
int32_t FOLVANE_GetWidgetParentFieldInfo(folvane_document doc, const int32_t* widgetNumber, FOLVANE_FIELD_INFO_s* info)
{
    if (!doc || !widgetNumber)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        PdfDocument& document = *DocOf(doc);
        const FieldData record = document.GetWidgetParentField(*widgetNumber);
        if (NumberOf(record.fieldId) < 1)
            return 0;
        // Reuses the list conversion with a single record, which finds and opens the right page.
        // An empty result means that this page is gone, and the call then fails instead of
        // returning a half-filled record.
        const std::vector<FOLVANE_FIELD_INFO_s> converted = ConvertThroughPages(document, {record});
        if (converted.empty())
            return 0;
        if (info)
            *info = converted.front();
        return 1;
    });
}

uint32_t FOLVANE_GetPageFieldName(folvane_document doc, int32_t index, const int32_t* widgetNumber, char* buffer,
                                  uint32_t size)
{
    if (!doc || !widgetNumber)
        return 0;
    return FolvaneGuarded<uint32_t>(0u, [&]() -> uint32_t {
        return ReadPage<uint32_t>(doc, index, 0u, [&](PdfAnnotPage& page) -> uint32_t {
            const FieldData record = page.GetAnnotManager()->GetFieldRecordById(*widgetNumber);
            // Tests the widget id, where FOLVANE_GetPageFieldInfo tests the field id: the name is
            // still given for a widget whose field has no object number of its own.
            if (record.widgetId == 0)
                return 0;
            return CopyTextToApi(record.name, buffer, size);
        });
    });
}

// info is both input and output: it describes the new field, and on success it receives the ids
// and the rectangle of what was added. On failure it is left as it was.
int32_t FOLVANE_AddPageField(folvane_document doc, int32_t index, FOLVANE_FIELD_INFO_s* info)
{
    if (!doc || !info)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        // Declared before the page pointer and kept to the end of the lambda, as the page may be
        // the one it owns.
        std::unique_ptr<PdfAnnotPage> temporary;
        PdfAnnotPage* page = PageFor(*DocOf(doc), index, temporary);
        if (!page)
            return 0;
        // A widget without an area is seen by no reader; an inverted one is a caller's mistake.
        if (!(info->rect.x0 < info->rect.x1) || !(info->rect.y0 < info->rect.y1))
            return 0;
        FieldData record = folvane::ConvertFieldInfoFromApi(*page, *info);
        if (!page->GetAnnotManager()->GetFieldEditor()->AddPageField(record, true))
            return 0;
        // The record is converted back after the editor has worked on it, so the caller gets the
        // values as they stand after the add. Only the ids and the rectangle are copied, and the
        // caller's other members keep their contents.
        const FOLVANE_FIELD_INFO_s added = folvane::ConvertFieldDataToApi(*page, record);
        info->id = added.id;
        info->widgetId = added.widgetId;
        info->rect = added.rect;
        return 1;
    });
}

// The field to change is identified by info itself, and nothing is written back to it. The
// reserved argument is ignored, so null is fine.
int32_t FOLVANE_UpdatePageField(folvane_document doc, int32_t index, const void* reserved,
                                const FOLVANE_FIELD_INFO_s* info)
{
    (void)reserved;
    if (!doc || !info)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        std::unique_ptr<PdfAnnotPage> temporary;
        PdfAnnotPage* page = PageFor(*DocOf(doc), index, temporary);
        if (!page)
            return 0;
        return page->GetAnnotManager()->GetFieldEditor()->UpdatePageField(folvane::ConvertFieldInfoFromApi(*page, *info)) ? 1 : 0;
    });
}

int32_t FOLVANE_DeletePageField(folvane_document doc, int32_t index, const int32_t* widgetNumber)
{
    if (!doc || !widgetNumber)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        std::unique_ptr<PdfAnnotPage> temporary;
        PdfAnnotPage* page = PageFor(*DocOf(doc), index, temporary);
        if (!page)
            return 0;
        // Returns 0 both when the page is missing and when the editor refuses, so the caller
        // cannot tell the two apart.
        return page->GetAnnotManager()->GetFieldEditor()->DeletePageField(*widgetNumber) ? 1 : 0;
    });
}

int32_t FOLVANE_GetFieldSignCount(folvane_document doc)
{
    return FOLVANE_GetFieldSignInfoList(doc, nullptr, 0);
}

// Follows the same count and capacity rule as the other lists, but does not use WriteList: the
// engine's records have another type, and WriteSignState sets only some members of each entry. A
// block copy would overwrite the members that stay the caller's.
int32_t FOLVANE_GetFieldSignInfoList(folvane_document doc, FOLVANE_FIELD_SIGN_INFO_s* list, uint32_t capacity)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        const std::vector<PdfFieldInfo> infos = DocOf(doc)->GetSignatureInfoList();
        if (infos.size() > INT32_MAX)
            return 0;
        const auto count = static_cast<uint32_t>(infos.size());
        // A capacity of 2 for three signatures writes nothing and returns 3.
        if (list && count >= 1 && capacity >= count) {
            for (uint32_t i = 0; i < count; ++i)
                WriteSignState(infos[i], list[i]);
        }
        return static_cast<int32_t>(count);
    });
}

// The 1 says that the lookup was carried out, not that the field is signed; that is what isSigned
// in the record tells. A null info is allowed and simply receives nothing.
int32_t FOLVANE_GetFieldSignInfo(folvane_document doc, const int32_t* fieldNumber, FOLVANE_FIELD_SIGN_INFO_s* info)
{
    if (!doc || !fieldNumber)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        const PdfFieldInfo state = DocOf(doc)->GetSignatureInfo(*fieldNumber);
        if (info)
            WriteSignState(state, *info);
        return 1;
    });
}

uint32_t FOLVANE_GetFieldSignName(folvane_document doc, const int32_t* fieldNumber, char* buffer, uint32_t size)
{
    // The lambda returns its member by value, so the text is a copy that no longer depends on the
    // signature record.
    return SignText(doc, fieldNumber, buffer, size, [](const PdfFieldInfo& i) { return i.name; });
}

uint32_t FOLVANE_GetFieldSignContactInfo(folvane_document doc, const int32_t* fieldNumber, char* buffer, uint32_t size)
{
    return SignText(doc, fieldNumber, buffer, size, [](const PdfFieldInfo& i) { return i.contactInfo; });
}

uint32_t FOLVANE_GetFieldSignLocation(folvane_document doc, const int32_t* fieldNumber, char* buffer, uint32_t size)
{
    return SignText(doc, fieldNumber, buffer, size, [](const PdfFieldInfo& i) { return i.location; });
}

uint32_t FOLVANE_GetFieldSignReason(folvane_document doc, const int32_t* fieldNumber, char* buffer, uint32_t size)
{
    return SignText(doc, fieldNumber, buffer, size, [](const PdfFieldInfo& i) { return i.reason; });
}

// The date goes out as the text held in the signature record; it is not turned into a date
// structure as FOLVANE_GetDocInformation does.
uint32_t FOLVANE_GetFieldSignDate(folvane_document doc, const int32_t* fieldNumber, char* buffer, uint32_t size)
{
    return SignText(doc, fieldNumber, buffer, size, [](const PdfFieldInfo& i) { return i.date; });
}

uint32_t FOLVANE_GetFieldSignCertificateData(folvane_document doc, const int32_t* fieldNumber, char* buffer,
                                             uint32_t size)
{
    return SignText(doc, fieldNumber, buffer, size, [](const PdfFieldInfo& i) {
        // Wraps the bytes in a string so that they fit the shared text path. Building it from
        // begin and end, and not from a pointer alone, keeps zero bytes inside the data from
        // cutting it short.
        return std::string(i.certificateData.begin(), i.certificateData.end());
    });
}

uint32_t FOLVANE_GetFieldSignDNCommonName(folvane_document doc, const int32_t* fieldNumber, char* buffer, uint32_t size)
{
    return SignText(doc, fieldNumber, buffer, size, [](const PdfFieldInfo& i) { return i.commonName; });
}

uint32_t FOLVANE_GetFieldSignDNOrganizationName(folvane_document doc, const int32_t* fieldNumber, char* buffer,
                                                uint32_t size)
{
    return SignText(doc, fieldNumber, buffer, size, [](const PdfFieldInfo& i) { return i.organization; });
}

uint32_t FOLVANE_GetFieldSignDNOrganizationalUnitName(folvane_document doc, const int32_t* fieldNumber, char* buffer,
                                                      uint32_t size)
{
    return SignText(doc, fieldNumber, buffer, size, [](const PdfFieldInfo& i) { return i.organizationalUnit; });
}

uint32_t FOLVANE_GetFieldSignDNEmail(folvane_document doc, const int32_t* fieldNumber, char* buffer, uint32_t size)
{
    return SignText(doc, fieldNumber, buffer, size, [](const PdfFieldInfo& i) { return i.email; });
}

uint32_t FOLVANE_GetFieldSignDNCountryName(folvane_document doc, const int32_t* fieldNumber, char* buffer,
                                           uint32_t size)
{
    return SignText(doc, fieldNumber, buffer, size, [](const PdfFieldInfo& i) { return i.country; });
}

// Classifies the document's form: 0 for none, 1 for a form without XFA, 2 for one with XFA, and 3
// when XFA comes with the needsRendering mark. A null document also gives 0.
int32_t FOLVANE_GetInteractiveFormType(folvane_document doc)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        const folvane::PdfDocumentInfo info = DocOf(doc)->GetDocumentInfo();
        // The order of the tests matters: XFA counts only when there is a form, and needsRendering
        // only when there is XFA. A document with a form and needsRendering but no XFA therefore
        // gives 1, not 3.
        if (!info.hasForm)
            return 0;
        if (!info.hasXfa)
            return 1;
        return info.needsRendering ? 3 : 2;
    });
}
