#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fz/FzLibDoc.h"
#include "fz/FzSystemFontLoader.h"
#include "resources/PdfFontEntry.h"
#include "resources/PdfFontFileInfo.h"
#include "resources/PdfSubstituteFontStyle.h"

namespace folvane {

// The process-wide font service: made on first use, destroyed at process exit. It keeps the
// font directories of its first initialisation for the life of the process, finds faces of the
// machine for fonts that documents do not embed, and chooses the font of newly typed text.
class PdfFontService : private FzSystemFontLoader::Resolver {
public:
    // Knows the font files of the machine.
    class PlatformFontProvider {
    public:
        virtual ~PlatformFontProvider() = default;
        // A face answering to the font name.
        virtual bool FindFontFile(const std::string& name, PdfFontFileInfo* info) = 0;
        // A face that can stand in for a font of this style and code page.
        virtual bool FindSubstituteFont(int weight, bool italic, bool serif, bool fixedPitch, bool script,
                                        uint16_t codePage, PdfFontFileInfo* info) = 0;
        // A face with a glyph for the code point, the best the system's font configuration
        // knows of; false when none has one.
        virtual bool FindFontForCodePoint(uint32_t codePoint, PdfFontFileInfo* info)
        {
            (void)codePoint;
            (void)info;
            return false;
        }
    };

    // A word that ends or begins a font name and tells its style.
    struct StyleWord {
        const char* word;
        bool bold;
        bool italic;
    };

    static PdfFontService& Instance();

    // Acts on the first call only; later calls are ignored. Meant for one call at engine start,
    // before documents load fonts.
    void Initialize(const std::vector<std::string>& directories);
    bool IsInitialized() const { return m_initialized.load(std::memory_order_acquire); }
    const std::vector<std::string>& GetDirectories() const { return m_directories; }
    // Null until initialised.
    PlatformFontProvider* GetProvider() const { return IsInitialized() ? m_provider.get() : nullptr; }

    // A face of the machine for the font name and style; false before initialisation. `resolved`
    // receives the style after the style words of the name were applied.
    bool FindSystemFont(const std::string& name, const PdfSubstituteFontStyle& style, bool stripAt,
                        uint16_t codePage, PdfFontFileInfo* info, PdfSubstituteFontStyle* resolved = nullptr) const;
    // A face of the machine with a glyph for the code point; false before initialisation.
    bool FindSystemFontForCodePoint(uint32_t codePoint, PdfFontFileInfo* info) const;
    // The same lookup through any provider.
    static bool FindSystemFontWith(PlatformFontProvider* provider, const std::string& name,
                                   const PdfSubstituteFontStyle& style, bool stripAt, uint16_t codePage,
                                   PdfFontFileInfo* info, PdfSubstituteFontStyle* resolved = nullptr);

    // Fills the CID flag, font name, encoding, glyph block and CID data of the entry with the
    // font new text of the code point uses. Independent of initialisation.
    static void ChooseFontForCodePoint(uint32_t codePoint, PdfFontEntry* entry);
    // The 27 characters WinAnsiEncoding places at 0x80-0x9F.
    static bool IsWinAnsiExtraCodePoint(uint32_t codePoint);
    // The first style word with which the name ends (suffix) or begins; null when none.
    static const StyleWord* MatchStyleName(const std::string& name, bool suffix);

    // The style and code page the substitute-font hook asks for, from what the library and the
    // font dictionary tell; false when the font gets no face of the machine (Type 3 fonts, and
    // the standard fonts, whose exact built-in copies the library keeps).
    static bool SubstituteRequest(const FzSystemFontLoader::FontFacts& facts, PdfSubstituteFontStyle* style,
                                  bool* stripAt, uint16_t* codePage);

private:
    PdfFontService() = default;
    ~PdfFontService() override = default;

    bool ResolveSubstituteFont(const FzSystemFontLoader::FontFacts& facts, FzSystemFontLoader::FontFile* file) override;

    friend void InstallSubstituteFontLoader(FzLibDoc document);

    std::atomic<bool> m_initialized{false};
    std::vector<std::string> m_directories;
    std::unique_ptr<PlatformFontProvider> m_provider;
};

// Installs the loader of platform fonts for the fonts a document does not embed; nothing before
// the service is initialised, so the library's own substitutes apply.
void InstallSubstituteFontLoader(FzLibDoc document);

} // namespace folvane
