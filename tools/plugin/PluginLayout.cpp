/*
 * Reads a plugin folder's plugin.json and decides from it which archives the folder needs and
 * whether its version is accepted. Reading never fails outwards: an unusable library list becomes
 * the built-in one and a version that is not text becomes "0.0.0". IsComplete joins the parts,
 * testing files first and the version last, and nothing is cached, so a call reflects the folder
 * as it is then.
 */
#include "PluginLayout.h"

#include "CJsonReader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVersionNumber>

namespace {

const char *const kDefaultLibraries[] = {
    "aspose-cells-22.11.jar", "aspose-imaging-22.11-jdk16.jar", "aspose-pdf-22.11-jdk17.jar",
    "aspose-slides-22.11-jdk16.jar", "aspose-words-22.11-jdk17.jar", "commons-cli-1.6.0.jar",
};
const char kLowestVersion[] = "1.0.0.0";
const char kHighestVersion[] = "1.0.0.0";

// Names are appended directly to the folder path, so a separator or ".." could lead out of it. The
// test is broad: "a..b.jar" is refused too.
bool IsPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
}

bool IsRegularFile(const QString &path)
{
    const QFileInfo info(path);
    // isFile() follows links and is true for a link to a file, hence the second test.
    return info.isFile() && !info.isSymLink();
}

} // namespace

QStringList PluginLayout::DefaultLibraries()
{
    QStringList names;
    for (const char *name : kDefaultLibraries)
        names << QString::fromLatin1(name);
    return names;
}

QStringList PluginLayout::RequiredLibraries(const QString &dir)
{
    const QJsonValue value = TRBase::CJsonReader::ParseJsonFile(dir + QStringLiteral("plugin.json"),
                                                                QStringLiteral("libraries"));
    if (!value.isArray())
        return DefaultLibraries();
    const QJsonArray array = value.toArray();
    if (array.isEmpty() || array.size() > kMaxLibraries)
        return DefaultLibraries();
    QStringList names;
    for (const QJsonValue &entry : array) {
        if (!entry.isString() || !IsPlainName(entry.toString()))
            return DefaultLibraries();
        names << entry.toString();
    }
    return names;
}

QString PluginLayout::ReadVersion(const QString &dir)
{
    const QJsonValue value = TRBase::CJsonReader::ParseJsonFile(dir + QStringLiteral("plugin.json"),
                                                                QStringLiteral("version"));
    return value.isString() ? value.toString() : QStringLiteral("0.0.0");
}

bool PluginLayout::IsAcceptedVersion(const QString &version)
{
    const QVersionNumber v = QVersionNumber::fromString(version);
    const QVersionNumber low = QVersionNumber::fromString(QLatin1String(kLowestVersion));
    const QVersionNumber high = QVersionNumber::fromString(QLatin1String(kHighestVersion));
    return QVersionNumber::compare(v, low) >= 0 && QVersionNumber::compare(v, high) <= 0;
}

bool PluginLayout::IsComplete(const QString &dir)
{
    if (!IsRegularFile(dir + QStringLiteral("jdk-17_x64/bin/java")) || !IsRegularFile(dir + QStringLiteral("pdf_tool.jar")))
        return false;
    for (const QString &name : RequiredLibraries(dir)) {
        if (!IsRegularFile(dir + name))
            return false;
    }
    return IsAcceptedVersion(ReadVersion(dir));
}
