#pragma once

#include "TRControlGlobal.h"

#include <QMainWindow>
#include <QPointer>
#include <QVariant>

class QGraphicsDropShadowEffect;

// Frameless main window without a window agent: a drop-shadowed container holding
// a title bar and a main widget; the shadow goes while the window is maximised.
class TRCONTROL_EXPORT CFixedWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit CFixedWindow(QWidget *parent = nullptr);

    void SetUseEffect(bool use);
    void InitCentralWidget();
    void AddShadow(QWidget *widget, bool add);
    static void RefreshStyle(QWidget *widget, const char *name, QVariant value);

    QWidget *titleBar() const;

protected:
    virtual QWidget *NewTitleBar(QWidget *parent);
    virtual QWidget *NewMainWidget(QWidget *parent);

    void changeEvent(QEvent *event) override;

private:
    QWidget *m_titleBar = nullptr;
    // Owned by the widget it is installed on.
    QPointer<QGraphicsDropShadowEffect> m_shadow;
    bool m_useEffect = true;
};
