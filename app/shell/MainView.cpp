/*
 * Runs one top-level window that shows a start page and a row of documents, each document being a
 * page widget paired with a tab. Paths come in from the open dialog, drops, the recent list, the
 * start page and attachments, and pass through SlotOpenFile, which creates a MainBox and hands it
 * to AddTabItem. Menu entries and shortcuts arrive as command ids; the window carries out its own
 * and passes the rest to the current MainBox. Closing runs in steps: a page is asked to close,
 * SlotDocumentClosed removes it, and the m_closing flags decide what a timer does next.
 * CMainViewManager links the windows, while settings and recent records live in shared singletons.
 */
#include "MainView.h"

#include "CAssocUtils.h"
#include "CDesktopIntegration.h"
#include "CFileUtils.h"
#include "CGaReportManager.h"
#include "CMainViewManager.h"
#include "CMemberManager.h"
#include "CRecentManager.h"
#include "CSettingManager.h"
#include "CSystemUtils.h"
#include "CTabBar.h"
#include "CTabDragData.h"
#include "CUsageData.h"
#include "CWindowTitleBar.h"
#include "HomePage.h"
#include "LoggerObject.h"
#include "MainBox.h"
#include "SettingOption.h"
#include "TRApplication.h"
#include "TRCheckBox.h"
#include "TRMessageBox.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QKeySequence>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSizeF>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// Looks the text up under the fixed context "QObject", whatever class calls it. Texts marked with
// QT_TRANSLATE_NOOP must name the same context, or the lookup returns the source text.
QString Tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// The title also serves as a file name: DesktopLinkPath and SlotClickedCreateLink append
// ".desktop" to it, so another title means another shortcut file.
QString AppTitle()
{
    return TRApplication::GetAppValue(QStringLiteral("Title"));
}

// Marked for translation but stored untranslated: Tr() is applied at each use, so the message
// follows the language in force at that moment and not the one at program start.
const char *const kMovedOrDamaged = QT_TRANSLATE_NOOP("QObject", "The file might have been moved, damaged, or deleted.");
// Dynamic property of a document tab opened in incognito mode.
const char *const kIncognitoProperty = "tavrin_incognito";

// The document signals a window takes over from whichever window held the page before.
struct PageConnection
{
    // Text made by SIGNAL(), with a leading code digit that AddTabItem skips when it looks the
    // signature up.
    const char *signal;
    const char *slot;
    Qt::ConnectionType type;
};

// Queued entries run after the page's emitting code has returned to the event loop. AutoConnection
// calls the slot directly within one thread, which SlotGetUserName depends on: it fills a
// reference argument that the page reads as soon as its emit returns. Arguments of a queued entry
// are copied, so their types must be known to Qt's meta-type system.
const PageConnection kPageConnections[] = {
    {SIGNAL(SignalFirstThumbRendered(QString, bool)), SLOT(SlotFirstThumbRendered(QString, bool)),
     Qt::QueuedConnection},
    {SIGNAL(SignalDocumentRename(QString, QString)), SLOT(SlotDocumentRename(QString, QString)), Qt::AutoConnection},
    {SIGNAL(SignalDocumentSaveAs(QString, QString)), SLOT(SlotDocumentSaveAs(QString, QString)), Qt::AutoConnection},
    {SIGNAL(SignalDocumentChanged(bool)), SLOT(SlotDocumentChanged(bool)), Qt::AutoConnection},
    {SIGNAL(SignalDocumentClosed(bool)), SLOT(SlotDocumentClosed(bool)), Qt::AutoConnection},
    {SIGNAL(SignalDocumentOpenAttachment(QString)), SLOT(SlotDocumentOpenAttachment(QString)), Qt::QueuedConnection},
    {SIGNAL(SignalGetUserName(QString &)), SLOT(SlotGetUserName(QString &)), Qt::AutoConnection},
    {SIGNAL(SignalSetTitleBarVisible(bool)), SLOT(SlotSetTitleBarVisible(bool)), Qt::AutoConnection},
    {SIGNAL(SignalCommentOptionChanged()), SLOT(SlotCommentOptionChanged()), Qt::AutoConnection},
    {SIGNAL(SignalClickedFileButton(QPoint)), SLOT(SlotClickedFileButton(QPoint)), Qt::AutoConnection},
    {SIGNAL(SignalClickedToolButton(QString, QString, QVariant)), SLOT(SlotClickedToolButton(QString, QString, QVariant)),
     Qt::QueuedConnection},
};

// Attachments of these types run code when the desktop "opens" them: never handed on.
const QStringList &ExecutableSuffixes()
{
    // Entries are lower case and without a dot, because IsExecutableFile lowers the suffix before
    // the lookup. QFileInfo::suffix() yields what follows the last dot, so "notes.pdf.sh" is
    // judged as "sh".
    static const QStringList suffixes{
        QStringLiteral("desktop"), QStringLiteral("sh"),    QStringLiteral("bash"),    QStringLiteral("zsh"),
        QStringLiteral("csh"),     QStringLiteral("ksh"),   QStringLiteral("run"),     QStringLiteral("bin"),
        QStringLiteral("appimage"), QStringLiteral("deb"),  QStringLiteral("rpm"),     QStringLiteral("snap"),
        QStringLiteral("flatpak"), QStringLiteral("flatpakref"), QStringLiteral("jar"), QStringLiteral("py"),
        QStringLiteral("pyc"),     QStringLiteral("pl"),    QStringLiteral("rb"),      QStringLiteral("php"),
        QStringLiteral("js"),      QStringLiteral("jse"),   QStringLiteral("vbs"),     QStringLiteral("vbe"),
        QStringLiteral("wsf"),     QStringLiteral("ps1"),   QStringLiteral("psm1"),    QStringLiteral("exe"),
        QStringLiteral("com"),     QStringLiteral("bat"),   QStringLiteral("cmd"),     QStringLiteral("scr"),
        QStringLiteral("msi"),     QStringLiteral("msp"),   QStringLiteral("lnk"),     QStringLiteral("pif"),
        QStringLiteral("hta"),     QStringLiteral("cpl"),   QStringLiteral("reg"),     QStringLiteral("app"),
        QStringLiteral("command"), QStringLiteral("elf"),   QStringLiteral("so"),      QStringLiteral("ko"),
        QStringLiteral("apk"),     QStringLiteral("x86_64"), QStringLiteral("kwinscript")};
    return suffixes;
}

// By name, by permission and by content: a script or program without a telling suffix
// still starts with "#!" or the ELF magic.
bool IsExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    // The tests that need no file content come first; the file is opened and read when neither its
    // name nor its permissions have settled the matter.
    if (ExecutableSuffixes().contains(info.suffix().toLower()) || info.isExecutable())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    // Four bytes serve both tests: two for "#!" and all four for 7F 45 4C 46. A shorter file gives
    // a shorter array, which simply fails to match. The literal is split because the compiler
    // would otherwise read the E of "ELF" as another digit of the hex escape.
    return head.startsWith("#!") || head == QByteArray("\x7f" "ELF", 4);
}

