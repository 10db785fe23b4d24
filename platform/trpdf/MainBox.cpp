/*
 * Implements the widget behind one open PDF tab: a find bar, the page view and a tool strip
 * stacked in one layout, all working on a single engine that the widget owns. The static creators
 * load or build the document first and construct the widget once that has worked, reporting the
 * outcome through a status. Menu commands arrive as strings and are passed to the view, the
 * dialogs or the save methods. A successful save ends in TakeSavedFile, which settles the path,
 * the flags and the file stamp together. The view renders from the same engine, so saves, undo and
 * redo abort rendering before they touch the document.
 */
#include "MainBox.h"

#include "CFindBar.h"
#include "CLinkFollower.h"
#include "CDocPropertyBox.h"
#include "CEncryptBox.h"
#include "CNoticeBox.h"
#include "CPageRenderThread.h"
#include "CPdfView.h"
#include "CTextFinder.h"
#include "CRenameBox.h"
#include "CSavePromptBox.h"
#include "CViewToolBar.h"
#include "PswBox.h"

#include <FolvaneEngine.h>
#include <FolvaneGlobal.h>

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDateTime>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cmath>

namespace {
// Set by InitEngine and cleared by DestroyPDF, so the library is not started twice in a row nor
// destroyed without having been started.
bool g_engineInitialised = false;

// Page sizes beyond what PDF allows (200 inches) or below a point are not pages.
bool UsablePageSize(const QSizeF &size)
{
    // 200 inches at 72 points each give the 14400. Both limits count as usable. A default QSizeF
    // has sides of -1 and fails, so a missing size option is caught here too.
    return size.width() >= 1.0 && size.height() >= 1.0 && size.width() <= 14400.0 && size.height() <= 14400.0;
}

// 210 x 297 mm in points, rounded to whole numbers: 210 / 25.4 * 72 is about 595.3.
const QSizeF kA4Points(595.0, 842.0);
} // namespace

// Takes over an engine whose document is already loaded. The view is not given the engine here but
// in ApplyOptions, so a new box shows no pages until that has run.
MainBox::MainBox(QWidget *parent, std::unique_ptr<FolvaneEngine> engine)
    : QWidget(parent)
    , m_engine(std::move(engine))
{
    setObjectName(QStringLiteral("main_box"));
    // InitView creates m_bar, and InitFileButton puts its button into that bar's layout, so the
    // order matters.
    InitView();
    InitFileButton();
}

MainBox::~MainBox()
{
    // The render thread uses the engine: it stops before the engine goes.
    m_view->SetEngine(nullptr);
    // The view and the finder are children, deleted by the QWidget destructor after this class's
    // members, m_engine included, are gone. Without clearing their pointers here they would
    // outlive the engine they refer to.
    m_finder->SetEngine(nullptr);
}

// Both creators call this before they make an engine; repeated calls return at once. It hands the
// library the system and user font folders that exist on this machine.
void MainBox::InitEngine()
{
    if (g_engineInitialised)
        return;
    // Owns the bytes of the folder names. The list below holds bare pointers into them, so this
    // must be complete before the pointers are collected and must live until FOLVANE_Init returns.
    QList<QByteArray> dirs;
    for (const QString &dir : {QStringLiteral("/usr/share/fonts"), QStringLiteral("/usr/local/share/fonts"),
                               QDir::homePath() + QStringLiteral("/.local/share/fonts"),
                               QDir::homePath() + QStringLiteral("/.fonts")})
        if (QFileInfo(dir).isDir())
            dirs.append(dir.toUtf8());
    std::vector<const char *> list;
    for (const QByteArray &dir : dirs)
        list.push_back(dir.constData());
    // The null entry closes the list. It also means that the list has one element to point at when
    // none of the folders exists.
    list.push_back(nullptr);
    FOLVANE_INIT_INFO_s info{0, list.data()};
    FOLVANE_Init(&info);
    g_engineInitialised = true;
}

// After this a later InitEngine starts the library afresh, because the flag is cleared as well.
void MainBox::DestroyPDF()
{
    if (!g_engineInitialised)
        return;
    FOLVANE_Destroy();
    g_engineInitialised = false;
}

// The bar and the view are wired in both directions: the bar's requests go to the view, and the
// view's page and zoom signals come back to the bar. The bar therefore shows what the view settled
// on, not what was asked for.
void MainBox::InitView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new CPdfView(this);
    m_bar = new CViewToolBar(this);
    // With stretch 1 against 0 the view takes all spare height and the bar keeps its own.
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
    // Focus given to the tab lands in the view, so keys reach the pages without a click first.
    setFocusProxy(m_view);
    InitViewCommands();
}

