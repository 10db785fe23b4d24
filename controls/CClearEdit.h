#pragma once

#include "TRControlGlobal.h"

#include <QLineEdit>

class QPushButton;

// Line edit with a clear button shown while there is text.
class TRCONTROL_EXPORT CClearEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CClearEdit(QWidget *parent = nullptr);

protected:
    void InitView();
    void InitConnect();

private:
    QPushButton *m_clearButton = nullptr;
};
