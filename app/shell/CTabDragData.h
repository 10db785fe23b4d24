#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;
class QWidget;

// The data of a tab dragged from one main window's tab bar to another in the same process.
// The page widget travels as its raw address, so a reader must check it against the live
// pages (CTabBar::IsLiveTabPage) before using it.
class CTabDragData
{
public:
    static const char *const BrandFormat;   // "com_tavrin_tab_drag"
    static const char *const DirtyFormat;   // "application/x-qwidget-bool"
    static const char *const TextFormat;    // "text/plain"
    static const char *const PointerFormat; // "application/x-qwidget-pointer"
    static const QByteArray Brand;          // "tavrin"

    CTabDragData() = default;
    CTabDragData(const QString &text, bool dirty, QWidget *widget);

    // A new mime data object holding the four formats in their order; the caller owns it.
    QMimeData *CreateMimeData() const;
    void Write(QMimeData *mime) const;
    // True when the data carries the brand and a pointer payload of exactly pointer size
    // that is not null; the mark and the label are optional and default to false and empty.
    static bool Read(const QMimeData *mime, CTabDragData *data);
    static bool HasBrand(const QMimeData *mime);

    QString text;
    bool dirty = false;
    QWidget *widget = nullptr;
};
