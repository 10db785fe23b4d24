#pragma once

#include <QString>

// The program's desktop entry in the user's applications folder
// ($XDG_DATA_HOME/applications/<bundle id>.desktop): it puts the program into the file
// managers' "Open With" menus for PDF files and is what the default-viewer choice
// (xdg-mime default <bundle id>.desktop) names.
class CDesktopIntegration
{
public:
    // Empty when the bundle id cannot be a file name.
    static QString DesktopEntryPath(const QString &bundleId);
    // The entry's text for a program path (quoted by the desktop-entry rules).
    static QString DesktopEntryText(const QString &title, const QString &programPath);
    // Writes the entry atomically; false when the id is unusable or the write failed.
    static bool InstallDesktopEntry(const QString &bundleId, const QString &title, const QString &programPath);
    // Removes the entry only when this program wrote it; true when none is left.
    static bool RemoveDesktopEntry(const QString &bundleId);
    // The installed entry of that id, in the user's or the system's applications folders;
    // empty when there is none.
    static QString InstalledEntry(const QString &bundleId);
    // Makes the program the desktop's PDF viewer: the entry of its bundle id is installed
    // first when there is none, and the desktop is never pointed at an entry that is not
    // there. False when no entry could be installed or xdg-mime failed.
    static bool MakeDefaultPdfViewer(const QString &bundleId, const QString &title, const QString &programPath);
};
