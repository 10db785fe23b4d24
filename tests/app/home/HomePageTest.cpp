/*
 * Drives the start page as a user would and checks what it shows and signals: tool cards with
 * their NEW badges, open and create buttons, the recents panel and the incognito view. Badge
 * marks, the incognito setting and the recents list belong to the whole process rather than to one
 * page, so several pages are built side by side to see a change in one reach the others. For the
 * same reason the fixture resets this state before and after each test. The last two tests look at
 * painted pixels and save pictures in both skins.
 */
#include "CFileListView.h"
#include "CSettingManager.h"
#include "CToolItem.h"
#include "HomePage.h"
#include "RecentListTestSupport.h"
#include "RecentPage.h"
#include "TRApplication.h"
#include "TRCheckBox.h"
#include "TRMessageBox.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

using hometest::RecentEntry;

namespace {

class HomePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Presets the answer for prompt dialogs during a test; TearDown puts -1 back.
        TRPromptDialog::SetTestAnswer(0);
        TRCheckBox::SetMarked(QStringLiteral("new_batch"), false);
        TRCheckBox::SetMarked(QStringLiteral("new_compress"), false);
        CSettingManager::getInstance()->SetPrivateEnable(false);
        // Lets work queued by the incognito change run first, so that the recents are emptied
        // afterwards and stay empty for the test.
        QCoreApplication::processEvents();
        CRecentManager::getInstance()->RemoveAllRecentItem();
    }

    void TearDown() override
    {
        TRPromptDialog::SetTestAnswer(-1);
        CSettingManager::getInstance()->SetPrivateEnable(false);
        QCoreApplication::processEvents();
        CRecentManager::getInstance()->RemoveAllRecentItem();
    }

    // One flag per card, in card order. The card is asked through IsNewVisible because some pages
    // here are never shown, and QWidget::isVisible is false for every child of a hidden window.
    static QVector<bool> Badges(const HomePage &page)
    {
        QVector<bool> shown;
        for (const CToolItem *tool : page.ui().tools)
            shown << tool->IsNewVisible();
        return shown;
    }

    hometest::RecentFixture m_fixture;
};

TEST_F(HomePageTest, NewBadgesFollowTheRememberedMarks)
{
    HomePage first;
    // Cards 1 and 2 carry a badge, as their marks new_batch and new_compress were cleared in
    // SetUp.
    EXPECT_EQ(Badges(first), QVector<bool>({false, true, true, false, false, false, false}));
    QSignalSpy tool(&first, &HomePage::SignalClickedTool);
    first.ui().tools.at(2)->click();
    ASSERT_EQ(tool.count(), 1);
    EXPECT_EQ(tool.at(0).at(0).toInt(), 2);
    // One click does three things: it reports the index, stores the mark and hides the badge. The
    // mark of the other card must stay unset.
    EXPECT_TRUE(TRCheckBox::IsMarked(QStringLiteral("new_compress")));
    EXPECT_FALSE(TRCheckBox::IsMarked(QStringLiteral("new_batch")));
    EXPECT_EQ(Badges(first), QVector<bool>({false, true, false, false, false, false, false}));

    // A new window shows the badge only where the mark is still unset.
    HomePage second;
    EXPECT_EQ(Badges(second), QVector<bool>({false, true, false, false, false, false, false}));
    second.ui().tools.at(1)->click();
    HomePage third;
    // Both marks are set by now, one through each earlier page, so a third page starts with no
    // badge at all.
    EXPECT_EQ(Badges(third), QVector<bool>(7, false));
}

