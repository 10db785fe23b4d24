/*
 * Parses PDF date texts into calendar and zone fields and formats moments back into such texts.
 * Present-time values start in TextAt, which takes the local time and appends the zone through
 * FormatZone; Now then parses that text, so its fields and text agree. The constructor from
 * calendar fields works the other way round, storing the numbers and building the text from them.
 * Display texts are printed from the parsed fields, so a part that was not read shows as zero.
 */
#include "types/PdfDate.h"

#include <climits>
#include <cstdio>
#include <ctime>

namespace folvane {

namespace {

// Decimal value of text[pos, pos+len) read like atoi: leading blanks and one sign accepted,
// stops at the first non-digit; no digits give 0.
int32_t GroupValue(const std::string& text, size_t pos, size_t len)
{
    size_t end = pos + len;
    if (end > text.size())
        end = text.size();
    size_t i = pos;
    while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'
                       || text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Parse passes groups of at most four characters, so the result lies between -999 and 9999 and
    // the cast loses nothing.
    int64_t value = 0;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return static_cast<int32_t>(negative ? -value : value);
}

} // namespace

PdfDate::PdfDate(const std::string& text) : m_text(text)
{
    Parse();
}

PdfDate& PdfDate::Assign(const std::string& text)
{
    m_text = text;
    Parse();
    return *this;
}

void PdfDate::Parse()
{
    // The prefix is removed from a copy, so GetText still returns the text as it was given, while
    // the positions below count from the first year digit.
    std::string s = m_text;
    if (s.size() >= 2 && s[0] == 'D' && s[1] == ':')
        s.erase(0, 2);
    const size_t n = s.size();
    int32_t* fields[] = {&m_year, &m_month, &m_day, &m_hour, &m_minute, &m_second};
    for (int32_t* f : fields)
        *f = 0;
    if (n < 4)
        return;
    m_year = GroupValue(s, 0, 4);
    // Month to second: two characters each, read only while the text is long enough.
    for (size_t k = 1; k < 6; ++k) {
        // Month starts at 4, day at 6 and second at 12. For "20240305" the day still fits, but the
        // hour would need 10 characters, so parsing ends with the time at zero.
        size_t pos = 4 + (k - 1) * 2;
        if (n < pos + 2)
            return;
        *fields[k] = GroupValue(s, pos, 2);
    }
    // A zone is read only from 21 characters on: 14 digits and seven more, as in "+05'30'". The
    // sign is at 14, the hours at 15, and the minutes at 18, past the apostrophe. A shorter text
    // returns here with the zone fields untouched.
    if (n <= 20)
        return;
    switch (s[14]) {
    case '+': m_zoneKind = kZonePlus; break;
    case '-': m_zoneKind = kZoneMinus; break;
    case 'Z': m_zoneKind = kZoneUtc; break;
    default: m_zoneKind = kZoneNone; break;
    }
    m_zoneHours = GroupValue(s, 15, 2);
    m_zoneMinutes = GroupValue(s, 18, 2);
}

void PdfDate::Clear()
{
    *this = PdfDate();
}

namespace {

// Seconds east of UTC of the local zone at that local time (daylight saving included); the
// present offset when the fields name no representable time.
long LocalOffsetAt(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    struct tm fields = {};
    const int64_t tmYear = static_cast<int64_t>(year) - 1900;
    // The clamp keeps the year within int for the cast. The month is left alone at INT32_MIN
    // because subtracting 1 would overflow.
    fields.tm_year = tmYear < -2000000000 ? -2000000000 : tmYear > 2000000000 ? 2000000000 : static_cast<int>(tmYear);
    fields.tm_mon = month == INT32_MIN ? month : month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative value lets mktime itself work out whether daylight saving applied at that time.
    fields.tm_isdst = -1;
    time_t when = mktime(&fields);
    if (when == static_cast<time_t>(-1))
        when = time(nullptr);
    struct tm local;
    if (!localtime_r(&when, &local))
        return 0;
    return local.tm_gmtoff;
}

} // namespace

PdfDate::PdfDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
    : m_year(year), m_month(month), m_day(day), m_hour(hour), m_minute(minute), m_second(second)
{
    char stamp[96];
    // The year unpadded, as %Y writes it in the present-time texts.
    std::snprintf(stamp, sizeof stamp, "D:%d%02d%02d%02d%02d%02d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(day), static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second));
    // The zone fields are set here because Parse does not run; it would misread numbers wider than
    // their groups, such as the year 12345. An offset of -12600 gives the text "-03'30'", kind
    // minus, 3 hours and 30 minutes.
    const long offset = LocalOffsetAt(year, month, day, hour, minute, second);
    m_text = stamp + FormatZone(offset);
    const long magnitude = offset < 0 ? -offset : offset;
    m_zoneKind = offset < 0 ? kZoneMinus : kZonePlus;
    m_zoneHours = static_cast<int32_t>(magnitude / 3600);
    m_zoneMinutes = static_cast<int32_t>((magnitude % 3600) / 60);
}

PdfDate PdfDate::Now()
{
    return PdfDate(CurrentPdfDateText());
}

std::string PdfDate::TextAt(int64_t time)
{
    const time_t t = static_cast<time_t>(time);
    struct tm local;
    if (!localtime_r(&t, &local))
        return std::string();
    char stamp[64];
    if (strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local) == 0)
        return std::string();
    // tm_gmtoff includes daylight saving in force at that moment.
    return std::string("D:") + stamp + FormatZone(local.tm_gmtoff);
}

// The first differing field decides: March 5 is not before February 28 of the same year, since 3
// and 2 settle it before the days are compared. Equal fields give false both ways. Times in
// different zones are compared as written, without conversion to UTC.
bool PdfDate::operator<(const PdfDate& other) const
{
    const int32_t mine[] = {m_year, m_month, m_day, m_hour, m_minute, m_second};
    const int32_t theirs[] = {other.m_year, other.m_month, other.m_day, other.m_hour, other.m_minute, other.m_second};
    for (size_t i = 0; i < 6; ++i) {
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i];
    }
    return false;
}

