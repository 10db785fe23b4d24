#pragma once

#include <string>

#include "content/PdfPageObject.h"
#include "fz/FzShade.h"

namespace folvane {

// The page object of the sh operator: a shading painted over the current clip.
class PdfShadeObject : public PdfPageObject {
public:
    explicit PdfShadeObject(PdfPageObjectHolder* holder);
    // The held shading is dropped once, by the one owner.
    PdfShadeObject(const PdfShadeObject&) = delete;
    PdfShadeObject& operator=(const PdfShadeObject&) = delete;
    ~PdfShadeObject() override;

    void WriteContent(std::ostream& out) const override;
    int GetType() const override { return 3; }
    bool IsShade() const override { return true; }
    PdfShadeObject* AsShade() override { return this; }
    using PdfPageObject::AsShade;

    FzLibShade* GetShade() const { return m_shade; }
    // Drops the held shading and keeps a reference of the new one (which may be null).
    void SetShade(FzLibShade* shade);
    // The name of the shading in the holder's Shading resources; nothing is written while empty.
    const std::string& GetShadingName() const { return m_shadingName; }
    void SetShadingName(const std::string& name) { m_shadingName = name; }

    // The shading's box through its own matrix and the object's matrix; empty without shading.
    // A shading that reaches without end is bounded by the object's clip instead, or by the
    // BBox of the form it is in, and gets an empty box when neither bounds it.
    void UpdateBounds();

private:
    fz_context* Context() const;

    FzLibShade* m_shade = nullptr;
    std::string m_shadingName;
};

} // namespace folvane
