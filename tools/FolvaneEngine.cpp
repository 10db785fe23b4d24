/*
 * Wraps the engine's C calls on one open document, turning handles into holders, size queries into
 * strings and counted arrays into vectors. An open call stores the document and then fills a cache
 * of page sizes, path and document information. Engine calls run under an optional engine lock,
 * while cached reads take a separate cache mutex and so need not wait for a long engine call.
 * Edits to pages, undo, redo and successful saves refresh that cache. Change notices from the
 * engine collect in a list with its own mutex until taken. Where locks nest, the engine lock comes
 * first.
 */
#include "FolvaneEngine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "FolvaneActionApi.h"
#include "FolvaneAttachmentApi.h"
#include "FolvaneBackgroundApi.h"
#include "FolvaneCommentApi.h"
#include "FolvaneCommentListApi.h"
#include "FolvaneCommentTextApi.h"
#include "FolvaneElementApi.h"
#include "FolvaneHeaderFooterApi.h"
#include "FolvaneImageApi.h"
#include "FolvaneLinkApi.h"
#include "FolvaneOutlineApi.h"
#include "FolvanePageTextApi.h"
#include "FolvaneTextBlockApi.h"
#include "FolvaneUndoApi.h"
#include "FolvaneWatermarkApi.h"
#include "FolvaneXObjectApi.h"

namespace {

// Rotation code of an angle in degrees: only multiples of 90 turn the page.
FOLVANE_PAGE_ROTATE RotationCode(int degrees)
{
    // In C++ the remainder keeps the sign of the dividend, so a negative angle needs one more turn
    // added. For example, -90 leaves -90 and becomes 270, and 450 leaves 90. An angle such as 45
    // matches no case and falls through to no rotation.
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

// The engine's success flag: only 1 is success.
bool Flag(int32_t result)
{
    // Comparing with exactly 1 keeps negative error codes and other nonzero answers from counting
    // as success, which a plain conversion to bool would not do. Calls that report success as 0
    // must not be passed through here.
    return result == 1;
}

// No text or list a document gives is this large; a larger answer comes from a crafted file
// (or a broken engine) and is not allocated.
constexpr size_t kMaxResultBytes = size_t(256) << 20;

} // namespace

// Reads a text in two calls to fill: one with no buffer to learn the length, one to write it. Both
// calls must see the same document state, so a caller that reads from the document holds the
// engine lock around the whole of this. The result is empty for a zero length as well as for one
// of 268435456 bytes or more.
template <typename Fill>
std::string FolvaneEngine::SizeThenFill(Fill&& fill)
{
    const uint32_t length = fill(nullptr, 0u);
    if (length == 0 || length >= kMaxResultBytes)
        return std::string();
    // One byte more than the reported length, all zero, guarantees a terminator for the strlen
    // below even when the engine fills the whole length and writes none itself. The second call is
    // still told the plain length, so the extra byte stays out of its reach.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    fill(&text[0], length);
    // The engine's text may hold a zero byte: it ends there.
    text.resize(std::strlen(text.c_str()));
    // A reported length of 6 with the bytes "abc", zero, "de" gives a string of 3. The cut also
    // drops the spare byte, and any terminator the engine counted in its length.
    return text;
}

// Reads an array of records in two calls, first for the count and then for the contents. The
// result has the size of the first answer: if the engine writes fewer records the second time, the
// rest stay zeroed rather than being removed. As with the text version, the engine lock has to
// cover both calls when the records come from the document.
template <typename T, typename Fill>
std::vector<T> FolvaneEngine::CountThenFill(CountTest test, Fill&& fill)
{
    const auto first = fill(static_cast<T*>(nullptr), 0u);
    size_t count = 0;
    if (test == CountTest::Signed) {
        // Going through a signed 32-bit value makes a negative answer, such as an error code of
        // -1, count as no records.
        const int64_t n = static_cast<int32_t>(first);
        count = n > 0 ? static_cast<size_t>(n) : 0;
    } else {
        // Here a negative answer turns into a huge count, -1 becoming 4294967295, and the size
        // limit below then rejects it. Both tests therefore end in an empty vector for an error,
        // but by different routes.
        count = static_cast<uint32_t>(first);
    }
    // Dividing the limit instead of multiplying the count avoids an overflow in size_t. For 4-byte
    // integers the largest accepted count is 67108864, which also fits the 32-bit capacity passed
    // to the second call.
    if (count == 0 || count > kMaxResultBytes / sizeof(T))
        return std::vector<T>();
    std::vector<T> records(count, T{});
    // The vector keeps the first count: a second answer never makes us read past it.
    fill(records.data(), static_cast<uint32_t>(count));
    return records;
}

// The engine is later given the address of m_changeClient, and that record points back to this
// object. The object must therefore stay at the same address for as long as a document is open.
FolvaneEngine::FolvaneEngine(bool threadSafe) : m_threadSafe(threadSafe)
{
    m_changeClient.changed = &FolvaneEngine::OnDocChanged;
    m_changeClient.engine = this;
}

// Closing here rather than leaving it to the members keeps the required order: the engine lets go
// of the document before the memory block and the change client disappear.
FolvaneEngine::~FolvaneEngine()
{
    CloseDoc();
}

// Without m_threadSafe the returned lock is empty: it owns no mutex and does nothing when
// destroyed, so callers can be written the same way for both modes. The mutex is not recursive. A
// method that already holds it must use the Unlocked variants or call the engine directly, since
// calling another locking method would block on itself. The cache and change mutexes are taken in
// both modes.
std::unique_lock<std::mutex> FolvaneEngine::Lock()
{
    return m_threadSafe ? std::unique_lock<std::mutex>(m_mutex) : std::unique_lock<std::mutex>();
}

// ---------------------------------------------------------------------------------------------
// Document life

template <typename Open>
int FolvaneEngine::OpenWith(Open&& open, const char* path)
{
    // The common path of all ways to open. It returns 0 on success, 1 if a document is already
    // held, and otherwise the engine's status. The check for a held document comes before the
    // caches are cleared, so a refused second open leaves the current document and its cached data
    // untouched.
    auto lock = Lock();
    if (m_document)
        return 1;
    // Nothing of an earlier document may show through a failed attempt.
    ClearCaches();
    // Starting at 1 means that an open function which returns no document and writes no status is
    // still reported as a failure.
    int32_t status = 1;
    folvane_document document = open(&status);
    // Zero is this method's own success code, so a missing document paired with status 0 is
    // reported as 1 instead.
    if (!document)
        return status == 0 ? 1 : status;
    m_document = document;
    // Registered before pages and information are read, so that a change the engine reports during
    // that reading is recorded too.
    FOLVANE_SetDocChangeClient(m_document, &m_changeClient);
    if (path) {
        std::lock_guard<std::mutex> cache(m_cacheMutex);
        m_filePath = path;
    }
    // A failure at this point returns 1 but keeps the document held, which allows
    // AuthenticatePassword and then FinishLoading to be called on it. Another open is refused
    // until CloseDoc has run.
    return FinishLoadingUnlocked() ? 0 : 1;
}

// The path goes to OpenWith a second time so that it can be cached, which happens only once the
// engine has returned a document. After a failed open GetFilePath gives an empty string.
int FolvaneEngine::LoadFile(const char* path, const char* password)
{
    return OpenWith([&](int32_t* status) { return FOLVANE_LoadFile(path, password, status); }, path);
}

int FolvaneEngine::LoadMem(const void* data, unsigned int size, const char* password)
{
    // The engine takes a signed size: a larger buffer cannot be passed whole.
    if (size > static_cast<unsigned int>(INT32_MAX))
        return OpenWith([](int32_t*) { return folvane_document(nullptr); }, nullptr);
    // The refusal above still goes through OpenWith, so an oversized buffer follows the same rules
    // as any failed open: a held document is left alone, earlier caches are cleared, and the
    // untouched status yields 1. For example, a size of 2147483648 is one more than the signed
    // limit and never reaches the engine.
    return OpenWith(
        [&](int32_t* status) {
            // The engine reads the block again whenever it loads an object (pages, saving): keep
            // a copy of our own so that the caller may free its buffer once this returns.
            std::unique_ptr<char[]> bytes;
            // With a null pointer or a zero size nothing is copied, and the engine is handed the
            // arguments as they came so that it decides on the answer.
            const void* block = data;
            if (data && size > 0) {
                bytes.reset(new char[size]);
                std::memcpy(bytes.get(), data, size);
                block = bytes.get();
            }
            // The engine sees the copy and not the caller's block. The local pointer still owns
            // the copy during this call, so a failed load frees it on return. On success only the
            // ownership moves to the member; the bytes keep their address, which the engine relies
            // on.
            folvane_document document = FOLVANE_LoadMem(block, static_cast<int32_t>(size), password, status);
            if (document)
                m_memoryBytes = std::move(bytes);
            return document;
        },
        nullptr);
}

int FolvaneEngine::NewDoc(int pageCount, FOLVANE_SIZE_s pageSize)
{
    // pageSize is a by-value parameter, and its address is valid here because OpenWith runs the
    // lambda before it returns. No path is passed, so the new document has an empty file path.
    return OpenWith([&](int32_t* status) { return FOLVANE_NewDoc(&pageSize, pageCount, status); }, nullptr);
}

// For a document that is held but whose first loading returned no pages. Call it after a
// successful AuthenticatePassword to fill the caches, since authenticating does not do this by
// itself.
bool FolvaneEngine::FinishLoading()
{
    auto lock = Lock();
    return FinishLoadingUnlocked();
}

// The locking form for callers outside. Inside the class, code that already holds the engine lock
// calls the Unlocked form.
bool FolvaneEngine::ReloadPageSizeList()
{
    auto lock = Lock();
    return ReloadPageSizeListUnlocked();
}

// The caller must hold the engine lock. Page sizes come first, and a page count of zero ends the
// work before the information is read, so m_docInfo then keeps its earlier value.
bool FolvaneEngine::FinishLoadingUnlocked()
{
    if (!ReloadPageSizeListUnlocked())
        return false;
    // The information is read into a local before the cache mutex is taken. Readers of the cache
    // then wait only for a move and not for a dozen or so engine calls.
    FolvaneDocInformation info = LoadDocInformation();
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    m_docInfo = std::move(info);
    return true;
}

namespace {

// Page sizes read with the page list; a longer document's others are read when asked for.
constexpr size_t kSizesReadAtOnce = 256;

} // namespace

// Replaces the whole size list, and the caller must hold the engine lock. The list has one entry
// per page from the start, but only the first m_sizesRead entries hold real sizes. For 1000 pages
// that is 1000 entries, 256 of them read, with the others at 0 by 0 until someone asks for them.
bool FolvaneEngine::ReloadPageSizeListUnlocked()
{
    std::vector<FOLVANE_SIZE_s> sizes;
    const int32_t count = FOLVANE_GetPageCount(m_document);
    // Each size reads a page object: a long document's are read when first asked for.
    const size_t read = count > 0 ? std::min(static_cast<size_t>(count), kSizesReadAtOnce) : 0;
    if (count > 0) {
        sizes.resize(static_cast<size_t>(count), FOLVANE_SIZE_s{0, 0});
        for (size_t i = 0; i < read; ++i)
            FOLVANE_GetPageSize(m_document, static_cast<int32_t>(i), &sizes[i]);
    }
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    // Count and sizes are swapped in together under the mutex, so a reader sees either the whole
    // old list or the whole new one. The number of sizes read must change in the same step,
    // because it says which entries of this particular list can be trusted to be filled.
    m_pageSizes.swap(sizes);
    m_sizesRead = read;
    // Only a count of zero is reported as false, and it makes FinishLoadingUnlocked stop early.
    return count != 0;
}

// SIZE_MAX lies past any last page, so this takes the branch that reads to the end and then checks
// the page count again.
void FolvaneEngine::ReadRemainingPageSizes()
{
    ReadSizesThrough(SIZE_MAX);
}

// Extends the read part of the size list up to and including index last. It takes the engine lock
// itself, so a caller must hold neither that lock nor the cache mutex. The read part stays one
// unbroken run from page 0, and m_sizesRead is its length.
void FolvaneEngine::ReadSizesThrough(size_t last)
{
    auto lock = Lock();
    size_t from = 0, count = 0;
    {
        // The cache mutex is held just long enough to copy two numbers. The page reads that follow
        // can be slow, and GetPageCount or a read of a known size can go on meanwhile.
        std::lock_guard<std::mutex> cache(m_cacheMutex);
        from = m_sizesRead;
        count = m_pageSizes.size();
    }
    // Leaves when every size is known, when no document is open, or when the wanted page is
    // already covered. The first test also rules out an empty list, which the subtraction of 1
    // from count below depends on.
    if (from >= count || !m_document || last < from)
        return;
    // Only the engine lock's holder changes the cache. The count read on opening was the
    // document's own claim: once every page has been found, the count is what was found.
    const bool toTheEnd = last >= count - 1;
    // Reading to the end uses count directly because last may be SIZE_MAX, where adding 1 would
    // wrap to 0. With 1000 pages, 256 sizes read and last at 299, end is 300 and the 44 pages from
    // 256 to 299 are read.
    const size_t end = toTheEnd ? count : last + 1;
    std::vector<FOLVANE_SIZE_s> sizes;
    for (size_t i = from; i < end; ++i) {
        sizes.push_back(FOLVANE_SIZE_s{0, 0});
        FOLVANE_GetPageSize(m_document, static_cast<int32_t>(i), &sizes.back());
    }
    // -1 marks that the count was not asked again, which disables both the loop below and the
    // final resize.
    const int32_t found = toTheEnd ? FOLVANE_GetPageCount(m_document) : -1;
    // Reads pages that turned up beyond the first count. If 1000 were claimed and 1003 are found,
    // this adds sizes for pages 1000 to 1002.
    for (size_t i = count; found > 0 && i < static_cast<size_t>(found); ++i) {
        sizes.push_back(FOLVANE_SIZE_s{0, 0});
        FOLVANE_GetPageSize(m_document, static_cast<int32_t>(i), &sizes.back());
    }
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    // The new sizes belong to the list as it was when from and count were copied. If either has
    // changed since, writing them could place sizes at the wrong pages, so they are dropped.
    if (m_pageSizes.size() != count || m_sizesRead != from)
        return;
    if (!toTheEnd) {
        // The list already has an entry for each claimed page, so a partial read overwrites
        // entries in place and leaves the page count as it is.
        std::copy(sizes.begin(), sizes.end(), m_pageSizes.begin() + static_cast<std::ptrdiff_t>(from));
        m_sizesRead = end;
        return;
    }
    // A read to the end rebuilds everything after the known part, since the number of pages may
    // differ from the first claim.
    m_pageSizes.resize(from);
    m_pageSizes.insert(m_pageSizes.end(), sizes.begin(), sizes.end());
    // Brings the list to the number of pages found. With 1000 claimed and 990 found, the last 10
    // entries go. A count smaller than the part already read is ignored, so sizes that were handed
    // out earlier are not removed.
    if (found >= 0 && static_cast<size_t>(found) >= from)
        m_pageSizes.resize(static_cast<size_t>(found), FOLVANE_SIZE_s{0, 0});
    // Every entry now counts as read, so later calls return at the early test and GetPageSize
    // answers from the cache alone.
    m_sizesRead = m_pageSizes.size();
}

// Refreshes one entry after an edit that affects a single page; the caller holds the engine lock.
// m_sizesRead is left alone even for a page beyond it, because the pages in between are still
// unread. Such an entry is simply read again when the run reaches it. An index outside the list
// changes nothing.
void FolvaneEngine::ReloadOnePageSize(int page)
{
    FOLVANE_SIZE_s size{0, 0};
    FOLVANE_GetPageSize(m_document, page, &size);
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    if (page >= 0 && static_cast<size_t>(page) < m_pageSizes.size())
        m_pageSizes[static_cast<size_t>(page)] = size;
}

// Called with the engine lock held, after a successful save and after each undo or redo. It starts
// the size list over, so on a long document the sizes beyond the first 256 have to be read again
// on demand.
void FolvaneEngine::RefreshCaches()
{
    if (!m_document)
        return;
    // A held document without pages keeps the information it had.
    FinishLoadingUnlocked();
}

// Takes only the cache mutex. Resetting m_sizesRead together with the list matters, since
// GetPageSize uses it to decide which entries are valid.
void FolvaneEngine::ClearCaches()
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    m_filePath.clear();
    m_pageSizes.clear();
    m_sizesRead = 0;
    m_docInfo = FolvaneDocInformation();
}

