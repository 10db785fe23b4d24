/*
 * Keeps a registry of the form's widgets, one PdfField per widget object number, and a cache of
 * signing states per field number. Loading walks the AcroForm tree to its leaves, while adding and
 * removing also edit the Fields and Kids lists so that form and registry change together. Signing
 * writes a signature value with reserved room, queues the field with the signature library and
 * redraws its widgets; the signature bytes are asked for later through a callback made for that
 * field. Checking and clearing store their results in the cache that later queries answer from.
 */
#include "annot/PdfFieldManager.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "annot/PdfAnnot.h"
#include "annot/PdfField.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfAnnotDocument.h"
#include "fz/FzObject.h"
#include "fz/FzSignature.h"
#include "types/PdfDate.h"
#include "annot/PdfAnnotPage.h"
#include "annot/PdfAnnotPage.h"
#include "types/PdfColor.h"
#include "types/PdfString.h"

namespace folvane {

namespace {

// A field tree deeper than this is malformed; its deeper nodes are skipped.
constexpr int kMaxTreeDepth = 64;
// Nodes read from one field tree at most: a hostile tree stops there, read up to the bound.
constexpr int kMaxTreeNodes = 200000;

// Takes the low 32 bits of the id and drops the generation: 0x0000000200000011 gives 17. Widgets
// that share a field node get the same number, which is the key of the signature cache, while the
// registry is keyed by widget number.
int FieldNumberOf(const PdfField& field)
{
    return static_cast<int>(field.GetFieldObjectId() & 0xffffffffu);
}

// Only equal edges count as no area, so a rect from x 10 to 10 has none, while one with swapped
// corners still has some.
bool HasArea(const PdfRect& r)
{
    return r.x0 != r.x1 && r.y0 != r.y1;
}

// ASCII text as its bytes; other text as UTF-16BE after FE FF, which every reader decodes
// (bare UTF-8 bytes would read as PDFDocEncoding elsewhere).
FzObject TextStringObject(FzLibDoc document, const std::string& text)
{
    // The cast matters where char is signed: byte 0xC3 would be -61 there and pass for ASCII.
    // Empty text counts as ASCII and becomes an empty string.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        FzObject encoded = FzObject::NewTextString(document, PdfString(text));
        // If the encoding yields nothing, the raw bytes are written below rather than no entry at
        // all.
        if (!encoded.IsEmpty())
            return encoded;
    }
    return FzObject::NewString(document, text.data(), static_cast<int>(text.size()));
}

// Puts back a dictionary entry as it was before an edit; an empty handle means it was absent.
void RestoreEntry(const FzObject& dict, const char* key, const FzObject& old)
{
    if (old.IsEmpty())
        dict.DictDelete(key);
    else
        dict.DictPut(key, old);
}

// Temporary pages by page index, each made once however many widgets it holds.
using TemporaryPages = std::map<int, std::unique_ptr<PdfAnnotPage>>;

// The widget's annotation on its page: the loaded page, or a temporary one kept in pages.
PdfAnnot* FindWidgetAnnot(PdfAnnotDocument& document, const PdfField& field, TemporaryPages& pages)
{
    // The page comes from the widget's own P, so a widget whose P gives no positive object number
    // is not found, even if some page lists it.
    const int pageNumber = field.GetPageObject().GetObjectNumber();
    if (pageNumber <= 0)
        return nullptr;
    int index = document.GetPageIndexById(pageNumber);
    if (index < 0) {
        // A miss may only mean that the page list is not built yet, so the lookup is tried once
        // more after building it; a second miss is final.
        document.InitPageList();
        index = document.GetPageIndexById(pageNumber);
        if (index < 0)
            return nullptr;
    }
    PdfAnnotPage* page = document.GetLoadedAnnotPage(index);
    if (!page) {
        // The annotation returned is found through the page held in this map, so the caller must
        // keep the map alive for as long as it uses the pointer.
        std::unique_ptr<PdfAnnotPage>& temporary = pages[index];
        if (!temporary)
            temporary.reset(document.CreateTempAnnotPage(index));
        page = temporary.get();
    }
    PdfPageAnnotManager* annots = page ? page->GetAnnotManager() : nullptr;
    return annots ? annots->FindAnnot(static_cast<int>(field.GetWidgetObjectId() & 0xffffffffu)) : nullptr;
}

// A reference to the node as a list of the form holds it.
FzObject ReferenceTo(const FzObject& node)
{
    return node.IsIndirect() ? node : FzObject::NewIndirect(node.GetDocument(), node.GetObjectNumber(), 0);
}

// Lists the widget, and each parent that lost it from its list, in the form again: under its
// Parent's Kids, or in Fields for a root. Stops at the first node still listed.
void LinkIntoForm(const FzObject& widget, const FzObject& fields)
{
    // Climbs by Parent: if widget 12 is missing from the Kids of 7, it is pushed there, and then 7
    // is checked against its own parent or Fields. The visited set ends a Parent chain that loops,
    // and the depth bound ends one that is too long.
    FzObject node = widget;
    std::unordered_set<int> visited;
    for (int depth = 0; depth <= kMaxTreeDepth && node.IsIndirect(); ++depth) {
        if (!visited.insert(node.GetObjectNumber()).second)
            return;
        const FzObject parent = node.DictGet("Parent");
        if (!parent.IsDict()) {
            if (!fields.ArrayContainsObjectNumber(node))
                fields.ArrayPush(ReferenceTo(node));
            return;
        }
        FzObject kids = parent.DictGet("Kids");
        if (kids.IsEmpty() || kids.IsNull()) {
            parent.DictPut("Kids", FzObject::NewArray(parent.GetDocument(), 1));
            // Read back after the put, so that the push below goes to the array the parent now
            // holds.
            kids = parent.DictGet("Kids");
        }
        // A Kids of another type is a broken tree: no guess where the widget belongs.
        if (!kids.IsArray() || kids.ArrayContainsObjectNumber(node))
            return;
        kids.ArrayPush(ReferenceTo(node));
        node = parent;
    }
}

// Takes the widget out of its list in the form (its Parent's Kids, or Fields), and a parent
// whose Kids it leaves empty out of its own list, and so on up.
void UnlinkFromForm(const FzObject& widget, const FzObject& fields)
{
    // The widget keeps its Parent entry, which is what lets LinkIntoForm find the way back when a
    // removed widget is added again.
    FzObject node = widget;
    std::unordered_set<int> visited;
    for (int depth = 0; depth <= kMaxTreeDepth && node.IsIndirect(); ++depth) {
        const int number = node.GetObjectNumber();
        if (!visited.insert(number).second)
            return;
        const FzObject parent = node.DictGet("Parent");
        const FzObject list = parent.IsDict() ? parent.DictGet("Kids") : fields;
        // Also ends here when the form has no Fields array, so callers may pass whatever the
        // lookup gave them.
        if (!list.IsArray())
            return;
        // Runs from the end because a delete shifts the entries after it. With number 9, the list
        // [5, 9, 9] loses index 2, then index 1, and [5] is left, so duplicates go too.
        for (int i = list.ArrayLength(); i-- > 0;) {
            if (list.ArrayGet(i).GetObjectNumber() == number)
                list.ArrayDelete(i);
        }
        // Fields itself may stay empty. A Kids with entries left still serves other widgets, so
        // its parent stays listed.
        if (!parent.IsDict() || list.ArrayLength() != 0)
            return;
        node = parent;
    }
}

} // namespace

