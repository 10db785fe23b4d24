/*
 * Caches the elided text between paints and reports clicks.
 */
#pragma once

#include "TRControlGlobal.h"

#include <QLabel>

// Label that elides its text at the right and tells whether it had to.
class TRCONTROL_EXPORT CElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CElidedLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit CElidedLabel(const QString &text, QWidget *parent = nullptr,
                          Qt::WindowFlags flags = Qt::WindowFlags());

    bool isElided() const;

signals:
    // Emitted from within a paint, after the text or width has changed.
    void showHideButton(bool show);
    // Emitted on the press, not the release, for any mouse button.
    void clicked();

public slots:
    void slotClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void init();

    QString m_lastText;
    QString m_elidedText;
    // Differs from ordinary widths, so the first paint measures even an empty text.
    int m_lastWidth = -1;
    bool m_elided = false;
};
