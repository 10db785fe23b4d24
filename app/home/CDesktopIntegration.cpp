/*
 * Writes, finds and removes a per-user desktop entry for the program and can make it the desktop's
 * PDF viewer. DesktopEntryPath vets the bundle id for every operation, and an empty path stops
 * each of them before any file is touched. Installation writes the text from DesktopEntryText,
 * whose owner line is what removal later looks for. MakeDefaultPdfViewer looks for an entry,
 * installs one if needed, looks again and only then sets the launcher.
 */
#include "CDesktopIntegration.h"

#include "CAssocUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Only our own entries carry this key; removal leaves any other file of that name alone.
const QByteArray kOwnerLine = QByteArrayLiteral("X-TavrinPDF-Installed=true");

// One argument of an Exec line: quoted when it holds a reserved character, with the
// characters that stay special inside quotes escaped.
QString QuoteExecArgument(const QString &argument)
{
    // An argument without any of these characters stays unquoted. An empty one becomes a pair of
    // quotes, since it would otherwise vanish from the command line.
    static const QRegularExpression reserved(QStringLiteral("[\\s\"'\\\\><~|&;$*?#()`]"));
    QString quoted = argument;
    if (argument.isEmpty() || argument.contains(reserved)) {
        quoted.clear();
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // A literal percent sign is doubled so that it is not taken as a field code.
    return quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// A desktop-entry string value: backslash and line breaks escaped.
QString EscapeValue(const QString &value)
{
    // One pass over the characters keeps the added backslashes from being escaped again. A raw
    // line break in a title would end the value and let the rest be read as another line of the
    // entry.
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

QString CDesktopIntegration::DesktopEntryPath(const QString &bundleId)
{
    // The id becomes a file name: no folders, no hidden or relative names.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    // A dot may appear but not lead: "my.app" passes, while ".app" and "a/b" give an empty path.
    if (!valid.match(bundleId).hasMatch())
        return QString();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return QString();
    return data + QStringLiteral("/applications/") + bundleId + QStringLiteral(".desktop");
}

QString CDesktopIntegration::DesktopEntryText(const QString &title, const QString &programPath)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + EscapeValue(title) + QLatin1Char('\n');
    // Two layers apply, first Exec quoting and then string escaping: a dollar sign gets one
    // backslash from the first and the second doubles it. The %f is appended afterwards, so it
    // stays a field code for the opened file while percent signs in the path are doubled.
    text += QStringLiteral("Exec=") + EscapeValue(QuoteExecArgument(programPath)) + QStringLiteral(" %f\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("MimeType=application/pdf;\n");
    text += QStringLiteral("Categories=Office;Viewer;\n");
    // Must stay a line of its own, because RemoveDesktopEntry compares whole lines.
    text += QString::fromLatin1(kOwnerLine) + QLatin1Char('\n');
    return text;
}

bool CDesktopIntegration::InstallDesktopEntry(const QString &bundleId, const QString &title,
                                              const QString &programPath)
{
    const QString path = DesktopEntryPath(bundleId);
    if (path.isEmpty() || programPath.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write is not needed here: QSaveFile remembers a failed write, and commit then
    // returns false and leaves an existing entry as it was.
    file.write(DesktopEntryText(title.isEmpty() ? bundleId : title, programPath).toUtf8());
    return file.commit();
}

bool CDesktopIntegration::RemoveDesktopEntry(const QString &bundleId)
{
    const QString path = DesktopEntryPath(bundleId);
    if (path.isEmpty())
        return false;
    QFile file(path);
    // Nothing to remove counts as success, so a repeated removal also returns true.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // The line must match exactly; an entry whose owner line was edited or dropped is kept and
    // reported as false.
    if (!lines.contains(kOwnerLine))
        return false;
    return file.remove();
}

QString CDesktopIntegration::InstalledEntry(const QString &bundleId)
{
    // Applies the same id check before the search, so that an id holding a path cannot lead the
    // lookup out of the applications folders.
    if (DesktopEntryPath(bundleId).isEmpty())
        return QString();
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, bundleId + QStringLiteral(".desktop"));
}

bool CDesktopIntegration::MakeDefaultPdfViewer(const QString &bundleId, const QString &title, const QString &programPath)
{
    // An entry found in a system folder is enough, and no user copy is written then.
    if (InstalledEntry(bundleId).isEmpty() && !InstallDesktopEntry(bundleId, title, programPath))
        return false;
    // A successful write does not prove that the lookup finds the entry, so it is searched for
    // again before the launcher is set.
    if (InstalledEntry(bundleId).isEmpty())
        return false;
    return TRBase::CAssocUtils::SetPdfLauncher(bundleId, title, true);
}
