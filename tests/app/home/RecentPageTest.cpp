/*
 * Drives the page of recent documents the way a user would, with mouse clicks, menus and buttons,
 * and compares what it shows with the store and the disk. A test loads entries, builds and shows
 * the page, acts on the list view and then lets the event loop run, because the page handles part
 * of its work on a later turn. The store is a process-wide singleton and the prompts take their
 * answers from static test values, so both are reset around every test. Opening a document is left
 * to whoever is connected to SignalOpenFile, a part the tests play themselves.
 */
#include "CFileListDelegate.h"
#include "CFileListModel.h"
#include "CFileListView.h"
#include "CRenameBox.h"
#include "RecentListTestSupport.h"
#include "RecentPage.h"
#include "TRMessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

using hometest::RecentEntry;

namespace {

// Receives the URLs the desktop services would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by its name through the meta-object system, so it must remain a
    // slot called "open" that takes a QUrl.
    void open(const QUrl &url) { urls << url; }
};

// Counts the dialogs made over a widget: every prompt is a child of the view.
class DialogCounter : public QObject
{
public:
    // The counter is not made a child of the watched object, so it does not count itself. Qt drops
    // the filter when the counter is destroyed.
    explicit DialogCounter(QObject *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The event can arrive while the child is still being constructed, so nothing beyond
        // isWidgetType() is asked of it. One prompt may add more than one widget, so the count is
        // compared with a measured value and not with 1.
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent *>(event)->child()->isWidgetType())
            ++count;
        // Watches without consuming, so the view still gets its events.
        return false;
    }
};

class RecentPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With an answer set in advance, a prompt returns without anybody pressing a button.
        TRPromptDialog::SetTestAnswer(0);
        CRecentManager::getInstance()->RemoveAllRecentItem();
    }

    void TearDown() override
    {
        // The page goes first, so it is no longer there to react when the store is emptied below.
        m_page.reset();
        TRPromptDialog::SetTestAnswer(-1);
        CRenameBox::ClearTestAnswer();
        CRecentManager::getInstance()->RemoveAllRecentItem();
    }

    void Make(const QVector<RecentEntry> &entries)
    {
        // The entries must be in the store before the page is built. A test may call this again to
        // start over, in which case the new page replaces the old one.
        m_fixture.Load(entries);
        m_page = std::make_unique<RecentPage>();
        m_page->resize(800, 600);
        m_page->show();
        // Clicks are aimed at rectangles taken from the view, which are reliable once the window
        // is shown and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        QCoreApplication::processEvents();
    }

    CFileListView *View() const { return m_page->ui().listView; }

    QStringList Shown() const { return hometest::Names(m_page->GetRecentFileList()); }

    QModelIndex Row(const QString &name) const
    {
        // The tooltip role carries the entry's name. Without a match the index is invalid, its
        // rectangle is too, and Click reports it as a failure.
        const QAbstractItemModel *model = View()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(Qt::ToolTipRole).toString() == name)
                return model->index(row, 0);
        return QModelIndex();
    }

    // A left click at an offset inside an entry's rectangle, then the event loop's next turn.
    void Click(const QString &name, const std::function<QPoint(const QRect &)> &where)
    {
        const QRect rect = View()->visualRect(Row(name));
        ASSERT_TRUE(rect.isValid()) << name.toStdString();
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, where(rect));
        // The second round gives a turn to work that handling the click has itself put off.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Far enough to the left to miss the two buttons of a row, which the tests click at 62 and 30
    // pixels from the right edge.
    static QPoint OnName(const QRect &rect) { return QPoint(rect.left() + 80, rect.top() + 28); }

    // Runs code that may open the view's menu: records the visible action texts as the menu
    // is about to show, triggers the chosen one and closes the menu.
    QStringList WithMenu(const std::function<void()> &open, const QString &choose = QString())
    {
        QStringList shown;
        bool seen = false;
        QMenu *menu = View()->contextMenu();
        // The texts are collected when the menu is about to show, after the view has adapted it to
        // the entry.
        const QMetaObject::Connection connection = QObject::connect(menu, &QMenu::aboutToShow, [&] {
            seen = true;
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->isVisible() && !action->isSeparator())
                    shown << action->text();
                if (action->text() == choose)
                    chosen = action;
            }
            // Queued before the action is triggered, so the menu will close whatever the action
            // does. Without it a menu run with exec() would block open() for good.
            QTimer::singleShot(0, menu, &QMenu::hide);
            if (chosen)
                chosen->trigger();
        });
        open();
        // The lambda refers to local variables, while the menu lives on with the view, so the
        // connection must not outlast this call.
        QObject::disconnect(connection);
        QCoreApplication::processEvents();
        // Tells a menu that did not open from one that opened with no visible action.
        if (!seen)
            shown << QStringLiteral("<no menu>");
        return shown;
    }

    // Declared before the page and so destroyed after it.
    hometest::RecentFixture m_fixture;
    std::unique_ptr<RecentPage> m_page;
};

