/*
 * Holds the product's identity, language and skin for the whole application behind static
 * functions that work on one instance. InitProduct() does the set-up: it reads the product
 * description from the compiled-in resources, then the user's saved choices, and applies
 * translations and style sheet. Later changes through SetCurrentLanguage() and SetCurrentSkin()
 * are applied at once and saved to a JSON file in the cache folder. GetAppValue() is the common
 * way to read product values, and other functions here, such as the one for the cache path, build
 * on it.
 */
#include "TRApplication.h"

#include "CJsonReader.h"
#include "CSystemUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileOpenEvent>
#include <QJsonDocument>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTranslator>

#include <utility>

// Set by the constructor and cleared by the destructor. While it is null, the static getters fall
// back to an empty string or a default.
TRApplication *TRApplication::s_instance = nullptr;

namespace {

struct LanguageInfo {
    const char *name;    // file names of translations and menu links
    const char *locale;  // Qt locale name
    const char *display; // shown in the preferences, in the language itself
};

// The order counts: AvailableLanguages() lists the languages this way, and systemLanguage() takes
// the first match. The first column is also what the saved choices hold, so renaming an entry
// makes a stored choice unknown.
const LanguageInfo kLanguages[] = {
    {"English", "en_US", "English"},
    {"Chinese", "zh_CN", "简体中文"},
    {"ChineseTW", "zh_TW", "繁體中文"},
    {"French", "fr_FR", "Français"},
    {"German", "de_DE", "Deutsch"},
    {"Italian", "it_IT", "Italiano"},
    {"Japanese", "ja_JP", "日本語"},
    {"Korean", "ko_KR", "한국어"},
    {"Polish", "pl_PL", "Polski"},
    {"Portuguese", "pt_PT", "Português"},
    {"Russian", "ru_RU", "Русский"},
    {"Spanish", "es_ES", "Español"},
};

// Its subfolders each may hold one file per language, such as <folder>/German.qm.
const QString kQmRoot = QStringLiteral(":/res/conf/common/qm");
const QString kEnglish = QStringLiteral("English");

const LanguageInfo *findLanguage(const QString &name)
{
    for (const LanguageInfo &info : kLanguages)
        if (name == QLatin1String(info.name))
            return &info;
    return nullptr;
}

// A language is offered when its translations are compiled in; English is the
// source language and needs none.
bool hasTranslations(const QString &name)
{
    if (name == kEnglish)
        return true;
    QDirIterator it(kQmRoot, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext())
        if (QFile::exists(it.next() + QLatin1Char('/') + name + QStringLiteral(".qm")))
            return true;
    return false;
}

QString systemLanguage()
{
    const QLocale system = QLocale::system();
    for (const LanguageInfo &info : kLanguages) {
        const QLocale locale(QLatin1String(info.locale));
        // The country is ignored, so a de_AT system gets German although the table says de_DE.
        if (locale.language() != system.language())
            continue;
        // Chinese has two scripts; the rest match by language alone.
        if (locale.language() == QLocale::Chinese && locale.script() != system.script())
            continue;
        // A match without compiled-in translations is passed over, which normally ends in English.
        if (hasTranslations(QLatin1String(info.name)))
            return QLatin1String(info.name);
    }
    return kEnglish;
}

// The comparison is case-sensitive: "Dark" stays, while "dark", an empty string or unknown text
// becomes "Auto".
QString normalSkin(const QString &skin)
{
    if (skin == QLatin1String("Light") || skin == QLatin1String("Dark"))
        return skin;
    return QStringLiteral("Auto");
}

} // namespace

TRApplication::TRApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    s_instance = this;
}

TRApplication::~TRApplication()
{
    for (QTranslator *translator : std::as_const(m_translators))
        removeTranslator(translator);
    // The translators are made without a parent, so this list is their owner.
    qDeleteAll(m_translators);
    if (s_instance == this)
        s_instance = nullptr;
}

// The order of the steps matters. Brand and edition come first because they form the path of
// product.json; the product must be read before the user's choices because its BundleId names the
// folder they are stored in; the choices must be known before translations and skin are applied. A
// false result means no product data was found, yet language and skin are set up all the same.
bool TRApplication::InitProduct(const QString &brand, const QString &edition)
{
    TRApplication *app = s_instance;
    if (!app)
        return false;
    app->m_brand = brand.toLower();
    app->m_edition = edition;
    // The id is derived from brand and product name, so a cached one must not outlive a change of
    // product.
    app->m_pcid.clear();
    const QString path = ConfProductDirPath() + QStringLiteral("/product.json");
    app->m_product = QFile::exists(path) ? TRBase::CJsonReader::ParseJsonFileToObject(path) : QJsonObject();

    const QString title = GetAppValue(QStringLiteral("Title"));
    if (!title.isEmpty())
        setApplicationDisplayName(title);

    app->LoadUserChoices();
    app->LoadTranslations(app->m_language);
    // Forced, so the style sheet is set even if the folder matches the one already in use.
    app->ApplySkin(true);
    return !app->m_product.isEmpty();
}

