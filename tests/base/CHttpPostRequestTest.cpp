/*
 * Drives the HTTP request classes and the worker beneath them against servers on the loopback
 * address, and checks what callers may rely on when an exchange succeeds, fails, grows too large,
 * times out or is stopped. Where a peer is needed, a test gives a LoopbackHttpServer a function
 * from recorded request to answer, and later reads the recorded requests back. Blocking calls are
 * judged by their bool and their out parameters, asynchronous ones by the signals that an EndLog
 * gathers. The service settings and the default TLS configuration are process-wide, so tests that
 * change them have to leave them as they were; for the settings the fixture's TearDown does this.
 */
#include "CGoogleAnalytics.h"
#include "CHttpPostRequest.h"
#include "CRequestWorker.h"
#include "CServiceSettings.h"
#include "CSystemUtils.h"

#include "TestHttpServer.h"
#include "TestSandbox.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using TRBase::CHttpPostRequest;
using TRBase::CRequestWorker;
using TRBase::CServiceSettings;
using namespace trbase_test;

namespace {

template <typename T>
QList<T> repeated(int n, const T& value)
{
    QList<T> list;
    for (int i = 0; i < n; ++i)
        list.append(value);
    return list;
}

// For a string literal this overload and the template match equally well, and the non-template
// wins, so the result is a QStringList that compares directly with EndLog::ends. The explicit
// <QString> in the body selects the template and keeps the function from calling itself.
QStringList repeated(int n, const char* value)
{
    return QStringList(repeated<QString>(n, QString::fromLatin1(value)));
}

// Every end signal of one request object, in arrival order.
struct EndLog
{
    // The lambdas hold the address of this log and have no context object, so they run directly in
    // the thread that emits. The log must therefore stay where it is, uncopied, and outlive the
    // last signal of the request. A request that emitted two kinds of end would leave two entries,
    // which is why the tests compare the whole list and not only its length.
    explicit EndLog(CHttpPostRequest& request)
    {
        QObject::connect(&request, &CHttpPostRequest::SignalRequestTimeout, [this] { ends.append("timeout"); });
        QObject::connect(&request, &CHttpPostRequest::SignalRequestCancel, [this] { ends.append("cancel"); });
        QObject::connect(&request, &CHttpPostRequest::SignalRequestResult, [this](const QByteArray& data) {
            ends.append("result");
            bodies.append(data);
        });
        QObject::connect(&request, &CHttpPostRequest::SignalRequestResultAndStatusCode,
                         [this](const QByteArray& data, int status) {
                             ends.append("status");
                             bodies.append(data);
                             statuses.append(status);
                         });
    }
    // The count is the total since the log was made, not the number of new ends. Surplus ends also
    // satisfy it, so an exact comparison of ends has to follow.
    bool waitFor(int count, int msecs = 8000)
    {
        return waitUntil([&] { return ends.size() >= count; }, msecs);
    }
    QStringList ends;
    // Only "result" and "status" ends add a body, and only "status" ends add a status, so the
    // three lists do not share an index. After two cancels and one result, the body of ends[2] is
    // bodies[0].
    QList<QByteArray> bodies;
    QList<int> statuses;
};

class HttpRequestTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Workers must be idle before the settings are reset, or one still running could see them
        // change and reach into the next test. EXPECT rather than ASSERT lets the reset happen
        // even when the wait fails.
        EXPECT_TRUE(CRequestWorker::WaitForIdle(15000));
        CServiceSettings::ResetAll();
    }
};

// A port on which nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. The number has to be read before close(), since a
    // socket that no longer listens reports 0.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

HttpAnswer echo(const HttpRequestRecord& r)
{
    return HttpAnswer{200, "echo:" + r.body, false};
}

