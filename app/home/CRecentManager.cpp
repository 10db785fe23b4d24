/*
 * Keeps the recent-file list in memory as a JSON array, with a copy in recentfiles.json and
 * thumbnails in a folder beside it. The constructor reads the file once; after that each editing
 * method changes the array, announces the change and writes the whole list back. Entries are
 * addressed by position, with new ones at 0, and paths are turned into positions by comparing
 * canonical paths. The array is updated before a signal goes out, because a listener may read the
 * entry back while the signal is delivered.
 */
#include "CRecentManager.h"

#include "CFileUtils.h"
#include "MainBox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Most of these strings are keys both in the saved file and in the maps handed out, so changing
// one loses that value from lists already saved.
const QString kPin = QStringLiteral("pin");
const QString kPinTime = QStringLiteral("pinTime");
const QString kCount = QStringLiteral("count");
const QString kFileSize = QStringLiteral("fileSize");
const QString kOpenTime = QStringLiteral("openTime");
const QString kPath = QStringLiteral("path");
const QString kPageIndex = QStringLiteral("pageIndex");
const QString kZoom = QStringLiteral("zoom");
const QString kDisplayMode = QStringLiteral("displayMode");
const QString kHasPassword = QStringLiteral("hasPassword");
const QString kLeftSide = QStringLiteral("leftSide");
const QString kLeftSideIndex = QStringLiteral("leftSideIndex");
const QString kRightSide = QStringLiteral("rightSide");
const QString kRightSideIndex = QStringLiteral("rightSideIndex");

// A list file far beyond any real history is not read into memory.
constexpr qint64 kMaxListBytes = 64 * 1024 * 1024;

enum class ViewType { Int, Float, Bool };

struct ViewKey
{
    // Only a reference is held, so the key must live as long as the table, as the constants above
    // do.
    const QString &key;
    ViewType type;
};

// The view-state keys in the order they are stored.
const ViewKey kViewKeys[] = {
    {kPageIndex, ViewType::Int},     {kZoom, ViewType::Float},         {kDisplayMode, ViewType::Int},
    {kHasPassword, ViewType::Bool},  {kLeftSide, ViewType::Bool},      {kLeftSideIndex, ViewType::Int},
    {kRightSide, ViewType::Bool},    {kRightSideIndex, ViewType::Int},
};

QJsonValue ViewValue(const QVariant &value, ViewType type)
{
    // A value that was not given converts to 0, 0.0 or false.
    switch (type) {
    case ViewType::Int:
        return value.toInt();
    case ViewType::Float:
        // The detour through float limits the stored precision: 33.3 is saved as about 33.2999992.
        return double(value.toFloat());
    case ViewType::Bool:
        break;
    }
    return value.toBool();
}

// Seconds since the epoch, cut to 32 bits as the file has always held them.
int NowSeconds()
{
    // Times up to 2147483647 pass unchanged; one second later the result would wrap to
    // -2147483648.
    return static_cast<int>(static_cast<quint32>(QDateTime::currentSecsSinceEpoch()));
}

} // namespace

QString formatFilePath(const QString &filePath)
{
    // The document widget names the thumbnails it writes; one rule serves both sides.
    return MainBox::ThumbnailFileName(filePath);
}

