#pragma once

#include <memory>

#include "fz/FzObject.h"
#include "types/PdfMatrix.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfForm;
class PdfPage;

// The engine's object for one annotation dictionary of a page. Only the members the page
// model needs so far.
class PdfAnnot {
public:
    PdfAnnot(PdfPage* page, const FzObject& dict);
    PdfAnnot(const PdfAnnot&) = delete;
    PdfAnnot& operator=(const PdfAnnot&) = delete;
    virtual ~PdfAnnot();

    const FzObject& GetDictionary() const { return m_dict; }
    PdfPage* GetPage() const { return m_page; }
    int GetObjectNumber() const { return m_dict.GetObjectNumber(); }
    // Rect in PDF space, normalised; all zero when missing.
    PdfRect GetRect() const;

    // The cached appearance form, owned by the annotation; null when none was cached.
    PdfForm* GetAppearanceForm() const { return m_appearance.get(); }
    // Takes the form and records this annotation as its owner.
    void SetAppearanceForm(PdfForm* form);
    // Maps the appearance form's BBox, after its Matrix, onto Rect: form space reaches page
    // space through the form's Matrix and then this. Identity without an appearance form.
    PdfMatrix GetAppearanceMatrix() const;

private:
    FzObject m_dict;
    PdfPage* m_page = nullptr;
    std::unique_ptr<PdfForm> m_appearance;
};

} // namespace folvane
