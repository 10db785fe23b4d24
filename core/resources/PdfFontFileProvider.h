#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "resources/PdfFontService.h"

namespace folvane {

class PdfPlatformFile;

// Knows the TrueType and OpenType faces below a list of directories. The directories are
// scanned once, on the first query; the scan is serialised, later queries only read.
class PdfFontFileProvider : public PdfFontService::PlatformFontProvider {
public:
    // Bounds of the scan, against link loops, huge trees and hostile files.
    static constexpr int kMaxDirectoryDepth = 32;
    static constexpr size_t kMaxDirectoryEntries = 200000;
    static constexpr size_t kMaxFontFiles = 20000;
    static constexpr uint32_t kMaxCollectionFaces = 64;
    static constexpr uint32_t kMaxNameTableBytes = 1u << 20;

    // Starts with the service's directories (none without a service).
    explicit PdfFontFileProvider(const PdfFontService* owner);
    PdfFontFileProvider(const PdfFontFileProvider&) = delete;
    PdfFontFileProvider& operator=(const PdfFontFileProvider&) = delete;
    ~PdfFontFileProvider() override;

    // Appends a directory to scan; only before the first query.
    void AddDirectory(const std::string& path);
    const std::vector<std::string>& GetDirectories() const { return m_directories; }

    bool FindFontFile(const std::string& name, PdfFontFileInfo* info) override;
    bool FindSubstituteFont(int weight, bool italic, bool serif, bool fixedPitch, bool script, uint16_t codePage,
                            PdfFontFileInfo* info) override;

    // The registered faces by key, after the scan.
    const std::map<std::string, PdfFontFileInfo>& GetFaces();
    // How often the directory scan ran (once at most).
    int GetScanRuns() const { return m_scanRuns; }

    // Drops ',', '-' and blanks, keeps what follows a subset tag ("XYZ+"), lower-cases.
    static std::string NormalizeName(const std::string& name);
    // The name record of a 'name' table: Windows Unicode strings as UTF-8, Macintosh Roman
    // strings as stored; empty when the table is malformed or has none.
    static std::string ReadNameString(const std::string& table, uint16_t nameId);

protected:
    void EnsureScanned();

private:
    struct TableRecord {
        uint32_t tag;
        uint32_t offset;
        uint32_t length;
    };
    struct ScanState {
        std::set<std::pair<uint64_t, uint64_t>> visited; // directories by device and inode
        size_t entries = 0;
        size_t fontFiles = 0;
    };

    void ScanDirectory(const std::string& path, int depth, ScanState& state);
    void ScanFontFile(const std::string& path);
    void ScanFace(const std::string& path, int32_t faceIndex, PdfPlatformFile& file, int64_t fileSize,
                  uint32_t offset);
    // The first `limit` bytes of a table, and its full length; false when absent or unreadable.
    static bool ReadSfntTable(PdfPlatformFile& file, int64_t fileSize, const std::vector<TableRecord>& records,
                              uint32_t tag, uint32_t limit, std::string* bytes, uint32_t* length);
    void BuildIndex();

    const PdfFontService* m_owner;
    std::mutex m_scanLock;
    std::atomic<bool> m_scanned{false};
    std::map<std::string, PdfFontFileInfo> m_faces;
    std::vector<std::string> m_directories;
    // Normalised keys and PostScript names to the first face in key order that has them.
    std::unordered_map<std::string, const PdfFontFileInfo*> m_byKey;
    std::unordered_map<std::string, const PdfFontFileInfo*> m_byPostScriptName;
    int m_scanRuns = 0;
};

} // namespace folvane
