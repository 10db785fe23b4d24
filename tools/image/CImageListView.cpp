/*
 * Shows the image grid, lets the user reorder it by dragging, and runs the conversion of its
 * images to PDF. Tile buttons and the context menu end in the same slots, which act on the current
 * index. During a drag the move events record a target row and side, and FinishDrag has the model
 * move the row once the drag has returned. StartProcess begins either one merge job or the first
 * of one job per row; OnProcessFinished writes the outcome of a job into the model and then starts
 * the next row or ends the run through FinishRun.
 */
#include "CImageListView.h"

#include "CFileUtils.h"
#include "CGaReportManager.h"
#include "CImageDelegate.h"
#include "CImageListModel.h"
#include "CMenuStyle.h"
#include "LoggerObject.h"
#include "PluginCommand.h"
#include "PluginJob.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDrag>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

#include <utility>

namespace {

// Builds the option text for the plugin: a width of 595 and a height of 842 give
// "width=595;height=842". A value that is missing or not a number becomes 0.
void AddPageSize(PluginCommand &command, const QVariantMap &options)
{
    command.AddArguments({QStringLiteral("-convert"), QStringLiteral("image2pdf"), QStringLiteral("-options"),
                          QStringLiteral("width=%1;height=%2")
                              .arg(options.value(QStringLiteral("width")).toInt())
                              .arg(options.value(QStringLiteral("height")).toInt())});
}

} // namespace

CImageListView::CImageListView(QWidget *parent) : QListView(parent), m_job(new PluginJob(this))
{
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setSpacing(8);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    setUpdatesEnabled(true);
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    // Moves without a button reach the tile buttons through the viewport.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(16);

    // The view is the parent because setItemDelegate does not take ownership.
    auto *delegate = new CImageDelegate(this);
    // Queued because the delegate emits while the view is still handling the mouse release. The
    // delete button removes the very row being handled, so the slot has to wait until the event is
    // done.
    connect(delegate, &CImageDelegate::SignalClickedButton, this, &CImageListView::SlotClickedToolButton,
            Qt::QueuedConnection);
    setItemDelegate(delegate);
    connect(m_job, &PluginJob::SignalFinished, this, &CImageListView::OnProcessFinished);
    InitMenu();
}

CImageListView::~CImageListView()
{
    // A running conversion dies with the view, and nothing is recorded or signalled.
    m_job->disconnect(this);
    // As a child the job would be deleted by QObject anyway, but only after this class's own
    // members are gone.
    delete m_job;
    m_job = nullptr;
}

// The cast is unchecked, so the view must be given a CImageListModel and no proxy around it.
// Without a model the result is null, which callers test for.
CImageListModel *CImageListView::listModel() const
{
    return static_cast<CImageListModel *>(model());
}

// The format that marks a drag as coming from this grid; its presence is what IsOwnDrag tests, and
// the data under it is empty.
QString CImageListView::PageMimeType()
{
    return QStringLiteral("image/x-image");
}

// Draws the picture that follows the cursor in a drag. A row without a decodable image gives just
// the rounded background.
QPixmap CImageListView::thumbnailOfIndex(int row) const
{
    QPixmap pixmap(158, 150);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(12, 140, 233, 25));
    painter.drawRoundedRect(QRect(0, 0, 158, 150), 6, 6);
    QImage image;
    if (model()) {
        const QVariant value = model()->index(row, 0).data(CImageListModel::ThumbnailRole);
        if (value.canConvert<QImage>())
            image = value.value<QImage>();
    }
    if (!image.isNull()) {
        // Fits the image into the tile with 8 pixels left on each side, enlarging small ones too.
        // An image of 1420 x 670 becomes 142 x 67 and is drawn at 79 - 71 = 8 and 75 - 33 = 42.
        const QSize s = image.size().scaled(142, 134, Qt::KeepAspectRatio);
        painter.drawImage(QRect(79 - s.width() / 2, 75 - s.height() / 2, s.width(), s.height()), image);
    }
    return pixmap;
}

