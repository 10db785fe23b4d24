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

typedef struct folvane_page_text_s* folvane_page_text;
typedef struct folvane_watermark_settings_s* folvane_watermark_settings;
typedef struct folvane_header_footer_settings_s* folvane_header_footer_settings;
typedef struct folvane_background_settings_s* folvane_background_settings;

// Paragraph alignment codes, passed to and from the engine unchanged.
typedef enum FOLVANE_TEXT_ALIGNMENT {
    FOLVANE_TEXT_ALIGN_LEFT = 0,
    FOLVANE_TEXT_ALIGN_CENTER = 1,
    FOLVANE_TEXT_ALIGN_RIGHT = 2
} FOLVANE_TEXT_ALIGNMENT;

// Caret moves.
typedef enum FOLVANE_DIRECTION {
    FOLVANE_DIRECTION_LEFT = 0,
    FOLVANE_DIRECTION_UP = 1,
    FOLVANE_DIRECTION_RIGHT = 2,
    FOLVANE_DIRECTION_DOWN = 3
} FOLVANE_DIRECTION;

// 1 to 5, passed to text-block building unchanged.
typedef enum FOLVANE_TEXT_BLOCK_GRANULARITY {
    FOLVANE_TEXT_BLOCK_GRANULARITY_1 = 1,
    FOLVANE_TEXT_BLOCK_GRANULARITY_2 = 2,
    FOLVANE_TEXT_BLOCK_GRANULARITY_3 = 3,
    FOLVANE_TEXT_BLOCK_GRANULARITY_4 = 4,
    FOLVANE_TEXT_BLOCK_GRANULARITY_5 = 5
} FOLVANE_TEXT_BLOCK_GRANULARITY;

typedef enum FOLVANE_COMMENT_TYPE {
    FOLVANE_COMMENT_NONE = 0,
    FOLVANE_COMMENT_AREA_HIGHLIGHT = 1,
    FOLVANE_COMMENT_CARET = 2,
    FOLVANE_COMMENT_CIRCLE = 3,
    FOLVANE_COMMENT_FILE_ATTACHMENT = 4,
    FOLVANE_COMMENT_FREE_TEXT = 5,
    FOLVANE_COMMENT_FREE_TEXT_CALLOUT = 6,
    FOLVANE_COMMENT_FREE_TEXT_TYPEWRITER = 7,
    FOLVANE_COMMENT_HIGHLIGHT = 8,
    FOLVANE_COMMENT_INK = 9,
    FOLVANE_COMMENT_LINE = 10,
    FOLVANE_COMMENT_LINE_ARROW = 11,
    FOLVANE_COMMENT_LINE_DIMENSION = 12,
    FOLVANE_COMMENT_POLYGON = 13,
    FOLVANE_COMMENT_POLYGON_CLOUD = 14,
    FOLVANE_COMMENT_POLYGON_DIMENSION = 15,
    FOLVANE_COMMENT_POLYLINE = 16,
    FOLVANE_COMMENT_POLYLINE_DIMENSION = 17,
    FOLVANE_COMMENT_REDACT = 18,
    FOLVANE_COMMENT_SOUND = 19,
    FOLVANE_COMMENT_SQUARE = 20,
    FOLVANE_COMMENT_SQUIGGLY = 21,
    FOLVANE_COMMENT_STAMP = 22,
    FOLVANE_COMMENT_STRIKE_OUT = 23,
    FOLVANE_COMMENT_TEXT = 24,
    FOLVANE_COMMENT_UNDERLINE = 25
} FOLVANE_COMMENT_TYPE;

// A placement matrix a, b, c, d, e, f (identity 1, 0, 0, 1, 0, 0).
typedef struct FOLVANE_MATRIX_s {
    float a;
    float b;
    float c;
    float d;
    float e;
    float f;
} FOLVANE_MATRIX_s;

// The ids of an outline item and its neighbours, copied from the item record.
typedef struct FOLVANE_OUTLINE_FAMILY_s {
    FOLVANE_OBJECT_ID_s item;
    FOLVANE_OBJECT_ID_s parent;
    FOLVANE_OBJECT_ID_s prev;
    FOLVANE_OBJECT_ID_s next;
    FOLVANE_OBJECT_ID_s first; // first child
    FOLVANE_OBJECT_ID_s last;  // last child
} FOLVANE_OUTLINE_FAMILY_s;

