// The XObject classifier on small built files: use counts, images equal by their bytes and
// masks (mask cycles included), forms that hold only an image, header texts trimmed of exactly
// the listed white space, pages decorated by the managers, and the bounds on what a page adds.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "decoration/PdfXObjCategory.h"
#include "decoration/PdfXObjectClassifier.h"
#include "document/PdfDocument.h"

using folvane::PdfDocument;
using folvane::PdfXObjCategory;
using folvane::PdfXObjectClassifier;

namespace {

// Both strings go into the file as they are: content as the page's operators, resources as a
// complete dictionary with its own brackets.
struct TestPage {
    std::string content;
    std::string resources;
};

// Pages from object 3 (page i is 3 + 2i, its content 4 + 2i); the extra objects follow them,
// numbered from FirstExtra(pages).
int FirstExtra(size_t pages)
{
    // Objects 1 and 2 are the catalog and the page tree, and each page takes two more. One page
    // puts the first extra at 5, two pages put it at 7.
    return 3 + 2 * static_cast<int>(pages);
}

std::string Ref(int number)
{
    return std::to_string(number) + " 0 R";
}

// Objects are numbered by their place in the vector, starting at 1, so the order of the pushes has
// to match the numbers that Ref writes. Returns null when the file does not open, which callers
// check first. They declare the directory before the document, so the document is destroyed before
// the directory object.
std::unique_ptr<PdfDocument> Build(const fzdoctest::TempDir& dir, const std::vector<TestPage>& pages,
                                   const std::vector<std::string>& extra)
{
    // The second entry holds the place of object 2, the page tree, whose Kids are known only after
    // the loop.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i) {
        kids += Ref(3 + 2 * static_cast<int>(i)) + " ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " +
                          Ref(4 + 2 * static_cast<int>(i)) + " /Resources " + pages[i].resources + " >>");
        objects.push_back("<< /Length " + std::to_string(pages[i].content.size()) + " >>\nstream\n" +
                          pages[i].content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    objects.insert(objects.end(), extra.begin(), extra.end());
    const std::string path = dir.File("built.pdf");
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

std::string Stream(const std::string& dict, const std::string& data)
{
    // Length counts only the data; the line break before endstream is not part of it.
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The default 2 x 2 at 8 bits of gray needs four bytes, which is why most samples are four letters
// long. Further dictionary entries, such as a soft mask, go in through more.
std::string Gray(const std::string& bytes, const std::string& more = "", int width = 2, int height = 2)
{
    return Stream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                      std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 8 " + more,
                  bytes);
}

std::string Form(const std::string& content, const std::string& more = "")
{
    return Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + more, content);
}

// Classifies the pages in order into one list, so a later page can join the categories an earlier
// one made. A failed page is reported with its index and the loop goes on: the ASSERT macros
// return without a value and cannot be used in a function that returns one.
std::vector<PdfXObjCategory> ClassifyAll(PdfDocument& doc)
{
    std::vector<PdfXObjCategory> list;
    for (int i = 0; i < doc.GetPageCount(); ++i)
        EXPECT_EQ(doc.ClassifyXObjects(i, list), 1) << i;
    return list;
}

// The matrix scales the unit square of an image to 10 x 10, between q and Q so that it does not
// carry over. The space at the end lets copies be joined.
const char* const kDraw = "q 10 0 0 10 0 0 cm /X Do Q ";

} // namespace

TEST(PdfXObjectClassifierTest, OneImageDrawnThreeTimesIsOneItem)
{
    const fzdoctest::TempDir dir;
    const int image = FirstExtra(1);
    std::unique_ptr<PdfDocument> doc = Build(
        dir, {{std::string(kDraw) + kDraw + kDraw, "<< /XObject << /X " + Ref(image) + " >> >>"}}, {Gray("abcd")});
    ASSERT_TRUE(doc);
    // Classifies once before the page is loaded and once after, each time into a fresh list; both
    // must give the same result.
    for (bool loaded : {false, true}) {
        if (loaded)
            ASSERT_TRUE(doc->LoadPage(0));
        const std::vector<PdfXObjCategory> list = ClassifyAll(*doc);
        ASSERT_EQ(list.size(), 1u) << loaded;
        EXPECT_EQ(list[0].type, 1);
        ASSERT_EQ(list[0].items.size(), 1u);
        // Three Do operators on one object raise the use count of one item and do not add further
        // items.
        EXPECT_EQ(list[0].items[0].useCount, 3);
        EXPECT_EQ(list[0].items[0].objectId, static_cast<uint64_t>(image));
        // Page ids are object numbers and not page indexes: the first page is object 3.
        EXPECT_EQ(list[0].items[0].pageId, 3u);
        EXPECT_EQ(list[0].pageIds, (std::set<int32_t>{3}));
    }
}

