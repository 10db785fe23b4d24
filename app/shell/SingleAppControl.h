#pragma once

#include <QByteArray>
#include <QSharedMemory>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSystemSemaphore;

// One running instance per user: the first start holds a shared segment; a later start
// writes its argument list into it, wakes the first through a system semaphore and exits.
//
// The block is the argument list as a QDataStream (Qt 5.15) string list from the first
// byte. The reader clears its count after reading, so a writer can tell a free block
// from one that is still waiting, and waits its turn instead of overwriting it.
class SingleAppControl
{
public:
    static constexpr int kSegmentSize = 64 * 1024;
    // How long a second start waits for the block to become free, and for the first
    // instance to take it.
    static constexpr int kHandOverWaitMs = 5000;

    // key: the whole instance key (see InstanceKey).
    explicit SingleAppControl(const QString &key);
    ~SingleAppControl();

    SingleAppControl(const SingleAppControl &) = delete;
    SingleAppControl &operator=(const SingleAppControl &) = delete;

    // The bundle id, the user, the X display and, when the cache folder is overridden, that
    // folder: two users, two displays or two sandboxed runs never hand over to each other.
    static QString InstanceKey(const QString &bundleId);
    static QString SemaphoreKey(const QString &key);

    // Every argument, argv[0] included, decoded with the local 8-bit encoding.
    static QStringList ParseAppCommandLine(int argc, char **argv);

    // True once the first instance has taken the list; false when no instance holds the
    // segment, the list cannot be made to fit, or nobody took it in time.
    bool SendAppArg(const QStringList &list);
    void DetachShared();

    QString Key() const { return m_strKey; }

    // The reader's side, one wake-up: reads and clears the block. False when the block
    // is empty or not a well-formed list.
    static bool TakeAppArg(const QString &key, QStringList *list);
    // Reads a block left before it started, then waits on the semaphore and reads
    // hand-overs until stopped() is true and a wake-up (WakeMonitor) came.
    static void MonitorLoop(const QString &key, const std::function<void(const QStringList &)> &deliver,
                            const std::function<bool()> &stopped);
    // One wake-up of the loop without a block: it then sees that it is to stop.
    static void WakeMonitor(const QString &key);

    // The block's codec, bounded by the segment size.
    static QByteArray EncodeList(const QStringList &list);
    static bool DecodeList(const QByteArray &block, QStringList *list);

    bool m_bRunning = false;

private:
    enum class Guard { Held, Busy, Unavailable };
    bool BecomeFirst();
    // One block into the attached segment, waiting for it to be free and then taken.
    bool SendBlock(QSharedMemory &memory, const QByteArray &bytes);
    Guard TakeGuard();

    // Held (flock) by the first instance for its life. Qt's QSharedMemory::create resets and
    // takes over the segment's lock semaphore, and its owner removes it on exit: a second start
    // must never call it while a first one runs, or the first's lock goes with the second.
    static QString GuardPath(const QString &key);
    int m_guardFd = -1;

    QString m_strKey;
    QSharedMemory m_sharedMemory;
    std::unique_ptr<QSystemSemaphore> m_semaphore;
};
