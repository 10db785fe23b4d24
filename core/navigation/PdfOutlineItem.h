#pragma once

#include <cstdint>
#include <string>

#include "fz/FzObject.h"
#include "navigation/PdfOutlineItemInfo.h"

namespace folvane {

class PdfDocContext;

// Reads and writes the entries of one outline item dictionary, for one operation.
class PdfOutlineItem {
public:
    PdfOutlineItem(PdfDocContext* document, const FzObject& item) : m_document(document), m_item(item) {}

    // A reference with an object number of 0 or less removes the key.
    void SetParent(uint64_t id) const { SetLink("Parent", id); }
    void SetPrev(uint64_t id) const { SetLink("Prev", id); }
    void SetNext(uint64_t id) const { SetLink("Next", id); }
    void SetFirst(uint64_t id) const { SetLink("First", id); }
    void SetLast(uint64_t id) const { SetLink("Last", id); }
    // UTF-16BE; an empty title leaves Title as it is.
    void SetTitle(const std::string& title) const;
    // Writes A and removes Dest; kind 0 (nothing to write) keeps A.
    void SetAction(const PdfActionInfo& action) const;
    // C and F; a default-colour style removes C.
    void SetStyle(const PdfOutlineItemStyle& style) const;
    // The empty record when the handle is no dictionary. A parent whose number is
    // outlinesNumber (the outline root) reads as 0.
    PdfOutlineItemInfo ReadInfo(int outlinesNumber) const;

    // Number | generation << 32 of a handle; 0 when it does not resolve to a dictionary.
    static uint64_t DictId(const FzObject& object);

private:
    void SetLink(const char* key, uint64_t id) const;

    PdfDocContext* m_document;
    FzObject m_item;
};

} // namespace folvane
