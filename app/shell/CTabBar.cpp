/*
 * Draws a row of document tabs and handles selecting, reordering, scrolling and dragging them.
 * m_tabs holds their order, text and rectangles; calculateLayout works out width, scroll offset
 * and rectangles, which painting and hit tests then read. The bar does not close or move pages
 * itself: it emits signals, and its owner answers with calls such as RemoveTab. m_tabList mirrors
 * m_tabs row by row, so a change of order or text has to reach both. Two process-wide sets, of
 * live pages and of live bars, decide whether a dropped page may be taken.
 */
#include "CTabBar.h"

#include "BubbleTipWidget.h"
#include "CTabDragData.h"
#include "CTabListWidget.h"
#include "CWidgetUtils.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kTabTop = 6;
constexpr int kTabBottom = 39;
constexpr int kTabGap = 8;
// Room for a few characters of the label beside the close button.
constexpr int kMinTabWidth = 80;
constexpr int kMaxTabWidth = 200;
constexpr int kNarrowText = 80;
constexpr int kAddButtonRoom = 39;
// The two scroll arrows at the right end of the tabs' room, when they do not all fit.
constexpr int kArrowWidth = 18;
constexpr int kArrowRoom = 2 * kArrowWidth + 4;
constexpr int kBubbleDelayMs = 1500;

// Page widgets handed to any tab bar of this process and not destroyed since, by address.
// A dropped pointer is compared against these before it is turned back into a widget.
QSet<quintptr> &livePages()
{
    static QSet<quintptr> pages;
    return pages;
}

QSet<const CTabBar *> &liveBars()
{
    static QSet<const CTabBar *> bars;
    return bars;
}

void registerPage(QWidget *widget)
{
    const quintptr key = reinterpret_cast<quintptr>(widget);
    // A page moved from bar to bar is handed in again; without this test each move would add
    // another destroyed connection.
    if (!widget || livePages().contains(key))
        return;
    livePages().insert(key);
    // The entry goes when the page does, so an address that is reused later does not count until
    // its new owner is registered. The lambda holds only the number and needs no bar to be alive.
    QObject::connect(widget, &QObject::destroyed, [key]() { livePages().remove(key); });
}

// Whether some bar of this process shows `widget` as a tab right now.
bool heldByABar(QWidget *widget)
{
    for (const CTabBar *bar : liveBars()) {
        if (bar->indexOfTabWidget(widget) >= 0)
            return true;
    }
    return false;
}

QString urlPath(QString path)
{
    // Strips a style sheet's url() and one pair of quotes. For url("x.png"), 12 characters, mid(4,
    // 7) leaves "x.png" in its quotes, and the second step leaves x.png.
    path = path.trimmed();
    if (path.startsWith(QLatin1String("url(")) && path.endsWith(QLatin1Char(')')))
        path = path.mid(4, path.size() - 5).trimmed();
    // The length test keeps a lone quote from being taken as both the opening and the closing one.
    if (path.size() >= 2 && (path.startsWith(QLatin1Char('"')) || path.startsWith(QLatin1Char('\''))) &&
        path.endsWith(path.at(0)))
        path = path.mid(1, path.size() - 2);
    return path;
}

} // namespace

CTabBar::CTabBar(QWidget *parent)
    : QWidget(parent)
{
    liveBars().insert(this);
    setAcceptDrops(true);
    // Delivers mouse moves without a pressed button, which hovering depends on.
    setAttribute(Qt::WA_MouseTracking);
    // The buttons and the list must exist before the first tab, because AddTab and calculateLayout
    // then use them unchecked.
    InitButton();
    InitListWidget();
    calculateLayout();
    UpdateText();
}

CTabBar::~CTabBar()
{
    liveBars().remove(this);
    // The bubble is a child of the window, not of the bar, so it would outlive a bar that is
    // deleted alone.
    delete m_bubble.data();
}

