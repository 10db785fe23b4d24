#include "CFileUtils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string GetAppFilePath()
{
    char buffer[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

std::string GetAppDirPath()
{
    std::string path = GetAppFilePath();
    const std::string::size_type slash = path.rfind('/');
    if (slash != std::string::npos)
        path.erase(slash);
    return path;
}

QByteArray getBigFileMd5(QString path)
{
    if (path.contains(QChar(0)))
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const qint64 size = file.size();
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray chunk(4096, Qt::Uninitialized);
    qint64 total = 0;
    while (total < size) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        // A file that shrank or a failed read: the digest would not be the file's.
        if (got <= 0)
            return QByteArray();
        hash.addData(chunk.constData(), static_cast<int>(got));
        total += got;
    }
    file.close();
    return hash.result();
}

namespace TRBase {

namespace {

// Beyond this many taken candidates a unique name is given up.
constexpr int kMaxUniqueCandidates = 10000;

// The system calls take C strings: a NUL inside a QString would cut the path short and
// name another file.
bool hasNul(const QString& text)
{
    return text.contains(QChar(0));
}

bool sameInode(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Copies the bytes of `source` into the already open `target`, then flushes it to disk.
bool copyBytes(QFile& source, QTemporaryFile& target)
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (target.write(buffer.constData(), got) != got)
            return false;
    }
    return target.flush() && ::fsync(target.handle()) == 0;
}

// Far deeper than a path name can reach; a tree built deeper step by step fails here
// instead of running out of stack.
constexpr int kMaxRemoveDepth = 2048;

// Removes everything inside the open folder `dirFd` (which it closes), working on
// descriptors so that no link is ever followed, not even one swapped in for a folder
// while the tree is being removed. Goes on past a failure and reports whether all went.
bool removeContentsAt(int dirFd, int depth)
{
    DIR* stream = ::fdopendir(dirFd);
    if (!stream) {
        ::close(dirFd);
        return false;
    }
    bool ok = true;
    while (const dirent* entry = ::readdir(stream)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const int childFd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (childFd < 0) {
            // Not a folder (a file, a link, anything else): the entry itself goes.
            if (::unlinkat(dirFd, name, 0) != 0)
                ok = false;
            continue;
        }
        if (depth >= kMaxRemoveDepth) {
            ::close(childFd);
            ok = false;
            continue;
        }
        if (!removeContentsAt(childFd, depth + 1) || ::unlinkat(dirFd, name, AT_REMOVEDIR) != 0)
            ok = false;
    }
    ::closedir(stream);
    return ok;
}

// Makes the last renames in `folder` durable; a file system that cannot sync folders is
// left as it is.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Renames `from` to `to` only when nothing is at `to`, with no gap for a file made
// meanwhile: renameat2 where the file system has it, else a hard link and an unlink.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

QString CFileUtils::GetApplicationFilePath()
{
    return QString::fromStdString(GetAppFilePath()).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString CFileUtils::GetApplicationDirPath()
{
    return QString::fromStdString(GetAppDirPath()).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString CFileUtils::GetResDirPath()
{
    return GetApplicationDirPath() + QStringLiteral("/res");
}

QString CFileUtils::GetMacResourcesDirPath()
{
    return QString();
}

QString CFileUtils::GetPublicDesktopPath()
{
    return QString();
}

bool CFileUtils::CreateDesktopLink(const QString&, const QString&, const QString&, const QString&)
{
    return true;
}

bool CFileUtils::GetFileVersion(const QString&, std::string&)
{
    return true;
}

bool CFileUtils::MakeDirPath(const QString& path)
{
    if (hasNul(path))
        return false;
    if (QFileInfo::exists(path))
        return true;
    return QDir().mkpath(path);
}

// A link to a folder is removed itself; what it points to is never touched. "." and ".."
// are resolved on the text first, so that no spelling ("link/.", "link/./",
// "x/../../link/.", "x/link/..") reaches the folder behind a link or the one above it: only
// the last part of the cleaned path is removed, looked at without following it.
bool CFileUtils::DeleteDirPath(const QString& path)
{
    if (path.isEmpty() || hasNul(path))
        return false;
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    const int parentFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return false;
    bool ok = false;
    struct stat st {};
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            struct stat target {};
            ok = ::fstatat(parentFd, name.constData(), &target, 0) == 0 && S_ISDIR(target.st_mode) &&
                 ::unlinkat(parentFd, name.constData(), 0) == 0;
        } else if (S_ISDIR(st.st_mode)) {
            const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = fd >= 0 && removeContentsAt(fd, 0) && ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0;
        }
    }
    ::close(parentFd);
    return ok;
}

// The copy goes to a temporary file beside the destination and is renamed over it, so the
// destination is replaced only by a complete copy, and copying a file onto itself (or onto
// a link to it) never removes the only copy of its bytes.
bool CFileUtils::CopyFileHandle(const QString& source, const QString& destination, bool overwrite)
{
    if (hasNul(source) || hasNul(destination))
        return false;
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists() || sourceInfo.isDir() || destination.isEmpty())
        return false;
    if (IsTheSameFile(source, destination) || sameInode(source, destination))
        return false;
    const QFileInfo destInfo(destination);
    const bool destPresent = destInfo.exists() || destInfo.isSymLink();
    if (destPresent && (!overwrite || destInfo.isDir()))
        return false;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile out(destInfo.absolutePath() + QStringLiteral("/.") + destInfo.fileName() + QStringLiteral(".XXXXXX"));
    if (!out.open() || !copyBytes(in, out))
        return false;
    out.setPermissions(in.permissions());
    out.close();
    const QByteArray from = QFile::encodeName(out.fileName());
    const QByteArray to = QFile::encodeName(destInfo.absoluteFilePath());
    // Without overwrite a destination made since the check above is kept, not replaced.
    if (overwrite ? ::rename(from.constData(), to.constData()) != 0 : !renameNoReplace(from, to))
        return false;
    out.setAutoRemove(false);
    syncFolder(destInfo.absolutePath());
    return true;
}

bool CFileUtils::IsTheSameFile(const QString& pathA, const QString& pathB)
{
    if (hasNul(pathA) || hasNul(pathB))
        return false;
    const QString a = QFileInfo(pathA).canonicalFilePath();
    const QString b = QFileInfo(pathB).canonicalFilePath();
    return !a.isEmpty() && !b.isEmpty() && a == b;
}

QByteArray CFileUtils::getEncryptDecryptByte(const QByteArray& data, const char& key)
{
    QByteArray result(data);
    char* bytes = result.data();
    for (int i = 0, n = result.size(); i < n; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ key);
    return result;
}

bool CFileUtils::CheckFileNameValid(const QString& name)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]+"));
    return !hasNul(name) && !name.contains(forbidden);
}

