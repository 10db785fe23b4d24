#pragma once

#include "TRControlGlobal.h"

#include <QPointer>
#include <QPushButton>

class BubbleTip;

// Push button that shows a text bubble while the mouse is over it.
class TRCONTROL_EXPORT CBubbleButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CBubbleButton(QWidget *parent = nullptr);

    void SetBubbleTip(const QString &text);
    BubbleTip *bubble() const;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_tipText;
    // The bubble belongs to the top-level window, which may go first.
    QPointer<BubbleTip> m_bubble;
};