typedef struct FOLVANE_OUTLINE_STYLE_s {
    FOLVANE_RGB_s color; // 0, 0, 0 when the item's colour does not convert to RGB
    // The default-colour flag, under the name callers know it by: 1 when the item has no
    // usable C (the colour is then black). Whether the item is open is IsOutlineItemOpen.
    int32_t open;
    int32_t bold;
    int32_t italic;
} FOLVANE_OUTLINE_STYLE_s;

typedef struct FOLVANE_ATTACHMENT_INFO_s {
    FOLVANE_OBJECT_ID_s id; // the file specification
    int32_t size;           // bytes of the embedded file
    FOLVANE_DATE_TIME_s creationDate;
    FOLVANE_DATE_TIME_s modDate;
    FOLVANE_OBJECT_ID_s annotId; // the file-attachment annotation; 0/0 for the document's own
    FOLVANE_OBJECT_ID_s pageId;  // the page holding that annotation; 0/0 likewise
} FOLVANE_ATTACHMENT_INFO_s;

typedef struct FOLVANE_TEXT_FIND_OPTIONS_s {
    int32_t wholeWord;
    int32_t matchCase;
    int32_t backward;
} FOLVANE_TEXT_FIND_OPTIONS_s;

// Border of a link or comment. Dash entries past the last value are -1.0.
typedef struct FOLVANE_BORDER_s {
    float hRadius;
    float vRadius;
    float width;
    float dash[10];
    int32_t reserved; // 0 on output, ignored on input
    int32_t style;    // 0 solid, 1 beveled, 2 dashed, 3 inset, 4 underline
    int32_t effect;   // 0 none, 1 cloudy
    float intensity;
} FOLVANE_BORDER_s;

typedef struct FOLVANE_LINK_INFO_s {
    FOLVANE_OBJECT_ID_s id;
    FOLVANE_OBJECT_ID_s pageId;
    FOLVANE_DEVICE_RECT_F_s rect;
    FOLVANE_BORDER_s border;
    FOLVANE_RGB_s color;
} FOLVANE_LINK_INFO_s;

typedef struct FOLVANE_POINT_LIST_s {
    const FOLVANE_POINT_s* points;
    int32_t count;
} FOLVANE_POINT_LIST_s;

// Text arrays hold NUL-terminated UTF-8 of at most 127 bytes.
typedef struct FOLVANE_TEXT_STYLE_s {
    char fontName[128];
    char fontName2[128];
    uint8_t fontData[8]; // output only
    char fontName3[128]; // output only
    float fontSize;
    FOLVANE_RGB_s color;
    int32_t bold;
    int32_t italic;
    int32_t underline;
    int32_t strikethrough;
    int32_t superscript;
    int32_t subscript;
    float charScale;
    float charSpacing;
    int32_t alignment; // FOLVANE_TEXT_ALIGNMENT
    float indent;      // output only
    float lineGap;
    float paragraphGap;
} FOLVANE_TEXT_STYLE_s;

// The caret of the focused text block or comment, as a vertical segment in device space.
typedef struct FOLVANE_TEXT_CURSOR_s {
    int32_t blockIndex;
    FOLVANE_POINT_s caretTop;
    FOLVANE_POINT_s caretBottom;
    FOLVANE_TEXT_STYLE_s style;
    int32_t hasSelection;
} FOLVANE_TEXT_CURSOR_s;

// One comment. Rectangles and points in device space; the pointers are input only (null reads
// as empty); the strings and point lists of an existing comment have their own getters.
typedef struct FOLVANE_COMMENT_INFO_s {
    int32_t kind; // FOLVANE_COMMENT_TYPE
    FOLVANE_OBJECT_ID_s id;     // objNum <= 0 marks a new comment on input
    FOLVANE_OBJECT_ID_s pageId; // output only
    FOLVANE_DEVICE_RECT_F_s rect;
    FOLVANE_BORDER_s border;
    FOLVANE_RGB_s color;
    int32_t hasInteriorColor;
    FOLVANE_RGB_s interiorColor;
    float opacity;
    FOLVANE_DATE_TIME_s creationDate;
    FOLVANE_DATE_TIME_s modDate;
    int32_t reserved[2]; // carried unchanged
    FOLVANE_OBJECT_ID_s attachmentId;
    int32_t iconIndex; // -1 none
    int32_t localeId;
    int32_t stampWidth;
    int32_t stampHeight;
    FOLVANE_OBJECT_ID_s imageId;
    FOLVANE_DEVICE_RECT_F_s innerRect;
    FOLVANE_TEXT_STYLE_s textStyle; // font name, size, colour and the six flags only
    FOLVANE_POINT_s startPoint;
    FOLVANE_POINT_s endPoint;
    int32_t lineEndingStart;
    int32_t lineEndingEnd;
    float leaderLength;
    float leaderExtension;
    int32_t showCaption;
    int32_t captionPosition;
    float captionOffset[2];
    float measureScale[4];
    const FOLVANE_POINT_LIST_s* pointLists;
    int32_t pointListCount;
    const char* contents;
    const char* userName;
    const char* subject;
    const char* uniqueName;
    const char* filePath;
} FOLVANE_COMMENT_INFO_s;

