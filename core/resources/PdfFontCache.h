#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "fz/FzFont.h"
#include "fz/FzLibDoc.h"
#include "fz/HbFontSubset.h"
#include "resources/PdfFontFileInfo.h"
#include "resources/PdfFontEntry.h"
#include "resources/PdfSubstituteFontStyle.h"

namespace folvane {

// A document's font dictionaries made for new text. Each font is created once per document and
// found again by later requests, whichever page asks. Most dictionaries name a font that every
// reader finds on its own machine; the faces that stand in for a font of the page in its look
// are embedded, cut down to the glyphs their codes reach.
class PdfFontCache {
public:
    explicit PdfFontCache(FzLibDoc document) : m_document(document) {}
    PdfFontCache(const PdfFontCache&) = delete;
    PdfFontCache& operator=(const PdfFontCache&) = delete;
    ~PdfFontCache();

    // Destroys every entry; the cache stays usable. The dictionaries stay in the document.
    void Clear();
    // Forgets the fonts made in the document's side table of local objects, which no save
    // writes (appearances built for display only).
    void ForgetLocalEntries();
    FzLibDoc GetDocument() const { return m_document; }

    // A font of that name showing the code point, found or created; the default font for an
    // empty name. The dictionary is empty when a font of that name cannot show it.
    PdfFontEntry GetFontEntry(const std::string& fontName, uint32_t codePoint);
    // The font new text of the code point uses by default, found or created: the font chosen for
    // the code point's script when it shows the character, else a face of the machine that does
    // (DejaVu and Noto families first). The dictionary is empty when no font shows it.
    PdfFontEntry GetDefaultFontEntry(uint32_t codePoint);
    // A face of the machine that has the character, as a simple font whose codes 128-255 show
    // the character's block of 128 code points; the dictionary is empty when no face has it.
    PdfFontEntry GetFallbackFontEntry(uint32_t codePoint);
    // The first of these whose font shows the code point: the font of that name (none when the
    // name is empty), the default font, the fallback face. The dictionary is empty when none
    // does.
    PdfFontEntry GetFontEntryShowing(const std::string& fontName, uint32_t codePoint);

    // A face of the machine in the look (serif, sans or fixed pitch; bold; italic) that shows
    // the code point, as a simple TrueType font whose codes 128-255 show WinAnsi or the
    // character's block of 128 code points. The face is embedded, cut down to the glyphs of its
    // 256 codes, with a full descriptor, its widths and a ToUnicode map. The dictionary is empty
    // when no face of that look has the character.
    PdfFontEntry GetLookFaceEntry(const PdfSubstituteFontStyle& look, uint32_t codePoint);
    // A face of the machine that shows the code point, embedded as a CID font (Type0,
    // Identity-H, CIDs the face's glyph ids) cut down to the glyphs of the character's block
    // of 128 code points and the space, with a full descriptor, W and ToUnicode: the faces of
    // the look first, then the wide-coverage faces, then the face the system prefers for the
    // character. The dictionary is empty when no face that has it can be embedded.
    PdfFontEntry GetCidFaceEntry(const PdfSubstituteFontStyle& look, uint32_t codePoint);
    // The look's simple face (GetLookFaceEntry), else its CID face (GetCidFaceEntry).
    PdfFontEntry GetEmbeddedFaceEntry(const PdfSubstituteFontStyle& look, uint32_t codePoint);
    // Whether the dictionary is one of those faces.
    bool IsLookFace(const FzObject& dict) const;

    // Embedded fonts of the face the font service finds for the name (none for an empty name),
    // so that the text shows alike in every reader whatever that machine has. A WinAnsi code
    // point of a TrueType face gets the face as a simple font over WinAnsi, one per face and
    // document; any other gets the face as a CID font (Identity-H) holding the glyphs of
    // `wanted`, one per face and set of wanted code points, so that a text asks for all its
    // characters at once. The dictionary is empty when the face cannot show the code point or
    // cannot be embedded.
    PdfFontEntry GetEmbeddedFontEntry(const std::string& fontName, uint32_t codePoint,
                                      const std::vector<uint32_t>& wanted);
    // The same from the faces that show what a named face lacks: the DejaVu and Noto families,
    // then the face the system's font configuration knows for the code point.
    PdfFontEntry GetEmbeddedDefaultFontEntry(uint32_t codePoint, const std::vector<uint32_t>& wanted);
    // A character of WinAnsi, which the simple fonts' codes show.
    static bool IsWinAnsiCodePoint(uint32_t codePoint);

    // The W array of a CID font: the measured widths of the entry's CID ranges.
    static FzObject BuildCidWidths(const PdfFontEntry& entry, const FzFont& font);
    // The W array of widths by CID: runs of one width as "first last w", other consecutive CIDs
    // as "first [w1 w2 ...]".
    static FzObject CidWidthsArray(FzLibDoc document, const std::map<int32_t, int32_t>& widths);

    size_t GetEntryCount() const
    {
        return m_standard.size() + m_simple.size() + m_type0.size() + m_embedded.size();
    }

    // Whether a code of the font shows the code point with a glyph of its own and a width; a
    // combining mark, which has no width, needs only the glyph.
    static bool ShowsCodePoint(const FzFont& font, uint32_t codePoint);

private:
    // How a created font is checked against the code point before it is kept.
    enum class Check {
        kRequested, // a code with a glyph of non-zero width
        kDefault,   // the same, a glyph alone for combining marks
    };

