#include "MainBox.h"

#include "CPdfView.h"
#include "CRenameBox.h"
#include "CSavePromptBox.h"
#include "CViewToolBar.h"
#include "PswBox.h"

#include <FolvaneEngine.h>
#include <FolvaneGlobal.h>

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
bool g_engineInitialised = false;

// Page sizes beyond what PDF allows (200 inches) or below a point are not pages.
bool UsablePageSize(const QSizeF &size)
{
    return size.width() >= 1.0 && size.height() >= 1.0 && size.width() <= 14400.0 && size.height() <= 14400.0;
}

const QSizeF kA4Points(595.0, 842.0);
} // namespace

MainBox::MainBox(QWidget *parent, std::unique_ptr<FolvaneEngine> engine)
    : QWidget(parent)
    , m_engine(std::move(engine))
{
    setObjectName(QStringLiteral("main_box"));
    InitView();
}

MainBox::~MainBox()
{
    // The render thread uses the engine: it stops before the engine goes.
    m_view->SetEngine(nullptr);
}

void MainBox::InitEngine()
{
    if (g_engineInitialised)
        return;
    QList<QByteArray> dirs;
    for (const QString &dir : {QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts"),
                               QDir::homePath() + QStringLiteral("/.local/share/fonts"),
                               QDir::homePath() + QStringLiteral("/.fonts")})
        if (QFileInfo(dir).isDir())
            dirs.append(dir.toUtf8());
    std::vector<const char *> list;
    for (const QByteArray &dir : dirs)
        list.push_back(dir.constData());
    list.push_back(nullptr);
    FOLVANE_INIT_INFO_s info{0, list.data()};
    FOLVANE_Init(&info);
    g_engineInitialised = true;
}

void MainBox::DestroyPDF()
{
    if (!g_engineInitialised)
        return;
    FOLVANE_Destroy();
    g_engineInitialised = false;
}

void MainBox::InitView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new CPdfView(this);
    m_bar = new CViewToolBar(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_bar, 0);

    connect(m_view, &CPdfView::SignalCurrentPageChanged, m_bar, &CViewToolBar::SetPage);
    connect(m_view, &CPdfView::SignalZoomChanged, m_bar, &CViewToolBar::SetZoom);
    connect(m_view, &CPdfView::SignalThumbnailDone, this, &MainBox::SlotThumbnailDone);
    connect(m_bar, &CViewToolBar::SignalZoomIn, m_view, &CPdfView::ZoomIn);
    connect(m_bar, &CViewToolBar::SignalZoomOut, m_view, &CPdfView::ZoomOut);
    connect(m_bar, &CViewToolBar::SignalZoom, m_view, &CPdfView::SetZoom);
    connect(m_bar, &CViewToolBar::SignalGoToPage, m_view, &CPdfView::GoToPage);
    connect(m_bar, &CViewToolBar::SignalPreviousPage, m_view, &CPdfView::PreviousPage);
    connect(m_bar, &CViewToolBar::SignalNextPage, m_view, &CPdfView::NextPage);
    setFocusProxy(m_view);
}

void MainBox::ApplyOptions(const QVariantMap &options)
{
    m_options = options;
    m_comment = options.value(QStringLiteral("comment")).toMap();
    m_view->SetEngine(m_engine.get());
    m_view->SetDisplayMode(options.value(QStringLiteral("displayMode"), 1).toInt());
    const QVariant zoom = options.value(QStringLiteral("zoom"));
    bool ok = false;
    const double value = zoom.toDouble(&ok);
    m_view->SetZoom(ok && value != 0.0 ? value : double(CPdfView::ZoomFitWidth));
    m_view->GoToPage(options.value(QStringLiteral("pageIndex"), 0).toInt());
    m_bar->SetPage(m_view->CurrentPage(), m_view->PageCount());
    m_bar->SetZoom(m_view->ZoomPercent());
}

int MainBox::LoadWithPrompt(QWidget *parent, FolvaneEngine &engine, const QString &path, QString &password)
{
    const QByteArray file = path.toUtf8();
    int result = engine.LoadFile(file.constData(), password.toUtf8().constData());
    if (result != 100 && result != 101)
        return result;

    QWidget *window = parent ? parent->window() : nullptr;
    PswBox box(window);
    box.SetBoxText(QStringLiteral("\"%1\"").arg(QFileInfo(path).fileName()));
    box.ShowMask(window, false);
    QObject::connect(&box, &PswBox::SignalCheckPsw, &box, [&](bool &ok) {
        password = box.getPassword();
        result = engine.LoadFile(file.constData(), password.toUtf8().constData());
        // A right password that finds a broken document still ends the prompt.
        ok = result != 100 && result != 101;
    });
    if (box.exec() == 0)
        return 100;
    return result;
}