std::string CurrentPdfDateText()
{
    return PdfDate::TextAt(static_cast<int64_t>(time(nullptr)));
}

std::string CurrentDateDisplayText()
{
    // Taken from the date text so that both present-time texts come from one formatter.
    const PdfDate now = PdfDate::Now();
    // Without a local time the fields would all be zero and print as if they were a date.
    if (now.GetText().empty())
        return std::string();
    char text[96];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d,%02d:%02d:%02d", static_cast<int>(now.GetYear()),
                  static_cast<int>(now.GetMonth()), static_cast<int>(now.GetDay()), static_cast<int>(now.GetHour()),
                  static_cast<int>(now.GetMinute()), static_cast<int>(now.GetSecond()));
    return text;
}

// "D:20240305143000+05'30'" becomes "2024/03/05 14:30:00+05:30", while "2024" becomes "2024/00/00
// 00:00:00" with no zone.
std::string PdfDateToDisplayText(const std::string& text)
{
    const PdfDate date(text);
    char out[160];
    int used = std::snprintf(out, sizeof out, "%02d/%02d/%02d %02d:%02d:%02d", static_cast<int>(date.GetYear()),
                             static_cast<int>(date.GetMonth()), static_cast<int>(date.GetDay()),
                             static_cast<int>(date.GetHour()), static_cast<int>(date.GetMinute()),
                             static_cast<int>(date.GetSecond()));
    std::string display = used > 0 ? std::string(out) : std::string();
    // A zone that was not read has no sign to show: its zero fields would read as a time.
    static const char kSigns[] = {'\0', '+', '-', 'Z'};
    const int32_t kind = date.GetZoneKind();
    // This test also keeps the index into kSigns within its four entries.
    if (kind <= PdfDate::kZoneNone || kind > PdfDate::kZoneUtc)
        return display;
    used = std::snprintf(out, sizeof out, "%c%02d:%02d", kSigns[kind], static_cast<int>(date.GetZoneHours()),
                         static_cast<int>(date.GetZoneMinutes()));
    if (used > 0)
        display += out;
    return display;
}

std::string PdfDate::FormatZone(long offsetSeconds)
{
    const char sign = offsetSeconds < 0 ? '-' : '+';
    // The sign is taken off before dividing, since a negative offset would also leave a negative
    // remainder for the minutes. 19800 gives 5 hours and 1800 / 60 = 30 minutes, so "+05'30'".
    const long magnitude = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld'%02ld'", sign, magnitude / 3600, (magnitude % 3600) / 60);
    return zone;
}

} // namespace folvane
