#include "FolvaneEngine.h"

#include <algorithm>
#include <cstring>

#include "FolvaneActionApi.h"
#include "FolvaneElementApi.h"
#include "FolvaneLinkApi.h"
#include "FolvaneOutlineApi.h"
#include "FolvanePageTextApi.h"
#include "FolvaneUndoApi.h"

namespace {

// Rotation code of an angle in degrees: only multiples of 90 turn the page.
FOLVANE_PAGE_ROTATE RotationCode(int degrees)
{
    int r = degrees % 360;
    if (r < 0)
        r += 360;
    switch (r) {
    case 90: return FOLVANE_PAGE_ROTATE_90;
    case 180: return FOLVANE_PAGE_ROTATE_180;
    case 270: return FOLVANE_PAGE_ROTATE_270;
    default: return FOLVANE_PAGE_ROTATE_NONE;
    }
}

} // namespace

FolvaneEngine::FolvaneEngine(bool threadSafe) : m_threadSafe(threadSafe) {}

FolvaneEngine::~FolvaneEngine()
{
    CloseDoc();
}

std::unique_lock<std::mutex> FolvaneEngine::Lock()
{
    return m_threadSafe ? std::unique_lock<std::mutex>(m_mutex) : std::unique_lock<std::mutex>();
}

// ---------------------------------------------------------------------------------------------
// Document life

template <typename Open>
int FolvaneEngine::OpenWith(Open&& open, const char* path)
{
    auto lock = Lock();
    if (m_document)
        return 1;
    // Nothing of an earlier document may show through a failed attempt.
    ClearCaches();
    int32_t status = 1;
    folvane_document document = open(&status);
    if (!document)
        return status == 0 ? 1 : status;
    m_document = document;
    if (path) {
        std::lock_guard<std::mutex> cache(m_cacheMutex);
        m_filePath = path;
    }
    return FinishLoadingUnlocked() ? 0 : 1;
}

int FolvaneEngine::LoadFile(const char* path, const char* password)
{
    return OpenWith([&](int32_t* status) { return FOLVANE_LoadFile(path, password, status); }, path);
}

int FolvaneEngine::LoadMem(const void* data, unsigned int size, const char* password)
{
    // The engine takes a signed size: a larger buffer cannot be passed whole.
    if (size > static_cast<unsigned int>(INT32_MAX))
        return OpenWith([](int32_t*) { return folvane_document(nullptr); }, nullptr);
    return OpenWith(
        [&](int32_t* status) {
            // The engine reads the block again whenever it loads an object (pages, saving): keep
            // a copy of our own so that the caller may free its buffer once this returns.
            std::unique_ptr<char[]> bytes;
            const void* block = data;
            if (data && size > 0) {
                bytes.reset(new char[size]);
                std::memcpy(bytes.get(), data, size);
                block = bytes.get();
            }
            folvane_document document = FOLVANE_LoadMem(block, static_cast<int32_t>(size), password, status);
            if (document)
                m_memoryBytes = std::move(bytes);
            return document;
        },
        nullptr);
}

int FolvaneEngine::NewDoc(int pageCount, FOLVANE_SIZE_s pageSize)
{
    return OpenWith([&](int32_t* status) { return FOLVANE_NewDoc(&pageSize, pageCount, status); }, nullptr);
}

bool FolvaneEngine::FinishLoading()
{
    auto lock = Lock();
    return FinishLoadingUnlocked();
}

bool FolvaneEngine::ReloadPageSizeList()
{
    auto lock = Lock();
    return ReloadPageSizeListUnlocked();
}

bool FolvaneEngine::FinishLoadingUnlocked()
{
    if (!ReloadPageSizeListUnlocked())
        return false;
    FolvaneDocInformation info = ReadDocInformation();
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    m_docInfo = std::move(info);
    return true;
}

bool FolvaneEngine::ReloadPageSizeListUnlocked()
{
    std::vector<FOLVANE_SIZE_s> sizes;
    const int32_t count = FOLVANE_GetPageCount(m_document);
    if (count > 0) {
        sizes.resize(static_cast<size_t>(count), FOLVANE_SIZE_s{0, 0});
        for (int32_t i = 0; i < count; ++i)
            FOLVANE_GetPageSize(m_document, i, &sizes[static_cast<size_t>(i)]);
    }
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    m_pageSizes.swap(sizes);
    return count != 0;
}

