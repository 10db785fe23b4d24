/*
 * Answers which element lies under a point of a page. ElementAt loads the page, converts the
 * device point to the page's rotated space, and tests the cached comment and link boxes before
 * asking the page for an image. Fill takes the winning box back to device space, so point and
 * result share the caller's coordinates.
 */
#include "FolvaneElementApi.h"

#include <algorithm>
#include <vector>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneGuard.h"
#include "document/PdfDocument.h"
#include "annot/PdfPageAnnotManager.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "element/PdfPageImage.h"
#include "annot/PdfPageLink.h"

using folvane::DocOf;
using folvane::FolvaneGuarded;
using folvane::PdfPage;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

constexpr int32_t kComment = 1;
constexpr int32_t kImage = 4;
constexpr int32_t kLink = 5;

// Edges count as inside; corners may come in either order.
bool Contains(const PdfRect& r, const PdfPoint& p)
{
    // With x0 = 10 and x1 = 4 the accepted range is still 4 to 10, both ends included.
    return std::min(r.x0, r.x1) <= p.x && p.x <= std::max(r.x0, r.x1) && std::min(r.y0, r.y1) <= p.y &&
           p.y <= std::max(r.y0, r.y1);
}

// Splits a packed id: the low 32 bits are the object number, the high 32 the generation.
// 0x0000000200000007 becomes number 7, generation 2.
FOLVANE_OBJECT_ID_s IdOf(uint64_t id)
{
    return FOLVANE_OBJECT_ID_s{static_cast<int32_t>(static_cast<uint32_t>(id & 0xffffffffu)),
                               static_cast<int32_t>(static_cast<uint32_t>(id >> 32))};
}

// The low half alone. Zero, or a number too large for int32_t, comes out not positive, which
// ElementAt takes as having no object number.
int32_t NumberOf(uint64_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id & 0xffffffffu));
}

void Fill(FOLVANE_PAGE_ELEMENT_s* result, const PdfPage& page, int32_t kind, int32_t elementId,
          FOLVANE_OBJECT_ID_s objectId, const PdfRect& rect)
{
    if (!result)
        return;
    result->kind = kind;
    result->elementId = elementId;
    result->objectId = objectId;
    result->pageId = IdOf(page.GetObjectId());
    const PdfRect device = page.RotatedToDeviceRect(rect);
    result->rect.x0 = device.x0;
    result->rect.y0 = device.y0;
    result->rect.x1 = device.x1;
    result->rect.y1 = device.y1;
}

int32_t ElementAt(folvane::PdfDocument& document, int32_t index, const FOLVANE_POINT_s& point,
                  FOLVANE_PAGE_ELEMENT_s* result)
{
    // Only read: a view page, which does not stay loaded for long.
    PdfPage* page = document.LoadViewPage(index);
    if (!page)
        return 0;
    // A hit test reads the elements, which a page only drawn does not have yet.
    document.PreparePageModel(page);
    const PdfPoint q = page->DeviceToRotatedPoint(PdfPoint{point.x, point.y});

    // The last drawn is on top: visit from the last. The boxes are the page's cached ones, so
    // a query costs no record building (a mouse move over a page of many annotations).
    const std::vector<folvane::PdfPageAnnotManager::ElementBox>& comments = page->GetAnnotManager()->GetCommentBoxes();
    folvane::PdfPageAnnotManager::ElementBox redaction, comment;
    bool haveRedaction = false, haveComment = false;
    // One pass finds the topmost Redact and the topmost other comment. It cannot stop at the first
    // hit: with a Redact below a note, the note is met first, yet the Redact must win.
    for (auto it = comments.rbegin(); it != comments.rend() && !(haveRedaction && haveComment); ++it) {
        // Comments without an object number are passed over, so something beneath them can still
        // be found; links below behave differently.
        if (NumberOf(it->id) <= 0 || !Contains(it->rect, q))
            continue;
        if (it->redaction) {
            if (!haveRedaction) {
                redaction = *it;
                haveRedaction = true;
            }
        } else if (!haveComment) {
            comment = *it;
            haveComment = true;
        }
    }
    if (haveRedaction) {
        Fill(result, *page, kComment, NumberOf(redaction.id), IdOf(redaction.id), redaction.rect);
        return 1;
    }

    const std::vector<folvane::PdfPageAnnotManager::ElementBox>& links = page->GetAnnotManager()->GetLinkBoxes();
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        if (!Contains(it->rect, q))
            continue;
        if (NumberOf(it->id) > 0)
            Fill(result, *page, kLink, NumberOf(it->id), IdOf(it->id), it->rect);
        return 1;
    }

    // The comment found earlier had to wait until no link was hit.
    if (haveComment) {
        Fill(result, *page, kComment, NumberOf(comment.id), IdOf(comment.id), comment.rect);
        return 1;
    }

    const folvane::PdfPageImage::Data image = page->GetImageAtPos(q);
    if (image.id <= 0)
        return 0;
    // For an image the two ids differ: elementId is the page's own image id and objectId names its
    // XObject, while for comments and links elementId is the number inside objectId.
    Fill(result, *page, kImage, image.id, FOLVANE_OBJECT_ID_s{image.xobjectNumber, image.xobjectGeneration}, image.rect);
    return 1;
}

} // namespace

int32_t FOLVANE_GetPageElementAtPos(folvane_document doc, int32_t index, const FOLVANE_POINT_s* point,
                                    FOLVANE_PAGE_ELEMENT_s* result)
{
    if (!doc || !point)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        return ElementAt(*folvane::DocOf(doc), index, *point, result);
    });
}
