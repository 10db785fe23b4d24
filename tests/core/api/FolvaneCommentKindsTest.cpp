// Every comment kind added through the interface onto a real file of another producer keeps the
// record it was given: read back, saved, opened again, and read by qpdf, poppler and MuPDF
// without a complaint. Deleting a comment takes its whole reply chain along, and undo brings it
// back whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FolvaneApiTestSupport.h"
#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneCommentListApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneLinkApi.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"

using apitest::DocPtr;

namespace {

DocPtr Open(const std::string& path)
{
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // cannot be used in a function returning DocPtr. A failed load therefore comes back as an
    // empty pointer, and each test asserts on it before using the document.
    int32_t status = -1;
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
    EXPECT_TRUE(doc) << path;
    return doc;
}

using TextGetter = uint32_t (*)(folvane_document, int32_t, const FOLVANE_OBJECT_ID_s*, char*, uint32_t);

// Reads a text in two calls: the first, with no buffer, gives the byte count, and the second fills
// a string of that size and must report the same count. The result is compared with plain strings
// such as "Reviewer", so the count must not include a terminating zero. An empty text skips the
// second call.
std::string Text(folvane_document doc, int32_t page, FOLVANE_OBJECT_ID_s id, TextGetter get)
{
    const uint32_t n = get(doc, page, &id, nullptr, 0);
    std::string text(n, '\0');
    if (n > 0) {
        EXPECT_EQ(n, get(doc, page, &id, &text[0], n));
    }
    return text;
}

// A short mono 16-bit PCM WAV file.
void WriteWav(const std::string& path, uint32_t rate, uint16_t channels, uint16_t bits, uint32_t frames)
{
    std::string data;
    // The loop counts single samples, not frames: 800 frames of one channel give 800 turns, and
    // two channels would give 1600, with neighbouring turns landing in different channels.
    for (uint32_t i = 0; i < frames * channels; ++i) {
        // The amplitude of 8000 stays well inside the int16_t range, so the cast loses nothing. A
        // step of 0.05 radians makes one wave about 126 samples long.
        const int16_t v = static_cast<int16_t>(std::lround(8000.0 * std::sin(i * 0.05)));
        if (bits == 16) {
            data.push_back(static_cast<char>(v & 0xff));
            data.push_back(static_cast<char>((v >> 8) & 0xff));
        } else {
            // 8-bit WAV samples are unsigned with silence at 128. v / 256 runs from -31 to 31, so
            // the stored bytes lie between 97 and 159.
            data.push_back(static_cast<char>(128 + v / 256));
        }
    }
    // WAV numbers are little-endian. Writing them byte by byte gives the same file whatever the
    // byte order of the machine running the test.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            s.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s.push_back(static_cast<char>(v & 0xff));
        s.push_back(static_cast<char>(v >> 8));
    };
    std::string wav = "RIFF";
    // The RIFF size leaves out its own eight bytes of tag and size: 4 for WAVE, 24 for the fmt
    // chunk and 8 for the data header make 36, plus the samples. With 800 mono 16-bit frames the
    // data is 1600 bytes, the field says 1636 and the file is 1644 bytes long.
    u32(wav, static_cast<uint32_t>(36 + data.size()));
    wav += "WAVEfmt ";
    // The fmt chunk's body is 16 bytes for plain PCM, which is format tag 1. The six fields that
    // follow must add up to exactly that, in this order.
    u32(wav, 16);
    u16(wav, 1);
    u16(wav, channels);
    u32(wav, rate);
    // Bytes per second, then bytes per frame: 8000 Hz, one channel and 16 bits give 16000 and 2.
    // Both must agree with the rate, channels and bits written around them.
    u32(wav, rate * channels * bits / 8);
    u16(wav, static_cast<uint16_t>(channels * bits / 8));
    u16(wav, bits);
    wav += "data";
    u32(wav, static_cast<uint32_t>(data.size()));
    wav += data;
    fzdoctest::WriteFile(path, wav);
}

struct Kind {
    int32_t kind;
    // The given rect is the comment's box; otherwise the box follows the points.
    bool rectWins;
};

// One row for each kind the main test adds, 25 in all. The count check after the loop has that
// number written out, so a row added or removed here needs the same change there. The order also
// decides which grid cell a comment gets.
const Kind kKinds[] = {
    {FOLVANE_COMMENT_AREA_HIGHLIGHT, false}, {FOLVANE_COMMENT_CARET, true},
    {FOLVANE_COMMENT_CIRCLE, true},          {FOLVANE_COMMENT_FILE_ATTACHMENT, true},
    {FOLVANE_COMMENT_FREE_TEXT, true},       {FOLVANE_COMMENT_FREE_TEXT_CALLOUT, false},
    {FOLVANE_COMMENT_FREE_TEXT_TYPEWRITER, true}, {FOLVANE_COMMENT_HIGHLIGHT, false},
    {FOLVANE_COMMENT_INK, false},            {FOLVANE_COMMENT_LINE, false},
    {FOLVANE_COMMENT_LINE_ARROW, false},     {FOLVANE_COMMENT_LINE_DIMENSION, false},
    {FOLVANE_COMMENT_POLYGON, false},        {FOLVANE_COMMENT_POLYGON_CLOUD, false},
    {FOLVANE_COMMENT_POLYGON_DIMENSION, false}, {FOLVANE_COMMENT_POLYLINE, false},
    {FOLVANE_COMMENT_POLYLINE_DIMENSION, false}, {FOLVANE_COMMENT_REDACT, true},
    {FOLVANE_COMMENT_SOUND, true},           {FOLVANE_COMMENT_SQUARE, true},
    {FOLVANE_COMMENT_SQUIGGLY, false},       {FOLVANE_COMMENT_STAMP, true},
    {FOLVANE_COMMENT_STRIKE_OUT, false},     {FOLVANE_COMMENT_TEXT, true},
    {FOLVANE_COMMENT_UNDERLINE, false},
};

