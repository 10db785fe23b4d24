#pragma once

// A page drawn through the page rendering at `dpi` pixels an inch over white, as the render
// comparisons with other readers need it (at 72, a point times the page's user unit is a pixel).

#include <cmath>

#include "ImageTestSupport.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "render/PdfObjectRenderer.h"
#include "types/PdfBitmap.h"

namespace imagetest {

inline Raster RenderPageOverWhite(folvane::PdfDocument* doc, int index, int dpi)
{
    Raster r;
    folvane::PdfPage* page = doc->LoadPage(index);
    if (!page)
        return r;
    const float zoom = static_cast<float>(dpi) / 72.0f;
    const folvane::PdfSize size = page->GetPageSize();
    const int w = static_cast<int>(std::ceil(size.width * zoom - 0.001f));
    const int h = static_cast<int>(std::ceil(size.height * zoom - 0.001f));
    folvane::PdfBitmap bitmap;
    if (w > 0 && h > 0 && bitmap.Allocate(w, h, 5)) {
        folvane::PdfMatrix view;
        view.a = zoom;
        view.d = zoom;
        folvane::PdfObjectRenderer renderer;
        renderer.RenderPage(page, &bitmap, folvane::PdfIntRect{0, 0, w, h}, true, view, false, nullptr, nullptr);
        r = RasterOverWhite(bitmap);
    }
    doc->UnloadPage(index, false);
    return r;
}

} // namespace imagetest
