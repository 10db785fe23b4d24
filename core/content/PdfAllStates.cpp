/*
 * Turns a graphics-state dictionary into changes of the parser's current state, and reads
 * transparency group flags. ApplyExtGState walks the dictionary once: line, dash and font entries
 * go straight to the stroke and text parts, while other keys are gathered into a mask that is
 * recorded after the loop with the resource name and CTM. ReadTransparencyGroup works apart from
 * it and only fills the record it is given.
 */
#include "content/PdfAllStates.h"

#include <cstring>
#include <vector>

#include "fz/FzFont.h"
#include "resources/PdfFont.h"
#include "content/PdfPageObjectHolder.h"

namespace folvane {

PdfAllStates::~PdfAllStates() = default;

namespace {

std::vector<float> NumbersOf(const FzObject& array)
{
    std::vector<float> numbers;
    if (!array.IsArray())
        return numbers;
    const int n = array.ArrayLength();
    numbers.reserve(static_cast<size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i)
        numbers.push_back(array.ArrayGet(i).ToReal());
    return numbers;
}

} // namespace

void ApplyExtGState(PdfAllStates& states, FzLibDoc /*document*/, const FzObject& extGState,
                    const FzObject& resources, const std::string& name)
{
    if (!extGState.IsDict())
        return;
    bool remembered = false;
    uint32_t keys = 0;
    const int count = extGState.DictLength();
    for (int i = 0; i < count; ++i) {
        const char* key = extGState.GetDictKeyName(i);
        const FzObject value = extGState.GetDictValue(i);
        if (!key || value.IsEmpty() || value.IsNull())
            continue;
        if (std::strcmp(key, "LW") == 0) {
            states.GetStrokeState().SetLineWidth(value.ToReal());
        } else if (std::strcmp(key, "LC") == 0) {
            states.GetStrokeState().SetLineCap(value.ToInt());
        } else if (std::strcmp(key, "LJ") == 0) {
            states.GetStrokeState().SetLineJoin(value.ToInt());
        } else if (std::strcmp(key, "ML") == 0) {
            states.GetStrokeState().SetMiterLimit(value.ToReal());
        } else if (std::strcmp(key, "D") == 0) {
            // For D = [[3 2] 1] the dash becomes {3, 2} with phase 1; an array of another length
            // leaves the current dash alone.
            if (value.IsArray() && value.ArrayLength() == 2)
                states.GetStrokeState().SetDash(NumbersOf(value.ArrayGet(0)), value.ArrayGet(1).ToReal());
        } else if (std::strcmp(key, "Font") == 0) {
            // The library substitutes a font for anything, so a non-dictionary is refused here.
            if (value.IsArray() && value.ArrayLength() == 2 && value.ArrayGet(0).IsDict()) {
                // Font and size change together: if the library yields no font, the previous pair
                // stays in force.
                PdfFont font(FzFont(value.ArrayGet(0), resources, std::string()));
                if (font.HasLibraryFont()) {
                    states.GetTextState().SetFont(font);
                    states.GetTextState().SetFontSize(value.ArrayGet(1).ToReal());
                }
            }
        } else if (std::strcmp(key, "Type") != 0) {
            // A dictionary with LW, CA and ca sets the width above and leaves one reference whose
            // mask joins the bits of CA and ca.
            remembered = true;
            keys |= PdfGeneralState::KeyBit(key);
        }
    }
    if (remembered)
        states.GetGeneralState().AddExtGState(name, states.ctm, keys);
}

void ReadTransparencyGroup(PdfTransparencyGroup& group, const PdfPageObjectHolder& holder)
{
    if (holder.IsPage())
        group.isolated = true;
    const FzObject g = holder.GetDictionary().DictGet("Group");
    if (!g.IsDict() || g.DictGet("S").ToName() != "Transparency")
        return;
    group.isGroup = true;
    group.isolated = g.DictGet("I").ToBool();
    group.knockout = g.DictGet("K").ToBool();
}

} // namespace folvane
