#pragma once

#include "KLToolsGlobal.h"

#include <QMainWindow>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QListWidget;
class QStackedWidget;

// The tools window: a list of the batch tools, each with its own list of input files.
// Made only by CreateToolBox; it deletes itself when closed.
class KLTOOLS_EXPORT ToolBox : public QMainWindow
{
    Q_OBJECT
public:
    ~ToolBox() override;

    static ToolBox *CreateToolBox(QWidget *parent);
    // The operate words, in the order the list shows the tools.
    static QStringList ToolNames();

    void BringToFront();
    // Selects the tool of the operate word (an unknown word selects the first tool) and adds
    // the file to it unless it is already listed there; an empty path adds nothing.
    void AddOperateFile(const QString &path, const QString &psw, const QVariant &operate);

    QString CurrentTool() const;
    QStringList ToolFiles(const QString &tool) const;

signals:
    void SignalToolBoxOpenPDF(QString path, QString psw);
    bool SignalNeedAutoOpenPdf();
    QVariantList SignalGetOpenedFiles();

private:
    explicit ToolBox(QWidget *parent);
    void UpdateText();
    QListWidget *FileList(int tool) const;

    QListWidget *m_tools = nullptr;
    QStackedWidget *m_pages = nullptr;

protected:
    void changeEvent(QEvent *event) override;
};
