#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FolvaneBitmapApi.h"
#include "FolvaneDocInformation.h"
#include "FolvaneDocumentApi.h"
#include "FolvaneHolders.h"
#include "FolvanePageApi.h"
#include "FolvaneRecords.h"
#include "KLToolsGlobal.h"

// One engine document behind an object: every method forwards to one FOLVANE_* function on the
// held document and turns its result into a plain value, a string, a vector or an owning holder.
// The facade keeps the size of every page and the document information, so that a caller reads
// the page count and sizes without reaching the engine.
//
// With threadSafe, every method that reaches the engine holds the facade's mutex for the whole
// call (both calls of a size-then-fill getter, the cache upkeep after an edit included); the
// cache getters take only a short lock of their own, so they never wait for a rendering.
// Without it nothing locks and the caller keeps the calls apart.
//
// Every method may be called with no document: the engine's failure value comes back.
class KLTOOLS_EXPORT FolvaneEngine {
public:
    explicit FolvaneEngine(bool threadSafe = false);
    ~FolvaneEngine();

    FolvaneEngine(const FolvaneEngine&) = delete;
    FolvaneEngine& operator=(const FolvaneEngine&) = delete;

    // ---- Document life ------------------------------------------------------------------------

    // 0 opened; 100 a password is needed and none was given; 101 the password is wrong; 1 when a
    // document is already held, when the engine cannot open the file, and when the document has
    // no pages (that document then stays held until CloseDoc). Every attempt on an empty facade
    // first empties the caches and the path.
    int LoadFile(const char* path, const char* password);
    // LoadMem copies the bytes and keeps the copy while the document is held: the caller's
    // buffer may be freed once it returns.
    int LoadMem(const void* data, unsigned int size, const char* password);
    int NewDoc(int pageCount, FOLVANE_SIZE_s pageSize);
    // Refill both caches from the held document (false when it has no pages) / the page sizes.
    bool FinishLoading();
    bool ReloadPageSizeList();
    // Closes the held document (when any), frees the bytes LoadMem kept, and empties the path and
    // both caches.
    void CloseDoc();
    // 0 saved, 1 failed (also with no document). A save refreshes both caches.
    int SaveAs(const char* path);
    // An update appended to the document's own file; nothing is written when nothing changed.
    int SaveIncrementalUpdates(const char* path);
    int SaveWithEncrypt(const char* path, FOLVANE_ENCRYPT method, int permissions, const char* ownerPassword,
                        const char* userPassword);

    bool IsDocDirty();
    // For a hidden tab: the engine lets go of what it keeps only for drawing. False, doing
    // nothing, while a drawing holds the engine, so that the caller never waits.
    bool TryReleaseViewCaches();
    void SetDocDirty();
    bool NeedPassword();
    // The engine's authentication kind; 0 with no document.
    int AuthenticatePassword(const char* password);
    void GetDocAuthInfo(FOLVANE_DOC_AUTH_INFO_S* info);
    // The permission bits; -4 with no document.
    int GetPermissions();

    // Whether rendering draws comments.
    void ShowComments(bool visible);
    bool IsCommentsVisible();

    bool CanUndo();
    bool CanRedo();
    // What the step touched; empty when nothing was undone or redone. Both refresh the caches.
    UndoInfoHolder Undo();
    UndoInfoHolder Redo();
    void ClearUndo();

    // ---- Caches (no engine call) --------------------------------------------------------------

    int GetPageCount() const;
    // {0, 0} for an index outside the cache.
    FOLVANE_SIZE_s GetPageSize(int index) const;
    std::string GetFilePath() const;
    FolvaneDocInformation::Version GetFileVersion() const;
    // Text of key 0 to 5, 8 or 9 (Title, Author, Subject, Keywords, Creator, Producer, Trapped,
    // Copyright); empty for any other key.
    std::string GetDocInformation(int key) const;
    // Date of key 6 (CreationDate) or 7 (ModDate); all zero for any other key.
    FOLVANE_DATE_TIME_s GetDocDate(int key) const;

    // ---- Pages --------------------------------------------------------------------------------

    bool IsPageLoaded(int page);
    bool IsPageDirty(int page);
    void ClosePage(int page, bool save);
    bool GetPageId(int page, FOLVANE_OBJECT_ID_s* id);
    // The page index; -1 when no page has the id.
    int GetPageIndex(const FOLVANE_OBJECT_ID_s* id);
    bool IsScannedPage(int page, float coverage);
    bool GetPageContentRect(int page, FOLVANE_DEVICE_RECT_F_s* rect);
    bool GetPageDestRect(const FOLVANE_DESTINATION_s* destination, FOLVANE_DEVICE_RECT_F_s* rect);
    bool SetPageDestRect(const FOLVANE_DEVICE_RECT_F_s* rect, FOLVANE_DESTINATION_s* destination);
    // The FOLVANE_PAGE_ROTATE code: 0 none, 1 by 90, 2 by 180, 3 by 270 degrees.
    int GetPageRotate(int page);