void FolvaneEngine::ReloadOnePageSize(int page)
{
    FOLVANE_SIZE_s size{0, 0};
    FOLVANE_GetPageSize(m_document, page, &size);
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    if (page >= 0 && static_cast<size_t>(page) < m_pageSizes.size())
        m_pageSizes[static_cast<size_t>(page)] = size;
}

void FolvaneEngine::RefreshCaches()
{
    if (!m_document)
        return;
    // A held document without pages keeps the information it had.
    FinishLoadingUnlocked();
}

void FolvaneEngine::ClearCaches()
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    m_filePath.clear();
    m_pageSizes.clear();
    m_docInfo = FolvaneDocInformation();
}

std::string FolvaneEngine::ReadDocInformationString(int key) const
{
    const uint32_t length = FOLVANE_GetDocInformation(m_document, key, nullptr, 0, nullptr);
    if (length == 0)
        return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    FOLVANE_GetDocInformation(m_document, key, &text[0], length, nullptr);
    // The engine's text may hold a zero byte: the entry ends there.
    text.resize(std::strlen(text.c_str()));
    return text;
}

FolvaneDocInformation FolvaneEngine::ReadDocInformation() const
{
    // The engine builds the outline tree while the document opens; the answer is asked anew.
    FOLVANE_HasOutlines(m_document);
    FolvaneDocInformation info;
    int32_t version[2] = {0, 0};
    FOLVANE_GetFileVersion(m_document, version);
    info.fileVersion.majorVersion = version[0];
    info.fileVersion.minorVersion = version[1];
    for (int key : {0, 1, 2, 3, 4, 5, 8, 9})
        *info.Text(key) = ReadDocInformationString(key);
    for (int key : {6, 7}) {
        FOLVANE_DATE_TIME_s* date = info.Date(key);
        *date = FOLVANE_DATE_TIME_s{};
        FOLVANE_GetDocInformation(m_document, key, nullptr, 0, date);
    }
    return info;
}

void FolvaneEngine::CloseDoc()
{
    auto lock = Lock();
    if (m_document) {
        FOLVANE_CloseDoc(m_document);
        m_document = nullptr;
    }
    // Only after the engine let go of the document that reads it.
    m_memoryBytes.reset();
    ClearCaches();
}

int FolvaneEngine::SaveAs(const char* path)
{
    auto lock = Lock();
    const int result = FOLVANE_SaveDoc(m_document, path);
    if (result == 0)
        RefreshCaches();
    return result;
}

int FolvaneEngine::SaveIncrementalUpdates(const char* path)
{
    auto lock = Lock();
    const int result = FOLVANE_SaveDocIncrementalUpdates(m_document, path);
    if (result == 0)
        RefreshCaches();
    return result;
}

int FolvaneEngine::SaveWithEncrypt(const char* path, FOLVANE_ENCRYPT method, int permissions,
                                   const char* ownerPassword, const char* userPassword)
{
    auto lock = Lock();
    const int result =
        FOLVANE_SaveDocWithEncryption(m_document, path, method, permissions, ownerPassword, userPassword);
    if (result == 0)
        RefreshCaches();
    return result;
}

bool FolvaneEngine::IsDocDirty()
{
    auto lock = Lock();
    return FOLVANE_IsDocDirty(m_document) == 1;
}