TEST_F(RecentPageTest, EmptyStateUntilAFirstDocument)
{
    Make({});
    const UIRecentPage &ui = m_page->ui();
    // Index 0 of the stack is the empty state, index 1 the list.
    EXPECT_EQ(ui.stackedWidget->currentIndex(), 0);
    for (QPushButton *button : {ui.buttonList, ui.buttonIcon, ui.buttonClear})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(ui.buttonPrivate->isEnabled());
    EXPECT_TRUE(m_page->GetRecentFileList().isEmpty());

    hometest::WriteAll(m_fixture.Doc("first"), "x");
    // Goes to the store directly, so the page has to learn of the new entry by itself.
    CRecentManager::getInstance()->AddRecentItem(m_fixture.Doc("first"), {});
    EXPECT_EQ(ui.stackedWidget->currentIndex(), 0) << "the count arrives on the next turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.stackedWidget->currentIndex(), 1);
    for (QPushButton *button : {ui.buttonList, ui.buttonIcon, ui.buttonClear})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_EQ(Shown(), QStringList({"first"}));
}

TEST_F(RecentPageTest, TenPathsPinnedFirstAndPinningMovesToTheTop)
{
    QVector<RecentEntry> entries;
    // Falling open times make doc0 the newest. There are 15 entries for a list of ten, and doc12
    // would not be among them by time.
    for (int i = 0; i < 15; ++i)
        entries.push_back({QStringLiteral("doc%1").arg(i), false, 0, 1000 - i});
    entries[12].pin = true;
    entries[12].pinTime = 50;
    Make(entries);
    // The pinned entry takes one of the ten places, so the unpinned ones end at doc8 and doc9
    // drops out.
    EXPECT_EQ(Shown(), QStringList({"doc12", "doc0", "doc1", "doc2", "doc3", "doc4", "doc5", "doc6", "doc7", "doc8"}));

    // The pin button of a row: pinning moves it to the top at once, unpinning back.
    Click("doc5", [](const QRect &r) { return QPoint(r.right() - 62, r.top() + 28); });
    // Pinning stamps the current time, which is later than doc12's 50, and the latest pin comes
    // first.
    EXPECT_EQ(Shown().first(), QStringLiteral("doc5"));
    EXPECT_EQ(Shown().at(1), QStringLiteral("doc12"));
    Click("doc5", [](const QRect &r) { return QPoint(r.right() - 62, r.top() + 28); });
    // Once unpinned, doc5 is ordered by its open time of 995 again, between doc4 and doc6.
    EXPECT_EQ(Shown(), QStringList({"doc12", "doc0", "doc1", "doc2", "doc3", "doc4", "doc5", "doc6", "doc7", "doc8"}));
}

