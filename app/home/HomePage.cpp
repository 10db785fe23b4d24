/*
 * Runs the start page: it turns clicks on the buttons, tool cards and recents panel into signals,
 * and shows either the normal or the incognito view. The constructor creates the widgets, sets up
 * badges and disabled cards, connects the signals and then fills in the texts. The index of a card
 * ties everything together: it selects the texts, the badge mark and the availability entry, and
 * it is what SignalClickedTool reports. Incognito state lives in CSettingManager; the page writes
 * it on a click and follows its change signal.
 */
#include "HomePage.h"

#include "CSettingManager.h"
#include "CToolItem.h"
#include "MainBox.h"
#include "RecentPage.h"
#include "TRCheckBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {

const QString kMarkBatch = QStringLiteral("new_batch");
const QString kMarkCompress = QStringLiteral("new_compress");

// The one-time mark of a card's NEW badge; empty for a card without one.
QString MarkOf(int index)
{
    switch (index) {
    case 1:
        return kMarkBatch;
    case 2:
        return kMarkCompress;
    default:
        return QString();
    }
}

struct ToolText
{
    const char *title;
    const char *text;
};

// Indexed by CToolItem::index(), so the order of the rows must follow the card numbers. The
// literals serve as translation keys and go through Tr() each time the texts are set.
const ToolText kToolTexts[UIHomePage::kToolCount] = {
    {QT_TRANSLATE_NOOP("QObject", "Edit PDF"), QT_TRANSLATE_NOOP("QObject", "Edit text, images and links in your PDF effortlessly")},
    {QT_TRANSLATE_NOOP("QObject", "Batch Process"), QT_TRANSLATE_NOOP("QObject", "Batch convert PDFs to Word, Excel, PowerPoint, images, etc.")},
    {QT_TRANSLATE_NOOP("QObject", "Compress PDF"), QT_TRANSLATE_NOOP("QObject", "Reduce your PDF file size without losing quality.")},
    {QT_TRANSLATE_NOOP("QObject", "Create PDF"), QT_TRANSLATE_NOOP("QObject", "Create a Blank Page PDF in a second")},
    {QT_TRANSLATE_NOOP("QObject", "Print PDF"), QT_TRANSLATE_NOOP("QObject", "Print your PDF document quickly and easily")},
    {QT_TRANSLATE_NOOP("QObject", "Organize PDFs"), QT_TRANSLATE_NOOP("QObject", "Simply sort, add, delete PDF pages and etc.")},
    {QT_TRANSLATE_NOOP("QObject", "Encrypt PDF"), QT_TRANSLATE_NOOP("QObject", "Password protect your PDF from unauthorized access")},
};

QString Tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// The cards that open a file to run one of the document tab's tools: the tool id, and why
// the card is off while the tab cannot run it.
struct DocumentTool
{
    // Card numbers and tool ids are separate sequences: card 4, Print PDF, runs tool 2. Cards 1, 2
    // and 3 have no row because they do not depend on a document tool.
    int card;
    int toolID;
    const char *missing;
};

const DocumentTool kDocumentTools[] = {
    {0, 0, QT_TRANSLATE_NOOP("QObject", "Editing the text and images of a PDF is not available in this version.")},
    {4, 2, QT_TRANSLATE_NOOP("QObject", "Printing is not available in this version.")},
    {5, 3, QT_TRANSLATE_NOOP("QObject", "Organizing the pages of a PDF is not available in this version.")},
    {6, 4, QT_TRANSLATE_NOOP("QObject", "Encryption is not available in this version.")},
};

// Null means the card can be used, either because its tool is available or because it has no row
// here. A result points into the constant table and stays valid.
const DocumentTool *UnavailableTool(int card)
{
    for (const DocumentTool &tool : kDocumentTools)
        if (tool.card == card && !MainBox::IsToolAvailable(tool.toolID))
            return &tool;
    return nullptr;
}

} // namespace

HomePage::HomePage(QWidget *parent)
    : QWidget(parent)
{
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    m_ui.setupUi(this);
    InitView();
    InitConnect();
    UpdateText();
}

HomePage::~HomePage() = default;

void HomePage::InitView()
{
    for (CToolItem *tool : qAsConst(m_ui.tools)) {
        const QString mark = MarkOf(tool->index());
        // The badge stays until the card's mark is stored, which SlotToolClicked does on the first
        // click.
        if (!mark.isEmpty() && !TRCheckBox::IsMarked(mark))
            tool->SetNewVisible(true);
        if (UnavailableTool(tool->index()))
            tool->setEnabled(false);
    }
    // The change signal reports later switches only, so the initial view is chosen here.
    SlotPrivateChanged();
}

