/*
 * Draws the image tiles of a list view and handles the two small buttons on each. Painting takes
 * the state, names and thumbnail from the model's roles and picks one of three layouts. Mouse
 * events travel from editorEvent to updateButtonState, which updates the button looks and emits
 * the click signal, and then ask the model to refresh the tile. There is one set of button looks
 * for all tiles, and hoverRow tells which row it applies to.
 */
#include "CImageDelegate.h"

#include "CImageListModel.h"
#include "CImageListView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kDropBarColor(83, 132, 126);
const QColor kFailedColor(240, 77, 80);
const QColor kCompletedColor(63, 192, 0);

// The box of button k (0 the right-most) on a tile.
QRect ButtonBox(const QRect &rect, int k)
{
    // For a tile at x = 0 and 200 wide, r is 199: button 0 starts at 171 and button 1 at 143, each
    // 24 wide with 4 between them. Painting and hit testing share this box, so a button reacts
    // exactly where it is drawn.
    const int r = rect.x() + rect.width() - 1;
    return QRect(r - 28 - 28 * k, rect.y() + 4, 24, 24);
}

} // namespace

CImageDelegate::CImageDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

CImageDelegate::~CImageDelegate() = default;

void CImageDelegate::setIconPath(const QString &path)
{
    // The path must end in a separator, as the file names are appended directly. An icon that
    // fails to load becomes a null pixmap.
    iconPath = path;
    buttons[DeleteButton].icon = QPixmap(path + QStringLiteral("btn_delete.png"));
    buttons[ViewButton].icon = QPixmap(path + QStringLiteral("btn_view.png"));
    buttons[FolderButton].icon = QPixmap(path + QStringLiteral("icon_folder.png"));
    buttons[FileButton].icon = QPixmap(path + QStringLiteral("icon_file.png"));
    pdfIcon = QPixmap(path + QStringLiteral("icon_pdf.png"));
    imageIcon = QPixmap(path + QStringLiteral("icon_img.png"));
    successIcon = QPixmap(path + QStringLiteral("icon_success.png"));
    failedIcon = QPixmap(path + QStringLiteral("icon_failed.png"));
}

QSize CImageDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return index.isValid() ? getThumbSize() : QSize();
}

QRect CImageDelegate::ThumbnailRect(const QRect &rect, const QSize &imageSize)
{
    // Keeps the proportions and also enlarges images smaller than the area. The 36 taken off the
    // height and the shift up by 10 leave room for the name below: a result of 100 x 80 in a 200 x
    // 180 tile at (0, 0) lands at (50, 40).
    const QSize s = imageSize.scaled(kTileWidth - 16, kTileHeight - 36, Qt::KeepAspectRatio);
    const int left = int(rect.x() + rect.width() / 2.0 - s.width() / 2);
    const int top = int(rect.y() + rect.height() / 2.0 - s.height() / 2 - 10);
    return QRect(left, top, s.width(), s.height());
}

void CImageDelegate::DrawName(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect,
                              const QString &name) const
{
    // The name is measured in the font it is drawn with, so the cut at kNameWidth fits. The font
    // stays set on the painter, and DrawStatus, called afterwards, draws with it.
    const QFont font = option.widget ? option.widget->font() : painter->font();
    painter->setFont(font);
    painter->setPen(textColor);
    const QString shown = QFontMetrics(font).elidedText(name, Qt::ElideRight, kNameWidth);
    painter->drawText(rect, Qt::AlignCenter, shown);
}