// A value of a desktop entry's Exec key: the quoting of the Exec rules, then the escapes of
// every string value.
QString DesktopExecArgument(const QString &program)
{
    // Two layers of escaping, applied in this order. The loop puts a backslash before characters
    // that are special inside Exec quotes, then each backslash is doubled for the string value. So
    // "/opt/a$b" becomes "/opt/a\$b" and then "/opt/a\\$b", and one literal backslash ends up as
    // four. With the doubling first, the backslashes added by the loop would stay single and be
    // lost when the entry is read.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // A single percent sign would start a field code in an Exec line, so "50%" is written as
    // "50%%".
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DesktopStringValue(QString text)
{
    // Backslashes go first. If the newline were replaced before them, the backslash of its new
    // "\n" would be doubled as well and the reader would see a backslash and an n instead of a
    // line break.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return text;
}

// Writes an executable launcher of the program; false when any step fails.
bool WriteDesktopLauncher(const QString &linkPath, const QString &title, const QString &program)
{
    if (title.isEmpty() || program.isEmpty() || !TRBase::CFileUtils::MakeDirPath(QFileInfo(linkPath).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and puts it in place in commit(), so a failed write
    // leaves no half-written launcher under the final name.
    QSaveFile file(linkPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Both values go into one arg() call, which substitutes in a single pass, so a "%2" inside the
    // title stays plain text. The "%f" has no digit after the percent sign and is left alone; it
    // is the field code the desktop replaces with the file being opened.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=%1\nExec=%2 %f\n"
                                        "Terminal=false\nCategories=Office;Viewer;\nMimeType=application/pdf;\n")
                             .arg(DesktopStringValue(title), DesktopExecArgument(program));
    // The size is compared in UTF-8 bytes, not in characters, since a title with non-ASCII letters
    // is longer in bytes than in QChars.
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    // Done after commit(), when the file exists under its final name. The execute bits are added
    // to the permissions it already has, because desktops commonly refuse to start a launcher that
    // is not executable.
    return QFile::setPermissions(linkPath, QFile::permissions(linkPath) | QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                               QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

// Shared by the windows of the process, so the default-viewer check of SlotCheckDefaultLauncher
// runs once per run and not once per window, until ResetDefaultLauncherCheck clears it.
bool s_launcherChecked = false;

// The old name of a renamed file no longer exists, so it is compared through its folder,
// which still does: two spellings of one folder give the same location.
QString RenamedFromLocation(const QString &path)
{
    // With "/home/u/docs" linking to "/data/docs", the paths "/home/u/docs/a.pdf" and
    // "/data/docs/a.pdf" both give "/data/docs/a.pdf". The file name itself is not resolved. If
    // the folder is gone too, canonicalFilePath() is empty and the plain absolute path is used.
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

// The order matters. InitTabBar creates the home button, without which SelectHomePage returns at
// once, and InitHomePage must have added the start page before SelectHomePage shows page 0.
// UpdateText follows once the buttons it labels exist.
MainView::MainView(QWidget *parent) : TRMainWindow(parent)
{
    setAcceptDrops(true);
    InitTabBar();
    InitDocumentMenu();
    InitHomePage();
    SelectHomePage(true);
    UpdateText();
    setWindowTitle(AppTitle());
    InitConnect();
    loadWindowGeometry();
}

MainView::~MainView() = default;

// The one list of supported types: IsOpenableFile checks against it and OpenFileByTool builds the
// image filter from whatever is not "pdf". Entries must be lower case, since suffixes are lowered
// before the comparison.
const QStringList &MainView::DocFilters()
{
    static const QStringList filters{QStringLiteral("pdf"),  QStringLiteral("bmp"), QStringLiteral("jpg"),
                                     QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("tif"),
                                     QStringLiteral("tiff")};
    return filters;
}

// Goes by the name alone: "Report.PDF" passes, a file without a suffix does not. Whether the
// content fits shows later, when SlotOpenFile tries to load it.
bool MainView::IsOpenableFile(const QString &path)
{
    return DocFilters().contains(QFileInfo(path).suffix().toLower());
}

QString MainView::DesktopLinkPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/') + AppTitle() +
           QStringLiteral(".desktop");
}

// Lets the next SlotCheckDefaultLauncher do its work again within the same run.
void MainView::ResetDefaultLauncherCheck()
{
    s_launcherChecked = false;
}

// ---- construction

void MainView::InitTabBar()
{
    // Can run again without making duplicates: the home button is created when it is missing, and
    // an existing tab bar ends the method early.
    SetFeebackVisible(false);
    CWindowTitleBar *bar = TitleBar();
    if (!m_homeButton) {
        m_homeButton = new QPushButton(this);
        m_homeButton->setCheckable(true);
        // Checked before the toggled signal is connected, so SlotSelectHome does not run while the
        // tab bar and the start page do not exist yet.
        m_homeButton->setChecked(true);
        connect(m_homeButton, &QPushButton::toggled, this, &MainView::SlotSelectHome);
        const QString brand = TRApplication::GetBrand();
        // The object name depends on the brand: with a brand "x" it is "button_home_x". Style
        // rules or lookups by name have to use that form.
        m_homeButton->setObjectName(brand.isEmpty() ? QStringLiteral("button_home")
                                                    : QStringLiteral("button_home_%1").arg(brand));
        m_homeButton->setFixedSize(36, 28);
        m_homeButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    }
    if (m_tabBar)
        return;
    m_tabBar = new CTabBar(this);
    // Queued, so the slots run after the tab bar's own code has returned and may remove tabs or
    // delete pages without pulling them away under it. The price is that an index can be out of
    // date on arrival, which is why SlotTabSelectChanged and SlotTabItemDragOut test it with
    // validIndex().
    connect(m_tabBar, &CTabBar::SignalItemDragOut, this, &MainView::SlotTabItemDragOut, Qt::QueuedConnection);
    connect(m_tabBar, &CTabBar::SignalItemDragIn, this, &MainView::SlotTabItemDragIn, Qt::QueuedConnection);
    connect(m_tabBar, &CTabBar::SignalClickedAdd, this, &MainView::SlotTabClickedAdd, Qt::QueuedConnection);
    connect(m_tabBar, &CTabBar::SignalSelectChanged, this, &MainView::SlotTabSelectChanged, Qt::QueuedConnection);
    connect(m_tabBar, &CTabBar::SignalCloseTab, this, &MainView::SlotCloseTab, Qt::QueuedConnection);
    connect(m_tabBar, &CTabBar::SignalContextMenu, this, &MainView::SlotContextMenu, Qt::QueuedConnection);
    connect(m_tabBar, &CTabBar::SignalItemCountChanged, this, &MainView::SlotTabCountChanged, Qt::QueuedConnection);
    connect(m_tabBar, &CTabBar::SignalItemWidthChanged, this, &MainView::SlotTabWidthChanged, Qt::QueuedConnection);
    if (bar) {
        bar->AddWidgetToLeft(m_homeButton, 0);
        bar->AddWidgetToLeft(m_tabBar, 1);
    }

    // A child of the tab bar that no layout places: (10, 6) is its spot while there are no tabs,
    // and SlotTabWidthChanged moves it along as tabs come and go.
    m_tabAdd = new QPushButton(m_tabBar);
    m_tabAdd->setObjectName(QStringLiteral("tab_add"));
    connect(m_tabAdd, &QPushButton::clicked, this, &MainView::SlotTabClickedAdd);
    m_tabAdd->setFixedSize(28, 28);
    m_tabAdd->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_tabAdd->move(10, 6);

    m_tabNum = new QPushButton(this);
    m_tabNum->setObjectName(QStringLiteral("tab_num"));
    connect(m_tabNum, &QPushButton::clicked, m_tabBar, &CTabBar::SlotClickedNum);
    m_tabNum->setFixedHeight(24);
    m_tabNum->setMinimumWidth(21);
    m_tabNum->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // Hidden until SlotTabCountChanged reports at least one tab.
    m_tabNum->hide();
    if (bar)
        bar->InsertToolButton(0, m_tabNum);
}

void MainView::InitDocumentMenu()
{
    // The lambda lets SlotSettings use its default argument; the signal carries none, and a direct
    // connection to the member could not supply it.
    connect(&m_menu, &DocumentMenu::SignalClickedSet, this, [this] { SlotSettings(); });
    connect(&m_menu, &DocumentMenu::SignalClickedFeedback, this, &TRMainWindow::SlotClickedFeedback);
    connect(&m_menu, &DocumentMenu::SignalClickedUpdate, this, &TRMainWindow::SlotClickedUpdate);
    connect(&m_menu, &DocumentMenu::SignalClickedAbout, this, &TRMainWindow::SlotClickedAbout);
    connect(&m_menu, &DocumentMenu::SignalClickedCreateLink, this, &MainView::SlotClickedCreateLink);
    connect(&m_menu, &DocumentMenu::SignalClickedSetAsDefault, this, &MainView::SlotClickedSetAsDefault);
    connect(&m_menu, &DocumentMenu::SignalMenuTrigger, this, &MainView::SlotMenuTriggered);
    // This signal and the next are questions: the slot fills the reference argument before emit
    // returns. That works because the default connection is a direct call within one thread; a
    // queued one would leave the menu without an answer.
    connect(&m_menu, &DocumentMenu::SignalGetRecentFileList, this, &MainView::SlotGetRecentFileList);
    connect(&m_menu, &DocumentMenu::SignalGetCurrentTabInfo, this, &MainView::SlotGetCurrentTabInfo);
    connect(&m_menu, &DocumentMenu::SignalRecentOpenFile, this, &MainView::SlotRecentOpenFile);
}

void MainView::InitHomePage()
{
    m_home = new HomePage(this);
    connect(m_home, &HomePage::SignalClickedTool, this, &MainView::SlotClickedTool);
    connect(m_home, &HomePage::SignalCreateBlankPDF, this, &MainView::SlotCreateBlankPDF);
    connect(m_home, &HomePage::SignalClickedOpen, this, &MainView::SlotTabClickedAdd);
    connect(m_home, &HomePage::SignalOpenFile, this, &MainView::SlotOpenFile);
    // Any window may show the renamed file: all of them are asked.
    connect(m_home, &HomePage::SignalFileRenamed, CMainViewManager::getInstance(),
            &CMainViewManager::FollowRenamedFile);
    // SelectHomePage and the recent-list methods address the start page as page 0, so it has to be
    // added before any document.
    AddPage(m_home);
}

void MainView::InitConnect()
{
    // Each window makes its own set of shortcuts. Qt::WindowShortcut limits a key to the window it
    // belongs to, so with two windows open Ctrl+O acts in the active one and is not ambiguous.
    auto *open = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_O), this);
    open->setContext(Qt::WindowShortcut);
    connect(open, &QShortcut::activated, this, &MainView::SlotTabClickedAdd);
    auto *create = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_N), this);
    create->setContext(Qt::WindowShortcut);
    connect(create, &QShortcut::activated, this, &MainView::SlotCreateBlankPDF);
    auto *nextTab = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_Tab), this);
    nextTab->setContext(Qt::WindowShortcut);
    connect(nextTab, &QShortcut::activated, this, [this] { ShowTabStep(1); });
    // Shift+Tab arrives as Backtab.
    auto *previousTab = new QShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Backtab), this);
    previousTab->setContext(Qt::WindowShortcut);
    connect(previousTab, &QShortcut::activated, this, [this] { ShowTabStep(-1); });
    InitDocumentShortcuts();
}

