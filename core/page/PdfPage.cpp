/*
 * Ties a library page to its editable model: the parsed content objects, the elements and text
 * blocks standing over them, and one text cursor shared with the annotation manager.
 * ReloadPageObjects parses the content and BuildEditModel then makes elements and blocks over the
 * objects. Edits change these, mark the holders modified and mostly push undo steps. Steps, blocks
 * and elements point downwards, so ClearEditModel drops them in that order before the objects.
 * Resizing rewrites the content under a matrix, then parses it again.
 */
#include "page/PdfPage.h"
#include "page/PdfPageSizeInfo.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <utility>

#include "annot/PdfPageAnnotManager.h"
#include "decoration/PdfWatermarkManager.h"
#include "page/PdfPageDocument.h"
#include "fz/FzBuffer.h"
#include "fz/FzDocument.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzImage.h"
#include "fz/FzPage.h"
#include "content/PdfContentReader.h"
#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfImageObject.h"
#include "content/PdfTextObject.h"
#include "element/PdfPageForm.h"
#include "element/PdfPageImage.h"
#include "page/PdfPageLoadStop.h"
#include "content/PdfPageObject.h"
#include "content/PdfStreamContentParser.h"
#include "os/PdfDumpFile.h"
#include "element/PdfPagePath.h"
#include "page/PdfRedactionEraser.h"
#include "page/PdfTableFrameDetector.h"
#include "element/PdfPageShade.h"
#include "text/PdfPageText.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "page/PdfImageUndoRedoCmd.h"
#include "page/PdfWhiteOutUndoRedoCmd.h"
#include "undo/PdfUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"
#include "text/PdfTextBlock.h"
#include "text/PdfPageTextExtractor.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSegmenter.h"
#include "text/PdfTextStyle.h"
#include "text/PdfTextSelector.h"
#include "types/Geometry.h"

