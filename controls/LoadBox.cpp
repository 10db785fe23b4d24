/*
 * Ties the animation to a one-shot timer: StartLoad() starts both, StopLoad() stops both, and if
 * the timer runs out first, the box hides and stops itself. Showing the box is left to the caller.
 */
#include "LoadBox.h"

#include "CGifLabel.h"

#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

LoadBox::LoadBox(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    InitView();
}

void LoadBox::InitView()
{
    auto *layout = new QVBoxLayout(this);
    m_gif = new CGifLabel(this);
    m_gif->setFixedSize(32, 32);
    layout->addWidget(m_gif, 0, Qt::AlignHCenter);
}

void LoadBox::StartLoad(bool mask)
{
    if (mask) {
        setObjectName(QStringLiteral("mask_margin"));
        // The style sheet selects on the new name only after a re-polish.
        style()->unpolish(this);
        style()->polish(this);
        update();
    }
    m_gif->start();
    // Made once, so repeated starts do not add further connections.
    if (!m_safetyTimer) {
        m_safetyTimer = new QTimer(this);
        connect(m_safetyTimer, &QTimer::timeout, this, [this]() {
            hide();
            StopLoad();
        });
    }
    // A new start gives the load the full time again.
    if (m_safetyTimer->isActive())
        m_safetyTimer->stop();
    m_safetyTimer->setSingleShot(true);
    m_safetyTimer->start(kSafetyTimeout);
}

void LoadBox::StopLoad()
{
    m_gif->stop();
    // No timer exists before the first StartLoad().
    if (m_safetyTimer)
        m_safetyTimer->stop();
}

void LoadBox::AdjustParentSize()
{
    if (isVisible() && parentWidget())
        resize(parentWidget()->size());
}
