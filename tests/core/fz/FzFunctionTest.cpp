/*
 * Checks how PDF functions are sampled into the four transfer tables, entry i standing for input i
 * / 255 and the result being scaled to 0 to 255. A single function serves all tables, an array
 * needs four functions, and other input is refused. The tables are filled with 7 first, which
 * shows whether a call wrote to them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FzDocTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzFunction.h"

using namespace folvane;
using fzdoctest::AddParsed;

namespace {

// Sets each byte to a known value, so entries a call did not touch can be recognised.
PdfTransferTables Filled(uint8_t value)
{
    PdfTransferTables t;
    memset(&t, value, sizeof(t));
    return t;
}

} // namespace

TEST(FzFunctionTest, OneFunctionFillsAllFourTables)
{
    TestLibDoc t;
    // With N 2 the function is x squared, so the middle of the table differs from a straight line.
    FzObject square = AddParsed(t.Get(), "<</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 2>>");
    PdfTransferTables tables = Filled(7);
    ASSERT_TRUE(FzFunction::LoadTransferTables(t.Get(), square, &tables));
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(0, tables.table[k][0]);
        // 255 * (128/255)^2 + 0.5 = 64.75
        EXPECT_EQ(64, tables.table[k][128]);
        EXPECT_EQ(255, tables.table[k][255]);
    }
}

TEST(FzFunctionTest, AnArrayOfFourFillsTheTablesInOrder)
{
    TestLibDoc t;
    FzObject array = AddParsed(t.Get(),
                               "[<</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>>"
                               " <</FunctionType 2/Domain[0 1]/C0[1]/C1[0]/N 1>>"
                               " <</FunctionType 2/Domain[0 1]/C0[0.5]/C1[0.5]/N 1>>"
                               " <</FunctionType 2/Domain[0 1]/C0[-1]/C1[3]/N 1>>]");
    PdfTransferTables tables = Filled(7);
    ASSERT_TRUE(FzFunction::LoadTransferTables(t.Get(), array, &tables));
    // At entry 100 the rising line gives 100, the falling one 255 - 100 = 155, and the constant
    // 0.5 * 255 + 0.5 = 128.
    EXPECT_EQ(100, tables.table[0][100]);
    EXPECT_EQ(155, tables.table[1][100]);
    EXPECT_EQ(128, tables.table[2][100]);
    // -1 + 4x clamps at both ends.
    EXPECT_EQ(0, tables.table[3][0]);
    // -1 + 4 * 60/255 is about -0.06 and becomes 0; at 200 the result is about 2.14 and becomes
    // 255.
    EXPECT_EQ(0, tables.table[3][60]);
    EXPECT_EQ(255, tables.table[3][200]);
}

TEST(FzFunctionTest, NamesShortArraysAndBrokenFunctionsLoadNothing)
{
    TestLibDoc t;
    // Names, three functions instead of four, four entries with a name among them, a dictionary
    // without a type, and a number.
    const char* cases[] = {
        "/Identity",
        "/Default",
        "[<</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>> <</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>>"
        " <</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>>]",
        "[<</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>> <</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>>"
        " <</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>> /Identity]",
        "<</Domain[0 1]>>",
        "42",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        PdfTransferTables tables = Filled(7);
        EXPECT_FALSE(FzFunction::LoadTransferTables(t.Get(), AddParsed(t.Get(), text), &tables));
        // A refused object must leave the tables as they were, even when its first functions were
        // valid.
        EXPECT_EQ(7, tables.table[0][0]);
        EXPECT_EQ(7, tables.table[3][255]);
    }
    PdfTransferTables tables = Filled(7);
    // A null object and a null document are refused as well.
    EXPECT_FALSE(FzFunction::LoadTransferTables(t.Get(), FzObject(), &tables));
    EXPECT_FALSE(FzFunction::LoadTransferTables(FzLibDoc(), AddParsed(t.Get(), "<</FunctionType 2/N 1>>"), &tables));
}
