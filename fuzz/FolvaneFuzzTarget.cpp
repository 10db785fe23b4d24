// One fuzz input through the engine's document path: open from memory, page count and sizes,
// the first pages loaded (content parsed, edit model built), the first page written back,
// each drawn small by the renderer (a page whose content is refused through the interface, by
// the library's interpreter), document information, a full save and close. Built as a libFuzzer target and, with a small
// main that feeds it files, as an ordinary test over the corpus and the regressions.

#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "FolvaneBitmapApi.h"
#include "FolvaneDocumentApi.h"
#include "FolvanePageApi.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "render/PdfObjectRenderer.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSegmenter.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "types/PdfBitmap.h"

namespace {

constexpr int kPagesLoaded = 3;
constexpr int kPageSizesAsked = 1000;
constexpr int32_t kInfoTypes = 10;
constexpr uint32_t kInfoBuffer = 4096;
// Small pixels keep a run fast; hostile content is as hostile at any size.
constexpr float kRenderZoom = 0.25f;
constexpr int kMaxRenderPixels = 1 << 20;
// Reflow is quadratic in a paragraph's lines at worst: a few short paragraphs per input.
constexpr int kParagraphsReflowed = 4;
constexpr int kReflowLines = 40;

std::string TempPdfPath()
{
    const char* dir = getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/folvane-fuzz-XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    if (fd < 0)
        return std::string();
    close(fd);
    return pattern;
}

bool SmallEnough(const folvane::PdfSize& size)
{
    const float w = size.width * kRenderZoom, h = size.height * kRenderZoom;
    return w >= 1 && h >= 1 && w * h <= kMaxRenderPixels;
}

void RenderSmall(folvane::PdfPage* page)
{
    const folvane::PdfSize size = page->GetPageSize();
    if (!SmallEnough(size))
        return;
    const float w = size.width * kRenderZoom, h = size.height * kRenderZoom;
    folvane::PdfBitmap bitmap;
    if (!bitmap.Allocate(static_cast<int32_t>(w), static_cast<int32_t>(h), 5))
        return;
    folvane::PdfMatrix view;
    view.a = kRenderZoom;
    view.d = kRenderZoom;
    folvane::PdfObjectRenderer renderer;
    renderer.RenderPage(page, &bitmap, folvane::PdfIntRect{0, 0, bitmap.GetWidth(), bitmap.GetHeight()}, true,
                        view, false, nullptr, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(INT32_MAX))
        return 0;
    int32_t status = -1;
    folvane_document doc = FOLVANE_LoadMem(data, static_cast<int32_t>(size), "", &status);
    if (!doc)
        return 0;
    const int32_t pages = FOLVANE_GetPageCount(doc);
    for (int32_t i = 0; i < pages && i < kPageSizesAsked; ++i) {
        FOLVANE_SIZE_s pageSize;
        FOLVANE_GetPageSize(doc, i, &pageSize);
    }
    // Pages are not loaded through the interface yet: the engine document behind the handle.
    folvane::PdfDocument* engine = reinterpret_cast<folvane::PdfDocument*>(doc);
    for (int32_t i = 0; i < pages && i < kPagesLoaded; ++i) {
        folvane::PdfPage* page = engine->LoadPage(i);
        if (page) {
            RenderSmall(page);
        } else if (SmallEnough(engine->GetPageSize(i))) {
            FOLVANE_DestroyBitmap(FOLVANE_RenderPageBitmap(doc, i, FOLVANE_BITMAP_RGBA, kRenderZoom,
                                                           FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, nullptr));
        }
        // A page read whole is written back as an edit would write it; one that was not is
        // never written back.
        if (page && i == 0 && page->ReloadPageObjects(0)) {
            page->BuildEditModel();
            // Every grouping of the page's text, not only the document's.
            folvane::PdfTextSegmenter segmenter(page);
            for (int mode = 1; mode <= 4; ++mode) {
                for (folvane::PdfTextBlock* block : segmenter.Segment(mode))
                    delete block;
            }
            // A few paragraphs narrowed to half their width and flowed, then undone.
            int reflowed = 0;
            for (folvane::PdfTextBlock* block : segmenter.Segment(0)) {
                for (int p = 0; p < block->GetParagraphCount() && reflowed < kParagraphsReflowed; ++p) {
                    folvane::PdfTextParagraph* paragraph = block->GetParagraph(p);
                    if (paragraph->GetLineCount() > kReflowLines)
                        continue;
                    const folvane::PdfRect box = paragraph->GetBBox();
                    folvane::PdfCompositeUndoRedoCmd composite;
                    paragraph->Relayout(page->GetTextCursor(), p, composite, folvane::PdfPoint{box.x0, box.y0},
                                        folvane::PdfPoint{box.x0 + 0.5f * (box.x1 - box.x0), box.y1});
                    composite.Undo();
                    ++reflowed;
                }
                delete block;
            }
            page->WriteBack(true);
        }
    }
    char buffer[kInfoBuffer];
    for (int32_t type = 0; type < kInfoTypes; ++type) {
        FOLVANE_DATE_TIME_s date;
        FOLVANE_GetDocInformation(doc, type, buffer, sizeof buffer, &date);
    }
    const std::string path = TempPdfPath();
    if (!path.empty()) {
        FOLVANE_SaveDoc(doc, path.c_str());
        unlink(path.c_str());
    }
    FOLVANE_CloseDoc(doc);
    return 0;
}
