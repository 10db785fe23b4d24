/*
 * Sends usage records as signed JSON posts, with a separate request object for each report.
 * InitData supplies the address and the fields shared by later records, so it belongs before the
 * first ReportVyData. StopReport passes a stop signal to the requests that still exist.
 */
#include "CVyReport.h"

#include "CHttpPostRequest.h"
#include "CRequestWorker.h"
#include "CServiceSettings.h"
#include "CSystemUtils.h"

#include <QJsonDocument>
#include <QLocale>

using TRBase::CHttpPostRequest;

CVyReport::CVyReport(QObject* parent) : QObject(parent), m_qd(QStringLiteral("home")) {}

void CVyReport::InitData(const QString& address, const QString& deviceId, const QString& product,
                         const QString& version, const QString& qd)
{
    m_address = address;
    m_deviceId = deviceId;
    m_product = product;
    m_version = version;
    m_qd = qd;
}

QJsonObject CVyReport::Record(const QString& action, const QString& status, const QDateTime& now) const
{
    QJsonObject record;
    record.insert(QStringLiteral("action"), action);
    // Local time in the C locale, so the user's language settings cannot alter digits or layout.
    record.insert(QStringLiteral("day"),
                  QLocale::c().toString(now.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    record.insert(QStringLiteral("device_id"), m_deviceId);
    record.insert(QStringLiteral("os"), QStringLiteral("linux"));
    record.insert(QStringLiteral("product"), m_product);
    record.insert(QStringLiteral("qd"), m_qd);
    record.insert(QStringLiteral("status"), status);
    record.insert(QStringLiteral("version"), m_version);
    return record;
}

void CVyReport::ReportVyData(const QString& action, const QString& status)
{
    auto* request = new CHttpPostRequest(this);
    // Whichever way the request ends, it is released. deleteLater is needed because the request is
    // still emitting when the slot runs; as a child of this object it also goes when the reporter
    // does.
    connect(request, &CHttpPostRequest::SignalRequestTimeout, request, &QObject::deleteLater);
    connect(request, &CHttpPostRequest::SignalRequestCancel, request, &QObject::deleteLater);
    connect(request, &CHttpPostRequest::SignalRequestResult, request, &QObject::deleteLater);
    connect(this, &CVyReport::SignalStopRequest, request, &CHttpPostRequest::SignalStopRequest);

    // One clock reading for both, so "day" and the timestamp name the same second.
    const QDateTime now = QDateTime::currentDateTime();
    const QString timestamp = QString::number(now.toSecsSinceEpoch());
    const QJsonObject record = Record(action, status, now);
    // QJsonObject orders its keys by name, so the signed text does not depend on the order of the
    // inserts in Record.
    const QString recordText = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));

    const QString key = TRBase::CServiceSettings::Value(TRBase::CServiceSettings::UsageLogSignKey);
    // The MD5 covers key, the word timestamp, the seconds, the compact record and the key again,
    // with no separators. For second 1700000000 the middle reads timestamp1700000000 followed by
    // the record's opening brace.
    const QString sign = TRBase::CSystemUtils::GetStringMd5(key + QStringLiteral("timestamp") + timestamp + recordText + key);

    const QUrl url = TRBase::CRequestWorker::WithQueryItems(
        QUrl(m_address, QUrl::TolerantMode), {{QStringLiteral("sign"), sign}, {QStringLiteral("timestamp"), timestamp}});
    request->StartRequestAsync(url, record, QString());
}

void CVyReport::StopReport()
{
    emit SignalStopRequest();
}
