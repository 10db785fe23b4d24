/*
 * Checks unpacking and packing of ZIP archives on real files in temporary folders. The
 * parameterised tests build an archive in memory, write it to disk and extract it through one row
 * of kPaths, so both extraction calls must meet the same expectations. They then compare the
 * folder tree with what should exist, which after a refusal is usually nothing. The plain tests
 * cover overwriting and ZipDir, reading the packed result back with QuaZip.
 */
#include "ZipManager.h"

#include "TestSandbox.h"
#include "ZipFixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <quacrc32.h>
#include <quazip.h>
#include <quazipfile.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using TRBase::ZipManager;
using trbase_test::makeZip;
using trbase_test::readFile;
using trbase_test::writeFile;
using trbase_test::ZipFixtureBuilder;
using trbase_test::ZipFixtureEntry;

namespace {

// One way to extract an archive. The tests see just this signature, so a further extraction call
// can be tested by adding a row to kPaths and widening the range at the instantiation.
struct ExtractPath
{
    const char* name;
    std::function<bool(const QString&, const QString&, const ZipManager::Limits&)> run;
    // The whole archive keeps the modes it stores; entry by entry gives every file one mode.
    bool keepsStoredModes;
};

// The test parameter is an index into this table, and the name becomes the suffix of the test's
// name, so it must be unique and hold only letters, digits or underscores.
const ExtractPath kPaths[] = {
    {"EntryByEntry",
     [](const QString& zip, const QString& dest, const ZipManager::Limits& limits) {
         return ZipManager::QuaUnzipFile(zip, dest, true, limits);
     },
     false},
    {"Whole",
     [](const QString& zip, const QString& dest, const ZipManager::Limits& limits) {
         return ZipManager::UnzipFile(zip, dest, limits);
     },
     true},
};

// Every file and link below a folder, relative, sorted.
QStringList treeOf(const QString& root)
{
    QStringList names;
    // Hidden and System bring in dot files and broken links, which a leftover might be. Without
    // FollowSymlinks the iterator lists a link but does not go into it, so a link to a folder
    // counts as one name.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(root).relativeFilePath(it.next());
    // Directory order depends on the file system; sorting lets the tests compare with fixed lists.
    names.sort();
    return names;
}

// Gives each test a fresh temporary folder, with archives, destinations and the targets of links
// side by side in it. An entry that climbs out of the destination by one level therefore lands
// where the test can see it, and is removed with the folder.
class ZipExtractTest : public ::testing::TestWithParam<int>
{
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs with an invalid
    // path.
    void SetUp() override { ASSERT_TRUE(mTemp.isValid()); }
    const ExtractPath& path() const { return kPaths[GetParam()]; }
    QString at(const QString& name) const { return mTemp.path() + QLatin1Char('/') + name; }
    QString archive(const QVector<ZipFixtureEntry>& entries, const QString& name = QStringLiteral("in.zip"))
    {
        writeFile(at(name), makeZip(entries));
        return at(name);
    }
    // The default limits apply unless a test passes its own.
    bool extract(const QString& zip, const QString& dest, const ZipManager::Limits& limits = ZipManager::Limits())
    {
        return path().run(zip, dest, limits);
    }
    // Whatever the test folder holds besides the archives: after a refused extraction into a
    // new destination, nothing at all (no destination, no staging folder).
    QStringList leftovers() const
    {
        QStringList names;
        for (const QString& name : treeOf(mTemp.path()))
            if (!name.endsWith(QLatin1String(".zip")))
                names << name;
        return names;
    }
    // Refused with nothing left behind, for every archive of a table.
    void expectRefused(const QVector<QPair<QByteArray, QByteArray>>& cases,
                       const ZipManager::Limits& limits = ZipManager::Limits())
    {
        // Each round overwrites the same case.zip, which leftovers leaves out by its suffix.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.first.constData());
            writeFile(at("case.zip"), c.second);
            EXPECT_FALSE(extract(at("case.zip"), at("dest"), limits));
            EXPECT_EQ(leftovers(), QStringList());
            // Clears what a wrongly accepted archive wrote, so that one failing case does not make
            // the following ones fail too.
            QDir(at("dest")).removeRecursively();
        }
    }

    QTemporaryDir mTemp;
};