typedef struct FOLVANE_COMMENT_REPLY_INFO_s {
    FOLVANE_OBJECT_ID_s id;
    int32_t reserved[2]; // 0
    FOLVANE_OBJECT_ID_s parentId;
    FOLVANE_OBJECT_ID_s rootId;
    FOLVANE_DATE_TIME_s creationDate;
    FOLVANE_DATE_TIME_s modDate;
    int32_t stateModel;
    int32_t state;
    const char* contents; // input only
    const char* userName; // input only
} FOLVANE_COMMENT_REPLY_INFO_s;

// A form field widget.
typedef struct FOLVANE_FIELD_INFO_s {
    FOLVANE_OBJECT_ID_s id; // the field node
    int32_t kind; // 1 push button, 2 check box, 3 radio, 4 signature, 5 list, 6 combo, 7 text
    int32_t readOnly;
    int32_t required;
    int32_t noExport;
    FOLVANE_OBJECT_ID_s widgetId;
    FOLVANE_OBJECT_ID_s pageId;
    FOLVANE_DEVICE_RECT_F_s rect;
    const char* name; // input only; null on output
} FOLVANE_FIELD_INFO_s;

// The signing request of a signature field, and the state the info functions report.
typedef struct FOLVANE_FIELD_SIGN_INFO_s {
    FOLVANE_OBJECT_ID_s fieldId;
    int32_t localeId;
    char fontName[128];
    int32_t isSigned;            // output
    int32_t spare;               // output, 0
    int32_t digestValid;         // output
    int32_t visible;             // 1 visible
    int32_t modifiedSinceSigning; // output
    // name, contact info, location, reason, date, then the signer's common name,
    // organization, organizational unit, e-mail and country; null reads as empty.
    const char* texts[10];
} FOLVANE_FIELD_SIGN_INFO_s;

typedef struct FOLVANE_BACKGROUND_INFO_s {
    int32_t sourceType; // 1 image, otherwise a colour
    float red;
    float green;
    float blue;
    int32_t rotation;
    float opacity;
    float relativeScale;
    int32_t vertAlign;
    int32_t horizAlign;
    float vertValue;
    float horizValue;
    int32_t unit;
    int32_t pageStart;
    int32_t pageEnd;
    int32_t evenPages;
    int32_t oddPages;
    FOLVANE_DATE_TIME_s lastModified;
    int32_t imageChanged;
    FOLVANE_OBJECT_ID_s imageObjectId;
    FOLVANE_OBJECT_ID_s documentImageObjectId;
    FOLVANE_OBJECT_ID_s formObjectId;
} FOLVANE_BACKGROUND_INFO_s;

typedef struct FOLVANE_HEADER_FOOTER_INFO_s {
    FOLVANE_TEXT_STYLE_s textStyle; // font name, size, bold, italic, underline only
    float red;
    float green;
    float blue;
    float margins[4]; // left, bottom, right, top
    int32_t pageNumberOffset;
    int32_t pageStart;
    int32_t pageEnd;
    int32_t evenPages;
    int32_t oddPages;
    int32_t numberFormat; // 0 to 4
    int32_t dateFormat;   // 0 to 20
    FOLVANE_DATE_TIME_s lastModified;
    int32_t localeId;
} FOLVANE_HEADER_FOOTER_INFO_s;

