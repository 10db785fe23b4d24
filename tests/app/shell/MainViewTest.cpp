/*
 * Drives real MainView windows under GoogleTest and checks what tabs, titles, recent files,
 * settings and dialogs look like afterwards. The fixture keeps each run free of a user: it scripts
 * the answers of message, password and save boxes, puts a fake xdg-mime first in PATH, and works
 * in a temporary directory. Tests usually make a window with NewWindow, feed it through Open or
 * Command, let pending events run with Settle, and then read the tab bar. The settings, recents
 * and window managers are singletons shared by the tests, so state changed there has to be put
 * back. Dialogs without a scripted answer are handled by timers started before the blocking call.
 */
#include "CFileListView.h"
#include "HomePage.h"
#include "CMainViewManager.h"
#include "CRenameBox.h"
#include "CRecentManager.h"
#include "CSavePromptBox.h"
#include "CSettingManager.h"
#include "CSystemUtils.h"
#include "CPdfView.h"
#include "CTabBar.h"
#include "MainBox.h"
#include "MainView.h"
#include "MainViewTestSupport.h"
#include "PswBox.h"
#include "TRCheckBox.h"
#include "TRApplication.h"
#include "TRMessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// Receives the file URLs the window hands to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Grows in call order until a test clears it; an empty list means nothing was handed to the
    // desktop.
    QList<QUrl> urls;
public slots:
    // Called by name through QDesktopServices::setUrlHandler, so it must stay a slot that takes
    // one QUrl; renaming it means changing the string given there too.
    void Open(const QUrl &url) { urls << url; }
};

// A stored window geometry as saveGeometry writes it, claiming the given screen number.
QByteArray StoredGeometry(const QRect &rect, int screenNumber = 0)
{
    // The probe is never shown, so no window manager can move or shrink the rectangle before it is
    // saved.
    QWidget probe;
    probe.setGeometry(rect);
    QByteArray bytes = probe.saveGeometry();
    // The screen number follows the magic, the version and two rectangles.
    QByteArray number;
    // QDataStream writes big-endian by default, as saveGeometry does, and the explicit qint32
    // gives exactly the four bytes that are replaced below.
    QDataStream(&number, QIODevice::WriteOnly) << qint32(screenNumber);
    // The offset is 4 bytes of magic, 4 of version and two rectangles of 16 each: 4 + 4 + 16 + 16
    // = 40. Replacing four bytes by four keeps everything behind them in place.
    bytes.replace(40, 4, number);
    return bytes;
}

// The primary screen without panels or docks. QRect's right() and bottom() are inclusive, so a
// 1920 pixel wide area starting at 0 has right() == 1919; the position tables below count on that.
QRect AvailableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Lets the window finish work it has put off. With 0 it handles only what is already pending; a
// positive value also gives timers that long to fire.
void Settle(int ms = 0)
{
    // Deferred deletes wait for control to return to an event loop. The test bodies run outside
    // one, so processEvents alone would leave objects released with deleteLater alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (ms > 0)
        QTest::qWait(ms);
}

