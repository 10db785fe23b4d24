#pragma once

#include <string>

#include "content/PdfPageObject.h"

namespace folvane {

class PdfForm;

// The page object that paints a form XObject (Do) and owns the form it paints.
class PdfFormObject : public PdfPageObject {
public:
    // Takes ownership of the form and becomes its owner.
    PdfFormObject(PdfPageObjectHolder* holder, PdfForm* form);
    // The form is owned and deleted by one object only.
    PdfFormObject(const PdfFormObject&) = delete;
    PdfFormObject& operator=(const PdfFormObject&) = delete;
    ~PdfFormObject() override;

    void WriteContent(std::ostream& out) const override;
    int GetType() const override { return 0; }
    bool IsForm() const override { return true; }
    PdfFormObject* AsForm() override { return this; }
    using PdfPageObject::AsForm;

    PdfForm* GetForm() const { return m_form; }
    // The name of the form in the holder's XObject resources; nothing is written while empty.
    const std::string& GetXObjectName() const { return m_xobjectName; }
    void SetXObjectName(const std::string& name) { m_xobjectName = name; }
    const std::string& GetExtGStateName() const { return m_extGStateName; }
    // Also applies the ExtGState (identity matrix) before painting.
    void SetExtGStateName(const std::string& name);

    // The form's BBox (grown to its objects when asked), through the form's Matrix and the
    // object's matrix, stored as the object's box.
    void UpdateBounds(bool grow);

private:
    PdfForm* m_form = nullptr;
    std::string m_xobjectName;
    std::string m_extGStateName;
};

} // namespace folvane
