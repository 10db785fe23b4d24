#pragma once

#include <cstdint>
#include <string>

#include "types/PdfIntPoint.h"
#include "types/PdfIntRect.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"
#include "content/PdfPageObject.h"

namespace folvane {

class FzImage;
class PdfImage;

// The page object that places one raster image: an image XObject painted with Do, or an inline
// image. Object space is the unit square; image pixel space has its origin at the top left.
class PdfImageObject : public PdfPageObject {
public:
    explicit PdfImageObject(PdfPageObjectHolder* holder);
    // The FzImage is owned and deleted by one object only.
    PdfImageObject(const PdfImageObject&) = delete;
    PdfImageObject& operator=(const PdfImageObject&) = delete;
    ~PdfImageObject() override;

    void WriteContent(std::ostream& out) const override;
    int GetType() const override { return 1; }
    bool IsImage() const override { return true; }
    PdfImageObject* AsImage() override { return this; }
    const PdfImageObject* AsImage() const { return const_cast<PdfImageObject*>(this); }

    // The name in the holder's XObject resources; empty for an inline image.
    const std::string& GetXObjectName() const { return m_xobjectName; }
    void SetXObjectName(const std::string& name) { m_xobjectName = name; }
    const std::string& GetExtGStateName() const { return m_extGStateName; }
    // Also applies the ExtGState (identity matrix) before painting.
    void SetExtGStateName(const std::string& name);

    FzImage* GetFzImage() const { return m_image; }
    // Takes the image over; the caller's pointer becomes null. The previous image is deleted.
    void SetFzImage(FzImage*& image);

    // The unit square under the object matrix.
    void UpdateBounds();

    // Number (low 32 bits) and generation (high 32 bits) of the image XObject; 0 without one.
    uint64_t GetXObjectId() const;
    // The image as held now (not loaded by this call), with the XObject id.
    PdfImage GetImage() const;
    // 1 when the value's image now shows here; 0 for an empty value (the old image stays).
    int SetImage(const PdfImage& image);

    // Pixel space to object space.
    PdfMatrix GetPixelMatrix() const;
    PdfRect MapPixelRectToPage(const PdfIntRect& rect) const;
    PdfIntRect MapPageRectToPixel(const PdfRect& rect) const;
    PdfPoint MapPixelPointToPage(const PdfIntPoint& point) const;
    PdfIntPoint MapPagePointToPixel(const PdfPoint& point) const;

    bool IsSameImage(const PdfImageObject& other) const;
    bool IsSameXObject(uint64_t first, uint64_t second) const;
    bool IsSameInlineImage(const PdfImageObject& first, const PdfImageObject& second) const;

private:
    std::string m_xobjectName;
    std::string m_extGStateName;
    FzImage* m_image = nullptr;
};

} // namespace folvane
