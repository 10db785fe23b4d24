/*
 * Creates dump files in a folder reserved for the current user. The constructor takes the last
 * part of the document path, asks Folder() for a directory, and opens a file there; Write() then
 * appends to that descriptor until the destructor closes it. Folder() tries the cache location
 * first and the temporary folder second, and an empty string from it leaves the object not open.
 * Failures show only through IsOpen(), an empty path or a false return.
 */
#include "os/PdfDumpFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace folvane {

namespace {

// A folder that exists (made when missing) as a real directory of this user, not a link.
bool EnsurePrivateDir(const std::string& path, mode_t mode)
{
    if (path.empty())
        return false;
    // EEXIST passes here because the lstat below decides whether what is already there is
    // acceptable. mkdir makes one level only, so callers go parent first.
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    // A relative value counts as unset, so the folder cannot depend on the working directory.
    return v && *v == '/' ? std::string(v) : std::string();
}

} // namespace

std::string PdfDumpFile::Folder()
{
    std::string cache = Env("XDG_CACHE_HOME");
    if (cache.empty()) {
        const std::string home = Env("HOME");
        if (!home.empty())
            cache = home + "/.cache";
    }
    // The order matters: a level can only be made once its parent exists, and a failure at any
    // level falls through to the temporary folder.
    if (!cache.empty() && EnsurePrivateDir(cache, 0700) && EnsurePrivateDir(cache + "/folvane", 0700)
        && EnsurePrivateDir(cache + "/folvane/dumps", 0700))
        return cache + "/folvane/dumps";
    // No cache: a folder of our own in the temporary folder, which other users can write to.
    std::string tmp = Env("TMPDIR");
    if (tmp.empty())
        tmp = "/tmp";
    // The user id keeps users apart in a shared folder: id 1000 under /tmp gives
    // /tmp/folvane-dumps-1000.
    const std::string own = tmp + "/folvane-dumps-" + std::to_string(static_cast<unsigned long>(geteuid()));
    if (!EnsurePrivateDir(own, 0700))
        return std::string();
    // mkdir leaves the mode of an existing folder alone, so it is checked here: 0700 passes, 0755
    // leaves 055 and is refused.
    struct stat st;
    // Somebody else's folder of that name must not receive our dumps.
    if (lstat(own.c_str(), &st) != 0 || (st.st_mode & 077) != 0)
        return std::string();
    return own;
}

PdfDumpFile::PdfDumpFile(const std::string& documentPath, const std::string& suffix)
{
    if (documentPath.empty())
        return;
    const size_t slash = documentPath.rfind('/');
    const std::string name = slash == std::string::npos ? documentPath : documentPath.substr(slash + 1);
    // A path ending in a slash has no file name and opens nothing.
    if (name.empty())
        return;
    const std::string folder = Folder();
    if (folder.empty())
        return;
    m_path = folder + "/" + name + suffix;
    // O_NOFOLLOW makes the open fail on a symbolic link of that name, so O_TRUNC cannot empty the
    // link's target.
    m_fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0)
        m_path.clear();
}

PdfDumpFile::~PdfDumpFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool PdfDumpFile::Write(const void* data, size_t size)
{
    if (m_fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = write(m_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace folvane
