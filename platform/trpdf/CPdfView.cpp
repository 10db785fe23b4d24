/*
 * Shows a document's pages in one or two columns, scrolls and zooms them, and turns clicks and
 * mouse moves into page coordinates. The layout holds page sizes in points and gives pixel
 * rectangles at the current scale; painting takes bitmaps from the cache by page number and scale
 * key. Changes of zoom, scroll position, size or pages end in ScheduleRequests, whose timer lets
 * SlotUpdateRequests pin the visible pages and give the worker thread a new list. Finished images
 * come back through SlotPageRendered, which fills the cache and repaints. Relayouts follow a fixed
 * order: sizes, percent, layout scale, scroll bar ranges, then scroll position.
 */
#include "CPdfView.h"

#include "CPageCacheBudget.h"
#include "CPageRenderThread.h"

#include <FolvaneEngine.h>

#include <QApplication>
#include <QHash>
#include <QPair>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// The surround without a skin; a skin sets it as the view's background.
const QColor kBackground(0xE8, 0xE9, 0xEB);
const QColor kPageFrame(0xC4, 0xC6, 0xCA);
const QColor kPlaceholderText(0xB0, 0xB3, 0xB8);
constexpr int kWheelStep = 120;
// Must stay in ascending order: NextZoomStep takes the first match from the front going up and
// from the back going down.
const double kZoomSteps[] = {10, 25, 33, 50, 66, 75, 100, 125, 150, 200, 250, 300, 400};
} // namespace

