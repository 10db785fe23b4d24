/*
 * Places, finds, updates and removes page decorations, which are form XObjects recognised by an
 * Artifact mark on the placement and a private record in the form. An add gets a form, hands it to
 * the caller's build function and then writes the page; a delete takes the objects off the list,
 * writes the page, and after that drops resource names and frees XObjects, so that a failed write
 * can be undone. The methods share the library document, the objects kept as a backup of one page,
 * and an appender; while the appender is set, methods that would rewrite existing content refuse.
 */
#include "decoration/PdfCompoundTypeManager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "content/PdfContentMarks.h"
#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfGeneralState.h"
#include "content/PdfImageObject.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"
#include "content/PdfPathObject.h"
#include "decoration/PdfDecorationAppender.h"
#include "decoration/PdfDocSettings.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzImage.h"
#include "fz/FzObject.h"
#include "fz/FzStreamReader.h"
#include "model/PdfDocContext.h"
#include "resources/PdfImage.h"
#include "types/PdfDate.h"
#include "types/Geometry.h"

namespace folvane {

namespace {

// A settings text is a few hundred bytes; anything past this is not one (a filter bomb).
constexpr size_t kMaxSettingsBytes = size_t(1) << 20;

// The value is a name with exactly these bytes; ToName alone gives "" for a missing entry too.
bool IsNamed(const FzObject& value, const std::string& name)
{
    return value.IsName() && value.ToName() == name;
}

// The mark's properties: inline, or named in the holder's /Properties resources.
FzObject MarkProperties(const PdfContentMark& mark, const PdfPageObject& object)
{
    // An inline dictionary wins over a name. A name is resolved through the object's own holder,
    // because resource names have meaning only within the content that uses them.
    if (mark.properties.IsDict() || mark.propertyName.empty())
        return mark.properties;
    const PdfPageObjectHolder* holder = object.GetHolder();
    return holder ? holder->GetResource("Properties", mark.propertyName.c_str()) : FzObject();
}

bool IsPaginationMark(const PdfContentMark& mark, const PdfPageObject& object, const std::string& typeName)
{
    // Tag, Type and Subtype must all fit: an Artifact mark with Type Pagination and Subtype Header
    // does not match the type name Watermark, and a Pagination dictionary under another tag does
    // not match at all.
    if (mark.tag != "Artifact")
        return false;
    const FzObject properties = MarkProperties(mark, object);
    return properties.IsDict() && IsNamed(properties.DictGet("Type"), "Pagination") &&
           IsNamed(properties.DictGet("Subtype"), typeName);
}

// Gives the private record CreateCompoundForm writes, or an empty object when either level is not
// a dictionary. Callers test the result, or the value they look up in it, before relying on it.
FzObject CompoundDictionary(const FzObject& formDict)
{
    const FzObject pieceInfo = formDict.DictGet("PieceInfo");
    if (!pieceInfo.IsDict())
        return FzObject();
    const FzObject compound = pieceInfo.DictGet("ADBE_CompoundType");
    return compound.IsDict() ? compound : FzObject();
}

bool PieceInfoNames(const PdfForm& form, const std::string& typeName)
{
    return IsNamed(CompoundDictionary(form.GetDictionary()).DictGet("Private"), typeName);
}

// A page's resources, or the category in them, may be another page's too (inherited from the
// page tree, or one indirect dictionary for several pages): the page gets its own copy before
// a name is added or removed, so that nothing changes under the others.
FzObject PrivateResourceCategory(PdfPageObjectHolder* holder, const char* category)
{
    if (!holder)
        return FzObject();
    const FzLibDoc lib = holder->GetLibDoc();
    if (holder->IsPage()) {
        const FzObject pageDict = holder->GetDictionary();
        FzObject own = pageDict.DictGet("Resources");
        // No dictionary here means the page inherits its resources; an indirect one may serve
        // several pages. Both cases give the page a copy as its own entry, and a page that has
        // neither starts with an empty dictionary.
        if (!own.IsDict() || own.IsIndirect()) {
            const FzObject current = holder->GetResources();
            FzObject copy = current.IsDict() ? FzObject::CopyDict(lib, current) : FzObject::NewDict(lib, 4);
            if (copy.IsEmpty())
                return FzObject();
            pageDict.DictPut("Resources", copy);
            own = copy;
        }
        // The copied resources can still point to an indirect category dictionary that other pages
        // use, so the category needs its own copy as well.
        const FzObject entry = own.DictGet(category);
        if (entry.IsIndirect() && entry.IsDict()) {
            FzObject copy = FzObject::CopyDict(lib, entry);
            if (!copy.IsEmpty())
                own.DictPut(category, copy);
        }
    }
    // Looked up again so that the caller sees the copy. An empty result means there is no such
    // category, which the removing callers take as nothing to remove. Holders other than pages
    // reach this line without a copy being made.
    return holder->GetResources().DictGet(category);
}

// The low 32 bits of an id are the object number, the high 32 the generation: object 12 of
// generation 1 has the id 4294967308, and this gives 12 again. An id of 0 gives 0, which callers
// treat as no object.
int NumberOf(uint64_t id)
{
    return static_cast<int>(id & 0xFFFFFFFFu);
}

// What a build changes in a form it reuses before the whole add is known to work: its box and
// its settings text. Put back when a later part of the add fails.
struct FormSnapshot {
    FzLibDoc lib;
    FzObject form;
    // Stays empty when the form had no BBox array; Restore then leaves the box alone.
    FzObject bbox;
    // The form's own settings stream, not a copy: Restore writes the old text into the same
    // object, so the form's reference to it need not change.
    FzObject settings;
    std::string text;
    // Tells a decoded but empty text, which is put back, from no text at all.
    bool hadText = false;
};

FormSnapshot Snapshot(const PdfForm& form)
{
    FormSnapshot snapshot;
    snapshot.form = form.GetDictionary();
    snapshot.lib = form.GetLibDoc();
    const FzLibDoc lib = snapshot.lib;
    const FzObject bbox = snapshot.form.DictGet("BBox");
    // Copied, since holding the form's own array would let a change made in place reach the
    // snapshot too.
    if (bbox.IsArray())
        snapshot.bbox = FzObject::CopyArray(lib, bbox);
    const FzObject settings = CompoundDictionary(snapshot.form).DictGet("DocSettings");
    // Only an indirect stream is saved because StoreDocSettings overwrites just that kind in
    // place; otherwise it attaches a new stream and the old text is not written over.
    if (settings.IsStream() && settings.IsIndirect()) {
        FzBuffer bytes;
        if (FzStreamReader::Decode(settings, kMaxSettingsBytes, &bytes) == FzStreamReader::kOk) {
            snapshot.settings = settings;
            snapshot.text.assign(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetLength());
            snapshot.hadText = true;
        }
    }
    return snapshot;
}

void Restore(const FormSnapshot& snapshot)
{
    if (!snapshot.bbox.IsEmpty())
        snapshot.form.DictPut("BBox", snapshot.bbox);
    if (snapshot.hadText)
        snapshot.settings.WriteFlateStream(FzBuffer(snapshot.lib, snapshot.text.data(), snapshot.text.size()));
}

// Takes the graphics state names the removed objects set (a decoration's opacity) that no
// object left on the page sets out of the page's own resources (a copy of them when they are
// shared with other pages or inherited).
template <typename Objects>
void DropUnusedStateNames(PdfPageObjectHolder* page, const Objects& removed)
{
    // Works by difference: the names the removed objects set, minus those still set on the page.
    // If the removed ones set A and B and a remaining object sets B, only A goes. The removed
    // objects must be off the page's list already, or they would count as users of their own
    // names.
    std::set<std::string> names;
    auto visit = [](const PdfPageObject* object, const std::function<void(const std::string&)>& use) {
        const std::vector<PdfExtGStateRef>* refs = object ? object->GetGeneralState().GetExtGStates() : nullptr;
        for (size_t i = 0; refs && i < refs->size(); ++i)
            use((*refs)[i].name);
    };
    for (const auto& entry : removed)
        visit(entry.second.get(), [&names](const std::string& name) { names.insert(name); });
    for (int i = 0, n = page->GetObjectCount(); i < n && !names.empty(); ++i)
        visit(page->GetObject(i), [&names](const std::string& name) { names.erase(name); });
    // A state that came without a resource name is collected as the empty string; it has no entry
    // to remove.
    names.erase(std::string());
    // The call matters for its effect as well as its result: it gives the page its own category
    // before the names below are taken out of it.
    if (names.empty() || PrivateResourceCategory(page, "ExtGState").IsEmpty())
        return;
    for (const std::string& name : names)
        page->RemoveExtGState(name.c_str());
}

// Takes the XObject names of removed forms that no object left on the page draws out of the
// page's own resources (a copy of them when they are shared with other pages or inherited),
// and the graphics state names only they set.
template <typename Objects>
void DropUnusedFormNames(PdfPageObjectHolder* page, const Objects& removed)
{
    // Done before the form names, because the early return further down would otherwise skip the
    // states when no form name is left to drop.
    DropUnusedStateNames(page, removed);
    std::set<std::string> names;
    for (const auto& entry : removed) {
        const PdfFormObject* form = entry.second ? entry.second->AsForm() : nullptr;
        if (form && !form->GetXObjectName().empty())
            names.insert(form->GetXObjectName());
    }
    for (int i = 0, n = page->GetObjectCount(); i < n && !names.empty(); ++i) {
        const PdfFormObject* form = page->GetObject(i) ? page->GetObject(i)->AsForm() : nullptr;
        if (form)
            names.erase(form->GetXObjectName());
    }
    if (names.empty() || PrivateResourceCategory(page, "XObject").IsEmpty())
        return;
    for (const std::string& name : names)
        page->RemoveXObjectResource(name.c_str());
}

// Gives 0 for null, for an object that is not a form and for a placement without a loaded form.
// Real object numbers start at 1, so callers can compare the result without a separate null check.
int FormNumber(PdfPageObject* object)
{
    PdfFormObject* formObject = object ? object->AsForm() : nullptr;
    PdfForm* form = formObject ? formObject->GetForm() : nullptr;
    return form ? NumberOf(form->GetObjectId()) : 0;
}

} // namespace

PdfCompoundTypeManager::PdfCompoundTypeManager(PdfDocContext* document) : m_document(document) {}

PdfCompoundTypeManager::PdfCompoundTypeManager(PdfDocContext* document, const FzLibDoc& libDoc)
    : m_document(document), m_libDoc(libDoc)
{
}

// Remembers the library document of the first page seen, unless the constructor was given one. It
// has to run before IsPlacedAnywhere and DeleteObject: without a document the first reports a form
// as placed and the second deletes nothing.
void PdfCompoundTypeManager::Learn(PdfPageObjectHolder* page) const
{
    if (page && !m_libDoc.IsValid())
        m_libDoc = page->GetLibDoc();
}

PdfCompoundTypeManager::~PdfCompoundTypeManager() = default;

// With markOnly the mark on the placement is enough, which is how deleting and replacing find
// decorations whose form lacks the private record. Without it the form's record must name the type
// too, as reading needs: the settings are stored in that record.
bool PdfCompoundTypeManager::IsCompoundObject(PdfPageObject* object, const std::string& typeName, bool markOnly) const
{
    const PdfFormObject* formObject = object ? object->AsForm() : nullptr;
    const PdfForm* form = formObject ? formObject->GetForm() : nullptr;
    const std::vector<PdfContentMark>* marks = form ? object->GetMarks().GetMarks() : nullptr;
    if (!marks)
        return false;
    for (const PdfContentMark& mark : *marks) {
        if (!IsPaginationMark(mark, *object, typeName))
            continue;
        if (markOnly || PieceInfoNames(*form, typeName))
            return true;
    }
    return false;
}

std::unique_ptr<PdfForm> PdfCompoundTypeManager::CreateCompoundForm(PdfPageObjectHolder* page,
                                                                    const std::string& typeName, const PdfRect& bbox,
                                                                    const PdfMatrix& matrix) const
{
    if (!page)
        return nullptr;
    const FzLibDoc lib = page->GetLibDoc();
    const FzObject xobject = FzObject::CreateFormXObject(lib, bbox, matrix);
    // The form must be an indirect object with a number, since page resources, settings and later
    // lookups all refer to it by that number.
    if (xobject.IsEmpty() || xobject.GetObjectNumber() < 1)
        return nullptr;
    const FzObject compound = FzObject::NewDict(lib, 3);
    compound.DictPut("Private", FzObject::NewName(lib, typeName));
    const std::string date = CurrentPdfDateText();
    compound.DictPut("LastModified", FzObject::NewString(lib, date.data(), static_cast<int>(date.size())));
    const FzObject pieceInfo = FzObject::NewDict(lib, 1);
    pieceInfo.DictPut("ADBE_CompoundType", compound);
    xobject.DictPut("PieceInfo", pieceInfo);
    // The tag is read back before the form is handed out. A form without it would be refused by
    // CreateFormObjectForXObject and by reading, so it is deleted again and the caller gets null.
    if (!CompoundDictionary(xobject).IsDict()) {
        FzObject::DeleteObject(lib, xobject.GetObjectNumber());
        return nullptr;
    }
    return std::unique_ptr<PdfForm>(new PdfForm(page->GetDocument(), xobject));
}

std::unique_ptr<PdfForm> PdfCompoundTypeManager::CreateFormObjectForXObject(PdfPageObjectHolder* page,
                                                                            uint64_t objectId,
                                                                            const std::string& typeName) const
{
    const int number = NumberOf(objectId);
    if (!page || number < 1)
        return nullptr;
    const FzLibDoc lib = page->GetLibDoc();
    const FzObject xobject = FzObject::NewIndirect(lib, number, static_cast<int>(objectId >> 32));
    // The id comes from stored settings and may by now belong to another object. Only a form whose
    // private record names the same type is accepted; for anything else the result is null and
    // FormForBuild makes a new form instead of drawing over a foreign one.
    if (!xobject.IsDict() || !IsNamed(xobject.DictGet("Subtype"), "Form") ||
        !IsNamed(CompoundDictionary(xobject).DictGet("Private"), typeName))
        return nullptr;
    return std::unique_ptr<PdfForm>(new PdfForm(page->GetDocument(), xobject));
}

// Takes the form over: the new page object holds it, and the page holds that object, so the
// returned pointer is borrowed. An empty name is filled with a newly registered one; passing that
// name back in for a further placement of the same form reuses its resource entry.
PdfFormObject* PdfCompoundTypeManager::InsertCompoundObject(PdfPageObjectHolder* page, std::unique_ptr<PdfForm> form,
                                                            const std::string& typeName, bool onTop,
                                                            std::string& name) const
{
    if (!page || !form)
        return nullptr;
    const uint64_t id = form->GetObjectId();
    const FzLibDoc lib = page->GetLibDoc();
    if (name.empty()) {
        // Called for its effect: the page must have its own XObject category before a name is
        // added, or the name would show up in the resources of other pages too.
        PrivateResourceCategory(page, "XObject");
        name = page->NewFormName();
        page->AddFormResource(name.c_str(), FzObject::NewIndirect(lib, NumberOf(id), static_cast<int>(id >> 32)));
    }
    PdfFormObject* object = new PdfFormObject(page, form.release());
    object->SetXObjectName(name);
    const FzObject properties = FzObject::NewDict(lib, 2);
    properties.DictPut("Type", FzObject::NewName(lib, "Pagination"));
    properties.DictPut("Subtype", FzObject::NewName(lib, typeName));
    // The properties go in inline, without a name, so IsPaginationMark can recognise the placement
    // without a Properties resource.
    object->GetMarks().AddMark("Artifact", "", properties);
    if (onTop) {
        page->AppendObject(object);
    } else {
        // Objects are painted in list order, so position 0 lies behind the rest. With an appender
        // the existing content is not rewritten, and the count tells it how many of the new
        // objects belong before that content.
        page->InsertObjectAt(0, object);
        if (m_appender)
            ++m_appendedBehind;
    }
    page->SetModified(true);
    return object;
}

// The number of components picks the colour space: 1 is grey, 3 RGB, 4 CMYK, each value limited to
// 0 to 1 first. CMYK 0, 0.5, 1, 0.2 gives red 1 * 0.8 = 0.8, green 0.5 * 0.8 = 0.4 and blue 0. Any
// other count returns false and leaves rgb unset, so callers then set no colour.
bool PdfCompoundTypeManager::ToRgb(const PdfColor& color, float rgb[3])
{
    const auto unit = [](float v) { return ClampToUnit(v); };
    if (color.size() == 1) {
        rgb[0] = rgb[1] = rgb[2] = unit(color[0]);
    } else if (color.size() == 3) {
        for (int i = 0; i < 3; ++i)
            rgb[i] = unit(color[i]);
    } else if (color.size() == 4) {
        const float k = unit(color[3]);
        for (int i = 0; i < 3; ++i)
            rgb[i] = (1.0f - unit(color[i])) * (1.0f - k);
    } else {
        return false;
    }
    return true;
}

bool PdfCompoundTypeManager::AddColorRectangle(PdfPageObjectHolder* holder, const PdfColor& color,
                                               const PdfPoint& corner1, const PdfPoint& corner2)
{
    if (!holder)
        return false;
    PdfPathObject* path = new PdfPathObject(holder);
    path->SetFill(true);
    float rgb[3];
    if (ToRgb(color, rgb))
        path->GetColorState().SetColor("DeviceRGB", rgb, 3, false);
    // The size is taken without sign but the origin stays corner1, which therefore has to be the
    // lower left corner: (10, 20) and (110, 70) give a rectangle at (10, 20), 100 wide and 50
    // high.
    path->SetRectangle(corner1.x, corner1.y, std::abs(corner2.x - corner1.x), std::abs(corner2.y - corner1.y));
    holder->AppendObject(path);
    holder->SetModified(true);
    return true;
}

// Unlike AddColorRectangle this does not add the path to the holder: the caller gets it unplaced
// and has to append or delete it.
PdfPathObject* PdfCompoundTypeManager::CreateLineObject(PdfPageObjectHolder* holder, const PdfColor& color,
                                                        float width, const PdfPoint& from, const PdfPoint& to)
{
    if (!holder)
        return nullptr;
    PdfPathObject* path = new PdfPathObject(holder);
    path->SetStroke(true);
    float rgb[3];
    if (ToRgb(color, rgb))
        path->GetColorState().SetColor("DeviceRGB", rgb, 3, true);
    path->GetStrokeState().SetLineWidth(width);
    path->MoveTo(from.x, from.y);
    path->LineTo(to.x, to.y);
    path->UpdateBounds();
    return path;
}

PdfImageObject* PdfCompoundTypeManager::AddImageObject(PdfForm* form, const FzImage& image)
{
    if (!form || !image.HasXObject())
        return nullptr;
    // The page object gets a copy of its own, so the caller's image stays usable afterwards;
    // DrawBuildImage still reads the XObject id from it.
    std::unique_ptr<FzImage> copy(new FzImage(image));
    const int width = copy->GetWidth();
    const int height = copy->GetHeight();
    if (width <= 0 || height <= 0)
        return nullptr;
    PdfImageObject* object = new PdfImageObject(form);
    const std::string name = form->NewImageName();
    object->SetXObjectName(name);
    form->AddImageResource(name.c_str(), copy->GetXObject());
    FzImage* given = copy.release();
    object->SetFzImage(given);
    // An image is painted into the unit square, so this matrix makes one pixel one unit of the
    // form: an image of 200 by 100 pixels covers 200 by 100 units. Size and position on the page
    // are left to the form's placement.
    PdfMatrix matrix;
    matrix.a = static_cast<float>(width);
    matrix.d = static_cast<float>(height);
    object->SetMatrix(matrix);
    object->UpdateBounds();
    form->AppendObject(object);
    form->SetModified(true);
    return object;
}

std::string PdfCompoundTypeManager::AddOpacityExtGState(PdfPageObjectHolder* holder, float opacity) const
{
    if (!holder)
        return std::string();
    // Limited to what PDF allows for alpha, so 1.5 is stored as 1. The value is set for fills (ca)
    // and strokes (CA) alike, so that both fade equally.
    const float alpha = ClampToUnit(opacity);
    const FzLibDoc lib = holder->GetLibDoc();
    PrivateResourceCategory(holder, "ExtGState");
    const std::string name = holder->NewExtGStateName();
    const FzObject state = FzObject::NewDict(lib, 3);
    state.DictPut("Type", FzObject::NewName(lib, "ExtGState"));
    state.DictPut("ca", FzObject::NewReal(lib, alpha));
    state.DictPut("CA", FzObject::NewReal(lib, alpha));
    holder->AddExtGStateResource(name.c_str(), state);
    // The state is only registered here; it has no effect until the caller sets the returned name
    // on an object. Without a holder the name is empty.
    return name;
}

// Gives the upright box around the turned rectangle: 200 by 100 turned by 90 degrees becomes 100
// wide and 200 high. The turn also moves the rectangle, so the result need not start at the old
// corner and its coordinates can be negative.
PdfRect PdfCompoundTypeManager::GetRotatedBounds(int angle, const PdfRect& rect)
{
    PdfRect turned = FzGeometryMath::TransformRect(rect, FzGeometryMath::Rotation(static_cast<float>(angle)));
    turned.Normalize();
    return turned;
}

// Removes the placement's resource name and, on request, its form, but not the object from the
// page's list. Callers take the object off first with TakeObjects and keep it alive during the
// call, since name and form number are read from it. An object still on the list would also count
// as a placement and keep its form.
void PdfCompoundTypeManager::RemoveCompoundObject(PdfPageObjectHolder* page, PdfPageObject* object,
                                                  bool deleteXObject) const
{
    PdfFormObject* formObject = object ? object->AsForm() : nullptr;
    if (!page || !formObject || !formObject->GetForm())
        return;
    Learn(page);
    // The name goes first: looking it up after the object was freed would resolve a free entry.
    if (!formObject->GetXObjectName().empty() && page->GetXObject(formObject->GetXObjectName().c_str()).IsDict() &&
        !PrivateResourceCategory(page, "XObject").IsEmpty())
        page->RemoveXObjectResource(formObject->GetXObjectName().c_str());
    // A form other pages still draw stays.
    if (deleteXObject)
        FreeFormIfUnplaced(NumberOf(formObject->GetForm()->GetObjectId()), page);
}

bool PdfCompoundTypeManager::FreeFormIfUnplaced(int number, PdfPageObjectHolder* current) const
{
    if (number < 1 || IsPlacedAnywhere(number, current))
        return false;
    // Names the page kept for it (a delete by mark leaves them) would point at a free entry.
    const FzObject xobjects = current ? current->GetResources().DictGet("XObject") : FzObject();
    // The keys are collected first and removed in a second loop, because removing entries while
    // walking the dictionary by index would shift the ones not yet seen.
    std::vector<std::string> names;
    for (int k = 0, count = xobjects.IsDict() ? xobjects.DictLength() : 0; k < count; ++k) {
        if (xobjects.GetDictValue(k).GetObjectNumber() == number && xobjects.GetDictKeyName(k))
            names.push_back(xobjects.GetDictKeyName(k));
    }
    if (!names.empty() && !PrivateResourceCategory(current, "XObject").IsEmpty()) {
        for (const std::string& name : names)
            current->RemoveXObjectResource(name.c_str());
    }
    // True means the object was really deleted; a form that is still placed, or whose deletion
    // failed, gives false.
    return DeleteObject(number) == 1;
}

bool PdfCompoundTypeManager::IsPlacedAnywhere(int number, PdfPageObjectHolder* current) const
{
    if (number < 1)
        return false;
    // Without the page list nothing can be known: the form is kept.
    if (!m_document || !m_libDoc.IsValid())
        return true;
    // The current page is judged by its object list and left out of the loop over the document's
    // pages: its resources may still name a form whose placement was just taken off, and that name
    // alone must not keep the form.
    const int currentNumber = current ? NumberOf(current->GetObjectId()) : 0;
    if (current) {
        for (int i = 0, n = current->GetObjectCount(); i < n; ++i) {
            if (FormNumber(current->GetObject(i)) == number)
                return true;
        }
    }
    for (int i = 0, n = m_document->GetPageCount(); i < n; ++i) {
        const uint64_t id = m_document->GetPageId(i);
        if (NumberOf(id) == currentNumber)
            continue;
        const FzObject pageDict = FzObject::NewIndirect(m_libDoc, NumberOf(id), static_cast<int>(id >> 32));
        // Other pages are judged by their resources, without parsing their content. A name counts
        // as a use even if the content does not draw it, which errs towards keeping the form.
        const FzObject xobjects = pageDict.DictGet("Resources").DictGet("XObject");
        for (int k = 0, count = xobjects.IsDict() ? xobjects.DictLength() : 0; k < count; ++k) {
            if (xobjects.GetDictValue(k).GetObjectNumber() == number)
                return true;
        }
    }
    return false;
}

int PdfCompoundTypeManager::DeleteObject(int number) const
{
    if (number < 1)
        return 0;
    // Gives 1 for a deleted object and 0 otherwise, so without a known library document the answer
    // is 0.
    return m_libDoc.IsValid() && FzObject::DeleteObject(m_libDoc, number) ? 1 : 0;
}

bool PdfCompoundTypeManager::DeleteDecorations(PdfPageObjectHolder* page, const std::string& typeName, bool backup,
                                               bool rewrite, bool endBackup)
{
    // A page whose objects were not read is never rewritten, nor its objects kept.
    if (m_appender)
        return false;
    // Objects held from an earlier delete are destroyed here, even when this call then finds no
    // decoration to remove.
    if (endBackup) {
        m_backupObjects.clear();
        m_backupPageId = 0;
    }
    if (!page)
        return false;
    Learn(page);
    if (backup)
        m_backupPageId = NumberOf(page->GetObjectId());
    std::vector<int> indices;
    for (int i = 0, n = page->GetObjectCount(); i < n; ++i) {
        if (IsCompoundObject(page->GetObject(i), typeName, true))
            indices.push_back(i);
    }
    // Nothing to remove counts as false. The page number is reset unless objects from an earlier
    // delete are still held, because it says which page those belong to.
    if (indices.empty()) {
        if (m_backupObjects.empty())
            m_backupPageId = 0;
        return false;
    }
    Removed removed = TakeObjects(page, indices);
    // Content that could not be written leaves the page as it was, and says so.
    if (rewrite && PdfContentWriter(page).Write(true) != 1) {
        PutBack(page, removed);
        return false;
    }
    // Without a backup, the names only the removed forms used leave the page's resources: the
    // forms, their settings streams and what they hold are then reachable only from pages that
    // still show them. A backup keeps them named, to be put back.
    if (!backup)
        DropUnusedFormNames(page, removed);
    if (backup) {
        // The keys are the positions the objects had before the removal, which PutBack needs to
        // restore the painting order.
        for (auto& entry : removed)
            m_backupObjects[entry.first] = std::move(entry.second);
    }
    return true;
}

bool PdfCompoundTypeManager::RestoreBackup(PdfPageObjectHolder* page)
{
    // A backup fits only the page it was taken from, recognised by object number. It can be used
    // once: a restore empties it, and a second call returns false.
    if (!page || m_appender || m_backupObjects.empty() || NumberOf(page->GetObjectId()) != m_backupPageId)
        return false;
    // A kept form whose name the page no longer has would paint nothing the file names.
    for (auto it = m_backupObjects.begin(); it != m_backupObjects.end();) {
        PdfFormObject* formObject = it->second ? it->second->AsForm() : nullptr;
        if (formObject && !page->GetXObject(formObject->GetXObjectName().c_str()).IsDict())
            it = m_backupObjects.erase(it);
        else
            ++it;
    }
    if (m_backupObjects.empty()) {
        m_backupPageId = 0;
        return false;
    }
    PutBack(page, m_backupObjects);
    m_backupObjects.clear();
    m_backupPageId = 0;
    PdfContentWriter(page).Write(true);
    return true;
}

bool PdfCompoundTypeManager::ReadCompoundSettings(PdfPageObject* object, const std::string& typeName,
                                                  PdfDocSettings& settings, bool* textRead,
                                                  std::string* lastModified) const
{
    // The outputs are reset before the first check, so a failed read does not leave values from an
    // earlier object in them.
    if (textRead)
        *textRead = false;
    if (lastModified)
        lastModified->clear();
    if (!IsCompoundObject(object, typeName, false))
        return false;
    // The chain needs no null checks, because IsCompoundObject has just confirmed that the object
    // has a form.
    const FzObject compound = CompoundDictionary(object->AsForm()->GetForm()->GetDictionary());
    const FzObject stream = compound.DictGet("DocSettings");
    if (stream.IsStream()) {
        // Settings that are there but refused (over the limits, not a settings document)
        // describe nothing: they are not taken for the defaults.
        FzBuffer bytes;
        if (FzStreamReader::Decode(stream, kMaxSettingsBytes, &bytes) != FzStreamReader::kOk || bytes.GetLength() == 0)
            return false;
        const std::string text(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetLength());
        if (!settings.ReadXml(text))
            return false;
        if (textRead)
            *textRead = true;
    }
    const FzObject date = compound.DictGet("LastModified");
    if (lastModified && date.IsString())
        *lastModified = date.ToPdfString().ToUtf8();
    // A decoration without a settings stream still counts as read, with settings untouched and
    // textRead false; that flag is how a caller tells stored settings from its own defaults.
    return true;
}

// Offers the page's objects to read in painting order and stops at the first one it accepts.
// Objects of every kind are passed in, so read has to do the type check itself.
bool PdfCompoundTypeManager::LoadFirstSettings(PdfPageObjectHolder* page,
                                               const std::function<bool(PdfPageObject*)>& read)
{
    if (!page)
        return false;
    for (int i = 0, n = page->GetObjectCount(); i < n; ++i) {
        if (read(page->GetObject(i)))
            return true;
    }
    return false;
}

void PdfCompoundTypeManager::StoreDocSettings(PdfForm* form, const PdfDocSettings& settings) const
{
    if (!form)
        return;
    const FzObject compound = CompoundDictionary(form->GetDictionary());
    if (!compound.IsDict())
        return;
    const FzLibDoc lib = form->GetLibDoc();
    FzObject stream = compound.DictGet("DocSettings");
    // An existing indirect stream is kept and overwritten, which is what lets Snapshot and Restore
    // bring the old text back. Otherwise a new object is added, since a PDF stream has to be
    // indirect.
    if (!stream.IsStream() || !stream.IsIndirect()) {
        stream = FzObject::AddObject(lib, FzObject::NewDict(lib, 2));
        if (stream.IsEmpty())
            return;
        compound.DictPut("DocSettings", stream);
    }
    const std::string text = settings.WriteXml();
    stream.WriteFlateStream(FzBuffer(lib, text.data(), text.size()));
}

PdfCompoundTypeManager::Removed PdfCompoundTypeManager::TakeObjects(PdfPageObjectHolder* page,
                                                                    const std::vector<int>& indices)
{
    // One pass over the list: a page with thousands of decorations is cleared in linear time.
    Removed removed;
    // Objects and indices are paired by position, so the indices must be in the order the page
    // returns the objects; callers collect them in ascending order.
    const std::vector<PdfPageObject*> objects = page->RemoveObjectsAt(indices);
    for (size_t i = 0; i < objects.size() && i < indices.size(); ++i)
        removed[indices[i]].reset(objects[i]);
    page->SetModified(true);
    return removed;
}

void PdfCompoundTypeManager::PutBack(PdfPageObjectHolder* page, Removed& removed)
{
    if (removed.empty())
        return;
    // The positions are those of the full list, so they fit only when lower ones are filled first.
    // With objects 0 and 3 taken from A B C D E, B C E is left; A goes back to 0, then D to 3, and
    // the old order is restored.
    std::vector<std::pair<int, PdfPageObject*>> ascending;
    ascending.reserve(removed.size());
    for (auto& entry : removed) {
        if (entry.second) {
            entry.second->SetHolder(page);
            // Released to the page, which holds the object from here on; removed is cleared
            // afterwards and owns nothing more.
            ascending.emplace_back(entry.first, entry.second.release());
        }
    }
    removed.clear();
    page->InsertObjectsAt(ascending);
    page->SetModified(true);
}

std::unique_ptr<PdfForm> PdfCompoundTypeManager::FormForBuild(PdfPageObjectHolder* page, const std::string& typeName,
                                                              uint64_t formObjectId, bool* made) const
{
    *made = false;
    // An id without a number, or one that no longer leads to a form of this type, falls through to
    // a new form. The made flag lets callers delete what they created on failure while leaving a
    // reused form, which other pages may draw, in place.
    if (NumberOf(formObjectId) > 0) {
        std::unique_ptr<PdfForm> form = CreateFormObjectForXObject(page, formObjectId, typeName);
        if (form)
            return form;
    }
    std::unique_ptr<PdfForm> form = CreateCompoundForm(page, typeName, PdfRect{0, 0, 1, 1}, PdfMatrix());
    *made = form != nullptr;
    return form;
}

// The case of a single part. The id is read as the form to reuse and overwritten with the form
// actually used, but only after the whole add has worked.
bool PdfCompoundTypeManager::AddDecoration(PdfPageObjectHolder* page, const PdfDecorationKind& kind,
                                           uint64_t& formObjectId, bool replace)
{
    std::vector<PdfDecorationPart> parts(1);
    parts[0].build = kind.build;
    parts[0].formObjectId = &formObjectId;
    return AddDecorations(page, kind.typeName, parts, replace, true);
}

bool PdfCompoundTypeManager::AddDecorations(PdfPageObjectHolder* page, const std::string& typeName,
                                            std::vector<PdfDecorationPart>& parts, bool replace, bool endBackup)
{
    return AddDecorations(page, typeName, parts, replace, endBackup, nullptr);
}

bool PdfCompoundTypeManager::AddDecorations(PdfPageObjectHolder* page, const std::string& typeName,
                                            std::vector<PdfDecorationPart>& parts, bool replace, bool endBackup,
                                            const std::function<bool(int formNumber)>& which)
{
    if (!page || parts.empty())
        return false;
    // Checked for all parts before the page is touched, so a bad part needs no undoing.
    for (const PdfDecorationPart& part : parts) {
        if (!part.build || !part.formObjectId)
            return false;
    }
    Learn(page);
    m_appendedBehind = 0;
    // Replaced decorations stay at hand until every build has worked.
    Removed replaced;
    if (replace) {
        std::vector<int> indices;
        for (int i = 0, n = page->GetObjectCount(); i < n; ++i) {
            PdfPageObject* object = page->GetObject(i);
            // With a filter, only decorations whose form number it accepts are replaced; without
            // one, those of the type all are.
            if (IsCompoundObject(object, typeName, true) && (!which || which(FormNumber(object))))
                indices.push_back(i);
        }
        if (!indices.empty())
            replaced = TakeObjects(page, indices);
    }
    // The objects already there: whatever else stands on the page after a failed build is this add's.
    std::unordered_set<const PdfPageObject*> existing;
    // Kept as pointers, not positions, because a build may insert at the front and shift the
    // objects after it.
    for (int i = 0, n = page->GetObjectCount(); i < n; ++i)
        existing.insert(page->GetObject(i));
    std::vector<uint64_t> ids;
    std::vector<int> made;
    std::vector<FormSnapshot> reused;
    // A failed add leaves the page as it was: the forms it rebuilt get their box and settings
    // back, what it placed goes again with the names it registered and the forms it made, and
    // what it replaced comes back.
    auto fail = [&]() {
        for (const FormSnapshot& snapshot : reused)
            Restore(snapshot);
        std::vector<int> placed;
        for (int i = 0, n = page->GetObjectCount(); i < n; ++i) {
            if (!existing.count(page->GetObject(i)))
                placed.push_back(i);
        }
        Removed undone = TakeObjects(page, placed);
        // Only the names go here. The forms made for this add are deleted by number below, while
        // reused ones stay in the document.
        for (auto& entry : undone)
            RemoveCompoundObject(page, entry.second.get(), false);
        for (int number : made)
            DeleteObject(number);
        // Comes last, since the stored positions refer to the list before the add and would be
        // wrong with the new objects still on it.
        PutBack(page, replaced);
        return false;
    };
    for (PdfDecorationPart& part : parts) {
        bool fresh = false;
        std::unique_ptr<PdfForm> form = FormForBuild(page, typeName, *part.formObjectId, &fresh);
        // Read before the build, which may take the form over and leave the pointer empty.
        const uint64_t id = form ? form->GetObjectId() : 0;
        if (fresh)
            made.push_back(NumberOf(id));
        else if (form)
            reused.push_back(Snapshot(*form));
        if (!form || !part.build(page, form))
            return fail();
        ids.push_back(id);
    }
    if (replace && endBackup) {
        // A delete of the kind ends the backup, as an explicit delete would.
        m_backupObjects.clear();
        m_backupPageId = 0;
    }
    if (!WriteAdded(page))
        return fail();
    // What was replaced is gone: so are the names only it used (kept until the content is
    // written, so that a failed write puts the page back whole).
    DropUnusedFormNames(page, replaced);
    // The ids are handed out after the write has worked; after a failure the caller still has its
    // old ones.
    for (size_t i = 0; i < parts.size(); ++i)
        *parts[i].formObjectId = ids[i];
    return true;
}

bool PdfCompoundTypeManager::WriteAdded(PdfPageObjectHolder* page)
{
    // With an appender the new objects are added around the existing content; without one the
    // page's content is written anew from the object list.
    if (m_appender)
        return m_appender->Append(page, m_appendedBehind);
    return PdfContentWriter(page).Write(true) == 1;
}

bool PdfCompoundTypeManager::UpdateDecoration(PdfPageObjectHolder* page, const PdfDecorationKind& kind,
                                              uint64_t& formObjectId)
{
    // A page whose objects were not read is never rewritten.
    if (!page || !kind.build || m_appender)
        return false;
    Learn(page);
    // The page's placements of the form (decorations of the kind only); their names go only
    // once the build worked.
    const int number = NumberOf(formObjectId);
    std::vector<int> indices;
    for (int i = 0, n = number > 0 ? page->GetObjectCount() : 0; i < n; ++i) {
        PdfPageObject* object = page->GetObject(i);
        if (FormNumber(object) == number && IsCompoundObject(object, kind.typeName, true))
            indices.push_back(i);
    }
    // Settings read back, or a page the decoration is not on: the update is the page's
    // decoration of the kind from now on.
    if (indices.empty())
        return AddDecoration(page, kind, formObjectId, true);
    std::unique_ptr<PdfForm> form = CreateFormObjectForXObject(page, formObjectId, kind.typeName);
    bool made = false;
    // The placements are there but their form does not carry the private record of this type.
    // Passing 0 skips the lookup that just failed and makes a new form.
    if (!form)
        form = FormForBuild(page, kind.typeName, 0, &made);
    if (!form)
        return false;
    // The old placements leave the list before the build adds its own, and are kept so that a
    // failed build can put them back where they were.
    Removed placed = TakeObjects(page, indices);
    const uint64_t id = form->GetObjectId();
    if (!kind.build(page, form)) {
        if (made)
            DeleteObject(NumberOf(id));
        PutBack(page, placed);
        return false;
    }
    // Only resource names are dropped here; the form itself is not freed, as the new placement may
    // draw the same one.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        RemoveCompoundObject(page, it->second.get(), false);
    DropUnusedStateNames(page, placed);
    formObjectId = id;
    return PdfContentWriter(page).Write(true) == 1;
}

bool PdfCompoundTypeManager::RemovePlacements(PdfPageObjectHolder* page, const std::string& typeName,
                                              uint64_t formObjectId, bool deleteXObject, bool rewrite)
{
    // Placements are matched by object number alone. An id without a number is refused here, so it
    // cannot match objects for which FormNumber gives 0.
    const int number = NumberOf(formObjectId);
    if (number < 1)
        return false;
    return RemovePlacementsIf(page, typeName, [number](int n) { return n == number; }, deleteXObject, rewrite);
}

bool PdfCompoundTypeManager::RemovePlacementsIf(PdfPageObjectHolder* page, const std::string& typeName,
                                                const std::function<bool(int formNumber)>& which,
                                                bool deleteXObject, bool rewrite)
{
    if (!page || !which || m_appender)
        return false;
    Learn(page);
    std::vector<int> indices;
    for (int i = 0, n = page->GetObjectCount(); i < n; ++i) {
        PdfPageObject* object = page->GetObject(i);
        const int number = FormNumber(object);
        // A form object of another kind that happens to draw the number is not this one's.
        if (number > 0 && which(number) && IsCompoundObject(object, typeName, true))
            indices.push_back(i);
    }
    if (indices.empty())
        return false;
    Removed removed = TakeObjects(page, indices);
    // Names and forms are still untouched at this point, so putting the objects back is enough to
    // undo a failed write.
    if (rewrite && PdfContentWriter(page).Write(true) != 1) {
        PutBack(page, removed);
        return false;
    }
    // Names first, on every placement; then each form once, when no page names it any more.
    std::vector<int> forms;
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        RemoveCompoundObject(page, it->second.get(), false);
        forms.push_back(FormNumber(it->second.get()));
    }
    // A state another placement still sets stays.
    DropUnusedStateNames(page, removed);
    if (deleteXObject) {
        // A form placed several times appears once per placement; sorting and removing repeats
        // turns 7, 4, 7 into 4, 7, so each form is freed at most once.
        std::sort(forms.begin(), forms.end());
        forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
        for (int number : forms)
            FreeFormIfUnplaced(number, page);
    }
    return true;
}

