/*
 * Sets up the window agent first, then fills the menu slot with a 40-pixel title bar; QMainWindow
 * owns that widget and deletes it, so m_titleBar is only a reference.
 */
#include "QWKMainWindow.h"

#include "CWindowTitleBar.h"

#include <QWKWidgets/widgetwindowagent.h>

QWKMainWindow::QWKMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    installWindowAgent();
}

QWKMainWindow::~QWKMainWindow() = default;

void QWKMainWindow::installWindowAgent()
{
    auto *agent = new QWK::WidgetWindowAgent(this);
    agent->setup(this);

    auto *bar = new CWindowTitleBar(this);
    m_titleBar = bar;
    bar->setObjectName(QStringLiteral("title_bar"));
    bar->setFixedHeight(40);
    setMenuWidget(bar);
}

QWidget *QWKMainWindow::titleBar() const
{
    return m_titleBar;
}
