/*
 * Keeps the clip of a page object in a shared record of owned library paths and text objects.
 * Changes go through Write, which separates this handle from others sharing the record, and the
 * record's deep copy is what keeps two handles from freeing the same path or text.
 */
#include "content/PdfClipPath.h"

#include <cmath>

#include "fz/FzPath.h"
#include "content/PdfTextObject.h"

namespace folvane {

PdfClipPath::Data::Data(const Data& other) : PdfRefCounted(other), context(other.context)
{
    paths.reserve(other.paths.size());
    for (const Entry& entry : other.paths) {
        fz_path* copy = FzPath::Clone(context, entry.path);
        if (copy)
            paths.push_back(Entry{copy, entry.fillRule});
    }
    // Null entries are left out, so the copy's list can be shorter than the source's.
    textClips.reserve(other.textClips.size());
    for (const PdfTextObject* text : other.textClips) {
        if (text)
            textClips.push_back(PdfTextObject::Clone(*text));
    }
}

PdfClipPath::Data::~Data()
{
    Clear();
}

void PdfClipPath::Data::Clear()
{
    for (Entry& entry : paths)
        FzPath::Drop(context, entry.path);
    paths.clear();
    for (PdfTextObject* text : textClips)
        delete text;
    textClips.clear();
}

PdfClipPath::~PdfClipPath() = default;

void PdfClipPath::AddPath(fz_path* path, int32_t fillRule)
{
    if (!path)
        return;
    m_data.Write(m_context)->paths.push_back(Entry{path, fillRule});
}

void PdfClipPath::AddTextClips(std::vector<PdfTextObject*>* textObjects)
{
    if (!textObjects)
        return;
    std::vector<PdfTextObject*>& clips = m_data.Write(m_context)->textClips;
    // Nulling each moved slot leaves one owner per object. A list {A, null, B} appends A and B and
    // keeps its length, now all null.
    for (PdfTextObject*& text : *textObjects) {
        if (text) {
            clips.push_back(text);
            text = nullptr;
        }
    }
}

void PdfClipPath::Transform(const PdfMatrix& matrix)
{
    // Checked before Write, so that a clip without paths is not copied for nothing. Text clips are
    // not touched here.
    if (!HasPaths())
        return;
    Data* data = m_data.Write(m_context);
    for (Entry& entry : data->paths)
        FzPath::Transform(data->context, entry.path, matrix);
}

void PdfClipPath::Translate(float dx, float dy)
{
    // A NaN or infinite offset would spoil every coordinate it is added to, so the whole move is
    // dropped.
    if (!m_data || (dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    if (!HasPaths() && !HasTextClips())
        return;
    Data* data = m_data.Write(m_context);
    PdfMatrix shift;
    shift.e = dx;
    shift.f = dy;
    for (Entry& entry : data->paths)
        FzPath::Transform(data->context, entry.path, shift);
    // Text moves by its origin alone: origin (10, 20) shifted by (5, -3) becomes (15, 17).
    for (PdfTextObject* text : data->textClips) {
        if (!text)
            continue;
        const PdfPoint origin = text->GetOrigin();
        text->SetOrigin(PdfPoint{origin.x + dx, origin.y + dy});
    }
}

} // namespace folvane
