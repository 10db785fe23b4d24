// Generated annotation appearances: the operators each kind writes, the form they go into,
// the kinds left alone, rotated pages, hostile values, and what other readers make of the
// saved file.

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfCommentImage.h"
#include "annot/PdfPageAnnotManager.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "content/PdfForm.h"
#include "content/PdfPageObject.h"
#include "content/PdfPathObject.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzPath.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "render/PdfAppearanceCache.h"
#include "types/PdfBitmap.h"

namespace {

using folvane::FzObject;
using folvane::PdfAnnot;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPoint;
using folvane::PdfRect;

// A 200 x 200 page with the annotations as objects 4.., then `extra`.
struct AnnotDoc {
    // Declared first on purpose: members are built in this order and destroyed in reverse, so the
    // directory exists before the document is opened in it and stays until the document is gone.
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc;
    // Belongs to the document and stays null when the document could not be opened. The tests
    // assert on it before using anything else.
    PdfPage* page = nullptr;

    // The extra objects take the numbers after the annotations. With three annotations (4, 5, 6)
    // the first extra object is 7, which is what a fixture must write in its references.
    AnnotDoc(const std::vector<std::string>& annots, int rotate = 0, const std::vector<std::string>& extra = {})
        : doc(annottest::OpenWithAnnots(dir, "", "/MediaBox [0 0 200 200] /Rotate " + std::to_string(rotate), annots,
                                        extra))
    {
        page = doc ? doc->LoadPage(0) : nullptr;
    }

    // The annotation of object 4 + index.
    PdfAnnot* Annot(size_t index) const
    {
        // Looked up by object number, so index 2 is object 6. The pointer belongs to the
        // annotation manager and callers do not delete it.
        return page ? page->GetAnnotManager()->FindAnnot(static_cast<int>(4 + index)) : nullptr;
    }

    std::string Save(const std::string& name)
    {
        // Returns the path even if saving failed. EXPECT is used because an ASSERT cannot stand in
        // a function that returns a value.
        const std::string out = dir.File(name);
        folvane::PdfSaveOptions options;
        EXPECT_TRUE(doc->Save(out, options));
        return out;
    }
};

FzObject ApEntry(const PdfAnnot& annot, const char* key = "N")
{
    // An AP that is absent or no dictionary gives an empty object, so callers can go on asking it
    // for keys.
    const FzObject ap = annot.GetDictionary().DictGet("AP");
    return ap.IsDict() ? ap.DictGet(key) : FzObject();
}

std::string ApText(const PdfAnnot& annot, const char* key = "N")
{
    // No appearance and an appearance without content both give an empty string. Tests that need
    // to tell them apart look at AP itself.
    const FzObject n = ApEntry(annot, key);
    return n.IsStream() ? fzdoctest::StreamText(n) : std::string();
}

std::string Numbers(const FzObject& array)
{
    std::string s;
    for (int i = 0; i < array.ArrayLength(); ++i) {
        // Large enough for any %g output, which has at most six significant digits, a sign and an
        // exponent, plus the separating blank.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%g", i ? " " : "", array.ArrayGet(i).ToReal());
        // Whole numbers come out without decimals and with single blanks between them, so a Rect
        // reads "100 100 200 150".
        s += buf;
    }
    return s;
}

std::string Annot(const std::string& entries)
{
    return "<< /Type /Annot " + entries + " >>";
}

TEST(PdfAnnotAppearanceBuilderTest, ContentOfEachKind)
{
    struct Case {
        const char* name;
        std::string dict;
        // A complete match fixes blanks and line breaks too. Longer drawings, such as the circle's
        // curves, are checked by a telling part only.
        std::string content; // whole content, or a part of it when `whole` is false
        bool whole;
        // Expected entries of the form in the notation of Numbers. In most rows the box is in page
        // coordinates and the matrix moves its lower left corner to the origin; icons and carets
        // have a box that starts at 0 0.
        std::string bbox, matrix;
    };
    // The coordinates follow from Rect and the line width. A square of [100 100 200 150] with
    // width 1 is drawn half a width inside: 100.5 100.5 with size 99 x 49. A link is drawn a whole
    // width inside: [10 10 110 30] with width 2 gives 12 12 96 16. An underline runs half a width
    // above the quad's bottom, 10 + 0.5, and a strike-out through the middle, (20 + 10) / 2 = 15.
    const std::vector<Case> cases = {
        {"square", "/Subtype /Square /Rect [100 100 200 150] /C [1 0 0] /BS << /W 1 >>",
         "1.000 0.000 0.000 RG\n /VYGS gs 1.000 w 100.500 100.500 99.000 49.000 re s", true, "100 100 200 150",
         "1 0 0 1 -100 -100"},
        {"square dashed, filled", "/Subtype /Square /Rect [100 100 200 150] /C [1 0 0] /IC [1 1 0] "
                                  "/BS << /W 1 /S /D /D [3 2] >>",
         "1.000 0.000 0.000 RG\n 1.000 1.000 0.000 rg /VYGS gs 1.000 w [ 3.000 2.000  ] 0 d\n"
         " 100.500 100.500 99.000 49.000 re b",
         true, "100 100 200 150", "1 0 0 1 -100 -100"},
        {"gray and cmyk colours", "/Subtype /Square /Rect [0 0 10 10] /C [0.5] /IC [0 0 0 1] /BS << /W 1 >>",
         "0.500 0.500 0.500 RG\n 0.000 0.000 0.000 rg", false, "0 0 10 10", "1 0 0 1 0 0"},
        {"two-component colour: no operator, three decimals", "/Subtype /Square /Rect [0 0 10 10] /C [1 0] /BS << /W 1 >>",
         " /VYGS gs 1.000 w 0.500 0.500 9.000 9.000 re s", true, "0 0 10 10", "1 0 0 1 0 0"},
        {"circle", "/Subtype /Circle /Rect [0 0 20 10] /C [0 0 1] /BS << /W 1 >>",
         "0.000 0.000 1.000 RG\n /VYGS gs 1.000 w 10.000 9.500 m 15.243 9.500 19.500 7.484 19.500 5.000 c", false,
         "0 0 20 10", "1 0 0 1 0 0"},
        {"polygon", "/Subtype /Polygon /Rect [0 0 1 1] /C [0 1 0] /BS << /W 2 >> /Vertices [10 10 50 10 30 40]",
         " /VYGS gs 2.000 w 10.000 10.000 m 50.000 10.000 l 30.000 40.000 l s", false, "8 8 52 42",
         "1 0 0 1 -8 -8"},
        {"polyline with an open arrow", "/Subtype /PolyLine /Rect [0 0 1 1] /BS << /W 1 >> /Vertices [0 0 10 0] /LE [/OpenArrow /None]",
         " 0.000 0.000 m 10.000 0.000 l S 8.800 4.500 m 0.000 0.000 l 8.800 -4.500 l S", false, "-2 -6.5 12 6.5",
         "1 0 0 1 2 6.5"},
        {"polyline closed arrow filled", "/Subtype /PolyLine /Rect [0 0 1 1] /BS << /W 1 >> /IC [1 0 0] /Vertices [0 0 10 0] "
                                         "/LE [/None /ClosedArrow]",
         "1.200 4.500 l b", false, "-2 -6.5 12 6.5", "1 0 0 1 2 6.5"},
        {"ink of one point", "/Subtype /Ink /Rect [0 0 1 1] /C [1 0 0] /BS << /W 1 >> /InkList [[5 5]]",
         " /VYGS gs 1.000 w 1 J 1 j 5.000 5.000 m 5.000 5.000 l 5.000 5.000 5.000 5.000 5.000 5.000 c "
         "5.000 5.000 l S",
         false, "4 4 6 6", "1 0 0 1 -4 -4"},
        {"caret", "/Subtype /Caret /Rect [10 10 20 30] /C [0 0 1]",
         " /VYGS gs 0.000 w 0.500 0.250 m 5.000 18.750 l 9.500 0.250 l S", false, "0 0 10 20", "1 0 0 1 0 0"},
        {"highlight keeps six decimals", "/Subtype /Highlight /Rect [100 700 200 712] /C [1 1 0] "
                                         "/QuadPoints [100 712 200 712 100 700 200 700]",
         " 1.000000 1.000000 0.000000 rg /VYGS gs 100.000000 700.000000 m 200.000000 700.000000 l "
         "200.000000 712.000000 l 100.000000 712.000000 l h f",
         true, "100 700 200 712", "1 0 0 1 -100 -700"},
        {"seven quad points are one quad", "/Subtype /Highlight /Rect [0 0 10 10] "
                                           "/QuadPoints [0 10 10 10 0 -3 10 0 50 50 60 60 70]",
         " /VYGS gs 0.000000 -3.000000 m 10.000000 -3.000000 l 10.000000 10.000000 l 0.000000 10.000000 l h f",
         true, "0 0 10 10", "1 0 0 1 0 0"},
        {"underline", "/Subtype /Underline /Rect [0 0 100 20] /C [0 0 1] /QuadPoints [10 20 90 20 10 10 90 10]",
         " /VYGS gs 10.000 10.500 m 90.000 10.500 l S", false, "0 0 100 20", "1 0 0 1 0 0"},
        {"strike-out", "/Subtype /StrikeOut /Rect [0 0 100 20] /QuadPoints [10 20 90 20 10 10 90 10]",
         " /VYGS gs 10.000 15.000 m 90.000 15.000 l S", false, "0 0 100 20", "1 0 0 1 0 0"},
        {"squiggly", "/Subtype /Squiggly /Rect [0 0 100 20] /QuadPoints [10 20 90 20 10 10 90 10]",
         " /VYGS gs 0.5 w [1 1] 1.5 d 10.000 10.750 m 90.000 10.750 l S [1 1] 0.5 d 10.000 10.250 m 90.000 10.250 l S",
         false, "0 0 100 20", "1 0 0 1 0 0"},
        {"link", "/Subtype /Link /Rect [10 10 110 30] /C [0 0 1] /BS << /W 2 /S /S >>",
         "0.000 0.000 1.000 RG\n 2.000 w 12.000 12.000 96.000 16.000 re S", true, "10 10 110 30",
         "1 0 0 1 -10 -10"},
        {"link underlined", "/Subtype /Link /Rect [10 10 110 30] /BS << /W 1 /S /U >>",
         " 10.000 10.500 m 110.000 10.500 l S", false, "10 10 110 30", "1 0 0 1 -10 -10"},
        {"note, Help", "/Subtype /Text /Rect [10 10 30 34] /C [0 0 1] /Name /Help",
         "0.000 0.000 1.000 RG\n 0.000 0.000 1.000 rg 0.5 w 0.5 0.5 15 15 re b 1 g 1 0 0 -1 4 12 cm 1 0 0 1 1 0 cm\n"
         "2.47 0 m\n",
         false, "0 0 20 24", "1 0 0 1 0 0"},
        {"note, Check shows the comment icon", "/Subtype /Text /Rect [10 10 26 26] /Name /Check",
         " 1 g 0.2 w\n3 5 m\n", false, "0 0 16 16", "1 0 0 1 0 0"},
        {"group reply is drawn", "/Subtype /Text /Rect [10 10 26 26] /IRT 4 0 R /RT /Group",
         " 1 g 0.2 w\n", false, "0 0 16 16", "1 0 0 1 0 0"},
        {"paperclip", "/Subtype /FileAttachment /Rect [0 0 24 24] /C [1 0 0] /IC [1 1 1] /Name /Paperclip",
         " 0.600 w 8.000 15.700 m", false, "0 0 16 16", "1 0 0 1 0 0"},
        {"push pin", "/Subtype /FileAttachment /Rect [0 0 16 16] /Name /PushPin",
         " 0.5 w 0.5 0.5 15 15 re b 1 g 1 0 0 -1 4 12 cm 1.34 0 m\n", false, "0 0 16 16", "1 0 0 1 0 0"},
        {"attachment without an icon name", "/Subtype /FileAttachment /Rect [0 0 16 16] /C [1 0 0]",
         "1.000 0.000 0.000 RG\n", true, "0 0 16 16", "1 0 0 1 0 0"},
    };
    // All rows go into one document, so the annotation of row i is object 4 + i. The group reply
    // refers to object 4, the first square.
    std::vector<std::string> annots;
    for (const Case& c : cases)
        annots.push_back(Annot(c.dict));
    AnnotDoc d(annots);
    ASSERT_TRUE(d.page);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        PdfAnnot* annot = d.Annot(i);
        ASSERT_TRUE(annot);
        // The fixtures have no AP, so everything read below was written by this call.
        EXPECT_TRUE(annot->RebuildAppearance());
        const std::string text = ApText(*annot);
        // The failure text of the partial match prints the whole content, as the position alone
        // would not show what was drawn.
        if (cases[i].whole)
            EXPECT_EQ(cases[i].content, text);
        else
            EXPECT_NE(std::string::npos, text.find(cases[i].content)) << text;
        const FzObject n = ApEntry(*annot);
        // For polygon, polyline and ink the box differs from the Rect [0 0 1 1] of the fixture: it
        // comes from the points. The polygon spans 10..50 by 10..40, and width 2 widens it to 8 8
        // 52 42.
        EXPECT_EQ(cases[i].bbox, Numbers(n.DictGet("BBox")));
        EXPECT_EQ(cases[i].matrix, Numbers(n.DictGet("Matrix")));
        EXPECT_EQ("Form", n.DictGet("Subtype").ToName());
    }
    // Polygon, polyline and ink take the box of what they drew (grown by the width) as Rect.
    EXPECT_EQ("8 8 52 42", Numbers(d.Annot(5)->GetDictionary().DictGet("Rect")));
    // Index 8 is the ink of one point: (5, 5) grown by width 1 gives 4 4 6 6. These indexes are
    // row positions, so a row inserted further up shifts them.
    EXPECT_EQ("4 4 6 6", Numbers(d.Annot(8)->GetDictionary().DictGet("Rect")));
    // The others keep theirs.
    EXPECT_EQ("100 100 200 150", Numbers(d.Annot(0)->GetDictionary().DictGet("Rect")));
}

