#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// Pages are addressed by 0-based index. A null document or required pointer gives the failure
// value (0 unless stated) and changes nothing. Structural changes and size, crop and rotation
// changes leave the document's undo history empty; a failed one leaves it as it was.

// View space: whole pixels of a page shown at a scale and a view rotation, top-left origin, y down.
// Device space: the page's own 72-unit space, top-left origin, y down, its /Rotate applied.
// The view transforms fail when a size component is 0 or less.
FOLVANE_EXPORT int32_t FOLVANE_TransformPointFromView(const FOLVANE_SIZE_s* size, FOLVANE_PAGE_ROTATE rotate,
                                                      const FOLVANE_DEVICE_POINT_s* in, FOLVANE_POINT_s* out,
                                                      float scale);
FOLVANE_EXPORT int32_t FOLVANE_TransformPointToView(const FOLVANE_SIZE_s* size, FOLVANE_PAGE_ROTATE rotate,
                                                    const FOLVANE_POINT_s* in, FOLVANE_DEVICE_POINT_s* out,
                                                    float scale);
// Both corners are mapped separately, neither reordered nor bounded.
FOLVANE_EXPORT int32_t FOLVANE_TransformRectFromView(const FOLVANE_SIZE_s* size, FOLVANE_PAGE_ROTATE rotate,
                                                     const FOLVANE_DEVICE_RECT_s* in, FOLVANE_DEVICE_RECT_F_s* out,
                                                     float scale);
FOLVANE_EXPORT int32_t FOLVANE_TransformRectToView(const FOLVANE_SIZE_s* size, FOLVANE_PAGE_ROTATE rotate,
                                                   const FOLVANE_DEVICE_RECT_F_s* in, FOLVANE_DEVICE_RECT_s* out,
                                                   float scale);

// Between the view of a page (at its displayed size) and its PDF user space.
FOLVANE_EXPORT int32_t FOLVANE_DeviceToPagePoint(folvane_document doc, int32_t index, FOLVANE_PAGE_ROTATE rotate,
                                                 const FOLVANE_DEVICE_POINT_s* in, FOLVANE_POINT_s* out, float scale);
FOLVANE_EXPORT int32_t FOLVANE_PageToDevicePoint(folvane_document doc, int32_t index, FOLVANE_PAGE_ROTATE rotate,
                                                 const FOLVANE_POINT_s* in, FOLVANE_DEVICE_POINT_s* out, float scale);
FOLVANE_EXPORT int32_t FOLVANE_DeviceToPageRect(folvane_document doc, int32_t index, FOLVANE_PAGE_ROTATE rotate,
                                                const FOLVANE_DEVICE_RECT_s* in, FOLVANE_DEVICE_RECT_F_s* out,
                                                float scale);
FOLVANE_EXPORT int32_t FOLVANE_PageToDeviceRect(folvane_document doc, int32_t index, FOLVANE_PAGE_ROTATE rotate,
                                                const FOLVANE_DEVICE_RECT_F_s* in, FOLVANE_DEVICE_RECT_s* out,
                                                float scale);

