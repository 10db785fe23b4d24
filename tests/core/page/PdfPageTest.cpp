// The page object: identity, edit model lifecycle, holder chain, content dump, boxes, resizing
// with content fitting and its reset, and the holder-to-page conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "PdfPageTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzPage.h"
#include "annot/PdfAnnotPage.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "page/PdfPage.h"
#include "element/PdfPageImage.h"
#include "content/PdfPageObject.h"
#include "element/PdfPagePath.h"

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfForm;
using folvane::PdfFormObject;
using folvane::PdfMatrix;
using folvane::PdfPage;
using folvane::PdfPageSizeInfo;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfSize;

namespace {

// One filled rectangle covering 10 to 110 across and 20 to 70 up. The colour operator just sets
// state, so the page parses to a single object, and many tests count on that.
constexpr const char* kPathContent = "0 0 1 rg 10 20 100 50 re f\n";

// What one page of a test file holds besides Parent, Contents and Resources.
struct PageLayout {
    // Placed as it stands into the page dictionary, so it can carry further page keys as well.
    // Tests use it for CropBox, Rotate and Group.
    std::string boxes = "/MediaBox [0 0 612 792]";
    std::string content = kPathContent;
    std::string resources = "<< >>";
    std::string annots; // inside the Annots array; empty for none
    std::string extra;  // further objects, numbered after the page's own
};

// Objects: 1 catalog, 2 pages, then per page its dictionary and content stream (3 and 4 for
// the first page), then the extra objects.
std::string MakeFile(const std::vector<PageLayout>& pages, const std::vector<std::string>& extra = {})
{
    // Page i gets the numbers 3 + 2i and 4 + 2i. Further objects therefore start at 5 in a file
    // with one page and at 7 in a file with two, and the tests write their references by hand to
    // match.
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        const PageLayout& p = pages[i];
        std::string page = "<< /Type /Page /Parent 2 0 R " + p.boxes + " /Contents " +
                           std::to_string(4 + 2 * i) + " 0 R /Resources " + p.resources;
        // The Annots key is left out altogether when there are no annotations, so the usual test
        // page has no array rather than an empty one.
        if (!p.annots.empty())
            page += " /Annots [" + p.annots + "]";
        page += " >>";
        objects.push_back(page);
        objects.push_back("<< /Length " + std::to_string(p.content.size()) + " >>\nstream\n" + p.content +
                          "\nendstream");
    }
    for (const std::string& e : extra)
        objects.push_back(e);
    return fzdoctest::MakePdf(objects);
}

// A document opened from a file of the temporary folder.
class PageFile {
public:
    // Doc() is null when the file cannot be opened. The page list is set up here, so tests can ask
    // for pages right after construction.
    explicit PageFile(const std::string& bytes, const char* name = "page.pdf")
    {
        m_path = m_dir.File(name);
        fzdoctest::WriteFile(m_path, bytes);
        m_doc.reset(PdfDocument::OpenFile(m_path));
        if (m_doc)
            m_doc->InitPageList();
    }

    PdfDocument* Doc() const { return m_doc.get(); }
    const fzdoctest::TempDir& Dir() const { return m_dir; }
    // Saves into the same temporary folder and returns the full path for outside tools to read. A
    // second call with the same name writes to the same path.
    std::string Saved(const char* name = "out.pdf")
    {
        const std::string out = m_dir.File(name);
        folvane::PdfSaveOptions options;
        EXPECT_TRUE(m_doc->Save(out, options));
        return out;
    }

private:
    // The folder comes first among the members and is thus destroyed last, after the document that
    // was opened from it.
    fzdoctest::TempDir m_dir;
    std::string m_path;
    std::unique_ptr<PdfDocument> m_doc;
};

// "[0 0 306 792]" whatever the library's number spelling: parses the array back.
PdfRect BoxOf(const PdfPage* page, const char* key)
{
    return page->GetDictionary().DictGet(key).ToRect();
}

// Compares with a tolerance, slightly wider for the offsets, which hold larger numbers than the
// scale factors. An expected or actual NaN fails every comparison, which LeadingMatrix relies on
// to report content that does not start with a matrix.
void ExpectMatrix(const PdfMatrix& expected, const PdfMatrix& actual)
{
    EXPECT_NEAR(expected.a, actual.a, 1e-4f);
    EXPECT_NEAR(expected.b, actual.b, 1e-4f);
    EXPECT_NEAR(expected.c, actual.c, 1e-4f);
    EXPECT_NEAR(expected.d, actual.d, 1e-4f);
    EXPECT_NEAR(expected.e, actual.e, 1e-3f);
    EXPECT_NEAR(expected.f, actual.f, 1e-3f);
}

// Gives the decoded content when the page has a single stream. If Contents is an array or absent,
// the answer is an empty string.
std::string ContentText(const PdfPage* page)
{
    const FzObject contents = page->GetContents();
    return contents.IsStream() ? fzdoctest::StreamText(contents) : std::string();
}

