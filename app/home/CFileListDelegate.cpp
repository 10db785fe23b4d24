/*
 * Draws entries of a list view as rows or cards, with buttons that are painted rather than real
 * widgets. editorEvent tests the mouse against the button rectangles, updates one shared pair of
 * button states, notes the row they belong to and asks for a repaint; paint then reads those
 * states back. Clicks leave as signals carrying the index. Painting and hit-testing compute the
 * button places separately from the item rectangle, so both must change together.
 */
#include "CFileListDelegate.h"

#include "CFileListModel.h"

#include <QListView>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kListThumb = 40;
constexpr int kGridThumb = 124;

bool IsGrid(const QStyleOptionViewItem &option)
{
    // A missing widget or one that is not a QListView counts as list mode.
    const auto *view = qobject_cast<const QListView *>(option.widget);
    return view && view->viewMode() == QListView::IconMode;
}

bool IsHot(const QStyleOptionViewItem &option)
{
    // Selection counts as well as hovering, so a selected entry shows its buttons without the
    // pointer over it.
    return option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
}

QFont ViewFont(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->font() : option.font;
}

// The picture's size fitted into a square box, centred in it.
QRect FitInto(const QSize &picture, const QRect &box)
{
    // Smaller pictures are enlarged too. A 200 by 100 picture in a 40 pixel box becomes 40 by 20
    // and starts 10 pixels below the top of the box.
    const QSize size = picture.scaled(box.size(), Qt::KeepAspectRatio);
    return QRect(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                 size.width(), size.height());
}

void DrawFrame(QPainter *painter, const QRect &rect, const QColor &color)
{
    // Antialiasing stays off on return, so a caller that needs it must switch it on again.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(color, 1));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline from drawRect reaches one pixel past the rectangle on the right and
    // bottom; the adjustment keeps it inside.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace

CFileListDelegate::CFileListDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void CFileListDelegate::setIconPath(const QString &path)
{
    m_iconPath = path;
    // File names are appended directly, so the path must end with a separator.
    m_unpinPixmap = QPixmap(path + QStringLiteral("button_unpin.png"));
    m_pinPixmap = QPixmap(path + QStringLiteral("button_pin.png"));
    m_morePixmap = QPixmap(path + QStringLiteral("button_more.png"));
    m_trianglePixmap = QPixmap(path + QStringLiteral("button_triangle.png"));
    m_gridLock = QImage(path + QStringLiteral("icon_psw.png"));
    m_listLock = QImage(path + QStringLiteral("list_psw.png"));
}

QRect CFileListDelegate::MoreButtonRect(const QRect &item, bool grid)
{
    // Both corners are inclusive: right - 36 to right - 13 is 24 pixels, the size drawIconButton
    // paints. The list version below spans 28, as in drawListButton.
    if (grid)
        return QRect(QPoint(item.right() - 36, item.top() + 148), QPoint(item.right() - 13, item.top() + 171));
    return QRect(QPoint(item.right() - 44, item.top() + 14), QPoint(item.right() - 17, item.top() + 41));
}

QRect CFileListDelegate::PinButtonRect(const QRect &item)
{
    // Lies left of the "more" button with a gap of 4 pixels and must match the pin background in
    // drawListButton. Grid cards have no such button.
    return QRect(QPoint(item.right() - 76, item.top() + 14), QPoint(item.right() - 49, item.top() + 41));
}

bool CFileListDelegate::IsWideRow(const QRect &item)
{
    // right() is left() + width() - 1, so a row is wide from 461 pixels on.
    return item.right() - item.left() > 459;
}

QRect CFileListDelegate::ListNameRect(const QRect &item)
{
    // For a row 600 wide at left 0, right() is 599 and the name ends at 209; at 400 wide it ends
    // at 275, as only the two buttons need room.
    const int reserved = IsWideRow(item) ? 402 : 136;
    return QRect(QPoint(item.left() + 63, item.top() + 8), QPoint(item.right() + 12 - reserved, item.top() + 47));
}

QSize CFileListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return QSize(-1, -1);
    // The sizes follow from the painted layout: 148 is the 124 pixel picture box with 12 on each
    // side, and 56 is the 40 pixel one with 8 above and below.
    return IsGrid(option) ? QSize(148, 184) : QSize(100, 56);
}

