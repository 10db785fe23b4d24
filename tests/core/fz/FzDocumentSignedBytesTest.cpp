// Which documents hold signed bytes, and what the writer does with them: only updates, and a
// rewrite refused with its reason before any file is made.

#include <dirent.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "fz/FzDocument.h"
#include "fz/FzSignature.h"

using folvane::FzDocument;
using folvane::FzLibDoc;
using folvane::FzObject;
using folvane::FzSignature;
using fzdoctest::MakePdf;
using fzdoctest::ReadFile;
using fzdoctest::TempDir;
using fzdoctest::WriteFile;

namespace {

using Refusal = folvane::PdfDocStatus::Kind;

// Fills the signature with filler bytes: the writer's part is what is looked at here.
class FillerSigner : public folvane::internal::IFzSignDataCB {
public:
    // A call with null data gets 64 back and writes nothing; a call with data gets 48 bytes of
    // 0x5a and the answer 48. The 64 equals the length of the zero-filled Contents string in the
    // signing test below, so the filler fits with 16 bytes to spare.
    int SignData(const unsigned char* data, uint32_t, unsigned char* output, uintptr_t, uintptr_t) override
    {
        if (!data)
            return 64;
        std::memset(output, 0x5a, 48);
        return 48;
    }
};

// A set makes two listings comparable whatever order readdir gives. A directory that cannot be
// opened yields an empty set, and names with a leading dot are kept, so a hidden temporary file
// would show as a difference.
std::set<std::string> Entries(const TempDir& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.Path().c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        closedir(d);
    }
    return names;
}

// A one-page file whose catalog has the given entries and whose objects from 4 on are given.
std::string FormFile(const std::string& catalogEntries, const std::vector<std::string>& more)
{
    // The place in the vector decides the object number: the catalog is 1, the page root 2, the
    // page 3. So more[0] becomes object 4, which is why the cases below refer to their first
    // object as 4 0 R.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << >> >>",
    };
    objects.insert(objects.end(), more.begin(), more.end());
    return MakePdf(objects);
}

// The value carries a ByteRange over bytes 0 to 9 and 20 to 49 and a Contents of just two bytes.
// It could not pass as a real signature, yet the cases expect it to count: what is asked is
// whether a range is claimed, not whether it verifies.
const char kValue[] = "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 10 20 30] /Contents <3082> >>";

} // namespace

