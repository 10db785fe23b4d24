#include "SingleAppControl.h"

#include "CAppCommandLine.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSystemSemaphore>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_15;
constexpr int kPollMs = 20;
constexpr int kGuardSettleMs = 500;

// The count of a block; 0 marks a free block (a list always holds the program path).
quint32 BlockCount(const void *data)
{
    const auto *p = static_cast<const uchar *>(data);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

} // namespace

SingleAppControl::SingleAppControl(const QString &key) : m_strKey(key), m_sharedMemory(key)
{
    const Guard guard = TakeGuard();
    if (guard == Guard::Busy) {
        // Another live instance holds the guard: it is the first when its segment is there.
        // Only attach here; creating would take the running instance's lock semaphore over.
        // It may be just between taking the guard and creating the segment.
        QDeadlineTimer deadline(kGuardSettleMs);
        for (;;) {
            QSharedMemory probe(key);
            if (probe.attach()) {
                probe.detach();
                m_bRunning = true;
                return;
            }
            if (deadline.hasExpired())
                break;
            QThread::msleep(kPollMs);
        }
        // That instance runs without a segment: this start goes on as a first one itself.
    }
    if (BecomeFirst())
        return;
    if (m_sharedMemory.error() != QSharedMemory::AlreadyExists)
        return;
    // A segment nobody is attached to was left by an instance that crashed: attaching and
    // detaching once removes it (Qt drops a segment on the last detach), then it is ours.
    {
        QSharedMemory probe(key);
        if (probe.attach())
            probe.detach();
    }
    if (BecomeFirst())
        return;
    // Holding the guard means no other instance runs, whatever segment is left.
    m_bRunning = guard != Guard::Held && m_sharedMemory.error() == QSharedMemory::AlreadyExists;
}

SingleAppControl::~SingleAppControl()
{
    DetachShared();
}

bool SingleAppControl::BecomeFirst()
{
    if (!m_sharedMemory.create(kSegmentSize, QSharedMemory::ReadWrite))
        return false;
    m_sharedMemory.lock();
    std::memset(m_sharedMemory.data(), 0, size_t(m_sharedMemory.size()));
    m_sharedMemory.unlock();
    // Held by the first instance, so that a second start's semaphore is the one it waits on.
    m_semaphore = std::make_unique<QSystemSemaphore>(SemaphoreKey(m_strKey), 0, QSystemSemaphore::Open);
    return true;
}

QString SingleAppControl::InstanceKey(const QString &bundleId)
{
    QString key = bundleId + QLatin1Char('_') + QString::number(::getuid());
    // A window on another display is one its user may not see: each display has its own
    // instance. ":0" and ":0.0" are the same display.
    QString display = qEnvironmentVariable("DISPLAY").trimmed();
    const int colon = display.lastIndexOf(QLatin1Char(':'));
    const int dot = display.indexOf(QLatin1Char('.'), colon + 1);
    if (colon >= 0 && dot > colon)
        display.truncate(dot);
    if (display.startsWith(QLatin1String("unix:")))
        display.remove(0, 4);
    if (!display.isEmpty())
        key += QLatin1Char('_') +
               QString::fromLatin1(QCryptographicHash::hash(display.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    const QString cache = qEnvironmentVariable("TAVRIN_CACHE_DIR");
    if (!cache.isEmpty()) {
        const QByteArray folder = QDir::cleanPath(QDir(cache).absolutePath()).toUtf8();
        key += QLatin1Char('_') +
               QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12));
    }
    return key;
}

QString SingleAppControl::GuardPath(const QString &key)
{
    return QDir::tempPath() + QStringLiteral("/tavrin_instance_") +
           QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
}

SingleAppControl::Guard SingleAppControl::TakeGuard()
{
    const QByteArray path = QFile::encodeName(GuardPath(m_strKey));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Guard::Unavailable; // the segment alone decides, as without a guard
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_guardFd = fd;
        return Guard::Held;
    }
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? Guard::Busy : Guard::Unavailable;
}

QString SingleAppControl::SemaphoreKey(const QString &key)
{
    return key + QStringLiteral("_Semaphore");
}

QStringList SingleAppControl::ParseAppCommandLine(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

QByteArray SingleAppControl::EncodeList(const QStringList &list)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(kStreamVersion);
    out << list;
    return bytes;
}

bool SingleAppControl::DecodeList(const QByteArray &block, QStringList *list)
{
    list->clear();
    QDataStream in(block);
    in.setVersion(kStreamVersion);
    quint32 count = 0;
    in >> count;
    // Every string takes at least its 4-byte length, so a larger count is no list (and is
    // never used to reserve memory).
    if (in.status() != QDataStream::Ok || count == 0 || count > quint32(block.size() - 4) / 4)
        return false;
    QStringList read;
    read.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        QString text;
        in >> text;
        if (in.status() != QDataStream::Ok)
            return false;
        read << text;
    }
    if (read.first().isEmpty())
        return false;
    *list = read;
    return true;
}

