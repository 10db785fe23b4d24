#pragma once

#include "TRControlGlobal.h"

#include <QPushButton>
#include <QVariant>

class QLabel;

// Push button made of an icon label and a text label; both carry the dynamic
// property "icon" on which the skins select image and colour.
class TRCONTROL_EXPORT CIconButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CIconButton(QWidget *parent = nullptr, const QString &icon = QString(),
                         Qt::Alignment alignment = Qt::AlignLeft);

    void SetButtonText(const QString &text);
    static void RefreshStyle(QWidget *widget, const char *name, QVariant value);

protected:
    void InitView(const QString &icon);

private:
    QLabel *m_iconLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    Qt::Alignment m_alignment;
};
