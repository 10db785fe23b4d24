#include "ZipManager.h"

#include "ZipCatalog.h"
#include "ZipStaging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QTemporaryFile>
#include <QVector>
#include <QtDebug>
#include <QtGui/private/qzipreader_p.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>
#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TRBase {

namespace {

// Path components of one entry: far more than any real archive nests.
constexpr int kMaxEntryDepth = 128;

enum class PathKind : quint8 { ImpliedFolder, Folder, File };

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool hasNul(const QString& text)
{
    return text.contains(QChar(0));
}

bool isPlainAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// The folder beside the archive named after it up to the first dot: /x/y/pack.tar.zip -> /x/y/pack.
QString defaultDestination(const QString& zipPath)
{
    const QFileInfo info(zipPath);
    return info.absolutePath() + QLatin1Char('/') + info.baseName();
}

// The entry's path below the destination once "." and ".." are resolved; false for an absolute
// name, one that climbs out or one nested too deep. "" stands for the destination itself.
bool relativeEntryPath(const QString& name, QString* relative)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || hasNul(name))
        return false;
    const QString cleaned = QDir::cleanPath(name);
    if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(cleaned) ||
        cleaned.count(QLatin1Char('/')) >= kMaxEntryDepth)
        return false;
    *relative = cleaned == QLatin1String(".") ? QString() : cleaned;
    return true;
}

// Symlinks are refused whatever system the archive says it was made on; the other Unix types
// must agree with the name: a folder entry is a folder, anything else a regular file.
bool acceptableType(const ZipCatalog::Entry& entry, bool folder)
{
    constexpr quint32 typeMask = 0170000;
    const quint32 type = (entry.externalAttr >> 16) & typeMask;
    if (type == 0120000)
        return false;
    if ((entry.madeBy >> 8) != 3 || type == 0)
        return true;
    return type == (folder ? 0040000u : 0100000u);
}

// Claims the path of one entry: false for a path already claimed, and for a file where
// another entry needs a folder or the other way round. Paths are walked part by part through
// (parent, part) keys, so the cost follows the length of the names, not their number squared.
bool claimPath(QHash<QPair<int, QString>, int>& children, QVector<PathKind>& kinds, const QString& relative,
               bool folder)
{
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return folder; // "./" names the destination itself
    int node = 0;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QPair<int, QString> key(node, parts.at(i));
        auto it = children.constFind(key);
        if (it == children.constEnd()) {
            kinds.append(PathKind::ImpliedFolder);
            it = children.insert(key, kinds.size() - 1);
        } else if (kinds.at(*it) == PathKind::File) {
            return false;
        }
        node = *it;
    }
    const QPair<int, QString> key(node, parts.last());
    const auto it = children.constFind(key);
    if (it == children.constEnd()) {
        kinds.append(folder ? PathKind::Folder : PathKind::File);
        children.insert(key, kinds.size() - 1);
        return true;
    }
    if (!folder || kinds.at(*it) != PathKind::ImpliedFolder)
        return false;
    kinds[*it] = PathKind::Folder;
    return true;
}

// Checks every entry before anything is written: names, kinds, sizes, compression ratios,
// and that no two entries claim one path. Every refused entry is reported.
bool checkEntries(const QVector<ZipCatalog::Entry>& entries, const QList<QuaZipFileInfo64>& infos,
                  const ZipManager::Limits& limits, QStringList* relatives)
{
    bool ok = true;
    quint64 total = 0;
    bool totalReported = false;
    QHash<QPair<int, QString>, int> children;
    QVector<PathKind> kinds{PathKind::Folder};
    for (int i = 0; i < entries.size(); ++i) {
        const ZipCatalog::Entry& entry = entries.at(i);
        const QString& name = infos.at(i).name;
        const bool folder = name.endsWith(QLatin1Char('/'));
        QString relative;
        if (!relativeEntryPath(name, &relative) || !acceptableType(entry, folder) ||
            (folder && entry.uncompressedSize != 0)) {
            qWarning() << "拒绝解压不安全的条目：" << name;
            ok = false;
        } else if (!claimPath(children, kinds, relative, folder)) {
            qWarning() << "条目重复或与其他条目冲突：" << name;
            ok = false;
        }
        relatives->append(relative);
        const quint64 size = entry.uncompressedSize;
        total += size;
        if (size > quint64(qMax<qint64>(limits.maxEntryBytes, 0))) {
            qWarning() << "条目超出大小上限：" << name << size;
            ok = false;
        } else if (size > quint64(qMax<qint64>(limits.ratioGraceBytes, 0)) &&
                   size / qMax<quint64>(entry.compressedSize, 1) > quint64(qMax(limits.maxCompressionRatio, 1))) {
            qWarning() << "压缩比超出上限：" << name << size << entry.compressedSize;
            ok = false;
        }
        if (total > quint64(qMax<qint64>(limits.maxTotalBytes, 0)) && !totalReported) {
            qWarning() << "解压总量超出上限：" << name << total;
            totalReported = true;
            ok = false;
        }
    }
    return ok;
}

