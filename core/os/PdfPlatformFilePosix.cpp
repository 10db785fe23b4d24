/*
 * Implements file access on one descriptor, where a negative m_fd means no file is open and makes
 * the operations on it return their failure value. Open sets the descriptor and path together;
 * sequential and positioned transfers share the kernel's file offset, so a ReadAt or WriteAt
 * changes where the next Read or Write starts. The local helpers hide short transfers and
 * interrupted calls. CopyFile works on two descriptors of its own and uses the same helpers.
 */
#include "os/PdfPlatformFilePosix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

namespace folvane {

namespace {

constexpr mode_t kNewFileMode = 0644;
constexpr size_t kCopyChunk = 4096;

// The count alone does not tell end of file from an error, since both end the loop; CopyFile makes
// its own check for that reason.
size_t ReadFully(int fd, void* buffer, size_t count)
{
    auto* p = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t WriteFully(int fd, const void* data, size_t count)
{
    const auto* p = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < count) {
        // If 1000 of 4096 bytes are taken, the next round passes p + 1000 and the remaining 3096.
        ssize_t n = ::write(fd, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

int CloseFd(int fd)
{
    // Linux releases the descriptor even when close reports EINTR: never retry.
    return ::close(fd);
}

} // namespace

PdfPlatformFilePosix::~PdfPlatformFilePosix()
{
    if (m_fd >= 0)
        CloseFd(m_fd);
}

bool PdfPlatformFilePosix::Open(const std::string& path, unsigned flags)
{
    if (m_fd >= 0)
        return false;
    int oflags = O_CLOEXEC;
    // Non-blocking so that opening a pipe to read cannot hang; regular files ignore it.
    if (flags & kReadOnly)
        oflags |= O_RDONLY | O_NONBLOCK;
    else if (flags & kCreateExclusive)
        oflags |= O_RDWR | O_CREAT | O_EXCL;
    else
        oflags |= O_RDWR;
    int fd;
    do {
        // The mode matters only when O_CREAT is set, and the process umask can remove bits from
        // it.
        fd = ::open(path.c_str(), oflags, kNewFileMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_path = path;
    return true;
}

int PdfPlatformFilePosix::Close()
{
    if (m_fd < 0)
        return m_fd;
    int rc = CloseFd(m_fd);
    // Cleared even when close fails, so that neither the destructor nor a second Close can close a
    // number the system may have given to another file. It also lets Open be used again.
    m_fd = -1;
    return rc;
}

std::string PdfPlatformFilePosix::FormatPdfDate(int64_t time)
{
    return PdfDate::TextAt(time);
}

int PdfPlatformFilePosix::GetFileInfo(PdfFileInfo* info)
{
    if (!info || m_fd < 0)
        return 0;
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return 0;
    // A bare name was opened relative to the working directory: it is the name itself.
    const size_t slash = m_path.rfind('/');
    info->name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    info->size = static_cast<int64_t>(st.st_size);
    info->regular = S_ISREG(st.st_mode);
    info->created = PdfDate(FormatPdfDate(static_cast<int64_t>(st.st_ctime)));
    info->modified = PdfDate(FormatPdfDate(static_cast<int64_t>(st.st_mtime)));
    info->checksum.clear();
    return 1;
}

int64_t PdfPlatformFilePosix::GetSize()
{
    if (m_fd < 0)
        return 0;
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<int64_t>(st.st_size);
}

int64_t PdfPlatformFilePosix::Tell()
{
    if (m_fd < 0)
        return -1;
    // Moving by zero from the current position reports the offset without changing it.
    return static_cast<int64_t>(::lseek(m_fd, 0, SEEK_CUR));
}

int64_t PdfPlatformFilePosix::Seek(int64_t offset)
{
    if (m_fd < 0)
        return -1;
    return static_cast<int64_t>(::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET));
}

size_t PdfPlatformFilePosix::Read(void* buffer, size_t count)
{
    if (m_fd < 0 || !buffer)
        return 0;
    return ReadFully(m_fd, buffer, count);
}

size_t PdfPlatformFilePosix::Write(const void* data, size_t count)
{
    if (m_fd < 0 || !data)
        return 0;
    return WriteFully(m_fd, data, count);
}

size_t PdfPlatformFilePosix::ReadAt(void* buffer, size_t count, int64_t offset)
{
    if (m_fd < 0)
        return 0;
    // GetSize gives 0 when fstat fails, so that case also reads nothing.
    if (offset < 0 || offset >= GetSize())
        return 0;
    if (Seek(offset) < 0)
        return 0;
    return Read(buffer, count);
}

size_t PdfPlatformFilePosix::WriteAt(const void* data, size_t count, int64_t offset)
{
    if (m_fd < 0)
        return 0;
    // There is no size check as in ReadAt: writing beyond the end of a regular file extends it,
    // and the gap reads as zeros.
    if (Seek(offset) < 0)
        return 0;
    return Write(data, count);
}

bool PdfPlatformFilePosix::Flush()
{
    if (m_fd < 0)
        return false;
    return ::fsync(m_fd) == 0;
}

bool PdfPlatformFilePosix::CopyFile(const std::string& source, const std::string& destination)
{
    int in;
    do {
        in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    } while (in < 0 && errno == EINTR);
    if (in < 0)
        return false;
    int out;
    do {
        out = ::open(destination.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    } while (out < 0 && errno == EINTR);
    // Returns before the unlink below is reachable, so a destination that already existed is left
    // untouched.
    if (out < 0) {
        CloseFd(in);
        return false;
    }

    bool ok = true;
    std::vector<unsigned char> chunk(kCopyChunk);
    for (;;) {
        // A short chunk is still written; only a count of zero ends the loop. A source of 10000
        // bytes gives 4096, 4096, 1808, then 0.
        size_t n = ReadFully(in, chunk.data(), chunk.size());
        if (n == 0) {
            // End of file, or a read error: an error must not pass for a short source.
            struct stat st;
            // If reading fails at 4096 of 10000 bytes, the position is below the size and the copy
            // fails. A source that cannot seek gives -1 and skips this comparison.
            off_t pos = ::lseek(in, 0, SEEK_CUR);
            if (::fstat(in, &st) != 0 || (pos >= 0 && pos < st.st_size))
                ok = false;
            break;
        }
        if (WriteFully(out, chunk.data(), n) != n) {
            ok = false;
            break;
        }
    }
    // Flushed before closing, so that a write error the system had delayed can still fail the
    // copy.
    if (ok && ::fsync(out) != 0)
        ok = false;
    // close can report a late write error too, so its result counts for the destination; the
    // source was only read, and its result is ignored.
    if (CloseFd(out) != 0)
        ok = false;
    CloseFd(in);
    // The destination was created by this call: a failed copy must not leave part of it.
    if (!ok)
        ::unlink(destination.c_str());
    return ok;
}

} // namespace folvane
