#pragma once

#include "KLToolsGlobal.h"

#include "QWKDialog.h"

#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// Names the files a page could not add, in name order, with one OK button.
class KLTOOLS_EXPORT CFileListBox : public QWKDialog
{
    Q_OBJECT
public:
    explicit CFileListBox(QWidget *parent = nullptr);

    // Appended after the rows already listed; the list keeps them in name order.
    void SetFileList(const QStringList &paths);

    QListWidget *FileList() const { return m_list; }
    QPushButton *OkButton() const { return m_ok; }

private:
    void InitView(QWidget *content);

    QLabel *m_heading = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
};
