#pragma once

#include <cstdint>
#include <string>

namespace folvane {

class PdfPageText;

// The character and paragraph style applied to typed text.
struct PdfTextStyle {
    std::string fontName;
    std::string secondFontName;
    uint64_t fontAttributes = 0;
    std::string thirdFontName;
    float fontSize = 0;
    float color[3] = {0, 0, 0};
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool superscript = false;
    bool subscript = false;
    float charScale = 1.0f;
    float charSpacing = 0;
    // 0 left, 1 centre, 2 right.
    int32_t alignment = 0;
    float indent = 0;
    float lineGap = 0;
    float paragraphGap = 0;

    // The run shows this style: font (library name, else font name), size and colour at two
    // decimals, and the six flags. Sub- and superscript runs count at the size they came from.
    bool MatchesText(const PdfPageText* run) const;
};

} // namespace folvane
