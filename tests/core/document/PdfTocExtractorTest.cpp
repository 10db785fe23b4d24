// The dot-leader cut of the titles taken from contents pages.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/PdfTocExtractor.h"

using folvane::PdfTocExtractor;

namespace {

// Widens each char to one code, which suits the plain ASCII texts below.
std::vector<uint32_t> Codes(const std::string& text)
{
    return std::vector<uint32_t>(text.begin(), text.end());
}

} // namespace

TEST(PdfTocExtractor, DotLeaderCut)
{
    struct Case {
        const char* text;
        const char* title;
    };
    // Three dots are left alone, while longer runs are cut, spaced or not. The space before the
    // leader stays in the title, a text made of dots keeps its first one, and four dots are cut
    // when a space follows but not at the very end.
    const Case cases[] = {
        {"Intro ......... 3", "Intro "},
        {"Intro . . . . . 3", "Intro "},
        {"3.1 Scope", "3.1 Scope"},
        {"Wait...", "Wait..."},
        {"......", "."},
        {"A.... ", "A"},
        {"A....", "A...."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Codes(c.title), PdfTocExtractor::CutAtDotLeader(Codes(c.text))) << c.text;
}
