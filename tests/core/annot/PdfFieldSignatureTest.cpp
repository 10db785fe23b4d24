// Signing signature fields through the document's signer, completing the signature at save,
// and checking and clearing signatures, seen in the saved file by qpdf and poppler.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "annot/IPdfSignClientCB.h"
#include "annot/PdfField.h"
#include "annot/PdfFieldManager.h"
#include "document/PdfDocument.h"
#include "fz/FzObject.h"

namespace {

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfFieldInfo;
using folvane::PdfFieldManager;

// A recognisable DER-ish blob: a SEQUENCE header with its length, then a repeating marker.
std::string Blob(int size)
{
    // The marker is 17 characters without its terminator, and the modulo repeats it to fill any
    // size. Size 0 gives an empty string, and a negative size must not come in, since the cast
    // would turn it into a huge length.
    std::string blob(static_cast<size_t>(size), '\0');
    const char marker[] = "TAVRIN-SIGNATURE-";
    for (int i = 0; i < size; ++i)
        blob[static_cast<size_t>(i)] = marker[i % (sizeof marker - 1)];
    // Four bytes are needed for the header, so a shorter blob stays plain marker text. The length
    // counts what follows the header: Blob(200) has 196 = 0x00c4 bytes after it and starts 30 82
    // 00 c4.
    if (size >= 4) {
        blob[0] = '\x30';
        blob[1] = '\x82';
        blob[2] = static_cast<char>(((size - 4) >> 8) & 0xff);
        blob[3] = static_cast<char>((size - 4) & 0xff);
    }
    return blob;
}

// Answers the size query with `announced` and signs with `produced` bytes of Blob, or with
// a real detached CMS signature made by openssl when asked and available.
class TestSigner : public folvane::IPdfSignClientCB {
public:
    // One callback serves two questions, told apart by the data pointer: null asks how much room
    // to reserve, anything else is the content to sign. The counters let the tests prove when each
    // was asked.
    int SignData(const unsigned char* data, uint32_t length, unsigned char* output, uintptr_t,
                 uintptr_t) override
    {
        if (!data) {
            ++sizeQueries;
            return announced;
        }
        ++signCalls;
        // Each signing call replaces what the one before recorded, so after several saves this
        // holds the bytes of the last one. It is also set before the real signature is made, which
        // reads it.
        signedBytes.assign(reinterpret_cast<const char*>(data), length);
        std::string sig = produced > 0 ? Blob(produced) : std::string();
        // A real signature takes the place of the blob, whatever size was set for the blob.
        if (real)
            sig = RealSignature();
        if (!sig.empty())
            std::memcpy(output, sig.data(), sig.size());
        // With nothing to write the set number goes back as it is, which is how a test makes the
        // signer answer 0 or -1 while the output stays untouched.
        return sig.empty() ? produced : static_cast<int>(sig.size());
    }

    // Makes a key and certificate; false when openssl is missing.
    bool UseOpenssl(const fzdoctest::TempDir& dir)
    {
        // Only the address is kept, so the directory must outlive every signing call. The test
        // declares it before the signer for that reason.
        m_dir = &dir;
        // The key is written without a passphrase (-nodes), so the later signing runs without a
        // prompt. The result of this run also switches the signer from blobs to real signatures.
        real = fzdoctest::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                               dir.File("key.pem"), "-out", dir.File("cert.pem"), "-subj",
                               "/CN=Tavrin Test Signer", "-days", "2"})
                   .status == 0;
        return real;
    }

    // Both sizes can be changed between signing and saving. The defaults leave 56 bytes of the
    // reserved room unused, so the padding after a short signature is tested too.
    int announced = 256;
    int produced = 200;
    bool real = false;
    int sizeQueries = 0;
    int signCalls = 0;
    std::string signedBytes;

private:
    std::string RealSignature() const
    {
        // The content goes through a file because openssl runs as its own process. -binary keeps
        // it from changing line ends, which would make the digest differ from that of the PDF
        // bytes. Without -nodetach the content is not embedded in the result.
        fzdoctest::WriteFile(m_dir->File("tosign.bin"), signedBytes);
        const fzdoctest::RunResult r = fzdoctest::Run(
            {"openssl", "cms", "-sign", "-binary", "-outform", "DER", "-in", m_dir->File("tosign.bin"),
             "-signer", m_dir->File("cert.pem"), "-inkey", m_dir->File("key.pem"), "-out",
             m_dir->File("sig.der")});
        std::string sig = r.status == 0 ? fzdoctest::ReadFile(m_dir->File("sig.der")) : std::string();
        // A signature larger than the announced size counts as none, so it is not copied into an
        // output reserved for fewer bytes.
        return sig.size() <= static_cast<size_t>(announced) ? sig : std::string();
    }

    const fzdoctest::TempDir* m_dir = nullptr;
};