// The counterpart of NumberOf: number 12 with generation 1 gives 4294967308. A direct object has
// no number and gives 0. The casts to unsigned keep a negative generation from spreading its sign
// bits.
uint64_t PdfCompoundTypeManager::IdOf(const FzObject& object)
{
    const int number = object.GetObjectNumber();
    const int generation = object.GetGeneration();
    return number > 0 ? static_cast<uint32_t>(number) | (static_cast<uint64_t>(static_cast<uint32_t>(generation)) << 32)
                      : 0;
}

FzObject PdfCompoundTypeManager::ImageXObject(const FzLibDoc& lib, uint64_t id)
{
    if (NumberOf(id) < 1)
        return FzObject();
    const FzObject object = FzObject::NewIndirect(lib, NumberOf(id), static_cast<int>(id >> 32));
    // Checks that the id still leads to an image stream, so a stale id gives an empty object
    // rather than an object of another kind.
    return object.IsStream() && IsNamed(object.DictGet("Subtype"), "Image") ? object : FzObject();
}

uint64_t PdfCompoundTypeManager::FirstImageOfForm(PdfPageObject* object)
{
    PdfFormObject* formObject = object ? object->AsForm() : nullptr;
    PdfForm* form = formObject ? formObject->GetForm() : nullptr;
    if (!form)
        return 0;
    const FzObject xobjects = form->GetDictionary().DictGet("Resources").DictGet("XObject");
    if (!xobjects.IsDict() || xobjects.DictLength() < 1)
        return 0;
    // Only the first XObject entry is looked at, which is the image in a form that holds a single
    // one. If that entry is something else the result is 0, without trying the others.
    const FzObject first = xobjects.GetDictValue(0);
    return IsNamed(first.DictGet("Subtype"), "Image") ? IdOf(first) : 0;
}

