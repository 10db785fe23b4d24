#pragma once

#include "KLToolsGlobal.h"

#include <QListWidgetItem>

// A row of a ToolListWidget, compared by the list's sort key.
class KLTOOLS_EXPORT ToolListItem : public QListWidgetItem
{
public:
    explicit ToolListItem(QListWidget *list = nullptr);

    bool operator<(const QListWidgetItem &other) const override;
};
