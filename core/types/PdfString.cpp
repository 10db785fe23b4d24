/*
 * Converts PDF text strings between their stored bytes, UTF-8 and code points. ToUtf8 picks a
 * decoder by the leading mark: FE FF or FF FE for UTF-16, EF BB BF for marked UTF-8. Unmarked
 * bytes stay as they are when they pass the UTF-8 test, and otherwise go through PDFDocEncoding.
 * GetCodePoints stores the decoded text in m_text before splitting it, while EncodeText turns
 * m_text into UTF-16BE. Non-empty m_bytes take precedence over m_text except in EncodeText, which
 * reads m_text alone and so does not see bytes that are still undecoded.
 */
#include "types/PdfString.h"

#include <cstring>
#include <utility>

namespace folvane {

namespace {

// PDFDocEncoding, with 00..17 taken as the control codes and the undefined 7F, 9F and AD as
// U+0000, which ends the text.
const uint16_t kPdfDocEncoding[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x0000,
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,
    0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,
    0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,
    0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x0000,
    0x20AC, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x0000, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

constexpr unsigned char kEsc = 0x1B;

inline bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

void AppendCodePoint(std::string& out, uint32_t cp)
{
    char buf[4];
    out.append(buf, static_cast<size_t>(EncodeUtf8CodePoint(buf, cp)));
}

// True when every byte belongs to a well-formed sequence of lead and continuation bytes.
bool PassesUtf8Test(const unsigned char* b, size_t n)
{
    // Looser than ReadUtf8: only the byte classes are checked, so an overlong C0 80 or an encoded
    // surrogate passes. Pure ASCII passes too, which keeps its bytes 18 to 1F as control codes
    // instead of the PDFDocEncoding accents.
    size_t i = 0;
    while (i < n) {
        unsigned char c = b[i];
        size_t follow;
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC0 && c <= 0xDF)
            follow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        // Written as a remainder, which cannot underflow because i < n. It rejects a sequence cut
        // short before the loop below reads past the end.
        if (n - i - 1 < follow)
            return false;
        for (size_t k = 1; k <= follow; ++k) {
            if (!IsContinuation(b[i + k]))
                return false;
        }
        i += follow + 1;
    }
    return true;
}

// Bytes taken over unchanged, up to the first 00.
std::string TakeUntilNul(const unsigned char* b, size_t n)
{
    const void* nul = std::memchr(b, 0, n);
    size_t len = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - b) : n;
    return std::string(reinterpret_cast<const char*>(b), len);
}

// One table lookup per byte, ending at the first byte that maps to 0: 41 80 7F 42 gives "A" and a
// bullet, then stops at 7F.
std::string DecodePdfDocEncoding(const unsigned char* b, size_t n)
{
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint16_t cp = kPdfDocEncoding[b[i]];
        if (cp == 0)
            break;
        AppendCodePoint(out, cp);
    }
    return out;
}

std::string DecodeUtf16(const unsigned char* b, size_t n, bool bigEndian)
{
    // Reads two bytes, so callers must have checked that at + 1 is below n.
    auto unit = [&](size_t at) -> uint32_t {
        return bigEndian ? (uint32_t(b[at]) << 8 | b[at + 1]) : (uint32_t(b[at + 1]) << 8 | b[at]);
    };
    std::string out;
    out.reserve(n);
    // Starts after the two-byte mark. The loop takes whole units only, so an odd last byte is
    // ignored.
    size_t pos = 2;
    while (pos + 2 <= n) {
        size_t left = n - pos;
        // Two letters share one 16-bit unit here: 001B 656E 001B takes 6 bytes, and 8 with a
        // country. An ESC without a closing ESC at either place is kept as a character.
        if (left >= 6 && unit(pos) == kEsc) {
            // Language (and country) escape: ESC, language, [country,] ESC.
            if (unit(pos + 4) == kEsc) {
                pos += 6;
                continue;
            }
            if (left >= 8 && unit(pos + 6) == kEsc) {
                pos += 8;
                continue;
            }
        }
        uint32_t u = unit(pos);
        uint32_t cp;
        if (u >= 0xD800 && u <= 0xDFFF && left >= 4) {
            // 0x2400 is 0x10000 - 0xDC00, which removes the low surrogate's base and adds the
            // plane offset in one step. D83D DE00 gives 0xF400 + 0xDE00 + 0x2400 = 0x1F600.
            cp = (u - 0xD800) * 0x400 + unit(pos + 2) + 0x2400;
            pos += 4;
        } else {
            cp = u;
            pos += 2;
        }
        if (cp == 0)
            break;
        AppendCodePoint(out, cp);
    }
    return out;
}

