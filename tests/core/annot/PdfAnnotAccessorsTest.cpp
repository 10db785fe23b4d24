// The typed getters and setters of an annotation's keys: neutral values for absent and mistyped
// entries, the type guards of the setters, names kept apart from strings, and no number that is
// not finite ever written.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnnotDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "FzDocTestSupport.h"
#include "annot/PdfAnnot.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "annot/PdfPageComment.h"
#include "page/PdfPage.h"

using folvane::FzObject;
using folvane::PdfAnnot;
using folvane::PdfBorderStyle;
using folvane::PdfColor;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfString;

namespace {

// The value of a key in PDF syntax (tight), "-" when absent.
std::string Show(const PdfAnnot& annot, const char* key)
{
    // A key that is absent and a key holding the null object both come out as "-", so a case
    // cannot tell the two apart. An empty string is different: it prints as "()".
    const FzObject value = annot.GetDictionary().DictGet(key);
    if (value.IsEmpty() || value.IsNull())
        return "-";
    std::ostringstream out;
    // Printed tight, blanks appear only where two tokens would otherwise run together, so expected
    // texts read "[/None/ClosedArrow]" and "<</W 2/S/D>>".
    value.Print(out);
    return out.str();
}

// Default stream formatting prints whole floats without a decimal point: {1, 2} and {3, 4} give
// "(1 2)(3 4)", and no points give an empty string.
std::string Points(const std::vector<PdfPoint>& points)
{
    std::ostringstream out;
    for (const PdfPoint& p : points)
        out << "(" << p.x << " " << p.y << ")";
    return out.str();
}

// One row of a table. The check gets the annotation by non-const reference, so the same runner
// serves the getter tests and the setter tests.
struct Case {
    const char* name;
    std::string dict; // the inside of the annotation dictionary
    // A std::function rather than a plain function pointer, because the checks for numbers that
    // are not finite capture the test's local variables.
    std::function<void(PdfAnnot&)> check;
};

// Each case gets an annotation of its own on one page.
void RunCases(const std::vector<Case>& cases)
{
    // Declared before the document so that it is destroyed after it: the directory must outlive
    // the document opened from it.
    fzdoctest::TempDir dir;
    // The cases share one file, and their dictionaries become the objects from 4 on in table
    // order. A "4 0 R" inside a case therefore points at the annotation of the table's first case.
    std::vector<std::string> annots;
    for (const Case& c : cases)
        annots.push_back("<< /Type /Annot " + c.dict + " >>");
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", "/MediaBox [0 0 200 200]", annots);
    // A failed ASSERT returns from this helper only, not from the calling test. That is enough
    // here because the tests do nothing after RunCases.
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // The array keeps the order in which the dictionaries were passed, so a case and its
    // annotation share one index.
    const FzObject list = page->GetDictionary().DictGet("Annots");
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The accessors are wrapped directly around the case's own dictionary. What a setter
        // writes in one case cannot show up in another.
        PdfAnnot annot(page, list.ArrayGet(static_cast<int>(i)));
        cases[i].check(annot);
    }
}

} // namespace