TEST_F(HomePageTest, CardsButtonsAndTexts)
{
    HomePage page;
    QSignalSpy tool(&page, &HomePage::SignalClickedTool);
    QSignalSpy open(&page, &HomePage::SignalClickedOpen);
    QSignalSpy create(&page, &HomePage::SignalCreateBlankPDF);
    // Cards 1 and 2 are left out because a click on them stores a mark, and the marks are checked
    // below to be still unset.
    for (int index : {0, 3, 4, 5, 6})
        page.ui().tools.at(index)->click();
    // Editing and page organising have no module in the document tab yet: their cards are
    // off and say why; the others report their index.
    ASSERT_EQ(tool.count(), 3);
    QList<int> indexes;
    for (const QList<QVariant> &args : tool)
        indexes << args.at(0).toInt();
    // Cards 0 and 5 are disabled and their clicks give no signal, so five clicks leave three
    // reports.
    EXPECT_EQ(indexes, QList<int>({3, 4, 6}));
    for (int i = 0; i < 7; ++i) {
        const bool off = i == 0 || i == 5;
        EXPECT_EQ(page.ui().tools.at(i)->isEnabled(), !off) << i;
        EXPECT_EQ(page.ui().tools.at(i)->toolTip().contains(QStringLiteral("not available")), off) << i;
    }
    EXPECT_FALSE(TRCheckBox::IsMarked(QStringLiteral("new_batch")));
    EXPECT_FALSE(TRCheckBox::IsMarked(QStringLiteral("new_compress")));

    page.ui().buttonOpen->click();
    page.ui().recentPage->ui().buttonOpen->click();
    page.ui().buttonCreate->click();
    // The page's own button and the one in the recents panel lead to the same signal, hence two.
    EXPECT_EQ(open.count(), 2);
    EXPECT_EQ(create.count(), 1);

    // Position in both lists is the card's index. All cards share one object name, so the label
    // inside, which has a name of its own, tells them apart.
    const QStringList names = {"tool_edit", "tool_batch", "tool_comp", "tool_create",
                               "tool_print", "tool_organize", "tool_encrypt"};
    const QStringList titles = {"Edit PDF", "Batch Process", "Compress PDF", "Create PDF",
                                "Print PDF", "Organize PDFs", "Encrypt PDF"};
    for (int i = 0; i < 7; ++i) {
        const CToolItem *card = page.ui().tools.at(i);
        EXPECT_EQ(card->index(), i);
        EXPECT_EQ(card->size(), QSize(232, 110));
        EXPECT_EQ(card->objectName(), QStringLiteral("button_tool"));
        EXPECT_NE(card->findChild<QLabel *>(names.at(i)), nullptr) << names.at(i).toStdString();
        EXPECT_EQ(card->title(), titles.at(i));
        EXPECT_FALSE(card->description().isEmpty());
    }
    EXPECT_EQ(page.ui().buttonOpen->text(), QStringLiteral("Open PDF"));
    EXPECT_EQ(page.ui().labelTools->text(), QStringLiteral("Popular Tools"));

    // A language change sets every text again, down to the cards and the recents panel.
    page.ui().labelTools->clear();
    page.ui().labelPrivateTitle->clear();
    page.ui().tools.at(6)->SetItemText(QString(), QString());
    page.ui().recentPage->ui().labelTitle->clear();
    QEvent change(QEvent::LanguageChange);
    // The language itself has not changed. The texts were blanked first, so they can only be right
    // again if the event set them.
    QCoreApplication::sendEvent(&page, &change);
    QCoreApplication::sendEvent(page.ui().recentPage, &change);
    EXPECT_EQ(page.ui().labelTools->text(), QStringLiteral("Popular Tools"));
    EXPECT_EQ(page.ui().labelPrivateTitle->text(), QStringLiteral("You've gone Incognito"));
    EXPECT_EQ(page.ui().tools.at(6)->title(), QStringLiteral("Encrypt PDF"));
    EXPECT_EQ(page.ui().recentPage->ui().labelTitle->text(), QStringLiteral("Recents"));
}

