/*
 * Builds the tools window and drives it through one number, the tool id: 0 is the home page and 1
 * to 9 are the tools. The same id is the button's id in the tab group and the index in the tool
 * stack, while kTools, the tabs and the pages are read at id - 1. Code that opens a tool presses
 * its tab button, so user clicks and calls from code meet in SlotClickedTools, which turns the
 * page. Above that sits the main stack, with the plugin page at 0 and the tools at 1. Job signals
 * from the pages come back to the tabs through sender() and the page's type().
 */
#include "ToolBox.h"

#include "BasePDFTool.h"
#include "CFileUtils.h"
#include "CGaReportManager.h"
#include "CImageButton.h"
#include "CToolTab.h"
#include "CWindowTitleBar.h"
#include "HomeTool.h"
#include "PluginPage.h"
#include "TRApplication.h"
#include "TRMessageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

namespace {

// By tool id - 1: the name AddOperateFile takes, and what the page relays besides its
// open, start and finish signals.
struct ToolEntry
{
    // Matched whole and case-sensitively in AddOperateFile.
    const char *name;
    // Source text, not the translation; UpdateText looks it up again, so the tabs follow a
    // language change.
    const char *tabText;
    bool relaysOpened;
    bool relaysAutoOpen;
};

// The order is part of the contract: position plus one is the tool id. "compress" is entry 6, so
// its id is 7. The fold slots rely on this order too, as they show ranges of ids.
const ToolEntry kTools[UIToolBox::kToolCount] = {
    {"pdf2word", QT_TRANSLATE_NOOP("QObject", "To Word"), true, false},
    {"pdf2excel", QT_TRANSLATE_NOOP("QObject", "To Excel"), true, false},
    {"pdf2ppt", QT_TRANSLATE_NOOP("QObject", "To PowerPoint"), true, false},
    {"pdf2image", QT_TRANSLATE_NOOP("QObject", "To Image"), true, false},
    {"office2pdf", QT_TRANSLATE_NOOP("QObject", "Office to PDF"), false, true},
    {"image2pdf", QT_TRANSLATE_NOOP("QObject", "Image to PDF"), false, true},
    {"compress", QT_TRANSLATE_NOOP("QObject", "Compress PDF"), true, true},
    {"merge", QT_TRANSLATE_NOOP("QObject", "Merge PDF"), true, true},
    {"split", QT_TRANSLATE_NOOP("QObject", "Split PDF"), true, false},
};

// Keys in record.ini. A renamed key reads as missing, and loadWindowGeometry then falls back as on
// a first start.
const char kGeometryKey[] = "ToolBox_Geometry";
const char kStateKey[] = "ToolBox_State";
const char kMaximizedKey[] = "ToolBox_Maximized";

// The context must stay "QObject", the one QT_TRANSLATE_NOOP marks the tab texts with; under
// another context the lookup misses and the source text is shown.
QString Tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

void SendEvent(const char *key)
{
    TRBase::CGaReportManager::getInstance(nullptr)->SendGaReport(QLatin1String(key), QString(), false);
}

// Ends in a slash because the callers append the file name directly.
QString RecordDir()
{
    return TRApplication::AppCacheDirPath() + QStringLiteral("/setting/");
}

} // namespace

// setupUi comes before the Init calls, UpdateText and loadWindowGeometry, which all use the
// widgets or the finished window. With no saved state loadWindowGeometry calls showNormal, so
// construction itself can show the window.
ToolBox::ToolBox(QWidget *parent) : TRMainWindow(parent), m_tabGroup(nullptr)
{
    setObjectName(QStringLiteral("box_border"));
    setWindowIcon(QIcon(QStringLiteral(":/res/info/%1/app_logo.ico").arg(TRApplication::GetProductFlag())));
    setWindowTitle(TRApplication::GetAppValue(QStringLiteral("Title")));
    setAcceptDrops(true);
    m_ui.setupUi(this);
    // The base keeps its own page stack as the central widget; the main stack is its page.
    AddPage(m_ui.mainStack);
    SetCurrentPage(m_ui.mainStack);
    InitTitleBar();
    InitMenuBar();
    InitConnect();
    UpdateText();
    loadWindowGeometry();

    // The check result only picks the event to report here; the page to show is chosen in
    // AddOperateFile.
    switch (PluginPage::CheckPlugin()) {
    case 0:
        SendEvent("Converter_Popup");
        break;
    case 1:
        SendEvent("Plugin_Popup");
        break;
    case 2:
        SendEvent("Plugin_Upgrade_Popup");
        break;
    default:
        break;
    }
}

ToolBox::~ToolBox() = default;

