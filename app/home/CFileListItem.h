#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// One row of the recent-file list: the entry's map as the store delivers it, loaded when
// first asked for and marked stale when the store reports a change.
struct CFileListItem
{
    void modifyUserData(const QString &key, const QVariant &value);

    QVariantMap userData;
    bool current = false;
};
