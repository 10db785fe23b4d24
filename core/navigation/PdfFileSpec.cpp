/*
 * Turns a file specification object into a record and back. Reading accepts a string or a
 * dictionary and keeps the handle itself only when the dictionary has an EF dictionary. That kept
 * handle decides the rest: writing returns it as it stands, the embedded stream and the id come
 * from it, and a new description goes into it as well as into the record. Without it, writing
 * builds a fresh dictionary from the text fields.
 */
#include "navigation/PdfFileSpec.h"

#include "model/PdfDocContext.h"

namespace folvane {

PdfFileSpec::PdfFileSpec(const std::string& fileName) : f(fileName), uf(fileName) {}

PdfFileSpec::~PdfFileSpec() = default;

PdfFileSpec* PdfFileSpec::ReadFromObject(const FzObject& object)
{
    if (object.IsString()) {
        const std::string text = object.ToPdfString().ToUtf8();
        return text.empty() ? nullptr : new PdfFileSpec(text);
    }
    if (!object.IsDict())
        return nullptr;
    auto* spec = new PdfFileSpec();
    spec->f = object.DictGet("F").ToPdfString();
    spec->uf = object.DictGet("UF").ToPdfString();
    spec->desc = object.DictGet("Desc").ToPdfString();
    if (object.DictGet("EF").IsDict())
        spec->object = object;
    return spec;
}

FzObject PdfFileSpec::WriteToObject(PdfDocContext* document) const
{
    // The EF streams cannot be rebuilt from the text fields, so a kept object is stored as it is.
    // Changes to f or uf are not written for such a record.
    if (!object.IsEmpty())
        return object;
    if (!document || (uf.GetSize() == 0 && f.GetSize() == 0))
        return FzObject();
    const FzLibDoc doc = document->GetLibraryDocument();
    struct Entry {
        const char* key;
        const PdfString& value;
    };
    // The entries refer to the members instead of copying them, so this array must not outlive the
    // call.
    const Entry entries[] = {{"UF", uf}, {"F", f}, {"Desc", desc}};
    FzObject dict = FzObject::NewDict(doc, 1);
    if (dict.IsEmpty())
        return FzObject();
    for (const Entry& entry : entries) {
        if (entry.value.GetSize() == 0)
            continue;
        // A value that cannot be made (a text that encodes to nothing) must not leave a
        // specification that silently lacks it.
        const FzObject value = FzObject::NewString(doc, entry.value);
        if (value.IsEmpty())
            return FzObject();
        dict.DictPut(entry.key, value);
    }
    return dict;
}

std::string PdfFileSpec::GetFilePath() const
{
    std::string path = uf.ToUtf8();
    return path.empty() ? f.ToUtf8() : path;
}

FzObject PdfFileSpec::GetEmbeddedFileStream() const
{
    if (object.IsEmpty())
        return FzObject();
    const FzObject ef = object.DictGet("EF");
    const FzObject stream = ef.DictGet("F");
    return stream.IsEmpty() || stream.IsNull() ? ef.DictGet("UF") : stream;
}

uint64_t PdfFileSpec::GetObjectId() const
{
    if (!object.IsIndirect())
        return 0;
    // Number 12 with generation 1 gives 4294967308. The casts to uint32_t keep a negative value
    // from spreading its sign bits into the other half.
    return static_cast<uint32_t>(object.GetObjectNumber()) |
           (static_cast<uint64_t>(static_cast<uint32_t>(object.GetGeneration())) << 32);
}

void PdfFileSpec::SetDescription(const PdfString& description)
{
    desc = description;
    if (object.IsEmpty())
        return;
    if (description.GetSize() == 0)
        object.DictDelete("Desc");
    else
        object.DictPut("Desc", FzObject::NewString(object.GetDocument(), description));
}

std::pair<int32_t, int32_t> GetObjectRef(const FzObject& object)
{
    return {object.GetObjectNumber(), object.GetGeneration()};
}

std::pair<int32_t, int32_t> GetObjectRef(const PdfFileSpec& spec)
{
    return GetObjectRef(spec.object);
}

} // namespace folvane
