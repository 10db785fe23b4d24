#pragma once

#include <string.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "fz/FzPage.h"
#include "types/PdfDocStatus.h"
#include "types/PdfDocumentInfo.h"
#include "types/PdfRect.h"
#include "types/PdfSize.h"
#include "types/PdfViewerPreferences.h"

namespace folvane {

class FzStatusRecorder;

// The binding layer's wrapper of one library document: opening and creating, the page list
// and page-tree edits (Kids, Count, Parent and the page list kept in step), name trees,
// document records and saving. Library failures never leave it: they become neutral results.
class FzDocument {
public:
    // What a save asks of the library writer; all zero is a full save keeping the present
    // encryption. The two passwords are wiped when the options go away.
    struct SaveOptions {
        // The library's password fields, terminator included: longer passwords are cut.
        static constexpr size_t kPasswordSize = 128;

        bool incremental = false;
        // Drops objects nothing refers to; the writer refuses it for an incremental save.
        bool collectGarbage = false;
        // The library's numbering: 0 keep, 1 none, 2 RC4-40, 3 RC4-128, 4 AES-128, 5 AES-256.
        int encryption = 0;
        int permissions = 0;
        char ownerPassword[kPasswordSize] = {};
        char userPassword[kPasswordSize] = {};

        SaveOptions() = default;
        SaveOptions(const SaveOptions&) = delete;
        SaveOptions& operator=(const SaveOptions&) = delete;
        ~SaveOptions()
        {
            explicit_bzero(ownerPassword, sizeof ownerPassword);
            explicit_bzero(userPassword, sizeof userPassword);
        }
    };

    // Each opens a context of its own; null when the document cannot be opened or created, and
    // then status (when given) says why.
    static FzDocument* OpenFile(const std::string& path, PdfDocStatus* status = nullptr);
    // The bytes are not copied: they must outlive the document.
    static FzDocument* OpenMemory(const void* bytes, size_t length, PdfDocStatus* status = nullptr);
    static FzDocument* NewDocument(int pageCount, const PdfRect& mediaBox);

    // Wraps a library document; when owned, Close drops the document and its context. An owned
    // document's context reports its failures into the document's record (the recorder given,
    // or a new one).
    FzDocument(FzLibDoc document, bool owned, const std::string& path,
               std::unique_ptr<FzStatusRecorder> recorder = nullptr);
    ~FzDocument();
    FzDocument(const FzDocument&) = delete;
    FzDocument& operator=(const FzDocument&) = delete;

    void Close();
    fz_context* GetContext() const { return m_lib.ctx; }
    pdf_document* GetLibraryDocument() const { return m_lib.doc; }
    FzLibDoc GetLibDoc() const { return m_lib; }
    // The file the document was opened from; empty for memory and new documents.
    const std::string& GetPath() const { return m_path; }

    FzObject GetTrailer() const;
    FzObject GetCatalog() const;
    bool NeedsPassword() const;
    // 0 refused, 1 not encrypted, else 2 (user) | 4 (owner).
    int AuthenticatePassword(const std::string& password);
    bool HasPermission(int mask) const;
    // -4 when the document is not encrypted.
    int GetPermissions() const;
    const unsigned char* GetCryptKey() const;

    // Pages.
    int GetPageCount();
    FzPage* GetPage(int index) const;
    FzObject GetPageDict(int index) const;
    // Object number in the low 32 bits, generation in the high 32 bits; 0 when out of range.
    uint64_t GetPageRef(int index) const;
    // The first index listing the page object; -1 when none does. A number the list does not
    // hold yet walks the rest of the tree.
    int FindPageIndex(int objectNumber) const;
    // Page records the lookup map has taken in since the document was opened: a lookup reads
    // the list again only after it changed.
    size_t GetPageIndexVisits() const { return m_indexVisits; }
    // Rebuilds the page list from the page tree and returns every page's size. Every page the
    // Kids walk finds is listed; a node's Count and Type are set to what the walk found, and a
    // page object named a second time becomes a copy of its own there. Records of pages that
    // are listed again are kept, so pointers to them stay valid.
    std::vector<PdfSize> LoadPageList();
    // The same for a large tree whose root Count is plausible, but the pages are listed only as
    // far as they are asked for: the count is the root's until the whole tree has been walked.
    // An entry the list cannot take as it stands (a node named again, a page object named
    // twice, a node whose Count or Type differs from what lies under it) and the end of the
    // walk make the whole list, with the repairs LoadPageList makes.
    void OpenPageList();
    FzObject CreatePageObject(const PdfRect& mediaBox);
    // Inserts an indirect page object before / after the page at index; an index that is not
    // a page appends to the root node. A page that stood under another node gets the values it
    // inherited there copied onto it first.
    // The edits act on the Kids entry of the listed page at the index, and refuse when the
    // tree no longer holds that page there.
    bool InsertPageObjectAt(int index, const FzObject& page);
    bool InsertPageObjectAfter(int index, const FzObject& page);
    bool RemovePage(int index);
    // The same; the records that leave the list are handed to `removed` instead of being
    // deleted, so that loaded pages borrowing them can be released first. A page listed twice
    // keeps its record while one entry is left.
    bool RemovePage(int index, std::vector<std::shared_ptr<FzPage>>& removed);
    bool MovePage(int from, int to);
    // Reverses the Kids of every node the page walk goes through.
    bool ReversePages();
    FzObject FindPageParent(int index, int& indexInParent) const;
    // True when the page's content stream is also the content (or part of it) of another
    // listed page.
    bool SharesContents(const FzPage* page) const;
    void AdjustPageCounts(const FzObject& node, int delta);