TEST_P(ZipExtractTest, HostileNamesAndSymlinkEntriesWriteNothingOutside)
{
    QDir().mkpath(at("outside"));
    // The absolute name points into the test folder, so a path taken literally would show up there
    // as abs.txt.
    const QByteArray absolute = QFile::encodeName(at("abs.txt"));
    // The order matters: the link entry, whose data is its target and whose mode 0120777 marks a
    // symlink, comes before link/through.txt. An extractor that made the link first would then
    // write through.txt into the outside folder.
    const QString zip = archive({
        {"../x.txt", "up"},
        {absolute, "absolute"},
        {"a/../../y.txt", "up again"},
        {"link", QFile::encodeName(at("outside")), 0120777},
        {"link/through.txt", "through the link"},
        {"ok.txt", "fine"},
    });

    EXPECT_FALSE(extract(zip, at("dest")));

    EXPECT_FALSE(QFileInfo::exists(at("x.txt")));
    EXPECT_FALSE(QFileInfo::exists(at("abs.txt")));
    EXPECT_FALSE(QFileInfo::exists(at("y.txt")));
    EXPECT_TRUE(treeOf(at("outside")).isEmpty());
    EXPECT_FALSE(QFileInfo(at("dest/link")).isSymLink());
    // The sound entries are not written either: a refused archive leaves nothing.
    EXPECT_FALSE(QFileInfo::exists(at("dest")));
}

TEST_P(ZipExtractTest, LinksAlreadyInTheDestinationAreNotWrittenThrough)
{
    QDir().mkpath(at("outside"));
    writeFile(at("victim.txt"), "keep");
    QDir().mkpath(at("dest"));
    // Here the links come from the destination, not from the archive, so looking at entry names
    // alone cannot find them. One stands for a folder and one for a file.
    ASSERT_TRUE(QFile::link(at("outside"), at("dest/sub")));
    ASSERT_TRUE(QFile::link(at("victim.txt"), at("dest/f.txt")));
    // The three entries meet a link as the direct parent, as a folder further up and as the file
    // itself.
    const QString zip = archive({{"sub/in.txt", "into the link"}, {"sub/deeper/in.txt", "deeper"}, {"f.txt", "over"}});

    EXPECT_FALSE(extract(zip, at("dest")));

    EXPECT_TRUE(treeOf(at("outside")).isEmpty());
    EXPECT_EQ(readFile(at("victim.txt")), "keep");
    // The link must still be a link: replacing it with a regular file would also have kept
    // victim.txt, but changed the destination.
    EXPECT_TRUE(QFileInfo(at("dest/f.txt")).isSymLink());
}

TEST_P(ZipExtractTest, UnlistedFoldersAreMadeAndTheDefaultIsBesideTheArchive)
{
    // No entry lists deep, deep/er or bin, so these folders have to come from the file paths. The
    // packed.txt entry is deflated; the others are stored.
    const QString zip = archive(
        {
            {"deep/er/file.txt", "nested"},
            {"empty/", QByteArray(), 040755},
            {"packed.txt", QByteArray(5000, 'p'), 0100644, true},
            {"bin/run", "#!/bin/sh\n", 0100755},
        },
        QStringLiteral("pack.v1.zip"));

    // With an empty destination the folder is named after the archive up to its first dot:
    // pack.v1.zip goes to pack, not to pack.v1.
    ASSERT_TRUE(extract(zip, QString()));

    EXPECT_EQ(readFile(at("pack/deep/er/file.txt")), "nested");
    EXPECT_TRUE(QFileInfo(at("pack/empty")).isDir());
    EXPECT_EQ(readFile(at("pack/packed.txt")), QByteArray(5000, 'p'));
    // The time comes from the fixture's MS-DOS fields, read as local time. They count in steps of
    // two seconds, so an odd second could not be compared exactly.
    EXPECT_EQ(QFileInfo(at("pack/deep/er/file.txt")).lastModified(),
              QDateTime(QDate(2021, 6, 15), QTime(10, 20, 30)));
    if (path().keepsStoredModes) {
        EXPECT_TRUE(QFileInfo(at("pack/bin/run")).permissions() & QFile::ExeOwner);
    }
    // Nothing but the entries: no temporary names left behind.
    EXPECT_EQ(treeOf(at("pack")), QStringList({"bin", "bin/run", "deep", "deep/er", "deep/er/file.txt", "empty",
                                               "packed.txt"}));
}