typedef struct FOLVANE_WATERMARK_INFO_s {
    int32_t sourceType; // 0 text, otherwise image
    FOLVANE_TEXT_STYLE_s textStyle; // font name, size, bold, italic, underline only
    float red;
    float green;
    float blue;
    float rotation; // the engine keeps whole degrees, truncated
    float opacity;
    float relativeScale;
    int32_t lines;
    int32_t onTop;
    int32_t vertAlign;
    int32_t horizAlign;
    float vertValue;
    float horizValue;
    int32_t unit;
    int32_t pageStart;
    int32_t pageEnd;
    int32_t evenPages;
    int32_t oddPages;
    FOLVANE_DATE_TIME_s lastModified;
    int32_t imageChanged;
    FOLVANE_OBJECT_ID_s imageObjectId;
    FOLVANE_OBJECT_ID_s documentImageObjectId;
    FOLVANE_OBJECT_ID_s formObjectId;
} FOLVANE_WATERMARK_INFO_s;

// The element at a position.
typedef struct FOLVANE_PAGE_ELEMENT_s {
    int32_t kind; // 1 comment, 4 image, 5 link
    int32_t elementId;
    FOLVANE_OBJECT_ID_s objectId;
    FOLVANE_OBJECT_ID_s pageId;
    FOLVANE_DEVICE_RECT_F_s rect;
} FOLVANE_PAGE_ELEMENT_s;

typedef struct FOLVANE_PAGE_TEXT_GLYPH_s {
    int32_t unicode[8]; // the first eight code points, the rest 0
    FOLVANE_DEVICE_RECT_F_s rect;
} FOLVANE_PAGE_TEXT_GLYPH_s;

// Callers and other engine code write these records by offset: the layouts are fixed.
#ifdef __cplusplus
#include <cstddef>
#define folvane_record_layout(cond, what) static_assert(cond, what)
#else
#include <stddef.h>
#define folvane_record_layout(cond, what) _Static_assert(cond, what)
#endif
folvane_record_layout(sizeof(FOLVANE_BORDER_s) == 68, "border record");
folvane_record_layout(sizeof(FOLVANE_TEXT_STYLE_s) == 456, "text style record");
folvane_record_layout(offsetof(FOLVANE_TEXT_STYLE_s, fontName3) == 264, "text style names");
folvane_record_layout(sizeof(FOLVANE_TEXT_CURSOR_s) == 480, "text cursor record");
folvane_record_layout(offsetof(FOLVANE_TEXT_CURSOR_s, style) == 20, "text cursor style");
folvane_record_layout(sizeof(FOLVANE_COMMENT_INFO_s) == 816, "comment record");
folvane_record_layout(offsetof(FOLVANE_COMMENT_INFO_s, id) == 4, "comment id");
folvane_record_layout(offsetof(FOLVANE_COMMENT_INFO_s, rect) == 20, "comment rect");
folvane_record_layout(offsetof(FOLVANE_COMMENT_INFO_s, modDate) == 160, "comment modDate");
folvane_record_layout(offsetof(FOLVANE_COMMENT_INFO_s, attachmentId) == 192, "comment attachment");
folvane_record_layout(offsetof(FOLVANE_COMMENT_INFO_s, pointLists) == 760, "comment point lists");
folvane_record_layout(offsetof(FOLVANE_COMMENT_INFO_s, contents) == 776, "comment texts");
folvane_record_layout(sizeof(FOLVANE_COMMENT_REPLY_INFO_s) == 104, "reply record");
folvane_record_layout(sizeof(FOLVANE_FIELD_INFO_s) == 64, "field record");
folvane_record_layout(sizeof(FOLVANE_FIELD_SIGN_INFO_s) == 240, "signing record");
folvane_record_layout(offsetof(FOLVANE_FIELD_SIGN_INFO_s, isSigned) == 140, "signing flags");
folvane_record_layout(offsetof(FOLVANE_FIELD_SIGN_INFO_s, visible) == 152, "signing visible flag");
folvane_record_layout(offsetof(FOLVANE_FIELD_SIGN_INFO_s, texts) == 160, "signing texts");
folvane_record_layout(sizeof(FOLVANE_ATTACHMENT_INFO_s) == 76, "attachment record");
folvane_record_layout(sizeof(FOLVANE_MATRIX_s) == 24, "matrix record");
folvane_record_layout(sizeof(FOLVANE_HEADER_FOOTER_INFO_s) == 540, "header/footer record");
#undef folvane_record_layout