TEST_F(RecentPageTest, OpeningFollowsTheShellsAnswer)
{
    // The answers 0 and 100 keep the entry, while 1 removes it. So does having no listener, which
    // means the page must not take an untouched result for success.
    const struct
    {
        const char *what;
        bool answered;
        int answer;
        bool kept;
    } cases[] = {
        {"nobody answers", false, 0, false},
        {"opened", true, 0, true},
        {"already answered", true, 100, true},
        {"failed", true, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Builds a new page each time, because a round may have dropped the entry and the last
        // round's listener must be gone.
        Make({{"doc"}, {"other"}});
        QVariantMap received;
        int calls = 0;
        if (c.answered)
            QObject::connect(m_page.get(), &RecentPage::SignalOpenFile,
                             [&](int &nRet, const QVariantMap &map, bool) {
                                 ++calls;
                                 received = map;
                                 // Writing the answer through the reference works because the slot
                                 // runs directly, before the emitting code goes on.
                                 nRet = c.answer;
                             });
        Click("doc", OnName);
        EXPECT_EQ(calls, c.answered ? 1 : 0);
        if (c.answered) {
            EXPECT_EQ(received.value("path").toString(), m_fixture.Doc("doc"));
            EXPECT_TRUE(received.contains("pageIndex")) << "the whole entry goes to the shell";
        }
        EXPECT_EQ(Shown().contains("doc"), c.kept);
        EXPECT_EQ(CRecentManager::getInstance()->GetRecentCount(), c.kept ? 2 : 1);
        // A failed opening costs the record, not the document.
        EXPECT_TRUE(QFile::exists(m_fixture.Doc("doc")));
    }
}

TEST_F(RecentPageTest, AMissingFileIsReportedOnceAndDropped)
{
    // The last flag leaves "gone" without a file on disk while its entry stays in the store.
    Make({{"gone", false, 0, 0, false, true}, {"here"}});
    int opened = 0;
    QObject::connect(m_page.get(), &RecentPage::SignalOpenFile, [&](int &nRet, const QVariantMap &, bool) {
        ++opened;
        nRet = 0;
    });
    // What one prompt over the view counts.
    int perDialog = 0;
    {
        // Measures a prompt over the same parent the page uses. The scope ends the counter before
        // the real one starts.
        DialogCounter calibrate(View());
        TRMessageBox(true, View(), QString(), QString(), QString(), QString(), QString(), QString()).exec();
        perDialog = calibrate.count;
    }
    ASSERT_GT(perDialog, 0);
    DialogCounter dialogs(View());
    Click("gone", OnName);
    EXPECT_EQ(dialogs.count, perDialog);
    // The file is checked before the signal is sent, so the listener never hears of it.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Shown(), QStringList({"here"}));
    const QStringList texts = TRPromptDialog::LastPromptTexts();
    // Stops the test before at() would reach past the end of the list.
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts.at(1), QStringLiteral("Failed to Open"));
    EXPECT_EQ(texts.at(2), QStringLiteral("The file might have been moved, damaged, or deleted."));

    // The same check guards pinning, renaming and the folder.
    for (const char *action : {"Pin", "Rename", "Open File Location"}) {
        SCOPED_TRACE(action);
        // The entries are loaded again for each action, since the one before has dropped "gone".
        Make({{"gone", false, 0, 0, false, true}, {"here"}});
        DialogCounter counter(View());
        const QModelIndex index = Row("gone");
        WithMenu([&] { View()->PopupMenu(QCursor::pos(), index); }, QString::fromLatin1(action));
        EXPECT_EQ(counter.count, perDialog);
        EXPECT_EQ(Shown(), QStringList({"here"}));
    }
}

TEST_F(RecentPageTest, ContextMenu)
{
    Make({{"pinned", true, 10, 5}, {"plain", false, 0, 9}});
    const QStringList pinnedMenu =
        WithMenu([&] { View()->PopupMenu(QCursor::pos(), Row("pinned")); });
    // WithMenu leaves out separators and hidden actions, so these are the five texts a user would
    // see. The second one follows the pin state.
    EXPECT_EQ(pinnedMenu, QStringList({"Open", "Unpin", "Rename", "Open File Location", "Remove from List"}));
    const QStringList plainMenu = WithMenu([&] { View()->PopupMenu(QCursor::pos(), Row("plain")); });
    EXPECT_EQ(plainMenu, QStringList({"Open", "Pin", "Rename", "Open File Location", "Remove from List"}));

    // A right click over an entry shows the menu, over empty space none.
    const QRect rect = View()->visualRect(Row("plain"));
    const auto rightClick = [&](const QPoint &pos) {
        return WithMenu([&] {
            // Carries the position twice: relative to the viewport, to find the entry, and in
            // screen coordinates, to place the menu.
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos, View()->viewport()->mapToGlobal(pos));
            QCoreApplication::sendEvent(View()->viewport(), &event);
        });
    };
    EXPECT_EQ(rightClick(rect.center()).size(), 5);
    // A height of 500 is well below the two rows.
    EXPECT_EQ(rightClick(QPoint(rect.center().x(), 500)), QStringList({"<no menu>"}));

    // The "more" button opens the same menu.
    EXPECT_EQ(WithMenu([&] {
                  Click("plain", [](const QRect &r) { return QPoint(r.right() - 30, r.top() + 28); });
              }).size(),
              5);

    // Remove from List keeps the document on disk.
    WithMenu([&] { View()->PopupMenu(QCursor::pos(), Row("plain")); }, QStringLiteral("Remove from List"));
    EXPECT_EQ(Shown(), QStringList({"pinned"}));
    EXPECT_TRUE(QFile::exists(m_fixture.Doc("plain")));

    WithMenu([&] { View()->PopupMenu(QCursor::pos(), Row("pinned")); }, QStringLiteral("Unpin"));
    // "plain" was removed just before, so "pinned" is the one entry left, at index 0.
    EXPECT_FALSE(CRecentManager::getInstance()->GetRecentInfoByIndex(0).value("pin").toBool());
}

