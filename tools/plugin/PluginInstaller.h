#pragma once

#include "KLToolsGlobal.h"

#include <QString>

// Puts a downloaded plugin archive in place of the installed plugin, or leaves the installed
// one as it was. The archive must have the expected SHA-256 before anything is unpacked; it
// is unpacked into a fresh user-only folder beside the plugin folder, checked there and only
// then swapped in. The plugin folder ends up user-only (0700).
class KLTOOLS_EXPORT PluginInstaller
{
public:
    enum Result {
        Installed,
        BadDigest,    // the archive is not the one expected
        UnsafeFolder, // the plugin folder or its parent is writable by others
        UnpackFailed, // the archive could not be unpacked whole
        BadLayout,    // unpacked, but not a complete plugin
        SwapFailed,   // complete, but could not be moved in
    };

    // pluginDir ends in "/". With checkShared, a plugin or parent folder that group or others
    // may write refuses the install (a folder beside the program, shared by its users).
    static Result Install(const QString &archive, const QString &sha256, const QString &pluginDir, bool checkShared);
    // Lower-case hex; empty when the file cannot be read.
    static QString FileSha256(const QString &path);
    static bool IsValidSha256(const QString &digest);
};
