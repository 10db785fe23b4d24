#pragma once

// Writes ZIP archives byte by byte, so that tests can make the entries no well-behaved
// packer makes: names that climb out, absolute names, symlinks and lying sizes.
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
};

inline quint32 zipCrc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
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

inline QByteArray makeZip(const QVector<ZipFixtureEntry>& entries)
{
    QByteArray archive;
    QByteArray directory;
    for (const ZipFixtureEntry& entry : entries) {
        // qCompress gives a 4-byte length, a 2-byte zlib header and a 4-byte Adler trailer
        // around the raw deflate stream ZIP stores.
        QByteArray stored = entry.data;
        if (entry.deflate) {
            const QByteArray zlib = qCompress(entry.data, 9);
            stored = zlib.mid(6, zlib.size() - 10);
        }
        const quint32 crc = zipCrc32(entry.data) ^ (entry.badCrc ? 1u : 0u);
        const quint32 size = quint32(entry.declaredSize >= 0 ? entry.declaredSize : entry.data.size());
        const quint16 method = entry.deflate ? 8 : 0;
        const quint32 offset = quint32(archive.size());

        putLe32(archive, 0x04034b50);
        putLe16(archive, 20);
        putLe16(archive, 0);
        putLe16(archive, method);
        putLe16(archive, kZipFixtureTime);
        putLe16(archive, kZipFixtureDate);
        putLe32(archive, crc);
        putLe32(archive, quint32(stored.size()));
        putLe32(archive, size);
        putLe16(archive, quint16(entry.name.size()));
        putLe16(archive, 0);
        archive += entry.name;
        archive += stored;

        const bool folder = entry.name.endsWith('/');
        putLe32(directory, 0x02014b50);
        putLe16(directory, entry.unixMode ? quint16((3 << 8) | 20) : 20);
        putLe16(directory, 20);
        putLe16(directory, 0);
        putLe16(directory, method);
        putLe16(directory, kZipFixtureTime);
        putLe16(directory, kZipFixtureDate);
        putLe32(directory, crc);
        putLe32(directory, quint32(stored.size()));
        putLe32(directory, size);
        putLe16(directory, quint16(entry.name.size()));
        putLe16(directory, 0);
        putLe16(directory, 0);
        putLe16(directory, 0);
        putLe16(directory, 0);
        putLe32(directory, (entry.unixMode << 16) | (folder ? 0x10u : 0u));
        putLe32(directory, offset);
        directory += entry.name;
    }
    const quint32 directoryOffset = quint32(archive.size());
    archive += directory;
    putLe32(archive, 0x06054b50);
    putLe16(archive, 0);
    putLe16(archive, 0);
    putLe16(archive, quint16(entries.size()));
    putLe16(archive, quint16(entries.size()));
    putLe32(archive, quint32(directory.size()));
    putLe32(archive, directoryOffset);
    putLe16(archive, 0);
    return archive;
}

} // namespace trbase_test