// A few keys are computed here and take precedence over an entry of the same name in product.json.
// A missing key, or a value that is an array, object or null, gives an empty string.
QString TRApplication::GetAppValue(const QString &key)
{
    TRApplication *app = s_instance;
    if (!app)
        return QString();
    if (key == QLatin1String("ProductDomain"))
        return app->m_edition;
    if (key == QLatin1String("SysVersion")) {
        if (app->m_sysVersion.isEmpty())
            app->m_sysVersion = TRBase::CSystemUtils::GetSystemVersion();
        return app->m_sysVersion;
    }
    if (key == QLatin1String("Arch"))
        return TRBase::CSystemUtils::GetHardwareCpuArchitecture();
    if (key == QLatin1String("PCID")) {
        // The device file is read once per run; the id never changes once made.
        if (app->m_pcid.isEmpty()) {
            // All white space is removed from the name, so "My Tool" is passed on as "MyTool".
            const QString product = GetAppValue(QStringLiteral("ProductName")).remove(QRegularExpression(QStringLiteral("\\s")));
            app->m_pcid = TRBase::CSystemUtils::GetPCID(GetAppValue(QStringLiteral("BrandName")), product);
        }
        return app->m_pcid;
    }
    const QJsonValue value = app->m_product.value(key);
    if (value.isString())
        return value.toString();
    // JSON numbers are doubles. With 15 digits 1234567 stays "1234567"; the usual 6 would turn it
    // into "1.23457e+06".
    if (value.isDouble())
        return QLocale::c().toString(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

QString TRApplication::GetProductID()
{
    return GetAppValue(QStringLiteral("ProductID"));
}

QString TRApplication::GetProductFlag()
{
    if (!s_instance || s_instance->m_brand.isEmpty())
        return QString();
    // The brand was lower-cased by InitProduct() and the edition kept as given: "PL" and "Pro"
    // make "pl_Pro", which is also the name of the resource folder.
    return s_instance->m_brand + QLatin1Char('_') + s_instance->m_edition;
}

QString TRApplication::GetBrand()
{
    return s_instance ? s_instance->m_brand : QString();
}

QString TRApplication::GetEdition()
{
    return s_instance ? s_instance->m_edition : QString();
}

bool TRApplication::IsPellamProduct()
{
    return GetBrand() == QLatin1String("pl");
}

QString TRApplication::AppDirPath()
{
    return QCoreApplication::applicationDirPath();
}

QString TRApplication::AppCacheDirPath()
{
    // The environment variable replaces the whole path, so neither the bundle id nor the system's
    // cache location is used then.
    QString path = qEnvironmentVariable("TAVRIN_CACHE_DIR");
    if (path.isEmpty()) {
        QString name = GetAppValue(QStringLiteral("BundleId"));
        // A bundle id is a folder name here: nothing that could climb out.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
            name = QStringLiteral("TavrinPDF");
        path = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/') + name;
    }
    path = QDir::cleanPath(path);
    // Done on each call, so callers need not create the folder themselves.
    QDir().mkpath(path);
    return path;
}

QString TRApplication::ConfProductDirPath()
{
    const QString flag = GetProductFlag();
    return flag.isEmpty() ? QString() : QStringLiteral(":/res/conf/") + flag;
}

QString TRApplication::CurrentLanguage()
{
    return s_instance ? s_instance->m_language : kEnglish;
}

QStringList TRApplication::AvailableLanguages()
{
    QStringList names;
    for (const LanguageInfo &info : kLanguages)
        if (hasTranslations(QLatin1String(info.name)))
            names << QLatin1String(info.name);
    return names;
}

QVariantMap TRApplication::LanguageMap()
{
    QVariantMap map;
    // Maps the display name to the internal one. findLanguage() cannot return null here, as the
    // names come from the same table.
    for (const QString &name : AvailableLanguages())
        map.insert(QString::fromUtf8(findLanguage(name)->display), name);
    return map;
}

bool TRApplication::SetCurrentLanguage(const QString &language)
{
    TRApplication *app = s_instance;
    if (!app || !findLanguage(language) || !hasTranslations(language))
        return false;
    if (language != app->m_language) {
        app->m_language = language;
        app->LoadTranslations(language);
    }
    // Saved even when the language is already in use: it may have come from the system so far, and
    // the user's pick should hold if the system language changes.
    app->SaveUserChoices();
    return true;
}

// Replaces all installed translators with those of the given language. An unknown name leaves the
// texts untranslated and the default locale as it was.
void TRApplication::LoadTranslations(const QString &language)
{
    for (QTranslator *translator : std::as_const(m_translators))
        removeTranslator(translator);
    qDeleteAll(m_translators);
    m_translators.clear();

    const LanguageInfo *info = findLanguage(language);
    if (!info)
        return;
    const QLocale locale(QLatin1String(info->locale));
    // Dates, numbers and sizes read in the language of the texts: the system's locale where it
    // is of that language (its country's ways stay), else the language's own.
    const QLocale system = QLocale::system();
    // On a fr_CA system French texts keep Canadian formats, while German texts use de_DE.
    QLocale::setDefault(system.language() == locale.language() ? system : locale);

    QStringList files;
    QDirIterator it(kQmRoot, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString file = it.next() + QLatin1Char('/') + language + QStringLiteral(".qm");
        if (QFile::exists(file))
            files << file;
    }
    // Qt searches the translator installed last first. Sorting fixes which file wins when two
    // translate the same text, and Qt's own file goes in before these, so the application's texts
    // take precedence.
    files.sort();
    // Qt's own dialogs and buttons.
    const QString qtDir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    auto *qt = new QTranslator;
    if (language != kEnglish && qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), qtDir)) {
        installTranslator(qt);
        m_translators << qt;
    } else {
        delete qt;
    }
    for (const QString &file : std::as_const(files)) {
        auto *translator = new QTranslator;
        if (translator->load(file)) {
            installTranslator(translator);
            m_translators << translator;
        } else {
            delete translator;
        }
    }
}

