/*
 * Blanks the pixels of a PDF image that fall under a page area, and hands back a new image rather
 * than changing the one given. Both entry points take the same path: decode to raw samples, choose
 * for each component the value that shows nothing, overwrite the covered pixels, then encode and
 * store the result. Image XObjects also take their stream masks through the same routine, with the
 * size of the outer image kept as the common coordinate base. The three results tell the caller
 * whether a replacement was made, whether nothing was covered, or whether the image could not be
 * processed.
 */
#include "fz/FzImageBlanker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzBuffer.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzGuard.h"
#include "fz/FzImage.h"

namespace folvane {

namespace {

// A soft mask may not carry masks of its own; the bound only guards hostile files.
constexpr int kMaxMaskDepth = 1;

// The abbreviated names are legal for inline images only, so a caller dealing with stream objects
// passes null and only the full name matches.
bool IsFilter(const FzObject& filter, const char* name, const char* abbreviation)
{
    const std::string n = filter.ToName();
    return n == name || (abbreviation && n == abbreviation);
}

// The filter of a stream or inline image: a single name, or an array of one name, counts as
// that filter alone.
bool HasOnlyFilter(const FzObject& dict, const char* name, const char* abbreviation)
{
    FzObject filter = dict.DictGetAbbrev("Filter", "F");
    if (filter.IsArray()) {
        if (filter.ArrayLength() != 1)
            return false;
        filter = filter.ArrayGet(0);
    }
    return filter.IsName() && IsFilter(filter, name, abbreviation);
}

// Unlike the check for a sole filter, this finds the name at any place in a chain, so an array of
// FlateDecode and JPXDecode counts as JPEG 2000 too.
bool HasFilter(const FzObject& dict, const char* name)
{
    const FzObject filter = dict.DictGetAbbrev("Filter", "F");
    if (filter.IsName())
        return IsFilter(filter, name, nullptr);
    const int n = filter.IsArray() ? filter.ArrayLength() : 0;
    for (int i = 0; i < n; ++i) {
        if (IsFilter(filter.ArrayGet(i), name, nullptr))
            return true;
    }
    return false;
}

// The product is taken in 64 bits: 100000 by 100000 gives 10000000000, which would wrap in 32 bits
// and could pass as small. Zero and negative sides are refused before the casts, where a negative
// value would turn into a huge unsigned one.
bool SizeAllowed(int64_t w, int64_t h, uint64_t maxPixels)
{
    return w > 0 && h > 0 && static_cast<uint64_t>(w) * static_cast<uint64_t>(h) <= maxPixels;
}

// Reads the decoded samples of a library image from its compressed data.
bool LoadSamples(fz_context* ctx, fz_image* image, FzImageSamples& out)
{
    // Every field tested here enters the size calculation below, so a zero would give an empty
    // buffer. Sixteen bits is the deepest sample that the blanking code writes.
    if (!image || image->w <= 0 || image->h <= 0 || image->n == 0 || image->bpc == 0 || image->bpc > 16)
        return false;
    out.width = image->w;
    out.height = image->h;
    out.components = image->n;
    out.bpc = image->bpc;
    // Rows are padded to whole bytes, as PDF sample data is. Ten pixels of three 1-bit components
    // make 30 bits, and (30 + 7) / 8 gives 4 bytes per row.
    out.stride = (static_cast<size_t>(out.width) * out.components * out.bpc + 7) / 8;
    const size_t size = out.stride * static_cast<size_t>(out.height);
    out.data.assign(size, 0);
    unsigned char* data = out.data.data();
    const int ok = FzGuarded<int>(ctx, 0, [&] {
        // The buffer belongs to the image and is not dropped here, so the image has to outlive the
        // read. An image not built on compressed data has no such buffer and counts as not loaded.
        fz_compressed_buffer* cbuf = fz_compressed_image_buffer(ctx, image);
        if (!cbuf || !cbuf->buffer)
            return 0;
        fz_stream* stm = fz_open_compressed_buffer(ctx, cbuf);
        size_t got = 0;
        fz_try(ctx)
        {
            // A short stream leaves its last rows zero, as readers show them.
            while (got < size) {
                // One read may return fewer bytes than asked for, hence the loop; zero means the
                // end of the data. Bytes beyond the expected size are ignored.
                const size_t n = fz_read(ctx, stm, data + got, size - got);
                if (n == 0)
                    break;
                got += n;
            }
        }
        fz_always(ctx) { fz_drop_stream(ctx, stm); }
        fz_catch(ctx) { fz_rethrow(ctx); }
        return 1;
    });
    return ok != 0;
}

// A JPEG 2000 image decodes to a picture, not to the samples it stores: its 8-bit colour
// samples (alpha apart, no longer premultiplied) and the device colour space they are in.
bool LoadJpxSamples(fz_context* ctx, fz_image* image, FzImageSamples& out, std::vector<unsigned char>& alpha,
                    const char*& space)
{
    if (!image || image->imagemask)
        return false;
    fz_pixmap* pix = FzGuarded<fz_pixmap*>(ctx, nullptr, [&] { return fz_get_unscaled_pixmap_from_image(ctx, image); });
    if (!pix)
        return false;
    bool ok = false;
    FzGuarded<int>(ctx, 0, [&] {
        const int colorants = fz_pixmap_colorants(ctx, pix);
        const int hasAlpha = fz_pixmap_alpha(ctx, pix);
        const int n = colorants + hasAlpha;
        fz_colorspace* cs = fz_pixmap_colorspace(ctx, pix);
        const enum fz_colorspace_type type = cs ? fz_colorspace_type(ctx, cs) : FZ_COLORSPACE_NONE;
        // Only the three device families can be written back by name. A null here makes the load
        // fail, so the caller uses the name only after a successful load.
        space = type == FZ_COLORSPACE_GRAY ? "DeviceGray"
                : type == FZ_COLORSPACE_RGB ? "DeviceRGB"
                : type == FZ_COLORSPACE_CMYK ? "DeviceCMYK"
                                             : nullptr;
        const int expected = type == FZ_COLORSPACE_GRAY ? 1 : type == FZ_COLORSPACE_RGB ? 3 : 4;
        // The copy loop relies on colorants followed by at most one alpha byte, with no spot
        // channels between them. The size must equal the image's own, since the blanking maps
        // pixels by that size.
        if (!space || colorants != expected || fz_pixmap_spots(ctx, pix) != 0 || fz_pixmap_samples(ctx, pix) == nullptr ||
            n != pix->n || pix->w != image->w || pix->h != image->h)
            return 0;
        out.width = pix->w;
        out.height = pix->h;
        out.components = colorants;
        out.bpc = 8;
        out.stride = static_cast<size_t>(pix->w) * colorants;
        out.data.assign(out.stride * static_cast<size_t>(pix->h), 0);
        alpha.assign(hasAlpha ? static_cast<size_t>(pix->w) * pix->h : 0, 255);
        const unsigned char* samples = fz_pixmap_samples(ctx, pix);
        const size_t stride = static_cast<size_t>(fz_pixmap_stride(ctx, pix));
        for (int y = 0; y < pix->h; ++y) {
            const unsigned char* row = samples + stride * y;
            unsigned char* to = out.data.data() + out.stride * y;
            for (int x = 0; x < pix->w; ++x) {
                const unsigned char* px = row + static_cast<size_t>(x) * n;
                const unsigned a = hasAlpha ? px[colorants] : 255u;
                for (int k = 0; k < colorants; ++k) {
                    unsigned c = px[k];
                    // The pixmap holds colour multiplied by alpha, so it is divided out with
                    // rounding: a stored 100 at alpha 128 becomes (25500 + 64) / 128 = 199. Alpha
                    // 0 has no colour to recover and would divide by zero; alpha 255 needs no
                    // change. The cap at 255 catches rounding overshoot.
                    if (a > 0 && a < 255)
                        c = std::min(255u, (c * 255u + a / 2) / a);
                    to[static_cast<size_t>(x) * colorants + k] = static_cast<unsigned char>(c);
                }
                if (hasAlpha)
                    alpha[static_cast<size_t>(y) * pix->w + x] = static_cast<unsigned char>(a);
            }
        }
        ok = true;
        return 1;
    });
    fz_drop_pixmap(ctx, pix);
    return ok;
}

// A new gray image XObject over 8-bit samples, stored with Flate: the soft mask of a picture
// whose alpha came with its data.
FzObject NewGrayImage(const FzLibDoc& doc, const FzImageSamples& s)
{
    const FzObject dict = FzObject::NewDict(doc, 6);
    if (dict.IsEmpty())
        return FzObject();
    dict.DictPut("Type", FzObject::NewName(doc, "XObject"));
    dict.DictPut("Subtype", FzObject::NewName(doc, "Image"));
    dict.DictPut("Width", FzObject::NewInt(doc, s.width));
    dict.DictPut("Height", FzObject::NewInt(doc, s.height));
    dict.DictPut("ColorSpace", FzObject::NewName(doc, "DeviceGray"));
    dict.DictPut("BitsPerComponent", FzObject::NewInt(doc, 8));
    // The dictionary becomes a numbered object first because the stream is written to its
    // reference. If that write fails, the object is deleted again so that no image without data
    // stays in the document.
    const FzObject ref = FzObject::AddObject(doc, dict);
    if (ref.IsEmpty())
        return ref;
    const FzBuffer plain(doc, s.data.data(), s.data.size());
    if (plain.IsEmpty() || !ref.WriteFlateStream(plain)) {
        FzObject::DeleteObject(doc, ref.GetObjectNumber());
        return FzObject();
    }
    return ref;
}

// The sample of each component that shows nothing: white for gray, RGB and Lab, no ink for
// CMYK and separations, the first palette entry, an unpainted stencil; through the Decode array.
std::vector<unsigned> BlankValues(fz_context* ctx, fz_image* image, const FzObject& dict)
{
    // The largest value a sample can hold: 1 for one bit, 255 for eight, 65535 for sixteen.
    const unsigned maxv = (1u << image->bpc) - 1u;
    const int n = image->n;
    std::vector<unsigned> blank(static_cast<size_t>(n), 0);
    const FzObject decode = dict.DictGetAbbrev("Decode", "D");
    // A Decode pair that runs downwards reverses the meaning of a sample. With 8 bits and a pair
    // of 1 and 0, white is stored as 0 instead of 255. Components without a complete pair count as
    // not inverted.
    auto inverted = [&](int k) {
        return decode.IsArray() && decode.ArrayLength() >= 2 * k + 2 &&
               decode.ArrayGet(2 * k).ToReal() > decode.ArrayGet(2 * k + 1).ToReal();
    };
    // The default of 1 also serves stencils: under the normal Decode a 1 bit leaves the page
    // unpainted, and with a Decode of 1 and 0 the 0 bit does.
    int target = 1;
    if (!image->imagemask && image->colorspace) {
        const enum fz_colorspace_type type = FzGuarded<enum fz_colorspace_type>(
            ctx, FZ_COLORSPACE_NONE, [&] { return fz_colorspace_type(ctx, image->colorspace); });
        // Samples are palette indexes here, so neither the largest value nor an inversion has a
        // meaning as a colour; index 0 is returned for the single component.
        if (type == FZ_COLORSPACE_INDEXED)
            return blank;
        target = (type == FZ_COLORSPACE_GRAY || type == FZ_COLORSPACE_RGB || type == FZ_COLORSPACE_BGR ||
                  type == FZ_COLORSPACE_LAB)
                     ? 1
                     : 0;
    }
    for (int k = 0; k < n; ++k) {
        const unsigned value = target ? maxv : 0u;
        blank[static_cast<size_t>(k)] = inverted(k) ? maxv - value : value;
    }
    return blank;
}

// Writes one component of one pixel without touching its neighbours in the same byte. The value
// must already fit the bit depth, and the coordinates must lie inside the image, as nothing is
// checked here.
void PutSample(FzImageSamples& s, int x, int y, int k, unsigned value)
{
    unsigned char* row = s.data.data() + static_cast<size_t>(y) * s.stride;
    const size_t index = static_cast<size_t>(x) * s.components + k;
    switch (s.bpc) {
    case 8: row[index] = static_cast<unsigned char>(value); return;
    case 16:
        // PDF stores 16-bit samples with the high byte first.
        row[2 * index] = static_cast<unsigned char>(value >> 8);
        row[2 * index + 1] = static_cast<unsigned char>(value);
        return;
    default: {
        const size_t bit = index * s.bpc;
        // Samples fill a byte from its high bits down. For one 4-bit component at x = 3 the bit
        // offset is 12, so the sample is in byte 1 with shift 8 - 4 - 4 = 0, the low half of that
        // byte.
        const int shift = 8 - s.bpc - static_cast<int>(bit % 8);
        if (shift < 0)
            return; // bit depths that do not divide a byte are not PDF image depths
        const unsigned mask = ((1u << s.bpc) - 1u) << shift;
        unsigned char& byte = row[bit / 8];
        byte = static_cast<unsigned char>((byte & ~mask) | ((value << shift) & mask));
        return;
    }
    }
}

} // namespace

FzImageBlanker::FzImageBlanker(const PdfMatrix& pixelToPage, const PdfRect& area, uint64_t maxPixels,
                               JpegEncoder encoder)
    : m_pixelToPage(pixelToPage), m_area(area), m_maxPixels(maxPixels), m_encoder(std::move(encoder))
{
    // The overlap test in the pixel loop compares the low edge with the high edge, which works
    // only when the corners are in order.
    m_area.Normalize();
}

// Maps the page area back into sample coordinates, then overwrites each pixel it touches. The
// result counts covered pixels, not changed ones, so an image that is already blank under the area
// still counts as blanked. The blank list needs one value for each component.
uint64_t FzImageBlanker::BlankPixels(FzImageSamples& s, const std::vector<unsigned>& blank, int baseWidth,
                                     int baseHeight) const
{
    if (s.width <= 0 || s.height <= 0)
        return 0;
    // A mask of another size covers the same square as the image.
    PdfMatrix scale;
    // The placement matrix is expressed in pixels of the base image, so other sizes are scaled up
    // to it first. For a base 200 wide and a mask 100 wide the factor is 2, and mask column 10
    // covers base columns 20 and 21.
    scale.a = static_cast<float>(baseWidth) / static_cast<float>(s.width);
    scale.d = static_cast<float>(baseHeight) / static_cast<float>(s.height);
    const PdfMatrix m = FzGeometryMath::Concat(scale, m_pixelToPage);
    const PdfRect r = FzGeometryMath::TransformRect(m_area, FzGeometryMath::Invert(m));
    if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1))
        return 0;
    // Clamped to the samples before the conversion: a box far off the image (a degenerate
    // placement) is outside the range of int.
    const auto within = [](double v, int limit) { return static_cast<int>(std::min(std::max(v, 0.0), double(limit))); };
    // Rounding outwards takes in pixels that are only partly covered: a box from 3.2 to 5.1
    // becomes the half-open range 3 to 6, that is columns 3, 4 and 5.
    const int x0 = within(std::floor(static_cast<double>(r.x0)), s.width);
    const int y0 = within(std::floor(static_cast<double>(r.y0)), s.height);
    const int x1 = within(std::ceil(static_cast<double>(r.x1)), s.width);
    const int y1 = within(std::ceil(static_cast<double>(r.y1)), s.height);
    // Upright and quarter-turned placements map the candidate box exactly; others are tested
    // pixel by pixel.
    const bool aligned = (m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0);
    uint64_t count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (!aligned) {
                // For a rotated or skewed placement the candidate box also holds pixels away from
                // the area. Each pixel is taken to the page as its bounding rectangle and must
                // overlap the area; sharing only an edge does not count, because the comparisons
                // are strict.
                const PdfRect p = FzGeometryMath::TransformRect(
                    PdfRect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1),
                            static_cast<float>(y + 1)},
                    m);
                if (!(p.x0 < m_area.x1 && p.x1 > m_area.x0 && p.y0 < m_area.y1 && p.y1 > m_area.y0))
                    continue;
            }
            for (int k = 0; k < s.components; ++k)
                PutSample(s, x, y, k, blank[static_cast<size_t>(k)]);
            ++count;
        }
    }
    return count;
}

