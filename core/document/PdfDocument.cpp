#include "document/PdfDocument.h"

#include <cstring>
#include <memory>
#include <string.h>

#include "fz/FzDocument.h"
#include "fz/FzPage.h"
#include "fz/PdfString.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfDestination.h"
#include "page/PdfFontCache.h"
#include "page/PdfFontService.h"
#include "page/PdfPage.h"
#include "page/PdfUndoRedoManager.h"

namespace folvane {

PdfDocument::PdfDocument(FzDocument* document) : m_document(document)
{
    try {
        Construct();
    } catch (...) {
        // The destructor does not run for a partly built document.
        Close();
        throw;
    }
}

PdfDocument::PdfDocument(FzLibDoc document, const std::string& path)
    : m_document(new FzDocument(document, false, path))
{
    try {
        Construct();
    } catch (...) {
        Close();
        throw;
    }
}

void PdfDocument::Construct()
{
    std::unique_ptr<PdfFontCache> cache(new PdfFontCache(GetLibraryDocument()));
    std::unique_ptr<PdfUndoRedoManager> undo(new PdfUndoRedoManager());
    m_fontCache = cache.release();
    m_undo = undo.release();
    if (PdfFontService::Instance().IsInitialized())
        InstallSubstituteFontLoader(GetLibraryDocument());
}

PdfDocument::~PdfDocument()
{
    Close();
    m_userPassword.Wipe();
    m_ownerPassword.Wipe();
    m_keyPassword.Wipe();
}

PdfDocument* PdfDocument::OpenFile(const std::string& path)
{
    FzDocument* document = FzDocument::OpenFile(path);
    return document ? new PdfDocument(document) : nullptr;
}

PdfDocument* PdfDocument::OpenMemory(const void* data, size_t size)
{
    FzDocument* document = FzDocument::OpenMemory(data, size);
    return document ? new PdfDocument(document) : nullptr;
}

PdfDocument* PdfDocument::CreateNew(const PdfSize& size, int count)
{
    PdfRect box;
    box.x1 = size.width;
    box.y1 = size.height;
    FzDocument* document = FzDocument::NewDocument(count > 0 ? count : 0, box);
    return document ? new PdfDocument(document) : nullptr;
}

void PdfDocument::InitPageList()
{
    if (m_document)
        m_document->LoadPageList();
}

void PdfDocument::Close()
{
    delete m_undo;
    m_undo = nullptr;
    for (auto& entry : m_pages)
        delete entry.second;
    m_pages.clear();
    if (m_fontCache)
        m_fontCache->Clear();
    delete m_fontCache;
    m_fontCache = nullptr;
    if (m_document) {
        m_document->Close();
        delete m_document;
        m_document = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Passwords and permissions

int PdfDocument::AuthenticatePassword(const std::string& password)
{
    if (!m_document)
        return 0;
    m_needPassword = m_document->NeedsPassword();
    const int kind = m_document->AuthenticatePassword(password);
    m_authKind = kind;
    if (kind == 0) {
        RestoreAcceptedKey();
        return kind;
    }
    if (kind == 1)
        return kind;
    m_hasAcceptedKey = true;
    m_keyPassword.Assign(password);
    if (password.empty()) {
        m_restricted = kind == 2;
    } else {
        m_restricted = kind == 2 || kind == 4;
        m_userAccepted = kind == 2 || kind == 6;
        m_owner = kind == 4;
    }
    if (m_userAccepted)
        m_userPassword.Assign(password);
    if (m_owner)
        m_ownerPassword.Assign(password);
    return kind;
}

void PdfDocument::RestoreAcceptedKey()
{
    // The library computes its key while testing a password, also a wrong one.
    if (m_hasAcceptedKey && m_document)
        m_document->AuthenticatePassword(m_keyPassword.Get());
}

bool PdfDocument::NeedPassword()
{
    if (m_authKind == 0)
        AuthenticatePassword(std::string());
    return m_needPassword;
}

PdfAuthInfo PdfDocument::GetAuthInfo()
{
    if (m_authKind == 0)
        AuthenticatePassword(std::string());
    PdfAuthInfo info;
    info.needPassword = m_needPassword;
    info.restricted = m_restricted;
    info.userAccepted = m_userAccepted;
    info.owner = m_owner;
    info.kind = m_authKind;
    info.userPassword = m_userPassword;
    info.ownerPassword = m_ownerPassword;
    return info;
}

bool PdfDocument::HasPermission(int bits)
{
    if (m_authKind == 0)
        AuthenticatePassword(std::string());
    if (!m_restricted || m_owner)
        return true;
    const int permissions = GetPermissions();
    return (permissions & bits) == bits;
}

int PdfDocument::GetPermissions() const
{
    return m_document ? m_document->GetPermissions() : -4;
}

const unsigned char* PdfDocument::GetCryptKeyPointer() const
{
    return m_document ? m_document->GetCryptKey() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Saving

void PdfDocument::PrepareSave()
{
    for (auto& entry : m_pages) {
        if (entry.second->IsModified())
            entry.second->WriteBack(false);
    }
    // Attachments read by source path are embedded here once the attachment manager exists.
}

bool PdfDocument::Save(const std::string& path, const PdfSaveOptions& options)
{
    if (!m_document)
        return false;
    PrepareSave();
    // The library writer knows methods 0 to 5 only.
    if (options.encryptionMethod < 0 || options.encryptionMethod > 5)
        return false;

    pdf_write_options write;
    std::memset(&write, 0, sizeof write);
    write.do_incremental = options.incremental ? 1 : 0;
    write.do_encrypt = options.encryptionMethod;
    write.permissions = options.permissions;
    // The library reads its passwords as C strings: the last byte stays the terminator.
    const size_t room = sizeof write.opwd_utf8 - 1;
    size_t ownerLength = strnlen(options.ownerPassword, PdfSaveOptions::kPasswordSize);
    size_t userLength = strnlen(options.userPassword, PdfSaveOptions::kPasswordSize);
    ownerLength = ownerLength < room ? ownerLength : room;
    userLength = userLength < room ? userLength : room;
    std::memcpy(write.opwd_utf8, options.ownerPassword, ownerLength);
    std::memcpy(write.upwd_utf8, options.userPassword, userLength);
    // Without an owner password of its own the file gets the user password for both.
    if (userLength != 0 && ownerLength == 0)
        std::memcpy(write.opwd_utf8, write.upwd_utf8, sizeof write.opwd_utf8);

    std::string target = path;
    const bool ok = m_document->Save(target, &write);
    explicit_bzero(write.opwd_utf8, sizeof write.opwd_utf8);
    explicit_bzero(write.upwd_utf8, sizeof write.upwd_utf8);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Page map

int PdfDocument::KeyOf(int index) const
{
    return m_document ? static_cast<int>(m_document->GetPageRef(index) & 0xFFFFFFFFu) : 0;
}

PdfPage* PdfDocument::LoadPage(int index)
{
    const int key = KeyOf(index);
    if (key <= 0)
        return nullptr;
    auto found = m_pages.find(key);
    if (found != m_pages.end())
        return found->second;
    PdfPage* page = CreatePage(index);
    if (!page)
        return nullptr;
    m_pages[key] = page;
    return page;
}

PdfPage* PdfDocument::GetLoadedPage(int index) const
{
    const int key = KeyOf(index);
    return key > 0 ? GetLoadedPageById(key) : nullptr;
}

PdfPage* PdfDocument::GetLoadedPageById(int objectNumber) const
{
    auto found = m_pages.find(objectNumber);
    return found != m_pages.end() ? found->second : nullptr;
}

void PdfDocument::UnloadPage(int index, bool writeBack)
{
    const int key = KeyOf(index);
    auto found = m_pages.find(key);
    if (found == m_pages.end())
        return;
    if (writeBack)
        found->second->WriteBack(false);
    delete found->second;
    m_pages.erase(found);
}

PdfPage* PdfDocument::CreatePage(int index) const
{
    if (!m_document || m_document->GetPageDict(index).IsEmpty())
        return nullptr;
    FzPage* page = m_document->GetPage(index);
    return page ? new PdfPage(const_cast<PdfDocument*>(this), page) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Queries

FzLibDoc PdfDocument::GetLibraryDocument() const
{
    return m_document ? m_document->GetLibDoc() : FzLibDoc();
}

fz_context* PdfDocument::GetLibraryContext() const
{
    return m_document ? m_document->GetContext() : nullptr;
}

std::string PdfDocument::GetFilePath() const
{
    return m_document ? m_document->GetPath() : std::string();
}

FzObject PdfDocument::GetCatalog() const
{
    return m_document ? m_document->GetCatalog() : FzObject();
}

PdfDocumentInfo PdfDocument::GetDocumentInfo() const
{
    return m_document ? m_document->ReadDocumentInfo() : PdfDocumentInfo();
}

PdfViewerPreferences PdfDocument::GetViewerPreferences() const
{
    return m_document ? m_document->ReadViewerPreferences() : PdfViewerPreferences();
}

int PdfDocument::GetPageCount() const
{
    return m_document ? m_document->GetPageCount() : 0;
}

PdfSize PdfDocument::GetPageSize(int index) const
{
    FzPage* page = m_document ? m_document->GetPage(index) : nullptr;
    return page ? page->GetPageSize() : PdfSize();
}

int PdfDocument::GetPageRotate(int index) const
{
    FzPage* page = m_document ? m_document->GetPage(index) : nullptr;
    return page ? page->GetRotate() : 0;
}

bool PdfDocument::SetPageRotate(int index, int degrees)
{
    FzPage* page = m_document ? m_document->GetPage(index) : nullptr;
    if (!page)
        return false;
    page->SetRotate(degrees);
    return true;
}

uint64_t PdfDocument::GetPageId(int index) const
{
    return m_document ? m_document->GetPageRef(index) : 0;
}

int PdfDocument::GetPageIndexById(int objectNumber) const
{
    return m_document ? m_document->FindPageIndex(objectNumber) : -1;
}

#define FOLVANE_PAGE_CONVERSION(Name, Type)                                     \
    Type PdfDocument::Name(int index, const Type& value) const                  \
    {                                                                           \
        FzPage* page = m_document ? m_document->GetPage(index) : nullptr;       \
        return page ? page->Name(value) : value;                                \
    }

FOLVANE_PAGE_CONVERSION(DeviceToRotatedRect, PdfRect)
FOLVANE_PAGE_CONVERSION(RotatedToDeviceRect, PdfRect)
FOLVANE_PAGE_CONVERSION(DeviceToRotatedPoint, PdfPoint)
FOLVANE_PAGE_CONVERSION(RotatedToDevicePoint, PdfPoint)
FOLVANE_PAGE_CONVERSION(PdfToRotatedRect, PdfRect)
FOLVANE_PAGE_CONVERSION(RotatedToPdfRect, PdfRect)
FOLVANE_PAGE_CONVERSION(PdfToRotatedPoint, PdfPoint)
FOLVANE_PAGE_CONVERSION(RotatedToPdfPoint, PdfPoint)

#undef FOLVANE_PAGE_CONVERSION

bool PdfDocument::HasDirtyPage() const
{
    for (const auto& entry : m_pages) {
        if (entry.second->IsModified())
            return true;
    }
    return false;
}

void PdfDocument::SetTextBlockGranularity(int granularity)
{
    if (granularity == m_granularity)
        return;
    m_granularity = granularity;
    if (m_undo)
        m_undo->Clear();
}

PdfActionInfo PdfDocument::GetNamedDestination(const std::string& name) const
{
    FzObject key = FzObject::NewString(GetLibraryDocument(), name.data(), static_cast<int>(name.size()));
    std::unique_ptr<PdfDestination> dest(
        PdfDestination::ReadFromObject(true, const_cast<PdfDocument*>(this), key));
    if (!dest)
        return PdfActionInfo();
    PdfAction action(1);
    action.destination = dest.release();
    return PdfActionInfo(action);
}

PdfPageSizeInfo PdfDocument::GetPageSizeInfo(int objectNumber) const
{
    auto it = m_pageSizeInfo.find(objectNumber);
    return it == m_pageSizeInfo.end() ? PdfPageSizeInfo() : it->second;
}

void PdfDocument::SetPageSizeInfo(int objectNumber, const PdfPageSizeInfo& info)
{
    m_pageSizeInfo[objectNumber] = info;
}

void PdfDocument::ClearPageSizeInfo(int objectNumber)
{
    m_pageSizeInfo.erase(objectNumber);
}

} // namespace folvane
