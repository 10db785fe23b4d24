// New annotation dictionaries of a page: the keys and flags each kind is made with, a new comment's
// rectangle from its points (on an upright page and on a turned one whose crop box is off the
// origin), popups moved, a redaction's overlay mode, review states read from files, annotations
// moved with the page's content, and what other readers make of the saved result.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfCommentWriter.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::FzObject;
using folvane::PdfAnnot;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageAnnotManager;
using folvane::PdfPageComment;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

const std::string kUpright = "/MediaBox [0 0 612 792]";
// Turned a quarter, the visible area starting at (50, 60).
const std::string kTurned = "/MediaBox [0 0 612 792] /CropBox [50 60 562 752] /Rotate 90";

std::string PrintOf(const FzObject& o)
{
    std::ostringstream out;
    o.Print(out);
    return out.str();
}

// The number the document's next new object gets; taking it adds one object.
int NextObjectNumber(PdfDocument& doc)
{
    return FzObject::AddObject(doc.GetLibraryDocument(), FzObject::NewNull(doc.GetLibraryDocument())).GetObjectNumber();
}

FzObject ObjectOf(PdfDocument& doc, uint64_t id)
{
    return FzObject::LoadObject(doc.GetLibraryDocument(), static_cast<int>(id & 0xffffffffu), 0);
}

void ExpectRect(const PdfRect& want, const PdfRect& got, float tolerance = 0.01f)
{
    EXPECT_NEAR(want.x0, got.x0, tolerance);
    EXPECT_NEAR(want.y0, got.y0, tolerance);
    EXPECT_NEAR(want.x1, got.x1, tolerance);
    EXPECT_NEAR(want.y1, got.y1, tolerance);
}

std::vector<float> Numbers(const FzObject& array)
{
    std::vector<float> v;
    for (int i = 0, n = array.ArrayLength(); i < n; ++i)
        v.push_back(array.ArrayGet(i).ToReal());
    return v;
}

std::string SaveCopy(PdfDocument& doc, fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string out = dir.File(name);
    folvane::PdfSaveOptions options;
    EXPECT_TRUE(doc.Save(out, options));
    return out;
}

PdfPageComment::Data Record(int32_t subtype, std::vector<PdfPoint> points, PdfRect rect = PdfRect())
{
    PdfPageComment::Data d;
    d.subtype = subtype;
    d.points = std::move(points);
    d.rect = rect;
    return d;
}

} // namespace

