/*
 * Checks a newly built PdfDestination: no page, NaN for the coordinates and zoom, and the name
 * held as text and as the original string. Page index 0 is a real target, -1 means none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "navigation/PdfDestination.h"

using folvane::PdfDestination;
using folvane::PdfString;

TEST(PdfDestination, NamedDestinationStartsWithoutTarget)
{
    // A string name as read from a file: kept as bytes, decoded into the text name.
    const char raw[] = "\xFE\xFF\x00S\x00" "1";
    // The bytes are FE FF, 00 53 and 00 31. The explicit length 6 keeps the zeros and leaves out
    // the literal's terminator.
    const PdfString read(std::vector<char>(raw, raw + 6));
    PdfDestination dest(true, read);
    EXPECT_TRUE(dest.local);
    EXPECT_EQ(dest.pageObjectNumber, 0);
    EXPECT_EQ(dest.pageGeneration, 0);
    EXPECT_EQ(dest.pageIndex, -1);
    EXPECT_EQ(dest.kind, 0u);
    for (float v : {dest.left, dest.bottom, dest.right, dest.top, dest.zoom})
        EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(dest.name, "S1");
    EXPECT_EQ(dest.nameString.GetBytes(), read.GetBytes());
    EXPECT_TRUE(dest.nameString.GetText().empty());
    EXPECT_FALSE(dest.HasPage());
    dest.pageIndex = 0;
    EXPECT_TRUE(dest.HasPage());

    const PdfDestination remote(false, PdfString(std::string("Chapter")));
    EXPECT_FALSE(remote.local);
    EXPECT_EQ(remote.name, "Chapter");
    EXPECT_EQ(remote.nameString.GetText(), "Chapter");
}