bool CFileUtils::CheckFilePathValid(const QString& path)
{
    static const QRegularExpression forbidden(QStringLiteral("[:*?\"<>|]+"));
    if (!path.contains(QLatin1Char(':')) || path.size() < 3 || hasNul(path))
        return false;
    return !path.mid(3).contains(forbidden);
}

QString CFileUtils::FormatOpenTime(qint64 secondsSinceEpoch)
{
    // "Today" is taken at every call, so a process that runs past midnight stays right.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
    if (time.date() == QDate::currentDate())
        return QLocale::c().toString(time, QStringLiteral("HH:mm:ss"));
    return QLocale::c().toString(time, QStringLiteral("MM/dd/yyyy"));
}

// The space of the file system that holds the path (its nearest existing folder).
qint64 CFileUtils::getLeftSpace(const QString& path)
{
    if (hasNul(path))
        return 0;
    QString probe = path.isEmpty() ? QDir::rootPath() : QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(probe)) {
        const QString parent = QFileInfo(probe).absolutePath();
        if (parent == probe)
            return 0;
        probe = parent;
    }
    const QStorageInfo storage(probe);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    return storage.bytesAvailable();
}

// Any directory entry takes its name, a dangling link included: writing to the name would
// create a file wherever the link points. A name without a suffix gets no dot: README,
// README (1), README (2). Empty when no free name can be told.
QString CFileUtils::getUniqueFileName(const QString& filePath, const QString& suffix)
{
    if (hasNul(filePath) || hasNul(suffix))
        return QString();
    const QFileInfo info(filePath);
    const QString folder = info.path();
    const QString base = info.completeBaseName();
    const QString ext = suffix.isEmpty() ? info.suffix() : suffix;
    for (int n = 0; n <= kMaxUniqueCandidates; ++n) {
        QString candidate;
        if (ext.isEmpty())
            candidate = n == 0 ? QStringLiteral("%1/%2").arg(folder, base)
                               : QStringLiteral("%1/%2 (%3)").arg(folder, base, QString::number(n));
        else
            candidate = n == 0 ? QStringLiteral("%1/%2.%3").arg(folder, base, ext)
                               : QStringLiteral("%1/%2(%3).%4").arg(folder, base, QString::number(n), ext);
        struct stat st {};
        if (::lstat(QFile::encodeName(candidate).constData(), &st) != 0)
            return errno == ENOENT ? candidate : QString();
    }
    return QString();
}

