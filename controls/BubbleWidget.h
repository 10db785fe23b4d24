#pragma once

#include "TRControlGlobal.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QGraphicsDropShadowEffect;

// Speech bubble: a rounded panel around one content widget with a pointer
// triangle on one side; it can place itself so that the tip lands on a point.
class TRCONTROL_EXPORT BubbleWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor bubbleColor MEMBER m_bubbleColor)
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor)
public:
    // The side that carries the pointer; any other value means no pointer.
    enum Derection : int {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };
    Q_ENUM(Derection)

    explicit BubbleWidget(bool shadow = false, QWidget *parent = nullptr);

    void setStartPos(int pos);
    void setTriangleInfo(int width, int height);
    void setDerection(Derection direction);
    Derection derection() const;
    void SetContentWidget(QWidget *widget, const QPoint &offset);
    void myMove(int x, int y);

    QColor shadowColor() const;
    void setShadowColor(QColor color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_startPos = 48;
    int m_triangleWidth = 16;
    int m_triangleHeight = 8;
    Derection m_direction = Left;
    QPointer<QGraphicsDropShadowEffect> m_shadow;
    QPointer<QWidget> m_content;
    QPoint m_contentOffset;
    QColor m_bubbleColor;
    QColor m_shadowColor;
};