MainBox *MainBox::CreatePdfBox(QWidget *parent, const QString &path, const QString &password,
                               const QVariantMap &options, int &status)
{
    if (path.isEmpty() || !QFileInfo(path).isFile() || !QFileInfo(path).isReadable()) {
        status = kMissingFile;
        return nullptr;
    }
    InitEngine();
    auto engine = std::make_unique<FolvaneEngine>(true);
    QString used = password;
    const int result = LoadWithPrompt(parent, *engine, path, used);
    if (result == 100 || result == 101) {
        status = kPasswordCancelled;
        return nullptr;
    }
    if (result != 0) {
        // The facade keeps the path of a document it opened without pages.
        status = engine->GetFilePath().empty() ? kDamaged : kNoPages;
        return nullptr;
    }

    auto *box = new MainBox(parent, std::move(engine));
    box->m_path = path;
    box->m_password = used;
    box->m_hasPassword = !used.isEmpty();
    box->ApplyOptions(options);

    if (options.value(QStringLiteral("incognito")).toBool()) {
        // Nothing about a document opened incognito is written, its picture neither.
    } else if (box->m_hasPassword) {
        // The pages of a protected document are not left readable in the cache folder.
        QFile::remove(ThumbnailPath(path));
        QTimer::singleShot(0, box, [box] { box->SlotThumbnailDone(false); });
    } else {
        box->m_view->RequestThumbnail(ThumbnailPath(path), kThumbnailSide);
    }
    status = kOpened;
    return box;
}

bool MainBox::WriteImagesAsPdf(const QString &imagePath, const QString &pdfPath)
{
    QImageReader reader(imagePath);
    if (!reader.canRead())
        return false;
    // Qt's TIFF reader counts its frames from wherever the file stands at the first
    // question: asked only after a read, it finds no header and keeps the first frame alone.
    reader.imageCount();
    if (!QDir().mkpath(QFileInfo(pdfPath).absolutePath()))
        return false;
    QPdfWriter writer(pdfPath);
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("TavrinPDF"));
    QPainter painter;
    int pages = 0;
    do {
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels)
            break;
        const QImage image = reader.read();
        if (image.isNull() || qint64(image.width()) * image.height() > kMaxImagePixels)
            break;
        // The page has the image's own size; pixels without a resolution count at 96 dpi.
        const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
        const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 96.0;
        QSizeF points(image.width() * 72.0 / dpiX, image.height() * 72.0 / dpiY);
        if (!UsablePageSize(points))
            points.scale(QSizeF(14400.0, 14400.0), Qt::KeepAspectRatio);
        points = points.expandedTo(QSizeF(1.0, 1.0));
        writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
        if (pages == 0) {
            if (!painter.begin(&writer))
                return false;
        } else if (!writer.newPage()) {
            break;
        }
        painter.drawImage(QRectF(QPointF(0, 0), points), image);
        ++pages;
    } while (pages < kMaxImageFrames && reader.jumpToNextImage());
    if (pages == 0)
        return false;
    return painter.end();
}

MainBox *MainBox::CreateBlankPdfBox(QWidget *parent, const QVariantMap &options, int &status)
{
    const QString tempPath = options.value(QStringLiteral("tempPath")).toString();
    const QString imagePath = options.value(QStringLiteral("imgPath")).toString();
    InitEngine();
    auto engine = std::make_unique<FolvaneEngine>(true);
    if (!imagePath.isEmpty()) {
        if (!QFileInfo(imagePath).isFile()) {
            status = kMissingFile;
            return nullptr;
        }
        if (tempPath.isEmpty() || !WriteImagesAsPdf(imagePath, tempPath)
            || engine->LoadFile(tempPath.toUtf8().constData(), "") != 0) {
            status = kCreateFailed;
            return nullptr;
        }
    } else {
        QSizeF size = options.value(QStringLiteral("pageSize")).toSizeF();
        // A size the settings could not give (no custom size) makes A4 pages.
        if (!UsablePageSize(size))
            size = kA4Points;
        const int count = std::clamp(options.value(QStringLiteral("pageCount"), 1).toInt(), 1, kMaxImageFrames);
        if (engine->NewDoc(count, FOLVANE_SIZE_s{float(size.width()), float(size.height())}) != 0) {
            status = kCreateFailed;
            return nullptr;
        }
    }
    auto *box = new MainBox(parent, std::move(engine));
    box->m_path = tempPath;
    box->m_temp = true;
    box->ApplyOptions(options);
    status = kOpened;
    return box;
}

