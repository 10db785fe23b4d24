/*
 * Collects the arguments and the standard input of one job, then builds the full argument list
 * around them for a given output path. The adding methods only append, so the order of calls is
 * the order on the command line. The static helpers stand apart from that state: they encode
 * paths, find unused output names and check option values.
 */
#include "PluginCommand.h"

#include "CFileUtils.h"
#include "PluginPage.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

namespace {

// The same bound as the file names: a folder this full of copies is not worth searching.
constexpr int kMaxFolderCandidates = 10000;

} // namespace

void PluginCommand::AddInput(const QString &path)
{
    m_arguments << QStringLiteral("-i") << EncodePath(path);
}

void PluginCommand::AddArgument(const QString &argument)
{
    m_arguments << argument;
}

void PluginCommand::AddArguments(const QStringList &arguments)
{
    m_arguments << arguments;
}

QString PluginCommand::PasswordField(const QString &password)
{
    if (password.isEmpty())
        return QString();
    // One line per call, so fields must be requested in the order their arguments are added: "ab"
    // queues "YWI=" and a newline. An empty password queues nothing and takes no line.
    m_input += password.toUtf8().toBase64() + '\n';
    return QStringLiteral("@stdin");
}

QStringList PluginCommand::Arguments(const QString &outputPath) const
{
    const QString output = EncodePath(outputPath);
    // The runtime's own options must stand before "-jar"; what follows the jar path goes to the
    // program in it.
    QStringList arguments{QStringLiteral("-Djava.awt.headless=true"), QStringLiteral("-Dfile.encoding=UTF-8"),
                          QStringLiteral("-jar"), PluginPage::GetJarPath()};
    arguments << m_arguments;
    // The signature covers the encoded text after "-o", not the plain path.
    arguments << QStringLiteral("-o") << output << QStringLiteral("-sign")
              << PluginPage::GetSignString(output.toUtf8());
    return arguments;
}

QString PluginCommand::EncodePath(const QString &path)
{
    return QString::fromLatin1(path.toUtf8().toBase64());
}

QString PluginCommand::UniqueFilePath(const QString &path)
{
    return TRBase::CFileUtils::getUniqueFileName(path, QString());
}

QString PluginCommand::UniqueFolderPath(const QString &path)
{
    // The C string given to lstat would end at the null character, so a shorter name would be
    // tested.
    if (path.contains(QChar(0)))
        return QString();
    for (int n = 0; n <= kMaxFolderCandidates; ++n) {
        const QString candidate = n == 0 ? path : path + QStringLiteral("(%1)").arg(n);
        struct stat st {};
        // lstat does not follow links, so a link to nothing still counts as taken. An error other
        // than ENOENT ends the search, as it does not show that the name is free.
        if (::lstat(QFile::encodeName(candidate).constData(), &st) != 0)
            return errno == ENOENT ? candidate : QString();
    }
    return QString();
}

bool PluginCommand::IsOptionWord(const QString &value)
{
    static const QRegularExpression word(QStringLiteral("^[a-z0-9]*$"));
    return word.match(value).hasMatch();
}

bool PluginCommand::IsPageRange(const QString &value)
{
    // Checks the characters only; an empty value passes too.
    static const QRegularExpression range(QStringLiteral("^[0-9,-]*$"));
    return range.match(value).hasMatch();
}