// Asks the engine and takes no lock, so the caller must hold the engine lock. The public
// GetDocInformation reads the cached copy instead and never reaches this.
std::string FolvaneEngine::GetDocInformationString(int key) const
{
    return SizeThenFill(
        [&](char* buffer, uint32_t size) { return FOLVANE_GetDocInformation(m_document, key, buffer, size, nullptr); });
}

// Collects version, texts and dates into one record without touching the cache, so that
// FinishLoadingUnlocked can put it in place in one step. The caller holds the engine lock.
FolvaneDocInformation FolvaneEngine::LoadDocInformation() const
{
    // The engine builds the outline tree while the document opens; the answer is asked anew.
    FOLVANE_HasOutlines(m_document);
    FolvaneDocInformation info;
    // If the engine writes nothing, the version stays 0.0.
    int32_t version[2] = {0, 0};
    FOLVANE_GetFileVersion(m_document, version);
    info.fileVersion.majorVersion = version[0];
    info.fileVersion.minorVersion = version[1];
    // The result of Text is used without a null check, so this list must contain only keys for
    // which Text returns a string. Keys 6 and 7 are dates and have their own loop.
    for (int key : {0, 1, 2, 3, 4, 5, 8, 9})
        *info.Text(key) = GetDocInformationString(key);
    for (int key : {6, 7}) {
        FOLVANE_DATE_TIME_s* date = info.Date(key);
        *date = FOLVANE_DATE_TIME_s{};
        // For a date the text buffer is null with size 0, and the answer goes to the last argument
        // instead. The record was zeroed just before, so a missing entry reads as an all-zero
        // date.
        FOLVANE_GetDocInformation(m_document, key, nullptr, 0, date);
    }
    return info;
}

// Ends the document's life in a fixed order: the engine document, the recorded changes, the memory
// block, then the caches. With no document open the remaining steps still run, so calling it
// again, as the destructor does, has no further effect.
void FolvaneEngine::CloseDoc()
{
    auto lock = Lock();
    if (m_document) {
        FOLVANE_CloseDoc(m_document);
        m_document = nullptr;
    }
    {
        // Cleared after the engine has closed the document, so changes it reports while closing
        // are dropped as well and cannot show up under the next document.
        std::lock_guard<std::mutex> changes(m_changeMutex);
        m_changes.clear();
    }
    // Only after the engine let go of the document that reads it.
    m_memoryBytes.reset();
    ClearCaches();
}

// The callback the engine gets through m_changeClient. It takes only the change mutex and never
// the engine lock, so it can run inside an engine call whose caller already holds that lock.
void FolvaneEngine::OnDocChanged(FOLVANE_DOC_CHANGE_CLIENT_s* client, uint32_t kinds, FOLVANE_OBJECT_ID_s page)
{
    // The engine knows only the C record at the base of ChangeClient. Casting back to the derived
    // type reaches the added engine pointer, which is how a static function finds its object.
    FolvaneEngine* engine = static_cast<ChangeClient*>(client)->engine;
    std::lock_guard<std::mutex> changes(engine->m_changeMutex);
    std::vector<DocChange>& list = engine->m_changes;
    // Once the list is full, each further change overwrites the last entry with the same catch-all
    // value, so the size stays at kMaxChanges until TakeChanges empties it. No change is lost,
    // only its detail: a reader who meets all kind bits set with a zeroed page id has to refresh
    // everything.
    if (list.size() >= kMaxChanges) {
        // Full: the last entry becomes the whole document, every kind.
        list.back() = DocChange{~0u, FOLVANE_OBJECT_ID_s{}};
        return;
    }
    list.push_back(DocChange{kinds, page});
}

// Swapping hands over the list and leaves an empty one in a single step, so each entry is
// delivered once and none slips in between. Only the change mutex is taken, so the caller does not
// wait for an engine call in progress.
std::vector<FolvaneEngine::DocChange> FolvaneEngine::TakeChanges()
{
    std::lock_guard<std::mutex> changes(m_changeMutex);
    std::vector<DocChange> taken;
    taken.swap(m_changes);
    return taken;
}

