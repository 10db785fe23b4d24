#include "annot/PdfAnnotNameTables.h"

#include <cstring>

namespace folvane {

namespace {

// Index of the name in the table; -1 for null or a name outside it.
int32_t Find(const char* const* table, int32_t count, const char* name)
{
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
    const int32_t i = Find(table, N, name);
    return i < 0 ? fallback : i;
}

template <int32_t N>
const char* NameOr(const char* const (&table)[N], int32_t index, const char* fallback)
{
    return index >= 0 && index < N ? table[index] : fallback;
}

const char* const kBorderStyles[] = {"S", "B", "D", "I", "U"};
const char* const kBorderEffects[] = {"S", "C"};
const char* const kLineEndings[] = {"None", "Butt", "Circle", "ClosedArrow", "Diamond",
                                    "OpenArrow", "RClosedArrow", "ROpenArrow", "Slash", "Square"};
const char* const kCaptionPositions[] = {"Inline", "Top"};
const char* const kTextIcons[] = {"Comment", "Help", "Insert", "Key", "NewParagraph",
                                  "Note", "Paragraph", "Check", "Circle", "Cross",
                                  "RightArrow", "RightPointer", "Star", "UpArrow", "UpLeftArrow"};
const char* const kFileAttachmentIcons[] = {"Graph", "Paperclip", "PushPin", "Tag"};
const char* const kSoundIcons[] = {"Mic", "Speaker"};
const char* const kStampNames[] = {
    "Approved", "AsIs", "Confidential", "Departmental", "Draft", "Experimental", "Expired",
    "Final", "ForComment", "ForPublicRelease", "NotApproved", "NotForPublicRelease", "Sold",
    "TopSecret", "Completed", "InformationOnly", "PreliminaryResults", "Void", "Paid",
    "DApproved", "DConfidential", "DReceived", "DReviewed", "DRevised", "SHAccepted",
    "SHInitialHere", "SHRejected", "SHSignHere", "SHWitness", "VYCross", "VYCheck",
    "VYBlackCircle"};

struct IntentRow {
    int32_t subtype;
    const char* intent;
};
const IntentRow kIntents[] = {
    {1, "AreaHighlight"},      {6, "FreeTextCallout"},   {7, "FreeTextTypewriter"},
    {11, "LineArrow"},         {12, "LineDimension"},    {14, "PolygonCloud"},
    {15, "PolygonDimension"},  {17, "PolyLineDimension"},
};

} // namespace

int32_t CommentSubtypeFromIntent(const char* intent)
{
    if (!intent)
        return 0;
    if (std::strcmp(intent, "FreeText") == 0)
        return 5;
    for (const IntentRow& row : kIntents) {
        if (std::strcmp(row.intent, intent) == 0)
            return row.subtype;
    }
    return 0;
}

const char* CommentSubtypeToIntent(int32_t subtype)
{
    for (const IntentRow& row : kIntents) {
        if (row.subtype == subtype)
            return row.intent;
    }
    return "";
}

int32_t BorderStyleFromName(const char* name) { return FindOr(kBorderStyles, name, 0); }
const char* BorderStyleToName(int32_t style) { return NameOr(kBorderStyles, style, "S"); }
int32_t BorderEffectFromName(const char* name) { return FindOr(kBorderEffects, name, 0); }
int32_t LineEndingFromName(const char* name) { return FindOr(kLineEndings, name, 0); }
const char* LineEndingToName(int32_t ending) { return NameOr(kLineEndings, ending, "None"); }
int32_t CaptionPositionFromName(const char* name) { return FindOr(kCaptionPositions, name, 0); }

int32_t TextIconFromName(const char* name) { return FindOr(kTextIcons, name, -1); }
int32_t FileAttachmentIconFromName(const char* name) { return FindOr(kFileAttachmentIcons, name, -1); }
int32_t SoundIconFromName(const char* name) { return FindOr(kSoundIcons, name, -1); }
int32_t StampNameToIndex(const char* name) { return FindOr(kStampNames, name, -1); }
const char* TextIconToName(int32_t index) { return NameOr(kTextIcons, index, nullptr); }
const char* FileAttachmentIconToName(int32_t index) { return NameOr(kFileAttachmentIcons, index, nullptr); }
const char* SoundIconToName(int32_t index) { return NameOr(kSoundIcons, index, nullptr); }
const char* StampIndexToName(int32_t index) { return NameOr(kStampNames, index, nullptr); }

} // namespace folvane
