#pragma once

// Writes ZIP archives byte by byte, so that tests can make the entries no well-behaved
// packer makes: names that climb out, absolute names, symlinks, lying sizes, duplicates and
// entries that overlap.
#include <QByteArray>
#include <QVector>
#include <QtEndian>

namespace trbase_test {

struct ZipFixtureEntry
{
    QByteArray name;
    QByteArray data;
    quint32 unixMode = 0100644; // 0: written as made on FAT, with no mode
    bool deflate = false;
    qint64 declaredSize = -1; // the stored uncompressed size, when it should lie
    bool badCrc = false;
    qint64 declaredCompressedSize = -1; // the stored compressed size, when it should lie
};

inline quint32 zipCrc32(const QByteArray& data)
{
    static const QVector<quint32> table = [] {
        QVector<quint32> t(256);
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[int(n)] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data)
        crc = table.at(int((crc ^ quint8(c)) & 0xFFu)) ^ (crc >> 8);
    return ~crc;
}

inline void putLe16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void putLe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// 15 June 2021, 10:20:30 in MS-DOS form.
constexpr quint16 kZipFixtureDate = ((2021 - 1980) << 9) | (6 << 5) | 15;
constexpr quint16 kZipFixtureTime = (10 << 11) | (20 << 5) | (30 / 2);

// The bytes an entry stores: its data, raw-deflated when asked. qCompress gives a 4-byte
// length, a 2-byte zlib header and a 4-byte Adler trailer around the raw deflate stream.
inline QByteArray zipStoredBytes(const ZipFixtureEntry& entry)
{
    if (!entry.deflate)
        return entry.data;
    const QByteArray zlib = qCompress(entry.data, 9);
    return zlib.mid(6, zlib.size() - 10);
}

// Lays out archives record by record, so that a test can also put entries where no packer would:
// one inside another, or two directory records on one local header.
class ZipFixtureBuilder
{
public:
    // Appends the entry's local header and stored bytes; returns the header's offset.
    quint32 addLocal(const ZipFixtureEntry& entry)
    {
        const quint32 offset = quint32(mArchive.size());
        mArchive += localBytes(entry);
        return offset;
    }

    // The local header and stored bytes of an entry, as addLocal would append them.
    static QByteArray localBytes(const ZipFixtureEntry& entry)
    {
        const QByteArray stored = zipStoredBytes(entry);
        QByteArray out;
        putLe32(out, 0x04034b50);
        putLe16(out, 20);
        putLe16(out, 0);
        putLe16(out, entry.deflate ? 8 : 0);
        putLe16(out, kZipFixtureTime);
        putLe16(out, kZipFixtureDate);
        putLe32(out, crcOf(entry));
        putLe32(out, compressedSizeOf(entry, stored));
        putLe32(out, sizeOf(entry));
        putLe16(out, quint16(entry.name.size()));
        putLe16(out, 0);
        out += entry.name;
        out += stored;
        return out;
    }

    // Appends the entry's directory record, pointing at a local header at `offset`.
    void addCentral(const ZipFixtureEntry& entry, quint32 offset)
    {
        const QByteArray stored = zipStoredBytes(entry);
        const bool folder = entry.name.endsWith('/');
        putLe32(mDirectory, 0x02014b50);
        putLe16(mDirectory, entry.unixMode ? quint16((3 << 8) | 20) : 20);
        putLe16(mDirectory, 20);
        putLe16(mDirectory, 0);
        putLe16(mDirectory, entry.deflate ? 8 : 0);
        putLe16(mDirectory, kZipFixtureTime);
        putLe16(mDirectory, kZipFixtureDate);
        putLe32(mDirectory, crcOf(entry));
        putLe32(mDirectory, compressedSizeOf(entry, stored));
        putLe32(mDirectory, sizeOf(entry));
        putLe16(mDirectory, quint16(entry.name.size()));
        putLe16(mDirectory, 0);
        putLe16(mDirectory, 0);
        putLe16(mDirectory, 0);
        putLe16(mDirectory, 0);
        putLe32(mDirectory, (entry.unixMode << 16) | (folder ? 0x10u : 0u));
        putLe32(mDirectory, offset);
        mDirectory += entry.name;
        ++mCount;
    }

    void add(const ZipFixtureEntry& entry) { addCentral(entry, addLocal(entry)); }

    // The archive: local parts, then the directory, then the end record.
    QByteArray finish() const
    {
        QByteArray out = mArchive;
        out += mDirectory;
        putLe32(out, 0x06054b50);
        putLe16(out, 0);
        putLe16(out, 0);
        putLe16(out, quint16(mCount));
        putLe16(out, quint16(mCount));
        putLe32(out, quint32(mDirectory.size()));
        putLe32(out, quint32(mArchive.size()));
        putLe16(out, 0);
        return out;
    }

private:
    static quint32 crcOf(const ZipFixtureEntry& entry) { return zipCrc32(entry.data) ^ (entry.badCrc ? 1u : 0u); }
    static quint32 compressedSizeOf(const ZipFixtureEntry& entry, const QByteArray& stored)
    {
        return quint32(entry.declaredCompressedSize >= 0 ? entry.declaredCompressedSize : stored.size());
    }
    static quint32 sizeOf(const ZipFixtureEntry& entry)
    {
        return quint32(entry.declaredSize >= 0 ? entry.declaredSize : entry.data.size());
    }

    QByteArray mArchive;
    QByteArray mDirectory;
    int mCount = 0;
};

inline QByteArray makeZip(const QVector<ZipFixtureEntry>& entries)
{
    ZipFixtureBuilder builder;
    for (const ZipFixtureEntry& entry : entries)
        builder.add(entry);
    return builder.finish();
}

} // namespace trbase_test
