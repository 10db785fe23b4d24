/*
 * C entry points that open, create, save, query and close documents: each takes an opaque handle,
 * reaches the engine document through DocOf and reduces the answer to an integer, a handle or
 * bytes in the caller's buffer. FOLVANE_LoadFile and FOLVANE_LoadMem pass a fresh document through
 * FinishOpen, which settles the password before the page list is built. FOLVANE_LoadDocument
 * leaves those steps to the caller, who runs them through the password functions and
 * FOLVANE_InitPageList. The three save functions only fill options and share SaveWith.
 * FOLVANE_CloseDoc deletes the document and so ends the handle's life.
 */
#include "FolvaneDocumentApi.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneGuard.h"
#include "SdkChangeClient.h"
#include "api/FolvaneConvert.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "document/PdfSecureString.h"
#include "navigation/PdfAction.h"
#include "types/PdfDate.h"

using folvane::DocOf;
using folvane::HandleOf;
using folvane::CopyBytesToApi;
using folvane::FolvaneGuarded;
using folvane::PdfDocument;

namespace {

// The open codes leave through the status pointer, while the save codes below are return values; 0
// means success in both sets.
constexpr int32_t kOpened = 0;
constexpr int32_t kPasswordNeeded = 100;
constexpr int32_t kPasswordWrong = 101;
constexpr int32_t kSaveOk = 0;
constexpr int32_t kSaveFailed = 1;
constexpr int32_t kSaveRefusedRewritesSignatures = 2;
constexpr int32_t kSaveRefusedCannotAppend = 3;
// Kept apart from 0 because 0 is a real answer of FOLVANE_HasPermission: the permission is denied.
constexpr int32_t kNoPermissions = -4;

// Callers may pass a null status when the returned handle tells them enough.
void SetStatus(int32_t* status, int32_t value)
{
    if (status)
        *status = value;
}

// The password steps shared by the open functions; consumes the document.
folvane_document FinishOpen(PdfDocument* opened, const char* password, int32_t* status)
{
    // Owning the document from the first line means that the early returns below, and a throw from
    // the engine, delete it. Only release() on the two success paths lets it out as a handle.
    std::unique_ptr<PdfDocument> doc(opened);
    if (!doc->NeedPassword()) {
        // The page list is built only once the content is readable, here because no password is
        // needed and below after one was accepted.
        doc->InitPageList();
        SetStatus(status, kOpened);
        return HandleOf(doc.release());
    }
    // A null and an empty password both count as not given, so they yield 100 and the caller can
    // prompt; a non-empty password that is refused yields 101. The document is deleted in both
    // cases, so another attempt has to open it again.
    if (!password || password[0] == '\0') {
        SetStatus(status, kPasswordNeeded);
        return nullptr;
    }
    folvane::PdfSecureString secret(password);
    // Zero is the only refusal; any other value the engine returns counts as accepted.
    if (doc->AuthenticatePassword(secret.Get()) == 0) {
        SetStatus(status, kPasswordWrong);
        return nullptr;
    }
    doc->InitPageList();
    SetStatus(status, kOpened);
    return HandleOf(doc.release());
}

// Runs a save and maps its outcome to the exported codes. Exceptions end here as the general
// failure, so none crosses the C boundary.
int32_t SaveWith(folvane_document doc, const char* path, const folvane::PdfSaveOptions& options)
{
    // Only a null path is refused here; an empty one goes on to Save, where it stands for the
    // document's own file.
    if (!doc || !path)
        return kSaveFailed;
    try {
        folvane::PdfDocStatus status;
        if (DocOf(doc)->Save(path, options, &status))
            return kSaveOk;
        // The kind is consulted only after Save has returned false. The two refusals get codes of
        // their own, 2 and 3, and any other kind falls through to 1.
        switch (status.kind) {
        case folvane::PdfDocStatus::Kind::RefusedRewritesSignatures: return kSaveRefusedRewritesSignatures;
        case folvane::PdfDocStatus::Kind::RefusedCannotAppend: return kSaveRefusedCannotAppend;
        default: break;
        }
        return kSaveFailed;
    } catch (...) {
        return kSaveFailed;
    }
}

// The result points into info, so info must outlive it. Null marks an unknown type, which differs
// from a known entry whose text is empty.
const std::string* InfoText(const folvane::PdfDocumentInfo& info, int32_t type)
{
    switch (type) {
    case 0: return &info.title;
    case 1: return &info.author;
    case 2: return &info.subject;
    case 3: return &info.keywords;
    case 4: return &info.creator;
    case 5: return &info.producer;
    case 6: return &info.creationDate;
    case 7: return &info.modDate;
    case 8: return &info.trapped;
    case 9: return &info.copyright;
    default: return nullptr;
    }
}

// Maps a name to its place in a table, counted from 1, so that 0 remains for an absent or unknown
// name. The comparison is exact, including case, and count must equal the table's length.
int32_t CodeOf(const std::string& name, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i) {
        if (name == names[i])
            return i + 1;
    }
    return 0;
}

