#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace folvane {

// The code points of UTF-8 text, one per character. Text that is not well-formed UTF-8
// (a stray or missing continuation byte, an overlong form, a surrogate, a value above
// U+10FFFF, a sequence cut short) gives no code points at all: a caller never lays out half
// a line or a replacement character it did not ask for.
std::vector<uint32_t> Utf8ToCodePoints(const std::string& text);

} // namespace folvane
