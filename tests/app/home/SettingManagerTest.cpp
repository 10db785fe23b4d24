/*
 * Checks how CSettingManager builds its option maps from a user file and an edition's default
 * file, and what it leaves on disk afterwards. The fixture gives a test its own temporary
 * directory, and a call to Store() builds a new manager on the same folders there. A test
 * therefore saves through one manager and proves the result by reading it through the next, or by
 * looking at the file itself. Besides the settings, the tests cover the record file in the cache
 * folder and the emptying of the new-document folder at start.
 */
#include "AppTestSupport.h"
#include "CSettingManager.h"
#include "HomeTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// A Qt resource path, so the tests need this resource linked into the test program. Files in the
// resource system are read-only, which matters for the copy made on a first run.
const QString kEditionDefaults = QStringLiteral(":/res/conf/kl_overseas/setting/setting.ini");

using hometest::ReadAll;
using hometest::WriteAll;

class SettingStoreTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test works on paths
    // below an unusable directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The folders are given in the order settings, defaults, data, and the braces match them by
    // position alone. All but the defaults lie in the temporary directory.
    CSettingManager::Folders Folders(const QString &defaults = kEditionDefaults) const
    {
        return {SettingDir(), defaults, m_dir.path() + QStringLiteral("/data")};
    }
    QString SettingDir() const { return m_dir.path() + QStringLiteral("/setting"); }
    QString UserFile() const { return SettingDir() + QStringLiteral("/setting.ini"); }

    // A new manager is built on every call, over whatever earlier ones left in the folders.
    // Store()->... destroys its manager at the end of that statement, so a following Store() acts
    // like the next program start.
    std::unique_ptr<CSettingManager> Store(const QString &defaults = kEditionDefaults) const
    {
        return std::make_unique<CSettingManager>(Folders(defaults));
    }

    // Deletes the directory when the fixture is destroyed. The stores are locals of the test
    // bodies and are gone by then.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SettingStoreTest, FirstRunCopiesTheEditionDefaultsAsAWritableFile)
{
    const auto store = Store();
    ASSERT_TRUE(QFileInfo::exists(UserFile()));
    // A plain copy out of the resources would take over their read-only permissions, and later
    // saves to the user file would fail.
    EXPECT_TRUE(QFileInfo(UserFile()).permission(QFileDevice::WriteOwner));
    EXPECT_EQ(ReadAll(UserFile()), ReadAll(kEditionDefaults)) << "nothing was missing, so nothing was added";

    EXPECT_FALSE(store->IsDefaultViewer());
    EXPECT_TRUE(store->m_mapGeneral.value(QStringLiteral("Return_Home")).toBool());
    EXPECT_TRUE(store->m_mapGeneral.value(QStringLiteral("Convert_Open")).toBool());
    // The display settings page shows -2 as "Fit Width"; it is a mode and not a percentage.
    EXPECT_FLOAT_EQ(store->m_mapDisplay.value(QStringLiteral("Page_View")).toFloat(), -2.0f);
    EXPECT_EQ(store->m_mapDisplay.value(QStringLiteral("Page_Layout")).toInt(), 1);
    EXPECT_EQ(store->m_mapBlank.value(QStringLiteral("File_Name")).toString(), QStringLiteral("Untitled"));
    EXPECT_EQ(store->m_mapBlank.value(QStringLiteral("Page_Custom_Size")).toSize(), QSize(210, 297));
    // The exact sizes catch a key that lands in the wrong group or is added unnoticed.
    EXPECT_EQ(store->m_mapDisplay.size(), 3);
    EXPECT_EQ(store->m_mapBlank.size(), 5);
    // The top level of an INI file lists every key, so General carries copies of the others.
    EXPECT_TRUE(store->m_mapGeneral.contains(QStringLiteral("Display/Page_View")));
}

