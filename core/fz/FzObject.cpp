#include "fz/FzObject.h"

#include "fz/FzGuard.h"
#include "fz/FzLibCast.h"
#include "types/Geometry.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace folvane {

namespace {

// Inspecting a direct object cannot raise; only resolving a reference can (it may load and
// repair). The frame is opened only where it is needed.
inline bool NeedsFrame(fz_context* ctx, pdf_obj* obj)
{
    return pdf_is_indirect(ctx, obj) != 0;
}

// Object number of an object as the engine understands it: a reference's own number, otherwise
// the number of the numbered object that contains it.
int ObjectNumberOf(fz_context* ctx, pdf_obj* obj)
{
    if (pdf_is_indirect(ctx, obj)) {
        int n = pdf_to_num(ctx, obj);
        if (n > 0)
            return n;
    }
    return pdf_obj_parent_num(ctx, obj);
}

// MuPDF counts an object's references in 16 bits: a count pushed past 32767 wraps and never
// comes back to 0, so the object is never freed. A page that paints one form a hundred thousand
// times holds a handle on the same reference each time. Past kMaxSharedKeeps a handle gets a
// reference object of its own to the same numbered object, which every call resolves the same
// way; a direct object that no number names has no such stand-in and is kept as it is.
constexpr int kMaxSharedKeeps = 30000;

pdf_obj* NewReferenceTo(fz_context* ctx, pdf_obj* obj)
{
    pdf_obj* ref = nullptr;
    fz_var(ref);
    fz_try(ctx) {
        if (pdf_is_indirect(ctx, obj)) {
            ref = pdf_new_indirect(ctx, pdf_get_indirect_document(ctx, obj), pdf_to_num(ctx, obj),
                                   pdf_to_gen(ctx, obj));
        } else {
            // An object of the document's table: the one its number resolves to.
            pdf_document* doc = pdf_get_bound_document(ctx, obj);
            const int num = pdf_obj_parent_num(ctx, obj);
            if (doc && num > 0 && num < pdf_xref_len(ctx, doc)) {
                ref = pdf_new_indirect(ctx, doc, num, pdf_get_xref_entry_no_null(ctx, doc, num)->gen);
                if (pdf_resolve_indirect(ctx, ref) != obj) {
                    pdf_drop_obj(ctx, ref);
                    ref = nullptr;
                }
            }
        }
    }
    fz_catch(ctx) {
        pdf_drop_obj(ctx, ref);
        ref = nullptr;
    }
    return ref;
}

// pdf_keep_obj for handles.
pdf_obj* KeepObject(fz_context* ctx, pdf_obj* obj)
{
    if (pdf_obj_refs(ctx, obj) < kMaxSharedKeeps)
        return pdf_keep_obj(ctx, obj);
    pdf_obj* ref = NewReferenceTo(ctx, obj);
    return ref ? ref : pdf_keep_obj(ctx, obj);
}

// Changing an array through a handle of another kind changes nothing, with the library's warning.
bool IsArrayOrWarn(fz_context* ctx, pdf_obj* obj)
{
    if (pdf_is_array(ctx, obj))
        return true;
    fz_warn(ctx, "assert: not an array");
    return false;
}

FzObject Adopt(FzLibDoc doc, pdf_obj* obj)
{
    return obj ? FzObject(doc, obj, false) : FzObject::DocumentOnly(doc);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Special members

FzObject::FzObject(FzLibDoc document, pdf_obj* object, bool keep)
{
    if (!document.IsValid() || !object) {
        // Nothing to hold; an adopted reference must still be released.
        if (!keep && object && document.ctx)
            pdf_drop_obj(document.ctx, object);
        m_doc = document;
        return;
    }
    m_doc = document;
    m_obj = keep ? KeepObject(document.ctx, object) : object;
    m_holds = true;
}

FzObject::FzObject(const FzObject& other) : m_doc(other.m_doc), m_obj(other.m_obj), m_holds(other.m_holds)
{
    if (m_obj && m_doc.ctx)
        m_obj = KeepObject(m_doc.ctx, m_obj);
}

FzObject& FzObject::operator=(const FzObject& other)
{
    pdf_obj* kept = other.m_obj && other.m_doc.ctx ? KeepObject(other.m_doc.ctx, other.m_obj) : other.m_obj;
    if (m_obj && m_doc.ctx)
        pdf_drop_obj(m_doc.ctx, m_obj);
    m_doc = other.m_doc;
    m_obj = kept;
    m_holds = other.m_holds;
    return *this;
}

FzObject::FzObject(FzObject&& other) noexcept
    : m_doc(other.m_doc), m_obj(other.m_obj), m_holds(other.m_holds)
{
    other.m_doc = FzLibDoc();
    other.m_obj = nullptr;
    other.m_holds = false;
}

FzObject& FzObject::operator=(FzObject&& other) noexcept
{
    if (this != &other) {
        if (m_obj && m_doc.ctx)
            pdf_drop_obj(m_doc.ctx, m_obj);
        m_doc = other.m_doc;
        m_obj = other.m_obj;
        m_holds = other.m_holds;
        other.m_doc = FzLibDoc();
        other.m_obj = nullptr;
        other.m_holds = false;
    }
    return *this;
}

FzObject::~FzObject()
{
    if (m_obj && m_doc.ctx)
        pdf_drop_obj(m_doc.ctx, m_obj);
}

FzObject FzObject::DocumentOnly(FzLibDoc document)
{
    FzObject o;
    o.m_doc = document;
    return o;
}

pdf_obj* FzObject::Release()
{
    pdf_obj* obj = m_obj;
    m_obj = nullptr;
    m_holds = false;
    m_doc = FzLibDoc();
    return obj;
}

// ---------------------------------------------------------------------------------------------
// Factories

FzObject FzObject::NewNull(FzLibDoc document)
{
    FzObject o;
    if (!document.IsValid())
        return o;
    o.m_doc = document;
    o.m_obj = PDF_NULL;
    o.m_holds = true;
    return o;
}

FzObject FzObject::NewBool(FzLibDoc document, bool value)
{
    if (!document.IsValid())
        return FzObject();
    FzObject o;
    o.m_doc = document;
    o.m_obj = value ? PDF_TRUE : PDF_FALSE;
    o.m_holds = true;
    return o;
}

FzObject FzObject::NewInt(FzLibDoc document, int value)
{
    if (!document.IsValid())
        return FzObject();
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr,
                                              [&] { return pdf_new_int(document.ctx, value); }));
}

