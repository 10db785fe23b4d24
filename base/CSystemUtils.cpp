/*
 * Answers questions about the machine and its user, and makes hashes, random numbers and QR
 * images. The device id and the new-user mark share one settings file, chosen by the two name
 * parts; each is looked up first and written when missing, which is what keeps the answers stable
 * between runs. The distribution checks read the os-release file again on each call, while theme,
 * bundle identifier and power actions are handed to COperateSystem.
 */
#include "CSystemUtils.h"

#include "COperateSystem.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QNetworkInterface>
#include <QPainter>
#include <QRandomGenerator64>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextStream>
#include <QtDebug>

#include <cerrno>
#include <qrencode.h>

namespace TRBase {

namespace {

// Keys the device id to this application, so the id cannot be matched with the machine id
// or with ids other programs derive from it.
const QByteArray& deviceIdKey()
{
    static const QByteArray key = QByteArrayLiteral("TavrinPDF/device-id/v1");
    return key;
}

// The two parts are joined without a separator, so "A" with "BC" and "AB" with "C" name the same
// file.
QString deviceFilePath(const QString& partOne, const QString& partTwo)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/%1%2/device.conf").arg(partOne, partTwo);
}

// Takes the first interface that is up, is neither loopback nor point-to-point, and has an
// address; empty when there is none. The answer can change with the set of active interfaces, so
// it serves only as a source for an id that is then stored.
QString firstHardwareAddress()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack)
            || (flags & QNetworkInterface::IsPointToPoint))
            continue;
        const QString address = iface.hardwareAddress();
        if (!address.isEmpty())
            return address;
    }
    return QString();
}

} // namespace

QString CSystemUtils::MakeDeviceId(const QString& source)
{
    // The SHA-256 code has 32 bytes; the first 16 are kept and give 32 hexadecimal digits.
    // Changing the key or the cut changes the id of each device whose file holds none yet.
    const QByteArray mac = QMessageAuthenticationCode::hash(source.toUtf8(), deviceIdKey(), QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.left(16).toHex());
}

QString CSystemUtils::GetPCID(const QString& partOne, const QString& partTwo)
{
    const QString path = deviceFilePath(partOne, partTwo);
    {
        const QSettings settings(path, QSettings::NativeFormat);
        const QString stored = settings.contains(QStringLiteral("PCID")) ? settings.value(QStringLiteral("PCID")).toString()
                                                                        : QString();
        // An empty stored id counts as missing and is made again.
        if (!stored.isEmpty())
            return stored;
    }

    QString source = QString::fromStdString(COperateSystem::GetSystemUDID()).trimmed();
    if (source.isEmpty())
        source = firstHardwareAddress();
    // The last resort cannot be reproduced: time and random number differ on the next call, so
    // only the stored copy keeps this id the same.
    if (source.isEmpty())
        source = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                 + QString::number(GetRandomNum(1, 1000));

    const QString id = MakeDeviceId(source);
    QSettings settings(path, QSettings::NativeFormat);
    settings.setValue(QStringLiteral("PCID"), id);
    // Writes the file now, so that a later start finds the id even if this process ends abruptly.
    settings.sync();
    return id;
}

bool CSystemUtils::IsNewUser(const QString& partOne, const QString& partTwo)
{
    const QString path = deviceFilePath(partOne, partTwo);
    {
        const QSettings settings(path, QSettings::NativeFormat);
        // Only the presence of a non-null value matters: a stored false also marks a known user.
        if (settings.contains(QStringLiteral("NewUser")) && !settings.value(QStringLiteral("NewUser")).isNull())
            return false;
    }
    QSettings settings(path, QSettings::NativeFormat);
    settings.setValue(QStringLiteral("NewUser"), true);
    settings.sync();
    return true;
}

QString CSystemUtils::GetBundleIdentifier()
{
    return QString::fromStdString(COperateSystem::GetBundleIdentifier());
}

QString CSystemUtils::GetStringMd5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

int CSystemUtils::GetRandomNum(int low, int high)
{
    if (high <= low)
        return low;
    // The subtraction is done in 64 bits because high - low can exceed an int. The 32-bit draw v
    // is then scaled instead of reduced by a remainder: for 1 and 1000 the span is 999, v = 0
    // gives 1, and the largest v gives 1 + 998 = 999, so high is not reached.
    const quint64 span = static_cast<quint64>(static_cast<qint64>(high) - static_cast<qint64>(low));
    const quint64 v = static_cast<quint32>(QRandomGenerator64::global()->generate());
    return static_cast<int>(static_cast<qint64>(low) + static_cast<qint64>((v * span) >> 32));
}