TEST_F(SettingStoreTest, MissingKeysAreAddedAndForeignKeysStayInTheFile)
{
    // The file has some known keys with values other than the defaults, lacks others, and holds
    // one key the defaults do not know. Loading has to treat the three kinds differently.
    WriteAll(UserFile(), "[General]\nDefault_Viewer=true\n\n"
                         "[Display]\nPage_Layout=3\nHand_Added=7\n\n"
                         "[Blank]\nFile_Name=Draft\n");
    const auto store = Store();
    EXPECT_TRUE(store->IsDefaultViewer());
    EXPECT_EQ(store->m_mapDisplay.value(QStringLiteral("Page_Layout")).toInt(), 3);
    // The maps take just the known keys. The unknown one is left out here but must still be in the
    // file, which is checked below.
    EXPECT_FALSE(store->m_mapDisplay.contains(QStringLiteral("Hand_Added")));
    EXPECT_EQ(store->m_mapBlank.value(QStringLiteral("File_Name")).toString(), QStringLiteral("Draft"));
    EXPECT_EQ(store->m_mapBlank.value(QStringLiteral("Page_Count")).toInt(), 1);

    // No save was asked for, so a key found here that the text above lacks was added by the
    // constructor.
    const QSettings file(UserFile(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("Blank/Page_Count")).toInt(), 1);
    EXPECT_EQ(file.value(QStringLiteral("Blank/File_Name")).toString(), QStringLiteral("Draft"));
    EXPECT_EQ(file.value(QStringLiteral("Display/Hand_Added")).toInt(), 7);
    EXPECT_FLOAT_EQ(file.value(QStringLiteral("Display/Page_View")).toFloat(), -2.0f);
}

TEST_F(SettingStoreTest, ADamagedUserFileStillYieldsEveryDefault)
{
    const char damaged[] = "\x00\xff[[[\n=\n[Blank\nPage_Count";
    // The length is passed because the data starts with a zero byte; without it the array would
    // end there and be empty. The -1 drops the terminator of the literal.
    WriteAll(UserFile(), QByteArray(damaged, sizeof damaged - 1));
    const auto store = Store();
    EXPECT_EQ(store->m_mapBlank.value(QStringLiteral("Page_Fixed_Size")).toInt(), 4);
    EXPECT_TRUE(store->m_mapGeneral.value(QStringLiteral("Restore_View")).toBool());
    // A second manager starts from the file the first one left, so the defaults must hold on the
    // next start too.
    EXPECT_EQ(Store()->m_mapBlank.value(QStringLiteral("File_Name")).toString(), QStringLiteral("Untitled"));
}

// A settings page hands the zoom back as a double; the file keeps the float form, and the
// Display value wins over General's copy of it.
TEST_F(SettingStoreTest, SavedPageViewKeepsItsVariantFormAndTheDisplayValueWins)
{
    {
        const auto store = Store();
        store->m_mapDisplay.insert(QStringLiteral("Page_View"), 150.0);
        store->m_mapBlank.insert(QStringLiteral("Page_Custom_Size"), QSizeF(100, 50));
        // General still holds its loaded copy, Display/Page_View = -2, while Display now says 150.
        // If General's copy were written last, the new zoom would be lost.
        store->UpdateSettingOption();
    }
    const QByteArray text = ReadAll(UserFile());
    // QSettings writes a double as plain text but wraps a float in @Variant(...), so this prefix
    // shows that the 150.0 inserted as a double was converted before saving. The QSizeF likewise
    // has to arrive as a whole-number @Size.
    EXPECT_TRUE(text.contains("Page_View=@Variant(")) << text.constData();
    EXPECT_TRUE(text.contains("Page_Custom_Size=@Size(100 50)")) << text.constData();

    const auto again = Store();
    EXPECT_FLOAT_EQ(again->m_mapDisplay.value(QStringLiteral("Page_View")).toFloat(), 150.0f);
    EXPECT_EQ(again->m_mapDisplay.value(QStringLiteral("Page_View")).userType(), int(QMetaType::Float));
}

TEST_F(SettingStoreTest, SetDefaultViewerReachesTheFile)
{
    // The setter works on a manager that is gone before the next line, so the value can reach the
    // second one through the file alone. Setting it back to false shows that an existing key is
    // overwritten too.
    Store()->SetDefaultViewer(true);
    EXPECT_TRUE(Store()->IsDefaultViewer());
    Store()->SetDefaultViewer(false);
    EXPECT_FALSE(Store()->IsDefaultViewer());
}

