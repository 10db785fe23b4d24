#pragma once

#include <cstdint>
#include <vector>

#include "element/PdfPageElement.h"

namespace folvane {

class PdfPathObject;

// The element over one path object of the page or of a form on it. Elements made from page
// content start attached; new ones and copies start detached and own their object until their
// owner attaches them.
class PdfPagePath : public PdfPageElement {
public:
    // One element of the path: 0 move, 1 line, 2 cubic curve, 3 close; points in rotated
    // page space, the object's own matrix applied.
    struct Segment {
        uint8_t kind = 0;
        std::vector<PdfPoint> points;
    };

    // The record of a path element.
    struct Data {
        Data() = default;
        explicit Data(const PdfPagePath& element);

        int32_t id = 0;
        PdfRect rect;
        bool stroked = false;
        bool filled = false;
        int32_t fillRule = 0;
        float fillColor[3] = {0.0f, 0.0f, 0.0f};
        float strokeColor[3] = {0.0f, 0.0f, 0.0f};
        int32_t lineCap = 0;
        int32_t lineJoin = 0;
        float miterLimit = 10.0f;
        float lineWidth = 1.0f;
        std::vector<float> dashArray;
        float dashPhase = 0.0f;
        std::vector<Segment> segments;
    };

    // Attached, over an object of page content.
    PdfPagePath(PdfPageContext* page, int32_t id, PdfPageObject* object);
    // Deletes the object while it is detached.
    ~PdfPagePath() override;

    // A detached element owning a new empty path object of the holder; id from the page.
    static PdfPagePath* CreateWithNewObject(PdfPageContext* page, PdfPageObjectHolder* holder);
    // A detached element owning a copy of the source's path object in the same holder.
    static PdfPagePath* CreateCopy(const PdfPagePath& source);

    int GetType() const override { return 4; }
    PdfPagePath* AsPath() override { return this; }
    // Back into its holder before the anchor (appended when the anchor is not there).
    void Attach() override;
    void Detach() override;

    int32_t GetId() const { return m_id; }
    PdfPageObject* GetAnchor() const { return m_anchor; }
    void SetAnchor(PdfPageObject* anchor) { m_anchor = anchor; }
    bool IsDetached() const { return m_detached != nullptr; }
    // The path object; null when the element stands over another kind.
    PdfPathObject* GetPathObject() const;

    void SetInEdit();
    void ClearInEdit();
    bool IsInEdit() const;

    // Geometry in rotated page space. None of these marks the holders.
    void SetLine(const PdfPoint& start, const PdfPoint& end);
    void SetRect(float x, float y, float width, float height);
    // True for an axis-aligned rectangle, given in rotated page space.
    bool GetRect(PdfRect* rect) const;
    // A stroked straight rule, exactly horizontal (vertical) in rotated page space.
    bool GetHorizontalSegment(PdfPoint* start, PdfPoint* end) const;
    bool GetVerticalSegment(PdfPoint* start, PdfPoint* end) const;
    // A filled rectangle at most 2.0 high (wide) in rotated page space.
    bool IsThinHorizontalRect() const;
    bool IsThinVerticalRect() const;

    bool IsStroked() const;
    void SetStroked(bool stroked);
    bool IsFilled() const;
    void SetFilled(bool filled);
    int32_t GetFillRule() const;
    void SetFillRule(int32_t rule);
    void GetFillColorRGB(float* r, float* g, float* b) const;
    void GetStrokeColorRGB(float* r, float* g, float* b) const;
    void SetFillColorRGB(float r, float g, float b);
    // The stroke colour.
    void SetColorRGB(float r, float g, float b);
    int32_t GetLineCap() const;
    void SetLineCap(int32_t cap);
    int32_t GetLineJoin() const;
    void SetLineJoin(int32_t join);
    float GetMiterLimit() const;
    void SetMiterLimit(float limit);
    float GetLineWidth() const;
    void SetLineWidth(float width);
    std::vector<float> GetDashArray() const;
    float GetDashPhase() const;
    void SetDash(const std::vector<float>& dashArray, float phase);

    Data GetData() const { return Data(*this); }

private:
    // A detached element owning the object.
    PdfPagePath(PdfPageContext* page, int32_t id, PdfPathObject* object, bool owned);
    bool GetSegment(bool horizontal, PdfPoint* start, PdfPoint* end) const;
    void GetColorRGB(bool stroke, float* r, float* g, float* b) const;
    bool IsThinRect(bool horizontal) const;

    int32_t m_id = 0;
    PdfPageObject* m_anchor = nullptr;
    PdfPageObject* m_detached = nullptr;
};

} // namespace folvane
