// The document's failure record: why an open, a save or a drawing failed, as the library and
// the system said it; saves that wrote leave no failure behind.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "render/RenderTestSupport.h"
#include "types/PdfDocStatus.h"

using folvane::PdfDocStatus;
using folvane::PdfDocument;
using Kind = folvane::PdfDocStatus::Kind;

namespace {

std::string Copy(const fzdoctest::TempDir& dir, const std::string& corpusName, size_t bytes = std::string::npos)
{
    const std::string path = dir.File(corpusName);
    EXPECT_TRUE(fzdoctest::WriteFile(path, fzdoctest::ReadFile(fzdoctest::CorpusFile(corpusName)).substr(0, bytes)));
    return path;
}

} // namespace

// A save into a folder the saver cannot write fails with io and the errno of the temporary
// file's creation, writes nothing, and the next save elsewhere clears the failure. As root the
// save runs in a child that drops to an unprivileged user first.
TEST(PdfDocStatusTest, SaveIntoReadOnlyFolderIsIoWithEacces)
{
    fzdoctest::TempDir dir;
    const std::string source = Copy(dir, "pic.pdf");
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(source.c_str(), 0644);
    const std::string locked = dir.File("locked");
    ASSERT_EQ(0, ::mkdir(locked.c_str(), 0555));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
    ASSERT_TRUE(doc);
    doc->InitPageList();

    auto saveLocked = [&]() -> int {
        PdfDocStatus status;
        const bool saved = doc->Save(locked + "/out.pdf", folvane::PdfSaveOptions(), &status);
        const PdfDocStatus kept = doc->GetStatus();
        if (saved || status.kind != Kind::Io || status.error != EACCES || kept.kind != Kind::Io ||
            kept.error != EACCES || status.operation.empty())
            return 1;
        return 0;
    };
    int outcome = 0;
    if (::geteuid() == 0) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            ::_exit(saveLocked());
        }
        int wstatus = 0;
        ASSERT_EQ(child, ::waitpid(child, &wstatus, 0));
        ASSERT_TRUE(WIFEXITED(wstatus));
        outcome = WEXITSTATUS(wstatus);
    } else {
        outcome = saveLocked();
    }
    EXPECT_EQ(0, outcome) << "1: not io/EACCES, 2: could not drop privileges";
    EXPECT_EQ(-1, fzdoctest::FileSize(locked + "/out.pdf"));

    PdfDocStatus status;
    ASSERT_TRUE(doc->Save(dir.File("fine.pdf"), folvane::PdfSaveOptions(), &status));
    EXPECT_FALSE(status.Failed());
    EXPECT_FALSE(doc->GetStatus().Failed());
}

// A file cut short: cut before its first object it does not open, and the record holds the
// library's message with the kind damaged; a missing file is io with the system's errno.
TEST(PdfDocStatusTest, TruncatedFileIsDamagedWithTheLibraryMessage)
{
    fzdoctest::TempDir dir;
    const std::string cut = Copy(dir, "pic.pdf", 20);
    PdfDocStatus status;
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(cut, &status));
    EXPECT_FALSE(doc);
    EXPECT_EQ(Kind::Damaged, status.kind) << PdfDocStatus::NameOf(status.kind);
    EXPECT_EQ("open", status.operation);
    EXPECT_EQ("no objects found", status.message);
    EXPECT_NE(0, status.libraryCode);
    EXPECT_FALSE(status.warnings.empty()) << "the repair the library tried";

    PdfDocStatus missing;
    EXPECT_FALSE(PdfDocument::OpenFile(dir.File("gone.pdf"), &missing));
    EXPECT_EQ(Kind::Io, missing.kind) << PdfDocStatus::NameOf(missing.kind) << " " << missing.message;
    EXPECT_EQ(ENOENT, missing.error);

    const std::string bytes = fzdoctest::ReadFile(cut);
    PdfDocStatus memory;
    EXPECT_FALSE(PdfDocument::OpenMemory(bytes.data(), bytes.size(), &memory));
    EXPECT_EQ(Kind::Damaged, memory.kind);
    EXPECT_EQ("no objects found", memory.message);
}

// A signed file saved with an encryption of its own would lose its signatures: refused, with
// nothing written, and the record says so.
TEST(PdfDocStatusTest, SignedFileWithNewEncryptionIsRefusedRewritesSignatures)
{
    fzdoctest::TempDir dir;
    const std::string source = Copy(dir, "byrne-signed.pdf");
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    folvane::PdfSaveOptions options;
    options.encryptionMethod = 4;
    std::strcpy(options.userPassword, "user");
    std::strcpy(options.ownerPassword, "owner");
    PdfDocStatus status;
    EXPECT_FALSE(doc->Save(dir.File("encrypted.pdf"), options, &status));
    EXPECT_EQ(Kind::RefusedRewritesSignatures, status.kind) << PdfDocStatus::NameOf(status.kind);
    EXPECT_EQ(Kind::RefusedRewritesSignatures, doc->GetStatus().kind);
    EXPECT_EQ(-1, fzdoctest::FileSize(dir.File("encrypted.pdf")));
}

// A drawing the caller stopped still gives its bitmap; the record says it was stopped. One that
// ran to its end records nothing.
TEST(PdfDocStatusTest, StoppedRenderIsStopped)
{
    rendertest::RenderDoc doc("10 10 50 50 re f 60 60 20 20 re f");
    ASSERT_TRUE(doc.Page());
    int result = 0;
    doc.Render(folvane::PdfIntRect{0, 0, 200, 200}, nullptr, nullptr, &result);
    EXPECT_EQ(1, result);
    EXPECT_FALSE(doc.Doc()->GetStatus().Failed());

    const int32_t stop = 1;
    doc.Render(folvane::PdfIntRect{0, 0, 200, 200}, &stop, nullptr, &result);
    EXPECT_EQ(1, result);
    const PdfDocStatus status = doc.Doc()->GetStatus();
    EXPECT_EQ(Kind::Stopped, status.kind) << PdfDocStatus::NameOf(status.kind);
    EXPECT_EQ("render", status.operation);
}