void CImageListView::InitMenu()
{
    m_contextMenu = new QMenu(this);
    auto *style = new CMenuStyle(m_contextMenu->style());
    // QWidget::setStyle does not take ownership either; as a child the style goes away with the
    // menu.
    style->setParent(m_contextMenu);
    m_contextMenu->setStyle(style);
    // These texts are untranslated; UpdateText replaces them with the translated ones.
    m_openFileAction = new QAction(QStringLiteral("Open File"), m_contextMenu);
    m_openFolderAction = new QAction(QStringLiteral("Open File Location"), m_contextMenu);
    m_removeAction = new QAction(QStringLiteral("Remove from List"), m_contextMenu);
    m_moveUpAction = new QAction(QStringLiteral("Move Up"), m_contextMenu);
    m_moveDownAction = new QAction(QStringLiteral("Move Down"), m_contextMenu);
    m_contextMenu->addAction(m_openFileAction);
    m_contextMenu->addAction(m_openFolderAction);
    m_contextMenu->addAction(m_removeAction);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_moveUpAction);
    m_contextMenu->addAction(m_moveDownAction);
    // One connection serves the whole menu, so a new action also needs a branch in
    // SlotContextMenuTriggered, and an entry in PrepareContextMenu and UpdateText.
    connect(m_contextMenu, &QMenu::triggered, this, &CImageListView::SlotContextMenuTriggered);
}

// The texts are looked up in the QObject context, not in that of this class, so translations have
// to be filed there.
void CImageListView::UpdateText()
{
    m_openFileAction->setText(QObject::tr("Open File"));
    m_openFolderAction->setText(QObject::tr("Open File Location"));
    m_removeAction->setText(QObject::tr("Remove from List"));
    m_moveUpAction->setText(QObject::tr("Move Up"));
    m_moveDownAction->setText(QObject::tr("Move Down"));
}

// ---- Style properties, kept by the delegate --------------------------------------------------

QColor CImageListView::getTextColor() const
{
    // The delegate holds the value, and the view has no copy. With a delegate of another type the
    // getters return an empty value and the setters do nothing.
    auto *d = qobject_cast<CImageDelegate *>(itemDelegate());
    return d ? d->textColor : QColor();
}

void CImageListView::setTextColor(const QColor &color)
{
    // Asks for no repaint, so the colour shows when the tiles are next painted.
    if (auto *d = qobject_cast<CImageDelegate *>(itemDelegate()))
        d->textColor = color;
}

QColor CImageListView::getBackColor() const
{
    auto *d = qobject_cast<CImageDelegate *>(itemDelegate());
    return d ? d->backColor : QColor();
}

void CImageListView::setBackColor(const QColor &color)
{
    if (auto *d = qobject_cast<CImageDelegate *>(itemDelegate()))
        d->backColor = color;
}

QColor CImageListView::getBorderColor() const
{
    auto *d = qobject_cast<CImageDelegate *>(itemDelegate());
    return d ? d->borderColor : QColor();
}

void CImageListView::setBorderColor(const QColor &color)
{
    if (auto *d = qobject_cast<CImageDelegate *>(itemDelegate()))
        d->borderColor = color;
}

QString CImageListView::getIconPath() const
{
    auto *d = qobject_cast<CImageDelegate *>(itemDelegate());
    return d ? d->iconPath : QString();
}

void CImageListView::setIconPath(const QString &path)
{
    if (auto *d = qobject_cast<CImageDelegate *>(itemDelegate()))
        d->setIconPath(path);
}

// ---- Context menu and tile buttons ---------------------------------------------------------

void CImageListView::PrepareContextMenu(const QPoint &pos)
{
    // Over empty space the actions would act on the last pressed tile, not on the pointed one.
    const QModelIndex hit = indexAt(pos);
    for (QAction *action : {m_openFileAction, m_openFolderAction, m_removeAction, m_moveUpAction, m_moveDownAction})
        action->setEnabled(hit.isValid());
    // The slots behind the menu read currentIndex, so the tile under the pointer has to become
    // current before the menu opens.
    if (hit.isValid() && hit != currentIndex())
        setCurrentIndex(hit);
}

