#pragma once

#include "CRecentManager.h"
#include "HomeTestSupport.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

namespace hometest {

// One recent entry of a fixture: its document is made unless missing is set.
struct RecentEntry
{
    QString name;
    bool pin = false;
    int pinTime = 0;
    int openTime = 0;
    bool hasPassword = false;
    bool missing = false;
};

// Documents in a private folder, listed in a recent-files store (by default the process's
// own store, reloaded from the written list).
class RecentFixture
{
public:
    RecentFixture() { QDir().mkpath(m_docs.path()); }

    QString Doc(const QString &name) const { return m_docs.path() + QLatin1Char('/') + name + QStringLiteral(".pdf"); }

    // Writes the list in the given order (index 0 first) and loads it into the store.
    void Load(const QVector<RecentEntry> &entries, CRecentManager *store = CRecentManager::getInstance())
    {
        QJsonArray items;
        for (const RecentEntry &entry : entries) {
            const QString path = Doc(entry.name);
            if (!entry.missing)
                WriteAll(path, "%PDF-1.4\n%%EOF\n");
            QJsonObject item;
            item.insert(QStringLiteral("path"), path);
            item.insert(QStringLiteral("pin"), entry.pin);
            item.insert(QStringLiteral("pinTime"), entry.pinTime);
            item.insert(QStringLiteral("openTime"), entry.openTime);
            item.insert(QStringLiteral("hasPassword"), entry.hasPassword);
            items.append(item);
        }
        QDir thumbs(store->ThumbDirPath());
        thumbs.cdUp();
        WriteAll(thumbs.filePath(QStringLiteral("recentfiles.json")), QJsonDocument(items).toJson());
        store->ReadRecentConf();
    }

    // A thumbnail of one colour for an entry's document.
    void Thumb(const QString &name, const QColor &colour, CRecentManager *store = CRecentManager::getInstance()) const
    {
        QImage image(60, 80, QImage::Format_RGB32);
        image.fill(colour);
        QDir().mkpath(store->ThumbDirPath());
        image.save(store->ThumbDirPath() + formatFilePath(Doc(name)), "PNG");
    }

private:
    QTemporaryDir m_docs;
};

// The file names of a list of paths, for readable comparisons.
inline QStringList Names(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).completeBaseName();
    return names;
}

} // namespace hometest
