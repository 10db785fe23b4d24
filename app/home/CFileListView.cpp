/*
 * Shows the recent entries and turns clicks and menu choices into calls on the list model.
 * Delegate clicks are queued and menu choices pass through SlotContextMenuTriggered(), and both
 * end in the same slots. A slot first maps the view's index, which may belong to a sorting or
 * filtering proxy, to the source model and holds it as a persistent index, since dialogs and the
 * open signal can let rows change meanwhile. Opening, pinning, renaming and showing the folder
 * first check that the file exists, and an entry whose file is missing is reported and dropped.
 */
#include "CFileListView.h"

#include "CFileListDelegate.h"
#include "CFileListModel.h"
#include "CMenuStyle.h"
#include "CRenameBox.h"
#include "TRApplication.h"
#include "TRMessageBox.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QUrl>

namespace {
QString Tr(const char *text)
{
    // Translations are looked up under the context QObject, so catalogue entries for these texts
    // must be filed there. Without an entry the English text is shown.
    return QCoreApplication::translate("QObject", text);
}
} // namespace

CFileListView::CFileListView(QWidget *parent)
    : QListView(parent)
{
    setViewMode(QListView::ListMode);
    setResizeMode(QListView::Adjust);
    setSpacing(2);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUpdatesEnabled(true);
    // Without tracking, Qt sends move events only while a button is held down.
    setMouseTracking(true);

    m_delegate = new CFileListDelegate(this);
    // The clicks arrive on the next turn of the event loop, by which time the rows may have
    // changed: each is checked again then.
    connect(m_delegate, &CFileListDelegate::SignalClickedMore, this,
            [this](const QModelIndex &index) { queueFor(index, &CFileListView::SlotClickedMore); });
    connect(m_delegate, &CFileListDelegate::SignalClickedPin, this,
            [this](const QModelIndex &index) { queueFor(index, &CFileListView::SlotClickedPin); });
    // One left click opens the entry, through the same slot as the menu's Open action, whatever
    // the slot's name suggests.
    connect(m_delegate, &CFileListDelegate::SignalLeftButtonClicked, this,
            [this](const QModelIndex &index) { queueFor(index, &CFileListView::SlotItemDoubleClicked); });
    setItemDelegate(m_delegate);

    // The menu has to exist before UpdateText(), which labels its actions and returns early
    // without it.
    InitConnect();
    InitMenu();
    UpdateText();
}

CFileListView::~CFileListView() = default;

void CFileListView::queueFor(const QModelIndex &index, void (CFileListView::*slot)(const QModelIndex &))
{
    // The caller's index may be gone when the call runs, so a persistent copy is taken. If row 3
    // is clicked and an entry is then inserted above it, the copy reads row 4; if the row is
    // removed, the copy turns invalid and the slot is skipped. Passing this view as the context
    // makes Qt drop the call when the view is destroyed first.
    const QPersistentModelIndex kept(index);
    QMetaObject::invokeMethod(
        this,
        [this, kept, slot] {
            if (kept.isValid())
                (this->*slot)(kept);
        },
        Qt::QueuedConnection);
}

QColor CFileListView::delegateColor(QColor (CFileListDelegate::*getter)() const) const
{
    // The member pointer picks the colour, so the test for a missing delegate is written once for
    // all the colour getters.
    return m_delegate ? (m_delegate->*getter)() : QColor();
}

void CFileListView::setDelegateColor(void (CFileListDelegate::*setter)(const QColor &), const QColor &color)
{
    if (m_delegate)
        (m_delegate->*setter)(color);
}