void CImageListView::contextMenuEvent(QContextMenuEvent *e)
{
    if (!m_contextMenu)
        return;
    // Handed on from the viewport, in its coordinates.
    PrepareContextMenu(e->pos());
    m_contextMenu->exec(e->globalPos());
}

void CImageListView::SlotContextMenuTriggered(QAction *action)
{
    if (action == m_openFileAction)
        SlotItemClickedOpenFile();
    else if (action == m_openFolderAction)
        SlotItemClickedOpenFolder();
    else if (action == m_removeAction)
        SlotItemClickedDelete();
    else if (action == m_moveUpAction)
        SlotItemClickedMoveUp();
    else if (action == m_moveDownAction)
        SlotItemClickedMoveDown();
}

// The index sent along is not used: the press that came before the release has already made the
// tile current, and the slots go by that.
void CImageListView::SlotClickedToolButton(const QModelIndex &, int nButtonIndex)
{
    switch (nButtonIndex) {
    case CImageDelegate::DeleteButton:
        SlotItemClickedDelete();
        break;
    case CImageDelegate::ViewButton:
        SlotItemClickedView();
        break;
    case CImageDelegate::FolderButton:
        SlotItemClickedOpenFolder();
        break;
    case CImageDelegate::FileButton:
        SlotItemClickedOpenFile();
        break;
    default:
        break;
    }
}

void CImageListView::SlotItemClickedDelete()
{
    // Without a current tile the index is invalid, and the model removes nothing.
    if (listModel())
        listModel()->RemoveImageItem(currentIndex());
}

