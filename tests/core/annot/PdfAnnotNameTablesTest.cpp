// The name tables of annotation dictionaries: each converts both ways, matches names whole and
// case-sensitively, and gives its default for a null or unknown name and for a code outside it.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotNameTables.h"

using namespace folvane;

namespace {

// One table under test: a pair of conversion functions and the names both must agree on. The order
// of names is part of the expectation, because a name's code is its position plus firstCode;
// moving an entry changes the code expected for it.
struct Table {
    const char* name;
    int32_t (*fromName)(const char*);
    const char* (*toName)(int32_t);
    std::vector<const char*> names; // by code, from 0
    // Where it is 0 outside the state models, an unknown name reads as the first name of the
    // table. The icon and stamp tables use -1 instead, so an unknown name stays distinct from code
    // 0.
    int32_t defaultCode;            // of a null or unknown name
    const char* defaultName;        // of a code outside the table; null for none
    // Last and with an initializer, so a row may leave it out. The state models set it to 1, which
    // leaves code 0 free to mean no model: "Marked" is 1 and "Review" is 2.
    int32_t firstCode = 0;          // the code of names[0]
};

// Makes a null name comparable and printable, since a std::string must not be built from a null
// pointer. A null and a real name then compare as different instead of crashing the test.
std::string Text(const char* s)
{
    return s ? std::string(s) : std::string("(null)");
}

} // namespace

TEST(PdfAnnotNameTablesTest, EveryTableConvertsBothWaysWithItsDefaults)
{
    const std::vector<Table> tables = {
        {"border style", BorderStyleFromName, BorderStyleToName, {"S", "B", "D", "I", "U"}, 0, "S"},
        {"border effect", BorderEffectFromName, BorderEffectToName, {"S", "C"}, 0, "S"},
        {"reply type", ReplyTypeFromName, ReplyTypeToName, {"R", "Group"}, 0, "R"},
        {"state model", StateModelFromName, StateModelToName, {"Marked", "Review"}, 0, nullptr, 1},
        {"marked state", MarkedStateFromName, MarkedStateToName, {"Unmarked", "Marked"}, 0, "Unmarked"},
        {"review state", ReviewStateFromName, ReviewStateToName,
         {"None", "Accepted", "Cancelled", "Completed", "Rejected"}, 0, "None"},
        {"highlight mode", HighlightModeFromName, HighlightModeToName, {"I", "N", "O", "P"}, 0, "I"},
        {"line ending", LineEndingFromName, LineEndingToName,
         {"None", "Butt", "Circle", "ClosedArrow", "Diamond", "OpenArrow", "RClosedArrow", "ROpenArrow", "Slash",
          "Square"},
         0, "None"},
        {"caption position", CaptionPositionFromName, CaptionPositionToName, {"Inline", "Top"}, 0, "Inline"},
        {"file attachment icon", FileAttachmentIconFromName, FileAttachmentIconToName,
         {"Graph", "Paperclip", "PushPin", "Tag"}, -1, nullptr},
        {"sound icon", SoundIconFromName, SoundIconToName, {"Mic", "Speaker"}, -1, nullptr},
        {"note icon", TextIconFromName, TextIconToName,
         {"Comment", "Help", "Insert", "Key", "NewParagraph", "Note", "Paragraph", "Check", "Circle", "Cross",
          "RightArrow", "RightPointer", "Star", "UpArrow", "UpLeftArrow"},
         -1, nullptr},
        {"stamp", StampNameToIndex, StampIndexToName,
         {"Approved", "AsIs", "Confidential", "Departmental", "Draft", "Experimental", "Expired", "Final",
          "ForComment", "ForPublicRelease", "NotApproved", "NotForPublicRelease", "Sold", "TopSecret", "Completed",
          "InformationOnly", "PreliminaryResults", "Void", "Paid", "DApproved", "DConfidential", "DReceived",
          "DReviewed", "DRevised", "SHAccepted", "SHInitialHere", "SHRejected", "SHSignHere", "SHWitness",
          "VYCross", "VYCheck", "VYBlackCircle"},
         -1, nullptr},
    };
    for (const Table& t : tables) {
        // The same checks run for each table, so a failure message needs the table's name to be of
        // use.
        SCOPED_TRACE(t.name);
        const int32_t count = static_cast<int32_t>(t.names.size());
        for (int32_t i = 0; i < count; ++i) {
            // For the state models i = 1 gives code 2, "Review"; in the other tables the code
            // equals the position.
            const int32_t code = t.firstCode + i;
            EXPECT_EQ(code, t.fromName(t.names[static_cast<size_t>(i)])) << t.names[static_cast<size_t>(i)];
            EXPECT_STREQ(t.names[static_cast<size_t>(i)], t.toName(code)) << code;
            // Case and whole names matter: a changed case, a prefix and a longer name are unknown.
            std::string lower = t.names[static_cast<size_t>(i)];
            // The cast to unsigned char is needed because tolower is undefined for a negative char
            // value.
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // A name that is already in lower case would still be known, so it has to be left out
            // of this check.
            if (lower != t.names[static_cast<size_t>(i)])
                EXPECT_EQ(t.defaultCode, t.fromName(lower.c_str())) << lower;
            // Shows a lookup that stops at the end of the table's name. In a table with default 0
            // the first name cannot show it, as "Sx" gives 0 either way; "Bx" can, since it must
            // give 0 and not 1.
            const std::string longer = std::string(t.names[static_cast<size_t>(i)]) + "x";
            EXPECT_EQ(t.defaultCode, t.fromName(longer.c_str())) << longer;
        }
        EXPECT_EQ(t.defaultCode, t.fromName(nullptr));
        // An empty text is a prefix of any name, so in the tables with default -1 a prefix match
        // would show here as a real code.
        EXPECT_EQ(t.defaultCode, t.fromName(""));
        // The codes next to both ends and two far away: -1, 5, 99 and -100 for the border styles,
        // 0, 3, 99 and -100 for the state models. 99 has to stay beyond the longest table, the
        // stamps with 32 names.
        for (int32_t outside : {t.firstCode - 1, t.firstCode + count, 99, -100})
            EXPECT_EQ(Text(t.defaultName), Text(t.toName(outside))) << outside;
    }
}