FzObject FzObject::NewReal(FzLibDoc document, float value)
{
    if (!document.IsValid())
        return FzObject();
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr,
                                              [&] { return pdf_new_real(document.ctx, value); }));
}

FzObject FzObject::NewName(FzLibDoc document, const std::string& name)
{
    if (!document.IsValid())
        return FzObject();
    const char* s = name.c_str();
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr,
                                              [&] { return pdf_new_name(document.ctx, s); }));
}

FzObject FzObject::NewString(FzLibDoc document, const char* bytes, int length)
{
    if (!document.IsValid() || !bytes || length <= 0)
        return FzObject();
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr, [&] {
                     return pdf_new_string(document.ctx, bytes, static_cast<size_t>(length));
                 }));
}

FzObject FzObject::NewString(FzLibDoc document, const PdfString& value)
{
    const std::vector<char> bytes = value.ToFileBytes();
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX))
        return FzObject();
    return NewString(document, bytes.data(), static_cast<int>(bytes.size()));
}

FzObject FzObject::NewTextString(FzLibDoc document, const PdfString& value)
{
    const std::vector<char> bytes = value.EncodeText();
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX))
        return FzObject();
    return NewString(document, bytes.data(), static_cast<int>(bytes.size()));
}

FzObject FzObject::NewEmptyString(FzLibDoc document)
{
    if (!document.IsValid())
        return FzObject();
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr, [&] {
                     return pdf_new_string(document.ctx, "", 0);
                 }));
}

FzObject FzObject::NewIndirect(FzLibDoc document, int number, int generation)
{
    if (!document.IsValid() || number <= 0)
        return FzObject();
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr, [&] {
                     return pdf_new_indirect(document.ctx, document.doc, number, generation);
                 }));
}

FzObject FzObject::NewArray(FzLibDoc document, int capacity)
{
    if (!document.IsValid())
        return FzObject();
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr, [&] {
                     return pdf_new_array(document.ctx, document.doc, capacity > 0 ? capacity : 0);
                 }));
}

FzObject FzObject::CopyArray(FzLibDoc document, const FzObject& array)
{
    if (!document.IsValid() || array.IsEmpty() || !array.IsArray())
        return FzObject();
    pdf_obj* src = array.m_obj;
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr,
                                              [&] { return pdf_copy_array(document.ctx, src); }));
}

FzObject FzObject::NewDict(FzLibDoc document, int capacity)
{
    if (!document.IsValid())
        return FzObject();
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr, [&] {
                     return pdf_new_dict(document.ctx, document.doc, capacity > 0 ? capacity : 0);
                 }));
}

