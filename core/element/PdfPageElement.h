#pragma once

#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfAnnot;
class PdfPageContext;
class PdfPageComment;
class PdfPageField;
class PdfPageForm;
class PdfPageImage;
class PdfPageLink;
class PdfPageObject;
class PdfPageObjectHolder;
class PdfPagePath;
class PdfPageShade;
class PdfPageText;

// The editor-facing handle on one hittable thing of a page: over a page object (forms, images,
// paths, shadings, text) or over an annotation (comments, links, fields). Boxes and points it
// reports are in rotated page space.
class PdfPageElement {
public:
    // Over a page object; no annotation.
    PdfPageElement(PdfPageContext* page, PdfPageObject* object) : m_page(page), m_object(object) {}
    // Over an annotation; no page object.
    PdfPageElement(PdfPageContext* page, PdfAnnot* annot) : m_page(page), m_annot(annot) {}
    PdfPageElement(const PdfPageElement&) = delete;
    PdfPageElement& operator=(const PdfPageElement&) = delete;
    virtual ~PdfPageElement() = default;

    virtual int GetType() const = 0;
    virtual PdfPageComment* AsComment() { return nullptr; }
    virtual PdfPageForm* AsForm() { return nullptr; }
    virtual PdfPageImage* AsImage() { return nullptr; }
    virtual PdfPageLink* AsLink() { return nullptr; }
    virtual PdfPagePath* AsPath() { return nullptr; }
    virtual PdfPageShade* AsShade() { return nullptr; }
    virtual PdfPageField* AsField() { return nullptr; }
    virtual PdfPageText* AsText() { return nullptr; }
    virtual PdfRect GetBBox() const;
    // Put the page object into its holder / take it out without deleting it.
    virtual void Attach() {}
    virtual void Detach() {}
    // The holder of the page object; null without one.
    virtual PdfPageObjectHolder* GetHolder() const;

    PdfPageContext* GetPage() const { return m_page; }
    PdfPageObject* GetPageObject() const { return m_object; }
    PdfAnnot* GetAnnot() const { return m_annot; }

    // Holder space -> PDF space: identity unless the object lies in a form.
    PdfMatrix GetHolderMatrix() const;
    PdfRect ObjectRectToPage(const PdfRect& rect) const;
    PdfPoint ObjectPointToPage(const PdfPoint& point) const;
    PdfPoint PagePointToObject(const PdfPoint& point) const;
    PdfRect PageRectToObject(const PdfRect& rect) const;
    // Marks the holder chain with the flag and refreshes the boxes of the enclosing form
    // objects; returns the element's holder (null when there is none).
    PdfPageObjectHolder* MarkHoldersModified(bool flag) const;
    bool IsInForm() const;

    // The holder and its enclosing holders, up to the first one that already has the flag.
    static void SetHolderChainModified(PdfPageObjectHolder* holder, bool flag);
    // Every form object that encloses the holder recomputes its box from its form.
    static void UpdateEnclosingFormBounds(PdfPageObjectHolder* holder);

protected:
    void SetPageObject(PdfPageObject* object) { m_object = object; }

private:
    PdfPageContext* m_page = nullptr;
    PdfPageObject* m_object = nullptr;
    PdfAnnot* m_annot = nullptr;
};

} // namespace folvane
