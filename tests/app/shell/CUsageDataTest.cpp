/*
 * Checks when the two usage channels, analytics and the usage log, may send, and what is said when
 * they may not. Values come from the edition's deployment file, then from the user's, and sit in
 * CServiceSettings, which the whole test process shares. Refusal gives an empty string for a
 * channel that may send and a reason otherwise, and Apply carries the outcome to a report manager.
 * Tests set up the values they need, and TearDown resets them.
 */
#include "AppTestSupport.h"
#include "CGaReportManager.h"
#include "CServiceSettings.h"
#include "CSettingManager.h"
#include "CUsageData.h"
#include "TestProduct.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using TRBase::CServiceSettings;

namespace {

const QString kPlaceholders = QStringLiteral("the built-in placeholder services are in force");
const QString kNotHttps = QStringLiteral("the service address is neither https nor on this machine");
const QString kOff = QStringLiteral("turned off in the settings");

class UsageDataTest : public ::testing::Test
{
protected:
    // The values are static, so a test's own identities would otherwise reach the next one.
    void TearDown() override { CServiceSettings::ResetAll(); }

    QString Write(const QByteArray &bytes)
    {
        // The counter rises before it is used, so the first file is deployment-1.json and a second
        // call in the same test does not overwrite it.
        const QString path = m_dir.path() + QStringLiteral("/deployment-%1.json").arg(++m_files);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Identities of our own for both channels.
    static void OwnIdentities()
    {
        // GaCollectAddress is left at its built-in value: that address does not count as a
        // placeholder that blocks analytics.
        CServiceSettings::SetValue(CServiceSettings::GaMeasurementId, QStringLiteral("G-OWN"));
        CServiceSettings::SetValue(CServiceSettings::GaApiSecret, QStringLiteral("own-secret"));
        CServiceSettings::SetValue(CServiceSettings::UsageLogAddress, QStringLiteral("https://log.example.org/usage"));
        CServiceSettings::SetValue(CServiceSettings::UsageLogSignKey, QStringLiteral("own-key"));
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

} // namespace

// The edition's compiled-in file is read, and what it holds are the placeholders.
TEST_F(UsageDataTest, TheEditionDeploymentHoldsThePlaceholders)
{
    ASSERT_TRUE(QFile::exists(CUsageData::EditionDeploymentPath())) << CUsageData::EditionDeploymentPath().toStdString();
    ASSERT_TRUE(CServiceSettings::LoadDeploymentFile(CUsageData::EditionDeploymentPath()));
    for (int key = 0; key < CServiceSettings::KeyCount; ++key)
        EXPECT_TRUE(CServiceSettings::IsBuiltIn(CServiceSettings::Key(key)))
            << CServiceSettings::KeyName(CServiceSettings::Key(key)).toStdString();
    EXPECT_EQ(CUsageData::Refusal(CUsageData::Analytics, true), kPlaceholders);
    EXPECT_EQ(CUsageData::Refusal(CUsageData::UsageLog, true), kPlaceholders);
    EXPECT_EQ(CUsageData::Summary(true), QStringLiteral("usage data not sent: ") + kPlaceholders);
}

TEST_F(UsageDataTest, TheUserFileGoesOverTheEditionsAndARefusedOneIsNotUsed)
{
    const QString edition = Write(R"({"GaMeasurementId": "G-EDITION", "GaApiSecret": "edition-secret"})");
    // The user's file names the secret alone, so the measurement id of the edition stays in force
    // under it.
    CUsageData::LoadDeployment(edition, Write(R"({"GaApiSecret": "user-secret"})"));
    EXPECT_EQ(CServiceSettings::Value(CServiceSettings::GaMeasurementId), "G-EDITION");
    EXPECT_EQ(CServiceSettings::Value(CServiceSettings::GaApiSecret), "user-secret");

    CServiceSettings::ResetAll();
    // The number 1 where a string belongs refuses the file as a whole, so its well-formed secret
    // is not taken either.
    CUsageData::LoadDeployment(edition, Write(R"({"GaApiSecret": "user-secret", "UsageLogSignKey": 1})"));
    EXPECT_EQ(CServiceSettings::Value(CServiceSettings::GaApiSecret), "edition-secret");

    CServiceSettings::ResetAll();
    CUsageData::LoadDeployment(edition, m_dir.path() + QStringLiteral("/absent.json"));
    EXPECT_EQ(CServiceSettings::Value(CServiceSettings::GaApiSecret), "edition-secret");
}

TEST_F(UsageDataTest, TheUserFileLiesInTheConfigurationFolder)
{
    // GenericConfigLocation names no application, so the folder TavrinPDF has to be added to it.
    EXPECT_EQ(CUsageData::UserDeploymentPath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/TavrinPDF/deployment.json"));
}

// Each channel goes only with identities of its own, and the device id in clear text only to
// this machine.
TEST_F(UsageDataTest, AChannelSendsOnlyWithItsOwnIdentityToASafeAddress)
{
    const struct
    {
        const char *name;
        // A case changes this one key on top of the test's own identities, so the column for the
        // other channel shows that it is not touched.
        CServiceSettings::Key key;
        QString value; // empty: the built-in value again
        // Empty means that the channel may send. Loopback hosts may use plain http;
        // 127.0.0.1.example.org merely begins like one and is refused, so the whole host counts.
        QString analytics;
        QString usageLog;
    } cases[] = {
        {"own identities", CServiceSettings::GaCollectAddress, QString(), QString(), QString()},
        {"built-in measurement id", CServiceSettings::GaMeasurementId, QString(), kPlaceholders, QString()},
        {"built-in secret", CServiceSettings::GaApiSecret, QString(), kPlaceholders, QString()},
        {"built-in log address", CServiceSettings::UsageLogAddress, QString(), QString(), kPlaceholders},
        {"built-in signing key", CServiceSettings::UsageLogSignKey, QString(), QString(), kPlaceholders},
        {"plain http", CServiceSettings::GaCollectAddress, "http://collect.example.org", kNotHttps, QString()},
        {"http to loopback", CServiceSettings::GaCollectAddress, "http://127.0.0.1:8080", QString(), QString()},
        {"http to loopback v6", CServiceSettings::UsageLogAddress, "http://[::1]:8080/log", QString(), QString()},
        {"http to localhost", CServiceSettings::UsageLogAddress, "http://localhost/log", QString(), QString()},
        {"http to a look-alike", CServiceSettings::UsageLogAddress, "http://127.0.0.1.example.org/log", QString(),
         kNotHttps},
        {"other scheme", CServiceSettings::UsageLogAddress, "ftp://log.example.org/usage", QString(), kNotHttps},
        {"no host", CServiceSettings::UsageLogAddress, "https:///usage", QString(), kNotHttps},
        {"not an address", CServiceSettings::UsageLogAddress, "log.example.org", QString(), kNotHttps},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CServiceSettings::ResetAll();
        OwnIdentities();
        CServiceSettings::SetValue(c.key, c.value);
        EXPECT_EQ(CUsageData::Refusal(CUsageData::Analytics, true), c.analytics);
        EXPECT_EQ(CUsageData::Refusal(CUsageData::UsageLog, true), c.usageLog);
        // The switch goes before the other reasons: even a case with a placeholder or a bad
        // address reports kOff.
        EXPECT_EQ(CUsageData::Refusal(CUsageData::Analytics, false), kOff);
        EXPECT_EQ(CUsageData::Refusal(CUsageData::UsageLog, false), kOff);
    }
}

TEST_F(UsageDataTest, ApplySwitchesTheChannelsAndSaysWhereTheyGo)
{
    TRBase::CGaReportManager reports(nullptr);
    OwnIdentities();
    CUsageData::Apply(&reports, true);
    EXPECT_TRUE(reports.IsGaEnabled());
    EXPECT_TRUE(reports.IsVyEnabled());
    // Names the hosts alone; the scheme and the path of the log address are left out.
    EXPECT_EQ(CUsageData::Summary(true), "usage data: analytics to www.google-analytics.com; usage log to log.example.org");

    CUsageData::Apply(&reports, false);
    EXPECT_FALSE(reports.IsGaEnabled());
    EXPECT_FALSE(reports.IsVyEnabled());
    EXPECT_EQ(CUsageData::Summary(false), QStringLiteral("usage data not sent: ") + kOff);

    // An empty value brings the built-in key back, which stops the usage log alone and leaves
    // analytics on.
    CServiceSettings::SetValue(CServiceSettings::UsageLogSignKey, QString());
    CUsageData::Apply(&reports, true);
    EXPECT_TRUE(reports.IsGaEnabled());
    EXPECT_FALSE(reports.IsVyEnabled());
    EXPECT_EQ(CUsageData::Summary(true),
              QStringLiteral("usage data: analytics to www.google-analytics.com; usage log not sent: ") + kPlaceholders);
}

TEST_F(UsageDataTest, TheSettingIsOnUnlessTurnedOff)
{
    CSettingManager *store = CSettingManager::getInstance();
    // The store is a singleton shared with other tests, so its map is copied here and put back at
    // the end.
    const QVariantMap kept = store->m_mapGeneral;
    EXPECT_TRUE(store->m_mapGeneral.value(QStringLiteral("Usage_Data")).toBool()) << "the edition's default";
    store->m_mapGeneral.remove(QStringLiteral("Usage_Data"));
    EXPECT_TRUE(CUsageData::IsSettingOn());
    store->m_mapGeneral.insert(QStringLiteral("Usage_Data"), false);
    EXPECT_FALSE(CUsageData::IsSettingOn());
    // A QVariant with the text "false" converts to the bool false, so a value stored as text turns
    // the setting off too.
    store->m_mapGeneral.insert(QStringLiteral("Usage_Data"), QStringLiteral("false"));
    EXPECT_FALSE(CUsageData::IsSettingOn());
    store->m_mapGeneral = kept;
}

TEST_F(UsageDataTest, ABrandWithoutAnalyticsSendsOnlyTheUsageLog)
{
    // With identities in place the refusal below can come from the product alone, and the usage
    // log may still send under that same product.
    OwnIdentities();
    const apptest::ScopedTestProduct product;
    EXPECT_FALSE(CUsageData::HasAnalytics());
    EXPECT_EQ(CUsageData::Refusal(CUsageData::Analytics, true), "not used by this product");
    EXPECT_EQ(CUsageData::Refusal(CUsageData::UsageLog, true), QString());
}
