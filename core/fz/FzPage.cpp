/*
 * Works on one page dictionary: reads its boxes, rotation and inherited attributes, edits its
 * content and annotation list, clones it and draws its stored content. Two matrices are computed
 * from the dictionary at construction and again by the setters of rotation and boxes; the
 * coordinate methods use these stored matrices. The library's own page object is loaded at first
 * need and held until it is dropped. Library errors are caught here, so a failed call shows as
 * false, null, an empty handle or an unchanged page. Drawing onto a device also bounds saved
 * states and form runs by replacing operators of the interpreter.
 */
#include "fz/FzPage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzBuffer.h"
#include "fz/FzDrawDevice.h"
#include "fz/FzGeometry.h"
#include "fz/FzGuard.h"
#include "fz/FzLibCast.h"
#include "fz/FzReference.h"
#include "types/Geometry.h"

namespace folvane {

namespace {

// US Letter in points (8.5 by 11 inches at 72 per inch), used for a page without a usable media
// box.
constexpr PdfRect kLetter{0, 0, 612, 792};
// Deeper Parent chains than this are treated as broken.
constexpr int kMaxTreeDepth = 256;

// Only equal edges make a box empty. A reversed box such as 612 0 0 792 has a width of -612 and
// still counts, which is why the sizes below are taken as absolute values.
bool HasArea(const PdfRect& r)
{
    return r.x1 - r.x0 != 0 && r.y1 - r.y0 != 0;
}

PdfPoint Apply(const PdfMatrix& m, const PdfPoint& p)
{
    return FromFz(fz_transform_point(ToFz(p), ToFz(m)));
}

// Under a skewed or freely turned matrix the extremes can lie on any corner, so two corners would
// not do. The result has its edges in order: a flip about a height of 100 turns 0 0 10 20 into 0
// 80 10 100.
PdfRect ApplyToRect(const PdfMatrix& m, const PdfRect& r)
{
    // The bounding box of the four corners, whatever the orientation of the input.
    const fz_matrix fm = ToFz(m);
    const fz_point c[4] = {
        fz_transform_point_xy(r.x0, r.y0, fm), fz_transform_point_xy(r.x1, r.y0, fm),
        fz_transform_point_xy(r.x0, r.y1, fm), fz_transform_point_xy(r.x1, r.y1, fm)};
    PdfRect out{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const fz_point& p : c) {
        out.x0 = std::min(out.x0, p.x);
        out.y0 = std::min(out.y0, p.y);
        out.x1 = std::max(out.x1, p.x);
        out.y1 = std::max(out.y1, p.y);
    }
    return out;
}

PdfMatrix Inverse(const PdfMatrix& m)
{
    // A singular matrix comes back unchanged.
    return FromFz(fz_invert_matrix(ToFz(m)));
}

// Markup annotation kinds that count as comments.
bool IsCommentSubtype(const std::string& s)
{
    // Text is not in the list because IsCommentAnnot must first tell a note from a reply. Kinds
    // such as Link, Widget and Popup are absent, so they do not count.
    static const char* const kinds[] = {"Caret",   "Circle",  "FileAttachment", "FreeText",
                                        "Highlight", "Ink",   "Line",           "Polygon",
                                        "PolyLine", "Projection", "Redact",     "Sound",
                                        "Square",  "Squiggly", "Stamp",         "StrikeOut",
                                        "Underline"};
    for (const char* k : kinds) {
        if (s == k)
            return true;
    }
    return false;
}

} // namespace

// The matrices are a snapshot of the dictionary. A change of its boxes, Rotate or UserUnit that
// does not go through the setters below leaves them as they were until both update methods run
// again.
FzPage::FzPage(const FzObject& pageDict) : m_pageDict(pageDict)
{
    UpdateDeviceMatrix();
    UpdateRotatedMatrix();
}

FzPage::~FzPage()
{
    DropLibraryPage();
}

// Loads the library's page once and keeps it in m_libraryPage, which the page object owns until
// DropLibraryPage. A failure leaves the member null, so the next call tries again. The caller gets
// a borrowed pointer and must not drop it.
pdf_page* FzPage::GetLibraryPage()
{
    if (m_libraryPage || m_pageDict.IsEmpty())
        return m_libraryPage;
    fz_context* ctx = m_pageDict.GetContext();
    pdf_document* doc = m_pageDict.GetLibraryDocument();
    pdf_obj* obj = m_pageDict.GetObject();
    // MuPDF 1.21 loads pages by number only: find this page's number and make sure the page
    // the library hands back is this very dictionary.
    m_libraryPage = FzGuarded<pdf_page*>(ctx, nullptr, [&]() -> pdf_page* {
        // The library's reverse lookup needs a reference, not the resolved dictionary.
        pdf_obj* ref = obj;
        if (!pdf_is_indirect(ctx, obj)) {
            // A resolved dictionary does not carry its own reference, but the library records the
            // number of the object that contains it; a new reference is built from that number.
            // Zero or less means there is no such object to look up.
            const int num = pdf_obj_parent_num(ctx, obj);
            if (num <= 0)
                return nullptr;
            ref = pdf_new_indirect(ctx, doc, num, 0);
        }
        int number = -1;
        // Library errors jump out of the block; fz_var makes sure the values assigned inside it
        // are the ones seen by the cleanup after such a jump.
        fz_var(ref);
        fz_var(number);
        fz_try(ctx) { number = pdf_lookup_page_number(ctx, doc, ref); }
        fz_always(ctx) {
            // Only a reference made here is dropped. When the handle already held a reference, ref
            // is that borrowed object and belongs to the handle.
            if (ref != obj)
                pdf_drop_obj(ctx, ref);
        }
        fz_catch(ctx) { fz_rethrow(ctx); }
        if (number < 0)
            return nullptr;
        pdf_page* page = pdf_load_page(ctx, doc, number);
        // Both sides are resolved to the dictionary itself and compared by address, since two
        // different reference objects can name one page. On a mismatch the loaded page is released
        // at once and null is returned.
        if (pdf_resolve_indirect(ctx, page->obj) != pdf_resolve_indirect(ctx, obj)) {
            fz_drop_page(ctx, &page->super);
            return nullptr;
        }
        return page;
    });
    return m_libraryPage;
}

void FzPage::DropLibraryPage()
{
    if (!m_libraryPage)
        return;
    fz_context* ctx = m_pageDict.GetContext();
    pdf_page* page = m_libraryPage;
    // The member is cleared before the drop, so a further call finds nothing to release even if
    // the library fails in this one.
    m_libraryPage = nullptr;
    FzGuardedDo(ctx, [&] { fz_drop_page(ctx, &page->super); });
}

// ---------------------------------------------------------------------------------------------
// Coordinate transforms

PdfRect FzPage::RotatedToDeviceRect(const PdfRect& rect) const
{
    return ApplyToRect(m_deviceMatrix, rect);
}

PdfPoint FzPage::RotatedToDevicePoint(const PdfPoint& point) const
{
    return Apply(m_deviceMatrix, point);
}

// The way back inverts the stored matrix at each call, so there is no second matrix to keep in
// step with the first.
PdfRect FzPage::DeviceToRotatedRect(const PdfRect& rect) const
{
    return ApplyToRect(Inverse(m_deviceMatrix), rect);
}

PdfPoint FzPage::DeviceToRotatedPoint(const PdfPoint& point) const
{
    return Apply(Inverse(m_deviceMatrix), point);
}

PdfRect FzPage::PdfToRotatedRect(const PdfRect& rect) const
{
    return ApplyToRect(m_rotatedMatrix, rect);
}

PdfPoint FzPage::PdfToRotatedPoint(const PdfPoint& point) const
{
    return Apply(m_rotatedMatrix, point);
}

PdfRect FzPage::RotatedToPdfRect(const PdfRect& rect) const
{
    return ApplyToRect(Inverse(m_rotatedMatrix), rect);
}

PdfPoint FzPage::RotatedToPdfPoint(const PdfPoint& point) const
{
    return Apply(Inverse(m_rotatedMatrix), point);
}

// ---------------------------------------------------------------------------------------------
// Boxes, rotation and size

namespace {

// The value of the key on the page dictionary or its nearest ancestor (kept), null when none
// has it. Nodes are compared by identity, so that a looping Parent chain ends. Throws.
pdf_obj* FindInherited(fz_context* ctx, pdf_obj* page, const char* key, bool ancestorsOnly)
{
    // Holds the dictionaries already passed on the way up, borrowed and not kept. The loop
    // condition on count keeps the index inside the array, so a chain deeper than the bound ends
    // without a value.
    pdf_obj* seen[kMaxTreeDepth];
    int count = 0;
    // References are resolved before they are stored or compared: the loop test relies on one
    // dictionary having one address, which the reference objects pointing to it do not share.
    pdf_obj* node = pdf_resolve_indirect(ctx, page);
    while (node && pdf_is_dict(ctx, node) && count < kMaxTreeDepth) {
        for (int i = 0; i < count; ++i) {
            if (seen[i] == node)
                return nullptr;
        }
        seen[count++] = node;
        // The page itself is the first node, so count is 1 there and 2 or more from its parent on.
        // With ancestorsOnly the page's own entry is passed over, though the page still takes part
        // in the loop test.
        if (!ancestorsOnly || count > 1) {
            if (pdf_obj* v = pdf_dict_gets(ctx, node, key))
                return pdf_keep_obj(ctx, v);
        }
        node = pdf_resolve_indirect(ctx, pdf_dict_get(ctx, node, PDF_NAME(Parent)));
    }
    return nullptr;
}

} // namespace

// Gives an empty handle for an empty page or a null key. When no node has the key, or the library
// fails, the handle carries the document but no object.
FzObject FzPage::GetInheritedAttribute(const char* key) const
{
    if (m_pageDict.IsEmpty() || !key)
        return FzObject();
    const FzLibDoc d = GetDocument();
    fz_context* ctx = d.ctx;
    pdf_obj* start = m_pageDict.GetObject();
    pdf_obj* value = FzGuarded<pdf_obj*>(ctx, nullptr, [&] { return FindInherited(ctx, start, key, false); });
    return value ? FzObject(d, value, false) : FzObject::DocumentOnly(d);
}

// Gives a page its own copies of what it inherits, so that a move to another parent does not
// change how it looks. It has to run while Parent still leads to the old place, because the old
// values are found through it. Entries the page already has are left alone, and a library error
// ends the loop with the keys pinned so far in place.
void FzPage::PinInheritedAttributes(const FzObject& pageDict, const FzObject& newParent)
{
    FzObject::NoteEdit();
    if (pageDict.IsEmpty() || !pageDict.IsDict())
        return;
    fz_context* ctx = pageDict.GetContext();
    pdf_document* doc = pageDict.GetLibraryDocument();
    pdf_obj* page = pageDict.GetObject();
    pdf_obj* parent = newParent.IsEmpty() ? nullptr : newParent.GetObject();
    FzGuardedDo(ctx, [&] {
        // MediaBox first: a CropBox that nothing gave is the media box.
        static const char* const keys[] = {"MediaBox", "CropBox", "Rotate", "Resources"};
        for (const char* key : keys) {
            if (pdf_dict_gets(ctx, page, key))
                continue;
            // The page is known to lack the key at this point, so the search starts at its parent.
            // The result is kept and is released at the end of this round.
            pdf_obj* value = FindInherited(ctx, page, key, true);
            pdf_obj* own = nullptr;
            fz_var(value);
            fz_var(own);
            fz_try(ctx) {
                if (value) {
                    // A shared object stays shared; a direct value gets a copy of its own, since
                    // a direct object belongs to one container.
                    own = pdf_is_indirect(ctx, value) ? pdf_keep_obj(ctx, value) : pdf_deep_copy_obj(ctx, value);
                } else if (pdf_obj* given = parent ? FindInherited(ctx, parent, key, false) : nullptr) {
                    // The new place would give what the old one left at its default: pin that.
                    pdf_drop_obj(ctx, given);
                    // Example: nothing above the page gives Rotate, but the new parent has Rotate
                    // 90. Without an own entry the page would turn after the move, so it gets
                    // Rotate 0. In the same way Resources becomes an empty dictionary, and a
                    // missing CropBox a copy of the page's MediaBox if it has one.
                    if (std::strcmp(key, "Rotate") == 0)
                        own = pdf_new_int(ctx, 0);
                    else if (std::strcmp(key, "Resources") == 0)
                        own = pdf_new_dict(ctx, doc, 0);
                    else if (pdf_obj* media = pdf_dict_get(ctx, page, PDF_NAME(MediaBox)))
                        own = pdf_copy_array(ctx, media);
                    else
                        own = pdf_new_rect(ctx, doc, fz_make_rect(kLetter.x0, kLetter.y0, kLetter.x1, kLetter.y1));
                }
                if (own)
                    pdf_dict_puts(ctx, page, key, own);
            }
            fz_always(ctx) {
                // The dictionary holds its own reference to what was put there, so both local
                // references are given up on success and on failure alike. Dropping null does
                // nothing.
                pdf_drop_obj(ctx, own);
                pdf_drop_obj(ctx, value);
            }
            fz_catch(ctx) { fz_rethrow(ctx); }
        }
    });
}

PdfRect FzPage::GetMediaBox() const
{
    // The result has an area whatever the page says: a box that is missing or has equal edges is
    // replaced by Letter. Callers can divide by its size or build matrices from it.
    PdfRect box = GetInheritedAttribute("MediaBox").ToRect();
    return HasArea(box) ? box : kLetter;
}

PdfRect FzPage::GetCropBox() const
{
    // Returned as found, possibly empty. VisibleBox decides what an empty one means.
    return GetInheritedAttribute("CropBox").ToRect();
}

int FzPage::GetRotate() const
{
    return SnapAngleToQuarterTurn(GetInheritedAttribute("Rotate").ToInt());
}

float FzPage::GetUserUnit() const
{
    // A number, written as an integer or a real; one past the bound (or not positive) would
    // make a page of no size or of more pixels than any screen, so it counts as the default.
    const FzObject unit = m_pageDict.DictGet("UserUnit");
    if (!unit.IsNumber())
        return 1.0f;
    const float u = unit.ToReal();
    // The finite test comes first because a damaged file can give a value that is no number at
    // all. Both bounds are allowed values themselves. The entry is read from the page alone, since
    // UserUnit is not inherited.
    return std::isfinite(u) && u >= kMinUserUnit && u <= kMaxUserUnit ? u : 1.0f;
}

FzObject FzPage::GetResources() const
{
    return GetInheritedAttribute("Resources");
}

namespace {

// BM may be a name or an array of names in order of preference; only the first name of an array is
// looked at. Normal and its old synonym Compatible paint without mixing in the backdrop, so they
// do not count.
bool SetsBlending(const FzObject& mode)
{
    const FzObject name = mode.IsArray() ? mode.ArrayGet(0) : mode;
    if (!name.IsName())
        return false;
    const std::string value = name.ToName();
    return value != "Normal" && value != "Compatible";
}

// Searches resources, and the resources nested in them, for a graphics state with a blend mode.
// Its three fields last for the whole walk: the numbers already visited, the work still allowed
// and whether that ran out.
struct BlendingWalk {
    std::unordered_set<int> seen;
    int budget = 20000;
    bool exhausted = false;