void CTabBar::InitButton()
{
    if (m_closeButton)
        return;
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("tab_close"));
    m_closeButton->setFixedSize(16, 16);
    m_closeButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_closeButton->hide();
    connect(m_closeButton, &QPushButton::clicked, this, &CTabBar::SlotClickedClose);
    // The loop runs over the addresses of the two members, so it can fill them and also tell left
    // from right.
    for (QPushButton **arrow : {&m_scrollLeft, &m_scrollRight}) {
        *arrow = new QPushButton(this);
        (*arrow)->setObjectName(arrow == &m_scrollLeft ? QStringLiteral("tab_scroll_left") : QStringLiteral("tab_scroll_right"));
        (*arrow)->setText(arrow == &m_scrollLeft ? QStringLiteral("\u2039") : QStringLiteral("\u203A"));
        (*arrow)->setFixedSize(kArrowWidth, kTabBottom - kTabTop - 6);
        (*arrow)->setFocusPolicy(Qt::NoFocus);
        (*arrow)->setAutoRepeat(true);
        (*arrow)->hide();
    }
    connect(m_scrollLeft, &QPushButton::clicked, this, [this] { ScrollTabs(-1); });
    connect(m_scrollRight, &QPushButton::clicked, this, [this] { ScrollTabs(1); });
}

int CTabBar::tabRoomRight() const
{
    // The last x for tabs when no arrows are needed: 760 in a bar 800 wide. With arrows shownRight
    // takes off 40 more, which gives 720.
    return width() - 1 - kAddButtonRoom;
}

int CTabBar::shownRight() const
{
    return width() - 1 - kAddButtonRoom - (m_scrollable ? kArrowRoom : 0);
}

void CTabBar::clampScroll()
{
    const int content = m_tabs.size() * (m_tabWidth + kTabGap) + kTabGap;
    const int room = shownRight() + 1;
    // Ten tabs of 80 in a bar 800 wide take 10 * 88 + 8 = 888 pixels and 721 are shown, so the
    // offset ends at 167. The inner max keeps the upper bound from falling below 0, as std::clamp
    // requires.
    m_scroll = std::clamp(m_scroll, 0, std::max(0, content - room));
}

void CTabBar::ScrollTabs(int tabs)
{
    if (!m_scrollable)
        return;
    // Moves by whole slots, to the left for negative counts. Overshooting is harmless:
    // calculateLayout clamps the offset before it places the tabs.
    m_scroll += tabs * (m_tabWidth + kTabGap);
    calculateLayout();
    update();
}

void CTabBar::EnsureVisible(int index)
{
    if (!validIndex(index) || !m_scrollable)
        return;
    // These positions are within the whole row, without the scroll offset. For tab 9 of ten in a
    // bar 800 wide, left is 800 and right 879; from offset 0 the second branch gives 879 + 8 - 721
    // + 1 = 167, the furthest offset. Tab 0 brings it back to 0.
    const int left = (m_tabWidth + kTabGap) * index + kTabGap;
    const int right = left + m_tabWidth - 1;
    const int room = shownRight() + 1;
    if (left - kTabGap < m_scroll)
        m_scroll = left - kTabGap;
    else if (right + kTabGap >= m_scroll + room)
        m_scroll = right + kTabGap - room + 1;
    calculateLayout();
    update();
}