int32_t PageModeCode(const std::string& name)
{
    // The order of this table is the exported numbering: "UseOutlines" gives 1 and
    // "UseAttachments" gives 5. A new name belongs at the end, together with a higher count below;
    // inserted earlier it would renumber the others.
    static const char* const kModes[] = {"UseOutlines", "UseThumbs", "FullScreen", "UseOC", "UseAttachments"};
    return CodeOf(name, kModes, 5);
}

// Expects a non-null out, which the exported caller has checked. The constant 1 is that caller's
// success value.
int32_t FillViewerPreferences(const folvane::PdfViewerPreferences& prefs, FOLVANE_VIEWER_PREFERENCES_s* out)
{
    out->hideToolbar = prefs.hideToolbar ? 1 : 0;
    out->hideMenubar = prefs.hideMenubar ? 1 : 0;
    out->hideWindowUI = prefs.hideWindowUI ? 1 : 0;
    out->fitWindow = prefs.fitWindow ? 1 : 0;
    out->centerWindow = prefs.centerWindow ? 1 : 0;
    out->displayDocTitle = prefs.displayDocTitle ? 1 : 0;
    out->nonFullScreenPageMode = PageModeCode(prefs.nonFullScreenPageMode);
    // Any direction other than exactly "R2L", including an empty one, is reported as left to
    // right.
    out->rightToLeft = prefs.direction == "R2L" ? 1 : 0;
    // Position matters here too: "Simplex" gives 1, "DuplexFlipLongEdge" gives 3, and an unset or
    // unknown value gives 0.
    static const char* const kDuplex[] = {"Simplex", "DuplexFlipShortEdge", "DuplexFlipLongEdge"};
    out->duplex = CodeOf(prefs.duplex, kDuplex, 3);
    out->pickTrayByPdfSize = prefs.pickTrayByPdfSize ? 1 : 0;
    out->numCopies = prefs.numCopies;
    return 1;
}

} // namespace

// -----------------------------------------------------------------------------------------------
// Opening and closing

