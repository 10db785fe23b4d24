/*
 * Shows the tab labels and turns the user's clicks into row numbers for the bar: a choice leaves
 * as SignalCurrentChanged, a close request as SignalCloseCurrent. Edits from the bar go the other
 * way, into the model, with this view's signals blocked while rows come, go or move. Colours and
 * icon paths are kept by the delegate alone; the accessors here pass them through.
 */
#include "CTabListView.h"

#include "CTabListDelegate.h"
#include "CTabListModel.h"

#include <QMouseEvent>
#include <QSignalBlocker>

namespace {
constexpr int kRowPitch = 32;
constexpr int kVisibleRows = 8;
constexpr int kFrame = 10;
} // namespace

CTabListView::CTabListView(QWidget *parent)
    : QListView(parent)
{
    setViewMode(QListView::ListMode);
    setResizeMode(QListView::Adjust);
    setSpacing(2);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUpdatesEnabled(true);
    setAttribute(Qt::WA_MouseTracking);
    // setItemDelegate takes no ownership, so the view is made the parent that deletes the
    // delegate.
    auto *delegate = new CTabListDelegate(this);
    // Queued, so that a row removed in answer to the request does not vanish while the delegate is
    // still handling the mouse event on it.
    connect(delegate, &CTabListDelegate::SignalClickedClose, this, &CTabListView::SlotClickedClose,
            Qt::QueuedConnection);
    setItemDelegate(delegate);
}

CTabListModel *CTabListView::listModel() const
{
    // Null until a CTabListModel is set; the callers then do nothing.
    return qobject_cast<CTabListModel *>(model());
}

CTabListDelegate *CTabListView::listDelegate() const
{
    return qobject_cast<CTabListDelegate *>(itemDelegate());
}

// The model edits follow the bar; a current row that a removal moves is not a choice
// of the user, so the selection model's report of it must not reach the bar.
void CTabListView::AddTabItem(const QString &text)
{
    // This silences what the view emits, not what it receives: the model's row signals still reach
    // it.
    const QSignalBlocker blocker(this);
    if (CTabListModel *m = listModel())
        m->AddTabItem(text);
}

void CTabListView::DeleteTabItem(int row)
{
    const QSignalBlocker blocker(this);
    if (CTabListModel *m = listModel())
        m->DeleteTabItem(row);
}

void CTabListView::UpdateTabItem(int row, const QString &text)
{
    // Needs no blocker, since a new label moves neither rows nor the current index.
    if (CTabListModel *m = listModel())
        m->UpdateTabItem(row, text);
}

void CTabListView::MoveTabItem(int from, int to)
{
    const QSignalBlocker blocker(this);
    if (CTabListModel *m = listModel())
        m->MoveTabItem(from, to);
}

void CTabListView::SelectTabItem(int row)
{
    CTabListModel *m = listModel();
    if (!m)
        return;
    {
        // The inner scope ends the blocking before the resize below.
        const QSignalBlocker blocker(this);
        const QModelIndex idx = m->index(row, 0);
        if (QItemSelectionModel *selection = selectionModel()) {
            // Clear empties the whole selection whatever index is given. Only the highlight
            // changes here; the current index stays where it was.
            selection->select(currentIndex(), QItemSelectionModel::Clear);
            selection->select(idx, QItemSelectionModel::Select);
        }
        if (idx.isValid())
            scrollTo(idx, QAbstractItemView::PositionAtCenter);
    }
    // Three rows give 3 * 32 + 10 = 106 pixels; from eight rows on the height stays at 266 and the
    // list scrolls. Adding or deleting a row does not resize, so this has to be called afterwards.
    setFixedHeight(qMin(m->rowCount(), kVisibleRows) * kRowPitch + kFrame);
}

QColor CTabListView::textColor() const
{
    const CTabListDelegate *d = listDelegate();
    return d ? d->textColor() : QColor();
}

void CTabListView::setTextColor(const QColor &color)
{
    if (CTabListDelegate *d = listDelegate())
        d->setTextColor(color);
}

QColor CTabListView::hoverColor() const
{
    const CTabListDelegate *d = listDelegate();
    return d ? d->hoverColor() : QColor();
}

void CTabListView::setHoverColor(const QColor &color)
{
    if (CTabListDelegate *d = listDelegate())
        d->setHoverColor(color);
}

QColor CTabListView::pressedColor() const
{
    const CTabListDelegate *d = listDelegate();
    return d ? d->pressedColor() : QColor();
}

void CTabListView::setPressedColor(const QColor &color)
{
    if (CTabListDelegate *d = listDelegate())
        d->setPressedColor(color);
}

QString CTabListView::closeNormalIcon() const
{
    const CTabListDelegate *d = listDelegate();
    return d ? d->closeNormalIcon() : QString();
}

void CTabListView::setCloseNormalIcon(const QString &path)
{
    if (CTabListDelegate *d = listDelegate())
        d->setCloseNormalIcon(path);
}

QString CTabListView::closeHoverIcon() const
{
    const CTabListDelegate *d = listDelegate();
    return d ? d->closeHoverIcon() : QString();
}

void CTabListView::setCloseHoverIcon(const QString &path)
{
    if (CTabListDelegate *d = listDelegate())
        d->setCloseHoverIcon(path);
}

QString CTabListView::checkedIcon() const
{
    const CTabListDelegate *d = listDelegate();
    return d ? d->checkedIcon() : QString();
}

void CTabListView::setCheckedIcon(const QString &path)
{
    if (CTabListDelegate *d = listDelegate())
        d->setCheckedIcon(path);
}

void CTabListView::SlotClickedClose(const QModelIndex &index)
{
    if (index.isValid())
        emit SignalCloseCurrent(index.row());
}

void CTabListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // An invalid current index, as when the last row goes, is no choice and is not reported.
    if (current.isValid())
        emit SignalCurrentChanged(current.row());
    QListView::currentChanged(current, previous);
}

// A click on the row that is already current changes nothing in the view, so it would
// report no choice and leave that row's tab unreachable: report it here.
void CTabListView::mousePressEvent(QMouseEvent *event)
{
    // Persistent, because receivers of the signals sent during the base handling may change the
    // rows.
    const QPersistentModelIndex before = currentIndex();
    QListView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !before.isValid())
        return;
    const QModelIndex hit = indexAt(event->pos());
    // If the press moved the current index, currentChanged has already reported it. A press on the
    // close button is a close request, not a choice.
    if (hit == before && currentIndex() == before
        && !CTabListDelegate::ButtonRect(visualRect(hit)).contains(event->pos()))
        emit SignalCurrentChanged(hit.row());
}