// Gives each test known settings and scripted dialogs, and puts the shared state back afterwards.
// A test that changes something TearDown does not cover has to restore it itself, as the
// preferences test does with the display map.
class MainViewTest : public ::testing::Test
{
protected:
    // Runs before each test on singletons that earlier tests have already used, so it sets every
    // starting value explicitly and does not rely on defaults.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_settings = CSettingManager::getInstance();
        // Copies, not references: tests write straight into the live maps, and TearDown assigns
        // these copies back.
        m_general = m_settings->m_mapGeneral;
        m_blank = m_settings->m_mapBlank;
        m_private = m_settings->IsPrivateEnable();
        m_manager = CMainViewManager::getInstance();
        m_manager->SetLaunchAnalytics(nullptr);
        // Default answers for tests that don't care. With an answer set, a prompt's exec returns
        // without a user, which PromptOf needs for its marker box.
        TRPromptDialog::SetTestAnswer(0);
        TRCheckBox::SetTestChecked(false);
        CSavePromptBox::SetTestAnswer(CSavePromptBox::Discard);
        // Marks outlive a test: the close chain test leaves "close_all" set, and a mark left over
        // would suppress the prompt that a later test waits for.
        for (const char *mark : {"close_all", "pdf_Launcher"})
            TRCheckBox::SetMarked(QString::fromLatin1(mark), false);
        TRCheckBox::SetMarked(QStringLiteral("app_review"), true);
        // Without a stored geometry a new window gets its default size of 1280 x 800, which the
        // frame test checks.
        for (const char *key : {"Window_Geometry", "Window_State"})
            CSettingManager::SetRecordValue(QString::fromLatin1(key), QByteArray());
        CSettingManager::SetRecordValue(QStringLiteral("Window_Maximized"), false);
        MainView::ResetDefaultLauncherCheck();
        // A desktop whose default PDF application is a file of the test.
        const QString script = Path(QStringLiteral("bin/xdg-mime"));
        QDir().mkpath(Path(QStringLiteral("bin")));
        apptest::WriteFile(script, QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n"
                                                  "[ \"$1\" = query ] && cat '%2' 2>/dev/null\n"
                                                  "[ \"$1\" = default ] && echo \"$2\" > '%2'\nexit 0\n")
                                       .arg(Path(QStringLiteral("xdg-mime.log")), Path(QStringLiteral("default")))
                                       .toUtf8());
        // Without the execute bit the PATH lookup would skip the script and go on to an installed
        // xdg-mime.
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        // Put in front of PATH instead of replacing it: the script itself needs cat, and the
        // rename test starts qpdf.
        m_path = std::make_unique<apptest::ScopedEnv>(
            "PATH", (Path(QStringLiteral("bin")) + QLatin1Char(':') + qEnvironmentVariable("PATH")).toUtf8());
    }

    // Windows go first and settings come last, so whatever a window still does while it is
    // destroyed sees the test's settings and not the restored ones.
    void TearDown() override
    {
        // Deleting skips close(), so no save question or close chain starts for documents that are
        // still modified.
        for (QWidget *window : m_manager->ViewList())
            delete window;
        Settle();
        m_settings->m_mapGeneral = m_general;
        m_settings->m_mapBlank = m_blank;
        m_settings->SetPrivateEnable(m_private);
        TRPromptDialog::SetTestAnswer(-1);
        CSavePromptBox::ClearTestAnswer();
        PswBox::ClearTestAnswers();
        MainView::ResetDefaultLauncherCheck();
    }

    // Only joins the strings; nothing is created, which lets tests name missing files as well.
    QString Path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // Writes a minimal PDF with the given number of pages and returns its path. A failed write is
    // reported but does not stop the test, so the path comes back either way.
    QString Pdf(const QString &name, int pages = 1)
    {
        const QString path = Path(name);
        EXPECT_TRUE(apptest::WriteFile(path, apptest::MinimalPdf(pages)));
        return path;
    }

    // Makes, shows and registers a window as the current one, as if the user had just switched to
    // it. If the test leaves it open, TearDown deletes it by way of the manager's list.
    MainView *NewWindow()
    {
        auto *window = qobject_cast<MainView *>(m_manager->CreateMainView(nullptr));
        window->show();
        m_manager->SetCurrentView(window);
        return window;
    }

    // Opens a file through the window's own slot and returns the status the slot wrote. 0 means
    // the file is shown, though possibly in another window's tab, as
    // AFileOpenElsewhereIsSelectedThere checks.
    int Open(MainView *window, const QString &path, QVariantMap map = {})
    {
        map.insert(QStringLiteral("path"), path);
        // A value no test expects, so a slot that returns without setting the status shows up as a
        // failed comparison.
        int status = -7;
        window->SlotOpenFile(status, map, true);
        Settle();
        return status;
    }

    // The texts of the last prompt that `action` showed; empty when it showed none.
    QStringList PromptOf(const std::function<void()> &action)
    {
        // The last prompt's texts stay readable after the box is gone, so a marker box is shown
        // first to overwrite them. If the marker is still there after the action, the action
        // showed nothing. The marker gets answer 0, and the caller's answer is put back before the
        // action runs; otherwise the action would meet the wrong one.
        const int answer = TRPromptDialog::TestAnswer();
        TRPromptDialog::SetTestAnswer(0);
        TRMessageBox marker(true, nullptr, QString(), QStringLiteral("marker"), QString(), QString(), QString(),
                            QString());
        marker.exec();
        TRPromptDialog::SetTestAnswer(answer);
        action();
        const QStringList texts = TRPromptDialog::LastPromptTexts();
        return texts.contains(QStringLiteral("marker")) ? QStringList() : texts;
    }

    // One entry per call of the fake xdg-mime, with its arguments separated by spaces. The log
    // exists only after a first call, so a file that cannot be opened counts as no calls.
    QStringList XdgMimeCalls() const
    {
        QFile log(Path(QStringLiteral("xdg-mime.log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The plain label, without the title's modified placeholder.
    static QString Label(MainView *window, int index)
    {
        return static_cast<const CTabBar *>(window->TabBar())->tabText(index);
    }

    // Null when the tab's page is not a MainBox. Some callers use the result directly, so they
    // must know that the index holds a document.
    static MainBox *BoxAt(MainView *window, int index)
    {
        return qobject_cast<MainBox *>(window->TabBar()->tabinfoByIndex(index).widget);
    }

    // Runs a menu command the way a menu entry would, by its id. The slot and its argument type
    // are looked up at run time, so renaming it does not fail to compile here. In the same thread
    // the call is direct: the command has run before Settle handles what it posted.
    static void Command(MainView *window, const char *id)
    {
        QMetaObject::invokeMethod(window, "SlotMenuTriggered", Q_ARG(QVariant, QVariant(QString::fromLatin1(id))));
        Settle();
    }

    // Declared first and therefore destroyed last: m_path gives the old PATH back before the
    // directory with the script disappears.
    QTemporaryDir m_dir{apptest::SandboxPath() + QStringLiteral("/mainview-XXXXXX")};
    CSettingManager *m_settings = nullptr;
    CMainViewManager *m_manager = nullptr;
    QVariantMap m_general;
    QVariantMap m_blank;
    bool m_private = false;
    // Held by pointer because the value depends on the directory and the script, which are ready
    // only in SetUp.
    std::unique_ptr<apptest::ScopedEnv> m_path;
};

TEST_F(MainViewTest, OpenFileChecksThePathBeforeTheLibrary)
{
    // The default-viewer offer comes 1000 ms after a PDF opened: on a loaded machine it would
    // land in a later step, and it is not what this is about.
    TRCheckBox::SetMarked(QStringLiteral("pdf_Launcher"), true);
    // The files differ in what they fail on: this one has the wrong type, while the damaged one
    // has a PDF header and no document behind it, so it is turned down with a status of its own.
    const QString text = Path(QStringLiteral("x.txt"));
    apptest::WriteFile(text, "plain text");
    const QString damaged = Path(QStringLiteral("damaged.pdf"));
    apptest::WriteFile(damaged, "%PDF-1.4\nthis is not a document");
    const QString upper = Pdf(QStringLiteral("A.PDF"));
    const QString tiff = Path(QStringLiteral("scan.b.TIF"));
    apptest::WriteFile(tiff, apptest::MultiFrameTiff(2));
    const QString moved = QStringLiteral("The file might have been moved, damaged, or deleted.");

    // One row per file with everything expected of it. Rows run in order in the same window, so
    // the TIFF's tab lands at index 1, behind the one for A.PDF.
    const struct {
        QString path;
        int status;
        QString detail; // empty: no prompt
        QString tab;    // empty: no new tab
        bool dirty;
        bool recent;
    } cases[] = {
        {QString(), -1, QString(), QString(), false, false},
        {Path(QStringLiteral("missing.pdf")), -1, moved, QString(), false, false},
        {text, -1, QStringLiteral("Unsupported file format."), QString(), false, false},
        {damaged, MainBox::kDamaged, QStringLiteral("The file is damaged or is not a PDF document."), QString(), false,
         false},
        {upper, 0, QString(), QStringLiteral("A"), false, true},
        {tiff, 0, QString(), QStringLiteral("scan.b"), true, false},
    };
    MainView *window = NewWindow();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const int tabsBefore = window->TabBar()->count();
        int status = -7;
        const QStringList prompt = PromptOf([&] { status = Open(window, c.path); });
        EXPECT_EQ(status, c.status);
        // The box names the file that failed, then why.
        const QString named = QStringLiteral("\u201C%1\u201D\n%2").arg(QFileInfo(c.path).fileName(), c.detail);
        // For rows without a detail the composed text ends in an empty line that no prompt
        // contains, so both sides are false and one comparison covers both kinds of row.
        EXPECT_EQ(prompt.contains(named), !c.detail.isEmpty()) << prompt.join(QLatin1Char('|')).toStdString();
        if (!c.detail.isEmpty())
            EXPECT_TRUE(prompt.contains(QStringLiteral("Failed to Open")));
        // Fatal on purpose: the checks below read the last tab and would look at the wrong one if
        // none had been added.
        ASSERT_EQ(window->TabBar()->count(), tabsBefore + (c.tab.isEmpty() ? 0 : 1));
        if (c.tab.isEmpty())
            continue;
        const int index = window->TabBar()->count() - 1;
        EXPECT_EQ(window->TabBar()->currentIndex(), index);
        // Only the last suffix is cut off, whatever its case: "scan.b.TIF" becomes "scan.b".
        EXPECT_EQ(Label(window, index), c.tab);
        EXPECT_EQ(window->TabBar()->IsTabDirty(index), c.dirty);
        EXPECT_EQ(window->CurrentPage(), window->TabBar()->tabinfoByIndex(index).widget);
        // A negative index means the file is not listed. The image opens as a modified document
        // and does not enter the recent files, while the PDF does.
        EXPECT_EQ(CRecentManager::getInstance()->GetIndexByFilePath(c.path) >= 0, c.recent);
    }
    // Both frames of the image became pages.
    EXPECT_EQ(BoxAt(window, 1)->View()->PageCount(), 2);
    // The window mirrors its current tab, which is the image's modified document here.
    EXPECT_TRUE(window->isWindowModified());
}

TEST_F(MainViewTest, TheOpenDialogOpensEveryChosenFileInOrder)
{
    MainView *window = NewWindow();
    for (const char *name : {"c.pdf", "a.pdf", "b.pdf"})
        Pdf(QString::fromLatin1(name));
    QDir().mkpath(Path(QStringLiteral("elsewhere")));
    CSettingManager::SetRecordValue(QStringLiteral("last_folder"), Path(QStringLiteral("elsewhere")));
    // The file dialog blocks the test in its own event loop, so the timer that answers it must be
    // running before the tool is clicked.
    QTimer answer;
    QString startFolder;
    QStringList chosen;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // "fileNameEdit" is the object name inside Qt's own file dialog; a native dialog has no
        // such child. While nothing suitable is open the handler returns and tries again 100 ms
        // later.
        auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name)
            return;
        // Stopped before the dialog is touched, so it is filled in and accepted only once.
        answer.stop();
        // Read before the directory is changed below; this is the folder the dialog itself started
        // in, expected to be "last_folder".
        startFolder = dialog->directory().absolutePath();
        dialog->setDirectory(m_dir.path());
        // Several names are typed as quoted strings separated by spaces, which is how QFileDialog
        // takes a multiple selection.
        name->setText(QStringLiteral("\"c.pdf\" \"a.pdf\" \"b.pdf\""));
        // What the dialog answers, in its order.
        QObject::connect(dialog, &QDialog::accepted, [&chosen, dialog] {
            for (const QUrl &url : dialog->selectedUrls())
                chosen << QFileInfo(url.toLocalFile()).completeBaseName();
        });
        // Queued, so that this handler has returned before the dialog closes and its event loop
        // ends.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    answer.start(100);
    // Each file opened for the print tool brings up its print dialog: cancelled here.
    int printDialogs = 0;
    // Keeps running for every print dialog in turn. The queued reject is handled by the dialog's
    // own loop, after which the next file can go on.
    QTimer printAnswer;
    QObject::connect(&printAnswer, &QTimer::timeout, [&printDialogs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->inherits("QPrintDialog") && modal->isVisible()) {
            ++printDialogs;
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        }
    });
    printAnswer.start(50);
    // The start page's print tool: the dialog, then every file with its tool.
    QMetaObject::invokeMethod(window, "SlotClickedTool", Q_ARG(int, 4));
    Settle();
    // The print dialogs need not have appeared by the time the slot returns, so the test waits up
    // to 20 seconds for three of them.
    EXPECT_TRUE(QTest::qWaitFor([&printDialogs] { return printDialogs >= 3; }, 20000));
    printAnswer.stop();
    EXPECT_EQ(startFolder, Path(QStringLiteral("elsewhere")));
    ASSERT_EQ(window->TabBar()->count(), 3);
    // First that all three files were chosen at all, then that the tabs stand in the dialog's
    // order. That order may differ from the typed one, which is why it was recorded on acceptance.
    ASSERT_EQ(QSet<QString>(chosen.begin(), chosen.end()), (QSet<QString>{"a", "b", "c"}));
    EXPECT_EQ((QStringList{Label(window, 0), Label(window, 1), Label(window, 2)}), chosen);
    // The folder the files were chosen from replaces the one the dialog started in.
    EXPECT_EQ(CSettingManager::GetRecordValue(QStringLiteral("last_folder")).toString(), m_dir.path());
}