// Page 1 draws object A, page 2 object B (both at the first extra numbers); how many
// categories the two pages make.
TEST(PdfXObjectClassifierTest, ImagesMergeByBytesSizeAndMasks)
{
    // Two pages take objects 3 to 6, so a to d are 7 to 10. The strings in each case are written
    // with these numbers, and its objects must keep the order a, b, c, d.
    const int a = FirstExtra(2);
    const int b = a + 1;
    const int c = a + 2;
    const int d = a + 3;
    struct Case {
        const char* what;
        std::vector<std::string> objects; // a, b, then masks or inner images
        size_t categories;
        int type;
    };
    const std::string sa = "/SMask " + Ref(c);
    const std::string sb = "/SMask " + Ref(d);
    // Type 1 is an image, 4 a form that holds only an image, and 0 here a form that draws more.
    // Size counts as well as bytes: "abcd" as 2 x 2 and as 4 x 1 stay apart. Images masked by
    // themselves or by each other must still compare as equal, so following the masks has to end
    // on a cycle. Two images without data do not count as equal.
    const std::vector<Case> cases = {
        {"same bytes", {Gray("abcd"), Gray("abcd")}, 1, 1},
        {"other bytes", {Gray("abcd"), Gray("abce")}, 2, 1},
        {"other size", {Gray("abcd"), Gray("abcd", "", 4, 1)}, 2, 1},
        {"other length", {Gray("abcd"), Gray("abcde")}, 2, 1},
        {"equal masks", {Gray("abcd", sa), Gray("abcd", sb), Gray("mask"), Gray("mask")}, 1, 1},
        {"masks of other bytes", {Gray("abcd", sa), Gray("abcd", sb), Gray("mask"), Gray("MASK")}, 2, 1},
        {"a mask on one side", {Gray("abcd", sa), Gray("abcd"), Gray("mask")}, 2, 1},
        {"a mask on the other side", {Gray("abcd"), Gray("abcd", sb), Gray("mask"), Gray("mask")}, 2, 1},
        {"each its own mask", {Gray("abcd", "/SMask " + Ref(a)), Gray("abcd", "/SMask " + Ref(b))}, 1, 1},
        {"masking each other", {Gray("abcd", "/SMask " + Ref(b)), Gray("abcd", "/SMask " + Ref(a))}, 1, 1},
        // A reference to no object is null: no mask on either side.
        {"masks missing", {Gray("abcd", "/SMask 99 0 R"), Gray("abcd", "/SMask 98 0 R")}, 1, 1},
        {"a mask missing", {Gray("abcd", "/SMask 99 0 R"), Gray("abcd", sb), Gray("mask"), Gray("mask")}, 2, 1},
        {"no data", {Gray(""), Gray("")}, 2, 1},
        {"forms of equal images", {Form("/I Do", "/Resources << /XObject << /I " + Ref(c) + " >> >>"),
                                   Form("/I Do", "/Resources << /XObject << /I " + Ref(d) + " >> >>"),
                                   Gray("logo"), Gray("logo")},
         1, 4},
        {"forms of other images", {Form("/I Do", "/Resources << /XObject << /I " + Ref(c) + " >> >>"),
                                   Form("/I Do", "/Resources << /XObject << /I " + Ref(d) + " >> >>"),
                                   Gray("logo"), Gray("LOGO")},
         2, 4},
        {"forms drawing more", {Form("/I Do 0 0 5 5 re f", "/Resources << /XObject << /I " + Ref(c) + " >> >>"),
                                Form("/I Do 0 0 5 5 re f", "/Resources << /XObject << /I " + Ref(d) + " >> >>"),
                                Gray("logo"), Gray("logo")},
         2, 0},
    };
    for (const Case& test : cases) {
        const fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc =
            Build(dir, {{kDraw, "<< /XObject << /X " + Ref(a) + " >> >>"}, {kDraw, "<< /XObject << /X " + Ref(b) + " >> >>"}},
                  test.objects);
        ASSERT_TRUE(doc) << test.what;
        const std::vector<PdfXObjCategory> list = ClassifyAll(*doc);
        ASSERT_EQ(list.size(), test.categories) << test.what;
        EXPECT_EQ(list[0].type, test.type) << test.what;
        // Merged means one category with one item per page, in page order, so the second item is b
        // and the page ids are those of objects 3 and 5.
        if (test.categories == 1) {
            ASSERT_EQ(list[0].items.size(), 2u) << test.what;
            EXPECT_EQ(list[0].items[1].objectId, static_cast<uint64_t>(b)) << test.what;
            EXPECT_EQ(list[0].pageIds, (std::set<int32_t>{3, 5})) << test.what;
        }
        PdfXObjectClassifier* classifier = doc->GetXObjectClassifier();
        // In the form cases a and b are not images themselves, so comparing the pair directly is
        // left to the image cases.
        if (test.type == 1)
            EXPECT_EQ(classifier->IsSameImage(a, b), test.categories == 1) << test.what;
        // The two ids differ only above the low 32 bits and must name the same object. This holds
        // in every case, also for images without data and for forms, so equal object numbers
        // settle the answer without comparing any content.
        EXPECT_TRUE(classifier->IsSameImage(a, a | (uint64_t{7} << 32))) << test.what;
    }
}

