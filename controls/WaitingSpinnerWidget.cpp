/*
 * Draws a ring of rounded lines and turns it by moving the index of the leading line at each timer
 * tick. start() shows the widget and runs the timer, rotate() advances m_currentCounter and asks
 * for a repaint, and paintEvent() colours each line by its distance behind that index. Setters
 * that change the geometry go through updateSize(), and those that change the pace go through
 * updateTimer(). When so configured, the parent is disabled from start() to stop().
 */
#include "WaitingSpinnerWidget.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

WaitingSpinnerWidget::WaitingSpinnerWidget(QWidget *parent, bool centerOnParent,
                                           bool disableParentWhenSpinning)
    : QWidget(parent)
    , m_centerOnParent(centerOnParent)
    , m_disableParentWhenSpinning(disableParentWhenSpinning)
{
    initialize();
}

WaitingSpinnerWidget::WaitingSpinnerWidget(Qt::WindowModality modality, QWidget *parent,
                                           bool centerOnParent, bool disableParentWhenSpinning)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_centerOnParent(centerOnParent)
    , m_disableParentWhenSpinning(disableParentWhenSpinning)
{
    // The shared defaults come first; what follows applies only to a spinner that is a window of
    // its own.
    initialize();
    setWindowModality(modality);
    setAttribute(Qt::WA_TranslucentBackground);
}

void WaitingSpinnerWidget::initialize()
{
    m_color = Qt::black;
    m_roundness = 100.0;
    m_minimumTrailOpacity = 3.141592653589793;
    m_trailFadePercentage = 80.0;
    m_revolutionsPerSecond = 1.5707963267948966;
    m_numberOfLines = 20;
    m_lineLength = 10;
    m_lineWidth = 2;
    m_innerRadius = 10;
    m_currentCounter = 0;
    m_isSpinning = false;

    // The timer must exist before updateTimer() sets its interval. It is a child of the widget and
    // is destroyed with it.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &WaitingSpinnerWidget::rotate);
    updateSize();
    updateTimer();
    // Hidden until start(), so that creating the spinner inside a visible parent does not show it.
    hide();
}

void WaitingSpinnerWidget::paintEvent(QPaintEvent *)
{
    // Centring again at each paint lets a running spinner follow a parent that has been resized.
    updatePosition();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_currentCounter >= m_numberOfLines)
        m_currentCounter = 0;
    painter.setPen(Qt::NoPen);

    // The same sum that updateSize() doubles: with radius 10 and length 10 the centre is at 20 in
    // a 40 px square.
    const int centre = m_innerRadius + m_lineLength;
    for (int i = 0; i < m_numberOfLines; ++i) {
        painter.save();
        painter.translate(centre, centre);
        painter.rotate(static_cast<qreal>(i * 360) / m_numberOfLines);
        painter.translate(m_innerRadius, 0);
        const int distance = lineCountDistanceFromPrimary(i, m_currentCounter, m_numberOfLines);
        const QColor color =
            currentLineColor(distance, m_numberOfLines, m_trailFadePercentage, m_minimumTrailOpacity, m_color);
        painter.setBrush(QBrush(color));
        // Relative size makes the roundness a percentage of half the rectangle's sides, so 100
        // gives fully rounded ends at any line size.
        painter.drawRoundedRect(QRect(0, -(m_lineWidth / 2), m_lineLength, m_lineWidth), m_roundness,
                                m_roundness, Qt::RelativeSize);
        painter.restore();
    }
}

void WaitingSpinnerWidget::start()
{
    updatePosition();
    m_isSpinning = true;
    show();
    if (parentWidget() && m_disableParentWhenSpinning)
        parentWidget()->setEnabled(false);
    if (!m_timer->isActive()) {
        m_timer->start();
        m_currentCounter = 0;
    }
}

void WaitingSpinnerWidget::stop()
{
    m_isSpinning = false;
    hide();
    if (parentWidget() && m_disableParentWhenSpinning)
        parentWidget()->setEnabled(true);
    if (m_timer->isActive()) {
        m_timer->stop();
        m_currentCounter = 0;
    }
}

void WaitingSpinnerWidget::setColor(QColor color)
{
    m_color = color;
}

void WaitingSpinnerWidget::setRoundness(double roundness)
{
    // Clamped to 0 to 100, the range of the relative radius that paintEvent() passes on.
    m_roundness = std::max(0.0, std::min(100.0, roundness));
}

void WaitingSpinnerWidget::setMinimumTrailOpacity(double minimumTrailOpacity)
{
    m_minimumTrailOpacity = minimumTrailOpacity;
}

void WaitingSpinnerWidget::setTrailFadePercentage(double trail)
{
    m_trailFadePercentage = trail;
}

