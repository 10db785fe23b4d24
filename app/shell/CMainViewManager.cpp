/*
 * Keeps the list of main windows and the one tools window, and turns requests to open, quit or
 * reopen into work on them. The command line, a second start's hand-over and the application's
 * file events meet in SlotOpenFileEvent, which either passes the file to the tools window or
 * queues an open; timers then run the queued opens one at a time. A normal quit closes the windows
 * as a chain, where one window's close signal starts the next close. A quit without prompts ends
 * the event loops first and runs that same chain later, from CloseWindowsAfterQuit.
 */
#include "CMainViewManager.h"

#include "CAppCommandLine.h"
#include "CGaReportManager.h"
#include "CLaunchAnalytics.h"
#include "CRecentManager.h"
#include "CSettingManager.h"
#include "LoggerObject.h"
#include "MainView.h"
#include "SingleAppControl.h"
#include "TRApplication.h"
#include "TRPromptDialog.h"
#include "ToolBox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QHash>
#include <QMenu>
#include <QTimer>

#include <thread>

CMainViewManager *CMainViewManager::s_instance = nullptr;

namespace {

// Operate words that go to the tools window, with their usage event.
const QHash<QString, QString> &ToolBoxEvents()
{
    static const QHash<QString, QString> events{
        {QStringLiteral("pdf2word"), QStringLiteral("RMenu_Convert_to_Word")},
        {QStringLiteral("compress"), QStringLiteral("RMenu_Compress_PDF")},
        {QStringLiteral("merge"), QStringLiteral("RMenu_Merge_PDF")},
        {QStringLiteral("split"), QStringLiteral("RMenu_Split_PDF")},
        {QStringLiteral("office2pdf"), QStringLiteral("RMenu_Convert_to_PDF")},
        {QStringLiteral("image2pdf"), QStringLiteral("RMenu_Convert_to_PDF")},
    };
    return events;
}

void SendEvent(const QString &key)
{
    TRBase::CGaReportManager::getInstance(nullptr)->SendGaReport(key, QString(), false);
}

} // namespace

CMainViewManager *CMainViewManager::getInstance()
{
    // The pointer is set only once the constructor has returned, so nothing the constructor runs
    // may call getInstance: it would find null and start building another manager. There is no
    // lock either, so the first call belongs on the main thread.
    if (!s_instance)
        s_instance = new CMainViewManager(nullptr);
    return s_instance;
}

CMainViewManager::CMainViewManager(QObject *parent)
    : TRMultiViewManager(parent), m_launch(std::make_unique<CLaunchAnalytics>())
{
    CSettingManager::getInstance(this);
    InitDockMenu();
    InitConnect();
    // The timer fires only when an event loop runs, so the report is sent a second or more after
    // construction. SetLaunchAnalytics can still replace the reporter until then.
    QTimer::singleShot(kLaunchReportDelayMs, this, SLOT(SlotOpenApp()));
}

CMainViewManager::~CMainViewManager()
{
    StopMonitor();
}

void CMainViewManager::SetLaunchAnalytics(std::unique_ptr<CLaunchAnalytics> analytics)
{
    // Null is accepted and switches the report off, because SlotOpenApp tests the pointer.
    m_launch = std::move(analytics);
}

void CMainViewManager::InitDockMenu() {}

void CMainViewManager::InitConnect()
{
    // No connection type is given, so Qt compares threads at the emit: one from the monitor thread
    // is queued to the manager's thread, where the windows may be touched.
    connect(this, &CMainViewManager::SignalSemaphoreWrite, this, &CMainViewManager::SlotSemaphoreWrite);
    // A manager made before the application object exists gets none of these connections, since
    // InitConnect runs only in the constructor.
    if (TRApplication *app = TRApplication::s_instance) {
        connect(app, &TRApplication::SignalOpenFileEvent, this, &CMainViewManager::SlotOpenFileEvent);
        // Queued, so that closing windows starts from the event loop and not inside the call that
        // emitted the signal.
        connect(app, &TRApplication::SignalAppQuitEvent, this, &CMainViewManager::SlotQuitApp,
                Qt::QueuedConnection);
        connect(app, &TRApplication::SignalAppReopened, this, &CMainViewManager::SlotAppReopened);
    }
}

void CMainViewManager::MonitorSemaphoreWrite(const QString &key)
{
    if (m_monitor.joinable())
        return;
    // The thread reaches the manager only through the queued signal. It runs Qt code, so it
    // must have ended before the guard lets the semaphore go and the process tears Qt down:
    // StopMonitor.
    m_monitorKey = key;
    // An earlier StopMonitor leaves the flag true; without this reset a restarted thread would be
    // told to stop at once.
    m_monitorStop = false;
    m_monitor = std::thread([this, key] {
        SingleAppControl::MonitorLoop(
            key, [this](const QStringList &list) { emit SignalSemaphoreWrite(list); },
            [this] { return m_monitorStop.load(); });
    });
}

