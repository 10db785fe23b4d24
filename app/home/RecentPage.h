#pragma once

#include "UIRecentPage.h"

#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// The "Recents" area of the start page: a header with the incognito, list, grid and clear
// buttons above either an empty-state message or the recent-file view.
class RecentPage : public QWidget
{
    Q_OBJECT
public:
    explicit RecentPage(QWidget *parent = nullptr);
    ~RecentPage() override;

    void RemoveRecentRecord(const QString &path);
    // The paths of the first entries in display order, at most ten.
    QStringList GetRecentFileList();

    const UIRecentPage &ui() const { return m_ui; }

    void UpdateText();
    void UpdateStyle();

signals:
    void SignalClickedOpen();
    void SignalClickedPrivate();
    void SignalOpenFile(int &nRet, const QVariantMap &mapInfo, bool bTips);
    void SignalFileRenamed(const QString &oldPath, const QString &newPath);

public slots:
    void SlotModeButtonClicked(QAbstractButton *button);
    void SlotClearClicked();
    void SlotItemCountChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    void InitConnect();
    void InitViewModel();

    UIRecentPage m_ui;
    QButtonGroup *m_group = nullptr;
};
