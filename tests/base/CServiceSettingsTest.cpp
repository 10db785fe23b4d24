// Service addresses and identities: built-in values, deployment files.
#include "CServiceSettings.h"

#include "TestSandbox.h"

#include <QTemporaryDir>
#include <QUrl>

using TRBase::CServiceSettings;
using namespace trbase_test;

namespace {

// Settings are process-wide static state, so each test ends by resetting them.
// KeysHaveDistinctNamesAndStartBuiltIn expects built-in values at its start and would fail if an
// earlier test left a loaded file behind.
class ServiceSettingsTest : public ::testing::Test
{
protected:
    void TearDown() override { CServiceSettings::ResetAll(); }

    // The counter goes up before it is used, so the first file is deployment-1.json. A test can
    // write several files without one replacing another.
    QString write(const QByteArray& bytes)
    {
        const QString path = mDir.path() + QStringLiteral("/deployment-%1.json").arg(++mFiles);
        writeFile(path, bytes);
        return path;
    }

    QTemporaryDir mDir;
    int mFiles = 0;
};

// Keys whose value is a full URL. OnlineCheckHost is left out because it is a bare host name and
// gets its own check. A new address key must be added here by hand to come under the https check.
QList<CServiceSettings::Key> addressKeys()
{
    return {CServiceSettings::GaCollectAddress, CServiceSettings::UsageLogAddress, CServiceSettings::GeoLocationAddress,
            CServiceSettings::IpInfoPageAddress, CServiceSettings::PublicIpAddress, CServiceSettings::IpCountryAddress};
}

} // namespace

// No built-in service is reached over plain http.
TEST_F(ServiceSettingsTest, EveryBuiltInAddressIsHttps)
{
    for (CServiceSettings::Key key : addressKeys()) {
        // Strict mode turns a malformed address into an invalid, empty URL, so the checks below
        // fail instead of passing on a text that Qt repaired.
        const QUrl url(CServiceSettings::DefaultValue(key), QUrl::StrictMode);
        EXPECT_EQ(url.scheme(), "https") << CServiceSettings::KeyName(key).toStdString();
        EXPECT_FALSE(url.host().isEmpty()) << CServiceSettings::KeyName(key).toStdString();
    }
    // Having no colon rules out both a scheme and a port.
    EXPECT_FALSE(CServiceSettings::DefaultValue(CServiceSettings::OnlineCheckHost).contains(':'));
}

TEST_F(ServiceSettingsTest, KeysHaveDistinctNamesAndStartBuiltIn)
{
    QStringList names;
    // The loop needs the keys to be numbered from 0 without gaps, with KeyCount one past the last.
    for (int key = 0; key < CServiceSettings::KeyCount; ++key) {
        const auto k = CServiceSettings::Key(key);
        names << CServiceSettings::KeyName(k);
        EXPECT_TRUE(CServiceSettings::IsBuiltIn(k)) << names.last().toStdString();
    }
    // removeDuplicates returns how many entries it took out, so 0 means that no two keys share a
    // name.
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_FALSE(names.contains(QString()));
    // KeyCount used as a key is out of range: it gets an empty name and does not count as built
    // in.
    EXPECT_TRUE(CServiceSettings::KeyName(CServiceSettings::KeyCount).isEmpty());
    EXPECT_FALSE(CServiceSettings::IsBuiltIn(CServiceSettings::KeyCount));

    CServiceSettings::SetValue(CServiceSettings::GaApiSecret, QStringLiteral("other"));
    EXPECT_FALSE(CServiceSettings::IsBuiltIn(CServiceSettings::GaApiSecret));
    // Set to the built-in text, it still is the built-in value.
    CServiceSettings::SetValue(CServiceSettings::GaApiSecret, CServiceSettings::DefaultValue(CServiceSettings::GaApiSecret));
    EXPECT_TRUE(CServiceSettings::IsBuiltIn(CServiceSettings::GaApiSecret));
}