// Equal images that first appear together on one page each get a category of their own; merging
// happens only with categories from earlier pages. The third image, on page 2, equals both and
// joins the first match.
TEST(PdfXObjectClassifierTest, CategoriesNewWithOnePageStayApart)
{
    const fzdoctest::TempDir dir;
    const int a = FirstExtra(2);
    // Page 1 draws two images of equal bytes; page 2 a third.
    std::unique_ptr<PdfDocument> doc =
        Build(dir,
              {{"/A Do /B Do /A Do", "<< /XObject << /A " + Ref(a) + " /B " + Ref(a + 1) + " >> >>"},
               {"/C Do", "<< /XObject << /C " + Ref(a + 2) + " >> >>"}},
              {Gray("same"), Gray("same"), Gray("same")});
    ASSERT_TRUE(doc);
    const std::vector<PdfXObjCategory> list = ClassifyAll(*doc);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].items.size(), 2u);
    // A is drawn twice on page 1, before and after B, and still makes one item with a count of 2.
    EXPECT_EQ(list[0].items[0].useCount, 2);
    EXPECT_EQ(list[0].items[1].objectId, static_cast<uint64_t>(a + 2));
    EXPECT_EQ(list[1].items.size(), 1u);
    // The second category holds B alone, so only page 1 (object 3) is listed.
    EXPECT_EQ(list[1].pageIds, (std::set<int32_t>{3}));
}

