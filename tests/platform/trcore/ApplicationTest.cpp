/*
 * Checks the static services of the running application: edition values, device id, cache folder,
 * language, skin and the member account. Edition, language and skin are process-wide, so the tests
 * that change them end by going back to kl_overseas, English and Light. The language test follows
 * a switch the whole way: it lets the event loop deliver the change, then reads translations, the
 * tooltip of an open window, number formats and the stored choice.
 */
#include "TrCoreTestSupport.h"

#include "CMemberManager.h"
#include "CSystemUtils.h"
#include "TRApplication.h"
#include "TRMainWindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QDate>
#include <QJsonDocument>
#include <QLocale>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

using trcoretest::ScopedEnv;

namespace {

// Restores the edition after a test selected another one.
struct EditionGuard {
    // The edition is static state that outlives a test. Resetting it in a destructor covers each
    // way out of the test body, including an early return from a failed ASSERT.
    ~EditionGuard() { TRApplication::InitProduct(QStringLiteral("kl"), QStringLiteral("overseas")); }
};

} // namespace

TEST(TRApplicationTest, ProductValuesOfTheEdition)
{
    ASSERT_EQ(TRApplication::s_instance, qApp);
    // The last row sets the rule for unknown keys: they read as an empty string.
    const struct {
        const char *key;
        QString expected;
    } fixed[] = {
        {"Title", QStringLiteral("TavrinPDF")},        {"BundleId", QStringLiteral("TavrinPDF")},
        {"BrandName", QStringLiteral("Kelmora")},      {"ProductName", QStringLiteral("Tavrin PDF")},
        {"ProductDomain", QStringLiteral("overseas")}, {"AppVersion", QStringLiteral("2.2.0.1")},
        {"NoSuchKey", QString()},
    };
    for (const auto &row : fixed)
        EXPECT_EQ(TRApplication::GetAppValue(QLatin1String(row.key)), row.expected) << row.key;

    // Values that depend on the build or the machine are checked for their form only, not for
    // exact text.
    EXPECT_TRUE(TRApplication::GetAppValue(QStringLiteral("FormalReport")).startsWith(QLatin1String("https://")));
    for (const char *key : {"qd", "SysVersion", "Arch"})
        EXPECT_FALSE(TRApplication::GetAppValue(QLatin1String(key)).isEmpty()) << key;
    EXPECT_FALSE(TRApplication::GetProductID().isEmpty());
    // The flag joins brand and domain with an underscore, kl and overseas giving kl_overseas, and
    // the same flag names the configuration folder below.
    EXPECT_EQ(TRApplication::GetProductFlag(), QStringLiteral("kl_overseas"));
    EXPECT_EQ(TRApplication::GetBrand(), QStringLiteral("kl"));
    EXPECT_EQ(TRApplication::ConfProductDirPath(), QStringLiteral(":/res/conf/kl_overseas"));
    EXPECT_FALSE(TRApplication::IsPellamProduct());
    EXPECT_EQ(TRApplication::AppDirPath(), QCoreApplication::applicationDirPath());
}

