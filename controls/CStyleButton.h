#pragma once

#include "TRControlGlobal.h"

#include <QPushButton>

class QTimer;

// Push button that, while waiting, is disabled and counts seconds down
// ("3 s", "2 s", ...) or cycles dots after a waiting word.
class TRCONTROL_EXPORT CStyleButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CStyleButton(QWidget *parent = nullptr);

    void SetAnimationWord(const QString &normal, const QString &waiting);
    void SetAnimationSecond(const QString &normal, int seconds);
    void StartAnimation();
    void StopAnimation();
    bool IsAnimating() const;

protected:
    void InitView();

protected slots:
    void SlotTimeOut();

private:
    QString m_normalText;
    QString m_waitWord;
    QTimer *m_timer = nullptr;
    // Gives the normal text and state back shortly after a stop; a new start cancels it.
    QTimer *m_restoreTimer = nullptr;
    int m_seconds = 0;
    int m_counter = 0;
};
