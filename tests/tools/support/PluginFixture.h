#pragma once

// A plugin folder laid out in the sandbox, and plugin archives made in memory.

#include "PluginLayout.h"
#include "PluginPage.h"
#include "ToolTestSupport.h"
#include "base/ZipFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QVector>

namespace tooltest {

struct PluginFile
{
    QString name;
    QByteArray data;
};

// What a complete plugin holds: the runtime, the program, the archives and the version file.
inline QVector<PluginFile> PluginFiles(const QByteArray &json = R"({"version": "1.0.0.0"})",
                                       const QStringList &libraries = PluginLayout::DefaultLibraries())
{
    QVector<PluginFile> files = {{QStringLiteral("jdk-17_x64/bin/java"), "#!/bin/sh\nexit 0\n"},
                                 {QStringLiteral("pdf_tool.jar"), "jar"}};
    for (const QString &name : libraries)
        files.append({name, "lib " + name.toUtf8()});
    if (!json.isNull())
        files.append({QStringLiteral("plugin.json"), json});
    return files;
}

inline void RemovePluginFolder()
{
    const QString dir = PluginPage::GetPdfToolDir();
    QDir(dir).removeRecursively();
    // The archive the page downloads lands beside the plugin folder.
    QDir(QFileInfo(QDir::cleanPath(dir)).path()).removeRecursively();
}

inline void WritePlugin(const QVector<PluginFile> &files)
{
    for (const PluginFile &file : files)
        ASSERT_TRUE(WriteAll(PluginPage::GetPdfToolDir() + file.name, file.data)) << file.name.toStdString();
}

inline QByteArray PluginZip(const QVector<PluginFile> &files)
{
    QVector<trbase_test::ZipFixtureEntry> entries;
    for (const PluginFile &file : files) {
        trbase_test::ZipFixtureEntry entry;
        entry.name = file.name.toUtf8();
        entry.data = file.data;
        entry.deflate = true;
        entries.append(entry);
    }
    return trbase_test::makeZip(entries);
}

inline QString Sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace tooltest
