// XObject categories through the exported functions: a TeX slide deck whose pages share a logo
// form, removal of a form's placements checked by independent readers, images that merge by
// their bytes and masks, decorated pages, and the edges of every exported function.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "api/FolvaneBackgroundApi.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneHeaderFooterApi.h"
#include "api/FolvaneHeaderFooterSettingsApi.h"
#include "api/FolvaneWatermarkApi.h"
#include "api/FolvaneWatermarkSettingsApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "resources/PdfFontService.h"
#include "api/FolvaneUndoApi.h"
#include "api/FolvaneXObjectApi.h"
#include "content/PdfPageObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "undo/PdfUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

namespace {

// The three closers let unique_ptr own the C handles, so a failed ASSERT that returns early from a
// test still releases them. unique_ptr doesn't call its deleter for a null handle, so an empty
// Doc, List or Bitmap destroys nothing.
struct DocCloser {
    void operator()(folvane_document d) const { FOLVANE_CloseDoc(d); }
};
using Doc = std::unique_ptr<folvane_document_s, DocCloser>;
struct ListCloser {
    void operator()(folvane_xobj_categories l) const { FOLVANE_DestroyXObjCategories(l); }
};
using List = std::unique_ptr<folvane_xobj_categories_s, ListCloser>;
struct BitmapCloser {
    void operator()(folvane_bitmap b) const { FOLVANE_DestroyBitmap(b); }
};
using Bitmap = std::unique_ptr<folvane_bitmap_s, BitmapCloser>;

// Every test gets its document here, so the page list is set up before a test counts pages or
// names one by index.
Doc Open(const std::string& path)
{
    folvane_document d = FOLVANE_LoadDocument(path.c_str());
    FOLVANE_InitPageList(d);
    return Doc(d);
}

// One category as a caller reads it back, with page indices from 1.
struct Category {
    int type = -1;
    std::vector<int> objects; // object numbers of the items
    std::vector<int> itemTypes;
    std::set<int> pages;
    // All four members must match. The objects and their types are compared in column order, while
    // pages is a set, so the order in which page ids are returned does not matter here.
    bool operator==(const Category& o) const
    {
        return type == o.type && objects == o.objects && itemTypes == o.itemTypes && pages == o.pages;
    }
};

// googletest finds this operator through the argument's namespace and uses it to print a Category
// when a comparison fails, also inside a vector.
std::ostream& operator<<(std::ostream& out, const Category& c)
{
    out << "{type " << c.type << " objects";
    for (int n : c.objects)
        out << " " << n;
    out << " pages";
    for (int p : c.pages)
        out << " " << p;
    return out << "}";
}

// Every page classified in order; only the categories on at least minPages pages.
std::vector<Category> Classify(folvane_document doc, int minPages)
{
    List list(FOLVANE_CreateXObjCategories());
    const int count = FOLVANE_GetPageCount(doc);
    std::map<int, int> indexOfPage;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(FOLVANE_ClassifyXObjects(doc, i, list.get()), 1) << i;
        // The handle is the engine document itself behind an opaque type. The low 32 bits of a
        // page id are kept as the key because the exported list names pages by object number
        // alone.
        indexOfPage[reinterpret_cast<folvane::PdfDocument*>(doc)->GetPageId(i) & 0xffffffffu] = i + 1;
    }
    std::vector<Category> result;
    for (int c = 0; c < FOLVANE_GetXObjCategoryCount(list.get()); ++c) {
        Category category;
        category.type = FOLVANE_GetXObjCategoryXObjType(list.get(), c);
        // Each category is a row and its items are the columns. A form drawn on twelve pages comes
        // back as twelve columns with the same object number, which is why the tests expect
        // Repeat(16, 12) and not a single 16.
        for (int column = 0; column < FOLVANE_GetXObjCategoryXObjCount(list.get(), c); ++column) {
            FOLVANE_XOBJECT_INFO_s info = {};
            EXPECT_EQ(FOLVANE_GetXObjCategoryXObjInfo(list.get(), c, column, &info), 1);
            category.objects.push_back(info.objectId.objNum);
            category.itemTypes.push_back(info.type);
        }
        const int n = FOLVANE_GetXObjCategoryXObjPageIdCount(list.get(), c);
        std::vector<FOLVANE_OBJECT_ID_s> ids(static_cast<size_t>(n));
        EXPECT_EQ(FOLVANE_GetXObjCategoryXObjPageIdList(list.get(), c, ids.data(), static_cast<unsigned>(n)), n);
        // An object number that belongs to no page would look up as 0, since the map inserts a
        // zero for an unknown key. Real pages count from 1, so a stray id shows up as page 0 and
        // breaks the comparison.
        for (const FOLVANE_OBJECT_ID_s& id : ids)
            category.pages.insert(indexOfPage[id.objNum]);
        // The filter uses the number of page ids. With minPages 3 in the slide deck, image 39 on
        // one page and form 12 on two pages drop out and two categories are left.
        if (n >= minPages)
            result.push_back(category);
    }
    return result;
}

