#pragma once

#include <cstdint>
#include <string>

namespace folvane {

// A PDF date-time: the date text ("D:YYYYMMDDHHmmSS" and an optional zone) together with the
// calendar fields parsed from it. Fields are stored as written; nothing is range-checked.
class PdfDate {
public:
    enum ZoneKind : int32_t { kZoneNone = 0, kZonePlus = 1, kZoneMinus = 2, kZoneUtc = 3 };

    PdfDate() = default;
    explicit PdfDate(const std::string& text);

    // Stores the text and parses it; the other fields are not reset first.
    PdfDate& Assign(const std::string& text);
    void Parse();
    void Clear();

    const std::string& GetText() const { return m_text; }
    int32_t GetYear() const { return m_year; }
    int32_t GetMonth() const { return m_month; }
    int32_t GetDay() const { return m_day; }
    int32_t GetHour() const { return m_hour; }
    int32_t GetMinute() const { return m_minute; }
    int32_t GetSecond() const { return m_second; }
    int32_t GetZoneKind() const { return m_zoneKind; }
    int32_t GetZoneHours() const { return m_zoneHours; }
    int32_t GetZoneMinutes() const { return m_zoneMinutes; }

private:
    std::string m_text;
    int32_t m_year = 0;
    int32_t m_month = 0;
    int32_t m_day = 0;
    int32_t m_hour = 0;
    int32_t m_minute = 0;
    int32_t m_second = 0;
    int32_t m_zoneKind = kZoneNone;
    int32_t m_zoneHours = 0;
    int32_t m_zoneMinutes = 0;

public:
    // The calendar fields as given (not validated), with a date text carrying the local zone's
    // real UTC offset at that time, as the file layer writes it ("+HH'mm'" or "-HH'mm'").
    PdfDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
    // "+HH'mm'" or "-HH'mm'" for an offset in seconds east of UTC.
    static std::string FormatZone(long offsetSeconds);
};

} // namespace folvane
