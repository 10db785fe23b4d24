/*
 * Treats separator rows apart from all others: sizeHint() makes them one pixel high and paint()
 * draws a line, while other rows go to the base class. Both rely on isSeparator().
 */
#include "CStyledItemDelegate.h"

#include <QAbstractItemView>
#include <QPainter>

CStyledItemDelegate::CStyledItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_separatorColor(QStringLiteral("#464857"))
{
}

bool CStyledItemDelegate::isSeparator(const QModelIndex &index) const
{
    if (!index.model())
        return false;
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

void CStyledItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    if (!isSeparator(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect r = option.rect;
    int right = r.right();
    // The line spans the viewport rather than the item: left 0 and a 200 px viewport give right =
    // 199.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        right = r.left() + view->viewport()->width() - 1;
    const int y = r.top() + (r.bottom() - r.top() + 1) / 2;
    painter->save();
    painter->setPen(m_separatorColor);
    painter->drawLine(r.left(), y, right, y);
    painter->restore();
}

QSize CStyledItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Width 1 keeps a separator from widening the view.
    if (isSeparator(index))
        return QSize(1, 1);
    return QStyledItemDelegate::sizeHint(option, index);
}
