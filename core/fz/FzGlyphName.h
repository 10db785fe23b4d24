#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace folvane {

// The text a glyph name stands for, read the way the glyph-list rules read it: the part before
// the first period, components joined by underscores, each a name of the glyph list, "uni"
// with groups of four hex digits, or "u" with four to six. Names nothing decodes (custom names
// such as "a12", which other readers guess from) give no code points.
class FzGlyphName {
public:
    static std::vector<int32_t> ToUnicode(const std::string& name);
};

} // namespace folvane
