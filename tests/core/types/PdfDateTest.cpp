// Date texts: fields parsed as written, texts composed with the local zone's real offset (winter
// and summer, east and west of UTC), ordering by the calendar alone, display texts, and the
// present-time texts against the C library's clock.

#include <cstdio>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "ZoneScope.h"
#include "types/PdfDate.h"

using folvane::PdfDate;
using fzdoctest::ZoneScope;

namespace {

struct Fields {
    int year, month, day, hour, minute, second, zoneKind, zoneHours, zoneMinutes;
};

void ExpectFields(const Fields& want, const PdfDate& date)
{
    EXPECT_EQ(want.year, date.GetYear());
    EXPECT_EQ(want.month, date.GetMonth());
    EXPECT_EQ(want.day, date.GetDay());
    EXPECT_EQ(want.hour, date.GetHour());
    EXPECT_EQ(want.minute, date.GetMinute());
    EXPECT_EQ(want.second, date.GetSecond());
    EXPECT_EQ(want.zoneKind, date.GetZoneKind());
    EXPECT_EQ(want.zoneHours, date.GetZoneHours());
    EXPECT_EQ(want.zoneMinutes, date.GetZoneMinutes());
}

// "+HH'mm'" / "-HH'mm'" written here from the C library's offset, not by the engine.
std::string ZoneOf(const struct tm& local)
{
    const long off = local.tm_gmtoff;
    const long mag = off < 0 ? -off : off;
    char text[32];
    std::snprintf(text, sizeof text, "%c%02ld'%02ld'", off < 0 ? '-' : '+', mag / 3600, mag % 3600 / 60);
    return text;
}

const char* const kZones[] = {"UTC", "Asia/Kolkata", "America/New_York"};

} // namespace