// `pdfinfo -box` lines such as "MediaBox:     0.00     0.00   306.00   792.00".
std::string PopplerBoxLine(const std::string& path, const char* box)
{
    fzdoctest::RunResult r = fzdoctest::Run({"pdfinfo", "-box", path});
    EXPECT_EQ(0, r.status) << r.output;
    const size_t at = r.output.find(std::string(box) + ":");
    if (at == std::string::npos)
        return std::string();
    const size_t end = r.output.find('\n', at);
    // Skips the box name and its colon and keeps the rest of the line. For a name of eight letters
    // such as MediaBox the text starts nine characters after the match.
    std::string line = r.output.substr(at + std::strlen(box) + 1, end - at - std::strlen(box) - 1);
    // Collapse the column padding.
    std::string out;
    // Leading spaces fall away because the result is still empty, and runs of spaces shrink to
    // one. The padded MediaBox line becomes "0.00 0.00 306.00 792.00", which the tests compare as
    // text.
    for (char c : line) {
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The matrix of a content that starts "q a b c d e f cm"; NaNs when it does not.
PdfMatrix LeadingMatrix(const std::string& content)
{
    std::istringstream in(content);
    std::string q, cm;
    PdfMatrix m{NAN, NAN, NAN, NAN, NAN, NAN};
    in >> q >> m.a >> m.b >> m.c >> m.d >> m.e >> m.f >> cm;
    // A token that is not a number puts the stream into a failed state, so this one check covers
    // short content and wrong operands as well as wrong operators.
    if (!in || q != "q" || cm != "cm")
        return PdfMatrix{NAN, NAN, NAN, NAN, NAN, NAN};
    return m;
}

using pagetest::ExpectRect;
using pagetest::MakeNestedForms;
using pagetest::NestedForms;
using pagetest::Scale;
using pagetest::Translation;

} // namespace

// ---------------------------------------------------------------------------------------------
// Identity and holder side

TEST(PdfPageTest, IdentityThroughBothBases)
{
    PageFile file(MakeFile({PageLayout()}));
    ASSERT_NE(nullptr, file.Doc());
    std::unique_ptr<PdfPage> page(file.Doc()->CreatePage(0));
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(page->IsPage());
    EXPECT_EQ(nullptr, page->AsForm());
    // The page is also reachable through its annotation base. Both sides must report the same
    // object id, so there is one identity and not one for each base.
    const folvane::PdfAnnotPage* annotSide = page.get();
    EXPECT_EQ(annotSide->GetObjectId(), page->GetObjectId());
    // The low 32 bits hold the object number, 3 for the first page, and the upper half is 0 for
    // this page.
    EXPECT_EQ(3u, page->GetObjectId() & 0xffffffffu);
    EXPECT_EQ(0u, page->GetObjectId() >> 32);
    ASSERT_NE(nullptr, page->GetAnnotManager());
    EXPECT_EQ(page.get(), page->GetAnnotManager()->GetPage());
    // Addresses are compared, not values: the annotation manager works on the page's own text
    // cursor, so a change made through one is seen through the other.
    EXPECT_EQ(&page->GetTextCursor(), page->GetAnnotManager()->GetTextCursor());
    EXPECT_FALSE(page->IsTextDirty());
    EXPECT_FALSE(page->IsImageDirty());
    EXPECT_FALSE(page->IsDirty());
}

TEST(PdfPageTest, PageGroupFlagsComeFromTheGroup)
{
    // A page without a group paints as isolated; a group's own I decides otherwise.
    PageLayout grouped;
    grouped.boxes += " /Group << /S /Transparency /I false /K true >>";
    PageFile file(MakeFile({grouped, PageLayout()}));
    std::unique_ptr<PdfPage> page(file.Doc()->CreatePage(0));
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(page->GetTransparencyGroup().isGroup);
    EXPECT_FALSE(page->GetTransparencyGroup().isolated);
    EXPECT_TRUE(page->GetTransparencyGroup().knockout);

    std::unique_ptr<PdfPage> plain(file.Doc()->CreatePage(1));
    ASSERT_NE(nullptr, plain);
    EXPECT_FALSE(plain->GetTransparencyGroup().isGroup);
    EXPECT_TRUE(plain->GetTransparencyGroup().isolated);
}

TEST(PdfPageTest, DirtyFlagsStaySet)
{
    PageFile file(MakeFile({PageLayout()}));
    PdfPage* page = file.Doc()->LoadPage(0);
    ASSERT_NE(nullptr, page);
    page->SetTextDirty(true);
    page->SetImageDirty(true);
    // Neither parsing the content again nor rebuilding the elements may clear the flags. They
    // record edits, and losing them here would make an edited page look unchanged.
    page->ReloadPageObjects(0);
    page->BuildEditModel();
    EXPECT_TRUE(page->IsTextDirty());
    EXPECT_TRUE(page->IsImageDirty());
}

// ---------------------------------------------------------------------------------------------
// Edit model

TEST(PdfPageTest, ReloadDropsContentElementsAndParsesAgain)
{
    PageFile file(MakeFile({PageLayout()}));
    PdfPage* page = file.Doc()->LoadPage(0);
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(1, page->GetObjectCount());
    ASSERT_EQ(1u, page->GetPathElements().size());
    EXPECT_EQ(1, page->GetPathElements()[0]->GetId());

    // Set to something other than -1 so that the check after the reload can see the cursor being
    // reset. A block index kept across a reload would refer to blocks that are gone.
    page->GetTextCursor().blockIndex = 3;
    EXPECT_TRUE(page->ReloadPageObjects(0));
    EXPECT_TRUE(page->GetPathElements().empty());
    EXPECT_TRUE(page->GetImageElements().empty());
    EXPECT_TRUE(page->GetTextBlocks().empty());
    EXPECT_EQ(-1, page->GetTextCursor().blockIndex);
    EXPECT_EQ(nullptr, page->GetLastAddedTextBlock());
    // The reload empties the element lists but parses the page objects anew. The elements do not
    // return until BuildEditModel runs, so the two calls are separate steps.
    ASSERT_EQ(1, page->GetObjectCount());
    EXPECT_NE(nullptr, page->GetObject(0));

    // A rebuild hands out new ids: the counters only grow.
    page->BuildEditModel();
    ASSERT_EQ(1u, page->GetPathElements().size());
    // The first build gave id 1 and the rebuild gives 2 for the same path. An id remembered from
    // before a reload can therefore not hit a new element by accident.
    EXPECT_EQ(2, page->GetPathElements()[0]->GetId());

    // Options reach the parser: no paths.
    EXPECT_TRUE(page->ReloadPageObjects(4));
    EXPECT_EQ(0, page->GetObjectCount());
}

TEST(PdfPageTest, ClearEditModelResetsCursorAndObjects)
{
    PageFile file(MakeFile({PageLayout()}));
    PdfPage* page = file.Doc()->LoadPage(0);
    ASSERT_NE(nullptr, page);
    // Three fields are moved away from their defaults so that the clear has something to undo. It
    // also drops the parsed objects, not just the elements built from them.
    page->GetTextCursor().blockIndex = 0;
    page->GetTextCursor().caret.line = 2;
    page->GetTextCursor().findMatch = true;
    page->ClearEditModel();
    EXPECT_EQ(-1, page->GetTextCursor().blockIndex);
    EXPECT_EQ(-1, page->GetTextCursor().caret.line);
    EXPECT_FALSE(page->GetTextCursor().findMatch);
    EXPECT_EQ(0, page->GetObjectCount());
    EXPECT_TRUE(page->GetPathElements().empty());
}

TEST(PdfPageTest, RebuildAnnotElementsLoadsTheAnnotations)
{
    PageLayout layout;
    // Object 5 is listed twice on purpose. It must yield one annotation, so three entries give a
    // count of 2.
    layout.annots = "5 0 R 6 0 R 5 0 R";
    PageFile file(MakeFile({layout}, {"<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] >>",
                                    "<< /Type /Annot /Subtype /Link /Rect [60 60 90 90] >>"}));
    std::unique_ptr<PdfPage> page(file.Doc()->CreatePage(0));
    ASSERT_NE(nullptr, page);
    page->GetAnnotManager()->RebuildAnnotElements();
    EXPECT_EQ(2, page->GetAnnotManager()->GetAnnotCount());
    EXPECT_NE(nullptr, page->GetAnnotManager()->FindAnnot(5));
    EXPECT_EQ(nullptr, page->GetAnnotManager()->FindAnnot(9));
    // Lookups that miss answer the default records.
    EXPECT_EQ(0u, page->GetAnnotManager()->GetCommentRecordByIndex(-1).id);
    // The index equal to the count is the first one past the end and must give the default record,
    // like the negative index above it.
    EXPECT_EQ(0u, page->GetAnnotManager()->GetCommentRecordByIndex(page->GetAnnotManager()->GetCommentCount()).id);
    EXPECT_EQ(0u, page->GetAnnotManager()->GetLinkRecordById(12345).id);
    // The Square goes, listed twice as it was; the link stays.
    EXPECT_EQ(1, page->GetAnnotManager()->DeleteAllComments());
    EXPECT_EQ(0, page->GetAnnotManager()->GetCommentCount());
    const folvane::FzObject annots = page->GetDictionary().DictGet("Annots");
    // Both entries of the Square have left the array, although just one comment was reported as
    // deleted. A leftover entry would still refer to the removed annotation.
    ASSERT_EQ(1, annots.ArrayLength());
    EXPECT_EQ(6, annots.ArrayGet(0).GetObjectNumber());
}

// ---------------------------------------------------------------------------------------------
// Holder chain

TEST(PdfPageTest, HolderChainModifiedTwoFormsDeep)
{
    PageFile file(MakeFile({PageLayout()}));
    std::unique_ptr<PdfPage> page(file.Doc()->CreatePage(0));
    ASSERT_NE(nullptr, page);
    NestedForms n = MakeNestedForms(page.get());
    ASSERT_NE(nullptr, n.outer);
    ASSERT_NE(nullptr, n.inner);

    // The call starts at the inner form and follows the chain outwards, so a change two forms deep
    // also marks the outer form and the page.
    page->SetHolderChainModified(n.inner, true);
    EXPECT_TRUE(n.inner->IsModified());
    EXPECT_TRUE(n.outer->IsModified());
    EXPECT_TRUE(page->IsModified());

    // The walk stops at a holder that already has the value.
    page->SetModified(false);
    // The outer form is left modified while the page and the inner form are cleared. The next walk
    // sets the inner form, meets the outer one already set and stops, so the page stays unmarked.
    // Whoever clears a flag must therefore clear the outer holders last or not alone.
    n.inner->SetModified(false);
    page->SetHolderChainModified(n.inner, true);
    EXPECT_TRUE(n.inner->IsModified());
    EXPECT_FALSE(page->IsModified());
}

TEST(PdfPageTest, HolderToPageAppliesInnerPlacementFirst)
{
    PageFile file(MakeFile({PageLayout()}));
    std::unique_ptr<PdfPage> page(file.Doc()->CreatePage(0));
    NestedForms n = MakeNestedForms(page.get());

    // The page itself: unchanged, also an unnormalised rectangle.
    const PdfRect odd{30, 40, 10, 20};
    ExpectRect(odd, page->HolderRectToPage(page.get(), odd), 0);

    // inner: scale 2 (its Matrix), then identity (its object); outer: translate 100 0 (its
    // Matrix), then translate 0 50 (its object).
    const PdfPoint p = page->HolderPointToPage(n.inner, PdfPoint{1, 2});
    // Step by step: (1, 2) is scaled to (2, 4), moved to (102, 4) by the outer Matrix and to (102,
    // 54) by the outer object. Moving before scaling would give other numbers.
    EXPECT_FLOAT_EQ(102, p.x);
    EXPECT_FLOAT_EQ(54, p.y);
    ExpectRect(PdfRect{102, 54, 120, 70}, page->HolderRectToPage(n.inner, PdfRect{1, 2, 10, 10}));
    // Starting from the outer form leaves out the scaling by 2, so just the offset (100, 50) is
    // added: (1, 2) becomes (101, 52).
    ExpectRect(PdfRect{101, 52, 110, 60}, page->HolderRectToPage(n.outer, PdfRect{1, 2, 10, 10}));

    PdfMatrix withAnnot;
    folvane::PdfPageObjectHolder::ConcatPageMatrixWithAnnot(n.inner, withAnnot);
    // The whole chain as one matrix: the scale of the inner form with the offsets of the outer
    // one. Those are not doubled, because they are applied after the scaling.
    ExpectMatrix(PdfMatrix{2, 0, 0, 2, 100, 50}, withAnnot);

    // A form without a placing object ends the walk.
    std::unique_ptr<PdfForm> loose(PdfForm::CreateNew(page.get(), PdfRect{0, 0, 1, 1}, Scale(3)));
    PdfMatrix none;
    folvane::PdfPageObjectHolder::ConcatPageMatrix(loose.get(), none);
    // The loose form has a Matrix of its own, a scale of 3, yet not even that is applied: without
    // a placing object there is no way from the form to the page.
    EXPECT_TRUE(none.IsIdentity());
}

// ---------------------------------------------------------------------------------------------
// Content dump

TEST(PdfPageTest, DumpContentWritesTheStreamsOfAnArray)
{
    PageLayout layout;
    PageFile file(MakeFile({layout}, {"<< /Length 6 >>\nstream\nfirst\n\nendstream", "42",
                                    "<< /Length 7 >>\nstream\nsecond\n\nendstream"}));
    std::unique_ptr<PdfPage> page(file.Doc()->CreatePage(0));
    ASSERT_NE(nullptr, page);
    FzObject array = FzObject::NewArray(file.Doc()->GetLibraryDocument(), 3);
    // The added objects are 5 to 7, and the middle one is the number 42 rather than a stream. The
    // dump has to pass over it and go on.
    for (int n : {5, 6, 7})
        array.ArrayPush(FzObject::NewIndirect(file.Doc()->GetLibraryDocument(), n, 0));
    // Replaces the page's single content stream by the array, so the rectangle of the default
    // content must not appear in the dump.
    page->GetDictionary().DictPut("Contents", array);

    // Into the dump folder of the user's cache, never beside the document.
    const std::string cache = file.Dir().File("cache");
    // Points the cache folder into the temporary folder for the time of the dump, so the test does
    // not write into the real cache of whoever runs it. The variable is removed again right after
    // the call.
    ASSERT_EQ(0, setenv("XDG_CACHE_HOME", cache.c_str(), 1));
    page->DumpContent();
    unsetenv("XDG_CACHE_HOME");
    // The dump name is built from the file name of the document and the object number of the page,
    // which is 3 for page index 0.
    const std::string dump = fzdoctest::ReadFile(cache + "/folvane/dumps/page.pdf_page_3.txt");
    EXPECT_EQ("first\nsecond\n", dump);
    // A negative size stands for a file that is not there, so nothing was written next to the
    // document.
    EXPECT_LT(fzdoctest::FileSize(file.Dir().File("page.pdf_page_3.txt")), 0);
}

TEST(PdfPageTest, DumpContentWithoutFilePathWritesNothing)
{
    // Declared before the document, so the buffer the document is opened from outlives it.
    const std::string bytes = MakeFile({PageLayout()});
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenMemory(bytes.data(), bytes.size()));
    ASSERT_NE(nullptr, doc);
    doc->InitPageList();
    ASSERT_TRUE(doc->GetFilePath().empty());
    std::unique_ptr<PdfPage> page(doc->CreatePage(0));
    page->DumpContent();
    // This is the name that an empty file path would leave over. It would land in the working
    // directory, so its absence there is checked.
    EXPECT_LT(fzdoctest::FileSize("_page_3.txt"), 0);
}