// Returns the engine's own code, where 0 is success, unlike the calls that answer 1. The caches
// are refreshed only on success. The cached file path keeps the path the document was opened from
// and does not change to the one saved to.
int FolvaneEngine::SaveAs(const char* path)
{
    auto lock = Lock();
    const int result = FOLVANE_SaveDoc(m_document, path);
    if (result == 0)
        RefreshCaches();
    return result;
}

// Follows the same rules as SaveAs: 0 is success, and a failed save leaves the caches as they
// were.
int FolvaneEngine::SaveIncrementalUpdates(const char* path)
{
    auto lock = Lock();
    const int result = FOLVANE_SaveDocIncrementalUpdates(m_document, path);
    if (result == 0)
        RefreshCaches();
    return result;
}

// The method, permissions and passwords go to the engine unchecked, and its code comes back
// unchanged with 0 as success.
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

// A version that never waits. It returns false only when another thread holds the engine lock;
// true means the lock was free, even if no document was open and nothing had to be released.
bool FolvaneEngine::TryReleaseViewCaches()
{
    std::unique_lock<std::mutex> lock;
    // Without m_threadSafe there is no mutex to try, so the lock stays empty and the call goes
    // straight on.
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

// Returns the engine's answer unchanged. It does not fill the caches, so a document that opened
// without pages still shows none until FinishLoading is called.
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

// An undo can bring back or remove pages and change sizes, so the caches are rebuilt before the
// lock is released. This happens whether or not anything was undone. The returned holder takes
// over the handle that describes the step.
UndoInfoHolder FolvaneEngine::Undo()
{
    auto lock = Lock();
    UndoInfoHolder info(FOLVANE_Undo(m_document));
    RefreshCaches();
    return info;
}

// Mirrors Undo, including the cache refresh under the same lock.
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
    // The count comes from the cached list and needs no engine call, so it is 0 when no document
    // is open. It can change after a read through the last page, when the claimed number of pages
    // is replaced by the number found.
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    return static_cast<int>(m_pageSizes.size());
}

// Pages with an index below this number are answered by GetPageSize from the cache at once. A page
// at or above it makes that call read all remaining pages.
int FolvaneEngine::GetKnownPageSizeCount() const
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    return static_cast<int>(m_sizesRead);
}

// Lets a caller fill the list in steps instead of all at once. The sign test is needed because a
// negative index converted to size_t would become huge and read every page.
void FolvaneEngine::ReadPageSizesThrough(int index)
{
    if (index >= 0)
        ReadSizesThrough(static_cast<size_t>(index));
}

// Returns 0 by 0 for an index outside the list. A page whose size is not known yet triggers a read
// of all the others: asking for page 300 of 1000 right after opening reads pages 256 to 999. That
// path takes the engine lock, so code already holding it must not call this for an unread page.
FOLVANE_SIZE_s FolvaneEngine::GetPageSize(int index) const
{
    {
        // This scope ends before the read below, because ReadSizesThrough takes the engine lock
        // and then this same mutex. Keeping it held would block this thread on itself and reverse
        // the lock order.
        std::lock_guard<std::mutex> cache(m_cacheMutex);
        if (index < 0 || static_cast<size_t>(index) >= m_pageSizes.size())
            return FOLVANE_SIZE_s{0, 0};
        if (static_cast<size_t>(index) < m_sizesRead)
            return m_pageSizes[static_cast<size_t>(index)];
    }
    // The cache is the facade's own: filling it changes nothing the caller sees but the time.
    const_cast<FolvaneEngine*>(this)->ReadRemainingPageSizes();
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    // The upper bound is tested again because reading to the end can shorten the list to the pages
    // actually found. A negative index was already turned away above.
    if (static_cast<size_t>(index) >= m_pageSizes.size())
        return FOLVANE_SIZE_s{0, 0};
    return m_pageSizes[static_cast<size_t>(index)];
}

// Returns a copy made under the mutex, so the caller's string is unaffected by a later close. It
// is empty for documents loaded from memory or newly created.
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

// Answers from the copy read at loading time, without an engine call. The date keys 6 and 7 and
// unknown keys have no text and give an empty string, which looks the same as an entry without
// content.
std::string FolvaneEngine::GetDocInformation(int key) const
{
    std::lock_guard<std::mutex> cache(m_cacheMutex);
    const std::string* text = m_docInfo.Text(key);
    return text ? *text : std::string();
}

// An unknown key gives the same all-zero date as an entry the document does not have.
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
    // Most of the methods from here on follow one pattern: take the engine lock, make one engine
    // call, and translate its answer. The lock is held until the result is formed, and each method
    // is a separate step, so another thread may change the document between two calls.
    auto lock = Lock();
    return FOLVANE_IsPageLoaded(m_document, page) == 1;
}

bool FolvaneEngine::IsPageDirty(int page)
{
    auto lock = Lock();
    return FOLVANE_IsPageDirty(m_document, page) == 1;
}

// Does not touch the cached page sizes; the flag only tells the engine which way to close the
// page.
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

// This is the engine's rotation code as a plain number, with no conversion to degrees.
// RenderPageBitmap, in contrast, expects degrees.
int FolvaneEngine::GetPageRotate(int page)
{
    auto lock = Lock();
    return static_cast<int>(FOLVANE_GetPageRotate(m_document, page));
}

// The engine lock is held for the whole rendering, so other locking calls wait, while the Try
// methods return false and cached values stay readable. The holder takes over the bitmap handle
// the engine returns. An angle that is not a multiple of 90 renders without rotation.
BitmapHolder FolvaneEngine::RenderPageBitmap(int page, FOLVANE_BITMAP_FORMAT format, float scale, int degrees,
                                             const FOLVANE_DEVICE_RECT_F_s* clip, int flags,
                                             FOLVANE_RENDER_CLIENT_s* client)
{
    const FOLVANE_PAGE_ROTATE rotation = RotationCode(degrees);
    auto lock = Lock();
    return BitmapHolder(FOLVANE_RenderPageBitmap(m_document, page, format, scale, rotation, clip, flags, client));
}

// Runs an edit that affects the size of one page and then updates just that entry of the list, so
// sizes read for other pages are kept. Any answer but 1 leaves the cache alone. The edit runs with
// the engine lock held and so must call the engine directly.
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

// Runs an edit that can change the number, order or size of several pages. Deleting page 3, for
// instance, moves every later page down by one, so single entries cannot be patched and the whole
// list is read anew. Sizes past the first 256 become unknown again.
template <typename Edit>
bool FolvaneEngine::StructureEdit(Edit&& edit)
{
    auto lock = Lock();
    if (edit() != 1)
        return false;
    // The answer of the reload is ignored on purpose of the return value: it tells whether pages
    // remain, while this method reports whether the edit succeeded.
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

// Rotation goes through the full reload too, so any page size the engine reports differently after
// the turn is picked up.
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
        // Any nonzero flag becomes 1, while both point arrays and their counts are passed on
        // without a check.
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
// Page text

PageTextHolder FolvaneEngine::CreatePageTextUnlocked(int page)
{
    // Takes no lock itself, because GetPageText calls it while already holding the engine lock.
    return PageTextHolder(FOLVANE_CreatePageText(m_document, page));
}

PageTextHolder FolvaneEngine::CreatePageText(int page)
{
    auto lock = Lock();
    return CreatePageTextUnlocked(page);
}

std::vector<std::vector<FOLVANE_PAGE_TEXT_GLYPH_s>> FolvaneEngine::GetPageText(int page)
{
    using Line = std::vector<FOLVANE_PAGE_TEXT_GLYPH_s>;
    std::vector<Line> lines;
    auto lock = Lock();
    // Declared after the lock, so it is destroyed first: the text handle is released while the
    // engine lock is still held, on the early returns as well.
    PageTextHolder text = CreatePageTextUnlocked(page);
    if (!text)
        return lines;
    const int32_t count = FOLVANE_GetPageTextLineCount(text.Get());
    // The limit is applied to the memory of the outer vector before it is allocated. Each line's
    // glyph count is tested separately below.
    if (count <= 0 || static_cast<size_t>(count) > kMaxResultBytes / sizeof(Line))
        return lines;
    // All lines exist from the start, so the position in the result equals the engine's line
    // number. A line that is skipped for having no glyphs, or too many, stays as an empty vector.
    lines.resize(static_cast<size_t>(count));
    for (int32_t line = 0; line < count; ++line) {
        const int32_t glyphs = FOLVANE_GetPageTextLineGlyphCount(text.Get(), line);
        if (glyphs <= 0 || static_cast<size_t>(glyphs) > kMaxResultBytes / sizeof(FOLVANE_PAGE_TEXT_GLYPH_s))
            continue;
        Line& out = lines[static_cast<size_t>(line)];
        out.reserve(static_cast<size_t>(glyphs));
        for (int32_t glyph = 0; glyph < glyphs; ++glyph) {
            FOLVANE_PAGE_TEXT_GLYPH_s record{};
            // A glyph the engine cannot deliver is left out rather than stored as zeros. Positions
            // within a line can therefore be lower than the engine's glyph numbers.
            if (FOLVANE_GetPageTextGlyph(text.Get(), line, glyph, &record) == 1)
                out.push_back(record);
        }
    }
    return lines;
}

bool FolvaneEngine::GetPageElementAtPos(int page, FOLVANE_POINT_s point, FOLVANE_PAGE_ELEMENT_s* element)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetPageElementAtPos(m_document, page, &point, element));
}

// For callers that must not wait. False means either that nothing was found or that the engine
// lock was taken, and the two cannot be told apart, so a false answer is no proof of an empty
// spot.
bool FolvaneEngine::TryGetPageElementAtPos(int page, FOLVANE_POINT_s point, FOLVANE_PAGE_ELEMENT_s* element)
{
    std::unique_lock<std::mutex> lock;
    if (m_threadSafe) {
        lock = std::unique_lock<std::mutex>(m_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
    }
    return Flag(FOLVANE_GetPageElementAtPos(m_document, page, &point, element));
}

// ---------------------------------------------------------------------------------------------
// Outlines

bool FolvaneEngine::HasOutlines()
{
    // Asking builds the outline tree, which an edit on another thread may be changing.
    auto lock = Lock();
    return Flag(FOLVANE_HasOutlines(m_document));
}

bool FolvaneEngine::GetFirstOutlineItemId(FOLVANE_OBJECT_ID_s* id)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetFirstOutlineItemId(m_document, id));
}