// Allows a box edge to move by a little over half a device unit, since coordinates are converted
// to page space and written as decimal text. 100 against 100.5 passes, 100 against 100.7 does not.
bool Near(float a, float b)
{
    return std::fabs(a - b) < 0.6f;
}

std::string Describe(const FOLVANE_DEVICE_RECT_F_s& r)
{
    return std::to_string(r.x0) + " " + std::to_string(r.y0) + " " + std::to_string(r.x1) + " " + std::to_string(r.y1);
}

// What a comment must still say later on. The box and the id are taken after the add call, not
// from the values asked for, so kinds whose box follows their points can be checked in the same
// way as the others.
struct Added {
    int32_t kind;
    FOLVANE_OBJECT_ID_s id;
    FOLVANE_DEVICE_RECT_F_s rect;
    std::string contents;
};

// Compares one comment with its remembered record, right after adding and again in the reopened
// file. The user name, subject, opacity, colour and border width expected here are literals, and
// must match what the adding loop puts into its info struct.
void ExpectRecord(folvane_document doc, const Added& a, const char* when)
{
    SCOPED_TRACE(std::string(when) + " kind " + std::to_string(a.kind));
    FOLVANE_COMMENT_INFO_s got{};
    // A failed ASSERT leaves only this helper, so the calling loop still goes on to the next
    // comment. The trace above tells which kind and which stage failed.
    ASSERT_EQ(1, FOLVANE_GetCommentInfo(doc, 0, &a.id, &got));
    EXPECT_EQ(a.kind, got.kind);
    EXPECT_TRUE(Near(a.rect.x0, got.rect.x0) && Near(a.rect.y0, got.rect.y0) && Near(a.rect.x1, got.rect.x1) &&
                Near(a.rect.y1, got.rect.y1))
        << Describe(a.rect) << " read back as " << Describe(got.rect);
    EXPECT_EQ(a.id.objNum, got.id.objNum);
    EXPECT_EQ(a.contents, Text(doc, 0, a.id, FOLVANE_GetCommentContents));
    EXPECT_EQ("Reviewer", Text(doc, 0, a.id, FOLVANE_GetCommentUserName));
    EXPECT_EQ("Topic", Text(doc, 0, a.id, FOLVANE_GetCommentSubject));
    EXPECT_NEAR(0.75f, got.opacity, 0.01f);
    // The test gives no dates, its info struct being zeroed, so a year after 2000 shows that
    // adding the comment filled them in.
    EXPECT_GT(got.creationDate.year, 2000);
    EXPECT_GT(got.modDate.year, 2000);
    // Free text carries its text colour there; a named stamp its label's colour.
    if (a.kind != FOLVANE_COMMENT_FREE_TEXT && a.kind != FOLVANE_COMMENT_FREE_TEXT_CALLOUT &&
        a.kind != FOLVANE_COMMENT_FREE_TEXT_TYPEWRITER && a.kind != FOLVANE_COMMENT_STAMP) {
        EXPECT_NEAR(0.0f, got.color.r, 0.01f);
        EXPECT_NEAR(0.4f, got.color.g, 0.01f);
        EXPECT_NEAR(0.8f, got.color.b, 0.01f);
    }
    // The last condition is a range over the numeric values of the kind constants. A kind given a
    // value between these two ends would be expected to carry the border of width 2 as well.
    const bool bordered = a.kind == FOLVANE_COMMENT_CARET || a.kind == FOLVANE_COMMENT_CIRCLE ||
                          a.kind == FOLVANE_COMMENT_SQUARE || a.kind == FOLVANE_COMMENT_INK ||
                          (a.kind >= FOLVANE_COMMENT_LINE && a.kind <= FOLVANE_COMMENT_POLYLINE_DIMENSION);
    if (bordered) {
        EXPECT_NEAR(2.0f, got.border.width, 0.01f);
    }
}

} // namespace

