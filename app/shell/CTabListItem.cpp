/*
 * Stores the single value that CTabListModel hands out as a row's label.
 */
#include "CTabListItem.h"

CTabListItem::CTabListItem(const QVariant &value)
    : m_value(value)
{
}

const QVariant &CTabListItem::value() const
{
    return m_value;
}

void CTabListItem::setValue(const QVariant &value)
{
    m_value = value;
}
