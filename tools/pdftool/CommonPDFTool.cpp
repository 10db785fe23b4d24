/*
 * Runs the page on which a PDF tool collects files, offers options and converts them. AddFile
 * loads each file into a row of the list. Start then works through the checked rows one at a time,
 * each finish report starting the next, or, for merging, gives all checked rows to one job.
 * m_running spans a run from Start to its last report and tells that run's reports from stray
 * ones. One layout serves all tools, so widgets that do not fit the tool are hidden. Failure
 * reasons stay with the rows and are summed up after the run.
 */
#include "CommonPDFTool.h"

#include "CClearEdit.h"
#include "CFileListBox.h"
#include "CFileUtils.h"
#include "CGaReportManager.h"
#include "CImageButton.h"
#include "CPathEdit.h"
#include "CWidgetUtils.h"
#include "CommonPDFItem.h"
#include "FolvaneEngine.h"
#include "LoggerObject.h"
#include "PdfPasswordPrompt.h"
#include "PluginCommand.h"
#include "PluginJob.h"
#include "SplitPDFItem.h"
#include "TRMessageBox.h"
#include "ToolListItem.h"
#include "ToolListWidget.h"
#include "ToolWidgetFactory.h"

#include <utility>

#include <QAction>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QUrl>

#include <memory>

namespace {

struct ToolEvents
{
    const char *start;
    const char *failed;
};

// A null name means that no event is sent. The names are string literals, so the returned pointers
// stay valid. OnMergeProcessFinished names its failure event itself and does not look here.
ToolEvents EventsOf(BasePDFTool::ToolID tool)
{
    switch (tool) {
    case BasePDFTool::kTool_PDF2Word:
        return {"PDF_to_Word", "PDF_to_Word_Failed"};
    case BasePDFTool::kTool_PDF2Excel:
        return {"PDF_to_Excel", "PDF_to_Excel_Failed"};
    case BasePDFTool::kTool_PDF2PPT:
        return {"PDF_to_Powerpoint", "PDF_to_Powerpoint_Failed"};
    case BasePDFTool::kTool_PDF2Image:
        return {"PDF_to_Image", "PDF_to_Image_Failed"};
    case BasePDFTool::kTool_Office2PDF:
        return {"Office_to_PDF", "Office_to_PDF_Failed"};
    case BasePDFTool::kTool_CompressPDF:
        return {"Compress_PDF", "Compress_PDF_Failed"};
    case BasePDFTool::kTool_MergePDF:
        return {"Merge_PDF", "Merge_PDF_Failed"};
    case BasePDFTool::kTool_SplitPDF:
        return {"Split_PDF", "Split_PDF_Failed"};
    case BasePDFTool::kTool_Home:
    case BasePDFTool::kTool_Image2PDF:
        break;
    }
    return {nullptr, nullptr};
}

constexpr int kBoxWidth = 332;

} // namespace

CommonPDFTool::CommonPDFTool(ToolID toolId, QWidget *parent) : BasePDFTool(parent), m_toolId(toolId)
{
    m_mergeJob = new PluginJob(this);
    m_ui.setupUi(this);
    InitView();
    InitConnect();
    UpdateText();
}

CommonPDFTool::CommonPDFTool(QWidget *parent) : CommonPDFTool(kTool_PDF2Word, parent) {}

CommonPDFTool::~CommonPDFTool()
{
    // A running merge is killed and waited for here, before the rows it names go.
    delete m_mergeJob;
    m_mergeJob = nullptr;
}

// Shows what belongs to the tool and hides the rest. The hiding also matters later: CheckFileName
// and GetProcessOption take a hidden name field as the sign that the tool does not merge.
void CommonPDFTool::InitView()
{
    const bool pdfToImage = m_toolId == kTool_PDF2Image;
    const bool merge = m_toolId == kTool_MergePDF;
    m_ui.dropHint->setVisible(m_toolId == kTool_Office2PDF);
    m_ui.addOpenedAction->setVisible(m_toolId != kTool_Office2PDF);
    m_ui.sizeHead->setVisible(m_toolId == kTool_CompressPDF);
    m_ui.rangeHead->setVisible(m_toolId == kTool_PDF2Word || m_toolId == kTool_PDF2Excel ||
                               m_toolId == kTool_PDF2PPT || pdfToImage);
    for (QWidget *w : {static_cast<QWidget *>(m_ui.compressLabel), static_cast<QWidget *>(m_ui.compressHigh),
                       static_cast<QWidget *>(m_ui.compressMedium), static_cast<QWidget *>(m_ui.compressLow)})
        w->setVisible(m_toolId == kTool_CompressPDF);
    for (QWidget *w : {static_cast<QWidget *>(m_ui.wordFormatLabel), static_cast<QWidget *>(m_ui.wordDocx),
                       static_cast<QWidget *>(m_ui.wordDoc), static_cast<QWidget *>(m_ui.wordRtf)})
        w->setVisible(m_toolId == kTool_PDF2Word);
    for (QWidget *w : {static_cast<QWidget *>(m_ui.imageFormatLabel), static_cast<QWidget *>(m_ui.imageFormatCombo),
                       static_cast<QWidget *>(m_ui.imageMethodLabel), static_cast<QWidget *>(m_ui.imageMethodCombo),
                       static_cast<QWidget *>(m_ui.imageQualityLabel),
                       static_cast<QWidget *>(m_ui.imageQualityCombo)})
        w->setVisible(pdfToImage);
    m_ui.mergeNameLabel->setVisible(merge);
    m_ui.mergeNameEdit->setVisible(merge);
    m_ui.outputSame->setVisible(!merge);
    m_ui.outputCustom->setVisible(!merge);
    // A merge has several sources and no single source folder, so it writes to the custom folder
    // and has no choice to offer.
    if (merge)
        m_ui.outputCustom->setChecked(true);
    else
        m_ui.outputSame->setChecked(true);
    // Set by hand, since SlotOutputButtonToggled is connected only afterwards, in InitConnect, and
    // misses the setChecked above.
    m_ui.outputFolder->setEnabled(merge);
    UpdateView();
    UpdateCheckState();
}

