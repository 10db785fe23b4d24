#pragma once

#include "CRequestWorker.h"
#include "TRBaseGlobal.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace TRBase {

// JSON POSTs and GETs with a 10-second limit, TLS 1.2 or later and normal peer verification.
// The synchronous calls wait in a local event loop. Every asynchronous request runs on a
// thread of its own and ends with exactly one of SignalRequestTimeout, SignalRequestCancel
// or its result signal, delivered on this object's thread; none arrives once the object is
// destroyed. SignalStopRequest, emitted by the owner, aborts the running asynchronous ones.
class TRBASE_EXPORT CHttpPostRequest : public QObject
{
    Q_OBJECT
public:
    explicit CHttpPostRequest(QObject* parent = nullptr);
    ~CHttpPostRequest() override;

    // True when the server answered, whatever its HTTP status: reply then holds the body.
    // False on a time-out, a failed name lookup, connection or TLS handshake, or a body
    // over the size limit; reply is then left as it was.
    bool StartRequestSync(const QUrl& url, const QJsonObject& object, QByteArray& reply);
    bool StartRequestSync(const QUrl& url, const QJsonObject& object, QByteArray& reply, int& statusCode);
    bool StartGetRequestSync(const QUrl& url, QByteArray& reply);
    bool StartGetRequestSync(const QUrl& url, QByteArray& reply, int& statusCode);

    void StartRequestAsync(const QUrl& url, const QJsonObject& object, const QString& sessionId);
    void StartGetRequest(const QUrl& url, const QString& sessionId);
    void StartGetRequestAndStatusCode(const QUrl& url, const QString& sessionId);

    // MD5 (lower-case hex) of name=value pairs in name order joined by '&', then the key.
    // Strings are taken as they are, numbers truncated to 32-bit integers, anything else
    // gives an empty value.
    static QString SignObject(const QJsonObject& object, const QString& key);

signals:
    void SignalRequestTimeout();
    void SignalRequestCancel();
    void SignalStopRequest();
    void SignalRequestResult(QByteArray data);
    void SignalRequestResultAndStatusCode(QByteArray data, int nStatusCode);

private:
    enum class Reply { Result, ResultAndStatus };
    void startAsync(const QUrl& url, bool post, const QByteArray& body, const QString& sessionId, Reply kind);

    std::shared_ptr<CRequestWorker::Link> m_link;
};

} // namespace TRBase