QString TRApplication::CurrentSkin()
{
    return s_instance ? s_instance->m_skin : QStringLiteral("Auto");
}

void TRApplication::SetCurrentSkin(const QString &skin)
{
    TRApplication *app = s_instance;
    if (!app)
        return;
    // Stored in normalised form, so the other functions need to tell apart just "Light", "Dark"
    // and "Auto".
    app->m_skin = normalSkin(skin);
    app->SaveUserChoices();
    app->ApplySkin(false);
}

QString TRApplication::CurrentSkinFolder()
{
    if (!s_instance || s_instance->m_skinFolder.isEmpty())
        return QStringLiteral("light");
    return s_instance->m_skinFolder;
}

QString TRApplication::SkinResouresPath()
{
    return QStringLiteral(":/res/skin/") + CurrentSkinFolder() + QStringLiteral("/resoures");
}

void TRApplication::OnThemeChanged()
{
    // A fixed "Light" or "Dark" does not follow the system theme.
    if (s_instance && s_instance->m_skin == QLatin1String("Auto"))
        s_instance->ApplySkin(false);
}

QString TRApplication::SkinStyleSheet(const QString &folder)
{
    QDir dir(QStringLiteral(":/res/skin/") + folder + QStringLiteral("/qss"));
    // Sorted by name because in a style sheet the later of two equally specific rules wins, so the
    // file names decide the priority. The line feed added after each file keeps its last line
    // apart from the next file.
    QStringList names = dir.entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name);
    QString sheet;
    for (const QString &name : std::as_const(names)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            sheet += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    return sheet;
}

void TRApplication::ApplySkin(bool force)
{
    QString folder;
    if (m_skin == QLatin1String("Light"))
        folder = QStringLiteral("light");
    else if (m_skin == QLatin1String("Dark"))
        folder = QStringLiteral("dark");
    else
        folder = TRBase::CSystemUtils::IsDarkTheme() ? QStringLiteral("dark") : QStringLiteral("light");
    // Setting a style sheet repolishes every widget: skip it when nothing changes.
    if (!force && folder == m_skinFolder)
        return;
    m_skinFolder = folder;
    setStyleSheet(SkinStyleSheet(folder));
}

QString TRApplication::UserChoicesPath()
{
    return AppCacheDirPath() + QStringLiteral("/setting/appearance.json");
}

void TRApplication::LoadUserChoices()
{
    // The defaults are set before the file is read, so a missing or broken file, or one with bad
    // values, leaves them in place.
    m_language = systemLanguage();
    m_skin = QStringLiteral("Auto");
    QFile file(UserChoicesPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Reads at most 64 KB. Text that does not parse gives an empty object, and the lookups below
    // then find nothing.
    const QJsonObject choices = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    const QString language = choices.value(QStringLiteral("language")).toString();
    // Checked again because the translations compiled into this build may not include the stored
    // language.
    if (findLanguage(language) && hasTranslations(language))
        m_language = language;
    if (choices.contains(QStringLiteral("skin")))
        m_skin = normalSkin(choices.value(QStringLiteral("skin")).toString());
}

void TRApplication::SaveUserChoices() const
{
    const QString path = UserChoicesPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QJsonObject choices;
    choices.insert(QStringLiteral("language"), m_language);
    choices.insert(QStringLiteral("skin"), m_skin);
    // QSaveFile writes to a temporary file and replaces the real one on commit(), so an
    // interrupted save keeps the previous choices.
    QSaveFile file(path);
    // A failed save is not reported; the choice then lasts until the application ends.
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(choices).toJson());
    file.commit();
}

bool TRApplication::event(QEvent *e)
{
    if (e->type() == QEvent::FileOpen) {
        const auto *open = static_cast<QFileOpenEvent *>(e);
        // Some open requests carry just a URL. One that is not a local file gives an empty path,
        // and no signal is sent for it.
        const QString file = open->file().isEmpty() ? open->url().toLocalFile() : open->file();
        if (!file.isEmpty())
            emit SignalOpenFileEvent(file, QString(), QString());
        return true;
    }
    return QApplication::event(e);
}
