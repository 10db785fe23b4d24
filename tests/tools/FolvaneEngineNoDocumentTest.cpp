// Every facade method of the page-text, outline, attachment, link, image, comment, text-block and
// page-decoration families on a facade without a document: the engine's failure value, never a crash.

#include <gtest/gtest.h>

#include "FacadeMethodTable.h"

using namespace facadetable;

TEST(FolvaneEngineNoDocument, EveryMethodGivesItsFailureValue)
{
    for (bool threadSafe : {false, true}) {
        FolvaneEngine engine(threadSafe);
        MethodArgs args;
        for (const MethodRow& row : AllRows())
            EXPECT_EQ(row.call(engine, args), row.neutral) << row.label;
    }
}
