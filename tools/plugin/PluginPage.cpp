#include "PluginPage.h"

#include "CServiceSettings.h"
#include "CSystemUtils.h"
#include "TRApplication.h"

#include <QStandardPaths>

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
    const QString text = QString::fromUtf8(end < 0 ? data : data.left(end));
    const QString key = TRBase::CServiceSettings::Value(TRBase::CServiceSettings::PluginSignKey);
    return TRBase::CSystemUtils::GetStringMd5(key + text + key);
}
