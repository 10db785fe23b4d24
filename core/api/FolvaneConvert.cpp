/*
 * Translates between the plain records of the C interface and the library's own types, in both
 * directions. Functions going out start from a zeroed record, so a field they do not set reads as
 * zero or null; functions coming in copy strings and arrays into owned objects. Rectangles and
 * points of comments and fields pass through the page, which maps between its rotated space and
 * the caller's device space. The small helpers at the top fix the shared rules for flags, ids,
 * fixed text arrays and float conversion. The last functions build on these to complete comment
 * records, copy out text and refresh a comment's appearance.
 */
#include "api/FolvaneConvert.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "annot/PdfPageAnnotManager.h"
#include "api/FolvaneCommentListApi.h"
#include "document/PdfDocument.h"
#include "fz/FzColorSpace.h"
#include "fz/FzObject.h"
#include "annot/PdfAnnotPage.h"
#include "page/PdfPage.h"
#include "resources/PdfImageService.h"
#include "types/PdfBitmapRef.h"
#include "types/PdfString.h"

namespace folvane {

namespace {

// The position decides the interface's id, which is the index plus 1. Inserting or reordering tags
// would change the meaning of ids that callers already hold, so a new tag belongs at the end.
const char* const kLocaleTags[] = {"de-DE", "en-US", "es-ES", "fr-FR", "it-IT", "ja-JP",
                                   "ko-KR", "pl-PL", "pt-PT", "ru-RU", "zh-CN", "zh-TW"};
constexpr int32_t kLocaleCount = static_cast<int32_t>(sizeof kLocaleTags / sizeof kLocaleTags[0]);

// At most 127 bytes (also inside a UTF-8 sequence) and a NUL; the record is zeroed before.
template <size_t N>
void CopyText(char (&target)[N], const std::string& text)
{
    static_assert(N == 128, "text arrays of the interface hold 128 bytes");
    // One byte is kept for the NUL: a text of 200 bytes copies 127 and puts the NUL at index 127,
    // while a text of 5 puts it at index 5.
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

// A caller's array need not hold a NUL: read up to its end at most.
template <size_t N>
std::string ReadArray(const char (&source)[N])
{
    const void* end = std::memchr(source, '\0', N);
    // Without a NUL all N bytes are taken, so a completely filled array still gives its whole
    // text.
    return std::string(source, end ? static_cast<const char*>(end) - source : N);
}

// Turns a null pointer into an empty string, because building std::string from null is undefined.
std::string ReadText(const char* text)
{
    return text ? std::string(text) : std::string();
}

int32_t Flag(bool value)
{
    return value ? 1 : 0;
}

bool IsSet(int32_t flag)
{
    return flag == 1;
}

FOLVANE_OBJECT_ID_s IdToApi(uint64_t id)
{
    // The low 32 bits hold the object number and the high 32 the generation: 0x10000000C becomes
    // objNum 12, genNum 1.
    return FOLVANE_OBJECT_ID_s{static_cast<int32_t>(id & 0xffffffffu), static_cast<int32_t>(id >> 32)};
}

uint64_t IdFromApi(const FOLVANE_OBJECT_ID_s& id)
{
    // Both halves go through uint32_t first. Widening a negative objNum directly would extend its
    // sign and set all the generation's bits. With objNum 12 and genNum 1 the result is
    // 0x10000000C, the reverse of IdToApi.
    return static_cast<uint32_t>(id.objNum) | (static_cast<uint64_t>(static_cast<uint32_t>(id.genNum)) << 32);
}

// Toward zero, NaN 0, saturating: a caller's float never reaches an undefined conversion.
int32_t TruncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    // INT32_MAX has no exact float, so the test uses 2 to the power 31, the first value that no
    // longer fits. Below it the cast is defined and drops the fraction: 2.9 gives 2 and -2.9 gives
    // -2.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

FOLVANE_RGB_s RgbToApi(const float color[3])
{
    return FOLVANE_RGB_s{color[0], color[1], color[2]};
}

} // namespace

int32_t RoundToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value < -2147483648.0f)
        return INT32_MIN;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. Rounding cannot leave the range
    // again, since the largest float below the upper bound, 2147483520, is already whole.
    return static_cast<int32_t>(std::roundf(value));
}

PdfPageSelection ConvertPageRangeFromApi(const FOLVANE_PAGE_RANGE_s& range)
{
    PdfPageSelection selection;
    selection.all = range.all == 1;
    selection.odd = range.odd == 1;
    selection.even = range.even == 1;
    selection.from = range.from;
    selection.to = range.to;
    // A caller who lists pages means those pages: the range of a zeroed record (0 to 0) would
    // otherwise stand in for the list.
    if (range.pages && range.pageCount > 0 && range.all != 1) {
        // The list is copied, so the caller's array is not needed afterward. Pages {2, 5} give
        // indices {2, 5} with from and to at -1, and the odd and even flags stay as given. When
        // all is 1 the list is ignored.
        selection.indices.assign(range.pages, range.pages + range.pageCount);
        selection.from = -1;
        selection.to = -1;
    }
    return selection;
}

int32_t LocaleToApiId(const std::string& tag)
{
    // Only an exact match counts, with case and region: "en-US" gives 2, while "en" or "en-us"
    // gives 0, the id for no known locale.
    for (int32_t i = 0; i < kLocaleCount; ++i) {
        if (tag == kLocaleTags[i])
            return i + 1;
    }
    return 0;
}