// Runs at the end of InitView because it needs the layout, m_view and m_bar made there. The cast
// below relies on that layout being a QVBoxLayout.
void MainBox::InitViewCommands()
{
    m_findBar = new CFindBar(this);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_findBar, 0);
    m_finder = new CTextFinder(this);
    // The finder gets its engine at construction, earlier than the view does. The destructor has
    // to take it away from both.
    m_finder->SetEngine(m_engine.get());
    m_links = new CLinkFollower(m_view, this);

    // The search starts from the page being looked at. CurrentPage can be negative when there is
    // no page, and the search then starts at page 0.
    connect(m_findBar, &CFindBar::SignalFind, this, [this](const QString &text, bool matchCase, bool backward) {
        m_findBar->ShowSearching();
        m_finder->Find(text, matchCase, backward, std::max(0, m_view->CurrentPage()));
    });
    // Closing the bar also drops the highlights and hands the keyboard back to the pages.
    connect(m_findBar, &CFindBar::SignalClosed, this, [this] {
        ClearFind();
        m_view->setFocus();
    });
    connect(m_finder, &CTextFinder::SignalFound, this, &MainBox::ShowFindHit);
    // Page -1 with empty lists removes the highlight of an earlier search, so no old hit stays
    // marked beside the "not found" message.
    connect(m_finder, &CTextFinder::SignalNotFound, this, [this] {
        m_view->SetFindHits(-1, {}, {});
        m_findBar->ShowNotFound();
    });
    connect(m_view, &CPdfView::SignalPageClicked, this,
            [this](int page, const QPointF &point) { m_links->FollowAt(page, point); });
    // The cursor is set on the viewport, since that is the child of a scroll area which lies under
    // the mouse.
    connect(m_view, &CPdfView::SignalPageHovered, this, [this](int page, const QPointF &point) {
        m_view->viewport()->setCursor(m_links->IsLinkAt(page, point) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });

    // The context limits a shortcut to the tab that holds the focus. With a window-wide context
    // several open tabs would each claim the same keys, and Qt runs none of the handlers when a
    // shortcut is ambiguous.
    auto addShortcut = [this](const QKeySequence &keys, const std::function<void()> &run) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, run);
        return shortcut;
    };
    addShortcut(QKeySequence::Find, [this] { OpenFind(false, false); });
    addShortcut(QKeySequence(Qt::Key_F3), [this] { OpenFind(true, false); });
    addShortcut(QKeySequence(Qt::SHIFT + Qt::Key_F3), [this] { OpenFind(true, true); });
    addShortcut(QKeySequence(Qt::CTRL + Qt::Key_G), [this] { m_bar->FocusPageEdit(); });
    addShortcut(QKeySequence(Qt::Key_F11), [this] { SetFullScreen(!titleBarHidden); });
    // Only while full screen, so that Escape elsewhere (the find bar) keeps its own meaning.
    m_escape = addShortcut(QKeySequence(Qt::Key_Escape), [this] {
        // In full screen the first Escape closes the find bar if the focus is inside it, and the
        // next one leaves full screen.
        if (m_findBar->isVisible() && m_findBar->isAncestorOf(QApplication::focusWidget()))
            m_findBar->Close();
        else
            SetFullScreen(false);
    });
    m_escape->setEnabled(false);
}

// Returns false for a command it does not know, which lets OnMainMenuTrigger go on to its other
// handlers.
bool MainBox::HandleViewCommand(const QString &command)
{
    if (command == QLatin1String("find")) {
        OpenFind(false, false);
    } else if (command == QLatin1String("find_next")) {
        OpenFind(true, false);
    } else if (command == QLatin1String("find_previous")) {
        OpenFind(true, true);
    } else {
        return false;
    }
    return true;
}

// Opens the bar in any case but searches only when asked to and when the field holds more than
// blanks. It emits the bar's own signal, so the F3 keys and the menu run the same handler as the
// bar itself.
void MainBox::OpenFind(bool findNow, bool backward)
{
    m_findBar->Open();
    if (findNow && !m_findBar->Text().trimmed().isEmpty())
        emit m_findBar->SignalFind(m_findBar->Text(), m_findBar->MatchCase(), backward);
}

// The index counts within the page's hits, not within the document. One hit may consist of several
// rectangles, for instance when the text runs over a line end.
void MainBox::ShowFindHit(int page, int index, bool wrapped)
{
    const QVector<CTextFinder::HitRects> hits = m_finder->PageHits(page);
    // An index that does not fit the page's current hits leaves the view and the bar untouched.
    if (index < 0 || index >= hits.size())
        return;
    QVector<QRectF> all;
    for (const CTextFinder::HitRects &hit : hits)
        all += hit;
    const CTextFinder::HitRects &current = hits.at(index);
    // Starts as a null rectangle, which united() ignores, so the first rectangle is taken as it
    // is. Rectangles (10, 10, 50 x 12) and (10, 30, 20 x 12) give (10, 10, 50 x 32), and the view
    // is asked to show the whole hit.
    QRectF bounds;
    for (const QRectF &rect : current)
        bounds = bounds.united(rect);
    m_view->SetFindHits(page, all, current);
    m_view->ShowPageRect(page, bounds);
    m_findBar->ShowFound(page, index, hits.size(), wrapped);
}

// The finder's stored hits and the marks in the view are dropped together; clearing one alone
// would leave marks without hits or hits without marks.
void MainBox::ClearFind()
{
    m_finder->Reset();
    m_view->SetFindHits(-1, {}, {});
}

// Runs once after construction. The engine comes first, because without it the view has no pages,
// and the page comes last, when display mode and zoom have settled the layout in which it is
// shown.
void MainBox::ApplyOptions(const QVariantMap &options)
{
    // Kept whole, since GetDisplayOption later returns the side panel entries from it.
    m_options = options;
    m_comment = options.value(QStringLiteral("comment")).toMap();
    m_view->SetEngine(m_engine.get());
    m_view->SetDisplayMode(options.value(QStringLiteral("displayMode"), 1).toInt());
    // The value is a percentage or one of the view's fit codes. A missing entry, a text that is no
    // number and 0 all fall back to fit width, while 125 is used as it is.
    const QVariant zoom = options.value(QStringLiteral("zoom"));
    bool ok = false;
    const double value = zoom.toDouble(&ok);
    m_view->SetZoom(ok && value != 0.0 ? value : double(CPdfView::ZoomFitWidth));
    m_view->GoToPage(options.value(QStringLiteral("pageIndex"), 0).toInt());
    // Filled in directly, so the bar is right even where the view saw no change and emitted
    // nothing.
    m_bar->SetPage(m_view->CurrentPage(), m_view->PageCount());
    m_bar->SetZoom(m_view->ZoomPercent());
}

