/*
 * Checks how a settings store turns its blank-document values into a page size in points and a
 * free file name. Each test builds its own CSettingManager over a fresh temporary folder, writes
 * values straight into m_mapBlank and asks the store again, so no restart lies between a change
 * and its effect. The naming tests also put real files, folders and links in the store's document
 * folder, because the answer depends on what lies there.
 */
#include "CSettingManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

class BlankDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_store = NewStore();
    }

    std::unique_ptr<CSettingManager> NewStore() const
    {
        return std::make_unique<CSettingManager>(
            CSettingManager::Folders {m_dir.path() + QStringLiteral("/setting"),
                                      QStringLiteral(":/res/conf/kl_overseas/setting/setting.ini"),
                                      m_dir.path() + QStringLiteral("/data")});
    }

    QString NewDoc(const QString &name) const { return m_store->NewDocDirPath() + name; }

    // Opening for writing is enough to create the empty file, but QFile makes no folders, so the
    // store's document folder has to exist already. A failed assertion ends this helper, not the
    // test that called it.
    static void Touch(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_dir;
    // Declared after m_dir, so the store is destroyed before its folder is removed.
    std::unique_ptr<CSettingManager> m_store;
};

} // namespace

TEST_F(BlankDocumentTest, PageSizesInPoints)
{
    const QVariant none;
    const QVariant custom = QSize(100, 50);
    const struct {
        QVariant fixed;
        int orientation;
        QVariant custom;
        // Points are millimetres / 25.4 * 72, rounded: A4 is 210 x 297 mm, so 595.3 and 841.9 give
        // 595 x 842. Fractions of a millimetre count: 100.4 gives 284.6 and so 285, where 100
        // gives 283. Index 21, one past the last table row, and -1 both mean the custom size,
        // whose sides are swapped by any orientation but 0.
        QSizeF points;
    } cases[] = {
        {4, 0, none, {595, 842}},         // the default A4, portrait
        {4, 1, none, {842, 595}},
        {4, 7, none, {842, 595}},         // any orientation but 0 is landscape
        {6, 0, none, {298, 420}},         // A6
        {0, 0, none, {2384, 3370}},       // A0
        {13, 0, none, {612, 791}},        // ANSI A
        {20, 0, none, {516, 729}},        // JIS B5
        {21, 0, custom, {283, 142}},
        {-1, 1, custom, {142, 283}},
        {21, 0, QSizeF(100.4, 49.6), {285, 141}},
        // A missing, unreadable or empty custom size is A4; a usable one is held to 1..5080 mm.
        {21, 0, none, {595, 842}},
        {21, 1, QStringLiteral("junk"), {842, 595}},
        {21, 0, QSizeF(0, 50), {595, 842}},
        {21, 0, QSizeF(-10, 50), {595, 842}},
        {21, 0, QSizeF(qQNaN(), 50), {595, 842}},
        {21, 0, QSizeF(9000, 0.2), {14400, 3}},
        {21, 0, QSizeF(qInf(), 10), {595, 842}},
        {QStringLiteral("x"), 0, none, {2384, 3370}}, // unreadable index counts as 0
    };
    for (const auto &c : cases) {
        // All three keys are written in every round, so no case inherits a value from the one
        // before.
        m_store->m_mapBlank.insert(QStringLiteral("Page_Fixed_Size"), c.fixed);
        m_store->m_mapBlank.insert(QStringLiteral("Page_Orientation"), c.orientation);
        m_store->m_mapBlank.insert(QStringLiteral("Page_Custom_Size"), c.custom);
        EXPECT_EQ(m_store->GetBlankPageSize(), c.points)
            << c.fixed.toString().toStdString() << " orientation " << c.orientation;
    }
}

TEST_F(BlankDocumentTest, TheDefaultSettingsGiveA4Portrait)
{
    EXPECT_EQ(m_store->GetBlankPageSize(), QSizeF(595, 842));
}

