#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ZoneScope.h"
#include "os/PdfPlatformDir.h"
#include "os/PdfPlatformFile.h"
#include "os/PdfPlatformFilePosix.h"

using folvane::PdfFileInfo;
using folvane::PdfPlatformDir;
using folvane::PdfPlatformFile;
using folvane::PdfPlatformFilePosix;
using fzdoctest::TempDir;
using fzdoctest::ZoneScope;

namespace {

std::unique_ptr<PdfPlatformFile> NewFile()
{
    return std::unique_ptr<PdfPlatformFile>(PdfPlatformFile::Create());
}

} // namespace

TEST(PdfPlatformFileTest, OpenModesAndSecondOpen)
{
    TempDir dir;
    const std::string a = dir.File("a.bin");
    const std::string b = dir.File("b.bin");
    auto file = NewFile();

    // Missing file: read-write on an existing file fails, so does read-only.
    EXPECT_FALSE(file->Open(a, 0));
    EXPECT_FALSE(file->Open(a, PdfPlatformFile::kReadOnly));
    // Created exclusively with rw-r--r--.
    ASSERT_TRUE(file->Open(a, PdfPlatformFile::kCreateExclusive));
    struct stat st;
    ASSERT_EQ(0, stat(a.c_str(), &st));
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(0644u & ~mask, st.st_mode & 0777);

    ASSERT_EQ(5u, file->Write("hello", 5));
    // A second Open while a file is open fails and keeps the first file.
    ASSERT_TRUE(fzdoctest::WriteFile(b, "other"));
    EXPECT_FALSE(file->Open(b, PdfPlatformFile::kReadOnly));
    EXPECT_EQ(5, file->GetSize());
    EXPECT_EQ(0, file->Close());
    EXPECT_EQ(-1, file->Close());

    // Create-exclusive on an existing file fails; the object can then open another path.
    EXPECT_FALSE(file->Open(a, PdfPlatformFile::kCreateExclusive));
    ASSERT_TRUE(file->Open(b, PdfPlatformFile::kReadOnly));
    EXPECT_EQ(5, file->GetSize());
    EXPECT_EQ(0u, file->Write("x", 1)); // read-only
    char buf[8] = {};
    EXPECT_EQ(5u, file->Read(buf, sizeof buf));
    EXPECT_EQ("other", std::string(buf, 5));
}

TEST(PdfPlatformFileTest, OperationsWithoutOpenFileAreNeutral)
{
    auto file = NewFile();
    char buf[4];
    PdfFileInfo info;
    EXPECT_EQ(-1, file->Tell());
    EXPECT_EQ(-1, file->Seek(0));
    EXPECT_EQ(0, file->GetSize());
    EXPECT_EQ(0u, file->Read(buf, 4));
    EXPECT_EQ(0u, file->Write("abcd", 4));
    EXPECT_EQ(0u, file->ReadAt(buf, 4, 0));
    EXPECT_EQ(0u, file->WriteAt("abcd", 4, 0));
    EXPECT_FALSE(file->Flush());
    EXPECT_EQ(0, file->GetFileInfo(&info));
    EXPECT_EQ(-1, file->Close());
}

TEST(PdfPlatformFileTest, PositionedReadsAndWrites)
{
    TempDir dir;
    const std::string path = dir.File("data.bin");
    auto file = NewFile();
    ASSERT_TRUE(file->Open(path, PdfPlatformFile::kCreateExclusive));
    ASSERT_EQ(10u, file->Write("0123456789", 10));
    EXPECT_EQ(10, file->Tell());

    char buf[16] = {};
    EXPECT_EQ(4u, file->ReadAt(buf, 4, 3));
    EXPECT_EQ("3456", std::string(buf, 4));
    EXPECT_EQ(7, file->Tell()); // ReadAt moves the offset
    // At the size: nothing is read; a read crossing the end is short.
    EXPECT_EQ(0u, file->ReadAt(buf, 4, 10));
    EXPECT_EQ(2u, file->ReadAt(buf, 4, 8));
    // Writing past the end extends the file.
    EXPECT_EQ(2u, file->WriteAt("XY", 2, 12));
    EXPECT_EQ(14, file->GetSize());
    EXPECT_TRUE(file->Flush());
    file->Close();
    std::string bytes = fzdoctest::ReadFile(path);
    ASSERT_EQ(14u, bytes.size());
    EXPECT_EQ(std::string("0123456789\0\0XY", 14), bytes);
}