// Written with literal codes, so it does not depend on the position arithmetic above. It also
// covers the conversions that do not fit a Table row: annotation types, comment intents and the
// two mode mappings.
TEST(PdfAnnotNameTablesTest, NamedEdgeCases)
{
    EXPECT_EQ(PdfAnnot::kUnknown, AnnotTypeFromName("Freetext"));
    EXPECT_EQ(PdfAnnot::kFreeText, AnnotTypeFromName("FreeText"));
    EXPECT_EQ(PdfAnnot::kUnknown, AnnotTypeFromName(static_cast<const char*>(nullptr)));
    // The length 6 keeps the zero byte and the "x" after it. A lookup that went through a C string
    // would see "Text" and find a kind.
    EXPECT_EQ(PdfAnnot::kUnknown, AnnotTypeFromName(std::string("Text\0x", 6)));
    // The types 1 to 28 have no gaps: a type without a name would pass null on and come back as
    // kUnknown. The codes on either side, 0 and 29, have no name.
    for (int type = 1; type <= 28; ++type)
        EXPECT_EQ(type, AnnotTypeFromName(AnnotTypeToName(type))) << type;
    EXPECT_EQ(nullptr, AnnotTypeToName(0));
    EXPECT_EQ(nullptr, AnnotTypeToName(29));
    EXPECT_STREQ("S", BorderStyleToName(7));
    EXPECT_STREQ("None", ReviewStateToName(9));
    EXPECT_STREQ("None", LineEndingToName(12));
    EXPECT_EQ(18, StampNameToIndex("Paid"));
    EXPECT_EQ(27, StampNameToIndex("SHSignHere"));
    // Same length, same first and last letters as "Paid": a lookup has to compare the letters in
    // between too.
    EXPECT_EQ(-1, StampNameToIndex("Paod"));
    EXPECT_EQ(nullptr, StampIndexToName(-1));
    EXPECT_EQ(nullptr, StampIndexToName(32));
    EXPECT_EQ(-1, TextIconFromName(nullptr));
    EXPECT_EQ(3, FileAttachmentIconFromName("Tag"));
    EXPECT_EQ(1, SoundIconFromName("Speaker"));
    EXPECT_EQ(0, MarkedStateFromName("Unmarked"));
    EXPECT_EQ(1, MarkedStateFromName("Marked"));
    EXPECT_EQ(0, MarkedStateFromName("marked"));
    // No model has the empty name.
    EXPECT_EQ(0, StateModelFromName(""));
    EXPECT_EQ(nullptr, StateModelToName(0));

    // This pair is deliberately lopsided: the intent "FreeText" gives subtype 5, but subtype 5
    // gives an empty intent. The entry of FindCommentTypeEntry for 5 does carry "FreeText", so the
    // two functions cannot simply return the same field.
    EXPECT_EQ(5, CommentSubtypeFromIntent("FreeText"));
    EXPECT_STREQ("", CommentSubtypeToIntent(5));
    // A subtype outside the table gives an empty text here, not null as the name tables with no
    // default do.
    EXPECT_STREQ("", CommentSubtypeToIntent(26));
    EXPECT_EQ(0, CommentSubtypeFromIntent(nullptr));
    EXPECT_EQ(0, CommentSubtypeFromIntent("Freetextcallout"));
    // The subtypes whose intent converts both ways. Subtype 5 is missing because of the one-way
    // case above.
    const struct {
        int32_t subtype;
        const char* intent;
    } intents[] = {{1, "AreaHighlight"}, {6, "FreeTextCallout"}, {7, "FreeTextTypewriter"}, {11, "LineArrow"},
                   {12, "LineDimension"}, {14, "PolygonCloud"}, {15, "PolygonDimension"}, {17, "PolyLineDimension"}};
    for (const auto& row : intents) {
        EXPECT_STREQ(row.intent, CommentSubtypeToIntent(row.subtype));
        EXPECT_EQ(row.subtype, CommentSubtypeFromIntent(row.intent));
    }

    // Only 1 and 2 pass through, unchanged in both directions; 0 and the values outside become 0.
    for (int32_t mode : {-1, 0, 3, 7}) {
        EXPECT_EQ(0, AnnotModeFromCommentMode(mode));
        EXPECT_EQ(0, CommentModeFromAnnotMode(mode));
    }
    for (int32_t mode : {1, 2}) {
        EXPECT_EQ(mode, AnnotModeFromCommentMode(mode));
        EXPECT_EQ(mode, CommentModeFromAnnotMode(mode));
    }
}