void CMainViewManager::StopMonitor()
{
    if (!m_monitor.joinable())
        return;
    // The flag goes up before the wake. A loop woken first could still read false and wait again,
    // and join would then block.
    m_monitorStop = true;
    SingleAppControl::WakeMonitor(m_monitorKey);
    m_monitor.join();
}

MainView *CMainViewManager::NewMainView()
{
    return new MainView(nullptr);
}

QWidget *CMainViewManager::CreateMainView(QWidget *parent)
{
    Q_UNUSED(parent)
    MainView *window = NewMainView();
    connect(window, &MainView::SignalMainViewClosed, this, &CMainViewManager::SlotMainViewClosed);
    connect(window, &QWidget::windowTitleChanged, this, &CMainViewManager::SlotWindowTitleChanged);
    connect(window, &TRMainWindow::SignalWindowActivate, this, [this, window] { SetCurrentView(window); });
    // A closed window deletes itself, while m_listView keeps a plain pointer. SlotMainViewClosed
    // therefore has to take it off the list before that deletion runs.
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_listView.append(window);
    AddDockAction(window);
    InitData();
    return window;
}

void CMainViewManager::RemoveMainView(QWidget *window)
{
    TRMultiViewManager::RemoveMainView(window);
    RemoveDockAction(window);
}

void CMainViewManager::CloseAllWindows()
{
    // Closes one window and returns; SlotMainViewClosed calls back here for the next. With two
    // windows, the first close leaves one in the list, the second leaves none, and the third call
    // finds the list empty and ends the chain.
    m_bCloseAll = true;
    if (m_listView.isEmpty()) {
        // The chain has ended: a window made later closes on its own again.
        m_bCloseAll = false;
        if (m_quitLoop)
            m_quitLoop->quit();
        return;
    }
    m_listView.first()->close();
}

void CMainViewManager::SlotMainViewClosed(bool bClosed)
{
    // A window that refused to close ends the chain, so the windows still open stay open and a
    // later single close does not set it going again.
    if (!bClosed) {
        m_bCloseAll = false;
        return;
    }
    // Works only when called through the signal, since the window is taken from sender(). The
    // removal comes before CloseAllWindows, which would otherwise pick the same first window
    // again.
    RemoveMainView(qobject_cast<QWidget *>(sender()));
    if (m_bCloseAll)
        CloseAllWindows();
}

void CMainViewManager::BringAllToFront()
{
    if (m_pToolBox)
        m_pToolBox->BringToFront();
    for (QWidget *window : qAsConst(m_listView)) {
        if (auto *view = qobject_cast<MainView *>(window))
            view->BringToFront();
    }
}

bool CMainViewManager::OpenExistDocument(const QString &path, const QVariantMap &options)
{
    for (QWidget *window : qAsConst(m_listView)) {
        auto *view = qobject_cast<MainView *>(window);
        if (view && view->OpenExistDocument(path, options))
            return true;
    }
    return false;
}

void CMainViewManager::FollowRenamedFile(const QString &oldPath, const QString &newPath)
{
    for (QWidget *window : qAsConst(m_listView)) {
        if (auto *view = qobject_cast<MainView *>(window))
            view->FollowRenamedFile(oldPath, newPath);
    }
}

void CMainViewManager::OpenToolBox(const QString &path, const QString &psw, const QVariant &operate)
{
    // The pointer is guarded: if the tools window has been deleted it reads null, and the next
    // request builds and connects a new one.
    if (!m_pToolBox) {
        m_pToolBox = ToolBox::CreateToolBox(nullptr);
        connect(m_pToolBox, &ToolBox::SignalToolBoxOpenPDF, this, &CMainViewManager::SlotToolBoxOpenPDF);
        connect(m_pToolBox, &ToolBox::SignalGetOpenedFiles, this, &CMainViewManager::SlotGetOpenedFiles);
        connect(m_pToolBox, &ToolBox::SignalNeedAutoOpenPdf, this, &CMainViewManager::SlotNeedAutoOpenPdf);
    }
    m_pToolBox->BringToFront();
    m_pToolBox->show();
    m_pToolBox->AddOperateFile(path, psw, operate);
}

void CMainViewManager::SlotToolBoxOpenPDF(QString path, QString psw)
{
    // No operate word is passed on, so the file goes to a main window and not back to the tools.
    SlotOpenFileEvent(path, psw, QString());
}