std::vector<int> Repeat(int value, int times)
{
    return std::vector<int>(static_cast<size_t>(times), value);
}

std::set<int> Pages(int from, int to)
{
    std::set<int> pages;
    for (int p = from; p <= to; ++p)
        pages.insert(p);
    return pages;
}

// pdfimages -list rows of the pages from..to: (page, object number) each.
std::vector<std::pair<int, int>> ListedImages(const std::string& path, int from, int to)
{
    const fzdoctest::RunResult r = fzdoctest::Run(
        {"pdfimages", "-list", "-f", std::to_string(from), "-l", std::to_string(to), path});
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<std::pair<int, int>> rows;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string w;
        while (fields >> w)
            f.push_back(w);
        // The heading row has enough fields but holds the word type in the third one, and the
        // dashed rule is a single field, so both are skipped. Field 0 is the page and field 10 the
        // object number; asking for more than 11 fields keeps f[10] in range.
        if (f.size() > 11 && f[2] != "type" && std::isdigit(static_cast<unsigned char>(f[0][0])))
            rows.emplace_back(std::stoi(f[0]), std::stoi(f[10]));
    }
    return rows;
}

} // namespace

TEST(FolvaneXObjectApiTest, SlideDeckGroupsItsRecurringForms)
{
    Doc doc = Open(fzdoctest::CorpusFile("tug2003-slides.pdf"));
    ASSERT_EQ(FOLVANE_GetPageCount(doc.get()), 13);
    // Form 8 draws only image 9: a watermark by shape. Form 16 is an ordinary form.
    const std::vector<Category> recurring = Classify(doc.get(), 3);
    ASSERT_EQ(recurring.size(), 2u);
    EXPECT_EQ(recurring[0], (Category{0, Repeat(16, 12), Repeat(0, 12), Pages(2, 13)}));
    EXPECT_EQ(recurring[1], (Category{4, Repeat(8, 12), Repeat(4, 12), Pages(2, 13)}));

    // Image 39 on page 1 has image 9's bytes, but an image is never a form's category.
    const std::vector<Category> all = Classify(doc.get(), 1);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], (Category{1, {39}, {1}, {1}}));
    EXPECT_EQ(all[1], recurring[0]);
    EXPECT_EQ(all[2], recurring[1]);
    // Form 12 has one item for each of its two pages, so the object number appears twice in a
    // single category.
    EXPECT_EQ(all[3], (Category{4, {12, 12}, {4, 4}, {5, 6}}));

    // Loaded pages, their forms read already, give the same.
    for (int i = 0; i < 13; ++i)
        ASSERT_TRUE(reinterpret_cast<folvane::PdfDocument*>(doc.get())->LoadPage(i));
    EXPECT_EQ(Classify(doc.get(), 1), all);
}

