/*
 * Main window that keeps its pages in a stacked widget and its tool buttons in the title bar.
 * Settings, about and review requests arrive through slots, which ask the user through a dialog
 * and hand the result to the application object or the marks file. Placement on screen is split
 * into two static rectangle functions, which know nothing of windows, and KeepOnScreen, which
 * applies their result. Language and style changes come in through changeEvent and reach the
 * virtual update methods.
 */
#include "TRMainWindow.h"

#include "CWidgetUtils.h"
#include "CWindowTitleBar.h"
#include "TRApplication.h"
#include "TRCheckBox.h"
#include "TRMessageBox.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QUrl>

namespace {
const char kReviewMark[] = "app_review";
}

TRMainWindow::TRMainWindow(QWidget *parent)
    : QWKMainWindow(parent)
{
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("widget_pages"));
    setCentralWidget(m_pages);

    m_feedback = AddTitleButton(QStringLiteral("feedback_button"));
    connect(m_feedback, &QPushButton::clicked, this, [this] { ShowReview(QStringLiteral("feedback")); });
    // No message service on this platform: the button exists for the skins and
    // for callers that look it up, but stays hidden.
    m_message = AddTitleButton(QStringLiteral("message_button"));
    m_message->hide();
    m_menu = AddTitleButton(QStringLiteral("menu_button"));
    connect(m_menu, &QPushButton::clicked, this, &TRMainWindow::SlotClickedMenu);

    const QString title = TRApplication::GetAppValue(QStringLiteral("Title"));
    if (!title.isEmpty())
        setWindowTitle(title);
    // Needs all three buttons to exist. The qualified name shows that an override in a subclass
    // does not run during construction.
    TRMainWindow::UpdateText();
}

TRMainWindow::~TRMainWindow() = default;

QPushButton *TRMainWindow::AddTitleButton(const QString &name)
{
    auto *button = new QPushButton(this);
    button->setObjectName(name);
    button->setFixedSize(28, 28);
    button->setFocusPolicy(Qt::NoFocus);
    // With a title bar of another kind, or none, the button stays a plain child of the window.
    if (auto *bar = qobject_cast<CWindowTitleBar *>(titleBar())) {
        button->setParent(bar);
        bar->AddToolButton(button);
    }
    return button;
}

void TRMainWindow::AddPage(QWidget *page)
{
    if (!page || m_pages->indexOf(page) >= 0)
        return;
    m_pages->addWidget(page);
}

void TRMainWindow::RemovePage(QWidget *page)
{
    if (!page || m_pages->indexOf(page) < 0)
        return;
    m_pages->removeWidget(page);
    // The page keeps this window as its parent but must not float over it.
    page->hide();
}