bool SingleAppControl::SendAppArg(const QStringList &list)
{
    QSharedMemory memory(m_strKey);
    if (!memory.attach(QSharedMemory::ReadWrite))
        return false;
    const int capacity = memory.size();
    QList<QByteArray> blocks{EncodeList(list)};
    if (blocks.first().size() > capacity)
        blocks = {EncodeList(CAppCommandLine::Essential(list))};
    if (blocks.first().size() > capacity && !list.isEmpty()) {
        // Paths alone that do not fit in one block go over in several, each a command line
        // of the program path and the paths that fit with it: none is dropped.
        blocks.clear();
        QStringList part{list.first()};
        for (int i = 1; i < list.size(); ++i) {
            QStringList longer = part;
            longer << list.at(i);
            if (part.size() > 1 && EncodeList(longer).size() > capacity) {
                blocks << EncodeList(part);
                part = QStringList{list.first(), list.at(i)};
            } else {
                part = longer;
            }
        }
        blocks << EncodeList(part);
    }
    bool taken = !list.isEmpty();
    for (const QByteArray &bytes : qAsConst(blocks)) {
        if (!taken || bytes.size() > capacity) {
            taken = false;
            break;
        }
        taken = SendBlock(memory, bytes);
    }
    memory.detach();
    return taken;
}

bool SingleAppControl::SendBlock(QSharedMemory &memory, const QByteArray &bytes)
{
    // Wait while an earlier hand-over is still in the block; after the wait the later
    // request wins.
    QDeadlineTimer deadline(kHandOverWaitMs);
    for (;;) {
        memory.lock();
        const bool free = BlockCount(memory.constData()) == 0;
        if (free || deadline.hasExpired()) {
            std::memcpy(memory.data(), bytes.constData(), size_t(bytes.size()));
            memory.unlock();
            break;
        }
        memory.unlock();
        QThread::msleep(kPollMs);
    }

    QSystemSemaphore semaphore(SemaphoreKey(m_strKey), 0, QSystemSemaphore::Open);
    semaphore.release();

    // Stay until the block was taken: a semaphore release is undone when its process
    // ends, so leaving early could lose a wake-up the reader has not yet received.
    bool taken = false;
    deadline.setRemainingTime(kHandOverWaitMs);
    while (!taken) {
        memory.lock();
        taken = BlockCount(memory.constData()) == 0 ||
                std::memcmp(memory.constData(), bytes.constData(), size_t(bytes.size())) != 0;
        memory.unlock();
        if (taken || deadline.hasExpired())
            break;
        QThread::msleep(kPollMs);
    }
    return taken;
}

void SingleAppControl::DetachShared()
{
    if (m_sharedMemory.isAttached())
        m_sharedMemory.detach();
    // The file stays: removing it could part a later start's lock from a waiting one's.
    if (m_guardFd >= 0) {
        ::close(m_guardFd);
        m_guardFd = -1;
    }
}

bool SingleAppControl::TakeAppArg(const QString &key, QStringList *list)
{
    list->clear();
    QSharedMemory memory(key);
    if (!memory.attach(QSharedMemory::ReadWrite))
        return false;
    memory.lock();
    const QByteArray block(static_cast<const char *>(memory.constData()), memory.size());
    std::memset(memory.data(), 0, 4);
    memory.unlock();
    memory.detach();
    return DecodeList(block, list);
}

void SingleAppControl::MonitorLoop(const QString &key, const std::function<void(const QStringList &)> &deliver,
                                   const std::function<bool()> &stopped)
{
    // A start that handed over before this thread ran may have left its block, and its
    // wake-up may be gone with it.
    QStringList early;
    if (TakeAppArg(key, &early))
        deliver(early);
    // Qt opens a semaphore that went away again by itself (a new one, which nobody would
    // remove): the loop must end before the first instance removes its own at teardown.
    while (!stopped()) {
        QSystemSemaphore semaphore(SemaphoreKey(key), 0, QSystemSemaphore::Open);
        while (!stopped() && semaphore.acquire()) {
            if (stopped())
                return;
            QStringList list;
            if (TakeAppArg(key, &list))
                deliver(list);
        }
        // The semaphore could not be had: try again, without spinning.
        for (int waited = 0; waited < 200 && !stopped(); waited += kPollMs)
            QThread::msleep(kPollMs);
    }
}

void SingleAppControl::WakeMonitor(const QString &key)
{
    QSystemSemaphore semaphore(SemaphoreKey(key), 0, QSystemSemaphore::Open);
    semaphore.release();
}
