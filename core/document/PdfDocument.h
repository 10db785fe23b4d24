#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/PdfAuthInfo.h"
#include "document/PdfPageSelection.h"
#include "document/PdfSaveOptions.h"
#include "document/PdfSecureString.h"
#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "model/PdfDocChange.h"
#include "page/PdfPageDocument.h"
#include "types/PdfDocStatus.h"
#include "types/PdfDocumentInfo.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"
#include "types/PdfSize.h"
#include "types/PdfViewerPreferences.h"
#include "navigation/PdfActionInfo.h"
#include "navigation/PdfAttachmentInfo.h"
#include "navigation/PdfOutlineItemInfo.h"
#include "navigation/PdfRemovedPageStructure.h"
#include "annot/PdfPageComment.h"
#include "annot/PdfPageField.h"
#include "text/PdfTextCharInfo.h"

namespace folvane {

class FzDocument;
class IPdfSignClientCB;
class PdfAnnotAppearanceBuilder;
class PdfAnnotPage;
class PdfBackgroundManager;
class PdfCompoundTypeManager;
struct PdfBackgroundSettingsData;
class PdfEmbeddedFileManager;
class PdfFieldManager;
class PdfFontCache;
class PdfHeaderFooterManager;
struct PdfHeaderFooterSettingsData;
class PdfOptionalContent;
class PdfOutlineTree;
class PdfPage;
class PdfPageLabels;
class PdfUndoRedoManager;
class PdfWatermarkManager;
struct PdfWatermarkSettingsData;
class PdfXObjectClassifier;
struct PdfXObjCategory;

// The engine document behind a document handle: the library document, the loaded pages (by
// page object number), the undo history, the font cache, and the password and permission state.
class PdfDocument final : public PdfPageDocument {
public:
    // Takes ownership of the library document.
    explicit PdfDocument(FzDocument* document);
    // Wraps a library document that stays its creator's.
    PdfDocument(FzLibDoc document, const std::string& path);
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    ~PdfDocument() override;

    // The most pages one call may create (a new document, added pages): a caller's count is
    // checked before any page is made.
    static constexpr int kMaxPagesPerCall = 10000;

    // Null when the document cannot be opened; status (when given) then says why.
    static PdfDocument* OpenFile(const std::string& path, PdfDocStatus* status = nullptr);
    // The bytes are read on demand: they must outlive the document.
    static PdfDocument* OpenMemory(const void* data, size_t size, PdfDocStatus* status = nullptr);
    // Null when count is above kMaxPagesPerCall, for a page size InsertPage refuses, or when a
    // page cannot be made; 0 or less gives a document without pages.
    static PdfDocument* CreateNew(const PdfSize& size, int count);
    void InitPageList() override;
    void Close();

    // Passwords and permissions.
    int AuthenticatePassword(const std::string& password);
    bool NeedPassword();
    PdfAuthInfo GetAuthInfo();
    // The passwords kept from accepted authentications (empty when none); no authentication.
    const PdfSecureString& GetUserPassword() const { return m_userPassword; }
    const PdfSecureString& GetOwnerPassword() const { return m_ownerPassword; }
    bool HasPermission(int bits);
    int GetPermissions() const;
    const unsigned char* GetCryptKeyPointer() const;

    // Saving (pending page content is written back first).
    // A refusal, when given, says why a signed document was not written (None otherwise).
    // status (when given) receives the failure record as the save left it: why it failed, or no
    // failure after a save that wrote. A document holding signatures is only saved as an
    // update; a save that would rewrite it is refused (see PdfDocStatus::Kind).
    bool Save(const std::string& path, const PdfSaveOptions& options, PdfDocStatus* status = nullptr);
    // The record of the last failure met by the document, with the library's last warnings.
    PdfDocStatus GetStatus() const override;
    // Unique among the documents of the process, never reused: handles that outlive a
    // document tell it from a later one made at the same address.
    uint64_t GetSerial() const { return m_serial; }
    // Observers are told of every change made through the history, the page-list operations
    // and saving; they are not owned, and are removed before they go.
    void AddObserver(PdfDocObserver* observer) override;
    void RemoveObserver(PdfDocObserver* observer) override;
    void NotifyChange(const PdfDocChange& change) const override;
    // An observer the document owns until another replaces it or the document goes (the
    // exported change client's); null removes it.
    void SetOwnedObserver(std::unique_ptr<PdfDocObserver> observer);
    // Notes a failure the engine met above the library (a stop, a limit).
    void RecordFailure(PdfDocStatus::Kind kind, const std::string& operation, const std::string& message = std::string()) override;
    void PrepareSave();