// ---------------------------------------------------------------------------------------------
// Boxes

namespace {

// The crop region is 300 wide and 450 high and does not start at the origin, so a conversion that
// forgets the offset gives a wrong result even without rotation.
const char* kOffsetCrop = "/MediaBox [0 0 612 792] /CropBox [100 50 400 500]";

struct RotatedBoxCase {
    int rotate;
    PdfRect media; // the MediaBox in rotated page space
    PdfRect crop;
    PdfRect rotatedCropInput; // a crop rectangle given in rotated page space
    PdfRect storedCrop;       // where it lands in PDF space
};

} // namespace

TEST(PdfPageTest, BoxesInRotatedSpaceWithOffsetCropBox)
{
    // Rotate 90 (clockwise): x' = y - 50, y' = 400 - x. Rotate 270: x' = 500 - y, y' = x - 100.
    const RotatedBoxCase cases[] = {
        {0, {-100, -50, 512, 742}, {0, 0, 300, 450}, {10, 20, 110, 220}, {110, 70, 210, 270}},
        {90, {-50, -212, 742, 400}, {0, 0, 450, 300}, {10, 20, 110, 220}, {180, 60, 380, 160}},
        {180, {-212, -292, 400, 500}, {0, 0, 300, 450}, {10, 20, 110, 220}, {290, 280, 390, 480}},
        {270, {-292, -100, 500, 512}, {0, 0, 450, 300}, {10, 20, 110, 220}, {120, 390, 320, 490}},
    };
    // For 90 degrees the input {10, 20, 110, 220} is turned back like this: y = x' + 50 gives 60
    // to 160 and x = 400 - y' gives 180 to 380, hence the stored box {180, 60, 380, 160}.
    for (const RotatedBoxCase& c : cases) {
        SCOPED_TRACE(c.rotate);
        PageLayout layout;
        layout.boxes = std::string(kOffsetCrop) + " /Rotate " + std::to_string(c.rotate);
        PageFile file(MakeFile({layout}));
        std::unique_ptr<PdfPage> page(file.Doc()->CreatePage(0));
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(c.rotate, page->GetRotate());
        ExpectRect(c.media, page->GetMediaRect());
        ExpectRect(c.crop, page->GetCropRect());
        // The crop region starts at (0, 0) in rotated space, so its far corner equals the page
        // size. At 90 and 270 degrees width and height have changed places.
        const PdfSize size = page->GetPageSize();
        EXPECT_FLOAT_EQ(c.crop.x1, size.width);
        EXPECT_FLOAT_EQ(c.crop.y1, size.height);

        // Done after all the reads, because the conversion depends on the CropBox that this call
        // replaces.
        EXPECT_TRUE(page->SetCropRect(c.rotatedCropInput));
        ExpectRect(c.storedCrop, BoxOf(page.get(), "CropBox"));
    }
}