namespace folvane {

namespace {

// Also clears the vector, so a repeated call finds nothing left to delete.
template <typename T>
void DeleteAll(std::vector<T*>& list)
{
    for (T* item : list)
        delete item;
    list.clear();
}

bool IsDegenerate(const PdfRect& r)
{
    // Only an exactly flat box counts. {0, 0, 0, 792} is degenerate, while {10, 0, 0, 5}, with its
    // corners swapped, is not. A flat crop box stands for no crop box throughout the size code.
    return r.x0 == r.x1 || r.y0 == r.y1;
}

bool IsFiniteRect(const PdfRect& r)
{
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// A box whose sides make a page size SetPageSize accepts.
bool IsUsableBox(const PdfRect& r)
{
    return IsUsablePageSize(std::fabs(r.x1 - r.x0), std::fabs(r.y1 - r.y0));
}

bool IsInvertible(const PdfMatrix& m)
{
    for (float v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        if (!std::isfinite(v))
            return false;
    }
    // The library's own test: a determinant this close to 0 has no usable inverse.
    const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
    // The limit is about 1.19e-7. A uniform scale of 0.0003 has determinant 9e-8 and is refused;
    // 0.001 gives 1e-6 and passes.
    return std::fabs(det) >= 1.0 / (1 << 23) && std::isfinite(1.0 / det);
}

uint64_t PackId(int number, int generation)
{
    // Number 12 with generation 1 packs to 0x000000010000000C. The casts to 32 bits first keep a
    // negative number from spreading its sign into the generation half.
    return static_cast<uint64_t>(static_cast<uint32_t>(number)) |
           (static_cast<uint64_t>(static_cast<uint32_t>(generation)) << 32);
}

// The page's own MediaBox and CropBox entries, to put back when a resize cannot be completed.
struct SavedBoxes {
    FzObject media;
    FzObject crop;
};

SavedBoxes SaveBoxes(const FzPage& page)
{
    const FzObject& dict = page.GetPageDict();
    return {dict.DictGet("MediaBox"), dict.DictGet("CropBox")};
}

void RestoreBoxes(FzPage& page, const SavedBoxes& saved)
{
    const FzObject& dict = page.GetPageDict();
    // An entry the page did not have itself is deleted rather than written, so that a value
    // inherited from the page tree applies again.
    if (saved.media.IsEmpty() || saved.media.IsNull())
        dict.DictDelete("MediaBox");
    else
        dict.DictPut("MediaBox", saved.media);
    if (saved.crop.IsEmpty() || saved.crop.IsNull())
        dict.DictDelete("CropBox");
    else
        dict.DictPut("CropBox", saved.crop);
    // The entries were changed directly in the dictionary, so the matrices that depend on the
    // boxes are worked out again.
    page.UpdateDeviceMatrix();
    page.UpdateRotatedMatrix();
}

// Before the page destroys its text blocks: the undo steps that reach them go.
void DropTextBlockHistory(PdfPage* page)
{
    // Without blocks no step can reach one, and dropping anyway would throw away the page's image
    // and white-out steps for nothing.
    if (page->GetTextBlocks().empty() && page->GetSourceTextBlocks().empty())
        return;
    if (PdfUndoRedoManager* undo = page->GetDocument() ? page->GetDocument()->GetUndoRedoManager() : nullptr)
        undo->DropCommandsHolding(page);
}

} // namespace

PdfPage::PdfPage(PdfPageDocument* document, FzPage* page)
    : PdfPageObjectHolder(document, page ? page->GetDocument() : FzLibDoc()), m_pageDocument(document), m_page(page)
{
    // Both helpers stay in smart pointers until both exist: if making the second throws, this
    // destructor does not run and the first would leak.
    std::unique_ptr<PdfPageAnnotManager> manager(new PdfPageAnnotManager(this));
    manager->SetTextCursor(&m_textCursor);
    std::unique_ptr<PdfTextSegmenter> segmenter(new PdfTextSegmenter(this, document ? document->GetWatermarkManager() : nullptr));
    m_annotManager = manager.release();
    m_segmenter = segmenter.release();
    ReadGroupAttributes();
}

PdfPage::~PdfPage()
{
    // What the renderer keeps points at this page and its annotations.
    m_drawCache.reset();
    // Blocks and elements are deleted in this body, while the base holder part they refer to is
    // still whole; it is destroyed only after the body ends.
    m_textCursor.Reset();
    DeleteAll(m_sourceTextBlocks);
    delete m_segmenter;
    m_segmenter = nullptr;
    m_lastAddedTextBlock = nullptr;
    DeleteAll(m_textBlocks);
    DeleteAll(m_forms);
    DeleteAll(m_shades);
    DeleteAll(m_paths);
    DeleteAll(m_images);
    delete m_annotManager;
    m_annotManager = nullptr;
}

// Holder side.

uint64_t PdfPage::GetObjectId() const
{
    // 0 stands for no page, and ResolveHolder refuses a location with that number.
    if (!m_page)
        return 0;
    const FzObject& dict = m_page->GetPageDict();
    return PackId(dict.GetObjectNumber(), dict.GetGeneration());
}

FzObject PdfPage::GetDictionary() const
{
    return m_page ? m_page->GetPageDict() : FzObject();
}

FzObject PdfPage::GetContents() const
{
    return m_page ? m_page->GetContents() : FzObject();
}

int PdfPage::WriteContentStream(const char* bytes, size_t length)
{
    if (!m_page)
        return 0;
    // A stream that other pages show too must not change under them.
    const FzDocument* library = GetDocument() ? GetDocument()->GetFzDocument() : nullptr;
    // Whether the stream is shared is asked at each write, because it depends on the other pages
    // as they stand now.
    const bool shared = library && library->SharesContents(m_page);
    return m_page->WriteContents(bytes, length, shared) ? 1 : 0;
}

FzObject PdfPage::GetResources() const
{
    return m_page ? m_page->GetResources() : FzObject();
}

void PdfPage::SetResources(const FzObject& resources)
{
    if (m_page)
        m_page->SetResources(resources);
}

void PdfPage::DumpContent()
{
    if (!m_page || !GetDocument())
        return;
    // The dump file is named after the document and the page's object number: object 12 gives the
    // suffix "_page_12.txt".
    PdfDumpFile out(GetDocument()->GetFilePath(),
                    "_page_" + std::to_string(m_page->GetPageDict().GetObjectNumber()) + ".txt");
    if (!out.IsOpen())
        return;
    auto writeStream = [&out](const FzObject& stream) {
        if (!stream.IsStream())
            return;
        const FzBuffer bytes = stream.ReadStream();
        if (bytes.GetLength() > 0)
            out.Write(bytes.GetData(), bytes.GetLength());
    };
    const FzObject contents = m_page->GetContents();
    // A page's contents may be one stream or an array of streams. The parts of an array are
    // written one after another, and entries that are not streams are skipped.
    if (contents.IsArray()) {
        for (int i = 0, n = contents.ArrayLength(); i < n; ++i)
            writeStream(contents.ArrayGet(i));
    } else {
        writeStream(contents);
    }
}

// Coordinates.

PdfRect PdfPage::DeviceToRotatedRect(const PdfRect& rect) const
{
    // Without a library page this and the conversions below return their input unchanged, and the
    // two matrix getters return a default matrix.
    return m_page ? m_page->DeviceToRotatedRect(rect) : rect;
}

PdfRect PdfPage::RotatedToDeviceRect(const PdfRect& rect) const
{
    return m_page ? m_page->RotatedToDeviceRect(rect) : rect;
}

PdfPoint PdfPage::DeviceToRotatedPoint(const PdfPoint& point) const
{
    return m_page ? m_page->DeviceToRotatedPoint(point) : point;
}

PdfPoint PdfPage::RotatedToDevicePoint(const PdfPoint& point) const
{
    return m_page ? m_page->RotatedToDevicePoint(point) : point;
}

PdfRect PdfPage::PdfToRotatedRect(const PdfRect& rect) const
{
    return m_page ? m_page->PdfToRotatedRect(rect) : rect;
}

PdfRect PdfPage::RotatedToPdfRect(const PdfRect& rect) const
{
    return m_page ? m_page->RotatedToPdfRect(rect) : rect;
}

PdfPoint PdfPage::PdfToRotatedPoint(const PdfPoint& point) const
{
    return m_page ? m_page->PdfToRotatedPoint(point) : point;
}

PdfPoint PdfPage::RotatedToPdfPoint(const PdfPoint& point) const
{
    return m_page ? m_page->RotatedToPdfPoint(point) : point;
}

PdfMatrix PdfPage::GetDeviceMatrix() const
{
    return m_page ? m_page->GetDeviceMatrix() : PdfMatrix();
}

PdfMatrix PdfPage::GetRotatedMatrix() const
{
    return m_page ? m_page->GetRotatedMatrix() : PdfMatrix();
}

// Text frames.

namespace {

bool SameMatrix(const PdfMatrix& m, const PdfMatrix& n)
{
    // Exact comparison is right here: the cached key is a copy of the matrix, so the smallest
    // difference means that the page has changed.
    return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.e == n.e && m.f == n.f;
}

} // namespace

PdfMatrix PdfPage::GetTextFrameMatrix(int frame) const
{
    // A frame is 0, 90, 180 or 270. Any other value, or the page's own rotation, needs no
    // conversion and gets the default matrix.
    if (!m_page || frame < 0 || frame > 270 || frame % 90 != 0 || frame == GetRotate())
        return PdfMatrix();
    // Follows the page's rotated matrix, which a new rotation or box changes.
    const PdfMatrix& rotated = m_page->GetRotatedMatrix();
    // The four frames map to slots 0 to 3, for example 270 / 90 = 3.
    TextFrame& cached = m_textFrames[static_cast<size_t>(frame / 90)];
    if (!cached.valid || !SameMatrix(rotated, cached.key)) {
        // Combines the inverse of the page's present rotated matrix with the matrix the page would
        // have at the frame's rotation. The result is kept until the present matrix changes.
        cached.matrix = FzGeometryMath::Concat(FzGeometryMath::Invert(rotated), m_page->RotatedMatrixFor(frame));
        cached.key = rotated;
        cached.valid = true;
    }
    return cached.matrix;
}

PdfSize PdfPage::GetTextFrameSize(int frame) const
{
    PdfSize size = GetPageSize();
    // Width and height change places when frame and page are a quarter turn apart. A page at 90
    // shown as 792 by 612 gives 612 by 792 for frame 0, while for frame 270 the difference is 180
    // and the size stays. A negative frame keeps the page's size.
    if (frame >= 0 && (frame - GetRotate()) % 180 != 0)
        std::swap(size.width, size.height);
    return size;
}

// Edit model.

void PdfPage::ClearEditModel()
{
    // Image and white-out steps hold elements deleted here, text-block steps the blocks.
    if (PdfUndoRedoManager* undo = GetDocument() ? GetDocument()->GetUndoRedoManager() : nullptr)
        undo->DropCommandsHolding(this);
    m_textCursor.Reset();
    m_lastAddedTextBlock = nullptr;
    DeleteAll(m_textBlocks);
    // Their runs stand over the objects deleted below.
    DeleteAll(m_sourceTextBlocks);
    DeleteAll(m_images);
    DeleteAll(m_paths);
    DeleteAll(m_shades);
    DeleteAll(m_forms);
    // Last of all, since the blocks and elements deleted above refer to these objects.
    DeleteAllObjects();
    // Makes the next EnsureEditModel build the elements and blocks again.
    m_editModelBuilt = false;
}

// Leaves the page with fresh objects but no elements or blocks, and without the undo steps that
// held them. A caller that needs the model builds it afterwards, as RewriteWithMatrix does.
bool PdfPage::ReloadPageObjects(int options)
{
    ClearEditModel();
    // The frames were found on the old content, so GetTableFrames has to search again.
    m_tableFrames.clear();
    m_tableFramesFound = false;
    // A rendering that is given up stops the load it started: the page then does not load.
    PdfParseBudget budget;
    budget.stop = PdfPageLoadStop::Current();
    // The flag outlives this call: CropToRect, SetPageSize and RewriteWithMatrix check it before
    // they replace the content, because after a failed parse the object list is empty while the
    // stored bytes are not.
    m_contentUnreadable = !PdfContentReader(this).Parse(nullptr, static_cast<uint32_t>(options), &budget);
    // A half-parsed page must not be written back as if it were the whole content.
    if (m_contentUnreadable)
        DeleteAllObjects();
    return !m_contentUnreadable;
}

void PdfPage::BuildEditModel()
{
    BuildEditModel(GetDocument() ? GetDocument()->GetTextBlockGranularity() : 0);
}

namespace {
// Counts the builds of all pages together. Relaxed order is enough, since no other data is
// published through the counter.
std::atomic<uint64_t> g_editModelBuilds{0};
} // namespace

uint64_t PdfPage::GetEditModelBuildCount()
{
    return g_editModelBuilds.load(std::memory_order_relaxed);
}

void PdfPage::BuildEditModel(int granularity)
{
    g_editModelBuilds.fetch_add(1, std::memory_order_relaxed);
    // Expects empty element lists: BuildElements only appends, so running it over a built model
    // would make every element twice. BuildTextBlocks clears its own lists first.
    BuildElements(this);
    BuildTextBlocks(granularity);
    m_editModelBuilt = true;
}

void PdfPage::EnsureEditModel(int granularity)
{
    // The granularity counts only when the model is built here; a model that already exists keeps
    // the blocks it has.
    if (!m_editModelBuilt)
        BuildEditModel(granularity);
    // Annotation elements are checked separately, since they can be absent while the page's own
    // model is built.
    if (!m_annotManager->HasAnnotElements())
        m_annotManager->RebuildAnnotElements();
}

void PdfPage::BuildElements(PdfPageObjectHolder* holder)
{
    if (!holder)
        return;
    for (auto it = holder->Begin(); it != holder->End(); ++it) {
        PdfPageObject* object = *it;
        if (!object)
            continue;
        if (PdfFormObject* formObject = object->AsForm()) {
            // A form gets no element of its own. Its objects are added to the same flat lists, in
            // the order they are met, and TopmostAt relies on that order to treat later elements
            // as lying on top.
            if (PdfForm* form = formObject->GetForm())
                BuildElements(form);
        } else if (object->IsImage()) {
            // The counter is not reset when the model is cleared, so an element built again gets a
            // new id.
            m_images.push_back(new PdfPageImage(this, m_nextImageId++, object));
        } else if (object->IsPath()) {
            m_paths.push_back(new PdfPagePath(this, m_nextPathId++, object));
        } else if (object->IsShade()) {
            m_shades.push_back(new PdfPageShade(this, object));
        }
    }
}

void PdfPage::BuildTextBlocks(int granularity)
{
    DropTextBlockHistory(this);
    // May point at one of the blocks deleted next.
    m_lastAddedTextBlock = nullptr;
    DeleteAll(m_sourceTextBlocks);
    DeleteAll(m_textBlocks);
    SegmentTextBlocks(granularity, m_textBlocks, m_sourceTextBlocks);
}

void PdfPage::SegmentTextBlocks(int granularity, std::vector<PdfTextBlock*>& blocks,
                                std::vector<PdfTextBlock*>& sources)
{
    if (!m_segmenter)
        return;
    // Three outcomes. For most granularities the whole page is segmented into editable blocks. For
    // 4 only source blocks are made, and editable ones are cut from them on demand by
    // ClipTextBlock. For 5 there are source blocks and, at once, one editable block cut from them.
    if (granularity != 4 && granularity != 5) {
        blocks = m_segmenter->Segment(granularity);
        return;
    }
    sources = m_segmenter->Segment(4);
    if (granularity == 5) {
        PdfRect pageRect = GetMediaRect();
        const PdfRect crop = GetCropRect();
        // A flat crop rectangle means that the page has none, and the media rectangle then stands
        // alone.
        if (crop.x0 != crop.x1 && crop.y0 != crop.y1)
            pageRect.Intersect(crop);
        // Building the model splits nothing: runs at the page's edge are taken whole.
        for (PdfTextBlock* source : sources) {
            std::unique_ptr<PdfTextBlock> block(PdfTextBlock::ClipToNewBlock(*source, pageRect, true));
            if (!block)
                continue;
            blocks.push_back(block.release());
            // The text that went into the new block has left the source, so the source's box is
            // measured again.
            source->UpdateBBox();
            // Only the first source that yields a block is used; the other sources stay untouched
            // for later clipping.
            break;
        }
    }
}

std::vector<std::vector<PdfTextCharInfo>> PdfPage::ReadPageText()
{
    // A built model is read as it stands, edits included. Otherwise the page is segmented into
    // local blocks, so reading text neither builds the model nor disturbs the page's block lists,
    // cursor or undo steps.
    if (m_editModelBuilt)
        return PdfPageTextExtractor(this).ExtractPageText();
    // Owned here, whatever the segmentation or the extraction throws.
    struct ReadBlocks {
        std::vector<PdfTextBlock*> blocks;
        std::vector<PdfTextBlock*> sources;
        ~ReadBlocks()
        {
            DeleteAll(blocks);
            DeleteAll(sources);
        }
    } read;
    const int granularity = GetDocument() ? GetDocument()->GetTextBlockGranularity() : 0;
    SegmentTextBlocks(granularity, read.blocks, read.sources);
    return PdfPageTextExtractor(read.blocks, read.sources).ExtractPageText();
}

std::vector<PdfTextBlock*> PdfPage::BuildTextBlocksForObjects(int32_t firstId, int32_t lastId)
{
    if (!m_segmenter)
        return {};
    // The new blocks are not put on the page. The caller owns them until AppendTextBlocks takes
    // them.
    return m_segmenter->SegmentObjectRange(firstId, lastId,
                                           GetDocument() ? GetDocument()->GetTextBlockGranularity() : 0);
}

std::vector<PdfTextBlock*> PdfPage::BuildTextBlocksForObjects(const PdfObjectLocation& first,
                                                              const PdfObjectLocation& last)
{
    return BuildTextBlocksForObjects(first.objectId, last.objectId);
}

int PdfPage::ClipTextBlock(const PdfRect& rect)
{
    const int granularity = GetDocument() ? GetDocument()->GetTextBlockGranularity() : 0;
    // Only these two granularities keep source blocks to cut from.
    if (granularity != 4 && granularity != 5)
        return 0;
    return ClipFromSourceBlocks(rect);
}

int PdfPage::ClipFromSourceBlocks(const PdfRect& rect)
{
    m_textCursor.Reset();
    m_lastAddedTextBlock = nullptr;
    for (PdfTextBlock* source : m_sourceTextBlocks) {
        // One call cuts at most one block, from the first source that yields text for the
        // rectangle; a rectangle across two sources needs a further call.
        std::unique_ptr<PdfTextBlock> block(PdfTextBlock::ClipToNewBlock(*source, rect));
        if (!block)
            continue;
        // Added before the release, so a failing push_back still leaves the block with an owner.
        m_textBlocks.push_back(block.get());
        block.release();
        source->UpdateBBox();
        return 1;
    }
    return 0;
}

int PdfPage::AppendTextBlocks(std::vector<PdfTextBlock*>& blocks)
{
    if (blocks.empty())
        return -1;
    // The page takes the blocks and the caller's vector ends up empty. With 5 blocks present and 2
    // added the result is 5, and the new ones have indices 5 and 6. An empty input gives -1.
    const int first = static_cast<int>(m_textBlocks.size());
    m_textBlocks.insert(m_textBlocks.end(), blocks.begin(), blocks.end());
    blocks.clear();
    return first;
}

std::vector<PdfTextBlock*> PdfPage::ExtractTextBlocks(std::vector<PdfTextBlock*>& blocks, int start, int count)
{
    std::vector<PdfTextBlock*> result;
    // In 64 bits: start + count must not wrap around.
    if (start < 0 || count <= 0 || static_cast<int64_t>(start) + count > static_cast<int64_t>(blocks.size()))
        return result;
    // The caller owns what is returned. Taking 2 from index 3 of a list of 6 removes entries 3 and
    // 4, and the former entry 5 becomes 3, so indices behind the range do not stay valid.
    result.assign(blocks.begin() + start, blocks.begin() + start + count);
    blocks.erase(blocks.begin() + start, blocks.begin() + start + count);
    return result;
}

int PdfPage::AddTextBlockAtPos(PdfTextStyle& style, const PdfPoint& point)
{
    if (style.fontName.empty())
        style.fontName = "Courier";
    // Written as a negated comparison so that a NaN size is replaced too. Both defaults go into
    // the caller's style.
    if (!(style.fontSize > 0))
        style.fontSize = 12;
    // The box starts one unit wide and reaches one font size up from the point: (100, 200) at size
    // 12 gives {100, 188, 101, 200}.
    const PdfRect rect{point.x, point.y - style.fontSize, point.x + 1, point.y};
    PdfTextBlock* block = m_lastAddedTextBlock;
    // A block added earlier and still empty is moved to the new place, so repeated clicks do not
    // pile up empty blocks. It must still be the last in the list, because the index set below is
    // that of the last block.
    if (block && block->IsEmpty() && !m_textBlocks.empty() && m_textBlocks.back() == block) {
        block->ClearFixedRect();
        block->SetFixedRect(m_textCursor, rect);
    } else {
        std::unique_ptr<PdfTextBlock> made(new PdfTextBlock(this));
        made->SetFixedRect(m_textCursor, rect);
        m_textBlocks.push_back(made.get());
        block = made.release();
        m_lastAddedTextBlock = block;
    }
    // Reset only now, since setting the rectangle above used the cursor. The new index and style
    // must be in place before the focus is set.
    m_textCursor.Reset();
    m_textCursor.blockIndex = static_cast<int32_t>(m_textBlocks.size()) - 1;
    m_textCursor.style = style;
    block->SetFocusAtPos(m_textCursor, PdfPoint{0, 0});
    return m_textCursor.blockIndex;
}

bool PdfPage::ReplaceTextInTextBlock(const std::vector<uint32_t>& text)
{
    PdfTextCursor& cursor = m_textCursor;
    if (cursor.blockIndex < 0 || cursor.blockIndex >= static_cast<int32_t>(m_textBlocks.size()))
        return false;
    // Works only on a selection that a search left behind, not on one the user made.
    if (!cursor.selectionStart.IsSet() || !cursor.selectionEnd.IsSet() || !cursor.findMatch)
        return false;
    PdfTextBlock* block = m_textBlocks[static_cast<size_t>(cursor.blockIndex)];
    const PdfTextParagraph* paragraph = block->GetParagraph(cursor.selectionStart.paragraph);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(cursor.selectionStart.line) : nullptr;
    if (!line)
        return false;
    // The line steps a scratch cursor: only the position is wanted here.
    PdfTextCursor step;
    step.caret = cursor.selectionStart;
    // Steps to just before the match, a position in front of the text being replaced. After the
    // insertion, one step to the right from there gives the start of the new text.
    if (!line->IsEmpty())
        line->MoveCaretLeft(step);
    if (!block->AddTextLines(cursor, {text}))
        return false;
    // Looked up again by position, since the edit may have replaced the paragraph and line found
    // before it.
    const PdfTextParagraph* after = block->GetParagraph(step.caret.paragraph);
    line = after ? after->GetLine(step.caret.line) : nullptr;
    if (line && !line->IsEmpty())
        line->MoveCaretRight(step);
    const PdfTextPosition position = step.caret;
    cursor.selectionStart = position;
    // The insertion left the caret behind the new text, so it marks the end of the selection. It
    // has to be read before the caret is moved back to the start.
    cursor.selectionEnd = cursor.caret;
    cursor.caret = position;
    block->RefreshSelection(cursor);
    return true;
}

PdfTextBlock* PdfPage::FocusedTextBlock() const
{
    const int32_t index = m_textCursor.blockIndex;
    // An index that is negative or past the end means no focus. The editing methods below then
    // return 0 and change nothing.
    return index >= 0 && index < static_cast<int32_t>(m_textBlocks.size()) ? m_textBlocks[static_cast<size_t>(index)]
                                                                           : nullptr;
}

std::vector<uint32_t> PdfPage::GetTextInRect(const PdfRect& rect) const
{
    return PdfPageTextExtractor(this).ExtractTextInRect(PdfPoint{rect.x0, rect.y0}, PdfPoint{rect.x1, rect.y1});
}

std::vector<PdfRect> PdfPage::GetTextBlockRectList() const
{
    std::vector<PdfRect> rects;
    rects.reserve(m_textBlocks.size());
    // An empty block still takes a place, with a default rectangle, so that positions in the
    // result are block indices.
    for (const PdfTextBlock* block : m_textBlocks)
        rects.push_back(block->IsEmpty() ? PdfRect() : block->ToRotated(block->GetRect()));
    return rects;
}

PdfRect PdfPage::GetTextBlockRectByIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_textBlocks.size()))
        return PdfRect();
    const PdfTextBlock* block = m_textBlocks[static_cast<size_t>(index)];
    return block->ToRotated(block->GetRect());
}

