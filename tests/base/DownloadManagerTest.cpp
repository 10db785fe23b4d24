/*
 * Runs DownloadManager against HTTP and TLS servers on the loopback address, and checks its static
 * helpers for file names, speed texts, log addresses and limits. A test prepares the server's
 * answers, starts a download into a temporary folder and turns the Qt event loop through waitUntil
 * until the finished signal is recorded. It then lets the loop run a little longer to catch a
 * second signal. Results are mostly judged by the recorded end, the content of the target file and
 * a listing of the folder, where a leftover partial file would show.
 */
#include "DownloadManager.h"

#include "TestHttpServer.h"
#include "TestSandbox.h"

#include <QCoreApplication>
#include <QCryptographicHash>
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
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using TRBase::DownloadManager;
using trbase_test::readFile;
using trbase_test::writeFile;

namespace {

// Runs the event loop until done() holds, for at most ms milliseconds.
bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    // WaitForMoreEvents sleeps until something happens. Without this 5 ms tick, a silent
    // connection could keep the loop asleep, and neither the condition nor the time limit would be
    // looked at again.
    QTimer tick;
    tick.start(5);
    // The condition is checked before the clock, so one that already holds returns true without
    // handling any event.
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
    // The condition is the elapsed time itself; the extra second only keeps waitUntil's own limit
    // out of the way.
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
        // When set, the connection stays open after the body and keeps sending small pieces.
        bool hold = false;
    };

    LoopbackHttpServer()
    {
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection()) {
                // A pending connection starts out as a child of mServer. This makes the socket
                // belong to the whole object.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
        // Port 0 lets the system pick a free port, which url() reads back. A constructor cannot
        // return the result, so it is stored and the fixture asserts it.
        mListening = mServer.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return mListening; }
    void route(const QByteArray& path, const Route& route) { mRoutes[path] = route; }
    // Counts requests whose headers arrived completely, for paths with and without a route.
    int hits(const QByteArray& path) const { return mHits.value(path); }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(mServer.serverPort()).arg(path));
    }

    // The announced length is that of the body. The blank line is left out because serve() still
    // adds a Connection header.
    static Route ok(const QByteArray& body)
    {
        return {"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    QByteArray::number(body.size()),
                body};
    }

