#pragma once

#include "DownloadManager.h"
#include "KLToolsGlobal.h"
#include "UIPluginPage.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

// The tools window's page that checks the conversion plugin, offers to install or update it,
// downloads it with automatic retries and installs it without ever leaving a half plugin.
class KLTOOLS_EXPORT PluginPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxRetries = 3;

    explicit PluginPage(QWidget *parent = nullptr);
    ~PluginPage() override;

    // 0 usable, 1 not installed (a required archive is missing), 2 outdated.
    static int CheckPlugin();
    // 1 or 2 set the install view's texts; the value is kept for the window's close event.
    void SetCheckResult(int result);
    bool IsDownloading() const;
    // Aborts a running download; the installed plugin stays and no partial archive is left.
    void CancelDownload();
    // The program shipped beside the application replaces the plugin folder's copy, once per
    // run unless forced.
    static void CopyPdfToolJar(bool force);
    // An https address of the download server (a setting) with the archive's fixed path.
    static QString GetPluginUrl();
    // The plugin folder, ending in "/"; empty when the system names no data folder.
    static QString GetPdfToolDir();
    static QString GetJavaPath();
    static QString GetJarPath();
    // MD5 (32 lower-case hex digits) of K + text + K, the text being the bytes up to the
    // first zero read as UTF-8 and K the plugin signing key. K itself is never logged.
    static QString GetSignString(const QByteArray &data);

    const UIPluginPage &Ui() const { return m_ui; }
    int RetryCount() const { return m_retry; }

    // The value last given to SetCheckResult; an installation leaves it alone.
    int m_checkResult = 0;

public slots:
    void SlotClickedInstall();
    void SlotUpdateProgress(qint64 bytesReceived, qint64 bytesTotal, QString strSpeed);
    void SlotDownloadFinished(bool bSuccess, QString strFile);

signals:
    void SignalPluginInstallFinished();

protected:
    void changeEvent(QEvent *event) override;

private:
    void InitConnect();
    void UpdateText();
    void UpdateStyle();
    void UpdateProgress(int percent);
    void UpdateInstallTexts();
    // key1 for a missing plugin, key2 for an outdated one; nothing otherwise.
    void SendEvent(const char *key1, const char *key2) const;
    void ShowFailed();

    UIPluginPage m_ui;
    int m_retry = 0;
    TRBase::DownloadManager m_download;
};
