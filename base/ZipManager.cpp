#include "ZipManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QVector>
#include <QtDebug>
#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>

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

enum class EntryResult { Done, Skipped, Failed };

// The folder beside the archive named after it up to the first dot: /x/y/pack.tar.zip -> /x/y/pack.
QString defaultDestination(const QString& zipPath)
{
    const QFileInfo info(zipPath);
    return info.absolutePath() + QLatin1Char('/') + info.baseName();
}

// The entry's path below the destination once "." and ".." are resolved; false for an absolute
// name or one that climbs out. "" stands for the destination itself.
bool relativeEntryPath(const QString& name, QString* relative)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    const QString cleaned = QDir::cleanPath(name);
    if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(cleaned))
        return false;
    *relative = cleaned == QLatin1String(".") ? QString() : cleaned;
    return true;
}

bool isSymlinkEntry(const QuaZipFileInfo64& info)
{
    constexpr quint32 typeMask = 0170000;
    constexpr quint32 symlinkType = 0120000;
    return info.isSymbolicLink() || ((info.externalAttr >> 16) & typeMask) == symlinkType;
}

bool isLinkOrMissingDir(const QFileInfo& info)
{
    return info.isSymLink() || (info.exists() && !info.isDir());
}

// Makes root/relative folder by folder. An existing symlink on the way is refused, so that
// nothing is ever written outside the root through a link that was already there.
bool makeFoldersInside(const QString& root, const QString& relative)
{
    QString path = root;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (isLinkOrMissingDir(info))
            return false;
        if (!info.exists() && !QDir().mkdir(path))
            return false;
    }
    return true;
}

const QFile::Permissions kFilePermissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                           QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

// Puts a complete temporary file in the place of target. The rename replaces whatever is
// there rather than writing through it, and needs no sync of its own per file.
bool moveIntoPlace(QTemporaryFile& temp, const QString& target, QFile::Permissions permissions)
{
    if (!temp.setPermissions(permissions))
        return false;
    temp.close();
    if (temp.error() != QFileDevice::NoError ||
        std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

// Extracts the current entry of an open archive below root (canonical). The file is written
// to a temporary name and renamed when it is complete and its checksum matched.
EntryResult extractCurrentEntry(QuaZip& zip, const QuaZipFileInfo64& info, const QString& root, bool overwrite,
                                QFile::Permissions permissions, const ZipManager::Limits& limits, qint64& budget)
{
    QString relative;
    if (!relativeEntryPath(info.name, &relative) || isSymlinkEntry(info)) {
        qWarning() << "拒绝解压不安全的条目：" << info.name;
        return EntryResult::Failed;
    }
    const QString target = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;

    if (info.name.endsWith(QLatin1Char('/'))) {
        if (!makeFoldersInside(root, relative)) {
            qWarning() << "创建目录失败：" << target;
            return EntryResult::Failed;
        }
        return EntryResult::Done;
    }
    if (relative.isEmpty())
        return EntryResult::Failed;

    const QFileInfo targetInfo(target);
    if (targetInfo.isSymLink()) {
        qWarning() << "拒绝通过符号链接写入：" << target;
        return EntryResult::Failed;
    }
    if (targetInfo.exists() && !overwrite) {
        qDebug() << "文件已存在，跳过：" << target;
        return EntryResult::Skipped;
    }
    const int slash = relative.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !makeFoldersInside(root, relative.left(slash))) {
        qWarning() << "创建父目录失败：" << targetInfo.absolutePath();
        return EntryResult::Failed;
    }
    const qint64 declared = qint64(info.uncompressedSize);
    if (declared > limits.maxEntryBytes || declared > budget) {
        qWarning() << "条目超出大小上限：" << info.name << declared;
        return EntryResult::Failed;
    }

    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly)) {
        qWarning() << "打开 ZIP 内文件失败：" << entry.getZipError();
        return EntryResult::Failed;
    }
    QTemporaryFile out(targetInfo.absolutePath() + QStringLiteral("/.unzip-XXXXXX"));
    if (!out.open()) {
        qWarning() << "创建目标文件失败：" << out.errorString();
        return EntryResult::Failed;
    }
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const qint64 got = entry.read(chunk.data(), chunk.size());
        if (got == 0)
            break;
        written += got;
        if (got < 0 || written > declared || out.write(chunk.constData(), got) != got) {
            qWarning() << "解压条目失败：" << info.name;
            return EntryResult::Failed;
        }
    }
    entry.close();
    budget -= written;
    if (entry.getZipError() != UNZ_OK || written != declared) {
        qWarning() << "解压条目失败：" << info.name << entry.getZipError();
        return EntryResult::Failed;
    }
    out.flush();
    if (info.dateTime.isValid())
        out.setFileTime(info.dateTime, QFileDevice::FileModificationTime);
    if (!moveIntoPlace(out, target, permissions)) {
        qWarning() << "创建目标文件失败：" << out.errorString();
        return EntryResult::Failed;
    }
    qDebug() << "解压成功：" << target;
    return EntryResult::Done;
}

