// Saves that follow one another onto the same file: a full save (with or without a password)
// and then an incremental save. The second save must build on what the first one put on disk,
// never bring back the bytes the document was opened from. Checked with qpdf and poppler.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"

using fzdoctest::ReadFile;
using fzdoctest::TempDir;

namespace {

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

// Only in the bytes the document is opened from: a full save writes objects, not comments.
const char kOriginalMark[] = "%ORIGINAL-BYTES-ONLY";

std::string TextStream(const std::string& text)
{
    const std::string data = "BT /F1 24 Tf 40 150 Td (" + text + ") Tj ET";
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Two pages with one line of text each.
std::string TwoPagePdf()
{
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] "
                             "/Resources << /Font << /F1 4 0 R >> >> /Contents ";
    return fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
        page + "5 0 R >>",
        std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n") + kOriginalMark,
        TextStream("Hello one"),
        page + "7 0 R >>",
        TextStream("Hello two"),
    });
}

folvane::PdfDocument* Doc(const DocPtr& doc)
{
    return reinterpret_cast<folvane::PdfDocument*>(doc.get());
}

// The program's arguments with the password options (none for an empty password) after its name.
std::vector<std::string> WithPassword(std::vector<std::string> argv, const std::vector<std::string>& options,
                                      const std::string& password)
{
    if (!password.empty())
        argv.insert(argv.begin() + 1, options.begin(), options.end());
    return argv;
}

// The rotation pdfinfo gives a page (its "Page    N rot:" line); -1 when absent.
int PopplerRotation(const std::string& info, int page)
{
    char key[32];
    std::snprintf(key, sizeof key, "Page %4d rot:", page);
    const size_t at = info.find(key);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(key));
}

// What independent readers see in a saved file: it checks, its encryption is the expected one,
// both pages keep their text, the rotations of both edits are there, and the bytes the
// document was opened from did not come back.
void ExpectSaved(const std::string& path, const std::string& password, bool encrypted)
{
    SCOPED_TRACE(path);
    fzdoctest::RunResult check = fzdoctest::Run(WithPassword({"qpdf", "--check", path}, {"--password=" + password}, password));
    EXPECT_EQ(0, check.status) << check.output;
    const std::string shown =
        fzdoctest::Run(WithPassword({"qpdf", "--show-encryption", path}, {"--password=" + password}, password)).output;
    if (encrypted) {
        EXPECT_NE(std::string::npos, shown.find("R = 6")) << shown; // AES-256
        EXPECT_EQ(0, fzdoctest::Run({"qpdf", "--requires-password", path}).status);
    } else {
        EXPECT_NE(std::string::npos, shown.find("File is not encrypted")) << shown;
    }
    const std::string text =
        fzdoctest::Run(WithPassword({"pdftotext", path, "-"}, {"-upw", password}, password)).output;
    EXPECT_NE(std::string::npos, text.find("Hello one")) << text;
    EXPECT_NE(std::string::npos, text.find("Hello two")) << text;
    const std::string info =
        fzdoctest::Run(WithPassword({"pdfinfo", "-f", "1", "-l", "2", path}, {"-upw", password}, password)).output;
    EXPECT_EQ(90, PopplerRotation(info, 1)) << info;
    EXPECT_EQ(180, PopplerRotation(info, 2)) << info;
    EXPECT_EQ(std::string::npos, ReadFile(path).find(kOriginalMark));

    int32_t status = -1;
    DocPtr back(FOLVANE_LoadFile(path.c_str(), password.empty() ? nullptr : password.c_str(), &status));
    ASSERT_TRUE(back);
    EXPECT_EQ(0, status);
    EXPECT_EQ(2, FOLVANE_GetPageCount(back.get()));
    if (encrypted) {
        EXPECT_EQ(nullptr, FOLVANE_LoadFile(path.c_str(), nullptr, &status));
        EXPECT_EQ(100, status);
    }
}

} // namespace