// Results 100 and 101 are the ones a password can cure. The given password is tried first, so one
// that fits opens the document without a prompt. On return the password holds what was tried last,
// and the result is 0 on success, 100 when the prompt was dismissed, or the engine's other error.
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
    // Each attempt loads the file again with the typed password into the same engine. The captured
    // references are valid because exec() below blocks while the box is open, and the verdict goes
    // back to the box through the bool reference, which needs a direct call.
    QObject::connect(&box, &PswBox::SignalCheckPsw, &box, [&](bool &ok) {
        password = box.getPassword();
        result = engine.LoadFile(file.constData(), password.toUtf8().constData());
        // A right password that finds a broken document still ends the prompt.
        ok = result != 100 && result != 101;
    });
    // A dismissed prompt counts as a missing password whatever the last attempt returned, and the
    // caller turns that into kPasswordCancelled.
    if (box.exec() == 0)
        return 100;
    return result;
}

// Returns null unless the status is kOpened, and each way out sets the status. No widget exists
// until the document is loaded, so a failure only has the local engine to release.
MainBox *MainBox::CreatePdfBox(QWidget *parent, const QString &path, const QString &password,
                               const QVariantMap &options, int &status)
{
    if (path.isEmpty() || !QFileInfo(path).isFile() || !QFileInfo(path).isReadable()) {
        status = kMissingFile;
        return nullptr;
    }
    InitEngine();
    auto engine = std::make_unique<FolvaneEngine>(true);
    // A copy, because LoadWithPrompt overwrites it with what the user types; the box must keep the
    // password that really opened the file.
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
    // Protected here means that a password was given or typed. A document that opens with an empty
    // one counts as unprotected, even if its owner restricted it.
    box->m_hasPassword = !used.isEmpty();
    box->ApplyOptions(options);
    if (options.contains(QStringLiteral("toolID")))
        box->HandleToolID(options.value(QStringLiteral("toolID")).toInt());

    // Three cases: incognito leaves the thumbnail cache alone, a password removes any earlier
    // picture and reports without one, and other documents ask the view for a picture of the page.
    if (options.value(QStringLiteral("incognito")).toBool()) {
        // Nothing about a document opened incognito is written, its picture neither.
    } else if (box->m_hasPassword) {
        // The pages of a protected document are not left readable in the cache folder.
        QFile::remove(ThumbnailPath(path));
        // Deferred to the event loop, so the caller already has the box and can connect to the
        // signal before it is sent. Naming the box as context drops the call if the box is deleted
        // first.
        QTimer::singleShot(0, box, [box] { box->SlotThumbnailDone(false); });
    } else {
        box->m_view->RequestThumbnail(ThumbnailPath(path), kThumbnailSide);
    }
    status = kOpened;
    return box;
}

// Writes one page for each frame of the image, so a TIFF with three frames gives three pages. A
// frame that cannot be read ends the loop, but the pages before it are kept; false comes back if
// there was not even one or if the writing failed.
bool MainBox::WriteImagesAsPdf(const QString &imagePath, const QString &pdfPath)
{
    QImageReader reader(imagePath);
    if (!reader.canRead())
        return false;
    // Qt's TIFF reader counts its frames from wherever the file stands at the first
    // question: asked only after a read, it finds no header and keeps the first frame alone.
    reader.imageCount();
    // Only a JPEG may be stored lossy again; PNG, TIFF, BMP and the rest keep every pixel.
    const QByteArray format = reader.format().toLower();
    const bool lossless = format != "jpeg" && format != "jpg";
    if (!QDir().mkpath(QFileInfo(pdfPath).absolutePath()))
        return false;
    QPdfWriter writer(pdfPath);
    // At 72 dpi one painter unit is one point, so the sizes computed below serve both as page size
    // and as drawing area.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("TavrinPDF"));
    // Declared after the writer and so destroyed before it: a painter must not outlive the device
    // it paints on.
    QPainter painter;
    int pages = 0;
    do {
        // The size from the header is checked before decoding, which spares the memory for a huge
        // picture. Some formats give no size in advance, so the decoded image is checked again.
        // The product is taken in 64 bits: 50000 x 50000 is 2.5 billion and does not fit an int.
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels)
            break;
        const QImage image = reader.read();
        if (image.isNull() || qint64(image.width()) * image.height() > kMaxImagePixels)
            break;
        // The page has the image's own size; pixels without a resolution count at 96 dpi.
        const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
        // Dots per metre times 0.0254 are dots per inch: 11811 gives 300. The two directions are
        // handled apart, since scans may have different resolutions across and down.
        const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 96.0;
        // An image 960 pixels wide without a resolution becomes 960 * 72 / 96 = 720 points wide.
        QSizeF points(image.width() * 72.0 / dpiX, image.height() * 72.0 / dpiY);
        if (!UsablePageSize(points))
            points.scale(QSizeF(14400.0, 14400.0), Qt::KeepAspectRatio);
        // Fitting a long strip into the limit keeps its shape and can push the short side below a
        // point: 20000 x 1 becomes 14400 x 0.72. The short side is then raised to 1.
        points = points.expandedTo(QSizeF(1.0, 1.0));
        // The layout applies to the next page that is started, so it is set before begin() for the
        // first frame and before newPage() for the others. Without margins the origin is the
        // corner of the sheet.
        writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
        // The painter starts with the first good frame, because begin() opens page one by itself;
        // a newPage() there would leave an empty page in front.
        if (pages == 0) {
            if (!painter.begin(&writer))
                return false;
        } else if (!writer.newPage()) {
            break;
        }
        // Set for every frame, before it is drawn, so that the hint is in force when the writer
        // stores the picture.
        painter.setRenderHint(QPainter::LosslessImageRendering, lossless);
        painter.drawImage(QRectF(QPointF(0, 0), points), image);
        ++pages;
    } while (pages < kMaxImageFrames && reader.jumpToNextImage());
    if (pages == 0)
        return false;
    // The file is finished by end(), so its result decides whether the PDF counts as written.
    return painter.end();
}

