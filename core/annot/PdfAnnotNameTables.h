#pragma once

#include <cstdint>

namespace folvane {

// Conversions between the names of annotation dictionaries and the engine's codes. Names
// match whole and case-sensitively; a null name reads as the table's default.

// Comment subtype named by an intent (IT): "AreaHighlight" 1, "FreeText" 5, ... ; 0 otherwise.
int32_t CommentSubtypeFromIntent(const char* intent);
// The intent of a comment subtype; "" for subtypes without one.
const char* CommentSubtypeToIntent(int32_t subtype);

// BS S: 0 "S" (default), 1 "B", 2 "D", 3 "I", 4 "U".
int32_t BorderStyleFromName(const char* name);
const char* BorderStyleToName(int32_t style);
// BE S: 0 "S" (default), 1 "C".
int32_t BorderEffectFromName(const char* name);
// LE entries: 0 "None" (default) .. 9 "Square".
int32_t LineEndingFromName(const char* name);
const char* LineEndingToName(int32_t ending);
// CP: 0 "Inline" (default), 1 "Top".
int32_t CaptionPositionFromName(const char* name);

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
