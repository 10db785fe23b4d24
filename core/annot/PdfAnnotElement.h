#pragma once

#include "element/PdfPageElement.h"

namespace folvane {

class PdfAnnot;
class PdfAnnotPage;

// The element over one annotation of the page (comments, links, fields): no page object. It
// keeps the page's annotation side it was made on, so that nothing casts its page down; the
// annotation stays the manager's.
class PdfAnnotElement : public PdfPageElement {
public:
    PdfAnnot* GetAnnot() const { return m_annot; }
    PdfAnnotPage* GetAnnotPage() const { return m_annotPage; }

protected:
    PdfAnnotElement(PdfAnnotPage* page, PdfAnnot* annot);

private:
    PdfAnnotPage* m_annotPage = nullptr;
    PdfAnnot* m_annot = nullptr;
};

} // namespace folvane