// Page state.
FOLVANE_EXPORT int32_t FOLVANE_GetPageCount(folvane_document doc);
FOLVANE_EXPORT int32_t FOLVANE_IsPageLoaded(folvane_document doc, int32_t index);
// The dirty flags of a loaded page; 0 when it is not loaded.
FOLVANE_EXPORT int32_t FOLVANE_IsPageDirty(folvane_document doc, int32_t index);
FOLVANE_EXPORT int32_t FOLVANE_IsPageTextDirty(folvane_document doc, int32_t index);
FOLVANE_EXPORT int32_t FOLVANE_IsPageImageDirty(folvane_document doc, int32_t index);
FOLVANE_EXPORT int32_t FOLVANE_HasDirtyEditPage(folvane_document doc);
// Unloads a loaded page; its changes are written back when save is 1 and the page is dirty.
// Undo steps that still need the page are dropped with it.
FOLVANE_EXPORT void FOLVANE_ClosePage(folvane_document doc, int32_t index, int32_t save);
// 0 when the page has no object number.
FOLVANE_EXPORT int32_t FOLVANE_GetPageId(folvane_document doc, int32_t index, FOLVANE_OBJECT_ID_s* out);
// -1 when no page has the id's object number; 0 for a null argument.
FOLVANE_EXPORT int32_t FOLVANE_GetPageIndex(folvane_document doc, const FOLVANE_OBJECT_ID_s* id);
FOLVANE_EXPORT int32_t FOLVANE_HasPageLabels(folvane_document doc);
// Size first: the label's length in bytes; copied (without a NUL) only into a buffer that holds it.
FOLVANE_EXPORT uint32_t FOLVANE_GetPageLabel(folvane_document doc, int32_t index, char* buffer, uint32_t size);
FOLVANE_EXPORT int32_t FOLVANE_IsScannedPage(folvane_document doc, int32_t index, float fraction);
FOLVANE_EXPORT int32_t FOLVANE_PageHasImage(folvane_document doc, int32_t index);
// On the loaded page only; 0 when it is not loaded.
FOLVANE_EXPORT int32_t FOLVANE_HasImageCoveredPage(folvane_document doc, int32_t index, float fraction);

// Boxes and sizes. Rectangles are in device space.
// The crop rectangle is cut to the media box; an empty result is refused.
FOLVANE_EXPORT int32_t FOLVANE_SetPageCropRect(folvane_document doc, int32_t index, const FOLVANE_DEVICE_RECT_F_s* rect);
// 1 when at least one page changed.
FOLVANE_EXPORT int32_t FOLVANE_SetPageCropRectInRange(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range,
                                                      const FOLVANE_DEVICE_RECT_F_s* rect);
// The bounds of the content cut to the crop box; the media box for an empty page. 1 also when
// out is null.
FOLVANE_EXPORT int32_t FOLVANE_GetPageContentRect(folvane_document doc, int32_t index, FOLVANE_DEVICE_RECT_F_s* out);
// The device rectangle a destination shows, by its kind; what the kind does not give stays 0.
FOLVANE_EXPORT int32_t FOLVANE_GetPageDestRect(folvane_document doc, const FOLVANE_DESTINATION_s* destination,
                                               FOLVANE_DEVICE_RECT_F_s* out);
// Sets the destination's coordinates (PDF space) from a device rectangle, by its kind.
FOLVANE_EXPORT int32_t FOLVANE_SetPageDestRect(folvane_document doc, const FOLVANE_DEVICE_RECT_F_s* rect,
                                               FOLVANE_DESTINATION_s* destination);
// 0 when the index has no page; the size is written when out is not null.
FOLVANE_EXPORT int32_t FOLVANE_GetPageSize(folvane_document doc, int32_t index, FOLVANE_SIZE_s* out);
// Resizes the page with its content fitted; out (may be null) receives the boxes before the
// resize and the transform applied, which FOLVANE_SetPageSizeInfo puts back.
FOLVANE_EXPORT int32_t FOLVANE_SetPageSize(folvane_document doc, int32_t index, const FOLVANE_SIZE_s* size,
                                           FOLVANE_PAGE_SIZE_INFO_s* out);
FOLVANE_EXPORT int32_t FOLVANE_SetPageSizeInfo(folvane_document doc, int32_t index,
                                               const FOLVANE_PAGE_SIZE_INFO_s* info);
FOLVANE_EXPORT int32_t FOLVANE_SetPageSizeInRange(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range,
                                                  const FOLVANE_SIZE_s* size);
// Resizes the page with its content fitted to the new size and remembers the old boxes for
// FOLVANE_ResetPageSize; clears the undo history. 1 on success, else 0.
FOLVANE_EXPORT int32_t FOLVANE_UpdatePageSize(folvane_document doc, int32_t page, const FOLVANE_SIZE_s* size);
// Undoes the page's latest resize; 0 when it has none pending.
FOLVANE_EXPORT int32_t FOLVANE_ResetPageSize(folvane_document doc, int32_t page);

