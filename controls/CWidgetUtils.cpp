/*
 * Collects stateless helpers for thin line labels, style refreshes, tool-tip wrapping, screen
 * geometry and screen grabs. The line makers share makeLine(). The coordinate mappings and grabs
 * all use GetDpiScale(), a single factor taken from the primary screen, even for other screens.
 * Bad screen indexes give empty results instead of errors.
 */
#include "CWidgetUtils.h"

#include <QVariant>
#include <QApplication>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

#include <cmath>

namespace {

// The shared object name lets one style-sheet rule cover every line made here.
QLabel *makeLine(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("label_line"));
    return label;
}

} // namespace

QLabel *CWidgetUtils::CreateHLine(QWidget *parent)
{
    QLabel *label = makeLine(parent);
    label->setFixedHeight(1);
    return label;
}

QLabel *CWidgetUtils::CreateVLine(QWidget *parent)
{
    QLabel *label = makeLine(parent);
    label->setFixedWidth(1);
    return label;
}

QLabel *CWidgetUtils::CreateVLine(QWidget *parent, int height)
{
    QLabel *label = makeLine(parent);
    label->setFixedSize(1, height);
    return label;
}

// A width or height of 0 or less leaves that dimension unfixed, for the layout to decide.
QLabel *CWidgetUtils::CreateLine(QWidget *parent, int width, int height)
{
    QLabel *label = makeLine(parent);
    if (width > 0)
        label->setFixedWidth(width);
    if (height > 0)
        label->setFixedHeight(height);
    return label;
}

// Replaces the label's whole style sheet. The selector text is put directly after "QLabel", so it
// must carry its own "#" or "[...]".
void CWidgetUtils::UpdateLabelStyle(QLabel *label, const QString &selector, const QString &background)
{
    if (!label)
        return;
    // One multi-argument arg(): a "%2" inside the selector must not be replaced again.
    label->setStyleSheet(QStringLiteral("QLabel%1{border-radius: 2px;border: 1px solid #808080;background: %2;}")
                             .arg(selector, background));
}

void CWidgetUtils::RefreshStyle(QWidget *widget, const char *name, QVariant value)
{
    if (!widget)
        return;
    widget->setProperty(name, value);
    // The widget's own style is the application's unless the widget has a style
    // sheet of its own, whose rules only that style re-reads.
    QStyle *style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

// Breaks the text into lines of at most width pixels in the tool-tip font, preferring spaces. Each
// pass measures growing prefixes, cuts one line off and goes on with the rest. Empty text comes
// back empty.
QString CWidgetUtils::ToolTipWrap(QString text, int width)
{
    const QFontMetrics metrics(QToolTip::font());
    QString result;
    QString rest = std::move(text);
    while (true) {
        // The first prefix that is too wide; the one before it is the longest that fits.
        int breakPos = -1;
        // Starting at 2 makes breakPos at least 1, so each pass takes a character even when width
        // is tiny and the loop ends.
        for (int k = 2; k <= rest.size() + 1; ++k) {
            if (metrics.horizontalAdvance(rest.left(k)) > width) {
                breakPos = k - 1;
                break;
            }
        }
        if (breakPos < 0) {
            result += rest;
            return result;
        }

        QString line;
        // The search includes the first character that didn't fit, as a space there can be
        // dropped. For "hello world" with breakPos 5 the space at 5 gives "hello" and "world". A
        // space at 0 is not used, since it would give an empty line.
        const int space = rest.lastIndexOf(QLatin1Char(' '), breakPos);
        if (space > 0) {
            line = rest.left(space);
            rest = rest.mid(space + 1);
        } else {
            line = rest.left(breakPos);
            rest = rest.mid(breakPos);
        }
        result += line;
        result += QLatin1Char('\n');
        // A rest with no more characters than the line just cut is taken as the last line without
        // measuring it.
        if (line.size() >= rest.size()) {
            result += rest;
            return result;
        }
    }
}

bool CWidgetUtils::RegisterShortcuts(unsigned long long, int, const QString &)
{
    return true;
}

// Computed on the first call and kept for the life of the process, so later screen changes are not
// seen. Without a primary screen at that moment it stays 1.0.
double CWidgetUtils::GetDpiScale()
{
    static const double scale = []() {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->devicePixelRatio() : 1.0;
    }();
    return scale;
}

// Positions are rounded but sizes cut down: at scale 1.5, left 3 becomes 5 (from 4.5) and width 5
// becomes 7 (from 7.5).
QRect CWidgetUtils::ScaledRect(const QRect &rect, double scale)
{
    return QRect(static_cast<int>(std::lround(rect.left() * scale)),
                 static_cast<int>(std::lround(rect.top() * scale)),
                 static_cast<int>(rect.width() * scale),
                 static_cast<int>(rect.height() * scale));
}

QRect CWidgetUtils::GetScreenGeometry(int index, bool available)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return QRect(0, 0, 0, 0);
    const QScreen *screen = screens.at(index);
    return available ? screen->availableGeometry() : screen->geometry();
}