CPdfView::CPdfView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_cache(CPageCacheBudget::Shared())
{
    // Counts as hidden until showEvent, so a view in a tab not opened yet asks for no pages.
    m_cache.SetShown(false);
    setObjectName(QStringLiteral("pdf_view"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Always there, so that fitting a page never makes it come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt no longer clears the viewport before a paint, so paintEvent has to fill the whole exposed
    // area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
    // Moves without a button tell what is under the mouse (a link's hand).
    viewport()->setMouseTracking(true);
    // A single shot with interval 0 fires once control is back in the event loop, so a burst of
    // scroll and zoom calls makes one request list.
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(0);
    connect(&m_requestTimer, &QTimer::timeout, this, &CPdfView::SlotUpdateRequests);
}

// The worker has to end while the cache and layout still exist. As a mere child object it would be
// deleted by the QObject base, after the members of this class are gone.
CPdfView::~CPdfView()
{
    SetEngine(nullptr);
}

// The old worker is stopped and deleted before the engine pointer changes, so the old engine must
// still be alive during this call. Null detaches the view and leaves it with no pages.
void CPdfView::SetEngine(FolvaneEngine *engine)
{
    if (m_thread) {
        m_thread->Stop();
        delete m_thread;
        m_thread = nullptr;
    }
    m_engine = engine;
    m_cache.Clear();
    if (m_engine) {
        m_thread = new CPageRenderThread(m_engine, this);
        // Queued, so the slot runs in the view's event loop and not inside the worker's emit; the
        // cache and layout need no lock for it.
        connect(m_thread, &CPageRenderThread::SignalPageRendered, this, &CPdfView::SlotPageRendered,
                Qt::QueuedConnection);
        connect(m_thread, &CPageRenderThread::SignalThumbnailDone, this, &CPdfView::SignalThumbnailDone,
                Qt::QueuedConnection);
        m_thread->start();
    }
    ReloadPages();
}

namespace {

// The size most of the known pages have, for the pages not sized yet.
QSizeF CommonSize(const QVector<QSizeF> &sizes, int known)
{
    // Counts sizes rounded to whole points, so 595.2 x 841.8 and 595 x 842 are one kind. The
    // result is the unrounded size of the page that brought its kind to the highest count.
    QHash<QPair<int, int>, int> counts;
    QSizeF common(612, 792);
    int most = 0;
    for (int i = 0; i < known; ++i) {
        const QSizeF &size = sizes[i];
        // Written as a negated test so that a NaN size is skipped along with zero and negative
        // ones. If no page passes, the default above is returned.
        if (!(size.width() > 0.0 && size.height() > 0.0))
            continue;
        const int n = ++counts[qMakePair(int(std::lround(size.width())), int(std::lround(size.height())))];
        // A tie keeps the earlier winner: for sizes A, B, B, A the third page makes B lead with 2,
        // and the last A only draws level.
        if (n > most) {
            most = n;
            common = size;
        }
    }
    return common;
}

// The engine's sizes from `from` to `known`, the rest of `count` estimated.
void FillSizes(const FolvaneEngine &engine, QVector<QSizeF> &sizes, int from, int known, int count)
{
    // Entries below `from` keep what an earlier call read, which lets ReadSizesThrough add to the
    // list without asking for them again.
    sizes.resize(count);
    for (int i = from; i < known; ++i) {
        const FOLVANE_SIZE_s size = engine.GetPageSize(i);
        sizes[i] = QSizeF(size.width, size.height);
    }
    // Taken over all known pages, not just the new ones, so the estimate of the remaining pages
    // can change with each call.
    const QSizeF estimate = CommonSize(sizes, known);
    for (int i = known; i < count; ++i)
        sizes[i] = estimate;
}

} // namespace

// Rebuilds everything from the engine's present state and returns to the page that was current, or
// to the last page if the document is now shorter.
void CPdfView::ReloadPages()
{
    QVector<QSizeF> sizes;
    m_sizesKnown = 0;
    if (m_engine) {
        // A long document's later sizes are read as its pages come near: opening reads none.
        const int count = std::max(0, m_engine->GetPageCount());
        // FillSizes writes up to `known` in a list of `count` entries, so `known` must not be
        // larger.
        const int known = std::clamp(m_engine->GetKnownPageSizeCount(), 0, count);
        sizes.reserve(count);
        FillSizes(*m_engine, sizes, 0, known, count);
        m_sizesKnown = known;
    }
    m_cache.Clear();
    m_layout.SetPageSizes(sizes);
    const int page = std::max(0, m_currentPage);
    // A fit percentage depends on the page sizes, so it is worked out after SetPageSizes and
    // before the scale is set.
    if (m_mode != ZoomFixed)
        m_percent = FitPercent(m_mode);
    m_layout.SetScale(m_percent / 100.0 * kPixelsPerPointAt100);
    UpdateScrollBars();
    // Forgetting the current page makes sure the change signal goes out even if the page number
    // stays the same, since the page count may differ. Without pages it stays -1.
    m_currentPage = -1;
    if (PageCount() > 0)
        GoToPage(std::min(page, PageCount() - 1));
    viewport()->update();
    ScheduleRequests();
}

void CPdfView::RedrawPages(const QVector<int> &pages)
{
    for (int page : pages) {
        if (page < 0 || page >= PageCount())
            continue;
        // Dropped by page number alone, without a scale key: after an edit an image at another
        // zoom is just as stale.
        m_cache.DropPage(page);
        // One pixel wider on each side, because paintEvent draws the frame just outside the page
        // rectangle.
        viewport()->update(PageViewportRect(page).adjusted(-1, -1, 1, 1));
    }
    ScheduleRequests();
}

// Replaces estimated sizes with real ones up to a little past `page`. Returns true when the layout
// was rebuilt; callers must then fetch rectangles, ranges and PageCount() again.
bool CPdfView::ReadSizesThrough(int page)
{
    if (!m_engine || page < m_sizesKnown || m_sizesKnown >= PageCount())
        return false;
    m_engine->ReadPageSizesThrough(std::min(PageCount() - 1, page + kSizesReadAhead));
    const int count = std::max(0, m_engine->GetPageCount());
    const int known = std::clamp(m_engine->GetKnownPageSizeCount(), 0, count);
    // Nothing new was learned, so the layout and scroll position are left alone.
    if (known <= m_sizesKnown && count == PageCount())
        return false;
    // The page at the top keeps the part of it above the viewport's top edge.
    const int top = verticalScrollBar()->value();
    // The document may have turned out shorter than the layout thinks, so the anchor is held
    // within the new count; with no pages it is -1.
    const int anchor = std::min(m_layout.PageAt(top), count - 1);
    // With the top edge at 1500 and the page starting at 1200 this is 300. If real sizes move the
    // page to 1260, the bar is set to 1560 and the view does not jump.
    const int inAnchor = anchor >= 0 ? top - m_layout.PageRect(anchor).top() : 0;
    QVector<QSizeF> sizes = m_layout.PageSizes();
    // Reads on from the old m_sizesKnown, so that member may be updated only after this.
    FillSizes(*m_engine, sizes, m_sizesKnown, known, count);
    const bool countChanged = count != PageCount();
    m_sizesKnown = known;
    m_layout.SetPageSizes(sizes);
    if (m_mode != ZoomFixed)
        m_percent = FitPercent(m_mode);
    m_layout.SetScale(m_percent / 100.0 * kPixelsPerPointAt100);
    UpdateScrollBars();
    if (anchor >= 0)
        verticalScrollBar()->setValue(m_layout.PageRect(anchor).top() + inAnchor);
    if (countChanged) {
        // The document's own count was wrong: what is past its end is gone.
        m_cache.Clear();
        // A count of 0 gives -1, the value for no current page.
        m_currentPage = std::min(m_currentPage, count - 1);
        emit SignalCurrentPageChanged(m_currentPage, count);
    }
    viewport()->update();
    return true;
}

// Bitmap pixels per point, unlike the layout's scale, which leaves out the screen's ratio. At 150
// percent on a screen of ratio 2 it is three times kPixelsPerPointAt100.
double CPdfView::RenderScale() const
{
    return m_percent / 100.0 * kPixelsPerPointAt100 * devicePixelRatioF();
}

// Makes the scale an integer that can be compared exactly: 1.33333 becomes 13333. Cache lookups,
// requests and returned images have to use this same key.
int CPdfView::ScaleKey() const
{
    return int(std::lround(RenderScale() * 10000.0));
}

// Gives a value SetZoom accepts again: the percentage, or the negative code of a fit mode.
double CPdfView::ZoomValue() const
{
    return m_mode == ZoomFixed ? m_percent : double(m_mode);
}

double CPdfView::FitPercent(ZoomMode mode) const
{
    double scale = 0.0;
    const QSize area = viewport()->size();
    switch (mode) {
    case ZoomFitWidth:
        scale = m_layout.FitWidthScale(area.width());
        break;
    case ZoomFitHeight:
        scale = m_layout.FitHeightScale(area.height());
        break;
    case ZoomFitPage:
        scale = m_layout.FitPageScale(area);
        break;
    case ZoomFixed:
        return m_percent;
    }
    // True for zero and for NaN, as when there is nothing to fit; the present percentage then
    // stays.
    if (!(scale > 0.0))
        return m_percent;
    // Turns the layout scale back into a percentage, the reverse of the SetScale calls, and keeps
    // it within the zoom limits.
    return std::clamp(scale / kPixelsPerPointAt100 * 100.0, kMinZoom, kMaxZoom);
}

// A negative number that rounds to a fit mode's code turns on that mode, which resizeEvent then
// keeps up to date. Other values set a fixed percentage.
void CPdfView::SetZoom(double zoom)
{
    const int code = int(std::lround(zoom));
    if (zoom < 0.0 && (code == ZoomFitPage || code == ZoomFitWidth || code == ZoomFitHeight)) {
        m_mode = ZoomMode(code);
        RelayoutKeepingPage(FitPercent(m_mode));
        return;
    }
    m_mode = ZoomFixed;
    // Anything that is not a usable percentage shows the page at its size.
    const double percent = std::isfinite(zoom) && zoom > 0.0 ? std::clamp(zoom, kMinZoom, kMaxZoom) : 100.0;
    ApplyZoom(percent, QPoint(viewport()->width() / 2, viewport()->height() / 2));
}

// The half percent of slack keeps a step from being barely visible: from 99.7 up gives 125, not
// 100, and from 110 down gives 100. Beyond either end of the table the zoom limit is returned.
double CPdfView::NextZoomStep(double percent, bool up)
{
    if (up) {
        for (double step : kZoomSteps)
            if (step > percent + 0.5)
                return step;
        return kMaxZoom;
    }
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < percent - 0.5)
            return *it;
    return kMinZoom;
}

void CPdfView::ZoomIn()
{
    // Stepping leaves a fit mode but starts from the percentage it had reached, since m_percent
    // always holds the value in use.
    m_mode = ZoomFixed;
    ApplyZoom(NextZoomStep(m_percent, true), QPoint(viewport()->width() / 2, viewport()->height() / 2));
}

void CPdfView::ZoomOut()
{
    m_mode = ZoomFixed;
    ApplyZoom(NextZoomStep(m_percent, false), QPoint(viewport()->width() / 2, viewport()->height() / 2));
}

void CPdfView::ApplyZoom(double percent, const QPoint &anchor)
{
    // Keep the point of the page under the anchor where it is.
    const QPoint before = anchor - ContentOffset();
    // The page, its rectangle and the scale must be read before SetScale changes the layout.
    const int page = m_layout.PageAt(before.y());
    const QRect oldRect = m_layout.PageRect(page);
    const double oldScale = m_layout.Scale();
    // The anchor's place in the page in points, which no zoom changes. A page starting at 1000
    // with the anchor at 1300 and scale 1 gives 300; at scale 2, with the page now at 2000, the
    // target is 2600.
    const QPointF inPage = page >= 0 && oldScale > 0.0 ? QPointF(before - oldRect.topLeft()) / oldScale : QPointF();

    const bool changed = std::abs(percent - m_percent) > 1e-9;
    m_percent = percent;
    m_layout.SetScale(m_percent / 100.0 * kPixelsPerPointAt100);
    UpdateScrollBars();
    if (page >= 0) {
        const QRect newRect = m_layout.PageRect(page);
        const QPointF target = QPointF(newRect.topLeft()) + inPage * m_layout.Scale();
        // Subtracting the anchor puts the target under it and not at the viewport's corner. The
        // bars clamp to their range, so UpdateScrollBars had to run first.
        horizontalScrollBar()->setValue(int(std::lround(target.x())) - anchor.x());
        verticalScrollBar()->setValue(int(std::lround(target.y())) - anchor.y());
    }
    viewport()->update();
    UpdateCurrentPage();
    ScheduleRequests();
    if (changed)
        emit SignalZoomChanged(m_percent);
}

void CPdfView::SetDisplayMode(int mode)
{
    // Values outside 0 to 3 become 1; modes 2 and 3 lay pages out in two columns.
    m_displayMode = mode >= 0 && mode <= 3 ? mode : 1;
    // Remembered first, because new scroll ranges can move the bar and make UpdateCurrentPage
    // choose another page.
    const int page = std::max(0, m_currentPage);
    m_layout.SetColumns(m_displayMode >= 2 ? 2 : 1);
    if (m_mode != ZoomFixed)
        m_percent = FitPercent(m_mode);
    m_layout.SetScale(m_percent / 100.0 * kPixelsPerPointAt100);
    UpdateScrollBars();
    if (PageCount() > 0)
        GoToPage(page);
    viewport()->update();
    ScheduleRequests();
}

void CPdfView::UpdateScrollBars()
{
    const QSize content = m_layout.ContentSize();
    const QSize area = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - area.height()));
    // A page step is two gaps short of the viewport height, so a strip of the old view stays in
    // sight; it is at least 1 in a very low window.
    verticalScrollBar()->setPageStep(std::max(1, area.height() - 2 * CPageLayout::kGap));
}