folvane_document FOLVANE_LoadFile(const char* path, const char* password, int32_t* status)
{
    if (!path)
        return nullptr;
    try {
        PdfDocument* doc = PdfDocument::OpenFile(path);
        // FinishOpen takes ownership of the document, so it must not be touched here afterwards.
        return doc ? FinishOpen(doc, password, status) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

folvane_document FOLVANE_LoadMem(const void* data, int32_t size, const char* password, int32_t* status)
{
    // The size is signed, so it is checked before the cast below: -1 would otherwise become a huge
    // size_t.
    if (!data || size <= 0)
        return nullptr;
    try {
        PdfDocument* doc = PdfDocument::OpenMemory(data, static_cast<size_t>(size));
        return doc ? FinishOpen(doc, password, status) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

folvane_document FOLVANE_NewDoc(const FOLVANE_SIZE_s* size, int32_t count, int32_t* status)
{
    if (!size)
        return nullptr;
    try {
        folvane::PdfSize pageSize;
        pageSize.width = size->width;
        pageSize.height = size->height;
        PdfDocument* doc = PdfDocument::CreateNew(pageSize, count);
        if (!doc)
            return nullptr;
        // A new document skips FinishOpen, as it has no password to settle, but its page list
        // still has to be built before the handle goes out.
        doc->InitPageList();
        SetStatus(status, kOpened);
        return HandleOf(doc);
    } catch (...) {
        return nullptr;
    }
}

// The bare open: it neither checks for a password nor builds the page list, and it has no status
// to report. The caller continues with FOLVANE_NeedPassword, FOLVANE_AuthenticatePassword if
// required, and then FOLVANE_InitPageList.
folvane_document FOLVANE_LoadDocument(const char* path)
{
    if (!path)
        return nullptr;
    try {
        return HandleOf(PdfDocument::OpenFile(path));
    } catch (...) {
        return nullptr;
    }
}

// Meant to follow FOLVANE_LoadDocument; the other ways of opening have already done this step.
void FOLVANE_InitPageList(folvane_document doc)
{
    if (!doc)
        return;
    FolvaneGuarded(0, [&] {
        DocOf(doc)->InitPageList();
        return 0;
    });
}

void FOLVANE_CloseDoc(folvane_document doc)
{
    if (!doc)
        return;
    // Close runs while the object is still whole, and the delete follows as a separate step. The
    // handle dangles from then on, so the caller must drop it.
    FolvaneGuarded(0, [&] {
        DocOf(doc)->Close();
        return 0;
    });
    delete DocOf(doc);
}

int32_t FOLVANE_SetDocChangeClient(folvane_document doc, FOLVANE_DOC_CHANGE_CLIENT_s* client)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        std::unique_ptr<folvane::PdfDocObserver> observer;
        // The document owns the wrapper object, not the client record behind it. With a null
        // client the observer stays empty, and setting that removes the previous one.
        if (client)
            observer.reset(new folvane::SdkChangeClient(client));
        DocOf(doc)->SetOwnedObserver(std::move(observer));
        return 1;
    });
}

// -----------------------------------------------------------------------------------------------
// Dirty state and saving

int32_t FOLVANE_IsDocDirty(folvane_document doc)
{
    if (!doc)
        return 0;
    const PdfDocument* document = DocOf(doc);
    // The conditional binds more loosely than ||, so 1 is given when any of the three tests holds:
    // the flag set by hand, unsaved edits, or a dirty page.
    return document->IsDirty() || document->HasUnsavedEdits() || document->HasDirtyPage() ? 1 : 0;
}

// Can only raise the flag; no export here lowers it.
void FOLVANE_SetDocDirty(folvane_document doc)
{
    if (doc)
        DocOf(doc)->SetDirty(true);
}

void FOLVANE_ReleaseViewCaches(folvane_document doc)
{
    if (!doc)
        return;
    FolvaneGuarded(0, [&] {
        DocOf(doc)->ReleaseViewCaches();
        return 0;
    });
}

int32_t FOLVANE_HasWhiteOut(folvane_document doc)
{
    if (!doc)
        return 0;
    return FolvaneGuarded(0, [&] { return DocOf(doc)->HasWhiteOut() ? 1 : 0; });
}

// Leaves the options at their defaults, unlike the two variants below.
int32_t FOLVANE_SaveDoc(folvane_document doc, const char* path)
{
    folvane::PdfSaveOptions options;
    return SaveWith(doc, path, options);
}

int32_t FOLVANE_SaveDocIncrementalUpdates(folvane_document doc, const char* path)
{
    folvane::PdfSaveOptions options;
    options.incremental = true;
    return SaveWith(doc, path, options);
}

// Sets the method, the permissions and both passwords, and leaves the incremental option at its
// default. The refusal codes of SaveWith apply here as well.
int32_t FOLVANE_SaveDocWithEncryption(folvane_document doc, const char* path, FOLVANE_ENCRYPT method,
                                      int32_t permissions, const char* ownerPassword, const char* userPassword)
{
    folvane::PdfSaveOptions options;
    options.encryptionMethod = static_cast<int>(method);
    options.permissions = permissions;
    folvane::PdfSaveOptions::CopyPassword(options.ownerPassword, ownerPassword);
    folvane::PdfSaveOptions::CopyPassword(options.userPassword, userPassword);
    return SaveWith(doc, path, options);
}

// -----------------------------------------------------------------------------------------------
// Passwords and permissions

int32_t FOLVANE_NeedPassword(folvane_document doc)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return DocOf(doc)->NeedPassword() ? 1 : 0; });
}

