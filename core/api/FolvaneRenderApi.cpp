// Page rendering into a new bitmap (declared with the page functions).

#include "FolvanePageApi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <cstring>
#include <memory>

#include <sys/mman.h>

#include "annot/PdfPageAnnotManager.h"
#include "api/FolvaneDocumentHandle.h"
#include "FolvaneGuard.h"
#include "api/PdfViewMatrix.h"
#include "api/SdkRenderClient.h"
#include "content/PdfParseStop.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "page/PdfPageLoadStop.h"
#include "render/PdfObjectRenderer.h"
#include "types/PdfBitmap.h"
#include "types/PdfBitmapRef.h"
#include "types/PdfIntRect.h"
#include "types/PdfRect.h"
#include "types/PdfSize.h"

using folvane::DocOf;
using folvane::PdfDocument;
using folvane::PdfMatrix;
using folvane::PdfRect;
using folvane::PdfViewMatrix;

namespace {

// A bitmap no bigger than this many pixels is allocated for one rendering (a gigabyte of RGBA):
// a huge zoom or page must not take the machine's memory.
constexpr int64_t kMaxRenderPixels = int64_t(1) << 28;
constexpr float kPixelLimit = 16777216.0f;

int32_t PixelEdge(float value, bool low)
{
    float v = low ? std::floor(value + 0.001f) : std::ceil(value - 0.001f);
    if (std::isnan(v))
        v = 0;
    return static_cast<int32_t>(std::max(-kPixelLimit, std::min(kPixelLimit, v)));
}

// A page bitmap is written whole at once (cleared, then drawn): its memory is asked for in huge
// pages where the system gives them, so that the first touch costs a few faults, not thousands.
void AdviseHugePages(const folvane::PdfBitmap& bitmap)
{
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<uintptr_t>(bitmap.GetData());
    const uintptr_t end = begin + bitmap.GetDataSize();
    const uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t last = end & ~(kHuge - 1);
    // Only whole huge pages inside the bitmap; a hint, whatever the answer.
    if (begin != 0 && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace

folvane_bitmap FOLVANE_RenderPageBitmap(folvane_document doc, int32_t index, FOLVANE_BITMAP_FORMAT format, float zoom,
                                        FOLVANE_PAGE_ROTATE rotate, const FOLVANE_DEVICE_RECT_F_s* clip, int32_t flags,
                                        FOLVANE_RENDER_CLIENT_s* client)
{
    if (!doc || !(zoom > 0))
        return nullptr;
    return folvane::FolvaneGuarded<folvane_bitmap>(nullptr, [&]() -> folvane_bitmap {
        PdfDocument* document = DocOf(doc);
        std::unique_ptr<folvane::SdkRenderClient> stop(client ? new folvane::SdkRenderClient(client) : nullptr);
        // Loading the page is part of the rendering the client may stop: a page whose content
        // is given up before its end is not loaded, and the next rendering reads it anew.
        folvane::PdfParseStop loadStop(stop ? std::function<bool()>([&stop] { return stop->NeedToStop(); })
                                            : std::function<bool()>());
        folvane::PdfPage* page = nullptr;
        {
            folvane::PdfPageLoadStop scope(stop ? &loadStop : nullptr);
            // Drawing keeps a page loaded only while it is among the last drawn, or in use.
            page = document->LoadViewPage(index);
        }
        const bool stoppedLoading = !page && loadStop.IsStopped();
        if (stoppedLoading)
            document->RecordFailure(folvane::PdfDocStatus::Kind::Stopped, "load page", "the reading was stopped");
        // A page whose content the engine refused is still shown: through a page record of its
        // own, outside the page map, so that it is never edited or written back. So is one whose
        // loading was stopped, without any of its content.
        std::unique_ptr<folvane::PdfPage> unloaded;
        if (!page) {
            unloaded.reset(document->CreatePage(index));
            if (!unloaded)
                return nullptr;
            unloaded->GetAnnotManager()->RebuildAnnotElements();
            page = unloaded.get();
        }
        const folvane::PdfSize size = page->GetPageSize();
        const PdfRect area = clip ? PdfRect{clip->x0, clip->y0, clip->x1, clip->y1}
                                  : PdfRect{0, 0, size.width, size.height};
        const PdfMatrix view = PdfViewMatrix::MakePageViewMatrix(rotate, size.width, size.height, zoom, zoom);
        const PdfRect bound = PdfViewMatrix::Bound(area, view);
        const folvane::PdfIntRect box{PixelEdge(bound.x0, true), PixelEdge(bound.y0, true),
                                      PixelEdge(bound.x1, false), PixelEdge(bound.y1, false)};
        const int64_t width = int64_t(box.x1) - box.x0;
        const int64_t height = int64_t(box.y1) - box.y0;
        if (width <= 0 || height <= 0 || width * height > kMaxRenderPixels)
            return nullptr;

        folvane::PdfBitmapRef bitmap(new folvane::PdfBitmap());
        // BGR orders are drawn as such: no pass swapping red and blue afterwards.
        const bool bgr = format == FOLVANE_BITMAP_BGRX || format == FOLVANE_BITMAP_BGRA;
        const uint32_t internal = format == FOLVANE_BITMAP_GRAY_ALPHA ? 3 : bgr ? 7 : 5;
        // Not cleared here: the draw device fills the bitmap before it draws.
        if (!bitmap->AllocateUncleared(static_cast<int32_t>(width), static_cast<int32_t>(height), internal))
            return nullptr;
        AdviseHugePages(*bitmap);

        const bool comments = document->IsCommentsVisible() && (flags & FOLVANE_RENDER_NO_COMMENTS) == 0;
        const bool printing = (flags & FOLVANE_RENDER_PRINTING) != 0;
        // Whatever the renderer reports, the bitmap holds what could be drawn. A stopped load
        // draws as a rendering stopped before its first object: the annotations only (the page
        // record holds no objects).
        folvane::PdfObjectRenderer renderer;
        const int drawn =
            unloaded && !stoppedLoading
                ? renderer.RenderStoredPage(page, bitmap.Get(), box, comments, view, printing, nullptr, stop.get())
                : renderer.RenderPage(page, bitmap.Get(), box, comments, view, printing, nullptr, stop.get());
        // Without a device nothing filled the pixels: they must not show what the memory held.
        if (!drawn)
            std::memset(bitmap->GetData(), 0, bitmap->GetDataSize());
        return reinterpret_cast<folvane_bitmap>(bitmap.Detach());
    });
}
