/*
 * Shows a message in a frame that sizes itself to it, fades it in and hides it again by a timer.
 * SetErrText() measures the text against the maximum width to choose between one line and
 * wrapping, so set that width first. ShowAnimation() handles only the showing and the timing.
 */
#include "CErrorWidget.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QTimer>

CErrorWidget::CErrorWidget(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_StyledBackground);

    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("main_layout"));
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("label_icon"));
    icon->setFixedSize(16, 16);
    icon->hide();

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("label_message"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    layout->addWidget(icon);
    layout->addWidget(m_message);
    // The frame keeps to its size hint, so it follows each change of the label's width.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    InitAnimation();
}

void CErrorWidget::InitAnimation()
{
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(1.0);
    setGraphicsEffect(effect);

    auto *fade = new QPropertyAnimation(effect, "opacity");
    fade->setDuration(kFadeDuration);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);

    // Needs no parent: the group takes ownership when the sequence is added.
    auto *sequence = new QSequentialAnimationGroup;
    sequence->addAnimation(fade);
    auto *group = new QParallelAnimationGroup(this);
    group->addAnimation(sequence);
    m_showAnimation = group;
}

void CErrorWidget::SetErrText(const QString &text)
{
    m_message->setText(text);
    AdjustLabel();
}

void CErrorWidget::SetWidgetMaxWidth(int width)
{
    m_maxWidth = width;
    m_message->setMaximumWidth(width);
}

// With a positive maximum width set, the next SetErrText() replaces this width.
void CErrorWidget::SetWidgetFixedWidth(int width)
{
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFixedWidth(width);
}

void CErrorWidget::SetErrLabelWrap(bool wrap)
{
    m_message->setWordWrap(wrap);
}

void CErrorWidget::ShowAnimation(bool animated)
{
    show();
    // A hide still pending from an earlier call would cut this showing short. Without animation no
    // new one is started, so the widget stays until it is hidden elsewhere.
    if (m_hideTimer && m_hideTimer->isActive())
        m_hideTimer->stop();
    if (!animated)
        return;

    m_showAnimation->setDirection(QAbstractAnimation::Forward);
    m_showAnimation->setLoopCount(1);
    // The group is kept after it stops because later calls start it again.
    m_showAnimation->start(QAbstractAnimation::KeepWhenStopped);
    if (!m_hideTimer) {
        m_hideTimer = new QTimer(this);
        m_hideTimer->setSingleShot(true);
        connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    }
    m_hideTimer->start(kHideDelay);
}

void CErrorWidget::AdjustLabel()
{
    if (m_maxWidth <= 0)
        return;
    const QFontMetrics metrics(m_message->font());
    const int lineHeight = metrics.height();
    const QRect bounds = metrics.boundingRect(QRect(0, 0, m_maxWidth, lineHeight), Qt::TextWordWrap,
                                              m_message->text());
    // With a line height of 16, bounds 48 high are 3 lines and wrap; bounds 16 high are 1 line and
    // do not.
    const int lines = lineHeight > 0 ? bounds.height() / lineHeight : 0;
    if (lines < 2) {
        m_message->setWordWrap(false);
        m_message->setMaximumWidth(m_maxWidth);
        // Undoes the minimum that setFixedWidth() left from an earlier long text.
        m_message->setMinimumWidth(0);
    } else {
        m_message->setWordWrap(true);
        m_message->setFixedWidth(m_maxWidth);
    }
}
