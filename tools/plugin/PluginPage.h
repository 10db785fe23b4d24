#pragma once

#include "KLToolsGlobal.h"

#include <QByteArray>
#include <QString>

// Where the conversion plugin lives and how a job proves it comes from this program.
class KLTOOLS_EXPORT PluginPage
{
public:
    // The plugin folder, ending in "/"; empty when the system names no data folder.
    static QString GetPdfToolDir();
    static QString GetJavaPath();
    static QString GetJarPath();
    // MD5 (32 lower-case hex digits) of K + text + K, the text being the bytes up to the
    // first zero read as UTF-8 and K the plugin signing key. K itself is never logged.
    static QString GetSignString(const QByteArray &data);
};
