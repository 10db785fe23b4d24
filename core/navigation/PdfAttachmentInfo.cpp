#include "navigation/PdfAttachmentInfo.h"

#include <cstdint>

#include "fz/FzStreamReader.h"
#include "navigation/PdfFileSpec.h"

namespace folvane {

PdfAttachmentInfo::PdfAttachmentInfo(const PdfFileSpec& spec)
{
    const FzObject stream = spec.GetEmbeddedFileStream();
    if (stream.IsEmpty() || stream.IsNull())
        return;
    objectNumber = spec.object.GetObjectNumber();
    generation = spec.object.GetGeneration();
    name = spec.name;
    annotObjectNumber = spec.annotObjectNumber;
    annotGeneration = spec.annotGeneration;
    pageObjectNumber = spec.pageObjectNumber;
    pageGeneration = spec.pageGeneration;
    description = spec.desc.ToUtf8();
    const FzObject type = stream.DictGet("Subtype");
    if (type.IsName())
        subtype = type.ToName();
    const FzObject params = stream.DictGet("Params");
    const FzObject length = params.DictGet("Size");
    // Data that is not what its Length says gives no size: its bytes are not handed out.
    bool damaged = false;
    if (FzStreamReader::CheckData(stream) != FzStreamReader::kOk) {
        damaged = true;
    } else if (!length.IsInt() || length.ToInt() < 0) {
        // No size written: what the bytes decode to, up to the cap.
        size_t decoded = 0;
        if (FzStreamReader::DecodedLength(stream, FzStreamReader::kDecodeCap, &decoded) == FzStreamReader::kOk)
            size = decoded > UINT32_MAX ? 0 : static_cast<uint32_t>(decoded);
        else
            damaged = true;
    }
    if (!params.IsDict())
        return;
    checksum = params.DictGet("CheckSum").ToStringBytes();
    const FzObject creation = params.DictGet("CreationDate");
    if (creation.IsString())
        created.Assign(creation.ToPdfString().ToUtf8());
    const FzObject modification = params.DictGet("ModDate");
    if (modification.IsString())
        modified.Assign(modification.ToPdfString().ToUtf8());
    // A negative Size is no size.
    if (!damaged && length.IsInt() && length.ToInt() >= 0)
        size = static_cast<uint32_t>(length.ToInt());
}

} // namespace folvane
