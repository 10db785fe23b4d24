/*
 * Holds the stroke and fill colours of an object in a copy-on-write record and converts them to
 * RGB on request. Setters obtain a writable record first and then change one side, or both for the
 * defaults; getters hand out pointers into the record without copying. Both RGB getters share
 * GetColorRGB, which resolves the colour space by name at the time of the call, so the result
 * depends on the holder passed in.
 */
#include "content/PdfColorState.h"

#include "fz/FzColorSpace.h"
#include "content/PdfPageObjectHolder.h"

namespace folvane {

namespace {

void AssignComponents(std::vector<float>& target, const float* components, int count)
{
    // A null pointer or a count of 0 or less empties the list, so components of an earlier colour
    // never linger.
    if (components && count > 0)
        target.assign(components, components + count);
    else
        target.clear();
}

} // namespace

PdfColorState::Data::~Data() = default;

PdfColorState::~PdfColorState() = default;

const char* PdfColorState::GetStrokeColorSpace() const
{
    // Null means there is no record, while an empty string means a record without a name. The
    // pointer leads into the record and must not be kept across a change of the colour.
    return m_data ? m_data.Get()->strokeColorSpace.c_str() : nullptr;
}

const char* PdfColorState::GetFillColorSpace() const
{
    return m_data ? m_data.Get()->fillColorSpace.c_str() : nullptr;
}

const std::vector<float>* PdfColorState::GetStrokeColor() const
{
    return m_data ? &m_data.Get()->strokeComponents : nullptr;
}

const std::vector<float>* PdfColorState::GetFillColor() const
{
    return m_data ? &m_data.Get()->fillComponents : nullptr;
}

const char* PdfColorState::GetStrokePatternName() const
{
    return m_data ? m_data.Get()->strokePatternName.c_str() : nullptr;
}

const char* PdfColorState::GetFillPatternName() const
{
    return m_data ? m_data.Get()->fillPatternName.c_str() : nullptr;
}

void PdfColorState::GetStrokeColorRGB(const PdfPageObjectHolder* holder, float* r, float* g, float* b) const
{
    GetColorRGB(holder, true, r, g, b);
}

void PdfColorState::GetFillColorRGB(const PdfPageObjectHolder* holder, float* r, float* g, float* b) const
{
    GetColorRGB(holder, false, r, g, b);
}

void PdfColorState::GetColorRGB(const PdfPageObjectHolder* holder, bool stroke, float* r, float* g, float* b) const
{
    // Every early return below leaves r, g and b as they were, so callers must set their own
    // fallback values beforehand.
    const Data* data = m_data.Get();
    if (!data)
        return;
    const std::string& name = stroke ? data->strokeColorSpace : data->fillColorSpace;
    const std::vector<float>& components = stroke ? data->strokeComponents : data->fillComponents;
    if (name.empty())
        return;
    fz_context* ctx = data->context ? data->context : m_context;
    FzObject resource;
    // Device spaces convert by name alone and work without a holder. Another name, say Cs1, is
    // looked up as ColorSpace/Cs1 in the holder's resources, and a miss ends the conversion.
    const bool device = name == "DeviceGray" || name == "DeviceRGB" || name == "DeviceBGR" || name == "DeviceCMYK";
    if (!device) {
        if (!holder)
            return;
        resource = holder->GetResources().DictGet("ColorSpace").DictGet(name.c_str());
        if (resource.IsEmpty())
            return;
        // The record's context comes first, then the handle's; the resource's own is the last
        // resort.
        if (!ctx)
            ctx = resource.GetContext();
    }
    // Converted into a local array first, so a failed conversion cannot leave the outputs half
    // written. Each output pointer may be null.
    float rgb[3];
    if (!FzColorSpace::ToRgb(ctx, name, resource, components.data(), components.size(), rgb))
        return;
    if (r)
        *r = rgb[0];
    if (g)
        *g = rgb[1];
    if (b)
        *b = rgb[2];
}

void PdfColorState::SetColor(const std::string& colorSpace, const float* components, int count, bool stroke)
{
    Data* data = m_data.Write(m_context);
    if (stroke) {
        data->strokeColorSpace = colorSpace;
        AssignComponents(data->strokeComponents, components, count);
        // A pattern name belongs to the colour it was set with; left in place, it would still be
        // reported beside the new colour.
        data->strokePatternName.clear();
    } else {
        data->fillColorSpace = colorSpace;
        AssignComponents(data->fillComponents, components, count);
        data->fillPatternName.clear();
    }
}

void PdfColorState::SetComponents(const float* components, int count, const std::string& patternName, bool stroke)
{
    // The colour space is kept because the new components are meant for the one already set. An
    // empty patternName removes the side's pattern.
    Data* data = m_data.Write(m_context);
    if (stroke) {
        AssignComponents(data->strokeComponents, components, count);
        data->strokePatternName = patternName;
    } else {
        AssignComponents(data->fillComponents, components, count);
        data->fillPatternName = patternName;
    }
}

void PdfColorState::SetDefaultColors()
{
    Data* data = m_data.Write(m_context);
    data->strokeColorSpace = "DeviceGray";
    data->strokeComponents.assign(1, 0.0f);
    data->strokePatternName.clear();
    data->fillColorSpace = "DeviceGray";
    data->fillComponents.assign(1, 0.0f);
    data->fillPatternName.clear();
}

} // namespace folvane
