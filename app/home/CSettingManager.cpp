/*
 * Keeps the program's options in memory as one map per settings group and mirrors them to ini
 * files. Construction loads the defaults, completes the user's setting.ini from them, reads the
 * comment options and empties the new-document folder. Afterwards callers read and change the maps
 * directly, and a change to the General, Display or Blank map reaches the disk only through
 * UpdateSettingOption. The record values bypass the maps: they are read from and written to their
 * own file on each call. Blank-document names and page sizes are worked out from the Blank map
 * when asked for.
 */
#include "CSettingManager.h"

#include "CDesktopIntegration.h"
#include "CFileUtils.h"
#include "LoggerObject.h"
#include "TRApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <utility>

namespace {

// These names serve both as sections of the ini file and as keys of m_defaults. QSettings treats
// the General section as the top level, so the functions below open a group only for the other
// two.
const QString kGeneral = QStringLiteral("General");
const QString kDisplay = QStringLiteral("Display");
const QString kBlank = QStringLiteral("Blank");

// Millimetres to points with the single-precision factor the stored sizes were made with.
const double kPointsPerMillimetre = double(2.83465f);
// The limits apply before the conversion to points, so the largest side becomes 5080 * 2.83465,
// rounded to 14400 points.
const double kMinSideMillimetres = 1.0;
const double kMaxSideMillimetres = 5080.0;
// Zero-based row of A4 in PaperSizes; it has to follow if rows are inserted above it.
const int kA4Row = 4;

// Takes the folder from the application object because its callers are static and have no Folders
// at hand. The folder is made here since QSettings may be asked to write before any store exists.
QString RecordFilePath()
{
    const QString dir = TRApplication::AppCacheDirPath() + QStringLiteral("/setting");
    TRBase::CFileUtils::MakeDirPath(dir);
    return dir + QStringLiteral("/record.ini");
}

// A value from a settings page keeps the type of its default where that type is not plain
// text: Page_View stays a float, so QSettings writes it in its @Variant form again.
QVariant InDefaultType(const QVariant &value, const QVariant &defaultValue)
{
    // The value passes unchanged when the key has no default, when the default is text or when the
    // types already agree. With a float default, a double 1.25 from a page is turned into a float
    // 1.25.
    const int type = defaultValue.userType();
    if (!defaultValue.isValid() || type == QMetaType::QString || value.userType() == type)
        return value;
    // Converted on a copy, because a failed convert also changes the variant it is called on; the
    // caller then still gets the original value.
    QVariant converted = value;
    return converted.convert(type) ? converted : value;
}

} // namespace

CSettingManager *CSettingManager::getInstance(QObject *parent)
{
    // The static is initialised once, by the first call, so only that call's parent counts. The
    // application object must be able to give its folders by then.
    static CSettingManager *instance = [parent] {
        Folders folders;
        folders.settingDir = TRApplication::AppCacheDirPath() + QStringLiteral("/setting");
        folders.defaultFile = TRApplication::ConfProductDirPath() + QStringLiteral("/setting/setting.ini");
        folders.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        return new CSettingManager(folders, parent);
    }();
    return instance;
}

CSettingManager::CSettingManager(const Folders &folders, QObject *parent) : QObject(parent), m_folders(folders)
{
    // Cleaning drops a trailing slash and resolves "..", so a folder such as "/tmp/.." is
    // recognised as "/" by the test below.
    const QString data = QDir::cleanPath(m_folders.dataDir);
    // Without a real data folder there is no new-document folder to own: "/NewDoc" or a
    // folder below the working directory belongs to someone else.
    if (!m_folders.dataDir.isEmpty() && QDir::isAbsolutePath(data) && data != QStringLiteral("/"))
        m_newDocDir = data + QStringLiteral("/NewDoc/");
    // Must follow the choice of m_newDocDir, which the loading uses to empty the folder.
    InitSetting();
}

CSettingManager::~CSettingManager() = default;

bool CSettingManager::IsDefaultViewer()
{
    return m_mapGeneral.value(QStringLiteral("Default_Viewer")).toBool();
}