QVariantList CMainViewManager::SlotGetOpenedFiles()
{
    // The list goes back as a slot result, which can reach the emitter only over a direct
    // connection; the tools window must therefore live in the manager's thread. The same holds for
    // SlotNeedAutoOpenPdf.
    QVariantList files;
    for (QWidget *window : qAsConst(m_listView)) {
        if (auto *view = qobject_cast<MainView *>(window))
            files << view->GetOpenedFiles();
    }
    return files;
}

bool CMainViewManager::SlotNeedAutoOpenPdf()
{
    return CSettingManager::getInstance()->m_mapGeneral.value(QStringLiteral("Convert_Open")).toBool();
}

void CMainViewManager::SlotThemeChanged()
{
    TRApplication::OnThemeChanged();
}

void CMainViewManager::AddDockAction(QWidget *window)
{
    if (!m_pDockMenu || !window)
        return;
    QAction *action = m_pDockMenu->addAction(window->windowTitle());
    action->setData(QVariant::fromValue(static_cast<QObject *>(window)));
}

void CMainViewManager::UpdateDockAction(QWidget *window, const QString &title)
{
    Q_UNUSED(title)
    if (!m_pDockMenu || !window)
        return;
    for (QAction *action : m_pDockMenu->actions()) {
        if (action->data().value<QObject *>() == window)
            action->setText(window->windowTitle());
    }
}

void CMainViewManager::RemoveDockAction(QWidget *window)
{
    if (!m_pDockMenu || !window)
        return;
    // actions() returns a list by value, so taking an entry out of the menu does not disturb the
    // loop.
    for (QAction *action : m_pDockMenu->actions()) {
        if (action->data().value<QObject *>() == window) {
            m_pDockMenu->removeAction(action);
            delete action;
        }
    }
}

void CMainViewManager::SlotWindowTitleChanged(const QString &title)
{
    UpdateDockAction(qobject_cast<QWidget *>(sender()), title);
}

void CMainViewManager::SlotDockTriggered(QAction *action)
{
    if (!m_pDockMenu || !action)
        return;
    if (auto *view = qobject_cast<MainView *>(action->data().value<QObject *>()))
        view->BringToFront();
}

bool CMainViewManager::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    Q_UNUSED(result)
    return false;
}

void CMainViewManager::SlotSemaphoreWrite(const QStringList &list)
{
    OperateCommandLine(list);
}

void CMainViewManager::ShowNewCurrentView()
{
    QWidget *window = CreateMainView(nullptr);
    SetCurrentView(window);
    window->show();
}

void CMainViewManager::OperateCommandLine(const QStringList &args)
{
    // The first entry is the program name, as the parser expects. The order of the tests is the
    // priority: a new window wins over an operate word, and that over plain paths.
    if (args.isEmpty())
        return;
    QCommandLineParser parser;
    CAppCommandLine::AddOptions(parser);
    // parse() reports an unknown option by its result instead of ending the process as process()
    // would, which matters when the list comes from a second start.
    parser.parse(args);
    if (parser.isSet(QStringLiteral("new-window"))) {
        TR_LOG_INFO("new window");
        ShowNewCurrentView();
        return;
    }
    if (parser.isSet(QStringLiteral("operate"))) {
        const QString word = parser.value(QStringLiteral("operate"));
        TR_LOG_INFO("operate:%s", word.toUtf8().constData());
        SlotOpenFileEvent(parser.isSet(QStringLiteral("i")) ? parser.value(QStringLiteral("i")) : QString(),
                          QString(), word);
        return;
    }
    // Every path is opened, in turn: one that fails says so and the next still opens.
    const QStringList paths = args.mid(1);
    // The program name alone still asks for an open with an empty path, which brings a window to
    // the front. With two paths after it, two opens are queued in that order.
    if (paths.isEmpty())
        SlotOpenFileEvent(QString(), QString(), QString());
    for (const QString &path : paths)
        SlotOpenFileEvent(path, QString(), QString());
}

void CMainViewManager::SlotOpenFileEvent(const QString &strFile, const QString &strPsw, const QString &strOperate)
{
    if (m_quitWithoutPrompts)
        return;
    // A word outside the table, such as "edit", is not an error: it travels on with the open and
    // is looked at in DelayedOpen.
    const auto tool = ToolBoxEvents().constFind(strOperate);
    if (tool != ToolBoxEvents().constEnd()) {
        OpenToolBox(strFile, strPsw, QVariant(strOperate));
        SendEvent(tool.value());
        return;
    }
    if (!m_pCurrentView)
        ShowNewCurrentView();
    QPointer<MainView> window = qobject_cast<MainView *>(m_pCurrentView);
    if (!window)
        return;
    window->BringToFront();
    // Opens run one after the other, in the order asked, each its delay after the one before
    // has ended (a failure box or a password prompt of one holds the next back). The window
    // may close before the timer fires: the open goes only to a live window.
    m_pendingOpens.append({window, strFile, strPsw, strOperate});
    // Only an open that finds the queue empty and nothing running starts the timer. Of three paths
    // given at once the first starts it; the others wait, and RunPendingOpen sets the timer again
    // after each one.
    if (m_pendingOpens.size() == 1 && !m_opening)
        QTimer::singleShot(kOpenDelayMs, Qt::PreciseTimer, this, &CMainViewManager::RunPendingOpen);
}

