#include "document/PdfDocument.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string.h>
#include <sys/stat.h>

#include "annot/IPdfSignClientCB.h"
#include "annot/PdfField.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfAnnotNameTables.h"
#include "annot/PdfFieldManager.h"
#include "annot/PdfPageAnnotManager.h"
#include "content/PdfContentFormat.h"
#include "content/PdfContentWriter.h"
#include "decoration/PdfBackgroundManager.h"
#include "decoration/PdfBackgroundSettingsData.h"
#include "decoration/PdfDecorationAppender.h"
#include "decoration/PdfDecorationGeometry.h"
#include "decoration/PdfWatermarkManager.h"
#include "decoration/PdfWatermarkSettingsData.h"
#include "decoration/PdfHeaderFooterManager.h"
#include "content/PdfPageObject.h"
#include "decoration/PdfXObjCategory.h"
#include "decoration/PdfXObjectClassifier.h"
#include "content/PdfImageObject.h"
#include "document/PdfPartTrimmer.h"
#include "document/PdfTocExtractor.h"
#include "fz/FzDocument.h"
#include "fz/FzPage.h"
#include "fz/FzStatusRecorder.h"
#include "types/Geometry.h"
#include "types/PdfString.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfDestination.h"
#include "navigation/PdfEmbeddedFileManager.h"
#include "navigation/PdfOptionalContent.h"
#include "navigation/PdfRemovedPageLinks.h"
#include "navigation/PdfRemovedPageStructure.h"
#include "navigation/PdfOutlineTree.h"
#include "navigation/PdfPageLabels.h"
#include "resources/PdfFontCache.h"
#include "resources/PdfFontService.h"
#include "page/PdfPage.h"
#include "element/PdfPageImage.h"
#include "annot/PdfCommentUndoRedoCmd.h"
#include "document/PdfDeleteAllCommentsUndoRedoCmd.h"
#include "document/PdfEmbeddedFileUndoRedoCmd.h"
#include "document/PdfOutlinesUndoRedoCmd.h"
#include "undo/PdfUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

