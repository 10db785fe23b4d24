// The XObject family on the real engine: categories kept by the number of pages they recur on,
// page ids as indices, removal from one page seen by poppler, and thumbnails.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FacadeTestSupport.h"
#include "FolvaneBitmapApi.h"
#include "FolvaneEngine.h"

using namespace facadetest;

namespace {

// Ten pages; one 2x2 logo image (object 15) on pages 1, 2 and 5, another image (16) on page 3.
std::string LogoPdf()
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int i = 0; i < 10; ++i) {
        kids += std::to_string(3 + i) + " 0 R ";
        const bool logo = i == 0 || i == 1 || i == 4;
        const char* content = logo ? "13 0 R" : i == 2 ? "17 0 R" : "14 0 R";
        objects.push_back(std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents ") + content +
                          " /Resources << /XObject << /Logo 15 0 R /Other 16 0 R >> >> >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 10 >>";
    const std::string drawLogo = "q 40 0 0 40 10 250 cm /Logo Do Q";
    const std::string drawOther = "q 80 0 0 80 100 100 cm /Other Do Q";
    objects.push_back("<< /Length " + std::to_string(drawLogo.size()) + " >>\nstream\n" + drawLogo + "\nendstream");
    objects.push_back("<< /Length 0 >>\nstream\n\nendstream");
    const std::string logo = "FF000000FF000000FFFFFFFF>";
    const std::string other = "00000080808080808000FF00>";
    const std::string image = "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                              "/BitsPerComponent 8 /Filter /ASCIIHexDecode /Length ";
    objects.push_back(image + std::to_string(logo.size()) + " >>\nstream\n" + logo + "\nendstream");
    objects.push_back(image + std::to_string(other.size()) + " >>\nstream\n" + other + "\nendstream");
    objects.push_back("<< /Length " + std::to_string(drawOther.size()) + " >>\nstream\n" + drawOther + "\nendstream");
    return MakePdf(objects);
}

struct Seen {
    int type;
    std::vector<int32_t> objects; // object number of each item
    std::vector<int> itemPages;   // page index of each item
    std::vector<int> pages;

    bool operator==(const Seen& o) const
    {
        return type == o.type && objects == o.objects && itemPages == o.itemPages && pages == o.pages;
    }
};

std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    out << "{type " << s.type << " objects";
    for (int32_t n : s.objects)
        out << " " << n;
    out << " item pages";
    for (int p : s.itemPages)
        out << " " << p;
    out << " pages";
    for (int p : s.pages)
        out << " " << p;
    return out << "}";
}

// Categories in a stable order: by the first item's object number.
std::vector<Seen> Summary(const std::vector<PdfXObjectCategory>& categories)
{
    std::vector<Seen> seen;
    for (const PdfXObjectCategory& c : categories) {
        Seen s{c.type, {}, {}, c.pageIndexList};
        for (const PdfXObjectInfo& info : c.xobjectList) {
            s.objects.push_back(info.objectId.objNum);
            s.itemPages.push_back(info.pageIndex);
        }
        seen.push_back(s);
    }
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
        return (a.objects.empty() ? 0 : a.objects[0]) < (b.objects.empty() ? 0 : b.objects[0]);
    });
    return seen;
}

std::vector<int> Range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

} // namespace

TEST(FolvaneEngineXObjects, WithoutADocumentEverythingIsEmpty)
{
    FolvaneEngine engine(true);
    EXPECT_TRUE(engine.ClassifyXObjects(1).empty());
    EXPECT_TRUE(engine.ClassifyXObjects(0).empty());
    EXPECT_FALSE(engine.DeleteXObjects(0, {}));
    FOLVANE_OBJECT_ID_s id{8, 0};
    FOLVANE_DEVICE_SIZE_s size{100, 100};
    EXPECT_FALSE(engine.CreateXObjectThumbnail(0, &id, &size));
}

