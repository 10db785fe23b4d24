/*
 * Checks that stroke settings given as plain numbers arrive in MuPDF's stroke state, and that a
 * stroke widens the bounds of a path. Each test declares its TestLibDoc first, so the context
 * outlives the strokes made in it.
 */
#include <gtest/gtest.h>

#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "TestLibDoc.h"
#include "fz/FzLibCast.h"
#include "fz/FzStrokeState.h"

using namespace folvane;

TEST(FzStrokeStateTest, AllCapsFollowTheLineCapAndLongDashArraysAreKept)
{
    TestLibDoc t;
    std::vector<float> dashes;
    for (int i = 0; i < 40; ++i)
        dashes.push_back(static_cast<float>(i + 1));
    // Entry i holds i + 1, so the checks at 32 and 39 expect 33 and 40; a list cut off at 32
    // entries would fail them.
    FzStrokeState stroke(t.ctx(), 1, 2, 3.5f, 4, 5, dashes);
    ASSERT_TRUE(stroke.IsValid());
    const fz_stroke_state* s = FzLibCast(stroke.Get());
    EXPECT_EQ(FZ_LINECAP_ROUND, s->start_cap);
    EXPECT_EQ(FZ_LINECAP_ROUND, s->dash_cap);
    EXPECT_EQ(FZ_LINECAP_ROUND, s->end_cap);
    EXPECT_EQ(FZ_LINEJOIN_BEVEL, s->linejoin);
    EXPECT_FLOAT_EQ(3.5f, s->linewidth);
    EXPECT_FLOAT_EQ(4, s->miterlimit);
    EXPECT_FLOAT_EQ(5, s->dash_phase);
    ASSERT_EQ(40, s->dash_len);
    const float* list = s->dash_list;
    EXPECT_FLOAT_EQ(33, list[32]);
    EXPECT_FLOAT_EQ(40, list[39]);

    FzStrokeState plain(t.ctx(), 0, 0, 1, 10, 0, {});
    ASSERT_TRUE(plain.IsValid());
    EXPECT_EQ(0, FzLibCast(plain.Get())->dash_len);
    // Without a context there is nothing to allocate from, and the object reports itself invalid.
    EXPECT_FALSE(FzStrokeState(nullptr, 0, 0, 1, 10, 0, {}).IsValid());
}

TEST(FzStrokeStateTest, BoundPathWidensByTheStroke)
{
    TestLibDoc t;
    fz_context* ctx = t.ctx();
    fz_path* path = fz_new_path(ctx);
    fz_moveto(ctx, path, 0, 0);
    fz_lineto(ctx, path, 10, 0);
    FzStrokeState wide(ctx, 0, 0, 4, 10, 0, {});
    PdfMatrix twice;
    twice.a = 2;
    twice.d = 2;
    const PdfRect bare = FzStrokeState::BoundPath(ctx, path, nullptr, twice);
    EXPECT_FLOAT_EQ(0, bare.x0);
    EXPECT_FLOAT_EQ(20, bare.x1);
    EXPECT_FLOAT_EQ(0, bare.y0);
    EXPECT_FLOAT_EQ(0, bare.y1);
    // Width 4 reaches 2 to each side of the line, and the matrix doubles that to 4. The
    // inequalities leave room for looser bounds.
    const PdfRect stroked = FzStrokeState::BoundPath(ctx, path, &wide, twice);
    EXPECT_LE(stroked.y0, -4);
    EXPECT_GE(stroked.y1, 4);
    const PdfRect none = FzStrokeState::BoundPath(ctx, nullptr, &wide, twice);
    EXPECT_EQ(0, none.x1 - none.x0);
    fz_drop_path(ctx, path);
}

TEST(FzStrokeStateTest, CapsAndJoinsOutsidePdfsRangeDrawAsTheDefault)
{
    TestLibDoc t;
    // MuPDF has a cap and a join numbered 3 that PDF does not define, so passing 3 through would
    // draw another shape.
    for (int value : {-1, 3, 5, 1000}) {
        FzStrokeState stroke(t.ctx(), value, value, 1, 10, 0, {});
        ASSERT_TRUE(stroke.IsValid());
        EXPECT_EQ(FZ_LINECAP_BUTT, FzLibCast(stroke.Get())->start_cap) << value;
        EXPECT_EQ(FZ_LINEJOIN_MITER, FzLibCast(stroke.Get())->linejoin) << value;
    }
}
