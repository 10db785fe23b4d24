#pragma once

#include "TRBaseGlobal.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace TRBase {

// Runs one HTTP exchange with the 10-second limit, either on the calling thread or on a
// detached thread of its own. A worker reaches the object that started it only through a
// Link, which that object detaches in its destructor, and it reports by a queued call on
// that object's thread: a worker never emits through an object that may be gone.
// The body is read as it arrives through a small read buffer and kept only up to the size
// limit; replies are asked for without content encoding, since the network layer would
// inflate a compressed body in memory past every limit.
class TRBASE_EXPORT CRequestWorker
{
public:
    static constexpr int kTimeoutMs = 10000;
    // Larger bodies are not buffered: the exchange is aborted and ends as a failure.
    static constexpr qint64 kMaxBodyBytes = qint64(16) << 20;
    // The most the network layer holds unread for one reply.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    struct Limits
    {
        int timeoutMs = kTimeoutMs; // wall clock, from issuing the request to its end
        qint64 maxBodyBytes = kMaxBodyBytes;
        qint64 readBufferBytes = kReadBufferBytes;
    };

    enum class End { Timeout, Cancel, Finished };

    struct Result
    {
        End end = End::Finished;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        int statusCode = 0; // 0 when the reply carries none
        bool tooLarge = false;
        QByteArray body;
        // The most bytes the reply held unread at one time.
        qint64 peakPending = 0;

        // The peer answered in full, whatever the HTTP status: no time-out, no stop, no
        // failure of name lookup, connection or TLS, no body over the limit.
        bool Answered() const;
        // Answered with no HTTP error status either.
        bool Succeeded() const { return Answered() && error == QNetworkReply::NoError; }
    };

    class Link
    {
    public:
        explicit Link(QObject* owner) : m_owner(owner) {}
        // Called by the owner's destructor: no worker reaches it afterwards.
        void Detach()
        {
            QMutexLocker lock(&m_mutex);
            m_owner = nullptr;
        }
        // Runs f with the owner while it cannot go away; false when it is gone.
        template <typename F>
        bool WithOwner(F&& f)
        {
            QMutexLocker lock(&m_mutex);
            if (!m_owner)
                return false;
            f(m_owner);
            return true;
        }

    private:
        QMutex m_mutex;
        QObject* m_owner;
    };

    struct Task
    {
        QNetworkRequest request;
        bool post = false;
        QByteArray body;
        Limits limits;
        std::shared_ptr<Link> link;
        // On the worker thread, owner alive, just after the request is issued.
        std::function<void(QObject* owner, QNetworkReply* reply)> connectStop;
        // On the owner's thread, once, with the end of the exchange.
        std::function<void(QObject* owner, const Result& result)> report;
    };

    // Blocks the calling thread in a local event loop that keeps delivering its events.
    static Result Run(const QNetworkRequest& request, bool post, const QByteArray& body);
    static Result Run(const QNetworkRequest& request, bool post, const QByteArray& body, const Limits& limits);
    // Returns at once; the task's report runs later on the owner's thread.
    static void Start(Task task);
    // Waits until no worker thread runs; false when msecs pass first.
    static bool WaitForIdle(int msecs);

    // Adds key=value items to the query; every key and value is percent-encoded whole, so no
    // value can add an item, start a fragment or change the path.
    static QUrl WithQueryItems(const QUrl& url, const QList<QPair<QString, QString>>& items);
};

} // namespace TRBase