bool PdfPage::IsTextBlockEmpty(int index) const
{
    // An index outside the list counts as empty, so a caller needs no range check of its own.
    if (index < 0 || index >= static_cast<int>(m_textBlocks.size()))
        return true;
    return m_textBlocks[static_cast<size_t>(index)]->IsEmpty();
}

bool PdfPage::FocusTextBlockAtPos(const PdfPoint& pointOnPage)
{
    // Done before the search, so a point that hits no block also ends the old focus.
    m_textCursor.Reset();
    // A point that is not finite passes every containment test.
    if (!std::isfinite(pointOnPage.x) || !std::isfinite(pointOnPage.y))
        return false;
    int choice = -1;
    float choiceArea = 0;
    bool choiceFlat = false;
    for (size_t i = 0; i < m_textBlocks.size(); ++i) {
        const PdfTextBlock* block = m_textBlocks[i];
        if (block->IsEmpty())
            continue;
        // In the block's frame, where its text runs along x.
        const PdfPoint point = block->FromRotated(pointOnPage);
        const PdfRect r = block->GetRect();
        if (point.x < std::min(r.x0, r.x1) || point.x > std::max(r.x0, r.x1) || point.y < std::min(r.y0, r.y1) ||
            point.y > std::max(r.y0, r.y1))
            continue;
        const float width = std::fabs(r.x1 - r.x0), height = std::fabs(r.y1 - r.y0);
        // With areas of 5000, 1200 and 1200 under the point, the third block is chosen: the second
        // beats the first, and the third is not larger than the second.
        const float area = width * height;
        // The smallest block wins, of equal areas the later; a flat choice gives way to any.
        if (choice < 0 || choiceFlat || !(area > choiceArea)) {
            choice = static_cast<int>(i);
            choiceArea = area;
            choiceFlat = width == 0 || height == 0;
        }
    }
    if (choice < 0)
        return false;
    m_textCursor.blockIndex = choice;
    PdfTextBlock* block = m_textBlocks[static_cast<size_t>(choice)];
    block->SetFocusAtPos(m_textCursor, block->FromRotated(pointOnPage));
    if (m_textCursor.style.fontName.empty())
        m_textCursor.style.fontName = "Courier";
    // New text at the caret is as big on the page as the text there.
    const PdfTextPosition& caret = m_textCursor.caret;
    const PdfTextParagraph* paragraph = block->GetParagraph(caret.paragraph);
    const PdfTextLine* line = paragraph ? paragraph->GetLine(caret.line) : nullptr;
    // A caret with a negative run index takes its size from the first run of the line.
    const PdfPageText* run = line ? line->GetRun(std::max(caret.run, 0)) : nullptr;
    if (run && !(m_textCursor.style.fontSize > 0))
        m_textCursor.style.fontSize = run->GetFontSizeOnPage();
    // Still without a size when the caret's line has no run, or the run reports none.
    if (!(m_textCursor.style.fontSize > 0))
        m_textCursor.style.fontSize = 12;
    return true;
}

void PdfPage::KillTextBlockFocus(int index, bool keepCursor)
{
    if (index >= 0 && index < static_cast<int>(m_textBlocks.size()))
        m_textBlocks[static_cast<size_t>(index)]->KillFocus();
    // A search match survives only when the caller asks for it, so that the next search can go on
    // from there. In other cases the cursor is cleared, even when the index named no block.
    if (!(m_textCursor.findMatch && keepCursor))
        m_textCursor.Reset();
}