// These accessors back the Qt properties of the class, so a style sheet can set the colours
// through qproperty- entries. The view keeps no copy; the values go straight to the delegate.
QColor CFileListView::backColor() const { return delegateColor(&CFileListDelegate::backColor); }
QColor CFileListView::borderColor() const { return delegateColor(&CFileListDelegate::borderColor); }
QColor CFileListView::deepColor() const { return delegateColor(&CFileListDelegate::deepColor); }
QColor CFileListView::lightColor() const { return delegateColor(&CFileListDelegate::lightColor); }
QColor CFileListView::hoverColor() const { return delegateColor(&CFileListDelegate::hoverColor); }
QColor CFileListView::pressedColor() const { return delegateColor(&CFileListDelegate::pressedColor); }
QString CFileListView::iconPath() const { return m_delegate ? m_delegate->iconPath() : QString(); }
void CFileListView::setBackColor(const QColor &color) { setDelegateColor(&CFileListDelegate::setBackColor, color); }
void CFileListView::setBorderColor(const QColor &color) { setDelegateColor(&CFileListDelegate::setBorderColor, color); }
void CFileListView::setDeepColor(const QColor &color) { setDelegateColor(&CFileListDelegate::setDeepColor, color); }
void CFileListView::setLightColor(const QColor &color) { setDelegateColor(&CFileListDelegate::setLightColor, color); }
void CFileListView::setHoverColor(const QColor &color) { setDelegateColor(&CFileListDelegate::setHoverColor, color); }
void CFileListView::setPressedColor(const QColor &color)
{
    setDelegateColor(&CFileListDelegate::setPressedColor, color);
}

void CFileListView::setIconPath(const QString &path)
{
    if (m_delegate)
        m_delegate->setIconPath(path);
}

QSortFilterProxyModel *CFileListView::proxyModel() const
{
    return qobject_cast<QSortFilterProxyModel *>(model());
}

CFileListModel *CFileListView::listModel() const
{
    // The list model is found whether it is set directly or sits behind one proxy. A different
    // source, or a second proxy in between, gives null, so callers have to test the result.
    if (QSortFilterProxyModel *proxy = proxyModel())
        return qobject_cast<CFileListModel *>(proxy->sourceModel());
    return qobject_cast<CFileListModel *>(model());
}

CFileListDelegate *CFileListView::fileDelegate() const
{
    return m_delegate;
}

QMenu *CFileListView::contextMenu() const
{
    return m_menu;
}

void CFileListView::RemoveAllItem()
{
    if (CFileListModel *source = listModel())
        source->RemoveAllItem();
}

void CFileListView::RefreshAllItem()
{
    if (CFileListModel *source = listModel())
        source->RefreshAllItem();
}

void CFileListView::RemoveFileItem(const QString &path)
{
    if (CFileListModel *source = listModel())
        source->RemoveFileItem(path);
}

QModelIndex CFileListView::indexMapToSource(const QModelIndex &index) const
{
    QSortFilterProxyModel *proxy = proxyModel();
    // Without a proxy the index must already belong to the list model; a foreign index would name
    // an unrelated row.
    if (!proxy)
        return index.model() == listModel() ? index : QModelIndex();
    // mapToSource() accepts only the proxy's own indexes. A source index passed by mistake
    // therefore comes back invalid instead of being mapped to a wrong row.
    return index.model() == proxy ? proxy->mapToSource(index) : QModelIndex();
}

QModelIndex CFileListView::indexMapToProxy(const QModelIndex &index) const
{
    QSortFilterProxyModel *proxy = proxyModel();
    if (!proxy)
        return index;
    // The reverse direction has the same rule: only an index of the proxy's source is mapped.
    return index.model() == proxy->sourceModel() ? proxy->mapFromSource(index) : QModelIndex();
}

QPersistentModelIndex CFileListView::sourceOf(const QModelIndex &index) const
{
    // The source index is kept, not the proxy's, because a filter change can drop the proxy row
    // while the entry itself still exists.
    return QPersistentModelIndex(indexMapToSource(index));
}

QString CFileListView::pathOf(const QModelIndex &source) const
{
    // Asking for the whole map may make the model load the row from the store first.
    return source.data(CFileListModel::DataRole).toMap().value(QStringLiteral("path")).toString();
}

bool CFileListView::CheckFileAvalible(const QString &path)
{
    if (!path.isEmpty() && QFile::exists(path))
        return true;
    TRMessageBox::information(true, this, window(), QString(), Tr("Failed to Open"),
                              Tr("The file might have been moved, damaged, or deleted."), 1024, 332);
    return false;
}

