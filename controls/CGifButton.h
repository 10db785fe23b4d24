#pragma once

#include "TRControlGlobal.h"

#include <QPushButton>

class CGifLabel;
class QLabel;

// Push button that, while busy, disables itself and shows its text beside a
// small animation.
class TRCONTROL_EXPORT CGifButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString gifPath MEMBER m_gifPath)
    Q_PROPERTY(int gifStep MEMBER m_gifStep)
public:
    explicit CGifButton(QWidget *parent = nullptr);

    void SetButtonText(const QString &text);
    void StartAnimation();
    void StopAnimation();

protected:
    void InitView();

private:
    QLabel *m_textLabel = nullptr;
    CGifLabel *m_gif = nullptr;
    QString m_text;
    QString m_gifPath;
    int m_gifStep = 12;
};
