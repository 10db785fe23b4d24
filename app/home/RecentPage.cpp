/*
 * Shows the recent files as a list or as cards, with an empty-state page when there are none.
 * Entries flow from CRecentManager through CFileListModel and a sorting proxy into the view, and
 * removals go through the view. Whenever the model reports a new count, SlotItemCountChanged picks
 * the page and enables the buttons. Opening and renaming are passed on as signals.
 */
#include "RecentPage.h"

#include "CFileListModel.h"
#include "CFileListView.h"
#include "CRecentManager.h"
#include "RencentSortFilterProxyModel.h"
#include "TRMessageBox.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {
constexpr int kMenuPaths = 10;

QString Tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}
} // namespace

RecentPage::RecentPage(QWidget *parent)
    : QWidget(parent),
      m_group(new QButtonGroup)
{
    m_ui.setupUi(this);
    m_group->setExclusive(true);
    m_group->addButton(m_ui.buttonList, 0);
    m_group->addButton(m_ui.buttonIcon, 1);
    // Checking a button in code does not emit buttonClicked, so SlotModeButtonClicked does not run
    // for this initial state.
    m_ui.buttonList->setChecked(true);
    InitConnect();
    InitViewModel();
    UpdateText();
}

RecentPage::~RecentPage()
{
    // The group was created without a parent, so it is deleted by hand. It does not own its
    // buttons, which remain with their parent widget.
    delete m_group;
}

void RecentPage::InitConnect()
{
    connect(m_ui.buttonClear, &QPushButton::clicked, this, &RecentPage::SlotClearClicked);
    connect(m_ui.buttonPrivate, &QPushButton::clicked, this, &RecentPage::SignalClickedPrivate);
    connect(m_ui.buttonOpen, &QPushButton::clicked, this, &RecentPage::SignalClickedOpen);
    connect(m_ui.listView, &CFileListView::SignalOpenFile, this, &RecentPage::SignalOpenFile);
    connect(m_ui.listView, &CFileListView::SignalFileRenamed, this, &RecentPage::SignalFileRenamed);
    connect(m_group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &RecentPage::SlotModeButtonClicked);
}

void RecentPage::InitViewModel()
{
    // A view that already has a model is left alone, so a repeated call adds no second model or
    // connection.
    if (m_ui.listView->model())
        return;
    auto *model = new CFileListModel(this);
    // Connected before the manager is attached so that no count change is missed. Queued delivery
    // lets the slot run after the view has received its proxy.
    connect(model, &CFileListModel::SignalItemCountChanged, this, &RecentPage::SlotItemCountChanged,
            Qt::QueuedConnection);
    model->SetupRecentManager(CRecentManager::getInstance());
    auto *proxy = new RencentSortFilterProxyModel(m_ui.listView);
    proxy->setSourceModel(model);
    proxy->sort(0, Qt::DescendingOrder);
    m_ui.listView->setModel(proxy);
    // Sets the starting state at once, without waiting for a queued signal.
    SlotItemCountChanged();
}

void RecentPage::RemoveRecentRecord(const QString &path)
{
    m_ui.listView->RemoveFileItem(path);
}

QStringList RecentPage::GetRecentFileList()
{
    QStringList paths;
    const QAbstractItemModel *model = m_ui.listView->model();
    if (!model)
        return paths;
    // Rows are counted on the view's sorted model, so the result follows the displayed order: 25
    // entries give the first 10, 3 entries give 3.
    const int rows = qMin(model->rowCount(), kMenuPaths);
    for (int row = 0; row < rows; ++row)
        paths << model->index(row, 0).data(CFileListModel::DataRole).toMap().value(QStringLiteral("path")).toString();
    return paths;
}

void RecentPage::SlotModeButtonClicked(QAbstractButton *button)
{
    CFileListView *view = m_ui.listView;
    if (button == m_ui.buttonList) {
        view->setSpacing(2);
        view->setViewMode(QListView::ListMode);
    } else {
        view->setSpacing(16);
        // Icon mode lets items be dragged freely by default, which the call below switches off.
        view->setViewMode(QListView::IconMode);
        // Cards stay where the order puts them.
        view->setMovement(QListView::Static);
    }
}

void RecentPage::SlotClearClicked()
{
    TRMessageBox box(true, this, QString(), Tr("Are you sure to clear all the records?"), QString(), Tr("Cancel"),
                     QString(), Tr("Clear"));
    box.ShowMask(window(), false);
    // Only result 3 clears the list; any other way of closing the box keeps the records.
    if (box.exec() == 3)
        m_ui.listView->RemoveAllItem();
}

void RecentPage::SlotItemCountChanged()
{
    const QAbstractItemModel *model = m_ui.listView->model();
    // A missing model counts as empty, which shows page 0 and disables the list, grid and clear
    // buttons.
    const bool hasEntries = model && model->rowCount() > 0;
    m_ui.stackedWidget->setCurrentIndex(hasEntries ? 1 : 0);
    m_ui.buttonList->setEnabled(hasEntries);
    m_ui.buttonIcon->setEnabled(hasEntries);
    m_ui.buttonClear->setEnabled(hasEntries);
}

void RecentPage::UpdateText()
{
    m_ui.labelTitle->setText(Tr("Recents"));
    m_ui.buttonPrivate->setToolTip(Tr("Incognito Mode"));
    m_ui.buttonList->setToolTip(Tr("List View"));
    m_ui.buttonIcon->setToolTip(Tr("Grid View"));
    m_ui.buttonClear->setToolTip(Tr("Clear"));
    m_ui.labelEmptyText->setText(Tr("Files you have recently viewed or worked with will be listed here"));
    m_ui.buttonOpen->setText(Tr("Open PDF"));
}

void RecentPage::UpdateStyle() {}

void RecentPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        UpdateText();
    else if (event->type() == QEvent::StyleChange)
        UpdateStyle();
    // The base class still gets each event after the texts or style have been refreshed.
    QWidget::changeEvent(event);
}
