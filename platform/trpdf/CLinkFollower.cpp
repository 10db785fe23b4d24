/*
 * Turns a click on a page into a move of the view or a question about a web address. FollowAt gets
 * the engine from the view, stops the rendering under way, reads the link's action and passes it
 * to FollowAction, which moves the view itself or leaves an address to OpenAddress. There the
 * address check, the asker and the opener must agree in that order. IsLinkAt makes the same hit
 * test without stopping a rendering.
 */
#include "CLinkFollower.h"

#include "CPdfView.h"

#include <FolvaneEngine.h>

#include <QDesktopServices>
#include <QMessageBox>

namespace {
// Action kinds of the engine.
constexpr int kGoTo = 1;
constexpr int kUri = 18;
constexpr int kNamed = 10;
constexpr int kElementLink = 5;
// An address longer than this is not shown whole in the question.
constexpr int kShownAddressLength = 300;

bool AskToOpen(QWidget *parent, const QUrl &url)
{
    // The encoded form writes a host with non-ASCII letters as xn--, so a look-alike name is
    // visible in the question.
    QString shown = url.toString(QUrl::FullyEncoded);
    if (shown.size() > kShownAddressLength)
        shown = shown.left(kShownAddressLength) + QStringLiteral("\u2026");
    // Cancel is the default button: Enter pressed by habit declines.
    const QMessageBox::StandardButton answer =
        QMessageBox::question(parent, QObject::tr("Open Link"),
                              QObject::tr("The document links to this address:\n\n%1\n\nOpen it in your browser?").arg(shown),
                              QMessageBox::Open | QMessageBox::Cancel, QMessageBox::Cancel);
    return answer == QMessageBox::Open;
}
} // namespace

CLinkFollower::CLinkFollower(CPdfView *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_asker(AskToOpen)
    , m_opener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

bool CLinkFollower::IsOpenableAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

CLinkFollower::Result CLinkFollower::FollowAt(int page, const QPointF &devicePoint)
{
    FolvaneEngine *engine = m_view ? m_view->Engine() : nullptr;
    if (!engine || page < 0 || page >= m_view->PageCount())
        return NoLink;
    // The click must not wait for a rendering to finish.
    m_view->AbortRendering();
    FOLVANE_PAGE_ELEMENT_s element{};
    if (!engine->GetPageElementAtPos(page, FOLVANE_POINT_s{float(devicePoint.x()), float(devicePoint.y())}, &element)
        || element.kind != kElementLink)
        return NoLink;
    FolvaneEngine::LinkAction action;
    if (!engine->ReadLinkAction(page, element.objectId, &action))
        return NoLink;
    // Refused and declined links are signalled too; a click that met no link, or whose action
    // could not be read, returned above without a signal.
    const Result result = FollowAction(page, action);
    emit SignalFollowed(result);
    return result;
}

// Uses m_view unchecked, because FollowAt has already returned if there is no view or engine.
CLinkFollower::Result CLinkFollower::FollowAction(int page, const FolvaneEngine::LinkAction &action)
{
    const int count = m_view->PageCount();
    const QString named = QString::fromStdString(action.namedAction);
    switch (action.kind) {
    case kGoTo: {
        // A missing destination becomes -1, so the range test refuses it together with pages
        // outside the document.
        const int target = action.hasDestination ? action.destination.pageIndex : -1;
        if (target < 0 || target >= count)
            return Refused;
        // A destination with a top edge (XYZ, FitH, FitBH) shows that edge at the top.
        FOLVANE_DEVICE_RECT_F_s rect{};
        FOLVANE_DESTINATION_s destination = action.destination;
        const int kind = destination.kind;
        if (destination.hasTop && (kind == 1 || kind == 3 || kind == 7)
            && m_view->Engine()->GetPageDestRect(&destination, &rect))
            m_view->GoToPageAt(target, rect.y0);
        else
            m_view->GoToPage(target);
        return WentToPage;
    }
    case kUri:
        return OpenAddress(QString::fromStdString(action.url));
    case kNamed: {
        // Stays -1 for a name not listed here, which is then refused. So is a step off either end:
        // NextPage on page 9 of 10 pages (counted from 0) gives 10.
        int target = -1;
        if (named == QLatin1String("NextPage"))
            target = page + 1;
        else if (named == QLatin1String("PrevPage"))
            target = page - 1;
        else if (named == QLatin1String("FirstPage"))
            target = 0;
        else if (named == QLatin1String("LastPage"))
            target = count - 1;
        if (target < 0 || target >= count)
            return Refused;
        m_view->GoToPage(target);
        return WentToPage;
    }
    default:
        // Launch, links to other files, scripts, forms: nothing a click here runs.
        return action.kind == 0 ? NoLink : Refused;
    }
}

CLinkFollower::Result CLinkFollower::OpenAddress(const QString &text)
{
    // Strict parsing leaves a malformed address invalid instead of mending it, so
    // IsOpenableAddress turns it down.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!IsOpenableAddress(url))
        return Refused;
    QWidget *parent = m_view ? m_view->window() : nullptr;
    // Without an asker the answer is no: nothing opens unasked.
    if (!m_asker || !m_asker(parent, url))
        return Declined;
    // Refused also stands for an opener that is missing or reports failure.
    return m_opener && m_opener(url) ? OpenedAddress : Refused;
}

bool CLinkFollower::IsLinkAt(int page, const QPointF &devicePoint) const
{
    FolvaneEngine *engine = m_view ? m_view->Engine() : nullptr;
    if (!engine || page < 0 || page >= m_view->PageCount())
        return false;
    FOLVANE_PAGE_ELEMENT_s element{};
    return engine->TryGetPageElementAtPos(page, FOLVANE_POINT_s{float(devicePoint.x()), float(devicePoint.y())}, &element)
           && element.kind == kElementLink;
}