PdfFieldManager::PdfFieldManager(PdfAnnotDocument* document) : m_document(document)
{
    // Without a document there is no signature object, which is why the signature methods test
    // m_signature before they use it.
    if (document)
        m_signature = std::make_unique<FzSignature>(document->GetLibraryDocument());
}

// Forwards the library's request for one field's signature bytes to the document.
class PdfFieldManager::FieldSignData : public internal::IFzSignDataCB {
public:
    // The document is borrowed, not owned. The field number tells the document which field the
    // bytes are for, which the manager's own SignData cannot do.
    FieldSignData(PdfAnnotDocument* document, int fieldNumber) : m_document(document), m_fieldNumber(fieldNumber) {}
    int SignData(const unsigned char* data, uint32_t length, unsigned char* output, uintptr_t reserved1,
                 uintptr_t reserved2) override
    {
        return m_document ? m_document->SignFieldData(m_fieldNumber, data, length, output, reserved1, reserved2) : 0;
    }

private:
    PdfAnnotDocument* m_document;
    int m_fieldNumber;
};

PdfFieldManager::~PdfFieldManager()
{
    // Queued signatures must find no callback once the callbacks are gone.
    m_signature.reset();
    // The map owns its entries through raw pointers, so every PdfField handed out by this manager
    // ends with it.
    for (auto& entry : m_widgets)
        delete entry.second;
}

