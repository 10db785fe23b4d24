/*
 * Gives dialogs their window agent, shadowed content frame, title bar and mask, the last three
 * built only when asked for. An ActivationChange in event() becomes SignalWindowActive, to which
 * CreateContent() and titleBar() connect what they build, so the parts change their look together.
 * The mask lives in another window and is therefore removed by the destructor.
 */
#include "QWKDialog.h"

#include "QWKDialogBar.h"

#include <QVariant>
#include <QWKWidgets/widgetwindowagent.h>

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

QWKDialog::QWKDialog(QWidget *parent)
    : QWKDialog(true, parent)
{
}

QWKDialog::QWKDialog(bool withAgent, QWidget *parent)
    : QDialog(parent)
{
    installWindowAgent(withAgent);
}

QWKDialog::~QWKDialog()
{
    SlotHideMask();
}

void QWKDialog::installWindowAgent(bool install)
{
    // One agent per dialog: a later call changes nothing.
    if (!install || m_agent)
        return;
    m_agent = new QWK::WidgetWindowAgent(this);
    m_agent->setup(this);
}

QWK::WidgetWindowAgent *QWKDialog::windowAgent() const
{
    return m_agent;
}

QWidget *QWKDialog::CreateContent()
{
    const QString name = QStringLiteral("widget_content");
    // Repeated calls return the same frame; Qt would refuse a second layout on the dialog.
    if (QWidget *existing = findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
        return existing;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);

    auto *content = new QWidget(this);
    content->setObjectName(name);
    content->setProperty("active", true);
    layout->addWidget(content);

    // Only the content and its shadow are drawn; the margin is the room for the shadow.
    setAttribute(Qt::WA_TranslucentBackground);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(24.0);
    content->setGraphicsEffect(shadow);

    // The slot may run after the frame or its effect has been deleted, so both are held weakly.
    QPointer<QWidget> contentGuard = content;
    QPointer<QGraphicsDropShadowEffect> shadowGuard = shadow;
    connect(this, &QWKDialog::SignalWindowActive, this, [this, contentGuard, shadowGuard](bool active) {
        if (shadowGuard)
            shadowGuard->setColor(active ? m_shadowActiveColor : m_shadowDeactiveColor);
        if (contentGuard) {
            // A style sheet does not follow property changes by itself; the polish after this
            // applies the rules for the new value.
            contentGuard->setProperty("active", active);
            style()->polish(contentGuard);
        }
    });
    return content;
}

QWidget *QWKDialog::titleBar()
{
    if (!m_titleBar) {
        auto *bar = new QWKDialogBar(this);
        m_titleBar = bar;
        bar->setObjectName(QStringLiteral("title_bar"));
        connect(this, &QWKDialog::SignalWindowActive, bar, &QWKDialogBar::SlotWindowActive);
        bar->setFixedHeight(32);
    }
    // Nothing here puts the bar into a layout; that is up to the caller.
    return m_titleBar;
}

QWidget *QWKDialog::contentWidget()
{
    // The dialog itself, not the frame from CreateContent().
    return this;
}

void QWKDialog::ShowMask(QWidget *parent, bool framed)
{
    if (!m_mask) {
        // Without a parent window the mask would become a window of its own.
        if (!parent)
            return;
        m_mask = new QLabel(parent);
        m_mask->setObjectName(framed ? QStringLiteral("label_mask") : QStringLiteral("label_mask_no"));
    }
    // An existing mask keeps its first parent and name; a later call only resizes and shows it,
    // using the given widget's size or else its owner's.
    if (QWidget *owner = m_mask->parentWidget())
        m_mask->resize(parent ? parent->size() : owner->size());
    m_mask->move(0, 0);
    m_mask->show();
}

void QWKDialog::SlotHideMask()
{
    if (m_mask) {
        delete m_mask.data();
        m_mask = nullptr;
    }
}

bool QWKDialog::event(QEvent *event)
{
    // The skins' inactive look is reached through SignalWindowActive only.
    if (event->type() == QEvent::ActivationChange)
        emit SignalWindowActive(isActiveWindow());
    return QDialog::event(event);
}

bool QWKDialog::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return QDialog::nativeEvent(eventType, message, result);
}