// One page. Field 4: a signature field that is its own widget. Field 5: a signature field with
// the widgets 7 and 8. Field 6: a text field. Field 9: a signature widget on no page. Signed:
// fields 4 and 5 carry signature values (10, 11) and the widgets normal appearances (12-14).
std::string FormFile(const fzdoctest::TempDir& dir, bool signedFields)
{
    // An empty form is enough: the tests look at whether a widget has a normal appearance, not at
    // what it draws.
    const std::string ap = "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream";
    // This range does not describe the file, so the signed form suits tests of finding and
    // clearing signatures, not of checking them.
    const std::string value = "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                              "/ByteRange [0 1 2 3] /Contents <00> /Name (Old) >>";
    // An object's number is its place in this list, counted from 1, and the references in the
    // strings rely on it. A new object must go at the end, or the numbers used by the tests move.
    // Field 9 is in Fields but missing from the page's Annots.
    std::vector<std::string> objects = {
        std::string("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 9 0 R]") +
            (signedFields ? " /SigFlags 3" : "") + " >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R 7 0 R 8 0 R 6 0 R] /Resources << >> >>",
        std::string("<< /Type /Annot /Subtype /Widget /FT /Sig /T (Sig1) /Rect [10 10 110 60] /F 4 /P 3 0 R") +
            (signedFields ? " /V 10 0 R /AP << /N 12 0 R >>" : "") + " >>",
        std::string("<< /FT /Sig /T (Sig2) /Kids [7 0 R 8 0 R]") + (signedFields ? " /V 11 0 R" : "") + " >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (keep) /Rect [10 200 110 220] /P 3 0 R >>",
        std::string("<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [120 10 220 60] /P 3 0 R") +
            (signedFields ? " /AP << /N 13 0 R >>" : "") + " >>",
        std::string("<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [120 100 220 150] /P 3 0 R") +
            (signedFields ? " /AP << /N 14 0 R >>" : "") + " >>",
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Loose) /Rect [0 0 10 10] >>",
    };
    // The order matters: the nine objects before are 1 to 9, so the two values become 10 and 11
    // and the three appearances 12, 13 and 14, as the fields and widgets refer to them.
    if (signedFields)
        objects.insert(objects.end(), {value, value, ap, ap, ap});
    const std::string path = dir.File(signedFields ? "signed-form.pdf" : "form.pdf");
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    return path;
}

// A file that does not open gives null, which the callers assert on before use. The page list is
// set up here so that the tests can load pages and sign at once.
std::unique_ptr<PdfDocument> Open(const std::string& path)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

// Reads the object by number from the library's document, past the field manager, so a test sees
// what was really written and not the engine's own record of it.
FzObject Object(PdfDocument& doc, int number)
{
    return FzObject::LoadObject(doc.GetLibraryDocument(), number, 0);
}

FzObject AcroForm(PdfDocument& doc)
{
    return doc.GetCatalog().DictGet("AcroForm");
}

// The name is left unset so that the fallback to the common name is exercised, and the location
// has a letter outside ASCII to exercise the text encoding. The string fields are otherwise
// distinct, so a mix-up between them would show.
PdfFieldInfo Request(int field)
{
    PdfFieldInfo info;
    info.fieldObjectNumber = field;
    info.commonName = "Ana Tester";
    info.organization = "Tavrin QA";
    info.reason = "Approved";
    info.location = "Zürich";
    info.contactInfo = "ana@example.org";
    return info;
}

// Compares by text, not by stored bytes: a string kept as UTF-16 and one kept as plain ASCII both
// come back as UTF-8.
std::string StringOf(const FzObject& value, const char* key)
{
    return value.DictGet(key).ToPdfString().ToUtf8();
}

std::vector<long long> ByteRange(const FzObject& value)
{
    std::vector<long long> out;
    const FzObject br = value.DictGet("ByteRange");
    for (int i = 0; i < br.ArrayLength(); ++i)
        out.push_back(br.ArrayGet(i).ToInt());
    return out;
}