TEST_F(SettingStoreTest, AnEditionWithoutReturnHomeAndConvertOpenReadsThemAsFalse)
{
    QByteArray defaults = ReadAll(kEditionDefaults);
    ASSERT_FALSE(defaults.isEmpty());
    // Whole lines are cut out, newline included, so the keys are absent and not merely empty. Had
    // the text not matched, the contains check below would fail.
    defaults.replace("Return_Home=true\n", "").replace("Convert_Open=true\n", "");
    const QString domestic = m_dir.path() + QStringLiteral("/tr_domestic/setting.ini");
    WriteAll(domestic, defaults);

    const auto store = Store(domestic);
    EXPECT_FALSE(store->m_mapGeneral.contains(QStringLiteral("Return_Home")));
    // An absent key yields an invalid QVariant, and that converts to false.
    EXPECT_FALSE(store->m_mapGeneral.value(QStringLiteral("Convert_Open")).toBool());
    EXPECT_TRUE(store->m_mapGeneral.value(QStringLiteral("Restore_View")).toBool());
}

TEST_F(SettingStoreTest, MissingDefaultFileGivesEmptyMaps)
{
    // There is neither a user file nor a default file here, so nothing can be copied or filled in,
    // and the viewer flag falls back to false.
    const auto store = Store(m_dir.path() + QStringLiteral("/none.ini"));
    EXPECT_TRUE(store->m_mapGeneral.isEmpty());
    EXPECT_TRUE(store->m_mapBlank.isEmpty());
    EXPECT_FALSE(store->IsDefaultViewer());
}

TEST_F(SettingStoreTest, CommentDefaultsRoundTripAndAbsentGroupsStayInTheFile)
{
    const QVariantMap line {{QStringLiteral("color"), QStringLiteral("#ff0000")}, {QStringLiteral("width"), 2}};
    const QVariantMap note {{QStringLiteral("icon"), QStringLiteral("comment")}};
    {
        const auto store = Store();
        EXPECT_TRUE(store->m_mapComment.isEmpty());
        store->SetCommentOption({{QStringLiteral("Line"), line}, {QStringLiteral("Note"), note}});
    }
    const auto store = Store();
    ASSERT_EQ(store->m_mapComment.size(), 2);
    EXPECT_EQ(store->m_mapComment.value(QStringLiteral("Line")).toMap().value(QStringLiteral("width")).toInt(), 2);

    // The map in memory becomes exactly what was passed, so Note vanishes from it. The file keeps
    // the Note group, and the next manager loads it again.
    store->SetCommentOption({{QStringLiteral("Line"), line}});
    EXPECT_FALSE(store->m_mapComment.contains(QStringLiteral("Note")));
    EXPECT_EQ(Store()->m_mapComment.value(QStringLiteral("Note")).toMap().value(QStringLiteral("icon")).toString(),
              QStringLiteral("comment"));
}

TEST_F(SettingStoreTest, MenuOptionsAreFixedAndStoreNothing)
{
    const auto store = Store();
    const QByteArray before = ReadAll(UserFile());
    // What is passed has no effect: EditPdf goes in as false and still comes out as 1, and
    // PdfConverter is returned although it was not passed.
    store->SetMenuOption({{QStringLiteral("EditPdf"), false}, {QStringLiteral("Convert2Pdf"), true}});
    EXPECT_EQ(store->GetMenuOption(), QVariantMap({{QStringLiteral("EditPdf"), 1},
                                                   {QStringLiteral("PdfConverter"), 2},
                                                   {QStringLiteral("Convert2Pdf"), 4}}));
    EXPECT_EQ(ReadAll(UserFile()), before);
    EXPECT_EQ(QDir(SettingDir()).entryList(QDir::Files), QStringList({QStringLiteral("setting.ini")}));
}

