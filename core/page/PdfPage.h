#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"
#include "types/PdfSize.h"
#include "annot/PdfAnnotPage.h"
#include "element/PdfObjectLocation.h"
#include "page/PdfPageDocument.h"
#include "page/PdfPageDrawCache.h"
#include "element/PdfPageForm.h"
#include "element/PdfPageImage.h"
#include "element/PdfPagePath.h"
#include "content/PdfPageObjectHolder.h"
#include "text/PdfTextCharInfo.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextPage.h"

namespace folvane {

class FzPage;
class PdfCompositeUndoRedoCmd;
class PdfPageAnnotManager;
class PdfPageForm;
class PdfPageImage;
class PdfPagePath;
class PdfPageShade;
class PdfImageObject;
class PdfTextBlock;
class PdfTextObject;
class PdfTextSegmenter;
class PdfUndoRedoCmd;
struct PdfPageSizeInfo;
struct PdfTextStyle;

// One loaded page of a document: the holder of its content objects, the page side of the
// annotation interface, and the editor model around them (elements per kind, text blocks,
// text cursor, annotation manager, change flags).
class PdfRedactionEraser;
class PdfPage final : public PdfPageObjectHolder, public PdfAnnotPage {
public:
    // The library page is borrowed: the library document wrapper owns it.
    PdfPage(PdfPageDocument* document, FzPage* page);
    ~PdfPage() override;

    FzPage* GetFzPage() const override { return m_page; }
    PdfPageObjectHolder* GetObjectHolder() override { return this; }
    PdfPageDocument* GetDocument() const override { return m_pageDocument; }

    // Holder side.
    uint64_t GetObjectId() const override;
    FzObject GetDictionary() const override;
    FzObject GetContents() const override;
    int WriteContentStream(const char* bytes, size_t length) override;
    // Inherited through Parent.
    FzObject GetResources() const override;
    void SetResources(const FzObject& resources) override;
    // Writes the decoded content streams to "<file>_page_<number>.txt" beside the document.
    void DumpContent() override;
    bool IsPage() const override { return true; }
    PdfForm* AsForm() override { return nullptr; }
    using PdfPageObjectHolder::AsForm;

    // Annotation side: coordinates and identity.
    PdfPageAnnotManager* GetAnnotManager() const override { return m_annotManager; }
    // What the renderer keeps for this page between draws; none until it sets one.
    PdfPageDrawCache* GetDrawCache() const { return m_drawCache.get(); }
    void SetDrawCache(std::unique_ptr<PdfPageDrawCache> cache) { m_drawCache = std::move(cache); }
    PdfRect DeviceToRotatedRect(const PdfRect& rect) const override;
    PdfRect RotatedToDeviceRect(const PdfRect& rect) const override;
    PdfPoint DeviceToRotatedPoint(const PdfPoint& point) const override;
    PdfPoint RotatedToDevicePoint(const PdfPoint& point) const override;
    PdfRect PdfToRotatedRect(const PdfRect& rect) const override;
    PdfRect RotatedToPdfRect(const PdfRect& rect) const override;
    PdfPoint PdfToRotatedPoint(const PdfPoint& point) const override;
    PdfPoint RotatedToPdfPoint(const PdfPoint& point) const override;
    PdfMatrix GetDeviceMatrix() const override;
    PdfMatrix GetRotatedMatrix() const override;
    // Rotated space to a text frame (PdfPageContext), for the page's present boxes and rotation.
    PdfMatrix GetTextFrameMatrix(int frame) const override;
    PdfSize GetTextFrameSize(int frame) const override;

    // Edit model.
    // Drops the content-derived model (text blocks, image, path, shading and form elements)
    // and every page object; the manager's comment, link and field elements stay.
    void ClearEditModel();
    // ClearEditModel, then parses the content again with the parser options; the elements are
    // not rebuilt. False when the content could not be parsed: the page then holds no objects,
    // and refuses every rewrite of its content until a later parse succeeds.
    bool ReloadPageObjects(int options);
    bool HasUnreadableContent() const { return m_contentUnreadable; }
    // Elements and text blocks at the document's granularity, or at the given one.
    void BuildEditModel();
    void BuildEditModel(int granularity);
    // Whether the elements and text blocks stand over the page objects: a page loaded only to
    // be drawn has none until it is edited or hit-tested.
    bool HasEditModel() const { return m_editModelBuilt; }
    // Builds what HasEditModel and the manager's HasAnnotElements say is missing, at the
    // granularity.
    void EnsureEditModel(int granularity);
    // Edit models built by any page of the process, for tests that bound the work of a view.
    static uint64_t GetEditModelBuildCount();
    // Elements for the holder's objects, nested forms depth first.
    void BuildElements(PdfPageObjectHolder* holder);
    void BuildTextBlocks(int granularity);
    // The page's text as the page-text extraction reads it. A page without an edit model (only
    // drawn, or parsed for the call) is segmented into blocks kept for this call only: reading
    // builds no elements and leaves the page's blocks, cursor and history as they were.
    std::vector<std::vector<PdfTextCharInfo>> ReadPageText();
    // New blocks (owned by the caller) of the page's own text objects with ids firstId..lastId,
    // at the document's granularity: text just placed on the page.
    std::vector<PdfTextBlock*> BuildTextBlocksForObjects(int32_t firstId, int32_t lastId);
    // The same for the text objects from the first location's object id to the last's.
    std::vector<PdfTextBlock*> BuildTextBlocksForObjects(const PdfObjectLocation& first, const PdfObjectLocation& last);
    void SetTextBlockGranularity(int granularity);

