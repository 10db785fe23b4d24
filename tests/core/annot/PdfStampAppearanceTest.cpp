// Stamp appearances: localized labels in their frames, the font and bold rule per locale, the
// page rotation, dynamic stamps, symbols, image stamps, the opacity of stamps that already have
// an appearance, refused boxes, and what other readers paint of saved stamps.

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
#include "content/PdfForm.h"
#include "content/PdfGeneralState.h"
#include "content/PdfPageObject.h"
#include "content/PdfPathObject.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"

namespace {

using folvane::FzObject;
using folvane::PdfAnnot;
using folvane::PdfCommentImage;
using folvane::PdfRect;

// Opens a one-page document whose annotations are the given dictionaries and keeps it alive for
// one test. The directory is declared before the document, so it is made first and removed last,
// after the document that was opened from it is gone. The page pointer is borrowed and must not be
// used after the StampDoc ends.
struct StampDoc {
    fzdoctest::TempDir dir;
    std::unique_ptr<folvane::PdfDocument> doc;
    folvane::PdfPage* page = nullptr;

    // Objects are numbered in the order given: the stamps start at object 4 and the extra objects
    // follow the last stamp. With three stamps (4, 5, 6) the first extra is object 7, so adding a
    // stamp to a test shifts each reference to an extra object.
    StampDoc(const std::vector<std::string>& annots, int rotate = 0, const std::vector<std::string>& extra = {})
        : doc(annottest::OpenWithAnnots(dir, "", "/MediaBox [0 0 200 200] /Rotate " + std::to_string(rotate), annots,
                                        extra))
    {
        // A document that failed to open leaves the page null. Tests assert on the page before
        // they use the stamps.
        page = doc ? doc->LoadPage(0) : nullptr;
    }

    // Looks the stamp up by object number, not by its place in the page's list: index 2 is object
    // 6. Null when there is no page.
    PdfAnnot* Annot(size_t index) const
    {
        return page ? page->GetAnnotManager()->FindAnnot(static_cast<int>(4 + index)) : nullptr;
    }

    // Reaches the builder directly, past RebuildAppearance. It dereferences the document
    // unchecked, so the page must have been asserted first.
    folvane::PdfAnnotAppearanceBuilder& Builder() { return *doc->GetAnnotAppearanceBuilder(); }