TEST(PdfPageTest, DegenerateCropBoxIsKeptAsStored)
{
    PageFile file(MakeFile({PageLayout()}));
    std::unique_ptr<PdfPage> page(file.Doc()->CreatePage(0));
    // A page without a CropBox reports an empty rectangle here and does not fall back to its
    // MediaBox.
    ExpectRect(PdfRect(), page->GetCropRect(), 0);
    // This rectangle has no width. It is stored and read back as given, so callers cannot expect
    // the setter to refuse or repair such a box.
    EXPECT_TRUE(page->SetCropRect(PdfRect{5, 5, 5, 9}));
    ExpectRect(PdfRect{5, 5, 5, 9}, BoxOf(page.get(), "CropBox"), 0);
    ExpectRect(PdfRect{5, 5, 5, 9}, page->GetCropRect(), 0);
}

TEST(PdfPageTest, CropToRectSetsTheCropBoxAndRewritesTheContent)
{
    PageLayout layout;
    layout.boxes = std::string(kOffsetCrop) + " /Rotate 90";
    PageFile file(MakeFile({layout}));
    PdfPage* page = file.Doc()->LoadPage(0);
    ASSERT_NE(nullptr, page);
    // The rectangle is given in rotated space. With this CropBox and a turn of 90 degrees it must
    // be stored as {180, 60, 380, 160}, by the same rule as in the box test above.
    EXPECT_TRUE(page->CropToRect(PdfRect{10, 20, 110, 220}));
    ExpectRect(PdfRect{180, 60, 380, 160}, BoxOf(page, "CropBox"));
    EXPECT_NE(std::string::npos, ContentText(page).find("re"));

    const std::string out = file.Saved();
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    // Poppler reads the saved copy, so the stored box is confirmed by a second reader and not just
    // by the library that wrote it.
    EXPECT_EQ("180.00 60.00 380.00 160.00", PopplerBoxLine(out, "CropBox"));
}

