/*
 * Drives the image to PDF page: it gathers images, reads the options, checks them and hands the
 * conversion to the grid. Images from a dialog, a folder or a drop pass through AddFile, which
 * fills the grid's model; the model's queued count signal then switches between the empty page and
 * the list. Start validates the file name and folder, packs the widgets into a QVariantMap and
 * starts the grid, and SignalProcessFinished brings the page back and reports failed images. The
 * widgets themselves hold the state: whether a field is hidden or disabled decides which options
 * are checked and sent.
 */
#include "Image2PDFTool.h"

#include "BasePDFItem.h"
#include "CClearEdit.h"
#include "CFileListBox.h"
#include "CFileUtils.h"
#include "CImageButton.h"
#include "CImageListModel.h"
#include "CImageListView.h"
#include "CPathEdit.h"
#include "CWidgetUtils.h"
#include "PluginJob.h"
#include "TRMessageBox.h"
#include "ToolWidgetFactory.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardPaths>

namespace {

constexpr int kBoxWidth = 332;

// An empty or non-numeric text reads 0.
double Number(const QLineEdit *edit)
{
    return edit->text().toDouble();
}

} // namespace

// setupUi must come first because the other steps reach into the widgets it creates. UpdateText
// also needs the combo boxes filled, as setItemText changes existing rows and adds none.
Image2PDFTool::Image2PDFTool(QWidget *parent) : BasePDFTool(parent)
{
    m_ui.setupUi(this);
    InitView();
    InitConnect();
    UpdateText();
}

Image2PDFTool::~Image2PDFTool() = default;

// Null until the first AddFile call creates the model, so callers test the result before they use
// it.
CImageListModel *Image2PDFTool::Model() const
{
    return m_ui.listView->model() ? m_ui.listView->listModel() : nullptr;
}

void Image2PDFTool::InitView()
{
    // A fresh home has no desktop folder: the first image's folder is filled in then.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    m_ui.outputFolder->setText(QFileInfo(desktop).isDir() ? desktop : QString());
}

void Image2PDFTool::InitConnect()
{
    // The large drop area and both add buttons open the same file dialog. The casts give the list
    // one element type.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(m_ui.dropArea),
                               static_cast<QAbstractButton *>(m_ui.dropAddButton),
                               static_cast<QAbstractButton *>(m_ui.addButton)})
        connect(b, &QAbstractButton::clicked, this, &Image2PDFTool::SlotAddFile);
    connect(m_ui.dropMenuButton, &QPushButton::clicked, this, &Image2PDFTool::SlotClickedAddMenu);
    connect(m_ui.addMenuButton, &QPushButton::clicked, this, &Image2PDFTool::SlotClickedAddMenu);
    connect(m_ui.clearButton, &QPushButton::clicked, this, &Image2PDFTool::SlotClickedClear);
    connect(m_ui.outputFolder, &CPathEdit::SignalClickedBrowse, this, &Image2PDFTool::SlotClickedBrowse);
    connect(m_ui.startButton, &QPushButton::clicked, this, &Image2PDFTool::SlotClickedStart);
    connect(m_ui.cancelButton, &QPushButton::clicked, this, &Image2PDFTool::SlotClickedCancel);
    connect(m_ui.sortButton, &QPushButton::clicked, this, &Image2PDFTool::SlotClickedSort);
    connect(m_ui.sortMenu, &QMenu::triggered, this, &Image2PDFTool::SlotSortMenuTriggered);
    connect(m_ui.addMenu, &QMenu::triggered, this, &Image2PDFTool::SlotSortAddTriggered);
    connect(m_ui.methodCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Image2PDFTool::SlotMethodchanged);
    connect(m_ui.sizeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Image2PDFTool::SlotSizeMethodChanged);
    connect(m_ui.widthEdit, &QLineEdit::textChanged, this, &Image2PDFTool::SlotSizeChanged);
    connect(m_ui.heightEdit, &QLineEdit::textChanged, this, &Image2PDFTool::SlotSizeChanged);
    connect(m_ui.keepButton, &QPushButton::clicked, this, &Image2PDFTool::SlotKeepClicked);
    CImageListView *view = m_ui.listView;
    // Slots run in the order they were connected, so the page has its controls back before the
    // finished signal is passed on to listeners outside. Keep this connection ahead of the next
    // one.
    connect(view, &CImageListView::SignalProcessFinished, this, &Image2PDFTool::SlotProcessFinished);
    connect(view, &CImageListView::SignalProcessFinished, this, &BasePDFTool::SignalProcessFinished);
    connect(view, &CImageListView::SignalOpenPdf, this, &BasePDFTool::SignalOpenPdf);
    // Direct, so that the answer comes back to the grid.
    connect(view, &CImageListView::SignalNeedAutoOpenPdf, this, &BasePDFTool::SignalNeedAutoOpenPdf,
            Qt::DirectConnection);
    // The overload with the bool is needed because the slot must know whether the button went on
    // or off. A change of choice reports both buttons, one switched off and one switched on.
    connect(&m_ui.outputGroup, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
            &Image2PDFTool::SlotOutputButtonToggled);
}