TEST_F(MainViewTest, DroppedFilesOpenAndASingleTabClosesWithoutAsking)
{
    // The default-viewer offer comes 1000 ms after a PDF opened: on a loaded machine it would
    // land in a later step, and it is not what this is about.
    TRCheckBox::SetMarked(QStringLiteral("pdf_Launcher"), true);
    // A QPointer turns null when the window is deleted, which is how the end of the test sees that
    // closing really destroyed it.
    QPointer<MainView> window = NewWindow();
    QMimeData mime;
    // One local file and one web address in the same drop: the result must be exactly one tab and
    // no prompt.
    mime.setUrls({QUrl::fromLocalFile(Pdf(QStringLiteral("dropped.pdf"))),
                  QUrl(QStringLiteral("https://example.org/remote.pdf"))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The web link opens nothing and says nothing.
    EXPECT_TRUE(PromptOf([&] {
                    QApplication::sendEvent(window, &drop);
                    // The extra 300 ms leaves room for an opening, or a message about the web
                    // address, that comes after the drop itself.
                    Settle(300);
                }).isEmpty());
    ASSERT_EQ(window->TabBar()->count(), 1);
    EXPECT_EQ(Label(window, 0), QStringLiteral("dropped"));

    EXPECT_TRUE(PromptOf([&] {
                    window->close();
                    // Three steps of the close chain are more than one tab needs, so a prompt or a
                    // window left over would show by then.
                    Settle(MainView::kChainStepMs * 3);
                }).isEmpty());
    EXPECT_TRUE(window.isNull());
}

TEST_F(MainViewTest, AFileOpenElsewhereIsSelectedThere)
{
    MainView *first = NewWindow();
    const QString a = Pdf(QStringLiteral("a.pdf"));
    const QString b = Pdf(QStringLiteral("b.pdf"));
    ASSERT_EQ(Open(first, a), 0);
    ASSERT_EQ(Open(first, b), 0);
    // The second window is the current one and has no tabs, so the file can only be found by
    // looking through the other windows.
    MainView *second = NewWindow();
    // Another spelling of the same file.
    EXPECT_EQ(Open(second, m_dir.path() + QStringLiteral("/./a.pdf")), 0);
    // The status is 0 although this window got no tab: the file counts as opened because the first
    // window already shows it.
    EXPECT_EQ(second->TabBar()->count(), 0);
    EXPECT_EQ(first->TabBar()->count(), 2);
    // Opening b.pdf had made index 1 current, so index 0 shows that the existing tab was selected.
    EXPECT_EQ(first->TabBar()->currentIndex(), 0);
    EXPECT_EQ(m_manager->SlotGetOpenedFiles().size(), 2);
}

TEST_F(MainViewTest, CancelledPasswordAndIncognitoLeaveTheRecentFilesAlone)
{
    MainView *window = NewWindow();
    // A file the recent list knows, whose password prompt is cancelled: no box, still listed.
    const QString locked = Path(QStringLiteral("locked.pdf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRIN_TEST_DATA "/corpus/encrypted-aes256-user-owner.pdf"), locked));
    // Put on the list by hand, because a cancelled password never opens the file; the check is
    // that the entry survives.
    CRecentManager::getInstance()->AddRecentItem(locked, {});
    PswBox::SetTestAnswers({PswBox::CancelAnswer()});
    int status = -7;
    EXPECT_TRUE(PromptOf([&] { status = Open(window, locked); }).isEmpty());
    EXPECT_EQ(status, MainBox::kPasswordCancelled);
    EXPECT_GE(CRecentManager::getInstance()->GetIndexByFilePath(locked), 0);
    // From the recent-files menu: a cancelled prompt keeps the entry, a damaged file loses it.
    PswBox::SetTestAnswers({PswBox::CancelAnswer()});
    QMetaObject::invokeMethod(window, "SlotRecentOpenFile", Q_ARG(QString, locked));
    EXPECT_GE(CRecentManager::getInstance()->GetIndexByFilePath(locked), 0);
    const QString damaged = Path(QStringLiteral("damaged.pdf"));
    apptest::WriteFile(damaged, "%PDF-1.4\nnot a document");
    CRecentManager::getInstance()->AddRecentItem(damaged, {});
    QMetaObject::invokeMethod(window, "SlotRecentOpenFile", Q_ARG(QString, damaged));
    // The damaged file loses its entry, unlike the cancelled one above: cancelling says nothing
    // about whether the file can be opened.
    EXPECT_LT(CRecentManager::getInstance()->GetIndexByFilePath(damaged), 0);
    EXPECT_EQ(window->TabBar()->count(), 0);

    // Tabs opened from here on are incognito. TearDown restores the mode that was set before the
    // test.
    m_settings->SetPrivateEnable(true);
    const QString hidden = Pdf(QStringLiteral("hidden.pdf"));
    EXPECT_EQ(Open(window, hidden), 0);
    EXPECT_EQ(window->TabBar()->count(), 1);
    EXPECT_LT(CRecentManager::getInstance()->GetIndexByFilePath(hidden), 0);
    // Save-as in incognito mode renames the tab only.
    const QString copy = Pdf(QStringLiteral("copy.of.hidden.pdf"));
    // Emitted by hand, so nothing is saved; only the window's reaction to a finished save-as is
    // tested. The file was written beforehand so that the new path exists.
    emit BoxAt(window, 0)->SignalDocumentSaveAs(hidden, copy);
    EXPECT_EQ(Label(window, 0), QStringLiteral("copy.of.hidden"));
    EXPECT_LT(CRecentManager::getInstance()->GetIndexByFilePath(copy), 0);
}

// Incognito writes nothing about a document: no first-page picture (not even the removal of
// an old one of a protected file), no recent entry, and no view state for an entry it had,
// also when the mode is turned off before the tab closes.
TEST_F(MainViewTest, IncognitoWritesNothingAboutTheDocument)
{
    // The window closes all its tabs below and is still asked for its tab count afterwards.
    // Without this setting it would close itself once empty, leaving the pointer dangling.
    m_settings->m_mapGeneral.insert(QStringLiteral("Return_Home"), true);
    const QString known = Pdf(QStringLiteral("known.pdf"), 3);
    const QString fresh = Pdf(QStringLiteral("fresh.pdf"));
    const QString locked = Path(QStringLiteral("locked.pdf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRIN_TEST_DATA "/corpus/encrypted-aes256-user-owner.pdf"), locked));
    CRecentManager *recents = CRecentManager::getInstance();
    recents->AddRecentItem(known, {{QStringLiteral("pageIndex"), 1}});
    // The whole entry is kept, not just the page, so any field written later makes the comparison
    // at the end fail.
    const QVariantMap knownEntry = recents->GetRecentInfoByPath(known);
    const QString thumbs = QFileInfo(MainBox::ThumbnailPath(known)).absolutePath();
    ASSERT_TRUE(QDir().mkpath(thumbs));
    // An old picture of the protected file, from before it had a password.
    ASSERT_TRUE(apptest::WriteFile(MainBox::ThumbnailPath(locked), "old picture"));
    // Lists the picture files by name and puts the text of the recents file last, or "none" when
    // it can't be read. The code below relies on that position when it drops the text with
    // removeLast.
    const auto snapshot = [&] {
        QStringList files = QDir(thumbs).entryList(QDir::Files, QDir::Name);
        QFile list(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                   QStringLiteral("/recent/recentfiles.json"));
        files << QString::fromUtf8(list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray("none"));
        return files;
    };
    const QStringList before = snapshot();

    MainView *window = NewWindow();
    m_settings->SetPrivateEnable(true);
    ASSERT_EQ(Open(window, known), 0);
    ASSERT_EQ(Open(window, fresh), 0);
    PswBox::SetTestAnswers({QStringLiteral("user")});
    ASSERT_EQ(Open(window, locked), 0);
    ASSERT_EQ(window->TabBar()->count(), 3);
    // Moving in the document gives its tab a view state that closing could write into the entry.
    BoxAt(window, 0)->View()->GoToPage(2);
    // Switched off while the tabs are still open: they have to keep the mode they were opened in,
    // or closing them would write after all.
    m_settings->SetPrivateEnable(false);

    // A document opened the ordinary way in another window gets its picture: by then the
    // others would have had theirs.
    MainView *other = NewWindow();
    const QString control = Pdf(QStringLiteral("control.pdf"));
    ASSERT_EQ(Open(other, control), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(MainBox::ThumbnailPath(control)); }, 30000));

    Command(window, "close_all_tabs");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->TabBar()->count() == 0; }, 30000));
    Settle();
    QStringList after = snapshot();
    // The control document's picture is the one expected addition, so it is taken out before the
    // lists are compared. If it is missing, nothing is removed and the lists still have to match.
    after.removeOne(MainBox::ThumbnailFileName(control));
    // The recents now list the control document; the others are as they were.
    after.removeLast();
    QStringList expected = before;
    expected.removeLast();
    // Compared as one string each, so a failure prints both lists in readable form.
    EXPECT_EQ(after.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(recents->GetRecentInfoByPath(known), knownEntry)
        << recents->GetRecentInfoByPath(known).value(QStringLiteral("pageIndex")).toInt();
    EXPECT_LT(recents->GetIndexByFilePath(fresh), 0);
    EXPECT_LT(recents->GetIndexByFilePath(locked), 0);
}

TEST_F(MainViewTest, TheFrameFollowsTheTabs)
{
    MainView *window = NewWindow();
    // Found by object name, so renaming these widgets breaks the test and not the build.
    auto *home = window->findChild<QPushButton *>(QStringLiteral("button_home_kl"));
    auto *count = window->findChild<QPushButton *>(QStringLiteral("tab_num"));
    auto *add = window->findChild<QPushButton *>(QStringLiteral("tab_add"));
    ASSERT_TRUE(home && count && add);
    EXPECT_TRUE(home->isChecked());
    EXPECT_FALSE(home->isEnabled());
    EXPECT_TRUE(count->isHidden());
    // Without tabs the add button sits at its fixed place; the first tab pushes it to the right,
    // which is checked further down.
    EXPECT_EQ(add->pos(), QPoint(10, 6));
    EXPECT_EQ(window->size(), QSize(1280, 800));

    Open(window, Pdf(QStringLiteral("one.pdf")));
    EXPECT_EQ(count->text(), QStringLiteral("1"));
    EXPECT_FALSE(count->isHidden());
    EXPECT_FALSE(home->isChecked());
    EXPECT_TRUE(home->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("one"));
    EXPECT_GT(add->x(), 10);

    home->click();
    Settle();
    EXPECT_TRUE(home->isChecked());
    EXPECT_EQ(window->CurrentPageIndex(), 0);
    // The start page is page 0 and has no tab of its own, so the tab bar then has no selection.
    EXPECT_EQ(window->TabBar()->currentIndex(), -1);
    // The checked home button cannot be unchecked by a click.
    home->click();
    Settle();
    EXPECT_TRUE(home->isChecked());

    // Queries of the menus.
    QVariantMap info{{QStringLiteral("stale"), 1}};
    // The map goes in by reference and the slot fills the caller's copy. On the start page it has
    // to come back empty, and the "stale" entry proves that it was cleared and not just left
    // alone.
    QMetaObject::invokeMethod(window, "SlotGetCurrentTabInfo", Q_ARG(QVariantMap &, info));
    EXPECT_TRUE(info.isEmpty());
    window->TabBar()->SetCurrentIndex(0);
    Settle();
    QMetaObject::invokeMethod(window, "SlotGetCurrentTabInfo", Q_ARG(QVariantMap &, info));
    EXPECT_EQ(info.value(QStringLiteral("tabCount")).toInt(), 1);
    EXPECT_EQ(info.value(QStringLiteral("dirty")).toBool(), false);
    EXPECT_TRUE(info.contains(QStringLiteral("is_temp")) && info.contains(QStringLiteral("module_index")));

    QString user;
    emit BoxAt(window, 0)->SignalGetUserName(user);
    // The expected name is the last part of the home directory, so "/home/sam" gives "sam".
    EXPECT_EQ(user, QStandardPaths::standardLocations(QStandardPaths::HomeLocation).value(0).section(QLatin1Char('/'), -1));
}

// A document event changes the current tab, whichever document sent it.
TEST_F(MainViewTest, DocumentEventsActOnTheCurrentTab)
{
    MainView *window = NewWindow();
    const QString a = Pdf(QStringLiteral("a.pdf"));
    Open(window, a);
    Open(window, Pdf(QStringLiteral("b.pdf")));
    ASSERT_EQ(window->TabBar()->currentIndex(), 1);
    // Sent by the first tab's document while the second tab is current: the mark goes to index 1
    // and index 0 stays clean.
    emit BoxAt(window, 0)->SignalDocumentChanged(true);
    EXPECT_TRUE(window->TabBar()->IsTabDirty(1));
    EXPECT_FALSE(window->TabBar()->IsTabDirty(0));
    EXPECT_TRUE(window->isWindowModified());
    // Written first so that the new path exists. Only the last suffix goes, which makes the label
    // "renamed.v2".
    const QString renamed = Pdf(QStringLiteral("renamed.v2.pdf"));
    emit BoxAt(window, 0)->SignalDocumentRename(a, renamed);
    EXPECT_EQ(Label(window, 1), QStringLiteral("renamed.v2"));
    EXPECT_EQ(Label(window, 0), QStringLiteral("a"));
    EXPECT_GE(CRecentManager::getInstance()->GetIndexByFilePath(renamed), 0);
    // A direct call is no document's event.
    QMetaObject::invokeMethod(window, "SlotDocumentChanged", Q_ARG(bool, false));
    // Still modified: invoked directly, the slot has no sending document, and so the false is
    // ignored.
    EXPECT_TRUE(window->TabBar()->IsTabDirty(1));
}

TEST_F(MainViewTest, CloseChainsFollowTheAnswers)
{
    // Keeps the window from closing itself when its tabs run out, so its end further down comes
    // from the close chain alone.
    m_settings->m_mapGeneral.insert(QStringLiteral("Return_Home"), true);
    MainView *window = NewWindow();
    for (int i = 0; i < 3; ++i)
        Command(window, "new");
    Settle();
    ASSERT_EQ(window->TabBar()->count(), 3);
    QSignalSpy closed(window, &MainView::SignalMainViewClosed);

    // The first document is discarded at once, the second one's save question is cancelled:
    // the chain stops there and the window stays.
    Command(window, "close_window");
    EXPECT_EQ(window->TabBar()->count(), 2);
    // Set between two steps of the chain. Command waits for no timer, so the first document has
    // been discarded with the old answer and the question for the second is still to come.
    CSavePromptBox::SetTestAnswer(CSavePromptBox::Cancel);
    Settle(MainView::kChainStepMs * 4);
    EXPECT_EQ(window->TabBar()->count(), 2);
    // The signal came once, with false: the window reports that it was not closed after all.
    ASSERT_EQ(closed.count(), 1);
    EXPECT_FALSE(closed.at(0).at(0).toBool());
    CSavePromptBox::SetTestAnswer(CSavePromptBox::Discard);
    // Even with an answer that would let tabs go, none disappears: a cancelled chain has ended and
    // does not pick up again.
    Settle(MainView::kChainStepMs * 3);
    EXPECT_EQ(window->TabBar()->count(), 2);

    // "Close All Tabs" in the window's prompt, with "always": every tab, then the window.
    QPointer<MainView> guard = window;
    // Answer 2 stands for "Close All Tabs" here. PromptOf lends its marker a 0 and puts the 2 back
    // before the window is closed.
    TRPromptDialog::SetTestAnswer(2);
    TRCheckBox::SetTestChecked(true);
    const QStringList prompt = PromptOf([&] { window->close(); });
    EXPECT_TRUE(prompt.contains(QStringLiteral("Do you want to close all tabs or the current tab?")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 30000));
    EXPECT_TRUE(TRCheckBox::IsMarked(QStringLiteral("close_all")));
    // The first report was the cancelled attempt, so at least one more is needed, and the last one
    // has to say true. The spy keeps its records although the window no longer exists.
    EXPECT_TRUE(closed.count() >= 2 && closed.last().at(0).toBool());
}

TEST_F(MainViewTest, CloseOtherTabsKeepsTheCurrentOne)
{
    MainView *window = NewWindow();
    QStringList names;
    for (const char *name : {"t0", "t1", "t2", "t3", "t4"})
        Open(window, Pdf(QString::fromLatin1(name) + QStringLiteral(".pdf")));
    window->TabBar()->SetCurrentIndex(2);
    Settle();
    QStringList order;
    // The box of "t2" outlives this function and is destroyed in TearDown. By then the context is
    // gone and the connection with it, so the lambda can't write into a list that no longer
    // exists.
    QObject context; // goes before order does
    for (int i = 0; i < 5; ++i) {
        MainBox *box = BoxAt(window, i);
        const QString text = Label(window, i);
        QObject::connect(box, &QObject::destroyed, &context, [&order, text] { order << text; });
    }
    Command(window, "close_other_tabs");
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 4; }, 30000));
    // Tabs go from left to right and the current one is skipped, so t3 follows t1.
    EXPECT_EQ(order, (QStringList{"t0", "t1", "t3", "t4"}));
    ASSERT_EQ(window->TabBar()->count(), 1);
    EXPECT_EQ(Label(window, 0), QStringLiteral("t2"));
    // Gives the chain time for further steps, to show that it does not go on to the tab it should
    // keep.
    Settle(MainView::kChainStepMs * 3);
    EXPECT_EQ(window->TabBar()->count(), 1);
}