bool FolvaneEngine::TryReleaseViewCaches()
{
    std::unique_lock<std::mutex> lock;
    if (m_threadSafe) {
        lock = std::unique_lock<std::mutex>(m_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
    }
    if (m_document)
        FOLVANE_ReleaseViewCaches(m_document);
    return true;
}

void FolvaneEngine::SetDocDirty()
{
    auto lock = Lock();
    FOLVANE_SetDocDirty(m_document);
}

bool FolvaneEngine::NeedPassword()
{
    auto lock = Lock();
    return FOLVANE_NeedPassword(m_document) == 1;
}

int FolvaneEngine::AuthenticatePassword(const char* password)
{
    auto lock = Lock();
    return FOLVANE_AuthenticatePassword(m_document, password);
}

void FolvaneEngine::GetDocAuthInfo(FOLVANE_DOC_AUTH_INFO_S* info)
{
    auto lock = Lock();
    FOLVANE_GetDocAuthInfo(m_document, info);
}

int FolvaneEngine::GetPermissions()
{
    auto lock = Lock();
    return FOLVANE_GetPermissions(m_document);
}

void FolvaneEngine::ShowComments(bool visible)
{
    auto lock = Lock();
    FOLVANE_ShowComments(m_document, visible ? 1 : 0);
}

bool FolvaneEngine::IsCommentsVisible()
{
    auto lock = Lock();
    return FOLVANE_IsCommentsVisible(m_document) == 1;
}

bool FolvaneEngine::CanUndo()
{
    auto lock = Lock();
    return FOLVANE_CanUndo(m_document) == 1;
}

bool FolvaneEngine::CanRedo()
{
    auto lock = Lock();
    return FOLVANE_CanRedo(m_document) == 1;
}

UndoInfoHolder FolvaneEngine::Undo()
{
    auto lock = Lock();
    UndoInfoHolder info(FOLVANE_Undo(m_document));
    RefreshCaches();
    return info;
}

UndoInfoHolder FolvaneEngine::Redo()
{
    auto lock = Lock();
    UndoInfoHolder info(FOLVANE_Redo(m_document));
    RefreshCaches();
    return info;
}

void FolvaneEngine::ClearUndo()
{
    auto lock = Lock();
    FOLVANE_ClearUndo(m_document);
}

// ---------------------------------------------------------------------------------------------
// Caches

int FolvaneEngine::GetPageCount() const
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    return static_cast<int>(m_pageSizes.size());
}

FOLVANE_SIZE_s FolvaneEngine::GetPageSize(int index) const
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    if (index < 0 || static_cast<size_t>(index) >= m_pageSizes.size())
        return FOLVANE_SIZE_s{0, 0};
    return m_pageSizes[static_cast<size_t>(index)];
}

std::string FolvaneEngine::GetFilePath() const
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    return m_filePath;
}

FolvaneDocInformation::Version FolvaneEngine::GetFileVersion() const
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    return m_docInfo.fileVersion;
}

std::string FolvaneEngine::GetDocInformation(int key) const
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    const std::string* text = m_docInfo.Text(key);
    return text ? *text : std::string();
}

FOLVANE_DATE_TIME_s FolvaneEngine::GetDocDate(int key) const
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    const FOLVANE_DATE_TIME_s* date = m_docInfo.Date(key);
    return date ? *date : FOLVANE_DATE_TIME_s{};
}

// ---------------------------------------------------------------------------------------------
// Pages

bool FolvaneEngine::IsPageLoaded(int page)
{
    auto lock = Lock();
    return FOLVANE_IsPageLoaded(m_document, page) == 1;
}

bool FolvaneEngine::IsPageDirty(int page)
{
    auto lock = Lock();
    return FOLVANE_IsPageDirty(m_document, page) == 1;
}

void FolvaneEngine::ClosePage(int page, bool save)
{
    auto lock = Lock();
    FOLVANE_ClosePage(m_document, page, save ? 1 : 0);
}

bool FolvaneEngine::GetPageId(int page, FOLVANE_OBJECT_ID_s* id)
{
    auto lock = Lock();
    return FOLVANE_GetPageId(m_document, page, id) == 1;
}

int FolvaneEngine::GetPageIndex(const FOLVANE_OBJECT_ID_s* id)
{
    auto lock = Lock();
    return FOLVANE_GetPageIndex(m_document, id);
}

bool FolvaneEngine::IsScannedPage(int page, float coverage)
{
    auto lock = Lock();
    return FOLVANE_IsScannedPage(m_document, page, coverage) == 1;
}

bool FolvaneEngine::GetPageContentRect(int page, FOLVANE_DEVICE_RECT_F_s* rect)
{
    auto lock = Lock();
    return FOLVANE_GetPageContentRect(m_document, page, rect) == 1;
}

