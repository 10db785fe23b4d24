/*
 * Shows a selection frame inside its parent and turns mouse drags into new geometry. Moves without
 * a button only pick the handle under the cursor; a left press fixes the handle and the reference
 * point m_lastPos. Each drag step then computes a rectangle by moving, by ratioResize() or by
 * freeResize(), applies it and emits SignalWindowMoved. In a free resize an edge may cross its
 * opposite: the handle then turns into its mirror, and the overshoot waits in m_carryX and
 * m_carryY for the next step.
 */
#include "SelectFrame.h"

#include "PointMarks.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

bool inRange(int v, int low, int high)
{
    return v >= low && v <= high;
}

Qt::CursorShape cursorFor(int handle)
{
    switch (handle) {
    case SelectFrame::HandleTop:
    case SelectFrame::HandleBottom:
        return Qt::SizeVerCursor;
    case SelectFrame::HandleLeft:
    case SelectFrame::HandleRight:
        return Qt::SizeHorCursor;
    case SelectFrame::HandleTopLeft:
    case SelectFrame::HandleBottomRight:
        return Qt::SizeFDiagCursor;
    case SelectFrame::HandleBottomLeft:
    case SelectFrame::HandleTopRight:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::SizeAllCursor;
    }
}

// Swaps top and bottom but keeps the side, for a frame pulled through its own edge: HandleTopLeft
// gives HandleBottomLeft, while HandleLeft stays as it is.
int verticalMirror(int handle)
{
    switch (handle) {
    case SelectFrame::HandleTop: return SelectFrame::HandleBottom;
    case SelectFrame::HandleBottom: return SelectFrame::HandleTop;
    case SelectFrame::HandleTopLeft: return SelectFrame::HandleBottomLeft;
    case SelectFrame::HandleBottomLeft: return SelectFrame::HandleTopLeft;
    case SelectFrame::HandleBottomRight: return SelectFrame::HandleTopRight;
    case SelectFrame::HandleTopRight: return SelectFrame::HandleBottomRight;
    default: return handle;
    }
}

int horizontalMirror(int handle)
{
    switch (handle) {
    case SelectFrame::HandleLeft: return SelectFrame::HandleRight;
    case SelectFrame::HandleRight: return SelectFrame::HandleLeft;
    case SelectFrame::HandleTopLeft: return SelectFrame::HandleTopRight;
    case SelectFrame::HandleTopRight: return SelectFrame::HandleTopLeft;
    case SelectFrame::HandleBottomLeft: return SelectFrame::HandleBottomRight;
    case SelectFrame::HandleBottomRight: return SelectFrame::HandleBottomLeft;
    default: return handle;
    }
}

// Relies on the order of the handle values: the corners must come last, from HandleTopLeft on.
// actsHorizontally() likewise needs the left, right and corner handles to start at HandleLeft.
bool actsVertically(int handle)
{
    return handle == SelectFrame::HandleTop || handle == SelectFrame::HandleBottom
           || handle >= SelectFrame::HandleTopLeft;
}

bool actsHorizontally(int handle)
{
    return handle >= SelectFrame::HandleLeft;
}

} // namespace

