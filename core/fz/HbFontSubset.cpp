#include "fz/HbFontSubset.h"

#include <memory>

#include <hb-subset.h>
#include <hb-ot.h>
#include <hb.h>

namespace folvane {

namespace {

struct BlobDrop {
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct FaceDrop {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct FontDrop {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
struct InputDrop {
    void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobDrop>;
using Face = std::unique_ptr<hb_face_t, FaceDrop>;
using Font = std::unique_ptr<hb_font_t, FontDrop>;
using Input = std::unique_ptr<hb_subset_input_t, InputDrop>;

bool HasTable(hb_face_t* face, hb_tag_t tag)
{
    Blob table(hb_face_reference_table(face, tag));
    return table && hb_blob_get_length(table.get()) > 0;
}

// The face of the file's bytes with outlines of its own (glyf or CFF); null otherwise.
Face OpenFace(const Blob& blob, int faceIndex, bool* outlinesCff)
{
    if (!blob || faceIndex >= static_cast<int>(hb_face_count(blob.get())))
        return nullptr;
    Face face(hb_face_create(blob.get(), static_cast<unsigned>(faceIndex)));
    if (!face || hb_face_get_glyph_count(face.get()) == 0)
        return nullptr;
    *outlinesCff = HasTable(face.get(), HB_TAG('C', 'F', 'F', ' '));
    if (!*outlinesCff && !HasTable(face.get(), HB_TAG('g', 'l', 'y', 'f')))
        return nullptr;
    return face;
}

Blob FileBlob(const std::string& file)
{
    return Blob(hb_blob_create(file.data(), static_cast<unsigned>(file.size()), HB_MEMORY_MODE_READONLY, nullptr,
                               nullptr));
}

bool Subset(hb_face_t* face, const std::vector<uint32_t>& codePoints, const std::vector<uint32_t>& glyphs,
            unsigned flags, std::string* out)
{
    Input input(hb_subset_input_create_or_fail());
    if (!input)
        return false;
    hb_set_t* unicodes = hb_subset_input_set(input.get(), HB_SUBSET_SETS_UNICODE);
    for (uint32_t u : codePoints)
        hb_set_add(unicodes, u);
    hb_set_t* glyphIds = hb_subset_input_set(input.get(), HB_SUBSET_SETS_GLYPH_INDEX);
    for (uint32_t g : glyphs)
        hb_set_add(glyphIds, g);
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_GLYPH_NAMES | flags);
    Face subset(hb_subset_or_fail(face, input.get()));
    if (!subset)
        return false;
    Blob bytes(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = bytes ? hb_blob_get_data(bytes.get(), &length) : nullptr;
    if (!data || length == 0)
        return false;
    out->assign(data, length);
    return true;
}

bool Usable(const std::string& file, int faceIndex, const std::string* out)
{
    return out && !file.empty() && faceIndex >= 0 && file.size() <= 0x7FFFFFFFu;
}

} // namespace

bool HbFontSubset::Cut(const std::string& file, int faceIndex, const std::vector<uint32_t>& codePoints,
                       std::string* out, bool* cff)
{
    if (!Usable(file, faceIndex, out))
        return false;
    const Blob blob = FileBlob(file);
    bool outlinesCff = false;
    const Face face = OpenFace(blob, faceIndex, &outlinesCff);
    if (!face || !Subset(face.get(), codePoints, {}, 0, out))
        return false;
    if (cff)
        *cff = outlinesCff;
    return true;
}

bool HbFontSubset::CutKeepingGlyphIds(const std::string& file, int faceIndex, const std::vector<uint32_t>& codePoints,
                                      std::string* out, bool* cff, std::vector<Glyph>* glyphs, Metrics* metrics)
{
    if (!Usable(file, faceIndex, out) || !glyphs || !metrics)
        return false;
    const Blob blob = FileBlob(file);
    bool outlinesCff = false;
    const Face face = OpenFace(blob, faceIndex, &outlinesCff);
    if (!face)
        return false;
    const Font font(hb_font_create(face.get()));
    const int upem = static_cast<int>(hb_face_get_upem(face.get()));
    if (!font || upem <= 0)
        return false;
    // Unscaled: advances in font units.
    hb_font_set_scale(font.get(), upem, upem);
    glyphs->clear();
    std::vector<uint32_t> ids;
    for (uint32_t u : codePoints) {
        hb_codepoint_t glyph = 0;
        if (!hb_font_get_nominal_glyph(font.get(), u, &glyph) || glyph == 0)
            continue;
        const long advance = hb_font_get_glyph_h_advance(font.get(), glyph);
        glyphs->push_back({u, glyph, static_cast<int32_t>(advance * 1000 / upem)});
        ids.push_back(glyph);
    }
    if (glyphs->empty() || !Subset(face.get(), codePoints, ids, HB_SUBSET_FLAGS_RETAIN_GIDS, out))
        return false;
    auto position = [&](hb_ot_metrics_tag_t tag) {
        hb_position_t value = 0;
        return hb_ot_metrics_get_position(font.get(), tag, &value) ? static_cast<int32_t>(value * 1000L / upem) : 0;
    };
    metrics->ascent = position(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
    metrics->descent = position(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
    metrics->capHeight = position(HB_OT_METRICS_TAG_CAP_HEIGHT);
    hb_codepoint_t h = 0;
    hb_glyph_extents_t extents;
    if (metrics->capHeight <= 0 && hb_font_get_nominal_glyph(font.get(), 'H', &h) &&
        hb_font_get_glyph_extents(font.get(), h, &extents))
        metrics->capHeight = static_cast<int32_t>(extents.y_bearing * 1000L / upem);
    if (cff)
        *cff = outlinesCff;
    return true;
}

} // namespace folvane
