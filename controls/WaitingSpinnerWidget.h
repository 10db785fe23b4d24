/*
 * Declares a spinner widget whose look and speed are set through plain properties and whose
 * animation runs between start() and stop(). It either lies inside its parent or forms a frameless
 * dialog, depending on the constructor. A private timer drives rotate(), which moves
 * m_currentCounter, and painting derives the colour of every line from that counter.
 */
#pragma once

#include "TRControlGlobal.h"

#include <QColor>
#include <QWidget>

class QTimer;

// Busy indicator: a ring of rounded lines, one opaque and the others fading
// behind it, rotating step by step.
class TRCONTROL_EXPORT WaitingSpinnerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WaitingSpinnerWidget(QWidget *parent = nullptr, bool centerOnParent = true,
                                  bool disableParentWhenSpinning = true);
    // This form makes a top-level dialog with the given modality and a translucent background,
    // where the other makes an ordinary child.
    explicit WaitingSpinnerWidget(Qt::WindowModality modality, QWidget *parent = nullptr,
                                  bool centerOnParent = true, bool disableParentWhenSpinning = true);

    void setColor(QColor color);
    void setRoundness(double roundness);
    void setMinimumTrailOpacity(double minimumTrailOpacity);
    void setTrailFadePercentage(double trail);
    void setRevolutionsPerSecond(double revolutionsPerSecond);
    void setNumberOfLines(int lines);
    void setLineLength(int length);
    void setLineWidth(int width);
    void setInnerRadius(int radius);

    QColor color() const;
    double roundness() const;
    double minimumTrailOpacity() const;
    double trailFadePercentage() const;
    double revolutionsPersSecond() const;
    int numberOfLines() const;
    int lineLength() const;
    int lineWidth() const;
    int innerRadius() const;
    bool isSpinning() const;

public slots:
    void start();
    void stop();

protected:
    void paintEvent(QPaintEvent *event) override;

    // Steps from line `current` forward to line `primary`, from 0 to totalNrOfLines - 1 when both
    // are valid indexes.
    static int lineCountDistanceFromPrimary(int current, int primary, int totalNrOfLines);
    // Colour of a line by its distance: the full colour at 0, then a linear fade down to the
    // minimum opacity.
    static QColor currentLineColor(int distance, int totalNrOfLines, double trailFadePerc,
                                   double minOpacity, QColor color);
    int currentCounter() const;

private slots:
    void rotate();

private:
    void initialize();
    void updateSize();
    void updateTimer();
    void updatePosition();

    QColor m_color;
    double m_roundness = 100.0;
    // A percentage, divided by 100 and limited to 0 to 1 when a line is coloured.
    double m_minimumTrailOpacity = 3.141592653589793;
    // Share of the ring, in percent, over which the lines fade.
    double m_trailFadePercentage = 80.0;
    double m_revolutionsPerSecond = 1.5707963267948966;
    int m_numberOfLines = 20;
    int m_lineLength = 10;
    int m_lineWidth = 2;
    int m_innerRadius = 10;
    QTimer *m_timer = nullptr;
    bool m_centerOnParent = true;
    bool m_disableParentWhenSpinning = true;
    // Index of the leading line, kept below m_numberOfLines.
    int m_currentCounter = 0;
    bool m_isSpinning = false;
};
