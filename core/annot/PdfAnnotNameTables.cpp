/*
 * Translates between the names found in annotation dictionaries and small integer codes, in both
 * directions. The position of a name in its table is its code, so one array serves a pair of
 * functions: reading goes through FindOr, writing through NameOr. Border, reply, line-ending and
 * caption names fall back to the entry of code 0, while icon and stamp names fall back to -1 and
 * null. Comment subtypes use a separate table whose row number is the subtype and whose rows hold
 * an annotation type and an intent. The tables are constant, so the functions share no changeable
 * state and need no order of calls.
 */
#include "annot/PdfAnnotNameTables.h"

#include <cstring>

namespace folvane {

namespace {

// Index of the name in the table; -1 for null or a name outside it.
int32_t Find(const char* const* table, int32_t count, const char* name)
{
    // strcmp needs a real string, so an absent name is answered here and reads like an unknown
    // one.
    if (!name)
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        if (std::strcmp(table[i], name) == 0)
            return i;
    }
    return -1;
}

template <int32_t N>
int32_t FindOr(const char* const (&table)[N], const char* name, int32_t fallback)
{
    // When the fallback is itself a valid index, the caller cannot tell an unknown name from the
    // default one: with fallback 0, "S" and "X" both read as border style 0.
    const int32_t i = Find(table, N, name);
    return i < 0 ? fallback : i;
}

template <int32_t N>
const char* NameOr(const char* const (&table)[N], int32_t index, const char* fallback)
{
    // N comes from the array's type, so the bound follows the table when it grows. With the five
    // border styles, index 4 gives "U" and index 5 gives the fallback.
    return index >= 0 && index < N ? table[index] : fallback;
}

// In these tables an entry inserted or moved changes the code of the names behind it; a name added
// at the end leaves the other codes alone.
const char* const kBorderStyles[] = {"S", "B", "D", "I", "U"};
const char* const kBorderEffects[] = {"S", "C"};
const char* const kLineEndings[] = {"None", "Butt", "Circle", "ClosedArrow", "Diamond",
                                    "OpenArrow", "RClosedArrow", "ROpenArrow", "Slash", "Square"};
const char* const kCaptionPositions[] = {"Inline", "Top"};
const char* const kReplyTypes[] = {"R", "Group"};
// Index 0 is no model: no name reads or writes as it.
const char* const kStateModels[] = {"", "Marked", "Review"};
const char* const kMarkedStates[] = {"Unmarked", "Marked"};
const char* const kReviewStates[] = {"None", "Accepted", "Cancelled", "Completed", "Rejected"};
const char* const kHighlightModes[] = {"I", "N", "O", "P"};
const char* const kTextIcons[] = {"Comment", "Help", "Insert", "Key", "NewParagraph",
                                  "Note", "Paragraph", "Check", "Circle", "Cross",
                                  "RightArrow", "RightPointer", "Star", "UpArrow", "UpLeftArrow"};
const char* const kFileAttachmentIcons[] = {"Graph", "Paperclip", "PushPin", "Tag"};
const char* const kSoundIcons[] = {"Mic", "Speaker"};
// Entries 29 to 31 (VYCross, VYCheck, VYBlackCircle) are the range the comment writer sizes as
// symbol stamps, so their positions must agree with its constants.
const char* const kStampNames[] = {
    "Approved", "AsIs", "Confidential", "Departmental", "Draft", "Experimental", "Expired",
    "Final", "ForComment", "ForPublicRelease", "NotApproved", "NotForPublicRelease", "Sold",
    "TopSecret", "Completed", "InformationOnly", "PreliminaryResults", "Void", "Paid",
    "DApproved", "DConfidential", "DReceived", "DReviewed", "DRevised", "SHAccepted",
    "SHInitialHere", "SHRejected", "SHSignHere", "SHWitness", "VYCross", "VYCheck",
    "VYBlackCircle"};

// By comment subtype.
const PdfCommentTypeEntry kCommentTypes[] = {
    {0, nullptr},                    {5, "AreaHighlight"},   {1, nullptr},
    {2, nullptr},                    {3, nullptr},           {4, "FreeText"},
    {4, "FreeTextCallout"},          {4, "FreeTextTypewriter"}, {5, nullptr},
    {6, nullptr},                    {7, nullptr},           {7, "LineArrow"},
    {7, "LineDimension"},            {10, nullptr},          {10, "PolygonCloud"},
    {10, "PolygonDimension"},        {11, nullptr},          {11, "PolyLineDimension"},
    {15, nullptr},                   {18, nullptr},          {19, nullptr},
    {20, nullptr},                   {21, nullptr},          {22, nullptr},
    {23, nullptr},                   {26, nullptr},
};
constexpr int32_t kCommentTypeCount = sizeof kCommentTypes / sizeof kCommentTypes[0];
// The row number is the subtype, so a row added or dropped shifts the meaning of those after it.
// This catches a changed length, but not two rows swapped.
static_assert(kCommentTypeCount == 26, "one row per comment subtype");

} // namespace

