#include "content/PdfContentFormat.h"

#include <charconv>
#include <cmath>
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
    if (!std::isfinite(value))
        value = 0.0;
    char buffer[512];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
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