TEST(PdfAnnotAccessorsTest, ReadsGiveNeutralValuesForAbsentAndMistypedEntries)
{
    RunCases({
        {"CA absent, C of five", "/Subtype /Square /C [1 0 0 0.5 0.2]",
         [](PdfAnnot& a) {
             // An absent CA means opaque and reads as 1. A CA of the wrong type is another matter:
             // the name /Half in a later case reads as 0.
             EXPECT_FLOAT_EQ(1.0f, a.GetOpacity());
             // The number of components is not checked on reading: five numbers come back as five.
             // The cast compares the colour as the plain vector it is based on.
             EXPECT_EQ((std::vector<float>{1, 0, 0, 0.5f, 0.2f}), static_cast<const std::vector<float>&>(a.GetColor()));
             // An absent IC is an empty colour, which keeps "no fill" apart from black.
             EXPECT_TRUE(a.GetInteriorColor().empty());
             EXPECT_EQ(0, a.GetRotate());
             EXPECT_FALSE(a.GetOpen());
             EXPECT_EQ(0, a.GetHighlightMode());
         }},
        {"CA 0.5", "/Subtype /Square /CA 0.5", [](PdfAnnot& a) { EXPECT_FLOAT_EQ(0.5f, a.GetOpacity()); }},
        {"CA a name", "/Subtype /Square /CA /Half", [](PdfAnnot& a) { EXPECT_FLOAT_EQ(0.0f, a.GetOpacity()); }},
        {"QuadPoints of five numbers", "/Subtype /Highlight /QuadPoints [1 2 3 4 5]",
         [](PdfAnnot& a) { EXPECT_EQ("(1 2)(3 4)", Points(a.GetQuadPoints())); }},
        {"InkList with a name inside", "/Subtype /Ink /InkList [[0 0 10 10] /X [5 5 6 6]]",
         [](PdfAnnot& a) {
             // The list ends at the first entry that is no array. The stroke before /X is
             // returned, and [5 5 6 6] behind it is not.
             ASSERT_EQ(1u, a.GetInkList().size());
             EXPECT_EQ("(0 0)(10 10)", Points(a.GetInkList()[0]));
         }},
        {"LE one name", "/Subtype /Line /LE /OpenArrow",
         [](PdfAnnot& a) {
             // A single name instead of an array counts as the start ending alone: the list has
             // one entry, /OpenArrow as 5, and the end reads as 0.
             EXPECT_EQ((std::vector<int32_t>{5}), a.GetLineEndings());
             EXPECT_EQ(5, a.GetLineEndingStart());
             EXPECT_EQ(0, a.GetLineEndingEnd());
         }},
        {"LE an unknown name", "/Subtype /Line /LE [/Butt /Foo]",
         [](PdfAnnot& a) { EXPECT_EQ((std::vector<int32_t>{1, 0}), a.GetLineEndings()); }},
        {"LE of one entry", "/Subtype /Line /LE [/Square]",
         [](PdfAnnot& a) {
             // An array that is too short behaves like the single name: /Square is 9 at the start,
             // and the missing second entry reads as 0.
             EXPECT_EQ(9, a.GetLineEndingStart());
             EXPECT_EQ(0, a.GetLineEndingEnd());
         }},
        {"dashed BS", "/Subtype /Square /BS << /W 2 /S /D /D [3 1] >>",
         [](PdfAnnot& a) {
             // The style letter /D becomes code 2, and the dash array is passed on as it stands.
             const PdfBorderStyle b = a.GetBorderStyle();
             EXPECT_FLOAT_EQ(2.0f, b.width);
             EXPECT_EQ(2, b.style);
             EXPECT_EQ((std::vector<float>{3, 1}), b.dash);
         }},
        {"solid BS with a dash", "/Subtype /Square /BS << /S /S /D [3 1] >>",
         [](PdfAnnot& a) {
             // The dash array counts only for the dashed style, so [3 1] is dropped for /S. With
             // no W the width falls back to 1.
             const PdfBorderStyle b = a.GetBorderStyle();
             EXPECT_FLOAT_EQ(1.0f, b.width);
             EXPECT_TRUE(b.dash.empty());
         }},
        {"Border without BS", "/Subtype /Square /Border [0 0 3]",
         [](PdfAnnot& a) { EXPECT_FLOAT_EQ(3.0f, a.GetBorderStyle().width); }},
        {"free text framed by RD", "/Subtype /FreeText /RD [4 4 4 4]",
         [](PdfAnnot& a) { EXPECT_FLOAT_EQ(4.0f, a.GetBorderStyle().width); }},
        {"link without border", "/Subtype /Link",
         [](PdfAnnot& a) { EXPECT_FLOAT_EQ(0.0f, a.GetBorderStyle().width); }},
        {"cloudy BE", "/Subtype /Polygon /BE << /S /C /I 2 >>",
         [](PdfAnnot& a) {
             // The effect /C reads as 1 with its intensity from I. Without I, the next case
             // expects intensity 0 and not some default strength.
             EXPECT_EQ(1, a.GetBorderStyle().effect);
             EXPECT_FLOAT_EQ(2.0f, a.GetBorderStyle().intensity);
         }},
        {"cloudy BE without intensity", "/Subtype /Polygon /BE << /S /C >>",
         [](PdfAnnot& a) { EXPECT_FLOAT_EQ(0.0f, a.GetBorderStyle().intensity); }},
        {"CO of one number", "/Subtype /Line /CO [5]",
         [](PdfAnnot& a) {
             // Both start at 1, so that the zeros can come only from the getter. A CO with one
             // number is ignored as a whole: the 5 is not used for x.
             float x = 1, y = 1;
             a.GetCaptionOffset(&x, &y);
             EXPECT_EQ(0.0f, x);
             EXPECT_EQ(0.0f, y);
         }},
        {"CO of two", "/Subtype /Line /CO [5 6]",
         [](PdfAnnot& a) {
             // Here the start values are 0, the opposite of the case before, so the getter must
             // really store both numbers.
             float x = 0, y = 0;
             a.GetCaptionOffset(&x, &y);
             EXPECT_EQ(5.0f, x);
             EXPECT_EQ(6.0f, y);
         }},
        {"RD of three", "/Subtype /Square /Rect [0 0 50 40] /RD [1 2 3]",
         [](PdfAnnot& a) {
             // RD needs four numbers. With three it is ignored and the inner rectangle is Rect
             // itself; had the 1 been applied, x0 would not be 0.
             const PdfRect r = a.GetInnerRect();
             EXPECT_EQ(0.0f, r.x0);
             EXPECT_EQ(40.0f, r.y1);
         }},
        {"review state", "/Subtype /Text /IRT 4 0 R /StateModel (Review) /State (Completed)",
         [](PdfAnnot& a) {
             // State codes are counted within their model: model 2 is Review, and Completed is 3
             // in it.
             EXPECT_EQ(2, a.GetStateModel());
             EXPECT_EQ(3, a.GetState());
         }},
        // Written as names by other programs: still a state reply.
        {"state model as a name", "/Subtype /Text /IRT 4 0 R /StateModel /Review /State /Rejected",
         [](PdfAnnot& a) {
             EXPECT_EQ(2, a.GetStateModel());
             EXPECT_EQ(4, a.GetState());
         }},
        {"marked state that is no name of it", "/Subtype /Text /StateModel (Marked) /State (Completed)",
         [](PdfAnnot& a) {
             // The state is looked up only among the names of its own model. Completed belongs to
             // Review, so under Marked (model 1) it reads as 0.
             EXPECT_EQ(1, a.GetStateModel());
             EXPECT_EQ(0, a.GetState());
         }},
        {"unknown model", "/Subtype /Text /StateModel (Other) /State (Marked)",
         [](PdfAnnot& a) {
             // With an unknown model the state is 0 too, even though Marked is a state name under
             // another model.
             EXPECT_EQ(0, a.GetStateModel());
             EXPECT_EQ(0, a.GetState());
         }},
        {"H, Open, Q and Rotate", "/Subtype /FreeText /H /P /Open true /Q 2 /Rotate 90",
         [](PdfAnnot& a) {
             // The name /P maps to 3, while the first case of this table expects 0 for an absent
             // H.
             EXPECT_EQ(3, a.GetHighlightMode());
             EXPECT_TRUE(a.GetOpen());
             EXPECT_EQ(2, a.GetQuadding());
             EXPECT_EQ(90, a.GetRotate());
         }},
    });
}