// The rectangle of a new comment by kind, in rotated space: the same on an upright page and on a
// turned one with its crop box off the origin. A kind whose points do not meet its rule keeps the
// record's rect.
TEST(PdfNewAnnotDictTest, CommentRectComesFromItsPointsByKind)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        PdfPageComment::Data record;
        bool ok;
        PdfRect rect;
    };
    std::vector<Case> cases;
    cases.push_back({"flat square", Record(PdfPageComment::kSquare, {{10, 10}, {10, 50}}), false, {10, 10, 10, 50}});
    cases.push_back({"square", Record(PdfPageComment::kSquare, {{60, 50}, {10, 10}}), true, {10, 10, 60, 50}});
    cases.push_back({"square whose corners coincide keeps the rect", Record(PdfPageComment::kSquare, {{0, 0}, {0, 0}}, {5, 5, 50, 40}),
                     true, {5, 5, 50, 40}});
    {
        Case c{"callout without a text box grows from the rect", Record(PdfPageComment::kFreeTextCallout, {{50, 120}}), true,
               {50, 100, 200, 150}};
        c.record.rect = PdfRect{100, 100, 200, 150};
        cases.push_back(c);
    }
    cases.push_back({"highlight of three points: the first pair", Record(PdfPageComment::kHighlight, {{10, 10}, {50, 20}, {90, 90}}),
                     true, {10, 10, 50, 20}});
    cases.push_back({"highlight of two pairs", Record(PdfPageComment::kHighlight, {{10, 10}, {50, 20}, {0, 30}, {40, 40}}), true,
                     {0, 10, 50, 40}});
    cases.push_back({"pairs on one line, no rect", Record(PdfPageComment::kStrikeOut, {{10, 10}, {50, 10}}), false, {0, 0, 0, 0}});
    cases.push_back({"pairs on one line keep the rect", Record(PdfPageComment::kHighlight, {{10, 10}, {50, 10}}, {0, 0, 5, 5}), true,
                     {0, 0, 5, 5}});
    cases.push_back({"underline drops by one", Record(PdfPageComment::kUnderline, {{0, 10}, {50, 20}}), true, {0, 9, 50, 20}});
    cases.push_back({"squiggly drops by one", Record(PdfPageComment::kSquiggly, {{0, 10}, {50, 20}}), true, {0, 9, 50, 20}});
    cases.push_back({"line of no length", Record(PdfPageComment::kLine, {{5, 5}, {5, 5}}, {0, 0, 10, 10}), false, {0, 0, 10, 10}});
    cases.push_back({"text note", Record(PdfPageComment::kText, {{20, 30}}), true, {20, 14, 36, 30}});
    cases.push_back({"attachment", Record(PdfPageComment::kFileAttachment, {{20, 30}}), true, {20, 14, 36, 30}});
    cases.push_back({"text note without a point", Record(PdfPageComment::kText, {}, {1, 2, 3, 4}), true, {1, 2, 3, 4}});
    {
        Case c{"free text", Record(PdfPageComment::kFreeText, {{100, 700}}), true, {100, 686, 202, 700}};
        c.record.border.width = 1;
        c.record.fontSize = 12;
        cases.push_back(c);
        c.name = "typewriter";
        c.record.subtype = PdfPageComment::kFreeTextTypewriter;
        c.rect = PdfRect{100, 686, 105, 700};
        cases.push_back(c);
    }
    {
        Case c{"ink", Record(PdfPageComment::kInk, {}), true, {98, 98, 202, 152}};
        c.record.ink = {{{100, 100}, {200, 150}}};
        c.record.border.width = 2;
        cases.push_back(c);
        c.name = "ink without points keeps the rect";
        c.record.ink = {{}};
        c.record.rect = PdfRect{1, 1, 2, 2};
        c.rect = c.record.rect;
        cases.push_back(c);
    }
    {
        Case c{"line with its width", Record(PdfPageComment::kLineDimension, {{10, 10}, {110, 10}}), true, {8, 8, 112, 12}};
        c.record.border.width = 2;
        cases.push_back(c);
        c.name = "polygon";
        c.record = Record(PdfPageComment::kPolygonCloud, {{10, 10}, {60, 80}, {30, 5}});
        c.record.border.width = 1;
        c.rect = PdfRect{9, 4, 61, 81};
        cases.push_back(c);
    }
    {
        Case c{"callout", Record(PdfPageComment::kFreeTextCallout, {{50, 120}, {90, 300}}), true, {50, 100, 200, 300}};
        c.record.innerRect = PdfRect{100, 100, 200, 150};
        cases.push_back(c);
    }
    {
        Case c{"named stamp", Record(PdfPageComment::kStamp, {{100, 200}}), true, {100, 150, 248, 200}};
        c.record.icon = 3;
        cases.push_back(c);
        c.name = "symbol stamp";
        c.record.icon = 30;
        c.rect = PdfRect{100, 192, 108, 200};
        cases.push_back(c);
        c.name = "image stamp without an image keeps the rect";
        c.record.icon = -1;
        c.record.rect = PdfRect{0, 0, 40, 40};
        c.rect = c.record.rect;
        cases.push_back(c);
    }
    // Caret: as high as the lower half of the first two points' box, centred on the third's x.
    cases.push_back({"caret", Record(PdfPageComment::kCaret, {{10, 10}, {50, 30}, {30, 0}}), true,
                     {30 - 10 * 0.36397025f, 10, 30 + 10 * 0.36397025f, 20}});
    cases.push_back({"sound keeps the rect", Record(PdfPageComment::kSound, {{0, 0}, {9, 9}}, {1, 1, 3, 3}), true, {1, 1, 3, 3}});
    cases.push_back({"a point that is not finite", Record(PdfPageComment::kSquare, {{nan, 0}, {10, 10}}, {1, 1, 3, 3}), false,
                     {1, 1, 3, 3}});
    {
        Case c{"an ink point that is not finite", Record(PdfPageComment::kInk, {}, {1, 1, 3, 3}), false, {1, 1, 3, 3}};
        c.record.ink = {{{100, 100}, {std::numeric_limits<float>::infinity(), 150}}};
        cases.push_back(c);
    }

    for (const std::string& box : {kUpright, kTurned}) {
        SCOPED_TRACE(box);
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", box, {});
        ASSERT_TRUE(doc);
        PdfPage* page = doc->LoadPage(0);
        ASSERT_TRUE(page);
        PdfPageAnnotManager* manager = page->GetAnnotManager();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PdfPageComment::Data d = c.record;
            EXPECT_EQ(c.ok, manager->GetCommentWriter()->ComputeCommentRect(d));
            ExpectRect(c.rect, d.rect);
        }
        // A named stamp's record takes the plate's size.
        PdfPageComment::Data stamp = Record(PdfPageComment::kStamp, {{100, 200}});
        stamp.icon = 0;
        ASSERT_TRUE(manager->GetCommentWriter()->ComputeCommentRect(stamp));
        EXPECT_EQ(148, stamp.stamp.width);
        EXPECT_EQ(50, stamp.stamp.height);
    }
}

