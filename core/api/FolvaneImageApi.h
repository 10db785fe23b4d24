#pragma once

#include <stddef.h>
#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// The images of a page: listing and reading them, adding and replacing pixels from bitmaps,
// files and library image handles, editing their placement, placing image XObjects, and laying
// recognised text over an image. Points and rectangles are in device space unless said
// otherwise; image ids are the page's, from 1.

// A library image with its compressed data, made by FOLVANE_CreateVYImage with one reference
// for the caller, dropped by FOLVANE_DestroyVYImage. Images placed from it keep their own.
typedef struct folvane_vy_image_s* folvane_vy_image;

// The compression of the data of FOLVANE_CreateVYImage; only the block of the type is read.
typedef struct FOLVANE_IMAGE_COMPRESSION_s {
    // 1 JPEG, 2 JPEG 2000, 3 CCITT fax, 4 JBIG2, 5 raw samples, 6 run length, 7 Flate, 8 LZW,
    // 9 PNG, 10 TIFF, 11 JPEG XR; any other number makes no image.
    int32_t type;
    int32_t colorTransform; // JPEG
    int32_t smaskInData;    // JPEG 2000
    // Columns, Rows, K, EndOfLine, EncodedByteAlign, EndOfBlock, BlackIs1,
    // DamagedRowsBeforeError.
    int32_t fax[8];
    int32_t flate[4]; // Columns, Colors, Predictor, BitsPerComponent
    int32_t lzw[5];   // Columns, Colors, Predictor, BitsPerComponent, EarlyChange
} FOLVANE_IMAGE_COMPRESSION_s;

// One recognised line: UTF-8 text (null skips the entry) and its box in the image's pixels
// (top-left origin, y down).
typedef struct FOLVANE_OCR_TEXT_s {
    const char* text;
    int32_t rect[4]; // x0, y0, x1, y1
} FOLVANE_OCR_TEXT_s;

// Reading. 1 when the image exists (the out value written when its pointer is not null), 0
// otherwise.
// The number of image elements of the page, images inside its forms included.
FOLVANE_EXPORT int32_t FOLVANE_GetImageCount(folvane_document doc, int32_t page);
FOLVANE_EXPORT int32_t FOLVANE_GetImageIdByIndex(folvane_document doc, int32_t page, int32_t index, int32_t* id);
// The image XObject's number and generation.
FOLVANE_EXPORT int32_t FOLVANE_GetImageObjectId(folvane_document doc, int32_t page, const uint32_t* id,
                                                FOLVANE_OBJECT_ID_s* objectId);
// The topmost image whose box holds the point.
FOLVANE_EXPORT int32_t FOLVANE_GetImageIdAtPos(folvane_document doc, int32_t page, const FOLVANE_POINT_s* point,
                                               int32_t* id);
FOLVANE_EXPORT int32_t FOLVANE_GetImageRect(folvane_document doc, int32_t page, const uint32_t* id,
                                            FOLVANE_DEVICE_RECT_F_s* rect);
// Unit square to PDF space {a, b, c, d, e, f}; not in device space.
FOLVANE_EXPORT int32_t FOLVANE_GetImageMatrix(folvane_document doc, int32_t page, const uint32_t* id, float matrix[6]);
FOLVANE_EXPORT int32_t FOLVANE_GetImageOpacity(folvane_document doc, int32_t page, const uint32_t* id, float* opacity);
// Width, then height, in pixels.
FOLVANE_EXPORT int32_t FOLVANE_GetImagePixelSize(folvane_document doc, int32_t page, const uint32_t* id,
                                                 int32_t size[2]);
// The decoded pixels (RGB, or RGBA with the soft mask as alpha), one reference for the caller;
// null when there is no such image or it cannot be decoded within the engine's size limit.
FOLVANE_EXPORT folvane_bitmap FOLVANE_GetImageBitmap(folvane_document doc, int32_t page, const uint32_t* id);
// Always null.
FOLVANE_EXPORT folvane_bitmap FOLVANE_GetImageRenderedBitmap(folvane_document doc, int32_t page, const uint32_t* id);

// Adding and replacing pixels: 0 success, 2 bad argument, 4 unsupported file (tested first),
// 103 no page, 5 failure. A rectangle side <= 0 takes the pixel size; sizes are truncated.
FOLVANE_EXPORT int32_t FOLVANE_AddImage(folvane_document doc, int32_t page, folvane_bitmap bitmap,
                                        const FOLVANE_DEVICE_RECT_F_s* rect, int32_t* id);
// JPEG and JPEG 2000 files are embedded as they are; PNG and BMP are decoded.
FOLVANE_EXPORT int32_t FOLVANE_AddImageFromFile(folvane_document doc, int32_t page, const char* path,
                                                const FOLVANE_DEVICE_RECT_F_s* rect, int32_t* id);