TEST_F(MainViewTest, ClosingTheLastTabFollowsReturnHome)
{
    const QString path = Pdf(QStringLiteral("view.pdf"), 3);
    for (const bool returnHome : {true, false}) {
        SCOPED_TRACE(returnHome);
        // Both settings are written before the window is made, and in each pass, since the first
        // one changes per round.
        m_settings->m_mapGeneral.insert(QStringLiteral("Return_Home"), returnHome);
        m_settings->m_mapGeneral.insert(QStringLiteral("Restore_View"), false);
        QPointer<MainView> window = NewWindow();
        Open(window, path);
        // Moves away from the first page, so that a page index of 0 in the entry below means it
        // was reset.
        BoxAt(window, 0)->View()->GoToPage(2);
        Command(window, "close_tab");
        EXPECT_EQ(window->TabBar()->count(), 0);
        EXPECT_EQ(window->CurrentPageIndex(), 0);
        // An empty window closes after a delay; the extra 200 ms are there so the check doesn't
        // run just before the timer fires.
        Settle(MainView::kCloseEmptyWindowMs + 200);
        EXPECT_EQ(window.isNull(), !returnHome);
        // Without Restore_View the entry starts over next time.
        const QVariantMap entry = CRecentManager::getInstance()->GetRecentInfoByPath(path);
        EXPECT_EQ(entry.value(QStringLiteral("pageIndex")).toInt(), 0);
        EXPECT_DOUBLE_EQ(entry.value(QStringLiteral("zoom")).toDouble(), -2.0);
        // Does nothing in the second round, where the window has deleted itself. In the first it
        // removes the window that stayed open.
        delete window.data();
    }
}

