/*
 * Checks the helpers in CSystemUtils that deal with the device id, the first-run mark, random
 * numbers, digests, the system name and QR images. The device tests share a fixture that points
 * XDG_CONFIG_HOME at a temporary folder; they preset or read device.conf there and compare it with
 * what the calls return. The remaining tests call static functions directly, mostly with fixed
 * inputs and known answers. The QR test first inspects the pixels itself, then passes the image to
 * decodeQr, which needs the external zbarimg program.
 */
#include "COperateSystem.h"
#include "CSystemUtils.h"

#include "TestSandbox.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>

#include <climits>

using TRBase::CSystemUtils;
using namespace trbase_test;

namespace {

// 32 hex digits stand for 16 bytes. Only lower-case digits match.
const QRegularExpression kHex32(QStringLiteral("^[0-9a-f]{32}$"));

// Each test gets its own generic configuration folder.
class DeviceFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        // The variable has to be set before the test's first CSystemUtils call. encodeName gives
        // the path in the bytes the file system uses. The holder is a member so that it lasts for
        // the whole test, and it is destroyed before mDir.
        mConfig = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", QFile::encodeName(mDir.path()));
    }
    // Brand and product are joined without a separator: "ab" and "cd" give abcd/device.conf.
    QString deviceFile(const QString& folder) const { return mDir.path() + QLatin1Char('/') + folder + QStringLiteral("/device.conf"); }

    QTemporaryDir mDir;
    std::unique_ptr<ScopedEnv> mConfig;
};

} // namespace

TEST_F(DeviceFileTest, StoredPcidIsReturnedUnchanged)
{
    // The stored id is deliberately not in the generated form, to show that a stored value is
    // returned without a check of its shape.
    writeFile(deviceFile(QStringLiteral("BrandProduct")), "[General]\nPCID=not-a-hex-id\n");
    EXPECT_EQ(CSystemUtils::GetPCID(QStringLiteral("Brand"), QStringLiteral("Product")), QStringLiteral("not-a-hex-id"));
    // The comparison is byte for byte, so a call that merely reads the id must leave the file as
    // it was.
    EXPECT_EQ(readFile(deviceFile(QStringLiteral("BrandProduct"))), QByteArray("[General]\nPCID=not-a-hex-id\n"));
}

TEST_F(DeviceFileTest, EmptyPcidIsReplacedAndWrittenBack)
{
    // An empty PCID counts as none. NewUser is there to show that writing the new id keeps the
    // other entries.
    writeFile(deviceFile(QStringLiteral("abcd")), "[General]\nPCID=\nNewUser=true\n");
    const QString id = CSystemUtils::GetPCID(QStringLiteral("ab"), QStringLiteral("cd"));
    EXPECT_TRUE(kHex32.match(id).hasMatch()) << id.toStdString();
    QSettings settings(deviceFile(QStringLiteral("abcd")), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("PCID")).toString(), id);
    EXPECT_EQ(settings.value(QStringLiteral("NewUser")).toString(), QStringLiteral("true"));
    // The second call finds the id that the first one stored.
    EXPECT_EQ(CSystemUtils::GetPCID(QStringLiteral("ab"), QStringLiteral("cd")), id);
}

TEST_F(DeviceFileTest, PcidIsAKeyedHashOfTheMachineIdAndStable)
{
    const QString machineId = str(TRBase::COperateSystem::GetSystemUDID()).trimmed();
    const QString id = CSystemUtils::GetPCID(QStringLiteral("Tavrin"), QStringLiteral("PDF"));
    EXPECT_TRUE(kHex32.match(id).hasMatch()) << id.toStdString();
    EXPECT_TRUE(QFile::exists(deviceFile(QStringLiteral("TavrinPDF"))));
    // The checks above hold with or without a machine id; the ones below need it to work out the
    // expected hash.
    if (machineId.isEmpty())
        GTEST_SKIP() << "no machine id on this system";
    // The machine id is the message and the text built from brand and product is the key, so two
    // products on one machine get different ids.
    const QByteArray hmac = QMessageAuthenticationCode::hash(machineId.toUtf8(), QByteArrayLiteral("TavrinPDF/device-id/v1"),
                                                            QCryptographicHash::Sha256);
    // SHA-256 gives 32 bytes; the first 16 become the 32 hex digits of the id.
    EXPECT_EQ(id, QString::fromLatin1(hmac.left(16).toHex()));
    EXPECT_NE(id, CSystemUtils::GetStringMd5(machineId)) << "never the plain digest of the machine id";
    // With the file gone the id must be worked out again. Getting the same one shows that it comes
    // from the machine and not from chance.
    ASSERT_TRUE(QFile::remove(deviceFile(QStringLiteral("TavrinPDF"))));
    EXPECT_EQ(CSystemUtils::GetPCID(QStringLiteral("Tavrin"), QStringLiteral("PDF")), id);
}

