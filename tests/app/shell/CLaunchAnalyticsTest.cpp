/*
 * Runs the launch reporting against marker files in temporary folders and compares both what would
 * be sent and what the files hold afterwards. RecordingLaunch overrides the two sending methods
 * and the new-user question, so reports of both channels end up in one list, in order, and the
 * answer is set by the test. A case writes its markers first, calls Run with a fixed day, and then
 * reads the markers back.
 */
#include "AppTestSupport.h"
#include "CLaunchAnalytics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class RecordingLaunch : public CLaunchAnalytics
{
public:
    QStringList sent;
    bool newUser = false;
    QString askedBrand;
    QString askedProduct;

protected:
    void SendGaReport(const QString &key, const QString &label) override { sent << key + QLatin1Char('|') + label; }
    void SendVyReport(const QString &action, const QString &status) override
    {
        sent << QStringLiteral("vy:") + action + QLatin1Char('|') + status;
    }
    bool IsNewUser(const QString &brand, const QString &product) override
    {
        askedBrand = brand;
        askedProduct = product;
        return newUser;
    }
};

// A file that cannot be opened reads as the same word that WriteMarker takes for no file, so the
// table uses one spelling for both directions.
QString ReadMarker(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// Returns void because ASSERT needs it; a failure ends this helper but not the calling test.
void WriteMarker(const QString &path, const QString &text)
{
    if (text == QLatin1String("<missing>"))
        return;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Passed to Run in place of the clock, so it has to agree with the "2026-12-15" in the table.
const QDate kToday(2026, 12, 15);
const QString kLaunch = QStringLiteral("Launch|");
const QString kVy = QStringLiteral("vy:mf_show|none");
const QString kDau = QStringLiteral("User_Count|DAU_V2.2.0_Linux");

TEST(LaunchAnalytics, VersionLabel)
{
    // Three numbers come out in all five cases: missing ones become 0, as in 2.2 to V2.2.0, a
    // fourth is cut, and text that is no number gives 0.0.0.
    const struct
    {
        const char *version;
        const char *label;
    } cases[] = {
        {"2.2.0.1", "V2.2.0_Linux"}, {"2.2", "V2.2.0_Linux"}, {"10.0.3", "V10.0.3_Linux"},
        {"", "V0.0.0_Linux"},        {"x", "V0.0.0_Linux"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CLaunchAnalytics::VersionLabel(QString::fromLatin1(c.version)), QString::fromLatin1(c.label))
            << c.version;
}

TEST(LaunchAnalytics, DayAndVersionMarkers)
{
    const struct
    {
        const char *name;
        // An empty marker counts as a new day like a missing file, while "2024-1-5" with its 8
        // characters neither counts nor gets rewritten.
        QString day;     // before; "<missing>" for no file
        // Handled apart from the day: with the clock set back the day stays, yet 2.1.9 becomes
        // 2.2.0.1. Versions compare by number, so 2.10.0 stays because 10 is above 2, though as
        // text it would sort lower.
        QString version; // before
        bool daily;
        QString dayAfter;
        QString versionAfter;
    } cases[] = {
        {"first run", QStringLiteral("<missing>"), QStringLiteral("<missing>"), true, QStringLiteral("2026-12-15"),
         QStringLiteral("2.2.0.1")},
        {"same day", QStringLiteral("2026-12-15"), QStringLiteral("2.2.0.1"), false, QStringLiteral("2026-12-15"),
         QStringLiteral("2.2.0.1")},
        {"next day", QStringLiteral("2026-12-14"), QStringLiteral("2.2.0.1"), true, QStringLiteral("2026-12-15"),
         QStringLiteral("2.2.0.1")},
        {"empty marker", QString(), QString(), true, QStringLiteral("2026-12-15"), QStringLiteral("2.2.0.1")},
        // Ten characters that are no date count as long ago; another length is left alone.
        {"ten chars no date", QStringLiteral("abcdefghij"), QStringLiteral("junk"), true, QStringLiteral("2026-12-15"),
         QStringLiteral("2.2.0.1")},
        {"short date", QStringLiteral("2024-1-5"), QStringLiteral("2.2.0.1"), false, QStringLiteral("2024-1-5"),
         QStringLiteral("2.2.0.1")},
        // A clock set back sends nothing until the stored day has passed.
        {"clock set back", QStringLiteral("2027-01-02"), QStringLiteral("2.1.9"), false,
         QStringLiteral("2027-01-02"), QStringLiteral("2.2.0.1")},
        // An older version after a newer one leaves the newer.
        {"older version", QStringLiteral("2026-12-15"), QStringLiteral("2.10.0"), false,
         QStringLiteral("2026-12-15"), QStringLiteral("2.10.0")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir(apptest::SandboxPath() + QStringLiteral("/launch-XXXXXX"));
        ASSERT_TRUE(dir.isValid());
        WriteMarker(CLaunchAnalytics::DayMarkerPath(dir.path()), c.day);
        WriteMarker(CLaunchAnalytics::VersionMarkerPath(dir.path()), c.version);

        RecordingLaunch launch;
        launch.Run(dir.path(), QStringLiteral("2.2.0.1"), QStringLiteral("Kelmora"), QStringLiteral("Tavrin PDF"),
                   kToday);
        QStringList expected{kLaunch, kVy};
        if (c.daily)
            expected << kDau;
        EXPECT_EQ(launch.sent, expected);
        EXPECT_EQ(ReadMarker(CLaunchAnalytics::DayMarkerPath(dir.path())), c.dayAfter);
        EXPECT_EQ(ReadMarker(CLaunchAnalytics::VersionMarkerPath(dir.path())), c.versionAfter);
    }
}

TEST(LaunchAnalytics, NewUserIsReportedOnceAskedWithoutBlanks)
{
    QTemporaryDir dir(apptest::SandboxPath() + QStringLiteral("/launch-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    RecordingLaunch launch;
    launch.newUser = true;
    launch.Run(dir.path(), QStringLiteral("2.2.0.1"), QStringLiteral("Kelmora"), QStringLiteral("Tavrin\tPDF X"),
               kToday);
    EXPECT_EQ(launch.sent, (QStringList{kLaunch, kVy, kDau, QStringLiteral("User_Count|New_User_V2.2.0_Linux")}));
    EXPECT_EQ(launch.askedBrand, QStringLiteral("Kelmora"));
    // The tab and the space are both taken out of the product name before the question is asked.
    EXPECT_EQ(launch.askedProduct, QStringLiteral("TavrinPDFX"));
}

TEST(LaunchAnalytics, UnwritableDayMarkerCountsEveryLaunch)
{
    QTemporaryDir dir(apptest::SandboxPath() + QStringLiteral("/launch-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // Run makes no folders here, so the marker cannot be kept, and the second run on the same day
    // finds none and counts again.
    const QString missing = dir.path() + QStringLiteral("/no/such/folder");
    for (int run = 0; run < 2; ++run) {
        RecordingLaunch launch;
        launch.Run(missing, QStringLiteral("2.2.0.1"), QStringLiteral("Kelmora"), QStringLiteral("Tavrin PDF"), kToday);
        EXPECT_EQ(launch.sent, (QStringList{kLaunch, kVy, kDau}));
    }
}

} // namespace
