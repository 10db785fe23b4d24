#include "fz/FzFunction.h"

#include <cstring>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzGuard.h"

namespace folvane {

namespace {

uint8_t SampleByte(float v)
{
    // Clamped in float first: a function may answer NaN or a value far outside 0..1.
    float scaled = 255.0f * v + 0.5f;
    if (!(scaled >= 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int>(scaled));
}

// Samples one library function with one input and one output into `table`.
void SampleFunction(fz_context* ctx, pdf_obj* obj, uint8_t* table)
{
    pdf_function* func = pdf_load_function(ctx, obj, 1, 1);
    fz_try(ctx) {
        for (int j = 0; j < 256; ++j) {
            const float in = j / 255.0f;
            float out = 0;
            pdf_eval_function(ctx, func, &in, 1, &out, 1);
            table[j] = SampleByte(out);
        }
    }
    fz_always(ctx) { pdf_drop_function(ctx, func); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

} // namespace

bool FzFunction::LoadTransferTables(FzLibDoc document, const FzObject& function, PdfTransferTables* out)
{
    if (!document.IsValid() || function.IsEmpty() || !out)
        return false;
    // Names (Identity, Default) carry no function; an array must hold one per component.
    if (function.IsName())
        return false;
    const bool isArray = function.IsArray();
    if (isArray && function.ArrayLength() < 4)
        return false;
    fz_context* ctx = document.ctx;
    pdf_obj* obj = function.GetObject();
    PdfTransferTables tables;
    PdfTransferTables* t = &tables;
    const bool ok = FzGuardedDo(ctx, [&] {
        if (isArray) {
            for (int k = 0; k < 4; ++k)
                SampleFunction(ctx, pdf_array_get(ctx, obj, k), t->table[k]);
        } else {
            SampleFunction(ctx, obj, t->table[0]);
            for (int k = 1; k < 4; ++k)
                memcpy(t->table[k], t->table[0], sizeof(t->table[0]));
        }
    });
    if (!ok)
        return false;
    *out = tables;
    return true;
}

} // namespace folvane
