// What the facade hands the engine and what it makes of the answers, over the recording fake.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "FacadeMethodTable.h"
#include "FakeEngineSupport.h"
#include "FolvaneXObjectApi.h"

using namespace fakeengine;
using namespace facadetable;

namespace {

// Made-up handles, each with its own value, so that a swapped argument shows in the recorded call.
// The fake notes the address and does not follow it.
const folvane_action kAction = reinterpret_cast<folvane_action>(static_cast<intptr_t>(0x5000));
const folvane_bitmap kBitmap = reinterpret_cast<folvane_bitmap>(static_cast<intptr_t>(0x6000));
const folvane_background_settings kBackground =
    reinterpret_cast<folvane_background_settings>(static_cast<intptr_t>(0x8100));
const folvane_header_footer_settings kHeaderFooter =
    reinterpret_cast<folvane_header_footer_settings>(static_cast<intptr_t>(0x8200));
const folvane_watermark_settings kWatermark =
    reinterpret_cast<folvane_watermark_settings>(static_cast<intptr_t>(0x8300));

// Gives each test a facade with a one-page fake document open and an empty call record. The fake
// is one instance for the whole program, so scripts have to be cleared between tests. The engine
// member is destroyed after TearDown, and whatever it calls then is wiped by the Reset in the next
// SetUp.
class FakeFacade : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed open in here is a fatal failure, after which gtest does not run the test body.
        OpenFakeDocument(engine);
        args.action = kAction;
        args.bitmap = kBitmap;
        args.background = kBackground;
        args.headerFooter = kHeaderFooter;
        args.watermark = kWatermark;
    }
    void TearDown() override { FakeEngine::Instance().Reset(); }

    FakeEngine& fake = FakeEngine::Instance();
    FolvaneEngine engine;
    MethodArgs args;
};

} // namespace

// The document first, then the method's arguments in its own order and form; with nothing to
// read back, every method costs exactly one engine call.
TEST_F(FakeFacade, EveryMethodForwardsItsArgumentsInOrderInOneCall)
{
    for (const MethodRow& row : AllRows()) {
        SCOPED_TRACE(row.label);
        // Without scripts each engine function answers 0, so no method gets a length or count that
        // would lead to a second call.
        fake.Reset();
        row.call(engine, args);
        const std::vector<FakeCall> calls = fake.Calls();
        // This has to stop the test when it fails, because calls[0] is read next.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].function, row.function);
        std::vector<std::string> expected = {ShowPointer(FakeDocument())};
        for (const std::string& a : row.args(args))
            expected.push_back(a);
        // A "*" in the table's arguments matches whatever was recorded at that place.
        EXPECT_TRUE(ArgsMatch(expected, calls[0].Shown()));
    }
}

// Flags are true only for 1, zero-flags only for 0; ints come back unchanged.
TEST_F(FakeFacade, ResultsFollowTheirKind)
{
    // The engine's raw answer, then what a Flag method and a ZeroFlag method must make of it. The
    // answers 2, 5, 103 and -1 are neither, so a plain test for nonzero would fail here.
    struct Answer {
        int64_t engine;
        int64_t flag;
        int64_t zeroFlag;
    };
    const Answer answers[] = {{1, 1, 0}, {0, 0, 1}, {2, 0, 0}, {5, 0, 0}, {103, 0, 0}, {-1, 0, 0}};
    for (const MethodRow& row : AllRows()) {
        if (row.kind == Other)
            continue;
        SCOPED_TRACE(row.label);
        for (const Answer& answer : answers) {
            // An enumeration result holds only its own range.
            if (std::string(row.label) == "GetTextBlockGranularity" && (answer.engine < 0 || answer.engine > 5))
                continue;
            fake.Reset();
            fake.Return(row.function, answer.engine);
            // The answer -1 comes back from GetAttachmentData as 4294967295, because that size is
            // unsigned; other integer results stay -1.
            const int64_t result = row.call(engine, args);
            if (row.kind == Flag)
                EXPECT_EQ(result, answer.flag) << answer.engine;
            else if (row.kind == ZeroFlag)
                EXPECT_EQ(result, answer.zeroFlag) << answer.engine;
            else if (std::string(row.label) == "GetAttachmentData") // an unsigned size
                EXPECT_EQ(result, static_cast<int64_t>(static_cast<uint32_t>(answer.engine)));
            else
                EXPECT_EQ(result, answer.engine);
        }
    }
}

// The fake writes nothing through an out pointer unless a handler does, so what comes back here is
// the value the facade started with: opacity 1, the identity matrix, and zero for ids, rectangles
// and sizes.
TEST_F(FakeFacade, OutValuesKeepTheirDefaultWhenTheEngineFails)
{
    fake.Return("FOLVANE_GetImageOpacity", 0);
    EXPECT_EQ(engine.GetImageOpacity(0, &args.imageId), 1.0f);
    const FOLVANE_MATRIX_s m = engine.GetImageMatrix(0, &args.imageId);
    // The starting matrix is the identity and not all zeros, so an image whose matrix could not be
    // read is not collapsed to a point by a caller who applies it.
    EXPECT_EQ(std::vector<float>({m.a, m.b, m.c, m.d, m.e, m.f}), std::vector<float>({1, 0, 0, 1, 0, 0}));
    const FOLVANE_DEVICE_RECT_F_s r = engine.GetImageRect(0, &args.imageId);
    EXPECT_EQ(std::vector<float>({r.x0, r.y0, r.x1, r.y1}), std::vector<float>(4, 0.0f));
    EXPECT_EQ(engine.GetImageIdByIndex(0, 0), 0u);
    EXPECT_EQ(engine.GetImageIdAtPos(0, &args.point), 0u);
    EXPECT_EQ(engine.AddImage(0, kBitmap, &args.rect), 0u);
    EXPECT_EQ(engine.AddImageFromFile(0, "x.png", &args.rect), 0u);
    const FOLVANE_OBJECT_ID_s link = engine.AddLink(0, &args.link, kAction);
    EXPECT_EQ(link.objNum, 0);
    EXPECT_EQ(link.genNum, 0);
    const FOLVANE_DEVICE_SIZE_s size = engine.GetImagePixelSize(0, &args.imageId);
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 0);
    EXPECT_EQ(engine.GetImageObjectId(0, &args.imageId).objNum, 0);
}