FzObject FzObject::CopyDict(FzLibDoc document, const FzObject& dict)
{
    if (!document.IsValid() || dict.IsEmpty() || !dict.IsDict())
        return FzObject();
    pdf_obj* src = dict.m_obj;
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr,
                                              [&] { return pdf_copy_dict(document.ctx, src); }));
}

FzObject FzObject::NewRect(FzLibDoc document, const PdfRect& rect)
{
    if (!document.IsValid())
        return FzObject();
    fz_rect r = fz_make_rect(rect.x0, rect.y0, rect.x1, rect.y1);
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr, [&] {
                     return pdf_new_rect(document.ctx, document.doc, r);
                 }));
}

FzObject FzObject::NewMatrix(FzLibDoc document, const PdfMatrix& matrix)
{
    if (!document.IsValid())
        return FzObject();
    fz_matrix m = fz_make_matrix(matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f);
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr, [&] {
                     return pdf_new_matrix(document.ctx, document.doc, m);
                 }));
}

FzObject FzObject::NewColor(FzLibDoc document, const PdfColor& color)
{
    if (color.empty())
        return FzObject();
    FzObject array = NewArray(document, 1);
    if (array.IsEmpty())
        return array;
    for (float component : color)
        array.ArrayPush(NewReal(document, component));
    return array;
}

// ---------------------------------------------------------------------------------------------
// Objects of the document

FzObject FzObject::AddObject(FzLibDoc document, const FzObject& object)
{
    if (!document.IsValid() || object.IsEmpty())
        return FzObject();
    pdf_obj* obj = object.m_obj;
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr, [&] {
                     NoteEdit();
                     return pdf_add_object(document.ctx, document.doc, obj);
                 }));
}

FzObject FzObject::LoadObject(FzLibDoc document, int number, int generation)
{
    (void)generation; // the library keeps one generation per number
    if (!document.IsValid())
        return FzObject();
    return Adopt(document, FzGuarded<pdf_obj*>(document.ctx, nullptr, [&] {
                     return pdf_load_object(document.ctx, document.doc, number);
                 }));
}

bool FzObject::DeleteObject(FzLibDoc document, int number)
{
    if (!document.IsValid())
        return false;
    NoteEdit();
    return FzGuardedDo(document.ctx, [&] { pdf_delete_object(document.ctx, document.doc, number); });
}

// ---------------------------------------------------------------------------------------------
// Type tests

#define FZOBJECT_TYPE_TEST(Method, libfn)                                                          \
    bool FzObject::Method() const                                                                  \
    {                                                                                              \
        if (IsEmpty())                                                                             \
            return false;                                                                          \
        fz_context* ctx = m_doc.ctx;                                                               \
        pdf_obj* obj = m_obj;                                                                      \
        if (!NeedsFrame(ctx, obj))                                                                 \
            return libfn(ctx, obj) != 0;                                                           \
        return FzGuarded<int>(ctx, 0, [&] { return libfn(ctx, obj); }) != 0;                        \
    }

FZOBJECT_TYPE_TEST(IsNull, pdf_is_null)
FZOBJECT_TYPE_TEST(IsBool, pdf_is_bool)
FZOBJECT_TYPE_TEST(IsInt, pdf_is_int)
FZOBJECT_TYPE_TEST(IsReal, pdf_is_real)
FZOBJECT_TYPE_TEST(IsNumber, pdf_is_number)
FZOBJECT_TYPE_TEST(IsName, pdf_is_name)
FZOBJECT_TYPE_TEST(IsString, pdf_is_string)
FZOBJECT_TYPE_TEST(IsArray, pdf_is_array)
FZOBJECT_TYPE_TEST(IsDict, pdf_is_dict)

#undef FZOBJECT_TYPE_TEST

bool FzObject::IsIndirect() const
{
    if (IsEmpty())
        return false;
    return pdf_is_indirect(m_doc.ctx, m_obj) != 0;
}

bool FzObject::IsStream() const
{
    if (IsEmpty())
        return false;
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    int num = ObjectNumberOf(ctx, m_obj);
    if (num <= 0)
        return false;
    return FzGuarded<int>(ctx, 0, [&] {
               if (num >= pdf_xref_len(ctx, doc))
                   return 0;
               return pdf_obj_num_is_stream(ctx, doc, num);
           }) != 0;
}

// ---------------------------------------------------------------------------------------------
// Conversions

