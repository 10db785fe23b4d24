/*
 * Keeps the list of a document's attachments and edits the PDF objects behind them. Load fills
 * m_records from the EmbeddedFiles name tree, then from the file-attachment annotations page by
 * page, and public calls reach a record through Find by its id. A specification written inline has
 * an invented id in m_listIds until MakeIndirect turns it into a numbered object, which deleting
 * and describing do first. AddAttachment builds or relinks a specification. DeleteAttachment
 * unlinks a document-level one at once but leaves its objects in m_pendingDeletions, so
 * OnBeforeSave has to run before each save to take them out.
 */
#include "navigation/PdfEmbeddedFileManager.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_set>

#include "model/PdfDocContext.h"
#include "fz/FzBuffer.h"
#include "fz/FzDocument.h"
#include "fz/FzObject.h"
#include "fz/FzObjectSlot.h"
#include "fz/FzPage.h"
#include "fz/FzStreamReader.h"
#include "navigation/PdfDeletedAttachment.h"
#include "navigation/PdfFileSpec.h"
#include "os/PdfPlatformFile.h"

namespace folvane {

namespace {

struct MimeEntry {
    const char* extension;
    const char* type;
};

// Extensions are stored in lower case with their leading dot, which is the form
// MimeTypeFromFileName cuts from a path. Matches are on the whole extension, so the order of the
// rows does not matter.
const MimeEntry kMimeTypes[] = {
    {".pdf", "application/pdf"},
    {".xml", "application/xml"},
    {".zip", "application/zip"},
    {".tar", "application/x-tar"},
    {".txt", "text/plain"},
    {".rtf", "application/rtf"},
    {".csv", "text/csv"},
    {".html", "text/html"},
    {".htm", "text/html"},
    {".css", "text/css"},
    {".doc", "application/msword"},
    {".ppt", "application/vnd.ms-powerpoint"},
    {".xls", "application/vnd.ms-excel"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {".odt", "application/vnd.oasis.opendocument.text"},
    {".odp", "application/vnd.oasis.opendocument.presentation"},
    {".ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {".bmp", "image/bmp"},
    {".gif", "image/gif"},
    {".jpeg", "image/jpeg"},
    {".jpg", "image/jpeg"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".flac", "audio/flac"},
    {".mp3", "audio/mpeg"},
    {".ogg", "audio/ogg"},
    {".wav", "audio/wav"},
    {".avi", "video/x-msvideo"},
    {".mov", "video/quicktime"},
    {".mp4", "video/mp4"},
    {".webm", "video/webm"},
};

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    // The lengths are compared first, so ".htm" does not match ".html" and the loop can index both
    // strings up to n.
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        // The casts matter: std::tolower is undefined for negative values, which a plain char
        // holds for bytes above 0x7F on many platforms.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The whole file read into a library buffer of the size its information gave; empty when it
// cannot be read whole. A file that changed size since is not read at all: Size would lie.
FzBuffer ReadLocalFile(FzLibDoc doc, PdfPlatformFile& file, int64_t size)
{
    // The INT_MAX limit keeps the size within the int that later goes into the Size entry. GetSize
    // is asked again because the caller took its figure from an earlier GetFileInfo call.
    if (size < 0 || size > INT_MAX || file.GetSize() != size)
        return FzBuffer();
    FzBuffer buffer(doc, static_cast<size_t>(size));
    // IsEmpty here means that there is no buffer at all. A file of 0 bytes still gives a buffer,
    // of length 0, so callers can tell an empty file from a failed read.
    if (buffer.IsEmpty() || buffer.GetLength() != static_cast<size_t>(size))
        return FzBuffer();
    // A short read counts as failure, so a partly filled buffer is never returned.
    if (size > 0 && file.ReadAt(buffer.GetData(), static_cast<size_t>(size), 0) != static_cast<size_t>(size))
        return FzBuffer();
    return buffer;
}

// A name other readers can use as a file name: no path separator, no control character, not
// a directory's own name.
bool IsUsableName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Taking the bytes as unsigned lets UTF-8 names through: a byte such as 0xC3 would be negative
    // in a signed char and fail the control character test.
    for (unsigned char c : name) {
        if (c == '/' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

// Creates the destination and writes all the data, failing if a file of that name is already
// there. True means that the write, the flush and the close all succeeded.
bool WriteNewFile(const std::string& destination, const void* data, size_t size)
{
    std::unique_ptr<PdfPlatformFile> file(PdfPlatformFile::Create());
    if (!file || !file->Open(destination, PdfPlatformFile::kCreateExclusive))
        return false;
    // With no data Write is not called, and creating the file is enough.
    const bool written = size == 0 || file->Write(data, size) == size;
    const bool flushed = file->Flush();
    // Close stands first in the condition so that it runs even after a failed write or flush;
    // placed last, short-circuiting would skip it.
    return file->Close() == 0 && written && flushed;
}

// One key and value pair with the place it was found. MakeIndirect needs names and index to put a
// new reference into the value slot, at index + 1.
struct TreeEntry {
    FzObject key;
    FzObject value;
    FzObject names;  // the Names array holding the pair
    int index;       // of the key in it
};

// Every pair of the document's EmbeddedFiles tree in tree order. A node reached twice (a loop,
// or two parents) is walked once; cut is set when nodes lie deeper than the walk goes.
std::vector<TreeEntry> EmbeddedFileEntries(FzDocument* document, bool* cut)
{
    std::vector<TreeEntry> entries;
    *cut = false;
    const FzObject root = document ? document->GetCatalog().DictGet("Names").DictGet("EmbeddedFiles") : FzObject();
    if (!root.IsDict())
        return entries;
    std::set<int> seen;
    // An explicit stack of nodes with their depths replaces recursion, so a deep tree does not use
    // up the call stack. The root has depth 0.
    std::vector<std::pair<FzObject, int>> pending{{root, 0}};
    while (!pending.empty()) {
        // The node and depth are copied out before pop_back, which destroys the element that
        // back() refers to.
        const FzObject node = pending.back().first;
        const int depth = pending.back().second;
        pending.pop_back();
        // Only an indirect node can be reached again: a direct one is held by one parent.
        if (node.IsIndirect() && !seen.insert(node.GetObjectNumber()).second)
            continue;
        const FzObject names = node.DictGet("Names");
        const int n = names.IsArray() ? names.ArrayLength() : 0;
        // Names alternates keys and values. The bound i + 1 < n drops a last key without a value:
        // with 5 elements, the pairs at 0 and 2 are taken and element 4 is ignored.
        for (int i = 0; i + 1 < n; i += 2)
            entries.push_back(TreeEntry{names.ArrayGet(i), names.ArrayGet(i + 1), names, i});
        const FzObject kids = node.DictGet("Kids");
        const int k = kids.IsArray() ? kids.ArrayLength() : 0;
        // With a limit of 64, nodes at depths 0 to 63 are visited. A node at depth 63 still gives
        // its own pairs above, but its kids would be at depth 64, so they are left out and cut is
        // set.
        if (k > 0 && depth + 1 >= PdfEmbeddedFileManager::kMaxTreeDepth) {
            *cut = true;
            continue;
        }
        // Kids are pushed last to first because the stack hands back the latest one first. For
        // kids A and B, B is pushed, then A, so A and everything under it is walked before B.
        for (int i = k - 1; i >= 0; --i) {
            const FzObject kid = kids.ArrayGet(i);
            if (kid.IsDict())
                pending.push_back({kid, depth + 1});
        }
    }
    return entries;
}

} // namespace

// m_records holds owning raw pointers, so each record has to be deleted wherever it leaves the
// list: here, in Load, in RescanPageAttachments and in DeleteAttachment.
PdfEmbeddedFileManager::~PdfEmbeddedFileManager()
{
    for (PdfFileSpec* record : m_records)
        delete record;
}

std::string PdfEmbeddedFileManager::MimeTypeFromFileName(const std::string& path)
{
    // Only the part from the last dot counts: "a.tar.gz" gives ".gz", which is not in the table,
    // so the fallback is returned. A dot in a directory name does no harm, as "a.b/c" gives
    // ".b/c", which matches nothing.
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos) {
        const std::string extension = path.substr(dot);
        for (const MimeEntry& entry : kMimeTypes) {
            if (EqualsIgnoringCase(extension, entry.extension))
                return entry.type;
        }
    }
    return "application/octet-stream";
}

// Drops the current records and reads the list again, so record pointers and inline ids from
// before are no longer valid. m_nextListId is not reset, so an old inline id does not come to mean
// a different attachment.
void PdfEmbeddedFileManager::Load()
{
    for (PdfFileSpec* record : m_records)
        delete record;
    m_records.clear();
    m_listIds.clear();
    FzDocument* document = m_document ? m_document->GetFzDocument() : nullptr;
    if (!document)
        return;
    // The walk also sets m_treeCut, which IsNameTreeCut reports.
    for (const TreeEntry& entry : EmbeddedFileEntries(document, &m_treeCut)) {
        // The unique_ptr frees the record on each continue below; release() hands it to m_records
        // once it is accepted.
        std::unique_ptr<PdfFileSpec> spec(PdfFileSpec::ReadFromObject(entry.value));
        if (!spec || spec->object.IsEmpty())
            continue;
        // One written inline has no number of its own: it is listed under an id of ours until
        // a change makes it an object.
        if (spec->object.IsIndirect() && spec->object.GetObjectNumber() <= 0)
            continue;
        if (!spec->object.IsIndirect())
            m_listIds[spec.get()] = m_nextListId++;
        // A document-level attachment goes by its key in the tree, not by the file name in its
        // specification. A key that is not a string gives an empty name.
        spec->name = entry.key.IsString() ? PdfString(entry.key.ToPdfString().ToUtf8()) : PdfString(std::string());
        m_records.push_back(spec.release());
    }
    // Page attachments come after the tree entries, and GetAttachmentInfoAt exposes this order
    // through its index.
    const int pages = m_document->GetPageCount();
    for (int i = 0; i < pages; ++i) {
        for (PdfFileSpec* spec : CollectPageAttachments(i))
            ListPageRecord(spec);
    }
}

// Ownership passes to m_records here. The inline id is given at this point and not while
// collecting, because CollectPageAttachments is const and its callers may not list what it
// returns.
void PdfEmbeddedFileManager::ListPageRecord(PdfFileSpec* spec)
{
    if (!spec->object.IsIndirect())
        m_listIds[spec] = m_nextListId++;
    m_records.push_back(spec);
}

std::vector<PdfFileSpec*> PdfEmbeddedFileManager::CollectPageAttachments(int index) const
{
    std::vector<PdfFileSpec*> specs;
    FzPage* page = m_document && m_document->GetFzDocument() ? m_document->GetFzDocument()->GetPage(index) : nullptr;
    if (!page)
        return specs;
    // The page id packs two numbers: the object number in the low 32 bits and the generation in
    // the high 32. Object 12 with generation 1 is 0x10000000C, which is split again below.
    const uint64_t pageId = m_document->GetPageId(index);
    for (const FzObject& annot : page->GetFileAttachmentAnnots()) {
        // One written inline in the annotation is listed under an id of ours; a change makes
        // it an object of its own (MakeIndirect), listing leaves it as it is.
        const FzObject fs = annot.DictGet("FS");
        std::unique_ptr<PdfFileSpec> spec(PdfFileSpec::ReadFromObject(fs));
        if (!spec || spec->object.IsEmpty() || (spec->object.IsIndirect() && spec->object.GetObjectNumber() <= 0))
            continue;
        // No tree key exists for these, so the name comes from the specification, with UF
        // preferred over F.
        spec->name = spec->uf.GetSize() != 0 ? spec->uf : spec->f;
        // The annotation number also marks the record as a page attachment: rescanning, deleting,
        // adding and MakeIndirect all test annotObjectNumber to tell the two kinds apart.
        spec->annotObjectNumber = annot.GetObjectNumber();
        spec->annotGeneration = annot.GetGeneration();
        spec->pageObjectNumber = static_cast<int32_t>(pageId & 0xFFFFFFFFu);
        spec->pageGeneration = static_cast<int32_t>(pageId >> 32);
        specs.push_back(spec.release());
    }
    return specs;
}

// Run after pages were inserted or removed. Document-level records keep their objects and ids,
// while page records are built anew, so an inline page attachment gets a new id.
void PdfEmbeddedFileManager::RescanPageAttachments(bool inserted, bool removed)
{
    if (!inserted && !removed)
        return;
    std::vector<PdfFileSpec*> records;
    std::vector<PdfFileSpec*> old;
    for (PdfFileSpec* record : m_records)
        (record->annotObjectNumber <= 0 ? records : old).push_back(record);
    const int pages = m_document ? m_document->GetPageCount() : 0;
    std::vector<PdfFileSpec*> fresh;
    // The new records are allocated while the old ones still exist, so none can reuse an old
    // address. m_listIds is keyed by address, and erasing the old keys at the end therefore cannot
    // remove the id of a new record.
    for (int i = 0; i < pages; ++i) {
        for (PdfFileSpec* spec : CollectPageAttachments(i))
            fresh.push_back(spec);
    }
    m_records.swap(records);
    for (PdfFileSpec* spec : fresh)
        ListPageRecord(spec);
    for (PdfFileSpec* record : old) {
        m_listIds.erase(record);
        delete record;
    }
}

// Searches by the id under which a record is listed. Ids of 0 or less find nothing, so the 0 that
// MakeIndirect returns on failure can be passed straight in.
PdfFileSpec* PdfEmbeddedFileManager::Find(int id) const
{
    if (id <= 0)
        return nullptr;
    for (PdfFileSpec* record : m_records) {
        if (IdOf(*record) == id)
            return record;
    }
    return nullptr;
}

int PdfEmbeddedFileManager::MakeIndirect(int id)
{
    PdfFileSpec* record = Find(id);
    if (!record)
        return 0;
    // A record without an entry in m_listIds already has an object number, and that number is its
    // id.
    if (m_listIds.find(record) == m_listIds.end())
        return id;
    FzDocument* document = m_document ? m_document->GetFzDocument() : nullptr;
    if (!document)
        return 0;
    const FzLibDoc doc = m_document->GetLibraryDocument();
    if (record->annotObjectNumber > 0) {
        // The annotation that holds this very dictionary as its FS.
        const int index = m_document->GetPageIndexById(record->pageObjectNumber);
        FzPage* page = index >= 0 ? document->GetPage(index) : nullptr;
        for (const FzObject& annot : page ? page->GetFileAttachmentAnnots() : std::vector<FzObject>()) {
            const FzObject fs = annot.DictGet("FS");
            // An inline dictionary has no number to compare, so the holder is found by identity:
            // both handles must refer to the same dictionary in memory.
            if (fs.IsIndirect() || fs.GetObject() != record->object.GetObject())
                continue;
            // A copy becomes the new object, and the holder is changed only after that succeeded.
            // On failure the annotation, the record and its id stay as they were.
            const FzObject promoted = FzObject::AddObject(doc, FzObject::CopyDict(doc, fs));
            if (!promoted.IsIndirect() || promoted.GetObjectNumber() <= 0)
                return 0;
            annot.DictPut("FS", promoted);
            record->object = promoted;
            // Once the entry is gone, IdOf falls back to the object number, so the old inline id
            // stops working and the returned number replaces it.
            m_listIds.erase(record);
            return promoted.GetObjectNumber();
        }
        return 0;
    }
    // The entry that holds this very dictionary.
    bool cut = false;
    for (const TreeEntry& entry : EmbeddedFileEntries(document, &cut)) {
        if (entry.value.IsIndirect() || entry.value.GetObject() != record->object.GetObject())
            continue;
        const FzObject promoted = FzObject::AddObject(doc, FzObject::CopyDict(doc, record->object));
        if (!promoted.IsIndirect() || promoted.GetObjectNumber() <= 0)
            return 0;
        // The entry's index is that of the key, so its value is one further: a key at 4 has its
        // value at 5.
        entry.names.ArrayPut(entry.index + 1, promoted);
        record->object = promoted;
        m_listIds.erase(record);
        return promoted.GetObjectNumber();
    }
    return 0;
}

// DeleteAttachment has already removed its own record when OnBeforeSave asks, so a match means
// that the number has been listed again.
bool PdfEmbeddedFileManager::IsReferenced(int number) const
{
    return Find(number) != nullptr;
}

PdfAttachmentInfo PdfEmbeddedFileManager::GetAttachmentInfo(int id) const
{
    const PdfFileSpec* record = Find(id);
    return record ? InfoOf(*record) : PdfAttachmentInfo();
}

// The inline id takes precedence, since the object of such a record has no number of its own to
// offer.
int32_t PdfEmbeddedFileManager::IdOf(const PdfFileSpec& record) const
{
    const auto listed = m_listIds.find(&record);
    return listed != m_listIds.end() ? listed->second : record.object.GetObjectNumber();
}

// The info is built from the record; only for an inline specification with an embedded file is the
// number replaced, by the id that Find accepts. The first such id is 1 << 30, or 1073741824.
PdfAttachmentInfo PdfEmbeddedFileManager::InfoOf(const PdfFileSpec& record) const
{
    PdfAttachmentInfo info(record);
    const FzObject stream = record.GetEmbeddedFileStream();
    // Without an embedded file the record stays the empty one.
    if (!stream.IsEmpty() && !stream.IsNull() && m_listIds.count(&record)) {
        info.objectNumber = m_listIds.at(&record);
        info.generation = 0;
    }
    return info;
}

// An unknown id or an attachment without an embedded file is not damaged: the answer is true only
// when a stream exists and its check fails.
bool PdfEmbeddedFileManager::IsAttachmentDamaged(int id) const
{
    const PdfFileSpec* record = Find(id);
    const FzObject stream = record ? record->GetEmbeddedFileStream() : FzObject();
    return !stream.IsEmpty() && !stream.IsNull() && FzStreamReader::CheckData(stream) != FzStreamReader::kOk;
}

PdfAttachmentInfo PdfEmbeddedFileManager::GetAttachmentInfoAt(int index) const
{
    if (index < 0 || index >= GetAttachmentCount())
        return PdfAttachmentInfo();
    return InfoOf(*m_records[static_cast<size_t>(index)]);
}

std::vector<PdfAttachmentInfo> PdfEmbeddedFileManager::GetAttachmentInfoList() const
{
    std::vector<PdfAttachmentInfo> list;
    list.reserve(m_records.size());
    for (const PdfFileSpec* record : m_records)
        list.push_back(InfoOf(*record));
    return list;
}

std::string PdfEmbeddedFileManager::GetAttachmentFilePath(int id) const
{
    const PdfFileSpec* record = Find(id);
    return record ? record->GetFilePath() : std::string();
}

// Opens the file to prove that it can be read, then takes its details without reading the content.
// The limits are the ones CreateFileSpecObject applies, so the two have to change together.
bool PdfEmbeddedFileManager::ReadSourceInfo(const std::string& path, PdfFileInfo* info)
{
    if (path.empty() || !info)
        return false;
    std::unique_ptr<PdfPlatformFile> file(PdfPlatformFile::Create());
    if (!file || !file->Open(path, PdfPlatformFile::kReadOnly))
        return false;
    const bool known = file->GetFileInfo(info) == 1;
    file->Close();
    return known && info->regular && !info->name.empty() && info->size >= 0 && info->size <= INT_MAX;
}

bool PdfEmbeddedFileManager::CanEmbedFile(const std::string& path)
{
    PdfFileInfo info;
    return ReadSourceInfo(path, &info);
}

// Builds the file specification and the embedded file it points to, without linking them anywhere;
// AddAttachment does that. It also writes the final name, dates, size and checksum back into info.
// An empty object means failure.
FzObject PdfEmbeddedFileManager::CreateFileSpecObject(PdfAttachmentInfo& info) const
{
    // The caller's name, or the file's when none is given.
    const std::string given = info.name.ToUtf8();
    if (!m_document || info.path.empty() || (!given.empty() && !IsUsableName(given)))
        return FzObject();
    std::unique_ptr<PdfPlatformFile> file(PdfPlatformFile::Create());
    if (!file || !file->Open(info.path, PdfPlatformFile::kReadOnly))
        return FzObject();
    PdfFileInfo fileInfo;
    // The size is checked before anything is read: sizes are 32-bit counts in the format.
    const bool known = file->GetFileInfo(&fileInfo) == 1 && fileInfo.regular && !fileInfo.name.empty() &&
                       fileInfo.size >= 0 && fileInfo.size <= INT_MAX;
    const FzLibDoc doc = m_document->GetLibraryDocument();
    // Read once, here: what the attachment holds is what the file held when it was added.
    const FzBuffer bytes = known ? ReadLocalFile(doc, *file, fileInfo.size) : FzBuffer();
    file->Close();
    const std::string name = given.empty() ? fileInfo.name : given;
    // The name is tested again because the file's own name, used when none was given, has not been
    // through the first test.
    if (bytes.IsEmpty() || !IsUsableName(name))
        return FzObject();
    info.name = PdfString(name);
    info.created = fileInfo.created;
    info.modified = fileInfo.modified;
    info.size = static_cast<uint32_t>(bytes.GetLength());
    unsigned char digest[16];
    info.checksum.clear();
    // Without a digest the checksum stays empty, and the CheckSum entry is then left out below.
    if (bytes.GetMd5Digest(digest) == 1)
        info.checksum.assign(reinterpret_cast<const char*>(digest), reinterpret_cast<const char*>(digest) + 16);

    FzObject spec = FzObject::NewDict(doc, 5);
    spec.DictPut("Type", FzObject::NewName(doc, "Filespec"));
    if (!info.description.empty())
        spec.DictPut("Desc", FzObject::NewString(doc, PdfString(info.description)));
    spec.DictPut("UF", FzObject::NewString(doc, info.name));
    spec.DictPut("F", FzObject::NewString(doc, info.name));

    FzObject embedded = FzObject::NewDict(doc, 3);
    embedded.DictPut("Type", FzObject::NewName(doc, "EmbeddedFile"));
    // The type follows the source path, not the name given: "/tmp/a.pdf" added as "b.txt" is still
    // application/pdf.
    embedded.DictPut("Subtype", FzObject::NewName(doc, MimeTypeFromFileName(info.path)));
    FzObject params = FzObject::NewDict(doc, 4);
    params.DictPut("Size", FzObject::NewInt(doc, static_cast<int>(info.size)));
    const std::string& created = fileInfo.created.GetText();
    const std::string& modified = fileInfo.modified.GetText();
    params.DictPut("CreationDate", FzObject::NewString(doc, created.data(), static_cast<int>(created.size())));
    params.DictPut("ModDate", FzObject::NewString(doc, modified.data(), static_cast<int>(modified.size())));
    if (!info.checksum.empty())
        params.DictPut("CheckSum", FzObject::NewString(doc, info.checksum.data(), static_cast<int>(info.checksum.size())));
    embedded.DictPut("Params", params);
    // The dictionary has to be an object of the document before it can carry stream data, so it is
    // added first and the bytes are written through the reference.
    const FzObject embeddedRef = FzObject::AddObject(doc, embedded);
    if (embeddedRef.IsEmpty())
        return FzObject();
    // The bytes go into the stream now, so the next save writes them whatever became of the
    // file; no path is kept.
    if (bytes.GetLength() == 0)
        embeddedRef.SetStreamBuffer(bytes);
    else if (!embeddedRef.WriteFlateStream(bytes))
        return FzObject();
    FzObject ef = FzObject::NewDict(doc, 1);
    ef.DictPut("F", embeddedRef);
    spec.DictPut("EF", ef);
    return FzObject::AddObject(doc, spec);
}

// Links a specification under its name. An empty name or one already in the tree is refused,
// because a name tree finds its values by key and two equal keys could not be told apart.
bool PdfEmbeddedFileManager::InsertIntoNameTree(const PdfFileSpec& spec) const
{
    FzDocument* document = m_document ? m_document->GetFzDocument() : nullptr;
    if (!document || spec.object.IsEmpty() || spec.name.GetSize() == 0)
        return false;
    const std::string name = spec.name.ToUtf8();
    const FzObject tree = document->LoadNameTree("EmbeddedFiles");
    if (tree.IsDict()) {
        const int n = tree.DictLength();
        for (int i = 0; i < n; ++i) {
            const char* key = tree.GetDictKeyName(i);
            if (key && name == key)
                return false;
        }
    }
    return document->InsertNameTreeEntry(
        "EmbeddedFiles", FzObject::NewString(m_document->GetLibraryDocument(), PdfString(name)), spec.object);
}

bool PdfEmbeddedFileManager::RemoveFromNameTree(const PdfFileSpec& spec) const
{
    FzDocument* document = m_document ? m_document->GetFzDocument() : nullptr;
    if (!document || spec.object.IsEmpty())
        return false;
    // The entry is looked up by the specification object, so the record's name plays no part.
    return document->RemoveNameTreeEntry("EmbeddedFiles", spec.object);
}

// Number 0 creates an attachment from info.path; a higher number links an existing specification
// again, as undo does. In both cases info receives the object's generation, and the record is
// listed only after the linking worked.
bool PdfEmbeddedFileManager::AddAttachment(PdfAttachmentInfo& info, PdfDeletedAttachment* deleted)
{
    if (!m_document)
        return false;
    const FzLibDoc doc = m_document->GetLibraryDocument();
    FzObject object;
    bool putBack = false;
    if (info.objectNumber < 1) {
        object = CreateFileSpecObject(info);
        info.objectNumber = object.GetObjectNumber();
        info.generation = object.GetGeneration();
    } else {
        // Already listed: linking it twice would give one file two entries.
        if (Find(info.objectNumber))
            return false;
        // Undo before a save finds the objects still in the document and only needs a reference.
        // After a save they are gone, and PutBack restores them from the copy in deleted.
        const bool taken = deleted && deleted->GetObjectNumber() == info.objectNumber;
        if (taken && deleted->IsTakenOut()) {
            object = deleted->PutBack(doc);
            putBack = !object.IsEmpty();
        } else if (FzObject::LoadObject(doc, info.objectNumber, info.generation).IsDict()) {
            // With the generation the number has now: a save that took the filespec out
            // and an undo that put it back raised it.
            object = FzObjectSlot::CurrentReference(doc, info.objectNumber);
        }
    }
    if (object.IsEmpty())
        return false;
    info.generation = object.GetGeneration();
    std::unique_ptr<PdfFileSpec> spec(PdfFileSpec::ReadFromObject(object));
    if (spec && !spec->object.IsEmpty()) {
        spec->name = info.name;
        spec->annotObjectNumber = info.annotObjectNumber;
        spec->annotGeneration = info.annotGeneration;
        spec->pageObjectNumber = info.pageObjectNumber;
        spec->pageGeneration = info.pageGeneration;
    }
    // A record with an annotation number is a page attachment that its annotation already holds,
    // so only the others go into the name tree.
    if (!spec || spec->object.IsEmpty() || (spec->annotObjectNumber < 1 && !InsertIntoNameTree(*spec))) {
        // Put back but not linked: out again, so that no save writes it.
        if (putBack)
            deleted->TakeOut(doc, std::unordered_set<int>(), true);
        return false;
    }
    // The specification is in use again, so the next save must not take it out.
    m_pendingDeletions.erase(info.objectNumber);
    m_records.push_back(spec.release());
    return true;
}

bool PdfEmbeddedFileManager::DeleteAttachment(int id, std::shared_ptr<PdfDeletedAttachment>* deleted)
{
    // An inline specification gets a number first, since both PdfDeletedAttachment and
    // m_pendingDeletions identify the attachment by one.
    PdfFileSpec* record = Find(MakeIndirect(id));
    if (!record)
        return false;
    const int number = record->object.GetObjectNumber();
    if (record->annotObjectNumber < 1) {
        RemoveFromNameTree(*record);
        // The annotation of a page record still refers to its specification: only
        // document-level ones are taken out.
        auto held = std::make_shared<PdfDeletedAttachment>(number);
        // The map and the caller share this object. OnBeforeSave reads the share count to see
        // whether an undo step still holds it.
        m_pendingDeletions[number] = held;
        if (deleted)
            *deleted = held;
    }
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (*it == record) {
            m_records.erase(it);
            break;
        }
    }
    m_listIds.erase(record);
    delete record;
    return true;
}

// For an inline attachment a successful call also changes its id, because MakeIndirect gives it an
// object number; the id passed in is then no longer found.
bool PdfEmbeddedFileManager::SetAttachmentDescription(int id, const std::string& text)
{
    PdfFileSpec* record = Find(MakeIndirect(id));
    if (!record)
        return false;
    record->SetDescription(PdfString(text));
    return true;
}

// Meant to be called twice: first without a buffer to learn the size, then with one. The size
// query also returns 0, so its answer is in *size alone.
int PdfEmbeddedFileManager::GetAttachmentData(int id, void* buffer, size_t* size) const
{
    if (!size)
        return 0;
    const PdfFileSpec* record = Find(id);
    const FzObject stream = record ? record->GetEmbeddedFileStream() : FzObject();
    if (stream.IsEmpty() || stream.IsNull() || FzStreamReader::CheckData(stream) != FzStreamReader::kOk) {
        *size = 0;
        return 0;
    }
    if (!buffer) {
        // A size query: the written size when there is one, else what the bytes decode to.
        const FzObject written = stream.DictGet("Params").DictGet("Size");
        size_t n = 0;
        // The written Size spares decoding the stream. When it is missing or negative, the decoded
        // length is measured instead, up to kDecodeCap.
        if (written.IsInt() && written.ToInt() >= 0)
            n = static_cast<size_t>(written.ToInt());
        else if (FzStreamReader::DecodedLength(stream, FzStreamReader::kDecodeCap, &n) != FzStreamReader::kOk)
            n = 0;
        *size = n;
        return 0;
    }
    FzBuffer data;
    if (FzStreamReader::Decode(stream, FzStreamReader::kDecodeCap, &data) != FzStreamReader::kOk) {
        *size = 0;
        return 0;
    }
    const size_t n = data.IsEmpty() ? 0 : data.GetLength();
    // The written Size may be too small. If it says 10 and the data decodes to 12 bytes, a buffer
    // of 10 is refused, *size becomes 12, and the caller can try again with that.
    if (*size < n) {
        *size = n;
        return 0;
    }
    *size = n;
    if (!buffer)
        return 0;
    if (n != 0)
        std::memcpy(buffer, data.GetData(), n);
    return 1;
}

bool PdfEmbeddedFileManager::SaveAttachmentToFile(int id, const std::string& destination) const
{
    const PdfFileSpec* record = Find(id);
    if (!record || destination.empty())
        return false;
    const FzObject stream = record->GetEmbeddedFileStream();
    if (stream.IsEmpty() || stream.IsNull())
        return false;
    FzBuffer data;
    // Decoding comes before the destination is created, so data that cannot be decoded leaves no
    // new file behind.
    if (FzStreamReader::Decode(stream, FzStreamReader::kDecodeCap, &data) != FzStreamReader::kOk || data.IsEmpty())
        return false;
    return WriteNewFile(destination, data.GetData(), data.GetLength());
}

void PdfEmbeddedFileManager::OnBeforeSave()
{
    if (!m_document)
        return;
    const FzLibDoc doc = m_document->GetLibraryDocument();
    // Embedded files the listed attachments still use stay in the document.
    std::unordered_set<int> shared;
    // Every object number in the EF dictionaries of the remaining records is collected, as two
    // specifications may share one embedded file. With no deletions pending the loop does not run.
    for (size_t k = 0; !m_pendingDeletions.empty() && k < m_records.size(); ++k) {
        const FzObject ef = m_records[k]->object.DictGet("EF");
        const int n = ef.IsDict() ? ef.DictLength() : 0;
        for (int i = 0; i < n; ++i) {
            const FzObject value = ef.GetDictValue(i);
            if (value.IsIndirect() && value.GetObjectNumber() > 0)
                shared.insert(value.GetObjectNumber());
        }
    }
    for (const auto& entry : m_pendingDeletions) {
        // Linked again by other means (a second entry, a page's annotation): kept.
        if (IsReferenced(entry.first))
            continue;
        // Copies only for a step of the history that can still link it again.
        entry.second->TakeOut(doc, shared, entry.second.use_count() > 1);
    }
    // Each deletion is handled by one save only; later undo works from the PdfDeletedAttachment
    // that its step holds.
    m_pendingDeletions.clear();
}

} // namespace folvane