namespace folvane {

uint64_t PdfDocument::NextSerial()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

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
    // Steps reach annotations through the annotation managers, past the pages' box caches.
    undo->SetAfterStep([this] {
        for (const auto& entry : m_pages) {
            if (entry.second)
                entry.second->GetAnnotManager()->InvalidateElementBoxes();
        }
    });
    // Every step the history takes, undoes or redoes reaches the observers, and leaves edits
    // that the file does not hold yet.
    undo->SetNotice([this](const PdfUndoRedoCmd& step) {
        m_unsavedEdits = true;
        const uint32_t kinds = step.GetChangeKinds();
        if (kinds != 0)
            NotifyChange(PdfDocChange{kinds, step.GetChangedPageId()});
    });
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

PdfDocument* PdfDocument::OpenFile(const std::string& path, PdfDocStatus* status)
{
    FzDocument* document = FzDocument::OpenFile(path, status);
    return document ? new PdfDocument(document) : nullptr;
}

PdfDocument* PdfDocument::OpenMemory(const void* data, size_t size, PdfDocStatus* status)
{
    FzDocument* document = FzDocument::OpenMemory(data, size, status);
    return document ? new PdfDocument(document) : nullptr;
}

PdfDocument* PdfDocument::CreateNew(const PdfSize& size, int count)
{
    if (count > kMaxPagesPerCall || !IsUsablePageSize(size.width, size.height))
        return nullptr;
    PdfRect box;
    box.x1 = size.width;
    box.y1 = size.height;
    FzDocument* document = FzDocument::NewDocument(count > 0 ? count : 0, box);
    return document ? new PdfDocument(document) : nullptr;
}

void PdfDocument::InitPageList()
{
    if (m_document)
        m_document->OpenPageList();
}

void PdfDocument::Close()
{
    // Its field elements point into the field manager, its records into the library document.
    m_readPage.reset();
    delete m_undo;
    m_undo = nullptr;
    // Its backup holds objects of the library document.
    m_backgroundManager.reset();
    m_watermarkManager.reset();
    m_headerFooterManager.reset();
    m_xobjectClassifier.reset();
    delete m_optionalContent;
    m_optionalContent = nullptr;
    delete m_pageLabels;
    m_pageLabels = nullptr;
    delete m_outlineTree;
    m_outlineTree = nullptr;
    delete m_embeddedFiles;
    m_embeddedFiles = nullptr;
    for (auto& entry : m_pages)
        delete entry.second;
    m_pages.clear();
    m_viewPages.clear();
    m_viewPageBytes.clear();
    // After the pages: their field elements point into it.
    delete m_fieldManager;
    m_fieldManager = nullptr;
    // Nothing queued is left to ask them.
    m_fieldSigners.clear();
    m_signer = nullptr;
    m_ownedSigners.clear();
    delete m_appearanceBuilder;
    m_appearanceBuilder = nullptr;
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

PdfPageLabels* PdfDocument::GetPageLabels()
{
    if (!m_pageLabels && GetCatalog().DictGet("PageLabels").IsDict())
        m_pageLabels = new PdfPageLabels(this);
    return m_pageLabels;
}

std::string PdfDocument::GetPageLabel(int index)
{
    PdfPageLabels* labels = GetPageLabels();
    return labels ? labels->GetPageLabel(index) : std::string();
}

PdfOutlineTree* PdfDocument::GetOutlineTree()
{
    if (!m_outlineTree && m_document)
        m_outlineTree = new PdfOutlineTree(this);
    return m_outlineTree;
}

PdfEmbeddedFileManager* PdfDocument::GetEmbeddedFileManager()
{
    if (!m_embeddedFiles && m_document) {
        std::unique_ptr<PdfEmbeddedFileManager> manager(new PdfEmbeddedFileManager(this));
        manager->Load();
        m_embeddedFiles = manager.release();
    }
    return m_embeddedFiles;
}

PdfAnnotAppearanceBuilder* PdfDocument::GetAnnotAppearanceBuilder()
{
    if (!m_appearanceBuilder && m_document)
        m_appearanceBuilder = new PdfAnnotAppearanceBuilder(this);
    return m_appearanceBuilder;
}

PdfFieldManager* PdfDocument::GetFieldManager()
{
    if (!m_fieldManager && m_document) {
        m_fieldManager = new PdfFieldManager(this);
        m_fieldManager->LoadFields();
    }
    return m_fieldManager;
}

PdfOptionalContent* PdfDocument::GetOptionalContent()
{
    if (!m_optionalContent)
        m_optionalContent = new PdfOptionalContent(this);
    return m_optionalContent;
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
    std::vector<PdfPage*> written;
    PrepareSave(written);
}

void PdfDocument::PrepareSave(std::vector<PdfPage*>& written)
{
    for (auto& entry : m_pages) {
        if (entry.second->IsModified() && entry.second->WriteBack(false))
            written.push_back(entry.second);
    }
    // Only a manager that exists can hold files to embed or attachments to free.
    if (m_embeddedFiles)
        m_embeddedFiles->OnBeforeSave();
}

bool PdfDocument::IsOwnFile(const std::string& path) const
{
    const std::string own = GetFilePath();
    if (own.empty() || path.empty())
        return false;
    struct stat a;
    struct stat b;
    // Links and other spellings of the same file count; a file that is gone counts by name.
    if (::stat(own.c_str(), &a) == 0 && ::stat(path.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return own == path;
}

bool PdfDocument::Save(const std::string& path, const PdfSaveOptions& options, PdfDocStatus* status)
{
    if (status)
        *status = PdfDocStatus();
    if (!m_document) {
        if (status)
            status->Fail(PdfDocStatus::Kind::Internal, "save", 0, "no document");
        return false;
    }
    std::vector<PdfPage*> written;
    PrepareSave(written);
    // The library writer knows methods 0 to 5 only.
    if (options.encryptionMethod < 0 || options.encryptionMethod > 5) {
        m_document->GetStatusRecorder().Fail(PdfDocStatus::Kind::Unsupported, "save", 0, "unknown encryption method");
        if (status)
            *status = m_document->GetStatus();
        return false;
    }

    // Wiped on every way out, also when the save throws.
    FzDocument::SaveOptions write;
    // An update would keep the bytes a redaction erased.
    write.incremental = options.incremental && !m_redacted;
    write.collectGarbage = (!options.incremental && (m_commentsTakenOff || m_contentRemoved)) || m_redacted || m_everRedacted;
    write.encryption = options.encryptionMethod;
    write.permissions = options.permissions;
    // The library reads its passwords as C strings: the last byte stays the terminator.
    const size_t room = sizeof write.ownerPassword - 1;
    size_t ownerLength = strnlen(options.ownerPassword, PdfSaveOptions::kPasswordSize);
    size_t userLength = strnlen(options.userPassword, PdfSaveOptions::kPasswordSize);
    ownerLength = ownerLength < room ? ownerLength : room;
    userLength = userLength < room ? userLength : room;
    std::memcpy(write.ownerPassword, options.ownerPassword, ownerLength);
    std::memcpy(write.userPassword, options.userPassword, userLength);
    // Without an owner password of its own the file gets the user password for both.
    if (userLength != 0 && ownerLength == 0)
        std::memcpy(write.ownerPassword, write.userPassword, sizeof write.ownerPassword);

    std::string target = path;
    // Only a full save onto its own file leaves the document without old bytes that hold
    // redacted content: a save-as elsewhere leaves the original behind for the next update.
    const bool ontoOwnFile = m_redacted && IsOwnFile(target.empty() ? GetFilePath() : target);
    const bool saved = m_document->Save(target, &write);
    if (saved && ontoOwnFile)
        m_redacted = false;
    // What the file now holds is no longer pending; after a failed save it still is.
    if (saved) {
        for (PdfPage* page : written)
            page->ClearModifiedTree();
        m_unsavedEdits = false;
        NotifyChange(PdfDocChange{PdfDocChange::kSaved, 0});
    }
    // The fields this save completed need their signers no more.
    ReleaseSigners();
    if (status)
        *status = m_document->GetStatus();
    return saved;
}

PdfDocStatus PdfDocument::GetStatus() const
{
    return m_document ? m_document->GetStatus() : PdfDocStatus();
}

void PdfDocument::AddObserver(PdfDocObserver* observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void PdfDocument::RemoveObserver(PdfDocObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void PdfDocument::SetOwnedObserver(std::unique_ptr<PdfDocObserver> observer)
{
    if (m_ownedObserver)
        RemoveObserver(m_ownedObserver.get());
    m_ownedObserver = std::move(observer);
    if (m_ownedObserver)
        AddObserver(m_ownedObserver.get());
}

void PdfDocument::NotifyChange(const PdfDocChange& change) const
{
    // An observer may remove itself while it is told.
    const std::vector<PdfDocObserver*> observers = m_observers;
    for (PdfDocObserver* observer : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            observer->OnDocumentChanged(change);
    }
}

void PdfDocument::RecordFailure(PdfDocStatus::Kind kind, const std::string& operation, const std::string& message)
{
    if (m_document)
        m_document->GetStatusRecorder().Fail(kind, operation, 0, message);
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
    // The caller may keep what it does to the page: it leaves the view pages.
    m_viewPages.erase(std::remove(m_viewPages.begin(), m_viewPages.end(), key), m_viewPages.end());
    m_viewPageBytes.erase(key);
    auto found = m_pages.find(key);
    if (found != m_pages.end()) {
        PreparePageModel(found->second);
        return found->second;
    }
    return LoadPageObject(index, key, true);
}

void PdfDocument::PreparePageModel(PdfPage* page) const
{
    if (page)
        page->EnsureEditModel(m_granularity);
}

PdfPage* PdfDocument::PeekLoadedPage(int index) const
{
    const int key = KeyOf(index);
    if (key <= 0)
        return nullptr;
    auto found = m_pages.find(key);
    return found != m_pages.end() ? found->second : nullptr;
}

PdfPage* PdfDocument::LoadViewPage(int index)
{
    const int key = KeyOf(index);
    if (key <= 0)
        return nullptr;
    const auto view = std::find(m_viewPages.begin(), m_viewPages.end(), key);
    auto found = m_pages.find(key);
    if (found != m_pages.end()) {
        // Used again: the last of the view pages to go.
        if (view != m_viewPages.end())
            std::rotate(view, view + 1, m_viewPages.end());
        return found->second;
    }
    // Left from a page unloaded another way.
    if (view != m_viewPages.end())
        m_viewPages.erase(view);
    PdfPage* page = LoadPageObject(index, key, false);
    if (!page)
        return nullptr;
    m_viewPages.push_back(key);
    m_viewPageBytes[key] = page->EstimateParsedBytes();
    TrimViewPages();
    return page;
}

size_t PdfDocument::GetViewPageBytes() const
{
    size_t bytes = 0;
    for (int key : m_viewPages) {
        auto found = m_viewPageBytes.find(key);
        if (found != m_viewPageBytes.end() && m_pages.count(key))
            bytes += found->second;
    }
    return bytes;
}

size_t PdfDocument::GetViewPageCount() const
{
    return static_cast<size_t>(std::count_if(m_viewPages.begin(), m_viewPages.end(),
                                             [this](int key) { return m_pages.count(key) != 0; }));
}

bool PdfDocument::IsPageInUse(const PdfPage* page) const
{
    if (page->IsModified() || page->IsTextDirty() || page->IsImageDirty() || page->GetLastAddedTextBlock())
        return true;
    // A focused block or comment, a caret, a selection or a find hit.
    const PdfTextCursor& cursor = page->GetTextCursor();
    if (cursor.blockIndex != -1 || cursor.caret.IsSet() || cursor.selectionStart.IsSet() ||
        cursor.selectionEnd.IsSet() || !cursor.selectionRects.empty() || cursor.findMatch)
        return true;
    return m_undo && m_undo->HoldsPage(page);
}

void PdfDocument::ReleaseViewCaches()
{
    const size_t limit = m_viewPageLimit;
    m_viewPageLimit = 0;
    TrimViewPages();
    m_viewPageLimit = limit;
    if (m_document)
        m_document->EmptyStore();
}

void PdfDocument::TrimViewPages()
{
    // Each turn takes one key off, and the page just loaded is the last key: it stays.
    size_t bytes = GetViewPageBytes();
    while (m_viewPages.size() > m_viewPageLimit || (m_viewPages.size() > 1 && bytes > m_viewPageBudget)) {
        const int key = m_viewPages.front();
        m_viewPages.erase(m_viewPages.begin());
        auto estimate = m_viewPageBytes.find(key);
        if (estimate != m_viewPageBytes.end()) {
            bytes -= std::min(bytes, m_pages.count(key) ? estimate->second : 0);
            m_viewPageBytes.erase(estimate);
        }
        auto found = m_pages.find(key);
        // A page in use is no longer a view page: it stays loaded as an edited page does.
        if (found == m_pages.end() || IsPageInUse(found->second))
            continue;
        // Unchanged: nothing to write back.
        PdfPage* page = found->second;
        m_pages.erase(found);
        DeletePageObject(page);
    }
}

PdfPage* PdfDocument::LoadPageObject(int index, int key, bool withEditModel)
{
    // Reads go to the loaded page from now on.
    m_readPage.reset();
    PdfPage* page = CreatePage(index);
    if (!page)
        return nullptr;
    m_pages[key] = page;
    if (!page->ReloadPageObjects(0)) {
        // A page whose content did not parse holds no objects: loaded, a forced rewrite would
        // replace its content by nothing. It stays as its bytes say.
        m_pages.erase(key);
        delete page;
        return nullptr;
    }
    if (withEditModel)
        page->EnsureEditModel(m_granularity);
    else
        page->GetAnnotManager()->LoadAnnots();
    return page;
}

PdfPage* PdfDocument::GetLoadedPage(int index) const
{
    const int key = KeyOf(index);
    return key > 0 ? GetLoadedPageById(key) : nullptr;
}

PdfAnnotPage* PdfDocument::GetLoadedAnnotPage(int index) const
{
    return GetLoadedPage(index);
}

PdfAnnotPage* PdfDocument::GetLoadedAnnotPageById(int objectNumber) const
{
    return GetLoadedPageById(objectNumber);
}

PdfPage* PdfDocument::GetLoadedPageById(int objectNumber) const
{
    auto found = m_pages.find(objectNumber);
    if (found == m_pages.end())
        return nullptr;
    // Its callers edit the page or read its elements.
    PreparePageModel(found->second);
    return found->second;
}

void PdfDocument::UnloadPage(int index, bool writeBack)
{
    const int key = KeyOf(index);
    auto found = m_pages.find(key);
    if (found == m_pages.end())
        return;
    if (writeBack && found->second->IsModified()) {
        found->second->WriteBack(false);
        // The edits now live in the document only, not in the page.
        m_unsavedEdits = true;
    }
    DeletePageObject(found->second);
    m_pages.erase(found);
}

void PdfDocument::DeletePageObject(PdfPage* page)
{
    // Steps that still point at the page go first: an undo after the page is gone would touch
    // freed memory.
    if (m_undo)
        m_undo->DropCommandsHolding(page);
    delete page;
}

PdfPage* PdfDocument::CreatePage(int index) const
{
    if (!m_document || m_document->GetPageDict(index).IsEmpty())
        return nullptr;
    FzPage* page = m_document->GetPage(index);
    return page ? new PdfPage(const_cast<PdfDocument*>(this), page) : nullptr;
}

namespace {
std::atomic<uint64_t> g_tempAnnotPages{0};
} // namespace

uint64_t PdfDocument::GetTempAnnotPageCount()
{
    return g_tempAnnotPages.load();
}

PdfAnnotPage* PdfDocument::CreateTempAnnotPage(int index) const
{
    PdfPage* page = CreatePage(index);
    if (!page)
        return nullptr;
    ++g_tempAnnotPages;
    page->GetAnnotManager()->RebuildAnnotElements();
    return page;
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

bool PdfDocument::HasDirtyEditPage() const
{
    for (const auto& entry : m_pages) {
        if (entry.second->IsTextDirty() || entry.second->IsImageDirty())
            return true;
    }
    return false;
}

void PdfDocument::SetTextBlockGranularity(int granularity)
{
    if (granularity == m_granularity)
        return;
    m_granularity = granularity;
    // A page without an edit model builds its blocks at the new granularity when it needs them.
    for (auto& entry : m_pages)
        if (entry.second->HasEditModel())
            entry.second->SetTextBlockGranularity(granularity);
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

namespace {

// Parser options of the temporary pages of the page tests: no paths, no shadings (and no text).
constexpr int kScanTestOptions = 12;
constexpr int kImageTestOptions = 28;
constexpr int kScanTestGranularity = 3;
// Text and forms only: the outline extraction and the page-text operations.
constexpr int kTextOnlyOptions = 14;

} // namespace

bool PdfDocument::IsScannedPage(int index, float fraction) const
{
    if (PdfPage* loaded = GetLoadedPage(index))
        return loaded->IsScannedPage(fraction);
    std::unique_ptr<PdfPage> page(CreatePage(index));
    if (!page || !page->ReloadPageObjects(kScanTestOptions))
        return false;
    page->BuildEditModel(kScanTestGranularity);
    return page->IsScannedPage(fraction);
}

// Text only: no images, paths or shadings.
constexpr int kPageTextOptions = 14;

std::vector<std::vector<PdfTextCharInfo>> PdfDocument::GetPageText(int index) const
{
    // A page loaded only to be drawn is read as it is: reading builds no edit model.
    if (PdfPage* loaded = PeekLoadedPage(index))
        return loaded->ReadPageText();
    std::unique_ptr<PdfPage> page(CreatePage(index));
    if (!page || !page->ReloadPageObjects(kPageTextOptions))
        return {};
    return page->ReadPageText();
}

bool PdfDocument::FindTextInPage(int index, const std::vector<uint32_t>& text, uint32_t options) const
{
    if (PdfPage* loaded = GetLoadedPage(index))
        return loaded->FindTextInTextBlock(text, options);
    std::unique_ptr<PdfPage> page(CreatePage(index));
    if (!page || !page->ReloadPageObjects(kPageTextOptions))
        return false;
    // A find reads the text blocks only.
    page->BuildTextBlocks(m_granularity);
    return page->FindTextInTextBlock(text, options);
}

bool PdfDocument::PageHasImage(int index) const
{
    if (PdfPage* loaded = GetLoadedPage(index))
        return !loaded->GetImageElements().empty();
    std::unique_ptr<PdfPage> page(CreatePage(index));
    if (!page || !page->ReloadPageObjects(kImageTestOptions))
        return false;
    page->BuildEditModel(kScanTestGranularity);
    return !page->GetImageElements().empty();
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

// ---------------------------------------------------------------------------------------------
// Page-list operations

std::vector<int> PdfDocument::GetPageIndexList(const PdfPageSelection& selection) const
{
    const int n = GetPageCount();
    std::vector<int> list;
    auto passes = [&selection](int i) {
        if (selection.odd)
            return i % 2 == 0;
        if (selection.even)
            return i % 2 == 1;
        return true;
    };
    if (selection.all) {
        list.reserve(static_cast<size_t>(n > 0 ? n : 0));
        for (int i = 0; i < n; ++i)
            list.push_back(i);
    } else if (selection.from >= 0 && selection.to < n && selection.from <= selection.to) {
        for (int i = selection.from; i <= selection.to; ++i) {
            if (passes(i))
                list.push_back(i);
        }
    } else if (!selection.indices.empty()) {
        for (int i : selection.indices) {
            if (i >= 0 && i < n && passes(i))
                list.push_back(i);
        }
    } else if (selection.odd || selection.even) {
        for (int i = selection.odd ? 0 : 1; i < n; i += 2)
            list.push_back(i);
    }
    std::sort(list.begin(), list.end());
    return list;
}

std::vector<int> PdfDocument::SelectedPages(const PdfPageSelection& selection) const
{
    std::vector<int> list = GetPageIndexList(selection);
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

std::vector<int> PdfDocument::ObjectNumbersOf(const std::vector<int>& indices) const
{
    std::vector<int> numbers;
    numbers.reserve(indices.size());
    for (int index : indices)
        numbers.push_back(KeyOf(index));
    return numbers;
}

void PdfDocument::RescanAttachments(bool added, bool removed)
{
    if (!added && !removed)
        return;
    // Pages came or went: the attachment manager, once made, re-collects the attachments of
    // the pages (RescanPageAttachments with both flags). A manager not made yet reads them all
    // when it is made: making one here would only load every page's annotations for nothing.
    if (m_embeddedFiles)
        m_embeddedFiles->RescanPageAttachments(added, removed);
}

bool PdfDocument::InsertPage(int index, float width, float height)
{
    if (!m_document || !IsUsablePageSize(width, height))
        return false;
    PdfRect box;
    box.x1 = width;
    box.y1 = height;
    FzObject page = m_document->CreatePageObject(box);
    if (page.IsEmpty() || !m_document->InsertPageObjectAt(index, page))
        return false;
    NotifyChange(PdfDocChange{PdfDocChange::kPageList, GetPageId(m_document->FindPageIndex(page.GetObjectNumber()))});
    return true;
}

bool PdfDocument::AddPages(int count, int position, float width, float height)
{
    if (!IsUsablePageSize(width, height))
        return false;
    if (count <= 0 || count > kMaxPagesPerCall || !m_document)
        return false;
    // The object numbers of the pages added so far, to take them out again on a failure.
    std::vector<int> added;
    added.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int before = GetPageCount();
        if (!InsertPage(position, width, height) || GetPageCount() != before + 1) {
            for (auto it = added.rbegin(); it != added.rend(); ++it) {
                const int index = m_document->FindPageIndex(*it);
                const uint64_t id = GetPageId(index);
                if (index >= 0 && m_document->RemovePage(index))
                    NotifyChange(PdfDocChange{PdfDocChange::kPageList, id});
            }
            return false;
        }
        // Before the page at position, or appended when position has no page.
        const int at = position >= 0 && position < before ? position : before;
        added.push_back(KeyOf(at));
    }
    RescanAttachments(true, false);
    return true;
}

bool PdfDocument::RemovePageAndUnload(int index, std::unordered_set<int>* removedPages)
{
    // Only listed pages: the list and the tree must stay in step.
    if (!m_document || !m_document->GetPage(index))
        return false;
    const int key = KeyOf(index);
    const uint64_t id = GetPageId(index);
    const FzObject pageDict = m_document->GetPage(index)->GetPageDict();
    // Records that leave the list are kept until the loaded pages over them are gone.
    std::vector<std::shared_ptr<FzPage>> removed;
    if (!m_document->RemovePage(index, removed))
        return false;
    // A page the tree names twice is still there after one of its entries went.
    const bool stillListed = m_document->FindPageIndex(key) >= 0;
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        FzPage* record = it->second->GetFzPage();
        const bool gone = std::any_of(removed.begin(), removed.end(),
                                      [record](const std::shared_ptr<FzPage>& r) { return r.get() == record; });
        const bool removedPage = it->first == key && !stillListed;
        if (!removedPage && !gone) {
            ++it;
            continue;
        }
        // A page that is still in the tree but loses its record keeps its edits.
        if (!removedPage)
            it->second->WriteBack(false);
        DeletePageObject(it->second);
        it = m_pages.erase(it);
    }
    if (!stillListed) {
        m_pageSizeInfo.erase(key);
        m_contentRemoved = true;
        // The page's widgets leave the form's tree (a field whose last widget goes, and parents
        // left without kids, with them): nothing of the form names the page any more.
        const FzObject annots = pageDict.DictGet("Annots");
        const int count = annots.IsArray() ? annots.ArrayLength() : 0;
        PdfFieldManager* fields = count > 0 ? GetFieldManager() : nullptr;
        for (int i = 0; fields && i < count; ++i) {
            const FzObject annot = annots.ArrayGet(i);
            const FzObject subtype = annot.DictGet("Subtype");
            if (annot.IsIndirect() && subtype.IsName() && subtype.ToName() == "Widget")
                fields->RemoveWidget(annot);
        }
        if (removedPages && key > 0)
            removedPages->insert(key);
    }
    NotifyChange(PdfDocChange{PdfDocChange::kPageList, id});
    return true;
}

void PdfDocument::ForgetRemovedPages(const std::unordered_set<int>& removed,
                                     const std::unordered_map<int, FzObject>* replacements,
                                     const PdfRemovedPageStructure::Parts* parts)
{
    if (removed.empty() || !m_document)
        return;
    std::vector<FzObject> remaining;
    const int n = GetPageCount();
    remaining.reserve(static_cast<size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
        if (FzPage* page = m_document->GetPage(i))
            remaining.push_back(page->GetPageDict());
    }
    PdfRemovedPageLinks::Sweep(GetCatalog(), removed, remaining, replacements);
    PdfRemovedPageStructure::Sweep(GetCatalog(), removed, remaining, replacements, parts);
}

bool PdfDocument::DeletePage(int index)
{
    std::unordered_set<int> removed;
    const bool done = RemovePageAndUnload(index, &removed);
    ForgetRemovedPages(removed);
    return done;
}

bool PdfDocument::DeletePages(const PdfPageSelection& selection)
{
    const std::vector<int> indices = SelectedPages(selection);
    if (indices.empty())
        return false;
    std::unordered_set<int> removed;
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        RemovePageAndUnload(*it, &removed);
    ForgetRemovedPages(removed);
    RescanAttachments(false, true);
    return true;
}

bool PdfDocument::MovePage(int from, int to)
{
    if (!m_document || !m_document->MovePage(from, to))
        return false;
    NotifyChange(PdfDocChange{PdfDocChange::kPageList, 0});
    return true;
}

bool PdfDocument::MovePages(const PdfPageSelection& selection, int target)
{
    const std::vector<int> indices = SelectedPages(selection);
    if (indices.empty() || !m_document)
        return false;
    const int n = GetPageCount();
    if (target < 0 || target >= n)
        target = -1;
    const std::vector<int> numbers = ObjectNumbersOf(indices);
    const bool targetSelected = std::binary_search(indices.begin(), indices.end(), target);
    const int first = indices.front();
    const int last = indices.back();
    const bool contiguous = static_cast<int>(indices.size()) + first == last + 1;
    if (contiguous) {
        if ((target >= first && target <= last) || target == last + 1 || (last == n - 1 && target == -1))
            return false;
    } else if (targetSelected) {
        while (target != -1 && std::binary_search(indices.begin(), indices.end(), target))
            target = target + 1 < n ? target + 1 : -1;
    }
    const int targetNumber = target >= 0 ? KeyOf(target) : 0;
    for (int number : numbers) {
        const int f = m_document->FindPageIndex(number);
        if (f < 0)
            continue;
        if (targetNumber > 0) {
            const int g = m_document->FindPageIndex(targetNumber);
            if (g < 0)
                continue;
            m_document->MovePage(f, f < g ? g - 1 : g);
        } else {
            m_document->MovePage(f, GetPageCount() - 1);
        }
    }
    RescanAttachments(false, false);
    NotifyChange(PdfDocChange{PdfDocChange::kPageList, 0});
    return true;
}

void PdfDocument::WriteBackIfLoaded(int index)
{
    if (PdfPage* page = GetLoadedPage(index))
        page->WriteBack(false);
}

bool PdfDocument::ClonePages(const PdfPageSelection& selection, int target)
{
    if (!m_document)
        return false;
    // A listed page that is not there cannot be cloned: the whole list fails, nothing changes.
    if (!selection.all && !(selection.from >= 0 && selection.to < GetPageCount() && selection.from <= selection.to)) {
        for (int i : selection.indices) {
            if (i < 0 || i >= GetPageCount())
                return false;
        }
    }
    const std::vector<int> indices = SelectedPages(selection);
    if (indices.empty())
        return false;
    // Every copy is made before any goes in: a copy that cannot be made changes nothing.
    std::vector<FzObject> copies;
    copies.reserve(indices.size());
    for (int index : indices) {
        FzPage* source = m_document->GetPage(index);
        if (!source)
            return false;
        WriteBackIfLoaded(index);
        FzObject copy = source->ClonePageObject();
        if (copy.IsEmpty())
            return false;
        copies.push_back(copy);
    }
    // Before the page at the target, in the order of the selection: the target page's index
    // moves up with each copy. Without a page there (the end or past it) every copy is appended.
    const bool atTarget = m_document->GetPage(target) != nullptr;
    int at = atTarget ? target : -1;
    std::vector<int> inserted;
    for (const FzObject& copy : copies) {
        if (!m_document->InsertPageObjectAt(at, copy)) {
            // Back to the page list there was.
            for (auto it = inserted.rbegin(); it != inserted.rend(); ++it) {
                const int index = m_document->FindPageIndex(*it);
                if (index >= 0)
                    m_document->RemovePage(index);
            }
            if (!inserted.empty())
                NotifyChange(PdfDocChange{PdfDocChange::kPageList, 0});
            return false;
        }
        inserted.push_back(copy.GetObjectNumber());
        if (atTarget)
            ++at;
    }
    RescanAttachments(true, false);
    NotifyChange(PdfDocChange{PdfDocChange::kPageList, 0});
    return true;
}

bool PdfDocument::ReversePages(const PdfPageSelection& selection)
{
    if (!m_document)
        return false;
    if (selection.all) {
        if (!m_document->ReversePages())
            return false;
        NotifyChange(PdfDocChange{PdfDocChange::kPageList, 0});
        return true;
    }
    const std::vector<int> indices = SelectedPages(selection);
    const std::vector<int> numbers = ObjectNumbersOf(indices);
    const size_t n = numbers.size();
    bool swapped = false;
    for (size_t i = 0; i < n / 2; ++i) {
        const int front = numbers[i];
        const int back = numbers[n - 1 - i];
        const int a = m_document->FindPageIndex(back);
        const int b = m_document->FindPageIndex(front);
        if (a < 0 || b < 0 || !m_document->MovePage(a, b))
            continue;
        const int moved = m_document->FindPageIndex(front);
        if (moved >= 0)
            m_document->MovePage(moved, a);
        swapped = true;
    }
    RescanAttachments(false, false);
    if (swapped)
        NotifyChange(PdfDocChange{PdfDocChange::kPageList, 0});
    return swapped;
}

std::vector<PdfRect> PdfDocument::ComputeSplitRects(PdfPage* page, const std::vector<PdfPoint>& horizontal,
                                                    const std::vector<PdfPoint>& vertical) const
{
    std::vector<PdfRect> parts;
    if (!page || (horizontal.empty() && vertical.empty()))
        return parts;
    PdfRect box = page->GetMediaRect();
    const PdfRect crop = page->GetCropRect();
    if (crop.x0 != crop.x1 && crop.y0 != crop.y1)
        box.Intersect(crop);

    std::vector<float> rows;
    std::vector<float> columns;
    rows.reserve(horizontal.size() + 2);
    columns.reserve(vertical.size() + 2);
    for (const PdfPoint& p : horizontal) {
        if (p.y >= box.y0 && p.y <= box.y1)
            rows.push_back(p.y);
    }
    for (const PdfPoint& p : vertical) {
        if (p.x >= box.x0 && p.x <= box.x1)
            columns.push_back(p.x);
    }
    if (rows.empty() && columns.empty())
        return parts;
    rows.push_back(box.y0);
    rows.push_back(box.y1);
    columns.push_back(box.x0);
    columns.push_back(box.x1);
    // Top to bottom (y grows upwards), left to right.
    std::sort(rows.begin(), rows.end(), [](float a, float b) { return a > b; });
    std::sort(columns.begin(), columns.end());
    for (size_t c = 0; c + 1 < columns.size(); ++c) {
        for (size_t r = 0; r + 1 < rows.size(); ++r) {
            PdfRect part;
            part.x0 = std::min(columns[c], columns[c + 1]);
            part.x1 = std::max(columns[c], columns[c + 1]);
            part.y0 = std::min(rows[r], rows[r + 1]);
            part.y1 = std::max(rows[r], rows[r + 1]);
            if (part.x0 == part.x1 || part.y0 == part.y1)
                continue;
            parts.push_back(part);
        }
    }
    return parts;
}

namespace {

// Cuts a copy of the page down to one part through its record, without parsing it: the CropBox
// becomes the part and the content is drawn inside a clip to it, around the copy's content
// streams (new small streams; the content streams may be shared with the page itself).
bool CropRecordToPart(FzPage* piece, const PdfRect& part)
{
    if (!piece)
        return false;
    const PdfRect box = piece->RotatedToPdfRect(part);
    std::ostringstream clip;
    PdfContentFormat::PrepareStream(clip);
    clip << "q\n" << box.x0 << ' ' << box.y0 << ' ' << box.x1 - box.x0 << ' ' << box.y1 - box.y0 << " re W n\n";
    if (!piece->WrapContents(clip.str(), "\nQ\n"))
        return false;
    piece->SetCropBox(box);
    return true;
}

// The object numbers of the page's content streams (one stream or an array of them).
std::set<int> ContentStreamNumbers(const FzPage& record)
{
    std::set<int> numbers;
    const FzObject contents = record.GetContents();
    if (contents.IsArray()) {
        for (int i = 0, n = contents.ArrayLength(); i < n; ++i) {
            const FzObject item = contents.ArrayGet(i);
            if (item.IsIndirect())
                numbers.insert(item.GetObjectNumber());
        }
    } else if (contents.IsIndirect()) {
        numbers.insert(contents.GetObjectNumber());
    }
    numbers.erase(0);
    return numbers;
}

// Deletes those of the content streams that no page shows and that are no form: the streams
// of a page removed after its parts were trimmed hold the text the parts cut away.
void DeleteUnusedContentStreams(FzDocument& document, const std::set<int>& numbers)
{
    if (numbers.empty())
        return;
    std::set<int> unused = numbers;
    for (int i = 0, n = document.GetPageCount(); i < n && !unused.empty(); ++i) {
        if (const FzPage* record = document.GetPage(i)) {
            for (int number : ContentStreamNumbers(*record))
                unused.erase(number);
        }
    }
    const FzLibDoc doc = document.GetLibDoc();
    for (int number : unused) {
        // A stream that also serves as a form (or anything but plain content) stays.
        const FzObject stream = FzObject::LoadObject(doc, number, 0);
        auto has = [&stream](const char* key) {
            const FzObject value = stream.DictGet(key);
            return !value.IsEmpty() && !value.IsNull();
        };
        if (!stream.IsStream() || has("Subtype") || has("BBox"))
            continue;
        FzObject::DeleteObject(doc, number);
    }
}

} // namespace

bool PdfDocument::SplitPage(int index, bool keep, const std::vector<PdfPoint>& horizontal,
                            const std::vector<PdfPoint>& vertical)
{
    std::set<int> removedStreams;
    SplitAway splitAway;
    const bool split = SplitOnePage(index, keep, horizontal, vertical, removedStreams, splitAway);
    ForgetRemovedPages(splitAway.pages, &splitAway.replacements, &splitAway.parts);
    if (m_document)
        DeleteUnusedContentStreams(*m_document, removedStreams);
    if (split)
        NotifyChange(PdfDocChange{PdfDocChange::kPageList, 0});
    return split;
}

bool PdfDocument::SplitOnePage(int index, bool keep, const std::vector<PdfPoint>& horizontal,
                               const std::vector<PdfPoint>& vertical, std::set<int>& removedStreams,
                               SplitAway& splitAway)
{
    if (horizontal.empty() && vertical.empty())
        return false;
    FzPage* record = m_document ? m_document->GetPage(index) : nullptr;
    if (!record)
        return false;
    // The page is not parsed: the boxes come from the record. Each part reads its copy of the
    // content within a small budget to trim it; past that, the parts share the page's content
    // as it stands, so a page of a million objects splits as cheaply as an empty one.
    PdfPage* loaded = GetLoadedPage(index);
    std::unique_ptr<PdfPage> unparsed(loaded ? nullptr : CreatePage(index));
    const std::vector<PdfRect> parts = ComputeSplitRects(loaded ? loaded : unparsed.get(), horizontal, vertical);
    unparsed.reset();
    // One part is the whole box again (cuts on its edges only): nothing to split.
    if (parts.size() < 2)
        return false;
    const int number = KeyOf(index);
    // The copies are taken from the dictionary: pending edits go there first.
    if (loaded)
        loaded->WriteBack(false);
    int at = index;
    // The parts show one content: when it is past what a trim reads for one, it is for all.
    bool trim = true;
    // The marked content each part shows, for the page's structure to follow it.
    std::vector<PdfRemovedPageStructure::Part> shown;
    for (const PdfRect& part : parts) {
        // Parts go in after the page, so it keeps its index; its record is asked for again, as
        // a tree edit may have rebuilt the list.
        FzPage* source = KeyOf(index) == number ? m_document->GetPage(index) : nullptr;
        if (!source)
            break;
        FzObject copy = source->ClonePageObjectSharingContents();
        if (copy.IsEmpty() || !m_document->InsertPageObjectAfter(at, copy))
            continue;
        ++at;
        // What lies wholly outside the part goes from it, so that text cut away is not in the
        // file with it. Content too large to read stays as it is, clipped to the part.
        PdfPartTrimmer::Result trimmed = PdfPartTrimmer::Result::NotRead;
        PdfRemovedPageStructure::Part piecePart;
        if (trim) {
            FzPage* piece = m_document->GetPage(at);
            trimmed = piece ? PdfPartTrimmer::Trim(this, at, piece->RotatedToPdfRect(part), &piecePart.markedContent)
                            : PdfPartTrimmer::Result::Failed;
            trim = trimmed != PdfPartTrimmer::Result::NotRead;
        }
        // A part that cannot be cut would stand as a whole copy of the page: take it out.
        if (trimmed == PdfPartTrimmer::Result::Failed || !CropRecordToPart(m_document->GetPage(at), part)) {
            RemovePageAndUnload(at);
            --at;
        } else {
            piecePart.page = m_document->GetPage(at)->GetPageDict();
            piecePart.known = trimmed != PdfPartTrimmer::Result::NotRead;
            shown.push_back(std::move(piecePart));
        }
    }
    if (at == index)
        return false;
    // The parts went in after it: the split page is still at its index. Its streams hold
    // the text the parts cut away: once no page shows them (a page split later may still),
    // they go.
    if (!keep && KeyOf(index) == number) {
        const std::set<int> streams = ContentStreamNumbers(*m_document->GetPage(index));
        // The parts take the page's place in the form and in every destination.
        std::vector<FzObject> partDicts;
        for (int i = index + 1; i <= at; ++i) {
            if (FzPage* part = m_document->GetPage(i))
                partDicts.push_back(part->GetPageDict());
        }
        HandFieldsToParts(m_document->GetPage(index)->GetPageDict(), partDicts);
        std::unordered_set<int> removed;
        if (RemovePageAndUnload(index, &removed)) {
            removedStreams.insert(streams.begin(), streams.end());
            splitAway.pages.insert(removed.begin(), removed.end());
            if (!partDicts.empty())
                splitAway.replacements[number] = partDicts.front();
            splitAway.parts[number] = std::move(shown);
        }
    }
    return true;
}

namespace {

bool SameRect(const FzObject& a, const FzObject& b)
{
    if (!a.IsArray() || !b.IsArray() || a.ArrayLength() != b.ArrayLength())
        return false;
    for (int i = 0; i < a.ArrayLength(); ++i) {
        if (a.ArrayGet(i).ToReal() != b.ArrayGet(i).ToReal())
            return false;
    }
    return true;
}

bool IsWidget(const FzObject& annot)
{
    const FzObject subtype = annot.DictGet("Subtype");
    return annot.IsDict() && subtype.IsName() && subtype.ToName() == "Widget";
}

} // namespace

void PdfDocument::HandFieldsToParts(const FzObject& pageDict, const std::vector<FzObject>& parts)
{
    const FzObject annots = pageDict.DictGet("Annots");
    const FzObject fields = GetCatalog().DictGet("AcroForm").DictGet("Fields");
    if (!annots.IsArray() || !fields.IsArray() || parts.empty())
        return;
    PdfFieldManager* manager = GetFieldManager();
    const FzLibDoc lib = GetLibraryDocument();
    // Keys of a field (rather than of its widget), moved up when copies of a merged field and
    // widget become the kids of a new field.
    static const char* const kFieldKeys[] = {"T", "TU", "TM", "FT", "Ff", "V", "DV", "Opt", "MaxLen", "TI", "I", "Lock", "SV"};
    for (int i = 0; i < annots.ArrayLength(); ++i) {
        const FzObject widget = annots.ArrayGet(i);
        if (!IsWidget(widget) || !widget.IsIndirect())
            continue;
        const FzObject parent = widget.DictGet("Parent");
        // The copies of this widget on the parts: cloned with the same rectangle and parent.
        std::vector<FzObject> copies;
        for (const FzObject& part : parts) {
            const FzObject list = part.DictGet("Annots");
            for (int k = 0; list.IsArray() && k < list.ArrayLength(); ++k) {
                const FzObject copy = list.ArrayGet(k);
                if (!IsWidget(copy) || !copy.IsIndirect() || !SameRect(copy.DictGet("Rect"), widget.DictGet("Rect")))
                    continue;
                const FzObject copyParent = copy.DictGet("Parent");
                if (copyParent.GetObjectNumber() != parent.GetObjectNumber() || copyParent.IsEmpty() != parent.IsEmpty())
                    continue;
                copies.push_back(copy);
            }
        }
        if (copies.empty())
            continue;
        if (parent.IsDict()) {
            const FzObject kids = parent.DictGet("Kids");
            for (const FzObject& copy : copies) {
                if (kids.IsArray() && !kids.ArrayContainsObjectNumber(copy))
                    kids.ArrayPush(copy);
            }
        } else if (fields.ArrayContainsObjectNumber(widget)) {
            if (copies.size() == 1) {
                fields.ArrayPush(copies.front());
            } else {
                // One field, several widgets: a field above them holds what they share.
                FzObject field = FzObject::AddObject(lib, FzObject::NewDict(lib, 8));
                if (field.IsEmpty())
                    continue;
                FzObject kids = FzObject::NewArray(lib, static_cast<int>(copies.size()));
                for (const char* key : kFieldKeys) {
                    const FzObject value = copies.front().DictGet(key);
                    if (!value.IsEmpty())
                        field.DictPut(key, value);
                }
                for (const FzObject& copy : copies) {
                    for (const char* key : kFieldKeys)
                        copy.DictDelete(key);
                    copy.DictPut("Parent", field);
                    kids.ArrayPush(copy);
                }
                field.DictPut("Kids", kids);
                fields.ArrayPush(field);
            }
        } else {
            continue;
        }
        if (manager) {
            for (const FzObject& copy : copies)
                manager->FindOrRegisterWidget(copy);
        }
    }
}

bool PdfDocument::SplitPages(const PdfPageSelection& selection, bool keep, const std::vector<PdfPoint>& horizontal,
                             const std::vector<PdfPoint>& vertical)
{
    if ((horizontal.empty() && vertical.empty()) || !m_document)
        return false;
    const std::vector<int> indices = SelectedPages(selection);
    if (indices.empty())
        return false;
    const std::vector<int> numbers = ObjectNumbersOf(indices);
    std::set<int> removedStreams;
    SplitAway splitAway;
    std::vector<PdfPoint> rows(horizontal.size());
    std::vector<PdfPoint> columns(vertical.size());
    for (int number : numbers) {
        const int index = m_document->FindPageIndex(number);
        if (index < 0)
            continue;
        FzPage* record = m_document->GetPage(index);
        for (size_t i = 0; i < horizontal.size(); ++i)
            rows[i] = record ? record->DeviceToRotatedPoint(horizontal[i]) : horizontal[i];
        for (size_t i = 0; i < vertical.size(); ++i)
            columns[i] = record ? record->DeviceToRotatedPoint(vertical[i]) : vertical[i];
        SplitOnePage(index, keep, rows, columns, removedStreams, splitAway);
    }
    ForgetRemovedPages(splitAway.pages, &splitAway.replacements, &splitAway.parts);
    // One walk over the pages for all the split ones, not one each.
    DeleteUnusedContentStreams(*m_document, removedStreams);
    RescanAttachments(true, !keep);
    NotifyChange(PdfDocChange{PdfDocChange::kPageList, 0});
    return true;
}

bool PdfDocument::SetPageSizeInRange(const PdfPageSelection& selection, const PdfSize& size)
{
    // Every page would refuse it: that is no success.
    if (!IsUsablePageSize(size.width, size.height))
        return false;
    const std::vector<int> indices = SelectedPages(selection);
    if (indices.empty())
        return false;
    for (int index : indices) {
        PdfPage* page = LoadPage(index);
        if (!page)
            continue;
        // The size comes back swapped for a page turned by 90 or 270: each page gets its own copy.
        PdfSize wanted = size;
        page->SetPageSize(wanted, nullptr);
        UnloadPage(index, true);
    }
    return true;
}

bool PdfDocument::SetPageRotateInRange(const PdfPageSelection& selection, int degrees)
{
    return RotatePagesInRange(selection, false, degrees);
}

bool PdfDocument::IncreasePageRotateInRange(const PdfPageSelection& selection, int delta)
{
    return RotatePagesInRange(selection, true, delta);
}

bool PdfDocument::RotatePagesInRange(const PdfPageSelection& selection, bool relative, int degrees)
{
    const std::vector<int> indices = SelectedPages(selection);
    if (indices.empty())
        return false;
    for (int index : indices) {
        FzPage* record = m_document ? m_document->GetPage(index) : nullptr;
        if (!record)
            continue;
        // Reduced first: a large delta must not overflow the sum.
        const long long turned = relative ? (static_cast<long long>(record->GetRotate()) + degrees) % 360 : degrees;
        record->SetRotate(static_cast<int>(turned));
        // Elements are kept in rotated page space: a loaded page is read again when next needed.
        UnloadPage(index, true);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Outlines

namespace {

// The command is made only after its edit succeeded, so the history never holds a step for an
// edit that did not happen.
PdfOutlinesUndoRedoCmd* NewOutlineCommand(PdfDocument* document, int32_t kind, const PdfOutlineItemInfo& item)
{
    auto* command = new PdfOutlinesUndoRedoCmd(document, kind);
    command->Item() = item;
    return command;
}

} // namespace

bool PdfDocument::HasOutlines()
{
    PdfOutlineTree* tree = GetOutlineTree();
    return tree && !tree->IsEmpty();
}

uint64_t PdfDocument::GetFirstOutlineItemId()
{
    PdfOutlineTree* tree = GetOutlineTree();
    return tree ? tree->GetFirstItemId() : 0;
}

PdfOutlineItemInfo PdfDocument::GetOutlineItem(uint64_t id)
{
    PdfOutlineTree* tree = GetOutlineTree();
    return tree ? tree->GetItemInfo(id) : PdfOutlineItemInfo();
}

bool PdfDocument::AddOutlineItem(PdfOutlineItemInfo& item)
{
    PdfOutlineTree* tree = GetOutlineTree();
    if (!tree || !m_undo || !tree->AddItem(item))
        return false;
    m_undo->Push(NewOutlineCommand(this, PdfOutlinesUndoRedoCmd::kAdd, item));
    return true;
}

bool PdfDocument::DeleteOutlineItem(uint64_t id)
{
    PdfOutlineTree* tree = GetOutlineTree();
    if (!tree || !m_undo)
        return false;
    const PdfOutlineItemInfo before = tree->GetItemInfo(id);
    if (!tree->DeleteItem(id))
        return false;
    m_undo->Push(NewOutlineCommand(this, PdfOutlinesUndoRedoCmd::kDelete, before));
    return true;
}

bool PdfDocument::DeleteAllOutlineItems()
{
    PdfOutlineTree* tree = GetOutlineTree();
    if (!tree || !m_undo)
        return false;
    const uint64_t first = tree->GetFirstItemId();
    const uint64_t last = tree->GetLastItemId();
    if (!tree->DeleteAllItems())
        return false;
    PdfOutlinesUndoRedoCmd* command = NewOutlineCommand(this, PdfOutlinesUndoRedoCmd::kDeleteAll, PdfOutlineItemInfo());
    command->SetRootEnds(first, last);
    m_undo->Push(command);
    return true;
}

bool PdfDocument::MoveOutlineItem(uint64_t id, uint64_t parent, uint64_t prev, uint64_t next)
{
    PdfOutlineTree* tree = GetOutlineTree();
    if (!tree || !m_undo)
        return false;
    const PdfOutlineItemInfo before = tree->GetItemInfo(id);
    if (!tree->MoveItem(id, parent, prev, next))
        return false;
    PdfOutlinesUndoRedoCmd* command = NewOutlineCommand(this, PdfOutlinesUndoRedoCmd::kMove, before);
    command->SetNewPlace(parent, prev, next);
    m_undo->Push(command);
    return true;
}

bool PdfDocument::EditOutlineItem(uint64_t id, int32_t kind,
                                  const std::function<bool(PdfOutlineTree&)>& apply,
                                  const std::function<void(PdfOutlineItemInfo&)>& store,
                                  const FzObject* oldAction, const FzObject* oldDestination)
{
    PdfOutlineTree* tree = GetOutlineTree();
    if (!tree || !m_undo)
        return false;
    const PdfOutlineItemInfo before = tree->GetItemInfo(id);
    if (!apply(*tree))
        return false;
    PdfOutlinesUndoRedoCmd* command = NewOutlineCommand(this, kind, before);
    store(command->NewValues());
    if (oldAction && oldDestination)
        command->SetOldTarget(*oldAction, *oldDestination);
    m_undo->Push(command);
    return true;
}

bool PdfDocument::UpdateOutlineItemTitle(uint64_t id, const std::string& title)
{
    return EditOutlineItem(
        id, PdfOutlinesUndoRedoCmd::kTitle, [&](PdfOutlineTree& tree) { return tree.SetItemTitle(id, title); },
        [&](PdfOutlineItemInfo& values) { values.title = title; });
}

bool PdfDocument::UpdateOutlineItemDestination(uint64_t id, const PdfActionInfo& destination)
{
    FzObject oldAction;
    FzObject oldDestination;
    return EditOutlineItem(
        id, PdfOutlinesUndoRedoCmd::kDestination,
        [&](PdfOutlineTree& tree) {
            return tree.GetItemTarget(id, oldAction, oldDestination) && tree.SetItemDestination(id, destination);
        },
        [&](PdfOutlineItemInfo& values) { values.action = destination; }, &oldAction, &oldDestination);
}

bool PdfDocument::UpdateOutlineItemAction(uint64_t id, const PdfActionInfo& action)
{
    FzObject oldAction;
    FzObject oldDestination;
    return EditOutlineItem(
        id, PdfOutlinesUndoRedoCmd::kAction,
        [&](PdfOutlineTree& tree) {
            return tree.GetItemTarget(id, oldAction, oldDestination) && tree.SetItemAction(id, action);
        },
        [&](PdfOutlineItemInfo& values) { values.action = action; }, &oldAction, &oldDestination);
}

bool PdfDocument::UpdateOutlineItemStyle(uint64_t id, const PdfOutlineItemStyle& style)
{
    return EditOutlineItem(
        id, PdfOutlinesUndoRedoCmd::kStyle, [&](PdfOutlineTree& tree) { return tree.SetItemStyle(id, style); },
        [&](PdfOutlineItemInfo& values) { values.style = style; });
}

bool PdfDocument::ExtractOutlines(int maxPages)
{
    PdfOutlineTree* tree = GetOutlineTree();
    const int n = std::min(GetPageCount(), maxPages);
    if (!tree || !m_undo || n < 1 || !tree->IsEmpty())
        return false;
    PdfTocExtractor extractor(*tree);
    int lastTarget = 0;
    uint64_t lastItem = 0;
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<PdfPage> temporary;
        PdfPage* page = GetLoadedPage(i);
        if (!page) {
            temporary.reset(CreatePage(i));
            if (!temporary || !temporary->ReloadPageObjects(kTextOnlyOptions))
                continue;
            temporary->BuildEditModel(m_granularity);
            temporary->GetAnnotManager()->RebuildAnnotElements();
            page = temporary.get();
        }
        // The first page that adds nothing after the contents pages ends them.
        if (!extractor.AddItemsOfPage(page, lastTarget, lastItem) && (lastItem & 0xFFFFFFFFu) != 0)
            break;
    }
    if ((lastItem & 0xFFFFFFFFu) == 0)
        return false;
    PdfOutlinesUndoRedoCmd* command = NewOutlineCommand(this, PdfOutlinesUndoRedoCmd::kExtract, PdfOutlineItemInfo());
    command->SetRootEnds(tree->GetFirstItemId(), tree->GetLastItemId());
    m_undo->Push(command);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Attachments

std::vector<PdfAttachmentInfo> PdfDocument::GetAttachmentList()
{
    PdfEmbeddedFileManager* manager = GetEmbeddedFileManager();
    return manager ? manager->GetAttachmentInfoList() : std::vector<PdfAttachmentInfo>();
}

PdfAttachmentInfo PdfDocument::GetAttachment(int id)
{
    PdfEmbeddedFileManager* manager = GetEmbeddedFileManager();
    return manager ? manager->GetAttachmentInfo(id) : PdfAttachmentInfo();
}

int PdfDocument::GetAttachmentCount()
{
    PdfEmbeddedFileManager* manager = GetEmbeddedFileManager();
    return manager ? manager->GetAttachmentCount() : 0;
}

PdfAttachmentInfo PdfDocument::GetAttachmentAt(int index)
{
    PdfEmbeddedFileManager* manager = GetEmbeddedFileManager();
    return manager ? manager->GetAttachmentInfoAt(index) : PdfAttachmentInfo();
}

int PdfDocument::GetAttachmentData(int id, void* buffer, size_t* size)
{
    PdfEmbeddedFileManager* manager = GetEmbeddedFileManager();
    return manager ? manager->GetAttachmentData(id, buffer, size) : 0;
}

bool PdfDocument::SaveAttachmentToFile(int id, const std::string& path)
{
    PdfEmbeddedFileManager* manager = GetEmbeddedFileManager();
    return manager && manager->SaveAttachmentToFile(id, path);
}

bool PdfDocument::AddAttachment(PdfAttachmentInfo& info)
{
    PdfEmbeddedFileManager* manager = GetEmbeddedFileManager();
    // Only a new file of the local caller: linking an existing specification is undo's part.
    if (!manager || !m_undo || info.objectNumber > 0 || !manager->AddAttachment(info))
        return false;
    auto* command = new PdfEmbeddedFileUndoRedoCmd(this, PdfEmbeddedFileUndoRedoCmd::kAdd);
    command->Record() = info;
    m_undo->Push(command);
    return true;
}

bool PdfDocument::DeleteAttachment(int id)
{
    PdfEmbeddedFileManager* manager = GetEmbeddedFileManager();
    if (!manager || !m_undo)
        return false;
    // One written inline is changed as the object it becomes, so that undo finds it.
    id = manager->MakeIndirect(id);
    const PdfAttachmentInfo before = manager->GetAttachmentInfo(id);
    std::shared_ptr<PdfDeletedAttachment> deleted;
    if (!manager->DeleteAttachment(id, &deleted))
        return false;
    auto* command = new PdfEmbeddedFileUndoRedoCmd(this, PdfEmbeddedFileUndoRedoCmd::kDelete);
    command->Record() = before;
    command->HoldDeleted(std::move(deleted));
    m_undo->Push(command);
    return true;
}

bool PdfDocument::SetAttachmentDescription(int id, const std::string& text)
{
    PdfEmbeddedFileManager* manager = GetEmbeddedFileManager();
    if (!manager || !m_undo)
        return false;
    // One written inline is changed as the object it becomes, so that undo finds it.
    id = manager->MakeIndirect(id);
    const PdfAttachmentInfo before = manager->GetAttachmentInfo(id);
    if (!manager->SetAttachmentDescription(id, text))
        return false;
    auto* command = new PdfEmbeddedFileUndoRedoCmd(this, PdfEmbeddedFileUndoRedoCmd::kDescription);
    command->Record() = before;
    command->SetNewDescription(text);
    m_undo->Push(command);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Comments, fields and image objects across pages

namespace {

const char* const kCommentSubtypes[] = {"Caret", "Circle", "FileAttachment", "FreeText", "Highlight", "Ink",
                                        "Line", "Polygon", "PolyLine", "Projection", "Redact", "Sound",
                                        "Square", "Squiggly", "Stamp", "StrikeOut", "Underline"};

// A comment as the page lists it: a markup kind, or a Text that is no reply. A Text in reply to
// another is a reply unless its RT is "Group"; an absent RT is "R".
bool IsCommentDict(const std::string& subtype, const FzObject& annot)
{
    for (const char* name : kCommentSubtypes) {
        if (subtype == name)
            return true;
    }
    if (subtype != "Text")
        return false;
    if (!annot.DictGet("IRT").IsIndirect())
        return true;
    const FzObject rt = annot.DictGet("RT");
    return ReplyTypeFromName(rt.IsName() ? rt.ToName().c_str() : nullptr) == 1;
}

// Whether an annotation dictionary counts under a row of the comment-type table: a comment of
// the row's Subtype and, when the row has one, IT. A row of no annotation type counts every
// comment.
bool MatchesComment(const FzObject& annot, const PdfCommentTypeEntry& kind)
{
    const FzObject subtypeObject = annot.DictGet("Subtype");
    if (!subtypeObject.IsName())
        return false;
    const std::string subtype = subtypeObject.ToName();
    if (!IsCommentDict(subtype, annot))
        return false;
    const char* name = AnnotTypeToName(kind.annotType);
    if (!name)
        return true;
    if (subtype != name)
        return false;
    if (!kind.intent)
        return true;
    const FzObject intent = annot.DictGet("IT");
    return intent.IsName() && intent.ToName() == kind.intent;
}

int CountComments(const FzObject& page, const PdfCommentTypeEntry& kind)
{
    const FzObject annots = page.DictGet("Annots");
    const int n = annots.IsArray() ? annots.ArrayLength() : 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const FzObject annot = annots.ArrayGet(i);
        if (annot.IsDict() && MatchesComment(annot, kind))
            ++count;
    }
    return count;
}

// The loaded page's annotation side, or a temporary one that goes with this holder.
class AnnotSide {
public:
    AnnotSide(const PdfDocument& document, int index)
    {
        m_page = document.GetLoadedPage(index);
        if (!m_page) {
            m_owned.reset(document.CreateTempAnnotPage(index));
            m_page = m_owned.get();
        }
    }
    PdfAnnotPage* Get() const { return m_page; }

private:
    PdfAnnotPage* m_page = nullptr;
    std::unique_ptr<PdfAnnotPage> m_owned;
};

// Parse options and granularity of the temporary pages of the image-object operations:
// forms kept whole, so that their content is written back as it was.
constexpr int kImageEditOptions = 64;
constexpr int kImageEditGranularity = 3;

} // namespace

int PdfDocument::GetTotalCommentCount(int type) const
{
    const PdfCommentTypeEntry kind = FindCommentTypeEntry(type);
    const int pages = GetPageCount();
    int count = 0;
    for (int i = 0; i < pages; ++i)
        count += CountComments(m_document->GetPageDict(i), kind);
    return count;
}

int PdfDocument::GetCommentCount(int index, int type) const
{
    if (!m_document || index < 0 || index >= GetPageCount())
        return 0;
    return CountComments(m_document->GetPageDict(index), FindCommentTypeEntry(type));
}

bool PdfDocument::HasWhiteOut() const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [](const std::pair<const int, PdfPage*>& entry) {
        return entry.second && PdfPage::ContainsWhiteoutForm(entry.second->GetFormElements());
    });
}

bool PdfDocument::EndAddingCommentList(const std::vector<PdfPageComment::Data>& records)
{
    if (records.empty() || !m_undo)
        return false;
    std::unique_ptr<PdfCommentUndoRedoCmd> command(new PdfCommentUndoRedoCmd(this, PdfCommentUndoRedoCmd::kAdd));
    command->batch = records;
    m_undo->Push(command.release());
    return true;
}

bool PdfDocument::EndUpdatingCommentList(const std::vector<PdfPageComment::Data>& after,
                                         std::vector<PdfPageComment::Data>& before)
{
    if (after.empty() || !m_undo)
        return false;
    std::unique_ptr<PdfCommentUndoRedoCmd> command(new PdfCommentUndoRedoCmd(this, PdfCommentUndoRedoCmd::kUpdate));
    command->batch = after;
    command->oldBatch = std::move(before);
    before.clear();
    m_undo->Push(command.release());
    return true;
}

int PdfDocument::DeleteCommentsInPages(const std::map<int, std::vector<int>>& ids)
{
    int deleted = 0;
    for (const auto& entry : ids) {
        if (entry.second.empty())
            continue;
        AnnotSide side(*this, entry.first);
        if (!side.Get())
            continue;
        for (int id : entry.second)
            if (side.Get()->GetAnnotManager()->DeleteComment(id, false))
                ++deleted;
    }
    if (deleted > 0) {
        if (m_undo)
            m_undo->Clear();
        m_unsavedEdits = true;
    }
    return deleted;
}

bool PdfDocument::WithAnnotPage(int index, const std::function<void(PdfAnnotPage&)>& operation) const
{
    AnnotSide side(*this, index);
    if (!side.Get())
        return false;
    operation(*side.Get());
    return true;
}

bool PdfDocument::WithAnnotPageToRead(int index, const std::function<void(PdfAnnotPage&)>& read) const
{
    if (PdfAnnotPage* loaded = GetLoadedPage(index)) {
        read(*loaded);
        return true;
    }
    const FzObject dict = m_document ? m_document->GetPageDict(index) : FzObject();
    if (dict.IsEmpty())
        return false;
    const int number = dict.GetObjectNumber();
    if (!m_readPage || m_readPageIndex != index || m_readPageNumber != number ||
        m_readPageEdits != FzObject::EditCount()) {
        m_readPage.reset();
        m_readPage.reset(CreateTempAnnotPage(index));
        if (!m_readPage)
            return false;
        m_readPageIndex = index;
        m_readPageNumber = number;
        m_readPageEdits = FzObject::EditCount();
    }
    // Held here while it reads: a read that loads a page or reads another one drops or
    // replaces what the member holds.
    std::unique_ptr<PdfAnnotPage> page = std::move(m_readPage);
    read(*page);
    // A read that changed an object (an entry made whole, say) leaves no page behind.
    if (!m_readPage && m_readPageIndex == index && m_readPageEdits == FzObject::EditCount() && !GetLoadedPage(index))
        m_readPage = std::move(page);
    return true;
}

int PdfDocument::DeleteAllCommentsInPages(const std::vector<int>& indices, std::vector<int>& changed,
                                          const std::function<void(size_t done)>& afterPage)
{
    int total = 0;
    std::unique_ptr<PdfDeleteAllCommentsUndoRedoCmd> command(new PdfDeleteAllCommentsUndoRedoCmd(this));
    // The page's Annots value as it stands: the deletion puts a new array in its place.
    auto annotsOf = [this](int index) {
        const FzObject value = m_document ? m_document->GetPageDict(index).DictGet("Annots") : FzObject();
        return value.IsEmpty() || value.IsNull() ? FzObject() : value;
    };
    // Replies on other pages go with their comments: every page's value before the batch, so
    // that each page changed is recorded once, from what it had to what it has.
    const int pageCount = GetPageCount();
    std::vector<FzObject> before;
    before.reserve(static_cast<size_t>(std::max(pageCount, 0)));
    for (int index = 0; index < pageCount; ++index)
        before.push_back(annotsOf(index));
    for (size_t i = 0; i < indices.size(); ++i) {
        const int index = indices[i];
        AnnotSide side(*this, index);
        if (side.Get()) {
            const int deleted = side.Get()->GetAnnotManager()->DeleteAllComments();
            // Only pages that lost comments are reported: a caller refreshes or lists these.
            if (deleted > 0) {
                total += deleted;
                changed.push_back(index);
            }
        }
        if (afterPage)
            afterPage(i + 1);
    }
    for (int index = 0; index < pageCount && total > 0; ++index) {
        const FzObject now = annotsOf(index);
        const FzObject& was = before[static_cast<size_t>(index)];
        if (now.GetObject() == was.GetObject() && now.IsEmpty() == was.IsEmpty())
            continue;
        PdfDeleteAllCommentsUndoRedoCmd::PageState state;
        const FzObject page = m_document->GetPageDict(index);
        state.pageNumber = page.GetObjectNumber();
        state.pageGeneration = page.GetGeneration();
        state.before = was;
        state.after = now;
        command->AddPage(state);
    }
    if (total > 0 && m_undo)
        m_undo->Push(command.release());
    return total;
}

namespace {

// The page of a widget: its P, else the first page whose Annots lists it; -1 when none.
int WidgetPageIndex(PdfDocument& document, const PdfField& field)
{
    const int index = document.GetPageIndexById(field.GetPageObject().GetObjectNumber());
    FzDocument* fz = document.GetFzDocument();
    if (index >= 0 || !fz)
        return index;
    const int number = field.GetWidgetObject().GetObjectNumber();
    for (int i = 0, count = document.GetPageCount(); i < count; ++i) {
        const FzObject annots = fz->GetPageDict(i).DictGet("Annots");
        for (int k = 0, n = annots.IsArray() ? annots.ArrayLength() : 0; k < n; ++k) {
            if (annots.ArrayGet(k).GetObjectNumber() == number)
                return i;
        }
    }
    return -1;
}

} // namespace

std::vector<PdfPageField::Data> PdfDocument::GetFieldList()
{
    std::vector<PdfPageField::Data> records;
    PdfFieldManager* manager = GetFieldManager();
    if (!manager)
        return records;
    std::set<int> indices;
    std::set<int> withoutPage;
    for (const PdfField* field : manager->GetAllFields()) {
        const int index = GetPageIndexById(field->GetPageObject().GetObjectNumber());
        if (index >= 0)
            indices.insert(index);
        else
            withoutPage.insert(field->GetWidgetObject().GetObjectNumber());
    }
    // P is optional: a widget without it is found in its page's Annots, each page looked at
    // once and only when some widget needs it.
    if (!withoutPage.empty() && m_document) {
        const int count = GetPageCount();
        for (int index = 0; index < count && !withoutPage.empty(); ++index) {
            if (indices.count(index))
                continue;
            const FzObject annots = m_document->GetPageDict(index).DictGet("Annots");
            for (int i = 0, n = annots.IsArray() ? annots.ArrayLength() : 0; i < n; ++i) {
                if (withoutPage.erase(annots.ArrayGet(i).GetObjectNumber()) != 0)
                    indices.insert(index);
            }
        }
    }
    for (int index : indices) {
        AnnotSide side(*this, index);
        if (!side.Get())
            continue;
        for (PdfPageField::Data& record : side.Get()->GetAnnotManager()->GetFieldRecords())
            records.push_back(std::move(record));
    }
    return records;
}

std::vector<PdfPageField::Data> PdfDocument::GetTerminalFieldList(int fieldNumber)
{
    std::vector<PdfPageField::Data> records;
    PdfFieldManager* manager = GetFieldManager();
    if (!manager)
        return records;
    // Widgets of one field often share a page: each page is opened once.
    std::map<int, std::unique_ptr<AnnotSide>> sides;
    for (const PdfField* widget : manager->GetWidgetsOfField(fieldNumber)) {
        const int index = WidgetPageIndex(*this, *widget);
        if (index < 0)
            continue;
        std::unique_ptr<AnnotSide>& side = sides[index];
        if (!side)
            side.reset(new AnnotSide(*this, index));
        if (side->Get())
            records.push_back(side->Get()->GetAnnotManager()->GetFieldRecordById(widget->GetWidgetObject().GetObjectNumber()));
    }
    return records;
}

PdfPageField::Data PdfDocument::GetWidgetParentField(int widgetNumber)
{
    PdfFieldManager* manager = GetFieldManager();
    const PdfField* field = manager ? manager->FindField(widgetNumber) : nullptr;
    if (!field)
        return PdfPageField::Data();
    const int index = WidgetPageIndex(*this, *field);
    if (index < 0)
        return PdfPageField::Data();
    AnnotSide side(*this, index);
    return side.Get() ? side.Get()->GetAnnotManager()->GetFieldRecordById(widgetNumber) : PdfPageField::Data();
}

int PdfDocument::RunOnPage(int index, int options, bool changes, bool reload, int temporaryGranularity,
                           const std::function<int(PdfPage& page, bool temporary)>& operation)
{
    if (PdfPage* loaded = GetLoadedPage(index)) {
        // Objects of a page read only in part are not all there: writing them would drop the rest.
        if (changes && loaded->HasUnreadableContent())
            return 0;
        const int result = operation(*loaded, false);
        if (result == 1 && changes) {
            // A reload forgets that the page changed: the document remembers it.
            m_unsavedEdits = true;
            if (reload) {
                loaded->ReloadPageObjects(0);
                loaded->BuildEditModel(m_granularity);
            }
        }
        return result;
    }
    std::unique_ptr<PdfPage> temporary(CreatePage(index));
    if (!temporary || !temporary->ReloadPageObjects(options))
        return 0;
    if (temporaryGranularity > 0)
        temporary->BuildEditModel(temporaryGranularity);
    const int result = operation(*temporary, true);
    // What a temporary page wrote lives in the document only.
    if (result == 1 && changes)
        m_unsavedEdits = true;
    return result;
}

int PdfDocument::AddImageObject(int index, uint64_t xobjectId, const PdfRect& deviceRect)
{
    return RunOnPage(index, kImageEditOptions, true, false, kImageEditGranularity, [&](PdfPage& page, bool temporary) {
        const PdfRect rect = page.DeviceToRotatedRect(deviceRect);
        std::unique_ptr<PdfPageImage> element(PdfPageImage::CreateFromXObject(&page, &page, xobjectId, rect));
        if (!element)
            return 0;
        page.AddImageElement(element.release());
        if (temporary)
            return PdfContentWriter(&page).Write(true) == 1 ? 1 : 0;
        return 1;
    });
}

int PdfDocument::AddImageObjectInRange(const PdfPageSelection& selection, uint64_t xobjectId, const PdfRect& deviceRect)
{
    int result = 0;
    for (int index : GetPageIndexList(selection))
        result |= AddImageObject(index, xobjectId, deviceRect);
    return result;
}

int PdfDocument::DeleteImageObject(int index, uint64_t xobjectId, bool deleteObject)
{
    return RunOnPage(index, kImageEditOptions, true, false, kImageEditGranularity, [&](PdfPage& page, bool temporary) {
        const int number = static_cast<int>(xobjectId & 0xFFFFFFFFu);
        const std::vector<PdfPageImage*>& images = page.GetImageElements();
        const bool placed = number > 0 && std::any_of(images.begin(), images.end(), [number](const PdfPageImage* e) {
            const PdfImageObject* object = e ? e->GetImageObject() : nullptr;
            return object && static_cast<int>(object->GetXObjectId() & 0xFFFFFFFFu) == number;
        });
        // Steps of a loaded page may point at the elements about to be freed.
        if (placed && !temporary && m_undo)
            m_undo->DropCommandsHolding(&page);
        // Every placement goes, one at a time.
        bool removed = false;
        while (placed && page.RemoveImageByXObject(number) == 1)
            removed = true;
        if (removed && temporary)
            PdfContentWriter(&page).Write(true);
        if (deleteObject && number > 0)
            FzObject::DeleteObject(GetLibraryDocument(), number);
        return 1;
    });
}

namespace {

// What the decoration managers need of a page: its displayed size and rotation, and the map
// from its device space to PDF space.
PdfDecorationGeometry GeometryOf(const PdfPage& page)
{
    PdfDecorationGeometry geometry;
    const PdfSize size = page.GetPageSize();
    geometry.width = size.width;
    geometry.height = size.height;
    geometry.rotate = page.GetRotate();
    geometry.deviceToPdf = [&page](const PdfPoint& point) {
        return page.RotatedToPdfPoint(page.DeviceToRotatedPoint(point));
    };
    return geometry;
}

// Parse options of a temporary page: a changing decoration operation keeps forms opaque; a
// reading one needs only the forms.
constexpr int kDecorationEditOptions = 64;
constexpr int kDecorationReadOptions = 94;
// Classifying needs the forms and the images.
constexpr int kXObjectReadOptions = 92;

} // namespace

int PdfDocument::RunDecorationAdd(int index, PdfCompoundTypeManager* manager, const char* replacedType,
                                  const std::function<int(PdfPage& page)>& operation)
{
    if (GetLoadedPage(index) || !manager)
        return RunOnPage(index, kDecorationEditOptions, true, true, 0,
                         [&](PdfPage& page, bool) { return operation(page); });
    std::unique_ptr<PdfPage> temporary(CreatePage(index));
    if (!temporary)
        return 0;
    // Making objects of the whole content and writing it all again only to add one would cost
    // the page's size, not the decoration's. A replace must see the decorations there are.
    PdfDecorationAppender appender =
        PdfDecorationAppender::Scan(temporary->GetContents(), temporary->GetResources(),
                                    replacedType ? std::string(replacedType) : std::string());
    appender.ShareOpenStream(&m_decorationOpenStream);
    int result = 0;
    if (appender.CanAppend()) {
        // The manager writes beside the content only for this call, however it ends.
        struct Scope {
            PdfCompoundTypeManager* manager;
            ~Scope() { manager->SetAppender(nullptr); }
        } scope{manager};
        manager->SetAppender(&appender);
        result = operation(*temporary);
    } else {
        if (!temporary->ReloadPageObjects(kDecorationEditOptions))
            return 0;
        result = operation(*temporary);
    }
    // What a temporary page wrote lives in the document only.
    if (result == 1)
        m_unsavedEdits = true;
    return result;
}

PdfXObjectClassifier* PdfDocument::GetXObjectClassifier()
{
    if (!m_xobjectClassifier)
        m_xobjectClassifier.reset(new PdfXObjectClassifier(this));
    return m_xobjectClassifier.get();
}

int PdfDocument::ClassifyXObjects(int index, std::vector<PdfXObjCategory>& list)
{
    PdfXObjectClassifier* classifier = GetXObjectClassifier();
    // A temporary page needs its forms and images, not their content: forms are read as asked.
    return RunOnPage(index, kXObjectReadOptions, false, false, 0, [&](PdfPage& page, bool temporary) {
        classifier->MergeCategories(list, classifier->ClassifyPage(&page, !temporary));
        return 1;
    });
}

int PdfDocument::DeleteXObjects(int index, const std::vector<uint64_t>& ids)
{
    PdfXObjectClassifier* classifier = GetXObjectClassifier();
    // A loaded page's model points at the objects taken until the reload rebuilds it: they go
    // only after that.
    std::vector<std::unique_ptr<PdfPageObject>> removed;
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return classifier->DeleteXObjects(&page, ids, &removed) ? 1 : 0;
    });
}

PdfBackgroundManager* PdfDocument::GetBackgroundManager()
{
    if (!m_backgroundManager)
        m_backgroundManager.reset(new PdfBackgroundManager(this, GetLibraryDocument()));
    return m_backgroundManager.get();
}

int PdfDocument::DeleteBackground(int index, bool backup)
{
    // A full save drops what only the removed decoration held.
    m_contentRemoved = true;
    PdfBackgroundManager* manager = GetBackgroundManager();
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->DeleteBackground(&page, backup, true) ? 1 : 0;
    });
}

int PdfDocument::RestoreBackupBackground(int index)
{
    PdfBackgroundManager* manager = GetBackgroundManager();
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->RestoreBackupBackground(&page) ? 1 : 0;
    });
}

int PdfDocument::AddBackground(int index, PdfBackgroundSettingsData& settings, bool replace)
{
    PdfBackgroundManager* manager = GetBackgroundManager();
    return RunDecorationAdd(index, manager, replace ? PdfBackgroundManager::kTypeName : nullptr, [&](PdfPage& page) {
        return manager->AddBackground(&page, GeometryOf(page), settings, replace) ? 1 : 0;
    });
}

int PdfDocument::UpdateBackground(int index, PdfBackgroundSettingsData& settings)
{
    PdfBackgroundManager* manager = GetBackgroundManager();
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->UpdateBackground(&page, GeometryOf(page), settings) ? 1 : 0;
    });
}

