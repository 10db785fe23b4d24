/*
 * Declares the list that stands between the popup and the model. Rows are passed as plain numbers
 * in both directions, so callers need no model index. The skin properties have no storage of their
 * own: each accessor reads or writes the CTabListDelegate, and with a delegate of another class
 * the getters return empty values and the setters do nothing.
 */
#pragma once

#include <QColor>
#include <QListView>

class CTabListDelegate;
class CTabListModel;

// The list inside the tab-list popup. Its properties are the delegate's colours and
// glyphs, which the skins set through qproperty- rules.
class CTabListView : public QListView
{
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
    Q_PROPERTY(QColor pressedColor READ pressedColor WRITE setPressedColor)
    Q_PROPERTY(QString closeNormalIcon READ closeNormalIcon WRITE setCloseNormalIcon)
    Q_PROPERTY(QString closeHoverIcon READ closeHoverIcon WRITE setCloseHoverIcon)
    Q_PROPERTY(QString checkedIcon READ checkedIcon WRITE setCheckedIcon)
public:
    explicit CTabListView(QWidget *parent = nullptr);

    CTabListModel *listModel() const;

    void AddTabItem(const QString &text);
    // A row outside the list is ignored, here and in UpdateTabItem.
    void DeleteTabItem(int row);
    void UpdateTabItem(int row, const QString &text);
    // A target past the end appends; a negative number on either side changes nothing.
    void MoveTabItem(int from, int to);
    // Highlights the current tab's row without reporting a choice, and sizes the view.
    void SelectTabItem(int row);

    QColor textColor() const;
    void setTextColor(const QColor &color);
    QColor hoverColor() const;
    void setHoverColor(const QColor &color);
    QColor pressedColor() const;
    void setPressedColor(const QColor &color);
    QString closeNormalIcon() const;
    void setCloseNormalIcon(const QString &path);
    QString closeHoverIcon() const;
    void setCloseHoverIcon(const QString &path);
    QString checkedIcon() const;
    void setCheckedIcon(const QString &path);

signals:
    // Also sent for a click on the row that is already current, so receivers must accept the same
    // row twice running.
    void SignalCurrentChanged(int row);
    void SignalCloseCurrent(int row);

public slots:
    void SlotClickedClose(const QModelIndex &index);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    CTabListDelegate *listDelegate() const;
};
