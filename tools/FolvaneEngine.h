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
#include "PdfXObjectCategory.h"
#include "PdfXObjectInfo.h"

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
    // The engine's code, passed through: 0 saved; 1 failed (also with no document); 2 refused
    // and nothing written: the document holds signatures and the save would rewrite them
    // (garbage collection, another encryption); 3 refused and nothing written: the file cannot
    // take an update (it was repaired on opening). Only a save (0) refreshes both caches.
    int SaveAs(const char* path);
    // An update appended to the document's own file; nothing is written when nothing changed.
    // The codes of SaveAs, as is SaveWithEncrypt's.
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

    // ---- Change notices (no engine call) ------------------------------------------------------

    // One change the engine told of: FOLVANE_DOC_CHANGE bits and the page (objNum 0: the whole
    // document).
    struct DocChange {
        uint32_t kinds = 0;
        FOLVANE_OBJECT_ID_s page{};
    };
    // The changes of the held document told since the last call, oldest first; they are then
    // forgotten. Past kMaxChanges one whole-document change of every kind stands for the rest.
    std::vector<DocChange> TakeChanges();
    static constexpr size_t kMaxChanges = 4096;

    // ---- Caches (no engine call) --------------------------------------------------------------

    int GetPageCount() const;
    // {0, 0} for an index outside the cache. Of a long document only the first pages' sizes are
    // read on opening: the first call asking for a later one reads all the others, holding the
    // engine lock (never call it from inside an engine call).
    FOLVANE_SIZE_s GetPageSize(int index) const;
    // The pages whose sizes are read (the first ones); their sizes ask no engine call.
    int GetKnownPageSizeCount() const;
    // Reads the sizes up to the page at index, holding the engine lock; reading the last
    // page's makes the count the number of pages found.
    void ReadPageSizesThrough(int index);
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

    // ---- Page text ----------------------------------------------------------------------------

    // A snapshot of the page's text; empty for a page without text.
    PageTextHolder CreatePageText(int page);
    // The page's text as lines of glyphs (device space); empty for a page without text.
    std::vector<std::vector<FOLVANE_PAGE_TEXT_GLYPH_s>> GetPageText(int page);
    // What lies under a point of the page (device space); false for nothing there. Waits for the
    // engine: a click must not be dropped.
    bool GetPageElementAtPos(int page, FOLVANE_POINT_s point, FOLVANE_PAGE_ELEMENT_s* element);
    // As GetPageElementAtPos, but false at once, without reaching the engine, when another
    // thread holds it (a rendering): for hover feedback that must never wait.
    bool TryGetPageElementAtPos(int page, FOLVANE_POINT_s point, FOLVANE_PAGE_ELEMENT_s* element);

    // ---- Outlines -----------------------------------------------------------------------------

    bool HasOutlines();
    // True for every held document; an outline without items gives objNum 0.
    bool GetFirstOutlineItemId(FOLVANE_OBJECT_ID_s* id);
    bool GetOutlineItemFamily(const FOLVANE_OBJECT_ID_s* id, FOLVANE_OUTLINE_FAMILY_s* family);
    // The engine writes the new item's id into place.
    bool AddOutlineItem(FOLVANE_OUTLINE_FAMILY_s* place, const std::string& title, folvane_action action,
                        const FOLVANE_OUTLINE_STYLE_s* style);
    bool DeleteOutlineItem(const FOLVANE_OBJECT_ID_s* id);
    bool DeleteAllOutlineItems();
    bool MoveOutlineItem(const FOLVANE_OBJECT_ID_s* id, const FOLVANE_OUTLINE_FAMILY_s* place);
    std::string GetOutlineItemTitle(const FOLVANE_OBJECT_ID_s* id);
    bool UpdateOutlineItemTitle(const FOLVANE_OBJECT_ID_s* id, const std::string& title);
    ActionHolder GetOutlineItemAction(const FOLVANE_OBJECT_ID_s* id);
    bool UpdateOutlineItemAction(const FOLVANE_OBJECT_ID_s* id, folvane_action action);
    bool GetOutlineItemStyle(const FOLVANE_OBJECT_ID_s* id, FOLVANE_OUTLINE_STYLE_s* style);
    bool UpdateOutlineItemStyle(const FOLVANE_OBJECT_ID_s* id, const FOLVANE_OUTLINE_STYLE_s* style);

    // ---- Attachments --------------------------------------------------------------------------

    bool GetAttachmentInfo(const FOLVANE_OBJECT_ID_s* id, FOLVANE_ATTACHMENT_INFO_s* info);
    std::vector<FOLVANE_ATTACHMENT_INFO_s> GetAttachmentInfoList();
    std::string GetAttachmentName(const FOLVANE_OBJECT_ID_s* id);
    std::string GetAttachmentDescription(const FOLVANE_OBJECT_ID_s* id);
    bool SetAttachmentDescription(const FOLVANE_OBJECT_ID_s* id, const std::string& text);
    // The size of the attachment's data; the bytes are copied into buffer only when capacity
    // holds them all. Allocates nothing.
    unsigned int GetAttachmentData(const FOLVANE_OBJECT_ID_s* id, void* buffer, unsigned int capacity);
    bool SaveAttachmentToFile(const FOLVANE_OBJECT_ID_s* id, const std::string& path);
    // The engine writes the new attachment's id.
    bool AddAttachment(const std::string& path, const std::string& name, const std::string& description,
                       FOLVANE_OBJECT_ID_s* id);
    bool DeleteAttachment(const FOLVANE_OBJECT_ID_s* id);

    // ---- Links --------------------------------------------------------------------------------

    bool GetLinkInfo(int page, const FOLVANE_OBJECT_ID_s* link, FOLVANE_LINK_INFO_s* info);
    std::vector<FOLVANE_LINK_INFO_s> GetLinkInfoList(int page);
    // Empty when the page has no link with the id.
    ActionHolder GetLinkAction(int page, const FOLVANE_OBJECT_ID_s* link);
    bool UpdateLink(int page, const FOLVANE_OBJECT_ID_s* link, const FOLVANE_LINK_INFO_s* info, folvane_action action);
    // The new link's id; the empty id when the engine refused.
    FOLVANE_OBJECT_ID_s AddLink(int page, const FOLVANE_LINK_INFO_s* info, folvane_action action);
    bool DeleteLink(int page, const FOLVANE_OBJECT_ID_s* link);

    // The action of a link, read whole. kind 0 also when the link has none.
    struct LinkAction {
        int kind = 0;
        bool hasDestination = false;
        FOLVANE_DESTINATION_s destination{};
        std::string url;
        std::string namedAction;
    };
    // False when the page has no link with the id.
    bool ReadLinkAction(int page, const FOLVANE_OBJECT_ID_s& link, LinkAction* action);

    // ---- Images -------------------------------------------------------------------------------
    // Value getters return their default when the engine fails: id 0, the zero rectangle or
    // size, the identity matrix, opacity 1.

    int GetImageCount(int page);
    unsigned int GetImageIdByIndex(int page, int index);
    FOLVANE_OBJECT_ID_s GetImageObjectId(int page, const unsigned int* imageId);
    unsigned int GetImageIdAtPos(int page, FOLVANE_POINT_s* point);
    FOLVANE_DEVICE_RECT_F_s GetImageRect(int page, const unsigned int* imageId);
    FOLVANE_MATRIX_s GetImageMatrix(int page, const unsigned int* imageId);
    float GetImageOpacity(int page, const unsigned int* imageId);
    BitmapHolder GetImageBitmap(int page, const unsigned int* imageId);
    // The engine draws no image on its own: always empty.
    BitmapHolder GetImageRenderedBitmap(int page, const unsigned int* imageId);
    FOLVANE_DEVICE_SIZE_s GetImagePixelSize(int page, const unsigned int* imageId);
    // The new image's id, 0 when the engine refused.
    unsigned int AddImage(int page, folvane_bitmap bitmap, const FOLVANE_DEVICE_RECT_F_s* rect);
    unsigned int AddImageFromFile(int page, const std::string& path, const FOLVANE_DEVICE_RECT_F_s* rect);
    bool DeleteImage(int page, const unsigned int* imageId);
    bool ReplaceImage(int page, const unsigned int* imageId, folvane_bitmap bitmap);
    bool ReplaceImageFromFile(int page, const unsigned int* imageId, const std::string& path);
    bool RotateImage(int page, const unsigned int* imageId, float angle);
    // Each direction turns only for 1; both ints reach the engine as given.
    bool FlipImage(int page, const unsigned int* imageId, int horizontal, int vertical);
    bool SetImageRect(int page, const unsigned int* imageId, const FOLVANE_DEVICE_RECT_F_s* rect);
    bool SetImageOpacity(int page, const unsigned int* imageId, float opacity);
    bool SetImageTopBottom(int page, const unsigned int* imageId, bool top);
    bool UpdateImageZOrder(int page, const unsigned int* imageId, int step);
    bool AddImageObject(int page, const FOLVANE_OBJECT_ID_s* xobject, const FOLVANE_DEVICE_RECT_F_s* rect);
    // Any nonzero freeObject also deletes the XObject from the document.
    bool DeleteImageObject(int page, const FOLVANE_OBJECT_ID_s* xobject, int freeObject);
    // Places on every page of the range; page sizes do not change, so the cache is left alone.
    bool AddImageObjectInRange(const FOLVANE_PAGE_RANGE_s* range, const FOLVANE_OBJECT_ID_s* xobject,
                               const FOLVANE_DEVICE_RECT_F_s* rect);

    // ---- Comments (page first) ----------------------------------------------------------------

    int GetCommentCount(int page);
    int GetSpecificTypeCommentCount(int page, FOLVANE_COMMENT_TYPE type);
    bool GetCommentInfo(int page, const FOLVANE_OBJECT_ID_s* comment, FOLVANE_COMMENT_INFO_s* info);
    // The engine writes the new comment's id and rectangle back into info.
    bool AddComment(int page, FOLVANE_COMMENT_INFO_s* info);
    bool UpdateComment(int page, FOLVANE_COMMENT_INFO_s* info);
    bool DeleteComment(int page, const FOLVANE_OBJECT_ID_s* comment);

    std::string GetCommentContents(int page, const FOLVANE_OBJECT_ID_s* comment);
    std::string GetCommentUserName(int page, const FOLVANE_OBJECT_ID_s* comment);
    std::string GetCommentSubject(int page, const FOLVANE_OBJECT_ID_s* comment);
    std::string GetCommentUniqueName(int page, const FOLVANE_OBJECT_ID_s* comment);
    std::string GetCommentFilePath(int page, const FOLVANE_OBJECT_ID_s* comment);
    std::string GetCommentReplyContents(int page, const FOLVANE_OBJECT_ID_s* reply);
    std::string GetCommentReplyUserName(int page, const FOLVANE_OBJECT_ID_s* reply);

    bool AddCommentTextReply(int page, const FOLVANE_OBJECT_ID_s* comment, FOLVANE_COMMENT_REPLY_INFO_s* reply);
    bool UpdateCommentTextReply(int page, const FOLVANE_OBJECT_ID_s* reply, const std::string& contents,
                                const std::string& author);
    bool DeleteCommentTextReply(int page, const FOLVANE_OBJECT_ID_s* reply);
    bool AddCommentStateReply(int page, const FOLVANE_OBJECT_ID_s* comment, FOLVANE_COMMENT_REPLY_INFO_s* reply);
    bool DeleteCommentStateReply(int page, const FOLVANE_OBJECT_ID_s* reply);
    bool GetCommentReplyInfo(int page, const FOLVANE_OBJECT_ID_s* reply, FOLVANE_COMMENT_REPLY_INFO_s* info);

    // In-place editing of a free-text comment's text.
    bool GetCommentCursor(int page, FOLVANE_TEXT_CURSOR_s* cursor);
    bool SetCommentFocus(int page, const FOLVANE_OBJECT_ID_s* comment, const FOLVANE_POINT_s* point);
    bool KillCommentFocus(int page, const FOLVANE_OBJECT_ID_s* comment);
    bool MoveCommentCursor(int page, const FOLVANE_OBJECT_ID_s* comment, FOLVANE_DIRECTION direction);
    bool AddTextLinesInComment(int page, const FOLVANE_OBJECT_ID_s* comment, const int* codePoints,
                               unsigned int count);
    bool AddCharInComment(int page, const FOLVANE_OBJECT_ID_s* comment, int codePoint);
    bool DeleteCharInComment(int page, const FOLVANE_OBJECT_ID_s* comment, bool forward);
    bool UpdateCommentSelection(int page, const FOLVANE_OBJECT_ID_s* comment, const FOLVANE_POINT_s* from,
                                const FOLVANE_POINT_s* to);
    bool DeleteCommentSelection(int page, const FOLVANE_OBJECT_ID_s* comment);

    // Style of the selection (or the caret) of a free-text comment; flags are bool here.
    bool SetCommentFontName(int page, const FOLVANE_OBJECT_ID_s* comment, const std::string& name);
    bool SetCommentFontSize(int page, const FOLVANE_OBJECT_ID_s* comment, float size);
    bool SetCommentFontColor(int page, const FOLVANE_OBJECT_ID_s* comment, const FOLVANE_RGB_s* color);
    bool SetCommentBold(int page, const FOLVANE_OBJECT_ID_s* comment, bool on);
    bool SetCommentItalic(int page, const FOLVANE_OBJECT_ID_s* comment, bool on);
    bool SetCommentUnderline(int page, const FOLVANE_OBJECT_ID_s* comment, bool on);
    bool SetCommentStrikethrough(int page, const FOLVANE_OBJECT_ID_s* comment, bool on);
    bool SetCommentSuperscript(int page, const FOLVANE_OBJECT_ID_s* comment, bool on);
    bool SetCommentSubscript(int page, const FOLVANE_OBJECT_ID_s* comment, bool on);
    bool SetCommentCharScale(int page, const FOLVANE_OBJECT_ID_s* comment, float scale);
    bool SetCommentCharSpacing(int page, const FOLVANE_OBJECT_ID_s* comment, float spacing);
    bool SetCommentAlignment(int page, const FOLVANE_OBJECT_ID_s* comment, FOLVANE_TEXT_ALIGNMENT alignment);
    bool SetCommentLineGap(int page, const FOLVANE_OBJECT_ID_s* comment, float gap);
    bool SetCommentParagraphGap(int page, const FOLVANE_OBJECT_ID_s* comment, float gap);

    // The engine does not redact yet: false until it reports a redaction done.
    bool ApplyRedactComment(int page, const FOLVANE_OBJECT_ID_s* comment);
    bool ApplyAllRedactComments(int page);

    std::vector<FOLVANE_COMMENT_INFO_s> GetCommentInfoList(int page);
    std::vector<FOLVANE_COMMENT_INFO_s> GetSpecificTypeCommentInfoList(int page, FOLVANE_COMMENT_TYPE type);
    std::vector<FOLVANE_COMMENT_REPLY_INFO_s> GetCommentTextReplyInfoList(int page, const FOLVANE_OBJECT_ID_s* comment);
    std::vector<FOLVANE_COMMENT_REPLY_INFO_s> GetCommentStateReplyInfoList(int page,
                                                                           const FOLVANE_OBJECT_ID_s* comment);
    std::vector<FOLVANE_POINT_s> GetCommentVerticesPoints(int page, const FOLVANE_OBJECT_ID_s* comment);
    std::vector<FOLVANE_POINT_s> GetCommentQuadPoints(int page, const FOLVANE_OBJECT_ID_s* comment);
    std::vector<FOLVANE_POINT_s> GetCommentCalloutPoints(int page, const FOLVANE_OBJECT_ID_s* comment);
    // The code points of one selected line of the focused comment.
    std::vector<int> GetCommentSelectionLineUnicodeList(int page, int line);
    // One device rectangle per selected line of the focused comment.
    std::vector<FOLVANE_DEVICE_RECT_F_s> GetCommentSelectionLineRectList(int page);
    // One list per stroke that has points; an empty stroke is left out, so an index here is the
    // position among the non-empty strokes.
    std::vector<std::vector<FOLVANE_POINT_s>> GetCommentInkListArray(int page, const FOLVANE_OBJECT_ID_s* comment);

    // ---- Text blocks (page first, the granularity pair aside) --------------------------------

    FOLVANE_TEXT_BLOCK_GRANULARITY GetTextBlockGranularity();
    // Re-segments every loaded page and clears the undo history.
    void SetTextBlockGranularity(FOLVANE_TEXT_BLOCK_GRANULARITY granularity);

    bool GetTextBlockRectByIndex(int page, int block, FOLVANE_DEVICE_RECT_F_s* rect);
    // Also focuses the block found.
    bool GetTextBlockIndexAtPos(int page, const FOLVANE_POINT_s* point, int* block);
    // True also with no document or no such block.
    bool IsTextBlockEmpty(int page, int block);
    bool AddTextBlockAtPos(int page, const FOLVANE_POINT_s* point, const FOLVANE_TEXT_STYLE_s* style, int* block);
    bool DeleteTextBlock(int page, int block);
    // Moves or frames the focused block.
    bool UpdateTextBlockRect(int page, const FOLVANE_DEVICE_RECT_F_s* rect);

    bool GetTextBlockCursor(int page, FOLVANE_TEXT_CURSOR_s* cursor);
    bool SetTextBlockFocus(int page, const FOLVANE_POINT_s* point);
    bool KillTextBlockFocus(int page, int block, int keepCursor);
    bool MoveTextBlockCursor(int page, FOLVANE_DIRECTION direction);

    bool AddTextLinesInTextBlock(int page, const int* codePoints, unsigned int count);
    // 13 breaks the line.
    bool AddCharInTextBlock(int page, int codePoint);
    // 1 deletes after the caret, any other value before it.
    bool DeleteCharInTextBlock(int page, int direction);

    // Style of the selection of the focused block. The flag setters pass their int as given: only
    // 1 turns a style on, any other value (2 included) turns it off.
    bool SetTextBlockFontName(int page, const std::string& name);
    bool SetTextBlockFontSize(int page, float size);
    bool SetTextBlockFontColor(int page, const FOLVANE_RGB_s* color);
    bool SetTextBlockBold(int page, int on);
    bool SetTextBlockItalic(int page, int on);
    bool SetTextBlockUnderline(int page, int on);
    bool SetTextBlockStrikethrough(int page, int on);
    bool SetTextBlockSuperscript(int page, int on);
    bool SetTextBlockSubscript(int page, int on);
    bool SetTextBlockCharScale(int page, float scale);
    bool SetTextBlockCharSpacing(int page, float spacing);
    bool UpdateTextBlockIndent(int page, float delta);
    bool SetTextBlockAlignment(int page, FOLVANE_TEXT_ALIGNMENT alignment);
    bool SetTextBlockLineGap(int page, float gap);
    bool SetTextBlockParagraphGap(int page, float gap);

    // The selected lines one by one: each call locks by itself, the caller keeps them together.
    int GetTextBlockSelectionLineCount(int page);
    bool GetTextBlockSelectionLineRect(int page, int line, FOLVANE_DEVICE_RECT_F_s* rect);
    bool UpdateTextBlockSelectionAtPos(int page, const FOLVANE_POINT_s* point);
    bool UpdateTextBlockSelection(int page, const FOLVANE_POINT_s* from, const FOLVANE_POINT_s* to);
    bool DeleteTextBlockSelection(int page);

    // A hit was found and selected.
    bool FindTextInTextBlock(int page, const int* codePoints, unsigned int count,
                             const FOLVANE_TEXT_FIND_OPTIONS_s* options);
    bool ReplaceTextInTextBlock(int page, const int* codePoints, unsigned int count);
    // The number of replacements; any replacement also clears the undo history.
    int ReplaceAllTextInTextBlock(int page, const int* find, unsigned int findCount, const int* replacement,
                                  unsigned int replacementCount, const FOLVANE_TEXT_FIND_OPTIONS_s* options);

    // The rectangle of every block of the page, in block order.
    std::vector<FOLVANE_DEVICE_RECT_F_s> GetTextBlockRectList(int page);
    // The code points of one selected line.
    std::vector<int> GetTextBlockSelectionLineUnicodeList(int page, int line);

    // ---- Page decorations (page first) --------------------------------------------------------
    // The settings of the first decorated page come back in a holder (empty when no page has
    // one); the page functions take settings handles the caller keeps.

    BackgroundSettingsHolder LoadFirstBackgroundSettings();
    bool DeleteBackground(int page, bool keepBackup);
    bool RestoreBackupBackground(int page);
    bool AddBackground(int page, folvane_background_settings settings, bool replace);
    bool UpdateBackground(int page, folvane_background_settings settings);
    bool DeleteBackgroundWithSettings(int page, folvane_background_settings settings, bool deleteObjects);

    HeaderFooterSettingsHolder LoadFirstHeaderFooterSettings();
    bool DeleteHeaderFooter(int page, bool keepBackup);
    bool RestoreBackupHeaderFooter(int page);
    bool AddHeaderFooter(int page, folvane_header_footer_settings settings, bool replace);
    bool UpdateHeaderFooter(int page, folvane_header_footer_settings settings);
    bool DeleteHeaderFooterWithSettings(int page, folvane_header_footer_settings settings);

    bool HasWatermark(int page);
    WatermarkSettingsHolder LoadFirstWatermarkSettings();
    bool DeleteWatermark(int page, bool keepBackup);
    bool RestoreBackupWatermark(int page);
    bool AddWatermark(int page, folvane_watermark_settings settings, bool replace);
    // Any nonzero replace reaches the engine as 1.
    bool AddWatermarkInRange(const FOLVANE_PAGE_RANGE_s* range, folvane_watermark_settings settings, int replace);
    bool UpdateWatermark(int page, folvane_watermark_settings settings);
    bool DeleteWatermarkWithSettings(int page, folvane_watermark_settings settings, bool deleteObjects);
    bool DeleteAllWatermarks(int page);

    // ---- XObjects -----------------------------------------------------------------------------

    // The categories of XObjects the pages place that recur on at least leastPages pages (3 when
    // leastPages is 0 or less). Every page of the cache is classified under one hold of the lock.
    std::vector<PdfXObjectCategory> ClassifyXObjects(int leastPages);
    // Removes every placement of the items' XObjects from the page (their pageIndex is not
    // read); false when nothing was removed, an empty list included.
    bool DeleteXObjects(int page, const std::vector<PdfXObjectInfo>& items);
    // The object placing the XObject on the page, fitted into size; empty on failure.
    BitmapHolder CreateXObjectThumbnail(int page, const FOLVANE_OBJECT_ID_s* id, const FOLVANE_DEVICE_SIZE_s* size);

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
    void ReadRemainingPageSizes();
    void ReadSizesThrough(size_t last);
    void RefreshCaches();
    void ClearCaches();
    FolvaneDocInformation LoadDocInformation() const;
    // The engine's change callback: the facade's record, told on the thread of the change.
    struct ChangeClient : FOLVANE_DOC_CHANGE_CLIENT_s {
        FolvaneEngine* engine = nullptr;
    };
    static void OnDocChanged(FOLVANE_DOC_CHANGE_CLIENT_s* client, uint32_t kinds, FOLVANE_OBJECT_ID_s page);
    std::string GetDocInformationString(int key) const;
    PageTextHolder CreatePageTextUnlocked(int page);

    // The two ways the engine hands out variable-sized results. Size-then-fill: fill(null, 0)
    // gives the length, then fill(buffer, length) copies the bytes; the text ends at its first
    // zero byte. Count-then-fill: fill(null, 0) gives the count, then fill(array, count) fills
    // the records; the vector keeps the first count. Whether the count is signed (0 or less is
    // empty) or unsigned (only 0 is) depends on the engine function. An answer too large to be
    // real gives an empty result instead of an allocation the caller did not ask for.
    enum class CountTest { Signed, Unsigned };
    template <typename Fill>
    static std::string SizeThenFill(Fill&& fill);
    template <typename T, typename Fill>
    static std::vector<T> CountThenFill(CountTest test, Fill&& fill);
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
    // Sizes read on opening; the others are read together when first asked for.
    size_t m_sizesRead = 0;
    FolvaneDocInformation m_docInfo;
    ChangeClient m_changeClient;
    // Guards the changes only; taken inside engine calls, never around one.
    std::mutex m_changeMutex;
    std::vector<DocChange> m_changes;
};