// Takes two digits at a time, so "3082" gives the bytes 0x30 and 0x82. A single digit left at the
// end is dropped, and a pair that does not start with a hex digit makes stoi throw.
std::string Unhex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The saved file's signature value of the field node: its ByteRange covers the whole file
// but the Contents string, the signer signed exactly those bytes, and Contents holds the
// expected bytes followed by zeros, room bytes in all.
::testing::AssertionResult SignedOverTheWholeFile(const std::string& path, int node, const TestSigner& signer,
                                                  const std::string& expected, size_t room)
{
    // The raw bytes are needed beside the parsed document: the range is in file offsets, and the
    // signed content is compared as it lies on disk.
    const std::string file = fzdoctest::ReadFile(path);
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (!doc)
        return ::testing::AssertionFailure() << "does not open";
    const std::vector<long long> br = ByteRange(Object(*doc, node).DictGet("V"));
    const long long size = static_cast<long long>(file.size());
    // These tests also keep the indexing below in bounds: the gap is not empty, starts after byte
    // 0 and ends no later than the file. A range with more than two parts fails here, so files
    // with several signatures signed in one save need their own check.
    if (br.size() != 4 || br[0] != 0 || br[1] <= 0 || br[1] >= br[2] || br[3] < 0 || br[2] + br[3] != size)
        return ::testing::AssertionFailure() << "ByteRange does not cover the file of " << size << " bytes";
    const size_t gapStart = static_cast<size_t>(br[1]), gapEnd = static_cast<size_t>(br[2]);
    // The gap includes the angle brackets. With 256 bytes of room it is 2 * 256 + 2 = 514
    // characters long. Requiring both brackets also means at least two characters, so the length
    // taken below cannot wrap around.
    if (file[gapStart] != '<' || file[gapEnd - 1] != '>')
        return ::testing::AssertionFailure() << "the gap is not the Contents string";
    // Joining the parts on both sides of the gap gives what the signer must have been handed. A
    // byte changed after the signer was called would show up here.
    if (file.substr(0, gapStart) + file.substr(gapEnd) != signer.signedBytes)
        return ::testing::AssertionFailure() << "the signer was given other bytes";
    const std::string contents = Unhex(file.substr(gapStart + 1, gapEnd - gapStart - 2));
    // The expected bytes must not be longer than the room, since the subtraction is unsigned. For
    // Blob(200) in 256 bytes, 56 zeros must follow.
    if (contents != expected + std::string(room - expected.size(), '\0'))
        return ::testing::AssertionFailure() << "Contents of " << contents.size() << " bytes is not the signer's";
    return ::testing::AssertionSuccess();
}

} // namespace

namespace {

// How many signed fields pdfsig finds.
int PopplerSignatureCount(const std::string& path)
{
    // pdfsig's exit status is not looked at, only its text, so a file without signatures simply
    // counts 0. The search goes on one character after each hit, so it ends at the last one.
    const std::string out = fzdoctest::Run({"pdfsig", path}).output;
    int count = 0;
    for (size_t at = out.find("Signed Ranges"); at != std::string::npos; at = out.find("Signed Ranges", at + 1))
        ++count;
    return count;
}

} // namespace

