// File specifications written back: a record of a local name becomes a direct dictionary of
// text strings, bytes read from a document go back unchanged, a record over a document's own
// specification stays that object, and a record without a name writes nothing. A saved
// specification is read back by qpdf.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "navigation/PdfFileSpec.h"

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfFileSpec;
using folvane::PdfString;

namespace {

// One page; object 4 is an embedded file, object 5 its file specification, 6 holds one inline.
class SpecDoc {
public:
    SpecDoc()
    {
        m_bytes = fzdoctest::MakePdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
            "<< /Type /EmbeddedFile /Length 5 >>\nstream\nhello\nendstream",
            "<< /Type /Filespec /F (x.txt) /UF (x.txt) /Desc (kept) /EF << /F 4 0 R >> >>",
            "[ << /F (inline.txt) /EF << /F 4 0 R >> >> ]",
        });
        m_doc.reset(PdfDocument::OpenMemory(m_bytes.data(), m_bytes.size()));
        if (m_doc)
            m_doc->InitPageList();
    }
    PdfDocument* Get() const { return m_doc.get(); }
    FzObject Load(int number) const { return FzObject::LoadObject(m_doc->GetLibraryDocument(), number, 0); }

private:
    std::string m_bytes;
    std::unique_ptr<PdfDocument> m_doc;
};

std::string Bytes(const FzObject& value)
{
    const std::vector<char> b = value.ToStringBytes();
    return std::string(b.begin(), b.end());
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

} // namespace