private:
    void serve(QTcpSocket* socket)
    {
        // A request may arrive in several pieces, so the bytes are collected per socket until the
        // blank line that ends the headers.
        QByteArray& pending = mPending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        // "GET /files/plugin.zip HTTP/1.1" splits into three words, the second being the path. A
        // line without a second word gives an empty path, which is answered with 404 unless it has
        // a route.
        const QList<QByteArray> words = pending.left(pending.indexOf("\r\n")).split(' ');
        const QByteArray path = words.value(1);
        // pending refers to the entry removed here and must not be used afterwards, which is why
        // the path is taken out first.
        mPending.remove(socket);
        ++mHits[path];
        const Route route =
            mRoutes.value(path, Route{"HTTP/1.1 404 Not Found\r\nContent-Length: 9", "not found"});
        socket->write(route.head + "\r\nConnection: close\r\n\r\n" + route.body);
        if (!route.hold) {
            // Closing this way first sends what is still waiting to be written, so the body is not
            // cut.
            socket->disconnectFromHost();
            return;
        }
        // Qt reports progress at most every 100 ms, so a held reply keeps trickling for a while.
        auto* trickle = new QTimer(socket);
        // Sends 1 KiB every 20 ms, 200 times: about 4 seconds and 200 KiB in all. The socket is
        // the timer's parent and also the context of the connection, so the trickle ends with the
        // socket.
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

// What the two signals have reported since the last reset. A test that starts another download
// assigns a fresh record first, or finishOnce would count the earlier end too.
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
        // Held by pointer so that a test can destroy the manager in the middle of a download.
        mManager = std::make_unique<DownloadManager>();
        QObject::connect(mManager.get(), &DownloadManager::signalDownloadFinished,
                         [this](bool success, const QString& path) {
                             ++mRecord.count;
                             mRecord.success = success;
                             mRecord.path = path;
                         });
        QObject::connect(mManager.get(), &DownloadManager::signalDownloadProgress,
                         [this](qint64 received, qint64 total, const QString& speed) {
                             // Each report overwrites the one before, so after the end the record
                             // holds the final numbers.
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
        // False both when no end came in time and when a second one followed.
        return ended && mRecord.count == 1;
    }

    QStringList folderEntries() const
    {
        // Hidden files are listed too, so a partial file with a leading dot cannot go unnoticed.
        // Sorting by name lets the list be compared directly.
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
    // The path is decoded before its last component is taken: "..%2F..%2Fetc%2Fpasswd" becomes
    // ../../etc/passwd and gives "passwd", inside the folder. An empty component, "." and ".."
    // cannot name a file and become "download". Query and fragment play no part.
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
    // A folder that already ends in a slash does not get a second one.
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
    // The units change at exactly 1024 and 1048576: 1023 is still shown in bytes, and 1536 / 1024
    // gives 1.5 kB/s.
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
    // The last progress report must cover the whole body, not just some earlier part of it.
    EXPECT_EQ(mRecord.lastReceived, body.size());
    EXPECT_EQ(mRecord.lastTotal, body.size());
    // Rates below 1024 end in "/sec" and the larger units in "/s"; which one appears depends on
    // how fast the transfer ran.
    EXPECT_TRUE(mRecord.lastSpeed.endsWith(QLatin1String("/s")) || mRecord.lastSpeed.endsWith(QLatin1String("/sec")))
        << mRecord.lastSpeed.toStdString();
    // Only the target is left, so no partial file remains beside it.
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
    // Redirects are not followed. The 302 itself is the failure, even though its target exists and
    // would answer with 200.
    mServer.route("/moved.zip", {"HTTP/1.1 302 Found\r\nLocation: /elsewhere.zip\r\nContent-Length: 5", "moved"});
    mServer.route("/elsewhere.zip", LoopbackHttpServer::ok("elsewhere"));
    // The same redirect without an earlier file: nothing may appear in the folder.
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
        // The path begins with a slash, so it can be appended to the folder as it is.
        const QString target = mFolder + QLatin1String(c.path);
        if (c.earlier)
            EXPECT_EQ(readFile(target), c.earlier);
        else
            EXPECT_FALSE(QFileInfo::exists(target));
    }
    // No request for the redirect's target may have reached the server in any of the cases.
    EXPECT_EQ(mServer.hits("/elsewhere.zip"), 0);
    EXPECT_EQ(folderEntries(), QStringList({"moved.zip"}));
}

TEST_F(DownloadManagerTest, StopAndSecondStartWhileRunning)
{
    LoopbackHttpServer::Route slow = LoopbackHttpServer::ok(QByteArray(64 * 1024, 's'));
    // The head promises 10000000 bytes while only 65536 and then the slow trickle are sent, so the
    // download is still running when the test stops it.
    slow.head = "HTTP/1.1 200 OK\r\nContent-Length: 10000000";
    slow.hold = true;
    mServer.route("/slow.zip", slow);
    mServer.route("/other.zip", LoopbackHttpServer::ok("other"));

    // A scheme other than http or https is refused by the return value alone; the count below
    // shows that no finished signal goes with it.
    EXPECT_FALSE(mManager->StartDownload(QUrl(QStringLiteral("file:///etc/hostname")), mFolder));
    mManager->StopDownload(); // idle: nothing happens
    settle(20);
    EXPECT_EQ(mRecord.count, 0);

    ASSERT_TRUE(mManager->StartDownload(mServer.url(QStringLiteral("/slow.zip")), mFolder));
    // Waiting for the first received bytes makes sure that the next calls meet a running download.
    ASSERT_TRUE(waitUntil([this] { return mRecord.lastReceived > 0; }));
    EXPECT_EQ(mRecord.lastTotal, 10000000);
    // A manager handles one download at a time. The refused start leaves the running one alone,
    // which is then stopped below.
    EXPECT_FALSE(mManager->StartDownload(mServer.url(QStringLiteral("/other.zip")), mFolder));
    EXPECT_EQ(mServer.hits("/other.zip"), 0);

    mManager->StopDownload();
    // Stopping a running download is reported as one end, a failure with an empty path, unlike the
    // idle stop above.
    ASSERT_TRUE(finishOnce());
    EXPECT_FALSE(mRecord.success);
    EXPECT_TRUE(mRecord.path.isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(' ').toStdString();

    // A manager destroyed mid-download takes its reply and its partial file with it.
    mRecord = FinishRecord();
    ASSERT_TRUE(mManager->StartDownload(mServer.url(QStringLiteral("/slow.zip")), mFolder));
    ASSERT_TRUE(waitUntil([this] { return mRecord.lastReceived > 0; }));
    mManager.reset();
    // Pending events get a chance to run after the manager is gone, so late file activity would
    // show in the listing.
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
    // Growing a file past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error that the manager can see. It has to be ignored before the
    // limit drops and restored after the limit is back.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are kept in variables because a failing ASSERT returns at once and would leave
    // the limit and the signal setting in place for the tests that follow.
    const bool started = mManager->StartDownload(mServer.url(QStringLiteral("/big.zip")), mFolder);
    const bool once = started && finishOnce();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(once);
    EXPECT_FALSE(mRecord.success);
    // The 1 MiB body is 16 times the limit, so writing must have failed partway, and not into the
    // earlier file.
    EXPECT_EQ(readFile(mFolder + QStringLiteral("/big.zip")), "earlier");
    EXPECT_EQ(folderEntries(), QStringList({"big.zip"}));
}

// The downloads below meet servers that misbehave; they use the shared loopback server, which
// can stream, trickle and speak TLS.
using trbase_test::HttpAnswer;
using trbase_test::HttpRequestRecord;
using Options = DownloadManager::Options;

// Everything written to the standard streams while it lives.
class CapturedStreams
{
public:
    CapturedStreams()
    {
        // Text buffered before the capture belongs to the real streams, so it is flushed before
        // the descriptors change.
        std::fflush(stdout);
        std::fflush(stderr);
        // If no temporary file can be made, nothing is redirected and finish() returns an empty
        // text.
        mFile = std::tmpfile();
        mOut = dup(1);
        mErr = dup(2);
        if (mFile) {
            // Redirecting descriptors 1 and 2 also catches output that does not go through stdio.
            // Both share one open file and its position, so neither stream overwrites the other.
            dup2(fileno(mFile), 1);
            dup2(fileno(mFile), 2);
        }
    }
    // Gives the real streams back even if the test leaves early without calling finish().
    ~CapturedStreams() { finish(); }
    QByteArray finish()
    {
        // A null mFile marks the capture as ended, so a second call, such as the destructor's,
        // returns the same text and does not restore the descriptors twice.
        if (!mFile)
            return mText;
        // The flush must come before the descriptors are restored; otherwise text still buffered
        // would go to the console and be missing from the result.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(mOut, 1);
        dup2(mErr, 2);
        close(mOut);
        close(mErr);
        // Writing left the shared position at the end of the file, so reading has to start over
        // from the beginning.
        std::rewind(mFile);
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, mFile)) > 0)
            mText.append(buffer, int(n));
        std::fclose(mFile);
        mFile = nullptr;
        return mText;
    }