    // Writes into the test's own directory, so the file lives no longer than this StampDoc.
    std::string Save(const std::string& name)
    {
        const std::string out = dir.File(name);
        folvane::PdfSaveOptions options;
        // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns a string. The path therefore comes back even when saving failed.
        EXPECT_TRUE(doc->Save(out, options));
        return out;
    }
};

// The entries are pasted in as raw PDF syntax, so strings need their parentheses and names their
// slash and # escapes.
std::string Stamp(const std::string& entries)
{
    return "<< /Type /Annot /Subtype /Stamp " + entries + " >>";
}

// The default box of 150 by 50 equals the size of the Rect [25 75 175 125] that most cases here
// use, so form coordinates and Rect differ by a shift alone. An empty font name leaves the choice
// of font to the builder.
PdfCommentImage Options(const std::string& language, int width = 150, int height = 50, const std::string& font = "")
{
    PdfCommentImage options;
    options.language = language;
    options.fontName = font;
    options.width = width;
    options.height = height;
    return options;
}

// Gives an empty object when there is no AP dictionary, so a test can ask for the stream, or for
// its absence, without a check of its own.
FzObject ApN(const PdfAnnot& annot)
{
    const FzObject ap = annot.GetDictionary().DictGet("AP");
    return ap.IsDict() ? ap.DictGet("N") : FzObject();
}

// Turns an array into text so that one comparison covers its length, order and values. %g keeps
// six significant digits, which hides float noise: a colour of 152/255 reads 0.596078.
std::string Numbers(const FzObject& array)
{
    std::string s;
    for (int i = 0; i < array.ArrayLength(); ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%g", i ? " " : "", array.ArrayGet(i).ToReal());
        s += buf;
    }
    return s;
}

// Empty when the normal appearance is not a stream.
std::string Content(const PdfAnnot& annot)
{
    const FzObject n = ApN(annot);
    return n.IsStream() ? fzdoctest::StreamText(n) : std::string();
}

// The search resumes one character after each hit, so overlapping matches would be counted too.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Tells whether an object of the parsed form carries the opacity state, by resource name. This
// checks the object model, while counting "/VYGS gs" in the content checks what was written to the
// stream.
bool HasOpacityState(folvane::PdfPageObject& object)
{
    const std::vector<folvane::PdfExtGStateRef>* refs = object.GetGeneralState().GetExtGStateRefs();
    if (!refs)
        return false;
    // An object may refer to several states, so the opacity state need not be the first.
    for (const folvane::PdfExtGStateRef& ref : *refs) {
        if (ref.name == "VYGS")
            return true;
    }
    return false;
}

TEST(PdfStampAppearanceTest, ApprovedInEnglish)
{
    // C starts as red so that the check below can see it replaced by the stamp's own colour.
    StampDoc d({Stamp("/Rect [25 75 175 125] /Name /Approved /C [1 0 0]")});
    ASSERT_TRUE(d.page);
    PdfAnnot& annot = *d.Annot(0);
    // The options must be set before the rebuild, which takes language, font and box from them.
    annot.commentImage = Options("en-US");
    ASSERT_TRUE(annot.RebuildAppearance());

    // The same green as the fill colour in the content stream: 152/255 is 0.596078 and 4/255 is
    // 0.015686.
    EXPECT_EQ("0 0.596078 0.015686", Numbers(annot.GetDictionary().DictGet("C")));
    EXPECT_EQ("SimSun-Bold", annot.GetFontName());
    EXPECT_FLOAT_EQ(22, annot.GetFontSize());
    const FzObject n = ApN(annot);
    ASSERT_TRUE(n.IsStream());
    EXPECT_EQ("0 0 150 50", Numbers(n.DictGet("BBox")));
    // On an unrotated page the form needs no turn.
    EXPECT_EQ("1 0 0 1 0 0", Numbers(n.DictGet("Matrix")));
    // Rect is never changed by a stamp.
    EXPECT_EQ("25 75 175 125", Numbers(annot.GetDictionary().DictGet("Rect")));

    folvane::PdfForm* form = annot.GetAppearanceForm();
    ASSERT_TRUE(form);
    // The order is part of what is tested: label first, frame second. Other tests also take object
    // 0 as the label.
    ASSERT_EQ(2, form->GetObjectCount());
    folvane::PdfTextObject* label = form->GetObject(0)->AsText();
    ASSERT_TRUE(label);
    EXPECT_EQ(8, label->GetCharCount());
    const PdfRect box = label->GetBBox();
    // The centre of the glyph box must be the centre of the 150 by 50 form, (75, 25), whatever the
    // width of the label in the chosen font.
    EXPECT_NEAR(75, (box.x0 + box.x1) / 2, 0.01);
    EXPECT_NEAR(25, (box.y0 + box.y1) / 2, 0.01);
    folvane::PdfPathObject* frame = form->GetObject(1)->AsPath();
    ASSERT_TRUE(frame);
    // The frame is a filled band between two outlines, not a stroked line, so its width comes from
    // the path and not from a line width.
    EXPECT_TRUE(frame->IsFill());
    EXPECT_FALSE(frame->IsStroke());
    EXPECT_TRUE(HasOpacityState(*label));
    EXPECT_TRUE(HasOpacityState(*frame));

    const std::string content = Content(annot);
    // One state operator for the label and one for the frame.
    EXPECT_EQ(2u, Count(content, "/VYGS gs"));
    EXPECT_NE(std::string::npos, content.find("TJ"));
    EXPECT_NE(std::string::npos, content.find("0.000000 0.596078 0.015686  rg"));
    // The frame: rounded corners 6 in from each corner, the band 5 wide.
    EXPECT_NE(std::string::npos, content.find("6.000000 0.000000 m"));
    EXPECT_NE(std::string::npos, content.find("5.000000 5.000000 l"));
    const FzObject resources = n.DictGet("Resources");
    EXPECT_TRUE(resources.DictGet("ExtGState").DictGet("VYGS").IsDict());
    EXPECT_EQ(1, resources.DictGet("Font").DictLength());
}

// Each row fixes the font name, size and character count that a stamp name and language tag lead
// to. The bold suffix depends on language and kind of stamp together: Korean Approved is plain,
// while Korean SHSignHere and DApproved are bold.
TEST(PdfStampAppearanceTest, LocaleChoosesTableFontAndSize)
{
    struct Case {
        const char* name;
        std::string stamp, language, font;
        std::string wantFont;
        float wantSize;
        int wantChars;
    };
    // The character count shows that the label is translated and not the name itself: Draft has 5
    // letters, but its German label has 7. A font of the caller's own gets the same "-Bold" suffix
    // as the default one.
    const std::vector<Case> cases = {
        {"korean standard keeps the plain font", "Approved", "ko-KR", "", "SimSun", 26, 3},
        {"korean sign-here is bold", "SHSignHere", "ko-KR", "", "SimSun-Bold", 12, 9},
        {"korean dynamic is bold", "DApproved", "ko-KR", "", "SimSun-Bold", 16, 3},
        {"japanese", "Approved", "ja-JP", "", "SimSun", 26, 4},
        {"unlisted tag: Chinese", "Approved", "fr-CA", "", "SimSun", 34, 3},
        {"empty tag: Chinese", "Approved", "", "", "SimSun", 34, 3},
        {"Chinese sign-here", "SHSignHere", "zh-CN", "", "SimSun", 24, 4},
        {"own font, bold", "Draft", "de-DE", "DejaVu Sans", "DejaVu Sans-Bold", 22, 7},
        {"polish", "SHWitness", "pl-PL", "", "SimSun-Bold", 17, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StampDoc d({Stamp("/Rect [25 75 175 125] /Name /" + c.stamp)});
        ASSERT_TRUE(d.page);
        PdfAnnot& annot = *d.Annot(0);
        // The box stays 150 by 50 in each row, so a different size comes from the table row and
        // not from the space available.
        annot.commentImage = Options(c.language, 150, 50, c.font);
        ASSERT_TRUE(annot.RebuildAppearance());
        EXPECT_EQ(c.wantFont, annot.GetFontName());
        EXPECT_FLOAT_EQ(c.wantSize, annot.GetFontSize());
        folvane::PdfForm* form = annot.GetAppearanceForm();
        ASSERT_TRUE(form);
        folvane::PdfTextObject* label = form->GetObject(0)->AsText();
        ASSERT_TRUE(label);
        EXPECT_EQ(c.wantChars, label->GetCharCount());
    }
}

// On a page turned by 90 the Rect is 50 wide and 150 high in page space, but the reader sees it
// 150 wide. The form is drawn upright in a 150 by 50 box, and its matrix does the turning.
TEST(PdfStampAppearanceTest, RotatedPageTurnsTheForm)
{
    StampDoc d({Stamp("/Rect [75 25 125 175] /Name /SHSignHere")}, 90);
    ASSERT_TRUE(d.page);
    PdfAnnot& annot = *d.Annot(0);
    annot.commentImage = Options("en-US");
    ASSERT_TRUE(annot.RebuildAppearance());
    EXPECT_EQ("0 0 150 50", Numbers(ApN(annot).DictGet("BBox")));
    // This matrix sends (x, y) to (-y, x), so the 150 by 50 box becomes 50 wide and 150 high, from
    // x -50 to 0. No shift is needed, since a PDF viewer fits the transformed box into Rect.
    EXPECT_EQ("0 1 -1 0 0 0", Numbers(ApN(annot).DictGet("Matrix")));
    // The label sits in the right four fifths, beside the arrow end of the tag.
    folvane::PdfForm* form = annot.GetAppearanceForm();
    const PdfRect box = form->GetObject(0)->GetBBox();
    // One fifth of 150 is 30, which leaves 120 for the label: its centre is 30 + 60 = 90.
    EXPECT_NEAR(30 + 60, (box.x0 + box.x1) / 2, 0.01);
    EXPECT_NE(std::string::npos, Content(annot).find("37.500000 0.000000 m"));
}

// Covers the stamps with a second text line. Their form has five objects in a fixed order: label,
// author, date, frame and inner border.
TEST(PdfStampAppearanceTest, DynamicStampWithAuthorAndDate)
{
    StampDoc d({Stamp("/Rect [25 75 175 125] /Name /DApproved /T (Maximilian Alexander Longnamer)"),
                Stamp("/Rect [25 75 175 125] /Name /DReviewed")});
    ASSERT_TRUE(d.page);
    PdfAnnot& annot = *d.Annot(0);
    annot.commentImage = Options("en-US");
    ASSERT_TRUE(annot.RebuildAppearance());
    EXPECT_EQ("0.157 0.604 0.345", Numbers(annot.GetDictionary().DictGet("C")));
    folvane::PdfForm* form = annot.GetAppearanceForm();
    ASSERT_TRUE(form);
    ASSERT_EQ(5, form->GetObjectCount());
    struct Placed {
        float x, y;
    };
    // Text origins in form space: label above, author and date side by side on one baseline.
    const Placed origins[] = {{10, 26}, {8, 10}, {54, 10}};
    for (int i = 0; i < 3; ++i) {
        folvane::PdfTextObject* text = form->GetObject(i)->AsText();
        ASSERT_TRUE(text) << i;
        EXPECT_FLOAT_EQ(origins[i].x, text->GetOrigin().x) << i;
        EXPECT_FLOAT_EQ(origins[i].y, text->GetOrigin().y) << i;
    }
    folvane::PdfTextObject* author = form->GetObject(1)->AsText();
    // The author starts at 8 and may be 40 wide, so it ends by 48 and stays clear of the date at
    // 54.
    EXPECT_LE(author->GetBBox().x1 - author->GetBBox().x0, 40.0f);
    // The name in T has 30 characters, so fewer means it was shortened to fit the width.
    EXPECT_LT(author->GetCharCount(), 30);
    // YYYY/MM/DD,HH:MM:SS
    EXPECT_EQ(19, form->GetObject(2)->AsText()->GetCharCount());
    EXPECT_TRUE(form->GetObject(3)->AsPath()->IsFill());
    folvane::PdfPathObject* inner = form->GetObject(4)->AsPath();
    EXPECT_TRUE(inner->IsStroke());
    EXPECT_FALSE(inner->IsFill());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(HasOpacityState(*form->GetObject(i))) << i;
    // The inner border lies 5 in from each side: 150 - 10 = 140 and 50 - 10 = 40.
    EXPECT_NE(std::string::npos, Content(annot).find("5.000000 5.000000 140.000000 40.000000 re"));

    // Without T the author text has no characters.
    PdfAnnot& untitled = *d.Annot(1);
    untitled.commentImage = Options("es-ES");
    ASSERT_TRUE(untitled.RebuildAppearance());
    folvane::PdfForm* second = untitled.GetAppearanceForm();
    // The empty author is still an object of the form, so the date and the borders keep their
    // indexes.
    ASSERT_EQ(5, second->GetObjectCount());
    EXPECT_EQ(0, second->GetObject(1)->AsText()->GetCharCount());

    // Built again: the drawing (and its date) stays, only the opacity follows.
    folvane::PdfPageObject* date = form->GetObject(2);
    annot.SetOpacity(0.5f);
    ASSERT_TRUE(annot.RebuildAppearance());
    EXPECT_EQ(form, annot.GetAppearanceForm());
    EXPECT_EQ(date, form->GetObject(2));
    const FzObject gs = ApN(annot).DictGet("Resources").DictGet("ExtGState").DictGet("VYGS");
    // CA is the opacity of strokes and ca that of fills. Both must follow, because the inner
    // border is stroked while the outer frame is filled.
    EXPECT_FLOAT_EQ(0.5f, gs.DictGet("CA").ToReal());
    EXPECT_FLOAT_EQ(0.5f, gs.DictGet("ca").ToReal());
    // Still one operator per object: the second build changed the existing state and did not put
    // another set of operators in front.
    EXPECT_EQ(5u, Count(Content(annot), "/VYGS gs"));
}

// Symbol stamps are compared byte for byte, spaces and line breaks included, so a change in number
// format fails here even if the drawing looks the same. No options are set: the 8 by 8 box comes
// from Rect.
TEST(PdfStampAppearanceTest, SymbolStampsAsWritten)
{
    struct Case {
        const char* name;
        std::string content;
    };
    // The cross and the check stay 1 inside the 8 by 8 box. The circle has centre (4, 4) and
    // radius 2, and its curve handles are 0.552 * 2 = 1.104 long, which gives 5.104 and 2.896.
    const std::vector<Case> cases = {
        {"VYCross", "1.000 0.000 0.000 RG\n 1 w 1 1 m  7 7 l  7 1 m  1 7 l  1 J S "},
        {"VYCheck", "1.000 0.000 0.000 RG\n 1 w 1 4 m  3 1 l 7 7 l  1 J 1 j S "},
        {"VYBlackCircle", "1.000 0.000 0.000 RG\n 4.000 6.000 m 5.104 6.000 6.000 5.104 6.000 4.000 c"
                          " 6.000 2.896 5.104 2.000 4.000 2.000 c 2.896 2.000 2.000 2.896 2.000 4.000 c"
                          " 2.000 5.104 2.896 6.000 4.000 6.000 c b "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StampDoc d({Stamp(std::string("/Rect [10 10 18 18] /C [1 0 0] /Name /") + c.name)});
        ASSERT_TRUE(d.page);
        PdfAnnot& annot = *d.Annot(0);
        ASSERT_TRUE(annot.RebuildAppearance());
        EXPECT_EQ(c.content, Content(annot));
        EXPECT_EQ("0 0 8 8", Numbers(ApN(annot).DictGet("BBox")));
        // C stays as it was.
        EXPECT_EQ("1 0 0", Numbers(annot.GetDictionary().DictGet("C")));
    }
    // With an interior colour the circle is filled with it.
    StampDoc d({Stamp("/Rect [10 10 18 18] /C [1 0 0] /IC [0 0 1] /Name /VYBlackCircle")});
    ASSERT_TRUE(d.Annot(0)->RebuildAppearance());
    // Position 0 means that the content starts with this text: the fill colour must be set before
    // the path begins.
    EXPECT_EQ(0u, Content(*d.Annot(0)).find("1.000 0.000 0.000 RG\n 0.000 0.000 1.000 rg 4.000 6.000 m"));
}

// A refused stamp must return false and get no appearance. How much else changes depends on where
// the build stops, so each group checks that as well.
TEST(PdfStampAppearanceTest, StampsThatAreNotDrawn)
{
    StampDoc d({
        Stamp("/Rect [25 75 175 125] /Name /AsIs /C [0 0 1]"),
        Stamp("/Rect [25 75 175 125] /Name /Approvedd"),
        Stamp("/Rect [25 75 175 125]"),
        Stamp("/Rect [25 75 175 125] /Name /Approved /C [0 0 1]"),
        Stamp("/Rect [25 75 175 125] /Name /Approved /C [0 0 1]"),
        Stamp("/Rect [25 75 175 125] /Name /Approved"),
    });
    ASSERT_TRUE(d.page);
    // No label: the font name is set, C unchanged, no form.
    d.Annot(0)->commentImage = Options("en-US");
    // The name is known but has no label, so the build gets as far as the font and stops before
    // the colour.
    EXPECT_FALSE(d.Annot(0)->RebuildAppearance());
    EXPECT_EQ("SimSun-Bold", d.Annot(0)->GetFontName());
    EXPECT_EQ("0 0 1", Numbers(d.Annot(0)->GetDictionary().DictGet("C")));
    EXPECT_TRUE(d.Annot(0)->GetDictionary().DictGet("AP").IsEmpty());
    // A name the table does not list.
    EXPECT_FALSE(d.Annot(1)->RebuildAppearance());
    EXPECT_TRUE(d.Annot(1)->GetDictionary().DictGet("AP").IsEmpty());
    // No Name and no picture.
    EXPECT_FALSE(d.Annot(2)->RebuildAppearance());
    EXPECT_TRUE(d.Annot(2)->GetDictionary().DictGet("AP").IsEmpty());
    // The builder called directly with no picture refuses as well.
    EXPECT_FALSE(d.Builder().BuildStamp(*d.Annot(2), nullptr));
    // Boxes from records that are negative or larger than the page are refused untouched.
    d.Annot(3)->commentImage = Options("en-US", -5, 50);
    // The page is 200 by 200, so a height of 5000 cannot fit.
    d.Annot(4)->commentImage = Options("en-US", 150, 5000);
    for (size_t i : {3u, 4u}) {
        EXPECT_FALSE(d.Annot(i)->RebuildAppearance()) << i;
        // The blue from the file is still there, so the box is checked before the stamp's green is
        // written to C.
        EXPECT_EQ("0 0 1", Numbers(d.Annot(i)->GetDictionary().DictGet("C"))) << i;
        EXPECT_TRUE(d.Annot(i)->GetDictionary().DictGet("AP").IsEmpty()) << i;
    }
    // Without a box (a stamp read from a file) it is drawn in its Rect: a BBox without area
    // would hold nothing, and no reader would draw it.
    d.Annot(5)->commentImage = Options("en-US", 0, 0);
    EXPECT_TRUE(d.Annot(5)->RebuildAppearance());
    // Taken from Rect: 175 - 25 = 150 and 125 - 75 = 50.
    EXPECT_EQ("0 0 150 50", Numbers(ApN(*d.Annot(5)).DictGet("BBox")));
}

TEST(PdfStampAppearanceTest, ExistingAppearanceOnlyGetsOpacity)
{
    // Objects 7-10: a form whose state is alpha-is-shape; two forms of two stamps that share
    // the state object 9.
    const std::string sharing = "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Resources << /ExtGState << "
                                "/G1 9 0 R >> >> /Length 23 >>\nstream\n/G1 gs 0 0 m 50 50 l S\nendstream";
    // The extra objects follow stamps 4 to 6: 7 is the alpha-is-shape form, 8 and 10 are two forms
    // with the same text, and 9 is the state both of them name.
    StampDoc d({Stamp("/Rect [10 10 60 60] /CA 0.4 /AP << /N 7 0 R >>"),
                Stamp("/Rect [10 10 60 60] /CA 0.3 /Name /Approved /AP << /N 8 0 R >>"),
                Stamp("/Rect [80 80 120 120] /AP << /N 10 0 R >>")},
               0,
               {"<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Resources << /ExtGState << /G0 << /AIS true "
                "/CA 1 >> >> >> /Length 23 >>\nstream\n/G0 gs 0 0 m 50 50 l S\nendstream",
                sharing, "<< /Type /ExtGState /CA 1 /ca 1 >>", sharing});
    ASSERT_TRUE(d.page);
    PdfAnnot& ais = *d.Annot(0);
    ASSERT_TRUE(ais.RebuildAppearance());
    const std::string content = Content(ais);
    // The state with alpha-is-shape is kept and a separate opacity state is added beside it, so G0
    // still has CA 1 below.
    EXPECT_NE(std::string::npos, content.find("/G0 gs"));
    EXPECT_NE(std::string::npos, content.find("/VYGS gs"));
    const FzObject states = ApN(ais).DictGet("Resources").DictGet("ExtGState");
    EXPECT_FLOAT_EQ(1, states.DictGet("G0").DictGet("CA").ToReal());
    EXPECT_NEAR(0.4, states.DictGet("VYGS").DictGet("CA").ToReal(), 1e-6);
    // In a copy of its own: the file's form stays as it was for whatever else draws it.
    EXPECT_NE(7, ApN(ais).GetObjectNumber());

    // The named stamp keeps its drawing (no label is made); its state is changed in a copy of
    // its own, so the shared object keeps the other stamp's opacity.
    PdfAnnot& shared = *d.Annot(1);
    ASSERT_TRUE(shared.RebuildAppearance());
    // The stamp is named Approved, yet an existing appearance wins over the table: no text is
    // drawn. Its own state could take the opacity, so no second state was added either.
    EXPECT_EQ(std::string::npos, Content(shared).find("TJ"));
    EXPECT_EQ(std::string::npos, Content(shared).find("VYGS"));
    const FzObject g1 = ApN(shared).DictGet("Resources").DictGet("ExtGState").DictGet("G1");
    EXPECT_NEAR(0.3, g1.DictGet("CA").ToReal(), 1e-6);
    EXPECT_NEAR(0.3, g1.DictGet("ca").ToReal(), 1e-6);
    // A direct dictionary belongs to this form alone. Had it stayed a reference to object 9, an
    // opacity of 0.3 would have reached the third stamp too.
    EXPECT_FALSE(g1.IsIndirect());
    // Object 9 is read by number from the document, independent of both forms.
    EXPECT_FLOAT_EQ(1, FzObject::NewIndirect(d.page->GetLibDoc(), 9, 0).DictGet("CA").ToReal());
    EXPECT_EQ(9, ApN(*d.Annot(2)).DictGet("Resources").DictGet("ExtGState").DictGet("G1").GetObjectNumber());
}

TEST(PdfStampAppearanceTest, ImageStamps)
{
    // Object 8: an image XObject of the file; object 4.. the stamps.
    StampDoc d({Stamp("/Rect [20 20 60 100]"), Stamp("/Rect [20 20 60 100] /Name /#23IMG"),
                Stamp("/Rect [20 20 60 100] /Name /#23IMG"), Stamp("/Rect [20 20 60 100]")},
               90,
               {"<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                "/BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream"});
    ASSERT_TRUE(d.page);
    // A 4 by 4 picture with 3 components needs 4 * 4 * 3 = 48 bytes of pixels.
    const std::string jpeg = imagetest::MakeJpeg(4, 4, 3, false, std::vector<unsigned char>(48, 40));
    PdfCommentImage picture;
    ASSERT_TRUE(picture.image.LoadJpeg(d.page->GetLibDoc(), reinterpret_cast<const unsigned char*>(jpeg.data()),
                                       jpeg.size(), 4, 4));

    // On a Rotate 90 page the box is Rect as the reader sees it: 80 wide, 40 high, turned.
    PdfAnnot& stamp = *d.Annot(0);
    stamp.commentImage = picture;
    ASSERT_TRUE(stamp.RebuildAppearance());
    // The stamp had no Name, and building from a picture gives it this one. In the file the same
    // name is written /#23IMG, as # must be escaped in a PDF name.
    EXPECT_EQ("#IMG", stamp.GetIconName());
    EXPECT_EQ("0 0 80 40", Numbers(ApN(stamp).DictGet("BBox")));
    EXPECT_EQ("0 1 -1 0 0 0", Numbers(ApN(stamp).DictGet("Matrix")));
    // An image fills the unit square, so the matrix scales it to the whole box, 80 by 40.
    EXPECT_NE(std::string::npos, Content(stamp).find("80.000000 0.000000 0.000000 40.000000 0.000000 0.000000 cm"));
    EXPECT_NE(std::string::npos, Content(stamp).find("/VYIMG Do"));
    EXPECT_TRUE(ApN(stamp).DictGet("Resources").DictGet("XObject").DictGet("VYIMG").IsStream());

    // "#IMG" without appearance: nothing without a picture, an image stamp with one.
    EXPECT_FALSE(d.Annot(1)->RebuildAppearance());
    EXPECT_TRUE(d.Annot(1)->GetDictionary().DictGet("AP").IsEmpty());
    PdfCommentImage stored;
    // Four stamps take objects 4 to 7, so the image is object 8. The form must refer to that very
    // object and not to a copy.
    stored.imageObjectId = 8;
    d.Annot(2)->commentImage = stored;
    ASSERT_TRUE(d.Annot(2)->RebuildAppearance());
    EXPECT_EQ(8, ApN(*d.Annot(2)).DictGet("Resources").DictGet("XObject").DictGet("VYIMG").GetObjectNumber());

    // A stored number that names no image: false, and neither a form nor a Name is left.
    PdfCommentImage wrong;
    // Object 5 exists but is the second stamp's dictionary, so the check has to look at the kind
    // of object and not just at whether it is there.
    wrong.imageObjectId = 5;
    d.Annot(3)->commentImage = wrong;
    EXPECT_FALSE(d.Annot(3)->RebuildAppearance());
    EXPECT_TRUE(d.Annot(3)->GetIconName().empty());
    EXPECT_TRUE(ApN(*d.Annot(3)).IsEmpty());
    EXPECT_FALSE(d.Annot(3)->GetAppearanceForm());
}

// Saved stamps pass qpdf; poppler and MuPDF paint label and frame inside Rect, the wide stamp
// wide on the displayed page whatever the page rotation.
TEST(PdfStampAppearanceTest, OtherReadersPaintInsideRect)
{
    for (int rotate : {0, 90}) {
        SCOPED_TRACE(rotate);
        // Both Rects cover the same area of the displayed page. At 90 the page's y runs across and
        // its x runs down, so one set of limits serves both rounds.
        StampDoc d({Stamp(rotate == 0 ? "/Rect [25 75 175 125] /Name /Approved"
                                      : "/Rect [75 25 125 175] /Name /Approved")},
                   rotate);
        ASSERT_TRUE(d.page);
        PdfAnnot& annot = *d.Annot(0);
        annot.commentImage = Options("en-US");
        ASSERT_TRUE(annot.RebuildAppearance());
        const std::string out = d.Save("stamp.pdf");
        // The structure is checked first, so a broken file fails here and not as an odd picture
        // later.
        ASSERT_TRUE(fzdoctest::QpdfChecks(out));
        const imagetest::Raster poppler = imagetest::PopplerRender(out, d.dir.File("poppler"));
        const imagetest::Raster mupdf = imagetest::MutoolRender(out, d.dir.File("mupdf.ppm"));
        for (const imagetest::Raster* raster : {&poppler, &mupdf}) {
            SCOPED_TRACE(raster == &poppler ? "poppler" : "mutool");
            // The 200 by 200 page gives 200 by 200 pixels, one per unit, so the limits below can
            // be read as page units.
            ASSERT_EQ(200, raster->width);
            ASSERT_EQ(200, raster->height);
            // The extents start inside out, so the first painted pixel sets all four.
            int x0 = 200, y0 = 200, x1 = -1, y1 = -1, painted = 0, centre = 0;
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 200; ++x) {
                    const unsigned char* p = raster->At(x, y);
                    // Near-white in all three channels counts as paper. The stamp's green has a
                    // red of 0 and so counts as painted.
                    if (p[0] > 200 && p[1] > 200 && p[2] > 200)
                        continue;
                    ++painted;
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    // The label lies in the middle band, away from the frame.
                    if (x > 40 && x < 160 && y > 85 && y < 115)
                        ++centre;
                }
            }
            // Asserted before the limits, since the extents mean nothing if no pixel was painted.
            ASSERT_GT(painted, 0);
            // The displayed stamp spans 25..175 across and 75..125 down, a pixel of bleed.
            EXPECT_GE(x0, 24);
            EXPECT_LE(x1, 176);
            EXPECT_GE(y0, 74);
            EXPECT_LE(y1, 126);
            // Upright, the stamp is about 150 by 50, a ratio of 3. One turned the wrong way would
            // be taller than wide and fail, even where the limits were loose.
            EXPECT_GT(x1 - x0, 2 * (y1 - y0));
            // Proves that the label itself was painted: the frame alone would satisfy the checks
            // on the extents.
            EXPECT_GT(centre, 50);
        }
    }
}

} // namespace
