// Saving a signed document through every save export: the result is the bytes it was opened
// from with an update after them, so that pdfsig still finds every signature valid; a save
// that would have to rewrite it is refused and writes nothing. The fixture (byrne-signed.pdf,
// made by scripts/make-signed-fixture.py without the engine) holds two signatures, the second
// in an update of its own.

#include <dirent.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"

using fzdoctest::CorpusFile;
using fzdoctest::ReadFile;
using fzdoctest::TempDir;
using fzdoctest::WriteFile;

namespace {

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

const char kFixture[] = "byrne-signed.pdf";
constexpr int kSignatures = 2;

DocPtr OpenFile(const std::string& path)
{
    int32_t status = -1;
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
    return status == 0 ? std::move(doc) : DocPtr();
}

// Every entry of the folder, hidden ones (a temporary file of the writer) too.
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

bool HavePdfsig()
{
    return fzdoctest::Run({"pdfsig", "-v"}).status >= 0;
}

// pdfsig finds the signatures of the fixture and says each is valid; no digest mismatch.
::testing::AssertionResult SignaturesValid(const std::string& path)
{
    const fzdoctest::RunResult r = fzdoctest::Run({"pdfsig", path});
    int found = 0;
    int valid = 0;
    for (size_t at = r.output.find("Signature #"); at != std::string::npos; at = r.output.find("Signature #", at + 1))
        ++found;
    for (size_t at = r.output.find("Signature is Valid."); at != std::string::npos;
         at = r.output.find("Signature is Valid.", at + 1))
        ++valid;
    if (r.status != 0 || found != kSignatures || valid != kSignatures)
        return ::testing::AssertionFailure() << "pdfsig " << path << " -> " << r.status << "\n" << r.output;
    return ::testing::AssertionSuccess();
}

// The rotation pdfinfo gives the first page; -1 when absent.
int PopplerRotation(const std::string& path)
{
    const std::string info = fzdoctest::Run({"pdfinfo", "-f", "1", "-l", "1", path}).output;
    const std::string key = "Page    1 rot:";
    const size_t at = info.find(key);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + key.size());
}

// What every allowed save leaves: the original bytes unchanged at the start, an update after
// them (when there was an edit), valid signatures, a file qpdf accepts, the edit visible.
void ExpectUpdateOfFixture(const std::string& path, bool edited, const char* fixture = kFixture)
{
    SCOPED_TRACE(path);
    const std::string original = ReadFile(CorpusFile(fixture));
    const std::string saved = ReadFile(path);
    ASSERT_GE(saved.size(), original.size());
    EXPECT_TRUE(saved.compare(0, original.size(), original) == 0) << "the signed bytes were rewritten";
    if (edited) {
        EXPECT_GT(saved.size(), original.size());
    }
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    EXPECT_TRUE(SignaturesValid(path));
    EXPECT_EQ(edited ? 90 : 0, PopplerRotation(path));
}

enum class Export { Save, Incremental, KeepEncryption, NoEncryption };
enum class Target { Own, NewPath, OtherFile };

const char* NameOf(Export e)
{
    switch (e) {
    case Export::Save: return "SaveDoc";
    case Export::Incremental: return "SaveDocIncrementalUpdates";
    case Export::KeepEncryption: return "SaveDocWithEncryption(KEEP)";
    case Export::NoEncryption: return "SaveDocWithEncryption(NONE)";
    }
    return "";
}

int32_t SaveThrough(Export e, folvane_document doc, const std::string& path)
{
    switch (e) {
    case Export::Save: return FOLVANE_SaveDoc(doc, path.c_str());
    case Export::Incremental: return FOLVANE_SaveDocIncrementalUpdates(doc, path.c_str());
    case Export::KeepEncryption:
        return FOLVANE_SaveDocWithEncryption(doc, path.c_str(), FOLVANE_ENCRYPT_KEEP, 0, nullptr, nullptr);
    case Export::NoEncryption:
        return FOLVANE_SaveDocWithEncryption(doc, path.c_str(), FOLVANE_ENCRYPT_NONE, 0, nullptr, nullptr);
    }
    return -1;
}

} // namespace

TEST(FolvaneApiSignedSave, FixtureIsSignedTwiceAndValid)
{
    if (!HavePdfsig())
        GTEST_SKIP() << "pdfsig is not installed";
    const std::string path = CorpusFile(kFixture);
    EXPECT_TRUE(SignaturesValid(path));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    const std::string out = fzdoctest::Run({"pdfsig", path}).output;
    EXPECT_NE(std::string::npos, out.find("Not total document signed")) << "the first covers its revision";
    EXPECT_NE(std::string::npos, out.find("- Total document signed")) << "the second the whole file";
}

