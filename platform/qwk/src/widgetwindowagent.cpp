/*
 * Watches two objects through one event filter: the host widget and its native QWindow. Host
 * events keep the filter attached to the current QWindow and turn a left press in the band into a
 * resize; window events set the pointer shape. Both paths ask edgesAt() which edges a point
 * belongs to, so the band is defined in one place. setup() must come first, since without a host
 * no point lies on an edge.
 */
#include "QWKWidgets/widgetwindowagent.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace QWK {

namespace {

// Expects at least one edge; with none it would return the vertical cursor, which is why
// updateCursor() tests the edges first.
Qt::CursorShape cursorForEdges(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top left and bottom right lie on the falling diagonal, the other two corners on the
        // rising one.
        const bool falling = (edges == (Qt::LeftEdge | Qt::TopEdge))
                             || (edges == (Qt::RightEdge | Qt::BottomEdge));
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

WidgetWindowAgent::WidgetWindowAgent(QObject *parent)
    : QObject(parent)
{
}

WidgetWindowAgent::~WidgetWindowAgent()
{
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_host)
        m_host->removeEventFilter(this);
}

bool WidgetWindowAgent::setup(QWidget *window)
{
    if (!window || m_host)
        return false;
    m_host = window;

    // Changing the flags of a shown widget hides it; show it again afterwards.
    const bool wasVisible = window->isVisible();
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    if (wasVisible)
        window->show();

    // The filter goes on after show(), so that Show event has already passed and attachWindow() is
    // called directly. A widget without a native window yet is attached later, from the events
    // handled in eventFilter().
    window->installEventFilter(this);
    attachWindow();
    return true;
}

QWidget *WidgetWindowAgent::hostWidget() const
{
    return m_host;
}

int WidgetWindowAgent::resizeBorderWidth() const
{
    return m_borderWidth;
}

void WidgetWindowAgent::setResizeBorderWidth(int width)
{
    // Negative widths become 0, which switches the band off in edgesAt().
    m_borderWidth = qMax(0, width);
}

Qt::Edges WidgetWindowAgent::edgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    if (!m_host || m_borderWidth <= 0)
        return edges;
    const Qt::WindowStates state = m_host->windowState();
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return edges;

    const int w = m_host->width();
    const int h = m_host->height();
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= w || pos.y() >= h)
        return edges;

    // Equal minimum and maximum mean a fixed size in that direction; a window of fixed width can
    // still be resized in height.
    const bool resizableX = m_host->minimumWidth() != m_host->maximumWidth();
    const bool resizableY = m_host->minimumHeight() != m_host->maximumHeight();
    if (resizableX) {
        // With a width of 200 and a border of 8, x from 0 to 7 is the left edge and 192 to 199 the
        // right. In a window narrower than two borders the left edge wins where the bands overlap.
        // The vertical test works the same way, and a point in both bands yields a corner.
        if (pos.x() < m_borderWidth)
            edges |= Qt::LeftEdge;
        else if (pos.x() >= w - m_borderWidth)
            edges |= Qt::RightEdge;
    }
    if (resizableY) {
        if (pos.y() < m_borderWidth)
            edges |= Qt::TopEdge;
        else if (pos.y() >= h - m_borderWidth)
            edges |= Qt::BottomEdge;
    }
    return edges;
}

// Moves the event filter to the host's current QWindow. Qt can replace the native window during
// the widget's life, so this runs again on several host events and returns early when the window
// is the same.
void WidgetWindowAgent::attachWindow()
{
    if (!m_host)
        return;
    QWindow *handle = m_host->windowHandle();
    if (handle == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = handle;
    // The flag described the previous window; the new one has no resize cursor set by the agent.
    m_cursorOverridden = false;
    if (m_window)
        m_window->installEventFilter(this);
}

void WidgetWindowAgent::restoreCursor(const QPoint &pos)
{
    if (!m_cursorOverridden || !m_window || !m_host)
        return;
    m_cursorOverridden = false;
    QWidget *under = m_host->childAt(pos);
    // Gives the window the cursor of the child under the pointer, or the host's own where there is
    // no child.
    m_window->setCursor((under ? under : m_host.data())->cursor());
}

void WidgetWindowAgent::updateCursor(QMouseEvent *event)
{
    // While a button is held the shape stays as it is, so dragging a selection across the band
    // does not make the pointer flicker.
    if (event->buttons() != Qt::NoButton)
        return;
    const QPoint pos = event->localPos().toPoint();
    const Qt::Edges edges = edgesAt(pos);
    if (edges) {
        // m_window is set here, because eventFilter() calls this for events of that window alone.
        m_window->setCursor(cursorForEdges(edges));
        m_cursorOverridden = true;
    } else {
        restoreCursor(pos);
    }
}

bool WidgetWindowAgent::handleHostPress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_window)
        return false;
    // The host sees a press only when no child under the pointer took it (Qt hands
    // an ignored press on to the parents), so buttons and scroll bars at the edge
    // keep their clicks and the band resizes only where nothing else would react.
    const Qt::Edges edges = edgesAt(event->pos());
    // The window manager owns the pointer from here to the release.
    if (edges && m_window->startSystemResize(edges)) {
        event->accept();
        return true;
    }
    // Also reached when the platform cannot start a system resize; the host then handles the press
    // as usual.
    return false;
}

bool WidgetWindowAgent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        switch (event->type()) {
        case QEvent::WinIdChange:
        case QEvent::Show:
        case QEvent::PlatformSurface:
            attachWindow();
            break;
        case QEvent::MouseButtonPress:
            return handleHostPress(static_cast<QMouseEvent *>(event));
        default:
            break;
        }
        // The host still gets the events the agent merely watches; a press that started a resize
        // is the one kept from it.
        return false;
    }
    if (watched == m_window && m_window) {
        switch (event->type()) {
        case QEvent::MouseMove:
            updateCursor(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::Leave:
            m_cursorOverridden = false;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace QWK