// QuaZip must see the archive as the catalog does, entry for entry.
bool sameEntries(const QVector<ZipCatalog::Entry>& entries, const QList<QuaZipFileInfo64>& infos)
{
    if (infos.size() != entries.size())
        return false;
    for (int i = 0; i < entries.size(); ++i) {
        const ZipCatalog::Entry& entry = entries.at(i);
        const QuaZipFileInfo64& info = infos.at(i);
        if (info.compressedSize != entry.compressedSize || info.uncompressedSize != entry.uncompressedSize ||
            info.crc != entry.crc || info.method != entry.method)
            return false;
    }
    return true;
}

const QFile::Permissions kFilePermissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                           QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

// An entry's stored mode without set-id bits or write access for others.
QFile::Permissions safePermissions(QFile::Permissions permissions)
{
    permissions &= ~(QFile::WriteGroup | QFile::WriteOther);
    return permissions | QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
}

// The modes as Qt's reader gives them; it must list what the catalog lists, and no link.
bool readStoredModes(const QString& zipPath, int count, QVector<QFile::Permissions>* modes)
{
    QZipReader reader(zipPath);
    if (!reader.isReadable() || reader.status() != QZipReader::NoError)
        return false;
    const QVector<QZipReader::FileInfo> kinds = reader.fileInfoList();
    if (kinds.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!kinds.at(i).isValid() || kinds.at(i).isSymLink)
            return false;
        (*modes)[i] = safePermissions(kinds.at(i).permissions);
    }
    return true;
}

bool isRegularFile(const QString& path)
{
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Streams the current entry into a new file; it must give exactly its stored size and pass
// its checksum.
bool writeEntry(QuaZip& zip, const QuaZipFileInfo64& info, const QString& target, quint64 declared,
                QFile::Permissions permissions)
{
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly)) {
        qWarning() << "打开 ZIP 内文件失败：" << entry.getZipError();
        return false;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qWarning() << "创建目标文件失败：" << out.errorString();
        return false;
    }
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    quint64 written = 0;
    for (;;) {
        const qint64 got = entry.read(chunk.data(), chunk.size());
        if (got == 0)
            break;
        if (got < 0 || quint64(got) > declared - written || out.write(chunk.constData(), got) != got) {
            qWarning() << "解压条目失败：" << info.name;
            return false;
        }
        written += quint64(got);
    }
    entry.close();
    if (entry.getZipError() != UNZ_OK || written != declared) {
        qWarning() << "解压条目失败：" << info.name << entry.getZipError();
        return false;
    }
    if (!out.flush() || !out.setPermissions(permissions)) {
        qWarning() << "创建目标文件失败：" << out.errorString();
        return false;
    }
    if (info.dateTime.isValid())
        out.setFileTime(info.dateTime, QFileDevice::FileModificationTime);
    out.close();
    return out.error() == QFileDevice::NoError;
}

