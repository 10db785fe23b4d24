/*
 * Edits the pages of a two-page document through the facade and checks that its cached page sizes
 * follow. The fixture writes and loads a new file for each test, so a test starts from 612x792 and
 * 300x400 whatever ran before. All and Span name the pages to edit, and Sizes turns the cache into
 * strings, so one comparison covers page count, order and dimensions. Within a test the edits
 * build on one another, so moving or removing one changes what the later lines must expect. The
 * last test saves the result and reads it back with other tools and new facades.
 */
#include <gtest/gtest.h>

#include "FacadeTestSupport.h"
#include "FolvaneEngine.h"

using namespace facadetest;

namespace {

FOLVANE_PAGE_RANGE_s All()
{
    FOLVANE_PAGE_RANGE_s range{};
    range.all = 1;
    return range;
}

// Both ends are included and counted from 0: Span(1, 2) names two pages, Span(0, 0) just the
// first.
FOLVANE_PAGE_RANGE_s Span(int from, int to)
{
    FOLVANE_PAGE_RANGE_s range{};
    range.from = from;
    range.to = to;
    return range;
}

// The cached sizes as "WxH" in page order.
std::vector<std::string> Sizes(const FolvaneEngine& engine)
{
    std::vector<std::string> sizes;
    for (int i = 0; i < engine.GetPageCount(); ++i) {
        const FOLVANE_SIZE_s s = engine.GetPageSize(i);
        // Adding a half before cutting off the fraction rounds to the nearest whole number, so
        // 611.98 reads as 612 and not 611.
        sizes.push_back(std::to_string(static_cast<int>(s.width + 0.5f)) + "x" +
                        std::to_string(static_cast<int>(s.height + 0.5f)));
    }
    return sizes;
}

using Sizes_t = std::vector<std::string>;

class FolvaneEnginePagesTest : public ::testing::Test {
protected:
    // A failed ASSERT in here keeps the test body from running, so the tests can rely on the
    // document being open with these two sizes.
    void SetUp() override
    {
        path = dir.File("two.pdf");
        ASSERT_TRUE(WriteFile(path, TwoPagePdf()));
        ASSERT_EQ(engine.LoadFile(path.c_str(), nullptr), 0);
        ASSERT_EQ(Sizes(engine), (Sizes_t{"612x792", "300x400"}));
    }