// Serves /endless, /trickle and /bomb.
HttpAnswer hostileAnswer(const HttpRequestRecord& r, const QByteArray& bomb)
{
    // At 16 KiB a piece, the 4 MiB cap used below is reached after 256 pieces, so the size ends
    // this exchange. The one-byte pieces of /trickle stay far below the cap and leave only the
    // time-out.
    if (r.target == "/endless")
        return endlessChunked(QByteArray(16 * 1024, 'e'), 0);
    if (r.target == "/trickle")
        return endlessChunked("t", 20);
    // The header declares gzip, so a client that decodes by itself would hand over the inflated
    // bytes instead of these.
    if (r.target == "/bomb")
        return rawAnswer("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip", bomb);
    return HttpAnswer{404, "", false};
}

} // namespace

TEST_F(HttpRequestTest, PostSendsCompactSortedJsonAndTheHeadersOfEachKind)
{
    LoopbackHttpServer server(echo);
    ASSERT_TRUE(server.start());
    QJsonObject object{{"b", 1}, {"a", "x y"}, {"nested", QJsonObject{{"z", true}, {"Y", QJsonArray{1, "2"}}}}};
    const QByteArray compact = R"({"a":"x y","b":1,"nested":{"Y":[1,"2"],"z":true}})";

    CHttpPostRequest request(nullptr);
    // The old content shows that a successful call replaces the reply and does not append to it.
    QByteArray reply = "old";
    ASSERT_TRUE(request.StartRequestSync(server.url("/post"), object, reply));
    EXPECT_EQ(reply, "echo:" + compact);
    QByteArray getReply;
    ASSERT_TRUE(request.StartGetRequestSync(server.url("/get?q=1"), getReply));

    // Made after the two blocking calls, so the six ends awaited below belong to the asynchronous
    // requests alone: five posts and one get.
    EndLog log(request);
    struct CookieCase
    {
        QString sessionId;
        QByteArray cookie; // empty: no cookie header at all
    };
    // Only a plain session id becomes a cookie. The empty id and those with a line break, a
    // separator or a non-ASCII letter are dropped whole, not trimmed or escaped, and the request
    // is still sent.
    const CookieCase cases[] = {{"", ""},
                                {"abc123", "sessionid=abc123"},
                                {"abc\r\nX-Injected: 1", ""},
                                {"a;b=c", ""},
                                {QString::fromUtf8("caf\xc3\xa9"), ""}};
    for (const CookieCase& c : cases)
        request.StartRequestAsync(server.url("/async-post"), object, c.sessionId);
    request.StartGetRequest(server.url("/async-get"), "s1");
    ASSERT_TRUE(log.waitFor(6));
    EXPECT_EQ(log.ends, repeated(6, "result"));

    // Two blocking and six asynchronous requests. The assertion has to stop the test on a mismatch
    // because the records are indexed from here on.
    ASSERT_EQ(server.requests().size(), 8);
    const HttpRequestRecord& syncPost = server.requests()[0];
    EXPECT_EQ(syncPost.method, "POST");
    EXPECT_EQ(syncPost.body, compact);
    EXPECT_EQ(syncPost.header("Content-Type"), "application/json");
    EXPECT_EQ(syncPost.headerCount("Cookie"), 0);

    const HttpRequestRecord& syncGet = server.requests()[1];
    EXPECT_EQ(syncGet.method, "GET");
    EXPECT_EQ(syncGet.target, "/get?q=1");
    // The blocking get sends no Content-Type, whereas the loop below expects application/json from
    // the asynchronous requests, the get included.
    EXPECT_EQ(syncGet.headerCount("Content-Type"), 0);
    EXPECT_EQ(syncGet.header("User-Agent"),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/60.0.3100.0 Safari/537.36");

    // The asynchronous requests run in parallel: find each by its cookie.
    QList<QByteArray> cookies;
    for (int i = 2; i < 8; ++i) {
        const HttpRequestRecord& r = server.requests()[i];
        EXPECT_EQ(r.header("Content-Type"), "application/json") << r.target.constData();
        EXPECT_LE(r.headerCount("Cookie"), 1);
        EXPECT_EQ(r.headerCount("X-Injected"), 0);
        if (r.method == "POST")
            EXPECT_EQ(r.body, compact);
        else
            EXPECT_EQ(r.target, "/async-get");
        cookies.append(r.header("Cookie"));
    }
    std::sort(cookies.begin(), cookies.end());
    // The four empty entries are the empty id and the three rejected ones; "s1" comes from the
    // get.
    EXPECT_EQ(cookies, (QList<QByteArray>{"", "", "", "", "sessionid=abc123", "sessionid=s1"}));
    // The get carries no JSON body, so its echo differs and only the five posts count.
    EXPECT_EQ(log.bodies.count("echo:" + compact), 5);
}

TEST_F(HttpRequestTest, HttpErrorStatusesAreAnswersAndRedirectsAreNotFollowed)
{
    LoopbackHttpServer server([](const HttpRequestRecord& r) {
        if (r.target == "/missing")
            return HttpAnswer{404, "no such page", false};
        if (r.target == "/broken")
            return HttpAnswer{500, "server fault", false};
        if (r.target == "/moved")
            return HttpAnswer{302, "moved", false};
        return HttpAnswer{200, "target", false};
    });
    ASSERT_TRUE(server.start());
    CHttpPostRequest request(nullptr);

    QByteArray reply;
    int status = 0;
    // True means that an HTTP answer arrived, whatever its status; a caller who cares about
    // success has to look at the status as well.
    ASSERT_TRUE(request.StartRequestSync(server.url("/missing"), QJsonObject(), reply, status));
    EXPECT_EQ(reply, "no such page");
    EXPECT_EQ(status, 404);
    ASSERT_TRUE(request.StartGetRequestSync(server.url("/broken"), reply, status));
    EXPECT_EQ(reply, "server fault");
    EXPECT_EQ(status, 500);

    EndLog log(request);
    for (const char* path : {"/missing", "/broken", "/moved"}) {
        request.StartGetRequestAndStatusCode(server.url(path), QString());
        // Waiting for each end before starting the next request fixes the order, so statuses and
        // bodies can be compared unsorted.
        ASSERT_TRUE(log.waitFor(log.ends.size() + 1)) << path;
    }
    EXPECT_EQ(log.ends, repeated(3, "status"));
    EXPECT_EQ(log.statuses, (QList<int>{404, 500, 302}));
    EXPECT_EQ(log.bodies, (QList<QByteArray>{"no such page", "server fault", "moved"}));
    EXPECT_EQ(server.requests().size(), 5); // the redirect target was never asked for
}

TEST_F(HttpRequestTest, FailedExchangesReturnFalseOrEmptyResultsWithStatusZero)
{
    // Three ways to get no HTTP answer: a refused connection, a name under the reserved .invalid
    // domain that cannot resolve, and a URL whose scheme is not HTTP.
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()));
    const QUrl unresolvable(QStringLiteral("http://nosuch-host.invalid/x"));
    const QUrl localFile(QStringLiteral("file:///etc/hostname"));
    CHttpPostRequest request(nullptr);

    for (const QUrl& url : {refused, unresolvable, localFile}) {
        // Neither value is one the calls would produce here, so their survival through both calls
        // shows that a failure writes to no out parameter.
        QByteArray reply = "untouched";
        int status = -1;
        EXPECT_FALSE(request.StartRequestSync(url, QJsonObject{{"a", 1}}, reply, status)) << url.toString().toStdString();
        EXPECT_FALSE(request.StartGetRequestSync(url, reply, status)) << url.toString().toStdString();
        EXPECT_EQ(reply, "untouched");
        EXPECT_EQ(status, -1);
    }

    // The asynchronous forms have no separate failure signal: a failed exchange ends as an
    // ordinary result with an empty body, and with status 0 where a status is reported.
    EndLog log(request);
    for (const QUrl& url : {refused, unresolvable, localFile})
        request.StartGetRequestAndStatusCode(url, QString());
    request.StartRequestAsync(unresolvable, QJsonObject(), QString());
    ASSERT_TRUE(log.waitFor(4));
    // The four requests run in parallel and may end in any order, so the names are sorted before
    // the comparison.
    log.ends.sort();
    EXPECT_EQ(log.ends, (QStringList{"result", "status", "status", "status"}));
    EXPECT_EQ(log.statuses, (QList<int>{0, 0, 0}));
    EXPECT_EQ(log.bodies, repeated(4, QByteArray()));
}

