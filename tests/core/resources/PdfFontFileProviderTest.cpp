/*
 * Builds tiny font files byte by byte, writes them to a temporary directory and checks which faces
 * a scan registers and which queries then find them. The helpers nest: names go into a 'name'
 * table, tables into a face and faces into a collection, with the offsets worked out on the way.
 * The directory tests add their folders before the first query, since the queries share a single
 * scan. Two tests call the static name helpers directly, and the last one needs Debian fonts
 * installed on the machine.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "FzDocTestSupport.h"
#include "resources/PdfFontFileProvider.h"
#include "resources/PlatformFontProviderLinux.h"

using namespace folvane;
using fzdoctest::TempDir;
using fzdoctest::WriteFile;

namespace {

// Font files with only what the scan reads: the table directory, 'name' and 'OS/2'.
std::string Be16(uint32_t v)
{
    return std::string{char(v >> 8), char(v)};
}

std::string Be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Holds the fields in the order NameTable writes them. The bytes must already be in the encoding
// the first two fields name; their length and offset are worked out when the table is built.
struct NameRecord {
    uint16_t platform;
    uint16_t encoding;
    uint16_t language;
    uint16_t id;
    std::string bytes;
};

// Widens each byte to one UTF-16 unit, so it fits ASCII only: "Win" becomes 00 57 00 69 00 6E. The
// cast keeps a negative char from filling the upper byte with FF.
std::string Utf16(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
        out += Be16(uint8_t(c));
    return out;
}

std::string NameTable(const std::vector<NameRecord>& records)
{
    std::string storage;
    // Format 0, the record count, and the start of the strings: 6 header bytes plus 12 per record,
    // so two records put the storage at 30.
    std::string out = Be16(0) + Be16(records.size()) + Be16(6 + 12 * records.size());
    for (const NameRecord& r : records) {
        // The string offset counts from the start of the storage, not of the table, and must be
        // taken before the append below: "Mac" followed by "Win" in UTF-16 get offsets 0 and 3.
        out += Be16(r.platform) + Be16(r.encoding) + Be16(r.language) + Be16(r.id) + Be16(r.bytes.size()) +
               Be16(storage.size());
        storage += r.bytes;
    }
    return out + storage;
}

// Windows names for family, style and PostScript name; an empty one is left out.
std::string Names(const std::string& family, const std::string& style, const std::string& postScript = "")
{
    // Platform 3, encoding 1 and language 0x409 mean Windows, Unicode, US English; name ids 1, 2
    // and 6 are family, style and PostScript name.
    std::vector<NameRecord> records;
    if (!family.empty())
        records.push_back({3, 1, 0x409, 1, Utf16(family)});
    if (!style.empty())
        records.push_back({3, 1, 0x409, 2, Utf16(style)});
    if (!postScript.empty())
        records.push_back({3, 1, 0x409, 6, Utf16(postScript)});
    return NameTable(records);
}

std::string Os2(uint32_t codePageRange1)
{
    // The code page field takes bytes 78 to 81, and 86 bytes leave room for the second range after
    // it. All else stays zero.
    std::string t(86, '\0');
    t.replace(78, 4, Be32(codePageRange1));
    return t;
}

struct Table {
    std::string tag;
    std::string data;
};

// One face whose table offsets count from `base`, the position of the face in its file.
std::string Sfnt(const std::vector<Table>& tables, uint32_t base = 0)
{
    std::string out = Be32(0x00010000) + Be16(tables.size()) + Be16(0) + Be16(0) + Be16(0);
    uint32_t offset = base + 12 + 16 * tables.size();
    std::string data;
    for (const Table& t : tables) {
        // The checksum is left zero and the data is not padded. Two tables at base 0 start their
        // data at 12 + 2 * 16 = 44, so 'name' after an 86-byte 'OS/2' lies at 130.
        out += t.tag + Be32(0) + Be32(offset + data.size()) + Be32(t.data.size());
        data += t.data;
    }
    return out + data;
}

std::string Face(const std::string& family, const std::string& style, const std::string& postScript = "",
                 uint32_t codePages = 0, uint32_t base = 0)
{
    return Sfnt({{"OS/2", Os2(codePages)}, {"name", Names(family, style, postScript)}}, base);
}

struct FaceSpec {
    std::string family;
    std::string style;
};

std::string Collection(const std::vector<FaceSpec>& faces)
{
    std::string header = "ttcf" + Be32(0x00010000) + Be32(faces.size());
    uint32_t at = 12 + 4 * faces.size();
    std::string body;
    for (const FaceSpec& f : faces) {
        header += Be32(at + body.size());
        // The face gets the same position as its header entry, because table offsets in a
        // collection count from the start of the file. With three faces the first lies at 12 + 4 *
        // 3 = 24.
        body += Face(f.family, f.style, "", 0, at + body.size());
    }
    return header + body;
}

class FontDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.Path().empty());
        first = dir.File("first");
        second = dir.File("second");
        mkdir(first.c_str(), 0755);
        mkdir(second.c_str(), 0755);
        mkdir((first + "/deep").c_str(), 0755);
    }

    // A failed ASSERT leaves only this helper, so the test itself goes on and reports the failure
    // along with later ones.
    void Put(const std::string& path, const std::string& bytes) { ASSERT_TRUE(WriteFile(path, bytes)); }

    TempDir dir;
    std::string first;
    std::string second;
};

TEST_F(FontDirTest, ScanRegistersFacesOfEveryKindOnce)
{
    Put(first + "/alpha.ttf", Face("Alpha", "Regular", "Alpha-Roman"));
    Put(first + "/BETA.TTF", Face("Beta", "Bold"));
    Put(first + "/deep/gamma.ttc", Collection({{"Gamma", "Regular"}, {"Gamma", "Italic"}, {"Gamma", "Bold"}}));
    // Covers three things at once: an extension in mixed case, a family given only as a Macintosh
    // record, and a face with neither style nor 'OS/2' table.
    Put(first + "/epsilon.Otf", Sfnt({{"name", NameTable({{1, 0, 0, 1, "Epsilon"}})}}));
    Put(first + "/delta.pfb", Face("Delta", "Regular"));
    Put(first + "/delta.ttf.bak", Face("Delta", "Regular"));
    Put(first + "/nofamily.ttf", Face("", "Bold"));
    Put(first + "/jp.ttf", Face("Kana", "Regular", "", 1u << 17));
    Put(first + "/johab.ttf", Face("Hangul", "Regular", "", 1u << 21));
    Put(first + "/sym.ttf", Face("Pi", "Regular", "", 1u << 31));
    // The same key again, in the later directory and later in the first one.
    Put(second + "/alpha-copy.ttf", Face("Alpha", "Regular"));
    Put(first + "/zz-alpha.ttf", Face("Alpha", "Regular"));

    PdfFontFileProvider provider(nullptr);
    provider.AddDirectory(first);
    provider.AddDirectory(second);
    const auto& faces = provider.GetFaces();

    std::vector<std::string> keys;
    for (const auto& face : faces)
        keys.push_back(face.first);
    // A key is family, space and style, with Regular dropped. A face without a style record keeps
    // the bare space, hence "Epsilon ".
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "Beta Bold", "Epsilon ", "Gamma", "Gamma Bold", "Gamma Italic",
                                              "Hangul", "Kana", "Pi"}));
    EXPECT_EQ(faces.at("Alpha").path, first + "/alpha.ttf");
    EXPECT_EQ(faces.at("Alpha").postScriptName, "Alpha-Roman");
    EXPECT_EQ(faces.at("Gamma").faceIndex, 0);
    EXPECT_EQ(faces.at("Gamma Italic").faceIndex, 1);
    EXPECT_EQ(faces.at("Gamma Bold").faceIndex, 2);
    EXPECT_EQ(faces.at("Gamma Bold").path, first + "/deep/gamma.ttc");
    // Bit 1 is set even for a face whose range is zero, which is why Alpha can answer for code
    // page 1252 below.
    EXPECT_EQ(faces.at("Alpha").codePages, 1u);
    EXPECT_EQ(faces.at("Kana").codePages, 1u | 4u);
    EXPECT_EQ(faces.at("Hangul").codePages, 1u | 64u);
    EXPECT_EQ(faces.at("Pi").codePages, 1u | 2u);

    PdfFontFileInfo info;
    // Queries compare normalized names, so the comma here matches the space in "Gamma Italic". The
    // same rule lets "Epsilon" find the key with the trailing space.
    EXPECT_TRUE(provider.FindFontFile("Gamma,Italic", &info));
    EXPECT_EQ(info.faceIndex, 1);
    EXPECT_TRUE(provider.FindFontFile("ALPHA-ROMAN", &info)); // by PostScript name
    EXPECT_EQ(info.name, "Alpha");
    EXPECT_TRUE(provider.FindFontFile("Epsilon", &info));
    EXPECT_FALSE(provider.FindFontFile("Delta", &info));
    EXPECT_FALSE(provider.FindFontFile("", &info));

    // Substitutes by code page: the first face in key order that declares it.
    struct Case {
        uint16_t codePage;
        const char* face;
    };
    // The Johab bit alone is enough for 949. For 1252 and 0 the first key, Alpha, is taken.
    for (const Case& c : {Case{932, "Kana"}, Case{949, "Hangul"}, Case{42, "Pi"}, Case{1252, "Alpha"}, Case{0, "Alpha"}}) {
        EXPECT_TRUE(provider.FindSubstituteFont(400, false, false, false, false, c.codePage, &info)) << c.codePage;
        EXPECT_EQ(info.name, c.face) << c.codePage;
    }
    EXPECT_FALSE(provider.FindSubstituteFont(400, false, false, false, false, 950, &info));
    EXPECT_EQ(provider.GetScanRuns(), 1);
}

// Puts one good font among broken files, circular links and a pipe. The scan must end, pass over
// what it cannot read and still register the good one.
TEST_F(FontDirTest, HostileFilesAndLinkLoopsEndTheScan)
{
    // Links back up the tree and onto themselves.
    ASSERT_EQ(symlink("..", (first + "/deep/up").c_str()), 0);
    ASSERT_EQ(symlink(first.c_str(), (first + "/deep/again").c_str()), 0);
    ASSERT_EQ(symlink("self", (first + "/self").c_str()), 0);
    // A pipe with a font name would block a reader forever.
    ASSERT_EQ(mkfifo((first + "/pipe.ttf").c_str(), 0644), 0);

    Put(first + "/empty.ttf", "");
    Put(first + "/short.ttf", std::string("\0\1\0\0\0", 5));
    // A collection that claims four billion faces, and one whose offsets point past the end.
    std::string huge = "ttcf" + Be32(0x00010000) + Be32(0xFFFFFFFFu);
    // Only 64 offsets are present, all pointing at the one face right after them, at 12 + 64 * 4 =
    // 268. It must be registered as Huge.
    for (int i = 0; i < 64; ++i)
        huge += Be32(12 + 64 * 4);
    Put(first + "/huge.ttc", huge + Face("Huge", "Regular", "", 0, 12 + 64 * 4));
    Put(first + "/past.ttc", "ttcf" + Be32(0x00010000) + Be32(2) + Be32(0xFFFFFF00u) + Be32(0x7FFFFFFFu));
    // A table directory of 65535 tables in a tiny file.
    Put(first + "/tables.ttf", Be32(0x00010000) + Be16(0xFFFF) + std::string(6, '\0') + std::string(32, 'x'));
    // 'name' tables: wrapping offset, offset past the end, too many records, strings past the
    // storage, an odd UTF-16 length.
    std::string wrap = Sfnt({{"name", Names("Wrap", "Regular")}});
    // Byte 20 is the offset field of the first entry: 12 header bytes, then tag and checksum.
    // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a check on the plain sum would let it pass.
    wrap.replace(12 + 8, 8, Be32(0xFFFFFFF0u) + Be32(0x20));
    Put(first + "/wrap.ttf", wrap);
    std::string past = Sfnt({{"name", Names("Past", "Regular")}});
    past.replace(12 + 8, 4, Be32(past.size() - 4));
    Put(first + "/past.ttf", past);
    std::string many = Names("Many", "Regular");
    many.replace(2, 2, Be16(0xFFFF));
    Put(first + "/many.ttf", Sfnt({{"name", many}}));
    // Twenty bytes hold the header, the one record and 2 bytes of storage, while the record claims
    // 8.
    Put(first + "/storage.ttf", Sfnt({{"name", NameTable({{3, 1, 0x409, 1, Utf16("Lost")}}).substr(0, 20)}}));
    Put(first + "/odd.ttf", Sfnt({{"name", NameTable({{3, 1, 0x409, 1, Utf16("Odd") + "x"}})}}));
    // A short 'OS/2' table: the face counts, with no code page of its own.
    Put(first + "/os2.ttf", Sfnt({{"OS/2", std::string(40, '\xFF')}, {"name", Names("Short", "Regular")}}));
    Put(first + "/good.ttf", Face("Good", "Regular"));

    PdfFontFileProvider provider(nullptr);
    provider.AddDirectory(first);
    provider.AddDirectory(first + "/deep/up"); // the same directory again, through a link
    const auto& faces = provider.GetFaces();
    std::vector<std::string> keys;
    for (const auto& face : faces)
        keys.push_back(face.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"Good", "Huge", "Short"}));
    EXPECT_EQ(faces.at("Short").codePages, 1u);
    EXPECT_EQ(faces.at("Good").path, first + "/good.ttf");
}

TEST(PdfFontFileProviderNames, NormalizeName)
{
    struct Case {
        const char* name;
        const char* normalized;
    };
    // Case, spaces, hyphens and commas are dropped, and so is a prefix before a plus, whether of
    // three or six letters. A plus at the very start has nothing before it and stays.
    for (const Case& c : {Case{"Times-New Roman,", "timesnewroman"}, Case{"Arial,BoldItalic", "arialbolditalic"},
                          Case{"ABC+Arial", "arial"}, Case{"ABCDEF+Arial-BoldMT", "arialboldmt"},
                          Case{"+Arial", "+arial"}, Case{"", ""}, Case{" - , ", ""}}) {
        EXPECT_EQ(PdfFontFileProvider::NormalizeName(c.name), c.normalized) << c.name;
    }
}

TEST(PdfFontFileProviderNames, ReadNameStringRejectsMalformedTables)
{
    EXPECT_EQ(PdfFontFileProvider::ReadNameString(std::string(5, '\0'), 1), "");
    std::string table = NameTable({{1, 0, 0, 1, "Mac"}, {3, 1, 0x409, 2, Utf16("Win")}});
    EXPECT_EQ(PdfFontFileProvider::ReadNameString(table, 1), "Mac");
    EXPECT_EQ(PdfFontFileProvider::ReadNameString(table, 2), "Win");
    EXPECT_EQ(PdfFontFileProvider::ReadNameString(table, 6), "");
    std::string storagePast = table;
    storagePast.replace(4, 2, Be16(table.size() + 1));
    EXPECT_EQ(PdfFontFileProvider::ReadNameString(storagePast, 1), "");
    std::string countPast = table;
    // Forty records need 486 bytes and the table has 39. The first record is intact, yet its name
    // is refused too.
    countPast.replace(2, 2, Be16(40));
    EXPECT_EQ(PdfFontFileProvider::ReadNameString(countPast, 1), "");
    // Other languages and platforms are passed over.
    EXPECT_EQ(PdfFontFileProvider::ReadNameString(
                  NameTable({{3, 1, 0x411, 1, Utf16("Ja")}, {0, 3, 0, 1, Utf16("Uni")}, {3, 1, 0, 1, Utf16("En")}}), 1),
              "En");
    // A surrogate pair becomes one character, an unpaired surrogate a replacement character.
    const std::string pair = Be16(0xD83D) + Be16(0xDE00) + Be16(0xD800) + Be16('A');
    // 0xD83D 0xDE00 is U+1F600, four bytes in UTF-8; the lone 0xD800 becomes U+FFFD. The literal
    // is split before A, which would otherwise be read as one more digit of the hex escape.
    EXPECT_EQ(PdfFontFileProvider::ReadNameString(NameTable({{3, 1, 0x409, 1, pair}}), 1),
              "\xF0\x9F\x98\x80\xEF\xBF\xBD" "A");
}

// No query runs before the threads start, so all eight may meet the unscanned provider together.
// They must share one scan and each find its face in the result.
TEST_F(FontDirTest, ConcurrentFirstQueriesScanOnce)
{
    for (int i = 0; i < 40; ++i)
        Put(first + "/f" + std::to_string(i) + ".ttf", Face("Face" + std::to_string(i), "Regular"));
    PdfFontFileProvider provider(nullptr);
    provider.AddDirectory(first);
    std::vector<std::thread> threads;
    // Sized up front and made of int, so each thread writes an element of its own. A vector of
    // bool packs several flags into one byte, and these writes would then race.
    std::vector<int> found(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            PdfFontFileInfo info;
            found[t] = provider.FindFontFile("Face" + std::to_string(39 - t), &info) && info.name == "Face" + std::to_string(39 - t);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(found, std::vector<int>(8, 1));
    EXPECT_EQ(provider.GetScanRuns(), 1);
    EXPECT_EQ(provider.GetFaces().size(), 40u);
}

// The Debian fonts that install-deps.sh installs for the tests stand in for the fonts documents
// name.
class LinuxProviderTest : public ::testing::Test {
protected:
    std::string Find(const std::string& name)
    {
        PdfFontFileInfo info;
        return provider.FindFontFile(name, &info) ? info.name : std::string("-");
    }
    std::string Substitute(bool serif, bool fixedPitch, uint16_t codePage)
    {
        PdfFontFileInfo info;
        return provider.FindSubstituteFont(400, false, serif, fixedPitch, false, codePage, &info) ? info.name
                                                                                                 : std::string("-");
    }

    PlatformFontProviderLinux provider{nullptr};
};

TEST_F(LinuxProviderTest, DocumentFontsFindDebianStandIns)
{
    EXPECT_EQ(provider.GetDirectories().front(), "/usr/share/fonts");
    struct Case {
        const char* name;
        const char* face;
    };
    for (const Case& c : {
             // Style words are read in several spellings: after a comma, after a hyphen, and with
             // MT or PS parts around them. Regular is absent from the expected keys but Book
             // stays, as in "DejaVu Sans Book".
             Case{"Arial", "Liberation Sans"},
             Case{"ArialMT", "Liberation Sans"},
             Case{"Arial,Bold", "Liberation Sans Bold"},
             Case{"Arial-BoldMT", "Liberation Sans Bold"},
             Case{"Arial-BoldItalicMT", "Liberation Sans Bold Italic"},
             Case{"Arial Narrow", "Liberation Sans Narrow"},
             Case{"TimesNewRomanPS-BoldItalicMT", "Liberation Serif Bold Italic"},
             Case{"Times New Roman", "Liberation Serif"},
             Case{"CourierNewPSMT", "Liberation Mono"},
             Case{"Courier New,Italic", "Liberation Mono Italic"},
             Case{"Helvetica-Narrow", "Nimbus Sans Narrow"},
             Case{"Helvetica,BoldItalic", "Nimbus Sans Bold Italic"},
             Case{"Tahoma", "DejaVu Sans Book"},
             Case{"SimSun", "Noto Serif CJK SC"},
             Case{"SimHei", "Noto Sans CJK SC"},
             Case{"MS-Mincho", "Noto Serif CJK JP"},
             Case{"Gulim", "Noto Sans CJK KR"},
             Case{"MingLiU", "Noto Serif CJK TC"},
             Case{"Liberation Sans", "Liberation Sans"},
             Case{"DejaVuSans-Bold", "DejaVu Sans Bold"},
             // Not a known family with a style: left to the substitute query.
             Case{"Arial Unicode MS", "-"},
             Case{"ArialBlack", "-"},
         }) {
        EXPECT_EQ(Find(c.name), c.face) << c.name;
    }
    // The serif wish picks between the Sans and Serif families, and the code page the regional
    // variant: 932 JP, 936 SC, 949 KR, 950 TC.
    EXPECT_EQ(Substitute(false, false, 932), "Noto Sans CJK JP");
    EXPECT_EQ(Substitute(true, false, 936), "Noto Serif CJK SC");
    EXPECT_EQ(Substitute(false, false, 949), "Noto Sans CJK KR");
    EXPECT_EQ(Substitute(false, false, 950), "Noto Sans CJK TC");
    EXPECT_EQ(Substitute(false, true, 1252), "Liberation Mono");
    EXPECT_EQ(Substitute(true, false, 0), "Liberation Serif");
    EXPECT_EQ(Substitute(false, false, 0), "Liberation Sans");
}

} // namespace
