#pragma once

#include "TRCoreGlobal.h"

#include <QApplication>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class QTranslator;

// The application object: product values of the selected edition, the per-user
// cache folder, the display language with its translations and the skin.
//
// The queries are static so that code anywhere may call them as
// TRApplication::GetAppValue(...); without an application object they answer
// empty values (the folder queries still answer).
//
// Environment: TAVRIN_CACHE_DIR, when set, replaces the per-user cache folder
// (tests and portable runs use it).
class TRCORE_EXPORT TRApplication : public QApplication
{
    Q_OBJECT
public:
    TRApplication(int &argc, char **argv);
    ~TRApplication() override;

    static TRApplication *s_instance;

    // Loads :/res/conf/<brand>_<edition>/product.json, the stored language and
    // skin, the translations and the skin's style sheet. False when the edition
    // has no product file (the values then stay empty).
    static bool InitProduct(const QString &brand, const QString &edition);

    // "Title", "BundleId", "BrandName", "ProductName", "ProductDomain" (the
    // edition), "FormalReport", "AppVersion", "SysVersion", "Arch", "PCID", "qd",
    // and any other key of the product file; empty for an unknown key.
    static QString GetAppValue(const QString &key);
    static QString GetProductID();
    // "<brand>_<edition>", the name of the edition's resource folder.
    static QString GetProductFlag();
    // Lower-case brand code ("kl", "tr", "pl") and edition.
    static QString GetBrand();
    static QString GetEdition();
    static bool IsPellamProduct();

    static QString AppDirPath();
    // Per-user folder for logs, settings and markers; made when missing.
    static QString AppCacheDirPath();
    // :/res/conf/<brand>_<edition>
    static QString ConfProductDirPath();

    // Language names as the menu link files are named ("English", "German", ...).
    static QString CurrentLanguage();
    static QStringList AvailableLanguages();
    // Display text -> language name, for the preferences dialog.
    static QVariantMap LanguageMap();
    // Installs the translations of a known language, stores the choice and sends
    // the widgets a LanguageChange. False for a name that is not available.
    static bool SetCurrentLanguage(const QString &language);

    // "Light", "Dark" or "Auto" (follow the desktop).
    static QString CurrentSkin();
    // Applies the skin's style sheet and stores the choice; any other name is
    // taken as "Auto".
    static void SetCurrentSkin(const QString &skin);
    // The skin actually shown: "light" or "dark".
    static QString CurrentSkinFolder();
    // :/res/skin/<light|dark>/resoures, the current skin's pictures.
    static QString SkinResouresPath();
    // The desktop's theme may have changed: with "Auto" the skin follows it.
    static void OnThemeChanged();
    // The whole style sheet of a skin folder ("light" or "dark").
    static QString SkinStyleSheet(const QString &folder);

signals:
    void SignalOpenFileEvent(QString file, QString psw, QString operate);
    void SignalAppQuitEvent();
    void SignalAppReopened(bool hasVisibleWindows);

protected:
    bool event(QEvent *e) override;

private:
    void ApplySkin(bool force);
    void LoadTranslations(const QString &language);
    void LoadUserChoices();
    void SaveUserChoices() const;
    static QString UserChoicesPath();

    QString m_brand;
    QString m_edition;
    QJsonObject m_product;
    QString m_language = QStringLiteral("English");
    QString m_skin = QStringLiteral("Auto");
    QString m_skinFolder;
    QString m_pcid;
    QString m_sysVersion;
    QList<QTranslator *> m_translators;
};
