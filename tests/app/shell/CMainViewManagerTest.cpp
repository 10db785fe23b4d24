/*
 * Feeds command lines to the window manager and checks which windows exist, what they were asked
 * to open and in which order. RecordingManager makes RecordingView windows, which note an open
 * request and answer with a preset status instead of loading a document. Opens arrive through the
 * event loop after kOpenDelayMs, so the tests wait for them or past them before they look. Closed
 * windows are destroyed later as well, so FlushDeletes has to run before windows are counted or
 * guarded pointers checked. Words for the tools lead to a ToolBox instead of a main window.
 */
#include "CAppCommandLine.h"
#include "CMainViewManager.h"
#include "CSettingManager.h"
#include "MainView.h"
#include "TRCheckBox.h"
#include "TRMessageBox.h"
#include "BasePDFItem.h"
#include "CommonPDFTool.h"
#include "PluginLayout.h"
#include "PluginPage.h"
#include "ToolBox.h"
#include "ToolListWidget.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// A window that records what the manager asks of it, and can keep itself open.
class RecordingView : public MainView
{
public:
    // The status is fixed for the window's life; a change of the manager's openStatus reaches just
    // the windows made afterwards.
    explicit RecordingView(int status) : m_status(status) {}

    void SlotOpenFile(int &nRet, const QVariantMap &mapInfo, bool) override
    {
        opened << mapInfo;
        nRet = m_status;
    }
    void RemoveRecentRecord(const QString &path) override { removed << path; }

    QList<QVariantMap> opened;
    QStringList removed;
    bool keepOpen = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Stands for a user who refuses to close: the event is ignored and the manager hears of it
        // through the signal, since the base handler does not run.
        if (keepOpen) {
            event->ignore();
            emit SignalMainViewClosed(false);
            return;
        }
        MainView::closeEvent(event);
    }

private:
    int m_status;
};

class RecordingManager : public CMainViewManager
{
public:
    RecordingManager() { SetLaunchAnalytics(nullptr); }

    // value() gives null for an index out of range, and the cast holds because NewMainView makes
    // the windows as RecordingView.
    RecordingView *View(int index) const { return static_cast<RecordingView *>(m_listView.value(index)); }
    RecordingView *Current() const { return static_cast<RecordingView *>(m_pCurrentView); }

    int openStatus = 0;

protected:
    MainView *NewMainView() override { return new RecordingView(openStatus); }
};

void FlushDeletes()
{
    // Deferred deletes posted outside a running loop are not carried out by processEvents alone,
    // so they are sent by name first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Waits past the delayed open, for opens that are not to come.
void WaitPastOpen()
{
    QTest::qWait(CMainViewManager::kOpenDelayMs + 100);
}

// Waits for a window to have been asked to open count files (a loaded machine may take a
// while past the delay).
bool WaitForOpens(const RecordingView *view, int count)
{
    // A null view counts as a failure. More opens than asked for also satisfy it, so tests that
    // need the exact number compare the size themselves.
    return view && QTest::qWaitFor([&] { return view->opened.size() >= count; }, 30000);
}

class MainViewManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store outlives every manager of the tests.
        CSettingManager::getInstance(nullptr);
        manager = std::make_unique<RecordingManager>();
    }

    // The windows go before the manager that made them, and the flush comes in between so that
    // pending deletes run while it still exists.
    void TearDown() override
    {
        if (ToolBox *tools = manager->CurrentToolBox())
            tools->close();
        for (QWidget *window : manager->ViewList())
            delete window;
        FlushDeletes();
        manager.reset();
    }

    QVariantMap OnlyOpen(RecordingView *view)
    {
        if (!view || view->opened.size() != 1) {
            ADD_FAILURE() << "expected one open, got " << (view ? view->opened.size() : -1);
            return {};
        }
        return view->opened.first();
    }

    std::unique_ptr<RecordingManager> manager;
};

// Stands first in every list like argv[0], and is not opened as a document.
const QString kProgram = QStringLiteral("/opt/TavrinPDF/TavrinPDF");