// The menus are popups, so their entries' keys act only while one is open: the window binds
// the keys of the document's file commands itself and hands them on like the entries.
void MainView::InitDocumentShortcuts()
{
    const struct
    {
        QKeySequence keys;
        const char *id;
    } commands[] = {
        {QKeySequence(QKeySequence::Save), "save"},
        {DocumentMenu::SaveAsKeys(), "save_as"},
        {QKeySequence(QKeySequence::Print), "print"},
        {QKeySequence(QStringLiteral("Ctrl+D"), QKeySequence::PortableText), "doc_property"},
    };
    for (const auto &command : commands) {
        // A platform may define no key for a standard action, and there is nothing to bind then.
        if (command.keys.isEmpty())
            continue;
        auto *shortcut = new QShortcut(command.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // Makes the id readable on the shortcut object; the handler below uses its own captured
        // copy.
        shortcut->setProperty("command", QString::fromLatin1(command.id));
        // Copied into the lambda by value, because the commands array is local and gone by the
        // time a key is pressed.
        const QString id = QString::fromLatin1(command.id);
        connect(shortcut, &QShortcut::activated, this, [this, id] { MainBoxHandle(id); });
    }
}

// ---- frame

CWindowTitleBar *MainView::TitleBar() const
{
    // Null when the window has no title bar or one of another class, so callers test the result
    // before using it.
    return qobject_cast<CWindowTitleBar *>(titleBar());
}

// Gives 0 while there is no tab bar, which lets loops over the tabs use m_tabBar in their body
// without a test of their own.
int MainView::TabCount() const
{
    return m_tabBar ? m_tabBar->count() : 0;
}

// Null while the start page is shown, since no tab is selected then, and also when the selected
// tab holds a page that is not a MainBox. Commands use this to do nothing when there is no
// document.
MainBox *MainView::CurrentBox() const
{
    if (!m_tabBar || !m_tabBar->validIndex(m_tabBar->currentIndex()))
        return nullptr;
    return qobject_cast<MainBox *>(m_tabBar->tabinfoByIndex(m_tabBar->currentIndex()).widget);
}

// Counts tabs whose page is a MainBox, so it can be lower than TabCount() when other pages are
// open.
int MainView::DocumentCount() const
{
    int count = 0;
    for (int i = 0; i < TabCount(); ++i)
        count += qobject_cast<MainBox *>(m_tabBar->tabinfoByIndex(i).widget) ? 1 : 0;
    return count;
}

// Takes in a page that is newly made or comes from another window. Reparenting makes this window
// its owner, so the page is destroyed with this window and no longer with the previous one.
void MainView::AddTabItem(const QString &tabText, bool dirty, QWidget *page)
{
    if (!m_tabBar || !page)
        return;
    m_tabBar->AddTab(tabText, dirty, page, true);
    page->setParent(this);
    const QMetaObject *meta = page->metaObject();
    // Pages need not be MainBox objects, so a signal the page's class does not declare is skipped.
    // The signature is normalized first, because the lookup expects "(QString,bool)" without the
    // space that SIGNAL() keeps.
    for (const PageConnection &connection : kPageConnections) {
        // The SIGNAL() form carries a code digit in front of the signature.
        if (meta->indexOfSignal(QMetaObject::normalizedSignature(connection.signal + 1)) < 0)
            continue;
        // Cuts this signal from every receiver, not just from the previous window. That also
        // prevents double calls when a page returns to a window it was in before, but any other
        // listener of these signals has to connect again after the move.
        QObject::disconnect(page, connection.signal, nullptr, nullptr);
        connect(page, connection.signal, this, connection.slot, connection.type);
    }
    AddPage(page);
    UpdateWindowDirtyState();
}

// The home button is disabled while the start page is shown, because a click on a checked button
// would uncheck it and leave neither the start page nor a tab selected. With false, the page is
// not changed here; SlotTabSelectChanged does that.
void MainView::SelectHomePage(bool home)
{
    if (!m_homeButton)
        return;
    m_homeButton->setEnabled(!home);
    if (home)
        SetCurrentPage(0);
}

// Runs on the button's toggled signal, so setChecked(true) anywhere in the class leads here and
// clears the tab selection. If the button is already checked, no signal is sent and nothing
// happens.
void MainView::SlotSelectHome(bool checked)
{
    SelectHomePage(checked);
    if (checked && m_tabBar) {
        m_tabBar->ClearSelect();
        setWindowTitle(AppTitle());
        UpdateWindowDirtyState();
    }
}

// The signal is queued, so the tab may be gone by now; an index that is no longer valid falls back
// to the start page. Unchecking the home button runs SlotSelectHome(false), which enables it
// again.
void MainView::SlotTabSelectChanged(int nIndex)
{
    if (nIndex < 0 || !m_tabBar || !m_tabBar->validIndex(nIndex)) {
        m_homeButton->setChecked(true);
    } else {
        m_homeButton->setChecked(false);
        SetCurrentPage(m_tabBar->tabinfoByIndex(nIndex).widget);
        setWindowTitle(m_tabBar->tabText(nIndex));
        // The document now in front may still be in its full-screen state from before; if the
        // window is not full screen, it is told to leave that state so the two agree.
        if (!isFullScreen())
            MainBoxHandle(QStringLiteral("exit_full_screen"));
    }
    UpdateWindowDirtyState();
}

void MainView::UpdateWindowDirtyState()
{
    // setWindowModified() alone does not emit windowTitleChanged, so it is emitted by hand. The
    // argument is empty: listeners have to read the title and the modified flag from the window
    // itself.
    setWindowModified(m_tabBar && m_tabBar->IsCurrentTabDirty());
    emit windowTitleChanged(QString());
}

void MainView::SlotTabCountChanged()
{
    const int count = TabCount();
    m_tabNum->setText(QString::number(count));
    m_tabNum->setVisible(count > 0);
    // Without tabs there is no edge to follow, so the add button returns to the place InitTabBar
    // gave it.
    if (count == 0)
        m_tabAdd->move(10, 6);
}

// Keeps the button 10 pixels after the reported position as long as there is room. With
// tabRoomRight() at 300, a position of 200 gives min(210, 306) = 210, while 300 gives min(310,
// 306) = 306.
void MainView::SlotTabWidthChanged(const QPoint &pos)
{
    // Never over a tab: at most at the start of the room the tab bar leaves free for it.
    m_tabAdd->move(qMin(pos.x() + 10, m_tabBar->tabRoomRight() + 6), 6);
}

void MainView::ZoomWindow()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainView::BringToFront()
{
    // Clears the minimized bit and leaves the others alone, so a maximized or full-screen window
    // comes back as it was.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

// Steps without wrapping around, unlike ShowTabStep: at the last tab the index handed on is one
// past the end. ShowPreTab does the same in the other direction.
void MainView::ShowNextTab()
{
    if (m_tabBar)
        m_tabBar->SetCurrentIndex(m_tabBar->currentIndex() + 1);
}

void MainView::ShowPreTab()
{
    if (m_tabBar)
        m_tabBar->SetCurrentIndex(m_tabBar->currentIndex() - 1);
}

// Moves by step tabs and wraps at both ends. With 3 tabs, a step of 1 from tab 2 gives 3 % 3 = 0.
// A step of -1 from tab 0 gives -1 % 3 = -1 in C++, and adding the count before the second modulo
// turns that into 2.
void MainView::ShowTabStep(int step)
{
    const int count = TabCount();
    if (count <= 0)
        return;
    const int current = m_tabBar->currentIndex();
    // From the start page the first step goes to the first (or the last) tab.
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
    m_tabBar->SetCurrentIndex(next);
}

void MainView::CloseAllWindows()
{
    CMainViewManager::getInstance()->CloseAllWindows();
}

void MainView::BringAllToFront()
{
    CMainViewManager::getInstance()->BringAllToFront();
}

void MainView::MoveWindowLeft() {}

void MainView::MoveWindowRight() {}

void MainView::ReplaceTiledWindow() {}

// Runs from the constructor and may run again at any time: each text is fetched anew through Tr(),
// so it follows the current language.
void MainView::UpdateText()
{
    TRMainWindow::UpdateText();
    if (m_homeButton)
        m_homeButton->setToolTip(Tr("Startup Page"));
    m_menu.UpdateText();
    if (m_tabAdd)
        m_tabAdd->setToolTip(
            Tr("Open PDF") +
            QStringLiteral("(%1)").arg(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText)));
    if (m_tabNum)
        m_tabNum->setToolTip(Tr("Open Tabs"));
}

void MainView::UpdateStyle()
{
    TRMainWindow::UpdateStyle();
    m_menu.UpdateStyle();
}

void MainView::changeEvent(QEvent *event)
{
    TRMainWindow::changeEvent(event);
}

void MainView::loadWindowGeometry()
{
    const QByteArray geometry = CSettingManager::GetRecordValue(QStringLiteral("Window_Geometry")).toByteArray();
    const bool maximized = CSettingManager::GetRecordValue(QStringLiteral("Window_Maximized")).toBool();
    if (geometry.isEmpty()) {
        resize(1280, 800);
        MoveToCenter();
        KeepOnScreen();
    } else {
        restoreGeometry(geometry);
        // The stored place may lie off today's screens (a screen unplugged, a window dragged
        // half out): the normal geometry is brought onto one before any maximised state.
        const bool restoredMaximized = windowState() & Qt::WindowMaximized;
        if (restoredMaximized)
            setWindowState(windowState() & ~Qt::WindowMaximized);
        KeepOnScreen();
        // Applied when the window manager shows the window, not here.
        if (maximized || restoredMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    // The 0 is the layout version and must equal the one saveWindowGeometry passes to saveState();
    // restoreState() refuses a layout saved under another version.
    const QByteArray state = CSettingManager::GetRecordValue(QStringLiteral("Window_State")).toByteArray();
    if (!state.isEmpty())
        restoreState(state, 0);
    // The button follows the window's real state, not the stored flag.
    if (CWindowTitleBar *bar = TitleBar()) {
        if (auto *max = bar->findChild<QPushButton *>(QStringLiteral("max_button")))
            max->setChecked(isMaximized());
    }
}

// A full-screen window saves nothing, so the records of its last ordinary state survive and the
// next start does not come up with a screen-filling frame.
void MainView::saveWindowGeometry()
{
    if (isFullScreen())
        return;
    CSettingManager::SetRecordValue(QStringLiteral("Window_Geometry"), saveGeometry());
    CSettingManager::SetRecordValue(QStringLiteral("Window_State"), saveState(0));
    CSettingManager::SetRecordValue(QStringLiteral("Window_Maximized"), isMaximized());
}

// Reacting to a state change can cause further ones, through the title bar or the document. The
// guard lets the first through and ignores the rest for 100 ms: after a change at 0 ms, one at 40
// ms gets no reaction and one at 150 ms does. The event itself goes on to the base class in either
// case.
bool MainView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && !m_stateGuard) {
        m_stateGuard = true;
        ReactToWindowState(windowState());
        QTimer::singleShot(100, this, [this] { m_stateGuard = false; });
    }
    return TRMainWindow::event(event);
}

// Reacts without looking at m_stateGuard, so a state reported this way is handled even within the
// 100 ms after a window event.
void MainView::SlotWindowStateChanged(Qt::WindowState state)
{
    ReactToWindowState(state);
}

void MainView::ReactToWindowState(Qt::WindowStates state)
{
    const bool fullScreen = state.testFlag(Qt::WindowFullScreen);
    CWindowTitleBar *bar = TitleBar();
    if (bar)
        bar->EnterFullScreen(fullScreen);
    if (fullScreen)
        return;
    // The document may have hidden the bar through SlotSetTitleBarVisible, so it is shown again on
    // leaving full screen. isHidden() tells an explicitly hidden bar from one that is merely not
    // visible because the window has not been shown yet.
    if (bar && bar->isHidden())
        bar->show();
    MainBoxHandle(QStringLiteral("exit_full_screen"));
}

// ---- opening

QVariantMap MainView::ViewDefaults() const
{
    // A setting that is not stored yields an invalid QVariant under its key, so the presence of a
    // key in the result does not mean there is a value.
    const CSettingManager *settings = CSettingManager::getInstance();
    return {{QStringLiteral("zoom"), settings->m_mapDisplay.value(QStringLiteral("Page_View"))},
            {QStringLiteral("displayMode"), settings->m_mapDisplay.value(QStringLiteral("Page_Layout"))},
            {QStringLiteral("cursor"), settings->m_mapDisplay.value(QStringLiteral("Page_Cursor"))}};
}

void MainView::ShowInformation(const QString &text, const QString &detail)
{
    TRMessageBox::information(true, this, this, AppTitle(), text, detail, QMessageBox::Ok, 332);
}

// Finds a message by looking at the disk first and at the load status second. Existence is tested
// before readability, because isReadable() is also false for a missing file and permissions would
// be blamed. A status that is neither kDamaged nor kNoPages gets the general text.
QString MainView::OpenFailureReason(const QString &path, int status)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Tr(kMovedOrDamaged);
    if (!info.isReadable())
        return Tr("You do not have permission to read this file.");
    if (status == MainBox::kDamaged || status == MainBox::kNoPages)
        return Tr("The file is damaged or is not a PDF document.");
    return Tr(kMovedOrDamaged);
}