TEST(FolvaneCommentKindsTest, EveryKindKeepsItsRecordThroughSaveAndOtherReaders)
{
    fzdoctest::TempDir dir;
    const std::string source = dir.File("source.pdf");
    fzdoctest::WriteFile(source, fzdoctest::ReadFile(fzdoctest::CorpusFile("makeindex.pdf")));
    const std::string attachment = dir.File("notes.txt");
    fzdoctest::WriteFile(attachment, "attached notes\n");
    const std::string sound = dir.File("beep.wav");
    WriteWav(sound, 8000, 1, 16, 800);

    DocPtr doc = Open(source);
    ASSERT_TRUE(doc);
    // The corpus page may have comments of its own, so the later check counts from this number and
    // not from zero.
    const int32_t before = FOLVANE_GetCommentCount(doc.get(), 0);
    std::vector<Added> added;
    int index = 0;
    for (const Kind& k : kKinds) {
        SCOPED_TRACE("kind " + std::to_string(k.kind));
        // A 120 x 50 box in a grid over the page, device space (y down).
        const float x = 40.0f + 140.0f * static_cast<float>(index % 4);
        // The division is done on integers before the cast, so it gives the row. Index 5 lands in
        // column 1, row 1, at (180, 160), and the last one, index 24, in column 0, row 6, at (40,
        // 660). The steps of 140 and 100 keep the 120 x 50 boxes apart.
        const float y = 60.0f + 100.0f * static_cast<float>(index / 4);
        ++index;
        FOLVANE_COMMENT_INFO_s info{};
        info.kind = k.kind;
        info.rect = FOLVANE_DEVICE_RECT_F_s{x, y, x + 120, y + 50};
        info.innerRect = FOLVANE_DEVICE_RECT_F_s{x + 10, y + 5, x + 110, y + 45};
        info.border.width = 2;
        info.color = FOLVANE_RGB_s{0, 0.4f, 0.8f};
        info.opacity = 0.75f;
        info.iconIndex = k.kind == FOLVANE_COMMENT_STAMP ? 0 : -1;
        info.textStyle.fontSize = 12;
        std::strcpy(info.textStyle.fontName, "Helv");
        info.textStyle.color = FOLVANE_RGB_s{0.8f, 0, 0};
        info.startPoint = FOLVANE_POINT_s{x + 5, y + 10};
        info.endPoint = FOLVANE_POINT_s{x + 100, y + 40};
        const FOLVANE_POINT_s stroke[] = {{x + 5, y + 10}, {x + 60, y + 40}, {x + 100, y + 15}};
        // The callout's points climb to 30 above the box. The rows leave 50 free between boxes, so
        // the line does not run into the box above.
        const FOLVANE_POINT_s callout[] = {{x + 10, y + 5}, {x + 30, y - 20}, {x + 50, y - 30}};
        FOLVANE_POINT_LIST_s lists[1] = {{stroke, 3}};
        // Ink and the polygon and polyline kinds take the three-point stroke. The second test is
        // again a range over the constants' values. Kinds that get no list still have the start
        // and end points and the rect to go by.
        if (k.kind == FOLVANE_COMMENT_INK || (k.kind >= FOLVANE_COMMENT_POLYGON && k.kind <= FOLVANE_COMMENT_POLYLINE_DIMENSION)) {
            info.pointLists = lists;
            info.pointListCount = 1;
        } else if (k.kind == FOLVANE_COMMENT_FREE_TEXT_CALLOUT) {
            lists[0] = FOLVANE_POINT_LIST_s{callout, 3};
            info.pointLists = lists;
            info.pointListCount = 1;
        }
        const std::string contents = "Comment of kind " + std::to_string(k.kind);
        // The struct only points at this text, and likewise at the point lists and the file paths.
        // They have to stay alive until the add call below has returned, which is why the string
        // is a named variable and not a temporary.
        info.contents = contents.c_str();
        info.userName = "Reviewer";
        info.subject = "Topic";
        if (k.kind == FOLVANE_COMMENT_FILE_ATTACHMENT)
            info.filePath = attachment.c_str();
        if (k.kind == FOLVANE_COMMENT_SOUND)
            info.filePath = sound.c_str();
        ASSERT_EQ(1, FOLVANE_AddComment(doc.get(), 0, &info));
        // The id was zero going in, so a positive object number shows that the call wrote the new
        // comment's id back into the struct.
        ASSERT_GT(info.id.objNum, 0);
        // info.rect is read after the call here, so it is the box as the library left it and may
        // differ from the 120 x 50 one asked for.
        Added a{k.kind, info.id, info.rect, contents};
        if (k.rectWins) {
            // A typewriter's box keeps its corner and fits its text.
            const bool fits = k.kind == FOLVANE_COMMENT_FREE_TEXT_TYPEWRITER;
            EXPECT_TRUE(Near(x, info.rect.x0) && Near(y, info.rect.y0) && (fits || Near(x + 120, info.rect.x1)) &&
                        (fits || Near(y + 50, info.rect.y1)))
                << Describe(info.rect);
        }
        // A file attachment's text is its file's name, a dimension's its measured value.
        if (k.kind == FOLVANE_COMMENT_FILE_ATTACHMENT || k.kind == FOLVANE_COMMENT_LINE_DIMENSION ||
            k.kind == FOLVANE_COMMENT_POLYGON_DIMENSION || k.kind == FOLVANE_COMMENT_POLYLINE_DIMENSION) {
            // For these kinds the text that was read back becomes the expected one. The check
            // right after adding can then hardly fail on the contents. What counts is that the
            // text is not empty and is still the same in the reopened file.
            a.contents = Text(doc.get(), 0, info.id, FOLVANE_GetCommentContents);
            EXPECT_FALSE(a.contents.empty());
        }
        added.push_back(a);
        ExpectRecord(doc.get(), a, "added");
    }
    EXPECT_EQ(before + 25, FOLVANE_GetCommentCount(doc.get(), 0));

    const std::string saved = dir.File("saved.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), saved.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    DocPtr again = Open(saved);
    ASSERT_TRUE(again);
    // The ids from before the save are used on the reopened document, so saving must keep the
    // object numbers. The qpdf lookup further down relies on the same thing.
    for (const Added& a : added)
        ExpectRecord(again.get(), a, "reopened");

    // Other readers see the text and box of each and draw every kind without a complaint.
    const fzdoctest::RunResult json = fzdoctest::Run({"qpdf", "--json=2", "--json-key=qpdf", saved});
    for (const Added& a : added) {
        // The key holds the opening quote and the space after the number, so object 12 cannot be
        // mistaken for 1 or 112. Generation 0 is assumed.
        const std::string key = "\"obj:" + std::to_string(a.id.objNum) + " 0 R\"";
        const size_t at = json.output.find(key);
        ASSERT_NE(std::string::npos, at) << key;
        // The object's text runs up to the next object's key. For the last object find gives npos,
        // and substr then simply cuts at the end of the output.
        const size_t end = json.output.find("\"obj:", at + key.size());
        const std::string object = json.output.substr(at, end - at);
        EXPECT_NE(std::string::npos, object.find("\"/Rect\"")) << object;
        EXPECT_NE(std::string::npos, object.find("\"/Contents\"")) << object;
        // Ten characters of "Comment of kind 3" are "Comment of", which is the same for most
        // kinds. Finding the right comment rests on the object number above, not on this text.
        EXPECT_NE(std::string::npos, object.find(a.contents.substr(0, 10))) << object;
    }
    const fzdoctest::RunResult poppler =
        fzdoctest::Run({"pdftoppm", "-f", "1", "-l", "1", "-r", "36", "-png", saved, dir.File("poppler")});
    // The picture goes to a file, so anything in the captured output is a message, and an exit
    // status of 0 alone would not show that there was none.
    EXPECT_EQ(0, poppler.status);
    EXPECT_EQ("", poppler.output);
    const fzdoctest::RunResult mupdf =
        fzdoctest::Run({"mutool", "draw", "-q", "-r", "36", "-o", dir.File("mupdf-%d.png"), saved, "1"});
    EXPECT_EQ(0, mupdf.status);
    // Debian's MuPDF says at every start that it has no ICC support; nothing else may be said.
    std::string said = mupdf.output;
    const std::string icc = "warning: ICC support is not available\n";
    // compare stops at the end of a shorter string, so empty output is fine here. The line is
    // taken off once and only from the very start. A second one, or one after another message,
    // still fails the test.
    if (said.compare(0, icc.size(), icc) == 0)
        said.erase(0, icc.size());
    EXPECT_EQ("", said);
}

// Three ways to have no sound: no path at all, a file that is not audio, and a file that does not
// exist. Each must return 0, hand out no object number, leave the comment count alone and leave no
// step to undo.
TEST(FolvaneCommentKindsTest, SoundWithoutSoundDataIsRefused)
{
    fzdoctest::TempDir dir;
    const std::string source = dir.File("source.pdf");
    fzdoctest::WriteFile(source, fzdoctest::ReadFile(fzdoctest::CorpusFile("makeindex.pdf")));
    const std::string notSound = dir.File("notes.txt");
    fzdoctest::WriteFile(notSound, "no sound here\n");
    DocPtr doc = Open(source);
    ASSERT_TRUE(doc);
    const int32_t before = FOLVANE_GetCommentCount(doc.get(), 0);
    // Without the cast the list would mix nullptr_t with const char*, and the loop's element type
    // could not be deduced.
    for (const char* path : {static_cast<const char*>(nullptr), notSound.c_str(), "/nonexistent/beep.wav"}) {
        FOLVANE_COMMENT_INFO_s info{};
        info.kind = FOLVANE_COMMENT_SOUND;
        info.rect = FOLVANE_DEVICE_RECT_F_s{100, 100, 120, 120};
        info.opacity = 1;
        info.iconIndex = -1;
        info.filePath = path;
        EXPECT_EQ(0, FOLVANE_AddComment(doc.get(), 0, &info));
        EXPECT_LE(info.id.objNum, 0);
    }
    EXPECT_EQ(before, FOLVANE_GetCommentCount(doc.get(), 0));
    EXPECT_EQ(0, FOLVANE_CanUndo(doc.get()));
}

namespace {

// Page 3 holds: a note (5) with its popup (6); three replies to it (7, 8, 9), a reply to the
// first reply (10) with a popup naming it (11), a state reply to the second (12); a square (13)
// with a reply (14); two replies answering each other and nothing else (15, 16).
std::string ThreadPdf()
{
    // An annotation dictionary left open on purpose: the entries below add their own keys and the
    // closing brackets.
    const std::string annot = "<< /Type /Annot /P 3 0 R ";
    // Object numbers follow from the position in this list: the catalog is 1, the page 3, an empty
    // stream 4 and the note 5. A string put in between would shift the references after it. Annots
    // lists 13 between 8 and 9, so an undo that sorted the entries or put them at the end would
    // not give the expected order.
    return fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
        "/Annots [5 0 R 6 0 R 7 0 R 8 0 R 13 0 R 9 0 R 10 0 R 11 0 R 12 0 R 14 0 R 15 0 R 16 0 R] >>",
        "<< /Length 0 >>\nstream\n\nendstream",
        annot + "/Subtype /Text /Rect [50 700 70 720] /Popup 6 0 R /Contents (Root note) >>",
        annot + "/Subtype /Popup /Parent 5 0 R /Rect [100 600 300 700] >>",
        annot + "/Subtype /Text /IRT 5 0 R /Rect [50 720 50 720] /Contents (First reply) >>",
        annot + "/Subtype /Text /IRT 5 0 R /Rect [50 720 50 720] /Contents (Second reply) >>",
        annot + "/Subtype /Text /IRT 5 0 R /Rect [50 720 50 720] /Contents (Third reply) >>",
        annot + "/Subtype /Text /IRT 7 0 R /Rect [50 720 50 720] /Popup 11 0 R /Contents (Reply to reply) >>",
        annot + "/Subtype /Popup /Parent 10 0 R /Rect [100 500 300 600] >>",
        annot + "/Subtype /Text /IRT 8 0 R /Rect [50 720 50 720] /StateModel /Review /State /Accepted /F 30 >>",
        annot + "/Subtype /Square /Rect [100 100 200 150] /C [1 0 0] >>",
        annot + "/Subtype /Text /IRT 13 0 R /Rect [100 150 100 150] /Contents (On the square) >>",
        annot + "/Subtype /Text /IRT 16 0 R /Rect [10 10 10 10] /Contents (Loop a) >>",
        annot + "/Subtype /Text /IRT 15 0 R /Rect [10 10 10 10] /Contents (Loop b) >>",
    });
}

