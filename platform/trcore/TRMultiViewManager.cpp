/*
 * Keeps the main windows in a list and remembers which one is current. Both hold plain pointers,
 * so a window has to leave through Unlist: RemoveMainView calls it directly, and the destroyed()
 * connection made in InitData calls it for a window deleted while listed. Nothing here appends to
 * the list, so a subclass that does must call InitData afterwards.
 */
#include "TRMultiViewManager.h"

#include <QVariant>

#include <utility>

namespace {
const char kWatched[] = "trcore_view_watched";
}

TRMultiViewManager::TRMultiViewManager(QObject *parent)
    : QObject(parent)
{
}

TRMultiViewManager::~TRMultiViewManager() = default;

int TRMultiViewManager::WindowsCount() const
{
    return m_listView.size();
}

QList<QWidget *> TRMultiViewManager::ViewList() const
{
    return m_listView;
}

QWidget *TRMultiViewManager::CurrentView() const
{
    return m_pCurrentView;
}

QWidget *TRMultiViewManager::CreateMainView(QWidget *)
{
    return nullptr;
}

void TRMultiViewManager::RemoveMainView(QWidget *window)
{
    Unlist(window);
}

void TRMultiViewManager::Unlist(QObject *window)
{
    if (!window)
        return;
    // With A, B, C listed and B current, unlisting B makes C current; unlisting A then leaves C as
    // it is.
    m_listView.removeAll(static_cast<QWidget *>(window));
    if (m_pCurrentView == window)
        m_pCurrentView = m_listView.isEmpty() ? nullptr : m_listView.last();
}

void TRMultiViewManager::CloseAllWindows()
{
    // Closing may remove or delete windows: walk a copy.
    const QList<QWidget *> windows = m_listView;
    // A window that left the list while an earlier one closed may be deleted, so it is skipped.
    for (QWidget *window : windows)
        if (m_listView.contains(window))
            window->close();
}

void TRMultiViewManager::BringAllToFront()
{
    for (QWidget *window : std::as_const(m_listView)) {
        // Only the minimized bit is cleared, so a maximized window stays maximized.
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->raise();
        window->activateWindow();
    }
}

void TRMultiViewManager::SetCurrentView(QWidget *window)
{
    if (window && !m_listView.contains(window))
        return;
    m_pCurrentView = window;
}

void TRMultiViewManager::InitData()
{
    for (QWidget *window : std::as_const(m_listView)) {
        if (!window || window->property(kWatched).toBool())
            continue;
        // InitData walks the whole list each time; the mark keeps older windows from being
        // connected again.
        window->setProperty(kWatched, true);
        // destroyed() comes from ~QObject, when the widget part is already gone:
        // only the pointer value is used.
        connect(window, &QObject::destroyed, this, [this](QObject *gone) { Unlist(gone); });
    }
    m_listView.removeAll(nullptr);
}