void MainView::ShowOpenFailure(const QString &path, const QString &detail)
{
    // Several files may be opened at once: the box says which one failed.
    const QString name = QFileInfo(path).fileName();
    // With an empty name the detail stands alone. Name and detail are filled in by one arg() call,
    // so a "%2" in a file name is not replaced.
    TRMessageBox::information(true, this, this, QString(), Tr("Failed to Open"),
                              name.isEmpty() ? detail : QStringLiteral("\u201C%1\u201D\n%2").arg(name, detail),
                              QMessageBox::Ok, 332);
}

void MainView::SlotOpenFile(int &nRet, const QVariantMap &mapInfo, bool bTips)
{
    Q_UNUSED(bTips)
    nRet = -1;
    // A quit that asks nothing opens nothing more (a password prompt would hold it); the
    // caller reports nothing and forgets nothing.
    if (CMainViewManager::getInstance()->IsQuittingWithoutPrompts()) {
        nRet = MainBox::kPasswordCancelled;
        return;
    }
    // From here on -1 stands for a failure before any document was created. An empty path returns
    // it without a message box; a dropped link that is not a local file ends up here.
    const QString path = mapInfo.value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists()) {
        ShowOpenFailure(path, Tr(kMovedOrDamaged));
        return;
    }
    if (!IsOpenableFile(path)) {
        ShowOpenFailure(path, Tr("Unsupported file format."));
        return;
    }
    // Asked before anything is loaded, so a file already open is brought forward instead of being
    // loaded a second time. That counts as success.
    if (CMainViewManager::getInstance()->OpenExistDocument(path, mapInfo)) {
        nRet = 0;
        return;
    }

    CSettingManager *settings = CSettingManager::getInstance();
    QVariantMap options = mapInfo;
    // Fills gaps without overwriting: a missing key and a null value are treated alike, because
    // value() returns a null QVariant for both. A zoom remembered in the recent record therefore
    // wins over the one from the settings.
    auto setDefault = [&options](const QString &key, const QVariant &value) {
        if (options.value(key).isNull())
            options.insert(key, value);
    };
    setDefault(QStringLiteral("pageIndex"), 0);
    const QVariantMap view = ViewDefaults();
    for (auto it = view.constBegin(); it != view.constEnd(); ++it)
        setDefault(it.key(), it.value());
    const QString restoreView = QStringLiteral("Restore_View");
    // Applies when Restore_View is stored as false; a missing key counts as on. The side panels
    // are then forced to fixed values here, even over remembered ones, while page and zoom are
    // reset in the record by SlotDocumentClosed.
    if (settings->m_mapGeneral.contains(restoreView) && !settings->m_mapGeneral.value(restoreView).toBool()) {
        options.insert(QStringLiteral("leftSide"), true);
        options.insert(QStringLiteral("leftSideIndex"), 0);
        options.insert(QStringLiteral("rightSide"), true);
        options.insert(QStringLiteral("rightSideIndex"), -1);
    }
    options.insert(QStringLiteral("comment"), settings->m_mapComment);
    // Read once per file, so the options, the mark on the tab and the decision about the recent
    // record agree even if the setting changes during a password prompt.
    const bool incognito = settings->IsPrivateEnable();

    // An image is not opened in place but turned into a new document with a page for each frame: a
    // TIFF with 3 frames gives a pageCount of 3. The tab starts dirty because this document has
    // not been saved yet, and no recent record is made.
    if (info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0) {
        QImageReader reader(path);
        const int frames = reader.imageCount();
        // imageCount() is 1 for an ordinary still image and below 1 when no image can be read.
        if (frames < 1) {
            ShowOpenFailure(path, OpenFailureReason(path, MainBox::kDamaged));
            return;
        }
        options.insert(QStringLiteral("tempPath"), settings->GetBlankDocName(info.completeBaseName()));
        options.insert(QStringLiteral("pageSize"), settings->GetBlankPageSize());
        options.insert(QStringLiteral("pageCount"), frames);
        options.insert(QStringLiteral("imgPath"), path);
        if (MainBox *box = MainBox::CreateBlankPdfBox(this, options, nRet))
            AddTabItem(info.completeBaseName(), true, box);
        return;
    }

    const QString password = mapInfo.value(QStringLiteral("psw")).toString();
    options.insert(QStringLiteral("incognito"), incognito);
    MainBox *box = MainBox::CreatePdfBox(this, path, password, options, nRet);
    if (!box) {
        // Cancelling the password prompt is the user's choice and not a failure, so no message
        // follows.
        if (nRet != MainBox::kPasswordCancelled)
            ShowOpenFailure(path, OpenFailureReason(path, nRet));
        return;
    }
    // The mark goes with the tab to whichever window it moves to.
    box->setProperty(kIncognitoProperty, incognito);
    AddTabItem(info.completeBaseName(), false, box);
    if (!incognito) {
        // Incognito describes this opening and not the file, so it is kept out of the stored
        // record.
        options.remove(QStringLiteral("incognito"));
        CRecentManager::getInstance()->AddRecentItem(path, options);
    }
    // Delayed so that the document is in its tab before a question about the default viewer can
    // appear. Later files start the timer too, but s_launcherChecked ends those calls early.
    QTimer::singleShot(kLauncherCheckDelayMs, this, &MainView::SlotCheckDefaultLauncher);
}