private:
    FILE* mFile = nullptr;
    int mOut = -1;
    int mErr = -1;
    QByteArray mText;
};

QString sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Unlike the fixture above, this one passes Options to each start and keeps a list of ends, so a
// missing, single or repeated end can be told apart together with its path.
class DownloadLimitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mTemp.isValid());
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        mFolder = mTemp.path() + QStringLiteral("/downloads");
        QDir().mkpath(mFolder);
        connect(mManager);
    }

    // Takes the manager as an argument so that a test can let a second manager report into the
    // same list.
    void connect(DownloadManager& manager)
    {
        QObject::connect(&manager, &DownloadManager::signalDownloadFinished, [this](bool success, const QString& path) {
            mEnds.append({success, path});
        });
    }

    // Starts, waits for the end and a little longer; true when exactly one end came.
    bool runOnce(DownloadManager& manager, const QUrl& url, const Options& options, int waitMs = 8000)
    {
        // Cleared before the start, so the list holds only the ends of this run.
        mEnds.clear();
        if (!manager.StartDownload(url, mFolder, options))
            return false;
        const bool ended = waitUntil([this] { return !mEnds.isEmpty(); }, waitMs);
        // The extra wait gives a second end time to arrive. True is returned for a download that
        // failed as well, as long as it ended exactly once.
        settle(150);
        return ended && mEnds.size() == 1;
    }
    bool runOnce(const QUrl& url, const Options& options, int waitMs = 8000)
    {
        return runOnce(mManager, url, options, waitMs);
    }
    // A failure carries an empty path, so a receiver has no file name to open.
    bool failedOnce() const { return mEnds.size() == 1 && !mEnds[0].first && mEnds[0].second.isEmpty(); }

    QStringList folderEntries() const
    {
        // QDir leaves out links with a missing target unless System is given, and one of the tests
        // places such a link.
        return QDir(mFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    }
    QString inFolder(const char* name) const { return mFolder + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir mTemp;
    QString mFolder;
    DownloadManager mManager;
    QList<QPair<bool, QString>> mEnds;
};

// Silent, mute, trickling, endless and oversized answers each end once as a failure, with the
// earlier file in place and no staging file left.
TEST_F(DownloadLimitsTest, HostileServersEndOnceAsFailuresKeepingTheEarlierFile)
{
    const QByteArray hundred(100, 'h');
    trbase_test::LoopbackHttpServer server([&hundred](const HttpRequestRecord& r) {
        const QByteArray t = r.target;
        if (t.startsWith("/mute/"))
            return HttpAnswer(200, "", true);
        if (t.startsWith("/silent/")) {
            // The head, then nothing for an hour.
            HttpAnswer a;
            a.head = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\nConnection: close";
            // The single byte would come after an hour, long after the idle limit of 500 ms has
            // ended the download.
            a.next = [] { return QByteArray("x"); };
            a.intervalMs = 3600 * 1000;
            return a;
        }
        if (t.startsWith("/trickle/"))
            return trbase_test::endlessChunked("t", 20);
        if (t.startsWith("/endless/"))
            return trbase_test::endlessChunked(QByteArray(16 * 1024, 'e'), 0);
        if (t.startsWith("/huge/")) {
            HttpAnswer a;
            // 3221225472 bytes are 3 GiB, over the built-in limit of 2 GiB.
            a.head = "HTTP/1.1 200 OK\r\nContent-Length: 3221225472\r\nConnection: close";
            a.next = [] { return QByteArray(16 * 1024, 'u'); };
            return a;
        }
        if (t.startsWith("/sized/"))
            return trbase_test::rawAnswer("HTTP/1.1 200 OK", hundred);
        if (t.startsWith("/chunked/")) {
            HttpAnswer a = trbase_test::endlessChunked(hundred, 0);
            // One chunk and the last-chunk mark.
            a.next = [hundred, step = 0]() mutable {
                ++step;
                return step == 1 ? trbase_test::httpChunk(hundred) : step == 2 ? QByteArray("0\r\n\r\n") : QByteArray();
            };
            return a;
        }
        return HttpAnswer(404, "", false);
    });
    ASSERT_TRUE(server.start());

    Options quick;
    quick.idleTimeoutMs = 500;
    quick.totalTimeoutMs = 20000;
    // A server that keeps sending small pieces does not trip the idle limit, so the total limit
    // has to end this case. It is cut to 1.5 seconds to keep the test short.
    Options trickling = quick;
    trickling.totalTimeoutMs = 1500;
    Options capped = quick;
    // 1 MiB, which the endless answer passes after 64 pieces of 16 KiB. A chunked answer announces
    // no length, so the limit can only be found by counting what arrives.
    capped.maxBytes = 1 << 20;
    capped.readBufferBytes = 64 * 1024;
    Options builtIn; // the 2 GiB cap refuses the announced 3 GiB at once
    // The body has 100 bytes, so an expected 200 is too many and an expected 50 too few. The sized
    // answer announces its length; the chunked one shows it only as it arrives.
    Options longer = quick;
    longer.expectedSize = 200;
    Options shorter = quick;
    shorter.expectedSize = 50;
    const struct
    {
        const char* path;
        Options options;
    } cases[] = {
        {"/mute/plugin.zip", quick},         {"/silent/plugin.zip", quick},     {"/trickle/plugin.zip", trickling},
        {"/endless/plugin.zip", capped},     {"/huge/plugin.zip", builtIn},     {"/sized/plugin.zip", longer},
        {"/sized/plugin.zip", shorter},      {"/chunked/plugin.zip", longer},   {"/chunked/plugin.zip", shorter},
    };
    for (const auto& c : cases) {
        // Some paths appear twice in the table, so the expected size is added to tell the cases
        // apart.
        SCOPED_TRACE(std::string(c.path) + " expected " + std::to_string(c.options.expectedSize));
        writeFile(inFolder("plugin.zip"), "earlier");
        ASSERT_TRUE(runOnce(server.url(QString::fromLatin1(c.path)), c.options));
        EXPECT_TRUE(failedOnce());
        EXPECT_EQ(readFile(inFolder("plugin.zip")), "earlier");
        EXPECT_EQ(folderEntries(), QStringList{"plugin.zip"});
        // Bytes received but not yet written may reach twice the read buffer, for instance 128 KiB
        // for the capped case. effectiveOptions supplies the buffer size that really applies where
        // the case leaves it unset.
        EXPECT_LE(mManager.peakPendingBytes(), 2 * DownloadManager::effectiveOptions(c.options).readBufferBytes);
    }

    // The same servers within their limits: the sized body of the expected length arrives.
    Options exact;
    exact.expectedSize = 100;
    // Both answers succeed with the right size, which shows that the failures above came from the
    // sizes and not from the kind of answer.
    for (const char* path : {"/sized/plugin.zip", "/chunked/plugin.zip"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(runOnce(server.url(QString::fromLatin1(path)), exact));
        // value(0) gives a default pair if the list is empty, where indexing would be out of
        // range.
        ASSERT_EQ(mEnds.value(0).first, true);
        EXPECT_EQ(readFile(inFolder("plugin.zip")), hundred);
        EXPECT_EQ(folderEntries(), QStringList{"plugin.zip"});
    }
}

// A body cut before its Content-Length, or a chunked body that ends without its last chunk,
// fails over http as over https; the earlier file stays.
TEST_F(DownloadLimitsTest, CutBodiesFailOverHttpAndHttpsKeepingTheEarlierFile)
{
    const QByteArray hundred(100, 'c');
    const auto answer = [&hundred](const HttpRequestRecord& r) {
        HttpAnswer a;
        if (r.target.startsWith("/cut/")) {
            // 1000 announced, 100 sent, then the connection closes.
            a.head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close";
            // The first call gives the 100 bytes and the next an empty array, which ends the
            // answer 900 bytes short.
            a.next = [hundred, sent = false]() mutable {
                if (sent)
                    return QByteArray();
                sent = true;
                return hundred;
            };
            return a;
        }
        if (r.target.startsWith("/unended/")) {
            a = trbase_test::endlessChunked(hundred, 0);
            // Two chunks, no last-chunk mark.
            a.next = [hundred, step = 0]() mutable { return ++step <= 2 ? trbase_test::httpChunk(hundred) : QByteArray(); };
            return a;
        }
        if (r.target.startsWith("/ended/")) {
            a = trbase_test::endlessChunked(hundred, 0);
            a.next = [hundred, step = 0]() mutable {
                ++step;
                return step == 1 ? trbase_test::httpChunk(hundred) : step == 2 ? QByteArray("0\r\n\r\n") : QByteArray();
            };
            return a;
        }
        return trbase_test::rawAnswer("HTTP/1.1 200 OK", hundred);
    };
    const QString pkiDir = mTemp.path() + QStringLiteral("/pki");
    QDir().mkpath(pkiDir);
    const trbase_test::TestPki pki = trbase_test::makeTestPki(pkiDir, QStringLiteral("IP:127.0.0.1"));
    ASSERT_TRUE(pki.ok);
    trbase_test::LoopbackHttpServer plainServer(answer);
    ASSERT_TRUE(plainServer.start());
    trbase_test::LoopbackHttpServer tlsServer(answer);
    tlsServer.setTls(pki.server, pki.serverKey);
    ASSERT_TRUE(tlsServer.start());
    // The default TLS configuration applies to the whole process. The test CA goes into a copy,
    // and the saved one is put back at the end so that later tests do not trust it.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificates({pki.ca});
    QSslConfiguration::setDefaultConfiguration(trusting);

    Options quick;
    quick.idleTimeoutMs = 2000;
    Options sized = quick;
    sized.expectedSize = hundred.size();
    // Expects 300 bytes where the answer without a last chunk brings 200, so the size check has to
    // catch it over plain http.
    Options longer = quick;
    longer.expectedSize = 3 * hundred.size();
    // Names for the first column of the table, so its rows can be read without counting true and
    // false.
    const bool plain = true, tls = false;
    const struct
    {
        bool overPlain;
        const char* path;
        Options options;
        bool arrives;
    } cases[] = {
        // Over plain http the network layer cannot tell a chunked body without its last chunk
        // from a whole one: only a size to check it against lets one in.
        {plain, "/cut/plugin.zip", quick, false},      {plain, "/unended/plugin.zip", quick, false},
        {plain, "/unended/plugin.zip", longer, false}, {plain, "/ended/plugin.zip", quick, false},
        {plain, "/ended/plugin.zip", sized, true},     {plain, "/whole/plugin.zip", quick, true},
        {tls, "/cut/plugin.zip", quick, false},        {tls, "/unended/plugin.zip", quick, false},
        {tls, "/ended/plugin.zip", quick, true},       {tls, "/whole/plugin.zip", quick, true},
    };
    for (const auto& c : cases) {
        trbase_test::LoopbackHttpServer* server = c.overPlain ? &plainServer : &tlsServer;
        const QUrl url = server->url(QString::fromLatin1(c.path));
        SCOPED_TRACE(url.toString().toStdString() + " expected " + std::to_string(c.options.expectedSize));
        // Written anew in each round, because a round whose download arrives replaces it.
        writeFile(inFolder("plugin.zip"), "earlier");
        ASSERT_TRUE(runOnce(url, c.options));
        if (c.arrives) {
            ASSERT_EQ(mEnds.value(0).first, true);
            EXPECT_EQ(readFile(inFolder("plugin.zip")), hundred);
        } else {
            EXPECT_TRUE(failedOnce());
            EXPECT_EQ(readFile(inFolder("plugin.zip")), "earlier");
        }
        EXPECT_EQ(folderEntries(), QStringList{"plugin.zip"});
    }
    QSslConfiguration::setDefaultConfiguration(saved);
}

// A compressed answer is saved as it came, through the read buffer, never inflated.
TEST_F(DownloadLimitsTest, CompressedAndLargeBodiesPassThroughTheReadBufferAsSent)
{
    // 64 MiB of zeros packed into a small gzip body. If it were inflated on the way, the saved
    // size would differ from the size sent.
    const QByteArray bomb = trbase_test::gzipZeros(qint64(64) << 20);
    ASSERT_GT(bomb.size(), 0);
    QByteArray large(8 << 20, '\0');
    // i * 7 repeats every 256 bytes, and i >> 13 shifts that pattern by one every 8 KiB.
    // Neighbouring 8 KiB blocks therefore differ, and one that was lost, doubled or swapped with
    // the next would show in the comparison.
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 + (i >> 13));
    trbase_test::LoopbackHttpServer server([&](const HttpRequestRecord& r) {
        if (r.target == "/bomb.zip")
            return trbase_test::rawAnswer("HTTP/1.1 200 OK\r\nContent-Encoding: gzip", bomb);
        return trbase_test::rawAnswer("HTTP/1.1 200 OK", large);
    });
    ASSERT_TRUE(server.start());

    Options small;
    // The 8 MiB body is 128 times this buffer, so it can only pass through in many steps.
    small.readBufferBytes = 64 * 1024;
    const struct
    {
        const char* path;
        // A reference, so the table does not hold bodies of its own; both outlive it.
        const QByteArray& body;
    } cases[] = {{"/bomb.zip", bomb}, {"/large.zip", large}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(runOnce(server.url(QString::fromLatin1(c.path)), small, 20000));
        ASSERT_EQ(mEnds.value(0).first, true);
        const QByteArray saved = readFile(mEnds[0].second);
        EXPECT_EQ(saved.size(), c.body.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
        EXPECT_TRUE(saved == c.body);
        EXPECT_LE(mManager.peakPendingBytes(), 2 * small.readBufferBytes);
        // A peak above zero shows that the measure is really kept, or the upper limit above would
        // hold trivially.
        EXPECT_GT(mManager.peakPendingBytes(), 0);
    }
    // The request asks for an unencoded body. The gzip answer ignores that, and the bytes are
    // still saved as sent.
    for (const HttpRequestRecord& r : server.requests())
        EXPECT_EQ(r.header("Accept-Encoding"), "identity");
}

// A link at the target name is replaced by the download, whatever it points to.
TEST_F(DownloadLimitsTest, ALinkAtTheTargetIsReplacedNeverWrittenThrough)
{
    trbase_test::LoopbackHttpServer server([](const HttpRequestRecord& r) {
        return r.target.startsWith("/ok/") ? HttpAnswer(200, "fresh", false) : HttpAnswer(404, "gone", false);
    });
    ASSERT_TRUE(server.start());
    const QString precious = mTemp.path() + QStringLiteral("/precious");
    const QString nowhere = mTemp.path() + QStringLiteral("/nowhere");
    writeFile(precious, "precious");
    // The first link points to an existing file, the second to a name that does not exist. Writing
    // through the first would change that file, and through the second would create one.
    ASSERT_TRUE(QFile::link(precious, inFolder("plugin.zip")));
    ASSERT_TRUE(QFile::link(nowhere, inFolder("dangling.zip")));

    // A failure leaves the links as they were.
    for (const char* path : {"/gone/plugin.zip", "/gone/dangling.zip"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(runOnce(server.url(QString::fromLatin1(path)), Options()));
        EXPECT_TRUE(failedOnce());
    }
    // isSymLink looks at the entry itself, so it also holds for the link whose target is missing.
    EXPECT_TRUE(QFileInfo(inFolder("plugin.zip")).isSymLink());
    EXPECT_TRUE(QFileInfo(inFolder("dangling.zip")).isSymLink());

    for (const char* name : {"plugin.zip", "dangling.zip"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(runOnce(server.url(QStringLiteral("/ok/") + QLatin1String(name)), Options()));
        ASSERT_EQ(mEnds.value(0).first, true);
        // The name now holds a regular file: the download took the place of the link and did not
        // follow it.
        EXPECT_FALSE(QFileInfo(inFolder(name)).isSymLink());
        EXPECT_EQ(readFile(inFolder(name)), "fresh");
    }
    EXPECT_EQ(readFile(precious), "precious");
    // Had the dangling link been followed, this file would now exist.
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_EQ(folderEntries(), (QStringList{"dangling.zip", "plugin.zip"}));
}

// With an expected digest only https is accepted, the certificate is checked, and the file
// is kept only when what arrived has that digest.
TEST_F(DownloadLimitsTest, CheckedDownloadsComeOnlyOverHttpsWithAMatchingDigest)
{
    const QByteArray body = QByteArray("plugin archive ").repeated(1000);
    const QString digest = sha256Hex(body);
    const QString pkiDir = mTemp.path() + QStringLiteral("/pki");
    QDir().mkpath(pkiDir);
    const trbase_test::TestPki pki = trbase_test::makeTestPki(pkiDir, QStringLiteral("IP:127.0.0.1"));
    ASSERT_TRUE(pki.ok);
    const auto answer = [&body](const HttpRequestRecord& r) {
        // The redirect leads to the very body whose digest is expected, so the failure below comes
        // from the redirect alone and not from the content.
        if (r.target.startsWith("/moved/"))
            return trbase_test::rawAnswer("HTTP/1.1 302 Found\r\nLocation: /files/plugin.zip", "moved");
        return HttpAnswer(200, body, false);
    };
    trbase_test::LoopbackHttpServer tlsServer(answer);
    tlsServer.setTls(pki.server, pki.serverKey);
    ASSERT_TRUE(tlsServer.start());
    trbase_test::LoopbackHttpServer plainServer(answer);
    ASSERT_TRUE(plainServer.start());
    const QUrl secure = tlsServer.url(QStringLiteral("/files/plugin.zip"));

    Options checked;
    checked.sha256 = digest;
    // Refused before anything is sent: plain http, a malformed digest.
    Options malformed;
    // Four hex digits where a SHA-256 digest has 64.
    malformed.sha256 = QStringLiteral("12ab");
    Options notHex;
    // The right length, but with a last character that is not a hex digit.
    notHex.sha256 = digest.left(63) + QLatin1Char('g');
    mEnds.clear();
    EXPECT_FALSE(mManager.StartDownload(plainServer.url(QStringLiteral("/files/plugin.zip")), mFolder, checked));
    EXPECT_FALSE(mManager.StartDownload(secure, mFolder, malformed));
    EXPECT_FALSE(mManager.StartDownload(secure, mFolder, notHex));
    // Refused starts report through their return value alone. The wait lets a stray signal or
    // request appear before the lists are checked.
    settle(100);
    EXPECT_TRUE(mEnds.isEmpty());
    EXPECT_TRUE(plainServer.requests().isEmpty());
    EXPECT_TRUE(tlsServer.requests().isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty());

    // The test CA is not trusted yet: the certificate check fails the download.
    {
        // A manager of its own, destroyed at the end of the block, so nothing it keeps from the
        // failed connection carries over to mManager.
        DownloadManager untrusting;
        connect(untrusting);
        ASSERT_TRUE(runOnce(untrusting, secure, checked));
        EXPECT_TRUE(failedOnce());
        EXPECT_TRUE(folderEntries().isEmpty());
    }

    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificates({pki.ca});
    QSslConfiguration::setDefaultConfiguration(trusting);

    writeFile(inFolder("plugin.zip"), "earlier");
    Options wrong;
    wrong.sha256 = sha256Hex("something else");
    // The digest is right and only the length is off by one, which still fails the download: both
    // checks must pass.
    Options wrongSize = checked;
    wrongSize.expectedSize = body.size() + 1;
    const struct
    {
        const char* path;
        Options options;
    } failures[] = {{"/files/plugin.zip", wrong}, {"/files/plugin.zip", wrongSize}, {"/moved/plugin.zip", checked}};
    for (const auto& c : failures) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(runOnce(tlsServer.url(QString::fromLatin1(c.path)), c.options));
        EXPECT_TRUE(failedOnce());
        EXPECT_EQ(readFile(inFolder("plugin.zip")), "earlier");
        EXPECT_EQ(folderEntries(), QStringList{"plugin.zip"});
    }

    // Upper-case digits are the same digest.
    Options upper = checked;
    upper.sha256 = digest.toUpper();
    upper.expectedSize = body.size();
    // The second run replaces the file saved by the first, so both ways of writing the digest are
    // tried on a full download.
    for (const Options& options : {checked, upper}) {
        ASSERT_TRUE(runOnce(secure, options));
        ASSERT_EQ(mEnds.value(0).first, true);
        EXPECT_EQ(mEnds[0].second, inFolder("plugin.zip"));
        EXPECT_TRUE(readFile(inFolder("plugin.zip")) == body);
        EXPECT_EQ(folderEntries(), QStringList{"plugin.zip"});
    }
    QSslConfiguration::setDefaultConfiguration(saved);
    // The server's record of each connection must show TLS 1.2 or 1.3 and nothing older.
    for (QSsl::SslProtocol protocol : tlsServer.tlsProtocols())
        EXPECT_TRUE(protocol == QSsl::TlsV1_2 || protocol == QSsl::TlsV1_3);
}

// Queries, user names and fragments stay out of every console line and error text.
TEST_F(DownloadLimitsTest, ConsoleLinesShowSchemeHostAndPathOnly)
{
    trbase_test::LoopbackHttpServer server([](const HttpRequestRecord& r) {
        if (r.target.startsWith("/files/moved.zip"))
            return trbase_test::rawAnswer("HTTP/1.1 302 Found\r\nLocation: /elsewhere.zip?t=SECRET4", "");
        if (r.target.startsWith("/files/a.zip"))
            return HttpAnswer(200, "a", false);
        return HttpAnswer(404, "", false);
    });
    ASSERT_TRUE(server.start());
    // A plain file, used below as if it were a folder. No file can be created beneath it, so the
    // start fails when the save file is opened, even for a user who may write anywhere.
    const QString notAFolder = mTemp.path() + QStringLiteral("/file");
    writeFile(notAFolder, "x");
    QUrl withUser = server.url(QStringLiteral("/files/a.zip?k=SECRET6"));
    withUser.setUserName(QStringLiteral("SECRET7"));

    CapturedStreams captured;
    // Each address carries its own SECRET number, so a leak shows which part it came from. The
    // chain covers a success, a missing file, a redirect and a user name; runOnce is true for the
    // failing ones too, since they end once.
    const bool ok = runOnce(server.url(QStringLiteral("/files/a.zip?token=SECRET1&x=1#SECRET2")), Options())
                    && runOnce(server.url(QStringLiteral("/files/gone.zip?token=SECRET3")), Options())
                    && runOnce(server.url(QStringLiteral("/files/moved.zip?token=SECRET5")), Options())
                    && runOnce(withUser, Options());
    const bool refused = !mManager.StartDownload(server.url(QStringLiteral("/files/b.zip?token=SECRET8")),
                                                 notAFolder + QStringLiteral("/sub"), Options());
    // The streams are restored before the first assertion, because failure messages would
    // otherwise go into the captured text.
    const QByteArray text = captured.finish();
    ASSERT_TRUE(ok) << text.constData();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(text.contains("SECRET")) << text.constData();
    // The port is left out as well, although the server listens on one that the system chose.
    EXPECT_TRUE(text.contains("Downloading http://127.0.0.1/files/a.zip...\n")) << text.constData();
    EXPECT_TRUE(text.contains("Failed: ")) << text.constData();
    EXPECT_TRUE(text.contains("gone.zip")) << text.constData();
    EXPECT_TRUE(text.contains("Request: http://127.0.0.1/files/moved.zip was redirected with code: 302\n"))
        << text.constData();
    // The redirect target comes from the server, and its query is dropped before printing just
    // like that of the requested address.
    EXPECT_TRUE(text.contains("Redirected to: http://127.0.0.1/elsewhere.zip\n")) << text.constData();
    EXPECT_TRUE(text.contains("Problem opening save file")) << text.constData();

    // User name, password, port, query and fragment are dropped, while the %20 in the path stays
    // encoded.
    EXPECT_EQ(DownloadManager::logAddress(QUrl(QStringLiteral("https://u:p@example.test:8443/a%20b/c.zip?q=1#f"))),
              QStringLiteral("https://example.test/a%20b/c.zip"));
}

TEST(DownloadManagerOptions, LimitsNeverExceedTheBuiltInOnes)
{
    // Widened before the shift, because 2147483648 is one more than an int can hold.
    const qint64 gib2 = qint64(2) << 30;
    // The rows try values at the limit, one above it, zero, negative and below it. Zero and
    // negative values mean the built-in limit and not "no limit". The last row also shows the
    // smallest read buffer: 100 is raised to 4096, while the other small values are kept.
    const struct
    {
        qint64 maxBytes;
        int idleMs;
        int totalMs;
        qint64 buffer;
        qint64 wantMax;
        int wantIdle;
        int wantTotal;
        qint64 wantBuffer;
    } cases[] = {
        {gib2, 60000, 300000, 256 * 1024, gib2, 60000, 300000, 256 * 1024},
        {gib2 + 1, 60001, 300001, 256 * 1024 + 1, gib2, 60000, 300000, 256 * 1024},
        {0, 0, 0, 0, gib2, 60000, 300000, 256 * 1024},
        {-5, -1, -1, -1, gib2, 60000, 300000, 256 * 1024},
        {1000, 250, 900, 100, 1000, 250, 900, 4096},
    };
    for (const auto& c : cases) {
        Options o;
        o.maxBytes = c.maxBytes;
        o.idleTimeoutMs = c.idleMs;
        o.totalTimeoutMs = c.totalMs;
        o.readBufferBytes = c.buffer;
        const Options e = DownloadManager::effectiveOptions(o);
        EXPECT_EQ(e.maxBytes, c.wantMax) << c.maxBytes;
        EXPECT_EQ(e.idleTimeoutMs, c.wantIdle) << c.idleMs;
        EXPECT_EQ(e.totalTimeoutMs, c.wantTotal) << c.totalMs;
        EXPECT_EQ(e.readBufferBytes, c.wantBuffer) << c.buffer;
    }
    const Options defaults = DownloadManager::effectiveOptions(Options());
    EXPECT_EQ(defaults.maxBytes, gib2);
    EXPECT_EQ(defaults.idleTimeoutMs, 60000);
    EXPECT_EQ(defaults.totalTimeoutMs, 300000);
    // By default no length is expected and no digest is set, so a caller who wants either check
    // has to fill it in.
    EXPECT_EQ(defaults.expectedSize, -1);
    EXPECT_TRUE(defaults.sha256.isEmpty());
}

} // namespace