bool FolvaneEngine::GetPageDestRect(const FOLVANE_DESTINATION_s* destination, FOLVANE_DEVICE_RECT_F_s* rect)
{
    auto lock = Lock();
    return FOLVANE_GetPageDestRect(m_document, destination, rect) == 1;
}

bool FolvaneEngine::SetPageDestRect(const FOLVANE_DEVICE_RECT_F_s* rect, FOLVANE_DESTINATION_s* destination)
{
    auto lock = Lock();
    return FOLVANE_SetPageDestRect(m_document, rect, destination) == 1;
}

int FolvaneEngine::GetPageRotate(int page)
{
    auto lock = Lock();
    return static_cast<int>(FOLVANE_GetPageRotate(m_document, page));
}

BitmapHolder FolvaneEngine::RenderPageBitmap(int page, FOLVANE_BITMAP_FORMAT format, float scale, int degrees,
                                             const FOLVANE_DEVICE_RECT_F_s* clip, int flags,
                                             FOLVANE_RENDER_CLIENT_s* client)
{
    const FOLVANE_PAGE_ROTATE rotation = RotationCode(degrees);
    auto lock = Lock();
    return BitmapHolder(FOLVANE_RenderPageBitmap(m_document, page, format, scale, rotation, clip, flags, client));
}

template <typename Edit>
bool FolvaneEngine::PageSizeEdit(int page, Edit&& edit)
{
    auto lock = Lock();
    if (edit() != 1)
        return false;
    ReloadOnePageSize(page);
    return true;
}

bool FolvaneEngine::SetPageCropRect(int page, const FOLVANE_DEVICE_RECT_F_s* rect)
{
    return PageSizeEdit(page, [&] { return FOLVANE_SetPageCropRect(m_document, page, rect); });
}

bool FolvaneEngine::SetPageSize(int page, const FOLVANE_SIZE_s* size, FOLVANE_PAGE_SIZE_INFO_s* info)
{
    return PageSizeEdit(page, [&] { return FOLVANE_SetPageSize(m_document, page, size, info); });
}

bool FolvaneEngine::SetPageSizeInfo(int page, const FOLVANE_PAGE_SIZE_INFO_s* info)
{
    return PageSizeEdit(page, [&] { return FOLVANE_SetPageSizeInfo(m_document, page, info); });
}

template <typename Edit>
bool FolvaneEngine::StructureEdit(Edit&& edit)
{
    auto lock = Lock();
    if (edit() != 1)
        return false;
    ReloadPageSizeListUnlocked();
    return true;
}

bool FolvaneEngine::SetPageCropRectInRange(const FOLVANE_PAGE_RANGE_s* range, const FOLVANE_DEVICE_RECT_F_s* rect)
{
    return StructureEdit([&] { return FOLVANE_SetPageCropRectInRange(m_document, range, rect); });
}

bool FolvaneEngine::SetPageSizeInRange(const FOLVANE_PAGE_RANGE_s* range, const FOLVANE_SIZE_s* size)
{
    return StructureEdit([&] { return FOLVANE_SetPageSizeInRange(m_document, range, size); });
}

bool FolvaneEngine::SetPageRotateInRange(const FOLVANE_PAGE_RANGE_s* range, FOLVANE_PAGE_ROTATE rotation)
{
    return StructureEdit([&] { return FOLVANE_SetPageRotateInRange(m_document, range, rotation); });
}

bool FolvaneEngine::IncreasePageRotateInRange(const FOLVANE_PAGE_RANGE_s* range, FOLVANE_PAGE_ROTATE rotation)
{
    return StructureEdit([&] { return FOLVANE_IncreasePageRotateInRange(m_document, range, rotation); });
}

bool FolvaneEngine::SplitPages(const FOLVANE_PAGE_RANGE_s* range, int flag, const FOLVANE_POINT_s* points, int count,
                               const FOLVANE_POINT_s* secondPoints, int secondCount)
{
    return StructureEdit([&] {
        return FOLVANE_SplitPages(m_document, range, flag != 0 ? 1 : 0, points, count, secondPoints, secondCount);
    });
}