bool FolvaneEngine::GetOutlineItemFamily(const FOLVANE_OBJECT_ID_s* id, FOLVANE_OUTLINE_FAMILY_s* family)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetOutlineItemFamily(m_document, id, family));
}

// The title is passed as a C string, so text after an embedded zero byte does not reach the
// engine. The place record is not const, so the engine may write to it, unlike in MoveOutlineItem.
bool FolvaneEngine::AddOutlineItem(FOLVANE_OUTLINE_FAMILY_s* place, const std::string& title, folvane_action action,
                                   const FOLVANE_OUTLINE_STYLE_s* style)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddOutlineItem(m_document, place, title.c_str(), action, style));
}

bool FolvaneEngine::DeleteOutlineItem(const FOLVANE_OBJECT_ID_s* id)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteOutlineItem(m_document, id));
}

bool FolvaneEngine::DeleteAllOutlineItems()
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteAllOutlineItems(m_document));
}

bool FolvaneEngine::MoveOutlineItem(const FOLVANE_OBJECT_ID_s* id, const FOLVANE_OUTLINE_FAMILY_s* place)
{
    auto lock = Lock();
    return Flag(FOLVANE_MoveOutlineItem(m_document, id, place));
}

// The length query and the copy run under one lock, so the title cannot change between them. The
// other text getters that read the document rely on the same rule.
std::string FolvaneEngine::GetOutlineItemTitle(const FOLVANE_OBJECT_ID_s* id)
{
    auto lock = Lock();
    return SizeThenFill(
        [&](char* buffer, uint32_t size) { return FOLVANE_GetOutlineItemTitle(m_document, id, buffer, size); });
}

bool FolvaneEngine::UpdateOutlineItemTitle(const FOLVANE_OBJECT_ID_s* id, const std::string& title)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateOutlineItemTitle(m_document, id, title.c_str()));
}

ActionHolder FolvaneEngine::GetOutlineItemAction(const FOLVANE_OBJECT_ID_s* id)
{
    auto lock = Lock();
    return ActionHolder(FOLVANE_GetOutlineItemAction(m_document, id));
}

// The action handle is passed on as it is; this method neither keeps nor releases it.
bool FolvaneEngine::UpdateOutlineItemAction(const FOLVANE_OBJECT_ID_s* id, folvane_action action)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateOutlineItemAction(m_document, id, action));
}

bool FolvaneEngine::GetOutlineItemStyle(const FOLVANE_OBJECT_ID_s* id, FOLVANE_OUTLINE_STYLE_s* style)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetOutlineItemStyle(m_document, id, style));
}

bool FolvaneEngine::UpdateOutlineItemStyle(const FOLVANE_OBJECT_ID_s* id, const FOLVANE_OUTLINE_STYLE_s* style)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateOutlineItemStyle(m_document, id, style));
}

// ---------------------------------------------------------------------------------------------
// Attachments

bool FolvaneEngine::GetAttachmentInfo(const FOLVANE_OBJECT_ID_s* id, FOLVANE_ATTACHMENT_INFO_s* info)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetAttachmentInfo(m_document, id, info));
}

std::vector<FOLVANE_ATTACHMENT_INFO_s> FolvaneEngine::GetAttachmentInfoList()
{
    auto lock = Lock();
    // The unsigned test means that a negative answer is caught by the size limit and gives an
    // empty list.
    return CountThenFill<FOLVANE_ATTACHMENT_INFO_s>(CountTest::Unsigned,
                                                     [&](FOLVANE_ATTACHMENT_INFO_s* array, uint32_t capacity) {
                                                         return FOLVANE_GetAttachmentInfoList(m_document, array,
                                                                                              capacity);
                                                     });
}

std::string FolvaneEngine::GetAttachmentName(const FOLVANE_OBJECT_ID_s* id)
{
    auto lock = Lock();
    return SizeThenFill(
        [&](char* buffer, uint32_t size) { return FOLVANE_GetAttachmentName(m_document, id, buffer, size); });
}

std::string FolvaneEngine::GetAttachmentDescription(const FOLVANE_OBJECT_ID_s* id)
{
    auto lock = Lock();
    return SizeThenFill(
        [&](char* buffer, uint32_t size) { return FOLVANE_GetAttachmentDescription(m_document, id, buffer, size); });
}

bool FolvaneEngine::SetAttachmentDescription(const FOLVANE_OBJECT_ID_s* id, const std::string& text)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetAttachmentDescription(m_document, id, text.c_str()));
}

// Attachment data may contain zero bytes, where SizeThenFill would cut it off, so it goes into a
// buffer the caller provides. The engine's number is returned unchanged. Two calls in a row take
// the lock separately, so the attachment can change between them on another thread.
unsigned int FolvaneEngine::GetAttachmentData(const FOLVANE_OBJECT_ID_s* id, void* buffer, unsigned int capacity)
{
    auto lock = Lock();
    return FOLVANE_GetAttachmentData(m_document, id, buffer, capacity);
}

bool FolvaneEngine::SaveAttachmentToFile(const FOLVANE_OBJECT_ID_s* id, const std::string& path)
{
    auto lock = Lock();
    return Flag(FOLVANE_SaveAttachmentToFile(m_document, id, path.c_str()));
}

bool FolvaneEngine::AddAttachment(const std::string& path, const std::string& name, const std::string& description,
                                  FOLVANE_OBJECT_ID_s* id)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddAttachment(m_document, path.c_str(), name.c_str(), description.c_str(), id));
}

bool FolvaneEngine::DeleteAttachment(const FOLVANE_OBJECT_ID_s* id)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteAttachment(m_document, id));
}

// ---------------------------------------------------------------------------------------------
// Links

bool FolvaneEngine::GetLinkInfo(int page, const FOLVANE_OBJECT_ID_s* link, FOLVANE_LINK_INFO_s* info)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetLinkInfo(m_document, page, link, info));
}

std::vector<FOLVANE_LINK_INFO_s> FolvaneEngine::GetLinkInfoList(int page)
{
    auto lock = Lock();
    // Counted with the signed test, so a negative answer for the page means no links.
    return CountThenFill<FOLVANE_LINK_INFO_s>(CountTest::Signed, [&](FOLVANE_LINK_INFO_s* array, uint32_t capacity) {
        return FOLVANE_GetLinkInfoList(m_document, page, array, capacity);
    });
}

ActionHolder FolvaneEngine::GetLinkAction(int page, const FOLVANE_OBJECT_ID_s* link)
{
    auto lock = Lock();
    return ActionHolder(FOLVANE_GetLinkAction(m_document, page, link));
}

bool FolvaneEngine::UpdateLink(int page, const FOLVANE_OBJECT_ID_s* link, const FOLVANE_LINK_INFO_s* info,
                               folvane_action action)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateLink(m_document, page, link, info, action));
}

// The engine's success flag is not returned. The id starts out zeroed, so it stays zero if the
// engine writes none.
FOLVANE_OBJECT_ID_s FolvaneEngine::AddLink(int page, const FOLVANE_LINK_INFO_s* info, folvane_action action)
{
    FOLVANE_OBJECT_ID_s id{};
    auto lock = Lock();
    FOLVANE_AddLink(m_document, page, info, action, &id);
    return id;
}

bool FolvaneEngine::DeleteLink(int page, const FOLVANE_OBJECT_ID_s* link)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteLink(m_document, page, link));
}