// Follows one signature through its two stages: signing reserves the room and fills in the
// dictionary, saving computes the range and calls the signer. The file is then judged by outside
// tools and by a fresh document.
TEST(PdfFieldSignature, SignedAtSaveTheRangeCoversAllButContentsWhichHoldsTheSignerBytes)
{
    // A full save and an update of the document's own file; both after a further edit made
    // between signing and saving, which the signature must cover too.
    for (const bool incremental : {false, true}) {
        SCOPED_TRACE(incremental ? "incremental" : "full");
        fzdoctest::TempDir dir;
        TestSigner signer;
        const std::string path = FormFile(dir, false);
        // An incremental save appends to the file that was opened, so there the output is the
        // input path. The full save writes to a new file.
        const std::string out = incremental ? path : dir.File("signed.pdf");
        {
            auto doc = Open(path);
            ASSERT_TRUE(doc);
            ASSERT_EQ(1, doc->SignSignature(Request(4), nullptr, nullptr, &signer));
            EXPECT_EQ(1, signer.sizeQueries);
            EXPECT_EQ(0, signer.signCalls) << "the bytes are asked for at save";

            const FzObject value = Object(*doc, 4).DictGet("V");
            EXPECT_TRUE(value.IsIndirect());
            EXPECT_EQ("Sig", value.DictGet("Type").ToName());
            EXPECT_EQ("Adobe.PPKLite", value.DictGet("Filter").ToName());
            EXPECT_EQ("adbe.pkcs7.detached", value.DictGet("SubFilter").ToName());
            // The room is there before the bytes are. Contents must have its final length when the
            // file is laid out, or filling it in would move the offsets the range gives.
            EXPECT_EQ(256u, value.DictGet("Contents").ToPdfString().GetBytes().size());
            EXPECT_EQ("Ana Tester", StringOf(value, "Name")) << "no name: the common name";
            EXPECT_EQ("Zürich", StringOf(value, "Location"));
            // ASCII as it is; other text in the encoding every reader decodes.
            const std::vector<char> location = value.DictGet("Location").ToPdfString().GetBytes();
            // The byte order mark fe ff, then two bytes for each character: 00 5a for Z and 00 fc
            // for ü. The min keeps a shorter string from being read past its end, so it fails the
            // comparison instead.
            EXPECT_EQ((std::vector<char>{'\xfe', '\xff', 0, 'Z', 0, '\xfc'}),
                      std::vector<char>(location.begin(), location.begin() + std::min<size_t>(6, location.size())));
            const std::vector<char> name = value.DictGet("Name").ToPdfString().GetBytes();
            EXPECT_EQ("Ana Tester", std::string(name.begin(), name.end()));
            EXPECT_EQ("Approved", StringOf(value, "Reason"));
            // Searching backwards from position 0 can match only at the start, so 0 means that the
            // date begins with D: and npos that it does not.
            EXPECT_EQ(0u, StringOf(value, "M").rfind("D:", 0));
            const FzObject lock = Object(*doc, 4).DictGet("Lock");
            EXPECT_TRUE(lock.IsIndirect());
            EXPECT_EQ("Include", lock.DictGet("Action").ToName());
            EXPECT_EQ(0, lock.DictGet("Fields").ArrayLength());
            EXPECT_EQ(1, lock.DictGet("P").ToInt());
            // The unsigned form has no SigFlags, so the 3 was put there by the signing.
            EXPECT_EQ(3, AcroForm(*doc).DictGet("SigFlags").ToInt());

            // The engine's own record is what is reported until the document is reopened.
            const PdfFieldInfo info = doc->GetSignatureInfo(4);
            EXPECT_TRUE(info.isSigned);
            EXPECT_EQ("Ana Tester", info.name);
            EXPECT_EQ("Tavrin QA", info.organization);
            EXPECT_EQ(StringOf(value, "M"), info.date);
            EXPECT_EQ(0, doc->CheckSignature(4));
            EXPECT_TRUE(doc->GetSignatureInfo(4).modifiedSinceSigning) << "no byte range yet: cannot be intact";

            // This edit comes after signing and before saving. It must reach the file, as the
            // reopened document shows, and lie within the signed bytes.
            doc->GetCatalog().DictPut("PageMode", FzObject::NewName(doc->GetLibraryDocument(), "UseNone"));
            folvane::PdfSaveOptions options;
            options.incremental = incremental;
            ASSERT_TRUE(doc->Save(out, options));
            EXPECT_EQ(1, signer.signCalls);
        }
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        EXPECT_EQ(0, fzdoctest::Run({"pdfinfo", out}).status);
        EXPECT_TRUE(SignedOverTheWholeFile(out, 4, signer, Blob(200), 256));

        auto doc = Open(out);
        ASSERT_TRUE(doc);
        EXPECT_EQ("UseNone", doc->GetCatalog().DictGet("PageMode").ToName());
        const PdfFieldInfo info = doc->GetSignatureInfo(4);
        EXPECT_TRUE(info.isSigned);
        EXPECT_EQ("Ana Tester", info.name);
        EXPECT_EQ("Zürich", info.location);
        EXPECT_EQ("Approved", info.reason);
        EXPECT_EQ("ana@example.org", info.contactInfo);
        // Both names were "Ana Tester" while the signing record was in use. After reopening, Name
        // comes from the dictionary, but the common name stays empty instead of being copied from
        // it.
        EXPECT_EQ("", info.commonName) << "the test's bytes are no CMS signature";
        EXPECT_EQ(0, doc->CheckSignature(4)) << "the test's bytes are no CMS signature";
        // The two answers are separate: the check fails because no valid signature is in Contents,
        // while this flag stays false because the range reaches the end of the file.
        EXPECT_FALSE(doc->GetSignatureInfo(4).modifiedSinceSigning);
        EXPECT_EQ(1, PopplerSignatureCount(out));
    }
}

