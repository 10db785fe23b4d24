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
