/*
 * Posts one GA4 event as JSON through CRequestWorker, either waiting for the outcome or reporting
 * it later by signal. Both ways build the same request and body; the asynchronous one wraps them
 * in a task whose callbacks tie the stop signal to the network reply and turn the request's end
 * into a signal.
 */
#include "CGoogleAnalytics.h"

#include "CServiceSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using TRBase::CRequestWorker;
using TRBase::CServiceSettings;

namespace {

// The identity travels only in this request's query; nothing prints the URL.
QNetworkRequest eventRequest(const QString& address, const QString& measurementId, const QString& apiSecret)
{
    const QUrl url = CRequestWorker::WithQueryItems(
        QUrl(address, QUrl::TolerantMode),
        {{QStringLiteral("measurement_id"), measurementId}, {QStringLiteral("api_secret"), apiSecret}});
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Redirects are not followed, so the secret in the query and the event body go only to the
    // configured address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Shape: {client_id, user_id, events: [{name, params: {event_category, event_label}}]}. The client
// id fills both id fields, and events is an array even for a single event.
QByteArray eventBody(const QString& clientId, const QString& name, const QString& category, const QString& label)
{
    QJsonObject params;
    params.insert(QStringLiteral("event_category"), category);
    params.insert(QStringLiteral("event_label"), label);
    QJsonObject event;
    event.insert(QStringLiteral("name"), name);
    event.insert(QStringLiteral("params"), params);
    QJsonObject top;
    top.insert(QStringLiteral("client_id"), clientId);
    top.insert(QStringLiteral("user_id"), clientId);
    top.insert(QStringLiteral("events"), QJsonArray{event});
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

} // namespace

// The address is looked up once here, so a setting changed later does not reach an existing
// sender.
CGoogleAnalytics::CGoogleAnalytics(QObject* parent)
    : QObject(parent),
      m_address(CServiceSettings::ServiceUrl(CServiceSettings::GaCollectAddress, QStringLiteral("/mp/collect")).toString()),
      m_link(std::make_shared<CRequestWorker::Link>(this))
{
}

CGoogleAnalytics::~CGoogleAnalytics()
{
    // A task shares ownership of the link, which can therefore outlive this object; it has to be
    // detached while the object still exists.
    m_link->Detach();
    disconnect();
}

bool CGoogleAnalytics::StartRequestSync(const QString& clientId, const QString& measurementId, const QString& apiSecret,
                                        const QString& name, const QString& category, const QString& label)
{
    // No link or callback is passed, so this call emits none of the end signals and
    // SignalStopRequest does not reach it.
    return CRequestWorker::Run(eventRequest(m_address, measurementId, apiSecret), true,
                               eventBody(clientId, name, category, label))
        .Succeeded();
}

void CGoogleAnalytics::StartRequestAsync(const QString& clientId, const QString& measurementId, const QString& apiSecret,
                                         const QString& name, const QString& category, const QString& label)
{
    CRequestWorker::Task task;
    task.request = eventRequest(m_address, measurementId, apiSecret);
    task.post = true;
    task.body = eventBody(clientId, name, category, label);
    task.link = m_link;
    // The reply is the receiver, so this connection ends with it. The cast relies on the link
    // having been made with a CGoogleAnalytics.
    task.connectStop = [](QObject* owner, QNetworkReply* reply) {
        QObject::connect(static_cast<CGoogleAnalytics*>(owner), &CGoogleAnalytics::SignalStopRequest, reply,
                         &QNetworkReply::abort);
    };
    task.report = [](QObject* owner, const CRequestWorker::Result& result) {
        auto* self = static_cast<CGoogleAnalytics*>(owner);
        // CGaReport deletes the sender on any of these three signals; an end without a signal
        // would leave it alive until its parent goes.
        switch (result.end) {
        case CRequestWorker::End::Timeout:
            emit self->SignalRequestTimeout();
            break;
        case CRequestWorker::End::Cancel:
            emit self->SignalRequestCancel();
            break;
        case CRequestWorker::End::Finished:
            emit self->SignalRequestResult(result.body);
            break;
        }
    };
    CRequestWorker::Start(std::move(task));
}
