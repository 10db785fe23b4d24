#pragma once

#include "BasePDFTool.h"
#include "UIImage2PDFTool.h"

#include <QVariantMap>

class CImageListModel;
class QAbstractButton;
class QAction;

// The Image to PDF page: collects images in a grid, the method, the page size and the output
// place, and hands them to the grid, which runs the conversion.
class KLTOOLS_EXPORT Image2PDFTool : public BasePDFTool
{
    Q_OBJECT
public:
    explicit Image2PDFTool(QWidget *parent = nullptr);
    ~Image2PDFTool() override;

    ToolID type() const override { return kTool_Image2PDF; }
    bool IsProcessing() const override;
    bool AddFile(const QString &path, const QString &password, bool flag) override;
    void AddFiles(const QStringList &paths) override;
    void UpdateText() override;
    void UpdateStyle() override {}
    void OnRemoveItem(QListWidgetItem *) override {}
    void OnOpenItemFile(QListWidgetItem *) override {}
    void OnOpenItemFolder(QListWidgetItem *) override {}
    void OnMoveItemUp(QListWidgetItem *) override {}
    void OnMoveItemDown(QListWidgetItem *) override {}

    // The images of the folder itself (no subfolders, no hidden files).
    void AddFolder(const QString &folder);
    bool CheckFileName();
    QVariantMap GetProcessOption() const;
    void SetToolState(bool running);

    UIImage2PDFTool &Ui() { return m_ui; }
    CImageListModel *Model() const;
    double AspectRatio() const { return m_aspectRatio; }

public slots:
    void SlotClickedAddMenu();
    void SlotClickedClear();
    void SlotClickedSort();
    void SlotClickedBrowse();
    void SlotClickedStart();
    void SlotClickedCancel();
    void SlotAddFolder();
    void SlotAddFile();
    void SlotAddOpened() {}
    void SlotItemCountChanged();
    void SlotSortMenuTriggered(QAction *action);
    void SlotSortAddTriggered(QAction *action);
    void SlotOutputButtonToggled(QAbstractButton *button, bool checked);
    void SlotMethodchanged();
    void SlotSizeMethodChanged();
    void SlotSizeChanged(const QString &text);
    void SlotKeepClicked();
    void SlotProcessFinished();

protected:
    // The failed-files dialog, modal over the window.
    virtual void ShowFailedFiles(const QStringList &names);
    // A folder the run would write into must exist and be writable; Browse may choose another.
    bool CheckOutputFolder();

private:
    void InitView();
    void InitConnect();
    void UpdateSortText();
    void UpdateView();

    UIImage2PDFTool m_ui;
    double m_aspectRatio = 1.0;
};