    // Text-block operations; rectangles and points in rotated page space (each block keeps its
    // own in its text frame, PdfTextBlock::GetFrame).
    // Under granularity 4 or 5, the first part of a source block inside the rectangle becomes
    // a new text block: 1; otherwise 0.
    int ClipTextBlock(const PdfRect& rect);
    // Moves the blocks to the end of the text blocks; the index of the first, -1 for none.
    int AppendTextBlocks(std::vector<PdfTextBlock*>& blocks);
    // Moves blocks [start, start + count) out of the list; nothing when the range does not fit.
    static std::vector<PdfTextBlock*> ExtractTextBlocks(std::vector<PdfTextBlock*>& blocks, int start, int count);
    // Focuses a new (or the last added, still empty) block whose first line's top left is the
    // point; an empty font name becomes "Courier" and a size <= 0 becomes 12, in the caller's
    // style too. The block's index.
    int AddTextBlockAtPos(PdfTextStyle& style, const PdfPoint& point);
    // Replaces the current find match by the text and leaves the new text selected.
    bool ReplaceTextInTextBlock(const std::vector<uint32_t>& text);
    // The text of both block lists inside the rectangle.
    std::vector<uint32_t> GetTextInRect(const PdfRect& rect) const;
    // One rectangle per block, the zero rectangle for an empty one.
    std::vector<PdfRect> GetTextBlockRectList() const;
    // The zero rectangle for an invalid index; an invalid index counts as empty.
    PdfRect GetTextBlockRectByIndex(int index) const;
    bool IsTextBlockEmpty(int index) const;
    // The smallest non-empty block holding the point (of equal areas the later) gets the focus
    // and the caret; false, with the cursor reset, when none holds it.
    bool FocusTextBlockAtPos(const PdfPoint& point);
    // Resets the cursor, except that a find hit survives when keepCursor is set.
    void KillTextBlockFocus(int index, bool keepCursor);
    // The next hit (options of PdfTextSelector) from the focused block on, forwards or
    // backwards through the blocks; no wrap-around. A miss resets the cursor.
    bool FindTextInTextBlock(const std::vector<uint32_t>& text, uint32_t options);
    // Edits of the focused block, one undo step each: 1, or 0 without a focused block (or,
    // for the selection, without a selection).
    int AddLineBreakInTextBlock();
    int AddTextLinesInTextBlock(const std::vector<std::vector<uint32_t>>& lines);
    int AddCharInTextBlock(uint32_t codePoint);
    int DeleteTextBlockSelection();
    // Deletes all text of the block at index, one undo step; the focus stays where it was.
    int DeleteTextBlock(int index);
    // Moves the focused block (size kept within a unit) or gives it the rectangle as its frame;
    // 0 for a change under a unit or without a focused block.
    int UpdateTextBlockRect(const PdfRect& rect);
    // False, with nothing changed, when [first, first + count) leaves the block list.
    bool SetTextBlocksDeleted(int first, int count, bool deleted) override;
    // Edits of the focused block with the page's cursor, one undo step each when something
    // changed: 1, or 0 without a focused block (or for a value that is not finite).
    int SetTextBlockFontName(const std::string& name);
    int SetTextBlockFontSize(float size);
    int SetTextBlockFontColor(float r, float g, float b);
    int SetTextBlockBold(bool on);
    int SetTextBlockItalic(bool on);
    int SetTextBlockUnderline(bool on);
    int SetTextBlockStrikethrough(bool on);
    int SetTextBlockSuperscript(bool on);
    int SetTextBlockSubscript(bool on);
    int SetTextBlockCharScale(float scale);
    int SetTextBlockCharSpacing(float spacing);
    // The indent changes by delta.
    int UpdateTextBlockIndent(float delta);
    int SetTextBlockAlignment(int alignment);
    int SetTextBlockLineGap(float gap);
    int SetTextBlockParagraphGap(float gap);
    int SetTextBlockTextStyle(const PdfTextStyle& style);
    // Direction 1 deletes the character after the caret, any other the one before.
    int DeleteCharInTextBlock(int direction);
    // Clears the selection and moves the caret (0 left, 1 up, 2 right, 3 down); 0 without a
    // focused block, for another direction or when the caret cannot move.
    int MoveTextBlockCursor(int direction);
    // The word under the point in the focused block; without one, the block under the point
    // is focused first. False when no block was there to select in.
    bool UpdateTextBlockSelectionAtPos(const PdfPoint& point);
    // Selects between the points in the focused block, focusing the block under `from` first
    // when none is focused.
    bool UpdateTextBlockSelection(const PdfPoint& from, const PdfPoint& to);
    // Erases the text of every block inside the rectangle and rebuilds the blocks; with a
    // prepared eraser, also what else it found under the rectangle (images, drawings).
    void EraseTextInRect(const PdfRect& rect, PdfRedactionEraser* prepared = nullptr);
    void SetTextCursor(const PdfTextCursor& cursor) override;

