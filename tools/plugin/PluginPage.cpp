/*
 * Drives the plugin from check to download to installation. A click on either button shows the
 * downloading view and starts a download, whose end arrives in SlotDownloadFinished, which
 * retries, shows the failed view, or installs and emits SignalPluginInstallFinished. The stack's
 * current view doubles as the download state, and m_retry tells a user's click (0) from an
 * automatic one. m_checkResult picks the texts and the report keys, so SetCheckResult should run
 * before the page is offered.
 */
#include "PluginPage.h"

#include "CFileUtils.h"
#include "CGaReportManager.h"
#include "CServiceSettings.h"
#include "CSystemUtils.h"
#include "LoggerObject.h"
#include "PluginInstaller.h"
#include "PluginLayout.h"
#include "TRApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

const char kArchivePath[] = "/tool/pdf-linux-x64_v1.0.0.zip";

// Shared by the whole process, because CopyPdfToolJar is static and runs from CheckPlugin as well
// as after an installation.
bool g_jarCopied = false;

QString Tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

PluginPage::PluginPage(QWidget *parent) : QWidget(parent)
{
    // The widgets must exist before InitConnect and UpdateText, which dereference them.
    m_ui.setupUi(this);
    InitConnect();
    UpdateText();
}

PluginPage::~PluginPage()
{
    // A download cut short here must not report into a page being torn down.
    m_download.disconnect(this);
    m_download.StopDownload();
}

void PluginPage::InitConnect()
{
    connect(m_ui.installButton, &QPushButton::clicked, this, &PluginPage::SlotClickedInstall);
    connect(m_ui.retryButton, &QPushButton::clicked, this, &PluginPage::SlotClickedInstall);
    connect(&m_download, &TRBase::DownloadManager::signalDownloadProgress, this, &PluginPage::SlotUpdateProgress);
    connect(&m_download, &TRBase::DownloadManager::signalDownloadFinished, this, &PluginPage::SlotDownloadFinished);
}

// The Pellam product keeps the plugin beside the application, other products in the user's data
// folder. Callers must handle an empty result before appending a name to it.
QString PluginPage::GetPdfToolDir()
{
    const QString root = TRApplication::IsPellamProduct()
                             ? TRApplication::AppDirPath()
                             : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without a root the folder would be relative to the working folder or "/": no plugin then.
    if (root.isEmpty())
        return QString();
    return root + QStringLiteral("/tools/pdf_tool/");
}

QString PluginPage::GetJavaPath()
{
    const QString dir = GetPdfToolDir();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("jdk-17_x64/bin/java");
}

QString PluginPage::GetJarPath()
{
    const QString dir = GetPdfToolDir();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("pdf_tool.jar");
}

QString PluginPage::GetSignString(const QByteArray &data)
{
    const int end = data.indexOf('\0');
    // With no zero byte, end is -1 and all the data is signed. The bytes "ab", zero, "cd" sign as
    // K + "ab" + K.
    const QString text = QString::fromUtf8(end < 0 ? data : data.left(end));
    const QString key = TRBase::CServiceSettings::Value(TRBase::CServiceSettings::PluginSignKey);
    return TRBase::CSystemUtils::GetStringMd5(key + text + key);
}

QString PluginPage::GetPluginUrl()
{
    return TRBase::CServiceSettings::ServiceUrl(TRBase::CServiceSettings::PluginDownloadAddress,
                                                QLatin1String(kArchivePath))
        .toString();
}

// Archives are tested before the version, so an absent folder counts as not installed (1) rather
// than outdated (2). A folder with the default archives but no plugin.json reads as "0.0.0" and
// gives 2. Besides answering, a result of 0 may copy the shipped program into the folder.
int PluginPage::CheckPlugin()
{
    const QString dir = GetPdfToolDir();
    if (dir.isEmpty())
        return 1;
    for (const QString &name : PluginLayout::RequiredLibraries(dir)) {
        if (!QFile::exists(dir + name))
            return 1;
    }
    if (!PluginLayout::IsAcceptedVersion(PluginLayout::ReadVersion(dir)))
        return 2;
    CopyPdfToolJar(false);
    return 0;
}