// Rotation codes: degrees = code x 90, codes outside 0..3 taken modulo 4. A page reports the
// turn it is shown with: its /Rotate snapped to the nearest quarter turn.
FOLVANE_EXPORT FOLVANE_PAGE_ROTATE FOLVANE_GetPageRotate(folvane_document doc, int32_t index);
FOLVANE_EXPORT int32_t FOLVANE_SetPageRotate(folvane_document doc, int32_t index, FOLVANE_PAGE_ROTATE rotate);
FOLVANE_EXPORT int32_t FOLVANE_SetPageRotateInRange(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range,
                                                    FOLVANE_PAGE_ROTATE rotate);
FOLVANE_EXPORT int32_t FOLVANE_IncreasePageRotateInRange(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range,
                                                         FOLVANE_PAGE_ROTATE rotate);

// Page structure.
FOLVANE_EXPORT int32_t FOLVANE_InsertPage(folvane_document doc, int32_t index, const FOLVANE_SIZE_s* size);
FOLVANE_EXPORT int32_t FOLVANE_AddPages(folvane_document doc, const FOLVANE_SIZE_s* size, int32_t count,
                                        int32_t position);
FOLVANE_EXPORT int32_t FOLVANE_DeletePage(folvane_document doc, int32_t index);
FOLVANE_EXPORT int32_t FOLVANE_DeletePages(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range);
FOLVANE_EXPORT int32_t FOLVANE_MovePage(folvane_document doc, int32_t from, int32_t to);
FOLVANE_EXPORT int32_t FOLVANE_MovePages(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range, int32_t target);
FOLVANE_EXPORT int32_t FOLVANE_ClonePages(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range, int32_t target);
FOLVANE_EXPORT int32_t FOLVANE_ReversePages(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range);
// Cuts the page into parts: the first list gives horizontal cut lines by y, the second vertical
// ones by x (device points). keep != 0 keeps the original page. 0 when both lists are empty.
FOLVANE_EXPORT int32_t FOLVANE_SplitPage(folvane_document doc, int32_t index, int32_t keep,
                                         const FOLVANE_POINT_s* horizontal, int32_t horizontalCount,
                                         const FOLVANE_POINT_s* vertical, int32_t verticalCount);
FOLVANE_EXPORT int32_t FOLVANE_SplitPages(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range, int32_t keep,
                                          const FOLVANE_POINT_s* horizontal, int32_t horizontalCount,
                                          const FOLVANE_POINT_s* vertical, int32_t verticalCount);
// Not supported: always 0, nothing changes.
FOLVANE_EXPORT int32_t FOLVANE_ImportPages(folvane_document doc);
FOLVANE_EXPORT int32_t FOLVANE_ExportPages(folvane_document doc);

// Rendering.
// Whether rendering draws comments: on only for visible = 1; on when a document opens.
FOLVANE_EXPORT void FOLVANE_ShowComments(folvane_document doc, int32_t visible);
FOLVANE_EXPORT int32_t FOLVANE_IsCommentsVisible(folvane_document doc);

// Render flags.
#define FOLVANE_RENDER_NO_COMMENTS 2
#define FOLVANE_RENDER_PRINTING 4

// Draws the page (or the part under clip, a device rectangle; null for the whole page) at zoom
// and view rotation into a new bitmap the caller releases with FOLVANE_DestroyBitmap. Format 1
// gives gray with alpha, 2 and 4 give RGBA (reported as 4), 3 and 5 give BGRA (reported as 5).
// client (may be null) is asked between page objects whether to stop, and while a page that is not
// loaded yet is read, every few hundred content operators; a stopped rendering still returns its
// bitmap. A page whose reading was stopped stays unloaded and none of its content is drawn (its
// annotations are, as after any stop). Null for a zoom of 0 or less, a page that does not load or
// an empty box.
FOLVANE_EXPORT folvane_bitmap FOLVANE_RenderPageBitmap(folvane_document doc, int32_t index,
                                                       FOLVANE_BITMAP_FORMAT format, float zoom,
                                                       FOLVANE_PAGE_ROTATE rotate,
                                                       const FOLVANE_DEVICE_RECT_F_s* clip, int32_t flags,
                                                       FOLVANE_RENDER_CLIENT_s* client);