// Rebuilds the registry from the file. PdfField pointers handed out before are dead afterwards,
// and widgets outside the form's tree are gone until FindOrRegisterWidget is asked for them again.
// A missing AcroForm or Fields leaves the registry empty.
void PdfFieldManager::LoadFields()
{
    for (auto& entry : m_widgets)
        delete entry.second;
    m_widgets.clear();
    if (!m_document)
        return;
    const FzObject form = m_document->GetCatalog().DictGet("AcroForm");
    if (!form.IsDict())
        return;
    const FzObject fields = form.DictGet("Fields");
    if (!fields.IsArray())
        return;
    // The visited set and the budget are shared by all roots, so the bound holds for the whole
    // form and not per entry of Fields.
    std::unordered_set<int> visited;
    int budget = kMaxTreeNodes;
    for (int i = 0; i < fields.ArrayLength() && budget > 0; ++i)
        LoadNode(fields.ArrayGet(i), 0, visited, budget);
}

void PdfFieldManager::LoadNode(const FzObject& node, int depth, std::unordered_set<int>& visited, int& budget)
{
    if (!node.IsDict() || depth > kMaxTreeDepth || budget <= 0)
        return;
    // Counted before the test for repeats, so a list that names one node over and over uses up the
    // budget as well.
    --budget;
    // A node met again adds nothing new: its widgets are registered already.
    const int number = node.GetObjectNumber();
    if (node.IsIndirect() && !visited.insert(number).second)
        return;
    const FzObject kids = node.DictGet("Kids");
    // Any Kids array, even an empty one, makes this an inner node; only nodes without one become
    // registry entries.
    if (kids.IsArray()) {
        for (int i = 0; i < kids.ArrayLength() && budget > 0; ++i)
            LoadNode(kids.ArrayGet(i), depth + 1, visited, budget);
        return;
    }
    // A new slot starts as null, which delete accepts; a number already registered has its old
    // entry freed before it is replaced.
    PdfField*& slot = m_widgets[number];
    delete slot;
    slot = new PdfField(node, this);
}

// Looks up by widget number, not field number; the registry keeps ownership of the result.
PdfField* PdfFieldManager::FindField(int widgetNumber) const
{
    const auto it = m_widgets.find(widgetNumber);
    return it == m_widgets.end() ? nullptr : it->second;
}

PdfField* PdfFieldManager::FindOrRegisterWidget(const FzObject& widget)
{
    // The object number is the registry key, so a widget without a positive one cannot be
    // registered.
    const int number = widget.GetObjectNumber();
    if (number <= 0 || !widget.IsDict())
        return nullptr;
    if (PdfField* known = FindField(number))
        return known;
    // A widget the form's tree does not reach is still a field of its page for every other
    // reader: it is registered as it is, and nothing is written.
    PdfField*& slot = m_widgets[number];
    slot = new PdfField(widget, this);
    return slot;
}

// Makes the widget a field of the form: creates AcroForm and Fields where they are missing, links
// the widget into its list, writes type, name and flags, and registers it. Null comes back for an
// unknown kind, a missing document or a widget without a usable number.
PdfField* PdfFieldManager::AddField(const PdfPageField::Data& data, const FzObject& widget)
{
    PdfField::KindEntry kind;
    if (!PdfField::FindKind(data.kind, kind) || !m_document || !widget.IsDict())
        return nullptr;
    const int number = static_cast<int>(static_cast<uint32_t>(data.widgetId & 0xffffffffu));
    if (number <= 0)
        return nullptr;
    // A widget registered already is returned as it is: neither its lists nor its type, name or
    // flags are written.
    if (PdfField* known = FindField(number))
        return known;
    const FzLibDoc doc = m_document->GetLibraryDocument();
    const FzObject catalog = m_document->GetCatalog();
    FzObject form = catalog.DictGet("AcroForm");
    if (!form.IsDict()) {
        // The form dictionary is added as an object of its own before the catalog refers to it,
        // and the handle used from here on is that object.
        form = FzObject::AddObject(doc, FzObject::NewDict(doc, 2));
        if (!form.IsDict())
            return nullptr;
        catalog.DictPut("AcroForm", form);
    }
    FzObject fields = form.DictGet("Fields");
    if (!fields.IsArray()) {
        form.DictPut("Fields", FzObject::NewArray(doc, 1));
        fields = form.DictGet("Fields");
        if (!fields.IsArray())
            return nullptr;
    }
    // A new widget has no Parent and goes into Fields; one that is put back goes into its Parent's
    // Kids again.
    LinkIntoForm(widget, fields);

    // Held by a smart pointer until it is stored, so an exception in the writes below leaks
    // nothing.
    auto field = std::make_unique<PdfField>(widget, this);
    // Starts from the bits that tell kinds of one type apart and adds the record's own: 0x20000
    // with required and noExport gives 0x20006.
    int flags = kind.flag;
    if (data.readOnly)
        flags |= PdfField::kFlagReadOnly;
    if (data.required)
        flags |= PdfField::kFlagRequired;
    if (data.noExport)
        flags |= PdfField::kFlagNoExport;
    field->SetFieldType(kind.type);
    // The name is written as given, without a test for duplicates. SetFieldName settles the
    // default and the unique name later, and it can only do so once the widget is registered
    // below.
    field->SetPartialName(PdfString(data.name));
    field->SetFlags(flags);
    PdfField*& slot = m_widgets[number];
    delete slot;
    slot = field.release();
    return slot;
}

