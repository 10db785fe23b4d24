/*
 * Places one raster image: holds the FzImage it owns, maps between pixel, object and page space,
 * compares images and writes the painting operators. The mapping methods all start from
 * GetPixelMatrix followed by GetPageMatrix, so they take enclosing forms into account. IsSameImage
 * chooses between comparing two stored XObjects by object number and comparing two inline images
 * by their data. SetImage passes its new image through SetFzImage, which deletes the one held
 * before.
 */
#include "content/PdfImageObject.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

#include "types/Geometry.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzImage.h"
#include "content/PdfContentFormat.h"
#include "resources/PdfImage.h"
#include "content/PdfPageObjectHolder.h"

namespace folvane {

namespace {

uint64_t PackId(int32_t number, int32_t generation)
{
    // Going through uint32_t keeps a negative number from sign-extending into the generation half.
    // Object 12 of generation 1 packs to 0x10000000C.
    return static_cast<uint32_t>(number) | (static_cast<uint64_t>(static_cast<uint32_t>(generation)) << 32);
}

int32_t NumberOf(uint64_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id & 0xffffffffu));
}

int32_t GenerationOf(uint64_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id >> 32));
}

bool SameBytes(const FzBuffer& a, const FzBuffer& b)
{
    // Empty data does not equal anything, not even other empty data, so images whose bytes cannot
    // be had count as different. Comparing the lengths first saves hashing buffers that cannot
    // match.
    if (a.IsEmpty() || b.IsEmpty() || a.GetLength() == 0 || a.GetLength() != b.GetLength())
        return false;
    unsigned char da[16], db[16];
    if (!a.GetMd5Digest(da) || !b.GetMd5Digest(db))
        return false;
    return std::memcmp(da, db, sizeof da) == 0;
}

} // namespace

PdfImageObject::PdfImageObject(PdfPageObjectHolder* holder) : PdfPageObject(holder) {}

PdfImageObject::~PdfImageObject()
{
    delete m_image;
    m_image = nullptr;
}

void PdfImageObject::SetExtGStateName(const std::string& name)
{
    m_extGStateName = name;
    GetGeneralState().AddExtGState(name, PdfMatrix());
}

void PdfImageObject::SetFzImage(FzImage*& image)
{
    // Handing back the image already held must not delete it; only the caller's pointer is
    // cleared.
    if (image == m_image) {
        image = nullptr;
        return;
    }
    delete m_image;
    m_image = image;
    image = nullptr;
}

void PdfImageObject::UpdateBounds()
{
    const PdfRect unit{0, 0, 1, 1};
    SetBBox(FzGeometryMath::TransformRect(unit, GetMatrix()));
}

uint64_t PdfImageObject::GetXObjectId() const
{
    if (!m_image)
        return 0;
    const FzObject& xobject = m_image->GetXObject();
    return PackId(xobject.GetObjectNumber(), xobject.GetGeneration());
}

PdfImage PdfImageObject::GetImage() const
{
    if (!m_image)
        return PdfImage();
    return PdfImage(m_image->GetDocument(), m_image->GetHeldImage(), true, GetXObjectId());
}

int PdfImageObject::SetImage(const PdfImage& image)
{
    if (!image.GetLibraryImage() || !image.GetDocument().IsValid())
        return 0;
    // The holder's document is preferred; the value's own serves only an object without a holder.
    const FzLibDoc doc = GetHolder() ? GetHolder()->GetLibDoc() : image.GetDocument();
    FzImage* replacement = nullptr;
    // A value that is not stored yet gets no reference to object 0: its XObject is written
    // on demand instead.
    if (image.GetObjectNumber() > 0) {
        const FzObject ref = FzObject::NewIndirect(doc, image.GetObjectNumber(), image.GetGeneration());
        replacement = new FzImage(doc, image.GetLibraryImage(), true, ref);
    } else {
        replacement = new FzImage(doc, image.GetLibraryImage(), true);
    }
    SetFzImage(replacement);
    return 1;
}

PdfMatrix PdfImageObject::GetPixelMatrix() const
{
    // Scales one pixel to its share of the unit square and flips y, since pixel rows run down
    // while object space runs up. For 200 by 100 pixels, a is 0.005, d is -0.01 and f is 1: pixel
    // (0, 0) lands on (0, 1) and pixel (200, 100) on (1, 0).
    PdfMatrix p;
    p.d = -1;
    p.f = 1;
    if (!m_image)
        return p;
    const int w = m_image->GetWidth();
    const int h = m_image->GetHeight();
    // A dictionary without a usable size maps like an image of one pixel.
    p.a = w > 0 ? 1.0f / static_cast<float>(w) : 1.0f;
    p.d = h > 0 ? -1.0f / static_cast<float>(h) : -1.0f;
    return p;
}

PdfRect PdfImageObject::MapPixelRectToPage(const PdfIntRect& rect) const
{
    const PdfRect r{static_cast<float>(rect.x0), static_cast<float>(rect.y0), static_cast<float>(rect.x1),
                    static_cast<float>(rect.y1)};
    const PdfMatrix g = FzGeometryMath::Concat(GetPixelMatrix(), GetPageMatrix());
    return FzGeometryMath::TransformRect(r, g);
}

