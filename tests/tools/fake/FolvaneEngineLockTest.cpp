// The facade's lock, over the recording fake: one engine call at a time with threadSafe, none
// waiting without it, and a lock that is free again after an engine that threw.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "FacadeMethodTable.h"
#include "FakeEngineSupport.h"

using namespace fakeengine;
using namespace facadetable;

namespace {

// Holds the engine inside FOLVANE_IsPageLoaded on a thread of its own until Release.
class HeldEngine {
public:
    explicit HeldEngine(FolvaneEngine& engine) : m_engine(engine)
    {
        FakeEngine::Instance().BlockNext("FOLVANE_IsPageLoaded");
        m_holder = std::thread([this] { m_engine.IsPageLoaded(0); });
        FakeEngine::Instance().WaitUntilBlocked();
    }
    ~HeldEngine() { Release(); }
    void Release()
    {
        if (m_holder.joinable()) {
            FakeEngine::Instance().Unblock();
            m_holder.join();
        }
    }

private:
    FolvaneEngine& m_engine;
    std::thread m_holder;
};

// Time enough for a call that does not wait to reach the engine; a facade that locks passes
// however long this is.
void GiveOthersAChance()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

std::vector<FakeCall> CallsWhileHeld()
{
    std::vector<FakeCall> calls;
    for (FakeCall& call : FakeEngine::Instance().Calls())
        if (call.whileBlocked)
            calls.push_back(std::move(call));
    return calls;
}

} // namespace

// While one thread is inside the engine, every other method that reaches it waits: none enters
// until the first call is done, and then every one does.
TEST(FakeFacadeLock, EveryEngineMethodWaitsForTheHeldLock)
{
    FolvaneEngine engine(true);
    OpenFakeDocument(engine);
    std::vector<MethodRow> rows;
    for (const MethodRow& row : AllRows())
        if (std::string(row.label) != "TryGetPageElementAtPos")
            rows.push_back(row);
    std::vector<MethodArgs> args(rows.size());
    std::vector<std::thread> callers;
    std::atomic<int> done{0};
    {
        HeldEngine held(engine);
        for (size_t i = 0; i < rows.size(); ++i)
            callers.emplace_back([&, i] {
                rows[i].call(engine, args[i]);
                ++done;
            });
        GiveOthersAChance();
        EXPECT_EQ(done.load(), 0);
        for (const FakeCall& call : CallsWhileHeld())
            ADD_FAILURE() << call.function << " reached the engine while it was held";
    }
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(done.load(), static_cast<int>(rows.size()));
    for (const MethodRow& row : rows)
        EXPECT_GE(FakeEngine::Instance().CountOf(row.function), 1) << row.label;
    FakeEngine::Instance().Reset();
}

TEST(FakeFacadeLock, TryingTheLockGivesUpAtOnceWithoutTheEngine)
{
    FolvaneEngine engine(true);
    OpenFakeDocument(engine);
    FakeEngine::Instance().Return("FOLVANE_GetPageElementAtPos", 1);
    FOLVANE_PAGE_ELEMENT_s element{};
    {
        HeldEngine held(engine);
        EXPECT_FALSE(engine.TryGetPageElementAtPos(0, FOLVANE_POINT_s{1, 1}, &element));
        EXPECT_EQ(FakeEngine::Instance().CountOf("FOLVANE_GetPageElementAtPos"), 0);
        // The caches do not wait either.
        EXPECT_EQ(engine.GetPageCount(), 1);
    }
    EXPECT_TRUE(engine.TryGetPageElementAtPos(0, FOLVANE_POINT_s{1, 1}, &element));
    FakeEngine::Instance().Reset();
}

namespace {

// Runs `run` on a thread held inside its first call of `blocked`, tries GetCommentCount from a
// second thread meanwhile, lets the first go, and gives the engine calls in the order made.
std::vector<std::string> OrderWithAnotherCaller(FolvaneEngine& engine, const char* blocked,
                                                const std::function<void()>& run)
{
    FakeEngine& fake = FakeEngine::Instance();
    fake.BlockNext(blocked);
    std::thread first(run);
    fake.WaitUntilBlocked();
    std::thread other([&] { engine.GetCommentCount(0); });
    GiveOthersAChance();
    fake.Unblock();
    first.join();
    other.join();
    std::vector<std::string> order;
    for (const FakeCall& call : fake.Calls())
        order.push_back(call.function);
    return order;
}

} // namespace