// A comment whose points give no area makes nothing: no object, no id; one that does gets its
// dictionary with the rect in PDF space and its intent.
TEST(PdfNewAnnotDictTest, CommentDictionaryIsMadeOnlyForAUsableRect)
{
    for (const std::string& box : {kUpright, kTurned}) {
        SCOPED_TRACE(box);
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", box, {});
        ASSERT_TRUE(doc);
        PdfPage* page = doc->LoadPage(0);
        ASSERT_TRUE(page);
        PdfPageAnnotManager* manager = page->GetAnnotManager();

        PdfPageComment::Data flat = Record(PdfPageComment::kSquare, {{10, 10}, {10, 50}});
        const int before = NextObjectNumber(*doc);
        EXPECT_TRUE(manager->GetCommentWriter()->CreateCommentAnnotDict(flat).IsEmpty());
        EXPECT_FALSE(page->GetAnnotManager()->AddComment(flat, false));
        EXPECT_EQ(before + 1, NextObjectNumber(*doc));
        EXPECT_EQ(0u, flat.id);
        EXPECT_FALSE(page->GetDictionary().DictGet("Annots").ArrayLength() > 0);

        PdfPageComment::Data arrow = Record(PdfPageComment::kLineArrow, {{20, 20}, {120, 70}});
        const FzObject dict = manager->GetCommentWriter()->CreateCommentAnnotDict(arrow);
        ASSERT_FALSE(dict.IsEmpty());
        EXPECT_EQ(static_cast<uint32_t>(dict.GetObjectNumber()), static_cast<uint32_t>(arrow.id));
        EXPECT_EQ("LineArrow", dict.DictGet("IT").ToName());
        EXPECT_EQ(4, dict.DictGet("F").ToInt());
        PdfRect want = page->RotatedToPdfRect(PdfRect{19, 19, 121, 71});
        want.Normalize();
        ExpectRect(want, dict.DictGet("Rect").ToRect());
        // Not listed until the caller lists it.
        EXPECT_EQ(0, page->GetDictionary().DictGet("Annots").ArrayLength());
    }
}

