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

    // The present moment in the local zone, text and fields.
    static PdfDate Now();
    // The date text of a moment (seconds since the epoch) in the local zone with the zone's real
    // offset at that moment; empty when the moment has no local time. The one formatter of
    // "now" behind CurrentPdfDateText and the file layer.
    static std::string TextAt(int64_t time);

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

    // By the calendar fields only, year first; text and zone play no part.
    bool operator<(const PdfDate& other) const;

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

// "D:YYYYMMDDHHmmSS" of the present local time with the local zone's offset.
std::string CurrentPdfDateText();
// The present local time as "YYYY/MM/DD,HH:mm:SS".
std::string CurrentDateDisplayText();
// A date text as "YYYY/MM/DD HH:mm:SS" and, when the text carried a zone, "+HH:mm", "-HH:mm"
// or "ZHH:mm" after it.
std::string PdfDateToDisplayText(const std::string& text);

} // namespace folvane
