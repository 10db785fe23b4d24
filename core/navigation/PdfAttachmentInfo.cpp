#include "navigation/PdfAttachmentInfo.h"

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
    if (!params.IsDict())
        return;
    checksum = params.DictGet("CheckSum").ToStringBytes();
    const FzObject creation = params.DictGet("CreationDate");
    if (creation.IsString())
        created.Assign(creation.ToPdfString().ToUtf8());
    const FzObject modification = params.DictGet("ModDate");
    if (modification.IsString())
        modified.Assign(modification.ToPdfString().ToUtf8());
    const FzObject length = params.DictGet("Size");
    // A negative Size is no size.
    size = length.IsInt() && length.ToInt() > 0 ? static_cast<uint32_t>(length.ToInt()) : 0;
}

} // namespace folvane
