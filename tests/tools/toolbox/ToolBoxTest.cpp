// The tools window: routing files to the pages, the tabs' marks, drops, the close guard and
// the saved geometry.
#include "BasePDFTool.h"
#include "CToolButton.h"
#include "CToolTab.h"
#include "CommonPDFTool.h"
#include "HomeTool.h"
#include "PluginFixture.h"
#include "PluginPage.h"
#include "TRApplication.h"
#include "TRPromptDialog.h"
#include "ToolListWidget.h"
#include "ToolBox.h"
#include "UIToolBox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QRegularExpression>
#include <QTcpServer>

#include <memory>

using namespace tooltest;

namespace {

// Runs the whole tools window against a plugin folder and settings in the test sandbox. Files go
// in through AddOperateFile or a drop, and the tests then watch the page lists, the checked tab
// and the two stacks. Tabs and drops are handled after the call returns, so such results are
// awaited through the event loop. Tool ids, tab ids and indexes in toolsStack share one numbering,
// with 0 for the home page. The fixture rebuilds the plugin folder and removes the saved geometry
// before each test, since both live on disk and shape the next window.
QString RecordPath()
{
    return TRApplication::AppCacheDirPath() + QStringLiteral("/setting/record.ini");
}

// Hands an event to the window's own handler, past the application's drag bookkeeping
// (a drop outside a real drag never reaches a widget otherwise).
struct EventAccess : QWidget
{
    using QWidget::event;
};

// The using-declaration makes the name accessible, yet the pointer's type still belongs to
// QWidget, so it can be applied to any widget. The call stays virtual and reaches the window's own
// override.
bool Deliver(QWidget *widget, QEvent *event)
{
    return (widget->*(&EventAccess::event))(event);
}

// Objects released with deleteLater() are not reliably destroyed by processEvents() alone, so
// their deletion events are sent by type first. The second call runs whatever those deletions
// posted.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Gives each test a complete plugin, no saved record and two PDFs in a folder of its own. Only the
// latest window is tracked, so a test that makes several must dispose of the earlier ones itself.
class ToolBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRPromptDialog::SetTestAnswer(-1);
        QFile::remove(RecordPath());
        RemovePluginFolder();
        WritePlugin(PluginFiles());
        // A failed ASSERT inside WritePlugin leaves only that function. This check is what stops
        // the set-up when the plugin is incomplete.
        ASSERT_EQ(PluginPage::CheckPlugin(), 0);
        ASSERT_TRUE(m_dir.isValid());
        m_pdf = Copy("dvipdfmx.pdf", QStringLiteral("a.pdf"));
        m_pdf2 = Copy("byrne-latex.pdf", QStringLiteral("b.pdf"));
    }
    // Sets answer 1 first so that a prompt raised by close() lets the window go. The window may
    // already be waiting for its deferred deletion, and deleting it here drops that event. If
    // close() destroyed it, the QPointer is null and the delete does nothing. The plugin folder
    // goes last, when no window uses it.
    void TearDown() override
    {
        if (m_box) {
            TRPromptDialog::SetTestAnswer(1);
            m_box->close();
            delete m_box.data();
        }
        FlushDeletes();
        TRPromptDialog::SetTestAnswer(-1);
        RemovePluginFolder();
    }

    // Uses EXPECT because ASSERT cannot return from a function with a result, so the path comes
    // back even after a failed copy. QFile::copy does not overwrite, so the name must be new in
    // the folder.
    QString Copy(const char *corpusName, const QString &name)
    {
        const QString target = m_dir.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(QStringLiteral(TAVRIN_TEST_DATA "/corpus/") + QLatin1String(corpusName), target));
        return target;
    }

    // Overwrites the tracked pointer without deleting the former window.
    ToolBox *Make()
    {
        m_box = ToolBox::CreateToolBox(nullptr);
        return m_box;
    }

    // Null for an id without a page and for a page that is not a CommonPDFTool, so callers that
    // scan ids must check.
    static CommonPDFTool *Page(ToolBox *box, int id) { return qobject_cast<CommonPDFTool *>(box->GetBaseTool(id)); }
    static bool Listed(ToolBox *box, const QString &path)
    {
        for (int id = 1; id <= UIToolBox::kToolCount; ++id) {
            if (CommonPDFTool *page = Page(box, id)) {
                if (page->IsFileInList(path))
                    return true;
            }
        }
        return false;
    }
    // Waits for the tab group and the stack to agree, as the selection follows some time after the
    // request. For an id that is already selected it returns at once.
    static bool WaitForChecked(ToolBox *box, int id)
    {
        return WaitUntil([&] { return box->TabGroup().checkedId() == id && box->Ui().toolsStack->currentIndex() == id; });
    }

    QTemporaryDir m_dir;
    QString m_pdf;
    QString m_pdf2;
    QPointer<ToolBox> m_box;
};

