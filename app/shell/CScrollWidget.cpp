/*
 * Lays out a row of buttons in a scroll area between two arrow buttons that move its hidden scroll
 * bar. Resizes of the widget, the viewport and the strip all lead to updateArrows, which compares
 * the two widths.
 */
#include "CScrollWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {
constexpr int kScrollStep = 20;
}

CScrollWidget::CScrollWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    m_left = new QPushButton(this);
    m_area = new QScrollArea(this);
    m_right = new QPushButton(this);
    layout->addWidget(m_left);
    layout->addWidget(m_area);
    layout->addWidget(m_right);

    auto *content = new QWidget(m_area);
    content->setObjectName(QStringLiteral("widget_content"));
    auto *row = new QHBoxLayout(content);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignVCenter);
    for (int i = 0; i < 10; ++i)
        row->addWidget(new QPushButton(QStringLiteral("index:%1").arg(i), content), 0, Qt::AlignVCenter);
    m_area->setWidget(content);
    // The strip grows with the viewport but does not shrink below its layout's minimum; that is
    // how it can end up wider than the viewport.
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The viewport and the strip take their sizes after this widget's own resize.
    m_area->viewport()->installEventFilter(this);
    content->installEventFilter(this);

    connect(m_left, &QPushButton::clicked, this, &CScrollWidget::SlotClickedLeft);
    connect(m_right, &QPushButton::clicked, this, &CScrollWidget::SlotClickedRight);
}

void CScrollWidget::SlotClickedLeft()
{
    QScrollBar *bar = m_area->horizontalScrollBar();
    // setValue keeps the value within the bar's range, so neither end needs a test.
    bar->setValue(bar->value() - kScrollStep);
}

void CScrollWidget::SlotClickedRight()
{
    QScrollBar *bar = m_area->horizontalScrollBar();
    bar->setValue(bar->value() + kScrollStep);
}

void CScrollWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateArrows();
}

bool CScrollWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        updateArrows();
    // The event is only watched: the base class returns false and the resize still reaches its
    // target.
    return QWidget::eventFilter(watched, event);
}

void CScrollWidget::updateArrows()
{
    // Equal widths mean that the strip fits. With 300 pixels of viewport and a strip of 420 the
    // arrows show.
    const bool narrow = m_area->viewport()->width() < m_area->widget()->width();
    m_left->setVisible(narrow);
    m_right->setVisible(narrow);
}