TEST_F(HttpRequestTest, AnOversizedBodyIsAFailure)
{
    // The body exceeds the built-in cap by 4096 bytes.
    const QByteArray big(int(CRequestWorker::kMaxBodyBytes) + 4096, 'x');
    LoopbackHttpServer server([&big](const HttpRequestRecord&) { return HttpAnswer{200, big, false}; });
    ASSERT_TRUE(server.start());
    CHttpPostRequest request(nullptr);
    QByteArray reply = "untouched";
    EXPECT_FALSE(request.StartGetRequestSync(server.url("/big"), reply));
    EXPECT_EQ(reply, "untouched");

    EndLog log(request);
    request.StartGetRequestAndStatusCode(server.url("/big"), QString());
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.ends, QStringList{"status"});
    // The server answered 200, yet the status is 0: a body over the cap is reported like an
    // exchange that failed, with none of the part already read.
    EXPECT_EQ(log.statuses, QList<int>{0});
    EXPECT_TRUE(log.bodies.value(0).isEmpty());
}

// Bodies the network layer de-chunks or would inflate pass through the small read buffer and
// are kept only up to the cap; a trickle that never ends meets the time-out.
TEST_F(HttpRequestTest, EndlessAndCompressedBodiesEndByTheCapOrTheTimeoutWithBoundedBuffers)
{
    // 64 MiB of zeros shrink to less than 1 MiB. The compressed form thus fits under the 4 MiB cap
    // set below, while the inflated form would be sixteen times too large, so the outcome tells
    // the two apart.
    const QByteArray bomb = gzipZeros(qint64(64) << 20);
    ASSERT_GT(bomb.size(), 0);
    ASSERT_LT(bomb.size(), 1 << 20);
    LoopbackHttpServer server([&bomb](const HttpRequestRecord& r) { return hostileAnswer(r, bomb); });
    ASSERT_TRUE(server.start());

    // These replace the built-in limits to keep the cases quick. The trickle gets only 400 ms
    // because it has to run into its time-out.
    CRequestWorker::Limits limits;
    limits.timeoutMs = 8000;
    limits.maxBodyBytes = qint64(4) << 20;
    limits.readBufferBytes = 64 * 1024;
    CRequestWorker::Limits shortWait = limits;
    shortWait.timeoutMs = 400;
    struct Case
    {
        const char* path;
        CRequestWorker::Limits limits;
        CRequestWorker::End end;
        bool tooLarge;
        QByteArray body;
    };
    // End::Finished alone does not mean success: the endless body also ends that way, with
    // tooLarge set and the body emptied.
    const Case cases[] = {
        {"/endless", limits, CRequestWorker::End::Finished, true, QByteArray()},
        {"/trickle", shortWait, CRequestWorker::End::Timeout, false, QByteArray()},
        // Kept as it came: nothing inflates it.
        {"/bomb", limits, CRequestWorker::End::Finished, false, bomb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CRequestWorker::Result result = CRequestWorker::Run(QNetworkRequest(server.url(c.path)), false, QByteArray(), c.limits);
        EXPECT_EQ(int(result.end), int(c.end));
        EXPECT_EQ(result.tooLarge, c.tooLarge);
        // The size is compared first because it makes a short failure message; the contents go
        // through EXPECT_TRUE so that a mismatch does not print the whole body.
        EXPECT_EQ(result.body.size(), c.body.size());
        EXPECT_TRUE(result.body == c.body);
        // What the network layer held unread stays near the read buffer.
        EXPECT_LE(result.peakPending, 2 * c.limits.readBufferBytes);
        // A peak of zero would mean that nothing was measured, and the upper bound of 2 * 65536 =
        // 131072 bytes would then hold without proving anything.
        EXPECT_GT(result.peakPending, 0);
    }
    // Qt inflates a gzip body by itself only if the application has not set Accept-Encoding.
    // Setting it explicitly therefore keeps the body as sent even when, as with /bomb, the server
    // ignores the request for identity.
    for (const HttpRequestRecord& r : server.requests())
        EXPECT_EQ(r.header("Accept-Encoding"), "identity") << r.target.constData();
}

// Every kind of request asks for an unencoded body and gets a compressed one as it came.
TEST_F(HttpRequestTest, RequestsAskForIdentityAndNeverInflate)
{
    const QByteArray bomb = gzipZeros(qint64(64) << 20);
    ASSERT_GT(bomb.size(), 0);
    LoopbackHttpServer server([&bomb](const HttpRequestRecord& r) { return hostileAnswer(r, bomb); });
    ASSERT_TRUE(server.start());

    CHttpPostRequest request(nullptr);
    QByteArray reply;
    int status = 0;
    ASSERT_TRUE(request.StartRequestSync(server.url("/bomb"), QJsonObject{{"a", 1}}, reply, status));
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(reply == bomb);
    reply.clear();
    ASSERT_TRUE(request.StartGetRequestSync(server.url("/bomb"), reply));
    EXPECT_TRUE(reply == bomb);

    EndLog log(request);
    request.StartRequestAsync(server.url("/bomb"), QJsonObject(), QString());
    request.StartGetRequestAndStatusCode(server.url("/bomb"), QString());
    ASSERT_TRUE(log.waitFor(2));
    ASSERT_EQ(log.bodies.size(), 2);
    EXPECT_TRUE(log.bodies[0] == bomb);
    EXPECT_TRUE(log.bodies[1] == bomb);
    // Two requests ended but there is one status, since StartRequestAsync reports its end without
    // one.
    EXPECT_EQ(log.statuses, QList<int>{200});

    // The endless body at the built-in limits: a failure, the reply left as it was.
    reply = "untouched";
    EXPECT_FALSE(request.StartGetRequestSync(server.url("/endless"), reply));
    EXPECT_EQ(reply, "untouched");

    ASSERT_EQ(server.requests().size(), 5);
    for (const HttpRequestRecord& r : server.requests())
        EXPECT_EQ(r.header("Accept-Encoding"), "identity");
}

TEST_F(HttpRequestTest, StopCancelsEachRunningRequestOnceAndLaterRequestsRun)
{
    bool answer = false;
    // The third field of the answer holds the connection open without replying. The flag is
    // captured by reference, so setting it later changes how the same server treats the third
    // request.
    LoopbackHttpServer server([&answer](const HttpRequestRecord&) { return HttpAnswer{200, "late", !answer}; });
    ASSERT_TRUE(server.start());
    CHttpPostRequest request(nullptr);
    EndLog log(request);

    request.StartRequestAsync(server.url("/one"), QJsonObject{{"a", 1}}, QString());
    request.StartGetRequestAndStatusCode(server.url("/two"), QString());
    // Both requests must have reached the server before the stop, so that it meets running
    // exchanges.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }, 5000));
    spin(100); // the workers listen for the stop right after issuing
    emit request.SignalStopRequest();
    ASSERT_TRUE(log.waitFor(2));
    // Leaves time for a surplus end, such as a second cancel, to arrive before the exact
    // comparison.
    spin(300);
    EXPECT_EQ(log.ends, (QStringList{"cancel", "cancel"}));

    // A stop applies to the requests running at that moment; the same object can start new ones
    // afterwards. Cancels add no body, so this answer is bodies[0].
    answer = true;
    request.StartGetRequest(server.url("/three"), QString());
    ASSERT_TRUE(log.waitFor(3));
    EXPECT_EQ(log.ends.value(2), "result");
    EXPECT_EQ(log.bodies.value(0), "late");
}

// Run under the address sanitizer, this shows that no worker touches a destroyed object.
TEST_F(HttpRequestTest, ARequestObjectDestroyedFirstGetsNoSignal)
{
    // Held by pointer so that the server can be destroyed in the middle of the test.
    auto server = std::make_unique<LoopbackHttpServer>([](const HttpRequestRecord&) { return HttpAnswer{200, "", true}; });
    ASSERT_TRUE(server->start());
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()));
    int received = 0;
    // Outlives both request objects, so a signal that was still emitted would be counted and not
    // lost along with its receiver.
    QObject receiver;
    {
        // Gone before its worker ends, or before the end it posted is delivered.
        CHttpPostRequest quick(nullptr);
        QObject::connect(&quick, &CHttpPostRequest::SignalRequestResult, &receiver, [&received] { ++received; });
        quick.StartGetRequest(refused, QString());
    }
    {
        CHttpPostRequest held(nullptr);
        QObject::connect(&held, &CHttpPostRequest::SignalRequestResult, &receiver, [&received] { ++received; });
        held.StartGetRequest(server->url("/held"), QString());
        // Once the server has seen the request, its worker is waiting for an answer, and leaving
        // the scope destroys the object under a running exchange.
        ASSERT_TRUE(waitUntil([&] { return server->requests().size() == 1; }, 5000));
    }
    server.reset(); // closes the held connection: that worker now ends with no one to tell
    EXPECT_TRUE(CRequestWorker::WaitForIdle(8000));
    // Ends that the workers posted before becoming idle get their chance of delivery here; only
    // then does a count of zero mean something.
    spin(100);
    EXPECT_EQ(received, 0);
}