TEST_F(ToolBoxTest, ToolNamesPickPagesExactly)
{
    struct Case
    {
        const char *name;
        int page;
        bool added;
    };
    // The page is chosen even where the file is refused: office2pdf opens page 5 but does not list
    // a PDF. PDF2WORD shows that case matters, and a name that matches no tool stays on page 0.
    const Case cases[] = {
        {"pdf2word", 1, true}, {"office2pdf", 5, false}, {"compress", 7, true}, {"split", 9, true},
        {"PDF2WORD", 0, false}, {"batch", 0, false},     {"", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ToolBox *box = Make();
        box->AddOperateFile(m_pdf, QString(), QVariant(QString::fromLatin1(c.name)));
        EXPECT_EQ(box->Ui().mainStack->currentIndex(), 1);
        // The file is on the page before the tab follows.
        EXPECT_EQ(box->Ui().toolsStack->currentIndex(), 0);
        EXPECT_EQ(Listed(box, m_pdf), c.added);
        // For page 0 this holds immediately, since a new window starts there.
        ASSERT_TRUE(WaitForChecked(box, c.page));
        if (c.added) {
            EXPECT_TRUE(Page(box, c.page)->IsFileInList(m_pdf));
        }
        // A second hand-in of the same file lists it once.
        box->AddOperateFile(m_pdf, QString(), QVariant(QString::fromLatin1(c.name)));
        if (c.added) {
            EXPECT_EQ(Page(box, c.page)->Ui().list->count(), 1);
        }
        // The next round makes a new window, and the fixture would lose track of this one.
        delete box;
    }
}

TEST_F(ToolBoxTest, MissingPluginShowsThePluginPageAndDropsTheFile)
{
    RemovePluginFolder();
    ToolBox *box = Make();
    box->AddOperateFile(m_pdf, QString(), QStringLiteral("compress"));
    EXPECT_EQ(box->Ui().mainStack->currentIndex(), 0);
    // A missing folder gives 1, where the complete plugin in SetUp gave 0.
    EXPECT_EQ(box->Ui().pluginPage->m_checkResult, 1);
    // Leaves time for a delayed tab switch to happen. Checked straight away, the tab would still
    // be on home in any case.
    QTest::qWait(200);
    EXPECT_EQ(box->TabGroup().checkedId(), 0);
    EXPECT_FALSE(Listed(box, m_pdf));
    // After an install the tools come back with the page selected before, without the file.
    emit box->Ui().pluginPage->SignalPluginInstallFinished();
    EXPECT_EQ(box->Ui().mainStack->currentIndex(), 1);
    EXPECT_EQ(box->Ui().toolsStack->currentIndex(), 0);
    EXPECT_FALSE(Listed(box, m_pdf));
}

TEST_F(ToolBoxTest, LookupsOutsideTheToolsGiveNull)
{
    ToolBox *box = Make();
    // 0 is the home page and 10 lies just past the last tool, so these are the two edges of the
    // valid range.
    EXPECT_EQ(box->GetToolTab(0), nullptr);
    EXPECT_EQ(box->GetToolTab(10), nullptr);
    EXPECT_EQ(box->GetBaseTool(0), nullptr);
    EXPECT_EQ(box->GetCurrentTool(), nullptr) << "home is checked";
    for (int id = 1; id <= UIToolBox::kToolCount; ++id) {
        ASSERT_NE(box->GetBaseTool(id), nullptr);
        EXPECT_EQ(int(box->GetBaseTool(id)->type()), id);
        EXPECT_EQ(box->Ui().toolsStack->widget(id), box->GetBaseTool(id));
    }
    EXPECT_EQ(box->objectName(), QStringLiteral("box_border"));
}

TEST_F(ToolBoxTest, DropsReachTheCheckedPageLaterAndOnlyThen)
{
    ToolBox *box = Make();
    // The mime data and the event live on the stack and are gone when the lambda returns. The
    // window must therefore copy the addresses while it handles the event, because it fills the
    // page later.
    const auto drop = [box](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        Deliver(box, &event);
        return event.isAccepted();
    };
    // Only two of the three are local files, so the page must end up with two entries and skip the
    // web address.
    const QList<QUrl> urls = {QUrl::fromLocalFile(m_pdf), QUrl(QStringLiteral("https://example.test/c.pdf")),
                              QUrl::fromLocalFile(m_pdf2)};
    // On the home page nothing happens.
    EXPECT_TRUE(drop(urls));
    // Outlasts the 100 ms delay, so a drop wrongly queued on the home page would have shown up by
    // now.
    QTest::qWait(300);
    EXPECT_FALSE(Listed(box, m_pdf));

    box->SlotClickedToolButton(BasePDFTool::kTool_CompressPDF);
    ASSERT_TRUE(WaitForChecked(box, 7));
    EXPECT_TRUE(drop(urls));
    EXPECT_FALSE(Listed(box, m_pdf)) << "handled 100 ms later";
    ASSERT_TRUE(WaitUntil([&] { return Page(box, 7)->Ui().list->count() == 2; }));
    EXPECT_TRUE(Page(box, 7)->IsFileInList(m_pdf));
    EXPECT_TRUE(Page(box, 7)->IsFileInList(m_pdf2));

    // The timer goes with the window.
    drop({QUrl::fromLocalFile(m_pdf)});
    delete box;
    // Runs the event loop past the delay, so a callback that outlived the window would fire here.
    QTest::qWait(300);
}

TEST_F(ToolBoxTest, FinishedJobMarksAHiddenTabUntilItIsSelected)
{
    ToolBox *box = Make();
    // An empty path selects the merge page without listing a file.
    box->AddOperateFile(QString(), QString(), QStringLiteral("merge"));
    ASSERT_TRUE(WaitForChecked(box, 8));
    CToolTab *word = box->GetToolTab(1);
    CToolTab *merge = box->GetToolTab(8);

    // The page's signals are emitted by hand, so the tab marks are tested without running a job.
    emit box->GetBaseTool(1)->SignalProcessStarted();
    EXPECT_TRUE(word->IsSpinning());
    emit box->GetBaseTool(1)->SignalProcessFinished();
    EXPECT_FALSE(word->IsSpinning());
    EXPECT_TRUE(word->IsDotVisible());

    emit box->GetBaseTool(8)->SignalProcessStarted();
    emit box->GetBaseTool(8)->SignalProcessFinished();
    EXPECT_FALSE(merge->IsDotVisible()) << "finished in sight";

    word->click();
    EXPECT_FALSE(word->IsDotVisible());
    EXPECT_EQ(box->Ui().toolsStack->currentIndex(), 1);

    // A start hides a dot left from before.
    emit box->GetBaseTool(8)->SignalProcessFinished();
    // Page 1 is on show since the click, so merge now finishes out of sight and gets the dot it
    // was spared above.
    EXPECT_TRUE(merge->IsDotVisible());
    emit box->GetBaseTool(8)->SignalProcessStarted();
    EXPECT_FALSE(merge->IsDotVisible());
}

TEST_F(ToolBoxTest, FoldBoxesHideTheirTabsOnly)
{
    ToolBox *box = Make();
    box->show();
    box->GetToolTab(6)->click();
    ASSERT_EQ(box->Ui().toolsStack->currentIndex(), 6);
    box->Ui().foldTo->click();
    // isHidden() tells whether the tab itself was hidden, whatever the state of its parents. Tabs
    // 4 and 7, the neighbours on both sides, show that the box reaches no further than 5 and 6.
    EXPECT_TRUE(box->GetToolTab(5)->isHidden());
    EXPECT_TRUE(box->GetToolTab(6)->isHidden());
    EXPECT_FALSE(box->GetToolTab(4)->isHidden());
    EXPECT_FALSE(box->GetToolTab(7)->isHidden());
    EXPECT_EQ(box->Ui().toolsStack->currentIndex(), 6) << "the page on show stays";
    EXPECT_EQ(box->TabGroup().checkedId(), 6);
    box->Ui().foldTo->click();
    EXPECT_FALSE(box->GetToolTab(5)->isHidden());
    box->Ui().foldFrom->click();
    for (int id = 1; id <= 4; ++id)
        EXPECT_TRUE(box->GetToolTab(id)->isHidden());
}

TEST_F(ToolBoxTest, RelaysAnswerThroughTheWindowByTable)
{
    ToolBox *box = Make();
    const QVariantList opened = {QVariantMap{{"path", m_pdf}, {"psw", QString()}}};
    // These signals return values, and emitting one yields what the connected slot returned. A
    // page whose signal is not relayed has no slot to answer, so it yields an empty list or false.
    QObject::connect(box, &ToolBox::SignalGetOpenedFiles, [&]() { return opened; });
    QObject::connect(box, &ToolBox::SignalNeedAutoOpenPdf, []() { return true; });
    QStringList openedPaths;
    QObject::connect(box, &ToolBox::SignalToolBoxOpenPDF, [&](QString path, QString) { openedPaths << path; });
    // Both tables are indexed by id - 1. Page 5, for example, reads index 4: it gets no opened
    // files but does get the auto-open answer.
    const bool relaysOpened[] = {true, true, true, true, false, false, true, true, true};
    const bool relaysAuto[] = {false, false, false, false, true, true, true, true, false};
    for (int id = 1; id <= UIToolBox::kToolCount; ++id) {
        SCOPED_TRACE(id);
        BasePDFTool *page = box->GetBaseTool(id);
        EXPECT_EQ(emit page->SignalGetOpenedFiles(), relaysOpened[id - 1] ? opened : QVariantList());
        EXPECT_EQ(emit page->SignalNeedAutoOpenPdf(), relaysAuto[id - 1]);
        emit page->SignalOpenPdf(QString::number(id), QString());
    }
    EXPECT_EQ(openedPaths.size(), UIToolBox::kToolCount);
}

TEST_F(ToolBoxTest, OrdinaryCloseKeepsTheGeometryForTheNextWindow)
{
    ToolBox *box = Make();
    // The default size applies because SetUp removed the record file.
    EXPECT_EQ(box->size(), QSize(920, 600));
    box->show();
    QSignalSpy closed(box, &ToolBox::SignalToolBoxClosed);
    QPointer<ToolBox> guard(box);
    box->close();
    // The window is deleted through a posted event, so without the flush the guard below would
    // still point to it.
    FlushDeletes();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(guard.isNull()) << "deleted on close";

    // Another reader of the file finds the keys.
    QProcess python;
    // Reads the record with Python's configparser to show that it is a plain INI file. Setting
    // optionxform to str keeps the key's case, so the exact spelling is checked.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys; c=configparser.RawConfigParser(); c.optionxform=str; "
                                 "c.read(sys.argv[1]); print(c['General']['ToolBox_Maximized'])"),
                  RecordPath()});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("false"));

    // Saved as maximised, the next window opens maximised with the button checked.
    ToolBox::SetRecordValue(QStringLiteral("ToolBox_Maximized"), true);
    box = Make();
    EXPECT_TRUE(box->isMaximized());
    auto *max = box->findChild<QWidget *>(QStringLiteral("title_bar"))->findChild<QPushButton *>(QStringLiteral("max_button"));
    ASSERT_NE(max, nullptr);
    EXPECT_TRUE(max->isChecked());
}

