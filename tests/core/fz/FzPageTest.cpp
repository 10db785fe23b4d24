/*
 * Checks how FzPage reads and changes a PDF page dictionary: geometry, inherited attributes,
 * content, annotations, cloning, its MuPDF page and the search for blend modes. The dictionary
 * tests build objects from PDF text in a TestLibDoc, wrap a page in an FzPage and read the outcome
 * through the FzObject handles they kept, since record and handles reach the same document
 * objects. Cloning and library pages need a page tree, so those tests go through FzDocument, and
 * cloned files are saved and read again by outside tools. Object numbers are compared as often as
 * values, because they tell a copy from a shared object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "FzDocTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzDocument.h"
#include "fz/FzPage.h"

using folvane::FzDocument;
using folvane::FzLibDoc;
using folvane::FzObject;
using folvane::FzPage;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfSize;
using fzdoctest::AddParsed;
using fzdoctest::AddStream;
using fzdoctest::ParseObject;
using fzdoctest::StreamText;

namespace {

::testing::AssertionResult Near(const PdfPoint& p, float x, float y)
{
    // Both coordinates must lie within 0.001 of the expected ones, which absorbs float rounding in
    // the transforms. A NaN fails the comparison and so fails the check.
    if (std::fabs(p.x - x) < 1e-3f && std::fabs(p.y - y) < 1e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ") != (" << x << ", " << y << ")";
}

// A page dictionary (not in any tree) under an optional parent node.
FzObject MakePage(const TestLibDoc& t, const std::string& dict)
{
    // No Parent is set here, so whatever the text leaves out falls to a default, such as 612 by
    // 792 for a missing MediaBox.
    return AddParsed(t.Get(), dict);
}

} // namespace

// Each row passes through three spaces: PDF points, rotated points counted from the lower left of
// the displayed page, and device points counted downward from its top. The crop box [50 50 550
// 750] turned by 90 shows as 700 by 500. PDF (50, 50) becomes (y - 50, 550 - x) = (0, 500), and
// rotated (0, 0) becomes device (0, 500).
TEST(FzPageTest, GeometryTable)
{
    TestLibDoc t;
    ASSERT_NE(nullptr, t.doc());
    struct Case {
        const char* dict;
        // Taken after rotation has swapped the sides and UserUnit has scaled them: [0 0 100 50]
        // with Rotate 90 and UserUnit 3 gives 50 x 3 = 150 by 100 x 3 = 300.
        float width, height;    // displayed size
        PdfPoint pdf;           // a PDF point ...
        // UserUnit does not enter rotated space: in the row with UserUnit 3 and Rotate 90, PDF (0,
        // 0) gives (0, 100), not (0, 300).
        PdfPoint rotated;       // ... in rotated space
        // In every row x is 0 and y is the displayed height, since the device origin is the top
        // left corner.
        PdfPoint deviceOfOrigin; // rotated (0,0) in device space
        // The Rotate entry brought to a multiple of 90: -90 gives 270, 45 goes up to 90, and 350
        // gives 360 rather than 0, so code that asks for an upright page has to allow for both
        // values.
        int rotate;
    };
    // Boxes are put in order first: [300 400 100 100] spans 100..300 by 100..400, so 200 by 300. A
    // crop box reaching over the media box is cut to it: [100 50 400 400] in [0 0 200 150] leaves
    // 100..200 by 50..150, hence 100 by 100. If the cut leaves no area, as for [200 0 300 150],
    // the whole media box counts.
    const Case cases[] = {
        {"<< /Type /Page >>", 612, 792, {10, 20}, {10, 20}, {0, 792}, 0},
        {"<< /Type /Page /MediaBox [0 0 600 800] /CropBox [50 50 550 750] /Rotate 90 >>", 700, 500,
         {50, 50}, {0, 500}, {0, 500}, 90},
        {"<< /Type /Page /MediaBox [0 0 600 800] /CropBox [50 50 550 750] /Rotate 90 >>", 700, 500,
         {550, 750}, {700, 0}, {0, 500}, 90},
        {"<< /Type /Page /MediaBox [0 0 595 842] /Rotate 90 >>", 842, 595, {0, 0}, {0, 595}, {0, 595}, 90},
        {"<< /Type /Page /MediaBox [0 0 200 100] /Rotate 180 >>", 200, 100, {0, 0}, {200, 100}, {0, 100}, 180},
        {"<< /Type /Page /MediaBox [0 0 200 100] /Rotate -90 >>", 100, 200, {0, 0}, {100, 0}, {0, 200}, 270},
        {"<< /Type /Page /MediaBox [0 0 200 100] /Rotate 45 >>", 100, 200, {0, 0}, {0, 200}, {0, 200}, 90},
        {"<< /Type /Page /MediaBox [0 0 200 100] /Rotate 350 >>", 200, 100, {30, 40}, {30, 40}, {0, 100}, 360},
        // Not normalised, offset origin.
        {"<< /Type /Page /MediaBox [300 400 100 100] >>", 200, 300, {100, 100}, {0, 0}, {0, 300}, 0},
        // UserUnit, written as a real or an integer, scales the device space; one that is not
        // positive, or past the bound, is the default.
        {"<< /Type /Page /UserUnit 2.0 >>", 1224, 1584, {0, 0}, {0, 0}, {0, 1584}, 0},
        {"<< /Type /Page /UserUnit 2 >>", 1224, 1584, {0, 0}, {0, 0}, {0, 1584}, 0},
        {"<< /Type /Page /MediaBox [0 0 8.5 11] /UserUnit 72 >>", 612, 792, {1, 1}, {1, 1}, {0, 792}, 0},
        {"<< /Type /Page /MediaBox [0 0 100 50] /UserUnit 3 /Rotate 90 >>", 150, 300, {0, 0}, {0, 100}, {0, 300}, 90},
        {"<< /Type /Page /MediaBox [0 0 100 50] /UserUnit 0.5 >>", 50, 25, {0, 0}, {0, 0}, {0, 25}, 0},
        {"<< /Type /Page /MediaBox [0 0 100 50] /UserUnit 0 >>", 100, 50, {0, 0}, {0, 0}, {0, 50}, 0},
        {"<< /Type /Page /MediaBox [0 0 100 50] /UserUnit -2 >>", 100, 50, {0, 0}, {0, 0}, {0, 50}, 0},
        {"<< /Type /Page /MediaBox [0 0 100 50] /UserUnit 1000000 >>", 100, 50, {0, 0}, {0, 0}, {0, 50}, 0},
        {"<< /Type /Page /MediaBox [0 0 100 50] /UserUnit /Two >>", 100, 50, {0, 0}, {0, 0}, {0, 50}, 0},
        // A crop box without area is ignored.
        {"<< /Type /Page /MediaBox [0 0 400 300] /CropBox [10 10 390 10] >>", 400, 300, {10, 10}, {10, 10}, {0, 300}, 0},
        // So is one that lies wholly outside the media box, or touches it only along an edge.
        {"<< /Type /Page /MediaBox [0 0 200 150] /CropBox [300 300 400 400] >>", 200, 150, {10, 10}, {10, 10}, {0, 150}, 0},
        {"<< /Type /Page /MediaBox [0 0 200 150] /CropBox [200 0 300 150] /Rotate 90 >>", 150, 200, {0, 0}, {0, 200}, {0, 200}, 90},
        {"<< /Type /Page /MediaBox [0 0 200 150] /CropBox [100 50 400 400] >>", 100, 100, {100, 50}, {0, 0}, {0, 100}, 0},
    };
    for (const Case& c : cases) {
        // The EXPECT checks do not stop the loop, so the trace is what ties a failure to its row.
        SCOPED_TRACE(c.dict);
        FzPage page(MakePage(t, c.dict));
        PdfSize size = page.GetPageSize();
        EXPECT_FLOAT_EQ(c.width, size.width);
        EXPECT_FLOAT_EQ(c.height, size.height);
        EXPECT_EQ(c.rotate, page.GetRotate());
        EXPECT_TRUE(Near(page.PdfToRotatedPoint(c.pdf), c.rotated.x, c.rotated.y));
        EXPECT_TRUE(Near(page.RotatedToDevicePoint(PdfPoint{0, 0}), c.deviceOfOrigin.x, c.deviceOfOrigin.y));
        // The inverse transforms bring points back.
        EXPECT_TRUE(Near(page.RotatedToPdfPoint(page.PdfToRotatedPoint(c.pdf)), c.pdf.x, c.pdf.y));
        // This trip starts in device space, so it also covers undoing the flip and the UserUnit
        // scale. On the 50 by 25 page the point lies outside, which must not matter: the
        // transforms do not clip.
        PdfPoint d{12.5f, 33.0f};
        EXPECT_TRUE(Near(page.RotatedToDevicePoint(page.DeviceToRotatedPoint(d)), d.x, d.y));
    }
}

// Turned by 90, the corner (50, 50) lands on (0, 500) and (550, 750) on (700, 0). Mapping the
// corners alone would leave y0 above y1, so the result has to be put in order again.
TEST(FzPageTest, RectanglesComeBackNormalised)
{
    TestLibDoc t;
    FzPage page(MakePage(t, "<< /Type /Page /MediaBox [0 0 600 800] /CropBox [50 50 550 750] /Rotate 90 >>"));
    PdfRect r = page.PdfToRotatedRect(PdfRect{50, 50, 550, 750});
    EXPECT_FLOAT_EQ(0, r.x0);
    EXPECT_FLOAT_EQ(0, r.y0);
    EXPECT_FLOAT_EQ(700, r.x1);
    EXPECT_FLOAT_EQ(500, r.y1);
    // With a displayed height of 500, rotated y 0..100 becomes 500..400 and comes back ordered as
    // 400..500.
    PdfRect dev = page.RotatedToDeviceRect(PdfRect{0, 0, 700, 100});
    EXPECT_FLOAT_EQ(400, dev.y0); // y flipped: the band at the bottom is at the bottom of the device
    EXPECT_FLOAT_EQ(500, dev.y1);
    // Four transforms have rounded the values by now, so the comparison allows 0.001 instead of
    // the tighter EXPECT_FLOAT_EQ.
    PdfRect back = page.RotatedToPdfRect(page.DeviceToRotatedRect(page.RotatedToDeviceRect(r)));
    EXPECT_NEAR(50, back.x0, 1e-3);
    EXPECT_NEAR(750, back.y1, 1e-3);
}

// An attribute missing on the page is looked up along Parent. Here the chain is page, mid, root,
// so Resources come from one level up, MediaBox and Rotate from two.
TEST(FzPageTest, InheritedAttributesAndLoops)
{
    TestLibDoc t;
    FzLibDoc d = t.Get();
    FzObject root = AddParsed(d, "<< /Type /Pages /MediaBox [0 0 300 400] /Rotate 90 /CropBox [0 0 300 0] >>");
    FzObject mid = AddParsed(d, "<< /Type /Pages /Resources << /Font << >> >> >>");
    mid.DictPut("Parent", root);
    FzObject page = AddParsed(d, "<< /Type /Page >>");
    page.DictPut("Parent", mid);
    FzPage record(page);
    EXPECT_FLOAT_EQ(300, record.GetMediaBox().x1);
    EXPECT_EQ(90, record.GetRotate());
    EXPECT_TRUE(record.GetResources().IsDict());
    // The inherited crop box has no height: ignored.
    EXPECT_FLOAT_EQ(400, record.GetPageSize().width);
    // The inherited 300 by 400 box turned by 90 shows as 400 by 300.
    EXPECT_FLOAT_EQ(300, record.GetPageSize().height);

    // A Parent chain that loops ends with an empty handle.
    root.DictPut("Parent", mid);
    // The chain now runs page, mid, root, mid and so on. A key that is nowhere makes the search go
    // round until the loop is noticed, while MediaBox is found at root before the chain closes.
    EXPECT_TRUE(record.GetInheritedAttribute("Nothing").IsEmpty());
    EXPECT_FALSE(record.GetInheritedAttribute("MediaBox").IsEmpty());

    // Setters write on the page itself and update the matrices.
    record.SetRotate(-90);
    // -90 is stored as 270, and on the page alone. A node such as root can serve many pages, so
    // writing there would turn them too.
    EXPECT_EQ(270, page.DictGet("Rotate").ToInt());
    EXPECT_EQ(90, root.DictGet("Rotate").ToInt());
    record.SetMediaBox(PdfRect{0, 0, 100, 50});
    // With its own crop box the page no longer looks at the empty one on root. At 270 degrees the
    // 100 by 50 box shows as 50 by 100, and (0, 0) maps to (50 - y, x) = (50, 0).
    record.SetCropBox(PdfRect{0, 0, 100, 50});
    EXPECT_FLOAT_EQ(50, record.GetPageSize().width);
    EXPECT_TRUE(Near(record.PdfToRotatedPoint(PdfPoint{0, 0}), 50, 0));
}

// WriteContents has two paths: an array under Contents gives way to one new stream, while a single
// stream keeps its object and has its data replaced.
TEST(FzPageTest, WriteContentsReplacesArraysAndStaleFilters)
{
    TestLibDoc t;
    FzLibDoc d = t.Get();
    FzObject a = AddStream(d, "<< >>", "q ");
    FzObject b = AddStream(d, "<< >>", "Q");
    FzObject page = AddParsed(d, "<< /Type /Page >>");
    FzObject array = FzObject::NewArray(d, 2);
    array.ArrayPush(a);
    array.ArrayPush(b);
    page.DictPut("Contents", array);
    FzPage record(page);

    ASSERT_TRUE(record.WriteContents(std::string("0 0 m 10 10 l S")));
    FzObject contents = record.GetContents();
    ASSERT_TRUE(contents.IsStream());
    // The new content is a separate object, not the first part of the array written over.
    EXPECT_NE(a.GetObjectNumber(), contents.GetObjectNumber());
    EXPECT_EQ("FlateDecode", contents.DictGet("Filter").ToName());
    EXPECT_EQ("0 0 m 10 10 l S", StreamText(contents));

    // A stream that carried a predictor must not keep it for the new data.
    FzObject predicted = AddStream(d, "<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >> >>", "");
    page.DictPut("Contents", predicted);
    ASSERT_TRUE(record.WriteContents(std::string("BT ET")));
    // The object number stays the same, so anything else that refers to this stream sees the new
    // data as well.
    EXPECT_EQ(predicted.GetObjectNumber(), record.GetContents().GetObjectNumber());
    // With Predictor 12 left in place, a reader would undo PNG row filtering that the new data
    // never had and get garbage.
    EXPECT_TRUE(predicted.DictGet("DecodeParms").IsEmpty());
    EXPECT_EQ("BT ET", StreamText(predicted));

    // Empty content is content too.
    ASSERT_TRUE(record.WriteContents(std::string()));
    EXPECT_EQ("", StreamText(record.GetContents()));
}

// An annotation counts as a comment unless it is a Link, Widget or Popup, has no Subtype, or is a
// reply. A reply has an IRT entry with RT set to R or missing, R being the default in PDF. An RT
// of null counts as missing.
TEST(FzPageTest, CommentAnnotationTests)
{
    TestLibDoc t;
    FzLibDoc d = t.Get();
    struct Case {
        const char* annot;
        bool comment;
    };
    const Case cases[] = {
        {"<< /Subtype /Square >>", true},
        {"<< /Subtype /Ink >>", true},
        {"<< /Subtype /Text >>", true},
        {"<< /Subtype /Text /IRT 1 0 R >>", false},
        {"<< /Subtype /Text /IRT 1 0 R /RT /R >>", false},
        {"<< /Subtype /Text /IRT 1 0 R /RT null >>", false},
        {"<< /Subtype /Text /IRT 1 0 R /RT /Group >>", true},
        // Any relation but a reply stands as a comment of its own.
        {"<< /Subtype /Text /IRT 1 0 R /RT /Other >>", true},
        {"<< /Subtype /Link >>", false},
        {"<< /Subtype /Widget >>", false},
        {"<< /Subtype /Popup >>", false},
        {"<< >>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.comment, FzPage::IsCommentAnnot(ParseObject(d, c.annot))) << c.annot;
    // The optional arguments narrow the test: the first must match Subtype and the second IT, so
    // this annotation passes as FreeTextCallout and fails as FreeTextTypeWriter.
    FzObject stamp = ParseObject(d, "<< /Subtype /FreeText /IT /FreeTextCallout >>");
    EXPECT_TRUE(FzPage::IsCommentAnnot(stamp, "FreeText"));
    EXPECT_TRUE(FzPage::IsCommentAnnot(stamp, "FreeText", "FreeTextCallout"));
    EXPECT_FALSE(FzPage::IsCommentAnnot(stamp, "FreeText", "FreeTextTypeWriter"));
    EXPECT_FALSE(FzPage::IsCommentAnnot(stamp, "Square"));
}

// The steps share one page and depend on their order: each expected count follows from what the
// earlier edits left in Annots.
TEST(FzPageTest, AnnotationListEdits)
{
    TestLibDoc t;
    FzLibDoc d = t.Get();
    FzObject page = AddParsed(d, "<< /Type /Page >>");
    FzPage record(page);
    FzObject popup = AddParsed(d, "<< /Type /Annot /Subtype /Popup >>");
    FzObject ap = AddStream(d, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>", "0 0 10 10 re f");
    FzObject note = AddParsed(d, "<< /Type /Annot /Subtype /Square >>");
    note.DictPut("Popup", popup);
    FzObject apDict = FzObject::NewDict(d, 1);
    apDict.DictPut("N", ap);
    note.DictPut("AP", apDict);
    FzObject link = AddParsed(d, "<< /Type /Annot /Subtype /Link >>");
    FzObject file = AddParsed(d, "<< /Type /Annot /Subtype /FileAttachment >>");

    // Adds the square and, through its Popup entry, the popup as well. With the link and the file
    // attachment that makes the 4 entries expected below.
    record.AddAnnotWithPopup(note);
    record.AppendAnnotRef(link.GetObjectNumber(), 0);
    record.AppendAnnotRef(file.GetObjectNumber(), 0);
    FzObject annots = page.DictGet("Annots");
    ASSERT_EQ(4, annots.ArrayLength());
    EXPECT_EQ(page.GetObjectNumber(), note.DictGet("P").GetObjectNumber());
    EXPECT_EQ(page.GetObjectNumber(), popup.DictGet("P").GetObjectNumber());
    // The square and the file attachment count; the popup and the link do not.
    EXPECT_EQ(2, record.CountComments());
    EXPECT_EQ(1, record.CountComments("Square"));
    ASSERT_EQ(1u, record.GetFileAttachmentAnnots().size());
    EXPECT_EQ(file.GetObjectNumber(), record.GetFileAttachmentAnnots()[0].GetObjectNumber());

    // A number that Annots does not list is answered with false.
    EXPECT_FALSE(record.DeleteAnnot(9999, true));
    // Deleting with its objects takes the popup and the normal appearance along.
    const int noteNum = note.GetObjectNumber(), popupNum = popup.GetObjectNumber(), apNum = ap.GetObjectNumber();
    ASSERT_TRUE(record.DeleteAnnot(noteNum, true));
    EXPECT_EQ(2, page.DictGet("Annots").ArrayLength());
    EXPECT_FALSE(FzObject::LoadObject(d, noteNum, 0).IsDict());
    EXPECT_FALSE(FzObject::LoadObject(d, popupNum, 0).IsDict());
    EXPECT_FALSE(FzObject::LoadObject(d, apNum, 0).IsDict());

    // Without its objects the entry goes and the array stays, even empty.
    ASSERT_TRUE(record.DeleteAnnot(link.GetObjectNumber(), false));
    // The link object has to survive here, because it is listed again further down.
    EXPECT_TRUE(FzObject::LoadObject(d, link.GetObjectNumber(), 0).IsDict());
    // The list holds just the file attachment by now, so one comment is removed.
    EXPECT_EQ(1, record.RemoveCommentAnnots());
    EXPECT_TRUE(page.DictGet("Annots").IsArray());
    EXPECT_EQ(0, page.DictGet("Annots").ArrayLength());

    // Deleting the last one with its objects removes the key.
    record.AppendAnnotRef(link.GetObjectNumber(), 0);
    ASSERT_TRUE(record.DeleteAnnot(link.GetObjectNumber(), true));
    // Compare the empty array left above: code that reads Annots has to accept both an empty array
    // and no key at all.
    EXPECT_TRUE(page.DictGet("Annots").IsEmpty());

    // Handles of resolved objects are stored as references, never as inline copies.
    FzPage loaded(FzObject::LoadObject(d, page.GetObjectNumber(), 0));
    FzObject circle = AddParsed(d, "<< /Type /Annot /Subtype /Circle >>");
    loaded.AddAnnotWithPopup(FzObject::LoadObject(d, circle.GetObjectNumber(), 0));
    // The key was gone, so adding had to create the array anew. The change was made through loaded
    // and shows up through page, as both lead to the same dictionary.
    FzObject stored = page.DictGet("Annots");
    ASSERT_EQ(1, stored.ArrayLength());
    EXPECT_TRUE(stored.ArrayGet(0).IsIndirect());
    EXPECT_EQ(circle.GetObjectNumber(), stored.ArrayGet(0).GetObjectNumber());
    // Stored inline, the page would sit inside its own annotation, which that page lists again.
    EXPECT_TRUE(circle.DictGet("P").IsIndirect());
    EXPECT_EQ(page.GetObjectNumber(), circle.DictGet("P").GetObjectNumber());
}

// The source page is built so that its parts refer to one another: content to a form, note to
// popup and back, reply to note. The clone must show the same links among its own copies.
TEST(FzPageTest, ClonePageJoinsContentAndRelinksAnnotations)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<FzDocument> doc(FzDocument::NewDocument(1, PdfRect{0, 0, 300, 300}));
    ASSERT_NE(nullptr, doc);
    FzLibDoc d = doc->GetLibDoc();
    FzPage* source = doc->GetPage(0);
    ASSERT_NE(nullptr, source);
    FzObject page = source->GetPageDict();

    // The order of the parts carries meaning: the colour has to be set before the fill that uses
    // it.
    FzObject s1 = AddStream(d, "<< >>", "0 0 1 rg");
    FzObject s2 = AddStream(d, "<< >>", "10 10 100 100 re f");
    FzObject s3 = AddStream(d, "<< >>", "/X0 Do");
    FzObject contents = FzObject::NewArray(d, 3);
    contents.ArrayPush(s1);
    contents.ArrayPush(s2);
    contents.ArrayPush(s3);
    page.DictPut("Contents", contents);
    FzObject form = AddStream(d, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>", "0 0 10 10 re f");
    // One pixel of 8 bit gray takes exactly one byte of data.
    FzObject image = AddStream(d, "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", "\x80");
    FzObject xobjects = FzObject::NewDict(d, 2);
    xobjects.DictPut("X0", form);
    xobjects.DictPut("I0", image);
    // This relies on the new page already having a Resources dictionary.
    page.DictGet("Resources").DictPut("XObject", xobjects);

    FzObject parentNote = AddParsed(d, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (note) >>");
    FzObject popup = AddParsed(d, "<< /Type /Annot /Subtype /Popup /Rect [40 40 140 100] >>");
    popup.DictPut("Parent", parentNote);
    parentNote.DictPut("Popup", popup);
    FzObject reply = AddParsed(d, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (reply) >>");
    reply.DictPut("IRT", parentNote);
    FzObject ap = AddStream(d, "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] >>", "0 0 20 20 re S");
    FzObject apDict = FzObject::NewDict(d, 1);
    apDict.DictPut("N", ap);
    parentNote.DictPut("AP", apDict);
    // The note brings its popup along, so Annots ends up as note, popup, reply. The clone's
    // entries are read by these positions below.
    source->AddAnnotWithPopup(parentNote);
    source->AddAnnotWithPopup(reply);

    FzObject clone = source->ClonePageObject();
    // The clone is a numbered object but not yet in the page tree; InsertPageObjectAfter puts it
    // there at the end.
    ASSERT_TRUE(clone.IsIndirect());
    EXPECT_NE(page.GetObjectNumber(), clone.GetObjectNumber());

    // One Flate stream with the joined content.
    FzObject joined = clone.DictGet("Contents");
    ASSERT_TRUE(joined.IsStream());
    EXPECT_EQ("FlateDecode", joined.DictGet("Filter").ToName());
    const std::string text = StreamText(joined);
    // Positions are compared instead of the whole text, so the test leaves open what separates the
    // joined parts.
    const size_t p1 = text.find("0 0 1 rg"), p2 = text.find("10 10 100 100 re f"), p3 = text.find("/X0 Do");
    ASSERT_NE(std::string::npos, p1);
    ASSERT_NE(std::string::npos, p2);
    ASSERT_NE(std::string::npos, p3);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p3);

    // Own copies of the form and the image; the source keeps its own.
    FzObject cloneXo = clone.DictGet("Resources").DictGet("XObject");
    EXPECT_NE(form.GetObjectNumber(), cloneXo.DictGet("X0").GetObjectNumber());
    EXPECT_NE(image.GetObjectNumber(), cloneXo.DictGet("I0").GetObjectNumber());
    // xobjects is the source page's dictionary. Had the clone shared it, this entry would now name
    // the copied form.
    EXPECT_EQ(form.GetObjectNumber(), xobjects.DictGet("X0").GetObjectNumber());

    // Annotations cloned, pointing to the clone page and to each other's copies.
    FzObject cloneAnnots = clone.DictGet("Annots");
    ASSERT_EQ(3, cloneAnnots.ArrayLength());
    FzObject cParent = cloneAnnots.ArrayGet(0), cPopup = cloneAnnots.ArrayGet(1), cReply = cloneAnnots.ArrayGet(2);
    EXPECT_NE(parentNote.GetObjectNumber(), cParent.GetObjectNumber());
    EXPECT_EQ(clone.GetObjectNumber(), cParent.DictGet("P").GetObjectNumber());
    // With the old number the copied reply would answer a note on another page.
    EXPECT_EQ(cParent.GetObjectNumber(), cReply.DictGet("IRT").GetObjectNumber());
    EXPECT_EQ(cPopup.GetObjectNumber(), cParent.DictGet("Popup").GetObjectNumber());
    EXPECT_EQ(cParent.GetObjectNumber(), cPopup.DictGet("Parent").GetObjectNumber());
    EXPECT_NE(ap.GetObjectNumber(), cParent.DictGet("AP").DictGet("N").GetObjectNumber());
    // The source is unchanged.
    EXPECT_EQ(parentNote.GetObjectNumber(), reply.DictGet("IRT").GetObjectNumber());

    // In the tree, the document still passes an independent check.
    ASSERT_TRUE(doc->InsertPageObjectAfter(0, clone));
    std::string out = dir.File("cloned.pdf");
    ASSERT_TRUE(doc->Save(out, nullptr));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    // One width is given per page, so 300 twice also shows that the saved file has two pages.
    EXPECT_EQ((std::vector<int>{300, 300}), fzdoctest::PopplerPageWidths(out));
}

// What page cloning and splitting copy comes from the file: a chain of 10,000 forms and two
// appearance dictionaries that name each other must neither exhaust the stack nor loop.
TEST(FzPageTest, CloneOfHostilePageStaysBounded)
{
    fzdoctest::TempDir dir;
    // Works out Length from the data, so the stream text can be changed without counting bytes.
    auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 100 100]";
    // The place in the list gives the object number, starting at 1: the page is 3, its annotation
    // 5, the two appearance dictionaries 6 and 7, the form they share 8. An entry inserted in
    // between would shift the references written out in the text.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Annots [5 0 R]"
        " /Resources << /XObject << /X0 9 0 R >> >> >>",
        stream("", "/X0 Do"),
        // Two appearance dictionaries that name each other.
        "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /AS /On /AP << /N 6 0 R /D 7 0 R >> >>",
        "<< /On 8 0 R /Back 7 0 R >>",
        "<< /Off 8 0 R /Back 6 0 R >>",
        stream(form, "0 0 10 10 re f"),
    };
    // Objects 9 to 10008: each form paints the next one.
    const int depth = 10000;
    // Turn i makes object 9 + i, which names 10 + i. The last turn, i = 9998, makes object 10007
    // naming 10008; that one is pushed after the loop and names no other form, so the chain ends.
    for (int i = 0; i < depth - 1; ++i)
        objects.push_back(stream(form + " /Resources << /XObject << /X " + std::to_string(10 + i) + " 0 R >> >>", "/X Do"));
    objects.push_back(stream(form, "0 0 1 rg 0 0 50 50 re f"));
    const std::string in = dir.File("hostile.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(in, fzdoctest::MakePdf(objects)));

    std::unique_ptr<FzDocument> doc(FzDocument::OpenFile(in));
    ASSERT_NE(nullptr, doc);
    doc->LoadPageList();
    FzPage* source = doc->GetPage(0);
    ASSERT_NE(nullptr, source);
    FzObject clone = source->ClonePageObject();
    ASSERT_TRUE(clone.IsIndirect());
    FzObject cN = clone.DictGet("Annots").ArrayGet(0).DictGet("AP").DictGet("N");
    ASSERT_TRUE(cN.IsDict());
    // The states are copied; the loop back ends at the dictionary already met.
    EXPECT_NE(8, cN.DictGet("On").GetObjectNumber());
    EXPECT_TRUE(cN.DictGet("Back").DictGet("Off").IsStream());
    // Following Back twice from the cloned N arrives at object 6, the source's own dictionary: the
    // loop is cut by keeping the old reference instead of copying once more.
    EXPECT_EQ(6, cN.DictGet("Back").DictGet("Back").GetObjectNumber());
    // Only the head of the chain is looked at; how far down the copying goes is left open.
    EXPECT_NE(9, clone.DictGet("Resources").DictGet("XObject").DictGet("X0").GetObjectNumber());

    ASSERT_TRUE(doc->InsertPageObjectAfter(0, clone));
    std::string out = dir.File("hostile-clone.pdf");
    ASSERT_TRUE(doc->Save(out, nullptr));
    // qpdf --check spends half a minute walking the chain; its page count reads the structure.
    const fzdoctest::RunResult pages = fzdoctest::Run({"qpdf", "--show-npages", out});
    EXPECT_EQ(0, pages.status) << pages.output;
    // One page from the input and one inserted clone make 2; qpdf ends the number with a line
    // break.
    EXPECT_EQ("2\n", pages.output);
    EXPECT_EQ((std::vector<int>{100, 100}), fzdoctest::PopplerPageWidths(out));
}

// The MuPDF page is matched to its record by object number, because an index stops being valid
// once pages move.
TEST(FzPageTest, LibraryPageIsThisPage)
{
    std::unique_ptr<FzDocument> doc(FzDocument::NewDocument(3, PdfRect{0, 0, 100, 100}));
    ASSERT_NE(nullptr, doc);
    for (int i = 0; i < 3; ++i) {
        pdf_page* page = doc->GetPage(i)->GetLibraryPage();
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(doc->GetPage(i)->GetObjectNumber(), pdf_to_num(doc->GetContext(), page->obj));
        // A second call returns the same pointer, so the loaded page is kept between calls.
        EXPECT_EQ(page, doc->GetPage(i)->GetLibraryPage());
    }
    // After a move, a page loaded again is still the right one.
    pdf_page* first = doc->GetPage(0)->GetLibraryPage();
    // Pages A, B, C become B, C, A. The page loaded at index 0 now sits at index 2 and must still
    // be the same pointer.
    ASSERT_TRUE(doc->MovePage(0, 2));
    EXPECT_EQ(first, doc->GetPage(2)->GetLibraryPage());
    // Index 1 now holds C, first loaded at index 2. Loading by that old index would fetch A, which
    // the object number below would show.
    doc->GetPage(1)->DropLibraryPage();
    pdf_page* again = doc->GetPage(1)->GetLibraryPage();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(doc->GetPage(1)->GetObjectNumber(), pdf_to_num(doc->GetContext(), again->obj));
    // A record over the resolved dictionary finds its library page as well.
    FzPage resolved(FzObject::LoadObject(doc->GetLibDoc(), doc->GetPage(0)->GetObjectNumber(), 0));
    ASSERT_NE(nullptr, resolved.GetLibraryPage());
    EXPECT_EQ(doc->GetPage(0)->GetObjectNumber(), pdf_to_num(doc->GetContext(), resolved.GetLibraryPage()->obj));
    // A page dictionary outside the tree has no library page.
    FzPage loose(doc->CreatePageObject(PdfRect{0, 0, 10, 10}));
    // Callers must be ready for null: a page object can exist without being listed in the tree.
    EXPECT_EQ(nullptr, loose.GetLibraryPage());
}

// The search looks at resources, not at what is painted: these pages have no content, yet a listed
// blend mode counts. Normal and Compatible do not count, nor do ca or SMask entries. It follows
// the Resources of forms, patterns and Type 3 fonts.
TEST(FzPageTest, BlendingIsFoundWhereverTheResourcesSetIt)
{
    struct Case {
        const char* name;
        const char* resources;
        bool blends;
    };
    const Case cases[] = {
        {"none", "<< >>", false},
        {"normal and compatible", "<< /ExtGState << /A << /BM /Normal >> /B << /BM [/Compatible] >> >> >>", false},
        {"soft mask only", "<< /ExtGState << /A << /SMask /None /ca 0.5 >> >> >>", false},
        {"page state", "<< /ExtGState << /A << /BM /Difference >> >> >>", true},
        {"array of modes", "<< /ExtGState << /A << /BM [/Screen /Normal] >> >> >>", true},
        {"inside a form", "<< /XObject << /F << /Subtype /Form /Resources << /ExtGState << /A << /BM /Multiply >> >> >> >> >> >>",
         true},
        {"inside a pattern", "<< /Pattern << /P << /PatternType 1 /Resources << /ExtGState << /A << /BM /Lighten >> >> >> >> >> >>",
         true},
        {"inside a Type 3 font", "<< /Font << /T << /Subtype /Type3 /Resources << /ExtGState << /A << /BM /Exclusion >> >> >> >> >> >>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestLibDoc t;
        FzObject page = MakePage(t, std::string("<< /Type /Page /MediaBox [0 0 10 10] /Resources ") + c.resources + " >>");
        EXPECT_EQ(c.blends, FzPage(page).ResourcesUseBlending());
    }

    // A form that lists itself ends; a page past the walk's reach is taken as blending.
    TestLibDoc t;
    FzLibDoc d = t.Get();
    FzObject form = AddParsed(d, "<< /Subtype /Form /Resources << /XObject << >> >> >>");
    // The form is reached again through its own XObject dictionary. The expected answer is false,
    // so meeting it a second time ends that path and is not taken for too great a depth.
    form.DictGet("Resources").DictGet("XObject").DictPut("Self", form);
    FzObject looping = MakePage(t, "<< /Type /Page /MediaBox [0 0 10 10] /Resources << /XObject << >> >> >>");
    looping.DictGet("Resources").DictGet("XObject").DictPut("F", form);
    EXPECT_FALSE(FzPage(looping).ResourcesUseBlending());

    FzObject deep = MakePage(t, "<< /Type /Page /MediaBox [0 0 10 10] /Resources << /XObject << >> >> >>");
    FzObject holder = deep.DictGet("Resources");
    // None of the 40 nested forms sets a blend mode, so a true answer can only come from the depth
    // limit. When the walk gives up, it may report blending that is not there, but it does not
    // deny blending it could not reach.
    for (int i = 0; i < 40; ++i) {
        FzObject next = AddParsed(d, "<< /Subtype /Form /Resources << /XObject << >> >> >>");
        holder.DictGet("XObject").DictPut("F", next);
        // Moving on to the new form's Resources puts the next form one level deeper instead of
        // beside it.
        holder = next.DictGet("Resources");
    }
    EXPECT_TRUE(FzPage(deep).ResourcesUseBlending());
}

// Two pages naming one Annots object: each change of one page's list first gives that page a
// direct copy (same references, same order), so the other page's list stays; a direct array is
// changed in place, and a deletion of an entry that is not listed copies nothing.
TEST(FzPageTest, ChangingAnnotsOfAPageLeavesASharedArrayAlone)
{
    TestLibDoc t;
    FzLibDoc d = t.Get();
    const FzObject a = AddParsed(d, "<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] >>");
    const FzObject b = AddParsed(d, "<< /Type /Annot /Subtype /Circle /Rect [0 0 1 1] >>");
    const FzObject c = AddParsed(d, "<< /Type /Annot /Subtype /Ink /Rect [0 0 1 1] >>");
    // Collects the numbers in list order, so comparing two results checks the order as well as the
    // entries.
    auto numbers = [](const FzObject& array) {
        std::vector<int> out;
        for (int i = 0; i < array.ArrayLength(); ++i)
            out.push_back(array.ArrayGet(i).GetObjectNumber());
        return out;
    };
    const std::vector<int> listed = {a.GetObjectNumber(), b.GetObjectNumber()};
    const std::string refs = std::to_string(listed[0]) + " 0 R " + std::to_string(listed[1]) + " 0 R";

    struct Case {
        const char* name;
        std::function<void(FzPage&)> change;
        std::vector<int> after; // the changed page's list
    };
    const int added = c.GetObjectNumber();
    // The false given to DeleteAnnot takes out the list entry and leaves the annotation object,
    // which the other page and the next rows still refer to.
    const std::vector<Case> cases = {
        {"append a reference", [&](FzPage& p) { p.AppendAnnotRef(added, 0); }, {listed[0], listed[1], added}},
        {"add with popup", [&](FzPage& p) { p.AddAnnotWithPopup(c); }, {listed[0], listed[1], added}},
        {"delete one", [&](FzPage& p) { EXPECT_TRUE(p.DeleteAnnot(listed[0], false)); }, {listed[1]}},
        {"delete the comments", [&](FzPage& p) { EXPECT_EQ(2, p.RemoveCommentAnnots()); }, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each row gets a new shared array, so a change that leaked into it could not upset the
        // rows after it.
        const FzObject shared = AddParsed(d, "[" + refs + "]");
        const std::string entry = "/Annots " + std::to_string(shared.GetObjectNumber()) + " 0 R";
        FzObject one = MakePage(t, "<< /Type /Page " + entry + " >>");
        FzObject two = MakePage(t, "<< /Type /Page " + entry + " >>");
        FzPage page(one);
        k.change(page);
        EXPECT_EQ(k.after, numbers(one.DictGet("Annots")));
        // The changed list must sit directly in the page dictionary, while the object that both
        // pages named keeps its two entries.
        EXPECT_FALSE(one.DictGet("Annots").IsIndirect());
        EXPECT_EQ(listed, numbers(shared));
        EXPECT_EQ(listed, numbers(two.DictGet("Annots")));
        // An equal list is not enough: page two must still name the shared object itself.
        EXPECT_EQ(shared.GetObjectNumber(), two.DictGet("Annots").GetObjectNumber());
    }

    // A page's own direct array is the one changed.
    FzObject own = MakePage(t, "<< /Type /Page /Annots [" + refs + "] >>");
    pdf_obj* before = own.DictGet("Annots").GetObject();
    FzPage ownPage(own);
    ownPage.AppendAnnotRef(added, 0);
    // Compares the pdf_obj pointers, since the content of a copy would look the same. An equal
    // pointer shows that the array was extended in place.
    EXPECT_EQ(before, own.DictGet("Annots").GetObject());
    EXPECT_EQ((std::vector<int>{listed[0], listed[1], added}), numbers(own.DictGet("Annots")));

    // Nothing to take out: the shared array stays the page's Annots.
    const FzObject shared = AddParsed(d, "[" + refs + "]");
    FzObject other = MakePage(t, "<< /Type /Page /Annots " + std::to_string(shared.GetObjectNumber()) + " 0 R >>");
    FzPage otherPage(other);
    EXPECT_FALSE(otherPage.DeleteAnnot(added, false));
    // If the direct copy were made before the entry is looked for, Annots would no longer be a
    // reference here, even though DeleteAnnot returned false.
    EXPECT_TRUE(other.DictGet("Annots").IsIndirect());
}
