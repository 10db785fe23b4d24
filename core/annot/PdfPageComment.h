#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "annot/PdfBorderStyle.h"
#include "annot/PdfCommentImage.h"
#include "annot/PdfMeasureInfo.h"
#include "types/PdfDate.h"
#include "annot/PdfAnnotElement.h"
#include "types/PdfColor.h"

namespace folvane {

class PdfAnnotPage;

// The element over one comment annotation of the page.
class PdfPageComment : public PdfAnnotElement {
public:
    // The numbering of the exported comment types.
    enum : int32_t {
        kNone = 0, kAreaHighlight = 1, kCaret = 2, kCircle = 3, kFileAttachment = 4, kFreeText = 5,
        kFreeTextCallout = 6, kFreeTextTypewriter = 7, kHighlight = 8, kInk = 9, kLine = 10,
        kLineArrow = 11, kLineDimension = 12, kPolygon = 13, kPolygonCloud = 14,
        kPolygonDimension = 15, kPolyLine = 16, kPolyLineDimension = 17, kRedact = 18, kSound = 19,
        kSquare = 20, kSquiggly = 21, kStamp = 22, kStrikeOut = 23, kText = 24, kUnderline = 25,
    };
    using Subtype = int32_t;

    // One comment as the page's operations, the undo commands and the interface exchange it.
    // Rectangles and points are in rotated page space; strings are UTF-8.
    struct Data {
        Data() = default;
        // The record of a comment element.
        explicit Data(const PdfPageComment& element);
        // How many records this thread built from elements: tests bound the work of a query.
        static uint64_t BuiltCount();

        // Number in the low, generation in the high 32 bits; 0 for a comment not yet made.
        uint64_t id = 0;
        uint64_t pageId = 0;
        Subtype subtype = 0;
        // Appearance mode: 1 rollover, 2 down, else 0.
        int32_t mode = 0;
        PdfRect rect;
        PdfRect innerRect;
        PdfBorderStyle border;
        // C; for free text the text colour of the default appearance.
        PdfColor color;
        // IC; for free text C (its fill).
        PdfColor interiorColor;
        float opacity = 1.0f;
        int32_t lineEndingStart = 0;
        int32_t lineEndingEnd = 0;
        PdfDate creationDate;
        PdfDate modDate;
        std::string contents;
        std::string subject;
        std::string author;
        std::string uniqueName;
        // Carried for the interface, never interpreted.
        int32_t reserved[2] = {0, 0};
        PdfRect popupRect;
        // Note, attachment, sound icon or stamp index from Name; -1 when none.
        int32_t icon = -1;
        std::string fontName;
        float fontSize = 1.0f;
        PdfColor fontColor;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikethrough = false;
        bool superscript = false;
        bool subscript = false;
        // Line ends, vertices, callout points or two corners per quadrilateral.
        std::vector<PdfPoint> points;
        std::vector<std::vector<PdfPoint>> ink;
        // For a record read from a document: the attachment's name as the document gives it,
        // for display only. It never names a local file to read.
        std::string filePath;
        int32_t fileSpecObjectNumber = 0;
        int32_t fileSpecGeneration = 0;
        PdfCommentImage stamp;
        int32_t flags = 0;
        float leaderLineLength = 15.0f;
        float leaderLineExtension = 5.0f;
        bool caption = false;
        // 1 Top, 0 Inline.
        int32_t captionPosition = 0;
        float captionOffset[2] = {0.0f, 0.0f};
        PdfRect measureTextRect;
        PdfMeasureInfo measure;
        // Free text: DS, then RC.
        std::vector<std::string> richText;
    };

    // One reply: a Text annotation in reply to a comment.
    struct ReplyData {
        int32_t objectNumber = 0;
        int32_t generation = 0;
        // IRT: number | generation << 32.
        uint64_t inReplyTo = 0;
        // The comment whose replies were listed.
        int32_t commentObjectNumber = 0;
        int32_t commentGeneration = 0;
        PdfDate creationDate;
        PdfDate modDate;
        std::string contents;
        std::string author;
        std::string uniqueName;
        // 0 none, 1 Marked, 2 Review.
        int32_t stateModel = 0;
        int32_t state = 0;
    };

    PdfPageComment(PdfAnnotPage* page, PdfAnnot* annot, Subtype subtype);

    int GetType() const override { return 0; }
    // The annotation's Rect in rotated page space.
    PdfRect GetBBox() const override;

    int32_t GetObjectNumber() const { return m_objectNumber; }
    int32_t GetGeneration() const { return m_generation; }
    Subtype GetSubtype() const { return m_subtype; }
    Data GetData() const { return Data(*this); }

private:
    int32_t m_objectNumber = 0;
    int32_t m_generation = 0;
    Subtype m_subtype = 0;
};

// A new comment element, owned by the caller.
PdfPageComment* NewPdfPageComment(PdfAnnotPage* page, PdfAnnot* annot, PdfPageComment::Subtype subtype);

} // namespace folvane