// Extracts every entry into the staging tree, in the archive's order.
bool extractEntries(QuaZip& zip, const QList<QuaZipFileInfo64>& infos, const QVector<ZipCatalog::Entry>& entries,
                    const QStringList& relatives, const QVector<QFile::Permissions>& modes, const ZipStaging& staging,
                    bool overwrite)
{
    int index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        QuaZipFileInfo64 info;
        if (index >= infos.size() || !zip.getCurrentFileInfo(&info) || info.name != infos.at(index).name ||
            info.uncompressedSize != entries.at(index).uncompressedSize) {
            qWarning() << "获取文件信息失败：" << zip.getZipError();
            return false;
        }
        const QString& relative = relatives.at(index);
        const QString target = relative.isEmpty() ? staging.tree() : staging.tree() + QLatin1Char('/') + relative;
        const QString shown = staging.destination() + QLatin1Char('/') + relative;
        if (info.name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(target)) {
                qWarning() << "创建目录失败：" << shown;
                return false;
            }
            continue;
        }
        if (!overwrite && staging.destinationExisted() && isRegularFile(shown)) {
            qDebug() << "文件已存在，跳过：" << shown;
            continue;
        }
        const QString parent = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(parent)) {
            qWarning() << "创建父目录失败：" << QFileInfo(shown).absolutePath();
            return false;
        }
        if (!writeEntry(zip, info, target, entries.at(index).uncompressedSize, modes.at(index)))
            return false;
        qDebug() << "解压成功：" << shown;
    }
    return zip.getZipError() == UNZ_OK && index == infos.size();
}

// Both ways of extracting: the archive is checked whole, extracted into a staging folder
// beside the destination, and only a complete extraction reaches the destination. A failure
// leaves the destination as it was and nothing else behind.
bool extractArchive(const QString& zipPath, QString destDir, bool overwrite, bool storedModes,
                    const ZipManager::Limits& limits)
{
    if (zipPath.isEmpty() || hasNul(zipPath) || hasNul(destDir))
        return false;
    if (destDir.isEmpty())
        destDir = defaultDestination(zipPath);
    if (!QFileInfo(zipPath).isFile()) {
        qCritical() << "ZIP 文件不存在：" << zipPath;
        return false;
    }
    ZipCatalog catalog;
    if (!catalog.read(zipPath, limits.maxEntries)) {
        qCritical() << "打开 ZIP 文件失败：" << catalog.error();
        return false;
    }
    const QVector<ZipCatalog::Entry>& entries = catalog.entries();
    QuaZip zip(zipPath);
    QList<QuaZipFileInfo64> infos;
    QVector<QFile::Permissions> modes(entries.size(), kFilePermissions);
    if (!entries.isEmpty()) {
        if (!zip.open(QuaZip::mdUnzip)) {
            qCritical() << "打开 ZIP 文件失败：" << zip.getZipError();
            return false;
        }
        infos = zip.getFileInfoList64();
        if (!sameEntries(entries, infos) || (storedModes && !readStoredModes(zipPath, entries.size(), &modes))) {
            qCritical() << "打开 ZIP 文件失败：" << "readers disagree on the entries";
            return false;
        }
    }
    QStringList relatives;
    if (!checkEntries(entries, infos, limits, &relatives))
        return false;

    ZipStaging staging;
    if (!staging.begin(destDir)) {
        qCritical() << "无法创建目标目录：" << destDir;
        return false;
    }
    if (!entries.isEmpty() && !extractEntries(zip, infos, entries, relatives, modes, staging, overwrite))
        return false;
    zip.close();
    if (!staging.commit(overwrite)) {
        qWarning() << "无法写入目标目录：" << staging.destination();
        return false;
    }
    return true;
}

