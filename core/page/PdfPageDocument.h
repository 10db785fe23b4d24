#pragma once

#include "annot/PdfAnnotDocument.h"
#include "page/PdfPageSizeInfo.h"

namespace folvane {

class PdfPage;
class PdfWatermarkManager;

// What the page code sees of the document beyond the annotation side: its loaded pages and the
// pending resize records.
class PdfPageDocument : public PdfAnnotDocument {
public:
    virtual PdfPage* GetLoadedPageById(int objectNumber) const = 0;
    virtual PdfPage* CreatePage(int index) const = 0;
    virtual PdfPageSizeInfo GetPageSizeInfo(int objectNumber) const = 0;
    virtual void SetPageSizeInfo(int objectNumber, const PdfPageSizeInfo& info) = 0;
    virtual void ClearPageSizeInfo(int objectNumber) = 0;
    // Made on first request; owned by the document.
    virtual PdfWatermarkManager* GetWatermarkManager() = 0;
};

} // namespace folvane
