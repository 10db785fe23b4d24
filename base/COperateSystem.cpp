/*
 * Answers questions about the desktop by running command-line tools and reading settings files:
 * whether the theme is dark, which application opens a MIME type, and how the machine and the
 * application folder are identified. IsDarkTheme walks a fixed chain of probes and stops at the
 * first that answers dark or light, so a probe that can't tell must return kUnknown. Most probes
 * fetch text with gsettingsGet or readConfigValue and judge it with classify. Tools run
 * synchronously and block the calling thread; nothing is cached between calls.
 */
#include "COperateSystem.h"

#include "CFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>
#include <QtDebug>

namespace TRBase {

// Unlike the helpers in the unnamed namespace, these have external linkage and can be called from
// other source files.
int getKdeTheme();
int getGtkTheme();
int getUkuiTheme();

namespace {

constexpr int kDark = 1;
constexpr int kLight = 0;
// Not an answer: it passes the question to the next source.
constexpr int kUnknown = 2;
// Milliseconds, applied to starting and to finishing separately, so one run can take about twice
// as long.
constexpr int kToolWaitMs = 30000;

struct ToolRun {
    bool answered = false;  // exit code 0 (also when the program could not be started)
    QString output;         // standard output, trimmed
};

// Runs a desktop tool by name with an argument list (never through a shell).
ToolRun runTool(const QString& program, const QStringList& arguments)
{
    ToolRun run;
    QProcess process;
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(kToolWaitMs)) {
        // A tool that is not installed reads as exit code 0 with no output.
        run.answered = process.error() == QProcess::FailedToStart;
        return run;
    }
    // Closes the tool's standard input, so a tool that reads it sees end of file and does not wait
    // until the limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(kToolWaitMs)) {
        // The short second wait lets the killed process be collected before QProcess is destroyed.
        // The run counts as unanswered and its output is dropped.
        process.kill();
        process.waitForFinished(1000);
        return run;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return run;
    const QByteArray out = process.readAllStandardOutput().trimmed();
    run.output = QString::fromLatin1(out.constData());
    // Output is stored whatever the exit code is. IsDefaultLauncher relies on the text alone,
    // while gsettingsGet requires exit code 0.
    run.answered = process.exitCode() == 0;
    return run;
}

bool whichAnswers(const QString& tool)
{
    // Where "which" itself is not installed, runTool reports an answer and this returns true. The
    // probe then goes on to gsettings, whose own result decides.
    return runTool(QStringLiteral("which"), {tool}).answered;
}

// The answer text of `gsettings get <schema> <key>`, quotes removed; null when no answer.
QString gsettingsGet(const QString& schema, const QString& key)
{
    const ToolRun run = runTool(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
    if (!run.answered)
        return QString();
    // gsettings prints strings in quotes: 'Yaru-dark' becomes Yaru-dark.
    QString text = run.output;
    text.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    // Null is reserved for "no answer" and callers test isNull(), so an empty answer must come
    // back as a non-null empty string.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

QString configDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
}

// Reads "Section/key" (or a key of the general section) from an ini file under the user
// configuration folder. QSettings keeps the keys of an ini [General] section at top level,
// so "General/key" is read as "key".
QString readConfigValue(const QString& relativeFile, const QString& key)
{
    const QString path = configDir() + relativeFile;
    if (!QFileInfo::exists(path))
        return QString();
    QSettings settings(path, QSettings::IniFormat);
    QString name = key;
    // "General/ColorScheme" becomes "ColorScheme"; 8 is the length of "General/".
    if (name.startsWith(QLatin1String("General/"), Qt::CaseInsensitive))
        name = name.mid(8);
    const QVariant value = settings.value(name);
    // QSettings reads an unquoted ini value with commas as a string list, and toString() on a list
    // of several items is empty. Joining it lets classify see the whole text.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// Dark is tested first: a name holding both words answers dark.
int classify(const QString& text, const QString& dark = QStringLiteral("dark"),
             const QString& light = QStringLiteral("light"), Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    if (text.contains(dark, cs))
        return kDark;
    if (text.contains(light, cs))
        return kLight;
    // "Adwaita" holds neither word and stays undecided; it is not taken as light.
    return kUnknown;
}

int environmentTheme()
{
    // The first variable that decides wins: GTK_THEME=Adwaita:dark answers dark whatever the other
    // two hold. An unset variable reads as empty text and decides nothing.
    for (const char* name : {"GTK_THEME", "QT_STYLE_OVERRIDE", "DESKTOP_SESSION"}) {
        const int answer = classify(QString::fromLatin1(qgetenv(name)));
        if (answer != kUnknown)
            return answer;
    }
    return kUnknown;
}

int kylinFilesTheme()
{
    static const char* const files[] = {"/ukui/ukui-style.conf", "/kylin/theme.conf", "/ukui-style-settings/style.conf"};
    static const char* const keys[] = {"theme", "style", "mode", "appearance", "theme-mode"};
    for (const char* file : files) {
        const QString path = configDir() + QLatin1String(file);
        if (!QFileInfo::exists(path))
            continue;
        // All keys of one file are tried before the next file, so an earlier file outranks a later
        // one even when it decides only through its last key.
        for (const char* key : keys) {
            const QString value = readConfigValue(QLatin1String(file), QLatin1String(key));
            qDebug() << "Config" << path << QString::fromLatin1(key) << ":" << value;
            const int answer = classify(value);
            if (answer != kUnknown)
                return answer;
            // "auto" ends the whole probe, and the remaining keys and files are not read. classify
            // has already run, so a value such as "auto-dark" still answers dark.
            if (value.contains(QLatin1String("auto"), Qt::CaseInsensitive))
                return kUnknown;
        }
    }
    return kUnknown;
}

int mateTheme()
{
    // No "which" test is needed: if gsettings is not installed the text is empty, which classify
    // leaves undecided.
    const QString text = gsettingsGet(QStringLiteral("org.mate.interface"), QStringLiteral("gtk-theme"));
    if (text.isNull())
        return kUnknown;
    qDebug() << "MATE gtk-theme:" << text;
    return classify(text);
}

int qtStyleFilesTheme()
{
    int answer = classify(readConfigValue(QStringLiteral("/QtProject.conf"), QStringLiteral("style")));
    if (answer == kUnknown)
        answer = classify(readConfigValue(QStringLiteral("/kylin-qt5/qt5ct.conf"), QStringLiteral("Appearance/style")));
    return answer;
}

} // namespace

int getGnomeTheme()
{
    if (!whichAnswers(QStringLiteral("gsettings")))
        return kUnknown;
    const QString schema = QStringLiteral("org.gnome.desktop.interface");
    // The theme name outranks color-scheme: "Yaru-dark" answers dark even when color-scheme is
    // "prefer-light". The second key is queried only when the name does not decide.
    const QString theme = gsettingsGet(schema, QStringLiteral("gtk-theme"));
    if (!theme.isNull()) {
        const int answer = classify(theme);
        if (answer != kUnknown)
            return answer;
    }
    const QString scheme = gsettingsGet(schema, QStringLiteral("color-scheme"));
    // Looks for the full words in exact case, so "default" stays undecided and the next probe is
    // asked.
    if (!scheme.isNull())
        return classify(scheme, QStringLiteral("prefer-dark"), QStringLiteral("prefer-light"), Qt::CaseSensitive);
    return kUnknown;
}

int getUkuiTheme()
{
    if (!whichAnswers(QStringLiteral("gsettings")))
        return kUnknown;
    const QString style = gsettingsGet(QStringLiteral("org.ukui.style"), QStringLiteral("style-name"));
    if (!style.isNull()) {
        qDebug() << "UKUI style-name:" << style;
        const int answer = classify(style);
        if (answer != kUnknown)
            return answer;
    }
    const QString mode = gsettingsGet(QStringLiteral("org.ukui.style"), QStringLiteral("theme-mode"));
    if (!mode.isNull()) {
        qDebug() << "UKUI theme-mode:" << mode;
        // The mode must match exactly, unlike the style name above, which is searched for a word.
        // Another value, such as an empty one, falls through to the control-center key.
        if (mode == QLatin1String("dark"))
            return kDark;
        if (mode == QLatin1String("light"))
            return kLight;
        // Returns at once, so the control-center theme can't override an automatic mode.
        if (mode == QLatin1String("auto"))
            return kUnknown;
    }
    const QString theme = gsettingsGet(QStringLiteral("org.ukui.control-center.personalise"), QStringLiteral("theme"));
    if (!theme.isNull()) {
        qDebug() << "UKUI control-center theme:" << theme;
        return classify(theme);
    }
    return kUnknown;
}

int getKdeTheme()
{
    // The word is searched inside the name without regard to case, so "BreezeDark" answers dark.
    // The Plasma theme name is read only when the colour scheme does not decide.
    const int answer = classify(readConfigValue(QStringLiteral("/kdeglobals"), QStringLiteral("General/ColorScheme")));
    if (answer != kUnknown)
        return answer;
    return classify(readConfigValue(QStringLiteral("/plasmarc"), QStringLiteral("Theme/name")));
}

int getGtkTheme()
{
    // The GTK 3 file outranks the GTK 4 one, which is read only if the first is absent or
    // undecided.
    const int answer = classify(readConfigValue(QStringLiteral("/gtk-3.0/settings.ini"), QStringLiteral("Settings/gtk-theme-name")));
    if (answer != kUnknown)
        return answer;
    return classify(readConfigValue(QStringLiteral("/gtk-4.0/settings.ini"), QStringLiteral("Settings/gtk-theme-name")));
}

bool COperateSystem::IsDarkTheme()
{
    // The order of the probes is their priority, and a light answer ends the chain just as a dark
    // one does. If GNOME gives 2 and KDE gives 0, the result is false and the GTK files are never
    // read.
    int answer = getGnomeTheme();
    if (answer != kUnknown) {
        qDebug() << "Detected via GNOME GSettings";
        return answer == kDark;
    }
    answer = getKdeTheme();
    if (answer != kUnknown) {
        qDebug() << "Detected via KDE settings";
        return answer == kDark;
    }
    answer = getGtkTheme();
    if (answer != kUnknown) {
        qDebug() << "Detected via GTK settings";
        return answer == kDark;
    }
    answer = environmentTheme();
    if (answer != kUnknown) {
        qDebug() << "Detected via environment";
        return answer == kDark;
    }
    answer = getUkuiTheme();
    if (answer != kUnknown) {
        qDebug() << "Detected via UKUI GSettings";
        return answer == kDark;
    }
    answer = kylinFilesTheme();
    if (answer != kUnknown) {
        qDebug() << "Detected via Kylin config files";
        return answer == kDark;
    }
    answer = mateTheme();
    if (answer != kUnknown) {
        qDebug() << "Detected via MATE settings";
        return answer == kDark;
    }
    answer = qtStyleFilesTheme();
    if (answer != kUnknown) {
        qDebug() << "Detected via Qt-Kylin settings";
        return answer == kDark;
    }
    // With no probe decided, the theme counts as light.
    return false;
}

// The default is this application only when xdg-mime names exactly its desktop file.
bool COperateSystem::IsDefaultLauncher(const QString& appId, const QString& mimeType)
{
    if (appId.isEmpty())
        return false;
    const ToolRun run = runTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // For appId "viewer" the tool must print "viewer.desktop". A run that failed to start or timed
    // out leaves the output empty, which can't match because appId is not empty.
    return run.output == appId + QStringLiteral(".desktop");
}

bool COperateSystem::SetDefaultLauncher(const QString& appId, const QString& mimeType, const QString&, bool)
{
    if (appId.isEmpty())
        return false;
    // Not done through runTool, which counts a program that could not be started as answered; here
    // that case must return false.
    QProcess process;
    process.start(QStringLiteral("xdg-mime"), {QStringLiteral("default"), appId + QStringLiteral(".desktop"), mimeType},
                  QIODevice::ReadWrite);
    if (!process.waitForStarted(kToolWaitMs))
        return false;
    process.closeWriteChannel();
    if (!process.waitForFinished(kToolWaitMs)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool COperateSystem::ResetDefaultLauncher(const QString&, const QString&)
{
    return true;
}

// Prefers the id passed in and reads the file only when that is empty. root is put before
// "/etc/machine-id", so an empty root means the system's own file. The trim removes the newline at
// the end of the file; if neither source gives an id, the result is empty.
std::string systemUdidFrom(const QByteArray& qtMachineId, const QString& root)
{
    QString id = QString::fromLatin1(qtMachineId.constData());
    if (id.isEmpty()) {
        QFile file(root + QStringLiteral("/etc/machine-id"));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            id = QString::fromUtf8(file.readAll()).trimmed();
    }
    return id.toStdString();
}

std::string COperateSystem::GetSystemUDID()
{
    return systemUdidFrom(QSysInfo::machineUniqueId(), QString());
}

std::string COperateSystem::GetBundleIdentifier()
{
    QDir dir(QString::fromStdString(GetAppDirPath()));
    QString name = dir.dirName();
    // /opt/demo gives "demo", and so does /opt/demo/files, where cdUp moves dir to the parent and
    // the name is read again. If the move fails, the first name stands.
    if (name.contains(QLatin1String("files"), Qt::CaseInsensitive) && dir.cdUp())
        name = dir.dirName();
    return name.toStdString();
}

void COperateSystem::SleepComputer() {}

void COperateSystem::ShutdownComputer() {}

} // namespace TRBase
