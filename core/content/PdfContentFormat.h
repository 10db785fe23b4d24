#pragma once

#include <ostream>
#include <string>

namespace folvane {

// How numbers and names are spelled in written content. Numbers never depend on the locale of
// the stream or the process: a decimal comma would corrupt every page.
class PdfContentFormat {
public:
    // The value as a float, in fixed notation: with six decimals (1.000000, -0.000000) where
    // they read back as the same float, else with as many digits as that needs (0.0000787,
    // 1.0000001). Infinities saturate to the largest float, NaN is written as 0.000000: every
    // reader parses the result.
    static void WriteReal(std::ostream& out, double value);
    static void WriteInt(std::ostream& out, long long value);
    // The bytes of a name after its slash, with every byte that PDF does not allow in a
    // regular name (white space, delimiters, '#', bytes outside 0x21..0x7E) written as #xx.
    static void WriteName(std::ostream& out, const std::string& name);
    // Puts a stream into the content number format (C locale, fixed, six decimals) for any
    // value written to it with operator<<.
    static void PrepareStream(std::ostream& out);
};

} // namespace folvane
