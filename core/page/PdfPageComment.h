#pragma once

#include <cstdint>
#include <string>

#include "page/PdfPageElement.h"

namespace folvane {

// The element over one comment annotation of the page.
class PdfPageComment : public PdfPageElement {
public:
    // The numbering of the exported comment types (0 none ... 25 Underline).
    using Subtype = int32_t;

    // One comment as the page's operations exchange it; rectangles in rotated page space.
    struct Data {
        uint64_t id = 0;
        uint64_t pageId = 0;
        Subtype subtype = 0;
        int32_t mode = 0;
        PdfRect rect;
        PdfRect popupRect;
        std::string contents;
    };

    // One reply (a Text annotation in reply to a comment).
    struct ReplyData {
        uint64_t id = 0;
        uint64_t parentId = 0;
        int32_t stateModel = 0;
        int32_t state = 0;
        std::string contents;
        std::string author;
    };

    PdfPageComment(PdfPage* page, PdfAnnot* annot, Subtype subtype);

    int GetType() const override { return 0; }
    PdfPageComment* AsComment() override { return this; }

    int32_t GetObjectNumber() const { return m_objectNumber; }
    int32_t GetGeneration() const { return m_generation; }
    Subtype GetSubtype() const { return m_subtype; }
    // The record read from the element: id, page id, subtype and box.
    Data GetData() const;

private:
    int32_t m_objectNumber = 0;
    int32_t m_generation = 0;
    Subtype m_subtype = 0;
};

} // namespace folvane
