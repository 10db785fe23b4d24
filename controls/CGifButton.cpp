/*
 * Switches a push button between its normal text and a busy state made of a text label and an
 * animated label. SetButtonText() keeps the text in m_text, StartAnimation() moves it to the label
 * and StopAnimation() gives it back to the button.
 */
#include "CGifButton.h"

#include "CGifLabel.h"

#include <QGraphicsColorizeEffect>
#include <QHBoxLayout>
#include <QLabel>

namespace {
// The busy button always plays this many frames, whatever gifStep says.
constexpr int kButtonFrames = 12;
} // namespace

CGifButton::CGifButton(QWidget *parent)
    : QPushButton(parent)
{
    InitView();
}

void CGifButton::InitView()
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);

    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("label_text"));

    m_gif = new CGifLabel(this);
    m_gif->setAttribute(Qt::WA_StyledBackground, false);
    m_gif->setFixedSize(16, 16);
    // Tints the frames white, whatever their own colours.
    auto *colorize = new QGraphicsColorizeEffect(m_gif);
    colorize->setColor(Qt::white);
    m_gif->setGraphicsEffect(colorize);

    layout->addStretch();
    layout->addWidget(m_textLabel);
    layout->addWidget(m_gif);
    layout->addStretch();

    m_textLabel->hide();
    m_gif->hide();
}

void CGifButton::SetButtonText(const QString &text)
{
    m_text = text;
    setText(text);
}

void CGifButton::StartAnimation()
{
    // Emptied so that the button does not draw its text beneath the label; m_text is what
    // StopAnimation() restores, so text set by setText() alone is lost here.
    setText(QString());
    setEnabled(false);
    m_textLabel->setText(m_text);
    m_textLabel->show();
    m_gif->show();
    // Path and frame count go in before start(); an empty path makes the label use its own gifPath
    // property.
    m_gif->SetGif(m_gifPath, kButtonFrames);
    m_gif->start();
}

// Enables the button in any case, even if it was disabled before StartAnimation().
void CGifButton::StopAnimation()
{
    setEnabled(true);
    m_textLabel->hide();
    m_gif->hide();
    m_gif->stop();
    setText(m_text);
}
