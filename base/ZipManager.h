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
    // Bounds on what one extraction may write; an archive that needs more fails.
    // The defaults leave room for the conversion plugin with its Java runtime.
    struct Limits
    {
        qint64 maxEntryBytes = qint64(1) << 30;
        qint64 maxTotalBytes = qint64(4) << 30;
        int maxEntries = 100000;
    };

    explicit ZipManager(QObject* parent = nullptr);

    // Entry by entry: a failed or refused entry does not stop the others, but the result is
    // false. An existing file is kept when overwrite is off (not a failure). An empty
    // destination means the folder named after the archive, beside it.
    static bool QuaUnzipFile(const QString& zipPath, QString destDir, bool overwrite);
    static bool QuaUnzipFile(const QString& zipPath, QString destDir, bool overwrite, const Limits& limits);
    // The whole archive: every entry is checked before anything is written, existing files
    // are replaced and the first failure ends the extraction with false.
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
