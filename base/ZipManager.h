#pragma once

#include "TRBaseGlobal.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace TRBase {

class TRBASE_EXPORT ZipManager : public QObject
{
    Q_OBJECT
public:
    // Bounds on what one extraction may write; an archive that needs more fails before
    // anything is written. The defaults leave room for the conversion plugin with its Java
    // runtime. An entry larger than ratioGraceBytes may not inflate to more than
    // maxCompressionRatio times its compressed size.
    struct Limits
    {
        qint64 maxEntryBytes = qint64(1) << 30;
        qint64 maxTotalBytes = qint64(4) << 30;
        int maxEntries = 100000;
        int maxCompressionRatio = 100;
        qint64 ratioGraceBytes = qint64(1) << 20;
    };

    explicit ZipManager(QObject* parent = nullptr);

    // Both extract all or nothing: every entry is checked before anything is written (names
    // inside the destination, no links, no duplicates, no overlapping entries, the limits),
    // the archive is extracted into a staging folder beside the destination, and only a
    // complete extraction is moved into it. On false the destination is as it was. An empty
    // destination means the folder named after the archive, beside it.
    // Entry by entry: every refused entry is reported. An existing file is kept when overwrite
    // is off (not a failure); a link in the destination where an entry goes fails.
    static bool QuaUnzipFile(const QString& zipPath, QString destDir, bool overwrite);
    static bool QuaUnzipFile(const QString& zipPath, QString destDir, bool overwrite, const Limits& limits);
    // The whole archive with the modes it stores; existing files are replaced.
    static bool UnzipFile(const QString& zipPath, QString destDir);
    static bool UnzipFile(const QString& zipPath, QString destDir, const Limits& limits);
    // Packs the regular, visible files of a folder (bare names; links are left out) into
    // <folder>/<folder name>.zip, each streamed into its entry. False, with the earlier archive
    // kept, when any listed file cannot be read whole or the archive cannot be written.
    static bool ZipDir(const QString& dirPath, const QStringList& nameFilters);
    static bool QuaZipDir(const QString& dirPath, const QStringList& nameFilters);
};

TRBASE_EXPORT bool zipReader(const QString& zipPath, QString destDir,
                             const ZipManager::Limits& limits = ZipManager::Limits());
TRBASE_EXPORT bool zipWriter(const QString& dirPath, const QStringList& nameFilters);

} // namespace TRBase