void MainBox::SlotThumbnailDone(bool written)
{
    // A protected document reports without a picture: the list shows its lock instead.
    if (!m_temp && (written || m_hasPassword))
        emit SignalFirstThumbRendered(m_path, m_hasPassword);
}

// The readable part alone lets "/a/b_c.pdf" and "/a_b/c.pdf" share one picture, so a hash
// of the whole path goes with it. The name stays within 200 bytes of UTF-8 (a file name may
// hold 255), keeping the end of the readable part, where the file's own name is.
QString MainBox::ThumbnailFileName(const QString &pdfPath)
{
    QString name = pdfPath;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    name.remove(QLatin1Char(':'));
    QString suffix;
    if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        name.replace(QLatin1String(".pdf"), QLatin1String(".png"), Qt::CaseInsensitive);
        name.chop(4);
        suffix = QStringLiteral(".png");
    }
    const QByteArray hash = QCryptographicHash::hash(pdfPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    suffix.prepend(QLatin1Char('-') + QString::fromLatin1(hash));
    constexpr int kMaxNameBytes = 200;
    int bytes = name.toUtf8().size();
    int cut = 0;
    while (bytes + suffix.size() > kMaxNameBytes && cut < name.size()) {
        // A surrogate pair goes as a whole.
        const int width = name.at(cut).isHighSurrogate() && cut + 1 < name.size() ? 2 : 1;
        bytes -= name.mid(cut, width).toUtf8().size();
        cut += width;
    }
    return name.mid(cut) + suffix;
}

QString MainBox::ThumbnailPath(const QString &pdfPath)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recent/thumb/")
           + ThumbnailFileName(pdfPath);
}

QString MainBox::GetDocumentFilePath() const
{
    return m_path;
}

QString MainBox::GetDocumentFilePsw() const
{
    return m_password;
}

QVariantMap MainBox::GetDisplayOption() const
{
    QVariantMap map;
    map.insert(QStringLiteral("pageIndex"), std::max(0, m_view->CurrentPage()));
    map.insert(QStringLiteral("zoom"), float(m_view->ZoomValue()));
    map.insert(QStringLiteral("displayMode"), m_view->DisplayMode());
    map.insert(QStringLiteral("hasPassword"), m_hasPassword);
    // No side panels here: what the document came with goes back unchanged.
    map.insert(QStringLiteral("leftSide"), m_options.value(QStringLiteral("leftSide"), true).toBool());
    map.insert(QStringLiteral("leftSideIndex"), m_options.value(QStringLiteral("leftSideIndex"), 0).toInt());
    map.insert(QStringLiteral("rightSide"), m_options.value(QStringLiteral("rightSide"), true).toBool());
    map.insert(QStringLiteral("rightSideIndex"), m_options.value(QStringLiteral("rightSideIndex"), -1).toInt());
    return map;
}

QVariantMap MainBox::GetCommentOption() const
{
    return m_comment;
}

bool MainBox::isTempDoc() const
{
    return m_temp;
}

int MainBox::GetModuleIndex() const
{
    return 0;
}

void MainBox::HandleToolID(int toolID)
{
    // Editing, printing, page organising and encryption are not modules of this view.
    Q_UNUSED(toolID);
}

bool MainBox::IsDirty() const
{
    return m_temp || m_changed || m_engine->IsDocDirty();
}