    PdfFontEntry GetEntry(const std::string* fontName, uint32_t codePoint, Check check);
    PdfFontEntry FindDefaultFontEntry(uint32_t codePoint);
    // The font of the script's own choice for the code point, when it shows it.
    PdfFontEntry GetChosenFontEntry(const PdfFontEntry& chosen, uint32_t codePoint);
    // A face of the machine showing the code point as a simple font over a block of 128.
    PdfFontEntry GetInstalledFaceEntry(const PdfFontEntry& chosen, uint32_t codePoint);
    // The entry's dictionary shows the code point.
    static bool EntryShows(const PdfFontEntry& entry, uint32_t codePoint);
    // The creators fill the entry in place; false when nothing was cached.
    bool CreateStandardFont(PdfFontEntry& entry);
    bool CreateSimpleFont(const std::string* requested, uint32_t codePoint, PdfFontEntry& entry,
                          Check check = Check::kRequested);
    bool CreateType0Font(const std::string* requested, uint32_t codePoint, PdfFontEntry& entry,
                         Check check = Check::kRequested);
    bool FillSimpleFont(PdfFontEntry& entry);
    bool FillType0Font(PdfFontEntry& entry);
    // A cached entry of the list answering the request, copied into `entry`.
    static bool Lookup(const std::vector<PdfFontEntry>& list, const std::string* requested, PdfFontEntry& entry);
    // Keeps a font only when it shows the code point without synthetic emboldening; otherwise
    // its dictionary and descriptors are deleted again.
    bool ValidateAndCache(std::vector<PdfFontEntry>& list, uint32_t codePoint, Check check, PdfFontEntry& entry);
    // Removes a font dictionary made here, with its descriptors, from the document.
    void DeleteFontObjects(const FzObject& dict);
    // After filling: the written and library names, and the library reloads the dictionary.
    static void FinishFill(PdfFontEntry& entry, const FzFont& font, const FzObject& descriptor,
                           const std::vector<FzObject>& baseFontHolders);

    FzObject NewFontDescriptor(const std::string& fontName) const;
    // A new simple font dictionary of the entry's name and encoding with an empty descriptor.
    FzObject NewSimpleFontDict(const PdfFontEntry& entry) const;
    // Embeds the cut-down face program into a simple font made in `entry`, its subset tag made
    // from `seed`; false (nothing left in the document) when the font does not show the code
    // point.
    bool CreateEmbeddedFace(const std::string& program, const std::string& seed, uint32_t codePoint,
                            PdfFontEntry& entry);
    // Embeds the cut-down face program as a CID font made in `entry`, which names the face;
    // false (nothing left in the document) when it does not show the code point.
    bool CreateEmbeddedCidFace(const std::string& program, bool cff, const std::vector<HbFontSubset::Glyph>& glyphs,
                               const HbFontSubset::Metrics& metrics, const std::string& seed, uint32_t codePoint,
                               PdfFontEntry& entry);
    // Names the embedded subset by its tag (the dictionaries' BaseFont, the descriptor's
    // FontName) and keeps it when it shows the code point; false, the objects made gone, when not.
    bool KeepTaggedFace(const std::string& tag, const FzObject& descriptor,
                        const std::vector<FzObject>& baseFontHolders, const std::vector<int>& made,
                        uint32_t codePoint, PdfFontEntry& entry);
    // The first face that shows the code point, embedded as a simple (block or WinAnsi) or a
    // CID font; faces that fail to embed are not read again.
    PdfFontEntry EmbedFromFaces(const std::vector<PdfFontFileInfo>& faces, const PdfGlyphBlock* block, bool cid,
                                uint32_t codePoint);
    // The ToUnicode map of the loaded simple font's codes 0-255, as a new stream.
    FzObject NewToUnicode(const FzFont& font) const;
    // A ToUnicode stream of codes of `bytes` bytes to code points.
    FzObject NewToUnicodeStream(const std::map<uint32_t, uint32_t>& codes, int bytes) const;
    // The faces tried for a character in a look, best first, each once.
    std::vector<PdfFontFileInfo> FacesFor(const PdfSubstituteFontStyle& look, uint32_t codePoint, bool anyFace) const;
    // The face embedded for `face`, found or made (see GetEmbeddedFontEntry).
    PdfFontEntry EmbeddedFaceEntry(const PdfFontFileInfo& face, uint32_t codePoint,
                                   const std::vector<uint32_t>& wanted);

    // A face embedded for the look of a font, by file, face and block.
    struct EmbeddedFace {
        std::string path;
        int32_t faceIndex = 0;
        const PdfGlyphBlock* block = nullptr;
        PdfFontEntry entry;
        bool cid = false;
    };

    FzLibDoc m_document;
    std::vector<PdfFontEntry> m_standard;
    std::vector<PdfFontEntry> m_simple;
    std::vector<PdfFontEntry> m_type0;
    // The default font found for each code point, up to a bound.
    static constexpr size_t kMaxRememberedDefaults = 4096;
    std::unordered_map<uint32_t, PdfFontEntry> m_defaults;
    std::vector<EmbeddedFace> m_embedded;
    // Faces whose embedding failed once, by path, face and block; not read again.
    std::vector<EmbeddedFace> m_unembeddable;
    // The embedded face found for a look and code point, up to a bound.
    std::unordered_map<uint64_t, PdfFontEntry> m_lookFaces;
    // The same for the CID faces.
    std::unordered_map<uint64_t, PdfFontEntry> m_cidFaces;
    // A face embedded for decoration text: the code points of its cut that it has, and the font,
    // made only once a code point it has is asked for (empty when that failed).
    struct TextFace {
        std::vector<uint32_t> covered;
        bool made = false;
        PdfFontEntry entry;
    };
    // By file, face, kind and wanted code points.
    std::map<std::string, TextFace> m_textFaces;
    // The face found for a font name; an empty path when none.
    std::map<std::string, PdfFontFileInfo> m_namedFaces;
};

} // namespace folvane
