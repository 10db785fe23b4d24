#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "content/PdfContentFormat.h"

using folvane::PdfContentFormat;

namespace {

std::string Real(double v)
{
    std::ostringstream out;
    PdfContentFormat::WriteReal(out, v);
    return out.str();
}

} // namespace

// Six decimals where they read back as the same float, else the digits the float needs.
TEST(PdfContentFormatTest, RealsReadBackAsTheSameFloat)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.0, "1.000000"},
        {-2.25, "-2.250000"},
        {-0.0, "-0.000000"},
        {0.1f, "0.100000"},
        {123456.789f, "123456.789062"},
        {3000000000.0, "3000000000.000000"},
        {0.0000787f, "0.0000787"},
        {0.0000004f, "0.0000004"},
        {1.00000012f, "1.0000001"},
        {-1e-9f, "-0.000000001"},
        {std::nan(""), "0.000000"},
        {std::numeric_limits<double>::infinity(), "340282346638528859811704183484516925440.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = Real(c.value);
        EXPECT_EQ(text, c.text);
        float back = 0.0f;
        ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), back).ec, std::errc());
        if (std::isfinite(c.value)) {
            EXPECT_EQ(back, static_cast<float>(c.value));
        }
    }
    // Every float of a wide sample reads back as itself, and only a few need more than six
    // decimals.
    int longer = 0;
    for (float v = 1e-6f; v < 1e7f; v *= 1.37f) {
        const std::string text = Real(v);
        float back = 0.0f;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, v) << text;
        if (text.size() - text.find('.') - 1 != 6)
            ++longer;
    }
    EXPECT_GT(longer, 0);
}
