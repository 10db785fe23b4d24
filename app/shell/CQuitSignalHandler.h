#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP become the application's quit request (the windows close one
// by one and may keep unsaved documents), instead of ending the process mid-way.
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