TEST_F(ToolBoxTest, CloseGuardKeepsBusyWindowsAndAsksDuringADownload)
{
    // A running job: one message, the window stays.
    {
        // Puts the double in place of the java file from SetUp. Its destructor restores the
        // signing key and removes the file, so the block ends before the download part begins.
        JavaDouble java;
        java.Set("JAVA_DOUBLE_HANG", "1");
        ToolBox *box = Make();
        box->AddOperateFile(m_pdf, QString(), QStringLiteral("compress"));
        ASSERT_TRUE(WaitForChecked(box, 7));
        Page(box, 7)->SlotClickedStart();
        // Waits until the child process has really started, so that the close is tried during a
        // running job.
        ASSERT_TRUE(java.WaitStarted(1));
        ASSERT_TRUE(box->IsSomeoneProcessing());
        EXPECT_TRUE(box->GetToolTab(7)->IsSpinning());
        // Busy: the file of a new hand-in is not added.
        box->AddOperateFile(m_pdf2, QString(), QStringLiteral("compress"));
        EXPECT_FALSE(Page(box, 7)->IsFileInList(m_pdf2));

        TRPromptDialog::SetTestAnswer(3);
        EXPECT_FALSE(box->close());
        EXPECT_TRUE(TRPromptDialog::LastPromptTexts().contains(QStringLiteral("Task in Progress")));
        // A refused close must not save the geometry.
        EXPECT_FALSE(QFile::exists(RecordPath()));
        // Ends the hanging run. The wait below lets the page notice that before the window is
        // deleted.
        java.Release();
        TRPromptDialog::SetTestAnswer(1);
        ASSERT_TRUE(WaitUntil([&] { return !box->IsSomeoneProcessing(); }));
        // Deleted rather than closed, because an ordinary close would write the record file whose
        // absence is checked further down.
        delete box;
    }

    // A download: "Continue Download" keeps the window, "Cancel and Close" closes it unsaved.
    RemovePluginFolder();
    QTcpServer silent; // takes the connection and never answers
    // Port 0 lets the system pick a free one, which serverPort() then reports for the address.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    TRBase::CServiceSettings::SetValue(TRBase::CServiceSettings::PluginDownloadAddress,
                                       QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort()));
    ToolBox *box = Make();
    box->AddOperateFile(m_pdf, QString(), QStringLiteral("compress"));
    box->Ui().pluginPage->Ui().installButton->click();
    // The server accepts the connection but never answers the TLS handshake, so the download stays
    // open for as long as the test needs it.
    ASSERT_TRUE(box->Ui().pluginPage->IsDownloading());
    TRPromptDialog::SetTestAnswer(3);
    EXPECT_FALSE(box->close());
    EXPECT_TRUE(TRPromptDialog::LastPromptTexts().contains(QStringLiteral("Download Not Finished")));
    QPointer<ToolBox> guard(box);
    TRPromptDialog::SetTestAnswer(1);
    EXPECT_TRUE(box->close());
    FlushDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(QFile::exists(RecordPath())) << "no ToolBox_ key on this path";
    // cleanPath drops the trailing slash, so that path() gives the parent: /x/tools/pdf_tool/
    // becomes /x/tools, the folder where the archive is downloaded.
    const QDir tools(QFileInfo(QDir::cleanPath(PluginPage::GetPdfToolDir())).path());
    EXPECT_EQ(tools.entryList(QDir::Files | QDir::Hidden), QStringList()) << "no partial archive";
    // The setting outlives this test, while the server and its port do not.
    TRBase::CServiceSettings::SetValue(TRBase::CServiceSettings::PluginDownloadAddress, QString());
}