// Where the content's origin lies in the viewport. Content 600 wide in a viewport of 1000 is
// centred at 200; content 1400 wide scrolled by 300 starts at -300.
QPoint CPdfView::ContentOffset() const
{
    const QSize content = m_layout.ContentSize();
    const QSize area = viewport()->size();
    const int x = content.width() < area.width() ? (area.width() - content.width()) / 2
                                                 : -horizontalScrollBar()->value();
    const int y = content.height() < area.height() ? (area.height() - content.height()) / 2
                                                   : -verticalScrollBar()->value();
    return QPoint(x, y);
}

// The viewport in content coordinates. It starts at a negative position where smaller content is
// centred.
QRect CPdfView::VisibleContent() const
{
    return QRect(-ContentOffset(), viewport()->size());
}

QRect CPdfView::PageViewportRect(int page) const
{
    const QRect rect = m_layout.PageRect(page);
    return rect.isNull() ? rect : rect.translated(ContentOffset());
}

bool CPdfView::IsPageRendered(int page) const
{
    return m_cache.Contains(page, ScaleKey());
}

void CPdfView::GoToPage(int page)
{
    if (PageCount() <= 0)
        return;
    // The page's position depends on the sizes of the pages above it, so these are read before its
    // rectangle is used. Reading can also lower the page count, hence the second check and clamp.
    ReadSizesThrough(std::clamp(page, 0, PageCount() - 1));
    if (PageCount() <= 0)
        return;
    page = std::clamp(page, 0, PageCount() - 1);
    const QRect rect = m_layout.PageRect(page);
    verticalScrollBar()->setValue(rect.top() - CPageLayout::kGap);
    // The horizontal position stays unless one side of the page is out of view.
    if (rect.left() < horizontalScrollBar()->value() || rect.right() > horizontalScrollBar()->value() + viewport()->width())
        horizontalScrollBar()->setValue(rect.left() - CPageLayout::kGap);
    // The last pages may not reach the top; the page asked for is still the current one.
    if (m_currentPage != page) {
        m_currentPage = page;
        emit SignalCurrentPageChanged(m_currentPage, PageCount());
    }
    ScheduleRequests();
}