QRect CWidgetUtils::GetAllScreenGeometry(bool available)
{
    // A null rectangle is ignored by united(), so the origin is not pulled into the result.
    QRect all(0, 0, 0, 0);
    for (const QScreen *screen : QGuiApplication::screens())
        all = all.united(available ? screen->availableGeometry() : screen->geometry());
    return all;
}

// Makes the point relative to the top left of all screens, then replaces its screen's origin by
// that origin divided by the scale. At scale 1.5, with screens at x = 0 and 1920, x = 2000 becomes
// 2000 + (1280 - 1920) = 1360. A point on no screen only gets the first step.
QPoint CWidgetUtils::MapToParent(const QPoint &point)
{
    const double scale = GetDpiScale();
    const QRect all = GetAllScreenGeometry(false);
    QPoint result = point - all.topLeft();
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        if (g.contains(point)) {
            result += QPoint(static_cast<int>(g.x() / scale) - g.x(), static_cast<int>(g.y() / scale) - g.y());
            break;
        }
    }
    return result;
}

QPoint CWidgetUtils::MapToGlobal(const QPoint &point, bool &found)
{
    found = false;
    const double scale = GetDpiScale();
    const QRect all = GetAllScreenGeometry(false);
    QPoint result = point + all.topLeft();
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const int sx = static_cast<int>(g.x() / scale);
        const int sy = static_cast<int>(g.y() / scale);
        // Only the origin is divided by the scale, the size is not. The first screen in list order
        // that holds the point decides; if none does, found stays false and the result is just the
        // offset point.
        if (QRect(QPoint(sx, sy), g.size()).contains(result)) {
            result += QPoint(g.x() - sx, g.y() - sy);
            found = true;
            break;
        }
    }
    return result;
}

// Ends the widget's hover look even if the pointer is still over it: clears the under-mouse flag
// and delivers a leave event at once.
void CWidgetUtils::AnimateHover(QWidget *widget)
{
    if (!widget)
        return;
    widget->setAttribute(Qt::WA_UnderMouse, false);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(40, 40), QPointF(0, 0), Qt::NoModifier);
    QApplication::sendEvent(widget, &leave);
}

QPixmap CWidgetUtils::GrabScreenPixMap(int index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return QPixmap();
    QScreen *screen = screens.at(index);
    const double scale = GetDpiScale();
    const QRect g = screen->geometry();
    // The shot is stretched to this size: a 1920x1080 screen at scale 1.5 gives 2880x1620.
    QPixmap pixmap(qRound(g.width() * scale), qRound(g.height() * scale));
    if (pixmap.isNull())
        return pixmap;
    pixmap.fill(Qt::transparent);
    const QPixmap shot = screen->grabWindow(0, g.x(), g.y(), g.width(), g.height());
    QPainter painter(&pixmap);
    painter.drawPixmap(QRect(0, 0, pixmap.width(), pixmap.height()), shot, shot.rect());
    // Painting must end before the pixmap is returned, because the painter's destructor would run
    // only after that.
    painter.end();
    return pixmap;
}

QPixmap CWidgetUtils::GrabAllScreenPixMap()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const double scale = GetDpiScale();
    QRect area;
    for (const QScreen *screen : screens) {
        const QRect g = screen->geometry();
        // Origins stay as they are and only sizes are scaled.
        area = area.united(QRect(g.topLeft(), QSize(static_cast<int>(g.width() * scale),
                                                    static_cast<int>(g.height() * scale))));
    }
    QPixmap pixmap(area.size());
    if (pixmap.isNull())
        return pixmap;
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (QScreen *screen : screens) {
        const QRect g = screen->geometry();
        const QPixmap shot = screen->grabWindow(0, 0, 0, -1, -1);
        // Offsets count from the joined area's corner, so a screen at x = -1920 that is leftmost
        // lands at 0.
        painter.drawPixmap(g.x() - area.x(), g.y() - area.y(), shot.width(), shot.height(), shot);
    }
    painter.end();
    return pixmap;
}
