#pragma once

#include <cstdint>

#include "fz/FzObject.h"
#include "types/PdfMatrix.h"
#include "types/PdfRect.h"
#include "content/PdfPageObjectHolder.h"

namespace folvane {

class PdfAllStates;
class PdfFormOwner;
class PdfFormObject;
struct PdfParseBudget;

// A form XObject as a holder of page objects: its stream is its content, and it owns the
// objects parsed from it. Painted and owned by a form object, or standing alone.
class PdfForm : public PdfPageObjectHolder {
public:
    PdfForm(PdfDocContext* document, const FzObject& formDict);
    ~PdfForm() override;

    // A new form over the dictionary in the holder's document; null for an empty handle.
    static PdfForm* CreateFromObject(PdfPageObjectHolder* holder, const FzObject& formDict);
    // A new form XObject (empty stream, BBox, Matrix, empty Resources) and a form over it;
    // null when the object cannot be created.
    static PdfForm* CreateNew(PdfPageObjectHolder* holder, const PdfRect& bbox, const PdfMatrix& matrix);

    uint64_t GetObjectId() const override;
    FzObject GetDictionary() const override { return m_dict; }
    // Moves the form onto another dictionary: a private copy of the one it was read from.
    void SetDictionary(const FzObject& formDict) { m_dict = formDict; }
    FzObject GetContents() const override { return m_dict; }
    int WriteContentStream(const char* bytes, size_t length) override;
    // Its own Resources; without them those of the owner's holder, up to the page.
    FzObject GetResources() const override;
    void SetResources(const FzObject& resources) override;
    void DumpContent() override;
    // As the holder's, except that a form whose content was never read keeps its stream
    // until something changes the form: writing its empty object list would erase it.
    int WriteBack(bool force) override;
    bool IsPage() const override { return false; }
    PdfForm* AsForm() override { return this; }
    using PdfPageObjectHolder::AsForm;

    PdfFormObject* GetOwner() const { return m_owner; }
    // Set once by the form object that takes the form.
    void SetOwner(PdfFormObject* owner) { m_owner = owner; }
    // The annotation whose cached appearance this form is; null for any other form.
    PdfFormOwner* GetOwnerAnnot() const { return m_ownerAnnot; }
    void SetOwnerAnnot(PdfFormOwner* annot) { m_ownerAnnot = annot; }

    // Replaces the form's objects by those parsed from its content, starting from `initial`
    // (may be null); `flags` are PdfParseFlags, `budget` (may be null) that of the parse that
    // paints the form. The reader's result: false when the content was not read whole.
    bool ParseContent(const PdfAllStates* initial, uint32_t flags, PdfParseBudget* budget = nullptr);
    // Set when the parser made the form without reading its content (a form that paints
    // itself, a parse without form content, or content that could not be read whole);
    // cleared by ParseContent. Such a form keeps its stream.
    bool IsContentSkipped() const { return m_contentSkipped; }
    void SetContentSkipped(bool skipped) { m_contentSkipped = skipped; }

    // Without grow: the BBox. With grow: the BBox widened to cover every object's box and
    // stored; all zero, BBox untouched, when there are no objects. Never shrinks.
    PdfRect UpdateBBox(bool grow);
    PdfRect GetBBox() const;
    void SetBBox(const PdfRect& bbox);
    PdfMatrix GetMatrix() const;
    void SetMatrix(const PdfMatrix& matrix);
    FzObject GetPieceInfo() const { return m_dict.DictGet("PieceInfo"); }

private:
    FzObject m_dict;
    PdfFormObject* m_owner = nullptr;
    PdfFormOwner* m_ownerAnnot = nullptr;
    bool m_contentSkipped = false;
};

} // namespace folvane