TEST_F(HomePageTest, IncognitoSwitchesEveryStartPage)
{
    QVector<RecentEntry> entries;
    // The last number falls from 100 to 89, which puts doc0 at the head of the list.
    for (int i = 0; i < 12; ++i)
        entries.push_back({QStringLiteral("doc%1").arg(i), false, 0, 100 - i});
    m_fixture.Load(entries);
    HomePage one;
    HomePage two;
    // Index 1 is the normal view with the recents, index 0 the incognito view.
    EXPECT_EQ(one.ui().stackedWidget->currentIndex(), 1);

    one.ui().recentPage->ui().buttonPrivate->click();
    EXPECT_TRUE(CSettingManager::getInstance()->IsPrivateEnable());
    QCoreApplication::processEvents();
    EXPECT_EQ(one.ui().stackedWidget->currentIndex(), 0);
    EXPECT_EQ(two.ui().stackedWidget->currentIndex(), 0);
    // Ten of the twelve loaded entries come back, although the panel is hidden at this moment.
    EXPECT_EQ(hometest::Names(two.GetRecentFileList()),
              QStringList({"doc0", "doc1", "doc2", "doc3", "doc4", "doc5", "doc6", "doc7", "doc8", "doc9"}))
        << "the hidden list still answers";

    // Incognito was switched on from the first page and is left from the second; both must follow
    // either way.
    two.ui().buttonClose->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(one.ui().stackedWidget->currentIndex(), 1);
    EXPECT_EQ(one.GetRecentFileList().size(), 10);

    // A path the shell drops leaves every panel.
    one.RemoveRecentRecord(m_fixture.Doc("doc0"));
    // The record was removed through page one, and page two no longer lists it.
    EXPECT_EQ(hometest::Names(two.GetRecentFileList()).first(), QStringLiteral("doc1"));
}