QString CSystemUtils::ReadOsReleaseName(const QString& osReleasePath)
{
    QFile file(osReleasePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("Unknown");
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString line;
    while (stream.readLineInto(&line)) {
        // Matching at the line start keeps PRETTY_NAME= and similar entries out. NAME="Ubuntu"
        // loses its first 5 characters and the quotes, leaving Ubuntu.
        if (line.startsWith(QLatin1String("NAME=")))
            return line.mid(5).remove(QLatin1Char('"'));
    }
    return QStringLiteral("Unknown");
}

QString CSystemUtils::GetLinuxOsInfo()
{
    return ReadOsReleaseName(QStringLiteral("/etc/os-release"));
}

bool CSystemUtils::IsKylinOs()
{
    return GetLinuxOsInfo().contains(QLatin1String("Kylin"), Qt::CaseInsensitive);
}

bool CSystemUtils::IsUOS()
{
    const QString name = GetLinuxOsInfo();
    return name.contains(QLatin1String("UnionTech"), Qt::CaseInsensitive)
           || name.contains(QLatin1String("UOS"), Qt::CaseInsensitive);
}

QImage CSystemUtils::GenerateQRCode(const QString& text, const QSize& size)
{
    if (text.isEmpty())
        return QImage();
    // The image is square with the shorter side: 300 by 200 gives 200 by 200.
    const int side = qMin(size.width(), size.height());
    if (side <= 0)
        return QImage();
    const QByteArray utf8 = text.toUtf8();
    // Version 2, 25 modules a side, is the minimum; the library picks a larger one when the text
    // needs it. It returns null and sets errno on failure, for example when the text is too long.
    QRcode* code = QRcode_encodeString(utf8.constData(), 2, QR_ECLEVEL_Q, QR_MODE_8, 1);
    if (!code) {
        qInfo() << "QR encoding failed, errno" << errno;
        return QImage();
    }
    const int modules = qMax(1, code->width);
    // Kept fractional so the symbol fills the whole side: 210 pixels over 25 modules is 8.4 each,
    // where whole pixels would leave 10 unused.
    const double moduleSize = static_cast<double>(side) / modules;

    QImage image(side, side, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    // A new QImage has uninitialised pixels, so the white ground must cover all of it before the
    // dark modules are drawn.
    painter.drawRect(0, 0, side, side);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    for (int y = 0; y < code->width; ++y) {
        const unsigned char* row = code->data + static_cast<size_t>(y) * code->width;
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit tells dark from light; the other bits describe the module's role
            // in the symbol.
            if (row[x] & 1)
                painter.drawRect(QRectF(x * moduleSize, y * moduleSize, moduleSize, moduleSize));
        }
    }
    // The painter must let go of the image before it is returned, and the symbol belongs to this
    // function until freed.
    painter.end();
    QRcode_free(code);
    return image;
}

bool CSystemUtils::IsDarkTheme()
{
    return COperateSystem::IsDarkTheme();
}

// Qt reads the scaling attribute while the application object is constructed, so call this before
// creating it.
void CSystemUtils::EnableHighDPISupport(bool)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
}

QString CSystemUtils::GetSystemVersion()
{
    return QSysInfo::prettyProductName();
}

QString CSystemUtils::GetHardwareCpuArchitecture()
{
    return QSysInfo::currentCpuArchitecture();
}

QList<int> CSystemUtils::GetDpiFromMonitors()
{
    return QList<int>();
}

bool CSystemUtils::IsOn64BitSystem()
{
    return true;
}

bool CSystemUtils::IsWindows11OrGreater()
{
    return true;
}

QString CSystemUtils::RsaPublicEncrypt(const QString&, const QString&)
{
    return QString();
}

QString CSystemUtils::RsaPrivateDecrypt(const QString&, const QString&)
{
    return QString();
}

void CSystemUtils::SetSelfAutoStart(bool) {}

void CSystemUtils::SetAppAutoStart(const QString&, bool) {}

void CSystemUtils::SleepComputer()
{
    COperateSystem::SleepComputer();
}

void CSystemUtils::ShutdownComputer()
{
    COperateSystem::ShutdownComputer();
}

} // namespace TRBase