TEST_F(HttpRequestTest, SignObjectSignsSortedPiecesAndTheKey)
{
    const auto md5 = [](const QString& text) { return TRBase::CSystemUtils::GetStringMd5(text); };
    // The text whose MD5 is expected: "name=value" pieces joined by "&", with the key appended
    // directly and no separator before it.
    struct Case
    {
        QJsonObject object;
        QString signedText;
    };
    // Names sort by character code, so "A" and "B" come before "a". Numbers lose their fraction
    // toward zero (2.7 gives 2, -2.5 gives -2) and are clamped to the 32-bit range, so 1e12 gives
    // 2147483647. Booleans, nulls, arrays and objects leave an empty value, as in "c=" followed by
    // K. Strings go in unescaped, even with "&" or "=" inside.
    const Case cases[] = {
        {QJsonObject(), "K"},
        {QJsonObject{{"b", 2.7}, {"a", "x"}, {"c", true}}, "a=x&b=2&c=K"},
        {QJsonObject{{"b", 1}, {"B", 2}, {"a", "y"}, {"A", "z"}}, "A=z&B=2&a=y&b=1K"},
        {QJsonObject{{"n", -2.5}, {"m", 3.9}, {"o", QJsonValue::Null}, {"p", QJsonArray{1}}, {"q", QJsonObject{{"r", 1}}}},
         "m=3&n=-2&o=&p=&q=K"},
        {QJsonObject{{"big", 1e12}, {"small", -1e12}}, "big=2147483647&small=-2147483648K"},
        {QJsonObject{{"s", QString::fromUtf8("\xc3\xa9&=")}}, QString::fromUtf8("s=\xc3\xa9&=K")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHttpPostRequest::SignObject(c.object, "K"), md5(c.signedText)) << c.signedText.toStdString();
    // The cases above compute their expectation with the project's own MD5 helper; this literal
    // digest checks the result independently of it.
    EXPECT_EQ(CHttpPostRequest::SignObject(QJsonObject(), "K"), QStringLiteral("a5f3c6a11b03839d46af9fb43c97c188"));
}

// TLS: the peer is verified against the trusted CAs and the host name, with TLS 1.2 or later.
TEST_F(HttpRequestTest, TlsPeersAreVerified)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.path() + "/right");
    QDir().mkpath(dir.path() + "/wrong");
    // One certificate names the loopback address and the other a foreign host. Separate
    // directories keep the files of the two sets apart.
    const TestPki right = makeTestPki(dir.path() + "/right", "IP:127.0.0.1");
    const TestPki wrongName = makeTestPki(dir.path() + "/wrong", "DNS:elsewhere.test");
    ASSERT_TRUE(right.ok && wrongName.ok);

    LoopbackHttpServer server([](const HttpRequestRecord&) { return HttpAnswer{200, "secret page", false}; });
    server.setTls(right.server, right.serverKey);
    ASSERT_TRUE(server.start());
    LoopbackHttpServer misnamed([](const HttpRequestRecord&) { return HttpAnswer{200, "secret page", false}; });
    misnamed.setTls(wrongName.server, wrongName.serverKey);
    ASSERT_TRUE(misnamed.start());

    CHttpPostRequest request(nullptr);
    QByteArray reply = "untouched";
    EXPECT_FALSE(request.StartGetRequestSync(server.url("/"), reply)); // the test CA is not trusted yet
    EXPECT_EQ(reply, "untouched");
    EndLog log(request);
    request.StartGetRequestAndStatusCode(server.url("/"), QString());
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.statuses, QList<int>{0});
    EXPECT_TRUE(log.bodies.value(0).isEmpty());

    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    // Both CAs become trusted, so the only thing left against the misnamed server is its host
    // name.
    trusting.addCaCertificates({right.ca, wrongName.ca});
    QSslConfiguration::setDefaultConfiguration(trusting);

    // The same request object failed against this server before, so the default configuration
    // takes effect per request and not when the object is built.
    EXPECT_TRUE(request.StartRequestSync(server.url("/"), QJsonObject(), reply));
    EXPECT_EQ(reply, "secret page");
    request.StartGetRequestAndStatusCode(server.url("/"), QString());
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(log.statuses.value(1), 200);
    reply = "untouched";
    EXPECT_FALSE(request.StartGetRequestSync(misnamed.url("/"), reply));
    EXPECT_EQ(reply, "untouched");

    // The analytics sender keeps the network layer's own TLS settings, verification included.
    CServiceSettings::SetValue(CServiceSettings::GaCollectAddress, server.origin());
    EXPECT_TRUE(CGoogleAnalytics(nullptr).StartRequestSync("c", "m", "s", "n", "k", "l"));
    CServiceSettings::SetValue(CServiceSettings::GaCollectAddress, misnamed.origin());
    EXPECT_FALSE(CGoogleAnalytics(nullptr).StartRequestSync("c", "m", "s", "n", "k", "l"));

    QSslConfiguration::setDefaultConfiguration(saved);
    // mid(0, 2) also accepts a shorter list, so without this check the loop could pass by
    // comparing nothing.
    EXPECT_FALSE(server.tlsProtocols().isEmpty());
    // A server that offers everything gets the newest version.
    for (QSsl::SslProtocol protocol : server.tlsProtocols().mid(0, 2))
        EXPECT_EQ(protocol, QSsl::TlsV1_3);
}

