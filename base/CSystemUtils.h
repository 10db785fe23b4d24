#pragma once

#include "TRBaseGlobal.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace TRBase {

// Machine and user queries in one place. Members that only mean something on other
// platforms answer neutral values on Linux.
class TRBASE_EXPORT CSystemUtils
{
public:
    // Device id kept in <generic config>/<partOne><partTwo>/device.conf; made once.
    static QString GetPCID(const QString& partOne, const QString& partTwo);
    // True on the first call for that device file, false afterwards.
    static bool IsNewUser(const QString& partOne, const QString& partTwo);
    static QString GetBundleIdentifier();

    static QString GetStringMd5(const QString& text);
    // A number from low up to, not including, high; low when high is not above low.
    static int GetRandomNum(int low, int high);

    static QString GetLinuxOsInfo();
    // The NAME= value of an os-release file, quotes removed, or "Unknown".
    static QString ReadOsReleaseName(const QString& osReleasePath);
    static bool IsKylinOs();
    static bool IsUOS();

    static QImage GenerateQRCode(const QString& text, const QSize& size);
    static bool IsDarkTheme();
    static void EnableHighDPISupport(bool enable);
    static QString GetSystemVersion();
    static QString GetHardwareCpuArchitecture();

    static QList<int> GetDpiFromMonitors();
    static bool IsOn64BitSystem();
    static bool IsWindows11OrGreater();
    static QString RsaPublicEncrypt(const QString& text, const QString& key);
    static QString RsaPrivateDecrypt(const QString& text, const QString& key);
    static void SetSelfAutoStart(bool enable);
    static void SetAppAutoStart(const QString& programPath, bool enable);
    static void SleepComputer();
    static void ShutdownComputer();

    // The device id made from a source text (machine id, network address or time): a
    // keyed hash, 32 lower-case hexadecimal digits.
    static QString MakeDeviceId(const QString& source);
};

} // namespace TRBase