void CommonPDFTool::InitConnect()
{
    connect(m_ui.checkAll, &QCheckBox::clicked, this, &CommonPDFTool::SlotClickedCheckBox);
    connect(m_ui.dropArea, &QPushButton::clicked, this, &CommonPDFTool::SlotAddFile);
    connect(m_ui.dropAddButton, &QPushButton::clicked, this, &CommonPDFTool::SlotAddFile);
    connect(m_ui.dropMenuButton, &QPushButton::clicked, this, &CommonPDFTool::SlotClickedAddMenu);
    connect(m_ui.addButton, &QPushButton::clicked, this, &CommonPDFTool::SlotAddFile);
    connect(m_ui.addMenuButton, &QPushButton::clicked, this, &CommonPDFTool::SlotClickedAddMenu);
    connect(m_ui.clearButton, &QPushButton::clicked, this, &CommonPDFTool::SlotClickedClear);
    connect(m_ui.startButton, &QPushButton::clicked, this, &CommonPDFTool::SlotClickedStart);
    connect(m_ui.cancelButton, &QPushButton::clicked, this, &CommonPDFTool::SlotClickedCancel);
    connect(m_ui.outputFolder, &CPathEdit::SignalClickedBrowse, this, &CommonPDFTool::SlotClickedBrowse);
    connect(m_ui.sortButton, &QPushButton::clicked, this, &CommonPDFTool::SlotClickedSort);
    connect(m_ui.sortMenu, &QMenu::triggered, this, &CommonPDFTool::SlotSortMenuTriggered);
    connect(m_ui.addMenu, &QMenu::triggered, this, &CommonPDFTool::SlotAddMenuTriggered);
    connect(m_ui.listMenu, &QMenu::triggered, this, &CommonPDFTool::SlotContextMenuTriggered);
    // buttonToggled is overloaded by argument type, so the wanted form has to be named. It fires
    // for the button that goes off as well as for the one that goes on.
    connect(&m_ui.outputGroup, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
            &CommonPDFTool::SlotOutputButtonToggled);
    connect(m_ui.list, &QWidget::customContextMenuRequested, this, &CommonPDFTool::SlotShowContextMenu);
    // The abort flag is dropped: a merge has no further rows to hold back, so only success or
    // failure matters.
    connect(m_mergeJob, &PluginJob::SignalFinished, this, [this](bool success, bool) { OnMergeProcessFinished(success); });
}

void CommonPDFTool::UpdateText()
{
    m_ui.dropText->setText(QObject::tr("Drag & drop files here or click to open"));
    m_ui.dropHint->setText(QObject::tr("Supports converting Word, Excel, and PowerPoint to PDF."));
    m_ui.dropAddButton->setText(QObject::tr("Add Files"));
    m_ui.addButton->setText(QObject::tr("Add Files"));
    m_ui.addFilesAction->setText(QObject::tr("Add Files"));
    m_ui.addFolderAction->setText(QObject::tr("Add Folder"));
    m_ui.addOpenedAction->setText(QObject::tr("Add Opened Files"));
    m_ui.clearButton->setText(QObject::tr("Clear Selection"));
    m_ui.sortButton->setText(QObject::tr("Sort by"));
    m_ui.sortDefault->setText(QObject::tr("Default"));
    m_ui.sortModify->setText(QObject::tr("Last Modified"));
    m_ui.sortName->setText(QObject::tr("Name"));
    m_ui.sortSize->setText(QObject::tr("Size"));
    m_ui.nameHead->setText(QObject::tr("File Name"));
    m_ui.sizeHead->setText(QObject::tr("Size (Before | After)"));
    m_ui.rangeHead->setText(QObject::tr("Page Range"));
    m_ui.statusHead->setText(QObject::tr("Status"));
    m_ui.optionsHead->setText(QObject::tr("Options"));
    m_ui.openFileAction->setText(QObject::tr("Open File"));
    m_ui.openFolderAction->setText(QObject::tr("Open File Location"));
    m_ui.removeAction->setText(QObject::tr("Remove from List"));
    m_ui.moveUpAction->setText(QObject::tr("Move Up"));
    m_ui.moveDownAction->setText(QObject::tr("Move Down"));
    m_ui.compressLabel->setText(QObject::tr("Compression Level"));
    m_ui.compressHigh->setText(QObject::tr("High"));
    m_ui.compressHigh->setToolTip(QObject::tr("Less quality, high compression"));
    m_ui.compressMedium->setText(QObject::tr("Medium"));
    m_ui.compressMedium->setToolTip(QObject::tr("Good quality, good compression"));
    m_ui.compressLow->setText(QObject::tr("Low"));
    m_ui.compressLow->setToolTip(QObject::tr("High quality, less compression"));
    m_ui.imageFormatLabel->setText(QObject::tr("Format"));
    m_ui.imageMethodLabel->setText(QObject::tr("Method"));
    m_ui.imageMethodCombo->setItemText(0, QObject::tr("All Pages as One Image"));
    m_ui.imageMethodCombo->setItemText(1, QObject::tr("Each Page as An Image"));
    m_ui.imageQualityLabel->setText(QObject::tr("Quality"));
    const QString qualities[] = {QObject::tr("Compressed (72 DPI)"), QObject::tr("Standard (96 DPI)"),
                                 QObject::tr("High (200 DPI)"),      QObject::tr("HD (300 DPI)"),
                                 QObject::tr("Ultra HD (600 DPI)"),  QObject::tr("Pro Quality (1200 DPI)")};
    // Only the texts change. The DPI value sits in each item's data, so these texts have to be in
    // the same order as the items. The count guards against a box with fewer entries.
    for (int i = 0; i < 6 && i < m_ui.imageQualityCombo->count(); ++i)
        m_ui.imageQualityCombo->setItemText(i, qualities[i]);
    m_ui.wordFormatLabel->setText(QObject::tr("Format"));
    m_ui.mergeNameLabel->setText(QObject::tr("File Name"));
    m_ui.outputLabel->setText(QObject::tr("Output"));
    m_ui.outputSame->setText(QObject::tr("Same as source file"));
    m_ui.outputCustom->setText(QObject::tr("Custom"));
    m_ui.startButton->setText(QObject::tr("Start"));
    m_ui.cancelButton->setText(QObject::tr("Cancel"));
    RetranslateProcessBox();
    UpdateSortText();
}

void CommonPDFTool::UpdateStyle() {}

void CommonPDFTool::UpdateSortText()
{
    ToolWidgetFactory::UpdateSortTexts(m_ui.sortDefault, m_ui.sortModify, m_ui.sortName, m_ui.sortSize,
                                       m_ui.sortAscending, m_ui.sortDescending);
}

