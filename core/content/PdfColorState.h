#pragma once

#include <string>
#include <vector>

#include "fz/FzLibDoc.h"
#include "types/PdfRefCounted.h"
#include "types/PdfCowRef.h"

namespace folvane {

class PdfPageObjectHolder;

// Fill and stroke colour of a page object: colour-space name, components and pattern name per
// side. A side is chosen by a flag that is true for stroke and false for fill. Shared and
// copy-on-write; without a record every getter answers null.
class PdfColorState {
public:
    class Data : public PdfRefCounted {
    public:
        explicit Data(fz_context* ctx) : context(ctx) {}
        Data(const Data& other) = default;
        ~Data() override;

        fz_context* context = nullptr;
        std::string strokeColorSpace;
        std::vector<float> strokeComponents;
        std::string fillColorSpace;
        std::vector<float> fillComponents;
        std::string strokePatternName;
        std::string fillPatternName;
    };

    explicit PdfColorState(fz_context* ctx = nullptr) : m_context(ctx) {}
    PdfColorState(const PdfColorState& other) = default;
    PdfColorState& operator=(const PdfColorState& other) = default;
    ~PdfColorState();

    const Data* GetData() const { return m_data.Get(); }
    fz_context* GetContext() const { return m_context; }

    const char* GetStrokeColorSpace() const;
    const char* GetFillColorSpace() const;
    const std::vector<float>* GetStrokeColor() const;
    const std::vector<float>* GetFillColor() const;
    const char* GetStrokePatternName() const;
    const char* GetFillPatternName() const;

    // Writes r, g, b in 0..1, or nothing when the colour cannot be converted. A named colour
    // space other than a device space is looked up in the holder's ColorSpace resources.
    void GetStrokeColorRGB(const PdfPageObjectHolder* holder, float* r, float* g, float* b) const;
    void GetFillColorRGB(const PdfPageObjectHolder* holder, float* r, float* g, float* b) const;

    // Sets the side's space and components (none for count <= 0) and empties its pattern name.
    void SetColor(const std::string& colorSpace, const float* components, int count, bool stroke);
    // Replaces the side's components and pattern name; the colour space stays.
    void SetComponents(const float* components, int count, const std::string& patternName, bool stroke);
    // Both sides DeviceGray 0, no patterns.
    void SetDefaultColors();

private:
    void GetColorRGB(const PdfPageObjectHolder* holder, bool stroke, float* r, float* g, float* b) const;

    fz_context* m_context = nullptr;
    PdfCowRef<Data> m_data;
};

} // namespace folvane