// Servers that speak only one version: 1.2 and 1.3 are accepted, older ones refused.
TEST_F(HttpRequestTest, TlsOneTwoAndLaterAreAccepted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TestPki pki = makeTestPki(dir.path(), "IP:127.0.0.1");
    ASSERT_TRUE(pki.ok);
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificates({pki.ca});
    QSslConfiguration::setDefaultConfiguration(trusting);

    // The server offers exactly one version in each case, so the outcome depends on whether the
    // client accepts that version.
    const struct
    {
        QSsl::SslProtocol only;
        bool accepted;
    } cases[] = {{QSsl::TlsV1_2, true}, {QSsl::TlsV1_3, true}, {QSsl::TlsV1_1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.only));
        LoopbackHttpServer server([](const HttpRequestRecord&) { return HttpAnswer{200, "page", false}; });
        server.setTls(pki.server, pki.serverKey, c.only);
        ASSERT_TRUE(server.start());
        CHttpPostRequest request(nullptr);
        QByteArray reply = "untouched";
        EXPECT_EQ(request.StartGetRequestSync(server.url("/"), reply), c.accepted);
        EXPECT_EQ(reply, c.accepted ? QByteArray("page") : QByteArray("untouched"));
        EndLog log(request);
        request.StartGetRequestAndStatusCode(server.url("/"), QString());
        ASSERT_TRUE(log.waitFor(1));
        EXPECT_EQ(log.statuses, QList<int>{c.accepted ? 200 : 0});
        if (c.accepted) {
            // One entry for the blocking request and one for the asynchronous request.
            EXPECT_EQ(server.tlsProtocols(), repeated(2, c.only));
        }
    }
    QSslConfiguration::setDefaultConfiguration(saved);
}