void CommonPDFTool::UpdateView()
{
    m_ui.stack->setCurrentIndex(m_ui.list->count() == 0 ? 0 : 1);
}

// Works out the select-all box from the rows: 0 of 3 checked gives unchecked, 1 of 3 partial, 3 of
// 3 checked. Setting the state from code does not emit clicked, so SlotClickedCheckBox is not set
// off and the rows stay as they are.
void CommonPDFTool::UpdateCheckState()
{
    const int checked = GetCheckedItemCount();
    const int count = m_ui.list->count();
    if (count == 0 || checked == 0)
        m_ui.checkAll->setCheckState(Qt::Unchecked);
    else if (checked < count)
        m_ui.checkAll->setCheckState(Qt::PartiallyChecked);
    else
        m_ui.checkAll->setCheckState(Qt::Checked);
}

// Reads a control that is disabled for the length of a run instead of a flag: the name field for a
// merge, the same-folder button for the other tools. Enabling that control during a run would make
// this answer false.
bool CommonPDFTool::IsProcessing() const
{
    if (m_toolId == kTool_MergePDF)
        return !m_ui.mergeNameEdit->isEnabled();
    return !m_ui.outputSame->isEnabled();
}

// Null for an index outside the list and for an item whose widget is missing or is not a row, so
// callers test the result.
BasePDFItem *CommonPDFTool::RowAt(int index) const
{
    QListWidgetItem *item = m_ui.list->item(index);
    return item ? dynamic_cast<BasePDFItem *>(m_ui.list->itemWidget(item)) : nullptr;
}

QListWidgetItem *CommonPDFTool::ItemOfRow(const BasePDFItem *row) const
{
    if (!row)
        return nullptr;
    // By widget, not by position: a row scrolled out of view or not laid out yet has none.
    for (int i = 0; i < m_ui.list->count(); ++i) {
        QListWidgetItem *item = m_ui.list->item(i);
        if (item && m_ui.list->itemWidget(item) == row)
            return item;
    }
    return nullptr;
}

QString CommonPDFTool::RowPassword(const BasePDFItem *row)
{
    if (auto *common = qobject_cast<const CommonPDFItem *>(row))
        return common->Password();
    if (auto *split = qobject_cast<const SplitPDFItem *>(row))
        return split->Password();
    return QString();
}

int CommonPDFTool::GetCheckedItemCount() const
{
    int checked = 0;
    for (int i = 0; i < m_ui.list->count(); ++i) {
        BasePDFItem *row = RowAt(i);
        if (row && row->isItemChecked())
            ++checked;
    }
    return checked;
}

bool CommonPDFTool::IsFileInList(const QString &path) const
{
    for (int i = 0; i < m_ui.list->count(); ++i) {
        BasePDFItem *row = RowAt(i);
        if (row && TRBase::CFileUtils::IsTheSameFile(row->SourcePath(), path))
            return true;
    }
    return false;
}

// ---- Adding files ---------------------------------------------------------------------------

void CommonPDFTool::SlotAddFile()
{
    QStringList filters;
    if (m_toolId == kTool_Office2PDF) {
        // The first filter joins all Office patterns and is the one preselected. The last lets any
        // file be picked, so the loader still has to check what comes in.
        filters << QStringLiteral("All Supported Files (%1)").arg(BasePDFItem::GetSupportOffice(true).join(' '))
                << QStringLiteral("Word (%1)").arg(BasePDFItem::GetSupportWord(true).join(' '))
                << QStringLiteral("Excel (%1)").arg(BasePDFItem::GetSupportExcel(true).join(' '))
                << QStringLiteral("PowerPoint (%1)").arg(BasePDFItem::GetSupportPPT(true).join(' '))
                << QStringLiteral("All Files (*.*)");
    } else {
        filters << QStringLiteral("PDF Files (*.pdf)") << QStringLiteral("All Files (*.*)");
    }
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Open"), QString(), filters.join(QStringLiteral(";;")));
    if (!files.isEmpty())
        AddFiles(files);
}

void CommonPDFTool::SlotAddFolder()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Selected"), QString(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        AddFolder(folder);
}

// Takes the files directly in the folder, not those in subfolders, and does not filter them by
// type: a file the tool cannot load fails in AddFile and turns up among the failed names.
void CommonPDFTool::AddFolder(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QStringList(), QDir::Files, QDir::NoSort);
    if (names.isEmpty())
        return;
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths << dir.absoluteFilePath(name);
    AddFiles(paths);
}

void CommonPDFTool::SlotAddOpened()
{
    // The value comes from the slot connected to this signal; with none connected the list is
    // empty and nothing happens.
    const QVariantList opened = emit SignalGetOpenedFiles();
    if (opened.isEmpty())
        return;
    QStringList failed;
    for (const QVariant &entry : opened) {
        const QVariantMap map = entry.toMap();
        const QString path = map.value(QStringLiteral("path")).toString();
        // The password that came with the entry goes along, so LoadPdfFile can try it before it
        // asks the user.
        if (!AddFile(path, map.value(QStringLiteral("psw")).toString(), false))
            failed << QFileInfo(path).fileName();
    }
    UpdateView();
    UpdateCheckState();
    if (!failed.isEmpty())
        ShowFailedFiles(failed);
}

void CommonPDFTool::SlotClickedAddMenu()
{
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    // sender() tells which of the two menu buttons was clicked, and the menu is placed to line up
    // with the add button that belongs to it. With the menu button at x 200 and an add button 98
    // wide, the menu starts at 200 - 98 - 2 = 100.
    QWidget *add = button == m_ui.dropMenuButton ? static_cast<QWidget *>(m_ui.dropAddButton)
                                                 : static_cast<QWidget *>(m_ui.addButton);
    const QPoint g = button->parentWidget()->mapToGlobal(button->pos());
    m_ui.addMenu->popup(QPoint(g.x() - add->width() - 2, g.y() + button->height() + 2));
}

void CommonPDFTool::SlotAddMenuTriggered(QAction *action)
{
    if (action == m_ui.addFolderAction)
        SlotAddFolder();
    else if (action == m_ui.addFilesAction)
        SlotAddFile();
    else if (action == m_ui.addOpenedAction)
        SlotAddOpened();
}

