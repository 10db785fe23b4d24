// Comment records built from comment elements: geometry in rotated page space, icons, stamps,
// measurements, free-text colours, attachments as display names, and real files turned by qpdf.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "PdfPageTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfPageAnnotManager.h"
#include "document/PdfDocument.h"
#include "fz/FzPage.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"

using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageComment;
using folvane::PdfPoint;
using folvane::PdfRect;
using pagetest::ExpectRect;

namespace {

// Shortens the shared helper for this file. The entries of annots become objects 4, 5 and so on,
// the page being object 3, and the entries of extra continue the numbering.
std::unique_ptr<PdfDocument> OpenWithAnnots(fzdoctest::TempDir& dir, const std::string& boxes,
                                             const std::vector<std::string>& annots,
                                             const std::vector<std::string>& extra = {})
{
    return annottest::OpenWithAnnots(dir, "", boxes, annots, extra);
}

// Returns null when the annotation has no comment element. Some tests expect exactly that, for a
// text reply or a line with an unknown intent. The pointer is borrowed from the manager's list, so
// it must not be deleted.
const PdfPageComment* FindComment(const PdfPage& page, int objectNumber)
{
    for (const PdfPageComment* c : page.GetAnnotManager()->GetCommentElements()) {
        if (c->GetObjectNumber() == objectNumber)
            return c;
    }
    return nullptr;
}

// The size check has to be fatal, as the loop indexes both vectors by the expected length. It only
// leaves this helper, though: the calling test carries on after a mismatch.
void ExpectPoints(const std::vector<PdfPoint>& expected, const std::vector<PdfPoint>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i].x, actual[i].x, 1e-3f) << "point " << i;
        EXPECT_NEAR(expected[i].y, actual[i].y, 1e-3f) << "point " << i;
    }
}

// Rotate 90 with crop box [cx0 cy0 cx1 cy1]: PDF (x, y) shows at (y - cy0, cx1 - x).
PdfPoint Turn90(const PdfRect& crop, float x, float y)
{
    // With the crop box [100 50 400 500], the point (110, 80) shows at (80 - 50, 400 - 110) = (30,
    // 290).
    return PdfPoint{y - crop.y0, crop.x1 - x};
}

// Turning two opposite corners does not keep them lower left and upper right, so the result is put
// in order again. With the same crop box, [105 35 175 95] gives the corners (-15, 295) and (45,
// 225), hence [-15 225 45 295]. Parts outside the crop box are not cut off.
PdfRect Turn90(const PdfRect& crop, const PdfRect& r)
{
    const PdfPoint a = Turn90(crop, r.x0, r.y0);
    const PdfPoint b = Turn90(crop, r.x1, r.y1);
    return PdfRect{std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
}

} // namespace

TEST(PdfPageCommentTest, FreshRecordDefaults)
{
    const PdfPageComment::Data d;
    EXPECT_EQ(0u, d.id);
    // The default has to be -1 because 0 is a real icon, for example Mic for sounds or Graph for
    // attachments.
    EXPECT_EQ(-1, d.icon);
    EXPECT_FLOAT_EQ(1.0f, d.opacity);
    EXPECT_FLOAT_EQ(1.0f, d.fontSize);
    EXPECT_FLOAT_EQ(1.0f, d.border.width);
    EXPECT_TRUE(d.border.dash.empty());
    // These two leader line defaults matter later: annotations whose /LL and /LLE are not taken
    // over keep exactly 15 and 5.
    EXPECT_FLOAT_EQ(15.0f, d.leaderLineLength);
    EXPECT_FLOAT_EQ(5.0f, d.leaderLineExtension);
    // Unit 0 stands for no unit read yet; a parsed ratio of inches to feet sets 8 and 9.
    EXPECT_EQ(0, d.measure.documentUnit);
    EXPECT_FLOAT_EQ(1.0f, d.measure.documentValue);
    EXPECT_EQ(0, d.measure.realUnit);
    EXPECT_FLOAT_EQ(1.0f, d.measure.realValue);
    EXPECT_TRUE(d.color.empty());
    EXPECT_TRUE(d.points.empty());
    EXPECT_TRUE(d.richText.empty());
    EXPECT_TRUE(d.creationDate.GetText().empty());
    EXPECT_FALSE(d.bold || d.italic || d.underline || d.strikethrough || d.superscript || d.subscript);
}