// QuaZip refuses to open an archive without entries: nothing but an end record with zero entries.
bool isEmptyArchive(const QString& zipPath)
{
    constexpr int endRecordSize = 22;
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(endRecordSize);
    if (head.size() != endRecordSize || !head.startsWith(QByteArrayLiteral("PK\x05\x06")))
        return false;
    const auto byteAt = [&head](int i) { return quint8(head.at(i)); };
    const int entries = byteAt(10) | (byteAt(11) << 8);
    const int commentLength = byteAt(20) | (byteAt(21) << 8);
    return entries == 0 && file.size() == endRecordSize + commentLength;
}

// Makes the destination and gives its canonical path; empty when it cannot be made.
QString prepareDestination(const QString& destDir)
{
    if (!QFileInfo::exists(destDir) && !QDir().mkpath(destDir)) {
        qCritical() << "无法创建目标目录：" << destDir;
        return QString();
    }
    const QFileInfo info(destDir);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

// An entry's stored mode without set-id bits or write access for others.
QFile::Permissions safePermissions(QFile::Permissions permissions)
{
    permissions &= ~(QFile::WriteGroup | QFile::WriteOther);
    return permissions | QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
}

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
    if (zipPath.isEmpty())
        return false;
    if (destDir.isEmpty())
        destDir = defaultDestination(zipPath);
    if (!QFileInfo(zipPath).isFile()) {
        qCritical() << "ZIP 文件不存在：" << zipPath;
        return false;
    }
    const QString root = prepareDestination(destDir);
    if (root.isEmpty())
        return false;

    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip)) {
        if (isEmptyArchive(zipPath))
            return true;
        qCritical() << "打开 ZIP 文件失败：" << zip.getZipError();
        return false;
    }
    bool ok = true;
    qint64 budget = limits.maxTotalBytes;
    int count = 0;
    if (zip.getEntriesCount() > 0) {
        bool more = zip.goToFirstFile();
        if (!more)
            ok = false;
        for (; more; more = zip.goToNextFile()) {
            if (++count > limits.maxEntries) {
                qWarning() << "条目数量超出上限：" << zipPath;
                ok = false;
                break;
            }
            QuaZipFileInfo64 info;
            if (!zip.getCurrentFileInfo(&info)) {
                qWarning() << "获取文件信息失败：" << zip.getZipError();
                ok = false;
                continue;
            }
            if (extractCurrentEntry(zip, info, root, overwrite, kFilePermissions, limits, budget) ==
                EntryResult::Failed)
                ok = false;
        }
        // The walk ends on the end of the list; anything else means a damaged directory.
        if (zip.getZipError() != UNZ_OK)
            ok = false;
    }
    zip.close();
    return ok;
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

// Qt's reader gives the entry kinds and modes of the whole archive, which is checked before
// anything is written. Its fileData() inflates an entry whole into memory and grows past the
// stored size, so the bytes themselves are streamed through QuaZip, entry for entry in the
// same central-directory order.
bool zipReader(const QString& zipPath, QString destDir, const ZipManager::Limits& limits)
{
    if (zipPath.isEmpty())
        return false;
    if (destDir.isEmpty())
        destDir = defaultDestination(zipPath);
    if (!QFileInfo(zipPath).isFile())
        return false;

    QZipReader reader(zipPath);
    if (!reader.isReadable() || reader.status() != QZipReader::NoError)
        return false;
    const QVector<QZipReader::FileInfo> kinds = reader.fileInfoList();
    reader.close();

    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip))
        return isEmptyArchive(zipPath) && !prepareDestination(destDir).isEmpty();
    const QList<QuaZipFileInfo64> entries = zip.getFileInfoList64();
    if (entries.size() != kinds.size() || entries.size() != zip.getEntriesCount() || entries.size() > limits.maxEntries)
        return false;
    qint64 declaredTotal = 0;
    for (int i = 0; i < entries.size(); ++i) {
        QString relative;
        const QuaZipFileInfo64& entry = entries.at(i);
        const qint64 size = qint64(entry.uncompressedSize);
        declaredTotal += size;
        if (!kinds.at(i).isValid() || kinds.at(i).isSymLink || isSymlinkEntry(entry) ||
            !relativeEntryPath(entry.name, &relative) || size > limits.maxEntryBytes ||
            declaredTotal > limits.maxTotalBytes) {
            qWarning() << "拒绝解压不安全的条目：" << entry.name;
            return false;
        }
    }
    if (entries.isEmpty())
        return !prepareDestination(destDir).isEmpty();
    const QString root = prepareDestination(destDir);
    if (root.isEmpty())
        return false;

    qint64 budget = limits.maxTotalBytes;
    int index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        QuaZipFileInfo64 info;
        if (index >= kinds.size() || !zip.getCurrentFileInfo(&info) ||
            extractCurrentEntry(zip, info, root, true, safePermissions(kinds.at(index).permissions), limits, budget) !=
                EntryResult::Done)
            return false;
    }
    return zip.getZipError() == UNZ_OK && index == kinds.size();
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