void CTabBar::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // A wheel notch is 120 units, and a horizontal turn goes before a vertical one. Turning down
    // gives -120, hence step 1, to the right; less than a notch gives 0 and the event goes to the
    // base class.
    const int steps = (delta.x() != 0 ? -delta.x() : -delta.y()) / 120;
    if (m_scrollable && steps != 0) {
        ScrollTabs(steps);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

void CTabBar::InitListWidget()
{
    if (m_tabList)
        return;
    m_tabList = new CTabListWidget(this);
    // Queued, so the list has finished its own handler before the selection changes. It matters
    // most for closing, where the answer may delete a row of that very list.
    connect(m_tabList, &CTabListWidget::SignalCurrentChanged, this, &CTabBar::SlotCurrentChanged,
            Qt::QueuedConnection);
    connect(m_tabList, &CTabListWidget::SignalCurrentChanged, m_tabList, &QWidget::hide, Qt::QueuedConnection);
    connect(m_tabList, &CTabListWidget::SignalCloseCurrent, this, &CTabBar::SignalCloseTab, Qt::QueuedConnection);
    connect(m_tabList, &CTabListWidget::SignalCloseCurrent, m_tabList, &QWidget::hide, Qt::QueuedConnection);
}

void CTabBar::AddTab(const QString &text, bool dirty, QWidget *widget, bool select)
{
    registerPage(widget);
    STab tab;
    tab.dirty = dirty;
    tab.text = text;
    tab.widget = widget;
    m_tabs.append(tab);
    // The new tab needs its rectangle before it is selected, and the row needs its new width
    // before EnsureVisible scrolls.
    calculateLayout();
    if (select)
        SetCurrentIndex(m_tabs.size() - 1);
    emit SignalItemCountChanged();
    // The list gets its row last, so slots run by the signals above still see it one row short.
    m_tabList->AddTabItem(listText(tab));
}

void CTabBar::RemoveTab(int index)
{
    if (!validIndex(index))
        return;
    // A pending press or move belongs to the old order; the hovered index may now name
    // another tab, so the close button must not stay armed for it.
    m_pressed = false;
    m_pressPos = QPoint();
    m_dropIndex = -1;
    tabMoveEnd();
    m_hoverIndex = -1;
    ShowCloseButton(-1);
    ShowBubbleTip(-1);

    m_tabs.removeAt(index);
    calculateLayout();
    // The same page stays selected under a lower number: with tab 3 selected, removing tab 1 makes
    // it tab 2. SignalSelectChanged still goes out, so that listeners learn the new index.
    if (index < m_currentIndex) {
        SetCurrentIndex(m_currentIndex - 1);
    } else if (index == m_currentIndex) {
        // Cleared first because the neighbour may get the same number. Removing selected tab 0
        // selects the new tab 0, which SetCurrentIndex would otherwise ignore as unchanged. After
        // the last tab it stays -1 and no select signal is sent.
        m_currentIndex = -1;
        if (!m_tabs.isEmpty())
            SetCurrentIndex(index > 0 ? index - 1 : 0);
    }
    emit SignalItemCountChanged();
    m_tabList->DeleteTabItem(index);
    update();
}

void CTabBar::SetCurrentIndex(int index)
{
    // An invalid index leaves the selection as it is, so the mouse handlers can pass on the -1 of
    // a miss.
    if (!validIndex(index) || index == m_currentIndex)
        return;
    m_currentIndex = index;
    EnsureVisible(index);
    update();
    emit SignalSelectChanged(index);
}

int CTabBar::currentIndex() const
{
    return m_currentIndex;
}

int CTabBar::count() const
{
    return m_tabs.size();
}

void CTabBar::ClearSelect()
{
    // No signal goes out here, unlike a change through SetCurrentIndex.
    m_currentIndex = -1;
    update();
}

void CTabBar::SetCurrentIndexText(int index, const QString &text)
{
    if (!validIndex(index))
        return;
    // Tab widths do not depend on the text, so a repaint is enough and no layout is needed.
    m_tabs[index].text = text;
    if (index == m_hoverIndex)
        setToolTip(text);
    update();
    m_tabList->UpdateTabItem(index, listText(m_tabs.at(index)));
}

void CTabBar::SetCurrentIndexDirty(int index, bool dirty)
{
    if (!validIndex(index))
        return;
    const bool changed = m_tabs.at(index).dirty != dirty;
    m_tabs[index].dirty = dirty;
    update();
    if (changed)
        m_tabList->UpdateTabItem(index, listText(m_tabs.at(index)));
}

bool CTabBar::IsTabDirty(int index)
{
    return validIndex(index) && m_tabs.at(index).dirty;
}

bool CTabBar::IsCurrentTabDirty()
{
    return IsTabDirty(m_currentIndex);
}

int CTabBar::GetDirtyCount()
{
    return int(std::count_if(m_tabs.cbegin(), m_tabs.cend(), [](const STab &tab) { return tab.dirty; }));
}

CTabBar::STab CTabBar::tabinfoByIndex(int index)
{
    return validIndex(index) ? m_tabs.at(index) : STab();
}

QString CTabBar::tabText(int index)
{
    // Which overload runs depends on whether the bar is const: a changed "a.pdf" reads "a.pdf[*]"
    // here, but "a.pdf" through a const bar. The bubble uses this one.
    if (!validIndex(index))
        return QString();
    const STab &tab = m_tabs.at(index);
    return tab.dirty ? tab.text + QStringLiteral("[*]") : tab.text;
}

QString CTabBar::tabText(int index) const
{
    return validIndex(index) ? m_tabs.at(index).text : QString();
}

QRect CTabBar::tabRect(int index) const
{
    return validIndex(index) ? m_tabs.at(index).rect : QRect();
}

QRect CTabBar::tabArea() const
{
    return QRect(0, 0, qMax(0, shownRight() + 1), height());
}

int CTabBar::tabAt(const QPoint &pos) const
{
    // Tabs scrolled under the arrows or the new-tab button keep their rectangles but must not be
    // hit there.
    if (!tabArea().contains(pos))
        return -1;
    // The selected tab first: it lies over its neighbours while it is moved.
    if (validIndex(m_currentIndex) && m_tabs.at(m_currentIndex).rect.contains(pos))
        return m_currentIndex;
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i).rect.contains(pos))
            return i;
    }
    return -1;
}