TEST_F(MainViewManagerTest, CommandLineOpensInTheCurrentWindow)
{
    struct Case
    {
        QStringList args;
        // A bare start still asks for one open, with an empty path, hence the list of one empty
        // string in the first case.
        QStringList paths; // opened in this order
        // True where the open carries toolID 0; of the --operate words in the table "edit" alone
        // brings it, while "pdf2excel" gives a plain open of a.pdf.
        bool edit;
    };
    const QString a = QStringLiteral("a.pdf");
    const Case cases[] = {
        {{kProgram}, {QString()}, false},
        // Every path, in turn.
        {{kProgram, a, QStringLiteral("b.pdf"), QStringLiteral("c.pdf")},
         {a, QStringLiteral("b.pdf"), QStringLiteral("c.pdf")},
         false},
        {{kProgram, QStringLiteral("--operate"), QStringLiteral("edit"), QStringLiteral("-i"), a}, {a}, true},
        // Not words of the tools window here: the document opens.
        {{kProgram, QStringLiteral("--operate"), QStringLiteral("pdf2excel"), QStringLiteral("-i"), a}, {a}, false},
        {{kProgram, QStringLiteral("--operate"), QStringLiteral("Compress"), QStringLiteral("-i"), a}, {a}, false},
        // Without --operate, "-i" is an argument like the others and so a path.
        {{kProgram, QStringLiteral("-i"), a}, {QStringLiteral("-i"), a}, false},
        // A second start's installation option is a path to the running instance.
        {{kProgram, QStringLiteral("--install"), QStringLiteral("2")}, {QStringLiteral("--install"), QStringLiteral("2")},
         false},
        {{kProgram, QStringLiteral("--unknown"), a}, {QStringLiteral("--unknown"), a}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // The first call makes the window and the later ones reuse it, which is why its record is
        // emptied at the end of the loop.
        manager->OperateCommandLine(c.args);
        ASSERT_EQ(manager->WindowsCount(), 1);
        RecordingView *view = manager->Current();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->opened.isEmpty()) << "opened before the delay";
        EXPECT_TRUE(WaitForOpens(view, c.paths.size()));
        // WaitForOpens returns at the wanted number, so this further wait brings out an open too
        // many.
        WaitPastOpen();
        ASSERT_EQ(view->opened.size(), c.paths.size());
        for (int i = 0; i < c.paths.size(); ++i) {
            const QVariantMap &options = view->opened.at(i);
            EXPECT_EQ(options.value(QStringLiteral("path")).toString(), c.paths.at(i));
            EXPECT_EQ(options.contains(QStringLiteral("toolID")), c.edit);
            if (c.edit) {
                // Compared as a QVariant because toInt() would give 0 for a missing key as well.
                EXPECT_EQ(options.value(QStringLiteral("toolID")), QVariant(0));
            }
        }
        EXPECT_EQ(manager->CurrentToolBox(), nullptr);
        view->opened.clear();
    }
}

