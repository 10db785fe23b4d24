#pragma once

#include "TRControlGlobal.h"

#include <QDialog>
#include <QPointer>

class QLabel;

// Frameless, translucent dialog with a named background widget and a mask over
// a parent window.
class TRCONTROL_EXPORT CDialogNoTitle : public QDialog
{
    Q_OBJECT
public:
    explicit CDialogNoTitle(bool shadow, QWidget *parent = nullptr);
    ~CDialogNoTitle() override;

    void InitBackground(bool shadow);
    void ShowMask(QWidget *parent);

public slots:
    void SlotHideMask();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_background = nullptr;
    // The mask is a child of another window, which may go first.
    QPointer<QLabel> m_mask;
};
