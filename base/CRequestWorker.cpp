#include "CRequestWorker.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace TRBase {

namespace {

struct Running
{
    std::mutex mutex;
    std::condition_variable idle;
    int count = 0;
};

Running& running()
{
    static Running r;
    return r;
}

void countUp()
{
    std::lock_guard<std::mutex> lock(running().mutex);
    ++running().count;
}

void countDown()
{
    {
        std::lock_guard<std::mutex> lock(running().mutex);
        --running().count;
    }
    running().idle.notify_all();
}

// Only the web: the network layer would also read local files and data URLs.
bool webScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool transportError(QNetworkReply::NetworkError error)
{
    // Connection, TLS and proxy errors; content and protocol errors start at 200.
    return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

CRequestWorker::Result exchange(const QNetworkRequest& request, bool post, const QByteArray& body,
                                const CRequestWorker::Limits& limits,
                                const std::function<void(QNetworkReply*)>& issued)
{
    CRequestWorker::Result result;
    if (!webScheme(request.url())) {
        result.error = QNetworkReply::ProtocolUnknownError;
        return result;
    }
    const int timeoutMs = std::max(limits.timeoutMs, 1);
    const qint64 cap = std::max<qint64>(limits.maxBodyBytes, 0);
    // A read buffer of 0 would mean no limit at all.
    const qint64 bufferBytes = std::max<qint64>(limits.readBufferBytes, 4096);

    // Without this the network layer asks for gzip and inflates it whole, past the read buffer.
    QNetworkRequest identity(request);
    identity.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));

    // Before the manager: the reply's handlers use these until the reply is gone.
    QByteArray kept;
    bool tooLarge = false;
    bool late = false;
    QElapsedTimer clock;
    // Declared so that the manager (and with it the reply) goes first, the loop last.
    QEventLoop loop;
    QTimer timer;
    QNetworkAccessManager manager;
    clock.start();
    QNetworkReply* reply = post ? manager.post(identity, body) : manager.get(identity);
    reply->setReadBufferSize(bufferBytes);

    const auto giveUp = [&](bool& why) {
        why = true;
        kept.clear();
        reply->abort();
    };
    const auto drain = [&]() {
        while (!tooLarge && !late) {
            const qint64 pending = reply->bytesAvailable();
            result.peakPending = std::max(result.peakPending, pending);
            if (pending <= 0)
                return;
            // The timer cannot fire while this loop runs: the limit is checked here as well.
            if (clock.elapsed() >= timeoutMs)
                return giveUp(late);
            if (pending > cap - kept.size())
                return giveUp(tooLarge);
            kept += reply->read(std::min(pending, bufferBytes));
        }
    };

    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    if (issued)
        issued(reply);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&]() {
        // The size given before the request went out does not survive into the reply's
        // download phase; set again once the headers are in.
        reply->setReadBufferSize(bufferBytes);
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!tooLarge && !late && length.isValid() && length.toLongLong() > cap)
            giveUp(tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);

    timer.setSingleShot(true);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    const bool fired = !timer.isActive();
    timer.stop();
    if (!fired)
        drain();
    const bool timedOut = fired || late;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.statusCode = status.isValid() ? status.toInt() : 0;
    result.error = reply->error();
    if (timedOut) {
        result.end = CRequestWorker::End::Timeout;
    } else if (tooLarge) {
        // Reported like a failed transfer: no body and no status.
        result.tooLarge = true;
        result.statusCode = 0;
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        result.end = CRequestWorker::End::Cancel;
    } else {
        result.body = std::move(kept);
    }
    return result;
}

void postReport(const std::shared_ptr<CRequestWorker::Link>& link,
                const std::function<void(QObject*, const CRequestWorker::Result&)>& report,
                const CRequestWorker::Result& result)
{
    link->WithOwner([&](QObject* owner) {
        QMetaObject::invokeMethod(
            owner, [owner, report, result]() { report(owner, result); }, Qt::QueuedConnection);
    });
}

void runTask(CRequestWorker::Task& task)
{
    const CRequestWorker::Result result = exchange(task.request, task.post, task.body, task.limits, [&task](QNetworkReply* reply) {
        if (task.connectStop)
            task.link->WithOwner([&](QObject* owner) { task.connectStop(owner, reply); });
    });
    postReport(task.link, task.report, result);
}

QString encodeAll(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

bool CRequestWorker::Result::Answered() const
{
    return end == End::Finished && !tooLarge && statusCode > 0 && !transportError(error);
}

CRequestWorker::Result CRequestWorker::Run(const QNetworkRequest& request, bool post, const QByteArray& body)
{
    return exchange(request, post, body, Limits(), {});
}

CRequestWorker::Result CRequestWorker::Run(const QNetworkRequest& request, bool post, const QByteArray& body,
                                           const Limits& limits)
{
    return exchange(request, post, body, limits, {});
}

void CRequestWorker::Start(Task task)
{
    if (!task.link || !task.report)
        return;
    countUp();
    const std::shared_ptr<Link> link = task.link;
    const auto report = task.report;
    try {
        std::thread([owned = std::make_shared<Task>(std::move(task))]() mutable {
            runTask(*owned);
            // Its Qt values are released on this thread, before it counts as ended.
            owned.reset();
            countDown();
        }).detach();
    } catch (...) {
        // No thread: the request still ends once, as a failure.
        Result failed;
        failed.error = QNetworkReply::UnknownNetworkError;
        postReport(link, report, failed);
        countDown();
    }
}

bool CRequestWorker::WaitForIdle(int msecs)
{
    std::unique_lock<std::mutex> lock(running().mutex);
    return running().idle.wait_for(lock, std::chrono::milliseconds(msecs), [] { return running().count == 0; });
}

QUrl CRequestWorker::WithQueryItems(const QUrl& url, const QList<QPair<QString, QString>>& items)
{
    QUrl out(url);
    QUrlQuery query(out);
    for (const auto& item : items)
        query.addQueryItem(encodeAll(item.first), encodeAll(item.second));
    out.setQuery(query);
    return out;
}

} // namespace TRBase
