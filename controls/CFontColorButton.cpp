/*
 * Overlays a push button with two labels, a drop-down marker and a colour bar, and recolours the
 * bar through its style sheet.
 */
#include "CFontColorButton.h"

#include <QLabel>

CFontColorButton::CFontColorButton(QWidget *parent)
    : QPushButton(parent)
{
    InitView(this);
}

// No layout is used: the marker ends at x 36 and the bar at y 21, so the button must be at least
// 37 by 22 pixels to show both.
void CFontColorButton::InitView(QWidget *parent)
{
    auto *menuDown = new QLabel(parent);
    menuDown->setObjectName(QStringLiteral("label_menudown"));
    menuDown->setFixedSize(12, 12);
    menuDown->move(25, 6);

    m_colorBar = new QLabel(parent);
    m_colorBar->setObjectName(QStringLiteral("label_a"));
    m_colorBar->setFixedSize(16, 5);
    m_colorBar->move(4, 17);
}

void CFontColorButton::SetFontColor(const QColor &color)
{
    if (m_colorBar) {
        // The selector must match the bar's object name. Red gives "QLabel#label_a{border-radius:
        // 1px;background: #ff0000;}"; name() leaves out alpha, which only m_fontColor keeps.
        m_colorBar->setStyleSheet(QStringLiteral("QLabel%1{border-radius: 1px;background: %2;}")
                                      .arg(QStringLiteral("#label_a"), color.name()));
    }
    m_fontColor = color;
}

QColor CFontColorButton::GetFontColor() const
{
    return m_fontColor;
}
