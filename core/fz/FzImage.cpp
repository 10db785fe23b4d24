/*
 * Holds a library image together with the PDF image XObject it belongs to and moves pictures
 * between the two. GetImage loads from the XObject on first use, while SetImage and EnsureXObject
 * write the held image out through CreateImageXObject and WriteImageObject, either with its
 * compressed data as stored or as newly packed samples. The helpers that write raise library
 * errors, which FzGuarded stops in CreateImageXObject. For an inline image,
 * NormalizeInlineImageFilters makes the dictionary describe the compressed data the image holds,
 * so it belongs before WriteInlineImage, which prints that dictionary and that data side by side.
 */
#include "fz/FzImage.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <utility>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzGuard.h"
#include "fz/FzLibCast.h"

namespace folvane {

namespace {

// Filter names of the compression types an inline image can keep, in full and abbreviated.
struct InlineFilter {
    // An FZ_IMAGE_ value, compared with the type in the image's compression parameters.
    int type;
    const char* name;
    const char* abbreviation;
};

// JPX and JBIG2 are left out because PDF does not allow their filters in inline images. Raw data
// has no filter and is handled before this table is searched.
const InlineFilter kInlineFilters[] = {
    {FZ_IMAGE_JPEG, "DCTDecode", "DCT"},      {FZ_IMAGE_FAX, "CCITTFaxDecode", "CCF"},
    {FZ_IMAGE_RLD, "RunLengthDecode", "RL"},  {FZ_IMAGE_FLATE, "FlateDecode", "Fl"},
    {FZ_IMAGE_LZW, "LZWDecode", "LZW"},
};

// The number this type had in the library's older numbering, for messages.
int LegacyTypeNumber(int type)
{
    // The mapping is spelled out so that the printed number does not follow the library's enum:
    // JPX prints as 2 whatever value FZ_IMAGE_JPX has. A type not listed prints as 0.
    switch (type) {
    case FZ_IMAGE_JPEG: return 1;
    case FZ_IMAGE_JPX: return 2;
    case FZ_IMAGE_FAX: return 3;
    case FZ_IMAGE_JBIG2: return 4;
    case FZ_IMAGE_RAW: return 5;
    case FZ_IMAGE_RLD: return 6;
    case FZ_IMAGE_FLATE: return 7;
    case FZ_IMAGE_LZW: return 8;
    case FZ_IMAGE_PNG: return 9;
    case FZ_IMAGE_TIFF: return 10;
    default: return 0;
    }
}

// Types whose data a PDF filter (or none) reads back as they are.
bool IsWritableAsIs(int type)
{
    // A false answer sends WriteImageObject down the decoding path, so a type belongs here only if
    // the switch there also writes its Filter and parameters.
    switch (type) {
    case FZ_IMAGE_JPEG:
    case FZ_IMAGE_JPX:
    case FZ_IMAGE_FAX:
    case FZ_IMAGE_RLD:
    case FZ_IMAGE_FLATE:
    case FZ_IMAGE_LZW:
    case FZ_IMAGE_RAW:
        return true;
    default:
        // JBIG2 data would need its globals, the file formats have no filter at all.
        return false;
    }
}

// Colour spaces whose samples mean the same under the device space of their component count.
bool HasPlainDeviceMeaning(fz_context* ctx, fz_colorspace* cs)
{
    // Without a colour space, as with a stencil, there are no colours to misread.
    if (!cs)
        return true;
    // The test looks at the family alone, so an ICC-based RGB space counts as RGB.
    switch (fz_colorspace_type(ctx, cs)) {
    case FZ_COLORSPACE_GRAY:
    case FZ_COLORSPACE_RGB:
    case FZ_COLORSPACE_CMYK:
        return true;
    default:
        // BGR samples, palettes, separations and Lab would be misread as device colour.
        return false;
    }
}

pdf_obj* DeviceSpaceName(int components)
{
    // For other counts the null makes WriteImageObject leave out the ColorSpace key.
    switch (components) {
    case 1: return PDF_NAME(DeviceGray);
    case 3: return PDF_NAME(DeviceRGB);
    case 4: return PDF_NAME(DeviceCMYK);
    default: return nullptr;
    }
}

// Packed 8-bit colour samples of a pixmap (alpha left out), walking rows by stride. Colours
// under alpha are stored premultiplied: they are written as they show at full opacity.
fz_buffer* PackPixmapSamples(fz_context* ctx, fz_pixmap* pix, int* components)
{
    const int w = fz_pixmap_width(ctx, pix);
    const int h = fz_pixmap_height(ctx, pix);
    const int n = fz_pixmap_components(ctx, pix);
    const int alpha = fz_pixmap_alpha(ctx, pix);
    const ptrdiff_t stride = fz_pixmap_stride(ctx, pix);
    // A mask pixmap is all alpha: its one channel is the data.
    const int keep = (n - alpha) > 0 ? n - alpha : n;
    // Bytes per packed row, without alpha or row padding: 10 RGBA pixels have n = 4 and keep = 3,
    // so 30 bytes are written from a source row of at least 40.
    const size_t rowBytes = static_cast<size_t>(w) * static_cast<size_t>(keep);
    // The size is a capacity. The buffer starts empty and the appends set its length, so the extra
    // byte does not reach the file.
    fz_buffer* buf = fz_new_buffer(ctx, rowBytes * static_cast<size_t>(h) + 1);
    fz_try(ctx)
    {
        const unsigned char* samples = fz_pixmap_samples(ctx, pix);
        unsigned char pixel[FZ_MAX_COLORS];
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = samples + y * stride;
            // Nothing has to be removed from the pixels, so the row is copied whole and just the
            // padding up to the stride is left behind.
            if (keep == n) {
                fz_append_data(ctx, buf, row, rowBytes);
                continue;
            }
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = row + static_cast<size_t>(x) * n;
                // Alpha is the last channel of a pixel.
                const int a = p[n - 1];
                // Undoes the premultiplying with rounding: a stored 64 under alpha 128 gives (64 *
                // 255 + 64) / 128 = 128. Alpha 0 is copied unchanged, which avoids a division by
                // zero, and the limit of 255 catches a colour larger than its alpha, such as 130
                // under 128, which would give 259.
                for (int c = 0; c < keep && c < FZ_MAX_COLORS; ++c)
                    pixel[c] = (a == 255 || a == 0) ? p[c] : static_cast<unsigned char>(std::min(255, (p[c] * 255 + a / 2) / a));
                fz_append_data(ctx, buf, pixel, static_cast<size_t>(keep));
            }
        }
    }
    fz_catch(ctx)
    {
        // The caller has not received the buffer yet, so it must be released here before the error
        // travels on.
        fz_drop_buffer(ctx, buf);
        fz_rethrow(ctx);
    }
    *components = keep;
    return buf;
}

