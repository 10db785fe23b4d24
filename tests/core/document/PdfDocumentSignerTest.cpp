// The document's signer: kept from the signing call, reached by the library's requests for
// signature bytes, and never reached through the certificate arguments.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "annot/IPdfSignClientCB.h"
#include "annot/PdfFieldInfo.h"
#include "document/PdfDocument.h"

namespace {

using folvane::PdfDocument;
using folvane::PdfFieldInfo;

// Answers the size query with 32, signs with "sig-" and its name; records each call's data.
class NamedSigner : public folvane::IPdfSignClientCB {
public:
    explicit NamedSigner(std::string name) : m_name(std::move(name)) {}

    int SignData(const unsigned char* data, uint32_t length, unsigned char* output, uintptr_t,
                 uintptr_t) override
    {
        calls.push_back(data ? std::string(reinterpret_cast<const char*>(data), length) : std::string("<size>"));
        if (!data)
            return 32;
        const std::string sig = "sig-" + m_name;
        sig.copy(reinterpret_cast<char*>(output), sig.size());
        return static_cast<int>(sig.size());
    }

    std::vector<std::string> calls;

private:
    std::string m_name;
};

std::unique_ptr<PdfDocument> SignatureFieldDocument(const fzdoctest::TempDir& dir)
{
    const std::string path = dir.File("sig.pdf");
    fzdoctest::WriteFile(path, fzdoctest::MakePdf({
                                   "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [4 0 R] >>",
                                   "<< /Type /Annot /Subtype /Widget /FT /Sig /T (S) /Rect [0 0 50 20] /P 3 0 R >>",
                               }));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

} // namespace

TEST(PdfDocumentSigner, TheLatestSignerAnswersAndCertificatesAreNotPassedWithOne)
{
    fzdoctest::TempDir dir;
    auto doc = SignatureFieldDocument(dir);
    ASSERT_TRUE(doc);
    unsigned char out[64] = {};
    const unsigned char bytes[] = "abc";
    EXPECT_EQ(nullptr, doc->GetSigner());
    EXPECT_EQ(0, doc->SignData(nullptr, 0, nullptr, 0, 0)) << "no signer yet";
    EXPECT_EQ(0, doc->SignData(bytes, 3, out, 0, 0));

    PdfFieldInfo field;
    field.fieldObjectNumber = 4;
    // Certificate arguments with a signer: they would select the certificate route, which
    // signs nothing; with the signer they are dropped, so signing goes through it.
    int certificate = 1, password = 2;
    NamedSigner first("first");
    ASSERT_EQ(1, doc->SignSignature(field, &certificate, &password, &first));
    EXPECT_EQ(&first, doc->GetSigner());
    EXPECT_EQ(std::vector<std::string>{"<size>"}, first.calls);
    EXPECT_EQ(9, doc->SignData(bytes, 3, out, 0, 0));
    EXPECT_EQ("sig-first", std::string(reinterpret_cast<char*>(out), 9));
    EXPECT_EQ("abc", first.calls.back());

    // A later signer replaces it (and is the one the save asks).
    NamedSigner second("second");
    ASSERT_EQ(1, doc->SignSignature(field, nullptr, nullptr, &second));
    const std::string saved = dir.File("saved.pdf");
    ASSERT_TRUE(doc->Save(saved, folvane::PdfSaveOptions()));
    EXPECT_EQ(2u, first.calls.size()) << "not asked again";
    ASSERT_FALSE(second.calls.empty());
    EXPECT_EQ(0u, second.calls.back().rfind("%PDF-", 0)) << "the file's bytes are signed";
    EXPECT_NE(std::string::npos, fzdoctest::ReadFile(saved).find("7369672d7365636f6e64")) << "sig-second in Contents";
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));

    // Without a signer the certificate route is taken, which has no signer to sign with; the
    // signer is forgotten.
    EXPECT_EQ(0, doc->SignSignature(field, &certificate, &password, nullptr));
    EXPECT_EQ(nullptr, doc->GetSigner());
    EXPECT_EQ(0, doc->SignData(bytes, 3, out, 0, 0));

    PdfFieldInfo record;
    record.commonName = "kept";
    EXPECT_EQ(0, doc->GetSignerInfo(&certificate, &password, record)) << "no certificate signer exists";
    EXPECT_EQ("kept", record.commonName);
}
