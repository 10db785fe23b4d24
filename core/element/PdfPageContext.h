#pragma once

#include <cstdint>

#include "fz/FzObject.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"
#include "types/PdfSize.h"
#include "undo/PdfUndoPage.h"

namespace folvane {

class FzPage;
class PdfDocContext;
class PdfPageObjectHolder;

// What the elements, the text and the annotations see of the page they sit on: its identity,
// dictionary and library page, the holder of its objects, its boxes and rotation and the
// transforms between PDF, rotated and device space. Rectangles and points are in rotated page
// space unless a name says otherwise.
class PdfPageContext : public PdfUndoPage {
public:
    virtual ~PdfPageContext() = default;

    // Page dictionary number in the low 32 bits, generation in the high ones.
    virtual uint64_t GetObjectId() const = 0;
    virtual FzObject GetDictionary() const = 0;
    virtual FzPage* GetFzPage() const = 0;
    // The page as the holder of its content objects.
    virtual PdfPageObjectHolder* GetObjectHolder() = 0;
    virtual PdfDocContext* GetDocument() const = 0;

    virtual PdfRect GetMediaRect() const = 0;
    virtual PdfRect GetCropRect() const = 0;
    virtual int GetRotate() const = 0;
    virtual PdfSize GetPageSize() const = 0;

    virtual PdfRect DeviceToRotatedRect(const PdfRect& rect) const = 0;
    virtual PdfRect RotatedToDeviceRect(const PdfRect& rect) const = 0;
    virtual PdfPoint DeviceToRotatedPoint(const PdfPoint& point) const = 0;
    virtual PdfPoint RotatedToDevicePoint(const PdfPoint& point) const = 0;
    virtual PdfRect PdfToRotatedRect(const PdfRect& rect) const = 0;
    virtual PdfRect RotatedToPdfRect(const PdfRect& rect) const = 0;
    virtual PdfPoint PdfToRotatedPoint(const PdfPoint& point) const = 0;
    virtual PdfPoint RotatedToPdfPoint(const PdfPoint& point) const = 0;
    virtual PdfMatrix GetDeviceMatrix() const = 0;
    virtual PdfMatrix GetRotatedMatrix() const = 0;

    // Text is laid out and edited in a frame of its own: rotated space itself (frame -1), or for
    // text that runs up or down the view (a turned page whose text was not turned back) the
    // rotated space the page would have under /Rotate `frame`, in which that text runs along x.
    // Rotated space to the frame, and the page's size in the frame.
    virtual PdfMatrix GetTextFrameMatrix(int frame) const
    {
        (void)frame;
        return PdfMatrix();
    }
    virtual PdfSize GetTextFrameSize(int frame) const
    {
        (void)frame;
        return GetPageSize();
    }

    // Ids for new image and path elements.
    virtual int32_t TakeImageId() = 0;
    virtual int32_t TakePathId() = 0;
};

} // namespace folvane