TEST_F(RecentPageTest, RenameAndShowInFolder)
{
    Make({{"old"}, {"other"}});
    // Stands for the name typed into the rename box.
    CRenameBox::SetTestAnswer(QStringLiteral("new"));
    WithMenu([&] { View()->PopupMenu(QCursor::pos(), Row("old")); }, QStringLiteral("Rename"));
    EXPECT_TRUE(QFile::exists(m_fixture.Doc("new")));
    EXPECT_FALSE(QFile::exists(m_fixture.Doc("old")));
    // The renamed entry keeps its place in the list, and the file on disk has moved along with it.
    EXPECT_EQ(Shown(), QStringList({"new", "other"}));

    // A refused name changes nothing.
    CRenameBox::SetTestAnswer(QStringLiteral("other"));
    WithMenu([&] { View()->PopupMenu(QCursor::pos(), Row("new")); }, QStringLiteral("Rename"));
    EXPECT_EQ(Shown(), QStringList({"new", "other"}));
    CRenameBox::ClearTestAnswer();

    UrlCatcher catcher;
    // Takes the place of the system's file manager. The handler applies to the whole process and
    // points to a local object, so it is removed right after use.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    WithMenu([&] { View()->PopupMenu(QCursor::pos(), Row("new")); }, QStringLiteral("Open File Location"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    // The folder that holds the document is opened, not the document.
    EXPECT_EQ(catcher.urls.first(), QUrl::fromLocalFile(QFileInfo(m_fixture.Doc("new")).absolutePath()));
}

TEST_F(RecentPageTest, ClearAsksFirst)
{
    Make({{"a"}, {"b"}});
    // Puts a picture into the thumbnail folder, so the folder check after the refusal shows that
    // nothing was deleted.
    m_fixture.Thumb("a", Qt::red);
    // The answer 1 declines and the 3 used below confirms.
    TRPromptDialog::SetTestAnswer(1);
    m_page->ui().buttonClear->click();
    EXPECT_EQ(TRPromptDialog::LastPromptTexts().mid(1, 2),
              QStringList({"Are you sure to clear all the records?", ""}));
    EXPECT_EQ(Shown(), QStringList({"a", "b"}));
    EXPECT_FALSE(QDir(CRecentManager::getInstance()->ThumbDirPath()).isEmpty());

    TRPromptDialog::SetTestAnswer(3);
    m_page->ui().buttonClear->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(m_page->ui().stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(QDir(CRecentManager::getInstance()->ThumbDirPath()).isEmpty());
}

TEST_F(RecentPageTest, GridAndListModes)
{
    Make({{"a"}, {"b"}});
    const UIRecentPage &ui = m_page->ui();
    EXPECT_TRUE(ui.buttonList->isChecked());
    EXPECT_EQ(View()->viewMode(), QListView::ListMode);
    // Each mode has its own spacing, 2 for rows and 16 for cards, and switching must set it in
    // both directions.
    EXPECT_EQ(View()->spacing(), 2);

    ui.buttonIcon->click();
    EXPECT_TRUE(ui.buttonIcon->isChecked());
    EXPECT_FALSE(ui.buttonList->isChecked());
    EXPECT_EQ(View()->viewMode(), QListView::IconMode);
    EXPECT_EQ(View()->spacing(), 16);
    EXPECT_EQ(View()->visualRect(Row("a")).size(), QSize(148, 184));

    // A click on a card opens it.
    int opened = 0;
    QObject::connect(m_page.get(), &RecentPage::SignalOpenFile, [&](int &nRet, const QVariantMap &, bool) {
        ++opened;
        nRet = 0;
    });
    // 60 pixels in from both sides is well inside a card of 148 by 184.
    Click("b", [](const QRect &r) { return QPoint(r.left() + 60, r.top() + 60); });
    EXPECT_EQ(opened, 1);

    ui.buttonList->click();
    EXPECT_EQ(View()->viewMode(), QListView::ListMode);
    EXPECT_EQ(View()->spacing(), 2);
    // The window is 800 wide. A row still 148 wide would mean that the card size had survived the
    // switch back.
    EXPECT_GT(View()->visualRect(Row("a")).width(), 700) << "list rows span the view";
}

TEST_F(RecentPageTest, AClickQueuedForARemovedEntryOpensNoOtherEntry)
{
    // The later open time puts "a" in the first row and "b" right below it.
    Make({{"a", false, 0, 9}, {"b", false, 0, 5}});
    QStringList opened;
    QObject::connect(m_page.get(), &RecentPage::SignalOpenFile, [&](int &nRet, const QVariantMap &map, bool) {
        opened << map.value("fileName").toString();
        nRet = 0;
    });
    const QRect rect = View()->visualRect(Row("a"));
    // Does not use Click, which would run the event loop and handle the click before the entry
    // could be removed.
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, OnName(rect));
    // The store drops the clicked entry before the click is handled; "b" takes its row.
    CRecentManager::getInstance()->RemoveRecentItem(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // A queued click that remembered just its row number would open "b" here. It has to be tied to
    // the entry and come to nothing once that entry is gone.
    EXPECT_EQ(opened, QStringList());
    EXPECT_EQ(Shown(), QStringList({"b"}));
}

} // namespace

#include "RecentPageTest.moc"
