#include "fz/FzObjectStreamWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace folvane {

namespace {

// Objects an object stream holds at most. A reader that wants one object decodes the whole
// stream, some tens of kilobytes at this count; fewer per stream compress worse, and a file
// packed by its own writer with a smaller count could come out smaller than ours.
constexpr int kPerStream = 1000;

struct Entry {
    char type = 0; // 0 free, 1 at an offset, 2 in an object stream
    int64_t field2 = 0; // offset, or the number of the object stream
    int field3 = 0; // generation, or the index in the object stream
};

struct Source {
    int num = 0;
    int64_t ofs = 0;
    int64_t end = 0;
};

struct PackState {
    fz_context* ctx = nullptr;
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    pdf_document* doc = nullptr;
    fz_output* out = nullptr;
    std::vector<Entry> entries;
    std::vector<Source> sources; // objects in use, by number
    // The object stream being filled.
    std::vector<int> members;
    std::vector<size_t> memberOffsets;
    fz_buffer* body = nullptr;
    fz_output* bodyOut = nullptr;
    int nextNumber = 0;
    const char* failure = nullptr;
};

void AppendEncrypted(fz_context* ctx, void* arg, const unsigned char* s, size_t n)
{
    fz_append_data(ctx, static_cast<fz_buffer*>(arg), s, n);
}

// Compresses (and encrypts, for an encrypted file) the data of a new stream object.
fz_buffer* StreamData(PackState& st, int num, int gen, const unsigned char* data, size_t length)
{
    fz_context* ctx = st.ctx;
    size_t packed = fz_deflate_bound(ctx, length);
    fz_buffer* deflated = fz_new_buffer(ctx, packed);
    fz_try(ctx) {
        // Object streams are small text: the best compression costs little.
        fz_deflate(ctx, deflated->data, &packed, data, length, FZ_DEFLATE_BEST);
        deflated->len = packed;
    }
    fz_catch(ctx) {
        fz_drop_buffer(ctx, deflated);
        fz_rethrow(ctx);
    }
    if (!st.doc->crypt)
        return deflated;
    fz_buffer* sealed = nullptr;
    fz_var(sealed);
    fz_try(ctx) {
        sealed = fz_new_buffer(ctx, pdf_encrypted_len(ctx, st.doc->crypt, num, gen, deflated->len));
        pdf_encrypt_data(ctx, st.doc->crypt, num, gen, AppendEncrypted, sealed, deflated->data, deflated->len);
    }
    fz_always(ctx) { fz_drop_buffer(ctx, deflated); }
    fz_catch(ctx) {
        fz_drop_buffer(ctx, sealed);
        fz_rethrow(ctx);
    }
    return sealed;
}

void WriteStreamObject(PackState& st, int num, const char* dict, fz_buffer* data)
{
    fz_context* ctx = st.ctx;
    char head[192];
    std::snprintf(head, sizeof head, "%d 0 obj\n%s/Length %zu>>\nstream\n", num, dict, data->len);
    fz_write_string(ctx, st.out, head);
    fz_write_data(ctx, st.out, data->data, data->len);
    fz_write_string(ctx, st.out, "\nendstream\nendobj\n");
}

void FlushObjectStream(PackState& st)
{
    fz_context* ctx = st.ctx;
    if (st.members.empty())
        return;
    const int num = st.nextNumber++;
    fz_close_output(ctx, st.bodyOut);
    fz_buffer* all = fz_new_buffer(ctx, st.body->len + 16 * st.members.size());
    fz_buffer* data = nullptr;
    fz_var(data);
    fz_try(ctx) {
        for (size_t i = 0; i < st.members.size(); ++i) {
            char pair[48];
            std::snprintf(pair, sizeof pair, "%d %zu ", st.members[i], st.memberOffsets[i]);
            fz_append_string(ctx, all, pair);
        }
        const size_t first = all->len;
        fz_append_buffer(ctx, all, st.body);
        data = StreamData(st, num, 0, all->data, all->len);
        char dict[128];
        std::snprintf(dict, sizeof dict, "<</Type/ObjStm/N %d/First %zu/Filter/FlateDecode",
                      static_cast<int>(st.members.size()), first);
        const int64_t at = fz_tell_output(ctx, st.out);
        WriteStreamObject(st, num, dict, data);
        st.entries.push_back(Entry{1, at, 0});
        for (size_t i = 0; i < st.members.size(); ++i)
            st.entries[static_cast<size_t>(st.members[i])] = Entry{2, num, static_cast<int>(i)};
    }
    fz_always(ctx) {
        fz_drop_buffer(ctx, all);
        fz_drop_buffer(ctx, data);
        fz_drop_output(ctx, st.bodyOut);
        st.bodyOut = nullptr;
        fz_drop_buffer(ctx, st.body);
        st.body = nullptr;
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    st.members.clear();
    st.memberOffsets.clear();
}

void AddToObjectStream(PackState& st, int num, pdf_obj* obj)
{
    fz_context* ctx = st.ctx;
    if (!st.body) {
        st.body = fz_new_buffer(ctx, 4096);
        st.bodyOut = fz_new_output_with_buffer(ctx, st.body);
    }
    // The buffer's output writes through at once: its length is where the object starts.
    st.memberOffsets.push_back(st.body->len);
    st.members.push_back(num);
    pdf_print_obj(ctx, st.bodyOut, obj, 1, 0);
    fz_write_byte(ctx, st.bodyOut, '\n');
    if (static_cast<int>(st.members.size()) >= kPerStream)
        FlushObjectStream(st);
}

bool IsPackable(fz_context* ctx, pdf_document* doc, int num, const pdf_xref_entry* x, int encryptNum)
{
    if (x->gen != 0 || num == encryptNum || pdf_obj_num_is_stream(ctx, doc, num))
        return false;
    pdf_obj* obj = x->obj;
    // A bare number may be a stream's Length, read before the object streams are.
    return obj && !pdf_is_int(ctx, obj) && !pdf_is_indirect(ctx, obj);
}

bool IsIndexStream(fz_context* ctx, pdf_document* doc, int num)
{
    if (!pdf_obj_num_is_stream(ctx, doc, num))
        return false;
    pdf_obj* type = pdf_dict_get(ctx, pdf_get_xref_entry_no_null(ctx, doc, num)->obj, PDF_NAME(Type));
    return pdf_name_eq(ctx, type, PDF_NAME(ObjStm)) || pdf_name_eq(ctx, type, PDF_NAME(XRef));
}

void WriteIndex(PackState& st)
{
    fz_context* ctx = st.ctx;
    const int num = st.nextNumber++;
    const int64_t at = fz_tell_output(ctx, st.out);
    st.entries.push_back(Entry{1, at, 0});
    const int size = static_cast<int>(st.entries.size());
    const int width = at > 0xFFFFFFFFll ? 8 : 4;
    const size_t row = static_cast<size_t>(1 + width + 2);
    // Rows as PNG "up" differences (each row a tag byte and its bytes less the row above):
    // neighbouring entries differ little, which compresses the table to a fraction.
    std::vector<unsigned char> plain(row * static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        const Entry& e = st.entries[static_cast<size_t>(i)];
        unsigned char* p = &plain[row * static_cast<size_t>(i)];
        p[0] = static_cast<unsigned char>(e.type);
        for (int b = 0; b < width; ++b)
            p[1 + b] = static_cast<unsigned char>(static_cast<uint64_t>(e.field2) >> (8 * (width - 1 - b)));
        p[1 + width] = static_cast<unsigned char>(e.field3 >> 8);
        p[2 + width] = static_cast<unsigned char>(e.field3);
    }
    std::vector<unsigned char> rows((row + 1) * static_cast<size_t>(size));
    for (size_t i = 0; i < static_cast<size_t>(size); ++i) {
        const size_t here = row * i;
        rows[(row + 1) * i] = 2;
        // Indices, not a pointer stepped back by a wrapped offset: the first row has no row above.
        for (size_t b = 0; b < row; ++b) {
            const unsigned char above = i > 0 ? plain[here - row + b] : 0;
            rows[(row + 1) * i + 1 + b] = static_cast<unsigned char>(plain[here + b] - above);
        }
    }
    // The cross-reference stream is never encrypted.
    size_t packed = fz_deflate_bound(ctx, rows.size());
    fz_buffer* data = fz_new_buffer(ctx, packed);
    pdf_obj* dict = nullptr;
    fz_var(dict);
    fz_try(ctx) {
        fz_deflate(ctx, data->data, &packed, rows.data(), rows.size(), FZ_DEFLATE_BEST);
        data->len = packed;
        dict = pdf_copy_dict(ctx, pdf_trailer(ctx, st.doc));
        pdf_dict_del(ctx, dict, PDF_NAME(Prev));
        pdf_dict_del(ctx, dict, PDF_NAME(XRefStm));
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(XRef));
        pdf_dict_put_int(ctx, dict, PDF_NAME(Size), size);
        pdf_obj* w = pdf_dict_put_array(ctx, dict, PDF_NAME(W), 3);
        pdf_array_push_int(ctx, w, 1);
        pdf_array_push_int(ctx, w, width);
        pdf_array_push_int(ctx, w, 2);
        pdf_dict_put(ctx, dict, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        pdf_obj* parms = pdf_dict_put_dict(ctx, dict, PDF_NAME(DecodeParms), 2);
        pdf_dict_put_int(ctx, parms, PDF_NAME(Predictor), 12);
        pdf_dict_put_int(ctx, parms, PDF_NAME(Columns), static_cast<int64_t>(row));
        pdf_dict_put_int(ctx, dict, PDF_NAME(Length), static_cast<int64_t>(data->len));
        char head[32];
        std::snprintf(head, sizeof head, "%d 0 obj\n", num);
        fz_write_string(ctx, st.out, head);
        pdf_print_obj(ctx, st.out, dict, 1, 0);
        fz_write_string(ctx, st.out, "\nstream\n");
        fz_write_data(ctx, st.out, data->data, data->len);
        char tail[96];
        std::snprintf(tail, sizeof tail, "\nendstream\nendobj\nstartxref\n%lld\n%%%%EOF\n", static_cast<long long>(at));
        fz_write_string(ctx, st.out, tail);
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, dict);
        fz_drop_buffer(ctx, data);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

void FileWrite(fz_context* ctx, void* state, const void* data, size_t n)
{
    if (n != 0 && std::fwrite(data, 1, n, static_cast<FILE*>(state)) != n)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write the packed file");
}

int64_t FileTell(fz_context* ctx, void* state)
{
    const off_t at = ::ftello(static_cast<FILE*>(state));
    if (at < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot tell in the packed file");
    return static_cast<int64_t>(at);
}

// A stream stored without any filter is written compressed when that makes it smaller. False when it is to be copied as it is.
bool WriteCompressed(PackState& st, int num, const pdf_xref_entry* x)
{
    fz_context* ctx = st.ctx;
    pdf_obj* dict = x->obj;
    pdf_obj* filter = pdf_dict_get(ctx, dict, PDF_NAME(Filter));
    if ((filter && !(pdf_is_array(ctx, filter) && pdf_array_len(ctx, filter) == 0)) ||
        pdf_dict_get(ctx, dict, PDF_NAME(F)))
        return false;
    // Metadata in the clear stays as it is; encrypted, nothing but a reader can see it anyway.
    if (pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Type)), PDF_NAME(Metadata))) {
        pdf_obj* encrypt = pdf_dict_get(ctx, pdf_trailer(ctx, st.doc), PDF_NAME(Encrypt));
        pdf_obj* encryptsMetadata = pdf_dict_get(ctx, encrypt, PDF_NAME(EncryptMetadata));
        if (!st.doc->crypt || (pdf_is_bool(ctx, encryptsMetadata) && !pdf_to_bool(ctx, encryptsMetadata)))
            return false;
    }
    constexpr size_t kWorthIt = 64;
    fz_buffer* plain = pdf_load_stream_number(ctx, st.doc, num);
    fz_buffer* packed = nullptr;
    pdf_obj* copy = nullptr;
    int written = 0;
    fz_var(packed);
    fz_var(copy);
    fz_var(written);
    fz_try(ctx) {
        if (plain->len >= kWorthIt) {
            // The deflated size is only known once compressed: compare before sealing.
            size_t bound = fz_deflate_bound(ctx, plain->len);
            fz_buffer* trial = fz_new_buffer(ctx, bound);
            fz_try(ctx) {
                fz_deflate(ctx, trial->data, &bound, plain->data, plain->len, FZ_DEFLATE_DEFAULT);
                trial->len = bound;
            }
            fz_catch(ctx) {
                fz_drop_buffer(ctx, trial);
                fz_rethrow(ctx);
            }
            if (trial->len + 32 < plain->len) {
                if (st.doc->crypt) {
                    packed = fz_new_buffer(ctx, pdf_encrypted_len(ctx, st.doc->crypt, num, x->gen, trial->len));
                    fz_try(ctx) {
                        pdf_encrypt_data(ctx, st.doc->crypt, num, x->gen, AppendEncrypted, packed, trial->data, trial->len);
                    }
                    fz_always(ctx) { fz_drop_buffer(ctx, trial); }
                    fz_catch(ctx) { fz_rethrow(ctx); }
                } else {
                    packed = trial;
                }
                copy = pdf_copy_dict(ctx, dict);
                pdf_dict_put(ctx, copy, PDF_NAME(Filter), PDF_NAME(FlateDecode));
                pdf_dict_del(ctx, copy, PDF_NAME(DecodeParms));
                pdf_dict_put_int(ctx, copy, PDF_NAME(Length), static_cast<int64_t>(packed->len));
                const int64_t at = fz_tell_output(ctx, st.out);
                char head[48];
                std::snprintf(head, sizeof head, "%d %d obj\n", num, x->gen);
                fz_write_string(ctx, st.out, head);
                pdf_print_encrypted_obj(ctx, st.out, copy, 1, 0, st.doc->crypt, num, x->gen);
                fz_write_string(ctx, st.out, "\nstream\n");
                fz_write_data(ctx, st.out, packed->data, packed->len);
                fz_write_string(ctx, st.out, "\nendstream\nendobj\n");
                st.entries[static_cast<size_t>(num)] = Entry{1, at, x->gen};
                written = 1;
            } else {
                fz_drop_buffer(ctx, trial);
            }
        }
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, copy);
        fz_drop_buffer(ctx, packed);
        fz_drop_buffer(ctx, plain);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return written != 0;
}

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0;
}

