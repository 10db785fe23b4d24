#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/PdfTextChar.h"
#include "types/PdfColor.h"

namespace folvane {

class PdfPageObjectHolder;
class PdfTextObject;

// A short single line of text for an appearance form (stamp labels, a dimension line's
// caption): code points laid out in one font as a text object the caller places and appends.
class PdfLabelText {
public:
    // Character records of the object's current font for the code points from the front of
    // the list, up to the first one the font cannot show or that has no positive width; those
    // laid out are removed from the list. `adjustments[i]` goes with code point i (0 without).
    static std::vector<PdfTextChar> LayOutCodePoints(const PdfTextObject& text, std::vector<int32_t>& codePoints,
                                                     const std::vector<float>& adjustments);
    // A new text object of the holder, owned by the caller, in the named font (else the default
    // font) able to show the largest code point, filled with `color` when that converts to RGB.
    // Null, the list untouched, when neither font can be had.
    static PdfTextObject* Make(PdfPageObjectHolder& holder, std::vector<int32_t>& codePoints,
                               const std::vector<float>& adjustments, const std::string& fontName, float fontSize,
                               const PdfColor& color);
    // As Make; a text wider than `maxWidth` becomes its longest prefix that fits with "..."
    // after it ("..." alone when not even one character fits).
    static PdfTextObject* MakeFitted(PdfPageObjectHolder& holder, std::vector<int32_t>& codePoints,
                                     const std::vector<float>& adjustments, const std::string& fontName,
                                     float fontSize, float maxWidth, const PdfColor& color);
    // Strict UTF-8 to code points: empty for text that is not valid UTF-8 (overlong forms,
    // surrogates, values past U+10FFFF); an incomplete sequence at the very end is dropped.
    static std::vector<int32_t> CodePointsFromUtf8(const std::string& text);

private:
    static PdfTextObject* MakeLaidOut(PdfPageObjectHolder& holder, std::vector<int32_t>& codePoints,
                                      const std::vector<float>& adjustments, const std::string& fontName,
                                      float fontSize);
    static void ApplyFillColor(PdfTextObject& text, const PdfColor& color);
};

} // namespace folvane