TEST_P(ZipExtractTest, OversizedLyingAndDamagedEntriesFail)
{
    // Small caps keep the archives small. An entry of 65 KiB is over the 64 KiB entry cap; two of
    // 60 KiB each pass that cap but add up to 120 KiB, over the total of 100 KiB.
    ZipManager::Limits limits;
    limits.maxEntryBytes = 64 * 1024;
    limits.maxTotalBytes = 100 * 1024;
    struct Case
    {
        const char* what;
        QVector<ZipFixtureEntry> entries;
        // The entry that must not exist afterwards; it also makes the destination's name, so the
        // cases do not share a folder.
        const char* refused;
    };
    // The second case declares 1000 bytes but inflates to 1 MiB, so its declared size passes both
    // caps and the mismatch has to be noticed. In the last one only the stored checksum is wrong.
    const Case cases[] = {
        {"entry over the cap", {{"big.bin", QByteArray(65 * 1024, 'b')}}, "big.bin"},
        {"deflated entry larger than it says",
         {{"bomb.bin", QByteArray(1024 * 1024, '\0'), 0100644, true, 1000}},
         "bomb.bin"},
        {"total over the cap",
         {{"one.bin", QByteArray(60 * 1024, '1')}, {"two.bin", QByteArray(60 * 1024, '2')}},
         "two.bin"},
        {"checksum mismatch", {{"crc.bin", "checked", 0100644, false, -1, true}}, "crc.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dest = at(QStringLiteral("dest-%1").arg(QString::fromLatin1(c.refused)));
        EXPECT_FALSE(extract(archive(c.entries), dest, limits));
        EXPECT_FALSE(QFileInfo::exists(dest + QLatin1Char('/') + QLatin1String(c.refused)));
        // The entry one.bin is sound by itself and is the one name tolerated here. When the
        // destination does not exist, treeOf is empty and the loop has nothing to check.
        for (const QString& name : treeOf(dest))
            EXPECT_TRUE(name == QLatin1String("one.bin")) << name.toStdString();
    }
}

TEST_P(ZipExtractTest, EmptyAndMissingArchives)
{
    // An archive with no entries is just an end record. It is valid, so the call succeeds and
    // still makes the destination folder.
    EXPECT_TRUE(extract(archive({}), at("dest")));
    EXPECT_TRUE(QFileInfo(at("dest")).isDir());
    EXPECT_TRUE(treeOf(at("dest")).isEmpty());

    // An empty path, a path with no file and a file that is no archive all have to fail, and the
    // first two must not make their destination.
    EXPECT_FALSE(extract(QString(), at("none")));
    EXPECT_FALSE(extract(at("missing.zip"), at("none")));
    writeFile(at("junk.zip"), "not an archive at all");
    EXPECT_FALSE(extract(at("junk.zip"), at("junk")));
    EXPECT_FALSE(QFileInfo::exists(at("none")));
}

TEST_P(ZipExtractTest, ArchivesWithoutACompleteEndRecordAreRefused)
{
    const QByteArray whole = makeZip({{"a.txt", "alpha"}, {"b/c.txt", "gamma"}});
    // The fixture's end record is 22 bytes, as it has no comment: a 4-byte signature, four 2-byte
    // fields, two 4-byte fields and a 2-byte comment length.
    const int endRecord = 22;
    QVector<QPair<QByteArray, QByteArray>> cases;
    // Cuts of 1 to 21 bytes leave 21 down to 1 bytes of the record, so its start is there but its
    // end is not.
    for (int cut = 1; cut < endRecord; ++cut)
        cases.append({"end record cut by " + QByteArray::number(cut), whole.chopped(cut)});
    // The record gives a comment length of 0, so the eight extra bytes belong to nothing.
    cases.append({"bytes after the end record", whole + "trailing"});
    // An end record of an empty archive after a file full of entries.
    cases.append({"no entries listed after entries", ZipFixtureBuilder::localBytes({"a.txt", "alpha"}) + makeZip({})});
    expectRefused(cases);
}

// Entries that share bytes: a small archive that inflates to many times its size, or two
// entries read from one place.
TEST_P(ZipExtractTest, OverlappingEntriesAreRefused)
{
    QVector<QPair<QByteArray, QByteArray>> cases;

    // The inner entry is used twice: as the data of another entry and as an entry laid out after
    // one. Its local part takes 30 + 9 + 10 = 49 bytes.
    const ZipFixtureEntry inner{"inner.txt", "inner data"};
    const QByteArray innerBytes = ZipFixtureBuilder::localBytes(inner);
    const ZipFixtureEntry outer{"outer.bin", innerBytes};
    ZipFixtureBuilder quoting;
    const quint32 outerAt = quoting.addLocal(outer);
    quoting.addCentral(outer, outerAt);
    // A local header has 30 fixed bytes before the name, and the stored data follows the name.
    // With outerAt 0 and the 9 letters of outer.bin, the inner header starts at 39, inside the
    // outer entry's data.
    quoting.addCentral(inner, outerAt + 30 + quint32(outer.name.size()));
    cases.append({"a stored entry holding the next one", quoting.finish()});

    // The deflate stream ends early, so the entry reads fine, but its stored size covers the
    // next entry.
    ZipFixtureEntry runsOver{"first.bin", QByteArray(4096, 'f'), 0100644, true};
    // The real deflated length plus the 49 bytes of the inner entry, so the declared range ends
    // exactly where the inner entry does. It has to be set before addLocal and addCentral, which
    // both write it, so that the two records agree.
    runsOver.declaredCompressedSize = trbase_test::zipStoredBytes(runsOver).size() + innerBytes.size();
    ZipFixtureBuilder running;
    const quint32 firstAt = running.addLocal(runsOver);
    const quint32 innerAt = running.addLocal(inner);
    running.addCentral(runsOver, firstAt);
    running.addCentral(inner, innerAt);
    cases.append({"a deflated entry whose size runs over the next one", running.finish()});

    const ZipFixtureEntry kernel{"k.bin", QByteArray(1 << 20, '\0'), 0100644, true};
    ZipFixtureBuilder shared;
    const quint32 kernelAt = shared.addLocal(kernel);
    // Sixteen records of 1 MiB each claim 16 MiB in all, while the archive holds one deflated
    // copy.
    for (int i = 0; i < 16; ++i)
        shared.addCentral(kernel, kernelAt);
    // The records are alike in name as well as in offset, so a check for duplicate names would
    // refuse this archive too.
    cases.append({"directory records sharing one kernel", shared.finish()});

    expectRefused(cases);
}

// Runs with the default limits. The sound note.txt comes first in the archive, so an extractor
// that judged each entry only on reaching it would have written that file already; expectRefused
// checks that nothing of it is left.
TEST_P(ZipExtractTest, AHighRatioBombIsRefusedBeforeAnythingIsWritten)
{
    // 64 MiB of zeros in some 64 KiB, beside a sound entry.
    expectRefused({{"zeros", makeZip({{"note.txt", "fine"}, {"zeros.bin", QByteArray(64 << 20, '\0'), 0100644, true}})}});
}

TEST_P(ZipExtractTest, TheRatioLimitHoldsAboveItsGrace)
{
    ZipManager::Limits limits;
    // A ratio above 10 is refused only once the size passes 64 KiB. The 1 MiB of zeros packs far
    // better than 10 to 1 and fails; 32 KiB of zeros has a high ratio too, but lies within the
    // grace.
    limits.maxCompressionRatio = 10;
    limits.ratioGraceBytes = 64 * 1024;
    QByteArray noise(1 << 20, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run. The top byte of the state is taken because
    // the low bits of such a generator repeat after short periods, which deflate could use.
    quint32 state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    const struct
    {
        const char* what;
        QByteArray data;
        bool accepted;
    } cases[] = {
        {"zeros above the grace", QByteArray(1 << 20, '\0'), false},
        {"zeros within the grace", QByteArray(32 * 1024, '\0'), true},
        {"noise", noise, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dest = at(QStringLiteral("dest-%1").arg(QLatin1String(c.what)).replace(' ', '-'));
        EXPECT_EQ(extract(archive({{"data.bin", c.data, 0100644, true}}), dest, limits), c.accepted);
        // For a refused case readFile finds no file and returns an empty array, which is what the
        // comparison then expects.
        EXPECT_EQ(readFile(dest + QStringLiteral("/data.bin")), c.accepted ? c.data : QByteArray());
    }
}

// Two entries clash when their cleaned paths are equal or when one needs as a folder what the
// other makes a file. Both orders are listed, since a check made while going through the entries
// could catch just one of them.
TEST_P(ZipExtractTest, DuplicateNamesAndFileFolderClashesAreRefused)
{
    const struct
    {
        const char* what;
        QVector<ZipFixtureEntry> entries;
    } tables[] = {
        {"one name twice", {{"a.txt", "first"}, {"a.txt", "second"}}},
        {"one path spelt twice", {{"d/a.txt", "first"}, {"d//./a.txt", "second"}}},
        {"folder then file", {{"q/", QByteArray(), 040755}, {"q", "file"}}},
        {"file then folder", {{"q", "file"}, {"q/", QByteArray(), 040755}}},
        {"file then a file inside it", {{"q", "file"}, {"q/x", "inside"}}},
        {"a file inside, then the file", {{"q/x", "inside"}, {"q", "file"}}},
        {"one folder twice", {{"d/", QByteArray(), 040755}, {"d/", QByteArray(), 040755}}},
    };
    QVector<QPair<QByteArray, QByteArray>> cases;
    // The spelling d//./a.txt comes down to d/a.txt, so comparing the raw names would miss that
    // clash.
    for (const auto& t : tables)
        cases.append({t.what, makeZip(t.entries)});
    expectRefused(cases);

    // A folder named by its files first and then by an entry of its own is one folder.
    ASSERT_TRUE(extract(archive({{"d/a.txt", "a"}, {"d/", QByteArray(), 040755}}), at("dest")));
    EXPECT_EQ(readFile(at("dest/d/a.txt")), "a");
}

// Both failures come late, when part of the work is done, so they test that the old content is
// brought back and not merely that the archive is refused.
TEST_P(ZipExtractTest, AFailureLeavesAnExistingDestinationAsItWas)
{
    const QString dest = at("dest");
    // Sorted, as treeOf returns its names; sub comes after keep.txt, so appending it below keeps
    // the order.
    const QStringList before = {"a.txt", "keep.txt"};
    QDir().mkpath(at("outside"));
    const struct
    {
        const char* what;
        QVector<ZipFixtureEntry> entries;
        bool linkAtSub;
    } cases[] = {
        // Found only while extracting, after a.txt was written.
        {"checksum mismatch in the last entry", {{"a.txt", "new a"}, {"z.txt", "new z", 0100644, false, -1, true}}, false},
        // Found only when the staged tree is moved in, after a.txt was replaced.
        {"a link where a folder goes", {{"a.txt", "new a"}, {"sub/x.txt", "through the link"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from the same two files, without the link or contents of the round
        // before. Removing a link this way leaves its target alone.
        QDir(dest).removeRecursively();
        writeFile(dest + QStringLiteral("/a.txt"), "old a");
        writeFile(dest + QStringLiteral("/keep.txt"), "kept");
        if (c.linkAtSub) {
            ASSERT_TRUE(QFile::link(at("outside"), dest + QStringLiteral("/sub")));
        }

        EXPECT_FALSE(extract(archive(c.entries), dest));

        EXPECT_EQ(readFile(dest + QStringLiteral("/a.txt")), "old a");
        EXPECT_EQ(readFile(dest + QStringLiteral("/keep.txt")), "kept");
        // In the link case sub has to survive as well, since it was there before the call.
        EXPECT_EQ(treeOf(dest), c.linkAtSub ? before + QStringList{"sub"} : before);
        EXPECT_TRUE(treeOf(at("outside")).isEmpty());
        // No staging folder beside the destination.
        EXPECT_EQ(leftovers().filter(QStringLiteral("unzip")), QStringList());
    }

    // A new destination below folders that do not exist yet: none of them is left.
    EXPECT_FALSE(extract(archive({{"a.txt", "a"}, {"z.txt", "z", 0100644, false, -1, true}}), at("new/deeper/dest")));
    // Checking the topmost new folder covers deeper and dest below it.
    EXPECT_FALSE(QFileInfo::exists(at("new")));
}

// Range leaves out its end, so 0 and 2 give the indexes 0 and 1, the two rows of kPaths.
INSTANTIATE_TEST_SUITE_P(BothPaths, ZipExtractTest, ::testing::Range(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return kPaths[info.param].name; });

TEST(ZipManagerTest, OverwriteDecidesWhetherExistingFilesAreReplaced)
{
    QTemporaryDir temp;
    const QString dest = temp.path() + QStringLiteral("/dest");
    const QString zip = temp.path() + QStringLiteral("/in.zip");
    writeFile(zip, makeZip({{"a.txt", "new"}, {"b.txt", "added"}}));
    // Only a.txt exists beforehand, so one archive shows both a clash and a new file.
    writeFile(dest + QStringLiteral("/a.txt"), "old");

    // Without overwriting, an existing file is skipped and is no failure: the call returns true
    // and still adds b.txt.
    EXPECT_TRUE(ZipManager::QuaUnzipFile(zip, dest, false));
    EXPECT_EQ(readFile(dest + QStringLiteral("/a.txt")), "old");
    EXPECT_EQ(readFile(dest + QStringLiteral("/b.txt")), "added");

    EXPECT_TRUE(ZipManager::QuaUnzipFile(zip, dest, true));
    EXPECT_EQ(readFile(dest + QStringLiteral("/a.txt")), "new");

    // Puts the old text back; otherwise the next check would pass on what the call before it
    // wrote.
    writeFile(dest + QStringLiteral("/a.txt"), "old");
    EXPECT_TRUE(ZipManager::UnzipFile(zip, dest));
    EXPECT_EQ(readFile(dest + QStringLiteral("/a.txt")), "new");
}

QStringList archiveNames(const QString& path)
{
    QuaZip zip(path);
    // The marker makes an archive that does not open differ from one with no entries, which would
    // give an empty list.
    if (!zip.open(QuaZip::mdUnzip))
        return {QStringLiteral("<unreadable>")};
    return zip.getFileNameList();
}

TEST(ZipManagerTest, ZipDirPacksVisibleFilesByBareNameButNeverItself)
{
    QTemporaryDir temp;
    const QString folder = temp.path() + QStringLiteral("/pack");
    writeFile(folder + QStringLiteral("/b.log"), "log text");
    // Written after b.log but expected before it, so the packed order is by name and not by time
    // of creation.
    writeFile(folder + QStringLiteral("/a.txt"), QByteArray(20000, 'a'));
    writeFile(folder + QStringLiteral("/.hidden"), "hidden");
    writeFile(folder + QStringLiteral("/sub/c.txt"), "in a sub-folder");
    // ZipDir names the archive after the folder and puts it inside, so it can meet its own output.
    const QString archivePath = folder + QStringLiteral("/pack.zip");

    // The second run finds the archive of the first in the folder.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(ZipManager::ZipDir(folder, {}));
        EXPECT_EQ(archiveNames(archivePath), QStringList({"a.txt", "b.log"}));
    }
    QuaZip zip(archivePath);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    // Reading the entry back checks its content; the name list alone would also match empty
    // entries.
    ASSERT_TRUE(zip.setCurrentFile(QStringLiteral("a.txt")));
    QuaZipFile entry(&zip);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry.readAll(), QByteArray(20000, 'a'));
    entry.close();
    zip.close();

    // The trailing slash must not change the archive's name, and the filter must give a new
    // archive: b.log from the earlier run may not stay in it.
    ASSERT_TRUE(ZipManager::ZipDir(folder + QLatin1Char('/'), {QStringLiteral("*.txt")}));
    EXPECT_EQ(archiveNames(archivePath), QStringList({"a.txt"}));
    // The full listing, hidden names included, shows that packing leaves no working file and no
    // second archive.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({".hidden", "a.txt", "b.log", "pack.zip", "sub"}));

    EXPECT_TRUE(ZipManager::QuaZipDir(folder, {}));
}

TEST(ZipManagerTest, ZipDirFailsOnMissingFoldersAndUnreadableFiles)
{
    QTemporaryDir temp;
    EXPECT_FALSE(ZipManager::ZipDir(temp.path() + QStringLiteral("/missing"), {}));
    EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/missing/missing.zip")));

    const QString folder = temp.path() + QStringLiteral("/pack");
    writeFile(folder + QStringLiteral("/a.txt"), "a");
    ASSERT_TRUE(ZipManager::ZipDir(folder, {}));
    // The bytes of a good archive, against which both failures below are compared: a failed run
    // must leave the previous archive as it was.
    const QByteArray earlier = readFile(folder + QStringLiteral("/pack.zip"));

    const auto expectEarlierArchiveKept = [&] {
        EXPECT_EQ(readFile(folder + QStringLiteral("/pack.zip")), earlier);
        // A working file may be hidden, so the listing asks for hidden files as well.
        EXPECT_EQ(QDir(folder).entryList(QDir::Hidden | QDir::Files, QDir::Name).filter(QStringLiteral("zipdir")),
                  QStringList());
    };

    // A mode of 000 stops only non-root users.
    if (geteuid() != 0) {
        const QString locked = folder + QStringLiteral("/locked.txt");
        writeFile(locked, "locked");
        // An empty set of permissions is mode 000.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        EXPECT_FALSE(ZipManager::ZipDir(folder, {}));
        expectEarlierArchiveKept();
        // Removed so that the next failure can come only from the size limit.
        QFile::remove(locked);
    }

    // An archive that cannot be written whole: the file size limit stops it, for root too.
    QByteArray noise(1 << 20, Qt::Uninitialized);
    quint32 state = 99;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    writeFile(folder + QStringLiteral("/noise.bin"), noise);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that ZipDir can report.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again without privileges.
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the signal handler are restored, since
    // the limit covers all files the process writes.
    const bool packed = ZipManager::ZipDir(folder, {});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(packed);
    expectEarlierArchiveKept();
}

// Links are not packed: they could bring in any file, the previous archive among them, or
// one that cannot be read at all.
TEST(ZipManagerTest, ZipDirPacksRegularFilesOnly)
{
    QTemporaryDir temp;
    const QString folder = temp.path() + QStringLiteral("/pack");
    writeFile(folder + QStringLiteral("/a.txt"), "a");
    writeFile(temp.path() + QStringLiteral("/secret.txt"), "outside the folder");
    // The first run makes the archive that two of the links below point to.
    ASSERT_TRUE(ZipManager::ZipDir(folder, {}));
    const QString archivePath = folder + QStringLiteral("/pack.zip");
    ASSERT_TRUE(QFile::link(temp.path() + QStringLiteral("/secret.txt"), folder + QStringLiteral("/secret.txt")));
    ASSERT_TRUE(QFile::link(archivePath, folder + QStringLiteral("/old.zip")));
    // A hard link looks like a regular file, so leaving out symlinks is not enough to keep the
    // previous archive out under this name.
    ASSERT_EQ(::link(QFile::encodeName(archivePath).constData(), QFile::encodeName(folder + QStringLiteral("/hard.zip")).constData()), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), folder + QStringLiteral("/mem")));
    // Opening a FIFO for reading normally waits for a writer. None exists here, so a ZipDir that
    // opened it could hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo")).constData(), 0600), 0);

    ASSERT_TRUE(ZipManager::ZipDir(folder, {}));
    EXPECT_EQ(archiveNames(archivePath), QStringList({"a.txt"}));
}

// Past the largest byte array: the file is streamed into its entry, not read whole. The file
// is sparse, so it costs no disk.
TEST(ZipManagerTest, ZipDirStreamsAFileOfTwoGigabytes)
{
    QTemporaryDir temp;
    const QString folder = temp.path() + QStringLiteral("/big");
    QDir().mkpath(folder);
    // This is 2147483648, one more than a signed 32-bit integer holds.
    const qint64 size = qint64(1) << 31;
    {
        // The inner scope closes the file before it is packed.
        QFile big(folder + QStringLiteral("/big.bin"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // Sets the length without writing data; the bytes then read as zeros, which the checksum
        // below relies on.
        ASSERT_EQ(::ftruncate(big.handle(), size), 0);
    }
    writeFile(folder + QStringLiteral("/small.txt"), "small");

    ASSERT_TRUE(ZipManager::ZipDir(folder, {}));

    QuaZip zip(folder + QStringLiteral("/big.zip"));
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    // Entries come in archive order, by name, so big.bin is at index 0 and small.txt at 1.
    const QList<QuaZipFileInfo64> infos = zip.getFileInfoList64();
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos.at(0).name, QStringLiteral("big.bin"));
    EXPECT_EQ(qint64(infos.at(0).uncompressedSize), size);
    QuaCrc32 crc;
    const QByteArray zeros(1 << 20, '\0');
    // Builds the expected checksum in 2048 steps of 1 MiB, so the test does not hold the whole
    // content in memory either.
    for (qint64 done = 0; done < size; done += zeros.size())
        crc.update(zeros);
    EXPECT_EQ(infos.at(0).crc, crc.value());
    EXPECT_EQ(infos.at(1).name, QStringLiteral("small.txt"));
}

} // namespace