TEST_F(SettingStoreTest, RecordsLiveInTheCacheFolderAndPrivateModeSignals)
{
    const QString cache = m_dir.path() + QStringLiteral("/cache");
    // Declared before the store, so the variable is set when the store is constructed and outlives
    // it.
    apptest::ScopedEnv env("TAVRIN_CACHE_DIR", QFile::encodeName(cache));
    const auto store = Store();

    EXPECT_FALSE(store->IsPrivateEnable());
    EXPECT_TRUE(QFileInfo(cache + QStringLiteral("/setting")).isDir());
    // The record functions are static and get no folder from the store; the environment variable
    // is the one place where this test names the cache folder. A record that was never written
    // reads as an invalid QVariant.
    EXPECT_FALSE(CSettingManager::GetRecordValue(QStringLiteral("Window_Geometry")).isValid());

    QSignalSpy changed(store.get(), &CSettingManager::SignalPrivateChanged);
    store->SetPrivateEnable(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(store->IsPrivateEnable());

    // The length is given because the bytes contain a zero, at which the array would otherwise
    // end. Binary data must come back from the record file byte for byte.
    const QByteArray geometry("\x01\xd9\xd0\xcb\x00\x03", 6);
    CSettingManager::SetRecordValue(QStringLiteral("Window_Geometry"), geometry);
    CSettingManager::SetRecordValue(QStringLiteral("last_folder"), QStringLiteral("/home/ü ser/Docs"));
    EXPECT_EQ(CSettingManager::GetRecordValue(QStringLiteral("Window_Geometry")).toByteArray(), geometry);
    EXPECT_EQ(CSettingManager::GetRecordValue(QStringLiteral("last_folder")).toString(), QStringLiteral("/home/ü ser/Docs"));
    EXPECT_TRUE(QFileInfo::exists(cache + QStringLiteral("/setting/record.ini")));
}

TEST_F(SettingStoreTest, StartEmptiesOnlyItsOwnNewDocumentFolder)
{
    const QString data = m_dir.path() + QStringLiteral("/data");
    const QString outside = m_dir.path() + QStringLiteral("/outside");
    WriteAll(data + QStringLiteral("/NewDoc/Untitled_1.pdf"), "old");
    WriteAll(outside + QStringLiteral("/keep.pdf"), "keep");

    const auto store = Store();
    // The path ends in a slash, so a caller can append a file name directly.
    EXPECT_EQ(store->NewDocDirPath(), data + QStringLiteral("/NewDoc/"));
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/NewDoc")).isDir());
    EXPECT_TRUE(QDir(data + QStringLiteral("/NewDoc")).isEmpty());

    // A link in place of the folder is replaced; what it points to stays.
    QDir(data + QStringLiteral("/NewDoc")).removeRecursively();
    // The folder must be gone first, since creating a link fails when the name exists. The link
    // then leads to the folder holding keep.pdf, and emptying through it would delete that file.
    ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("/NewDoc")));
    Store();
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.pdf")));

    // Without a usable data folder there is nothing of its own to empty: neither a NewDoc
    // folder below the working directory nor one at the root is touched.
    const QString work = m_dir.path() + QStringLiteral("/work");
    WriteAll(work + QStringLiteral("/NewDoc/keep.pdf"), "keep");
    WriteAll(work + QStringLiteral("/rel/NewDoc/keep.pdf"), "keep");
    const QString oldCurrent = QDir::currentPath();
    // The working directory belongs to the whole process, so it is put back before the checks
    // below. Otherwise later tests would run inside a directory that is about to be deleted.
    ASSERT_TRUE(QDir::setCurrent(work));
    // Simply appending /NewDoc to these would give /NewDoc for the empty string and
    // work/rel/NewDoc for "rel". An empty NewDocDirPath is how the manager says it has no such
    // folder.
    for (const QString &dataDir : {QString(), QStringLiteral("rel"), QStringLiteral("/")}) {
        const CSettingManager bad({SettingDir(), kEditionDefaults, dataDir});
        EXPECT_TRUE(bad.NewDocDirPath().isEmpty()) << dataDir.toStdString();
    }
    QDir::setCurrent(oldCurrent);
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/NewDoc/keep.pdf")));
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/rel/NewDoc/keep.pdf")));
}
