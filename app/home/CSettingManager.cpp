#include "CSettingManager.h"

#include <QSettings>

CSettingManager *CSettingManager::getInstance(QObject *parent)
{
    static CSettingManager *instance = new CSettingManager(Folders(), parent);
    return instance;
}

CSettingManager::CSettingManager(const Folders &folders, QObject *parent) : QObject(parent), m_folders(folders) {}

CSettingManager::~CSettingManager() = default;

bool CSettingManager::IsDefaultViewer()
{
    return false;
}

void CSettingManager::SetDefaultViewer(bool) {}

bool CSettingManager::ShouldQuitOnAllWidowsClosed()
{
    return false;
}

void CSettingManager::UpdateSettingOption() {}
void CSettingManager::SetCommentOption(QMap<QString, QVariant> const &) {}

QVariant CSettingManager::GetRecordValue(const QString &)
{
    return QVariant();
}

void CSettingManager::SetRecordValue(const QString &, const QVariant &) {}

bool CSettingManager::IsPrivateEnable()
{
    return false;
}

void CSettingManager::SetPrivateEnable(bool) {}

QVariantMap CSettingManager::GetMenuOption()
{
    return QVariantMap();
}

void CSettingManager::SetMenuOption(QMap<QString, QVariant> const &) {}

QString CSettingManager::GetBlankDocName(const QString &) const
{
    return QString();
}

QSizeF CSettingManager::GetBlankPageSize() const
{
    return QSizeF();
}

const QList<CSettingManager::PaperSize> &CSettingManager::PaperSizes()
{
    static const QList<PaperSize> sizes;
    return sizes;
}

QString CSettingManager::NewDocDirPath() const
{
    return m_newDocDir;
}

void CSettingManager::InstallSysMenu() {}
void CSettingManager::InstallHelper() {}
void CSettingManager::UninstallSysMenu() {}
void CSettingManager::UninstallHelper() {}

void CSettingManager::InitSetting() {}
void CSettingManager::InitNormalSetting() {}
void CSettingManager::InitCommentSetting() {}
void CSettingManager::GetDefaultSetting(QMap<QString, QVariant> &) {}
void CSettingManager::ReadDefaultSetting(const QString &, QSettings &, QMap<QString, QVariant> &) {}
void CSettingManager::ReadItemSetting(const QString &, QSettings &, QMap<QString, QVariant> &,
                                      QMap<QString, QVariant> const &)
{
}
void CSettingManager::WriteItemSetting(const QString &, QSettings &, QMap<QString, QVariant> const &) {}

QString CSettingManager::SettingFilePath() const
{
    return QString();
}

void CSettingManager::EnsureSettingFile() {}
void CSettingManager::ResetNewDocFolder() {}