TEST(FolvaneXObjectApiTest, RemovedLogoStaysGoneFromTheSavedFile)
{
    const fzdoctest::TempDir dir;
    const std::string source = fzdoctest::CorpusFile("tug2003-slides.pdf");
    const std::vector<std::pair<int, int>> before = ListedImages(source, 1, 13);
    // Deletion has to work both when the page is already in memory and when it is not, so the
    // whole sequence runs twice, each time on a newly opened document.
    for (bool loaded : {false, true}) {
        Doc doc = Open(source);
        folvane::PdfDocument* engine = reinterpret_cast<folvane::PdfDocument*>(doc.get());
        if (loaded)
            ASSERT_TRUE(engine->LoadPage(2));
        // Pages 2 and 3 share their content streams: only page 3 may change.
        const FOLVANE_OBJECT_ID_s form8 = {8, 0};
        // Page arguments count from 0, so index 2 is page 3, while pdfimages and the Category sets
        // count from 1.
        ASSERT_EQ(FOLVANE_DeleteXObjects(doc.get(), 2, &form8, 1), 1);
        if (loaded) {
            // A page already loaded must drop its own objects too, not just the stored content.
            // Form 16 on the same page shows that only the requested form went.
            EXPECT_EQ(engine->GetLoadedPage(2)->FindXObjectById(8), nullptr);
            EXPECT_NE(engine->GetLoadedPage(2)->FindXObjectById(16), nullptr);
        }
        const std::string saved = dir.File(loaded ? "removed-loaded.pdf" : "removed.pdf");
        // Saving reports success as 0, unlike the delete and classify calls, which return 1.
        ASSERT_EQ(FOLVANE_SaveDoc(doc.get(), saved.c_str()), 0);
        EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
        EXPECT_TRUE(ListedImages(saved, 3, 3).empty());
        std::vector<std::pair<int, int>> others;
        for (const auto& row : before) {
            if (row.first != 3)
                others.push_back(row);
        }
        // The whole document is listed again and compared by page and object number. If the edit
        // had gone into the streams shared with page 2, the rows of page 2 would be missing as
        // well.
        std::vector<std::pair<int, int>> after = ListedImages(saved, 1, 13);
        EXPECT_EQ(after, others);

        // Reopened, page 3 shows neither the form nor its image; the XObject itself stays.
        Doc reopened = Open(saved);
        const std::vector<Category> all = Classify(reopened.get(), 1);
        // Indices 1 and 2 are read below, so at least three categories must exist first. They are
        // form 16, still on all its pages, and form 8, now without page 3.
        ASSERT_GE(all.size(), 3u);
        EXPECT_EQ(all[1].pages, Pages(2, 13));
        EXPECT_EQ(all[2].type, 4);
        EXPECT_EQ(all[2].pages, (std::set<int>{2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    }
}

TEST(FolvaneXObjectApiTest, ExportedEdges)
{
    Doc doc = Open(fzdoctest::CorpusFile("tug2003-slides.pdf"));
    List list(FOLVANE_CreateXObjCategories());
    // Four pages give three categories: image 39 from page 1, then form 16 and form 8 from pages 2
    // to 4. Index 3 and column 3 are therefore the first values past the end in the table below.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(FOLVANE_ClassifyXObjects(doc.get(), i, list.get()), 1);
    // Category 1 is form 16 on pages 2 to 4.
    ASSERT_EQ(FOLVANE_GetXObjCategoryXObjPageIdCount(list.get(), 1), 3);
    // Negative marks show which fields a call writes, as no real object or generation number is
    // negative.
    FOLVANE_OBJECT_ID_s ids[3] = {{-1, -7}, {-1, -7}, {-1, -7}};
    // Room for two ids when three are needed: the call returns the needed count and leaves the
    // buffer alone instead of filling part of it. A caller can ask for the size first, also with a
    // null buffer, and then call again.
    EXPECT_EQ(FOLVANE_GetXObjCategoryXObjPageIdList(list.get(), 1, ids, 2), 3);
    EXPECT_EQ(ids[0].objNum, -1);
    EXPECT_EQ(FOLVANE_GetXObjCategoryXObjPageIdList(list.get(), 1, nullptr, 3), 3);
    EXPECT_EQ(FOLVANE_GetXObjCategoryXObjPageIdList(list.get(), 1, ids, 3), 3);
    // The page ids come back in strictly ascending order of object number, so no page is repeated.
    EXPECT_LT(ids[0].objNum, ids[1].objNum);
    EXPECT_LT(ids[1].objNum, ids[2].objNum);
    // Only the numbers are written.
    EXPECT_EQ(ids[0].genNum, -7);
    EXPECT_EQ(ids[2].genNum, -7);

    // The output pointer is optional: with null the call still reports whether the item exists.
    EXPECT_EQ(FOLVANE_GetXObjCategoryXObjInfo(list.get(), 1, 0, nullptr), 1);
    struct Bad {
        const char* what;
        folvane_xobj_categories list;
        int index;
        int column;
    };
    for (const Bad& bad : {Bad{"null list", nullptr, 0, 0}, Bad{"index below", list.get(), -1, 0},
                           Bad{"index past", list.get(), 3, 0}, Bad{"column below", list.get(), 1, -1},
                           Bad{"column past", list.get(), 1, 3}}) {
        // Filled with fives so that a rejected call can be seen to leave the caller's type as it
        // was.
        FOLVANE_XOBJECT_INFO_s info = {{5, 5}, {5, 5}, 5};
        EXPECT_EQ(FOLVANE_GetXObjCategoryXObjInfo(bad.list, bad.index, bad.column, &info), 0) << bad.what;
        EXPECT_EQ(info.type, 5) << bad.what;
        // These four calls take no column, so they can only fail for the rows whose list or index
        // is bad. The type call answers 0 on failure, which is also the type of form 16's
        // category, so a caller cannot tell the two apart by that value.
        if (bad.column == 0) {
            EXPECT_EQ(FOLVANE_GetXObjCategoryXObjType(bad.list, bad.index), 0) << bad.what;
            EXPECT_EQ(FOLVANE_GetXObjCategoryXObjCount(bad.list, bad.index), 0) << bad.what;
            EXPECT_EQ(FOLVANE_GetXObjCategoryXObjPageIdCount(bad.list, bad.index), 0) << bad.what;
            EXPECT_EQ(FOLVANE_GetXObjCategoryXObjPageIdList(bad.list, bad.index, ids, 3), 0) << bad.what;
        }
    }
    EXPECT_EQ(FOLVANE_GetXObjCategoryCount(nullptr), 0);
    FOLVANE_DestroyXObjCategories(nullptr);
    EXPECT_EQ(FOLVANE_ClassifyXObjects(nullptr, 0, list.get()), 0);
    EXPECT_EQ(FOLVANE_ClassifyXObjects(doc.get(), 0, nullptr), 0);
    EXPECT_EQ(FOLVANE_ClassifyXObjects(doc.get(), 13, list.get()), 0);
    EXPECT_EQ(FOLVANE_ClassifyXObjects(doc.get(), -1, list.get()), 0);
    // None of the rejected calls added a category or removed one.
    EXPECT_EQ(FOLVANE_GetXObjCategoryCount(list.get()), 3);
}

TEST(FolvaneXObjectApiTest, DeleteDropsRepeatsAndKeepsTheHistoryOnFailure)
{
    Doc doc = Open(fzdoctest::CorpusFile("tug2003-slides.pdf"));
    folvane::PdfUndoRedoManager* undo = reinterpret_cast<folvane::PdfDocument*>(doc.get())->GetUndoRedoManager();
    // A command that does nothing. It only puts an entry in the history, so CanUndo tells whether
    // a delete cleared it.
    struct Step : folvane::PdfUndoRedoCmd {
        int Undo() override { return 1; }
        int Redo() override { return 1; }
    };
    undo->Push(new Step());
    // Nothing on page 5 draws these: no change, the history stays.
    const FOLVANE_OBJECT_ID_s none[] = {{39, 0}, {9, 0}, {0, 0}, {-3, 0}};
    EXPECT_EQ(FOLVANE_DeleteXObjects(doc.get(), 4, none, 4), 0);
    EXPECT_TRUE(undo->CanUndo());
    EXPECT_EQ(FOLVANE_DeleteXObjects(nullptr, 4, none, 4), 0);
    EXPECT_EQ(FOLVANE_DeleteXObjects(doc.get(), 4, nullptr, 4), 0);
    EXPECT_EQ(FOLVANE_DeleteXObjects(doc.get(), 4, none, 0), 0);
    EXPECT_EQ(FOLVANE_DeleteXObjects(doc.get(), 13, none, 4), 0);
    EXPECT_TRUE(undo->CanUndo());

    // Form 12 twice, once with another generation: both placements go in one call.
    const FOLVANE_OBJECT_ID_s twice[] = {{12, 0}, {12, 3}};
    // The generation number plays no part in the match, and the result is 1 although two ids are
    // passed, so it is not a count of ids.
    EXPECT_EQ(FOLVANE_DeleteXObjects(doc.get(), 4, twice, 2), 1);
    // A delete that changes the page clears the undo history, whereas the failed calls above left
    // it in place.
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_EQ(FOLVANE_DeleteXObjects(doc.get(), 4, twice, 2), 0);
    const std::vector<Category> all = Classify(doc.get(), 1);
    ASSERT_EQ(all.size(), 4u);
    // The category remains because page 6 still draws form 12; only page 5 has left it.
    EXPECT_EQ(all[3].pages, (std::set<int>{6}));
}

TEST(FolvaneXObjectApiTest, ThumbnailFitsTheSmallerScale)
{
    const fzdoctest::TempDir dir;
    // An image stretched over 200 x 50 points of an unrotated page: its device box at zoom 1.
    const std::string content = "q 200 0 0 50 0 0 cm /Im0 Do Q q 200 0 0 0 0 100 cm /Im1 Do Q";
    std::string red;
    // The zero bytes are appended as single characters, because a string built from a literal
    // would stop at the first of them. Four pixels of three bytes make the 12 of /Length.
    for (int i = 0; i < 4; ++i)
        red += std::string("\xff") + '\0' + '\0';
    const std::string image = "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                              "/BitsPerComponent 8 /Length 12 >>\nstream\n" + red + "\nendstream";
    const std::string path = dir.File("thumb.pdf");
    fzdoctest::WriteFile(path, fzdoctest::MakePdf({
                                   "<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R "
                                   "/Resources << /XObject << /Im0 5 0 R /Im1 6 0 R >> >> >>",
                                   "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                                       "\nendstream",
                                   image,
                                   image,
                               }));
    Doc doc = Open(path);
    const FOLVANE_OBJECT_ID_s id = {5, 0};
    const FOLVANE_DEVICE_SIZE_s size = {100, 100};
    Bitmap bitmap(FOLVANE_CreateXObjectThumbnail(doc.get(), 0, &id, &size));
    ASSERT_TRUE(bitmap);
    // The scale is the smaller of 100/200 and 100/50, that is 0.5, so 200 x 50 becomes 100 x 25
    // and the proportions are kept. The bitmap has the fitted size, not the requested 100 x 100.
    EXPECT_EQ(FOLVANE_GetBitmapWidth(bitmap.get()), 100);
    EXPECT_EQ(FOLVANE_GetBitmapHeight(bitmap.get()), 25);
    EXPECT_EQ(FOLVANE_GetBitmapFormat(bitmap.get()), FOLVANE_BITMAP_RGBA);
    // Row 12 of 25 and column 50 of 100, at four bytes a pixel, is the middle of the thumbnail,
    // away from any softened edge.
    const unsigned char* pixel = static_cast<const unsigned char*>(FOLVANE_GetBitmapData(bitmap.get())) +
                                 12 * FOLVANE_GetBitmapStride(bitmap.get()) + 4 * 50;
    EXPECT_GT(pixel[0], 200);
    EXPECT_LT(pixel[1], 50);
    EXPECT_EQ(pixel[3], 255);

    // Fitted to this box the image would be 2^30 by 2^28 pixels, far more than can be allocated,
    // and the call must return null for it.
    const FOLVANE_DEVICE_SIZE_s huge = {1 << 30, 1 << 30};
    const FOLVANE_DEVICE_SIZE_s flat = {100, 0};
    // Object 4 exists but is the page's content stream, not an XObject the page draws.
    const FOLVANE_OBJECT_ID_s missing = {4, 0};
    const FOLVANE_OBJECT_ID_s zeroHeight = {6, 0};
    // Each call below changes one argument of the successful one. The Bitmap wrapper frees the
    // result should a call return one after all.
    EXPECT_FALSE(Bitmap(FOLVANE_CreateXObjectThumbnail(doc.get(), 0, &zeroHeight, &size)));
    EXPECT_FALSE(Bitmap(FOLVANE_CreateXObjectThumbnail(doc.get(), 0, &id, &huge)));
    EXPECT_FALSE(Bitmap(FOLVANE_CreateXObjectThumbnail(doc.get(), 0, &id, &flat)));
    EXPECT_FALSE(Bitmap(FOLVANE_CreateXObjectThumbnail(doc.get(), 0, &missing, &size)));
    EXPECT_FALSE(Bitmap(FOLVANE_CreateXObjectThumbnail(doc.get(), 1, &id, &size)));
    EXPECT_FALSE(Bitmap(FOLVANE_CreateXObjectThumbnail(nullptr, 0, &id, &size)));
    EXPECT_FALSE(Bitmap(FOLVANE_CreateXObjectThumbnail(doc.get(), 0, nullptr, &size)));
    EXPECT_FALSE(Bitmap(FOLVANE_CreateXObjectThumbnail(doc.get(), 0, &id, nullptr)));
}

TEST(FolvaneXObjectApiTest, DecoratedPagesGiveTheirTypes)
{
    // Decoration text is drawn in faces of the machine, which the started font service finds.
    folvane::PdfFontService::Instance().Initialize({});
    const fzdoctest::TempDir dir;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
    for (int i = 0; i < 3; ++i)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 6 0 R /Resources << >> >>");
    // All three pages use this one stream, object 6. It paints a plain square directly, without an
    // XObject, so the page's own content adds no category to the result.
    objects.push_back("<< /Length 26 >>\nstream\n0 0 1 rg 500 20 20 20 re f\nendstream");
    const std::string path = dir.File("decorated.pdf");
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    Doc doc = Open(path);

    // The three info structs start zeroed, so whatever is not set below is 0 and the copied font
    // names are followed by zeros.
    FOLVANE_BACKGROUND_INFO_s background = {};
    background.red = 1.0f;
    background.opacity = 1.0f;
    background.relativeScale = 1.0f;
    background.vertAlign = background.horizAlign = 1;
    background.unit = 3;
    background.pageStart = background.pageEnd = -1;
    background.evenPages = background.oddPages = 1;
    FOLVANE_HEADER_FOOTER_INFO_s header = {};
    std::strcpy(header.textStyle.fontName, "Helvetica");
    header.textStyle.fontSize = 12;
    header.margins[0] = header.margins[1] = header.margins[2] = header.margins[3] = 36;
    header.pageStart = header.pageEnd = -1;
    header.evenPages = header.oddPages = 1;
    header.localeId = 2;
    FOLVANE_WATERMARK_INFO_s watermark = {};
    std::strcpy(watermark.textStyle.fontName, "Helvetica");
    watermark.textStyle.fontSize = 24;
    watermark.opacity = 1.0f;
    watermark.lines = 1;
    watermark.onTop = 1;
    watermark.vertAlign = watermark.horizAlign = 1;
    watermark.unit = 3;
    watermark.pageStart = watermark.pageEnd = -1;
    watermark.evenPages = watermark.oddPages = 1;
    folvane_background_settings b = FOLVANE_CreateBackgroundSettings(&background);
    folvane_header_footer_settings h = FOLVANE_CreateHeaderFooterSettings(&header);
    folvane_watermark_settings w = FOLVANE_CreateWatermarkSettings(&watermark);
    // The text is not part of the info structs. It is set on the created settings and must be
    // there before they are applied to a page.
    ASSERT_EQ(FOLVANE_SetHeaderFooterSettingsText(h, 0, "Draft"), 1);
    ASSERT_EQ(FOLVANE_SetWatermarkSettingsText(w, "Copy"), 1);
    // Each decoration goes on all three pages, which is what the minimum of 3 pages asks for in
    // the classification below.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(FOLVANE_AddBackground(doc.get(), i, b, 0), 1);
        ASSERT_EQ(FOLVANE_AddHeaderFooter(doc.get(), i, h, 0), 1);
        ASSERT_EQ(FOLVANE_AddWatermark(doc.get(), i, w, 0), 1);
    }
    // The settings are released before the pages are classified, so the types have to come from
    // the document alone.
    FOLVANE_DestroyBackgroundSettings(b);
    FOLVANE_DestroyHeaderFooterSettings(h);
    FOLVANE_DestroyWatermarkSettings(w);

    // Loaded pages and pages read for the call alike.
    for (bool loaded : {false, true}) {
        if (loaded)
            reinterpret_cast<folvane::PdfDocument*>(doc.get())->LoadPage(1);
        std::set<int> types;
        for (const Category& c : Classify(doc.get(), 3))
            types.insert(c.type);
        // The set must match exactly: a decoration taken for an ordinary form would bring in type
        // 0, and one missing from a single page would fall below the minimum and lose its type.
        EXPECT_EQ(types, (std::set<int>{2, 3, 4})) << loaded;
    }
}
