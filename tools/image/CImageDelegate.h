#pragma once

#include "KLToolsGlobal.h"

#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>

class CImageListView;

// Paints the tiles of the image grid (ready, failed, completed), their two small buttons and
// the drop bar of a drag, and turns a left release on a button into SignalClickedButton.
class KLTOOLS_EXPORT CImageDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum ImageButtonIndex {
        DeleteButton = 0,
        ViewButton = 1,
        FolderButton = 2,
        FileButton = 3,
    };

    struct ButtonInfo
    {
        int state = QStyle::State_Enabled;
        QPixmap icon;
    };

    static constexpr int kTileWidth = 158;
    static constexpr int kTileHeight = 174;
    static constexpr int kNameWidth = 142;

    explicit CImageDelegate(QObject *parent = nullptr);
    ~CImageDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    void setIconPath(const QString &path);
    QString getIconPath() const { return iconPath; }
    QSize getThumbSize() const { return QSize(kTileWidth, kTileHeight); }

    void drawButton(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    bool updateButtonState(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    // The rectangle a thumbnail of that size takes on a tile at rect.
    static QRect ThumbnailRect(const QRect &rect, const QSize &imageSize);

    ButtonInfo buttons[4];
    int hoverRow = -1;
    QColor textColor;
    QColor backColor;
    QColor borderColor;
    QString iconPath;
    QPixmap pdfIcon;
    QPixmap imageIcon;
    QPixmap failedIcon;
    QPixmap successIcon;

signals:
    void SignalClickedButton(const QModelIndex &index, int nButtonIndex);

private:
    void DrawName(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect, const QString &name) const;
    void DrawStatus(QPainter *painter, const QRect &rect, const QString &text, const QColor &color) const;
};