// The view and the select-all box are refreshed once at the end, which is why AddFile is called
// with update false. Failed names are gathered and shown together instead of in one box per file.
void CommonPDFTool::AddFiles(const QStringList &paths)
{
    QStringList failed;
    for (const QString &path : paths) {
        // A drop may carry empty entries: nothing to add and nothing to name.
        if (path.isEmpty())
            continue;
        if (!AddFile(path, QString(), false))
            failed << QFileInfo(path).fileName();
    }
    UpdateView();
    UpdateCheckState();
    if (!failed.isEmpty())
        ShowFailedFiles(failed);
}

void CommonPDFTool::ShowFailedFiles(const QStringList &names)
{
    // On the heap: a window closed during exec takes its children along.
    QPointer<CFileListBox> box = new CFileListBox(this);
    box->ShowMask(window(), false);
    box->SetFileList(names);
    box->exec();
    // Null when the box was destroyed while exec was running; it must not be touched or deleted
    // again then.
    if (box) {
        box->SlotHideMask();
        delete box.data();
    }
}

// Returns false only for an empty path or a file that could not be loaded. A file already in the
// list counts as a success, so it is neither added twice nor named among the failed ones.
bool CommonPDFTool::AddFile(const QString &path, const QString &password, bool update)
{
    if (path.isEmpty())
        return false;
    if (IsFileInList(path))
        return true;
    BasePDFItem *row = m_toolId == kTool_Office2PDF ? LoadOfficeFile(path) : LoadPdfFile(path, password);
    if (!row)
        return false;

    // Filled before it joins the list: it is sorted in once with its full data, and the
    // other rows keep the order the user gave them.
    auto *item = new ToolListItem(nullptr);
    item->setData(Qt::SizeHintRole, m_toolId == kTool_SplitPDF ? QSize(500, 68) : QSize(500, 36));
    // A sorted insert puts a new row before rows of an equal key.
    QDateTime added = row->AddedTime();
    // Keeps the added times strictly rising. Three files taken at the same millisecond .500 get
    // .500, .501 and .502, because each is measured against the adjusted time before it. Sorted by
    // this time, they keep the order of adding.
    if (m_lastAdded.isValid() && added <= m_lastAdded)
        added = m_lastAdded.addMSecs(1);
    m_lastAdded = added;
    // The four roles carry added time, modified time, name and size, in the order of the four sort
    // choices in SlotSortMenuTriggered.
    item->setData(Qt::UserRole, added);
    item->setData(Qt::UserRole + 1, row->ModifiedTime());
    item->setData(Qt::UserRole + 2, row->FileName());
    item->setData(Qt::UserRole + 3, row->FileSize());
    // From here the list owns the item, and setItemWidget gives it the row as well, so neither is
    // deleted by hand on this path.
    m_ui.list->addItem(item);
    m_ui.list->setItemWidget(item, row);

    // The first file suggests the name: report.pdf gives report_Merged. A name already there,
    // typed or suggested, is kept; the output folder below is treated alike.
    if (m_ui.mergeNameEdit->text().trimmed().isEmpty())
        m_ui.mergeNameEdit->setText(QFileInfo(path).completeBaseName() + QStringLiteral("_Merged"));
    if (m_ui.outputFolder->text().isEmpty())
        m_ui.outputFolder->setText(QFileInfo(row->SourcePath()).path());
    if (update) {
        UpdateView();
        UpdateCheckState();
    }
    return true;
}

// Judges the file by its path and suffix without opening it here, so there is no password and the
// page count is passed as 0.
BasePDFItem *CommonPDFTool::LoadOfficeFile(const QString &path)
{
    auto *row = new CommonPDFItem(m_toolId, m_ui.list);
    if (!row->SetItemData(path, QString(), 0)) {
        delete row;
        return nullptr;
    }
    row->setCurrentState(BasePDFItem::kState_Unknown);
    ConnectRow(row);
    return row;
}

// Opens the document to learn its page count and a password that works, then closes it before
// building the row. Null means that the file is not added.
BasePDFItem *CommonPDFTool::LoadPdfFile(const QString &path, const QString &password)
{
    // Deleted on every way out, so that no document stays open.
    auto engine = std::make_unique<FolvaneEngine>(true);
    const QByteArray file = path.toUtf8();
    // Follows the password through the attempts, so that the row ends up with the one that opened
    // the file.
    QString rowPassword = password;
    int result = engine->LoadFile(file.constData(), password.toUtf8().constData());
    // Result 0 is a loaded file, and 100 is the one result that leads to a password question; any
    // other value gives up at once.
    if (result == 100) {
        const QString quoted = QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
        const int answer = PdfPasswordPrompt::Ask(window(), quoted, [&](const QString &psw) {
            // Once the file is loaded, a further call must not load it again.
            if (result == 0)
                return true;
            rowPassword = psw;
            result = engine->LoadFile(file.constData(), psw.toUtf8().constData());
            return result == 0;
        });
        // A question that ends with 0 overrules whatever the last attempt gave, so the file is not
        // added.
        if (answer == 0)
            result = 100;
    }
    if (result != 0)
        return nullptr;
    const int pages = engine->GetPageCount();
    engine.reset();

    BasePDFItem *row = nullptr;
    bool filled = false;
    if (m_toolId == kTool_SplitPDF) {
        auto *split = new SplitPDFItem(m_ui.list);
        filled = split->SetItemData(path, rowPassword, pages);
        row = split;
    } else {
        auto *common = new CommonPDFItem(m_toolId, m_ui.list);
        filled = common->SetItemData(path, rowPassword, pages);
        row = common;
    }
    // A file that went away after it was read leaves a row without a file: not added.
    if (!filled) {
        delete row;
        return nullptr;
    }
    // State first, connections after: nothing the row emits while it is being set up reaches the
    // page.
    row->setCurrentState(BasePDFItem::kState_Unknown);
    ConnectRow(row);
    return row;
}

// The signals come from the shared base class, so both kinds of rows fit. The slots find their row
// through sender() and therefore depend on being called by signal.
void CommonPDFTool::ConnectRow(BasePDFItem *row)
{
    connect(row, &BasePDFItem::SignalClickedCheckBox, this, &CommonPDFTool::SlotItemClickedCheckBox);
    connect(row, &BasePDFItem::SignalClickedOpenFile, this, &CommonPDFTool::SlotItemClickedOpenFile);
    connect(row, &BasePDFItem::SignalClickedOpenFolder, this, &CommonPDFTool::SlotItemClickedOpenFolder);
    connect(row, &BasePDFItem::SignalClickedDelete, this, &CommonPDFTool::SlotItemClickedDelete);
    connect(row, &BasePDFItem::SignalProcessFinished, this, &CommonPDFTool::SlotItemProcessFinished);
}

