#pragma once

#include "UIHomePage.h"

#include <QStringList>
#include <QVariantMap>
#include <QWidget>

// The start page of a main window: open and create buttons, the popular tools and the
// recents panel. Every action becomes a signal that the window handles.
class HomePage : public QWidget
{
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);
    ~HomePage() override;

    // Drops the path from the recents panel and from the recent-files store.
    void RemoveRecentRecord(const QString &path);
    // The recents panel's paths in display order, at most ten.
    QStringList GetRecentFileList();

    const UIHomePage &ui() const { return m_ui; }

    void UpdateText();
    void UpdateStyle();

signals:
    void SignalClickedOpen();
    // 0 edit, 1 batch, 2 compress, 3 create, 4 print, 5 organise pages, 6 encrypt.
    void SignalClickedTool(int index);
    void SignalCreateBlankPDF();
    void SignalOpenFile(int &nRet, const QVariantMap &mapInfo, bool bTips);
    // A recent file was renamed on disk from the list.
    void SignalFileRenamed(const QString &oldPath, const QString &newPath);

public slots:
    void SlotToolClicked();
    void SlotCloseClicked();
    void SlotPrivateClicked();
    void SlotPrivateChanged();
    void SlotClickedOpen();
    void SlotClickedCreate();

protected:
    void changeEvent(QEvent *event) override;

private:
    void InitView();
    void InitConnect();

    UIHomePage m_ui;
};
