#pragma once

#include "fz/FzLibDoc.h"
#include "content/PdfClipPath.h"
#include "content/PdfColorState.h"
#include "content/PdfGeneralState.h"
#include "content/PdfStrokeState.h"
#include "content/PdfTextState.h"

namespace folvane {

// The graphic state of a page object as five shared copy-on-write parts. Copying shares the
// records: five reference increments, no copies.
class PdfGraphicStates {
public:
    explicit PdfGraphicStates(fz_context* ctx = nullptr)
        : m_clip(ctx), m_color(ctx), m_context(ctx) {}
    PdfGraphicStates(const PdfGraphicStates& other) = default;
    PdfGraphicStates& operator=(const PdfGraphicStates& other) = default;
    virtual ~PdfGraphicStates();

    // Takes over all five parts of another state (sharing them) without touching the rest of a
    // derived object.
    void SetGraphicStates(const PdfGraphicStates& other) { PdfGraphicStates::operator=(other); }

    const PdfGeneralState& GetGeneralState() const { return m_general; }
    PdfGeneralState& GetGeneralState() { return m_general; }
    const PdfClipPath& GetClipPath() const { return m_clip; }
    PdfClipPath& GetClipPath() { return m_clip; }
    const PdfColorState& GetColorState() const { return m_color; }
    PdfColorState& GetColorState() { return m_color; }
    const PdfTextState& GetTextState() const { return m_text; }
    PdfTextState& GetTextState() { return m_text; }
    const PdfStrokeState& GetStrokeState() const { return m_stroke; }
    PdfStrokeState& GetStrokeState() { return m_stroke; }

    fz_context* GetContext() const { return m_context; }

private:
    PdfGeneralState m_general;
    PdfClipPath m_clip;
    PdfColorState m_color;
    PdfTextState m_text;
    PdfStrokeState m_stroke;
    fz_context* m_context = nullptr;
};

} // namespace folvane
