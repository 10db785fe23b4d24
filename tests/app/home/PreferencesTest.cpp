/*
 * Runs the preferences dialog against the program's real settings store and checks what reaches
 * the store and its file. A test puts known maps into the store, opens a SettingOption, acts on
 * its widgets and closes it, then compares the maps in memory and the ini file with what it
 * expects. The store is shared by the whole process, so the fixture keeps the maps it found and
 * writes them back. Other tests cover the tabs, the language and skin handed back to the caller,
 * and the look in both skins.
 */
#include "BlankOption.h"
#include "CSettingManager.h"
#include "CVTabWidget.h"
#include "DisplayOption.h"
#include "GeneralOption.h"
#include "HomeTestSupport.h"
#include "MenuOption.h"
#include "SettingOption.h"

#include "TRApplication.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using Map = QMap<QString, QVariant>;

QString SettingFile()
{
    return TRApplication::AppCacheDirPath() + QStringLiteral("/setting/setting.ini");
}

// The maps of every page as the dialog would apply them now.
struct Shown
{
    // The dialog must hold a page of each type, since the results are used without a check. The
    // search covers all descendants, so it also finds the MenuOption page that no tab shows.
    explicit Shown(const SettingOption &dialog)
        : general(dialog.findChild<GeneralOption *>()->GetOption()),
          display(dialog.findChild<DisplayOption *>()->GetOption()),
          blank(dialog.findChild<BlankOption *>()->GetOption()),
          menu(dialog.findChild<MenuOption *>()->GetOption())
    {
    }
    bool operator==(const Shown &o) const
    {
        return general == o.general && display == o.display && blank == o.blank && menu == o.menu;
    }
    Map general, display, blank, menu;
};

// TearDown relies on the order used in SetUp: general, display, blank. UpdateSettingOption after
// the maps are restored brings the file back in line with them.
class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = CSettingManager::getInstance();
        saved = {store->m_mapGeneral, store->m_mapDisplay, store->m_mapBlank};
    }

    void TearDown() override
    {
        store->m_mapGeneral = saved[0];
        store->m_mapDisplay = saved[1];
        store->m_mapBlank = saved[2];
        store->UpdateSettingOption();
    }

    void StoreValues(const Map &general, const Map &display, const Map &blank)
    {
        // Replaces each map as a whole, so a key left out of the argument is really missing from
        // the store and not left over from before.
        store->m_mapGeneral = general;
        store->m_mapDisplay = display;
        store->m_mapBlank = blank;
        store->UpdateSettingOption();
    }

    // Runs the dialog modally; `act` runs once it is on screen and must close it.
    static int Run(SettingOption &dialog, const std::function<void()> &act)
    {
        // The timer is set before exec() but can fire only once exec() runs its event loop, when
        // the dialog is already being shown. The dialog is the context object of both timers, so
        // they end with it.
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            act();
        });
        // Keeps a dialog that act left open from blocking the run. The result -1 is neither
        // Accepted nor Rejected, so the caller's check fails as well.
        QTimer::singleShot(10000, &dialog, [&] {
            ADD_FAILURE() << "the dialog did not close";
            dialog.done(-1);
        });
        return dialog.exec();
    }

    static QPushButton *Button(const SettingOption &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    CSettingManager *store = nullptr;
    QList<Map> saved;
};

// Not in the form the dialog writes: three general keys are missing, and Display/Page_View belongs
// to the display map.
const Map kGeneral{{"Default_Viewer", true}, {"Quit_Close", true}, {"Restore_View", false},
                   {"Display/Page_View", -2.0f}};
// Page_Layout is text here and must come back as a number.
const Map kDisplay{{"Page_View", 150.0f}, {"Page_Layout", "3"}, {"Page_Cursor", 1}};
// The name has spaces around it and the orientation is 2, to show what the dialog tidies; -1
// selects the custom size.
const Map kBlank{{"File_Name", " Memo "}, {"Page_Count", 3}, {"Page_Fixed_Size", -1},
                 {"Page_Custom_Size", QSize(100, 200)}, {"Page_Orientation", 2}};

} // namespace