// The alpha channel of a pixmap as packed 8-bit samples; null when it has none or every
// pixel is opaque.
fz_buffer* PackPixmapAlpha(fz_context* ctx, fz_pixmap* pix)
{
    // The count includes alpha. A pixmap with a single channel is a mask whose alpha
    // PackPixmapSamples already writes as the data, so it gets no separate soft mask.
    const int n = fz_pixmap_components(ctx, pix);
    if (!fz_pixmap_alpha(ctx, pix) || n < 2)
        return nullptr;
    const int w = fz_pixmap_width(ctx, pix);
    const int h = fz_pixmap_height(ctx, pix);
    const ptrdiff_t stride = fz_pixmap_stride(ctx, pix);
    const unsigned char* samples = fz_pixmap_samples(ctx, pix);
    // The first pass just looks, and stops at the first pixel that is not opaque. A pixmap without
    // pixels counts as opaque.
    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y)
        for (int x = 0; x < w && opaque; ++x)
            opaque = samples[y * stride + static_cast<ptrdiff_t>(x) * n + n - 1] == 255;
    if (opaque)
        return nullptr;
    fz_buffer* buf = fz_new_buffer(ctx, static_cast<size_t>(w) * static_cast<size_t>(h) + 1);
    fz_try(ctx)
    {
        // One byte per pixel with no row padding, the layout AddGrayImage declares with 8 bits per
        // component.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                fz_append_byte(ctx, buf, samples[y * stride + static_cast<ptrdiff_t>(x) * n + n - 1]);
    }
    fz_catch(ctx)
    {
        fz_drop_buffer(ctx, buf);
        fz_rethrow(ctx);
    }
    return buf;
}

// A decoded stencil mask (its pixmap is all alpha, opaque where it paints) as 1-bit ImageMask
// samples: 0 paints, rows padded to whole bytes.
fz_buffer* PackStencilBits(fz_context* ctx, fz_pixmap* pix)
{
    const int w = fz_pixmap_width(ctx, pix);
    const int h = fz_pixmap_height(ctx, pix);
    const int n = fz_pixmap_components(ctx, pix);
    const ptrdiff_t stride = fz_pixmap_stride(ctx, pix);
    // Rounded up to whole bytes: 10 pixels need (10 + 7) / 8 = 2 bytes.
    const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
    fz_buffer* buf = fz_new_buffer(ctx, rowBytes * static_cast<size_t>(h) + 1);
    fz_try(ctx)
    {
        const unsigned char* samples = fz_pixmap_samples(ctx, pix);
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = samples + y * stride;
            // Builds each byte from the leftmost pixel in the highest bit. A fully painted row of
            // 10 pixels becomes 0x00 0x3F: the ten pixels are 0 and the six padding bits are 1.
            // Partial coverage cannot be kept in one bit, so alpha of 128 and more paints.
            for (size_t i = 0; i < rowBytes; ++i) {
                unsigned char byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const size_t x = i * 8 + static_cast<size_t>(bit);
                    // Padding bits and unpainted pixels are 1.
                    if (x >= static_cast<size_t>(w) || row[x * static_cast<size_t>(n) + static_cast<size_t>(n - 1)] < 128)
                        byte |= static_cast<unsigned char>(0x80 >> bit);
                }
                fz_append_byte(ctx, buf, byte);
            }
        }
    }
    fz_catch(ctx)
    {
        fz_drop_buffer(ctx, buf);
        fz_rethrow(ctx);
    }
    return buf;
}

