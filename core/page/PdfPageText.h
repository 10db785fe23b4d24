#pragma once

#include <vector>

#include "page/PdfPageElement.h"

namespace folvane {

class PdfTextObject;

// The element over one text object that a text block's line lays out: one run.
class PdfPageText : public PdfPageElement {
public:
    PdfPageText(PdfPage* page, PdfPageObject* object) : PdfPageElement(page, object) {}

    int GetType() const override { return 7; }
    PdfPageText* AsText() override { return this; }

    // Null when the element stands over no text object.
    PdfTextObject* GetTextObject() const;
    int GetCharCount() const;
    // The character's box in rotated page space; empty out of range.
    PdfRect GetCharBox(int index) const;
    // Removes the characters whose boxes have their centre inside the rectangle (the holder's
    // space); the characters after a removed range keep their place. True when any went.
    bool RemoveCharsInHolderRect(const PdfRect& rect);
};

} // namespace folvane
