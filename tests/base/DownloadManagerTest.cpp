#include "DownloadManager.h"

#include "TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QMap>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <csignal>
#include <sys/resource.h>

using TRBase::DownloadManager;
using trbase_test::readFile;
using trbase_test::writeFile;

namespace {

// Runs the event loop until done() holds, for at most ms milliseconds.
bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets the event loop run for a while, to see that nothing more arrives.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

// A canned HTTP/1.1 server on 127.0.0.1. A route either answers whole and closes, or sends its
// head and the first part of its body, a little more now and then, and holds the connection.
class LoopbackHttpServer : public QObject
{
public:
    struct Route
    {
        QByteArray head; // status line and headers, without the blank line
        QByteArray body;
        bool hold = false;
    };

    LoopbackHttpServer()
    {
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
        mListening = mServer.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return mListening; }
    void route(const QByteArray& path, const Route& route) { mRoutes[path] = route; }
    int hits(const QByteArray& path) const { return mHits.value(path); }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(mServer.serverPort()).arg(path));
    }

    static Route ok(const QByteArray& body)
    {
        return {"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    QByteArray::number(body.size()),
                body};
    }

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& pending = mPending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = pending.left(pending.indexOf("\r\n")).split(' ');
        const QByteArray path = words.value(1);
        mPending.remove(socket);
        ++mHits[path];
        const Route route =
            mRoutes.value(path, Route{"HTTP/1.1 404 Not Found\r\nContent-Length: 9", "not found"});
        socket->write(route.head + "\r\nConnection: close\r\n\r\n" + route.body);
        if (!route.hold) {
            socket->disconnectFromHost();
            return;
        }
        // Qt reports progress at most every 100 ms, so a held reply keeps trickling for a while.
        auto* trickle = new QTimer(socket);
        connect(trickle, &QTimer::timeout, socket, [socket, trickle, sent = 0]() mutable {
            socket->write(QByteArray(1024, 't'));
            if (++sent == 200)
                trickle->stop();
        });
        trickle->start(20);
    }

    QTcpServer mServer;
    bool mListening = false;
    QMap<QByteArray, Route> mRoutes;
    QMap<QByteArray, int> mHits;
    QMap<QTcpSocket*, QByteArray> mPending;
};

struct FinishRecord
{
    int count = 0;
    bool success = false;
    QString path;
    qint64 lastTotal = 0;
    qint64 lastReceived = 0;
    QString lastSpeed;
    int progressCount = 0;
};

class DownloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mTemp.isValid());
        ASSERT_TRUE(mServer.listening());
        // A proxy from the calling environment must not see loopback requests.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        mFolder = mTemp.path() + QStringLiteral("/downloads");
        QDir().mkpath(mFolder);
        mManager = std::make_unique<DownloadManager>();
        QObject::connect(mManager.get(), &DownloadManager::signalDownloadFinished,
                         [this](bool success, const QString& path) {
                             ++mRecord.count;
                             mRecord.success = success;
                             mRecord.path = path;
                         });
        QObject::connect(mManager.get(), &DownloadManager::signalDownloadProgress,
                         [this](qint64 received, qint64 total, const QString& speed) {
                             ++mRecord.progressCount;
                             mRecord.lastReceived = received;
                             mRecord.lastTotal = total;
                             mRecord.lastSpeed = speed;
                         });
    }

    // Waits for the end, then a little longer to see that no second end follows.
    bool finishOnce()
    {
        const bool ended = waitUntil([this] { return mRecord.count > 0; });
        settle(100);
        return ended && mRecord.count == 1;
    }

    QStringList folderEntries() const
    {
        return QDir(mFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir mTemp;
    LoopbackHttpServer mServer;
    QString mFolder;
    std::unique_ptr<DownloadManager> mManager;
    FinishRecord mRecord;
};

TEST(DownloadManagerNames, SaveNamesComeFromTheLastPathComponentOnly)
{
    const struct
    {
        const char* url;
        const char* expected;
    } cases[] = {
        {"http://h/a/plugin.zip", "/d/plugin.zip"},
        {"http://h/a/plugin%20v2.zip?x=1#y", "/d/plugin v2.zip"},
        {"http://h/dir/", "/d/download"},
        {"http://h", "/d/download"},
        {"http://h/a/%2E%2E", "/d/download"},
        {"http://h/a/.", "/d/download"},
        {"http://h/a/..%2F..%2Fetc%2Fpasswd", "/d/passwd"},
        {"http://h/a%2Fb", "/d/b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadManager::saveFileName(QUrl(QString::fromLatin1(c.url)), QStringLiteral("/d")),
                  QString::fromLatin1(c.expected))
            << c.url;
    }
    EXPECT_EQ(DownloadManager::saveFileName(QUrl(QStringLiteral("http://h/f")), QStringLiteral("/d/")),
              QStringLiteral("/d/f"));

    // Naming the target removes nothing.
    QTemporaryDir temp;
    writeFile(temp.path() + QStringLiteral("/f"), "earlier");
    DownloadManager::saveFileName(QUrl(QStringLiteral("http://h/f")), temp.path());
    EXPECT_EQ(readFile(temp.path() + QStringLiteral("/f")), "earlier");
}

TEST(DownloadManagerNames, SpeedTexts)
{
    const struct
    {
        double rate;
        const char* text;
    } cases[] = {
        {0, "0.0 bytes/sec"},          {512, "512.0 bytes/sec"},  {1023, "1023.0 bytes/sec"},
        {1024, "1.0 kB/s"},            {1536, "1.5 kB/s"},        {1048576, "1.0 MB/s"},
        {3145728, "3.0 MB/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadManager::speedText(c.rate), QString::fromLatin1(c.text)) << c.rate;
}

TEST_F(DownloadManagerTest, DownloadsReplacingAnEarlierFileWithOneFinishedSignal)
{
    const QByteArray body(300 * 1024, 'z');
    mServer.route("/files/plugin.zip", LoopbackHttpServer::ok(body));
    writeFile(mFolder + QStringLiteral("/plugin.zip"), "earlier");

    ASSERT_TRUE(mManager->StartDownload(mServer.url(QStringLiteral("/files/plugin.zip")), mFolder));
    ASSERT_TRUE(finishOnce());

    EXPECT_TRUE(mRecord.success);
    EXPECT_EQ(mRecord.path, mFolder + QStringLiteral("/plugin.zip"));
    EXPECT_EQ(readFile(mRecord.path), body);
    EXPECT_GT(mRecord.progressCount, 0);
    EXPECT_EQ(mRecord.lastReceived, body.size());
    EXPECT_EQ(mRecord.lastTotal, body.size());
    EXPECT_TRUE(mRecord.lastSpeed.endsWith(QLatin1String("/s")) || mRecord.lastSpeed.endsWith(QLatin1String("/sec")))
        << mRecord.lastSpeed.toStdString();
    EXPECT_EQ(folderEntries(), QStringList({"plugin.zip"}));

    // A path ending in "/" saves as "download"; the manager is ready again after its end.
    mRecord = FinishRecord();
    mServer.route("/dir/", LoopbackHttpServer::ok("index"));
    ASSERT_TRUE(mManager->StartDownload(mServer.url(QStringLiteral("/dir/")), mFolder));
    ASSERT_TRUE(finishOnce());
    EXPECT_TRUE(mRecord.success);
    EXPECT_EQ(mRecord.path, mFolder + QStringLiteral("/download"));
    EXPECT_EQ(readFile(mRecord.path), "index");
}

TEST_F(DownloadManagerTest, RedirectsAndErrorsFailAndKeepTheEarlierFile)
{
    mServer.route("/moved.zip", {"HTTP/1.1 302 Found\r\nLocation: /elsewhere.zip\r\nContent-Length: 5", "moved"});
    mServer.route("/elsewhere.zip", LoopbackHttpServer::ok("elsewhere"));
    mServer.route("/fresh.zip", {"HTTP/1.1 302 Found\r\nLocation: /elsewhere.zip\r\nContent-Length: 0", ""});
    writeFile(mFolder + QStringLiteral("/moved.zip"), "earlier");

    const struct
    {
        const char* path;
        const char* earlier; // what is in the folder before and must be after
    } cases[] = {
        {"/moved.zip", "earlier"},
        {"/fresh.zip", nullptr},
        {"/gone.zip", nullptr}, // 404
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        mRecord = FinishRecord();
        ASSERT_TRUE(mManager->StartDownload(mServer.url(QString::fromLatin1(c.path)), mFolder));
        ASSERT_TRUE(finishOnce());
        EXPECT_FALSE(mRecord.success);
        EXPECT_TRUE(mRecord.path.isEmpty());
        const QString target = mFolder + QLatin1String(c.path);
        if (c.earlier)
            EXPECT_EQ(readFile(target), c.earlier);
        else
            EXPECT_FALSE(QFileInfo::exists(target));
    }
    EXPECT_EQ(mServer.hits("/elsewhere.zip"), 0);
    EXPECT_EQ(folderEntries(), QStringList({"moved.zip"}));
}

TEST_F(DownloadManagerTest, StopAndSecondStartWhileRunning)
{
    LoopbackHttpServer::Route slow = LoopbackHttpServer::ok(QByteArray(64 * 1024, 's'));
    slow.head = "HTTP/1.1 200 OK\r\nContent-Length: 10000000";
    slow.hold = true;
    mServer.route("/slow.zip", slow);
    mServer.route("/other.zip", LoopbackHttpServer::ok("other"));

    EXPECT_FALSE(mManager->StartDownload(QUrl(QStringLiteral("file:///etc/hostname")), mFolder));
    mManager->StopDownload(); // idle: nothing happens
    settle(20);
    EXPECT_EQ(mRecord.count, 0);

    ASSERT_TRUE(mManager->StartDownload(mServer.url(QStringLiteral("/slow.zip")), mFolder));
    ASSERT_TRUE(waitUntil([this] { return mRecord.lastReceived > 0; }));
    EXPECT_EQ(mRecord.lastTotal, 10000000);
    EXPECT_FALSE(mManager->StartDownload(mServer.url(QStringLiteral("/other.zip")), mFolder));
    EXPECT_EQ(mServer.hits("/other.zip"), 0);

    mManager->StopDownload();
    ASSERT_TRUE(finishOnce());
    EXPECT_FALSE(mRecord.success);
    EXPECT_TRUE(mRecord.path.isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(' ').toStdString();

    // A manager destroyed mid-download takes its reply and its partial file with it.
    mRecord = FinishRecord();
    ASSERT_TRUE(mManager->StartDownload(mServer.url(QStringLiteral("/slow.zip")), mFolder));
    ASSERT_TRUE(waitUntil([this] { return mRecord.lastReceived > 0; }));
    mManager.reset();
    settle(50);
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(' ').toStdString();
}

TEST_F(DownloadManagerTest, WriteErrorsFailTheDownload)
{
    mServer.route("/big.zip", LoopbackHttpServer::ok(QByteArray(1024 * 1024, 'w')));
    writeFile(mFolder + QStringLiteral("/big.zip"), "earlier");

    // Files of this process may not grow past 64 KiB for the length of the download.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool started = mManager->StartDownload(mServer.url(QStringLiteral("/big.zip")), mFolder);
    const bool once = started && finishOnce();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(once);
    EXPECT_FALSE(mRecord.success);
    EXPECT_EQ(readFile(mFolder + QStringLiteral("/big.zip")), "earlier");
    EXPECT_EQ(folderEntries(), QStringList({"big.zip"}));
}

} // namespace