// Makes a document that has no place of its own yet, either from an image or from empty pages. An
// image passes through a PDF written at tempPath, which is then loaded, while empty pages are
// created in the engine without a file.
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
        // Evaluated from left to right: without a tempPath nothing is written, and the load is
        // tried only after the writing has worked.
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
        // At least one page and at most kMaxImageFrames: 0 and -3 both give 1.
        const int count = std::clamp(options.value(QStringLiteral("pageCount"), 1).toInt(), 1, kMaxImageFrames);
        if (engine->NewDoc(count, FOLVANE_SIZE_s{float(size.width()), float(size.height())}) != 0) {
            status = kCreateFailed;
            return nullptr;
        }
    }
    auto *box = new MainBox(parent, std::move(engine));
    box->m_path = tempPath;
    // This flag makes the box count as unsaved, turns Save into Save As and keeps the temporary
    // path out of the properties.
    box->m_temp = true;
    box->ApplyOptions(options);
    status = kOpened;
    return box;
}

// Reached from the view when a picture is done and from the timer in CreatePdfBox. An unprotected
// document whose picture failed, and a temporary one, report nothing.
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
    // For "/home/a/b.pdf" the result is "_home_a_b", a dash, twelve hex digits and ".png". A path
    // that does not end in .pdf gets the hash but no suffix.
    QString name = pdfPath;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    name.remove(QLatin1Char(':'));
    QString suffix;
    if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        // This replaces every ".pdf" in the name, not just the last, so "/x.pdf.d/a.pdf" becomes
        // "_x.png.d_a" once the ending is chopped. The hash is taken from the untouched path.
        name.replace(QLatin1String(".pdf"), QLatin1String(".png"), Qt::CaseInsensitive);
        name.chop(4);
        suffix = QStringLiteral(".png");
    }
    const QByteArray hash = QCryptographicHash::hash(pdfPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    suffix.prepend(QLatin1Char('-') + QString::fromLatin1(hash));
    constexpr int kMaxNameBytes = 200;
    int bytes = name.toUtf8().size();
    int cut = 0;
    // Cuts from the front until name and suffix fit. The suffix is plain ASCII, so its length in
    // characters is its length in bytes. With 250 ASCII characters and a suffix of 17, 67
    // characters go and 183 stay.
    while (bytes + suffix.size() > kMaxNameBytes && cut < name.size()) {
        // A surrogate pair goes as a whole.
        const int width = name.at(cut).isHighSurrogate() && cut + 1 < name.size() ? 2 : 1;
        // Counted in UTF-8, where one character can take several bytes, so the loop ends as soon
        // as enough bytes are gone.
        bytes -= name.mid(cut, width).toUtf8().size();
        cut += width;
    }
    return name.mid(cut) + suffix;
}

// Writing a picture and removing the one of a protected document both go through here. The name
// must depend on the path alone, or the removal would miss the file.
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

// Uses the keys that ApplyOptions reads, so the map can be passed in again to reopen the document
// in the same state. A negative current page, meaning none, is stored as 0.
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

// The ids handled here must agree with IsToolAvailable; others are ignored. The zero timers fire
// after the caller has returned, and are dropped if the tab is deleted before that.
void MainBox::HandleToolID(int toolID)
{
    // Started once the tab is in its window. Editing (0) and page organising (3) have no
    // module in this view: the start page does not offer them.
    if (toolID == 2)
        QTimer::singleShot(0, this, &MainBox::PrintWithDialog);
    else if (toolID == 4)
        QTimer::singleShot(0, this, &MainBox::EncryptWithDialog);
}

// Undo and redo set m_changed too, so undoing back to the opened state still counts as a change
// until the document is saved.
bool MainBox::IsDirty() const
{
    return m_temp || m_changed || m_engine->IsDocDirty();
}

// Saves without any dialog. The engine's result, or 1 for an empty path, stays in m_lastSaveResult
// so that the callers can explain the failure.
bool MainBox::SaveDocumentAs(const QString &path)
{
    if (path.isEmpty()) {
        m_lastSaveResult = 1;
        return false;
    }
    // The render thread works on the same engine and has to stop before the document is written.
    m_view->AbortRendering();
    m_lastSaveResult = m_engine->SaveAs(path.toUtf8().constData());
    if (m_lastSaveResult != 0)
        return false;
    return TakeSavedFile(path);
}

// False means either a cancelled dialog, which is not reported, or a failed save, which is.
bool MainBox::SaveAsWithDialog()
{
    const QString path = AskSavePath(tr("Save As"));
    if (path.isEmpty())
        return false;
    if (SaveDocumentAs(path))
        return true;
    ShowSaveFailure(path, m_lastSaveResult);
    return false;
}