// A new DeviceGray 8-bit image object of the samples, for a soft mask.
pdf_obj* AddGrayImage(fz_context* ctx, pdf_document* doc, int w, int h, fz_buffer* samples)
{
    FzObject::NoteEdit();
    pdf_obj* dict = pdf_new_dict(ctx, doc, 6);
    // Needs no fz_var: it is assigned by the last call in the try block and is not read when that
    // call raises.
    pdf_obj* ref = nullptr;
    fz_try(ctx)
    {
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, dict, PDF_NAME(Subtype), PDF_NAME(Image));
        pdf_dict_put_int(ctx, dict, PDF_NAME(Width), w);
        pdf_dict_put_int(ctx, dict, PDF_NAME(Height), h);
        pdf_dict_put(ctx, dict, PDF_NAME(ColorSpace), PDF_NAME(DeviceGray));
        pdf_dict_put_int(ctx, dict, PDF_NAME(BitsPerComponent), 8);
        // The final 1 tells the library to leave the filter keys of the dictionary alone. There
        // are none here, so the samples are stored as plain bytes.
        ref = pdf_add_stream(ctx, doc, samples, dict, 1);
    }
    // Runs on success and on error alike; the new object keeps its own hold on the dictionary.
    fz_always(ctx) { pdf_drop_obj(ctx, dict); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return ref;
}

// Leaving a key out lets the reader's default apply. The condition is passed separately because
// that default is not zero for each key: EarlyChange is left out when it is 1.
void PutIntIf(fz_context* ctx, pdf_obj* dict, pdf_obj* key, int value, bool when)
{
    if (when)
        pdf_dict_put_int(ctx, dict, key, value);
}

