#pragma once

#include "TRPDFGlobal.h"

#include "CPageCache.h"
#include "CPageLayout.h"

#include <QAbstractScrollArea>
#include <QTimer>
#include <QVector>

class QPainter;

class CPageRenderThread;
class FolvaneEngine;

// The pages of one document, continuously scrolled, rendered off the GUI thread.
// Layout comes from the facade's cached page sizes, so opening costs nothing per page;
// only pages in or near the viewport are asked for, and a page not rendered yet shows
// a placeholder (or a rendering of another zoom, scaled) until its image arrives. The images
// count against the process's one page-image budget; a hidden view asks for nothing, and its
// images are the first the budget takes back.
class TRPDF_EXPORT CPdfView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Zoom codes, as the recent entries store them; a positive zoom is a percentage.
    enum ZoomMode
    {
        ZoomFixed = 0,
        ZoomFitPage = -1,
        ZoomFitWidth = -2,
        ZoomFitHeight = -3,
    };
    static constexpr double kMinZoom = 10.0;
    static constexpr double kMaxZoom = 400.0;
    // 100 % shows a page at its size on a 96 dpi screen.
    static constexpr double kPixelsPerPointAt100 = 96.0 / 72.0;
    // Pages rendered beyond the viewport on each side.
    static constexpr int kPrefetchPages = 2;
    // Sizes read ahead of the pages that come near, once the sizes read at opening run out.
    static constexpr int kSizesReadAhead = 64;

    explicit CPdfView(QWidget *parent = nullptr);
    ~CPdfView() override;

    // The engine must outlive the view, or SetEngine(nullptr) must come first.
    void SetEngine(FolvaneEngine *engine);
    FolvaneEngine *Engine() const { return m_engine; }
    // Sizes changed in the engine (page edits): lay out again and render anew.
    void ReloadPages();
    // The content of these pages changed, not their sizes: only they are drawn again, the
    // others keep their images. Pages outside the document are passed over.
    void RedrawPages(const QVector<int> &pages);

    int PageCount() const { return m_layout.PageCount(); }
    // Pages laid out at their own size; the later ones have the size of most known pages
    // until they come near.
    int KnownSizeCount() const { return m_sizesKnown; }
    int CurrentPage() const { return m_currentPage; }
    void GoToPage(int page);
    void NextPage();
    void PreviousPage();

    // A percentage, or a ZoomMode fit code.
    void SetZoom(double zoom);
    void ZoomIn();
    void ZoomOut();
    // The zoom as stored: the fit code while fitting, else the percentage.
    double ZoomValue() const;
    double ZoomPercent() const { return m_percent; }
    // Bitmap pixels per point at the current zoom (device pixels).
    double RenderScale() const;

    // 0 and 1 one page per row, 2 and 3 two pages per row.
    void SetDisplayMode(int mode);
    int DisplayMode() const { return m_displayMode; }

    // The viewport rectangle of a page, in viewport coordinates.
    QRect PageViewportRect(int page) const;
    bool IsPageRendered(int page) const;
    CPageRenderThread *RenderThread() const { return m_thread; }
    const CPageCache &Cache() const { return m_cache; }

    // Writes the first page's thumbnail in the background; SignalThumbnailDone follows.
    void RequestThumbnail(const QString &path, int maxSide);
    // Stops a rendering in progress so that a GUI-thread engine call gets the lock soon.
    void AbortRendering();

    static double NextZoomStep(double percent, bool up);

    // Find hits drawn over one page (device space), the current one marked; page -1 draws none.
    void SetFindHits(int page, const QVector<QRectF> &hits, const QVector<QRectF> &current);
    int FindHitsPage() const { return m_findPage; }
    // Scrolls the least that shows the rectangle of a page (device space), centred when it moves.
    void ShowPageRect(int page, const QRectF &rect);
    // Device-space point of a page under a viewport point; -1 when no page is there.
    int PageAtViewportPoint(const QPoint &point, QPointF *devicePoint) const;
    QRectF DeviceToViewport(int page, const QRectF &rect) const;
    // Goes to a page with a device-space height of it at the viewport's top edge.
    void GoToPageAt(int page, double deviceY);

signals:
    void SignalCurrentPageChanged(int page, int count);
    void SignalZoomChanged(double percent);
    void SignalThumbnailDone(bool written);
    // A left click (no drag) on a page, at a device-space point of it.
    void SignalPageClicked(int page, const QPointF &point);
    // The mouse moved over a page (page -1: off the pages), with no button held.
    void SignalPageHovered(int page, const QPointF &point);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void SlotPageRendered(int page, int scaleKey, const QImage &image);
    void SlotUpdateRequests();

private:
    void ApplyZoom(double percent, const QPoint &anchor);
    // Reads the sizes up to the page (and some beyond) and lays out again, the page at the
    // top staying where it is; false when nothing changed.
    bool ReadSizesThrough(int page);
    void RelayoutKeepingPage(double percent);
    double FitPercent(ZoomMode mode) const;
    void UpdateScrollBars();
    void UpdateCurrentPage();
    void ScheduleRequests();
    QPoint ContentOffset() const;
    int ScaleKey() const;
    QRect VisibleContent() const;
    void PaintFindHits(QPainter &painter);
    qint64 PageImageBytes(int page, double scale) const;
    void ReleaseEngineCaches(int attempt);
    static constexpr int kReleaseAttempts = 20;
    static constexpr int kReleaseRetryMs = 50;

    FolvaneEngine *m_engine = nullptr;
    CPageRenderThread *m_thread = nullptr;
    CPageLayout m_layout;
    CPageCache m_cache;
    QTimer m_requestTimer;
    ZoomMode m_mode = ZoomFitWidth;
    double m_percent = 100.0;
    int m_displayMode = 1;
    int m_currentPage = -1;
    int m_sizesKnown = 0;
    int m_wheelPending = 0;
    int m_findPage = -1;
    QVector<QRectF> m_findHits;
    QVector<QRectF> m_findCurrent;
    QPoint m_pressPos;
    bool m_pressed = false;
};
