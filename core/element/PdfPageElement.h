#pragma once

#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfPageContext;
class PdfPageForm;
class PdfPageImage;
class PdfPageObject;
class PdfPageObjectHolder;
class PdfPagePath;
class PdfPageShade;

// The editor-facing handle on one hittable thing of a page: over a page object (forms, images,
// paths, shadings, text) or over an annotation (comments, links, fields: `PdfAnnotElement`,
// which keeps the annotation). Boxes and points it reports are in rotated page space (text: in
// its text frame, PdfPageContext::GetTextFrameMatrix). The kinds of the folders above (text,
// annotations) are reached through `Downcast`.
class PdfPageElement {
public:
    // Over a page object; null for the element of an annotation.
    PdfPageElement(PdfPageContext* page, PdfPageObject* object) : m_page(page), m_object(object) {}
    PdfPageElement(const PdfPageElement&) = delete;
    PdfPageElement& operator=(const PdfPageElement&) = delete;
    virtual ~PdfPageElement() = default;

    virtual int GetType() const = 0;
    virtual PdfPageForm* AsForm() { return nullptr; }
    virtual PdfPageImage* AsImage() { return nullptr; }
    virtual PdfPagePath* AsPath() { return nullptr; }
    virtual PdfPageShade* AsShade() { return nullptr; }
    virtual PdfRect GetBBox() const;
    // Put the page object into its holder / take it out without deleting it.
    virtual void Attach() {}
    virtual void Detach() {}
    // The holder of the page object; null without one.
    virtual PdfPageObjectHolder* GetHolder() const;

    PdfPageContext* GetPage() const { return m_page; }
    PdfPageObject* GetPageObject() const { return m_object; }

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
    // Rotated page space to the space the element reports in (the text frame for text).
    virtual PdfMatrix GetFrameMatrix() const { return PdfMatrix(); }

private:
    PdfPageContext* m_page = nullptr;
    PdfPageObject* m_object = nullptr;
};

} // namespace folvane
