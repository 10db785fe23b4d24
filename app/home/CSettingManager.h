#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariant>

class QSettings;

// The process-wide settings store: setting.ini (groups General, Display, Blank), comments.ini
// and record.ini in <cache>/setting/, the new-document folder, the blank-document questions
// and the desktop-integration operations of the installation options.
class CSettingManager : public QObject
{
    Q_OBJECT
public:
    // Where one store keeps its files. getInstance fills it from the application object;
    // tests give their own folders.
    struct Folders
    {
        QString settingDir;  // holds setting.ini, comments.ini and record.ini
        QString defaultFile; // the edition's default setting.ini (a resource path is fine)
        QString dataDir;     // the writable data folder; the new-document folder lies in it
    };

    // One row of the paper-size table: the label the preferences show (an untranslated
    // source text of the context "QObject") and the portrait size in millimetres.
    struct PaperSize
    {
        const char *label;
        QSizeF millimetres;
    };

    static CSettingManager *getInstance(QObject *parent = nullptr);

    // Loads everything from the given folders and empties the new-document folder.
    explicit CSettingManager(const Folders &folders, QObject *parent = nullptr);
    ~CSettingManager() override;

    bool IsDefaultViewer();
    void SetDefaultViewer(bool enable);
    static bool ShouldQuitOnAllWidowsClosed();
    void UpdateSettingOption();
    void SetCommentOption(QMap<QString, QVariant> const &options);

    static QVariant GetRecordValue(const QString &key);
    static void SetRecordValue(const QString &key, const QVariant &value);
    bool IsPrivateEnable();
    void SetPrivateEnable(bool enable);

    QVariantMap GetMenuOption();
    void SetMenuOption(QMap<QString, QVariant> const &options);

    // A free path for a new document named baseName (File_Name when empty); creates nothing.
    // The name of new documents as shown: the default one translated.
    static QString ShownBlankName(const QString &stored);
    QString GetBlankDocName(const QString &baseName) const;
    // The page size of a new blank document in points, whole numbers.
    QSizeF GetBlankPageSize() const;
    // The 21 paper sizes, indexed by Page_Fixed_Size.
    static const QList<PaperSize> &PaperSizes();
    // <data>/NewDoc/ with its trailing slash.
    QString NewDocDirPath() const;

    // Desktop companions of the installation options.
    static void InstallSysMenu();
    static void InstallHelper();
    static void UninstallSysMenu();
    static void UninstallHelper();

    QVariantMap m_mapGeneral;
    QVariantMap m_mapDisplay;
    QVariantMap m_mapBlank;
    QVariantMap m_mapComment;

signals:
    void SignalPrivateChanged();

protected:
    void InitSetting();
    void InitNormalSetting();
    void InitCommentSetting();
    void GetDefaultSetting(QMap<QString, QVariant> &defaults);
    void ReadDefaultSetting(const QString &group, QSettings &settings, QMap<QString, QVariant> &values);
    void ReadItemSetting(const QString &group, QSettings &settings, QMap<QString, QVariant> &values,
                         QMap<QString, QVariant> const &defaults);
    void WriteItemSetting(const QString &group, QSettings &settings, QMap<QString, QVariant> const &values);

private:
    QString SettingFilePath() const;
    void EnsureSettingFile();
    void ResetNewDocFolder();

    Folders m_folders;
    QString m_newDocDir;
    // The edition's defaults by group, as loaded; saving keeps their value types.
    QMap<QString, QVariant> m_defaults;
};