// Writes one image (and, when asked, its mask as a new object) and returns a new reference.
// replaceNum > 0 rewrites that object in place. Raises on library errors; holds nothing then.
pdf_obj* WriteImageObject(fz_context* ctx, pdf_document* doc, fz_image* image, int replaceNum, int replaceGen,
                          bool withMask)
{
    FzObject::NoteEdit();
    // Everything the cleanup releases starts as null, so an error at any step can drop the whole
    // set, reached or not. The fz_var calls keep the values assigned inside the try block intact
    // across a longjmp.
    pdf_obj* dict = nullptr;
    pdf_obj* ref = nullptr;
    pdf_obj* maskRef = nullptr;
    fz_buffer* data = nullptr;
    fz_buffer* alpha = nullptr;
    fz_pixmap* pix = nullptr;
    fz_pixmap* converted = nullptr;
    fz_var(dict);
    fz_var(ref);
    fz_var(maskRef);
    fz_var(data);
    fz_var(alpha);
    fz_var(pix);
    fz_var(converted);
    fz_try(ctx)
    {
        // Borrowed from the image, so it is not dropped here. It is null when the image keeps no
        // compressed data.
        fz_compressed_buffer* cbuf = fz_compressed_image_buffer(ctx, image);
        const int type = cbuf ? cbuf->params.type : FZ_IMAGE_UNKNOWN;
        // Stored data is reused when it exists, a PDF filter can read it and its colours fit a
        // device space. If one of these fails, the picture is decoded and written unfiltered.
        const bool asIs = cbuf && cbuf->buffer && IsWritableAsIs(type) && HasPlainDeviceMeaning(ctx, image->colorspace);
        int components = 0;
        int bpc = image->bpc;
        int w = image->w;
        int h = image->h;
        if (asIs) {
            // Takes a reference of its own, so the common drop at the end is right for both kinds
            // of data.
            data = fz_keep_buffer(ctx, cbuf->buffer);
            components = image->colorspace ? fz_colorspace_n(ctx, image->colorspace) : 1;
        } else {
            // Without a subarea or a matrix the whole image is decoded. Width and height are then
            // read from the pixmap, because they must match the samples that are packed.
            pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
            w = fz_pixmap_width(ctx, pix);
            h = fz_pixmap_height(ctx, pix);
            fz_colorspace* cs = fz_pixmap_colorspace(ctx, pix);
            if (image->imagemask) {
                // A stencil (a JBIG2 scan, say) stays a stencil: painted in the fill colour.
                data = PackStencilBits(ctx, pix);
                // Matches the packed bits. The component count stays 0 here, which does no harm
                // because a stencil gets ImageMask in place of a colour space.
                bpc = 1;
            } else {
                if (cs && !HasPlainDeviceMeaning(ctx, cs)) {
                    // The result goes into its own variable first, so that pix is still held and
                    // released if the conversion raises. The last argument keeps alpha, which the
                    // soft mask below may need.
                    converted = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr,
                                                  fz_default_color_params, 1);
                    fz_drop_pixmap(ctx, pix);
                    pix = converted;
                    // The pixmap now belongs to pix; clearing this pointer keeps the cleanup from
                    // dropping it twice.
                    converted = nullptr;
                }
                data = PackPixmapSamples(ctx, pix, &components);
                // Transparency the decoding made (a colour key, say) goes into a soft mask.
                if (withMask && !image->mask)
                    alpha = PackPixmapAlpha(ctx, pix);
                // Decoded samples are always 8 bits deep, whatever the source had.
                bpc = 8;
            }
        }

        dict = pdf_new_dict(ctx, doc, 12);
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, dict, PDF_NAME(Subtype), PDF_NAME(Image));
        pdf_dict_put_int(ctx, dict, PDF_NAME(Width), w);
        pdf_dict_put_int(ctx, dict, PDF_NAME(Height), h);
        // The stencil test comes first because an image mask must not have a ColorSpace.
        if (image->imagemask)
            pdf_dict_put_bool(ctx, dict, PDF_NAME(ImageMask), 1);
        else if (pdf_obj* csName = DeviceSpaceName(components))
            pdf_dict_put(ctx, dict, PDF_NAME(ColorSpace), csName);
        // The depth of the bytes in data: the image's own for stored data, 1 for a packed stencil,
        // 8 for packed colours.
        pdf_dict_put_int(ctx, dict, PDF_NAME(BitsPerComponent), bpc);

        // Decoded samples skip this block and get no Filter, so a reader takes them as raw.
        if (asIs) {
            const fz_compression_params& p = cbuf->params;
            pdf_obj* parms = nullptr;
            switch (type) {
            case FZ_IMAGE_JPEG:
                // The library uses -1 for a transform that was not given; 0 is a real setting and
                // has to be written.
                if (p.u.jpeg.color_transform != -1) {
                    parms = pdf_dict_put_dict(ctx, dict, PDF_NAME(DecodeParms), 1);
                    pdf_dict_put_int(ctx, parms, PDF_NAME(ColorTransform), p.u.jpeg.color_transform);
                }
                pdf_dict_put(ctx, dict, PDF_NAME(Filter), PDF_NAME(DCTDecode));
                break;
            case FZ_IMAGE_JPX:
                PutIntIf(ctx, dict, PDF_NAME(SMaskInData), p.u.jpx.smask_in_data, p.u.jpx.smask_in_data != 0);
                pdf_dict_put(ctx, dict, PDF_NAME(Filter), PDF_NAME(JPXDecode));
                break;
            case FZ_IMAGE_FAX:
                parms = pdf_dict_put_dict(ctx, dict, PDF_NAME(DecodeParms), 8);
                PutIntIf(ctx, parms, PDF_NAME(Columns), p.u.fax.columns, p.u.fax.columns != 0);
                PutIntIf(ctx, parms, PDF_NAME(Rows), p.u.fax.rows, p.u.fax.rows != 0);
                // Zero is the PDF default. Negative values (Group 4) and positive ones (mixed
                // coding) differ from zero and are both written.
                PutIntIf(ctx, parms, PDF_NAME(K), p.u.fax.k, p.u.fax.k != 0);
                if (p.u.fax.end_of_line)
                    pdf_dict_put_bool(ctx, parms, PDF_NAME(EndOfLine), 1);
                if (p.u.fax.encoded_byte_align)
                    pdf_dict_put_bool(ctx, parms, PDF_NAME(EncodedByteAlign), 1);
                // EndOfBlock defaults to true: only a false value needs saying.
                if (!p.u.fax.end_of_block)
                    pdf_dict_put_bool(ctx, parms, PDF_NAME(EndOfBlock), 0);
                if (p.u.fax.black_is_1)
                    pdf_dict_put_bool(ctx, parms, PDF_NAME(BlackIs1), 1);
                PutIntIf(ctx, parms, PDF_NAME(DamagedRowsBeforeError), p.u.fax.damaged_rows_before_error,
                         p.u.fax.damaged_rows_before_error != 0);
                pdf_dict_put(ctx, dict, PDF_NAME(Filter), PDF_NAME(CCITTFaxDecode));
                break;
            case FZ_IMAGE_RLD:
                pdf_dict_put(ctx, dict, PDF_NAME(Filter), PDF_NAME(RunLengthDecode));
                break;
            case FZ_IMAGE_FLATE:
                if (p.u.flate.columns || p.u.flate.colors || p.u.flate.predictor) {
                    parms = pdf_dict_put_dict(ctx, dict, PDF_NAME(DecodeParms), 4);
                    PutIntIf(ctx, parms, PDF_NAME(Columns), p.u.flate.columns, p.u.flate.columns != 0);
                    PutIntIf(ctx, parms, PDF_NAME(Colors), p.u.flate.colors, p.u.flate.colors != 0);
                    PutIntIf(ctx, parms, PDF_NAME(Predictor), p.u.flate.predictor, p.u.flate.predictor != 0);
                    // From 2 upwards a predictor works on rows of samples, and the reader assumes
                    // 8 bits unless told otherwise. A 4-bit image would be unpredicted wrongly
                    // without this entry.
                    if (p.u.flate.predictor > 1)
                        pdf_dict_put_int(ctx, parms, PDF_NAME(BitsPerComponent), bpc);
                }
                pdf_dict_put(ctx, dict, PDF_NAME(Filter), PDF_NAME(FlateDecode));
                break;
            case FZ_IMAGE_LZW:
                // The parameters are also needed when just EarlyChange differs from 1, even with
                // no predictor in use.
                if (p.u.lzw.columns || p.u.lzw.colors || p.u.lzw.predictor || p.u.lzw.early_change != 1) {
                    parms = pdf_dict_put_dict(ctx, dict, PDF_NAME(DecodeParms), 5);
                    PutIntIf(ctx, parms, PDF_NAME(Columns), p.u.lzw.columns, p.u.lzw.columns != 0);
                    PutIntIf(ctx, parms, PDF_NAME(Colors), p.u.lzw.colors, p.u.lzw.colors != 0);
                    PutIntIf(ctx, parms, PDF_NAME(Predictor), p.u.lzw.predictor, p.u.lzw.predictor != 0);
                    if (p.u.lzw.predictor > 1)
                        pdf_dict_put_int(ctx, parms, PDF_NAME(BitsPerComponent), bpc);
                    // EarlyChange defaults to 1: write it whenever it differs.
                    PutIntIf(ctx, parms, PDF_NAME(EarlyChange), p.u.lzw.early_change, p.u.lzw.early_change != 1);
                }
                pdf_dict_put(ctx, dict, PDF_NAME(Filter), PDF_NAME(LZWDecode));
                break;
            default:
                // Raw data ends up here and needs no Filter.
                break;
            }
            // The decode array applies to the stored samples; decoded samples already have it.
            if (image->use_decode && components > 0) {
                // A lower and an upper bound for each component, so 6 numbers for RGB and 2 for
                // gray.
                pdf_obj* decode = pdf_dict_put_array(ctx, dict, PDF_NAME(Decode), components * 2);
                for (int i = 0; i < components * 2; ++i)
                    pdf_array_push_real(ctx, decode, image->decode[i]);
            }
            // The colour key names stored sample values, so it holds for the stored data only.
            if (image->use_colorkey && !image->imagemask && !image->mask && image->n > 0) {
                // A lowest and highest sample value for each component. An image with a mask of
                // its own does not come here; that mask is written as SMask below.
                pdf_obj* key = pdf_dict_put_array(ctx, dict, PDF_NAME(Mask), image->n * 2);
                for (int i = 0; i < image->n * 2; ++i)
                    pdf_array_push_int(ctx, key, image->colorkey[i]);
            }
        }

        // The mask is written by the same function as a new object. Passing false for withMask
        // ends the recursion after one level, so a mask of the mask is not followed.
        if (withMask && image->mask) {
            maskRef = WriteImageObject(ctx, doc, image->mask, 0, 0, false);
            pdf_dict_put(ctx, dict, PDF_NAME(SMask), maskRef);
        } else if (alpha) {
            // Uses the pixmap's size, which is the size alpha was packed with. Alpha is packed
            // only for an image without a mask, so the two branches do not compete.
            maskRef = AddGrayImage(ctx, doc, w, h, alpha);
            pdf_dict_put(ctx, dict, PDF_NAME(SMask), maskRef);
        }

        if (replaceNum > 0) {
            // The contents change under the same number, so references elsewhere in the document
            // lead to the new picture.
            pdf_update_object(ctx, doc, replaceNum, dict);
            ref = pdf_new_indirect(ctx, doc, replaceNum, replaceGen);
            // The store keys loaded images by reference: the old picture must not come back.
            pdf_remove_item(ctx, fz_drop_image_imp, ref);
        } else {
            ref = pdf_add_object(ctx, doc, dict);
        }
        // The stream is attached last, since it needs an object that exists. The 1 leaves the
        // Filter and DecodeParms written above in place, as data is already in that form.
        pdf_update_stream(ctx, doc, ref, data, 1);
        // Length is the number of bytes stored, compressed or not, rather than the decoded size.
        pdf_dict_put_int(ctx, ref, PDF_NAME(Length), static_cast<int64_t>(fz_buffer_storage(ctx, data, nullptr)));
    }
    fz_always(ctx)
    {
        // These are local holds, released on both paths: the dictionary keeps the mask and the
        // document keeps the dictionary and the data.
        pdf_drop_obj(ctx, maskRef);
        pdf_drop_obj(ctx, dict);
        fz_drop_buffer(ctx, data);
        fz_drop_buffer(ctx, alpha);
        fz_drop_pixmap(ctx, converted);
        fz_drop_pixmap(ctx, pix);
    }
    fz_catch(ctx)
    {
        // Dropped on the error path alone; on success this reference goes to the caller.
        pdf_drop_obj(ctx, ref);
        fz_rethrow(ctx);
    }
    return ref;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Special members