// Can run again at any time: texts that depend on state are chosen from the current widgets, so a
// new language keeps the merge label, the lock tool tip and the image count right. Changing item
// texts leaves the selected rows alone. The row numbers used here are the ones the option code
// compares with: method 1 merges, size 3 is the custom size.
void Image2PDFTool::UpdateText()
{
    m_ui.dropText->setText(QObject::tr("Drag & drop files here or click to open"));
    m_ui.dropAddButton->setText(QObject::tr("Add Files"));
    m_ui.addButton->setText(QObject::tr("Add Files"));
    m_ui.addFilesAction->setText(QObject::tr("Add Files"));
    m_ui.addFolderAction->setText(QObject::tr("Add Folder"));
    m_ui.addOpenedAction->setText(QObject::tr("Add Opened Files"));
    m_ui.clearButton->setText(QObject::tr("Clear All"));
    m_ui.sortButton->setText(QObject::tr("Sort by"));
    m_ui.sortDefault->setText(QObject::tr("Default"));
    m_ui.sortModify->setText(QObject::tr("Last Modified"));
    m_ui.sortName->setText(QObject::tr("Name"));
    m_ui.sortSize->setText(QObject::tr("Size"));
    m_ui.methodLabel->setText(QObject::tr("Method"));
    m_ui.methodCombo->setItemText(0, QObject::tr("Each Image as A PDF"));
    m_ui.methodCombo->setItemText(1, QObject::tr("All Images as One PDF"));
    m_ui.sizeLabel->setText(QObject::tr("Page Size"));
    m_ui.sizeCombo->setItemText(0, QObject::tr("Original"));
    m_ui.sizeCombo->setItemText(1, QObject::tr("A4 Portrait"));
    m_ui.sizeCombo->setItemText(2, QObject::tr("A4 Landscape"));
    m_ui.sizeCombo->setItemText(3, QObject::tr("Custom"));
    m_ui.outputLabel->setText(m_ui.methodCombo->currentIndex() == 1 ? QObject::tr("File Name") : QObject::tr("Output"));
    m_ui.folderLabel->setText(QObject::tr("Output"));
    m_ui.keepButton->setToolTip(m_ui.keepButton->isChecked() ? QObject::tr("Unlock aspect ration")
                                                             : QObject::tr("Lock aspect ratio"));
    m_ui.outputSame->setText(QObject::tr("Same as source file"));
    m_ui.outputCustom->setText(QObject::tr("Custom"));
    m_ui.startButton->setText(QObject::tr("Start"));
    m_ui.cancelButton->setText(QObject::tr("Cancel"));
    if (CImageListModel *model = Model())
        m_ui.countLabel->setText(QObject::tr("%1 images added").arg(model->rowCount()));
    RetranslateProcessBox();
    UpdateSortText();
}

void Image2PDFTool::UpdateSortText()
{
    ToolWidgetFactory::UpdateSortTexts(m_ui.sortDefault, m_ui.sortModify, m_ui.sortName, m_ui.sortSize,
                                       m_ui.sortAscending, m_ui.sortDescending);
}

// Page 0 of the stack is shown for an empty list, page 1 as soon as there is one image. A missing
// model counts as empty.
void Image2PDFTool::UpdateView()
{
    const int count = Model() ? Model()->rowCount() : 0;
    m_ui.stack->setCurrentIndex(count < 1 ? 0 : 1);
    m_ui.countLabel->setText(QObject::tr("%1 images added").arg(count));
}