TEST(PdfXObjectClassifierTest, HeaderTextsTrimOnlyTheListedWhiteSpace)
{
    // The values 0x01 and 0x20 are trimmed while their neighbours 0x00 and 0x21 are not.
    EXPECT_TRUE(PdfXObjectClassifier::IsTrimmedSpace(0x20));
    EXPECT_TRUE(PdfXObjectClassifier::IsTrimmedSpace(0x01));
    EXPECT_FALSE(PdfXObjectClassifier::IsTrimmedSpace(0x00));
    EXPECT_FALSE(PdfXObjectClassifier::IsTrimmedSpace(0x21));
    for (int32_t c : {0x1680, 0x180E, 0x2000, 0x2006, 0x2008, 0x200A, 0x2028, 0x2029, 0x205F, 0x3000})
        EXPECT_TRUE(PdfXObjectClassifier::IsTrimmedSpace(c)) << std::hex << c;
    // The em space 0x2003 and the no-break space 0x00A0 are among those kept, and so are several
    // codes between 0x2000 and 0x200A. A general white space test or one plain range would
    // therefore give other results.
    for (int32_t c : {0x00A0, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2007, 0x2009, 0x200B, 0x202F, 0xFEFF})
        EXPECT_FALSE(PdfXObjectClassifier::IsTrimmedSpace(c)) << std::hex << c;

    // Codes of the font: 01 an em space, 02 an ideographic space, 09 a tab.
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n"
        "6 beginbfchar <01> <2003> <02> <3000> <09> <0009> <20> <0020> <41> <0041> <42> <0042> endbfchar\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end";
    struct Case {
        const char* what;
        std::string first;
        std::string second;
        bool merge;
    };
    // The strings hold font codes, which the ToUnicode map turns into code points before trimming.
    // 20 20 41 42 09 20 09 becomes two spaces, A, B, tab, space, tab, and trims to A B, equal to
    // the first header. A space between the letters stays and keeps the headers apart, while two
    // texts that trim to nothing are equal.
    const std::vector<Case> cases = {
        {"spaces and tabs at the ends", "<4142>", "<20204142092009>", true},
        {"spread over two text objects", "<4142>", "<2041> Tj ET BT /F 10 Tf <4220> ", true},
        {"ideographic space", "<4142>", "<0241420202>", true},
        {"em space first", "<4142>", "<014142>", false},
        {"em space last", "<4142>", "<414201>", false},
        {"inner space", "<4142>", "<412042>", false},
        {"both blank", "<2020>", "<09>", true},
    };
    for (const Case& test : cases) {
        const fzdoctest::TempDir dir;
        const int form = FirstExtra(2);
        // The extras are the two header forms, the font and its ToUnicode map, in this order, so
        // the font is two after the first form and the map follows it.
        const int font = form + 2;
        // Closes the text with Tj and ET after whatever is passed in. That lets one case end the
        // first text object itself and open a second, leaving its last string for this Tj.
        auto header = [&](const std::string& text) {
            return Form("BT /F 10 Tf 0 0 Td " + text + " Tj ET",
                        "/PieceInfo << /ADBE_CompoundType << /Private /Header >> >> /Resources << /Font << /F " +
                            Ref(font) + " >> >>");
        };
        // The page marks the drawing as a header artifact, and the form names itself a header in
        // its PieceInfo; the forms built this way are expected as type 3.
        const std::string mark = "/Artifact << /Type /Pagination /Subtype /Header >> BDC /X Do EMC";
        std::unique_ptr<PdfDocument> doc = Build(
            dir, {{mark, "<< /XObject << /X " + Ref(form) + " >> >>"}, {mark, "<< /XObject << /X " + Ref(form + 1) + " >> >>"}},
            {header(test.first), header(test.second),
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode " + Ref(font + 1) + " >>",
             Stream("", cmap)});
        ASSERT_TRUE(doc) << test.what;
        const std::vector<PdfXObjCategory> list = ClassifyAll(*doc);
        ASSERT_EQ(list.size(), test.merge ? 1u : 2u) << test.what;
        EXPECT_EQ(list[0].type, 3) << test.what;
        const std::vector<int32_t> ab = {0x41, 0x42};
        // The case of two blank headers is left out, as its text trims to nothing. In the others
        // the first header is already bare, so its code points must be exactly A and B.
        if (test.first == "<4142>")
            EXPECT_EQ(list[0].items[0].textCodePoints, ab) << test.what;
    }
}

TEST(PdfXObjectClassifierTest, ListsStayBoundedOnAPageOfManyImages)
{
    const fzdoctest::TempDir dir;
    // Every placement names another image: far more than a list keeps.
    const size_t images = PdfXObjectClassifier::kMaxCategories + 50;
    const int first = FirstExtra(1);
    std::string content;
    std::string names;
    std::vector<std::string> objects;
    for (size_t i = 0; i < images; ++i) {
        content += "/I" + std::to_string(i) + " Do ";
        names += "/I" + std::to_string(i) + " " + Ref(first + static_cast<int>(i)) + " ";
        // The index makes the bytes of each image unique, so none can merge within the page. The
        // width follows the length: number 12 gives "12x", 3 pixels wide and 1 high, so the data
        // always fills the image.
        const std::string bytes = std::to_string(i) + "x";
        objects.push_back(Gray(bytes, "", static_cast<int>(bytes.size()), 1));
    }
    std::unique_ptr<PdfDocument> doc = Build(dir, {{content, "<< /XObject << " + names + " >> >>"}}, objects);
    ASSERT_TRUE(doc);
    std::vector<PdfXObjCategory> list;
    // Running the same page three times into one list must neither fail nor push the list past its
    // limit, although 50 images find no room in it.
    for (int round = 0; round < 3; ++round)
        ASSERT_EQ(doc->ClassifyXObjects(0, list), 1);
    ASSERT_EQ(list.size(), PdfXObjectClassifier::kMaxCategories);
    // The first category gains one item in each of the three rounds, so a full list still takes
    // items into the categories it has.
    EXPECT_EQ(list[0].items.size(), 3u);
}