void PluginPage::CopyPdfToolJar(bool force)
{
    if (g_jarCopied && !force)
        return;
    if (!TRApplication::IsPellamProduct()) {
        const QString source = TRApplication::AppDirPath() + QStringLiteral("/tools/pdf_tool/pdf_tool.jar");
        const QString target = GetJarPath();
        if (!target.isEmpty() && QFile::exists(source))
            TRBase::CFileUtils::CopyFileHandle(source, target, true);
    }
    // Set even when nothing was copied, such as for the Pellam product or a missing source, so
    // later unforced calls return at once.
    g_jarCopied = true;
}

void PluginPage::SetCheckResult(int result)
{
    m_checkResult = result;
    UpdateInstallTexts();
}

bool PluginPage::IsDownloading() const
{
    // Read from the visible view instead of a separate flag, so whatever switches the view also
    // changes this answer.
    return m_ui.stack->currentIndex() == UIPluginPage::kDownloading;
}

void PluginPage::CancelDownload()
{
    // Disconnecting first keeps a report sent while stopping from being taken as a failure and
    // starting a retry. It removes both of the page's connections to the manager, so both are made
    // again below and must stay the same as in InitConnect.
    m_download.disconnect(this);
    m_download.StopDownload();
    connect(&m_download, &TRBase::DownloadManager::signalDownloadProgress, this, &PluginPage::SlotUpdateProgress);
    connect(&m_download, &TRBase::DownloadManager::signalDownloadFinished, this, &PluginPage::SlotDownloadFinished);
    m_retry = 0;
    m_ui.stack->setCurrentIndex(UIPluginPage::kInstall);
}

void PluginPage::UpdateInstallTexts()
{
    // Any other result, such as the initial 0, leaves the present texts untouched.
    if (m_checkResult == 1) {
        m_ui.installText->setText(Tr("The plugin is required for conversion. Please download and install it to "
                                     "ensure the converter works properly."));
        m_ui.installButton->setText(Tr("Install Plugin"));
    } else if (m_checkResult == 2) {
        m_ui.installText->setText(Tr("The new version of the conversion plugin is available. Please update it to "
                                     "ensure the converter works properly."));
        m_ui.installButton->setText(Tr("Update Plugin"));
    }
}

void PluginPage::UpdateText()
{
    const QString title = Tr("%1 Converter Plugin").arg(TRApplication::GetAppValue(QStringLiteral("Title")));
    m_ui.installTitle->setText(title);
    m_ui.downloadTitle->setText(title);
    m_ui.failedTitle->setText(Tr("Failed to Download the Plugin"));
    m_ui.failedHead->setText(Tr("Check the followings and try again:"));
    m_ui.failedChecks[0]->setText(Tr("1. Check your network connection."));
    m_ui.failedChecks[1]->setText(Tr("2. Ensure you have at least 200 MB of free space."));
    m_ui.failedChecks[2]->setText(Tr("3. If the download still fails, temporarily disable your firewall."));
    m_ui.retryButton->setText(Tr("Retry"));
    UpdateInstallTexts();
    // Passing the bar's own value translates the progress sentence again without moving the bar.
    UpdateProgress(m_ui.progress->value());
}

void PluginPage::UpdateStyle() {}

void PluginPage::UpdateProgress(int percent)
{
    m_ui.progress->setValue(percent);
    m_ui.downloadText->setText(
        QStringLiteral("%1%2%").arg(Tr("Downloading the plugin, please wait...")).arg(percent));
    // Paints at once instead of waiting for the event loop.
    m_ui.progress->repaint();
}

void PluginPage::SlotUpdateProgress(qint64 bytesReceived, qint64 bytesTotal, QString)
{
    int percent = 0;
    // An unknown total (zero or negative) shows 0 instead of dividing by it. 512 of 2048 bytes
    // gives 25, and more bytes than announced stop at 100.
    if (bytesReceived >= 1 && bytesTotal >= 1)
        percent = int(std::min<double>(100.0, double(bytesReceived) * 100.0 / double(bytesTotal)));
    // A retry starts again from the first byte, but the bar must not run backwards: after a
    // failure at 60, a report of 10 still shows 60.
    if (m_retry != 0)
        percent = std::max(percent, m_ui.progress->value());
    UpdateProgress(percent);
}

