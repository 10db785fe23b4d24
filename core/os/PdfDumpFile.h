#pragma once

#include <cstddef>
#include <string>

namespace folvane {

// A debug dump of decoded content. Dumps go to a private folder of the user's cache
// ($XDG_CACHE_HOME, else ~/.cache, else the temporary folder; then folvane/dumps), named after
// the document's file name: never beside the document, so no dump can replace a user's file.
class PdfDumpFile {
public:
    // Opens <folder>/<file name of documentPath><suffix> for writing, replacing an earlier dump
    // of that name. Not open when the path is empty or no private folder can be made.
    PdfDumpFile(const std::string& documentPath, const std::string& suffix);
    ~PdfDumpFile();
    PdfDumpFile(const PdfDumpFile&) = delete;
    PdfDumpFile& operator=(const PdfDumpFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& GetPath() const { return m_path; }
    // False when not open or the bytes could not all be written.
    bool Write(const void* data, size_t size);

    // The dump folder, made (mode 0700) when missing; empty when it is missing and cannot be
    // made, or is not a directory of this user's own.
    static std::string Folder();

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace folvane
