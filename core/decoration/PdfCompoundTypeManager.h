#pragma once

#include <string>

namespace folvane {

class PdfDocument;
class PdfPageObject;

// Tells whether a form object on a page is one of the document's page decorations of a kind
// (a watermark, a background, a header and footer...): an Artifact of type Pagination marks
// it, and the form's page-piece data names the kind again.
class PdfCompoundTypeManager {
public:
    explicit PdfCompoundTypeManager(PdfDocument* document);
    PdfCompoundTypeManager(const PdfCompoundTypeManager&) = delete;
    PdfCompoundTypeManager& operator=(const PdfCompoundTypeManager&) = delete;
    virtual ~PdfCompoundTypeManager();

    PdfDocument* GetDocument() const { return m_document; }

    // True when a form object stands in an Artifact mark whose inline properties have /Type
    // /Pagination and /Subtype the type name; without markOnly, the form's /PieceInfo
    // /ADBE_CompoundType /Private must be that name too, for the same mark or a later one.
    // Names compare byte for byte; anything missing or of the wrong type gives false.
    bool IsCompoundObject(PdfPageObject* object, const std::string& typeName, bool markOnly) const;

private:
    PdfDocument* m_document = nullptr;
};

} // namespace folvane
