/*
 * Pins down the behaviour of the object handle over MuPDF: empty handles, factories, conversions,
 * array and dictionary edits, reference counts, streams and form cloning. Most tests parse PDF
 * text into a handle, change it through the handle, and compare its printed form or the values
 * read back. Objects that need a number or a stream are first added to the document and then used
 * through the returned reference. The last tests write whole files, to clone forms from them or to
 * have qpdf and poppler judge the result. Handles borrow the test document, which is therefore
 * declared first and destroyed last.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "FzDocTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzObject.h"

using folvane::FzBuffer;
using folvane::FzLibDoc;
using folvane::FzObject;
using folvane::PdfMatrix;
using folvane::PdfRect;

namespace {

// The printed form serves as a compact comparison of whole structures. An empty handle prints
// nothing, while the null object prints "null".
std::string PrintOf(const FzObject& o)
{
    std::ostringstream s;
    o.Print(s);
    return s.str();
}

FzObject Parse(const TestLibDoc& t, const char* text)
{
    return ParseTestObject(t.Get(), text);
}

// Built from pointer and length, so a zero byte in the data does not cut the text short.
std::string BufferText(const FzBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
}

// A stream object in the document holding `bytes`, stored as they are.
FzObject AddStream(const TestLibDoc& t, const char* dict, const std::string& bytes)
{
    // The dictionary goes into the document first because stream bytes attach to an object number;
    // a direct dictionary would store nothing.
    FzObject ref = FzObject::AddObject(t.Get(), Parse(t, dict));
    ref.SetStreamBuffer(FzBuffer(t.Get(), bytes.data(), bytes.size()));
    return ref;
}

} // namespace

// Covers both kinds of empty handle: one without a document, and one that knows its document but
// holds no object. Each must answer with neutral values, so callers can chain reads without
// testing every step.
TEST(FzObject, EmptyHandleIsNeutralEverywhere)
{
    TestLibDoc t;
    const FzObject empty;
    const FzObject docOnly = FzObject::DocumentOnly(t.Get());
    for (const FzObject* h : {&empty, &docOnly}) {
        EXPECT_TRUE(h->IsEmpty());
        EXPECT_FALSE(h->IsNull());
        EXPECT_FALSE(h->IsBool());
        EXPECT_FALSE(h->IsInt());
        EXPECT_FALSE(h->IsReal());
        EXPECT_FALSE(h->IsNumber());
        EXPECT_FALSE(h->IsName());
        EXPECT_FALSE(h->IsString());
        EXPECT_FALSE(h->IsArray());
        EXPECT_FALSE(h->IsDict());
        EXPECT_FALSE(h->IsIndirect());
        EXPECT_FALSE(h->IsStream());
        EXPECT_FALSE(h->ToBool());
        EXPECT_EQ(h->ToInt(), 0);
        EXPECT_EQ(h->ToReal(), 0.0f);
        EXPECT_EQ(h->ToName(), "");
        EXPECT_TRUE(h->ToStringBytes().empty());
        PdfRect r = h->ToRect();
        EXPECT_EQ(r.x0 + r.y0 + r.x1 + r.y1, 0.0f);
        // The neutral matrix is the identity, not six zeros, so applying it changes nothing.
        EXPECT_TRUE(h->ToMatrix().IsIdentity());
        EXPECT_EQ(h->GetObjectNumber(), 0);
        EXPECT_EQ(h->GetGeneration(), 0);
        EXPECT_EQ(h->ArrayLength(), 0);
        EXPECT_TRUE(h->ArrayGet(0).IsEmpty());
        EXPECT_EQ(h->DictLength(), 0);
        // No object gives a null pointer here, whereas an index past the end of a real dictionary
        // gives an empty string.
        EXPECT_EQ(h->GetDictKeyName(0), nullptr);
        EXPECT_TRUE(h->DictGet("Type").IsEmpty());
        EXPECT_TRUE(h->GetInheritableField("FT").IsEmpty());
        EXPECT_EQ(h->ReadStream().GetLength(), 0u);
        EXPECT_EQ(h->ReadRawStream().GetLength(), 0u);
        EXPECT_TRUE(h->CloneStreamObject().IsEmpty());
        EXPECT_EQ(PrintOf(*h), "");
        // Changing operations do nothing and do not crash.
        h->DictPut("A", FzObject::NewInt(t.Get(), 1));
        h->ArrayPush(FzObject::NewInt(t.Get(), 1));
        h->ArrayReverse();
        h->ArrayDelete(0);
        h->WriteFlateStream(FzBuffer(t.Get(), "x", 1));
    }
    // The static clone takes its document from the source handle, so an empty source leaves it
    // nothing to work with.
    EXPECT_TRUE(FzObject::CloneXObject(empty).IsEmpty());
}

TEST(FzObject, NullObjectIsNotAnEmptyHandle)
{
    TestLibDoc t;
    FzObject null = FzObject::NewNull(t.Get());
    EXPECT_FALSE(null.IsEmpty());
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(PrintOf(null), "null");

    // A null element of an array is the null object; an index outside gives no object.
    FzObject arr = Parse(t, "[1 null 3]");
    FzObject elem = arr.ArrayGet(1);
    EXPECT_FALSE(elem.IsEmpty());
    EXPECT_TRUE(elem.IsNull());
    for (int index : {-1, 3}) {
        FzObject out = arr.ArrayGet(index);
        EXPECT_TRUE(out.IsEmpty());
        EXPECT_FALSE(out.IsNull());
        // The empty result still carries its document, so it can be told apart from a default
        // handle and still leads to the document.
        EXPECT_EQ(out.GetLibraryDocument(), t.doc());
    }
    // The null object can be stored like any value.
    arr.ArrayPush(null);
    EXPECT_EQ(arr.ArrayLength(), 4);
    EXPECT_EQ(PrintOf(arr), "[1 null 3 null]");

    // Without a document no object can be made, not even null.
    EXPECT_TRUE(FzObject::NewNull(FzLibDoc()).IsEmpty());
}

TEST(FzObject, FactoriesRejectWhatCannotBeMade)
{
    TestLibDoc t;
    // A zero length or a null pointer gives an empty handle, not an empty PDF string.
    EXPECT_TRUE(FzObject::NewString(t.Get(), "abc", 0).IsEmpty());
    EXPECT_TRUE(FzObject::NewString(t.Get(), nullptr, 3).IsEmpty());
    // Object numbers start at 1: number 0 heads the free list of the cross-reference table and
    // can't name an object.
    EXPECT_TRUE(FzObject::NewIndirect(t.Get(), 0, 0).IsEmpty());
    EXPECT_TRUE(FzObject::NewIndirect(t.Get(), -4, 0).IsEmpty());
    EXPECT_TRUE(FzObject::NewInt(FzLibDoc(), 3).IsEmpty());
    EXPECT_TRUE(FzObject::CopyDict(t.Get(), FzObject()).IsEmpty());
    EXPECT_TRUE(FzObject::CopyArray(t.Get(), FzObject()).IsEmpty());

    EXPECT_EQ(PrintOf(FzObject::NewBool(t.Get(), true)), "true");
    EXPECT_EQ(PrintOf(FzObject::NewInt(t.Get(), -7)), "-7");
    EXPECT_EQ(PrintOf(FzObject::NewName(t.Get(), "Type")), "/Type");
    // The lone parenthesis is escaped on output, since an unbalanced one would change where the
    // string ends.
    EXPECT_EQ(PrintOf(FzObject::NewString(t.Get(), "a(b", 3)), "(a\\(b)");
    EXPECT_EQ(PrintOf(FzObject::NewIndirect(t.Get(), 12, 0)), "12 0 R");
    EXPECT_EQ(PrintOf(FzObject::NewRect(t.Get(), PdfRect{0, 0, 612, 792})), "[0 0 612 792]");
    EXPECT_EQ(PrintOf(FzObject::NewMatrix(t.Get(), PdfMatrix{2, 0, 0, 2, 10, 20})), "[2 0 0 2 10 20]");

    // Copies are shallow: new containers over shared values.
    FzObject dict = Parse(t, "<</A 1/B[1 2]>>");
    FzObject copy = FzObject::CopyDict(t.Get(), dict);
    copy.DictPut("A", FzObject::NewInt(t.Get(), 5));
    EXPECT_EQ(dict.DictGet("A").ToInt(), 1);
    // Comparing the pointers proves that B is the same array in both dictionaries. Replacing A in
    // the copy leaves the source at 1, but an edit inside B would show in both.
    EXPECT_EQ(copy.DictGet("B").GetObject(), dict.DictGet("B").GetObject());
}

TEST(FzObject, Conversions)
{
    TestLibDoc t;
    // Corners are sorted: [100 200 0 50] has x values 100 and 0 and y values 200 and 50, giving 0
    // 50 100 200. Missing or non-numeric entries count as 0, so [1 2] is the box between (1,2) and
    // (0,0).
    struct RectCase { const char* text; PdfRect want; };
    const RectCase rects[] = {
        {"[100 200 0 50]", {0, 50, 100, 200}},
        {"[1 2]", {0, 0, 1, 2}},
        {"[1 /x 3 4]", {1, 0, 3, 4}},
        {"<</A 1>>", {0, 0, 0, 0}},
    };
    for (const RectCase& c : rects) {
        PdfRect r = Parse(t, c.text).ToRect();
        EXPECT_EQ(r.x0, c.want.x0) << c.text;
        EXPECT_EQ(r.y0, c.want.y0) << c.text;
        EXPECT_EQ(r.x1, c.want.x1) << c.text;
        EXPECT_EQ(r.y1, c.want.y1) << c.text;
    }

    // The results match adding 0.5 and cutting towards zero: 2.5 becomes 3.0 and gives 3, -1.7
    // becomes -1.2 and gives -1, -0.2 becomes 0.3 and gives 0. Values that are not numbers give 0.
    struct IntCase { const char* text; int want; };
    const IntCase ints[] = {{"2.5", 3}, {"-1.7", -1}, {"-0.2", 0}, {"7", 7}, {"/Seven", 0}, {"true", 0},
                            {"2147483647", INT_MAX}};
    for (const IntCase& c : ints)
        EXPECT_EQ(Parse(t, c.text).ToInt(), c.want) << c.text;
    // Values beyond the int range saturate (a plain cast is undefined: 3e10 gave -64771072).
    const struct { float real; int want; } reals[] = {
        {3e10f, INT_MAX}, {-3e10f, INT_MIN}, {2147483000.0f, 2147483008}, {INFINITY, INT_MAX},
        {-INFINITY, INT_MIN}, {std::nanf(""), 0}};
    // Floats near 2^31 are 128 apart below it, so 2147483000 is held as 2147483008. That still
    // fits an int and must not be clamped; NaN has no nearest int and gives 0.
    for (const auto& c : reals)
        EXPECT_EQ(FzObject::NewReal(t.Get(), c.real).ToInt(), c.want) << c.real;
    for (int64_t big : {int64_t{3000000000}, int64_t{-3000000000}}) {
        // MuPDF integers are 64 bits wide, so the handle's int conversion has to clamp them as
        // well. NewInt is bypassed to store such a value; false passes ownership to the handle.
        FzObject wide(t.Get(), pdf_new_int(t.ctx(), big), false);
        EXPECT_EQ(wide.ToInt(), big > 0 ? INT_MAX : INT_MIN) << big;
    }

    // A short array fills a, b and c, and the missing entries read as 0. Something that is no
    // array at all gives the identity instead.
    PdfMatrix m = Parse(t, "[1 2 3]").ToMatrix();
    EXPECT_EQ(m.a, 1);
    EXPECT_EQ(m.c, 3);
    EXPECT_EQ(m.d, 0);
    EXPECT_EQ(m.f, 0);
    EXPECT_TRUE(Parse(t, "/Identity").ToMatrix().IsIdentity());

    EXPECT_EQ(Parse(t, "3").ToReal(), 3.0f);
    EXPECT_TRUE(Parse(t, "true").ToBool());
    EXPECT_EQ(Parse(t, "/Name").ToName(), "Name");
    // A string is not converted to a name, even when its characters would make a valid one.
    EXPECT_EQ(Parse(t, "(x)").ToName(), "");
    // The first byte is zero, so the value has to travel as a counted byte vector and not as a C
    // string.
    std::vector<char> bytes = Parse(t, "<00FF41>").ToStringBytes();
    ASSERT_EQ(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], '\0');
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFF);
    EXPECT_TRUE(Parse(t, "()").ToStringBytes().empty());
}

// String values: read as their raw bytes, written with the bytes they keep or as UTF-16BE text.
TEST(FzObject, StringValues)
{
    TestLibDoc t;
    const std::vector<char> raw = {'\x48', '\xE9'};
    EXPECT_EQ(Parse(t, "<48E9>").ToPdfString().GetBytes(), raw);
    // A string read from a document fills only the raw bytes; the text stays empty until a caller
    // asks for a conversion.
    EXPECT_TRUE(Parse(t, "<48E9>").ToPdfString().GetText().empty());
    EXPECT_TRUE(Parse(t, "/Name").ToPdfString().GetBytes().empty());
    EXPECT_TRUE(FzObject().ToPdfString().GetBytes().empty());

    const folvane::PdfString read(raw);
    const folvane::PdfString text(std::string("Hi"));
    // The byte order mark FE FF comes first, then two bytes per character: 00 48 for H and 00 69
    // for i.
    const std::vector<char> utf16 = {'\xFE', '\xFF', 0, 'H', 0, 'i'};
    // A value that kept its bytes is written back unchanged, so reading and rewriting a string
    // loses nothing. Only a value made from text is encoded.
    EXPECT_EQ(FzObject::NewString(t.Get(), read).ToStringBytes(), raw);
    EXPECT_EQ(FzObject::NewString(t.Get(), text).ToStringBytes(), utf16);
    EXPECT_TRUE(FzObject::NewString(t.Get(), text).IsString());
    EXPECT_TRUE(FzObject::NewString(t.Get(), folvane::PdfString()).IsEmpty());
    EXPECT_TRUE(FzObject::NewString(FzLibDoc(), read).IsEmpty());

    EXPECT_EQ(FzObject::NewTextString(t.Get(), text).ToStringBytes(), utf16);
    // NewTextString accepts nothing but text: a value with raw bytes only is refused rather than
    // guessed at, and empty text gives no object.
    EXPECT_TRUE(FzObject::NewTextString(t.Get(), read).IsEmpty());
    EXPECT_TRUE(FzObject::NewTextString(t.Get(), folvane::PdfString(std::string())).IsEmpty());
    EXPECT_TRUE(FzObject::NewTextString(FzLibDoc(), text).IsEmpty());

    // What is written reads back as the same text.
    const std::string mixed = "Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD \xF0\x9F\x98\x80 ~";
    // The sample mixes one- to four-byte UTF-8; its last non-ASCII character, U+1F600, needs the
    // surrogate pair D83D DE00 in UTF-16. The literal is split before the letter e because a hex
    // escape would otherwise swallow it as another digit.
    EXPECT_EQ(FzObject::NewTextString(t.Get(), folvane::PdfString(mixed)).ToPdfString().ToUtf8(), mixed);
}

TEST(FzObject, ArrayEditsStayInBounds)
{
    TestLibDoc t;
    FzObject arr = Parse(t, "[1 2 3]");
    FzObject v = FzObject::NewInt(t.Get(), 9);

    arr.ArrayInsert(3, v); // at the length: appends
    EXPECT_EQ(PrintOf(arr), "[1 2 3 9]");
    // With four elements, valid positions for put and delete are 0 to 3; insert also takes 4.
    // Anything else leaves the array as it was.
    arr.ArrayInsert(9, v);
    arr.ArrayInsert(-1, v);
    arr.ArrayPut(4, v);
    arr.ArrayPut(-1, v);
    arr.ArrayDelete(4);
    arr.ArrayDelete(-1);
    EXPECT_EQ(PrintOf(arr), "[1 2 3 9]");
    // An empty handle is no value, so it is neither stored nor turned into null.
    arr.ArrayPut(0, FzObject());
    arr.ArrayPush(FzObject());
    EXPECT_EQ(PrintOf(arr), "[1 2 3 9]");

    // Step by step: the insert gives [/A 1 2 3 9], deleting index 2 removes the value 2 and gives
    // [/A 1 3 9], and the put turns index 1 into 0.
    arr.ArrayInsert(0, FzObject::NewName(t.Get(), "A"));
    arr.ArrayDelete(2);
    arr.ArrayPut(1, FzObject::NewInt(t.Get(), 0));
    EXPECT_EQ(PrintOf(arr), "[/A 0 3 9]");
    // The search compares values, not pointers: the 3 passed in is a newly made object.
    EXPECT_TRUE(arr.ArrayContains(FzObject::NewInt(t.Get(), 3)));
    EXPECT_FALSE(arr.ArrayContains(FzObject::NewInt(t.Get(), 4)));

    // Changing a dictionary as an array changes nothing.
    FzObject dict = Parse(t, "<</A 1>>");
    dict.ArrayPush(v);
    dict.ArrayInsert(0, v);
    EXPECT_EQ(PrintOf(dict), "<</A 1>>");
}

TEST(FzObject, ArrayReverse)
{
    TestLibDoc t;
    struct Case { const char* in; const char* out; };
    // Covers no swap, one swap, and an odd length whose middle element stays in place. Mixed types
    // show that elements move whole.
    const Case cases[] = {
        {"[]", "[]"}, {"[1]", "[1]"}, {"[1 2]", "[2 1]"},
        {"[1 (b) /c [4] <</D 5>>]", "[<</D 5>>[4]/c(b)1]"},
    };
    for (const Case& c : cases) {
        FzObject arr = Parse(t, c.in);
        arr.ArrayReverse();
        EXPECT_EQ(PrintOf(arr), c.out) << c.in;
    }
    // Through a reference: the stored array is reversed.
    FzObject ref = FzObject::AddObject(t.Get(), Parse(t, "[1 2 3]"));
    ref.ArrayReverse();
    // Loading by number reads the document's own copy, which proves that the edit did not land on
    // a detached one.
    EXPECT_EQ(PrintOf(FzObject::LoadObject(t.Get(), ref.GetObjectNumber(), 0)), "[3 2 1]");
    // Reversing twice keeps each element alive (a put releases what it replaces).
    FzObject inner = Parse(t, "<</K [1 2]>>");
    FzObject pair = FzObject::NewArray(t.Get(), 2);
    pair.ArrayPush(inner);
    pair.ArrayPush(FzObject::NewInt(t.Get(), 1));
    // Drops the test's handle, so the array holds the only reference left. A reversal that
    // released an element before storing it again would lose the dictionary.
    inner = FzObject();
    pair.ArrayReverse();
    pair.ArrayReverse();
    EXPECT_EQ(PrintOf(pair), "[<</K[1 2]>>1]");
}

TEST(FzObject, DictionaryAccess)
{
    TestLibDoc t;
    FzObject d = Parse(t, "<</Type/XObject/W 10/Ref 3 0 R>>");
    EXPECT_EQ(d.DictLength(), 3);
    EXPECT_STREQ(d.GetDictKeyName(0), "Type");
    // An index equal to the length is already outside. The name is then an empty string rather
    // than null, while the key and value handles are empty.
    EXPECT_STREQ(d.GetDictKeyName(3), "");
    EXPECT_TRUE(d.GetDictKey(3).IsEmpty());
    EXPECT_EQ(d.GetDictKey(1).ToName(), "W");
    EXPECT_EQ(d.GetDictValue(1).ToInt(), 10);
    FzObject outside = d.GetDictValue(7);
    EXPECT_TRUE(outside.IsEmpty());
    EXPECT_EQ(outside.GetLibraryDocument(), t.doc());

    // Values come back as stored: a reference stays a reference.
    EXPECT_TRUE(d.DictGet("Ref").IsIndirect());
    EXPECT_TRUE(d.DictGet("Missing").IsEmpty());
    // Either spelling finds the value: W answers for the missing Width, and Type is found under
    // its full name.
    EXPECT_EQ(d.DictGetAbbrev("Width", "W").ToInt(), 10);
    EXPECT_EQ(d.DictGetAbbrev("Type", "T").ToName(), "XObject");

    // An empty value handle does not delete the key.
    d.DictPut("W", FzObject());
    EXPECT_EQ(d.DictGet("W").ToInt(), 10);
    d.DictPutKey(FzObject::NewName(t.Get(), "H"), FzObject::NewInt(t.Get(), 4));
    EXPECT_EQ(d.DictGet("H").ToInt(), 4);
    d.DictDelete("W");
    d.DictDeleteKey(FzObject::NewName(t.Get(), "H"));
    // Deleting a key that isn't there is harmless, as the unchanged rest in the next check shows.
    d.DictDelete("Absent");
    EXPECT_EQ(PrintOf(d), "<</Type/XObject/Ref 3 0 R>>");
}

TEST(FzObject, InheritableFieldWalksParentsThenAcroForm)
{
    TestLibDoc t;
    FzObject root = FzObject::AddObject(t.Get(), Parse(t, "<</Type/Catalog/AcroForm<</DA(/Helv 0 Tf)>>>>"));
    // The catalog has to hang under the trailer's Root, because the last step of the field search
    // starts from the document and not from the kid.
    pdf_dict_put(t.ctx(), pdf_trailer(t.ctx(), t.doc()), PDF_NAME(Root), root.GetObject());

    FzObject parent = FzObject::AddObject(t.Get(), Parse(t, "<</FT/Tx/Ff 4096>>"));
    FzObject kid = Parse(t, "<</T(kid)>>");
    kid.DictPut("Parent", parent);

    // Each key is answered from a different place: FT from the parent, T from the kid itself, and
    // DA from the AcroForm, where /Helv 0 Tf is 10 bytes long. Q is in none of them.
    EXPECT_EQ(kid.GetInheritableField("FT").ToName(), "Tx");
    EXPECT_EQ(kid.GetInheritableField("T").ToStringBytes().size(), 3u);
    EXPECT_EQ(kid.GetInheritableField("DA").ToStringBytes().size(), 10u);
    EXPECT_TRUE(kid.GetInheritableField("Q").IsEmpty());

    // A Parent chain that comes back to itself ends.
    parent.DictPut("Parent", parent);
    // The key is missing everywhere, so the search climbs the loop until its own stop ends it.
    EXPECT_TRUE(kid.GetInheritableField("MaxLen").IsEmpty());
    parent.DictDelete("Parent"); // break the cycle so the document can be freed
}

TEST(FzObject, ObjectNumbers)
{
    TestLibDoc t;
    // Pad the table so the stored object gets a number of its own.
    for (int i = 0; i < 11; ++i)
        FzObject::AddObject(t.Get(), FzObject::NewInt(t.Get(), i));
    FzObject ref = FzObject::AddObject(t.Get(), Parse(t, "<</Kids[<</A 1>>]>>"));
    int n = ref.GetObjectNumber();
    EXPECT_GT(n, 0);
    EXPECT_EQ(FzObject::NewIndirect(t.Get(), 12, 0).GetObjectNumber(), 12);

    FzObject loaded = FzObject::LoadObject(t.Get(), n, 0);
    EXPECT_EQ(loaded.GetObjectNumber(), n);
    // A nested direct object reports the number of the object that contains it, so a nonzero
    // number does not prove that a handle is a reference. Only an unattached object reports 0.
    EXPECT_EQ(loaded.DictGet("Kids").ArrayGet(0).GetObjectNumber(), n);
    EXPECT_EQ(FzObject::NewDict(t.Get(), 0).GetObjectNumber(), 0);

    FzObject list = FzObject::NewArray(t.Get(), 2);
    list.ArrayPush(FzObject::NewIndirect(t.Get(), 5, 0));
    list.ArrayPush(ref);
    // Matching goes by object number: the loaded dictionary matches the reference with the same
    // number. An object without a number, such as the new dictionary below, matches nothing.
    EXPECT_TRUE(list.ArrayContainsObjectNumber(loaded));
    EXPECT_TRUE(list.ArrayContainsObjectNumber(FzObject::NewIndirect(t.Get(), 5, 0)));
    EXPECT_FALSE(list.ArrayContainsObjectNumber(FzObject::NewIndirect(t.Get(), 6, 0)));
    EXPECT_FALSE(list.ArrayContainsObjectNumber(FzObject::NewDict(t.Get(), 0)));

    EXPECT_TRUE(FzObject::DeleteObject(t.Get(), n));
    EXPECT_TRUE(FzObject::LoadObject(t.Get(), n, 0).IsEmpty());
    // Success means only that the request could be made; a number past the table still returns
    // true. Only a missing document gives false.
    EXPECT_TRUE(FzObject::DeleteObject(t.Get(), 100000)); // only a warning
    EXPECT_FALSE(FzObject::DeleteObject(FzLibDoc(), 1));
}

// Follows the library's reference count through copy, assignment and move. Each copy here adds
// one, a move transfers its share, and leaving the scope gives everything back.
TEST(FzObject, HandlesShareOneReference)
{
    TestLibDoc t;
    FzObject a = Parse(t, "<</A 1>>");
    pdf_obj* raw = a.GetObject();
    EXPECT_EQ(pdf_obj_refs(t.ctx(), raw), 1);
    {
        FzObject b = a;
        FzObject c;
        c = b;
        c = c; // self-assignment keeps the handle
        // Three handles, a, b and c, make 3. The self-assignment must not release the object
        // before taking it again.
        EXPECT_EQ(pdf_obj_refs(t.ctx(), raw), 3);
        FzObject d = std::move(c);
        EXPECT_TRUE(c.IsEmpty());
        // The move leaves c empty and the count at 3, since d took over c's share.
        EXPECT_EQ(pdf_obj_refs(t.ctx(), raw), 3);
    }
    EXPECT_EQ(pdf_obj_refs(t.ctx(), raw), 1);
    // With true the handle adds its own reference, so the raw pointer's owner keeps its own.
    FzObject kept(t.Get(), raw, true);
    EXPECT_EQ(pdf_obj_refs(t.ctx(), raw), 2);
}

// MuPDF's reference counts are 16 bits: one that passes 32767 wraps and the object is never
// freed. Handles on one object, however many, must leave its count where they found it.
TEST(FzObject, TensOfThousandsOfHandlesOnOneObjectLetItGo)
{
    TestLibDoc t;
    FzObject target = FzObject::AddObject(t.Get(), Parse(t, "<< /Type /XObject >>"));
    const int number = target.GetObjectNumber();
    ASSERT_GT(number, 0);
    FzObject holder = Parse(t, "<< >>");
    holder.DictPut("F", FzObject::NewIndirect(t.Get(), number, 0));
    FzObject list = FzObject::NewArray(t.Get(), 1);
    list.ArrayPush(FzObject::NewIndirect(t.Get(), number, 0));
    // These raw pointers are borrowed: they stay valid only while holder and list live. The first
    // two are the reference objects themselves, and table is the dictionary they lead to, so the
    // counts are separate.
    pdf_obj* inDict = pdf_dict_gets(t.ctx(), holder.GetObject(), "F");
    pdf_obj* inArray = pdf_array_get(t.ctx(), list.GetObject(), 0);
    pdf_obj* table = pdf_resolve_indirect(t.ctx(), inDict);
    const int tableRefs = pdf_obj_refs(t.ctx(), table);

    // More than twice 32767, so one count per handle would overrun the counter.
    constexpr int kHandles = 70000;
    // Each case names a way to get a handle, the raw object whose count it could disturb, and a
    // function that makes one more. The function receives the first handle so that copying and
    // assigning have a source.
    const struct {
        const char* how;
        pdf_obj* raw;
        std::function<FzObject(const FzObject& first)> make;
    } cases[] = {
        {"DictGet", inDict, [&](const FzObject&) { return holder.DictGet("F"); }},
        {"GetDictValue", inDict, [&](const FzObject&) { return holder.GetDictValue(0); }},
        {"ArrayGet", inArray, [&](const FzObject&) { return list.ArrayGet(0); }},
        {"kept raw", inDict, [&](const FzObject&) { return FzObject(t.Get(), inDict, true); }},
        {"copy", inDict, [](const FzObject& first) { return FzObject(first); }},
        {"assignment", inDict, [](const FzObject& first) {
             FzObject h;
             h = first;
             return h;
         }},
        {"table object", table, [&](const FzObject&) { return FzObject(t.Get(), table, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const int before = pdf_obj_refs(t.ctx(), c.raw);
        {
            std::vector<FzObject> handles;
            // Reserving up front keeps the vector from moving its handles while it grows, so the
            // first one stays in place as the source.
            handles.reserve(kHandles);
            handles.push_back(FzObject(t.Get(), c.raw, true));
            for (int i = 1; i < kHandles; ++i)
                handles.push_back(c.make(handles.front()));
            EXPECT_GT(pdf_obj_refs(t.ctx(), c.raw), 0);
            // Every handle still names and reads the same object.
            for (int i : {1, kHandles / 2, kHandles - 1}) {
                EXPECT_EQ(number, handles[i].GetObjectNumber()) << i;
                EXPECT_EQ("XObject", handles[i].DictGet("Type").ToName()) << i;
            }
        }
        // Compared after the inner scope has destroyed the vector, so every handle has already
        // given back what it took.
        EXPECT_EQ(before, pdf_obj_refs(t.ctx(), c.raw));
    }
    // Reading through the references must not leave counts behind on the dictionary they resolve
    // to.
    EXPECT_EQ(tableRefs, pdf_obj_refs(t.ctx(), table));
}

TEST(FzObject, StreamsReadWriteAndFlate)
{
    TestLibDoc t;
    FzObject form = FzObject::CreateFormXObject(t.Get(), PdfRect{0, 0, 10, 20}, PdfMatrix{});
    ASSERT_TRUE(form.IsIndirect());
    // A new form is just a dictionary with Length 0; it becomes a stream only once data is written
    // to it.
    EXPECT_FALSE(form.IsStream());
    EXPECT_EQ(PrintOf(FzObject::LoadObject(t.Get(), form.GetObjectNumber(), 0)),
              "<</Length 0/Type/XObject/Subtype/Form/FormType 1/BBox[0 0 10 20]/Matrix[1 0 0 1 0 0]/Resources<<>>>>");

    const std::string content = "0 0 m 10 20 l S\n";
    form.WriteFlateStream(FzBuffer(t.Get(), content.data(), content.size()));
    EXPECT_TRUE(form.IsStream());
    EXPECT_EQ(form.DictGet("Filter").ToName(), "FlateDecode");
    // Length has to be the compressed size, the number of bytes stored in the file, and not the
    // size of the content.
    EXPECT_EQ(static_cast<size_t>(form.DictGet("Length").ToInt()), form.ReadRawStream().GetLength());
    EXPECT_EQ(BufferText(form.ReadStream()), content);

    // A stream with other filters gets exactly FlateDecode; the old filters' parameters go, so
    // the new data decodes to what was written.
    FzObject img = AddStream(t, "<</Filter[/ASCIIHexDecode/DCTDecode]/DecodeParms<</K 1>>/W 1>>", "41>");
    img.WriteFlateStream(FzBuffer(t.Get(), "abc", 3));
    EXPECT_EQ(img.DictGet("Filter").ToName(), "FlateDecode");
    EXPECT_TRUE(img.DictGet("DecodeParms").IsEmpty());
    // Only the entries about encoding are replaced; the others, such as W, survive the write.
    EXPECT_EQ(img.DictGet("W").ToInt(), 1);
    EXPECT_EQ(static_cast<size_t>(img.DictGet("Length").ToInt()), img.ReadRawStream().GetLength());
    // Predictor 12 with 4 columns tells a decoder to read rows of five bytes, a tag and four data
    // bytes. Left in place, it would garble the new data, which was written without such tags.
    FzObject predicted = AddStream(t, "<</Filter/FlateDecode/DecodeParms<</Predictor 12/Columns 4>>>>", "");
    predicted.WriteFlateStream(FzBuffer(t.Get(), content.data(), content.size()));
    EXPECT_EQ(BufferText(predicted.ReadStream()), content);

    // Stream bytes set as they are keep the filters.
    FzObject hex = AddStream(t, "<</Filter/ASCIIHexDecode>>", "48 49>");
    EXPECT_EQ(BufferText(hex.ReadRawStream()), "48 49>");
    // The filter turns the hex pairs 48 and 49 into H and I, and > ends the data. The raw read
    // shows the same bytes untouched.
    EXPECT_EQ(BufferText(hex.ReadStream()), "HI");

    // A direct dictionary names no stream: nothing is stored.
    FzObject direct = Parse(t, "<</A 1>>");
    direct.SetStreamBuffer(FzBuffer(t.Get(), "x", 1));
    EXPECT_FALSE(direct.IsStream());

    FzObject clone = hex.CloneStreamObject();
    ASSERT_FALSE(clone.IsEmpty());
    // The clone is a separate object with its own number and still decodes, so its filter entry
    // and data were copied together.
    EXPECT_NE(clone.GetObjectNumber(), hex.GetObjectNumber());
    EXPECT_EQ(BufferText(clone.ReadStream()), "HI");
    // The source has a number but no stream bytes; its clone is still made, and it holds none
    // either.
    FzObject noData = FzObject::AddObject(t.Get(), Parse(t, "<</Subtype/Image>>")).CloneStreamObject();
    EXPECT_EQ(noData.DictGet("Width").ToInt(), 0);
    EXPECT_FALSE(noData.IsStream());
}

TEST(FzObject, PrintLongObjects)
{
    TestLibDoc t;
    FzObject arr = FzObject::NewArray(t.Get(), 0);
    std::string want = "[";
    for (int i = 0; i < 600; ++i) {
        arr.ArrayPush(FzObject::NewInt(t.Get(), 1000 + i));
        want += (i ? " " : "") + std::to_string(1000 + i);
    }
    want += "]";
    // 600 numbers of four digits, 599 spaces and two brackets make 3001 characters, which must
    // come out whole and on one line.
    EXPECT_EQ(PrintOf(arr), want);
}

// Builds a form that names one child twice, an image, and itself. A name seen for the first time
// gets a copy; a repeat or a way back keeps pointing at the source, which is also what ends the
// recursion.
TEST(FzObject, CloneXObjectCopiesEachFormOnce)
{
    TestLibDoc t;
    FzObject child = AddStream(t, "<</Type/XObject/Subtype/Form/BBox[0 0 1 1]>>", "0 0 1 1 re f");
    FzObject image = AddStream(t, "<</Type/XObject/Subtype/Image/Width 1/Height 1/BitsPerComponent 8/ColorSpace/DeviceGray>>", "\x80");
    FzObject parent = AddStream(t, "<</Type/XObject/Subtype/Form/BBox[0 0 2 2]/Resources<</XObject<<>>/Font<</F1 9 0 R>>>>>>",
                                "/C1 Do /C2 Do /Im Do /Self Do");
    // This handle points into the stored parent, so the puts below change the parent itself.
    FzObject xo = parent.DictGet("Resources").DictGet("XObject");
    xo.DictPut("C1", child);
    xo.DictPut("C2", child);
    xo.DictPut("Im", image);
    xo.DictPut("Self", parent);

    FzObject copy = FzObject::CloneXObject(parent);
    ASSERT_TRUE(copy.IsIndirect());
    EXPECT_NE(copy.GetObjectNumber(), parent.GetObjectNumber());
    EXPECT_EQ(BufferText(copy.ReadStream()), "/C1 Do /C2 Do /Im Do /Self Do");

    FzObject res = copy.DictGet("Resources");
    FzObject xoCopy = res.DictGet("XObject");
    // The copy needs its own Resources dictionary: redirecting C1 to the copied child would
    // otherwise change the source form too.
    EXPECT_NE(res.GetObject(), parent.DictGet("Resources").GetObject());
    // Fonts and other resources stay shared.
    EXPECT_EQ(res.DictGet("Font").GetObject(), parent.DictGet("Resources").DictGet("Font").GetObject());

    int c1 = xoCopy.DictGet("C1").GetObjectNumber();
    EXPECT_NE(c1, child.GetObjectNumber());                                 // copied once
    EXPECT_EQ(xoCopy.DictGet("C2").GetObjectNumber(), child.GetObjectNumber()); // second: shared
    // The self reference leads to the source form, not to the copy, so the copy is not closed in
    // itself.
    EXPECT_EQ(xoCopy.DictGet("Self").GetObjectNumber(), parent.GetObjectNumber());
    int im = xoCopy.DictGet("Im").GetObjectNumber();
    EXPECT_NE(im, image.GetObjectNumber());
    // The image data is compared raw, since the byte has to arrive as stored.
    EXPECT_EQ(BufferText(xoCopy.DictGet("Im").ReadRawStream()), "\x80");

    // Unreadable stream data: no Filter, Length 0, same Resources value.
    FzObject broken = FzObject::AddObject(t.Get(), Parse(t, "<</Subtype/Form/Filter/FlateDecode/Length 99/Resources<</XObject<</X 3 0 R>>>>>>"));
    FzObject bcopy = FzObject::CloneXObject(broken);
    ASSERT_FALSE(bcopy.IsEmpty());
    EXPECT_TRUE(bcopy.DictGet("Filter").IsEmpty());
    EXPECT_EQ(bcopy.DictGet("Length").ToInt(), 0);
    // The same pointer means that Resources was not duplicated, so the form named inside it is not
    // copied either.
    EXPECT_EQ(bcopy.DictGet("Resources").GetObject(), broken.DictGet("Resources").GetObject());
}

namespace {

// A form XObject object of a file: its dictionary inside, then its content.
std::string FormObject(const std::string& inside, const std::string& content)
{
    // Length counts the content alone; the line break before endstream is not part of it.
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] " + inside + " /Length " +
           std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// A file whose object 3 is the top form; MakePdf numbers objects from 1.
std::string FormFile(const std::vector<std::string>& forms)
{
    // The catalog and the page tree take numbers 1 and 2, so forms[i] becomes object i + 3. The
    // tests below compute their references from this.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"};
    objects.insert(objects.end(), forms.begin(), forms.end());
    return fzdoctest::MakePdf(objects);
}

} // namespace

// A hostile file may chain forms without end or name thousands of them: the copy stays within
// a bounded depth, copies each form once and shares what lies deeper.
TEST(FzObject, CloneXObjectBoundsDepthAndCopiesWideTreesOnce)
{
    fzdoctest::TempDir dir;
    const int depth = 10000;
    std::vector<std::string> chain;
    // Entry i is object i + 3 and names object i + 4, so object 3 names 4. The last entry, object
    // 10002, names nothing.
    for (int i = 0; i < depth - 1; ++i)
        chain.push_back(FormObject("/Resources << /XObject << /X " + std::to_string(i + 4) + " 0 R >> >>", "/X Do"));
    chain.push_back(FormObject("", "0 0 1 1 re f"));
    const std::string chainPath = dir.File("chain.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(chainPath, FormFile(chain)));
    {
        TestLibDoc t(chainPath);
        ASSERT_NE(t.doc(), nullptr);
        FzObject copy = FzObject::CloneXObject(FzObject::NewIndirect(t.Get(), 3, 0));
        ASSERT_TRUE(copy.IsIndirect());
        int copied = 0;
        FzObject at = copy;
        // After that many steps down, the source's own form has number 3 + copied. Meeting it
        // means that the copies have ended; the second condition keeps the walk from passing the
        // end of the chain.
        while (at.GetObjectNumber() != 3 + copied && copied < depth - 1) {
            EXPECT_EQ(BufferText(at.ReadStream()), "/X Do");
            at = at.DictGet("Resources").DictGet("XObject").DictGet("X");
            ++copied;
        }
        // The copies reach kMaxCloneDepth levels below the top; the rest is the source's chain.
        EXPECT_EQ(copied, FzObject::kMaxCloneDepth + 1);
        EXPECT_EQ(at.GetObjectNumber(), 3 + copied);
    }

    // One form naming 2,000 distinct forms, each of them twice: each is copied once.
    const int width = 2000;
    std::string names;
    std::vector<std::string> forms = {""};
    for (int i = 0; i < width; ++i) {
        const std::string ref = " " + std::to_string(i + 4) + " 0 R";
        names += "/A" + std::to_string(i) + ref + " /B" + std::to_string(i) + ref;
        forms.push_back(FormObject("", "n"));
    }
    // The first slot was held open for the top form, whose names are known only after the loop.
    // They read /A0 4 0 R /B0 4 0 R and so on, two names for each form.
    forms[0] = FormObject("/Resources << /XObject << " + names + " >> >>", "n");
    const std::string widePath = dir.File("wide.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(widePath, FormFile(forms)));
    TestLibDoc t(widePath);
    ASSERT_NE(t.doc(), nullptr);
    const int before = pdf_xref_len(t.ctx(), t.doc());
    FzObject wideCopy = FzObject::CloneXObject(FzObject::NewIndirect(t.Get(), 3, 0));
    ASSERT_FALSE(wideCopy.IsEmpty());
    // The growth of the table counts the new objects: 2000 copied forms and the top one. Copying
    // each name separately would give 4001.
    EXPECT_EQ(pdf_xref_len(t.ctx(), t.doc()) - before, width + 1);
    FzObject copiedNames = wideCopy.DictGet("Resources").DictGet("XObject");
    // Checks every 199th form, 11 in all. The A name comes first and gets the copy, and the B name
    // keeps the source's number.
    for (int i = 0; i < width; i += 199) {
        EXPECT_NE(copiedNames.DictGet(("A" + std::to_string(i)).c_str()).GetObjectNumber(), i + 4);
        EXPECT_EQ(copiedNames.DictGet(("B" + std::to_string(i)).c_str()).GetObjectNumber(), i + 4);
    }
}

// Places a form and its clone side by side on one page, then has outside programs check the file
// structure and the pixels.
TEST(FzObject, SavedDocumentWithClonedFormsPassesQpdf)
{
    TestLibDoc t;
    fz_context* ctx = t.ctx();
    pdf_document* doc = t.doc();
    FzObject form = FzObject::CreateFormXObject(t.Get(), PdfRect{0, 0, 100, 100}, PdfMatrix{});
    const std::string body = "0 0 1 rg 10 10 80 80 re f";
    form.WriteFlateStream(FzBuffer(t.Get(), body.data(), body.size()));
    FzObject copy = FzObject::CloneXObject(form);

    // Each form is 100 units wide on a page of 200: A is drawn at the origin, and cm moves B by
    // 100 to the right half.
    std::string content = "q /A Do Q q 1 0 0 1 100 0 cm /B Do Q";
    fz_try(ctx) {
        pdf_obj* res = pdf_new_dict(ctx, doc, 1);
        pdf_obj* xobj = pdf_dict_put_dict(ctx, res, PDF_NAME(XObject), 2);
        pdf_dict_puts(ctx, xobj, "A", form.GetObject());
        pdf_dict_puts(ctx, xobj, "B", copy.GetObject());
        fz_buffer* buf = fz_new_buffer_from_copied_data(ctx, (const unsigned char*)content.data(), content.size());
        pdf_obj* page = pdf_add_page(ctx, doc, fz_make_rect(0, 0, 200, 100), 0, res, buf);
        pdf_insert_page(ctx, doc, -1, page);
        // The document holds what it needs by now; these calls only give up the references created
        // in this block.
        pdf_drop_obj(ctx, page);
        fz_drop_buffer(ctx, buf);
        pdf_drop_obj(ctx, res);
    }
    fz_catch(ctx) { FAIL() << fz_caught_message(ctx); }

    std::string dir = TAVRIN_TEST_TMP;
    std::string mk = "mkdir -p '" + dir + "'";
    ASSERT_EQ(std::system(mk.c_str()), 0);
    std::string path = dir + "/fzobject-forms.pdf";
    pdf_write_options opts = pdf_default_write_options;
    fz_try(ctx) { pdf_save_document(ctx, doc, path.c_str(), &opts); }
    // FAIL returns from the test, which is allowed in fz_catch. Leaving from inside fz_try would
    // skip the unwinding of MuPDF's exception stack.
    fz_catch(ctx) { FAIL() << fz_caught_message(ctx); }

    // qpdf also exits with a nonzero status for mere warnings, so the file has to pass without
    // any.
    EXPECT_EQ(std::system(("qpdf --check '" + path + "' >/dev/null").c_str()), 0);
    // Both placements render: poppler sees blue on the left and right halves.
    std::string ppm = dir + "/fzobject-forms";
    // At 36 dots per inch a point is half a pixel, so the page of 200 by 100 becomes an image of
    // 100 by 50.
    ASSERT_EQ(std::system(("pdftoppm -r 36 -singlefile '" + path + "' '" + ppm + "'").c_str()), 0);
    FILE* f = fopen((ppm + ".ppm").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int w = 0, h = 0, maxv = 0;
    ASSERT_EQ(fscanf(f, "P6 %d %d %d", &w, &h, &maxv), 3);
    // One whitespace byte separates the header from the pixels. Letting fscanf skip whitespace
    // instead could eat pixel bytes that look like blanks.
    fgetc(f);
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    ASSERT_EQ(fread(px.data(), 1, px.size(), f), px.size());
    fclose(f);
    ASSERT_EQ(w, 100);
    // The blue squares cover pixels 5 to 45 and 55 to 95, so columns 25 and 75 are their centres.
    // In the middle row, 25, the first pixel starts at byte (25 * 100 + 25) * 3 = 7575.
    for (int x : {25, 75}) {
        const unsigned char* p = &px[(static_cast<size_t>(h / 2) * w + x) * 3];
        // The limits leave room for small colour differences in rendering; a missing form would
        // leave white paper and fail on red and green.
        EXPECT_LT(p[0], 40) << x;
        EXPECT_LT(p[1], 40) << x;
        EXPECT_GT(p[2], 200) << x;
    }
}
