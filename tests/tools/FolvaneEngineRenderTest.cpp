/*
 * Renders PDF pages through the facade and compares the bitmaps with those from the engine's own
 * render call, then uses one facade from two threads at once. The first test opens the same file
 * twice, through FolvaneEngine and through EngineDoc, and turns both results into Pixels so that
 * size, format and bytes can be compared. The second test shares a single FolvaneEngine between a
 * rendering and an editing thread; these are tied together by a stop flag and counters, and the
 * checks run once both have been joined.
 */
#include <atomic>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "FacadeTestSupport.h"
#include "FolvaneEngine.h"

using namespace facadetest;

namespace {

struct Pixels {
    int width = 0;
    int height = 0;
    int format = 0;
    std::string bytes;
};

// Copies the bytes out, so the result outlives the bitmap. A null bitmap gives an all-zero Pixels,
// and two of those compare equal, so a caller must also check that something was rendered.
Pixels PixelsOf(folvane_bitmap bitmap)
{
    Pixels p;
    if (!bitmap)
        return p;
    p.width = FOLVANE_GetBitmapWidth(bitmap);
    p.height = FOLVANE_GetBitmapHeight(bitmap);
    p.format = FOLVANE_GetBitmapFormat(bitmap);
    const void* data = FOLVANE_GetBitmapData(bitmap);
    const int size = FOLVANE_GetBitmapDataSize(bitmap);
    if (data && size > 0)
        p.bytes.assign(static_cast<const char*>(data), static_cast<size_t>(size));
    return p;
}

// The same file opened straight through the engine interface, to compare with.
class EngineDoc {
public:
    explicit EngineDoc(const std::string& path)
    {
        // The status is not kept: the test tells a failed open by a null Get().
        int32_t status = 1;
        m_doc = FOLVANE_LoadFile(path.c_str(), nullptr, &status);
    }
    ~EngineDoc() { FOLVANE_CloseDoc(m_doc); }
    // A copy would close the same document a second time.
    EngineDoc(const EngineDoc&) = delete;
    EngineDoc& operator=(const EngineDoc&) = delete;
    folvane_document Get() const { return m_doc; }

private:
    folvane_document m_doc = nullptr;
};

TEST(FolvaneEngineRender, MatchesTheEngineCallForEveryAngle)
{
    const std::string path = CorpusFile("annotated.pdf");
    EngineDoc direct(path);
    ASSERT_TRUE(direct.Get());
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(path.c_str(), nullptr), 0);

