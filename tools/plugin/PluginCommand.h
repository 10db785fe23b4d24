#pragma once

#include "KLToolsGlobal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The command line of one plugin job: the fixed runtime options, the job's own arguments,
// the output and its signature. Passwords never go on the command line, where every local
// user can read them (/proc/<pid>/cmdline): their field says "@stdin" and the password
// goes to the child's standard input, one Base64 line per field in argument order.
class KLTOOLS_EXPORT PluginCommand
{
public:
    // "-i" and the encoded path.
    void AddInput(const QString &path);
    void AddArgument(const QString &argument);
    void AddArguments(const QStringList &arguments);
    // The value of a "psw=" field: empty for no password, else "@stdin" (the password is
    // queued for the standard input).
    QString PasswordField(const QString &password);

    const QStringList &JobArguments() const { return m_arguments; }
    // Every argument after the program, ending in "-o", the encoded output and "-sign".
    QStringList Arguments(const QString &outputPath) const;
    QByteArray StandardInput() const { return m_input; }

    // The UTF-8 bytes of a path in Base64, as "-i" and "-o" take it.
    static QString EncodePath(const QString &path);
    // The path itself when nothing of its name exists, else "folder/base(n).suffix" with the
    // first free n; empty when the folder cannot be looked into.
    static QString UniqueFilePath(const QString &path);
    // The same for a folder output, numbering the whole name: "name", "name(1)", ... So a
    // name that is "." or ".." never stands for the folder itself or its parent.
    static QString UniqueFolderPath(const QString &path);

    // Values of the option strings come from fixed lists or checked fields; one holding a
    // separator of the option text would change what the plugin is asked to do.
    static bool IsOptionWord(const QString &value);
    static bool IsPageRange(const QString &value);

private:
    QStringList m_arguments;
    QByteArray m_input;
};
