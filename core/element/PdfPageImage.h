#pragma once

#include <cstdint>

#include "element/PdfPageElement.h"
#include "resources/PdfImage.h"

namespace folvane {

class FzImage;
class PdfImageObject;

// The element over one image object of the page or of a form on it. Geometry is worked in the
// holder's space; the rectangles callers pass and read are in rotated page space.
class PdfPageImage : public PdfPageElement {
public:
    // The image record handed to callers and to the undo history.
    struct Data {
        Data() = default;
        explicit Data(const PdfPageImage& element);

        // 0: no such image.
        int32_t id = 0;
        // Unit square to holder space.
        PdfMatrix matrix;
        // Unit square to PDF space, through every enclosing form.
        PdfMatrix pageMatrix;
        PdfRect rect;
        float opacity = 1.0f;
        PdfImage image;
        int32_t xobjectNumber = 0;
        int32_t xobjectGeneration = 0;
    };

    PdfPageImage(PdfPageContext* page, int32_t id, PdfPageObject* object) : PdfPageElement(page, object), m_id(id) {}
    // Deletes the object while it is detached.
    ~PdfPageImage() override;

    // A new image object in the holder showing the image, detached, filling the rectangle
    // (rotated page space); it takes the page's next image id. Null when the image is empty.
    static PdfPageImage* CreateFromImage(PdfPageContext* page, PdfPageObjectHolder* holder, const PdfImage& image,
                                         const PdfRect& rect);
    // The same over an image XObject already in the document (number | generation << 32).
    static PdfPageImage* CreateFromXObject(PdfPageContext* page, PdfPageObjectHolder* holder, uint64_t xobjectId,
                                           const PdfRect& rect);

    int GetType() const override { return 2; }
    PdfPageImage* AsImage() override { return this; }
    // Back into its holder at the index it was taken from (appended when out of range).
    void Attach() override;
    // Out of its holder, kept by the element.
    void Detach() override;

    int32_t GetId() const { return m_id; }
    bool IsDetached() const { return m_detached != nullptr; }
    PdfImageObject* GetImageObject() const;

    PdfMatrix GetMatrix() const;
    // Replaces the object matrix; the clip path follows `clipTransform` when one is given.
    void SetMatrix(const PdfMatrix* clipTransform, const PdfMatrix& matrix);
    // Turns the image by -degrees in holder space about its box centre, keeping that centre;
    // `applied` receives the transform, which the clip path follows too.
    void Rotate(float degrees, PdfMatrix* applied);
    // Mirrors about the box centre; the clip path stays.
    void Flip(bool horizontal, bool vertical);
    // Makes the image fill the rectangle (rotated page space); `applied` receives the transform
    // unless the object had no box yet.
    void SetRect(PdfMatrix* applied, const PdfRect& rect);
    float GetOpacity() const;
    // Clamped to 0..1. The object gets a state of its own: a shared ExtGState is copied, never
    // changed in place.
    void SetOpacity(float opacity);
    // Position in the page's drawing order of the image, or of the outermost form holding it.
    int32_t GetOrderIndex() const;
    void SetOrderIndex(int32_t index);
    // Shows the new image; returns the one shown before. The holders are not marked.
    PdfImage ReplaceImage(const PdfImage& image);

private:
    static PdfPageImage* CreateOver(PdfPageContext* page, PdfPageObjectHolder* holder, FzImage* image, const PdfRect& rect);
    // The object that takes part in the page's drawing order; null when it is not on the page.
    PdfPageObject* GetOrderObject() const;
    void RefreshBox() const;

    int32_t m_id = 0;
    PdfPageObject* m_detached = nullptr;
    int32_t m_index = -1;
};

} // namespace folvane