// Runs as part of the base class's paint, so the cursor follows the repaints of the rows rather
// than mouse events.
void CFileListDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (auto *view = const_cast<QWidget *>(option->widget)) {
        // Rows are painted one after another: only the hovered row sets the hand, and only
        // the row that set it takes it back.
        if (option->state & QStyle::State_MouseOver) {
            if (view->cursor().shape() != Qt::PointingHandCursor)
                view->setCursor(Qt::PointingHandCursor);
            m_cursorRow = index.row();
        } else if (m_cursorRow == index.row()) {
            if (view->cursor().shape() != Qt::ArrowCursor)
                view->setCursor(Qt::ArrowCursor);
            m_cursorRow = -1;
        }
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

void CFileListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // The base class draws the item's background and selection first; everything below goes on top
    // of it.
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    const QVariantMap map = index.data(CFileListModel::DataRole).toMap();
    // An entry without data keeps only the base drawing. This early exit needs its own restore to
    // balance the save above.
    if (map.isEmpty()) {
        painter->restore();
        return;
    }
    const bool grid = IsGrid(option);
    const bool pinned = map.value(QStringLiteral("pin")).toBool();
    // A password-protected entry shows the lock picture for its mode even if it has a thumbnail. A
    // missing thumbnail gives a null image, and the picture and frame are then skipped.
    const QImage picture = map.value(QStringLiteral("hasPassword")).toBool()
                               ? (grid ? m_gridLock : m_listLock)
                               : qvariant_cast<QImage>(map.value(QStringLiteral("thumbnail")));
    const QRect &item = option.rect;
    const QFont font = ViewFont(option);
    const QFontMetrics metrics(font);
    painter->setFont(font);
    // Only hovering changes the name's colour; a merely selected entry keeps m_deepColor.
    const QColor nameColor =
        (option.state & QStyle::State_MouseOver) ? QColor(QStringLiteral("#0C8CE9")) : m_deepColor;
    const QString fileName = map.value(QStringLiteral("fileName")).toString();

    if (!grid) {
        if (!picture.isNull()) {
            const QRect target = FitInto(picture.size(), QRect(item.left() + 12, item.top() + 8, kListThumb, kListThumb));
            painter->drawImage(target, picture);
            DrawFrame(painter, target, m_borderColor);
            painter->setRenderHint(QPainter::Antialiasing, true);
        }
        const QRect name = ListNameRect(item);
        painter->setPen(nameColor);
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(fileName, Qt::ElideMiddle, name.width()));
        if (IsWideRow(item)) {
            // The time and size columns hang on the name's right edge. With the name ending at
            // 209, time starts at 221 and size at 344 and ends at 467, clear of the pin button at
            // 523 in a 600 pixel row.
            const int n = name.right();
            painter->setPen(m_lightColor);
            painter->drawText(QRect(QPoint(n + 12, item.top() + 8), QPoint(n + 135, item.top() + 47)),
                              Qt::AlignLeft | Qt::AlignVCenter, map.value(QStringLiteral("timeString")).toString());
            painter->drawText(QRect(QPoint(n + 135, item.top() + 8), QPoint(n + 258, item.top() + 47)),
                              Qt::AlignLeft | Qt::AlignVCenter, map.value(QStringLiteral("fileSize")).toString());
        }
        drawListButton(painter, option, index, pinned);
    } else {
        if (!picture.isNull()) {
            // A card frames the whole box and fills the space around the picture, while a list row
            // frames just the fitted picture.
            const QRect box(item.left() + 12, item.top() + 12, kGridThumb, kGridThumb);
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->fillRect(box, m_backColor);
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->drawImage(FitInto(picture.size(), box), picture);
            DrawFrame(painter, box, m_borderColor);
        }
        drawIconButton(painter, option, index, pinned);
        QRect name(item.left() + 12, item.top() + 147, kGridThumb, 24);
        // The "more" icon of a hot card starts 115 pixels from the left of a 148 pixel card, so
        // the name is cut to end at 111.
        if (IsHot(option))
            name.setWidth(100);
        painter->setPen(nameColor);
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(fileName, Qt::ElideMiddle, name.width()));
    }
    painter->restore();
}

