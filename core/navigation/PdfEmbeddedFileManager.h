#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "navigation/PdfAttachmentInfo.h"

namespace folvane {

class FzObject;
struct PdfFileInfo;
class PdfDeletedAttachment;
class PdfDocContext;
class PdfFileSpec;

// The document's attachments: the EmbeddedFiles name tree, then the file-attachment
// annotations page by page. A new file is read once, when it is added, and its bytes go into
// the embedded file at once; no local path is kept. A deleted document-level attachment keeps
// its objects in the document until the next save, which takes them out into the
// PdfDeletedAttachment the undo steps hold, so that undo can link it again. Ids are the object
// numbers of the filespecs.
class PdfEmbeddedFileManager {
public:
    explicit PdfEmbeddedFileManager(PdfDocContext* document) : m_document(document), m_nextListId(kFirstListId) {}

    // Ids of inline specifications count from here, above every object number a document
    // can have.
    static constexpr int32_t kFirstListId = int32_t(1) << 30;
    // Name-tree levels walked; real trees have a handful.
    static constexpr int kMaxTreeDepth = 64;
    PdfEmbeddedFileManager(const PdfEmbeddedFileManager&) = delete;
    PdfEmbeddedFileManager& operator=(const PdfEmbeddedFileManager&) = delete;
    virtual ~PdfEmbeddedFileManager();

    void Load();
    // New records, owned by the caller.
    std::vector<PdfFileSpec*> CollectPageAttachments(int index) const;
    // With either flag: keeps the document-level records and collects the pages' again.
    void RescanPageAttachments(bool inserted, bool removed);

    int GetAttachmentCount() const { return static_cast<int>(m_records.size()); }
    PdfAttachmentInfo GetAttachmentInfo(int id) const;
    PdfAttachmentInfo GetAttachmentInfoAt(int index) const;
    std::vector<PdfAttachmentInfo> GetAttachmentInfoList() const;
    // The file name of the attachment's file specification (UF, else F); empty without one.
    std::string GetAttachmentFilePath(int id) const;

    // Id 0: a new attachment of the local file at info.path (the id is written back), under
    // info.name when given (refused with a "/", a control character, "." or ".."), else the
    // file's name. An id above 0 links that file specification again; a filespec a save took
    // out comes back from deleted, the copy DeleteAttachment gave.
    bool AddAttachment(PdfAttachmentInfo& info, PdfDeletedAttachment* deleted = nullptr);
    // A document-level attachment gives deleted what undo needs to link it again after a save.
    bool DeleteAttachment(int id, std::shared_ptr<PdfDeletedAttachment>* deleted = nullptr);
    bool SetAttachmentDescription(int id, const std::string& text);
    // The id an attachment is changed under: one written inline (in the EmbeddedFiles tree or
    // in an annotation's FS) first becomes an object of its own, its holder referring to it,
    // and its new number is the answer. 0 when there is no such attachment or it cannot be made one.
    int MakeIndirect(int id);
    // The embedded file's data in the file is not what its Length says: its bytes are not
    // handed out and its size is 0.
    bool IsAttachmentDamaged(int id) const;
    // The EmbeddedFiles tree went deeper than the walk goes: entries below were not listed.
    bool IsNameTreeCut() const { return m_treeCut; }
    // Size-first: size in is the buffer's capacity, out the data's length; 1 only when the
    // bytes were copied.
    int GetAttachmentData(int id, void* buffer, size_t* size) const;
    // The destination must not exist.
    bool SaveAttachmentToFile(int id, const std::string& destination) const;
    // Before every save: takes the deleted attachments out of the document.
    virtual void OnBeforeSave();

    // By the extension of the path, ignoring ASCII case; "application/octet-stream" otherwise.
    static std::string MimeTypeFromFileName(const std::string& path);
    // Whether AddAttachment would take the local file: a readable regular file with a name,
    // small enough for the 32-bit sizes of the format.
    static bool CanEmbedFile(const std::string& path);

private:
    static bool ReadSourceInfo(const std::string& path, PdfFileInfo* info);
    PdfFileSpec* Find(int id) const;
    // Takes a page record; one written inline gets an id of ours.
    void ListPageRecord(PdfFileSpec* spec);
    // The id a record is listed under, and its record with that id.
    int32_t IdOf(const PdfFileSpec& record) const;
    PdfAttachmentInfo InfoOf(const PdfFileSpec& record) const;
    FzObject CreateFileSpecObject(PdfAttachmentInfo& info) const;
    bool InsertIntoNameTree(const PdfFileSpec& spec) const;
    bool RemoveFromNameTree(const PdfFileSpec& spec) const;
    // Whether another record still refers to the object number.
    bool IsReferenced(int number) const;

    PdfDocContext* m_document;
    std::vector<PdfFileSpec*> m_records;
    // Specifications written inline (name tree, annotation FS) have no number of their own:
    // the ids they are listed under until a change makes them objects.
    std::map<const PdfFileSpec*, int32_t> m_listIds;
    int32_t m_nextListId;
    bool m_treeCut = false;
    // Deleted document-level attachments, taken out of the document by the next save.
    std::map<int32_t, std::shared_ptr<PdfDeletedAttachment>> m_pendingDeletions;
};

} // namespace folvane
