/*
 * Removes an attachment's objects from the document and can later restore them under the same
 * numbers. TakeOut collects the streams, deletes them and the filespec, and keeps copies only if
 * all could be read; PutBack works only after such a TakeOut and then resets the state, so the
 * pair can run again.
 */
#include "navigation/PdfDeletedAttachment.h"

#include <unordered_map>
#include <utility>

#include "fz/FzObjectSlot.h"

namespace folvane {

void PdfDeletedAttachment::TakeOut(FzLibDoc doc, const std::unordered_set<int>& shared, bool keep)
{
    // A second call does nothing, so the copies already kept are not overwritten.
    if (m_takenOut || !doc.IsValid())
        return;
    const FzObject spec = FzObject::LoadObject(doc, m_number, 0);
    if (!spec.IsDict())
        return;
    std::vector<Stream> streams;
    std::unordered_map<int, size_t> seen;
    bool whole = keep;
    const FzObject ef = spec.DictGet("EF");
    const int n = ef.IsDict() ? ef.DictLength() : 0;
    for (int i = 0; i < n; ++i) {
        const char* key = ef.GetDictKeyName(i);
        const FzObject value = ef.GetDictValue(i);
        const int number = value.IsIndirect() ? value.GetObjectNumber() : 0;
        // Only streams of this attachment alone go: whatever else a damaged EF names stays.
        if (!key || number <= 0 || number == m_number || shared.count(number) != 0 || !value.IsStream())
            continue;
        // Two keys may name one stream: F and UF both pointing at object 12 give one entry with
        // two keys, deleted and restored once.
        auto known = seen.find(number);
        if (known != seen.end()) {
            streams[known->second].keys.emplace_back(key);
            continue;
        }
        Stream stream;
        stream.number = number;
        stream.keys.emplace_back(key);
        if (keep) {
            // The bytes as stored (decrypted, still filtered): Filter and DecodeParms stay valid.
            stream.dict = FzObject::LoadObject(doc, number, 0);
            stream.data = value.ReadRawStream();
            // One unreadable stream spoils the whole copy, but the deletion still goes ahead.
            if (!stream.dict.IsDict() || stream.data.IsEmpty())
                whole = false;
        }
        seen.emplace(number, streams.size());
        streams.push_back(std::move(stream));
    }
    // Deleting waits until every EF entry has been looked at, because the loop above still reads
    // the streams through their references.
    for (const Stream& stream : streams)
        FzObject::DeleteObject(doc, stream.number);
    FzObject::DeleteObject(doc, m_number);
    m_takenOut = true;
    m_whole = whole;
    if (whole) {
        m_spec = spec;
        m_streams = std::move(streams);
    }
}

FzObject PdfDeletedAttachment::PutBack(FzLibDoc doc)
{
    if (!m_takenOut || !m_whole || m_spec.IsEmpty() || !doc.IsValid())
        return FzObject();
    std::vector<int> restored;
    std::vector<FzObject> refs;
    bool ok = true;
    for (const Stream& stream : m_streams) {
        FzObject ref = FzObjectSlot::Restore(doc, stream.number, stream.dict);
        if (ref.IsEmpty()) {
            ok = false;
            break;
        }
        // Noted before the bytes are set, so that the rollback also removes an object that came
        // back but did not become a stream.
        restored.push_back(stream.number);
        ref.SetStreamBuffer(stream.data);
        if (!ref.IsStream()) {
            ok = false;
            break;
        }
        refs.push_back(ref);
    }
    FzObject spec;
    if (ok) {
        // The filespec comes last, once all its streams exist again.
        spec = FzObjectSlot::Restore(doc, m_number, m_spec);
        ok = !spec.IsEmpty();
    }
    if (!ok) {
        // Half a filespec must not reach the next save.
        for (int number : restored)
            FzObject::DeleteObject(doc, number);
        return FzObject();
    }
    // The deletion raised the numbers' generations: the references follow.
    const FzObject ef = m_spec.DictGet("EF");
    // Each restored stream added one reference, so refs and m_streams share their indexes.
    for (size_t i = 0; i < m_streams.size(); ++i) {
        for (const std::string& key : m_streams[i].keys)
            ef.DictPut(key.c_str(), refs[i]);
    }
    m_takenOut = false;
    m_whole = false;
    m_spec = FzObject();
    m_streams.clear();
    return spec;
}

} // namespace folvane
