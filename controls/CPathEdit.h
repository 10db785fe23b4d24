#pragma once

#include "TRControlGlobal.h"

#include <QLineEdit>

class QPushButton;

// Line edit with a browse button; choosing the path is the receiver's job.
class TRCONTROL_EXPORT CPathEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CPathEdit(QWidget *parent = nullptr);

signals:
    void SignalClickedBrowse();

protected:
    void InitView();

private:
    QPushButton *m_browseButton = nullptr;
};