// Goes through this window's tabs and renames each match, whether it is in front or not. Unsaved
// temporary documents are skipped, since their path is not a file the user has renamed. The window
// title changes just for the current tab, as it shows that tab's name.
void MainView::FollowRenamedFile(const QString &oldPath, const QString &newPath)
{
    if (oldPath.isEmpty() || newPath.isEmpty())
        return;
    const QString gone = RenamedFromLocation(oldPath);
    for (int i = 0; i < TabCount(); ++i) {
        auto *box = qobject_cast<MainBox *>(m_tabBar->tabinfoByIndex(i).widget);
        if (!box || box->isTempDoc() || RenamedFromLocation(box->GetDocumentFilePath()) != gone)
            continue;
        // The tab need not be the current one, so it is named here by its index.
        box->FileRenamed(newPath);
        m_tabBar->SetCurrentIndexText(i, QFileInfo(newPath).completeBaseName());
        if (i == m_tabBar->currentIndex()) {
            setWindowTitle(m_tabBar->tabText(i));
            UpdateWindowDirtyState();
        }
    }
}

// Searches this window's tabs. A tool id in the map is run on the document at once, because a
// document that is already open does not go through the options a new one is created with. The
// plain Open command passes -1 as a valid tool id, so HandleToolID must accept that too.
bool MainView::OpenExistDocument(const QString &path, const QVariantMap &map)
{
    for (int i = 0; i < TabCount(); ++i) {
        auto *box = qobject_cast<MainBox *>(m_tabBar->tabinfoByIndex(i).widget);
        if (!box || !TRBase::CFileUtils::IsTheSameFile(box->GetDocumentFilePath(), path))
            continue;
        m_tabBar->SetCurrentIndex(i);
        BringToFront();
        if (map.contains(QStringLiteral("toolID")))
            box->HandleToolID(map.value(QStringLiteral("toolID")).toInt());
        return true;
    }
    return false;
}

// Starts from the recent record, so a known file opens with its remembered values, and then sets
// the path to the caller's spelling. An invalid toolID adds no key. The result is 0 for success,
// otherwise the status left by SlotOpenFile.
int MainView::OpenFileByPath(const QString &path, const QVariant &toolID)
{
    int status = -1;
    QVariantMap map = CRecentManager::getInstance()->GetRecentInfoByPath(path);
    map.insert(QStringLiteral("path"), path);
    if (toolID.isValid())
        map.insert(QStringLiteral("toolID"), toolID);
    SlotOpenFile(status, map, true);
    return status;
}

// Drops the recent record of a file that could not be opened. A cancelled password prompt keeps
// it, and so does a quit without prompts, which SlotOpenFile reports with the same status.
void MainView::OpenFileOrForget(const QString &path, const QVariant &toolID)
{
    const int status = OpenFileByPath(path, toolID);
    if (status != 0 && status != MainBox::kPasswordCancelled)
        RemoveRecentRecord(path);
}

void MainView::RemoveRecentRecord(const QString &path)
{
    // The start page owns the list, so the removal goes through it, after a check that page 0 is
    // still that page.
    if (m_home && PageWidgetOfIndex(0) == m_home)
        m_home->RemoveRecentRecord(path);
}

void MainView::SlotRecentOpenFile(const QString &path)
{
    OpenFileOrForget(path);
}

void MainView::SlotTabClickedAdd()
{
    OpenFileByTool(-1);
}

void MainView::OpenFileByTool(int toolID)
{
    if (!m_tabBar)
        return;
    // The image part of the filter is built from DocFilters(), giving "*.bmp *.jpg *.jpeg *.png
    // *.tif *.tiff", so a type added there appears in the dialog too. "All Files" lets other types
    // be picked; SlotOpenFile turns those away with a message.
    QStringList images;
    for (const QString &suffix : DocFilters()) {
        if (suffix != QLatin1String("pdf"))
            images << QStringLiteral("*.") + suffix;
    }
    const QString filter = QStringLiteral("PDF Files (%1);;Image Files (%2);;All Files (*.*)")
                               .arg(QStringLiteral("*.pdf"), images.join(QLatin1Char(' ')));
    QString folder = CSettingManager::GetRecordValue(QStringLiteral("last_folder")).toString();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QStringList files = QFileDialog::getOpenFileNames(this, Tr("Open"), folder, filter);
    if (files.isEmpty())
        return;
    // The chosen files come from one folder, so the first is enough. It is stored before opening,
    // so the folder is remembered even when a file fails to load.
    CSettingManager::SetRecordValue(QStringLiteral("last_folder"), QFileInfo(files.first()).absolutePath());
    for (const QString &file : files)
        OpenFileOrForget(file, toolID);
    TR_LOG_INFO("Open File By ID:%d", toolID);
}

void MainView::SlotCreateBlankPDF()
{
    CSettingManager *settings = CSettingManager::getInstance();
    QVariantMap map = ViewDefaults();
    map.insert(QStringLiteral("pageSize"), settings->GetBlankPageSize());
    bool countRead = false;
    // countRead separates a number from a missing or unreadable value, which gives kMinBlankPages.
    // A stored 0 or a negative number is raised to that minimum, and a huge one is cut to
    // kMaxBlankPages.
    const int count = settings->m_mapBlank.value(QStringLiteral("Page_Count")).toInt(&countRead);
    // A hand-edited setting.ini must not make thousands of pages or none.
    map.insert(QStringLiteral("pageCount"), countRead ? qBound(kMinBlankPages, count, kMaxBlankPages) : kMinBlankPages);
    map.insert(QStringLiteral("tempPath"), settings->GetBlankDocName(QString()));
    map.insert(QStringLiteral("pageIndex"), 0);
    map.insert(QStringLiteral("comment"), settings->m_mapComment);
    int status = -1;
    if (MainBox *box = MainBox::CreateBlankPdfBox(this, map, status)) {
        // The tab takes its name from the temporary path without folder and suffix, and starts
        // dirty because nothing has been saved yet.
        AddTabItem(QFileInfo(map.value(QStringLiteral("tempPath")).toString()).completeBaseName(), true, box);
        TRBase::CGaReportManager::getInstance()->SendGaReport(QStringLiteral("Creat_Blank_PDF"), QString(), false);
    }
    TR_LOG_INFO("Create Blank PDF");
}

// Accepts anything that carries URLs, without looking at types; whether a file can be opened is
// decided per file in SlotOpenFile.
void MainView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainView::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    for (const QUrl &url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        // Opening waits until the drop handler has returned, because a password or error box
        // inside it would keep the program that started the drag waiting. The path is captured by
        // value, as the loop variable is gone by then. A dropped file that fails keeps its recent
        // record, since OpenFileByPath does not remove it.
        QTimer::singleShot(100, this, [this, path] { OpenFileByPath(path); });
    }
}

void MainView::SlotDocumentOpenAttachment(const QString &strPath)
{
    if (IsOpenableFile(strPath)) {
        OpenFileOrForget(strPath);
        return;
    }
    // Supported types have already gone to a tab of their own, so what remains is meant for the
    // desktop. A folder or a missing path ends here without a message.
    const QFileInfo info(strPath);
    if (!info.isFile())
        return;
    // A document's attachment is untrusted: nothing that runs code leaves through the
    // desktop, and anything else only when the user agrees.
    if (IsExecutableFile(strPath)) {
        ShowInformation(Tr("This attachment cannot be opened because it could run a program."), info.fileName());
        return;
    }
    const int answer = TRMessageBox::information(
        true, this, this, AppTitle(), Tr("Open this attachment with the default application of your desktop?"),
        info.fileName(), QMessageBox::Yes | QMessageBox::No, 332);
    // This is TRMessageBox's own result code and not QMessageBox::Yes, which has a different
    // value. Any other result leaves the file unopened.
    if (answer == 3)
        QDesktopServices::openUrl(QUrl::fromLocalFile(strPath));
}