// Returns false when the link has no action handle. A null action pointer is allowed and turns the
// call into a plain test for existence. The lock is taken inside GetLinkAction, so this method
// must not be called with it held.
bool FolvaneEngine::ReadLinkAction(int page, const FOLVANE_OBJECT_ID_s& link, LinkAction* action)
{
    // The handle is the caller's own copy: reading it needs no lock.
    ActionHolder handle = GetLinkAction(page, &link);
    if (!handle)
        return false;
    if (action) {
        *action = LinkAction();
        // The record was reset just before, so nothing from an earlier link remains. The
        // destination is meaningful only if hasDestination is true, and the two texts are empty
        // when the engine has none to give.
        action->kind = FOLVANE_GetActionType(handle.Get());
        action->hasDestination = FOLVANE_GetActionDestination(handle.Get(), &action->destination) == 1;
        action->url = SizeThenFill(
            [&](char* buffer, uint32_t size) { return FOLVANE_GetActionUrl(handle.Get(), buffer, size); });
        action->namedAction = SizeThenFill(
            [&](char* buffer, uint32_t size) { return FOLVANE_GetNamedAction(handle.Get(), buffer, size); });
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Images

int FolvaneEngine::GetImageCount(int page)
{
    auto lock = Lock();
    return FOLVANE_GetImageCount(m_document, page);
}

// The result stays 0 when the engine writes no id, since its return value is not looked at. The
// same holds for GetImageIdAtPos and the two methods that add an image. The cast to unsigned keeps
// the bits of the engine's signed id.
unsigned int FolvaneEngine::GetImageIdByIndex(int page, int index)
{
    int32_t id = 0;
    auto lock = Lock();
    FOLVANE_GetImageIdByIndex(m_document, page, index, &id);
    return static_cast<unsigned int>(id);
}

FOLVANE_OBJECT_ID_s FolvaneEngine::GetImageObjectId(int page, const unsigned int* imageId)
{
    FOLVANE_OBJECT_ID_s id{};
    auto lock = Lock();
    FOLVANE_GetImageObjectId(m_document, page, imageId, &id);
    return id;
}

unsigned int FolvaneEngine::GetImageIdAtPos(int page, FOLVANE_POINT_s* point)
{
    int32_t id = 0;
    auto lock = Lock();
    FOLVANE_GetImageIdAtPos(m_document, page, point, &id);
    return static_cast<unsigned int>(id);
}

// If the engine writes nothing, the caller gets an all-zero rectangle and no other sign of
// failure.
FOLVANE_DEVICE_RECT_F_s FolvaneEngine::GetImageRect(int page, const unsigned int* imageId)
{
    FOLVANE_DEVICE_RECT_F_s rect{};
    auto lock = Lock();
    FOLVANE_GetImageRect(m_document, page, imageId, &rect);
    return rect;
}

FOLVANE_MATRIX_s FolvaneEngine::GetImageMatrix(int page, const unsigned int* imageId)
{
    // Starts as the identity matrix, so an image for which the engine writes nothing is reported
    // as not scaled, turned or moved. The inner scope releases the lock before the record is built
    // from the local copy.
    float m[6] = {1, 0, 0, 1, 0, 0};
    {
        auto lock = Lock();
        FOLVANE_GetImageMatrix(m_document, page, imageId, m);
    }
    return FOLVANE_MATRIX_s{m[0], m[1], m[2], m[3], m[4], m[5]};
}

float FolvaneEngine::GetImageOpacity(int page, const unsigned int* imageId)
{
    // Fully opaque is the answer when the engine gives none.
    float opacity = 1.0f;
    auto lock = Lock();
    FOLVANE_GetImageOpacity(m_document, page, imageId, &opacity);
    return opacity;
}

BitmapHolder FolvaneEngine::GetImageBitmap(int page, const unsigned int* imageId)
{
    auto lock = Lock();
    return BitmapHolder(FOLVANE_GetImageBitmap(m_document, page, imageId));
}

BitmapHolder FolvaneEngine::GetImageRenderedBitmap(int page, const unsigned int* imageId)
{
    auto lock = Lock();
    // Whatever the engine answers, this is no bitmap the caller may own.
    BitmapHolder discarded(FOLVANE_GetImageRenderedBitmap(m_document, page, imageId));
    return BitmapHolder();
}

FOLVANE_DEVICE_SIZE_s FolvaneEngine::GetImagePixelSize(int page, const unsigned int* imageId)
{
    // A size of 0 by 0 remains when the engine does not fill the array.
    int32_t size[2] = {0, 0};
    {
        auto lock = Lock();
        FOLVANE_GetImagePixelSize(m_document, page, imageId, size);
    }
    return FOLVANE_DEVICE_SIZE_s{size[0], size[1]};
}

unsigned int FolvaneEngine::AddImage(int page, folvane_bitmap bitmap, const FOLVANE_DEVICE_RECT_F_s* rect)
{
    int32_t id = 0;
    auto lock = Lock();
    FOLVANE_AddImage(m_document, page, bitmap, rect, &id);
    return static_cast<unsigned int>(id);
}

unsigned int FolvaneEngine::AddImageFromFile(int page, const std::string& path, const FOLVANE_DEVICE_RECT_F_s* rect)
{
    int32_t id = 0;
    auto lock = Lock();
    FOLVANE_AddImageFromFile(m_document, page, path.c_str(), rect, &id);
    return static_cast<unsigned int>(id);
}

bool FolvaneEngine::DeleteImage(int page, const unsigned int* imageId)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteImage(m_document, page, imageId));
}

bool FolvaneEngine::ReplaceImage(int page, const unsigned int* imageId, folvane_bitmap bitmap)
{
    auto lock = Lock();
    // This call and the one that replaces from a file report success as 0, so they must not use
    // Flag, which would turn success into false.
    return FOLVANE_ReplaceImage(m_document, page, imageId, bitmap) == 0;
}

bool FolvaneEngine::ReplaceImageFromFile(int page, const unsigned int* imageId, const std::string& path)
{
    auto lock = Lock();
    return FOLVANE_ReplaceImageFromFile(m_document, page, imageId, path.c_str()) == 0;
}

bool FolvaneEngine::RotateImage(int page, const unsigned int* imageId, float angle)
{
    auto lock = Lock();
    return Flag(FOLVANE_RotateImage(m_document, page, imageId, angle));
}

bool FolvaneEngine::FlipImage(int page, const unsigned int* imageId, int horizontal, int vertical)
{
    auto lock = Lock();
    return Flag(FOLVANE_FlipImage(m_document, page, imageId, horizontal, vertical));
}

bool FolvaneEngine::SetImageRect(int page, const unsigned int* imageId, const FOLVANE_DEVICE_RECT_F_s* rect)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetImageRect(m_document, page, imageId, rect));
}

bool FolvaneEngine::SetImageOpacity(int page, const unsigned int* imageId, float opacity)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetImageOpacity(m_document, page, imageId, opacity));
}

bool FolvaneEngine::SetImageTopBottom(int page, const unsigned int* imageId, bool top)
{
    auto lock = Lock();
    // The choice between top and bottom is one engine call with a 1 or 0, whereas
    // UpdateImageZOrder passes a signed step along.
    return Flag(FOLVANE_SetImageTopBottom(m_document, page, imageId, top ? 1 : 0));
}

bool FolvaneEngine::UpdateImageZOrder(int page, const unsigned int* imageId, int step)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateImageZOrder(m_document, page, imageId, step));
}

bool FolvaneEngine::AddImageObject(int page, const FOLVANE_OBJECT_ID_s* xobject, const FOLVANE_DEVICE_RECT_F_s* rect)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddImageObject(m_document, page, xobject, rect));
}

// Unlike DeleteImage, this names the object by its object id and not by an image id. Any nonzero
// freeObject is passed as 1.
bool FolvaneEngine::DeleteImageObject(int page, const FOLVANE_OBJECT_ID_s* xobject, int freeObject)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteImageObject(m_document, page, xobject, freeObject != 0 ? 1 : 0));
}

bool FolvaneEngine::AddImageObjectInRange(const FOLVANE_PAGE_RANGE_s* range, const FOLVANE_OBJECT_ID_s* xobject,
                                          const FOLVANE_DEVICE_RECT_F_s* rect)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddImageObjectInRange(m_document, range, xobject, rect));
}

// ---------------------------------------------------------------------------------------------
// Comments

int FolvaneEngine::GetCommentCount(int page)
{
    auto lock = Lock();
    return FOLVANE_GetCommentCount(m_document, page);
}

int FolvaneEngine::GetSpecificTypeCommentCount(int page, FOLVANE_COMMENT_TYPE type)
{
    auto lock = Lock();
    return FOLVANE_GetSpecificTypeCommentCount(m_document, page, type);
}

bool FolvaneEngine::GetCommentInfo(int page, const FOLVANE_OBJECT_ID_s* comment, FOLVANE_COMMENT_INFO_s* info)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetCommentInfo(m_document, page, comment, info));
}

// The info record is not const, so the engine may write to it; callers should not assume it is
// unchanged afterwards.
bool FolvaneEngine::AddComment(int page, FOLVANE_COMMENT_INFO_s* info)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddComment(m_document, page, info));
}

bool FolvaneEngine::UpdateComment(int page, FOLVANE_COMMENT_INFO_s* info)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateComment(m_document, page, info));
}

bool FolvaneEngine::DeleteComment(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteComment(m_document, page, comment));
}

// This and the text getters that follow return an empty string both for a missing text and for a
// failed call, because SizeThenFill sees a length of zero in either case.
std::string FolvaneEngine::GetCommentContents(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return SizeThenFill([&](char* buffer, uint32_t size) {
        return FOLVANE_GetCommentContents(m_document, page, comment, buffer, size);
    });
}

std::string FolvaneEngine::GetCommentUserName(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return SizeThenFill([&](char* buffer, uint32_t size) {
        return FOLVANE_GetCommentUserName(m_document, page, comment, buffer, size);
    });
}

std::string FolvaneEngine::GetCommentSubject(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return SizeThenFill([&](char* buffer, uint32_t size) {
        return FOLVANE_GetCommentSubject(m_document, page, comment, buffer, size);
    });
}

std::string FolvaneEngine::GetCommentUniqueName(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return SizeThenFill([&](char* buffer, uint32_t size) {
        return FOLVANE_GetCommentUniqueName(m_document, page, comment, buffer, size);
    });
}

std::string FolvaneEngine::GetCommentFilePath(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return SizeThenFill([&](char* buffer, uint32_t size) {
        return FOLVANE_GetCommentFilePath(m_document, page, comment, buffer, size);
    });
}

std::string FolvaneEngine::GetCommentReplyContents(int page, const FOLVANE_OBJECT_ID_s* reply)
{
    auto lock = Lock();
    return SizeThenFill([&](char* buffer, uint32_t size) {
        return FOLVANE_GetCommentReplyContents(m_document, page, reply, buffer, size);
    });
}

std::string FolvaneEngine::GetCommentReplyUserName(int page, const FOLVANE_OBJECT_ID_s* reply)
{
    auto lock = Lock();
    return SizeThenFill([&](char* buffer, uint32_t size) {
        return FOLVANE_GetCommentReplyUserName(m_document, page, reply, buffer, size);
    });
}

bool FolvaneEngine::AddCommentTextReply(int page, const FOLVANE_OBJECT_ID_s* comment,
                                        FOLVANE_COMMENT_REPLY_INFO_s* reply)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddCommentTextReply(m_document, page, comment, reply));
}

// Contents and author are replaced in one call. Both travel as C strings and so end at their first
// zero byte.
bool FolvaneEngine::UpdateCommentTextReply(int page, const FOLVANE_OBJECT_ID_s* reply, const std::string& contents,
                                           const std::string& author)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateCommentTextReply(m_document, page, reply, contents.c_str(), author.c_str()));
}

bool FolvaneEngine::DeleteCommentTextReply(int page, const FOLVANE_OBJECT_ID_s* reply)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteCommentTextReply(m_document, page, reply));
}

bool FolvaneEngine::AddCommentStateReply(int page, const FOLVANE_OBJECT_ID_s* comment,
                                         FOLVANE_COMMENT_REPLY_INFO_s* reply)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddCommentStateReply(m_document, page, comment, reply));
}

bool FolvaneEngine::DeleteCommentStateReply(int page, const FOLVANE_OBJECT_ID_s* reply)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteCommentStateReply(m_document, page, reply));
}

bool FolvaneEngine::GetCommentReplyInfo(int page, const FOLVANE_OBJECT_ID_s* reply, FOLVANE_COMMENT_REPLY_INFO_s* info)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetCommentReplyInfo(m_document, page, reply, info));
}

bool FolvaneEngine::GetCommentCursor(int page, FOLVANE_TEXT_CURSOR_s* cursor)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetCommentCursor(m_document, page, cursor));
}