void PdfFieldManager::PrepareNewWidget(PdfField& field, int32_t kind)
{
    // Signature fields get their look from signing, so they need no font, border or state from
    // here.
    if (!m_document || kind == PdfPageField::kSignature || kind < 1 || kind > 7)
        return;
    const FzLibDoc doc = m_document->GetLibraryDocument();
    const FzObject widget = field.GetWidgetObject();
    // Check boxes and radio buttons draw their marks with glyphs of ZapfDingbats; the other kinds,
    // push buttons included, show text in Helvetica.
    const bool button = kind == PdfPageField::kCheckBox || kind == PdfPageField::kRadioButton;
    const char* resource = button ? "ZaDb" : "Helv";
    const char* baseFont = button ? "ZapfDingbats" : "Helvetica";
    // For a check box this gives "/ZaDb 0 Tf 0 g": a font size of 0 asks the reader to choose the
    // size, and 0 g paints in black.
    const std::string da = std::string("/") + resource + " 0 Tf 0 g";
    widget.DictPut("DA", FzObject::NewString(doc, da.data(), static_cast<int>(da.size())));

    const FzObject form = m_document->GetCatalog().DictGet("AcroForm");
    if (form.IsDict()) {
        // DR belongs to the whole form, so missing levels are added one by one and what is there
        // stays.
        FzObject dr = form.DictGet("DR");
        if (!dr.IsDict()) {
            form.DictPut("DR", FzObject::NewDict(doc, 1));
            dr = form.DictGet("DR");
        }
        FzObject fonts = dr.DictGet("Font");
        if (!fonts.IsDict() && dr.IsDict()) {
            dr.DictPut("Font", FzObject::NewDict(doc, 1));
            fonts = dr.DictGet("Font");
        }
        // A font already under this name is kept, since the DA of other fields may refer to it.
        if (fonts.IsDict() && fonts.DictGet(resource).IsEmpty()) {
            FzObject font = FzObject::NewDict(doc, 4);
            font.DictPut("Type", FzObject::NewName(doc, "Font"));
            font.DictPut("Subtype", FzObject::NewName(doc, "Type1"));
            font.DictPut("BaseFont", FzObject::NewName(doc, baseFont));
            // ZapfDingbats has a built-in encoding of symbols, so only the text font names a Latin
            // one.
            if (!button)
                font.DictPut("Encoding", FzObject::NewName(doc, "WinAnsiEncoding"));
            fonts.DictPut(resource, FzObject::AddObject(doc, font));
        }
    }
    // An MK the widget has already is left whole; only a widget without one gets the black border
    // colour.
    if (widget.DictGet("MK").IsEmpty()) {
        FzObject mk = FzObject::NewDict(doc, 1);
        mk.DictPut("BC", FzObject::NewColor(doc, PdfColor(std::vector<float>{0.0f, 0.0f, 0.0f})));
        widget.DictPut("MK", mk);
    }
    if (button) {
        // V holds the field's value and AS picks the appearance state shown, so both start at Off
        // to agree that the button is not set.
        widget.DictPut("V", FzObject::NewName(doc, "Off"));
        widget.DictPut("AS", FzObject::NewName(doc, "Off"));
    }
}

// Everything that needs the PdfField runs before it is deleted: its field number for the cache,
// its elements on the pages and its widget for the form's lists. An unknown number changes
// nothing.
void PdfFieldManager::RemoveField(int widgetNumber)
{
    const auto it = m_widgets.find(widgetNumber);
    if (it == m_widgets.end())
        return;
    // The state is cached per field, so it goes even when other widgets share the field; the next
    // query reads it from the file again.
    m_signatures.erase(FieldNumberOf(*it->second));
    if (m_document)
        m_document->DropFieldElements(widgetNumber);
    if (m_document) {
        const FzObject fields = m_document->GetCatalog().DictGet("AcroForm").DictGet("Fields");
        UnlinkFromForm(it->second->GetWidgetObject(), fields);
    }
    delete it->second;
    m_widgets.erase(it);
}

