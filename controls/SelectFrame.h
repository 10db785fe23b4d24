#pragma once

#include "TRControlGlobal.h"

#include <QColor>
#include <QFrame>
#include <QPointF>
#include <QSize>

class QLabel;
class QPushButton;

// Rectangle that the user moves and resizes with the mouse inside its parent,
// with handles at corners and edges, an optional fixed aspect ratio, and
// turning over when an edge is dragged across the opposite one.
class TRCONTROL_EXPORT SelectFrame : public QFrame
{
    Q_OBJECT
public:
    enum FrameType : int {
        PointFrame = 0,   // eight square handles, thin outline
        BracketFrame = 1, // corner brackets and a move handle
        CloseFrame = 2,   // dashed, filled, with a close button
    };
    Q_ENUM(FrameType)

    // Handle codes.
    enum Handle {
        HandleMove = 0,
        HandleTop = 1,
        HandleBottom = 2,
        HandleLeft = 3,
        HandleRight = 4,
        HandleTopLeft = 5,
        HandleBottomLeft = 6,
        HandleBottomRight = 7,
        HandleTopRight = 8,
    };

    static constexpr int kMinimumRatioSize = 120;

    explicit SelectFrame(FrameType type, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void SetFrameScale(const QSize &ratio, bool keepRatio);
    void SetMoveHandleVisible(bool visible);
    int GetCursorDirect(const QPoint &globalPos);
    QRect GetRectVaild(QRect rect);

    void SetFrameColor(const QColor &color);
    QColor FrameColor() const;
    void SetMovable(bool movable);
    bool IsMovable() const;
    void SetText(const QString &text);
    QString Text() const;
    int CurrentHandle() const;

signals:
    void SignalWindowMoved(const QRect &rect, bool bCenter);
    void SignalClickedClose();

protected:
    void InitView();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect outlineRect() const;
    // Computes the resized rectangle under keep-ratio rules; false when refused.
    bool ratioResize(int dx, int dy, QRect &result) const;
    QRect freeResize(int dx, int dy) const;

    FrameType m_type;
    QColor m_frameColor;
    int m_handle = HandleMove;
    bool m_movable = true;
    bool m_pressed = false;
    QPointF m_lastPos;
    int m_carryY = 0;
    int m_carryX = 0;
    bool m_keepRatio = false;
    QSize m_ratio{-1, -1};
    QLabel *m_moveHandle = nullptr;
    QPushButton *m_closeButton = nullptr;
    QString m_text;
};
