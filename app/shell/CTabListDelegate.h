/*
 * Holds the look and the pointer state of the tab-list rows in one object that serves all rows.
 * The view asks it for sizes and painting and hands it mouse events through editorEvent; paint and
 * drawListButton are const, so drawing can only read the button state that event handling leaves
 * behind. That state is a single pair of flags and row number, so at most one row's close button
 * is hovered or pressed at a time.
 */
#pragma once

#include <QColor>
#include <QPixmap>
#include <QStyle>
#include <QStyledItemDelegate>

// Paints a tab-list row (checked mark, label elided in the middle, close button) and turns
// presses on the close button into close requests.
class CTabListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CTabListDelegate(QObject *parent = nullptr);

    // The close button's square within a row.
    static QRect ButtonRect(const QRect &row);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color) { m_textColor = color; }
    QColor hoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor &color) { m_hoverColor = color; }
    QColor pressedColor() const { return m_pressedColor; }
    void setPressedColor(const QColor &color) { m_pressedColor = color; }
    QString closeNormalIcon() const { return m_closeNormalIcon; }
    void setCloseNormalIcon(const QString &path);
    QString closeHoverIcon() const { return m_closeHoverIcon; }
    void setCloseHoverIcon(const QString &path);
    QString checkedIcon() const { return m_checkedIcon; }
    void setCheckedIcon(const QString &path);

    int buttonState() const { return m_buttonState; }
    int buttonRow() const { return m_buttonRow; }

    // CTabListView sizes itself with a fixed 32 pixels per row, so a new row height here needs a
    // matching change there.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    // The index goes by value because the view connects queued and reads it after the event
    // handler has returned.
    void SignalClickedClose(QModelIndex index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // True when the row must be repainted.
    bool updateButtonState(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);
    void drawListButton(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

private:
    int m_buttonState = QStyle::State_Enabled;
    // No row: real rows start at 0.
    int m_buttonRow = -1;
    QColor m_textColor;
    QColor m_hoverColor;
    QColor m_pressedColor;
    QString m_closeNormalIcon;
    QString m_closeHoverIcon;
    QString m_checkedIcon;
    QPixmap m_closeNormal;
    QPixmap m_closeHover;
    QPixmap m_checked;
};
