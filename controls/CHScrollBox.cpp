/*
 * Puts a scroll area without scroll bars between two arrow buttons that move its hidden horizontal
 * bar. SetContentWidget() and each resize queue SlotButtonVisibility(), which compares the
 * content's width with the viewport's and shows or hides both arrows together.
 */
#include "CHScrollBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// Arrows start hidden and stay so until SlotButtonVisibility() finds an overflow.
QPushButton *makeArrow(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(28, 28);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    button->hide();
    return button;
}

} // namespace

CHScrollBox::CHScrollBox(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_leftButton = makeArrow(this, "button_left");
    m_rightButton = makeArrow(this, "button_right");
    m_scrollArea = new QScrollArea(this);
    // The area stretches its content to the viewport, so the content is wider than the view only
    // when its minimum width demands it.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    layout->addWidget(m_leftButton);
    layout->addWidget(m_scrollArea);
    layout->addWidget(m_rightButton);

    connect(m_leftButton, &QPushButton::clicked, this, &CHScrollBox::SlotClickedLeft);
    connect(m_rightButton, &QPushButton::clicked, this, &CHScrollBox::SlotClickedRight);
}

// The scroll area takes ownership of the widget; m_content is a guarded pointer, so it turns null
// if the widget is destroyed.
void CHScrollBox::SetContentWidget(QWidget *widget)
{
    m_content = widget;
    m_scrollArea->setWidget(widget);
    // After the pending layout has sized the content.
    QTimer::singleShot(0, this, &CHScrollBox::SlotButtonVisibility);
}

void CHScrollBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QTimer::singleShot(0, this, &CHScrollBox::SlotButtonVisibility);
}

void CHScrollBox::SlotClickedLeft()
{
    QScrollBar *bar = m_scrollArea->horizontalScrollBar();
    // QScrollBar clamps the value to its range: from 10, a step of 20 to the left stops at the
    // minimum of 0.
    bar->setValue(bar->value() - m_step);
}

void CHScrollBox::SlotClickedRight()
{
    QScrollBar *bar = m_scrollArea->horizontalScrollBar();
    bar->setValue(bar->value() + m_step);
}

void CHScrollBox::SlotButtonVisibility()
{
    if (!m_content)
        return;
    const int viewWidth = m_scrollArea->viewport()->width();
    const int contentWidth = m_content->width();
    // Widths of 100 or less leave the arrows as they are.
    if (viewWidth <= 100 || contentWidth <= 100)
        return;
    // Shown arrows take 2 x 28 = 56 pixels from the view. In a strip 500 wide the view drops to
    // 444, so content with a minimum width of 460 keeps them visible.
    const bool overflow = contentWidth > viewWidth;
    m_leftButton->setVisible(overflow);
    m_rightButton->setVisible(overflow);
}
