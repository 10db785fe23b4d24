/*
 * Keeps one text override per key above a table of built-in defaults. A read gives the override
 * when it is non-empty and the default otherwise, so clearing an override is the same as resetting
 * it. The overrides sit in one process-wide array behind a mutex. A deployment file is checked
 * completely into a local array before its values go through SetValue.
 */
#include "CServiceSettings.h"

// The plugin archive's digest, written by the plugin build.
#include "PluginArchiveDigest.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMutex>
#include <QMutexLocker>

#include <array>

namespace TRBase {

namespace {

// Indexed by Key: the order must follow the enum and kNames, or one service would get another's
// value.
const char* const kDefaults[CServiceSettings::KeyCount] = {
    "https://www.google-analytics.com",
    "G-7TQ2KXV4MN",
    "tV3kQ9sLw2RzXa8NcYp5Hd",
    "https://report.tavrinpdf.com/log/v1/api/report",
    "Tq7Vb2Lm9Xc4Rz8Wn3Kp6Hs1Jd5Fg0Ya",
    // Its free host serves plain http only; this https host wants a key, and without one
    // the geo-location check falls back to the address page.
    "https://pro.ip-api.com",
    "https://www.ipaddress.my",
    "https://api.ipify.org",
    "https://ifconfig.co",
    "www.google.com",
    TAVRIN_PLUGIN_SIGN_KEY,
    "https://download.tavrinpdf.com",
    // The archive built with this program; zeros (which no archive matches) when none was.
    TAVRIN_PLUGIN_SHA256,
};

// These are also the member names looked up in deployment files, so renaming one makes existing
// files lose that setting without an error.
const char* const kNames[CServiceSettings::KeyCount] = {
    "GaCollectAddress",   "GaMeasurementId",   "GaApiSecret",     "UsageLogAddress",  "UsageLogSignKey",
    "GeoLocationAddress", "IpInfoPageAddress", "PublicIpAddress", "IpCountryAddress", "OnlineCheckHost",
    "PluginSignKey", "PluginDownloadAddress", "PluginSha256",
};

struct Store
{
    QMutex mutex;
    std::array<QString, CServiceSettings::KeyCount> values;
};

Store& store()
{
    static Store s;
    return s;
}

bool validKey(CServiceSettings::Key key)
{
    // KeyCount is the array size and not a key, so it is refused along with negative values.
    return key >= 0 && key < CServiceSettings::KeyCount;
}

} // namespace

QString CServiceSettings::DefaultValue(Key key)
{
    return validKey(key) ? QString::fromLatin1(kDefaults[key]) : QString();
}

QString CServiceSettings::Value(Key key)
{
    if (!validKey(key))
        return QString();
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    const QString value = s.values[key];
    // DefaultValue takes no lock, so it can be called while the mutex, which is not recursive, is
    // held.
    return value.isEmpty() ? DefaultValue(key) : value;
}

void CServiceSettings::SetValue(Key key, const QString& value)
{
    if (!validKey(key))
        return;
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    s.values[key] = value;
}

void CServiceSettings::ResetAll()
{
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    for (QString& value : s.values)
        value.clear();
}

QUrl CServiceSettings::ServiceUrl(Key key, const QString& path)
{
    QUrl url(Value(key), QUrl::TolerantMode);
    QString base = url.path();
    // Trailing slashes go first: a base path of "/" plus "/json" gives "/json", not "//json".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

QString CServiceSettings::KeyName(Key key)
{
    return validKey(key) ? QString::fromLatin1(kNames[key]) : QString();
}

bool CServiceSettings::IsBuiltIn(Key key)
{
    // Compares values, so an override equal to the default still counts as built in.
    return validKey(key) && Value(key) == DefaultValue(key);
}

bool CServiceSettings::LoadDeploymentFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDeploymentFileBytes)
        return false;
    // Asking for one byte past the limit exposes a file that holds more than size() reported.
    const QByteArray bytes = file.read(kMaxDeploymentFileBytes + 1);
    if (bytes.size() > kMaxDeploymentFileBytes)
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();

    // Checked whole before anything changes: a half-applied file could pair one service's
    // address with another's identity.
    std::array<QString, KeyCount> values;
    for (int key = 0; key < KeyCount; ++key) {
        const QJsonValue value = object.value(QLatin1String(kNames[key]));
        if (value.isUndefined())
            continue;
        if (!value.isString() || value.toString().size() > kMaxValueLength)
            return false;
        values[key] = value.toString();
    }
    // Empty texts are skipped because SetValue would take them as a reset of an earlier override.
    for (int key = 0; key < KeyCount; ++key)
        if (!values[key].isEmpty())
            SetValue(Key(key), values[key]);
    return true;
}

} // namespace TRBase