FzImageBlanker::Status FzImageBlanker::BlankXObject(const FzObject& xobject, FzObject& replacement) const
{
    // Emptied first, so the caller finds an object here only when the result is Blanked.
    replacement = FzObject();
    const int w = xobject.DictGetAbbrev("Width", "W").ToInt();
    const int h = xobject.DictGetAbbrev("Height", "H").ToInt();
    return BlankStream(xobject, w, h, replacement, 0);
}

// Works on an image or, one level down, on one of its masks. The base size stays that of the
// outermost image through the recursion, because the placement matrix refers to its pixels. The
// source object is read but not rewritten; changes go to a new object, so other uses of the source
// keep their content.
FzImageBlanker::Status FzImageBlanker::BlankStream(const FzObject& xobject, int baseWidth, int baseHeight,
                                                   FzObject& replacement, int depth) const
{
    const FzLibDoc doc = xobject.GetDocument();
    fz_context* ctx = doc.ctx;
    if (!doc.IsValid() || !xobject.IsStream())
        return Status::Undecodable;
    const int w = xobject.DictGet("Width").ToInt();
    const int h = xobject.DictGet("Height").ToInt();
    // The limit is checked on the dictionary's size before the image is loaded, so an oversized
    // one is refused without decoding it.
    if (!SizeAllowed(w, h, m_maxPixels))
        return Status::Undecodable;
    const bool jpx = HasFilter(xobject, "JPXDecode");
    pdf_obj* obj = xobject.GetObject();
    fz_image* image = FzGuarded<fz_image*>(ctx, nullptr, [&] { return pdf_load_image(ctx, doc.doc, obj); });
    if (!image)
        return Status::Undecodable;
    FzImageSamples samples;
    // A picture's alpha, when it came with the data and no SMask overrides it.
    FzImageSamples alpha;
    const char* jpxSpace = nullptr;
    std::vector<unsigned> blank;
    bool loaded = false;
    if (jpx) {
        loaded = LoadJpxSamples(ctx, image, samples, alpha.data, jpxSpace);
        // JPEG 2000 samples have been brought to plain 8-bit device colour, so no Decode array
        // matters: 0 is no ink for CMYK, and 255 is white for gray and RGB.
        if (loaded)
            blank.assign(static_cast<size_t>(samples.components), std::string(jpxSpace) == "DeviceCMYK" ? 0u : 255u);
    } else {
        loaded = LoadSamples(ctx, image, samples);
        if (loaded)
            blank = BlankValues(ctx, image, xobject);
    }
    // The samples are a copy by now, so the library image can go here, ahead of the returns below.
    fz_drop_image(ctx, image);
    // The decoder and the dictionary must agree on the size, since the dictionary's size passed
    // the limit and is kept in the new object.
    if (!loaded || samples.width != w || samples.height != h)
        return Status::Undecodable;
    uint64_t count = BlankPixels(samples, blank, baseWidth, baseHeight);
    if (!alpha.data.empty() && xobject.DictGet("SMask").IsEmpty()) {
        alpha.width = w;
        alpha.height = h;
        alpha.components = 1;
        alpha.bpc = 8;
        alpha.stride = static_cast<size_t>(w);
        // Blanked as soft masks are: shown, as white.
        count += BlankPixels(alpha, std::vector<unsigned>{255u}, baseWidth, baseHeight);
    } else {
        // An empty alpha buffer tells the end of the method that no soft mask has to be written.
        // An SMask in the dictionary takes precedence over alpha in the data.
        alpha.data.clear();
    }

    // The masks shape what shows of the image: blanked alike, in objects of their own.
    FzObject masks[2];
    const char* const maskKeys[2] = {"SMask", "Mask"};
    bool masksChanged = false;
    for (int i = 0; i < 2; ++i) {
        const FzObject mask = xobject.DictGet(maskKeys[i]);
        // Mask may also be an array of colour ranges; that is no stream, has no pixels to blank,
        // and stays in the dictionary as it is.
        if (mask.IsEmpty() || !mask.IsStream())
            continue;
        if (depth >= kMaxMaskDepth)
            return Status::Undecodable;
        const Status status = BlankStream(mask, baseWidth, baseHeight, masks[i], depth + 1);
        // A mask that cannot be processed fails the whole image, as the result would otherwise
        // still carry the mask's old shape under the area.
        if (status == Status::Undecodable)
            return status;
        if (status == Status::Blanked)
            masksChanged = true;
    }
    if (count == 0 && !masksChanged)
        return Status::Unchanged;

    FzObject ref;
    if (count == 0) {
        // Only a mask changed: the image keeps its bytes.
        ref = xobject.CloneStreamObject();
    } else {
        // Starting from a copy keeps the entries that still hold, such as the size, colour space
        // and an unchanged mask.
        const FzObject dict = FzObject::CopyDict(doc, xobject);
        if (dict.IsEmpty())
            return Status::Undecodable;
        // These entries describe the old encoded data or an external file; in a stream dictionary
        // F is a file specification, not the short form of Filter. Left in place, they would make
        // a reader decode the new data wrongly.
        for (const char* key : {"Filter", "DecodeParms", "Length", "DL", "F", "FFilter", "FDecodeParms"})
            dict.DictDelete(key);
        if (jpx) {
            // Stored now as the picture it decoded to; its Decode was never applied to it.
            dict.DictDelete("Decode");
            // The alpha leaves the picture data and becomes an SMask of its own, so the flag that
            // points into the data no longer holds.
            dict.DictDelete("SMaskInData");
            dict.DictPut("ColorSpace", FzObject::NewName(doc, jpxSpace));
            dict.DictPut("BitsPerComponent", FzObject::NewInt(doc, 8));
        }
        ref = FzObject::AddObject(doc, dict);
        if (ref.IsEmpty())
            return Status::Undecodable;
        // DCTDecode must be the only filter, because the encoder is given the raw stream as the
        // original JPEG. A JPEG wrapped in a further filter goes to the Flate branch unless it has
        // four components.
        const bool jpeg = HasOnlyFilter(xobject, "DCTDecode", nullptr) && samples.bpc == 8 &&
                          (samples.components == 1 || samples.components == 3 || samples.components == 4);
        bool stored = false;
        if (jpeg && m_encoder) {
            const FzBuffer original = xobject.ReadRawStream();
            std::vector<unsigned char> bytes;
            // An encoder that refuses or returns no bytes leaves the flag unset, and gray or RGB
            // samples then fall through to Flate.
            if (!original.IsEmpty() && m_encoder(samples, original.GetData(), original.GetLength(), bytes) &&
                !bytes.empty()) {
                const FzBuffer encoded(doc, bytes.data(), bytes.size());
                if (!encoded.IsEmpty()) {
                    ref.SetStreamBuffer(encoded);
                    ref.DictPut("Filter", FzObject::NewName(doc, "DCTDecode"));
                    ref.DictPut("Length", FzObject::NewInt(doc, static_cast<int>(bytes.size())));
                    stored = true;
                }
            }
        }
        // Four-component JPEG samples are stored inverted under an Adobe marker, which Flate
        // data has not: such an image cannot be kept another way.
        if (!stored && !(jpeg && samples.components == 4)) {
            const FzBuffer plain(doc, samples.data.data(), samples.data.size());
            stored = !plain.IsEmpty() && ref.WriteFlateStream(plain);
        }
        // The object was added before its data, so a failed store removes it again.
        if (!stored) {
            FzObject::DeleteObject(doc, ref.GetObjectNumber());
            return Status::Undecodable;
        }
    }
    if (ref.IsEmpty())
        return Status::Undecodable;
    for (int i = 0; i < 2; ++i) {
        // Only masks that were blanked have an object here. For the others the copied entry still
        // refers to the original mask.
        if (!masks[i].IsEmpty())
            ref.DictPut(maskKeys[i], masks[i]);
    }
    // With no covered pixel the image keeps its encoded bytes, alpha included, and needs no
    // separate mask.
    if (!alpha.data.empty() && count > 0) {
        const FzObject smask = NewGrayImage(doc, alpha);
        if (smask.IsEmpty()) {
            FzObject::DeleteObject(doc, ref.GetObjectNumber());
            return Status::Undecodable;
        }
        ref.DictPut("SMask", smask);
    }
    replacement = ref;
    return Status::Blanked;
}