// The three sequences: a full save onto the document's own file with a password, the same
// without one, and a save-as with a password; each followed by an incremental save onto the
// file the full save wrote.
TEST(FolvaneApiSaveSequence, IncrementalAfterFullSaveKeepsWhatTheFullSaveWrote)
{
    struct Sequence {
        const char* name;
        bool saveAs;
        bool encrypt;
    } sequences[] = {
        {"encrypted onto its own file", false, true},
        {"plain onto its own file", false, false},
        {"encrypted save-as", true, true},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        const std::string own = dir.File("own.pdf");
        const std::string original = TwoPagePdf();
        ASSERT_TRUE(fzdoctest::WriteFile(own, original));
        const std::string target = s.saveAs ? dir.File("copy.pdf") : own;
        const char* path = s.saveAs ? target.c_str() : "";

        DocPtr doc(FOLVANE_LoadFile(own.c_str(), nullptr, nullptr));
        ASSERT_TRUE(doc);
        ASSERT_TRUE(Doc(doc)->SetPageRotate(0, 90));
        if (s.encrypt)
            ASSERT_EQ(0, FOLVANE_SaveDocWithEncryption(doc.get(), path, FOLVANE_ENCRYPT_AES_256, 0xF3C, "owner",
                                                       "user"));
        else
            ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), path));
        EXPECT_EQ(std::string::npos, ReadFile(target).find(kOriginalMark));

        ASSERT_TRUE(Doc(doc)->SetPageRotate(1, 180));
        ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), path));
        ExpectSaved(target, s.encrypt ? "user" : "", s.encrypt);

        // Once more: a later update onto that file keeps it as it is too.
        ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), path));
        ExpectSaved(target, s.encrypt ? "user" : "", s.encrypt);
        // A save that keeps the present encryption keeps the one the user set on that file.
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), path));
        ExpectSaved(target, s.encrypt ? "user" : "", s.encrypt);

        if (s.saveAs) {
            // The file the document reads is untouched, and an update of it still appends.
            EXPECT_EQ(original, ReadFile(own));
            ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), ""));
            const std::string grown = ReadFile(own);
            EXPECT_GT(grown.size(), original.size());
            EXPECT_EQ(original, grown.substr(0, original.size()));
            EXPECT_TRUE(fzdoctest::QpdfChecks(own));
        }
    }
}

// The save-as target is replaced by someone else after the save: it is no longer the file
// this document wrote, nor the one it reads, so an update onto it is a full save of the
// document, without the encryption of the file that was replaced, and never the bytes the
// document was opened from plus an update. Also when that file holds exactly those bytes.
TEST(FolvaneApiSaveSequence, ReplacedTargetIsNotTakenForTheSavedFile)
{
    const struct {
        const char* name;
        bool sameBytes;
    } cases[] = {{"another program's file", false}, {"a copy of the file the document reads", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string own = dir.File("own.pdf");
        const std::string original = TwoPagePdf();
        ASSERT_TRUE(fzdoctest::WriteFile(own, original));
        const std::string copy = dir.File("copy.pdf");
        DocPtr doc(FOLVANE_LoadFile(own.c_str(), nullptr, nullptr));
        ASSERT_TRUE(doc);
        ASSERT_TRUE(Doc(doc)->SetPageRotate(0, 90));
        ASSERT_EQ(0, FOLVANE_SaveDocWithEncryption(doc.get(), copy.c_str(), FOLVANE_ENCRYPT_AES_256, 0, "o", "u"));
        // Another program writes its own file there (a new file, as an atomic save makes).
        std::string other = original;
        other.replace(other.find("Hello two"), 9, "Other two");
        ASSERT_EQ(0, unlink(copy.c_str()));
        ASSERT_TRUE(fzdoctest::WriteFile(copy, c.sameBytes ? original : other));
        ASSERT_TRUE(Doc(doc)->SetPageRotate(1, 180));
        ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), copy.c_str()));
        const std::string written = ReadFile(copy);
        EXPECT_NE(original, written.substr(0, original.size()));
        EXPECT_EQ(std::string::npos, written.find("Other two"));
        ExpectSaved(copy, "", false);
    }
}

// A memory document saved to a file can then be updated there: the update is a full save.
TEST(FolvaneApiSaveSequence, MemoryDocumentUpdatesTheFileItSaved)
{
    TempDir dir;
    const std::string bytes = TwoPagePdf();
    DocPtr doc(FOLVANE_LoadMem(bytes.data(), static_cast<int32_t>(bytes.size()), nullptr, nullptr));
    ASSERT_TRUE(doc);
    const std::string out = dir.File("out.pdf");
    ASSERT_TRUE(Doc(doc)->SetPageRotate(0, 90));
    ASSERT_EQ(0, FOLVANE_SaveDocWithEncryption(doc.get(), out.c_str(), FOLVANE_ENCRYPT_AES_256, 0, "owner", "user"));
    ASSERT_TRUE(Doc(doc)->SetPageRotate(1, 180));
    ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), out.c_str()));
    ExpectSaved(out, "user", true);
}

