/*
 * Checks a strict UTF-8 decoder that gives either all code points of a text or none. One bad
 * sequence discards the valid characters around it, so an empty result can mean empty input as
 * well as malformed input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "types/PdfUtf8.h"

using folvane::Utf8ToCodePoints;

TEST(PdfUtf8, DecodesWellFormedTextAndRefusesAnyMalformedSequenceWhole)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint32_t> expected;
    };
    // The limits are tested from both sides: F48FBFBF is U+10FFFF and accepted, F4908080 would be
    // 0x110000 and is refused; ED9FBF is U+D7FF, while EDA080 would be the surrogate D800.
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"ascii", "Ab 1", {0x41, 0x62, 0x20, 0x31}},
        {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", {0xE9, 0x4E2D, 0x1F600}},
        {"emoji alone", "\xF0\x9F\x98\x80", {0x1F600}},
        {"largest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"last before surrogates", "\xED\x9F\xBF", {0xD7FF}},
        {"embedded NUL kept", std::string("a\0b", 3), {0x61, 0, 0x62}},
        {"bad continuation", "a\xC3\x41", {}},
        {"stray continuation", "a\x80", {}},
        {"overlong two bytes", "\xC0\xAF", {}},
        {"overlong C1", "\xC1\xBF", {}},
        {"overlong three bytes", "\xE0\x80\xAF", {}},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", {}},
        {"high surrogate", "\xED\xA0\x80", {}},
        {"low surrogate", "x\xED\xBF\xBFy", {}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {}},
        {"lead F5", "\xF5\x80\x80\x80", {}},
        {"lead FF", "\xFF", {}},
        {"cut short in the middle", "\xE4\xB8 ok", {}},
        {"cut short at the end", "ok\xF0\x9F\x98", {}},
        {"lone lead at the end", "ok\xC3", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Utf8ToCodePoints(c.text));
    }
}