void CPdfView::NextPage()
{
    const int step = m_layout.Columns();
    // Goes to the first page of the next row: in two columns with ten pages, page 3 gives 3 - 1 +
    // 2 = 4.
    if (m_currentPage + step < PageCount())
        GoToPage(m_currentPage - m_currentPage % step + step);
}

void CPdfView::PreviousPage()
{
    const int step = m_layout.Columns();
    // Goes to the first page of the row before: in two columns page 5 gives 5 - 1 - 2 = 2. The
    // first row stays at 0.
    GoToPage(std::max(0, m_currentPage - m_currentPage % step - step));
}

void CPdfView::UpdateCurrentPage()
{
    int page = -1;
    if (PageCount() > 0) {
        const QRect visible = VisibleContent();
        QScrollBar *bar = verticalScrollBar();
        // At the very bottom the last visible page counts, as a short last page might never reach
        // the line a third of the way down that decides otherwise. The test for a maximum above 0
        // keeps a document that fits whole out of this case.
        if (bar->maximum() > 0 && bar->value() >= bar->maximum())
            page = m_layout.PagesIn(visible.top(), visible.bottom() + 1).second;
        else
            page = m_layout.PageAt(visible.top() + visible.height() / 3);
        if (page < 0)
            page = 0;
    }
    if (page != m_currentPage) {
        m_currentPage = page;
        emit SignalCurrentPageChanged(m_currentPage, PageCount());
    }
}