// What the engine writes into the last argument is the result, its status aside.
TEST_F(FakeFacade, OutValuesCarryWhatTheEngineWrote)
{
    // Index 3 is the out pointer: the document is 0, the page 1 and the image id 2.
    fake.OnCall("FOLVANE_GetImageMatrix", [](const std::vector<FakeArg>& a) {
        const float m[6] = {2, 0.5f, -0.5f, 3, 40, 50};
        // Six floats are copied over the matrix in one go, which relies on its members lying in
        // the order the check below reads them.
        std::memcpy(a[3].Out<float>(), m, sizeof m);
        return int64_t(0); // the status is not looked at
    });
    const FOLVANE_MATRIX_s m = engine.GetImageMatrix(0, &args.imageId);
    EXPECT_EQ(std::vector<float>({m.a, m.b, m.c, m.d, m.e, m.f}), std::vector<float>({2, 0.5f, -0.5f, 3, 40, 50}));

    // The out pointer is at index 4 here, after document, page, link and action.
    fake.OnCall("FOLVANE_AddLink", [](const std::vector<FakeArg>& a) {
        *a[4].Out<FOLVANE_OBJECT_ID_s>() = FOLVANE_OBJECT_ID_s{77, 1};
        return int64_t(1);
    });
    const FOLVANE_OBJECT_ID_s id = engine.AddLink(2, &args.link, kAction);
    EXPECT_EQ(id.objNum, 77);
    EXPECT_EQ(id.genNum, 1);

    fake.OnCall("FOLVANE_AddImageFromFile", [](const std::vector<FakeArg>& a) {
        *a[4].Out<int32_t>() = 9;
        return int64_t(5); // a failure code with an id written is still the id
    });
    EXPECT_EQ(engine.AddImageFromFile(0, "x.png", &args.rect), 9u);

    // The pixel size is written as two 32-bit integers in a row, width first and height second.
    fake.OnCall("FOLVANE_GetImagePixelSize", [](const std::vector<FakeArg>& a) {
        a[3].Out<int32_t>()[0] = 640;
        a[3].Out<int32_t>()[1] = 480;
        return int64_t(1);
    });
    const FOLVANE_DEVICE_SIZE_s size = engine.GetImagePixelSize(0, &args.imageId);
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 480);
}

// The engine answers with a real handle, yet the caller gets an empty holder. The facade therefore
// has to destroy the bitmap itself, since nobody else learns of the handle.
TEST_F(FakeFacade, RenderedImageBitmapIsAlwaysEmpty)
{
    fake.Return("FOLVANE_GetImageRenderedBitmap", 0x6000);
    EXPECT_FALSE(engine.GetImageRenderedBitmap(0, &args.imageId));
    // Whatever the engine handed out is not left behind.
    EXPECT_EQ(fake.CountOf("FOLVANE_DestroyBitmap"), 1);
}

// ---- The two result functions ------------------------------------------------------------------

namespace {

// An engine text of the given bytes by size-then-fill.
FakeEngine::Handler TextAnswer(std::string bytes)
{
    return [bytes](const std::vector<FakeArg>& a) {
        // Buffer and size are the last two arguments whatever comes before them. That lets one
        // handler serve a call with page and id, where the buffer is at 3, and one with only an
        // id, where it is at 2.
        const int b = static_cast<int>(a.size()) - 2;
        char* buffer = a[b].Out<char>();
        const uint32_t size = static_cast<uint32_t>(a[b + 1].i);
        // With no buffer, or one that is too small, nothing is written and the full length is
        // still returned, which is how the first call learns the size.
        if (buffer && size >= bytes.size())
            std::memcpy(buffer, bytes.data(), bytes.size());
        return static_cast<int64_t>(bytes.size());
    };
}

} // namespace

TEST_F(FakeFacade, TextIsCutAtItsFirstZeroByteAfterAskingForTheFullLength)
{
    // The length is given because the constructor would otherwise stop at the zero byte: 4 + 1 + 6
    // = 11.
    const std::string withZero("Note\0hidden", 11);
    fake.OnCall("FOLVANE_GetCommentContents", TextAnswer(withZero));
    EXPECT_EQ(engine.GetCommentContents(0, &args.id), "Note");
    const auto calls = fake.CallsOf("FOLVANE_GetCommentContents");
    ASSERT_EQ(calls.size(), 2u);
    // The first call passes no buffer and only asks for the length; the second offers room for all
    // 11 bytes, and the cut at the zero byte comes after that.
    EXPECT_EQ(calls[0].Shown()[3], "null");
    EXPECT_EQ(calls[1].Shown()[4], "11");

    fake.OnCall("FOLVANE_GetOutlineItemTitle", TextAnswer("Chapter 1"));
    EXPECT_EQ(engine.GetOutlineItemTitle(&args.id), "Chapter 1");
    fake.OnCall("FOLVANE_GetAttachmentName", TextAnswer(std::string("a\0b", 3)));
    EXPECT_EQ(engine.GetAttachmentName(&args.id), "a");
}

// A crafted entry reporting a length no document has gives an empty text, not an allocation
// failure escaping to the caller.
TEST_F(FakeFacade, AnAbsurdTextLengthGivesAnEmptyTextWithoutFilling)
{
    // The lengths lie on both sides of the signed 32-bit limit. As an int32_t the first two turn
    // negative, but 0x7FFFFFFF stays positive, so a test for a negative length alone would let it
    // through.
    for (int64_t length : {int64_t(0xFFFFFFFF), int64_t(0x80000000), int64_t(0x7FFFFFFF)}) {
        fake.Reset();
        fake.Return("FOLVANE_GetCommentSubject", length);
        EXPECT_TRUE(engine.GetCommentSubject(0, &args.id).empty()) << length;
        // A single call means the length was turned down before a buffer was offered.
        EXPECT_EQ(fake.Calls().size(), 1u);
    }
}