TEST_F(MainViewTest, CommandsAreDispatchedByTheirId)
{
    MainView *window = NewWindow();
    Command(window, "fit_width"); // the start page: nobody to hand it to
    Command(window, "new");
    Command(window, "new");
    ASSERT_EQ(window->TabBar()->count(), 2);
    EXPECT_TRUE(window->TabBar()->IsTabDirty(1));
    Command(window, "pre_tab");
    EXPECT_EQ(window->TabBar()->currentIndex(), 0);
    Command(window, "pre_tab");
    // At the first tab the command stays where it is, unlike Ctrl+Tab, which goes round.
    EXPECT_EQ(window->TabBar()->currentIndex(), 0);
    Command(window, "next_tab");
    EXPECT_EQ(window->TabBar()->currentIndex(), 1);

    // "zoom" is the window's own; "full_screen" goes to the document.
    Command(window, "zoom");
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    Command(window, "zoom");
    EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(BoxAt(window, 1)->titleBarHidden);
    Command(window, "full_screen");
    EXPECT_TRUE(BoxAt(window, 1)->titleBarHidden);
    Command(window, "full_screen");
    EXPECT_FALSE(BoxAt(window, 1)->titleBarHidden);
    Command(window, "move_left");
    Command(window, "minimun");
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
    // Brings the minimised window back before the remaining commands and the preferences dialog
    // use it.
    window->BringToFront();

    Command(window, "close_tab");
    Settle(MainView::kChainStepMs);
    EXPECT_EQ(window->TabBar()->count(), 1);

    // Preferences cancelled: no answer, no association asked for.
    QVariantMap languages;
    // Filled beforehand, so an empty map afterwards must come from the cancelled dialog.
    QVariantMap answer{{QStringLiteral("x"), 1}};
    // Has to be started first, because PopupSettingsBox blocks until the dialog is finished.
    QTimer::singleShot(200, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    answer = static_cast<TRMainWindow *>(window)->PopupSettingsBox(QVariantMap(), languages, 0);
    EXPECT_TRUE(answer.isEmpty());
    // The filter matches anywhere in a line, so "query default application/pdf" would be caught
    // too: neither a query nor a change may have been made.
    EXPECT_TRUE(XdgMimeCalls().filter(QStringLiteral("default ")).isEmpty());
}

TEST_F(MainViewTest, BlankDocumentsHaveABoundedPageCount)
{
    MainView *window = NewWindow();
    // Stored values are brought into the range 1 to 100: 5000 gives 100, while 0, -4 and the text
    // "many", which is no number, give 1.
    const struct {
        QVariant stored;
        int pages;
    } cases[] = {{3, 3}, {0, 1}, {-4, 1}, {5000, 100}, {QStringLiteral("many"), 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        m_settings->m_mapBlank.insert(QStringLiteral("Page_Count"), c.stored);
        Command(window, "new");
        Settle();
        // Each round adds a tab to the same window, so the document just made is always the last
        // one.
        MainBox *box = BoxAt(window, window->TabBar()->count() - 1);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->View()->PageCount(), c.pages);
    }
}

TEST_F(MainViewTest, APageMovedToAnotherWindowAnswersOnlyThere)
{
    MainView *from = NewWindow();
    Command(from, "new");
    Open(from, Pdf(QStringLiteral("stay.pdf")));
    MainView *to = NewWindow();
    QPointer<MainBox> page = BoxAt(from, 0);
    ASSERT_TRUE(page);
    const QString text = Label(from, 0);
    // Takes the tab away but leaves the page widget alive, as when a tab is dragged out. The text
    // had to be read before this, while the index was still valid.
    from->TabBar()->RemoveTab(0);
    // The page arrives with its label and its modified mark, because the receiving window has no
    // tab for it yet to take them from.
    QMetaObject::invokeMethod(to, "SlotTabItemDragIn", Q_ARG(QString, text), Q_ARG(bool, true),
                              Q_ARG(QWidget *, page.data()));
    Settle();
    ASSERT_EQ(to->TabBar()->count(), 1);
    EXPECT_EQ(BoxAt(to, 0), page.data());
    EXPECT_TRUE(to->TabBar()->IsTabDirty(0));
    EXPECT_EQ(page->window(), to);

    // Both spies start after the move, so title changes caused by the move itself are not counted.
    QSignalSpy fromTitle(from, &QWidget::windowTitleChanged);
    QSignalSpy toTitle(to, &QWidget::windowTitleChanged);
    emit page->SignalDocumentChanged(true);
    // A reaction here would mean that the old window is still connected to a page it has given
    // away.
    EXPECT_EQ(fromTitle.count(), 0);
    EXPECT_GE(toTitle.count(), 1);
    // Closing it removes the tab of the window that holds it now.
    page->close();
    Settle();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(to->TabBar()->count(), 0);
    EXPECT_EQ(from->TabBar()->count(), 1);
}

TEST_F(MainViewTest, OpenInNewWindowMovesTheSameWidget)
{
    MainView *window = NewWindow();
    Open(window, Pdf(QStringLiteral("only.pdf")));
    Command(window, "open_in_new_window");
    // A window with only one tab has nothing to split off, so the command makes no second window.
    EXPECT_EQ(m_manager->WindowsCount(), 1);
    Command(window, "new");
    Settle();
    QPointer<MainBox> moving = BoxAt(window, 1);
    Command(window, "open_in_new_window");
    ASSERT_EQ(m_manager->WindowsCount(), 2);
    // The manager's list has the newest window last.
    auto *other = qobject_cast<MainView *>(m_manager->ViewList().last());
    ASSERT_EQ(other->TabBar()->count(), 1);
    // The same object and not a reopened copy, so unsaved changes in the document go along with
    // it.
    EXPECT_EQ(BoxAt(other, 0), moving.data());
    EXPECT_TRUE(other->TabBar()->IsTabDirty(0));
    EXPECT_EQ(window->TabBar()->count(), 1);
    EXPECT_EQ(moving->window(), other);
    EXPECT_TRUE(other->isVisible());
}

TEST_F(MainViewTest, AttachmentsOfOtherTypesNeedConsentAndNeverRunCode)
{
    UrlRecorder desktop;
    // The handler applies to the whole process and points at a local object, so it has to be taken
    // back before the test ends.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "Open");
    MainView *window = NewWindow();
    const QString notes = Path(QStringLiteral("notes.txt"));
    const QString script = Path(QStringLiteral("setup.sh"));
    const QString hiddenProgram = Path(QStringLiteral("report.dat"));
    const QString marked = Path(QStringLiteral("tool"));
    apptest::WriteFile(notes, "notes");
    apptest::WriteFile(script, "echo hi");
    // The name looks harmless but the content starts like an ELF program. The literal is split
    // because "\x7f" followed directly by E would be read as one longer hex number; the length
    // counts 0x7f, E, L, F and two more bytes.
    apptest::WriteFile(hiddenProgram, QByteArray("\x7f" "ELF\x02\x01", 6));
    apptest::WriteFile(marked, "data");
    // No suffix and ordinary text, so only the execute bit marks this file as a program.
    QFile::setPermissions(marked, QFile::permissions(marked) | QFileDevice::ExeOwner);
    // Answer 1 declines and 3 agrees. The text file is handed on only after agreement; the script,
    // the disguised program and the file with the execute bit are refused even then.
    const struct {
        QString path;
        int answer;
        bool handedOn;
    } cases[] = {
        {notes, 1, false}, {notes, 3, true}, {script, 3, false}, {hiddenProgram, 3, false}, {marked, 3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Cleared per row, so that an address from the row before can't pass for this one's.
        desktop.urls.clear();
        TRPromptDialog::SetTestAnswer(c.answer);
        QMetaObject::invokeMethod(window, "SlotDocumentOpenAttachment", Q_ARG(QString, c.path));
        EXPECT_EQ(desktop.urls, c.handedOn ? QList<QUrl>{QUrl::fromLocalFile(c.path)} : QList<QUrl>{});
    }
    // A document attachment that is a PDF becomes a tab.
    TRPromptDialog::SetTestAnswer(0);
    QMetaObject::invokeMethod(window, "SlotDocumentOpenAttachment", Q_ARG(QString, Pdf(QStringLiteral("inner.pdf"))));
    Settle();
    EXPECT_EQ(window->TabBar()->count(), 1);
    EXPECT_TRUE(desktop.urls.isEmpty());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST_F(MainViewTest, DesktopShortcutIsARealLauncher)
{
    MainView *window = NewWindow();
    const QString link = MainView::DesktopLinkPath();
    const QString desktop = QFileInfo(link).absolutePath();
    // The path may be a folder or, from a run that stopped midway, a plain file. Each of the two
    // calls removes one kind and leaves the other alone.
    QDir(desktop).removeRecursively();
    QFile::remove(desktop);
    ASSERT_TRUE(link.endsWith(QStringLiteral("/Desktop/") + TRApplication::GetAppValue(QStringLiteral("Title")) +
                              QStringLiteral(".desktop")))
        << link.toStdString();

    // The desktop folder is a file: nothing can be written.
    apptest::WriteFile(desktop, "not a folder");
    EXPECT_TRUE(PromptOf([&] { QMetaObject::invokeMethod(window, "SlotClickedCreateLink"); })
                    .contains(QStringLiteral("Failed to create shortcuts.")));
    QFile::remove(desktop);

    EXPECT_TRUE(PromptOf([&] { QMetaObject::invokeMethod(window, "SlotClickedCreateLink"); })
                    .contains(QStringLiteral("Shortcut successfully created!")));
    QFile file(link);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    // The quotes keep a program path with spaces in one piece, and %f is the desktop entry code
    // for a single file to open.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + QCoreApplication::applicationFilePath() +
                              QStringLiteral("\" %f\n")))
        << text.toStdString();
    // Many desktops start a launcher only when it has the execute bit.
    EXPECT_TRUE(QFileInfo(link).isExecutable());

    apptest::WriteFile(link, "mine");
    EXPECT_TRUE(PromptOf([&] { QMetaObject::invokeMethod(window, "SlotClickedCreateLink"); })
                    .contains(QStringLiteral("Shortcut already exists.")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An existing file of that name belongs to the user: the message appears and the content stays
    // as it was.
    EXPECT_EQ(file.readAll(), QByteArray("mine"));
}

TEST_F(MainViewTest, TheDefaultViewerOfferIsMadeOncePerRun)
{
    const QString bundle = TRBase::CSystemUtils::GetBundleIdentifier();
    const QString other = QStringLiteral("other-viewer.desktop");
    MainView *window = NewWindow();
    auto check = [&] {
        return PromptOf([&] { QMetaObject::invokeMethod(window, "SlotCheckDefaultLauncher"); });
    };
    // The first four fields set up a run and the last three say what it must lead to. In the last
    // row the setting says this program should be the default while another one is, so it takes
    // the place back without asking.
    const struct {
        bool defaultViewer;
        bool marked;
        int answer;
        bool ticked;
        bool prompt;
        bool becomesDefault;
        bool markAfter;
    } cases[] = {
        {false, false, 1, false, true, false, false},  // "Later": asked again next run
        {false, false, 1, true, true, false, true},    // "Later", never again
        {false, true, 2, false, false, false, true},   // the mark holds
        {false, false, 2, false, true, true, false},   // "Yes"
        {true, false, 0, false, false, true, false},   // taken back silently
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(&c - cases);
        // Each row starts from a foreign default viewer and an empty log, whatever the row before
        // did to them.
        apptest::WriteFile(Path(QStringLiteral("default")), other.toUtf8());
        QFile::remove(Path(QStringLiteral("xdg-mime.log")));
        m_settings->m_mapGeneral.insert(QStringLiteral("Default_Viewer"), c.defaultViewer);
        TRCheckBox::SetMarked(QStringLiteral("pdf_Launcher"), c.marked);
        TRPromptDialog::SetTestAnswer(c.answer);
        TRCheckBox::SetTestChecked(c.ticked);
        // The check remembers that it has run in this process; forgetting that makes each row
        // count as a new start of the program.
        MainView::ResetDefaultLauncherCheck();
        const QStringList prompt = check();
        EXPECT_EQ(!prompt.isEmpty(), c.prompt);
        if (c.prompt)
            EXPECT_TRUE(prompt.join(QLatin1Char('|')).contains(QStringLiteral("as your default PDF viewer?")));
        EXPECT_EQ(XdgMimeCalls().contains(QStringLiteral("default %1.desktop application/pdf").arg(bundle)),
                  c.becomesDefault)
            << XdgMimeCalls().join(QLatin1Char(';')).toStdString();
        EXPECT_EQ(TRCheckBox::IsMarked(QStringLiteral("pdf_Launcher")), c.markAfter);
        if (c.becomesDefault)
            EXPECT_TRUE(m_settings->IsDefaultViewer());
        // Once per run.
        QFile::remove(Path(QStringLiteral("xdg-mime.log")));
        // No prompt and no xdg-mime call at all, not even a query: the second check ends before it
        // looks at the system.
        EXPECT_TRUE(check().isEmpty());
        EXPECT_TRUE(XdgMimeCalls().isEmpty());
    }

    // "Set as Default" when it already is: only the setting is written.
    m_settings->m_mapGeneral.insert(QStringLiteral("Default_Viewer"), false);
    apptest::WriteFile(Path(QStringLiteral("default")), (bundle + QStringLiteral(".desktop")).toUtf8());
    QFile::remove(Path(QStringLiteral("xdg-mime.log")));
    QMetaObject::invokeMethod(window, "SlotClickedSetAsDefault");
    EXPECT_TRUE(m_settings->IsDefaultViewer());
    // The query finds this program already in place, so no "default" call may follow it.
    EXPECT_EQ(XdgMimeCalls(), QStringList{QStringLiteral("query default application/pdf")});
}

TEST_F(MainViewTest, WindowStateReactionsArePerWindow)
{
    MainView *first = NewWindow();
    MainView *second = NewWindow();
    // Showing the windows changes their state too, so this lets the 100 ms in which a further
    // change gets no reaction run out.
    Settle(150);
    // Hiding the title bar is the probe: a window that reacts to its change of state shows the bar
    // again, one that doesn't leaves it hidden.
    first->titleBar()->hide();
    second->titleBar()->hide();
    first->setWindowState(Qt::WindowMaximized);
    // Changed right after the first window. If the 100 ms were counted for all windows together,
    // this one would miss its reaction.
    second->setWindowState(Qt::WindowMaximized);
    Settle();
    EXPECT_FALSE(first->titleBar()->isHidden());
    EXPECT_FALSE(second->titleBar()->isHidden());
    // A second change of the same window within 100 ms has no reaction of its own.
    first->titleBar()->hide();
    first->setWindowState(Qt::WindowNoState);
    Settle();
    EXPECT_TRUE(first->titleBar()->isHidden());
    // Waits out the 100 ms, so the next change gets a reaction again.
    Settle(150);
    first->setWindowState(Qt::WindowMaximized);
    Settle();
    EXPECT_FALSE(first->titleBar()->isHidden());
    // The maximise button shows the real state.
    auto *max = first->titleBar()->findChild<QPushButton *>(QStringLiteral("max_button"));
    ASSERT_NE(max, nullptr);
    EXPECT_TRUE(max->isChecked());
    first->ZoomWindow();
    Settle();
    EXPECT_FALSE(max->isChecked());
}

TEST_F(MainViewTest, StoredGeometryIsRestoredOnlyWithItsFlag)
{
    CSettingManager::SetRecordValue(QStringLiteral("Window_Geometry"), QByteArray());
    CSettingManager::SetRecordValue(QStringLiteral("Window_Maximized"), true);
    MainView *fresh = NewWindow();
    EXPECT_EQ(fresh->size(), QSize(1280, 800));
    // The maximised flag alone has no effect; without a geometry to go with it the window opens in
    // its normal size.
    EXPECT_FALSE(fresh->windowState() & Qt::WindowMaximized);
    auto *max = fresh->titleBar()->findChild<QPushButton *>(QStringLiteral("max_button"));
    ASSERT_NE(max, nullptr);
    EXPECT_FALSE(max->isChecked());

    fresh->resize(900, 600);
    fresh->setWindowState(Qt::WindowNoState);
    Settle();
    QPointer<MainView> guard = fresh;
    // Closing the resized window stores its geometry, which is what the next window needs for the
    // flag to count.
    fresh->close();
    Settle();
    ASSERT_TRUE(guard.isNull());
    // Set only after the window has closed, since it was not maximised and its state may have been
    // recorded on closing.
    CSettingManager::SetRecordValue(QStringLiteral("Window_Maximized"), true);
    MainView *restored = NewWindow();
    EXPECT_TRUE(restored->windowState() & Qt::WindowMaximized);
    max = restored->titleBar()->findChild<QPushButton *>(QStringLiteral("max_button"));
    EXPECT_TRUE(max->isChecked());
    CSettingManager::SetRecordValue(QStringLiteral("Window_Geometry"), QByteArray());
    CSettingManager::SetRecordValue(QStringLiteral("Window_Maximized"), false);
}

TEST_F(MainViewTest, RestoredWindowsLieOnTheScreen)
{
    const QRect area = AvailableArea();
    struct Case
    {
        const char *what;
        QRect stored;
        int screen;
        bool maximized;
    };
    // With a 1920 x 1080 area at the origin, bottom() is 1079: the first row starts at y 779 and,
    // being 600 high, would end at 1378, well below the screen.
    const Case cases[] = {
        {"half below the screen", {area.left() + 100, area.bottom() - 300, 900, 600}, 0, false},
        {"half right of the screen", {area.right() - 200, area.top() + 100, 900, 600}, 0, false},
        {"above and left of the screen", {area.left() - 400, area.top() - 250, 900, 600}, 0, false},
        {"on a screen that is gone", {area.right() + 1500, area.top() + 200, 900, 600}, 1, false},
        {"larger than the screen", {area.left(), area.top(), area.width() + 600, area.height() + 400}, 0, false},
        {"maximised, normally below the screen", {area.left() + 100, area.bottom() - 100, 900, 600}, 0, true},
    };
    for (const Case &c : cases) {
        // Both records are read when the window is made, so they must be written before NewWindow.
        CSettingManager::SetRecordValue(QStringLiteral("Window_Geometry"), StoredGeometry(c.stored, c.screen));
        CSettingManager::SetRecordValue(QStringLiteral("Window_Maximized"), c.maximized);
        MainView *window = NewWindow();
        Settle(50);
        // Where the window returns to when it is not maximised.
        const QRect normal = c.maximized ? window->normalGeometry() : window->frameGeometry();
        EXPECT_TRUE(area.contains(normal)) << c.what << ": " << normal.x() << "," << normal.y() << " "
                                           << normal.width() << "x" << normal.height();
        // Only as much is cut as has to be: in the fifth row a 1920 x 1080 area is asked for 2520
        // x 1480 and gives 1920 x 1080, while 900 x 600 stays as it is on a screen of that size.
        EXPECT_EQ(normal.size(), c.stored.size().boundedTo(area.size())) << c.what;
        EXPECT_EQ(bool(window->windowState() & Qt::WindowMaximized), c.maximized) << c.what;
        delete window;
        Settle();
    }
}

TEST_F(MainViewTest, WindowsMadeForAMovedTabLieOnTheScreen)
{
    const QRect area = AvailableArea();
    // New windows take their size from the stored geometry, 700 x 500 here, and the expected
    // positions below are calculated with it.
    CSettingManager::SetRecordValue(QStringLiteral("Window_Geometry"),
                                    StoredGeometry(QRect(area.left() + 100, area.top() + 100, 700, 500)));
    MainView *from = NewWindow();
    struct Case
    {
        const char *what;
        QPoint cursor;
        QPoint offset; // where the tab was grabbed
        QPoint expected;
    };
    // The window's corner is the cursor minus the grab offset, then moved onto the screen. Near
    // the left edge that is 3 - 250 = -247, moved to 0, with y at 300 - 12 = 288. At the right it
    // is right() - 699, because a 700 pixel wide window then ends exactly on the inclusive
    // right().
    const Case cases[] = {
        {"dropped near the left edge", {area.left() + 3, area.top() + 300}, {250, 12}, {area.left(), area.top() + 288}},
        {"dropped near the right edge", {area.right() - 3, area.top() + 300}, {20, 12}, {area.right() - 699, area.top() + 288}},
        {"dropped near the top edge", {area.left() + 400, area.top() + 2}, {120, 30}, {area.left() + 280, area.top()}},
        {"dropped near the bottom edge", {area.left() + 400, area.bottom() - 2}, {120, 12},
         {area.left() + 280, area.bottom() - 499}},
        {"opened in a new window at the corner", {area.right() - 10, area.bottom() - 10}, {0, 0},
         {area.right() - 699, area.bottom() - 499}},
    };
    for (const Case &c : cases) {
        Command(from, "new");
        const int index = from->TabBar()->currentIndex();
        // Copied before the tab is removed; afterwards the index no longer leads to its text, mark
        // and page.
        const CTabBar::STab tab = from->TabBar()->tabinfoByIndex(index);
        ASSERT_NE(tab.widget, nullptr) << c.what;
        from->TabBar()->RemoveTab(index);
        QCursor::setPos(c.cursor);
        // The new cursor position may take a moment to arrive from the window system, so this
        // polls for up to 100 x 5 = 500 ms.
        for (int i = 0; i < 100 && QCursor::pos() != c.cursor; ++i)
            QTest::qWait(5);
        ASSERT_EQ(QCursor::pos(), c.cursor) << c.what;
        from->CreateNewWindow(tab.text, tab.dirty, tab.widget, c.offset);
        Settle(50);
        auto *window = qobject_cast<MainView *>(m_manager->ViewList().last());
        ASSERT_NE(window, from);
        EXPECT_EQ(window->frameGeometry().topLeft(), c.expected) << c.what;
        EXPECT_EQ(window->size(), QSize(700, 500)) << c.what;
        EXPECT_EQ(BoxAt(window, 0), tab.widget) << c.what;
        // Removes the new window and the page in it, so that ViewList().last() is again the newest
        // window in the next row.
        delete window;
        Settle();
    }
}

// A file renamed from the recent files of any window: the tab showing it takes the new
// name and path, whether it is the current tab or not.
TEST_F(MainViewTest, ARenameFromTheRecentFilesReachesTheOpenTab)
{
    MainView *holder = NewWindow();
    const QString oldPath = Pdf(QStringLiteral("draft.pdf"), 2);
    ASSERT_EQ(Open(holder, oldPath), 0);
    ASSERT_EQ(Open(holder, Pdf(QStringLiteral("other.pdf"))), 0);
    // The file to be renamed is deliberately not in the current tab.
    ASSERT_EQ(holder->TabBar()->currentIndex(), 1);
    MainBox *box = BoxAt(holder, 0);
    ASSERT_NE(box, nullptr);
    MainView *renamer = NewWindow();

    auto *list = renamer->Home()->findChild<CFileListView *>();
    ASSERT_NE(list, nullptr);
    QModelIndex row;
    // Finds the row by its tooltip, which holds the name without suffix. The list also carries
    // entries of other tests, so no fixed row can be used.
    for (int i = 0; i < list->model()->rowCount() && !row.isValid(); ++i) {
        if (list->model()->index(i, 0).data(Qt::ToolTipRole).toString() == QLatin1String("draft"))
            row = list->model()->index(i, 0);
    }
    ASSERT_TRUE(row.isValid());
    CRenameBox::SetTestAnswer(QStringLiteral("final"));
    list->SlotClickedRename(row);
    // The answer is taken back at once, so that a later rename can't pick it up unnoticed.
    CRenameBox::ClearTestAnswer();
    Settle();

    const QString newPath = Path(QStringLiteral("final.pdf"));
    ASSERT_TRUE(QFileInfo::exists(newPath));
    EXPECT_EQ(box->GetDocumentFilePath(), newPath);
    EXPECT_EQ(Label(holder, 0), QStringLiteral("final"));
    EXPECT_EQ(Label(holder, 1), QStringLiteral("other"));
    // The title belongs to the current tab and must not change for a rename in the background.
    EXPECT_EQ(holder->windowTitle().toStdString(), "other");
    EXPECT_GE(CRecentManager::getInstance()->GetIndexByFilePath(newPath), 0);
    holder->TabBar()->SetCurrentIndex(0);
    Settle();
    EXPECT_EQ(holder->windowTitle().toStdString(), "final");

    // The tab is found under its new name, and saving writes the new file, not the old one.
    EXPECT_EQ(Open(renamer, newPath), 0);
    EXPECT_EQ(renamer->TabBar()->count(), 0);
    EXPECT_EQ(holder->TabBar()->count(), 2);
    // With the renamed file gone, its return after saving proves that the document writes to the
    // new path; the old path has to stay free.
    ASSERT_TRUE(QFile::remove(newPath));
    Command(holder, "save");
    EXPECT_TRUE(QFileInfo::exists(newPath));
    EXPECT_FALSE(QFileInfo::exists(oldPath));
    QProcess qpdf;
    // Lets an independent tool check that the saved file is a complete PDF and not merely present.
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), newPath});
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAll().toStdString();

    // The current tab renamed in place: the title follows at once.
    CRenameBox::SetTestAnswer(QStringLiteral("last"));
    Command(holder, "rename");
    CRenameBox::ClearTestAnswer();
    EXPECT_EQ(Label(holder, 0), QStringLiteral("last"));
    EXPECT_EQ(holder->windowTitle().toStdString(), "last");
    EXPECT_EQ(Label(holder, 1), QStringLiteral("other"));
}

} // namespace