// F by kind, the keys every new dictionary gets, and a rectangle without area written as none.
TEST(PdfNewAnnotDictTest, NewDictionariesCarryTheirKindsFlags)
{
    struct Flags {
        int annotType;
        int32_t commentType;
        int flags;
    };
    const std::vector<Flags> table = {
        {PdfAnnot::kLine, PdfPageComment::kLineDimension, 516},
        {PdfAnnot::kPolygon, PdfPageComment::kPolygonDimension, 516},
        {PdfAnnot::kPolyLine, PdfPageComment::kPolyLineDimension, 516},
        {PdfAnnot::kLine, PdfPageComment::kLine, 4},
        {PdfAnnot::kPolygon, PdfPageComment::kPolygonCloud, 4},
        {PdfAnnot::kLine, 0, 4},
        {PdfAnnot::kInk, PdfPageComment::kInk, 4},
        {PdfAnnot::kWidget, 0, 4},
        {PdfAnnot::kRedact, PdfPageComment::kRedact, 0},
        {PdfAnnot::kLink, 0, 0},
        {PdfAnnot::kSound, PdfPageComment::kSound, 0},
        {PdfAnnot::kPopup, 0, 28},
        {PdfAnnot::kText, PdfPageComment::kText, 28},
        {PdfAnnot::kFileAttachment, PdfPageComment::kFileAttachment, 28},
    };
    for (const Flags& f : table)
        EXPECT_EQ(f.flags, PdfPageAnnotManager::GetDefaultAnnotFlags(f.annotType, f.commentType))
            << f.annotType << "/" << f.commentType;

    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", kUpright, {});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageAnnotManager* manager = page->GetAnnotManager();
    const FzObject link = manager->CreateAnnotDict(PdfAnnot::kLink, 0, PdfRect());
    ASSERT_FALSE(link.IsEmpty());
    EXPECT_TRUE(link.DictGet("Rect").IsEmpty());
    const std::vector<std::string> keys = {"Type", "Subtype", "P", "F", "CreationDate"};
    ASSERT_EQ(static_cast<int>(keys.size()), link.DictLength());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], link.GetDictKeyName(static_cast<int>(i)));
    EXPECT_EQ("Link", link.DictGet("Subtype").ToName());
    EXPECT_EQ(0, link.DictGet("F").ToInt());
    EXPECT_EQ(3, link.DictGet("P").GetObjectNumber());
    EXPECT_TRUE(link.DictGet("CreationDate").IsString());
    EXPECT_EQ(0, link.DictGet("CreationDate").ToPdfString().ToUtf8().rfind("D:", 0));
    const FzObject redact = manager->CreateAnnotDict(PdfAnnot::kRedact, PdfPageComment::kRedact, PdfRect{10, 10, 20, 30});
    EXPECT_EQ("[10 10 20 30]", PrintOf(redact.DictGet("Rect")));
    EXPECT_EQ(0, redact.DictGet("F").ToInt());
    EXPECT_TRUE(manager->CreateAnnotDict(0, 0, PdfRect{0, 0, 5, 5}).IsEmpty());
    EXPECT_TRUE(manager->CreateAnnotDict(29, 0, PdfRect{0, 0, 5, 5}).IsEmpty());
}

// Through the page and a saved copy as qpdf shows it: a note and its popup F 28, a dimension F 516,
// a redaction F 0, a text reply F 28 and a state reply F 30.
TEST(PdfNewAnnotDictTest, SavedCommentsShowTheirFlagsToQpdf)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", kUpright, {});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);

    PdfPageComment::Data note = Record(PdfPageComment::kText, {{20, 30}});
    note.contents = "note";
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(note, false));
    ExpectRect(PdfRect{20, 14, 36, 30}, note.rect);
    PdfPageComment::Data dimension = Record(PdfPageComment::kLineDimension, {{100, 400}, {300, 400}});
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(dimension, false));
    PdfPageComment::Data redact = Record(PdfPageComment::kRedact, {{100, 500}, {200, 540}});
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(redact, false));

    const int noteNumber = static_cast<int>(note.id & 0xffffffffu);
    PdfPageComment::ReplyData text;
    text.contents = "agreed";
    ASSERT_TRUE(page->GetAnnotManager()->AddCommentTextReply(noteNumber, text));
    PdfPageComment::ReplyData state;
    state.stateModel = 2;
    state.state = 1;
    ASSERT_TRUE(page->GetAnnotManager()->AddCommentTextReply(noteNumber, state));
    const int popup = static_cast<int>(ObjectOf(*doc, note.id).DictGet("Popup").GetObjectNumber());
    ASSERT_GT(popup, 0);

    const std::string out = SaveCopy(*doc, dir, "flags.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    struct Shown {
        int object;
        int flags;
    };
    const std::vector<Shown> shown = {
        {noteNumber, 28}, {popup, 28}, {static_cast<int>(dimension.id & 0xffffffffu), 516},
        {static_cast<int>(redact.id & 0xffffffffu), 0}, {text.objectNumber, 28}, {state.objectNumber, 30},
    };
    for (const Shown& s : shown) {
        const fzdoctest::RunResult r = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(s.object), out});
        ASSERT_EQ(0, r.status) << r.output;
        EXPECT_NE(std::string::npos, r.output.find("/F " + std::to_string(s.flags) + " ")) << s.object << ": " << r.output;
    }
    const fzdoctest::RunResult r = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(noteNumber), out});
    EXPECT_NE(std::string::npos, r.output.find("/Rect [ 20 14 36 30 ]")) << r.output;
}

