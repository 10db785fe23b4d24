/*
 * Checks the store of recently opened documents against its list file, and formatFilePath, the
 * function that names the thumbnails. Tests of stored data write recentfiles.json first and then
 * build a store over the same directory, so the file is the input. Results are read from two
 * sides: through the store's getters and signals, and by parsing the file again after a call,
 * which shows that the change was saved as well as held in memory. The naming tests need no store
 * and look at the returned string alone.
 */
#include "CRecentManager.h"
#include "HomeTestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Google Test builds a new fixture object for each test, so every test has its own directory and
// no list or thumbnail passes from one to the next.
class RecentStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Doc with an empty name gives the docs folder itself, so the folder exists before a test
        // writes or links a document in it.
        QDir().mkpath(Doc(QString()));
    }

    QString RecentDir() const { return m_dir.path() + QStringLiteral("/recent"); }
    QString ListFile() const { return RecentDir() + QStringLiteral("/recentfiles.json"); }
    QString Doc(const QString &name) const { return m_dir.path() + QStringLiteral("/docs/") + name; }
    // Uses the production naming function, so tests built on this helper prove that the store
    // looks in the right place, not that the name has the right form. The RecentThumbnailName
    // tests cover the form.
    QString Thumb(const QString &docPath) const { return RecentDir() + QStringLiteral("/thumb/") + formatFilePath(docPath); }

    // Each call makes an independent store over the same directory. Calling it again after the
    // first store is gone stands for a restart of the program.
    std::unique_ptr<CRecentManager> Store() const { return std::make_unique<CRecentManager>(RecentDir()); }

    void WriteList(const QJsonArray &items) const { hometest::WriteAll(ListFile(), QJsonDocument(items).toJson()); }

    // Reads the disk, not the store. A missing file, broken JSON and a real empty array all come
    // back as an empty array, so a size of 0 from here does not prove that a valid list was
    // written.
    QJsonArray ReadList() const
    {
        QFile file(ListFile());
        if (!file.open(QIODevice::ReadOnly))
            return QJsonArray();
        return QJsonDocument::fromJson(file.readAll()).array();
    }

    // One solid colour per picture lets a test tell from a single pixel whose thumbnail it got.
    // The format is passed explicitly because a thumbnail name may have no suffix to derive it
    // from. A failed assertion in here ends this helper but not the test that called it.
    void WriteThumb(const QString &docPath, Qt::GlobalColor colour) const
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(colour);
        QDir().mkpath(RecentDir() + QStringLiteral("/thumb"));
        ASSERT_TRUE(image.save(Thumb(docPath), "PNG"));
    }

    // Deletes the directory with its contents when the fixture is destroyed, after the stores that
    // are local to the test body.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(RecentStoreTest, AnAddedEntryIsInsertedFirstWithEveryKey)
{
    // 1536 bytes are 1.5 times 1024, which gives the "1.50 KB" expected from the view below, while
    // the list file keeps the plain number.
    hometest::WriteAll(Doc(QStringLiteral("a.pdf")), QByteArray(1536, 'x'));
    hometest::WriteAll(Doc(QStringLiteral("b.pdf")), "b");
    const auto store = Store();
    QSignalSpy added(store.get(), &CRecentManager::SignalRecentItemAdded);
    // No real count is -1, so the value also shows whether the slot ran. It is taken inside the
    // signal: 2 after the second add means the entry was already in the list when the signal went
    // out.
    int countSeen = -1;
    QObject::connect(store.get(), &CRecentManager::SignalRecentItemAdded,
                     [&store, &countSeen] { countSeen = store->GetRecentCount(); });

    // Three keys the store keeps and one it must drop. The remaining keys of the entry have to be
    // filled in by the store.
    store->AddRecentItem(Doc(QStringLiteral("a.pdf")), {{QStringLiteral("pageIndex"), 4},
                                                       {QStringLiteral("zoom"), 150.5},
                                                       {QStringLiteral("hasPassword"), true},
                                                       {QStringLiteral("unknown"), 9}});
    store->AddRecentItem(Doc(QStringLiteral("b.pdf")), {});
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(1).at(0).toInt(), 0);
    EXPECT_EQ(added.at(1).at(1).toString(), Doc(QStringLiteral("b.pdf")));
    EXPECT_EQ(countSeen, 2) << "the signal follows the change";

    const QJsonArray list = ReadList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).toObject().value(QStringLiteral("path")).toString(), Doc(QStringLiteral("b.pdf")));
    const QJsonObject a = list.at(1).toObject();
    // The exact size pins down the stored format: all keys are written although the caller gave
    // three valid ones. Adding a key to the format means changing this number.
    EXPECT_EQ(a.keys().size(), 14);
    EXPECT_FALSE(a.contains(QStringLiteral("unknown")));
    EXPECT_EQ(a.value(QStringLiteral("fileSize")).toInt(), 1536);
    EXPECT_EQ(a.value(QStringLiteral("pageIndex")).toInt(), 4);
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("zoom")).toDouble(), 150.5);
    EXPECT_TRUE(a.value(QStringLiteral("hasPassword")).toBool());
    // The fallback of -9 tells a stored 0 from a missing key, which a plain toInt() would also
    // report as 0. The pin check below uses true as its fallback for the same reason.
    EXPECT_EQ(a.value(QStringLiteral("displayMode")).toInt(-9), 0) << "a missing view key is stored as 0";
    EXPECT_FALSE(a.value(QStringLiteral("pin")).toBool(true));
    EXPECT_NEAR(a.value(QStringLiteral("openTime")).toDouble(), double(QDateTime::currentSecsSinceEpoch()), 5.0);

    // "b" was inserted in front, so "a" now sits at index 1.
    const QVariantMap view = store->GetRecentInfoByIndex(1);
    EXPECT_EQ(view.value(QStringLiteral("fileName")).toString(), QStringLiteral("a"));
    EXPECT_EQ(view.value(QStringLiteral("fileSize")).toString(), QStringLiteral("1.50 KB"));
    EXPECT_FLOAT_EQ(view.value(QStringLiteral("zoom")).toFloat(), 150.5f);
    EXPECT_EQ(view.value(QStringLiteral("pageIndex")).toInt(), 4);
}