TEST_F(ToolBoxTest, LanguageChangeRetitlesTheTabsAndKeepsTheTitle)
{
    ToolBox *box = Make();
    const QString title = box->windowTitle();
    box->setWindowTitle(title + QStringLiteral(" (kept)"));
    // Plants wrong texts, because the language itself has not changed yet and correct ones would
    // look the same whether or not they were set again.
    box->GetToolTab(1)->setText(QStringLiteral("stale"));
    box->Ui().foldTo->setText(QStringLiteral("stale"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(box, &change);
    EXPECT_EQ(box->GetToolTab(1)->text(), QStringLiteral("To Word"));
    EXPECT_EQ(box->GetToolTab(3)->text(), QStringLiteral("To PowerPoint"));
    EXPECT_EQ(box->Ui().foldTo->text(), QStringLiteral("Convert to PDF"));
    EXPECT_EQ(box->windowTitle(), title + QStringLiteral(" (kept)"));

    // A real switch of language: the tabs speak German, the title stays.
    const QString language = TRApplication::CurrentLanguage();
    ASSERT_TRUE(TRApplication::AvailableLanguages().contains(QStringLiteral("German")));
    ASSERT_TRUE(TRApplication::SetCurrentLanguage(QStringLiteral("German")));
    // Lets pending language events reach the window before the texts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(box->GetToolTab(1)->text(), QStringLiteral("In Word"));
    EXPECT_EQ(box->Ui().foldTo->text(), QStringLiteral("In PDF konvertieren"));
    EXPECT_EQ(box->Ui().homeTool->Cards().value(2)->ButtonText(), QStringLiteral("PDF in PowerPoint"));
    EXPECT_EQ(box->windowTitle(), title + QStringLiteral(" (kept)"));
    // The language belongs to the application and not to the window, so later tests would
    // otherwise see German texts.
    TRApplication::SetCurrentLanguage(language);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->GetToolTab(1)->text(), QStringLiteral("To Word"));
}

} // namespace