#include "MainViewTest.moc"

// The preferences run from the window: a changed switch applied reaches setting.ini, and the
// window hands the language and the appearance back.
TEST_F(MainViewTest, AppliedPreferencesReachTheSettingFile)
{
    MainView *window = NewWindow();
    // TearDown restores the general and blank maps but not this one, so the test keeps its own
    // copy and puts it back at the end.
    const QVariantMap display = m_settings->m_mapDisplay;
    m_settings->m_mapGeneral.insert(QStringLiteral("Default_Viewer"), false);
    // The check box is clicked, not set, so the expected value is the opposite of whatever was
    // there before.
    const bool returnHome = m_settings->m_mapGeneral.value(QStringLiteral("Return_Home")).toBool();

    bool clicked = false;
    QTimer::singleShot(300, [&clicked] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        // The box is found by its visible English text. If that text changes nothing is clicked,
        // and the comparison of Return_Home below fails.
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
            if (box->text() == QStringLiteral("Return to the startup page when all tabs are closed"))
                box->click();
        }
        if (auto *apply = dialog->findChild<QPushButton *>(QStringLiteral("button_ok"))) {
            // Tells a dialog that was really confirmed from one that never appeared or had no such
            // button.
            clicked = true;
            apply->click();
        }
    });
    QVariantMap languages{{QStringLiteral("English"), QStringLiteral("en")}};
    const QVariantMap current{{QStringLiteral("language"), QStringLiteral("en")},
                              {QStringLiteral("skin"), QStringLiteral("Dark")}};
    const QVariantMap answer = static_cast<TRMainWindow *>(window)->PopupSettingsBox(current, languages, 0);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(answer.value(QStringLiteral("skin")).toString(), QStringLiteral("Dark"));
    EXPECT_TRUE(answer.contains(QStringLiteral("language")));
    EXPECT_EQ(m_settings->m_mapGeneral.value(QStringLiteral("Return_Home")).toBool(), !returnHome);

    // A second reader of the same file: it shows what was written out, where the map above only
    // shows what is in memory.
    QSettings file(TRApplication::AppCacheDirPath() + QStringLiteral("/setting/setting.ini"), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("General/Return_Home")).toBool(), !returnHome);
    // Default_Viewer stayed off, so no association was asked for.
    EXPECT_TRUE(XdgMimeCalls().filter(QStringLiteral("default ")).isEmpty());
    m_settings->m_mapDisplay = display;
    m_settings->UpdateSettingOption();
}