// ---- document events and queries

void MainView::SlotDocumentRename(const QString &strOld, const QString &strNew)
{
    // Works as a signal handler: in a plain call sender() is null and nothing happens. The name
    // goes to the current tab, so the document that emits this has to be the one in front.
    // FollowRenamedFile covers renames that concern other tabs.
    if (!qobject_cast<QWidget *>(sender()) || !m_tabBar)
        return;
    const int index = m_tabBar->currentIndex();
    m_tabBar->SetCurrentIndexText(index, QFileInfo(strNew).completeBaseName());
    // The title shows the current tab's name: it follows too.
    if (index >= 0) {
        setWindowTitle(m_tabBar->tabText(index));
        UpdateWindowDirtyState();
    }
    CRecentManager::getInstance()->RenameRecentItemData(strOld, strNew);
}

void MainView::SlotDocumentSaveAs(const QString &strOld, const QString &strNew)
{
    Q_UNUSED(strOld)
    QVariantMap map = ViewDefaults();
    map.insert(QStringLiteral("path"), strNew);
    map.insert(QStringLiteral("pageIndex"), 0);
    if (!qobject_cast<QWidget *>(sender()) || !m_tabBar)
        return;
    // The tab takes the new name, and the new file gets its own recent record at page 0 with the
    // default view, unless private mode is on. The record of the old path is left as it is.
    m_tabBar->SetCurrentIndexText(m_tabBar->currentIndex(), QFileInfo(strNew).completeBaseName());
    if (!CSettingManager::getInstance()->IsPrivateEnable())
        CRecentManager::getInstance()->AddRecentItem(strNew, map);
}

void MainView::SlotDocumentChanged(bool dirty)
{
    if (qobject_cast<QWidget *>(sender()) && m_tabBar) {
        // The mark goes on the current tab, so the emitting document has to be the one in front.
        // UpdateWindowDirtyState then carries the mark over to the window.
        m_tabBar->SetCurrentIndexDirty(m_tabBar->currentIndex(), dirty);
        setWindowTitle(m_tabBar->tabText(m_tabBar->currentIndex()));
    }
    UpdateWindowDirtyState();
}

void MainView::SlotFirstThumbRendered(const QString &pdfPath, bool hasPassword)
{
    CRecentManager::getInstance()->FirstThumbRendered(pdfPath, hasPassword);
}

void MainView::SlotCommentOptionChanged()
{
    // Reads the options back from the document in front, not from the sender, and does nothing
    // while the start page is shown.
    if (MainBox *box = CurrentBox())
        CSettingManager::getInstance()->SetCommentOption(box->GetCommentOption());
}

void MainView::SlotSetTitleBarVisible(bool visible)
{
    if (QWidget *bar = titleBar())
        bar->setVisible(visible);
}

void MainView::SlotClickedFileButton(const QPoint &pos)
{
    m_menu.PopoupFileMenu(this, pos);
}

void MainView::SlotClickedToolButton(const QString &path, const QString &password, const QVariant &tool)
{
    // The log names the tool alone; path and password are left out of it.
    TR_LOG_INFO("Clicked Tool Button:%s", tool.toString().toUtf8().constData());
    CMainViewManager::getInstance()->OpenToolBox(path, password, tool);
}

void MainView::SlotContextMenu(const QPoint &pos)
{
    m_menu.PopoupTabMenu(this, pos);
}

void MainView::SlotGetUserName(QString &user_name)
{
    // The login name is the last part of the home folder: "/home/user1" gives "user1". It is
    // worked out once per run. A member's email address, when there is one, takes its place, and
    // that is asked for on each call because signing in or out changes it.
    static const QString login =
        QStandardPaths::standardLocations(QStandardPaths::HomeLocation).value(0).section(QLatin1Char('/'), -1);
    user_name = login;
    const QString email = CMemberManager::getInstance()->GetMemberEmail();
    if (!email.isEmpty())
        user_name = email;
}

void MainView::SlotGetCurrentTabInfo(QVariantMap &info)
{
    // Cleared first, so an empty map tells the menu that no document is in front. The key names
    // are an agreement with DocumentMenu, which asks for this map when it sets up its entries.
    info.clear();
    MainBox *box = CurrentBox();
    if (!box)
        return;
    info.insert(QStringLiteral("dirty"), m_tabBar->IsCurrentTabDirty());
    info.insert(QStringLiteral("tabCount"), m_tabBar->count());
    info.insert(QStringLiteral("is_temp"), box->isTempDoc());
    info.insert(QStringLiteral("module_index"), box->GetModuleIndex());
    info.insert(QStringLiteral("unavailable"), MainBox::UnavailableCommands());
    info.insert(QStringLiteral("unavailable_reason"), MainBox::UnavailableReason());
}

void MainView::SlotGetRecentFileList(QStringList &listRecent)
{
    // Without the start page on page 0 the caller's list is left unchanged.
    if (m_home && PageWidgetOfIndex(0) == m_home)
        listRecent = m_home->GetRecentFileList();
}

// Uses the key names "path" and "psw" that SlotOpenFile reads, so an entry can be passed back as
// its mapInfo to open the file again with the same password.
QVariantList MainView::GetOpenedFiles() const
{
    QVariantList files;
    for (int i = 0; i < TabCount(); ++i) {
        if (auto *box = qobject_cast<MainBox *>(m_tabBar->tabinfoByIndex(i).widget))
            files << QVariantMap{{QStringLiteral("path"), box->GetDocumentFilePath()},
                                 {QStringLiteral("psw"), box->GetDocumentFilePsw()}};
    }
    return files;
}

// ---- closing

void MainView::SlotCloseTab(int nIndex)
{
    // Asks the page to close and does not remove anything itself. Tab and page stay until the page
    // reports through SignalDocumentClosed, which also tells when the close was refused.
    if (nIndex < 0 || !m_tabBar)
        return;
    if (QWidget *page = m_tabBar->tabinfoByIndex(nIndex).widget) {
        // A document that came in after the quit began drops its changes too.
        if (auto *box = qobject_cast<MainBox *>(page); box && CMainViewManager::getInstance()->IsQuittingWithoutPrompts())
            box->DropChangesOnClose();
        page->close();
    }
}

void MainView::DropChangesOnClose()
{
    // Marks the documents without closing them. One that is moved in later is marked by
    // SlotCloseTab when its turn comes.
    for (int i = 0; i < TabCount(); ++i)
        if (auto *box = qobject_cast<MainBox *>(m_tabBar->tabinfoByIndex(i).widget))
            box->DropChangesOnClose();
}

void MainView::CloseCurrentTab()
{
    if (m_tabBar)
        SlotCloseTab(m_tabBar->currentIndex());
}

void MainView::SlotCloseAllTabs()
{
    // Closes one tab per call. SlotDocumentClosed sees m_closingAll and calls again after a timer,
    // until no tab is left and the flag is cleared here. From the start page, where no tab is
    // current, it begins with tab 0.
    if (TabCount() == 0) {
        m_closingAll = false;
        return;
    }
    m_closingAll = true;
    const int current = m_tabBar->currentIndex();
    SlotCloseTab(current >= 0 ? current : 0);
}

void MainView::SlotCloseOtherTabs()
{
    // Also closes one tab per call and comes back through SlotDocumentClosed. With tabs A, B and C
    // and B current, index 0 is closed first; B is then at index 0, so index 1 is closed next, and
    // a count of 1 ends the chain.
    const int count = TabCount();
    if (count == 1) {
        m_closingOthers = false;
    } else if (count >= 2) {
        m_closingOthers = true;
        SlotCloseTab(m_tabBar->currentIndex() != 0 ? 0 : 1);
    }
}

void MainView::CloseCurrentWindow()
{
    // The flag makes SlotDocumentClosed go on to close the window itself after the tabs. Without
    // tabs, close() still waits for a timer, so the handler that led here can return first.
    m_closingWindow = true;
    if (TabCount() == 0)
        QTimer::singleShot(kChainStepMs, this, [this] { close(); });
    else
        SlotCloseAllTabs();
}