void PluginPage::SendEvent(const char *key1, const char *key2) const
{
    const char *key = m_checkResult == 1 ? key1 : m_checkResult == 2 ? key2 : nullptr;
    if (key)
        TRBase::CGaReportManager::getInstance(nullptr)->SendGaReport(QLatin1String(key), QString(), false);
}

void PluginPage::SlotClickedInstall()
{
    TR_LOG_INFO("Start Download Plugin.");
    // Automatic retries enter here too, with m_retry above 0. They keep the bar where it was and
    // do not report a second start.
    if (m_retry == 0) {
        UpdateProgress(0);
        SendEvent("Plugin_Start", "Plugin_Upgrade_Start");
    }
    // Must come before the download starts: SlotDownloadFinished ignores reports outside this
    // view, including the direct call below for an attempt that could not begin.
    m_ui.stack->setCurrentIndex(UIPluginPage::kDownloading);

    // The archive goes to the user's data folder for every product, even where the plugin itself
    // is installed beside the application.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/tools");
    TRBase::CFileUtils::MakeDirPath(folder);
    TRBase::DownloadManager::Options options;
    // A digest makes the service accept only https with its certificate checks, and keep
    // only an archive that matches.
    options.sha256 = TRBase::CServiceSettings::Value(TRBase::CServiceSettings::PluginSha256);
    if (!PluginInstaller::IsValidSha256(options.sha256)
        || !m_download.StartDownload(QUrl(GetPluginUrl()), folder, options)) {
        // An attempt that cannot begin counts as a failed one, never as an endless download.
        SlotDownloadFinished(false, QString());
    }
}

void PluginPage::ShowFailed()
{
    // Gives the next click on Retry a fresh set of automatic attempts and a bar that starts at 0.
    m_retry = 0;
    m_ui.stack->setCurrentIndex(UIPluginPage::kFailed);
}

void PluginPage::SlotDownloadFinished(bool bSuccess, QString strFile)
{
    // A late report of a download that was given up is no business of this page.
    if (!IsDownloading())
        return;
    if (!bSuccess) {
        // With kMaxRetries at 3, m_retry goes 0, 1, 2, 3 and the fourth failure in a row falls
        // through to the failed view.
        if (m_retry < kMaxRetries) {
            ++m_retry;
            TR_LOG_INFO("Download Plugin Failed. Retry :%d", m_retry);
            // The next attempt starts from the button's clicked signal about 100 ms later, through
            // the event loop. That lets this slot return first, so failed attempts do not nest
            // inside each other. The button must stay enabled, or the click does nothing.
            m_ui.installButton->animateClick(100);
            return;
        }
        TR_LOG_INFO("Download Plugin Failed.");
        ShowFailed();
        SendEvent("Plugin_Download_Failed", "Plugin_Upgrade_Download_Failed");
        return;
    }

    TR_LOG_INFO("Download Plugin Success.");
    const QString sha256 = TRBase::CServiceSettings::Value(TRBase::CServiceSettings::PluginSha256);
    const PluginInstaller::Result result =
        PluginInstaller::Install(strFile, sha256, GetPdfToolDir(), TRApplication::IsPellamProduct());
    // An archive that arrived but could not be installed is not downloaded again automatically;
    // the user has to press Retry.
    if (result != PluginInstaller::Installed) {
        TR_LOG_INFO("Unzip Plugin Failed.");
        ShowFailed();
        SendEvent("Plugin_Unzip_Failed", "Plugin_Upgrade_Unzip_Failed");
        return;
    }
    TR_LOG_INFO("Unzip Plugin Success.");
    // Forced, because an earlier CheckPlugin may have set g_jarCopied, while the folder has just
    // been filled from the archive.
    CopyPdfToolJar(true);
    m_retry = 0;
    m_ui.stack->setCurrentIndex(UIPluginPage::kInstall);
    emit SignalPluginInstallFinished();
    SendEvent("Plugin_End", "Plugin_Upgrade_End");
}

void PluginPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        UpdateText();
    else if (event->type() == QEvent::StyleChange)
        UpdateStyle();
    QWidget::changeEvent(event);
}
