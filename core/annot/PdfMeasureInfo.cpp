#include "annot/PdfMeasureInfo.h"

#include "annot/PdfAnnotText.h"
#include "fz/FzObject.h"
#include "types/PdfString.h"

namespace folvane {

namespace {

struct UnitRow {
    const char* symbol;
    const char* chinese;
};
// Codes 1..11.
const UnitRow kUnits[] = {
    {"pt", "\xE7\x82\xB9"},
    {"pc", "\xE6\xB4\xBE\xE5\x8D\xA1"},
    {"mm", "\xE6\xAF\xAB\xE7\xB1\xB3"},
    {"cm", "\xE5\x8E\x98\xE7\xB1\xB3"},
    {"dm", "\xE5\x88\x86\xE7\xB1\xB3"},
    {"m", "\xE7\xB1\xB3"},
    {"km", "\xE5\x8D\x83\xE7\xB1\xB3"},
    {"in", "\xE8\x8B\xB1\xE5\xAF\xB8"},
    {"ft", "\xE8\x8B\xB1\xE5\xB0\xBA"},
    {"yd", "\xE7\xA0\x81"},
    {"mi", "\xE8\x8B\xB1\xE9\x87\x8C"},
};
constexpr int32_t kUnitCount = sizeof(kUnits) / sizeof(kUnits[0]);

std::string NameOf(const FzObject& dict, const char* key)
{
    const FzObject v = dict.DictGet(key);
    return v.IsName() ? v.ToName() : std::string();
}

std::string TextOf(const FzObject& dict, const char* key)
{
    return PdfString(dict.DictGet(key)).ToUtf8();
}

// "10ft" -> number part "10", unit part "ft".
void SplitNumberAndUnit(const std::string& word, std::string& number, std::string& unit)
{
    for (char c : word) {
        if ((c >= '0' && c <= '9') || c == '.')
            number += c;
        else
            unit += c;
    }
}

void ParseScaleRatio(PdfMeasureInfo& info)
{
    const std::vector<std::string> words = SplitAtChar(info.scaleRatio, ' ');
    if (words.size() == 3) {
        std::string number;
        std::string unit;
        SplitNumberAndUnit(words[0], number, unit);
        info.documentValue = ReadDecimal(number);
        info.documentUnit = MeasureUnitFromName(unit);
        number.clear();
        unit.clear();
        SplitNumberAndUnit(words[2], number, unit);
        info.realValue = ReadDecimal(number);
        info.realUnit = MeasureUnitFromName(unit);
    } else if (words.size() >= 4) {
        info.documentValue = ReadDecimal(words[0]);
        info.documentUnit = MeasureUnitFromName(words[1]);
        info.realValue = ReadDecimal(words[3]);
        info.realUnit = words.size() == 5 ? MeasureUnitFromName(words[4]) : 0;
    }
    if (info.documentUnit == 0)
        info.documentUnit = 4;
}

} // namespace

int32_t MeasureUnitFromName(const std::string& name)
{
    for (int32_t i = 0; i < kUnitCount; ++i) {
        if (name == kUnits[i].symbol || name == kUnits[i].chinese)
            return i + 1;
    }
    if (name == "p")
        return 2;
    if (name == "inch")
        return 8;
    return 0;
}

const char* MeasureUnitSymbol(int32_t unit)
{
    return unit >= 1 && unit <= kUnitCount ? kUnits[unit - 1].symbol : "";
}

void ReadNumberFormats(const FzObject& array, std::vector<PdfNumberFormat>& formats)
{
    if (!array.IsArray())
        return;
    for (int i = 0, n = array.ArrayLength(); i < n; ++i) {
        const FzObject dict = array.ArrayGet(i);
        if (!dict.IsDict())
            continue;
        PdfNumberFormat f;
        f.type = NameOf(dict, "Type");
        f.format = NameOf(dict, "F");
        f.labelPosition = NameOf(dict, "O");
        f.label = TextOf(dict, "U");
        f.thousandsSeparator = TextOf(dict, "RT");
        f.decimalSeparator = TextOf(dict, "RD");
        f.prefix = TextOf(dict, "PS");
        f.suffix = TextOf(dict, "SS");
        f.factor = dict.DictGet("C").ToReal();
        const FzObject d = dict.DictGet("D");
        if (f.format == "D")
            f.precision = d.IsInt() ? d.ToInt() : 100;
        else if (f.format == "F")
            f.precision = d.IsInt() ? d.ToInt() : 16;
        else
            f.precision = d.ToInt();
        f.forceDenominator = dict.DictGet("FD").ToBool();
        formats.push_back(std::move(f));
    }
}

PdfMeasureInfo ReadMeasureDict(const FzObject& measure)
{
    PdfMeasureInfo info;
    if (!measure.IsDict())
        return info;
    info.type = NameOf(measure, "Type");
    info.subtype = NameOf(measure, "Subtype");
    info.scaleRatio = TextOf(measure, "R");
    ParseScaleRatio(info);
    ReadNumberFormats(measure.DictGet("X"), info.x);
    ReadNumberFormats(measure.DictGet("Y"), info.y);
    ReadNumberFormats(measure.DictGet("D"), info.d);
    ReadNumberFormats(measure.DictGet("A"), info.a);
    ReadNumberFormats(measure.DictGet("T"), info.t);
    ReadNumberFormats(measure.DictGet("S"), info.s);
    ReadNumberFormats(measure.DictGet("O"), info.o);
    info.cyx = measure.DictGet("CYX").ToReal();
    return info;
}

} // namespace folvane
