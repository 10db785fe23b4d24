/*
 * Checks the move-only handle wrapper: a handle passed along by moves is released once, by its
 * last owner, and an empty or given-up holder releases nothing. The first test wraps the addresses
 * of plain ints and counts releases in two globals. The second checks size, copying and moving at
 * compile time and then sends real bitmaps through the same moves.
 */
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "FolvaneHolders.h"

namespace {

int g_released = 0;
int* g_lastReleased = nullptr;

void CountRelease(int* handle)
{
    ++g_released;
    g_lastReleased = handle;
}

using CountingHolder = FolvaneHandleHolder<int*, &CountRelease>;

TEST(FolvaneHandleHolder, ReleasesEachHandleExactlyOnce)
{
    int a = 0, b = 0;
    // The counter is a global, so it has to be cleared before each counted block.
    g_released = 0;
    {
        CountingHolder first(&a);
        CountingHolder moved(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(moved.Get(), &a);
        CountingHolder assigned;
        assigned = std::move(moved);
        EXPECT_EQ(g_released, 0);
        // Taking another handle releases the one held.
        CountingHolder other(&b);
        // The holder lets go of a as it takes b, and the moved-from one is left empty, so b is
        // released only once when the block ends: two releases in all.
        assigned = std::move(other);
        EXPECT_EQ(g_released, 1);
        EXPECT_EQ(g_lastReleased, &a);
        // Moving onto itself keeps the handle.
        CountingHolder& self = assigned;
        assigned = std::move(self);
        EXPECT_EQ(assigned.Get(), &b);
        EXPECT_EQ(g_released, 1);
    }
    EXPECT_EQ(g_released, 2);
    EXPECT_EQ(g_lastReleased, &b);

    // An empty holder releases nothing; a given-up handle is the caller's.
    g_released = 0;
    {
        CountingHolder empty;
        CountingHolder given(&a);
        EXPECT_EQ(given.Release(), &a);
        CountingHolder reset(&a);
        reset.Reset();
        EXPECT_EQ(g_released, 1);
        // The first Reset left the holder empty, so neither this one nor the destructor adds to
        // the count.
        reset.Reset();
    }
    EXPECT_EQ(g_released, 1);
}

TEST(FolvaneHandleHolder, IsOnePointerMovableNotCopyable)
{
    // The release function is a template argument and takes no room in the object.
    static_assert(sizeof(BitmapHolder) == sizeof(void*), "one pointer");
    static_assert(sizeof(ActionHolder) == sizeof(void*), "one pointer");
    static_assert(sizeof(UndoInfoHolder) == sizeof(void*), "one pointer");
    static_assert(!std::is_copy_constructible<BitmapHolder>::value, "not copyable");
    static_assert(!std::is_copy_assignable<BitmapHolder>::value, "not copyable");
    static_assert(std::is_nothrow_move_constructible<BitmapHolder>::value, "movable");
    static_assert(std::is_nothrow_move_assignable<BitmapHolder>::value, "movable");

    // A real bitmap through moves: a second release would show under the sanitizers.
    BitmapHolder a(FOLVANE_CreateBitmap(4, 4, FOLVANE_BITMAP_RGBA));
    ASSERT_TRUE(a);
    BitmapHolder b(std::move(a));
    BitmapHolder c;
    c = std::move(b);
    EXPECT_EQ(FOLVANE_GetBitmapWidth(c.Get()), 4);
    // The 4 x 4 bitmap held so far is released by this assignment; the temporary ends up without a
    // handle.
    c = BitmapHolder(FOLVANE_CreateBitmap(2, 2, FOLVANE_BITMAP_GRAY_ALPHA));
    EXPECT_EQ(FOLVANE_GetBitmapWidth(c.Get()), 2);
}

} // namespace