void CFileListView::SlotItemDoubleClicked(const QModelIndex &index)
{
    const QPersistentModelIndex source = sourceOf(index);
    CFileListModel *model = listModel();
    if (!source.isValid() || !model)
        return;
    // The map is copied before the file check, so the receiver of the open signal gets the clicked
    // entry's data even if the rows move afterwards.
    const QVariantMap map = source.data(CFileListModel::DataRole).toMap();
    if (!CheckFileAvalible(map.value(QStringLiteral("path")).toString())) {
        model->RemoveFileItem(source);
        return;
    }
    // The receiver reports its result through this reference, so it has to be connected directly
    // and answer before the emit returns. A result of 0 or 100 keeps the entry. Other values drop
    // it, including the initial -1 when nobody answers.
    int nRet = -1;
    emit SignalOpenFile(nRet, map, true);
    // The shell may have changed the list while it opened the document.
    if (nRet != 0 && nRet != 100 && source.isValid())
        model->RemoveFileItem(source);
}

QString CFileListView::LivePath(const QPersistentModelIndex &source)
{
    // A non-empty answer also tells the caller that a list model was found, which is why the slots
    // use listModel() right after it without another test.
    CFileListModel *model = listModel();
    if (!source.isValid() || !model)
        return QString();
    const QString path = pathOf(source);
    if (CheckFileAvalible(path))
        return path;
    // If the row vanished while the report was shown, the persistent index is invalid by now and
    // the model ignores the call.
    model->RemoveFileItem(source);
    return QString();
}

void CFileListView::SlotClickedPin(const QModelIndex &index)
{
    // Pin and Unpin share this slot: the model reads the present state and asks the store for the
    // opposite.
    const QPersistentModelIndex source = sourceOf(index);
    if (!LivePath(source).isEmpty())
        listModel()->PinFileItem(source);
}

void CFileListView::SlotClickedRename(const QModelIndex &index)
{
    const QPersistentModelIndex source = sourceOf(index);
    const QString path = LivePath(source);
    if (path.isEmpty())
        return;
    CRenameBox box(this);
    box.ShowMask(window(), false);
    box.SetNewName(path);
    // Any other outcome leaves the entry as it is and sends no signal.
    if (box.exec() != QDialog::Accepted)
        return;
    // The dialog runs its own event loop, so the row may have moved or gone. The persistent index
    // follows a move and fails this test after a removal.
    if (source.isValid())
        listModel()->RenameFileItem(source, box.newPath);
    // Sent even when the entry has gone meanwhile, because other holders of the old path still
    // need the new one.
    emit SignalFileRenamed(path, box.newPath);
}

void CFileListView::SlotClickedFinder(const QModelIndex &index)
{
    const QPersistentModelIndex source = sourceOf(index);
    const QString path = LivePath(source);
    if (path.isEmpty())
        return;
    // The desktop opens the folder; no command line is ever made from the path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void CFileListView::SlotClickedRemove(const QModelIndex &index)
{
    // The file is not checked here, so an entry whose file is missing can be removed without a
    // report.
    const QPersistentModelIndex source = sourceOf(index);
    if (CFileListModel *model = listModel(); source.isValid() && model)
        model->RemoveFileItem(source);
}

void CFileListView::SlotClickedMore(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QRect rect = visualRect(index);
    const bool grid = viewMode() == QListView::IconMode;
    // visualRect() is in viewport coordinates, hence the mapping through the viewport below. For a
    // list row at x 2 and y 10, 300 wide and 60 high, right() is 301 and bottom() is 69, so the
    // menu opens at 257, 57; in the grid x would be 265.
    const QPoint corner(rect.right() - (grid ? 36 : 44), rect.bottom() - 12);
    PopupMenu(viewport()->mapToGlobal(corner), index);
}

void CFileListView::PopupMenu(const QPoint &globalPos, const QModelIndex &index)
{
    // The index must come from the view's own model; one that cannot be mapped shows no menu.
    const QModelIndex source = indexMapToSource(index);
    if (!source.isValid())
        return;
    const bool pinned = source.data(CFileListModel::DataRole).toMap().value(QStringLiteral("pin")).toBool();
    // Just one of the two actions is shown, chosen from the entry's state at the moment of
    // opening.
    m_actionPin->setVisible(!pinned);
    m_actionUnpin->setVisible(pinned);
    // Set before exec(), because the triggered signal arrives while exec() is still running.
    m_menuIndex = index;
    m_menu->exec(globalPos);
    // Cleared after a dismissed menu too, so that a later trigger cannot act on this entry.
    m_menuIndex = QPersistentModelIndex();
}

void CFileListView::SlotContextMenuTriggered(QAction *action)
{
    // The entry the menu was opened for; the selection is the fallback.
    QModelIndex index = m_menuIndex;
    if (!index.isValid()) {
        const QModelIndexList selected = selectedIndexes();
        if (selected.isEmpty())
            return;
        index = selected.first();
    }
    // Cleared before the action runs, since the action may open a dialog and the menu may be used
    // again before it returns. The local index is enough, as the slots make their own persistent
    // copy.
    m_menuIndex = QPersistentModelIndex();
    if (action == m_actionOpen)
        SlotItemDoubleClicked(index);
    else if (action == m_actionPin || action == m_actionUnpin)
        SlotClickedPin(index);
    else if (action == m_actionRename)
        SlotClickedRename(index);
    else if (action == m_actionFinder)
        SlotClickedFinder(index);
    else if (action == m_actionRemove)
        SlotClickedRemove(index);
}

void CFileListView::contextMenuEvent(QContextMenuEvent *event)
{
    // A click beside the entries finds no index and opens nothing.
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        PopupMenu(event->globalPos(), index);
}

void CFileListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base call has to stay: it repaints the old and new current entries and scrolls to the
    // new one.
    QListView::currentChanged(current, previous);
}

void CFileListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        UpdateText();
    else if (event->type() == QEvent::StyleChange)
        UpdateStyle();
    // The base class still receives the language and style events handled above.
    QListView::changeEvent(event);
}

void CFileListView::InitConnect() {}

void CFileListView::InitMenu()
{
    // The view is the parent and so deletes the menu, which in turn owns the actions added to it.
    m_menu = new QMenu(this);
    // Icons at 16 pixels; the proxy goes with the menu.
    auto *style = new CMenuStyle(m_menu->style());
    style->setParent(m_menu);
    m_menu->setStyle(style);
    // The order of these calls is the order on screen. The actions start without text and get it
    // from UpdateText().
    m_actionOpen = m_menu->addAction(QString());
    m_actionPin = m_menu->addAction(QString());
    m_actionUnpin = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_actionRename = m_menu->addAction(QString());
    m_actionFinder = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_actionRemove = m_menu->addAction(QString());
    // The flag on the action overrides an application-wide setting that hides icons in menus.
    for (QAction *action : m_menu->actions())
        action->setIconVisibleInMenu(true);
    // One connection serves the whole menu; the slot tells the actions apart by pointer.
    connect(m_menu, &QMenu::triggered, this, &CFileListView::SlotContextMenuTriggered);
    UpdateStyle();
}

void CFileListView::UpdateText()
{
    if (!m_menu)
        return;
    // Only the labels are replaced when the language changes. The action objects stay, so the
    // pointer comparisons in SlotContextMenuTriggered() keep working.
    m_actionOpen->setText(Tr("Open"));
    m_actionPin->setText(Tr("Pin"));
    m_actionUnpin->setText(Tr("Unpin"));
    m_actionRename->setText(Tr("Rename"));
    m_actionFinder->setText(Tr("Open File Location"));
    m_actionRemove->setText(Tr("Remove from List"));
}

void CFileListView::UpdateStyle()
{
    if (!m_menu)
        return;
    // The folder is asked for on each call, so a style change picks up the skin path valid at that
    // time.
    const QString folder = TRApplication::SkinResouresPath() + QStringLiteral("/mainbox/menu/");
    m_actionOpen->setIcon(QIcon(folder + QStringLiteral("icon_open.png")));
    m_actionPin->setIcon(QIcon(folder + QStringLiteral("icon_pin.png")));
    m_actionUnpin->setIcon(QIcon(folder + QStringLiteral("icon_unpin.png")));
    m_actionRename->setIcon(QIcon(folder + QStringLiteral("icon_rename.png")));
    m_actionFinder->setIcon(QIcon(folder + QStringLiteral("icon_finder.png")));
    m_actionRemove->setIcon(QIcon(folder + QStringLiteral("icon_delete.png")));
}
