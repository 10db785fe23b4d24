#pragma once

#include <cstdint>
#include <vector>

#include "page/PdfTextCursor.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfPage;
class PdfPageObject;
class PdfTextParagraph;

// An editable group of text of a page: paragraphs of lines of runs. Geometry in rotated page
// space, y up.
class PdfTextBlock {
public:
    // One empty paragraph.
    explicit PdfTextBlock(PdfPage* page, PdfPageObject* object = nullptr);
    PdfTextBlock(const PdfTextBlock&) = delete;
    PdfTextBlock& operator=(const PdfTextBlock&) = delete;
    ~PdfTextBlock();

    PdfPage* GetPage() const { return m_page; }
    PdfPageObject* GetPageObject() const { return m_object; }
    // Deleted, or a single empty paragraph.
    bool IsEmpty() const;
    bool IsDeleted() const { return m_deleted; }
    void SetDeleted(bool deleted) { m_deleted = deleted; }
    // The fixed rectangle when it has a width and a height, else the bounding box.
    PdfRect GetRect() const;
    const PdfRect& GetBBox() const { return m_bbox; }
    const PdfRect& GetFixedRect() const { return m_fixedRect; }
    void ClearFixedRect() { m_fixedRect = PdfRect(); }
    // Sets the frame the text keeps to; 1.
    int SetFixedRect(PdfTextCursor& cursor, const PdfRect& rect);

    int GetParagraphCount() const { return static_cast<int>(m_paragraphs.size()); }
    PdfTextParagraph* GetParagraph(int index) const;
    // Takes the paragraph; a block that held only its empty paragraph drops that one first.
    void AppendParagraph(PdfTextParagraph* paragraph);
    // The union of the paragraph boxes; a fixed rectangle keeps its top and width and follows
    // the content's height.
    void UpdateBBox();

    // Puts the caret at the character nearest the point; indices -1 without a paragraph.
    void SetFocusAtPos(PdfTextCursor& cursor, const PdfPoint& point) const;
    // Inserts the lines at the caret in place of the selection; false when it cannot type.
    bool AddTextLines(PdfTextCursor& cursor, const std::vector<std::vector<uint32_t>>& lines);
    // One rectangle per line between the selection ends.
    void UpdateSelectionRects(PdfTextCursor& cursor) const;

    // The runs of the block whose boxes have their centre in the rectangle (rotated page
    // space), moved into a new block; null when the block's rectangle misses it or nothing moved.
    static PdfTextBlock* ClipToNewBlock(PdfTextBlock& block, const PdfRect& rect);
    // Erases the characters inside the rectangle (PDF space), met in their holder's space.
    void RemoveTextInRect(const PdfRect& rect);
    // Keeps the paragraphs that meet the rectangle (rotated page space).
    void CropToRect(const PdfRect& rect);

private:
    PdfPage* m_page = nullptr;
    PdfPageObject* m_object = nullptr;
    PdfRect m_fixedRect;
    PdfRect m_bbox;
    std::vector<PdfTextParagraph*> m_paragraphs;
    bool m_deleted = false;
};

} // namespace folvane