bool PdfCompoundTypeManager::ChooseBuildImage(const FzLibDoc& lib, bool imageChanged, const PdfImage& source,
                                              uint64_t imageObjectId, std::unique_ptr<FzImage>& image,
                                              uint64_t* replaced)
{
    image.reset();
    *replaced = 0;
    // The image object already in the document is preferred, to avoid storing the same picture
    // again; a changed image skips it and goes to the source.
    const FzObject kept = imageChanged ? FzObject() : ImageXObject(lib, imageObjectId);
    if (!kept.IsEmpty()) {
        image.reset(new FzImage(kept));
        // An object that gives no usable image is dropped, and the source below takes its place.
        if (!image->GetImage())
            image.reset();
    }
    if (!image) {
        if (!source.GetLibraryImage())
            return false;
        std::unique_ptr<FzImage> made(new FzImage(lib, source.GetLibraryImage(), true));
        made->EnsureXObject();
        if (!made->HasXObject() || IdOf(made->GetXObject()) == 0)
            return false;
        image = std::move(made);
        // Only noted here. The old image is deleted in DrawBuildImage after the new one is in the
        // form, so a failure before that leaves it in the document.
        if (NumberOf(imageObjectId) > 0)
            *replaced = imageObjectId;
    }
    return image->GetWidth() > 0 && image->GetHeight() > 0;
}