TEST(FolvaneEngineXObjects, ALogoOnThreePagesIsKeptFromThreePagesDown)
{
    TempDir dir;
    const std::string path = dir.File("logo.pdf");
    ASSERT_TRUE(WriteFile(path, LogoPdf()));
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(path.c_str(), ""), 0);
    ASSERT_EQ(engine.GetPageCount(), 10);

    const std::vector<Seen> logo = {{1, {15, 15, 15}, {0, 1, 4}, {0, 1, 4}}};
    EXPECT_EQ(Summary(engine.ClassifyXObjects(3)), logo);
    EXPECT_TRUE(engine.ClassifyXObjects(4).empty());
    // Zero and less mean three.
    EXPECT_EQ(Summary(engine.ClassifyXObjects(0)), logo);
    EXPECT_EQ(Summary(engine.ClassifyXObjects(-5)), logo);
    const std::vector<Seen> every = {logo[0], {1, {16}, {2}, {2}}};
    EXPECT_EQ(Summary(engine.ClassifyXObjects(1)), every);

    // Classifying changed nothing; an empty list removes nothing.
    EXPECT_FALSE(engine.IsDocDirty());
    EXPECT_FALSE(engine.DeleteXObjects(0, {}));

    // After CloseDoc nothing is classified.
    engine.CloseDoc();
    EXPECT_TRUE(engine.ClassifyXObjects(1).empty());
}

// A TeX slide deck: every page but the first places form 8 (only image 9) and form 16; pages 5
// and 6 also form 12 (only image 13); page 1 draws image 39, the same bytes as image 9, itself.
TEST(FolvaneEngineXObjects, TheSlidesRecurringFormsAndTheirRemovalFromOnePage)
{
    TempDir dir;
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(CorpusFile("tug2003-slides.pdf").c_str(), ""), 0);
    ASSERT_EQ(engine.GetPageCount(), 13);

    std::vector<int> eight(12, 8), sixteen(12, 16);
    const Seen form8{4, eight, Range(1, 12), Range(1, 12)};
    const Seen form16{0, sixteen, Range(1, 12), Range(1, 12)};
    EXPECT_EQ(Summary(engine.ClassifyXObjects(3)), (std::vector<Seen>{form8, form16}));
    // Image 39 stays apart from form 8: an image and a watermark-like form differ in type.
    const Seen form12{4, {12, 12}, {4, 5}, {4, 5}};
    const Seen image39{1, {39}, {0}, {0}};
    EXPECT_EQ(Summary(engine.ClassifyXObjects(1)), (std::vector<Seen>{form8, form12, form16, image39}));

    // The thumbnail of the form on page 3 fits the size asked for (its edges rounded outward).
    FOLVANE_OBJECT_ID_s id{8, 0};
    FOLVANE_DEVICE_SIZE_s size{100, 100};
    {
        BitmapHolder thumbnail = engine.CreateXObjectThumbnail(2, &id, &size);
        ASSERT_TRUE(thumbnail);
        const int w = FOLVANE_GetBitmapWidth(thumbnail.Get()), h = FOLVANE_GetBitmapHeight(thumbnail.Get());
        EXPECT_TRUE(std::max(w, h) >= 100 && std::max(w, h) <= 101 && std::min(w, h) > 0) << w << "x" << h;
    }
    FOLVANE_OBJECT_ID_s nothing{9999, 0};
    EXPECT_FALSE(engine.CreateXObjectThumbnail(2, &nothing, &size));

    // Removing form 8 from page 3 only: poppler sees no image there, and image 9 everywhere else.
    ASSERT_TRUE(engine.DeleteXObjects(2, {PdfXObjectInfo{id, 7}}));
    EXPECT_FALSE(engine.CanUndo());
    const std::string saved = dir.File("saved.pdf");
    ASSERT_EQ(engine.SaveAs(saved.c_str()), 0);
    EXPECT_TRUE(QpdfChecks(saved));
    std::string listed;
    ASSERT_EQ(RunProgram({"pdfimages", "-list", "-f", "3", "-l", "3", saved}, &listed), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << listed; // the two heading lines
    ASSERT_EQ(RunProgram({"pdfimages", "-list", saved}, &listed), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2 + 14) << listed;
    // Nothing the page draws now: a second removal fails.
    EXPECT_FALSE(engine.DeleteXObjects(2, {PdfXObjectInfo{id, 2}}));
}