void WaitingSpinnerWidget::setRevolutionsPerSecond(double revolutionsPerSecond)
{
    m_revolutionsPerSecond = revolutionsPerSecond;
    updateTimer();
}

void WaitingSpinnerWidget::setNumberOfLines(int lines)
{
    m_numberOfLines = lines;
    // The old index may lie beyond a smaller ring, so the ring starts over. The interval depends
    // on the line count too and is worked out again to keep the speed of revolution.
    m_currentCounter = 0;
    updateTimer();
}

void WaitingSpinnerWidget::setLineLength(int length)
{
    m_lineLength = length;
    updateSize();
}

void WaitingSpinnerWidget::setLineWidth(int width)
{
    m_lineWidth = width;
    updateSize();
}

void WaitingSpinnerWidget::setInnerRadius(int radius)
{
    m_innerRadius = radius;
    updateSize();
}

QColor WaitingSpinnerWidget::color() const
{
    return m_color;
}

double WaitingSpinnerWidget::roundness() const
{
    return m_roundness;
}

double WaitingSpinnerWidget::minimumTrailOpacity() const
{
    return m_minimumTrailOpacity;
}

double WaitingSpinnerWidget::trailFadePercentage() const
{
    return m_trailFadePercentage;
}

double WaitingSpinnerWidget::revolutionsPersSecond() const
{
    return m_revolutionsPerSecond;
}

int WaitingSpinnerWidget::numberOfLines() const
{
    return m_numberOfLines;
}

int WaitingSpinnerWidget::lineLength() const
{
    return m_lineLength;
}

int WaitingSpinnerWidget::lineWidth() const
{
    return m_lineWidth;
}

int WaitingSpinnerWidget::innerRadius() const
{
    return m_innerRadius;
}

bool WaitingSpinnerWidget::isSpinning() const
{
    return m_isSpinning;
}

int WaitingSpinnerWidget::currentCounter() const
{
    return m_currentCounter;
}

void WaitingSpinnerWidget::rotate()
{
    // Wraps after the last line, keeping the index below the line count that the distance
    // calculation relies on.
    ++m_currentCounter;
    if (m_currentCounter >= m_numberOfLines)
        m_currentCounter = 0;
    update();
}

void WaitingSpinnerWidget::updateSize()
{
    const int size = (m_innerRadius + m_lineLength) * 2;
    setFixedSize(size, size);
}

void WaitingSpinnerWidget::updateTimer()
{
    // No lines or no speed would divide by zero; such a spinner ticks as slowly as a timer can.
    const double interval = 1000.0 / (m_numberOfLines * m_revolutionsPerSecond);
    // One tick moves the ring by one line. With 20 lines at about 1.571 revolutions per second the
    // interval is 1000 / 31.4 = 31.8, cut to 31 ms. Negative, infinite and too large results keep
    // the slowest interval.
    int msec = INT_MAX;
    if (std::isfinite(interval) && interval >= 0.0 && interval < static_cast<double>(INT_MAX))
        msec = static_cast<int>(interval);
    m_timer->setInterval(msec);
}

void WaitingSpinnerWidget::updatePosition()
{
    QWidget *parent = parentWidget();
    if (parent && m_centerOnParent)
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
}

int WaitingSpinnerWidget::lineCountDistanceFromPrimary(int current, int primary, int totalNrOfLines)
{
    int distance = primary - current;
    if (distance < 0)
        distance += totalNrOfLines;
    return distance;
}

QColor WaitingSpinnerWidget::currentLineColor(int distance, int totalNrOfLines, double trailFadePerc,
                                              double minOpacity, QColor color)
{
    if (distance == 0)
        return color;
    const double minAlpha = std::max(0.0, std::min(1.0, minOpacity / 100.0));
    // The fade covers at most the whole ring; a wild percentage (or line count) must not
    // overflow the int it becomes.
    const double fade = std::isnan(trailFadePerc) ? 0.0 : std::max(0.0, std::min(100.0, trailFadePerc));
    const double span = std::max(0.0, totalNrOfLines - 1.0);
    // With 20 lines and a fade of 80 this is 19 * 80 / 100 = 15.2, rounded up to 16: distances 1
    // to 16 fade, and 17 to 19 get the minimum opacity.
    const int threshold = static_cast<int>(std::ceil(span * fade / 100.0));
    if (distance > threshold) {
        color.setAlphaF(minAlpha);
    } else {
        const double alpha = color.alphaF();
        // Dividing by threshold + 1 keeps the last fading line just above the minimum and the
        // divisor above zero, even with no fade at all.
        const double gradient = (alpha - minAlpha) / (threshold + 1);
        const double result = alpha - gradient * distance;
        color.setAlphaF(std::max(0.0, std::min(1.0, result)));
    }
    return color;
}
