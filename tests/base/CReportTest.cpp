// The GA4 sender and reporter, the signed usage log and the report manager.
#include "CGaReport.h"
#include "CGaReportManager.h"
#include "CGoogleAnalytics.h"
#include "CHttpPostRequest.h"
#include "CRequestWorker.h"
#include "CServiceSettings.h"
#include "CSystemUtils.h"
#include "CVyReport.h"

#include "TestHttpServer.h"
#include "TestSandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QUrlQuery>

using TRBase::CGaReportManager;
using TRBase::CHttpPostRequest;
using TRBase::CRequestWorker;
using TRBase::CServiceSettings;
using namespace trbase_test;

namespace {

class ReportTest : public ::testing::Test
{
protected:
    // Servers are locals of the test bodies and are gone by now, so a worker still running has to
    // end on its own within 15 seconds. The settings are reset after that, so no worker sees them
    // change.
    void TearDown() override
    {
        EXPECT_TRUE(CRequestWorker::WaitForIdle(15000));
        CServiceSettings::ResetAll();
    }
};

QUrlQuery queryOf(const HttpRequestRecord& r)
{
    // The recorded target holds just path and query, so a placeholder host makes it a full URL.
    // fromEncoded keeps the percent escapes as sent, and the caller decides how far to decode.
    return QUrlQuery(QUrl::fromEncoded("http://h" + r.target));
}

QJsonObject eventOf(const HttpRequestRecord& r)
{
    // A body that is not a JSON object gives an empty object, so a bad request shows up as a
    // failed comparison.
    return QJsonDocument::fromJson(r.body).object();
}

// Every message Qt's message output gets while it lives.
struct MessageCapture
{
    // The earlier handler is remembered and put back by the destructor, so test output behaves as
    // before once the object is gone.
    MessageCapture() { previous = qInstallMessageHandler(&MessageCapture::handle); }
    ~MessageCapture() { qInstallMessageHandler(previous); }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        // Qt calls the handler on whichever thread logs, and requests may log from worker threads,
        // so the list is locked.
        QMutexLocker lock(&mutex());
        texts().append(text);
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& texts()
    {
        // Kept in a static because the handler is a plain function without an object. The texts
        // are not cleared when a capture ends, so a second capture would still see those of the
        // first.
        static QStringList t;
        return t;
    }
    QtMessageHandler previous;
};

quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. Once the probe is closed nothing listens there,
    // so a connection is refused at once instead of waiting for a time-out.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

TEST_F(ReportTest, AnalyticsEventGoesToTheCollectPathWithItsIdentityInTheQuery)
{
    // A measurement id of "fail" ends up in the query and so makes the server answer 500.
    LoopbackHttpServer server([](const HttpRequestRecord& r) {
        return HttpAnswer{r.target.contains("fail") ? 500 : 200, "", false};
    });
    ASSERT_TRUE(server.start());
    CServiceSettings::SetValue(CServiceSettings::GaCollectAddress, server.origin());

    // Values that would change an unescaped URL stay inside their own query item.
    const QString measurementId = QStringLiteral("G-1&api_secret=evil#frag");
    // A plus, a blank and a literal "%41" are the characters that change if the value is escaped
    // too little or decoded twice; "%41" would then come back as "A".
    const QString apiSecret = QStringLiteral("a+b c%41/?=&x");
    // Installed before the first send so that anything logged by the senders below is checked for
    // the secret at the end.
    MessageCapture capture;
    CGoogleAnalytics sender(nullptr);
    EXPECT_TRUE(sender.StartRequestSync("C", measurementId, apiSecret, "Launch", "App", ""));
    CGaReport report(nullptr);
    report.InitData("C2", "M", "S");
    report.ReportGaData("Print", "Tools", "Print", true);
    report.InitData("C2", "fail", apiSecret);
    // A reply with status 500 counts as a failed send, although the server did receive the
    // request.
    EXPECT_FALSE(CGoogleAnalytics(nullptr).StartRequestSync("C", "fail", apiSecret, "n", "c", "l"));
    // From here on the address points to a port nobody listens on, so the remaining sends do not
    // show up in the server's record.
    CServiceSettings::SetValue(CServiceSettings::GaCollectAddress, QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    EXPECT_FALSE(CGoogleAnalytics(nullptr).StartRequestSync("C", measurementId, apiSecret, "n", "c", "l"));
    // A refused connection ends the send, not the time-out.
    {
        CGoogleAnalytics refused(nullptr);
        QString end;
        // Each signal stores its own name, so the comparison shows which way the request ended. A
        // refused connection must arrive as a result, not as a cancel or a time-out.
        QObject::connect(&refused, &CGoogleAnalytics::SignalRequestTimeout, [&end] { end = "time-out"; });
        QObject::connect(&refused, &CGoogleAnalytics::SignalRequestCancel, [&end] { end = "cancel"; });
        QObject::connect(&refused, &CGoogleAnalytics::SignalRequestResult, [&end] { end = "result"; });
        refused.StartRequestAsync("C", measurementId, apiSecret, "n", "c", "l");
        ASSERT_TRUE(waitUntil([&end] { return !end.isEmpty(); }, 15000));
        EXPECT_EQ(end, "result");
    }

    // The three are the direct send, the one made through CGaReport and the one answered with 500.
    // The last two sends went to the closed port.
    ASSERT_EQ(server.requests().size(), 3);
    const HttpRequestRecord& first = server.requests()[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(QUrl::fromEncoded("http://h" + first.target).path(), "/mp/collect");
    EXPECT_FALSE(first.target.contains('#'));
    const QUrlQuery query = queryOf(first);
    // Exactly two items means that no part of the values broke out to become an item of its own.
    EXPECT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue("measurement_id", QUrl::FullyDecoded), measurementId);
    EXPECT_EQ(query.queryItemValue("api_secret", QUrl::FullyDecoded), apiSecret);
    EXPECT_EQ(first.header("Content-Type"), "application/json");

    // The client id is sent twice, as client_id and user_id, and an empty label is still sent as
    // an empty string. QJsonObject keeps its keys sorted, so the body can be compared as exact
    // bytes.
    const QJsonObject expected{{"client_id", "C"},
                               {"user_id", "C"},
                               {"events", QJsonArray{QJsonObject{
                                              {"name", "Launch"},
                                              {"params", QJsonObject{{"event_category", "App"}, {"event_label", ""}}}}}}};
    EXPECT_EQ(first.body, QJsonDocument(expected).toJson(QJsonDocument::Indented));
    EXPECT_TRUE(first.body.contains("\n    \"client_id\""));

    const HttpRequestRecord& second = server.requests()[1];
    EXPECT_EQ(queryOf(second).toString(QUrl::FullyDecoded), "measurement_id=M&api_secret=S");
    EXPECT_EQ(eventOf(second).value("user_id").toString(), "C2");
    EXPECT_EQ(eventOf(second)["events"].toArray()[0].toObject()["params"].toObject()["event_label"].toString(), "Print");

    // The capture is still installed while the list is read, so the lock keeps out a message
    // logged meanwhile. Neither the name of the secret's query item nor the start of its value may
    // occur in a message.
    QMutexLocker lock(&MessageCapture::mutex());
    for (const QString& text : MessageCapture::texts()) {
        EXPECT_FALSE(text.contains("api_secret")) << text.toStdString();
        EXPECT_FALSE(text.contains("a+b")) << text.toStdString();
    }
}

TEST_F(ReportTest, AsynchronousSendersAreDeletedAfterTheirEndAndStopCancelsThem)
{
    bool answer = true;
    // The flag is captured by reference, so changing it later changes how the server treats new
    // requests. While it is false the third field is true, and the test relies on those requests
    // staying open until StopReport.
    LoopbackHttpServer server([&answer](const HttpRequestRecord&) { return HttpAnswer{200, "ok", !answer}; });
    ASSERT_TRUE(server.start());
    CServiceSettings::SetValue(CServiceSettings::GaCollectAddress, server.origin());
    CGaReport report(nullptr);
    report.InitData("C", "M", "S");
    // Senders are children of the report, so counting children shows how many have not been
    // deleted yet.
    const auto senders = [&report] { return report.findChildren<CGoogleAnalytics*>().size(); };

    for (int i = 0; i < 3; ++i)
        report.ReportGaData("n", "c", QString::number(i), false);
    // Checked before the event loop runs again, so none of the three can have finished and been
    // deleted.
    EXPECT_EQ(senders(), 3);
    ASSERT_TRUE(waitUntil([&] { return senders() == 0; }, 8000));
    EXPECT_EQ(server.requests().size(), 3);

    answer = false;
    for (int i = 0; i < 3; ++i)
        report.ReportGaData("n", "c", "held", false);
    int cancels = 0, others = 0;
    // The signals are connected before the event loop turns, so a later end of any of the three is
    // counted.
    for (CGoogleAnalytics* sender : report.findChildren<CGoogleAnalytics*>()) {
        QObject::connect(sender, &CGoogleAnalytics::SignalRequestCancel, [&cancels] { ++cancels; });
        QObject::connect(sender, &CGoogleAnalytics::SignalRequestResult, [&others] { ++others; });
        QObject::connect(sender, &CGoogleAnalytics::SignalRequestTimeout, [&others] { ++others; });
    }
    // Three earlier requests plus these three make six. Waiting for them ensures that StopReport
    // meets requests that are already under way.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 6; }, 5000));
    spin(100);
    report.StopReport();
    ASSERT_TRUE(waitUntil([&] { return senders() == 0; }, 5000));
    // Each held sender reports one cancel and neither of the other two ends, and all of them are
    // deleted afterwards as after a normal end.
    EXPECT_EQ(cancels, 3);
    EXPECT_EQ(others, 0);
}

TEST_F(ReportTest, UsageLogRecordIsSignedOverKeyTimestampAndItsExactText)
{
    LoopbackHttpServer server([](const HttpRequestRecord&) { return HttpAnswer{200, "ok", false}; });
    ASSERT_TRUE(server.start());
    // Two rounds: an empty key setting must fall back to the default key, and a configured key
    // must be used as given.
    for (const QString& key : {QString(), QStringLiteral("Zx81Kq0Lm2Nb3Vc4Xz5As6Df7Gh8Jk9P")}) {
        CServiceSettings::SetValue(CServiceSettings::UsageLogSignKey, key);
        const QString usedKey = key.isEmpty() ? CServiceSettings::DefaultValue(CServiceSettings::UsageLogSignKey) : key;
        CVyReport report(nullptr);
        // The product name has a non-ASCII letter and a quote, to show that the signature covers
        // the escaped UTF-8 text. The literal is split after \xb6 because the following "d" would
        // otherwise be read as another hex digit.
        report.InitData(server.url("/log").toString(), "dev-1", QString::fromUtf8("Pr\xc3\xb6" "d\"x"), "1.2", "qd7");
        // Taken in whole seconds before the send, so the timestamp in the request can be bounded
        // from both sides.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        report.ReportVyData(CVyReport::ActionMfShow, CVyReport::StatusNone);
        // The post object is a child of the report and disappears once it has ended, so the last
        // recorded request is the one from this round.
        ASSERT_TRUE(waitUntil([&] { return report.findChildren<CHttpPostRequest*>().isEmpty(); }, 8000));
        ASSERT_FALSE(server.requests().isEmpty());
        const HttpRequestRecord& r = server.requests().last();

        const QUrl url = QUrl::fromEncoded("http://h" + r.target);
        EXPECT_EQ(url.path(), "/log");
        // The pattern is anchored at both ends: first the sign with 32 lowercase hex digits, then
        // the timestamp without a leading zero, and no other parameter.
        const QRegularExpressionMatch m = QRegularExpression("^sign=([0-9a-f]{32})&timestamp=([1-9][0-9]*)$").match(url.query());
        ASSERT_TRUE(m.hasMatch()) << r.target.constData();
        const QString timestamp = m.captured(2);
        EXPECT_LE(before, timestamp.toLongLong());
        EXPECT_LE(timestamp.toLongLong(), QDateTime::currentSecsSinceEpoch());
        // The signed text is key, the word "timestamp", the number, the body and the key again.
        // The body is taken as received, so reformatting the JSON after signing would break the
        // match.
        EXPECT_EQ(m.captured(1),
                  TRBase::CSystemUtils::GetStringMd5(usedKey + "timestamp" + timestamp + QString::fromUtf8(r.body) + usedKey));
        EXPECT_EQ(r.headerCount("Cookie"), 0);
        EXPECT_EQ(r.header("Content-Type"), "application/json");

        // The day is worked out from the timestamp in the URL, so both must come from one reading
        // of the clock; two readings could fall into different seconds. The text is local time,
        // not UTC.
        const QString day = QLocale::c().toString(QDateTime::fromSecsSinceEpoch(timestamp.toLongLong()).toLocalTime(),
                                                  "yyyy-MM-dd HH:mm:ss");
        // Compact JSON with the keys in sorted order, as QJsonObject writes them. The quote in the
        // product name appears escaped.
        const QByteArray expected = "{\"action\":\"mf_show\",\"day\":\"" + day.toLatin1()
                                    + "\",\"device_id\":\"dev-1\",\"os\":\"linux\",\"product\":\"Pr\xc3\xb6"
                                      "d\\\"x\",\"qd\":\"qd7\",\"status\":\"none\",\"version\":\"1.2\"}";
        EXPECT_EQ(r.body, expected);
    }

    // Before InitData: "home" and empty values, all eight members present.
    const QJsonObject record = CVyReport(nullptr).Record("install", "start", QDateTime::currentDateTime());
    EXPECT_EQ(record.size(), 8);
    EXPECT_EQ(record.value("qd").toString(), "home");
    // isString is needed as well, because toString() on a missing member would also give an empty
    // string.
    EXPECT_TRUE(record.value("device_id").isString() && record.value("device_id").toString().isEmpty());
    EXPECT_TRUE(record.value("product").isString() && record.value("version").isString());
}

TEST_F(ReportTest, UsageLogStopCancelsRunningPostsOnly)
{
    bool answer = false;
    LoopbackHttpServer server([&answer](const HttpRequestRecord&) { return HttpAnswer{200, "ok", !answer}; });
    ASSERT_TRUE(server.start());
    CVyReport report(nullptr);
    report.InitData(server.url("/log").toString(), "d", "p", "v", "q");
    const auto requests = [&report] { return report.findChildren<CHttpPostRequest*>(); };
    int cancels = 0, results = 0;
    // Connects to the posts that exist at the moment of the call. It runs again only after the
    // first two are gone, so no post is counted twice.
    const auto watch = [&] {
        for (CHttpPostRequest* r : requests()) {
            QObject::connect(r, &CHttpPostRequest::SignalRequestCancel, [&cancels] { ++cancels; });
            QObject::connect(r, &CHttpPostRequest::SignalRequestResult, [&results] { ++results; });
        }
    };

    report.ReportVyData("crash", "fail");
    report.ReportVyData("update", "start");
    watch();
    // Both posts must have reached the server before the stop, so that requests in progress are
    // what gets cancelled.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }, 5000));
    spin(100);
    report.StopReport();
    ASSERT_TRUE(waitUntil([&] { return requests().isEmpty(); }, 5000));
    EXPECT_EQ(cancels, 2);

    // Stopping is not final: a report sent afterwards is answered normally and ends in a result,
    // while the cancel count stays at 2.
    answer = true;
    report.ReportVyData("update", "end");
    watch();
    ASSERT_TRUE(waitUntil([&] { return requests().isEmpty(); }, 8000));
    EXPECT_EQ(results, 1);
    EXPECT_EQ(cancels, 2);
}

TEST_F(ReportTest, ManagerMergesEventTablesAndSendsCompleteEventsByKey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.path() + "/first.json";
    const QString second = dir.path() + "/second.json";
    // The table mixes good rows with ones that must not be sent or must not do harm: a repeated
    // key, a missing label, a numeric name, an entry that is no object and a row without a key.
    writeFile(first, R"([
        {"event_key": "Launch", "event_name": "Old", "event_category": "App", "event_label": "L"},
        {"event_key": "Launch", "event_name": "Start", "event_category": "App", "event_label": "L", "extra": 1},
        {"event_key": "NoLabel", "event_name": "N", "event_category": "C"},
        {"event_key": "Numeric", "event_name": 5, "event_category": "C", "event_label": "L"},
        7,
        {"event_name": "Keyless", "event_category": "C", "event_label": "L"},
        {"event_key": "Print", "event_name": "P1", "event_category": "C", "event_label": "L"}
    ])");
    writeFile(second, R"([{"event_key": "Print", "event_name": "P2", "event_category": "Tools", "event_label": "Print"},
                          {"event_key": "Other", "event_name": "O", "event_category": "C", "event_label": "L"}])");

