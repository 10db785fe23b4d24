/*
 * Converts between a PDF Measure dictionary and the record that holds its scale and number
 * formats. Reading takes the ratio text apart into two values with unit codes, then collects the
 * format arrays. Writing first fills the gaps in the caller's record and then builds new
 * dictionaries from it, so the record changes too. Both directions rest on one unit table, whose
 * row position plus one is the unit code.
 */
#include "annot/PdfMeasureInfo.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include "annot/PdfAnnotText.h"
#include "fz/FzObject.h"
#include "types/PdfString.h"

namespace folvane {

namespace {

// Row order fixes the codes, so a row put in the middle would shift the meaning of the codes after
// it. The factor turns points into the unit: for mm it is about 25.4 / 72 = 0.3528.
struct UnitRow {
    const char* symbol;
    const char* chinese;
    float pointFactor; // points to the unit
};
// Codes 1..11.
const UnitRow kUnits[] = {
    {"pt", "\xE7\x82\xB9", 1.0f},
    {"pc", "\xE6\xB4\xBE\xE5\x8D\xA1", 0.083333336f},
    {"mm", "\xE6\xAF\xAB\xE7\xB1\xB3", 0.3527785f},
    {"cm", "\xE5\x8E\x98\xE7\xB1\xB3", 0.035277847f},
    {"dm", "\xE5\x88\x86\xE7\xB1\xB3", 0.003527785f},
    {"m", "\xE7\xB1\xB3", 0.00035277847f},
    {"km", "\xE5\x8D\x83\xE7\xB1\xB3", 3.527785e-07f},
    {"in", "\xE8\x8B\xB1\xE5\xAF\xB8", 0.013888889f},
    {"ft", "\xE8\x8B\xB1\xE5\xB0\xBA", 0.0011574074f},
    {"yd", "\xE7\xA0\x81", 0.00038580247f},
    {"mi", "\xE8\x8B\xB1\xE9\x87\x8C", 2.1920594e-07f},
};
constexpr int32_t kUnitCount = sizeof(kUnits) / sizeof(kUnits[0]);

// A missing entry, or one that is not a name, reads as empty, and PutNameIfAny leaves an empty
// name out again when writing.
std::string NameOf(const FzObject& dict, const char* key)
{
    const FzObject v = dict.DictGet(key);
    return v.IsName() ? v.ToName() : std::string();
}

std::string TextOf(const FzObject& dict, const char* key)
{
    return dict.DictGet(key).ToPdfString().ToUtf8();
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

bool IsChineseLocale(const std::string& locale)
{
    return locale.empty() || locale == "zh-CN";
}

// An unknown code gives 0, which makes the default X factor in WriteMeasureDict 0 as well.
float UnitFactor(int32_t unit)
{
    return unit >= 1 && unit <= kUnitCount ? kUnits[unit - 1].pointFactor : 0.0f;
}

// A document value of 0 gives an infinite factor; a PDF number cannot be inf or nan, so 0 is
// written in its place.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}


// The format name stays empty, so WriteNumberFormats writes no F and no D for these entries.
PdfNumberFormat DefaultFormat(std::string label, float factor)
{
    PdfNumberFormat f;
    f.label = std::move(label);
    f.factor = factor;
    f.precision = 100;
    return f;
}

void PutTextIfAny(const FzObject& dict, const char* key, const std::string& text)
{
    if (!text.empty())
        dict.DictPut(key, FzObject::NewString(dict.GetDocument(), PdfString(text)));
}

void PutNameIfAny(const FzObject& dict, const char* key, const std::string& name)
{
    if (!name.empty())
        dict.DictPut(key, FzObject::NewName(dict.GetDocument(), name));
}

// Takes the ratio in two spellings. "1cm = 10m" is three words, each number joined to its unit; "1
// cm = 10 m" is five, with the second value at index 3. Four words, as in "1 cm = 10", leave the
// real unit 0. With any other count the values stay as they were.
void ParseScaleRatio(PdfMeasureInfo& info)
{
    const std::vector<std::string> words = SplitAtChar(info.scaleRatio, ' ');
    if (words.size() == 3) {
        std::string number;
        std::string unit;
        SplitNumberAndUnit(words[0], number, unit);
        info.documentValue = ReadDecimal(number);
        info.documentUnit = MeasureUnitFromName(unit);
        // SplitNumberAndUnit appends to its outputs. Without clearing, "1cm = 10m" would give 110
        // and "cmm" for the second side.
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
    // Code 4 is cm. Every dictionary read therefore ends with a document unit, which lets
    // WriteMeasureDict compose a ratio when R was missing.
    if (info.documentUnit == 0)
        info.documentUnit = 4;
}

} // namespace

// The match is exact and case-sensitive: "cm" gives 4, "CM" gives 0.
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

// The pointer leads to static text, so the caller does not free it.
const char* MeasureUnitSymbol(int32_t unit)
{
    return unit >= 1 && unit <= kUnitCount ? kUnits[unit - 1].symbol : "";
}

std::string MeasureUnitChineseName(int32_t unit)
{
    return unit >= 1 && unit <= kUnitCount ? kUnits[unit - 1].chinese : "";
}

std::string MeasureUnitLabel(int32_t unit, const std::string& locale)
{
    return IsChineseLocale(locale) ? MeasureUnitChineseName(unit) : std::string(MeasureUnitSymbol(unit));
}

// Code 6 gives "m" followed by a superscript two in a locale such as "en". An unknown code still
// gives the square mark alone, not an empty label.
std::string MeasureAreaLabel(int32_t unit, const std::string& locale)
{
    if (IsChineseLocale(locale))
        return CodePointsToUtf8({0x5E73, 0x65B9}) + MeasureUnitChineseName(unit);
    return MeasureUnitSymbol(unit) + CodePointsToUtf8({0xB2});
}

std::string FormatMeasureValue(double value, int decimals)
{
    // The program's locale may use a decimal comma; the file and the label use a point.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // 2.5 with 3 decimals gives "2.500"; trailing zeros are kept.
    out << std::fixed << std::setprecision(decimals) << (std::isfinite(value) ? value : 0.0);
    return out.str();
}

std::string CodePointsToUtf8(const std::vector<int32_t>& codePoints)
{
    std::string out;
    char bytes[4];
    for (int32_t cp : codePoints) {
        // Zero, negative values and those above the last Unicode code point are skipped. The
        // remaining ones need at most four bytes, which is the size of the buffer.
        if (cp > 0 && cp <= 0x10FFFF)
            out.append(bytes, static_cast<size_t>(EncodeUtf8CodePoint(bytes, static_cast<uint32_t>(cp))));
    }
    return out;
}

void ReadNumberFormats(const FzObject& array, std::vector<PdfNumberFormat>& formats)
{
    if (!array.IsArray())
        return;
    // Elements that are not dictionaries are skipped, so a position in the list may differ from
    // the position in the array.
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
        // What a missing or non-integer D means depends on F: 100 for D, 16 for F.
        // WriteNumberFormats leaves D out for exactly these values, so the two places must change
        // together.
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
    // Needs scaleRatio, so it runs after R has been read.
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

FzObject WriteNumberFormats(FzLibDoc document, const std::vector<PdfNumberFormat>& formats)
{
    if (formats.empty())
        return FzObject();
    FzObject array = FzObject::NewArray(document, static_cast<int>(formats.size()));
    for (const PdfNumberFormat& f : formats) {
        FzObject dict = FzObject::NewDict(document, 11);
        PutNameIfAny(dict, "Type", f.type);
        // U is always there, an empty label as an empty string.
        if (f.label.empty())
            dict.DictPut("U", FzObject::NewEmptyString(document));
        else
            dict.DictPut("U", FzObject::NewString(document, PdfString(f.label)));
        dict.DictPut("C", FzObject::NewReal(document, Finite(f.factor)));
        PutNameIfAny(dict, "F", f.format);
        // D is left out where it holds the reader's default.
        if ((f.format == "D" && f.precision != 100) || (f.format == "F" && f.precision != 16))
            dict.DictPut("D", FzObject::NewInt(document, f.precision));
        if (f.forceDenominator)
            dict.DictPut("FD", FzObject::NewBool(document, true));
        PutTextIfAny(dict, "RT", f.thousandsSeparator);
        PutTextIfAny(dict, "RD", f.decimalSeparator);
        PutTextIfAny(dict, "PS", f.prefix);
        PutTextIfAny(dict, "SS", f.suffix);
        PutNameIfAny(dict, "O", f.labelPosition);
        array.ArrayPush(dict);
    }
    return array;
}

// The gaps are filled before anything is built from them, and the completed record stays with the
// caller. An empty subtype becomes RL, the rectilinear measure of the PDF standard.
FzObject WriteMeasureDict(FzLibDoc document, PdfMeasureInfo& info, const std::string& locale)
{
    FzObject dict = FzObject::NewDict(document, 11);
    PutNameIfAny(dict, "Type", info.type);
    if (info.subtype.empty())
        info.subtype = "RL";
    dict.DictPut("Subtype", FzObject::NewName(document, info.subtype));
    // A ratio already present is kept as it stands. Otherwise 1 cm to 10 m in the locale "en"
    // becomes "1.000 cm = 10.000 m", whose five words ParseScaleRatio reads back into the same
    // values and units.
    if (info.scaleRatio.empty() && info.documentUnit != 0) {
        info.scaleRatio = FormatMeasureValue(info.documentValue, 3) + " " + MeasureUnitLabel(info.documentUnit, locale) + " = " +
                          FormatMeasureValue(info.realValue, 3) + " " + MeasureUnitLabel(info.realUnit, locale);
    }
    PutTextIfAny(dict, "R", info.scaleRatio);
    if (info.x.empty()) {
        // Points become document units, then real units. For 1 cm = 10 m this is 0.035277847 / 1 *
        // 10 = 0.35277847 m per point, so a line of 72 points measures about 25.4 m.
        const float factor = UnitFactor(info.documentUnit) / info.documentValue * info.realValue;
        info.x.push_back(DefaultFormat(MeasureUnitLabel(info.realUnit, locale), Finite(factor)));
    }
    // X already turns points into the real unit, so distance and area need no further scaling and
    // take the factor 1.
    if (info.d.empty())
        info.d.push_back(DefaultFormat(MeasureUnitLabel(info.realUnit, locale), 1.0f));
    if (info.a.empty())
        info.a.push_back(DefaultFormat(MeasureAreaLabel(info.realUnit, locale), 1.0f));
    dict.DictPut("X", WriteNumberFormats(document, info.x));
    dict.DictPut("D", WriteNumberFormats(document, info.d));
    dict.DictPut("A", WriteNumberFormats(document, info.a));
    dict.DictPut("Y", WriteNumberFormats(document, info.y));
    dict.DictPut("T", WriteNumberFormats(document, info.t));
    dict.DictPut("S", WriteNumberFormats(document, info.s));
    dict.DictPut("O", WriteNumberFormats(document, info.o));
    // CYX relates the Y scale to the X scale, so it is written only beside Y formats; 0 stands for
    // no entry.
    if (info.cyx != 0.0f && !info.y.empty())
        dict.DictPut("CYX", FzObject::NewReal(document, Finite(info.cyx)));
    return dict;
}

} // namespace folvane