TEST_F(RecentStoreTest, ReopeningThroughALinkRefreshesOnlyTheOpenTime)
{
    hometest::WriteAll(Doc(QStringLiteral("a.pdf")), "a");
    // The first argument is the existing file and the second the link to create, so both names
    // lead to one document.
    ASSERT_TRUE(QFile::link(Doc(QStringLiteral("a.pdf")), Doc(QStringLiteral("link.pdf"))));
    // The old values are chosen to be told apart from new ones: any current time is greater than
    // 1000, and page 3 differs from the 7 passed on reopening.
    WriteList({QJsonObject {{QStringLiteral("path"), Doc(QStringLiteral("a.pdf"))},
                            {QStringLiteral("openTime"), 1000},
                            {QStringLiteral("pageIndex"), 3}}});
    const auto store = Store();
    QSignalSpy added(store.get(), &CRecentManager::SignalRecentItemAdded);
    QSignalSpy changed(store.get(), &CRecentManager::SignalRecentItemChanged);

    store->AddRecentItem(Doc(QStringLiteral("link.pdf")), {{QStringLiteral("pageIndex"), 7}});
    EXPECT_EQ(store->GetRecentCount(), 1);
    EXPECT_EQ(added.count(), 0);
    // A known document is reported as changed at its row, with an empty string as the second
    // argument, and not as added.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    EXPECT_TRUE(changed.at(0).at(1).toString().isEmpty());

    const QJsonObject entry = ReadList().at(0).toObject();
    EXPECT_EQ(entry.value(QStringLiteral("path")).toString(), Doc(QStringLiteral("a.pdf")));
    EXPECT_EQ(entry.value(QStringLiteral("pageIndex")).toInt(), 3);
    EXPECT_GT(entry.value(QStringLiteral("openTime")).toInt(), 1000);
    // The lookup has to resolve both the "./" and the link to arrive at the stored path.
    EXPECT_EQ(store->GetIndexByFilePath(Doc(QStringLiteral("./link.pdf"))), 0);
}