bool FolvaneEngine::SetCommentFocus(int page, const FOLVANE_OBJECT_ID_s* comment, const FOLVANE_POINT_s* point)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentFocus(m_document, page, comment, point));
}

bool FolvaneEngine::KillCommentFocus(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return Flag(FOLVANE_KillCommentFocus(m_document, page, comment));
}

bool FolvaneEngine::MoveCommentCursor(int page, const FOLVANE_OBJECT_ID_s* comment, FOLVANE_DIRECTION direction)
{
    auto lock = Lock();
    return Flag(FOLVANE_MoveCommentCursor(m_document, page, comment, direction));
}

// The text comes as an array of code points with an explicit count, so no terminator is needed and
// a zero value does not end it.
bool FolvaneEngine::AddTextLinesInComment(int page, const FOLVANE_OBJECT_ID_s* comment, const int* codePoints,
                                          unsigned int count)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddTextLinesInComment(m_document, page, comment, codePoints, count));
}

bool FolvaneEngine::AddCharInComment(int page, const FOLVANE_OBJECT_ID_s* comment, int codePoint)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddCharInComment(m_document, page, comment, codePoint));
}

// The bool becomes 1 or 0 here, while DeleteCharInTextBlock passes its direction number through as
// given.
bool FolvaneEngine::DeleteCharInComment(int page, const FOLVANE_OBJECT_ID_s* comment, bool forward)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteCharInComment(m_document, page, comment, forward ? 1 : 0));
}

bool FolvaneEngine::UpdateCommentSelection(int page, const FOLVANE_OBJECT_ID_s* comment, const FOLVANE_POINT_s* from,
                                           const FOLVANE_POINT_s* to)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateCommentSelection(m_document, page, comment, from, to));
}

bool FolvaneEngine::DeleteCommentSelection(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteCommentSelection(m_document, page, comment));
}

bool FolvaneEngine::SetCommentFontName(int page, const FOLVANE_OBJECT_ID_s* comment, const std::string& name)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentFontName(m_document, page, comment, name.c_str()));
}

bool FolvaneEngine::SetCommentFontSize(int page, const FOLVANE_OBJECT_ID_s* comment, float size)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentFontSize(m_document, page, comment, size));
}

bool FolvaneEngine::SetCommentFontColor(int page, const FOLVANE_OBJECT_ID_s* comment, const FOLVANE_RGB_s* color)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentFontColor(m_document, page, comment, color));
}

// The style switches for comments take a bool and send exactly 1 or 0. Their counterparts for text
// blocks take an int and forward it unchanged, so the two families do not accept the same range of
// values.
bool FolvaneEngine::SetCommentBold(int page, const FOLVANE_OBJECT_ID_s* comment, bool on)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentBold(m_document, page, comment, on ? 1 : 0));
}

bool FolvaneEngine::SetCommentItalic(int page, const FOLVANE_OBJECT_ID_s* comment, bool on)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentItalic(m_document, page, comment, on ? 1 : 0));
}

bool FolvaneEngine::SetCommentUnderline(int page, const FOLVANE_OBJECT_ID_s* comment, bool on)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentUnderline(m_document, page, comment, on ? 1 : 0));
}

bool FolvaneEngine::SetCommentStrikethrough(int page, const FOLVANE_OBJECT_ID_s* comment, bool on)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentStrikethrough(m_document, page, comment, on ? 1 : 0));
}

bool FolvaneEngine::SetCommentSuperscript(int page, const FOLVANE_OBJECT_ID_s* comment, bool on)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentSuperscript(m_document, page, comment, on ? 1 : 0));
}

bool FolvaneEngine::SetCommentSubscript(int page, const FOLVANE_OBJECT_ID_s* comment, bool on)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentSubscript(m_document, page, comment, on ? 1 : 0));
}

bool FolvaneEngine::SetCommentCharScale(int page, const FOLVANE_OBJECT_ID_s* comment, float scale)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentCharScale(m_document, page, comment, scale));
}

bool FolvaneEngine::SetCommentCharSpacing(int page, const FOLVANE_OBJECT_ID_s* comment, float spacing)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentCharSpacing(m_document, page, comment, spacing));
}

bool FolvaneEngine::SetCommentAlignment(int page, const FOLVANE_OBJECT_ID_s* comment, FOLVANE_TEXT_ALIGNMENT alignment)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentAlignment(m_document, page, comment, alignment));
}

bool FolvaneEngine::SetCommentLineGap(int page, const FOLVANE_OBJECT_ID_s* comment, float gap)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentLineGap(m_document, page, comment, gap));
}

bool FolvaneEngine::SetCommentParagraphGap(int page, const FOLVANE_OBJECT_ID_s* comment, float gap)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetCommentParagraphGap(m_document, page, comment, gap));
}

bool FolvaneEngine::ApplyRedactComment(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return Flag(FOLVANE_ApplyRedactComment(m_document, page, comment));
}

bool FolvaneEngine::ApplyAllRedactComments(int page)
{
    auto lock = Lock();
    return Flag(FOLVANE_ApplyAllRedactComments(m_document, page));
}

// ---------------------------------------------------------------------------------------------
// Text blocks

bool FolvaneEngine::GetTextBlockRectByIndex(int page, int block, FOLVANE_DEVICE_RECT_F_s* rect)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetTextBlockRectByIndex(m_document, page, block, rect));
}

bool FolvaneEngine::GetTextBlockIndexAtPos(int page, const FOLVANE_POINT_s* point, int* block)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetTextBlockIndexAtPos(m_document, page, point, block));
}

// False stands for every answer other than 1, so a failed call looks the same as a block that has
// text.
bool FolvaneEngine::IsTextBlockEmpty(int page, int block)
{
    auto lock = Lock();
    return Flag(FOLVANE_IsTextBlockEmpty(m_document, page, block));
}

bool FolvaneEngine::AddTextBlockAtPos(int page, const FOLVANE_POINT_s* point, const FOLVANE_TEXT_STYLE_s* style,
                                      int* block)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddTextBlockAtPos(m_document, page, point, style, block));
}

bool FolvaneEngine::DeleteTextBlock(int page, int block)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteTextBlock(m_document, page, block));
}

bool FolvaneEngine::UpdateTextBlockRect(int page, const FOLVANE_DEVICE_RECT_F_s* rect)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateTextBlockRect(m_document, page, rect));
}

bool FolvaneEngine::GetTextBlockCursor(int page, FOLVANE_TEXT_CURSOR_s* cursor)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetTextBlockCursor(m_document, page, cursor));
}

// The setters for font, style and spacing further down name a page but no block. Which text they
// act on is therefore decided by state the engine holds, and the order of calls matters.
bool FolvaneEngine::SetTextBlockFocus(int page, const FOLVANE_POINT_s* point)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockFocus(m_document, page, point));
}

bool FolvaneEngine::KillTextBlockFocus(int page, int block, int keepCursor)
{
    auto lock = Lock();
    return Flag(FOLVANE_KillTextBlockFocus(m_document, page, block, keepCursor));
}

bool FolvaneEngine::MoveTextBlockCursor(int page, FOLVANE_DIRECTION direction)
{
    auto lock = Lock();
    // The engine call for text blocks takes the direction as a plain 32-bit number, hence the cast
    // that the comment version does without.
    return Flag(FOLVANE_MoveTextBlockCursor(m_document, page, static_cast<int32_t>(direction)));
}

bool FolvaneEngine::AddTextLinesInTextBlock(int page, const int* codePoints, unsigned int count)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddTextLinesInTextBlock(m_document, page, codePoints, count));
}

bool FolvaneEngine::AddCharInTextBlock(int page, int codePoint)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddCharInTextBlock(m_document, page, codePoint));
}

bool FolvaneEngine::DeleteCharInTextBlock(int page, int direction)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteCharInTextBlock(m_document, page, direction));
}

bool FolvaneEngine::SetTextBlockFontName(int page, const std::string& name)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockFontName(m_document, page, name.c_str()));
}

bool FolvaneEngine::SetTextBlockFontSize(int page, float size)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockFontSize(m_document, page, size));
}

bool FolvaneEngine::SetTextBlockFontColor(int page, const FOLVANE_RGB_s* color)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockFontColor(m_document, page, color));
}

bool FolvaneEngine::SetTextBlockBold(int page, int on)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockBold(m_document, page, on));
}

bool FolvaneEngine::SetTextBlockItalic(int page, int on)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockItalic(m_document, page, on));
}

bool FolvaneEngine::SetTextBlockUnderline(int page, int on)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockUnderline(m_document, page, on));
}

bool FolvaneEngine::SetTextBlockStrikethrough(int page, int on)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockStrikethrough(m_document, page, on));
}

bool FolvaneEngine::SetTextBlockSuperscript(int page, int on)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockSuperscript(m_document, page, on));
}

bool FolvaneEngine::SetTextBlockSubscript(int page, int on)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockSubscript(m_document, page, on));
}

bool FolvaneEngine::SetTextBlockCharScale(int page, float scale)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockCharScale(m_document, page, scale));
}

bool FolvaneEngine::SetTextBlockCharSpacing(int page, float spacing)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockCharSpacing(m_document, page, spacing));
}

bool FolvaneEngine::UpdateTextBlockIndent(int page, float delta)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateTextBlockIndent(m_document, page, delta));
}

bool FolvaneEngine::SetTextBlockAlignment(int page, FOLVANE_TEXT_ALIGNMENT alignment)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockAlignment(m_document, page, static_cast<int32_t>(alignment)));
}

bool FolvaneEngine::SetTextBlockLineGap(int page, float gap)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockLineGap(m_document, page, gap));
}

bool FolvaneEngine::SetTextBlockParagraphGap(int page, float gap)
{
    auto lock = Lock();
    return Flag(FOLVANE_SetTextBlockParagraphGap(m_document, page, gap));
}

int FolvaneEngine::GetTextBlockSelectionLineCount(int page)
{
    auto lock = Lock();
    return FOLVANE_GetTextBlockSelectionLineCount(m_document, page);
}

