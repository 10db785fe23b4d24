#pragma once

#include <cstddef>
#include <string>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"

namespace folvane {

// The library's hook for fonts a document does not embed: it reads what the font dictionary
// being loaded says about the face, lets a resolver pick a font file of the machine and loads it.
// Without a resolver, or when it finds nothing, the library uses its own built-in substitutes.
class FzSystemFontLoader {
public:
    // What is known about the wanted face.
    struct FontFacts {
        std::string name;          // the library's name of the font, else the dictionary's BaseFont
        bool fromDictionary = false; // the fields below up to fontWeight come from the dictionary
        bool simple = false;       // Type1, TrueType, MMType1 or no Subtype
        bool trueType = false;     // TrueType outlines (TrueType, CIDFontType2)
        bool cid = false;          // Type0
        bool hasDescriptor = false;
        int flags = 0;             // the descriptor's Flags as stored
        // ItalicAngle, StemV, Ascent, Descent and CapHeight are all present.
        bool hasMetrics = false;
        float italicAngle = 0;
        float stemV = 0;
        bool hasFontWeight = false;
        float fontWeight = 0;
        // 0 Adobe-CNS1, 1 Adobe-GB1, 2 Adobe-Japan1, 3 Adobe-Korea1, -1 otherwise.
        int collection = -1;
        // The library's own reading of the style, used without a dictionary.
        bool bold = false;
        bool italic = false;
        bool serif = false;
    };

    // A chosen face and how to render it.
    struct FontFile {
        std::string name;   // the name the loaded library font gets
        std::string path;
        int faceIndex = 0;
        bool wantBold = false;   // embolden when the face is not bold itself
        bool wantItalic = false; // slant when the face is not italic itself
    };

    class Resolver {
    public:
        virtual ~Resolver() = default;
        // True and the file when a face of the machine can stand in for the font.
        virtual bool ResolveSubstituteFont(const FontFacts& facts, FontFile* file) = 0;
    };

    // Installs the hook in the document's context (its clones share it). One resolver serves the
    // whole process; it must outlive every context it was installed in.
    static bool Install(FzLibDoc document, Resolver* resolver);

    // The facts a font dictionary gives; what cannot be read keeps its default.
    static FontFacts ReadFontFacts(const FzObject& fontDict);

    // A library font loaded from the file and marked as a substitute, or null; the caller owns
    // the reference.
    // The bytes of a file are read once per process and shared by every font made from it.
    static fz_font* LoadFontFile(fz_context* ctx, const FontFile& file);
    // The bytes of font files held for sharing.
    static size_t GetSharedFontBytes();
};

} // namespace folvane
