/*
 * Gathers new files in a hidden folder beside their destination and brings them in by renames,
 * undoing those if one fails. begin() settles the real destination path and makes the staging
 * folder, with the new files under /t and displaced ones under /d. The caller fills tree() and
 * then calls commit(), which renames the tree as a whole when there was no destination and
 * otherwise merges it in, logging moves in mSteps for rollBack(). The destructor discards the
 * staging folder and, without a commit, the parent folders begin() made.
 */
#include "ZipStaging.h"

#include "CFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TRBase {

namespace {

// Deeper than any entry may name.
constexpr int kMaxMergeDepth = 256;
// The destination's name as part of the staging folder's name, short enough to leave room.
constexpr int kMaxNameInStage = 64;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Renames only onto a free name; where the file system lacks the flag, check and rename
// are two steps.
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These codes are taken to mean that the flag is unsupported; any other, such as EEXIST for a
    // taken name, is a real failure.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    struct stat st {};
    // lstat() does not follow links, so a dangling link also counts as a taken name.
    if (::lstat(target.constData(), &st) == 0 || errno != ENOENT)
        return false;
    return ::rename(source.constData(), target.constData()) == 0;
}

// Replaces a file already at the new name, so callers use it only where an earlier move has freed
// the name or a fresh parking number is used.
bool renamePath(const QString& from, const QString& to)
{
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

} // namespace

ZipStaging::~ZipStaging()
{
    // Also runs after a successful commit, when the folder may still hold parked originals and
    // staged files that were skipped because overwrite was off.
    if (!mStage.isEmpty())
        CFileUtils::DeleteDirPath(mStage);
    if (!mCommitted) {
        // The list runs deepest first because rmdir() removes only empty folders; a parent that
        // has gained other content stays.
        for (const QString& folder : qAsConst(mMadeParents))
            ::rmdir(native(folder).constData());
    }
}

QString ZipStaging::tree() const
{
    return mStage + QStringLiteral("/t");
}

QString ZipStaging::parked(int number) const
{
    return mStage + QStringLiteral("/d/") + QString::number(number);
}

