#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace TRBase {

// The entries of a ZIP file as its central directory lists them, read without trusting any
// count, size or offset in the file: the end record must be whole and the last thing in the
// file, the directory must fill exactly the room the end record gives it, every entry's local
// header must agree with its directory record, and no two entries may share a byte (the
// overlapping-entry bomb).
class ZipCatalog
{
public:
    struct Entry
    {
        QByteArray name;
        quint16 madeBy = 0;
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 externalAttr = 0;
        quint64 compressedSize = 0;
        quint64 uncompressedSize = 0;
        quint64 localOffset = 0;
    };

    // False, with the reason in error(), for anything but a complete archive of stored or
    // deflated entries on one disk. More than maxEntries entries is refused before the
    // directory is read.
    bool read(const QString& path, qint64 maxEntries);

    const QVector<Entry>& entries() const { return mEntries; }
    const QString& error() const { return mError; }

private:
    bool fail(const char* why);

    QVector<Entry> mEntries;
    QString mError;
};

} // namespace TRBase