int CTabBar::indexAtPos(const QPoint &pos) const
{
    const int n = m_tabs.size();
    for (int i = 0; i < n; ++i) {
        if (QRect(16 + i * (m_tabWidth + 7) - m_scroll, kTabTop, m_tabWidth, kTabBottom - kTabTop + 1).contains(pos))
            return i;
    }
    // A point in no slot yields the last one, so a tab dragged beyond the end is dropped at the
    // end. An empty bar gives -1.
    return n - 1;
}

bool CTabBar::validIndex(int index) const
{
    return index >= 0 && index < m_tabs.size();
}

int CTabBar::indexOfTabWidget(QWidget *widget) const
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i).widget == widget)
            return i;
    }
    return -1;
}

int CTabBar::IndexOfScreen()
{
    QScreen *screen = QGuiApplication::screenAt(window()->geometry().center());
    // The screen is the one under the window's centre; -1 means that the centre lies on none.
    return screen ? QGuiApplication::screens().indexOf(screen) : -1;
}

int CTabBar::tabWidth() const
{
    return m_tabWidth;
}

QRect CTabBar::slotRect(int slot) const
{
    // With tabs of 80 and no scrolling, slot 2 starts at 88 * 2 + 8 = 184. The corners of a QRect
    // are inclusive, so it ends at 263.
    const int left = (m_tabWidth + kTabGap) * slot + kTabGap - m_scroll;
    return QRect(QPoint(left, kTabTop), QPoint(left + m_tabWidth - 1, kTabBottom));
}

void CTabBar::calculateLayout()
{
    const int n = m_tabs.size();
    m_scrollable = false;
    // Leaves before the division by the number of tabs. No width signal is sent for an empty bar.
    if (n == 0) {
        m_scroll = 0;
        if (m_scrollLeft) {
            m_scrollLeft->hide();
            m_scrollRight->hide();
        }
        return;
    }
    // Tabs never get narrower than a few characters: more of them than fit scroll instead.
    const int fitting = (width() - 1 - kTabGap * n - kAddButtonRoom) / n;
    // In a bar 800 wide three tabs would get 245 each and are held at 200; eight get 87; ten would
    // get 68, are held at 80 and have to scroll.
    m_tabWidth = std::clamp(fitting, kMinTabWidth, kMaxTabWidth);
    // Has to be known before clampScroll and the arrows' placing, since both go through
    // shownRight.
    m_scrollable = fitting < kMinTabWidth;
    clampScroll();
    for (int i = 0; i < n; ++i)
        m_tabs[i].rect = slotRect(i);
    if (m_scrollLeft) {
        const int top = kTabTop + 3;
        m_scrollLeft->move(shownRight() + 3, top);
        m_scrollRight->move(shownRight() + 3 + kArrowWidth + 1, top);
        m_scrollLeft->setVisible(m_scrollable);
        m_scrollRight->setVisible(m_scrollable);
        m_scrollLeft->setEnabled(m_scroll > 0);
        const int content = n * (m_tabWidth + kTabGap) + kTabGap;
        // At the furthest offset of ten tabs in a bar 800 wide, 167 + 720 + 1 equals the content's
        // 888, and the right arrow is disabled.
        m_scrollRight->setEnabled(m_scroll + shownRight() + 1 < content);
    }
    // A tab that moved takes its close button along; if no tab is hovered the button is hidden.
    if (m_closeButton->isVisible())
        ShowCloseButton(m_hoverIndex);
    // While the tabs scroll, the new-tab button stays beyond the arrows.
    const int lastRight = m_tabs.last().rect.right();
    emit SignalItemWidthChanged(QPoint(m_scrollable ? std::max(lastRight, tabRoomRight()) : lastRight, 0));
}