    // Sets the flag on the holder (this page or a form inside it) and on the holders that
    // enclose it, up to the first that already has it.
    void SetHolderChainModified(PdfPageObjectHolder* holder, bool flag);
    // Takes the command and pushes it on the document's undo history.
    void PushUndoCommand(PdfUndoRedoCmd* command);
    // Takes one text-block edit step: pushed, and the page marked changed (content and text),
    // only when it holds a command; an empty one is dropped so the redo stack stays. True when
    // pushed.
    bool PushTextBlockStep(PdfCompositeUndoRedoCmd* composite) override;
    // Both change flags of an edit of the page's text.
    void MarkTextEdited();

    // Change flags: dirty is the holder's modified flag.
    bool IsDirty() const { return IsModified(); }
    bool IsTextDirty() const { return m_textDirty; }
    void SetTextDirty(bool dirty) { m_textDirty = dirty; }
    bool IsImageDirty() const { return m_imageDirty; }
    void SetImageDirty(bool dirty) { m_imageDirty = dirty; }

    // Boxes, rotation and size. Rectangles are in rotated page space.
    PdfRect GetMediaRect() const override;
    // A degenerate (or missing, all-zero) CropBox comes back as stored.
    PdfRect GetCropRect() const override;
    bool SetCropRect(const PdfRect& rect);
    // Cuts the text blocks, sets the CropBox and rewrites the content; the writer's result.
    bool CropToRect(const PdfRect& rect);
    // Union of the image, path and shading boxes and the non-empty text blocks.
    PdfRect GetContentRect() const;
    int GetRotate() const override;
    PdfSize GetPageSize() const override;
    // Resizes the page to the size (swapped in place for Rotate 90/270) and fits the content
    // into it; the page's resize record is kept by the document and copied into info. A size
    // that is not finite, below kMinPageExtent or above kMaxPageExtent is refused.
    bool SetPageSize(PdfSize& size, PdfPageSizeInfo* info);
    // Scales the content and annotations uniformly into the new size, centred; the identity
    // (and no change) when a scale is 0 or not finite.
    PdfMatrix FitContentToSize(const PdfSize& oldSize, const PdfSize& newSize, float offsetX, float offsetY);
    // Undoes this page's pending resize (the given record first becomes it); false when the
    // page has none, or its matrix has no inverse or its boxes are not finite, or a box (the
    // crop box unless degenerate) is not a size SetPageSize accepts.
    bool ApplyPageSizeInfo(const PdfPageSizeInfo* info);
    // Whether one image covers at least `fraction` of the page area: IsScannedPage only on a
    // page with objects and without text blocks, with image boxes as they are; HasImageCoveredPage
    // on any page, with each box cut to the page.
    bool IsScannedPage(float fraction) const;
    bool HasImageCoveredPage(float fraction) const;
    // Holder space -> PDF space through the placements of the enclosing forms.
    PdfRect HolderRectToPage(const PdfPageObjectHolder* holder, const PdfRect& rect) const;
    PdfPoint HolderPointToPage(const PdfPageObjectHolder* holder, const PdfPoint& point) const;