// The value and the lock belong to the field node 5, while the rectangles belong to its widgets 7
// and 8. Signing twice before a save must leave one queued signature, holding the later value.
TEST(PdfFieldSignature, InvisibleSignatureOfATwoWidgetFieldSignedTwice)
{
    fzdoctest::TempDir dir;
    TestSigner signer;
    const std::string out = dir.File("two.pdf");
    {
        auto doc = Open(FormFile(dir, false));
        ASSERT_TRUE(doc);
        ASSERT_NE(nullptr, doc->LoadPage(0)) << "the widgets' page is loaded";
        PdfFieldInfo request = Request(5);
        request.name = "Signed by Ana";
        request.visible = false;
        // The second value replaces the first; one signature results.
        ASSERT_EQ(1, doc->SignSignature(request, nullptr, nullptr, &signer));
        // The number is noted before the second signing, since afterwards the field no longer
        // leads to the first value.
        const int firstValue = Object(*doc, 5).DictGet("V").GetObjectNumber();
        ASSERT_EQ(1, doc->SignSignature(request, nullptr, nullptr, &signer));
        const FzObject node = Object(*doc, 5);
        EXPECT_NE(firstValue, node.DictGet("V").GetObjectNumber());
        EXPECT_TRUE(Object(*doc, firstValue).IsDict()) << "replaced, not deleted";
        EXPECT_EQ("Signed by Ana", StringOf(node.DictGet("V"), "Name"));
        EXPECT_FALSE(node.DictGet("Lock").IsEmpty());
        for (int widget : {7, 8}) {
            EXPECT_TRUE(Object(*doc, widget).DictGet("V").IsEmpty()) << "the value is the field's";
            const FzObject rect = Object(*doc, widget).DictGet("Rect");
            ASSERT_EQ(4, rect.ArrayLength());
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(0.0f, rect.ArrayGet(i).ToReal()) << "invisible: no area, widget " << widget;
        }
        EXPECT_TRUE(Object(*doc, 4).DictGet("V").IsEmpty()) << "other fields untouched";
        EXPECT_FALSE(doc->GetSignatureInfo(5).visible);
        ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
        // Two signings but one call: the replaced value is not completed at save.
        EXPECT_EQ(1, signer.signCalls);
    }
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_TRUE(SignedOverTheWholeFile(out, 5, signer, Blob(200), 256));
    auto doc = Open(out);
    ASSERT_TRUE(doc);
    const PdfFieldInfo info = doc->GetSignatureInfo(5);
    EXPECT_TRUE(info.isSigned);
    // The reopened document knows nothing of the request, so being invisible must follow from what
    // the file holds.
    EXPECT_FALSE(info.visible);
    EXPECT_EQ("Signed by Ana", info.name);
}

TEST(PdfFieldSignature, RealSignatureIsValidForPoppler)
{
    fzdoctest::TempDir dir;
    TestSigner signer;
    // The default 256 bytes would not do: an RSA signature with a 2048-bit key alone takes 2048 /
    // 8 = 256 bytes, and the CMS wrapping and the certificate come on top.
    signer.announced = 8192;
    if (!signer.UseOpenssl(dir))
        GTEST_SKIP() << "openssl is not available";
    const std::string out = dir.File("real.pdf");
    {
        auto doc = Open(FormFile(dir, false));
        ASSERT_TRUE(doc);
        ASSERT_EQ(1, doc->SignSignature(Request(4), nullptr, nullptr, &signer));
        ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
    }
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_EQ(1, PopplerSignatureCount(out));
    const fzdoctest::RunResult sig = fzdoctest::Run({"pdfsig", out});
    EXPECT_NE(std::string::npos, sig.output.find("Signature is Valid")) << sig.output;
    EXPECT_NE(std::string::npos, sig.output.find("Total document signed")) << sig.output;
    // This name comes from the certificate's subject, not from the request, which says "Ana
    // Tester". It shows that poppler read the CMS data in Contents.
    EXPECT_NE(std::string::npos, sig.output.find("Tavrin Test Signer")) << sig.output;
}

// A refusal must be complete: it returns 0, leaves no value, lock or flag behind, and queues
// nothing that a later save would try to sign. Each case opens the same form anew, and nothing is
// saved onto it.
TEST(PdfFieldSignature, RefusedSigningLeavesTheDocumentUnchanged)
{
    fzdoctest::TempDir dir;
    const std::string path = FormFile(dir, false);
    // Used just for its address, as certificate arguments that are not null. The value does not
    // matter.
    int certificate = 0;
    struct Case {
        const char* what;
        int field;
        int announced;    // the signer's size answer
        bool withSigner;  // else no signer at all
        bool certificate; // certificate arguments given
    };
    // The size cases take 0, a negative number and the first number above the limit. The last
    // three offer a working signer, so the refusal there comes from the field.
    const Case cases[] = {
        {"size 0", 4, 0, true, false},
        {"negative size", 4, -5, true, false},
        {"absurd size", 4, PdfFieldManager::kMaxSignatureSize + 1, true, false},
        {"no signer", 4, 256, false, false},
        {"certificate without signer", 4, 256, false, true},
        {"a text field", 6, 256, true, false},
        {"no such field", 99, 256, true, false},
        {"a widget on no page", 9, 256, true, false},
    };
    for (const Case& c : cases) {
        auto doc = Open(path);
        ASSERT_TRUE(doc);
        TestSigner signer;
        signer.announced = c.announced;
        const void* cert = c.certificate ? &certificate : nullptr;
        EXPECT_EQ(0, doc->SignSignature(Request(c.field), cert, cert, c.withSigner ? &signer : nullptr)) << c.what;
        EXPECT_TRUE(AcroForm(*doc).DictGet("SigFlags").IsEmpty()) << c.what;
        // Nodes 4 and 9 are the signature fields that the cases aim at. The text field is checked
        // apart, because it has a value of its own that must survive.
        for (int node : {4, 9}) {
            EXPECT_TRUE(Object(*doc, node).DictGet("V").IsEmpty()) << c.what;
            EXPECT_TRUE(Object(*doc, node).DictGet("Lock").IsEmpty()) << c.what;
        }
        EXPECT_EQ("keep", StringOf(Object(*doc, 6), "V")) << c.what;
        EXPECT_FALSE(doc->GetSignatureInfo(c.field).isSigned) << c.what;
        const std::string out = dir.File("refused.pdf");
        ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions())) << c.what;
        EXPECT_EQ(0, signer.signCalls) << c.what;
        // The unsigned form has no such key, so finding one would mean that a signature value was
        // written.
        EXPECT_EQ(std::string::npos, fzdoctest::ReadFile(out).find("/ByteRange")) << c.what;
    }
}