// 26 rows from comment subtype to annotation type and intent; the reverse lookup finds the
// smallest subtype of a type and intent, and never a row without intent.
TEST(PdfAnnotNameTablesTest, CommentTypeTable)
{
    // One annotation type can have several rows, and the intent tells them apart: kLine is 10
    // without an intent, 11 as "LineArrow" and 12 as "LineDimension".
    const struct {
        int32_t subtype;
        PdfAnnot::Type type;
        const char* intent;
    } rows[] = {
        {1, PdfAnnot::kHighlight, "AreaHighlight"}, {2, PdfAnnot::kCaret, nullptr},
        {3, PdfAnnot::kCircle, nullptr},            {4, PdfAnnot::kFileAttachment, nullptr},
        {5, PdfAnnot::kFreeText, "FreeText"},       {6, PdfAnnot::kFreeText, "FreeTextCallout"},
        {7, PdfAnnot::kFreeText, "FreeTextTypewriter"}, {8, PdfAnnot::kHighlight, nullptr},
        {9, PdfAnnot::kInk, nullptr},               {10, PdfAnnot::kLine, nullptr},
        {11, PdfAnnot::kLine, "LineArrow"},         {12, PdfAnnot::kLine, "LineDimension"},
        {13, PdfAnnot::kPolygon, nullptr},          {14, PdfAnnot::kPolygon, "PolygonCloud"},
        {15, PdfAnnot::kPolygon, "PolygonDimension"}, {16, PdfAnnot::kPolyLine, nullptr},
        {17, PdfAnnot::kPolyLine, "PolyLineDimension"}, {18, PdfAnnot::kRedact, nullptr},
        {19, PdfAnnot::kSound, nullptr},            {20, PdfAnnot::kSquare, nullptr},
        {21, PdfAnnot::kSquiggly, nullptr},         {22, PdfAnnot::kStamp, nullptr},
        {23, PdfAnnot::kStrikeOut, nullptr},        {24, PdfAnnot::kText, nullptr},
        {25, PdfAnnot::kUnderline, nullptr},
    };
    for (const auto& row : rows) {
        const PdfCommentTypeEntry entry = FindCommentTypeEntry(row.subtype);
        EXPECT_EQ(row.type, entry.annotType) << row.subtype;
        EXPECT_EQ(Text(row.intent), Text(entry.intent)) << row.subtype;
        // The reverse lookup is asked only for rows with an intent; for the others it gives 0, as
        // the kLine check with null below shows.
        if (row.intent)
            EXPECT_EQ(row.subtype, FindCommentSubtype(row.type, row.intent));
    }
    // The entry comes back by value, so an unknown subtype is recognized by type 0 and a null
    // intent rather than by a null pointer.
    for (int32_t outside : {0, 26, -1}) {
        const PdfCommentTypeEntry entry = FindCommentTypeEntry(outside);
        EXPECT_EQ(0, entry.annotType) << outside;
        EXPECT_EQ(nullptr, entry.intent) << outside;
    }
    EXPECT_EQ(12, FindCommentSubtype(PdfAnnot::kLine, "LineDimension"));
    EXPECT_EQ(0, FindCommentSubtype(PdfAnnot::kLine, nullptr));
    // Type and intent must both match: "PolygonCloud" exists, but under kPolygon.
    EXPECT_EQ(0, FindCommentSubtype(PdfAnnot::kLine, "PolygonCloud"));
    // An empty intent does not count as none: the row of kSquare, 20, is not found by it.
    EXPECT_EQ(0, FindCommentSubtype(PdfAnnot::kSquare, ""));
}
