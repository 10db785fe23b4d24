#pragma once

#include "TRControlGlobal.h"

#include <QFrame>

class QAbstractAnimation;
class QLabel;
class QTimer;

// Styled frame with one error message; an animated show fades it in and hides
// it five seconds later.
class TRCONTROL_EXPORT CErrorWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHideDelay = 5000;
    static constexpr int kFadeDuration = 400;

    explicit CErrorWidget(QWidget *parent = nullptr);

    void SetErrText(const QString &text);
    void SetWidgetMaxWidth(int width);
    void SetWidgetFixedWidth(int width);
    void SetErrLabelWrap(bool wrap);
    void ShowAnimation(bool animated);
    void AdjustLabel();

protected:
    void InitAnimation();

private:
    QLabel *m_message = nullptr;
    QAbstractAnimation *m_showAnimation = nullptr;
    QTimer *m_hideTimer = nullptr;
    int m_maxWidth = 0;
};