FzImage::FzImage(const FzObject& xobject) : m_doc(xobject.GetDocument()), m_xobject(xobject) {}

// With keep the wrapper adds a reference and the caller still owns its own; without it the wrapper
// takes over the caller's. Either way the destructor drops exactly one.
FzImage::FzImage(FzLibDoc document, fz_image* image, bool keep) : m_doc(document)
{
    if (image && document.ctx)
        m_image = keep ? fz_keep_image(document.ctx, image) : image;
}

// Ownership follows the same rule as above. GetImage returns the image given here and does not
// load the XObject in its place.
FzImage::FzImage(FzLibDoc document, fz_image* image, bool keep, const FzObject& xobject)
    : m_doc(document), m_xobject(xobject)
{
    if (image && document.ctx)
        m_image = keep ? fz_keep_image(document.ctx, image) : image;
}

// Both wrappers share one library image, each with a counted reference, so either may be destroyed
// first.
FzImage::FzImage(const FzImage& other) : m_doc(other.m_doc), m_xobject(other.m_xobject)
{
    if (other.m_image && m_doc.ctx)
        m_image = fz_keep_image(m_doc.ctx, other.m_image);
}

FzImage& FzImage::operator=(const FzImage& other)
{
    // Without this test, self-assignment would drop the image before keeping it again, possibly
    // freeing it in between.
    if (this == &other)
        return *this;
    // Must come before m_doc changes, because the old image is dropped through the old document's
    // context.
    DropImage();
    m_doc = other.m_doc;
    m_xobject = other.m_xobject;
    if (other.m_image && m_doc.ctx)
        m_image = fz_keep_image(m_doc.ctx, other.m_image);
    return *this;
}