TEST(PdfFileSpecTest, NamedRecordWritesADirectDictionaryOfTextStrings)
{
    SpecDoc doc;
    ASSERT_NE(nullptr, doc.Get());
    const struct {
        const char* name;
        const char* description;
        std::string utf16Name; // after FE FF
        std::string utf16Description;
    } cases[] = {
        {"r.pdf", "", std::string("\0r\0.\0p\0d\0f", 10), ""},
        {"r.pdf", "Q3", std::string("\0r\0.\0p\0d\0f", 10), std::string("\0Q\0003", 4)},
        // A character outside the basic plane takes a surrogate pair.
        {"a\xE2\x82\xAC\xF0\x9F\x93\x84", "\xC3\x9C", std::string("\0a\x20\xAC\xD8\x3D\xDC\xC4", 8),
         std::string("\0\xDC", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(" / ") + c.description);
        PdfFileSpec spec(c.name);
        spec.SetDescription(PdfString(std::string(c.description)));
        const FzObject written = spec.WriteToObject(doc.Get());
        ASSERT_TRUE(written.IsDict());
        EXPECT_FALSE(written.IsIndirect());
        EXPECT_EQ(0, written.GetObjectNumber());
        const std::string name = "\xFE\xFF" + c.utf16Name;
        EXPECT_EQ(Hex(name), Hex(Bytes(written.DictGet("UF"))));
        // F holds the same text string as UF, not a byte form of its own.
        EXPECT_EQ(Hex(name), Hex(Bytes(written.DictGet("F"))));
        EXPECT_TRUE(written.DictGet("Type").IsEmpty());
        if (c.utf16Description.empty()) {
            EXPECT_TRUE(written.DictGet("Desc").IsEmpty());
            EXPECT_EQ(2, written.DictLength());
        } else {
            EXPECT_EQ(Hex("\xFE\xFF" + c.utf16Description), Hex(Bytes(written.DictGet("Desc"))));
            EXPECT_EQ(3, written.DictLength());
        }
        // What was written reads back as the same names.
        std::unique_ptr<PdfFileSpec> back(PdfFileSpec::ReadFromObject(written));
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(c.name, back->GetFilePath());
        EXPECT_EQ(c.description, back->desc.ToUtf8());
    }
}

// Bytes read from a document go back exactly, whatever they hold; an entry without bytes is left out.
TEST(PdfFileSpecTest, BytesReadFromADocumentAreWrittenUnchanged)
{
    SpecDoc doc;
    ASSERT_NE(nullptr, doc.Get());
    const FzObject source =
        fzdoctest::ParseObject(doc.Get()->GetLibraryDocument(), "<< /F (a\\000\\(b\\)\\\\\\377) /UF <00FF28295C0D> /Desc () >>");
    std::unique_ptr<PdfFileSpec> spec(PdfFileSpec::ReadFromObject(source));
    ASSERT_NE(nullptr, spec);
    ASSERT_TRUE(spec->object.IsEmpty());
    const FzObject written = spec->WriteToObject(doc.Get());
    ASSERT_TRUE(written.IsDict());
    EXPECT_EQ(Hex(std::string("a\0(b)\\\xFF", 7)), Hex(Bytes(written.DictGet("F"))));
    EXPECT_EQ("00ff28295c0d", Hex(Bytes(written.DictGet("UF"))));
    EXPECT_TRUE(written.DictGet("Desc").IsEmpty());
    EXPECT_EQ(2, written.DictLength());
}

// A record over the document's specification writes that object as it is, edits of the record's
// names notwithstanding, and names it by its number.
TEST(PdfFileSpecTest, ObjectBackedRecordWritesItsOwnObject)
{
    SpecDoc doc;
    ASSERT_NE(nullptr, doc.Get());
    const FzObject ref = FzObject::NewIndirect(doc.Get()->GetLibraryDocument(), 5, 0);
    std::unique_ptr<PdfFileSpec> spec(PdfFileSpec::ReadFromObject(ref));
    ASSERT_NE(nullptr, spec);
    ASSERT_FALSE(spec->object.IsEmpty());
    spec->f = PdfString(std::string("other.txt"));
    spec->uf = PdfString(std::string("other.txt"));

    const FzObject written = spec->WriteToObject(doc.Get());
    EXPECT_TRUE(written.IsIndirect());
    EXPECT_EQ(doc.Load(5).GetObject(), FzObject::LoadObject(doc.Get()->GetLibraryDocument(), written.GetObjectNumber(),
                                                            written.GetGeneration())
                                           .GetObject());
    EXPECT_EQ((std::pair<int32_t, int32_t>(5, 0)), folvane::GetObjectRef(written));
    EXPECT_EQ((std::pair<int32_t, int32_t>(5, 0)), folvane::GetObjectRef(*spec));
    EXPECT_EQ("x.txt", Bytes(written.DictGet("F")));
    EXPECT_EQ("Filespec", written.DictGet("Type").ToName());
    EXPECT_EQ("kept", Bytes(written.DictGet("Desc")));
    // The record works without a document once it has its object.
    EXPECT_EQ(written.GetObject(), spec->WriteToObject(nullptr).GetObject());

    // An inline specification reports the object that holds it; an empty handle none.
    const FzObject inlineSpec = doc.Load(6).ArrayGet(0);
    EXPECT_EQ((std::pair<int32_t, int32_t>(6, 0)), folvane::GetObjectRef(inlineSpec));
    EXPECT_EQ((std::pair<int32_t, int32_t>(0, 0)), folvane::GetObjectRef(FzObject()));
    EXPECT_EQ((std::pair<int32_t, int32_t>(0, 0)), folvane::GetObjectRef(PdfFileSpec("n.txt")));
}

// Nothing to name, or a name that cannot be stored, gives an empty handle rather than a
// specification without its file.
TEST(PdfFileSpecTest, RecordWithoutAUsableNameWritesNothing)
{
    SpecDoc doc;
    ASSERT_NE(nullptr, doc.Get());
    PdfFileSpec unnamed("");
    unnamed.SetDescription(PdfString(std::string("orphan")));
    EXPECT_TRUE(unnamed.WriteToObject(doc.Get()).IsEmpty());

    const FzObject source = fzdoctest::ParseObject(doc.Get()->GetLibraryDocument(), "<< /Desc (only) /F () >>");
    std::unique_ptr<PdfFileSpec> read(PdfFileSpec::ReadFromObject(source));
    ASSERT_NE(nullptr, read);
    EXPECT_TRUE(read->WriteToObject(doc.Get()).IsEmpty());

    // A text that encodes to nothing.
    EXPECT_TRUE(PdfFileSpec(std::string("\0x", 2)).WriteToObject(doc.Get()).IsEmpty());
    EXPECT_TRUE(PdfFileSpec("n.txt").WriteToObject(nullptr).IsEmpty());
}

// A written specification saved into a document: qpdf reads UF as FE FF and the UTF-16BE units.
TEST(PdfFileSpecTest, SavedSpecificationReadsBackInQpdf)
{
    SpecDoc doc;
    ASSERT_NE(nullptr, doc.Get());
    const folvane::FzLibDoc lib = doc.Get()->GetLibraryDocument();
    PdfFileSpec spec("\xC3\xBC" "ber.pdf");
    spec.SetDescription(PdfString(std::string("Plan")));
    const FzObject stored = FzObject::AddObject(lib, spec.WriteToObject(doc.Get()));
    ASSERT_TRUE(stored.IsIndirect());
    const int number = stored.GetObjectNumber();
    // Reached from the catalog, the way a document-level specification is kept.
    const FzObject action = FzObject::NewDict(lib, 2);
    action.DictPut("S", FzObject::NewName(lib, "Launch"));
    action.DictPut("F", stored);
    doc.Get()->GetCatalog().DictPut("OpenAction", action);

    fzdoctest::TempDir dir;
    const std::string saved = dir.File("spec.pdf");
    ASSERT_TRUE(doc.Get()->Save(saved, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    EXPECT_EQ(std::vector<int>{200}, fzdoctest::PopplerPageWidths(saved));

    const fzdoctest::RunResult shown = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(number), "--", saved});
    ASSERT_EQ(0, shown.status) << shown.output;
    EXPECT_NE(std::string::npos, shown.output.find("/UF <feff00fc006200650072002e007000640066>")) << shown.output;
    EXPECT_NE(std::string::npos, shown.output.find("/F <feff00fc006200650072002e007000640066>")) << shown.output;
    EXPECT_EQ(std::string::npos, shown.output.find("/Type")) << shown.output;
}
