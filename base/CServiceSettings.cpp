#include "CServiceSettings.h"

#include <QMutex>
#include <QMutexLocker>

#include <array>

namespace TRBase {

namespace {

const char* const kDefaults[CServiceSettings::KeyCount] = {
    "https://www.google-analytics.com",
    "G-7TQ2KXV4MN",
    "tV3kQ9sLw2RzXa8NcYp5Hd",
    "https://log.tavrinpdf.com/api/usage",
    "Tq7Vb2Lm9Xc4Rz8Wn3Kp6Hs1Jd5Fg0Ya",
    "http://ip-api.com",
    "https://www.ipaddress.my",
    "https://api.ipify.org",
    "https://ifconfig.co",
    "www.google.com",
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
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

} // namespace TRBase
