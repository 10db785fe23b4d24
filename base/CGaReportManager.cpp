/*
 * Turns an event key into a GA4 event using a table loaded from JSON files, and forwards usage
 * records to a second channel. Each channel has its own flag, tested at every send. The table must
 * be loaded before events are sent, since an unknown key is dropped silently.
 */
#include "CGaReportManager.h"

#include "CJsonReader.h"

#include <QJsonArray>
#include <QJsonValue>

namespace TRBase {

QPointer<CGaReportManager> CGaReportManager::s_instance;

CGaReportManager::CGaReportManager(QObject* parent) : QObject(parent) {}

CGaReportManager* CGaReportManager::getInstance(QObject* parent)
{
    // The pointer turns null when the instance is destroyed, so the next call builds a new one
    // with an empty table and both channels on; InitGaData and InitVyData are then needed again.
    if (!s_instance)
        s_instance = new CGaReportManager(parent);
    return s_instance;
}

void CGaReportManager::ReleaseReport()
{
    if (!s_instance)
        return;
    // Only running requests end here: the instance, its table and its flags stay.
    s_instance->StopGaReport();
    s_instance->StopVyReport();
}

void CGaReportManager::InitGaData(const QString& tablePath, const QString& clientId, const QString& measurementId,
                                  const QString& apiSecret)
{
    const QJsonArray rows = CJsonReader::ParseJsonFileToArray(tablePath);
    for (const QJsonValue& row : rows) {
        const QJsonObject entry = row.toObject();
        // A repeated key replaces the whole earlier entry; fields are not merged. A row without a
        // text event_key lands under the empty key.
        m_events.insert(entry.value(QStringLiteral("event_key")).toString(), entry);
    }
    m_gaReport.InitData(clientId, measurementId, apiSecret);
}

QJsonObject CGaReportManager::GetGaData(const QString& eventKey) const
{
    return m_events.value(eventKey);
}

void CGaReportManager::SendGaReport(const QString& eventKey, const QString& label, bool sync)
{
    const QJsonObject entry = GetGaData(eventKey);
    if (!m_gaEnabled || entry.isEmpty())
        return;
    const QString name = entry.value(QStringLiteral("event_name")).toString();
    const QString category = entry.value(QStringLiteral("event_category")).toString();
    // With "menu" in the table, an empty label sends "menu" and the label "toolbar" sends
    // "toolbar".
    const QString eventLabel = label.isEmpty() ? entry.value(QStringLiteral("event_label")).toString() : label;
    if (name.isEmpty() || category.isEmpty() || eventLabel.isEmpty())
        return;
    m_gaReport.ReportGaData(name, category, eventLabel, sync);
}

void CGaReportManager::StopGaReport()
{
    m_gaReport.StopReport();
}

void CGaReportManager::InitVyData(const QString& address, const QString& deviceId, const QString& product,
                                  const QString& version, const QString& qd)
{
    m_vyReport.InitData(address, deviceId, product, version, qd);
}

void CGaReportManager::SendVyReport(const QString& action, const QString& status)
{
    if (m_vyEnabled)
        m_vyReport.ReportVyData(action, status);
}

void CGaReportManager::StopVyReport()
{
    m_vyReport.StopReport();
}

void CGaReportManager::SetGaEnabled(bool enabled)
{
    // The flag falls before the stop, and switching on again does not repeat aborted sends.
    m_gaEnabled = enabled;
    if (!enabled)
        StopGaReport();
}

void CGaReportManager::SetVyEnabled(bool enabled)
{
    m_vyEnabled = enabled;
    if (!enabled)
        StopVyReport();
}

} // namespace TRBase