namespace {

struct Method {
    const char* name;
    FOLVANE_ENCRYPT method;
    const char* revision; // as qpdf --show-encryption prints it
};

const Method kMethods[] = {
    {"AES-256", FOLVANE_ENCRYPT_AES_256, "R = 6"},
    {"AES-128", FOLVANE_ENCRYPT_AES_128, "R = 4"},
    {"RC4-128", FOLVANE_ENCRYPT_RC4_128, "R = 3"},
    {"RC4-40", FOLVANE_ENCRYPT_RC4_40, "R = 2"},
};

// A TeX file with cross-reference streams and one with a classic table.
const char* const kFixtures[] = {"pgfplotsexample-context.pdf", "makeindex.pdf"};

// The words poppler finds, sorted: a turned page changes their order, not the words.
std::vector<std::string> PopplerWords(const std::string& path, const std::string& password)
{
    std::istringstream text(
        fzdoctest::Run(WithPassword({"pdftotext", path, "-"}, {"-upw", password}, password)).output);
    std::vector<std::string> words;
    for (std::string word; text >> word;)
        words.push_back(word);
    std::sort(words.begin(), words.end());
    return words;
}

// An independent reader's view of a saved file: it checks, has the expected encryption (none
// when revision is null) and shows the text the fixture shows.
void ExpectReadable(const std::string& path, const std::string& password, const char* revision,
                    const std::vector<std::string>& words)
{
    SCOPED_TRACE(path);
    fzdoctest::RunResult check =
        fzdoctest::Run(WithPassword({"qpdf", "--check", path}, {"--password=" + password}, password));
    EXPECT_EQ(0, check.status) << check.output;
    const std::string shown =
        fzdoctest::Run(WithPassword({"qpdf", "--show-encryption", path}, {"--password=" + password}, password))
            .output;
    if (revision)
        EXPECT_NE(std::string::npos, shown.find(revision)) << shown;
    else
        EXPECT_NE(std::string::npos, shown.find("File is not encrypted")) << shown;
    EXPECT_EQ(words, PopplerWords(path, password));
}

} // namespace

// An encrypted save leaves the open document as it was: later plain saves, save-as and updates
// of its own file write no Encrypt entry over plain streams, on both kinds of cross-reference.
TEST(FolvaneApiSaveSequence, EncryptedSaveLeavesLaterSavesPlain)
{
    for (const char* fixture : kFixtures) {
        for (const Method& m : kMethods) {
            SCOPED_TRACE(std::string(fixture) + " " + m.name);
            TempDir dir;
            const std::string own = dir.File("own.pdf");
            ASSERT_TRUE(fzdoctest::WriteFile(own, ReadFile(fzdoctest::CorpusFile(fixture))));
            const std::vector<std::string> text = PopplerWords(own, "");
            ASSERT_GT(text.size(), 10u);

            DocPtr doc(FOLVANE_LoadFile(own.c_str(), nullptr, nullptr));
            ASSERT_TRUE(doc);
            const std::string locked = dir.File("locked.pdf");
            ASSERT_EQ(0, FOLVANE_SaveDocWithEncryption(doc.get(), locked.c_str(), m.method, 0xF3C, "owner", "user"));
            ExpectReadable(locked, "user", m.revision, text);

            const std::string plain = dir.File("plain.pdf");
            ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), plain.c_str()));
            ExpectReadable(plain, "", nullptr, text);

            ASSERT_TRUE(Doc(doc)->SetPageRotate(0, 90));
            ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), ""));
            ExpectReadable(own, "", nullptr, text);

            // The same after an encrypted save onto the open file itself.
            ASSERT_EQ(0, FOLVANE_SaveDocWithEncryption(doc.get(), "", m.method, 0xF3C, "owner", "user"));
            ExpectReadable(own, "user", m.revision, text);
            const std::string after = dir.File("after.pdf");
            ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), after.c_str()));
            ExpectReadable(after, "", nullptr, text);
            // An update of the file the encrypted save wrote stays encrypted as it was.
            ASSERT_TRUE(Doc(doc)->SetPageRotate(0, 180));
            ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), ""));
            ExpectReadable(own, "user", m.revision, text);
        }
    }
}