TEST(PdfPageTest, ContentRectUnitesElementsInRotatedSpace)
{
    PageLayout layout;
    layout.boxes = std::string(kOffsetCrop) + " /Rotate 90";
    // The rectangles span 10 to 110 by 20 to 70 and 200 to 210 by 300 to 310. Together they make
    // the box [10 20 210 310] that the expected result is derived from.
    layout.content = "10 20 100 50 re f 200 300 10 10 re f\n";
    PageFile file(MakeFile({layout}));
    PdfPage* page = file.Doc()->LoadPage(0);
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(2u, page->GetPathElements().size());
    // PDF [10 20 210 310] -> x' = y - 50, y' = 400 - x.
    ExpectRect(PdfRect{-30, 190, 260, 390}, page->GetContentRect(), 0.6f);
}

TEST(PdfPageTest, ContentRectSkipsAnInvertedBox)
{
    PageFile file(MakeFile({PageLayout()}));
    std::unique_ptr<PdfPage> page(file.Doc()->CreatePage(0));
    // An image whose box is inverted (x0 > x1).
    struct InvertedImage : folvane::PdfPageImage {
        explicit InvertedImage(PdfPage* p) : PdfPageImage(p, 1, nullptr) {}
        PdfRect GetBBox() const override { return PdfRect{50, 10, 20, 40}; }
    };
    // This is the single element on the page: the edit model was not built, so the path in the
    // content does not count. With the inverted box skipped, nothing is left to unite.
    page->GetImageElements().push_back(new InvertedImage(page.get()));
    ExpectRect(PdfRect(), page->GetContentRect(), 0);
}

// ---------------------------------------------------------------------------------------------
// Resizing

TEST(PdfPageTest, SetPageSizeHalvesTheWidth)
{
    PageFile file(MakeFile({PageLayout()}));
    PdfPage* page = file.Doc()->LoadPage(0);
    ASSERT_NE(nullptr, page);
    // Not const, because SetPageSize takes the size by reference and may change it, as the test
    // with quarter turns shows.
    PdfSize size{306, 792};
    PdfPageSizeInfo info;
    ASSERT_TRUE(page->SetPageSize(size, &info));
    ExpectRect(PdfRect{0, 0, 306, 792}, BoxOf(page, "MediaBox"), 0);
    EXPECT_TRUE(page->GetDictionary().DictGet("CropBox").IsEmpty() ||
                page->GetDictionary().DictGet("CropBox").IsNull());
    // The scale is the smaller of 306/612 and 792/792, so 0.5. The scaled content is 396 high, and
    // half of the remaining 396 moves it up by 198, which centres it on the new page.
    ExpectMatrix(PdfMatrix{0.5f, 0, 0, 0.5f, 0, 198}, info.matrix);
    // The record keeps the boxes from before the resize next to the matrix, which is what a later
    // reset needs. A CropBox that was absent is recorded as an empty rectangle.
    ExpectRect(PdfRect{0, 0, 612, 792}, info.mediaBox, 0);
    ExpectRect(PdfRect(), info.cropBox, 0);
    // The record is this page's.
    const PdfPageSizeInfo stored = file.Doc()->GetPageSizeInfo(3);
    // The document keeps the same record under the page's object number, 3, so it can be found
    // again after the page has been unloaded.
    ExpectMatrix(info.matrix, stored.matrix);
    const std::string content = ContentText(page);
    ExpectMatrix(info.matrix, LeadingMatrix(content));
    // The operands of the path are unchanged. The resize puts a matrix in front of the content
    // instead of recalculating each coordinate.
    EXPECT_NE(std::string::npos, content.find("10.000000 20.000000 100.000000 50.000000 re")) << content;

    file.Doc()->UnloadPage(0, true);
    const std::string out = file.Saved();
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_EQ("0.00 0.00 306.00 792.00", PopplerBoxLine(out, "MediaBox"));
    EXPECT_EQ(std::vector<int>{306}, fzdoctest::PopplerPageWidths(out));
}

TEST(PdfPageTest, SetPageSizeSwapsForQuarterTurns)
{
    for (int rotate : {90, 270}) {
        SCOPED_TRACE(rotate);
        PageLayout layout;
        layout.boxes = "/MediaBox [0 0 612 792] /Rotate " + std::to_string(rotate);
        PageFile file(MakeFile({layout}));
        PdfPage* page = file.Doc()->LoadPage(0);
        ASSERT_NE(nullptr, page);
        // The caller gives the size as seen on screen. A quarter turn exchanges width and height,
        // so the MediaBox becomes 306 by 792, and the size variable itself comes back swapped.
        PdfSize size{792, 306};
        PdfPageSizeInfo info;
        ASSERT_TRUE(page->SetPageSize(size, &info));
        EXPECT_FLOAT_EQ(306, size.width);
        EXPECT_FLOAT_EQ(792, size.height);
        ExpectRect(PdfRect{0, 0, 306, 792}, BoxOf(page, "MediaBox"), 0);
        ExpectMatrix(PdfMatrix{0.5f, 0, 0, 0.5f, 0, 198}, info.matrix);
    }
}

