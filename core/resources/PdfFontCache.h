#pragma once

#include "fz/FzLibDoc.h"

namespace folvane {

// A document's cache of the font dictionaries made for edited text. Text editing fills it;
// here it only lives and dies with the document.
class PdfFontCache {
public:
    explicit PdfFontCache(FzLibDoc document) : m_document(document) {}
    PdfFontCache(const PdfFontCache&) = delete;
    PdfFontCache& operator=(const PdfFontCache&) = delete;
    ~PdfFontCache();

    // Destroys every entry; the cache stays usable.
    void Clear();
    FzLibDoc GetDocument() const { return m_document; }

private:
    FzLibDoc m_document;
};

} // namespace folvane
