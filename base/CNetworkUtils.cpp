/*
 * Asks network services for the machine's public address and location, and tests whether a host
 * name resolves, blocking until each answer or time limit. The HTTP queries use CHttpPostRequest's
 * synchronous calls; for JSON, jsonAnswer folds a failed request and an unusable body into one
 * empty object, so a single test covers both. GetIPInfo tries the JSON service and falls back to
 * reading table rows from an HTML page. IsNetWorkOnline sends no HTTP request and waits in its own
 * event loop.
 */
#include "CNetworkUtils.h"

#include "CHttpPostRequest.h"
#include "CRequestWorker.h"
#include "CServiceSettings.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>
#include <QTimer>
#include <QUrlQuery>

using TRBase::CHttpPostRequest;
using TRBase::CServiceSettings;

namespace {

// The JSON object of the body; empty when the request failed or the body is not an object.
QJsonObject jsonAnswer(bool answered, const QByteArray& body)
{
    if (!answered)
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonObject();
    return document.object();
}

QJsonObject getJson(const QUrl& url)
{
    CHttpPostRequest request(nullptr);
    QByteArray body;
    const bool answered = request.StartGetRequestSync(url, body);
    return jsonAnswer(answered, body);
}

QString placeText(const QString& city, const QString& region, const QString& country)
{
    // The three-argument arg() substitutes in one pass, so a "%2" inside a city name is not
    // replaced in turn. An empty part keeps its comma.
    return QStringLiteral("%1, %2, %3").arg(city, region, country);
}

} // namespace

bool GetIPInfoAPI(QString& country, QString& place, double& latitude, double& longitude)
{
    CHttpPostRequest request(nullptr);
    QByteArray body;
    // This query is a POST whose body is the empty object, "{}".
    const bool answered =
        request.StartRequestSync(CServiceSettings::ServiceUrl(CServiceSettings::GeoLocationAddress, QStringLiteral("/json")),
                                 QJsonObject(), body);
    const QJsonObject answer = jsonAnswer(answered, body);
    // Tested before the first assignment, so a refusal leaves the four outputs alone. Past this
    // point a missing coordinate becomes 0.
    if (answer.isEmpty() || answer.value(QStringLiteral("status")).toString() != QLatin1String("success"))
        return false;
    country = answer.value(QStringLiteral("country")).toString();
    const QString regionName = answer.value(QStringLiteral("regionName")).toString();
    const QString city = answer.value(QStringLiteral("city")).toString();
    latitude = answer.value(QStringLiteral("lat")).toDouble(0);
    longitude = answer.value(QStringLiteral("lon")).toDouble(0);
    place = placeText(city, regionName, country);
    return true;
}

bool GetIPInfoMy(QString& country, QString& place, double& latitude, double& longitude)
{
    CHttpPostRequest request(nullptr);
    QByteArray body;
    if (!request.StartGetRequestSync(CServiceSettings::ServiceUrl(CServiceSettings::IpInfoPageAddress, QStringLiteral("/")),
                                     body))
        body.clear();

    // Splitting an empty body gives one empty line, so after a failed request the loop does not
    // run and the count stays 0.
    const QList<QByteArray> lines = body.split('\n');
    QString city, state, latitudeText, longitudeText;
    // Entry k of targets receives the value for entry k of labels, so the two arrays must keep the
    // same order. Country goes straight to the caller's variable; the others wait in locals until
    // the count is checked.
    QString* const targets[] = {&city, &country, &state, &latitudeText, &longitudeText};
    const QLatin1String labels[] = {QLatin1String("<td>City:</td>"), QLatin1String("<td>Country:</td>"),
                                    QLatin1String("<td>State:</td>"), QLatin1String("<td>Latitude:</td>"),
                                    QLatin1String("<td>Longitude:</td>")};
    int matches = 0;
    // A value stands on the line after its label, so the last line can't be a label and is not
    // examined as one.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        // Up to the first zero byte, as a C string would read it.
        const QString line = QString::fromLatin1(lines[i].constData(), int(qstrnlen(lines[i].constData(), lines[i].size())));
        for (int k = 0; k < 5; ++k) {
            if (!line.contains(labels[k]))
                continue;
            const QByteArray& next = lines[i + 1];
            *targets[k] = ParseTdValue(QString::fromLatin1(next.constData(), int(qstrnlen(next.constData(), next.size()))));
            // Each matching row adds one, a repeated label included, and its value replaces the
            // earlier one.
            ++matches;
        }
    }
    if (matches < 5)
        return false;
    latitude = latitudeText.toDouble();
    longitude = longitudeText.toDouble();
    place = placeText(city, state, country);
    return true;
}

QString ParseTdValue(const QString& line)
{
    // "<td>Paris</td>" has its first '>' at 3, so rest is "Paris</td>", close is 5 and the result
    // is "Paris". Without any '>' indexOf gives -1, and the text is taken from the start of the
    // line.
    const int open = line.indexOf(QLatin1Char('>'));
    if (open + 1 >= line.size())
        return QString();
    const QString rest = line.mid(open + 1);
    const int close = rest.indexOf(QLatin1Char('<'));
    return close < 0 ? rest : rest.left(close);
}

QString GetIP()
{
    QUrl url = CServiceSettings::ServiceUrl(CServiceSettings::PublicIpAddress, QString());
    url = TRBase::CRequestWorker::WithQueryItems(url, {{QStringLiteral("format"), QStringLiteral("json")}});
    const QJsonObject answer = getJson(url);
    return answer.value(QStringLiteral("ip")).toString();
}

namespace TRBase {

bool CNetworkUtils::GetIPInfo(QString& country, QString& place, double& latitude, double& longitude)
{
    // The page is asked only when the JSON service fails, and that failure has not touched the
    // outputs. If neither answers, the caller waits through both time limits.
    return GetIPInfoAPI(country, place, latitude, longitude) || GetIPInfoMy(country, place, latitude, longitude);
}

bool CNetworkUtils::GetIPCountryCode(QString& countryCode, QString& ip)
{
    const QJsonObject answer = getJson(CServiceSettings::ServiceUrl(CServiceSettings::IpCountryAddress, QStringLiteral("/all.json")));
    // Any non-empty object counts as success; a key it lacks gives an empty text.
    if (answer.isEmpty())
        return false;
    countryCode = answer.value(QStringLiteral("country_code")).toString();
    ip = answer.value(QStringLiteral("ip")).toString();
    return true;
}

bool CNetworkUtils::IsNetWorkOnline()
{
    QEventLoop loop;
    QTimer limit;
    bool online = false;
    bool reported = false;
    // The context object drops the callback if the look-up reports after the limit.
    QObject context;
    const int id = QHostInfo::lookupHost(CServiceSettings::Value(CServiceSettings::OnlineCheckHost), &context,
                                         [&online, &reported, &loop](const QHostInfo& info) {
                                             online = info.error() == QHostInfo::NoError;
                                             reported = true;
                                             loop.quit();
                                         });
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(CRequestWorker::kTimeoutMs);
    // A quit() before exec() has no effect, so entering the loop after an early report would wait
    // out the whole limit.
    if (!reported)
        loop.exec();
    // The limit ran out with the look-up still pending. It is cancelled, and online keeps its
    // initial false.
    if (!reported)
        QHostInfo::abortHostLookup(id);
    return online;
}

} // namespace TRBase
