#pragma once

#include "types/PdfRect.h"

namespace folvane {

class PdfPage;

// An editable group of text of a page. Only the members the page needs so far.
class PdfTextBlock {
public:
    explicit PdfTextBlock(PdfPage* page) : m_page(page) {}
    PdfTextBlock(const PdfTextBlock&) = delete;
    PdfTextBlock& operator=(const PdfTextBlock&) = delete;
    virtual ~PdfTextBlock() = default;

    PdfPage* GetPage() const { return m_page; }
    // True when the block holds no characters.
    virtual bool IsEmpty() const { return true; }
    // The block's rectangle in rotated page space.
    virtual PdfRect GetRect() const { return m_rect; }
    void SetRect(const PdfRect& rect) { m_rect = rect; }
    // Cuts the block's text to the rectangle (rotated page space).
    virtual void CropToRect(const PdfRect& rect);

private:
    PdfPage* m_page = nullptr;
    PdfRect m_rect;
};

} // namespace folvane