TEST_F(PreferencesTest, ApplyAtOnceStoresEveryKeyWithTheValueItShows)
{
    StoreValues(kGeneral, kDisplay, kBlank);
    SettingOption dialog;
    // Nothing is edited before OK, so every difference below comes from loading the values into
    // the widgets and reading them back.
    EXPECT_EQ(Run(dialog, [&] { Button(dialog, "button_ok")->click(); }), QDialog::Accepted);

    // Return_Home, Convert_Open and Usage_Data were missing and are now false; General's copy
    // of a Display key is gone.
    EXPECT_EQ(store->m_mapGeneral, (Map{{"Default_Viewer", true}, {"Return_Home", false}, {"Quit_Close", true},
                                        {"Restore_View", false}, {"Convert_Open", false}, {"Usage_Data", false}}));
    EXPECT_EQ(store->m_mapDisplay, (Map{{"Page_View", 150.0f}, {"Page_Layout", 3}, {"Page_Cursor", 1}}));
    // The name is trimmed, orientation 2 becomes 1, and the custom size with its index -1 comes
    // through unchanged.
    EXPECT_EQ(store->m_mapBlank, (Map{{"File_Name", "Memo"}, {"Page_Count", 3}, {"Page_Fixed_Size", -1},
                                      {"Page_Custom_Size", QSize(100, 200)}, {"Page_Orientation", 1}}));

    const QSettings file(SettingFile(), QSettings::IniFormat);
    // General keys stand in the file without a prefix, while the other maps use Display/ and
    // Blank/. A general key called Display/Page_View would therefore spell the same path as the
    // display map's own Page_View.
    EXPECT_EQ(file.value("Return_Home").toString(), "false");
    EXPECT_EQ(file.value("Quit_Close").toString(), "true");
    EXPECT_EQ(file.value("Display/Page_Layout").toInt(), 3);
    EXPECT_EQ(file.value("Blank/File_Name").toString(), "Memo");
    EXPECT_EQ(file.value("Blank/Page_Custom_Size").toSize(), QSize(100, 200));
    EXPECT_EQ(file.value("Blank/Page_Orientation").toInt(), 1);
}

