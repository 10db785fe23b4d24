#include "CBubbleButton.h"

#include "BubbleTip.h"

CBubbleButton::CBubbleButton(QWidget *parent)
    : QPushButton(parent)
{
}

void CBubbleButton::SetBubbleTip(const QString &text)
{
    m_tipText = text;
    if (!m_bubble) {
        m_bubble = new BubbleTip(window());
        m_bubble->hide();
    }
}

BubbleTip *CBubbleButton::bubble() const
{
    return m_bubble;
}

void CBubbleButton::enterEvent(QEvent *event)
{
    if (!m_tipText.isEmpty() && m_bubble) {
        m_bubble->SetBubbleTip(m_tipText);
        m_bubble->setDerection(BubbleWidget::Left);
        m_bubble->setStartPos(10);
        // The bubble lives in the top-level window: place it in that window's coordinates,
        // which are the button's own position when the button sits directly in it.
        QWidget *bubbleParent = m_bubble->parentWidget();
        const QPoint origin = (bubbleParent && bubbleParent != this && bubbleParent->isAncestorOf(this))
                                  ? mapTo(bubbleParent, QPoint(0, 0))
                                  : pos();
        m_bubble->myMove(origin.x() + 40, origin.y() + 60);
        m_bubble->show();
    }
    QPushButton::enterEvent(event);
}

void CBubbleButton::leaveEvent(QEvent *event)
{
    if (m_bubble)
        m_bubble->hide();
    QPushButton::leaveEvent(event);
}