bool PdfPage::FindTextInTextBlock(const std::vector<uint32_t>& text, uint32_t options)
{
    PdfTextCursor& cursor = m_textCursor;
    if (text.empty()) {
        cursor.Reset();
        return false;
    }
    const bool backward = (options & PdfTextSelector::kBackward) != 0;
    const int count = static_cast<int>(m_textBlocks.size());
    // Tries blocks from `from` on, each becoming the focused block while it is searched.
    auto searchFrom = [&](int from) {
        // Runs to the end of the list in the search direction and does not wrap round. With 3
        // blocks a backward search from the end tries 2, 1 and 0.
        for (int i = from; i >= 0 && i < count; i += backward ? -1 : 1) {
            cursor.blockIndex = i;
            const PdfTextBlock* block = m_textBlocks[static_cast<size_t>(i)];
            if (!block->IsEmpty() && block->FindText(cursor, text, options))
                return true;
        }
        // A failed search leaves no focus and no selection.
        cursor.Reset();
        return false;
    };
    const PdfTextBlock* focused = FocusedTextBlock();
    if (focused && cursor.findMatch && cursor.selectionStart.IsSet() && cursor.selectionEnd.IsSet()) {
        // With a match present the search goes on inside the same block first, and only then moves
        // to its neighbour.
        if (!focused->IsEmpty() && focused->FindText(cursor, text, options))
            return true;
        // Worked out before the reset, which clears the block index.
        const int next = cursor.blockIndex + (backward ? -1 : 1);
        cursor.Reset();
        return searchFrom(next);
    }
    cursor.Reset();
    return searchFrom(backward ? count - 1 : 0);
}

int PdfPage::AddLineBreakInTextBlock()
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->AddLineBreak(m_textCursor) : 0;
}

int PdfPage::AddTextLinesInTextBlock(const std::vector<std::vector<uint32_t>>& lines)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->AddTextLines(m_textCursor, lines) : 0;
}

int PdfPage::AddCharInTextBlock(uint32_t codePoint)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->AddChar(m_textCursor, codePoint) : 0;
}

int PdfPage::DeleteTextBlockSelection()
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->DeleteSelection(m_textCursor) : 0;
}

int PdfPage::DeleteTextBlock(int index)
{
    if (index < 0 || index >= static_cast<int>(m_textBlocks.size()))
        return 0;
    PdfTextBlock* block = m_textBlocks[static_cast<size_t>(index)];
    // The cursor works on the named block for the deletion; the focus stays where it was, and
    // a cursor of another block keeps its caret and selection, which still point into that one.
    const PdfTextCursor before = m_textCursor;
    block->SelectAll(m_textCursor);
    const int result = block->DeleteSelection(m_textCursor);
    // A cursor from another block is put back whole. One that was in this block keeps the state
    // the deletion left, because its old caret could point at text that is gone.
    if (before.blockIndex != index)
        m_textCursor = before;
    m_textCursor.blockIndex = before.blockIndex;
    return result;
}

int PdfPage::UpdateTextBlockRect(const PdfRect& rectOnPage)
{
    PdfTextBlock* block = FocusedTextBlock();
    if (!block || !std::isfinite(rectOnPage.x0) || !std::isfinite(rectOnPage.y0) || !std::isfinite(rectOnPage.x1) ||
        !std::isfinite(rectOnPage.y1))
        return 0;
    const PdfRect rect = block->FromRotated(rectOnPage);
    const PdfRect r = block->GetRect();
    const float dw = std::fabs(std::fabs(rect.x1 - rect.x0) - std::fabs(r.x1 - r.x0));
    const float dh = std::fabs(std::fabs(rect.y1 - rect.y0) - std::fabs(r.y1 - r.y0));
    // Tells a move from a resize. Block {100, 100, 300, 140} given {110, 100, 310.5, 140} differs
    // in width by only 0.5, so it moves by 10. Given {100, 100, 350, 140} it differs by 50 and
    // gets a new fixed rectangle. A shift under 1 in both directions is ignored.
    if (dw < 1 && dh < 1) {
        const float dx = rect.x0 - r.x0, dy = rect.y0 - r.y0;
        if (std::fabs(dx) < 1 && std::fabs(dy) < 1)
            return 0;
        return block->MoveBy(m_textCursor, dx, dy);
    }
    return block->SetFixedRect(m_textCursor, rect);
}

namespace {

bool IsFinitePoint(const PdfPoint& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

} // namespace

int PdfPage::SetTextBlockFontName(const std::string& name)
{
    // This and the setters below all act on the focused block through the shared cursor, return
    // the block's own result, and give 0 when nothing has the focus.
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetFontName(m_textCursor, name) : 0;
}

int PdfPage::SetTextBlockFontSize(float size)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetFontSize(m_textCursor, size) : 0;
}

int PdfPage::SetTextBlockFontColor(float r, float g, float b)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetFontColor(m_textCursor, r, g, b) : 0;
}

int PdfPage::SetTextBlockBold(bool on)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetBold(m_textCursor, on) : 0;
}

int PdfPage::SetTextBlockItalic(bool on)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetItalic(m_textCursor, on) : 0;
}

int PdfPage::SetTextBlockUnderline(bool on)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetUnderline(m_textCursor, on) : 0;
}

int PdfPage::SetTextBlockStrikethrough(bool on)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetStrikethrough(m_textCursor, on) : 0;
}

int PdfPage::SetTextBlockSuperscript(bool on)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetSuperscript(m_textCursor, on) : 0;
}

int PdfPage::SetTextBlockSubscript(bool on)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetSubscript(m_textCursor, on) : 0;
}

int PdfPage::SetTextBlockCharScale(float scale)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetCharScale(m_textCursor, scale) : 0;
}

int PdfPage::SetTextBlockCharSpacing(float spacing)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetCharSpacing(m_textCursor, spacing) : 0;
}

int PdfPage::UpdateTextBlockIndent(float delta)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetIndent(m_textCursor, delta) : 0;
}

int PdfPage::SetTextBlockAlignment(int alignment)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetAlignment(m_textCursor, alignment) : 0;
}

int PdfPage::SetTextBlockLineGap(float gap)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetLineGap(m_textCursor, gap) : 0;
}

int PdfPage::SetTextBlockParagraphGap(float gap)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetParagraphGap(m_textCursor, gap) : 0;
}

int PdfPage::SetTextBlockTextStyle(const PdfTextStyle& style)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->SetTextStyle(m_textCursor, style) : 0;
}

int PdfPage::DeleteCharInTextBlock(int direction)
{
    PdfTextBlock* block = FocusedTextBlock();
    return block ? block->DeleteChar(m_textCursor, direction == 1) : 0;
}

int PdfPage::MoveTextBlockCursor(int direction)
{
    PdfTextBlock* block = FocusedTextBlock();
    if (!block || direction < 0 || direction > 3)
        return 0;
    // Moving the caret ends the selection, even when the caret then turns out to have nowhere to
    // go.
    m_textCursor.selectionStart = PdfTextPosition();
    m_textCursor.selectionEnd = PdfTextPosition();
    m_textCursor.selectionRects.clear();
    m_textCursor.selectionCodePoints.clear();
    return block->MoveCursor(m_textCursor, direction) ? 1 : 0;
}

bool PdfPage::UpdateTextBlockSelectionAtPos(const PdfPoint& point)
{
    if (!IsFinitePoint(point))
        return false;
    PdfTextBlock* block = FocusedTextBlock();
    // An existing focus wins: the point picks a block only when none has the focus. A point
    // outside the focused block is therefore still handled by that block.
    if (!block && FocusTextBlockAtPos(point))
        block = FocusedTextBlock();
    if (!block)
        return false;
    block->SelectWordAtPos(m_textCursor, block->FromRotated(point));
    return true;
}

bool PdfPage::UpdateTextBlockSelection(const PdfPoint& from, const PdfPoint& to)
{
    if (!IsFinitePoint(from) || !IsFinitePoint(to))
        return false;
    PdfTextBlock* block = FocusedTextBlock();
    // As with word selection, only the starting point can choose a block, and only when none has
    // the focus.
    if (!block && FocusTextBlockAtPos(from))
        block = FocusedTextBlock();
    if (!block)
        return false;
    block->UpdateSelection(m_textCursor, block->FromRotated(from), block->FromRotated(to));
    return true;
}

bool PdfPage::SetTextBlocksDeleted(int first, int count, bool deleted)
{
    // The sum is taken in 64 bits so that it cannot wrap. A count of 0 is valid and changes
    // nothing.
    if (first < 0 || count < 0 || static_cast<int64_t>(first) + count > static_cast<int64_t>(m_textBlocks.size()))
        return false;
    for (int i = first; i < first + count; ++i)
        m_textBlocks[static_cast<size_t>(i)]->SetDeleted(deleted);
    return true;
}

void PdfPage::EraseTextInRect(const PdfRect& rect, PdfRedactionEraser* prepared)
{
    // The blocks and the eraser are given the area in PDF space, while the caller's rectangle is
    // in rotated page space.
    const PdfRect pdfRect = RotatedToPdfRect(rect);
    // The source blocks too: under granularity 4 and 5 most text has not been clipped out yet,
    // and text a redaction leaves behind would survive the save.
    for (PdfTextBlock* block : m_textBlocks)
        block->RemoveTextInRect(pdfRect);
    for (PdfTextBlock* block : m_sourceTextBlocks)
        block->RemoveTextInRect(pdfRect);
    // Then what no block holds: invisible text, blank runs, decoration forms.
    PdfRedactionEraser own(*this);
    PdfRedactionEraser* eraser = prepared;
    // An eraser prepared by the caller is used as it is. Otherwise one is prepared here, and when
    // that does not succeed no objects are touched beyond the text removed above.
    if (!eraser && own.Prepare(pdfRect))
        eraser = &own;
    if (eraser) {
        // The elements stand over objects that go: they are built again afterwards.
        const bool objects = eraser->ChangesObjects();
        // Undo steps may hold the elements deleted here, so the steps go first. When the eraser
        // leaves the objects alone, both steps and elements are kept.
        if (objects) {
            if (PdfUndoRedoManager* undo = GetDocument() ? GetDocument()->GetUndoRedoManager() : nullptr)
                undo->DropCommandsHolding(this);
            DeleteAll(m_images);
            DeleteAll(m_paths);
            DeleteAll(m_shades);
        }
        eraser->Commit();
        // The lists were emptied above, so this makes no duplicates; without that clearing it must
        // not run.
        if (objects)
            BuildElements(this);
    }
    m_textCursor.Reset();
    m_lastAddedTextBlock = nullptr;
    // Blocks are segmented afresh from the text that remains, which is why the cursor and the last
    // added block are dropped just before.
    BuildTextBlocks(GetDocument() ? GetDocument()->GetTextBlockGranularity() : 0);
}

