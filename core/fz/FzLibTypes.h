#pragma once

// The library's types as the rest of the engine sees them: declared here, defined only by the
// library's headers, which no file outside core/fz includes. Everything else holds and passes
// them as pointers.
struct fz_colorspace;
struct fz_context;
struct fz_device;
struct fz_font;
struct fz_image;
struct fz_path;
struct fz_pixmap;
struct pdf_cmap;
struct pdf_document;
struct pdf_obj;
struct pdf_page;
struct pdf_pkcs7_signer;
struct pdf_pkcs7_verifier;

namespace folvane {

// Shadings, buffers, text runs, stroke states and font descriptors are unnamed structs behind a
// typedef in the library, which cannot be declared ahead; they are held as these types, which
// are never defined. FzLibCast (FzLibCast.h, for core/fz only) converts in both directions.
struct FzLibShade;
struct FzLibBuffer;
struct FzLibText;
struct FzLibStrokeState;
struct FzLibFontDesc;

} // namespace folvane
