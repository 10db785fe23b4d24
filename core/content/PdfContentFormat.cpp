#include "content/PdfContentFormat.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ios>
#include <locale>

namespace folvane {

namespace {

bool NeedsEscape(unsigned char c)
{
    if (c < 0x21 || c > 0x7E)
        return true;
    switch (c) {
    case '#': case '(': case ')': case '<': case '>': case '[': case ']':
    case '{': case '}': case '/': case '%':
        return true;
    default:
        return false;
    }
}

} // namespace

void PdfContentFormat::WriteReal(std::ostream& out, double value)
{
    // Readers hold content numbers as floats, and so does the engine: the text must read back
    // as the float the value is.
    double v = value;
    if (std::isnan(v))
        v = 0.0;
    else if (v > FLT_MAX)
        v = FLT_MAX;
    else if (v < -FLT_MAX)
        v = -FLT_MAX;
    const float f = static_cast<float>(v);
    char buffer[400];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    float back = 0.0f;
    const std::from_chars_result parsed = std::from_chars(buffer, r.ptr, back, std::chars_format::fixed);
    // Six decimals where they read back as the same float; otherwise as many digits as that takes
    // (a float never needs an exponent to be written exactly enough in fixed notation).
    if (r.ec != std::errc() || parsed.ec != std::errc() || std::memcmp(&back, &f, sizeof f) != 0)
        r = std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::fixed);
    if (r.ec != std::errc()) {
        out.write("0.000000", 8);
        return;
    }
    out.write(buffer, r.ptr - buffer);
}

void PdfContentFormat::WriteInt(std::ostream& out, long long value)
{
    char buffer[24];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.write(buffer, r.ptr - buffer);
}

void PdfContentFormat::WriteName(std::ostream& out, const std::string& name)
{
    static const char hex[] = "0123456789ABCDEF";
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!NeedsEscape(c))
            continue;
        if (i > start)
            out.write(name.data() + start, static_cast<std::streamsize>(i - start));
        const char escaped[3] = {'#', hex[c >> 4], hex[c & 15]};
        out.write(escaped, 3);
        start = i + 1;
    }
    if (name.size() > start)
        out.write(name.data() + start, static_cast<std::streamsize>(name.size() - start));
}

void PdfContentFormat::PrepareStream(std::ostream& out)
{
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(6);
}

} // namespace folvane