QString CFileUtils::CombinePath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

void CFileUtils::OpenFolderAndSelectFile(QString path)
{
    const QFileInfo info(path);
    if (hasNul(path) || !info.exists()) {
        qWarning() << "File does not exist:" << path;
        return;
    }
    const QString filePath = info.absoluteFilePath();
    const QString folderPath = info.absolutePath();
    const QString desktop = QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).toLower();

    QString program;
    QStringList arguments;
    if (desktop.contains(QLatin1String("gnome")) || desktop.contains(QLatin1String("ubuntu"))) {
        program = QStringLiteral("nautilus");
        arguments << QStringLiteral("--select") << filePath;
    } else if (desktop.contains(QLatin1String("kde"))) {
        program = QStringLiteral("dolphin");
        arguments << QStringLiteral("--select") << filePath;
    } else if (desktop.contains(QLatin1String("xfce"))) {
        program = QStringLiteral("thunar");
        arguments << filePath;
    } else {
        program = QStringLiteral("xdg-open");
        arguments << folderPath;
    }
    if (!QProcess::startDetached(program, arguments)) {
        qWarning() << "Failed to execute:" << program << arguments;
        // The desktop services need the GUI application's platform layer.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QDesktopServices::openUrl(QUrl::fromLocalFile(folderPath));
    }
}

QString CFileUtils::FormatFileSize(qint64 bytes)
{
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    int index = 0;
    double value = static_cast<double>(bytes);
    while (value >= 1024.0 && index < 4) {
        value /= 1024.0;
        ++index;
    }
    // A byte count is whole: only the larger units get decimals.
    if (index == 0)
        return QStringLiteral("%1 B").arg(bytes);
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 2).arg(QLatin1String(units[index]));
}

QString CFileUtils::GetFileSize(const QString& path)
{
    if (hasNul(path))
        return QString();
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    return FormatFileSize(info.size());
}

QString CFileUtils::GetFileMd5(const QString& path)
{
    if (hasNul(path))
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QString CFileUtils::ReadFileData(const QString& path)
{
    if (hasNul(path))
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray data = file.readAll();
    return QString::fromUtf8(data.constData());
}

// Written whole to a temporary file and renamed over the target, so a crash never leaves a
// half-written file.
void CFileUtils::WriteFileData(const QString& path, const QString& text)
{
    if (hasNul(path))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text.toUtf8());
    file.commit();
}

void CFileUtils::SetFileWritable(const QString& path, bool)
{
    if (hasNul(path))
        return;
    QFile file(path);
    if (!file.exists())
        return;
    const QFileDevice::Permissions permissions = file.permissions();
    if (!(permissions & QFileDevice::WriteUser))
        file.setPermissions(permissions | QFileDevice::WriteUser);
}

bool CFileUtils::SetFileExecutable(const QString& path)
{
    if (hasNul(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

bool CFileUtils::isFolderWritable(const QString& folder)
{
    if (hasNul(folder))
        return false;
    QTemporaryFile file(folder + QStringLiteral("/temp_0"));
    return file.open();
}

} // namespace TRBase
