#pragma once

#include "KLToolsGlobal.h"

#include <QString>
#include <QStringList>

// What an installed plugin folder must hold, read from the folder itself: the library
// archives its plugin.json names (or the built-in list) and the version it declares.
class KLTOOLS_EXPORT PluginLayout
{
public:
    static constexpr int kMaxLibraries = 32;

    static QStringList DefaultLibraries();
    // The "libraries" array of dir's plugin.json when it holds 1 to kMaxLibraries plain file
    // names (texts, not empty, no "/" or ".."); the default list otherwise.
    static QStringList RequiredLibraries(const QString &dir);
    // The "version" text of dir's plugin.json; "0.0.0" when there is none.
    static QString ReadVersion(const QString &dir);
    // Between the lower and upper accepted versions, both included.
    static bool IsAcceptedVersion(const QString &version);
    // A complete plugin: the runtime, the program, every required archive (regular files, no
    // links) and an accepted version. dir ends in "/".
    static bool IsComplete(const QString &dir);
};