bool EndsStreamAt(const PackState& st, int64_t at, int64_t end)
{
    static const char kEnd[] = "endstream";
    while (at < end && IsBlank(st.bytes[at]))
        ++at;
    return end - at >= 9 && std::memcmp(st.bytes + at, kEnd, 9) == 0;
}

// The encrypted form of no bytes. RC4 keeps the length, so it is empty; AES is an IV and one
// block of padding, which the library does not write for empty data. That block is the first
// block of sixteen padding bytes encrypted: data that decrypts to a whole block of padding.
fz_buffer* SealedEmpty(PackState& st, int num, int gen)
{
    fz_context* ctx = st.ctx;
    const size_t length = pdf_encrypted_len(ctx, st.doc->crypt, num, gen, 0);
    fz_buffer* sealed = fz_new_buffer(ctx, 64);
    if (length == 0)
        return sealed;
    constexpr size_t kBlock = 16;
    fz_try(ctx) {
        if (length != 2 * kBlock)
            fz_throw(ctx, FZ_ERROR_GENERIC, "an empty stream of an unknown cipher");
        unsigned char padding[kBlock];
        std::memset(padding, static_cast<int>(kBlock), kBlock);
        pdf_encrypt_data(ctx, st.doc->crypt, num, gen, AppendEncrypted, sealed, padding, kBlock);
        if (sealed->len != 3 * kBlock)
            fz_throw(ctx, FZ_ERROR_GENERIC, "an empty stream of an unknown cipher");
        sealed->len = length;
    }
    fz_catch(ctx) {
        fz_drop_buffer(ctx, sealed);
        fz_rethrow(ctx);
    }
    return sealed;
}

