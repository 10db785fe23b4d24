/*
 * Replaces an installed folder by two renames once an archive has passed its digest, folder and
 * layout checks. Install runs these steps in a fixed order and returns a separate result for each
 * kind of failure. The new folder is prepared in a temporary one beside the target, which keeps
 * the renames within one parent folder. That temporary folder is removed when Install returns, and
 * what is left in it goes too.
 */
#include "PluginInstaller.h"

#include "CFileUtils.h"
#include "PluginLayout.h"
#include "ZipManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

constexpr QFileDevice::Permissions kUserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

bool WritableByOthers(const QString &path)
{
    const QFileInfo info(path);
    // A folder that does not exist yet is no reason to refuse a first install.
    if (!info.exists())
        return false;
    return info.isSymLink() || (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

} // namespace

bool PluginInstaller::IsValidSha256(const QString &digest)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hex.match(digest).hasMatch();
}

QString PluginInstaller::FileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

PluginInstaller::Result PluginInstaller::Install(const QString &archive, const QString &sha256, const QString &pluginDir,
                                                 bool checkShared)
{
    // The digest's form is checked first: an empty one would equal the empty text that FileSha256
    // returns for an unreadable archive.
    if (pluginDir.isEmpty() || !pluginDir.endsWith(QLatin1Char('/')) || !IsValidSha256(sha256))
        return BadDigest;
    // Checked here again: the folder that holds the archive is not the download's alone.
    if (FileSha256(archive).compare(sha256, Qt::CaseInsensitive) != 0)
        return BadDigest;

    // cleanPath drops the final slash, which the parent depends on: "/opt/x/pdf_tool/" gives the
    // target "/opt/x/pdf_tool" and the parent "/opt/x". With the slash kept, path() would return
    // the plugin folder itself.
    const QString target = QDir::cleanPath(pluginDir);
    const QString parent = QFileInfo(target).path();
    if (checkShared && (WritableByOthers(target) || WritableByOthers(parent)))
        return UnsafeFolder;
    if (!TRBase::CFileUtils::MakeDirPath(parent))
        return UnpackFailed;

    // QTemporaryDir makes its folder user-only; everything below stays inside it.
    QTemporaryDir staging(parent + QStringLiteral("/.pdf_tool-staging-XXXXXX"));
    if (!staging.isValid())
        return UnpackFailed;
    const QString fresh = staging.path() + QStringLiteral("/pdf_tool");
    if (!TRBase::ZipManager::QuaUnzipFile(archive, fresh, true))
        return UnpackFailed;
    if (!PluginLayout::IsComplete(fresh + QLatin1Char('/')))
        return BadLayout;
    TRBase::CFileUtils::SetFileExecutable(fresh + QStringLiteral("/jdk-17_x64/bin/java"));
    // Set before the swap, so the folder already has this mode when it appears under its final
    // name.
    QFile::setPermissions(fresh, kUserOnly);

    const QString old = staging.path() + QStringLiteral("/old");
    // exists() follows links, so a link to nothing needs its own test; it occupies the name all
    // the same.
    const bool hadOld = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    if (hadOld && !QDir().rename(target, old))
        return SwapFailed;
    if (!QDir().rename(fresh, target)) {
        // Moved back before the return, because the staging folder's removal would take the old
        // plugin with it.
        if (hadOld)
            QDir().rename(old, target);
        return SwapFailed;
    }
    // The old plugin goes with the staging folder.
    return Installed;
}
