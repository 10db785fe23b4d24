#pragma once

#include "QWKDialog.h"

#include <QString>

class QPushButton;

// Rich text that shows `text` in bold.
QString addBoldFlag(const QString &text);

// Shows in two illustrated steps how the user makes the product the default PDF viewer.
// Its button starts nothing yet: a caller that wants it to open the desktop's
// default-application settings connects to it.
class AssocGuidBox : public QWKDialog
{
    Q_OBJECT
public:
    explicit AssocGuidBox(QWidget *parent = nullptr);

protected slots:
    void SlotClickedOK();

private:
    void InitView(QWidget *content);
    void InitConnect();

    QPushButton *m_ok = nullptr;
};
