/*
 * Builds a frameless main window whose central container stacks a title bar over a main widget,
 * and keeps its margins, shadow and MaxState property in step with the window state.
 * SetUseEffect() comes first, then InitCentralWidget(), which calls the two virtual factories and
 * installs the shadow. From then on changeEvent() takes the shadow off on maximising and puts it
 * back on restoring, with m_shadow recording whether one is installed.
 */
#include "CFixedWindow.h"

#include "CStyleTitleBar.h"
#include "CWidgetUtils.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Creates no content: a virtual call from here would reach this class's factories and not a
// subclass's, so InitCentralWidget() has to be called separately.
CFixedWindow::CFixedWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
}

// Set this before InitCentralWidget(), which reads the flag to name the container and to decide on
// the shadow; the setter itself changes neither.
void CFixedWindow::SetUseEffect(bool use)
{
    m_useEffect = use;
}

QWidget *CFixedWindow::titleBar() const
{
    return m_titleBar;
}

QWidget *CFixedWindow::NewTitleBar(QWidget *parent)
{
    return new CStyleTitleBar(parent);
}

QWidget *CFixedWindow::NewMainWidget(QWidget *parent)
{
    return new QWidget(parent);
}

void CFixedWindow::RefreshStyle(QWidget *widget, const char *name, QVariant value)
{
    CWidgetUtils::RefreshStyle(widget, name, std::move(value));
}

void CFixedWindow::InitCentralWidget()
{
    auto *container = new QWidget(this);
    auto *layout = new QVBoxLayout(container);
    layout->setSpacing(0);
    layout->setContentsMargins(12, 12, 12, 12);

    m_titleBar = NewTitleBar(container);
    // A factory override may return null; the row is then left out and titleBar() returns null.
    if (m_titleBar) {
        m_titleBar->setObjectName(QStringLiteral("title_bar"));
        layout->addWidget(m_titleBar);
    }
    if (QWidget *mainWidget = NewMainWidget(container)) {
        mainWidget->setObjectName(QStringLiteral("main_widget"));
        layout->addWidget(mainWidget);
    }
    setCentralWidget(container);

    container->setObjectName(m_useEffect ? QStringLiteral("widget_container_no")
                                         : QStringLiteral("widget_container_shadow"));
    RefreshStyle(container, "MaxState", false);
    setAttribute(Qt::WA_TranslucentBackground);
    AddShadow(container, true);
}

void CFixedWindow::AddShadow(QWidget *widget, bool add)
{
    if (!m_useEffect || !widget)
        return;
    if (add) {
        // Going from minimised to normal also asks for a shadow while one is still installed, so a
        // second is not created.
        if (m_shadow)
            return;
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setOffset(0, 0);
        shadow->setColor(QColor(0, 0, 0, 100));
        shadow->setBlurRadius(24.0);
        m_shadow = shadow;
        widget->setGraphicsEffect(shadow);
    } else if (m_shadow) {
        delete m_shadow.data();
        m_shadow = nullptr;
        widget->setGraphicsEffect(nullptr);
    }
}

void CFixedWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        // The lookup needs both name and type: a title bar that is not a CStyleTitleBar gets no
        // button refresh.
        auto *bar = findChild<CStyleTitleBar *>(QStringLiteral("title_bar"));
        if (auto *maxButton = bar ? bar->findChild<QPushButton *>(QStringLiteral("max_button")) : nullptr)
            RefreshStyle(maxButton, "MaxState", isMaximized());

        if (QWidget *container = centralWidget()) {
            QLayout *layout = container->layout();
            if (isMaximized()) {
                AddShadow(container, false);
                if (layout)
                    layout->setContentsMargins(0, 0, 0, 0);
                RefreshStyle(container, "MaxState", true);
            } else {
                if (layout)
                    layout->setContentsMargins(12, 12, 12, 12);
                RefreshStyle(container, "MaxState", false);
                // With the window as context object, the pending call is dropped if the window is
                // destroyed first.
                QTimer::singleShot(10, this, [this]() {
                    // A window maximised again within the delay keeps no shadow.
                    if (!isMaximized())
                        AddShadow(centralWidget(), true);
                });
            }
        }
    }
    QWidget::changeEvent(event);
}