int PdfDocument::DeleteBackgroundWithSettings(int index, PdfBackgroundSettingsData& settings, bool deleteObjects)
{
    // A full save drops what only the removed decoration held.
    m_contentRemoved = true;
    PdfBackgroundManager* manager = GetBackgroundManager();
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->DeleteBackgroundWithSettings(&page, settings, deleteObjects, true) ? 1 : 0;
    });
}

bool PdfDocument::LoadFirstBackgroundSettings(int index, PdfBackgroundSettingsData& settings)
{
    PdfBackgroundManager* manager = GetBackgroundManager();
    return RunOnPage(index, kDecorationReadOptions, false, false, 0, [&](PdfPage& page, bool) {
        return manager->LoadFirstBackgroundSettings(&page, settings) ? 1 : 0;
    }) == 1;
}

PdfWatermarkManager* PdfDocument::GetWatermarkManager()
{
    if (!m_watermarkManager)
        m_watermarkManager.reset(new PdfWatermarkManager(this, GetLibraryDocument()));
    return m_watermarkManager.get();
}

bool PdfDocument::HasWatermark(int index)
{
    PdfWatermarkManager* manager = GetWatermarkManager();
    return RunOnPage(index, kDecorationReadOptions, false, false, 0, [&](PdfPage& page, bool) {
        return manager->HasWatermark(&page) ? 1 : 0;
    }) == 1;
}