    // Lazily made members. The managers of features not built yet stay absent (null).
    // Made on the first call that finds a PageLabels dictionary in the catalog; owned.
    PdfPageLabels* GetPageLabels();
    bool HasPageLabels() { return GetPageLabels() != nullptr; }
    // Empty without page labels.
    std::string GetPageLabel(int index);
    // Made on first request; owned by the document.
    PdfOutlineTree* GetOutlineTree();
    // Made on first request; owned by the document. Null once the document is closed.
    PdfAnnotAppearanceBuilder* GetAnnotAppearanceBuilder() override;
    // Made and loaded on first request; owned by the document.
    PdfEmbeddedFileManager* GetEmbeddedFileManager() override;
    // Made on first request; owned by the document.
    PdfOptionalContent* GetOptionalContent();
    // Made on first request; owned by the document.
    PdfHeaderFooterManager* GetHeaderFooterManager();
    // Made on first request; owned by the document.
    PdfWatermarkManager* GetWatermarkManager() override;
    // Made on first request; owned by the document.
    PdfBackgroundManager* GetBackgroundManager();
    // Made on first request with the fields loaded; owned by the document.
    PdfFieldManager* GetFieldManager() override;
    // Made on first request; owned by the document.
    PdfXObjectClassifier* GetXObjectClassifier();
    PdfUndoRedoManager* GetUndoRedoManager() const override { return m_undo; }
    // A comment was taken off a page: its dictionary stays for undo, and every later full save
    // leaves out what no page reaches, so that the removed text is not in the file.
    void NoteCommentsTakenOff() override { m_commentsTakenOff = true; }
    void DropFieldElements(int widgetNumber) override;
    // Content was removed under a redaction: until a full save onto the document's own file
    // succeeds, every save rewrites the whole file, also when an update was asked (the old
    // bytes still hold what went). Every full save from then on leaves out the objects no page
    // reaches: the superseded streams stay in the document's memory.
    void NoteRedacted() { m_redacted = true; m_everRedacted = true; }
    bool IsRedacted() const { return m_redacted; }
    PdfFontCache* GetFontCache() const override { return m_fontCache; }

