#pragma once

#include <cstdint>
#include <string>

namespace folvane {

// One face of a font file of the machine.
struct PdfFontFileInfo {
    // Code-page flags.
    static constexpr uint32_t kAnyCodePage = 1;
    static constexpr uint32_t kSymbol = 2;
    static constexpr uint32_t kJapanese = 4;       // 932
    static constexpr uint32_t kChineseTraditional = 8; // 950
    static constexpr uint32_t kChineseSimplified = 16; // 936
    static constexpr uint32_t kKorean = 32;        // 949
    static constexpr uint32_t kJohab = 64;         // 1361

    // The family name, followed by a blank and the style name unless the style is "Regular".
    std::string name;
    std::string postScriptName;
    std::string path;
    int32_t faceIndex = 0;
    uint32_t codePages = 0;
};

} // namespace folvane