TEST_F(RecentStoreTest, AMissingFileMatchesNothingUntilItIsBack)
{
    const QString gone = Doc(QStringLiteral("gone.pdf"));
    // The second entry has no path at all. Without a special rule, a lookup with an empty path
    // could match it.
    WriteList({QJsonObject {{QStringLiteral("path"), gone}, {QStringLiteral("zoom"), 80}}, QJsonObject {}});
    const auto store = Store();
    QSignalSpy changed(store.get(), &CRecentManager::SignalRecentItemChanged);

    EXPECT_EQ(store->GetIndexByFilePath(gone), -1);
    EXPECT_TRUE(store->GetRecentInfoByPath(gone).isEmpty());
    EXPECT_EQ(store->GetIndexByFilePath(QString()), -1) << "an entry without a path matches nothing";
    // The list does hold this path, but its file is not on disk, so neither call may find the
    // entry or emit a signal.
    store->UpdateRecentItem(gone, {{QStringLiteral("zoom"), 120}});
    store->FirstThumbRendered(gone, true);
    EXPECT_EQ(changed.count(), 0);

    // The same store object is asked again without reloading, so whether the file exists must be
    // tested at each lookup and not remembered. The zoom of 80 shows that the update to 120 above
    // left no trace.
    hometest::WriteAll(gone, "back");
    EXPECT_EQ(store->GetIndexByFilePath(gone), 0);
    EXPECT_FLOAT_EQ(store->GetRecentInfoByPath(gone).value(QStringLiteral("zoom")).toFloat(), 80.0f);
}

TEST_F(RecentStoreTest, EntriesReadBackWithTheViewDefaults)
{
    hometest::WriteAll(Doc(QStringLiteral("a.b.pdf")), "x");
    // The list holds an entry with nothing but a path and a bare number that is no object. Both
    // count as entries and both must read back with the same defaults.
    WriteList({QJsonObject {{QStringLiteral("path"), Doc(QStringLiteral("a.b.pdf"))}}, 42});
    const auto store = Store();
    ASSERT_EQ(store->GetRecentCount(), 2);

    for (int index : {0, 1}) {
        const QVariantMap view = store->GetRecentInfoByIndex(index);
        EXPECT_FLOAT_EQ(view.value(QStringLiteral("zoom")).toFloat(), 100.0f);
        // A key missing from the file reads as 1 here, whereas AddRecentItem writes 0 for a view
        // key it was not given. The two defaults are separate and must not be merged.
        EXPECT_EQ(view.value(QStringLiteral("displayMode")).toInt(), 1);
        EXPECT_EQ(view.value(QStringLiteral("pageIndex")).toInt(), 0);
        EXPECT_FALSE(view.value(QStringLiteral("hasPassword")).toBool());
        EXPECT_TRUE(view.value(QStringLiteral("leftSide")).toBool());
        EXPECT_EQ(view.value(QStringLiteral("leftSideIndex")).toInt(), 0);
        EXPECT_TRUE(view.value(QStringLiteral("rightSide")).toBool());
        EXPECT_EQ(view.value(QStringLiteral("rightSideIndex")).toInt(), -1);
        EXPECT_EQ(view.value(QStringLiteral("openTime")).toInt(), 0);
        // A default-constructed QJsonValue is null, not undefined, so this holds only if the map
        // really carries the undefined value of the absent key.
        EXPECT_TRUE(view.value(QStringLiteral("pin")).value<QJsonValue>().isUndefined());
        EXPECT_TRUE(view.value(QStringLiteral("thumbnail")).value<QImage>().isNull());
    }
    // Only the last suffix is cut off: "a.b.pdf" becomes "a.b".
    EXPECT_EQ(store->GetRecentInfoByIndex(0).value(QStringLiteral("fileName")).toString(), QStringLiteral("a.b"));
    EXPECT_EQ(store->GetRecentInfoByIndex(1).value(QStringLiteral("fileSize")).toString(), QStringLiteral("0 B"));
    // With two entries, 2 is the first index past the end. Both bad indexes give an empty map, not
    // one filled with defaults.
    EXPECT_TRUE(store->GetRecentInfoByIndex(2).isEmpty());
    EXPECT_TRUE(store->GetRecentInfoByIndex(-1).isEmpty());
}

TEST_F(RecentStoreTest, UnreadableListsStartEmptyAndAreReplacedByAnArray)
{
    // In turn: valid JSON that is an object, an array cut short, an empty file, and two raw bytes.
    // The last needs its length spelled out, since its leading zero byte would otherwise end the
    // string at once.
    const QByteArray lists[] = {"{\"path\": \"/x.pdf\"}", "[{\"path\": ", "", QByteArray("\x00\xff", 2)};
    for (const QByteArray &bytes : lists) {
        hometest::WriteAll(ListFile(), bytes);
        const auto store = Store();
        EXPECT_EQ(store->GetRecentCount(), 0) << bytes.constData();
        hometest::WriteAll(Doc(QStringLiteral("a.pdf")), "a");
        // Adding to a list that could not be read has to write a proper array with just the new
        // entry, leaving nothing of the old bytes.
        store->AddRecentItem(Doc(QStringLiteral("a.pdf")), {});
        EXPECT_EQ(ReadList().size(), 1);
    }
}