// The stream's data must be as long as its Length says. The library writes an empty stream of
// an encrypted file with the Length of its encrypted form but without its bytes: such a stream
// is written again with them (it decrypts to nothing, as meant). An empty stream keeps no
// filter: nothing has nothing to decode, and a filter over it only makes readers warn. False
// when the stream is whole and written as it is; a stream broken otherwise fails the packing.
bool RepairEmptyStream(PackState& st, const Source& s, const pdf_xref_entry* x)
{
    fz_context* ctx = st.ctx;
    const int64_t length = pdf_dict_get_int(ctx, x->obj, PDF_NAME(Length));
    if (x->stm_ofs <= s.ofs || x->stm_ofs > s.end)
        fz_throw(ctx, FZ_ERROR_GENERIC, "a stream without data");
    const bool filtered = pdf_dict_get(ctx, x->obj, PDF_NAME(Filter)) || pdf_dict_get(ctx, x->obj, PDF_NAME(DecodeParms));
    if (x->stm_ofs + length <= s.end && EndsStreamAt(st, x->stm_ofs + length, s.end)) {
        // Data held in another file is not this stream's to judge.
        if (length != 0 || !filtered || pdf_dict_get(ctx, x->obj, PDF_NAME(F)))
            return false;
    } else if (!st.doc->crypt || !EndsStreamAt(st, x->stm_ofs, s.end)) {
        fz_throw(ctx, FZ_ERROR_GENERIC, "a stream shorter than its length");
    }
    fz_buffer* sealed = SealedEmpty(st, s.num, x->gen);
    pdf_obj* copy = nullptr;
    fz_var(copy);
    fz_try(ctx) {
        copy = pdf_copy_dict(ctx, x->obj);
        pdf_dict_del(ctx, copy, PDF_NAME(Filter));
        pdf_dict_del(ctx, copy, PDF_NAME(DecodeParms));
        pdf_dict_put_int(ctx, copy, PDF_NAME(Length), static_cast<int64_t>(sealed->len));
        const int64_t at = fz_tell_output(ctx, st.out);
        char head[48];
        std::snprintf(head, sizeof head, "%d %d obj\n", s.num, x->gen);
        fz_write_string(ctx, st.out, head);
        pdf_print_encrypted_obj(ctx, st.out, copy, 1, 0, st.doc->crypt, s.num, x->gen);
        fz_write_string(ctx, st.out, "\nstream\n");
        fz_write_data(ctx, st.out, sealed->data, sealed->len);
        fz_write_string(ctx, st.out, "\nendstream\nendobj\n");
        st.entries[static_cast<size_t>(s.num)] = Entry{1, at, x->gen};
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, copy);
        fz_drop_buffer(ctx, sealed);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return true;
}

