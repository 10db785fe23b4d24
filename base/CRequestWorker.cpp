#include "CRequestWorker.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrlQuery>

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
                                const std::function<void(QNetworkReply*)>& issued)
{
    CRequestWorker::Result result;
    if (!webScheme(request.url())) {
        result.error = QNetworkReply::ProtocolUnknownError;
        return result;
    }

    // Declared so that the manager (and with it the reply) goes first, the loop last.
    QEventLoop loop;
    QTimer timer;
    QNetworkAccessManager manager;
    QNetworkReply* reply = post ? manager.post(request, body) : manager.get(request);
    bool tooLarge = false;

    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    if (issued)
        issued(reply);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 total) {
        if (!tooLarge && (received > CRequestWorker::kMaxBodyBytes || total > CRequestWorker::kMaxBodyBytes)) {
            tooLarge = true;
            reply->abort();
        }
    });

    timer.setSingleShot(true);
    timer.start(CRequestWorker::kTimeoutMs);
    if (!reply->isFinished())
        loop.exec();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.statusCode = status.isValid() ? status.toInt() : 0;
    result.error = reply->error();
    if (!timer.isActive()) {
        result.end = CRequestWorker::End::Timeout;
    } else if (tooLarge) {
        // Reported like a failed transfer: no body and no status.
        result.tooLarge = true;
        result.statusCode = 0;
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        result.end = CRequestWorker::End::Cancel;
    } else {
        result.body = reply->readAll();
    }
    timer.stop();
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
    const CRequestWorker::Result result = exchange(task.request, task.post, task.body, [&task](QNetworkReply* reply) {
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
    return exchange(request, post, body, {});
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