void CImageDelegate::DrawStatus(QPainter *painter, const QRect &rect, const QString &text, const QColor &color) const
{
    painter->setPen(color);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void CImageDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyledItemDelegate::paint(painter, option, index);
    // The view goes on using this painter for other tiles, so each change to it is undone by the
    // restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const QRect &rc = option.rect;
    const int x = rc.x();
    const int y = rc.y();
    const int w = rc.width();
    const int h = rc.height();
    // The last pixel row inside the tile, as QRect::bottom() counts it. Rectangles made from two
    // points include both corners, so the status box from x + 31 to x + 148 is 118 wide.
    const int b = y + h - 1;
    const QRect bigIcon(int(x + w / 2.0 - 20), y + 56, 40, 40);
    const QRect smallIcon(x + 8, b - 24, 16, 16);
    const QRect status(QPoint(x + 31, b - 32), QPoint(x + 148, b - 1));

    switch (index.data(CImageListModel::StateRole).toInt()) {
    case ImageReady: {
        const QVariant value = index.data(CImageListModel::ThumbnailRole);
        // A missing thumbnail leaves the picture area empty; the name is still drawn.
        const QImage image = value.canConvert<QImage>() ? value.value<QImage>() : QImage();
        if (!image.isNull())
            painter->drawImage(ThumbnailRect(rc, image.size()), image);
        DrawName(painter, option, QRect(QPoint(x + 8, b - 28), QPoint(x + 149, b - 1)),
                 index.data(CImageListModel::FileNameRole).toString());
        // A ready tile shows its buttons only under the mouse, while a completed one shows them
        // all the time.
        if (option.state & QStyle::State_MouseOver)
            drawButton(painter, option, index);
        break;
    }
    case ImageFailed:
        painter->drawPixmap(bigIcon, imageIcon);
        DrawName(painter, option, QRect(QPoint(x + 8, y + 99), QPoint(x + 149, y + 126)),
                 index.data(CImageListModel::FileNameRole).toString());
        painter->drawPixmap(smallIcon, failedIcon);
        DrawStatus(painter, status, QObject::tr("Failed"), kFailedColor);
        break;
    case ImageCompleted:
        painter->drawPixmap(bigIcon, pdfIcon);
        DrawName(painter, option, QRect(QPoint(x + 8, y + 103), QPoint(x + 149, y + 130)),
                 index.data(CImageListModel::OutputNameRole).toString());
        painter->drawPixmap(smallIcon, successIcon);
        DrawStatus(painter, status, QObject::tr("Completed"), kCompletedColor);
        drawButton(painter, option, index);
        break;
    // Any other state gets only the base class's painting.
    default:
        break;
    }

    const auto *view = qobject_cast<const CImageListView *>(option.widget);
    // Only the tile the drop points at draws the bar, 2 pixels wide and outside its own edge: with
    // x = 100 and w = 158 it starts at 95 before the tile or at 261 after it.
    if (view && view->IsDragging() && view->DropRow() == index.row()) {
        const int left = view->DropBefore() ? int(x - 5) : int(x + w + 3);
        painter->setPen(Qt::NoPen);
        painter->fillRect(QRect(left, int(y + 6), 2, int(h - 12)), kDropBarColor);
    }
    painter->restore();
}

void CImageDelegate::drawButton(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The test must come first, because the state's number is also the index of its right-most
    // button in buttons; another state would pick wrong entries.
    const int state = index.data(CImageListModel::StateRole).toInt();
    if (state != ImageReady && state != ImageCompleted)
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    for (int k = 0; k < 2; ++k) {
        const ButtonInfo &button = buttons[state + k];
        const QRect box = ButtonBox(option.rect, k);
        // Without the row test, hovering a button on one tile would light up the same button on
        // the others.
        const bool hovered = hoverRow == index.row();
        // A ready tile's button has a faint backing of 40, raised to 60 under the mouse and back
        // to 40 when pressed or just released. On a completed tile it starts at 0, so the backing
        // appears only with the mouse.
        int alpha = state == ImageReady ? 40 : 0;
        if (hovered && button.state == QStyle::State_MouseOver)
            alpha = 60;
        else if (hovered && (button.state == QStyle::State_Sunken || button.state == QStyle::State_Raised))
            alpha = 40;
        if (alpha > 0) {
            painter->setBrush(QColor(0, 0, 0, alpha));
            painter->drawRoundedRect(box, 6, 6, Qt::AbsoluteSize);
        }
        // Centres the 16 pixel icon in the 24 pixel box, 4 on each side.
        painter->drawPixmap(QRect(box.topLeft() + QPoint(4, 4), QSize(16, 16)), button.icon);
    }
    painter->restore();
}

// Returns whether the tile needs repainting. The cast to QMouseEvent holds because editorEvent
// passes on only move, press and release events.
bool CImageDelegate::updateButtonState(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const int state = index.data(CImageListModel::StateRole).toInt();
    if (state != ImageReady && state != ImageCompleted)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint p = mouse->localPos().toPoint();
    bool result = false;
    for (int k = 0; k < 2; ++k) {
        const int n = state + k;
        ButtonInfo &button = buttons[n];
        if (ButtonBox(option.rect, k).contains(p)) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
                button.state = QStyle::State_Sunken;
                result = true;
                break;
            case QEvent::MouseButtonRelease:
                button.state = QStyle::State_Raised;
                result = true;
                // Other mouse buttons change the look but send no click. The signal carries the
                // index in buttons, so the receiver can tell the ready tile's actions from the
                // completed tile's.
                if (mouse->button() == Qt::LeftButton)
                    emit SignalClickedButton(index, n);
                break;
            case QEvent::MouseMove:
                button.state = QStyle::State_MouseOver;
                result = true;
                break;
            default:
                break;
            }
        } else if (button.state != QStyle::State_Enabled) {
            // Resets a button once the pointer is off it. Later moves outside find it already
            // reset and report no change, which spares repaints.
            button.state = QStyle::State_Enabled;
            result = true;
        }
    }
    return result;
}

bool CImageDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (index.isValid() &&
        (type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
        // hoverRow moves only when a button changed, so it names the row the shared looks were
        // last set for. The base class gets the event in either case.
        if (updateButtonState(event, option, index)) {
            if (auto *images = qobject_cast<CImageListModel *>(model))
                images->updateIndex(index);
            hoverRow = index.row();
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
