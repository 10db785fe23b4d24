/*
 * Presents a form XObject as a holder of page objects, with its dictionary as the storage for box,
 * matrix, resources and content. ParseContent replaces the object list with what the stream holds,
 * and WriteBack leads the other way, ending in WriteContentStream, which compresses the new text
 * into the same dictionary. Box and matrix are read from the dictionary on each call, so a
 * setter's effect shows at once.
 */
#include "content/PdfForm.h"

#include <algorithm>
#include <string>

#include "fz/FzBuffer.h"
#include "fz/FzGeometryMath.h"
#include "model/PdfDocContext.h"
#include "content/PdfAllStates.h"
#include "content/PdfContentReader.h"
#include "content/PdfFormObject.h"
#include "content/PdfPageObject.h"
#include "os/PdfDumpFile.h"

namespace folvane {

PdfForm::PdfForm(PdfDocContext* document, const FzObject& formDict)
    : PdfPageObjectHolder(document, formDict.GetDocument()), m_dict(formDict)
{
    // Done in the body, once the base and m_dict are set, because the group is read back through
    // this very object.
    PdfTransparencyGroup group;
    ReadTransparencyGroup(group, *this);
    SetTransparencyGroup(group);
}

PdfForm::~PdfForm() = default;

PdfForm* PdfForm::CreateFromObject(PdfPageObjectHolder* holder, const FzObject& formDict)
{
    if (!holder || formDict.IsEmpty())
        return nullptr;
    return new PdfForm(holder->GetDocument(), formDict);
}

PdfForm* PdfForm::CreateNew(PdfPageObjectHolder* holder, const PdfRect& bbox, const PdfMatrix& matrix)
{
    if (!holder)
        return nullptr;
    FzObject dict = FzObject::CreateFormXObject(holder->GetLibDoc(), bbox, matrix);
    if (dict.IsEmpty())
        return nullptr;
    return new PdfForm(holder->GetDocument(), dict);
}

uint64_t PdfForm::GetObjectId() const
{
    // The casts to 32 bits keep a negative number from spreading its sign into the generation
    // half. Object 12 of generation 1 gives 0x10000000C.
    const uint32_t number = static_cast<uint32_t>(m_dict.GetObjectNumber());
    const uint32_t generation = static_cast<uint32_t>(m_dict.GetGeneration());
    return static_cast<uint64_t>(number) | (static_cast<uint64_t>(generation) << 32);
}

int PdfForm::WriteContentStream(const char* bytes, size_t length)
{
    // An empty buffer ends the call before the dictionary's stream is touched, so the old content
    // stays.
    FzBuffer buffer(GetLibDoc(), bytes, length);
    if (buffer.IsEmpty())
        return 0;
    return m_dict.WriteFlateStream(buffer) ? 1 : 0;
}

FzObject PdfForm::GetResources() const
{
    FzObject own = m_dict.DictGet("Resources");
    if (!own.IsEmpty())
        return own;
    // A form without its own Resources uses those of the holder its form object stands in; without
    // an owner the result is empty.
    if (m_owner && m_owner->GetHolder())
        return m_owner->GetHolder()->GetResources();
    return own;
}

void PdfForm::SetResources(const FzObject& resources)
{
    m_dict.DictPut("Resources", resources);
}

void PdfForm::DumpContent()
{
    PdfDocContext* document = GetDocument();
    if (!document)
        return;
    PdfDumpFile out(document->GetFilePath(), "_form_" + std::to_string(m_dict.GetObjectNumber()) + ".txt");
    if (!out.IsOpen())
        return;
    auto dump = [&out](const FzObject& stream) {
        const FzBuffer data = stream.ReadStream();
        if (!data.IsEmpty() && data.GetLength() > 0)
            out.Write(data.GetData(), data.GetLength());
    };
    const FzObject contents = GetContents();
    // Contents may be one stream or an array of them; array elements are dumped in order and those
    // that are not streams are passed over.
    if (contents.IsArray()) {
        const int n = contents.ArrayLength();
        for (int i = 0; i < n; ++i) {
            const FzObject element = contents.ArrayGet(i);
            if (element.IsStream())
                dump(element);
        }
    } else if (contents.IsStream()) {
        dump(contents);
    }
}

int PdfForm::WriteBack(bool force)
{
    // This holds even under force: the object list does not stand for the skipped content, and
    // writing from it would replace that content.
    if (m_contentSkipped && !IsModified())
        return 1;
    return PdfPageObjectHolder::WriteBack(force);
}

bool PdfForm::ParseContent(const PdfAllStates* initial, uint32_t flags, PdfParseBudget* budget)
{
    // The reader appends to the holder, so parsing again without this would double every object.
    DeleteAllObjects();
    m_contentSkipped = false;
    PdfContentReader reader(this);
    return reader.Parse(initial, flags, budget);
}

PdfRect PdfForm::UpdateBBox(bool grow)
{
    if (!grow)
        return GetBBox();
    // An empty form answers an empty box but keeps its stored BBox.
    if (GetObjectCount() == 0)
        return PdfRect();
    // Starts inside out so that the first object's box replaces it; `any` tells whether that
    // happened.
    PdfRect box{1000000.0f, 1000000.0f, -1000000.0f, -1000000.0f};
    bool any = false;
    for (ConstIterator it = Begin(); it != End(); ++it) {
        if (!*it)
            continue;
        // A level line such as (0, 5, 100, 5) still counts, since only a box with neither width
        // nor height is a point.
        const PdfRect& b = (*it)->GetBBox();
        // An object without bounds (a point, or a shading that reaches as far as its clip) and
        // one beyond any reader's range add nothing.
        if (!b.IsBounded() || b.x0 > b.x1 || b.y0 > b.y1 || (b.x0 == b.x1 && b.y0 == b.y1))
            continue;
        box.x0 = std::min(box.x0, b.x0);
        box.y0 = std::min(box.y0, b.y0);
        box.x1 = std::max(box.x1, b.x1);
        box.y1 = std::max(box.y1, b.y1);
        any = true;
    }
    const PdfRect current = GetBBox();
    if (!any)
        return current;
    // The union lets the box grow but never shrink: objects spanning (10, 5, 50, 60) and a current
    // box of (0, 0, 20, 20) give (0, 0, 50, 60).
    box = FzGeometryMath::UnionRect(box, current);
    // A box that is not finite, or the library's infinite one, would lose the form its clip.
    if (!box.IsBounded())
        return current;
    SetBBox(box);
    return box;
}

PdfRect PdfForm::GetBBox() const
{
    return m_dict.DictGet("BBox").ToRect();
}

void PdfForm::SetBBox(const PdfRect& bbox)
{
    m_dict.DictPut("BBox", FzObject::NewRect(GetLibDoc(), bbox));
}

PdfMatrix PdfForm::GetMatrix() const
{
    return m_dict.DictGet("Matrix").ToMatrix();
}

void PdfForm::SetMatrix(const PdfMatrix& matrix)
{
    m_dict.DictPut("Matrix", FzObject::NewMatrix(GetLibDoc(), matrix));
}

} // namespace folvane
