#pragma once

#include <string>

namespace folvane {

// One listing of a local directory.
class PdfPlatformDir {
public:
    // A listing of the directory, or null when it cannot be opened; the caller deletes it.
    static PdfPlatformDir* Create(const std::string& path);

    virtual ~PdfPlatformDir() = default;

    // The next entry: its name (without the directory) and whether it is a directory, symbolic
    // links followed. Entries that cannot be examined, "." and ".." are skipped; false at the end.
    virtual bool NextEntry(std::string& name, bool& isDirectory) = 0;
};

} // namespace folvane