std::string LocaleFromApiId(int32_t id)
{
    // The reverse of LocaleToApiId: 2 gives "en-US", while 0, 13 or a negative id gives an empty
    // string instead of reading outside the table.
    return id >= 1 && id <= kLocaleCount ? kLocaleTags[id - 1] : std::string();
}

FOLVANE_DEVICE_RECT_F_s ConvertRectToApi(const PdfRect& rect)
{
    // Copies the corners as they are. It maps no coordinates, so a caller that needs device space
    // converts with the page first.
    return FOLVANE_DEVICE_RECT_F_s{rect.x0, rect.y0, rect.x1, rect.y1};
}

PdfRect ConvertRectFromApi(const FOLVANE_DEVICE_RECT_F_s& rect)
{
    return PdfRect{rect.x0, rect.y0, rect.x1, rect.y1};
}

FOLVANE_MATRIX_s ConvertMatrixToApi(const PdfMatrix& matrix)
{
    return FOLVANE_MATRIX_s{matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f};
}

PdfMatrix ConvertMatrixFromApi(const FOLVANE_MATRIX_s& matrix)
{
    return PdfMatrix{matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f};
}

void ConvertMatrixToApi(const PdfMatrix& matrix, float out[6])
{
    // The order a, b, c, d, e, f is shared with the array overload of ConvertMatrixFromApi; the
    // two must change together.
    const float values[6] = {matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f};
    std::memcpy(out, values, sizeof values);
}

PdfMatrix ConvertMatrixFromApi(const float values[6])
{
    return PdfMatrix{values[0], values[1], values[2], values[3], values[4], values[5]};
}

void ConvertBoxToApi(const PdfRect& box, float out[4])
{
    // The array holds two corners, x0, y0, x1, y1, not an origin with a width and height.
    const float values[4] = {box.x0, box.y0, box.x1, box.y1};
    std::memcpy(out, values, sizeof values);
}

PdfRect ConvertBoxFromApi(const float values[4])
{
    return PdfRect{values[0], values[1], values[2], values[3]};
}

FOLVANE_RGB_s ConvertColorToApiRgb(const PdfDocument* document, const PdfColor& color)
{
    // A null document only means that the conversion gets a null library context; the color is
    // still converted.
    const PdfColor rgb = FzColorSpace::DeviceToRgb(document ? document->GetLibraryContext() : nullptr, color);
    // A color without three components comes out as black, so the result alone cannot tell no
    // color from black. Where that matters, as for a comment's interior color, the component count
    // is tested separately.
    if (rgb.size() < 3)
        return FOLVANE_RGB_s{0.0f, 0.0f, 0.0f};
    return FOLVANE_RGB_s{rgb[0], rgb[1], rgb[2]};
}

PdfColor ConvertRgbFromApi(const FOLVANE_RGB_s& rgb)
{
    return PdfColor(rgb.r, rgb.g, rgb.b);
}

FOLVANE_DATE_TIME_s ConvertDateTimeToApi(const PdfDate& date)
{
    return FOLVANE_DATE_TIME_s{date.GetYear(), date.GetMonth(),  date.GetDay(),
                               date.GetHour(), date.GetMinute(), date.GetSecond()};
}

PdfDate ConvertDateTimeFromApi(const FOLVANE_DATE_TIME_s& date)
{
    return PdfDate(date.year, date.month, date.day, date.hour, date.minute, date.second);
}

FOLVANE_BORDER_s ConvertBorderToApi(const PdfBorderStyle& border)
{
    FOLVANE_BORDER_s out = {};
    out.hRadius = border.horizontalRadius;
    out.vRadius = border.verticalRadius;
    out.width = border.width;
    // Unused slots get -1, which marks the end for ConvertBorderFromApi: dashes {3, 2} become 3, 2
    // and eight times -1. Entries past the tenth are left out.
    for (size_t i = 0; i < 10; ++i)
        out.dash[i] = i < border.dash.size() ? border.dash[i] : -1.0f;
    out.style = border.style;
    out.effect = border.effect;
    out.intensity = border.intensity;
    return out;
}

PdfBorderStyle ConvertBorderFromApi(const FOLVANE_BORDER_s& border)
{
    // Dashes are read up to the first negative slot or the tenth: 3, 2, -1, 4 gives {3, 2}. A 0 is
    // a valid dash and does not end the list, so a zeroed record yields ten dashes of 0; a caller
    // who wants none puts -1 first.
    PdfBorderStyle out;
    out.horizontalRadius = border.hRadius;
    out.verticalRadius = border.vRadius;
    out.width = border.width;
    // NaN is not "0.0 or more" either: it ends the dashes like a negative value.
    for (size_t i = 0; i < 10 && border.dash[i] >= 0.0f; ++i)
        out.dash.push_back(border.dash[i]);
    out.style = border.style;
    out.effect = border.effect;
    out.intensity = border.intensity;
    return out;
}

