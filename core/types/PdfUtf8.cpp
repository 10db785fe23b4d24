/*
 * Strict UTF-8 decoder that walks the text once. The lead byte gives the length and first bits,
 * each continuation byte adds six more, and the value is checked before it is stored. One
 * malformed sequence discards everything gathered so far, so an empty result means either bad or
 * empty text. A 00 byte is an ordinary character here and does not end the text.
 */
#include "types/PdfUtf8.h"

namespace folvane {

std::vector<uint32_t> Utf8ToCodePoints(const std::string& text)
{
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // Lead bytes C0 and C1 could only start overlong forms; F5 and above exceed U+10FFFF.
        int length = 0;
        uint32_t value = 0;
        uint32_t minimum = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            value = c & 0x1Fu;
            minimum = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            value = c & 0x0Fu;
            minimum = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            value = c & 0x07u;
            minimum = 0x10000;
        } else {
            return {};
        }
        if (n - i < static_cast<size_t>(length))
            return {};
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0u) != 0x80u)
                return {};
            value = (value << 6) | (next & 0x3Fu);
        }
        // The lead byte alone does not rule out every overlong form: E0 80 80 gives 0, below the
        // minimum 0x800.
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return {};
        out.push_back(value);
        i += static_cast<size_t>(length);
    }
    return out;
}

} // namespace folvane