TEST_F(RecentStoreTest, UpdateChangesOnlyTheGivenViewKeys)
{
    hometest::WriteAll(Doc(QStringLiteral("a.pdf")), "a");
    const auto store = Store();
    store->AddRecentItem(Doc(QStringLiteral("a.pdf")), {{QStringLiteral("pageIndex"), 2}, {QStringLiteral("displayMode"), 3}});
    const int openTime = ReadList().at(0).toObject().value(QStringLiteral("openTime")).toInt();

    // Three cases in one call: a view key takes its value even when negative, an invalid QVariant
    // leaves the old page 2 in place, and openTime is not a view key, so the 5 is ignored.
    store->UpdateRecentItem(Doc(QStringLiteral("a.pdf")), {{QStringLiteral("zoom"), -2},
                                                          {QStringLiteral("pageIndex"), QVariant()},
                                                          {QStringLiteral("openTime"), 5}});
    const QJsonObject entry = ReadList().at(0).toObject();
    EXPECT_DOUBLE_EQ(entry.value(QStringLiteral("zoom")).toDouble(), -2.0);
    EXPECT_EQ(entry.value(QStringLiteral("pageIndex")).toInt(), 2);
    EXPECT_EQ(entry.value(QStringLiteral("displayMode")).toInt(), 3);
    EXPECT_EQ(entry.value(QStringLiteral("openTime")).toInt(), openTime);
}

TEST_F(RecentStoreTest, TheFirstThumbnailFlagSurvivesARestart)
{
    hometest::WriteAll(Doc(QStringLiteral("locked.pdf")), "a");
    {
        // The inner block destroys this store before the next one is built, so the flag can reach
        // the second store through the file alone.
        const auto store = Store();
        store->AddRecentItem(Doc(QStringLiteral("locked.pdf")), {});
        QSignalSpy changed(store.get(), &CRecentManager::SignalRecentItemChanged);
        store->FirstThumbRendered(Doc(QStringLiteral("locked.pdf")), true);
        EXPECT_EQ(changed.count(), 1);
    }
    EXPECT_TRUE(Store()->GetRecentInfoByIndex(0).value(QStringLiteral("hasPassword")).toBool());
}

TEST_F(RecentStoreTest, PinningAndUnpinningBothStampTheTime)
{
    // The document is never created on disk. Pinning goes by index, so unlike the lookups by path
    // it does not need the file.
    WriteList({QJsonObject {{QStringLiteral("path"), Doc(QStringLiteral("a.pdf"))}, {QStringLiteral("pinTime"), 7}}});
    const auto store = Store();
    QSignalSpy changed(store.get(), &CRecentManager::SignalRecentItemChanged);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (bool pin : {true, false}) {
        store->PinRecentItem(0, pin);
        const QJsonObject entry = ReadList().at(0).toObject();
        // The fallback is the opposite of the expected value, so a missing key fails in both
        // rounds.
        EXPECT_EQ(entry.value(QStringLiteral("pin")).toBool(!pin), pin);
        EXPECT_NEAR(entry.value(QStringLiteral("pinTime")).toDouble(), double(now), 5.0);
    }
    // One past the end and below zero: both are ignored, so the signal count stays at the 2 from
    // the loop.
    store->PinRecentItem(1, true);
    store->PinRecentItem(-1, true);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(RecentStoreTest, RenameCarriesTheThumbnailAndNeverOverwritesOne)
{
    const QString a = Doc(QStringLiteral("a.pdf"));
    const QString b = Doc(QStringLiteral("b.pdf"));
    const QString c = Doc(QStringLiteral("c.pdf"));
    hometest::WriteAll(a, "a");
    const auto store = Store();
    store->AddRecentItem(a, {});
    WriteThumb(a, Qt::red);
    ASSERT_EQ(store->GetRecentInfoByIndex(0).value(QStringLiteral("thumbnail")).value<QImage>().pixel(0, 0),
              QColor(Qt::red).rgb());

    // The file is renamed first; the store then follows it from the old path.
    ASSERT_TRUE(QFile::rename(a, b));
    QSignalSpy changed(store.get(), &CRecentManager::SignalRecentItemChanged);
    // The old file is already gone here, so the entry must be found by its stored path. A lookup
    // that demands an existing file, as GetIndexByFilePath does, would miss it.
    store->RenameRecentItemData(a, b);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store->GetIndexByFilePath(b), 0);
    store->RenameRecentItemData(Doc(QStringLiteral("nobody.pdf")), c);
    EXPECT_EQ(changed.count(), 1) << "a path no entry holds moves nothing";
    EXPECT_EQ(ReadList().at(0).toObject().value(QStringLiteral("path")).toString(), b);
    EXPECT_FALSE(QFileInfo::exists(Thumb(a)));
    EXPECT_FALSE(store->GetRecentInfoByIndex(0).value(QStringLiteral("thumbnail")).value<QImage>().isNull());

    WriteThumb(c, Qt::blue);
    // The overload by index, with a picture already waiting under the target name. The blue one
    // stays, and the red one remains under b's name instead of replacing it.
    store->RenameRecentItemData(0, c);
    EXPECT_EQ(QImage(Thumb(c)).pixel(0, 0), QColor(Qt::blue).rgb()) << "an existing thumbnail is kept";
    EXPECT_TRUE(QFileInfo::exists(Thumb(b)));
}

