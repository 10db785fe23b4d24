/*
 * Starts a GET, streams its body through a bounded chunk into a temporary file and a running
 * SHA-256, and renames that file onto the target once the checks pass. StartDownload resets the
 * per-download state and starts two timers; headersArrived notes the announced length, and
 * downloadReadyRead calls pump for the data. Timeouts and an exceeded cap go through fail, which
 * records the cause in m_failure and aborts the reply. Those ends, a stop by the caller and a
 * normal end all meet in downloadFinished, which decides the result, cleans up and emits
 * signalDownloadFinished. A non-null m_reply means a download is running.
 */
#include "DownloadManager.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace TRBase {

namespace {

// Takes lower-case digits only, so the text must have been through effectiveOptions first; the
// later comparison is with toHex, which also writes lower case.
bool isSha256Hex(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

// For console output: the returned array is a temporary, so its constData() is good only within
// the same printf call.
QByteArray local(const QString& text)
{
    return text.toLocal8Bit();
}

} // namespace

DownloadManager::DownloadManager(QObject* parent) : QObject(parent)
{
    // Both timers fire once and lead to fail; they differ in that arriving data restarts m_idle,
    // while m_total runs on from the start.
    m_idle.setSingleShot(true);
    m_total.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] { fail(Failure::Idle); });
    connect(&m_total, &QTimer::timeout, this, [this] { fail(Failure::Total); });
}

DownloadManager::~DownloadManager()
{
    // The reply must not report to this half-destroyed object while the manager deletes it.
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        // Deleted at once rather than with deleteLater, so the reply is gone before the member
        // m_manager that made it.
        delete m_reply;
        m_reply = nullptr;
    }
    // Removes the staging file of a download still running.
    m_file.reset();
}

// The path is decoded before its last component is taken, so an encoded slash cannot put a
// separator into the name: "/a/b%2Fc.zip" gives "c.zip". A path ending in a slash has no last
// component and gives "download".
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