// A save that cannot get a usable signature must fail as a whole, leaving no new file and an
// existing one unchanged. The signature must stay queued, so that a later save can still complete
// it.
TEST(PdfFieldSignature, AFailingOrOversizedSignerFailsTheSave)
{
    fzdoctest::TempDir dir;
    const std::string path = FormFile(dir, false);
    const std::string original = fzdoctest::ReadFile(path);
    struct Case {
        const char* what;
        int announcedAtSave; // the size answer once signed with 64 bytes of room
        int produced;
    };
    // In the last case the signer changes its answer: 64 bytes were reserved at signing, then it
    // claims and produces 128, which the reserved string cannot hold.
    const Case cases[] = {
        {"no signature", 64, 0},
        {"negative result", 64, -1},
        {"more than the room", 128, 128},
    };
    for (const Case& c : cases) {
        auto doc = Open(path);
        ASSERT_TRUE(doc);
        TestSigner signer;
        signer.announced = 64;
        ASSERT_EQ(1, doc->SignSignature(Request(4), nullptr, nullptr, &signer)) << c.what;
        // Changed after signing on purpose, so that the signing itself succeeds and the failure
        // comes at save.
        signer.announced = c.announcedAtSave;
        signer.produced = c.produced;
        const std::string out = dir.File("never.pdf");
        EXPECT_FALSE(doc->Save(out, folvane::PdfSaveOptions())) << c.what;
        EXPECT_EQ(-1, fzdoctest::FileSize(out)) << c.what;
        // Nor does a failed save onto the document's own file touch it.
        std::string own = path;
        EXPECT_FALSE(doc->Save(own, folvane::PdfSaveOptions())) << c.what;
        EXPECT_EQ(original, fzdoctest::ReadFile(path)) << c.what;

        // Once the signer works a save signs.
        signer.announced = 64;
        // Nothing is signed anew here, so this save succeeding shows that the queued signature
        // outlived both failures. The 60 bytes leave 4 zeros in the room of 64.
        signer.produced = 60;
        ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions())) << c.what;
        EXPECT_TRUE(fzdoctest::QpdfChecks(out)) << c.what;
        EXPECT_TRUE(SignedOverTheWholeFile(out, 4, signer, Blob(60), 64)) << c.what;
        // Without this the next case would find the file of this one and its check for a missing
        // file would fail.
        std::remove(out.c_str());
    }
}

