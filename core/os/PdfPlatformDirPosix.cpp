/*
 * Walks an open directory stream, turning raw entries into names and directory flags. The stream
 * keeps the position between NextEntry calls, so a listing runs once, forward, until the
 * destructor closes it.
 */
#include "os/PdfPlatformDirPosix.h"

#include <sys/stat.h>

#include <cstring>

namespace folvane {

PdfPlatformDirPosix::PdfPlatformDirPosix(const std::string& path, DIR* stream)
    : m_path(path), m_stream(stream)
{
}

PdfPlatformDirPosix::~PdfPlatformDirPosix()
{
    if (m_stream)
        closedir(m_stream);
}

bool PdfPlatformDirPosix::NextEntry(std::string& name, bool& isDirectory)
{
    if (!m_stream)
        return false;
    std::string full;
    for (;;) {
        const dirent* entry = readdir(m_stream);
        if (!entry)
            return false;
        const char* n = entry->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0)
            continue;
        // readdir gives bare names, so the directory is put in front for stat; otherwise they
        // would resolve against the working directory.
        full.assign(m_path);
        full += '/';
        full += n;
        struct stat st;
        // A dangling link or an entry removed meanwhile must not end the listing.
        if (stat(full.c_str(), &st) != 0)
            continue;
        name.assign(n);
        isDirectory = S_ISDIR(st.st_mode);
        return true;
    }
}

} // namespace folvane
