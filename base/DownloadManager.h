#pragma once

#include "TRBaseGlobal.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QSaveFile;

namespace TRBase {

// Downloads one URL at a time into a folder. The data goes to a temporary name that replaces
// the target only when the whole body arrived and was written; signalDownloadFinished comes
// exactly once for every StartDownload that returned true.
class TRBASE_EXPORT DownloadManager : public QObject
{
    Q_OBJECT
public:
    explicit DownloadManager(QObject* parent = nullptr);
    ~DownloadManager() override;

    // False, with no signal, when a download is running, the scheme is not http(s) or the
    // target cannot be written.
    bool StartDownload(const QUrl& url, const QString& folder);
    void StopDownload();

    // folder + the last component of the URL's path; "download" when that is empty, "." or "..".
    static QString saveFileName(const QUrl& url, QString folder);
    // "512.0 bytes/sec", "1.5 kB/s", "3.0 MB/s".
    static QString speedText(double bytesPerSecond);
    bool isHttpRedirect() const;
    void reportRedirect();

signals:
    void finished();
    void signalDownloadProgress(qint64 bytesReceived, qint64 bytesTotal, QString strSpeed);
    void signalDownloadFinished(bool bSuccess, QString strFilePath);
    void SignalStopDownload();

private slots:
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished();
    void downloadReadyRead();

private:
    QNetworkAccessManager m_manager;
    QNetworkReply* m_reply = nullptr;
    std::unique_ptr<QSaveFile> m_file;
    QElapsedTimer m_clock;
    bool m_writeFailed = false;
};

} // namespace TRBase