TEST_F(PreferencesTest, ChangesThatAreNotAppliedReachNothing)
{
    struct Case
    {
        const char *how;
        std::function<void(SettingOption &)> reject;
    };
    const Case cases[] = {
        {"Cancel", [](SettingOption &d) { Button(d, "button_cancel")->click(); }},
        {"Escape", [](SettingOption &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"title bar", [](SettingOption &d) { Button(d, "close_button")->click(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        StoreValues(kGeneral, kDisplay, kBlank);
        // The raw bytes are kept, so even a rewrite with equal values in another form would be
        // noticed.
        const QByteArray before = hometest::ReadAll(SettingFile());
        const QList<Map> stored{store->m_mapGeneral, store->m_mapDisplay, store->m_mapBlank};
        SettingOption dialog;
        const Shown shown(dialog);
        const int result = Run(dialog, [&] {
            for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
                box->click();
            for (QComboBox *box : dialog.findChildren<QComboBox *>())
                box->setCurrentIndex(box->count() - 1);
            // 7 serves as a file name and as a number, so the same text suits every edit field.
            for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
                edit->setText(QStringLiteral("7"));
            // Proves that the edits took hold; without this the checks after closing could pass
            // with nothing changed. A failure here leaves the lambda before the dialog is closed,
            // and the guard in Run ends it.
            ASSERT_FALSE(Shown(dialog) == shown);
            c.reject(dialog);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ((QList<Map>{store->m_mapGeneral, store->m_mapDisplay, store->m_mapBlank}), stored);
        EXPECT_EQ(hometest::ReadAll(SettingFile()), before);

        // A second dialog is filled from the store afresh, so rejected edits must not have
        // survived anywhere between the two.
        SettingOption next;
        EXPECT_TRUE(Shown(next) == shown) << "the next showing shows the stored values again";
    }
}

TEST_F(PreferencesTest, TabsShowTheirPagesAndQuickAccessIsNeverShown)
{
    SettingOption dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *stack = dialog.findChild<QStackedWidget *>();
    auto *strip = dialog.findChild<CVTabWidget *>();
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->size(), QSize(188, 416));
    // Children are returned in the order they were added, which is the order of the tabs.
    const QList<QAbstractButton *> tabs = strip->findChildren<QAbstractButton *>();
    ASSERT_EQ(tabs.size(), 3);
    // On opening, no tab is marked as checked, although the general page is already in front.
    for (const QAbstractButton *tab : tabs)
        EXPECT_FALSE(tab->isChecked());
    ASSERT_EQ(stack->count(), 3);
    EXPECT_EQ(stack->currentWidget(), dialog.findChild<GeneralOption *>());

    // Goes from the last tab to the first: the general page is showing at the start, so a click on
    // its tab would prove nothing until another page has been opened.
    QTest::mouseClick(tabs.at(2), Qt::LeftButton);
    EXPECT_EQ(stack->currentWidget(), dialog.findChild<BlankOption *>());
    QTest::mouseClick(tabs.at(1), Qt::LeftButton);
    EXPECT_EQ(stack->currentWidget(), dialog.findChild<DisplayOption *>());
    QTest::mouseClick(tabs.at(0), Qt::LeftButton);
    EXPECT_EQ(stack->currentWidget(), dialog.findChild<GeneralOption *>());

    auto *menu = dialog.findChild<MenuOption *>();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
    // The page lives in the dialog without being in the stack, so no tab can reach it, yet its
    // values still take part in what is applied.
    EXPECT_EQ(stack->indexOf(menu), -1);
    // What the store reports is what Apply hands back.
    EXPECT_EQ(menu->GetOption(), (Map{{"EditPdf", true}, {"PdfConverter", true}, {"Convert2Pdf", true}}));

    // Fixed size: the title bar's 700 pixels and the 1-pixel frame.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_GE(dialog.width(), 702);
}

TEST_F(PreferencesTest, LanguageAndAppearanceGoBackToTheCaller)
{
    // Display name to stored name. The map sorts by key, so Deutsch is row 0 and English row 1.
    Map languages{{"Deutsch", "German"}, {"English", "English"}};
    {
        SettingOption dialog;
        dialog.SetLanguageMap({{"language", "German"}, {"skin", "Dark"}}, languages, 0);
        EXPECT_EQ(dialog.GetSelectLangauge(), "German");
        EXPECT_EQ(dialog.GetSelectSkin(), "Dark");
    }
    SettingOption dialog;
    dialog.SetLanguageMap({}, languages, 0);
    // With no language given, the choice falls on row 0.
    EXPECT_EQ(dialog.GetSelectLangauge(), "German") << "the first language in key order";
    const int result = Run(dialog, [&] {
        dialog.findChild<GeneralOption *>()->findChild<QComboBox *>()->setCurrentIndex(1);
        // The skin buttons share one object name and are told apart by position; the second one
        // selects Light.
        QTest::mouseClick(dialog.findChildren<QPushButton *>(QStringLiteral("button_option")).at(1), Qt::LeftButton);
        Button(dialog, "button_ok")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The choices are read after the dialog has closed, as a caller would do it.
    EXPECT_EQ(dialog.GetSelectLangauge(), "English");
    EXPECT_EQ(dialog.GetSelectSkin(), "Light");
}

TEST_F(PreferencesTest, ScreenshotsOfBothSkins)
{
    const QString dir = QStringLiteral(TAVRIN_TEST_OUTPUT);
    QDir().mkpath(dir);
    const QString before = TRApplication::CurrentSkin();
    Map languages = TRApplication::LanguageMap();
    for (const char *skin : {"Light", "Dark"}) {
        SCOPED_TRACE(skin);
        TRApplication::SetCurrentSkin(QString::fromLatin1(skin));
        SettingOption dialog;
        dialog.SetLanguageMap({{"language", "English"}, {"skin", skin}}, languages, 0);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (const int tab : {0, 1, 2}) {
            QTest::mouseClick(dialog.findChild<CVTabWidget *>()->findChildren<QAbstractButton *>().at(tab),
                              Qt::LeftButton);
            // Gives the page time to settle after the tab click before the picture is taken.
            QTest::qWait(400);
            const QImage shot = dialog.grab().toImage();
            // Two skins and three tabs give six files, from preferences_light_0.png to
            // preferences_dark_2.png.
            const QString name = QStringLiteral("/preferences_%1_%2.png").arg(QString::fromLatin1(skin).toLower()).arg(tab);
            EXPECT_TRUE(shot.save(dir + name));
            // The skin paints the dialog: its background is not the same in both.
            const QColor corner = shot.pixelColor(shot.width() - 20, shot.height() / 2);
            // Samples one pixel near the right edge at half height. Lightness runs from 0 to 255,
            // so above 128 must mean the Light skin and anything else the Dark one.
            EXPECT_EQ(corner.lightness() > 128, QByteArray(skin) == "Light") << corner.name().toStdString();
        }
    }
    TRApplication::SetCurrentSkin(before);
}