bool FolvaneEngine::AddPages(const FOLVANE_SIZE_s* size, int count, int position)
{
    return StructureEdit([&] { return FOLVANE_AddPages(m_document, size, count, position); });
}

bool FolvaneEngine::DeletePages(const FOLVANE_PAGE_RANGE_s* range)
{
    return StructureEdit([&] { return FOLVANE_DeletePages(m_document, range); });
}

bool FolvaneEngine::MovePages(const FOLVANE_PAGE_RANGE_s* range, int target)
{
    return StructureEdit([&] { return FOLVANE_MovePages(m_document, range, target); });
}

bool FolvaneEngine::ClonePages(const FOLVANE_PAGE_RANGE_s* range, int target)
{
    return StructureEdit([&] { return FOLVANE_ClonePages(m_document, range, target); });
}

bool FolvaneEngine::ReversePages(const FOLVANE_PAGE_RANGE_s* range)
{
    return StructureEdit([&] { return FOLVANE_ReversePages(m_document, range); });
}

// ---------------------------------------------------------------------------------------------
// Text and links

std::vector<std::vector<FOLVANE_PAGE_TEXT_GLYPH_s>> FolvaneEngine::GetPageText(int page)
{
    std::vector<std::vector<FOLVANE_PAGE_TEXT_GLYPH_s>> lines;
    auto lock = Lock();
    folvane_page_text text = FOLVANE_CreatePageText(m_document, page);
    if (!text)
        return lines;
    const int32_t count = FOLVANE_GetPageTextLineCount(text);
    lines.resize(static_cast<size_t>(std::max(0, count)));
    for (int32_t line = 0; line < count; ++line) {
        const int32_t glyphs = FOLVANE_GetPageTextLineGlyphCount(text, line);
        std::vector<FOLVANE_PAGE_TEXT_GLYPH_s>& out = lines[static_cast<size_t>(line)];
        out.reserve(static_cast<size_t>(std::max(0, glyphs)));
        for (int32_t glyph = 0; glyph < glyphs; ++glyph) {
            FOLVANE_PAGE_TEXT_GLYPH_s record{};
            if (FOLVANE_GetPageTextGlyph(text, line, glyph, &record))
                out.push_back(record);
        }
    }
    FOLVANE_DestroyPageText(text);
    return lines;
}

bool FolvaneEngine::GetPageElementAtPos(int page, FOLVANE_POINT_s point, FOLVANE_PAGE_ELEMENT_s* element)
{
    auto lock = Lock();
    return FOLVANE_GetPageElementAtPos(m_document, page, &point, element) != 0;
}

namespace {

std::string ActionText(folvane_action action, uint32_t (*get)(folvane_action, char*, uint32_t))
{
    const uint32_t length = get(action, nullptr, 0);
    std::string text(length, '\0');
    if (length > 0 && get(action, &text[0], length) != length)
        text.clear();
    return text;
}

} // namespace

bool FolvaneEngine::GetLinkAction(int page, const FOLVANE_OBJECT_ID_s& link, LinkAction* action)
{
    auto lock = Lock();
    folvane_action handle = FOLVANE_GetLinkAction(m_document, page, &link);
    if (!handle)
        return false;
    if (action) {
        *action = LinkAction();
        action->kind = FOLVANE_GetActionType(handle);
        action->hasDestination = FOLVANE_GetActionDestination(handle, &action->destination) != 0;
        action->url = ActionText(handle, FOLVANE_GetActionUrl);
        action->namedAction = ActionText(handle, FOLVANE_GetNamedAction);
    }
    FOLVANE_DestroyAction(handle);
    return true;
}

bool FolvaneEngine::TryGetPageElementAtPos(int page, FOLVANE_POINT_s point, FOLVANE_PAGE_ELEMENT_s* element)
{
    std::unique_lock<std::mutex> lock;
    if (m_threadSafe) {
        lock = std::unique_lock<std::mutex>(m_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
    }
    return FOLVANE_GetPageElementAtPos(m_document, page, &point, element) != 0;
}