void CPdfView::ScheduleRequests()
{
    // A running timer is not restarted, so steady scrolling cannot keep putting the requests off.
    if (!m_requestTimer.isActive())
        m_requestTimer.start();
}

qint64 CPdfView::PageImageBytes(int page, double scale) const
{
    const QSizeF size = m_layout.PageSizePt(page);
    // Four bytes per pixel, with the pixels capped as in the worker's limit. A page of 612 x 792
    // points at scale 2 has 1224 x 1584 pixels and takes 7,755,264 bytes. The cap is applied as a
    // double, before the conversion to an integer.
    return qint64(std::min(double(CPageRenderThread::kMaxPagePixels), size.width() * size.height() * scale * scale)) * 4;
}

void CPdfView::SlotUpdateRequests()
{
    if (!m_thread)
        return;
    QVector<CPageRenderThread::Request> requests;
    QRect visible = VisibleContent();
    QPair<int, int> range = m_layout.PagesIn(visible.top(), visible.bottom() + 1);
    // Pages are drawn at their own size: the ones coming near are sized first.
    const int near = kPrefetchPages * m_layout.Columns();
    // Real sizes can move pages, so the visible range is worked out again. A hidden view reads
    // none.
    if (range.first >= 0 && m_cache.IsShown() && ReadSizesThrough(range.second + near)) {
        visible = VisibleContent();
        range = m_layout.PagesIn(visible.top(), visible.bottom() + 1);
    }
    if (range.first < 0 || !m_cache.IsShown()) {
        // With nothing to show, the pins are lifted and the empty list takes the place of what the
        // worker still had queued.
        m_cache.SetPinned({}, 0);
        m_thread->SetRequests(requests);
        return;
    }
    const double scale = RenderScale();
    const int key = ScaleKey();

    // Visible pages nearest the middle first, then the neighbours, those below first.
    QVector<int> pages;
    for (int i = range.first; i <= range.second; ++i)
        pages.append(i);
    // What is on screen stays, whatever the budget.
    m_cache.SetPinned(pages, key);
    const int middle = visible.center().y();
    // Stable, so pages at the same distance, such as the two of a row, stay in page order.
    std::stable_sort(pages.begin(), pages.end(), [&](int a, int b) {
        return std::abs(m_layout.PageRect(a).center().y() - middle) < std::abs(m_layout.PageRect(b).center().y() - middle);
    });
    qint64 wantedBytes = 0;
    for (int page : pages)
        wantedBytes += PageImageBytes(page, scale);
    // Neighbours only while they fit in the budget beside it: one the budget would take back
    // at once would be drawn again at every scroll.
    for (int i = 1; i <= near; ++i) {
        // With pages 4 to 6 visible the order is 7, 3, 8, 2. A neighbour too large for the budget
        // is passed over, and a smaller one after it may still be taken.
        for (int page : {range.second + i, range.first - i}) {
            if (page < 0 || page >= PageCount())
                continue;
            const qint64 bytes = PageImageBytes(page, scale);
            if (wantedBytes + bytes > m_cache.Budget())
                continue;
            wantedBytes += bytes;
            pages.append(page);
        }
    }

    for (int page : pages) {
        if (!m_cache.Contains(page, key))
            requests.append({page, key, scale, devicePixelRatioF()});
    }
    // Sent even when empty, which tells the worker that earlier wishes no longer hold.
    m_thread->SetRequests(requests);
}