    LoopbackHttpServer server([](const HttpRequestRecord&) { return HttpAnswer{200, "", false}; });
    ASSERT_TRUE(server.start());
    CServiceSettings::SetValue(CServiceSettings::GaCollectAddress, server.origin());

    CGaReportManager manager(nullptr);
    manager.SendGaReport("Launch", "", true); // no table yet
    manager.InitGaData(first, "C1", "M1", "S1");
    // For a repeated key the later row replaces the earlier one as a whole, and members the report
    // does not use, such as "extra", are kept.
    EXPECT_EQ(manager.GetGaData("Launch").value("event_name").toString(), "Start");
    EXPECT_EQ(manager.GetGaData("Launch").value("extra").toInt(), 1);
    EXPECT_EQ(manager.GetGaData("").value("event_name").toString(), "Keyless"); // 7 gave {} under "", the later row replaced it
    EXPECT_TRUE(manager.GetGaData("Missing").isEmpty());
    // Loading a second table merges by key: Print is replaced, Other is added and Launch stays.
    manager.InitGaData(second, "C2", "M2", "S2");
    // A missing file leaves the merged table as it is, but the ids still change, which is why the
    // requests below carry C3 and M3.
    manager.InitGaData(dir.path() + "/absent.json", "C3", "M3", "S3");
    EXPECT_EQ(manager.GetGaData("Print").value("event_name").toString(), "P2");
    EXPECT_EQ(manager.GetGaData("Launch").value("event_name").toString(), "Start");
    EXPECT_FALSE(manager.GetGaData("Other").isEmpty());

