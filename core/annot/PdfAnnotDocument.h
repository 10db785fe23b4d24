#pragma once

#include <cstdint>

#include "model/PdfDocContext.h"

namespace folvane {

class IPdfSignClientCB;
class PdfAnnotPage;
class PdfAnnotAppearanceBuilder;
class PdfEmbeddedFileManager;
class PdfFieldManager;

// What the annotation code sees of the document beyond its context: the form fields, the
// appearance builder, the embedded files and signing.
class PdfAnnotDocument : public PdfDocContext {
public:
    virtual void InitPageList() = 0;
    // The loaded page at index with its edit model (null when not loaded).
    virtual PdfAnnotPage* GetLoadedAnnotPage(int index) const = 0;
    virtual PdfAnnotPage* CreateTempAnnotPage(int index) const = 0;
    // The loaded page of that page object (null when not loaded).
    virtual PdfAnnotPage* GetLoadedAnnotPageById(int objectNumber) const = 0;
    virtual PdfFieldManager* GetFieldManager() = 0;
    virtual PdfAnnotAppearanceBuilder* GetAnnotAppearanceBuilder() = 0;
    virtual PdfEmbeddedFileManager* GetEmbeddedFileManager() = 0;
    virtual IPdfSignClientCB* GetSigner() const = 0;
    virtual int SignFieldData(int fieldNumber, const unsigned char* data, uint32_t length, unsigned char* output,
                              uintptr_t reserved1, uintptr_t reserved2) = 0;
    virtual int SignData(const unsigned char* data, uint32_t length, unsigned char* output,
                         uintptr_t reserved1, uintptr_t reserved2) = 0;
    virtual void NoteCommentsTakenOff() = 0;
    // The registry is about to delete the field of the widget: every page holding an element
    // of it lets the element go first (a widget listed on two pages has an element on each).
    virtual void DropFieldElements(int widgetNumber) = 0;
};

} // namespace folvane
