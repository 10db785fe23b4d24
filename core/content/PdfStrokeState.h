/*
 * Keeps the settings that strokes are drawn with behind one reference, so copying a state does not
 * copy its dash vector. Getters read through Get() and setters change the record that Write()
 * hands them.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "types/PdfRefCounted.h"
#include "types/PdfCowRef.h"

namespace folvane {

// Line cap, join, miter limit, width and dash of a page object. Shared and copy-on-write;
// without a record the getters answer the PDF defaults. No setter checks its value.
class PdfStrokeState {
public:
    class Data : public PdfRefCounted {
    public:
        Data() = default;
        Data(const Data& other) = default;
        ~Data() override;

        // These initial values must match the fallbacks in the getters: a setter changes one field
        // of a new record, and the others then answer from here.
        int32_t lineCap = 0;
        int32_t lineJoin = 0;
        float miterLimit = 10.0f;
        float lineWidth = 1.0f;
        std::vector<float> dashArray;
        float dashPhase = 0.0f;
    };

    PdfStrokeState() = default;
    PdfStrokeState(const PdfStrokeState& other) = default;
    PdfStrokeState& operator=(const PdfStrokeState& other) = default;
    ~PdfStrokeState();

    const Data* GetData() const { return m_data.Get(); }

    int32_t GetLineCap() const { return m_data ? m_data.Get()->lineCap : 0; }
    int32_t GetLineJoin() const { return m_data ? m_data.Get()->lineJoin : 0; }
    float GetMiterLimit() const { return m_data ? m_data.Get()->miterLimit : 10.0f; }
    float GetLineWidth() const { return m_data ? m_data.Get()->lineWidth : 1.0f; }
    // Null without a record, and an empty vector when a record exists but no dash was set. The
    // pointer leads into the record, so do not keep it across a setter.
    const std::vector<float>* GetDashArray() const { return m_data ? &m_data.Get()->dashArray : nullptr; }
    float GetDashPhase() const { return m_data ? m_data.Get()->dashPhase : 0.0f; }

    void SetLineCap(int32_t cap) { m_data.Write()->lineCap = cap; }
    void SetLineJoin(int32_t join) { m_data.Write()->lineJoin = join; }
    void SetMiterLimit(float limit) { m_data.Write()->miterLimit = limit; }
    void SetLineWidth(float width) { m_data.Write()->lineWidth = width; }
    void SetDash(std::vector<float>&& dashArray, float phase);

private:
    PdfCowRef<Data> m_data;
};

} // namespace folvane