TEST_F(FakeFacade, ListCountTestsAndCaps)
{
    struct Case {
        const char* label;
        const char* function;
        int64_t count;
        // Returns only the size, so lists of different element types fit in one table.
        std::function<size_t()> call;
    };
    // Read as unsigned, -1 becomes 4294967295, so it has to be caught as too large where no sign
    // is left to test. The huge counts are positive in either reading of 0x7FFFFFFF and
    // 0x40000000, and only an upper limit stops them.
    const Case cases[] = {
        {"signed -1", "FOLVANE_GetCommentInfoList", -1, [&] { return engine.GetCommentInfoList(0).size(); }},
        {"signed -1 unicode", "FOLVANE_GetTextBlockSelectionLineUnicode", -1,
         [&] { return engine.GetTextBlockSelectionLineUnicodeList(0, 0).size(); }},
        {"signed -1 comment unicode", "FOLVANE_GetCommentSelectionLineUnicode", -1,
         [&] { return engine.GetCommentSelectionLineUnicodeList(0, 0).size(); }},
        {"unsigned 0", "FOLVANE_GetCommentVerticesPoints", 0,
         [&] { return engine.GetCommentVerticesPoints(0, &args.id).size(); }},
        {"unsigned 0 rects", "FOLVANE_GetTextBlockRectList", 0, [&] { return engine.GetTextBlockRectList(0).size(); }},
        {"unsigned as -1", "FOLVANE_GetCommentQuadPoints", -1,
         [&] { return engine.GetCommentQuadPoints(0, &args.id).size(); }},
        {"huge links", "FOLVANE_GetLinkInfoList", 0x7FFFFFFF, [&] { return engine.GetLinkInfoList(0).size(); }},
        {"huge comments", "FOLVANE_GetCommentInfoList", 0x7FFFFFFF,
         [&] { return engine.GetCommentInfoList(0).size(); }},
        {"huge attachments", "FOLVANE_GetAttachmentInfoList", 0xFFFFFFFF,
         [&] { return engine.GetAttachmentInfoList().size(); }},
        {"huge replies", "FOLVANE_GetCommentTextReplyInfoList", 0x40000000,
         [&] { return engine.GetCommentTextReplyInfoList(0, &args.id).size(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fake.Reset();
        fake.Return(c.function, c.count);
        EXPECT_EQ(c.call(), 0u);
        // Only the count was asked for; no array was made and no fill was tried.
        EXPECT_EQ(fake.Calls().size(), 1u);
    }
}

// The second answer never grows the vector: the list keeps the first count, and the engine is
// told the capacity it really has.
TEST_F(FakeFacade, ListKeepsTheFirstCount)
{
    fake.OnCall("FOLVANE_GetLinkInfoList", [](const std::vector<FakeArg>& a) {
        auto* array = a[2].Out<FOLVANE_LINK_INFO_s>();
        if (!array)
            return int64_t(2);
        // Runs inside the second call and checks the capacity passed along with the array.
        EXPECT_EQ(a[3].i, 2);
        // Only two elements exist, so the handler may write no more than that, although it then
        // answers 5.
        for (int i = 0; i < 2; ++i)
            array[i].id.objNum = 40 + i;
        return int64_t(5);
    });
    const auto links = engine.GetLinkInfoList(1);
    // Had the facade believed the second answer, the list would hold five entries, three of them
    // never written.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].id.objNum, 40);
    EXPECT_EQ(links[1].id.objNum, 41);
    EXPECT_EQ(fake.CountOf("FOLVANE_GetLinkInfoList"), 2);
}

// 10 000 comments cost the count and the fill, nothing per comment.
TEST_F(FakeFacade, ManyCommentsTakeTwoEngineCalls)
{
    // The same handler serves both calls: the array is null while the facade asks for the count
    // and set when it wants the entries.
    fake.OnCall("FOLVANE_GetCommentInfoList", [](const std::vector<FakeArg>& a) {
        auto* array = a[2].Out<FOLVANE_COMMENT_INFO_s>();
        if (array)
            for (int i = 0; i < 10000; ++i)
                array[i].id.objNum = i + 1;
        return int64_t(10000);
    });
    const auto comments = engine.GetCommentInfoList(0);
    ASSERT_EQ(comments.size(), 10000u);
    // Entry i carries number i + 1, so the last one shows that the fill reached the end of the
    // list.
    EXPECT_EQ(comments.back().id.objNum, 10000);
    EXPECT_EQ(fake.Calls().size(), 2u);
}

TEST_F(FakeFacade, AttachmentDataPassesTheCallersBuffer)
{
    char buffer[4] = {};
    fake.OnCall("FOLVANE_GetAttachmentData", [&](const std::vector<FakeArg>& a) {
        // The engine gets the caller's own pointer, with no buffer of the facade in between.
        EXPECT_EQ(a[2].p, buffer);
        EXPECT_EQ(a[3].i, 4);
        return int64_t(1000); // larger than the buffer: the size only
    });
    // The answer 1000 is passed on although the buffer holds 4 bytes, so a caller must compare it
    // with its own size before reading the buffer.
    EXPECT_EQ(engine.GetAttachmentData(&args.id, buffer, sizeof buffer), 1000u);
    EXPECT_EQ(fake.Calls().size(), 1u);
}

// ---- Ink strokes and selection lines ------------------------------------------------------------

namespace {

// Answers for a comment whose strokes have the given numbers of points. Point k of stroke n is
// written as (n, k), so a test can tell from a point which stroke it came from. An index past the
// end counts as an empty stroke, and nothing is written unless the capacity in argument 5 is large
// enough.
FakeEngine::Handler Strokes(std::vector<int> counts)
{
    return [counts](const std::vector<FakeArg>& a) {
        const size_t index = static_cast<size_t>(a[3].i);
        const int n = index < counts.size() ? counts[index] : 0;
        auto* points = a[4].Out<FOLVANE_POINT_s>();
        if (points && a[5].i >= n)
            for (int k = 0; k < n; ++k)
                points[k] = FOLVANE_POINT_s{static_cast<float>(index), static_cast<float>(k)};
        return int64_t(n);
    };
}

} // namespace

TEST_F(FakeFacade, InkSkipsEmptyStrokes)
{
    fake.Return("FOLVANE_GetCommentInkListCount", 3);
    // Strokes 0 and 2 take two calls each and the empty stroke 1 takes one, which makes the five
    // calls checked at the end.
    fake.OnCall("FOLVANE_GetCommentInkListPointsByIndex", Strokes({2, 0, 3}));
    const auto strokes = engine.GetCommentInkListArray(1, &args.id);
    ASSERT_EQ(strokes.size(), 2u);
    ASSERT_EQ(strokes[0].size(), 2u);
    ASSERT_EQ(strokes[1].size(), 3u);
    EXPECT_EQ(strokes[0][1].x, 0);
    EXPECT_EQ(strokes[0][1].y, 1);
    // The second stroke in the result is the engine's stroke 2, so its x is 2; positions in the
    // result are not engine indices once an empty stroke has been dropped.
    EXPECT_EQ(strokes[1][2].x, 2);
    // Each stroke: its count, then its fill; the empty one only the count.
    EXPECT_EQ(fake.CountOf("FOLVANE_GetCommentInkListPointsByIndex"), 5);
    EXPECT_EQ(fake.CountOf("FOLVANE_GetCommentInkListCount"), 1);
}

TEST_F(FakeFacade, InkWithoutStrokesOrWithAbsurdCountsIsEmpty)
{
    // None, a negative number and a number beyond any sensible list: in each case no stroke may be
    // asked for.
    for (int64_t count : {int64_t(0), int64_t(-1), int64_t(0x7FFFFFFF)}) {
        fake.Reset();
        fake.Return("FOLVANE_GetCommentInkListCount", count);
        EXPECT_TRUE(engine.GetCommentInkListArray(0, &args.id).empty()) << count;
        EXPECT_EQ(fake.CountOf("FOLVANE_GetCommentInkListPointsByIndex"), 0) << count;
    }
    // A stroke claiming 2^31 points is no stroke.
    fake.Reset();
    fake.Return("FOLVANE_GetCommentInkListCount", 1);
    // The stroke count is fine here, so it is the limit on the points of a single stroke that has
    // to hold.
    fake.Return("FOLVANE_GetCommentInkListPointsByIndex", 0x80000000);
    EXPECT_TRUE(engine.GetCommentInkListArray(0, &args.id).empty());
}

TEST_F(FakeFacade, SelectionLinesAskOneRectanglePerLine)
{
    fake.Return("FOLVANE_GetCommentSelectionLineCount", 0);
    EXPECT_TRUE(engine.GetCommentSelectionLineRectList(0).empty());
    EXPECT_EQ(fake.CountOf("FOLVANE_GetCommentSelectionLineRect"), 0);

    fake.Reset();
    fake.Return("FOLVANE_GetCommentSelectionLineCount", 2);
    fake.OnCall("FOLVANE_GetCommentSelectionLineRect", [](const std::vector<FakeArg>& a) {
        a[3].Out<FOLVANE_DEVICE_RECT_F_s>()->x0 = static_cast<float>(10 * (a[2].i + 1));
        return int64_t(1);
    });
    const auto rects = engine.GetCommentSelectionLineRectList(4);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x0, 10);
    EXPECT_EQ(rects[1].x0, 20);
    const auto calls = fake.CallsOf("FOLVANE_GetCommentSelectionLineRect");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Shown()[1], "4");
    EXPECT_EQ(calls[1].Shown()[2], "1");
}

// ---- Holders ---------------------------------------------------------------------------------------

TEST_F(FakeFacade, PageTextIsReadFromOneSnapshotReleasedOnce)
{
    fake.Return("FOLVANE_CreatePageText", 0x7000);
    fake.Return("FOLVANE_GetPageTextLineCount", 2);
    fake.OnCall("FOLVANE_GetPageTextLineGlyphCount",
                [](const std::vector<FakeArg>& a) { return int64_t(a[1].i + 1); });
    fake.OnCall("FOLVANE_GetPageTextGlyph", [](const std::vector<FakeArg>& a) {
        a[3].Out<FOLVANE_PAGE_TEXT_GLYPH_s>()->unicode[0] = static_cast<int32_t>('a' + a[2].i);
        return int64_t(1);
    });
    const auto lines = engine.GetPageText(5);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 1u);
    ASSERT_EQ(lines[1].size(), 2u);
    EXPECT_EQ(lines[1][1].unicode[0], 'b');
    EXPECT_EQ(fake.CountOf("FOLVANE_CreatePageText"), 1);
    const auto destroyed = fake.CallsOf("FOLVANE_DestroyPageText");
    ASSERT_EQ(destroyed.size(), 1u);
    // The handle destroyed must be the one that was created, not just any handle.
    EXPECT_EQ(destroyed[0].args[0].p, reinterpret_cast<const void*>(0x7000));

    fake.Reset();
    fake.Return("FOLVANE_CreatePageText", 0x7000);
    {
        // Here the snapshot belongs to the caller, so it must stay alive until the holder leaves
        // the block.
        PageTextHolder text = engine.CreatePageText(5);
        EXPECT_TRUE(text);
        EXPECT_EQ(fake.CountOf("FOLVANE_DestroyPageText"), 0);
    }
    EXPECT_EQ(fake.CountOf("FOLVANE_DestroyPageText"), 1);
}