// ---- Check boxes, sorting, menus, rows ------------------------------------------------------

void CommonPDFTool::SlotClickedCheckBox()
{
    const bool checked = m_ui.checkAll->isChecked();
    // Once the box has been partially checked it has three states, and a click on the empty box
    // then lands on partial. isChecked() is true for partial too, so this line settles it on fully
    // checked, in step with the rows.
    m_ui.checkAll->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < m_ui.list->count(); ++i) {
        if (BasePDFItem *row = RowAt(i))
            row->setItemChecked(checked);
    }
}

void CommonPDFTool::SlotItemClickedCheckBox()
{
    UpdateCheckState();
}

void CommonPDFTool::SlotClickedSort()
{
    if (!sender())
        return;
    QWidget *button = m_ui.sortButton;
    const QPoint g = button->parentWidget()->mapToGlobal(button->pos());
    m_ui.sortMenu->popup(QPoint(g.x(), g.y() + button->height() + 2));
}

// A new key keeps the chosen direction, and a new direction keeps the chosen key. Both are stored
// in the list, and either choice sorts again, which also replaces an order made by moving rows.
void CommonPDFTool::SlotSortMenuTriggered(QAction *action)
{
    ToolListWidget *list = m_ui.list;
    const struct
    {
        QAction *action;
        ToolListWidget::SortType type;
    } keys[] = {{m_ui.sortDefault, ToolListWidget::kType_Default},
                {m_ui.sortModify, ToolListWidget::kType_Modify},
                {m_ui.sortName, ToolListWidget::kType_Name},
                {m_ui.sortSize, ToolListWidget::kType_Size}};
    for (const auto &key : keys) {
        if (action == key.action) {
            list->sortType = key.type;
            UpdateSortText();
            list->sortItems(list->sortOrder);
            return;
        }
    }
    if (action == m_ui.sortAscending)
        list->sortOrder = Qt::AscendingOrder;
    else if (action == m_ui.sortDescending)
        list->sortOrder = Qt::DescendingOrder;
    list->sortItems(list->sortOrder);
}

void CommonPDFTool::SlotShowContextMenu(const QPoint &pos)
{
    // The start button is hidden for as long as a run lasts, so rows cannot be moved or removed
    // through this menu under a running batch.
    if (m_ui.startButton->isHidden() || !m_ui.list->itemAt(pos))
        return;
    m_ui.listMenu->popup(m_ui.list->mapToGlobal(pos));
}

void CommonPDFTool::SlotContextMenuTriggered(QAction *action)
{
    QListWidgetItem *item = m_ui.list->currentItem();
    if (action == m_ui.openFileAction)
        OnOpenItemFile(item);
    else if (action == m_ui.openFolderAction)
        OnOpenItemFolder(item);
    else if (action == m_ui.removeAction)
        OnRemoveItem(item);
    else if (action == m_ui.moveUpAction)
        OnMoveItemUp(item);
    else if (action == m_ui.moveDownAction)
        OnMoveItemDown(item);
}

// Opens the source, not the result. Office files go to the program the system has for them; a PDF
// goes out by signal together with the row's password.
void CommonPDFTool::OnOpenItemFile(QListWidgetItem *item)
{
    auto *row = item ? dynamic_cast<BasePDFItem *>(m_ui.list->itemWidget(item)) : nullptr;
    if (!row)
        return;
    if (m_toolId == kTool_Office2PDF)
        QDesktopServices::openUrl(QUrl::fromLocalFile(row->SourcePath()));
    else
        emit SignalOpenPdf(row->SourcePath(), RowPassword(row));
}

void CommonPDFTool::OnOpenItemFolder(QListWidgetItem *item)
{
    auto *row = item ? dynamic_cast<BasePDFItem *>(m_ui.list->itemWidget(item)) : nullptr;
    if (row)
        TRBase::CFileUtils::OpenFolderAndSelectFile(row->SourcePath());
}

void CommonPDFTool::OnRemoveItem(QListWidgetItem *item)
{
    if (!item)
        return;
    // Taking the widget off the item schedules the row for later deletion rather than deleting it
    // here, which lets a row be removed from within its own delete click. takeItem then hands back
    // the item itself, and the caller has to delete it.
    m_ui.list->setItemWidget(item, nullptr);
    delete m_ui.list->takeItem(m_ui.list->row(item));
    UpdateView();
    UpdateCheckState();
}

void CommonPDFTool::OnMoveItemUp(QListWidgetItem *item)
{
    m_ui.list->moveItemUp(item);
}

void CommonPDFTool::OnMoveItemDown(QListWidgetItem *item)
{
    m_ui.list->moveItemDown(item);
}

void CommonPDFTool::SlotItemClickedOpenFile()
{
    auto *row = qobject_cast<BasePDFItem *>(sender());
    if (!row)
        return;
    const QString output = row->OutputPath();
    if (output.isEmpty())
        return;
    const QFileInfo info(output);
    if (!info.exists()) {
        TRMessageBox::information(true, this, window(), QString(), QObject::tr("Failed to Open"),
                                  QObject::tr("The file might have been moved, damaged, or deleted."),
                                  QMessageBox::Ok, kBoxWidth);
        return;
    }
    if (info.suffix() == QLatin1String("pdf")) {
        // A compressed file is opened with the password of its source; PDF results of other tools
        // are opened without one.
        emit SignalOpenPdf(output, m_toolId == kTool_CompressPDF ? RowPassword(row) : QString());
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(output));
}

void CommonPDFTool::SlotItemClickedOpenFolder()
{
    if (auto *row = qobject_cast<BasePDFItem *>(sender()))
        TRBase::CFileUtils::OpenFolderAndSelectFile(row->OutputPath());
}

void CommonPDFTool::SlotItemClickedDelete()
{
    OnRemoveItem(ItemOfRow(qobject_cast<BasePDFItem *>(sender())));
}

void CommonPDFTool::SlotClickedClear()
{
    const int answer = TRMessageBox::information(true, this, window(), QString(),
                                                 QObject::tr("Are you sure to clear the selected files?"), QString(),
                                                 QMessageBox::Yes | QMessageBox::Cancel, kBoxWidth);
    if (answer != 3)
        return;
    // The index moves only past rows that stay. With A, B and C listed and A checked, removing A
    // puts B at index 0, and stepping on would skip it.
    int i = 0;
    while (i < m_ui.list->count()) {
        BasePDFItem *row = RowAt(i);
        if (row && row->isItemChecked())
            OnRemoveItem(m_ui.list->item(i));
        else
            ++i;
    }
    UpdateView();
    UpdateCheckState();
}

