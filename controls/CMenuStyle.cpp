#include "CMenuStyle.h"

#include <QApplication>
#include <QStyleFactory>

namespace {

// A proxy owns its base style and becomes that style's proxy. A style that is
// shared (the application's, or one another object owns) must not be taken
// over, or deleting this proxy would leave it with a dangling proxy or delete
// it; such a base is replaced by a private instance of the same kind.
QStyle *ownBaseStyle(QStyle *style)
{
    if (!style)
        return nullptr;
    if (style != QApplication::style() && !style->parent())
        return style;
    QString key = style->objectName();
    if (key.isEmpty())
        key = QApplication::style()->objectName();
    return QStyleFactory::create(key);
}

} // namespace

CMenuStyle::CMenuStyle(QStyle *style)
    : QProxyStyle(ownBaseStyle(style))
{
}

int CMenuStyle::pixelMetric(QStyle::PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == QStyle::PM_SmallIconSize)
        return 16;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