// A document that has no file yet is saved like a Save As. One this tab knows no change of is
// saved as an update: the engine writes what it holds unsaved, and leaves a file nothing was
// changed in as it was, bytes and time.
bool MainBox::Save()
{
    if (m_temp)
        return SaveAsWithDialog();
    // Nothing to do if this tab wrote the file, has changed nothing since, and the file still has
    // the same size and time. The stamp is empty before the first save here, so the first Save on
    // an opened file does reach the engine.
    if (!IsDirty() && !m_writtenStamp.isEmpty() && m_writtenStamp == FileStamp(m_path))
        return true;
    // A file gone from its place since it was opened gets the whole document written anew.
    if (!IsDirty() && QFileInfo::exists(m_path)) {
        m_view->AbortRendering();
        m_lastSaveResult = m_engine->SaveIncrementalUpdates(m_path.toUtf8().constData());
        if (m_lastSaveResult == 0 && TakeSavedFile(m_path))
            return true;
        ShowSaveFailure(m_path, m_lastSaveResult);
        return false;
    }
    // Left for documents with known changes and for files that have vanished: the whole document
    // is written to its own path.
    if (SaveDocumentAs(m_path))
        return true;
    ShowSaveFailure(m_path, m_lastSaveResult);
    return false;
}

// Needs a real file on disk, so a temporary document or one whose file is gone is left alone
// without a message.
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
    // The stamp of the last save contains the old path, so it no longer matches and the next Save
    // goes through the engine again.
    m_path = box.newPath;
    emit SignalDocumentRename(old, m_path);
}

// Takes over a new path without emitting SignalDocumentRename, unlike Rename. A temporary document
// keeps its path.
void MainBox::FileRenamed(const QString &newPath)
{
    if (!m_temp && !newPath.isEmpty())
        m_path = newPath;
}

// titleBarHidden doubles as the full screen state, so asking for the state already in force does
// nothing and cannot overwrite the remembered geometry.
void MainBox::SetFullScreen(bool on)
{
    if (titleBarHidden == on)
        return;
    titleBarHidden = on;
    emit SignalSetTitleBarVisible(!on);
    if (m_escape)
        m_escape->setEnabled(on);
    QWidget *top = window();
    // The window itself is switched only when the tab sits inside another one; a box that is its
    // own window just sends the signal.
    if (top && top != this) {
        if (on) {
            m_wasMaximized = top->isMaximized();
            // Read before the switch, while the window still has its old place. A maximized window
            // reports the maximized area from geometry(), so its normal geometry is remembered
            // instead.
            m_normalGeometry = top->isMaximized() ? top->normalGeometry() : top->geometry();
            top->showFullScreen();
        } else if (top->isFullScreen()) {
            // The window may have left full screen by other means; then its present state is not
            // disturbed.
            if (m_wasMaximized) {
                top->showMaximized();
            } else {
                top->showNormal();
                if (m_normalGeometry.isValid())
                    top->setGeometry(m_normalGeometry);
            }
        }
    }
}

// Common end of undo and redo. The find hits go first, since their rectangles belong to the text
// as it was before the edit. The changed flag is set before the signal, which therefore reports
// true.
void MainBox::AfterEdit()
{
    ClearFind();
    RedrawChangedPages();
    m_changed = true;
    emit SignalDocumentChanged(IsDirty());
}

// Redraws as little as the engine's change list allows. Without any entry nothing is known about
// the extent, so all pages are reloaded.
void MainBox::RedrawChangedPages()
{
    constexpr uint32_t kDrawn = FOLVANE_DOC_CHANGE_PAGE_CONTENT | FOLVANE_DOC_CHANGE_ANNOTATIONS |
                                FOLVANE_DOC_CHANGE_FIELDS | FOLVANE_DOC_CHANGE_LINKS;
    const std::vector<FolvaneEngine::DocChange> changes = m_engine->TakeChanges();
    bool everything = changes.empty();
    QVector<int> pages;
    for (const FolvaneEngine::DocChange &change : changes) {
        // Pages added, removed or moved shift the page numbers, so single pages can no longer be
        // picked out.
        if (change.kinds & FOLVANE_DOC_CHANGE_PAGE_LIST) {
            everything = true;
            break;
        }
        // Changes that do not show on a page are skipped. If the list holds nothing else,
        // RedrawPages gets an empty list.
        if (!(change.kinds & kDrawn))
            continue;
        // The change names its page by object, and the view needs an index. A change without a
        // page, or with one that is no longer found, reloads everything.
        const int page = change.page.objNum > 0 ? m_engine->GetPageIndex(&change.page) : -1;
        if (page < 0) {
            everything = true;
            break;
        }
        // Several changes on one page give a single redraw: 3, 3 and 5 become 3 and 5.
        if (!pages.contains(page))
            pages.append(page);
    }
    if (everything)
        m_view->ReloadPages();
    else
        m_view->RedrawPages(pages);
}

// None of these has a branch in OnMainMenuTrigger, where they would pass without effect. A command
// that gets a branch there should leave this list.
QStringList MainBox::UnavailableCommands()
{
    return {QStringLiteral("cut"),       QStringLiteral("copy"),       QStringLiteral("paste"),
            QStringLiteral("delete"),    QStringLiteral("select_all"), QStringLiteral("thumbnail"),
            QStringLiteral("bookmark"),  QStringLiteral("annotation"), QStringLiteral("attachment")};
}

QString MainBox::UnavailableReason()
{
    return tr("Not available in this version: the document view has no text selection or side panels.");
}

// Find and file commands are offered to their own handlers first, then the rest is matched here. A
// command that matches nowhere is ignored.
void MainBox::OnMainMenuTrigger(const QVariant &id)
{
    const QString command = id.toString();
    if (HandleViewCommand(command) || HandleFileCommand(command))
        return;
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
        // 0 to 3 are single page, single scrolling, two pages and two pages scrolling. The same
        // numbers are stored under "displayMode", so changing them would alter how saved options
        // are read.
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
        // Rendering stops before the engine alters the document. AfterEdit runs only when a step
        // was really undone, otherwise the document would be marked as changed for nothing.
        m_view->AbortRendering();
        if (m_engine->Undo())
            AfterEdit();
    } else if (command == QLatin1String("redo")) {
        m_view->AbortRendering();
        if (m_engine->Redo())
            AfterEdit();
    } else if (command.startsWith(QLatin1String("pdf2"))) {
        // A temporary document sends an empty path, since it has no file of the user's to convert.
        // The id goes along unchanged, so the receiver can tell which conversion was meant.
        emit SignalClickedToolButton(m_temp ? QString() : m_path, m_password, id);
    }
}