    // Element lists and text-editing state.
    const std::vector<PdfPageImage*>& GetImageElements() const { return m_images; }
    const std::vector<PdfPagePath*>& GetPathElements() const { return m_paths; }
    const std::vector<PdfPageShade*>& GetShadeElements() const { return m_shades; }
    const std::vector<PdfPageForm*>& GetFormElements() const { return m_forms; }
    std::vector<PdfPageImage*>& GetImageElements() { return m_images; }
    std::vector<PdfPagePath*>& GetPathElements() { return m_paths; }
    std::vector<PdfPageShade*>& GetShadeElements() { return m_shades; }
    std::vector<PdfPageForm*>& GetFormElements() { return m_forms; }
    int32_t GetNextImageId() const { return m_nextImageId; }
    int32_t TakeImageId() override { return m_nextImageId++; }
    int32_t GetNextPathId() const { return m_nextPathId; }
    int32_t TakePathId() override { return m_nextPathId++; }
    const std::vector<PdfTextBlock*>& GetTextBlocks() const override { return m_textBlocks; }
    std::vector<PdfTextBlock*>& GetTextBlocks() override { return m_textBlocks; }
    const std::vector<PdfTextBlock*>& GetSourceTextBlocks() const override { return m_sourceTextBlocks; }
    PdfTextBlock* GetLastAddedTextBlock() const { return m_lastAddedTextBlock; }
    void SetLastAddedTextBlock(PdfTextBlock* block) { m_lastAddedTextBlock = block; }
    PdfTextSegmenter* GetTextSegmenter() const { return m_segmenter; }
    const PdfTextCursor& GetTextCursor() const override { return m_textCursor; }
    PdfTextCursor& GetTextCursor() { return m_textCursor; }

private:
    // The blocks of the page's text at the granularity, laid out as the page keeps them (for 4
    // and 5 the rows in `sources`, the first clip of the page in `blocks`); the caller owns both.
    void SegmentTextBlocks(int granularity, std::vector<PdfTextBlock*>& blocks, std::vector<PdfTextBlock*>& sources);
    // The focused block, or null when the cursor's index is not valid.
    PdfTextBlock* FocusedTextBlock() const;
    // ClipTextBlock without the granularity check.
    int ClipFromSourceBlocks(const PdfRect& rect);
    // FitContentToSize that also tells whether the rewrite (when one was needed) succeeded.
    bool FitContent(const PdfSize& oldSize, const PdfSize& newSize, float offsetX, float offsetY,
                    PdfMatrix& matrix);
    // Rewrites the content wrapped in the matrix and moves the annotations with it.
    bool RewriteWithMatrix(const PdfMatrix& matrix);

    // The holder's document, as the page was given it.
    PdfPageDocument* m_pageDocument = nullptr;
    FzPage* m_page = nullptr;
    PdfPageAnnotManager* m_annotManager = nullptr;
    std::unique_ptr<PdfPageDrawCache> m_drawCache;
    std::vector<PdfPageImage*> m_images;
    int32_t m_nextImageId = 1;
    std::vector<PdfPagePath*> m_paths;
    int32_t m_nextPathId = 1;
    std::vector<PdfPageShade*> m_shades;
    std::vector<PdfPageForm*> m_forms;
    bool m_textDirty = false;
    bool m_imageDirty = false;
    bool m_contentUnreadable = false;
    bool m_editModelBuilt = false;
    PdfTextBlock* m_lastAddedTextBlock = nullptr;
    std::vector<PdfTextBlock*> m_textBlocks;
    PdfTextSegmenter* m_segmenter = nullptr;
    std::vector<PdfTextBlock*> m_sourceTextBlocks;
    PdfTextCursor m_textCursor;
    // One per frame, with the rotated matrix it was made for.
    struct TextFrame {
        PdfMatrix key;
        PdfMatrix matrix;
        bool valid = false;
    };
    mutable TextFrame m_textFrames[4];

public:
    // Lookups over the image, path and white-out elements; points in rotated page space. A box
    // holds a point on its edges, also when stored with inverted corners; of overlapping
    // elements the later in the list (drawn on top) wins. A miss gives the record's default.
    PdfPageImage::Data GetImageAtPos(const PdfPoint& point) const;
    PdfPageImage::Data GetImageById(int32_t id) const;
    PdfPageImage::Data GetImageByIndex(int index) const;
    // The image object of the element with that id; null when there is none.
    PdfImageObject* FindImageObject(int32_t id) const;
    PdfPagePath::Data GetPathAtPos(const PdfPoint& point) const;
    PdfPagePath::Data GetPathById(int32_t id) const;
    PdfPagePath::Data GetPathByIndex(int index) const;
    // Only white-outs (form elements of kind 1) on the page count, not detached ones.
    PdfPageForm::Data GetWhiteoutAtPos(const PdfPoint& point) const;
    // Detached white-outs (taken off by an undo step) do not count.
    static bool ContainsWhiteoutForm(const std::vector<PdfPageForm*>& forms);