TEST(PdfDateTest, ParsesFieldsAsWritten)
{
    const struct {
        const char* text;
        Fields want;
    } cases[] = {
        {"D:20240315093005+08'00'", {2024, 3, 15, 9, 30, 5, 1, 8, 0}},
        {"D:20240102030405-05'30'", {2024, 1, 2, 3, 4, 5, 2, 5, 30}},
        {"D:20240315093005Z00'00'", {2024, 3, 15, 9, 30, 5, 3, 0, 0}},
        {"20240315", {2024, 3, 15, 0, 0, 0, 0, 0, 0}},
        {"D:2024", {2024, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"D:12345", {1234, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"D:202", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // The zone is read only beyond 20 characters.
        {"D:20240315093005Z", {2024, 3, 15, 9, 30, 5, 0, 0, 0}},
        {"D:20240315093005-05'30", {2024, 3, 15, 9, 30, 5, 0, 0, 0}},
        // An unknown sign gives no zone kind, but the offset digits are still read.
        {"D:20240315093005X05'00'", {2024, 3, 15, 9, 30, 5, 0, 5, 0}},
        {"D:20241315", {2024, 13, 15, 0, 0, 0, 0, 0, 0}},
        {"D:2024AB15", {2024, 0, 15, 0, 0, 0, 0, 0, 0}},
        {"D:2024-115", {2024, -1, 15, 0, 0, 0, 0, 0, 0}},
        // Only an upper-case prefix is removed.
        {"d:20240315", {0, 24, 3, 15, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const PdfDate date(c.text);
        EXPECT_EQ(c.text, date.GetText());
        ExpectFields(c.want, date);
        PdfDate assigned;
        EXPECT_EQ(&assigned, &assigned.Assign(c.text));
        ExpectFields(c.want, assigned);
    }

    // Assign resets the calendar fields it cannot read but keeps the zone of the old text.
    PdfDate date("D:20240315093005+08'00'");
    date.Assign("D:2024");
    EXPECT_EQ("D:2024", date.GetText());
    ExpectFields({2024, 0, 0, 0, 0, 0, 1, 8, 0}, date);
    date.Assign("");
    ExpectFields({0, 0, 0, 0, 0, 0, 1, 8, 0}, date);
    date.Clear();
    EXPECT_EQ("", date.GetText());
    ExpectFields({0, 0, 0, 0, 0, 0, 0, 0, 0}, date);
}

TEST(PdfDateTest, ComposesFieldsWithTheLocalZonesRealOffset)
{
    const struct {
        const char* zone;
        const char* winter; // 2024-01-15 09:30:05
        const char* summer; // 2024-07-15 21:04:00
        Fields winterZone, summerZone;
    } cases[] = {
        {"UTC", "D:20240115093005+00'00'", "D:20240715210400+00'00'", {0, 0, 0, 0, 0, 0, 1, 0, 0},
         {0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"Asia/Kolkata", "D:20240115093005+05'30'", "D:20240715210400+05'30'", {0, 0, 0, 0, 0, 0, 1, 5, 30},
         {0, 0, 0, 0, 0, 0, 1, 5, 30}},
        {"America/New_York", "D:20240115093005-05'00'", "D:20240715210400-04'00'", {0, 0, 0, 0, 0, 0, 2, 5, 0},
         {0, 0, 0, 0, 0, 0, 2, 4, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        ZoneScope zone(c.zone);
        const PdfDate winter(2024, 1, 15, 9, 30, 5);
        const PdfDate summer(2024, 7, 15, 21, 4, 0);
        EXPECT_EQ(c.winter, winter.GetText());
        EXPECT_EQ(c.summer, summer.GetText());
        Fields w = c.winterZone, s = c.summerZone;
        w.year = s.year = 2024;
        w.month = 1, w.day = 15, w.hour = 9, w.minute = 30, w.second = 5;
        s.month = 7, s.day = 15, s.hour = 21, s.minute = 4, s.second = 0;
        ExpectFields(w, winter);
        ExpectFields(s, summer);
        // The composed text reads back as the same date.
        ExpectFields(w, PdfDate(winter.GetText()));
        ExpectFields(s, PdfDate(summer.GetText()));
    }

    // The year is written as it is; wide values keep all their digits.
    ZoneScope zone("UTC");
    EXPECT_EQ("D:9991231235959+00'00'", PdfDate(999, 12, 31, 23, 59, 59).GetText());
    EXPECT_EQ("D:20241315250061+00'00'", PdfDate(2024, 13, 15, 25, 0, 61).GetText());
    EXPECT_EQ("D:20240102030405+00'00'", PdfDate(2024, 1, 2, 3, 4, 5).GetText());
}

TEST(PdfDateTest, OrdersByTheCalendarFieldsOnly)
{
    const struct {
        const char* a;
        const char* b;
        int order; // -1 a before b, 0 neither, 1 b before a
    } cases[] = {
        // The zone does not count: 10:00 at +08 is after 09:00 at -05.
        {"D:20240315100000+08'00'", "D:20240315090000-05'00'", 1},
        {"D:20240315093005+08'00'", "D:20240315093005-05'00'", 0},
        {"D:20240315093005+08'00'", "D:20240315093005Z00'00'", 0},
        // The first field that differs decides.
        {"D:20231231235959", "D:20240101000000", -1},
        {"D:20240215", "D:20240314", -1},
        {"D:20240315093004", "D:20240315093005", -1},
        // Signed: a negative month is before month 0.
        {"D:2024-1", "D:2024", -1},
        // Different texts of the same fields are equal.
        {"20240315", "D:20240315000000", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const PdfDate a(c.a), b(c.b);
        EXPECT_EQ(c.order < 0, a < b);
        EXPECT_EQ(c.order > 0, b < a);
    }
}

TEST(PdfDateTest, DisplayTextShowsAZoneOnlyWhenOneWasRead)
{
    const struct {
        const char* text;
        const char* display;
    } cases[] = {
        {"D:20240102030405-05'30'", "2024/01/02 03:04:05-05:30"},
        {"D:20240315093005+08'00'", "2024/03/15 09:30:05+08:00"},
        {"D:20240315093005Z00'00'", "2024/03/15 09:30:05Z00:00"},
        {"D:20240315093005", "2024/03/15 09:30:05"},
        {"D:20240315093005-05'30", "2024/03/15 09:30:05"},
        {"D:20240315093005X05'00'", "2024/03/15 09:30:05"},
        {"D:2024", "2024/00/00 00:00:00"},
        {"", "00/00/00 00:00:00"},
        {"D:99991231235959+14'00'", "9999/12/31 23:59:59+14:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.display, folvane::PdfDateToDisplayText(c.text)) << c.text;
}

// The present-time texts agree with the C library's local time of the same second, zone included.
TEST(PdfDateTest, PresentTimeTextsMatchTheLocalClock)
{
    for (const char* name : kZones) {
        SCOPED_TRACE(name);
        ZoneScope zone(name);
        bool sameSecond = false;
        for (int attempt = 0; attempt < 2 && !sameSecond; ++attempt) {
            const time_t before = time(nullptr);
            const std::string text = folvane::CurrentPdfDateText();
            const std::string display = folvane::CurrentDateDisplayText();
            const PdfDate now = PdfDate::Now();
            const time_t after = time(nullptr);
            if (before != after)
                continue;
            sameSecond = true;
            struct tm local;
            ASSERT_NE(nullptr, localtime_r(&before, &local));
            char digits[32], shown[32];
            ASSERT_NE(0u, strftime(digits, sizeof digits, "%Y%m%d%H%M%S", &local));
            ASSERT_NE(0u, strftime(shown, sizeof shown, "%Y/%m/%d,%H:%M:%S", &local));
            const std::string expected = std::string("D:") + digits + ZoneOf(local);
            EXPECT_EQ(expected, text);
            EXPECT_EQ(shown, display);
            EXPECT_EQ(expected, now.GetText());
            EXPECT_EQ(local.tm_year + 1900, now.GetYear());
            EXPECT_EQ(local.tm_mon + 1, now.GetMonth());
            EXPECT_EQ(local.tm_mday, now.GetDay());
            EXPECT_EQ(local.tm_hour, now.GetHour());
            EXPECT_EQ(local.tm_min, now.GetMinute());
            EXPECT_EQ(local.tm_sec, now.GetSecond());
            EXPECT_EQ(local.tm_gmtoff < 0 ? PdfDate::kZoneMinus : PdfDate::kZonePlus, now.GetZoneKind());
            if (std::string(name) == "Asia/Kolkata") {
                ASSERT_GE(text.size(), 7u);
                EXPECT_EQ("+05'30'", text.substr(text.size() - 7));
                EXPECT_EQ(5, now.GetZoneHours());
                EXPECT_EQ(30, now.GetZoneMinutes());
            }
        }
        EXPECT_TRUE(sameSecond) << "the clock ticked over twice";
    }
}