// A comment put back (undo of a deletion, AddComment with its id) is listed again as it was:
// nothing is made and its points give it no new rect.
TEST(PdfNewAnnotDictTest, PutBackCommentIsNotRemade)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", kUpright, {});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageComment::Data square = Record(PdfPageComment::kSquare, {{100, 100}, {200, 150}});
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(square, false));
    const int number = static_cast<int>(square.id & 0xffffffffu);
    const std::string written = PrintOf(ObjectOf(*doc, square.id));
    ASSERT_TRUE(page->GetAnnotManager()->RemoveComment(number));

    PdfPageComment::Data back = square;
    back.points = {{0, 0}, {10, 10}};
    const int before = NextObjectNumber(*doc);
    const PdfPageComment* element = page->GetAnnotManager()->InsertComment(back);
    ASSERT_TRUE(element);
    EXPECT_EQ(number, element->GetObjectNumber());
    EXPECT_EQ(before + 1, NextObjectNumber(*doc));
    EXPECT_EQ(written, PrintOf(ObjectOf(*doc, square.id)));
}

// A popup moves within the page's height (its edges may touch the media box's), anywhere across;
// only a Popup annotation the comment names is moved, and a rectangle that is not finite is refused.
TEST(PdfNewAnnotDictTest, PopupMovesInsideThePageHeightOnly)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const std::string& box : {kUpright, kTurned}) {
        SCOPED_TRACE(box);
        fzdoctest::TempDir dir;
        // 4 a square whose Popup is 5, 5 its popup; 6 a square whose Popup names 7, another square.
        std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
            dir, "", box,
            {"<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /Popup 5 0 R >>",
             "<< /Type /Annot /Subtype /Popup /Rect [210 100 300 200] /Parent 4 0 R >>",
             "<< /Type /Annot /Subtype /Square /Rect [100 300 200 400] /Popup 7 0 R >>",
             "<< /Type /Annot /Subtype /Square /Rect [210 300 300 400] >>"});
        ASSERT_TRUE(doc);
        PdfPage* page = doc->LoadPage(0);
        ASSERT_TRUE(page);
        PdfPageAnnotManager* manager = page->GetAnnotManager();
        const PdfRect media = page->GetMediaRect();
        const float top = std::max(media.y0, media.y1), bottom = std::min(media.y0, media.y1);
        const float right = std::max(media.x0, media.x1);
        struct Case {
            const char* name;
            PdfRect rect;
            bool moved;
        };
        const std::vector<Case> cases = {
            {"top on the media box's top", {20, top - 50, 120, top}, true},
            {"one unit above", {20, top - 49, 120, top + 1}, false},
            {"bottom on the media box's bottom", {20, bottom, 120, bottom + 50}, true},
            {"one unit below", {20, bottom - 1, 120, bottom + 49}, false},
            {"far right", {right + 1000, top - 80, right + 1100, top - 20}, true},
            {"not finite", {nan, 10, 20, 30}, false},
        };
        const std::string comment = PrintOf(FzObject::LoadObject(doc->GetLibraryDocument(), 4, 0));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const PdfRect was = manager->GetPopupRect(4);
            EXPECT_EQ(c.moved, page->GetAnnotManager()->SetPopupRect(4, c.rect));
            ExpectRect(c.moved ? c.rect : was, manager->GetPopupRect(4), 0.05f);
        }
        EXPECT_EQ(comment, PrintOf(FzObject::LoadObject(doc->GetLibraryDocument(), 4, 0)));

        const std::string other = PrintOf(FzObject::LoadObject(doc->GetLibraryDocument(), 7, 0));
        EXPECT_FALSE(page->GetAnnotManager()->SetPopupRect(6, PdfRect{20, 20, 60, 60}));
        EXPECT_EQ(other, PrintOf(FzObject::LoadObject(doc->GetLibraryDocument(), 7, 0)));
        EXPECT_FALSE(page->GetAnnotManager()->SetPopupRect(99, PdfRect{20, 20, 60, 60}));
    }
}