FOLVANE_EXPORT int32_t FOLVANE_ReplaceImage(folvane_document doc, int32_t page, const uint32_t* id,
                                            folvane_bitmap bitmap);
FOLVANE_EXPORT int32_t FOLVANE_ReplaceImageFromFile(folvane_document doc, int32_t page, const uint32_t* id,
                                                    const char* path);

// Editing, one undo step each: 1, or 0 for a null argument, no page or no such image.
FOLVANE_EXPORT int32_t FOLVANE_DeleteImage(folvane_document doc, int32_t page, const uint32_t* id);
FOLVANE_EXPORT int32_t FOLVANE_RotateImage(folvane_document doc, int32_t page, const uint32_t* id, float angle);
// Each flag counts only when it is 1.
FOLVANE_EXPORT int32_t FOLVANE_FlipImage(folvane_document doc, int32_t page, const uint32_t* id, int32_t horizontal,
                                         int32_t vertical);
FOLVANE_EXPORT int32_t FOLVANE_SetImageRect(folvane_document doc, int32_t page, const uint32_t* id,
                                            const FOLVANE_DEVICE_RECT_F_s* rect);
FOLVANE_EXPORT int32_t FOLVANE_SetImageOpacity(folvane_document doc, int32_t page, const uint32_t* id, float opacity);
FOLVANE_EXPORT int32_t FOLVANE_SetImageTopBottom(folvane_document doc, int32_t page, const uint32_t* id, int32_t top);
FOLVANE_EXPORT int32_t FOLVANE_UpdateImageZOrder(folvane_document doc, int32_t page, const uint32_t* id, int32_t step);

// Image XObjects already in the document placed by object id: 1/0. Placing on a range of pages
// clears the undo history.
FOLVANE_EXPORT int32_t FOLVANE_AddImageObject(folvane_document doc, int32_t page, const FOLVANE_OBJECT_ID_s* objectId,
                                              const FOLVANE_DEVICE_RECT_F_s* rect);
// With deleteObject 1 the XObject is deleted from the document too.
FOLVANE_EXPORT int32_t FOLVANE_DeleteImageObject(folvane_document doc, int32_t page,
                                                 const FOLVANE_OBJECT_ID_s* objectId, int32_t deleteObject);
FOLVANE_EXPORT int32_t FOLVANE_AddImageObjectInRange(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range,
                                                     const FOLVANE_OBJECT_ID_s* objectId,
                                                     const FOLVANE_DEVICE_RECT_F_s* rect);

// A library image over a copy of the first `length` bytes of data (0 < length <= capacity).
// Null for a bad argument, a size beyond the engine's image limit, bits per component other
// than 1, 2, 4, 8 or 16 (1 for an image mask), an unknown compression, or a mask of another
// document. Colour space 1 gray, 4 CMYK, else RGB; decode and colorKey hold two values per
// component.
FOLVANE_EXPORT folvane_vy_image FOLVANE_CreateVYImage(folvane_document doc, int32_t width, int32_t height,
                                                      int32_t bitsPerComponent, int32_t colorSpace,
                                                      int32_t xResolution, int32_t yResolution, int32_t interpolate,
                                                      int32_t imageMask, const float* decode, const int32_t* colorKey,
                                                      const void* data, int32_t capacity, int32_t length,
                                                      const FOLVANE_IMAGE_COMPRESSION_s* compression,
                                                      folvane_vy_image mask);
// Drops the caller's reference; nothing when either argument is null.
FOLVANE_EXPORT void FOLVANE_DestroyVYImage(folvane_document doc, folvane_vy_image image);
// The image with its top-left corner at the point, its pixel size times scale. 1/0; the new
// image's id and XObject id are written when their pointers are not null.
FOLVANE_EXPORT int32_t FOLVANE_AddImageVYImage(folvane_document doc, int32_t page, folvane_vy_image image,
                                               const FOLVANE_POINT_s* position, int32_t* id,
                                               FOLVANE_OBJECT_ID_s* objectId, float scale);
FOLVANE_EXPORT int32_t FOLVANE_ReplaceImageVYImage(folvane_document doc, int32_t page, const uint32_t* id,
                                                   folvane_vy_image image);
// The image gets the new picture and each line becomes a text object over the spot where it
// was recognised, coloured like the old picture there, grouped into text blocks: one undo
// step. 1/0. The two numbers are carried along unread.
FOLVANE_EXPORT int32_t FOLVANE_CreateImageOcrTextsVYImage(folvane_document doc, int32_t page, const uint32_t* id,
                                                          folvane_vy_image image, int32_t a, int32_t b,
                                                          const FOLVANE_OCR_TEXT_s* lines, uint32_t count);