TEST_F(DeviceFileTest, IsNewUserOnlyOnce)
{
    EXPECT_TRUE(CSystemUtils::IsNewUser(QStringLiteral("Brand"), QStringLiteral("Product")));
    EXPECT_FALSE(CSystemUtils::IsNewUser(QStringLiteral("Brand"), QStringLiteral("Product")));
    EXPECT_FALSE(CSystemUtils::IsNewUser(QStringLiteral("Brand"), QStringLiteral("Product")));
    EXPECT_TRUE(readFile(deviceFile(QStringLiteral("BrandProduct"))).contains("NewUser=true"));
    // The mark belongs to one brand and product pair, so another brand is still new.
    EXPECT_TRUE(CSystemUtils::IsNewUser(QStringLiteral("Other"), QStringLiteral("Product")));

    // The presence of NewUser decides, not its value: even "false" means that this user was seen
    // before.
    writeFile(deviceFile(QStringLiteral("SeenFalse")), "[General]\nNewUser=false\n");
    EXPECT_FALSE(CSystemUtils::IsNewUser(QStringLiteral("Seen"), QStringLiteral("False")));
}

TEST(CSystemUtils, GetRandomNumStaysInItsHalfOpenRange)
{
    bool sawLow = false;
    bool sawHighMinusOne = false;
    // There are 999 possible values. With an even spread, the chance that 20000 draws miss a given
    // one is about 2 in a billion, so the two end checks below practically cannot fail by bad
    // luck.
    for (int i = 0; i < 20000; ++i) {
        const int n = CSystemUtils::GetRandomNum(1, 1000);
        ASSERT_GE(n, 1);
        ASSERT_LT(n, 1000);
        sawLow = sawLow || n == 1;
        sawHighMinusOne = sawHighMinusOne || n == 999;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHighMinusOne);
    // An empty or reversed range returns its lower argument: 5 for (5, 5) and 10 for (10, 0).
    EXPECT_EQ(CSystemUtils::GetRandomNum(5, 5), 5);
    EXPECT_EQ(CSystemUtils::GetRandomNum(10, 0), 10);
    for (int i = 0; i < 1000; ++i) {
        // The width of this range, 4294967295, does not fit in an int, so a plain int subtraction
        // would overflow. Any int is at least INT_MIN, which leaves only the upper end to check.
        const int n = CSystemUtils::GetRandomNum(INT_MIN, INT_MAX);
        ASSERT_LT(n, INT_MAX);
        const int m = CSystemUtils::GetRandomNum(-3, 2);
        ASSERT_GE(m, -3);
        ASSERT_LT(m, 2);
    }
}