bool PdfDocument::LoadFirstWatermarkSettings(int index, PdfWatermarkSettingsData& settings)
{
    PdfWatermarkManager* manager = GetWatermarkManager();
    return RunOnPage(index, kDecorationReadOptions, false, false, 0, [&](PdfPage& page, bool) {
        return manager->LoadFirstWatermarkSettings(&page, settings) ? 1 : 0;
    }) == 1;
}

int PdfDocument::DeleteWatermark(int index, bool backup)
{
    // A full save drops what only the removed decoration held.
    m_contentRemoved = true;
    PdfWatermarkManager* manager = GetWatermarkManager();
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->DeleteWatermark(&page, backup, true) ? 1 : 0;
    });
}

int PdfDocument::RestoreBackupWatermark(int index)
{
    PdfWatermarkManager* manager = GetWatermarkManager();
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->RestoreBackupWatermark(&page) ? 1 : 0;
    });
}

int PdfDocument::AddWatermark(int index, PdfWatermarkSettingsData& settings, bool replace, bool placeBuilt)
{
    PdfWatermarkManager* manager = GetWatermarkManager();
    return RunDecorationAdd(index, manager, replace ? PdfWatermarkManager::kTypeName : nullptr, [&](PdfPage& page) {
        return manager->AddWatermark(&page, GeometryOf(page), settings, replace, placeBuilt) ? 1 : 0;
    });
}

