/*
 * Decodes PDF streams under a size cap, or just measures them, and refuses those whose stated
 * length does not fit the file. Decode and DecodedLength share one read loop, which resolves the
 * stream's object number, runs CheckData on the raw bytes and only then opens the filters.
 * CheckData can also be called alone and decodes nothing. Library calls that may throw run inside
 * a guard, so their errors come back as a status.
 */
#include "fz/FzStreamReader.h"

#include <cstring>

#include "fz/FzGuard.h"
#include "fz/FzLibCast.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace folvane {

namespace {

// Bytes after the data that may stand before endstream: an end of line, and spaces some
// writers add.
constexpr int kTrailingSpace = 16;

// Gives the object number the library opens streams by, with 0 for whatever cannot be opened: an
// empty or direct object, an invalid document, or an indirect object that is no stream.
int StreamNumber(const FzObject& stream)
{
    if (stream.IsEmpty() || !stream.IsIndirect())
        return 0;
    const FzLibDoc lib = stream.GetDocument();
    const int num = stream.GetObjectNumber();
    if (!lib.IsValid() || num <= 0)
        return 0;
    const int isStream = FzGuarded<int>(lib.ctx, 0, [&] { return pdf_obj_num_is_stream(lib.ctx, lib.doc, num); });
    return isStream ? num : 0;
}

// Reads the stream through its filters in pieces; a piece past the cap stops it. With out null
// only the count is kept.
FzStreamReader::Status ReadDecoded(const FzObject& stream, size_t cap, size_t* length, fz_buffer* out)
{
    const int num = StreamNumber(stream);
    if (num == 0)
        return FzStreamReader::kNoStream;
    // Damage is reported before any decoding starts, so a caller gets kDamaged and not a shortened
    // result.
    const FzStreamReader::Status data = FzStreamReader::CheckData(stream);
    if (data != FzStreamReader::kOk)
        return data;
    const FzLibDoc lib = stream.GetDocument();
    fz_context* ctx = lib.ctx;
    pdf_document* doc = lib.doc;
    // 0 read whole, 1 past the cap, 2 failed
    const int result = FzGuarded<int>(ctx, 2, [&]() -> int {
        int outcome = 0;
        size_t total = 0;
        unsigned char piece[65536];
        fz_stream* stm = pdf_open_stream_number(ctx, doc, num);
        fz_var(outcome);
        fz_var(total);
        fz_try(ctx)
        {
            for (;;) {
                const size_t n = fz_read(ctx, stm, piece, sizeof piece);
                if (n == 0)
                    break;
                // The total never exceeds the cap, so the subtraction cannot wrap. With a cap of
                // 100000 and a first piece of 65536, 34464 bytes remain, and a second piece of
                // 40000 stops the loop uncounted. Data of exactly the cap passes, because the next
                // read returns 0 first.
                if (n > cap - total) {
                    outcome = 1;
                    break;
                }
                total += n;
                if (out)
                    fz_append_data(ctx, out, piece, n);
            }
        }
        fz_always(ctx) { fz_drop_stream(ctx, stm); }
        // Rethrowing leaves the length unwritten, which is why both callers start theirs at 0.
        fz_catch(ctx) { fz_rethrow(ctx); }
        *length = total;
        return outcome;
    });
    if (result == 1)
        return FzStreamReader::kTooLarge;
    return result == 0 ? FzStreamReader::kOk : FzStreamReader::kFailed;
}

} // namespace

FzStreamReader::Status FzStreamReader::CheckData(const FzObject& stream)
{
    const int num = StreamNumber(stream);
    if (num == 0)
        return kNoStream;
    const FzLibDoc lib = stream.GetDocument();
    fz_context* ctx = lib.ctx;
    pdf_document* doc = lib.doc;
    // 0 whole, 1 damaged, 2 failed
    const int result = FzGuarded<int>(ctx, 2, [&]() -> int {
        pdf_xref_entry* entry = pdf_cache_object(ctx, doc, num);
        // Written since opening: the bytes are in memory, as the engine made them.
        if (!entry || entry->stm_buf || !doc->file)
            return 0;
        const int64_t offset = entry->stm_ofs;
        pdf_obj* dict = entry->obj;
        if (offset <= 0 || !dict)
            return 1;
        // An indirect Length loads another object, which may move the entries: only the values
        // taken above are used after it.
        pdf_obj* lengthObject = pdf_dict_get(ctx, dict, PDF_NAME(Length));
        // A missing Length ends here too, since the lookup then gives null, which is no integer.
        if (!pdf_is_int(ctx, lengthObject))
            return 1;
        const int64_t declared = pdf_to_int64(ctx, lengthObject);
        if (declared < 0 || declared > doc->file_size || offset + declared > doc->file_size)
            return 1;
        const int64_t end = offset + declared;
        char after[kTrailingSpace + 10];
        fz_seek(ctx, doc->file, end, SEEK_SET);
        const size_t got = fz_read(ctx, doc->file, reinterpret_cast<unsigned char*>(after), sizeof after);
        size_t i = 0;
        while (i < got && i < static_cast<size_t>(kTrailingSpace) &&
               (after[i] == '\r' || after[i] == '\n' || after[i] == ' ' || after[i] == '\t' || after[i] == '\f' ||
                after[i] == '\0'))
            ++i;
        // For "\r\nendstream" i is 2, so at least 11 bytes must have been read before the compare.
        // The buffer's 26 bytes cover the longest case, 16 skipped plus 9 compared.
        return got >= i + 9 && std::memcmp(after + i, "endstream", 9) == 0 ? 0 : 1;
    });
    return result == 0 ? kOk : result == 1 ? kDamaged : kFailed;
}

FzStreamReader::Status FzStreamReader::DecodedLength(const FzObject& stream, size_t cap, size_t* length)
{
    size_t n = 0;
    const Status status = ReadDecoded(stream, cap, &n, nullptr);
    // A partial count from a stopped or failed read is not passed on.
    if (length)
        *length = status == kOk ? n : 0;
    return status;
}

// The caller's buffer is replaced only on kOk; every other status leaves it as it was.
FzStreamReader::Status FzStreamReader::Decode(const FzObject& stream, size_t cap, FzBuffer* out)
{
    if (!out)
        return kFailed;
    const FzLibDoc lib = stream.GetDocument();
    if (!lib.IsValid())
        return kNoStream;
    fz_buffer* buffer = FzGuarded<fz_buffer*>(lib.ctx, nullptr, [&] { return fz_new_buffer(lib.ctx, 1024); });
    if (!buffer)
        return kFailed;
    size_t n = 0;
    const Status status = ReadDecoded(stream, cap, &n, buffer);
    if (status == kOk)
        *out = FzBuffer(lib, FzLibCast(buffer), true);
    // Gives up the local reference whatever the status, so the FzBuffer assigned above has to hold
    // one of its own.
    FzGuardedDo(lib.ctx, [&] { fz_drop_buffer(lib.ctx, buffer); });
    return status;
}

} // namespace folvane