// Hands the engine's result through unchanged, 0 being a refusal. Unlike FinishOpen it keeps the
// document after a wrong password, so the caller may try again on the same handle. It does not
// build the page list, which remains a separate call.
int32_t FOLVANE_AuthenticatePassword(folvane_document doc, const char* password)
{
    if (!doc || !password)
        return 0;
    try {
        folvane::PdfSecureString secret(password);
        return DocOf(doc)->AuthenticatePassword(secret.Get());
    } catch (...) {
        return 0;
    }
}

void FOLVANE_GetDocAuthInfo(folvane_document doc, FOLVANE_DOC_AUTH_INFO_S* out)
{
    if (!doc || !out)
        return;
    FolvaneGuarded(0, [&] {
        // The record is fetched whole before the first write, so a throw from the engine leaves
        // the caller's struct as it was.
        const folvane::PdfAuthInfo info = DocOf(doc)->GetAuthInfo();
        out->needPassword = info.needPassword ? 1 : 0;
        out->restricted = info.restricted ? 1 : 0;
        out->userAccepted = info.userAccepted ? 1 : 0;
        out->ownerAccepted = info.owner ? 1 : 0;
        out->authKind = info.kind;
        return 0;
    });
}

// The kept strings only: asking for a password never authenticates.
uint32_t FOLVANE_GetUserPassword(folvane_document doc, char* buffer, uint32_t size)
{
    if (!doc)
        return 0;
    const std::string& value = DocOf(doc)->GetUserPassword().Get();
    return CopyBytesToApi(value.data(), value.size(), buffer, size);
}

uint32_t FOLVANE_GetOwnerPassword(folvane_document doc, char* buffer, uint32_t size)
{
    if (!doc)
        return 0;
    const std::string& value = DocOf(doc)->GetOwnerPassword().Get();
    return CopyBytesToApi(value.data(), value.size(), buffer, size);
}

// Has three answers: 1 granted, 0 denied and -4 for no document. Callers should compare with 1,
// since -4 is also nonzero.
int32_t FOLVANE_HasPermission(folvane_document doc, int32_t bits)
{
    if (!doc)
        return kNoPermissions;
    return FolvaneGuarded<int32_t>(0, [&] { return DocOf(doc)->HasPermission(bits) ? 1 : 0; });
}

int32_t FOLVANE_GetPermissions(folvane_document doc)
{
    return doc ? DocOf(doc)->GetPermissions() : kNoPermissions;
}

// -----------------------------------------------------------------------------------------------
// Document information

int32_t FOLVANE_GetFileVersion(folvane_document doc, int32_t majorMinor[2])
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        if (majorMinor) {
            // The version is stored as one number, major times ten plus minor: 17 splits into 1
            // and 7, and 20 into 2 and 0. A null majorMinor still returns 1.
            const int stored = DocOf(doc)->GetDocumentInfo().version;
            majorMinor[0] = stored / 10;
            majorMinor[1] = stored % 10;
        }
        return 1;
    });
}