// Every /IRT and /Parent of an annotation the page lists names an annotation it lists.
void ExpectNoOrphans(const std::string& path, const std::vector<int>& listed)
{
    // Looks at each listed object through qpdf and takes the first /IRT and the first /Parent in
    // it, if there are any. The space after the key keeps longer names from matching.
    for (int number : listed) {
        const std::string shown = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(number), path}).output;
        for (const char* key : {"/IRT ", "/Parent "}) {
            const size_t at = shown.find(key);
            if (at == std::string::npos)
                continue;
            // atoi stops at the first space, so "/IRT 5 0 R" gives 5.
            const int target = std::atoi(shown.c_str() + at + std::strlen(key));
            EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), target))
                << number << " names " << key << target << " which the page no longer lists";
        }
    }
}

} // namespace

TEST(FolvaneCommentKindsTest, DeletingACommentTakesItsWholeReplyChainAndUndoBringsItBack)
{
    fzdoctest::TempDir dir;
    const std::string source = dir.File("thread.pdf");
    fzdoctest::WriteFile(source, ThreadPdf());
    DocPtr doc = Open(source);
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    // The page's Annots in the order of the file, not sorted. The vectors are compared element by
    // element, so this checks positions as well as membership.
    const std::vector<int> all = {5, 6, 7, 8, 13, 9, 10, 11, 12, 14, 15, 16};
    const FOLVANE_OBJECT_ID_s note{5, 0};
    // Only the direct replies 7, 8 and 9 count. Object 10 answers 7 and object 12 answers 8, so
    // neither is among them.
    EXPECT_EQ(3, FOLVANE_GetCommentTextReplyCount(d, 0, &note));

    // A reply takes the replies to it along, and undo brings them back where they stood.
    const FOLVANE_OBJECT_ID_s first{7, 0};
    ASSERT_EQ(1, FOLVANE_DeleteCommentTextReply(d, 0, &first));
    const std::string replyGone = dir.File("reply-gone.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, replyGone.c_str()));
    // Deleting 7 also removes its reply 10 and that reply's popup 11. The state reply 12 belongs
    // to 8 and stays.
    const std::vector<int> withoutFirst = {5, 6, 8, 13, 9, 12, 14, 15, 16};
    EXPECT_EQ(withoutFirst, annottest::QpdfAnnotRefs(replyGone, 3));
    ExpectNoOrphans(replyGone, withoutFirst);
    apitest::Undo(d);
    const std::string replyBack = dir.File("reply-back.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, replyBack.c_str()));
    EXPECT_EQ(all, annottest::QpdfAnnotRefs(replyBack, 3));

    ASSERT_EQ(1, FOLVANE_DeleteComment(d, 0, &note));
    EXPECT_EQ(1, FOLVANE_CanUndo(d));
    const std::string deleted = dir.File("deleted.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, deleted.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(deleted));
    // Objects 5 to 12 are the note's thread with its popups. The square with its reply stays, and
    // so do 15 and 16, which answer only each other and never lead to the note.
    const std::vector<int> left = {13, 14, 15, 16};
    EXPECT_EQ(left, annottest::QpdfAnnotRefs(deleted, 3));
    ExpectNoOrphans(deleted, left);
    // A full save drops what nothing lists any more: the replies' texts are gone from the file.
    const std::string text = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", deleted, "-"}).output;
    // The qdf form with object streams disabled writes objects out uncompressed, so a plain text
    // search can find a string that is left. Object 12 has no text of its own and is therefore not
    // in this list.
    for (const char* gone : {"Root note", "First reply", "Second reply", "Third reply", "Reply to reply"})
        EXPECT_EQ(std::string::npos, text.find(gone)) << gone;

    // One step brings the note, its popup, all replies and their popups back where they stood.
    apitest::Undo(d);
    const std::string restored = dir.File("restored.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, restored.c_str()));
    EXPECT_EQ(all, annottest::QpdfAnnotRefs(restored, 3));
    ExpectNoOrphans(restored, all);
    EXPECT_EQ(3, FOLVANE_GetCommentTextReplyCount(d, 0, &note));
    apitest::Redo(d);
    const std::string again = dir.File("again.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, again.c_str()));
    EXPECT_EQ(left, annottest::QpdfAnnotRefs(again, 3));

    // All comments of the page: each comment's replies go with it; replies of nothing the page
    // had stay as the file had them.
    EXPECT_EQ(1, FOLVANE_DeleteCommentsInPage(d, 0));
    const std::string emptied = dir.File("emptied.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, emptied.c_str()));
    const std::vector<int> loop = {15, 16};
    EXPECT_EQ(loop, annottest::QpdfAnnotRefs(emptied, 3));
    ExpectNoOrphans(emptied, loop);
}

// A square heading a group: a circle and a line in the group (IRT to the square, RT Group), a
// reply to the circle, a popup of the line. They all go with the square, and come back with it.
TEST(FolvaneCommentKindsTest, GroupMembersGoWithTheCommentHeadingThem)
{
    fzdoctest::TempDir dir;
    const std::string annot = "<< /Type /Annot /P 3 0 R ";
    const std::string source = dir.File("group.pdf");
    fzdoctest::WriteFile(source, fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R] >>",
        "<< /Length 0 >>\nstream\n\nendstream",
        annot + "/Subtype /Square /Rect [100 100 200 150] /C [1 0 0] /Contents (Group head) >>",
        annot + "/Subtype /Circle /Rect [220 100 300 150] /C [0 0 1] /IRT 5 0 R /RT /Group /Contents (Member circle) >>",
        annot + "/Subtype /Text /IRT 6 0 R /Rect [220 150 220 150] /Contents (Reply to member) >>",
        annot + "/Subtype /Line /Rect [100 200 300 260] /L [100 210 300 250] /C [0 1 0] /IRT 5 0 R /RT /Group "
                "/Popup 9 0 R /Contents (Member line) >>",
        annot + "/Subtype /Popup /Parent 8 0 R /Rect [320 600 500 700] >>",
        annot + "/Subtype /Square /Rect [400 100 450 150] /C [0 0 0] /Contents (Standing alone) >>",
    }));
    DocPtr doc = Open(source);
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    const FOLVANE_OBJECT_ID_s head{5, 0};
    // The count is 4 out of six annotations: the two squares, the circle and the line. The reply 7
    // and the popup 9 are not counted, while group members are, although they too have an IRT.
    EXPECT_EQ(4, FOLVANE_GetCommentCount(d, 0));
    ASSERT_EQ(1, FOLVANE_DeleteComment(d, 0, &head));
    EXPECT_EQ(1, FOLVANE_GetCommentCount(d, 0));
    const std::string deleted = dir.File("deleted.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, deleted.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(deleted));
    const std::vector<int> left = {10};
    EXPECT_EQ(left, annottest::QpdfAnnotRefs(deleted, 3));
    const std::string text = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", deleted, "-"}).output;
    for (const char* gone : {"Group head", "Member circle", "Reply to member", "Member line"})
        EXPECT_EQ(std::string::npos, text.find(gone)) << gone;

    // One step brings the whole group back where it stood.
    apitest::Undo(d);
    // Nothing is left to undo after one step, so the deletion of five annotations was recorded as
    // a single one.
    EXPECT_EQ(0, FOLVANE_CanUndo(d));
    EXPECT_EQ(4, FOLVANE_GetCommentCount(d, 0));
    const std::string restored = dir.File("restored.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, restored.c_str()));
    const std::vector<int> all = {5, 6, 7, 8, 9, 10};
    EXPECT_EQ(all, annottest::QpdfAnnotRefs(restored, 3));
    ExpectNoOrphans(restored, all);
    apitest::Redo(d);
    EXPECT_EQ(1, FOLVANE_GetCommentCount(d, 0));
}

TEST(FolvaneCommentKindsTest, ListAddRefusesAnotherPagesComment)
{
    fzdoctest::TempDir dir;
    const std::string source = dir.File("two.pdf");
    // The square's /P names object 3, the first page, so it belongs to page index 0. The second
    // page has no Annots at all.
    const std::string annot = "<< /Type /Annot /Subtype /Square /Rect [100 100 200 150] /P 3 0 R >>";
    fzdoctest::WriteFile(source, fzdoctest::MakePdf({
                                     "<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                                     annot,
                                 }));
    DocPtr doc = Open(source);
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    const FOLVANE_OBJECT_ID_s square{5, 0};
    FOLVANE_COMMENT_INFO_s info{};
    // The info is read before the deletion because the struct has to keep naming object 5 once the
    // page no longer lists it. The list calls below work from that.
    ASSERT_EQ(1, FOLVANE_GetCommentInfo(d, 0, &square, &info));
    ASSERT_EQ(1, FOLVANE_DeleteComment(d, 0, &square));
    folvane_comment_list list = FOLVANE_CreateCommentList();
    // Page index 1 is not the page the comment came from, so the add is refused. Ending the list
    // then returns 0, as nothing was added, and the second page stays without comments.
    EXPECT_EQ(0, FOLVANE_AddCommentList(d, 1, &info, nullptr, nullptr, list));
    EXPECT_EQ(0, FOLVANE_EndAddingCommentList(d, list));
    EXPECT_EQ(0, FOLVANE_GetCommentCount(d, 1));
    // The same list takes the comment after the refusal once the page is the right one. The count
    // on page 0 is already 1 without another call to end the list.
    EXPECT_EQ(1, FOLVANE_AddCommentList(d, 0, &info, nullptr, nullptr, list));
    EXPECT_EQ(1, FOLVANE_GetCommentCount(d, 0));
    // The test owns the list. After it is created only EXPECT checks follow, which do not return
    // early, so this line is reached even when one of them fails.
    FOLVANE_DestroyCommentList(list);
}

namespace {

// The text of the entry's value as qpdf shows the object: a dictionary up to its closing >>.
std::string ShownEntry(const std::string& path, int object, const std::string& key)
{
    const std::string shown = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(object), path}).output;
    const size_t at = shown.find(key + " ");
    if (at == std::string::npos)
        return std::string();
    // A value that is not a dictionary ends at the next space or closing bracket, so a reference
    // such as "9 0 R" comes back as just "9". The callers use that as an object number for the
    // next qpdf call.
    size_t i = at + key.size() + 1;
    if (shown.compare(i, 2, "<<") != 0)
        return shown.substr(i, shown.find_first_of(" >", i) - i);
    // Counts brackets to find the matching end of nested dictionaries. Both characters of a pair
    // are consumed together, so on leaving the loop i stands on the last bracket. For "<< /N 6 0 R
    // >>" that is index 13, and the 14 characters returned include it.
    int depth = 0;
    const size_t start = i;
    for (; i + 1 < shown.size(); ++i) {
        if (shown.compare(i, 2, "<<") == 0) {
            ++depth;
            ++i;
        } else if (shown.compare(i, 2, ">>") == 0) {
            ++i;
            if (--depth == 0)
                break;
        }
    }
    return shown.substr(start, i + 1 - start);
}

} // namespace

TEST(FolvaneCommentKindsTest, LinkUndoGivesBackTheExactAction)
{
    fzdoctest::TempDir dir;
    const std::string source = dir.File("links.pdf");
    const std::string link = "<< /Type /Annot /Subtype /Link /P 3 0 R /Border [0 0 0] ";
    fzdoctest::WriteFile(source, fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] >>",
        link + "/Rect [10 10 60 30] /A << /S /JavaScript /JS (app.alert\\(\"kept\"\\); this.print\\(\\);) >> >>",
        link + "/Rect [10 40 60 60] /A << /S /SubmitForm /F << /FS /URL /F (https://example.org/submit) >> "
               "/Flags 4 /Fields [(name) (mail)] >> >>",
        link + "/Rect [10 70 60 90] /A << /S /Launch /F << /Type /Filespec /F (run.sh) /UF (run.sh) >> "
               "/Win << /F (cmd.exe) /P (/c echo) >> /NewWindow true >> >>",
        link + "/Rect [10 100 60 120] /A << /S /GoToR /F << /Type /Filespec /F (other.pdf) /UF (other.pdf) >> "
               "/D [2 /XYZ 0 700 0] /NewWindow false >> >>",
        link + "/Rect [10 130 60 150] /A 9 0 R >>",
        "<< /S /JavaScript /JS (app.alert\\(\"indirect\"\\);) /Next << /S /URI /URI (https://example.org/n) >> >>",
    }));
    DocPtr doc = Open(source);
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    const std::vector<int> links = {4, 5, 6, 7, 8};
    std::vector<std::string> before;
    for (int number : links)
        before.push_back(ShownEntry(source, number, "/A"));
    // ShownEntry gives an empty string when it finds no entry, and two empty strings would compare
    // equal later on. This makes sure that the first action was really read.
    ASSERT_NE(std::string::npos, before[0].find("this.print")) << before[0];

    for (int number : links) {
        const FOLVANE_OBJECT_ID_s id{number, 0};
        apitest::ActionPtr web(FOLVANE_CreateAction(18));
        ASSERT_EQ(1, FOLVANE_SetActionUrl(web.get(), "https://example.org/instead"));
        ASSERT_EQ(1, FOLVANE_UpdateLink(d, 0, &id, nullptr, web.get())) << number;
    }
    const std::string changed = dir.File("changed.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, changed.c_str()));
    for (int number : links)
        EXPECT_NE(std::string::npos, ShownEntry(changed, number, "/A").find("instead")) << number;

    // Five updates take five undo steps, one for each link.
    for (size_t i = 0; i < links.size(); ++i)
        apitest::Undo(d);
    const std::string undone = dir.File("undone.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, undone.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(undone));
    // The text must be equal character for character. For link 8, whose action is a reference, the
    // compared text is the object number alone, so undo has to point back to the same object and
    // not to a copy of it.
    for (size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(before[i], ShownEntry(undone, links[i], "/A")) << links[i];
    // The indirect action object itself was never rewritten.
    const std::string script = fzdoctest::Run({"qpdf", "--show-object=" + ShownEntry(undone, 8, "/A"), undone}).output;
    EXPECT_NE(std::string::npos, script.find("indirect")) << script;

    // Redo gives the new action again, and a second undo the old one once more.
    for (size_t i = 0; i < links.size(); ++i)
        apitest::Redo(d);
    const std::string redone = dir.File("redone.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, redone.c_str()));
    for (int number : links)
        EXPECT_NE(std::string::npos, ShownEntry(redone, number, "/A").find("instead")) << number;
    for (size_t i = 0; i < links.size(); ++i)
        apitest::Undo(d);
    const std::string twice = dir.File("twice.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, twice.c_str()));
    for (size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(before[i], ShownEntry(twice, links[i], "/A")) << links[i];
}

// Copied stamps and shapes share one appearance stream and its resources: changing one leaves
// the other drawn as it was.
TEST(FolvaneCommentKindsTest, ChangingOneOfTwoAnnotationsSharingAnAppearanceLeavesTheOther)
{
    fzdoctest::TempDir dir;
    const std::string source = dir.File("shared.pdf");
    const std::string content = "q /GS0 gs 1 0 0 rg 0 0 100 50 re f Q";
    // By position in the list, stamps 4 and 5 share the form 6, whose resources are object 7, and
    // squares 8 and 9 share the form 10. Sharing therefore happens at two levels for the stamps.
    fzdoctest::WriteFile(source, fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 8 0 R 9 0 R] >>",
        "<< /Type /Annot /Subtype /Stamp /P 3 0 R /Rect [100 600 200 650] /Name /Approved /AP << /N 6 0 R >> >>",
        "<< /Type /Annot /Subtype /Stamp /P 3 0 R /Rect [300 600 400 650] /Name /Approved /AP << /N 6 0 R >> >>",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Resources 7 0 R /Length " +
            std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /ExtGState << /GS0 << /CA 1 /ca 1 >> >> >>",
        "<< /Type /Annot /Subtype /Square /P 3 0 R /Rect [100 300 200 350] /C [0 0 1] /AP << /N 10 0 R >> >>",
        "<< /Type /Annot /Subtype /Square /P 3 0 R /Rect [300 300 400 350] /C [0 0 1] /AP << /N 10 0 R >> >>",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Resources << >> /Length 23 >>\nstream\n0 0 1 RG 1 1 98 48 re S\nendstream",
    }));
    DocPtr doc = Open(source);
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    // Only the first of each pair is changed. Opacity and colour are both set, so a change made in
    // place could show in the shared stream or in the graphics state of its resources. The checks
    // below look at both.
    for (int number : {4, 8}) {
        const FOLVANE_OBJECT_ID_s id{number, 0};
        FOLVANE_COMMENT_INFO_s info{};
        ASSERT_EQ(1, FOLVANE_GetCommentInfo(d, 0, &id, &info));
        info.opacity = 0.4f;
        info.color = FOLVANE_RGB_s{0, 1, 0};
        ASSERT_EQ(1, FOLVANE_UpdateComment(d, 0, &info)) << number;
    }
    const std::string saved = dir.File("saved.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, saved.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    // For "<< /N 6 0 R >>" the number starts at index 6, and atoi reads it up to the space. This
    // needs /N to be the first entry and the annotation to have an /AP, since substr throws when
    // the text is shorter than that.
    auto normal = [&](int annot) { return std::atoi(ShownEntry(saved, annot, "/AP").substr(6).c_str()); };
    // The untouched ones still draw the file's streams, with their resources as they were.
    const int stamp = normal(5), square = normal(9);
    // The changed annotation must have got an appearance stream of its own, under another object
    // number than the one its neighbour still uses.
    EXPECT_NE(normal(4), stamp);
    EXPECT_NE(normal(8), square);
    const std::string stampStream =
        fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(stamp), "--filtered-stream-data", saved}).output;
    // Only as many bytes as the original content has are compared, so anything after it, such as a
    // line end, does not matter.
    EXPECT_EQ(content, stampStream.substr(0, content.size()));
    const std::string resources = ShownEntry(saved, stamp, "/Resources");
    const std::string shownResources = fzdoctest::Run({"qpdf", "--show-object=" + resources, saved}).output;
    // The resources are a reference, so the line above passes their bare object number to qpdf. An
    // opacity of 0.4 written into the shared graphics state would have replaced the 1 looked for
    // here.
    EXPECT_NE(std::string::npos, shownResources.find("/CA 1")) << shownResources;
    const std::string squareStream =
        fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(square), "--filtered-stream-data", saved}).output;
    EXPECT_NE(std::string::npos, squareStream.find("0 0 1 RG")) << squareStream;
}