void CTabBar::calculatePosLayout()
{
    int slot = 0;
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (i == m_currentIndex)
            continue;
        // Leaves a hole where the dragged tab would land. With tab 1 of four dragged to slot 2,
        // tabs 0 and 2 take slots 0 and 1, slot 2 stays free and tab 3 keeps slot 3. Only
        // rectangles change; the order of m_tabs waits for the release.
        if (slot == m_dropIndex)
            ++slot;
        m_tabs[i].rect = slotRect(slot);
        ++slot;
    }
}

void CTabBar::ShowBubbleTip(int index)
{
    if (!m_bubbleTimer) {
        m_bubbleTimer = new QTimer(this);
        m_bubbleTimer->setSingleShot(true);
        connect(m_bubbleTimer, &QTimer::timeout, this, &CTabBar::showBubbleNow);
    }
    if (!m_bubble) {
        m_bubble = new BubbleTipWidget(window());
        m_bubble->hide();
    } else if (m_bubble->parentWidget() != window()) {
        m_bubble->setParent(window()); // the bar was put into a window after the first call
    }
    // A new hover restarts the wait, so the bubble comes up only after 1500 ms on one tab. Any
    // index that names no tab just hides it.
    m_bubbleTimer->stop();
    m_bubble->hide();
    if (validIndex(index))
        m_bubbleTimer->start(kBubbleDelayMs);
}

void CTabBar::showBubbleNow()
{
    // Tested again because the tab or the hover may have gone during the wait.
    if (!validIndex(m_hoverIndex) || !m_bubble)
        return;
    const QRect rect = m_tabs.at(m_hoverIndex).rect;
    m_bubble->SetBubbleTip(tabText(m_hoverIndex));
    m_bubble->setDerection(BubbleWidget::Top);
    // The bubble lives in the window, so the tip point is mapped into the bubble's parent.
    QPoint tip((rect.left() + rect.right()) / 2, 45);
    if (QWidget *host = m_bubble->parentWidget())
        tip = mapTo(host, tip);
    m_bubble->setStartPos(90);
    m_bubble->myMove(tip.x(), tip.y());
    m_bubble->show();
    m_bubble->raise();
}

void CTabBar::ShowCloseButton(int index)
{
    if (!validIndex(index)) {
        m_closeButton->hide();
        return;
    }
    const QRect rect = m_tabs.at(index).rect;
    // The same spot and size as the icon in drawTabCloseButton, so the live button replaces the
    // painted one without a jump.
    m_closeButton->move(rect.right() - 20, rect.top() + 6);
    m_closeButton->show();
    m_closeButton->raise();
}

void CTabBar::tabMoving()
{
    // Once this is set mouseMoveEvent skips the start distance, so small moves keep dragging the
    // tab.
    m_moving = true;
    m_closeButton->hide();
}

void CTabBar::tabMoveEnd()
{
    m_moving = false;
}

QColor CTabBar::hoverColor() const
{
    return m_hoverColor;
}

void CTabBar::setHoverColor(const QColor &color)
{
    m_hoverColor = color;
    update();
}

QColor CTabBar::pressedColor() const
{
    return m_pressedColor;
}

void CTabBar::setPressedColor(const QColor &color)
{
    m_pressedColor = color;
    update();
}

QColor CTabBar::normalTextColor() const
{
    return m_normalTextColor;
}

void CTabBar::setNormalTextColor(const QColor &color)
{
    m_normalTextColor = color;
    update();
}

QColor CTabBar::hoverTextColor() const
{
    return m_hoverTextColor;
}

void CTabBar::setHoverTextColor(const QColor &color)
{
    m_hoverTextColor = color;
    update();
}

QColor CTabBar::separatorColor() const
{
    return m_separatorColor;
}

void CTabBar::setSeparatorColor(const QColor &color)
{
    m_separatorColor = color;
    update();
}

QString CTabBar::closeIcon() const
{
    return m_closeIcon;
}

void CTabBar::setCloseIcon(QString path)
{
    m_closeIcon = path;
    // The property keeps the text as given and only the loading strips url(). A file that cannot
    // be loaded leaves a null pixmap, and no icon is painted.
    m_closePixmap = QPixmap(urlPath(path));
    update();
}

void CTabBar::UpdateText()
{
}

void CTabBar::UpdateStyle()
{
}