// The preferences list the labels; each must name the size its row holds.
TEST_F(BlankDocumentTest, EveryPaperLabelNamesItsOwnSize)
{
    const QList<CSettingManager::PaperSize> &sizes = CSettingManager::PaperSizes();
    ASSERT_EQ(sizes.size(), 21);
    const QRegularExpression form(QStringLiteral("^[A-Z0-9 ]+ \\((\\d+) x (\\d+) mm\\)$"));
    QStringList labels;
    for (const auto &size : sizes) {
        const QString label = QString::fromLatin1(size.label);
        const QRegularExpressionMatch match = form.match(label);
        ASSERT_TRUE(match.hasMatch()) << size.label;
        EXPECT_EQ(QSizeF(match.captured(1).toInt(), match.captured(2).toInt()), size.millimetres) << size.label;
        EXPECT_LT(size.millimetres.width(), size.millimetres.height()) << size.label;
        // Drops the four size words: "ANSI A (216 x 279 mm)" splits at spaces into six fields, and
        // the fifth from the end closes the name "ANSI A".
        labels << label.section(QLatin1Char(' '), 0, -5);
    }
    // The order matters as much as the names, since Page_Fixed_Size is a position in this list: 4
    // is A4, 13 ANSI A, 20 JIS B5.
    EXPECT_EQ(labels.join(QLatin1Char(',')),
              QStringLiteral("A0,A1,A2,A3,A4,A5,A6,B1,B2,B3,B4,B5,B6,ANSI A,ANSI B,ANSI C,ANSI D,"
                             "JIS B2,JIS B3,JIS B4,JIS B5"));
}

TEST_F(BlankDocumentTest, NamesTakeTheFirstFreeNumber)
{
    const QString folder = m_store->NewDocDirPath();
    EXPECT_EQ(folder, m_dir.path() + QStringLiteral("/data/NewDoc/"));
    EXPECT_EQ(m_store->GetBlankDocName(QString()), NewDoc(QStringLiteral("Untitled_1.pdf")));
    EXPECT_FALSE(QFileInfo::exists(NewDoc(QStringLiteral("Untitled_1.pdf")))) << "a name is not a file";

    Touch(NewDoc(QStringLiteral("Untitled_1.pdf")));
    Touch(NewDoc(QStringLiteral("Untitled_2.pdf")));
    EXPECT_EQ(m_store->GetBlankDocName(QString()), NewDoc(QStringLiteral("Untitled_3.pdf")));
    QFile::remove(NewDoc(QStringLiteral("Untitled_1.pdf")));
    // A gap is filled before the count goes on, so 1 comes back although 2 is still taken.
    EXPECT_EQ(m_store->GetBlankDocName(QString()), NewDoc(QStringLiteral("Untitled_1.pdf")));

    // A folder or a dangling link holds a name as well as a file does.
    QDir().mkpath(NewDoc(QStringLiteral("Untitled_1.pdf")));
    QFile::link(NewDoc(QStringLiteral("gone.pdf")), NewDoc(QStringLiteral("Untitled_3.pdf")));
    // 1 is now a folder, 2 a file and 3 a link to nothing. QFileInfo::exists follows links and
    // answers false for 3, so that check alone would offer a taken name.
    EXPECT_EQ(m_store->GetBlankDocName(QString()), NewDoc(QStringLiteral("Untitled_4.pdf")));

    EXPECT_EQ(m_store->GetBlankDocName(QStringLiteral("photo")), NewDoc(QStringLiteral("photo_1.pdf")));
    m_store->m_mapBlank.insert(QStringLiteral("File_Name"), QStringLiteral("Draft"));
    EXPECT_EQ(m_store->GetBlankDocName(QString()), NewDoc(QStringLiteral("Draft_1.pdf")));
    m_store->m_mapBlank.insert(QStringLiteral("File_Name"), QString());
    // An empty stored name is used as it stands; it does not fall back to Untitled.
    EXPECT_EQ(m_store->GetBlankDocName(QString()), NewDoc(QStringLiteral("_1.pdf")));
    // A hand-edited name cannot lead out of the folder.
    m_store->m_mapBlank.insert(QStringLiteral("File_Name"), QStringLiteral("../../etc/x"));
    // The slashes are dropped and the dots stay, which leaves one harmless file name component.
    EXPECT_EQ(m_store->GetBlankDocName(QString()), NewDoc(QStringLiteral("....etcx_1.pdf")));
}

TEST_F(BlankDocumentTest, AllNinetyNineTakenGivesTheTempName)
{
    for (int n = 1; n <= 99; ++n)
        Touch(NewDoc(QStringLiteral("Untitled_%1.pdf").arg(n)));
    EXPECT_EQ(m_store->GetBlankDocName(QString()), NewDoc(QStringLiteral("Untitled_temp.pdf")));

    // The next start empties the folder, and numbering begins again.
    m_store = NewStore();
    EXPECT_TRUE(QDir(m_store->NewDocDirPath()).isEmpty());
    EXPECT_EQ(m_store->GetBlankDocName(QString()), NewDoc(QStringLiteral("Untitled_1.pdf")));
}