    // True means that blending was found or that the search had to give up. The doubtful case is
    // answered as if there were blending, so false is given only after a walk that stayed within
    // its limits.
    bool Resources(const FzObject& resources, int depth)
    {
        if (!resources.IsDict())
            return false;
        if (--budget < 0 || depth > 32) {
            exhausted = true;
            return true;
        }
        // Direct dictionaries have no number to remember and are walked again wherever they occur.
        // Indirect ones are entered once, which ends loops such as a form that lists itself in its
        // own resources.
        const int number = resources.IsIndirect() ? resources.GetObjectNumber() : 0;
        if (number > 0 && !seen.insert(number).second)
            return false;
        const FzObject states = resources.DictGet("ExtGState");
        for (int i = 0, n = states.IsDict() ? states.DictLength() : 0; i < n; ++i) {
            const FzObject state = states.GetDictValue(i);
            if (state.IsDict() && SetsBlending(state.DictGet("BM")))
                return true;
            if (--budget < 0) {
                exhausted = true;
                return true;
            }
        }
        // These are the resource kinds whose entries can have resources of their own: forms,
        // tiling patterns and Type 3 fonts. An image has none, and the recursive call returns
        // false for it.
        for (const char* kind : {"XObject", "Pattern", "Font"}) {
            const FzObject entries = resources.DictGet(kind);
            for (int i = 0, n = entries.IsDict() ? entries.DictLength() : 0; i < n; ++i) {
                const FzObject entry = entries.GetDictValue(i);
                if (!entry.IsDict())
                    continue;
                const int entryNumber = entry.IsIndirect() ? entry.GetObjectNumber() : 0;
                if (entryNumber > 0 && !seen.insert(entryNumber).second)
                    continue;
                if (Resources(entry.DictGet("Resources"), depth + 1))
                    return true;
            }
        }
        return false;
    }
};

} // namespace

bool FzPage::ResourcesUseBlending() const
{
    // The walk looks at what the resources offer, not at what the content uses. A blend mode in an
    // unused graphics state therefore gives true as well.
    BlendingWalk walk;
    return walk.Resources(GetResources(), 0) || walk.exhausted;
}

PdfRect FzPage::GetVisibleBox() const
{
    return VisibleBox(GetMediaBox());
}

PdfRect FzPage::VisibleBox(const PdfRect& media) const
{
    // A crop box that misses the media box shows nothing: it falls back as an empty one does.
    PdfRect box = media;
    const PdfRect crop = GetCropBox();
    if (HasArea(crop)) {
        // With a media box of 0 0 612 792, a crop box of 50 50 700 700 leaves 50 50 612 700
        // visible.
        box.Intersect(crop);
        if (!HasArea(box))
            box = media;
    }
    return box;
}

PdfSize FzPage::GetPageSize() const
{
    PdfRect box = GetInheritedAttribute("MediaBox").ToRect();
    box = HasArea(box) ? VisibleBox(box) : kLetter;
    // The unit scales both sides, and a quarter turn then swaps them: a 612 by 792 page with
    // Rotate 90 and UserUnit 2 is 1584 wide and 1224 high.
    const float u = GetUserUnit();
    PdfSize size{std::fabs(box.x1 - box.x0) * u, std::fabs(box.y1 - box.y0) * u};
    const int r = GetRotate();
    if (r == 90 || r == 270)
        std::swap(size.width, size.height);
    return size;
}

void FzPage::SetRotate(int angle)
{
    // The dictionary is written first because both update methods read Rotate back from it. The
    // value stored is the snapped angle, not the one passed in.
    m_pageDict.DictPut("Rotate", FzObject::NewInt(GetDocument(), SnapAngleToQuarterTurn(angle)));
    UpdateDeviceMatrix();
    UpdateRotatedMatrix();
}

void FzPage::SetMediaBox(const PdfRect& rect)
{
    // Both matrices start from the visible box, which depends on the media box, so both are
    // computed again after the write.
    m_pageDict.DictPut("MediaBox", FzObject::NewRect(GetDocument(), rect));
    UpdateDeviceMatrix();
    UpdateRotatedMatrix();
}

void FzPage::SetCropBox(const PdfRect& rect)
{
    // A crop box can move the visible origin and change the height, so it affects both matrices as
    // the media box does.
    m_pageDict.DictPut("CropBox", FzObject::NewRect(GetDocument(), rect));
    UpdateDeviceMatrix();
    UpdateRotatedMatrix();
}

void FzPage::UpdateRotatedMatrix()
{
    m_rotatedMatrix = RotatedMatrixFor(GetRotate());
}

// Builds the matrix from the page's own space to upright space with the visible box at the origin.
// It moves the box's corner to 0 0, turns by minus r since Rotate counts clockwise, and shifts the
// result back to positive coordinates. An r that is not 90, 180 or 270 gets no shift, so it should
// be a snapped angle.
PdfMatrix FzPage::RotatedMatrixFor(int r) const
{
    const PdfRect box = GetVisibleBox();
    const float w = std::fabs(box.x1 - box.x0);
    const float h = std::fabs(box.y1 - box.y0);
    fz_matrix s = fz_identity;
    switch (r) {
    // After the turn by 90 a point x y of the box is at y, -x, so adding the width w brings it to
    // y, w - x. On a 612 by 792 page the corner 0 0 lands at 0 612 and the corner 612 0 at 0 0.
    case 90: s = fz_translate(0, w); break;
    case 180: s = fz_translate(w, h); break;
    case 270: s = fz_translate(h, 0); break;
    default: break;
    }
    fz_matrix m = fz_concat(fz_concat(fz_translate(-box.x0, -box.y0), fz_rotate(static_cast<float>(-r))), s);
    return FromFz(m);
}

void FzPage::UpdateDeviceMatrix()
{
    const PdfRect box = GetVisibleBox();
    const int r = GetRotate();
    // The height of the page as shown: after a quarter turn this is the width of the unturned box.
    const float h = (r == 90 || r == 270) ? std::fabs(box.x1 - box.x0) : std::fabs(box.y1 - box.y0);
    const float u = GetUserUnit();
    // Flips the vertical axis and then applies the unit: x y becomes x * u, (h - y) * u. With h
    // 792 and u 1, the point 72 720 goes to 72 72; with u 2 it goes to 144 144.
    fz_matrix m = fz_concat(fz_concat(fz_translate(0, -h), fz_scale(1, -1)), fz_scale(u, u));
    m_deviceMatrix = FromFz(m);
}

// ---------------------------------------------------------------------------------------------
// Content and resources

FzObject FzPage::GetContents() const
{
    return m_pageDict.DictGet("Contents");
}

void FzPage::SetContents(const FzObject& contents)
{
    m_pageDict.DictPut("Contents", contents);
}

void FzPage::SetResources(const FzObject& resources)
{
    m_pageDict.DictPut("Resources", resources);
}

// Replaces the page's content with the given bytes, deflated. An existing single stream is
// overwritten in place, which other pages that refer to it would see; newStream asks for a
// separate one. Packing happens before the page is touched, so a failure there changes nothing.
bool FzPage::WriteContents(const void* data, size_t size, bool newStream)
{
    FzObject::NoteEdit();
    if (m_pageDict.IsEmpty() || (!data && size > 0))
        return false;
    const FzLibDoc d = GetDocument();
    FzBuffer bytes(d, data, size);
    if (bytes.IsEmpty())
        return false;
    FzBuffer packed = bytes.Deflate();
    if (packed.IsEmpty())
        return false;

    fz_context* ctx = d.ctx;
    pdf_document* doc = d.doc;
    pdf_obj* page = m_pageDict.GetObject();
    fz_buffer* buf = FzLibCast(packed.GetBuffer());
    const int64_t length = static_cast<int64_t>(packed.GetLength());
    pdf_obj* fresh = nullptr;
    fz_var(fresh);
    int ok = 0;
    fz_var(ok);
    fz_try(ctx) {
        pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
        pdf_obj* target = contents;
        // An array of streams, anything that is not a stream, or a stream that others use too
        // gets a stream of its own. The new stream is complete before the page refers to it,
        // so that a failure leaves the old content in force.
        if (newStream || pdf_is_array(ctx, contents) || !pdf_is_stream(ctx, contents)) {
            // The new object is owned here through fresh. The page takes its own reference further
            // down, and the cleanup releases this one in either case.
            fresh = pdf_add_new_dict(ctx, doc, 1);
            target = fresh;
        }
        // The last argument tells the library that the bytes are already compressed. It then
        // leaves the filter entries as they are, so they are set by hand below to match the data.
        pdf_update_stream(ctx, doc, target, buf, 1);
        // Old filter parameters (a predictor, a second filter) would corrupt the new data.
        pdf_dict_del(ctx, target, PDF_NAME(DecodeParms));
        pdf_dict_put(ctx, target, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        pdf_dict_put_int(ctx, target, PDF_NAME(Length), length);
        if (fresh)
            pdf_dict_put(ctx, page, PDF_NAME(Contents), fresh);
        ok = 1;
    }
    fz_always(ctx) { pdf_drop_obj(ctx, fresh); }
    fz_catch(ctx) { ok = 0; }
    return ok != 0;
}

// ---------------------------------------------------------------------------------------------
// Annotations

bool FzPage::IsCommentAnnot(const FzObject& annot, const char* subtype, const char* intent)
{
    // With a subtype the annotation must be of just that kind and, if an intent is given too, have
    // it as IT; replies are not set apart then. Without a subtype the intent is ignored and the
    // general rule for comments applies.
    if (annot.IsEmpty())
        return false;
    const std::string kind = annot.DictGet("Subtype").ToName();
    if (subtype) {
        if (kind != subtype)
            return false;
        return !intent || annot.DictGet("IT").ToName() == intent;
    }
    if (kind == "Text") {
        // A reply is a Text annotation in reply to another (IRT) with no RT or RT /R; any
        // other relation (a group member, say) is a comment of its own.
        if (annot.DictGet("IRT").IsEmpty())
            return true;
        // Example: a Text annotation with IRT and RT /Group counts as a comment. With RT /R, or
        // with no RT at all, it is a reply and does not count.
        FzObject rt = annot.DictGet("RT");
        return !rt.IsEmpty() && !rt.IsNull() && !(rt.IsName() && rt.ToName() == "R");
    }
    return IsCommentSubtype(kind);
}

// Uses the same test as RemoveCommentAnnots, so when called without filters it counts what that
// method would take out.
int FzPage::CountComments(const char* subtype, const char* intent) const
{
    FzObject annots = m_pageDict.DictGet("Annots");
    if (!annots.IsArray())
        return 0;
    int count = 0;
    const int n = annots.ArrayLength();
    for (int i = 0; i < n; ++i) {
        if (IsCommentAnnot(annots.ArrayGet(i), subtype, intent))
            ++count;
    }
    return count;
}

std::vector<FzObject> FzPage::GetFileAttachmentAnnots() const
{
    std::vector<FzObject> out;
    FzObject annots = m_pageDict.DictGet("Annots");
    const int n = annots.ArrayLength();
    for (int i = 0; i < n; ++i) {
        FzObject a = annots.ArrayGet(i);
        if (a.DictGet("Subtype").ToName() == "FileAttachment")
            out.push_back(std::move(a));
    }
    return out;
}

// Gives the annotation array in a form that may be edited for this page alone: the direct array
// itself, or a direct copy put in place of a shared one. It is empty when there is no array or the
// copy did not get into the page.
FzObject FzPage::GetOwnAnnots()
{
    const FzObject annots = m_pageDict.DictGet("Annots");
    if (!annots.IsArray())
        return FzObject();
    if (!annots.IsIndirect())
        return annots;
    // Other pages may list the same array: an edit of this page's list must not reach theirs.
    // The copy holds the same references in the same order.
    const FzObject copy = FzObject::CopyArray(GetDocument(), annots);
    if (copy.IsEmpty())
        return FzObject();
    m_pageDict.DictPut("Annots", copy);
    // Read back from the page rather than returned from the copy: this shows whether the write
    // took effect, and later edits then go to the array the page really holds.
    const FzObject now = m_pageDict.DictGet("Annots");
    return now.IsArray() && !now.IsIndirect() ? now : FzObject();
}

FzObject FzPage::GetOrCreateAnnots()
{
    // An Annots entry that is missing or is not an array is replaced by a new empty array. An
    // existing array goes through GetOwnAnnots, so callers can push to the result without reaching
    // other pages.
    if (m_pageDict.DictGet("Annots").IsArray())
        return GetOwnAnnots();
    FzObject annots = FzObject::NewArray(GetDocument(), 1);
    m_pageDict.DictPut("Annots", annots);
    return m_pageDict.DictGet("Annots");
}

// Adds only the list entry. The annotation's P and its popup are left alone, unlike in
// AddAnnotWithPopup.
void FzPage::AppendAnnotRef(int number, int generation)
{
    FzObject ref = FzObject::NewIndirect(GetDocument(), number, generation);
    if (ref.IsEmpty())
        return;
    const FzObject annots = GetOrCreateAnnots();
    if (annots.IsArray())
        annots.ArrayPush(ref);
}

void FzPage::AddAnnotWithPopup(const FzObject& annot)
{
    // An annotation list and P should hold references, so both the page and the annotation must be
    // objects with a number. This is checked before anything is written.
    FzObject page = ReferenceOf(m_pageDict);
    FzObject entry = ReferenceOf(annot);
    if (page.IsEmpty() || entry.IsEmpty())
        return;
    FzObject annots = GetOrCreateAnnots();
    if (!annots.IsArray())
        return;
    annot.DictPut("P", page);
    annots.ArrayPush(entry);
    // The popup is an annotation too and needs its own place in the list and its own P. It follows
    // its parent directly.
    FzObject popup = ReferenceOf(annot.DictGet("Popup"));
    if (!popup.IsEmpty()) {
        popup.DictPut("P", page);
        annots.ArrayPush(popup);
    }
}

// Takes the annotation with this object number out of the page's list. With deleteObjects its
// popup, its normal appearance and the annotation object are deleted as well. False means that
// nothing was taken out.
bool FzPage::DeleteAnnot(int number, bool deleteObjects)
{
    if (number <= 0)
        return false;
    FzObject annots = m_pageDict.DictGet("Annots");
    if (!annots.IsArray())
        return false;
    // The copy is made only when there is an entry to take out.
    const int listed = annots.ArrayLength();
    bool found = false;
    for (int i = 0; i < listed && !found; ++i)
        found = annots.ArrayGet(i).GetObjectNumber() == number;
    if (!found)
        return false;
    annots = GetOwnAnnots();
    if (!annots.IsArray())
        return false;
    // The list may now be a copy, so the position is looked up again in the array that is going to
    // be edited.
    const int n = annots.ArrayLength();
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (annots.ArrayGet(i).GetObjectNumber() == number) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return false;
    // This handle is taken before the entry leaves the array, because Popup and AP are still read
    // through it afterwards.
    FzObject annot = annots.ArrayGet(at);
    annots.ArrayDelete(at);
    if (!deleteObjects)
        return true;

    const FzLibDoc d = GetDocument();
    FzObject popup = annot.DictGet("Popup");
    if (!popup.IsEmpty()) {
        const int popupNumber = popup.GetObjectNumber();
        const int m = annots.ArrayLength();
        for (int i = 0; i < m; ++i) {
            if (annots.ArrayGet(i).GetObjectNumber() == popupNumber) {
                annots.ArrayDelete(i);
                break;
            }
        }
        if (popupNumber > 0)
            FzObject::DeleteObject(d, popupNumber);
    }
    FzObject ap = annot.DictGet("AP");
    if (ap.IsDict()) {
        FzObject normal = ap.DictGet("N");
        if (!normal.IsEmpty() && normal.GetObjectNumber() > 0)
            FzObject::DeleteObject(d, normal.GetObjectNumber());
    }
    // The annotation goes last, after its popup and appearance have been found through it.
    FzObject::DeleteObject(d, number);
    if (m_pageDict.DictGet("Annots").ArrayLength() == 0)
        m_pageDict.DictDelete("Annots");
    return true;
}

// Swaps the page's list for a new one without the named entries and returns how many went.
// Indirect entries are matched by number, direct ones by the address of their object. The old
// array is not edited, so previous can be put back through ReplaceAnnotsValue. When nothing is
// changed, current equals previous and the result is 0.
int FzPage::RemoveAnnotRefs(const std::unordered_set<int>& numbers, FzObject& previous, FzObject& current,
                            const std::unordered_set<const void*>& direct)
{
    previous = FzObject();
    current = FzObject();
    FzObject annots = m_pageDict.DictGet("Annots");
    if (!annots.IsEmpty() && !annots.IsNull())
        previous = annots;
    if (!annots.IsArray() || numbers.empty()) {
        current = previous;
        return 0;
    }
    const int n = annots.ArrayLength();
    // Sized for the case that nothing is removed. The order of the remaining entries is kept, as
    // it decides which annotation is drawn on top.
    FzObject kept = FzObject::NewArray(GetDocument(), n);
    if (kept.IsEmpty()) {
        current = previous;
        return 0;
    }
    int removed = 0;
    for (int i = 0; i < n; ++i) {
        FzObject entry = annots.ArrayGet(i);
        const int number = entry.IsIndirect() ? entry.GetObjectNumber() : 0;
        // A number of 0 marks an entry without a number of its own, for which the address is the
        // only identity.
        const bool named = number > 0 ? numbers.count(number) != 0 : direct.count(entry.GetObject()) != 0;
        if (named) {
            ++removed;
            continue;
        }
        // A failed push gives no sign here. The length check below catches it: with 5 entries and
        // 2 removed, 3 must have arrived, or else the page keeps its old list.
        kept.ArrayPush(entry);
    }
    // Nothing to take out: the page keeps its own array.
    if (removed == 0 || kept.ArrayLength() != n - removed) {
        current = previous;
        return 0;
    }
    if (kept.ArrayLength() > 0)
        current = kept;
    // With every entry removed current is still empty at this point, and the call then deletes the
    // Annots key instead of storing an empty array.
    if (!ReplaceAnnotsValue(previous, current)) {
        current = previous;
        return 0;
    }
    return removed;
}

// Compares by identity: another array with equal entries does not match. An empty handle stands
// for a page without the key, and a null entry is treated the same way.
bool FzPage::HoldsAnnotsValue(const FzObject& value) const
{
    const FzObject now = m_pageDict.DictGet("Annots");
    const bool none = now.IsEmpty() || now.IsNull();
    return value.IsEmpty() ? none : !none && now.GetObject() == value.GetObject();
}

// Writes only if the page still holds the expected value, so a list that was changed in the
// meantime is not overwritten. An empty value removes the key.
bool FzPage::ReplaceAnnotsValue(const FzObject& expected, const FzObject& value)
{
    if (!HoldsAnnotsValue(expected))
        return false;
    if (value.IsEmpty())
        m_pageDict.DictDelete("Annots");
    else
        m_pageDict.DictPut("Annots", value);
    // DictPut and DictDelete swallow the library's errors: check what the page holds now.
    return HoldsAnnotsValue(value);
}

int FzPage::RemoveCommentAnnots()
{
    FzObject annots = GetOwnAnnots();
    if (!annots.IsArray())
        return 0;
    int removed = 0;
    // Runs from the end, because a deletion shifts the entries after it: taking out entry 3 leaves
    // 0 to 2, which are still to be visited, where they were.
    for (int i = annots.ArrayLength() - 1; i >= 0; --i) {
        if (IsCommentAnnot(annots.ArrayGet(i))) {
            annots.ArrayDelete(i);
            ++removed;
        }
    }
    return removed;
}

// ---------------------------------------------------------------------------------------------
// Copying

FzObject FzPage::ClonePageObject() const
{
    // The first step gives a clone that refers to the same Contents as this page. The second
    // replaces that with a stream of its own; should it fail, the clone keeps the shared content.
    FzObject ref = ClonePageObjectSharingContents();
    if (!ref.IsEmpty())
        CopyContentsAsOneStream(m_pageDict, ref);
    return ref;
}

// Writes the source's content as one new deflated stream into target. The target's Contents is
// replaced in the last step, so an earlier failure leaves the entry it had.
void FzPage::CopyContentsAsOneStream(const FzObject& source, const FzObject& target)
{
    FzObject::NoteEdit();
    if (source.IsEmpty() || target.IsEmpty())
        return;
    const FzLibDoc d = source.GetDocument();
    FzObject contents = source.DictGet("Contents");
    if (contents.IsEmpty())
        return;
    fz_context* ctx = d.ctx;
    pdf_document* doc = d.doc;
    pdf_obj* cobj = contents.GetObject();
    // The library's content reader joins the streams of a Contents array.
    fz_buffer* joined = FzGuarded<fz_buffer*>(ctx, nullptr, [&]() -> fz_buffer* {
        fz_stream* stm = pdf_open_contents_stream(ctx, doc, cobj);
        fz_buffer* buf = nullptr;
        fz_var(buf);
        fz_try(ctx) { buf = fz_read_all(ctx, stm, 0); }
        // The stream is closed whether or not the reading succeeded; after an error the rethrow
        // goes on to the guard, which gives null.
        fz_always(ctx) { fz_drop_stream(ctx, stm); }
        fz_catch(ctx) { fz_rethrow(ctx); }
        return buf;
    });
    if (!joined)
        return;
    FzBuffer packed = FzBuffer(d, FzLibCast(joined), false).Deflate();
    if (packed.IsEmpty())
        return;
    fz_buffer* buf = FzLibCast(packed.GetBuffer());
    pdf_obj* dst = target.GetObject();
    pdf_obj* dict = nullptr;
    pdf_obj* stream = nullptr;
    fz_var(dict);
    fz_var(stream);
    fz_try(ctx) {
        dict = pdf_new_dict(ctx, doc, 2);
        pdf_dict_put(ctx, dict, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        // The data is already deflated, which the last argument tells the library; the dictionary
        // with its Filter entry says the same to readers of the file.
        stream = pdf_add_stream(ctx, doc, buf, dict, 1);
        pdf_dict_put(ctx, dst, PDF_NAME(Contents), stream);
    }
    fz_always(ctx) {
        // The document and the target hold their own references by now, so those of this method
        // are released. After an error some of them are still null, which is allowed.
        pdf_drop_obj(ctx, stream);
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx) {}
}

// Gives target its own Resources and XObject dictionaries with cloned forms and images. Fonts,
// colour spaces and the rest stay shared with the source. Nothing is changed when the source page
// has no Resources entry with an XObject dictionary; inherited resources are not looked up.
void FzPage::CopyResourcesWithXObjects(const FzObject& source, const FzObject& target)
{
    if (source.IsEmpty() || target.IsEmpty())
        return;
    const FzLibDoc d = source.GetDocument();
    FzObject res = source.DictGet("Resources");
    FzObject xobjects = res.DictGet("XObject");
    if (!res.IsDict() || !xobjects.IsDict())
        return;
    FzObject resCopy = FzObject::CopyDict(d, res);
    FzObject xoCopy = FzObject::CopyDict(d, xobjects);
    if (resCopy.IsEmpty() || xoCopy.IsEmpty())
        return;
    resCopy.DictPut("XObject", xoCopy);
    target.DictPut("Resources", resCopy);
    const int n = xobjects.DictLength();
    for (int i = 0; i < n; ++i) {
        const char* name = xobjects.GetDictKeyName(i);
        FzObject value = xobjects.GetDictValue(i);
        if (!name || !*name || value.IsEmpty())
            continue;
        const std::string kind = value.DictGet("Subtype").ToName();
        FzObject clone;
        if (kind == "Form")
            clone = FzObject::CloneXObject(value);
        else if (kind == "Image")
            clone = value.CloneStreamObject();
        else
            continue;
        // The copied dictionary already has the original reference under this name, so an object
        // that could not be cloned stays shared instead of being lost.
        if (!clone.IsEmpty())
            xoCopy.DictPut(name, clone);
    }
}

// Copies the annotations in two passes: first each one is cloned and the pair of numbers noted,
// then links between them are redirected. One pass would not do, since an annotation may point to
// one that comes later in the list.
void FzPage::CopyAnnotations(const FzObject& source, const FzObject& target)
{
    if (source.IsEmpty() || target.IsEmpty())
        return;
    const FzLibDoc d = source.GetDocument();
    FzObject annots = source.DictGet("Annots");
    if (annots.IsEmpty())
        return;
    FzObject copies = FzObject::NewArray(d, annots.ArrayLength());
    if (copies.IsEmpty())
        return;
    target.DictPut("Annots", copies);

    std::unordered_map<int, int> cloneOf;
    const int n = annots.ArrayLength();
    for (int i = 0; i < n; ++i) {
        FzObject annot = annots.ArrayGet(i);
        if (!annot.IsDict())
            continue;
        FzObject clone = CloneAnnotObject(annot);
        if (clone.IsEmpty())
            continue;
        // A shallow copy would still name the source page as the page it belongs to.
        clone.DictPut("P", target);
        const int from = annot.GetObjectNumber();
        // Annotations without a number are cloned too, but no reference can point to them, so they
        // need no entry in the map.
        if (from > 0)
            cloneOf[from] = clone.GetObjectNumber();
        copies.ArrayPush(clone);
    }
    // Replies, popups and parents point to the copies of the annotations they pointed to.
    static const char* const links[] = {"IRT", "Popup", "Parent"};
    const int m = copies.ArrayLength();
    for (int i = 0; i < m; ++i) {
        FzObject clone = copies.ArrayGet(i);
        for (const char* key : links) {
            FzObject linked = clone.DictGet(key);
            if (!linked.IsIndirect())
                continue;
            // Example: annotation 12 was cloned as 40, and the clone of its reply still has IRT
            // 12. The lookup finds 40 and the entry is replaced. A link to something that was not
            // copied, such as a form field above a widget, stays as it is.
            auto it = cloneOf.find(linked.GetObjectNumber());
            if (it != cloneOf.end())
                clone.DictPut(key, FzObject::NewIndirect(d, it->second, 0));
        }
    }
}

// Makes a new object from a shallow copy of the annotation. Its appearance is cloned as well, so
// that redrawing the copy leaves the original's look alone; other referenced objects stay shared.
FzObject FzPage::CloneAnnotObject(const FzObject& annot)
{
    if (annot.IsEmpty())
        return FzObject();
    const FzLibDoc d = annot.GetDocument();
    FzObject copy = FzObject::CopyDict(d, annot);
    if (copy.IsEmpty())
        return FzObject();
    FzObject ref = FzObject::AddObject(d, copy);
    if (ref.IsEmpty())
        return FzObject();
    FzObject ap = annot.DictGet("AP");
    if (!ap.IsEmpty()) {
        FzObject newAp = FzObject::NewDict(d, 3);
        static const char* const states[] = {"N", "R", "D"};
        for (const char* key : states) {
            // Read from the original, not from the copy. Normal, rollover and down appearances are
            // cloned one by one, and one that cannot be cloned is left out of the new dictionary.
            FzObject entry = ap.DictGet(key);
            if (entry.IsEmpty())
                continue;
            FzObject clone = CloneAppearance(entry);
            if (!clone.IsEmpty())
                newAp.DictPut(key, clone);
        }
        ref.DictPut("AP", newAp);
    }
    return ref;
}

namespace {

// Appearance dictionaries nest one level (states under N, R, D); the bound only stops hostile
// nesting, and a dictionary met again on the walk stays shared instead of being followed.
constexpr int kMaxAppearanceDepth = 16;

FzObject CloneAppearanceEntry(const FzObject& obj, std::unordered_set<int>& visited, int depth)
{
    if (obj.IsEmpty() || depth > kMaxAppearanceDepth)
        return FzObject();
    // A stream is an appearance itself and ends the descent. It is handled before the visited
    // test, so a stream used for two states is cloned twice.
    if (obj.IsStream())
        return FzObject::CloneXObject(obj);
    if (!obj.IsDict())
        return FzObject();
    if (obj.IsIndirect() && !visited.insert(obj.GetObjectNumber()).second)
        return FzObject();
    const FzLibDoc d = obj.GetDocument();
    FzObject copy = FzObject::CopyDict(d, obj);
    if (copy.IsEmpty())
        return FzObject();
    const int n = obj.DictLength();
    for (int i = 0; i < n; ++i) {
        const char* key = obj.GetDictKeyName(i);
        FzObject value = obj.GetDictValue(i);
        if (!key || value.IsEmpty())
            continue;
        // An empty result leaves the value that CopyDict brought over, so entries that are neither
        // streams nor dictionaries, or lie too deep, remain in the copy.
        FzObject clone = CloneAppearanceEntry(value, visited, depth + 1);
        if (!clone.IsEmpty())
            copy.DictPut(key, clone);
    }
    return copy;
}

} // namespace

FzObject FzPage::CloneAppearance(const FzObject& obj)
{
    // The set starts empty for each appearance, so a dictionary used under both N and D is cloned
    // for each of them.
    std::unordered_set<int> visited;
    return CloneAppearanceEntry(obj, visited, 0);
}

// Makes a new page object with its own annotations and XObjects but the same Contents reference.
// It is not added to the page tree here, and its Parent is still that of the source page.
FzObject FzPage::ClonePageObjectSharingContents() const
{
    if (m_pageDict.IsEmpty())
        return FzObject();
    const FzLibDoc d = GetDocument();
    FzObject copy = FzObject::CopyDict(d, m_pageDict);
    if (copy.IsEmpty())
        return FzObject();
    FzObject ref = FzObject::AddObject(d, copy);
    if (ref.IsEmpty())
        return FzObject();
    CopyResourcesWithXObjects(m_pageDict, ref);
    CopyAnnotations(m_pageDict, ref);
    return ref;
}

// Puts one new stream in front of the page's content and one behind it, without changing the
// streams between them. A Contents of A and B becomes head, A, B, tail; a page without content
// gets just head and tail. False means the page kept its old Contents.
bool FzPage::WrapContents(const std::string& before, const std::string& after)
{
    FzObject::NoteEdit();
    if (m_pageDict.IsEmpty())
        return false;
    const FzLibDoc d = GetDocument();
    fz_context* ctx = d.ctx;
    pdf_document* doc = d.doc;
    pdf_obj* page = m_pageDict.GetObject();
    pdf_obj* list = nullptr;
    pdf_obj* head = nullptr;
    pdf_obj* tail = nullptr;
    fz_buffer* buf = nullptr;
    fz_var(list);
    fz_var(head);
    fz_var(tail);
    fz_var(buf);
    int ok = 0;
    fz_var(ok);
    fz_try(ctx) {
        pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
        const bool many = pdf_is_array(ctx, contents) != 0;
        const int n = many ? pdf_array_len(ctx, contents) : 1;
        list = pdf_new_array(ctx, doc, n + 2);
        buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(before.data()), before.size());
        head = pdf_add_stream(ctx, doc, buf, nullptr, 0);
        fz_drop_buffer(ctx, buf);
        // Cleared so that the cleanup does not drop the same buffer again if making the second one
        // fails.
        buf = nullptr;
        buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(after.data()), after.size());
        tail = pdf_add_stream(ctx, doc, buf, nullptr, 0);
        pdf_array_push(ctx, list, head);
        // The streams go into the new array as they are: other pages may show them too.
        if (many) {
            for (int i = 0; i < n; ++i) {
                pdf_obj* item = pdf_array_get(ctx, contents, i);
                // Null or broken entries are passed over, so the new array may come out shorter
                // than the n + 2 it was sized for.
                if (pdf_is_stream(ctx, item))
                    pdf_array_push(ctx, list, item);
            }
        } else if (pdf_is_stream(ctx, contents)) {
            pdf_array_push(ctx, list, contents);
        }
        pdf_array_push(ctx, list, tail);
        // The page is touched last, once the array is complete. The two new streams may remain as
        // unused objects after an earlier error.
        pdf_dict_put(ctx, page, PDF_NAME(Contents), list);
        ok = 1;
    }
    fz_always(ctx) {
        fz_drop_buffer(ctx, buf);
        pdf_drop_obj(ctx, tail);
        pdf_drop_obj(ctx, head);
        pdf_drop_obj(ctx, list);
    }
    fz_catch(ctx) { ok = 0; }
    return ok != 0;
}

} // namespace folvane