void TRMainWindow::SetCurrentPage(int index)
{
    // An empty stack has count 0, so every index is refused.
    if (index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
}

void TRMainWindow::SetCurrentPage(QWidget *page)
{
    if (page && m_pages->indexOf(page) >= 0)
        m_pages->setCurrentWidget(page);
}

QWidget *TRMainWindow::PageWidgetOfIndex(int index) const
{
    return m_pages->widget(index);
}

int TRMainWindow::PageCount() const
{
    return m_pages->count();
}

int TRMainWindow::CurrentPageIndex() const
{
    return m_pages->currentIndex();
}

QWidget *TRMainWindow::CurrentPage() const
{
    return m_pages->currentWidget();
}

void TRMainWindow::MoveToCenter()
{
    QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available geometry leaves out panels and docks, so the window is centred in the usable
    // part of the screen.
    const QRect area = screen->availableGeometry();
    QRect frame = frameGeometry();
    // The frame is centred rather than the client area, because move() places the frame's corner.
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

// Compares squared distances, which give the same order as real ones without a root. Take areas of
// 1920x1080 at (0,0) and 1280x1024 at (1920,0), and the point (2000,1050): the first is 81 to the
// left, giving 6561, the second 27 above, giving 729, so the second is chosen. On a tie the
// earlier area stays.
QRect TRMainWindow::AreaForPoint(const QPoint &point, const QList<QRect> &areas)
{
    QRect best;
    // Negative means that no usable area has been seen yet; 64 bits keep the squares from
    // overflowing.
    qint64 bestDistance = -1;
    for (const QRect &area : areas) {
        if (area.isEmpty())
            continue;
        if (area.contains(point))
            return area;
        const qint64 dx = point.x() < area.left() ? area.left() - point.x()
                          : point.x() > area.right() ? point.x() - area.right() : 0;
        const qint64 dy = point.y() < area.top() ? area.top() - point.y()
                          : point.y() > area.bottom() ? point.y() - area.bottom() : 0;
        const qint64 distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = area;
        }
    }
    return best;
}

QRect TRMainWindow::FitIntoArea(const QRect &frame, const QRect &area)
{
    if (area.isEmpty())
        return frame;
    // Shrinking comes first: with the size no larger than the area, the upper limits below cannot
    // fall under the lower ones.
    QRect fitted(frame.topLeft(), QSize(qMin(frame.width(), area.width()), qMin(frame.height(), area.height())));
    // QRect's right() is left + width - 1, hence the + 1. In an area from 0 to 1919, a frame 800
    // wide may start at 1120 at most, so one at 1500 moves to 1120 and ends exactly at 1919.
    fitted.moveLeft(qBound(area.left(), fitted.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(qBound(area.top(), fitted.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

void TRMainWindow::KeepOnScreen()
{
    KeepOnScreen(frameGeometry().center());
}

void TRMainWindow::KeepOnScreen(const QPoint &anchor)
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    QList<QRect> areas;
    for (QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    const QRect area = AreaForPoint(anchor, areas);
    const QRect frame = frameGeometry();
    // Without any screen the area is empty, the frame comes back unchanged and the window is left
    // alone.
    const QRect fitted = FitIntoArea(frame, area);
    if (fitted == frame)
        return;
    // The frame's border stays as it is: only the client part is resized.
    const QSize border = frame.size() - size();
    // frame.size() includes the border but resize() takes the client size. With a border of 16x39,
    // a fitted frame of 1000x600 means a client of 984x561.
    if (fitted.size() != frame.size())
        resize(fitted.size() - border);
    move(fitted.topLeft());
}

void TRMainWindow::SetFeebackVisible(bool visible)
{
    m_feedback->setVisible(visible);
}

void TRMainWindow::ShowReview(const QString &from)
{
    // A request from the feedback button or menu entry passes "feedback" and is shown even after
    // the mark is set; any other origin is stopped by the mark.
    if (from != QLatin1String("feedback") && TRCheckBox::IsMarked(QLatin1String(kReviewMark)))
        return;
    const QString title = TRApplication::GetAppValue(QStringLiteral("Title"));
    TRMessageBox box(true, this, QString(),
                     QCoreApplication::translate("QObject", "Do you enjoy %1?").arg(title),
                     QCoreApplication::translate("QObject", "Tell us what you think, it helps us make it better."),
                     QCoreApplication::translate("QObject", "Later"), QString(),
                     QCoreApplication::translate("QObject", "Give Feedback"));
    box.SetMaskedWindow(this);
    // Blocks until the box is closed. The answer is the button's position, with the empty second
    // text still counted, so "Give Feedback" is 3.
    const int answer = box.exec();
    // Dismissed by a quit, the request was not really seen: it may come again next time.
    if (TRPromptDialog::PromptsEnded())
        return;
    // Any answer sets the mark, "Later" included, and so does a box opened through the feedback
    // button.
    TRCheckBox::SetMarked(QLatin1String(kReviewMark), true);
    const QString url = TRApplication::GetAppValue(QStringLiteral("FeedbackUrl"));
    // A product without a feedback address yields an empty string, which fails this test, so
    // nothing is opened.
    if (answer == 3 && url.startsWith(QLatin1String("https://")))
        QDesktopServices::openUrl(QUrl(url));
}

void TRMainWindow::SlotClickedMenu() {}

void TRMainWindow::SlotSettings(int page)
{
    const QVariantMap current{{QStringLiteral("language"), TRApplication::CurrentLanguage()},
                              {QStringLiteral("skin"), TRApplication::CurrentSkin()}};
    QVariantMap languages = TRApplication::LanguageMap();
    // A key that is absent leaves that setting untouched, so the empty map of a cancelled dialog
    // changes nothing.
    const QVariantMap answer = PopupSettingsBox(current, languages, page);
    if (answer.contains(QStringLiteral("language")))
        TRApplication::SetCurrentLanguage(answer.value(QStringLiteral("language")).toString());
    if (answer.contains(QStringLiteral("skin")))
        TRApplication::SetCurrentSkin(answer.value(QStringLiteral("skin")).toString());
}

void TRMainWindow::SlotApplicationActivate()
{
    // Only the minimised flag is cleared, so a window that was maximised before comes back
    // maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void TRMainWindow::SlotApplicationQuit()
{
    // Only announces the quit through the application's signal; this window neither closes nor
    // ends the program here.
    if (TRApplication::s_instance)
        emit TRApplication::s_instance->SignalAppQuitEvent();
}

void TRMainWindow::SlotFirstOpenApp() {}

void TRMainWindow::SlotClickedFeedback()
{
    ShowReview(QStringLiteral("feedback"));
}

void TRMainWindow::SlotClickedUpdate() {}

void TRMainWindow::SlotClickedAbout()
{
    const QString title = TRApplication::GetAppValue(QStringLiteral("Title"));
    TRMessageBox::information(true, this, this, title, title,
                              QCoreApplication::translate("QObject", "Version %1")
                                  .arg(TRApplication::GetAppValue(QStringLiteral("AppVersion"))));
}

// Looks the texts up again on each call, so it can run after every change of translation.
void TRMainWindow::UpdateText()
{
    m_feedback->setToolTip(QCoreApplication::translate("QObject", "Feedback"));
    m_message->setToolTip(QCoreApplication::translate("QObject", "Messages"));
    m_menu->setToolTip(QCoreApplication::translate("QObject", "Menu"));
}

void TRMainWindow::UpdateStyle() {}

QVariantMap TRMainWindow::PopupSettingsBox(const QVariantMap &, QVariantMap &, int)
{
    return QVariantMap();
}

bool TRMainWindow::event(QEvent *event)
{
    // Handled before the base class sees the event, so listeners of the activation signal run
    // first.
    if (event->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        if (QWidget *bar = titleBar())
            CWidgetUtils::RefreshStyle(bar, "active", active);
        if (active)
            emit SignalWindowActivate();
    } else if (event->type() == QEvent::WindowStateChange) {
        // The state can also change without a click on the button, for instance through the window
        // manager, so the button is set from the window itself.
        if (auto *max = titleBar() ? titleBar()->findChild<QPushButton *>(QStringLiteral("max_button")) : nullptr)
            max->setChecked(isMaximized());
    }
    return QWKMainWindow::event(event);
}

void TRMainWindow::changeEvent(QEvent *event)
{
    // Both methods are virtual, so a subclass that overrides them is reached from here; it should
    // call the base UpdateText to keep the tool tips translated.
    if (event->type() == QEvent::LanguageChange)
        UpdateText();
    else if (event->type() == QEvent::StyleChange)
        UpdateStyle();
    QWKMainWindow::changeEvent(event);
}

void TRMainWindow::customEvent(QEvent *event)
{
    QWKMainWindow::customEvent(event);
}
