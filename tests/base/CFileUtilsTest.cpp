/*
 * Pins the behaviour of the file helpers, from text formatting and name rules to copying, deleting
 * and hashing real files. The TEST_F cases work in a temporary folder of their own, so they can
 * compare its whole listing and notice any stray entry. Many checks concern what must not happen:
 * a link's target loses nothing, a refused copy leaves the destination alone, and a rejected path
 * creates no file. Pipes, hard links and permission bits come from POSIX calls, and where the
 * super-user would see other results the check is skipped for it.
 */
#include "CFileUtils.h"

#include "TestSandbox.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

using TRBase::CFileUtils;
using namespace trbase_test;

namespace {

// Gives each test a fresh folder, which is removed with its contents when the fixture is
// destroyed.
class CFileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
    // The name is appended as it stands, so path("./a.pdf") keeps its dot and serves as a second
    // spelling of the same file.
    QString path(const QString& name) const { return mDir.path() + QLatin1Char('/') + name; }

    QTemporaryDir mDir;
};

} // namespace

TEST(CFileUtils, FormatFileSize)
{
    // The unit changes at exact powers of 1024, and from KB upwards two decimals are shown: 1536 /
    // 1024 = 1.50 KB. One byte below a megabyte is still KB and rounds to 1024.00. TB is the last
    // unit, so larger sizes just grow in number, and a negative size is printed as bytes.
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {335, "335 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {5LL * 1024 * 1024 * 1024, "5.00 GB"},
        {1024LL * 1024 * 1024 * 1024, "1.00 TB"},
        {2048LL * 1024 * 1024 * 1024 * 1024, "2048.00 TB"},
        {-5, "-5 B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileUtils::FormatFileSize(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST(CFileUtils, CheckFileNameValid)
{
    for (const char* bad : {"a:b", "a/b", "a\\b", "what?", "star*", "q\"uote", "<x>", "a|b"})
        EXPECT_FALSE(CFileUtils::CheckFileNameValid(QString::fromLatin1(bad))) << bad;
    // An empty name passes, so callers that need a name must check for that themselves. The last
    // entry holds the UTF-8 bytes of a non-ASCII character, hence fromUtf8().
    for (const char* good : {"", "my file.pdf", "report (1).pdf", "\xe6\x96\x87.pdf"})
        EXPECT_TRUE(CFileUtils::CheckFileNameValid(QString::fromUtf8(good))) << good;
}

TEST(CFileUtils, CheckFilePathValid)
{
    // The rule is about drive paths: an absolute POSIX path fails, "C:" alone fails and "C:\"
    // passes. Both kinds of slash may be mixed, but a second colon fails. "ab:" passes, so the
    // part before the colon is not held to one letter.
    const struct {
        const char* path;
        bool valid;
    } cases[] = {
        {"/home/user/a.pdf", false}, {"C:", false},       {"C:\\", true},
        {"C:\\dir/sub\\a.pdf", true}, {"C:\\a:b", false}, {"D:/x?y", false},
        {"D:/x<y>", false},           {"", false},        {"ab:", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileUtils::CheckFilePathValid(QString::fromLatin1(c.path)), c.valid) << c.path;
}

TEST(CFileUtils, FormatOpenTimeShowsTimeForTodayAndDateOtherwise)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Early in the day "an hour ago" may be yesterday: take a time that is surely today.
    const QDateTime today(now.date(), QTime(0, 0, 5));
    // Five seconds after midnight belongs to today at whatever hour the test runs, except when
    // midnight passes during the test itself.
    EXPECT_EQ(CFileUtils::FormatOpenTime(today.toSecsSinceEpoch()), QStringLiteral("00:00:05"));
    const QDateTime earlier(now.date().addDays(-3), QTime(15, 4, 5));
    // The expected text comes from the C locale, so the date must not change with the language
    // settings of the machine.
    EXPECT_EQ(CFileUtils::FormatOpenTime(earlier.toSecsSinceEpoch()), QLocale::c().toString(earlier.date(), QStringLiteral("MM/dd/yyyy")));
    // A later day is shown as a date too; only the current day is shown as a time.
    const QDateTime tomorrow(now.date().addDays(1), QTime(9, 0));
    EXPECT_EQ(CFileUtils::FormatOpenTime(tomorrow.toSecsSinceEpoch()), QLocale::c().toString(tomorrow.date(), QStringLiteral("MM/dd/yyyy")));
    // Milliseconds read as seconds land far in the future: a date, not a time.
    const QString ms = CFileUtils::FormatOpenTime(now.toMSecsSinceEpoch());
    // A present-day value in milliseconds, about 1.7e12, read as seconds lies some 54,000 years
    // ahead. The year then has more than four digits, so only the shape of the text is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d+$")).match(ms).hasMatch()) << ms.toStdString();
}

TEST(CFileUtils, CombinePath)
{
    EXPECT_EQ(CFileUtils::CombinePath(QStringLiteral("/a/b"), QStringLiteral("c.pdf")), QStringLiteral("/a/b/c.pdf"));
    // A slash already at the end of the folder is not doubled.
    EXPECT_EQ(CFileUtils::CombinePath(QStringLiteral("/a/b/"), QStringLiteral("c.pdf")), QStringLiteral("/a/b/c.pdf"));
    // An absolute second path wins, and the folder is dropped.
    EXPECT_EQ(CFileUtils::CombinePath(QStringLiteral("/a/b"), QStringLiteral("/x/c.pdf")), QStringLiteral("/x/c.pdf"));
}

TEST(CFileUtils, EncryptDecryptIsItsOwnInverse)
{
    // The length is given because the data holds a zero byte; without it the array would end after
    // "plain ".
    const QByteArray data("plain \0 bytes \xff", 15);
    const char key = 0x5a;
    const QByteArray once = CFileUtils::getEncryptDecryptByte(data, key);
    EXPECT_NE(once, data);
    EXPECT_EQ(once.size(), data.size());
    // Applying the same key twice restores the data, as with XOR: 0x70 becomes 0x2a under 0x5a and
    // then 0x70 again. For the same reason the key 0 changes nothing.
    EXPECT_EQ(CFileUtils::getEncryptDecryptByte(once, key), data);
    const char zero = 0;
    EXPECT_EQ(CFileUtils::getEncryptDecryptByte(data, zero), data);
}

TEST(CFileUtils, ApplicationPaths)
{
    EXPECT_EQ(CFileUtils::GetApplicationFilePath(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(CFileUtils::GetApplicationDirPath(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(CFileUtils::GetResDirPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/res"));
    // The folder comes without a closing slash, so joining it and the file name with one slash
    // must give the full path again.
    EXPECT_EQ(str(GetAppDirPath()) + QLatin1Char('/') + QFileInfo(str(GetAppFilePath())).fileName(), str(GetAppFilePath()));
}

TEST_F(CFileUtilsTest, UniqueFileName)
{
    writeFile(path(QStringLiteral("a.pdf")), "x");
    // The call only proposes a name and reserves nothing; the answer moves on to a(2).pdf once
    // a(1).pdf really exists.
    EXPECT_EQ(CFileUtils::getUniqueFileName(path(QStringLiteral("a.pdf")), QString()), path(QStringLiteral("a(1).pdf")));
    writeFile(path(QStringLiteral("a(1).pdf")), "x");
    EXPECT_EQ(CFileUtils::getUniqueFileName(path(QStringLiteral("a.pdf")), QString()), path(QStringLiteral("a(2).pdf")));
    EXPECT_EQ(CFileUtils::getUniqueFileName(path(QStringLiteral("new.pdf")), QString()), path(QStringLiteral("new.pdf")));

    writeFile(path(QStringLiteral("a.tar.gz")), "x");
    // Only the last suffix is split off, so the number goes between "a.tar" and ".gz".
    EXPECT_EQ(CFileUtils::getUniqueFileName(path(QStringLiteral("a.tar.gz")), QString()), path(QStringLiteral("a.tar(1).gz")));

    // A given suffix replaces the path's own in every candidate.
    writeFile(path(QStringLiteral("a.docx")), "x");
    EXPECT_EQ(CFileUtils::getUniqueFileName(path(QStringLiteral("a.pdf")), QStringLiteral("docx")), path(QStringLiteral("a(1).docx")));
    EXPECT_EQ(CFileUtils::getUniqueFileName(path(QStringLiteral("b.pdf")), QStringLiteral("docx")), path(QStringLiteral("b.docx")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("b.docx"))));
}

// Any directory entry takes a name, a dangling link too: writing there would create a file
// where the link points. A name without a suffix is counted without a dot.
TEST_F(CFileUtilsTest, UniqueFileNameCountsLinksAndNamesWithoutSuffix)
{
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    // The folder "elsewhere" exists but gone.pdf does not. QFile::exists() follows links and would
    // call this name free.
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/gone.pdf"), path(QStringLiteral("a.pdf"))));
    EXPECT_EQ(CFileUtils::getUniqueFileName(path(QStringLiteral("a.pdf")), QString()), path(QStringLiteral("a(1).pdf")));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/gone1.pdf"), path(QStringLiteral("a(1).pdf"))));
    EXPECT_EQ(CFileUtils::getUniqueFileName(path(QStringLiteral("a.pdf")), QString()), path(QStringLiteral("a(2).pdf")));
    // A folder holds its name just as a file does.
    QDir().mkpath(path(QStringLiteral("b.pdf")));
    EXPECT_EQ(CFileUtils::getUniqueFileName(path(QStringLiteral("b.pdf")), QString()), path(QStringLiteral("b(1).pdf")));

    EXPECT_EQ(CFileUtils::getUniqueFileName(path(QStringLiteral("README")), QString()), path(QStringLiteral("README")));
    writeFile(path(QStringLiteral("README")), "x");
    // Without a suffix the number follows a space, "README (1)", while names with one get it
    // directly, as in a(1).pdf.
    EXPECT_EQ(CFileUtils::getUniqueFileName(path(QStringLiteral("README")), QString()), path(QStringLiteral("README (1)")));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/gone"), path(QStringLiteral("README (1)"))));
    EXPECT_EQ(CFileUtils::getUniqueFileName(path(QStringLiteral("README")), QString()), path(QStringLiteral("README (2)")));
    // Nothing was made where the links point.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

// Percent signs and digits in the folder or the name are text, never placeholders.
TEST_F(CFileUtilsTest, UniqueFileNameKeepsPercentSigns)
{
    // If the path were used as a pattern for QString::arg(), the count would land in the folder
    // name: "50%1off" would turn into "501off", which is another folder.
    const QString folder = path(QStringLiteral("50%1off"));
    QDir().mkpath(folder);
    const struct {
        const char* name;
        const char* suffix;
        const char* first;
        const char* second;
    } cases[] = {
        {"report%1.pdf", "", "report%1.pdf", "report%1(1).pdf"},
        {"%2%3.pdf", "", "%2%3.pdf", "%2%3(1).pdf"},
        {"a%1.b%2", "", "a%1.b%2", "a%1(1).b%2"},
        {"x%4.pdf", "%1", "x%4.%1", "x%4(1).%1"},
    };
    for (const auto& c : cases) {
        const QString file = folder + QLatin1Char('/') + QLatin1String(c.name);
        const QString suffix = QLatin1String(c.suffix);
        const QString first = CFileUtils::getUniqueFileName(file, suffix);
        EXPECT_EQ(first, folder + QLatin1Char('/') + QLatin1String(c.first)) << c.name;
        // Occupies the first answer, so that the next call has to produce a numbered one.
        writeFile(first, "x");
        EXPECT_EQ(CFileUtils::getUniqueFileName(file, suffix), folder + QLatin1Char('/') + QLatin1String(c.second))
            << c.name;
    }
    // Every candidate stayed in the folder it was asked for.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({QStringLiteral("50%1off")}));
}

// A link is removed as a link: neither the folder a link names nor anything a link inside
// the tree points to loses a file.
TEST_F(CFileUtilsTest, DeleteDirPathNeverFollowsALink)
{
    const QString precious = path(QStringLiteral("precious"));
    // A hidden file and a nested one are included, so a deletion reaching through a link is
    // noticed whichever entries it takes.
    const QStringList kept = {QStringLiteral("a.pdf"), QStringLiteral(".hidden"), QStringLiteral("sub/b.pdf")};
    for (const QString& name : kept)
        writeFile(precious + QLatin1Char('/') + name, "keep");
    const QString lone = path(QStringLiteral("lone.txt"));
    writeFile(lone, "keep");
    // Compares contents and not mere existence, so a file that was emptied counts as lost too.
    const auto allKept = [&] {
        for (const QString& name : kept)
            if (readFile(precious + QLatin1Char('/') + name) != "keep")
                return false;
        return readFile(lone) == "keep";
    };

    // The path itself is a link to a folder with contents.
    const QString cacheLink = path(QStringLiteral("cache-link"));
    for (const QString& given : {cacheLink, cacheLink + QStringLiteral("//")}) {
        // The link is made anew in each round because the round before removed it. With slashes at
        // its end the system would resolve the path to the folder behind the link, so they have to
        // go before the link is examined.
        ASSERT_TRUE(QFile::link(precious, cacheLink));
        EXPECT_TRUE(CFileUtils::DeleteDirPath(given)) << given.toStdString();
        // isSymLink() looks at the entry itself, whereas an existence check would follow the link.
        EXPECT_FALSE(QFileInfo(cacheLink).isSymLink()) << given.toStdString();
        EXPECT_TRUE(allKept()) << given.toStdString();
    }

    // A link to a file or a dangling link is no folder: left alone.
    const QString fileLink = path(QStringLiteral("file-link"));
    const QString dangling = path(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(lone, fileLink));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone")), dangling));
    EXPECT_FALSE(CFileUtils::DeleteDirPath(fileLink));
    EXPECT_FALSE(CFileUtils::DeleteDirPath(dangling));
    EXPECT_TRUE(QFileInfo(fileLink).isSymLink());
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());

    // Links inside the tree, at the top and further down, go with the tree.
    const QString tree = path(QStringLiteral("cache"));
    // The thumbs folder lets links sit one level down as well, and .state is a hidden file that
    // must not keep the tree from being removed.
    writeFile(tree + QStringLiteral("/thumbs/t.png"), "x");
    writeFile(tree + QStringLiteral("/.state"), "x");
    ASSERT_TRUE(QFile::link(precious, tree + QStringLiteral("/to-precious")));
    ASSERT_TRUE(QFile::link(precious + QStringLiteral("/sub"), tree + QStringLiteral("/thumbs/to-sub")));
    ASSERT_TRUE(QFile::link(lone, tree + QStringLiteral("/thumbs/to-lone")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone")), tree + QStringLiteral("/thumbs/dangling")));
    // A pipe is neither file, folder nor link, and QDir lists it only when asked for System
    // entries. If it were overlooked, its folder would not be empty and could not be removed.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree + QStringLiteral("/thumbs/fifo")).constData(), 0600), 0);
    EXPECT_TRUE(CFileUtils::DeleteDirPath(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(allKept());
}

// "." and ".." are taken on the text: no spelling of a link's path empties the folder behind
// it or the one above that.
TEST_F(CFileUtilsTest, DeleteDirPathResolvesDotsBeforeLookingAtLinks)
{
    const QString keep = path(QStringLiteral("keep"));
    // The link's target has a parent with a file of its own, so following the link and then going
    // up by ".." would show as the loss of beside.pdf.
    const QString precious = keep + QStringLiteral("/precious");
    const QStringList kept = {QStringLiteral("keep/precious/a.pdf"), QStringLiteral("keep/precious/sub/b.pdf"),
                              QStringLiteral("keep/beside.pdf")};
    for (const QString& name : kept)
        writeFile(path(name), "keep");
    QDir().mkpath(path(QStringLiteral("tree/sub")));
    const QString link = path(QStringLiteral("link"));
    // As text, each of these comes down to the link itself. For the system a path ending in
    // "link/." means the folder behind the link, so the dots must be resolved first.
    const QStringList spellings = {link + QStringLiteral("/."), link + QStringLiteral("/./"),
                                   link + QStringLiteral("//.//"),
                                   path(QStringLiteral("tree/sub/../../link/."))};
    for (const QString& given : spellings) {
        SCOPED_TRACE(given.toStdString());
        // Each successful round removes the link, so the next one needs a new one.
        ASSERT_TRUE(QFile::link(precious, link));
        EXPECT_TRUE(CFileUtils::DeleteDirPath(given));
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        for (const QString& name : kept)
            EXPECT_EQ(readFile(path(name)), "keep") << name.toStdString();
    }

    // "case/link/.." is "case": the folder goes with the link in it, the link's target and
    // the folder above that stay.
    const QString folder = path(QStringLiteral("case"));
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link(precious, folder + QStringLiteral("/link")));
    // The system would enter the link and go up from its target, arriving at "keep"; taken as
    // text, the path is "case".
    EXPECT_TRUE(CFileUtils::DeleteDirPath(folder + QStringLiteral("/link/..")));
    EXPECT_FALSE(QFileInfo::exists(folder));
    for (const QString& name : kept)
        EXPECT_EQ(readFile(path(name)), "keep") << name.toStdString();
    // One spelling above passes through tree/sub and out again; that folder was only part of the
    // text and must still be there.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("tree/sub"))).isDir());

    // Neither the root folder nor an empty path is ever accepted for deletion.
    EXPECT_FALSE(CFileUtils::DeleteDirPath(QStringLiteral("/")));
    EXPECT_FALSE(CFileUtils::DeleteDirPath(QString()));
}

// A NUL would cut the path short inside the system call and name another file: every helper
// refuses such a path, and nothing at the shortened path changes.
TEST_F(CFileUtilsTest, PathsAndNamesWithANulAreRefused)
{
    const QString precious = path(QStringLiteral("precious"));
    writeFile(precious + QStringLiteral("/a.pdf"), "keep");
    const QString source = path(QStringLiteral("source.txt"));
    writeFile(source, "source");
    const QString cut = path(QStringLiteral("cut"));
    // Built from a QChar, because a C string would end at the NUL and give an empty text.
    const QString nul(QChar(0));
    // Cut at the NUL this names the precious folder; with its dots resolved it names an entry
    // beside the temporary folder. The NUL must therefore be found before either reading is used.
    const QString climbing = precious + nul + QStringLiteral("/../../x");
    // Nothing called "cut" exists at the start, so a helper that used the shortened path to create
    // something would add an entry to the listing checked at the end.
    const QString atCut = cut + nul + QStringLiteral("tail");

    EXPECT_FALSE(CFileUtils::DeleteDirPath(climbing));
    EXPECT_FALSE(CFileUtils::MakeDirPath(atCut));
    EXPECT_FALSE(CFileUtils::CopyFileHandle(source, atCut, true));
    EXPECT_FALSE(CFileUtils::CopyFileHandle(source + nul, cut, true));
    // No result is checked here; the listing at the end shows that nothing was written.
    CFileUtils::WriteFileData(atCut, QStringLiteral("text"));
    EXPECT_FALSE(CFileUtils::isFolderWritable(cut + nul));
    EXPECT_FALSE(CFileUtils::IsTheSameFile(source, source + nul));
    EXPECT_FALSE(CFileUtils::SetFileExecutable(source + nul));
    EXPECT_EQ(CFileUtils::ReadFileData(source + nul), QString());
    EXPECT_EQ(CFileUtils::GetFileMd5(source + nul), QString());
    EXPECT_TRUE(getBigFileMd5(source + nul).isEmpty());
    // An empty answer means that no name can be offered, so callers must check for it before using
    // the result as a path.
    EXPECT_EQ(CFileUtils::getUniqueFileName(atCut + QStringLiteral(".pdf"), QString()), QString());
    EXPECT_FALSE(CFileUtils::CheckFileNameValid(QStringLiteral("a") + nul + QStringLiteral("b.pdf")));
    EXPECT_FALSE(CFileUtils::CheckFilePathValid(QStringLiteral("C:\\a") + nul + QStringLiteral("b.pdf")));

    EXPECT_EQ(readFile(precious + QStringLiteral("/a.pdf")), "keep");
    EXPECT_EQ(readFile(source), "source");
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("precious"), QStringLiteral("source.txt")}));
}

TEST_F(CFileUtilsTest, MakeAndDeleteDirPath)
{
    const QString nested = path(QStringLiteral("x/y/z"));
    EXPECT_TRUE(CFileUtils::MakeDirPath(nested));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    // A folder that is already there counts as success.
    EXPECT_TRUE(CFileUtils::MakeDirPath(nested));

    const QString file = path(QStringLiteral("plain"));
    writeFile(file, "data");
    // True says that the path exists, not that it is a folder: a plain file in its place is
    // accepted and left as it is.
    EXPECT_TRUE(CFileUtils::MakeDirPath(file));
    EXPECT_TRUE(QFileInfo(file).isFile());

    // Only folders are deleted; a plain file is refused and a missing path is a failure too.
    EXPECT_FALSE(CFileUtils::DeleteDirPath(file));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(CFileUtils::DeleteDirPath(path(QStringLiteral("missing"))));
    writeFile(path(QStringLiteral("x/y/z/f.txt")), "data");
    EXPECT_TRUE(CFileUtils::DeleteDirPath(path(QStringLiteral("x"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x"))));
}

TEST_F(CFileUtilsTest, IsTheSameFile)
{
    const QString a = path(QStringLiteral("a.pdf"));
    const QString link = path(QStringLiteral("link.pdf"));
    writeFile(a, "x");
    ASSERT_TRUE(QFile::link(a, link));
    // What counts is the file reached in the end, so a link and a spelling with "./" both match.
    EXPECT_TRUE(CFileUtils::IsTheSameFile(a, link));
    EXPECT_TRUE(CFileUtils::IsTheSameFile(a, path(QStringLiteral("./a.pdf"))));
    writeFile(path(QStringLiteral("b.pdf")), "x");
    // Equal contents do not make two files the same.
    EXPECT_FALSE(CFileUtils::IsTheSameFile(a, path(QStringLiteral("b.pdf"))));
    // Two identical spellings of a missing path do not match either, as there is no file to
    // compare.
    EXPECT_FALSE(CFileUtils::IsTheSameFile(path(QStringLiteral("none")), path(QStringLiteral("none"))));
    EXPECT_FALSE(CFileUtils::IsTheSameFile(a, path(QStringLiteral("none"))));
}

TEST_F(CFileUtilsTest, CopyFileHandle)
{
    const QString src = path(QStringLiteral("src.bin"));
    const QString dst = path(QStringLiteral("dst.bin"));
    // The odd 17 bytes leave a short last block whatever round block size the copy uses.
    QByteArray payload(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // Since 31 is odd, the pattern runs through all 256 byte values, zero included, so a copy that
    // treated the data as text would be noticed.
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 31);
    writeFile(src, payload);
    // Adds the execute bit, which a newly written file does not normally have, to show that the
    // copy carries permissions over.
    QFile::setPermissions(src, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_TRUE(CFileUtils::CopyFileHandle(src, dst, false));
    EXPECT_EQ(readFile(dst), payload);
    EXPECT_TRUE(QFileInfo(dst).permissions() & QFileDevice::ExeOwner);

    writeFile(dst, "older");
    // Without the overwrite flag an existing destination is an error and keeps its contents.
    EXPECT_FALSE(CFileUtils::CopyFileHandle(src, dst, false));
    EXPECT_EQ(readFile(dst), QByteArray("older"));
    EXPECT_TRUE(CFileUtils::CopyFileHandle(src, dst, true));
    EXPECT_EQ(readFile(dst), payload);

    // The source is missing, and the old destination must survive even though overwriting was
    // allowed.
    EXPECT_FALSE(CFileUtils::CopyFileHandle(path(QStringLiteral("missing")), dst, true));
    EXPECT_EQ(readFile(dst), payload);
    // The copy does not create missing folders on the way to its destination.
    EXPECT_FALSE(CFileUtils::CopyFileHandle(src, path(QStringLiteral("no/such/dir/x")), true));

    // No temporary files are left beside the destination.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The source is a pipe, so the copy waits on the test: the destination appears after the
// copy found it missing and before the copy is renamed into place.
TEST_F(CFileUtilsTest, CopyWithoutOverwriteKeepsADestinationMadeMeanwhile)
{
    const QString fifo = path(QStringLiteral("source.pipe"));
    const QString dst = path(QStringLiteral("dst.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Stays at -1 until the copy has returned, then holds 0 for a refusal or 1 for success. It is
    // atomic because the other thread writes it.
    std::atomic<int> result{-1};
    QThread* copier = QThread::create([&] { result = CFileUtils::CopyFileHandle(fifo, dst, false) ? 1 : 0; });
    copier->start();
    {
        QFile writer(fifo);
        // Opening a pipe for writing blocks until a reader has opened it, so from here on the copy
        // is under way and waits for data.
        ASSERT_TRUE(writer.open(QIODevice::WriteOnly));  // meets the copy's reader
        writer.write("copied bytes");
        writer.flush();
        // The writer is still open, so the copy has not seen the end of its source and cannot have
        // finished when this file appears.
        writeFile(dst, "made meanwhile");
    }  // end of the pipe: the copy goes on to the rename
    // The result may be read and the thread object deleted only after the thread has ended.
    ASSERT_TRUE(copier->wait(30000));
    delete copier;

    // The last step must not replace an existing file: an ordinary rename would, and the contents
    // made meanwhile would be lost.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(dst), QByteArray("made meanwhile"));
    // The abandoned copy is not left beside the destination.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({QStringLiteral("dst.pdf"), QStringLiteral("source.pipe")}));
}

TEST_F(CFileUtilsTest, CopyOntoItselfNeverLosesTheSource)
{
    const QString src = path(QStringLiteral("only.pdf"));
    const QString symlink = path(QStringLiteral("sym.pdf"));
    const QString hardlink = path(QStringLiteral("hard.pdf"));
    writeFile(src, "the only copy");
    ASSERT_TRUE(QFile::link(src, symlink));
    // A hard link is a second name for the same file and shows no link to detect, so the copy has
    // to compare file identity and not paths.
    ASSERT_EQ(::link(QFile::encodeName(src).constData(), QFile::encodeName(hardlink).constData()), 0);

    // Overwriting is allowed here, so only the check for the same file prevents the loss; opening
    // such a target for writing would empty the source before it was read.
    for (const QString& target : {src, symlink, hardlink, path(QStringLiteral("./only.pdf"))}) {
        EXPECT_FALSE(CFileUtils::CopyFileHandle(src, target, true)) << target.toStdString();
        EXPECT_EQ(readFile(src), QByteArray("the only copy")) << target.toStdString();
    }
    // The refusal also leaves the link a link, without a file in its place.
    EXPECT_TRUE(QFileInfo(symlink).isSymLink());
}

TEST_F(CFileUtilsTest, CopyOverASymlinkReplacesTheLinkOnly)
{
    const QString src = path(QStringLiteral("src.txt"));
    const QString other = path(QStringLiteral("other.txt"));
    const QString link = path(QStringLiteral("link.txt"));
    writeFile(src, "new");
    writeFile(other, "untouched");
    // Opening the link for writing would change other.txt. The copy must take the place of the
    // link itself, leaving the file behind it alone.
    ASSERT_TRUE(QFile::link(other, link));
    EXPECT_TRUE(CFileUtils::CopyFileHandle(src, link, true));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(link), QByteArray("new"));
    EXPECT_EQ(readFile(other), QByteArray("untouched"));
}

TEST_F(CFileUtilsTest, Digests)
{
    const QString empty = path(QStringLiteral("empty"));
    writeFile(empty, QByteArray());
    // An empty file has a digest of its own, while a missing one gives an empty result, so callers
    // can tell the two apart.
    EXPECT_EQ(CFileUtils::GetFileMd5(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(CFileUtils::GetFileMd5(path(QStringLiteral("missing"))), QString());
    EXPECT_TRUE(getBigFileMd5(path(QStringLiteral("missing"))).isEmpty());
    EXPECT_EQ(getBigFileMd5(empty), QCryptographicHash::hash(QByteArray(), QCryptographicHash::Md5));

    // Sizes on and around the chunk size.
    for (int size : {1, 4095, 4096, 4097, 3 * 4096 + 5}) {
        QByteArray data(size, Qt::Uninitialized);
        // The pattern repeats every 251 bytes and 4096 leaves a remainder of 80, so the second
        // chunk starts at value 80 and the third at 160. A chunk skipped, repeated or swapped
        // would change the digest.
        for (int i = 0; i < size; ++i)
            data[i] = static_cast<char>(i % 251);
        const QString file = path(QStringLiteral("data%1").arg(size));
        writeFile(file, data);
        // The digest of the data taken in one piece is the reference for the helpers that read
        // from the file.
        const QByteArray md5 = QCryptographicHash::hash(data, QCryptographicHash::Md5);
        EXPECT_EQ(getBigFileMd5(file), md5) << size;
        EXPECT_EQ(CFileUtils::GetFileMd5(file), QString::fromLatin1(md5.toHex())) << size;
    }
}

TEST_F(CFileUtilsTest, ReadAndWriteFileData)
{
    const QString file = path(QStringLiteral("text.txt"));
    CFileUtils::WriteFileData(file, QStringLiteral("a long first content \u00e9"));
    // The second text is shorter on purpose: without truncation the rest of the first would follow
    // it.
    CFileUtils::WriteFileData(file, QStringLiteral("short"));
    EXPECT_EQ(readFile(file), QByteArray("short"));
    EXPECT_EQ(CFileUtils::ReadFileData(file), QStringLiteral("short"));
    // The length counts 6 bytes, a NUL and 5 more, so the whole sequence reaches the file. Reading
    // back as text stops at the NUL.
    writeFile(file, QByteArray("before\0after", 12));
    EXPECT_EQ(CFileUtils::ReadFileData(file), QStringLiteral("before"));
    EXPECT_EQ(CFileUtils::ReadFileData(path(QStringLiteral("missing"))), QString());
    // Writing does not create missing folders; the failure shows only in the absence of the file.
    CFileUtils::WriteFileData(path(QStringLiteral("no/dir/x.txt")), QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("no/dir/x.txt"))));

    // The size counts all 12 bytes in the file, including those behind the NUL that ReadFileData()
    // leaves out.
    EXPECT_EQ(CFileUtils::GetFileSize(file), QStringLiteral("12 B"));
    EXPECT_EQ(CFileUtils::GetFileSize(path(QStringLiteral("missing"))), QString());
}

TEST_F(CFileUtilsTest, Permissions)
{
    const QString file = path(QStringLiteral("f"));
    writeFile(file, "x");
    // Takes away write access, so that the helper has something to add.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    CFileUtils::SetFileWritable(file, false);
    // The super-user may write any file, so there is nothing to add for it.
    if (::geteuid() != 0) {
        EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::WriteOwner);
    }
    // The write bit must be added to the bits already set, not put in their place.
    EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::ReadOwner);

    EXPECT_TRUE(CFileUtils::SetFileExecutable(file));
    // Drops the User bits, which depend on who runs the test, and keeps the nine for owner, group
    // and others.
    const QFileDevice::Permissions mode = QFileInfo(file).permissions()
        & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
           | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
           | QFileDevice::ExeOther);
    // This is mode 0755: the owner may do everything, the others may read and execute.
    EXPECT_EQ(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    EXPECT_FALSE(CFileUtils::SetFileExecutable(path(QStringLiteral("missing"))));
}

TEST_F(CFileUtilsTest, FolderWritable)
{
    EXPECT_TRUE(CFileUtils::isFolderWritable(mDir.path()));
    EXPECT_FALSE(CFileUtils::isFolderWritable(path(QStringLiteral("missing"))));
    // Testing whether the folder can be written must leave no trial file behind.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    // Permission bits do not stop the super-user, so the read-only case means something only for
    // other users.
    if (::geteuid() != 0) {
        const QString ro = path(QStringLiteral("ro"));
        QDir().mkpath(ro);
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(CFileUtils::isFolderWritable(ro));
        // Gives the write bit back, so that the folder is an ordinary one again when the temporary
        // tree is removed.
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST_F(CFileUtilsTest, LeftSpaceIsThatOfThePathsFileSystem)
{
    const qint64 space = CFileUtils::getLeftSpace(mDir.path());
    const qint64 expected = QStorageInfo(mDir.path()).bytesAvailable();
    EXPECT_GT(space, 0);
    // Other processes may write between the two readings, so a difference below 64 MiB is
    // accepted.
    EXPECT_LT(qAbs(space - expected), 64LL * 1024 * 1024);
    // A path not made yet is measured on the folder it will be made in.
    const qint64 missing = CFileUtils::getLeftSpace(path(QStringLiteral("not/yet/there.pdf")));
    // Three levels of this path are missing, so the measurement has to climb up to the temporary
    // folder.
    EXPECT_LT(qAbs(missing - expected), 64LL * 1024 * 1024);
    // On Linux /proc is a mount of its own, so an answer taken from the root file system would
    // normally differ.
    EXPECT_EQ(CFileUtils::getLeftSpace(QStringLiteral("/proc/self")), QStorageInfo(QStringLiteral("/proc")).bytesAvailable());
}

TEST_F(CFileUtilsTest, OpenFolderAndSelectFileStartsTheDesktopsFileManager)
{
    const QString bin = path(QStringLiteral("bin"));
    const QString calls = path(QStringLiteral("calls"));
    for (const char* tool : {"nautilus", "dolphin", "thunar", "xdg-open"})
        writeScript(bin + QLatin1Char('/') + QLatin1String(tool),
                    "{ echo " + QByteArray(tool) + "; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
                        + QFile::encodeName(calls) + "/$$.tmp\"\n"
                    "mv \"" + QFile::encodeName(calls) + "/$$.tmp\" \"" + QFile::encodeName(calls) + "/" + tool + "\"\n");
    ScopedEnv pathEnv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    // Spaces in the folder and in the file name show whether the path arrives as a single
    // argument.
    const QString doc = path(QStringLiteral("doc dir/My File.pdf"));
    writeFile(doc, "x");
    const QString folder = path(QStringLiteral("doc dir"));

    // XDG_CURRENT_DESKTOP may hold several names separated by colons, as in the first row.
    // Nautilus and Dolphin get --select and the file as two arguments, Thunar the file alone. The
    // fallback gets the folder, because xdg-open would open the document itself.
    const struct {
        const char* desktop;
        const char* tool;
        QString args;
    } cases[] = {
        {"ubuntu:GNOME", "nautilus", QStringLiteral("--select\n") + doc},
        {"GNOME", "nautilus", QStringLiteral("--select\n") + doc},
        {"KDE", "dolphin", QStringLiteral("--select\n") + doc},
        {"XFCE", "thunar", doc},
        {"LXQt", "xdg-open", folder},
        {nullptr, "xdg-open", folder},
    };
    for (const auto& c : cases) {
        // Clears the records of the previous round, so a marker found later comes from this
        // desktop's call.
        QDir(calls).removeRecursively();
        QDir().mkpath(calls);
        std::unique_ptr<ScopedEnv> desktop = c.desktop ? std::make_unique<ScopedEnv>("XDG_CURRENT_DESKTOP", c.desktop)
                                                       : std::make_unique<ScopedEnv>("XDG_CURRENT_DESKTOP", nullptr);
        CFileUtils::OpenFolderAndSelectFile(doc);
        const QString marker = calls + QLatin1Char('/') + QLatin1String(c.tool);
        QElapsedTimer timer;
        timer.start();
        // The tool runs as a separate process, so its record is awaited for up to ten seconds. If
        // it never comes, the comparison below fails.
        while (!QFile::exists(marker) && timer.elapsed() < 10000)
            QThread::msleep(20);
        // For GNOME the record reads "nautilus", "--select" and the path of the document, each on
        // a line of its own.
        EXPECT_EQ(QString::fromUtf8(readFile(marker)), QLatin1String(c.tool) + QLatin1Char('\n') + c.args + QLatin1Char('\n'))
            << (c.desktop ? c.desktop : "(unset)");
        // A single record means that no second tool was started as well.
        EXPECT_EQ(QDir(calls).entryList(QDir::Files).size(), 1);
    }

    // A missing file starts nothing.
    QDir(calls).removeRecursively();
    QDir().mkpath(calls);
    CFileUtils::OpenFolderAndSelectFile(path(QStringLiteral("none.pdf")));
    // There is no event to wait for when nothing should happen, so a fixed pause gives a wrongly
    // started tool the time to leave its record.
    QThread::msleep(200);
    EXPECT_TRUE(QDir(calls).entryList(QDir::Files).isEmpty());
}