void PdfPage::SetTextCursor(const PdfTextCursor& cursor)
{
    m_textCursor = cursor;
    // The manager gets the address of the page's own copy, not of the argument, which may not
    // outlive the call.
    m_annotManager->SetTextCursor(&m_textCursor);
}

void PdfPage::SetTextBlockGranularity(int granularity)
{
    // The cursor names its block by index, and the rebuild below replaces the whole list.
    m_textCursor.Reset();
    m_lastAddedTextBlock = nullptr;
    BuildTextBlocks(granularity);
}

void PdfPage::SetHolderChainModified(PdfPageObjectHolder* holder, bool flag)
{
    while (holder) {
        holder->SetModified(flag);
        PdfForm* form = holder->AsForm();
        PdfFormObject* owner = form ? form->GetOwner() : nullptr;
        PdfPageObjectHolder* outer = owner ? owner->GetHolder() : nullptr;
        // Climbs from a nested form towards the page. An enclosing holder that already has the
        // flag ends the walk, on the assumption that everything outside it was set along with it.
        // For an image in a form inside another form, both forms and the page get marked.
        if (!outer || outer->IsModified() == flag)
            return;
        holder = outer;
    }
}

void PdfPage::PushUndoCommand(PdfUndoRedoCmd* command)
{
    if (!command)
        return;
    PdfUndoRedoManager* undo = GetDocument() ? GetDocument()->GetUndoRedoManager() : nullptr;
    // This method owns the command from the call on, so without a history it is deleted and the
    // edit simply cannot be undone.
    if (!undo) {
        delete command;
        return;
    }
    undo->Push(command);
}

bool PdfPage::PushTextBlockStep(PdfCompositeUndoRedoCmd* composite)
{
    std::unique_ptr<PdfCompositeUndoRedoCmd> owned(composite);
    // The composite is taken in any case: an empty one is freed and the page is not marked as
    // edited.
    if (!owned || owned->IsEmpty())
        return false;
    PushUndoCommand(owned.release());
    MarkTextEdited();
    return true;
}

void PdfPage::MarkTextEdited()
{
    SetModified(true);
    m_textDirty = true;
}

// Boxes, rotation and size.

PdfRect PdfPage::GetMediaRect() const
{
    return m_page ? m_page->PdfToRotatedRect(m_page->GetMediaBox()) : PdfRect();
}

PdfRect PdfPage::GetCropRect() const
{
    if (!m_page)
        return PdfRect();
    const PdfRect crop = m_page->GetCropBox();
    // A flat box is passed on untransformed, because it stands for no crop box and a transform
    // could blur the exact equality IsDegenerate tests. SetCropRect does the same in the other
    // direction.
    return IsDegenerate(crop) ? crop : m_page->PdfToRotatedRect(crop);
}

bool PdfPage::SetCropRect(const PdfRect& rect)
{
    if (!m_page)
        return false;
    m_page->SetCropBox(IsDegenerate(rect) ? rect : m_page->RotatedToPdfRect(rect));
    return true;
}

bool PdfPage::CropToRect(const PdfRect& rect)
{
    // The rewrite is forced: it needs objects that stand for the whole content.
    if (!m_page || m_contentUnreadable)
        return false;
    // The blocks are clipped before the crop box changes, since the conversion from rotated space
    // follows the page's boxes.
    for (PdfTextBlock* block : m_textBlocks)
        block->ClipToRect(block->FromRotated(rect));
    SetCropRect(rect);
    return PdfContentWriter(this).Write(true) != 0;
}

PdfRect PdfPage::GetContentRect() const
{
    PdfRect result;
    auto unite = [&result](const PdfRect& r) {
        // Boxes with swapped corners are left out. The result comes from the edit model alone, so
        // before it is built, or for text that is still only in source blocks, nothing is counted.
        if (r.x0 > r.x1 || r.y0 > r.y1)
            return;
        result = FzGeometryMath::UnionRect(result, r);
    };
    for (const PdfPageImage* image : m_images)
        unite(image->GetBBox());
    for (const PdfPagePath* path : m_paths)
        unite(path->GetBBox());
    for (const PdfPageShade* shade : m_shades)
        unite(shade->GetBBox());
    for (const PdfTextBlock* block : m_textBlocks) {
        if (!block->IsEmpty())
            unite(block->ToRotated(block->GetRect()));
    }
    return result;
}

int PdfPage::GetRotate() const
{
    if (!m_page)
        return 0;
    const int rotate = m_page->GetRotate();
    // A full turn is reported as 0, which lets the text frame code compare rotations directly.
    return rotate == 360 ? 0 : rotate;
}

PdfSize PdfPage::GetPageSize() const
{
    return m_page ? m_page->GetPageSize() : PdfSize{612, 792};
}

bool PdfPage::SetPageSize(PdfSize& size, PdfPageSizeInfo* info)
{
    if (!m_page || !IsUsablePageSize(size.width, size.height) || m_contentUnreadable)
        return false;
    // Read before the boxes change, since it is the old size the content is scaled from.
    PdfSize current = GetPageSize();
    const int rotate = GetRotate();
    // The caller's size is that of the page as shown, while the boxes are unrotated: 792 by 612 on
    // a page turned by 90 becomes a box of 612 by 792. The swap stays in the caller's size.
    if (rotate == 90 || rotate == 270) {
        std::swap(current.width, current.height);
        std::swap(size.width, size.height);
    }
    const SavedBoxes saved = SaveBoxes(*m_page);
    const PdfRect newBox{0, 0, size.width, size.height};

    // Keeps the old boxes and the matrix put on the content, which is what ApplyPageSizeInfo needs
    // to reverse the change.
    PdfPageSizeInfo record;
    const PdfRect media = m_page->GetMediaBox();
    record.mediaBox = media;
    m_page->SetMediaBox(newBox);
    // 0 - x, not -x: an origin at 0 must not become -0 in the written matrix.
    float offsetX = 0.0f - media.x0;
    float offsetY = 0.0f - media.y0;

    const PdfRect crop = m_page->GetCropBox();
    record.cropBox = crop;
    if (!IsDegenerate(crop)) {
        PdfRect visible = crop;
        // What is visible is the crop box as far as it lies within the media box, and its corner
        // becomes the new origin. Crop {50, 60, 500, 700} gives offsets -50 and -60. Without a
        // crop box the media box's corner is used.
        visible.Intersect(media);
        offsetX = 0.0f - visible.x0;
        offsetY = 0.0f - visible.y0;
        m_page->SetCropBox(newBox);
    }

    PdfMatrix matrix;
    if (!FitContent(current, size, offsetX, offsetY, matrix)) {
        // The content could not follow: leave the page as it was.
        RestoreBoxes(*m_page, saved);
        return false;
    }
    // Stored only after the content was rewritten, so a failed resize leaves any earlier record
    // alone.
    record.matrix = matrix;
    if (GetDocument())
        GetDocument()->SetPageSizeInfo(m_page->GetObjectNumber(), record);
    if (info)
        *info = record;
    return true;
}

PdfMatrix PdfPage::FitContentToSize(const PdfSize& oldSize, const PdfSize& newSize, float offsetX, float offsetY)
{
    PdfMatrix matrix;
    // The matrix is returned even when the content could not be rewritten.
    FitContent(oldSize, newSize, offsetX, offsetY, matrix);
    return matrix;
}

bool PdfPage::FitContent(const PdfSize& oldSize, const PdfSize& newSize, float offsetX, float offsetY,
                         PdfMatrix& matrix)
{
    matrix = PdfMatrix();
    const float sx = newSize.width / oldSize.width;
    const float sy = newSize.height / oldSize.height;
    // A size with a zero or non-finite ratio is no failure: the content stays as it is and the
    // matrix is the default one.
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy))
        return true;
    float s = sx;
    // The smaller ratio scales both axes, and the spare room on the other is split evenly. From
    // 600 by 800 to 300 by 800 the scale is 0.5 and the content becomes 400 high. The offset grows
    // by (800 - 400) / 0.5 * 0.5 = 400, which the scale turns into a shift of 200. The division by
    // the scale is needed because the offsets are multiplied by it below.
    if (sy > sx) {
        s = sx;
        offsetY += (newSize.height - oldSize.height * s) / s * 0.5f;
    } else if (sx > sy) {
        s = sy;
        offsetX += (newSize.width - oldSize.width * s) / s * 0.5f;
    }
    PdfMatrix fit;
    fit.a = s;
    fit.d = s;
    fit.e = s * offsetX;
    fit.f = s * offsetY;
    matrix = fit;
    return RewriteWithMatrix(fit);
}

bool PdfPage::RewriteWithMatrix(const PdfMatrix& matrix)
{
    m_annotManager->InvalidateElementBoxes();
    // Objects of a content that did not parse are not the content: keep its bytes.
    if (m_contentUnreadable || !PdfContentWriter(this).WriteWrapped(true, matrix))
        return false;
    // The annotations move only with content that moved.
    m_annotManager->TransformAnnots(matrix);
    // The objects must describe the content as it now stands: a later rewrite of this page
    // (a reset without unloading in between) would otherwise drop the wrapping.
    ReloadPageObjects(0);
    // The reload left no elements or blocks. It also dropped the undo steps holding this page, so
    // earlier edits cannot be undone after a resize.
    BuildEditModel();
    return true;
}

bool PdfPage::ApplyPageSizeInfo(const PdfPageSizeInfo* info)
{
    PdfPageDocument* document = GetDocument();
    if (!m_page || !document)
        return false;
    const int number = m_page->GetObjectNumber();
    // A record passed in replaces the stored one first. Without one, the record left by the last
    // SetPageSize is used.
    if (info)
        document->SetPageSizeInfo(number, *info);
    const PdfPageSizeInfo record = document->GetPageSizeInfo(number);
    // The record may come from the caller, so it is checked before any box is written. A flat crop
    // box is allowed and means none; a flat media box is not.
    if (IsDegenerate(record.mediaBox) || !IsFiniteRect(record.mediaBox) || !IsFiniteRect(record.cropBox))
        return false;
    if (!IsUsableBox(record.mediaBox) || (!IsDegenerate(record.cropBox) && !IsUsableBox(record.cropBox)))
        return false;
    // The content goes back through the inverse: a matrix without one cannot undo anything.
    if (!IsInvertible(record.matrix))
        return false;
    const SavedBoxes saved = SaveBoxes(*m_page);
    m_page->SetMediaBox(record.mediaBox);
    if (!IsDegenerate(record.cropBox))
        m_page->SetCropBox(record.cropBox);
    // Undoes the fit on top of the present content. A fit that scaled by 0.5 and moved up by 200
    // is reversed by scaling by 2 and moving by -400.
    if (!RewriteWithMatrix(FzGeometryMath::Invert(record.matrix))) {
        // Keep the record so that the reset can be tried again.
        RestoreBoxes(*m_page, saved);
        return false;
    }
    // The record goes only after success, which also means that the same resize cannot be reversed
    // twice.
    document->ClearPageSizeInfo(number);
    return true;
}