    // Name trees and destinations.
    FzObject LoadNameTree(const char* tree) const;
    bool InsertNameTreeEntry(const char* tree, const FzObject& key, const FzObject& value);
    bool RemoveNameTreeEntry(const char* tree, const FzObject& value);
    bool RemoveNameTreeEntryByKey(const char* tree, const FzObject& key);
    FzObject LookupNamedDest(const FzObject& name) const;

    PdfDocumentInfo ReadDocumentInfo() const;
    PdfViewerPreferences ReadViewerPreferences() const;

    // Writes the document; an empty path means the document's own file and receives it. The
    // file is written through a descriptor made beside the target and renamed over it
    // (symbolic links resolved, the target's mode kept). An incremental save appends to a copy
    // of the bytes the document reads, and only onto the file it reads while that file holds
    // those bytes. When the target holds a full save this document made (its own file
    // rewritten, or a save-as; also when touched or copied since), the file is written in full
    // again, with the encryption that save gave it; a later save keeping the present
    // encryption onto such a file keeps that encryption too. Onto any other existing file an
    // update becomes a full save. The document's trailer is as it was after every save. Null
    // options are the library writer's defaults.
    // A document holding signed bytes (HasSignedBytes) is only ever saved as an update, since
    // a rewrite breaks every signature: onto its own file, or onto a copy of the bytes it reads
    // made at another path (replacing what that path held). A save that must rewrite it is
    // refused before anything is written. The failure record says why a save failed: a refusal
    // (it would rewrite signed bytes: garbage collection, another encryption, or a target this
    // document wrote in full with another encryption; or the signed bytes cannot be appended
    // to, the file having been repaired on opening), or the step and errno of the system call
    // that failed; it holds no failure after a save that wrote.
    bool Save(std::string& path, const SaveOptions* options);

    // The record of the last failure, with the library's last warnings.
    PdfDocStatus GetStatus() const;
    FzStatusRecorder& GetStatusRecorder() const { return *m_status; }
    // The form the last Save wrote. A full save is packed (object streams and a cross-reference
    // stream); it is plain, as the library writes it, when packing failed (GetSaveNote says
    // why), when a signature is completed by the save, or when the packed form would be larger.
    enum class SaveForm { None, Packed, Plain, Update };
    SaveForm GetSaveForm() const { return m_saveForm; }
    // Why the last full save is plain; empty otherwise.
    const std::string& GetSaveNote() const { return m_saveNote; }
    // True when the document holds signed bytes: a signature field whose value has a ByteRange
    // (but for signatures queued for the next save, whose bytes do not exist yet), or
    // permissions signed under Perms (DocMDP, UR3). A form too large or too deep to walk
    // counts as signed; a document with no bytes of its own (a new one) has none.
    bool HasSignedBytes() const;
    // Drops what the library keeps decoded for drawing (images, fonts, display lists); it is
    // read again when next drawn.
    void EmptyStore() const;

private:
    // The library's writer options made from SaveOptions; wiped when they go away.
    struct SecureWriteOptions;
    // Which file a path holds now: device, inode, size and modification time.
    struct FileStamp {
        bool valid = false;
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedSeconds = 0;
        int64_t modifiedNanoseconds = 0;

        bool operator==(const FileStamp& other) const;
    };
    // A file this document wrote in full, the SHA-256 of its bytes, and the encryption it was
    // written with.
    struct SavedFile;
    // What an existing save target holds.
    enum class TargetBytes { ReadBytes, SavedFile, Other };

    // Invalid when the file cannot be examined.
    static FileStamp StampOfDescriptor(int fd);
    static FileStamp StampOfPath(const std::string& path);
    // The file at the stamp (unchanged), or one whose bytes are those of a file written in full.
    const SavedFile* FindSavedFile(const FileStamp& stamp, int fd) const;
    void RememberSavedFile(const FileStamp& stamp, const unsigned char digest[32], const SecureWriteOptions& writtenOptions);
    TargetBytes ClassifyTarget(const std::string& target, const FileStamp& stamp, const SavedFile*& saved) const;
    // True when the open file's bytes are the ones the library document reads.
    bool HoldsReadBytes(int fd, int64_t size) const;
    // Writes the document into the new file as Save decided: packed, plain or an update.
    bool WriteSaveBody(FILE* file, const std::string& target, const FileStamp& before,
                       const SecureWriteOptions& opts, bool incremental, bool ontoReadFile);
    bool WritePackedOrPlain(FILE* file, const SecureWriteOptions& opts);

