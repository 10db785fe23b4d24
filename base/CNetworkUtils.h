#pragma once

#include "TRBaseGlobal.h"

#include <QString>

namespace TRBase {

// Questions about the machine's network, each asked of a public service (an address that
// is a setting) and answered synchronously: they block the caller for up to 10 seconds per
// request while the thread's other events are still delivered.
class TRBASE_EXPORT CNetworkUtils
{
public:
    // Country, "city, region, country", latitude and longitude of the public address: the
    // JSON geo-location service first, then the address-information page.
    static bool GetIPInfo(QString& country, QString& place, double& latitude, double& longitude);
    // Outputs are left as they were on false.
    static bool GetIPCountryCode(QString& countryCode, QString& ip);
    // Whether a look-up of the configured host name succeeds.
    static bool IsNetWorkOnline();
};

} // namespace TRBase

// The steps behind CNetworkUtils, exported for the outside libraries.
// True on status "success"; the outputs are left as they were otherwise.
TRBASE_EXPORT bool GetIPInfoAPI(QString& country, QString& place, double& latitude, double& longitude);
// True when at least five labelled rows were found; country may be set even on false.
TRBASE_EXPORT bool GetIPInfoMy(QString& country, QString& place, double& latitude, double& longitude);
// The text between the line's first '>' and the next '<'.
TRBASE_EXPORT QString ParseTdValue(const QString& line);
// The public address, or an empty text.
TRBASE_EXPORT QString GetIP();