PdfIntRect PdfImageObject::MapPageRectToPixel(const PdfRect& rect) const
{
    // Inverts the matrix that MapPixelRectToPage applies. The result is not clamped to the image,
    // so a rect reaching past its edges can give negative coordinates or ones beyond the width and
    // height.
    const PdfMatrix g = FzGeometryMath::Concat(GetPixelMatrix(), GetPageMatrix());
    const PdfRect r = FzGeometryMath::TransformRect(rect, FzGeometryMath::Invert(g));
    PdfIntRect out;
    out.x0 = TruncateToInt32(r.x0);
    out.y0 = TruncateToInt32(r.y0);
    out.x1 = TruncateToInt32(r.x1);
    out.y1 = TruncateToInt32(r.y1);
    return out;
}

PdfPoint PdfImageObject::MapPixelPointToPage(const PdfIntPoint& point) const
{
    const PdfMatrix g = FzGeometryMath::Concat(GetPixelMatrix(), GetPageMatrix());
    return FzGeometryMath::TransformPoint(PdfPoint{static_cast<float>(point.x), static_cast<float>(point.y)}, g);
}

PdfIntPoint PdfImageObject::MapPagePointToPixel(const PdfPoint& point) const
{
    const PdfMatrix g = FzGeometryMath::Concat(GetPixelMatrix(), GetPageMatrix());
    const PdfPoint p = FzGeometryMath::TransformPoint(point, FzGeometryMath::Invert(g));
    return PdfIntPoint{TruncateToInt32(p.x), TruncateToInt32(p.y)};
}

bool PdfImageObject::IsSameImage(const PdfImageObject& other) const
{
    if (!m_image || !other.m_image)
        return false;
    const uint64_t mine = GetXObjectId();
    const uint64_t theirs = other.GetXObjectId();
    const int32_t myNumber = NumberOf(mine);
    const int32_t theirNumber = NumberOf(theirs);
    if (myNumber > 0 && theirNumber > 0)
        return IsSameXObject(mine, theirs);
    // A stored image and an unstored one differ here even if their data match; only two images
    // with number 0 go on to the data comparison.
    if (myNumber != 0 || theirNumber != 0)
        return false;
    return IsSameInlineImage(*this, other);
}

bool PdfImageObject::IsSameXObject(uint64_t first, uint64_t second) const
{
    PdfPageObjectHolder* holder = GetHolder();
    if (!holder)
        return false;
    const FzLibDoc doc = holder->GetLibDoc();
    // Soft masks may refer back into the chain: a pair met again has already compared equal
    // up to here, and going round again would compare the same objects forever.
    std::set<std::pair<int32_t, int32_t>> seen;
    // Walks both soft mask chains in step: a and b are the current pair, and their masks become
    // the next one. Size and stream must match at each level until the chains meet, end together
    // or repeat a pair.
    uint64_t a = first;
    uint64_t b = second;
    for (;;) {
        const int32_t na = NumberOf(a);
        const int32_t nb = NumberOf(b);
        if (na == nb)
            return true;
        if (!seen.insert({na, nb}).second)
            return true;
        const FzObject oa = FzObject::LoadObject(doc, na, GenerationOf(a));
        const FzObject ob = FzObject::LoadObject(doc, nb, GenerationOf(b));
        if (oa.IsEmpty() || ob.IsEmpty() || oa.IsNull() || ob.IsNull())
            return false;
        if (oa.DictGet("Width").ToInt() != ob.DictGet("Width").ToInt() ||
            oa.DictGet("Height").ToInt() != ob.DictGet("Height").ToInt())
            return false;
        // The streams are compared as stored, so equal pixels encoded in two different ways do not
        // match.
        if (!SameBytes(oa.ReadRawStream(), ob.ReadRawStream()))
            return false;
        const FzObject ma = oa.DictGet("SMask");
        const FzObject mb = ob.DictGet("SMask");
        const bool hasA = !ma.IsEmpty() && !ma.IsNull();
        const bool hasB = !mb.IsEmpty() && !mb.IsNull();
        if (!hasA && !hasB)
            return true;
        // A mask on one side alone changes what is painted, so the images differ.
        if (hasA != hasB)
            return false;
        a = PackId(ma.GetObjectNumber(), ma.GetGeneration());
        b = PackId(mb.GetObjectNumber(), mb.GetGeneration());
    }
}

bool PdfImageObject::IsSameInlineImage(const PdfImageObject& first, const PdfImageObject& second) const
{
    if (!first.m_image || !second.m_image)
        return false;
    if (first.m_image->GetWidth() != second.m_image->GetWidth() ||
        first.m_image->GetHeight() != second.m_image->GetHeight())
        return false;
    return SameBytes(first.m_image->GetCompressedData(), second.m_image->GetCompressedData());
}

void PdfImageObject::WriteContent(std::ostream& out) const
{
    // With a resource name, Do is written even if no FzImage is held. Without one, the image must
    // be there and its filters must normalize for inline use. The test stands before the marks and
    // q, so an object that is skipped leaves no unbalanced operators behind.
    const bool asXObject = !m_xobjectName.empty();
    if (!asXObject && !(m_image && m_image->GetHeldImage() && m_image->NormalizeInlineImageFilters()))
        return;
    WriteBeginMarks(out);
    out << "q ";
    WriteClip(out);
    const PdfMatrix m = WriteExtGStates(out);
    // An image mask is painted in the current colour; other images carry their own colours and
    // need none.
    if (m_image && m_image->IsImageMask())
        WriteColors(out);
    WriteObjectTransform(out, m);
    if (asXObject) {
        out << " /";
        PdfContentFormat::WriteName(out, m_xobjectName);
        out << " Do Q\n";
    } else {
        // m_image cannot be null here: without a resource name the check at the top has already
        // required it.
        m_image->WriteInlineImage(out);
        out << " Q\n";
    }
    WriteEndMarks(out);
}

} // namespace folvane