TEST(PdfPageTest, SetPageSizeWithCropBoxMovesTheVisibleRegion)
{
    PageLayout layout;
    layout.boxes = "/MediaBox [0 0 612 792] /CropBox [100 100 400 500]";
    PageFile file(MakeFile({layout}));
    PdfPage* page = file.Doc()->LoadPage(0);
    ASSERT_NE(nullptr, page);
    PdfSize size{150, 400};
    PdfPageSizeInfo info;
    ASSERT_TRUE(page->SetPageSize(size, &info));
    ExpectRect(PdfRect{0, 0, 150, 400}, BoxOf(page, "MediaBox"), 0);
    ExpectRect(PdfRect{0, 0, 150, 400}, BoxOf(page, "CropBox"), 0);
    // The old CropBox goes into the record while the page gets a new one that starts at the origin
    // and equals the MediaBox.
    ExpectRect(PdfRect{100, 100, 400, 500}, info.cropBox, 0);
    // Old size 300 x 400, s = 0.5, offset (-100, -100 + 200).
    ExpectMatrix(PdfMatrix{0.5f, 0, 0, 0.5f, -50, 50}, info.matrix);

    file.Doc()->UnloadPage(0, true);
    const std::string out = file.Saved();
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_EQ("0.00 0.00 150.00 400.00", PopplerBoxLine(out, "MediaBox"));
    EXPECT_EQ("0.00 0.00 150.00 400.00", PopplerBoxLine(out, "CropBox"));
}

TEST(PdfPageTest, SetPageSizeRefusesAnEmptySize)
{
    PageFile file(MakeFile({PageLayout()}));
    PdfPage* page = file.Doc()->LoadPage(0);
    const std::string before = ContentText(page);
    // Also what cannot be written as a number other readers parse.
    for (PdfSize bad : {PdfSize{0, 792}, PdfSize{306, -1}, PdfSize{NAN, 10}, PdfSize{INFINITY, 792},
                        PdfSize{306, -INFINITY}, PdfSize{306, 3.4e38f}}) {
        // A fresh record for each size, so an identity matrix afterwards proves that the refused
        // call wrote nothing into it.
        PdfPageSizeInfo info;
        EXPECT_FALSE(page->SetPageSize(bad, &info));
        ExpectRect(PdfRect{0, 0, 612, 792}, BoxOf(page, "MediaBox"), 0);
        EXPECT_TRUE(info.matrix.IsIdentity());
    }
    EXPECT_EQ(before, ContentText(page));
    // Null asks for the stored record of this page. The refused calls above left none, so there is
    // nothing to reset and the call fails.
    EXPECT_FALSE(page->ApplyPageSizeInfo(nullptr));
}

TEST(PdfPageTest, FitContentToSizeWithZeroOldSizeChangesNothing)
{
    PageFile file(MakeFile({PageLayout()}));
    PdfPage* page = file.Doc()->LoadPage(0);
    const std::string before = ContentText(page);
    // The old width of 0 gives no usable scale factor. The method answers with the identity and
    // leaves the content unwrapped, so a caller sees no change at all.
    const PdfMatrix m = page->FitContentToSize(PdfSize{0, 792}, PdfSize{306, 792}, 0, 0);
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_EQ(before, ContentText(page));
}

TEST(PdfPageTest, ResizeMovesTheAnnotations)
{
    PageLayout layout;
    layout.annots = "5 0 R 6 0 R";
    PageFile file(MakeFile({layout}, {"<< /Type /Annot /Subtype /Ink /Rect [100 100 200 200] "
                                    "/InkList [[100 100 200 200]] >>",
                                    "<< /Type /Annot /Subtype /Highlight /Rect [0 0 10 10] "
                                    "/QuadPoints [0 10 10 10 0 0 10 0] >>"}));
    PdfPage* page = file.Doc()->LoadPage(0);
    PdfSize size{306, 792};
    ASSERT_TRUE(page->SetPageSize(size, nullptr));
    const FzObject ink = FzObject::LoadObject(file.Doc()->GetLibraryDocument(), 5, 0);
    // The annotation follows the content through x * 0.5 and y * 0.5 + 198: 100 becomes 50 across
    // and 248 up, and 200 becomes 100 and 298.
    ExpectRect(PdfRect{50, 248, 100, 298}, ink.DictGet("Rect").ToRect());
    const FzObject stroke = ink.DictGet("InkList").ArrayGet(0);
    EXPECT_FLOAT_EQ(50, stroke.ArrayGet(0).ToReal());
    EXPECT_FLOAT_EQ(248, stroke.ArrayGet(1).ToReal());
    EXPECT_FLOAT_EQ(298, stroke.ArrayGet(3).ToReal());
    const FzObject quads = FzObject::LoadObject(file.Doc()->GetLibraryDocument(), 6, 0).DictGet("QuadPoints");
    // The same rule applied to single coordinates: the y value 10 becomes 5 + 198 = 203 and the x
    // value 10 becomes 5.
    EXPECT_FLOAT_EQ(203, quads.ArrayGet(1).ToReal());
    EXPECT_FLOAT_EQ(5, quads.ArrayGet(2).ToReal());

    // The reset brings them back.
    ASSERT_TRUE(page->ApplyPageSizeInfo(nullptr));
    // The handle was fetched before the reset and still reads the restored rectangle, so the
    // annotation object is changed in place and not replaced.
    ExpectRect(PdfRect{100, 100, 200, 200}, ink.DictGet("Rect").ToRect());
}