void MainBox::changeEvent(QEvent *event)
{
    // The texts repeat those of InitFileButton and have to stay the same, or the button would
    // change its wording with the language.
    if (event->type() == QEvent::LanguageChange && m_fileButton) {
        m_fileButton->setText(tr("File"));
        m_fileButton->setToolTip(tr("Open, save, print, export and document properties"));
    }
    QWidget::changeEvent(event);
}

// Cancel, or a Save that fails or is itself cancelled, keeps the tab open and sends
// SignalDocumentClosed(false). Any other answer closes it without saving.
void MainBox::closeEvent(QCloseEvent *event)
{
    m_view->AbortRendering();
    if (IsDirty() && !m_dropChanges) {
        CSavePromptBox box(QFileInfo(m_path).fileName(), window());
        box.ShowMask(window(), false);
        // exec() runs its own event loop, in which m_dropChanges can be set from outside. That is
        // why the flag is tested both before the prompt and after it.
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

// ---- File commands

namespace {
// Values the document gives are cut where a label could not show them anyway.
constexpr int kMaxPropertyText = 2000;

// Reads up to the first null character. A text of 2500 characters comes out as 2000 and an
// ellipsis.
QString PropertyText(const std::string &text)
{
    QString value = QString::fromUtf8(text.c_str());
    if (value.size() > kMaxPropertyText)
        value = value.left(kMaxPropertyText) + QChar(0x2026);
    return value;
}

// A date that was not given, with month or day 0, is invalid and shows as an empty field. The time
// is shown as it stands, without conversion between zones.
QString PropertyDate(const FOLVANE_DATE_TIME_s &date)
{
    const QDateTime time(QDate(date.year, date.month, date.day), QTime(date.hour, date.minute, date.second));
    return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : QString();
}

// Whole values go without decimals and others with one, in the user's number format: 595 stays
// 595, and 841.89 becomes 841.9.
QString Points(double value)
{
    return QLocale().toString(value, 'f', value == std::floor(value) ? 0 : 1);
}
} // namespace

void MainBox::InitFileButton()
{
    m_fileButton = new QPushButton(tr("File"), m_bar);
    m_fileButton->setObjectName(QStringLiteral("button_doc_file"));
    m_fileButton->setToolTip(tr("Open, save, print, export and document properties"));
    // Index 0 puts the button in front of the bar's own controls.
    if (auto *row = qobject_cast<QBoxLayout *>(m_bar->layout()))
        row->insertWidget(0, m_fileButton);
    // The receiver gets the button's top left corner in screen coordinates, looked up at the
    // click, so it is right after the window has moved.
    connect(m_fileButton, &QPushButton::clicked, this,
            [this] { emit SignalClickedFileButton(m_fileButton->mapToGlobal(QPoint(0, 0))); });
}

bool MainBox::IsToolAvailable(int toolID)
{
    return toolID == 2 || toolID == 4;
}

// True means the command was recognised, not that it succeeded: a cancelled print dialog still
// counts as handled.
bool MainBox::HandleFileCommand(const QString &command)
{
    if (command == QLatin1String("print"))
        PrintWithDialog();
    else if (command == QLatin1String("doc_property"))
        ShowProperties();
    else if (command == QLatin1String("encrypt"))
        EncryptWithDialog();
    else
        return false;
    return true;
}

// Joins path, size and modification time in milliseconds. Something that is not a file gives an
// empty stamp, which Save does not accept as a match.
QString MainBox::FileStamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QString();
    return QStringLiteral("%1|%2|%3")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
}

// Makes the written file the tab's document. All fields are set before the signals go out, so a
// receiver that asks the box sees the new state. The result is true throughout, which lets callers
// return it directly.
bool MainBox::TakeSavedFile(const QString &path)
{
    const QString old = m_path;
    const bool wasTemp = m_temp;
    m_path = path;
    m_temp = false;
    m_changed = false;
    m_writtenStamp = FileStamp(path);
    // Saving onto the same file is not reported as a new place. Absolute paths are compared, so a
    // relative spelling of the same path makes no difference.
    if (wasTemp || QFileInfo(old).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
        emit SignalDocumentSaveAs(old, path);
    emit SignalDocumentChanged(false);
    return true;
}

// The engine says only that writing failed: the reason is read from the place afterwards.
QString MainBox::SaveFailureText(const QString &path)
{
    // The causes are tested from the most specific to the most general and the first that fits is
    // reported. Each text keeps its %1, which ShowSaveFailure replaces with the file name.
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    const QByteArray folderName = QFile::encodeName(folder.absoluteFilePath());
    // Two values go in at once here: "%1" stands in for itself, so the placeholder for the file
    // name survives while the folder name is filled in.
    if (!folder.exists())
        return tr("\"%1\" could not be saved: the folder \"%2\" does not exist.").arg(QStringLiteral("%1"), folder.absoluteFilePath());
    if (target.isDir())
        return tr("\"%1\" could not be saved: a folder of that name is in the way.");
    // If statvfs itself fails, the disk is left out and the permission checks follow.
    struct statvfs space = {};
    if (::statvfs(folderName.constData(), &space) == 0) {
        if (space.f_flag & ST_RDONLY)
            return tr("\"%1\" could not be saved: the disk is read-only.");
        // Too little room for the file as it was: the write ran out of space.
        const qint64 freeBytes = qint64(space.f_bavail) * qint64(space.f_frsize);
        // f_bavail counts the blocks open to ordinary users, in units of f_frsize. With a file of
        // 50 MB already in place and 30 MB free, lack of space is reported.
        if (freeBytes < std::max<qint64>(kSaveRoomBytes, target.exists() ? target.size() : 0))
            return tr("\"%1\" could not be saved: there is not enough space left on the disk.");
    }
    // Creating a file in a folder takes both the right to write and the right to enter it.
    if (::access(folderName.constData(), W_OK | X_OK) != 0)
        return tr("\"%1\" could not be saved: you do not have permission to write to this folder.");
    if (target.exists() && ::access(QFile::encodeName(target.absoluteFilePath()).constData(), W_OK) != 0)
        return tr("\"%1\" could not be saved: the file is read-only or locked.");
    return tr("\"%1\" could not be saved: the document could not be written, it may be damaged.");
}

// Results 2 and 3 are refusals that protect signatures and have nothing to do with the disk; for
// other results the reason is looked up at the target.
void MainBox::ShowSaveFailure(const QString &path, int result)
{
    QString text;
    if (result == 2)
        text = tr("\"%1\" was not saved: this way of saving would break the signatures of the document.");
    else if (result == 3)
        text = tr("\"%1\" was not saved: the signed document was repaired when it opened and cannot take changes "
                  "without breaking its signatures.");
    else
        text = SaveFailureText(path);
    CNoticeBox::Show(this, tr("Save"), text.arg(QFileInfo(path).fileName()));
}

// The dialog adds the suffix itself, so that its overwrite question covers the file
// that is really written.
QString MainBox::AskSavePath(const QString &title)
{
    // A temporary document is offered under its file name in the home folder, so that the user is
    // not led into the temporary one.
    const QString start = m_temp ? QDir::home().filePath(QFileInfo(m_path).fileName()) : m_path;
    QFileDialog dialog(this, title, start, tr("PDF Files (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(start);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // An empty path stands for "cancelled" to the callers.
    return dialog.selectedFiles().value(0);
}

// The permission bits alone do not tell: -4 is both "no encryption" and "everything allowed".
bool MainBox::PrintAllowed()
{
    FOLVANE_DOC_AUTH_INFO_S info{};
    m_engine->GetDocAuthInfo(&info);
    // Bit value 4 is the print permission. It counts only when the document is restricted and was
    // not opened with the owner's rights: -4 has the bit set, -8 does not.
    return !info.restricted || info.ownerAccepted || (m_engine->GetPermissions() & 4);
}

// Prints the chosen pages as images. False comes back for an empty range, a page that does not
// render or a printer that fails.
bool MainBox::PrintTo(QPrinter &printer)
{
    const int count = m_engine->GetPageCount();
    if (count <= 0)
        return false;
    int first = 0;
    int last = count - 1;
    // The dialog counts from 1 and the engine from 0. In a document of 10 pages, 3 to 5 gives
    // indexes 2 to 4, and 8 to 20 stops at 9. A start at 12 lies beyond the end, so first exceeds
    // last and nothing is printed. A fromPage of 0 means no range was set.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(count, std::max(printer.fromPage(), printer.toPage())) - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = std::clamp(m_view->CurrentPage(), 0, count - 1);
    }
    if (first > last)
        return false;
    const double dpi = printer.resolution() > 0 ? printer.resolution() : 300.0;

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    bool printed = true;
    for (int page = first; page <= last; ++page) {
        // begin() has already opened the first sheet, so a new one is started from the second page
        // on.
        if (page > first && !printer.newPage()) {
            printed = false;
            break;
        }
        // Rendered at the printer's resolution: at 600 dpi an A4 page, 595 points wide, comes to
        // about 4958 pixels.
        const QImage image = CPageRenderThread::RenderPage(m_engine.get(), page, dpi / 72.0, nullptr);
        if (image.isNull()) {
            printed = false;
            break;
        }
        // The page at its own size; one larger than the paper is shrunk to fit.
        const FOLVANE_SIZE_s points = m_engine->GetPageSize(page);
        const QRect area = painter.viewport();
        QSizeF size(points.width * dpi / 72.0, points.height * dpi / 72.0);
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        // Centres the page on the printable area; a page that fills one direction gets an offset
        // of 0 there.
        const QPointF corner(area.x() + (area.width() - size.width()) / 2.0,
                             area.y() + (area.height() - size.height()) / 2.0);
        painter.drawImage(QRectF(corner, size), image);
    }
    // A job that broke off is cancelled instead of coming out in part. end() stands first in the
    // return below so that it runs in this case too.
    if (!printed)
        printer.abort();
    return painter.end() && printed;
}

void MainBox::PrintWithDialog()
{
    if (m_engine->GetPageCount() <= 0)
        return;
    if (!PrintAllowed()) {
        CNoticeBox::Show(this, tr("Print"), tr("The document does not allow printing."));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(m_path).completeBaseName());
    QPrintDialog dialog(&printer, window());
    dialog.setWindowTitle(tr("Print"));
    // The dialog offers page numbers from 1, which PrintTo turns back into indexes.
    dialog.setMinMax(1, m_engine->GetPageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The pages are rendered on this thread and block the window meanwhile. The cursor is restored
    // before any notice opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = PrintTo(printer);
    QApplication::restoreOverrideCursor();
    if (!printed)
        CNoticeBox::Show(this, tr("Print"), tr("The document could not be printed."));
}

QList<QPair<QString, QString>> MainBox::DocumentProperties()
{
    QList<QPair<QString, QString>> rows;
    // The position of a label is the key passed to the engine, so the order must not change; the
    // two dates follow as keys 6 and 7. The texts are only marked here and translated in the loop.
    const char *const labels[] = {QT_TR_NOOP("Title"),   QT_TR_NOOP("Author"),  QT_TR_NOOP("Subject"),
                                  QT_TR_NOOP("Keywords"), QT_TR_NOOP("Creator"), QT_TR_NOOP("Producer")};
    for (int key = 0; key < 6; ++key)
        rows.append({tr(labels[key]), PropertyText(m_engine->GetDocInformation(key))});
    rows.append({tr("Created"), PropertyDate(m_engine->GetDocDate(6))});
    rows.append({tr("Modified"), PropertyDate(m_engine->GetDocDate(7))});
    const FolvaneDocInformation::Version version = m_engine->GetFileVersion();
    // Without a known major version the row stays empty.
    rows.append({tr("PDF version"), version.majorVersion > 0
                                        ? QStringLiteral("%1.%2").arg(version.majorVersion).arg(version.minorVersion)
                                        : QString()});
    const int count = m_engine->GetPageCount();
    rows.append({tr("Pages"), QString::number(count)});
    QString pageSize;
    if (count > 0) {
        // The size is that of the page in view, or of the first page if there is none. A4 reads
        // 209.9 x 297.0 mm (595 x 842 pt), since 595 * 25.4 / 72 is 209.9.
        const FOLVANE_SIZE_s size = m_engine->GetPageSize(std::max(0, std::min(m_view->CurrentPage(), count - 1)));
        pageSize = tr("%1 x %2 mm (%3 x %4 pt)")
                       .arg(QLocale().toString(size.width * 25.4 / 72.0, 'f', 1),
                            QLocale().toString(size.height * 25.4 / 72.0, 'f', 1), Points(size.width),
                            Points(size.height));
    }
    rows.append({tr("Page size"), pageSize});
    const QFileInfo file(m_path);
    QString fileSize = tr("Not saved yet");
    if (!m_temp && file.isFile())
        fileSize = tr("%1 (%2 bytes)").arg(QLocale().formattedDataSize(file.size()), QLocale().toString(file.size()));
    rows.append({tr("File size"), fileSize});
    rows.append({tr("Location"), m_temp ? QString() : file.absoluteFilePath()});
    // The engine's kind 1 is a document without encryption.
    FOLVANE_DOC_AUTH_INFO_S auth{};
    m_engine->GetDocAuthInfo(&auth);
    rows.append({tr("Encrypted"), auth.authKind != 1 ? tr("Yes") : tr("No")});
    return rows;
}

void MainBox::ShowProperties()
{
    CDocPropertyBox box(DocumentProperties(), window());
    box.ShowMask(window(), false);
    box.exec();
}

bool MainBox::EncryptDocumentAs(const QString &path, int method, int permissions, const QString &ownerPassword,
                                const QString &userPassword)
{
    // Set in advance, so that a refusal below reads as a failed save and not as the result of an
    // earlier one.
    m_lastSaveResult = 1;
    // Only the methods that encrypt; a file without either password would be locked by nothing.
    if (path.isEmpty() || method < FOLVANE_ENCRYPT_RC4_40 || method > FOLVANE_ENCRYPT_AES_256
        || (ownerPassword.isEmpty() && userPassword.isEmpty()) || !SecurityChangeAllowed())
        return false;
    QByteArray owner = ownerPassword.toUtf8();
    QByteArray user = userPassword.toUtf8();
    // As with the other saves, the render thread must be off the engine before it writes.
    m_view->AbortRendering();
    m_lastSaveResult = m_engine->SaveWithEncrypt(path.toUtf8().constData(), FOLVANE_ENCRYPT(method), permissions,
                                                 owner.constData(), user.constData());
    // The UTF-8 copies of the passwords are overwritten as soon as the engine is done with them,
    // before any return.
    owner.fill('\0');
    user.fill('\0');
    if (m_lastSaveResult != 0)
        return false;
    // The tab keeps the user password, the one that opens the new file. With an owner password
    // alone the file opens without a question, so it does not count as protected here. Both fields
    // are set before TakeSavedFile, whose signals may lead a receiver to read them.
    m_password = userPassword;
    m_hasPassword = !userPassword.isEmpty();
    // A picture of a page now protected is not left in the cache folder.
    if (m_hasPassword)
        QFile::remove(ThumbnailPath(path));
    return TakeSavedFile(path);
}

// New passwords on a document opened without its owner's rights would lift the owner's
// restrictions.
bool MainBox::SecurityChangeAllowed()
{
    // Asked twice: by EncryptWithDialog, so that nobody fills in passwords in vain, and by
    // EncryptDocumentAs, which can be called without the dialog.
    FOLVANE_DOC_AUTH_INFO_S info{};
    m_engine->GetDocAuthInfo(&info);
    return !info.restricted || info.ownerAccepted;
}

void MainBox::EncryptWithDialog()
{
    if (m_engine->GetPageCount() <= 0)
        return;
    if (!SecurityChangeAllowed()) {
        CNoticeBox::Show(this, tr("Encrypt PDF"), tr("Changing the security of this document needs its owner password."));
        return;
    }
    // Passwords first, then the place; cancelling either step leaves the document as it was. After
    // success the tab goes on with the encrypted file, not with the one it had open.
    CEncryptBox box(window());
    box.ShowMask(window(), false);
    if (box.exec() != QDialog::Accepted)
        return;
    const QString path = AskSavePath(tr("Encrypt PDF"));
    if (path.isEmpty())
        return;
    if (!EncryptDocumentAs(path, box.Method(), box.Permissions(), box.OwnerPassword(), box.UserPassword()))
        ShowSaveFailure(path, m_lastSaveResult);
}
