/*
 * Decides for each usage-data channel whether it may send, and switches the report manager to
 * match. LoadDeployment fills CServiceSettings and has to run before Refusal, Summary or Apply,
 * which read the addresses and identities from there. Refusal makes the decision and words the
 * reason; Apply turns an empty reason into "on", and Summary puts the outcome into one log line.
 */
#include "CUsageData.h"

#include "CGaReportManager.h"
#include "CServiceSettings.h"
#include "CSettingManager.h"
#include "LoggerObject.h"
#include "TRApplication.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QUrl>

using TRBase::CServiceSettings;

namespace {

const QString kSettingKey = QStringLiteral("Usage_Data");

// The address is tested for where it leads; each of the identities must be non-empty and no longer
// built in.
struct ChannelKeys
{
    CServiceSettings::Key address;
    QList<CServiceSettings::Key> identities;
};

ChannelKeys KeysOf(CUsageData::Channel channel)
{
    if (channel == CUsageData::Analytics)
        return {CServiceSettings::GaCollectAddress, {CServiceSettings::GaMeasurementId, CServiceSettings::GaApiSecret}};
    // The address counts as an identity here, so a built-in one blocks the usage log. For
    // analytics a built-in address does not block by itself.
    return {CServiceSettings::UsageLogAddress, {CServiceSettings::UsageLogAddress, CServiceSettings::UsageLogSignKey}};
}

// The device id may travel in clear text only to this machine.
bool IsSafeAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    // Nothing is resolved: a host name gives a null address and is refused, while an IPv4 or IPv6
    // loopback literal passes.
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

// Only the host goes into the log line, without the path or query of the configured address.
QString HostOf(CServiceSettings::Key key)
{
    return QUrl(CServiceSettings::Value(key), QUrl::StrictMode).host();
}

// The outcome Apply logged last, kept so that an unchanged one is not logged again.
bool g_applied = false;
bool g_lastAnalytics = false;
bool g_lastUsageLog = false;

} // namespace

QString CUsageData::EditionDeploymentPath()
{
    const QString folder = TRApplication::ConfProductDirPath();
    // Stays empty without a folder, so LoadDeployment skips the file instead of looking in the
    // root directory.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/deployment.json");
}

QString CUsageData::UserDeploymentPath()
{
    QString name = TRApplication::GetAppValue(QStringLiteral("BundleId"));
    // The name becomes one folder below the configuration directory. A slash or a leading dot, as
    // in "../x", could lead elsewhere, so such a name gives way to the fixed one.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("TavrinPDF");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + name +
           QStringLiteral("/deployment.json");
}

void CUsageData::LoadDeployment(const QString &editionFile, const QString &userFile)
{
    if (!editionFile.isEmpty() && !CServiceSettings::LoadDeploymentFile(editionFile))
        TR_LOG_INFO("edition deployment file not read");
    // Having no user file is normal and is not logged.
    if (userFile.isEmpty() || !QFileInfo::exists(userFile))
        return;
    if (CServiceSettings::LoadDeploymentFile(userFile))
        TR_LOG_INFO("deployment file read: %s", userFile.toUtf8().constData());
    else
        TR_LOG_INFO("deployment file refused, nothing of it used: %s", userFile.toUtf8().constData());
}

bool CUsageData::HasAnalytics()
{
    const QString brand = TRApplication::GetBrand();
    return brand == QLatin1String("kl") || brand == QLatin1String("tr");
}

bool CUsageData::IsSettingOn()
{
    return CSettingManager::getInstance()->m_mapGeneral.value(kSettingKey, true).toBool();
}

QString CUsageData::Refusal(Channel channel, bool settingOn)
{
    // The order of the tests decides which reason is reported when several apply: the setting
    // comes before the brand, the brand before the deployment.
    if (!settingOn)
        return QStringLiteral("turned off in the settings");
    if (channel == Analytics && !HasAnalytics())
        return QStringLiteral("not used by this product");
    const ChannelKeys keys = KeysOf(channel);
    for (CServiceSettings::Key key : keys.identities)
        if (CServiceSettings::IsBuiltIn(key) || CServiceSettings::Value(key).isEmpty())
            return QStringLiteral("the built-in placeholder services are in force");
    if (!IsSafeAddress(CServiceSettings::Value(keys.address)))
        return QStringLiteral("the service address is neither https nor on this machine");
    return QString();
}

QString CUsageData::Summary(bool settingOn)
{
    const QString analytics = Refusal(Analytics, settingOn);
    const QString usageLog = Refusal(UsageLog, settingOn);
    // With the setting off both channels give the same reason, so the line reads "usage data not
    // sent: turned off in the settings" instead of saying it twice.
    if (!analytics.isEmpty() && analytics == usageLog)
        return QStringLiteral("usage data not sent: ") + analytics;
    const auto part = [](const char *name, const QString &refusal, CServiceSettings::Key address) {
        return QString::fromLatin1(name) +
               (refusal.isEmpty() ? QStringLiteral(" to ") + HostOf(address) : QStringLiteral(" not sent: ") + refusal);
    };
    return QStringLiteral("usage data: ") + part("analytics", analytics, CServiceSettings::GaCollectAddress) +
           QStringLiteral("; ") + part("usage log", usageLog, CServiceSettings::UsageLogAddress);
}

void CUsageData::Apply(TRBase::CGaReportManager *reports, bool settingOn)
{
    const bool analytics = Refusal(Analytics, settingOn).isEmpty();
    const bool usageLog = Refusal(UsageLog, settingOn).isEmpty();
    // The manager is switched before the early return below, so a newly made manager gets its
    // state even when nothing is logged.
    if (reports) {
        reports->SetGaEnabled(analytics);
        reports->SetVyEnabled(usageLog);
    }
    // Only on and off are compared: a channel that stays refused for a new reason, or sends to a
    // new host, adds no line.
    if (g_applied && analytics == g_lastAnalytics && usageLog == g_lastUsageLog)
        return;
    g_applied = true;
    g_lastAnalytics = analytics;
    g_lastUsageLog = usageLog;
    TR_LOG_INFO("%s", Summary(settingOn).toUtf8().constData());
}
