/*
 * Finds the font files of the machine by scanning directories and reading just enough of each file
 * to name its faces and learn their code pages. The first lookup triggers one scan, which fills
 * m_faces and then the two indexes that point into it; later lookups only read them. Directories
 * therefore have to be added before the first lookup. File contents are checked against the file
 * size and fixed limits before use, and a face that cannot be read or has no family name is left
 * out.
 */
#include "resources/PdfFontFileProvider.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "os/PdfPlatformDir.h"
#include "os/PdfPlatformFile.h"

namespace folvane {

namespace {

// Packs four characters in file order, so a tag compares directly with Be32 of the file's bytes:
// "name" is 0x6E616D65.
constexpr uint32_t Tag(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}

constexpr uint32_t kTagTtcf = Tag('t', 't', 'c', 'f');
constexpr uint32_t kTagName = Tag('n', 'a', 'm', 'e');
constexpr uint32_t kTagOs2 = Tag('O', 'S', '/', '2');

constexpr uint16_t kNameFamily = 1;
constexpr uint16_t kNameStyle = 2;
constexpr uint16_t kNamePostScript = 6;

// ulCodePageRange1 of the 'OS/2' table, and the smallest table that holds it.
constexpr uint32_t kCodePageRangeOffset = 78;
// Offset 78 plus the two 32-bit code page ranges gives 86. The shorter 78-byte table of version 0
// has no ranges.
constexpr uint32_t kOs2MinLength = 86;

uint16_t Be16(const unsigned char* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t Be32(const unsigned char* p)
{
    // The widening comes before the shift: a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Through plain char, bytes from 0x80 up could read as negative and spoil the shifts in Be16 and
// Be32.
const unsigned char* Bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The lead byte holds the top bits and each following byte six more: U+20AC becomes E2 82 AC.
// Surrogates must be replaced beforehand, as Utf16BeToUtf8 does, since they are not checked here.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Big-endian UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16BeToUtf8(const unsigned char* p, size_t length)
{
    std::string out;
    out.reserve(length);
    // Steps by whole units, so an odd last byte is ignored.
    for (size_t i = 0; i + 1 < length; i += 2) {
        uint32_t c = Be16(p + i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < length) {
            const uint32_t low = Be16(p + i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // U+1F600. The extra step skips the low half, which is used up.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                // Only the high half is replaced; the unit after it is decoded by itself in the
                // next round.
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

bool HasFontSuffix(const std::string& name)
{
    // Without this the subtraction below would wrap around for short names.
    if (name.size() < 4)
        return false;
    std::string suffix = name.substr(name.size() - 4);
    for (char& c : suffix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix == ".ttf" || suffix == ".otf" || suffix == ".ttc" || suffix == ".otc";
}

// A short read counts as failure, so callers never parse a partly filled buffer.
bool ReadExactly(PdfPlatformFile& file, void* buffer, size_t count, int64_t offset)
{
    return file.ReadAt(buffer, count, offset) == count;
}

} // namespace

// The owner may be null; the list then starts empty and is filled through AddDirectory. The
// owner's directories are copied once, so this list is independent of later changes there.
PdfFontFileProvider::PdfFontFileProvider(const PdfFontService* owner) : m_owner(owner)
{
    if (owner)
        m_directories = owner->GetDirectories();
}

PdfFontFileProvider::~PdfFontFileProvider() = default;

// The order of adding sets priority, because the first face found under a name is kept. The list
// is changed without the scan lock, so call this before any lookup can start the scan.
void PdfFontFileProvider::AddDirectory(const std::string& path)
{
    m_directories.push_back(path);
}

void PdfFontFileProvider::EnsureScanned()
{
    // The acquire load pairs with the release store at the end: a thread that sees true also sees
    // the finished maps and can read them without the lock.
    if (m_scanned.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(m_scanLock);
    // Another thread may have finished the scan while this one waited for the lock.
    if (m_scanned.load(std::memory_order_relaxed))
        return;
    ++m_scanRuns;
    ScanState state;
    for (const std::string& directory : m_directories)
        ScanDirectory(directory, 0, state);
    // Has to follow the whole scan and precede the flag, since readers that see the flag use the
    // indexes unlocked.
    BuildIndex();
    m_scanned.store(true, std::memory_order_release);
}

// Walks one directory depth first. The state is shared by all directories of the scan, so its
// limits on entries and font files hold for the scan as a whole, not for each directory.
void PdfFontFileProvider::ScanDirectory(const std::string& path, int depth, ScanState& state)
{
    if (depth > kMaxDirectoryDepth)
        return;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    // Links may lead back to a directory being scanned, or to one scanned already.
    if (!state.visited.emplace(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)).second)
        return;
    std::unique_ptr<PdfPlatformDir> listing(PdfPlatformDir::Create(path));
    if (!listing)
        return;
    // Listings come in no particular order; sorted, the face that wins a key is the same on
    // every machine.
    std::vector<std::pair<std::string, bool>> entries;
    std::string entryName;
    bool isDirectory = false;
    while (listing->NextEntry(entryName, isDirectory)) {
        // Entries gathered before the limit are still handled below; directories reached later add
        // none.
        if (++state.entries > kMaxDirectoryEntries)
            break;
        if (entryName != "." && entryName != "..")
            entries.emplace_back(entryName, isDirectory);
    }
    // Released before the recursion, so that nested levels do not each keep a listing open.
    listing.reset();
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        const std::string& name = entry.first;
        const std::string child = path + "/" + name;
        if (entry.second) {
            ScanDirectory(child, depth + 1, state);
        } else if (HasFontSuffix(name) && state.fontFiles < kMaxFontFiles) {
            // Only regular files: a FIFO or a device would block or never end.
            if (stat(child.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                ++state.fontFiles;
                ScanFontFile(child);
            }
        }
    }
}

// A plain font file holds one face at offset 0. A collection starts with a 12-byte header, its
// face count at byte 8, followed by one 32-bit file offset per face.
void PdfFontFileProvider::ScanFontFile(const std::string& path)
{
    std::unique_ptr<PdfPlatformFile> file(PdfPlatformFile::Create());
    if (!file || !file->Open(path, PdfPlatformFile::kReadOnly))
        return;
    const int64_t size = file->GetSize();
    unsigned char header[12];
    if (size < 12 || !ReadExactly(*file, header, sizeof header, 0))
        return;
    if (Be32(header) != kTagTtcf) {
        ScanFace(path, 0, *file, size, 0);
        return;
    }
    uint32_t count = Be32(header + 8);
    // Cut down before the size check and the allocation, so a huge count costs no memory and the
    // first faces are still read.
    if (count > kMaxCollectionFaces)
        count = kMaxCollectionFaces;
    if (count == 0 || 12 + int64_t(count) * 4 > size)
        return;
    std::vector<unsigned char> offsets(size_t(count) * 4);
    if (!ReadExactly(*file, offsets.data(), offsets.size(), 12))
        return;
    for (uint32_t i = 0; i < count; ++i)
        ScanFace(path, static_cast<int32_t>(i), *file, size, Be32(offsets.data() + i * 4));
}

void PdfFontFileProvider::ScanFace(const std::string& path, int32_t faceIndex, PdfPlatformFile& file,
                                   int64_t fileSize, uint32_t offset)
{
    unsigned char header[12];
    // The sum is made in 64 bits, because an offset near 0xFFFFFFFF would wrap to a small one and
    // pass.
    if (int64_t(offset) + 12 > fileSize || !ReadExactly(file, header, sizeof header, offset))
        return;
    const uint16_t tableCount = Be16(header + 4);
    if (tableCount == 0 || int64_t(offset) + 12 + int64_t(tableCount) * 16 > fileSize)
        return;
    std::vector<unsigned char> raw(size_t(tableCount) * 16);
    if (!ReadExactly(file, raw.data(), raw.size(), int64_t(offset) + 12))
        return;
    std::vector<TableRecord> records(tableCount);
    for (size_t i = 0; i < tableCount; ++i) {
        const unsigned char* r = raw.data() + i * 16;
        // Tag, offset and length of the 16-byte record; the checksum at byte 4 is skipped. Offsets
        // count from the start of the file, also within a collection.
        records[i] = {Be32(r), Be32(r + 8), Be32(r + 12)};
    }

    std::string names;
    uint32_t length = 0;
    // The length is that of the whole table, so a table cut off at the limit is detected here and
    // the face dropped.
    if (!ReadSfntTable(file, fileSize, records, kTagName, kMaxNameTableBytes, &names, &length) || names.empty() ||
        length > kMaxNameTableBytes)
        return;
    const std::string family = ReadNameString(names, kNameFamily);
    if (family.empty())
        return;
    const std::string style = ReadNameString(names, kNameStyle);
    // Family "DejaVu Sans" with style "Bold" gives "DejaVu Sans Bold"; with "Regular" it stays
    // "DejaVu Sans".
    const std::string key = style == "Regular" ? family : family + " " + style;
    // The first face of a name wins, which makes directory order and the sorted listing decide
    // between duplicates.
    if (m_faces.count(key))
        return;

    PdfFontFileInfo info;
    info.name = key;
    info.postScriptName = ReadNameString(names, kNamePostScript);
    info.path = path;
    info.faceIndex = faceIndex;
    std::string os2;
    // Only the first 86 bytes are read, however long the table is. A face without a usable table
    // is kept, with no particular code page.
    if (ReadSfntTable(file, fileSize, records, kTagOs2, kOs2MinLength, &os2, &length) && length >= kOs2MinLength &&
        os2.size() == kOs2MinLength) {
        const uint32_t range = Be32(Bytes(os2) + kCodePageRangeOffset);
        if (range & (1u << 17))
            info.codePages |= PdfFontFileInfo::kJapanese;
        if (range & (1u << 18))
            info.codePages |= PdfFontFileInfo::kChineseSimplified;
        if (range & (1u << 19))
            info.codePages |= PdfFontFileInfo::kKorean;
        if (range & (1u << 20))
            info.codePages |= PdfFontFileInfo::kChineseTraditional;
        if (range & (1u << 21))
            info.codePages |= PdfFontFileInfo::kJohab;
        if (range & (1u << 31))
            info.codePages |= PdfFontFileInfo::kSymbol;
    }
    // Set on every face, so a request without a special code page can match any of them.
    info.codePages |= PdfFontFileInfo::kAnyCodePage;
    m_faces.emplace(key, std::move(info));
}

// Reads at most `limit` bytes of the table but reports its full length, which lets the caller tell
// a cut table from a whole one. An empty table succeeds with no bytes. `length` is set only on
// success.
bool PdfFontFileProvider::ReadSfntTable(PdfPlatformFile& file, int64_t fileSize, const std::vector<TableRecord>& records,
                                        uint32_t tag, uint32_t limit, std::string* bytes, uint32_t* length)
{
    for (const TableRecord& record : records) {
        if (record.tag != tag)
            continue;
        const uint64_t end = uint64_t(record.offset) + record.length;
        // The end may equal the file size. Checking it before the allocation keeps a false length
        // from reserving memory.
        if (end > 0xFFFFFFFFull || int64_t(end) > fileSize)
            return false;
        const uint32_t count = record.length < limit ? record.length : limit;
        bytes->assign(count, '\0');
        if (count == 0 || ReadExactly(file, &(*bytes)[0], count, record.offset)) {
            *length = record.length;
            return true;
        }
    }
    bytes->clear();
    return false;
}

// Takes the first usable record of the name: language 0 or 0x0409 (US English), in Windows Unicode
// or Macintosh Roman. An empty result means that the name is absent or its record is out of
// bounds; later records are not tried after a bad one.
std::string PdfFontFileProvider::ReadNameString(const std::string& table, uint16_t nameId)
{
    const size_t size = table.size();
    if (size < 6)
        return std::string();
    const unsigned char* p = Bytes(table);
    const size_t count = Be16(p + 2);
    const size_t storage = Be16(p + 4);
    // The 12-byte records follow a 6-byte header; this check covers the reads of all of them in
    // the loop.
    if (storage > size || 6 + count * 12 > size)
        return std::string();
    const size_t storageLength = size - storage;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* r = p + 6 + i * 12;
        const uint16_t platform = Be16(r);
        const uint16_t encoding = Be16(r + 2);
        const uint16_t language = Be16(r + 4);
        if (Be16(r + 6) != nameId || (language != 0 && language != 0x0409))
            continue;
        const size_t length = Be16(r + 8);
        const size_t offset = Be16(r + 10);
        if (platform == 3 && encoding == 1) {
            // String offsets count from the storage area. UTF-16 needs an even number of bytes.
            if (offset + length > storageLength || (length & 1))
                return std::string();
            return Utf16BeToUtf8(p + storage + offset, length);
        }
        if (platform == 1 && encoding == 0) {
            if (offset + length > storageLength)
                return std::string();
            return table.substr(storage + offset, length);
        }
    }
    return std::string();
}

// Brings requested names and face names to one form: "ABCDEF+DejaVuSans-Bold" and "DejaVu Sans
// Bold" both become "dejavusansbold". Both sides of a lookup have to pass through here.
std::string PdfFontFileProvider::NormalizeName(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c != ',' && c != '-' && c != ' ')
            out += c;
    }
    // What stands before a '+' is a subset tag, not a part of the name.
    const size_t plus = out.find('+');
    // A '+' in first place has no tag before it and stays.
    if (plus != std::string::npos && plus > 0)
        out.erase(0, plus + 1);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The indexes hold pointers into m_faces, whose map nodes keep their address as others are added.
// When two names normalize alike, the one that sorts first in m_faces stays, as emplace does not
// replace.
void PdfFontFileProvider::BuildIndex()
{
    m_byKey.clear();
    m_byPostScriptName.clear();
    for (const auto& face : m_faces) {
        m_byKey.emplace(NormalizeName(face.first), &face.second);
        if (!face.second.postScriptName.empty())
            m_byPostScriptName.emplace(NormalizeName(face.second.postScriptName), &face.second);
    }
}

const std::map<std::string, PdfFontFileInfo>& PdfFontFileProvider::GetFaces()
{
    EnsureScanned();
    return m_faces;
}

// Tries the full face name before the PostScript name, so a face whose full name matches wins over
// another's PostScript name. On false, `info` is left as it was.
bool PdfFontFileProvider::FindFontFile(const std::string& name, PdfFontFileInfo* info)
{
    EnsureScanned();
    if (name.empty() || !info)
        return false;
    const std::string wanted = NormalizeName(name);
    // A name of separators alone, or a tag with nothing after the '+', leaves nothing to look for.
    if (wanted.empty())
        return false;
    auto byKey = m_byKey.find(wanted);
    if (byKey != m_byKey.end()) {
        *info = *byKey->second;
        return true;
    }
    auto byPostScript = m_byPostScriptName.find(wanted);
    if (byPostScript != m_byPostScriptName.end()) {
        *info = *byPostScript->second;
        return true;
    }
    return false;
}

// Chooses by code page alone: the first face in name order that carries a wanted flag. Weight,
// slant and the other style arguments have no influence.
bool PdfFontFileProvider::FindSubstituteFont(int weight, bool italic, bool serif, bool fixedPitch, bool script,
                                             uint16_t codePage, PdfFontFileInfo* info)
{
    (void)weight;
    (void)italic;
    (void)serif;
    (void)fixedPitch;
    (void)script;
    EnsureScanned();
    if (!info)
        return false;
    uint32_t wanted = PdfFontFileInfo::kAnyCodePage;
    switch (codePage) {
    case 42: wanted = PdfFontFileInfo::kSymbol; break;
    case 932: wanted = PdfFontFileInfo::kJapanese; break;
    case 936: wanted = PdfFontFileInfo::kChineseSimplified; break;
    // Either flag is enough, since the test below asks for any common bit.
    case 949: wanted = PdfFontFileInfo::kKorean | PdfFontFileInfo::kJohab; break;
    case 950: wanted = PdfFontFileInfo::kChineseTraditional; break;
    // Other code pages, such as 1252, keep kAnyCodePage and so get the first face of the map.
    default: break;
    }
    for (const auto& face : m_faces) {
        if (face.second.codePages & wanted) {
            *info = face.second;
            return true;
        }
    }
    return false;
}

} // namespace folvane
