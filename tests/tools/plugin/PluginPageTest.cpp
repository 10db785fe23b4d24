// The plugin folder, its programs and the job signature.
#include "PluginPage.h"

#include "CServiceSettings.h"
#include "CSystemUtils.h"
#include "TRApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

using TRBase::CServiceSettings;

// Checks which paths PluginPage derives for the plugin folder, its java and its jar, and how it
// signs a job's text. Paths depend on the product chosen with TRApplication::InitProduct, and
// signatures on the key in CServiceSettings. Both are state of the whole process, so a test that
// changes one puts it back before it ends.
TEST(PluginPage, FolderLiesInTheUsersDataFolderAndTheProgramsInIt)
{
    const QString dir = PluginPage::GetPdfToolDir();
    // The sandbox of the test program: never the real user's data.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_FALSE(data.isEmpty());
    EXPECT_TRUE(dir.startsWith(data + QLatin1Char('/'))) << dir.toStdString();
    EXPECT_TRUE(dir.endsWith(QStringLiteral("/tools/pdf_tool/"))) << dir.toStdString();
    EXPECT_EQ(PluginPage::GetJavaPath(), dir + QStringLiteral("jdk-17_x64/bin/java"));
    EXPECT_EQ(PluginPage::GetJarPath(), dir + QStringLiteral("pdf_tool.jar"));
}

TEST(PluginPage, PartnerEditionKeepsThePluginBesideTheProgram)
{
    ASSERT_TRUE(TRApplication::InitProduct(QStringLiteral("pl"), QStringLiteral("test")));
    const QString dir = PluginPage::GetPdfToolDir();
    // The folder was read while the partner product was active. Going back to the pair that main()
    // set up keeps later tests in the user's data folder.
    TRApplication::InitProduct(QStringLiteral("kl"), QStringLiteral("overseas"));
    EXPECT_EQ(dir, TRApplication::AppDirPath() + QStringLiteral("/tools/pdf_tool/"));
}

TEST(PluginPage, SignatureIsTheDigestOfTheTextBetweenTwoKeys)
{
    const QString key = CServiceSettings::Value(CServiceSettings::PluginSignKey);
    const QByteArray out = QByteArray("/home/u/report.docx").toBase64();
    const QString sign = PluginPage::GetSignString(out);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(sign).hasMatch()) << sign.toStdString();
    // Rebuilds the signature by hand: MD5 over key, Base64 text and key again, which gives the 32
    // hex digits matched above.
    EXPECT_EQ(sign, TRBase::CSystemUtils::GetStringMd5(key + QString::fromLatin1(out) + key));
    EXPECT_EQ(sign, PluginPage::GetSignString(out));
    EXPECT_NE(sign, PluginPage::GetSignString(QByteArray("/home/u/report(1).docx").toBase64()));
    // Only the text up to a zero byte counts.
    EXPECT_EQ(PluginPage::GetSignString(out + QByteArray("\0tail", 5)), sign);

    // The key is a setting: another key gives another signature.
    CServiceSettings::SetValue(CServiceSettings::PluginSignKey, QStringLiteral("Other0Key1Other2Key3"));
    EXPECT_NE(PluginPage::GetSignString(out), sign);
    // A null value brings back the key the test began with, as the next line proves.
    CServiceSettings::SetValue(CServiceSettings::PluginSignKey, QString());
    EXPECT_EQ(PluginPage::GetSignString(out), sign);
}