QString DownloadManager::logAddress(const QUrl& url)
{
    // Queries carry tokens and keys; the console and error texts never show them.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePort | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

// A caller can tighten a limit but not loosen it: an idle timeout of 5000 ms stays, while 0 or
// 90000 becomes 60000.
DownloadManager::Options DownloadManager::effectiveOptions(const Options& options)
{
    Options e = options;
    e.sha256 = options.sha256.trimmed().toLower();
    if (e.maxBytes <= 0 || e.maxBytes > kMaxBytes)
        e.maxBytes = kMaxBytes;
    if (e.idleTimeoutMs <= 0 || e.idleTimeoutMs > kIdleTimeoutMs)
        e.idleTimeoutMs = kIdleTimeoutMs;
    if (e.totalTimeoutMs <= 0 || e.totalTimeoutMs > kTotalTimeoutMs)
        e.totalTimeoutMs = kTotalTimeoutMs;
    // 0 would mean no limit to the network layer.
    if (e.readBufferBytes <= 0 || e.readBufferBytes > kReadBufferBytes)
        e.readBufferBytes = kReadBufferBytes;
    // Runs after the upper limit, so the result lies between 4096 and 262144; a request for 100
    // becomes 4096. StartDownload sizes m_chunk from it, and pump needs that buffer to be
    // non-empty.
    e.readBufferBytes = std::max<qint64>(e.readBufferBytes, 4096);
    // Zero is kept, as it is a real expectation: an empty body. Only negative values mean that the
    // size is unknown.
    if (e.expectedSize < 0)
        e.expectedSize = -1;
    return e;
}

bool DownloadManager::StartDownload(const QUrl& url, const QString& folder)
{
    return StartDownload(url, folder, Options());
}

// The refusals come before any member is changed, so a false return leaves a running download as
// it was. Once the staging file is open the method returns true, and later trouble is told through
// signalDownloadFinished.
bool DownloadManager::StartDownload(const QUrl& url, const QString& folder, const Options& options)
{
    const QByteArray shown = local(logAddress(url));
    // A second start would leave the first reply writing into the file of the second.
    if (m_reply) {
        std::fprintf(stderr, "A download is running; not starting '%s'\n", shown.constData());
        return false;
    }
    const Options effective = effectiveOptions(options);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        std::fprintf(stderr, "Not an HTTP address: '%s'\n", shown.constData());
        return false;
    }
    if (!effective.sha256.isEmpty()) {
        if (scheme != QLatin1String("https")) {
            std::fprintf(stderr, "Refusing '%s': a checked download needs https\n", shown.constData());
            return false;
        }
        if (!isSha256Hex(effective.sha256)) {
            std::fprintf(stderr, "Refusing '%s': the expected SHA-256 is not 64 hex digits\n", shown.constData());
            return false;
        }
    }

    const QString target = saveFileName(url, folder);
    // Staged beside the target, so that the final rename stays on one file system.
    auto file = std::make_unique<QTemporaryFile>(QFileInfo(target).absolutePath()
                                                 + QStringLiteral("/.download-XXXXXX"));
    if (!file->open()) {
        std::fprintf(stderr, "Problem opening save file '%s' for download '%s': %s\n", local(target).constData(),
                     shown.constData(), local(file->errorString()).constData());
        return false;
    }
    // QTemporaryFile creates its file for the owner alone, and the rename in commit keeps the
    // mode, so the final file's read access for others has to be set here.
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                         | QFileDevice::ReadOther);
    m_file = std::move(file);
    m_target = target;
    m_url = url;
    m_options = effective;
    // A known size takes the place of maxBytes as the cap: with 1000 expected, a chunk that would
    // bring the total to 1001 ends the download.
    m_cap = effective.expectedSize >= 0 ? effective.expectedSize : effective.maxBytes;
    m_received = 0;
    m_announced = -1;
    m_chunked = false;
    m_peakPending = 0;
    m_failure = Failure::None;
    m_hash.reset();
    // The size is at most 262144 after effectiveOptions, so it fits an int.
    m_chunk.resize(int(effective.readBufferBytes));

    QNetworkRequest request(url);
    // A redirect then ends as an ordinary reply without an error, which downloadFinished must
    // catch itself. It is not followed, so the scheme checked above is the one used.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Otherwise the network layer asks for gzip and inflates it whole, past the read buffer.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    // The reply works through the event loop, so connecting its signals after get loses none of
    // them.
    m_reply = m_manager.get(request);
    m_reply->setReadBufferSize(effective.readBufferBytes);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &DownloadManager::downloadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &DownloadManager::downloadFinished);
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadManager::downloadReadyRead);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &DownloadManager::headersArrived);
    // Ties the stop signal to this reply only; downloadFinished undoes the connection.
    connect(this, &DownloadManager::SignalStopDownload, m_reply, &QNetworkReply::abort);

    std::printf("Downloading %s...\n", shown.constData());
    std::fflush(stdout);
    m_clock.start();
    m_idle.start(effective.idleTimeoutMs);
    m_total.start(effective.totalTimeoutMs);
    return true;
}

// The abort leaves m_failure at None, so downloadFinished reports a stop as a network error and
// emits success as false. With nothing running, no signal goes out.
void DownloadManager::StopDownload()
{
    if (m_reply)
        emit SignalStopDownload();
}

// Without a status the attribute converts to 0, which counts as no redirect. The answer is lost
// once downloadFinished clears m_reply.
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
    std::fprintf(stderr, "Request: %s was redirected with code: %d\n", local(logAddress(requested)).constData(), status);
    const QVariant target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (target.isValid()) {
        QUrl url = target.toUrl();
        if (url.isRelative())
            url = requested.resolved(url);
        std::fprintf(stderr, "Redirected to: %s\n", local(logAddress(url)).constData());
    }
}

// The rate is the average since the start, not the current speed: 2048000 bytes after 2000 ms are
// 1024000 bytes per second, shown as "1000.0 kB/s".
void DownloadManager::downloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // A report within the first millisecond counts as one millisecond.
    const qint64 elapsed = std::max<qint64>(m_clock.isValid() ? m_clock.elapsed() : 0, 1);
    const double rate = double(bytesReceived) * 1000.0 / double(elapsed);
    emit signalDownloadProgress(bytesReceived, bytesTotal, speedText(rate));
}