TEST(FolvaneApiSignedSave, EverySaveExportAppendsAndKeepsEverySignatureValid)
{
    if (!HavePdfsig())
        GTEST_SKIP() << "pdfsig is not installed";
    const std::string original = ReadFile(CorpusFile(kFixture));
    const std::string unrelated = ReadFile(CorpusFile("pic.pdf"));
    for (Export e : {Export::Save, Export::Incremental, Export::KeepEncryption, Export::NoEncryption}) {
        for (Target t : {Target::Own, Target::NewPath, Target::OtherFile}) {
            for (bool fromMemory : {false, true}) {
                if (fromMemory && t == Target::Own)
                    continue; // a document read from memory has no file of its own
                for (bool edited : {false, true}) {
                    SCOPED_TRACE(std::string(NameOf(e)) + (t == Target::Own ? " own file" : t == Target::NewPath ? " new path" : " over another file") +
                                 (fromMemory ? " from memory" : "") + (edited ? " edited" : " unedited"));
                    TempDir dir;
                    const std::string own = dir.File("signed.pdf");
                    ASSERT_TRUE(WriteFile(own, original));
                    const std::string target = t == Target::Own ? own : dir.File("copy.pdf");
                    if (t == Target::OtherFile) {
                        ASSERT_TRUE(WriteFile(target, unrelated));
                    }
                    int32_t status = -1;
                    DocPtr doc(fromMemory ? FOLVANE_LoadMem(original.data(), static_cast<int32_t>(original.size()),
                                                            nullptr, &status)
                                          : FOLVANE_LoadFile(own.c_str(), nullptr, &status));
                    ASSERT_TRUE(doc);
                    ASSERT_EQ(0, status);
                    if (edited) {
                        ASSERT_EQ(1, FOLVANE_SetPageRotate(doc.get(), 0, FOLVANE_PAGE_ROTATE_90));
                    }
                    ASSERT_EQ(0, SaveThrough(e, doc.get(), t == Target::Own ? std::string() : target));
                    ExpectUpdateOfFixture(target, edited);
                    if (t != Target::Own) {
                        EXPECT_EQ(original, ReadFile(own)) << "the file read from stays as it was";
                    }
                    EXPECT_EQ(1, FOLVANE_GetPageCount(doc.get()));
                }
            }
        }
    }
}

TEST(FolvaneApiSignedSave, RepeatedSavesToOneOtherPathEachCopyTheReadBytesAgain)
{
    if (!HavePdfsig())
        GTEST_SKIP() << "pdfsig is not installed";
    const std::string original = ReadFile(CorpusFile(kFixture));
    for (bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "from memory" : "from a file");
        TempDir dir;
        const std::string own = dir.File("signed.pdf");
        ASSERT_TRUE(WriteFile(own, original));
        const std::string copy = dir.File("copy.pdf");
        int32_t status = -1;
        DocPtr doc(fromMemory ? FOLVANE_LoadMem(original.data(), static_cast<int32_t>(original.size()), nullptr, &status)
                              : FOLVANE_LoadFile(own.c_str(), nullptr, &status));
        ASSERT_TRUE(doc);
        ASSERT_EQ(1, FOLVANE_SetPageRotate(doc.get(), 0, FOLVANE_PAGE_ROTATE_180));
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), copy.c_str()));
        const std::string first = ReadFile(copy);
        // The second update onto the same path is built on the read bytes again, not on the
        // first copy: it carries every edit since opening.
        ASSERT_EQ(1, FOLVANE_SetPageRotate(doc.get(), 0, FOLVANE_PAGE_ROTATE_90));
        ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), copy.c_str()));
        ExpectUpdateOfFixture(copy, true);
        EXPECT_NE(first, ReadFile(copy));
        if (!fromMemory) {
            // Then onto its own file, and once more onto that.
            ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), ""));
            ExpectUpdateOfFixture(own, true);
            ASSERT_EQ(1, FOLVANE_SetPageRotate(doc.get(), 0, FOLVANE_PAGE_ROTATE_NONE));
            ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), ""));
            EXPECT_TRUE(SignaturesValid(own));
            EXPECT_TRUE(fzdoctest::QpdfChecks(own));
            EXPECT_EQ(0, PopplerRotation(own));
            EXPECT_EQ(0, ReadFile(own).compare(0, original.size(), original));
        }
    }
}