// A widget the registry does not know may still be listed in the form, so it is at least taken out
// of its list.
void PdfFieldManager::RemoveWidget(const FzObject& widget)
{
    const int number = widget.GetObjectNumber();
    if (FindField(number)) {
        RemoveField(number);
        return;
    }
    if (m_document && widget.IsDict())
        UnlinkFromForm(widget, m_document->GetCatalog().DictGet("AcroForm").DictGet("Fields"));
}

// Gives the field a name no other field has and puts the chosen one back into the record. Returns
// 0, with nothing written, for a widget that is not registered or an empty name with a kind that
// has no default.
int PdfFieldManager::SetFieldName(PdfPageField::Data& data)
{
    PdfField* field = FindField(static_cast<int>(static_cast<uint32_t>(data.widgetId & 0xffffffffu)));
    if (!field)
        return 0;
    std::string name = data.name;
    if (name.empty()) {
        PdfField::KindEntry kind;
        if (!PdfField::FindKind(data.kind, kind))
            return 0;
        name = kind.defaultName;
    }
    // The field's own terminal node is left out of the comparison; otherwise a field that keeps
    // the name "Total" would clash with itself and become "Total1".
    MakeUniqueFieldName(name, 0, field->GetTerminalObject().GetObjectNumber());
    // The name it has already is not written again.
    const FzObject own = field->GetTerminalObject().DictGet("T");
    // Compares with the T of the terminal node itself, so a name that is merely inherited does not
    // count as written.
    if (!own.IsString() || own.ToPdfString().ToUtf8() != name)
        field->SetPartialName(PdfString(name));
    data.name = name;
    return 1;
}

// Tries the plain name first when n is 0 or less, then adds numbers: "Text" with "Text" and
// "Text1" taken gives "Text2", while n = 3 starts at "Text3". The result replaces base and is
// returned as well. Partial names are compared, not full names with their parents.
std::string PdfFieldManager::MakeUniqueFieldName(std::string& base, int n, int skipFieldNumber) const
{
    // The names once, then the candidates against them: no walk of the map per candidate.
    std::set<std::string> taken;
    for (const auto& entry : m_widgets) {
        // All widgets of the skipped field are left out, since they share one terminal node.
        if (skipFieldNumber > 0 && entry.second->GetTerminalObject().GetObjectNumber() == skipFieldNumber)
            continue;
        taken.insert(entry.second->GetPartialName().ToUtf8());
    }
    // At most one candidate more than there are names.
    for (long long i = std::max(n, 0);; ++i) {
        std::string candidate = i == 0 ? base : base + std::to_string(i);
        if (!taken.count(candidate)) {
            base = candidate;
            return base;
        }
    }
}

// Matches the number of the node that carries FT, so all widgets below that node come back
// together; an unknown number gives an empty list.
std::vector<PdfField*> PdfFieldManager::GetWidgetsOfField(int fieldNumber) const
{
    std::vector<PdfField*> result;
    for (const auto& entry : m_widgets) {
        if (FieldNumberOf(*entry.second) == fieldNumber)
            result.push_back(entry.second);
    }
    return result;
}

// The pointers stay owned by the registry and are valid only until their entry is removed or the
// fields are loaded again.
std::vector<PdfField*> PdfFieldManager::GetAllFields() const
{
    std::vector<PdfField*> result;
    result.reserve(m_widgets.size());
    for (const auto& entry : m_widgets)
        result.push_back(entry.second);
    return result;
}

// Answers from the cache when it can; otherwise the first signature widget of the field is read
// and stands for the whole field. A number without such a widget gives a default record that is
// not cached, so a later call looks again.
PdfFieldInfo PdfFieldManager::GetSignatureInfo(int fieldNumber)
{
    const auto it = m_signatures.find(fieldNumber);
    if (it != m_signatures.end())
        return it->second;
    for (PdfField* field : GetWidgetsOfField(fieldNumber)) {
        if (field->GetFieldType() != PdfField::kSignature)
            continue;
        PdfFieldInfo info = ReadSignatureInfo(*field);
        m_signatures[fieldNumber] = info;
        return info;
    }
    return PdfFieldInfo();
}

