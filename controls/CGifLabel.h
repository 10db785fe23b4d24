#pragma once

#include "TRControlGlobal.h"

#include <QLabel>

class QTimer;

// Label that plays the numbered frames "loading_01.png", "loading_02.png", ...
// of a folder as its border image.
class TRCONTROL_EXPORT CGifLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString gifPath MEMBER m_gifPath)
    Q_PROPERTY(int gifStep MEMBER m_gifStep)
public:
    static constexpr int kFrameInterval = 84;

    explicit CGifLabel(QWidget *parent = nullptr);
    ~CGifLabel() override;

    void SetGif(const QString &folder, int frames);
    void start();
    void stop();
    bool isRunning() const;

protected slots:
    void slotTimeOut();

private:
    QString m_gifPath;
    QString m_setGifPath;
    int m_gifStep = 12;
    int m_frame = 1;
    QTimer *m_timer = nullptr;
};
