/*
 * Checks that Get on an absent key returns an empty text and adds the key, that Set overwrites,
 * and that a copy keeps its entry after the original erases it.
 */
#include <gtest/gtest.h>

#include "types/PdfStringMap.h"

using folvane::PdfStringMap;

TEST(PdfStringMap, GetInsertsMissingKeys)
{
    PdfStringMap map;
    EXPECT_FALSE(map.Contains("path"));
    EXPECT_EQ(map.Get("path"), "");
    EXPECT_TRUE(map.Contains("path"));

    map.Set("path", "tail");
    EXPECT_EQ(map.Get("path"), "tail");
    map.Set("path", "body");
    EXPECT_EQ(map.Get("path"), "body");

    PdfStringMap copy = map;
    map.Erase("path");
    map.Erase("absent");
    EXPECT_FALSE(map.Contains("path"));
    EXPECT_EQ(copy.Get("path"), "body");
}