TEST(PdfAnnotAccessorsTest, SettersKeepTheirGuardsAndRules)
{
    RunCases({
        {"empty colour, contents and unique name", "/Subtype /Square /C [1 0 0] /Contents (x) /NM (n)",
         [](PdfAnnot& a) {
             // An empty value removes C and Contents, but an empty unique name is stored as an
             // empty string. The three checks below keep that difference fixed.
             a.SetColor(PdfColor());
             a.SetContents(PdfString());
             a.SetUniqueName(PdfString());
             EXPECT_EQ("-", Show(a, "C"));
             EXPECT_EQ("-", Show(a, "Contents"));
             EXPECT_EQ("()", Show(a, "NM"));
             // Accepted on a square. The same call on a note two cases further down writes
             // nothing.
             a.SetInteriorColor({0, 1, 0});
             EXPECT_EQ((PdfColor{0, 1, 0}), a.GetInteriorColor());
         }},
        {"empty intent", "/Subtype /Line /IT /LineArrow",
         [](PdfAnnot& a) {
             // An empty intent is ignored and the old name stays. This differs from the icon name,
             // where an empty string removes the key.
             a.SetIntent("");
             EXPECT_EQ("/LineArrow", Show(a, "IT"));
             a.SetIntent("LineDimension");
             EXPECT_EQ("/LineDimension", Show(a, "IT"));
         }},
        {"IC on a note, Name on a square", "/Subtype /Text",
         [](PdfAnnot& a) {
             // IC is not written to a note, whose subtype is outside the setter's guard.
             a.SetInteriorColor({1, 0, 0});
             EXPECT_EQ("-", Show(a, "IC"));
             a.SetIconName("Help");
             EXPECT_EQ("/Help", Show(a, "Name"));
             // For the icon name, empty means "remove", so the key goes away instead of becoming
             // an empty name.
             a.SetIconName("");
             EXPECT_EQ("-", Show(a, "Name"));
         }},
        {"Name, L, Q and border on kinds without them", "/Subtype /Square",
         [](PdfAnnot& a) {
             // Each of these setters checks the subtype first and does nothing on a square. The
             // empty ink list matters too: on an ink annotation the same call would write "[]".
             a.SetIconName("Help");
             a.SetLinePoints({{0, 0}, {10, 10}});
             a.SetQuadding(1);
             a.SetVertices({{0, 0}});
             a.SetInkList({});
             a.SetCalloutLine({{0, 0}});
             EXPECT_EQ("-", Show(a, "Name"));
             EXPECT_EQ("-", Show(a, "L"));
             EXPECT_EQ("-", Show(a, "Q"));
             EXPECT_EQ("-", Show(a, "Vertices"));
             EXPECT_EQ("-", Show(a, "InkList"));
             EXPECT_EQ("-", Show(a, "CL"));
         }},
        {"L with three points, then two", "/Subtype /Line /L [0 0 1 1]",
         [](PdfAnnot& a) {
             // A line has exactly two points. Three are refused as a whole and the stored L stays;
             // they are not cut down to the first two.
             a.SetLinePoints({{1, 2}, {3, 4}, {5, 6}});
             EXPECT_EQ("[0 0 1 1]", Show(a, "L"));
             a.SetLinePoints({{1, 2}, {3, 4}});
             EXPECT_EQ("(1 2)(3 4)", Points(a.GetLinePoints()));
         }},
        {"line ending at the end of a line without LE", "/Subtype /Line",
         [](PdfAnnot& a) {
             // The end is the second entry of LE, so with no array present the first is filled
             // with None: code 3 gives [/None/ClosedArrow].
             a.SetLineEndingEnd(3);
             EXPECT_EQ("[/None/ClosedArrow]", Show(a, "LE"));
             // Changing the start must carry the existing end over: only the first entry turns
             // into /Butt.
             a.SetLineEndingStart(1);
             EXPECT_EQ("[/Butt/ClosedArrow]", Show(a, "LE"));
         }},
        {"line ending of a callout", "/Subtype /FreeText /IT /FreeTextCallout /LE [/Square /Square]",
         [](PdfAnnot& a) {
             // A callout has one line ending, stored as a single name. The array of two squares in
             // the fixture is replaced by /Butt, not edited.
             a.SetLineEndingStart(1);
             EXPECT_EQ("/Butt", Show(a, "LE"));
             // A callout has no second ending, so this call leaves LE alone.
             a.SetLineEndingEnd(3);
             EXPECT_EQ("/Butt", Show(a, "LE"));
             // An empty callout line is written as an empty array; the key is not removed.
             a.SetCalloutLine({});
             EXPECT_EQ("[]", Show(a, "CL"));
         }},
        {"line ending of a plain free text", "/Subtype /FreeText",
         [](PdfAnnot& a) {
             // Without the FreeTextCallout intent there is no line to end, and LE is not written.
             // Q, in contrast, is accepted on any free text here.
             a.SetLineEndingStart(1);
             EXPECT_EQ("-", Show(a, "LE"));
             a.SetQuadding(2);
             EXPECT_EQ(2, a.GetQuadding());
         }},
        {"dashed border without a dash, then cloudy", "/Subtype /Square /BS << /W 3 /S /D /D [2] /X 1 >>",
         [](PdfAnnot& a) {
             // BS is written anew and not merged: the old dash [2] and the foreign key X are both
             // gone afterwards. A dashed style with an empty dash writes no D.
             PdfBorderStyle b;
             b.width = 2;
             b.style = 2;
             a.SetBorderStyle(b);
             EXPECT_EQ("<</W 2/S/D>>", Show(a, "BS"));
             EXPECT_EQ("-", Show(a, "BE"));
             // An unknown style code falls back to solid. The dash {4, 4} is then left out, since
             // only the dashed style carries one.
             b.style = 9;
             b.effect = 1;
             b.intensity = 1.5f;
             b.dash = {4, 4};
             a.SetBorderStyle(b);
             EXPECT_EQ("<</W 2/S/S>>", Show(a, "BS"));
             EXPECT_EQ("<</S/C/I 1.5>>", Show(a, "BE"));
             // No effect leaves BE as it is.
             b.effect = 0;
             a.SetBorderStyle(b);
             EXPECT_EQ("<</S/C/I 1.5>>", Show(a, "BE"));
         }},
        {"border on a highlight", "/Subtype /Highlight",
         [](PdfAnnot& a) {
             // A highlight has no border, so even a default style leaves no BS behind.
             a.SetBorderStyle(PdfBorderStyle());
             EXPECT_EQ("-", Show(a, "BS"));
         }},
        {"inner rect inside Rect", "/Subtype /FreeText /Rect [100 100 200 200]",
         [](PdfAnnot& a) {
             // RD holds the distance from each side of Rect to the inner rectangle: 110 - 100 and
             // 200 - 190 give 10 on every side, and Rect does not move.
             a.SetInnerRect(PdfRect{110, 110, 190, 190});
             EXPECT_EQ("[100 100 200 200]", Show(a, "Rect"));
             EXPECT_EQ("[10 10 10 10]", Show(a, "RD"));
             // This inner rectangle reaches 10 beyond the left side, which would need a negative
             // difference. Rect grows to x0 90 instead, and the differences become 0.
             a.SetInnerRect(PdfRect{90, 100, 200, 200});
             EXPECT_EQ("[90 100 200 200]", Show(a, "Rect"));
             EXPECT_EQ("[0 0 0 0]", Show(a, "RD"));
             // An empty inner rectangle changes nothing (it would store Rect's corners as RD).
             a.SetInnerRect(PdfRect{0, 0, 0, 0});
             EXPECT_EQ("[90 100 200 200]", Show(a, "Rect"));
             EXPECT_EQ("[0 0 0 0]", Show(a, "RD"));
             // Four differences are needed. Three leave the stored RD as it was.
             a.SetRectDifferences({1, 2, 3});
             EXPECT_EQ("[0 0 0 0]", Show(a, "RD"));
         }},
        {"state under Review, and no model", "/Subtype /Text /IRT 4 0 R",
         [](PdfAnnot& a) {
             // A state has a meaning only within a model. With no StateModel in the dictionary
             // nothing is written.
             a.SetState(1);
             EXPECT_EQ("-", Show(a, "State"));
             // An unknown model code is ignored; it does not fall back to one of the known models.
             a.SetStateModel(3);
             EXPECT_EQ("-", Show(a, "StateModel"));
             // The model has to be set before the state, as the state setter takes its names from
             // the model stored at that moment.
             a.SetStateModel(2);
             // A code beyond the model's names becomes None, and unlike the refused model code it
             // is written.
             a.SetState(9);
             EXPECT_EQ("(Review)", Show(a, "StateModel"));
             EXPECT_EQ("(None)", Show(a, "State"));
             a.SetState(2);
             EXPECT_EQ(2, a.GetState());
             // After the change of model, state code 1 means Marked. Under Review the same code
             // stands for Accepted.
             a.SetStateModel(1);
             a.SetState(1);
             EXPECT_EQ("(Marked)", Show(a, "State"));
         }},
        {"names and strings", "/Subtype /Line /Rotate 90",
         [](PdfAnnot& a) {
             // Zero is the default rotation, so the key is removed instead of being stored as 0.
             a.SetRotate(0);
             EXPECT_EQ("-", Show(a, "Rotate"));
             a.SetRotate(270);
             EXPECT_EQ(270, a.GetRotate());
             // These three keys hold PDF names, and the slash in the printed value is what tells a
             // name from a string.
             a.SetHighlightMode(2);
             a.SetReplyType(1);
             a.SetCaptionPosition(1);
             EXPECT_EQ("/O", Show(a, "H"));
             EXPECT_EQ("/Group", Show(a, "RT"));
             EXPECT_EQ("/Top", Show(a, "CP"));
             EXPECT_EQ(1, a.GetReplyType());
             EXPECT_EQ(1, a.GetCaptionPosition());
             // Unknown codes overwrite the good values just set with the defaults /I, /R and
             // /Inline; they are not ignored.
             a.SetHighlightMode(7);
             a.SetReplyType(5);
             a.SetCaptionPosition(5);
             EXPECT_EQ("/I", Show(a, "H"));
             EXPECT_EQ("/R", Show(a, "RT"));
             EXPECT_EQ("/Inline", Show(a, "CP"));
             // The date text is stored unchanged as a string. Parsing happens only on reading,
             // which gives the year 2024.
             a.SetModDate("D:20240102030405Z");
             EXPECT_EQ("(D:20240102030405Z)", Show(a, "M"));
             EXPECT_EQ(2024, a.GetModDate().GetYear());
             a.SetSubject(PdfString(std::string("s")));
             EXPECT_EQ("s", a.GetSubject().ToUtf8());
             a.SetCaptionOffset(5, 6);
             EXPECT_EQ("[5 6]", Show(a, "CO"));
             a.SetLeaderLineLength(15);
             a.SetLeaderLineExtension(5);
             a.SetCaption(true);
             EXPECT_FLOAT_EQ(15.0f, a.GetLeaderLineLength());
             EXPECT_FLOAT_EQ(5.0f, a.GetLeaderLineExtension());
             EXPECT_TRUE(a.GetCaption());
         }},
        {"references", "/Subtype /Text /IRT 4 0 R /Popup 4 0 R /AA << /E << >> >>",
         [](PdfAnnot& a) {
             // The reference is stored as an indirect reference, printed "5 0 R", and read back as
             // a number.
             a.SetInReplyTo(5);
             EXPECT_EQ(5u, a.GetInReplyTo());
             EXPECT_EQ("5 0 R", Show(a, "IRT"));
             // Object number 0 is no object: the reference is removed, not written as "0 0 R".
             a.SetPopup(0);
             EXPECT_EQ("-", Show(a, "Popup"));
             // An empty object removes the additional actions that the fixture carries.
             a.SetAdditionalActions(FzObject());
             EXPECT_EQ("-", Show(a, "AA"));
             a.SetOpen(true);
             EXPECT_EQ("true", Show(a, "Open"));
         }},
        {"measure on an arrow", "/Subtype /Line /IT /LineArrow",
         [](PdfAnnot& a) {
             // A measure needs a fitting intent. On an arrow the call reports false and leaves no
             // half-written Measure dictionary.
             EXPECT_FALSE(a.SetMeasure(folvane::PdfMeasureInfo(), ""));
             EXPECT_EQ("-", Show(a, "Measure"));
         }},
        {"ink and quadrilaterals", "/Subtype /Ink /QuadPoints [1 1 2 2]",
         [](PdfAnnot& a) {
             // An empty list of quadrilaterals leaves the stored one alone, while the empty ink
             // list below replaces InkList by an empty array.
             a.SetQuadPoints({});
             EXPECT_EQ("[1 1 2 2]", Show(a, "QuadPoints"));
             a.SetInkList({});
             EXPECT_EQ("[]", Show(a, "InkList"));
             // Each stroke becomes an array of its own. The stroke with the single point (2, 2) is
             // kept and not dropped as too short.
             a.SetInkList({{{0, 0}, {1, 1}}, {{2, 2}}});
             EXPECT_EQ("[[0 0 1 1][2 2]]", Show(a, "InkList"));
         }},
    });
}