bool MainBox::SaveDocumentAs(const QString &path)
{
    if (path.isEmpty())
        return false;
    m_view->AbortRendering();
    if (m_engine->SaveAs(path.toUtf8().constData()) != 0)
        return false;
    const QString old = m_path;
    const bool wasTemp = m_temp;
    m_path = path;
    m_temp = false;
    m_changed = false;
    if (wasTemp || QFileInfo(old).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
        emit SignalDocumentSaveAs(old, path);
    emit SignalDocumentChanged(false);
    return true;
}

bool MainBox::SaveAsWithDialog()
{
    const QString start = m_temp ? QDir::home().filePath(QFileInfo(m_path).fileName()) : m_path;
    const QString path = QFileDialog::getSaveFileName(this, tr("Save As"), start, QStringLiteral("PDF Files (*.pdf)"));
    if (path.isEmpty())
        return false;
    return SaveDocumentAs(path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf"));
}

bool MainBox::Save()
{
    return m_temp ? SaveAsWithDialog() : SaveDocumentAs(m_path);
}

void MainBox::Rename()
{
    if (m_temp || !QFileInfo::exists(m_path))
        return;
    CRenameBox box(window());
    box.SetNewName(m_path);
    box.ShowMask(window(), false);
    if (box.exec() != QDialog::Accepted)
        return;
    const QString old = m_path;
    m_path = box.newPath;
    emit SignalDocumentRename(old, m_path);
}

void MainBox::SetFullScreen(bool on)
{
    if (titleBarHidden == on)
        return;
    titleBarHidden = on;
    emit SignalSetTitleBarVisible(!on);
    QWidget *top = window();
    if (top && top != this) {
        if (on)
            top->showFullScreen();
        else if (top->isFullScreen())
            top->showNormal();
    }
}

void MainBox::AfterEdit()
{
    m_view->ReloadPages();
    m_changed = true;
    emit SignalDocumentChanged(IsDirty());
}

void MainBox::OnMainMenuTrigger(const QVariant &id)
{
    const QString command = id.toString();
    if (command == QLatin1String("zoom_in")) {
        m_view->ZoomIn();
    } else if (command == QLatin1String("zoom_out")) {
        m_view->ZoomOut();
    } else if (command == QLatin1String("fit_width")) {
        m_view->SetZoom(CPdfView::ZoomFitWidth);
    } else if (command == QLatin1String("fit_page")) {
        m_view->SetZoom(CPdfView::ZoomFitPage);
    } else if (command == QLatin1String("fit_height")) {
        m_view->SetZoom(CPdfView::ZoomFitHeight);
    } else if (command == QLatin1String("fit_actual")) {
        m_view->SetZoom(100.0);
    } else if (command == QLatin1String("first_page")) {
        m_view->GoToPage(0);
    } else if (command == QLatin1String("last_page")) {
        m_view->GoToPage(m_view->PageCount() - 1);
    } else if (command == QLatin1String("pre_page") || command == QLatin1String("up")) {
        m_view->PreviousPage();
    } else if (command == QLatin1String("next_page") || command == QLatin1String("down")) {
        m_view->NextPage();
    } else if (command == QLatin1String("goto")) {
        m_bar->FocusPageEdit();
    } else if (command == QLatin1String("single_view")) {
        m_view->SetDisplayMode(0);
    } else if (command == QLatin1String("single_scroll")) {
        m_view->SetDisplayMode(1);
    } else if (command == QLatin1String("two_view")) {
        m_view->SetDisplayMode(2);
    } else if (command == QLatin1String("two_scroll")) {
        m_view->SetDisplayMode(3);
    } else if (command == QLatin1String("full_screen")) {
        SetFullScreen(!titleBarHidden);
    } else if (command == QLatin1String("exit_full_screen")) {
        SetFullScreen(false);
    } else if (command == QLatin1String("save")) {
        Save();
    } else if (command == QLatin1String("save_as")) {
        SaveAsWithDialog();
    } else if (command == QLatin1String("rename")) {
        Rename();
    } else if (command == QLatin1String("show_in_finder")) {
        if (!m_temp)
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath()));
    } else if (command == QLatin1String("undo")) {
        m_view->AbortRendering();
        if (m_engine->Undo())
            AfterEdit();
    } else if (command == QLatin1String("redo")) {
        m_view->AbortRendering();
        if (m_engine->Redo())
            AfterEdit();
    } else if (command.startsWith(QLatin1String("pdf2"))) {
        emit SignalClickedToolButton(m_temp ? QString() : m_path, m_password, id);
    }
}

void MainBox::closeEvent(QCloseEvent *event)
{
    m_view->AbortRendering();
    if (IsDirty() && !m_dropChanges) {
        CSavePromptBox box(QFileInfo(m_path).fileName(), window());
        box.ShowMask(window(), false);
        const int answer = box.exec();
        // The prompt may have been dismissed by a quit that drops the changes.
        const bool cancelled = answer == CSavePromptBox::Cancel || (answer == CSavePromptBox::Save && !Save());
        if (cancelled && !m_dropChanges) {
            event->ignore();
            emit SignalDocumentClosed(false);
            return;
        }
    }
    event->accept();
    // The receiver may delete this widget at once: nothing may follow.
    emit SignalDocumentClosed(true);
}