bool PdfCompoundTypeManager::DrawBuildImage(PdfForm* form, const FzImage& image, uint64_t replaced,
                                            uint64_t documentImageObjectId, uint64_t& imageObjectId) const
{
    if (!AddImageObject(form, image))
        return false;
    const uint64_t now = IdOf(image.GetXObject());
    // The old image goes unless it is the one just drawn or the one recorded as the document's
    // own. With old 15 and new 22, it is deleted when the recorded number is 0 and kept when that
    // is 15.
    if (replaced && NumberOf(replaced) != NumberOf(now) && NumberOf(replaced) != NumberOf(documentImageObjectId))
        DeleteObject(NumberOf(replaced));
    imageObjectId = now;
    return true;
}

bool PdfCompoundTypeManager::DeleteWithSettings(PdfPageObjectHolder* page, const std::string& typeName,
                                                uint64_t formObjectId, uint64_t imageObjectId,
                                                uint64_t documentImageObjectId, bool deleteObjects, bool rewrite)
{
    if (!page)
        return false;
    // Runs before the image is considered, because IsPlacedAnywhere must see the page without the
    // placements. If the rewrite failed they are back on the list, and the image is kept with
    // them.
    const bool removed = RemovePlacements(page, typeName, formObjectId, deleteObjects, rewrite);
    const int image = NumberOf(imageObjectId);
    // The image goes only with its form: a form still drawn elsewhere still draws it.
    const bool deletable = image > 0 && image != NumberOf(documentImageObjectId) &&
                           !IsPlacedAnywhere(NumberOf(formObjectId), page);
    // With no placement removed, the call can still succeed when deletion was asked for and an
    // unshared image is left over from a form no longer placed.
    if (!removed && (!deleteObjects || !deletable))
        return false;
    // The number is checked to be an image still, as the id may be stale and the object behind it
    // something else by now.
    if (deleteObjects && deletable && !ImageXObject(page->GetLibDoc(), imageObjectId).IsEmpty())
        DeleteObject(image);
    return true;
}

} // namespace folvane