PdfFieldInfo PdfFieldManager::ReadSignatureInfo(const PdfField& field) const
{
    PdfFieldInfo info;
    const uint64_t id = field.GetFieldObjectId();
    // Splits the id again: object number in the low half, generation in the high half.
    info.fieldObjectNumber = static_cast<int32_t>(id & 0xffffffffu);
    info.fieldGeneration = static_cast<int32_t>(id >> 32);
    const FzObject widget = field.GetWidgetObject();
    info.isSigned = m_signature && m_signature->IsSigned(widget);
    // An unsigned field returns here with its ids only; its texts stay empty and visible keeps its
    // default of true.
    if (!info.isSigned)
        return info;
    // A signed field without area is an invisible signature, which matches the empty rect
    // SignSignature sets for one.
    info.visible = HasArea(field.GetRect());
    const FzObject value = field.GetValue();
    if (value.IsDict()) {
        info.name = value.DictGet("Name").ToPdfString().ToUtf8();
        info.contactInfo = value.DictGet("ContactInfo").ToPdfString().ToUtf8();
        info.location = value.DictGet("Location").ToPdfString().ToUtf8();
        info.reason = value.DictGet("Reason").ToPdfString().ToUtf8();
        info.date = value.DictGet("M").ToPdfString().ToUtf8();
    }
    m_signature->GetSignatory(widget, info.commonName, info.organization, info.organizationalUnit,
                           info.email, info.country);
    m_signature->GetSignatureData(widget, info.certificateData);
    return info;
}

std::vector<PdfFieldInfo> PdfFieldManager::GetSignatureInfoList()
{
    // Several widgets may share one field: each field once.
    std::set<int> numbers;
    for (const auto& entry : m_widgets) {
        if (entry.second->GetFieldType() == PdfField::kSignature)
            numbers.insert(FieldNumberOf(*entry.second));
    }
    std::vector<PdfFieldInfo> list;
    list.reserve(numbers.size());
    // Goes through the cache, so a field signed or cleared here shows that state. The set makes
    // the order ascending by field number.
    for (int number : numbers)
        list.push_back(GetSignatureInfo(number));
    return list;
}


// The general callback, set by SignSignature when no certificate is given; it passes no field
// number, unlike the callbacks made per field.
int PdfFieldManager::SignData(const unsigned char* data, uint32_t length, unsigned char* output,
                              uintptr_t reserved1, uintptr_t reserved2)
{
    return m_document ? m_document->SignData(data, length, output, reserved1, reserved2) : 0;
}

// Checks everything first, then writes, then queues. A result of 1 means the signature is queued
// with its room reserved; its bytes follow when the document is saved.
int PdfFieldManager::SignSignature(const PdfFieldInfo& info, const void* certificate, const void* password)
{
    if (!m_document || !m_signature)
        return 0;
    if (certificate) {
        // No certificate signer is ever made, so this route signs nothing.
        if (!m_signature->ResetSigner(certificate, password))
            return 0;
    } else {
        m_signature->SetSignDataCallback(this);
    }
    // The size is needed before the value is written, because Contents gets its full length now. A
    // size of 0 or one above the maximum ends the call with the file unchanged.
    const int size = m_signature->RequestSignData();
    if (size <= 0 || size > kMaxSignatureSize)
        return 0;
    const int number = info.fieldObjectNumber;
    const std::vector<PdfField*> widgets = GetWidgetsOfField(number);
    // A signature value in a field of another kind would destroy that field's value.
    if (widgets.empty() || widgets.front()->GetFieldType() != PdfField::kSignature)
        return 0;
    // Every widget is found on its page before anything is written: a failure leaves no
    // signature queued behind a 0.
    TemporaryPages temporaryPages;
    std::vector<PdfAnnot*> annots;
    annots.reserve(widgets.size());
    for (PdfField* widget : widgets) {
        PdfAnnot* annot = FindWidgetAnnot(*m_document, *widget, temporaryPages);
        if (!annot)
            return 0;
        annots.push_back(annot);
    }

    const FzLibDoc lib = m_document->GetLibraryDocument();
    const FzObject node = widgets.front()->GetFieldObject();
    const FzObject form = m_document->GetCatalog().DictGet("AcroForm");
    // The old entries are kept before the first write, so that a refused signature can be rolled
    // back.
    const FzObject oldFlags = form.DictGet("SigFlags");
    const FzObject oldValue = node.DictGet("V");
    const FzObject oldLock = node.DictGet("Lock");
    PdfFieldInfo record = info;
    if (form.IsDict())
        form.DictPut("SigFlags", FzObject::NewInt(lib, 3));
    // Also fills the record's date, and its name if that is empty, so the state cached below
    // matches what the file says.
    WriteSignatureDictionary(node, size, record);
    WriteLockDictionary(node);
    if (!m_signature->SignField(node, FieldCallback(number))) {
        // Nothing would complete the value at save: a half-made signature must not stay.
        const FzObject newValue = node.DictGet("V");
        // The new objects are fetched before the old entries return; after that, nothing here
        // would lead to them and they could not be deleted.
        const FzObject newLock = node.DictGet("Lock");
        RestoreEntry(node, "V", oldValue);
        RestoreEntry(node, "Lock", oldLock);
        if (form.IsDict())
            RestoreEntry(form, "SigFlags", oldFlags);
        FzObject::DeleteObject(lib, newValue.GetObjectNumber());
        FzObject::DeleteObject(lib, newLock.GetObjectNumber());
        return 0;
    }
    record.isSigned = true;
    // Cached at once, so queries report the field as signed before the document is saved.
    m_signatures[number] = record;
    m_signedHere.insert(number);

    for (PdfAnnot* annot : annots) {
        // An invisible signature gets an empty rect on each of its widgets. The rect comes first
        // because the appearance is rebuilt after it.
        if (!record.visible)
            annot->SetRect(PdfRect());
        annot->RebuildAppearance();
    }
    return 1;
}

