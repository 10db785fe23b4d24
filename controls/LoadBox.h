#pragma once

#include "TRControlGlobal.h"

#include <QWidget>

class CGifLabel;
class QTimer;

// Styled panel with a loading animation; it hides itself three minutes after the
// last StartLoad if nobody stops it.
class TRCONTROL_EXPORT LoadBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSafetyTimeout = 180000;

    explicit LoadBox(QWidget *parent = nullptr);

    void StartLoad(bool mask);
    void StopLoad();
    void AdjustParentSize();

protected:
    void InitView();

private:
    CGifLabel *m_gif = nullptr;
    QTimer *m_safetyTimer = nullptr;
};