TEST_F(FakeFacade, LinkActionIsReadWholeFromOneHandle)
{
    // Only the handle, the type and the URL are scripted. What else is read gets 0, which shows up
    // below as an empty name and no destination.
    fake.Return("FOLVANE_GetLinkAction", 0x5000);
    fake.Return("FOLVANE_GetActionType", 6);
    fake.OnCall("FOLVANE_GetActionUrl", TextAnswer("https://example.org/"));
    FolvaneEngine::LinkAction action;
    ASSERT_TRUE(engine.ReadLinkAction(2, args.id, &action));
    EXPECT_EQ(action.kind, 6);
    EXPECT_EQ(action.url, "https://example.org/");
    EXPECT_TRUE(action.namedAction.empty());
    EXPECT_FALSE(action.hasDestination);
    EXPECT_EQ(fake.CountOf("FOLVANE_GetLinkAction"), 1);
    const auto destroyed = fake.CallsOf("FOLVANE_DestroyAction");
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].args[0].p, reinterpret_cast<const void*>(0x5000));

    fake.Reset();
    // After the Reset the engine hands out a null action: the method reports false, and there is
    // no handle to destroy.
    EXPECT_FALSE(engine.ReadLinkAction(2, args.id, &action));
    EXPECT_EQ(fake.CountOf("FOLVANE_DestroyAction"), 0);
}

