#pragma once

#include "KLToolsGlobal.h"
#include "TRMainWindow.h"
#include "UIToolBox.h"

#include <QButtonGroup>
#include <QString>
#include <QVariant>
#include <QVariantList>

class BasePDFTool;
class CToolTab;
class QAbstractButton;

// The tools window: the plugin page or the tool bar with the home page and the nine tool
// pages. It routes files to the pages, relays their requests to the application, marks
// running jobs on the tabs, guards closing and keeps its geometry in record.ini.
// Made only by CreateToolBox; it deletes itself when closed.
class KLTOOLS_EXPORT ToolBox : public TRMainWindow
{
    Q_OBJECT
public:
    ~ToolBox() override;

    static ToolBox *CreateToolBox(QWidget *parent);

    // Checks the plugin; when it is usable, selects the page of the tool name (case-sensitive;
    // any other name shows the home page) and hands it the file unless the page is busy.
    void AddOperateFile(const QString &path, const QString &psw, const QVariant &toolName);
    void BringToFront();
    void MoveToCenter();
    bool IsSomeoneProcessing() const;
    // Pages and tabs of ids 1 to 9; null for any other id.
    BasePDFTool *GetBaseTool(int id) const;
    BasePDFTool *GetCurrentTool() const;
    CToolTab *GetToolTab(int id) const;

    static QVariant GetRecordValue(const QString &key);
    static void SetRecordValue(const QString &key, const QVariant &value);
    void loadWindowGeometry();
    void saveWindowGeometry();

    const UIToolBox &Ui() const { return m_ui; }
    const QButtonGroup &TabGroup() const { return m_tabGroup; }

    void UpdateText() override;
    void UpdateStyle() override;

signals:
    void SignalToolBoxClosed();
    void SignalToolBoxOpenPDF(QString path, QString psw);
    // Both answer only through direct connections along the whole chain.
    bool SignalNeedAutoOpenPdf();
    QVariantList SignalGetOpenedFiles();

public slots:
    void SlotClickedTools(QAbstractButton *button);
    void SlotClickedToolButton(int id);
    void SlotPluginInstallFinished();
    void SlotClickedFrom();
    void SlotClickedTo();
    void SlotClickedOther();
    void SlotToolBoxProcessStarted();
    void SlotToolBoxProcessFinished();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    explicit ToolBox(QWidget *parent);
    void InitTitleBar();
    void InitMenuBar();
    void InitConnect();
    void SetFoldVisible(int firstId, int lastId, bool visible);
    void SetMaxButtonChecked(bool checked);

    UIToolBox m_ui;
    QButtonGroup m_tabGroup;
};
