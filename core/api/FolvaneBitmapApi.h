#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// Every function returning a handle gives the caller one reference, dropped with
// FOLVANE_DestroyBitmap. Rows are stride bytes apart, top row first.

// Zeroed pixels; null for a format outside 1..5 or a size that cannot be allocated.
FOLVANE_EXPORT folvane_bitmap FOLVANE_CreateBitmap(int32_t width, int32_t height, FOLVANE_BITMAP_FORMAT format);
// Wraps the caller's pixels without copying or owning them: the memory must outlive the handle.
// With null data it allocates as FOLVANE_CreateBitmap. Null when the stride cannot hold a row.
FOLVANE_EXPORT folvane_bitmap FOLVANE_CreateBitmapFromData(int32_t width, int32_t height, FOLVANE_BITMAP_FORMAT format,
                                                           void* data, int32_t stride);
// Decodes a BMP, JPEG or PNG file; null for other files or a failed decoding.
FOLVANE_EXPORT folvane_bitmap FOLVANE_CreateBitmapFromFile(const char* path);

// 1..5, or 0 for a layout the interface has no value for and for a null handle.
FOLVANE_EXPORT int32_t FOLVANE_GetBitmapFormat(folvane_bitmap bitmap);
FOLVANE_EXPORT int32_t FOLVANE_GetBitmapWidth(folvane_bitmap bitmap);
FOLVANE_EXPORT int32_t FOLVANE_GetBitmapHeight(folvane_bitmap bitmap);
FOLVANE_EXPORT int32_t FOLVANE_GetBitmapStride(folvane_bitmap bitmap);
FOLVANE_EXPORT void* FOLVANE_GetBitmapData(folvane_bitmap bitmap);
FOLVANE_EXPORT int32_t FOLVANE_GetBitmapDataSize(folvane_bitmap bitmap);

// Swaps red and blue in place (RGBX <-> BGRX, RGBA <-> BGRA); 1 on success, else 0.
FOLVANE_EXPORT int32_t FOLVANE_InvertBitmapRGB(folvane_bitmap bitmap);
// A new colour bitmap (format 2..5) of a gray bitmap; null otherwise.
FOLVANE_EXPORT folvane_bitmap FOLVANE_ConvertBitmapFromGrayToRgb(folvane_bitmap bitmap, FOLVANE_BITMAP_FORMAT format);

// fileType 1 writes PNG, any other value JPEG. 0 saved, 1 encoding failed, 2 null handle or path.
FOLVANE_EXPORT int32_t FOLVANE_SaveBitmapToFile(folvane_bitmap bitmap, const char* path, int32_t fileType);

// Drops the caller's reference; nothing for null.
FOLVANE_EXPORT void FOLVANE_DestroyBitmap(folvane_bitmap bitmap);