// One callback per field, made on first use and reused after that. The library holds the bare
// pointer while a signature is queued, so an entry must not be replaced or freed while m_signature
// lives.
internal::IFzSignDataCB* PdfFieldManager::FieldCallback(int fieldNumber)
{
    std::unique_ptr<FieldSignData>& callback = m_fieldCallbacks[fieldNumber];
    if (!callback)
        callback.reset(new FieldSignData(m_document, fieldNumber));
    return callback.get();
}

bool PdfFieldManager::IsSignatureQueued(int fieldNumber) const
{
    if (!m_signature)
        return false;
    const std::vector<PdfField*> widgets = GetWidgetsOfField(fieldNumber);
    // Widgets of one field share its field node, so asking for the first is enough.
    return !widgets.empty() && m_signature->IsQueued(widgets.front()->GetFieldObject());
}

void PdfFieldManager::WriteSignatureDictionary(const FzObject& node, int size, PdfFieldInfo& info)
{
    const FzLibDoc lib = m_document ? m_document->GetLibraryDocument() : FzLibDoc();
    // The signer's common name stands in for an empty name, both in the file and in the caller's
    // record.
    if (info.name.empty())
        info.name = info.commonName;
    info.date = CurrentPdfDateText();
    // Keeps the length between 0 and the maximum, so a negative size cannot turn into a huge
    // unsigned length below.
    const int room = std::max(0, std::min(size, kMaxSignatureSize));
    const std::string zeros(static_cast<size_t>(room), '\0');
    FzObject value = FzObject::NewDict(lib, 10);
    // Filled by the library when the document is saved.
    value.DictPut("ByteRange", FzObject::NewArray(lib, 4));
    // The zeros hold the place at full length, so the signature can be put in later without moving
    // the bytes around it.
    value.DictPut("Contents", FzObject::NewString(lib, zeros.data(), room));
    value.DictPut("Filter", FzObject::NewName(lib, "Adobe.PPKLite"));
    value.DictPut("SubFilter", FzObject::NewName(lib, "adbe.pkcs7.detached"));
    value.DictPut("Type", FzObject::NewName(lib, "Sig"));
    value.DictPut("ContactInfo", TextStringObject(lib, info.contactInfo));
    value.DictPut("Location", TextStringObject(lib, info.location));
    value.DictPut("Name", TextStringObject(lib, info.name));
    value.DictPut("Reason", TextStringObject(lib, info.reason));
    value.DictPut("M", TextStringObject(lib, info.date));
    // Stored as an object of its own, which lets a failed signing delete it by number.
    node.DictPut("V", FzObject::AddObject(lib, value));
}

void PdfFieldManager::WriteLockDictionary(const FzObject& node)
{
    const FzLibDoc lib = m_document ? m_document->GetLibraryDocument() : FzLibDoc();
    FzObject lock = FzObject::NewDict(lib, 3);
    lock.DictPut("Action", FzObject::NewName(lib, "Include"));
    // With the action Include, an empty list names no single field.
    lock.DictPut("Fields", FzObject::NewArray(lib, 0));
    lock.DictPut("P", FzObject::NewInt(lib, 1));
    node.DictPut("Lock", FzObject::AddObject(lib, lock));
}