// The whole packing; every library error leaves through the caller's fz_try.
void Pack(PackState& st)
{
    fz_context* ctx = st.ctx;
    pdf_document* doc = st.doc;
    const int count = pdf_xref_len(ctx, doc);
    if (count <= 0 || doc->startxref <= 0 || static_cast<size_t>(doc->startxref) > st.size) {
        st.failure = "no cross-reference table";
        return;
    }
    st.entries.assign(static_cast<size_t>(count), Entry());
    st.entries[0] = Entry{0, 0, 65535};
    for (int num = 1; num < count; ++num) {
        const pdf_xref_entry* x = pdf_get_xref_entry_no_null(ctx, doc, num);
        if (x->type == 'n' && x->ofs > 0) {
            if (x->ofs >= doc->startxref) {
                st.failure = "an object beyond the table";
                return;
            }
            st.sources.push_back(Source{num, x->ofs, 0});
        } else if (x->type == 'f' || x->type == 0 || (x->type == 'n' && x->ofs == 0)) {
            st.entries[static_cast<size_t>(num)] = Entry{0, 0, x->gen};
        } else {
            st.failure = "an entry of another kind";
            return;
        }
    }
    // Each object's bytes run to the next object (or the table).
    std::vector<Source> byOffset = st.sources;
    std::sort(byOffset.begin(), byOffset.end(), [](const Source& a, const Source& b) { return a.ofs < b.ofs; });
    for (size_t i = 0; i < byOffset.size(); ++i) {
        const int64_t end = i + 1 < byOffset.size() ? byOffset[i + 1].ofs : doc->startxref;
        if (end <= byOffset[i].ofs) {
            st.failure = "two objects at one offset";
            return;
        }
        byOffset[i].end = end;
    }
    std::sort(byOffset.begin(), byOffset.end(), [](const Source& a, const Source& b) { return a.num < b.num; });
    st.sources.swap(byOffset);
    st.nextNumber = count;

    const int encryptNum = pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Encrypt)));
    const int version = std::max(pdf_version(ctx, doc), 15);
    char header[32];
    std::snprintf(header, sizeof header, "%%PDF-%d.%d\n%%\xC2\xB5\xC2\xB6\n\n", version / 10, version % 10);
    fz_write_string(ctx, st.out, header);
    for (const Source& s : st.sources) {
        pdf_cache_object(ctx, doc, s.num);
        const pdf_xref_entry* x = pdf_get_xref_entry_no_null(ctx, doc, s.num);
        if (IsIndexStream(ctx, doc, s.num)) {
            // An index of the old layout, which nothing refers to.
            st.entries[static_cast<size_t>(s.num)] = Entry{0, 0, 0};
            continue;
        }
        if (IsPackable(ctx, doc, s.num, x, encryptNum)) {
            AddToObjectStream(st, s.num, x->obj);
            continue;
        }
        if (pdf_obj_num_is_stream(ctx, doc, s.num) && (RepairEmptyStream(st, s, x) || WriteCompressed(st, s.num, x)))
            continue;
        // Streams and the rest as written, encryption included, with one line end after
        // each (the library's writer leaves a blank line).
        int64_t end = s.end;
        while (end > s.ofs && IsBlank(st.bytes[end - 1]))
            --end;
        const int64_t at = fz_tell_output(ctx, st.out);
        fz_write_data(ctx, st.out, st.bytes + s.ofs, static_cast<size_t>(end - s.ofs));
        fz_write_byte(ctx, st.out, '\n');
        st.entries[static_cast<size_t>(s.num)] = Entry{1, at, x->gen};
    }
    FlushObjectStream(st);
    WriteIndex(st);
    fz_close_output(ctx, st.out);
}

} // namespace