bool CTabBar::IsLiveTabPage(QWidget *widget)
{
    // Only the address is compared and the pointer is not followed, so a widget that has already
    // been destroyed can be asked about too.
    return widget && livePages().contains(reinterpret_cast<quintptr>(widget));
}

void CTabBar::SlotClickedClose()
{
    if (!validIndex(m_hoverIndex))
        return;
    m_closeButton->hide();
    // The receiver may call RemoveTab during this signal, which sets the hovered index to -1; the
    // call after it then only hides the bubble.
    emit SignalCloseTab(m_hoverIndex);
    ShowBubbleTip(m_hoverIndex);
}

void CTabBar::SlotClickedNum()
{
    auto *button = qobject_cast<QWidget *>(sender());
    if (!m_tabList || !button)
        return;
    m_tabList->SelectTabItem(m_currentIndex);
    QPoint pos = button->mapToGlobal(QPoint(0, 0)) + QPoint(0, 26);
    const QRect area = CWidgetUtils::GetAllScreenGeometry(false);
    const QSize size = m_tabList->size();
    // Keeps the list on the screens. The right and bottom edges are tested last and win if it is
    // too large. With the right edge at 1919 and a list 300 wide, a button at 1800 puts the list
    // at 1619.
    if (pos.x() < area.left())
        pos.setX(area.left());
    if (pos.y() < area.top())
        pos.setY(area.top());
    if (pos.x() + size.width() > area.right())
        pos.setX(area.right() - size.width());
    if (pos.y() + size.height() > area.bottom())
        pos.setY(area.bottom() - size.height());
    m_tabList->move(pos);
    m_tabList->show();
}

void CTabBar::SlotCurrentChanged(int nIndex)
{
    SetCurrentIndex(nIndex);
}

void CTabBar::setHoverIndex(int index)
{
    // Moving within one tab ends here, so the bubble's wait is not restarted by every mouse move.
    if (index == m_hoverIndex)
        return;
    m_hoverIndex = index;
    // The full label, however much of it the tab shows.
    setToolTip(validIndex(index) ? m_tabs.at(index).text : QString());
    update();
    ShowBubbleTip(index);
    ShowCloseButton(index);
}

void CTabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::LeftButton) {
        const int tab = tabAt(event->pos());
        // Pressing selects at once; the drag code relies on this and treats m_currentIndex as the
        // dragged tab.
        SetCurrentIndex(tab);
        if (validIndex(tab)) {
            m_pressed = true;
            m_hoverIndex = -1;
            m_pressPos = event->pos();
            ShowBubbleTip(-1);
            ShowCloseButton(-1);
            update();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void CTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A drop slot of 0 or more means that the tab was really dragged; a plain click leaves it
        // at -1 and changes no order.
        if (m_pressed && m_dropIndex >= 0 && validIndex(m_currentIndex)) {
            const int from = m_currentIndex;
            const int to = std::min(m_dropIndex, m_tabs.size() - 1);
            m_tabList->MoveTabItem(from, to);
            // The target index counts after the removal and is thus the final place. For A B C D
            // with B moved from 1 to 2, taking it leaves A C D and the insert gives A C B D. The
            // others already have their rectangles from calculatePosLayout.
            STab tab = m_tabs.takeAt(from);
            tab.rect = slotRect(to);
            m_tabs.insert(to, tab);
            // Set directly: the same page stays selected, so no select signal is sent although its
            // index changed.
            m_currentIndex = to;
            m_dropIndex = -1;
            update();
            tabMoveEnd();
        }
        m_pressed = false;
        m_pressPos = QPoint();
    }
    QWidget::mouseReleaseEvent(event);
}

void CTabBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    if (!(event->buttons() & Qt::LeftButton)) {
        if (m_pressed) {
            // The release went elsewhere (a dialog took the mouse): drop the press and put
            // the tabs back in their slots, or hovering would stay dead until the next click.
            m_pressed = false;
            m_pressPos = QPoint();
            m_dropIndex = -1;
            tabMoveEnd();
            calculateLayout();
            update();
        }
        const int tab = tabAt(pos);
        setHoverIndex(validIndex(tab) ? tab : -1);
    } else if (m_pressed && validIndex(m_currentIndex) &&
               (m_moving || (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())) {
        if (contentsRect().contains(pos)) {
            STab &tab = m_tabs[m_currentIndex];
            // Kept inside the bar's own width (the tabs' room when they scroll): the tab must
            // not run past the visible edge.
            const int right = m_scrollable ? shownRight() : rect().right();
            // Keeps the point where the tab was grabbed under the mouse. A tab at 8 pressed at 50
            // and moved to 60 goes to 60 + (8 - 50) = 18.
            int left = std::max(pos.x() + (tab.rect.left() - m_pressPos.x()), kTabGap);
            if (left + m_tabWidth >= right - 7)
                left = right - 8 - m_tabWidth;
            m_pressPos = pos;
            tab.rect.moveLeft(left);
            const int drop = indexAtPos(pos);
            // The other tabs are placed again only when the target slot changes, not on every
            // move.
            if (drop != m_dropIndex) {
                m_dropIndex = drop;
                calculatePosLayout();
            }
            update();
            tabMoving();
        } else {
            const int dragged = m_currentIndex;
            const QPoint last = m_pressPos;
            // The drag state is cleared and the tabs are back in their slots before the signal,
            // since its receiver may remove this very tab. Index and position were copied for that
            // reason.
            m_pressed = false;
            m_dropIndex = -1;
            m_pressPos = QPoint();
            tabMoveEnd();
            calculateLayout();
            update();
            emit SignalItemDragOut(dragged, last);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void CTabBar::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
}

void CTabBar::leaveEvent(QEvent *event)
{
    // Moving onto the live close button does not leave the bar.
    if (!m_closeButton->underMouse())
        setHoverIndex(-1);
    QWidget::leaveEvent(event);
}

void CTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    calculateLayout();
}

void CTabBar::contextMenuEvent(QContextMenuEvent *event)
{
    const int tab = tabAt(event->pos());
    // A right click selects its tab first, so the menu's actions apply to the tab under the mouse.
    SetCurrentIndex(tab);
    if (validIndex(tab))
        emit SignalContextMenu(event->globalPos());
    QWidget::contextMenuEvent(event);
}

void CTabBar::dragEnterEvent(QDragEnterEvent *event)
{
    // Only a tab of this program from this process: the page travels as a raw address.
    if (CTabDragData::HasBrand(event->mimeData()) && event->source())
        event->acceptProposedAction();
}

void CTabBar::dropEvent(QDropEvent *event)
{
    CTabDragData data;
    if (!event->source() || !CTabDragData::Read(event->mimeData(), &data))
        return;
    // The address is only trusted once it names a live page that no bar holds right now.
    if (!IsLiveTabPage(data.widget) || heldByABar(data.widget))
        return;
    // The bar the page came from must have given up its tab by now, or heldByABar would have
    // refused the drop.
    emit SignalItemDragIn(data.text, data.dirty, data.widget);
    event->acceptProposedAction();
}

void CTabBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        UpdateText();
    else if (event->type() == QEvent::StyleChange)
        UpdateStyle();
    QWidget::changeEvent(event);
}

void CTabBar::drawSeparator(QPainter &painter, int x, int top, int bottom) const
{
    painter.save();
    // Without smoothing the line stays one sharp pixel wide.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(m_separatorColor, 1));
    painter.drawLine(x, top, x, bottom);
    painter.restore();
}

void CTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Tabs that do not fit end where the new-tab button's room begins; the tab list reaches them.
    painter.setClipRect(tabArea());

    if (m_currentIndex > 0)
        drawSeparator(painter, 4, 13, 27);

    for (int i = 0; i < m_tabs.size(); ++i) {
        // The selected tab is drawn after the loop, because its feet reach beyond its rectangle
        // and have to lie over the neighbours.
        if (i == m_currentIndex)
            continue;
        const STab &tab = m_tabs.at(i);
        ShapeTabState state = ShapeNormal;
        if (i == m_hoverIndex) {
            if (validIndex(m_currentIndex) && i == m_currentIndex - 1)
                state = ShapeHoverLeft;
            else if (validIndex(m_currentIndex) && i == m_currentIndex + 1)
                state = ShapeHoverRight;
            else
                state = ShapeHover;
        }
        // The tab left of the selected one gets no separator, as the selected shape's edge runs
        // there.
        if (!(validIndex(m_currentIndex) && i == m_currentIndex - 1))
            drawSeparator(painter, tab.rect.right() + 4, tab.rect.top() + 7, tab.rect.bottom() - 13);
        drawTabShapeEx(painter, tab.rect, state);
        drawTabText(painter, tab, state);
        // A hovered tab has the live close button in this place, so the icon is painted only on
        // the others.
        if (state == ShapeNormal)
            drawTabCloseButton(painter, tab.rect);
    }

    if (validIndex(m_currentIndex)) {
        const STab &tab = m_tabs.at(m_currentIndex);
        drawTabShapeEx(painter, tab.rect, ShapeSelected);
        drawTabText(painter, tab, ShapeSelected);
        if (m_currentIndex != m_hoverIndex)
            drawTabCloseButton(painter, tab.rect);
    }
}