// An annotation held in Annots as a dictionary of its own, not a reference, is drawn as its
// appearance says, like one held by reference beside it.
TEST(FolvaneCommentKindsTest, DirectAnnotationDictionaryIsDrawn)
{
    fzdoctest::TempDir dir;
    const std::string source = dir.File("direct.pdf");
    fzdoctest::WriteFile(source, fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
        "/Annots [<< /Type /Annot /Subtype /Square /Rect [20 20 80 80] /AP << /N 4 0 R >> >> 5 0 R] >>",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 60 60] /Resources << >> /Length 21 >>\nstream\n1 0 0 rg 0 0 60 60 re f\nendstream",
        "<< /Type /Annot /Subtype /Square /Rect [120 120 180 180] /AP << /N 4 0 R >> >>",
    }));
    DocPtr doc = Open(source);
    ASSERT_TRUE(doc);
    folvane_bitmap bitmap = FOLVANE_RenderPageBitmap(doc.get(), 0, FOLVANE_BITMAP_RGBA, 1, FOLVANE_PAGE_ROTATE_NONE,
                                                     nullptr, 0, nullptr);
    ASSERT_TRUE(bitmap);
    const int stride = FOLVANE_GetBitmapStride(bitmap);
    // The pixels belong to the bitmap and may be read only until it is destroyed at the end of the
    // checks.
    const unsigned char* data = static_cast<const unsigned char*>(FOLVANE_GetBitmapData(bitmap));
    auto red = [&](int x, int y) {
        // Rows are found through the stride, which may be larger than the width times the 4 bytes
        // of a pixel.
        const unsigned char* p = data + y * stride + x * 4;
        // Red is accepted in the first or the third byte, so the check does not depend on whether
        // the pixels come as RGBA or BGRA.
        return (p[0] > 200 && p[1] < 60 && p[2] < 60) || (p[2] > 200 && p[1] < 60 && p[0] < 60);
    };
    // Device y runs down: the direct square at 20..80 sits low on the page, the other high.
    EXPECT_TRUE(red(50, 150));
    EXPECT_TRUE(red(150, 50));
    EXPECT_FALSE(red(100, 100));
    FOLVANE_DestroyBitmap(bitmap);
    // Nothing was written by drawing it.
    const std::string saved = dir.File("saved.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), saved.c_str()));
    const std::string page = fzdoctest::Run({"qpdf", "--show-object=3", saved}).output;
    // The first entry must still be a dictionary written inside the array and not a reference to a
    // new object. It starts with /AP although the source has /Type first, because qpdf prints
    // dictionary keys in sorted order.
    EXPECT_NE(std::string::npos, page.find("/Annots [ << /AP")) << page;
}
