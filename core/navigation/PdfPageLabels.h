#pragma once

#include <cstdint>
#include <string>

namespace folvane {

class PdfDocContext;

// The label a reader shows for a page, from the catalog's PageLabels number tree (read again at
// every query: the reader keeps no copy).
class PdfPageLabels {
public:
    explicit PdfPageLabels(PdfDocContext* document) : m_document(document) {}

    // UTF-8; empty for an index without page or a document without PageLabels dictionary; the
    // page number (index + 1) when no range covers the page or its range is not a dictionary.
    std::string GetPageLabel(int index) const;

    // Of value modulo 1000000; empty for 0 or less.
    static std::string FormatRomanNumeral(int64_t value, bool upper);
    // A, B, ... Z, AA, BB, ...; the letter repeated at most 999 times; empty for 0 or less and
    // where the repeat count wraps to 0.
    static std::string FormatLetterNumeral(int64_t value, bool upper);

private:
    PdfDocContext* m_document;
};

} // namespace folvane