// Only a redaction shows another mode; the mode is the annotation's own and nothing is written.
TEST(PdfNewAnnotDictTest, OnlyARedactionChangesItsMode)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", kUpright,
        {"<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] >>",
         "<< /Type /Annot /Subtype /Redact /Rect [60 60 90 90] >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfAnnot* square = page->GetAnnotManager()->FindAnnot(4);
    PdfAnnot* redact = page->GetAnnotManager()->FindAnnot(5);
    ASSERT_TRUE(square && redact);
    const std::string squareDict = PrintOf(square->GetDictionary());
    const std::string redactDict = PrintOf(redact->GetDictionary());
    struct Case {
        const char* name;
        int object;
        PdfAnnot::APMode before;
        int32_t asked;
        bool changed;
        PdfAnnot::APMode after;
    };
    const std::vector<Case> cases = {
        {"square asked for down", 4, PdfAnnot::kNormal, 2, false, PdfAnnot::kNormal},
        {"redaction already down", 5, PdfAnnot::kDown, 2, false, PdfAnnot::kDown},
        {"redaction in rollover asked for 7", 5, PdfAnnot::kRollover, 7, true, PdfAnnot::kNormal},
        {"redaction asked for rollover", 5, PdfAnnot::kNormal, 1, true, PdfAnnot::kRollover},
        {"no such annotation", 99, PdfAnnot::kNormal, 1, false, PdfAnnot::kNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfAnnot* annot = page->GetAnnotManager()->FindAnnot(c.object);
        if (annot)
            annot->currentMode = c.before;
        PdfPageComment::Data d;
        d.id = static_cast<uint64_t>(c.object);
        d.mode = c.asked;
        EXPECT_EQ(c.changed, page->GetAnnotManager()->UpdateCommentMode(d));
        if (annot) {
            EXPECT_EQ(c.after, annot->currentMode);
        }
    }
    EXPECT_EQ(squareDict, PrintOf(square->GetDictionary()));
    EXPECT_EQ(redactDict, PrintOf(redact->GetDictionary()));
}

// Loading a page normalises a note's State under its StateModel: a state outside the model's names
// becomes its default, names become text strings; other models and a lone State stay as they are.
// Loading and reading leave the file's states as they are; the first change of a comment writes
// them as its model names them.
TEST(PdfNewAnnotDictTest, ReviewStatesAreNormalisedOnFirstChange)
{
    struct Case {
        const char* name;
        std::string entries;
        std::string stateModel;
        std::string state;
    };
    const std::vector<Case> cases = {
        {"marked, unknown state", "/StateModel (Marked) /State (Foo)", "(Marked)", "(Unmarked)"},
        {"review, unknown state", "/StateModel (Review) /State (Done)", "(Review)", "(None)"},
        {"review, known state", "/StateModel (Review) /State (Rejected)", "(Review)", "(Rejected)"},
        {"names become strings", "/StateModel /Review /State /Accepted", "(Review)", "(Accepted)"},
        {"other model", "/StateModel (Other) /State (Foo)", "(Other)", "(Foo)"},
        {"lower-case model", "/StateModel (marked) /State (Foo)", "(marked)", "(Foo)"},
        {"state without model", "/State (Foo)", "", "(Foo)"},
        {"model without state", "/StateModel (Marked)", "(Marked)", ""},
    };
    std::vector<std::string> annots;
    for (const Case& c : cases)
        annots.push_back("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] " + c.entries + " >>");
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", kUpright, annots);
    ASSERT_TRUE(doc);
    std::vector<std::string> before;
    for (size_t i = 0; i < cases.size(); ++i)
        before.push_back(PrintOf(FzObject::LoadObject(doc->GetLibraryDocument(), static_cast<int>(4 + i), 0)));
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const std::vector<PdfPageComment::Data> records = page->GetAnnotManager()->GetCommentRecords(0);
    ASSERT_EQ(cases.size(), records.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(before[i], PrintOf(FzObject::LoadObject(doc->GetLibraryDocument(), static_cast<int>(4 + i), 0)));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        PdfPageComment::Data changed = page->GetAnnotManager()->GetCommentRecordById(static_cast<int>(4 + i));
        changed.contents = "changed";
        ASSERT_TRUE(page->GetAnnotManager()->UpdateComment(changed, false));
        const FzObject dict = FzObject::LoadObject(doc->GetLibraryDocument(), static_cast<int>(4 + i), 0);
        const FzObject model = dict.DictGet("StateModel");
        const FzObject state = dict.DictGet("State");
        EXPECT_EQ(cases[i].stateModel, model.IsEmpty() || model.IsNull() ? std::string() : PrintOf(model));
        EXPECT_EQ(cases[i].state, state.IsEmpty() || state.IsNull() ? std::string() : PrintOf(state));
    }
}

// Moving the page's content moves every point list of its annotations with it, the callout's line
// included; RD and border widths stay.
TEST(PdfNewAnnotDictTest, TransformHalvesEveryPointListButKeepsDifferences)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", kUpright,
        {"<< /Type /Annot /Subtype /Highlight /Rect [100 100 200 120] /QuadPoints [100 120 200 120 100 100 200 100] >>",
         "<< /Type /Annot /Subtype /Ink /Rect [100 100 300 300] /InkList [[100 100 300 300] [200 120]] >>",
         "<< /Type /Annot /Subtype /Line /Rect [100 100 300 300] /L [100 100 300 300] /BS << /W 4 >> >>",
         "<< /Type /Annot /Subtype /Polygon /Rect [100 100 300 300] /Vertices [100 100 300 100 200 300] >>",
         "<< /Type /Annot /Subtype /FreeText /IT /FreeTextCallout /Rect [100 100 400 300] /RD [10 20 30 40]"
         " /CL [100 100 150 150 200 200] /DA (0 g /Helv 12 Tf) >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    page->GetAnnotManager()->TransformAnnots(folvane::PdfMatrix{0.5f, 0, 0, 0.5f, 0, 0});
    auto get = [&](int object, const char* key) {
        return Numbers(FzObject::LoadObject(doc->GetLibraryDocument(), object, 0).DictGet(key));
    };
    using V = std::vector<float>;
    EXPECT_EQ((V{50, 50, 100, 60}), get(4, "Rect"));
    EXPECT_EQ((V{50, 60, 100, 60, 50, 50, 100, 50}), get(4, "QuadPoints"));
    const FzObject ink = FzObject::LoadObject(doc->GetLibraryDocument(), 5, 0).DictGet("InkList");
    EXPECT_EQ((V{50, 50, 150, 150}), Numbers(ink.ArrayGet(0)));
    EXPECT_EQ((V{100, 60}), Numbers(ink.ArrayGet(1)));
    EXPECT_EQ((V{50, 50, 150, 150}), get(6, "L"));
    EXPECT_EQ(4.0f, FzObject::LoadObject(doc->GetLibraryDocument(), 6, 0).DictGet("BS").DictGet("W").ToReal());
    EXPECT_EQ((V{50, 50, 150, 50, 100, 150}), get(7, "Vertices"));
    EXPECT_EQ((V{50, 50, 200, 150}), get(8, "Rect"));
    EXPECT_EQ((V{50, 50, 75, 75, 100, 100}), get(8, "CL"));
    EXPECT_EQ((V{10, 20, 30, 40}), get(8, "RD"));
}

// The page's reference list: a removal takes out every reference to the annotation (a damaged
// list names one twice) and copies a list another page shares before changing it; an append
// makes the list when the page has none.
TEST(PdfNewAnnotDictTest, ReferenceListChangesStayOnTheirPage)
{
    fzdoctest::TempDir dir;
    const std::string path = dir.File("shared.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(
        path, fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots 6 0 R >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots 6 0 R >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                                  "[7 0 R 8 0 R 7 0 R]",
                                  "<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] >>",
                                  "<< /Type /Annot /Subtype /Circle /Rect [60 60 90 90] >>"})));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    PdfPage* first = doc->LoadPage(0);
    ASSERT_TRUE(first);
    PdfPageAnnotManager* manager = first->GetAnnotManager();
    manager->RemoveFromPageAnnots(FzObject::LoadObject(doc->GetLibraryDocument(), 7, 0));
    EXPECT_EQ("[8 0 R]", PrintOf(first->GetDictionary().DictGet("Annots")));
    EXPECT_EQ("[7 0 R 8 0 R 7 0 R]", PrintOf(FzObject::LoadObject(doc->GetLibraryDocument(), 6, 0)));

    PdfPage* third = doc->LoadPage(2);
    ASSERT_TRUE(third);
    third->GetAnnotManager()->AppendToPageAnnots(FzObject::LoadObject(doc->GetLibraryDocument(), 8, 0));
    EXPECT_EQ("[8 0 R]", PrintOf(third->GetDictionary().DictGet("Annots")));
}

