#pragma once

#include <vector>

#include <cstdint>
#include <string>

#include "FolvaneRecords.h"
#include "api/FolvaneBitmapFormat.h"
#include "decoration/PdfBackgroundSettingsData.h"
#include "decoration/PdfHeaderFooterSettingsData.h"
#include "decoration/PdfWatermarkSettingsData.h"
#include "annot/PdfBorderStyle.h"
#include "annot/PdfFieldInfo.h"
#include "document/PdfPageSelection.h"
#include "types/PdfDate.h"
#include "annot/PdfPageComment.h"
#include "annot/PdfPageField.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextStyle.h"
#include "types/PdfColor.h"
#include "types/PdfMatrix.h"
#include "types/PdfRect.h"

struct FOLVANE_COMMENT_EXTEND_DATA_s;

namespace folvane {

class PdfAnnotPage;
class PdfDocument;

// Converters between the interface records and the engine's values. A converter to the
// interface writes every field of its record (what it does not set is 0); text arrays get at
// most 127 bytes and a NUL; flags are read as true only when they equal 1 and written as 0/1.
// Coordinates are mapped with the page's rotated/device transforms where a page is taken.

// Half away from zero; NaN gives 0 and values beyond the int32 range saturate.
int32_t RoundToInt(float value);
// Flags count only when they equal 1; the explicit list is taken in order when pages is not
// null and pageCount > 0.
PdfPageSelection ConvertPageRangeFromApi(const FOLVANE_PAGE_RANGE_s& range);

// 1 "de-DE" ... 12 "zh-TW"; tags compare exactly, anything else gives 0 or the empty tag.
int32_t LocaleToApiId(const std::string& tag);
std::string LocaleFromApiId(int32_t id);

// Copied unchanged: the callers map the space.
FOLVANE_DEVICE_RECT_F_s ConvertRectToApi(const PdfRect& rect);
PdfRect ConvertRectFromApi(const FOLVANE_DEVICE_RECT_F_s& rect);
FOLVANE_MATRIX_s ConvertMatrixToApi(const PdfMatrix& matrix);
PdfMatrix ConvertMatrixFromApi(const FOLVANE_MATRIX_s& matrix);
void ConvertMatrixToApi(const PdfMatrix& matrix, float out[6]);
PdfMatrix ConvertMatrixFromApi(const float values[6]);
void ConvertBoxToApi(const PdfRect& box, float out[4]);
PdfRect ConvertBoxFromApi(const float values[4]);

// RGB through the document's colour conversion; 0, 0, 0 when it gives fewer than three values.
FOLVANE_RGB_s ConvertColorToApiRgb(const PdfDocument* document, const PdfColor& color);
PdfColor ConvertRgbFromApi(const FOLVANE_RGB_s& rgb);

FOLVANE_DATE_TIME_s ConvertDateTimeToApi(const PdfDate& date);
// A date text in the local zone's real UTC offset at that time; no field is validated.
PdfDate ConvertDateTimeFromApi(const FOLVANE_DATE_TIME_s& date);

// Ten dash values at most; to the interface the rest of the array is -1.0, from it the dashes
// end at the first negative value.
FOLVANE_BORDER_s ConvertBorderToApi(const PdfBorderStyle& border);
PdfBorderStyle ConvertBorderFromApi(const FOLVANE_BORDER_s& border);

FOLVANE_TEXT_STYLE_s ConvertTextStyleToApi(const PdfTextStyle& style);
PdfTextStyle ConvertTextStyleFromApi(const FOLVANE_TEXT_STYLE_s& style);
FOLVANE_TEXT_CURSOR_s ConvertTextCursorToApi(const PdfAnnotPage& page, const PdfTextCursor& cursor);
// Caller code points without the values that name no character (negative, above U+10FFFF).
std::vector<uint32_t> ConvertCodePointsFromApi(const int32_t* text, uint32_t count);
// Code point 10 ends a line, kept even when empty, and is not stored; a last line is kept only
// when it holds something.
std::vector<std::vector<uint32_t>> ConvertTextLinesFromApi(const int32_t* text, uint32_t count);

FOLVANE_COMMENT_INFO_s ConvertCommentInfoToApi(const PdfDocument* document, const PdfAnnotPage& page,
                                               const PdfPageComment::Data& data);
// The input pointers of the record are read here and not kept. A Stamp's filePath is loaded as
// its image; a file that does not load leaves the record without one.
PdfPageComment::Data ConvertCommentInfoFromApi(const PdfDocument* document, const PdfAnnotPage& page,
                                               const FOLVANE_COMMENT_INFO_s& info);
FOLVANE_COMMENT_REPLY_INFO_s ConvertCommentReplyInfoToApi(const PdfPageComment::ReplyData& data);
PdfPageComment::ReplyData ConvertCommentReplyFromApi(const FOLVANE_COMMENT_REPLY_INFO_s& info);

FOLVANE_FIELD_INFO_s ConvertFieldDataToApi(const PdfAnnotPage& page, const PdfPageField::Data& data);
PdfPageField::Data ConvertFieldInfoFromApi(const PdfAnnotPage& page, const FOLVANE_FIELD_INFO_s& info);
PdfFieldInfo ConvertSignAppearanceFromApi(const FOLVANE_FIELD_SIGN_INFO_s& info);

FOLVANE_BACKGROUND_INFO_s ConvertBackgroundInfoToApi(const PdfBackgroundSettingsData& data);
PdfBackgroundSettingsData ConvertBackgroundSettingsFromApi(const FOLVANE_BACKGROUND_INFO_s& info);
FOLVANE_HEADER_FOOTER_INFO_s ConvertHeaderFooterInfoToApi(const PdfHeaderFooterSettingsData& data);
PdfHeaderFooterSettingsData ConvertHeaderFooterSettingsFromApi(const FOLVANE_HEADER_FOOTER_INFO_s& info);
FOLVANE_WATERMARK_INFO_s ConvertWatermarkInfoToApi(const PdfWatermarkSettingsData& data);
PdfWatermarkSettingsData ConvertWatermarkSettingsFromApi(const FOLVANE_WATERMARK_INFO_s& info);

// The caller's comment record, with its extended data when given (popup, mode, stamp font, rich
// text), in the page's space: the one builder of the single and the list exports.
PdfPageComment::Data CommentRecordFromApi(const PdfDocument* document, const PdfAnnotPage& page,
                                          const FOLVANE_COMMENT_INFO_s& info,
                                          const FOLVANE_COMMENT_EXTEND_DATA_s* extend);
// An add that names an existing annotation puts that one back; one that belongs to another
// page would then be listed on two pages.
bool CommentBelongsToAnotherPage(const PdfDocument* document, const PdfAnnotPage& page,
                                 const PdfPageComment::Data& data);
// What an add tells its caller: the new id, the device rectangle and the file specification id.
void WriteAddedCommentToApi(const PdfAnnotPage& page, const PdfPageComment::Data& data,
                            FOLVANE_COMMENT_INFO_s& info);

// Size first: the byte count of text comes back in every case; the bytes, without a NUL, go
// only into a buffer given and at least that long. A text past 4 GiB gives 0.
uint32_t CopyTextToApi(const std::string& text, char* buffer, uint32_t size);
uint32_t CopyBytesToApi(const char* data, size_t length, char* buffer, uint32_t size);
// Caller text as well-formed UTF-8 (null: empty): a malformed sequence, a surrogate or a value
// past U+10FFFF becomes U+FFFD, so that no raw byte reaches a text string.
std::string WellFormedUtf8FromApi(const char* text);

// Rebuilds the appearance of the comment after an undo or redo, on the loaded page or on a
// temporary one; 0 when the page does not exist.
int32_t RefreshCommentAfterUndo(PdfDocument* document, int32_t pageObjectNumber, int32_t commentObjectNumber);

} // namespace folvane