// Markup corners, icons and comment kinds on a page turned by 90 degrees with an offset crop box:
// every point and rectangle of the record is in rotated page space.
TEST(PdfPageCommentTest, GeometryAndIconsOnATurnedPage)
{
    // Must match the /CropBox given below, because the expected values are computed from it. The
    // offset and the unequal sides make a missing shift or a swapped axis show up.
    const PdfRect crop{100, 50, 400, 500};
    fzdoctest::TempDir dir;
    // Three quadrilaterals of a highlight (corners: upper left, upper right, lower left,
    // lower right) give six points; ten numbers of an underline give two.
    const std::string quads = "/QuadPoints [110 90 150 90 110 80 150 80  "
                              "120 70 160 70 120 60 160 60  130 50 170 50 130 40 170 40]";
    // The trailing numbers are the object numbers, and /IRT 6, /Popup 18 and /Parent 17 refer to
    // them. A new annotation belongs at the end of the list, or these references and the lookups
    // below point elsewhere.
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(
        dir, "/MediaBox [0 0 612 792] /CropBox [100 50 400 500] /Rotate 90",
        {
            "<< /Type /Annot /Subtype /Highlight /Rect [105 35 175 95] " + quads + " >>",        // 4
            "<< /Type /Annot /Subtype /Underline /Rect [100 60 300 90] "
            "/QuadPoints [110 90 150 90 110 80 150 80 1 2] >>",                                    // 5
            "<< /Type /Annot /Subtype /Text /Rect [200 200 220 220] /Name /Key >>",                // 6
            "<< /Type /Annot /Subtype /Text /Rect [200 200 220 220] >>",                            // 7
            "<< /Type /Annot /Subtype /Sound /Rect [200 200 220 220] /Name /Speaker >>",           // 8
            "<< /Type /Annot /Subtype /Sound /Rect [200 200 220 220] /Name /Mic >>",               // 9
            "<< /Type /Annot /Subtype /Sound /Rect [200 200 220 220] /Name /Horn >>",              // 10
            "<< /Type /Annot /Subtype /Stamp /Rect [200 200 220 220] /Name /Paid >>",              // 11
            "<< /Type /Annot /Subtype /Text /Rect [200 200 220 220] /Name /Nonsense >>",           // 12
            "<< /Type /Annot /Subtype /Line /Rect [140 140 260 260] /L [150 150 250 250] "
            "/LE [/Butt /OpenArrow] >>",                                                           // 13
            "<< /Type /Annot /Subtype /Ink /Rect [140 140 260 260] "
            "/InkList [[150 150 160 170] [200 210]] >>",                                           // 14
            "<< /Type /Annot /Subtype /Polygon /Rect [140 140 260 260] "
            "/Vertices [150 150 250 150 200 250] >>",                                              // 15
            // A text reply is no comment of its own.
            "<< /Type /Annot /Subtype /Text /Rect [200 200 220 220] /IRT 6 0 R >>",                // 16
            "<< /Type /Annot /Subtype /Square /Rect [120 130 180 190] /RD [1 2 3 4] "
            "/C [1 0 0] /IC [0 1 0] /CA 0.5 /BS << /W 2 /S /D /D [3 1] >> /F 4 "
            "/T (Ann) /Subj (Re) /NM (id-1) /Contents <FEFF00480069> "
            "/CreationDate (D:20240102030405+01'00') /M (D:20250607080910Z) /Popup 18 0 R >>",    // 17
            "<< /Type /Annot /Subtype /Popup /Rect [300 300 380 340] /Parent 17 0 R >>",           // 18
        });
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // Object 16 differs from the plain note 7 only in its /IRT entry, so that entry alone keeps it
    // out of the elements.
    EXPECT_EQ(nullptr, FindComment(*page, 16));

    struct IconCase {
        int object;
        int32_t subtype;
        int32_t icon;
    };
    // Icon numbers are counted separately for each subtype. A missing /Name and a name the subtype
    // does not know, such as Horn for a sound, both give -1, while the annotation still gets its
    // element and its subtype.
    for (const IconCase& c : std::vector<IconCase>{{6, 24, 3}, {7, 24, -1}, {8, 19, 1}, {9, 19, 0},
                                                    {10, 19, -1}, {11, 22, 18}, {12, 24, -1}}) {
        // Sounds are elements of the page as the other comments are.
        const PdfPageComment* comment = FindComment(*page, c.object);
        ASSERT_TRUE(comment) << c.object;
        const PdfPageComment::Data d = comment->GetData();
        EXPECT_EQ(c.subtype, d.subtype) << c.object;
        EXPECT_EQ(c.icon, d.icon) << c.object;
    }

    const PdfPageComment* highlight = FindComment(*page, 4);
    ASSERT_TRUE(highlight);
    const PdfPageComment::Data h = highlight->GetData();
    // With generation 0 the whole id equals the object number, so no mask is needed here.
    EXPECT_EQ(4u, h.id);
    EXPECT_EQ(3u, h.pageId);
    EXPECT_EQ(8, h.subtype);
    ExpectRect(Turn90(crop, PdfRect{105, 35, 175, 95}), h.rect);
    // Each quadrilateral gives its lower left and then its upper right corner. The first one has
    // them at (110, 80) and (150, 90), which turn to (30, 290) and (40, 250).
    ExpectPoints({Turn90(crop, 110, 80), Turn90(crop, 150, 90), Turn90(crop, 120, 60), Turn90(crop, 160, 70),
                  Turn90(crop, 130, 40), Turn90(crop, 170, 50)},
                 h.points);

    const PdfPageComment::Data u = FindComment(*page, 5)->GetData();
    // Eight of the ten numbers form one quadrilateral; the leftover pair 1 2 is dropped and does
    // not become a point.
    ExpectPoints({Turn90(crop, 110, 80), Turn90(crop, 150, 90)}, u.points);

    const PdfPageComment::Data line = FindComment(*page, 13)->GetData();
    EXPECT_EQ(10, line.subtype);
    ExpectPoints({Turn90(crop, 150, 150), Turn90(crop, 250, 250)}, line.points);
    // The first name in /LE belongs to the start of the line and the second to its end: Butt is 1
    // and OpenArrow is 5.
    EXPECT_EQ(1, line.lineEndingStart);
    EXPECT_EQ(5, line.lineEndingEnd);

    const PdfPageComment::Data ink = FindComment(*page, 14)->GetData();
    // Ink keeps its strokes apart in a list of lists and leaves points empty, so the end of one
    // stroke is never joined to the start of the next. A stroke of a single point is kept.
    EXPECT_TRUE(ink.points.empty());
    ASSERT_EQ(2u, ink.ink.size());
    ExpectPoints({Turn90(crop, 150, 150), Turn90(crop, 160, 170)}, ink.ink[0]);
    ExpectPoints({Turn90(crop, 200, 210)}, ink.ink[1]);

    const PdfPageComment::Data polygon = FindComment(*page, 15)->GetData();
    EXPECT_EQ(13, polygon.subtype);
    // The vertices are taken as written: three pairs give three points, and the first is not
    // repeated to close the shape.
    ExpectPoints({Turn90(crop, 150, 150), Turn90(crop, 250, 150), Turn90(crop, 200, 250)}, polygon.points);

    const PdfPageComment::Data sq = FindComment(*page, 17)->GetData();
    EXPECT_EQ(20, sq.subtype);
    // The /RD insets 1 2 3 4 are applied in PDF space before turning: [120 130 180 190] becomes
    // [121 132 177 186]. In turned space this is [82 223 136 279]. Insetting after the turn would
    // shrink the wrong sides.
    ExpectRect(Turn90(crop, PdfRect{121, 132, 177, 186}), sq.innerRect);
    EXPECT_EQ((folvane::PdfColor{1, 0, 0}), sq.color);
    EXPECT_EQ((folvane::PdfColor{0, 1, 0}), sq.interiorColor);
    EXPECT_FLOAT_EQ(0.5f, sq.opacity);
    EXPECT_FLOAT_EQ(2.0f, sq.border.width);
    // Style 2 is the dashed border, from /S /D in the /BS dictionary; the dash lengths come from
    // its /D array.
    EXPECT_EQ(2, sq.border.style);
    EXPECT_EQ((std::vector<float>{3, 1}), sq.border.dash);
    EXPECT_EQ(4, sq.flags);
    EXPECT_EQ("Ann", sq.author);
    EXPECT_EQ("Re", sq.subject);
    EXPECT_EQ("id-1", sq.uniqueName);
    // The string is UTF-16 with a byte order mark, FEFF 0048 0069, and arrives in the record as
    // UTF-8.
    EXPECT_EQ("Hi", sq.contents);
    EXPECT_EQ(2024, sq.creationDate.GetYear());
    EXPECT_EQ(5, sq.creationDate.GetSecond());
    EXPECT_EQ(2025, sq.modDate.GetYear());
    EXPECT_EQ(6, sq.modDate.GetMonth());
    // The rectangle is taken from the popup, object 18, reached through /Popup, and is turned like
    // the others: [300 300 380 340] becomes [250 20 290 100].
    ExpectRect(Turn90(crop, PdfRect{300, 300, 380, 340}), sq.popupRect);
    EXPECT_EQ(-1, sq.icon);
    EXPECT_TRUE(sq.richText.empty());
}

