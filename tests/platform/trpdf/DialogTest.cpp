/*
 * Runs the password and rename dialogs through exec() with answers set beforehand, so that nobody
 * has to type, and checks the names made for thumbnails. The answers are static: they are set
 * before exec(), can outlast a box and are cleared at the end so that later tests do not inherit
 * them.
 */
#include "TrpdfTestSupport.h"

#include <CRenameBox.h>
#include <MainBox.h>
#include <PswBox.h>

#include <QFileInfo>
#include <QRegularExpression>

using namespace trpdftest;

TEST(PswBoxTest, TriesEachAnswerUntilOneIsAccepted)
{
    PswBox::SetTestAnswers({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    PswBox box;
    QStringList tried;
    // The verdict travels back through the reference, which works because the slot runs directly
    // within the emit. Refusing "a" makes the box go on to "b".
    QObject::connect(&box, &PswBox::SignalCheckPsw, [&](bool &ok) {
        tried << box.getPassword();
        ok = box.getPassword() == QLatin1String("b");
    });
    EXPECT_EQ(box.exec(), 1);
    EXPECT_EQ(tried, (QStringList{"a", "b"}));
    // The answer left over serves the next prompt; running out of answers cancels.
    EXPECT_EQ(box.exec(), 0);
    EXPECT_EQ(tried, (QStringList{"a", "b", "c"}));

    // Cancelling ends the prompt before any check, so tried stays empty although "b" is still
    // waiting.
    PswBox::SetTestAnswers({PswBox::CancelAnswer(), QStringLiteral("b")});
    tried.clear();
    EXPECT_EQ(box.exec(), 0);
    EXPECT_TRUE(tried.isEmpty());
    PswBox::ClearTestAnswers();
    EXPECT_FALSE(PswBox::InTestMode());
}

TEST(CRenameBoxTest, RenamesOnlyToAFreeValidName)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.pdf"));
    const QString b = dir.filePath(QStringLiteral("b.pdf"));
    WriteFile(a, "A");
    WriteFile(b, "B");

    struct Case
    {
        const char *name;
        bool accepted;
    };
    // The last two are refused because their files exist: "b" would hit b.pdf, and "a" is the
    // present name of the file itself.
    const Case refused[] = {{"", false}, {"   ", false}, {"x/y", false}, {"/tmp/evil", false}, {"..", false},
                            {".", false}, {"b", false}, {"a", false}};
    for (const Case &c : refused) {
        CRenameBox::SetTestAnswer(QString::fromUtf8(c.name));
        CRenameBox box;
        box.SetNewName(a);
        EXPECT_EQ(box.exec(), QDialog::Rejected) << c.name;
        EXPECT_FALSE(box.lastError().isEmpty()) << c.name;
        EXPECT_TRUE(box.newPath.isEmpty()) << c.name;
        EXPECT_TRUE(QFileInfo::exists(a)) << c.name;
    }
    QFile bFile(b);
    ASSERT_TRUE(bFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(bFile.readAll(), QByteArray("B")) << "an existing file is never overwritten";

    // The blanks around the name are dropped and the suffix is added, giving renamed.pdf.
    CRenameBox::SetTestAnswer(QStringLiteral("  renamed "));
    CRenameBox box;
    box.SetNewName(a);
    EXPECT_EQ(box.exec(), QDialog::Accepted) << box.lastError().toStdString();
    EXPECT_EQ(box.newPath, dir.filePath(QStringLiteral("renamed.pdf")));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(box.newPath));

    // The file went away meanwhile.
    CRenameBox::SetTestAnswer(QStringLiteral("again"));
    CRenameBox gone;
    gone.SetNewName(a);
    EXPECT_EQ(gone.exec(), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("again.pdf"))));
    CRenameBox::ClearTestAnswer();
}

TEST(MainBoxTest, ThumbnailNamesFollowTheRecentStore)
{
    // A readable form of the path, then a short hash of the whole path.
    const QRegularExpression form(QStringLiteral("^_home_user_Docs_Report-[0-9a-f]{12}\\.png$"));
    EXPECT_TRUE(form.match(MainBox::ThumbnailFileName(QStringLiteral("/home/user/Docs/Report.PDF"))).hasMatch());
    EXPECT_TRUE(MainBox::ThumbnailFileName(QStringLiteral("C:\\Files\\A.Pdf")).startsWith(QLatin1String("C_Files_A-")));
    // Both paths read as _a_b_c once their separators are replaced; only the hash tells them
    // apart.
    EXPECT_NE(MainBox::ThumbnailFileName(QStringLiteral("/a/b_c.pdf")), MainBox::ThumbnailFileName(QStringLiteral("/a_b/c.pdf")));
    // The path has 250 characters. The name is cut at its front, so it begins within the run of d
    // and loses the leading underscore.
    const QString longPath = QStringLiteral("/") + QString(245, QLatin1Char('d')) + QStringLiteral(".pdf");
    EXPECT_EQ(MainBox::ThumbnailFileName(longPath).size(), 200);
    EXPECT_TRUE(MainBox::ThumbnailFileName(longPath).startsWith(QLatin1String("ddd")));
}