FzImage::FzImage(FzImage&& other) noexcept
    : m_doc(other.m_doc), m_image(other.m_image), m_xobject(std::move(other.m_xobject))
{
    // The reference moved without being counted again, so the source has to forget it or it would
    // be dropped twice.
    other.m_image = nullptr;
}

FzImage& FzImage::operator=(FzImage&& other) noexcept
{
    if (this == &other)
        return *this;
    DropImage();
    m_doc = other.m_doc;
    m_image = other.m_image;
    m_xobject = std::move(other.m_xobject);
    other.m_image = nullptr;
    return *this;
}

FzImage::~FzImage()
{
    DropImage();
}

void FzImage::DropImage()
{
    if (m_image && m_doc.ctx)
        fz_drop_image(m_doc.ctx, m_image);
    // Cleared so that a second call does nothing and GetImage knows it has to load again.
    m_image = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Image and XObject

fz_image* FzImage::GetImage()
{
    // A held image wins over the XObject. With neither, the result is null.
    if (m_image || !HasXObject())
        return m_image;
    // Plain pointers are taken out beforehand because the guarded body may be left by longjmp and
    // must hold nothing with a destructor.
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    pdf_obj* obj = m_xobject.GetObject();
    // The loaded image is cached and stays owned by this object, so callers get a borrowed
    // pointer. A failed load leaves null, and the next call tries again.
    m_image = FzGuarded<fz_image*>(ctx, nullptr, [&] { return pdf_load_image(ctx, doc, obj); });
    return m_image;
}

void FzImage::SetImage(fz_image* image)
{
    // Setting the image already held changes nothing and does not rewrite the XObject.
    if (image == m_image)
        return;
    // Keep first: the new image may live only through the held one (its mask, say).
    fz_image* kept = image && m_doc.ctx ? fz_keep_image(m_doc.ctx, image) : nullptr;
    DropImage();
    m_image = kept;
    // Without an XObject the change stays in memory until EnsureXObject writes it. A null image
    // leaves the XObject as it was.
    if (!HasXObject() || !m_image)
        return;
    // Rewrites the existing object under its own number. An inline image has no number, so the
    // result is empty and AdoptXObject keeps the current dictionary.
    AdoptXObject(CreateImageXObject(m_doc, m_image, true));
}

void FzImage::EnsureXObject()
{
    // Does nothing when an XObject exists, so repeated calls do not add further objects to the
    // file.
    if (HasXObject() || !m_image || !m_doc.IsValid())
        return;
    AdoptXObject(CreateImageXObject(m_doc, m_image, false));
}

void FzImage::AdoptXObject(FzObject ref)
{
    // An empty result means nothing was written; the previous XObject and the held image both
    // stay. Beyond this point m_image must not be null, which both callers check.
    if (ref.IsEmpty())
        return;
    m_xobject = std::move(ref);
    if (m_image->mask) {
        // The file now holds the mask as SMask: read the image back so both agree.
        DropImage();
        // Loads afresh because DropImage has just cleared m_image. If the load fails, the object
        // is left without an image.
        GetImage();
    }
}

FzObject FzImage::CreateImageXObject(FzLibDoc document, fz_image* image, bool replace) const
{
    if (!document.IsValid() || !image)
        return FzObject();
    int replaceNum = 0;
    int replaceGen = 0;
    if (replace) {
        // The target is this object's own XObject, whichever image is passed in.
        replaceNum = m_xobject.GetObjectNumber();
        replaceGen = m_xobject.GetGeneration();
        // Nothing to rewrite in place: an inline image or no XObject at all.
        if (replaceNum <= 0)
            return FzObject();
    }
    fz_context* ctx = document.ctx;
    pdf_document* doc = document.doc;
    // An error raised while writing ends here and comes back as an empty object.
    pdf_obj* ref = FzGuarded<pdf_obj*>(ctx, nullptr, [&] {
        return WriteImageObject(ctx, doc, image, replaceNum, replaceGen, true);
    });
    return ref ? FzObject(document, ref, false) : FzObject();
}

void FzImage::DeleteXObject()
{
    if (!HasXObject())
        return;
    // An inline image has no object number, so there is nothing in the file to delete.
    const int number = m_xobject.GetObjectNumber();
    if (number > 0)
        FzObject::DeleteObject(m_doc, number);
}

FzObject FzImage::CloneXObject() const
{
    if (!HasXObject())
        return FzObject();
    return m_xobject.CloneStreamObject();
}

// ---------------------------------------------------------------------------------------------
// Properties

bool FzImage::IsImageMask() const
{
    // The held image answers first, which also covers an image that has no XObject yet.
    if (m_image)
        return m_image->imagemask != 0;
    if (!HasXObject())
        return false;
    // Inline images may use the short key, so both spellings are looked up.
    return m_xobject.DictGetAbbrev("ImageMask", "IM").ToBool();
}

int FzImage::GetWidth() const
{
    // The size is read from the dictionary, not from m_image: an image held without an XObject
    // reports 0 until EnsureXObject has written one. GetHeight works the same way.
    if (!HasXObject())
        return 0;
    return m_xobject.DictGetAbbrev("Width", "W").ToInt();
}

int FzImage::GetHeight() const
{
    if (!HasXObject())
        return 0;
    return m_xobject.DictGetAbbrev("Height", "H").ToInt();
}

FzBuffer FzImage::GetCompressedData() const
{
    // Limited to images without an object number, that is inline ones or those not written yet. It
    // does not load anything, so the image must already be held.
    if (!m_image || !m_doc.IsValid() || m_xobject.GetObjectNumber() != 0)
        return FzBuffer();
    fz_context* ctx = m_doc.ctx;
    fz_image* image = m_image;
    fz_buffer* buf = FzGuarded<fz_buffer*>(ctx, nullptr, [&] {
        // The buffer belongs to the image and is only borrowed here.
        fz_compressed_buffer* cbuf = fz_compressed_image_buffer(ctx, image);
        return cbuf ? cbuf->buffer : nullptr;
    });
    return buf ? FzBuffer(m_doc, FzLibCast(buf), true) : FzBuffer();
}

// ---------------------------------------------------------------------------------------------
// Inline images

bool FzImage::NormalizeInlineImageFilters()
{
    if (!m_image || !m_doc.IsValid() || !m_xobject.IsDict())
        return false;
    fz_context* ctx = m_doc.ctx;
    fz_image* image = m_image;
    // The value -1 stands both for a library error and for an image that keeps no compressed data;
    // neither can be normalised.
    const int type = FzGuarded<int>(ctx, -1, [&] {
        fz_compressed_buffer* cbuf = fz_compressed_image_buffer(ctx, image);
        return (cbuf && cbuf->buffer) ? cbuf->params.type : -1;
    });
    if (type < 0)
        return false;

    const FzObject& dict = m_xobject;
    // The data is already free of any filter. A Filter left in the dictionary would make a reader
    // decode it a second time, and parameters without a filter have no use.
    if (type == FZ_IMAGE_RAW) {
        const bool hasFilter = !dict.DictGet("Filter").IsEmpty() || !dict.DictGet("F").IsEmpty();
        if (hasFilter) {
            dict.DictDelete("Filter");
            dict.DictDelete("F");
        }
        dict.DictDelete("DecodeParms");
        dict.DictDelete("DP");
        return true;
    }

    const InlineFilter* filter = nullptr;
    for (const InlineFilter& f : kInlineFilters) {
        if (f.type == type)
            filter = &f;
    }
    if (!filter) {
        fz_warn(ctx, "Unsupported type (%d) of inline image", LegacyTypeNumber(type));
        return false;
    }

    // The full key is looked up first and the short one is the fallback; the parameters below
    // follow the same order.
    FzObject filters = dict.DictGet("Filter");
    if (filters.IsEmpty())
        filters = dict.DictGet("F");
    // A single name, or no filter at all, needs no reduction and is accepted without comparing it
    // with the type.
    if (!filters.IsArray())
        return true;
    // Filters are undone from first to last, and the held data still has the last one on it. With
    // [/AHx /DCT] the hex layer is gone and the bytes are JPEG, so just /DCT may remain.
    const int count = filters.ArrayLength();
    const FzObject last = count > 0 ? filters.ArrayGet(count - 1) : FzObject();
    const std::string lastName = last.ToName();
    // An empty array or a last filter that disagrees with the data is refused before the
    // dictionary has been changed.
    if (count == 0 || (lastName != filter->name && lastName != filter->abbreviation)) {
        fz_warn(ctx, "Unexpected Filter configuration in inline image");
        return false;
    }
    dict.DictPut("F", last);
    // Only F may remain, or the old array would still be found under its full name.
    dict.DictDelete("Filter");

    FzObject parms = dict.DictGet("DecodeParms");
    if (parms.IsEmpty())
        parms = dict.DictGet("DP");
    if (parms.IsEmpty())
        return true;
    FzObject own;
    if (parms.IsArray()) {
        // Parameters run parallel to the filters, so the last filter's entry has the same index.
        // With 2 filters, entry 1 is taken; an array of one entry has none for it.
        if (parms.ArrayLength() > count - 1)
            own = parms.ArrayGet(count - 1);
    } else if (parms.IsDict() && count == 1) {
        // A lone dictionary belongs to a lone filter.
        own = parms;
    }
    // A null entry means the filter uses its defaults, so DP is removed instead of being written
    // as null.
    if (!own.IsEmpty() && own.IsDict())
        dict.DictPut("DP", own);
    else
        dict.DictDelete("DP");
    // Removed once the chosen entry is stored under DP, so that the old array cannot contradict
    // it.
    dict.DictDelete("DecodeParms");
    return true;
}

void FzImage::WriteInlineImage(std::ostream& out) const
{
    if (!m_image || !m_doc.IsValid() || !m_xobject.IsDict())
        return;
    const FzBuffer data = GetCompressedData();
    // Checked before any output, so an image without data leaves the stream untouched rather than
    // with a half-written BI.
    if (data.IsEmpty())
        return;
    const unsigned char* bytes = data.GetData();
    const size_t length = data.GetLength();
    // Readers that find the end of the data by scanning for EI stop at white space and EI
    // inside it; such data is written in ASCIIHex, which can hold neither.
    auto white = [](unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0; };
    bool hex = false;
    // Writing i + 1 < length instead of subtracting keeps an empty buffer from wrapping round. A
    // space followed by EI is a hit, while xEI is not, because nothing white stands before the E.
    for (size_t i = 0; i + 1 < length && !hex; ++i)
        hex = bytes[i] == 'E' && bytes[i + 1] == 'I' && (i == 0 || white(bytes[i - 1])); // ID ends with a newline
    // The hex decoding goes first, before the filters the data already has.
    auto printPrefixed = [&out](const char* first, const FzObject& value) {
        // Builds an array with the extra entry in front, from a single value or an array: /DCT
        // becomes [/AHx /DCT], and [/Fl] becomes [/AHx /Fl].
        out << '[' << first;
        const int count = value.IsArray() ? value.ArrayLength() : 1;
        for (int k = 0; k < count; ++k) {
            out << ' ';
            (value.IsArray() ? value.ArrayGet(k) : value).Print(out);
        }
        out << ']';
    };
    out << "\nBI\n";
    bool filtered = false;
    const int n = m_xobject.DictLength();
    for (int i = 0; i < n; ++i) {
        const FzObject key = m_xobject.GetDictKey(i);
        const FzObject value = m_xobject.GetDictValue(i);
        if (key.IsEmpty() || value.IsEmpty())
            continue;
        key.Print(out);
        out << ' ';
        // The name stays empty when hex is not used, so no comparison below matches and each value
        // is printed unchanged.
        const std::string name = hex ? key.ToName() : std::string();
        if (name == "F" || name == "Filter") {
            printPrefixed("/AHx", value);
            filtered = true;
        } else if (name == "DP" || name == "DecodeParms") {
            // The hex filter takes no parameters, and the null keeps the remaining entries in line
            // with their filters, as in [null <<...>>].
            printPrefixed("null", value);
        } else {
            value.Print(out);
        }
        out << '\n';
    }
    // Data that had no filter key still needs one to announce the hex text.
    if (hex && !filtered)
        out << "/F /AHx\n";
    // The newline is the single white space that separates ID from the data; the next byte written
    // is already data.
    out << "ID\n";
    if (hex) {
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        // Two digits a byte, a newline for every 64 bytes, and room for the end mark: 130 bytes
        // reserve 260 + 2 + 2 = 264 characters and use 263.
        text.reserve(length * 2 + length / 64 + 2);
        for (size_t i = 0; i < length; ++i) {
            // High half first, so 0x4A is written as 4A. Lines break after 64 bytes, which is 128
            // digits; the hex filter ignores white space.
            text += digits[bytes[i] >> 4];
            text += digits[bytes[i] & 15];
            if (i % 64 == 63)
                text += '\n';
        }
        // The end-of-data mark of ASCIIHexDecode.
        text += '>';
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    } else {
        // Written by length, since compressed data may contain zero bytes.
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(length));
    }
    // The leading newline provides the white space a reader expects before EI, whatever the last
    // data byte was.
    out << "\nEI\n";
}

} // namespace folvane
