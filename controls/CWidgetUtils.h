/*
 * Declares a purely static toolbox for widgets and screens that can't be instantiated.
 */
#pragma once

#include "TRControlGlobal.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>

class QLabel;
class QWidget;

// Static helpers shared by the application's widgets.
class TRCONTROL_EXPORT CWidgetUtils
{
public:
    CWidgetUtils() = delete;

    // The line labels belong to the given parent; with a null parent the caller owns them.
    static QLabel *CreateHLine(QWidget *parent);
    static QLabel *CreateVLine(QWidget *parent);
    static QLabel *CreateVLine(QWidget *parent, int height);
    static QLabel *CreateLine(QWidget *parent, int width, int height);

    static void UpdateLabelStyle(QLabel *label, const QString &selector, const QString &background);

    // Sets a dynamic property and re-polishes, so that style-sheet rules on it apply at once.
    static void RefreshStyle(QWidget *widget, const char *name, QVariant value);

    // Returns the text with line breaks inserted; width is in pixels of the tool-tip font.
    static QString ToolTipWrap(QString text, int width);

    static bool RegisterShortcuts(unsigned long long id, int key, const QString &name);

    static double GetDpiScale();
    static QRect ScaledRect(const QRect &rect, double scale);

    // With available set, space taken by task bars and the like is left out.
    static QRect GetScreenGeometry(int index, bool available);
    static QRect GetAllScreenGeometry(bool available);
    static QPoint MapToParent(const QPoint &point);
    // Check found before relying on the result; it is false when no screen matched.
    static QPoint MapToGlobal(const QPoint &point, bool &found);

    static void AnimateHover(QWidget *widget);

    static QPixmap GrabScreenPixMap(int index);
    static QPixmap GrabAllScreenPixMap();
};