void CFileListDelegate::drawButtonBack(QPainter *painter, const QRect &rect, int state, const QModelIndex &index) const
{
    // The button states are shared by all rows, so without this test every hot row would show the
    // same hover or pressed background.
    if (index.row() != m_trackedRow)
        return;
    QColor fill;
    // After a release the pointer is still over the button, so it looks hovered again. kNormal
    // draws no background.
    if (state == kHovered || state == kReleased)
        fill = m_hoverColor;
    else if (state == kPressed)
        fill = m_pressedColor;
    else
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(rect, 6, 6);
}

void CFileListDelegate::drawListButton(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                       bool pinned) const
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRect &item = option.rect;
    if (IsHot(option)) {
        drawButtonBack(painter, QRect(item.right() - 44, item.top() + 14, 28, 28), m_moreState, index);
        painter->drawPixmap(QRect(item.right() - 38, item.top() + 20, 16, 16), m_morePixmap);
    } else if (!pinned) {
        return;
    }
    drawButtonBack(painter, QRect(item.right() - 76, item.top() + 14, 28, 28), m_pinState, index);
    painter->drawPixmap(QRect(item.right() - 70, item.top() + 20, 16, 16), pinned ? m_pinPixmap : m_unpinPixmap);
}

void CFileListDelegate::drawIconButton(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                       bool pinned) const
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRect &item = option.rect;
    if (IsHot(option)) {
        drawButtonBack(painter, QRect(item.right() - 36, item.top() + 148, 24, 24), m_moreState, index);
        painter->drawPixmap(QRect(item.right() - 32, item.top() + 152, 16, 16), m_morePixmap);
    }
    // Cards mark a pinned entry with a corner triangle only, hot or not; it takes no clicks.
    if (pinned)
        painter->drawPixmap(QRect(item.left() + 6, item.top() + 6, 6, 6), m_trianglePixmap);
}

// Returns whether the item needs a repaint and sets `hit` for a left-button release inside the
// area. The event must be a mouse event because it is cast unchecked; editorEvent passes only
// presses, moves and releases.
bool CFileListDelegate::updateOneButton(QEvent *event, const QRect &area, int &state, bool &hit)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    hit = false;
    if (area.contains(mouse->pos())) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            state = kReleased;
            hit = mouse->button() == Qt::LeftButton;
            return true;
        case QEvent::MouseMove:
            state = kHovered;
            return true;
        case QEvent::MouseButtonPress:
            state = kPressed;
            return true;
        default:
            return false;
        }
    }
    // The first event outside the area resets the state and asks for one repaint; further ones
    // return false and cost none.
    if (state != kNormal) {
        state = kNormal;
        return true;
    }
    return false;
}

bool CFileListDelegate::updateButtonState(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool grid = IsGrid(option);
    bool clicked = false;
    bool result = updateOneButton(event, MoreButtonRect(option.rect, grid), m_moreState, clicked);
    if (clicked)
        emit SignalClickedMore(index);
    // Cards end here because they have no pin button, so m_pinState is left alone.
    if (grid)
        return result;
    // The pin is tested even when the first button already changed. Moving from "more" to pin must
    // reset one state and set the other in the same event.
    if (updateOneButton(event, PinButtonRect(option.rect), m_pinState, clicked))
        result = true;
    if (clicked)
        emit SignalClickedPin(index);
    return result;
}

bool CFileListDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (!index.isValid())
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto repaint = [&] {
        // Emitted on the model's behalf to make the view repaint the item; other listeners to
        // dataChanged hear it too, though no data changed. The view paints later, so m_trackedRow
        // is already set by then.
        emit model->dataChanged(index, index);
        m_trackedRow = index.row();
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Moves without a held button arrive only if the view has mouse tracking on, and the hover
    // background depends on them.
    case QEvent::MouseMove:
        if (updateButtonState(event, option, index))
            repaint();
        break;
    case QEvent::MouseButtonRelease:
        // A release that changed a button state is not also a click on the entry; a left release
        // that touched neither button is.
        if (updateButtonState(event, option, index))
            repaint();
        else if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            emit SignalLeftButtonClicked(index);
        break;
    default:
        break;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
