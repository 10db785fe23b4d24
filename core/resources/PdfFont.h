#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fz/FzFont.h"

namespace folvane {

// Horizontal and vertical metrics of one character code, in thousandths of the em.
struct PdfCharMetrics {
    int32_t width = 0;
    int32_t verticalAdvance = 0;
    int32_t verticalOriginX = 0;
    int32_t verticalOriginY = 0;
};

// The value by which page content refers to a font. Copies share the loaded library font.
// The source number and name record where a holder imported the font from.
class PdfFont : public FzFont {
public:
    PdfFont() = default;
    explicit PdfFont(const FzFont& font) : FzFont(font), m_fontType(ComputeFontType()) {}
    explicit PdfFont(FzFont&& font) : FzFont(std::move(font)), m_fontType(ComputeFontType()) {}

    bool IsLoaded() const { return HasLibraryFont(); }
    // 0 unknown, 1 Type1, 2 MMType1, 3 Type3, 4 TrueType, 5 Type0 with PostScript outlines,
    // 6 other Type0. Read once, when the font is made: drawing asks it of every text object.
    int GetFontType() const { return m_fontType; }
    bool IsVertical() const { return GetWritingMode() == 1; }
    std::string GetResourceName() const { return GetFontResourceName(); }
    FzObject GetDictionary() const { return GetFontDict(); }
    using FzFont::GetCharMetrics;
    PdfCharMetrics GetCharMetrics(uint32_t code) const;

    int32_t GetSourceNumber() const { return m_sourceNumber; }
    const std::string& GetSourceName() const { return m_sourceName; }
    void SetSource(int32_t number, const std::string& name)
    {
        m_sourceNumber = number;
        m_sourceName = name;
    }

    // The same object number when either dictionary is indirect; else the same non-empty
    // resource names; else the same loaded library font.
    static bool IsSameFont(const PdfFont& a, const PdfFont& b);

private:
    int ComputeFontType() const;

    int m_fontType = 0;
    int32_t m_sourceNumber = 0;
    std::string m_sourceName;
};

} // namespace folvane
