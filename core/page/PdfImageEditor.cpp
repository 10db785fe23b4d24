/*
 * Performs two compound edits on image objects and records each as one composite undo step. The
 * first samples the old picture's colours, exchanges the picture, lays text objects over it and
 * groups them into blocks, appending a command after each change. The second searches the listed
 * holders for copies of a source image and removes them by running a removal command for each. A
 * composite is pushed only when it holds something.
 */
#include "page/PdfImageEditor.h"

#include <algorithm>
#include <map>
#include <memory>

#include "content/PdfImageObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "page/PdfPageDocument.h"
#include "fz/FzImage.h"
#include "page/PdfOcrRequest.h"
#include "page/PdfPage.h"
#include "resources/PdfImage.h"
#include "resources/PdfImageService.h"
#include "text/PdfTextBlock.h"
#include "page/PdfTextBlockCmd.h"
#include "text/PdfTextStyle.h"
#include "types/Geometry.h"
#include "types/PdfBitmap.h"
#include "types/PdfUtf8.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "page/PdfImageObjectCmd.h"
#include "page/PdfLocatedPage.h"
#include "page/PdfTextObjectCmd.h"

namespace folvane {

namespace {

// The "SimSun" face the placement asks for is a request: the page chooses a font that shows
// the line when the system lacks it.
constexpr const char* kRecognisedTextFont = "SimSun";

// The low 32 bits of an id are the object number: 0x0000000200000011 gives 0x11, which is 17.
uint32_t LowOf(uint64_t id)
{
    return static_cast<uint32_t>(id & 0xffffffffu);
}

// The image an object shows, decoded from its XObject when it was not loaded yet.
PdfImage ShownImage(PdfImageObject& object)
{
    FzImage* shown = object.GetFzImage();
    if (shown && shown->GetImage())
        return PdfImage(shown->GetDocument(), shown->GetImage(), true, object.GetXObjectId());
    return object.GetImage();
}

struct BitmapRelease {
    void operator()(PdfBitmap* bitmap) const
    {
        if (bitmap)
            bitmap->Release();
    }
};
using BitmapRef = std::unique_ptr<PdfBitmap, BitmapRelease>;

// Bitmaps made by the engine come either with the caller's reference or with none.
BitmapRef Referenced(PdfBitmap* bitmap, bool addReference)
{
    // BitmapRef gives up one reference when it goes, so a bitmap that came without one for the
    // caller gets it here.
    if (bitmap && addReference)
        bitmap->AddRef();
    return BitmapRef(bitmap);
}

} // namespace

PdfImageEditor::~PdfImageEditor() = default;

bool PdfImageEditor::CreateImageOcrTexts(const PdfObjectLocation& location, PdfOcrRequest& request,
                                         const PdfImage& newImage)
{
    PdfPageDocument* document = GetDocument();
    PdfPage* page = document ? document->GetLoadedPageById(static_cast<int>(LowOf(location.pageId))) : nullptr;
    if (!page || LowOf(location.pageId) == 0)
        return false;
    PdfPageObject* found = page->FindLocatedObject(location);
    PdfImageObject* object = found ? found->AsImage() : nullptr;
    if (!object)
        return false;

    PdfImage oldImage = ShownImage(*object);
    // Taken before the exchange below, because the text colours are sampled from the old picture.
    BitmapRef bitmap = Referenced(oldImage.IsValid() ? oldImage.ToBitmap() : nullptr, false);

    for (PdfOcrTextItem& item : request.items) {
        item.codePoints = Utf8ToCodePoints(item.text);
        if (item.codePoints.empty())
            continue;
        item.pageRect = object->MapPixelRectToPage(item.pixelRect);
        // The line's height on the page serves as the font size: a box from y 700 to 712 asks for
        // size 12.
        item.fontSize = item.pageRect.y1 - item.pageRect.y0;
        item.fontName = kRecognisedTextFont;
        if (!bitmap)
            continue;
        // In 64 bits, so the subtraction cannot overflow: x from -2000000000 to 2000000000 gives
        // 4000000000, which the range test then refuses. A line refused here is still placed, with
        // the colour it already had.
        const int64_t width = static_cast<int64_t>(item.pixelRect.x1) - item.pixelRect.x0;
        const int64_t height = static_cast<int64_t>(item.pixelRect.y1) - item.pixelRect.y0;
        if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
            continue;
        BitmapRef part = Referenced(bitmap->Crop(item.pixelRect.x0, item.pixelRect.y0, static_cast<int32_t>(width),
                                                 static_cast<int32_t>(height)),
                                    true);
        float color[3];
        if (part && EstimateBitmapColor(*part, color))
            std::copy(color, color + 3, item.color);
    }

    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(CreateComposite());
    // The new picture gets an XObject of its own: the exchange command and the saved file
    // both name it by number.
    PdfImage stored(newImage);
    // A failure here or in the exchange leaves the undo history untouched; the items already carry
    // their computed values by then.
    if (!stored.EnsureObjectNumber())
        return false;
    PdfImage previous = page->ReplaceLocatedImage(location, stored);
    if (!previous.IsValid())
        return false;
    std::unique_ptr<PdfImageObjectCmd> exchange(
        new PdfImageObjectCmd(document, PdfImageObjectCmd::kImageExchanged, location));
    // The exchange has already been made, so the command starts out with the displaced picture,
    // which is what its first undo must put back.
    exchange->SetImage(previous);
    composite->Append(exchange.release());

    PdfObjectLocation first;
    PdfObjectLocation last;
    for (const PdfOcrTextItem& item : request.items) {
        if (item.codePoints.empty())
            continue;
        PdfTextStyle style;
        style.fontName = item.fontName;
        style.fontSize = item.fontSize;
        std::copy(item.color, item.color + 3, style.color);
        const PdfObjectLocation text = page->AddFittedRecognisedText(item.pageRect, item.codePoints, style);
        // A line that could not be placed is left out, and the others still go in.
        if (!text.IsUsable())
            continue;
        if (!first.IsUsable())
            first = text;
        last = text;
        composite->Append(new PdfTextObjectCmd(document, PdfTextObjectCmd::kAdded, text));
    }
    if (first.IsUsable()) {
        std::vector<PdfTextBlock*> blocks = page->BuildTextBlocksForObjects(first, last);
        // Read before AppendTextBlocks, which empties the vector when it takes the blocks. The
        // delete loop therefore frees only blocks the page did not take.
        const int count = static_cast<int>(blocks.size());
        const int index = page->AppendTextBlocks(blocks);
        for (PdfTextBlock* block : blocks)
            delete block;
        if (index >= 0)
            composite->Append(new PdfTextBlockCmd(document, 0, page->GetObjectId(), index, count));
    }
    if (!composite->IsEmpty())
        PushCommand(composite.release());
    return true;
}

std::vector<PdfObjectLocation> PdfImageEditor::DeleteImageCopies(const PdfObjectLocation& source,
                                                                 const std::vector<PdfObjectLocation>& locations)
{
    std::vector<PdfObjectLocation> removed;
    PdfPageDocument* document = GetDocument();
    if (locations.empty() || !document)
        return removed;
    PdfPage* sourcePage = document->GetLoadedPageById(static_cast<int>(LowOf(source.pageId)));
    PdfPageObject* found = sourcePage && LowOf(source.pageId) != 0 ? sourcePage->FindLocatedObject(source) : nullptr;
    PdfImageObject* original = found ? found->AsImage() : nullptr;
    if (!original)
        return removed;
    // The source may itself be among the listed places. Once removed, its object lives on in the
    // appended command, so comparing later candidates with it still works.
    const PdfMatrix placement = original->GetPageMatrix();

    std::unique_ptr<PdfCompositeUndoRedoCmd> composite(CreateComposite());
    // Pages in ascending object number, each page's locations in list order.
    std::map<uint32_t, std::vector<const PdfObjectLocation*>> byPage;
    for (const PdfObjectLocation& location : locations)
        byPage[LowOf(location.pageId)].push_back(&location);
    for (const auto& entry : byPage) {
        if (entry.first == 0)
            continue;
        for (const PdfObjectLocation* listed : entry.second) {
            // Found on a page of its own for each location: a removal on a page that is not
            // loaded stores that page's content at once, and the next scan must see it.
            PdfObjectLocation target;
            {
                const PdfLocatedPage located(document, listed->pageId, true);
                PdfPage* page = located.Get();
                PdfPageObjectHolder* holder = page ? page->ResolveHolder(*listed) : nullptr;
                if (!holder)
                    continue;
                for (int i = 0; i < holder->GetObjectCount(); ++i) {
                    PdfPageObject* candidate = holder->GetObject(i);
                    PdfImageObject* image = candidate ? candidate->AsImage() : nullptr;
                    if (!image)
                        continue;
                    // A copy must match in both respects: the same image, at the same page matrix
                    // when compared at two decimals.
                    if (!MatrixEqualsAtTwoDecimals(image->GetPageMatrix(), placement) || !image->IsSameImage(*original))
                        continue;
                    target = *listed;
                    // FindLocatedObject prefers a positive object id to the index. The command may
                    // parse the page anew, so it is made to go by the index just counted in this
                    // holder.
                    target.objectId = 0;
                    target.index = i;
                    break;
                }
            }
            // Only a match sets an index of 0 or more.
            if (target.index < 0)
                continue;
            std::unique_ptr<PdfImageObjectCmd> command(
                new PdfImageObjectCmd(document, PdfImageObjectCmd::kRemoved, target));
            // Redo does the actual removal here. A command that removed nothing is dropped, so
            // undo will not try to put back an object it does not hold.
            if (command->Redo() != 1)
                continue;
            composite->Append(command.release());
            removed.push_back(target);
        }
    }
    if (!composite->IsEmpty())
        PushCommand(composite.release());
    return removed;
}

} // namespace folvane