// An engine that throws half-way leaves no handle behind.
TEST_F(FakeFacade, AThrowHalfWayReleasesTheSnapshotOnce)
{
    fake.Return("FOLVANE_CreatePageText", 0x7000);
    // The return type is spelled out because a lambda that only throws would return void, which
    // does not fit the handler type.
    fake.OnCall("FOLVANE_GetPageTextLineCount", [](const std::vector<FakeArg>&) -> int64_t {
        throw std::bad_alloc();
    });
    // The exception has to reach the caller unchanged, and the snapshot, created before the throw,
    // is released on the way out.
    EXPECT_THROW(engine.GetPageText(0), std::bad_alloc);
    EXPECT_EQ(fake.CountOf("FOLVANE_DestroyPageText"), 1);
}

// The exported renderer takes the scale right after the format and the turn as a code.
TEST_F(FakeFacade, RenderingPassesTheScaleAfterTheFormatAndTheTurnAsACode)
{
    const FOLVANE_DEVICE_RECT_F_s clip{0, 0, 10, 10};
    // The second value is the turn code as the record shows it, the angle brought into 0 to 359
    // and divided by 90: -90 becomes 270 and so 3, 450 becomes 90 and so 1. An angle of 45 is no
    // quarter turn and gives 0.
    const std::pair<int, const char*> turns[] = {{-90, "3"}, {450, "1"}, {360, "0"}, {45, "0"}, {-450, "3"}};
    for (const auto& turn : turns) {
        fake.Reset();
        engine.RenderPageBitmap(3, FOLVANE_BITMAP_RGBX, 1.5f, turn.first, &clip, 5, nullptr);
        const auto calls = fake.CallsOf("FOLVANE_RenderPageBitmap");
        ASSERT_EQ(calls.size(), 1u);
        // The whole argument list is compared, so a scale and a turn that changed places would
        // show at once.
        EXPECT_TRUE(ArgsMatch({ShowPointer(FakeDocument()), "3", "2", "f:1.5", turn.second, P(clip), "5", "null"},
                              calls[0].Shown()))
            << turn.first;
    }
}

// Placing an image XObject on a range of pages changes no page size: the cache is not read again.
TEST_F(FakeFacade, ImageObjectsOnARangeLeaveThePageSizesAlone)
{
    fake.Return("FOLVANE_AddImageObjectInRange", 1);
    EXPECT_TRUE(engine.AddImageObjectInRange(&args.range, &args.id, &args.rect));
    EXPECT_EQ(fake.Calls().size(), 1u);
    // A page-list edit does read them again.
    fake.Reset();
    fake.Return("FOLVANE_DeletePages", 1);
    // The Reset dropped all scripts, so the page count is set again; with one page, reading the
    // sizes again makes one GetPageSize call.
    fake.Return("FOLVANE_GetPageCount", 1);
    EXPECT_TRUE(engine.DeletePages(&args.range));
    EXPECT_EQ(fake.CountOf("FOLVANE_GetPageSize"), 1);
}

// ---- Page decorations ------------------------------------------------------------------------------

// A bool reaches the engine as exactly 1 or 0; the range's replace is 1 for any nonzero value.
TEST_F(FakeFacade, DecorationFlagsReachTheEngineAsOneOrZero)
{
    struct Case {
        const char* function;
        std::function<void(bool)> call;
        // The flag's position among the recorded arguments, with the document at 0 and the page at
        // 1. It is 2 where the flag follows the page and 3 where settings come in between.
        size_t flagArg;
    };
    const Case cases[] = {
        {"FOLVANE_DeleteBackground", [&](bool on) { engine.DeleteBackground(0, on); }, 2},
        {"FOLVANE_AddBackground", [&](bool on) { engine.AddBackground(0, kBackground, on); }, 3},
        {"FOLVANE_DeleteBackgroundWithSettings",
         [&](bool on) { engine.DeleteBackgroundWithSettings(0, kBackground, on); }, 3},
        {"FOLVANE_DeleteHeaderFooter", [&](bool on) { engine.DeleteHeaderFooter(0, on); }, 2},
        {"FOLVANE_AddHeaderFooter", [&](bool on) { engine.AddHeaderFooter(0, kHeaderFooter, on); }, 3},
        {"FOLVANE_DeleteWatermark", [&](bool on) { engine.DeleteWatermark(0, on); }, 2},
        {"FOLVANE_AddWatermark", [&](bool on) { engine.AddWatermark(0, kWatermark, on); }, 3},
        {"FOLVANE_DeleteWatermarkWithSettings",
         [&](bool on) { engine.DeleteWatermarkWithSettings(0, kWatermark, on); }, 3},
    };
    for (const Case& c : cases) {
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.function) + (on ? " true" : " false"));
            fake.Reset();
            c.call(on);
            const auto calls = fake.CallsOf(c.function);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].args[c.flagArg].i, on ? 1 : 0);
        }
    }
    // A negative value also means replace, so a test for values above zero would fail for -1 and
    // INT32_MIN.
    const std::pair<int, int64_t> replaces[] = {{7, 1}, {1, 1}, {-1, 1}, {INT32_MIN, 1}, {0, 0}};
    for (const auto& replace : replaces) {
        fake.Reset();
        engine.AddWatermarkInRange(&args.range, kWatermark, replace.first);
        const auto calls = fake.CallsOf("FOLVANE_AddWatermarkInRange");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args[3].i, replace.second) << replace.first;
    }
}

