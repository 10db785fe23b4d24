#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "types/PdfRect.h"

namespace folvane {

// Handle on one font of a document: the font dictionary, the resource name it was loaded under
// and the font descriptor the library loaded for it. Copies share the descriptor. Every query on
// a handle without document or descriptor answers a neutral value.
class FzFont {
public:
    FzFont() = default;
    // Loads the descriptor of fontDict; `resources` serves Type 3 glyph procedures. Library
    // errors are caught: the handle then has no descriptor.
    FzFont(const FzObject& fontDict, const FzObject& resources, const std::string& name);
    FzFont(const FzFont& other);
    FzFont& operator=(const FzFont& other);
    FzFont(FzFont&& other) noexcept;
    FzFont& operator=(FzFont&& other) noexcept;
    ~FzFont();

    // The font dictionary whose descriptor this thread is loading, or null: the library's
    // substitute-font callback is told only a font name, so it looks here for the rest.
    static const FzObject* GetFontDictBeingLoaded();
    // The characters that count as blank: U+0001..U+0020 and the Unicode spaces and separators.
    static bool IsSpaceCodePoint(int32_t u);
    // Fonts loaded from a dictionary by any document of the process, for tests that bound the
    // loads of a parse.
    static uint64_t GetLoadCount();

    const FzObject& GetFontDict() const { return m_dict; }
    const std::string& GetFontResourceName() const { return m_resourceName; }
    // For a font registered under another name than the one it was loaded with.
    void SetFontResourceName(const std::string& name) { m_resourceName = name; }
    FzLibDoc GetLibDoc() const { return m_doc; }
    FzLibFontDesc* GetLibraryFont() const { return m_font; }
    bool HasLibraryFont() const { return m_doc.IsValid() && m_font != nullptr; }

    // 1 PostScript-flavoured outlines (Type 1, CFF, CID Type 1), 2 TrueType outlines, 0 other
    // formats or no outline face; 2 without a descriptor.
    int GetLibraryFontKind() const;
    bool IsType3() const;
    // 1 vertical, 0 horizontal.
    int GetWritingMode() const;
    bool IsSyntheticBold() const;
    // Stock MuPDF has no GB2312 single-byte emulation.
    bool IsGb2312Emulated() const { return false; }
    bool HasUnicodeMapping() const;
    std::string GetLibraryFontName() const;
    // The cached display name; for PostScript-flavoured fonts filled from the library name.
    std::string GetName() const;
    PdfRect GetBBox() const;

    uint32_t CharCodeToCid(uint32_t code) const;
    int CidToGlyph(uint32_t cid) const;
    // Bytes of one character code read from [start, end) through the encoding's code-space
    // ranges; code 0 and 1 byte when no range matches; 0 without descriptor or encoding.
    int DecodeCharCode(const unsigned char* start, const unsigned char* end, uint32_t* code) const;
    // Thousandths of the em; any output may be null.
    void GetCharMetrics(uint32_t code, int* width, int* vAdvance, int* vOriginX, int* vOriginY) const;
    // Glyph box in text space (1 = 1 em); `empty` tells whether the glyph box was empty, which
    // `fillEmpty` widens to the advance.
    PdfRect GetCharBBox(uint32_t code, bool fillEmpty, bool* empty) const;
    // The code points of a code: the ToUnicode map's entry; for a code the map leaves out (or
    // without a map) the glyph name of the encoding, the CID collection's own map, then the
    // embedded face's Unicode map, as other readers fill them in.
    std::vector<int32_t> CharCodeToUnicode(uint32_t code) const;
    std::vector<int32_t> LookupToUnicode(uint32_t code) const;
    // Byte count (1..4) of the code that shows the value, the code in `code`; 0 when none.
    int UnicodeToCharCode(int32_t unicode, uint32_t* code) const;
    // 1 when a code shows the value with a non-zero width, else 0.
    int CanShowUnicode(int32_t unicode) const;

    // Walk over the character codes of the outline face's selected charmap. A glyph of 0 (and
    // the result false) ends the walk.
    bool GetFirstChar(uint32_t* code, int* glyph) const;
    bool GetNextChar(uint32_t code, uint32_t* next, int* glyph) const;
    // Advances of the outline face in thousandths of the em; 0 when the face has none.
    int GetGlyphWidth(int glyph) const;
    // The advance of the glyph that the face's Unicode map gives the code point, whichever map
    // the library selected.
    int GetUnicodeCharWidth(int32_t unicode) const;

    // Fills FontName, Flags, FontBBox, ItalicAngle, Ascent, Descent, CapHeight and StemV of a
    // FontDescriptor dictionary from the outline face; nothing without a face.
    void WriteFontDescriptor(const FzObject& dict) const;
    // Drops the library's cached descriptor of this font dictionary, so that the next load
    // reads a changed dictionary afresh. This handle keeps its own descriptor.
    void EvictFromStore() const;

private:
    struct CachedCode {
        uint32_t code;
        int bytes;
    };
    struct UnicodeFallback;

    // Built on the first code the ToUnicode map does not give; shared by copies.
    const UnicodeFallback& Fallback() const;
    std::shared_ptr<const UnicodeFallback> BuildFallback() const;

    void Drop();
    // The FreeType face of the loaded font, or null (Type 3, no descriptor).
    void* OutlineFace() const;
    // The vertical form of a glyph for a vertical font with an outline face.
    int VerticalGlyph(int glyph) const;
    int GlyphForCid(uint32_t cid) const;
    int HorizontalWidth(uint32_t cid) const;
    int VerticalAdvance(uint32_t cid) const;
    bool GlyphBox(int glyph, PdfRect* box) const;
    bool IsUsableGlyph(int32_t unicode, uint32_t cid, int glyph) const;
    void FindCidsForUnicode(int32_t unicode, std::vector<uint32_t>& cids) const;
    static void CollectCidsForUnicode(const pdf_cmap* cmap, uint32_t unicode, std::vector<uint32_t>& cids);
    bool ReverseEncodingLookup(uint32_t cid, uint32_t* code) const;
    int CodespaceBytes(uint32_t code) const;

    FzObject m_dict;
    std::string m_resourceName;
    FzLibDoc m_doc;
    FzLibFontDesc* m_font = nullptr;
    // Both filled on demand by const queries.
    mutable std::string m_name;
    mutable std::unordered_map<int32_t, CachedCode> m_codeCache;
    // One slot for every copy of one load, so that a fallback built through any copy (a text
    // object's) serves them all, the parse's font cache included.
    struct FallbackSlot {
        std::shared_ptr<const UnicodeFallback> value;
    };
    mutable std::shared_ptr<FallbackSlot> m_fallback;
};

} // namespace folvane