// The window frees itself after an accepted close, so a raw pointer kept by the caller dangles
// from then on. A close that closeEvent ignores leaves it alive.
ToolBox *ToolBox::CreateToolBox(QWidget *parent)
{
    auto *box = new ToolBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

void ToolBox::InitTitleBar()
{
    // With another kind of title bar nothing is added. The labels are children of the bar, which
    // deletes them.
    auto *bar = qobject_cast<CWindowTitleBar *>(titleBar());
    if (!bar)
        return;
    bar->SetLeftLayoutMargin(8);
    auto *logo = new QLabel(bar);
    const QString brand = TRApplication::GetBrand();
    logo->setObjectName(brand.isEmpty() ? QStringLiteral("title_logo") : QStringLiteral("title_logo_%1").arg(brand));
    logo->setFixedSize(20, 20);
    bar->AddWidgetToLeft(logo, 0);
    auto *title = new QLabel(TRApplication::GetAppValue(QStringLiteral("Title")), bar);
    title->setObjectName(QStringLiteral("label_normal"));
    title->setFixedWidth(100);
    bar->AddWidgetToLeft(title, 0);
    bar->SetChildVisible(QStringLiteral("message_button"), false);
    bar->SetChildVisible(QStringLiteral("menu_button"), false);
}

void ToolBox::InitMenuBar() {}

void ToolBox::InitConnect()
{
    // Exclusive, so at most one button is checked and checkedId() names the current tool.
    m_tabGroup.setExclusive(true);
    m_tabGroup.addButton(m_ui.homeButton, 0);
    for (int id = 1; id <= UIToolBox::kToolCount; ++id)
        m_tabGroup.addButton(m_ui.tabs[id - 1], id);
    // buttonClicked comes from real clicks and animateClick, not from setChecked, so checking a
    // tab in code would not turn the page. QOverload picks the variant that passes the button.
    connect(&m_tabGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &ToolBox::SlotClickedTools);
    connect(m_ui.homeTool, &HomeTool::SignalClickedTool, this, &ToolBox::SlotClickedToolButton);
    connect(m_ui.pluginPage, &PluginPage::SignalPluginInstallFinished, this, &ToolBox::SlotPluginInstallFinished);
    connect(m_ui.foldFrom, &QCheckBox::clicked, this, &ToolBox::SlotClickedFrom);
    connect(m_ui.foldTo, &QCheckBox::clicked, this, &ToolBox::SlotClickedTo);
    connect(m_ui.foldOther, &QCheckBox::clicked, this, &ToolBox::SlotClickedOther);
    for (int id = 1; id <= UIToolBox::kToolCount; ++id) {
        BasePDFTool *page = m_ui.pages[id - 1];
        // Signal to signal with the default type: the answers come back through the window.
        connect(page, &BasePDFTool::SignalOpenPdf, this, &ToolBox::SignalToolBoxOpenPDF);
        // Both slots find their tab through sender(), so they must be connected to the page itself
        // and not through a relaying signal.
        connect(page, &BasePDFTool::SignalProcessStarted, this, &ToolBox::SlotToolBoxProcessStarted);
        connect(page, &BasePDFTool::SignalProcessFinished, this, &ToolBox::SlotToolBoxProcessFinished);
        // Only flagged pages are relayed: id 1 asks for the opened files but not for auto-open, id
        // 5 the other way round.
        if (kTools[id - 1].relaysOpened)
            connect(page, &BasePDFTool::SignalGetOpenedFiles, this, &ToolBox::SignalGetOpenedFiles);
        if (kTools[id - 1].relaysAutoOpen)
            connect(page, &BasePDFTool::SignalNeedAutoOpenPdf, this, &ToolBox::SignalNeedAutoOpenPdf);
    }
}

void ToolBox::AddOperateFile(const QString &path, const QString &psw, const QVariant &toolName)
{
    const int check = PluginPage::CheckPlugin();
    // Any result but 0 brings up the plugin page and ends the call. The file is not kept:
    // SlotPluginInstallFinished only switches to the tools.
    if (check != 0) {
        m_ui.pluginPage->SetCheckResult(check);
        m_ui.mainStack->setCurrentIndex(0);
        return;
    }
    m_ui.mainStack->setCurrentIndex(1);
    const QString name = toolName.toString();
    int id = 0;
    // Stops at the first match, since id is then no longer 0; "merge" is found at i = 7 and gives
    // id 8.
    for (int i = 0; i < UIToolBox::kToolCount && id == 0; ++i) {
        if (name == QLatin1String(kTools[i].name))
            id = i + 1;
    }
    if (id == 0) {
        SlotClickedToolButton(0);
        return;
    }
    BasePDFTool *page = GetBaseTool(id);
    // The tab is clicked about 100 ms later, so the file goes straight to the page found by name;
    // GetCurrentTool would still return the previous one here.
    SlotClickedToolButton(page->type());
    if (!path.isEmpty() && !page->IsProcessing())
        page->AddFile(path, psw, true);
}

void ToolBox::BringToFront()
{
    // Clears only the minimized bit, so a window that was maximized before it was minimized comes
    // back maximized.
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized)
        setWindowState((state & ~Qt::WindowMinimized) | Qt::WindowActive);
    else
        setWindowState(state | Qt::WindowActive);
    raise();
    activateWindow();
}