// The settings read back belong to the caller's holder, which releases the engine's handle once
// with the matching function; no settings give an empty holder and no release.
TEST_F(FakeFacade, FirstSettingsComeInTheirHoldersReleasedOnce)
{
    struct Case {
        const char* load;
        const char* destroy;
        // The holder is a temporary that is gone when the function returns, so the release is
        // already in the record when the checks run.
        std::function<bool()> loadAndDrop;
    };
    const Case cases[] = {
        {"FOLVANE_LoadFirstBackgroundSettings", "FOLVANE_DestroyBackgroundSettings",
         [&] { return static_cast<bool>(engine.LoadFirstBackgroundSettings()); }},
        {"FOLVANE_LoadFirstHeaderFooterSettings", "FOLVANE_DestroyHeaderFooterSettings",
         [&] { return static_cast<bool>(engine.LoadFirstHeaderFooterSettings()); }},
        {"FOLVANE_LoadFirstWatermarkSettings", "FOLVANE_DestroyWatermarkSettings",
         [&] { return static_cast<bool>(engine.LoadFirstWatermarkSettings()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        fake.Reset();
        fake.Return(c.load, 0x8800);
        EXPECT_TRUE(c.loadAndDrop());
        const auto destroyed = fake.CallsOf(c.destroy);
        ASSERT_EQ(destroyed.size(), 1u);
        EXPECT_EQ(destroyed[0].args[0].p, reinterpret_cast<const void*>(0x8800));
        // The load and the destroy, and nothing in between.
        EXPECT_EQ(fake.Calls().size(), 2u);

        fake.Reset();
        // The script is gone, so the same load now answers with a null handle.
        EXPECT_FALSE(c.loadAndDrop());
        EXPECT_EQ(fake.Calls().size(), 1u);
    }
}

// ---- XObject categories ----------------------------------------------------------------------------

namespace {

const int64_t kCategoryList = 0x9000;

// A category list the fake engine answers from: each category's type, the object numbers of its
// pages, and its items as (XObject number, page number).
struct ScriptedCategory {
    int type;
    std::vector<int32_t> pages;
    std::vector<std::pair<int32_t, int32_t>> items;
};

// Pages of the scripted document have the object numbers 100 + index.
void ScriptCategories(FakeEngine& fake, std::vector<ScriptedCategory> categories, int pageCount)
{
    // The handlers stay in the fake after this function has returned, and the fake copies a
    // handler for each call. Shared ownership keeps the script alive and gives all copies the same
    // one.
    auto shared = std::make_shared<std::vector<ScriptedCategory>>(std::move(categories));
    // An index outside the script gives null, which the handlers below turn into the answer 0.
    auto at = [shared](const FakeArg& index) -> const ScriptedCategory* {
        return index.i >= 0 && index.i < static_cast<int64_t>(shared->size()) ? &(*shared)[index.i] : nullptr;
    };
    fake.Return("FOLVANE_CreateXObjCategories", kCategoryList);
    fake.Return("FOLVANE_ClassifyXObjects", 1);
    fake.Return("FOLVANE_GetXObjCategoryCount", static_cast<int64_t>(shared->size()));
    fake.OnCall("FOLVANE_GetXObjCategoryXObjType", [at](const std::vector<FakeArg>& a) {
        return int64_t(at(a[1]) ? at(a[1])->type : 0);
    });
    fake.OnCall("FOLVANE_GetXObjCategoryXObjPageIdCount", [at](const std::vector<FakeArg>& a) {
        return int64_t(at(a[1]) ? at(a[1])->pages.size() : 0);
    });
    fake.OnCall("FOLVANE_GetXObjCategoryXObjPageIdList", [at](const std::vector<FakeArg>& a) {
        const ScriptedCategory* c = at(a[1]);
        if (!c)
            return int64_t(0);
        auto* out = a[2].Out<FOLVANE_OBJECT_ID_s>();
        // Follows the count-then-fill pattern: the ids are written only into an array with room
        // for all of them, and the count is returned either way.
        if (out && a[3].i >= static_cast<int64_t>(c->pages.size()))
            for (size_t i = 0; i < c->pages.size(); ++i)
                out[i].objNum = c->pages[i]; // the numbers only
        return int64_t(c->pages.size());
    });
    fake.OnCall("FOLVANE_GetXObjCategoryXObjCount", [at](const std::vector<FakeArg>& a) {
        return int64_t(at(a[1]) ? at(a[1])->items.size() : 0);
    });
    fake.OnCall("FOLVANE_GetXObjCategoryXObjInfo", [at](const std::vector<FakeArg>& a) {
        const ScriptedCategory* c = at(a[1]);
        if (!c || a[2].i < 0 || a[2].i >= static_cast<int64_t>(c->items.size()))
            return int64_t(0);
        auto* out = a[3].Out<FOLVANE_XOBJECT_INFO_s>();
        // The item's second number is its page, given as an object number and not as an index;
        // turning it into an index is left to the facade.
        out->objectId = FOLVANE_OBJECT_ID_s{c->items[a[2].i].first, 0};
        out->pageId = FOLVANE_OBJECT_ID_s{c->items[a[2].i].second, 0};
        out->type = c->type;
        return int64_t(1);
    });
    fake.OnCall("FOLVANE_GetPageId", [pageCount](const std::vector<FakeArg>& a) {
        // Only indices below pageCount have an id. With 4 pages the ids run from 100 to 103, and
        // another number belongs to no page.
        if (a[1].i < 0 || a[1].i >= pageCount)
            return int64_t(0);
        *a[2].Out<FOLVANE_OBJECT_ID_s>() = FOLVANE_OBJECT_ID_s{static_cast<int32_t>(100 + a[1].i), 0};
        return int64_t(1);
    });
}

// A facade on a fake document of the given number of pages.
void OpenFakePages(FolvaneEngine& engine, int pages)
{
    // The closing Reset also drops the scripted page count, so what the facade does later with its
    // pages rests on what it read while loading. A test scripts its own answers after this call,
    // not before it.
    FakeEngine& fake = FakeEngine::Instance();
    fake.Reset();
    fake.OnCall("FOLVANE_LoadFile", [](const std::vector<FakeArg>& a) {
        *a[2].Out<int32_t>() = 0;
        return static_cast<int64_t>(0x1000);
    });
    fake.Return("FOLVANE_GetPageCount", pages);
    ASSERT_EQ(engine.LoadFile("fake.pdf", ""), 0);
    fake.Reset();
}

std::vector<int> Types(const std::vector<PdfXObjectCategory>& categories)
{
    std::vector<int> types;
    for (const PdfXObjectCategory& c : categories)
        types.push_back(c.type);
    return types;
}

} // namespace

TEST_F(FakeFacade, ClassificationKeepsCategoriesOnEnoughPages)
{
    FolvaneEngine six;
    OpenFakePages(six, 6);
    // The categories lie on 2, 3 and 5 pages. The last has only one item, so counting items in
    // place of pages would give a different result.
    const std::vector<ScriptedCategory> script = {
        {1, {100, 101}, {{10, 100}}},
        {4, {100, 101, 104}, {{11, 100}, {12, 101}, {11, 104}}},
        {0, {100, 101, 102, 103, 104}, {{13, 100}}},
    };
    // The smallest number of pages, then the types that remain: 0 and -5 act like 3 and drop the
    // category on two pages, 4 leaves only the one on five, and 6 leaves none.
    const std::pair<int, std::vector<int>> cases[] = {
        {0, {4, 0}}, {-5, {4, 0}}, {3, {4, 0}}, {1, {1, 4, 0}}, {2, {1, 4, 0}}, {4, {0}}, {6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        fake.Reset();
        ScriptCategories(fake, script, 6);
        EXPECT_EQ(Types(six.ClassifyXObjects(c.first)), c.second);
        // Every cached page into one list, which is released once.
        const auto classified = fake.CallsOf("FOLVANE_ClassifyXObjects");
        // One call for each page, in page order, all adding to the same list.
        ASSERT_EQ(classified.size(), 6u);
        for (size_t i = 0; i < classified.size(); ++i)
            EXPECT_TRUE(ArgsMatch({ShowPointer(FakeDocument()), std::to_string(i),
                                   ShowPointer(reinterpret_cast<void*>(kCategoryList))},
                                  classified[i].Shown()));
        const auto destroyed = fake.CallsOf("FOLVANE_DestroyXObjCategories");
        ASSERT_EQ(destroyed.size(), 1u);
        EXPECT_EQ(destroyed[0].args[0].p, reinterpret_cast<const void*>(kCategoryList));
        // Destroying the list has to come last, because types, pages and items are read from it
        // until then.
        EXPECT_EQ(fake.Calls().back().function, "FOLVANE_DestroyXObjCategories");
    }
}

// Page ids become indices, an id of no page -1; the items keep the engine's order.
TEST_F(FakeFacade, ClassificationMapsPageIdsToIndices)
{
    FolvaneEngine four;
    OpenFakePages(four, 4);
    ScriptCategories(fake, {{4, {100, 103, 555}, {{20, 103}, {21, 100}, {22, 555}}}}, 4);
    const std::vector<PdfXObjectCategory> categories = four.ClassifyXObjects(1);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].type, 4);
    // 100 is the first page, 103 the fourth, and 555 is not in the document. The unknown page
    // keeps its place as -1 and is not dropped, so the number of entries still matches the
    // engine's.
    EXPECT_EQ(categories[0].pageIndexList, (std::vector<int>{0, 3, -1}));
    ASSERT_EQ(categories[0].xobjectList.size(), 3u);
    std::vector<std::pair<int32_t, int>> items;
    for (const PdfXObjectInfo& info : categories[0].xobjectList)
        items.emplace_back(info.objectId.objNum, info.pageIndex);
    EXPECT_EQ(items, (std::vector<std::pair<int32_t, int>>{{20, 3}, {21, 0}, {22, -1}}));
    // The page ids are read once for the whole run, not once per id.
    EXPECT_EQ(fake.CountOf("FOLVANE_GetPageId"), 4);
}

// After CloseDoc the cache is empty: nothing is classified, the list still goes.
TEST_F(FakeFacade, ClassificationAfterCloseDocClassifiesNothing)
{
    engine.CloseDoc();
    // Closing makes engine calls of its own, which must not be counted below.
    fake.Reset();
    ScriptCategories(fake, {}, 0);
    EXPECT_TRUE(engine.ClassifyXObjects(3).empty());
    EXPECT_EQ(fake.CountOf("FOLVANE_ClassifyXObjects"), 0);
    // The two counts are compared with each other, so the test holds whether or not a list is made
    // for an empty document, as long as none is left over.
    EXPECT_EQ(fake.CountOf("FOLVANE_CreateXObjCategories"), fake.CountOf("FOLVANE_DestroyXObjCategories"));
}

TEST_F(FakeFacade, AThrowDuringClassificationReleasesTheListOnce)
{
    FolvaneEngine safe(true);
    OpenFakePages(safe, 3);
    for (const char* thrower : {"FOLVANE_ClassifyXObjects", "FOLVANE_GetXObjCategoryXObjPageIdList",
                                "FOLVANE_GetXObjCategoryXObjInfo", "FOLVANE_GetPageId"}) {
        SCOPED_TRACE(thrower);
        fake.Reset();
        // The category lies on three pages, as many as the call below asks for, so it is kept and
        // its items and page ids matter to the result.
        ScriptCategories(fake, {{1, {100, 101, 102}, {{30, 100}}}}, 3);
        // Must follow ScriptCategories, which would otherwise put its own answer in place of the
        // throw.
        fake.OnCall(thrower, [](const std::vector<FakeArg>&) -> int64_t { throw std::bad_alloc(); });
        EXPECT_THROW(safe.ClassifyXObjects(3), std::bad_alloc);
        EXPECT_EQ(fake.CountOf("FOLVANE_DestroyXObjCategories"), 1);
        // The lock is free again.
        fake.Return("FOLVANE_IsPageLoaded", 1);
        EXPECT_TRUE(safe.IsPageLoaded(0));
    }
}

TEST_F(FakeFacade, DeleteXObjectsPassesTheIdsInOrder)
{
    // The ids are copied while the call runs, because the array is only sure to exist until it
    // returns.
    std::vector<FOLVANE_OBJECT_ID_s> seen;
    fake.OnCall("FOLVANE_DeleteXObjects", [&](const std::vector<FakeArg>& a) {
        const auto* ids = static_cast<const FOLVANE_OBJECT_ID_s*>(a[2].p);
        for (int64_t i = 0; i < a[3].i; ++i)
            seen.push_back(ids[i]);
        return int64_t(1);
    });
    // The items' page indices are not the page: the method's page is.
    EXPECT_TRUE(engine.DeleteXObjects(2, {PdfXObjectInfo{{8, 0}, 7}, PdfXObjectInfo{{16, 1}, -1},
                                          PdfXObjectInfo{{8, 0}, 0}}));
    // The repeated id arrives twice: the list is handed over as it is, with no sorting and no
    // merging.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].objNum, 8);
    EXPECT_EQ(seen[1].objNum, 16);
    EXPECT_EQ(seen[1].genNum, 1);
    EXPECT_EQ(seen[2].objNum, 8);
    EXPECT_EQ(fake.CallsOf("FOLVANE_DeleteXObjects")[0].Shown()[1], "2");

    // An empty list: a null array and no count.
    fake.Reset();
    fake.Return("FOLVANE_DeleteXObjects", 0);
    // The engine is still asked when the list is empty, and the false comes from its answer.
    EXPECT_FALSE(engine.DeleteXObjects(0, {}));
    const auto calls = fake.CallsOf("FOLVANE_DeleteXObjects");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(ArgsMatch({ShowPointer(FakeDocument()), "0", "null", "0"}, calls[0].Shown()));
}

TEST(PdfXObjectInfo, ARecordWithoutAPageHasIndexMinusOne)
{
    PdfXObjectInfo info;
    // Index 0 would name the first page, so a record that has not been filled in needs a value
    // that no page has.
    EXPECT_EQ(info.pageIndex, -1);
    EXPECT_EQ(info.objectId.objNum, 0);
}

// The saves hand back the engine's code as it is, the refusals (2: would rewrite signatures,
// 3: the file cannot take an update) included; only a save reads the document again.
TEST_F(FakeFacade, SavesPassTheEngineCodesThrough)
{
    struct Save {
        const char* function;
        std::function<int(FolvaneEngine&)> call;
    };
    const Save saves[] = {
        {"FOLVANE_SaveDoc", [](FolvaneEngine& e) { return e.SaveAs("/tmp/out.pdf"); }},
        {"FOLVANE_SaveDocIncrementalUpdates", [](FolvaneEngine& e) { return e.SaveIncrementalUpdates("/tmp/out.pdf"); }},
        {"FOLVANE_SaveDocWithEncryption",
         [](FolvaneEngine& e) { return e.SaveWithEncrypt("/tmp/out.pdf", FOLVANE_ENCRYPT_AES_128, -4, "o", "u"); }},
    };
    for (const Save& save : saves) {
        for (int code : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::string(save.function) + " " + std::to_string(code));
            fake.Reset();
            fake.Return(save.function, code);
            EXPECT_EQ(code, save.call(engine));
            const std::vector<FakeCall> calls = fake.Calls();
            ASSERT_FALSE(calls.empty());
            // The save itself must be the first call; whatever is read again can only follow it.
            EXPECT_EQ(save.function, calls[0].function);
            // Only code 0 means that a file was written. How many calls the reading takes is left
            // open, but after any other code there must be none.
            if (code == 0)
                EXPECT_GT(calls.size(), 1u);
            else
                EXPECT_EQ(1u, calls.size());
        }
    }
}

// The facade hands the engine its change record when a document opens, keeps what the engine
// tells it (bounded) until the view takes it, and forgets it with the document.
TEST_F(FakeFacade, ChangeNoticesAreKeptUntilTaken)
{
    // A second facade is opened by hand because the fixture's SetUp clears the record after
    // loading, and with it the call that passes the change record.
    FolvaneEngine other;
    FakeEngine::Instance().Reset();
    fake.OnCall("FOLVANE_LoadFile", [](const std::vector<FakeArg>& a) {
        *a[2].Out<int32_t>() = 0;
        return static_cast<int64_t>(0x1000);
    });
    fake.Return("FOLVANE_GetPageCount", 3);
    ASSERT_EQ(other.LoadFile("fake.pdf", ""), 0);
    const auto set = fake.CallsOf("FOLVANE_SetDocChangeClient");
    ASSERT_EQ(set.size(), 1u);
    // The test keeps the address the facade handed over and later calls through it, as the engine
    // would. The record therefore has to stay in place for as long as the document is open.
    auto* client = set[0].args[1].Out<FOLVANE_DOC_CHANGE_CLIENT_s>();
    ASSERT_NE(client, nullptr);
    ASSERT_NE(client->changed, nullptr);
    EXPECT_TRUE(other.TakeChanges().empty());

    client->changed(client, FOLVANE_DOC_CHANGE_ANNOTATIONS, FOLVANE_OBJECT_ID_s{12, 0});
    client->changed(client, FOLVANE_DOC_CHANGE_PAGE_LIST, FOLVANE_OBJECT_ID_s{0, 0});
    std::vector<FolvaneEngine::DocChange> taken = other.TakeChanges();
    // Two notices stay two entries in the order they came in; the one about the page list names no
    // page and carries object number 0.
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].kinds, uint32_t(FOLVANE_DOC_CHANGE_ANNOTATIONS));
    EXPECT_EQ(taken[0].page.objNum, 12);
    EXPECT_EQ(taken[1].kinds, uint32_t(FOLVANE_DOC_CHANGE_PAGE_LIST));
    // Taking the changes also empties the list, so each notice is seen once.
    EXPECT_TRUE(other.TakeChanges().empty());

    // A view that never looks costs a bounded list: the last entry stands for the rest.
    for (size_t i = 0; i < FolvaneEngine::kMaxChanges + 10; ++i)
        client->changed(client, FOLVANE_DOC_CHANGE_PAGE_CONTENT, FOLVANE_OBJECT_ID_s{int32_t(10 + i), 0});
    taken = other.TakeChanges();
    // Ten notices more than fit were sent, and the list stops at the limit.
    ASSERT_EQ(taken.size(), FolvaneEngine::kMaxChanges);
    // The last entry no longer names a page and has the page-list bit set, although only page
    // content was reported. A view that reads it has to treat the whole document as changed.
    EXPECT_EQ(taken.back().page.objNum, 0);
    EXPECT_NE(taken.back().kinds & FOLVANE_DOC_CHANGE_PAGE_LIST, 0u);

    // Left untaken, so that closing has something to forget.
    client->changed(client, FOLVANE_DOC_CHANGE_LINKS, FOLVANE_OBJECT_ID_s{5, 0});
    other.CloseDoc();
    EXPECT_TRUE(other.TakeChanges().empty());
}
