#pragma once

#include "TRControlGlobal.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

class QLabel;

namespace QWK {
class WidgetWindowAgent;
}

// Base of the dialogs: frameless, with an optional shadowed content frame, a
// title bar made on first request and a mask that dims a caller's window.
class TRCONTROL_EXPORT QWKDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QColor shadowActiveColor MEMBER m_shadowActiveColor)
    Q_PROPERTY(QColor shadowDeactiveColor MEMBER m_shadowDeactiveColor)
public:
    explicit QWKDialog(QWidget *parent = nullptr);
    explicit QWKDialog(bool withAgent, QWidget *parent = nullptr);
    ~QWKDialog() override;

    QWidget *CreateContent();
    QWidget *titleBar();
    QWidget *contentWidget();
    void ShowMask(QWidget *parent, bool framed);

    QWK::WidgetWindowAgent *windowAgent() const;

signals:
    void SignalWindowActive(bool active);

public slots:
    void SlotHideMask();

protected:
    void installWindowAgent(bool install);

    bool event(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    QWidget *m_titleBar = nullptr;
    // The mask is a child of another window, which may go first.
    QPointer<QLabel> m_mask;
    QWK::WidgetWindowAgent *m_agent = nullptr;
    QColor m_shadowActiveColor;
    QColor m_shadowDeactiveColor;
};