PdfCommentTypeEntry FindCommentTypeEntry(int32_t subtype)
{
    // The default entry equals row 0, so a caller cannot tell subtype 0 from one outside the
    // table.
    return subtype >= 0 && subtype < kCommentTypeCount ? kCommentTypes[subtype] : PdfCommentTypeEntry();
}

int32_t FindCommentSubtype(int32_t annotType, const char* intent)
{
    if (!intent)
        return 0;
    for (int32_t i = 0; i < kCommentTypeCount; ++i) {
        const PdfCommentTypeEntry& row = kCommentTypes[i];
        // Type and intent must both match: type 7 with "LineDimension" gives 12, type 10 with the
        // same intent gives 0.
        if (row.annotType == annotType && row.intent && std::strcmp(row.intent, intent) == 0)
            return i;
    }
    return 0;
}

// Other modes, negative ones included, collapse to 0: 2 stays 2, 3 becomes 0.
int32_t AnnotModeFromCommentMode(int32_t mode) { return mode == 1 || mode == 2 ? mode : 0; }
int32_t CommentModeFromAnnotMode(int32_t mode) { return mode == 1 || mode == 2 ? mode : 0; }

int32_t CommentSubtypeFromIntent(const char* intent)
{
    if (!intent)
        return 0;
    for (int32_t i = 0; i < kCommentTypeCount; ++i) {
        // The annotation type is not looked at. No intent stands in two rows, so the first match
        // is the sole one: "PolygonCloud" gives 14.
        if (kCommentTypes[i].intent && std::strcmp(kCommentTypes[i].intent, intent) == 0)
            return i;
    }
    return 0;
}

const char* CommentSubtypeToIntent(int32_t subtype)
{
    // A plain free text is written without IT.
    const char* intent = subtype == 5 ? nullptr : FindCommentTypeEntry(subtype).intent;
    // A row's null becomes "", so the result can be used as a string without a test.
    return intent ? intent : "";
}

int32_t BorderStyleFromName(const char* name) { return FindOr(kBorderStyles, name, 0); }
const char* BorderStyleToName(int32_t style) { return NameOr(kBorderStyles, style, "S"); }
int32_t BorderEffectFromName(const char* name) { return FindOr(kBorderEffects, name, 0); }
const char* BorderEffectToName(int32_t effect) { return NameOr(kBorderEffects, effect, "S"); }
int32_t ReplyTypeFromName(const char* name) { return FindOr(kReplyTypes, name, 0); }
const char* ReplyTypeToName(int32_t type) { return NameOr(kReplyTypes, type, "R"); }

int32_t StateModelFromName(const char* name)
{
    // The empty slot 0 must not match an empty name.
    const int32_t model = FindOr(kStateModels, name, 0);
    return model == 1 || model == 2 ? model : 0;
}

// Gives null instead of a default name, because code 0 means that there is no model to write.
const char* StateModelToName(int32_t model) { return model == 1 || model == 2 ? kStateModels[model] : nullptr; }
int32_t MarkedStateFromName(const char* name) { return FindOr(kMarkedStates, name, 0); }
const char* MarkedStateToName(int32_t state) { return NameOr(kMarkedStates, state, "Unmarked"); }
int32_t ReviewStateFromName(const char* name) { return FindOr(kReviewStates, name, 0); }
const char* ReviewStateToName(int32_t state) { return NameOr(kReviewStates, state, "None"); }
int32_t HighlightModeFromName(const char* name) { return FindOr(kHighlightModes, name, 0); }
const char* HighlightModeToName(int32_t mode) { return NameOr(kHighlightModes, mode, "I"); }
int32_t LineEndingFromName(const char* name) { return FindOr(kLineEndings, name, 0); }
const char* LineEndingToName(int32_t ending) { return NameOr(kLineEndings, ending, "None"); }
int32_t CaptionPositionFromName(const char* name) { return FindOr(kCaptionPositions, name, 0); }
const char* CaptionPositionToName(int32_t position) { return NameOr(kCaptionPositions, position, "Inline"); }

// Index 0 is a real icon here, so an unknown name needs a code of its own: "Comment" reads as 0
// and "Foo" as -1.
int32_t TextIconFromName(const char* name) { return FindOr(kTextIcons, name, -1); }
int32_t FileAttachmentIconFromName(const char* name) { return FindOr(kFileAttachmentIcons, name, -1); }
int32_t SoundIconFromName(const char* name) { return FindOr(kSoundIcons, name, -1); }
int32_t StampNameToIndex(const char* name) { return FindOr(kStampNames, name, -1); }
// Null tells the caller that there is no name to write; the comment writer then leaves the
// annotation's icon name alone.
const char* TextIconToName(int32_t index) { return NameOr(kTextIcons, index, nullptr); }
const char* FileAttachmentIconToName(int32_t index) { return NameOr(kFileAttachmentIcons, index, nullptr); }
const char* SoundIconToName(int32_t index) { return NameOr(kSoundIcons, index, nullptr); }
const char* StampIndexToName(int32_t index) { return NameOr(kStampNames, index, nullptr); }

} // namespace folvane
