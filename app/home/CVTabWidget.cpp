#include "CVTabWidget.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// The strip's margins leave a 188-pixel strip exactly this width for a tab.
const QSize kTabSize(156, 30);
const int kMargin = 16;
} // namespace

CVTabWidget::CVTabWidget(QWidget *parent) : QFrame(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_layout->setSpacing(4);
    m_layout->setAlignment(Qt::AlignTop);

    InitTabMorph();

    m_group.setExclusive(true);
    connect(&m_group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &CVTabWidget::SlotGroupButtonClicked);
}

void CVTabWidget::InitTabMorph()
{
    // Made before any tab, so that every tab lies above it.
    m_highlight = new QLabel(this);
    m_highlight->setObjectName(QStringLiteral("label_rect"));
    m_highlight->setFixedSize(kTabSize);
    m_highlight->move(kMargin, kMargin);
    m_highlight->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_animation = new QPropertyAnimation(m_highlight, "geometry", this);
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::OutCirc);
}

void CVTabWidget::AddTab(const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setFixedHeight(kTabSize.height());
    button->setMinimumWidth(kTabSize.width());
    button->setCheckable(true);
    m_group.addButton(button, m_group.buttons().size());
    m_layout->addWidget(button);
}

void CVTabWidget::SelectTab(int)
{
}

void CVTabWidget::SlotGroupButtonClicked(QAbstractButton *button)
{
    m_animation->stop();
    m_animation->setStartValue(m_highlight->geometry());
    m_animation->setEndValue(QRect(button->pos(), kTabSize));
    m_animation->start();
    emit SignalSelectChanged(m_group.id(button));
}

void CVTabWidget::resizeEvent(QResizeEvent *event)
{
    // The layout has placed the tabs already; a running slide would end at the old place.
    if (QAbstractButton *checked = m_group.checkedButton()) {
        m_animation->stop();
        m_highlight->setGeometry(QRect(checked->pos(), kTabSize));
    }
    QFrame::resizeEvent(event);
}