// Signers are held per field, not per document, so two fields can be completed by different ones
// in one save. Both signers live outside the document's scope, since they are called at save and
// not at signing.
TEST(PdfFieldSignature, EachQueuedFieldKeepsTheSignerItWasSignedWith)
{
    fzdoctest::TempDir dir;
    TestSigner first, second;
    first.produced = 100;
    second.produced = 150;
    const std::string out = dir.File("kept.pdf");
    {
        auto doc = Open(FormFile(dir, false));
        ASSERT_TRUE(doc);
        ASSERT_EQ(1, doc->SignSignature(Request(4), nullptr, nullptr, &first));
        ASSERT_EQ(1, doc->SignSignature(Request(5), nullptr, nullptr, &second));
        // Calls that sign nothing swap or drop no queued field's signer.
        EXPECT_EQ(0, doc->SignSignature(Request(99), nullptr, nullptr, nullptr));
        // Field 4 is already queued with the first signer. This refused attempt on the same field
        // must not take its place, which the counts after the save confirm.
        TestSigner silent;
        silent.announced = 0;
        EXPECT_EQ(0, doc->SignSignature(Request(4), nullptr, nullptr, &silent));
        ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
        EXPECT_EQ(1, first.signCalls);
        EXPECT_EQ(1, second.signCalls);
        EXPECT_EQ(0, silent.signCalls);
        // Completed: a later save asks neither.
        ASSERT_TRUE(doc->Save(dir.File("later.pdf"), folvane::PdfSaveOptions()));
        EXPECT_EQ(1, first.signCalls);
        EXPECT_EQ(1, second.signCalls);
    }
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    // Signatures completed by one save share one range that leaves out both Contents, in file
    // order; each signer signed exactly those bytes.
    const std::string file = fzdoctest::ReadFile(out);
    auto reopened = Open(out);
    ASSERT_TRUE(reopened);
    // One range for both is needed because the two strings are filled in after the file is laid
    // out. If either signature covered the other's Contents, writing that one would break it.
    const std::vector<long long> range = ByteRange(Object(*reopened, 4).DictGet("V"));
    EXPECT_EQ(range, ByteRange(Object(*reopened, 5).DictGet("V")));
    // Six numbers are three parts: up to the first Contents, between the two, and from the second
    // to the end of the file.
    ASSERT_EQ(6u, range.size());
    EXPECT_EQ(0, range[0]);
    std::string covered;
    long long end = 0;
    for (size_t i = 0; i < range.size(); i += 2) {
        // A part may not start before the last one ended, so no byte is counted twice. With the
        // lengths all positive, the joined text follows the order of the file.
        ASSERT_GE(range[i], end) << "ranges in file order";
        ASSERT_GT(range[i + 1], 0);
        covered += file.substr(static_cast<size_t>(range[i]), static_cast<size_t>(range[i + 1]));
        end = range[i] + range[i + 1];
    }
    EXPECT_EQ(static_cast<long long>(file.size()), end);
    EXPECT_EQ(covered, first.signedBytes);
    EXPECT_EQ(covered, second.signedBytes);
}

// Clearing takes away the value and the widgets' appearances but leaves the field in the form.
// SigFlags belongs to the whole form, so it may go only when no field is signed any more.
TEST(PdfFieldSignature, ClearingRemovesValuesKeepsFieldsAndSigFlagsGoWithTheLastSignature)
{
    fzdoctest::TempDir dir;
    const std::string path = FormFile(dir, true);
    {
        auto doc = Open(path);
        ASSERT_TRUE(doc);
        EXPECT_EQ(0, doc->ClearSignature(6)) << "a text field";
        EXPECT_EQ(0, doc->ClearSignature(99));
        EXPECT_EQ("keep", StringOf(Object(*doc, 6), "V"));

        // Field 5 was never read, yet it is still signed: SigFlags stays.
        ASSERT_EQ(1, doc->ClearSignature(4));
        EXPECT_TRUE(Object(*doc, 4).DictGet("V").IsEmpty());
        EXPECT_TRUE(Object(*doc, 4).DictGet("AP").DictGet("N").IsEmpty());
        // Unlike signing again, which leaves the replaced value in place, clearing gets rid of the
        // object itself.
        EXPECT_FALSE(Object(*doc, 10).IsDict()) << "the value object is freed";
        EXPECT_EQ(3, AcroForm(*doc).DictGet("SigFlags").ToInt());
        const PdfFieldInfo cleared = doc->GetSignatureInfo(4);
        EXPECT_FALSE(cleared.isSigned);
        EXPECT_TRUE(cleared.name.empty());
        EXPECT_TRUE(cleared.visible);
        EXPECT_EQ(4, cleared.fieldObjectNumber);

        ASSERT_EQ(1, doc->ClearSignature(5));
        EXPECT_TRUE(Object(*doc, 5).DictGet("V").IsEmpty());
        for (int widget : {7, 8})
            EXPECT_TRUE(Object(*doc, widget).DictGet("AP").DictGet("N").IsEmpty()) << widget;
        EXPECT_TRUE(AcroForm(*doc).DictGet("SigFlags").IsEmpty());
        EXPECT_EQ(4, AcroForm(*doc).DictGet("Fields").ArrayLength());
        const std::string out = dir.File("cleared.pdf");
        ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    }
    {
        // All at once, including a signature queued since opening: the save asks nobody.
        auto doc = Open(path);
        ASSERT_TRUE(doc);
        TestSigner signer;
        PdfFieldInfo request = Request(4);
        // Field 4 already has value 10 from the file. Signing over it leaves one field with a
        // pending signature and field 5 with an old one, and both kinds must be cleared.
        ASSERT_EQ(1, doc->SignSignature(request, nullptr, nullptr, &signer));
        doc->ClearAllSignatures();
        EXPECT_TRUE(AcroForm(*doc).DictGet("SigFlags").IsEmpty());
        for (int node : {4, 5})
            EXPECT_TRUE(Object(*doc, node).DictGet("V").IsEmpty()) << node;
        EXPECT_FALSE(Object(*doc, 4).DictGet("Lock").IsEmpty()) << "the lock stays";
        const std::string out = dir.File("all-cleared.pdf");
        ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
        EXPECT_EQ(0, signer.signCalls);
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        EXPECT_EQ(0, PopplerSignatureCount(out));

        auto reopened = Open(out);
        ASSERT_TRUE(reopened);
        const std::vector<PdfFieldInfo> list = reopened->GetSignatureInfoList();
        // These are fields 4, 5 and 9. The text field is left out, and widgets 7 and 8 count as
        // part of field 5.
        ASSERT_EQ(3u, list.size()) << "the fields stay";
        for (const PdfFieldInfo& info : list)
            EXPECT_FALSE(info.isSigned) << info.fieldObjectNumber;
    }
}

