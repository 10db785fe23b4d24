#include "HomePage.h"

#include "CRecentManager.h"

HomePage::HomePage(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
}

HomePage::~HomePage() = default;

void HomePage::RemoveRecentRecord(const QString &path)
{
    CRecentManager *recent = CRecentManager::getInstance();
    const int index = recent->GetIndexByFilePath(path);
    if (index >= 0)
        recent->RemoveRecentItem(index);
}

QStringList HomePage::GetRecentFileList()
{
    CRecentManager *recent = CRecentManager::getInstance();
    QStringList paths;
    const int count = recent->GetRecentCount();
    for (int i = 0; i < count && paths.size() < 10; ++i)
        paths << recent->GetRecentInfoByIndex(i).value("path").toString();
    return paths;
}
