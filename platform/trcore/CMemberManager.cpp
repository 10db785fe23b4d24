#include "CMemberManager.h"

#include <QPointer>

CMemberManager::CMemberManager(QObject *parent)
    : QObject(parent)
{
}

CMemberManager *CMemberManager::getInstance(QObject *parent)
{
    // A parent may delete the instance; the next call makes a new one.
    static QPointer<CMemberManager> instance;
    if (!instance)
        instance = new CMemberManager(parent);
    return instance;
}

bool CMemberManager::IsLogin() const
{
    return !m_email.isEmpty();
}

QString CMemberManager::GetMemberEmail() const
{
    return m_email;
}