// Holding the lock from the first call to the last: the ink strokes are read with nobody
// between the count and the fills.
TEST(FakeFacadeLock, InkStrokesAreReadUnderOneHold)
{
    FolvaneEngine engine(true);
    OpenFakeDocument(engine);
    FakeEngine& fake = FakeEngine::Instance();
    fake.Return("FOLVANE_GetCommentInkListCount", 2);
    fake.Return("FOLVANE_GetCommentInkListPointsByIndex", 0);
    FOLVANE_OBJECT_ID_s id{5, 0};
    const std::vector<std::string> order = OrderWithAnotherCaller(
        engine, "FOLVANE_GetCommentInkListCount", [&] { engine.GetCommentInkListArray(0, &id); });
    EXPECT_EQ(order, (std::vector<std::string>{"FOLVANE_GetCommentInkListCount",
                                               "FOLVANE_GetCommentInkListPointsByIndex",
                                               "FOLVANE_GetCommentInkListPointsByIndex", "FOLVANE_GetCommentCount"}));
    fake.Reset();
}

// The classification holds the lock from making the list to releasing it: a call from another
// thread comes after the whole run.
TEST(FakeFacadeLock, ClassificationRunsUnderOneHold)
{
    FolvaneEngine engine(true);
    OpenFakeDocument(engine);
    FakeEngine& fake = FakeEngine::Instance();
    fake.Return("FOLVANE_CreateXObjCategories", 0x9000);
    fake.Return("FOLVANE_GetXObjCategoryCount", 1);
    fake.Return("FOLVANE_GetXObjCategoryXObjPageIdCount", 3);
    fake.Return("FOLVANE_GetXObjCategoryXObjPageIdList", 3);
    fake.Return("FOLVANE_GetXObjCategoryXObjCount", 2);
    const std::vector<std::string> order = OrderWithAnotherCaller(
        engine, "FOLVANE_ClassifyXObjects", [&] { EXPECT_EQ(engine.ClassifyXObjects(3).size(), 1u); });
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), "FOLVANE_CreateXObjCategories");
    EXPECT_EQ(order[order.size() - 2], "FOLVANE_DestroyXObjCategories");
    EXPECT_EQ(order.back(), "FOLVANE_GetCommentCount");
    fake.Reset();
}

TEST(FakeFacadeLock, AnEngineThatThrowsLeavesTheLockFree)
{
    FolvaneEngine engine(true);
    OpenFakeDocument(engine);
    FakeEngine& fake = FakeEngine::Instance();
    for (const char* function : {"FOLVANE_GetCommentCount", "FOLVANE_GetCommentInfoList", "FOLVANE_HasOutlines"}) {
        fake.OnCall(function, [](const std::vector<FakeArg>&) -> int64_t { throw std::runtime_error("engine"); });
    }
    EXPECT_THROW(engine.GetCommentCount(0), std::runtime_error);
    EXPECT_THROW(engine.GetCommentInfoList(0), std::runtime_error);
    EXPECT_THROW(engine.HasOutlines(), std::runtime_error);
    fake.Return("FOLVANE_GetPageElementAtPos", 1);
    FOLVANE_PAGE_ELEMENT_s element{};
    std::thread other([&] { EXPECT_TRUE(engine.TryGetPageElementAtPos(0, FOLVANE_POINT_s{1, 1}, &element)); });
    other.join();
    fake.Reset();
}

TEST(FakeFacadeLock, WithoutThreadSafeNothingWaits)
{
    FolvaneEngine engine(false);
    OpenFakeDocument(engine);
    FakeEngine& fake = FakeEngine::Instance();
    fake.Return("FOLVANE_GetPageElementAtPos", 1);
    fake.Return("FOLVANE_GetCommentCount", 4);
    HeldEngine held(engine);
    // Both return while the other thread is still inside the engine.
    std::thread other([&] {
        FOLVANE_PAGE_ELEMENT_s element{};
        EXPECT_TRUE(engine.TryGetPageElementAtPos(0, FOLVANE_POINT_s{1, 1}, &element));
        EXPECT_EQ(engine.GetCommentCount(0), 4);
        engine.HasOutlines();
    });
    other.join();
    EXPECT_EQ(CallsWhileHeld().size(), 3u);
    held.Release();
    fake.Reset();
}