// Stamp sizes from the normal appearance, dimension intents and the free-text colour swap.
TEST(PdfPageCommentTest, StampsMeasurementsAndFreeText)
{
    fzdoctest::TempDir dir;
    // Seven annotations take the numbers 4 to 10, so the three extra objects are 11 for this form,
    // 12 for the flat one and 13 for the image that its resources name.
    const std::string ap = "<< /Type /XObject /Subtype /Form /BBox [0 0 100.2 50] "
                           "/Resources << /XObject << /VYIMG 13 0 R >> >> /Length 0 >>\nstream\n\nendstream";
    // A box of zero width but a height of 50, for the case of an appearance without area.
    const std::string flatAp = "<< /Type /XObject /Subtype /Form /BBox [0 0 0 50] /Length 0 >>\nstream\n\nendstream";
    // Shared by three annotations with different intents, so that any difference in their
    // measurement fields comes from the intent and not from the data.
    const std::string measure = "/Measure << /Type /Measure /Subtype /RL /R (1 in = 10 ft) "
                                "/D [<< /U (ft) /C 1 /F /D /D 100 >>] >>";
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(
        dir, "/MediaBox [0 0 612 792]",
        {
            "<< /Type /Annot /Subtype /Stamp /Rect [10 10 110 60] /AP << /N 11 0 R >> >>",        // 4
            "<< /Type /Annot /Subtype /Stamp /Rect [10 10 110 60] /AP << /N 12 0 R >> >>",        // 5
            "<< /Type /Annot /Subtype /PolyLine /IT /PolyLineDimension /Rect [0 0 100 100] "
            "/Vertices [0 0 50 50] /LL 30 /LLE 9 " + measure + " >>",                              // 6
            "<< /Type /Annot /Subtype /Line /IT /LineDimension /Rect [0 0 100 100] "
            "/L [0 0 50 50] /LL 20 /LLE 3 /Cap true /CP /Top /CO [5 6] " + measure + " >>",       // 7
            "<< /Type /Annot /Subtype /FreeText /Rect [0 0 100 100] /DA (1 0 0 rg /Helv 12 Tf) "
            "/C [0 0 1] /DS (font: Helvetica 12pt) /CL [1 2 3 4 5 6] >>",                          // 8
            "<< /Type /Annot /Subtype /Line /IT /LineArrow /Rect [0 0 100 100] /LL 20 " +
                measure + " >>",                                                                   // 9
            "<< /Type /Annot /Subtype /Line /IT /Unheard /Rect [0 0 100 100] >>",                   // 10
        },
        {ap, flatAp, "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);

    const PdfPageComment::Data stamp = FindComment(*page, 4)->GetData();
    // The width of 100.2 is rounded up to 101, not to the nearest whole number; the height is
    // already whole.
    EXPECT_EQ(101, stamp.stamp.width);
    EXPECT_EQ(50, stamp.stamp.height);
    EXPECT_EQ(13u, stamp.stamp.imageObjectId);
    const PdfPageComment::Data flat = FindComment(*page, 5)->GetData();
    // One zero side voids the whole size: the height reads 0 although the box is 50 high. Without
    // image resources the image id stays 0 too.
    EXPECT_EQ(0, flat.stamp.width);
    EXPECT_EQ(0, flat.stamp.height);
    EXPECT_EQ(0u, flat.stamp.imageObjectId);

    const PdfPageComment::Data poly = FindComment(*page, 6)->GetData();
    EXPECT_EQ(17, poly.subtype);
    // The polyline has /LL 30 and /LLE 9, yet the defaults 15 and 5 remain. Of the annotations
    // here that carry /LL, only the line with the LineDimension intent takes its value over, while
    // the measure dictionary is read for both dimension intents.
    EXPECT_FLOAT_EQ(15.0f, poly.leaderLineLength);
    EXPECT_FLOAT_EQ(5.0f, poly.leaderLineExtension);
    EXPECT_EQ("RL", poly.measure.subtype);
    EXPECT_EQ("1 in = 10 ft", poly.measure.scaleRatio);
    // The ratio text "1 in = 10 ft" is split at the equals sign: the left side gives unit 8,
    // inches, and the right side gives unit 9, feet, with the value 10.
    EXPECT_EQ(8, poly.measure.documentUnit);
    EXPECT_EQ(9, poly.measure.realUnit);
    EXPECT_FLOAT_EQ(10.0f, poly.measure.realValue);
    ASSERT_EQ(1u, poly.measure.d.size());
    EXPECT_EQ("ft", poly.measure.d[0].label);
    // The precision is the /D number inside the format entry, not the outer /D array of the
    // measure dictionary.
    EXPECT_EQ(100, poly.measure.d[0].precision);

    const PdfPageComment::Data dim = FindComment(*page, 7)->GetData();
    EXPECT_EQ(12, dim.subtype);
    EXPECT_FLOAT_EQ(20.0f, dim.leaderLineLength);
    EXPECT_FLOAT_EQ(3.0f, dim.leaderLineExtension);
    EXPECT_TRUE(dim.caption);
    // /CP /Top is position 1, and the two numbers of /CO become the caption offset in the order
    // they are written.
    EXPECT_EQ(1, dim.captionPosition);
    EXPECT_FLOAT_EQ(5.0f, dim.captionOffset[0]);
    EXPECT_FLOAT_EQ(6.0f, dim.captionOffset[1]);
    EXPECT_EQ("RL", dim.measure.subtype);
    // The caption and its offset do not lead to a text rectangle; the field stays at its empty
    // default.
    ExpectRect(PdfRect{}, dim.measureTextRect);

    const PdfPageComment::Data ft = FindComment(*page, 8)->GetData();
    EXPECT_EQ(5, ft.subtype);
    // For free text the colours change roles: the red of the /DA string becomes the record's
    // colour, and /C, blue here, becomes the interior colour. Code that reads /C as the main
    // colour, as for a square, would get them the wrong way round.
    EXPECT_EQ((folvane::PdfColor{1, 0, 0}), ft.color);
    EXPECT_EQ((folvane::PdfColor{0, 0, 1}), ft.interiorColor);
    EXPECT_EQ("Helv", ft.fontName);
    EXPECT_FLOAT_EQ(12.0f, ft.fontSize);
    // The /DA colour is not repeated here: it is reported only through the colour field above.
    EXPECT_TRUE(ft.fontColor.empty());
    // The list has two places even if only one is filled: the /DS style string comes first, and
    // the second stays empty for this annotation.
    EXPECT_EQ((std::vector<std::string>{"font: Helvetica 12pt", ""}), ft.richText);
    // The callout line in /CL becomes the record's points, six numbers giving three. The page is
    // upright and starts at the origin, so the values stay as written.
    ExpectPoints({{1, 2}, {3, 4}, {5, 6}}, ft.points);

    // Other intents keep the measurement defaults; an intent naming no kind makes no element.
    const PdfPageComment::Data arrow = FindComment(*page, 9)->GetData();
    // The arrow line carries /LL 20 and the same measure dictionary as the dimension line, but its
    // intent is no measurement, so neither reaches the record.
    EXPECT_EQ(11, arrow.subtype);
    EXPECT_FLOAT_EQ(15.0f, arrow.leaderLineLength);
    EXPECT_TRUE(arrow.measure.subtype.empty());
    EXPECT_EQ(nullptr, FindComment(*page, 10));
}

// A file attachment's record names its file for display only: no folders survive, and a file
// specification written inline in the annotation has no id of its own.
TEST(PdfPageCommentTest, AttachmentPathIsADisplayName)
{
    fzdoctest::TempDir dir;
    // The last two entries are no annotations. Passing them in the same list makes them objects 7
    // and 8, the numbers that /FS and /EF refer to.
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(
        dir, "/MediaBox [0 0 612 792]",
        {
            "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 10 10] /Name /Tag "
            "/FS << /Type /Filespec /F (/home/someone/.ssh/id_rsa) /EF << /F 8 0 R >> >> >>",   // 4
            "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 10 10] /Name /Graph /FS 7 0 R >>", // 5
            "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 10 10] /FS (plain.txt) >>",       // 6
            "<< /Type /Filespec /F (old.txt) /UF <FEFF0043003A005C0074006D0070005C006E002E0074> "
            "/EF << /F 8 0 R >> >>",                                                               // 7
            "<< /Type /EmbeddedFile /Length 2 >>\nstream\nhi\nendstream",                          // 8
        });
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);

    const PdfPageComment::Data inlineSpec = FindComment(*page, 4)->GetData();
    EXPECT_EQ(4, inlineSpec.subtype);
    // Icons of attachments have their own numbering: Tag is 3 here, and Graph below is 0, which is
    // a valid icon and not a missing one.
    EXPECT_EQ(3, inlineSpec.icon);
    EXPECT_EQ("id_rsa", inlineSpec.filePath);
    // 0 says that the specification has no object number of its own, so code that needs the file
    // must go through the annotation instead.
    EXPECT_EQ(0, inlineSpec.fileSpecObjectNumber);

    const PdfPageComment::Data indirect = FindComment(*page, 5)->GetData();
    EXPECT_EQ(0, indirect.icon);
    EXPECT_EQ("n.t", indirect.filePath); // UF "C:\tmp\n.t"
    // Points to the file specification, object 7, and not to the embedded stream, object 8.
    EXPECT_EQ(7, indirect.fileSpecObjectNumber);
    EXPECT_EQ(0, indirect.fileSpecGeneration);

    // A string specification embeds nothing, so it has no object: both stay empty.
    const PdfPageComment::Data plain = FindComment(*page, 6)->GetData();
    EXPECT_TRUE(plain.filePath.empty());
    EXPECT_EQ(0, plain.fileSpecObjectNumber);
}

// Every comment of a real file, and of the same file turned with qpdf, has its /Rect mapped
// into rotated page space; the turned records are the upright ones turned.
TEST(PdfPageCommentTest, AnnotatedFileUprightAndTurned)
{
    fzdoctest::TempDir dir;
    const std::string upright = fzdoctest::CorpusFile("annotated.pdf");
    const std::string turned = dir.File("turned.pdf");
    const fzdoctest::RunResult qpdf = fzdoctest::Run({"qpdf", "--rotate=+90", upright, turned});
    // qpdf exits with 3 when it succeeded with warnings, and the turned file is still written
    // then, so both results are accepted.
    ASSERT_TRUE(qpdf.status == 0 || qpdf.status == 3) << qpdf.output;

    std::unique_ptr<PdfDocument> a(PdfDocument::OpenFile(upright));
    std::unique_ptr<PdfDocument> b(PdfDocument::OpenFile(turned));
    ASSERT_TRUE(a && b);
    a->InitPageList();
    b->InitPageList();
    // Equal counts allow one index to walk both documents page by page.
    ASSERT_EQ(a->GetPageCount(), b->GetPageCount());
    size_t total = 0;
    for (int i = 0; i < a->GetPageCount(); ++i) {
        PdfPage* pa = a->LoadPage(i);
        PdfPage* pb = b->LoadPage(i);
        ASSERT_TRUE(pa && pb);
        const std::vector<PdfPageComment::Data> ra = pa->GetAnnotManager()->GetCommentRecords(0);
        const std::vector<PdfPageComment::Data> rb = pb->GetAnnotManager()->GetCommentRecords(0);
        // Records are compared by position below, which needs lists of the same length in the same
        // order.
        ASSERT_EQ(ra.size(), rb.size());
        total += ra.size();
        // The visible box: the media box cut by a crop box with area.
        PdfRect crop = pb->GetFzPage()->GetMediaBox();
        const PdfRect cut = pb->GetFzPage()->GetCropBox();
        // A crop box without area counts as absent, and the media box is used alone. Otherwise
        // both are intersected, because a crop box may reach beyond the page.
        if (cut.x1 > cut.x0 && cut.y1 > cut.y0)
            crop = PdfRect{std::fmax(crop.x0, cut.x0), std::fmax(crop.y0, cut.y0), std::fmin(crop.x1, cut.x1),
                           std::fmin(crop.y1, cut.y1)};
        // Taken from the turned file, yet it is the upright width: qpdf changes /Rotate and leaves
        // the boxes as they are.
        const float width = crop.x1 - crop.x0;
        for (size_t k = 0; k < ra.size(); ++k) {
            const int number = static_cast<int>(rb[k].id & 0xffffffffu);
            // The raw annotation supplies /Rect in PDF space, so the first check recomputes the
            // turned rectangle without relying on the record of the upright file.
            const folvane::PdfAnnot* annot = pb->GetAnnotManager()->FindAnnot(number);
            ASSERT_TRUE(annot);
            ExpectRect(Turn90(crop, annot->GetRect()), rb[k].rect);
            // Upright (x, y) turns to (y, width - x), for rectangles and every point.
            const PdfRect& r = ra[k].rect;
            // The larger x gives the smaller y, so x1 and x0 trade places. With a width of 612, an
            // upright span of x from 100 to 200 becomes y from 412 to 512.
            ExpectRect(PdfRect{r.y0, width - r.x1, r.y1, width - r.x0}, rb[k].rect);
            ASSERT_EQ(ra[k].points.size(), rb[k].points.size());
            for (size_t p = 0; p < ra[k].points.size(); ++p) {
                EXPECT_NEAR(ra[k].points[p].y, rb[k].points[p].x, 1e-2f);
                EXPECT_NEAR(width - ra[k].points[p].x, rb[k].points[p].y, 1e-2f);
            }
            // Turning the page may change geometry only, so subtype and text must come through
            // unchanged.
            EXPECT_EQ(ra[k].subtype, rb[k].subtype);
            EXPECT_EQ(ra[k].contents, rb[k].contents);
        }
    }
    // Without a lower limit the test would also pass if no comments were found and the inner loop
    // never ran.
    EXPECT_GE(total, 8u);
}

// The note, the two stamps and the two attachments of the dvipdfmx manual.
TEST(PdfPageCommentTest, DvipdfmxNotesStampsAndAttachments)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("dvipdfmx.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    // A page that does not load yields an empty list, so the size assertions below stop the test
    // cleanly instead of reading a missing record. The index counts from 0.
    auto records = [&](int index) {
        PdfPage* page = doc->LoadPage(index);
        return page ? page->GetAnnotManager()->GetCommentRecords(0) : std::vector<PdfPageComment::Data>();
    };

    const std::vector<PdfPageComment::Data> note = records(25);
    ASSERT_EQ(1u, note.size());
    EXPECT_EQ(24, note[0].subtype);
    EXPECT_EQ(0, note[0].icon); // Comment
    EXPECT_EQ("A Quick Brown Fox Jumped Over The Lazy Dog.", note[0].contents);
    EXPECT_EQ("Text Annotation Example", note[0].author);

    const std::vector<PdfPageComment::Data> named = records(26);
    ASSERT_EQ(1u, named.size());
    EXPECT_EQ(22, named[0].subtype);
    EXPECT_EQ(0, named[0].icon); // Approved
    // This stamp is known by its icon name alone and reports no size, the opposite of the drawn
    // stamp on the next page.
    EXPECT_EQ(0, named[0].stamp.width);

    const std::vector<PdfPageComment::Data> page27 = records(27);
    ASSERT_EQ(2u, page27.size());
    // The order of the two annotations on this page is not assumed: the one with subtype 22 is the
    // stamp, and the other is checked to be the attachment, subtype 4, below.
    const PdfPageComment::Data& drawn = page27[0].subtype == 22 ? page27[0] : page27[1];
    const PdfPageComment::Data& tex = page27[0].subtype == 22 ? page27[1] : page27[0];
    // No known icon name, so the size taken from the appearance is what describes this stamp.
    EXPECT_EQ(-1, drawn.icon);
    EXPECT_EQ(279, drawn.stamp.width);
    EXPECT_EQ(40, drawn.stamp.height);
    EXPECT_EQ(4, tex.subtype);
    EXPECT_EQ(2, tex.icon); // PushPin
    EXPECT_EQ("dvipdfmx.tex", tex.filePath);
    // 0 as for the inline specification in the attachment test above: there is no object of its
    // own to refer to.
    EXPECT_EQ(0, tex.fileSpecObjectNumber);
    EXPECT_EQ((folvane::PdfColor{0.8f, 0.2f, 0.2f}), tex.color);

    const std::vector<PdfPageComment::Data> last = records(47);
    ASSERT_EQ(1u, last.size());
    EXPECT_EQ(2, last[0].icon);
    // Only folders are cut from a name; the inner dot and the extension stay.
    EXPECT_EQ("fdl-1.3.txt", last[0].filePath);
    EXPECT_EQ("GNU Free Documentation License", last[0].author);
}