// Saves at once, and with it any other pending changes in the three maps.
void CSettingManager::SetDefaultViewer(bool enable)
{
    m_mapGeneral.insert(QStringLiteral("Default_Viewer"), enable);
    UpdateSettingOption();
}

bool CSettingManager::ShouldQuitOnAllWidowsClosed()
{
    // Static, so it goes through the shared instance and creates it on first use. A missing key
    // reads as false.
    return getInstance()->m_mapGeneral.value(QStringLiteral("Quit_Close")).toBool();
}

void CSettingManager::UpdateSettingOption()
{
    // If the file was deleted while the program ran, the defaults are copied back first and the
    // current values then written over them.
    EnsureSettingFile();
    QSettings settings(SettingFilePath(), QSettings::IniFormat);
    // General has to be written first. Its map also holds the other groups' entries as
    // "Display/Key", with the values from loading; the two writes after it put the current values
    // over those.
    WriteItemSetting(kGeneral, settings, m_mapGeneral);
    WriteItemSetting(kDisplay, settings, m_mapDisplay);
    WriteItemSetting(kBlank, settings, m_mapBlank);
}

void CSettingManager::SetCommentOption(QMap<QString, QVariant> const &options)
{
    // Memory takes the new map whole, while in the file only the given keys are set. The outer
    // keys are group names and each value is expected to be a map; anything else yields an empty
    // map and writes no keys.
    m_mapComment = options;
    QSettings settings(m_folders.settingDir + QStringLiteral("/comments.ini"), QSettings::IniFormat);
    for (auto group = options.cbegin(); group != options.cend(); ++group) {
        settings.beginGroup(group.key());
        const QVariantMap values = group.value().toMap();
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            settings.setValue(value.key(), value.value());
        settings.endGroup();
    }
}

QVariant CSettingManager::GetRecordValue(const QString &key)
{
    // Opened anew on each call, so a value stored by SetRecordValue is seen at once. An unknown
    // key gives an invalid variant, which callers can tell from a stored value.
    const QSettings settings(RecordFilePath(), QSettings::IniFormat);
    return settings.contains(key) ? settings.value(key) : QVariant();
}