TEST(PdfPlatformFileTest, FileInfoNameSizeAndDatesWithRealZone)
{
    TempDir dir;
    const std::string path = dir.File("report.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, "12345"));
    // A known modification time, seen from a zone east and one west of UTC.
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = 1706745541; // 2024-01-31 23:59:01 UTC
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));

    struct Case {
        const char* zone;
        const char* text;
        int day, hour, kind, zoneHours, zoneMinutes;
    };
    const Case cases[] = {
        {"UTC0", "D:20240131235901+00'00'", 31, 23, 1, 0, 0},
        {"IST-5:30", "D:20240201052901+05'30'", 1, 5, 1, 5, 30},
        {"EST5", "D:20240131185901-05'00'", 31, 18, 2, 5, 0},
    };
    for (const Case& c : cases) {
        ZoneScope zone(c.zone);
        auto file = NewFile();
        ASSERT_TRUE(file->Open(path, PdfPlatformFile::kReadOnly));
        PdfFileInfo info;
        ASSERT_EQ(1, file->GetFileInfo(&info));
        EXPECT_EQ("report.pdf", info.name);
        EXPECT_EQ(5, info.size);
        EXPECT_EQ(c.text, info.modified.GetText()) << c.zone;
        EXPECT_EQ(2024, info.modified.GetYear());
        EXPECT_EQ(c.day, info.modified.GetDay());
        EXPECT_EQ(c.hour, info.modified.GetHour());
        EXPECT_EQ(c.kind, info.modified.GetZoneKind());
        EXPECT_EQ(c.zoneHours, info.modified.GetZoneHours());
        EXPECT_EQ(c.zoneMinutes, info.modified.GetZoneMinutes());
        EXPECT_FALSE(info.created.GetText().empty());
        EXPECT_TRUE(info.checksum.empty());
        EXPECT_EQ(0, file->GetFileInfo(nullptr));
    }
}

// A bare name is opened in the working directory, and is the file's name.
TEST(PdfPlatformFileTest, FileInfoOfABareNameIsTheName)
{
    TempDir dir;
    ASSERT_TRUE(fzdoctest::WriteFile(dir.File("plain.txt"), "x"));
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, chdir(dir.Path().c_str()));
    auto file = NewFile();
    bool opened = file->Open("plain.txt", PdfPlatformFile::kReadOnly);
    PdfFileInfo info;
    info.name = "stale";
    int got = opened ? file->GetFileInfo(&info) : 0;
    file->Close();
    ASSERT_EQ(0, chdir(cwd));
    ASSERT_TRUE(opened);
    EXPECT_EQ(1, got);
    EXPECT_EQ("plain.txt", info.name);
    EXPECT_EQ(1, info.size);
    EXPECT_TRUE(info.regular);
}

TEST(PdfPlatformFileTest, CopyFileCopiesAndNeverClobbers)
{
    TempDir dir;
    const std::string source = dir.File("source.bin");
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    ASSERT_TRUE(fzdoctest::WriteFile(source, bytes));
    auto file = NewFile();

    // More than one chunk, and exact.
    EXPECT_TRUE(file->CopyFile(source, dir.File("copy.bin")));
    EXPECT_EQ(bytes, fzdoctest::ReadFile(dir.File("copy.bin")));

    // An existing destination is left as it was.
    ASSERT_TRUE(fzdoctest::WriteFile(dir.File("existing.bin"), "keep me"));
    EXPECT_FALSE(file->CopyFile(source, dir.File("existing.bin")));
    EXPECT_EQ("keep me", fzdoctest::ReadFile(dir.File("existing.bin")));

    // A missing source creates nothing.
    EXPECT_FALSE(file->CopyFile(dir.File("missing.bin"), dir.File("never.bin")));
    EXPECT_EQ(-1, fzdoctest::FileSize(dir.File("never.bin")));
}