bool FolvaneEngine::GetTextBlockSelectionLineRect(int page, int line, FOLVANE_DEVICE_RECT_F_s* rect)
{
    auto lock = Lock();
    return Flag(FOLVANE_GetTextBlockSelectionLineRect(m_document, page, line, rect));
}

bool FolvaneEngine::UpdateTextBlockSelectionAtPos(int page, const FOLVANE_POINT_s* point)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateTextBlockSelectionAtPos(m_document, page, point));
}

bool FolvaneEngine::UpdateTextBlockSelection(int page, const FOLVANE_POINT_s* from, const FOLVANE_POINT_s* to)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateTextBlockSelection(m_document, page, from, to));
}

bool FolvaneEngine::DeleteTextBlockSelection(int page)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteTextBlockSelection(m_document, page));
}

bool FolvaneEngine::FindTextInTextBlock(int page, const int* codePoints, unsigned int count,
                                        const FOLVANE_TEXT_FIND_OPTIONS_s* options)
{
    auto lock = Lock();
    return Flag(FOLVANE_FindTextInTextBlock(m_document, page, codePoints, count, options));
}

bool FolvaneEngine::ReplaceTextInTextBlock(int page, const int* codePoints, unsigned int count)
{
    auto lock = Lock();
    return Flag(FOLVANE_ReplaceTextInTextBlock(m_document, page, codePoints, count));
}

// Returns the engine's number unchanged and not a success flag, so a caller has to handle values
// other than 0 and 1 itself.
int FolvaneEngine::ReplaceAllTextInTextBlock(int page, const int* find, unsigned int findCount,
                                             const int* replacement, unsigned int replacementCount,
                                             const FOLVANE_TEXT_FIND_OPTIONS_s* options)
{
    auto lock = Lock();
    return FOLVANE_ReplaceAllTextInTextBlock(m_document, page, find, findCount, replacement, replacementCount, options);
}

FOLVANE_TEXT_BLOCK_GRANULARITY FolvaneEngine::GetTextBlockGranularity()
{
    auto lock = Lock();
    return static_cast<FOLVANE_TEXT_BLOCK_GRANULARITY>(FOLVANE_GetTextBlockGranularity(m_document));
}

void FolvaneEngine::SetTextBlockGranularity(FOLVANE_TEXT_BLOCK_GRANULARITY granularity)
{
    // Re-segments the loaded pages and clears the undo history: never beside another call.
    auto lock = Lock();
    FOLVANE_SetTextBlockGranularity(m_document, static_cast<int32_t>(granularity));
}

// The order of the rectangles is the order the engine writes them in, and an entry it does not
// write stays all zero.
std::vector<FOLVANE_DEVICE_RECT_F_s> FolvaneEngine::GetTextBlockRectList(int page)
{
    auto lock = Lock();
    return CountThenFill<FOLVANE_DEVICE_RECT_F_s>(CountTest::Unsigned,
                                                   [&](FOLVANE_DEVICE_RECT_F_s* array, uint32_t capacity) {
                                                       return FOLVANE_GetTextBlockRectList(m_document, page, array,
                                                                                           capacity);
                                                   });
}

// Gives the code points as plain integers. The vector has the length of the engine's first answer,
// with no terminator added or removed.
std::vector<int> FolvaneEngine::GetTextBlockSelectionLineUnicodeList(int page, int line)
{
    auto lock = Lock();
    return CountThenFill<int>(CountTest::Signed, [&](int* array, uint32_t capacity) {
        return FOLVANE_GetTextBlockSelectionLineUnicode(m_document, page, line, array, capacity);
    });
}

// ---------------------------------------------------------------------------------------------
// Comment lists

std::vector<FOLVANE_COMMENT_INFO_s> FolvaneEngine::GetCommentInfoList(int page)
{
    auto lock = Lock();
    return CountThenFill<FOLVANE_COMMENT_INFO_s>(CountTest::Signed,
                                                  [&](FOLVANE_COMMENT_INFO_s* array, uint32_t capacity) {
                                                      return FOLVANE_GetCommentInfoList(m_document, page, array,
                                                                                        capacity);
                                                  });
}

// The type filter is applied by the engine in both the counting and the filling call, so the count
// already refers to the filtered list.
std::vector<FOLVANE_COMMENT_INFO_s> FolvaneEngine::GetSpecificTypeCommentInfoList(int page, FOLVANE_COMMENT_TYPE type)
{
    auto lock = Lock();
    return CountThenFill<FOLVANE_COMMENT_INFO_s>(CountTest::Signed,
                                                  [&](FOLVANE_COMMENT_INFO_s* array, uint32_t capacity) {
                                                      return FOLVANE_GetSpecificTypeCommentInfoList(
                                                          m_document, page, type, array, capacity);
                                                  });
}

std::vector<FOLVANE_COMMENT_REPLY_INFO_s> FolvaneEngine::GetCommentTextReplyInfoList(int page,
                                                                                     const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    // Reply lists are counted with the unsigned test, the comment lists above with the signed one.
    // An error gives an empty vector either way.
    return CountThenFill<FOLVANE_COMMENT_REPLY_INFO_s>(
        CountTest::Unsigned, [&](FOLVANE_COMMENT_REPLY_INFO_s* array, uint32_t capacity) {
            return FOLVANE_GetCommentTextReplyInfoList(m_document, page, comment, array, capacity);
        });
}

std::vector<FOLVANE_COMMENT_REPLY_INFO_s>
FolvaneEngine::GetCommentStateReplyInfoList(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return CountThenFill<FOLVANE_COMMENT_REPLY_INFO_s>(
        CountTest::Unsigned, [&](FOLVANE_COMMENT_REPLY_INFO_s* array, uint32_t capacity) {
            return FOLVANE_GetCommentStateReplyInfoList(m_document, page, comment, array, capacity);
        });
}

std::vector<FOLVANE_POINT_s> FolvaneEngine::GetCommentVerticesPoints(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return CountThenFill<FOLVANE_POINT_s>(CountTest::Unsigned, [&](FOLVANE_POINT_s* array, uint32_t capacity) {
        return FOLVANE_GetCommentVerticesPoints(m_document, page, comment, array, capacity);
    });
}

std::vector<FOLVANE_POINT_s> FolvaneEngine::GetCommentQuadPoints(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return CountThenFill<FOLVANE_POINT_s>(CountTest::Unsigned, [&](FOLVANE_POINT_s* array, uint32_t capacity) {
        return FOLVANE_GetCommentQuadPoints(m_document, page, comment, array, capacity);
    });
}

std::vector<FOLVANE_POINT_s> FolvaneEngine::GetCommentCalloutPoints(int page, const FOLVANE_OBJECT_ID_s* comment)
{
    auto lock = Lock();
    return CountThenFill<FOLVANE_POINT_s>(CountTest::Unsigned, [&](FOLVANE_POINT_s* array, uint32_t capacity) {
        return FOLVANE_GetCommentCalloutPoints(m_document, page, comment, array, capacity);
    });
}

std::vector<int> FolvaneEngine::GetCommentSelectionLineUnicodeList(int page, int line)
{
    auto lock = Lock();
    return CountThenFill<int>(CountTest::Signed, [&](int* array, uint32_t capacity) {
        // The capacity is bounded well below INT32_MAX by the result cap.
        return FOLVANE_GetCommentSelectionLineUnicode(m_document, page, line, array, static_cast<int32_t>(capacity));
    });
}

// Asks for the number of lines first and then for each rectangle, all under one lock so that the
// selection cannot change in between. Every line keeps its place: one the engine fails to fill
// stays an all-zero rectangle, and the index still matches the line number.
std::vector<FOLVANE_DEVICE_RECT_F_s> FolvaneEngine::GetCommentSelectionLineRectList(int page)
{
    std::vector<FOLVANE_DEVICE_RECT_F_s> rects;
    auto lock = Lock();
    const int32_t count = FOLVANE_GetCommentSelectionLineCount(m_document, page);
    if (count <= 0 || static_cast<size_t>(count) > kMaxResultBytes / sizeof(FOLVANE_DEVICE_RECT_F_s))
        return rects;
    rects.resize(static_cast<size_t>(count), FOLVANE_DEVICE_RECT_F_s{});
    for (int32_t line = 0; line < count; ++line)
        FOLVANE_GetCommentSelectionLineRect(m_document, page, line, &rects[static_cast<size_t>(line)]);
    return rects;
}

// Reads each stroke as its own counted array under a single lock. Strokes without points are left
// out, so the position in the result is not always the engine's stroke index: strokes with 5, 0
// and 3 points give two vectors, the second of them being stroke 2.
std::vector<std::vector<FOLVANE_POINT_s>> FolvaneEngine::GetCommentInkListArray(int page,
                                                                                const FOLVANE_OBJECT_ID_s* comment)
{
    using Stroke = std::vector<FOLVANE_POINT_s>;
    std::vector<Stroke> strokes;
    auto lock = Lock();
    const int32_t count = FOLVANE_GetCommentInkListCount(m_document, page, comment);
    if (count <= 0 || static_cast<size_t>(count) > kMaxResultBytes / sizeof(Stroke))
        return strokes;
    for (int32_t index = 0; index < count; ++index) {
        Stroke points = CountThenFill<FOLVANE_POINT_s>(CountTest::Unsigned, [&](FOLVANE_POINT_s* array,
                                                                                uint32_t capacity) {
            // The cast to a signed capacity cannot overflow, because CountThenFill has already
            // limited the count to far less than INT32_MAX.
            return FOLVANE_GetCommentInkListPointsByIndex(m_document, page, comment, index, array,
                                                          static_cast<int32_t>(capacity));
        });
        // An empty stroke has no list of its own.
        if (!points.empty())
            strokes.push_back(std::move(points));
    }
    return strokes;
}

// ---------------------------------------------------------------------------------------------
// Page decorations

BackgroundSettingsHolder FolvaneEngine::LoadFirstBackgroundSettings()
{
    auto lock = Lock();
    // The holder takes over the settings handle, so it is released when the returned object goes
    // out of scope. The header, footer and watermark loaders work the same way.
    return BackgroundSettingsHolder(FOLVANE_LoadFirstBackgroundSettings(m_document));
}

// The keepBackup flag belongs together with RestoreBackupBackground, and headers, footers and
// watermarks have the same pair. This class stores no backup of its own and leaves it to the
// engine.
bool FolvaneEngine::DeleteBackground(int page, bool keepBackup)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteBackground(m_document, page, keepBackup ? 1 : 0));
}

