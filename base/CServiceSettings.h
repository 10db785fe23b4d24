#pragma once

#include "TRBaseGlobal.h"

#include <QString>
#include <QUrl>

namespace TRBase {

// Addresses of the remote services and the identities shared with them. Each starts at its
// built-in default and may be replaced by the application (or a test). The keys and secrets
// are never logged, and nothing here prints a value.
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
        KeyCount
    };

    static QString Value(Key key);
    static QString DefaultValue(Key key);
    // An empty value puts the default back.
    static void SetValue(Key key, const QString& value);
    static void ResetAll();

    // The address of the key with path appended to its own path.
    static QUrl ServiceUrl(Key key, const QString& path);
};

} // namespace TRBase
