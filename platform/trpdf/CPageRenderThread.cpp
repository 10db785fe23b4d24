#include "CPageRenderThread.h"

#include <FolvaneEngine.h>

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>

#include <cmath>

namespace {
// What the engine's render callback sees: the record first, our flag after it.
struct StopClient
{
    FOLVANE_RENDER_CLIENT_s base;
    const std::atomic<bool> *abort;
};

int32_t NeedToStop(FOLVANE_RENDER_CLIENT_s *client)
{
    const auto *self = reinterpret_cast<StopClient *>(client);
    return self->abort && self->abort->load(std::memory_order_relaxed) ? 1 : 0;
}

// A bitmap is its own record, apart from the document: it may go on any thread.
void DestroyBitmap(void *bitmap)
{
    FOLVANE_DestroyBitmap(static_cast<folvane_bitmap>(bitmap));
}
} // namespace

CPageRenderThread::CPageRenderThread(FolvaneEngine *engine, QObject *parent)
    : QThread(parent)
    , m_engine(engine)
{
}

CPageRenderThread::~CPageRenderThread()
{
    Stop();
}

void CPageRenderThread::SetRequests(const QVector<Request> &requests)
{
    QMutexLocker lock(&m_mutex);
    m_queue = requests;
    // Drawn and on its way to the view, which did not have it yet when it made the list.
    for (int i = m_queue.size(); i-- > 0;) {
        if (m_sent.contains(qMakePair(m_queue[i].page, m_queue[i].scaleKey)))
            m_queue.remove(i);
    }
    if (m_current.page >= 0) {
        int index = -1;
        for (int i = 0; i < m_queue.size() && index < 0; ++i)
            if (m_queue[i].page == m_current.page && m_queue[i].scaleKey == m_current.scaleKey)
                index = i;
        if (index >= 0) {
            // Being drawn already: not twice.
            m_queue.remove(index);
        } else {
            m_abort = true;
            m_requeue = false;
        }
    }
    m_wake.wakeOne();
}

void CPageRenderThread::Received(int page, int scaleKey)
{
    QMutexLocker lock(&m_mutex);
    const int index = m_sent.indexOf(qMakePair(page, scaleKey));
    if (index >= 0)
        m_sent.remove(index);
}

void CPageRenderThread::RequestThumbnail(const QString &path, int maxSide)
{
    QMutexLocker lock(&m_mutex);
    m_thumbPath = path;
    m_thumbSide = maxSide;
    m_thumbPending = true;
    m_wake.wakeOne();
}

void CPageRenderThread::AbortCurrent()
{
    QMutexLocker lock(&m_mutex);
    // The page is still wanted: it is drawn again once the caller has had the engine.
    m_requeue = m_current.page >= 0;
    m_abort = true;
}

void CPageRenderThread::Stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_abort = true;
        m_wake.wakeOne();
    }
    wait();
}

QImage CPageRenderThread::RenderPage(FolvaneEngine *engine, int page, double scale, const std::atomic<bool> *abort)
{
    if (!engine || page < 0 || page >= engine->GetPageCount() || !(scale > 0.0))
        return QImage();
    const FOLVANE_SIZE_s size = engine->GetPageSize(page);
    const double pixels = double(size.width) * size.height * scale * scale;
    if (pixels > double(kMaxPagePixels))
        scale *= std::sqrt(double(kMaxPagePixels) / pixels);

    StopClient client{{&NeedToStop}, abort};
    BitmapHolder bitmap = engine->RenderPageBitmap(page, FOLVANE_BITMAP_FORMAT(5), float(scale), 0, nullptr, 0,
                                                   &client.base);
    folvane_bitmap handle = bitmap.Get();
    if (!handle || (abort && abort->load()))
        return QImage();
    const int width = FOLVANE_GetBitmapWidth(handle);
    const int height = FOLVANE_GetBitmapHeight(handle);
    const int stride = FOLVANE_GetBitmapStride(handle);
    auto *data = static_cast<uchar *>(FOLVANE_GetBitmapData(handle));
    if (!data || width <= 0 || height <= 0 || FOLVANE_GetBitmapFormat(handle) != 5
        || qint64(stride) < qint64(width) * 4 || qint64(stride) * height > FOLVANE_GetBitmapDataSize(handle))
        return QImage();
    // BGRA in memory is Qt's ARGB32 on little-endian machines, and the engine's pixels are
    // premultiplied as the library draws them. The image takes the bitmap over rather than
    // copying a page of pixels: the bitmap is freed with the image's last copy.
    QImage image(data, width, height, stride, QImage::Format_ARGB32_Premultiplied, &DestroyBitmap, handle);
    if (image.isNull())
        return QImage();
    bitmap.Release();
    return image;
}

void CPageRenderThread::run()
{
    for (;;) {
        Request request;
        bool thumbOnly = false;
        {
            QMutexLocker lock(&m_mutex);
            while (!m_stop && m_queue.isEmpty() && !m_thumbPending)
                m_wake.wait(&m_mutex);
            if (m_stop)
                return;
            if (!m_queue.isEmpty()) {
                request = m_queue.takeFirst();
            } else {
                thumbOnly = true;
            }
            m_current = request;
            m_abort = false;
            m_requeue = false;
        }

        if (thumbOnly) {
            QImage first;
            double scale = 0.0;
            const FOLVANE_SIZE_s size = m_engine->GetPageCount() > 0 ? m_engine->GetPageSize(0) : FOLVANE_SIZE_s{0, 0};
            if (size.width > 0 && size.height > 0)
                scale = double(m_thumbSide) / std::max(size.width, size.height);
            first = RenderPage(m_engine, 0, scale, &m_abort);
            if (!first.isNull() || !m_abort) {
                const bool written = WriteThumbnail(first);
                emit SignalThumbnailDone(written);
            }
            continue;
        }

        QImage image = RenderPage(m_engine, request.page, request.scale, &m_abort);
        image.setDevicePixelRatio(request.pixelRatio);
        bool thumbFromPage = false;
        bool yield = false;
        {
            QMutexLocker lock(&m_mutex);
            m_current = Request();
            // A first page drawn smaller than the thumbnail waits for one of its own.
            thumbFromPage = m_thumbPending && request.page == 0 && !image.isNull()
                            && std::max(image.width(), image.height()) >= m_thumbSide;
            if (!image.isNull()) {
                if (m_sent.size() >= kMaxSent)
                    m_sent.removeFirst();
                m_sent.append(qMakePair(request.page, request.scaleKey));
            }
            if (image.isNull() && m_requeue) {
                m_queue.prepend(request);
                yield = true;
            }
            m_requeue = false;
        }
        if (yield) {
            // Leave the engine's lock to the GUI thread's call that asked for it.
            msleep(20);
            continue;
        }
        if (image.isNull())
            continue;
        ++m_rendered;
        emit SignalPageRendered(request.page, request.scaleKey, image);
        if (thumbFromPage)
            emit SignalThumbnailDone(WriteThumbnail(image));
    }
}

bool CPageRenderThread::WriteThumbnail(const QImage &firstPage)
{
    QString path;
    int side = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_thumbPending)
            return false;
        m_thumbPending = false;
        path = m_thumbPath;
        side = m_thumbSide;
    }
    if (path.isEmpty() || firstPage.isNull())
        return false;
    QImage thumb = firstPage;
    if (thumb.width() > side || thumb.height() > side)
        thumb = thumb.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Written whole or not at all: the recents list may read it at any time.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !thumb.save(&file, "PNG"))
        return false;
    return file.commit();
}
