#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "document/PdfAuthInfo.h"
#include "document/PdfSaveOptions.h"
#include "document/PdfSecureString.h"
#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "fz/PdfDocumentInfo.h"
#include "fz/PdfMatrix.h"
#include "fz/PdfPoint.h"
#include "fz/PdfRect.h"
#include "fz/PdfSize.h"
#include "fz/PdfViewerPreferences.h"
#include "navigation/PdfActionInfo.h"

namespace folvane {

class FzDocument;
class PdfAnnotAppearanceBuilder;
class PdfBackgroundManager;
class PdfEmbeddedFileManager;
class PdfFieldManager;
class PdfFontCache;
class PdfHeaderFooterManager;
class PdfOptionalContent;
class PdfOutlineTree;
class PdfPage;
class PdfPageLabels;
class PdfUndoRedoManager;
class PdfWatermarkManager;
class PdfXObjectClassifier;

// The old boxes and the content matrix of a page's latest resize. Empty: zero rectangles and
// the identity matrix.
struct PdfPageSizeInfo {
    PdfRect mediaBox;
    PdfRect cropBox;
    PdfMatrix matrix;
};

// The engine document behind a document handle: the library document, the loaded pages (by
// page object number), the undo history, the font cache, and the password and permission state.
class PdfDocument {
public:
    // Takes ownership of the library document.
    explicit PdfDocument(FzDocument* document);
    // Wraps a library document that stays its creator's.
    PdfDocument(FzLibDoc document, const std::string& path);
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    ~PdfDocument();

    static PdfDocument* OpenFile(const std::string& path);
    // The bytes are read on demand: they must outlive the document.
    static PdfDocument* OpenMemory(const void* data, size_t size);
    static PdfDocument* CreateNew(const PdfSize& size, int count);
    void InitPageList();
    void Close();

    // Passwords and permissions.
    int AuthenticatePassword(const std::string& password);
    bool NeedPassword();
    PdfAuthInfo GetAuthInfo();
    bool HasPermission(int bits);
    int GetPermissions() const;
    const unsigned char* GetCryptKeyPointer() const;

    // Saving (pending page content is written back first).
    bool Save(const std::string& path, const PdfSaveOptions& options);
    void PrepareSave();

    // Lazily made members. The managers of features not built yet stay absent (null).
    PdfPageLabels* GetPageLabels() { return nullptr; }
    PdfOutlineTree* GetOutlineTree() { return nullptr; }
    PdfAnnotAppearanceBuilder* GetAnnotAppearanceBuilder() { return nullptr; }
    PdfEmbeddedFileManager* GetEmbeddedFileManager() { return nullptr; }
    PdfOptionalContent* GetOptionalContent() { return nullptr; }
    PdfHeaderFooterManager* GetHeaderFooterManager() { return nullptr; }
    PdfWatermarkManager* GetWatermarkManager() { return nullptr; }
    PdfBackgroundManager* GetBackgroundManager() { return nullptr; }
    PdfFieldManager* GetFieldManager() { return nullptr; }
    PdfXObjectClassifier* GetXObjectClassifier() { return nullptr; }
    PdfUndoRedoManager* GetUndoRedoManager() const { return m_undo; }
    PdfFontCache* GetFontCache() const { return m_fontCache; }

    // Page map.
    PdfPage* LoadPage(int index);
    PdfPage* GetLoadedPage(int index) const;
    PdfPage* GetLoadedPageById(int objectNumber) const;
    void UnloadPage(int index, bool writeBack);
    // A page the caller owns; nothing parsed. Null when there is no page at index.
    PdfPage* CreatePage(int index) const;
    size_t GetLoadedPageCount() const { return m_pages.size(); }

    // Queries.
    FzDocument* GetFzDocument() const { return m_document; }
    FzLibDoc GetLibraryDocument() const;
    fz_context* GetLibraryContext() const;
    std::string GetFilePath() const;
    FzObject GetCatalog() const;
    PdfDocumentInfo GetDocumentInfo() const;
    PdfViewerPreferences GetViewerPreferences() const;
    int GetPageCount() const;
    PdfSize GetPageSize(int index) const;
    int GetPageRotate(int index) const;
    bool SetPageRotate(int index, int degrees);
    uint64_t GetPageId(int index) const;
    int GetPageIndexById(int objectNumber) const;
    PdfRect DeviceToRotatedRect(int index, const PdfRect& rect) const;
    PdfRect RotatedToDeviceRect(int index, const PdfRect& rect) const;
    PdfPoint DeviceToRotatedPoint(int index, const PdfPoint& point) const;
    PdfPoint RotatedToDevicePoint(int index, const PdfPoint& point) const;
    PdfRect PdfToRotatedRect(int index, const PdfRect& rect) const;
    PdfRect RotatedToPdfRect(int index, const PdfRect& rect) const;
    PdfPoint PdfToRotatedPoint(int index, const PdfPoint& point) const;
    PdfPoint RotatedToPdfPoint(int index, const PdfPoint& point) const;
    bool HasDirtyPage() const;
    PdfActionInfo GetNamedDestination(const std::string& name) const;

    bool IsDirty() const { return m_dirty; }
    void SetDirty(bool dirty) { m_dirty = dirty; }
    bool IsCommentsVisible() const { return m_commentsVisible; }
    void SetCommentsVisible(bool visible) { m_commentsVisible = visible; }
    int GetTextBlockGranularity() const { return m_granularity; }
    // A new value clears the undo history; the same value changes nothing.
    void SetTextBlockGranularity(int granularity);
    // Pending resize records, one per page (keyed by page object number), so that resetting
    // one page never applies the boxes of another. Get answers the empty record for a page
    // without one.
    PdfPageSizeInfo GetPageSizeInfo(int objectNumber) const;
    void SetPageSizeInfo(int objectNumber, const PdfPageSizeInfo& info);
    void ClearPageSizeInfo(int objectNumber);
    void* GetSigner() const { return m_signer; }

private:
    void Construct();
    // After a refused password the library's key may be stale: authenticate the last
    // accepted password again so that the document stays readable.
    void RestoreAcceptedKey();
    int KeyOf(int index) const;

    FzDocument* m_document = nullptr;
    bool m_dirty = false;
    bool m_commentsVisible = true;
    int m_granularity = 0;
    std::map<int, PdfPage*> m_pages;
    PdfFontCache* m_fontCache = nullptr;
    PdfUndoRedoManager* m_undo = nullptr;
    std::map<int, PdfPageSizeInfo> m_pageSizeInfo;
    void* m_signer = nullptr;

    bool m_needPassword = false;
    bool m_restricted = false;
    bool m_userAccepted = false;
    bool m_owner = false;
    int m_authKind = 0;
    PdfSecureString m_userPassword;
    PdfSecureString m_ownerPassword;
    // The password the library's key was last computed from with success.
    bool m_hasAcceptedKey = false;
    PdfSecureString m_keyPassword;
};

} // namespace folvane
