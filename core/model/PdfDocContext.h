#pragma once

#include <cstdint>
#include <string>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "model/PdfDocChange.h"
#include "types/PdfDocStatus.h"

namespace folvane {

class FzDocument;
class PdfFontCache;
class PdfUndoRedoManager;

// What the folders below the document see of it: the library document, its pages by index and
// id, the shared caches and history, the failure record and the change notices.
class PdfDocContext {
public:
    virtual ~PdfDocContext() = default;

    virtual FzDocument* GetFzDocument() const = 0;
    virtual FzLibDoc GetLibraryDocument() const = 0;
    virtual fz_context* GetLibraryContext() const = 0;
    virtual FzObject GetCatalog() const = 0;
    virtual std::string GetFilePath() const = 0;

    virtual int GetPageCount() const = 0;
    virtual uint64_t GetPageId(int index) const = 0;
    virtual int GetPageIndexById(int objectNumber) const = 0;

    virtual PdfFontCache* GetFontCache() const = 0;
    virtual PdfUndoRedoManager* GetUndoRedoManager() const = 0;
    virtual int GetTextBlockGranularity() const = 0;

    virtual PdfDocStatus GetStatus() const = 0;
    virtual void RecordFailure(PdfDocStatus::Kind kind, const std::string& operation,
                               const std::string& message = std::string()) = 0;
    virtual void AddObserver(PdfDocObserver* observer) = 0;
    virtual void RemoveObserver(PdfDocObserver* observer) = 0;
    virtual void NotifyChange(const PdfDocChange& change) const = 0;
};

} // namespace folvane