// A new note, square and ink, with their appearances built as the exported add builds them, are
// drawn by poppler inside their Rect, on an upright page and on a turned one with its crop box
// off the origin, and nothing is drawn elsewhere.
TEST(PdfNewAnnotDictTest, NewCommentsAreDrawnInsideTheirRectByPoppler)
{
    for (const std::string& box : {kUpright, kTurned}) {
        SCOPED_TRACE(box);
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", box, {});
        ASSERT_TRUE(doc);
        PdfPage* page = doc->LoadPage(0);
        ASSERT_TRUE(page);
        PdfPageComment::Data note = Record(PdfPageComment::kText, {{60, 400}});
        note.color = folvane::PdfColor(1, 0.8f, 0);
        PdfPageComment::Data square = Record(PdfPageComment::kSquare, {{150, 300}, {260, 380}});
        square.color = folvane::PdfColor(1, 0, 0);
        square.border.width = 3;
        PdfPageComment::Data ink = Record(PdfPageComment::kInk, {});
        ink.ink = {{{100, 100}, {200, 150}, {300, 120}}};
        ink.color = folvane::PdfColor(0, 0, 1);
        ink.border.width = 2;
        std::vector<PdfRect> rects;
        for (PdfPageComment::Data* d : {&note, &square, &ink}) {
            ASSERT_TRUE(page->GetAnnotManager()->AddComment(*d, false));
            // As the exported add does: the appearance is built right after.
            page->GetAnnotManager()->RefreshCommentAppearance(static_cast<int>(d->id & 0xffffffffu));
            rects.push_back(d->rect);
        }
        // A note does not turn with the page (NoRotate): poppler keeps it upright with its
        // corner where the Rect's upper-left corner is, which on a quarter-turned page puts the
        // same box just right of the Rect.
        if (box == kTurned)
            rects[0] = PdfRect{rects[0].x1, rects[0].y0, 2 * rects[0].x1 - rects[0].x0, rects[0].y1};
        const std::string out = SaveCopy(*doc, dir, "drawn.pdf");
        ASSERT_TRUE(fzdoctest::QpdfChecks(out));
        // As a viewer shows the page: its visible area only.
        const std::string prefix = dir.File("drawn");
        ASSERT_EQ(0, fzdoctest::Run({"pdftoppm", "-r", "72", "-cropbox", "-singlefile", out, prefix}).status);
        const imagetest::Raster raster = imagetest::ReadPpm(prefix + ".ppm");
        ASSERT_GT(raster.width, 0);
        // One pixel per unit: the visible area is 612 by 792, or 692 by 512 turned.
        ASSERT_EQ(box == kUpright ? 612 : 692, raster.width);
        const float height = static_cast<float>(raster.height);
        // Rotated space has y upwards from the visible area's lower-left corner; pixels count
        // down from its top.
        auto inside = [&](const PdfRect& r, int x, int y, float slack) {
            const float top = height - r.y1, bottom = height - r.y0;
            return x + 1 >= r.x0 - slack && x <= r.x1 + slack && y + 1 >= top - slack && y <= bottom + slack;
        };
        std::vector<int> inked(rects.size(), 0);
        int outside = 0;
        for (int y = 0; y < raster.height; ++y) {
            for (int x = 0; x < raster.width; ++x) {
                const unsigned char* p = raster.At(x, y);
                if (p[0] > 240 && p[1] > 240 && p[2] > 240)
                    continue;
                bool any = false;
                for (size_t i = 0; i < rects.size(); ++i) {
                    if (inside(rects[i], x, y, 1.0f)) {
                        ++inked[i];
                        any = true;
                    }
                }
                if (!any && outside++ < 5)
                    ADD_FAILURE() << "drawn at " << x << "," << y;
            }
        }
        EXPECT_EQ(0, outside);
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_GT(inked[i], 20) << "comment " << i;
    }
}