void MainView::SlotDocumentClosed(bool bClosed)
{
    // One refused close, for instance a cancelled save prompt, ends the whole chain: all three
    // flags are cleared so that no further tab is closed, and the false tells listeners that this
    // window stays.
    if (!bClosed) {
        m_closingWindow = m_closingAll = m_closingOthers = false;
        emit SignalMainViewClosed(false);
        return;
    }
    if (auto *page = qobject_cast<QWidget *>(sender())) {
        // A document opened incognito leaves no view state behind.
        if (auto *box = qobject_cast<MainBox *>(page); box && !box->property(kIncognitoProperty).toBool()) {
            // Has to be read before the page is deleted below. It updates the recent record, from
            // which OpenFileByPath takes its starting values next time.
            QVariantMap state = box->GetDisplayOption();
            const CSettingManager *settings = CSettingManager::getInstance();
            const QString restoreView = QStringLiteral("Restore_View");
            // With Restore_View stored as false, fixed values replace the real page, zoom and
            // panels in the record, so the next opening does not return to where the reader was.
            if (settings->m_mapGeneral.contains(restoreView) && !settings->m_mapGeneral.value(restoreView).toBool()) {
                state.insert(QStringLiteral("pageIndex"), 0);
                state.insert(QStringLiteral("zoom"), -2.0);
                state.insert(QStringLiteral("leftSide"), true);
                state.insert(QStringLiteral("leftSideIndex"), 0);
                state.insert(QStringLiteral("rightSide"), true);
                state.insert(QStringLiteral("rightSideIndex"), -1);
            }
            CRecentManager::getInstance()->UpdateRecentItem(box->GetDocumentFilePath(), state);
        }
        // Looked up by widget, because the page that closed need not be the current tab and
        // indexes may have shifted since it was asked. Tab and page stack let go of the page
        // before it is deleted, so neither is left pointing at it.
        const int index = m_tabBar ? m_tabBar->indexOfTabWidget(page) : -1;
        if (index >= 0)
            m_tabBar->RemoveTab(index);
        RemovePage(page);
        delete page;
        if (TabCount() == 0)
            m_homeButton->setChecked(true);
    }
    // The next step waits for a timer, so it does not start inside this slot. Closing a window
    // outranks closing all tabs, which outranks closing the others. For a window with 3 tabs, 2
    // left leads to SlotCloseAllTabs. With 1 left, close() brings closeEvent back to
    // CloseCurrentWindow, and with 0 left close() is accepted.
    QTimer::singleShot(kChainStepMs, this, [this] {
        if (m_closingWindow) {
            if (TabCount() < 2)
                close();
            else
                SlotCloseAllTabs();
        } else if (m_closingAll) {
            SlotCloseAllTabs();
        } else if (m_closingOthers) {
            SlotCloseOtherTabs();
        }
    });
    UpdateWindowDirtyState();
    // When the last tab goes and no window close is under way, the window closes as well after a
    // pause. Return_Home set to true keeps it open on the start page; a missing setting counts as
    // false.
    if (!m_closingWindow && TabCount() == 0 &&
        !CSettingManager::getInstance()->m_mapGeneral.value(QStringLiteral("Return_Home"), false).toBool())
        QTimer::singleShot(kCloseEmptyWindowMs, this, [this] { close(); });
}

void MainView::closeEvent(QCloseEvent *event)
{
    // Comes first, so that a question asked on the way is not hidden behind other windows or lost
    // in a minimized one.
    BringToFront();
    const int count = TabCount();
    // A quit by signal asks nothing: nobody may be there to answer.
    const bool askNothing = CMainViewManager::getInstance()->IsQuittingWithoutPrompts();
    // The single path that accepts the event. A window with documents gets here later, once its
    // last tab is gone and close() is called again, so geometry is saved and the true signal sent
    // when the window really goes.
    if (count == 0) {
        saveWindowGeometry();
        if (!askNothing && CMainViewManager::getInstance()->WindowsCount() == 1 &&
            TRApplication::GetAppValue(QStringLiteral("ProductDomain")) != QLatin1String("domestic"))
            ShowReview(QStringLiteral("unknown"));
        emit SignalMainViewClosed(true);
        TRBase::CGaReportManager::ReleaseReport();
        event->accept();
        return;
    }
    // Documents close step by step and may ask to be saved, so the window cannot go within this
    // event. It is refused now, and CloseCurrentWindow calls close() again when the tabs are done.
    event->ignore();
    // The question is skipped when it has no point: there is a single tab, nobody is to be asked,
    // or the user has chosen to close all tabs every time.
    if (count == 1 || askNothing || TRCheckBox::IsMarked(QStringLiteral("close_all"))) {
        CloseCurrentWindow();
        return;
    }
    TRCheckBox box(true, this, QString(), Tr("Do you want to close all tabs or the current tab?"),
                   Tr("Always close all tabs"), Tr("Close Current Tab"), Tr("Close All Tabs"));
    box.SetMaskedWindow(this);
    const int answer = box.exec();
    // Dismissed by a quit that asks nothing: the window closes once every prompt has returned.
    if (CMainViewManager::getInstance()->IsQuittingWithoutPrompts())
        return;
    // 1 and 2 stand for the two buttons in the order they were passed. Any other result means the
    // box was dismissed: nothing closes, and the stored "close_all" mark keeps its value.
    if (answer == 1)
        CloseCurrentTab();
    else if (answer == 2)
        CloseCurrentWindow();
    if (answer == 1 || answer == 2)
        TRCheckBox::SetMarked(QStringLiteral("close_all"), box.IsChecked());
}

// ---- moving tabs

void MainView::SlotTabItemDragIn(const QString &tabText, bool dirty, QWidget *tabWidget)
{
    // AddTabItem reparents the dropped page and cuts its connections to the window it came from,
    // so its signals arrive here from now on.
    AddTabItem(tabText, dirty, tabWidget);
}

void MainView::SlotTabItemDragOut(int nIndex, QPoint posMouse)
{
    if (!m_tabBar || !m_tabBar->validIndex(nIndex))
        return;
    // A copy, because the tab is removed before the drag starts while its text and mark are still
    // needed afterwards.
    const CTabBar::STab tab = m_tabBar->tabinfoByIndex(nIndex);
    // exec() below runs its own event loop, in which the page could be destroyed. The QPointer
    // turns null in that case and no window is made for it.
    QPointer<QWidget> page = tab.widget;
    m_tabBar->RemoveTab(nIndex);
    if (m_tabBar->count() == 0)
        m_homeButton->setChecked(true);

    QPixmap image(size());
    image.fill(Qt::transparent);
    render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // The picture is fitted into a square of 168 pixels: a window of 1280 x 800 gives 168 x 105,
    // held at (84, 10) under the pointer.
    image = image.scaled(168, 168, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    auto *drag = new QDrag(this);
    drag->setMimeData(CTabDragData(tab.text, tab.dirty, page).CreateMimeData());
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(image.width() / 2, 10));
    // Blocks until the button is released. Qt disposes of the QDrag afterwards, so it is not
    // deleted here. IgnoreAction means no drop target took the tab, so the page gets a window of
    // its own.
    const Qt::DropAction result = drag->exec(Qt::MoveAction);
    if (result == Qt::IgnoreAction && page) {
        CreateNewWindow(tab.text, tab.dirty, page, posMouse);
        UpdateWindowDirtyState();
    }
    // Checked late because SlotTabItemDragIn is queued: a tab dropped back on this window has been
    // added again by then and keeps it open. If the tab went elsewhere and was the last one, the
    // empty window closes.
    QTimer::singleShot(kChainStepMs, this, [this] {
        if (TabCount() == 0)
            close();
    });
}

void MainView::CreateNewWindow(const QString &tabText, bool dirty, QWidget *page, QPoint offset)
{
    if (!page)
        return;
    // Read before the new window is built, so the place fits where the tab was let go. With the
    // pointer at (900, 400) and an offset of (100, 20), the window goes to (800, 380), which puts
    // the grabbed point back under the pointer.
    const QPoint cursor = QCursor::pos();
    auto *window = qobject_cast<MainView *>(CMainViewManager::getInstance()->CreateMainView(nullptr));
    if (!window)
        return;
    window->show();
    window->move(cursor - offset);
    window->KeepOnScreen(cursor);
    // Taken out of this window's page stack before the new window adopts it, so the page is not
    // held by two stacks at once.
    RemovePage(page);
    window->AddTabItem(tabText, dirty, page);
    // The new window starts with its title bar shown; a document that had hidden the bar in the
    // old window keeps that state here.
    if (auto *box = qobject_cast<MainBox *>(page))
        window->SlotSetTitleBarVisible(!box->titleBarHidden);
    if (isFullScreen())
        window->showFullScreen();
}

void MainView::OpenInNewWindow()
{
    // A lone tab stays where it is, since moving it would just swap one window for another.
    if (TabCount() < 2)
        return;
    const int index = m_tabBar->currentIndex();
    const CTabBar::STab tab = m_tabBar->tabinfoByIndex(index);
    if (!tab.widget)
        return;
    CreateNewWindow(tab.text, tab.dirty, tab.widget, QPoint(0, 0));
    UpdateWindowDirtyState();
    // CreateNewWindow moves the page but leaves its tab behind, so the tab is removed here. The
    // drag path does it the other way round and removes the tab first.
    m_tabBar->RemoveTab(index);
}