bool FzObject::ToBool() const
{
    if (IsEmpty())
        return false;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    return FzGuarded<int>(ctx, 0, [&] { return pdf_to_bool(ctx, obj); }) != 0;
}

int FzObject::ToInt() const
{
    if (IsEmpty())
        return 0;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    // Values beyond the int range saturate and NaN gives 0: a cast would be undefined.
    return FzGuarded<int>(ctx, 0, [&] {
        if (pdf_is_int(ctx, obj)) {
            const int64_t v = pdf_to_int64(ctx, obj);
            return static_cast<int>(std::min<int64_t>(std::max<int64_t>(v, INT_MIN), INT_MAX));
        }
        if (pdf_is_real(ctx, obj))
            return static_cast<int>(TruncateToInt32(pdf_to_real(ctx, obj) + 0.5f)); // toward zero after +0.5
        return 0;
    });
}

float FzObject::ToReal() const
{
    if (IsEmpty())
        return 0;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    return FzGuarded<float>(ctx, 0.0f, [&] { return pdf_to_real(ctx, obj); });
}

std::string FzObject::ToName() const
{
    if (IsEmpty())
        return std::string();
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    const char* name = FzGuarded<const char*>(ctx, nullptr, [&] {
        return pdf_is_name(ctx, obj) ? pdf_to_name(ctx, obj) : nullptr;
    });
    return name ? std::string(name) : std::string();
}

std::vector<char> FzObject::ToStringBytes() const
{
    if (IsEmpty())
        return {};
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    struct Bytes { const char* data; size_t len; };
    Bytes b = FzGuarded<Bytes>(ctx, Bytes{nullptr, 0}, [&] {
        if (!pdf_is_string(ctx, obj))
            return Bytes{nullptr, 0};
        return Bytes{pdf_to_str_buf(ctx, obj), pdf_to_str_len(ctx, obj)};
    });
    if (!b.data || b.len == 0)
        return {};
    return std::vector<char>(b.data, b.data + b.len);
}

PdfString FzObject::ToPdfString() const
{
    return PdfString(ToStringBytes());
}

namespace {

// Elements 0..n-1 of an array read as reals; missing or non-numeric ones read 0.
template <int N>
bool ReadReals(fz_context* ctx, pdf_obj* obj, float (&out)[N])
{
    int ok = 0;
    fz_var(ok);
    fz_try(ctx) {
        if (pdf_is_array(ctx, obj)) {
            int len = pdf_array_len(ctx, obj);
            for (int i = 0; i < N; ++i)
                out[i] = i < len ? pdf_to_real(ctx, pdf_array_get(ctx, obj, i)) : 0.0f;
            ok = 1;
        }
    }
    fz_catch(ctx) { ok = 0; }
    return ok != 0;
}

} // namespace

PdfRect FzObject::ToRect() const
{
    PdfRect r;
    if (IsEmpty())
        return r;
    float e[4] = {0, 0, 0, 0};
    if (!ReadReals(m_doc.ctx, m_obj, e))
        return r;
    r.x0 = e[0] < e[2] ? e[0] : e[2];
    r.y0 = e[1] < e[3] ? e[1] : e[3];
    r.x1 = e[0] > e[2] ? e[0] : e[2];
    r.y1 = e[1] > e[3] ? e[1] : e[3];
    return r;
}

PdfColor FzObject::ToColor() const
{
    PdfColor color;
    if (IsEmpty() || !IsArray())
        return color;
    const int n = ArrayLength();
    color.reserve(n > 0 ? static_cast<size_t>(n) : 0);
    for (int i = 0; i < n; ++i)
        color.push_back(ArrayGet(i).ToReal());
    return color;
}

PdfMatrix FzObject::ToMatrix() const
{
    PdfMatrix m;
    if (IsEmpty())
        return m;
    float e[6] = {0, 0, 0, 0, 0, 0};
    if (!ReadReals(m_doc.ctx, m_obj, e))
        return m;
    m.a = e[0];
    m.b = e[1];
    m.c = e[2];
    m.d = e[3];
    m.e = e[4];
    m.f = e[5];
    return m;
}

// ---------------------------------------------------------------------------------------------
// Arrays

int FzObject::ArrayLength() const
{
    if (IsEmpty())
        return 0;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    return FzGuarded<int>(ctx, 0, [&] { return pdf_array_len(ctx, obj); });
}

