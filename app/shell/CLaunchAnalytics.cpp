/*
 * Sends the usage reports of one program start. The launch reports go out on each run, while the
 * daily count depends on a marker file in the cache directory; a second marker records the newest
 * version. The new-user check uses neither marker.
 */
#include "CLaunchAnalytics.h"

#include "CFileUtils.h"
#include "CGaReportManager.h"
#include "CSystemUtils.h"

#include <QRegularExpression>
#include <QVersionNumber>

namespace {
// Its length of 10 is also the expected length of a stored date, so a new format must print as
// many characters as its pattern has.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

CLaunchAnalytics::~CLaunchAnalytics() = default;

QString CLaunchAnalytics::VersionLabel(const QString &appVersion)
{
    const QVersionNumber version = QVersionNumber::fromString(appVersion);
    return QStringLiteral("V%1.%2.%3_Linux")
        .arg(version.majorVersion())
        .arg(version.minorVersion())
        .arg(version.microVersion());
}

QString CLaunchAnalytics::DayMarkerPath(const QString &cacheDir)
{
    return cacheDir + QStringLiteral("/dua.data");
}

QString CLaunchAnalytics::VersionMarkerPath(const QString &cacheDir)
{
    return cacheDir + QStringLiteral("/version.data");
}

void CLaunchAnalytics::Run(const QString &cacheDir, const QString &appVersion, const QString &brand,
                           const QString &productName, const QDate &today)
{
    SendGaReport(QStringLiteral("Launch"), QString());
    SendVyReport(QStringLiteral("mf_show"), QStringLiteral("none"));
    const QString label = VersionLabel(appVersion);

    // A day marker of another length than a date is left alone and counts no day.
    const QString dayPath = DayMarkerPath(cacheDir);
    const QString day = TRBase::CFileUtils::ReadFileData(dayPath);
    // An empty marker counts as a new day, and so does one of 10 characters that is no date. A
    // stored day later than today, after the clock was set back, does not.
    bool newDay = day.isEmpty();
    if (day.size() == kDateFormat.size()) {
        const QDate stored = QDate::fromString(day, kDateFormat);
        newDay = !stored.isValid() || stored < today;
    }
    if (newDay) {
        // Updating the marker keeps later runs on the same day from counting again.
        TRBase::CFileUtils::WriteFileData(dayPath, today.toString(kDateFormat));
        SendGaReport(QStringLiteral("User_Count"), QStringLiteral("DAU_") + label);
    }

    // The marker keeps the newest version that has run.
    const QString versionPath = VersionMarkerPath(cacheDir);
    const QVersionNumber stored = QVersionNumber::fromString(TRBase::CFileUtils::ReadFileData(versionPath));
    if (stored.isNull() || QVersionNumber::compare(stored, QVersionNumber::fromString(appVersion)) < 0)
        TRBase::CFileUtils::WriteFileData(versionPath, appVersion);

    QString product = productName;
    // Inner spaces go too, so "My PDF" is looked up as "MyPDF".
    product.remove(QRegularExpression(QStringLiteral("\\s")));
    if (IsNewUser(brand, product))
        SendGaReport(QStringLiteral("User_Count"), QStringLiteral("New_User_") + label);
}

void CLaunchAnalytics::SendGaReport(const QString &key, const QString &label)
{
    TRBase::CGaReportManager::getInstance(nullptr)->SendGaReport(key, label, false);
}

void CLaunchAnalytics::SendVyReport(const QString &action, const QString &status)
{
    TRBase::CGaReportManager::getInstance(nullptr)->SendVyReport(action, status);
}

bool CLaunchAnalytics::IsNewUser(const QString &brand, const QString &product)
{
    return TRBase::CSystemUtils::IsNewUser(brand, product);
}