// Ranges that run past the file, have negative numbers or are not well formed must be reported as
// modified, without upsetting the check. An unsigned field beside them shows that a failed check
// alone does not set that flag.
TEST(PdfFieldSignature, CheckOnUnsignedAndHostileByteRangesNeverPassesAsIntact)
{
    fzdoctest::TempDir dir;
    // Field 4 signed by value 5, whose ByteRange is the case's; "END" becomes the file size.
    auto fileWith = [&](const std::string& range) {
        // The file size has to stand inside the file it measures. A fixed width of ten digits
        // solves this: the text gets its final length first, and writing the number then changes
        // no length.
        const std::string placeholder = "0000000000";
        std::string text = fzdoctest::MakePdf({
            "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 6 0 R] /SigFlags 3 >> >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R 6 0 R] >>",
            "<< /Type /Annot /Subtype /Widget /FT /Sig /T (S) /Rect [0 0 50 50] /V 5 0 R /P 3 0 R >>",
            "<< /Type /Sig /Filter /Adobe.PPKLite /Contents <3082> /ByteRange " + range + " >>",
            "<< /Type /Annot /Subtype /Widget /FT /Sig /T (U) /Rect [60 0 90 50] /P 3 0 R >>",
        });
        const size_t at = text.find("END");
        if (at != std::string::npos) {
            text.replace(at, 3, placeholder);
            const std::string size = std::to_string(text.size());
            // Zeros in front fill the ten digits, so a size of 812 is written as 0000000812 and
            // still reads as 812.
            text.replace(at, placeholder.size(), std::string(placeholder.size() - size.size(), '0') + size);
        }
        const std::string path = dir.File("range.pdf");
        fzdoctest::WriteFile(path, text);
        return path;
    };
    struct Case {
        std::string range;
        bool modified;
    };
    // In the first case the second part starts at 20 and is as long as the file, so it ends 20
    // bytes past the end. Others start past the end, have negative numbers or a string in place of
    // one, or are no array of four.
    const Case cases[] = {
        {"[0 10 20 END]", true}, // the end is the size itself, not the length of the second range
        {"[0 10 20 99999999]", true},
        {"[0 10 99999999 5]", true},
        {"[0 -10 20 30]", true},
        {"[-5 10 20 30]", true},
        {"[0 10 20]", true},
        {"[0 10 (x) 30]", true},
        {"[]", true},
        {"5", true},
    };
    for (const Case& c : cases) {
        auto doc = Open(fileWith(c.range));
        ASSERT_TRUE(doc);
        // The return value is 0 for an unsigned field and for a failed check alike. The info has
        // to tell them apart: isSigned is true for field 4 here.
        EXPECT_EQ(0, doc->CheckSignature(6)) << "unsigned";
        EXPECT_FALSE(doc->GetSignatureInfo(6).modifiedSinceSigning);
        EXPECT_EQ(0, doc->CheckSignature(4)) << c.range;
        const PdfFieldInfo info = doc->GetSignatureInfo(4);
        EXPECT_TRUE(info.isSigned) << c.range;
        EXPECT_FALSE(info.digestValid) << c.range;
        EXPECT_EQ(c.modified, info.modifiedSinceSigning) << c.range;
    }

    // A range that ends at the end of the file: nothing appended.
    auto doc = Open(fileWith("[0 0 0 END]"));
    ASSERT_TRUE(doc);
    // The second part starts at 0 and is as long as the file, so it ends exactly at the end. The
    // check still fails, as the two bytes in Contents are no signature, which shows that the flag
    // depends on the range alone.
    EXPECT_EQ(0, doc->CheckSignature(4));
    EXPECT_FALSE(doc->GetSignatureInfo(4).modifiedSinceSigning);
}