void CPdfView::SlotPageRendered(int page, int scaleKey, const QImage &image)
{
    // Told before the checks below, so the receipt is given for an image that is then thrown away
    // too.
    if (m_thread)
        m_thread->Received(page, scaleKey);
    // A page of a zoom the view has left is of no more use, nor one that came after a hide.
    if (page < 0 || page >= PageCount() || scaleKey != ScaleKey() || !m_cache.IsShown())
        return;
    // The worker gave it its pixel ratio: nothing here copies the pixels.
    m_cache.Insert(page, scaleKey, image);
    viewport()->update(PageViewportRect(page).adjusted(-1, -1, 1, 1));
}

void CPdfView::RequestThumbnail(const QString &path, int maxSide)
{
    if (m_thread)
        m_thread->RequestThumbnail(path, maxSide);
}

void CPdfView::AbortRendering()
{
    if (m_thread)
        m_thread->AbortCurrent();
}

void CPdfView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), kBackground);
    // A skin's background rule on the view, drawn over the default.
    QStyleOption surround;
    surround.initFrom(this);
    surround.rect = viewport()->rect();
    style()->drawPrimitive(QStyle::PE_Widget, &surround, &painter, this);
    const QRect visible = VisibleContent();
    const QPair<int, int> range = m_layout.PagesIn(visible.top(), visible.bottom() + 1);
    if (range.first < 0)
        return;
    const QPoint offset = ContentOffset();
    const int key = ScaleKey();
    for (int page = range.first; page <= range.second; ++page) {
        const QRect rect = m_layout.PageRect(page).translated(offset);
        // The frame lies a pixel outside the page, so the test includes it.
        if (!rect.adjusted(-1, -1, 1, 1).intersects(event->rect()))
            continue;
        painter.setPen(kPageFrame);
        painter.setBrush(Qt::NoBrush);
        // A one pixel outline covers one pixel more than its rectangle's width. For a page on
        // columns 10 to 109 the lines fall on 9 and 110, clear of the page itself.
        painter.drawRect(rect.adjusted(-1, -1, 0, 0));
        const QImage image = m_cache.Find(page, key);
        if (!image.isNull()) {
            // Pixel for pixel: the page rectangle and the bitmap may differ by a rounding.
            painter.fillRect(rect, Qt::white);
            painter.save();
            painter.setClipRect(rect);
            painter.drawImage(rect.topLeft(), image);
            painter.restore();
            continue;
        }
        painter.fillRect(rect, Qt::white);
        // Another zoom of the page stands in, scaled roughly, until this one comes.
        const QImage other = m_cache.FindNearest(page, key);
        if (!other.isNull()) {
            painter.drawImage(rect, other);
        } else {
            painter.setPen(kPlaceholderText);
            painter.drawText(rect, Qt::AlignCenter, QString::number(page + 1));
        }
    }
    // Last, so the highlights lie over the page images.
    PaintFindHits(painter);
}

void CPdfView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In a fit mode a new viewport size means a new percentage; at a fixed zoom only the scroll
    // ranges change.
    if (m_mode != ZoomFixed)
        RelayoutKeepingPage(FitPercent(m_mode));
    else
        UpdateScrollBars();
    ScheduleRequests();
}

void CPdfView::RelayoutKeepingPage(double percent)
{
    // The current page keeps the share of it that was above the viewport's top edge.
    const int page = m_currentPage;
    const QRect before = m_layout.PageRect(page);
    const int top = verticalScrollBar()->value();
    const int slot = before.height() + CPageLayout::kGap;
    // The page and the gap above it count as one slot. With a gap of 10, a page at 1000 of height
    // 790 and the bar at 1190, the share is 200 / 800 = 0.25. If the page becomes 1590 high at
    // 2000, the bar goes to 1990 + 400 = 2390.
    const double share = std::clamp(double(top - (before.top() - CPageLayout::kGap)) / slot, 0.0, 1.0);
    const bool changed = std::abs(percent - m_percent) > 1e-9;
    m_percent = percent;
    m_layout.SetScale(m_percent / 100.0 * kPixelsPerPointAt100);
    UpdateScrollBars();
    if (page >= 0) {
        const QRect after = m_layout.PageRect(page);
        const int afterSlot = after.height() + CPageLayout::kGap;
        verticalScrollBar()->setValue(after.top() - CPageLayout::kGap + int(std::lround(share * afterSlot)));
        // Moving the bars runs UpdateCurrentPage, which may have chosen a neighbour; a resize must
        // not change the current page.
        if (m_currentPage != page) {
            m_currentPage = page;
            emit SignalCurrentPageChanged(m_currentPage, PageCount());
        }
    }
    viewport()->update();
    ScheduleRequests();
    if (changed)
        emit SignalZoomChanged(m_percent);
}