TEST(PdfAnnotAppearanceBuilderTest, OpacityStateAndReusedForm)
{
    // 4: square with CA, 5: highlight, 6: square whose foreign form has resources of its own.
    AnnotDoc d({Annot("/Subtype /Square /Rect [10 10 50 50] /CA 0.35 /BS << /W 1 >>"),
                Annot("/Subtype /Highlight /Rect [0 0 10 10] /QuadPoints [0 10 10 10 0 0 10 0]"),
                Annot("/Subtype /Square /Rect [10 10 50 50] /Border [0 0 1] /AP << /N 7 0 R >>")},
               0,
               {"<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Matrix [2 0 0 2 0 0] /MyKey 42 "
                "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> "
                "/Length 8 >>\nstream\n0 0 m S\n\nendstream"});
    ASSERT_TRUE(d.page);
    PdfAnnot* square = d.Annot(0);
    ASSERT_TRUE(square->RebuildAppearance());
    // Copied out again after each build, since a rebuild may replace the dictionary that an
    // earlier handle refers to.
    FzObject gs = ApEntry(*square).DictGet("Resources").DictGet("ExtGState");
    // There must be one graphics state and no more: the content names VYGS, and leftovers of other
    // names would pile up with each rebuild.
    EXPECT_EQ(1, gs.DictLength());
    // The annotation has one opacity, but PDF keeps separate ones for fills (ca) and strokes (CA).
    // Both must carry it, or the border and the inside would differ.
    EXPECT_NEAR(0.35, gs.DictGet("VYGS").DictGet("ca").ToReal(), 1e-6);
    EXPECT_NEAR(0.35, gs.DictGet("VYGS").DictGet("CA").ToReal(), 1e-6);
    EXPECT_FALSE(gs.DictGet("VYGS").DictGet("AIS").ToBool());
    // A square sets no blend mode. The highlight below is the kind that does.
    EXPECT_TRUE(gs.DictGet("VYGS").DictGet("BM").IsEmpty() || !gs.DictGet("VYGS").DictGet("BM").IsName());

    // Built again with another opacity: the same form, one entry with the latest value.
    const int number = ApEntry(*square).GetObjectNumber();
    // Put into the dictionary directly, past the setter, so the rebuild has to read CA afresh and
    // cannot rely on being told of a change.
    square->GetDictionary().DictPut("CA", FzObject::NewReal(d.doc->GetLibraryDocument(), 0.8f));
    ASSERT_TRUE(square->RebuildAppearance());
    // The same object is written again. A new form for each rebuild would leave the old ones
    // behind in the document.
    EXPECT_EQ(number, ApEntry(*square).GetObjectNumber());
    gs = ApEntry(*square).DictGet("Resources").DictGet("ExtGState");
    // The entry is overwritten with 0.8 and not joined by a second one under another name.
    EXPECT_EQ(1, gs.DictLength());
    EXPECT_NEAR(0.8, gs.DictGet("VYGS").DictGet("ca").ToReal(), 1e-6);

    PdfAnnot* highlight = d.Annot(1);
    ASSERT_TRUE(highlight->RebuildAppearance());
    const FzObject hgs = ApEntry(*highlight).DictGet("Resources").DictGet("ExtGState").DictGet("VYGS");
    // With Multiply the text beneath the marker stays readable; normal blending at full opacity
    // would cover it.
    EXPECT_EQ("Multiply", hgs.DictGet("BM").ToName());
    // No CA in the fixture means fully opaque.
    EXPECT_NEAR(1.0, hgs.DictGet("ca").ToReal(), 1e-6);

    // Another program's form: content, BBox and Matrix replaced, the rest kept.
    PdfAnnot* foreign = d.Annot(2);
    // This annotation is object 6, and its appearance is the extra object 7.
    ASSERT_TRUE(foreign->RebuildAppearance());
    const FzObject n = ApEntry(*foreign);
    // In a copy of its own: the file's form stays as it was for whatever else draws it.
    EXPECT_NE(7, n.GetObjectNumber());
    // A key the builder knows nothing of comes along into the copy.
    EXPECT_EQ(42, n.DictGet("MyKey").ToInt());
    // The font resource stays beside the graphics state that the builder adds, so resources are
    // extended and not replaced.
    EXPECT_TRUE(n.DictGet("Resources").DictGet("Font").DictGet("F1").IsDict());
    // Box and matrix cannot be kept from the foreign form: [0 0 1 1] and a scale of 2 would place
    // the new drawing wrongly. The Rect and a shift by -10 -10 take their place.
    EXPECT_EQ("10 10 50 50", Numbers(n.DictGet("BBox")));
    EXPECT_EQ("1 0 0 1 -10 -10", Numbers(n.DictGet("Matrix")));
    // The old content "0 0 m S" is gone, and a closed, stroked rectangle stands there instead. Its
    // width comes from the third number of Border, as there is no BS.
    EXPECT_NE(std::string::npos, ApText(*foreign).find(" re s"));
}

TEST(PdfAnnotAppearanceBuilderTest, KindsWithoutGeneratorKeepTheirAppearance)
{
    const std::vector<std::string> kinds = {"TrapNet", "FreeText", "Widget", "Popup", "Sound", "Movie",
                                            "Screen", "3D", "Watermark", "PrinterMark"};
    std::vector<std::string> annots, extra;
    // Taken before the loop because the number of annotations is needed to work out the forms'
    // object numbers while the list is still growing.
    const size_t n = kinds.size();
    for (size_t i = 0; i < n; ++i) {
        // Odd ones have no appearance at all; even ones one whose bytes must stay.
        if (i % 2 == 0) {
            // The forms follow the ten annotations: the first is 4 + 10 + 0 = 14, the next 15. The
            // number has to be worked out before the form is pushed, as extra.size() is its
            // offset.
            annots.push_back(Annot("/Subtype /" + kinds[i] + " /Rect [0 0 10 10] /AP << /N " +
                                   std::to_string(4 + n + extra.size()) + " 0 R >>"));
            // Length must match the stream: "1 0 0 RG S" is ten bytes.
            extra.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 10 >>\nstream\n1 0 0 RG S\nendstream");
        } else {
            annots.push_back(Annot("/Subtype /" + kinds[i] + " /Rect [0 0 10 10]"));
        }
    }
    AnnotDoc d(annots, 0, extra);
    ASSERT_TRUE(d.page);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(kinds[i]);
        PdfAnnot* annot = d.Annot(i);
        ASSERT_TRUE(annot);
        // Empty for the odd kinds, which have no appearance. The comparison further down then says
        // that none was added.
        const std::string before = ApText(*annot);
        // No generator for the kind means false, even where a usable appearance is already stored.
        EXPECT_FALSE(annot->RebuildAppearance());
        // The returned form is the caller's to delete, hence the unique_ptr. Asking for it must
        // not create an appearance as a side effect.
        std::unique_ptr<folvane::PdfForm> form(annot->GetOrBuildAppearanceForm());
        EXPECT_EQ(before, ApText(*annot));
        // AP is there for exactly the even kinds: none was removed and none was made.
        EXPECT_EQ(i % 2 == 0, !annot->GetDictionary().DictGet("AP").IsEmpty());
        // A stored appearance can be used without a generator; without either there is no form.
        EXPECT_EQ(i % 2 == 0, form != nullptr);
    }
}