// UTF-8 after the EF BB BF mark, with language escapes removed.
std::string DecodeMarkedUtf8(const unsigned char* b, size_t n)
{
    std::string out;
    out.reserve(n);
    size_t i = 3;
    while (i < n) {
        unsigned char c = b[i];
        if (c == 0)
            break;
        if (c == kEsc) {
            // Letters are single bytes in this form, so 1B 65 6E 1B is 4 bytes long, and 6 with a
            // country.
            if (i + 3 < n && b[i + 3] == kEsc) {
                i += 4;
                continue;
            }
            if (i + 5 < n && b[i + 5] == kEsc) {
                i += 6;
                continue;
            }
        }
        // Bytes are copied without a check; malformed ones show up later, when ReadUtf8 returns 0
        // for them.
        out.push_back(static_cast<char>(c));
        ++i;
    }
    return out;
}

// One UTF-8 sequence at s[i] (the text ends at its first 00); 0 when it is not well formed.
// Values are not capped at U+10FFFF.
size_t ReadUtf8(const unsigned char* s, size_t n, size_t i, uint32_t& value)
{
    unsigned char c = s[i];
    auto cont = [&](size_t k) { return i + k < n && IsContinuation(s[i + k]); };
    if (c < 0x80) {
        value = c;
        return 1;
    }
    if (c >= 0xC0 && c <= 0xDF && cont(1)) {
        value = (uint32_t(c & 0x1F) << 6) | (s[i + 1] & 0x3F);
        // The minimum for each length rejects overlong forms: C1 81 would give 0x41, which belongs
        // in one byte.
        return value >= 0x80 ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
        value = (uint32_t(c & 0x0F) << 12) | (uint32_t(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
        return value >= 0x800 ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF7 && cont(1) && cont(2) && cont(3)) {
        value = (uint32_t(c & 0x07) << 18) | (uint32_t(s[i + 1] & 0x3F) << 12)
            | (uint32_t(s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
        return value >= 0x10000 ? 4 : 0;
    }
    return 0;
}

// Reading and encoding stop at the first 00, although GetSize counts the whole of m_text.
size_t TextLength(const std::string& text)
{
    size_t nul = text.find('\0');
    return nul == std::string::npos ? text.size() : nul;
}

} // namespace

int EncodeUtf8CodePoint(char* out, uint32_t c)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c <= 0x7FF) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    // Must come before the four-byte test, so that the replacement takes the three-byte path and
    // becomes EF BF BD.
    if (c > 0x10FFFF)
        c = 0xFFFD;
    if (c > 0xFFFF) {
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        return 4;
    }
    // U+20AC splits into 2, 02 and 2C, giving E2 82 AC.
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

// Whether m_bytes is empty decides how the value is read, so an empty vector behaves like an empty
// text.
PdfString::PdfString(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}

PdfString::PdfString(const std::string& text) : m_text(text) {}

PdfString::~PdfString() = default;

size_t PdfString::GetSize() const
{
    return m_bytes.empty() ? m_text.size() : m_bytes.size();
}

bool PdfString::IsEqual(const PdfString& other) const
{
    // Raw comparison: the same text stored as UTF-16 and as PDFDocEncoding is not equal here.
    if (!m_bytes.empty() && !other.m_bytes.empty())
        return m_bytes == other.m_bytes;
    // Compare what the strings say, so that undecoded bytes do not pass for an empty text.
    const std::string mine = m_bytes.empty() ? m_text : ToUtf8();
    const std::string theirs = other.m_bytes.empty() ? other.m_text : other.ToUtf8();
    // An empty text on either side matches any string, so equality is not transitive: "a" and "b"
    // both match "" but not each other.
    if (mine.empty() || theirs.empty())
        return true;
    return mine == theirs;
}

std::string PdfString::ToUtf8() const
{
    const size_t n = m_bytes.size();
    if (n == 0)
        return m_text;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(m_bytes.data());
    if (n >= 2) {
        if (b[0] == 0xFE && b[1] == 0xFF)
            return n <= 3 ? std::string() : DecodeUtf16(b, n, true);
        // FF can never occur in UTF-8, so without FE after it the UTF-8 test is skipped.
        if (b[0] == 0xFF) {
            if (b[1] != 0xFE)
                return DecodePdfDocEncoding(b, n);
            return n <= 3 ? std::string() : DecodeUtf16(b, n, false);
        }
        if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
            return DecodeMarkedUtf8(b, n);
    }
    // 63 61 66 E9 fails, because E9 lacks its two continuation bytes, and PDFDocEncoding reads it
    // as "café". 63 61 66 C3 A9 passes and gives the same text.
    if (PassesUtf8Test(b, n))
        return TakeUntilNul(b, n);
    return DecodePdfDocEncoding(b, n);
}

std::vector<int> PdfString::GetCodePoints()
{
    // This overwrites any earlier m_text. m_bytes stay, so ToFileBytes still returns the stored
    // form unchanged.
    if (!m_bytes.empty())
        m_text = ToUtf8();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(m_text.data());
    const size_t n = TextLength(m_text);
    std::vector<int> points;
    points.reserve(n);
    size_t i = 0;
    while (i < n) {
        uint32_t value = 0;
        size_t used = ReadUtf8(s, n, i, value);
        if (used == 0) {
            // Resuming one byte further on gives a replacement for each bad byte: a final E2 82
            // yields two U+FFFD.
            points.push_back(0xFFFD);
            ++i;
        } else {
            points.push_back(static_cast<int>(value));
            i += used;
        }
    }
    return points;
}

std::vector<char> PdfString::ToFileBytes() const
{
    return m_bytes.empty() ? EncodeText() : m_bytes;
}

std::vector<char> PdfString::EncodeText() const
{
    const size_t n = TextLength(m_text);
    if (n == 0)
        return {};
    const unsigned char* s = reinterpret_cast<const unsigned char*>(m_text.data());
    std::vector<char> out;
    // An upper bound: the mark takes 2 bytes, and no input byte leads to more than 2 output bytes.
    out.reserve(2 + 2 * n);
    auto unit = [&out](uint32_t u) {
        out.push_back(static_cast<char>(u >> 8));
        out.push_back(static_cast<char>(u & 0xFF));
    };
    unit(0xFEFF);
    size_t i = 0;
    while (i < n) {
        uint32_t value = 0;
        size_t used = ReadUtf8(s, n, i, value);
        if (used == 0) {
            unit(0xFFFD);
            ++i;
            continue;
        }
        // Beyond U+10FFFF there is no UTF-16 form; a masked surrogate pair would name another
        // character.
        if (value > 0x10FFFF) {
            unit(0xFFFD);
            i += used;
            continue;
        }
        if (value >= 0x10000) {
            // U+1F600 gives D800 | 3D = D83D and DC00 | 200 = DE00. The low half needs no
            // subtraction, because the low ten bits of 0x10000 are zero.
            unit(0xD800 | (((value - 0x10000) >> 10) & 0x3FF));
            unit(0xDC00 | (value & 0x3FF));
        } else {
            unit(value);
        }
        i += used;
    }
    return out;
}

} // namespace folvane
