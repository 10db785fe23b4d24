#include "AppTestSupport.h"
#include "SingleAppControl.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <thread>

namespace {

QString UniqueKey()
{
    return QStringLiteral("tavrin-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Qt keeps the key files of shared segments and system semaphores in the temporary folder:
// each test that makes them gets a folder of its own (and a key of its own), so that no test
// meets another's files, a crashed run's, or those of tests running beside it.
class OwnKeyFiles
{
public:
    OwnKeyFiles()
        : m_dir(apptest::SandboxPath() + QStringLiteral("/ipc-XXXXXX")), m_env("TMPDIR", m_dir.path().toLocal8Bit())
    {
    }
    QString Path() const { return m_dir.path(); }
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    QTemporaryDir m_dir;
    apptest::ScopedEnv m_env;
};

quint32 BlockCount(const void *data)
{
    const auto *p = static_cast<const uchar *>(data);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

QByteArray BlockOf(const std::function<void(QDataStream &)> &write, int size = 1024)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    write(out);
    bytes.resize(qMax(bytes.size(), size));
    return bytes;
}

// Polls the block as the first instance's reader would after each wake-up.
QList<QStringList> TakeLists(const QString &key, int count, int timeoutMs = 8000)
{
    QList<QStringList> lists;
    QElapsedTimer clock;
    clock.start();
    while (lists.size() < count && clock.elapsed() < timeoutMs) {
        QStringList list;
        if (SingleAppControl::TakeAppArg(key, &list))
            lists << list;
        else
            QThread::msleep(50);
    }
    return lists;
}

TEST(SingleAppControl, BlockRoundTripKeepsEveryCodeUnit)
{
    const QStringList list{QStringLiteral("/opt/TavrinPDF/TavrinPDF"),
                           QStringLiteral("/home/u/Übersicht – 文档 \U0001F4C4.pdf"), QString(), QStringLiteral("")};
    QStringList back;
    ASSERT_TRUE(SingleAppControl::DecodeList(SingleAppControl::EncodeList(list), &back));
    EXPECT_EQ(back, list);
    EXPECT_TRUE(back.at(2).isNull());
}

TEST(SingleAppControl, MalformedBlocksAreRefused)
{
    const struct
    {
        const char *name;
        QByteArray block;
    } cases[] = {
        {"free block", QByteArray(1024, '\0')},
        {"too short", QByteArray(3, '\1')},
        // A count no block can hold must not reserve memory for it.
        {"huge count", BlockOf([](QDataStream &out) { out << quint32(0xFFFFFFFF); })},
        {"count past the strings", BlockOf([](QDataStream &out) { out << quint32(3) << QStringLiteral("/p"); }, 12)},
        {"huge string", BlockOf([](QDataStream &out) { out << quint32(1) << quint32(0x7FFFFFFE); })},
        {"odd string length", BlockOf([](QDataStream &out) { out << quint32(1) << quint32(3) << quint8(0); }, 12)},
        {"no program path", BlockOf([](QDataStream &out) { out << QStringList{QString(), QStringLiteral("a.pdf")}; })},
    };
    for (const auto &c : cases) {
        QStringList list{QStringLiteral("stale")};
        EXPECT_FALSE(SingleAppControl::DecodeList(c.block, &list)) << c.name;
        EXPECT_TRUE(list.isEmpty()) << c.name;
    }
}

TEST(SingleAppControl, KeyIsPerUserPerDisplayAndPerCacheFolder)
{
    const QString plain = [] {
        apptest::ScopedEnv env("TAVRIN_CACHE_DIR", QByteArray());
        apptest::ScopedEnv display("DISPLAY", QByteArray());
        return SingleAppControl::InstanceKey(QStringLiteral("bin"));
    }();
    EXPECT_EQ(plain, QStringLiteral("bin_") + QString::number(::getuid()));
    apptest::ScopedEnv one("TAVRIN_CACHE_DIR", "/tmp/one");
    const QString first = SingleAppControl::InstanceKey(QStringLiteral("bin"));
    {
        apptest::ScopedEnv two("TAVRIN_CACHE_DIR", "/tmp/two/");
        EXPECT_NE(SingleAppControl::InstanceKey(QStringLiteral("bin")), first);
    }
    apptest::ScopedEnv same("TAVRIN_CACHE_DIR", "/tmp/one/");
    EXPECT_EQ(SingleAppControl::InstanceKey(QStringLiteral("bin")), first);

    // The screen of a display is the same display; another display, or another host's, is not.
    const struct
    {
        const char *a;
        const char *b;
        bool same;
    } displays[] = {{":0", ":0.0", true},   {":0", ":0.1", true},   {":0", "unix:0", true},
                    {":0", ":1", false},    {":0", "host:0", false}, {":10", ":1", false},
                    {":1", ":10.0", false}, {"", ":0", false}};
    for (const auto &d : displays) {
        SCOPED_TRACE(std::string(d.a) + " / " + d.b);
        const QString keyA = [&] {
            apptest::ScopedEnv display("DISPLAY", d.a);
            return SingleAppControl::InstanceKey(QStringLiteral("TavrinPDF"));
        }();
        const QString keyB = [&] {
            apptest::ScopedEnv display("DISPLAY", d.b);
            return SingleAppControl::InstanceKey(QStringLiteral("TavrinPDF"));
        }();
        EXPECT_EQ(keyA == keyB, d.same);
    }
}

TEST(SingleAppControl, SecondGuardSeesTheFirstAndHandsOver)
{
    const OwnKeyFiles files;
    const QString key = UniqueKey();
    SingleAppControl first(key);
    ASSERT_FALSE(first.m_bRunning);
    EXPECT_FALSE(files.Files().isEmpty()) << "the key files are not in the test's folder";
    SingleAppControl second(key);
    ASSERT_TRUE(second.m_bRunning);

    const QStringList list{QStringLiteral("/opt/p"), QStringLiteral("/tmp/Übersicht.pdf")};
    bool taken = false;
    std::thread writer([&] { taken = second.SendAppArg(list); });
    const QList<QStringList> lists = TakeLists(key, 1);
    writer.join();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists.first(), list);
    EXPECT_TRUE(taken);
    // The block was cleared: the next wake-up finds nothing.
    QStringList again;
    EXPECT_FALSE(SingleAppControl::TakeAppArg(key, &again));

    // Once the first has let go, a new start is the first again.
    first.DetachShared();
    SingleAppControl third(key);
    EXPECT_FALSE(third.m_bRunning);
}

// A second start must leave the running instance's lock as it was: Qt's create() takes the
// segment's lock semaphore over, and its owner removes it (with its key file) on exit, after
// which waiters of the first instance and later starts could meet a different semaphore.
TEST(SingleAppControl, SecondStartLeavesTheFirstsLockAlone)
{
    const OwnKeyFiles files;
    const QString key = UniqueKey();
    SingleAppControl first(key);
    ASSERT_FALSE(first.m_bRunning);
    const QStringList before = files.Files();
    for (int i = 0; i < 3; ++i) {
        SingleAppControl second(key);
        EXPECT_TRUE(second.m_bRunning);
    }
    EXPECT_EQ(files.Files(), before);

    // The lock still excludes: a reader holding it keeps a sender from writing.
    QSharedMemory reader(key);
    ASSERT_TRUE(reader.attach());
    ASSERT_TRUE(reader.lock());
    const QStringList list{QStringLiteral("/opt/p"), QStringLiteral("c.pdf")};
    bool taken = false;
    std::thread writer([&] { taken = SingleAppControl(key).SendAppArg(list); });
    QThread::msleep(200);
    EXPECT_EQ(BlockCount(reader.constData()), 0u) << "the sender wrote while the lock was held";
    reader.unlock();
    const QList<QStringList> lists = TakeLists(key, 1);
    writer.join();
    reader.detach();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists.first(), list);
    EXPECT_TRUE(taken);
}

TEST(SingleAppControl, QuickSecondStartsLoseNoRequest)
{
    const OwnKeyFiles files;
    const QString key = UniqueKey();
    SingleAppControl first(key);
    ASSERT_FALSE(first.m_bRunning);
    const QStringList a{QStringLiteral("/opt/p"), QStringLiteral("a.pdf")};
    const QStringList b{QStringLiteral("/opt/p"), QStringLiteral("b.pdf")};
    std::thread writerA([&] { SingleAppControl(key).SendAppArg(a); });
    std::thread writerB([&] { SingleAppControl(key).SendAppArg(b); });
    // The reader comes late, as a busy first instance would.
    QThread::msleep(300);
    const QList<QStringList> lists = TakeLists(key, 2);
    writerA.join();
    writerB.join();
    ASSERT_EQ(lists.size(), 2);
    EXPECT_TRUE(lists.contains(a));
    EXPECT_TRUE(lists.contains(b));
}

TEST(SingleAppControl, LongCommandLinesStillArrive)
{
    const OwnKeyFiles files;
    const QString key = UniqueKey();
    SingleAppControl first(key);
    ASSERT_FALSE(first.m_bRunning);
    // Longer than a 1024-byte block, and far longer than the whole segment.
    const QString longPath = QStringLiteral("/tmp/") + QString(900, QChar(0x6587)) + QStringLiteral(".pdf");
    QStringList many{QStringLiteral("/opt/p"), longPath};
    for (int i = 0; i < 100; ++i)
        many << longPath;
    {
        const QStringList one{QStringLiteral("/opt/p"), longPath};
        std::thread writer([&] { SingleAppControl(key).SendAppArg(one); });
        const QList<QStringList> lists = TakeLists(key, 1);
        writer.join();
        ASSERT_EQ(lists.size(), 1);
        EXPECT_EQ(lists.first(), one);
    }
    // Too many paths for one block arrive in several, each led by the program path: every
    // path, in order.
    bool taken = false;
    std::thread writer([&] { taken = SingleAppControl(key).SendAppArg(many); });
    QStringList paths;
    int blocks = 0;
    while (paths.size() < many.size() - 1) {
        const QList<QStringList> lists = TakeLists(key, 1);
        if (lists.isEmpty())
            break;
        ++blocks;
        EXPECT_GE(lists.first().size(), 2);
        EXPECT_EQ(lists.first().first(), QStringLiteral("/opt/p"));
        paths << lists.first().mid(1);
    }
    writer.join();
    EXPECT_TRUE(taken);
    EXPECT_GT(blocks, 1);
    EXPECT_EQ(paths, many.mid(1));
}

TEST(SingleAppControl, NoFirstInstanceMeansNoHandOver)
{
    const OwnKeyFiles files;
    const QString key = UniqueKey();
    SingleAppControl lone(key);
    ASSERT_FALSE(lone.m_bRunning);
    lone.DetachShared();
    EXPECT_FALSE(lone.SendAppArg({QStringLiteral("/opt/p")}));
    // The send made nothing that a later start would take for a first instance.
    SingleAppControl next(key);
    EXPECT_FALSE(next.m_bRunning);
}

} // namespace
