#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyledItemDelegate>

class QListView;

// Paints a recent entry as a list row or a grid card, after the view's mode, and does the
// hit-testing of its painted "more" and pin buttons.
class CFileListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum ButtonState {
        kNormal = QStyle::State_Enabled,
        kReleased = QStyle::State_Raised,
        kPressed = QStyle::State_Sunken,
        kHovered = QStyle::State_MouseOver,
    };

    explicit CFileListDelegate(QObject *parent = nullptr);

    QColor backColor() const { return m_backColor; }
    QColor borderColor() const { return m_borderColor; }
    QColor deepColor() const { return m_deepColor; }
    QColor lightColor() const { return m_lightColor; }
    QColor hoverColor() const { return m_hoverColor; }
    QColor pressedColor() const { return m_pressedColor; }
    QString iconPath() const { return m_iconPath; }
    void setBackColor(const QColor &color) { m_backColor = color; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }
    void setDeepColor(const QColor &color) { m_deepColor = color; }
    void setLightColor(const QColor &color) { m_lightColor = color; }
    void setHoverColor(const QColor &color) { m_hoverColor = color; }
    void setPressedColor(const QColor &color) { m_pressedColor = color; }
    void setIconPath(const QString &path);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    int moreState() const { return m_moreState; }
    int pinState() const { return m_pinState; }
    int trackedRow() const { return m_trackedRow; }

    // The painted buttons, with inclusive corners, in view coordinates.
    static QRect MoreButtonRect(const QRect &item, bool grid);
    static QRect PinButtonRect(const QRect &item);
    // The name line of a list row: its right edge leaves room for time and size on wide rows.
    static QRect ListNameRect(const QRect &item);
    static bool IsWideRow(const QRect &item);

signals:
    void SignalClickedMore(const QModelIndex &index);
    void SignalClickedPin(const QModelIndex &index);
    void SignalLeftButtonClicked(const QModelIndex &index);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void drawListButton(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                        bool pinned) const;
    void drawIconButton(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                        bool pinned) const;
    void drawButtonBack(QPainter *painter, const QRect &rect, int state, const QModelIndex &index) const;
    bool updateButtonState(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);
    static bool updateOneButton(QEvent *event, const QRect &area, int &state, bool &hit);

    int m_moreState = kNormal;
    int m_pinState = kNormal;
    int m_trackedRow = -1;
    // The row that last set the pointing-hand cursor, so that painting another row leaves it.
    mutable int m_cursorRow = -1;
    QColor m_backColor;
    QColor m_borderColor;
    QColor m_deepColor;
    QColor m_lightColor;
    QColor m_hoverColor;
    QColor m_pressedColor;
    QString m_iconPath;
    QPixmap m_unpinPixmap;
    QPixmap m_pinPixmap;
    QPixmap m_morePixmap;
    QPixmap m_trianglePixmap;
    QImage m_gridLock;
    QImage m_listLock;
};
