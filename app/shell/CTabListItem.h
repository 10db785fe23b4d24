#pragma once

#include <QVariant>

// One row of the tab list: the tab's label.
class CTabListItem
{
public:
    explicit CTabListItem(const QVariant &value = QVariant());

    const QVariant &value() const;
    void setValue(const QVariant &value);

private:
    QVariant m_value;
};
