/*
 * Reads the entry list of a zip archive and accepts it only when its records agree with each other
 * and fit the file exactly. read finds the end record at the tail, takes the zip64 values when a
 * locator is there, loads the central directory into mEntries, and then compares each entry with
 * its local header and its neighbours. Failures go through fail, which empties the list, so a
 * caller sees either the whole catalog or an error text. No entry is decompressed and no checksum
 * is computed.
 */
#include "ZipCatalog.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <numeric>

namespace TRBase {

namespace {

// Signatures are compared as little-endian numbers: 0x04034b50 stands in the file as the bytes 50
// 4B 03 04, "PK" followed by 3 and 4.
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
// The sizes cover the fixed part of each record; names, extra blocks and comments follow it and
// are added from their own length fields.
constexpr qint64 kEndSize = 22;
constexpr qint64 kLocatorSize = 20;
constexpr qint64 kZip64EndSize = 56;
constexpr qint64 kCentralSize = 46;
constexpr qint64 kLocalSize = 30;
constexpr qint64 kMaxComment = 0xFFFF;
// Far more than any real directory (100000 entries with 600-byte names); bounds the memory a
// lying end record can ask for.
constexpr qint64 kMaxDirectoryBytes = qint64(64) << 20;

// The readers take unaligned pointers and work on any host byte order; the caller must have made
// sure that the bytes are there.
quint16 le16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

quint64 le64(const char* p)
{
    return qFromLittleEndian<quint64>(p);
}

// Exactly `size` bytes at `offset`, or false.
bool readAt(QFile& file, quint64 offset, qint64 size, QByteArray* out)
{
    const quint64 fileSize = quint64(file.size());
    // The offset comes from the archive, so offset + size could wrap round; subtracting after the
    // first comparison cannot. In a file of 100 bytes, 20 bytes at offset 90 fail because only 10
    // are left.
    if (size < 0 || offset > fileSize || quint64(size) > fileSize - offset || !file.seek(qint64(offset)))
        return false;
    *out = file.read(size);
    return out->size() == size;
}

// Replaces the 32-bit fields that say "see the zip64 field" by the 64-bit values of the
// zip64 extra block, which holds only those fields, in this order.
bool applyZip64Extra(const char* extra, int length, ZipCatalog::Entry& entry, quint32& diskStart)
{
    // The marks are noted before anything is replaced, since take overwrites the very fields they
    // are read from.
    const bool wantU = entry.uncompressedSize == 0xFFFFFFFFu;
    const bool wantC = entry.compressedSize == 0xFFFFFFFFu;
    const bool wantO = entry.localOffset == 0xFFFFFFFFu;
    const bool wantD = diskStart == 0xFFFFu;
    if (!wantU && !wantC && !wantO && !wantD)
        return true;
    // Each block is a 2-byte id, a 2-byte size and the data, so a block with 5 data bytes moves on
    // by 9. Fewer than 4 bytes at the end cannot form a block and are passed over.
    for (int at = 0; length - at >= 4;) {
        const int id = le16(extra + at);
        const int size = le16(extra + at + 2);
        if (size > length - at - 4)
            return false;
        if (id == 0x0001) {
            const char* field = extra + at + 4;
            int left = size;
            const auto take = [&](quint64& value) {
                if (left < 8)
                    return false;
                value = le64(field);
                field += 8;
                left -= 8;
                return true;
            };
            // take runs only for marked fields, as an unmarked one has no room in the block: when
            // only the compressed size is marked, it is the first 8 bytes.
            if ((wantU && !take(entry.uncompressedSize)) || (wantC && !take(entry.compressedSize)) ||
                (wantO && !take(entry.localOffset)))
                return false;
            if (wantD) {
                if (left < 4)
                    return false;
                diskStart = le32(field);
            }
            return true;
        }
        at += 4 + size;
    }
    // A field was marked but no zip64 block was found, so its true value is unknown.
    return false;
}

} // namespace

// Returns false so that callers can clear the list, set the text and leave in a single statement.
bool ZipCatalog::fail(const char* why)
{
    mEntries.clear();
    mError = QString::fromLatin1(why);
    return false;
}

// Can be called again on the same object, as the earlier result is cleared first. A maxEntries of
// 0 lets only an empty archive through, and a negative one refuses them all.
bool ZipCatalog::read(const QString& path, qint64 maxEntries)
{
    mEntries.clear();
    mError.clear();
    // Unbuffered: the reads are small and scattered, one local header per entry.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail("archive cannot be read");
    const qint64 size = file.size();
    if (size < kEndSize)
        return fail("end record missing or cut");

    // The end record is the last signature in the file and its comment runs exactly to the
    // end: a cut record, bytes after it or a signature inside the comment are all refused.
    const qint64 tailSize = qMin(size, kEndSize + kMaxComment);
    // Holds at most 65557 bytes, the 22 fixed ones and the longest comment a 16-bit length can
    // give.
    QByteArray tail;
    if (!readAt(file, quint64(size - tailSize), tailSize, &tail))
        return fail("archive cannot be read");
    const int at = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (at < 0 || at + kEndSize > tail.size())
        return fail("end record missing or cut");
    const char* end = tail.constData() + at;
    // For example, an end record at position 100 of the tail with a comment of 5 bytes needs a
    // tail of exactly 127 bytes.
    if (at + kEndSize + le16(end + 20) != tail.size())
        return fail("end record cut or followed by other bytes");
    const quint64 endOffset = quint64(size - tailSize + at);

    // Kept in 64 bits so that the zip64 record can replace the values and the checks below serve
    // both forms.
    quint64 disk = le16(end + 4);
    quint64 directoryDisk = le16(end + 6);
    quint64 onDisk = le16(end + 8);
    quint64 total = le16(end + 10);
    quint64 directorySize = le32(end + 12);
    quint64 directoryOffset = le32(end + 16);
    quint64 directoryEnd = endOffset;

    QByteArray locator;
    // The locator stands directly before the end record; when its signature is found there, the
    // zip64 values are used whatever the short fields say.
    if (endOffset >= quint64(kLocatorSize) && readAt(file, endOffset - kLocatorSize, kLocatorSize, &locator) &&
        le32(locator.constData()) == kZip64LocatorSignature) {
        const quint64 recordOffset = le64(locator.constData() + 8);
        const quint32 disks = le32(locator.constData() + 16);
        QByteArray record;
        if (le32(locator.constData() + 4) != 0 || disks > 1 || !readAt(file, recordOffset, kZip64EndSize, &record) ||
            le32(record.constData()) != kZip64EndSignature)
            return fail("zip64 end record missing or cut");
        // The stored size leaves out the first 12 bytes, so it is at least 44. With the end record
        // at 1000 the locator starts at 980, and a 56-byte record at 924 fits: 924 + 12 + 44 =
        // 980.
        const quint64 recordSize = le64(record.constData() + 4);
        // The zip64 record ends where its locator begins.
        if (recordSize < quint64(kZip64EndSize - 12) || recordOffset > endOffset ||
            recordSize > endOffset - recordOffset || recordOffset + 12 + recordSize != endOffset - kLocatorSize)
            return fail("zip64 end record does not meet its locator");
        disk = le32(record.constData() + 16);
        directoryDisk = le32(record.constData() + 20);
        onDisk = le64(record.constData() + 24);
        total = le64(record.constData() + 32);
        directorySize = le64(record.constData() + 40);
        directoryOffset = le64(record.constData() + 48);
        // With zip64 the directory has to end at this record instead of at the end record.
        directoryEnd = recordOffset;
    }
    if (disk != 0 || directoryDisk != 0 || onDisk != total)
        return fail("archive split over disks");
    if (maxEntries < 0 || total > quint64(maxEntries))
        return fail("too many entries");
    if (total == 0) {
        // An empty archive must begin with its end record, so directoryEnd has to be 0 as well.
        if (directorySize != 0 || directoryOffset != 0 || directoryEnd != 0)
            return fail("no entries listed but other bytes present");
        return true;
    }
    // The directory fills the room up to the end record exactly.
    if (directorySize > quint64(kMaxDirectoryBytes) || directoryOffset > directoryEnd ||
        directorySize != directoryEnd - directoryOffset || directorySize < total * quint64(kCentralSize))
        return fail("central directory does not end at the end record");

    QByteArray directory;
    if (!readAt(file, directoryOffset, qint64(directorySize), &directory))
        return fail("central directory cut");
    // Reserved only after the size check: 1000 listed entries need a directory of at least 46000
    // bytes.
    mEntries.reserve(int(total));
    const char* const base = directory.constData();
    const qint64 directoryLength = directory.size();
    qint64 pos = 0;
    for (quint64 i = 0; i < total; ++i) {
        // pos never passes directoryLength, so the difference is not negative and the fixed part
        // can be read without leaving the buffer.
        if (directoryLength - pos < kCentralSize || le32(base + pos) != kCentralSignature)
            return fail("central directory record damaged");
        const char* record = base + pos;
        Entry entry;
        entry.madeBy = le16(record + 4);
        entry.flags = le16(record + 8);
        entry.method = le16(record + 10);
        entry.crc = le32(record + 16);
        entry.compressedSize = le32(record + 20);
        entry.uncompressedSize = le32(record + 24);
        const int nameLength = le16(record + 28);
        const int extraLength = le16(record + 30);
        const int commentLength = le16(record + 32);
        quint32 diskStart = le16(record + 34);
        entry.externalAttr = le32(record + 38);
        entry.localOffset = le32(record + 42);
        if (directoryLength - pos - kCentralSize < qint64(nameLength) + extraLength + commentLength)
            return fail("central directory record damaged");
        entry.name = QByteArray(record + kCentralSize, nameLength);
        // Comes before the disk check, because a disk number of 0xFFFF is only a mark until the
        // zip64 value replaces it.
        if (!applyZip64Extra(record + kCentralSize + nameLength, extraLength, entry, diskStart))
            return fail("zip64 sizes missing");
        if (diskStart != 0)
            return fail("archive split over disks");
        pos += kCentralSize + nameLength + extraLength + commentLength;
        mEntries.append(entry);
    }
    if (pos != directoryLength)
        return fail("central directory holds more than its entries");

    // Every entry's bytes, local header to the end of its data, lie before the directory
    // and apart from every other entry's.
    QVector<quint64> dataEnd(mEntries.size());
    for (int i = 0; i < mEntries.size(); ++i) {
        const Entry& entry = mEntries.at(i);
        // Encrypted (traditional or strong) entries cannot be extracted here.
        if (entry.flags & 0x0041)
            return fail("encrypted entry");
        // Method 0 is stored and 8 is deflate.
        if (entry.method != 0 && entry.method != 8)
            return fail("unsupported compression method");
        if (entry.method == 0 && entry.compressedSize != entry.uncompressedSize)
            return fail("stored entry with two sizes");
        QByteArray local;
        if (entry.localOffset >= directoryOffset || !readAt(file, entry.localOffset, kLocalSize, &local) ||
            le32(local.constData()) != kLocalSignature)
            return fail("local header missing");
        const int nameLength = le16(local.constData() + 26);
        const int extraLength = le16(local.constData() + 28);
        QByteArray localName;
        // Lengths are compared first, so the name is read only when it can match. The local
        // header's own sizes are not used; the central directory's values count.
        if (le16(local.constData() + 8) != entry.method || nameLength != entry.name.size() ||
            !readAt(file, entry.localOffset + kLocalSize, nameLength, &localName) || localName != entry.name)
            return fail("local header does not match the central directory");
        // Cannot overflow: the offset lies inside the file and the three additions come to at most
        // 131100.
        const quint64 dataStart = entry.localOffset + quint64(kLocalSize) + quint64(nameLength) + quint64(extraLength);
        if (dataStart > directoryOffset || entry.compressedSize > directoryOffset - dataStart)
            return fail("entry data runs into the central directory");
        // The first byte after the data, so an entry may start exactly there.
        dataEnd[i] = dataStart + entry.compressedSize;
    }
    // Sorts indexes rather than entries, so mEntries keeps the order of the directory.
    QVector<int> order(mEntries.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return mEntries.at(a).localOffset < mEntries.at(b).localOffset; });
    for (int i = 1; i < order.size(); ++i) {
        // Comparing neighbours is enough once the offsets are sorted, as each entry ends after it
        // starts. If one ends at 100, the next may start at 100 but not at 90; two entries sharing
        // one local header are refused too.
        if (mEntries.at(order.at(i)).localOffset < dataEnd.at(order.at(i - 1)))
            return fail("entries overlap");
    }
    return true;
}

} // namespace TRBase
