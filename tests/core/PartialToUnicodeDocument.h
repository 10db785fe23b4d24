#pragma once

// A page whose fonts have ToUnicode maps that leave most codes out, as TeX tools write them:
// the encodings' glyph names must give the rest. Line 1 is a Type 3 font with custom glyph
// names (a0, a1: the map gives their arrows) and standard ones (A, B, fi, ffl, uni00E9, u1D400);
// line 2 a Type 1 font laid out like TeX's text fonts (Gamma at 0, ff fi fl ffi at 11..14) over
// the standard encoding, whose map gives T and h only.
//
//   line 1 shows  "→← AB ﬁle ﬄ é𝐀"       (codes 00 01 20 41 42 20 80 6C 65 20 81 20 82 83)
//   line 2 shows  "The ﬁnal ﬀoﬃce Γ"

#include <string>
#include <vector>

#include "OnePageDocument.h"

namespace pagetest {

inline std::string PartialToUnicodeStream(const std::string& data)
{
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

inline std::string PartialToUnicodeCMap(const std::string& bfchars, int count)
{
    return PartialToUnicodeStream("/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /P def "
                                  "/CMapType 2 def 1 begincodespacerange <00> <FF> endcodespacerange " +
                                  std::to_string(count) + " beginbfchar " + bfchars +
                                  " endbfchar endcmap CMapName currentdict /CMap defineresource pop end end");
}

inline std::vector<std::string> PartialToUnicodeObjects()
{
    std::string widths;
    for (int i = 0; i <= 131; ++i)
        widths += " 500";
    std::string procs;
    for (const char* name : {"a0", "a1", "a2", "A", "B", "e", "f", "i", "l", "fi", "ffl", "uni00E9", "u1D400"})
        procs += std::string(" /") + name + " 7 0 R";
    return {
        // 5: the Type 3 font.
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 700] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/CharProcs <<" + procs + " /space 8 0 R >> /Encoding << /Type /Encoding /Differences "
        "[0 /a0 /a1 /a2 32 /space 65 /A /B 101 /e /f 105 /i 108 /l 128 /fi /ffl /uni00E9 /u1D400] >> "
        "/FirstChar 0 /LastChar 131 /Widths [" + widths + " ] /ToUnicode 6 0 R /Resources << >> >>",
        // 6: its map, for the two arrows only.
        PartialToUnicodeCMap("<00> <2192> <01> <2190>", 2),
        // 7, 8: a box for every glyph, and the blank.
        PartialToUnicodeStream("500 0 0 0 450 700 d1 0 0 450 700 re f"),
        PartialToUnicodeStream("500 0 d0"),
        // 9: the Type 1 font, 10: its map.
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding "
        "/Differences [0 /Gamma 11 /ff /fi /fl /ffi] >> /ToUnicode 10 0 R >>",
        PartialToUnicodeCMap("<54> <0054> <68> <0068>", 2),
    };
}

class PartialToUnicodeDocument : public OnePageDocument {
public:
    PartialToUnicodeDocument()
        : OnePageDocument("partial-tounicode.pdf", "/MediaBox [0 0 612 792]",
                          "BT /F1 20 Tf 72 700 Td <000120414220806C6520812082 83> Tj ET\n"
                          "BT /F2 20 Tf 72 650 Td <546865200C6E616C200B6F0E63652000> Tj ET",
                          "<< /Font << /F1 5 0 R /F2 9 0 R >> >>", PartialToUnicodeObjects())
    {
    }
};

} // namespace pagetest
