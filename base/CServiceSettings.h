#pragma once

#include "TRBaseGlobal.h"

#include <QString>
#include <QUrl>

namespace TRBase {

// Addresses of the remote services and the identities shared with them. Each starts at its
// built-in default and may be replaced by a deployment file, the application or a test. The
// built-in identities are placeholders that no service knows. The keys and secrets are never
// logged, and nothing here prints a value.
class TRBASE_EXPORT CServiceSettings
{
public:
    enum Key {
        GaCollectAddress,   // origin of the GA4 collection endpoint; requests add /mp/collect
        GaMeasurementId,
        GaApiSecret,
        UsageLogAddress,    // the whole usage-log endpoint, without query
        UsageLogSignKey,    // 32 letters and digits shared with the usage-log server
        GeoLocationAddress, // JSON geo-location service; requests add /json
        IpInfoPageAddress,  // HTML page with the caller's address information (its root)
        PublicIpAddress,    // what-is-my-address service; requests add ?format=json
        IpCountryAddress,   // address-information service; requests add /all.json
        OnlineCheckHost,    // host name that the online check looks up
        PluginSignKey,      // 20 letters and digits shared with the conversion plugin
        PluginDownloadAddress, // origin of the plugin's download server (https)
        PluginSha256,       // 64 hex digits: the SHA-256 the plugin archive must have
        KeyCount
    };

    static QString Value(Key key);
    static QString DefaultValue(Key key);
    // An empty value puts the default back.
    static void SetValue(Key key, const QString& value);
    static void ResetAll();

    // The address of the key with path appended to its own path.
    static QUrl ServiceUrl(Key key, const QString& path);

    // The key's name in deployment files ("GaMeasurementId", ...); empty for no key.
    static QString KeyName(Key key);
    // True while the key holds its built-in value.
    static bool IsBuiltIn(Key key);

    // Applies a deployment file: one JSON object whose members are key names with text
    // values. Members of other names and empty texts are passed over; a file that is
    // missing, too large, not such an object or holds a value of another type (or an
    // overlong one) changes nothing and gives false.
    static bool LoadDeploymentFile(const QString& path);
    static constexpr qint64 kMaxDeploymentFileBytes = 64 * 1024;
    static constexpr int kMaxValueLength = 2048;
};

} // namespace TRBase