void ToolBox::MoveToCenter()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Uses the whole screen area and adds its origin, which need not be 0. At 1920 x 1080 from (0,
    // 0), a 920 x 600 window goes to (500, 240).
    const QRect s = screen->geometry();
    move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
}

bool ToolBox::IsSomeoneProcessing() const
{
    for (BasePDFTool *page : m_ui.pages) {
        if (page && page->IsProcessing())
            return true;
    }
    return false;
}

BasePDFTool *ToolBox::GetBaseTool(int id) const
{
    return id >= 1 && id <= UIToolBox::kToolCount ? m_ui.pages[id - 1] : nullptr;
}

// Null on the home page (id 0) and when no button is checked (id -1), so callers must test the
// result.
BasePDFTool *ToolBox::GetCurrentTool() const
{
    return GetBaseTool(m_tabGroup.checkedId());
}

CToolTab *ToolBox::GetToolTab(int id) const
{
    return id >= 1 && id <= UIToolBox::kToolCount ? m_ui.tabs[id - 1] : nullptr;
}

// Reads the group rather than the argument. Opening a tab also clears the dot that
// SlotToolBoxProcessFinished set; home has no tab, so GetToolTab gives null for it.
void ToolBox::SlotClickedTools(QAbstractButton *)
{
    const int id = m_tabGroup.checkedId();
    if (id >= 0)
        m_ui.toolsStack->setCurrentIndex(id);
    if (CToolTab *tab = GetToolTab(id))
        tab->SetDotVisible(false);
}

// Presses the button now and clicks it 100 ms later, which leads to SlotClickedTools. An id
// without a button does nothing.
void ToolBox::SlotClickedToolButton(int id)
{
    if (QAbstractButton *button = m_tabGroup.button(id))
        button->animateClick(100);
}

void ToolBox::SlotPluginInstallFinished()
{
    m_ui.mainStack->setCurrentIndex(1);
}

// Both ends are included and must lie within 1 to 9, because the result of GetToolTab is used
// without a null test.
void ToolBox::SetFoldVisible(int firstId, int lastId, bool visible)
{
    for (int id = firstId; id <= lastId; ++id)
        GetToolTab(id)->setVisible(visible);
}

void ToolBox::SlotClickedFrom()
{
    // Ids 1 to 4 are the pdf2... entries of kTools, 5 and 6 the ...2pdf ones, 7 to 9 the rest. A
    // new or moved entry means changing these ranges.
    SetFoldVisible(1, 4, m_ui.foldFrom->isChecked());
}

void ToolBox::SlotClickedTo()
{
    SetFoldVisible(5, 6, m_ui.foldTo->isChecked());
}

void ToolBox::SlotClickedOther()
{
    SetFoldVisible(7, 9, m_ui.foldOther->isChecked());
}

// Works only as a slot: called directly, sender() is null and nothing happens. A dot left from an
// earlier job is cleared before the animation starts.
void ToolBox::SlotToolBoxProcessStarted()
{
    auto *page = qobject_cast<BasePDFTool *>(sender());
    CToolTab *tab = page ? GetToolTab(page->type()) : nullptr;
    if (!tab)
        return;
    tab->SetDotVisible(false);
    tab->StartGifVisible(true);
}

void ToolBox::SlotToolBoxProcessFinished()
{
    auto *page = qobject_cast<BasePDFTool *>(sender());
    CToolTab *tab = page ? GetToolTab(page->type()) : nullptr;
    if (!tab)
        return;
    // The dot marks a result the user has not seen yet, so the tab that is already open gets none.
    if (!tab->isChecked())
        tab->SetDotVisible(true);
    tab->StartGifVisible(false);
}

// A missing key gives an invalid QVariant, which the callers read as an empty byte array or false.
QVariant ToolBox::GetRecordValue(const QString &key)
{
    TRBase::CFileUtils::MakeDirPath(RecordDir());
    QSettings settings(RecordDir() + QStringLiteral("record.ini"), QSettings::IniFormat);
    return settings.contains(key) ? settings.value(key) : QVariant();
}

// The settings object lives for this call only; its destructor writes the change to the file.
void ToolBox::SetRecordValue(const QString &key, const QVariant &value)
{
    TRBase::CFileUtils::MakeDirPath(RecordDir());
    QSettings settings(RecordDir() + QStringLiteral("record.ini"), QSettings::IniFormat);
    settings.setValue(key, value);
}

