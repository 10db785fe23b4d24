#pragma once

#include "TRControlGlobal.h"

#include <QColor>
#include <QFrame>

class QTimer;

// Frame that paints its text elided, keeps the full text as tool tip and can
// animate a row of dots.
class TRCONTROL_EXPORT ElidedLabel : public QFrame
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const;
    void SetTextColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void StartAnimation();
    void StopAnimation();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

protected slots:
    void SlotTimeOut();
    void slotClicked();

private:
    QString m_text;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
    QColor m_textColor;
    QTimer *m_timer = nullptr;
    int m_counter = 0;
};