void CImageListView::SlotItemClickedView()
{
    // This is the source image even when the tile is completed. An invalid index yields an empty
    // path, and nothing is opened.
    const QString path = currentIndex().data(CImageListModel::FilePathRole).toString();
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void CImageListView::SlotItemClickedOpenFolder()
{
    const QModelIndex index = currentIndex();
    // A completed tile leads to the PDF made from it, while a ready or failed one leads to its
    // source.
    const bool completed = index.data(CImageListModel::StateRole).toInt() == ImageCompleted;
    const QString path = index.data(completed ? CImageListModel::OutputPathRole : CImageListModel::FilePathRole).toString();
    if (!path.isEmpty())
        TRBase::CFileUtils::OpenFolderAndSelectFile(path);
}

void CImageListView::SlotItemClickedOpenFile()
{
    const QModelIndex index = currentIndex();
    // A finished PDF is handed to whoever listens to SignalOpenPdf; a source image goes to the
    // desktop's own program through SlotItemClickedView.
    if (index.data(CImageListModel::StateRole).toInt() == ImageCompleted) {
        emit SignalOpenPdf(index.data(CImageListModel::OutputPathRole).toString(), QString());
        return;
    }
    SlotItemClickedView();
}

void CImageListView::SlotItemClickedMoveUp()
{
    if (listModel())
        listModel()->MoveItemUp(currentIndex());
}

void CImageListView::SlotItemClickedMoveDown()
{
    if (listModel())
        listModel()->MoveItemDown(currentIndex());
}

void CImageListView::SlotSelectItem(const QModelIndex &index)
{
    // Select adds to what is selected, so the old selection has to be cleared first.
    clearSelection();
    if (selectionModel())
        selectionModel()->select(index, QItemSelectionModel::Select);
}

// ---- Drag reorder ------------------------------------------------------------------------

void CImageListView::mousePressEvent(QMouseEvent *e)
{
    if (e->buttons() & Qt::LeftButton) {
        // A null position means that no drag can start: a press on empty space leaves it so, and
        // mouseMoveEvent then passes the moves on.
        m_pressPos = QPoint();
        const QPoint p = e->localPos().toPoint();
        if (indexAt(p).isValid()) {
            m_pressPos = p;
            m_dragging = false;
        }
    }
    QAbstractItemView::mousePressEvent(e);
}

void CImageListView::mouseReleaseEvent(QMouseEvent *e)
{
    m_dragging = false;
    QListView::mouseReleaseEvent(e);
}

void CImageListView::mouseMoveEvent(QMouseEvent *e)
{
    // Hover moves, moves after a press on empty space and moves during a drag belong to the base
    // class.
    if (!(e->buttons() & Qt::LeftButton) || m_pressPos.isNull() || m_dragging) {
        QListView::mouseMoveEvent(e);
        return;
    }
    const QPoint p = e->localPos().toPoint();
    // Moves below the start distance are swallowed, as the base class would begin a selection or
    // drag of its own. The distance is the sum of both axes: with a limit of 10, 6 right and 5
    // down make 11 and start the drag.
    if ((p - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    if (selectedIndexes().isEmpty())
        return;
    // The tile under the press is dragged, not the one the pointer has reached by now.
    const QModelIndex source = indexAt(m_pressPos);
    if (!source.isValid()) {
        QListView::mouseMoveEvent(e);
        return;
    }
    m_dragging = true;
    auto *mime = new QMimeData;
    // No data is needed: the source row goes to FinishDrag directly, and IsOwnDrag looks at the
    // format alone.
    mime->setData(PageMimeType(), QByteArray());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QPixmap picture = thumbnailOfIndex(source.row());
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    // Blocks until the drop while events keep running, so the drag and drop handlers of this same
    // view fill m_dropRow and m_dropBefore before this line returns.
    const Qt::DropAction result = drag->exec(Qt::MoveAction);
    FinishDrag(source.row(), result);
}

// Makes the move if the drop was accepted over a known target, then clears the target in either
// case. Source row 0 dropped on the right half of row 2 ends at row 2, and the rows between move
// up by one.
void CImageListView::FinishDrag(int sourceRow, Qt::DropAction result)
{
    // The drag is over, however it ended.
    m_dragging = false;
    if (result == Qt::MoveAction && m_dropRow >= 0 && listModel())
        listModel()->MoveImageItem(sourceRow, m_dropRow, m_dropBefore);
    // The target is reset to -1 before the tile is painted again, since update only schedules the
    // painting; the drop bar is thus gone and the next drag starts without a target.
    if (m_dropRow >= 0)
        RepaintTile(std::exchange(m_dropRow, -1));
}

void CImageListView::RepaintTile(int row)
{
    if (!model())
        return;
    // Ten pixels more on each side reach past the tile spacing of 8, so marks drawn beside the
    // tile are renewed too.
    viewport()->update(visualRect(model()->index(row, 0)).adjusted(-10, 0, 10, 0));
}

// For a drag from another program source() is null, so the first test already turns it down.
bool CImageListView::IsOwnDrag(const QDropEvent *e) const
{
    return e->source() == this && e->mimeData() && e->mimeData()->hasFormat(PageMimeType());
}

void CImageListView::dragEnterEvent(QDragEnterEvent *e)
{
    // Files from outside pass on to the tools window.
    if (!IsOwnDrag(e))
        return;
    m_dragging = true;
    e->setDropAction(Qt::MoveAction);
    e->accept();
}

// Turns the pointer position into a target tile and a side of it. In a gap between tiles the last
// target stays, so the drop bar does not flicker on the way across.
void CImageListView::UpdateDropTarget(const QPoint &p)
{
    m_dragging = true;
    if (!model())
        return;
    const QModelIndex hit = indexAt(p);
    if (hit.isValid()) {
        const QRect r = visualRect(hit);
        // The left half means before, the right half after: for a tile from 8 to 165 the middle is
        // 86, so x = 80 is before and x = 86 is after.
        const bool before = p.x() < (r.left() + r.right()) / 2;
        // Move events come in quick succession; painting is asked for just when the target
        // changes, once for the old tile to erase its bar and once for the new one.
        if (hit.row() != m_dropRow || before != m_dropBefore) {
            if (m_dropRow != -1)
                RepaintTile(m_dropRow);
            m_dropRow = hit.row();
            m_dropBefore = before;
            RepaintTile(m_dropRow);
        }
    } else {
        const int n = model()->rowCount();
        if (n >= 1) {
            const QRect r = visualRect(model()->index(n - 1, 0));
            // Empty space counts as the end of the list when it lies below the last tile, or to
            // its right and lower than its top edge.
            const bool afterLast = p.y() > r.bottom() || (p.x() > r.right() && p.y() > r.top());
            if (afterLast && !(m_dropRow == n - 1 && !m_dropBefore)) {
                if (m_dropRow != -1)
                    RepaintTile(m_dropRow);
                m_dropRow = n - 1;
                m_dropBefore = false;
                RepaintTile(m_dropRow);
            }
        }
    }
    // Within 20 pixels of the top or bottom edge each move event scrolls by one step; in a
    // viewport 400 high that is y below 20 or from 380 on. The scroll bar itself stops at its
    // limits.
    if (p.y() < 20)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (p.y() >= viewport()->height() - 20)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
}

void CImageListView::dragMoveEvent(QDragMoveEvent *e)
{
    if (!IsOwnDrag(e))
        return;
    UpdateDropTarget(e->posF().toPoint());
    e->setDropAction(Qt::MoveAction);
    e->accept();
}

// The target is left set, as the drag may come back; FinishDrag clears it at the end.
void CImageListView::dragLeaveEvent(QDragLeaveEvent *e)
{
    m_dragging = false;
    QListView::dragLeaveEvent(e);
}

void CImageListView::dropEvent(QDropEvent *e)
{
    if (IsOwnDrag(e)) {
        // The dragging side makes the move once exec has returned.
        m_dragging = false;
        // This action is what exec returns to mouseMoveEvent, and FinishDrag moves the row for no
        // other. The base class is skipped, as it would try to handle the drop itself.
        e->setDropAction(Qt::MoveAction);
        e->accept();
        return;
    }
    QListView::dropEvent(e);
}

void CImageListView::changeEvent(QEvent *e)
{
    // Qt sends this when a translator is installed or removed, and the menu texts do not follow by
    // themselves.
    if (e->type() == QEvent::LanguageChange)
        UpdateText();
    else if (e->type() == QEvent::StyleChange)
        UpdateStyle();
    QFrame::changeEvent(e);
}

// ---- Runs -------------------------------------------------------------------------------

bool CImageListView::StartProcess(const QVariantMap &options)
{
    CImageListModel *images = listModel();
    // A second start during a run is refused, since m_jobIndex, m_options and m_failedCount serve
    // one run at a time.
    if (!images || images->rowCount() < 1 || m_running)
        return false;
    SendUsageEvent(QStringLiteral("Image_to_PDF"));
    TR_LOG_INFO("convert image to pdf start.");
    m_failedCount = 0;
    images->ResetAllItem();
    // Kept because OnProcessFinished starts the later rows with the same options.
    m_options = options;
    m_running = true;
    // A stop of an earlier run must not end this one.
    m_job->ClearStopped();
    // A missing method reads as 0 and gives one PDF per image; other values merge the images into
    // one.
    if (options.value(QStringLiteral("method")).toInt() != 0) {
        // A negative index is how OnProcessFinished recognises a merge; otherwise it is the row
        // being converted.
        m_jobIndex = -1;
        StartMergeProcess(m_options);
    } else {
        m_jobIndex = 0;
        StartOneConvertProcess(0, m_options);
    }
    return true;
}

bool CImageListView::StartMergeProcess(const QVariantMap &options)
{
    CImageListModel *images = listModel();
    const int n = images ? images->rowCount() : 0;
    if (n < 1)
        return false;
    QString folder = options.value(QStringLiteral("outputPath")).toString();
    // No folder would put the file at the root: beside the first image instead.
    if (folder.isEmpty())
        folder = QFileInfo(images->index(0, 0).data(CImageListModel::FilePathRole).toString()).path();
    const QString name = options.value(QStringLiteral("fileName")).toString();
    QString output;
    // An invalid or blank name leaves output empty, which is turned into a failure further down.
    if (TRBase::CFileUtils::CheckFileNameValid(name) && !name.trimmed().isEmpty())
        output = PluginCommand::UniqueFilePath(folder + QLatin1Char('/') + name + QStringLiteral(".pdf"));

    PluginCommand command;
    // Inputs are added in row order, and OnProcessFinished relies on it when it maps an input
    // number back to a row.
    for (int row = 0; row < n; ++row) {
        const QModelIndex index = images->index(row, 0);
        command.AddInput(index.data(CImageListModel::FilePathRole).toString());
        // The rows share one output, so the merged PDF can be opened from any of the tiles. An
        // empty output is ignored by setData.
        images->setData(index, output, CImageListModel::OutputPathRole);
    }
    AddPageSize(command, options);
    if (output.isEmpty()) {
        // Nothing the plugin could be asked: a failure, reported like any other.
        m_job->ReportLater(false, 0, QObject::tr("The file name is not valid."));
        return true;
    }
    m_job->Start(command, output, PluginJob::kOutputFile);
    return true;
}

bool CImageListView::StartOneConvertProcess(int i, const QVariantMap &options)
{
    CImageListModel *images = listModel();
    if (!images || i < 0 || i >= images->rowCount())
        return false;
    const QModelIndex index = images->index(i, 0);
    const QFileInfo source(index.data(CImageListModel::FilePathRole).toString());
    QString folder = options.value(QStringLiteral("outputPath")).toString();
    if (folder.isEmpty())
        folder = source.path();
    // Only the last suffix is replaced: "scan.page1.png" becomes "scan.page1.pdf".
    const QString output =
        PluginCommand::UniqueFilePath(folder + QLatin1Char('/') + source.completeBaseName() + QStringLiteral(".pdf"));
    // A row without a source is reported as a failed job instead of returning false, so
    // OnProcessFinished marks it and goes on to the next row.
    if (source.filePath().isEmpty() || output.isEmpty()) {
        m_job->ReportLater(false, 0);
        return true;
    }
    PluginCommand command;
    command.AddInput(source.filePath());
    AddPageSize(command, options);
    m_job->Start(command, output, PluginJob::kOutputFile);
    // The tile slots and OnProcessFinished read the path back from the row to open or delete the
    // file.
    images->setData(index, output, CImageListModel::OutputPathRole);
    return true;
}

// This only asks the job to end. m_running stays set until FinishRun, so a new start is refused in
// the meantime.
void CImageListView::StopProcess()
{
    // Also a process that is still starting: it is asked to end once it runs.
    if (m_running)
        m_job->Stop();
}

void CImageListView::SlotToolProcessOutput()
{
    m_job->HandleOutput();
}

void CImageListView::SlotToolProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    m_job->HandleFinished(exitCode, exitStatus);
}

void CImageListView::SlotToolProcessErrorOccurred(QProcess::ProcessError error)
{
    m_job->HandleError(error);
}

void CImageListView::SendUsageEvent(const QString &key)
{
    TRBase::CGaReportManager::getInstance(nullptr)->SendGaReport(key, QString(), false);
}

void CImageListView::OfferToOpen(const QString &path)
{
    // The answer is the return value of the connected slot, which therefore has to be connected
    // directly. With no slot connected it is false and nothing opens.
    if (emit SignalNeedAutoOpenPdf())
        emit SignalOpenPdf(path, QString());
}

// Handles the end of a job. After a merge the rows share one outcome and the run is over;
// otherwise the outcome goes to row m_jobIndex and the next row follows.
void CImageListView::OnProcessFinished(bool success, bool abort)
{
    CImageListModel *images = listModel();
    const int n = images ? images->rowCount() : 0;
    // Only the output of the job that just failed: a row may still hold an earlier run's file.
    const QString failedOutput = m_job->FailedOutput();
    // Cleared at once, so that a later job cannot take this path for its own.
    m_job->ForgetFailedOutput();
    auto deleteFailed = [&](const QModelIndex &index) {
        if (!failedOutput.isEmpty() && index.data(CImageListModel::OutputPathRole).toString() == failedOutput)
            images->DeleteErrorFile(index);
    };
    const QString reason = success ? QString() : m_job->FailureReason();
    if (m_jobIndex < 0) {
        // A merge that one image spoiled names it ("input <n>: ..."): that tile gets the
        // reason, the others say which one stopped them.
        int culprit = -1;
        // A message starting with "input 3: " points to row 2, as inputs count from 1. Six digits
        // at most keep the number within int.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^input ([0-9]{1,6}): ")).match(m_job->LastMessage());
        if (!success && m.hasMatch())
            culprit = m.captured(1).toInt() - 1;
        // A number outside the list leaves the name empty, and then the rows all get the plain
        // reason.
        const QString culpritName =
            culprit >= 0 && culprit < n ? images->index(culprit, 0).data(CImageListModel::FileNameRole).toString()
                                        : QString();
        for (int row = 0; row < n; ++row) {
            const QModelIndex index = images->index(row, 0);
            // With three images and "input 2: ...", row 1 gets the reason itself, while rows 0 and
            // 2 are told that the image of row 1 could not be converted.
            if (!success && (culpritName.isEmpty() || row == culprit))
                images->setData(index, reason, CImageListModel::FailureRole);
            else if (!success)
                images->setData(index, QObject::tr("Not converted: \"%1\" could not be converted.").arg(culpritName),
                                CImageListModel::FailureRole);
            images->setData(index, success ? ImageCompleted : ImageFailed, CImageListModel::StateRole);
        }
        // The first row is enough to open or delete the merged file, since the rows hold the same
        // path.
        const QModelIndex first = images ? images->index(0, 0) : QModelIndex();
        if (success) {
            OfferToOpen(first.data(CImageListModel::OutputPathRole).toString());
        } else {
            TR_LOG_INFO("convert image to pdf failed.");
            SendUsageEvent(QStringLiteral("Image_to_PDF_Failed"));
            if (first.isValid())
                deleteFailed(first);
        }
        FinishRun();
        return;
    }

    // The row may be gone if the list has become shorter; without a model n is 0, so images is not
    // touched.
    if (m_jobIndex < n) {
        const QModelIndex index = images->index(m_jobIndex, 0);
        if (!success)
            images->setData(index, reason, CImageListModel::FailureRole);
        images->setData(index, success ? ImageCompleted : ImageFailed, CImageListModel::StateRole);
        if (success) {
            OfferToOpen(index.data(CImageListModel::OutputPathRole).toString());
        } else {
            ++m_failedCount;
            deleteFailed(index);
        }
    }
    ++m_jobIndex;
    // A failed image does not stop the rest; an abort does, and the rows not reached stay ready.
    if (m_jobIndex < n && !abort && m_running) {
        StartOneConvertProcess(m_jobIndex, m_options);
        return;
    }
    // Read before FinishRun: a slot on its signal may start a new run, which sets m_failedCount
    // back to 0.
    const bool failed = m_failedCount >= 1;
    FinishRun();
    if (failed) {
        TR_LOG_INFO("convert image to pdf failed.");
        SendUsageEvent(QStringLiteral("Image_to_PDF_Failed"));
    }
}

void CImageListView::FinishRun()
{
    // Cleared before the signal, so that a connected slot can call StartProcess right away without
    // being refused.
    m_running = false;
    emit SignalProcessFinished();
}
