#include "CRecentManager.h"

QString formatFilePath(const QString &filePath)
{
    return filePath;
}

CRecentManager *CRecentManager::getInstance(QObject *parent)
{
    static CRecentManager *instance = new CRecentManager(QString(), parent);
    return instance;
}

CRecentManager::CRecentManager(const QString &recentDir, QObject *parent) : QObject(parent), m_recentDir(recentDir) {}

CRecentManager::~CRecentManager() = default;

int CRecentManager::GetRecentCount()
{
    return m_items.size();
}

int CRecentManager::GetIndexByFilePath(const QString &)
{
    return -1;
}

QVariantMap CRecentManager::GetRecentInfoByIndex(int)
{
    return QVariantMap();
}

QVariantMap CRecentManager::GetRecentInfoByPath(const QString &)
{
    return QVariantMap();
}

void CRecentManager::AddRecentItem(const QString &, QMap<QString, QVariant> const &) {}
void CRecentManager::UpdateRecentItem(const QString &, QMap<QString, QVariant> const &) {}
void CRecentManager::FirstThumbRendered(const QString &, bool) {}
void CRecentManager::PinRecentItem(int, bool) {}
void CRecentManager::RenameRecentItemData(int, const QString &) {}
void CRecentManager::RenameRecentItemData(const QString &, const QString &) {}
void CRecentManager::RemoveRecentItem(int) {}
void CRecentManager::RemoveAllRecentItem() {}
void CRecentManager::ReadRecentConf() {}
void CRecentManager::WriteRecentConf() {}

QString CRecentManager::ThumbDirPath() const
{
    return m_thumbDir;
}
