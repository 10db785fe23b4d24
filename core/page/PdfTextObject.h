#pragma once

#include <string>
#include <vector>

#include "fz/PdfPoint.h"
#include "page/PdfPageObject.h"
#include "page/PdfTextChar.h"

namespace folvane {

// A run of characters shown in one font and text state from one origin.
class PdfTextObject : public PdfPageObject {
public:
    explicit PdfTextObject(PdfPageObjectHolder* holder);
    ~PdfTextObject() override;

    // A new object in the source's holder sharing marks and state parts, with copies of the
    // box, matrix, in-edit flag, origin and characters.
    static PdfTextObject* Clone(const PdfTextObject& source);

    void WriteContent(std::ostream& out) const override;
    int GetType() const override { return 4; }
    bool IsText() const override { return true; }
    PdfTextObject* AsText() override { return this; }
    using PdfPageObject::AsText;

    // Cuts the strings into codes through the font's encoding; the adjustment of each string
    // goes to the last character so far. Does not lay out.
    void SetCharacters(const std::vector<std::string>& strings, const std::vector<float>& adjustments);
    const PdfPoint& GetOrigin() const { return m_origin; }
    // Stores the origin and lays the object out.
    void SetOrigin(const PdfPoint& origin);
    // Recomputes every character and the boxes; returns the advance of the whole run.
    PdfPoint UpdateLayout(float scale);

    int GetCharCount() const { return static_cast<int>(m_chars.size()); }
    // A zero record when the index is out of range.
    PdfTextChar GetChar(int index) const;
    const std::vector<PdfTextChar>& GetChars() const { return m_chars; }

    // " tx ty TD  [(...)...] TJ ": the start point in text space and the codes as one TJ array.
    void WriteTextShowing(std::ostream& out) const;

private:
    PdfTextObject(const PdfTextObject& source);

    std::vector<PdfTextChar> m_chars;
    PdfPoint m_origin;
};

} // namespace folvane
