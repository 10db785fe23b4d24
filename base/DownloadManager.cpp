#include "DownloadManager.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

namespace TRBase {

DownloadManager::DownloadManager(QObject* parent) : QObject(parent)
{
}

DownloadManager::~DownloadManager()
{
    // The reply must not report to this half-destroyed object while the manager deletes it.
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        delete m_reply;
        m_reply = nullptr;
    }
    m_file.reset();
}

QString DownloadManager::saveFileName(const QUrl& url, QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QString name = QFileInfo(url.path(QUrl::FullyDecoded)).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        name = QStringLiteral("download");
    return folder + name;
}

QString DownloadManager::speedText(double bytesPerSecond)
{
    double value = bytesPerSecond;
    QString unit;
    if (value < 1024) {
        unit = QStringLiteral("bytes/sec");
    } else if (value < 1024 * 1024) {
        value /= 1024;
        unit = QStringLiteral("kB/s");
    } else {
        value /= 1024 * 1024;
        unit = QStringLiteral("MB/s");
    }
    return QStringLiteral("%1 %2").arg(value, 3, 'f', 1).arg(unit);
}

bool DownloadManager::StartDownload(const QUrl& url, const QString& folder)
{
    // A second start would leave the first reply writing into the file of the second.
    if (m_reply) {
        std::fprintf(stderr, "A download is running; not starting '%s'\n", url.toEncoded().constData());
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        std::fprintf(stderr, "Not an HTTP address: '%s'\n", url.toEncoded().constData());
        return false;
    }
    const QString target = saveFileName(url, folder);
    auto file = std::make_unique<QSaveFile>(target);
    if (!file->open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "Problem opening save file '%s' for download '%s': %s\n", target.toLocal8Bit().constData(),
                     url.toEncoded().constData(), file->errorString().toLocal8Bit().constData());
        return false;
    }
    m_file = std::move(file);
    m_writeFailed = false;

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_manager.get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &DownloadManager::downloadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &DownloadManager::downloadFinished);
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadManager::downloadReadyRead);
    connect(this, &DownloadManager::SignalStopDownload, m_reply, &QNetworkReply::abort);

    std::printf("Downloading %s...\n", url.toEncoded().constData());
    std::fflush(stdout);
    m_clock.start();
    return true;
}

void DownloadManager::StopDownload()
{
    if (m_reply)
        emit SignalStopDownload();
}

bool DownloadManager::isHttpRedirect() const
{
    if (!m_reply)
        return false;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

void DownloadManager::reportRedirect()
{
    if (!m_reply)
        return;
    const QUrl requested = m_reply->url();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::fprintf(stderr, "Request: %s was redirected with code: %d\n",
                 requested.toDisplayString().toLocal8Bit().constData(), status);
    const QVariant target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (target.isValid()) {
        QUrl url = target.toUrl();
        if (url.isRelative())
            url = requested.resolved(url);
        std::fprintf(stderr, "Redirected to: %s\n", url.toDisplayString().toLocal8Bit().constData());
    }
}

void DownloadManager::downloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // A report within the first millisecond counts as one millisecond.
    const qint64 elapsed = std::max<qint64>(m_clock.isValid() ? m_clock.elapsed() : 0, 1);
    const double rate = double(bytesReceived) * 1000.0 / double(elapsed);
    emit signalDownloadProgress(bytesReceived, bytesTotal, speedText(rate));
}

void DownloadManager::downloadReadyRead()
{
    if (!m_reply || !m_file || m_writeFailed)
        return;
    const QByteArray data = m_reply->readAll();
    if (m_file->write(data) != data.size()) {
        m_writeFailed = true;
        m_reply->abort();
    }
}

void DownloadManager::downloadFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply || sender() != reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    disconnect(this, &DownloadManager::SignalStopDownload, reply, nullptr);

    bool success = false;
    if (reply->error() == QNetworkReply::NoError && !m_writeFailed) {
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && m_file->write(rest) != rest.size())
            m_writeFailed = true;
    }
    if (m_writeFailed) {
        std::fprintf(stderr, "Failed: %s\n", m_file->errorString().toLocal8Bit().constData());
    } else if (reply->error() != QNetworkReply::NoError) {
        std::fprintf(stderr, "Failed: %s\n", reply->errorString().toLocal8Bit().constData());
    } else if (isHttpRedirect()) {
        reportRedirect();
    } else if (!m_file->commit()) {
        std::fprintf(stderr, "Failed: %s\n", m_file->errorString().toLocal8Bit().constData());
    } else {
        std::printf("Succeeded.\n");
        std::fflush(stdout);
        success = true;
    }
    const QString path = success ? m_file->fileName() : QString();
    if (!success)
        m_file->cancelWriting();
    m_file.reset();

    reply->deleteLater();
    m_reply = nullptr;
    emit signalDownloadFinished(success, path);
}

} // namespace TRBase