// There is no separate flag: SetToolState disables the method box for the length of a run, and Qt
// then sets WA_Disabled on it. Disabling that box for another reason would make the page look
// busy.
bool Image2PDFTool::IsProcessing() const
{
    return m_ui.methodCombo->testAttribute(Qt::WA_Disabled);
}

// ---- Adding images ----------------------------------------------------------------------

bool Image2PDFTool::AddFile(const QString &path, const QString &, bool)
{
    // The model is created on the first call, even if the path is then refused. Its signals are
    // queued, so the page and the selection are updated from the event loop after the model has
    // finished its change, not in the middle of it.
    if (!Model()) {
        auto *model = new CImageListModel(this);
        connect(model, &CImageListModel::SignalItemCountChanged, this, &Image2PDFTool::SlotItemCountChanged,
                Qt::QueuedConnection);
        connect(model, &CImageListModel::SignalSelectItem, m_ui.listView, &CImageListView::SlotSelectItem,
                Qt::QueuedConnection);
        // A Qt view does not take ownership of its model; the page is the parent and deletes it.
        m_ui.listView->setModel(model);
    }
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A folder named like an image is no image.
    if (!info.isFile())
        return false;
    CImageListModel *model = Model();
    // An image already in the list counts as success, so adding it again neither makes a second
    // tile nor puts it in the list of failed files.
    if (model->IsImageItemExist(path))
        return true;
    // Only the part after the last dot is compared, without regard to case: "scan.old.PNG" is
    // tested as "PNG". The file's content is not looked at here.
    if (!BasePDFItem::GetSupportImage(false).contains(info.suffix(), Qt::CaseInsensitive))
        return false;
    model->AddImageItem(path);
    // Only empty fields are filled, so what the user typed or an earlier image set stays. For
    // "/pics/trip.day1.jpg" the folder becomes "/pics" and the name "trip.day1", since
    // completeBaseName cuts only the last suffix.
    if (m_ui.outputFolder->text().isEmpty())
        m_ui.outputFolder->setText(info.absolutePath());
    if (m_ui.fileNameEdit->text().trimmed().isEmpty())
        m_ui.fileNameEdit->setText(info.completeBaseName());
    return true;
}

// Failures are collected and shown in one box after the whole batch. With ten paths of which two
// are refused, eight are added and a single box names the two.
void Image2PDFTool::AddFiles(const QStringList &paths)
{
    QStringList failed;
    for (const QString &path : paths) {
        // A drop may carry empty entries: nothing to add and nothing to name.
        if (path.isEmpty())
            continue;
        if (!AddFile(path, QString(), false))
            failed << QFileInfo(path).fileName();
    }
    if (!failed.isEmpty())
        ShowFailedFiles(failed);
}

void Image2PDFTool::ShowFailedFiles(const QStringList &names)
{
    // On the heap: a window closed during exec takes its children along.
    QPointer<CFileListBox> box = new CFileListBox(this);
    box->ShowMask(window(), false);
    box->SetFileList(names);
    box->exec();
    // The pointer is null if the page was destroyed while the box was open. Nothing after exec may
    // touch a member of the page unless this test has passed.
    if (box) {
        box->SlotHideMask();
        delete box.data();
    }
}

void Image2PDFTool::SlotAddFile()
{
    // With true, GetSupportImage is used as a list of wildcard patterns, here and in AddFolder;
    // with false, as the bare suffixes AddFile compares. The "All Files" choice lets other types
    // through the dialog, and AddFile refuses them.
    const QString filter = QStringLiteral("Image Files (%1);;All Files (*.*)")
                               .arg(BasePDFItem::GetSupportImage(true).join(QLatin1Char(' ')));
    const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("Open"), QString(), filter);
    if (!files.isEmpty())
        AddFiles(files);
}

void Image2PDFTool::SlotAddFolder()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Selected"), QString(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        AddFolder(folder);
}

// Takes the images directly inside the folder and does not go down into subfolders. The order is
// whatever the file system gives, as sorting is off. A folder without images does nothing and
// shows no message.
void Image2PDFTool::AddFolder(const QString &folder)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(BasePDFItem::GetSupportImage(true), QDir::Files, QDir::NoSort);
    if (entries.isEmpty())
        return;
    QStringList paths;
    // entryList returns bare names, which would otherwise be looked up in the current directory.
    for (const QString &entry : entries)
        paths << dir.absoluteFilePath(entry);
    AddFiles(paths);
}