// Puts a complete temporary file in the place of target. The rename replaces whatever is
// there rather than writing through it.
bool moveIntoPlace(QTemporaryFile& temp, const QString& target, QFile::Permissions permissions)
{
    if (!temp.setPermissions(permissions))
        return false;
    temp.close();
    if (temp.error() != QFileDevice::NoError ||
        std::rename(native(temp.fileName()).constData(), native(target).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

QFile::Permissions permissionsOf(mode_t mode)
{
    QFile::Permissions permissions;
    if (mode & S_IRUSR)
        permissions |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & S_IWUSR)
        permissions |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & S_IXUSR)
        permissions |= QFile::ExeOwner | QFile::ExeUser;
    if (mode & S_IRGRP)
        permissions |= QFile::ReadGroup;
    if (mode & S_IWGRP)
        permissions |= QFile::WriteGroup;
    if (mode & S_IXGRP)
        permissions |= QFile::ExeGroup;
    if (mode & S_IROTH)
        permissions |= QFile::ReadOther;
    if (mode & S_IWOTH)
        permissions |= QFile::WriteOther;
    if (mode & S_IXOTH)
        permissions |= QFile::ExeOther;
    return permissions;
}

// Streams one file into a new entry. It is opened without following a link and must be a
// regular file that gives exactly the size it had when opened. A hard link to the previous
// archive is left out.
bool packFile(QuaZip& zip, const QIODevice& archive, const QString& path, const QString& name,
              const struct stat* previousArchive)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    if (previousArchive && st.st_dev == previousArchive->st_dev && st.st_ino == previousArchive->st_ino) {
        ::close(fd);
        return true;
    }
    const quint64 size = quint64(st.st_size);
    QuaZipNewInfo info(name);
    info.dateTime = QDateTime::fromSecsSinceEpoch(st.st_mtime);
    info.setPermissions(permissionsOf(st.st_mode));
    // The 32-bit fields of a plain entry end at 4 GiB, counting what the archive holds already
    // and the little deflate may add to incompressible bytes.
    zip.setZip64Enabled(size + size / 64 + quint64(archive.pos()) + (quint64(1) << 16) >= 0xFFFFFFFFu);
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, info)) {
        ::close(fd);
        return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    quint64 total = 0;
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        total += quint64(got);
        if (total > size || entry.write(buffer.constData(), got) != got) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    entry.close();
    return ok && total == size && entry.getZipError() == ZIP_OK;
}

} // namespace

ZipManager::ZipManager(QObject* parent) : QObject(parent)
{
}

bool ZipManager::QuaUnzipFile(const QString& zipPath, QString destDir, bool overwrite)
{
    return QuaUnzipFile(zipPath, destDir, overwrite, Limits());
}

bool ZipManager::QuaUnzipFile(const QString& zipPath, QString destDir, bool overwrite, const Limits& limits)
{
    return extractArchive(zipPath, destDir, overwrite, false, limits);
}

bool ZipManager::UnzipFile(const QString& zipPath, QString destDir)
{
    return zipReader(zipPath, destDir);
}

bool ZipManager::UnzipFile(const QString& zipPath, QString destDir, const Limits& limits)
{
    return zipReader(zipPath, destDir, limits);
}

bool ZipManager::ZipDir(const QString& dirPath, const QStringList& nameFilters)
{
    return zipWriter(dirPath, nameFilters);
}

bool ZipManager::QuaZipDir(const QString& dirPath, const QStringList& nameFilters)
{
    Q_UNUSED(dirPath);
    Q_UNUSED(nameFilters);
    return true;
}

// Qt's reader gives the modes of the entries; the bytes are streamed through QuaZip, entry
// for entry in the same central-directory order.
bool zipReader(const QString& zipPath, QString destDir, const ZipManager::Limits& limits)
{
    return extractArchive(zipPath, destDir, true, true, limits);
}

bool zipWriter(const QString& dirPath, const QStringList& nameFilters)
{
    if (hasNul(dirPath))
        return false;
    QString folder = dirPath;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;

    // The archive lives in the folder it packs: an archive from an earlier run is never packed,
    // and neither is anything behind a link.
    const QString archiveName = dir.dirName() + QStringLiteral(".zip");
    QStringList names = dir.entryList(nameFilters, QDir::Files | QDir::NoSymLinks, QDir::Name);
    names.removeAll(archiveName);
    struct stat previous {};
    const bool hasPrevious = ::lstat(native(folder + archiveName).constData(), &previous) == 0;

    // Written beside the target and renamed when complete, so a failure leaves no half archive.
    QTemporaryFile temp(folder + QStringLiteral(".zipdir-XXXXXX"));
    if (!temp.open())
        return false;
    bool ok = true;
    {
        QuaZip zip(&temp);
        zip.setAutoClose(false);
        zip.setDataDescriptorWritingEnabled(false);
        if (!zip.open(QuaZip::mdCreate))
            return false;
        for (const QString& name : qAsConst(names)) {
            zip.setUtf8Enabled(!isPlainAscii(name));
            if (!packFile(zip, temp, folder + name, name, hasPrevious ? &previous : nullptr)) {
                ok = false;
                break;
            }
        }
        zip.close();
        ok = ok && zip.getZipError() == ZIP_OK;
    }
    return ok && temp.flush() && moveIntoPlace(temp, folder + archiveName, kFilePermissions);
}

} // namespace TRBase