bool FzObject::ReadArrayItems(std::vector<ArrayItem>& items) const
{
    items.clear();
    const int n = IsArray() ? ArrayLength() : 0;
    if (n <= 0)
        return true;
    items.resize(static_cast<size_t>(n));
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    ArrayItem* out = items.data();
    // The records are made before the frame: the body only reads the library and fills them.
    return FzGuardedDo(ctx, [&] {
        for (int i = 0; i < n; ++i) {
            pdf_obj* element = pdf_array_get(ctx, obj, i);
            ArrayItem& item = out[i];
            if (pdf_is_string(ctx, element)) {
                item.kind = ArrayItem::kString;
                item.bytes = pdf_to_str_buf(ctx, element);
                item.length = pdf_to_str_len(ctx, element);
            } else if (pdf_is_number(ctx, element)) {
                item.kind = ArrayItem::kNumber;
                item.number = pdf_to_real(ctx, element);
            }
        }
    });
}

namespace {
thread_local uint64_t g_arrayGets = 0;
} // namespace

uint64_t FzObject::ArrayGetCount()
{
    return g_arrayGets;
}

namespace {
std::atomic<uint64_t> g_edits{0};
} // namespace

uint64_t FzObject::EditCount()
{
    return g_edits.load(std::memory_order_acquire);
}

void FzObject::NoteEdit()
{
    g_edits.fetch_add(1, std::memory_order_acq_rel);
}

FzObject FzObject::ArrayGet(int index) const
{
    ++g_arrayGets;
    if (IsEmpty())
        return FzObject();
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    struct Item { bool found; pdf_obj* obj; };
    Item item = FzGuarded<Item>(ctx, Item{false, nullptr}, [&] {
        if (!pdf_is_array(ctx, obj) || index < 0 || index >= pdf_array_len(ctx, obj))
            return Item{false, nullptr};
        return Item{true, KeepObject(ctx, pdf_array_get(ctx, obj, index))};
    });
    if (!item.found)
        return DocumentOnly(m_doc);
    if (!item.obj)
        return NewNull(m_doc); // an element that is the null object
    return FzObject(m_doc, item.obj, false);
}

void FzObject::ArrayPut(int index, const FzObject& value) const
{
    if (IsEmpty() || value.IsEmpty())
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    pdf_obj* val = value.m_obj;
    FzGuardedDo(ctx, [&] {
        if (!IsArrayOrWarn(ctx, obj))
            return;
        if (index >= 0 && index < pdf_array_len(ctx, obj)) {
            NoteEdit();
            pdf_array_put(ctx, obj, index, val);
        }
    });
}

void FzObject::ArrayPush(const FzObject& value) const
{
    if (IsEmpty() || value.IsEmpty())
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    pdf_obj* val = value.m_obj;
    FzGuardedDo(ctx, [&] {
        if (!IsArrayOrWarn(ctx, obj))
            return;
        NoteEdit();
        pdf_array_push(ctx, obj, val);
    });
}

void FzObject::ArrayInsert(int index, const FzObject& value) const
{
    if (IsEmpty() || value.IsEmpty())
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    pdf_obj* val = value.m_obj;
    FzGuardedDo(ctx, [&] {
        if (!IsArrayOrWarn(ctx, obj))
            return;
        if (index >= 0 && index <= pdf_array_len(ctx, obj)) {
            NoteEdit();
            pdf_array_insert(ctx, obj, val, index);
        }
    });
}

void FzObject::ArrayDelete(int index) const
{
    if (IsEmpty())
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    FzGuardedDo(ctx, [&] {
        if (!IsArrayOrWarn(ctx, obj))
            return;
        // The library does no bound check here.
        if (index >= 0 && index < pdf_array_len(ctx, obj)) {
            NoteEdit();
            pdf_array_delete(ctx, obj, index);
        }
    });
}

bool FzObject::ArrayContains(const FzObject& value) const
{
    if (IsEmpty() || value.IsEmpty())
        return false;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    pdf_obj* val = value.m_obj;
    return FzGuarded<int>(ctx, 0, [&] {
               return pdf_is_array(ctx, obj) ? pdf_array_contains(ctx, obj, val) : 0;
           }) != 0;
}

bool FzObject::ArrayContainsObjectNumber(const FzObject& object) const
{
    if (IsEmpty() || object.IsEmpty())
        return false;
    fz_context* ctx = m_doc.ctx;
    int n = ObjectNumberOf(object.m_doc.ctx, object.m_obj);
    if (n <= 0)
        return false;
    pdf_obj* obj = m_obj;
    return FzGuarded<int>(ctx, 0, [&] {
               int len = pdf_array_len(ctx, obj);
               for (int i = 0; i < len; ++i) {
                   if (ObjectNumberOf(ctx, pdf_array_get(ctx, obj, i)) == n)
                       return 1;
               }
               return 0;
           }) != 0;
}