TEST_F(HomePageTest, OpenRequestsReachTheShellWithItsAnswer)
{
    m_fixture.Load({{"doc"}});
    HomePage page;
    page.resize(1000, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    int calls = 0;
    // The answer travels back through the nRet reference, so the handler has to run directly,
    // before the emitting code goes on; a lambda connected without a receiver object does.
    QObject::connect(&page, &HomePage::SignalOpenFile, [&](int &nRet, const QVariantMap &map, bool tips) {
        ++calls;
        EXPECT_TRUE(tips);
        EXPECT_EQ(map.value("fileName").toString(), QStringLiteral("doc"));
        // A value the page takes as a failure already dealt with by the shell, so the entry must
        // not be dropped from the list.
        nRet = 100;
    });
    CFileListView *view = page.ui().recentPage->ui().listView;
    const QRect rect = view->visualRect(view->model()->index(0, 0));
    // The point is taken from the top left of the first row, which has a real position only after
    // the page has been shown and laid out.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.topLeft() + QPoint(80, 28));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(page.GetRecentFileList().size(), 1) << "an answered failure keeps the entry";
}

// The title's painted text ends before the NEW badge, however long the (translated) title.
TEST_F(HomePageTest, CardTitlesStayClearOfTheNewBadge)
{
    HomePage page; // the start page's title rules
    page.resize(1180, 860);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    for (const char *title : {"Stapelverarbeitung", "PDF komprimieren", "Batch Process", "Edit PDF"}) {
        for (const bool badge : {true, false}) {
            SCOPED_TRACE(std::string(title) + (badge ? " with badge" : ""));
            // The page's own container is the parent, so the card falls under the same style rules
            // as the real cards. It is destroyed at the end of each round, before the page, and so
            // leaves its parent in time.
            CToolItem card(QStringLiteral("tool_batch"), page.ui().tools.first()->parentWidget());
            card.SetItemText(QString::fromUtf8(title), QStringLiteral("Batch convert PDFs"));
            card.SetNewVisible(badge);
            card.show();
            // Applies the layout now instead of at a later event, so the label has its final size
            // before it is painted.
            card.layout()->activate();
            QLabel *label = card.titleLabel();
            // The label's own painting only: its text on a clear image.
            QImage text(label->size(), QImage::Format_ARGB32);
            text.fill(Qt::transparent);
            label->render(&text, QPoint(), QRegion(), QWidget::DrawChildren);
            // Finds the rightmost column with any paint in it; -1 means that nothing was painted.
            int right = -1;
            for (int y = 0; y < text.height(); ++y)
                for (int x = 0; x < text.width(); ++x)
                    if (qAlpha(text.pixel(x, y)) > 0)
                        right = std::max(right, x);
            ASSERT_GE(right, 0) << "the title paints something";
            // The column is counted from the label's left edge, so it is moved into card
            // coordinates before it is compared with the badge.
            const int textRight = label->mapTo(&card, QPoint(right, 0)).x();
            // Without a badge the text may run up to 16 pixels from the card's edge: on a card 232
            // wide that is 216.
            const int limit = badge ? card.badgeLabel()->geometry().left() : card.width() - 16;
            EXPECT_LT(textRight, limit);
            // The German titles are set a little smaller and show whole, not cut.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(QString::fromUtf8(title)), label->contentsRect().width());
            // A long title may shrink to fit, but not below 11 pixels.
            EXPECT_GE(label->font().pixelSize(), 11);
            EXPECT_EQ(card.title(), QString::fromUtf8(title));
            EXPECT_EQ(label->toolTip(), QString::fromUtf8(title));
        }
    }
}

TEST_F(HomePageTest, Screenshots)
{
    // The times are set relative to now, so rows dated by age look the same whenever the test
    // runs.
    const int now = int(QDateTime::currentSecsSinceEpoch());
    QVector<RecentEntry> entries = {
        {"Annual report 2026", true, now - 60, now - 86400 * 3},
        {"Contract draft", false, 0, now - 300},
        {"Locked statement", false, 0, now - 7200, true},
        {"A very long document name that has to be elided in the middle of the row", false, 0, now - 86400},
        {"Slides", false, 0, now - 86400 * 40},
    };
    // Two of the five entries get no thumbnail, so the pictures show rows of both kinds.
    m_fixture.Load(entries);
    m_fixture.Thumb("Annual report 2026", QColor("#4A7BD0"));
    m_fixture.Thumb("Contract draft", QColor("#E8E2D0"));
    m_fixture.Thumb("Slides", QColor("#D05A4A"));
    const QString dir = QStringLiteral(TAVRIN_TEST_OUTPUT);
    QDir().mkpath(dir);
    const QString before = TRApplication::CurrentSkin();
    for (const char *skin : {"Light", "Dark"}) {
        // The skin is set before the page is built. With two skins and two modes this gives four
        // files, such as home-light-list.png.
        TRApplication::SetCurrentSkin(QString::fromLatin1(skin));
        for (const char *mode : {"list", "grid"}) {
            HomePage page;
            page.resize(1180, 860);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            if (QByteArray(mode) == "grid")
                page.ui().recentPage->ui().buttonIcon->click();
            QTest::qWait(50);
            const QImage shot = page.grab().toImage();
            EXPECT_TRUE(shot.save(dir + QStringLiteral("/home-%1-%2.png").arg(QString::fromLatin1(skin).toLower(),
                                                                            QString::fromLatin1(mode))));
        }
    }
    // The German cards, whose long titles meet the NEW badges.
    const QString language = TRApplication::CurrentLanguage();
    ASSERT_TRUE(TRApplication::SetCurrentLanguage(QStringLiteral("German")));
    for (const char *skin : {"Light", "Dark"}) {
        TRApplication::SetCurrentSkin(QString::fromLatin1(skin));
        HomePage page;
        page.resize(1180, 860);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        QTest::qWait(50);
        EXPECT_TRUE(page.grab().toImage().save(
            dir + QStringLiteral("/home-%1-german.png").arg(QString::fromLatin1(skin).toLower())));
    }
    TRApplication::SetCurrentLanguage(language);
    TRApplication::SetCurrentSkin(before);
}

} // namespace
