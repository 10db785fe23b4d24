/*
 * Plays numbered image files by giving the label a new style sheet on each timer tick. start()
 * rewinds to frame 1 and stop() leaves the last frame showing.
 */
#include "CGifLabel.h"

#include <QTimer>

CGifLabel::CGifLabel(QWidget *parent)
    : QLabel(parent)
{
}

CGifLabel::~CGifLabel()
{
    stop();
}

// A non-empty folder takes precedence over the gifPath property, while the frame count overwrites
// gifStep itself.
void CGifLabel::SetGif(const QString &folder, int frames)
{
    m_setGifPath = folder;
    m_gifStep = frames;
}

void CGifLabel::start()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &CGifLabel::slotTimeOut);
    }
    if (m_timer->isActive())
        m_timer->stop();
    m_frame = 1;
    // The first image appears after one interval of 84 ms; 12 frames take 1008 ms a round.
    m_timer->start(kFrameInterval);
}

void CGifLabel::stop()
{
    if (m_timer && m_timer->isActive())
        m_timer->stop();
}

bool CGifLabel::isRunning() const
{
    return m_timer && m_timer->isActive();
}

void CGifLabel::slotTimeOut()
{
    const QString &folder = m_setGifPath.isEmpty() ? m_gifPath : m_setGifPath;
    // The folder must end with a separator, as the name is simply appended: frame 3 gives
    // "loading_03.png".
    const QString file = folder + QStringLiteral("loading_%1.png").arg(m_frame, 2, 10, QLatin1Char('0'));
    setStyleSheet(QStringLiteral("QLabel{border-image:url(%1);}").arg(file));
    ++m_frame;
    // With 12 frames, 12 becomes 13 and wraps to 1; a count of 0 or less keeps showing frame 1.
    if (m_frame > m_gifStep)
        m_frame = 1;
}