    // A Pages node the walk went through.
    struct TreeNode {
        FzObject node;
        int parent = -1; // index of the node whose Kids holds it; -1 for the root
        int count = 0; // pages below it, as listed
    };
    // Where a listed page stands: its node (index into m_nodes) and its position in the Kids.
    struct PageSlot {
        int node = -1;
        int at = -1;
    };
    // A Kids array being walked.
    struct TreeLevel {
        int node;
        FzObject kids;
        int next;
        int length;
        size_t firstPage; // pages listed before it
    };
    struct TreeWalk {
        std::vector<FzObject> pages;
        std::vector<PageSlot> slots;
        std::vector<TreeNode> nodes;
        // Kids entries that name a node already walked.
        std::vector<PageSlot> skipped;
        // Two nodes hold one Kids array: an edit of one is an edit of the other.
        bool sharedKids = false;
        // A node whose Count or Type is not what the walk found under it.
        bool miscounted = false;
        // Where the walk stands, for a walk that stops and goes on later.
        bool started = false;
        std::vector<TreeLevel> stack;
        std::unordered_set<int> visited;
        std::unordered_set<const void*> kidsSeen;
    };
    struct PageLocation {
        FzObject parent;
        FzObject kids;
        int node = -1;
        int index = -1;
    };

    // The listed page at index, where the tree holds it; false when it is not there.
    bool LocatePage(int index, PageLocation& where) const;
    // Walks on until `pageLimit` pages are listed or the tree is done; true when done.
    bool WalkTree(TreeWalk& walk, size_t pageLimit = SIZE_MAX) const;
    // Lists pages on demand up to index (SIZE_MAX: all), while the list is partial.
    void ListThrough(size_t index) const;
    void ExtendPageList(size_t index);
    // Makes the tree say what the walk found: entries naming a node again go, a page object
    // listed again becomes a copy of its own, and every node gets its count (also into the
    // walk's nodes) and Type /Pages.
    // True when the tree had to change.
    bool RepairTree(TreeWalk& walk);
    // Repairs the table now when an entry does not lead to its object, then lets no repair
    // start later (an edit session's objects would be dropped by it).
    void SettleRepairAtOpening();
    // Rebuilds the list from the tree, keeping the records of pages listed again; records
    // not listed again go to `removed` when given, else they are retired. True when the tree
    // was repaired.
    bool RebuildPageList(std::vector<std::shared_ptr<FzPage>>* removed = nullptr);
    void RebuildAfterEdit(std::vector<std::shared_ptr<FzPage>>* removed = nullptr);
    // After a tree edit: our own count, and the library's page lookups and open pages.
    void AfterTreeEdit();
    void AdjustNodeCounts(int node, int delta);
    // Moves the Kids positions of the node's pages at or after `from`.
    void ShiftSlots(int node, int from, int delta);
    bool IsListed(const FzPage* record) const;
    // The index of the first listed record of the object number, from the lookup map.
    int LookupPageIndex(int objectNumber) const;
    // The list changed other than by pages added at its end: the map is made again when next
    // asked.
    void PageListChanged() { m_indexStale = true; }
    // The record of a page object already listed, or a new one.
    std::shared_ptr<FzPage> RecordFor(const FzObject& page) const;
    bool InsertPage(int index, const FzObject& page, bool after);
    bool RemoveNameTreePairs(const char* tree, const FzObject& match, bool byKey);

    FzLibDoc m_lib;
    // One record per page object: a page the tree names twice is one record listed twice.
    std::vector<std::shared_ptr<FzPage>> m_pages;
    std::vector<PageSlot> m_slots; // parallel to m_pages
    std::vector<TreeNode> m_nodes;
    bool m_sharedKids = false;
    bool m_walked = false;
    // The walk so far while pages are listed on demand; null once the whole tree is listed.
    std::unique_ptr<TreeWalk> m_pending;
    std::unordered_set<int> m_pendingNumbers;
    // Object number -> first index listing it, for the first `m_indexedPages` records.
    mutable std::unordered_map<int, int> m_indexByNumber;
    mutable size_t m_indexedPages = 0;
    mutable bool m_indexStale = true;
    mutable size_t m_indexVisits = 0;
    // Records that left the list by a rebuild may still be borrowed by a loaded page: they
    // live until Close.
    std::vector<std::shared_ptr<FzPage>> m_retired;
    bool m_owned = false;
    std::string m_path;
    // Page count as kept by the engine; 0 until read.
    int m_pageCount = 0;
    // The file the library document reads, when it reads one.
    FileStamp m_readStamp;
    // Files written in full by this document, newest last; a few are enough.
    std::vector<std::unique_ptr<SavedFile>> m_savedFiles;
    SaveForm m_saveForm = SaveForm::None;
    std::string m_saveNote;
    // Whether the library rebuilt the file's table while the document opened. Once it is open
    // no repair runs: one rebuilds the table from the file and drops every object made since.
    bool m_repairedAtOpening = false;
    // The password that opened the document, for rewriting it with its own encryption; wiped
    // on Close.
    std::string m_password;
    // The context's user pointer while the document owns the context.
    std::unique_ptr<FzStatusRecorder> m_status;
};

} // namespace folvane