    // Page map. A page is parsed once, when first loaded, and stays loaded under its page
    // object number until unloaded, deleted by a page-list operation or closed. A page whose
    // content cannot be read whole is not loaded (null), so that nothing rewrites it.
    PdfPage* LoadPage(int index);
    // LoadPage for a caller that only reads the page (drawing it, converting points): a page
    // loaded here is a view page, and of the view pages only the few used last (the view page
    // limit) stay loaded. An older one is unloaded unless it is in use (edited, a text cursor,
    // a selection or a find hit, a block being added, an undo step that holds it): such a page
    // stays loaded for good, as does every page LoadPage returns. The pointer holds until the
    // next LoadViewPage.
    PdfPage* LoadViewPage(int index);
    // A page drawn only has its page objects and annotations; what an edit or a hit test needs
    // (elements, text blocks) is built here on first use. LoadPage, GetLoadedPage and
    // GetLoadedPageById do it for their callers.
    void PreparePageModel(PdfPage* page) const;
    // The loaded page, as it is: for reading its flags, never builds anything.
    PdfPage* PeekLoadedPage(int index) const;
    static constexpr size_t kDefaultViewPageLimit = 6;
    // At least 1; takes effect at the next page LoadViewPage loads.
    void SetViewPageLimit(size_t limit) { m_viewPageLimit = limit > 0 ? limit : 1; }
    size_t GetViewPageLimit() const { return m_viewPageLimit; }
    // The view pages also keep within a memory budget (their parsed objects, as estimated when
    // loaded): the least recently used go beyond it, but for the page just loaded.
    static constexpr size_t kDefaultViewPageBudget = size_t(24) << 20;
    void SetViewPageBudget(size_t bytes) { m_viewPageBudget = bytes; }
    size_t GetViewPageBudget() const { return m_viewPageBudget; }
    // What the view pages kept take, by the same estimate.
    size_t GetViewPageBytes() const;
    // The loaded pages that are view pages.
    size_t GetViewPageCount() const;
    // For a view that is hidden: unloads every view page not in use and empties the library's
    // store of decoded images and fonts. Pages in use stay.
    void ReleaseViewCaches();
    PdfPage* GetLoadedPage(int index) const;
    PdfAnnotPage* GetLoadedAnnotPage(int index) const override;
    PdfAnnotPage* GetLoadedAnnotPageById(int objectNumber) const override;
    PdfPage* GetLoadedPageById(int objectNumber) const override;
    void UnloadPage(int index, bool writeBack);
    // A page the caller owns; nothing parsed. Null when there is no page at index.
    PdfPage* CreatePage(int index) const override;
    // A temporary page with its annotation elements built; the caller deletes it through the
    // returned interface. Null when there is no page at index.
    PdfAnnotPage* CreateTempAnnotPage(int index) const override;
    size_t GetLoadedPageCount() const { return m_pages.size(); }

    // Page-list operations. None records an undo step. Operations that change pages act on
    // every selected page once, however often the selection names it, and on the page object
    // the list names (refusing when the tree no longer holds it there). Sizes must be finite,
    // kMinPageExtent to kMaxPageExtent.
    // Sorted; an index named twice in the explicit list is listed twice.
    std::vector<int> GetPageIndexList(const PdfPageSelection& selection) const;
    // Before the page at index; appended when index has no page.
    bool InsertPage(int index, float width, float height);
    // All count pages or none: count must be 1 to kMaxPagesPerCall, and when one page cannot
    // be made or inserted the pages added so far are taken out again.
    bool AddPages(int count, int position, float width, float height);
    bool DeletePage(int index);
    bool DeletePages(const PdfPageSelection& selection);
    bool MovePage(int from, int to);
    // The pages land before the page at target; -1 (or an index without page) means the end.
    bool MovePages(const PdfPageSelection& selection, int target);
    // The copies are inserted before the page at target, in selection order.
    bool ClonePages(const PdfPageSelection& selection, int target);
    bool ReversePages(const PdfPageSelection& selection);
    // Cuts in rotated page space: horizontal cuts use y, vertical cuts x. The parts are
    // inserted after the page, column by column and top to bottom; without keep the page
    // itself is removed, and its content streams once no page shows them. The page is not
    // parsed; each part loses what lies wholly outside it (PdfPartTrimmer, within its budget).
    bool SplitPage(int index, bool keep, const std::vector<PdfPoint>& horizontal,
                   const std::vector<PdfPoint>& vertical);
    // The same with cuts in device space, converted for each page.
    bool SplitPages(const PdfPageSelection& selection, bool keep, const std::vector<PdfPoint>& horizontal,
                    const std::vector<PdfPoint>& vertical);
    std::vector<PdfRect> ComputeSplitRects(PdfPage* page, const std::vector<PdfPoint>& horizontal,
                                           const std::vector<PdfPoint>& vertical) const;
    bool SetPageSizeInRange(const PdfPageSelection& selection, const PdfSize& size);
    bool SetPageRotateInRange(const PdfPageSelection& selection, int degrees);
    bool IncreasePageRotateInRange(const PdfPageSelection& selection, int delta);
    void RescanAttachments(bool added, bool removed);