// ---- Output and the merge name --------------------------------------------------------------

void CommonPDFTool::SlotOutputButtonToggled(QAbstractButton *button, bool checked)
{
    if (button == m_ui.outputCustom)
        m_ui.outputFolder->setEnabled(checked);
}

void CommonPDFTool::SlotClickedBrowse()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Output Folder"),
                                                             m_ui.outputFolder->text(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        m_ui.outputFolder->setText(folder);
}

bool CommonPDFTool::CheckOutputFolder()
{
    if (!m_ui.outputCustom->isChecked())
        return true;
    // At most twice: a folder chosen with Browse is checked again before the run starts.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString folder = m_ui.outputFolder->text();
        const QString problem = PluginJob::CheckOutputFolder(folder);
        if (problem.isEmpty()) {
            CWidgetUtils::RefreshStyle(m_ui.outputFolder, "error", false);
            return true;
        }
        CWidgetUtils::RefreshStyle(m_ui.outputFolder, "error", true);
        ShowErrWidget(problem, true);
        const int answer = TRMessageBox::information(
            true, this, window(), QString(), problem,
            folder.isEmpty() ? QObject::tr("Choose an output folder.")
                             : QObject::tr("\"%1\": choose another output folder.").arg(folder),
            QObject::tr("Browse"), QString(), QObject::tr("Cancel"));
        if (answer != 1)
            return false;
        // Cancelling the folder dialog leaves the text alone, so the next check meets the same
        // problem again.
        SlotClickedBrowse();
    }
    // Reached after the second Browse: its folder gets a last check, with no further question.
    return PluginJob::CheckOutputFolder(m_ui.outputFolder->text()).isEmpty();
}

bool CommonPDFTool::CheckFileName()
{
    // Only a merge shows the name field, so for every other tool there is nothing to check.
    if (m_ui.mergeNameEdit->isHidden())
        return true;
    const QString name = m_ui.mergeNameEdit->text();
    if (name.trimmed().isEmpty()) {
        ShowErrWidget(QObject::tr("The file name cannot be empty"), true);
        CWidgetUtils::RefreshStyle(m_ui.mergeNameEdit, "error", true);
        return false;
    }
    if (TRBase::CFileUtils::CheckFileNameValid(name)) {
        CWidgetUtils::RefreshStyle(m_ui.mergeNameEdit, "error", false);
        return true;
    }
    ShowErrWidget(QObject::tr("Invalid file name"), true);
    CWidgetUtils::RefreshStyle(m_ui.mergeNameEdit, "error", true);
    return false;
}

// ---- The batch ------------------------------------------------------------------------------

QMap<QString, QVariant> CommonPDFTool::GetProcessOption() const
{
    QMap<QString, QVariant> options;
    switch (m_toolId) {
    case kTool_CompressPDF:
        options.insert(QStringLiteral("level"), m_ui.compressHigh->isChecked()     ? QStringLiteral("high")
                                                : m_ui.compressMedium->isChecked() ? QStringLiteral("medium")
                                                                                   : QStringLiteral("low"));
        break;
    case kTool_PDF2Word:
        options.insert(QStringLiteral("format"), m_ui.wordDocx->isChecked()  ? QStringLiteral("docx")
                                                 : m_ui.wordDoc->isChecked() ? QStringLiteral("doc")
                                                                             : QStringLiteral("rtf"));
        break;
    case kTool_PDF2Image:
        // The text shown in the box is itself the option value, so its entries must not be
        // translated; UpdateText leaves them alone.
        options.insert(QStringLiteral("format"), m_ui.imageFormatCombo->currentText().toLower());
        options.insert(QStringLiteral("method"), m_ui.imageMethodCombo->currentIndex());
        options.insert(QStringLiteral("dpi"), m_ui.imageQualityCombo->currentData().toInt());
        break;
    default:
        break;
    }
    // Asks isHidden() rather than isVisible(), which would also be false while a parent is not on
    // screen. An empty fileName or outputPath makes a CommonPDFItem row fall back to the name or
    // folder of its source.
    options.insert(QStringLiteral("fileName"), m_ui.mergeNameEdit->isHidden() ? QString() : m_ui.mergeNameEdit->text());
    options.insert(QStringLiteral("outputPath"),
                   m_ui.outputCustom->isChecked() ? m_ui.outputFolder->text() : QString());
    return options;
}

void CommonPDFTool::SlotClickedStart()
{
    if (!CheckFileName())
        return;
    if (m_ui.list->count() == 0 || m_running)
        return;
    if (!CheckOutputFolder())
        return;
    m_failedCount = 0;
    m_cancelled = false;
    m_toOpen.clear();
    // Set before the start: no report can come before it, and one that does finds the batch.
    m_running = true;
    bool ok = false;
    if (m_toolId == kTool_MergePDF) {
        ok = StartMergeProcess();
        // A merge locks these few controls and shows the process box on the panel instead of using
        // SetToolState. The disabled name field is also what IsProcessing reads.
        m_ui.mergeNameEdit->setEnabled(!ok);
        m_ui.outputFolder->setEnabled(!ok);
        m_ui.startButton->setVisible(!ok);
        m_ui.cancelButton->setVisible(ok);
        SetProcessBoxVisible(m_ui.panel, ok);
    } else {
        ok = StartCommonProcess();
        SetToolState(ok);
    }
    // Nothing was started, so no report will come to end the run; the flag has to be taken back
    // here.
    if (!ok) {
        m_running = false;
        return;
    }
    TR_LOG_INFO("convert tool start:%d.", int(m_toolId));
    emit SignalProcessStarted();
    if (const char *key = EventsOf(m_toolId).start)
        SendUsageEvent(QLatin1String(key));
}

// Starts the first checked row and sets the others to waiting; SlotItemProcessFinished starts them
// one after another. If a row refuses to start, the next one is tried. With three checked rows,
// one runs and two wait.
bool CommonPDFTool::StartCommonProcess()
{
    if (GetCheckedItemCount() < 1) {
        TRMessageBox::information(true, this, window(), QString(), QObject::tr("Please select at least a file."),
                                  QString(), QMessageBox::Ok, kBoxWidth);
        return false;
    }
    bool started = false;
    for (int i = 0; i < m_ui.list->count(); ++i) {
        BasePDFItem *row = RowAt(i);
        if (!row || !row->isItemChecked())
            continue;
        if (!started)
            started = row->StartProcess(GetProcessOption());
        else
            row->setCurrentState(BasePDFItem::kState_Waiting);
    }
    return started;
}