TEST(FolvaneApiSignedSave, RewritesAreRefusedAndWriteNothing)
{
    const std::string original = ReadFile(CorpusFile(kFixture));
    const std::string unrelated = ReadFile(CorpusFile("pic.pdf"));
    struct Case {
        const char* what;
        FOLVANE_ENCRYPT method;
        Target target;
    };
    const Case cases[] = {
        {"AES-256 onto its own file", FOLVANE_ENCRYPT_AES_256, Target::Own},
        {"AES-128 to a new path", FOLVANE_ENCRYPT_AES_128, Target::NewPath},
        {"RC4 over another file", FOLVANE_ENCRYPT_RC4_128, Target::OtherFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string own = dir.File("signed.pdf");
        ASSERT_TRUE(WriteFile(own, original));
        const std::string other = dir.File("copy.pdf");
        if (c.target == Target::OtherFile) {
            ASSERT_TRUE(WriteFile(other, unrelated));
        }
        const std::set<std::string> before = Entries(dir);
        DocPtr doc = OpenFile(own);
        ASSERT_TRUE(doc);
        ASSERT_EQ(1, FOLVANE_SetPageRotate(doc.get(), 0, FOLVANE_PAGE_ROTATE_90));
        const std::string target = c.target == Target::Own ? std::string() : other;
        EXPECT_EQ(2, FOLVANE_SaveDocWithEncryption(doc.get(), target.c_str(), c.method, 0, "owner", "user"));
        EXPECT_EQ(before, Entries(dir)) << "no file made, none left behind";
        EXPECT_EQ(original, ReadFile(own));
        if (c.target == Target::OtherFile) {
            EXPECT_EQ(unrelated, ReadFile(other));
        }
        // The refusal leaves the document able to save: the next plain save appends.
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), target.c_str()));
        if (HavePdfsig()) {
            ExpectUpdateOfFixture(c.target == Target::Own ? own : other, true);
        }
    }
}

TEST(FolvaneApiSignedSave, ASignedFileOfObjectStreamsSignedWithClassicTablesTakesAnUpdate)
{
    // The file's objects are in object streams under a cross-reference stream; both signatures
    // were appended with classic tables. The update chains to them as to any section.
    const char fixture[] = "byrne-signed-objstm.pdf";
    TempDir dir;
    const std::string own = dir.File("signed.pdf");
    const std::string other = dir.File("copy.pdf");
    ASSERT_TRUE(WriteFile(own, ReadFile(CorpusFile(fixture))));
    DocPtr doc = OpenFile(own);
    ASSERT_TRUE(doc);
    ASSERT_EQ(1, FOLVANE_SetPageRotate(doc.get(), 0, FOLVANE_PAGE_ROTATE_90));
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), other.c_str()));
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), ""));
    if (HavePdfsig()) {
        ExpectUpdateOfFixture(other, true, fixture);
        ExpectUpdateOfFixture(own, true, fixture);
    }
}

TEST(FolvaneApiSignedSave, ASignedFileThatWasRepairedCannotBeSaved)
{
    // A cross-reference offset that points nowhere: the library rebuilds the table by
    // scanning, so its offsets no longer describe the file and no update can be chained.
    std::string broken = ReadFile(CorpusFile(kFixture));
    const size_t at = broken.rfind("startxref\n");
    ASSERT_NE(std::string::npos, at);
    const size_t digits = at + std::string("startxref\n").size();
    broken.replace(digits, broken.find('\n', digits) - digits, "12");
    TempDir dir;
    const std::string own = dir.File("signed.pdf");
    ASSERT_TRUE(WriteFile(own, broken));
    const std::set<std::string> before = Entries(dir);
    DocPtr doc = OpenFile(own);
    ASSERT_TRUE(doc) << "opens repaired";
    ASSERT_EQ(1, FOLVANE_SetPageRotate(doc.get(), 0, FOLVANE_PAGE_ROTATE_90));
    const std::string other = dir.File("copy.pdf");
    const std::function<int32_t()> saves[] = {
        [&] { return FOLVANE_SaveDoc(doc.get(), ""); },
        [&] { return FOLVANE_SaveDoc(doc.get(), other.c_str()); },
        [&] { return FOLVANE_SaveDocIncrementalUpdates(doc.get(), ""); },
        [&] { return FOLVANE_SaveDocIncrementalUpdates(doc.get(), other.c_str()); },
        [&] { return FOLVANE_SaveDocWithEncryption(doc.get(), other.c_str(), FOLVANE_ENCRYPT_KEEP, 0, nullptr, nullptr); },
    };
    for (const auto& save : saves)
        EXPECT_EQ(3, save());
    EXPECT_EQ(before, Entries(dir));
    EXPECT_EQ(broken, ReadFile(own));
}