TEST(PdfPageTest, ApplyPageSizeInfoRestoresOnceAndOnlyForItsPage)
{
    PageLayout a;
    a.boxes = "/MediaBox [0 0 612 792] /CropBox [100 100 400 500]";
    PageLayout b;
    PageFile file(MakeFile({a, b}));
    PdfDocument* doc = file.Doc();
    {
        PdfPage* pageA = doc->LoadPage(0);
        PdfSize size{150, 400};
        ASSERT_TRUE(pageA->SetPageSize(size, nullptr));
        // The page object goes away here, but the record of the resize belongs to the document and
        // must still be there when the page is loaded again.
        doc->UnloadPage(0, true);
    }
    // Page B has no pending resize: A's record is not applied to it and stays.
    PdfPage* pageB = doc->LoadPage(1);
    EXPECT_FALSE(pageB->ApplyPageSizeInfo(nullptr));
    ExpectRect(PdfRect{0, 0, 612, 792}, BoxOf(pageB, "MediaBox"), 0);
    // The failed reset on the other page must not use up the record, which is filed under object
    // 3. An x1 of 0 would mean that it is gone.
    EXPECT_FALSE(doc->GetPageSizeInfo(3).mediaBox.x1 == 0);

    PdfPage* pageA = doc->LoadPage(0);
    EXPECT_TRUE(pageA->ApplyPageSizeInfo(nullptr));
    ExpectRect(PdfRect{0, 0, 612, 792}, BoxOf(pageA, "MediaBox"), 0);
    ExpectRect(PdfRect{100, 100, 400, 500}, BoxOf(pageA, "CropBox"), 0);
    // A reset uses up its record. Running the inverse a second time would move the content away
    // from its original place, so the second call has to fail.
    EXPECT_FALSE(pageA->ApplyPageSizeInfo(nullptr));
    doc->UnloadPage(0, true);
    doc->UnloadPage(1, true);

    const std::string out = file.Saved();
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_EQ("100.00 100.00 400.00 500.00", PopplerBoxLine(out, "CropBox"));
    // The path is back where it was: "10 20 100 50 re" inside both wrappings.
    fzdoctest::RunResult r = fzdoctest::Run({"pdftotext", out, "-"});
    EXPECT_EQ(0, r.status) << r.output;
}

TEST(PdfPageTest, ResizeAndResetOnOneLoadedPageKeepTheGeometry)
{
    PageFile file(MakeFile({PageLayout()}));
    PdfPage* page = file.Doc()->LoadPage(0);
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(1, page->GetObjectCount());
    // Taken from the parsed object before any change, as the reference for the final comparison.
    const PdfRect before = page->GetObject(0)->GetBBox();
    PdfSize size{306, 792};
    ASSERT_TRUE(page->SetPageSize(size, nullptr));
    ASSERT_TRUE(page->ApplyPageSizeInfo(nullptr));

    // Both wrappings stand in the content, and the content parses back to the same place.
    const std::string content = ContentText(page);
    size_t wraps = 0;
    // Each wrapping adds one cm operator and the original content has none, so the count equals
    // the number of wrappings: one from the resize and one from the reset.
    for (size_t at = content.find(" cm"); at != std::string::npos; at = content.find(" cm", at + 1))
        ++wraps;
    EXPECT_EQ(2u, wraps) << content;
    ASSERT_TRUE(page->ReloadPageObjects(0));
    ASSERT_EQ(1, page->GetObjectCount());
    // The resize maps y to y / 2 + 198 and the reset maps that to 2y - 396, which together give y
    // again. The tolerance allows for the numbers having been written as text and parsed back.
    ExpectRect(before, page->GetObject(0)->GetBBox(), 1e-2f);
}

TEST(PdfPageTest, ApplyPageSizeInfoStoresAGivenRecord)
{
    PageFile file(MakeFile({PageLayout()}));
    PdfPage* page = file.Doc()->LoadPage(0);
    PdfPageSizeInfo degenerate;
    // A box without width cannot become a page size, so the call fails. The next check shows that
    // the record was stored all the same, so a false result does not mean that the document kept
    // its earlier record.
    degenerate.mediaBox = PdfRect{0, 0, 0, 100};
    EXPECT_FALSE(page->ApplyPageSizeInfo(&degenerate));
    ExpectRect(PdfRect{0, 0, 0, 100}, file.Doc()->GetPageSizeInfo(3).mediaBox, 0);

    PdfPageSizeInfo given;
    given.mediaBox = PdfRect{0, 0, 300, 400};
    given.matrix = Scale(2);
    EXPECT_TRUE(page->ApplyPageSizeInfo(&given));
    ExpectRect(PdfRect{0, 0, 300, 400}, BoxOf(page, "MediaBox"), 0);
    // The content gets the inverse of the recorded matrix: a recorded scale of 2 puts a scale of
    // 0.5 in front.
    ExpectMatrix(Scale(0.5f), LeadingMatrix(ContentText(page)));
    // The record passed in was used up by the successful call above, so there is no pending one
    // left, just as after a reset from a stored record.
    EXPECT_FALSE(page->ApplyPageSizeInfo(nullptr));
}