FOLVANE_TEXT_STYLE_s ConvertTextStyleToApi(const PdfTextStyle& style)
{
    FOLVANE_TEXT_STYLE_s out = {};
    CopyText(out.fontName, style.fontName);
    CopyText(out.fontName2, style.secondFontName);
    // The attribute bytes are copied raw, so both sides must have the same size. The assertion
    // stops the build if either one changes alone.
    static_assert(sizeof out.fontData == sizeof style.fontAttributes, "font attribute bytes");
    std::memcpy(out.fontData, &style.fontAttributes, sizeof out.fontData);
    CopyText(out.fontName3, style.thirdFontName);
    out.fontSize = style.fontSize;
    out.color = RgbToApi(style.color);
    out.bold = Flag(style.bold);
    out.italic = Flag(style.italic);
    out.underline = Flag(style.underline);
    out.strikethrough = Flag(style.strikethrough);
    out.superscript = Flag(style.superscript);
    out.subscript = Flag(style.subscript);
    out.charScale = style.charScale;
    out.charSpacing = style.charSpacing;
    out.alignment = style.alignment;
    out.indent = style.indent;
    out.lineGap = style.lineGap;
    out.paragraphGap = style.paragraphGap;
    return out;
}

PdfTextStyle ConvertTextStyleFromApi(const FOLVANE_TEXT_STYLE_s& style)
{
    // The record's fontData, fontName3 and indent are not read back; these members keep the
    // defaults of PdfTextStyle, so a style sent out and read in again does not carry them.
    PdfTextStyle out;
    out.fontName = ReadArray(style.fontName);
    out.secondFontName = ReadArray(style.fontName2);
    out.fontSize = style.fontSize;
    out.color[0] = style.color.r;
    out.color[1] = style.color.g;
    out.color[2] = style.color.b;
    out.bold = IsSet(style.bold);
    out.italic = IsSet(style.italic);
    out.underline = IsSet(style.underline);
    out.strikethrough = IsSet(style.strikethrough);
    out.superscript = IsSet(style.superscript);
    out.subscript = IsSet(style.subscript);
    out.charScale = style.charScale;
    out.charSpacing = style.charSpacing;
    out.alignment = style.alignment;
    out.lineGap = style.lineGap;
    out.paragraphGap = style.paragraphGap;
    return out;
}

FOLVANE_TEXT_CURSOR_s ConvertTextCursorToApi(const PdfAnnotPage& page, const PdfTextCursor& cursor)
{
    FOLVANE_TEXT_CURSOR_s out = {};
    out.blockIndex = cursor.blockIndex;
    // Mapped to device space first, so that x0 and x1 below are edges as the caller sees them.
    // After a character the caret stands at the right edge, x1.
    const PdfRect caret = page.RotatedToDeviceRect(cursor.caretRect);
    // -2: the caret stands before the first character of its line.
    const float x = cursor.caret.character == -2 ? caret.x0 : caret.x1;
    out.caretTop = FOLVANE_POINT_s{x, caret.y0};
    out.caretBottom = FOLVANE_POINT_s{x, caret.y1};
    out.style = ConvertTextStyleToApi(cursor.style);
    // Derived from the same rectangles that the selection's line count is taken from, so the flag
    // is 1 exactly when that count is above 0.
    out.hasSelection = Flag(!cursor.selectionRects.empty());
    return out;
}

std::vector<uint32_t> ConvertCodePointsFromApi(const int32_t* text, uint32_t count)
{
    std::vector<uint32_t> out;
    if (!text)
        return out;
    // Reserves for the case that all values are kept, so the loop does not reallocate.
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Values outside the range are skipped, not replaced, so the result can be shorter than
        // count. Zero and surrogates do pass; a caller that must refuse them has to check
        // beforehand.
        if (text[i] >= 0 && text[i] <= 0x10FFFF)
            out.push_back(static_cast<uint32_t>(text[i]));
    }
    return out;
}