TEST(FzDocumentSignedBytes, WhatCountsAsSigned)
{
    // The catalog text and the objects go to FormFile as they stand; expected serves twice, for
    // HasSignedBytes and for whether a plain save keeps the original bytes at its start.
    struct Case {
        const char* what;
        std::string catalog;
        std::vector<std::string> objects;
        bool expected;
    };
    const std::string fields = "/AcroForm << /Fields [4 0 R] >>";
    // Type and value may each come from a parent field. In the inherited-type case, kid 5 holds V
    // but takes Sig from object 4; in the text-kid case its own Tx wins over the parent's Sig, so
    // the same value does not count. The loop case names object 4 as a kid of its own kid and
    // passes once the walk ends with false.
    const Case cases[] = {
        {"no form", "", {}, false},
        {"an empty signature field", fields, {"<< /FT /Sig /T (S) >>"}, false},
        {"a value without ByteRange", fields, {"<< /FT /Sig /T (S) /V << /Type /Sig /Contents <00> >> >>"}, false},
        {"a text field whose value looks signed", fields, {"<< /FT /Tx /T (S) /V 5 0 R >>", kValue}, false},
        {"a signed field", fields, {"<< /FT /Sig /T (S) /V 5 0 R >>", kValue}, true},
        {"the type inherited by the kid that holds the value", fields,
         {"<< /FT /Sig /T (P) /Kids [5 0 R] >>", "<< /Parent 4 0 R /T (K) /V 6 0 R >>", kValue}, true},
        {"the value inherited by a widget", fields,
         {"<< /FT /Sig /T (P) /V 6 0 R /Kids [5 0 R] >>", "<< /Parent 4 0 R /Subtype /Widget >>", kValue}, true},
        {"a text kid under a signature parent", fields,
         {"<< /FT /Sig /T (P) /Kids [5 0 R] >>", "<< /Parent 4 0 R /FT /Tx /T (K) /V 6 0 R >>", kValue}, false},
        {"a field tree that loops", fields,
         {"<< /FT /Sig /T (P) /Kids [5 0 R] >>", "<< /Parent 4 0 R /T (K) /Kids [4 0 R] >>"}, false},
        {"permissions signed by DocMDP", "/Perms << /DocMDP 4 0 R >>", {kValue}, true},
        {"usage rights signed", "/Perms << /UR3 4 0 R >>", {kValue}, true},
        {"empty permissions", "/Perms << >>", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File("form.pdf");
        ASSERT_TRUE(WriteFile(path, FormFile(c.catalog, c.objects)));
        std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
        ASSERT_NE(nullptr, doc);
        EXPECT_EQ(c.expected, doc->HasSignedBytes());

        // What a plain save to another path does with it: signed bytes are copied and
        // appended to, other documents are written anew.
        std::string out = dir.File("saved.pdf");
        ASSERT_TRUE(doc->Save(out, nullptr));
        const std::string original = ReadFile(path);
        // The comparison is 0 when the saved file begins with the whole original; a shorter file
        // compares unequal. With expected false the check works the other way round: the output
        // must not start with the original, so a document without signed bytes has to be written
        // anew.
        EXPECT_EQ(c.expected, ReadFile(out).compare(0, original.size(), original) == 0);
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    }
}

TEST(FzDocumentSignedBytes, RewritesAreRefusedBeforeAnyFileIsMade)
{
    const std::string original = ReadFile(fzdoctest::CorpusFile("byrne-signed.pdf"));
    struct Case {
        const char* what;
        bool garbage;
        int encryption;
        bool ownFile;
    };
    // The encryption numbers are MuPDF's PDF_ENCRYPT values: 0 keeps what the document has, 1 is
    // none, 2 is RC4-40 and 5 is AES-256.
    const Case cases[] = {
        {"garbage collection onto its own file", true, 0, true},
        {"garbage collection to a new path", true, 0, false},
        {"an update with garbage collection", true, 0, false},
        {"AES-256 to a new path", false, 5, false},
        {"RC4-40 onto its own file", false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string own = dir.File("signed.pdf");
        ASSERT_TRUE(WriteFile(own, original));
        std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(own));
        ASSERT_NE(nullptr, doc);
        ASSERT_TRUE(doc->HasSignedBytes());
        // Leaves a change waiting to be written, so that the plain save at the end of the round
        // has something to append after the original bytes.
        doc->GetCatalog().DictPut("PageMode", FzObject::NewName(doc->GetLibDoc(), "UseNone"));
        // Taken after the source is written and before the refused save, so the comparison below
        // notices a target or a temporary file that the refusal left behind.
        const std::set<std::string> before = Entries(dir);
        FzDocument::SaveOptions options;
        options.collectGarbage = c.garbage;
        options.encryption = c.encryption;
        // The flag comes from the word "update" in the case's name, so renaming a case can change
        // what it tests. Just the third case has it.
        options.incremental = std::strstr(c.what, "update") != nullptr;
        // Both passwords are set for each case, including those with encryption 0, where the
        // refusal has to come from the garbage collection.
        std::strcpy(options.userPassword, "user");
        std::strcpy(options.ownerPassword, "owner");
        // An empty target stands for the document's own file; otherwise the path names a file that
        // does not exist yet.
        std::string target = c.ownFile ? std::string() : dir.File("copy.pdf");
        EXPECT_FALSE(doc->Save(target, &options));
        EXPECT_EQ(Refusal::RefusedRewritesSignatures, doc->GetStatus().kind);
        EXPECT_EQ(before, Entries(dir));
        EXPECT_EQ(original, ReadFile(own));

        // No encryption asked of a document that has none is no rewrite; the reason goes
        // with the save that wrote.
        FzDocument::SaveOptions plain;
        plain.encryption = 1;
        ASSERT_TRUE(doc->Save(target, &plain));
        EXPECT_EQ(Refusal::None, doc->GetStatus().kind);
        const std::string written = ReadFile(c.ownFile ? own : target);
        // Signed bytes must stay where they are for the signature to hold, so the save may add
        // after them but not move them. The size check then proves that the waiting change was
        // written.
        EXPECT_EQ(0, written.compare(0, original.size(), original));
        EXPECT_GT(written.size(), original.size());
        EXPECT_TRUE(fzdoctest::QpdfChecks(c.ownFile ? own : target));
    }
}

TEST(FzDocumentSignedBytes, ASignatureMadeHereCountsOnceItsBytesAreInTheFile)
{
    TempDir dir;
    const std::string path = dir.File("form.pdf");
    // Field and widget are one dictionary, object 4, with no V yet. The document therefore starts
    // out unsigned and may be rewritten freely.
    ASSERT_TRUE(WriteFile(path, FormFile("/AcroForm << /Fields [4 0 R] >>",
                                         {"<< /Type /Annot /Subtype /Widget /FT /Sig /T (S) /Rect [0 0 0 0] /P 3 0 R >>"})));
    std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(path));
    ASSERT_NE(nullptr, doc);
    // Written in full before it was signed: one file encrypted, one as the document is.
    const std::string encrypted = dir.File("encrypted.pdf");
    const std::string plain = dir.File("plain.pdf");
    {
        // The two full saves succeed because nothing is signed yet. Both files are used again as
        // targets after the signing, where the same calls meet a different answer.
        FzDocument::SaveOptions aes;
        aes.encryption = 5;
        std::strcpy(aes.userPassword, "user");
        // Save takes its target as a string it can change, so the constant paths are copied into a
        // variable first.
        std::string target = encrypted;
        ASSERT_TRUE(doc->Save(target, &aes));
        target = plain;
        ASSERT_TRUE(doc->Save(target, nullptr));
    }
    // The signature object gets the callback by address. Declaring the signer first makes it
    // outlive sig, since locals are destroyed in reverse order.
    FillerSigner signer;
    FzSignature sig(doc->GetLibDoc());
    sig.SetSignDataCallback(&signer);
    FzLibDoc lib = doc->GetLibDoc();
    FzObject field = FzObject::LoadObject(lib, 4, 0);
    FzObject value = fzdoctest::AddParsed(lib, "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                                               "/ByteRange [] >>");
    // Room for the signature, of the same 64 bytes that the signer answers when asked with null
    // data.
    const std::string zeros(64, '\0');
    value.DictPut("Contents", FzObject::NewString(lib, zeros.data(), 64));
    field.DictPut("V", value);
    ASSERT_TRUE(sig.SignField(field));
    // Queued: its bytes do not exist yet, so nothing holds the document to updates.
    EXPECT_FALSE(doc->HasSignedBytes());

    // Signed into its own file by an update: from then on it is a signed document.
    FzDocument::SaveOptions update;
    update.incremental = true;
    // Empty, so the update goes to the file the document was opened from, and the signature's
    // range then covers bytes that exist there.
    std::string own;
    ASSERT_TRUE(doc->Save(own, &update));
    EXPECT_TRUE(doc->HasSignedBytes());
    // The signed file as it stands on disk is the yardstick for the rest of the test: refused
    // saves must leave it alone, and copies must begin with it.
    const std::string signedBytes = ReadFile(path);
    FzDocument::SaveOptions garbage;
    garbage.collectGarbage = true;
    EXPECT_FALSE(doc->Save(own, &garbage));
    EXPECT_EQ(Refusal::RefusedRewritesSignatures, doc->GetStatus().kind);
    EXPECT_EQ(signedBytes, ReadFile(path));
    // The encrypted file cannot get the signed bytes without losing its encryption; the other
    // is replaced by them with the update after them.
    const std::string encryptedBytes = ReadFile(encrypted);
    // Null options ask for no rewrite, yet this target is refused while the next one is accepted:
    // what the target already holds matters as well as the options.
    std::string target = encrypted;
    EXPECT_FALSE(doc->Save(target, nullptr));
    EXPECT_EQ(Refusal::RefusedRewritesSignatures, doc->GetStatus().kind);
    EXPECT_EQ(encryptedBytes, ReadFile(encrypted));
    target = plain;
    ASSERT_TRUE(doc->Save(target, nullptr));
    EXPECT_EQ(0, ReadFile(plain).compare(0, signedBytes.size(), signedBytes));
    std::string copy = dir.File("copy.pdf");
    ASSERT_TRUE(doc->Save(copy, nullptr));
    EXPECT_EQ(0, ReadFile(copy).compare(0, signedBytes.size(), signedBytes)) << "the copy starts as the signed file";
    EXPECT_TRUE(fzdoctest::QpdfChecks(copy));
}

TEST(FzDocumentSignedBytes, ANewDocumentHasNoSignedBytesWhateverItsFormSays)
{
    std::unique_ptr<FzDocument> doc(FzDocument::NewDocument(1, folvane::PdfRect{0, 0, 200, 200}));
    ASSERT_NE(nullptr, doc);
    FzLibDoc lib = doc->GetLibDoc();
    // The value is written directly into the field, ByteRange included. In an opened file the same
    // field would count, as the cases of the first test show.
    FzObject field = fzdoctest::AddParsed(lib, std::string("<< /FT /Sig /T (S) /V ") + kValue + " >>");
    FzObject fields = FzObject::NewArray(lib, 1);
    fields.ArrayPush(field);
    FzObject form = FzObject::NewDict(lib, 1);
    form.DictPut("Fields", fields);
    doc->GetCatalog().DictPut("AcroForm", form);
    EXPECT_FALSE(doc->HasSignedBytes()) << "the range signs no bytes that exist";
    TempDir dir;
    // Garbage collection is the option that signed documents refuse above, so its success here
    // shows that the document is treated as unsigned by the writer too.
    FzDocument::SaveOptions garbage;
    garbage.collectGarbage = true;
    std::string out = dir.File("new.pdf");
    ASSERT_TRUE(doc->Save(out, &garbage));
    EXPECT_EQ(Refusal::None, doc->GetStatus().kind);
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
}
