#include "fz/FzGlyphName.h"

#include <mupdf/fitz.h>

namespace folvane {

namespace {

// A component longer than this is no glyph name: nothing of the list is that long.
constexpr size_t kMaxComponent = 63;
// As many code points as a character of page text keeps.
constexpr size_t kMaxCodePoints = 8;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsScalar(int32_t u)
{
    return u > 0 && u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
}

// Upper-case hex digits only, as the rules ask: "uniabcd" is a custom name.
bool ParseHex(const std::string& digits, size_t from, size_t count, int32_t* value)
{
    int32_t v = 0;
    for (size_t i = from; i < from + count; ++i) {
        const int h = HexValue(digits[i]);
        if (h < 0)
            return false;
        v = v * 16 + h;
    }
    *value = v;
    return true;
}

bool AppendComponent(const std::string& part, std::vector<int32_t>& out)
{
    if (part.empty() || part.size() > kMaxComponent)
        return false;
    const int listed = fz_unicode_from_glyph_name_strict(part.c_str());
    if (listed > 0) {
        out.push_back(listed);
        return true;
    }
    if (part.size() >= 7 && (part.size() - 3) % 4 == 0 && part.compare(0, 3, "uni") == 0) {
        std::vector<int32_t> values;
        for (size_t i = 3; i < part.size(); i += 4) {
            int32_t v = 0;
            // "uni" values stay in the basic plane; surrogates are no characters.
            if (!ParseHex(part, i, 4, &v) || !IsScalar(v))
                return false;
            values.push_back(v);
        }
        out.insert(out.end(), values.begin(), values.end());
        return true;
    }
    if (part.size() >= 5 && part.size() <= 7 && part[0] == 'u') {
        int32_t v = 0;
        if (!ParseHex(part, 1, part.size() - 1, &v) || !IsScalar(v))
            return false;
        out.push_back(v);
        return true;
    }
    return false;
}

} // namespace

std::vector<int32_t> FzGlyphName::ToUnicode(const std::string& name)
{
    std::vector<int32_t> out;
    const std::string base = name.substr(0, name.find('.'));
    size_t start = 0;
    while (start <= base.size()) {
        size_t end = base.find('_', start);
        if (end == std::string::npos)
            end = base.size();
        // One component that decodes to nothing spoils the whole name.
        if (!AppendComponent(base.substr(start, end - start), out) || out.size() > kMaxCodePoints)
            return {};
        start = end + 1;
    }
    return out;
}

} // namespace folvane