TEST(PdfPlatformFileTest, FailedCopyLeavesNoPartialDestination)
{
    TempDir dir;
    // A directory opens for reading but cannot be read: the copy fails after the destination
    // was created, and that destination must go again.
    const std::string sourceDir = dir.File("folder");
    ASSERT_EQ(0, mkdir(sourceDir.c_str(), 0755));
    auto file = NewFile();
    EXPECT_FALSE(file->CopyFile(sourceDir, dir.File("partial.bin")));
    EXPECT_EQ(-1, fzdoctest::FileSize(dir.File("partial.bin")));

    // A destination that cannot take all the bytes (a file size limit) is removed as well.
    const std::string source = dir.File("s.bin");
    ASSERT_TRUE(fzdoctest::WriteFile(source, std::string(20000, 'a')));
    struct rlimit old;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    struct rlimit small = old;
    small.rlim_cur = 8192;
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const bool copied = file->CopyFile(source, dir.File("limited.bin"));
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(copied);
    EXPECT_EQ(-1, fzdoctest::FileSize(dir.File("limited.bin")));
}

namespace {

// The names of a folder in the order the folder itself gives them, without "." and "..".
std::vector<std::string> ReadOrder(const std::string& path)
{
    std::vector<std::string> names;
    DIR* stream = opendir(path.c_str());
    if (!stream)
        return names;
    while (const dirent* entry = readdir(stream))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    closedir(stream);
    return names;
}

} // namespace

TEST(PdfPlatformDirTest, ListsEntriesAndSkipsWhatCannotBeExamined)
{
    TempDir dir;
    const std::string fonts = dir.File("fonts");
    ASSERT_EQ(0, mkdir(fonts.c_str(), 0755));
    ASSERT_TRUE(fzdoctest::WriteFile(fonts + "/a.ttf", "a"));
    ASSERT_TRUE(fzdoctest::WriteFile(fonts + "/b.otf", "b"));
    ASSERT_TRUE(fzdoctest::WriteFile(fonts + "/c.ttf", "c"));
    ASSERT_EQ(0, mkdir((fonts + "/sub").c_str(), 0755));
    ASSERT_EQ(0, symlink((fonts + "/sub").c_str(), (fonts + "/sublink").c_str()));
    const std::vector<std::string> real = {"a.ttf", "b.otf", "c.ttf", "sub", "sublink"};
    const auto isReal = [&real](const std::string& name) {
        return std::find(real.begin(), real.end(), name) != real.end();
    };

    // A listing that ends at a dangling link looks complete when that link is read last:
    // add dangling links until the folder's own order has a real entry after one of them.
    bool realAfterDangling = false;
    for (int i = 0; i < 32 && !realAfterDangling; ++i) {
        const std::string link = fonts + "/broken" + std::to_string(i) + ".ttf";
        ASSERT_EQ(0, symlink((fonts + "/gone.ttf").c_str(), link.c_str()));
        bool danglingSeen = false;
        for (const std::string& name : ReadOrder(fonts)) {
            danglingSeen = danglingSeen || !isReal(name);
            realAfterDangling = realAfterDangling || (danglingSeen && isReal(name));
        }
    }
    ASSERT_TRUE(realAfterDangling);
    std::vector<std::string> expected;
    for (const std::string& name : ReadOrder(fonts))
        if (isReal(name))
            expected.push_back(name);

    std::unique_ptr<PdfPlatformDir> listing(PdfPlatformDir::Create(fonts));
    ASSERT_NE(nullptr, listing);
    std::vector<std::string> listed, dirs;
    std::string name;
    bool isDir = false;
    while (listing->NextEntry(name, isDir)) {
        listed.push_back(name);
        if (isDir)
            dirs.push_back(name);
    }
    // Every entry but the dangling links, in the folder's order; "." and ".." are not entries.
    EXPECT_EQ(expected, listed);
    std::sort(dirs.begin(), dirs.end());
    EXPECT_EQ((std::vector<std::string>{"sub", "sublink"}), dirs);
    EXPECT_FALSE(listing->NextEntry(name, isDir));
}

TEST(PdfPlatformDirTest, EmptyAndMissingDirectories)
{
    TempDir dir;
    EXPECT_EQ(nullptr, PdfPlatformDir::Create(dir.File("missing")));
    std::unique_ptr<PdfPlatformDir> listing(PdfPlatformDir::Create(dir.Path()));
    ASSERT_NE(nullptr, listing);
    std::string name;
    bool isDir = false;
    EXPECT_FALSE(listing->NextEntry(name, isDir));
}