    // Queries.
    FzDocument* GetFzDocument() const override { return m_document; }
    FzLibDoc GetLibraryDocument() const override;
    fz_context* GetLibraryContext() const override;
    std::string GetFilePath() const override;
    FzObject GetCatalog() const override;
    PdfDocumentInfo GetDocumentInfo() const;
    PdfViewerPreferences GetViewerPreferences() const;
    int GetPageCount() const override;
    PdfSize GetPageSize(int index) const;
    int GetPageRotate(int index) const;
    bool SetPageRotate(int index, int degrees);
    uint64_t GetPageId(int index) const override;
    int GetPageIndexById(int objectNumber) const override;
    PdfRect DeviceToRotatedRect(int index, const PdfRect& rect) const;
    PdfRect RotatedToDeviceRect(int index, const PdfRect& rect) const;
    PdfPoint DeviceToRotatedPoint(int index, const PdfPoint& point) const;
    PdfPoint RotatedToDevicePoint(int index, const PdfPoint& point) const;
    PdfRect PdfToRotatedRect(int index, const PdfRect& rect) const;
    PdfRect RotatedToPdfRect(int index, const PdfRect& rect) const;
    PdfPoint PdfToRotatedPoint(int index, const PdfPoint& point) const;
    PdfPoint RotatedToPdfPoint(int index, const PdfPoint& point) const;
    bool HasDirtyPage() const;
    // A loaded page with edited text or images.
    bool HasDirtyEditPage() const;
    PdfActionInfo GetNamedDestination(const std::string& name) const;
    // On the loaded page, or on a temporary parse of the page that leaves the page map as it
    // was; false when the index has no page.
    bool IsScannedPage(int index, float fraction) const;
    bool PageHasImage(int index) const;

