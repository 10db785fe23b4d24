#pragma once

#include <dirent.h>

#include "os/PdfPlatformDir.h"

namespace folvane {

// PdfPlatformDir over opendir/readdir.
class PdfPlatformDirPosix : public PdfPlatformDir {
public:
    // Takes ownership of an open directory stream.
    PdfPlatformDirPosix(const std::string& path, DIR* stream);
    ~PdfPlatformDirPosix() override;
    PdfPlatformDirPosix(const PdfPlatformDirPosix&) = delete;
    PdfPlatformDirPosix& operator=(const PdfPlatformDirPosix&) = delete;

    bool NextEntry(std::string& name, bool& isDirectory) override;

private:
    std::string m_path;
    DIR* m_stream = nullptr;
};

} // namespace folvane