void DownloadManager::headersArrived()
{
    if (!m_reply || m_failure != Failure::None)
        return;
    // The size given before the request went out does not survive into the download phase.
    m_reply->setReadBufferSize(m_options.readBufferBytes);
    // Headers count as a sign of life, so the wait for the first body byte gets a full idle
    // period.
    m_idle.start(m_options.idleTimeoutMs);
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_announced = length.isValid() && length.toLongLong() >= 0 ? length.toLongLong() : -1;
    m_chunked = m_reply->rawHeader(QByteArrayLiteral("Transfer-Encoding")).toLower().contains("chunked");
    // Ends a download that is too long before its body is read: with a cap of 1000, an announced
    // length of 1200 fails here.
    if (length.isValid() && length.toLongLong() > m_cap)
        fail(Failure::TooLarge);
}

void DownloadManager::downloadReadyRead()
{
    if (!m_reply || m_failure != Failure::None)
        return;
    // pump only returns its failure, because downloadFinished also calls it, when the reply is
    // already over and there is nothing left to abort.
    const Failure failure = pump();
    if (failure != Failure::None)
        fail(failure);
}

DownloadManager::Failure DownloadManager::pump()
{
    // At most what the read buffer holds: the event loop is never kept long.
    qint64 pending = m_reply->bytesAvailable();
    m_peakPending = std::max(m_peakPending, pending);
    // Only waiting bytes restart the idle timer, so a call that finds nothing does not prolong a
    // silent connection.
    if (pending > 0)
        m_idle.start(m_options.idleTimeoutMs);
    while (pending > 0) {
        const qint64 take = std::min<qint64>(pending, m_chunk.size());
        // Checked before the read, so the staging file never grows past the cap: with a cap of
        // 1000, 900 received and 200 pending, the pump stops and the file stays at 900 bytes.
        if (take > m_cap - m_received)
            return Failure::TooLarge;
        const qint64 got = m_reply->read(m_chunk.data(), take);
        // Not a failure in itself; if the body stays short, the length checks in downloadFinished
        // find it.
        if (got <= 0)
            break;
        if (m_file->write(m_chunk.constData(), got) != got)
            return Failure::Write;
        // Hashes just the bytes that were written, in the same order, so the digest describes the
        // file and no second read of it is needed.
        m_hash.addData(m_chunk.constData(), int(got));
        m_received += got;
        pending = m_reply->bytesAvailable();
    }
    return Failure::None;
}

// The first cause wins; later timeouts or reads return at the check. The cause is stored before
// the abort because downloadFinished may run inside that call and reads it. Nothing may use
// m_reply after the abort: by then it can be null or belong to a new download.
void DownloadManager::fail(Failure failure)
{
    if (!m_reply || m_failure != Failure::None)
        return;
    m_failure = failure;
    // Ends in downloadFinished, perhaps before abort returns.
    m_reply->abort();
}

