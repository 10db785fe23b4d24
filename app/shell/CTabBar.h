#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class BubbleTipWidget;
class CTabListWidget;
class QPainter;
class QPushButton;
class QTimer;

// The row of document tabs in a main window's title bar. It lays out and paints its tabs
// itself; each tab carries a label, an unsaved-changes mark and the page widget the main
// window shows for it. The bar never owns, shows, reparents or deletes those widgets.
class CTabBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
    Q_PROPERTY(QColor pressedColor READ pressedColor WRITE setPressedColor)
    Q_PROPERTY(QColor normalTextColor READ normalTextColor WRITE setNormalTextColor)
    Q_PROPERTY(QColor hoverTextColor READ hoverTextColor WRITE setHoverTextColor)
    Q_PROPERTY(QColor separatorColor READ separatorColor WRITE setSeparatorColor)
    Q_PROPERTY(QString closeIcon READ closeIcon WRITE setCloseIcon)

public:
    struct STab
    {
        bool dirty = false;
        QString text;
        QRect rect;
        QWidget *widget = nullptr;
    };

    enum ShapeTabState : int {
        ShapeNormal = 0,
        ShapeHover = 1,
        ShapeHoverLeft = 2,
        ShapeHoverRight = 3,
        ShapeSelected = 4,
    };

    explicit CTabBar(QWidget *parent = nullptr);
    // Where tabs are drawn and hit: all but the new-tab button's room at the right.
    QRect tabArea() const;
    ~CTabBar() override;

    void AddTab(const QString &text, bool dirty, QWidget *widget, bool select);
    void RemoveTab(int index);
    void SetCurrentIndex(int index);
    int currentIndex() const;
    int count() const;
    void ClearSelect();
    void SetCurrentIndexText(int index, const QString &text);
    void SetCurrentIndexDirty(int index, bool dirty);
    bool IsTabDirty(int index);
    bool IsCurrentTabDirty();
    int GetDirtyCount();
    STab tabinfoByIndex(int index);
    // The label with "[*]" when marked: the main window's title form.
    QString tabText(int index);
    // The plain label.
    QString tabText(int index) const;
    QRect tabRect(int index) const;
    // The label as the tab paints it, elided to the tab's width.
    QString shownText(int index) const;
    int tabAt(const QPoint &pos) const;
    int indexAtPos(const QPoint &pos) const;
    bool validIndex(int index) const;
    int indexOfTabWidget(QWidget *widget) const;
    int IndexOfScreen();
    int tabWidth() const;

    void calculateLayout();
    void calculatePosLayout();
    void ShowBubbleTip(int index);
    void ShowCloseButton(int index);
    void tabMoving();
    void tabMoveEnd();

    QColor hoverColor() const;
    void setHoverColor(const QColor &color);
    QColor pressedColor() const;
    void setPressedColor(const QColor &color);
    QColor normalTextColor() const;
    void setNormalTextColor(const QColor &color);
    QColor hoverTextColor() const;
    void setHoverTextColor(const QColor &color);
    QColor separatorColor() const;
    void setSeparatorColor(const QColor &color);
    QString closeIcon() const;
    void setCloseIcon(QString path);

    void UpdateText();
    void UpdateStyle();

    // True while `widget` is a page that some tab bar of this process holds or held and
    // that has not been destroyed since: the only pointers a drop may hand on.
    static bool IsLiveTabPage(QWidget *widget);

signals:
    void SignalItemDragOut(int nDragIndex, QPoint posMouse);
    void SignalItemDragIn(QString tabText, bool dirty, QWidget *tabWidget);
    void SignalClickedAdd();
    void SignalCloseTab(int nIndex);
    void SignalSelectChanged(int nIndex);
    void SignalContextMenu(QPoint pos);
    void SignalItemCountChanged();
    void SignalItemWidthChanged(QPoint pos);

public slots:
    void SlotClickedClose();
    void SlotClickedNum();
    void SlotCurrentChanged(int nIndex);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

public:
    // The strip scrolls when its tabs are wider than its room: the first pixel shown, and
    // whether the scroll arrows are there.
    int ScrollOffset() const { return m_scroll; }
    bool IsScrollable() const { return m_scrollable; }
    // Scrolls by whole tabs (negative: towards the first).
    void ScrollTabs(int tabs);
    // Scrolls as little as needed for the tab to show whole.
    void EnsureVisible(int index);
    // The right end of the tabs' room with the scroll arrows: the new-tab button follows it.
    int tabRoomRight() const;

private:
    // The right end of the room the tabs are shown in, within the bar.
    int shownRight() const;
    void clampScroll();
    void InitButton();
    void InitListWidget();
    QRect slotRect(int slot) const;
    void setHoverIndex(int index);
    void showBubbleNow();
    void drawTabShapeEx(QPainter &painter, const QRect &rect, ShapeTabState state) const;
    void drawTabText(QPainter &painter, const STab &tab, ShapeTabState state) const;
    static QRect textRect(const QRect &tabRect);
    QString elidedText(const STab &tab) const;
    static QString listText(const STab &tab);
    void drawTabCloseButton(QPainter &painter, const QRect &rect) const;
    void drawSeparator(QPainter &painter, int x, int top, int bottom) const;

    QList<STab> m_tabs;
    int m_currentIndex = -1;
    int m_hoverIndex = -1;
    int m_dropIndex = -1;
    bool m_pressed = false;
    QPoint m_pressPos;
    bool m_moving = false;
    int m_tabWidth = 200;
    int m_scroll = 0;
    bool m_scrollable = false;
    QPushButton *m_scrollLeft = nullptr;
    QPushButton *m_scrollRight = nullptr;
    QColor m_hoverColor;
    QColor m_pressedColor;
    QColor m_normalTextColor;
    QColor m_hoverTextColor;
    QColor m_separatorColor;
    QString m_closeIcon;
    QPushButton *m_closeButton = nullptr;
    QPointer<BubbleTipWidget> m_bubble; // a child of the window, not of the bar
    CTabListWidget *m_tabList = nullptr;
    QTimer *m_bubbleTimer = nullptr;
    QPixmap m_closePixmap;
};