void FzObject::ArrayReverse() const
{
    if (IsEmpty())
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    pdf_obj* a = nullptr;
    pdf_obj* b = nullptr;
    fz_var(a);
    fz_var(b);
    fz_try(ctx) {
        if (pdf_is_array(ctx, obj)) {
            int len = pdf_array_len(ctx, obj);
            for (int i = 0, j = len - 1; i < j; ++i, --j) {
                // Keep both elements across the puts: a put releases the element it replaces.
                a = pdf_keep_obj(ctx, pdf_array_get(ctx, obj, i));
                b = pdf_keep_obj(ctx, pdf_array_get(ctx, obj, j));
                NoteEdit();
                pdf_array_put(ctx, obj, i, b);
                pdf_array_put(ctx, obj, j, a);
                pdf_drop_obj(ctx, a);
                a = nullptr;
                pdf_drop_obj(ctx, b);
                b = nullptr;
            }
        }
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, a);
        pdf_drop_obj(ctx, b);
    }
    fz_catch(ctx) {}
}

// ---------------------------------------------------------------------------------------------
// Dictionaries

int FzObject::DictLength() const
{
    if (IsEmpty())
        return 0;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    return FzGuarded<int>(ctx, 0, [&] { return pdf_dict_len(ctx, obj); });
}

const char* FzObject::GetDictKeyName(int index) const
{
    if (IsEmpty())
        return nullptr;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    return FzGuarded<const char*>(ctx, nullptr, [&] {
        return pdf_to_name(ctx, pdf_dict_get_key(ctx, obj, index));
    });
}

FzObject FzObject::GetDictKey(int index) const
{
    if (IsEmpty())
        return FzObject();
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    pdf_obj* key = FzGuarded<pdf_obj*>(ctx, nullptr, [&] {
        if (index < 0 || index >= pdf_dict_len(ctx, obj))
            return static_cast<pdf_obj*>(nullptr);
        return pdf_keep_obj(ctx, pdf_dict_get_key(ctx, obj, index));
    });
    return key ? FzObject(m_doc, key, false) : FzObject();
}

FzObject FzObject::GetDictValue(int index) const
{
    if (IsEmpty())
        return FzObject();
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    return Adopt(m_doc, FzGuarded<pdf_obj*>(ctx, nullptr, [&] {
                     if (index < 0 || index >= pdf_dict_len(ctx, obj))
                         return static_cast<pdf_obj*>(nullptr);
                     return KeepObject(ctx, pdf_dict_get_val(ctx, obj, index));
                 }));
}

FzObject FzObject::DictGet(const char* key) const
{
    if (IsEmpty() || !key)
        return FzObject();
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    return Adopt(m_doc, FzGuarded<pdf_obj*>(ctx, nullptr, [&] {
                     return KeepObject(ctx, pdf_dict_gets(ctx, obj, key));
                 }));
}

FzObject FzObject::DictGetAbbrev(const char* key, const char* abbreviation) const
{
    if (IsEmpty() || !key)
        return FzObject();
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    return Adopt(m_doc, FzGuarded<pdf_obj*>(ctx, nullptr, [&] {
                     pdf_obj* v = abbreviation ? pdf_dict_getsa(ctx, obj, key, abbreviation)
                                               : pdf_dict_gets(ctx, obj, key);
                     return KeepObject(ctx, v);
                 }));
}

FzObject FzObject::GetInheritableField(const char* key) const
{
    if (IsEmpty() || !key)
        return FzObject();
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    pdf_obj* start = m_obj;
    return Adopt(m_doc, FzGuarded<pdf_obj*>(ctx, nullptr, [&] {
                     // A Parent chain that loops would never end: the depth is bounded.
                     pdf_obj* node = start;
                     for (int depth = 0; node && depth < 256; ++depth) {
                         pdf_obj* v = pdf_dict_gets(ctx, node, key);
                         if (v)
                             return KeepObject(ctx, v);
                         node = pdf_dict_gets(ctx, node, "Parent");
                     }
                     pdf_obj* form = pdf_dict_getl(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root),
                                                   PDF_NAME(AcroForm), nullptr);
                     return KeepObject(ctx, pdf_dict_gets(ctx, form, key));
                 }));
}