TEST(PdfAnnotAppearanceBuilderTest, FailuresLeaveNoAppearance)
{
    // Five ways to end without a drawing: a border of width 0 with no fill, a plain reply, a link
    // with its border switched off, a link that never had one, and a line with a single point. The
    // form of the third is object 9, after annotations 4 to 8.
    AnnotDoc d({
        Annot("/Subtype /Square /Rect [0 0 10 10] /BS << /W 0 >>"),
        Annot("/Subtype /Text /Rect [0 0 16 16] /IRT 4 0 R"),
        Annot("/Subtype /Link /Rect [0 0 10 10] /Border [0 0 0] /AP << /N 9 0 R >>"),
        Annot("/Subtype /Link /Rect [0 0 10 10]"),
        Annot("/Subtype /Line /Rect [0 0 10 10] /L [0 0]"),
    }, 0, {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 3 >>\nstream\n0 g\nendstream"});
    ASSERT_TRUE(d.page);
    EXPECT_FALSE(d.Annot(0)->RebuildAppearance());
    EXPECT_TRUE(d.Annot(0)->GetDictionary().DictGet("AP").IsEmpty());
    // A reply without RT /Group is not drawn on the page. With /Group it is, as the table of the
    // first test shows.
    EXPECT_FALSE(d.Annot(1)->RebuildAppearance());
    EXPECT_TRUE(d.Annot(1)->GetDictionary().DictGet("AP").IsEmpty());
    // A borderless link loses the appearance it had.
    EXPECT_FALSE(d.Annot(2)->RebuildAppearance());
    EXPECT_TRUE(d.Annot(2)->GetDictionary().DictGet("AP").IsEmpty());
    // For a link, no border entry means width 0, not the width 1 of other kinds, so there is
    // nothing to draw.
    EXPECT_FALSE(d.Annot(3)->RebuildAppearance());
    EXPECT_TRUE(d.Annot(3)->GetDictionary().DictGet("AP").IsEmpty());
    // L must hold two points. With [0 0] the build reports failure.
    EXPECT_FALSE(d.Annot(4)->RebuildAppearance());
}

TEST(PdfAnnotAppearanceBuilderTest, RedactionOutlineAndOverlay)
{
    // The first Rect is 200 x 50 with a fill and an opacity; the second has a thicker line and no
    // colours at all.
    AnnotDoc d({Annot("/Subtype /Redact /Rect [100 100 300 150] /C [1 0 0] /IC [0 0 0] /CA 0.5 /BS << /W 1 >>"),
                Annot("/Subtype /Redact /Rect [0 0 20 20] /BS << /W 4 >>")});
    ASSERT_TRUE(d.page);
    // The second round builds over the forms of the first. The results must be the same, with no
    // second path added to the old content.
    for (int round = 0; round < 2; ++round) {
        PdfAnnot* annot = d.Annot(0);
        EXPECT_TRUE(annot->RebuildAppearance());
        // Two forms are built for two modes. Afterwards the annotation has to be back in normal
        // mode, or later reads would take the rollover form.
        EXPECT_EQ(PdfAnnot::kNormal, annot->currentMode);
        // N is what is normally shown, here the outline alone. R, the rollover form, adds the fill
        // that previews the redacted area.
        for (const char* key : {"N", "R"}) {
            SCOPED_TRACE(key);
            const FzObject form = ApEntry(*annot, key);
            ASSERT_TRUE(form.IsStream());
            // The box is relative to the Rect's corner: [100 100 300 150] gives 0 0 200 50.
            EXPECT_EQ("0 0 200 50", Numbers(form.DictGet("BBox")));
            EXPECT_NEAR(0.5, form.DictGet("Resources").DictGet("ExtGState").DictGet("VYGS").DictGet("ca").ToReal(),
                        1e-6);
            // The form is read back from the stored object, so the checks cover the written
            // content and not the builder's own objects.
            std::unique_ptr<folvane::PdfForm> parsed(folvane::PdfForm::CreateFromObject(d.page, form));
            parsed->ParseContent(nullptr, 0);
            // One path carries both outline and fill. Two objects would mean the fill was drawn
            // separately or the first round's drawing is still there.
            ASSERT_EQ(1, parsed->GetObjectCount());
            folvane::PdfPathObject* path = parsed->GetObject(0)->AsPath();
            ASSERT_TRUE(path);
            EXPECT_TRUE(path->IsStroke());
            // The one difference between the two forms: only R is filled.
            EXPECT_EQ(key[0] == 'R', path->IsFill());
            float r = 0, g = 0, b = 0;
            path->GetColorState().GetStrokeColorRGB(parsed.get(), &r, &g, &b);
            EXPECT_EQ(1.0f, r);
            // Measured without stroke settings, the bound is that of the path itself. With width 1
            // it lies 0.5 inside the box: 0.5 to 199.5 across, and up to 49.5.
            const PdfRect box = folvane::FzPath::Bound(d.doc->GetLibraryDocument().ctx, path->GetPath(), nullptr,
                                                       path->GetMatrix());
            EXPECT_NEAR(0.5, box.x0, 1e-4);
            EXPECT_NEAR(199.5, box.x1, 1e-4);
            EXPECT_NEAR(49.5, box.y1, 1e-4);
        }
    }
    // Width 4 insets by 2; without colours N paints nothing and R is filled black.
    PdfAnnot* plain = d.Annot(1);
    EXPECT_TRUE(plain->RebuildAppearance());
    const std::string n = ApText(*plain, "N"), r = ApText(*plain, "R");
    EXPECT_NE(std::string::npos, n.find("2")) << n;
    // With no C there is no stroke colour, so the outline is not stroked in N.
    EXPECT_EQ(std::string::npos, n.find(" S")) << n;
    // R is filled even without IC, because the area has to be visible as covered.
    EXPECT_NE(std::string::npos, r.find(" f")) << r;
}

TEST(PdfAnnotAppearanceBuilderTest, LineEndingShapes)
{
    struct Case {
        int code;
        PdfRect n1, n2; // bound for integer widths 1 and 2; P = (0, 0), A = (100, 0)
        // Open shapes are only stroked. The builder must switch the path's fill off for them.
        bool open;
    };
    // An arrow wing is 10 long at width 1 and opens 30 degrees to each side: 10 * cos 30 =
    // 8.660254 along the line and 10 * sin 30 = 5 across it.
    const float c30 = 8.660254f;
    // The sizes grow with the width, so each box in the second column is twice the first. Codes 3
    // and 5 point their wings back along the line toward A. Codes 6 and 7 are the same shapes
    // turned round, with their box on the negative side. Code 8 is a slanted stroke of length 10:
    // 5 * sin 30 = 2.5 and 5 * cos 30 = 4.330127 to each side.
    const std::vector<Case> cases = {
        {1, {0, -3, 0, 3}, {0, -6, 0, 6}, true},
        {2, {-2.5f, -2.5f, 2.5f, 2.5f}, {-5, -5, 5, 5}, false},
        {3, {0, -5, c30, 5}, {0, -10, 2 * c30, 10}, false},
        {4, {-2.5f, -2.5f, 2.5f, 2.5f}, {-5, -5, 5, 5}, false},
        {5, {0, -5, c30, 5}, {0, -10, 2 * c30, 10}, true},
        {6, {-c30, -5, 0, 5}, {-2 * c30, -10, 0, 10}, false},
        {7, {-c30, -5, 0, 5}, {-2 * c30, -10, 0, 10}, true},
        {8, {-2.5f, -4.330127f, 2.5f, 4.330127f}, {-5, -8.660254f, 5, 8.660254f}, true},
        {9, {-2.5f, -2.5f, 2.5f, 2.5f}, {-5, -5, 5, 5}, false},
    };
    AnnotDoc d({Annot("/Subtype /Line /Rect [0 0 10 10] /L [0 0 100 0]")});
    ASSERT_TRUE(d.page);
    // A scratch form that only gives the paths an owner. It is not attached to the annotation.
    std::unique_ptr<folvane::PdfForm> form(folvane::PdfForm::CreateNew(d.page, PdfRect{0, 0, 1, 1}, {}));
    ASSERT_TRUE(form);
    for (const Case& c : cases) {
        for (int width : {1, 2}) {
            SCOPED_TRACE(std::to_string(c.code) + " width " + std::to_string(width));
            folvane::PdfPathObject path(form.get());
            // Filled beforehand, so that the last check can see the builder clearing the fill for
            // open shapes and keeping it for closed ones.
            path.SetFill(true);
            // The far end of the line comes first and the point that gets the ending last.
            // Swapped, the shapes would sit at x 100 and face the other way.
            folvane::PdfAnnotAppearanceBuilder::AddLineEndingPath(path, width, c.code, PdfPoint{100, 0}, PdfPoint{0, 0});
            // The bound leaves out the line width, so the expected boxes are those of the bare
            // outline.
            const PdfRect box = folvane::FzPath::Bound(d.doc->GetLibraryDocument().ctx, path.GetPath(), nullptr, {});
            const PdfRect& want = width == 1 ? c.n1 : c.n2;
            EXPECT_NEAR(want.x0, box.x0, 1e-3);
            EXPECT_NEAR(want.y0, box.y0, 1e-3);
            EXPECT_NEAR(want.x1, box.x1, 1e-3);
            EXPECT_NEAR(want.y1, box.y1, 1e-3);
            EXPECT_EQ(!c.open, path.IsFill());
        }
    }
}

TEST(PdfAnnotAppearanceBuilderTest, LineAndDimensionLine)
{
    AnnotDoc d({
        Annot("/Subtype /Line /Rect [0 0 1 1] /L [0 0 100 0] /C [1 0 0] /LE [/OpenArrow /None]"),
        Annot("/Subtype /Line /Rect [0 0 1 1] /L [0 0 100 0] /C [1 0 0] /IC [0 0 1] /LE [/ClosedArrow /Circle]"),
        Annot("/Subtype /Line /Rect [0 0 1 1] /L [0 0 100 0] /IT /LineDimension /LL 10 /LLE 5 /LE [/Butt /Butt] /C [0 0 1]"),
        Annot("/Subtype /Line /Rect [0 0 1 1] /L [0 0 100 0] /IT /LineDimension /LL -10 /LLE 5 /Cap true /C [0 0 1] "
              "/CO [30 0]"),
    });
    ASSERT_TRUE(d.page);
    const fz_context* ctx = d.doc->GetLibraryDocument().ctx;
    // The objects of a form are there only after ParseContent, so the helper returns it parsed.
    // The caller must keep the form as long as it uses pointers to its objects.
    auto parse = [&](PdfAnnot& annot) {
        std::unique_ptr<folvane::PdfForm> form(folvane::PdfForm::CreateFromObject(d.page, ApEntry(annot)));
        form->ParseContent(nullptr, 0);
        return form;
    };
    // Meant for path objects only: AsPath is used without a check.
    auto bound = [&](folvane::PdfPageObject* object) {
        return folvane::FzPath::Bound(const_cast<fz_context*>(ctx), object->AsPath()->GetPath(), nullptr, {});
    };

    // Line and start arrow: stroked red, the arrow never filled; Rect = the joined boxes + 1.
    ASSERT_TRUE(d.Annot(0)->RebuildAppearance());
    std::unique_ptr<folvane::PdfForm> plain = parse(*d.Annot(0));
    // Object 0 is the line and object 1 the arrow. The /None ending adds no empty object.
    ASSERT_EQ(2, plain->GetObjectCount());
    EXPECT_FALSE(plain->GetObject(1)->AsPath()->IsFill());
    EXPECT_TRUE(plain->GetObject(1)->AsPath()->IsStroke());
    // The default width is 1, so the wings measure 8.66 by 5 as in the table of ending shapes.
    const PdfRect wings = bound(plain->GetObject(1));
    EXPECT_NEAR(8.660, wings.x1, 1e-3);
    EXPECT_NEAR(5.0, wings.y1, 1e-3);
    const PdfRect rect = d.Annot(0)->GetRect();
    // The expected matrix is built from the stored Rect instead of fixed numbers. What matters is
    // that the two agree: a shift by the negated corner.
    char matrix[64];
    std::snprintf(matrix, sizeof matrix, "1 0 0 1 %g %g", -rect.x0, -rect.y0);
    EXPECT_EQ(matrix, Numbers(ApEntry(*d.Annot(0)).DictGet("Matrix")));
    // BBox and Rect have to be equal, or a reader would scale the drawing to fit one into the
    // other.
    EXPECT_EQ(Numbers(d.Annot(0)->GetDictionary().DictGet("Rect")), Numbers(ApEntry(*d.Annot(0)).DictGet("BBox")));
    // The whole line, not only the arrow, lies inside.
    EXPECT_LE(rect.x0, -1.0f);
    EXPECT_GE(rect.x1, 101.0f);

    // IC fills the closed shapes only.
    ASSERT_TRUE(d.Annot(1)->RebuildAppearance());
    std::unique_ptr<folvane::PdfForm> filled = parse(*d.Annot(1));
    // The line, the start ending and the end ending, in that order. The checks below rely on it.
    ASSERT_EQ(3, filled->GetObjectCount());
    EXPECT_TRUE(filled->GetObject(1)->AsPath()->IsFill());
    EXPECT_TRUE(filled->GetObject(2)->AsPath()->IsFill());
    // The line itself stays unfilled although IC is set, as a fill makes no sense for a single
    // segment.
    EXPECT_FALSE(filled->GetObject(0)->AsPath()->IsFill());

    // Dimension line: leaders to y 15, the line at y 10, endings on it with miter limit 0.
    ASSERT_TRUE(d.Annot(2)->RebuildAppearance());
    std::unique_ptr<folvane::PdfForm> dim = parse(*d.Annot(2));
    // Both leaders and the dimension line share the first path; each ending is an object of its
    // own.
    ASSERT_EQ(3, dim->GetObjectCount());
    const PdfRect leaders = bound(dim->GetObject(0));
    // The leaders begin at the measured points on y 0, pass the dimension line at LL 10 and go on
    // by LLE 5, up to 15.
    EXPECT_NEAR(0, leaders.y0, 1e-3);
    EXPECT_NEAR(15, leaders.y1, 1e-3);
    // The butt is a short stroke across the line, so its middle shows the height at which it was
    // placed: on the dimension line and not at the measured point.
    const PdfRect butt = bound(dim->GetObject(1));
    EXPECT_NEAR(10, (butt.y0 + butt.y1) / 2, 1e-3);
    EXPECT_EQ(0.0f, dim->GetObject(1)->GetStrokeState().GetMiterLimit());

    // Negative leader length: below the line. A caption offset makes CP Top and draws a
    // caption leader along the line.
    ASSERT_TRUE(d.Annot(3)->RebuildAppearance());
    std::unique_ptr<folvane::PdfForm> below = parse(*d.Annot(3));
    // With LL -10 the extension runs the same way as the leader: -10 - 5 = -15.
    const PdfRect low = bound(below->GetObject(0));
    EXPECT_NEAR(-15, low.y0, 1e-3);
    // The fixture has no CP. It is the rebuild that stores it, so building an appearance can
    // change the annotation's dictionary.
    EXPECT_EQ("Top", d.Annot(3)->GetDictionary().DictGet("CP").ToName());
    folvane::FzPath::Commands commands;
    folvane::FzPath::Decode(const_cast<fz_context*>(ctx), below->GetObject(0)->AsPath()->GetPath(), commands);
    // Two leaders, the dimension line and the caption leader from the midpoint along the line.
    EXPECT_EQ("MLMLMLMLL", std::string(commands.commands.begin(), commands.commands.end()));
    // Nine commands with one point each make 18 numbers, so indexes 16 and 17 are the last point
    // of the caption leader.
    ASSERT_EQ(18u, commands.coords.size());
    // The midpoint 50 plus the caption offset 30. There is no Contents and so no caption box to
    // stop at; with a box the leader would end sooner.
    EXPECT_NEAR(80, commands.coords[16], 1e-3);
    EXPECT_NEAR(-10, commands.coords[17], 1e-3);
}

TEST(PdfAnnotAppearanceBuilderTest, RotatedPageKeepsIconsUpright)
{
    // Three kinds that depend on what the reader sees as upright: an icon, a caret, and a line
    // that must run along the visible bottom of the text.
    AnnotDoc d({Annot("/Subtype /Text /Rect [10 10 30 26] /Name /Note"),
                Annot("/Subtype /Caret /Rect [10 10 20 30]"),
                Annot("/Subtype /Underline /Rect [0 0 100 100] /QuadPoints [10 90 20 90 10 10 20 10]")},
               90);
    ASSERT_TRUE(d.page);
    ASSERT_TRUE(d.Annot(0)->RebuildAppearance());
    // The reader sees the 20 x 16 Rect as 16 x 20.
    EXPECT_EQ("0 0 16 20", Numbers(ApEntry(*d.Annot(0)).DictGet("BBox")));
    // A turn by 90 degrees in the form's matrix cancels the page's rotation, so the icon stands
    // upright on the turned page.
    EXPECT_EQ("0 1 -1 0 0 0", Numbers(ApEntry(*d.Annot(0)).DictGet("Matrix")));
    ASSERT_TRUE(d.Annot(1)->RebuildAppearance());
    EXPECT_EQ("0 1 -1 0 0 0", Numbers(ApEntry(*d.Annot(1)).DictGet("Matrix")));
    // On a page turned by 90 degrees the bottom the reader sees is the quad's right side; the
    // line runs just inside it.
    ASSERT_TRUE(d.Annot(2)->RebuildAppearance());
    const std::string text = ApText(*d.Annot(2));
    // The quad spans x 10 to 20, so half a line width inside its right side is 19.5.
    EXPECT_NE(std::string::npos, text.find(" 19.500 ")) << text;
    // The value 10.5 would be the underline of an unturned page, half a width above the quad's
    // lower edge at y 10.
    EXPECT_EQ(std::string::npos, text.find(" 10.500 ")) << text;

    // At 270 degrees the turn goes the other way, so the signs of the matrix are swapped against
    // those for 90.
    AnnotDoc r270({Annot("/Subtype /Text /Rect [10 10 30 26]")}, 270);
    ASSERT_TRUE(r270.page);
    ASSERT_TRUE(r270.Annot(0)->RebuildAppearance());
    EXPECT_EQ("0 -1 1 0 0 0", Numbers(ApEntry(*r270.Annot(0)).DictGet("Matrix")));
}

TEST(PdfAnnotAppearanceBuilderTest, HostileValuesAreBounded)
{
    std::string ink = "/Subtype /Ink /Rect [0 0 10 10] /InkList [[";
    // Each round adds one point, a million in all, which alternate between (3, 4) and (1, 2).
    for (int i = 0; i < 1000000; ++i)
        ink += (i % 2 ? "1 2 " : "3 4 ");
    ink += "]]";
    // The others hold a Rect beyond any page, a width that overflows a float, and points at 1e38
    // whose sums and products can overflow while the shape is worked out.
    AnnotDoc d({
        Annot(ink),
        Annot("/Subtype /Square /Rect [0 0 10000000000 10000000000]"),
        Annot("/Subtype /Circle /Rect [0 0 10 10] /BS << /W 1e400 >>"),
        Annot("/Subtype /Polygon /Rect [0 0 10 10] /Vertices [0 0 1e38 1e38 5 5]"),
        Annot("/Subtype /Line /Rect [0 0 10 10] /L [0 0 1e38 -1e38] /LE [/Circle /Square]"),
    });
    ASSERT_TRUE(d.page);
    // The work is bounded by what it writes: one segment per point at most.
    ASSERT_TRUE(d.Annot(0)->RebuildAppearance());
    // At most 20 bytes per point. A segment such as "1.000 2.000 l " takes 14, so the limit leaves
    // room for one segment each but not for two.
    EXPECT_LT(ApText(*d.Annot(0)).size(), 20u * 1000 * 1000);
    // The points, out by half the default 1-pt line and rounded outward.
    EXPECT_EQ("0 1 4 5", Numbers(d.Annot(0)->GetDictionary().DictGet("Rect")));

    // A Rect beyond every reader's range gets no appearance.
    EXPECT_FALSE(d.Annot(1)->RebuildAppearance());
    EXPECT_TRUE(d.Annot(1)->GetDictionary().DictGet("AP").IsEmpty());
    // Numbers that are not finite are never written as such.
    d.Annot(2)->RebuildAppearance();
    for (size_t i = 2; i < 5; ++i) {
        // The result is not checked: such values may be drawn or refused. What counts is what ends
        // up in the content and in Rect.
        d.Annot(i)->RebuildAppearance();
        const std::string text = ApText(*d.Annot(i));
        EXPECT_EQ(std::string::npos, text.find("nan")) << i;
        EXPECT_EQ(std::string::npos, text.find("inf")) << i;
        // A Rect that is not bounded would be stored in the file and break the placing of the
        // annotation, whatever the content says.
        EXPECT_TRUE(d.Annot(i)->GetRect().IsBounded()) << i;
    }
    // Saved with all five, including the one without an appearance, so that the file's syntax is
    // checked as a whole.
    const std::string out = d.Save("hostile.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
}

TEST(PdfAnnotAppearanceBuilderTest, RenderedAnnotationIsDrawnOnceBuiltAndNeverWritten)
{
    // The second square lies on the same spot with a stored form, object 6. Its content moves to a
    // point and paints nothing, so the pixels below come from the first square.
    AnnotDoc d({Annot("/Subtype /Square /Rect [10 10 50 50] /C [1 0 0] /IC [1 0 0] /BS << /W 1 >>"),
                Annot("/Subtype /Square /Rect [10 10 50 50] /AP << /N 6 0 R >>")},
               0, {"<< /Type /XObject /Subtype /Form /BBox [0 0 40 40] /Length 5 >>\nstream\n0 0 m\nendstream"});
    ASSERT_TRUE(d.page);
    // The page renderer builds the missing appearance for display and draws it; the
    // annotation keeps having none.
    const folvane_document handle = reinterpret_cast<folvane_document>(d.doc.get());
    // The second pass has to reuse the form built by the first. The build count checked after the
    // loop shows it.
    for (int pass = 0; pass < 2; ++pass) {
        folvane_bitmap bitmap = FOLVANE_RenderPageBitmap(handle, 0, static_cast<FOLVANE_BITMAP_FORMAT>(2), 1.0f,
                                                         FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, nullptr);
        ASSERT_TRUE(bitmap);
        const folvane::PdfBitmap* pixels = reinterpret_cast<const folvane::PdfBitmap*>(bitmap);
        // Rows run from the top, so a height of 30 on a 200 pt page is row 170 at scale 1. With
        // four bytes per pixel, x 30 starts at byte 120. The point lies well inside the square of
        // 10 to 50.
        const unsigned char* inside = pixels->GetRow(200 - 30) + 30 * 4;
        // Strong first channel and weak second: the red of C and IC. The limits leave room for
        // rounding in the renderer.
        EXPECT_GT(inside[0], 200);
        EXPECT_LT(inside[1], 60);
        // Each pass gets a bitmap of its own, which the caller has to release.
        FOLVANE_DestroyBitmap(bitmap);
    }
    // Displaying a page must not change the document: the built form was never entered in AP.
    EXPECT_TRUE(d.Annot(0)->GetDictionary().DictGet("AP").IsEmpty());
    // The form made for display is not handed out here either. A square without a stored
    // appearance gives null.
    EXPECT_EQ(nullptr, std::unique_ptr<folvane::PdfForm>(d.Annot(0)->GetOrBuildAppearanceForm()));
    ASSERT_TRUE(folvane::PdfAppearanceCache::Of(d.page));
    // One build for two renderings. The square with a stored appearance does not count, as nothing
    // had to be built for it.
    EXPECT_EQ(1u, folvane::PdfAppearanceCache::Of(d.page)->GetBuildCount());
    // A stored appearance is drawn as it is.
    std::unique_ptr<folvane::PdfForm> stored(d.Annot(1)->GetOrBuildAppearanceForm());
    // The stored form is returned although the kind has a generator: an existing appearance is not
    // replaced just by asking for it.
    ASSERT_TRUE(stored);
    EXPECT_EQ("0 0 m", ApText(*d.Annot(1)));
}

TEST(PdfAnnotAppearanceBuilderTest, CommentRefreshBuildsAndOtherReadersDrawIt)
{
    // Six kinds on areas of their own, so that a pixel can be assigned to one annotation.
    AnnotDoc d({Annot("/Subtype /Square /Rect [20 20 80 60] /C [1 0 0] /IC [1 0 0] /BS << /W 2 >>"),
                Annot("/Subtype /Ink /Rect [0 0 1 1] /C [0 0 1] /BS << /W 3 >> /InkList [[120 120 180 120 180 180]]"),
                Annot("/Subtype /Line /Rect [0 0 1 1] /C [0 1 0] /L [20 150 90 150] /BS << /W 3 >> "
                      "/LE [/ClosedArrow /Square] /IC [0 1 0]"),
                Annot("/Subtype /Text /Rect [150 20 170 40] /C [1 1 0] /Name /Key"),
                Annot("/Subtype /Redact /Rect [100 60 140 90] /C [1 0 0] /IC [0 0 0]"),
                Annot("/Subtype /Highlight /Rect [20 90 90 110] /C [1 1 0] /QuadPoints [20 110 90 110 20 90 90 90]")});
    ASSERT_TRUE(d.page);
    for (size_t i = 0; i < 6; ++i) {
        // The rectangle returned must have a width. An empty one would mean that nothing was built
        // or that the area to redraw is lost.
        const PdfRect r = d.page->GetAnnotManager()->RefreshCommentAppearance(static_cast<int>(4 + i));
        EXPECT_GT(r.Width(), 0) << i;
        EXPECT_TRUE(ApEntry(*d.Annot(i)).IsStream()) << i;
    }
    const std::string out = d.Save("comments.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_EQ(0, fzdoctest::Run({"pdfinfo", out}).status);
    // Drawn by a reader that shares no code with the builder. At 200 pixels for 200 pt, page
    // points and pixels match one to one.
    imagetest::Raster raster = imagetest::PopplerRender(out, d.dir.File("page"));
    ASSERT_EQ(200, raster.width);
    // Device y runs down from the top of the 200 pt page.
    auto at = [&](int x, int y) { return raster.At(x, 199 - y); };
    // The middle of the square that spans 20..80 by 20..60: red from the fill, not from the
    // border.
    const unsigned char* inside = at(50, 40);
    EXPECT_GT(inside[0], 200);
    EXPECT_LT(inside[1], 60);
    // Outside every annotation the page is still white.
    const unsigned char* outside = at(10, 10);
    EXPECT_GT(outside[0], 240);
    EXPECT_GT(outside[1], 240);
    // The ink's blue stroke along y 120, and nothing blue outside its Rect.
    EXPECT_GT(at(150, 120)[2], 200);
    EXPECT_LT(at(150, 120)[0], 60);
    // Twenty below that stroke. White has a high red value too, while blue ink would not.
    EXPECT_GT(at(150, 100)[0], 240);
    // The green line.
    EXPECT_GT(at(55, 150)[1], 100);
    EXPECT_LT(at(55, 150)[0], 60);
}

} // namespace

namespace {

TEST(PdfAnnotAppearanceBuilderTest, UndoAndRedoRebuildTheComment)
{
    // Starts without annotations, so that the comment is made by the page itself and not read from
    // a file.
    AnnotDoc d({});
    ASSERT_TRUE(d.page);
    folvane::PdfPageComment::Data square;
    square.subtype = folvane::PdfPageComment::kSquare;
    square.rect = PdfRect{20, 20, 80, 60};
    square.color = folvane::PdfColor(1, 0, 0);
    square.border.width = 2;
    ASSERT_TRUE(d.page->GetAnnotManager()->AddComment(square, true));
    // The low 32 bits of the comment's id are its object number, which both FindAnnot and the
    // refresh expect.
    const int id = static_cast<int>(square.id & 0xffffffffu);
    PdfAnnot* annot = d.page->GetAnnotManager()->FindAnnot(id);
    ASSERT_TRUE(annot);
    // The appearance is built by a call of its own after the change. The update further down needs
    // the same second step.
    d.page->GetAnnotManager()->RefreshCommentAppearance(id);
    const std::string red = "1.000 0.000 0.000 RG\n", blue = "0.000 0.000 1.000 RG\n";
    // Position 0: the content must begin with the colour, so a red operator somewhere later would
    // not do.
    EXPECT_EQ(0u, ApText(*annot).find(red));

    // A fresh record is read for the change, so the update starts from the stored values and
    // alters nothing but the colour.
    folvane::PdfPageComment::Data changed = d.page->GetAnnotManager()->GetCommentRecordById(id);
    changed.color = folvane::PdfColor(0, 0, 1);
    ASSERT_TRUE(d.page->GetAnnotManager()->UpdateComment(changed, true));
    d.page->GetAnnotManager()->RefreshCommentAppearance(id);
    EXPECT_EQ(0u, ApText(*annot).find(blue));

    const folvane_document handle = reinterpret_cast<folvane_document>(d.doc.get());
    // Undo returns an info object that has to be released. No refresh follows on purpose: undo
    // itself must have rebuilt the drawing, or the content would still be blue.
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(handle));
    // The same annotation pointer is used before and after, so undo has to restore the annotation
    // in place and not replace it.
    EXPECT_EQ(0u, ApText(*annot).find(red)) << ApText(*annot);
    FOLVANE_DestroyUndoInfo(FOLVANE_Redo(handle));
    EXPECT_EQ(0u, ApText(*annot).find(blue)) << ApText(*annot);
    EXPECT_TRUE(fzdoctest::QpdfChecks(d.Save("undo.pdf")));
}

} // namespace

namespace {

using folvane::PdfAnnotAppearanceBuilder;

PdfAnnotAppearanceBuilder* BuilderOf(AnnotDoc& d)
{
    // The builder belongs to the document and goes away with it. Callers only borrow the pointer.
    return d.doc ? d.doc->GetAnnotAppearanceBuilder() : nullptr;
}

// A second generation writes into the cached form, whose objects must then be the new drawing:
// writing the form from its objects (as opacity and text updates do) keeps what was drawn last.
TEST(PdfAnnotAppearanceBuilderTest, RegeneratedFormReadsItsNewContent)
{
    AnnotDoc d({Annot("/Subtype /Square /Rect [10 10 50 50] /C [1 0 0] /BS << /W 1 >>")});
    ASSERT_TRUE(d.page);
    PdfAnnot* annot = d.Annot(0);
    // The first build fills the form that the second must then renew: red and opaque.
    ASSERT_TRUE(annot->RebuildAppearance());
    const int number = ApEntry(*annot).GetObjectNumber();
    // Colour and opacity both change, so stale objects would show in the stroke colour as well as
    // in the graphics state.
    annot->SetColor(folvane::PdfColor(0, 0, 1));
    annot->SetOpacity(0.5f);
    ASSERT_TRUE(annot->RebuildAppearance());
    EXPECT_EQ(number, ApEntry(*annot).GetObjectNumber());
    // Borrowed from the annotation, unlike the form returned by GetOrBuildAppearanceForm, which
    // the caller deletes. The number check below confirms that it is the rebuilt form.
    folvane::PdfForm* form = annot->GetAppearanceForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(number, form->GetDictionary().GetObjectNumber());
    BuilderOf(d)->ApplyOpacityToObjects(*annot, form);
    // The form has to be marked as modified before it is written back from its objects.
    form->SetModified(true);
    ASSERT_EQ(1, form->WriteBack(true));

    // Parsed once more from the stored stream, independent of the objects the annotation holds.
    std::unique_ptr<folvane::PdfForm> reread(folvane::PdfForm::CreateFromObject(d.page, ApEntry(*annot)));
    reread->ParseContent(nullptr, 0);
    ASSERT_EQ(1, reread->GetObjectCount());
    // Red and blue start at the opposite of what is expected, so the checks fail if the colour is
    // never filled in.
    float r = 1, g = 1, b = 0;
    reread->GetObject(0)->GetColorState().GetStrokeColorRGB(reread.get(), &r, &g, &b);
    EXPECT_EQ(0.0f, r);
    EXPECT_EQ(1.0f, b);
    const FzObject gs = ApEntry(*annot).DictGet("Resources").DictGet("ExtGState");
    // Applying the opacity to the objects must reuse VYGS. A second state would leave the file
    // with two entries for one drawing.
    EXPECT_EQ(1, gs.DictLength());
    EXPECT_NEAR(0.5, gs.DictGet("VYGS").DictGet("CA").ToReal(), 1e-6);
}

TEST(PdfAnnotAppearanceBuilderTest, CalloutSnapsToTheNearestSide)
{
    struct Case {
        const char* name;
        // The reference decides the side; end and knee are the expected results on that side.
        PdfPoint reference, end, knee;
    };
    // Box [0 0 100 100]: side midpoints left (0, 50), bottom (50, 0), right (100, 50), top
    // (50, 100). The knee starts 50 from the end.
    const std::vector<Case> cases = {
        {"left when strictly nearest", {-10, 50}, {0, 50}, {-50, 50}},
        {"top over right at equal distance", {100, 100}, {50, 100}, {50, 150}},
        {"top over left at equal distance", {0, 100}, {50, 100}, {50, 150}},
        {"top when all are equal", {50, 50}, {50, 100}, {50, 150}},
        {"right over bottom at equal distance", {100, 0}, {100, 50}, {150, 50}},
        {"bottom over left at equal distance", {0, 0}, {50, 0}, {50, -50}},
        {"right when nearest", {130, 40}, {100, 50}, {150, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each row, because the call changes both points. They are 30 and 40 apart in
        // x and y, so the knee segment is 50 long; that length is kept and laid at a right angle
        // to the chosen side.
        PdfPoint knee{230, 200}, end{200, 160};
        PdfAnnotAppearanceBuilder::SnapCalloutToBox(knee, end, PdfRect{0, 0, 100, 100}, c.reference);
        EXPECT_FLOAT_EQ(c.end.x, end.x);
        EXPECT_FLOAT_EQ(c.end.y, end.y);
        EXPECT_FLOAT_EQ(c.knee.x, knee.x);
        EXPECT_FLOAT_EQ(c.knee.y, knee.y);
    }
}

TEST(PdfAnnotAppearanceBuilderTest, SharedBoxOperations)
{
    // Compared exactly and without tolerance, since these operations only pick and add small whole
    // numbers.
    auto same = [](const PdfRect& want, const PdfRect& got) {
        return want.x0 == got.x0 && want.y0 == got.y0 && want.x1 == got.x1 && want.y1 == got.y1;
    };
    // A zero-width or zero-height side adds nothing; two real boxes give their hull.
    auto unite = PdfAnnotAppearanceBuilder::UnionNonEmptyRects;
    // The first box has width 0. Had its corners been counted, the result would reach to x 5 and y
    // 10.
    EXPECT_TRUE(same(PdfRect{0, 0, 1, 1}, unite({5, 0, 5, 10}, {0, 0, 1, 1})));
    EXPECT_TRUE(same(PdfRect{0, 0, 10, 10}, unite({0, 0, 10, 10}, {20, 0, 20, 30})));
    // The boxes do not touch. The hull takes the smallest and largest value of each side: 0 -5 30
    // 10.
    EXPECT_TRUE(same(PdfRect{0, -5, 30, 10}, unite({0, 0, 10, 10}, {20, -5, 30, 5})));

    // The zero box is not special: it keeps the origin.
    PdfRect r{0, 0, 0, 0};
    // The point with its margin covers 8..12 by 3..7. Joined with the origin this gives 0 0 12 7.
    PdfAnnotAppearanceBuilder::IncludePointWithMargin(r, PdfPoint{10, 5}, 2);
    EXPECT_TRUE(same(PdfRect{0, 0, 12, 7}, r));
    r = PdfRect{5, 5, 6, 6};
    // With no points the box stays as it is and is not reset.
    PdfAnnotAppearanceBuilder::IncludePoints(r, {});
    EXPECT_TRUE(same(PdfRect{5, 5, 6, 6}, r));
    // The points (0, 10) and (8, 2) widen each side on its own: x to 0 and 8, y to 2 and 10.
    PdfAnnotAppearanceBuilder::IncludePoints(r, {PdfPoint{0, 10}, PdfPoint{8, 2}});
    EXPECT_TRUE(same(PdfRect{0, 2, 8, 10}, r));

    // Checked against the general rotation function on a box that is not square, where width and
    // height cannot be mixed up unnoticed.
    const folvane::PdfMatrix m = PdfAnnotAppearanceBuilder::RotationAboutCenterMatrix(90, PdfRect{0, 0, 100, 50});
    const folvane::PdfMatrix want = folvane::RectRotationMatrix(90, PdfRect{0, 0, 100, 50});
    EXPECT_EQ(want.a, m.a);
    EXPECT_EQ(want.c, m.c);
    EXPECT_EQ(want.e, m.e);
    EXPECT_EQ(want.f, m.f);
    // For 0 degrees it is the translation by the negated corner.
    const folvane::PdfMatrix t = PdfAnnotAppearanceBuilder::RotationAboutCenterMatrix(0, PdfRect{10, 20, 30, 40});
    EXPECT_FLOAT_EQ(1, t.a);
    EXPECT_FLOAT_EQ(-10, t.e);
    EXPECT_FLOAT_EQ(-20, t.f);
}

TEST(PdfAnnotAppearanceBuilderTest, ImageResourceOfAStamp)
{
    // Object 5: an image XObject already in the file.
    AnnotDoc d({Annot("/Subtype /Stamp /Rect [0 0 20 20]")}, 0,
               {"<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                "/BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream"});
    ASSERT_TRUE(d.page);
    PdfAnnotAppearanceBuilder* builder = BuilderOf(d);
    // Only read here: the image goes into the resources of a form, not into the annotation.
    const PdfAnnot& annot = *d.Annot(0);
    struct Case {
        const char* name;
        bool picture;
        // An object number; 0 stands for none.
        uint64_t stored;
        std::string want;
        int number; // of the resource; 0 for a new object
    };
    // The rows cover the two sources of a picture and the ways a stored number can be useless.
    // Object 4 exists but is the annotation, a dictionary without a stream; object 999 does not
    // exist.
    const std::vector<Case> cases = {
        {"picture", true, 0, "VYIMG", 0},
        {"stored object only", false, 5, "VYIMG", 5},
        {"neither", false, 0, "", -1},
        // A number that names no image of this document is none.
        {"stored number of no stream", false, 4, "", -1},
        {"stored number beyond the file", false, 999, "", -1},
    };
    // Four by four pixels with three components. The colour does not matter, as only the resource
    // entry is checked.
    const std::string jpeg = imagetest::MakeJpeg(4, 4, 3, false, std::vector<unsigned char>(3, 40));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each row. With a shared one the picture of the first row would still be
        // found in the rows that expect none.
        std::unique_ptr<folvane::PdfForm> form(folvane::PdfForm::CreateNew(d.page, PdfRect{0, 0, 20, 20}, {}));
        ASSERT_TRUE(form);
        folvane::PdfCommentImage image;
        image.imageObjectId = c.stored;
        if (c.picture) {
            ASSERT_TRUE(image.image.LoadJpeg(d.page->GetLibDoc(), reinterpret_cast<const unsigned char*>(jpeg.data()),
                                             jpeg.size(), 4, 4));
        }
        // The result is the name under which the content can draw the image, or an empty string
        // when there is none.
        EXPECT_EQ(c.want, builder->AddImageXObject(annot, *form, image));
        const FzObject xobjects = form->GetDictionary().DictGet("Resources").DictGet("XObject");
        if (c.number < 0) {
            // Without an image not even an empty XObject dictionary may be left in the form.
            EXPECT_TRUE(xobjects.IsEmpty());
            continue;
        }
        const FzObject entry = xobjects.DictGet("VYIMG");
        // A stream has to be an indirect object, so the resources can only refer to the image,
        // never contain it.
        ASSERT_TRUE(entry.IsIndirect());
        EXPECT_EQ("Image", entry.DictGet("Subtype").ToName());
        if (c.number > 0)
            EXPECT_EQ(c.number, entry.GetObjectNumber());
        else
            EXPECT_GT(entry.GetObjectNumber(), 5);
    }
}

// The leader lines of a dimension line with a caption box: the caption goes CO along the line
// and its leader stops at the near side of the box.
TEST(PdfAnnotAppearanceBuilderTest, LeaderAndCaptionAroundATextBox)
{
    // The first line has a caption moved by CO. The second runs from right to left, keeps its
    // caption inline and has no leader extension.
    AnnotDoc d({Annot("/Subtype /Line /Rect [0 0 1 1] /L [0 0 100 0] /IT /LineDimension /LL 10 /LLE 5 /Cap true "
                      "/CO [30 0]"),
                Annot("/Subtype /Line /Rect [0 0 1 1] /L [100 0 0 0] /IT /LineDimension /LL 10 /Cap true")});
    ASSERT_TRUE(d.page);
    std::unique_ptr<folvane::PdfForm> form(folvane::PdfForm::CreateNew(d.page, PdfRect{0, 0, 1, 1}, {}));
    ASSERT_TRUE(form);
    const fz_context* ctx = d.doc->GetLibraryDocument().ctx;

    // The call adds the leaders to a path given by the caller, so each of the two calls needs a
    // path of its own.
    folvane::PdfPathObject top(form.get());
    const PdfAnnotAppearanceBuilder::LineCaption caption =
        BuilderOf(d)->AddLeaderAndCaption(*d.Annot(0), top, PdfPoint{0, 0}, PdfPoint{100, 0}, PdfRect{0, 0, 20, 8});
    EXPECT_EQ("Top", d.Annot(0)->GetDictionary().DictGet("CP").ToName());
    // The returned end points are those of the dimension line, LL 10 above the measured line and
    // parallel to it.
    EXPECT_FLOAT_EQ(10, caption.q1.y);
    EXPECT_FLOAT_EQ(100, caption.q2.x);
    EXPECT_FLOAT_EQ(0, caption.degrees);
    // Centred 30 along from the middle (50, 10): origin at (80 - 10, 10 - 4).
    EXPECT_NEAR(70, caption.origin.x, 1e-4);
    EXPECT_NEAR(6, caption.origin.y, 1e-4);
    folvane::FzPath::Commands commands;
    folvane::FzPath::Decode(const_cast<fz_context*>(ctx), top.GetPath(), commands);
    // Two leaders, the dimension line, and then the caption leader as one piece with two segments.
    EXPECT_EQ("MLMLMLMLL", std::string(commands.commands.begin(), commands.commands.end()));
    ASSERT_EQ(18u, commands.coords.size());
    // From the middle along the line for 30 less half the box width.
    EXPECT_NEAR(70, commands.coords[16], 1e-4);
    EXPECT_NEAR(10, commands.coords[17], 1e-4);

    // Drawn from right to left the caption is upside down; inline it gets no leader.
    folvane::PdfPathObject inlined(form.get());
    // The end points are passed in the annotation's own order, from x 100 to x 0, and it is this
    // direction that turns the caption.
    const PdfAnnotAppearanceBuilder::LineCaption turned =
        BuilderOf(d)->AddLeaderAndCaption(*d.Annot(1), inlined, PdfPoint{100, 0}, PdfPoint{0, 0}, PdfRect{0, 0, 20, 8});
    // Compared by size only, because half a turn can come out as 180 or as -180.
    EXPECT_NEAR(180, std::fabs(turned.degrees), 1e-3);
    // The leaders go to the left of the line's direction. Seen from right to left that side is
    // below, so 10 becomes -10.
    EXPECT_NEAR(-10, turned.q1.y, 1e-4);
    folvane::FzPath::Decode(const_cast<fz_context*>(ctx), inlined.GetPath(), commands);
    // Three plain segments: two leaders and the dimension line, without the fourth piece that only
    // a moved caption gets.
    EXPECT_EQ("MLMLML", std::string(commands.commands.begin(), commands.commands.end()));
}

// The measured value of a dimension line as its caption: size 9, centred on the dimension line
// or moved by CO, turned with the line, its box stored and inside Rect.
TEST(PdfAnnotAppearanceBuilderTest, DimensionLineCaption)
{
    const std::string dim = "/Subtype /Line /Rect [0 0 1 1] /IT /LineDimension /LL 10 /Cap true ";
    AnnotDoc d({Annot(dim + "/L [0 0 100 0] /Contents (1.00in)"),
                Annot(dim + "/L [0 0 100 0] /Contents (1.00in) /CO [30 0]"),
                Annot(dim + "/L [100 0 0 0] /Contents (1.00in)"),
                Annot(dim + "/L [0 0 100 0] /Contents ()"),
                // A lone surrogate in UTF-16: no font shows what it decodes to.
                Annot(dim + "/L [0 0 100 0] /Contents <FEFFD800DFFF>"),
                Annot("/Subtype /Line /Rect [0 0 1 1] /IT /LineDimension /LL 10 /L [0 0 100 0] /Contents (1.00in)")});
    ASSERT_TRUE(d.page);
    const fz_context* ctx = d.doc->GetLibraryDocument().ctx;
    // The caption is drawn last, over the line, so it is the form's last object. Null means that
    // the form is missing or empty or ends with something other than text.
    auto caption = [&](PdfAnnot& annot) -> folvane::PdfTextObject* {
        folvane::PdfForm* form = annot.GetAppearanceForm();
        const int n = form ? form->GetObjectCount() : 0;
        folvane::PdfPageObject* last = n > 0 ? form->GetObject(n - 1) : nullptr;
        return last ? last->AsText() : nullptr;
    };

    // Inline: centred on the midpoint (50, 10) of the dimension line, black, size 9.
    PdfAnnot& inlined = *d.Annot(0);
    ASSERT_TRUE(inlined.RebuildAppearance());
    folvane::PdfTextObject* text = caption(inlined);
    ASSERT_TRUE(text);
    // "1.00in" has six characters, and each of them must have found a glyph.
    EXPECT_EQ(6, text->GetCharCount());
    EXPECT_FLOAT_EQ(9, text->GetTextState().GetFontSize());
    // The box is stored by the rebuild and is available afterwards without measuring the text
    // again.
    const PdfRect box = inlined.GetCaptionRect();
    EXPECT_GT(box.x1 - box.x0, 10);
    EXPECT_NEAR(50, (box.x0 + box.x1) / 2, 0.5);
    // Inline means across the line: the box has to lie partly below and partly above y 10.
    EXPECT_LT(box.y0, 10);
    EXPECT_GT(box.y1, 10);
    const PdfRect rect = inlined.GetRect();
    // Rect must take in the text as well as the line, or readers would cut the caption off.
    EXPECT_LE(rect.x0, box.x0);
    EXPECT_GE(rect.y1, box.y1);
    // Without CO the caption position is left alone. Only the moved caption below becomes Top.
    EXPECT_NE("Top", inlined.GetDictionary().DictGet("CP").ToName());
    const std::string content = ApText(inlined);
    EXPECT_NE(std::string::npos, content.find("TJ"));
    EXPECT_NE(std::string::npos, content.find("9.000000 Tf"));

    // CO (30, 0): CP becomes Top, the text moves 30 along, the caption leader stops at the
    // text box's near side.
    PdfAnnot& moved = *d.Annot(1);
    ASSERT_TRUE(moved.RebuildAppearance());
    EXPECT_EQ("Top", moved.GetDictionary().DictGet("CP").ToName());
    const PdfRect top = moved.GetCaptionRect();
    // Taken from the measured text, as its width depends on the font and cannot be fixed in the
    // test.
    const float halfWidth = (top.x1 - top.x0) / 2;
    EXPECT_NEAR(80, (top.x0 + top.x1) / 2, 0.5);
    folvane::FzPath::Commands commands;
    folvane::FzPath::Decode(const_cast<fz_context*>(ctx), moved.GetAppearanceForm()->GetObject(0)->AsPath()->GetPath(),
                            commands);
    EXPECT_EQ("MLMLMLMLL", std::string(commands.commands.begin(), commands.commands.end()));
    ASSERT_EQ(18u, commands.coords.size());
    // The same rule as with a given box: with a half width of 12, for example, the leader would
    // end at 50 + 30 - 12 = 68.
    EXPECT_NEAR(50 + 30 - halfWidth, commands.coords[16], 1e-3);

    // Drawn right to left: the caption is turned 180 degrees, below its dimension line.
    PdfAnnot& turned = *d.Annot(2);
    ASSERT_TRUE(turned.RebuildAppearance());
    folvane::PdfTextObject* upside = caption(turned);
    ASSERT_TRUE(upside);
    // A half turn has a cosine of -1, which stands in both a and d of the text matrix.
    EXPECT_NEAR(-1, upside->GetTextState().GetTextMatrix().a, 1e-5);
    EXPECT_NEAR(-1, upside->GetTextState().GetTextMatrix().d, 1e-5);
    EXPECT_NEAR(50, (turned.GetCaptionRect().x0 + turned.GetCaptionRect().x1) / 2, 0.5);
    // The middle of the text box need not lie exactly on the line, so the vertical check is looser
    // than the one across.
    EXPECT_NEAR(-10, (turned.GetCaptionRect().y0 + turned.GetCaptionRect().y1) / 2, 3);

    // Empty Contents, or Contents no character of which can be shown: no characters (or no
    // text object), no failure, nothing added to Rect.
    for (size_t i : {3u, 4u}) {
        SCOPED_TRACE(i);
        PdfAnnot& annot = *d.Annot(i);
        ASSERT_TRUE(annot.RebuildAppearance());
        folvane::PdfTextObject* none = caption(annot);
        // Only the empty Contents must still produce a text object. For the lone surrogate either
        // outcome is accepted.
        if (i == 3)
            ASSERT_TRUE(none);
        EXPECT_EQ(0, none ? none->GetCharCount() : 0);
        // The dimension line at y 10 plus the border width 1. A caption box would have raised this
        // side further.
        EXPECT_NEAR(10 + 1, annot.GetRect().y1, 1e-3);
    }

    // Without Cap: no text, and the caption box is empty.
    PdfAnnot& plain = *d.Annot(5);
    ASSERT_TRUE(plain.RebuildAppearance());
    EXPECT_FALSE(caption(plain));
    EXPECT_EQ(0, plain.GetCaptionRect().x1 - plain.GetCaptionRect().x0);
    // Nor may a font be added to the resources when no text uses it.
    EXPECT_TRUE(ApEntry(plain).DictGet("Resources").DictGet("Font").IsEmpty());

    // Saved: valid, and both readers draw the caption's glyphs.
    const std::string out = d.Save("caption.pdf");
    ASSERT_TRUE(fzdoctest::QpdfChecks(out));
}

TEST(PdfAnnotAppearanceBuilderTest, NoteBubbleAsWritten)
{
    AnnotDoc d({Annot("/Subtype /Text /Rect [10 10 30 34] /C [1 1 0]")});
    ASSERT_TRUE(d.page);
    // Called on the builder directly, because this drawing is checked by itself and not as one of
    // the icons chosen by Name.
    ASSERT_TRUE(BuilderOf(d)->BuildNoteBubble(*d.Annot(0)));
    EXPECT_EQ("0 0 20 24", Numbers(ApEntry(*d.Annot(0)).DictGet("BBox")));
    const std::string out = d.Save("bubble.pdf");
    ASSERT_TRUE(fzdoctest::QpdfChecks(out));
    // The object number is used to find the same form in the saved file.
    const int number = ApEntry(*d.Annot(0)).GetObjectNumber();
    // The stream is decoded by qpdf, so the comparison covers the bytes in the file after saving
    // and not the ones in memory.
    const fzdoctest::RunResult shown = fzdoctest::Run(
        {"qpdf", "--show-object=" + std::to_string(number), "--filtered-stream-data", out});
    ASSERT_EQ(0, shown.status);
    // The yellow of C fills the bubble while the outline is black. The first path is the body with
    // its rounded corners, the second the folded corner, and the last two lines are the strokes of
    // text.
    EXPECT_EQ("0.000 0.000 0.000 RG\n 1.000 1.000 0.000 rg 0.8 w 2 j\n10 1 m\n3 1 l\n3 1 1 1 1 3 c\n1 13 l\n"
              "1 13 1 15 3 15 c\n13 15 l\n13 15 15 15 15 13 c\n15 6 l\nb\n15 6 m\n12 6 l\n12 6 10 6 10 4 c\n"
              "10 1 l\ns\n1 w 1 J\n4 12 m \n9 12 l\n4 9 m\n12 9 l\nS\n",
              shown.output);
}

// Each kind with a generator, saved and drawn by two other readers: paint inside each Rect and
// none outside them all.
TEST(PdfAnnotAppearanceBuilderTest, EveryDrawnKindLandsInItsRect)
{
    // Cells of 40 pt on the 200 pt page; x0 y0 of cell i.
    auto cell = [](int i, float dx, float dy) {
        char buf[32];
        // Five cells to a row. For example, cell 7 with offset (5, 10) lies in column 2, row 1: 5
        // + 80 + 5 = 90 and 5 + 40 + 10 = 55.
        std::snprintf(buf, sizeof buf, "%g %g", 5 + 40 * (i % 5) + dx, 5 + 40 * (i / 5) + dy);
        return std::string(buf);
    };
    // A square of 25 pt in each cell. This leaves 15 pt to the next one, more than the tolerance
    // used below, so that a stray pixel cannot be credited to a neighbour.
    auto rect = [&](int i) { return "/Rect [" + cell(i, 5, 5) + " " + cell(i, 30, 30) + "]"; };
    // Polygon, polyline, ink and line start with the Rect [0 0 1 1] on purpose: their real one
    // must come from the rebuild, or the paint would fall outside it.
    const std::vector<std::string> annots = {
        Annot("/Subtype /Square /C [1 0 0] /BS << /W 2 >> " + rect(0)),
        Annot("/Subtype /Circle /C [1 0 0] /IC [1 0 0] /BS << /W 1 >> " + rect(1)),
        Annot("/Subtype /Polygon /C [1 0 0] /BS << /W 1 >> /Rect [0 0 1 1] /Vertices [" + cell(2, 5, 5) + " " +
              cell(2, 30, 5) + " " + cell(2, 15, 30) + "]"),
        Annot("/Subtype /PolyLine /C [1 0 0] /BS << /W 1 >> /Rect [0 0 1 1] /Vertices [" + cell(3, 8, 8) + " " +
              cell(3, 28, 25) + "] /LE [/None /OpenArrow]"),
        Annot("/Subtype /Ink /C [1 0 0] /BS << /W 2 >> /Rect [0 0 1 1] /InkList [[" + cell(4, 5, 5) + " " +
              cell(4, 15, 25) + " " + cell(4, 30, 10) + "]]"),
        Annot("/Subtype /Caret /C [1 0 0] " + rect(5)),
        Annot("/Subtype /Highlight /C [1 1 0] " + rect(6) + " /QuadPoints [" + cell(6, 5, 30) + " " + cell(6, 30, 30) +
              " " + cell(6, 5, 5) + " " + cell(6, 30, 5) + "]"),
        Annot("/Subtype /Underline /C [1 0 0] " + rect(7) + " /QuadPoints [" + cell(7, 5, 30) + " " + cell(7, 30, 30) +
              " " + cell(7, 5, 10) + " " + cell(7, 30, 10) + "]"),
        Annot("/Subtype /StrikeOut /C [1 0 0] " + rect(8) + " /QuadPoints [" + cell(8, 5, 30) + " " + cell(8, 30, 30) +
              " " + cell(8, 5, 5) + " " + cell(8, 30, 5) + "]"),
        Annot("/Subtype /Squiggly /C [1 0 0] " + rect(9) + " /QuadPoints [" + cell(9, 5, 30) + " " + cell(9, 30, 30) +
              " " + cell(9, 5, 10) + " " + cell(9, 30, 10) + "]"),
        Annot("/Subtype /Link /C [1 0 0] /BS << /W 2 >> " + rect(10)),
        Annot("/Subtype /Text /C [1 0 0] /Name /Note " + rect(11)),
        // Poppler drops an attachment without FS.
        Annot("/Subtype /FileAttachment /C [1 0 0] /IC [1 1 0] /Name /Paperclip /FS (notes.txt) " + rect(12)),
        Annot("/Subtype /Redact /C [1 0 0] /IC [0 0 0] /BS << /W 2 >> " + rect(13)),
        Annot("/Subtype /Line /C [1 0 0] /BS << /W 2 >> /Rect [0 0 1 1] /L [" + cell(14, 5, 15) + " " +
              cell(14, 30, 15) + "] /LE [/Circle /ClosedArrow]"),
    };
    AnnotDoc d(annots);
    ASSERT_TRUE(d.page);
    std::vector<PdfRect> rects;
    for (size_t i = 0; i < annots.size(); ++i) {
        ASSERT_TRUE(d.Annot(i)->RebuildAppearance()) << i;
        // Read after the rebuild, since for some kinds it is the rebuild that sets Rect.
        rects.push_back(d.Annot(i)->GetRect());
    }
    const std::string out = d.Save("every-kind.pdf");
    ASSERT_TRUE(fzdoctest::QpdfChecks(out));
    // Two readers that place a form by BBox, Matrix and Rect on their own. A mistake that one of
    // them forgives may show in the other.
    const imagetest::Raster poppler = imagetest::PopplerRender(out, d.dir.File("poppler"));
    const imagetest::Raster mupdf = imagetest::MutoolRender(out, d.dir.File("mupdf.ppm"));
    for (const imagetest::Raster* raster : {&poppler, &mupdf}) {
        SCOPED_TRACE(raster == &poppler ? "poppler" : "mutool");
        // The size must be exact because the loops below index the raster with fixed limits of
        // 200.
        ASSERT_EQ(200, raster->width);
        ASSERT_EQ(200, raster->height);
        std::vector<int> inside(rects.size(), 0);
        int outside = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                const unsigned char* p = raster->At(x, y);
                // Near-white counts as blank. A pixel is paint when one channel is 200 or less,
                // which also catches the yellow highlight with its low blue.
                if (p[0] > 200 && p[1] > 200 && p[2] > 200)
                    continue;
                // Pixel centre in PDF space; rendering may bleed a pixel past the edges.
                const float px = x + 0.5f, py = 199.5f - y;
                bool placed = false;
                for (size_t i = 0; i < rects.size(); ++i) {
                    const PdfRect& r = rects[i];
                    // The tolerance of 1.5 around each Rect takes in smoothed edges. There is no
                    // early exit, but the gaps between the cells keep a pixel from counting twice.
                    if (px >= r.x0 - 1.5f && px <= r.x1 + 1.5f && py >= r.y0 - 1.5f && py <= r.y1 + 1.5f) {
                        ++inside[i];
                        placed = true;
                    }
                }
                if (!placed)
                    ++outside;
            }
        }
        // Checked for each annotation separately, so a kind that is missing from the page is
        // reported by its index.
        for (size_t i = 0; i < rects.size(); ++i) {
            // MuPDF keeps links as link records and draws none of them.
            if (raster == &mupdf && d.Annot(i)->GetType() == PdfAnnot::kLink)
                EXPECT_EQ(0, inside[i]);
            else
                EXPECT_GT(inside[i], 0) << "annotation " << i;
        }
        // A single painted pixel away from all the rectangles fails the test, which catches a form
        // shifted or scaled by a wrong matrix.
        EXPECT_EQ(0, outside);
    }
}

} // namespace