TEST_F(MainViewTest, CtrlTabGoesRoundTheTabs)
{
    MainView *window = NewWindow();
    for (const char *name : {"t1.pdf", "t2.pdf", "t3.pdf"})
        ASSERT_EQ(Open(window, Pdf(QString::fromLatin1(name))), 0) << name;
    ASSERT_EQ(window->TabBar()->count(), 3);
    // Key presses follow the focus, and there is a focus widget only in the active window.
    QApplication::setActiveWindow(window);
    window->TabBar()->SetCurrentIndex(2);
    Settle();
    // Starts at the last of three tabs: 2 goes round to 0, then to 1, back to 0 and round again to
    // 2. Shift+Tab reaches Qt as Key_Backtab, hence the separate key.
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int tab;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
    };
    for (const Step &step : steps) {
        // Looked up for each step, because the focus moves along with the tab and the keys must
        // work from whichever child holds it.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(focus, step.key, step.modifiers);
        Settle();
        EXPECT_EQ(window->TabBar()->currentIndex(), step.tab);
        EXPECT_EQ(window->CurrentPage(), BoxAt(window, step.tab)) << step.tab;
    }
    // From the start page the first step goes to the first tab.
    window->TabBar()->ClearSelect();
    QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(window->TabBar()->currentIndex(), 0);
}

