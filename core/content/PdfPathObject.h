#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "fz/FzPath.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"
#include "content/PdfPageObject.h"

namespace folvane {

// Vector graphics: one library path in the object's own space and the way it is painted.
class PdfPathObject : public PdfPageObject {
public:
    explicit PdfPathObject(PdfPageObjectHolder* holder);
    PdfPathObject(const PdfPathObject&) = delete;
    ~PdfPathObject() override;

    // Made in `holder` (the source's when null); shares marks and state parts, copies the path
    // and the painting; identity matrix and zero box.
    static PdfPathObject* Clone(const PdfPathObject& source, PdfPageObjectHolder* holder);

    void WriteContent(std::ostream& out) const override;
    int GetType() const override { return 2; }
    bool IsPath() const override { return true; }
    PdfPathObject* AsPath() override { return this; }
    using PdfPageObject::AsForm;
    using PdfPageObject::AsText;

    fz_path* GetPath() const { return m_path; }
    // Takes ownership; updates the box.
    void SetPath(fz_path* path);
    void SetRectangle(float x, float y, float width, float height);
    void SetLine(const PdfPoint& p0, const PdfPoint& p1);
    // Creates the path when there is none.
    void MoveTo(float x, float y);
    // These do nothing without a path.
    void LineTo(float x, float y);
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    void CurveToV(float x2, float y2, float x3, float y3);
    void CurveToY(float x1, float y1, float x3, float y3);
    void ClosePath();
    // Moves the path; the box stays.
    void Translate(float dx, float dy);
    // A smoothed stroke through the points as a new subpath; a list shorter than three points
    // is padded with its last point.
    void AppendSmoothCurve(std::vector<PdfPoint>& points);
    void UpdateBounds();

    bool IsStroke() const { return m_stroke; }
    bool IsFill() const { return m_fill; }
    int32_t GetFillRule() const { return m_fillRule; }
    void SetStroke(bool stroke) { m_stroke = stroke; }
    void SetFill(bool fill) { m_fill = fill; }
    void SetFillRule(int32_t rule) { m_fillRule = rule; }

    bool HasCurve() const;
    // A stroked path of straight segments that is exactly vertical or horizontal after the
    // matrix; first and last point in the holder's space.
    bool GetAxisLine(PdfPoint* start, PdfPoint* end) const;
    // Four axis-parallel sides of non-zero length; the bound in the holder's space. Needs a path.
    bool IsRectangle(PdfRect* rect) const;

private:
    // The rectangle test on decoded commands; the bound in object space.
    static bool IsRectangleCommands(const FzPath::Commands& commands, PdfRect* local);
    // True when the path is written as "x y w h re": the commands are exactly that rectangle,
    // drawn as re would draw it. `re` receives x, y, x + w, y + h (w or h may be negative).
    bool WritesAsRe(const FzPath::Commands& commands, PdfRect* re) const;
    void ReplacePath(fz_path* path);

    fz_path* m_path = nullptr;
    bool m_stroke = false;
    bool m_fill = false;
    int32_t m_fillRule = 0;
};

} // namespace folvane