// Repaints instead of shifting the old pixels, as centring and the cached images are worked out
// anew in paintEvent. Every move of a bar passes here, so the current page and requests follow it.
void CPdfView::scrollContentsBy(int, int)
{
    viewport()->update();
    UpdateCurrentPage();
    ScheduleRequests();
}

void CPdfView::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        v->setValue(v->value() + v->pageStep());
        break;
    case Qt::Key_PageUp:
        v->setValue(v->value() - v->pageStep());
        break;
    case Qt::Key_Home:
        v->setValue(0);
        break;
    case Qt::Key_End:
        v->setValue(v->maximum());
        break;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        break;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        break;
    case Qt::Key_Right:
        // The arrow scrolls sideways while the content is wider than the viewport; otherwise, or
        // with Ctrl, it turns the page.
        if (h->maximum() > 0 && !ctrl)
            h->setValue(h->value() + h->singleStep());
        else
            NextPage();
        break;
    case Qt::Key_Left:
        if (h->maximum() > 0 && !ctrl)
            h->setValue(h->value() - h->singleStep());
        else
            PreviousPage();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Without Ctrl the key goes to the base class, which also decides whether the event is
        // accepted.
        if (!ctrl)
            return QAbstractScrollArea::keyPressEvent(event);
        ZoomIn();
        break;
    case Qt::Key_Minus:
        if (!ctrl)
            return QAbstractScrollArea::keyPressEvent(event);
        ZoomOut();
        break;
    case Qt::Key_0:
        if (!ctrl)
            return QAbstractScrollArea::keyPressEvent(event);
        SetZoom(100.0);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CPdfView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Touchpads send small steps: a zoom step per whole notch.
    m_wheelPending += event->angleDelta().y();
    const QPoint anchor = event->position().toPoint();
    // Deltas of 50, 50 and 50 add up to 150: one step, with 30 left for the next event. A delta of
    // -240 makes two steps down.
    while (std::abs(m_wheelPending) >= kWheelStep) {
        const bool up = m_wheelPending > 0;
        m_wheelPending += up ? -kWheelStep : kWheelStep;
        m_mode = ZoomFixed;
        ApplyZoom(NextZoomStep(m_percent, up), anchor);
    }
    event->accept();
}

void CPdfView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::ScreenChangeInternal) {
        // Another pixel ratio: the images of this one no longer match.
        m_cache.Clear();
        viewport()->update();
        ScheduleRequests();
    }
}

void CPdfView::SetFindHits(int page, const QVector<QRectF> &hits, const QVector<QRectF> &current)
{
    // A page outside the document becomes -1, which also empties both lists and so removes the
    // highlights.
    m_findPage = page >= 0 && page < PageCount() ? page : -1;
    m_findHits = m_findPage >= 0 ? hits : QVector<QRectF>();
    m_findCurrent = m_findPage >= 0 ? current : QVector<QRectF>();
    viewport()->update();
}

// Takes a rectangle in points from the page's top left corner. At scale 1.5 with the page at (40,
// -300), a corner at (100, 200) lands on (190, 0).
QRectF CPdfView::DeviceToViewport(int page, const QRectF &rect) const
{
    const QRect pageRect = PageViewportRect(page);
    if (pageRect.isNull())
        return QRectF();
    const double scale = m_layout.Scale();
    return QRectF(pageRect.topLeft() + rect.topLeft() * scale, rect.size() * scale);
}

int CPdfView::PageAtViewportPoint(const QPoint &point, QPointF *devicePoint) const
{
    const QPoint content = point - ContentOffset();
    const int first = m_layout.PageAt(content.y());
    const double scale = m_layout.Scale();
    // PageAt looks at the height alone, so the loop below still has to find the column.
    if (first < 0 || !(scale > 0.0))
        return -1;
    // The row's pages side by side.
    for (int page = first; page < std::min(PageCount(), first + m_layout.Columns()); ++page) {
        const QRect rect = m_layout.PageRect(page);
        if (!rect.contains(content))
            continue;
        if (devicePoint)
            *devicePoint = QPointF(content - rect.topLeft()) / scale;
        return page;
    }
    // Between or beside pages the answer is -1 and devicePoint is left as it was.
    return -1;
}