int PdfDocument::UpdateWatermark(int index, PdfWatermarkSettingsData& settings)
{
    PdfWatermarkManager* manager = GetWatermarkManager();
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->UpdateWatermark(&page, GeometryOf(page), settings) ? 1 : 0;
    });
}

int PdfDocument::DeleteWatermarkWithSettings(int index, PdfWatermarkSettingsData& settings, bool deleteObjects)
{
    // A full save drops what only the removed decoration held.
    m_contentRemoved = true;
    PdfWatermarkManager* manager = GetWatermarkManager();
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->DeleteWatermarkWithSettings(&page, settings, deleteObjects, true) ? 1 : 0;
    });
}

int PdfDocument::DeleteAllWatermarks(int index)
{
    // A full save drops what only the removed decoration held.
    m_contentRemoved = true;
    PdfWatermarkManager* manager = GetWatermarkManager();
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->DeleteAllWatermarks(&page) ? 1 : 0;
    });
}

PdfHeaderFooterManager* PdfDocument::GetHeaderFooterManager()
{
    if (!m_headerFooterManager)
        m_headerFooterManager.reset(new PdfHeaderFooterManager(this, GetLibraryDocument()));
    return m_headerFooterManager.get();
}

int PdfDocument::DeleteHeaderFooter(int index, bool backup)
{
    // A full save drops what only the removed decoration held.
    m_contentRemoved = true;
    PdfHeaderFooterManager* manager = GetHeaderFooterManager();
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->DeleteHeaderFooter(&page, backup, true) ? 1 : 0;
    });
}

