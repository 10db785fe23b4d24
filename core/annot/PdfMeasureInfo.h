#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "annot/PdfNumberFormat.h"
#include "fz/FzLibDoc.h"

namespace folvane {

class FzObject;

// The Measure dictionary of a dimension comment: the scale ratio and the number formats.
struct PdfMeasureInfo {
    int32_t documentUnit = 0;
    float documentValue = 1.0f;
    int32_t realUnit = 0;
    float realValue = 1.0f;
    std::string scaleRatio; // R
    std::vector<PdfNumberFormat> x;
    std::vector<PdfNumberFormat> d;
    std::vector<PdfNumberFormat> a;
    std::string type;
    std::string subtype;
    std::vector<PdfNumberFormat> y;
    std::vector<PdfNumberFormat> t;
    std::vector<PdfNumberFormat> s;
    std::vector<PdfNumberFormat> o;
    float cyx = 0.0f;
};

// Unit codes 1..11 (pt, pc, mm, cm, dm, m, km, in, ft, yd, mi); 0 for any other text. Also
// takes the Chinese unit names and "p" and "inch".
int32_t MeasureUnitFromName(const std::string& name);
// The symbol of a unit code; empty for other codes.
const char* MeasureUnitSymbol(int32_t unit);
// The Chinese name of a unit code as UTF-8; empty for other codes.
std::string MeasureUnitChineseName(int32_t unit);
// The symbol for a locale other than "zh-CN"; the Chinese name for "zh-CN" and no locale.
std::string MeasureUnitLabel(int32_t unit, const std::string& locale);
// The square form: "square" and the Chinese name, or the symbol and a superscript two.
std::string MeasureAreaLabel(int32_t unit, const std::string& locale);
// Fixed notation with the given number of decimals and a point; not finite gives 0.
std::string FormatMeasureValue(double value, int decimals);
// Each code point as UTF-8, in order.
std::string CodePointsToUtf8(const std::vector<int32_t>& codePoints);

// Appends one record per dictionary element of the array.
void ReadNumberFormats(const FzObject& array, std::vector<PdfNumberFormat>& formats);
// The record read from a Measure dictionary; the starting record for anything else.
PdfMeasureInfo ReadMeasureDict(const FzObject& measure);
// A new array of number-format dictionaries; an empty handle for an empty list.
FzObject WriteNumberFormats(FzLibDoc document, const std::vector<PdfNumberFormat>& formats);
// Completes the record (subtype, scale ratio, default X, D and A formats) and returns a new
// Measure dictionary built from it; writing the completed record again gives the same dictionary.
FzObject WriteMeasureDict(FzLibDoc document, PdfMeasureInfo& info, const std::string& locale);

} // namespace folvane