// A file that fails to open (its box answered at once) does not hold back the ones after it,
// and each failed one leaves the recent files.
TEST_F(MainViewManagerTest, AFailedPathDoesNotStopTheOthers)
{
    // Set before the window is made, which copies it. All three opens then report -1, so the name
    // "bad.pdf" has no part in the result.
    manager->openStatus = -1;
    manager->OperateCommandLine({kProgram, QStringLiteral("bad.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
    RecordingView *view = manager->Current();
    ASSERT_TRUE(WaitForOpens(view, 3));
    QStringList paths;
    for (const QVariantMap &options : view->opened)
        paths << options.value(QStringLiteral("path")).toString();
    EXPECT_EQ(paths, (QStringList{QStringLiteral("bad.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")}));
    EXPECT_EQ(view->removed, paths);
}

TEST_F(MainViewManagerTest, NewWindowIgnoresThePath)
{
    manager->OperateCommandLine({kProgram, QStringLiteral("--new-window"), QStringLiteral("a.pdf")});
    manager->OperateCommandLine({kProgram, QStringLiteral("a.pdf"), QStringLiteral("--new-window")});
    WaitPastOpen();
    ASSERT_EQ(manager->WindowsCount(), 2);
    EXPECT_EQ(manager->Current(), manager->View(1));
    EXPECT_TRUE(manager->View(0)->opened.isEmpty());
    EXPECT_TRUE(manager->View(1)->opened.isEmpty());
    EXPECT_TRUE(manager->View(1)->isVisible());
}

// A usable plugin in the sandbox's plugin folder: the archives and an accepted version.
void InstallPlugin()
{
    const QString dir = PluginPage::GetPdfToolDir();
    QDir().mkpath(dir);
    for (const QString &name : PluginLayout::DefaultLibraries() + QStringList{QStringLiteral("plugin.json")}) {
        QFile file(dir + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name == QLatin1String("plugin.json") ? QByteArray(R"({"version": "1.0.0.0"})") : QByteArray("jar"));
    }
    // Passes with archives that hold just the word "jar": the check does not look into them.
    ASSERT_EQ(PluginPage::CheckPlugin(), 0);
}

bool WaitForTool(ToolBox *tools, int id)
{
    return QTest::qWaitFor([&] { return tools->TabGroup().checkedId() == id; }, 30000);
}

TEST_F(MainViewManagerTest, ToolWordsGoToOneToolsWindow)
{
    InstallPlugin();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.path() + QStringLiteral("/a.pdf");
    const QString b = dir.path() + QStringLiteral("/b.pdf");
    const QString c = dir.path() + QStringLiteral("/c.pdf");
    // Real copies are needed, as a path without a file behind it is not listed; "gone.pdf" below
    // shows that.
    for (const QString &path : {a, b, c})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRIN_TEST_DATA "/corpus/dvipdfmx.pdf"), path));
    const auto listed = [](ToolBox *tools, int id) {
        // A page of another type gives null and then an empty list, just like a page without
        // files.
        auto *page = qobject_cast<CommonPDFTool *>(tools->GetBaseTool(id));
        QStringList names;
        for (int i = 0; page && i < page->Ui().list->count(); ++i)
            names << page->RowAt(i)->SourcePath();
        return names;
    };

    manager->OperateCommandLine({kProgram, QStringLiteral("--operate"), QStringLiteral("compress"), QStringLiteral("-i"), a});
    QPointer<ToolBox> tools = manager->CurrentToolBox();
    ASSERT_TRUE(tools);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_EQ(listed(tools, BasePDFTool::kTool_CompressPDF), QStringList{a}) << "listed before the tab follows";
    ASSERT_TRUE(WaitForTool(tools, BasePDFTool::kTool_CompressPDF));
    EXPECT_EQ(manager->WindowsCount(), 0) << "a tools word opens no main window";

    // Without -i the tool is shown with no file; a file handed in twice is listed once; a
    // missing file and a name that is no tool add nothing.
    manager->OperateCommandLine({kProgram, QStringLiteral("--operate"), QStringLiteral("merge")});
    ASSERT_TRUE(WaitForTool(tools, BasePDFTool::kTool_MergePDF));
    manager->OpenToolBox(b, QString(), QStringLiteral("compress"));
    manager->OpenToolBox(b, QString(), QStringLiteral("compress"));
    manager->OpenToolBox(dir.path() + QStringLiteral("/gone.pdf"), QString(), QStringLiteral("compress"));
    manager->OpenToolBox(c, QString(), QStringLiteral("batch"));
    // The last request decides the tab, and "batch" leads to the home page, so c.pdf turns up in
    // neither list below.
    ASSERT_TRUE(WaitForTool(tools, BasePDFTool::kTool_Home));
    EXPECT_EQ(manager->CurrentToolBox(), tools.data());
    EXPECT_EQ(listed(tools, BasePDFTool::kTool_MergePDF), QStringList());
    EXPECT_EQ(listed(tools, BasePDFTool::kTool_CompressPDF), (QStringList{a, b}));

    // A closed tools window is forgotten; the next request makes a fresh one.
    tools->close();
    FlushDeletes();
    EXPECT_TRUE(tools.isNull());
    EXPECT_EQ(manager->CurrentToolBox(), nullptr);
    manager->OpenToolBox(c, QString(), QStringLiteral("split"));
    ASSERT_NE(manager->CurrentToolBox(), nullptr);
    EXPECT_EQ(listed(manager->CurrentToolBox(), BasePDFTool::kTool_CompressPDF), QStringList());
    EXPECT_EQ(listed(manager->CurrentToolBox(), BasePDFTool::kTool_SplitPDF), QStringList{c});
    // Taken out again so that later tests do not find a plugin.
    QDir(PluginPage::GetPdfToolDir()).removeRecursively();
}

