/*
 * Drives the signing helper through the whole life of a PDF signature field: recognising it,
 * sizing it, queueing it, signing it during a save, clearing it and detecting later changes.
 * Signing needs a fixed order: the callback is set and asked for a size, a value with that much
 * room is written into the field, SignField queues it, and only Save hands the bytes to the
 * callback. A recording signer stands at the end of that path, so tests compare what it was given
 * with the file on disk, and let outside PDF tools judge the result as well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "FzDocTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzDocument.h"
#include "fz/FzSignature.h"
#include "types/PdfString.h"

using folvane::FzDocument;
using folvane::FzLibDoc;
using folvane::FzObject;
using folvane::FzSignature;
using folvane::internal::IFzSignDataCB;
using fzdoctest::AddParsed;
using fzdoctest::MakePdf;
using fzdoctest::ParseObject;
using fzdoctest::TempDir;

namespace {

// Plays two parts: the answer to a size query, which becomes the room reserved in Contents, and
// the upper limit on what SignData may copy out.
constexpr int kMaxSignature = 8192;

// Signs through the openssl program when it is there (a real detached CMS signature that
// poppler can check), else with filler bytes; records what it was asked.
class TestSigner : public IFzSignDataCB {
public:
    // Makes a throwaway key and self-signed certificate in the test's directory. Only an exit
    // status of 0 turns m_real on; otherwise signing falls back to filler bytes.
    explicit TestSigner(const TempDir& dir) : m_dir(dir)
    {
        m_real = fzdoctest::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                 dir.File("key.pem"), "-out", dir.File("cert.pem"), "-subj",
                                 "/CN=Tavrin Test Signer", "-days", "2"})
                     .status == 0;
    }

    // Serves two kinds of call through one entry point: null data asks how much room a signature
    // needs, anything else is signed into output. The result is the size in the first case and the
    // number of bytes written in the second, with 0 meaning no signature.
    int SignData(const unsigned char* data, uint32_t length, unsigned char* output, uintptr_t,
                 uintptr_t) override
    {
        // A size query leaves signedBytes alone, so an empty signedBytes after a save proves that
        // no signing call came.
        if (!data) {
            ++sizeQueries;
            return kMaxSignature;
        }
        // Recorded before any signing is tried, so the comparison with the file works with filler
        // too. The explicit length matters because PDF data may hold zero bytes; assign keeps only
        // the latest call.
        signedBytes.assign(reinterpret_cast<const char*>(data), length);
        std::string sig;
        if (m_real) {
            // The program takes its input from a file, and -binary stops it from translating line
            // endings, which would make the digest cover bytes other than those in the PDF.
            fzdoctest::WriteFile(m_dir.File("tosign.bin"), signedBytes);
            fzdoctest::RunResult r = fzdoctest::Run(
                {"openssl", "cms", "-sign", "-binary", "-outform", "DER", "-in", m_dir.File("tosign.bin"),
                 "-signer", m_dir.File("cert.pem"), "-inkey", m_dir.File("key.pem"), "-out",
                 m_dir.File("sig.der")});
            if (r.status == 0)
                sig = fzdoctest::ReadFile(m_dir.File("sig.der"));
        }
        // Reached without a key pair and also when the signing run fails. Filler is no valid CMS,
        // but it is enough to test ranges and placement.
        if (sig.empty())
            sig.assign(64, '\x5a');
        // The caller's buffer has room for kMaxSignature bytes, so a longer signature is refused
        // before the copy instead of being cut short.
        if (sig.size() > static_cast<size_t>(kMaxSignature))
            return 0;
        std::memcpy(output, sig.data(), sig.size());
        return static_cast<int>(sig.size());
    }

    // Tests ask this before expecting a validity verdict, which filler bytes could not earn.
    bool Real() const { return m_real; }

    int sizeQueries = 0;
    std::string signedBytes;

private:
    // Held by reference, not owned: the directory must be declared before the signer in a test so
    // that it outlives it.
    const TempDir& m_dir;
    bool m_real = false;
};

// One page with an unsigned signature field Sig1 (object 4) as its only widget.
std::string SignableFile()
{
    // The strings become objects 1, 2, 3 and so on in order, which is why tests load the field as
    // object 4. Field and widget are one dictionary, listed both in the form's Fields and in the
    // page's Annots; inserting an object before it would shift its number.
    return MakePdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] /Resources << >> >>",
                    "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Sig1) /Rect [0 0 0 0] /F 132 /P 3 0 R >>"});
}

// What the form-field side writes before queueing a field: the signature value with room for
// `size` bytes of signature.
void WriteSignatureValue(FzDocument& doc, const FzObject& field, int size)
{
    FzLibDoc d = doc.GetLibDoc();
    // AddParsed makes the value an object of its own, which SignField requires, and the empty
    // ByteRange must be present already because its absence is refused too.
    FzObject v = AddParsed(d, "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                              "/ByteRange [] /M (D:20240101000000Z) >>");
    std::string zeros(static_cast<size_t>(size), '\0');
    // The size is passed along because the string consists of zero bytes only, so its length could
    // not be found from its content.
    v.DictPut("Contents", FzObject::NewString(d, zeros.data(), size));
    field.DictPut("V", v);
    // The value 3 is 1 + 2: the document contains signatures, and it should be changed only by
    // appending.
    doc.GetCatalog().DictGet("AcroForm").DictPut("SigFlags", FzObject::NewInt(d, 3));
}

// Flattens the range into offset and length pairs. For example 0 100 160 40 signs bytes 0 to 99
// and 160 to 199 of a 200-byte file, and the gap from 100 to 159 holds Contents. Callers assert
// four entries before indexing.
std::vector<long long> ByteRangeOf(const FzObject& field)
{
    std::vector<long long> out;
    FzObject br = field.DictGet("V").DictGet("ByteRange");
    for (int i = 0; i < br.ArrayLength(); ++i)
        out.push_back(br.ArrayGet(i).ToInt());
    return out;
}

} // namespace

// Both questions get the same answer in each row: a field of type Sig without a signature value
// counts as neither. The value qualifies by its Type or, lacking that, by having Contents, and
// both FT and V may be inherited from the parent.
TEST(FzSignatureTest, SignedFieldTests)
{
    TestLibDoc t;
    FzLibDoc d = t.Get();
    FzSignature sig(d);
    struct Case {
        const char* field;
        bool signedField;
    };
    const Case cases[] = {
        {"<< /FT /Sig /V << /Type /Sig /Contents <00> >> >>", true},
        {"<< /FT /Sig /V << /Contents <00> >> >>", true},
        {"<< /FT /Sig >>", false},
        {"<< /FT /Sig /V (text) >>", false},
        {"<< /FT /Sig /V << /Type /DocTimeStamp >> >>", false},
        {"<< /FT /Tx /V << /Type /Sig >> >>", false},
        {"<< /Parent << /FT /Sig >> /V << /Type /Sig >> >>", true},
        {"<< /Parent << /FT /Sig /V << /Type /Sig >> >> >>", true},
    };
    for (const Case& c : cases) {
        FzObject field = AddParsed(d, c.field);
        EXPECT_EQ(c.signedField, sig.IsSignatureField(field)) << c.field;
        EXPECT_EQ(c.signedField, sig.IsSigned(field)) << c.field;
    }
    EXPECT_FALSE(sig.IsSignatureField(FzObject()));
}

TEST(FzSignatureTest, NoSignerAndNoVerifier)
{
    TestLibDoc t;
    FzSignature sig(t.Get());
    FzObject field = AddParsed(t.Get(), "<< /FT /Sig /V << /Type /Sig /Contents <00> >> >>");
    std::string a, b, c, e, f;
    // Starts with one byte so that the size check at the end shows the failed calls neither filled
    // nor emptied the buffer.
    std::vector<char> data{1};
    EXPECT_FALSE(sig.ResetSigner(nullptr, nullptr));
    EXPECT_EQ(0, sig.GetSignerName(a, b, c, e, f));
    EXPECT_EQ(0, sig.GetSignerData(data));
    EXPECT_EQ(0, sig.GetSignatory(field, a, b, c, e, f));
    EXPECT_EQ(0, sig.GetSignatureData(field, data));
    EXPECT_EQ(1u, data.size());
    EXPECT_FALSE(sig.CheckDigest(field));
    EXPECT_FALSE(sig.CheckCertificate(field));
}

// The query counter separates a real question to the callback from a remembered answer: it stays
// at 1 once the callback is taken away, and the size falls back to 0.
TEST(FzSignatureTest, SizeRequestFollowsTheCallback)
{
    TempDir dir;
    TestLibDoc t;
    FzSignature sig(t.Get());
    EXPECT_EQ(0, sig.RequestSignData());
    TestSigner signer(dir);
    sig.SetSignDataCallback(&signer);
    EXPECT_EQ(kMaxSignature, sig.RequestSignData());
    EXPECT_EQ(1, signer.sizeQueries);
    sig.SetSignDataCallback(nullptr);
    EXPECT_EQ(0, sig.RequestSignData());
    EXPECT_EQ(1, signer.sizeQueries);
}

TEST(FzSignatureTest, ClearSignatureRemovesValueAndAppearances)
{
    TestLibDoc t;
    FzLibDoc d = t.Get();
    FzSignature sig(d);
    FzObject value = AddParsed(d, "<< /Type /Sig /Contents <00> >>");
    FzObject normal = AddParsed(d, "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>");
    FzObject field = AddParsed(d, "<< /FT /Sig /AP << >> >>");
    field.DictPut("V", value);
    field.DictGet("AP").DictPut("N", normal);
    // Numbers are taken before clearing, because afterwards the field no longer leads to these
    // objects. Loading by number then shows that they were deleted, not merely unlinked.
    const int valueNum = value.GetObjectNumber(), normalNum = normal.GetObjectNumber();
    sig.ClearSignature(field);
    EXPECT_TRUE(field.DictGet("V").IsEmpty());
    EXPECT_TRUE(field.DictGet("AP").DictGet("N").IsEmpty());
    EXPECT_FALSE(FzObject::LoadObject(d, valueNum, 0).IsDict());
    EXPECT_FALSE(FzObject::LoadObject(d, normalNum, 0).IsDict());

    // An unsigned field with kids: each kid loses its normal appearance, the field is kept.
    FzObject k1 = AddParsed(d, "<< /AP << /N << /Off 1 0 R >> /D 1 0 R >> >>");
    FzObject k2 = AddParsed(d, "<< /AP << /N 1 0 R >> >>");
    FzObject parent = AddParsed(d, "<< /FT /Sig /AP << /N 1 0 R >> >>");
    FzObject kids = FzObject::NewArray(d, 2);
    kids.ArrayPush(k1);
    kids.ArrayPush(k2);
    parent.DictPut("Kids", kids);
    FzObject keep = AddParsed(d, "<< /Kept true >>");
    // Hangs a numbered object inside the kid's direct N dictionary. Clearing removes that
    // dictionary, but what it refers to must stay, since it may be in use elsewhere.
    k1.DictGet("AP").DictGet("N").DictPut("Off", keep);
    sig.ClearSignature(parent);
    EXPECT_TRUE(k1.DictGet("AP").DictGet("N").IsEmpty());
    EXPECT_FALSE(k1.DictGet("AP").DictGet("D").IsEmpty());
    EXPECT_TRUE(k2.DictGet("AP").DictGet("N").IsEmpty());
    EXPECT_FALSE(parent.DictGet("AP").DictGet("N").IsEmpty()); // a node with kids is not touched
    EXPECT_TRUE(FzObject::LoadObject(d, keep.GetObjectNumber(), 0).IsDict()); // direct N: nothing freed
}

TEST(FzSignatureTest, ChangedSinceSigningOnBadRangesIsChanged)
{
    TempDir dir;
    const std::string path = dir.File("f.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, SignableFile()));
    std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
    ASSERT_NE(nullptr, doc);
    FzLibDoc d = doc->GetLibDoc();
    FzSignature sig(d);
    const long long size = fzdoctest::FileSize(path);
    FzObject field = FzObject::LoadObject(d, 4, 0);
    // Not signed: nothing to have changed.
    EXPECT_FALSE(sig.IsChangedSinceSigning(field));

    struct Case {
        std::string range;
        bool changed;
    };
    const std::string s = std::to_string(size);
    // With a 500-byte file the first row ends at 20 + 480 = 500 and covers everything; the second
    // ends at 490 and leaves 10 bytes unsigned; the sixth ends at 520, beyond the file. Ranges
    // that cannot be read as valid pairs count as changed.
    const Case cases[] = {
        {"[0 10 20 " + std::to_string(size - 20) + "]", false}, // covers the file to its end
        {"[0 10 20 " + std::to_string(size - 30) + "]", true},  // bytes after the range
        {"", true},                                              // no ByteRange at all
        {"[]", true},
        {"[0 10 20]", true},                                    // odd
        {"[0 10 20 " + std::to_string(size) + "]", true},       // past the end
        {"[0 -5 20 " + std::to_string(size - 20) + "]", true},  // negative length
        {"[-1 10 20 " + std::to_string(size - 20) + "]", true}, // offset outside
        {"[0 10 (x) 4]", true},                                 // not numbers
    };
    for (const Case& c : cases) {
        std::string v = "<< /Type /Sig /Contents <00>";
        // An empty string leaves the key out altogether, which differs from the row with an empty
        // array.
        if (!c.range.empty())
            v += " /ByteRange " + c.range;
        v += " >>";
        field.DictPut("V", AddParsed(d, v));
        EXPECT_EQ(c.changed, sig.IsChangedSinceSigning(field)) << c.range;
    }
}

// Each refusal happens at queueing time, before any save: first no value, then a value without the
// two entries to be filled in, then a complete value that is stored directly in the field and so
// has no number.
TEST(FzSignatureTest, SignFieldRefusesWhatTheWriterCannotComplete)
{
    TempDir dir;
    const std::string path = dir.File("f.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, SignableFile()));
    std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
    ASSERT_NE(nullptr, doc);
    FzSignature sig(doc->GetLibDoc());
    FzObject field = FzObject::LoadObject(doc->GetLibDoc(), 4, 0);
    EXPECT_FALSE(sig.SignField(field)); // no value yet
    field.DictPut("V", AddParsed(doc->GetLibDoc(), "<< /Type /Sig /Filter /Adobe.PPKLite >>"));
    EXPECT_FALSE(sig.SignField(field)); // no ByteRange and Contents

    // The value must be an object of its own: the writer finds it by its number.
    field.DictPut("V", ParseObject(doc->GetLibDoc(), "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [] /Contents <0000> >>"));
    EXPECT_FALSE(sig.SignField(field));
}

TEST(FzSignatureTest, SignedAtSaveSeenByPopplerAndChangedAfterUpdate)
{
    TempDir dir;
    const std::string path = dir.File("unsigned.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, SignableFile()));
    TestSigner signer(dir);
    const std::string signedPath = dir.File("signed.pdf");
    {
        std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
        ASSERT_NE(nullptr, doc);
        FzSignature sig(doc->GetLibDoc());
        sig.SetSignDataCallback(&signer);
        const int room = sig.RequestSignData();
        ASSERT_EQ(kMaxSignature, room);
        FzObject field = FzObject::LoadObject(doc->GetLibDoc(), 4, 0);
        WriteSignatureValue(*doc, field, room);
        // Only queues the field; the signer sees no document bytes until Save below.
        ASSERT_TRUE(sig.SignField(field));
        EXPECT_TRUE(sig.SignField(field)); // queued once only
        std::string out = signedPath;
        ASSERT_TRUE(doc->Save(out, nullptr));
        EXPECT_FALSE(signer.signedBytes.empty());
        // The bytes signed are the file's, all but the Contents string.
        std::vector<long long> br = ByteRangeOf(field);
        ASSERT_EQ(4u, br.size());
        const std::string file = fzdoctest::ReadFile(signedPath);
        EXPECT_EQ(0, br[0]);
        // The second range must reach the last byte of the file, or the signature would not cover
        // the whole document.
        EXPECT_EQ(static_cast<long long>(file.size()), br[2] + br[3]);
        EXPECT_EQ(file.substr(0, static_cast<size_t>(br[1])) + file.substr(static_cast<size_t>(br[2])),
                  signer.signedBytes);
        // The angle brackets belong to the unsigned gap. With 0 100 160 40 the opening one is at
        // 100 and the closing one at 159, just before the second range.
        EXPECT_EQ('<', file[static_cast<size_t>(br[1])]);
        EXPECT_EQ('>', file[static_cast<size_t>(br[2] - 1)]);
    }
    EXPECT_TRUE(fzdoctest::QpdfChecks(signedPath));
    fzdoctest::RunResult r = fzdoctest::Run({"pdfsig", signedPath});
    EXPECT_NE(std::string::npos, r.output.find("Signature #1")) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("Total document signed")) << r.output;
    if (signer.Real()) {
        // This verdict concerns the digest and signature only, so a self-signed certificate does
        // not prevent it.
        EXPECT_NE(std::string::npos, r.output.find("Signature is Valid")) << r.output;
    }

    {
        std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(signedPath));
        ASSERT_NE(nullptr, doc);
        FzSignature sig(doc->GetLibDoc());
        FzObject field = FzObject::LoadObject(doc->GetLibDoc(), 4, 0);
        EXPECT_TRUE(sig.IsSignatureField(field));
        EXPECT_FALSE(sig.IsChangedSinceSigning(field));
        // A later change, appended as an update.
        doc->GetCatalog().DictPut("PageMode", FzObject::NewName(doc->GetLibDoc(), "UseNone"));
        FzDocument::SaveOptions o;
        o.incremental = true;
        std::string own;
        ASSERT_TRUE(doc->Save(own, &o));
        // The same open document notices the change: the file has grown past the end of the signed
        // range, which itself stays as it was.
        EXPECT_TRUE(sig.IsChangedSinceSigning(field));
    }
    {
        std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(signedPath));
        ASSERT_NE(nullptr, doc);
        FzSignature sig(doc->GetLibDoc());
        EXPECT_TRUE(sig.IsChangedSinceSigning(FzObject::LoadObject(doc->GetLibDoc(), 4, 0)));
    }
    EXPECT_TRUE(fzdoctest::QpdfChecks(signedPath));
    r = fzdoctest::Run({"pdfsig", signedPath});
    EXPECT_NE(std::string::npos, r.output.find("Signature #1")) << r.output;
    // The appended update lies outside the range, so the whole-document line disappears, while a
    // real signature still verifies because the bytes it covers were not rewritten.
    EXPECT_EQ(std::string::npos, r.output.find("Total document signed")) << r.output;
    if (signer.Real()) {
        EXPECT_NE(std::string::npos, r.output.find("Signature is Valid")) << r.output;
    }
}

TEST(FzSignatureTest, SaveAfterTheHelperIsGoneFailsCleanly)
{
    TempDir dir;
    const std::string path = dir.File("unsigned.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, SignableFile()));
    TestSigner signer(dir);
    std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
    ASSERT_NE(nullptr, doc);
    FzObject field = FzObject::LoadObject(doc->GetLibDoc(), 4, 0);
    {
        // The helper lives only in this block, but the queue entry outlasts it with the document.
        // The signer object is still alive at the save, so its empty record shows that the
        // callback was dropped with the helper.
        FzSignature sig(doc->GetLibDoc());
        sig.SetSignDataCallback(&signer);
        WriteSignatureValue(*doc, field, sig.RequestSignData());
        ASSERT_TRUE(sig.SignField(field));
    }
    // The queued signature finds no callback: no signature, so no file either.
    std::string out = dir.File("never.pdf");
    EXPECT_FALSE(doc->Save(out, nullptr));
    // A size of -1 stands for a file that does not exist: the failed save must not leave a partial
    // one behind.
    EXPECT_EQ(-1, fzdoctest::FileSize(out));
    EXPECT_TRUE(signer.signedBytes.empty());
}

TEST(FzSignatureTest, ClearingAQueuedSignatureTakesItOffTheQueue)
{
    TempDir dir;
    const std::string path = dir.File("unsigned.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, SignableFile()));
    TestSigner signer(dir);
    std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
    ASSERT_NE(nullptr, doc);
    FzSignature sig(doc->GetLibDoc());
    sig.SetSignDataCallback(&signer);
    FzObject field = FzObject::LoadObject(doc->GetLibDoc(), 4, 0);
    WriteSignatureValue(*doc, field, sig.RequestSignData());
    ASSERT_TRUE(sig.SignField(field));
    // Clearing must drop the queue entry along with the value; otherwise the save would look for a
    // signature value that is gone. The save then succeeds without calling the signer.
    sig.ClearSignature(field);
    std::string out = dir.File("cleared.pdf");
    ASSERT_TRUE(doc->Save(out, nullptr));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_TRUE(signer.signedBytes.empty());
}

TEST(FzSignatureTest, EntriesBesideTheRangeAndEditsAfterQueueingSurviveTheSave)
{
    TempDir dir;
    const std::string path = dir.File("unsigned.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, SignableFile()));
    TestSigner signer(dir);
    const std::string out = dir.File("signed.pdf");
    {
        std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
        ASSERT_NE(nullptr, doc);
        FzSignature sig(doc->GetLibDoc());
        sig.SetSignDataCallback(&signer);
        FzObject field = FzObject::LoadObject(doc->GetLibDoc(), 4, 0);
        WriteSignatureValue(*doc, field, sig.RequestSignData());
        // Keys that sort between ByteRange and Filter, where the writer puts range and digest.
        FzObject value = field.DictGet("V");
        value.DictPut("ContactInfo", FzObject::NewString(doc->GetLibDoc(), "me@example.org", 14));
        // In sorted order the keys run ByteRange, Cert, ContactInfo, Contents, Filter, so both
        // extras sit among the entries that the writer fills in.
        value.DictPut("Cert", FzObject::NewString(doc->GetLibDoc(), "c", 1));
        ASSERT_TRUE(sig.SignField(field));
        // An edit after queueing opens a newer update section of the document.
        doc->GetCatalog().DictPut("PageMode", FzObject::NewName(doc->GetLibDoc(), "UseNone"));
        std::string target = out;
        ASSERT_TRUE(doc->Save(target, nullptr));
    }
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(out));
    ASSERT_NE(nullptr, doc);
    FzObject field = FzObject::LoadObject(doc->GetLibDoc(), 4, 0);
    FzObject value = field.DictGet("V");
    // Read from the reopened file, the lengths 14 and 1 match what was stored, so writing range
    // and digest overwrote neither neighbour.
    EXPECT_EQ(14u, value.DictGet("ContactInfo").ToPdfString().GetBytes().size());
    EXPECT_EQ(1u, value.DictGet("Cert").ToPdfString().GetBytes().size());
    EXPECT_EQ("UseNone", doc->GetCatalog().DictGet("PageMode").ToName());
    const std::vector<long long> br = ByteRangeOf(field);
    ASSERT_EQ(4u, br.size());
    // Even with the later catalog edit in the same save, the range must still end exactly at the
    // end of the file.
    EXPECT_EQ(fzdoctest::FileSize(out), br[2] + br[3]);
    FzSignature sig(doc->GetLibDoc());
    EXPECT_FALSE(sig.IsChangedSinceSigning(field));
}