PdfRect PdfPage::HolderRectToPage(const PdfPageObjectHolder* holder, const PdfRect& rect) const
{
    PdfMatrix m;
    // Collects the matrices of the forms around the holder. For an object directly on the page the
    // result is the identity, and the rectangle comes back exactly as given.
    PdfPageObjectHolder::ConcatPageMatrix(holder, m);
    return m.IsIdentity() ? rect : FzGeometryMath::TransformRect(rect, m);
}

PdfPoint PdfPage::HolderPointToPage(const PdfPageObjectHolder* holder, const PdfPoint& point) const
{
    PdfMatrix m;
    PdfPageObjectHolder::ConcatPageMatrix(holder, m);
    return FzGeometryMath::TransformPoint(point, m);
}

namespace {

float Area(PdfRect r)
{
    return std::fabs(r.x1 - r.x0) * std::fabs(r.y1 - r.y0);
}

} // namespace

bool PdfPage::IsScannedPage(float fraction) const
{
    // Needs the built edit model: a page with text blocks is not a scan, and one without image
    // elements cannot be recognised as one.
    if (GetObjectCount() == 0 || !m_textBlocks.empty() || !m_page)
        return false;
    const PdfRect media = m_page->GetMediaBox();
    const float pageArea = (media.x1 - media.x0) * (media.y1 - media.y0);
    if (!(pageArea > 0))
        return false;
    for (const PdfPageImage* image : m_images) {
        // One image must reach the fraction alone. On 612 by 792 an image box of 600 by 760 covers
        // about 0.94, enough for 0.9. The box is not cut to the page, unlike in
        // HasImageCoveredPage.
        if (image && fraction <= Area(image->GetBBox()) / pageArea)
            return true;
    }
    return false;
}

bool PdfPage::HasImageCoveredPage(float fraction) const
{
    PdfRect page = GetMediaRect();
    page.Normalize();
    const float pageArea = Area(page);
    for (const PdfPageImage* image : m_images) {
        if (!image)
            continue;
        PdfRect box = image->GetBBox();
        box.Normalize();
        PdfRect cut{std::max(box.x0, page.x0), std::max(box.y0, page.y0), std::min(box.x1, page.x1),
                    std::min(box.y1, page.y1)};
        // An image wholly off the page would give negative sides, whose product could look like a
        // real area.
        if (cut.x1 < cut.x0 || cut.y1 < cut.y0)
            cut = PdfRect();
        // A page of no area counts as covered by nothing.
        if (pageArea > 0 && fraction <= Area(cut) / pageArea)
            return true;
    }
    return false;
}

namespace {

// Edges belong to the box, and inverted corners still enclose the points between them.
bool BoxContains(const PdfRect& box, const PdfPoint& point)
{
    return std::min(box.x0, box.x1) <= point.x && point.x <= std::max(box.x0, box.x1)
        && std::min(box.y0, box.y1) <= point.y && point.y <= std::max(box.y0, box.y1);
}

// The last element (drawn on top) whose box holds the point that passes the filter.
template <typename Element, typename Filter>
const Element* TopmostAt(const std::vector<Element*>& elements, const PdfPoint& point, Filter accept)
{
    // Walks backwards because later elements are drawn over earlier ones.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (*it && accept(**it) && BoxContains((*it)->GetBBox(), point))
            return *it;
    }
    return nullptr;
}

const PdfPageImage* FindImageElement(const std::vector<PdfPageImage*>& images, int32_t id)
{
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        if (*it && (*it)->GetId() == id)
            return *it;
    }
    return nullptr;
}

} // namespace

PdfPageImage::Data PdfPage::GetImageAtPos(const PdfPoint& point) const
{
    const PdfPageImage* image = TopmostAt(m_images, point, [](const PdfPageImage&) { return true; });
    return image ? PdfPageImage::Data(*image) : PdfPageImage::Data();
}

PdfPageImage::Data PdfPage::GetImageById(int32_t id) const
{
    const PdfPageImage* image = FindImageElement(m_images, id);
    return image ? PdfPageImage::Data(*image) : PdfPageImage::Data();
}

PdfPageImage::Data PdfPage::GetImageByIndex(int index) const
{
    // An index outside the list gives a default record, as a miss does in the lookups by position
    // and id.
    if (index < 0 || static_cast<size_t>(index) >= m_images.size() || !m_images[index])
        return PdfPageImage::Data();
    return PdfPageImage::Data(*m_images[index]);
}

PdfImageObject* PdfPage::FindImageObject(int32_t id) const
{
    const PdfPageImage* image = FindImageElement(m_images, id);
    return image ? image->GetImageObject() : nullptr;
}

PdfPagePath::Data PdfPage::GetPathAtPos(const PdfPoint& point) const
{
    const PdfPagePath* path = TopmostAt(m_paths, point, [](const PdfPagePath&) { return true; });
    return path ? path->GetData() : PdfPagePath::Data();
}

PdfPagePath::Data PdfPage::GetPathById(int32_t id) const
{
    for (const PdfPagePath* path : m_paths) {
        if (path && path->GetId() == id)
            return path->GetData();
    }
    return PdfPagePath::Data();
}

PdfPagePath::Data PdfPage::GetPathByIndex(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_paths.size() || !m_paths[index])
        return PdfPagePath::Data();
    return m_paths[index]->GetData();
}

PdfPageForm::Data PdfPage::GetWhiteoutAtPos(const PdfPoint& point) const
{
    // The list also holds forms of other kinds, such as those of ApplyCipherText, so the kind is
    // tested too.
    const PdfPageForm* form = TopmostAt(m_forms, point, [](const PdfPageForm& f) { return f.GetKind() == 1 && !f.IsDetached(); });
    return form ? PdfPageForm::Data(*form) : PdfPageForm::Data();
}

bool PdfPage::ContainsWhiteoutForm(const std::vector<PdfPageForm*>& forms)
{
    return std::any_of(forms.begin(), forms.end(), [](const PdfPageForm* f) {
        // A detached white-out is held only by an undo step; the page no longer shows it.
        return f && f->GetKind() == 1 && !f->IsDetached();
    });
}

} // namespace folvane

namespace folvane {

// Image and white-out edits.

PdfPageImage* PdfPage::ImageElementById(int32_t id) const
{
    for (PdfPageImage* element : m_images) {
        if (element && element->GetId() == id)
            return element;
    }
    return nullptr;
}

bool PdfPage::ReplaceImage(int32_t id, const PdfImage& image)
{
    PdfPageImage* element = ImageElementById(id);
    if (!element || !image.GetLibraryImage())
        return false;
    std::unique_ptr<PdfImageUndoRedoCmd> command(new PdfImageUndoRedoCmd(this, PdfImageUndoRedoCmd::kReplace));
    command->elementId = id;
    // The edit is already done when the step is pushed, so the step holds the old image, ready for
    // the first undo to swap in.
    command->image = element->ReplaceImage(PdfImage(image));
    // The image may lie in a nested form, so its holder and the ones around it are marked.
    SetHolderChainModified(element->GetHolder(), true);
    PushUndoCommand(command.release());
    return true;
}

bool PdfPage::RotateImage(int32_t id, float degrees)
{
    PdfPageImage* element = ImageElementById(id);
    if (!element || !std::isfinite(degrees))
        return false;
    std::unique_ptr<PdfImageUndoRedoCmd> command(new PdfImageUndoRedoCmd(this, PdfImageUndoRedoCmd::kRotate));
    command->elementId = id;
    command->oldMatrix = element->GetMatrix();
    // The transform actually applied is recorded beside the two matrices, because undo and redo
    // need it to move the clip path along.
    element->Rotate(degrees, &command->applied);
    command->newMatrix = element->GetMatrix();
    PushUndoCommand(command.release());
    return true;
}

bool PdfPage::FlipImage(int32_t id, bool horizontal, bool vertical)
{
    PdfPageImage* element = ImageElementById(id);
    if (!element)
        return false;
    std::unique_ptr<PdfImageUndoRedoCmd> command(new PdfImageUndoRedoCmd(this, PdfImageUndoRedoCmd::kFlip));
    command->elementId = id;
    command->oldMatrix = element->GetMatrix();
    // No applied transform is recorded for a flip, and undoing one leaves the clip path alone.
    element->Flip(horizontal, vertical);
    command->newMatrix = element->GetMatrix();
    PushUndoCommand(command.release());
    return true;
}

bool PdfPage::SetImageRect(int32_t id, const PdfRect& rect)
{
    PdfPageImage* element = ImageElementById(id);
    // A flat rectangle would collapse the image and its clip beyond what undo can restore.
    if (!element || !IsFiniteRect(rect) || IsDegenerate(rect))
        return false;
    std::unique_ptr<PdfImageUndoRedoCmd> command(new PdfImageUndoRedoCmd(this, PdfImageUndoRedoCmd::kRect));
    command->elementId = id;
    command->oldMatrix = element->GetMatrix();
    // As with a rotation, the applied transform is kept for the clip path. This is why flat
    // rectangles are refused above: undo inverts that transform.
    element->SetRect(&command->applied, rect);
    command->newMatrix = element->GetMatrix();
    PushUndoCommand(command.release());
    return true;
}

bool PdfPage::SetImageOpacity(int32_t id, float opacity)
{
    PdfPageImage* element = ImageElementById(id);
    if (!element || std::isnan(opacity))
        return false;
    std::unique_ptr<PdfImageUndoRedoCmd> command(new PdfImageUndoRedoCmd(this, PdfImageUndoRedoCmd::kOpacity));
    command->elementId = id;
    command->oldOpacity = element->GetOpacity();
    element->SetOpacity(opacity);
    // Read back from the element and not copied from the argument, so that redo sets the value the
    // element really took.
    command->newOpacity = element->GetOpacity();
    PushUndoCommand(command.release());
    return true;
}

bool PdfPage::PushOrderStep(PdfPageImage* element, int32_t before)
{
    std::unique_ptr<PdfImageUndoRedoCmd> command(new PdfImageUndoRedoCmd(this, PdfImageUndoRedoCmd::kOrder));
    command->elementId = element->GetId();
    command->oldIndex = before;
    // To be called after the move: the new index is read from the element and stored in place of
    // the one asked for, which may be -1 for the top.
    command->newIndex = element->GetOrderIndex();
    PushUndoCommand(command.release());
    return true;
}

bool PdfPage::SetImageTopBottom(int32_t id, bool top)
{
    PdfPageImage* element = ImageElementById(id);
    if (!element)
        return false;
    const int32_t before = element->GetOrderIndex();
    element->SetOrderIndex(top ? -1 : 0);
    return PushOrderStep(element, before);
}

bool PdfPage::UpdateImageZOrder(int32_t id, int32_t step)
{
    PdfPageImage* element = ImageElementById(id);
    if (!element)
        return false;
    const int32_t before = element->GetOrderIndex();
    // In 64 bits: a huge step must not wrap round.
    const int64_t wanted = static_cast<int64_t>(before) + step;
    // Limits the target: from position 3 a step of -5 gives 0, and a target above the 32-bit range
    // becomes INT32_MAX.
    const int32_t index = wanted < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(wanted, INT32_MAX));
    element->SetOrderIndex(index);
    return PushOrderStep(element, before);
}

