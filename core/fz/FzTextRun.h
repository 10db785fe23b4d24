#pragma once

#include "fz/FzFont.h"
#include "types/PdfMatrix.h"

namespace folvane {

// Owner of one library text run: glyphs of one font placed in text space, drawn later with a
// matrix. Glyphs are added with Unicode value 0: the run only paints.
class FzTextRun {
public:
    // A run over the font's library font with the text-rendering matrix (font size, horizontal
    // scale and text matrix; its translation is ignored) and writing mode. Invalid without a
    // loaded font or when the library cannot allocate the run.
    FzTextRun(const FzFont& font, const PdfMatrix& fontMatrix, int writingMode);
    FzTextRun(const FzTextRun&) = delete;
    FzTextRun& operator=(const FzTextRun&) = delete;
    ~FzTextRun();

    bool IsValid() const { return m_text != nullptr; }
    fz_context* GetContext() const { return m_ctx; }
    FzLibText* Get() const { return m_text; }
    // Places the glyph with its origin at (x, y); false when the library refused.
    bool Add(int glyph, float x, float y);
    struct Placed {
        int glyph;
        float x, y;
    };
    // As Add for each, in one library frame while none is refused; the count placed.
    int AddAll(const Placed* glyphs, int count);
    int GetGlyphCount() const { return m_count; }

private:
    fz_context* m_ctx = nullptr;
    FzLibText* m_text = nullptr;
    fz_font* m_font = nullptr; // one reference, so that the run outlives the font handle
    PdfMatrix m_trm;
    int m_wmode = 0;
    int m_count = 0;
};

} // namespace folvane