    // Members are destroyed in reverse order, so the engine lets go of its file before the
    // directory goes. Keep dir declared ahead of engine.
    TempDir dir;
    std::string path;
    FolvaneEngine engine{true};
};

TEST_F(FolvaneEnginePagesTest, StructureEditsRefreshTheCache)
{
    const FOLVANE_SIZE_s small{200, 100};
    // Two pages of the given size placed at index 1, between the two existing ones.
    EXPECT_TRUE(engine.AddPages(&small, 2, 1));
    EXPECT_EQ(Sizes(engine), (Sizes_t{"612x792", "200x100", "200x100", "300x400"}));

    // A failed edit leaves the cache alone.
    EXPECT_FALSE(engine.AddPages(&small, 0, 0));
    EXPECT_EQ(engine.GetPageCount(), 4);

    const FOLVANE_PAGE_RANGE_s middle = Span(1, 2);
    EXPECT_TRUE(engine.DeletePages(&middle));
    EXPECT_EQ(Sizes(engine), (Sizes_t{"612x792", "300x400"}));

    const FOLVANE_PAGE_RANGE_s all = All();
    EXPECT_TRUE(engine.SetPageRotateInRange(&all, FOLVANE_PAGE_ROTATE_90));
    EXPECT_EQ(Sizes(engine), (Sizes_t{"792x612", "400x300"}));
    // Rotation is reported in quarter turns, so 90 degrees reads as 1. The cached sizes are those
    // of the turned page, with width and height swapped.
    EXPECT_EQ(engine.GetPageRotate(0), 1);
    // Adds to the rotation already there: 90 + 90 = 180 degrees, which reads as 2 and brings width
    // and height back to their places.
    EXPECT_TRUE(engine.IncreasePageRotateInRange(&all, FOLVANE_PAGE_ROTATE_90));
    EXPECT_EQ(Sizes(engine), (Sizes_t{"612x792", "300x400"}));
    EXPECT_EQ(engine.GetPageRotate(1), 2);

    EXPECT_TRUE(engine.ReversePages(&all));
    EXPECT_EQ(Sizes(engine), (Sizes_t{"300x400", "612x792"}));
    const FOLVANE_PAGE_RANGE_s first = Span(0, 0);
    // The copy of page 0 goes to index 2, here the end of the document.
    EXPECT_TRUE(engine.ClonePages(&first, 2));
    EXPECT_EQ(Sizes(engine), (Sizes_t{"300x400", "612x792", "300x400"}));
    // Taking page 0 away from the front makes the 612x792 page the first one.
    EXPECT_TRUE(engine.MovePages(&first, 2));
    EXPECT_EQ(Sizes(engine), (Sizes_t{"612x792", "300x400", "300x400"}));

    const FOLVANE_SIZE_s a5{420, 595};
    EXPECT_TRUE(engine.SetPageSizeInRange(&first, &a5));
    EXPECT_EQ(Sizes(engine)[0], "420x595");

    // Structure edits leave nothing to undo: undo and redo find nothing and the cache holds.
    EXPECT_FALSE(engine.CanUndo());
    EXPECT_FALSE(engine.Undo());
    EXPECT_FALSE(engine.Redo());
    EXPECT_EQ(Sizes(engine), (Sizes_t{"420x595", "300x400", "300x400"}));
}

TEST_F(FolvaneEnginePagesTest, SplitRefreshesTheCache)
{
    const FOLVANE_PAGE_RANGE_s first = Span(0, 0);
    // A cut at y = 396 halves the 792 high page into two of 612x396, and the untouched second page
    // moves to index 2. Without a cut point the split is refused.
    const FOLVANE_POINT_s cut{0, 396};
    EXPECT_FALSE(engine.SplitPages(&first, 0, nullptr, 0, nullptr, 0));
    EXPECT_EQ(engine.GetPageCount(), 2);
    ASSERT_TRUE(engine.SplitPages(&first, 0, &cut, 1, nullptr, 0));
    EXPECT_EQ(Sizes(engine), (Sizes_t{"612x396", "612x396", "300x400"}));
}

TEST_F(FolvaneEnginePagesTest, SinglePageSizeEditsTouchOnlyThatPage)
{
    // Half of 612x792 in both directions; the cached size follows the crop rectangle.
    const FOLVANE_DEVICE_RECT_F_s half{0, 0, 306, 396};
    EXPECT_TRUE(engine.SetPageCropRect(0, &half));
    EXPECT_EQ(Sizes(engine), (Sizes_t{"306x396", "300x400"}));
    // Outside the media box: refused, nothing changes.
    const FOLVANE_DEVICE_RECT_F_s outside{1000, 1000, 1200, 1200};
    EXPECT_FALSE(engine.SetPageCropRect(1, &outside));
    EXPECT_EQ(Sizes(engine), (Sizes_t{"306x396", "300x400"}));

    FOLVANE_PAGE_SIZE_INFO_s before{};
    const FOLVANE_SIZE_s big{500, 600};
    // The previous size settings are stored in before, which SetPageSizeInfo then uses to put the
    // page back to 300x400.
    EXPECT_TRUE(engine.SetPageSize(1, &big, &before));
    EXPECT_EQ(Sizes(engine), (Sizes_t{"306x396", "500x600"}));
    EXPECT_TRUE(engine.SetPageSizeInfo(1, &before));
    EXPECT_EQ(Sizes(engine), (Sizes_t{"306x396", "300x400"}));
    // An index the engine has no page for changes no entry.
    EXPECT_FALSE(engine.SetPageSize(7, &big, nullptr));
    EXPECT_EQ(engine.GetPageCount(), 2);
}

TEST_F(FolvaneEnginePagesTest, PageStateForwarding)
{
    FOLVANE_OBJECT_ID_s id{};
    ASSERT_TRUE(engine.GetPageId(1, &id));
    EXPECT_EQ(id.objNum, 4);
    EXPECT_EQ(engine.GetPageIndex(&id), 1);
    const FOLVANE_OBJECT_ID_s none{99, 0};
    EXPECT_EQ(engine.GetPageIndex(&none), -1);
    EXPECT_FALSE(engine.GetPageId(5, &id));

    // Opening a document loads no page yet. Rendering loads it, and does so without marking it
    // dirty.
    EXPECT_FALSE(engine.IsPageLoaded(0));
    BitmapHolder bitmap = engine.RenderPageBitmap(0, FOLVANE_BITMAP_RGBA, 0.5f, 0, nullptr, 0, nullptr);
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(engine.IsPageLoaded(0));
    EXPECT_FALSE(engine.IsPageDirty(0));
    engine.ClosePage(0, true);
    EXPECT_FALSE(engine.IsPageLoaded(0));

    FOLVANE_DEVICE_RECT_F_s content{};
    // Works on a page that has just been closed. The rectangle spans y 100 to 400 from the foot of
    // the page, which becomes 392 to 692 from the top.
    EXPECT_TRUE(engine.GetPageContentRect(0, &content));
    // The blue rectangle of the first page, in device space (y down).
    EXPECT_NEAR(content.x0, 100, 1);
    EXPECT_NEAR(content.y0, 792 - 400, 1);
    EXPECT_NEAR(content.x1, 300, 1);
    EXPECT_NEAR(content.y1, 792 - 100, 1);

    engine.ShowComments(false);
    EXPECT_FALSE(engine.IsCommentsVisible());
    engine.ShowComments(true);
    EXPECT_TRUE(engine.IsCommentsVisible());
}

TEST_F(FolvaneEnginePagesTest, SaveRefreshesAndTheFileReopens)
{
    const FOLVANE_SIZE_s small{200, 100};
    // Index 2 is just past the last page, so the new page is appended.
    ASSERT_TRUE(engine.AddPages(&small, 1, 2));
    const std::string saved = dir.File("saved.pdf");
    ASSERT_EQ(engine.SaveAs(saved.c_str()), 0);
    EXPECT_EQ(engine.GetPageCount(), 3);
    EXPECT_EQ(engine.GetDocInformation(0), "Facade Title");
    // The facade still holds the file it opened.
    EXPECT_EQ(engine.GetFilePath(), path);

    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    EXPECT_EQ(fzdoctest::PopplerPageWidths(saved), (std::vector<int>{612, 300, 200}));

    FolvaneEngine reopened(false);
    ASSERT_EQ(reopened.LoadFile(saved.c_str(), nullptr), 0);
    EXPECT_EQ(Sizes(reopened), (Sizes_t{"612x792", "300x400", "200x100"}));
    EXPECT_EQ(reopened.GetDocInformation(1), "An Author");

    const std::string locked = dir.File("locked.pdf");
    ASSERT_EQ(engine.SaveWithEncrypt(locked.c_str(), FOLVANE_ENCRYPT_AES_256, -4, "owner", "user"), 0);
    std::string output;
    EXPECT_EQ(RunProgram({"qpdf", "--check", "--password=user", locked}, &output), 0) << output;
    FolvaneEngine encrypted(true);
    // The empty password is turned down with 100. The refused attempt leaves no document behind,
    // so the same facade can try again with the right password.
    EXPECT_EQ(encrypted.LoadFile(locked.c_str(), ""), 100);
    EXPECT_EQ(encrypted.LoadFile(locked.c_str(), "user"), 0);
    EXPECT_EQ(encrypted.GetPageCount(), 3);
}

} // namespace