bool FzObjectStreamWriter::Write(const Input& input, FILE* file, std::string& why)
{
    why.clear();
    fz_context* ctx = input.ctx;
    if (!ctx || !input.bytes || input.size == 0 || !file) {
        why = "nothing to pack";
        return false;
    }
    PackState st;
    st.ctx = ctx;
    st.bytes = input.bytes;
    st.size = input.size;
    const char* password = input.password.c_str();
    fz_stream* stm = nullptr;
    int packed = 0;
    const char* opened = nullptr;
    fz_var(stm);
    fz_var(packed);
    fz_var(opened);
    fz_try(ctx) {
        stm = fz_open_memory(ctx, input.bytes, input.size);
        st.doc = pdf_open_document_with_stream(ctx, stm);
        if (st.doc->repair_attempted)
            opened = "the written file does not read back";
        else if (pdf_needs_password(ctx, st.doc) && !pdf_authenticate_password(ctx, st.doc, password))
            opened = "the written file does not open with a password known here";
        if (!opened) {
            st.out = fz_new_output(ctx, 0, file, FileWrite, nullptr, nullptr);
            st.out->tell = FileTell;
            Pack(st);
            packed = st.failure ? 0 : 1;
        }
    }
    fz_always(ctx) {
        fz_drop_output(ctx, st.bodyOut);
        fz_drop_buffer(ctx, st.body);
        fz_drop_output(ctx, st.out);
        pdf_drop_document(ctx, st.doc);
        fz_drop_stream(ctx, stm);
    }
    fz_catch(ctx) {
        packed = 0;
        why = fz_caught_message(ctx);
    }
    if (opened)
        why = opened;
    else if (st.failure)
        why = st.failure;
    if (!packed && why.empty())
        why = "unknown failure";
    return packed != 0;
}

} // namespace folvane