bool FolvaneEngine::RestoreBackupBackground(int page)
{
    auto lock = Lock();
    return Flag(FOLVANE_RestoreBackupBackground(m_document, page));
}

bool FolvaneEngine::AddBackground(int page, folvane_background_settings settings, bool replace)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddBackground(m_document, page, settings, replace ? 1 : 0));
}

bool FolvaneEngine::UpdateBackground(int page, folvane_background_settings settings)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateBackground(m_document, page, settings));
}

bool FolvaneEngine::DeleteBackgroundWithSettings(int page, folvane_background_settings settings, bool deleteObjects)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteBackgroundWithSettings(m_document, page, settings, deleteObjects ? 1 : 0));
}

HeaderFooterSettingsHolder FolvaneEngine::LoadFirstHeaderFooterSettings()
{
    auto lock = Lock();
    return HeaderFooterSettingsHolder(FOLVANE_LoadFirstHeaderFooterSettings(m_document));
}

bool FolvaneEngine::DeleteHeaderFooter(int page, bool keepBackup)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteHeaderFooter(m_document, page, keepBackup ? 1 : 0));
}

bool FolvaneEngine::RestoreBackupHeaderFooter(int page)
{
    auto lock = Lock();
    return Flag(FOLVANE_RestoreBackupHeaderFooter(m_document, page));
}

bool FolvaneEngine::AddHeaderFooter(int page, folvane_header_footer_settings settings, bool replace)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddHeaderFooter(m_document, page, settings, replace ? 1 : 0));
}

bool FolvaneEngine::UpdateHeaderFooter(int page, folvane_header_footer_settings settings)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateHeaderFooter(m_document, page, settings));
}

bool FolvaneEngine::DeleteHeaderFooterWithSettings(int page, folvane_header_footer_settings settings)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteHeaderFooterWithSettings(m_document, page, settings));
}

bool FolvaneEngine::HasWatermark(int page)
{
    auto lock = Lock();
    return Flag(FOLVANE_HasWatermark(m_document, page));
}

WatermarkSettingsHolder FolvaneEngine::LoadFirstWatermarkSettings()
{
    auto lock = Lock();
    return WatermarkSettingsHolder(FOLVANE_LoadFirstWatermarkSettings(m_document));
}

bool FolvaneEngine::DeleteWatermark(int page, bool keepBackup)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteWatermark(m_document, page, keepBackup ? 1 : 0));
}

bool FolvaneEngine::RestoreBackupWatermark(int page)
{
    auto lock = Lock();
    return Flag(FOLVANE_RestoreBackupWatermark(m_document, page));
}

bool FolvaneEngine::AddWatermark(int page, folvane_watermark_settings settings, bool replace)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddWatermark(m_document, page, settings, replace ? 1 : 0));
}

// The range version takes replace as an int and reduces any nonzero value to 1, which matches what
// the single-page version sends for its bool.
bool FolvaneEngine::AddWatermarkInRange(const FOLVANE_PAGE_RANGE_s* range, folvane_watermark_settings settings, int replace)
{
    auto lock = Lock();
    return Flag(FOLVANE_AddWatermarkInRange(m_document, range, settings, replace != 0 ? 1 : 0));
}

bool FolvaneEngine::UpdateWatermark(int page, folvane_watermark_settings settings)
{
    auto lock = Lock();
    return Flag(FOLVANE_UpdateWatermark(m_document, page, settings));
}

bool FolvaneEngine::DeleteWatermarkWithSettings(int page, folvane_watermark_settings settings, bool deleteObjects)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteWatermarkWithSettings(m_document, page, settings, deleteObjects ? 1 : 0));
}

bool FolvaneEngine::DeleteAllWatermarks(int page)
{
    auto lock = Lock();
    return Flag(FOLVANE_DeleteAllWatermarks(m_document, page));
}

// ---------------------------------------------------------------------------------------------
// XObjects

namespace {

using XObjCategoriesHolder = FolvaneHandleHolder<folvane_xobj_categories, &FOLVANE_DestroyXObjCategories>;

// Page ids to indices: the engine's own lookup walks the page list for every id, so a category on
// every page of a long document would cost pages x pages. Read once, only when a kept category
// asks for it.
class PageIndexMap {
public:
    // Only stores its arguments; no page is read until the first lookup. It calls the engine
    // without locking, so it must be created and used while the engine lock is held.
    PageIndexMap(folvane_document document, int pageCount) : m_document(document), m_pageCount(pageCount) {}

    // Returns -1 for an id that belongs to no listed page. The first call reads every page id
    // once. With 2000 pages and 2000 ids to resolve, that is 2000 reads and 2000 hash lookups
    // instead of up to 4000000 steps through the page list.
    int IndexOf(const FOLVANE_OBJECT_ID_s& id)
    {
        if (!m_filled) {
            // Set before the loop, so the pages are read only once even if some of them, or all,
            // give no id.
            m_filled = true;
            // The lower bound of 0 matters because a negative count converted to size_t would ask
            // for an enormous table.
            m_indices.reserve(static_cast<size_t>(std::max(m_pageCount, 0)));
            for (int i = 0; i < m_pageCount; ++i) {
                FOLVANE_OBJECT_ID_s page{};
                // A page dictionary listed twice keeps its first index.
                if (FOLVANE_GetPageId(m_document, i, &page) == 1)
                    m_indices.emplace(page.objNum, i);
            }
        }
        // Only the object number is compared. If object 12 is listed as pages 4 and 9, the answer
        // is 4, because emplace does not overwrite an existing key.
        const auto found = m_indices.find(id.objNum);
        return found == m_indices.end() ? -1 : found->second;
    }

private:
    folvane_document m_document;
    int m_pageCount;
    bool m_filled = false;
    std::unordered_map<int32_t, int> m_indices;
};

} // namespace

// Groups the XObjects of all pages and returns the groups found on at least leastPages pages. The
// whole run holds the engine lock. GetPageCount may be called inside it because it takes only the
// cache mutex.
std::vector<PdfXObjectCategory> FolvaneEngine::ClassifyXObjects(int leastPages)
{
    // Zero or a negative number selects the default of 3, so a group on 2 pages is left out and
    // one on 3 pages is kept.
    const int32_t threshold = leastPages > 0 ? leastPages : 3;
    std::vector<PdfXObjectCategory> result;
    auto lock = Lock();
    // The engine collects into this list page by page, and the groups are complete only after the
    // loop below has visited every page. The holder destroys the list on return, before the lock
    // is released.
    XObjCategoriesHolder list(FOLVANE_CreateXObjCategories());
    // The cache, not a fresh count: after CloseDoc it is empty and nothing is classified.
    for (int page = 0; page < GetPageCount(); ++page)
        FOLVANE_ClassifyXObjects(m_document, page, list.Get());

    PageIndexMap pages(m_document, GetPageCount());
    const int32_t count = FOLVANE_GetXObjCategoryCount(list.Get());
    for (int32_t k = 0; k < count; ++k) {
        // Small groups are skipped before any page id is resolved, so a document without repeated
        // objects never pays for filling the page map.
        if (FOLVANE_GetXObjCategoryXObjPageIdCount(list.Get(), k) < threshold)
            continue;
        PdfXObjectCategory category;
        category.type = FOLVANE_GetXObjCategoryXObjType(list.Get(), k);
        // Zeroed records: the engine writes the numbers only.
        const std::vector<FOLVANE_OBJECT_ID_s> pageIds = CountThenFill<FOLVANE_OBJECT_ID_s>(
            CountTest::Signed, [&](FOLVANE_OBJECT_ID_s* array, uint32_t capacity) {
                return FOLVANE_GetXObjCategoryXObjPageIdList(list.Get(), k, array, capacity);
            });
        // The index list has one entry for each page id, in the engine's order. An id that matches
        // no page is kept as -1, so readers have to check for that before using an index.
        category.pageIndexList.reserve(pageIds.size());
        for (const FOLVANE_OBJECT_ID_s& id : pageIds)
            category.pageIndexList.push_back(pages.IndexOf(id));
        const int32_t items = FOLVANE_GetXObjCategoryXObjCount(list.Get(), k);
        for (int32_t j = 0; j < items; ++j) {
            FOLVANE_XOBJECT_INFO_s record{};
            // The result is not tested. The record was zeroed before, so an object the engine does
            // not describe is still added, with a zero id.
            FOLVANE_GetXObjCategoryXObjInfo(list.Get(), k, j, &record);
            PdfXObjectInfo info;
            info.objectId = record.objectId;
            info.pageIndex = pages.IndexOf(record.pageId);
            category.xobjectList.push_back(info);
        }
        // Moving avoids copying both lists of the group; category is not used again in this pass.
        result.push_back(std::move(category));
    }
    return result;
}

bool FolvaneEngine::DeleteXObjects(int page, const std::vector<PdfXObjectInfo>& items)
{
    // Built before the lock: nothing of this waits for the engine.
    std::vector<FOLVANE_OBJECT_ID_s> ids;
    // Only the object ids are taken from the items. Their pageIndex is not read, so the page
    // argument applies to the whole list, and items from several pages have to be sorted by page
    // first.
    ids.reserve(items.size());
    for (const PdfXObjectInfo& item : items)
        ids.push_back(item.objectId);
    // The engine takes a 32-bit count. A longer list is refused as a whole, since a cut count
    // would delete only some of the items.
    if (ids.size() > UINT32_MAX)
        return false;
    auto lock = Lock();
    // An empty list is passed as a null pointer with count 0, and the engine decides what that
    // returns.
    return Flag(FOLVANE_DeleteXObjects(m_document, page, ids.empty() ? nullptr : ids.data(),
                                       static_cast<unsigned>(ids.size())));
}

// The size is passed by pointer and not checked here. The holder takes over the bitmap handle, as
// with the rendered pages.
BitmapHolder FolvaneEngine::CreateXObjectThumbnail(int page, const FOLVANE_OBJECT_ID_s* id,
                                                   const FOLVANE_DEVICE_SIZE_s* size)
{
    auto lock = Lock();
    return BitmapHolder(FOLVANE_CreateXObjectThumbnail(m_document, page, id, size));
}