void Image2PDFTool::SlotSortAddTriggered(QAction *action)
{
    if (action == m_ui.addFolderAction)
        SlotAddFolder();
    else if (action == m_ui.addFilesAction)
        SlotAddFile();
    else if (action == m_ui.addOpenedAction)
        SlotAddOpened();
}

void Image2PDFTool::SlotItemCountChanged()
{
    UpdateView();
}

// ---- Menus, clearing, sorting -------------------------------------------------------------

void Image2PDFTool::SlotClickedAddMenu()
{
    // Both arrow buttons share this slot, so the sender tells which one was clicked. A direct call
    // has no sender and opens nothing.
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    QWidget *add = button == m_ui.dropMenuButton ? static_cast<QWidget *>(m_ui.dropAddButton)
                                                 : static_cast<QWidget *>(m_ui.addButton);
    // A widget's pos is relative to its parent, so the parent does the mapping. The menu lines up
    // with the add button to the left of the arrow: an arrow at x 500 beside an add button 120
    // wide puts the menu at 500 - 120 - 2 = 378, two pixels below the arrow.
    const QPoint g = button->parentWidget()->mapToGlobal(button->pos());
    m_ui.addMenu->popup(QPoint(g.x() - add->width() - 2, g.y() + button->height() + 2));
}

void Image2PDFTool::SlotClickedSort()
{
    if (!sender())
        return;
    QWidget *button = m_ui.sortButton;
    const QPoint g = button->parentWidget()->mapToGlobal(button->pos());
    m_ui.sortMenu->popup(QPoint(g.x(), g.y() + button->height() + 2));
}

// The triggered action is ignored and the checked state of all entries is read instead. Choosing a
// direction therefore sorts again by the current key, and choosing a key keeps the current
// direction.
void Image2PDFTool::SlotSortMenuTriggered(QAction *)
{
    CImageListModel *model = Model();
    const Qt::SortOrder order = m_ui.sortDescending->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (model) {
        if (m_ui.sortDefault->isChecked())
            model->SortImageItemsByDefault(order);
        else if (m_ui.sortModify->isChecked())
            model->SortImageItemsByModify(order);
        else if (m_ui.sortName->isChecked())
            model->SortImageItemsByName(order);
        else if (m_ui.sortSize->isChecked())
            model->SortImageItemsBySize(order);
    }
    UpdateSortText();
}

void Image2PDFTool::SlotClickedClear()
{
    const int answer = TRMessageBox::information(true, this, window(), QString(),
                                                 QObject::tr("Are you sure to clear all images?"), QString(),
                                                 QMessageBox::Yes | QMessageBox::Cancel, kBoxWidth);
    if (answer == 3 && Model())
        Model()->RemoveAllItem();
}

// ---- Options ------------------------------------------------------------------------------

void Image2PDFTool::SlotMethodchanged()
{
    // Merging needs one file name and one folder, so the folder can always be edited there. One
    // PDF per image offers the choice between the source folder and a custom one, and the folder
    // can be edited only with the latter. SetToolState applies the same rule after a run.
    const bool merge = m_ui.methodCombo->currentIndex() == 1;
    m_ui.outputLabel->setText(merge ? QObject::tr("File Name") : QObject::tr("Output"));
    m_ui.fileNameEdit->setVisible(merge);
    m_ui.outputSame->setVisible(!merge);
    m_ui.outputCustom->setVisible(!merge);
    m_ui.folderLabel->setVisible(merge);
    m_ui.outputFolder->setEnabled(merge || m_ui.outputCustom->isChecked());
}

void Image2PDFTool::SlotSizeMethodChanged()
{
    const bool custom = m_ui.sizeCombo->currentIndex() == 3;
    for (QWidget *w : {static_cast<QWidget *>(m_ui.widthEdit), static_cast<QWidget *>(m_ui.keepButton),
                       static_cast<QWidget *>(m_ui.heightEdit), static_cast<QWidget *>(m_ui.unitLabel)})
        w->setVisible(custom);
}

