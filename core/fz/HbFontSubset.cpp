/*
 * Cuts one face of a font file down to the glyphs that a list of code points needs, using
 * HarfBuzz. Both methods wrap the bytes, open the face, require CFF or glyf outlines, run the
 * subsetter and copy its result out. The first lets glyphs be renumbered and keeps their names;
 * the second keeps the glyph numbers and also reports the glyph and advance found for each code
 * point.
 */
#include "fz/HbFontSubset.h"

#include <memory>

#include <hb-subset.h>
#include <hb.h>

namespace folvane {

namespace {

struct BlobDrop {
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct FaceDrop {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct InputDrop {
    void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobDrop>;
using Face = std::unique_ptr<hb_face_t, FaceDrop>;
using Input = std::unique_ptr<hb_subset_input_t, InputDrop>;

// HarfBuzz gives an empty blob for a table the face lacks, so the length decides, not the pointer.
bool HasTable(hb_face_t* face, hb_tag_t tag)
{
    Blob table(hb_face_reference_table(face, tag));
    return table && hb_blob_get_length(table.get()) > 0;
}

} // namespace

bool HbFontSubset::Cut(const std::string& file, int faceIndex, const std::vector<uint32_t>& codePoints,
                       std::string* out, bool* cff)
{
    if (!out || file.empty() || faceIndex < 0 || file.size() > 0x7FFFFFFFu)
        return false;
    // The blob borrows the bytes of file without copying them, so file must stay unchanged until
    // the blob and the faces made from it are gone.
    Blob blob(hb_blob_create(file.data(), static_cast<unsigned>(file.size()), HB_MEMORY_MODE_READONLY, nullptr,
                             nullptr));
    if (!blob || faceIndex >= static_cast<int>(hb_face_count(blob.get())))
        return false;
    Face face(hb_face_create(blob.get(), static_cast<unsigned>(faceIndex)));
    // HarfBuzz answers unusable data with an empty face rather than null, which the glyph count
    // reveals.
    if (!face || hb_face_get_glyph_count(face.get()) == 0)
        return false;
    const bool outlinesCff = HasTable(face.get(), HB_TAG('C', 'F', 'F', ' '));
    if (!outlinesCff && !HasTable(face.get(), HB_TAG('g', 'l', 'y', 'f')))
        return false;
    Input input(hb_subset_input_create_or_fail());
    if (!input)
        return false;
    // The set belongs to the input and goes with it, so it is not released here.
    hb_set_t* unicodes = hb_subset_input_set(input.get(), HB_SUBSET_SETS_UNICODE);
    for (uint32_t u : codePoints)
        hb_set_add(unicodes, u);
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_GLYPH_NAMES);
    Face subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset)
        return false;
    Blob bytes(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = bytes ? hb_blob_get_data(bytes.get(), &length) : nullptr;
    if (!data || length == 0)
        return false;
    // Copied because data points into the blob, which is released on return.
    out->assign(data, length);
    if (cff)
        *cff = outlinesCff;
    return true;
}

bool HbFontSubset::CutKeepingGlyphs(const std::string& file, int faceIndex, const std::vector<uint32_t>& codePoints,
                                    std::string* out, bool* cff, std::vector<Glyph>* glyphs)
{
    if (!out || !glyphs || file.empty() || faceIndex < 0 || file.size() > 0x7FFFFFFFu)
        return false;
    Blob blob(hb_blob_create(file.data(), static_cast<unsigned>(file.size()), HB_MEMORY_MODE_READONLY, nullptr,
                             nullptr));
    if (!blob || faceIndex >= static_cast<int>(hb_face_count(blob.get())))
        return false;
    Face face(hb_face_create(blob.get(), static_cast<unsigned>(faceIndex)));
    const unsigned upem = face ? hb_face_get_upem(face.get()) : 0;
    if (!face || upem == 0 || hb_face_get_glyph_count(face.get()) == 0)
        return false;
    const bool outlinesCff = HasTable(face.get(), HB_TAG('C', 'F', 'F', ' '));
    if (!outlinesCff && !HasTable(face.get(), HB_TAG('g', 'l', 'y', 'f')))
        return false;
    std::unique_ptr<hb_font_t, void (*)(hb_font_t*)> font(hb_font_create(face.get()), hb_font_destroy);
    Input input(hb_subset_input_create_or_fail());
    if (!font || !input)
        return false;
    hb_set_t* unicodes = hb_subset_input_set(input.get(), HB_SUBSET_SETS_UNICODE);
    // Cleared only after the face passes its checks: an earlier failure leaves the caller's old
    // entries, while a failed subset below leaves the new ones with out untouched.
    glyphs->clear();
    for (uint32_t u : codePoints) {
        hb_codepoint_t glyph = 0;
        // Code points with no glyph, or mapped to glyph 0, are left out of both the subset and the
        // list. A repeated code point is listed again, though the set holds it once.
        if (!hb_font_get_nominal_glyph(font.get(), u, &glyph) || glyph == 0)
            continue;
        hb_set_add(unicodes, u);
        const long advance = static_cast<long>(hb_font_get_glyph_h_advance(font.get(), glyph));
        // The font keeps its default scale of one unit per em unit, so this turns the advance into
        // thousandths of an em, dropping the fraction: 1229 at 2048 units per em gives 600.
        glyphs->push_back({u, glyph, static_cast<int>(advance * 1000 / static_cast<long>(upem))});
    }
    if (glyphs->empty())
        return false;
    // Retained glyph ids keep the numbers recorded in glyphs valid in the cut font.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_RETAIN_GIDS);
    Face subset(hb_subset_or_fail(face.get(), input.get()));
    Blob bytes(subset ? hb_face_reference_blob(subset.get()) : nullptr);
    unsigned length = 0;
    const char* data = bytes ? hb_blob_get_data(bytes.get(), &length) : nullptr;
    if (!data || length == 0)
        return false;
    out->assign(data, length);
    if (cff)
        *cff = outlinesCff;
    return true;
}

} // namespace folvane