int PdfDocument::RestoreBackupHeaderFooter(int index)
{
    PdfHeaderFooterManager* manager = GetHeaderFooterManager();
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->RestoreBackupHeaderFooter(&page) ? 1 : 0;
    });
}

int PdfDocument::AddHeaderFooter(int index, PdfHeaderFooterSettingsData& settings, bool replace)
{
    PdfHeaderFooterManager* manager = GetHeaderFooterManager();
    const PdfHeaderFooterManager::PageNumbering numbering{index, GetPageCount()};
    return RunDecorationAdd(index, manager, replace ? PdfHeaderFooterManager::kTypeName : nullptr,
                            [&](PdfPage& page) {
        return manager->AddHeaderFooter(&page, GeometryOf(page), numbering, settings, replace) ? 1 : 0;
    });
}

int PdfDocument::UpdateHeaderFooter(int index, PdfHeaderFooterSettingsData& settings)
{
    PdfHeaderFooterManager* manager = GetHeaderFooterManager();
    const PdfHeaderFooterManager::PageNumbering numbering{index, GetPageCount()};
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->UpdateHeaderFooter(&page, GeometryOf(page), numbering, settings) ? 1 : 0;
    });
}

int PdfDocument::DeleteHeaderFooterWithSettings(int index, PdfHeaderFooterSettingsData& settings)
{
    // A full save drops what only the removed decoration held.
    m_contentRemoved = true;
    PdfHeaderFooterManager* manager = GetHeaderFooterManager();
    return RunOnPage(index, kDecorationEditOptions, true, true, 0, [&](PdfPage& page, bool) {
        return manager->DeleteHeaderFooterWithSettings(&page, settings) ? 1 : 0;
    });
}