bool ZipStaging::begin(const QString& destination)
{
    if (!mStage.isEmpty() || destination.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    struct stat st {};
    if (::stat(native(clean).constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return false;
        mExisted = true;
        // A link to a folder is resolved here, so staging happens beside the real folder and the
        // merge works on its real path.
        mDestination = QFileInfo(clean).canonicalFilePath();
    } else {
        // Nothing there, not even a dangling link.
        if (errno != ENOENT || ::lstat(native(clean).constData(), &st) == 0)
            return false;
        const QFileInfo info(clean);
        QStringList missing;
        // Climbs to the nearest existing name. For /a/b/c/d with only /a present, missing becomes
        // /a/b, /a/b/c, the order mkdir() needs, and mMadeParents the reverse.
        for (QString folder = info.absolutePath();;) {
            if (::lstat(native(folder).constData(), &st) == 0)
                break;
            const QString up = QFileInfo(folder).absolutePath();
            if (errno != ENOENT || up == folder)
                return false;
            missing.prepend(folder);
            folder = up;
        }
        for (const QString& folder : qAsConst(missing)) {
            if (::mkdir(native(folder).constData(), 0777) != 0)
                return false;
            mMadeParents.prepend(folder);
        }
        // Must follow the mkdir() calls: canonicalFilePath() is empty for a path that does not
        // exist.
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (parent.isEmpty())
            return false;
        mDestination = QDir(parent).filePath(info.fileName());
    }
    const QFileInfo target(mDestination);
    // The root folder has no name and nothing beside it, so it is refused.
    if (mDestination.isEmpty() || target.fileName().isEmpty())
        return false;

    const QString prefix = QDir(target.absolutePath()).filePath(QStringLiteral(".") + target.fileName().left(kMaxNameInStage) +
                                                                QStringLiteral(".unzip-"));
    for (int attempt = 0; attempt < 100 && mStage.isEmpty(); ++attempt) {
        const QString candidate = prefix + QString::number(QRandomGenerator::global()->generate64(), 36);
        // mkdir() fails on a taken name, so success proves the folder is new; only EEXIST is worth
        // another random name.
        if (::mkdir(native(candidate).constData(), 0700) == 0)
            mStage = candidate;
        else if (errno != EEXIST)
            return false;
    }
    // The tree may become the destination itself: it gets the mode of any new folder.
    return !mStage.isEmpty() && ::mkdir(native(tree()).constData(), 0777) == 0 &&
           ::mkdir(native(mStage + QStringLiteral("/d")).constData(), 0700) == 0;
}

bool ZipStaging::commit(bool overwrite)
{
    if (mStage.isEmpty() || mCommitted)
        return false;
    if (!mExisted) {
        // If something has taken the destination's name since begin(), this fails rather than
        // replacing it.
        if (!renameNoReplace(tree(), mDestination))
            return false;
        mCommitted = true;
        return true;
    }
    if (!mergeFolder(QString(), overwrite, 0)) {
        rollBack();
        return false;
    }
    mSteps.clear();
    mCommitted = true;
    return true;
}

// A staged folder that the destination lacks moves in whole; one it has is merged entry by
// entry. Only a real folder or a regular file of the destination is ever touched.
bool ZipStaging::mergeFolder(const QString& relative, bool overwrite, int depth)
{
    if (depth > kMaxMergeDepth)
        return false;
    const QStringList names = QDir(tree() + relative)
                                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Name);
    for (const QString& name : names) {
        const QString child = relative + QLatin1Char('/') + name;
        const QString staged = tree() + child;
        const QString target = mDestination + child;
        struct stat ours {};
        struct stat theirs {};
        if (::lstat(native(staged).constData(), &ours) != 0)
            return false;
        // With /a in the destination but not /a/b, the staged /a/b moves in as one rename and one
        // step, whatever it holds. The -1 records that nothing was parked.
        if (::lstat(native(target).constData(), &theirs) != 0) {
            if (errno != ENOENT || !renameNoReplace(staged, target))
                return false;
            mSteps.append({child, -1, true});
            continue;
        }
        if (S_ISLNK(theirs.st_mode)) {
            qWarning() << "拒绝通过符号链接写入：" << target;
            return false;
        }
        if (S_ISDIR(ours.st_mode) != S_ISDIR(theirs.st_mode) || (!S_ISDIR(theirs.st_mode) && !S_ISREG(theirs.st_mode))) {
            qWarning() << "目标类型冲突：" << target;
            return false;
        }
        if (S_ISDIR(ours.st_mode)) {
            if (!mergeFolder(child, overwrite, depth + 1))
                return false;
            continue;
        }
        if (!overwrite)
            continue;
        // The destination's file is parked, not deleted, until the whole commit holds.
        const int number = mParkedCount++;
        if (!renamePath(target, parked(number)))
            return false;
        // Logged before the second rename with movedIn still false, so if that rename fails,
        // rollBack() only puts the parked file back.
        mSteps.append({child, number, false});
        if (!renamePath(staged, target))
            return false;
        mSteps.last().movedIn = true;
    }
    return true;
}

void ZipStaging::rollBack()
{
    for (int i = mSteps.size() - 1; i >= 0; --i) {
        const Step& step = mSteps.at(i);
        // The new item must leave first, as it occupies the name the parked original returns to.
        if (step.movedIn && !renamePath(mDestination + step.relative, tree() + step.relative))
            qWarning() << "无法撤回：" << mDestination + step.relative;
        if (step.displaced >= 0 && !renamePath(parked(step.displaced), mDestination + step.relative))
            qWarning() << "无法恢复原文件：" << mDestination + step.relative;
    }
    mSteps.clear();
}

} // namespace TRBase