bool PdfPage::DeleteWhiteout(uint64_t id)
{
    const uint32_t number = static_cast<uint32_t>(id & 0xffffffffu);
    if (number == 0)
        return false;
    for (auto it = m_forms.begin(); it != m_forms.end(); ++it) {
        PdfPageForm* element = *it;
        // A white-out is named by the object number of its form, and the generation half of the id
        // is ignored.
        if (!element || static_cast<uint32_t>(element->GetFormObjectId() & 0xffffffffu) != number)
            continue;
        element->Detach();
        m_forms.erase(it);
        SetModified(true);
        std::unique_ptr<PdfWhiteOutUndoRedoCmd> command(new PdfWhiteOutUndoRedoCmd(this, PdfWhiteOutUndoRedoCmd::kDelete));
        command->elementId = static_cast<int32_t>(number);
        // The element is off the page's list by now, and from here on the step owns it until an
        // undo puts it back.
        command->SetElement(element);
        PushUndoCommand(command.release());
        return true;
    }
    return false;
}

PdfPageImage::Data PdfPage::AddImage(const PdfImage& image, int width, int height, const PdfPoint& anchor)
{
    PdfPageImage::Data result;
    if (!image.GetLibraryImage())
        return result;
    // A width or height of 0 or less takes the image's own measure, each on its own.
    const float w = static_cast<float>(width > 0 ? width : image.GetWidth());
    const float h = static_cast<float>(height > 0 ? height : image.GetHeight());
    if (!(w > 0) || !(h > 0))
        return result;
    // The anchor is the lower left corner, as y grows downwards here: (100, 500) with 200 by 80
    // gives {100, 420, 300, 500}.
    const PdfRect rect{anchor.x, anchor.y - h, anchor.x + w, anchor.y};
    std::unique_ptr<PdfPageImage> element(PdfPageImage::CreateFromImage(this, this, image, rect));
    if (!element)
        return result;
    element->Attach();
    SetModified(true);
    result = PdfPageImage::Data(*element);
    m_images.push_back(element.get());
    std::unique_ptr<PdfImageUndoRedoCmd> command(new PdfImageUndoRedoCmd(this, PdfImageUndoRedoCmd::kAdd));
    // An add step only names the element. The page's list owns it until an undo moves it into the
    // step.
    command->elementId = element.release()->GetId();
    PushUndoCommand(command.release());
    return result;
}

int PdfPage::DeleteImage(int32_t id)
{
    auto it = std::find_if(m_images.begin(), m_images.end(),
                           [id](const PdfPageImage* element) { return element && element->GetId() == id; });
    if (it == m_images.end())
        return 0;
    PdfPageImage* element = *it;
    element->Detach();
    m_images.erase(it);
    SetModified(true);
    std::unique_ptr<PdfImageUndoRedoCmd> command(new PdfImageUndoRedoCmd(this, PdfImageUndoRedoCmd::kDelete));
    // Passes the detached element to the step along with its id. It has left the list before this,
    // so it has one owner.
    command->SetElement(element);
    PushUndoCommand(command.release());
    return 1;
}

int PdfPage::RemoveImageByXObject(int32_t objectNumber)
{
    // Removes the first image showing this XObject, for good: no undo step is recorded and the
    // element is deleted.
    if (objectNumber <= 0)
        return 0;
    for (auto it = m_images.begin(); it != m_images.end(); ++it) {
        const PdfImageObject* object = (*it) ? (*it)->GetImageObject() : nullptr;
        if (!object || static_cast<int32_t>(object->GetXObjectId() & 0xffffffffu) != objectNumber)
            continue;
        // Out of its holder first: the element's destructor then frees the object with it.
        PdfPageImage* element = *it;
        element->Detach();
        m_images.erase(it);
        delete element;
        SetModified(true);
        return 1;
    }
    return 0;
}

int PdfPage::AddImageElement(PdfPageImage* element)
{
    if (!element)
        return 0;
    // The page takes the element. No undo step is pushed, which leaves recording the change to the
    // caller.
    element->Attach();
    m_images.push_back(element);
    SetModified(true);
    return 1;
}

std::vector<PdfPageImage::Data> PdfPage::GetImageRecordsInRect(const PdfRect& rect) const
{
    std::vector<PdfPageImage::Data> records;
    for (const PdfPageImage* element : m_images) {
        if (!element)
            continue;
        PdfRect box = element->GetBBox();
        box.Intersect(rect);
        // Boxes that only touch the rectangle have an overlap without width or height and do not
        // count.
        if (box.x1 - box.x0 != 0 && box.y1 - box.y0 != 0)
            records.push_back(PdfPageImage::Data(*element));
    }
    return records;
}

bool PdfPage::AddWhiteout(PdfPageForm::Data& data)
{
    std::unique_ptr<PdfPageForm> element(new PdfPageForm(this));
    if (!element->CreateWhiteOut(data))
        return false;
    m_forms.push_back(element.get());
    // The element leaves marking the page to it.
    SetModified(true);
    std::unique_ptr<PdfWhiteOutUndoRedoCmd> command(new PdfWhiteOutUndoRedoCmd(this, PdfWhiteOutUndoRedoCmd::kAdd));
    // The low half of the form's id is the number by which DeleteWhiteout finds white-outs as
    // well.
    command->elementId = static_cast<int32_t>(element.release()->GetFormObjectId() & 0xffffffffu);
    PushUndoCommand(command.release());
    return true;
}

bool PdfPage::ApplyCipherText(const PdfPageComment::Data& comment)
{
    // A box that cannot be drawn where asked would cover the wrong area.
    if (!IsFiniteRect(comment.rect))
        return false;
    std::unique_ptr<PdfPageForm> element(new PdfPageForm(this));
    if (!element->CreateCipherText(comment.rect, comment.interiorColor))
        return false;
    // The form joins the white-outs in the same list, but no undo step is pushed for it.
    m_forms.push_back(element.release());
    SetModified(true);
    return true;
}

} // namespace folvane

