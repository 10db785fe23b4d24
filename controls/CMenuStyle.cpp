#include "CMenuStyle.h"

#include <QApplication>
#include <QStyleFactory>

namespace {

// Style-sheet styles are Qt's own wrappers: the application's is owned by the
// application, a widget's is reference-counted by the widgets that use it.
bool isStyleSheetStyle(const QStyle *style)
{
    return style->inherits("QStyleSheetStyle");
}

// The style the application draws with beneath its style sheet, if it has one.
QStyle *applicationBaseStyle()
{
    QStyle *style = QApplication::style();
    if (style && isStyleSheetStyle(style)) {
        // Setting an application style sheet hands the previous style to the wrapper as its child.
        if (auto *base = style->findChild<QStyle *>(QString(), Qt::FindDirectChildrenOnly))
            return base;
    }
    return style;
}

// A proxy owns its base style and becomes that style's proxy. A style that is
// shared (the application's, a style-sheet style, or one another object owns)
// must not be taken over, or deleting this proxy would leave it with a dangling
// proxy or delete it under its users; such a base is replaced by a private
// instance of the same kind. A style-sheet style stands for the style beneath
// it; for a widget's own style sheet that is not visible, so the application's
// base style is taken.
QStyle *ownBaseStyle(QStyle *style)
{
    if (!style)
        return nullptr;
    const bool styleSheet = isStyleSheetStyle(style);
    if (!styleSheet && style != QApplication::style() && !style->parent())
        return style;
    const QStyle *kind = styleSheet ? applicationBaseStyle() : style;
    QString key = kind ? kind->objectName() : QString();
    if (key.isEmpty()) {
        if (const QStyle *base = applicationBaseStyle())
            key = base->objectName();
    }
    return key.isEmpty() ? nullptr : QStyleFactory::create(key);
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
