/*
 * Loads an image XObject by its packed id and keeps the plain values a comparison needs. Header
 * and data are read separately, each loading the object anew, so the digest is computed only if
 * asked for.
 */
#include "decoration/PdfXObjImageProbe.h"

#include "fz/FzBuffer.h"
#include "fz/FzObject.h"

namespace folvane {

namespace {

FzObject Load(const FzLibDoc& doc, uint64_t id)
{
    const int number = static_cast<int>(id & 0xffffffffu);
    const int generation = static_cast<int>(id >> 32);
    if (number <= 0)
        return FzObject();
    return FzObject::LoadObject(doc, number, generation);
}

} // namespace

bool PdfXObjImageProbe::ReadHeader(const FzLibDoc& doc)
{
    if (m_headerRead)
        return m_loaded;
    // Set before loading, so a failed read is remembered and not tried again.
    m_headerRead = true;
    const FzObject object = Load(doc, m_objectId);
    if (object.IsEmpty() || !object.IsDict())
        return false;
    m_loaded = true;
    m_width = object.DictGet("Width").ToInt();
    m_height = object.DictGet("Height").ToInt();
    const FzObject mask = object.DictGet("SMask");
    if (!mask.IsEmpty() && !mask.IsNull()) {
        m_hasMask = true;
        // The casts to uint32_t keep a sign-extended number out of the generation's half: number
        // 17, generation 2 gives 0x200000011.
        m_maskId = (static_cast<uint64_t>(static_cast<uint32_t>(mask.GetGeneration())) << 32) |
                   static_cast<uint32_t>(mask.GetObjectNumber());
    }
    return true;
}

bool PdfXObjImageProbe::ReadData(const FzLibDoc& doc)
{
    if (m_dataRead)
        return m_dataUsable;
    m_dataRead = true;
    const FzObject object = Load(doc, m_objectId);
    if (object.IsEmpty() || !object.IsStream())
        return false;
    // The digest covers the bytes as stored, so equal pixels compressed differently do not match.
    const FzBuffer raw = object.ReadRawStream();
    m_rawLength = raw.IsEmpty() ? 0 : raw.GetLength();
    m_dataUsable = m_rawLength > 0 && raw.GetMd5Digest(m_digest) == 1;
    return m_dataUsable;
}

PdfXObjImageProbe* PdfXObjImageProbe::GetMask()
{
    if (!m_hasMask)
        return nullptr;
    if (!m_mask)
        m_mask.reset(new PdfXObjImageProbe(m_maskId));
    return m_mask.get();
}

} // namespace folvane