TEST_F(ServiceSettingsTest, DeploymentFileSetsTheKeysItNames)
{
    // The number under "Unknown" does not spoil the file, because no key has that name. Under a
    // known key a number refuses the whole file, as the next test shows.
    ASSERT_TRUE(CServiceSettings::LoadDeploymentFile(write(R"({
        "GaMeasurementId": "G-OWN",
        "UsageLogAddress": "https://log.example.org/usage",
        "UsageLogSignKey": "",
        "Unknown": 5,
        "gamesurementid": "case matters"
    })")));
    EXPECT_EQ(CServiceSettings::Value(CServiceSettings::GaMeasurementId), "G-OWN");
    EXPECT_EQ(CServiceSettings::Value(CServiceSettings::UsageLogAddress), "https://log.example.org/usage");
    // An empty text and keys it does not name keep what they had.
    EXPECT_TRUE(CServiceSettings::IsBuiltIn(CServiceSettings::UsageLogSignKey));
    EXPECT_TRUE(CServiceSettings::IsBuiltIn(CServiceSettings::GaApiSecret));

    // A second file goes over the first.
    ASSERT_TRUE(CServiceSettings::LoadDeploymentFile(write(R"({"GaMeasurementId": "G-LATER"})")));
    EXPECT_EQ(CServiceSettings::Value(CServiceSettings::GaMeasurementId), "G-LATER");
    // The second file does not name this key, so the first file's value stays and does not fall
    // back to the built-in one.
    EXPECT_EQ(CServiceSettings::Value(CServiceSettings::UsageLogAddress), "https://log.example.org/usage");
}

// A file that is not wholly right changes nothing: half of it could pair one service's
// address with the identity of another.
TEST_F(ServiceSettingsTest, RefusedDeploymentFileChangesNothing)
{
    const QByteArray tooLong = QByteArray(CServiceSettings::kMaxValueLength + 1, 'a');
    // The padding alone is as long as the whole file may be, so the text around it takes the file
    // over the limit. It is well-formed JSON, which leaves size as the reason to refuse it.
    const QByteArray oversized = "{\"GaApiSecret\": \"x\", \"pad\": \"" +
                                 QByteArray(int(CServiceSettings::kMaxDeploymentFileBytes), ' ') + "\"}";
    // The cases that are JSON objects put an acceptable GaApiSecret before the fault. A loader
    // that applied keys while reading would leave "x" behind and fail the IsBuiltIn check.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "GaApiSecret=x"},
        {"cut short", R"({"GaApiSecret": "x", "UsageLogSignKey": ")"},
        {"an array", R"([{"GaApiSecret": "x"}])"},
        {"a number value", R"({"GaApiSecret": "x", "UsageLogSignKey": 7})"},
        {"an object value", R"({"GaApiSecret": "x", "UsageLogSignKey": {"a": "b"}})"},
        {"an overlong value", "{\"GaApiSecret\": \"x\", \"UsageLogSignKey\": \"" + tooLong + "\"}"},
        {"an oversized file", oversized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CServiceSettings::LoadDeploymentFile(write(c.bytes)));
        EXPECT_TRUE(CServiceSettings::IsBuiltIn(CServiceSettings::GaApiSecret));
        EXPECT_TRUE(CServiceSettings::IsBuiltIn(CServiceSettings::UsageLogSignKey));
    }
    EXPECT_FALSE(CServiceSettings::LoadDeploymentFile(mDir.path() + QStringLiteral("/absent.json")));
    // A folder in place of a file is refused like a missing file.
    EXPECT_FALSE(CServiceSettings::LoadDeploymentFile(mDir.path()));
}

// The plugin checks every job's signature with the same key: 20 ASCII letters and digits.
TEST_F(ServiceSettingsTest, PluginSignKeyIsTwentyLettersAndDigits)
{
    const QString key = CServiceSettings::DefaultValue(CServiceSettings::PluginSignKey);
    EXPECT_EQ(key.size(), 20);
    for (const QChar c : key)
        EXPECT_TRUE(c.unicode() < 128 && c.isLetterOrNumber()) << c.unicode();
    EXPECT_EQ(CServiceSettings::KeyName(CServiceSettings::PluginSignKey), "PluginSignKey");
    ASSERT_TRUE(CServiceSettings::LoadDeploymentFile(write(R"({"PluginSignKey": "Own0Key1Own2Key3Own4"})")));
    EXPECT_EQ(CServiceSettings::Value(CServiceSettings::PluginSignKey), "Own0Key1Own2Key3Own4");
}