namespace folvane {

// Draws the library's page into an RGB image on white; matrix maps page space to pixels, and width
// and height give the area before it is applied. The caller owns the image. Null means no page, an
// unusable size or a library error.
fz_image* FzPage::RenderStoredContent(float width, float height, const PdfMatrix& matrix)
{
    pdf_page* page = GetLibraryPage();
    if (!page)
        return nullptr;
    fz_context* ctx = m_pageDict.GetContext();
    const fz_irect box = fz_round_rect(fz_transform_rect(fz_make_rect(0, 0, width, height), ToFz(matrix)));
    // Computed in 64 bits, because the edges can lie so far apart that their difference or the
    // product of the sides does not fit an int. The limit of 1 << 26 pixels is that of an 8192 by
    // 8192 image.
    const int64_t w = static_cast<int64_t>(box.x1) - box.x0;
    const int64_t h = static_cast<int64_t>(box.y1) - box.y0;
    // A thumbnail is small; anything near the pixmap limits is a caller's mistake.
    if (w <= 0 || h <= 0 || w * h > (int64_t(1) << 26))
        return nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    fz_image* image = nullptr;
    fz_var(pixmap);
    fz_var(device);
    fz_var(image);
    fz_try(ctx)
    {
        // The pixmap takes its origin from box, which need not be 0 0, so the device itself needs
        // no further shift. Without an alpha channel the background must be filled, or it would
        // hold whatever was in memory.
        pixmap = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), box, nullptr, 0);
        fz_clear_pixmap_with_value(ctx, pixmap, 255);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        pdf_run_page(ctx, page, device, ToFz(matrix), nullptr);
        // Closing completes the drawing, so it comes before the pixels are used. Dropping the
        // device alone does not count as a proper end.
        fz_close_device(ctx, device);
        image = fz_new_image_from_pixmap(ctx, pixmap, nullptr);
    }
    fz_always(ctx)
    {
        // The image has its own hold on the pixmap, so the local reference can go.
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx)
    {
        fz_drop_image(ctx, image);
        image = nullptr;
    }
    return image;
}

} // namespace folvane

