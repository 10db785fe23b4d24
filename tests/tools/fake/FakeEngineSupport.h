#pragma once

// A facade holding a document of the fake engine, and how a recorded call is compared.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeEngine.h"
#include "FolvaneEngine.h"

namespace fakeengine {

// The document handle the fake hands out.
inline folvane_document FakeDocument()
{
    return reinterpret_cast<folvane_document>(static_cast<intptr_t>(0x1000));
}

// Opens a one-page fake document and forgets the calls of the opening; scripts stay clean.
inline void OpenFakeDocument(FolvaneEngine& engine)
{
    FakeEngine& fake = FakeEngine::Instance();
    fake.Reset();
    fake.OnCall("FOLVANE_LoadFile", [](const std::vector<FakeArg>& a) {
        *a[2].Out<int32_t>() = 0;
        return static_cast<int64_t>(0x1000);
    });
    fake.Return("FOLVANE_GetPageCount", 1);
    ASSERT_EQ(engine.LoadFile("fake.pdf", ""), 0);
    fake.Reset();
}

// Expected arguments against the recorded ones; "*" matches anything.
inline ::testing::AssertionResult ArgsMatch(const std::vector<std::string>& expected,
                                            const std::vector<std::string>& actual)
{
    bool same = expected.size() == actual.size();
    for (size_t i = 0; same && i < expected.size(); ++i)
        same = expected[i] == "*" || expected[i] == actual[i];
    if (same)
        return ::testing::AssertionSuccess();
    std::string text = "expected (";
    for (const std::string& e : expected)
        text += e + " ";
    text += ") got (";
    for (const std::string& a : actual)
        text += a + " ";
    return ::testing::AssertionFailure() << text << ")";
}

} // namespace fakeengine
