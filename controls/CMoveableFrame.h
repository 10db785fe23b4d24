#pragma once

#include "TRControlGlobal.h"

#include <QColor>
#include <QFrame>

// Thin frame with a dashed guide line that the left mouse button drags inside
// its parent.
class TRCONTROL_EXPORT CMoveableFrame : public QFrame
{
    Q_OBJECT
public:
    enum FrameDirection : int {
        Horizontal = 0, // horizontal line, dragged vertically
        Vertical = 1,
    };
    Q_ENUM(FrameDirection)

    explicit CMoveableFrame(FrameDirection direction, QWidget *parent = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());

    void SetHighlight(bool highlight);
    bool IsHighlight() const;

signals:
    void SignalFrameClicked();
    void SignalFrameRelease();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    FrameDirection m_direction;
    bool m_pressed = false;
    int m_pressX = 0;
    int m_pressY = 0;
    bool m_highlight = false;
    QColor m_lineColor;
    QColor m_highlightColor;
};