void CMainViewManager::RunPendingOpen()
{
    if (m_pendingOpens.isEmpty() || m_opening)
        return;
    // Taken out as a copy, because the open can run a nested event loop in which further requests
    // change the list.
    const PendingOpen next = m_pendingOpens.takeFirst();
    // While this is set, new requests are only queued and a timer that fires returns at once, so
    // two opens cannot overlap. The test at the end picks up what came in meanwhile.
    m_opening = true;
    DelayedOpen(next.window, next.file, next.psw, next.operate);
    m_opening = false;
    if (!m_pendingOpens.isEmpty())
        QTimer::singleShot(kOpenDelayMs, Qt::PreciseTimer, this, &CMainViewManager::RunPendingOpen);
}

void CMainViewManager::DelayedOpen(const QPointer<MainView> &window, const QString &file, const QString &psw,
                                   const QString &operate)
{
    if (!window || m_quitWithoutPrompts)
        return;
    // An open that leaves the status untouched counts as failed.
    int status = -1;
    QVariantMap options = CRecentManager::getInstance()->GetRecentInfoByPath(file);
    // The path and password of this request replace those in the stored recent entry; its other
    // values go along unchanged.
    options.insert(QStringLiteral("path"), file);
    options.insert(QStringLiteral("psw"), psw);
    if (operate == QLatin1String("edit")) {
        options.insert(QStringLiteral("toolID"), 0);
        SendEvent(QStringLiteral("RMenu_Edit_with_Kelmora"));
    } else {
        SendEvent(QStringLiteral("Open_with_Kelmora"));
    }
    window->SlotOpenFile(status, options, true);
    // Status 0 and 100 keep the recent record, any other drops it. The window is tested again
    // because it may have been closed while the open was running.
    if (status != 0 && status != 100 && window)
        window->RemoveRecentRecord(file);
}

void CMainViewManager::SlotOpenApp()
{
    if (m_launch)
        m_launch->Run(TRApplication::AppCacheDirPath(), TRApplication::GetAppValue(QStringLiteral("AppVersion")),
                      TRApplication::GetAppValue(QStringLiteral("BrandName")),
                      TRApplication::GetAppValue(QStringLiteral("ProductName")), QDate::currentDate());
}

void CMainViewManager::SlotQuitApp()
{
    TR_LOG_INFO("app will quit.");
    if (m_pToolBox)
        m_pToolBox->close();
    CloseAllWindows();
}

void CMainViewManager::QuitWithoutPrompts()
{
    const bool started = m_quitWithoutPrompts;
    // Set before the prompts end, so that code resuming behind a dismissed prompt already finds it
    // and opens nothing more.
    m_quitWithoutPrompts = true;
    TRPromptDialog::EndAllPrompts();
    for (QWidget *window : qAsConst(m_listView))
        if (auto *view = qobject_cast<MainView *>(window))
            view->DropChangesOnClose();
    // A repeated request still ends prompts and marks windows that have appeared since, but asks
    // the loops to exit only once.
    if (started)
        return;
    // A prompt lives on the stack of whoever runs it, as a child of its window: no window
    // may go while one runs. Every event loop returns now, the dismissed prompts' nested
    // ones first; the windows close once the program's own loop has (CloseWindowsAfterQuit).
    QCoreApplication::exit(0);
}

void CMainViewManager::CloseWindowsAfterQuit()
{
    if (!m_quitWithoutPrompts)
        return;
    // The close chains step on timers, so they need a loop; this one is the only one left.
    QEventLoop loop;
    m_quitLoop = &loop;
    // Started from inside the loop, because quit() has no effect before exec(). With no window
    // open, a direct call would quit too early and the loop would then run to its 10000 ms limit.
    QTimer::singleShot(0, this, &CMainViewManager::SlotQuitApp);
    // A window that never closes must not hold the process.
    QTimer::singleShot(kQuitCloseLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    // The loop is a local object; a later CloseAllWindows must not reach it through this pointer.
    m_quitLoop = nullptr;
    // The last window has closed, but its deletion is still queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CMainViewManager::SlotAppReopened(bool)
{
    TR_LOG_INFO("app will reopen.");
    if (m_pCurrentView)
        return;
    ShowNewCurrentView();
}
