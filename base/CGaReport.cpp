/*
 * Stores the identity strings and passes them with every event to a sender made for that event
 * alone. InitData has to come first, or events carry empty identity strings.
 */
#include "CGaReport.h"

#include "CGoogleAnalytics.h"

CGaReport::CGaReport(QObject* parent) : QObject(parent) {}

void CGaReport::InitData(const QString& clientId, const QString& measurementId, const QString& apiSecret)
{
    m_clientId = clientId;
    m_measurementId = measurementId;
    m_apiSecret = apiSecret;
}

void CGaReport::ReportGaData(const QString& name, const QString& category, const QString& label, bool sync)
{
    if (sync) {
        CGoogleAnalytics sender(this);
        sender.StartRequestSync(m_clientId, m_measurementId, m_apiSecret, name, category, label);
        return;
    }
    auto* sender = new CGoogleAnalytics(this);
    // Deferred, because the sender emits these signals from its own code, which must return before
    // the object goes.
    connect(sender, &CGoogleAnalytics::SignalRequestTimeout, sender, &QObject::deleteLater);
    connect(sender, &CGoogleAnalytics::SignalRequestCancel, sender, &QObject::deleteLater);
    connect(sender, &CGoogleAnalytics::SignalRequestResult, sender, &QObject::deleteLater);
    // Connected before the start, so a stop cannot fall between the two.
    connect(this, &CGaReport::SignalStopRequest, sender, &CGoogleAnalytics::SignalStopRequest, Qt::QueuedConnection);
    sender->StartRequestAsync(m_clientId, m_measurementId, m_apiSecret, name, category, label);
}

void CGaReport::StopReport()
{
    emit SignalStopRequest();
}