bool PdfDocument::LoadFirstHeaderFooterSettings(int index, PdfHeaderFooterSettingsData& settings)
{
    PdfHeaderFooterManager* manager = GetHeaderFooterManager();
    return RunOnPage(index, kDecorationReadOptions, false, false, 0, [&](PdfPage& page, bool) {
        return manager->LoadFirstHeaderFooterSettings(&page, settings) ? 1 : 0;
    }) == 1;
}

PdfFieldInfo PdfDocument::GetSignatureInfo(int fieldNumber)
{
    PdfFieldManager* manager = GetFieldManager();
    return manager ? manager->GetSignatureInfo(fieldNumber) : PdfFieldInfo();
}

std::vector<PdfFieldInfo> PdfDocument::GetSignatureInfoList()
{
    PdfFieldManager* manager = GetFieldManager();
    return manager ? manager->GetSignatureInfoList() : std::vector<PdfFieldInfo>();
}

int PdfDocument::SignSignature(const PdfFieldInfo& info, const void* certificate, const void* password,
                               IPdfSignClientCB* signer)
{
    m_signer = signer;
    PdfFieldManager* manager = GetFieldManager();
    if (!manager)
        return 0;
    const int result = signer ? manager->SignSignature(info, nullptr, nullptr)
                              : manager->SignSignature(info, certificate, password);
    // Only a field queued by this call takes this signer: a failed call leaves a field queued
    // earlier with the signer it had.
    if (result == 1 && signer && manager->IsSignatureQueued(info.fieldObjectNumber))
        m_fieldSigners[info.fieldObjectNumber] = signer;
    ReleaseSigners();
    return result;
}