void ToolBox::SetMaxButtonChecked(bool checked)
{
    QWidget *bar = findChild<QWidget *>(QStringLiteral("title_bar"));
    if (!bar)
        return;
    if (auto *button = bar->findChild<QPushButton *>(QStringLiteral("max_button")))
        button->setChecked(checked);
}

// Without saved geometry the window starts at 920 x 600 in the centre of the primary screen. A
// saved maximized window is maximized again instead of having its geometry restored.
void ToolBox::loadWindowGeometry()
{
    const QByteArray geometry = GetRecordValue(QLatin1String(kGeometryKey)).toByteArray();
    const bool maximized = GetRecordValue(QLatin1String(kMaximizedKey)).toBool();
    if (geometry.isEmpty()) {
        resize(920, 600);
        MoveToCenter();
    } else if (maximized) {
        showMaximized();
    } else {
        restoreGeometry(geometry);
    }
    // The version 0 must equal the one in saveWindowGeometry; on a mismatch restoreState refuses
    // the data.
    const QByteArray state = GetRecordValue(QLatin1String(kStateKey)).toByteArray();
    if (state.isEmpty())
        showNormal();
    else
        restoreState(state, 0);
    // Same condition as the showMaximized branch above, so the button agrees with the window.
    if (maximized && !geometry.isEmpty())
        SetMaxButtonChecked(true);
}

void ToolBox::saveWindowGeometry()
{
    SetRecordValue(QLatin1String(kGeometryKey), saveGeometry());
    SetRecordValue(QLatin1String(kStateKey), saveState(0));
    SetRecordValue(QLatin1String(kMaximizedKey), isMaximized());
}

void ToolBox::closeEvent(QCloseEvent *event)
{
    if (m_ui.pluginPage->m_checkResult == 1)
        SendEvent("Plugin_Cancel");
    else if (m_ui.pluginPage->m_checkResult == 2)
        SendEvent("Plugin_Upgrade_Cancel");

    // A running job refuses the close outright. Ignoring the event also keeps the object alive,
    // since delete-on-close acts only on an accepted close.
    if (IsSomeoneProcessing()) {
        TRMessageBox::information(true, this, window(), QString(), Tr("Task in Progress"),
                                  Tr("Your tasks are still in progress. Please wait for them to complete or cancel "
                                     "them before closing the window."),
                                  1024, 332);
        event->ignore();
        return;
    }
    if (m_ui.pluginPage->IsDownloading()) {
        const int answer = TRMessageBox::information(
            true, this, window(), QString(), Tr("Download Not Finished"),
            Tr("The plugin isn't fully downloaded yet. Are you sure to cancel it?"), Tr("Cancel and Close"), QString(),
            Tr("Continue Download"));
        // Only answer 1 goes on to close; any other answer keeps both the window and the download.
        if (answer != 1) {
            event->ignore();
            return;
        }
        // Stopped here, so that no partial archive outlives the window.
        m_ui.pluginPage->CancelDownload();
        QWidget::closeEvent(event);
        return;
    }
    saveWindowGeometry();
    emit SignalToolBoxClosed();
    QWidget::closeEvent(event);
}

// Without accepting here, Qt would not deliver the drop to dropEvent.
void ToolBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ToolBox::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    // Copied because the mime data may not outlive this handler, while the timer's lambda runs
    // later.
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    BringToFront();
    // With this as context, the call is dropped if the window is destroyed first. The page is
    // looked up when the timer fires, so the tool open at that moment gets the files; on the home
    // page or a busy one they are ignored.
    QTimer::singleShot(100, this, [this, urls]() {
        QStringList paths;
        for (const QUrl &url : urls)
            paths << url.toLocalFile();
        BasePDFTool *page = GetCurrentTool();
        if (page && !page->IsProcessing())
            page->AddFiles(paths);
    });
}

// Catches state changes from any source, such as the system's own shortcuts, and not just clicks
// on the button.
bool ToolBox::event(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange)
        SetMaxButtonChecked(isMaximized());
    return TRMainWindow::event(event);
}

void ToolBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        UpdateText();
    else if (event->type() == QEvent::StyleChange)
        UpdateStyle();
    QWidget::changeEvent(event);
}

// Also runs from the constructor, after setupUi has created the widgets it writes to.
void ToolBox::UpdateText()
{
    TRMainWindow::UpdateText();
    m_ui.homeButton->setText(Tr("Home"));
    m_ui.foldFrom->setText(Tr("Convert from PDF"));
    m_ui.foldTo->setText(Tr("Convert to PDF"));
    m_ui.foldOther->setText(Tr("PDF Tools"));
    for (int i = 0; i < UIToolBox::kToolCount; ++i)
        m_ui.tabs[i]->setText(Tr(kTools[i].tabText));
}

void ToolBox::UpdateStyle()
{
    TRMainWindow::UpdateStyle();
}
