#include "fz/FzSignature.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzCmsVerifier.h"
#include "fz/FzGuard.h"

namespace folvane {

// The library's signer interface over a callback record. Reference-counted by hand: the
// document's queue of unsaved signatures keeps it beyond the FzSignature that made it.
struct FzSignerAdapter {
    pdf_pkcs7_signer base; // first: the library sees only this
    int refs;
    FzSignDataRecord record;
};

namespace {

int CallSignData(internal::IFzSignDataCB* object, const unsigned char* data, uint32_t length,
                 unsigned char* output, uintptr_t a, uintptr_t b)
{
    // Called from inside the library: nothing may unwind through it.
    try {
        return object->SignData(data, length, output, a, b);
    } catch (...) {
        return 0;
    }
}

FzSignerAdapter* AdapterOf(pdf_pkcs7_signer* signer)
{
    return reinterpret_cast<FzSignerAdapter*>(signer);
}

pdf_pkcs7_signer* AdapterKeep(fz_context*, pdf_pkcs7_signer* signer)
{
    if (signer)
        ++AdapterOf(signer)->refs;
    return signer;
}

void AdapterDrop(fz_context*, pdf_pkcs7_signer* signer)
{
    if (signer && --AdapterOf(signer)->refs == 0)
        delete AdapterOf(signer);
}

pdf_pkcs7_distinguished_name* AdapterSigningName(fz_context*, pdf_pkcs7_signer*)
{
    return nullptr; // the signer's identity is known only to the caller's callback
}

size_t AdapterMaxDigestSize(fz_context*, pdf_pkcs7_signer* signer)
{
    FzSignDataRecord& r = AdapterOf(signer)->record;
    int n = r.size ? r.size(&r) : 0;
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// The digest step: the bytes of the signed ranges go to the callback, its signature comes back.
int AdapterCreateDigest(fz_context* ctx, pdf_pkcs7_signer* signer, fz_stream* in,
                        unsigned char* digest, size_t digestLength)
{
    FzSignDataRecord& r = AdapterOf(signer)->record;
    if (!r.sign || !digest)
        return 0;
    fz_buffer* data = fz_read_all(ctx, in, 0);
    unsigned char* scratch = nullptr;
    int result = 0;
    fz_var(scratch);
    fz_var(result);
    fz_try(ctx) {
        if (data->len > UINT32_MAX)
            fz_throw(ctx, FZ_ERROR_GENERIC, "signed byte ranges too large");
        // The callback may write up to the size it announced, whatever room is left here.
        const size_t announced = AdapterMaxDigestSize(ctx, signer);
        const size_t room = std::max(announced, digestLength);
        scratch = static_cast<unsigned char*>(fz_calloc(ctx, room > 0 ? room : 1, 1));
        result = r.sign(&r, data->data, static_cast<uint32_t>(data->len), scratch, 0, 0);
        if (result > 0)
            std::memcpy(digest, scratch, std::min(static_cast<size_t>(result), digestLength));
    }
    fz_always(ctx) {
        fz_free(ctx, scratch);
        fz_drop_buffer(ctx, data);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    // 0 and too-large results are refused by the library itself.
    return result > 0 ? result : 0;
}

void CopyName(const pdf_pkcs7_distinguished_name* dn, std::string& cn, std::string& o,
              std::string& ou, std::string& email, std::string& c)
{
    cn = dn->cn ? dn->cn : "";
    o = dn->o ? dn->o : "";
    ou = dn->ou ? dn->ou : "";
    email = dn->email ? dn->email : "";
    c = dn->c ? dn->c : "";
}


// The document's queue of unsaved signatures is searched by the field object itself (the
// library's own removal looks the field up by a reference number and misses resolved objects).
void Unqueue(fz_context* ctx, pdf_document* doc, pdf_obj* field)
{
    for (int i = 0; i < doc->num_incremental_sections; ++i) {
        pdf_xref* xref = &doc->xref_sections[i];
        pdf_unsaved_sig** link = &xref->unsaved_sigs;
        while (*link) {
            pdf_unsaved_sig* u = *link;
            if (pdf_resolve_indirect(ctx, u->field) != field) {
                link = &u->next;
                continue;
            }
            *link = u->next;
            pdf_drop_obj(ctx, u->field);
            if (u->signer)
                u->signer->drop(ctx, u->signer);
            fz_free(ctx, u);
        }
        // The tail pointer the library appends through.
        pdf_unsaved_sig** end = nullptr;
        for (pdf_unsaved_sig** p = &xref->unsaved_sigs; *p; p = &(*p)->next)
            end = &(*p)->next;
        xref->unsaved_sigs_end = end;
    }
}

// Rewrites the value object with ByteRange, Contents and Filter first, in this order, and
// the other entries after them as they were.
void OrderForWriter(fz_context* ctx, pdf_document* doc, int number, pdf_obj* value)
{
    FzObject::NoteEdit();
    static pdf_obj* const kFirst[] = {PDF_NAME(ByteRange), PDF_NAME(Contents), PDF_NAME(Filter)};
    const int n = pdf_dict_len(ctx, value);
    pdf_obj* ordered = pdf_new_dict(ctx, doc, n);
    fz_try(ctx) {
        for (pdf_obj* key : kFirst)
            pdf_dict_put(ctx, ordered, key, pdf_dict_get(ctx, value, key));
        for (int i = 0; i < n; ++i) {
            pdf_obj* key = pdf_dict_get_key(ctx, value, i);
            if (!pdf_name_eq(ctx, key, kFirst[0]) && !pdf_name_eq(ctx, key, kFirst[1]) && !pdf_name_eq(ctx, key, kFirst[2]))
                pdf_dict_put(ctx, ordered, key, pdf_dict_get_val(ctx, value, i));
        }
        pdf_update_object(ctx, doc, number, ordered);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, ordered); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

} // namespace

void FzGatherQueuedSignatures(FzLibDoc document)
{
    if (!document.IsValid())
        return;
    fz_context* ctx = document.ctx;
    pdf_document* doc = document.doc;
    if (doc->num_incremental_sections < 1)
        return;
    // All queued signatures go to the newest section's list, which the writer ends at the end
    // of the file; the lists of older sections would be given ranges ending nowhere. The
    // writer makes one range that leaves out every signature's Contents, taken in list order,
    // so the list must be in file order: by the number of the value object, which grows with
    // each signing and is written in that order.
    std::vector<std::pair<int, pdf_unsaved_sig*>> all;
    for (int i = 0; i < doc->num_incremental_sections; ++i) {
        pdf_xref* section = &doc->xref_sections[i];
        for (pdf_unsaved_sig* u = section->unsaved_sigs; u; u = u->next) {
            pdf_obj* field = u->field;
            const int number = FzGuarded<int>(ctx, 0, [&] {
                return pdf_to_num(ctx, pdf_dict_get(ctx, pdf_resolve_indirect(ctx, field), PDF_NAME(V)));
            });
            all.emplace_back(number, u);
        }
        section->unsaved_sigs = nullptr;
        section->unsaved_sigs_end = nullptr;
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const std::pair<int, pdf_unsaved_sig*>& a, const std::pair<int, pdf_unsaved_sig*>& b) {
                         return a.first < b.first;
                     });
    pdf_xref* newest = &doc->xref_sections[0];
    pdf_unsaved_sig** link = &newest->unsaved_sigs;
    pdf_unsaved_sig** tail = nullptr;
    for (auto& entry : all) {
        *link = entry.second;
        tail = &entry.second->next;
        link = tail;
    }
    *link = nullptr;
    newest->unsaved_sigs_end = tail;
}

int FzSignDataForward(FzSignDataRecord* record, const unsigned char* data, uint32_t length,
                      unsigned char* output, uintptr_t reserved1, uintptr_t reserved2)
{
    if (!record || !record->object)
        return 0;
    return CallSignData(record->object, data, length, output, reserved1, reserved2);
}

int FzSignDataSize(FzSignDataRecord* record)
{
    if (!record || !record->object)
        return 0;
    return CallSignData(record->object, nullptr, 0, nullptr, 0, 0);
}

namespace {

FzSignerAdapter* NewAdapter(internal::IFzSignDataCB* callback)
{
    auto* adapter = new FzSignerAdapter();
    adapter->base.keep = AdapterKeep;
    adapter->base.drop = AdapterDrop;
    adapter->base.get_signing_name = AdapterSigningName;
    adapter->base.max_digest_size = AdapterMaxDigestSize;
    adapter->base.create_digest = AdapterCreateDigest;
    adapter->refs = 1;
    adapter->record = callback ? FzSignDataRecord{FzSignDataForward, FzSignDataSize, callback}
                               : FzSignDataRecord{nullptr, nullptr, nullptr};
    return adapter;
}

// The signer the field waits with in the document's queue; null when it is not queued.
pdf_pkcs7_signer* QueuedSigner(fz_context* ctx, pdf_document* doc, pdf_obj* field)
{
    for (int i = 0; i < doc->num_incremental_sections; ++i) {
        for (pdf_unsaved_sig* u = doc->xref_sections[i].unsaved_sigs; u; u = u->next) {
            if (pdf_resolve_indirect(ctx, u->field) == field)
                return u->signer;
        }
    }
    return nullptr;
}

} // namespace

FzSignature::FzSignature(FzLibDoc document) : m_doc(document)
{
    m_adapter = NewAdapter(nullptr);
}

FzSignature::~FzSignature()
{
    // Queued signatures may still hold the adapter: they must find no callback object.
    m_adapter->record = FzSignDataRecord{nullptr, nullptr, nullptr};
    AdapterDrop(m_doc.ctx, &m_adapter->base);
    m_adapter = nullptr;
    for (auto& entry : m_fieldAdapters) {
        entry.second->record = FzSignDataRecord{nullptr, nullptr, nullptr};
        AdapterDrop(m_doc.ctx, &entry.second->base);
    }
    m_fieldAdapters.clear();
    DropSigner();
    if (m_verifier && m_doc.ctx) {
        fz_context* ctx = m_doc.ctx;
        pdf_pkcs7_verifier* verifier = m_verifier;
        FzGuardedDo(ctx, [&] { pdf_drop_verifier(ctx, verifier); });
        m_verifier = nullptr;
    }
}

bool FzSignature::IsSignatureField(const FzObject& field) const
{
    if (field.IsEmpty())
        return false;
    if (field.GetInheritableField("FT").ToName() != "Sig")
        return false;
    FzObject value = field.GetInheritableField("V");
    if (!value.IsDict())
        return false;
    FzObject type = value.DictGet("Type");
    return type.IsEmpty() || type.ToName() == "Sig";
}

bool FzSignature::IsChangedSinceSigning(const FzObject& field) const
{
    if (!m_doc.IsValid() || !IsSignatureField(field))
        return false;
    FzObject value = field.GetInheritableField("V");
    FzObject range = value.DictGet("ByteRange");
    fz_context* ctx = m_doc.ctx;
    const int64_t fileSize = m_doc.doc->file_size;
    pdf_obj* br = range.GetObject();
    // 1 changed, 0 unchanged; any doubt (no ranges, a range outside the file, an error) is
    // "changed": a signature that cannot be checked must never pass for intact.
    int changed = FzGuarded<int>(ctx, 1, [&] {
        if (range.IsEmpty() || !pdf_is_array(ctx, br))
            return 1;
        const int n = pdf_array_len(ctx, br);
        if (n < 2 || n % 2 != 0)
            return 1;
        int64_t end = 0;
        for (int i = 0; i < n; i += 2) {
            pdf_obj* o = pdf_array_get(ctx, br, i);
            pdf_obj* l = pdf_array_get(ctx, br, i + 1);
            if (!pdf_is_int(ctx, o) || !pdf_is_int(ctx, l))
                return 1;
            const int64_t offset = pdf_to_int64(ctx, o);
            const int64_t length = pdf_to_int64(ctx, l);
            if (offset < 0 || offset > fileSize || length < 0 || offset + length > fileSize)
                return 1;
            end = offset + length;
        }
        return end < fileSize ? 1 : 0;
    });
    return changed != 0;
}

void FzSignature::ClearAppearance(const FzObject& start)
{
    std::unordered_set<int> seen;
    std::vector<FzObject> pending{start};
    while (!pending.empty()) {
        FzObject node = std::move(pending.back());
        pending.pop_back();
        const int number = node.GetObjectNumber();
        if (number > 0 && !seen.insert(number).second)
            continue;
        FzObject kids = node.DictGet("Kids");
        if (kids.IsArray()) {
            for (int i = kids.ArrayLength() - 1; i >= 0; --i)
                pending.push_back(kids.ArrayGet(i));
            continue;
        }
        FzObject ap = node.DictGet("AP");
        if (ap.IsEmpty())
            continue;
        FzObject normal = ap.DictGet("N");
        // Only a stream of its own is freed; a direct entry has no object of its own.
        if (normal.IsIndirect())
            FzObject::DeleteObject(m_doc, normal.GetObjectNumber());
        ap.DictDelete("N");
    }
}

void FzSignature::ClearSignature(const FzObject& field)
{
    if (!m_doc.IsValid() || field.IsEmpty())
        return;
    if (IsSignatureField(field)) {
        fz_context* ctx = m_doc.ctx;
        pdf_document* doc = m_doc.doc;
        pdf_obj* f = field.GetObject();
        // A signature still waiting for the next save would find no value to complete.
        FzGuardedDo(ctx, [&] { Unqueue(ctx, doc, pdf_resolve_indirect(ctx, f)); });
        FzObject value = field.DictGet("V");
        if (value.IsIndirect())
            FzObject::DeleteObject(m_doc, value.GetObjectNumber());
        field.DictDelete("V");
    }
    ClearAppearance(field);
}

void FzSignature::SetSignDataCallback(internal::IFzSignDataCB* callback)
{
    if (callback)
        m_adapter->record = FzSignDataRecord{FzSignDataForward, FzSignDataSize, callback};
    else
        m_adapter->record = FzSignDataRecord{nullptr, nullptr, nullptr};
}

int FzSignature::RequestSignData()
{
    FzSignDataRecord& r = m_adapter->record;
    if (r.size)
        return r.size(&r);
    if (m_signer && m_doc.ctx) {
        fz_context* ctx = m_doc.ctx;
        pdf_pkcs7_signer* signer = m_signer;
        return static_cast<int>(FzGuarded<size_t>(ctx, 0, [&] { return signer->max_digest_size(ctx, signer); }));
    }
    return 0;
}

bool FzSignature::SignField(const FzObject& field, internal::IFzSignDataCB* callback)
{
    if (!m_doc.IsValid() || field.IsEmpty())
        return false;
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    pdf_obj* f = field.GetObject();
    pdf_pkcs7_signer* signer = &m_adapter->base;
    if (callback) {
        FzSignerAdapter* adapter = nullptr;
        for (auto& entry : m_fieldAdapters) {
            if (entry.first == callback)
                adapter = entry.second;
        }
        if (!adapter) {
            adapter = NewAdapter(callback);
            m_fieldAdapters.emplace_back(callback, adapter);
        }
        signer = &adapter->base;
    }
    return FzGuarded<int>(ctx, 0, [&] {
        pdf_obj* resolved = pdf_resolve_indirect(ctx, f);
        // The writer completes signatures of the document's update sections only, and finds
        // them by these entries of the value: without them it would write a dummy signature.
        pdf_obj* vref = pdf_dict_get(ctx, resolved, PDF_NAME(V));
        pdf_obj* v = pdf_resolve_indirect(ctx, vref);
        pdf_obj* range = pdf_dict_get(ctx, v, PDF_NAME(ByteRange));
        if (doc->num_incremental_sections < 1 || pdf_obj_parent_num(ctx, resolved) <= 0 || !pdf_is_indirect(ctx, vref)
            || !pdf_is_dict(ctx, v) || !pdf_is_array(ctx, range) || pdf_is_indirect(ctx, range)
            || !pdf_is_string(ctx, pdf_dict_get(ctx, v, PDF_NAME(Contents)))
            || !pdf_dict_get(ctx, v, PDF_NAME(Filter)))
            return 0;
        // The writer finds ByteRange, Contents and Filter in this order in the written value
        // and overwrites all between the first and the second with the byte range, all
        // between the second and the third with the signature: nothing else may sit there.
        OrderForWriter(ctx, doc, pdf_to_num(ctx, vref), v);
        // Signed again with another signer: the field waits for the new one only.
        pdf_pkcs7_signer* queued = QueuedSigner(ctx, doc, resolved);
        if (queued && queued != signer)
            Unqueue(ctx, doc, resolved);
        if (queued != signer)
            pdf_xref_store_unsaved_signature(ctx, doc, resolved, signer);
        return 1;
    }) != 0;
}

bool FzSignature::IsQueued(const FzObject& field) const
{
    if (!m_doc.IsValid() || field.IsEmpty())
        return false;
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    pdf_obj* f = field.GetObject();
    return FzGuarded<int>(ctx, 0, [&] { return QueuedSigner(ctx, doc, pdf_resolve_indirect(ctx, f)) ? 1 : 0; }) != 0;
}

void FzSignature::ForgetCallback(internal::IFzSignDataCB* callback)
{
    for (auto it = m_fieldAdapters.begin(); it != m_fieldAdapters.end(); ++it) {
        if (it->first != callback)
            continue;
        it->second->record = FzSignDataRecord{nullptr, nullptr, nullptr};
        AdapterDrop(m_doc.ctx, &it->second->base);
        m_fieldAdapters.erase(it);
        return;
    }
}

bool FzSignature::ResetSigner(const void* certificate, const void* password)
{
    (void)certificate;
    (void)password;
    DropSigner();
    return m_signer != nullptr;
}

void FzSignature::DropSigner()
{
    if (!m_signer)
        return;
    fz_context* ctx = m_doc.ctx;
    pdf_pkcs7_signer* signer = m_signer;
    m_signer = nullptr;
    if (ctx)
        FzGuardedDo(ctx, [&] { signer->drop(ctx, signer); });
}

int FzSignature::GetSignerName(std::string& commonName, std::string& organization,
                               std::string& unit, std::string& email, std::string& country)
{
    if (!m_signer || !m_doc.ctx)
        return 0;
    fz_context* ctx = m_doc.ctx;
    pdf_pkcs7_signer* signer = m_signer;
    pdf_pkcs7_distinguished_name* dn = FzGuarded<pdf_pkcs7_distinguished_name*>(
        ctx, nullptr, [&] { return signer->get_signing_name(ctx, signer); });
    if (!dn)
        return 0;
    CopyName(dn, commonName, organization, unit, email, country);
    FzGuardedDo(ctx, [&] { pdf_signature_drop_distinguished_name(ctx, dn); });
    return 1;
}

int FzSignature::GetSignerData(std::vector<char>& data)
{
    // The library's signer interface has no data operation.
    (void)data;
    return 0;
}

int FzSignature::GetSignatory(const FzObject& field, std::string& commonName,
                              std::string& organization, std::string& unit, std::string& email,
                              std::string& country)
{
    if (!m_doc.IsValid() || !IsSignatureField(field))
        return 0;
    std::vector<unsigned char> der;
    const FzObject contents = field.GetInheritableField("V").DictGet("Contents");
    if (contents.IsString()) {
        const std::vector<char> bytes = contents.ToStringBytes();
        der.assign(bytes.begin(), bytes.end());
    }
    FzCmsVerifier::Signer signer;
    if (FzCmsVerifier::GetSigner(der, signer)) {
        commonName = signer.commonName;
        organization = signer.organization;
        unit = signer.organizationalUnit;
        email = signer.email;
        country = signer.country;
        return 1;
    }
    if (!m_verifier)
        return 0;
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    pdf_pkcs7_verifier* verifier = m_verifier;
    pdf_obj* f = field.GetObject();
    pdf_pkcs7_distinguished_name* dn = FzGuarded<pdf_pkcs7_distinguished_name*>(
        ctx, nullptr, [&] { return pdf_signature_get_signatory(ctx, verifier, doc, f); });
    if (!dn)
        return 0;
    CopyName(dn, commonName, organization, unit, email, country);
    FzGuardedDo(ctx, [&] { pdf_signature_drop_distinguished_name(ctx, dn); });
    return 1;
}

int FzSignature::GetSignatureData(const FzObject& field, std::vector<char>& data)
{
    if (!m_doc.IsValid() || !IsSignatureField(field))
        return 0;
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    pdf_obj* f = field.GetObject();
    char* contents = nullptr;
    const size_t n = FzGuarded<size_t>(ctx, 0, [&] { return pdf_signature_contents(ctx, doc, f, &contents); });
    if (!contents)
        return 0;
    data.assign(contents, contents + n);
    fz_free(ctx, contents);
    return 1;
}

namespace {

// The signature (Contents) and the bytes its ByteRange names, read from the file. False when
// the range is not the one a signing program writes: two ranges from the start of the file,
// in the file, leaving out exactly the Contents string between them.
bool SignedParts(fz_context* ctx, pdf_document* doc, pdf_obj* value, std::vector<unsigned char>& signature,
                 std::vector<unsigned char>& data)
{
    fz_stream* file = doc->file;
    const int64_t fileSize = doc->file_size;
    pdf_obj* range = pdf_dict_get(ctx, value, PDF_NAME(ByteRange));
    pdf_obj* contents = pdf_dict_get(ctx, value, PDF_NAME(Contents));
    if (!file || fileSize <= 0 || !pdf_is_array(ctx, range) || pdf_array_len(ctx, range) != 4 || !pdf_is_string(ctx, contents))
        return false;
    int64_t n[4];
    for (int i = 0; i < 4; ++i) {
        pdf_obj* v = pdf_array_get(ctx, range, i);
        if (!pdf_is_int(ctx, v))
            return false;
        n[i] = pdf_to_int64(ctx, v);
        if (n[i] < 0 || n[i] > fileSize)
            return false;
    }
    const int64_t gapStart = n[0] + n[1], gapEnd = n[2];
    if (n[0] != 0 || gapEnd <= gapStart + 1 || n[2] + n[3] > fileSize)
        return false;
    // The bytes left out must be the hexadecimal Contents string and nothing else.
    unsigned char edge = 0;
    fz_seek(ctx, file, gapStart, SEEK_SET);
    if (fz_read(ctx, file, &edge, 1) != 1 || edge != '<')
        return false;
    fz_seek(ctx, file, gapEnd - 1, SEEK_SET);
    if (fz_read(ctx, file, &edge, 1) != 1 || edge != '>')
        return false;
    const char* bytes = pdf_to_str_buf(ctx, contents);
    const size_t length = pdf_to_str_len(ctx, contents);
    // Twice as many hex digits as bytes, a trailing odd digit at most, plus the brackets.
    if (static_cast<int64_t>(length) * 2 > gapEnd - gapStart)
        return false;
    signature.assign(bytes, bytes + length);
    data.resize(static_cast<size_t>(n[1] + n[3]));
    fz_seek(ctx, file, n[0], SEEK_SET);
    if (n[1] > 0 && fz_read(ctx, file, data.data(), static_cast<size_t>(n[1])) != static_cast<size_t>(n[1]))
        return false;
    fz_seek(ctx, file, n[2], SEEK_SET);
    if (n[3] > 0 && fz_read(ctx, file, data.data() + n[1], static_cast<size_t>(n[3])) != static_cast<size_t>(n[3]))
        return false;
    return true;
}

} // namespace

bool FzSignature::ReadSignedParts(const FzObject& field, std::vector<unsigned char>& signature,
                                  std::vector<unsigned char>& data) const
{
    if (!m_doc.IsValid() || !IsSignatureField(field))
        return false;
    const FzObject value = field.GetInheritableField("V");
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    pdf_obj* v = value.GetObject();
    return FzGuarded<int>(ctx, 0, [&] {
        return SignedParts(ctx, doc, pdf_resolve_indirect(ctx, v), signature, data) ? 1 : 0;
    }) != 0;
}

bool FzSignature::CheckDigest(const FzObject& field)
{
    // Our own check over OpenSSL; any doubt (a malformed range, an unreadable file, a
    // signature that does not parse) is "not valid".
    std::vector<unsigned char> signature, data;
    if (!ReadSignedParts(field, signature, data))
        return false;
    return FzCmsVerifier::Verify(signature, data);
}

bool FzSignature::CheckCertificate(const FzObject& field)
{
    return RunCheck(field, false);
}

bool FzSignature::RunCheck(const FzObject& field, bool digest)
{
    if (!m_verifier || !m_doc.IsValid() || !IsSignatureField(field))
        return false;
    fz_context* ctx = m_doc.ctx;
    pdf_document* doc = m_doc.doc;
    pdf_pkcs7_verifier* verifier = m_verifier;
    pdf_obj* f = field.GetObject();
    return FzGuarded<int>(ctx, PDF_SIGNATURE_ERROR_UNKNOWN, [&] {
               return static_cast<int>(digest ? pdf_check_digest(ctx, verifier, doc, f)
                                              : pdf_check_certificate(ctx, verifier, doc, f));
           }) == PDF_SIGNATURE_ERROR_OKAY;
}

} // namespace folvane
