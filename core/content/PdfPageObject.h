#pragma once

#include <cstdint>
#include <ostream>

#include "types/PdfMatrix.h"
#include "types/PdfRect.h"
#include "content/PdfContentMarks.h"
#include "content/PdfGraphicStates.h"

namespace folvane {

class PdfFormObject;
class PdfImageObject;
class PdfPageObjectHolder;
class PdfPathObject;
class PdfShadeObject;
class PdfStringMap;
class PdfTextObject;

// Base of every object of page content. An object belongs to one holder, which owns it while it
// is in the holder's sequence; its id is unique within that holder and never changes.
class PdfPageObject : public PdfGraphicStates {
public:
    explicit PdfPageObject(PdfPageObjectHolder* holder);
    PdfPageObject& operator=(const PdfPageObject&) = delete;
    ~PdfPageObject() override;

    // Writes the object's operators; nothing at all when it has nothing to show.
    virtual void WriteContent(std::ostream& out) const = 0;
    // 0 form, 1 image, 2 path, 3 shading, 4 text.
    virtual int GetType() const = 0;
    virtual bool IsForm() const { return false; }
    virtual bool IsImage() const { return false; }
    virtual bool IsPath() const { return false; }
    virtual bool IsShade() const { return false; }
    virtual bool IsText() const { return false; }
    virtual PdfFormObject* AsForm() { return nullptr; }
    virtual PdfImageObject* AsImage() { return nullptr; }
    virtual PdfPathObject* AsPath() { return nullptr; }
    virtual PdfShadeObject* AsShade() { return nullptr; }
    virtual PdfTextObject* AsText() { return nullptr; }
    const PdfFormObject* AsForm() const { return const_cast<PdfPageObject*>(this)->AsForm(); }
    const PdfTextObject* AsText() const { return const_cast<PdfPageObject*>(this)->AsText(); }

    PdfPageObjectHolder* GetHolder() const { return m_holder; }
    // For an object put into another holder than the one it was made in (taken out of a
    // temporary page and put back through another).
    void SetHolder(PdfPageObjectHolder* holder) { m_holder = holder; }
    int32_t GetId() const { return m_id; }
    bool IsInEdit() const { return m_inEdit; }
    void SetInEdit(bool inEdit) { m_inEdit = inEdit; }
    const PdfRect& GetBBox() const { return m_bbox; }
    void SetBBox(const PdfRect& box) { m_bbox = box; }
    // Object space to holder space: the current matrix at the painting operator.
    const PdfMatrix& GetMatrix() const { return m_matrix; }
    void SetMatrix(const PdfMatrix& matrix) { m_matrix = matrix; }
    const PdfContentMarks& GetMarks() const { return m_marks; }
    PdfContentMarks& GetMarks() { return m_marks; }
    void SetMarks(const PdfContentMarks& marks) { m_marks = marks; }
    // How many of the marks, outermost first, the holder's writer opens around this object and
    // its neighbours; the object writes the rest itself (a text object inside its BT).
    void SetMarksOpenedOutside(size_t count) { m_marksOutside = count; }

    // True when the object has clip paths and its box does not meet their common bound.
    bool IsClippedOut() const;

    // Created empty on first use and kept for the object's life.
    PdfStringMap* GetAttributes();

    // Object space to the space of the page that finally contains the object, through the
    // matrices of every enclosing form and form object.
    PdfMatrix GetPageMatrix() const;

    // The shared pieces of every kind's WriteContent. Each writes only its own text.
    void WriteBeginMarks(std::ostream& out) const;
    void WriteBeginMark(std::ostream& out, const PdfContentMark& mark) const;
    void WriteEndMarks(std::ostream& out) const;
    void WriteClip(std::ostream& out) const;
    void WriteClipText(std::ostream& out, const PdfTextObject& text) const;
    void WriteClipPathOps(std::ostream& out, const fz_path* path, bool evenOdd) const;
    // Returns the accumulated matrix M of the written ExtGState applications (identity when
    // none was written), also through `accumulated` when given.
    PdfMatrix WriteExtGStates(std::ostream& out, PdfMatrix* accumulated = nullptr) const;
    // The object's own cm: matrix x M^-1 (or the matrix when M is the identity), when that is
    // not the identity.
    void WriteObjectTransform(std::ostream& out, const PdfMatrix& accumulated) const;
    void WriteColors(std::ostream& out) const;
    void WriteColor(std::ostream& out, bool stroke) const;
    void WriteStrokeState(std::ostream& out) const;
    void WriteTextState(std::ostream& out) const;

    // " a b c d e f" with each number preceded by one blank.
    static void WriteMatrixNumbers(std::ostream& out, const PdfMatrix& m);

protected:
    // A copy made in the source's holder with a new id: shares marks and state parts, copies
    // box, matrix and the in-edit flag; no attributes.
    PdfPageObject(const PdfPageObject& source);

private:
    PdfContentMarks m_marks;
    size_t m_marksOutside = 0;
    PdfPageObjectHolder* m_holder = nullptr;
    int32_t m_id = 0;
    bool m_inEdit = false;
    PdfRect m_bbox;
    PdfMatrix m_matrix;
    PdfStringMap* m_attributes = nullptr;
};

} // namespace folvane
