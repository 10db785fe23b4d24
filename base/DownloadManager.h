#pragma once

#include "TRBaseGlobal.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QTemporaryFile;

namespace TRBase {

// Downloads one URL at a time into a folder. The data goes to a hidden staging file in that
// folder that replaces the target name only when the whole body arrived, was written and
// passed its checks; a link at the target name is replaced, never written through.
// Every download ends: a cap on its size, a limit on silence and one on its whole length,
// and a bounded read buffer. signalDownloadFinished comes exactly once for every
// StartDownload that returned true; on failure the earlier file stays and nothing else is
// left in the folder. The console lines show an address as scheme, host and path only.
class TRBASE_EXPORT DownloadManager : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = qint64(2) << 30;
    static constexpr int kIdleTimeoutMs = 60 * 1000;
    static constexpr int kTotalTimeoutMs = 5 * 60 * 1000;
    static constexpr qint64 kReadBufferBytes = 256 * 1024;

    struct Options
    {
        // 64 hex digits. When given, only an https address is accepted and the file is kept
        // only when the SHA-256 of what arrived matches: anything that will be run or
        // installed is fetched this way.
        QString sha256;
        // When known: a body of any other length fails, and a longer one is cut off early.
        qint64 expectedSize = -1;
        // The limits below never exceed their built-in values; 0 or less means that value.
        qint64 maxBytes = kMaxBytes;
        int idleTimeoutMs = kIdleTimeoutMs;
        int totalTimeoutMs = kTotalTimeoutMs;
        qint64 readBufferBytes = kReadBufferBytes;
    };

    explicit DownloadManager(QObject* parent = nullptr);
    ~DownloadManager() override;

    // False, with no signal, when a download is running, the scheme is not http(s), a digest
    // is given for anything but https or is malformed, or the staging file cannot be made.
    bool StartDownload(const QUrl& url, const QString& folder);
    bool StartDownload(const QUrl& url, const QString& folder, const Options& options);
    void StopDownload();

    // folder + the last component of the URL's path; "download" when that is empty, "." or "..".
    static QString saveFileName(const QUrl& url, QString folder);
    // "512.0 bytes/sec", "1.5 kB/s", "3.0 MB/s".
    static QString speedText(double bytesPerSecond);
    // scheme://host/path: user, port, query and fragment left out.
    static QString logAddress(const QUrl& url);
    // The options as they apply: limits within the built-in ones, the digest in lower case.
    static Options effectiveOptions(const Options& options);
    bool isHttpRedirect() const;
    void reportRedirect();
    // The most bytes the reply held unread at one time during the last download.
    qint64 peakPendingBytes() const { return m_peakPending; }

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
    enum class Failure { None, TooLarge, Idle, Total, Write };

    void headersArrived();
    // Moves what the reply holds into the staging file; the failure that stops it, if any.
    Failure pump();
    void fail(Failure failure);
    bool commit(QString& error);
    QString replyErrorText() const;

    QNetworkAccessManager m_manager;
    QNetworkReply* m_reply = nullptr;
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_target;
    QUrl m_url;
    QElapsedTimer m_clock;
    QTimer m_idle;
    QTimer m_total;
    Options m_options;
    qint64 m_cap = kMaxBytes;
    qint64 m_received = 0;
    // The Content-Length of the answer, -1 when it gave none.
    qint64 m_announced = -1;
    // The body came chunked: its end is its last chunk, which the network layer does not
    // report on a plain connection.
    bool m_chunked = false;
    qint64 m_peakPending = 0;
    QByteArray m_chunk;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    Failure m_failure = Failure::None;
};

} // namespace TRBase
