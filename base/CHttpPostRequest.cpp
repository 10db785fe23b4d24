/*
 * Builds HTTP requests and hands them to CRequestWorker, either waiting for the result or
 * reporting it later through signals. Both paths share makeRequest, which fixes the TLS, redirect
 * and header settings, and compactJson for POST bodies. The synchronous path copies the Result
 * into the caller's variables through finishSync. The asynchronous path packs the request into a
 * Task whose callbacks cast the link's owner back to this class and emit its signals. The object
 * and its tasks share m_link, which the destructor detaches. SignObject stands apart: it sends
 * nothing and only computes a digest.
 */
#include "CHttpPostRequest.h"

#include "CSystemUtils.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QSslConfiguration>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace TRBase {

namespace {

// Set by the synchronous GETs alone; the POSTs and the asynchronous requests do not set it.
const char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/60.0.3100.0 Safari/537.36";

// RFC 6265 cookie-octets only: anything else (CR, LF, ';', spaces, non-Latin-1) could add
// headers or cookies of its own.
bool cookieSafe(const QString& value)
{
    // An empty value passes, so makeRequest tests for that itself. "ab;c" fails at ';' although
    // 0x3b lies inside the range 0x21 to 0x7e.
    for (const QChar c : value) {
        const ushort u = c.unicode();
        if (u < 0x21 || u > 0x7e || u == '"' || u == ',' || u == ';' || u == '\\')
            return false;
    }
    return true;
}

QNetworkRequest makeRequest(const QUrl& url, bool json, const QString& sessionId)
{
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    request.setSslConfiguration(tls);
    // A redirect is not followed: a 302 comes back as the reply itself, and the cookie set below
    // is not sent on to the new address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (json)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // An unsuitable id is dropped without an error and the request goes out with no cookie.
    // toLatin1 loses nothing here, because cookieSafe admits ASCII only.
    if (!sessionId.isEmpty() && cookieSafe(sessionId))
        request.setRawHeader(QByteArrayLiteral("Cookie"), QByteArrayLiteral("sessionid=") + sessionId.toLatin1());
    return request;
}

QByteArray compactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool finishSync(const CRequestWorker::Result& result, QByteArray& reply, int& statusCode)
{
    // Both outputs are written only after this test, which is what leaves the caller's variables
    // untouched on failure.
    if (!result.Answered())
        return false;
    reply = result.body;
    statusCode = result.statusCode;
    return true;
}

// Truncated toward zero; out of range saturates, NaN gives 0.
int truncatedInt(double value)
{
    // NaN compares false with both limits below and would reach the cast, whose result is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    // 3000000000.0 gives 2147483647 here, while -2.7 passes both limits and becomes -2.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

CHttpPostRequest::CHttpPostRequest(QObject* parent)
    : QObject(parent), m_link(std::make_shared<CRequestWorker::Link>(this))
{
}

CHttpPostRequest::~CHttpPostRequest()
{
    // Running tasks keep the link alive through their own shared pointer, so it is detached first,
    // while this object is still whole, to stop them reporting to it.
    m_link->Detach();
}

bool CHttpPostRequest::StartRequestSync(const QUrl& url, const QJsonObject& object, QByteArray& reply)
{
    int statusCode = 0;
    return StartRequestSync(url, object, reply, statusCode);
}

bool CHttpPostRequest::StartRequestSync(const QUrl& url, const QJsonObject& object, QByteArray& reply, int& statusCode)
{
    return finishSync(CRequestWorker::Run(makeRequest(url, true, QString()), true, compactJson(object)), reply, statusCode);
}

bool CHttpPostRequest::StartGetRequestSync(const QUrl& url, QByteArray& reply)
{
    int statusCode = 0;
    return StartGetRequestSync(url, reply, statusCode);
}

bool CHttpPostRequest::StartGetRequestSync(const QUrl& url, QByteArray& reply, int& statusCode)
{
    QNetworkRequest request = makeRequest(url, false, QString());
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    return finishSync(CRequestWorker::Run(request, false, QByteArray()), reply, statusCode);
}

void CHttpPostRequest::StartRequestAsync(const QUrl& url, const QJsonObject& object, const QString& sessionId)
{
    startAsync(url, true, compactJson(object), sessionId, Reply::Result);
}

void CHttpPostRequest::StartGetRequest(const QUrl& url, const QString& sessionId)
{
    startAsync(url, false, QByteArray(), sessionId, Reply::Result);
}

void CHttpPostRequest::StartGetRequestAndStatusCode(const QUrl& url, const QString& sessionId)
{
    startAsync(url, false, QByteArray(), sessionId, Reply::ResultAndStatus);
}

void CHttpPostRequest::startAsync(const QUrl& url, bool post, const QByteArray& body, const QString& sessionId, Reply kind)
{
    CRequestWorker::Task task;
    task.request = makeRequest(url, true, sessionId);
    task.post = post;
    task.body = body;
    task.link = m_link;
    // The owner comes in as an argument and is not captured, so the task holds no pointer to an
    // object that may be gone. With the reply as receiver, the connection ends with the reply, and
    // one SignalStopRequest reaches each reply connected at that moment.
    task.connectStop = [](QObject* owner, QNetworkReply* reply) {
        QObject::connect(static_cast<CHttpPostRequest*>(owner), &CHttpPostRequest::SignalStopRequest, reply,
                         &QNetworkReply::abort);
    };
    task.report = [kind](QObject* owner, const CRequestWorker::Result& result) {
        auto* self = static_cast<CHttpPostRequest*>(owner);
        switch (result.end) {
        case CRequestWorker::End::Timeout:
            emit self->SignalRequestTimeout();
            break;
        case CRequestWorker::End::Cancel:
            emit self->SignalRequestCancel();
            break;
        case CRequestWorker::End::Finished:
            if (kind == Reply::ResultAndStatus)
                emit self->SignalRequestResultAndStatusCode(result.body, result.statusCode);
            else
                emit self->SignalRequestResult(result.body);
            break;
        }
    };
    CRequestWorker::Start(std::move(task));
}

QString CHttpPostRequest::SignObject(const QJsonObject& object, const QString& key)
{
    QStringList names = object.keys();
    // The digest depends on the order of the pairs. Names compare by character code, so "B" comes
    // before "a".
    std::sort(names.begin(), names.end());
    QStringList pieces;
    pieces.reserve(names.size());
    for (const QString& name : qAsConst(names)) {
        const QJsonValue value = object.value(name);
        QString text;
        if (value.isString())
            text = value.toString();
        else if (value.isDouble())
            text = QString::number(truncatedInt(value.toDouble()));
        // {"b": 2.9, "a": "x"} with key "k" gives the pieces "a=x" and "b=2", and the text hashed
        // is "a=x&b=2k", with no separator before the key. A boolean b would leave "b=".
        pieces.append(name + QLatin1Char('=') + text);
    }
    return CSystemUtils::GetStringMd5(pieces.join(QLatin1Char('&')) + key);
}

} // namespace TRBase