    bool IsDirty() const { return m_dirty; }
    void SetDirty(bool dirty) { m_dirty = dirty; }
    // Edits not yet in a saved file: set by recorded, undone and redone steps and by changes
    // that bypass the history; a successful save clears it.
    bool HasUnsavedEdits() const { return m_unsavedEdits; }
    void MarkEdited() { m_unsavedEdits = true; }
    bool IsCommentsVisible() const { return m_commentsVisible; }
    void SetCommentsVisible(bool visible) { m_commentsVisible = visible; }
    int GetTextBlockGranularity() const override { return m_granularity; }
    // A new value clears the undo history; the same value changes nothing.
    void SetTextBlockGranularity(int granularity);
    // Pending resize records, one per page (keyed by page object number), so that resetting
    // one page never applies the boxes of another. Get answers the empty record for a page
    // without one.
    PdfPageSizeInfo GetPageSizeInfo(int objectNumber) const override;
    void SetPageSizeInfo(int objectNumber, const PdfPageSizeInfo& info) override;
    void ClearPageSizeInfo(int objectNumber) override;
    IPdfSignClientCB* GetSigner() const override { return m_signer; }

private:
    void Construct();
    // PrepareSave that lists the pages whose content it wrote.
    void PrepareSave(std::vector<PdfPage*>& written);
    // After a refused password the library's key may be stale: authenticate the last
    // accepted password again so that the document stays readable.
    void RestoreAcceptedKey();
    int KeyOf(int index) const;
    // The selected indices without repeats, ascending.
    std::vector<int> SelectedPages(const PdfPageSelection& selection) const;
    std::vector<int> ObjectNumbersOf(const std::vector<int>& indices) const;
    // Sets the rotation of every selected page once, or turns it further when relative.
    bool RotatePagesInRange(const PdfPageSelection& selection, bool relative, int degrees);
    // Pages split away, with the parts that took their place: forgotten once for all of a split.
    struct SplitAway {
        std::unordered_set<int> pages;
        std::unordered_map<int, FzObject> replacements;
        PdfRemovedPageStructure::Parts parts;
    };
    // SplitPage's work; the streams of a removed page join `removedStreams`, for the caller to
    // delete once for all the pages it splits, and the page joins `splitAway`, for the caller to
    // forget the same way.
    bool SplitOnePage(int index, bool keep, const std::vector<PdfPoint>& horizontal,
                      const std::vector<PdfPoint>& vertical, std::set<int>& removedStreams, SplitAway& splitAway);
    // Removes the page from the tree; a loaded page is deleted, but only once the removal
    // succeeded, and before the library record it borrows goes away.
    // `removed` (may be null) collects the object numbers of the pages that left the tree; their
    // widgets leave the form at once, their destinations with ForgetRemovedPages.
    bool RemovePageAndUnload(int index, std::unordered_set<int>* removed = nullptr);
    // Takes the destinations and the structure (of a tagged file) that name the removed pages out
    // of the document, once for all of them.
    // `replacements`: removed pages whose place another page took (their destinations and structure
    // go there); `parts`: the pages that show a removed page's content, for its structure.
    void ForgetRemovedPages(const std::unordered_set<int>& removed,
                            const std::unordered_map<int, FzObject>* replacements = nullptr,
                            const PdfRemovedPageStructure::Parts* parts = nullptr);
    // The widgets of a page being replaced by its parts: their copies on the parts join the
    // form in their place (a merged field of several copies gets a field above them).
    void HandFieldsToParts(const FzObject& pageDict, const std::vector<FzObject>& parts);
    // Deletes a loaded page (already out of the page map or about to leave it) after the undo
    // steps that hold it.
    void DeletePageObject(PdfPage* page);
    // Writes a loaded page's pending edits into its dictionary, so that copies carry them.
    void WriteBackIfLoaded(int index);
    // The one way a page operation reaches a page that may not be loaded: the loaded page, or
    // a temporary page parsed with `options` (refused when its content does not parse whole)
    // and deleted after the call, never put into the page map. With `reload` a loaded page that
    // the operation changed (result 1) is parsed again and its edit model rebuilt; a changing
    // operation is refused on a loaded page whose content was not read whole.
    int RunOnPage(int index, int options, bool changes, bool reload, int temporaryGranularity,
                  const std::function<int(PdfPage& page, bool temporary)>& operation);
    // A decoration add: on a loaded page as RunOnPage does it; on any other page without reading
    // its objects when its content can take the decoration in streams of its own beside it
    // (the manager then writes it so), else on a temporary page parsed for the add.
    // `replacedType` names the kind an add with replace removes (null for none).
    int RunDecorationAdd(int index, PdfCompoundTypeManager* manager, const char* replacedType,
                         const std::function<int(PdfPage& page)>& operation);

    // Loads the page into the page map (the work of LoadPage): with its edit model, or (for a
    // view page) only what drawing needs.
    PdfPage* LoadPageObject(int index, int key, bool withEditModel);
    // True when the path names the file the document was opened from.
    bool IsOwnFile(const std::string& path) const;
    // Whether dropping the loaded page would lose state a caller may come back to.
    bool IsPageInUse(const PdfPage* page) const;
    // Unloads the least recently used view pages beyond the view page limit.
    void TrimViewPages();

    static uint64_t NextSerial();