// Points and numbers come from callers: one that is not finite is written as 0, so that no
// "nan" or "inf" reaches a saved file.
TEST(PdfAnnotAccessorsTest, NumbersThatAreNotFiniteAreWrittenAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    RunCases({
        {"polygon", "/Subtype /Polygon /Rect [0 0 10 10]",
         [&](PdfAnnot& a) {
             // The replacement works number by number: {nan, 1} becomes 0 1 and {2, inf} becomes 2
             // 0. The finite half of a point survives.
             a.SetVertices({{nan, 1}, {2, inf}});
             a.SetQuadPoints({{-inf, 3}, {4, 5}});
             a.SetOpacity(nan);
             a.SetColor({nan, 1, 0});
             // Only x1 is replaced, which leaves a rectangle of zero width, [0 0 0 10]. The setter
             // writes it all the same.
             a.SetRect(PdfRect{0, 0, inf, 10});
             PdfBorderStyle b;
             b.width = nan;
             b.style = 2;
             // The dash keeps both of its entries, as 0 and 2; dropping the infinite one would
             // change the pattern's length.
             b.dash = {inf, 2};
             b.effect = 1;
             b.intensity = nan;
             a.SetBorderStyle(b);
             a.SetCaptionOffset(nan, inf);
             a.SetRectDifferences({nan, 0, 0, inf});
             EXPECT_EQ("[0 1 2 0]", Show(a, "Vertices"));
             EXPECT_EQ("[0 3 4 5]", Show(a, "QuadPoints"));
             EXPECT_EQ("0", Show(a, "CA"));
             EXPECT_EQ("[0 1 0]", Show(a, "C"));
             EXPECT_EQ("[0 0 0 10]", Show(a, "Rect"));
             EXPECT_EQ("<</W 0/S/D/D[0 2]>>", Show(a, "BS"));
             EXPECT_EQ("<</S/C/I 0>>", Show(a, "BE"));
             EXPECT_EQ("[0 0]", Show(a, "CO"));
             EXPECT_EQ("[0 0 0 0]", Show(a, "RD"));
         }},
    });
}