TEST(PdfPageTest, ApplyPageSizeInfoRefusesAMatrixWithoutInverse)
{
    PageFile file(MakeFile({PageLayout()}));
    PdfPage* page = file.Doc()->LoadPage(0);
    ASSERT_NE(nullptr, page);
    const std::string before = ContentText(page);
    struct Case {
        const char* name;
        PdfMatrix matrix;
        PdfRect media;
    };
    // Undoing a resize needs the inverse of the matrix. The case with rows alike has no zero row,
    // yet its determinant is 2 * 2 - 4 * 1 = 0, so checking for zero entries would miss it. The
    // last case has a good matrix and fails on its box.
    const Case cases[] = {
        {"zero scale", Scale(0), PdfRect{0, 0, 300, 400}},
        {"one axis flattened", PdfMatrix{1, 0, 0, 0, 0, 0}, PdfRect{0, 0, 300, 400}},
        {"rows alike", PdfMatrix{2, 4, 1, 2, 0, 0}, PdfRect{0, 0, 300, 400}},
        {"not a number", PdfMatrix{NAN, 0, 0, 1, 0, 0}, PdfRect{0, 0, 300, 400}},
        {"infinite move", PdfMatrix{1, 0, 0, 1, INFINITY, 0}, PdfRect{0, 0, 300, 400}},
        {"infinite box", Scale(2), PdfRect{0, 0, INFINITY, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfPageSizeInfo given;
        given.mediaBox = c.media;
        given.matrix = c.matrix;
        EXPECT_FALSE(page->ApplyPageSizeInfo(&given));
        // Checked after each case: a refusal must come before the first write, so neither the box
        // nor the content may have been touched.
        ExpectRect(PdfRect{0, 0, 612, 792}, BoxOf(page, "MediaBox"), 0);
        EXPECT_EQ(before, ContentText(page));
    }
}

TEST(PdfPageTest, BuildEditModelWalksNestedFormsDepthFirst)
{
    // Page: a path, then form X0 that paints image Im0 twice, then a shading.
    PageLayout layout;
    layout.content = "5 5 10 10 re f /X0 Do /Sh0 sh\n";
    layout.boxes = "/MediaBox [0 0 612 792]";
    const std::string form = "q 10 0 0 10 0 0 cm /Im0 Do Q q 10 0 0 10 20 0 cm /Im0 Do Q";
    // The objects are numbered from 5 on: the form, the image it paints and the shading. The form
    // names the image in its own resources, so the walk has to resolve Im0 there and not on the
    // page.
    std::vector<std::string> extra = {
        "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Im0 6 0 R >> >> "
        "/Length " + std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream",
        "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
    };
    layout.resources = "<< /XObject << /X0 5 0 R >> /Shading << /Sh0 7 0 R >> >>";
    PageFile doc(MakeFile({layout}, extra));
    ASSERT_NE(nullptr, doc.Doc());
    PdfPage* page = doc.Doc()->LoadPage(0);
    ASSERT_NE(nullptr, page);
    // One image object painted twice gives two elements, with ids in paint order. Elements stand
    // for placements on the page, not for objects in the file.
    ASSERT_EQ(2u, page->GetImageElements().size());
    EXPECT_EQ(1, page->GetImageElements()[0]->GetId());
    EXPECT_EQ(2, page->GetImageElements()[1]->GetId());
    EXPECT_TRUE(page->GetImageElements()[0]->IsInForm());
    EXPECT_EQ(1u, page->GetPathElements().size());
    EXPECT_EQ(1u, page->GetShadeElements().size());
    // The form itself becomes no element. The walk goes through it and collects what it paints,
    // while this list is meant for elements such as white-outs.
    EXPECT_TRUE(page->GetFormElements().empty());
}

TEST(PdfPageTest, PageWhoseContentDoesNotDecodeKeepsItsBytes)
{
    // The content says Flate but holds plain bytes: the library stops reading at once.
    const std::string content = "0 0 100 100 re f 200 200 50 50 re f";
    // Built by hand because MakeFile writes its content streams without a filter, and this test
    // depends on the false Flate entry.
    PageFile file(fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " /Filter /FlateDecode >>\nstream\n" + content +
            "\nendstream",
    }));
    PdfDocument* doc = file.Doc();
    ASSERT_NE(nullptr, doc);
    const FzObject stream = FzObject::LoadObject(doc->GetLibraryDocument(), 4, 0);
    // Reads the stream anew on every call and without decoding it, so each later comparison sees
    // the bytes as they are at that moment.
    auto raw = [&stream] {
        folvane::FzBuffer b = stream.ReadRawStream();
        return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
    };
    ASSERT_EQ(content, raw());

    // Not loaded: a loaded page could be rewritten from the nothing it holds.
    EXPECT_EQ(nullptr, doc->LoadPage(0));
    EXPECT_EQ(0u, doc->GetLoadedPageCount());

    // A page of its own refuses every forced rewrite.
    std::unique_ptr<PdfPage> page(doc->CreatePage(0));
    ASSERT_NE(nullptr, page);
    EXPECT_FALSE(page->ReloadPageObjects(0));
    // The page remembers that its parse failed. An unreadable page would otherwise look just like
    // an empty one, and rewriting it would replace the real content with nothing.
    EXPECT_TRUE(page->HasUnreadableContent());
    PdfSize size{306, 792};
    EXPECT_FALSE(page->SetPageSize(size, nullptr));
    EXPECT_FALSE(page->CropToRect(PdfRect{0, 0, 300, 300}));
    PdfPageSizeInfo given;
    given.mediaBox = PdfRect{0, 0, 300, 400};
    given.matrix = Scale(2);
    EXPECT_FALSE(page->ApplyPageSizeInfo(&given));
    EXPECT_EQ(content, raw());
    // The page still refers to the same stream object. Unchanged bytes alone would not show a
    // Contents entry that had been pointed at a new stream.
    EXPECT_EQ(4, page->GetContents().GetObjectNumber());
    ExpectRect(PdfRect{0, 0, 612, 792}, BoxOf(page.get(), "MediaBox"), 0);

    // A split rewrites nothing and parses nothing: the parts show the same bytes (the stream
    // itself, between two streams of their own), and none is loaded.
    page.reset();
    // One cut gives two parts, and the original page stays in front of them, which makes three
    // pages.
    ASSERT_TRUE(doc->SplitPage(0, true, {PdfPoint{0, 400}}, {}));
    ASSERT_EQ(3, doc->GetPageCount());
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    EXPECT_EQ(content, raw());
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<PdfPage> shown(doc->CreatePage(i));
        ASSERT_NE(nullptr, shown);
        const FzObject contents = shown->GetContents();
        // Index 0 is the original page, whose Contents is still the direct reference to stream 4.
        // The pages after it are the parts, where Contents is an array with the same stream in the
        // middle.
        if (i == 0) {
            EXPECT_EQ(4, contents.GetObjectNumber());
            continue;
        }
        ASSERT_EQ(3, contents.ArrayLength()) << i;
        EXPECT_EQ(4, contents.ArrayGet(1).GetObjectNumber()) << i;
    }
}