void FzObject::DictPut(const char* key, const FzObject& value) const
{
    if (IsEmpty() || value.IsEmpty() || !key)
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    pdf_obj* val = value.m_obj;
    NoteEdit();
    FzGuardedDo(ctx, [&] { pdf_dict_puts(ctx, obj, key, val); });
}

void FzObject::DictPutKey(const FzObject& key, const FzObject& value) const
{
    if (IsEmpty() || key.IsEmpty() || value.IsEmpty())
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    pdf_obj* k = key.m_obj;
    pdf_obj* val = value.m_obj;
    NoteEdit();
    FzGuardedDo(ctx, [&] { pdf_dict_put(ctx, obj, k, val); });
}

void FzObject::DictDelete(const char* key) const
{
    if (IsEmpty() || !key)
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    NoteEdit();
    FzGuardedDo(ctx, [&] { pdf_dict_dels(ctx, obj, key); });
}

void FzObject::DictDeleteKey(const FzObject& key) const
{
    if (IsEmpty() || key.IsEmpty())
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    pdf_obj* k = key.m_obj;
    NoteEdit();
    FzGuardedDo(ctx, [&] { pdf_dict_del(ctx, obj, k); });
}

// ---------------------------------------------------------------------------------------------
// Object numbers

int FzObject::GetObjectNumber() const
{
    if (IsEmpty())
        return 0;
    return ObjectNumberOf(m_doc.ctx, m_obj);
}

int FzObject::GetGeneration() const
{
    if (IsEmpty())
        return 0;
    return pdf_to_gen(m_doc.ctx, m_obj);
}

// ---------------------------------------------------------------------------------------------
// Streams

FzBuffer FzObject::ReadRawStream() const
{
    if (IsEmpty())
        return FzBuffer();
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    int num = GetObjectNumber();
    if (num <= 0)
        return FzBuffer();
    fz_buffer* buf = FzGuarded<fz_buffer*>(ctx, nullptr, [&] {
        return pdf_load_raw_stream_number(ctx, doc, num);
    });
    return buf ? FzBuffer(m_doc, FzLibCast(buf), false) : FzBuffer();
}

FzBuffer FzObject::ReadStream() const
{
    if (IsEmpty())
        return FzBuffer();
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    int num = GetObjectNumber();
    if (num <= 0)
        return FzBuffer();
    fz_buffer* buf = FzGuarded<fz_buffer*>(ctx, nullptr, [&] {
        return pdf_load_stream_number(ctx, doc, num);
    });
    return buf ? FzBuffer(m_doc, FzLibCast(buf), false) : FzBuffer();
}

void FzObject::SetStreamBuffer(const FzBuffer& buffer) const
{
    if (IsEmpty() || buffer.IsEmpty())
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    pdf_obj* obj = m_obj;
    fz_buffer* buf = FzLibCast(buffer.GetBuffer());
    // compressed = 1: the bytes are stored as given and Filter/DecodeParms stay.
    NoteEdit();
    FzGuardedDo(ctx, [&] { pdf_update_stream(ctx, doc, obj, buf, 1); });
}