// The readable parts of these two paths are the same; each keeps its own picture.
TEST_F(RecentStoreTest, RemovingAnEntryDeletesOnlyItsOwnThumbnail)
{
    const QString first = Doc(QStringLiteral("a/b_c.pdf"));
    const QString second = Doc(QStringLiteral("a_b/c.pdf"));
    hometest::WriteAll(first, "1");
    hometest::WriteAll(second, "2");
    const auto store = Store();
    store->AddRecentItem(first, {});
    store->AddRecentItem(second, {});
    WriteThumb(first, Qt::red);
    WriteThumb(second, Qt::green);
    // "first" was added earlier and so moved down to index 1, the index removed below.
    EXPECT_EQ(store->GetRecentInfoByIndex(1).value(QStringLiteral("thumbnail")).value<QImage>().pixel(0, 0),
              QColor(Qt::red).rgb());

    QSignalSpy deleted(store.get(), &CRecentManager::SignalRecentItemDeleted);
    store->RemoveRecentItem(1);
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(1).toString(), first);
    EXPECT_FALSE(QFileInfo::exists(Thumb(first)));
    EXPECT_EQ(QImage(Thumb(second)).pixel(0, 0), QColor(Qt::green).rgb());
    EXPECT_EQ(ReadList().size(), 1);

    store->RemoveRecentItem(5);
    EXPECT_EQ(deleted.count(), 1);
}

TEST_F(RecentStoreTest, RemoveAllLeavesAnEmptyArrayAndAnEmptyThumbnailFolder)
{
    hometest::WriteAll(Doc(QStringLiteral("a.pdf")), "a");
    const auto store = Store();
    store->AddRecentItem(Doc(QStringLiteral("a.pdf")), {});
    WriteThumb(Doc(QStringLiteral("a.pdf")), Qt::red);
    // Belongs to no entry, so deleting thumbnails entry by entry would leave it behind.
    hometest::WriteAll(RecentDir() + QStringLiteral("/thumb/stray.png"), "x");

    QSignalSpy all(store.get(), &CRecentManager::SignalRecentRemoveAll);
    store->RemoveAllRecentItem();
    EXPECT_EQ(all.count(), 1);
    EXPECT_EQ(store->GetRecentCount(), 0);
    // Opens the file directly because ReadList would return an empty array for a missing or broken
    // file too.
    QFile file(ListFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(file.readAll()).isArray());
    EXPECT_TRUE(ReadList().isEmpty());
    EXPECT_TRUE(QFileInfo(store->ThumbDirPath()).isDir());
    EXPECT_TRUE(QDir(store->ThumbDirPath()).isEmpty());
}

