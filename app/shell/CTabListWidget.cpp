/*
 * Builds a frameless popup around one CTabListView and its model, and hands calls in and signals
 * out unchanged. InitView runs in the constructor, so the forwarding methods can use m_view
 * without a check.
 */
#include "CTabListWidget.h"

#include "CTabListModel.h"
#include "CTabListView.h"

#include <QCloseEvent>
#include <QVBoxLayout>

CTabListWidget::CTabListWidget(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // A plain QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    InitView();
}

void CTabListWidget::InitView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new CTabListView(this);
    m_view->setObjectName(QStringLiteral("list_view"));
    layout->addWidget(m_view);
    // Ties the popup's size to the layout's hint, so it follows the height that SelectTabItem
    // fixes on the view.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // setModel takes no ownership; the popup is the model's parent and deletes it.
    if (!m_view->model())
        m_view->setModel(new CTabListModel(this));
    connect(m_view, &CTabListView::SignalCurrentChanged, this, &CTabListWidget::SignalCurrentChanged);
    connect(m_view, &CTabListView::SignalCloseCurrent, this, &CTabListWidget::SignalCloseCurrent);
}

void CTabListWidget::AddTabItem(const QString &text)
{
    m_view->AddTabItem(text);
}

void CTabListWidget::DeleteTabItem(int row)
{
    m_view->DeleteTabItem(row);
}

void CTabListWidget::UpdateTabItem(int row, const QString &text)
{
    m_view->UpdateTabItem(row, text);
}

void CTabListWidget::MoveTabItem(int from, int to)
{
    m_view->MoveTabItem(from, to);
}

void CTabListWidget::SelectTabItem(int row)
{
    m_view->SelectTabItem(row);
}

void CTabListWidget::closeEvent(QCloseEvent *event)
{
    // An accepted close could delete the widget if it had WA_DeleteOnClose; ignoring the event and
    // hiding keeps the rows for the next showing.
    event->ignore();
    hide();
}