CRecentManager *CRecentManager::getInstance(QObject *parent)
{
    // Only the first call creates the store, so a parent passed later has no effect.
    static CRecentManager *instance = new CRecentManager(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recent"), parent);
    return instance;
}

// The thumbnail folder keeps its closing slash because file names are appended to it directly.
CRecentManager::CRecentManager(const QString &recentDir, QObject *parent)
    : QObject(parent),
      m_recentDir(recentDir),
      m_thumbDir(recentDir + QStringLiteral("/thumb/")),
      m_filePath(recentDir + QStringLiteral("/recentfiles.json"))
{
    ReadRecentConf();
}

CRecentManager::~CRecentManager() = default;

int CRecentManager::GetRecentCount()
{
    return m_items.size();
}

int CRecentManager::GetIndexByFilePath(const QString &filePath)
{
    // A file that does not exist has no canonical path and matches nothing.
    const QString wanted = QFileInfo(filePath).canonicalFilePath();
    if (wanted.isEmpty())
        return -1;
    // Canonical paths resolve links and dot segments, so a link and its target count as one entry.
    // Every comparison asks the file system, and the first match wins.
    for (int i = 0, n = m_items.size(); i < n; ++i) {
        const QString path = m_items.at(i).toObject().value(kPath).toString();
        if (!path.isEmpty() && QFileInfo(path).canonicalFilePath() == wanted)
            return i;
    }
    return -1;
}

QVariantMap CRecentManager::GetRecentInfoByIndex(int nIndex)
{
    // This also serves GetRecentInfoByPath(), which passes -1 for an unknown file and so returns
    // an empty map.
    if (nIndex < 0 || nIndex >= m_items.size())
        return QVariantMap();
    const QJsonObject item = m_items.at(nIndex).toObject();
    const QString path = item.value(kPath).toString();
    const QFileInfo file(path);
    const int openTime = item.value(kOpenTime).toInt(0);

    QImage thumbnail;
    if (!path.isEmpty()) {
        // The picture is read from disk on each call, which makes this costly to repeat. A missing
        // or unreadable thumbnail leaves a null image in the map.
        QImageReader reader(m_thumbDir + formatFilePath(path));
        // The format is taken from the content, so the suffix of the thumbnail's name does not
        // matter.
        reader.setDecideFormatFromContent(true);
        thumbnail = reader.read();
    }

    QVariantMap info;
    // Both pin values leave as a QJsonValue inside the QVariant, without a default for a missing
    // key.
    info.insert(kPin, QVariant::fromValue(item.value(kPin)));
    info.insert(kPinTime, QVariant::fromValue(item.value(kPinTime)));
    info.insert(kPath, path);
    // Only the last suffix is cut: report.v2.pdf is shown as report.v2.
    info.insert(QStringLiteral("fileName"), file.completeBaseName());
    // The size is taken from the disk now, not from the saved value, and a missing file counts as
    // 0.
    info.insert(kFileSize, TRBase::CFileUtils::FormatFileSize(file.exists() ? file.size() : 0));
    info.insert(kOpenTime, openTime);
    info.insert(QStringLiteral("timeString"), TRBase::CFileUtils::FormatOpenTime(openTime));
    info.insert(QStringLiteral("thumbnail"), thumbnail);
    // The fallbacks from here on apply when an entry lacks the key or holds another JSON type, for
    // example a zoom of 100 where none was saved.
    info.insert(kPageIndex, item.value(kPageIndex).toInt(0));
    info.insert(kZoom, float(item.value(kZoom).toDouble(100.0)));
    info.insert(kDisplayMode, item.value(kDisplayMode).toInt(1));
    info.insert(kHasPassword, item.value(kHasPassword).toBool(false));
    info.insert(kLeftSide, item.value(kLeftSide).toBool(true));
    info.insert(kLeftSideIndex, item.value(kLeftSideIndex).toInt(0));
    info.insert(kRightSide, item.value(kRightSide).toBool(true));
    info.insert(kRightSideIndex, item.value(kRightSideIndex).toInt(-1));
    return info;
}

QVariantMap CRecentManager::GetRecentInfoByPath(const QString &filePath)
{
    return GetRecentInfoByIndex(GetIndexByFilePath(filePath));
}

void CRecentManager::AddRecentItem(const QString &filePath, QMap<QString, QVariant> const &viewState)
{
    const int index = GetIndexByFilePath(filePath);
    if (index >= 0) {
        // Opened again, perhaps through another path: only the time changes.
        QJsonObject item = m_items.at(index).toObject();
        // The entry keeps its position, so the row numbers of listeners still fit.
        item.insert(kOpenTime, NowSeconds());
        m_items.replace(index, item);
        emit SignalRecentItemChanged(index, QString());
        WriteRecentConf();
        return;
    }

    QJsonObject item;
    item.insert(kPin, false);
    item.insert(kPinTime, 0);
    item.insert(kCount, 0);
    // JSON numbers are doubles, which hold sizes exactly up to 2^53 bytes.
    item.insert(kFileSize, double(QFileInfo(filePath).size()));
    item.insert(kOpenTime, NowSeconds());
    item.insert(kPath, filePath);
    for (const ViewKey &view : kViewKeys)
        item.insert(view.key, ViewValue(viewState.value(view.key), view.type));
    // All other entries move up by one position. The signal below must follow at once, so that
    // listeners insert their row 0 before any other position is used.
    m_items.prepend(item);
    emit SignalRecentItemAdded(0, filePath);
    WriteRecentConf();
}

void CRecentManager::UpdateRecentItem(const QString &filePath, QMap<QString, QVariant> const &viewState)
{
    const int index = GetIndexByFilePath(filePath);
    // A file that is not in the list is ignored here, never added.
    if (index < 0)
        return;
    QJsonObject item = m_items.at(index).toObject();
    for (const ViewKey &view : kViewKeys) {
        const QVariant value = viewState.value(view.key);
        // Values not given keep what was saved, unlike in AddRecentItem(): a state holding only a
        // zoom of 150 changes the zoom and leaves the page alone.
        if (!value.isNull())
            item.insert(view.key, ViewValue(value, view.type));
    }
    m_items.replace(index, item);
    emit SignalRecentItemChanged(index, QString());
    WriteRecentConf();
}

void CRecentManager::FirstThumbRendered(const QString &filePath, bool hasPassword)
{
    const int index = GetIndexByFilePath(filePath);
    if (index < 0)
        return;
    QJsonObject item = m_items.at(index).toObject();
    item.insert(kHasPassword, hasPassword);
    m_items.replace(index, item);
    emit SignalRecentItemChanged(index, QString());
    // Written now: a protected document must not show its picture after a quick exit.
    WriteRecentConf();
}

void CRecentManager::PinRecentItem(int nIndex, bool pin)
{
    if (nIndex < 0 || nIndex >= m_items.size())
        return;
    QJsonObject item = m_items.at(nIndex).toObject();
    item.insert(kPin, pin);
    // The time is renewed by unpinning as well, so it marks the last change of the pin.
    item.insert(kPinTime, NowSeconds());
    m_items.replace(nIndex, item);
    emit SignalRecentItemChanged(nIndex, QString());
    WriteRecentConf();
}

void CRecentManager::RenameRecentItemData(int nIndex, const QString &newPath)
{
    // The overload that takes paths relies on this test when it finds no entry and passes -1.
    if (nIndex < 0 || nIndex >= m_items.size())
        return;
    QJsonObject item = m_items.at(nIndex).toObject();
    // Kept before the entry changes, because the thumbnail's present name is derived from the old
    // path.
    const QString oldPath = item.value(kPath).toString();
    item.insert(kPath, newPath);
    m_items.replace(nIndex, item);
    // QFile::rename never replaces an existing file.
    QFile::rename(m_thumbDir + formatFilePath(oldPath), m_thumbDir + formatFilePath(newPath));
    // Sent after the thumbnail has moved, since a listener that reloads the entry looks for the
    // picture under the new path's name.
    emit SignalRecentItemChanged(nIndex, QString());
    WriteRecentConf();
}

void CRecentManager::RenameRecentItemData(const QString &oldPath, const QString &newPath)
{
    int index = GetIndexByFilePath(oldPath);
    // The rename is reported after the file moved, so the old path names no file any more:
    // the entry is then the one that holds that path.
    const QString wanted = QDir::cleanPath(oldPath);
    // The loop is skipped when the canonical search succeeded and stops at the first hit. Cleaning
    // makes /docs/a/../b.pdf equal to /docs/b.pdf without touching the disk. An empty old path is
    // excluded because it would match an entry that has no path.
    for (int i = 0, n = m_items.size(); index < 0 && !oldPath.isEmpty() && i < n; ++i) {
        if (QDir::cleanPath(m_items.at(i).toObject().value(kPath).toString()) == wanted)
            index = i;
    }
    RenameRecentItemData(index, newPath);
}

void CRecentManager::RemoveRecentItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_items.size())
        return;
    // Read before the removal, as both the signal and the thumbnail's name need it.
    const QString path = m_items.at(nIndex).toObject().value(kPath).toString();
    m_items.removeAt(nIndex);
    // The position is the one the entry had before removal, which is the row a mirroring model
    // still has to drop.
    emit SignalRecentItemDeleted(nIndex, path);
    if (!path.isEmpty())
        QFile::remove(m_thumbDir + formatFilePath(path));
    WriteRecentConf();
}

