/*
 * Converts a tab's label, unsaved mark and page address to mime data for a drag, and back. Write
 * stores each part as its own payload under its own format; Read takes them apart and refuses data
 * without the brand or a usable address before it touches the caller's object.
 */
#include "CTabDragData.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <cstring>

const char *const CTabDragData::BrandFormat = "com_tavrin_tab_drag";
const char *const CTabDragData::DirtyFormat = "application/x-qwidget-bool";
const char *const CTabDragData::TextFormat = "text/plain";
const char *const CTabDragData::PointerFormat = "application/x-qwidget-pointer";
const QByteArray CTabDragData::Brand = QByteArrayLiteral("tavrin");

CTabDragData::CTabDragData(const QString &text, bool dirty, QWidget *widget)
    : text(text), dirty(dirty), widget(widget)
{
}

QMimeData *CTabDragData::CreateMimeData() const
{
    auto *mime = new QMimeData;
    Write(mime);
    return mime;
}

void CTabDragData::Write(QMimeData *mime) const
{
    if (!mime)
        return;
    mime->setData(QString::fromLatin1(BrandFormat), Brand);

    QByteArray mark;
    {
        QDataStream stream(&mark, QIODevice::WriteOnly);
        stream << dirty;
    }
    mime->setData(QString::fromLatin1(DirtyFormat), mark);
    mime->setData(QString::fromLatin1(TextFormat), text.toUtf8());

    // Copies the bytes of the pointer variable itself, 8 of them in a 64-bit process, and nothing
    // of the widget.
    QByteArray pointer(int(sizeof(QWidget *)), '\0');
    QWidget *const value = widget;
    std::memcpy(pointer.data(), &value, sizeof value);
    mime->setData(QString::fromLatin1(PointerFormat), pointer);
}

bool CTabDragData::HasBrand(const QMimeData *mime)
{
    return mime && mime->hasFormat(QString::fromLatin1(BrandFormat));
}

bool CTabDragData::Read(const QMimeData *mime, CTabDragData *data)
{
    if (!data || !HasBrand(mime) || !mime->hasFormat(QString::fromLatin1(PointerFormat)))
        return false;
    const QByteArray pointer = mime->data(QString::fromLatin1(PointerFormat));
    // The exact size keeps the memcpy below from reading past the end of a short payload.
    if (pointer.size() != int(sizeof(QWidget *)))
        return false;
    QWidget *value = nullptr;
    std::memcpy(&value, pointer.constData(), sizeof value);
    if (!value)
        return false;

    // Starts from the defaults and is assigned whole at the end, so a reused target keeps no mark
    // or label from an earlier read.
    CTabDragData result;
    result.widget = value;
    if (mime->hasFormat(QString::fromLatin1(DirtyFormat))) {
        QDataStream stream(mime->data(QString::fromLatin1(DirtyFormat)));
        stream >> result.dirty;
    }
    if (mime->hasFormat(QString::fromLatin1(TextFormat))) {
        QByteArray label = mime->data(QString::fromLatin1(TextFormat));
        // The label ends at the first NUL byte: "ab\0cd" is read as "ab".
        const int end = label.indexOf('\0');
        if (end >= 0)
            label.truncate(end);
        result.text = QString::fromUtf8(label);
    }
    *data = result;
    return true;
}
