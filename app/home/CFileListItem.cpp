/*
 * Sets one key of a row's cached map, replacing any earlier value.
 */
#include "CFileListItem.h"

void CFileListItem::modifyUserData(const QString &key, const QVariant &value)
{
    userData.insert(key, value);
}