void CRecentManager::RemoveAllRecentItem()
{
    m_items = QJsonArray();
    // The empty list is saved before the pictures go, so an interruption between the two leaves
    // stray pictures, not entries without them.
    WriteRecentConf();
    TRBase::CFileUtils::DeleteDirPath(m_thumbDir);
    // The folder is made again at once, so that new thumbnails have a place to go.
    TRBase::CFileUtils::MakeDirPath(m_thumbDir);
    emit SignalRecentRemoveAll();
}

void CRecentManager::ReadRecentConf()
{
    TRBase::CFileUtils::MakeDirPath(m_thumbDir);
    m_items = QJsonArray();
    QFile file(m_filePath);
    // A missing file, as on a first start, simply leaves the list empty.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxListBytes)
        return;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse error keeps the list empty, and so does a document whose top level is not an array.
    if (error.error == QJsonParseError::NoError)
        m_items = document.array();
}

void CRecentManager::WriteRecentConf()
{
    TRBase::CFileUtils::MakeDirPath(m_thumbDir);
    // The whole list goes to a new file that replaces the old one only when complete.
    QSaveFile file(m_filePath);
    // On failure the list in memory stays complete, and the next successful write saves all of it.
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(m_items).toJson(QJsonDocument::Indented));
    // Without commit() the new file is discarded. If an earlier write failed, commit() fails too
    // and the old list stays in place.
    file.commit();
}

QString CRecentManager::ThumbDirPath() const
{
    return m_thumbDir;
}