TEST(CSystemUtils, GetStringMd5)
{
    EXPECT_EQ(CSystemUtils::GetStringMd5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(CSystemUtils::GetStringMd5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(CSystemUtils::GetStringMd5(QStringLiteral("\u00e9")),
              QString::fromLatin1(QCryptographicHash::hash("\xc3\xa9", QCryptographicHash::Md5).toHex()));
}

TEST(CSystemUtils, OsReleaseName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The key must be exactly NAME, so PRETTY_NAME and VERSION_NAME do not count. The first such
    // line wins, enclosing quotes are dropped, and everything after the first equals sign is kept,
    // spaces included. Without such a line the name is "Unknown".
    const struct {
        const char* content;
        const char* name;
    } cases[] = {
        {"PRETTY_NAME=\"Kylin V10\"\nNAME=\"Kylin Linux Desktop\"\nID=kylin\n", "Kylin Linux Desktop"},
        {"NAME=uos\n", "uos"},
        {"NAME=\"Debian GNU/Linux\"\nNAME=second\n", "Debian GNU/Linux"},
        {"NAME= spaced = x \n", " spaced = x "},
        {"ID=debian\nVERSION_NAME=x\n", "Unknown"},
        {"", "Unknown"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString path = dir.path() + QStringLiteral("/os-release%1").arg(i++);
        writeFile(path, c.content);
        EXPECT_EQ(CSystemUtils::ReadOsReleaseName(path), QString::fromUtf8(c.name)) << c.content;
    }
    EXPECT_EQ(CSystemUtils::ReadOsReleaseName(dir.path() + QStringLiteral("/none")), QStringLiteral("Unknown"));

    // These checks compare against the running system's own file, so they hold on whichever
    // distribution runs them.
    const QString name = CSystemUtils::GetLinuxOsInfo();
    EXPECT_EQ(name, CSystemUtils::ReadOsReleaseName(QStringLiteral("/etc/os-release")));
    EXPECT_EQ(CSystemUtils::IsKylinOs(), name.contains(QLatin1String("kylin"), Qt::CaseInsensitive));
    EXPECT_EQ(CSystemUtils::IsUOS(), name.contains(QLatin1String("uniontech"), Qt::CaseInsensitive)
                                         || name.contains(QLatin1String("uos"), Qt::CaseInsensitive));
}

TEST(CSystemUtils, NeutralMembers)
{
    EXPECT_TRUE(CSystemUtils::GetDpiFromMonitors().isEmpty());
    EXPECT_TRUE(CSystemUtils::IsOn64BitSystem());
    EXPECT_TRUE(CSystemUtils::IsWindows11OrGreater());
    EXPECT_TRUE(CSystemUtils::RsaPublicEncrypt(QStringLiteral("t"), QStringLiteral("k")).isEmpty());
    EXPECT_TRUE(CSystemUtils::RsaPrivateDecrypt(QStringLiteral("t"), QStringLiteral("k")).isEmpty());
    EXPECT_EQ(CSystemUtils::GetSystemVersion(), QSysInfo::prettyProductName());
    EXPECT_EQ(CSystemUtils::GetHardwareCpuArchitecture(), QSysInfo::currentCpuArchitecture());
}

namespace {

// Decodes a QR image with zbarimg after adding the quiet zone that scanners need.
QString decodeQr(const QImage& image, const QString& folder)
{
    // The white border is a fifth of the width on each side: a 200 pixel image gets 40 and becomes
    // 280 pixels wide.
    const int margin = image.width() / 5;
    QImage padded(image.width() + 2 * margin, image.height() + 2 * margin, QImage::Format_RGB32);
    padded.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            padded.setPixel(x + margin, y + margin, image.pixel(x, y));
    const QString png = folder + QStringLiteral("/qr.png");
    // Failures return a text in angle brackets, so the caller's comparison fails and prints the
    // reason.
    if (!padded.save(png, "PNG"))
        return QStringLiteral("<not saved>");
    QProcess zbar;
    // Raw output leaves out the symbol type in front of the text, and binary mode leaves the bytes
    // unconverted, so UTF-8 arrives as encoded.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), png});
    if (!zbar.waitForFinished(30000) || zbar.exitCode() != 0)
        return QStringLiteral("<not decoded: %1>").arg(QString::fromLocal8Bit(zbar.readAllStandardError()));
    QByteArray out = zbar.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

} // namespace

TEST(CSystemUtils, GenerateQRCodeFillsTheSquareAndDecodes)
{
    const QString text = QStringLiteral("https://example.invalid/pay?id=42&name=\u00e9t\u00e9");
    const QImage image = CSystemUtils::GenerateQRCode(text, QSize(300, 200));
    ASSERT_FALSE(image.isNull());
    // The code is square and takes the shorter side of the requested size: 300 by 200 gives 200 by
    // 200.
    EXPECT_EQ(image.size(), QSize(200, 200));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    // No margin: the top-left finder pattern starts at the first pixel.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    // Three corners of a QR code hold a finder pattern with a dark outer edge. The bottom-right
    // corner has none, so it is not checked.
    EXPECT_EQ(image.pixel(199, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(0, 199), qRgb(0, 0, 0));
    // Only pure black and white may occur, so scaling must not blend module edges into grey.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
        }

    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(decodeQr(image, dir.path()).toStdString(), text.toStdString());
    // A size that does not divide into whole modules still decodes.
    EXPECT_EQ(decodeQr(CSystemUtils::GenerateQRCode(text, QSize(173, 173)), dir.path()).toStdString(), text.toStdString());
}

// Each failure is reported as a null image. The long text is in lower case, which needs byte mode,
// where level Q holds at most 1663 bytes; 3000 cannot fit.
TEST(CSystemUtils, GenerateQRCodeFailures)
{
    EXPECT_TRUE(CSystemUtils::GenerateQRCode(QString(), QSize(100, 100)).isNull());
    EXPECT_TRUE(CSystemUtils::GenerateQRCode(QStringLiteral("x"), QSize(0, 100)).isNull());
    EXPECT_TRUE(CSystemUtils::GenerateQRCode(QStringLiteral("x"), QSize(100, -1)).isNull());
    // More bytes than the largest symbol holds at level Q.
    EXPECT_TRUE(CSystemUtils::GenerateQRCode(QString(3000, QLatin1Char('z')), QSize(100, 100)).isNull());
}
