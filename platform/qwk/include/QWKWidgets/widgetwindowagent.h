#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;
class QMouseEvent;

namespace QWK {

// Makes a top-level widget frameless while the window manager keeps moving and
// resizing it: the native frame is dropped, and a press in the thin band along
// the window's edges that no child widget takes hands the resize to the window
// manager (QWindow::startSystemResize). Moving is started by the window's own
// title bar through QWindow::startSystemMove; a title bar leaves presses inside
// edgesAt() to the agent.
class WidgetWindowAgent : public QObject
{
    Q_OBJECT
public:
    explicit WidgetWindowAgent(QObject *parent = nullptr);
    ~WidgetWindowAgent() override;

    // Binds the agent to `window`; only the first successful call counts.
    bool setup(QWidget *window);

    QWidget *hostWidget() const;

    // Width in pixels of the band along the edges that starts a resize.
    int resizeBorderWidth() const;
    void setResizeBorderWidth(int width);

    // The edges that a point in window coordinates would resize; none while the
    // window is maximised, full screen or of fixed size.
    Qt::Edges edgesAt(const QPoint &pos) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attachWindow();
    void updateCursor(QMouseEvent *event);
    bool handleHostPress(QMouseEvent *event);
    void restoreCursor(const QPoint &pos);

    QPointer<QWidget> m_host;
    QPointer<QWindow> m_window;
    int m_borderWidth = 8;
    bool m_cursorOverridden = false;
};

} // namespace QWK