void CSettingManager::SetRecordValue(const QString &key, const QVariant &value)
{
    // The local object writes its changes out when it is destroyed at the end of the function.
    QSettings settings(RecordFilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

bool CSettingManager::IsPrivateEnable()
{
    return GetRecordValue(QStringLiteral("Private_Enable")).toBool();
}

void CSettingManager::SetPrivateEnable(bool enable)
{
    // Stored before the signal, so that a slot calling IsPrivateEnable gets the new state. The
    // signal also goes out when the value did not change.
    SetRecordValue(QStringLiteral("Private_Enable"), enable);
    emit SignalPrivateChanged();
}

QVariantMap CSettingManager::GetMenuOption()
{
    // A fixed answer that SetMenuOption does not influence.
    return {{QStringLiteral("EditPdf"), 1}, {QStringLiteral("PdfConverter"), 2}, {QStringLiteral("Convert2Pdf"), 4}};
}

void CSettingManager::SetMenuOption(QMap<QString, QVariant> const &)
{
    // The file managers here offer the program through its desktop entry; there is no
    // per-entry choice to keep.
}

QString CSettingManager::ShownBlankName(const QString &stored)
{
    // The default name is stored in English and shown in the language of the texts.
    return stored == QLatin1String("Untitled") ? QCoreApplication::translate("QObject", "Untitled") : stored;
}

QString CSettingManager::GetBlankDocName(const QString &baseName) const
{
    QString base = baseName.isEmpty() ? ShownBlankName(m_mapBlank.value(QStringLiteral("File_Name")).toString()) : baseName;
    // The name may come hand-edited from setting.ini: it must stay a name inside the folder.
    base.remove(QLatin1Char('/'));
    // A null character would end the path early once it reaches the system's file functions.
    base.remove(QChar());
    // Takes the lowest free number: with Untitled_1.pdf present, the result is Untitled_2.pdf.
    // Since no file is created, two calls in a row give the same path.
    for (int n = 1; n <= 99; ++n) {
        const QString candidate = m_newDocDir + base + QStringLiteral("_%1.pdf").arg(n);
        const QFileInfo info(candidate);
        // exists() follows links and says no for a dangling one; the second test keeps such a name
        // from being chosen and written through.
        if (!info.exists() && !info.isSymLink())
            return candidate;
    }
    // With all 99 numbers taken this one name is returned without a look at the disk.
    return m_newDocDir + base + QStringLiteral("_temp.pdf");
}

QSizeF CSettingManager::GetBlankPageSize() const
{
    // A missing or non-numeric value reads as 0, the A0 row. An index outside the table, such as
    // -1, selects the custom size.
    const int fixed = m_mapBlank.value(QStringLiteral("Page_Fixed_Size")).toInt();
    const QList<PaperSize> &table = PaperSizes();
    // The negative start value fails the test for a usable size, so a missing custom size ends as
    // A4.
    QSizeF size(-1, -1);
    if (fixed >= 0 && fixed < table.size()) {
        size = table.at(fixed).millimetres;
    } else {
        // Only real size variants count; text from a hand-edited file is not parsed.
        const QVariant custom = m_mapBlank.value(QStringLiteral("Page_Custom_Size"));
        if (custom.userType() == QMetaType::QSize || custom.userType() == QMetaType::QSizeF)
            size = custom.toSizeF();
        // A hand-edited or missing custom size must still give a page a PDF can hold: a
        // usable size is held to 1..5080 mm a side (the format's 200 inches), anything else is A4.
        if (std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0)
            size = QSizeF(qBound(kMinSideMillimetres, size.width(), kMaxSideMillimetres),
                          qBound(kMinSideMillimetres, size.height(), kMaxSideMillimetres));
        else
            size = table.at(kA4Row).millimetres;
    }
    // Swaps the sides of table and custom sizes alike; any value but 0 does so.
    if (m_mapBlank.value(QStringLiteral("Page_Orientation")).toInt() != 0)
        size.transpose();
    // A4 gives 210 * 2.83465 = 595.28 and 297 * 2.83465 = 841.89, hence 595 x 842 points.
    return QSizeF(std::round(size.width() * kPointsPerMillimetre), std::round(size.height() * kPointsPerMillimetre));
}

const QList<CSettingManager::PaperSize> &CSettingManager::PaperSizes()
{
    // The row order is part of the stored settings, as Page_Fixed_Size holds the index: moving a
    // row changes the size users have chosen. The labels are only marked for translation and must
    // be translated where they are shown.
    static const QList<PaperSize> sizes = {
        {QT_TRANSLATE_NOOP("QObject", "A0 (841 x 1189 mm)"), QSizeF(841, 1189)},
        {QT_TRANSLATE_NOOP("QObject", "A1 (594 x 841 mm)"), QSizeF(594, 841)},
        {QT_TRANSLATE_NOOP("QObject", "A2 (420 x 594 mm)"), QSizeF(420, 594)},
        {QT_TRANSLATE_NOOP("QObject", "A3 (297 x 420 mm)"), QSizeF(297, 420)},
        {QT_TRANSLATE_NOOP("QObject", "A4 (210 x 297 mm)"), QSizeF(210, 297)},
        {QT_TRANSLATE_NOOP("QObject", "A5 (148 x 210 mm)"), QSizeF(148, 210)},
        {QT_TRANSLATE_NOOP("QObject", "A6 (105 x 148 mm)"), QSizeF(105, 148)},
        {QT_TRANSLATE_NOOP("QObject", "B1 (707 x 1000 mm)"), QSizeF(707, 1000)},
        {QT_TRANSLATE_NOOP("QObject", "B2 (500 x 707 mm)"), QSizeF(500, 707)},
        {QT_TRANSLATE_NOOP("QObject", "B3 (353 x 500 mm)"), QSizeF(353, 500)},
        {QT_TRANSLATE_NOOP("QObject", "B4 (250 x 353 mm)"), QSizeF(250, 353)},
        {QT_TRANSLATE_NOOP("QObject", "B5 (176 x 250 mm)"), QSizeF(176, 250)},
        {QT_TRANSLATE_NOOP("QObject", "B6 (125 x 176 mm)"), QSizeF(125, 176)},
        {QT_TRANSLATE_NOOP("QObject", "ANSI A (216 x 279 mm)"), QSizeF(216, 279)},
        {QT_TRANSLATE_NOOP("QObject", "ANSI B (279 x 432 mm)"), QSizeF(279, 432)},
        {QT_TRANSLATE_NOOP("QObject", "ANSI C (432 x 559 mm)"), QSizeF(432, 559)},
        {QT_TRANSLATE_NOOP("QObject", "ANSI D (559 x 864 mm)"), QSizeF(559, 864)},
        {QT_TRANSLATE_NOOP("QObject", "JIS B2 (515 x 728 mm)"), QSizeF(515, 728)},
        {QT_TRANSLATE_NOOP("QObject", "JIS B3 (364 x 515 mm)"), QSizeF(364, 515)},
        {QT_TRANSLATE_NOOP("QObject", "JIS B4 (257 x 364 mm)"), QSizeF(257, 364)},
        {QT_TRANSLATE_NOOP("QObject", "JIS B5 (182 x 257 mm)"), QSizeF(182, 257)},
    };
    return sizes;
}

QString CSettingManager::NewDocDirPath() const
{
    // Empty when the constructor found no usable data folder.
    return m_newDocDir;
}

// The extension library, packages and background helper of the other platform's installer
// have no counterpart here: the file managers list the program through its desktop entry,
// and there is no helper to register or stop.
void CSettingManager::InstallSysMenu()
{
    // UninstallSysMenu uses the same id to find the entry again, so the two must stay in step.
    const QString bundleId = TRApplication::GetAppValue(QStringLiteral("BundleId"));
    const bool written = CDesktopIntegration::InstallDesktopEntry(
        bundleId, TRApplication::GetAppValue(QStringLiteral("Title")), QCoreApplication::applicationFilePath());
    TR_LOG_INFO("desktop entry %s: %s", written ? "written" : "not written",
                CDesktopIntegration::DesktopEntryPath(bundleId).toUtf8().constData());
}

void CSettingManager::InstallHelper()
{
    TR_LOG_INFO("no background helper on this platform, skipped");
}

void CSettingManager::UninstallSysMenu()
{
    const QString bundleId = TRApplication::GetAppValue(QStringLiteral("BundleId"));
    const bool removed = CDesktopIntegration::RemoveDesktopEntry(bundleId);
    TR_LOG_INFO("desktop entry %s: %s", removed ? "removed" : "kept",
                CDesktopIntegration::DesktopEntryPath(bundleId).toUtf8().constData());
}

void CSettingManager::UninstallHelper()
{
    TR_LOG_INFO("no background helper on this platform, skipped");
}

void CSettingManager::InitSetting()
{
    // The defaults are loaded in this step, and later saves rely on them for value types.
    InitNormalSetting();
    InitCommentSetting();
    ResetNewDocFolder();
}

void CSettingManager::InitNormalSetting()
{
    m_defaults.clear();
    GetDefaultSetting(m_defaults);
    // The file is put in place before QSettings opens it, so that reading starts from the copied
    // defaults.
    EnsureSettingFile();
    QSettings settings(SettingFilePath(), QSettings::IniFormat);
    // Only keys that have a default are loaded; other keys in the user's file stay there unread.
    ReadItemSetting(kGeneral, settings, m_mapGeneral, m_defaults);
    ReadItemSetting(kDisplay, settings, m_mapDisplay, m_defaults);
    ReadItemSetting(kBlank, settings, m_mapBlank, m_defaults);
}

void CSettingManager::InitCommentSetting()
{
    const QString path = m_folders.settingDir + QStringLiteral("/comments.ini");
    // Without a file the comment map is left as it is.
    if (!QFileInfo::exists(path))
        return;
    m_mapComment.clear();
    QSettings settings(path, QSettings::IniFormat);
    // Keys outside a group are not visited, as childGroups lists groups only.
    for (const QString &group : settings.childGroups()) {
        settings.beginGroup(group);
        QVariantMap values;
        for (const QString &key : settings.allKeys())
            values.insert(key, settings.value(key));
        settings.endGroup();
        m_mapComment.insert(group, values);
    }
}

void CSettingManager::GetDefaultSetting(QMap<QString, QVariant> &defaults)
{
    QSettings settings(m_folders.defaultFile, QSettings::IniFormat);
    // Each group's values are stored as one map inside a variant, which ReadItemSetting and
    // WriteItemSetting unpack with toMap.
    for (const QString &group : {kGeneral, kDisplay, kBlank}) {
        QMap<QString, QVariant> values;
        ReadDefaultSetting(group, settings, values);
        defaults.insert(group, values);
    }
}

void CSettingManager::ReadDefaultSetting(const QString &group, QSettings &settings, QMap<QString, QVariant> &values)
{
    // The top level is General: there allKeys also lists the other groups as "Group/Key".
    if (group != kGeneral)
        settings.beginGroup(group);
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    if (group != kGeneral)
        settings.endGroup();
}

void CSettingManager::ReadItemSetting(const QString &group, QSettings &settings, QMap<QString, QVariant> &values,
                                      QMap<QString, QVariant> const &defaults)
{
    const QVariantMap groupDefaults = defaults.value(group).toMap();
    if (group != kGeneral)
        settings.beginGroup(group);
    // Listed once before the loop, relative to the open group, so the names compare directly with
    // the default keys.
    const QStringList present = settings.allKeys();
    for (auto item = groupDefaults.cbegin(); item != groupDefaults.cend(); ++item) {
        if (present.contains(item.key())) {
            values.insert(item.key(), settings.value(item.key()));
        } else {
            values.insert(item.key(), item.value());
            // A key the user's file lacks is added to it with its default, so an older file gains
            // options that were introduced later.
            settings.setValue(item.key(), item.value());
        }
    }
    if (group != kGeneral)
        settings.endGroup();
}

void CSettingManager::WriteItemSetting(const QString &group, QSettings &settings, QMap<QString, QVariant> const &values)
{
    // Keys without a default are written as given.
    const QVariantMap groupDefaults = m_defaults.value(group).toMap();
    if (group != kGeneral)
        settings.beginGroup(group);
    // Sets keys and removes none, so entries of the file that are not in the map survive a save.
    for (auto item = values.cbegin(); item != values.cend(); ++item)
        settings.setValue(item.key(), InDefaultType(item.value(), groupDefaults.value(item.key())));
    if (group != kGeneral)
        settings.endGroup();
}

QString CSettingManager::SettingFilePath() const
{
    return m_folders.settingDir + QStringLiteral("/setting.ini");
}

void CSettingManager::EnsureSettingFile()
{
    const QString path = SettingFilePath();
    // An existing file is left alone, whatever it contains; missing keys are filled in by
    // ReadItemSetting.
    if (QFileInfo::exists(path))
        return;
    TRBase::CFileUtils::MakeDirPath(m_folders.settingDir);
    TRBase::CFileUtils::CopyFileHandle(m_folders.defaultFile, path, true);
    // A copy of a compiled-in resource is read-only. The owner's bit is set here: asking for
    // the user's write permission answers yes for root, whatever the mode says.
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    // Checked again because the copy may have failed. The bit is added to the present mode, and
    // without it QSettings could not save for an ordinary user.
    if (QFileInfo::exists(path) && !(permissions & QFileDevice::WriteOwner))
        QFile::setPermissions(path, permissions | QFileDevice::WriteOwner);
}

void CSettingManager::ResetNewDocFolder()
{
    // An empty path means no folder is owned, and it must not reach the delete below.
    if (m_newDocDir.isEmpty())
        return;
    // Removes the folder with its contents, so documents left there by an earlier run are gone
    // after each construction and numbering starts at _1 again.
    TRBase::CFileUtils::DeleteDirPath(m_newDocDir);
    TRBase::CFileUtils::MakeDirPath(m_newDocDir);
}
