/*
 * Carries a signal over to the event loop through a socket pair: the handler writes a byte at one
 * end, and the notifier on the other runs OnReadable, which starts the quit without prompts.
 */
#include "CQuitSignalHandler.h"

#include "CMainViewManager.h"
#include "LoggerObject.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

int CQuitSignalHandler::s_fds[2] = {-1, -1};

CQuitSignalHandler::CQuitSignalHandler(QObject *parent) : QObject(parent)
{
    // The sockets are static, so one handler is installed at a time. A second object keeps a null
    // notifier, and its destructor leaves the first one's setup alone.
    if (s_fds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CQuitSignalHandler::OnReadable);
    struct sigaction action = {};
    action.sa_handler = &CQuitSignalHandler::OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

CQuitSignalHandler::~CQuitSignalHandler()
{
    if (!m_notifier)
        return;
    // The default actions return before the sockets close, or a late signal would write to a
    // closed descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    ::close(s_fds[0]);
    ::close(s_fds[1]);
    s_fds[0] = s_fds[1] = -1;
}

void CQuitSignalHandler::OnSignal(int signal)
{
    // Only async-signal-safe work here: the event loop does the rest.
    const char byte = char(signal);
    const ssize_t written = ::write(s_fds[0], &byte, 1);
    (void)written;
}

void CQuitSignalHandler::OnReadable()
{
    char bytes[16];
    bool any = false;
    // The socket does not block, so the loop ends once it is drained; several signals become one
    // quit.
    while (::read(s_fds[1], bytes, sizeof bytes) > 0)
        any = true;
    if (!any)
        return;
    TR_LOG_INFO("quit requested by signal");
    CMainViewManager::getInstance()->QuitWithoutPrompts();
}
