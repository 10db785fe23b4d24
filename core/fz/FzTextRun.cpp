/*
 * Collects glyphs of one font into a MuPDF text object for later painting. The constructor fixes
 * the matrix, writing mode and font reference; both add methods then change only the matrix
 * translation for each glyph, and library errors come back as a refused glyph. The count grows
 * only by glyphs the library took.
 */
#include "fz/FzTextRun.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzGeometry.h"
#include "fz/FzGuard.h"
#include "fz/FzLibCast.h"

namespace folvane {

FzTextRun::FzTextRun(const FzFont& font, const PdfMatrix& fontMatrix, int writingMode)
{
    if (!font.HasLibraryFont() || !FzLibCast(font.GetLibraryFont())->font)
        return;
    fz_context* ctx = font.GetLibDoc().ctx;
    fz_font* libFont = FzLibCast(font.GetLibraryFont())->font;
    m_trm = fontMatrix;
    m_trm.e = 0;
    m_trm.f = 0;
    m_wmode = writingMode ? 1 : 0;
    m_text = FzLibCast(FzGuarded<fz_text*>(ctx, nullptr, [&] { return fz_new_text(ctx); }));
    if (!m_text)
        return;
    // Set only once the text exists, so the destructor can take a null context to mean that
    // neither the text nor the font reference is held.
    m_ctx = ctx;
    m_font = fz_keep_font(ctx, libFont);
}

FzTextRun::~FzTextRun()
{
    if (!m_ctx)
        return;
    fz_drop_text(m_ctx, FzLibCast(m_text));
    fz_drop_font(m_ctx, m_font);
}

bool FzTextRun::Add(int glyph, float x, float y)
{
    if (!m_text)
        return false;
    fz_context* ctx = m_ctx;
    fz_text* text = FzLibCast(m_text);
    fz_font* font = m_font;
    fz_matrix trm = ToFz(m_trm);
    trm.e = x;
    trm.f = y;
    const int wmode = m_wmode;
    const bool ok = FzGuardedDo(ctx, [&] {
        fz_show_glyph(ctx, text, font, trm, glyph, 0, wmode, 0, FZ_BIDI_NEUTRAL, FZ_LANG_UNSET);
    });
    if (ok)
        ++m_count;
    return ok;
}

int FzTextRun::AddAll(const Placed* glyphs, int count)
{
    if (!m_text || !glyphs || count <= 0)
        return 0;
    fz_context* ctx = m_ctx;
    fz_text* text = FzLibCast(m_text);
    fz_font* font = m_font;
    const fz_matrix base = ToFz(m_trm);
    const int wmode = m_wmode;
    // Read again after an error unwinds the frame: kept in memory.
    volatile int next = 0;
    volatile int placed = 0;
    while (next < count) {
        // A refused glyph is passed over, as Add would leave it out, and the rest go on.
        const bool ok = FzGuardedDo(ctx, [&] {
            for (; next < count; next = next + 1) {
                const Placed& g = glyphs[next];
                fz_matrix trm = base;
                trm.e = g.x;
                trm.f = g.y;
                fz_show_glyph(ctx, text, font, trm, g.glyph, 0, wmode, 0, FZ_BIDI_NEUTRAL, FZ_LANG_UNSET);
                placed = placed + 1;
            }
        });
        // The loop stopped before its increment, so next still names the refused glyph; without
        // this step the same one would be tried forever. With five glyphs and index 2 refused, the
        // second frame starts at 3 and the result is 4.
        if (!ok)
            next = next + 1;
    }
    m_count += placed;
    return placed;
}

} // namespace folvane
