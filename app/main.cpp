#include "CAssocUtils.h"
#include "CDesktopIntegration.h"
#include "CGaReportManager.h"
#include "CJsonReader.h"
#include "CMainViewManager.h"
#include "CQuitSignalHandler.h"
#include "CServiceSettings.h"
#include "CSettingManager.h"
#include "CSystemUtils.h"
#include "CUsageData.h"
#include "CWidgetUtils.h"
#include "LoggerObject.h"
#include "MainBox.h"
#include "PswBoxPrompt.h"
#include "SingleAppControl.h"
#include "TRApplication.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDebug>

#include <memory>

namespace {

const char kAppVersion[] = "2.2.0.1";

// The crash-reporter hook; there is no crash reporter on this platform.
void InitBugSplat(const QString &database, const QString &application, const QString &contact)
{
    Q_UNUSED(database)
    Q_UNUSED(application)
    Q_UNUSED(contact)
}

// The bundle id of an edition's product file; unused by start-up, which takes the id from
// the program's folder.
[[maybe_unused]] QString GetBundleId(const QString &brand, const QString &edition)
{
    const QJsonObject product =
        TRBase::CJsonReader::ParseJsonFileToObject(QStringLiteral(":/res/conf/%1_%2/product.json").arg(brand, edition));
    const QString id = product.value(QStringLiteral("BundleId")).toString();
    return id.isEmpty() ? QStringLiteral("TavrinPDF") : id;
}

void InitReports()
{
    CUsageData::LoadDeployment(CUsageData::EditionDeploymentPath(), CUsageData::UserDeploymentPath());
    const QString clientId = TRApplication::GetAppValue(QStringLiteral("PCID"));
    TRBase::CGaReportManager *reports = TRBase::CGaReportManager::getInstance(nullptr);
    if (CUsageData::HasAnalytics()) {
        // The brand's GA4 identity is a deployment setting, not program text.
        reports->InitGaData(TRApplication::ConfProductDirPath() + QStringLiteral("/ga/ga_linux.json"), clientId,
                            TRBase::CServiceSettings::Value(TRBase::CServiceSettings::GaMeasurementId),
                            TRBase::CServiceSettings::Value(TRBase::CServiceSettings::GaApiSecret));
    }
    reports->InitVyData(TRBase::CServiceSettings::Value(TRBase::CServiceSettings::UsageLogAddress), clientId,
                        TRApplication::GetProductID(), TRApplication::GetAppValue(QStringLiteral("AppVersion")),
                        TRApplication::GetAppValue(QStringLiteral("qd")));
    CUsageData::Apply(reports, CUsageData::IsSettingOn());
}

} // namespace

// The installation options; true when one was handled and the program is to exit.
bool ParserCmd(const QApplication &app)
{
    Q_UNUSED(app)
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringLiteral("install"), QStringLiteral("install mode"),
                                        QStringLiteral("install value")));
    parser.addOption(QCommandLineOption(QStringLiteral("uninstall")));
    parser.parse(QCoreApplication::arguments());

    const QString bundle = TRApplication::GetAppValue(QStringLiteral("BundleId"));
    if (parser.isSet(QStringLiteral("install"))) {
        const QString value = parser.value(QStringLiteral("install"));
        bool number = false;
        const int n = value.toInt(&number);
        // A value that is no number is refused: it must not act as 0, which would make the
        // program the default PDF viewer.
        if (!number) {
            TR_LOG_INFO("install option refused:%s", value.toUtf8().constData());
            return true;
        }
        TR_LOG_INFO("install option :%d", n);
        const QString title = TRApplication::GetAppValue(QStringLiteral("Title"));
        switch (n) {
        case 0:
        case 1:
            CDesktopIntegration::MakeDefaultPdfViewer(bundle, title, QCoreApplication::applicationFilePath());
            CSettingManager::getInstance(nullptr)->SetDefaultViewer(n);
            break;
        case 2:
            CSettingManager::InstallSysMenu();
            CSettingManager::InstallHelper();
            break;
        case 101:
            CSettingManager::UninstallSysMenu();
            CSettingManager::UninstallHelper();
            break;
        default:
            break;
        }
        return true;
    }
    if (parser.isSet(QStringLiteral("uninstall"))) {
        TR_LOG_INFO("uninstall option");
        TRBase::CAssocUtils::ResetPdfLauncher(bundle);
        CSettingManager::UninstallSysMenu();
        CSettingManager::UninstallHelper();
        return true;
    }
    return false;
}

int main(int argc, char **argv)
{
    const QString brand = QStringLiteral("kl");
    const QString edition = QStringLiteral("overseas");

    const QString bundleId = TRBase::CSystemUtils::GetBundleIdentifier();
    qDebug() << "strBundleId" << bundleId;
    auto guard = std::make_unique<SingleAppControl>(SingleAppControl::InstanceKey(bundleId));
    auto arguments = std::make_unique<QStringList>(SingleAppControl::ParseAppCommandLine(argc, argv));
    if (guard->m_bRunning) {
        guard->SendAppArg(*arguments);
        return 0;
    }

    qputenv("QT_QPA_PLATFORM", "xcb");
    TRBase::CSystemUtils::EnableHighDPISupport(true);

    auto app = std::make_unique<TRApplication>(argc, argv);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));
    TRApplication::InitProduct(brand, edition);
    qDebug() << "DpiScale:" << CWidgetUtils::GetDpiScale();

    if (brand == QLatin1String("kl") || brand == QLatin1String("tr"))
        InitBugSplat(QString(), TRApplication::GetAppValue(QStringLiteral("Title")), QString());

    TRBase::LoggerObject::InitLogger("PDF.log", TRApplication::AppCacheDirPath().toUtf8().constData());
    TR_LOG_INFO("AppVersion:%s", TRApplication::GetAppValue(QStringLiteral("AppVersion")).toUtf8().constData());
    TR_LOG_INFO("app path:%s", TRApplication::AppDirPath().toUtf8().constData());
    TR_LOG_INFO("sys version:%s", TRApplication::GetAppValue(QStringLiteral("SysVersion")).toUtf8().constData());
    TR_LOG_INFO("sys arch:%s", TRApplication::GetAppValue(QStringLiteral("Arch")).toUtf8().constData());

    InitReports();

    if (ParserCmd(*app)) {
        TRBase::LoggerObject::ReleaseLogger();
        return 0;
    }

    // The tool pages ask for document passwords through the document tab's password box.
    PswBoxPrompt::Install();

    CMainViewManager *manager = CMainViewManager::getInstance();
    // Before any window shows: a quit signal that comes as soon as the window is up (a session
    // ending, a test) would otherwise end the process at once, by the default action.
    auto quitOnSignal = std::make_unique<CQuitSignalHandler>();
    manager->MonitorSemaphoreWrite(guard->Key());
    QWidget *window = manager->CreateMainView(nullptr);
    manager->SetCurrentView(window);
    window->show();
    app->installNativeEventFilter(manager);
    manager->OperateCommandLine(*arguments);

    const int result = app->exec();
    manager->CloseWindowsAfterQuit();
    quitOnSignal.reset();
    // The hand-over thread ends before the guard removes its semaphore: Qt would open a new
    // one in its place, from a thread still running while the process takes Qt down.
    manager->StopMonitor();

    TR_LOG_INFO("App Exit");
    MainBox::DestroyPDF();
    TR_LOG_INFO("Detach Shared");
    guard->DetachShared();
    TR_LOG_INFO("Release Logger");
    TRBase::LoggerObject::ReleaseLogger();
    app.reset();
    arguments.reset();
    guard.reset();
    return result;
}
