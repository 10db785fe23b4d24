#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "annot/PdfNumberFormat.h"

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

// Appends one record per dictionary element of the array.
void ReadNumberFormats(const FzObject& array, std::vector<PdfNumberFormat>& formats);
// The record read from a Measure dictionary; the starting record for anything else.
PdfMeasureInfo ReadMeasureDict(const FzObject& measure);

} // namespace folvane