    FzDocument* m_document = nullptr;
    const uint64_t m_serial = NextSerial();
    // The temporary annotation page of the latest read, its index and page object number, and
    // the object edit count it was made at.
    mutable std::unique_ptr<PdfAnnotPage> m_readPage;
    mutable int m_readPageIndex = -1;
    mutable int m_readPageNumber = 0;
    mutable uint64_t m_readPageEdits = 0;
    bool m_dirty = false;
    bool m_unsavedEdits = false;
    // The "q" stream that pages decorated beside their content share (0 before the first).
    int m_decorationOpenStream = 0;
    bool m_commentsVisible = true;
    bool m_commentsTakenOff = false;
    // Pages or decorations left the document: a full save drops what only they held.
    bool m_contentRemoved = false;
    bool m_redacted = false;
    bool m_everRedacted = false;
    int m_granularity = 0;
    std::map<int, PdfPage*> m_pages;
    // Keys of the view pages, the least recently used first; at most the limit long.
    std::vector<int> m_viewPages;
    size_t m_viewPageLimit = kDefaultViewPageLimit;
    size_t m_viewPageBudget = kDefaultViewPageBudget;
    // The estimated bytes of each view page, by key.
    std::unordered_map<int, size_t> m_viewPageBytes;
    PdfFontCache* m_fontCache = nullptr;
    PdfUndoRedoManager* m_undo = nullptr;
    std::unique_ptr<PdfBackgroundManager> m_backgroundManager;
    std::unique_ptr<PdfWatermarkManager> m_watermarkManager;
    std::unique_ptr<PdfHeaderFooterManager> m_headerFooterManager;
    std::unique_ptr<PdfXObjectClassifier> m_xobjectClassifier;
    PdfFieldManager* m_fieldManager = nullptr;
    PdfAnnotAppearanceBuilder* m_appearanceBuilder = nullptr;
    // Made on first use by the attachment feature; absent until then.
    PdfEmbeddedFileManager* m_embeddedFiles = nullptr;
    PdfOptionalContent* m_optionalContent = nullptr;
    PdfPageLabels* m_pageLabels = nullptr;
    std::map<int, PdfPageSizeInfo> m_pageSizeInfo;
    std::vector<PdfDocObserver*> m_observers;
    std::unique_ptr<PdfDocObserver> m_ownedObserver;
    // The caller's; it must stay valid until the save that completes the queued signatures.
    IPdfSignClientCB* m_signer = nullptr;
    // The signer of each queued signature field, and the signers the document owns.
    std::map<int, IPdfSignClientCB*> m_fieldSigners;
    std::vector<std::unique_ptr<IPdfSignClientCB>> m_ownedSigners;
    // Forgets the signers of fields no longer queued, and deletes the owned ones nothing uses.
    void ReleaseSigners();

    bool m_needPassword = false;
    bool m_restricted = false;
    bool m_userAccepted = false;
    bool m_owner = false;
    int m_authKind = 0;
    PdfSecureString m_userPassword;
    PdfSecureString m_ownerPassword;
    // The password the library's key was last computed from with success.
    bool m_hasAcceptedKey = false;
    PdfSecureString m_keyPassword;

public:
    // Outlines. Each successful edit pushes one undo step; a failed one pushes none.
    bool HasOutlines();
    uint64_t GetFirstOutlineItemId();
    // The empty record for an id that names no item.
    PdfOutlineItemInfo GetOutlineItem(uint64_t id);
    // The record's id is written back.
    bool AddOutlineItem(PdfOutlineItemInfo& item);
    bool DeleteOutlineItem(uint64_t id);
    bool DeleteAllOutlineItems();
    bool MoveOutlineItem(uint64_t id, uint64_t parent, uint64_t prev, uint64_t next);
    bool UpdateOutlineItemTitle(uint64_t id, const std::string& title);
    // The destination fields of the record become a GoTo action.
    bool UpdateOutlineItemDestination(uint64_t id, const PdfActionInfo& destination);
    bool UpdateOutlineItemAction(uint64_t id, const PdfActionInfo& action);
    bool UpdateOutlineItemStyle(uint64_t id, const PdfOutlineItemStyle& style);
    // An outline from the go-to links of the contents pages among the first maxPages pages,
    // as one undo step. Refused on a document that has an outline already: undoing the step
    // would take the old items with it.
    bool ExtractOutlines(int maxPages);

    // Attachments.
    std::vector<PdfAttachmentInfo> GetAttachmentList();
    PdfAttachmentInfo GetAttachment(int id);
    int GetAttachmentCount();
    PdfAttachmentInfo GetAttachmentAt(int index);
    int GetAttachmentData(int id, void* buffer, size_t* size);
    bool SaveAttachmentToFile(int id, const std::string& path);
    // A new attachment of the local file at info.path (id written back).
    bool AddAttachment(PdfAttachmentInfo& info);
    bool DeleteAttachment(int id);
    bool SetAttachmentDescription(int id, const std::string& text);