void CommonPDFTool::SlotItemProcessFinished(bool bSuccess, bool bAbort)
{
    auto *row = qobject_cast<BasePDFItem *>(sender());
    if (!row)
        return;
    if (bSuccess) {
        row->setCurrentState(BasePDFItem::kState_Success);
        // Only these two tools ask whether results should be opened. The paths are gathered here
        // and opened in EndBatch, so that no document opens while later rows are still being
        // converted.
        if ((m_toolId == kTool_Office2PDF || m_toolId == kTool_CompressPDF) && emit SignalNeedAutoOpenPdf())
            m_toOpen.append({row->OutputPath(), RowPassword(row)});
    } else {
        ++m_failedCount;
        row->setCurrentState(BasePDFItem::kState_Faild);
    }
    // A report that comes in outside a batch updates its row and goes no further.
    if (!m_running)
        return;

    // Go on after the reporting row; a row no longer listed leaves the rows still waiting.
    QListWidgetItem *item = ItemOfRow(row);
    // With rows 0 to 3 checked, a report from row 1 goes on at row 2. A row taken off the list has
    // no place, so the search starts at 0, and the waiting test below keeps it from running
    // finished rows again.
    const int first = item ? m_ui.list->row(item) + 1 : 0;
    for (int i = first; i < m_ui.list->count(); ++i) {
        BasePDFItem *next = RowAt(i);
        if (!next || !next->isItemChecked())
            continue;
        if (!item && next->currentState() != BasePDFItem::kState_Waiting)
            continue;
        // After a stop, the checked rows still ahead are failed without being started, and the
        // loop runs on to EndBatch.
        if (bAbort) {
            next->SetFailureReason(QObject::tr("Not started: the run was stopped."));
            next->setCurrentState(BasePDFItem::kState_Faild);
        }
        else if (next->StartProcess(GetProcessOption()))
            return;
    }
    EndBatch();
}

// Clears m_running before closing the cancel question, because SlotClickedCancel tests the flag
// once its exec returns. A cancelled run gets its own notice in place of the failure notice.
void CommonPDFTool::EndBatch()
{
    m_running = false;
    DismissCancelQuestion();
    emit SignalProcessFinished();
    SetToolState(false);
    // Empties the member before the signals go out, so a slot that leads back into this page does
    // not find the same results again.
    const QList<QPair<QString, QString>> results = std::exchange(m_toOpen, {});
    for (const auto &result : results)
        emit SignalOpenPdf(result.first, result.second);
    if (m_failedCount >= 1) {
        TR_LOG_INFO("convert tool failed:%d.", int(m_toolId));
        if (const char *key = EventsOf(m_toolId).failed)
            SendUsageEvent(QLatin1String(key));
    }
    if (m_cancelled) {
        int done = 0;
        int total = 0;
        for (int i = 0; i < m_ui.list->count(); ++i) {
            BasePDFItem *row = RowAt(i);
            if (!row || !row->isItemChecked())
                continue;
            ++total;
            if (row->currentState() == BasePDFItem::kState_Success)
                ++done;
        }
        TRMessageBox::information(false, this, window(), QString(), QObject::tr("The conversion was cancelled"),
                                  QObject::tr("%1 of %2 files were converted before the cancel.").arg(done).arg(total),
                                  QMessageBox::Ok, kBoxWidth);
    } else if (m_failedCount >= 1) {
        ShowFailureNotice();
    }
}

void CommonPDFTool::DismissCancelQuestion()
{
    // Nothing is left to cancel: the question goes, as answered "Continue".
    if (auto *question = qobject_cast<QDialog *>(m_cancelQuestion.data()))
        question->done(0);
}

QString CommonPDFTool::FailureSummary() const
{
    // The first few failed rows with their reasons; the rows keep the rest.
    constexpr int kShown = 5;
    QStringList lines;
    int failed = 0;
    for (int i = 0; i < m_ui.list->count(); ++i) {
        BasePDFItem *row = RowAt(i);
        if (!row || row->currentState() != BasePDFItem::kState_Faild)
            continue;
        if (++failed <= kShown)
            lines << QStringLiteral("%1: %2").arg(row->FileName(), row->FailureReason());
    }
    // Seven failed rows give five lines of name and reason and a last line that counts the 2
    // others.
    if (failed > kShown)
        lines << QObject::tr("and %1 more").arg(failed - kShown);
    return lines.join(QLatin1Char('\n'));
}

void CommonPDFTool::ShowFailureNotice()
{
    // Counted from the rows and not taken from m_failedCount, which goes up only when a row
    // reports a failure.
    int failed = 0;
    for (int i = 0; i < m_ui.list->count(); ++i)
        if (BasePDFItem *row = RowAt(i); row && row->currentState() == BasePDFItem::kState_Faild)
            ++failed;
    // Not modal: the page stays usable, and the rows keep every reason.
    TRMessageBox::information(false, this, window(), QString(),
                              QObject::tr("%1 of the files could not be converted").arg(failed), FailureSummary(),
                              QMessageBox::Ok, kBoxWidth);
}

// Puts every checked row into one command, each input followed by its own password option, and the
// merge operation last. List order is input order, so sorting or moving rows changes the command.
bool CommonPDFTool::StartMergeProcess()
{
    if (m_ui.list->count() == 0)
        return false;
    const QString output = PluginCommand::UniqueFilePath(
        QStringLiteral("%1/%2.pdf").arg(m_ui.outputFolder->text(), m_ui.mergeNameEdit->text()));
    PluginCommand command;
    int rows = 0;
    for (int i = 0; i < m_ui.list->count(); ++i) {
        auto *row = qobject_cast<CommonPDFItem *>(RowAt(i));
        if (!row || !row->isItemChecked())
            continue;
        row->setCurrentState(BasePDFItem::kState_Unknown);
        row->SetOutputPath(output);
        command.AddInput(row->SourcePath());
        command.AddArguments(
            {QStringLiteral("-options"), QStringLiteral("psw=%1").arg(command.PasswordField(row->Password()))});
        ++rows;
    }
    if (rows < 2) {
        TRMessageBox::information(true, this, window(), QString(),
                                  QObject::tr("Please select at least 2 files to continue."), QString(),
                                  QMessageBox::Ok, kBoxWidth);
        return false;
    }
    command.AddArguments({QStringLiteral("-operate"), QStringLiteral("merge")});
    m_mergeJob->Start(command, output, PluginJob::kOutputFile);
    return true;
}

