#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_set>
#include <vector>

#include "fz/FzBuffer.h"
#include "fz/FzLibDoc.h"
#include "types/PdfColor.h"
#include "types/PdfMatrix.h"
#include "types/PdfRect.h"
#include "types/PdfString.h"

namespace folvane {

// Value handle on one PDF object of a library document. Copying keeps the object, destruction
// drops it. An empty handle answers every operation with a neutral value; no operation throws.
//
// MuPDF 1.21 represents the PDF null object as a null pointer, so the handle keeps a flag of its
// own: a handle of the null object is not an empty handle.
class FzObject {
public:
    FzObject() = default;
    FzObject(FzLibDoc document, pdf_obj* object, bool keep);
    FzObject(const FzObject& other);
    FzObject& operator=(const FzObject& other);
    FzObject(FzObject&& other) noexcept;
    FzObject& operator=(FzObject&& other) noexcept;
    ~FzObject();

    // A handle that holds the document but no object: the failure result of many operations.
    static FzObject DocumentOnly(FzLibDoc document);

    bool IsEmpty() const { return !m_holds || !m_doc.IsValid(); }
    FzLibDoc GetDocument() const { return m_doc; }
    fz_context* GetContext() const { return m_doc.ctx; }
    pdf_document* GetLibraryDocument() const { return m_doc.doc; }
    pdf_obj* GetObject() const { return m_obj; }
    // Gives up the handle's reference to the caller; the handle becomes empty.
    pdf_obj* Release();

    // Factories: the new object is adopted.
    static FzObject NewNull(FzLibDoc document);
    static FzObject NewBool(FzLibDoc document, bool value);
    static FzObject NewInt(FzLibDoc document, int value);
    static FzObject NewReal(FzLibDoc document, float value);
    static FzObject NewName(FzLibDoc document, const std::string& name);
    static FzObject NewString(FzLibDoc document, const char* bytes, int length);
    // A string of no bytes (NewString gives an empty handle for it).
    static FzObject NewEmptyString(FzLibDoc document);
    static FzObject NewIndirect(FzLibDoc document, int number, int generation);
    static FzObject NewArray(FzLibDoc document, int capacity);
    static FzObject CopyArray(FzLibDoc document, const FzObject& array);
    static FzObject NewDict(FzLibDoc document, int capacity);
    static FzObject CopyDict(FzLibDoc document, const FzObject& dict);
    static FzObject NewRect(FzLibDoc document, const PdfRect& rect);
    static FzObject NewMatrix(FzLibDoc document, const PdfMatrix& matrix);
    // An array of the colour's components as reals; an empty handle for no colour.
    static FzObject NewColor(FzLibDoc document, const PdfColor& color);
    // A string object of the value's bytes as PdfString::ToFileBytes gives them; an empty
    // handle when there are none.
    static FzObject NewString(FzLibDoc document, const PdfString& value);
    // A string object of the value's text as PdfString::EncodeText gives it; an empty handle
    // for an empty text.
    static FzObject NewTextString(FzLibDoc document, const PdfString& value);

    // Objects of the document.
    static FzObject AddObject(FzLibDoc document, const FzObject& object);
    static FzObject LoadObject(FzLibDoc document, int number, int generation);
    static bool DeleteObject(FzLibDoc document, int number);

    // Type tests; all but IsIndirect resolve references.
    bool IsNull() const;
    bool IsBool() const;
    bool IsInt() const;
    bool IsReal() const;
    bool IsNumber() const;
    bool IsName() const;
    bool IsString() const;
    bool IsArray() const;
    bool IsDict() const;
    bool IsIndirect() const;
    bool IsStream() const;

    // Conversions.
    bool ToBool() const;
    int ToInt() const;
    float ToReal() const;
    std::string ToName() const;
    std::vector<char> ToStringBytes() const;
    // One element of an array as ReadArrayItems gives it: a string's bytes (which live as long
    // as the array), a number's value, or neither.
    struct ArrayItem {
        enum Kind { kOther, kString, kNumber };
        Kind kind = kOther;
        const char* bytes = nullptr;
        size_t length = 0;
        float number = 0;
    };
    // Every element of an array read in one library frame, as a text-showing array is read
    // for each run; empty for any other object. False when the library failed part way: the
    // elements not read are kOther.
    bool ReadArrayItems(std::vector<ArrayItem>& items) const;
    PdfRect ToRect() const;
    PdfMatrix ToMatrix() const;
    // The array's elements as reals, any length; no colour when the object is not an array.
    PdfColor ToColor() const;
    // The raw bytes of a string object; no bytes for any other object.
    PdfString ToPdfString() const;

    // Arrays.
    int ArrayLength() const;
    FzObject ArrayGet(int index) const;
    // How many ArrayGet calls this thread made: tests bound the work of an operation with it.
    static uint64_t ArrayGetCount();
    // Changes made to any object of any document (puts, deletions, streams, objects added or
    // freed) since the program started: what was read stays true while the count stays.
    static uint64_t EditCount();
    // For the binding's own changes made past these operations.
    static void NoteEdit();
    void ArrayPut(int index, const FzObject& value) const;
    void ArrayPush(const FzObject& value) const;
    void ArrayInsert(int index, const FzObject& value) const;
    void ArrayDelete(int index) const;
    bool ArrayContains(const FzObject& value) const;
    bool ArrayContainsObjectNumber(const FzObject& object) const;
    void ArrayReverse() const;

    // Dictionaries.
    int DictLength() const;
    const char* GetDictKeyName(int index) const;
    FzObject GetDictKey(int index) const;
    FzObject GetDictValue(int index) const;
    FzObject DictGet(const char* key) const;
    FzObject DictGetAbbrev(const char* key, const char* abbreviation) const;
    FzObject GetInheritableField(const char* key) const;
    void DictPut(const char* key, const FzObject& value) const;
    void DictPutKey(const FzObject& key, const FzObject& value) const;
    void DictDelete(const char* key) const;
    void DictDeleteKey(const FzObject& key) const;

    // Object numbers.
    int GetObjectNumber() const;
    int GetGeneration() const;

    // Streams.
    FzBuffer ReadRawStream() const;
    FzBuffer ReadStream() const;
    void SetStreamBuffer(const FzBuffer& buffer) const;
    // False when nothing was stored; the old data then stays.
    bool WriteFlateStream(const FzBuffer& data) const;
    FzObject CloneStreamObject() const;
    void Print(std::ostream& out) const;

    // Form XObjects.
    static FzObject CreateFormXObject(FzLibDoc document, const PdfRect& bbox, const PdfMatrix& matrix);
    // Deep copy of a form with the forms and images its resources name. Each form is copied once
    // per walk; a form met again, and forms nested deeper than kMaxCloneDepth, stay shared with
    // the source, so neither a cycle nor a hostile chain of forms can exhaust the stack.
    static constexpr int kMaxCloneDepth = 100;
    static FzObject CloneXObject(const FzObject& source);
    static FzObject CloneXObjectTree(const FzObject& source, std::unordered_set<int>& visited, int depth = 0);
    static void CloneXObjectResources(const FzObject& source, const FzObject& copy,
                                      std::unordered_set<int>& visited, int depth = 0);

private:
    bool IsUsable() const { return !IsEmpty(); }

    FzLibDoc m_doc;
    pdf_obj* m_obj = nullptr;
    bool m_holds = false;
};

} // namespace folvane