bool DownloadManager::commit(QString& error)
{
    // flush hands Qt's buffer to the system and fsync brings it to the disk, in that order. Both
    // come before the rename, so that after a crash the target name does not stand for data that
    // was never stored.
    if (!m_file->flush() || ::fsync(m_file->handle()) != 0) {
        error = m_file->errorString();
        return false;
    }
    const QByteArray staged = QFile::encodeName(m_file->fileName());
    m_file->close();
    // rename replaces whatever entry has the target name, a link included, and never
    // follows it.
    if (::rename(staged.constData(), QFile::encodeName(m_target).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The staging name is gone after the rename, so the temporary file object must not try to
    // remove it. On the failed paths above auto-removal stays on, and resetting m_file deletes the
    // staging file.
    m_file->setAutoRemove(false);
    return true;
}

// Works in two stages: known spellings of the full address are replaced first, then, if a query,
// user name, password or fragment is still found, the whole text gives way to an error number. A
// one-letter user name matches nearly every message, so the result then errs towards saying less.
// It needs m_reply, so it must run before that is cleared.
QString DownloadManager::replyErrorText() const
{
    // The network layer's texts name the whole address; only the logged form may show.
    QString text = m_reply->errorString();
    const QUrl url = m_reply->url();
    const QString shown = logAddress(url);
    for (const QString& form : {url.toString(), url.toDisplayString(), QString::fromLatin1(url.toEncoded())}) {
        if (!form.isEmpty())
            text.replace(form, shown);
    }
    for (const QString& secret : {url.query(QUrl::FullyEncoded), url.query(QUrl::FullyDecoded), url.query(),
                                  url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded),
                                  url.fragment(QUrl::FullyDecoded)}) {
        if (!secret.isEmpty() && text.contains(secret))
            return QStringLiteral("network error %1 for %2").arg(int(m_reply->error())).arg(shown);
    }
    return text;
}

// Runs as a slot of the current reply: the sender check turns away a late signal of an earlier
// reply as well as a direct call.
void DownloadManager::downloadFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply || sender() != reply)
        return;
    // Cut in both directions, because the reply lives on until the event loop deletes it and must
    // neither report here again nor be aborted by a later stop.
    disconnect(reply, nullptr, this, nullptr);
    disconnect(this, &DownloadManager::SignalStopDownload, reply, nullptr);
    m_idle.stop();
    m_total.stop();

    Failure failure = m_failure;
    // Fetches the bytes that came with the end of the reply and were not read yet. After an error
    // they are left, as the file will be dropped anyway.
    if (failure == Failure::None && reply->error() == QNetworkReply::NoError)
        failure = pump();
    const QByteArray shown = local(logAddress(m_url));

    bool success = false;
    QString error;
    switch (failure) {
    case Failure::TooLarge:
        std::fprintf(stderr, "Failed: %s: larger than %lld bytes\n", shown.constData(), static_cast<long long>(m_cap));
        break;
    case Failure::Idle:
        std::fprintf(stderr, "Failed: %s: nothing received for %.1f s\n", shown.constData(),
                     m_options.idleTimeoutMs / 1000.0);
        break;
    case Failure::Total:
        std::fprintf(stderr, "Failed: %s: not complete after %.1f s\n", shown.constData(),
                     m_options.totalTimeoutMs / 1000.0);
        break;
    case Failure::Write:
        std::fprintf(stderr, "Failed: %s\n", local(m_file->errorString()).constData());
        break;
    case Failure::None:
        // The order matters: errors and redirects first, since their bodies are not the file, then
        // the lengths, then the digest, and commit last, so that the target is touched only after
        // everything else has passed.
        if (reply->error() != QNetworkReply::NoError) {
            std::fprintf(stderr, "Failed: %s\n", local(replyErrorText()).constData());
        } else if (isHttpRedirect()) {
            reportRedirect();
        } else if (m_announced >= 0 && m_received != m_announced) {
            // The connection closed before the whole body came: never the file.
            std::fprintf(stderr, "Failed: %s: %lld bytes where the server announced %lld\n", shown.constData(),
                         static_cast<long long>(m_received), static_cast<long long>(m_announced));
        } else if (m_chunked && m_options.expectedSize < 0
                   && m_url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
            // Over plain http the network layer ends a chunked body that lost its last chunk
            // as if it were whole (over TLS it reports the cut): without a size to check it
            // against, it is never the file.
            std::fprintf(stderr, "Failed: %s: a chunked body over http whose end cannot be checked\n",
                         shown.constData());
        } else if (m_options.expectedSize >= 0 && m_received != m_options.expectedSize) {
            // Catches a body that agrees with its own header but not with the caller: 900 bytes
            // announced and received where 1000 were expected.
            std::fprintf(stderr, "Failed: %s: %lld bytes where %lld were expected\n", shown.constData(),
                         static_cast<long long>(m_received), static_cast<long long>(m_options.expectedSize));
        } else if (!m_options.sha256.isEmpty()
                   && QString::fromLatin1(m_hash.result().toHex()) != m_options.sha256) {
            std::fprintf(stderr, "Failed: %s: the SHA-256 does not match\n", shown.constData());
        } else if (!commit(error)) {
            std::fprintf(stderr, "Failed: %s\n", local(error).constData());
        } else {
            std::printf("Succeeded.\n");
            std::fflush(stdout);
            success = true;
        }
        break;
    }
    const QString path = success ? m_target : QString();
    // A failed download leaves no staging file behind.
    m_file.reset();
    m_chunk = QByteArray();

    // Deferred, because this slot is running inside a signal of that same reply.
    reply->deleteLater();
    // Cleared before the signal, so that a receiver can call StartDownload for the next file
    // straight from its slot.
    m_reply = nullptr;
    emit signalDownloadFinished(success, path);
}

} // namespace TRBase
