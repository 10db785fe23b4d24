#pragma once

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The thumbnail file name of a document path: a readable form of the path and a short hash
// of the whole path, so that two paths never share a thumbnail. The document widget writes
// its thumbnails under the same name.
QString formatFilePath(const QString &filePath);

// The recently opened documents with the view state each had when it closed, mirrored in
// <data>/recent/recentfiles.json; their thumbnails lie in <data>/recent/thumb/. Index 0 is
// the entry added last.
class CRecentManager : public QObject
{
    Q_OBJECT
public:
    static CRecentManager *getInstance(QObject *parent = nullptr);

    // A store over <recentDir>/recentfiles.json and <recentDir>/thumb/; loads the file.
    explicit CRecentManager(const QString &recentDir, QObject *parent = nullptr);
    ~CRecentManager() override;

    int GetRecentCount();
    int GetIndexByFilePath(const QString &filePath);
    QVariantMap GetRecentInfoByIndex(int nIndex);
    QVariantMap GetRecentInfoByPath(const QString &filePath);

    void AddRecentItem(const QString &filePath, QMap<QString, QVariant> const &viewState);
    void UpdateRecentItem(const QString &filePath, QMap<QString, QVariant> const &viewState);
    void FirstThumbRendered(const QString &filePath, bool hasPassword);
    void PinRecentItem(int nIndex, bool pin);
    void RenameRecentItemData(int nIndex, const QString &newPath);
    void RenameRecentItemData(const QString &oldPath, const QString &newPath);
    void RemoveRecentItem(int nIndex);
    void RemoveAllRecentItem();

    void ReadRecentConf();
    void WriteRecentConf();

    // The folder of the thumbnails, with its trailing slash.
    QString ThumbDirPath() const;

signals:
    void SignalRecentItemAdded(int nIndex, const QString &filePath);
    void SignalRecentItemDeleted(int nIndex, const QString &filePath);
    void SignalRecentItemChanged(int nIndex, const QString &filePath);
    void SignalRecentRemoveAll();

private:
    QString m_recentDir;
    QString m_thumbDir;
    QString m_filePath;
    QJsonArray m_items;
};
