#pragma once

#include "TRPDFGlobal.h"

#include <FolvaneEngine.h>

#include <QObject>
#include <QPointF>
#include <QUrl>

#include <functional>

class CPdfView;
class QWidget;

// Follows the link under a click on a page: a destination in the document moves the view
// there; an http or https address is handed to the desktop after the user agreed to open
// it. Other addresses (file:, javascript: ...), launch actions and links to other files
// are never opened.
class TRPDF_EXPORT CLinkFollower : public QObject
{
    Q_OBJECT
public:
    enum Result
    {
        NoLink = 0,
        WentToPage,
        OpenedAddress,
        Declined,
        Refused,
    };
    // Asks whether to open an address; true to open it.
    using Asker = std::function<bool(QWidget *parent, const QUrl &url)>;
    using Opener = std::function<bool(const QUrl &url)>;

    explicit CLinkFollower(CPdfView *view, QObject *parent = nullptr);

    // Tests put their own in; by default a question box and QDesktopServices.
    void SetAsker(Asker asker) { m_asker = std::move(asker); }
    void SetOpener(Opener opener) { m_opener = std::move(opener); }

    Result FollowAt(int page, const QPointF &devicePoint);
    // Whether a link is under the point; false also when the engine is busy rendering.
    bool IsLinkAt(int page, const QPointF &devicePoint) const;

    // Whether an address may go to the desktop: http or https with a host.
    static bool IsOpenableAddress(const QUrl &url);

signals:
    void SignalFollowed(int result);

private:
    Result FollowAction(int page, const FolvaneEngine::LinkAction &action);
    Result OpenAddress(const QString &text);

    CPdfView *m_view = nullptr;
    Asker m_asker;
    Opener m_opener;
};