namespace folvane {

// Object locations and the locator.

namespace {

// Bounds the walks through nested forms, also over a damaged chain.
constexpr int kMaxLocatedFormDepth = 256;

uint32_t LowOf(uint64_t id)
{
    // Locations are compared by object number alone, without the generation.
    return static_cast<uint32_t>(id & 0xffffffffu);
}

} // namespace

PdfObjectLocation PdfPage::GetObjectLocation(const PdfPageObject* object) const
{
    PdfObjectLocation location;
    PdfPageObjectHolder* holder = object ? object->GetHolder() : nullptr;
    if (!holder)
        return location;
    location.pageId = GetObjectId();
    location.objectId = object->GetId();
    location.index = holder->IndexOfObject(object);
    location.type = object->GetType();
    // Outermost first: each enclosing form goes in front.
    for (int depth = 0; holder && !holder->IsPage() && depth < kMaxLocatedFormDepth; ++depth) {
        // For an image in form 31 inside form 20, 31 is inserted first and 20 then goes before it,
        // giving {20, 31}. ResolveHolder follows the list from the front, from the page inwards.
        location.formIds.insert(location.formIds.begin(), holder->GetObjectId());
        PdfForm* form = holder->AsForm();
        PdfFormObject* owner = form ? form->GetOwner() : nullptr;
        holder = owner ? owner->GetHolder() : nullptr;
    }
    // Only image and path elements have ids to record. InsertImageObject uses the id to give a
    // restored image its old one.
    if (object->IsImage()) {
        for (const PdfPageImage* element : m_images) {
            if (element && element->GetPageObject() == object) {
                location.elementId = element->GetId();
                break;
            }
        }
    } else if (object->IsPath()) {
        for (const PdfPagePath* element : m_paths) {
            if (element && element->GetPageObject() == object) {
                location.elementId = element->GetId();
                break;
            }
        }
    }
    return location;
}

PdfPageObjectHolder* PdfPage::ResolveHolder(const PdfObjectLocation& location)
{
    // A location belongs to one page; another page's location or a page number of 0 finds nothing.
    // With no form ids the holder is the page itself.
    if (LowOf(location.pageId) != LowOf(GetObjectId()) || LowOf(location.pageId) == 0)
        return nullptr;
    if (location.formIds.size() > static_cast<size_t>(kMaxLocatedFormDepth))
        return nullptr;
    PdfPageObjectHolder* holder = this;
    for (uint64_t formId : location.formIds) {
        PdfPageObject* placed = holder->FindXObjectById(formId);
        PdfFormObject* formObject = placed ? placed->AsForm() : nullptr;
        PdfForm* form = formObject ? formObject->GetForm() : nullptr;
        // A form that is gone breaks the whole path; no outer holder is used in its place.
        if (!form)
            return nullptr;
        holder = form;
    }
    return holder;
}

PdfPageObject* PdfPage::FindLocatedObject(const PdfObjectLocation& location)
{
    PdfPageObjectHolder* holder = ResolveHolder(location);
    if (!holder)
        return nullptr;
    // Tries the object id, then the index, then the XObject number. The index can meet a different
    // object after edits, which is why the methods that remove or replace check the type of what
    // they get. An id of 0 or less skips straight to the index.
    if (location.objectId > 0) {
        if (PdfPageObject* object = holder->FindObjectById(location.objectId))
            return object;
    }
    if (PdfPageObject* object = holder->GetObject(location.index))
        return object;
    const uint32_t xobject = LowOf(location.xobjectId);
    if (xobject == 0)
        return nullptr;
    if (PdfPageObject* object = holder->FindXObjectById(location.xobjectId))
        return object;
    // Forms are found above; an image shows its XObject too.
    for (auto it = holder->Begin(); it != holder->End(); ++it) {
        PdfImageObject* image = *it ? (*it)->AsImage() : nullptr;
        if (image && LowOf(image->GetXObjectId()) == xobject)
            return *it;
    }
    return nullptr;
}

PdfImage PdfPage::ReplaceLocatedImage(const PdfObjectLocation& location, const PdfImage& image)
{
    PdfPageObject* object = FindLocatedObject(location);
    PdfPageObjectHolder* holder = object ? object->GetHolder() : nullptr;
    PdfImageObject* imageObject = object ? object->AsImage() : nullptr;
    // An invalid image is the sign of failure here, and callers such as the exchange command test
    // for it.
    if (!holder || !imageObject || !image.GetLibraryImage())
        return PdfImage();
    // Decoded now: the held image of a parsed object may not be loaded yet.
    FzImage* shown = imageObject->GetFzImage();
    PdfImage previous = shown && shown->GetImage()
                            ? PdfImage(shown->GetDocument(), shown->GetImage(), true, imageObject->GetXObjectId())
                            : imageObject->GetImage();
    if (image.GetObjectNumber() > 0) {
        // The content names the image in its own holder's resources: look and register there.
        const FzObject stored = FzObject::LoadObject(GetLibDoc(), image.GetObjectNumber(), image.GetGeneration());
        if (stored.IsEmpty() || stored.IsNull())
            return PdfImage();
        // A name already given to this image in the holder's resources is used again; only an
        // image new to the holder gets a new entry.
        std::string name = holder->FindXObjectResourceName(stored);
        if (name.empty()) {
            name = holder->NewImageName();
            holder->AddImageResource(name.c_str(), FzObject::NewIndirect(GetLibDoc(), image.GetObjectNumber(), image.GetGeneration()));
        }
        imageObject->SetXObjectName(name);
    }
    if (!imageObject->SetImage(image))
        return PdfImage();
    // Marking is skipped when the holder has the flag already, as the holders around it were
    // marked along with it.
    if (!holder->IsModified())
        SetHolderChainModified(holder, true);
    return previous;
}

void PdfPage::HolderContentChanged(PdfPageObjectHolder* holder)
{
    if (!holder->IsModified())
        SetHolderChainModified(holder, true);
    // The boxes of the form objects around the holder follow its content.
    PdfPageObjectHolder* current = holder;
    // Goes outwards from the innermost form, so each form's bounds are updated before those of the
    // form around it. It ends at the page, at a form without an owner, or at the depth limit.
    for (int depth = 0; current && !current->IsPage() && depth < kMaxLocatedFormDepth; ++depth) {
        PdfForm* form = current->AsForm();
        PdfFormObject* owner = form ? form->GetOwner() : nullptr;
        if (!owner)
            break;
        owner->UpdateBounds(false);
        current = owner->GetHolder();
    }
}

bool PdfPage::InsertLocatedObject(const PdfObjectLocation& location, PdfPageObject* object)
{
    PdfPageObjectHolder* holder = object ? ResolveHolder(location) : nullptr;
    // On false the object was not inserted and stays the caller's.
    if (!holder)
        return false;
    holder->InsertObjectAt(location.index, object);
    HolderContentChanged(holder);
    return true;
}

PdfTextObject* PdfPage::RemoveLocatedTextObject(const PdfObjectLocation& location)
{
    PdfPageObject* object = FindLocatedObject(location);
    PdfPageObjectHolder* holder = object ? object->GetHolder() : nullptr;
    // Any other object stays where it is.
    if (!holder || !object->AsText())
        return nullptr;
    // The object is out of its holder from here on, and the caller becomes its owner.
    holder->RemoveObject(object);
    if (!holder->IsModified())
        SetHolderChainModified(holder, true);
    return object->AsText();
}

PdfImageObject* PdfPage::RemoveImageObject(const PdfObjectLocation& location)
{
    PdfPageObject* object = FindLocatedObject(location);
    PdfPageObjectHolder* holder = object ? object->GetHolder() : nullptr;
    if (!holder || !object->AsImage())
        return nullptr;
    // The element goes first: it must not free the object the caller receives.
    for (auto it = m_images.begin(); it != m_images.end(); ++it) {
        // A detached element is passed over. The loop ends right after the erase, which
        // invalidates the iterator.
        if (*it && (*it)->GetPageObject() == object && !(*it)->IsDetached()) {
            PdfPageImage* element = *it;
            m_images.erase(it);
            delete element;
            break;
        }
    }
    holder->RemoveObject(object);
    if (!holder->IsModified())
        SetHolderChainModified(holder, true);
    return object->AsImage();
}

int PdfPage::InsertImageObject(PdfImageObject* object, const PdfObjectLocation& location)
{
    PdfPageObjectHolder* holder = object ? ResolveHolder(location) : nullptr;
    if (!holder)
        return 0;
    // The old element id is used again when the location has one, so that other undo steps naming
    // that image, say number 7, still find it after it returns.
    const int32_t id = location.elementId >= 1 ? location.elementId : TakeImageId();
    m_images.push_back(new PdfPageImage(this, id, object));
    holder->InsertObjectAt(location.index, object);
    HolderContentChanged(holder);
    return 1;
}

} // namespace folvane

namespace folvane {

// Recognised text.

PdfObjectLocation PdfPage::AddRecognisedText(const PdfPoint& origin, const std::vector<uint32_t>& codePoints,
                                             const PdfTextStyle& style)
{
    if (codePoints.empty() || !std::isfinite(origin.x) || !std::isfinite(origin.y))
        return PdfObjectLocation();
    // The font is requested with the highest code point of the line as the sample it has to show.
    const uint32_t largest = *std::max_element(codePoints.begin(), codePoints.end());
    const PdfFont font = GetFont(style.fontName, largest);
    if (!font.IsLoaded())
        return PdfObjectLocation();
    std::vector<std::string> strings;
    strings.reserve(codePoints.size());
    for (uint32_t codePoint : codePoints) {
        uint32_t code = 0;
        const int length = codePoint <= static_cast<uint32_t>(INT32_MAX)
                               ? font.UnicodeToCharCode(static_cast<int32_t>(codePoint), &code)
                               : 0;
        // The text ends at the first character the font cannot encode or gives almost no width.
        // What came before is kept, and if that is nothing no object is made.
        if (length <= 0 || length > 4 || font.GetCharMetrics(code).width < 1)
            break;
        // The code's bytes, high byte first.
        std::string bytes;
        // A two-byte code 0x4E2D becomes the bytes 4E 2D.
        for (int i = length - 1; i >= 0; --i)
            bytes.push_back(static_cast<char>((code >> (8 * i)) & 0xffu));
        strings.push_back(bytes);
    }
    if (strings.empty())
        return PdfObjectLocation();
    std::unique_ptr<PdfTextObject> text(new PdfTextObject(this));
    text->GetTextState().SetFont(font);
    // A size that is zero, negative or not finite is replaced by 12.
    text->GetTextState().SetFontSize(style.fontSize > 0 && std::isfinite(style.fontSize) ? style.fontSize : 12.0f);
    text->GetColorState().SetColor("DeviceRGB", style.color, 3, false);
    text->GetColorState().SetColor("DeviceRGB", style.color, 3, true);
    text->SetCharacters({std::accumulate(strings.begin(), strings.end(), std::string())}, {0.0f});
    text->SetOrigin(origin, false);
    text->UpdateLayout(1.0f);
    PdfObjectLocation location;
    location.pageId = GetObjectId();
    location.objectId = text->GetId();
    // Read before the object is appended, so the count is the index it is about to get: 40 on a
    // page with 40 objects.
    location.index = GetObjectCount();
    location.type = text->GetType();
    AppendObject(text.release());
    SetModified(true);
    SetTextDirty(true);
    return location;
}

PdfObjectLocation PdfPage::AddFittedRecognisedText(const PdfRect& rect, const std::vector<uint32_t>& codePoints,
                                                   const PdfTextStyle& style)
{
    const PdfObjectLocation location = AddRecognisedText(PdfPoint{rect.x0, rect.y0}, codePoints, style);
    if (!location.IsUsable())
        return PdfObjectLocation();
    PdfPageObject* object = FindLocatedObject(location);
    PdfTextObject* text = object ? object->AsText() : nullptr;
    // The text is already on the page by now, so its location is returned even though it cannot be
    // fitted.
    if (!text)
        return location;
    // Fitted by the pen's travel, not the ink box: the box of a face with more glyphs than the
    // library keeps bounds for is its whole font box on every glyph (a CJK face standing in
    // for the requested font), several times wider than the line.
    const float width = std::fabs(text->UpdateLayout(1.0f).x);
    const float wanted = rect.x1 - rect.x0;
    if (width > wanted + 1 && wanted > 0 && std::isfinite(width)) {
        const float size = text->GetTextState().GetFontSize() * wanted / width;
        text->GetTextState().SetFontSize(size);
        // The smaller line is hung from the top of its box: with y from 700 to 712 and size 8 its
        // origin moves from 700 to 704.
        text->SetOrigin(PdfPoint{rect.x0, rect.y1 - size}, false);
        text->UpdateLayout(1.0f);
    }
    return location;
}

const std::vector<PdfRect>& PdfPage::GetTableFrames()
{
    // The flag is kept apart from the list because a page without tables has an empty result,
    // which would otherwise be searched for on every call. ReloadPageObjects clears both.
    if (!m_tableFramesFound) {
        m_tableFrames =
            PdfTableFrameDetector(GetDocument() ? GetDocument()->GetWatermarkManager() : nullptr).FindTableFrames(*this);
        m_tableFramesFound = true;
    }
    return m_tableFrames;
}

} // namespace folvane
