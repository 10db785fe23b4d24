#pragma once

#include "TRMultiViewManager.h"
#include "ToolBox.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <thread>

#include "CLaunchAnalytics.h"
class MainView;
class QAction;
class QEventLoop;
class QMenu;


// Owner of the main windows and of the tools window; receiver of the command line, of a
// second start's hand-over and of the application's open, quit and reopen requests.
class CMainViewManager : public TRMultiViewManager, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // The process-wide manager, made on the first call and never destroyed.
    static CMainViewManager *getInstance();

    // Public for tests, which make managers of their own; the program uses getInstance.
    explicit CMainViewManager(QObject *parent = nullptr);
    ~CMainViewManager() override;

    // Starts the hand-over thread for the instance key (once).
    void MonitorSemaphoreWrite(const QString &key);
    // Ends the hand-over thread and waits for it; before the guard lets its segment and
    // semaphore go.
    void StopMonitor();
    void OperateCommandLine(const QStringList &args);
    bool OpenExistDocument(const QString &path, const QVariantMap &options);
    // A document file was renamed outside its tab: every tab that shows it takes the new path.
    void FollowRenamedFile(const QString &oldPath, const QString &newPath);
    void OpenToolBox(const QString &path, const QString &psw, const QVariant &operate);

    ToolBox *CurrentToolBox() const { return m_pToolBox; }
    bool IsCloseAll() const { return m_bCloseAll; }
    // The quit of a signal, where nobody may be there to answer: prompts already up are
    // dismissed, none is shown any more, and every document closes without saving. The
    // event loops end first; main then calls CloseWindowsAfterQuit.
    void QuitWithoutPrompts();
    // After the program's event loop has returned: closes the windows of a quit without
    // prompts (nothing otherwise), within at most kQuitCloseLimitMs.
    void CloseWindowsAfterQuit();
    bool IsQuittingWithoutPrompts() const { return m_quitWithoutPrompts; }
    // Replaces the launch report (tests record it instead of sending it).
    void SetLaunchAnalytics(std::unique_ptr<CLaunchAnalytics> analytics);

    // Delay between bringing a window to the front and opening the document in it.
    static constexpr int kOpenDelayMs = 200;
    static constexpr int kLaunchReportDelayMs = 1000;
    static constexpr int kQuitCloseLimitMs = 10000;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

signals:
    void SignalSemaphoreWrite(const QStringList &argumentList);

public slots:
    QWidget *CreateMainView(QWidget *parent) override;
    void RemoveMainView(QWidget *window) override;
    void CloseAllWindows() override;
    void BringAllToFront() override;

    void SlotSemaphoreWrite(const QStringList &list);
    void SlotMainViewClosed(bool bClosed);
    void SlotThemeChanged();
    void SlotDockTriggered(QAction *action);
    void SlotWindowTitleChanged(const QString &title);
    void SlotOpenFileEvent(const QString &strFile, const QString &strPsw, const QString &strOperate);
    void SlotOpenApp();
    void SlotQuitApp();
    void SlotAppReopened(bool);
    void SlotToolBoxOpenPDF(QString path, QString psw);
    QVariantList SlotGetOpenedFiles();
    bool SlotNeedAutoOpenPdf();

protected:
    // Made by CreateMainView; a test replaces it to record what the windows are asked.
    virtual MainView *NewMainView();

private:
    void InitDockMenu();
    void InitConnect();
    void AddDockAction(QWidget *window);
    void UpdateDockAction(QWidget *window, const QString &title);
    void RemoveDockAction(QWidget *window);
    void ShowNewCurrentView();
    void DelayedOpen(const QPointer<MainView> &window, const QString &file, const QString &psw,
                     const QString &operate);

    void RunPendingOpen();

    struct PendingOpen
    {
        QPointer<MainView> window;
        QString file;
        QString psw;
        QString operate;
    };
    QList<PendingOpen> m_pendingOpens;
    std::thread m_monitor;
    std::atomic<bool> m_monitorStop{false};
    QString m_monitorKey;
    bool m_opening = false;
    bool m_bCloseAll = false;
    bool m_quitWithoutPrompts = false;
    QEventLoop *m_quitLoop = nullptr;
    QMenu *m_pDockMenu = nullptr;
    QPointer<ToolBox> m_pToolBox;
    std::unique_ptr<CLaunchAnalytics> m_launch;

    static CMainViewManager *s_instance;
};