    // Renders at scale (1 = 72 dpi) turned by degrees (only multiples of 90 turn; any other angle
    // renders unturned); a null clip renders the whole page. The caller owns the bitmap.
    BitmapHolder RenderPageBitmap(int page, FOLVANE_BITMAP_FORMAT format, float scale, int degrees,
                                  const FOLVANE_DEVICE_RECT_F_s* clip, int flags, FOLVANE_RENDER_CLIENT_s* client);

    // Single-page size edits: on success that page's cached size is read again.
    bool SetPageCropRect(int page, const FOLVANE_DEVICE_RECT_F_s* rect);
    bool SetPageSize(int page, const FOLVANE_SIZE_s* size, FOLVANE_PAGE_SIZE_INFO_s* info);
    bool SetPageSizeInfo(int page, const FOLVANE_PAGE_SIZE_INFO_s* info);

    // Page-structure edits: on success the whole page-size cache is refilled under the same lock.
    bool SetPageCropRectInRange(const FOLVANE_PAGE_RANGE_s* range, const FOLVANE_DEVICE_RECT_F_s* rect);
    bool SetPageSizeInRange(const FOLVANE_PAGE_RANGE_s* range, const FOLVANE_SIZE_s* size);
    bool SetPageRotateInRange(const FOLVANE_PAGE_RANGE_s* range, FOLVANE_PAGE_ROTATE rotation);
    bool IncreasePageRotateInRange(const FOLVANE_PAGE_RANGE_s* range, FOLVANE_PAGE_ROTATE rotation);
    bool SplitPages(const FOLVANE_PAGE_RANGE_s* range, int flag, const FOLVANE_POINT_s* points, int count,
                    const FOLVANE_POINT_s* secondPoints, int secondCount);
    bool AddPages(const FOLVANE_SIZE_s* size, int count, int position);
    bool DeletePages(const FOLVANE_PAGE_RANGE_s* range);
    bool MovePages(const FOLVANE_PAGE_RANGE_s* range, int target);
    bool ClonePages(const FOLVANE_PAGE_RANGE_s* range, int target);
    bool ReversePages(const FOLVANE_PAGE_RANGE_s* range);

    // ---- Text and links -----------------------------------------------------------------------

    // The page's text as lines of glyphs (device space); empty for a page without text.
    std::vector<std::vector<FOLVANE_PAGE_TEXT_GLYPH_s>> GetPageText(int page);
    // What lies under a point of the page (device space); false for nothing there.
    bool GetPageElementAtPos(int page, FOLVANE_POINT_s point, FOLVANE_PAGE_ELEMENT_s* element);

    // The action of a link, read whole. kind 0 also when the link has none.
    struct LinkAction {
        int kind = 0;
        bool hasDestination = false;
        FOLVANE_DESTINATION_s destination{};
        std::string url;
        std::string namedAction;
    };
    // False when the page has no link with the id.
    bool GetLinkAction(int page, const FOLVANE_OBJECT_ID_s& link, LinkAction* action);
    // As GetPageElementAtPos, but false at once when another thread holds the engine (a
    // rendering): for hover feedback that must never wait.
    bool TryGetPageElementAtPos(int page, FOLVANE_POINT_s point, FOLVANE_PAGE_ELEMENT_s* element);

private:
    // Held for an engine call when the facade is thread-safe; empty otherwise.
    std::unique_lock<std::mutex> Lock();

    // The unlocked bodies; callers hold the engine lock.
    // open(&status) returns the engine's handle; path is kept when it is not null.
    template <typename Open>
    int OpenWith(Open&& open, const char* path);
    bool FinishLoadingUnlocked();
    bool ReloadPageSizeListUnlocked();
    void ReloadOnePageSize(int page);
    void RefreshCaches();
    void ClearCaches();
    FolvaneDocInformation ReadDocInformation() const;
    std::string ReadDocInformationString(int key) const;
    // An edit of one page's size, then that page's cached size read again.
    template <typename Edit>
    bool PageSizeEdit(int page, Edit&& edit);
    // A page-list edit, then the whole page-size cache refilled.
    template <typename Edit>
    bool StructureEdit(Edit&& edit);

    const bool m_threadSafe;
    // Serialises the engine calls.
    std::mutex m_mutex;
    // Guards the caches and the path only, held for copies: never while the engine works.
    mutable std::mutex m_cacheMutex;
    std::string m_filePath;
    folvane_document m_document = nullptr;
    // The facade's copy of the bytes a LoadMem document was opened from; the engine reads it
    // until the document is closed.
    std::unique_ptr<char[]> m_memoryBytes;
    std::vector<FOLVANE_SIZE_s> m_pageSizes;
    FolvaneDocInformation m_docInfo;
};
