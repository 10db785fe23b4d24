#pragma once

#include <cstdint>
#include <memory>

#include "types/PdfMatrix.h"
#include "types/PdfRefCounted.h"
#include "types/PdfCowRef.h"
#include "resources/PdfFont.h"

namespace folvane {

// Font, size, spacing, render mode, horizontal scale and text matrix of a page object. Shared
// and copy-on-write; without a record the getters answer the PDF defaults.
class PdfTextState {
public:
    class Data : public PdfRefCounted {
    public:
        Data() = default;
        Data(const Data& other) = default;
        ~Data() override;

        // Shared by the states that took it from one Tf: a state's copy does not copy the font.
        std::shared_ptr<const PdfFont> font;
        float fontSize = 1.0f;
        float charSpacing = 0.0f;
        float wordSpacing = 0.0f;
        int32_t renderMode = 0;
        // Tz as a factor: 1 is 100 %.
        float horizontalScale = 1.0f;
        PdfMatrix textMatrix;
    };

    PdfTextState() = default;
    PdfTextState(const PdfTextState& other) = default;
    PdfTextState& operator=(const PdfTextState& other) = default;
    ~PdfTextState();

    const Data* GetData() const { return m_data.Get(); }

    PdfFont GetFont() const { return GetFontRef(); }
    // The font without a copy; an empty font without a record.
    const PdfFont& GetFontRef() const;
    float GetFontSize() const { return m_data ? m_data.Get()->fontSize : 1.0f; }
    float GetCharSpacing() const { return m_data ? m_data.Get()->charSpacing : 0.0f; }
    float GetWordSpacing() const { return m_data ? m_data.Get()->wordSpacing : 0.0f; }
    int32_t GetRenderMode() const { return m_data ? m_data.Get()->renderMode : 0; }
    float GetHorizontalScale() const { return m_data ? m_data.Get()->horizontalScale : 1.0f; }
    PdfMatrix GetTextMatrix() const { return m_data ? m_data.Get()->textMatrix : PdfMatrix(); }

    void SetFont(const PdfFont& font) { m_data.Write()->font = std::make_shared<const PdfFont>(font); }
    void SetFont(std::shared_ptr<const PdfFont> font) { m_data.Write()->font = std::move(font); }
    void SetFontSize(float size) { m_data.Write()->fontSize = size; }
    void SetCharSpacing(float spacing) { m_data.Write()->charSpacing = spacing; }
    void SetWordSpacing(float spacing) { m_data.Write()->wordSpacing = spacing; }
    void SetHorizontalScale(float scale) { m_data.Write()->horizontalScale = scale; }
    void SetRenderMode(int32_t mode) { m_data.Write()->renderMode = mode; }
    void SetTextMatrix(float a, float b, float c, float d, float e, float f);
    void SetTextMatrix(const PdfMatrix& m) { SetTextMatrix(m.a, m.b, m.c, m.d, m.e, m.f); }

    bool IsVertical() const;
    // Render modes 0, 2, 4, 6 / 1, 2, 5, 6 / 4..7; never for Type3 fonts or modes outside 0..7.
    bool IsFilled() const;
    bool IsStroked() const;
    bool AddsToClip() const;

private:
    // The render mode, or -1 when the three mode queries must answer false.
    int32_t ModeForQueries() const;

    PdfCowRef<Data> m_data;
};

} // namespace folvane
