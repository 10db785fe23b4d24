#include "navigation/PdfDate.h"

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
        size_t pos = 4 + (k - 1) * 2;
        if (n < pos + 2)
            return;
        *fields[k] = GroupValue(s, pos, 2);
    }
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

} // namespace folvane