void CPdfView::ShowPageRect(int page, const QRectF &rect)
{
    if (page < 0 || page >= PageCount())
        return;
    ReadSizesThrough(page);
    if (page >= PageCount())
        return;
    const QRect pageRect = m_layout.PageRect(page);
    const double scale = m_layout.Scale();
    // Rounded outwards to whole pixels, so the visibility test covers the full rectangle.
    const QRect target = QRectF(pageRect.topLeft() + rect.topLeft() * scale, rect.size() * scale).toAlignedRect();
    const QRect visible = VisibleContent();
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    // A direction is scrolled only when the target sticks out of view there, and then the target
    // is centred; stepping through hits on one screen does not move the page.
    if (target.top() < visible.top() || target.bottom() > visible.bottom())
        v->setValue(target.center().y() - viewport()->height() / 2);
    if (target.left() < visible.left() || target.right() > visible.right())
        h->setValue(target.center().x() - viewport()->width() / 2);
    // The page shown is the one of the rectangle, also when the page above still fills the top.
    if (m_currentPage != page) {
        m_currentPage = page;
        emit SignalCurrentPageChanged(m_currentPage, PageCount());
    }
    ScheduleRequests();
}

void CPdfView::PaintFindHits(QPainter &painter)
{
    if (m_findPage < 0 || m_findPage >= PageCount())
        return;
    painter.save();
    // Keeps a rectangle that reaches past the page from colouring the surround or the next page.
    painter.setClipRect(PageViewportRect(m_findPage));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 200, 0, 90));
    for (const QRectF &rect : m_findHits)
        painter.drawRect(DeviceToViewport(m_findPage, rect));
    painter.setBrush(QColor(255, 120, 0, 130));
    // The current hit also gets an outline, and is drawn after the others so that it shows on top
    // of them.
    painter.setPen(QPen(QColor(230, 90, 0), 1));
    for (const QRectF &rect : m_findCurrent)
        painter.drawRect(DeviceToViewport(m_findPage, rect));
    painter.restore();
}

void CPdfView::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button ends a left click already begun.
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPos = event->pos();
    if (!m_pressed)
        return QAbstractScrollArea::mousePressEvent(event);
    // Taken, so that its release comes here too.
    event->accept();
}

void CPdfView::mouseReleaseEvent(QMouseEvent *event)
{
    // A click may wander up to the drag distance, counted as across plus down: 4 and 5 pixels make
    // 9.
    const bool click = m_pressed && event->button() == Qt::LeftButton
                       && (event->pos() - m_pressPos).manhattanLength() <= QApplication::startDragDistance();
    m_pressed = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
    if (!click)
        return;
    QPointF point;
    const int page = PageAtViewportPoint(event->pos(), &point);
    if (page >= 0)
        emit SignalPageClicked(page, point);
}

void CPdfView::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseMoveEvent(event);
    if (event->buttons() != Qt::NoButton)
        return;
    QPointF point;
    const int page = PageAtViewportPoint(event->pos(), &point);
    // Sent with page -1 when off the pages too, so a receiver learns that the mouse has left one.
    emit SignalPageHovered(page, point);
}

void CPdfView::GoToPageAt(int page, double deviceY)
{
    GoToPage(page);
    // GoToPage has clamped the page already; for a number out of range or a height that is not
    // finite, its position is kept.
    if (page < 0 || page >= PageCount() || !std::isfinite(deviceY))
        return;
    const QRect rect = m_layout.PageRect(page);
    const double y = std::clamp(deviceY, 0.0, m_layout.PageSizePt(page).height());
    // Puts the height at the viewport's top edge: 400 points at scale 1.5 in a page starting at
    // 3000 gives 3600.
    verticalScrollBar()->setValue(rect.top() + int(std::lround(y * m_layout.Scale())));
    if (m_currentPage != page) {
        m_currentPage = page;
        emit SignalCurrentPageChanged(m_currentPage, PageCount());
    }
}

void CPdfView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    m_cache.SetShown(true);
    ScheduleRequests();
}

void CPdfView::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    // Its images are the first to go when another view needs room; drawing stops now.
    m_cache.SetShown(false);
    // Unpinned as well, since pinned images stay whatever the budget.
    m_cache.SetPinned({}, 0);
    if (m_thread)
        m_thread->SetRequests({});
    ReleaseEngineCaches(0);
}

void CPdfView::ReleaseEngineCaches(int attempt)
{
    // The engine's decoded images and fonts of a hidden tab would stay outside every budget.
    // Tried again shortly while a drawing holds the engine; the tab may be shown by then.
    if (!m_engine || isVisible())
        return;
    // One hide makes at most kReleaseAttempts + 1 tries. The timer has the view as its context, so
    // a pending try is dropped when the view is destroyed.
    if (!m_engine->TryReleaseViewCaches() && attempt < kReleaseAttempts)
        QTimer::singleShot(kReleaseRetryMs, this, [this, attempt] { ReleaseEngineCaches(attempt + 1); });
}