    // Comments, counted in the pages' Annots arrays without loading any page. Type 0 counts
    // every comment kind (Text annotations that are state replies excepted).
    int GetTotalCommentCount(int type) const;
    // 0 when the index has no page.
    int GetCommentCount(int index, int type) const;
    // A loaded page holds a white-out that is on the page (not one an undo step took off).
    bool HasWhiteOut() const;
    // Makes comments added (or updated) beforehand, on any pages, one undo step. False, with
    // nothing pushed, for an empty list. The update takes over the before-list (left empty).
    bool EndAddingCommentList(const std::vector<PdfPageComment::Data>& records);
    bool EndUpdatingCommentList(const std::vector<PdfPageComment::Data>& after,
                                std::vector<PdfPageComment::Data>& before);
    // Deletion by page index, from the loaded page or a temporary annotation page, without undo
    // steps: once any comment went, the undo history is cleared, as no older step may count on
    // it. The number of comments deleted; indices without a page are skipped.
    int DeleteCommentsInPages(const std::map<int, std::vector<int>>& ids);
    // Runs the operation on the loaded page's annotation side, or on a temporary annotation page
    // released afterwards; false, without a call, when the index has no page.
    bool WithAnnotPage(int index, const std::function<void(PdfAnnotPage&)>& operation) const;
    // As WithAnnotPage for an operation that only reads: a page that is not loaded is read from
    // one temporary annotation page, kept for the next read of that page until any object of
    // the document changes (one page at most, so its memory stays bounded).
    bool WithAnnotPageToRead(int index, const std::function<void(PdfAnnotPage&)>& read) const;
    // How many temporary annotation pages were made: tests bound the parses of reads with it.
    static uint64_t GetTempAnnotPageCount();
    // changed gets each index whose page lost comments, in the order given. One undo step for
    // all pages; afterPage hears of each index given once its page is done.
    int DeleteAllCommentsInPages(const std::vector<int>& indices, std::vector<int>& changed,
                                 const std::function<void(size_t done)>& afterPage = nullptr);

    // Field records page by page in ascending page order, from the loaded page or a temporary
    // annotation page; widgets whose page is not in the page list are left out.
    std::vector<PdfPageField::Data> GetFieldList();
    // The records of the field's widgets, in the field manager's order.
    std::vector<PdfPageField::Data> GetTerminalFieldList(int fieldNumber);
    // An empty record when the widget is no field's or its page is not found.
    PdfPageField::Data GetWidgetParentField(int widgetNumber);

    // Backgrounds of one page, through the background manager on the loaded page or on a
    // temporary page read for the call. The manager's result; 0 when the index has no page or
    // its content cannot be read whole. No undo step is recorded.
    int DeleteBackground(int index, bool backup);
    int RestoreBackupBackground(int index);
    int AddBackground(int index, PdfBackgroundSettingsData& settings, bool replace);
    int UpdateBackground(int index, PdfBackgroundSettingsData& settings);
    int DeleteBackgroundWithSettings(int index, PdfBackgroundSettingsData& settings, bool deleteObjects);
    bool LoadFirstBackgroundSettings(int index, PdfBackgroundSettingsData& settings);
    // Headers and footers of one page in the same way; the pages are counted once per call.
    int DeleteHeaderFooter(int index, bool backup);
    int RestoreBackupHeaderFooter(int index);
    int AddHeaderFooter(int index, PdfHeaderFooterSettingsData& settings, bool replace);
    int UpdateHeaderFooter(int index, PdfHeaderFooterSettingsData& settings);
    int DeleteHeaderFooterWithSettings(int index, PdfHeaderFooterSettingsData& settings);
    bool LoadFirstHeaderFooterSettings(int index, PdfHeaderFooterSettingsData& settings);