void CTabBar::drawTabShapeEx(QPainter &painter, const QRect &rect, ShapeTabState state) const
{
    // A normal tab has no shape of its own. The three hover states share one outline and colour.
    if (state == ShapeNormal)
        return;
    const qreal l = rect.left();
    const qreal t = rect.top();
    const qreal r = rect.right();
    // QRect's bottom is the last pixel inside, so one more gives the real edge: a tab from 6 to 39
    // ends at 40 and the selected shape meets the page area.
    const qreal b = rect.bottom() + 1;
    QPainterPath path;
    QColor fill;
    if (state == ShapeSelected) {
        // Rounded top corners and feet that join the page area below the bar.
        fill = m_pressedColor;
        path.moveTo(l - 9, b);
        path.quadTo(l - 1, b, l - 1, b - 8);
        path.lineTo(l - 1, t + 8);
        path.quadTo(l - 1, t, l + 7, t);
        path.lineTo(r - 6, t);
        path.quadTo(r + 2, t, r + 2, t + 8);
        path.lineTo(r + 2, b - 8);
        path.quadTo(r + 2, b, r + 10, b);
    } else {
        fill = m_hoverColor;
        path.moveTo(l + 9, b - 6);
        path.quadTo(l + 1, b - 6, l + 1, b - 14);
        path.lineTo(l + 1, t + 8);
        path.quadTo(l + 1, t, l + 9, t);
        path.lineTo(r - 8, t);
        path.quadTo(r, t, r, t + 8);
        path.lineTo(r, b - 14);
        path.quadTo(r, b - 6, r - 8, b - 6);
    }
    path.closeSubpath();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(path);
    painter.restore();
}

void CTabBar::drawTabText(QPainter &painter, const STab &tab, ShapeTabState state) const
{
    painter.save();
    painter.setFont(font());
    painter.setPen(state == ShapeNormal ? m_normalTextColor : m_hoverTextColor);
    painter.drawText(textRect(tab.rect), Qt::AlignLeft | Qt::AlignVCenter, elidedText(tab));
    painter.restore();
}

QRect CTabBar::textRect(const QRect &tabRect)
{
    // Leaves 10 pixels at the left and 18 at the right for the close button: a tab from 8 to 87
    // has its text from 18 to 69, 52 pixels. The bottom is raised by 6 to match the hover shape,
    // which centres the text in it.
    return QRect(QPoint(tabRect.left() + 10, tabRect.top()), QPoint(tabRect.right() - 18, tabRect.bottom() - 6));
}

QString CTabBar::elidedText(const STab &tab) const
{
    const QString text = tab.dirty ? tab.text + QStringLiteral(" *") : tab.text;
    // The text is 28 pixels narrower than its tab, so tabs under 108 wide lose the label's end.
    // One of 200 has 172 pixels and loses the middle, which keeps the file's extension readable.
    const int width = textRect(tab.rect).width();
    // A narrow tab keeps the label's start, which tells documents apart best.
    return fontMetrics().elidedText(text, width < kNarrowText ? Qt::ElideRight : Qt::ElideMiddle, width);
}

// The tab list marks unsaved documents as the tabs do.
QString CTabBar::listText(const STab &tab)
{
    return tab.dirty ? tab.text + QStringLiteral(" *") : tab.text;
}

QString CTabBar::shownText(int index) const
{
    return validIndex(index) ? elidedText(m_tabs.at(index)) : QString();
}

void CTabBar::drawTabCloseButton(QPainter &painter, const QRect &rect) const
{
    if (m_closePixmap.isNull())
        return;
    painter.drawPixmap(QRect(rect.right() - 20, rect.top() + 6, 16, 16), m_closePixmap);
}