TEST(RecentThumbnailName, ReadableNamePlusAHashOfThePath)
{
    // Separators turn into underscores, and ":\" gives a single one. A final .pdf in any case
    // becomes .png after the hash, an inner ".pdf/" becomes ".png_", and ".pdf.bak" stays as it
    // is. An empty path leaves just the hyphen and the hash.
    const struct {
        QString path;
        QString readable; // what comes before "-<hash>"
        QString suffix;
    } cases[] = {
        {QStringLiteral("/home/user/Docs/Report.PDF"), QStringLiteral("_home_user_Docs_Report"), QStringLiteral(".png")},
        {QStringLiteral("C:\\Files\\A.Pdf"), QStringLiteral("C_Files_A"), QStringLiteral(".png")},
        {QStringLiteral("/x/a.pdf.bak"), QStringLiteral("_x_a.pdf.bak"), QString()},
        {QStringLiteral("/x/a.pdf/b.pdf"), QStringLiteral("_x_a.png_b"), QStringLiteral(".png")},
        {QStringLiteral("/x/y.png"), QStringLiteral("_x_y.png"), QString()},
        {QString(), QString(), QString()},
    };
    for (const auto &c : cases) {
        const QString name = formatFilePath(c.path);
        // The readable part is escaped because its dots would match any character, and the pattern
        // is anchored at both ends so that extra text fails.
        const QRegularExpression form(QStringLiteral("^") + QRegularExpression::escape(c.readable)
                                      + QStringLiteral("-[0-9a-f]{12}") + QRegularExpression::escape(c.suffix)
                                      + QStringLiteral("$"));
        EXPECT_TRUE(form.match(name).hasMatch()) << c.path.toStdString() << " -> " << name.toStdString();
        EXPECT_EQ(formatFilePath(c.path), name) << "the same path always gives the same name";
    }
}

TEST(RecentThumbnailName, DistinctPathsNeverShareAName)
{
    // Paths such as "/a/b_c.pdf", "/a_b/c.pdf" and "/a/b/c.pdf" all flatten to "_a_b_c", so the
    // hash has to keep them apart. It must cover the original path, including letter case and the
    // kind of separator.
    const QStringList paths = {QStringLiteral("/a/b_c.pdf"), QStringLiteral("/a_b/c.pdf"), QStringLiteral("/a/b/c.pdf"),
                               QStringLiteral("/ab/c.pdf"),  QStringLiteral("/a:b/c.pdf"), QStringLiteral("/A/b_c.pdf"),
                               QStringLiteral("/a/b_c.PDF"), QStringLiteral("\\a\\b_c.pdf")};
    QSet<QString> names;
    for (const QString &path : paths)
        names.insert(formatFilePath(path));
    EXPECT_EQ(names.size(), paths.size());

    // Long paths keep the end of their name; two that differ only early still differ.
    const QString tail = QString(250, QLatin1Char('d')) + QStringLiteral(".pdf");
    // The paths differ in their second character, which shortening cuts away, so the hash must be
    // taken from the full path before it is shortened.
    EXPECT_NE(formatFilePath(QStringLiteral("/1/") + tail), formatFilePath(QStringLiteral("/2/") + tail));
}

TEST(RecentThumbnailName, LongNamesFitAFileName)
{
    // The limit counts UTF-8 bytes, not characters. This path has 250 bytes; the next has 150
    // characters of 3 bytes, 455 in total; the last has 99 characters of 4 bytes, 402 in total,
    // each a surrogate pair in a QString.
    const QString ascii = QStringLiteral("/") + QString(245, QLatin1Char('d')) + QStringLiteral(".pdf");
    const QString wide = QStringLiteral("/") + QString(150, QChar(0x6587)) + QStringLiteral(".pdf");
    QString astral = QStringLiteral("/");
    for (int i = 0; i < 99; ++i)
        astral += QString::fromUcs4(U"\U0001F600");
    astral += QStringLiteral("x.pdf");
    for (const QString &path : {ascii, wide, astral}) {
        const QString name = formatFilePath(path);
        EXPECT_LE(name.toUtf8().size(), 200) << name.toStdString();
        EXPECT_TRUE(name.endsWith(QLatin1String(".png")));
        // Shortening removes text from the front, so a cut through a surrogate pair would leave
        // its second half as the first unit. The round trip below would expose a lone half
        // anywhere in the name.
        EXPECT_FALSE(name.at(0).isLowSurrogate()) << "a character is never cut in half";
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
    }
    // The x is the last character before the suffix. Finding it right before the hyphen of the
    // hash shows that the end of the name was kept.
    EXPECT_TRUE(formatFilePath(astral).contains(QLatin1String("x-")));
    // A short path keeps all of its readable part.
    const QString shortPath = QStringLiteral("/") + QString(150, QLatin1Char('d')) + QStringLiteral(".pdf");
    // One underscore, 150 letters, the hyphen, 12 hash digits and ".png" make 168 bytes, which is
    // under the limit of 200, so nothing is cut.
    EXPECT_TRUE(formatFilePath(shortPath).startsWith(QLatin1String("_") + QString(150, QLatin1Char('d'))));
}