    struct Case {
        int degrees;
        FOLVANE_PAGE_ROTATE code;
    };
    // Whole turns drop out: 450 - 360 = 90 and -450 + 720 = 270. An angle that is no multiple of
    // 90, such as 45, renders upright.
    const Case cases[] = {{0, FOLVANE_PAGE_ROTATE_NONE},  {90, FOLVANE_PAGE_ROTATE_90},
                          {-90, FOLVANE_PAGE_ROTATE_270}, {450, FOLVANE_PAGE_ROTATE_90},
                          {360, FOLVANE_PAGE_ROTATE_NONE}, {45, FOLVANE_PAGE_ROTATE_NONE},
                          {-450, FOLVANE_PAGE_ROTATE_270}, {-180, FOLVANE_PAGE_ROTATE_180},
                          {270, FOLVANE_PAGE_ROTATE_270}};
    const FOLVANE_DEVICE_RECT_F_s clip{50, 60, 350, 260};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // A null area stands for the whole page, so each angle is checked with and without a clip.
        for (const FOLVANE_DEVICE_RECT_F_s* area : {static_cast<const FOLVANE_DEVICE_RECT_F_s*>(nullptr), &clip}) {
            BitmapHolder ours = engine.RenderPageBitmap(0, FOLVANE_BITMAP_BGRA, 0.4f, c.degrees, area, 0, nullptr);
            folvane_bitmap theirs =
                FOLVANE_RenderPageBitmap(direct.Get(), 0, FOLVANE_BITMAP_BGRA, 0.4f, c.code, area, 0, nullptr);
            const Pixels a = PixelsOf(ours.Get());
            const Pixels b = PixelsOf(theirs);
            // Destroyed before the first ASSERT, which leaves the test at once and would leak this
            // raw handle.
            FOLVANE_DestroyBitmap(theirs);
            // Without this check two failed renders would pass as equal.
            ASSERT_GT(a.width, 0);
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.height, b.height);
            EXPECT_EQ(a.format, 5);
            // Compared inside EXPECT_TRUE so that a mismatch does not print both bitmaps in full.
            EXPECT_TRUE(a.bytes == b.bytes);
        }
    }
    // A quarter turn swaps the sides of the whole-page bitmap.
    BitmapHolder upright = engine.RenderPageBitmap(0, FOLVANE_BITMAP_RGBA, 0.5f, 0, nullptr, 0, nullptr);
    BitmapHolder turned = engine.RenderPageBitmap(0, FOLVANE_BITMAP_RGBA, 0.5f, -90, nullptr, 0, nullptr);
    EXPECT_EQ(FOLVANE_GetBitmapWidth(upright.Get()), FOLVANE_GetBitmapHeight(turned.Get()));
    EXPECT_EQ(FOLVANE_GetBitmapHeight(upright.Get()), FOLVANE_GetBitmapWidth(turned.Get()));

    // A scale of zero, a negative scale and the index just past the last page each give an empty
    // holder.
    EXPECT_FALSE(engine.RenderPageBitmap(0, FOLVANE_BITMAP_RGBA, 0, 0, nullptr, 0, nullptr));
    EXPECT_FALSE(engine.RenderPageBitmap(0, FOLVANE_BITMAP_RGBA, -1, 0, nullptr, 0, nullptr));
    EXPECT_FALSE(engine.RenderPageBitmap(engine.GetPageCount(), FOLVANE_BITMAP_RGBA, 1, 0, nullptr, 0, nullptr));
}

// One thread renders while another edits the page list and reads the caches: every call must
// see a consistent document (run under the sanitizers).
TEST(FolvaneEngineThreads, RenderAndPageCountFromTwoThreads)
{
    TempDir dir;
    const std::string path = dir.File("two.pdf");
    ASSERT_TRUE(WriteFile(path, TwoPagePdf()));
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(path.c_str(), nullptr), 0);

    std::atomic<bool> stop{false};
    std::atomic<int> rendered{0};
    std::atomic<int> badCounts{0};
    std::thread renderer([&] {
        for (int round = 0; round < 40; ++round) {
            // The count can be out of date as soon as it is returned, because the editor may
            // delete pages before the loop reaches them.
            const int count = engine.GetPageCount();
            for (int i = 0; i < count; ++i) {
                // The page may be gone by now: a null bitmap is fine, a crash is not.
                BitmapHolder b = engine.RenderPageBitmap(i, FOLVANE_BITMAP_RGBA, 0.2f, 90 * round, nullptr, 0,
                                                         nullptr);
                if (b)
                    ++rendered;
            }
        }
        stop = true;
    });
    std::thread editor([&] {
        const FOLVANE_SIZE_s size{100, 50};
        while (!stop) {
            // Three pages go in at index 1 and indices 1 to 3 come out again, so the two original
            // pages survive each round.
            engine.AddPages(&size, 3, 1);
            FOLVANE_PAGE_RANGE_s added{};
            added.from = 1;
            added.to = 3;
            engine.DeletePages(&added);
            const int count = engine.GetPageCount();
            // Only this thread edits, so 2 pages or 2 + 3 = 5 are the only whole states of the
            // list.
            if (count != 2 && count != 5)
                ++badCounts;
            // The last index asked for is one past the end, so the size lookup also meets a page
            // that does not exist.
            for (int i = 0; i < count + 1; ++i)
                engine.GetPageSize(i);
            engine.IsPageLoaded(0);
            engine.IsDocDirty();
        }
    });
    renderer.join();
    editor.join();
    // 40 rounds over at least two pages make 80 or more attempts, so the bound leaves room for
    // pages that vanish between count and render.
    EXPECT_GT(rendered.load(), 40);
    EXPECT_EQ(badCounts.load(), 0);
    EXPECT_EQ(engine.GetPageCount(), 2);
}

} // namespace