int32_t FOLVANE_GetFileInfo(folvane_document doc, int32_t majorMinor[2], int32_t* reserved, int32_t* tagged)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        const folvane::PdfDocumentInfo info = DocOf(doc)->GetDocumentInfo();
        if (majorMinor) {
            majorMinor[0] = info.version / 10;
            majorMinor[1] = info.version % 10;
        }
        // This output carries no information; it is set to 0 so that the caller does not read an
        // uninitialised value.
        if (reserved)
            *reserved = 0;
        if (tagged)
            *tagged = info.marked ? 1 : 0;
        return 1;
    });
}

uint32_t FOLVANE_GetDocInformation(folvane_document doc, int32_t type, char* buffer, uint32_t size,
                                   FOLVANE_DATE_TIME_s* date)
{
    if (!doc)
        return 0;
    try {
        // A local copy of the whole record, because the text pointer taken next points into it and
        // is used until the return.
        const folvane::PdfDocumentInfo info = DocOf(doc)->GetDocumentInfo();
        const std::string* text = InfoText(info, type);
        if (!text)
            return 0;
        // Types 6 and 7 are the creation and modification dates. The parsed date is written
        // whatever the buffer's size, so a first call that only asks for the length already
        // delivers it; for other types it stays untouched.
        if ((type == 6 || type == 7) && date) {
            *date = folvane::ConvertDateTimeToApi(folvane::PdfDate(*text));
        }
        return CopyBytesToApi(text->data(), text->size(), buffer, size);
    } catch (...) {
        return 0;
    }
}

int32_t FOLVANE_GetDocPageLayout(folvane_document doc)
{
    if (!doc)
        return 0;
    // The exported codes follow this order, from 1 for "OneColumn" to 5 for "TwoPageRight"; any
    // other name gives 0.
    static const char* const kLayouts[] = {"OneColumn", "TwoColumnLeft", "TwoColumnRight", "TwoPageLeft",
                                           "TwoPageRight"};
    return FolvaneGuarded<int32_t>(0, [&] {
        return CodeOf(DocOf(doc)->GetViewerPreferences().pageLayout, kLayouts, 5);
    });
}

int32_t FOLVANE_GetDocPageMode(folvane_document doc)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return PageModeCode(DocOf(doc)->GetViewerPreferences().pageMode); });
}

int32_t FOLVANE_GetDocViewerPreferences(folvane_document doc, FOLVANE_VIEWER_PREFERENCES_s* out)
{
    if (!doc || !out)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return FillViewerPreferences(DocOf(doc)->GetViewerPreferences(), out); });
}

uint32_t FOLVANE_GetFileIdentifier(folvane_document doc, int32_t which, char* buffer, uint32_t size)
{
    // A PDF file identifier is a pair of byte strings, hence only 0 and 1. The size check below
    // covers documents that store fewer than two.
    if (!doc || (which != 0 && which != 1))
        return 0;
    return FolvaneGuarded<uint32_t>(0, [&]() -> uint32_t {
        const folvane::PdfDocumentInfo info = DocOf(doc)->GetDocumentInfo();
        if (static_cast<size_t>(which) >= info.identifiers.size())
            return 0;
        const std::vector<char>& bytes = info.identifiers[static_cast<size_t>(which)];
        // The identifier is binary and may contain zero bytes, so callers must go by the returned
        // length and not by a terminator.
        return CopyBytesToApi(bytes.data(), bytes.size(), buffer, size);
    });
}

folvane_action FOLVANE_GetNamedDest(folvane_document doc, const char* name)
{
    if (!doc || !name)
        return nullptr;
    return FolvaneGuarded<folvane_action>(nullptr, [&] {
        const folvane::PdfActionInfo info = DocOf(doc)->GetNamedDestination(name);
        // Held by a unique_ptr until it is filled, so a throw from SetFromActionInfo frees it;
        // release() then passes it to the caller.
        std::unique_ptr<folvane::PdfAction> action(new folvane::PdfAction(info.kind));
        action->SetFromActionInfo(info);
        return reinterpret_cast<folvane_action>(action.release());
    });
}
