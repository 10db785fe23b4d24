#pragma once

#include <cstdint>

namespace folvane {

// Conversions between the names of annotation dictionaries and the engine's codes. Names
// match whole and case-sensitively; a null name, or one outside a table, reads as the table's
// default code. Returned names are static.

// Comment subtype named by an intent (IT): "AreaHighlight" 1, "FreeText" 5, ... ; 0 otherwise.
int32_t CommentSubtypeFromIntent(const char* intent);
// The intent of a comment subtype; "" for subtypes without one (5 included).
const char* CommentSubtypeToIntent(int32_t subtype);

// One row of the comment-type table: the annotation type (PdfAnnot::Type) and intent of a
// comment subtype (0-25); intent null for rows without one.
struct PdfCommentTypeEntry {
    int32_t annotType = 0;
    const char* intent = nullptr;
};
// {0, null} for a subtype without a row.
PdfCommentTypeEntry FindCommentTypeEntry(int32_t subtype);
// The smallest subtype whose row has this type and this intent; 0 when none. A row without an
// intent matches no name, so a null intent gives 0.
int32_t FindCommentSubtype(int32_t annotType, const char* intent);

// Appearance modes of the annotation and of the comment record: 1 and 2 stay, the rest is 0.
int32_t AnnotModeFromCommentMode(int32_t mode);
int32_t CommentModeFromAnnotMode(int32_t mode);

// BS S: 0 "S" (default), 1 "B", 2 "D", 3 "I", 4 "U".
int32_t BorderStyleFromName(const char* name);
const char* BorderStyleToName(int32_t style);
// BE S: 0 "S" (default), 1 "C".
int32_t BorderEffectFromName(const char* name);
const char* BorderEffectToName(int32_t effect);
// RT: 0 "R" (default), 1 "Group".
int32_t ReplyTypeFromName(const char* name);
const char* ReplyTypeToName(int32_t type);
// StateModel: 1 "Marked", 2 "Review", else 0; null for any code but 1 and 2.
int32_t StateModelFromName(const char* name);
const char* StateModelToName(int32_t model);
// State under "Marked": 0 "Unmarked" (default), 1 "Marked".
int32_t MarkedStateFromName(const char* name);
const char* MarkedStateToName(int32_t state);
// State under "Review": 0 "None" (default), 1 "Accepted", 2 "Cancelled", 3 "Completed",
// 4 "Rejected".
int32_t ReviewStateFromName(const char* name);
const char* ReviewStateToName(int32_t state);
// H of a link: 0 "I" (default), 1 "N", 2 "O", 3 "P".
int32_t HighlightModeFromName(const char* name);
const char* HighlightModeToName(int32_t mode);
// LE entries: 0 "None" (default) .. 9 "Square".
int32_t LineEndingFromName(const char* name);
const char* LineEndingToName(int32_t ending);
// CP: 0 "Inline" (default), 1 "Top".
int32_t CaptionPositionFromName(const char* name);
const char* CaptionPositionToName(int32_t position);

// Icon indices from Name; -1 for a null name or one outside the table.
int32_t TextIconFromName(const char* name);
int32_t FileAttachmentIconFromName(const char* name);
int32_t SoundIconFromName(const char* name);
int32_t StampNameToIndex(const char* name);
// The names of those indices; null outside the table.
const char* TextIconToName(int32_t index);
const char* FileAttachmentIconToName(int32_t index);
const char* SoundIconToName(int32_t index);
const char* StampIndexToName(int32_t index);

} // namespace folvane