// After an encrypted save, the file it wrote is touched or replaced by an identical copy: it
// still holds what that save wrote, so an update writes it in full again, encrypted as it was,
// and never puts the bytes the document was opened from back. Both kinds of cross-reference.
TEST(FolvaneApiSaveSequence, TouchedOrCopiedSavedFileStaysEncrypted)
{
    enum class Change { Touch, IdenticalCopy };
    const struct {
        const char* name;
        bool saveAs;
        Change change;
    } cases[] = {
        {"own file, touched", false, Change::Touch},
        {"own file, identical copy", false, Change::IdenticalCopy},
        {"save-as, touched", true, Change::Touch},
        {"save-as, identical copy", true, Change::IdenticalCopy},
    };
    for (const char* fixture : kFixtures) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(fixture) + ", " + c.name);
            TempDir dir;
            const std::string own = dir.File("own.pdf");
            const std::string original = ReadFile(fzdoctest::CorpusFile(fixture));
            ASSERT_TRUE(fzdoctest::WriteFile(own, original));
            const std::vector<std::string> words = PopplerWords(own, "");
            const std::string target = c.saveAs ? dir.File("copy.pdf") : own;
            const char* path = c.saveAs ? target.c_str() : "";
            DocPtr doc(FOLVANE_LoadFile(own.c_str(), nullptr, nullptr));
            ASSERT_TRUE(doc);
            ASSERT_TRUE(Doc(doc)->SetPageRotate(0, 90));
            ASSERT_EQ(0, FOLVANE_SaveDocWithEncryption(doc.get(), path, FOLVANE_ENCRYPT_AES_256, 0, "owner", "user"));
            const std::string saved = ReadFile(target);
            if (c.change == Change::Touch) {
                const struct timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
                ASSERT_EQ(0, utimensat(AT_FDCWD, target.c_str(), times, 0));
            } else {
                const std::string copy = dir.File("identical.tmp");
                ASSERT_TRUE(fzdoctest::WriteFile(copy, saved));
                ASSERT_EQ(0, rename(copy.c_str(), target.c_str()));
            }
            ASSERT_TRUE(Doc(doc)->SetPageRotate(0, 180));
            ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), path));
            ExpectReadable(target, "user", "R = 6", words);
            EXPECT_EQ(0, fzdoctest::Run({"qpdf", "--requires-password", target}).status);
            EXPECT_NE(original, ReadFile(target).substr(0, original.size()));
            const std::string info = fzdoctest::Run({"pdfinfo", "-upw", "user", "-f", "1", "-l", "1", target}).output;
            EXPECT_EQ(180, PopplerRotation(info, 1)) << info;
        }
    }
}

// The file the document reads is touched: it still holds the bytes the document reads, so an
// update is appended to them (a full save would break the signatures such files carry).
TEST(FolvaneApiSaveSequence, TouchedOwnFileIsUpdatedInPlace)
{
    for (const char* fixture : kFixtures) {
        SCOPED_TRACE(fixture);
        TempDir dir;
        const std::string own = dir.File("own.pdf");
        const std::string original = ReadFile(fzdoctest::CorpusFile(fixture));
        ASSERT_TRUE(fzdoctest::WriteFile(own, original));
        const std::vector<std::string> words = PopplerWords(own, "");
        DocPtr doc(FOLVANE_LoadFile(own.c_str(), nullptr, nullptr));
        ASSERT_TRUE(doc);
        const struct timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, own.c_str(), times, 0));
        for (int turn : {90, 180}) {
            ASSERT_TRUE(Doc(doc)->SetPageRotate(0, turn));
            ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), ""));
            const std::string written = ReadFile(own);
            EXPECT_EQ(original, written.substr(0, original.size()));
            ExpectReadable(own, "", nullptr, words);
            const std::string info = fzdoctest::Run({"pdfinfo", "-f", "1", "-l", "1", own}).output;
            EXPECT_EQ(turn, PopplerRotation(info, 1)) << info;
        }
    }
}
