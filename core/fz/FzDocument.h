#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "fz/FzPage.h"
#include "types/PdfDocumentInfo.h"
#include "types/PdfRect.h"
#include "types/PdfSize.h"
#include "types/PdfViewerPreferences.h"

namespace folvane {

// The binding layer's wrapper of one library document: opening and creating, the page list
// and page-tree edits (Kids, Count, Parent and the page list kept in step), name trees,
// document records and saving. Library failures never leave it: they become neutral results.
class FzDocument {
public:
    // Writer options whose two passwords are wiped when the options go away.
    struct SecureWriteOptions {
        pdf_write_options value;

        // All zero: a full save keeping the present encryption.
        SecureWriteOptions();
        // A copy of the given options; the library's defaults for null.
        explicit SecureWriteOptions(const pdf_write_options* from);
        ~SecureWriteOptions();
        SecureWriteOptions(const SecureWriteOptions&) = delete;
        SecureWriteOptions& operator=(const SecureWriteOptions&) = delete;
    };

    // Each opens a context of its own; null when the document cannot be opened or created.
    static FzDocument* OpenFile(const std::string& path);
    // The bytes are not copied: they must outlive the document.
    static FzDocument* OpenMemory(const void* bytes, size_t length);
    static FzDocument* NewDocument(int pageCount, const PdfRect& mediaBox);

    // Wraps a library document; when owned, Close drops the document and its context.
    FzDocument(FzLibDoc document, bool owned, const std::string& path);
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
    int FindPageIndex(int objectNumber) const;
    // Rebuilds the page list from the page tree and returns every page's size. Records of
    // pages that are listed again are kept, so pointers to them stay valid.
    std::vector<PdfSize> LoadPageList();
    FzObject CreatePageObject(const PdfRect& mediaBox);
    // Inserts an indirect page object before / after the page at index; an index that is not
    // a page appends to the root node.
    bool InsertPageObjectAt(int index, const FzObject& page);
    bool InsertPageObjectAfter(int index, const FzObject& page);
    bool RemovePage(int index);
    // The same; the records that leave the list are handed to `removed` instead of being
    // deleted, so that loaded pages borrowing them can be released first.
    bool RemovePage(int index, std::vector<std::unique_ptr<FzPage>>& removed);
    bool MovePage(int from, int to);
    bool ReversePages();
    FzObject FindPageParent(int index, int& indexInParent) const;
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
    // of the bytes the document reads. When the target holds a full save this document made
    // (its own file rewritten, or a save-as), those bytes are not the ones the update would
    // chain to: the file is written in full again, with the encryption that save gave it; a
    // later save keeping the present encryption onto such a file keeps that encryption too.
    bool Save(std::string& path, const pdf_write_options* options);

private:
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
    // A file this document wrote in full, and the encryption it was written with.
    struct SavedFile {
        FileStamp stamp;
        SecureWriteOptions encryption;
    };

    // Invalid when the file cannot be examined.
    static FileStamp StampOfDescriptor(int fd);
    static FileStamp StampOfPath(const std::string& path);
    const SavedFile* FindSavedFile(const FileStamp& stamp) const;
    void RememberSavedFile(const FileStamp& stamp, const pdf_write_options& written);

    struct PageLocation {
        FzObject parent;
        int index = -1;
        int pageNumber = 0; // object number of the page found
    };

    bool LocatePage(int index, PageLocation& where) const;
    // True when the list holds at index the page the tree has there.
    bool ListMatchesTree(int index, const PageLocation& where) const;
    void CollectPages(std::vector<FzObject>& out) const;
    void ReverseKids(const FzObject& kids, std::unordered_set<int>& visited);
    // Rebuilds the list from the tree, keeping the records of pages listed again; records
    // not listed again go to `removed` when given, else they are retired.
    void RebuildPageList(std::vector<std::unique_ptr<FzPage>>* removed = nullptr);
    void RebuildAfterEdit(std::vector<std::unique_ptr<FzPage>>* removed = nullptr);
    // After a tree edit: our own count, and the library's page lookups and open pages.
    void AfterTreeEdit();
    bool InsertPage(int index, const FzObject& page, bool after);
    bool RemoveNameTreePairs(const char* tree, const FzObject& match, bool byKey);

    FzLibDoc m_lib;
    std::vector<std::unique_ptr<FzPage>> m_pages;
    // Records that left the list by a rebuild (a page beyond a short Count, say) may still be
    // borrowed by a loaded page: they live until Close.
    std::vector<std::unique_ptr<FzPage>> m_retired;
    bool m_owned = false;
    std::string m_path;
    // Page count as kept by the engine; 0 until read.
    int m_pageCount = 0;
    // The list is known to match the tree leaf for leaf.
    bool m_listInSync = false;
    // The file the library document reads, when it reads one.
    FileStamp m_readStamp;
    // Files written in full by this document, newest last; a few are enough.
    std::vector<std::unique_ptr<SavedFile>> m_savedFiles;
};

} // namespace folvane