TEST_F(MainViewTest, TheFileKeysReachTheCurrentDocument)
{
    MainView *window = NewWindow();
    // Without a window manager the window is not active again after a dialog by itself.
    const auto press = [window](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // The dialogs take the activation away, and shortcuts only work in the active window, so
        // each press asks for it again first.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, key, modifiers);
        Settle(100);
    };

    // Nothing to save while the start page is shown.
    int dialogs = 0;
    // Steers the timer below: with a path set, the next file dialog is accepted with it; when
    // empty, or for a dialog of another kind, the dialog is rejected.
    QString answerPath;
    QTimer answer;
    // Runs for the whole test and counts each modal dialog it meets. The answer is queued, so the
    // dialog's own event loop handles it and the blocked key press can return.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        ++dialogs;
        auto *files = qobject_cast<QFileDialog *>(modal);
        auto *name = files ? files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (name && !answerPath.isEmpty()) {
            files->setDirectory(QFileInfo(answerPath).absolutePath());
            name->setText(QFileInfo(answerPath).fileName());
            QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        }
    });
    // Must run before the first key press, even though no dialog is expected there: one that did
    // appear would otherwise block the test for good.
    answer.start(50);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 0);

    // A new document: Ctrl+S asks where, like Save As, and the tab takes the file's name.
    Command(window, "new");
    ASSERT_EQ(window->TabBar()->count(), 1);
    ASSERT_TRUE(window->TabBar()->IsTabDirty(0));
    answerPath = Path(QStringLiteral("quarterly.pdf"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(QFileInfo::exists(answerPath));
    EXPECT_EQ(Label(window, 0), QStringLiteral("quarterly"));
    // Saving makes an ordinary file of the new document: it is no longer modified or temporary, so
    // it has a path for later saves.
    EXPECT_FALSE(window->TabBar()->IsTabDirty(0));
    EXPECT_FALSE(BoxAt(window, 0)->isTempDoc());

    // Ctrl+Shift+S always asks; Ctrl+P and Ctrl+D bring up their dialogs.
    answerPath = Path(QStringLiteral("copy.pdf"));
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // Asks again although the document now has a path, where plain saving would have no need to.
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(Label(window, 0), QStringLiteral("copy"));
    // From here on dialogs are just dismissed; the print and properties dialogs only have to
    // appear.
    answerPath.clear();
    for (Qt::Key key : {Qt::Key_P, Qt::Key_D}) {
        const int before = dialogs;
        press(key, Qt::ControlModifier);
        // The key codes of letters equal their ASCII capitals, so the cast prints P or D when this
        // fails.
        EXPECT_EQ(dialogs, before + 1) << char(key);
    }
}

TEST_F(MainViewTest, TheTabsFileButtonShowsTheFileMenu)
{
    MainView *window = NewWindow();
    Open(window, Pdf(QStringLiteral("a.pdf"), 2));
    MainBox *box = BoxAt(window, 0);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->FileButton(), nullptr);
    QStringList enabled;
    // The open menu keeps the click below from returning, so the menu is read and closed from a
    // timer. It is a popup and not a modal dialog, hence activePopupWidget.
    QTimer::singleShot(300, [&enabled] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            // Collects the ids that the actions carry as data, not their texts, so translations
            // don't matter here.
            if (action->isVisible() && action->isEnabled() && !action->isSeparator())
                enabled << action->data().toString();
        }
        menu->close();
    });
    box->FileButton()->click();
    Settle();
    // If no menu came up the list is empty and each of these checks fails with its id.
    for (const char *id : {"open", "save", "save_as", "doc_property", "print"})
        EXPECT_TRUE(enabled.contains(QString::fromLatin1(id))) << id << " in " << enabled.join(',').toStdString();
}
