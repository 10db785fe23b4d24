// The command line of a plugin job and the names of folder outputs.
#include "PluginCommand.h"

#include "PluginPage.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace tooltest;

// Fixes the order of the arguments: options of the Java runtime, the jar, what the caller added,
// then the output and its signature. Java hands everything after the jar to the program, so the -D
// options have to stand before it.
TEST(PluginCommand, RuntimeOptionsFirstOutputAndSignatureLast)
{
    PluginCommand c;
    c.AddInput(QStringLiteral("/tmp/a b/Bericht März.pdf"));
    c.AddArguments({QStringLiteral("-operate"), QStringLiteral("compress")});
    const QString out = QStringLiteral("/tmp/a b/Bericht März_Compressed.pdf");
    const QStringList args = c.Arguments(out);
    // Paths travel as Base64 of their UTF-8 bytes, which keeps spaces and umlauts out of the
    // command line. The signature is taken over this encoded text, not over the plain path.
    const QString encOut = QString::fromLatin1(out.toUtf8().toBase64());
    const QStringList expected{QStringLiteral("-Djava.awt.headless=true"),
                               QStringLiteral("-Dfile.encoding=UTF-8"),
                               QStringLiteral("-jar"),
                               PluginPage::GetJarPath(),
                               QStringLiteral("-i"),
                               QString::fromLatin1(QStringLiteral("/tmp/a b/Bericht März.pdf").toUtf8().toBase64()),
                               QStringLiteral("-operate"),
                               QStringLiteral("compress"),
                               QStringLiteral("-o"),
                               encOut,
                               QStringLiteral("-sign"),
                               PluginPage::GetSignString(encOut.toUtf8())};
    EXPECT_EQ(args, expected);
    EXPECT_TRUE(c.StandardInput().isEmpty());
}

// A password that is not empty is replaced by "@stdin" and queued as one Base64 line. Empty ones
// queue nothing, so four calls here give two lines, in the order of the calls.
TEST(PluginCommand, PasswordsGoToStandardInputInFieldOrder)
{
    PluginCommand c;
    EXPECT_EQ(c.PasswordField(QString()), QString());
    // Written into the options directly, this password would end its field at the semicolon and
    // add a second psw.
    EXPECT_EQ(c.PasswordField(QStringLiteral("first;psw=x")), QStringLiteral("@stdin"));
    EXPECT_EQ(c.PasswordField(QString()), QString());
    EXPECT_EQ(c.PasswordField(QStringLiteral("zweites Paßwort")), QStringLiteral("@stdin"));
    EXPECT_EQ(c.StandardInput(), QByteArray("first;psw=x").toBase64() + '\n' +
                                     QStringLiteral("zweites Paßwort").toUtf8().toBase64() + '\n');
}

TEST(PluginCommand, FolderOutputsAreNumberedOnTheWholeName)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // With "report" and "report(1)" both taken, the first free number is 2.
    QDir(d).mkpath(QStringLiteral("report"));
    QDir(d).mkpath(QStringLiteral("report(1)"));
    MakeFile(d + QStringLiteral("/v1.2"));
    const struct
    {
        QString asked;
        QString given;
    } cases[] = {
        {d + QStringLiteral("/new"), d + QStringLiteral("/new")},
        {d + QStringLiteral("/report"), d + QStringLiteral("/report(2)")},
        // A file of the name counts; a dot is part of the name, not a suffix.
        {d + QStringLiteral("/v1.2"), d + QStringLiteral("/v1.2(1)")},
        // The folder itself and its parent are never written into.
        {d + QStringLiteral("/."), d + QStringLiteral("/.(1)")},
        {d + QStringLiteral("/.."), d + QStringLiteral("/..(1)")},
        {d + QStringLiteral("/%1%2"), d + QStringLiteral("/%1%2")},
    };
    // The name with "%1%2" must come back unchanged: a number filled in with QString::arg would
    // replace such marks.
    for (const auto &c : cases)
        EXPECT_EQ(PluginCommand::UniqueFolderPath(c.asked), c.given) << c.asked.toStdString();
    // A folder that cannot be looked into gives no name rather than a wrong one.
    EXPECT_EQ(PluginCommand::UniqueFolderPath(d + QStringLiteral("/v1.2/x")), QString());
}

TEST(PluginCommand, OptionValuesCannotCarrySeparators)
{
    // A good value has to fit just one of the two forms, "1,4-9" as a page range or "docx" as a
    // word. A bad one must be refused by both, as either check may guard a field.
    for (const char *ok : {"", "docx", "png", "medium", "1-3", "1,4-9"})
        EXPECT_TRUE(PluginCommand::IsPageRange(QLatin1String(ok)) || PluginCommand::IsOptionWord(QLatin1String(ok))) << ok;
    for (const char *bad : {"1-3;psw=x", "docx;method=9", "a=b", "%1", "1 - 3"}) {
        EXPECT_FALSE(PluginCommand::IsPageRange(QLatin1String(bad))) << bad;
        EXPECT_FALSE(PluginCommand::IsOptionWord(QLatin1String(bad))) << bad;
    }
}