// Ends a merge run. Rows are marked first, then the controls are unlocked, then the result is
// opened or the partial file removed. The failure message comes last, when the page can be used
// again.
void CommonPDFTool::OnMergeProcessFinished(bool success)
{
    if (!m_running)
        return;
    m_running = false;
    QString lastOutput;
    QString lastPassword;
    const QString reason = success ? QString() : m_mergeJob->FailureReason();
    // A failure that names its input is that row's; the other rows say why they were not merged.
    const int failedInput = success ? -1 : m_mergeJob->FailedInput();
    QString failedName;
    // A first pass finds the name, because rows ahead of the failed one need it too. input counts
    // checked rows only, as StartMergeProcess added them: with rows 0 and 2 checked, input 1 is
    // row 2. A success uses -1, which matches none.
    for (int i = 0, input = 0; i < m_ui.list->count(); ++i) {
        auto *row = qobject_cast<CommonPDFItem *>(RowAt(i));
        if (row && row->isItemChecked() && input++ == failedInput)
            failedName = row->FileName();
    }
    for (int i = 0, input = 0; i < m_ui.list->count(); ++i) {
        auto *row = qobject_cast<CommonPDFItem *>(RowAt(i));
        if (!row || !row->isItemChecked())
            continue;
        // With A, B and C merged and B at fault, B shows the job's reason, while A and C say that
        // B could not be used. When no input is named, every merged row gets the reason.
        const bool itsOwn = failedName.isEmpty() || input++ == failedInput;
        row->SetFailureReason(itsOwn ? reason : QObject::tr("Not merged: \"%1\" could not be used.").arg(failedName));
        row->setCurrentState(success ? BasePDFItem::kState_Success : BasePDFItem::kState_Faild);
        lastOutput = row->OutputPath();
        lastPassword = row->Password();
    }
    DismissCancelQuestion();
    m_ui.mergeNameEdit->setEnabled(true);
    m_ui.outputFolder->setEnabled(true);
    m_ui.startButton->show();
    m_ui.cancelButton->hide();
    SetProcessBoxVisible(m_ui.panel, false);
    if (success) {
        if (m_toolId == kTool_MergePDF && !lastOutput.isEmpty() && emit SignalNeedAutoOpenPdf())
            emit SignalOpenPdf(lastOutput, lastPassword);
    } else {
        // Only the merge's own output goes; the rows' earlier results stay.
        const QString partial = m_mergeJob->FailedOutput();
        // Taken once and then forgotten, so that a later failure does not remove this path a
        // second time. A path with no file behind it is skipped.
        m_mergeJob->ForgetFailedOutput();
        if (!partial.isEmpty() && QFileInfo(partial).isFile())
            QFile::remove(partial);
        TR_LOG_INFO("merge pdf failed.");
        SendUsageEvent(QStringLiteral("Merge_PDF_Failed"));
    }
    emit SignalProcessFinished();
    if (!success)
        TRMessageBox::information(false, this, window(), QString(), QObject::tr("The files could not be merged"),
                                  failedName.isEmpty() ? reason : QStringLiteral("%1: %2").arg(failedName, reason),
                                  QMessageBox::Ok, kBoxWidth);
}

void CommonPDFTool::SlotClickedCancel()
{
    if (m_ui.list->count() == 0)
        return;
    QPointer<TRMessageBox> question =
        new TRMessageBox(true, this, QString(), QObject::tr("Task in Progress"),
                         QObject::tr("Your task isn't complete yet. Are you sure you want to cancel the process?"),
                         QObject::tr("Cancel Process"), QString(), QObject::tr("Continue"));
    question->SetMaskedWindow(window());
    // Lets the end of a run close this question through DismissCancelQuestion while exec is still
    // waiting here.
    m_cancelQuestion = question;
    const int answer = question->exec();
    delete question.data();
    // The batch may have ended while the question was open.
    if (answer != 1 || !m_running)
        return;
    // Makes EndBatch show the cancel notice; the run itself ends only when the stopped job
    // reports.
    m_cancelled = true;
    if (m_toolId == kTool_MergePDF)
        StopMergeProcess();
    else
        StopCommonProcess();
}

void CommonPDFTool::StopMergeProcess()
{
    // Also a merge that is still starting: it is asked to end once it runs.
    m_mergeJob->Stop();
}

// Rows run one at a time, so stopping the first one found processing is enough. When its report
// carries the abort flag, SlotItemProcessFinished fails the waiting rows and ends the batch.
void CommonPDFTool::StopCommonProcess()
{
    for (int i = 0; i < m_ui.list->count(); ++i) {
        BasePDFItem *row = RowAt(i);
        if (row && row->isItemChecked() && row->currentState() == BasePDFItem::kState_Processing) {
            row->AbortProcess();
            return;
        }
    }
}

// Switches the page between idle and running. The options are locked during a run because
// GetProcessOption is read afresh for every row, and all rows should get the same values.
void CommonPDFTool::SetToolState(bool running)
{
    m_ui.startButton->setVisible(!running);
    m_ui.cancelButton->setVisible(running);
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_ui.addButton, m_ui.addMenuButton, m_ui.clearButton, m_ui.sortButton, m_ui.checkAll,
             m_ui.compressHigh, m_ui.compressMedium, m_ui.compressLow, m_ui.wordDocx, m_ui.wordDoc, m_ui.wordRtf,
             m_ui.imageFormatCombo, m_ui.imageMethodCombo, m_ui.imageQualityCombo, m_ui.mergeNameEdit,
             m_ui.outputSame, m_ui.outputCustom})
        w->setEnabled(!running);
    // Enabled again only when the custom folder is chosen, so the end of a run does not unlock a
    // field that is not in use.
    m_ui.outputFolder->setEnabled(!running && !m_ui.outputSame->isChecked());
    // The batch goes on by list position, so rows must not be dragged to another place while it
    // runs.
    m_ui.list->setDragEnabled(!running);
}

void CommonPDFTool::SendUsageEvent(const QString &key)
{
    TRBase::CGaReportManager::getInstance(nullptr)->SendGaReport(key, QString(), false);
}