    // Watermarks of one page, in the same way. With placeBuilt the form the settings name was
    // built for this run over a range and is only placed.
    bool HasWatermark(int index);
    bool LoadFirstWatermarkSettings(int index, PdfWatermarkSettingsData& settings);
    int DeleteWatermark(int index, bool backup);
    int RestoreBackupWatermark(int index);
    int AddWatermark(int index, PdfWatermarkSettingsData& settings, bool replace, bool placeBuilt = false);
    int UpdateWatermark(int index, PdfWatermarkSettingsData& settings);
    int DeleteWatermarkWithSettings(int index, PdfWatermarkSettingsData& settings, bool deleteObjects);
    int DeleteAllWatermarks(int index);

    // XObject categories: merges the page's categories into the list; 0 when the index has no
    // page. A page that is not loaded is read for the call; nothing of the page changes.
    int ClassifyXObjects(int index, std::vector<PdfXObjCategory>& list);
    // Removes every placement of the XObjects from the page (the XObjects stay); 1, or 0 when
    // nothing places them, the index has no page or its content cannot be read whole.
    int DeleteXObjects(int index, const std::vector<uint64_t>& ids);

    // Image objects placing an image XObject already in the document. On a page that is not
    // loaded a temporary page is parsed, written back at once and deleted; the page map stays
    // as it was. 1, or 0 when the index has no page or its content cannot be read.
    int AddImageObject(int index, uint64_t xobjectId, const PdfRect& deviceRect);
    // 1 when any selected page got the image.
    int AddImageObjectInRange(const PdfPageSelection& selection, uint64_t xobjectId, const PdfRect& deviceRect);
    // Removes every placement of the XObject on the page; with deleteObject the XObject is
    // freed too (only for one that no other page places).
    int DeleteImageObject(int index, uint64_t xobjectId, bool deleteObject);

    // Signing state of signature fields, through the field manager.
    PdfFieldInfo GetSignatureInfo(int fieldNumber);
    std::vector<PdfFieldInfo> GetSignatureInfoList();
    // Keeps the signer (null forgets the one held; not owned) and prepares the field for
    // signing at the next save. With a signer the certificate arguments are not passed on.
    int SignSignature(const PdfFieldInfo& info, const void* certificate, const void* password,
                      IPdfSignClientCB* signer);
    // The same with a signer the document owns: until the save that completes the field, its
    // clearing or the document's closing; right away when nothing was queued with it.
    int SignSignatureOwned(const PdfFieldInfo& info, std::unique_ptr<IPdfSignClientCB> signer);
    // The request for one queued field's signature bytes, passed to the signer that field was
    // signed with (not to a later one); 0 when it has none.
    int SignFieldData(int fieldNumber, const unsigned char* data, uint32_t length, unsigned char* output,
                      uintptr_t reserved1, uintptr_t reserved2) override;
    // The library's request for signature bytes, passed to the signer; 0 without one.
    int SignData(const unsigned char* data, uint32_t length, unsigned char* output,
                 uintptr_t reserved1, uintptr_t reserved2) override;
    int CheckSignature(int fieldNumber);
    int ClearSignature(int fieldNumber);
    void ClearAllSignatures();
    int GetSignerInfo(const void* certificate, const void* password, PdfFieldInfo& info);

    // The text of the loaded page, or of a temporary parse of its text that leaves the page map
    // as it was; glyph boxes in rotated page space. Empty when the index has no page or its
    // content cannot be read whole.
    std::vector<std::vector<PdfTextCharInfo>> GetPageText(int index) const;
    // PdfPage::FindTextInTextBlock on the loaded page, or on a temporary parse of its text whose
    // cursor goes with it; the page map stays as it was. False when the index has no page.
    bool FindTextInPage(int index, const std::vector<uint32_t>& text, uint32_t options) const;

private:
    // One outline edit as one undo step: apply changes the tree, store fills the step's new values.
    bool EditOutlineItem(uint64_t id, int32_t kind, const std::function<bool(PdfOutlineTree&)>& apply,
                         const std::function<void(PdfOutlineItemInfo&)>& store,
                         const FzObject* oldAction = nullptr, const FzObject* oldDestination = nullptr);

    PdfOutlineTree* m_outlineTree = nullptr;
};

} // namespace folvane