void HomePage::InitConnect()
{
    for (CToolItem *tool : qAsConst(m_ui.tools))
        connect(tool, &QPushButton::clicked, this, &HomePage::SlotToolClicked);
    connect(m_ui.buttonClose, &QPushButton::clicked, this, &HomePage::SlotCloseClicked);
    connect(m_ui.buttonOpen, &QPushButton::clicked, this, &HomePage::SlotClickedOpen);
    connect(m_ui.buttonCreate, &QPushButton::clicked, this, &HomePage::SlotClickedCreate);
    connect(m_ui.recentPage, &RecentPage::SignalClickedPrivate, this, &HomePage::SlotPrivateClicked);
    connect(m_ui.recentPage, &RecentPage::SignalClickedOpen, this, &HomePage::SignalClickedOpen);
    // Forwarded signal to signal: nRet is a reference through which a handler can answer the
    // emitter, so this chain has to stay a direct connection.
    connect(m_ui.recentPage, &RecentPage::SignalOpenFile, this, &HomePage::SignalOpenFile);
    connect(m_ui.recentPage, &RecentPage::SignalFileRenamed, this, &HomePage::SignalFileRenamed);
    // Queued, so the view switches from the event loop after the code that changed the setting has
    // returned.
    connect(CSettingManager::getInstance(), &CSettingManager::SignalPrivateChanged, this,
            &HomePage::SlotPrivateChanged, Qt::QueuedConnection);
}

void HomePage::RemoveRecentRecord(const QString &path)
{
    if (m_ui.recentPage)
        m_ui.recentPage->RemoveRecentRecord(path);
}

QStringList HomePage::GetRecentFileList()
{
    return m_ui.recentPage ? m_ui.recentPage->GetRecentFileList() : QStringList();
}

void HomePage::SlotToolClicked()
{
    // sender() is set only during a signal's delivery; a plain call of this slot ends here.
    auto *tool = dynamic_cast<CToolItem *>(sender());
    if (!tool)
        return;
    const int index = tool->index();
    // The card is used again below, so a directly connected handler must not delete this page.
    emit SignalClickedTool(index);
    const QString mark = MarkOf(index);
    if (mark.isEmpty())
        return;
    TRCheckBox::SetMarked(mark, true);
    tool->SetNewVisible(false);
}

void HomePage::SlotCloseClicked()
{
    // Only the setting is changed here; the view follows through SlotPrivateChanged.
    CSettingManager::getInstance()->SetPrivateEnable(false);
}

void HomePage::SlotPrivateClicked()
{
    CSettingManager::getInstance()->SetPrivateEnable(true);
}

void HomePage::SlotPrivateChanged()
{
    // Page 0 of the stack is the incognito view, page 1 the normal one.
    m_ui.stackedWidget->setCurrentIndex(CSettingManager::getInstance()->IsPrivateEnable() ? 0 : 1);
}

void HomePage::SlotClickedOpen()
{
    emit SignalClickedOpen();
}

void HomePage::SlotClickedCreate()
{
    emit SignalCreateBlankPDF();
}

// Runs at construction and again on each language change, so a text set anywhere else would keep
// its old language.
void HomePage::UpdateText()
{
    m_ui.buttonOpen->setText(Tr("Open PDF"));
    m_ui.buttonCreate->setText(Tr("Create PDF"));
    m_ui.labelTools->setText(Tr("Popular Tools"));
    m_ui.buttonClose->setText(Tr("Close"));
    m_ui.labelPrivateTitle->setText(Tr("You've gone Incognito"));
    m_ui.labelPrivateText->setText(Tr("The history of the files you have viewed will not be saved."));
    for (CToolItem *tool : qAsConst(m_ui.tools)) {
        const ToolText &text = kToolTexts[tool->index()];
        tool->SetItemText(Tr(text.title), Tr(text.text));
        // The tooltip explains why InitView disabled the card; Qt shows tooltips on disabled
        // widgets too.
        if (const DocumentTool *missing = UnavailableTool(tool->index()))
            tool->setToolTip(Tr(missing->missing));
    }
}

void HomePage::UpdateStyle() {}

void HomePage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        UpdateText();
    else if (event->type() == QEvent::StyleChange)
        UpdateStyle();
    QWidget::changeEvent(event);
}