SelectFrame::SelectFrame(FrameType type, QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , m_type(type)
{
    // Without tracking, moves arrive only while a button is down, and the cursor would not change
    // on hover.
    setAttribute(Qt::WA_MouseTracking);
    InitView();
}

void SelectFrame::InitView()
{
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // The handles must not impose a minimum size: the frame may shrink to nothing
    // and turn over.
    grid->setSizeConstraint(QLayout::SetNoConstraint);

    if (m_type == PointFrame || m_type == CloseFrame) {
        grid->addWidget(CreatePoint(this), 0, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(CreatePoint(this), 0, 1, Qt::AlignHCenter | Qt::AlignTop);
        if (m_type == CloseFrame) {
            // The button takes the place of the top right mark. It is 16 pixels wide and takes the
            // mouse itself, so it covers the 12-pixel corner zone of GetCursorDirect().
            m_closeButton = new QPushButton(this);
            m_closeButton->setObjectName(QStringLiteral("button_close"));
            m_closeButton->setFixedSize(16, 16);
            m_closeButton->setCursor(Qt::PointingHandCursor);
            connect(m_closeButton, &QPushButton::clicked, this, &SelectFrame::SignalClickedClose);
            grid->addWidget(m_closeButton, 0, 2, Qt::AlignRight | Qt::AlignTop);
        } else {
            grid->addWidget(CreatePoint(this), 0, 2, Qt::AlignRight | Qt::AlignTop);
        }
        grid->addWidget(CreatePoint(this), 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(CreatePoint(this), 1, 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(CreatePoint(this), 2, 0, Qt::AlignLeft | Qt::AlignBottom);
        grid->addWidget(CreatePoint(this), 2, 1, Qt::AlignHCenter | Qt::AlignBottom);
        grid->addWidget(CreatePoint(this), 2, 2, Qt::AlignRight | Qt::AlignBottom);
    } else if (m_type == BracketFrame) {
        // Each corner is a horizontal bar in an outer row and a vertical bar in the row next to
        // it; row 2 takes the spare height and so pushes the brackets apart.
        grid->addWidget(CreateHPoint(this), 0, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(CreateHPoint(this), 0, 2, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(CreateVPoint(this), 1, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(CreateVPoint(this), 1, 2, Qt::AlignRight | Qt::AlignTop);
        m_moveHandle = new QLabel(this);
        m_moveHandle->setObjectName(QStringLiteral("label_move"));
        m_moveHandle->setFixedSize(48, 48);
        m_moveHandle->setCursor(Qt::SizeAllCursor);
        grid->addWidget(m_moveHandle, 2, 1, Qt::AlignCenter);
        grid->addWidget(CreateVPoint(this), 3, 0, Qt::AlignLeft | Qt::AlignBottom);
        grid->addWidget(CreateVPoint(this), 3, 2, Qt::AlignRight | Qt::AlignBottom);
        grid->addWidget(CreateHPoint(this), 4, 0, Qt::AlignLeft | Qt::AlignBottom);
        grid->addWidget(CreateHPoint(this), 4, 2, Qt::AlignRight | Qt::AlignBottom);
        grid->setRowStretch(2, 1);
    }
}

void SelectFrame::SetFrameScale(const QSize &ratio, bool keepRatio)
{
    // Used from the next drag step on; the present geometry is not changed.
    m_ratio = ratio;
    m_keepRatio = keepRatio;
}

void SelectFrame::SetMoveHandleVisible(bool visible)
{
    if (m_moveHandle)
        m_moveHandle->setVisible(visible);
}

void SelectFrame::SetFrameColor(const QColor &color)
{
    m_frameColor = color;
    update();
}

QColor SelectFrame::FrameColor() const
{
    return m_frameColor;
}

void SelectFrame::SetMovable(bool movable)
{
    m_movable = movable;
    // Ends a running drag, which would otherwise resume when moving is allowed again.
    if (!movable)
        m_pressed = false;
}

bool SelectFrame::IsMovable() const
{
    return m_movable;
}

void SelectFrame::SetText(const QString &text)
{
    m_text = text;
    update();
}

QString SelectFrame::Text() const
{
    return m_text;
}

int SelectFrame::CurrentHandle() const
{
    return m_handle;
}

// Picks the handle for a point on the screen and sets the matching cursor as a side effect.
int SelectFrame::GetCursorDirect(const QPoint &globalPos)
{
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const QPoint bottomRight = mapToGlobal(QPoint(width() - 1, height() - 1));
    const int l = topLeft.x();
    const int t = topLeft.y();
    const int r = bottomRight.x();
    const int b = bottomRight.y();
    const int x = globalPos.x();
    const int y = globalPos.y();

    int handle = HandleMove;
    // Corners are tested before edges because their 12-pixel squares overlap the 6-pixel strips.
    // For a 200x200 frame at (100, 100), the point (104, 110) is HandleTopLeft and (104, 150) is
    // HandleLeft.
    if (inRange(x, l, l + 12) && inRange(y, t, t + 12))
        handle = HandleTopLeft;
    else if (inRange(x, r - 12, r) && inRange(y, b - 12, b))
        handle = HandleBottomRight;
    else if (inRange(x, r - 12, r) && inRange(y, t, t + 12))
        handle = HandleTopRight;
    else if (inRange(x, l, l + 12) && inRange(y, b - 12, b))
        handle = HandleBottomLeft;
    else if (inRange(x, l, l + 6))
        handle = HandleLeft;
    else if (inRange(x, r - 6, r))
        handle = HandleRight;
    else if (inRange(y, t, t + 6))
        handle = HandleTop;
    else if (inRange(y, b - 6, b))
        handle = HandleBottom;

    setCursor(cursorFor(handle));
    return handle;
}

// Cuts the rectangle to the parent instead of shifting it. Edges are inclusive, so a parent 800
// wide allows right up to 799. A turned-over rectangle stays turned over, which mouseMoveEvent()
// needs to detect a crossing.
QRect SelectFrame::GetRectVaild(QRect rect)
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return rect;
    rect.setLeft(qMax(rect.left(), 0));
    rect.setTop(qMax(rect.top(), 0));
    rect.setRight(qMin(rect.right(), parent->width() - 1));
    rect.setBottom(qMin(rect.bottom(), parent->height() - 1));
    return rect;
}

void SelectFrame::mousePressEvent(QMouseEvent *event)
{
    if (m_movable) {
        // Pressing any other button during a drag ends it.
        m_pressed = false;
        if (event->button() == Qt::LeftButton) {
            m_handle = GetCursorDirect(event->screenPos().toPoint());
            m_pressed = true;
            m_carryX = 0;
            m_carryY = 0;
            // Kept in the frame's own coordinates, which shift whenever its origin moves.
            m_lastPos = QPointF(event->localPos().toPoint());
        }
    }
    QWidget::mousePressEvent(event);
}

void SelectFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_movable && event->button() == Qt::LeftButton) {
        m_pressed = false;
        m_carryX = 0;
        m_carryY = 0;
    }
    QWidget::mouseReleaseEvent(event);
}

// Moves the edges the handle holds by the mouse distance. The carry is added to left or top even
// when the right or bottom edge is held: after a turn-over the origin is off by the overshoot, and
// this brings it back. The result may be inverted.
QRect SelectFrame::freeResize(int dx, int dy) const
{
    const QRect g = geometry();
    int left = g.left();
    int top = g.top();
    int right = g.right();
    int bottom = g.bottom();
    const int h = m_handle;

    const bool followLeft = h == HandleLeft || h == HandleTopLeft || h == HandleBottomLeft;
    const bool followRight = h == HandleRight || h == HandleBottomRight || h == HandleTopRight;
    const bool followTop = h == HandleTop || h == HandleTopLeft || h == HandleTopRight;
    const bool followBottom = h == HandleBottom || h == HandleBottomLeft || h == HandleBottomRight;

    if (followLeft)
        left = g.left() + dx + m_carryX;
    else if (actsHorizontally(h))
        left = g.left() + m_carryX;
    if (followRight)
        right = g.right() + dx;
    if (followTop)
        top = g.top() + dy + m_carryY;
    else if (actsVertically(h))
        top = g.top() + m_carryY;
    if (followBottom)
        bottom = g.bottom() + dy;

    QRect result;
    result.setCoords(left, top, right, bottom);
    return result;
}

// Resizes in the ratio m_ratio and returns false, with result untouched, when a check of the size
// or the parent's edges fails. The caller must make sure that there is a parent and that both
// ratio sides are above 0, as they are divisors. One mouse axis leads and the other is ignored: dx
// for the left and right edges and the left corners, dy for the rest.
bool SelectFrame::ratioResize(int dx, int dy, QRect &result) const
{
    const QRect g = geometry();
    const int l = g.left();
    const int t = g.top();
    const int r = g.right();
    const int b = g.bottom();
    const int w = g.width();
    const int h = g.height();
    const QWidget *parent = parentWidget();
    const int pw = parent->width();
    const int ph = parent->height();
    const int rw = m_ratio.width();
    const int rh = m_ratio.height();
    const int minSize = kMinimumRatioSize;

    int nw = 0;
    int nh = 0;
    int nl = l;
    int nt = t;
    bool refused = false;
    switch (m_handle) {
    case HandleLeft:
        nw = w - dx;
        // Multiplying first keeps the precision of integer division: at 16:9, nw 176 gives 9 * 176
        // / 16 = 99, whereas 9 / 16 alone would be 0.
        nh = rh * nw / rw;
        nl = l + dx;
        refused = nl < 0 || t < 0 || nw < minSize || nh < minSize || t + nh > ph;
        break;
    case HandleRight:
        nw = w + dx;
        nh = rh * nw / rw;
        refused = nw < minSize || nh < minSize || t + nh > ph || l + nw > pw;
        break;
    case HandleTopLeft:
        nw = w - dx;
        nh = rh * nw / rw;
        // Anchored at the bottom right corner, with + 1 because r and b are inclusive: r 199 and
        // nw 50 give nl 150.
        nl = r - nw + 1;
        nt = b - nh + 1;
        refused = nl < 0 || nt < 0 || nw < minSize || nh < minSize;
        break;
    case HandleBottomLeft:
        nw = w - dx;
        nh = rh * nw / rw;
        nl = l + dx;
        refused = nw < minSize || nl < 0 || nh < minSize || t + nh > ph || l + w > pw;
        break;
    case HandleTop:
        nh = h - dy;
        nw = rw * nh / rh;
        nt = t + dy;
        refused = nt < 0 || l + nw > pw || nh < minSize || nw < minSize;
        break;
    case HandleBottom:
    case HandleBottomRight:
        nh = h + dy;
        nw = rw * nh / rh;
        refused = nw < minSize || nh < minSize || t + nh > ph || l + nw > pw;
        break;
    case HandleTopRight:
        nh = h - dy;
        nw = rw * nh / rh;
        nt = t + dy;
        refused = l < 0 || nt < 0 || nw < minSize || nh < minSize || l + nw > pw;
        break;
    default:
        refused = true;
        break;
    }
    if (refused)
        return false;
    result = QRect(nl, nt, nw, nh);
    return true;
}

void SelectFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_movable) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (!m_pressed) {
        m_handle = GetCursorDirect(event->screenPos().toPoint());
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QWidget *parent = parentWidget();
    if (!parent) {
        QWidget::mouseMoveEvent(event);
        return;
    }

    const QPoint mouse = event->localPos().toPoint();
    // Once the frame has followed the mouse, this local distance is 0 again, so a plain move needs
    // no update of m_lastPos.
    const int dx = mouse.x() - qRound(m_lastPos.x());
    const int dy = mouse.y() - qRound(m_lastPos.y());
    const QRect g = geometry();
    QRect next;

    if (m_handle == HandleMove) {
        int left = g.left() + dx;
        int top = g.top() + dy;
        // The frame stops at the parent's edge with its size kept: 200 wide in a parent of 800,
        // left 650 becomes 600. It then waits there until the mouse is back over the grabbed
        // point.
        if (left < 0)
            left = 0;
        else if (left + g.width() > parent->width())
            left = parent->width() - g.width();
        if (top < 0)
            top = 0;
        else if (top + g.height() > parent->height())
            top = parent->height() - g.height();
        next = QRect(left, top, g.width(), g.height());
    } else {
        // A ratio without a positive width and height cannot be kept: resize freely.
        const bool ratio = m_keepRatio && m_ratio.width() > 0 && m_ratio.height() > 0;
        if (ratio) {
            // On refusal neither the geometry nor m_lastPos changes, so the drag picks up once the
            // mouse returns to an allowed size.
            if (!ratioResize(dx, dy, next)) {
                QWidget::mouseMoveEvent(event);
                return;
            }
        } else {
            next = freeResize(dx, dy);
        }

        next = GetRectVaild(next);
        // The old carry is already part of a free resize and is needed again below to correct
        // m_lastPos; the members are cleared for a new overshoot.
        const int usedCarryX = m_carryX;
        const int usedCarryY = m_carryY;
        m_carryX = 0;
        m_carryY = 0;
        const int handleBefore = m_handle;
        // With inclusive edges a difference of -1 is an empty frame; only below that has the edge
        // crossed.
        if (actsVertically(m_handle) && next.bottom() - next.top() < -1) {
            m_handle = verticalMirror(m_handle);
            m_carryY = next.bottom() - next.top() + 1;
            next.setBottom(next.top() - 1);
        }
        // Pulling HandleRight 60 to the left on a frame from 100 to 149 gives right 89, a
        // difference of -11: the handle becomes HandleLeft, m_carryX -10, and the frame 100 to 99,
        // which is empty. The next step, with the mouse still, sets left to 100 - 10 = 90, so the
        // frame then spans 90 to 99.
        if (actsHorizontally(m_handle) && next.right() - next.left() < -1) {
            m_handle = horizontalMirror(m_handle);
            m_carryX = next.right() - next.left() + 1;
            next.setRight(next.left() - 1);
        }

        // The last position follows the mouse on the axes where the frame's origin stays.
        switch (handleBefore) {
        case HandleBottom:
        case HandleRight:
        case HandleBottomRight:
            m_lastPos = QPointF(mouse);
            break;
        // The left edge followed the mouse, so the local x is back at its old value and only y is
        // taken over.
        case HandleBottomLeft:
            m_lastPos.setY(mouse.y());
            break;
        case HandleTopRight:
            m_lastPos.setX(mouse.x());
            break;
        default:
            break;
        }
        // A carry moved the frame's origin by more than the mouse did; keep the last
        // position in the frame's new coordinates, or the next move jumps by the carry.
        m_lastPos -= QPointF(usedCarryX, usedCarryY);
    }

    setGeometry(next);
    // The flag tells a move from a resize; the geometry is read back because the widget's size
    // limits may have altered next.
    emit SignalWindowMoved(geometry(), m_handle == HandleMove);
    QWidget::mouseMoveEvent(event);
}

QRect SelectFrame::outlineRect() const
{
    const int w = width();
    const int h = height();
    switch (m_type) {
    case PointFrame:
        // Runs through the middle of the 5-pixel marks: at w 100 the lines lie at x 2 and, since
        // drawRect() draws at left plus width, at 97.
        return QRect(2, 2, w - 5, h - 5);
    case CloseFrame:
        return QRect(0, 0, w - 1, h - 1);
    case BracketFrame:
    default:
        // Keeps the 2-pixel pen inside the widget: centred on 1 and w - 1, it covers the two
        // outermost pixels on each side.
        return QRect(1, 1, w - 2, h - 2);
    }
}

void SelectFrame::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before QFrame::paintEvent() opens its own, as Qt
        // allows one active painter per widget.
        QPainter painter(this);
        painter.save();
        const QRect outline = outlineRect();

        // An almost invisible wide band keeps the mouse over the frame near its outline.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(QColor(0, 0, 0, 1)), 10, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRect(outline);

        // Filled before the outline and the text, so the shade does not darken them.
        if (m_type == CloseFrame)
            painter.fillRect(outline, QColor(0, 0, 0, 100));

        int penWidth = 2;
        Qt::PenStyle penStyle = Qt::SolidLine;
        if (m_type == PointFrame) {
            penWidth = 1;
        } else if (m_type == CloseFrame) {
            penWidth = 1;
            penStyle = Qt::DashLine;
        }
        painter.setPen(QPen(QBrush(m_frameColor), penWidth, penStyle, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRect(outline);

        if (!m_text.isEmpty()) {
            painter.setPen(QColor(255, 255, 255));
            painter.drawText(outline, Qt::AlignCenter, m_text);
        }
        painter.restore();
    }
    QFrame::paintEvent(event);
}