// Locking stores the ratio of the present sizes: 210 by 297 gives about 0.707. If either side is
// empty or 0 the earlier ratio stays, so this never stores a zero that SlotSizeChanged would
// divide by.
void Image2PDFTool::SlotKeepClicked()
{
    m_ui.keepButton->setToolTip(QObject::tr("Lock aspect ratio"));
    if (!m_ui.keepButton->isChecked())
        return;
    const double width = Number(m_ui.widthEdit);
    const double height = Number(m_ui.heightEdit);
    if (width > 0 && height > 0)
        m_aspectRatio = width / height;
    m_ui.keepButton->setToolTip(QObject::tr("Unlock aspect ration"));
}

void Image2PDFTool::SlotSizeChanged(const QString &)
{
    if (!m_ui.keepButton->isChecked())
        return;
    // Without the blockers each setText would call this slot again for the other field and
    // truncation would eat away the typed value. At a ratio of 210 / 297, typing width 100 sets
    // height 141 (141.4 cut); that would set the width back to 99, then the height to 140, and so
    // on.
    const QSignalBlocker blockWidth(m_ui.widthEdit);
    const QSignalBlocker blockHeight(m_ui.heightEdit);
    if (sender() == m_ui.widthEdit)
        m_ui.heightEdit->setText(QString::number(int(Number(m_ui.widthEdit) / m_aspectRatio)));
    else
        m_ui.widthEdit->setText(QString::number(int(Number(m_ui.heightEdit) * m_aspectRatio)));
}

// Only the custom button is looked at: its own on or off already says whether the folder can be
// edited, so the report from the other button needs no action.
void Image2PDFTool::SlotOutputButtonToggled(QAbstractButton *button, bool checked)
{
    if (button == m_ui.outputCustom)
        m_ui.outputFolder->setEnabled(checked);
}

// Cancelling the dialog returns an empty string and leaves the field as it was.
void Image2PDFTool::SlotClickedBrowse()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Output Folder"),
                                                             m_ui.outputFolder->text(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        m_ui.outputFolder->setText(folder);
}

bool Image2PDFTool::CheckOutputFolder()
{
    // The folder is used only where the field is enabled (GetProcessOption).
    if (!m_ui.outputFolder->isEnabled())
        return true;
    // The user is asked at most twice. After Browse the loop tests the field again, and a
    // cancelled browse leaves the same folder to fail once more. The folder picked after the
    // second question is tested by the last line, which asks nothing further.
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
        SlotClickedBrowse();
    }
    return PluginJob::CheckOutputFolder(m_ui.outputFolder->text()).isEmpty();
}

bool Image2PDFTool::CheckFileName()
{
    CClearEdit *edit = m_ui.fileNameEdit;
    // isHidden tells whether the field itself was hidden, as SlotMethodchanged does when no merge
    // is chosen. It does not depend on the window being on screen, unlike isVisible.
    // GetProcessOption uses the same test, so a name is checked exactly when it is sent.
    if (edit->isHidden())
        return true;
    const QString name = edit->text().trimmed();
    if (name.isEmpty()) {
        ShowErrWidget(QObject::tr("The file name cannot be empty"), true);
        CWidgetUtils::RefreshStyle(edit, "error", true);
        return false;
    }
    if (!TRBase::CFileUtils::CheckFileNameValid(name)) {
        ShowErrWidget(QObject::tr("Invalid file name"), true);
        CWidgetUtils::RefreshStyle(edit, "error", true);
        return false;
    }
    CWidgetUtils::RefreshStyle(edit, "error", false);
    return true;
}

QVariantMap Image2PDFTool::GetProcessOption() const
{
    // The original size leaves both at 0. The two A4 rows use millimetres, 210 by 297, swapped for
    // landscape.
    int width = 0;
    int height = 0;
    switch (m_ui.sizeCombo->currentIndex()) {
    case 1:
        width = 210;
        height = 297;
        break;
    case 2:
        width = 297;
        height = 210;
        break;
    case 3:
        width = m_ui.widthEdit->text().toInt();
        height = m_ui.heightEdit->text().toInt();
        break;
    default:
        break;
    }
    // Fields that do not apply are sent as empty strings: the name unless merging, the folder when
    // each PDF goes beside its source. The enabled state is read here, so this must be called
    // while the page is not locked for a run.
    return {{QStringLiteral("method"), m_ui.methodCombo->currentIndex()},
            {QStringLiteral("fileName"), m_ui.fileNameEdit->isHidden() ? QString() : m_ui.fileNameEdit->text()},
            {QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("outputPath"), m_ui.outputFolder->isEnabled() ? m_ui.outputFolder->text() : QString()}};
}

