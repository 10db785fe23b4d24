#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "types/PdfMatrix.h"
#include "types/PdfRefCounted.h"
#include "types/PdfCowRef.h"

namespace folvane {

// One application of an ExtGState resource: its name, the matrix in force at the time, and the
// entries it sets that the object keeps by name (PdfGeneralState::KeyBit of each; 0 when not
// known, which keeps the application whatever follows).
struct PdfExtGStateRef {
    std::string name;
    PdfMatrix matrix;
    uint32_t keys = 0;
};

// ExtGState applications, rendering intent and flatness of a page object. Shared and
// copy-on-write; without a record the getters answer the defaults.
class PdfGeneralState {
public:
    class Data : public PdfRefCounted {
    public:
        Data() = default;
        Data(const Data& other) = default;
        ~Data() override;

        std::vector<PdfExtGStateRef> extGStates;
        std::string renderingIntent;
        float flatness = 1.0f;
    };

    PdfGeneralState() = default;
    PdfGeneralState(const PdfGeneralState& other) = default;
    PdfGeneralState& operator=(const PdfGeneralState& other) = default;
    ~PdfGeneralState();

    const Data* GetData() const { return m_data.Get(); }

    const std::vector<PdfExtGStateRef>* GetExtGStates() const { return m_data ? &m_data.Get()->extGStates : nullptr; }
    const std::vector<PdfExtGStateRef>* GetExtGStateRefs() const { return GetExtGStates(); }
    std::string GetRenderingIntent() const { return m_data ? m_data.Get()->renderingIntent : std::string(); }
    float GetFlatness() const { return m_data ? m_data.Get()->flatness : 1.0f; }

    void SetRenderingIntent(const std::string& intent) { m_data.Write()->renderingIntent = intent; }
    void SetFlatness(float flatness) { m_data.Write()->flatness = flatness; }
    // Keeps each distinct {name, matrix} once, in the order of its latest application, and
    // drops an earlier application whose known entries the later ones all set again: what it
    // did is undone, so the list stays as short as the entries it names (a page of thousands
    // of states shares a few, not a copy of all of them per object).
    void AddExtGState(const std::string& name, const PdfMatrix& matrix, uint32_t keys = 0);
    // The bit of an ExtGState entry that applications keep by name; kOtherKeys for entries
    // outside the standard's list (taken as one entry), 0 for a null key.
    static constexpr uint32_t kOtherKeys = 1u << 31;
    static uint32_t KeyBit(const char* key);

private:
    PdfCowRef<Data> m_data;
};

} // namespace folvane
