#pragma once

#include <cstdint>
#include <string>

namespace folvane {

struct PdfTextStyle;

// The style of one run of a free-text comment's rich text, as its CSS says.
struct PdfRichTextStyle {
    // 0 left, 1 right, 2 center.
    int32_t alignment = 0;
    float fontSize = 0;
    bool italic = false;
    bool bold = false;
    std::string fontFamily;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    bool underline = false;
    bool lineThrough = false;
    bool superscript = false;
    bool subscript = false;

    // One declaration after another, each ending with ";", no blanks. A superscript or
    // subscript run is written at twice its size.
    std::string ToCss() const;
    // Applies the CSS declarations in place; unknown properties and values are ignored, and a
    // size left at 0 or below becomes 12. A null text changes nothing.
    void ApplyCss(const char* css);

    bool operator==(const PdfRichTextStyle& other) const;
    bool operator!=(const PdfRichTextStyle& other) const { return !(*this == other); }
};

// A 0-1 colour component as 0-255, truncated toward zero.
int RichTextComponent(float component);
// Family, size, flags and colour (0-1 components times 255, truncated) of a text style.
PdfRichTextStyle RichTextStyleFromTextStyle(const PdfTextStyle& style);
// Applies the CSS text to the style and returns a copy of the result.
PdfRichTextStyle ApplyCssToRichTextStyle(const char* css, PdfRichTextStyle& style);

} // namespace folvane
