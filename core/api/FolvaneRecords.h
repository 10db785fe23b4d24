#pragma once

#include <stdint.h>

#include "FolvaneExport.h"

typedef struct folvane_document_s* folvane_document;
typedef struct folvane_action_s* folvane_action;
typedef struct folvane_undo_info_s* folvane_undo_info;
typedef struct folvane_bitmap_s* folvane_bitmap;

// Pixel layouts of bitmaps crossing the interface. The fourth byte of 2 and 3 is not alpha.
typedef enum FOLVANE_BITMAP_FORMAT {
    FOLVANE_BITMAP_GRAY_ALPHA = 1,
    FOLVANE_BITMAP_RGBX = 2,
    FOLVANE_BITMAP_BGRX = 3,
    FOLVANE_BITMAP_RGBA = 4,
    FOLVANE_BITMAP_BGRA = 5
} FOLVANE_BITMAP_FORMAT;

typedef struct FOLVANE_OBJECT_ID_s {
    int32_t objNum;
    int32_t genNum;
} FOLVANE_OBJECT_ID_s;

typedef struct FOLVANE_SIZE_s {
    float width;
    float height;
} FOLVANE_SIZE_s;

// Page coordinates in points (device space unless a function says otherwise).
typedef struct FOLVANE_POINT_s {
    float x;
    float y;
} FOLVANE_POINT_s;

// View pixels.
typedef struct FOLVANE_DEVICE_POINT_s {
    int32_t x;
    int32_t y;
} FOLVANE_DEVICE_POINT_s;

typedef struct FOLVANE_DEVICE_SIZE_s {
    int32_t width;
    int32_t height;
} FOLVANE_DEVICE_SIZE_s;

typedef struct FOLVANE_DEVICE_RECT_F_s {
    float x0;
    float y0;
    float x1;
    float y1;
} FOLVANE_DEVICE_RECT_F_s;

// View pixels.
typedef struct FOLVANE_DEVICE_RECT_s {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
} FOLVANE_DEVICE_RECT_s;

// Components 0.0 to 1.0.
typedef struct FOLVANE_RGB_s {
    float r;
    float g;
    float b;
} FOLVANE_RGB_s;

// A selection of pages. Flags count only when they equal 1; indices are 0-based and the
// explicit list is taken only when pages is not null and pageCount > 0.
typedef struct FOLVANE_PAGE_RANGE_s {
    int32_t all;
    int32_t odd;  // 1-based odd numbers: indices 0, 2, 4 ...
    int32_t even;
    int32_t from; // inclusive index range
    int32_t to;
    const int32_t* pages;
    int32_t pageCount;
} FOLVANE_PAGE_RANGE_s;

// What a page resize changed: the boxes before it (PDF user space) and the transform it applied
// to the content (a, b, c, d, e, f).
typedef struct FOLVANE_PAGE_SIZE_INFO_s {
    float mediaBox[4];
    float cropBox[4];
    float matrix[6];
} FOLVANE_PAGE_SIZE_INFO_s;

// Supplied by the caller of page rendering, who may append its own data after needToStop:
// the function gets the record's own address; a nonzero result stops the drawing.
typedef struct FOLVANE_RENDER_CLIENT_s {
    int32_t (*needToStop)(struct FOLVANE_RENDER_CLIENT_s* client);
} FOLVANE_RENDER_CLIENT_s;

// Clockwise, as the page /Rotate.
typedef enum FOLVANE_PAGE_ROTATE {
    FOLVANE_PAGE_ROTATE_NONE = 0,
    FOLVANE_PAGE_ROTATE_90 = 1,
    FOLVANE_PAGE_ROTATE_180 = 2,
    FOLVANE_PAGE_ROTATE_270 = 3,
    // Not codes: they make every 32-bit value one of the type, since functions take any code
    // modulo 4.
    FOLVANE_PAGE_ROTATE_LOWEST = -2147483647 - 1,
    FOLVANE_PAGE_ROTATE_HIGHEST = 2147483647
} FOLVANE_PAGE_ROTATE;

typedef struct FOLVANE_DATE_TIME_s {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
} FOLVANE_DATE_TIME_s;

typedef struct FOLVANE_DOC_AUTH_INFO_S {
    int32_t needPassword;
    int32_t restricted;
    int32_t userAccepted;
    int32_t ownerAccepted;
    int32_t authKind;
} FOLVANE_DOC_AUTH_INFO_S;

typedef struct FOLVANE_VIEWER_PREFERENCES_s {
    int32_t hideToolbar;
    int32_t hideMenubar;
    int32_t hideWindowUI;
    int32_t fitWindow;
    int32_t centerWindow;
    int32_t displayDocTitle;
    int32_t nonFullScreenPageMode;
    int32_t rightToLeft;
    int32_t duplex;
    int32_t pickTrayByPdfSize;
    int32_t numCopies;
} FOLVANE_VIEWER_PREFERENCES_s;

typedef struct FOLVANE_DESTINATION_s {
    int32_t pageIndex;
    int32_t pageObjNum;
    int32_t pageGenNum;
    int32_t kind;
    float left;
    int32_t hasLeft;
    float bottom;
    int32_t hasBottom;
    float right;
    int32_t hasRight;
    float top;
    int32_t hasTop;
    float zoom;
    int32_t hasZoom;
} FOLVANE_DESTINATION_s;

typedef enum FOLVANE_ENCRYPT {
    FOLVANE_ENCRYPT_KEEP = 0,
    FOLVANE_ENCRYPT_NONE = 1,
    FOLVANE_ENCRYPT_RC4_40 = 2,
    FOLVANE_ENCRYPT_RC4_128 = 3,
    FOLVANE_ENCRYPT_AES_128 = 4,
    FOLVANE_ENCRYPT_AES_256 = 5
} FOLVANE_ENCRYPT;