std::vector<std::vector<uint32_t>> ConvertTextLinesFromApi(const int32_t* text, uint32_t count)
{
    std::vector<std::vector<uint32_t>> lines;
    std::vector<uint32_t> line;
    for (uint32_t u : ConvertCodePointsFromApi(text, count)) {
        // Only 10 splits; 13 stays in the line as an ordinary code point. {65, 10, 66} gives {65}
        // and {66}, {65, 10} gives just {65}, and {10, 10} gives two empty lines.
        if (u == 10) {
            lines.push_back(std::move(line));
            // A vector that was moved from has an unspecified content, so it is cleared before the
            // next line is gathered in it.
            line.clear();
        } else {
            line.push_back(u);
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

FOLVANE_COMMENT_INFO_s ConvertCommentInfoToApi(const PdfDocument* document, const PdfAnnotPage& page,
                                               const PdfPageComment::Data& data)
{
    // The text pointers contents, userName, subject, uniqueName and filePath, and the point lists,
    // are not filled here and stay null; a caller of this function must supply them separately if
    // they are wanted.
    FOLVANE_COMMENT_INFO_s out = {};
    out.kind = data.subtype;
    out.id = IdToApi(data.id);
    out.pageId = IdToApi(page.GetObjectId());
    out.rect = ConvertRectToApi(page.RotatedToDeviceRect(data.rect));
    out.innerRect = ConvertRectToApi(page.RotatedToDeviceRect(data.innerRect));
    out.border = ConvertBorderToApi(data.border);
    out.color = ConvertColorToApiRgb(document, data.color);
    // Converted here instead of through ConvertColorToApiRgb, since that would turn a missing
    // color into black. The component count decides whether hasInteriorColor is set.
    const PdfColor interior =
        FzColorSpace::DeviceToRgb(document ? document->GetLibraryContext() : nullptr, data.interiorColor);
    if (interior.size() >= 3) {
        out.hasInteriorColor = 1;
        out.interiorColor = FOLVANE_RGB_s{interior[0], interior[1], interior[2]};
    }
    out.opacity = data.opacity;
    out.creationDate = ConvertDateTimeToApi(data.creationDate);
    out.modDate = ConvertDateTimeToApi(data.modDate);
    out.reserved[0] = data.reserved[0];
    out.reserved[1] = data.reserved[1];
    out.attachmentId = FOLVANE_OBJECT_ID_s{data.fileSpecObjectNumber, data.fileSpecGeneration};
    out.stampWidth = data.stamp.width;
    out.stampHeight = data.stamp.height;
    out.imageId = IdToApi(data.stamp.imageObjectId);
    out.lineEndingStart = data.lineEndingStart;
    out.lineEndingEnd = data.lineEndingEnd;
    out.leaderLength = data.leaderLineLength;
    out.leaderExtension = data.leaderLineExtension;
    out.showCaption = Flag(data.caption);
    out.captionPosition = data.captionPosition;
    out.captionOffset[0] = data.captionOffset[0];
    out.captionOffset[1] = data.captionOffset[1];
    // The array holds floats only, so the two units are cast into slots 0 and 2, with their values
    // in slots 1 and 3. ConvertCommentInfoFromApi reads the same slots back.
    out.measureScale[0] = static_cast<float>(data.measure.documentUnit);
    out.measureScale[1] = data.measure.documentValue;
    out.measureScale[2] = static_cast<float>(data.measure.realUnit);
    out.measureScale[3] = data.measure.realValue;
    out.iconIndex = data.icon;
    // Without a Name the viewer still draws the default icon of the kind.
    if (data.icon == -1 && data.subtype == PdfPageComment::kText)
        out.iconIndex = 0;
    else if (data.icon == -1 && data.subtype == PdfPageComment::kFileAttachment)
        out.iconIndex = 1;
    out.localeId = LocaleToApiId(data.stamp.language);
    CopyText(out.textStyle.fontName, data.fontName);
    out.textStyle.fontSize = data.fontSize;
    out.textStyle.color = ConvertColorToApiRgb(document, data.fontColor);
    out.textStyle.bold = Flag(data.bold);
    out.textStyle.italic = Flag(data.italic);
    out.textStyle.underline = Flag(data.underline);
    out.textStyle.strikethrough = Flag(data.strikethrough);
    out.textStyle.superscript = Flag(data.superscript);
    out.textStyle.subscript = Flag(data.subscript);
    // Only the first two points fit the record. With fewer than two, both stay at zero instead of
    // one being set alone.
    if (data.points.size() >= 2) {
        const PdfPoint start = page.RotatedToDevicePoint(data.points[0]);
        const PdfPoint end = page.RotatedToDevicePoint(data.points[1]);
        out.startPoint = FOLVANE_POINT_s{start.x, start.y};
        out.endPoint = FOLVANE_POINT_s{end.x, end.y};
    }
    return out;
}

namespace {

std::vector<PdfPoint> PointsFromApi(const PdfAnnotPage& page, const FOLVANE_POINT_LIST_s& list)
{
    std::vector<PdfPoint> points;
    if (!list.points || list.count <= 0)
        return points;
    // Each point is mapped to the page's rotated space and keeps its place in the list.
    for (int32_t i = 0; i < list.count; ++i)
        points.push_back(page.DeviceToRotatedPoint(PdfPoint{list.points[i].x, list.points[i].y}));
    return points;
}

} // namespace

PdfPageComment::Data ConvertCommentInfoFromApi(const PdfDocument* document, const PdfAnnotPage& page,
                                               const FOLVANE_COMMENT_INFO_s& info)
{
    PdfPageComment::Data data;
    data.subtype = info.kind;
    // A number of 0 or less marks a new comment.
    data.id = info.id.objNum > 0 ? IdFromApi(info.id) : 0;
    // Taken from the page passed in, not from info.pageId, so the comment belongs to the page
    // whose mapping is used for its coordinates.
    data.pageId = page.GetObjectId();
    data.rect = page.DeviceToRotatedRect(ConvertRectFromApi(info.rect));
    data.innerRect = page.DeviceToRotatedRect(ConvertRectFromApi(info.innerRect));
    data.border = ConvertBorderFromApi(info.border);
    data.color = ConvertRgbFromApi(info.color);
    // Without the flag the interior color keeps its default, whatever the record's RGB fields
    // hold.
    if (IsSet(info.hasInteriorColor))
        data.interiorColor = ConvertRgbFromApi(info.interiorColor);
    data.opacity = info.opacity;
    data.creationDate = ConvertDateTimeFromApi(info.creationDate);
    data.modDate = ConvertDateTimeFromApi(info.modDate);
    data.reserved[0] = info.reserved[0];
    data.reserved[1] = info.reserved[1];
    data.fileSpecObjectNumber = info.attachmentId.objNum;
    data.fileSpecGeneration = info.attachmentId.genNum;
    data.icon = info.iconIndex;
    data.stamp.width = info.stampWidth;
    data.stamp.height = info.stampHeight;
    data.stamp.imageObjectId = IdFromApi(info.imageId);
    data.stamp.language = LocaleFromApiId(info.localeId);
    data.fontName = ReadArray(info.textStyle.fontName);
    // The stamp shares the text style's font at first; CommentRecordFromApi replaces it when
    // extended data is given.
    data.stamp.fontName = data.fontName;
    data.fontSize = info.textStyle.fontSize;
    data.fontColor = ConvertRgbFromApi(info.textStyle.color);
    data.bold = IsSet(info.textStyle.bold);
    data.italic = IsSet(info.textStyle.italic);
    data.underline = IsSet(info.textStyle.underline);
    data.strikethrough = IsSet(info.textStyle.strikethrough);
    data.superscript = IsSet(info.textStyle.superscript);
    data.subscript = IsSet(info.textStyle.subscript);
    data.lineEndingStart = info.lineEndingStart;
    data.lineEndingEnd = info.lineEndingEnd;
    data.leaderLineLength = info.leaderLength;
    data.leaderLineExtension = info.leaderExtension;
    data.caption = IsSet(info.showCaption);
    data.captionPosition = info.captionPosition;
    data.captionOffset[0] = info.captionOffset[0];
    data.captionOffset[1] = info.captionOffset[1];
    // Units come as floats and are cut toward zero, so 2.9 gives 2; NaN gives 0.
    data.measure.documentUnit = TruncateToInt(info.measureScale[0]);
    data.measure.documentValue = info.measureScale[1];
    data.measure.realUnit = TruncateToInt(info.measureScale[2]);
    data.measure.realValue = info.measureScale[3];
    // The geometry has three sources. Without point lists the start and end points are used,
    // whatever the kind. Ink takes every list as an entry of its own, so three lists give three
    // entries. Other kinds take the first list alone and ignore any further ones.
    if (!info.pointLists || info.pointListCount <= 0) {
        const PdfPoint start = page.DeviceToRotatedPoint(PdfPoint{info.startPoint.x, info.startPoint.y});
        const PdfPoint end = page.DeviceToRotatedPoint(PdfPoint{info.endPoint.x, info.endPoint.y});
        data.points = {start, end};
    } else if (info.kind == PdfPageComment::kInk) {
        for (int32_t i = 0; i < info.pointListCount; ++i)
            data.ink.push_back(PointsFromApi(page, info.pointLists[i]));
    } else {
        data.points = PointsFromApi(page, info.pointLists[0]);
    }
    data.contents = ReadText(info.contents);
    data.author = ReadText(info.userName);
    data.subject = ReadText(info.subject);
    data.uniqueName = ReadText(info.uniqueName);
    data.filePath = ReadText(info.filePath);
    // The path comes from the local caller here, so it may be read.
    if (info.kind == PdfPageComment::kStamp && !data.filePath.empty() && document) {
        // A stamp's image is optional: if the file gives no bitmap, or the bitmap does not load
        // into the document, the stamp image keeps its default and the rest of the record is still
        // returned.
        PdfBitmapRef bitmap = PdfBitmapRef::Adopt(PdfImageService::Instance().LoadBitmapFromFile(data.filePath.c_str()));
        if (bitmap) {
            PdfImage image;
            if (image.LoadBitmap(document->GetLibraryDocument(), *bitmap))
                data.stamp.image = std::move(image);
        }
    }
    return data;
}

FOLVANE_COMMENT_REPLY_INFO_s ConvertCommentReplyInfoToApi(const PdfPageComment::ReplyData& data)
{
    FOLVANE_COMMENT_REPLY_INFO_s out = {};
    // The reply's own id and its root are kept as separate numbers, while its parent is one packed
    // 64-bit id, hence the two ways of building them. The text pointers contents and userName stay
    // null.
    out.id = FOLVANE_OBJECT_ID_s{data.objectNumber, data.generation};
    out.parentId = IdToApi(data.inReplyTo);
    out.rootId = FOLVANE_OBJECT_ID_s{data.commentObjectNumber, data.commentGeneration};
    out.creationDate = ConvertDateTimeToApi(data.creationDate);
    out.modDate = ConvertDateTimeToApi(data.modDate);
    out.stateModel = data.stateModel;
    out.state = data.state;
    return out;
}

PdfPageComment::ReplyData ConvertCommentReplyFromApi(const FOLVANE_COMMENT_REPLY_INFO_s& info)
{
    PdfPageComment::ReplyData data;
    data.objectNumber = info.id.objNum;
    data.generation = info.id.genNum;
    // Packed again in the layout of IdToApi, so a parent id that was sent out comes back
    // unchanged.
    data.inReplyTo = IdFromApi(info.parentId);
    data.commentObjectNumber = info.rootId.objNum;
    data.commentGeneration = info.rootId.genNum;
    data.creationDate = ConvertDateTimeFromApi(info.creationDate);
    data.modDate = ConvertDateTimeFromApi(info.modDate);
    data.stateModel = info.stateModel;
    data.state = info.state;
    data.contents = ReadText(info.contents);
    data.author = ReadText(info.userName);
    return data;
}

FOLVANE_FIELD_INFO_s ConvertFieldDataToApi(const PdfAnnotPage& page, const PdfPageField::Data& data)
{
    // The field's name is not set here, so the record's pointer stays null.
    FOLVANE_FIELD_INFO_s out = {};
    out.id = IdToApi(data.fieldId);
    out.kind = data.kind;
    out.readOnly = Flag(data.readOnly);
    out.required = Flag(data.required);
    out.noExport = Flag(data.noExport);
    out.widgetId = IdToApi(data.widgetId);
    out.pageId = IdToApi(data.pageId);
    out.rect = ConvertRectToApi(page.RotatedToDeviceRect(data.rect));
    return out;
}

PdfPageField::Data ConvertFieldInfoFromApi(const PdfAnnotPage& page, const FOLVANE_FIELD_INFO_s& info)
{
    PdfPageField::Data data;
    data.fieldId = IdFromApi(info.id);
    data.kind = info.kind;
    data.readOnly = IsSet(info.readOnly);
    data.required = IsSet(info.required);
    data.noExport = IsSet(info.noExport);
    data.widgetId = IdFromApi(info.widgetId);
    data.pageId = IdFromApi(info.pageId);
    data.rect = page.DeviceToRotatedRect(ConvertRectFromApi(info.rect));
    // Assigning a null pointer to the string would be undefined, so a missing name leaves the
    // default.
    if (info.name)
        data.name = info.name;
    return data;
}

PdfFieldInfo ConvertSignAppearanceFromApi(const FOLVANE_FIELD_SIGN_INFO_s& info)
{
    PdfFieldInfo out;
    out.fieldObjectNumber = info.fieldId.objNum;
    out.fieldGeneration = info.fieldId.genNum;
    out.language = LocaleFromApiId(info.localeId);
    out.fontName = ReadArray(info.fontName);
    out.visible = IsSet(info.visible);
    // The order of these pointers is the order of the record's texts: slot 0 is the name, slot 3
    // the reason, slot 9 the country. Moving an entry would silently put a caller's text into
    // another field.
    std::string* const texts[10] = {&out.name,       &out.contactInfo,  &out.location,
                                    &out.reason,     &out.date,         &out.commonName,
                                    &out.organization, &out.organizationalUnit, &out.email,
                                    &out.country};
    for (size_t i = 0; i < 10; ++i)
        *texts[i] = ReadText(info.texts[i]);
    return out;
}

namespace {

// The four outputs share one type, so swapped arguments would compile unnoticed. The order is
// start, end, even, odd, the same as in PageRangeFromApi.
void PageRangeToApi(const PdfSettingsPageRange& range, int32_t& start, int32_t& end, int32_t& even, int32_t& odd)
{
    start = range.start;
    end = range.end;
    even = Flag(range.even);
    odd = Flag(range.odd);
}

PdfSettingsPageRange PageRangeFromApi(int32_t start, int32_t end, int32_t even, int32_t odd)
{
    PdfSettingsPageRange range;
    range.start = start;
    range.end = end;
    range.even = IsSet(even);
    range.odd = IsSet(odd);
    return range;
}

// The records keep the alignment fields in one order: vertAlign, horizAlign, vertValue,
// horizValue, unit.
template <typename Record>
void AlignmentToApi(const PdfSettingsAlignment& alignment, Record& out)
{
    out.vertAlign = alignment.vertAlign;
    out.horizAlign = alignment.horizAlign;
    out.vertValue = alignment.vertValue;
    out.horizValue = alignment.horizValue;
    out.unit = alignment.unit;
}

// Works for any record that has these five field names; the background and watermark records both
// use it.
template <typename Record>
PdfSettingsAlignment AlignmentFromApi(const Record& info)
{
    PdfSettingsAlignment alignment;
    alignment.vertAlign = info.vertAlign;
    alignment.horizAlign = info.horizAlign;
    alignment.vertValue = info.vertValue;
    alignment.horizValue = info.horizValue;
    alignment.unit = info.unit;
    return alignment;
}

// Only the font name, size, bold, italic and underline of a decoration's text style are used.
void FontToApi(const PdfSettingsFont& font, FOLVANE_TEXT_STYLE_s& out)
{
    // The style's color is not written here. The header, footer and watermark records carry theirs
    // in separate red, green and blue fields.
    CopyText(out.fontName, font.name);
    out.fontSize = font.size;
    out.bold = Flag(font.bold);
    out.italic = Flag(font.italic);
    out.underline = Flag(font.underline);
}

PdfSettingsFont FontFromApi(const FOLVANE_TEXT_STYLE_s& style)
{
    // Reads just what FontToApi writes; anything else the caller puts into the style has no
    // effect.
    PdfSettingsFont font;
    font.name = ReadArray(style.fontName);
    font.size = style.fontSize;
    font.bold = IsSet(style.bold);
    font.italic = IsSet(style.italic);
    font.underline = IsSet(style.underline);
    return font;
}

// Backgrounds and watermarks end alike: the date, the new-image flag and their three XObjects.
template <typename Data, typename Record>
void PlacedImageToApi(const Data& data, Record& out)
{
    out.lastModified = ConvertDateTimeToApi(data.lastModified);
    out.imageChanged = Flag(data.imageChanged);
    out.imageObjectId = IdToApi(data.imageObjectId);
    out.documentImageObjectId = IdToApi(data.documentImageObjectId);
    out.formObjectId = IdToApi(data.formObjectId);
}

// The parameters always run from source to target, so the record comes first here and second in
// PlacedImageToApi.
template <typename Record, typename Data>
void PlacedImageFromApi(const Record& info, Data& data)
{
    data.lastModified = ConvertDateTimeFromApi(info.lastModified);
    data.imageChanged = IsSet(info.imageChanged);
    data.imageObjectId = IdFromApi(info.imageObjectId);
    data.documentImageObjectId = IdFromApi(info.documentImageObjectId);
    data.formObjectId = IdFromApi(info.formObjectId);
}

} // namespace

FOLVANE_BACKGROUND_INFO_s ConvertBackgroundInfoToApi(const PdfBackgroundSettingsData& data)
{
    // Zeroed first because the helpers below each fill only their own group of fields.
    FOLVANE_BACKGROUND_INFO_s out = {};
    out.sourceType = data.sourceType;
    out.red = data.red;
    out.green = data.green;
    out.blue = data.blue;
    out.rotation = data.rotation;
    out.opacity = data.opacity;
    out.relativeScale = data.relativeScale;
    AlignmentToApi(data.alignment, out);
    PageRangeToApi(data.pageRange, out.pageStart, out.pageEnd, out.evenPages, out.oddPages);
    PlacedImageToApi(data, out);
    return out;
}

PdfBackgroundSettingsData ConvertBackgroundSettingsFromApi(const FOLVANE_BACKGROUND_INFO_s& info)
{
    PdfBackgroundSettingsData data;
    data.sourceType = info.sourceType;
    data.red = info.red;
    data.green = info.green;
    data.blue = info.blue;
    data.rotation = info.rotation;
    data.opacity = info.opacity;
    data.relativeScale = info.relativeScale;
    data.alignment = AlignmentFromApi(info);
    data.pageRange = PageRangeFromApi(info.pageStart, info.pageEnd, info.evenPages, info.oddPages);
    PlacedImageFromApi(info, data);
    return data;
}

FOLVANE_HEADER_FOOTER_INFO_s ConvertHeaderFooterInfoToApi(const PdfHeaderFooterSettingsData& data)
{
    FOLVANE_HEADER_FOOTER_INFO_s out = {};
    FontToApi(data.font, out.textStyle);
    out.red = data.color[0];
    out.green = data.color[1];
    out.blue = data.color[2];
    // The margin slots run left, bottom, right, top. ConvertHeaderFooterSettingsFromApi uses the
    // same order, and all four are plain numbers, so a mismatch would not show at build time.
    out.margins[0] = data.marginLeft;
    out.margins[1] = data.marginBottom;
    out.margins[2] = data.marginRight;
    out.margins[3] = data.marginTop;
    out.pageNumberOffset = data.pageNumberOffset;
    PageRangeToApi(data.pageRange, out.pageStart, out.pageEnd, out.evenPages, out.oddPages);
    out.numberFormat = data.pageNumberFormat;
    out.dateFormat = data.dateFormat;
    out.lastModified = ConvertDateTimeToApi(data.lastModified);
    // A locale outside the table becomes 0 and then reads back as an empty string, so such a tag
    // does not survive the way out and in again.
    out.localeId = LocaleToApiId(data.locale);
    return out;
}

PdfHeaderFooterSettingsData ConvertHeaderFooterSettingsFromApi(const FOLVANE_HEADER_FOOTER_INFO_s& info)
{
    PdfHeaderFooterSettingsData data;
    data.font = FontFromApi(info.textStyle);
    data.color[0] = info.red;
    data.color[1] = info.green;
    data.color[2] = info.blue;
    data.marginLeft = info.margins[0];
    data.marginBottom = info.margins[1];
    data.marginRight = info.margins[2];
    data.marginTop = info.margins[3];
    data.pageNumberOffset = info.pageNumberOffset;
    data.pageRange = PageRangeFromApi(info.pageStart, info.pageEnd, info.evenPages, info.oddPages);
    data.pageNumberFormat = info.numberFormat;
    data.dateFormat = info.dateFormat;
    data.lastModified = ConvertDateTimeFromApi(info.lastModified);
    data.locale = LocaleFromApiId(info.localeId);
    return data;
}

FOLVANE_WATERMARK_INFO_s ConvertWatermarkInfoToApi(const PdfWatermarkSettingsData& data)
{
    FOLVANE_WATERMARK_INFO_s out = {};
    out.sourceType = data.sourceType;
    FontToApi(data.font, out.textStyle);
    out.red = data.red;
    out.green = data.green;
    out.blue = data.blue;
    // The settings keep whole degrees while the record has a float, so this direction widens.
    out.rotation = static_cast<float>(data.rotation);
    out.opacity = data.opacity;
    out.relativeScale = data.relativeScale;
    out.lines = data.lines;
    out.onTop = Flag(data.onTop);
    AlignmentToApi(data.alignment, out);
    PageRangeToApi(data.pageRange, out.pageStart, out.pageEnd, out.evenPages, out.oddPages);
    PlacedImageToApi(data, out);
    return out;
}

PdfWatermarkSettingsData ConvertWatermarkSettingsFromApi(const FOLVANE_WATERMARK_INFO_s& info)
{
    PdfWatermarkSettingsData data;
    data.sourceType = info.sourceType;
    data.font = FontFromApi(info.textStyle);
    data.red = info.red;
    data.green = info.green;
    data.blue = info.blue;
    // The fraction is dropped, not rounded: 45.9 gives 45. TruncateToInt also covers NaN and
    // values too large for the cast.
    data.rotation = TruncateToInt(info.rotation);
    data.opacity = info.opacity;
    data.relativeScale = info.relativeScale;
    data.lines = info.lines;
    data.onTop = IsSet(info.onTop);
    data.alignment = AlignmentFromApi(info);
    data.pageRange = PageRangeFromApi(info.pageStart, info.pageEnd, info.evenPages, info.oddPages);
    PlacedImageFromApi(info, data);
    return data;
}

PdfPageComment::Data CommentRecordFromApi(const PdfDocument* document, const PdfAnnotPage& page,
                                          const FOLVANE_COMMENT_INFO_s& info,
                                          const FOLVANE_COMMENT_EXTEND_DATA_s* extend)
{
    // The basic conversion copies the texts byte for byte; the four assignments below then
    // overwrite them with repaired versions, so their order after this call matters.
    PdfPageComment::Data data = ConvertCommentInfoFromApi(document, page, info);
    // Texts go into text strings and rich-text XML: no raw byte of malformed input may. The
    // file path stays as given, since it names a local file.
    data.contents = WellFormedUtf8FromApi(info.contents);
    data.author = WellFormedUtf8FromApi(info.userName);
    data.subject = WellFormedUtf8FromApi(info.subject);
    data.uniqueName = WellFormedUtf8FromApi(info.uniqueName);
    if (!extend)
        return data;
    data.popupRect = page.DeviceToRotatedRect(ConvertRectFromApi(extend->popupRect));
    data.mode = extend->mode;
    // With extended data its font name wins even when it is null: the stamp font then becomes
    // empty and no longer follows the text style.
    data.stamp.fontName = extend->fontName ? extend->fontName : "";
    // The two strings form a pair with a fixed order, default style at index 0 and rich contents
    // at index 1. If either is missing, neither is added, so richText never holds just one.
    if (extend->defaultStyle && extend->richContents) {
        data.richText.push_back(extend->defaultStyle);
        data.richText.push_back(extend->richContents);
    }
    return data;
}

bool CommentBelongsToAnotherPage(const PdfDocument* document, const PdfAnnotPage& page,
                                 const PdfPageComment::Data& data)
{
    const int32_t number = static_cast<int32_t>(static_cast<uint32_t>(data.id & 0xffffffffu));
    // An object number below 1 marks a new comment, which has no page yet, so it cannot belong to
    // another one.
    if (number < 1 || !document)
        return false;
    const FzObject annot = FzObject::LoadObject(document->GetLibraryDocument(), number, static_cast<int>(data.id >> 32));
    // The annotation's P entry refers to its page. If it gives no object number above 0 the owner
    // is unknown and the answer is false; only a different known page counts. Generations are not
    // compared.
    const int owner = annot.DictGet("P").GetObjectNumber();
    return owner > 0 && owner != static_cast<int32_t>(static_cast<uint32_t>(page.GetObjectId() & 0xffffffffu));
}

void WriteAddedCommentToApi(const PdfAnnotPage& page, const PdfPageComment::Data& data, FOLVANE_COMMENT_INFO_s& info)
{
    // Writes back only what adding a comment may have settled: its id, its rectangle and its
    // attachment. The rest of the caller's record stays as it was passed in.
    info.id = IdToApi(data.id);
    info.rect = ConvertRectToApi(page.RotatedToDeviceRect(data.rect));
    info.attachmentId = FOLVANE_OBJECT_ID_s{data.fileSpecObjectNumber, data.fileSpecGeneration};
}

uint32_t CopyBytesToApi(const char* data, size_t length, char* buffer, uint32_t size)
{
    // A length that does not fit the return type gives 0 instead of a truncated number that could
    // pass for a real one.
    if (length > UINT32_MAX)
        return 0;
    const auto n = static_cast<uint32_t>(length);
    // The data is copied whole or not at all: 5 bytes into a buffer of 4 return 5 and leave it
    // untouched, so a call with a null buffer asks for the size needed.
    if (buffer && n > 0 && size >= n)
        std::memcpy(buffer, data, n);
    return n;
}

uint32_t CopyTextToApi(const std::string& text, char* buffer, uint32_t size)
{
    // The count is in bytes and no NUL is added; a caller who wants a terminated string reserves
    // one byte more and sets it.
    return CopyBytesToApi(text.data(), text.size(), buffer, size);
}

std::string WellFormedUtf8FromApi(const char* text)
{
    if (!text)
        return std::string();
    // Decodes the text to code points and encodes them afresh, so the output consists only of
    // sequences this loop has written.
    PdfString value{std::string(text)};
    std::string out;
    char bytes[4];
    for (int codePoint : value.GetCodePoints()) {
        auto u = static_cast<uint32_t>(codePoint);
        // Surrogates and values past the Unicode range become the replacement character U+FFFD. A
        // negative code point is covered as well, since the cast to unsigned makes it larger than
        // 0x10FFFF.
        if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
            u = 0xFFFD;
        out.append(bytes, static_cast<size_t>(EncodeUtf8CodePoint(bytes, u)));
    }
    return out;
}

int32_t RefreshCommentAfterUndo(PdfDocument* document, int32_t pageObjectNumber, int32_t commentObjectNumber)
{
    if (!document)
        return 0;
    // A loaded page is preferred, so the refresh happens on the object already in use and no
    // second one is made for the same page.
    if (PdfPage* loaded = document->GetLoadedPageById(pageObjectNumber)) {
        loaded->GetAnnotManager()->RefreshCommentAppearance(commentObjectNumber);
        return 1;
    }
    // A page that is no longer in the document gives a negative index, and there is nothing to
    // refresh.
    const int index = document->GetPageIndexById(pageObjectNumber);
    if (index < 0)
        return 0;
    // The temporary page is owned here and deleted on return. A result of 1 means the refresh was
    // run, not that the comment was found.
    std::unique_ptr<PdfAnnotPage> page(document->CreateTempAnnotPage(index));
    if (!page)
        return 0;
    page->GetAnnotManager()->RefreshCommentAppearance(commentObjectNumber);
    return 1;
}

} // namespace folvane
