#pragma once

namespace folvane {

class PdfDocument;

// The document's optional content (the catalog's OCProperties), read afresh at each question.
// Made on first request by the document, which owns it.
class PdfOptionalContent {
public:
    explicit PdfOptionalContent(PdfDocument* document) : m_document(document) {}
    PdfOptionalContent(const PdfOptionalContent&) = delete;
    PdfOptionalContent& operator=(const PdfOptionalContent&) = delete;
    ~PdfOptionalContent();

    PdfDocument* GetDocument() const { return m_document; }
    // True when the catalog's OCProperties entry is a dictionary.
    bool HasOCProperties() const;

private:
    PdfDocument* m_document = nullptr;
};

} // namespace folvane