bool FzObject::WriteFlateStream(const FzBuffer& data) const
{
    if (IsEmpty() || data.IsEmpty())
        return false;
    FzBuffer compressed = data.Deflate();
    if (compressed.IsEmpty())
        return false;
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    pdf_obj* obj = m_obj;
    fz_buffer* buf = FzLibCast(compressed.GetBuffer());
    int64_t len = static_cast<int64_t>(compressed.GetLength());
    int stored = 0;
    const bool ok = FzGuardedDo(ctx, [&] {
        if (!pdf_is_indirect(ctx, obj)) {
            fz_warn(ctx, "object out of range (0 0 R); xref size %d", pdf_xref_len(ctx, doc));
            return;
        }
        NoteEdit();
        pdf_update_stream(ctx, doc, obj, buf, 1);
        stored = 1;
        pdf_dict_del(ctx, obj, PDF_NAME(Length));
        pdf_dict_put_int(ctx, obj, PDF_NAME(Length), len);
        pdf_dict_del(ctx, obj, PDF_NAME(Filter));
        pdf_dict_put(ctx, obj, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        // Parameters of the old filters (a predictor, a second filter's) would garble the new
        // plain Flate data in every reader.
        pdf_dict_del(ctx, obj, PDF_NAME(DecodeParms));
    });
    return ok && stored;
}

FzObject FzObject::CloneStreamObject() const
{
    if (IsEmpty())
        return FzObject();
    FzObject copy = CopyDict(m_doc, *this);
    if (copy.IsEmpty())
        return FzObject();
    FzObject ref = AddObject(m_doc, copy);
    if (ref.IsEmpty())
        return FzObject();
    FzBuffer data = ReadRawStream();
    if (data.GetLength() > 0) {
        ref.SetStreamBuffer(data);
    } else {
        ref.DictPut("Width", NewInt(m_doc, 0));
        ref.DictPut("Height", NewInt(m_doc, 0));
    }
    return ref;
}

void FzObject::Print(std::ostream& out) const
{
    if (IsEmpty())
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_obj* obj = m_obj;
    char local[1024];
    struct Text { char* data; size_t len; };
    // The library formats into the stack buffer and only allocates when the text is longer.
    Text t = FzGuarded<Text>(ctx, Text{nullptr, 0}, [&] {
        size_t len = 0;
        char* s = pdf_sprint_obj(ctx, local, sizeof local, &len, obj, 1, 0);
        return Text{s, len};
    });
    if (!t.data) {
        out.setstate(std::ios::failbit);
        return;
    }
    out.write(t.data, static_cast<std::streamsize>(t.len));
    if (t.data != local)
        fz_free(ctx, t.data);
}

// ---------------------------------------------------------------------------------------------
// Form XObjects

FzObject FzObject::CreateFormXObject(FzLibDoc document, const PdfRect& bbox, const PdfMatrix& matrix)
{
    if (!document.IsValid())
        return FzObject();
    FzObject d = NewDict(document, 0);
    if (d.IsEmpty())
        return DocumentOnly(document);
    d.DictPut("Length", NewInt(document, 0));
    d.DictPut("Type", NewName(document, "XObject"));
    d.DictPut("Subtype", NewName(document, "Form"));
    d.DictPut("FormType", NewInt(document, 1));
    d.DictPut("BBox", NewRect(document, bbox));
    d.DictPut("Matrix", NewMatrix(document, matrix));
    d.DictPut("Resources", NewDict(document, 0));
    return AddObject(document, d);
}

FzObject FzObject::CloneXObject(const FzObject& source)
{
    std::unordered_set<int> visited;
    return CloneXObjectTree(source, visited, 0);
}

FzObject FzObject::CloneXObjectTree(const FzObject& source, std::unordered_set<int>& visited, int depth)
{
    if (source.IsEmpty() || depth > kMaxCloneDepth)
        return FzObject();
    const FzLibDoc doc = source.m_doc;
    int n = source.GetObjectNumber();
    if (visited.count(n))
        return FzObject(); // copied on this walk already, or a cycle
    FzObject copy = CopyDict(doc, source);
    if (copy.IsEmpty())
        return FzObject();
    FzObject ref = AddObject(doc, copy);
    if (ref.IsEmpty())
        return FzObject();

    FzBuffer data = source.ReadRawStream();
    if (data.GetLength() > 0) {
        ref.SetStreamBuffer(data);
        visited.insert(n);
        CloneXObjectResources(source, ref, visited, depth);
    } else {
        ref.DictDelete("Filter");
        ref.DictPut("Length", NewInt(doc, 0));
    }
    return ref;
}

void FzObject::CloneXObjectResources(const FzObject& source, const FzObject& copy,
                                     std::unordered_set<int>& visited, int depth)
{
    FzObject res = source.DictGet("Resources");
    FzObject xo = res.DictGet("XObject");
    if (res.IsEmpty() || xo.IsEmpty())
        return;
    const FzLibDoc doc = source.m_doc;
    FzObject resCopy = CopyDict(doc, res);
    FzObject xoCopy = CopyDict(doc, xo);
    if (resCopy.IsEmpty() || xoCopy.IsEmpty())
        return;
    copy.DictPut("Resources", resCopy);
    resCopy.DictPut("XObject", xoCopy);

    int count = xo.DictLength();
    for (int i = 0; i < count; ++i) {
        const char* name = xo.GetDictKeyName(i);
        FzObject value = xo.GetDictValue(i);
        if (!name || !*name || value.IsEmpty())
            continue;
        FzObject sub2 = value.DictGet("Subtype2");
        std::string kind = sub2.IsName() ? sub2.ToName() : value.DictGet("Subtype").ToName();
        FzObject c;
        if (kind == "Form")
            c = CloneXObjectTree(value, visited, depth + 1);
        else if (kind == "Image")
            c = value.CloneStreamObject();
        else
            continue;
        if (!c.IsEmpty())
            xoCopy.DictPut(name, c);
    }
}

} // namespace folvane