// Handles an image whose dictionary sits in the content stream, using the library image already
// held. On Blanked the caller receives a newly allocated object and has to delete it; otherwise
// the pointer is null. The image is its own base size, so no scaling takes place.
FzImageBlanker::Status FzImageBlanker::BlankInline(const FzImage& image, FzImage*& replacement) const
{
    replacement = nullptr;
    const FzLibDoc doc = image.GetDocument();
    fz_context* ctx = doc.ctx;
    fz_image* held = image.GetHeldImage();
    const FzObject& dict = image.GetXObject();
    if (!doc.IsValid() || !held || !dict.IsDict() || !SizeAllowed(held->w, held->h, m_maxPixels))
        return Status::Undecodable;
    FzImageSamples samples;
    if (!LoadSamples(ctx, held, samples))
        return Status::Undecodable;
    const std::vector<unsigned> blank = BlankValues(ctx, held, dict);
    if (BlankPixels(samples, blank, samples.width, samples.height) == 0)
        return Status::Unchanged;

    // Flate, as the content streams around it are; the writer hex-encodes data it cannot end.
    FzObject copy = FzObject::CopyDict(doc, dict);
    if (copy.IsEmpty())
        return Status::Undecodable;
    // Inline dictionaries may use short or full keys, so both forms go. Old decode parameters,
    // such as a predictor, would be applied wrongly to the newly packed rows.
    for (const char* key : {"F", "Filter", "DP", "DecodeParms"})
        copy.DictDelete(key);
    copy.DictPut("F", FzObject::NewName(doc, "Fl"));
    const unsigned char* data = samples.data.data();
    const size_t size = samples.data.size();
    fz_image* fresh = FzGuarded<fz_image*>(ctx, nullptr, [&] {
        fz_buffer* buf = nullptr;
        fz_compressed_buffer* cbuf = nullptr;
        unsigned char* packed = nullptr;
        // The error handling jumps out of the block, and without these marks the pointers changed
        // inside it could have stale values in the catch part.
        fz_var(cbuf);
        fz_var(buf);
        fz_var(packed);
        fz_image* made = nullptr;
        fz_try(ctx)
        {
            size_t packedLength = 0;
            packed = fz_new_deflated_data(ctx, &packedLength, data, size, FZ_DEFLATE_DEFAULT);
            buf = fz_new_buffer_from_data(ctx, packed, packedLength);
            packed = nullptr;
            cbuf = fz_malloc_struct(ctx, fz_compressed_buffer);
            cbuf->params.type = FZ_IMAGE_FLATE;
            cbuf->params.u.flate.columns = held->w;
            cbuf->params.u.flate.colors = held->n;
            // Predictor 1 means none: the rows were compressed as they are, without a filter byte
            // in front.
            cbuf->params.u.flate.predictor = 1;
            cbuf->params.u.flate.bpc = held->bpc;
            cbuf->buffer = buf;
            // Each pointer is cleared once its data has a new owner, so the catch block releases
            // only what is still held here.
            buf = nullptr;
            // From here the image owns the compressed buffer, also when it fails.
            fz_compressed_buffer* handed = cbuf;
            cbuf = nullptr;
            made = fz_new_image_from_compressed_buffer(ctx, held->w, held->h, held->bpc, held->colorspace, held->xres,
                                                       held->yres, held->interpolate, held->imagemask,
                                                       held->use_decode ? held->decode : nullptr,
                                                       held->use_colorkey ? held->colorkey : nullptr, handed,
                                                       held->mask ? fz_keep_image(ctx, held->mask) : nullptr);
        }
        fz_catch(ctx)
        {
            fz_free(ctx, packed);
            fz_drop_buffer(ctx, buf);
            fz_drop_compressed_buffer(ctx, cbuf);
            fz_rethrow(ctx);
        }
        return made;
    });
    if (!fresh)
        return Status::Undecodable;
    // Passing false lets the new handle adopt the only reference to the fresh image. The copied
    // dictionary goes with it, so the Flate filter it names matches the data the image holds.
    replacement = new FzImage(doc, fresh, false, copy);
    return Status::Blanked;
}

} // namespace folvane