TEST(TRApplicationTest, DeviceIdIsTheBaseServicesKeyedIdAndStable)
{
    const QString pcid = TRApplication::GetAppValue(QStringLiteral("PCID"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(pcid).hasMatch()) << pcid.toStdString();
    // The same device file as the new-user check of the launch analytics.
    EXPECT_EQ(pcid, TRBase::CSystemUtils::GetPCID(QStringLiteral("Kelmora"), QStringLiteral("TavrinPDF")));
    // Reading again after the direct GetPCID call shows that neither call replaced the stored id
    // with a new one.
    EXPECT_EQ(TRApplication::GetAppValue(QStringLiteral("PCID")), pcid);
}

TEST(TRApplicationTest, UnknownEditionLeavesEmptyValues)
{
    EditionGuard guard;
    // A failed call is not without effect: the flag already reads zz_nowhere and the old title is
    // gone. That is why the guard above is needed even though the edition was refused.
    EXPECT_FALSE(TRApplication::InitProduct(QStringLiteral("zz"), QStringLiteral("nowhere")));
    EXPECT_TRUE(TRApplication::GetAppValue(QStringLiteral("Title")).isEmpty());
    EXPECT_EQ(TRApplication::GetProductFlag(), QStringLiteral("zz_nowhere"));
    // The brand is matched without regard to case and kept in lower case, so KL is accepted and
    // reads back as kl.
    EXPECT_TRUE(TRApplication::InitProduct(QStringLiteral("KL"), QStringLiteral("overseas")));
    EXPECT_EQ(TRApplication::GetBrand(), QStringLiteral("kl"));
    EXPECT_EQ(TRApplication::GetAppValue(QStringLiteral("Title")), QStringLiteral("TavrinPDF"));
}

TEST(TRApplicationTest, CacheFolderIsMadePerUser)
{
    const QString sandbox = trcoretest::SandboxPath();
    {
        // The variable names the cache folder itself, with no TavrinPDF added to it. Asking for
        // the path also creates the folder, parents included.
        const QString override = sandbox + QStringLiteral("/elsewhere/cache");
        ScopedEnv env("TAVRIN_CACHE_DIR", override.toLocal8Bit());
        EXPECT_EQ(TRApplication::AppCacheDirPath(), override);
        EXPECT_TRUE(QDir(override).exists());
    }
    {
        ScopedEnv env("TAVRIN_CACHE_DIR", QByteArray());
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                 + QStringLiteral("/TavrinPDF");
        // Makes sure that the default location lies in the sandbox before the call below creates a
        // folder there.
        EXPECT_TRUE(expected.startsWith(sandbox));
        EXPECT_EQ(TRApplication::AppCacheDirPath(), expected);
        EXPECT_TRUE(QDir(expected).exists());
    }
}

TEST(TRApplicationTest, LanguagesLoadTranslationsAndReachWindows)
{
    const QStringList languages = TRApplication::AvailableLanguages();
    EXPECT_TRUE(languages.contains(QStringLiteral("English")));
    EXPECT_TRUE(languages.contains(QStringLiteral("German")));
    // The map leads from the name a language has for itself to the name that SetCurrentLanguage
    // takes: Deutsch gives German.
    EXPECT_EQ(TRApplication::LanguageMap().value(QStringLiteral("Deutsch")).toString(), QStringLiteral("German"));
    EXPECT_FALSE(TRApplication::SetCurrentLanguage(QStringLiteral("Klingon")));

    // The window is built before the switch, so its tooltip can turn German only if an existing
    // window updates its texts.
    TRMainWindow window;
    auto *menu = window.findChild<QPushButton *>(QStringLiteral("menu_button"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->toolTip(), QStringLiteral("Menu"));

    ASSERT_TRUE(TRApplication::SetCurrentLanguage(QStringLiteral("German")));
    // Qt passes a language change on to widgets as posted events. Without this call the tooltip
    // could still read Menu.
    QCoreApplication::processEvents();
    EXPECT_EQ(TRApplication::CurrentLanguage(), QStringLiteral("German"));
    EXPECT_EQ(QCoreApplication::translate("QObject", "Failed to Open"), QStringLiteral("Öffnen fehlgeschlagen"));
    EXPECT_EQ(QCoreApplication::translate("QObject", "Compress PDF"), QStringLiteral("PDF komprimieren"));
    EXPECT_EQ(menu->toolTip(), QStringLiteral("Menü"));
    // Numbers and dates read in German too (the test runs in the C locale).
    if (QLocale::system().language() != QLocale::German) {
        // A QLocale built without arguments takes the process default, so these checks show that
        // the switch changed that default and not only the texts.
        EXPECT_EQ(QLocale().toString(15089), QStringLiteral("15.089"));
        EXPECT_EQ(QLocale().toString(QDate(2026, 3, 1), QLocale::ShortFormat), QStringLiteral("01.03.26"));
    }

    // The choice is remembered for the next run.
    QFile choices(TRApplication::AppCacheDirPath() + QStringLiteral("/setting/appearance.json"));
    // The file is read while the application is still running, so the choice has to be written at
    // the switch and not at exit.
    ASSERT_TRUE(choices.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(choices.readAll()).object().value(QStringLiteral("language")).toString(),
              QStringLiteral("German"));

    // The source texts are English, so each one now translates to itself. This also puts the
    // language back for the tests that follow.
    ASSERT_TRUE(TRApplication::SetCurrentLanguage(QStringLiteral("English")));
    QCoreApplication::processEvents();
    EXPECT_EQ(QCoreApplication::translate("QObject", "Failed to Open"), QStringLiteral("Failed to Open"));
    EXPECT_EQ(menu->toolTip(), QStringLiteral("Menu"));
    // English texts leave the number and date formats to the system: a French desktop keeps French
    // ones. Only the C locale, which has no real language, is replaced by English.
    EXPECT_EQ(QLocale().language(), QLocale::system().language() == QLocale::C ? QLocale::English
                                                                                : QLocale::system().language());
}

TEST(TRApplicationTest, SkinNamesAndFolders)
{
    // The skin name keeps its capital letter while its resource folder is in lower case, so Dark
    // leads to skin/dark.
    TRApplication::SetCurrentSkin(QStringLiteral("Dark"));
    EXPECT_EQ(TRApplication::CurrentSkin(), QStringLiteral("Dark"));
    EXPECT_EQ(TRApplication::SkinResouresPath(), QStringLiteral(":/res/skin/dark/resoures"));
    EXPECT_EQ(qApp->styleSheet(), TRApplication::SkinStyleSheet(QStringLiteral("dark")));

    TRApplication::SetCurrentSkin(QStringLiteral("Light"));
    EXPECT_EQ(TRApplication::SkinResouresPath(), QStringLiteral(":/res/skin/light/resoures"));
    EXPECT_EQ(qApp->styleSheet(), TRApplication::SkinStyleSheet(QStringLiteral("light")));

    // Names are exact; anything else follows the desktop.
    const QString desktop = TRBase::CSystemUtils::IsDarkTheme() ? QStringLiteral("dark") : QStringLiteral("light");
    // Even dark, the valid folder name, is not a skin name. The four inputs all read back as Auto,
    // and only the folder shows what Auto resolved to.
    for (const char *name : {"Auto", "dark", "", "Purple"}) {
        TRApplication::SetCurrentSkin(QLatin1String(name));
        EXPECT_EQ(TRApplication::CurrentSkin(), QStringLiteral("Auto")) << name;
        EXPECT_EQ(TRApplication::CurrentSkinFolder(), desktop) << name;
    }
    // The desktop theme has not changed in the meantime, so resolving Auto again must give the
    // same folder.
    TRApplication::OnThemeChanged();
    EXPECT_EQ(TRApplication::CurrentSkinFolder(), desktop);
    TRApplication::SetCurrentSkin(QStringLiteral("Light"));
}

TEST(TRApplicationTest, MemberAccountHasNoMember)
{
    CMemberManager *member = CMemberManager::getInstance(nullptr);
    ASSERT_NE(member, nullptr);
    // The account object is shared: a second request returns the same pointer and not a new
    // object.
    EXPECT_EQ(CMemberManager::getInstance(nullptr), member);
    EXPECT_TRUE(member->GetMemberEmail().isEmpty());
    EXPECT_FALSE(member->IsLogin());
}
