/*
 * Builds small PDF and TIFF documents in memory, with a chosen number of pages or frames, and
 * writes bytes to disk. Both builders embed byte offsets into their own output, so a change to
 * what they append must keep those offsets true. The functions share no state.
 */
#pragma once

#include "AppTestSupport.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QString>
#include <QStringList>

namespace apptest {

// A valid PDF of `pages` empty Letter pages, with a correct cross-reference table.
inline QByteArray MinimalPdf(int pages)
{
    QStringList objects;
    objects << QStringLiteral("<< /Type /Catalog /Pages 2 0 R >>");
    QStringList kids;
    // Objects 1 and 2 are the catalog and page tree, so pages start at 3: two pages give "3 0 R 4
    // 0 R".
    for (int i = 0; i < pages; ++i)
        kids << QStringLiteral("%1 0 R").arg(3 + i);
    objects << QStringLiteral("<< /Type /Pages /Kids [%1] /Count %2 >>").arg(kids.join(QLatin1Char(' '))).arg(pages);
    for (int i = 0; i < pages; ++i)
        objects << QStringLiteral("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    QByteArray pdf("%PDF-1.4\n");
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the append, so it marks where the object begins; the first is 9, the
        // header's length.
        offsets << pdf.size();
        pdf += QStringLiteral("%1 0 obj\n%2\nendobj\n").arg(i + 1).arg(objects.at(i)).toLatin1();
    }
    const int xref = pdf.size();
    pdf += QStringLiteral("xref\n0 %1\n0000000000 65535 f \n").arg(objects.size() + 1).toLatin1();
    // A table entry must be exactly 20 bytes, hence the ten-digit padding and the space before the
    // newline.
    for (int offset : offsets)
        pdf += QStringLiteral("%1 00000 n \n").arg(offset, 10, 10, QLatin1Char('0')).toLatin1();
    pdf += QStringLiteral("trailer\n<< /Size %1 /Root 1 0 R >>\nstartxref\n%2\n%%EOF\n")
               .arg(objects.size() + 1)
               .arg(xref)
               .toLatin1();
    return pdf;
}

// An uncompressed grey TIFF of `frames` 16 x 16 frames, one directory each.
inline QByteArray MultiFrameTiff(int frames)
{
    constexpr quint32 kEntries = 9;
    constexpr quint32 kIfdSize = 2 + kEntries * 12 + 4;
    constexpr quint16 kSide = 16;
    constexpr quint32 kPixels = kSide * kSide;
    QByteArray tiff;
    QDataStream out(&tiff, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8('I') << quint8('I') << quint16(42) << quint32(8);
    quint32 ifd = 8;
    for (int f = 0; f < frames; ++f) {
        const quint32 data = ifd + kIfdSize;
        // Pixels follow their directory: frame 0 has its data at 122 and the next directory at
        // 378. Zero ends the chain.
        const quint32 next = f + 1 < frames ? data + kPixels : 0;
        out << quint16(kEntries);
        auto shortEntry = [&out](quint16 tag, quint16 value) {
            // A short fills half of the four-byte value field; the zero pads the rest.
            out << tag << quint16(3) << quint32(1) << value << quint16(0);
        };
        auto longEntry = [&out](quint16 tag, quint32 value) { out << tag << quint16(4) << quint32(1) << value; };
        shortEntry(256, kSide); // width
        shortEntry(257, kSide); // height
        shortEntry(258, 8);   // bits per sample
        shortEntry(259, 1);   // no compression
        shortEntry(262, 1);   // black is zero
        longEntry(273, data); // strip offset
        shortEntry(277, 1);   // samples per pixel
        shortEntry(278, kSide); // rows per strip
        longEntry(279, kPixels);
        out << next;
        for (quint32 p = 0; p < kPixels; ++p)
            out << quint8(p + f * 20);
        ifd = next;
    }
    return tiff;
}

// True only if the file opens and takes every byte; existing content is replaced.
inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace apptest
