/*
 * Adds a click signal to QLabel through its mouse-press handler.
 */
#pragma once

#include "TRControlGlobal.h"

#include <QLabel>

// Label that reports presses as clicked().
class TRCONTROL_EXPORT CLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CLabel(QWidget *parent = nullptr);

signals:
    // Emitted for any mouse button, without waiting for the release.
    void clicked();

public slots:
    void slotClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