int PdfDocument::SignSignatureOwned(const PdfFieldInfo& info, std::unique_ptr<IPdfSignClientCB> signer)
{
    IPdfSignClientCB* raw = signer.get();
    if (raw)
        m_ownedSigners.push_back(std::move(signer));
    return SignSignature(info, nullptr, nullptr, raw);
}

int PdfDocument::SignData(const unsigned char* data, uint32_t length, unsigned char* output,
                          uintptr_t reserved1, uintptr_t reserved2)
{
    return m_signer ? m_signer->SignData(data, length, output, reserved1, reserved2) : 0;
}

int PdfDocument::SignFieldData(int fieldNumber, const unsigned char* data, uint32_t length, unsigned char* output,
                               uintptr_t reserved1, uintptr_t reserved2)
{
    const auto it = m_fieldSigners.find(fieldNumber);
    return it != m_fieldSigners.end() ? it->second->SignData(data, length, output, reserved1, reserved2) : 0;
}

void PdfDocument::ReleaseSigners()
{
    for (auto it = m_fieldSigners.begin(); it != m_fieldSigners.end();) {
        if (m_fieldManager && m_fieldManager->IsSignatureQueued(it->first))
            ++it;
        else
            it = m_fieldSigners.erase(it);
    }
    for (auto it = m_ownedSigners.begin(); it != m_ownedSigners.end();) {
        const IPdfSignClientCB* owned = it->get();
        const bool used = std::any_of(m_fieldSigners.begin(), m_fieldSigners.end(),
                                      [&](const std::pair<const int, IPdfSignClientCB*>& e) { return e.second == owned; });
        if (used) {
            ++it;
            continue;
        }
        if (m_signer == owned)
            m_signer = nullptr;
        it = m_ownedSigners.erase(it);
    }
}

int PdfDocument::CheckSignature(int fieldNumber)
{
    PdfFieldManager* manager = GetFieldManager();
    return manager ? manager->CheckSignature(fieldNumber) : 0;
}

int PdfDocument::ClearSignature(int fieldNumber)
{
    PdfFieldManager* manager = GetFieldManager();
    const int result = manager ? manager->ClearSignature(fieldNumber) : 0;
    ReleaseSigners();
    return result;
}

void PdfDocument::ClearAllSignatures()
{
    if (PdfFieldManager* manager = GetFieldManager())
        manager->ClearAllSignatures();
    ReleaseSigners();
}

int PdfDocument::GetSignerInfo(const void* certificate, const void* password, PdfFieldInfo& info)
{
    PdfFieldManager* manager = GetFieldManager();
    return manager ? manager->GetSignerInfo(certificate, password, info) : 0;
}

} // namespace folvane
