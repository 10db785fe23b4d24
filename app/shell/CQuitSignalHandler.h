#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP become a quit that asks nothing (the windows close one by one,
// unsaved changes are dropped and the files stay as they are), instead of ending the process
// mid-way. Nobody may be there to answer a prompt: the session is ending, or the terminal.
class CQuitSignalHandler : public QObject
{
    Q_OBJECT
public:
    explicit CQuitSignalHandler(QObject *parent = nullptr);
    ~CQuitSignalHandler() override;

    bool IsInstalled() const { return m_notifier != nullptr; }

private:
    static void OnSignal(int signal);
    void OnReadable();

    QSocketNotifier *m_notifier = nullptr;
    static int s_fds[2];
};
