/*
 * Paints the rows of a tab list, each with a check glyph, an elided label and a round close
 * button, and turns mouse events on that button into its look and a close signal. Painting and hit
 * testing both take the button's place from ButtonRect, so they agree. A single state and row
 * number serve the whole list: editorEvent records them and drawListButton reads them when the row
 * is next painted.
 */
#include "CTabListDelegate.h"

#include "CTabListModel.h"

#include <QListView>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Style sheets hand a url(...) value over as the bare path; a path set from code may
// still carry the wrapper.
QPixmap loadGlyph(const QString &path)
{
    QString file = path.trimmed();
    // Drops the four characters of "url(" and the closing bracket: "url(a.png)" has 10 characters,
    // so mid(4, 5) leaves "a.png".
    if (file.startsWith(QLatin1String("url(")) && file.endsWith(QLatin1Char(')')))
        file = file.mid(4, file.size() - 5).trimmed();
    return file.isEmpty() ? QPixmap() : QPixmap(file);
}

bool showsButton(const QStyleOptionViewItem &option)
{
    // Also decides in paint whether the label gives up room, so the button and the shortened text
    // come and go together.
    return option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
}

} // namespace

CTabListDelegate::CTabListDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect CTabListDelegate::ButtonRect(const QRect &row)
{
    // QRect::right() is left + width - 1, so a row 200 wide from x = 0 has its button at x = 175
    // to 190. In a row 28 high, 6 pixels stay free above and below.
    return QRect(row.right() - 24, row.top() + 6, 16, 16);
}

void CTabListDelegate::setCloseNormalIcon(const QString &path)
{
    // The pixmap is loaded here once, so painting does no file access; a path that fails to load
    // gives a null pixmap, which drawListButton skips.
    m_closeNormalIcon = path;
    m_closeNormal = loadGlyph(path);
}

void CTabListDelegate::setCloseHoverIcon(const QString &path)
{
    m_closeHoverIcon = path;
    m_closeHover = loadGlyph(path);
}

void CTabListDelegate::setCheckedIcon(const QString &path)
{
    m_checkedIcon = path;
    m_checked = loadGlyph(path);
}

QSize CTabListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return QSize(-1, -1);
    return QSize(100, 28);
}

void CTabListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // Background only: the model serves no display text, the skins give hover and selection.
    QStyledItemDelegate::paint(painter, option, index);

    // A list view in icon mode gets the background alone; a widget that is not a QListView is
    // painted like list mode.
    const auto *view = qobject_cast<const QListView *>(option.widget);
    if (view && view->viewMode() != QListView::ListMode)
        return;

    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QString label = index.data(CTabListModel::LabelRole).toString();
    const QRect row = option.rect;
    if ((option.state & QStyle::State_Selected) && !m_checked.isNull())
        painter->drawPixmap(QRect(row.left() + 8, row.top() + 6, 16, 16), m_checked);

    // The left 32 pixels hold the check glyph with 8 on either side, whether or not it is drawn,
    // so labels stay aligned. In a row 200 wide from x = 0 the text ends at 191, or at 167 when
    // the button is shown from 175.
    QRect text = row.adjusted(32, 0, -8, 0);
    drawListButton(painter, option, index);
    if (showsButton(option))
        text.setRight(text.right() - 24);

    const QFont font = option.widget ? option.widget->font() : option.font;
    painter->setFont(font);
    painter->setPen(m_textColor.isValid() ? m_textColor : option.palette.color(QPalette::Text));
    // Eliding in the middle keeps both ends of a long label readable; qMax covers rows too narrow
    // for any text.
    const QString shown = QFontMetrics(font).elidedText(label, Qt::ElideMiddle, qMax(0, text.width()));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->restore();
}

void CTabListDelegate::drawListButton(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (!showsButton(option))
        return;
    const QRect button = ButtonRect(option.rect);
    // The recorded state belongs to one row; the others draw the normal glyph even while their
    // button is shown.
    const bool mine = m_buttonRow == index.row();
    // After a release the pointer is still over the button, so Raised looks the same as hover.
    const bool lit = mine && (m_buttonState == QStyle::State_MouseOver || m_buttonState == QStyle::State_Raised);
    const bool down = mine && m_buttonState == QStyle::State_Sunken;
    if (lit || down) {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(down ? m_pressedColor : m_hoverColor);
        painter->drawEllipse(button);
        painter->restore();
        if (!m_closeHover.isNull())
            painter->drawPixmap(button, m_closeHover);
    } else if (!m_closeNormal.isNull()) {
        painter->drawPixmap(button, m_closeNormal);
    }
}

// Returns true when the row should be repainted: for each handled event on the button, but off it
// only for the first one, which resets the state to State_Enabled.
bool CTabListDelegate::updateButtonState(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (ButtonRect(option.rect).contains(mouse->localPos().toPoint())) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: m_buttonState = QStyle::State_Raised; return true;
        case QEvent::MouseMove: m_buttonState = QStyle::State_MouseOver; return true;
        case QEvent::MouseButtonPress: m_buttonState = QStyle::State_Sunken; return true;
        default: return false;
        }
    }
    if (m_buttonState != QStyle::State_Enabled) {
        m_buttonState = QStyle::State_Enabled;
        return true;
    }
    return false;
}

bool CTabListDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (!index.isValid())
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        updateButtonState(event, option, index);
        if (ButtonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->localPos().toPoint())) {
            // The row is recorded before the signal, and the index is not used after it, since a
            // receiver may remove the row.
            m_buttonRow = index.row();
            emit SignalClickedClose(index);
            // Handled: the view neither selects the row nor makes it current.
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Moves outside the button change nothing after the first, so they cause no further row
        // updates.
        if (updateButtonState(event, option, index)) {
            if (auto *list = qobject_cast<CTabListModel *>(model))
                list->updateIndex(index);
            m_buttonRow = index.row();
        }
        break;
    default:
        break;
    }
    // Events other than a press on the button, releases over it included, still get the base
    // class's handling.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