    // An event goes out when name, category and label are all strings, and a label given here
    // stands in for the one in the table. NoLabel is therefore dropped with "" but sent with
    // "Given", and Numeric is dropped because its name is a number. Launch is sent with "Override"
    // instead of "L". The empty key finds the row without a key.
    for (const auto& send : QList<QPair<QString, QString>>{{"Missing", ""},
                                                             {"NoLabel", ""},
                                                             {"NoLabel", "Given"},
                                                             {"Numeric", ""},
                                                             {"Print", ""},
                                                             {"Launch", "Override"},
                                                             {"", ""}})
        manager.SendGaReport(send.first, send.second, true);

    // The sends were synchronous, so the server has them all by now, in the order of the loop. The
    // call made before a table was loaded would appear first if it had sent anything.
    QStringList sent;
    for (const HttpRequestRecord& r : server.requests()) {
        const QJsonObject event = eventOf(r)["events"].toArray()[0].toObject();
        sent.append(event["name"].toString() + "/" + event["params"].toObject()["event_label"].toString());
        EXPECT_EQ(queryOf(r).queryItemValue("measurement_id"), "M3");
        EXPECT_EQ(eventOf(r)["client_id"].toString(), "C3");
    }
    EXPECT_EQ(sent, (QStringList{"N/Given", "P2/Print", "Start/Override", "Keyless/L"}));
}