// Through the page: a comment's points with a number that is not finite save as a file qpdf
// takes; a state reply another program wrote with name objects stays a state reply; the keys
// the setters write keep their kinds (names, strings) and the update's rules.
TEST(PdfAnnotAccessorsTest, CommentsWrittenThroughThePageKeepTheSetterRules)
{
    fzdoctest::TempDir dir;
    // The square becomes object 4, and the second annotation replies to it with its state written
    // as names.
    const std::vector<std::string> annots = {
        "<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] /T (Ann) /Subj (Box) >>",
        "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /IRT 4 0 R /StateModel /Review /State /Accepted >>",
    };
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", "/MediaBox [0 0 200 200]", annots);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const std::vector<folvane::PdfPageComment::ReplyData> states = page->GetAnnotManager()->GetStateReplies(4);
    // An ASSERT, because the next two lines read the first element and must not run on an empty
    // list.
    ASSERT_EQ(1u, states.size());
    EXPECT_EQ(2, states[0].stateModel);
    EXPECT_EQ(1, states[0].state);
    // The state reply must not turn up a second time as a text reply to the same comment.
    EXPECT_TRUE(page->GetAnnotManager()->GetTextReplies(4).empty());

    // An update with empty author and subject keeps T and Subj; empty contents stay absent.
    folvane::PdfPageComment::Data square = page->GetAnnotManager()->GetCommentRecordById(4);
    square.author.clear();
    square.subject.clear();
    square.contents.clear();
    ASSERT_TRUE(page->GetAnnotManager()->UpdateComment(square, false));
    // Read straight from the library document by object number, so the checks see what is stored
    // there and not a copy held by an annotation object.
    const FzObject dict = FzObject::LoadObject(doc->GetLibraryDocument(), 4, 0);
    EXPECT_EQ("Ann", dict.DictGet("T").ToPdfString().ToUtf8());
    EXPECT_EQ("Box", dict.DictGet("Subj").ToPdfString().ToUtf8());
    // The empty contents must not have been written as an empty string; the key is still absent.
    EXPECT_TRUE(dict.DictGet("Contents").IsEmpty());
    EXPECT_TRUE(dict.DictGet("Rotate").IsEmpty());
    // The fixture has neither BS nor M, so both come from the update. Their kinds matter: S must
    // be a name and M a string.
    EXPECT_TRUE(dict.DictGet("BS").DictGet("S").IsName());
    EXPECT_TRUE(dict.DictGet("M").IsString());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    folvane::PdfPageComment::Data polygon;
    polygon.subtype = folvane::PdfPageComment::kPolygon;
    polygon.rect = PdfRect{60, 60, 120, 120};
    polygon.points = {{60, 60}, {nan, 120}, {120, 60}};
    // A point that is not finite gives a new comment no rect: nothing is made. Written into one
    // that exists, it is no nan in the file.
    EXPECT_FALSE(page->GetAnnotManager()->AddComment(polygon, false));
    // The refused record still has id 0, so it can be used again below for the attempt that
    // succeeds.
    EXPECT_EQ(0u, polygon.id);
    // With three finite points the comment can be made. AddComment stores the new id in the
    // record, and the update two lines further on relies on it.
    polygon.points = {{60, 60}, {90, 120}, {120, 60}};
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(polygon, false));
    polygon.points = {{60, 60}, {nan, 120}, {120, 60}};
    ASSERT_TRUE(page->GetAnnotManager()->UpdateComment(polygon, false));
    // The object number is the low 32 bits of the comment's id.
    const FzObject made = FzObject::LoadObject(doc->GetLibraryDocument(), static_cast<int>(polygon.id & 0xffffffffu), 0);
    std::ostringstream vertices;
    made.DictGet("Vertices").Print(vertices);
    EXPECT_EQ(std::string::npos, vertices.str().find("nan")) << vertices.str();
    // The point with the bad number is kept with 0 in its place: three points still give six
    // numbers, not five or four.
    EXPECT_EQ(6, made.DictGet("Vertices").ArrayLength());

    const std::string out = dir.File("written.pdf");
    // The checks so far look at objects in memory. Saving and handing the file to two outside
    // tools shows that the written syntax holds as well.
    ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_EQ(0, fzdoctest::Run({"pdfinfo", out}).status);
}
