#pragma once

#include "TRPDFGlobal.h"

#include <QImage>
#include <QMutex>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include <atomic>

class FolvaneEngine;

// Renders pages off the GUI thread through the document's own facade, which is made
// thread-safe: the GUI thread lays out from cached sizes and takes the facade's lock
// only for edits and saves. The queue holds what the view wants now, best first; a new
// list replaces it, and a page being drawn that the new list no longer wants is
// stopped and dropped, so a fast scroll never waits for pages it left behind.
class TRPDF_EXPORT CPageRenderThread : public QThread
{
    Q_OBJECT
public:
    struct Request
    {
        int page = -1;
        int scaleKey = 0; // the cache key of the scale
        double scale = 1.0; // bitmap pixels per point
        double pixelRatio = 1.0; // of the screen the image is shown on
    };

    // More pixels than this per page render at a lower scale.
    static constexpr qint64 kMaxPagePixels = 24ll * 1024 * 1024;

    explicit CPageRenderThread(FolvaneEngine *engine, QObject *parent = nullptr);
    ~CPageRenderThread() override;

    void SetRequests(const QVector<Request> &requests);
    // The receiver of SignalPageRendered has the page: a list asked for before the image
    // reached it may hold the page again, and the page is not drawn twice for that.
    void Received(int page, int scaleKey);
    // Writes a PNG of the first page, at most maxSide pixels long, to path once.
    void RequestThumbnail(const QString &path, int maxSide);
    // Stops the page being drawn, for a GUI-thread call that needs the facade soon.
    void AbortCurrent();
    void Stop();
    // Pages drawn to the end since the start, stopped ones not counted.
    int RenderedCount() const { return m_rendered.load(); }

    // One page as an image, or a null image when it fails or abort turns true.
    static QImage RenderPage(FolvaneEngine *engine, int page, double scale, const std::atomic<bool> *abort);

signals:
    void SignalPageRendered(int page, int scaleKey, const QImage &image);
    void SignalThumbnailDone(bool written);

protected:
    void run() override;

private:
    bool WriteThumbnail(const QImage &firstPage);

    FolvaneEngine *m_engine;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QVector<Request> m_queue;
    Request m_current;
    // Pages handed over whose receipt has not been told, oldest first (a receiver that never
    // tells loses only the last few).
    QVector<QPair<int, int>> m_sent;
    static constexpr int kMaxSent = 64;
    bool m_stop = false;
    QString m_thumbPath;
    int m_thumbSide = 0;
    bool m_thumbPending = false;
    bool m_requeue = false;
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_rendered{0};
};
