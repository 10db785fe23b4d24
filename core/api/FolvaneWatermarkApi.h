#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneCommentListApi.h"
#include "FolvaneRecords.h"

// Watermarks: a text or an image, single or tiled, over or under the page's content. A settings
// handle describes one watermark; adding it to several pages places one shared form on each.
// Page functions return 1 on success and 0 on failure. Add, update, delete, restore and delete
// with settings clear the undo history after a success; delete-all, the functions taking an
// image handle and the thumbnails leave it alone.
FOLVANE_EXPORT int32_t FOLVANE_HasWatermark(folvane_document doc, int32_t page);
// A new handle with the settings of the first watermark, pages in ascending order; null when
// there is none. Its file path is a display name, never opened.
FOLVANE_EXPORT folvane_watermark_settings FOLVANE_LoadFirstWatermarkSettings(folvane_document doc);
FOLVANE_EXPORT int32_t FOLVANE_DeleteWatermark(folvane_document doc, int32_t page, int32_t backup);
FOLVANE_EXPORT int32_t FOLVANE_RestoreBackupWatermark(folvane_document doc, int32_t page);
FOLVANE_EXPORT int32_t FOLVANE_AddWatermark(folvane_document doc, int32_t page, folvane_watermark_settings settings,
                                            int32_t replace);
// One form (and one image) for every page of the range; 0 when the range selects no page.
FOLVANE_EXPORT int32_t FOLVANE_AddWatermarkInRange(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range,
                                                   folvane_watermark_settings settings, int32_t replace);
FOLVANE_EXPORT int32_t FOLVANE_UpdateWatermark(folvane_document doc, int32_t page,
                                               folvane_watermark_settings settings);
FOLVANE_EXPORT int32_t FOLVANE_DeleteWatermarkWithSettings(folvane_document doc, int32_t page,
                                                           folvane_watermark_settings settings, int32_t deleteObjects);
FOLVANE_EXPORT int32_t FOLVANE_DeleteAllWatermarks(folvane_document doc, int32_t page);
// The watermark on a blank 595 x 842 page, fitted to the size; the handle stays as it was.
// Released with FOLVANE_DestroyBitmap; null on failure.
FOLVANE_EXPORT folvane_bitmap FOLVANE_CreateWatermarkThumbnail(folvane_watermark_settings settings,
                                                               const FOLVANE_DEVICE_SIZE_s* size);
FOLVANE_EXPORT int32_t FOLVANE_AddWatermarkVYImage(folvane_document doc, int32_t page,
                                                   folvane_watermark_settings settings, int32_t replace,
                                                   folvane_vy_image image);
FOLVANE_EXPORT int32_t FOLVANE_UpdateWatermarkVYImage(folvane_document doc, int32_t page,
                                                      folvane_watermark_settings settings, folvane_vy_image image);
// The page with the watermark, drawn from a copy of the page: the document stays as it was.
FOLVANE_EXPORT folvane_bitmap FOLVANE_CreateWatermarkThumbnailVYImage(folvane_document doc, int32_t page,
                                                                      folvane_watermark_settings settings,
                                                                      folvane_vy_image image,
                                                                      const FOLVANE_DEVICE_SIZE_s* size);