// ---- commands

void MainView::SlotMenuTriggered(const QVariant &id)
{
    // The ids are matched letter for letter, "minimun" and "bing_front" included, so an id changed
    // in DocumentMenu has to change here too. One that matches nothing falls to the last branch
    // and goes to the current document.
    const QString command = id.toString();
    // These ids end here on purpose of the chain's order: they are caught before the last branch
    // and so do not reach the document.
    static const QStringList nothingHere{QStringLiteral("move_left"), QStringLiteral("move_right"),
                                         QStringLiteral("replace")};
    if (command == QLatin1String("open_in_new_window"))
        OpenInNewWindow();
    else if (command == QLatin1String("close_tab"))
        CloseCurrentTab();
    else if (command == QLatin1String("close_other_tabs"))
        SlotCloseOtherTabs();
    else if (command == QLatin1String("close_all_tabs"))
        SlotCloseAllTabs();
    else if (command == QLatin1String("open"))
        SlotTabClickedAdd();
    else if (command == QLatin1String("new"))
        SlotCreateBlankPDF();
    else if (command == QLatin1String("close_window"))
        CloseCurrentWindow();
    else if (command == QLatin1String("close_all_windows"))
        CloseAllWindows();
    else if (command == QLatin1String("minimun"))
        showMinimized();
    else if (command == QLatin1String("zoom"))
        ZoomWindow();
    else if (nothingHere.contains(command))
        return;
    else if (command == QLatin1String("next_tab"))
        ShowNextTab();
    else if (command == QLatin1String("pre_tab"))
        ShowPreTab();
    else if (command == QLatin1String("bing_front"))
        BringAllToFront();
    else if (command == QLatin1String("set"))
        SlotSettings(0);
    else
        MainBoxHandle(id);
}

// Without a document in front the command is dropped, so shortcuts such as Save do nothing on the
// start page.
void MainView::MainBoxHandle(const QVariant &id)
{
    if (MainBox *box = CurrentBox())
        box->OnMainMenuTrigger(id);
}

void MainView::SlotClickedTool(int tool)
{
    // The start page numbers its tools differently from the ids OpenFileByTool expects: 4, 5 and 6
    // become 2, 3 and 4, while 0 stays 0. Numbers 1 and 2 open a tool box without a file, 3 makes
    // a blank document, and unknown numbers are ignored.
    switch (tool) {
    case 0:
        OpenFileByTool(0);
        break;
    case 1:
        SlotClickedToolButton(QString(), QString(), QStringLiteral("batch"));
        break;
    case 2:
        SlotClickedToolButton(QString(), QString(), QStringLiteral("compress"));
        break;
    case 3:
        SlotCreateBlankPDF();
        break;
    case 4:
        OpenFileByTool(2);
        break;
    case 5:
        OpenFileByTool(3);
        break;
    case 6:
        OpenFileByTool(4);
        break;
    default:
        break;
    }
}

void MainView::SlotClickedMenu()
{
    // The menu is placed by the widget that sent the signal, so a plain call, which has no sender,
    // does nothing.
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    const QRect geometry = button->geometry();
    m_menu.PopoupHelpMenu(this, button->mapToGlobal(QPoint(0, geometry.y() + geometry.height())));
}

QVariantMap MainView::PopupSettingsBox(const QVariantMap &current, QVariantMap &languages, int page)
{
    // Remembered before the dialog opens, because the dialog can change the setting; comparing
    // afterwards shows whether it was switched on just now.
    const bool wasDefaultViewer = CSettingManager::getInstance()->IsDefaultViewer();
    SettingOption dialog(this);
    dialog.SetLanguageMap(current, languages, page);
    dialog.ShowMask(this, false);
    // Any result other than 1 returns an empty map, which tells the caller that no language or
    // skin was chosen.
    if (dialog.exec() != 1)
        return {};
    const QVariantMap answer{{QStringLiteral("language"), dialog.GetSelectLangauge()},
                             {QStringLiteral("skin"), dialog.GetSelectSkin()}};
    // Hands the setting as it stands after the dialog to the running report manager, so a change
    // takes effect without a restart.
    CUsageData::Apply(TRBase::CGaReportManager::getInstance(), CUsageData::IsSettingOn());
    // Only switching the setting on asks for the association: an Apply of other settings
    // leaves the desktop alone.
    const QString bundleId = TRBase::CSystemUtils::GetBundleIdentifier();
    if (!wasDefaultViewer && CSettingManager::getInstance()->IsDefaultViewer() &&
        !TRBase::CAssocUtils::IsPdfLauncher(bundleId))
        RequestDefaultLauncher(bundleId, AppTitle());
    return answer;
}

// ---- default viewer and desktop shortcut

void MainView::RequestDefaultLauncher(const QString &bundleId, const QString &title)
{
    TRBase::CGaReportManager::getInstance()->SendGaReport(QStringLiteral("Activate_Set_Default"), QString(), false);
    if (!CDesktopIntegration::MakeDefaultPdfViewer(bundleId, title, QCoreApplication::applicationFilePath()))
        TR_LOG_INFO("default PDF viewer not set: no desktop entry %s", bundleId.toUtf8().constData());
    // The desktop is asked later whether the association holds. SlotSetAssocResult reports success
    // if it does and stays silent otherwise, so the timer can be started even when the request has
    // failed.
    QTimer::singleShot(kAssocResultDelayMs, this, &MainView::SlotSetAssocResult);
}

void MainView::SlotCheckDefaultLauncher()
{
    if (s_launcherChecked)
        return;
    // Set before the box is shown, because exec() runs an event loop in which another file's timer
    // could bring control back here and open a second box.
    s_launcherChecked = true;
    const QString title = AppTitle();
    const QString bundleId = TRBase::CSystemUtils::GetBundleIdentifier();
    if (TRApplication::IsPellamProduct())
        return;
    CSettingManager *settings = CSettingManager::getInstance();
    // With the setting on, no question is asked: if another program has become the default since,
    // the association is made again quietly. This is how the choice lasts across runs.
    if (settings->IsDefaultViewer()) {
        if (!TRBase::CAssocUtils::IsPdfLauncher(bundleId))
            CDesktopIntegration::MakeDefaultPdfViewer(bundleId, title, QCoreApplication::applicationFilePath());
        return;
    }
    if (TRCheckBox::IsMarked(QStringLiteral("pdf_Launcher")) || TRBase::CAssocUtils::IsPdfLauncher(bundleId))
        return;
    TRCheckBox box(true, this, QString(), Tr("Do you want to set %1 as your default PDF viewer?").arg(title),
                   Tr("Don't show again"), Tr("Later"), Tr("Yes"));
    box.SetMaskedWindow(this);
    const int answer = box.exec();
    // 2 is the second button, "Yes", and 1 is "Later". Saying yes also stores the setting, so
    // later runs take the branch above and do not ask again.
    if (answer == 2) {
        RequestDefaultLauncher(bundleId, title);
        settings->SetDefaultViewer(true);
    }
    // "Don't show again" counts with either button, but not when the box was closed without an
    // answer.
    if ((answer == 1 || answer == 2) && box.IsChecked())
        TRCheckBox::SetMarked(QStringLiteral("pdf_Launcher"), true);
}

void MainView::SlotSetAssocResult()
{
    if (TRBase::CAssocUtils::IsPdfLauncher(TRBase::CSystemUtils::GetBundleIdentifier()))
        TRBase::CGaReportManager::getInstance()->SendGaReport(QStringLiteral("Set_Default_Succeed"), QString(), false);
}

void MainView::SlotClickedSetAsDefault()
{
    // Stored even if the program already is the default viewer, so SlotCheckDefaultLauncher
    // restores the association in a later run should it be lost.
    CSettingManager::getInstance()->SetDefaultViewer(true);
    const QString bundleId = TRBase::CSystemUtils::GetBundleIdentifier();
    if (!TRBase::CAssocUtils::IsPdfLauncher(bundleId))
        RequestDefaultLauncher(bundleId, AppTitle());
}

void MainView::SlotClickedCreateLink()
{
    const QString title = AppTitle();
    const QString link = DesktopLinkPath();
    const QString publicDesktop = TRBase::CFileUtils::GetPublicDesktopPath();
    // A shortcut on the shared desktop counts as well. Its path may be empty, and is tested first
    // because the name would otherwise be looked for in the root folder. An existing launcher is
    // left as it is and not rewritten.
    const bool exists = QFileInfo::exists(link) ||
                        (!publicDesktop.isEmpty() &&
                         QFileInfo::exists(publicDesktop + QLatin1Char('/') + title + QStringLiteral(".desktop")));
    if (exists) {
        ShowInformation(Tr("Shortcut already exists."));
        return;
    }
    const bool created = WriteDesktopLauncher(link, title, TRBase::CFileUtils::GetApplicationFilePath());
    ShowInformation(created ? Tr("Shortcut successfully created!") : Tr("Failed to create shortcuts."));
}