// The slow cases share one 10-second wait: a server that never answers.
TEST_F(HttpRequestTest, SlowServerEndsEveryRequestByTheTimeoutOnly)
{
    LoopbackHttpServer server([](const HttpRequestRecord&) { return HttpAnswer{200, "", true}; });
    ASSERT_TRUE(server.start());
    const QUrl url = server.url("/slow");
    // Has to be set before the analytics requests start, as it points them at the silent server.
    CServiceSettings::SetValue(CServiceSettings::GaCollectAddress, server.origin());

    CHttpPostRequest request(nullptr);
    EndLog log(request);
    request.StartRequestAsync(url, QJsonObject{{"a", 1}}, QString());
    request.StartGetRequest(url, "s");
    request.StartGetRequestAndStatusCode(url, QString());
    CGoogleAnalytics analytics(nullptr);
    QStringList analyticsEnds;
    QObject::connect(&analytics, &CGoogleAnalytics::SignalRequestTimeout, [&] { analyticsEnds.append("timeout"); });
    QObject::connect(&analytics, &CGoogleAnalytics::SignalRequestCancel, [&] { analyticsEnds.append("cancel"); });
    QObject::connect(&analytics, &CGoogleAnalytics::SignalRequestResult, [&] { analyticsEnds.append("result"); });
    analytics.StartRequestAsync("c", "m", "s", "n", "k", "l");

    // The blocking calls wait on threads of their own while this thread serves.
    std::atomic<int> syncDone{0};
    bool postResult = true, getResult = true, gaResult = true;
    QByteArray postReply = "untouched", getReply = "untouched";
    std::thread post([&] {
        // The request object is created inside the thread that uses it, so it belongs to that
        // thread.
        postResult = CHttpPostRequest(nullptr).StartRequestSync(url, QJsonObject(), postReply);
        ++syncDone;
    });
    std::thread get([&] {
        getResult = CHttpPostRequest(nullptr).StartGetRequestSync(url, getReply);
        ++syncDone;
    });
    std::thread ga([&] {
        gaResult = CGoogleAnalytics(nullptr).StartRequestSync("c", "m", "s", "n", "k", "l");
        ++syncDone;
    });

    QElapsedTimer clock;
    clock.start();
    const bool ended = waitUntil([&] { return syncDone == 3 && log.ends.size() == 3 && analyticsEnds.size() == 1; }, 16000);
    // The joins come before the assertion: returning from the test with a joinable std::thread
    // would terminate the process, and the threads write to locals of this function.
    post.join();
    get.join();
    ga.join();
    ASSERT_TRUE(ended);
    // The clock starts after the requests do, so the bound lies a little under the 10-second
    // time-out. It shows that nothing ended early, while the 16-second wait shows that the seven
    // requests ran side by side.
    EXPECT_GE(clock.elapsed(), 9000);
    spin(300);
    EXPECT_EQ(log.ends, repeated(3, "timeout"));
    EXPECT_EQ(analyticsEnds, QStringList{"timeout"});
    EXPECT_FALSE(postResult);
    EXPECT_FALSE(getResult);
    EXPECT_FALSE(gaResult);
    EXPECT_EQ(postReply, "untouched");
    EXPECT_EQ(getReply, "untouched");
}