    // Image edits by image id, one undo step each; false, with nothing pushed, when no image
    // element has the id. Rectangles and points in rotated page space.
    bool ReplaceImage(int32_t id, const PdfImage& image);
    bool RotateImage(int32_t id, float degrees);
    bool FlipImage(int32_t id, bool horizontal, bool vertical);
    bool SetImageRect(int32_t id, const PdfRect& rect);
    bool SetImageOpacity(int32_t id, float opacity);
    // To the top (end of the page's objects) or the bottom.
    bool SetImageTopBottom(int32_t id, bool top);
    // Moves by step in the drawing order; never below 0, past the end means the end.
    bool UpdateImageZOrder(int32_t id, int32_t step);
    // The white-out is the form element whose form has that object number, of any kind.
    bool DeleteWhiteout(uint64_t id);
    // A new image with its top-left corner at the anchor; a size <= 0 is the pixel size. One
    // undo step; a record with id 0 (and no step) when nothing was added.
    PdfPageImage::Data AddImage(const PdfImage& image, int width, int height, const PdfPoint& anchor);
    // One undo step holding the element.
    int DeleteImage(int32_t id);
    // The first element showing that XObject is deleted, without an undo step; 1 when one was.
    int RemoveImageByXObject(int32_t objectNumber);
    // Attaches the element and takes it; no undo step.
    int AddImageElement(PdfPageImage* element);
    std::vector<PdfPageImage::Data> GetImageRecordsInRect(const PdfRect& rect) const;
    // A new white-out (id and box go into the record), one undo step; false with nothing left.
    bool AddWhiteout(PdfPageForm::Data& data);
    // The cipher-text box of a redaction comment; no undo step.
    bool ApplyCipherText(const PdfPageComment::Data& comment);

    // Object locations and the locator. A location of another page, or whose form ids do not
    // lead through form objects, finds nothing.
    PdfObjectLocation GetObjectLocation(const PdfPageObject* object) const;
    PdfPageObjectHolder* ResolveHolder(const PdfObjectLocation& location);
    // By object id, else by index, else by the XObject shown; null when none.
    PdfPageObject* FindLocatedObject(const PdfObjectLocation& location);
    // Gives the located image object the image; the image shown before, or an empty value
    // when nothing was replaced. A stored image is registered in the object's own holder.
    PdfImage ReplaceLocatedImage(const PdfObjectLocation& location, const PdfImage& image);
    // On true the holder owns the object (at the location's index, else at the end).
    bool InsertLocatedObject(const PdfObjectLocation& location, PdfPageObject* object);
    // The located text object, out of its holder and the caller's; null (and left in place)
    // for any other object.
    PdfTextObject* RemoveLocatedTextObject(const PdfObjectLocation& location);
    // The located image object out of its holder, with its element; null when not an image.
    PdfImageObject* RemoveImageObject(const PdfObjectLocation& location);
    // Puts the object back where the location says with a new element (the location's element
    // id when set); 0, with the object left to the caller, when the holder is not found.
    int InsertImageObject(PdfImageObject* object, const PdfObjectLocation& location);

    // Recognised text as a new text object on the page, in the style's font (one that shows the
    // largest code point), size and colour; the characters stop before the first the font
    // cannot show. The empty location when nothing was added.
    PdfObjectLocation AddRecognisedText(const PdfPoint& origin, const std::vector<uint32_t>& codePoints,
                                        const PdfTextStyle& style);
    // The same at the rectangle's (x0, y0); a line wider than the rectangle is shrunk to its
    // width and hung from its top.
    PdfObjectLocation AddFittedRecognisedText(const PdfRect& rect, const std::vector<uint32_t>& codePoints,
                                              const PdfTextStyle& style);


private:
    // The first image element with the id; null when none.
    PdfPageImage* ImageElementById(int32_t id) const;
    // Marks the holder chain and lets the form objects around the holder fit their bounds.
    void HolderContentChanged(PdfPageObjectHolder* holder);
    // Pushes an image step of the kind over the element with the before and after values.
    bool PushOrderStep(PdfPageImage* element, int32_t before);

public:
    // The page's table frames in page PDF space: found on the first request and kept until
    // the page's objects are reloaded.
    const std::vector<PdfRect>& GetTableFrames();

private:
    std::vector<PdfRect> m_tableFrames;
    bool m_tableFramesFound = false;
};

} // namespace folvane