namespace {

// Both skins name every widget of the window by its object name.
TEST_F(ToolBoxTest, BothSkinsStyleEveryObjectName)
{
    ToolBox *box = Make();
    // The file is listed before the widgets are collected, so those made for a list entry are
    // searched as well.
    box->AddOperateFile(m_pdf, QString(), QStringLiteral("split"));
    QStringList names;
    for (QWidget *widget : box->findChildren<QWidget *>()) {
        // Names that start with qt_ belong to Qt's own inner widgets, and unnamed widgets cannot
        // be addressed by a # selector.
        const QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            names << name;
    }
    names << box->objectName();
    names.removeDuplicates();
    // Guards against an empty search, which would let both skins pass without checking anything.
    ASSERT_GT(names.size(), 40);
    for (const char *skin : {"light", "dark"}) {
        SCOPED_TRACE(skin);
        const QDir folder(QStringLiteral(":/res/skin/%1/qss").arg(QLatin1String(skin)));
        QString sheets;
        for (const QString &file : folder.entryList({QStringLiteral("*.qss")}))
            sheets += QString::fromUtf8(ReadAll(folder.filePath(file)));
        ASSERT_FALSE(sheets.isEmpty());
        QStringList unstyled;
        for (const QString &name : qAsConst(names)) {
            // The word boundary stops a longer name from counting: #label_2ppt does not style
            // label_2. Underscores and digits are word characters, so only the full name matches.
            if (!sheets.contains(QRegularExpression(QStringLiteral("#%1\\b").arg(QRegularExpression::escape(name)))))
                unstyled << name;
        }
        // Comparing with an empty list makes a failure print the names that lack a style.
        EXPECT_EQ(unstyled, QStringList());
    }
}

} // namespace