// Puts an unsigned record into the cache instead of erasing the entry, so AnySignatureLeft counts
// this field as cleared without asking the library.
void PdfFieldManager::ClearField(PdfField& field, int fieldNumber)
{
    m_signedHere.erase(fieldNumber);
    if (m_signature)
        m_signature->ClearSignature(field.GetFieldObject());
    PdfFieldInfo cleared;
    cleared.fieldObjectNumber = fieldNumber;
    cleared.visible = HasArea(field.GetRect());
    m_signatures[fieldNumber] = cleared;
}

// A cached state wins over the library's answer; only fields never read or signed here are looked
// up in the file.
bool PdfFieldManager::AnySignatureLeft() const
{
    for (const auto& entry : m_widgets) {
        const PdfField& field = *entry.second;
        if (field.GetFieldType() != PdfField::kSignature)
            continue;
        const auto state = m_signatures.find(FieldNumberOf(field));
        const bool isSigned = state != m_signatures.end()
                                  ? state->second.isSigned
                                  : m_signature && m_signature->IsSigned(field.GetWidgetObject());
        if (isSigned)
            return true;
    }
    return false;
}

// Returns 1 when the number belongs to a signature field, whether or not it was signed, and 0
// otherwise.
int PdfFieldManager::ClearSignature(int fieldNumber)
{
    bool cleared = false;
    for (const auto& entry : m_widgets) {
        PdfField& field = *entry.second;
        if (field.GetFieldType() != PdfField::kSignature || FieldNumberOf(field) != fieldNumber)
            continue;
        ClearField(field, fieldNumber);
        cleared = true;
    }
    // SigFlags says the file holds signatures: it goes with the last one, not before.
    if (cleared && m_document && !AnySignatureLeft())
        m_document->GetCatalog().DictGet("AcroForm").DictDelete("SigFlags");
    return cleared ? 1 : 0;
}

int PdfFieldManager::ClearAllSignatures()
{
    if (!m_document)
        return 0;
    m_document->GetCatalog().DictGet("AcroForm").DictDelete("SigFlags");
    std::set<int> done;
    for (const auto& entry : m_widgets) {
        PdfField& field = *entry.second;
        if (field.GetFieldType() != PdfField::kSignature)
            continue;
        const int number = FieldNumberOf(field);
        // Fields with several widgets are cleared once, at the first widget met.
        if (done.insert(number).second)
            ClearField(field, number);
    }
    // What the file says now, not what was asked: a value that stayed (an inherited one, a
    // library failure) is a field not cleared.
    return IsAnyFieldSigned() ? 0 : 1;
}

// Asks the library about each signature widget and passes by the cache, unlike AnySignatureLeft,
// so ClearAllSignatures can tell whether a value really went.
bool PdfFieldManager::IsAnyFieldSigned() const
{
    for (const auto& entry : m_widgets) {
        const PdfField& field = *entry.second;
        if (field.GetFieldType() == PdfField::kSignature && m_signature && m_signature->IsSigned(field.GetWidgetObject()))
            return true;
    }
    return false;
}

// Returns 1 only for a valid digest; 0 covers an unknown field, an unsigned one and a failed check
// alike.
int PdfFieldManager::CheckSignature(int fieldNumber)
{
    // A field not read yet is read now, so that a check is never skipped.
    GetSignatureInfo(fieldNumber);
    const auto state = m_signatures.find(fieldNumber);
    if (state == m_signatures.end() || !state->second.isSigned || !m_signature)
        return 0;
    for (PdfField* field : GetWidgetsOfField(fieldNumber)) {
        if (field->GetFieldType() != PdfField::kSignature)
            continue;
        const FzObject widget = field->GetWidgetObject();
        state->second.digestValid = m_signature->CheckDigest(widget);
        // Kept apart from the result: a document changed after signing can still give 1, so
        // callers who care must read this flag from GetSignatureInfo.
        state->second.modifiedSinceSigning = m_signature->IsChangedSinceSigning(widget);
        return state->second.digestValid ? 1 : 0;
    }
    return 0;
}

int PdfFieldManager::GetSignerInfo(const void* certificate, const void* password, PdfFieldInfo& info)
{
    (void)certificate;
    (void)password;
    if (!m_signature)
        return 0;
    // Names are read into a record of their own first, so a failure leaves the caller's info as it
    // was.
    PdfFieldInfo signer;
    if (!m_signature->GetSignerName(signer.commonName, signer.organization, signer.organizationalUnit,
                                    signer.email, signer.country))
        return 0;
    info.commonName = signer.commonName;
    info.organization = signer.organization;
    info.organizationalUnit = signer.organizationalUnit;
    info.email = signer.email;
    info.country = signer.country;
    m_signature->GetSignerData(info.certificateData);
    return 1;
}

} // namespace folvane
