#pragma once

#include <string>
#include <vector>

namespace folvane {

// Document-level facts read by FzDocument::ReadDocumentInfo. Texts are UTF-8.
struct PdfDocumentInfo {
    int version = 0;            // ten times the header version: 17 for 1.7
    bool encrypted = false;
    bool reserved = false;
    bool marked = false;        // Root/MarkInfo/Marked
    bool hasForm = false;       // Root/AcroForm
    bool hasXfa = false;        // Root/AcroForm/XFA
    bool needsRendering = false;
    std::vector<std::vector<char>> identifiers; // trailer ID elements, raw
    std::string title;
    std::string author;
    std::string subject;
    std::string keywords;
    std::string creator;
    std::string producer;
    std::string creationDate;
    std::string modDate;
    std::string trapped;        // only a string value: the usual name value gives ""
    std::string copyright;
};

} // namespace folvane
