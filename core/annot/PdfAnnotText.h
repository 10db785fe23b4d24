#pragma once

#include <string>
#include <vector>

namespace folvane {

// Small text helpers of the annotation readers (DA strings, scale ratios).

// Splits at every occurrence of the separator: adjacent separators give an empty token, a
// trailing empty token is dropped, an empty text gives none.
std::vector<std::string> SplitAtChar(const std::string& text, char separator);
// The number characters of a token up to its first blank: digits, the point and A-F, or with
// `hex` the digits and hexadecimal letters of either case. "0" when there are none.
std::string KeepNumberChars(const std::string& token, bool hex);
// The longest leading decimal number of the text, read in the C locale; 0 when there is none.
float ReadDecimal(const std::string& text);

} // namespace folvane