TEST_F(MainViewManagerTest, FailedOpenLeavesTheRecentFiles)
{
    const struct
    {
        int status;
        // A status other than 0 is not enough to drop the entry: 100 keeps it, while -1 and 3 take
        // it out.
        bool removed;
    } cases[] = {{0, false}, {100, false}, {-1, true}, {3, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        manager->openStatus = c.status;
        // A window keeps the status it was made with, so the old one has to be gone before the
        // next command line makes another.
        manager->CloseAllWindows();
        FlushDeletes();
        manager->OperateCommandLine({kProgram, QStringLiteral("gone.pdf")});
        ASSERT_TRUE(WaitForOpens(manager->Current(), 1));
        EXPECT_EQ(manager->Current()->removed,
                  c.removed ? QStringList{QStringLiteral("gone.pdf")} : QStringList());
    }
}

TEST_F(MainViewManagerTest, DelayedOpenSkipsAWindowClosedMeanwhile)
{
    manager->OperateCommandLine({kProgram, QStringLiteral("a.pdf")});
    QPointer<RecordingView> first = manager->Current();
    ASSERT_TRUE(first);
    first->close();
    FlushDeletes();
    ASSERT_TRUE(first.isNull());
    // Lets the time of the pending open pass with its window already destroyed.
    WaitPastOpen();
    EXPECT_EQ(manager->WindowsCount(), 0);
}

TEST_F(MainViewManagerTest, CloseAllStopsAtAWindowThatStays)
{
    for (int i = 0; i < 3; ++i)
        manager->CreateMainView(nullptr)->show();
    QPointer<RecordingView> second = manager->View(1);
    QPointer<RecordingView> third = manager->View(2);
    // Of the three windows the first closes, the second refuses and the third is then left alone,
    // so two remain and second moves up to index 0.
    second->keepOpen = true;

    manager->CloseAllWindows();
    FlushDeletes();
    EXPECT_EQ(manager->WindowsCount(), 2);
    EXPECT_EQ(manager->View(0), second.data());
    EXPECT_EQ(manager->View(1), third.data());
    EXPECT_TRUE(third->isVisible());
    EXPECT_FALSE(manager->IsCloseAll());
}

TEST_F(MainViewManagerTest, CompletedCloseAllDoesNotCloseLaterWindows)
{
    manager->CreateMainView(nullptr)->show();
    manager->CreateMainView(nullptr)->show();
    manager->CloseAllWindows();
    FlushDeletes();
    EXPECT_EQ(manager->WindowsCount(), 0);
    EXPECT_FALSE(manager->IsCloseAll());

    manager->CreateMainView(nullptr)->show();
    QPointer<QWidget> other = manager->CreateMainView(nullptr);
    other->show();
    // Closing one window after a finished close-all has to leave the other open, which fails if
    // the close-all state outlives its round.
    manager->View(0)->close();
    FlushDeletes();
    ASSERT_TRUE(other);
    EXPECT_EQ(manager->WindowsCount(), 1);
    EXPECT_TRUE(other->isVisible());
}

// A prompt is a stack object, a child of its window: a quit that comes while it runs (here
// as a queued call among the prompt's own events) first ends it, and no window goes before
// the program's loop has returned.
TEST_F(MainViewManagerTest, QuitWithoutPromptsClosesNoWindowWhileItsPromptRuns)
{
    TRCheckBox::SetMarked(QStringLiteral("app_review"), true);
    TRPromptDialog::SetTestAnswer(-1);
    QPointer<QWidget> window = manager->CreateMainView(nullptr);
    window->show();
    // Starts at a value other than the expected 0, so that a prompt that did not run is noticed.
    int answer = -1;
    bool windowThroughout = false;
    // Both calls are queued: this one starts with exec() below, and the inner one is delivered by
    // the prompt's own loop, so QuitWithoutPrompts runs while the box is still on the stack.
    QTimer::singleShot(0, window, [&] {
        TRMessageBox box(true, window, QString(), QStringLiteral("Question"), QString(), QStringLiteral("No"),
                         QString(), QStringLiteral("Yes"));
        QTimer::singleShot(0, manager.get(), [&] { manager->QuitWithoutPrompts(); });
        answer = box.exec();
        windowThroughout = !window.isNull();
    });
    // Stands for main's loop; ends the test rather than hang when nothing ends the loop.
    QObject context;
    // Exit code 1 sets this apart from the normal end with 0. With context as receiver the timer
    // is dropped when the test returns and cannot reach a later one.
    QTimer::singleShot(30000, &context, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(windowThroughout);
    EXPECT_TRUE(window);

    // The windows outlive the quit and are deleted here, after the loop.
    manager->CloseWindowsAfterQuit();
    EXPECT_FALSE(window);
    EXPECT_EQ(manager->WindowsCount(), 0);
    // The prompt state is static and would carry over into the tests that follow.
    TRPromptDialog::ResumePrompts();
}

TEST_F(MainViewManagerTest, ReopenMakesAWindowOnlyWhenNoneIsCurrent)
{
    manager->SlotAppReopened(false);
    ASSERT_EQ(manager->WindowsCount(), 1);
    EXPECT_EQ(manager->Current(), manager->View(0));
    EXPECT_TRUE(manager->View(0)->isVisible());
    manager->SlotAppReopened(true);
    EXPECT_EQ(manager->WindowsCount(), 1);
}

TEST_F(MainViewManagerTest, AnswersToTheToolsWindowWithoutDocuments)
{
    EXPECT_TRUE(manager->SlotGetOpenedFiles().isEmpty());
    manager->CreateMainView(nullptr);
    EXPECT_TRUE(manager->SlotGetOpenedFiles().isEmpty());
    manager->OpenToolBox(QString(), QString(), QStringLiteral("pdf2word"));
    ASSERT_NE(manager->CurrentToolBox(), nullptr);
    // A signal with a return type hands back the value of the directly connected slot, which is
    // how the tools window asks.
    EXPECT_TRUE(emit manager->CurrentToolBox()->SignalGetOpenedFiles().isEmpty());
}

// A list shortened to fit the hand-over block is dispatched as the whole list.
TEST_F(MainViewManagerTest, EssentialCommandLineDispatchesAlike)
{
    const QString longPath = QStringLiteral("/tmp/") + QString(3000, QLatin1Char('x')) + QStringLiteral(".pdf");
    const QStringList lists[] = {
        {kProgram, longPath, QStringLiteral("b.pdf"), QStringLiteral("c.pdf")},
        {kProgram, QStringLiteral("--operate"), QStringLiteral("edit"), QStringLiteral("-i"), longPath,
         QStringLiteral("x.pdf")},
        {kProgram, QStringLiteral("--operate"), QStringLiteral("-i"), longPath, QStringLiteral("x.pdf")},
        {kProgram, QStringLiteral("-i"), longPath, QStringLiteral("--operate"), QStringLiteral("edit")},
        {kProgram, QStringLiteral("--"), QStringLiteral("--new-window"), longPath},
        {kProgram, longPath, QStringLiteral("--new-window"), QStringLiteral("x.pdf")},
    };
    for (const QStringList &args : lists) {
        const QStringList essential = CAppCommandLine::Essential(args);
        SCOPED_TRACE(essential.join(QLatin1Char(' ')).left(200).toStdString());
        EXPECT_LE(essential.size(), args.size());
        // Both lists go to the same manager one after the other, so the window's record holds the
        // opens of the full list first and then those of the essential one.
        manager->OperateCommandLine(args);
        manager->OperateCommandLine(essential);
        // A "--" in front takes the option's meaning away, so that list opens in the current
        // window and belongs in the other branch.
        if (args.contains(QStringLiteral("--new-window")) && !args.contains(QStringLiteral("--"))) {
            // A new, empty window both times.
            WaitPastOpen();
            ASSERT_EQ(manager->WindowsCount(), 2);
            EXPECT_TRUE(manager->View(0)->opened.isEmpty());
            EXPECT_TRUE(manager->View(1)->opened.isEmpty());
        } else {
            ASSERT_EQ(manager->WindowsCount(), 1);
            RecordingView *view = manager->View(0);
            ASSERT_TRUE(WaitForOpens(view, 2));
            // Opens come one after the other: wait until no more come.
            for (int seen = -1; seen != view->opened.size();) {
                // Ends when three delays pass without a new open.
                seen = view->opened.size();
                QTest::qWait(3 * CMainViewManager::kOpenDelayMs);
            }
            // The same opens, in the same order, for the list and for its essential part.
            const int half = view->opened.size() / 2;
            // With three paths the full list gives 3 opens and the essential one the same 3: 6 in
            // all, half is 3, and entries 0 to 2 have to equal 3 to 5, tool number included. An
            // odd total means that one list opened more than the other.
            ASSERT_EQ(view->opened.size(), 2 * half);
            EXPECT_EQ(view->opened.mid(0, half), view->opened.mid(half));
        }
        for (QWidget *window : manager->ViewList())
            delete window;
        FlushDeletes();
    }
}

} // namespace
