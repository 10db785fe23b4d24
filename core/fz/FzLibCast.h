#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzLibTypes.h"

namespace folvane {

// The library's unnamed structs and the stand-ins that hold them outside core/fz. A pointer
// only ever makes the round trip: it is never used as the stand-in type.
inline fz_shade* FzLibCast(FzLibShade* p) { return reinterpret_cast<fz_shade*>(p); }
inline FzLibShade* FzLibCast(fz_shade* p) { return reinterpret_cast<FzLibShade*>(p); }
inline fz_buffer* FzLibCast(FzLibBuffer* p) { return reinterpret_cast<fz_buffer*>(p); }
inline FzLibBuffer* FzLibCast(fz_buffer* p) { return reinterpret_cast<FzLibBuffer*>(p); }
inline fz_text* FzLibCast(FzLibText* p) { return reinterpret_cast<fz_text*>(p); }
inline FzLibText* FzLibCast(fz_text* p) { return reinterpret_cast<FzLibText*>(p); }
inline fz_stroke_state* FzLibCast(FzLibStrokeState* p) { return reinterpret_cast<fz_stroke_state*>(p); }
inline FzLibStrokeState* FzLibCast(fz_stroke_state* p) { return reinterpret_cast<FzLibStrokeState*>(p); }
inline pdf_font_desc* FzLibCast(FzLibFontDesc* p) { return reinterpret_cast<pdf_font_desc*>(p); }
inline FzLibFontDesc* FzLibCast(pdf_font_desc* p) { return reinterpret_cast<FzLibFontDesc*>(p); }

} // namespace folvane