// ---- Runs ---------------------------------------------------------------------------------

void Image2PDFTool::SlotClickedStart()
{
    if (!CheckFileName())
        return;
    // The model is tested before its row count is read, and the folder comes last because its
    // check may open dialogs, which would be pointless for an empty list or during a run.
    if (!Model() || Model()->rowCount() < 1 || m_ui.listView->IsRunning() || !CheckOutputFolder())
        return;
    if (!m_ui.listView->StartProcess(GetProcessOption()))
        return;
    // Lock the page only after the options were read: SetToolState disables the folder field, and
    // GetProcessOption would then send an empty output path. A refused start returns above and
    // leaves the page usable.
    SetToolState(true);
    SetProcessBoxVisible(m_ui.panel, true);
    emit SignalProcessStarted();
}

// Only asks the grid to stop. The controls are not restored here but in SlotProcessFinished.
void Image2PDFTool::SlotClickedCancel()
{
    const int answer = TRMessageBox::information(
        true, this, window(), QString(), QObject::tr("Task in Progress"),
        QObject::tr("Your task isn't complete yet. Are you sure you want to cancel the process?"),
        QObject::tr("Cancel Process"), QString(), QObject::tr("Continue"));
    if (answer == 1)
        m_ui.listView->StopProcess();
}

// The controls come back first, before any early return, so a run without failures or without a
// model also unlocks the page.
void Image2PDFTool::SlotProcessFinished()
{
    SetToolState(false);
    SetProcessBoxVisible(m_ui.panel, false);
    CImageListModel *images = Model();
    if (!images)
        return;
    constexpr int kShown = 5;
    QStringList lines;
    int failed = 0;
    for (int row = 0; row < images->rowCount(); ++row) {
        const QModelIndex index = images->index(row, 0);
        if (index.data(CImageListModel::StateRole).toInt() != ImageFailed)
            continue;
        // Counting goes on past the shown lines because the title and the last line need the full
        // number: seven failures give five lines, "and 2 more", and a title with 7.
        if (++failed <= kShown)
            lines << QStringLiteral("%1: %2").arg(index.data(CImageListModel::FileNameRole).toString(),
                                                  index.data(CImageListModel::FailureRole).toString());
    }
    if (failed == 0)
        return;
    if (failed > kShown)
        lines << QObject::tr("and %1 more").arg(failed - kShown);
    // Not modal: the tiles keep every reason in their tool tips.
    TRMessageBox::information(false, this, window(), QString(),
                              QObject::tr("%1 of the images could not be converted").arg(failed),
                              lines.join(QLatin1Char('\n')), QMessageBox::Ok, kBoxWidth);
}

void Image2PDFTool::SetToolState(bool running)
{
    const bool custom = m_ui.sizeCombo->currentIndex() == 3;
    m_ui.startButton->setVisible(!running);
    m_ui.cancelButton->setVisible(running);
    m_ui.methodCombo->setEnabled(!running);
    m_ui.sizeCombo->setEnabled(!running);
    for (QWidget *w : {static_cast<QWidget *>(m_ui.widthEdit), static_cast<QWidget *>(m_ui.keepButton),
                       static_cast<QWidget *>(m_ui.heightEdit)})
        w->setEnabled(!running && custom);
    for (QWidget *w : {static_cast<QWidget *>(m_ui.fileNameEdit), static_cast<QWidget *>(m_ui.outputSame),
                       static_cast<QWidget *>(m_ui.outputCustom)})
        w->setEnabled(!running);
    // The folder stays locked after a run if each PDF goes beside its source. In merge mode the
    // "same" button is hidden but may still be checked, so the method has to be tested as well.
    const bool sameFolder = m_ui.methodCombo->currentIndex() == 0 && m_ui.outputSame->isChecked();
    m_ui.outputFolder->setEnabled(!running && !sameFolder);
}
