#pragma once

#include "KLToolsGlobal.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

class CErrorWidget;
class CProcessBox;
class QListWidgetItem;

// The base of the tool pages: what the tools window drives on any page, and the signals by
// which a page reaches the window and, through it, the application.
class KLTOOLS_EXPORT BasePDFTool : public QWidget
{
    Q_OBJECT
public:
    // Also the page index and tab id of the tools window.
    enum ToolID {
        kTool_Home = 0,
        kTool_PDF2Word = 1,
        kTool_PDF2Excel = 2,
        kTool_PDF2PPT = 3,
        kTool_PDF2Image = 4,
        kTool_Office2PDF = 5,
        kTool_Image2PDF = 6,
        kTool_CompressPDF = 7,
        kTool_MergePDF = 8,
        kTool_SplitPDF = 9,
    };
    Q_ENUM(ToolID)

    explicit BasePDFTool(QWidget *parent = nullptr);

    virtual ToolID type() const = 0;
    // True while the page runs a job: no file is handed over and the window stays open.
    virtual bool IsProcessing() const = 0;
    // True when the file is in the list afterwards; refresh updates the view and check state.
    virtual bool AddFile(const QString &path, const QString &password, bool refresh) = 0;
    // Dropped files keep their order; empty entries are the page's to refuse.
    virtual void AddFiles(const QStringList &paths) = 0;
    virtual void UpdateText() = 0;
    virtual void UpdateStyle() = 0;
    virtual void OnRemoveItem(QListWidgetItem *item) = 0;
    virtual void OnOpenItemFile(QListWidgetItem *item) = 0;
    virtual void OnOpenItemFolder(QListWidgetItem *item) = 0;
    virtual void OnMoveItemUp(QListWidgetItem *item) = 0;
    virtual void OnMoveItemDown(QListWidgetItem *item) = 0;

    // The page's error line, made on first use; null until then.
    CErrorWidget *ErrorWidget() const { return m_errorWidget; }
    // The busy overlay of a running job, made on first use over the given host; null until then.
    CProcessBox *ProcessBox() const { return m_processBox; }

signals:
    void SignalOpenPdf(QString path, QString password);
    void SignalProcessStarted();
    void SignalProcessFinished();
    // The two with a result answer only through direct connections.
    bool SignalNeedAutoOpenPdf();
    QVariantList SignalGetOpenedFiles();

protected:
    void changeEvent(QEvent *e) override;
    // Shows the text centred at the page's top; an empty text hides it. A message already
    // showing is not replaced.
    void ShowErrWidget(const QString &text, bool animate);
    void SetProcessBoxVisible(QWidget *host, bool visible);
    void RetranslateProcessBox();
    void resizeEvent(QResizeEvent *e) override;

private:
    CErrorWidget *m_errorWidget = nullptr;
    CProcessBox *m_processBox = nullptr;
};