// A channel switched off sends nothing, whatever is asked of it, until it is switched on.
TEST_F(ReportTest, ManagerChannelsSwitchedOffSendNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString table = dir.path() + "/table.json";
    writeFile(table, R"([{"event_key": "Launch", "event_name": "Start", "event_category": "App", "event_label": "L"}])");
    LoopbackHttpServer server([](const HttpRequestRecord&) { return HttpAnswer{200, "", false}; });
    ASSERT_TRUE(server.start());
    CServiceSettings::SetValue(CServiceSettings::GaCollectAddress, server.origin());
    // A wait of 0 only asks whether workers are running, so waitUntil can repeat the question
    // until they are done.
    const auto idle = [] { return CRequestWorker::WaitForIdle(0); };

    CGaReportManager manager(nullptr);
    manager.InitGaData(table, "C", "M", "S");
    manager.InitVyData(server.url("/log").toString(), "d", "p", "v", "q");
    EXPECT_TRUE(manager.IsGaEnabled());
    EXPECT_TRUE(manager.IsVyEnabled());

    manager.SetGaEnabled(false);
    manager.SetVyEnabled(false);
    // The synchronous and the asynchronous path are both tried, since each has to respect the
    // switch.
    manager.SendGaReport("Launch", "", true);
    manager.SendGaReport("Launch", "", false);
    manager.SendVyReport("mf_show", "none");
    // Any send would have a worker running until its request got here.
    ASSERT_TRUE(waitUntil(idle, 15000));
    EXPECT_TRUE(server.requests().isEmpty());

    manager.SetGaEnabled(true);
    manager.SendGaReport("Launch", "", true);
    // The synchronous send has returned, so its request is already recorded. A count of one also
    // shows that the events refused earlier were not stored and sent later.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].target.startsWith("/mp/collect"));
    // The two switches are independent: turning analytics on must not turn on the usage log.
    manager.SendVyReport("mf_show", "none");
    ASSERT_TRUE(waitUntil(idle, 15000));
    EXPECT_EQ(server.requests().size(), 1) << "the usage log is still off";

    manager.SetVyEnabled(true);
    manager.SendVyReport("mf_show", "none");
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }, 15000));
    EXPECT_TRUE(server.requests()[1].target.startsWith("/log?"));
}

// The one test of the process-wide instance: nothing else here calls getInstance.
TEST_F(ReportTest, ManagerSingletonIsMadeOnlyByGetInstance)
{
    // Called before an instance exists. If it created one, that instance would not have "a" as its
    // parent, and the check below would fail.
    CGaReportManager::ReleaseReport();
    static QObject* const a = new QObject; // lives until the process ends, as the instance's parent must
    // This object dies at the end of the test and would delete its children. The instance must
    // therefore keep its first parent when getInstance is called with another one.
    QObject b;
    CGaReportManager* manager = CGaReportManager::getInstance(a);
    EXPECT_EQ(manager->parent(), a) << "ReleaseReport made an instance";
    EXPECT_EQ(CGaReportManager::getInstance(&b), manager);
    EXPECT_EQ(manager->parent(), a);
    CGaReportManager::ReleaseReport();
    // Releasing does not destroy the instance: the same pointer comes back, and a null parent is
    // accepted because nothing new is made.
    EXPECT_EQ(CGaReportManager::getInstance(nullptr), manager);
}
