#pragma once

#include "TRControlGlobal.h"

#include <QColor>
#include <QStyledItemDelegate>

// Item delegate that draws separator rows (accessible description "separator",
// as QComboBox::insertSeparator makes them) as one thin line across the view.
class TRCONTROL_EXPORT CStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CStyledItemDelegate(QObject *parent = nullptr);

    bool isSeparator(const QModelIndex &index) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QColor m_separatorColor;
};