namespace folvane {

namespace {

// What one run of the library's interpreter may still do. The interpreter reaches it through
// the operators of its processor that are replaced (q, Q, Do of a form): one run at a time on
// a thread, and the processor is known by its address.
struct RunLimits {
    // The processor these limits belong to. The next three members are its original operators,
    // which the replacements call to do the actual work.
    pdf_processor* proc = nullptr;
    void (*save)(fz_context*, pdf_processor*) = nullptr;
    void (*restore)(fz_context*, pdf_processor*) = nullptr;
    void (*form)(fz_context*, pdf_processor*, const char*, pdf_obj*, pdf_obj*) = nullptr;
    // Points to the abort flag of the run's cookie; setting it to 1 asks the interpreter to stop.
    int* abort = nullptr;
    // Saves passed on to the library and not yet restored.
    int64_t depth = 0;
    // Saves not passed on, each with its restore to come: always the innermost ones.
    int64_t dropped = 0;
    // The run met a restore of a save not passed on and ended there.
    bool cutShort = false;
    // Counts down over the whole run and is not given back when a form ends. It bounds the total
    // work where forms call each other many times, which a limit on nesting alone would not.
    int64_t formsLeft = FzPage::kMaxFormRuns;
};

// The operators have a fixed signature with no room for extra data, so the limits of the current
// run are reached through this pointer.
thread_local RunLimits* t_runLimits = nullptr;

// Null when the processor is not the one of the current run; the replaced operators then do
// nothing, as they have no original to call.
RunLimits* LimitsOf(pdf_processor* proc)
{
    RunLimits* limits = t_runLimits;
    return limits && limits->proc == proc ? limits : nullptr;
}

void LimitedSave(fz_context* ctx, pdf_processor* proc)
{
    RunLimits* l = LimitsOf(proc);
    if (!l)
        return;
    // Once one save is held back, those inside it must be held back too, or restores would be
    // matched to the wrong saves. With the depth at its limit, two more q operators leave depth
    // alone and set dropped to 2.
    if (l->dropped > 0 || l->depth >= FzPage::kMaxSavedStates) {
        ++l->dropped;
        return;
    }
    ++l->depth;
    l->save(ctx, proc);
}

void LimitedRestore(fz_context* ctx, pdf_processor* proc)
{
    RunLimits* l = LimitsOf(proc);
    if (!l)
        return;
    if (l->dropped > 0) {
        // What the content set since that save would stay in force and draw the rest wrongly:
        // the drawing ends before it.
        l->cutShort = true;
        *l->abort = 1;
        // Forms run without the cookie: the throw ends them too; the interpreter passes an
        // abort on.
        fz_throw(ctx, FZ_ERROR_ABORT, "restore of a state too deeply nested to be saved");
    }
    // A restore without a matching save leaves the count at 0 and is still passed on, so the
    // library deals with it as it would by itself.
    if (l->depth > 0)
        --l->depth;
    l->restore(ctx, proc);
}

void LimitedForm(fz_context* ctx, pdf_processor* proc, const char* name, pdf_obj* form, pdf_obj* resources)
{
    RunLimits* l = LimitsOf(proc);
    if (!l)
        return;
    // A stop must also end the forms nested in the one being drawn.
    if (*l->abort)
        return;
    if (l->formsLeft <= 0) {
        *l->abort = 1;
        return;
    }
    // Taken off before the call, so that forms drawn inside this one already find the smaller
    // number.
    --l->formsLeft;
    l->form(ctx, proc, name, form, resources);
}

// Installs the limits on the processor for the guard's lifetime.
class RunLimitsScope {
public:
    // Remembers the limits in force before, so a run started inside another gives the outer one
    // its limits back at the end. Copying is ruled out because a second destructor would set the
    // pointer again.
    explicit RunLimitsScope(RunLimits& limits) : m_previous(t_runLimits) { t_runLimits = &limits; }
    RunLimitsScope(const RunLimitsScope&) = delete;
    RunLimitsScope& operator=(const RunLimitsScope&) = delete;
    ~RunLimitsScope() { t_runLimits = m_previous; }

private:
    RunLimits* m_previous;
};

void InstallLimits(pdf_processor* proc, RunLimits& limits)
{
    // The originals are stored before they are replaced, since the replacements call them. An
    // operator the processor does not have stays null.
    limits.proc = proc;
    limits.save = proc->op_q;
    limits.restore = proc->op_Q;
    limits.form = proc->op_Do_form;
    if (limits.save)
        proc->op_q = LimitedSave;
    if (limits.restore)
        proc->op_Q = LimitedRestore;
    if (limits.form)
        proc->op_Do_form = LimitedForm;
}

} // namespace

// Runs the page's content, without its annotations, on the given device. It returns true also for
// a drawing that ended at a restore beyond the limit, which cutShort then reports. False means
// there was nothing to run or the library failed.
bool FzPage::RunStoredContents(FzDrawDevice& device, const PdfMatrix& pdfToDevice, bool printing,
                               const std::function<bool()>& stop, bool* cutShort)
{
    if (cutShort)
        *cutShort = false;
    fz_device* dev = device.GetDevice();
    pdf_page* page = dev ? GetLibraryPage() : nullptr;
    if (!page)
        return false;
    fz_context* ctx = m_pageDict.GetContext();
    pdf_document* doc = m_pageDict.GetLibraryDocument();
    const fz_matrix ctm = ToFz(pdfToDevice);
    const fz_rect bounds = fz_transform_rect(ToFz(GetVisibleBox()), ctm);
    // The device's nesting before this run, to which PopTo returns at the end.
    const int depth = device.GetDepth();
    fz_cookie cookie{};
    RunLimits limits;
    limits.abort = &cookie.abort;
    // Made outside the fz_try block: a library error jumps back into this function, so the
    // destructor still runs at its end and takes the limits off the thread.
    RunLimitsScope scope(limits);
    // The stop check is given the same flag as the limits, so either of them can end the run.
    device.SetStopCheck(stop, &cookie.abort);

    // As the library runs a page's contents, with our limits on the processor.
    bool ran = false;
    fz_default_colorspaces* defaults = nullptr;
    fz_colorspace* groupSpace = nullptr;
    pdf_processor* proc = nullptr;
    fz_var(ran);
    fz_var(defaults);
    fz_var(groupSpace);
    fz_var(proc);
    fz_try(ctx)
    {
        defaults = pdf_load_default_colorspaces(ctx, doc, page);
        if (defaults)
            fz_set_default_colorspaces(ctx, dev, defaults);
        // A page with transparency is drawn as one isolated group over its visible box. The
        // group's colour space is the one the page names, or the output intent's when the page has
        // no group entry.
        if (page->transparency) {
            pdf_obj* group = pdf_page_group(ctx, page);
            if (group) {
                pdf_obj* cs = pdf_dict_get(ctx, group, PDF_NAME(CS));
                if (cs) {
                    // A bad colour space does not end the drawing: the inner catch keeps the error
                    // here, and the group goes on without a colour space.
                    fz_try(ctx) { groupSpace = pdf_load_colorspace(ctx, cs); }
                    fz_catch(ctx) { groupSpace = nullptr; }
                    if (groupSpace && !fz_is_valid_blend_colorspace(ctx, groupSpace)) {
                        fz_drop_colorspace(ctx, groupSpace);
                        groupSpace = nullptr;
                    }
                }
            } else {
                // Kept because the cleanup drops groupSpace, whichever way it was obtained.
                groupSpace = fz_keep_colorspace(ctx, fz_default_output_intent(ctx, defaults));
            }
            fz_begin_group(ctx, dev, bounds, groupSpace, 1, 0, 0, 1);
        }
        proc = pdf_new_run_processor(ctx, dev, ctm, printing ? "Print" : "View", nullptr, defaults, &cookie);
        // The limits must be in place before the first operator is run.
        InstallLimits(proc, limits);
        pdf_process_contents(ctx, proc, doc, pdf_page_resources(ctx, page), pdf_page_contents(ctx, page), &cookie);
        pdf_close_processor(ctx, proc);
        ran = true;
    }
    fz_always(ctx)
    {
        // The processor uses the default colour spaces, so it is dropped before them.
        pdf_drop_processor(ctx, proc);
        fz_drop_colorspace(ctx, groupSpace);
        fz_drop_default_colorspaces(ctx, defaults);
    }
    fz_catch(ctx)
    {
        ran = false;
    }
    // The device outlives this call but the cookie does not, so the pointer to its abort flag must
    // be taken back before returning.
    device.SetStopCheck(nullptr, nullptr);
    // The page group, and whatever a failed run left open.
    device.PopTo(depth);
    if (cutShort)
        *cutShort = limits.cutShort;
    return ran || limits.cutShort;
}

} // namespace folvane
