/*
 * Gives network tests a local server to talk to, ready-made answers including huge or endless
 * ones, and short-lived certificates for TLS. Each accepted connection gets its own buffer; onData
 * collects bytes there until a request is complete, records it, asks the handler for an answer and
 * then sends, holds or streams it. Server and test share one thread, so there are no locks, but
 * the server moves only while an event loop runs, for example inside waitUntil or spin. Set TLS
 * first, then start, and only then ask for a URL.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the network tests, plain or TLS, living on the
// test's thread: the synchronous requests wait in a local event loop, so it still answers.
// Connections and request sizes are bounded; every connection closes after one answer.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <zlib.h>

namespace trbase_test {

// One request as received. Headers keep their order, spelling and duplicates, so that a test can
// check exactly what the client sent.
struct HttpRequestRecord
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Returns the first match, ignoring case. A missing header and one with an empty value both
    // give an empty result; headerCount tells them apart.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return QByteArray();
    }
    int headerCount(const QByteArray& name) const
    {
        int n = 0;
        for (const auto& h : headers)
            n += h.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
        return n;
    }
};

struct HttpAnswer
{
    // Left implicit on purpose of use: a handler may simply return 404 and gets an answer with
    // that status and an empty body.
    HttpAnswer(int status_ = 200, QByteArray body_ = QByteArray(), bool hold_ = false)
        : status(status_), body(std::move(body_)), hold(hold_)
    {
    }

    // Status and body are used for plain answers; once next is set they are ignored, and head
    // supplies the status line.
    int status = 200;
    QByteArray body;
    bool hold = false; // never answer; the connection stays open until the server goes
    // A streamed answer: when next is set, head (status line and headers, without the blank
    // line) is sent as it is, then the blocks next returns until it returns an empty one. With
    // intervalMs 0 a block follows whenever little is left to send, else one per interval.
    QByteArray head;
    std::function<QByteArray()> next;
    int intervalMs = 0;
};

// One chunk of a chunked body.
inline QByteArray httpChunk(const QByteArray& data)
{
    // The size is written in hexadecimal: 26 bytes give "1a". Empty data gives "0\r\n\r\n", which
    // ends a chunked body.
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

class LoopbackHttpServer : public QTcpServer
{
public:
    using Handler = std::function<HttpAnswer(const HttpRequestRecord&)>;

    explicit LoopbackHttpServer(Handler handler = {}) : mHandler(std::move(handler)) {}
    // Stops listening first, then cuts the connections still open, held ones included, while the
    // members their slots use still exist. Sockets that have already deleted themselves show up as
    // null pointers.
    ~LoopbackHttpServer() override
    {
        close();
        for (const QPointer<QTcpSocket>& socket : qAsConst(mSockets))
            if (socket)
                socket->abort();
    }

    // Call this before clients connect: the settings are read for each new connection, and url()
    // picks its scheme by them.
    void setTls(const QSslCertificate& certificate, const QSslKey& key,
                QSsl::SslProtocol protocol = QSsl::SecureProtocols)
    {
        mCertificate = certificate;
        mKey = key;
        mProtocol = protocol;
        mTls = true;
    }
    // Port 0 lets the system choose a free port, so url() and origin() are meaningful only after
    // this has succeeded.
    bool start() { return listen(QHostAddress::LocalHost, 0); }
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const
    {
        // The path is filled in last, so a "%20" inside it is not mistaken for a placeholder.
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(mTls ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(serverPort())
                        .arg(pathAndQuery));
    }
    QString origin() const { return url(QString()).toString(); }

    const QList<HttpRequestRecord>& requests() const { return mRequests; }
    // Counts connections turned away at the limit as well, so it can be higher than the number
    // served.
    int connections() const { return mConnections; }
    QList<QSsl::SslProtocol> tlsProtocols() const { return mProtocols; }

protected:
    // Replaces the base class handling, so nextPendingConnection has nothing to return; sockets
    // are driven by the signals connected here.
    void incomingConnection(qintptr descriptor) override
    {
        ++mConnections;
        QTcpSocket* socket = mTls ? new QSslSocket(this) : new QTcpSocket(this);
        // The descriptor is handed over before the limit is tested, so that a refused socket owns
        // it and closes it when deleted. The counter was raised first: connection 64 is served and
        // 65 is refused.
        if (!socket->setSocketDescriptor(descriptor) || mConnections > kMaxConnections) {
            socket->deleteLater();
            return;
        }
        mSockets.append(socket);
        // A request may arrive in several pieces; the lambda below keeps this buffer alive for as
        // long as the connection is.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer]() { onData(socket, *buffer); });
        // Deletion is deferred because the socket is still emitting its signal at this point.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
            tls->setLocalCertificate(mCertificate);
            tls->setPrivateKey(mKey);
            tls->setProtocol(mProtocol);
            connect(tls, &QSslSocket::encrypted, this, [this, tls]() { mProtocols.append(tls->sessionProtocol()); });
            connect(tls, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), tls, [tls]() { tls->abort(); });
            // Certificate, key, protocol and signal handlers must be in place before the handshake
            // begins.
            tls->startServerEncryption();
        }
    }

private:
    // Applies to the whole life of the server, not to connections open at the same time.
    static constexpr int kMaxConnections = 64;
    // 1 MiB, headers and body together.
    static constexpr int kMaxRequestBytes = 1 << 20;

    // Runs at each arrival of data and returns without effect until the buffer holds the whole
    // request.
    void onData(QTcpSocket* socket, QByteArray& buffer)
    {
        buffer += socket->readAll();
        if (buffer.size() > kMaxRequestBytes) {
            socket->abort();
            return;
        }
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        HttpRequestRecord record;
        // Splitting at the newline leaves a carriage return at the end of each line, which the
        // trimming below removes.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // "GET /a?b=1 HTTP/1.1" gives the method "GET" and the target "/a?b=1"; value() yields an
        // empty entry where a part is missing.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        record.method = first.value(0);
        record.target = first.value(1);
        int length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            // Cut at the first colon, so a Host value keeps the colon before its port.
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            record.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toInt();
        }
        // With the header end at 100 and a length of 20, this waits for 124 bytes, the 4 being the
        // blank line. Without a Content-Length the body counts as empty.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        record.body = buffer.mid(headerEnd + 4, length);
        // Emptied so that further bytes on a held connection start a new request instead of
        // recording this one again.
        buffer.clear();
        // Recorded before the handler runs, so a handler that looks at requests() finds the
        // current one as the last.
        mRequests.append(record);
        const HttpAnswer answer = mHandler ? mHandler(record) : HttpAnswer();
        if (answer.hold)
            return;
        if (answer.next) {
            stream(socket, answer);
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\nContent-Type: text/plain\r\n"
                         + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n"
                         + answer.body;
        socket->write(out);
        // Closes after the data already written has gone out.
        socket->disconnectFromHost();
    }

    // The socket never holds more than a little unsent, whatever the peer does.
    void stream(QTcpSocket* socket, const HttpAnswer& answer)
    {
        static constexpr qint64 kLowWater = 256 * 1024;
        socket->write(answer.head + "\r\n\r\n");
        // Shared: the copies of push below must draw from one generator.
        const auto next = std::make_shared<std::function<QByteArray()>>(answer.next);
        // 1: a block went out, 0: enough is waiting to be sent, -1: the answer has ended.
        const auto push = [socket, next]() {
            // Also true once disconnectFromHost has been called and data is still draining, so a
            // later call ends the stream rather than drawing another block.
            if (socket->state() != QAbstractSocket::ConnectedState)
                return -1;
            auto* tls = qobject_cast<QSslSocket*>(socket);
            // A TLS socket queues twice, before and after encryption, and both amounts count
            // towards the limit.
            if (socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0) >= kLowWater)
                return 0;
            const QByteArray block = (*next)();
            if (block.isEmpty()) {
                socket->disconnectFromHost();
                return -1;
            }
            socket->write(block);
            return 1;
        };
        if (answer.intervalMs > 0) {
            // The timer is a child of the socket and goes with it. The first block follows one
            // interval after the headers.
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [push, timer]() {
                // A result of 0 just skips this beat; the timer stops only when the answer has
                // ended.
                if (push() < 0)
                    timer->stop();
            });
            timer->start(answer.intervalMs);
            return;
        }
        const auto fill = [push]() {
            while (push() > 0) {
            }
        };
        // Each time data leaves the socket, the queue is topped up again until push reports enough
        // waiting or the end.
        connect(socket, &QTcpSocket::bytesWritten, socket, fill);
        if (auto* tls = qobject_cast<QSslSocket*>(socket))
            connect(tls, &QSslSocket::encryptedBytesWritten, socket, fill);
        fill();
    }

    Handler mHandler;
    QSsl::SslProtocol mProtocol = QSsl::SecureProtocols;
    bool mTls = false;
    QSslCertificate mCertificate;
    QSslKey mKey;
    QList<HttpRequestRecord> mRequests;
    // Weak pointers, because the sockets delete themselves on disconnect.
    QList<QPointer<QTcpSocket>> mSockets;
    QList<QSsl::SslProtocol> mProtocols;
    int mConnections = 0;
};

// size zero bytes as one gzip member: a small body that inflates to a large one.
inline QByteArray gzipZeros(qint64 size)
{
    z_stream z {};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    // The test is >= 0 so that size 0 still makes one pass and produces a valid empty member. For
    // 2.5 MiB the passes take 1, 1 and 0.5 MiB, and the last one finishes the stream and leaves
    // the loop.
    for (qint64 left = size; left >= 0;) {
        const int take = int(std::min<qint64>(left, zeros.size()));
        left -= take;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(take);
        const int flush = left > 0 ? Z_NO_FLUSH : Z_FINISH;
        int rc = Z_OK;
        // A completely filled output buffer means deflate may have more to give, so it is called
        // again until some room is left.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = deflate(&z, flush);
            out.append(buffer, int(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH) {
            // An unfinished stream is discarded; callers get an empty array instead of a truncated
            // one.
            if (rc != Z_STREAM_END)
                out.clear();
            break;
        }
    }
    deflateEnd(&z);
    return out;
}

// A body sent once with the given headers.
inline HttpAnswer rawAnswer(const QByteArray& head, const QByteArray& body)
{
    HttpAnswer answer;
    // The caller's head starts with the status line and ends without a line break; the length is
    // added here and the blank line by stream().
    answer.head = head + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close";
    // The first call returns the body and the second an empty block, which ends the answer.
    answer.next = [body, sent = false]() mutable {
        if (sent)
            return QByteArray();
        sent = true;
        return body;
    };
    return answer;
}

// A chunked body that never ends: chunks as fast as the peer takes them, or one per interval.
inline HttpAnswer endlessChunked(const QByteArray& data, int intervalMs)
{
    HttpAnswer answer;
    answer.head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\nConnection: close";
    const QByteArray chunk = httpChunk(data);
    // The chunk framing keeps the block from ever being empty, so the stream lasts until the
    // connection ends.
    answer.next = [chunk]() { return chunk; };
    answer.intervalMs = intervalMs;
    return answer;
}

// Runs the thread's event loop until pred holds or msecs pass; deferred deletions posted
// meanwhile are carried out.
inline bool waitUntil(const std::function<bool()>& pred, int msecs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0.
    while (!pred()) {
        if (clock.elapsed() > msecs)
            return false;
        QEventLoop loop;
        // Ends the local loop after about 5 ms, which is how often the condition is tested again.
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Waits on a condition that never holds, so the full time passes while the server and timers keep
// working.
inline void spin(int msecs)
{
    waitUntil([] { return false; }, msecs);
}

// A test CA and a server certificate it signs, made with openssl into dir.
struct TestPki
{
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey serverKey;
    bool ok = false;
};

// Needs openssl on the search path. The result is false if it cannot be started, crashes, returns
// an error or takes longer than 30 seconds.
inline bool runOpenssl(const QString& dir, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// subjectAltName of the server certificate, for example "IP:127.0.0.1".
inline TestPki makeTestPki(const QString& dir, const QString& serverAltName)
{
    TestPki pki;
    // -nodes leaves the keys unencrypted, so they can be loaded below without a passphrase.
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The extensions go into a file of their own because they are applied when the CA signs, not
    // taken from the request.
    QFile ext(dir + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return pki;
    ext.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName="
              + serverAltName.toLatin1() + "\n");
    // Closed so that the text is on disk before openssl reads it.
    ext.close();
    if (!runOpenssl(dir, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                             + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                           QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                           QStringLiteral("-subj"), QStringLiteral("/CN=Tavrin Test CA"),
                                           QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                           QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}))
        return pki;
    if (!runOpenssl(dir, QStringList{QStringLiteral("req")} + ec
                             + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                           QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=loopback")}))
        return pki;
    // Signs the request with the CA key. Every step needs the files of the one before, so a
    // failure returns at once with ok still false.
    if (!runOpenssl(dir, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                          QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                          QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                          QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")}))
        return pki;
    // An unreadable file gives empty data and hence a null certificate or key, which the check on
    // ok catches.
    const auto read = [&dir](const char* name) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    pki.ca = QSslCertificate(read("ca.pem"));
    pki.server = QSslCertificate(read("server.pem"));
    // The algorithm must be named, as QSslKey does not detect it, and it has to match the EC keys
    // requested above.
    pki.serverKey = QSslKey(read("server.key"), QSsl::Ec);
    pki.ok = !pki.ca.isNull() && !pki.server.isNull() && !pki.serverKey.isNull();
    return pki;
}

} // namespace trbase_test
