/*
 * Checks a string object that can hold raw bytes, as found in a file, and UTF-8 text. Built from a
 * byte vector it has bytes and no text; built from a std::string it has text and no bytes. ToUtf8
 * decodes the bytes without storing the result, whereas GetCodePoints also fills in the text.
 * EncodeText goes from text to UTF-16BE bytes, and ToFileBytes chooses between stored bytes and
 * encoded text. Data is mostly written as hex, so NUL and malformed bytes stay readable in tables
 * and failure messages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "types/PdfString.h"

using folvane::EncodeUtf8CodePoint;
using folvane::PdfObject;
using folvane::PdfString;

namespace {

// Two digits make one byte, so "C3A9" gives C3 and A9. A last unpaired digit is ignored, and a
// pair that does not start with a hex digit makes std::stoi throw.
std::string FromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    // Unsigned on purpose: where char is signed, a byte such as E9 would be negative and index
    // before the digit table.
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

std::string ToHex(const std::vector<char>& bytes) { return ToHex(std::string(bytes.begin(), bytes.end())); }

// A string as read from a file: raw bytes, no text.
PdfString FromBytes(const std::string& bytes)
{
    return PdfString(std::vector<char>(bytes.begin(), bytes.end()));
}

} // namespace

TEST(PdfString, DecodesTextStrings)
{
    struct Case { const char* bytes; const char* utf8; const char* what; };
    // The byte order mark decides first; without one, the whole string is tested as UTF-8 and
    // falls back to PDFDocEncoding. One bad byte therefore changes how its neighbours read: 18
    // alone stays 18, but in 1880 the stray 80 forces the fallback and 18 becomes a breve.
    // Likewise 7F is kept in 7F41 but ends the text in 417FE9. In an escape, 001B opens, 656E
    // names the language and the second 001B closes, leaving only 0041.
    const Case cases[] = {
        {"FEFF00410042", "4142", "UTF-16BE"},
        {"FFFE41004200", "4142", "UTF-16LE"},
        {"FEFF", "", "mark alone"},
        {"FEFF00", "", "mark and one byte"},
        {"FFFE41", "", "LE mark and one byte"},
        {"FEFF004100", "41", "trailing odd byte"},
        {"FEFF001B656E001B0041", "41", "language escape"},
        {"FEFF001B656E5553001B0041", "41", "language and country escape"},
        {"FFFE1B00656E1B004100", "41", "language escape, LE"},
        {"FEFFD83DDE00", "F09F9880", "surrogate pair"},
        {"FEFFD83D", "EDA0BD", "lone high surrogate at the end"},
        {"FEFF0041000000420043", "41", "U+0000 ends the text"},
        {"48C3A9", "48C3A9", "valid UTF-8 as it is"},
        {"E282AC", "E282AC", "valid UTF-8 without mark"},
        {"48E9", "48C3A9", "PDFDocEncoding"},
        {"41AD42", "41", "AD ends the text"},
        {"41009F", "41", "00 in UTF-8 ends the text"},
        {"9F41", "", "9F ends the text"},
        {"7F41", "7F41", "7F is ASCII to the UTF-8 test"},
        {"417FE9", "41", "7F ends PDFDocEncoded text"},
        {"80", "E280A2", "bullet"},
        {"18", "18", "control code passes the UTF-8 test"},
        {"1880", "CB98E280A2", "breve and bullet"},
        {"A0", "E282AC", "euro"},
        {"9E", "C5BE", "z caron"},
        {"FE41", "C3BE41", "FE without FF"},
        {"FF41", "C3BF41", "FF without FE"},
        {"EF", "C3AF", "single byte"},
        {"EFBBBF41", "41", "UTF-8 mark"},
        {"EFBBBF", "", "UTF-8 mark alone"},
        {"EFBBBF1B656E1B41", "41", "UTF-8 language escape"},
        {"EFBBBF1B656E55531B41", "41", "UTF-8 language and country escape"},
        {"EFBBBFC3A90042", "C3A9", "UTF-8 mark, 00 ends the text"},
        {"EFBB41", "C3AFC2BB41", "incomplete mark"},
    };
    for (const Case& c : cases) {
        const std::string expect = FromHex(c.utf8);
        const PdfString s = FromBytes(FromHex(c.bytes));
        EXPECT_EQ(ToHex(s.ToUtf8()), ToHex(expect)) << c.what << " (" << c.bytes << ")";
        // Decoding leaves the object alone.
        EXPECT_TRUE(s.GetText().empty());
        EXPECT_EQ(ToHex(s.GetBytes()), c.bytes);
    }
}

TEST(PdfString, ConstructionAndSize)
{
    EXPECT_TRUE(PdfString(std::vector<char>()).GetBytes().empty());
    EXPECT_EQ(PdfString().GetSize(), 0u);
    EXPECT_EQ(PdfString().ToUtf8(), "");

    const PdfString text(std::string("H\xC3\xA9"));
    // Size counts UTF-8 bytes, not characters: one for H and two for the accented letter.
    EXPECT_EQ(text.GetSize(), 3u);
    EXPECT_EQ(text.ToUtf8(), "H\xC3\xA9");
    EXPECT_TRUE(text.GetBytes().empty());

    PdfString read = FromBytes(FromHex("FEFF00410042"));
    EXPECT_EQ(read.GetSize(), 6u);
    // Called for its side effect: it stores the decoded text, so the object now holds both forms.
    read.GetCodePoints();
    EXPECT_EQ(read.GetText(), "AB");
    EXPECT_EQ(read.GetSize(), 6u); // still the byte count once the text is decoded

    // The copy is held through the base class, so the type number comes from the PdfString inside
    // it.
    std::unique_ptr<PdfObject> value = std::make_unique<PdfString>(read);
    EXPECT_EQ(value->GetType(), 7);
}

TEST(PdfString, Utf8EncodingOfCodePoints)
{
    struct Case { unsigned cp; const char* utf8; };
    // The values sit on both sides of each length step: 0x7F takes one byte and 0x80 two, 0x7FF
    // two and 0x800 three. A lone surrogate such as D800 is encoded like any three-byte value,
    // while anything above 0x10FFFF becomes U+FFFD.
    const Case cases[] = {
        {0x41, "41"},         {0x7F, "7F"},           {0x80, "C280"},         {0x7FF, "DFBF"},
        {0x800, "E0A080"},    {0xD800, "EDA080"},     {0xFFFF, "EFBFBF"},     {0x10000, "F0908080"},
        {0x1F600, "F09F9880"}, {0x10FFFF, "F48FBFBF"}, {0x110000, "EFBFBD"},  {0xFFFFFFFF, "EFBFBD"},
    };
    for (const Case& c : cases) {
        // Four bytes hold the longest form. The returned count gives the length, as there is no
        // room for a terminator after four bytes.
        char buf[4];
        int n = EncodeUtf8CodePoint(buf, c.cp);
        EXPECT_EQ(ToHex(std::string(buf, static_cast<size_t>(n))), c.utf8) << std::hex << c.cp;
    }
}

TEST(PdfString, CodePoints)
{
    struct Case { const char* utf8; std::vector<int> points; };
    // A malformed sequence costs one U+FFFD for each of its bytes, so E08080 gives three, and
    // decoding goes on. F7BFBFBF passes as 3 + 18 payload bits, all set, which is 0x1FFFFF.
    const Case cases[] = {
        {"C080", {0xFFFD, 0xFFFD}},
        {"F09F9880", {0x1F600}},
        {"41E282AC", {0x41, 0x20AC}},
        {"E08080", {0xFFFD, 0xFFFD, 0xFFFD}},          // overlong 3-byte form
        {"F08FBFBF", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // overlong 4-byte form
        {"F7BFBFBF", {0x1FFFFF}},                       // 21 bits, no upper limit
        {"E282", {0xFFFD, 0xFFFD}},                     // cut short
        {"410042", {0x41}},                             // the text ends at 00
    };
    for (const Case& c : cases) {
        PdfString s(FromHex(c.utf8));
        EXPECT_EQ(s.GetCodePoints(), c.points) << c.utf8;
    }

    PdfString read = FromBytes(FromHex("FEFF0041D83DDE00"));
    EXPECT_EQ(read.GetCodePoints(), (std::vector<int>{0x41, 0x1F600}));
    EXPECT_EQ(read.GetText(), "A\xF0\x9F\x98\x80");
}

TEST(PdfString, EncodeTextWritesUtf16BigEndian)
{
    struct Case { std::string text; const char* bytes; };
    // For U+1F600, subtracting 0x10000 leaves 0xF600. Its upper ten bits, 0x3D, give D83D and its
    // lower ten, 0x200, give DE00. The text with a NUL needs its explicit length, or the literal
    // would be cut before the object sees it.
    const Case cases[] = {
        {"A", "FEFF0041"},
        {"\xF0\x9F\x98\x80", "FEFFD83DDE00"},
        {"\xC3\xA9\xE2\x82\xAC", "FEFF00E920AC"},
        {"\xC0\x80", "FEFFFFFDFFFD"},
        {std::string("A\0B", 3), "FEFF0041"},
        {"\xF4\x90\x80\x80", "FEFFFFFD"}, // beyond U+10FFFF: no surrogate pair names it
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToHex(PdfString(c.text).EncodeText()), c.bytes) << ToHex(c.text);
    // With nothing to encode before the end or the first NUL, no byte order mark is written
    // either.
    EXPECT_TRUE(PdfString(std::string()).EncodeText().empty());
    EXPECT_TRUE(PdfString(std::string("\0A", 2)).EncodeText().empty());
    // Only the text is encoded: bytes read from a file are not.
    EXPECT_TRUE(FromBytes(FromHex("41")).EncodeText().empty());

    // What is written reads back as the same text.
    const std::string mixed = "Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD \xF0\x9F\x98\x80 ~";
    EXPECT_EQ(PdfString(PdfString(mixed).EncodeText()).ToUtf8(), mixed);
}

TEST(PdfString, ToFileBytesKeepsBytes)
{
    // 48E9 is not valid UTF-8, so coming out unchanged shows that the bytes were not decoded and
    // encoded again.
    const PdfString read = FromBytes(FromHex("48E9"));
    EXPECT_EQ(ToHex(read.ToFileBytes()), "48E9");
    // Even plain ASCII text goes out as UTF-16BE.
    EXPECT_EQ(ToHex(PdfString(std::string("Hi")).ToFileBytes()), "FEFF00480069");
    EXPECT_TRUE(PdfString().ToFileBytes().empty());
}

TEST(PdfString, IsEqual)
{
    const PdfString bytesA = FromBytes(FromHex("FEFF0041"));
    const PdfString bytesA2 = FromBytes(FromHex("FEFF0041"));
    const PdfString plainA = FromBytes(FromHex("41"));
    const PdfString bytesAB = FromBytes(FromHex("FEFF00410042"));
    const PdfString textA(std::string("A"));
    const PdfString textB(std::string("B"));
    const PdfString empty;

    struct Case { const PdfString* x; const PdfString* y; bool equal; const char* what; };
    // Two byte strings compare byte by byte; bytes against text are decoded first. Equality
    // therefore does not carry over: bytesA and plainA both equal textA but not each other, and
    // the empty string equals both textA and textB. Do not group or deduplicate strings on the
    // strength of it.
    const Case cases[] = {
        {&bytesA, &bytesA2, true, "same bytes"},
        {&bytesA, &plainA, false, "bytes compare as bytes, not as text"},
        {&bytesA, &bytesAB, false, "different length"},
        {&textA, &textA, true, "same text"},
        {&textA, &textB, false, "different text"},
        {&empty, &textA, true, "an empty text matches any text"},
        {&empty, &bytesA, true, "an empty text matches any bytes"},
        {&bytesA, &textA, true, "bytes decoding to the text"},
        {&bytesA, &textB, false, "bytes decoding to another text"},
        {&plainA, &textA, true, "PDFDocEncoded bytes decoding to the text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.x->IsEqual(*c.y), c.equal) << c.what;
        // The result must not depend on which side holds the bytes.
        EXPECT_EQ(c.y->IsEqual(*c.x), c.equal) << c.what << " (swapped)";
    }
}
