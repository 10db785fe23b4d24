#pragma once

#include "DocumentMenu.h"
#include "TRMainWindow.h"

#include <QPoint>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class CTabBar;
class CWindowTitleBar;
class HomePage;
class MainBox;
class QPushButton;

// A document main window: the start page (page 0) and one tab per open document. Closing
// several tabs or the window runs as a chain of single closes, each waiting for the
// document's answer (SignalDocumentClosed).
class MainView : public TRMainWindow
{
    Q_OBJECT
public:
    explicit MainView(QWidget *parent = nullptr);
    ~MainView() override;

    // Clears the minimised state, adds the active state, raises and activates the window.
    void BringToFront();
    // When one of this window's tabs holds the file, selects it, brings the window to the
    // front and runs the map's "toolID" on it.
    bool OpenExistDocument(const QString &path, const QVariantMap &map);
    // The file at oldPath (gone now) was renamed to newPath: the tabs showing it follow.
    void FollowRenamedFile(const QString &oldPath, const QString &newPath);
    // Drops the path from the recent files (through the start page).
    virtual void RemoveRecentRecord(const QString &path);
    // One map with "path" and "psw" per document tab, in tab order.
    QVariantList GetOpenedFiles() const;
    int DocumentCount() const;

    void AddTabItem(const QString &tabText, bool dirty, QWidget *page);
    void CreateNewWindow(const QString &tabText, bool dirty, QWidget *page, QPoint offset);
    void OpenInNewWindow();
    void CloseCurrentTab();
    void CloseCurrentWindow();
    // Every document of the window closes without asking or saving from now on.
    void DropChangesOnClose();
    void OpenFileByTool(int toolID);
    void MainBoxHandle(const QVariant &id);
    void ZoomWindow();
    void ShowNextTab();
    void ShowPreTab();
    // Ctrl+Tab and Ctrl+Shift+Tab: the next or previous tab, round from the last to the first.
    void ShowTabStep(int step);
    void CloseAllWindows();
    void BringAllToFront();
    void MoveWindowLeft();
    void MoveWindowRight();
    void ReplaceTiledWindow();

    CTabBar *TabBar() const { return m_tabBar; }
    HomePage *Home() const { return m_home; }

    // The openable suffixes, lower case.
    static const QStringList &DocFilters();
    // True for a name whose suffix is one of DocFilters, in any case.
    static bool IsOpenableFile(const QString &path);
    // The desktop shortcut this window's command writes: <desktop>/<title>.desktop.
    static QString DesktopLinkPath();
    // The default-viewer offer is made once per process; tests start it afresh.
    static void ResetDefaultLauncherCheck();

    static constexpr int kChainStepMs = 100;
    static constexpr int kCloseEmptyWindowMs = 200;
    static constexpr int kLauncherCheckDelayMs = 1000;
    static constexpr int kAssocResultDelayMs = 3000;
    static constexpr int kMinBlankPages = 1;
    static constexpr int kMaxBlankPages = 100;

signals:
    void SignalMainViewClosed(bool bClosed);

public slots:
    // Opens the file named by "path" into a new tab. nRet: -1 failed here, 0 opened or
    // already open, otherwise the document library's status (100: already answered).
    virtual void SlotOpenFile(int &nRet, const QVariantMap &mapInfo, bool bTips);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

protected slots:
    void SlotClickedMenu() override;
    void UpdateText() override;
    void UpdateStyle() override;
    QVariantMap PopupSettingsBox(const QVariantMap &current, QVariantMap &languages, int page) override;

    void SlotTabItemDragOut(int nIndex, QPoint posMouse);
    void SlotTabItemDragIn(const QString &tabText, bool dirty, QWidget *tabWidget);
    void SlotTabClickedAdd();
    void SlotTabSelectChanged(int nIndex);
    void SlotCloseTab(int nIndex);
    void SlotTabCountChanged();
    void SlotTabWidthChanged(const QPoint &pos);
    void SlotContextMenu(const QPoint &pos);
    void SlotSelectHome(bool checked);
    void SlotFirstThumbRendered(const QString &pdfPath, bool hasPassword);
    void SlotDocumentRename(const QString &strOld, const QString &strNew);
    void SlotDocumentSaveAs(const QString &strOld, const QString &strNew);
    void SlotDocumentChanged(bool dirty);
    void SlotDocumentClosed(bool bClosed);
    void SlotDocumentOpenAttachment(const QString &strPath);
    void SlotGetUserName(QString &user_name);
    void SlotSetTitleBarVisible(bool visible);
    void SlotCommentOptionChanged();
    void SlotClickedFileButton(const QPoint &pos);
    void SlotClickedToolButton(const QString &path, const QString &password, const QVariant &tool);
    void SlotMenuTriggered(const QVariant &id);
    void SlotGetRecentFileList(QStringList &listRecent);
    void SlotGetCurrentTabInfo(QVariantMap &info);
    void SlotCloseOtherTabs();
    void SlotCloseAllTabs();
    void SlotCheckDefaultLauncher();
    void SlotSetAssocResult();
    void SlotWindowStateChanged(Qt::WindowState state);
    void SlotCreateBlankPDF();
    void SlotClickedTool(int tool);
    void SlotClickedCreateLink();
    void SlotClickedSetAsDefault();
    void SlotRecentOpenFile(const QString &path);

private:
    void InitTabBar();
    void InitDocumentMenu();
    void InitHomePage();
    void InitConnect();
    void InitDocumentShortcuts();
    void SelectHomePage(bool home);
    void UpdateWindowDirtyState();
    void loadWindowGeometry();
    void saveWindowGeometry();
    void ReactToWindowState(Qt::WindowStates state);
    // The recent entry of the path with "path" (and "toolID" when toolID is given), then
    // SlotOpenFile; the status it gave.
    int OpenFileByPath(const QString &path, const QVariant &toolID = QVariant());
    // OpenFileByPath, then the path leaves the recent files unless it opened or the
    // library answered the failure itself.
    void OpenFileOrForget(const QString &path, const QVariant &toolID = QVariant());
    // The failure box of an open, naming the file; the reason from what is wrong with it.
    void ShowOpenFailure(const QString &path, const QString &detail);
    static QString OpenFailureReason(const QString &path, int status);
    void ShowInformation(const QString &text, const QString &detail = QString());
    void RequestDefaultLauncher(const QString &bundleId, const QString &title);
    MainBox *CurrentBox() const;
    CWindowTitleBar *TitleBar() const;
    int TabCount() const;
    QVariantMap ViewDefaults() const;

    QPushButton *m_homeButton = nullptr;
    DocumentMenu m_menu;
    bool m_closingWindow = false;
    bool m_closingAll = false;
    bool m_closingOthers = false;
    CTabBar *m_tabBar = nullptr;
    QPushButton *m_tabNum = nullptr;
    QPushButton *m_tabAdd = nullptr;
    HomePage *m_home = nullptr;
    // Set for 100 ms after a window-state reaction; one per window.
    bool m_stateGuard = false;
};
