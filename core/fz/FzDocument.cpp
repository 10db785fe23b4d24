#include "fz/FzDocument.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FtGsub.h"
#include "fz/FzCompat.h"
#include "fz/FzError.h"
#include "fz/FzGuard.h"
#include "fz/FzObjectStreamWriter.h"
#include "fz/FzStreamTrim.h"
#include "fz/FzReference.h"
#include "fz/FzSignature.h"
#include "types/PdfString.h"

namespace folvane {

struct FzDocument::SecureWriteOptions {
    pdf_write_options value;

    // All zero: a full save keeping the present encryption.
    SecureWriteOptions();
    // The given options; the library's defaults for null.
    explicit SecureWriteOptions(const SaveOptions* from);
    ~SecureWriteOptions();
    SecureWriteOptions(const SecureWriteOptions&) = delete;
    SecureWriteOptions& operator=(const SecureWriteOptions&) = delete;
};

struct FzDocument::SavedFile {
    FileStamp stamp;
    unsigned char digest[32] = {};
    SecureWriteOptions encryption;
};

namespace {

// ---------------------------------------------------------------------------------------------
// Files

std::string DirName(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path a save really writes: symbolic links are followed (also a dangling last one), so
// that the link stays and its target is replaced.
bool ResolveSaveTarget(const std::string& path, std::string& out)
{
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0) {
            out = p;
            return errno == ENOENT;
        }
        if (!S_ISLNK(st.st_mode)) {
            out = p;
            return true;
        }
        char link[PATH_MAX];
        ssize_t n = ::readlink(p.c_str(), link, sizeof link - 1);
        if (n <= 0)
            return false;
        std::string target(link, static_cast<size_t>(n));
        p = target[0] == '/' ? target : DirName(p) + "/" + target;
    }
    return false; // a loop of links
}

// The name of a save's temporary file beside the target, up to its random part: short enough
// for any name limit, whatever the target's name.
std::string TempNamePrefix(const std::string& target)
{
    return "." + BaseName(target).substr(0, 120) + ".";
}

constexpr size_t kTempRandomDigits = 16;
constexpr const char kTempSuffix[] = ".tmp";

// The library is loaded as the process starts: a temporary file last written a while before
// this was left by a save of an earlier process. File times come from the kernel's coarse
// clock, so one written just after the start can look older than it: keep a margin, which
// also spares a save another process is still writing.
constexpr time_t kStaleMarginSeconds = 60;
const struct timespec kProcessStart = [] {
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= kStaleMarginSeconds;
    return now;
}();

bool IsOwnTempName(const char* name, const std::string& prefix)
{
    const size_t length = std::strlen(name);
    if (length != prefix.size() + kTempRandomDigits + sizeof kTempSuffix - 1 ||
        std::strncmp(name, prefix.c_str(), prefix.size()) != 0 ||
        std::strcmp(name + prefix.size() + kTempRandomDigits, kTempSuffix) != 0)
        return false;
    for (size_t i = prefix.size(); i < prefix.size() + kTempRandomDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// A save killed between creating its temporary file and renaming it leaves that file for good:
// such leftovers of the target are removed. Only regular files of our own name pattern, owned
// by this user and last changed before this process started; links are never followed.
void RemoveStaleTemps(const std::string& target)
{
    const std::string prefix = TempNamePrefix(target);
    DIR* dir = ::opendir(DirName(target).c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsOwnTempName(entry->d_name, prefix))
            continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const bool older = st.st_mtim.tv_sec < kProcessStart.tv_sec ||
                           (st.st_mtim.tv_sec == kProcessStart.tv_sec && st.st_mtim.tv_nsec < kProcessStart.tv_nsec);
        if (older)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// A new empty file beside the target, created exclusively; the umask applies to its mode.
int CreateTempBeside(const std::string& target, std::string& tempPath)
{
    static std::random_device seed;
    std::mt19937_64 rng((static_cast<uint64_t>(seed()) << 32) ^ seed() ^ static_cast<uint64_t>(::getpid()));
    const std::string prefix = DirName(target) + "/" + TempNamePrefix(target);
    for (int attempt = 0; attempt < 64; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%016llx%s", static_cast<unsigned long long>(rng()), kTempSuffix);
        std::string candidate = prefix + suffix;
        int fd;
        do {
            fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            tempPath = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

void SyncDirectory(const std::string& dir)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The writer's output over the new file's own stream, so that the library never opens the
// file by name: in a folder others can write, a name can be made to point elsewhere.
void OutputWrite(fz_context* ctx, void* state, const void* data, size_t n)
{
    if (n != 0 && std::fwrite(data, 1, n, static_cast<FILE*>(state)) != n)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write the new file");
}

void OutputSeek(fz_context* ctx, void* state, int64_t offset, int whence)
{
    if (::fseeko(static_cast<FILE*>(state), static_cast<off_t>(offset), whence) != 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek in the new file");
}

int64_t OutputTell(fz_context* ctx, void* state)
{
    const off_t at = ::ftello(static_cast<FILE*>(state));
    if (at < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot tell in the new file");
    return static_cast<int64_t>(at);
}

// The library reads back what it wrote (an update first compares the bytes it appends to).
fz_stream* OutputAsStream(fz_context* ctx, void* state)
{
    FILE* file = static_cast<FILE*>(state);
    std::fflush(file);
    return fz_open_file_ptr_no_close(ctx, file);
}

void OutputTruncate(fz_context* ctx, void* state)
{
    FILE* file = static_cast<FILE*>(state);
    const off_t at = std::fflush(file) == 0 ? ::ftello(file) : -1;
    if (at < 0 || ::ftruncate(::fileno(file), at) != 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot truncate the new file");
}

// A read stream the document owns over a file it already has open (the file is closed when
// the stream is dropped).
struct ReadState {
    FILE* file;
    unsigned char buffer[8192];
};

int ReadNext(fz_context* ctx, fz_stream* stm, size_t)
{
    ReadState* state = static_cast<ReadState*>(stm->state);
    const size_t n = std::fread(state->buffer, 1, sizeof state->buffer, state->file);
    if (n < sizeof state->buffer && std::ferror(state->file))
        fz_throw(ctx, FZ_ERROR_GENERIC, "read error");
    stm->rp = state->buffer;
    stm->wp = state->buffer + n;
    stm->pos += static_cast<int64_t>(n);
    if (n == 0)
        return EOF;
    return *stm->rp++;
}

void ReadSeek(fz_context* ctx, fz_stream* stm, int64_t offset, int whence)
{
    ReadState* state = static_cast<ReadState*>(stm->state);
    if (::fseeko(state->file, static_cast<off_t>(offset), whence) != 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek");
    stm->pos = static_cast<int64_t>(::ftello(state->file));
    stm->rp = state->buffer;
    stm->wp = state->buffer;
}

void ReadDrop(fz_context* ctx, void* raw)
{
    ReadState* state = static_cast<ReadState*>(raw);
    std::fclose(state->file);
    fz_free(ctx, state);
}

// Takes the file: it is closed with the stream, or at once when no stream can be made.
fz_stream* StreamOverFile(fz_context* ctx, FILE* file)
{
    ReadState* state = FzGuarded<ReadState*>(ctx, nullptr, [&] { return fz_malloc_struct(ctx, ReadState); });
    if (!state) {
        std::fclose(file);
        return nullptr;
    }
    state->file = file;
    // The stream drops the state (closing the file) when it cannot be made.
    fz_stream* stm = FzGuarded<fz_stream*>(ctx, nullptr, [&] { return fz_new_stream(ctx, state, ReadNext, ReadDrop); });
    if (stm) {
        stm->seek = ReadSeek;
        std::rewind(file);
    }
    return stm;
}

// The writer keeps its own copies of the passwords on the stack; clear the stack it used.
__attribute__((noinline)) void ScrubStack()
{
    volatile unsigned char area[32768];
    explicit_bzero(const_cast<unsigned char*>(area), sizeof area);
}

// The trailer's entries before a save (a shallow copy), to be put back after it.
pdf_obj* SnapshotTrailer(fz_context* ctx, pdf_document* doc)
{
    return FzGuarded<pdf_obj*>(ctx, nullptr, [&]() -> pdf_obj* {
        pdf_obj* trailer = pdf_trailer(ctx, doc);
        return pdf_is_dict(ctx, trailer) ? pdf_copy_dict(ctx, trailer) : nullptr;
    });
}

// Undoes what the writer did to the trailer (Encrypt of another encryption, the Size and Prev of
// an update). The library is told a save is running while it happens: a cross-reference
// stream's trailer is an object of the file, and an edit of it would open a new update section
// holding a copy of the writer's entries, which every later save would then write.
void RestoreTrailer(fz_context* ctx, pdf_document* doc, pdf_obj* snapshot)
{
    if (!snapshot)
        return;
    const int saving = doc->save_in_progress;
    doc->save_in_progress = 1;
    FzGuardedDo(ctx, [&] {
        pdf_obj* trailer = pdf_trailer(ctx, doc);
        if (!pdf_is_dict(ctx, trailer))
            return;
        for (int i = pdf_dict_len(ctx, trailer) - 1; i >= 0; --i) {
            pdf_obj* key = pdf_dict_get_key(ctx, trailer, i);
            if (!pdf_dict_get(ctx, snapshot, key))
                pdf_dict_del(ctx, trailer, key);
        }
        const int n = pdf_dict_len(ctx, snapshot);
        for (int i = 0; i < n; ++i) {
            pdf_obj* key = pdf_dict_get_key(ctx, snapshot, i);
            pdf_obj* value = pdf_dict_get_val(ctx, snapshot, i);
            if (pdf_dict_get(ctx, trailer, key) != value)
                pdf_dict_put(ctx, trailer, key, value);
        }
    });
    doc->save_in_progress = saving;
    FzGuardedDo(ctx, [&] { pdf_drop_obj(ctx, snapshot); });
}

// Writes the document into the new file: for an update, first the bytes the document reads,
// then the update. Kept apart so that the library's longjmp meets no live locals.
bool WriteDocumentTo(fz_context* ctx, pdf_document* doc, FILE* file, const pdf_write_options& opts,
                     bool incremental)
{
    fz_output* out = nullptr;
    int written = 0;
    fz_var(out);
    fz_var(written);
    fz_try(ctx) {
        if (incremental) {
            unsigned char chunk[65536];
            fz_seek(ctx, doc->file, 0, SEEK_SET);
            for (;;) {
                size_t n = fz_read(ctx, doc->file, chunk, sizeof chunk);
                if (n == 0)
                    break;
                OutputWrite(ctx, file, chunk, n);
            }
        }
        out = fz_new_output(ctx, 0, file, OutputWrite, nullptr, nullptr);
        out->seek = OutputSeek;
        out->tell = OutputTell;
        out->as_stream = OutputAsStream;
        out->truncate = OutputTruncate;
        pdf_write_document(ctx, doc, out, &opts);
        fz_close_output(ctx, out);
        written = 1;
    }
    fz_always(ctx) {
        fz_drop_output(ctx, out);
    }
    fz_catch(ctx) { written = 0; }
    ScrubStack();
    return written != 0 && std::fflush(file) == 0;
}

// Writes the whole document into memory, for packing; null when the writer fails.
fz_buffer* WriteDocumentToBuffer(fz_context* ctx, pdf_document* doc, const pdf_write_options& opts)
{
    fz_buffer* buffer = nullptr;
    fz_output* out = nullptr;
    int written = 0;
    fz_var(buffer);
    fz_var(out);
    fz_var(written);
    fz_try(ctx) {
        buffer = fz_new_buffer(ctx, 1 << 20);
        out = fz_new_output_with_buffer(ctx, buffer);
        pdf_write_document(ctx, doc, out, &opts);
        fz_close_output(ctx, out);
        written = 1;
    }
    fz_always(ctx) {
        fz_drop_output(ctx, out);
    }
    fz_catch(ctx) { written = 0; }
    ScrubStack();
    if (!written) {
        fz_drop_buffer(ctx, buffer);
        return nullptr;
    }
    return buffer;
}

// Copies the first `size` bytes of one file to the start of another inside the kernel (sharing
// the blocks where the file system can). False when the copy is not whole.
bool CopyFilePrefix(int from, int to, int64_t size)
{
    off_t in = 0;
    off_t out = 0;
    while (in < size) {
        const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(size - in), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0)
            continue;
        if (n == 0)
            return false; // the source is shorter than it was
        if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)
            return false;
        // No kernel copy between these files: plain reads and writes.
        std::vector<unsigned char> chunk(1 << 20);
        while (in < size) {
            const size_t want = static_cast<size_t>(std::min<int64_t>(size - in, static_cast<int64_t>(chunk.size())));
            const ssize_t r = ::pread(from, chunk.data(), want, in);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            size_t done = 0;
            while (done < static_cast<size_t>(r)) {
                const ssize_t w = ::pwrite(to, chunk.data() + done, static_cast<size_t>(r) - done, out);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return false;
                done += static_cast<size_t>(w);
                out += w;
            }
            in += r;
        }
    }
    return true;
}

// An update written after the document's bytes, which the file already holds (copied by the
// kernel). The library first checks that its output starts with the bytes it read, reading
// both in full: it is shown two empty streams instead, which agree at once, and then seeks to
// the end of the copy. The document's own stream is back before anything is written; a write or
// seek into the copied bytes stops the save.
struct UpdateOutput {
    FILE* file = nullptr;
    pdf_document* doc = nullptr;
    fz_stream* ownFile = nullptr; // the document's stream while the library checks
    fz_stream* standIn = nullptr; // what it reads as its bytes meanwhile
    int64_t base = 0;
    int streams = 0;
};

void PutBackOwnFile(fz_context* ctx, UpdateOutput* state)
{
    if (!state->ownFile)
        return;
    state->doc->file = state->ownFile;
    state->ownFile = nullptr;
    fz_stream* standIn = state->standIn;
    state->standIn = nullptr;
    fz_drop_stream(ctx, standIn);
}

int EmptyNext(fz_context*, fz_stream*, size_t)
{
    return EOF;
}

void EmptySeek(fz_context*, fz_stream* stm, int64_t, int)
{
    stm->rp = stm->wp;
}

// Dropped by the library once its check is over: the document reads its own bytes again.
void CheckStreamDrop(fz_context* ctx, void* raw)
{
    PutBackOwnFile(ctx, static_cast<UpdateOutput*>(raw));
}

void UpdateWrite(fz_context* ctx, void* raw, const void* data, size_t n)
{
    UpdateOutput* state = static_cast<UpdateOutput*>(raw);
    if (state->ownFile)
        fz_throw(ctx, FZ_ERROR_GENERIC, "update written before the check of the copied bytes");
    OutputWrite(ctx, state->file, data, n);
}

void UpdateSeek(fz_context* ctx, void* raw, int64_t offset, int whence)
{
    UpdateOutput* state = static_cast<UpdateOutput*>(raw);
    FILE* file = state->file;
    const off_t at = whence == SEEK_SET ? static_cast<off_t>(offset)
                     : whence == SEEK_CUR ? ::ftello(file) + static_cast<off_t>(offset)
                                          : -1;
    if (whence != SEEK_END && at < state->base)
        fz_throw(ctx, FZ_ERROR_GENERIC, "update would overwrite the copied bytes");
    OutputSeek(ctx, file, offset, whence);
}

int64_t UpdateTell(fz_context* ctx, void* raw)
{
    return OutputTell(ctx, static_cast<UpdateOutput*>(raw)->file);
}

void UpdateTruncate(fz_context* ctx, void* raw)
{
    UpdateOutput* state = static_cast<UpdateOutput*>(raw);
    FILE* file = state->file;
    const off_t at = std::fflush(file) == 0 ? ::ftello(file) : -1;
    if (at < state->base)
        fz_throw(ctx, FZ_ERROR_GENERIC, "update would cut the copied bytes");
    OutputTruncate(ctx, file);
}

// The first stream asked for is the check's; later ones (a signature's digest) read the file.
fz_stream* UpdateAsStream(fz_context* ctx, void* raw)
{
    UpdateOutput* state = static_cast<UpdateOutput*>(raw);
    if (state->streams++ == 0 && state->ownFile) {
        fz_stream* check = fz_new_stream(ctx, state, EmptyNext, CheckStreamDrop);
        check->seek = EmptySeek;
        return check;
    }
    return OutputAsStream(ctx, state->file);
}

// Appends the update to a file that holds the document's bytes already. Kept apart so that the
// library's longjmp meets no live locals.
bool WriteUpdateAfterCopy(fz_context* ctx, pdf_document* doc, FILE* file, const pdf_write_options& opts,
                          UpdateOutput* state)
{
    fz_output* out = nullptr;
    int written = 0;
    fz_var(out);
    fz_var(written);
    fz_try(ctx) {
        state->standIn = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(""), 0);
        state->ownFile = doc->file;
        doc->file = state->standIn;
        out = fz_new_output(ctx, 0, state, UpdateWrite, nullptr, nullptr);
        out->seek = UpdateSeek;
        out->tell = UpdateTell;
        out->as_stream = UpdateAsStream;
        out->truncate = UpdateTruncate;
        pdf_write_document(ctx, doc, out, &opts);
        fz_close_output(ctx, out);
        written = 1;
    }
    fz_always(ctx) {
        fz_drop_output(ctx, out);
        // Also when the library never got to its check.
        PutBackOwnFile(ctx, state);
    }
    fz_catch(ctx) { written = 0; }
    ScrubStack();
    return written != 0 && std::fflush(file) == 0;
}

// ---------------------------------------------------------------------------------------------
// Objects

// pdf_objcmp: 0 equal; strings ordered by bytes; different kinds never compare less.
int Compare(const FzObject& a, const FzObject& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return 1;
    fz_context* ctx = a.GetContext();
    pdf_obj* x = a.GetObject();
    pdf_obj* y = b.GetObject();
    return FzGuarded<int>(ctx, 1, [&] { return pdf_objcmp(ctx, x, y); });
}

// Identity of a node for loop checks: the resolved object.
const void* Identity(const FzObject& node)
{
    if (node.IsEmpty())
        return nullptr;
    fz_context* ctx = node.GetContext();
    pdf_obj* obj = node.GetObject();
    return FzGuarded<pdf_obj*>(ctx, nullptr, [&] { return pdf_resolve_indirect(ctx, obj); });
}

std::string TextOf(const FzObject& value)
{
    if (value.IsName())
        return value.ToName();
    if (value.IsString())
        return value.ToPdfString().ToUtf8();
    return std::string();
}

std::string StringText(const FzObject& dict, const char* key)
{
    FzObject v = dict.DictGet(key);
    return v.IsString() ? v.ToPdfString().ToUtf8() : std::string();
}

bool BoolValue(const FzObject& dict, const char* key)
{
    FzObject v = dict.DictGet(key);
    return v.IsBool() && v.ToBool();
}

// What an open that failed leaves for the caller: the library's message when it gave one, the
// system's errno when the file could not be read at all.
void HandOverOpenFailure(const FzStatusRecorder& recorder, PdfDocStatus* status, int error)
{
    if (!status)
        return;
    *status = recorder.Get();
    if (!status->Failed())
        status->Fail(PdfDocStatus::Kind::Damaged, "open", 0, "not a PDF document");
    else if (status->message.rfind("cannot open ", 0) == 0 && error != 0)
        status->Fail(PdfDocStatus::Kind::Io, "open", error);
    else
        status->Fail(status->kind, "open", status->error);
}

bool IsPdfWhite(unsigned char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool IsPdfDelimiter(unsigned char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

enum class Header { Names, Other, Unsure };

// "num gen obj" read from the bytes in hand, as the lexer reads them in the plain form writers
// use; Unsure for anything else (a sign, a comment, a header cut by the end of the bytes), which
// the lexer then decides.
Header PlainHeader(const unsigned char* p, const unsigned char* end, int number)
{
    long long values[2] = {0, 0};
    for (long long& value : values) {
        const unsigned char* digits = p;
        while (p < end && *p >= '0' && *p <= '9' && p - digits < 10)
            value = value * 10 + (*p++ - '0');
        if (p == digits || p == end || !IsPdfWhite(*p))
            return Header::Unsure;
        while (p < end && IsPdfWhite(*p))
            ++p;
    }
    if (values[0] != number)
        return Header::Other;
    if (end - p < 4 || p[0] != 'o' || p[1] != 'b' || p[2] != 'j')
        return Header::Unsure;
    return IsPdfWhite(p[3]) || IsPdfDelimiter(p[3]) ? Header::Names : Header::Unsure;
}

// Whether the bytes at the offset read "num gen obj"; the library raises when they cannot be
// read.
bool HeaderNamesUnguarded(fz_context* ctx, fz_stream* file, pdf_lexbuf& buf, int64_t offset, int number)
{
    // Forward within the bytes at hand; a seek reads anew.
    const int64_t at = fz_tell(ctx, file);
    if (offset >= at && offset - at <= file->wp - file->rp)
        fz_skip(ctx, file, static_cast<size_t>(offset - at));
    else
        fz_seek(ctx, file, offset, SEEK_SET);
    fz_available(ctx, file, 64);
    const Header plain = PlainHeader(file->rp, file->wp, number);
    if (plain != Header::Unsure)
        return plain == Header::Names;
    if (pdf_lex(ctx, file, &buf) != PDF_TOK_INT || buf.i != number)
        return false;
    if (pdf_lex(ctx, file, &buf) != PDF_TOK_INT)
        return false;
    return pdf_lex(ctx, file, &buf) == PDF_TOK_OBJ;
}

// The in-use entries of the table, offset and number, or the number of the first whose offset
// is outside the file. One library frame for the whole table: the list is reserved before it,
// so that nothing allocates inside it. False when the library raised.
bool ListEntries(fz_context* ctx, pdf_document* doc, int length, std::vector<std::pair<int64_t, int>>& entries,
                 int& outside)
{
    entries.clear();
    entries.reserve(static_cast<size_t>(std::max(length, 0)));
    outside = 0;
    return FzGuardedDo(ctx, [&] {
        for (int number = 1; number < length; ++number) {
            const pdf_xref_entry* entry = pdf_get_xref_entry(ctx, doc, number);
            if (!entry || entry->type != 'n' || entry->obj)
                continue;
            if (entry->ofs <= 0 || entry->ofs >= doc->file_size) {
                outside = number;
                return;
            }
            entries.emplace_back(entry->ofs, number);
        }
    });
}

// The headers of the entries (in file order) read from the file at `path` in large blocks, as
// long as it is a regular file of the document's size: the index of the first entry whose
// header names another object, with those the plain reading cannot decide marked in
// `unsure`; -1 when the file cannot be read so (the stream is read instead).
long FirstOtherHeaderInFile(const std::string& path, int64_t size,
                            const std::vector<std::pair<int64_t, int>>& entries, std::vector<size_t>& unsure)
{
    if (path.empty())
        return -1;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != size) {
        ::close(fd);
        return -1;
    }
    constexpr size_t kBlock = 1 << 20;
    constexpr int64_t kHeader = 64;
    std::vector<unsigned char> block(kBlock);
    int64_t start = 0, end = 0; // the bytes in `block`
    long first = static_cast<long>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const int64_t offset = entries[i].first;
        if (offset < start || offset + kHeader > end) {
            ssize_t n;
            do {
                n = ::pread(fd, block.data(), kBlock, static_cast<off_t>(offset));
            } while (n < 0 && errno == EINTR);
            if (n <= 0) {
                first = -1;
                break;
            }
            start = offset;
            end = offset + n;
        }
        const unsigned char* at = block.data() + (offset - start);
        const Header plain = PlainHeader(at, block.data() + (end - start), entries[i].second);
        if (plain == Header::Other) {
            first = static_cast<long>(i);
            break;
        }
        if (plain == Header::Unsure)
            unsure.push_back(i);
    }
    ::close(fd);
    return first;
}

// The number of the first in-use entry (in file order) whose offset does not lead to its
// object; 0 when every one does.
int FirstLyingEntry(fz_context* ctx, pdf_document* doc, const std::string& path)
{
    if (!doc->file)
        return 0;
    const int length = FzGuarded<int>(ctx, 0, [&] { return pdf_xref_len(ctx, doc); });
    std::vector<std::pair<int64_t, int>> entries;
    int outside = 0;
    if (!ListEntries(ctx, doc, length, entries, outside)) {
        // Entry by entry, as far as the table reads.
        entries.clear();
        for (int number = 1; number < length; ++number) {
            const pdf_xref_entry* entry =
                FzGuarded<pdf_xref_entry*>(ctx, nullptr, [&] { return pdf_get_xref_entry(ctx, doc, number); });
            if (!entry || entry->type != 'n' || entry->obj)
                continue;
            if (entry->ofs <= 0 || entry->ofs >= doc->file_size)
                return number;
            entries.emplace_back(entry->ofs, number);
        }
    } else if (outside > 0) {
        return outside;
    }
    // In file order: one pass over the file, not a seek per object. Writers mostly number
    // objects in file order already.
    if (!std::is_sorted(entries.begin(), entries.end()))
        std::sort(entries.begin(), entries.end());
    std::vector<size_t> unsure;
    const long other = FirstOtherHeaderInFile(path, doc->file_size, entries, unsure);
    if (other >= 0) {
        // What the plain reading left open the library's lexer decides, in the same order.
        std::vector<std::pair<int64_t, int>> left;
        for (const size_t i : unsure)
            left.push_back(entries[i]);
        if (static_cast<size_t>(other) < entries.size())
            left.push_back(entries[static_cast<size_t>(other)]);
        entries.swap(left);
    }
    pdf_lexbuf buf;
    pdf_lexbuf_init(ctx, &buf, PDF_LEXBUF_SMALL);
    // One frame for the pass; should the library raise, the entries are read again each in a
    // frame of its own, and the one that raises is the lying one.
    size_t first = entries.size();
    const bool read = FzGuardedDo(ctx, [&] {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!HeaderNamesUnguarded(ctx, doc->file, buf, entries[i].first, entries[i].second)) {
                first = i;
                return;
            }
        }
    });
    if (!read) {
        first = entries.size();
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& entry = entries[i];
            if (!FzGuarded<bool>(ctx, false, [&] {
                    return HeaderNamesUnguarded(ctx, doc->file, buf, entry.first, entry.second);
                })) {
                first = i;
                break;
            }
        }
    }
    pdf_lexbuf_fin(ctx, &buf);
    return first < entries.size() ? entries[first].second : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening and closing

void FzDocument::SettleRepairAtOpening()
{
    fz_context* ctx = m_lib.ctx;
    pdf_document* doc = m_lib.doc;
    if (!doc->repair_attempted) {
        // Loading the object the table misplaces makes the library rebuild the table, now
        // that there is nothing of this session to lose.
        const int lying = FirstLyingEntry(ctx, doc, m_path);
        if (lying > 0)
            FzGuardedDo(ctx, [&] { pdf_drop_obj(ctx, pdf_load_object(ctx, doc, lying)); });
    }
    // A trailer without a catalog: the file's own catalog is found by the scan of a repair.
    // The entry is not followed: an encrypted file reads its objects only once authenticated.
    const bool namesCatalog = FzGuarded<int>(ctx, 0, [&] {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
        return pdf_is_indirect(ctx, root) || pdf_is_dict(ctx, root);
    }) != 0;
    if (!doc->repair_attempted && !namesCatalog) {
        FzGuardedDo(ctx, [&] {
            // The index of sections is rebuilt by the repair, as when the library repairs at
            // opening.
            if (doc->xref_index)
                std::memset(doc->xref_index, 0, sizeof(int) * static_cast<size_t>(doc->max_xref_len));
            pdf_repair_xref(ctx, doc);
            pdf_repair_obj_stms(ctx, doc);
            pdf_repair_trailer(ctx, doc);
        });
    }
    m_repairedAtOpening = doc->repair_attempted != 0;
    // An object found broken later is an error where it is read: never a rebuild of the table.
    doc->repair_attempted = 1;
    m_status->ClearFailure();
}

FzDocument* FzDocument::OpenFile(const std::string& path, PdfDocStatus* status)
{
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx) {
        if (status)
            status->Fail(PdfDocStatus::Kind::Memory, "open");
        return nullptr;
    }
    // The failures of opening are recorded from the start.
    auto recorder = std::make_unique<FzStatusRecorder>(ctx);
    const char* name = path.c_str();
    pdf_document* doc = nullptr;
    fz_stream* stm = nullptr;
    fz_var(doc);
    fz_var(stm);
    fz_try(ctx) {
        stm = fz_open_file(ctx, name);
        doc = pdf_open_document_with_stream(ctx, stm);
    }
    fz_always(ctx) { fz_drop_stream(ctx, stm); }
    fz_catch(ctx) { doc = nullptr; }
    if (!doc) {
        HandOverOpenFailure(*recorder, status, errno);
        recorder.reset();
        fz_drop_context(ctx);
        return nullptr;
    }
    recorder->ClearFailure();
    FzDocument* document = new FzDocument(FzLibDoc(ctx, doc), true, path, std::move(recorder));
    document->SettleRepairAtOpening();
    std::string target;
    if (ResolveSaveTarget(path, target))
        RemoveStaleTemps(target);
    // Which file that is, for the saves that append to it. Should the file be replaced in
    // between, an update still copies the bytes the document reads: only its reopening is
    // decided by this.
    document->m_readStamp = StampOfPath(path);
    return document;
}

FzDocument* FzDocument::OpenMemory(const void* bytes, size_t length, PdfDocStatus* status)
{
    if (!bytes || length == 0) {
        if (status)
            status->Fail(PdfDocStatus::Kind::Damaged, "open", 0, "no bytes");
        return nullptr;
    }
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx) {
        if (status)
            status->Fail(PdfDocStatus::Kind::Memory, "open");
        return nullptr;
    }
    auto recorder = std::make_unique<FzStatusRecorder>(ctx);
    pdf_document* doc = nullptr;
    fz_stream* stm = nullptr;
    fz_var(doc);
    fz_var(stm);
    fz_try(ctx) {
        stm = fz_open_memory(ctx, static_cast<const unsigned char*>(bytes), length);
        doc = pdf_open_document_with_stream(ctx, stm);
    }
    fz_always(ctx) { fz_drop_stream(ctx, stm); }
    fz_catch(ctx) { doc = nullptr; }
    if (!doc) {
        HandOverOpenFailure(*recorder, status, 0);
        recorder.reset();
        fz_drop_context(ctx);
        return nullptr;
    }
    recorder->ClearFailure();
    FzDocument* document = new FzDocument(FzLibDoc(ctx, doc), true, std::string(), std::move(recorder));
    document->SettleRepairAtOpening();
    return document;
}

FzDocument* FzDocument::NewDocument(int pageCount, const PdfRect& mediaBox)
{
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx)
        return nullptr;
    pdf_document* doc = FzGuarded<pdf_document*>(ctx, nullptr, [&] { return pdf_create_document(ctx); });
    if (!doc) {
        fz_drop_context(ctx);
        return nullptr;
    }
    std::unique_ptr<FzDocument> document(new FzDocument(FzLibDoc(ctx, doc), true, std::string()));
    document->RebuildPageList(); // an empty tree and an empty list
    // Every page or none: a document with fewer pages than asked for is a failure.
    for (int i = 0; i < pageCount; ++i) {
        FzObject page = document->CreatePageObject(mediaBox);
        if (!page.IsIndirect() || !document->InsertPageObjectAt(i, page))
            return nullptr;
    }
    if (document->GetPageCount() != (pageCount > 0 ? pageCount : 0))
        return nullptr;
    return document.release();
}

FzDocument::FzDocument(FzLibDoc document, bool owned, const std::string& path,
                       std::unique_ptr<FzStatusRecorder> recorder)
    : m_lib(document), m_owned(owned), m_path(path), m_status(std::move(recorder))
{
    // A context that is not the document's keeps its own outputs.
    if (!m_status)
        m_status = std::make_unique<FzStatusRecorder>(owned ? document.ctx : nullptr);
}

PdfDocStatus FzDocument::GetStatus() const
{
    return m_status->Get();
}

FzDocument::~FzDocument()
{
    Close();
}

void FzDocument::Close()
{
    // Records hold library objects: they go before the document and its context.
    m_pages.clear();
    PageListChanged();
    m_retired.clear();
    m_nodes.clear();
    m_slots.clear();
    // A walk of a long page tree not finished yet holds library objects too.
    m_pending.reset();
    m_pendingNumbers.clear();
    if (m_owned && m_lib.doc) {
        fz_context* ctx = m_lib.ctx;
        pdf_document* doc = m_lib.doc;
        // The vertical-form cache keeps references on this context's fonts.
        ft2gsub_clear_cache(ctx);
        FzGuardedDo(ctx, [&] { pdf_drop_document(ctx, doc); });
        m_status->Detach();
        fz_drop_context(ctx);
    }
    m_lib = FzLibDoc();
    m_path.clear();
    m_pageCount = 0;
    m_readStamp = FileStamp();
    m_savedFiles.clear();
    explicit_bzero(&m_password[0], m_password.size());
    m_password.clear();
    m_sharedKids = false;
    m_walked = false;
}

// ---------------------------------------------------------------------------------------------
// Catalog, trailer and security

FzObject FzDocument::GetTrailer() const
{
    if (!m_lib.IsValid())
        return FzObject();
    fz_context* ctx = m_lib.ctx;
    pdf_document* doc = m_lib.doc;
    pdf_obj* trailer = FzGuarded<pdf_obj*>(ctx, nullptr, [&] { return pdf_keep_obj(ctx, pdf_trailer(ctx, doc)); });
    return trailer ? FzObject(m_lib, trailer, false) : FzObject::DocumentOnly(m_lib);
}

FzObject FzDocument::GetCatalog() const
{
    return GetTrailer().DictGet("Root");
}

bool FzDocument::NeedsPassword() const
{
    if (!m_lib.IsValid())
        return false;
    fz_context* ctx = m_lib.ctx;
    pdf_document* doc = m_lib.doc;
    return FzGuarded<int>(ctx, 0, [&] { return pdf_needs_password(ctx, doc); }) != 0;
}

int FzDocument::AuthenticatePassword(const std::string& password)
{
    if (!m_lib.IsValid())
        return 0;
    fz_context* ctx = m_lib.ctx;
    pdf_document* doc = m_lib.doc;
    const char* pw = password.c_str();
    const int granted = FzGuarded<int>(ctx, 0, [&] { return pdf_authenticate_password(ctx, doc, pw); });
    if (!granted) {
        m_status->Fail(PdfDocStatus::Kind::Password, "authenticate", 0, "the password is not the document's");
    } else if (doc->crypt) {
        explicit_bzero(&m_password[0], m_password.size());
        m_password = password;
    }
    return granted;
}

bool FzDocument::HasPermission(int mask) const
{
    if (!m_lib.IsValid())
        return false;
    if (!m_lib.doc->crypt)
        return true;
    fz_context* ctx = m_lib.ctx;
    pdf_crypt* crypt = m_lib.doc->crypt;
    return (FzGuarded<int>(ctx, 0, [&] { return pdf_crypt_permissions(ctx, crypt); }) & mask) != 0;
}

int FzDocument::GetPermissions() const
{
    if (!m_lib.IsValid() || !m_lib.doc->crypt)
        return -4;
    fz_context* ctx = m_lib.ctx;
    pdf_crypt* crypt = m_lib.doc->crypt;
    return FzGuarded<int>(ctx, 0, [&] { return pdf_crypt_permissions(ctx, crypt); });
}

const unsigned char* FzDocument::GetCryptKey() const
{
    if (!m_lib.IsValid() || !m_lib.doc->crypt)
        return nullptr;
    fz_context* ctx = m_lib.ctx;
    pdf_crypt* crypt = m_lib.doc->crypt;
    return FzGuarded<unsigned char*>(ctx, nullptr, [&] { return pdf_crypt_key(ctx, crypt); });
}

// ---------------------------------------------------------------------------------------------
// Pages

int FzDocument::GetPageCount()
{
    if (m_pageCount != 0 || !m_lib.IsValid())
        return m_pageCount;
    FzObject count = GetCatalog().DictGet("Pages").DictGet("Count");
    m_pageCount = count.IsInt() ? count.ToInt() : 0;
    return m_pageCount;
}

FzPage* FzDocument::GetPage(int index) const
{
    if (index < 0)
        return nullptr;
    ListThrough(static_cast<size_t>(index));
    if (static_cast<size_t>(index) >= m_pages.size())
        return nullptr;
    return m_pages[static_cast<size_t>(index)].get();
}

FzObject FzDocument::GetPageDict(int index) const
{
    FzPage* page = GetPage(index);
    return page ? page->GetPageDict() : FzObject();
}

uint64_t FzDocument::GetPageRef(int index) const
{
    FzPage* page = GetPage(index);
    if (!page)
        return 0;
    const FzObject& dict = page->GetPageDict();
    const uint64_t num = static_cast<uint32_t>(dict.GetObjectNumber());
    const uint64_t gen = static_cast<uint32_t>(dict.GetGeneration());
    return num | (gen << 32);
}

int FzDocument::LookupPageIndex(int objectNumber) const
{
    if (m_indexStale || m_indexedPages > m_pages.size()) {
        m_indexByNumber.clear();
        m_indexedPages = 0;
        m_indexStale = false;
    }
    // Pages the lazy walk appended since are taken in as they stand; the first entry wins.
    for (; m_indexedPages < m_pages.size(); ++m_indexedPages, ++m_indexVisits)
        m_indexByNumber.emplace(m_pages[m_indexedPages]->GetObjectNumber(), static_cast<int>(m_indexedPages));
    const auto found = m_indexByNumber.find(objectNumber);
    return found == m_indexByNumber.end() ? -1 : found->second;
}

int FzDocument::FindPageIndex(int objectNumber) const
{
    if (objectNumber <= 0)
        return -1;
    const int index = LookupPageIndex(objectNumber);
    if (index >= 0 || !m_pending)
        return index;
    ListThrough(SIZE_MAX);
    return LookupPageIndex(objectNumber);
}

bool FzDocument::WalkTree(TreeWalk& walk, size_t pageLimit) const
{
    if (!walk.started) {
        walk.started = true;
        FzObject root = GetCatalog().DictGet("Pages");
        if (!root.IsDict())
            return true;
        walk.nodes.push_back(TreeNode{root, -1, 0});
        // Object numbers of the nodes walked: a node is walked once, however often it is
        // named, and a Kids entry back to the root or an ancestor ends there.
        if (root.IsIndirect())
            walk.visited.insert(root.GetObjectNumber());
        FzObject rootKids = root.DictGet("Kids");
        if (rootKids.IsArray()) {
            walk.kidsSeen.insert(Identity(rootKids));
            walk.stack.push_back(TreeLevel{0, rootKids, 0, rootKids.ArrayLength(), 0});
        }
    }
    // A node's Count and Type, against the pages found under it.
    auto checkNode = [&walk](const FzObject& node, size_t pages) {
        FzObject count = node.DictGet("Count");
        if (!count.IsInt() || count.ToInt() < 0 || static_cast<size_t>(count.ToInt()) != pages
            || node.DictGet("Type").ToName() != "Pages")
            walk.miscounted = true;
    };
    // Depth first without recursion: a hostile tree cannot exhaust the stack.
    while (!walk.stack.empty() && walk.pages.size() < pageLimit) {
        TreeLevel& level = walk.stack.back();
        if (level.next >= level.length) {
            checkNode(walk.nodes[static_cast<size_t>(level.node)].node, walk.pages.size() - level.firstPage);
            walk.stack.pop_back();
            continue;
        }
        const int parent = level.node;
        const int at = level.next++;
        FzObject entry = level.kids.ArrayGet(at);
        if (entry.IsEmpty())
            continue;
        const bool indirect = entry.IsIndirect();
        const int number = entry.GetObjectNumber();
        if (indirect && walk.visited.count(number)) {
            walk.skipped.push_back(PageSlot{parent, at});
            continue;
        }
        const std::string type = entry.DictGet("Type").ToName();
        FzObject childKids = entry.DictGet("Kids");
        // A node is a Pages dictionary, or anything but a Page that has Kids.
        const bool node = type == "Pages" || (type != "Page" && childKids.IsArray());
        if (!node) {
            walk.pages.push_back(entry);
            walk.slots.push_back(PageSlot{parent, at});
            continue;
        }
        if (indirect)
            walk.visited.insert(number);
        const int index = static_cast<int>(walk.nodes.size());
        walk.nodes.push_back(TreeNode{entry, parent, 0});
        // Whatever its Count says, a node's pages are listed.
        if (childKids.IsArray()) {
            if (!walk.kidsSeen.insert(Identity(childKids)).second)
                walk.sharedKids = true;
            walk.stack.push_back(TreeLevel{index, childKids, 0, childKids.ArrayLength(), walk.pages.size()});
        } else {
            checkNode(entry, 0);
        }
    }
    return walk.stack.empty();
}

void FzDocument::OpenPageList()
{
    if (!m_lib.IsValid() || m_pending)
        return;
    // A list already made is made again as LoadPageList does: its records stay, for the pages
    // loaded over them. Small trees are listed whole at once too.
    constexpr int kListedAtOnce = 256;
    FzObject root = GetCatalog().DictGet("Pages");
    FzObject count = root.DictGet("Count");
    fz_context* ctx = m_lib.ctx;
    pdf_document* doc = m_lib.doc;
    const int objects = FzGuarded<int>(ctx, 0, [&] { return pdf_xref_len(ctx, doc); });
    // Every page listed on demand is an object of its own: a larger Count is not believed.
    const bool plausible = !m_walked && m_pages.empty() && root.IsIndirect() && root.DictGet("Type").ToName() == "Pages"
                           && root.DictGet("Kids").IsArray() && count.IsInt() && count.ToInt() > kListedAtOnce
                           && count.ToInt() < objects;
    if (!plausible) {
        LoadPageList();
        return;
    }
    m_pendingNumbers.clear();
    m_pending = std::make_unique<TreeWalk>();
    m_pageCount = count.ToInt();
}

void FzDocument::ListThrough(size_t index) const
{
    if (!m_pending || index < m_pages.size())
        return;
    // The list is a cache of the tree: filling it does not change the document.
    const_cast<FzDocument*>(this)->ExtendPageList(index);
}

void FzDocument::ExtendPageList(size_t index)
{
    TreeWalk& walk = *m_pending;
    const size_t before = walk.pages.size();
    // The last page the root claims ends the walk, so that the count is the tree's from then on.
    const bool last = index == SIZE_MAX || index + 1 >= static_cast<size_t>(std::max(m_pageCount, 0));
    const bool done = WalkTree(walk, last ? SIZE_MAX : index + 1);
    // A page object named twice becomes a copy of its own, which only the whole walk makes.
    bool whole = done || walk.miscounted || walk.sharedKids || !walk.skipped.empty();
    for (size_t i = before; i < walk.pages.size() && !whole; ++i) {
        const FzObject& entry = walk.pages[i];
        if (!entry.IsIndirect() || !m_pendingNumbers.insert(entry.GetObjectNumber()).second)
            whole = true;
    }
    if (whole) {
        // Records listed so far are kept by the rebuild.
        m_pendingNumbers.clear();
        if (RebuildPageList())
            AfterTreeEdit();
        return;
    }
    for (size_t i = before; i < walk.pages.size(); ++i)
        m_pages.push_back(std::make_shared<FzPage>(walk.pages[i]));
}

bool FzDocument::RepairTree(TreeWalk& walk)
{
    std::vector<TreeNode>& nodes = walk.nodes;
    bool repaired = false;
    // A node named again (a loop, or a node under two parents) was walked once: the entries
    // that name it again go, so that no reader walks it twice. Last first, each Kids array.
    std::sort(walk.skipped.begin(), walk.skipped.end(),
              [](const PageSlot& a, const PageSlot& b) { return a.node != b.node ? a.node < b.node : a.at > b.at; });
    for (const PageSlot& skipped : walk.skipped) {
        FzObject kids = nodes[static_cast<size_t>(skipped.node)].node.DictGet("Kids");
        const int length = kids.ArrayLength();
        kids.ArrayDelete(skipped.at);
        if (kids.ArrayLength() != length - 1)
            continue;
        repaired = true;
        for (PageSlot& slot : walk.slots) {
            if (slot.node == skipped.node && slot.at > skipped.at)
                --slot.at;
        }
    }
    // A page object stands in the tree once (it has one Parent): a second entry becomes a page
    // of its own, a shallow copy showing the same content, as other readers make it too.
    std::unordered_set<int> seen;
    for (size_t i = 0; i < walk.pages.size(); ++i) {
        FzObject& page = walk.pages[i];
        if (!page.IsIndirect() || seen.insert(page.GetObjectNumber()).second)
            continue;
        const PageSlot& slot = walk.slots[i];
        const FzObject& node = nodes[static_cast<size_t>(slot.node)].node;
        FzObject parentRef = ReferenceOf(node);
        FzObject copy = FzObject::AddObject(m_lib, FzObject::CopyDict(m_lib, page));
        FzObject kids = node.DictGet("Kids");
        if (parentRef.IsEmpty() || !copy.IsIndirect() || !kids.IsArray())
            continue;
        kids.ArrayPut(slot.at, copy);
        if (kids.ArrayGet(slot.at).GetObjectNumber() != copy.GetObjectNumber())
            continue;
        copy.DictPut("Parent", parentRef);
        page = copy;
        repaired = true;
    }

    for (const PageSlot& slot : walk.slots)
        ++nodes[static_cast<size_t>(slot.node)].count;
    // A parent comes before its children in the walk.
    for (size_t i = nodes.size(); i-- > 1;)
        nodes[static_cast<size_t>(nodes[i].parent)].count += nodes[i].count;
    for (const TreeNode& node : nodes) {
        // Readers skip pages by Count and tell nodes by Type: both must say what the walk found.
        FzObject count = node.node.DictGet("Count");
        if (!count.IsInt() || count.ToInt() != node.count) {
            node.node.DictPut("Count", FzObject::NewInt(m_lib, node.count));
            repaired = true;
        }
        if (node.node.DictGet("Type").ToName() != "Pages") {
            node.node.DictPut("Type", FzObject::NewName(m_lib, "Pages"));
            repaired = true;
        }
    }
    return repaired;
}

bool FzDocument::RebuildPageList(std::vector<std::shared_ptr<FzPage>>* removed)
{
    m_pending.reset();
    TreeWalk walk;
    WalkTree(walk);
    const bool repaired = RepairTree(walk);

    // One record per page object, shared by every entry that names it; records of pages that
    // are listed again are kept, since loaded pages point to them.
    std::unordered_map<int, std::shared_ptr<FzPage>> previous;
    for (const auto& record : m_pages) {
        if (record && record->GetPageDict().IsIndirect())
            previous.emplace(record->GetObjectNumber(), record);
    }
    for (const auto& record : m_retired) {
        if (record && record->GetPageDict().IsIndirect())
            previous.emplace(record->GetObjectNumber(), record);
    }
    std::vector<std::shared_ptr<FzPage>> list;
    list.reserve(walk.pages.size());
    std::unordered_set<const FzPage*> listed;
    for (const FzObject& entry : walk.pages) {
        std::shared_ptr<FzPage> record;
        if (entry.IsIndirect()) {
            std::shared_ptr<FzPage>& kept = previous[entry.GetObjectNumber()];
            if (!kept)
                kept = std::make_shared<FzPage>(entry);
            record = kept;
        } else {
            record = std::make_shared<FzPage>(entry);
        }
        if (listed.insert(record.get()).second) {
            record->UpdateDeviceMatrix();
            record->UpdateRotatedMatrix();
        }
        list.push_back(std::move(record));
    }

    // Records that leave the list may still be borrowed by loaded pages.
    std::vector<std::shared_ptr<FzPage>> retired;
    std::unordered_set<const FzPage*> gone;
    for (const auto& record : m_pages) {
        if (record && !listed.count(record.get()) && gone.insert(record.get()).second)
            (removed ? *removed : retired).push_back(record);
    }
    for (const auto& record : m_retired) {
        if (record && !listed.count(record.get()) && gone.insert(record.get()).second)
            retired.push_back(record);
    }
    m_retired.swap(retired);
    // The end of a walk on demand lists the pages again, mostly as they were: the map of the
    // records that kept their places stays.
    const bool kept = !m_indexStale && m_indexedPages <= m_pages.size() && m_indexedPages <= list.size()
                      && std::equal(m_pages.begin(), m_pages.begin() + static_cast<std::ptrdiff_t>(m_indexedPages),
                                    list.begin());
    m_pages.swap(list);
    if (!kept)
        PageListChanged();
    m_nodes.swap(walk.nodes);
    m_slots.swap(walk.slots);
    m_sharedKids = walk.sharedKids;
    m_walked = true;
    m_pageCount = static_cast<int>(m_pages.size());
    return repaired;
}

std::vector<PdfSize> FzDocument::LoadPageList()
{
    std::vector<PdfSize> sizes;
    if (!m_lib.IsValid())
        return sizes;
    if (RebuildPageList())
        AfterTreeEdit();
    sizes.reserve(m_pages.size());
    for (const auto& page : m_pages)
        sizes.push_back(page->GetPageSize());
    return sizes;
}

FzObject FzDocument::CreatePageObject(const PdfRect& mediaBox)
{
    if (!m_lib.IsValid())
        return FzObject();
    FzObject page = FzObject::NewDict(m_lib, 3);
    if (page.IsEmpty())
        return FzObject();
    page.DictPut("Type", FzObject::NewName(m_lib, "Page"));
    page.DictPut("MediaBox", FzObject::NewRect(m_lib, mediaBox));
    page.DictPut("Resources", FzObject::NewDict(m_lib, 0));
    return FzObject::AddObject(m_lib, page);
}

bool FzDocument::LocatePage(int index, PageLocation& where) const
{
    // Edits act on the whole list.
    ListThrough(SIZE_MAX);
    if (!m_lib.IsValid() || index < 0 || static_cast<size_t>(index) >= m_pages.size()
        || m_slots.size() != m_pages.size())
        return false;
    const PageSlot& slot = m_slots[static_cast<size_t>(index)];
    const FzObject& node = m_nodes[static_cast<size_t>(slot.node)].node;
    FzObject kids = node.DictGet("Kids");
    if (!kids.IsArray())
        return false;
    // The entry must still be the very page the list names there.
    FzObject entry = kids.ArrayGet(slot.at);
    const void* page = Identity(m_pages[static_cast<size_t>(index)]->GetPageDict());
    if (entry.IsEmpty() || !page || Identity(entry) != page)
        return false;
    where.parent = node;
    where.kids = std::move(kids);
    where.node = slot.node;
    where.index = slot.at;
    return true;
}

FzObject FzDocument::FindPageParent(int index, int& indexInParent) const
{
    PageLocation where;
    if (!LocatePage(index, where))
        return FzObject::DocumentOnly(m_lib);
    indexInParent = where.index;
    return where.parent;
}

bool FzDocument::SharesContents(const FzPage* page) const
{
    if (!page)
        return false;
    ListThrough(SIZE_MAX);
    // A Contents array is always replaced by a new stream: only a single stream is at risk.
    FzObject contents = page->GetContents();
    if (!contents.IsIndirect())
        return false;
    const int number = contents.GetObjectNumber();
    auto names = [number](const FzObject& entry) { return entry.IsIndirect() && entry.GetObjectNumber() == number; };
    for (const auto& record : m_pages) {
        if (record.get() == page)
            continue;
        FzObject other = record->GetContents();
        if (names(other))
            return true;
        const int n = other.IsArray() ? other.ArrayLength() : 0;
        for (int i = 0; i < n; ++i) {
            if (names(other.ArrayGet(i)))
                return true;
        }
    }
    return false;
}

void FzDocument::AdjustPageCounts(const FzObject& node, int delta)
{
    std::unordered_set<const void*> seen;
    FzObject current = node;
    while (!current.IsEmpty()) {
        // A Parent chain that loops must not be walked forever.
        if (!seen.insert(Identity(current)).second)
            break;
        FzObject count = current.DictGet("Count");
        current.DictPut("Count", FzObject::NewInt(m_lib, (count.IsEmpty() ? 0 : count.ToInt()) + delta));
        current = current.DictGet("Parent");
    }
}

void FzDocument::AdjustNodeCounts(int node, int delta)
{
    // Up the nodes the walk came through, not the Parent entries, which a file may get wrong.
    for (int n = node; n >= 0 && static_cast<size_t>(n) < m_nodes.size(); n = m_nodes[static_cast<size_t>(n)].parent) {
        TreeNode& entry = m_nodes[static_cast<size_t>(n)];
        entry.count += delta;
        entry.node.DictPut("Count", FzObject::NewInt(m_lib, entry.count));
    }
}

void FzDocument::ShiftSlots(int node, int from, int delta)
{
    for (PageSlot& slot : m_slots) {
        if (slot.node == node && slot.at >= from)
            slot.at += delta;
    }
}

bool FzDocument::IsListed(const FzPage* record) const
{
    return std::any_of(m_pages.begin(), m_pages.end(),
                       [record](const std::shared_ptr<FzPage>& p) { return p.get() == record; });
}

std::shared_ptr<FzPage> FzDocument::RecordFor(const FzObject& page) const
{
    // The first record of the number; a direct dictionary carries its node's number, which is
    // never a page's.
    const int index = page.IsIndirect() ? LookupPageIndex(page.GetObjectNumber()) : -1;
    if (index >= 0 && m_pages[static_cast<size_t>(index)]->GetPageDict().IsIndirect())
        return m_pages[static_cast<size_t>(index)];
    return std::make_shared<FzPage>(page);
}

void FzDocument::RebuildAfterEdit(std::vector<std::shared_ptr<FzPage>>* removed)
{
    RebuildPageList(removed);
}

void FzDocument::AfterTreeEdit()
{
    m_pageCount = static_cast<int>(m_pages.size());
    fz_context* ctx = m_lib.ctx;
    pdf_document* doc = m_lib.doc;
    // The library keeps page numbers of its own: a cached count of a linearized file, page
    // maps while someone holds them, and the numbers of its open pages.
    if (!doc->file_reading_linearly)
        doc->linear_page_count = 0;
    const int nesting = doc->page_map_nesting;
    if (nesting > 0) {
        FzGuardedDo(ctx, [&] {
            for (int i = 0; i < nesting; ++i)
                pdf_drop_page_tree(ctx, doc);
            for (int i = 0; i < nesting; ++i)
                pdf_load_page_tree(ctx, doc);
        });
    }
    for (fz_page* page = doc->super.open; page; page = page->next) {
        pdf_obj* obj = reinterpret_cast<pdf_page*>(page)->obj;
        page->number = FindPageIndex(FzGuarded<int>(ctx, 0, [&] {
            int num = pdf_to_num(ctx, obj);
            return num > 0 ? num : pdf_obj_parent_num(ctx, obj);
        }));
    }
}

bool FzDocument::InsertPage(int index, const FzObject& page, bool after)
{
    if (!m_lib.IsValid() || page.IsEmpty() || !page.IsIndirect())
        return false;
    if (!m_walked)
        RebuildPageList();
    PageLocation where;
    int listAt;
    if (index >= 0 && static_cast<size_t>(index) < m_pages.size()) {
        // A listed page that the tree no longer holds where the list says: refuse.
        if (!LocatePage(index, where))
            return false;
        if (after)
            ++where.index;
        listAt = after ? index + 1 : index;
    } else {
        // Not a page index (the end, or an empty tree): the page goes to the end of the root.
        if (m_nodes.empty())
            return false;
        where.node = 0;
        where.parent = m_nodes.front().node;
        where.kids = where.parent.DictGet("Kids");
        if (!where.kids.IsArray())
            return false;
        where.index = where.kids.ArrayLength();
        listAt = static_cast<int>(m_pages.size());
    }
    FzObject parentRef = ReferenceOf(where.parent);
    if (parentRef.IsEmpty())
        return false;
    // A page that stood under another node keeps what it inherited there.
    if (Identity(page.DictGet("Parent")) != Identity(where.parent))
        FzPage::PinInheritedAttributes(page, where.parent);
    const int length = where.kids.ArrayLength();
    where.kids.ArrayInsert(where.index, page);
    if (where.kids.ArrayLength() != length + 1)
        return false;
    page.DictPut("Parent", parentRef);
    AdjustNodeCounts(where.node, +1);
    if (m_sharedKids) {
        RebuildAfterEdit();
    } else {
        ShiftSlots(where.node, where.index, +1);
        const auto at = static_cast<std::ptrdiff_t>(listAt);
        m_pages.insert(m_pages.begin() + at, RecordFor(page));
        PageListChanged();
        m_slots.insert(m_slots.begin() + at, PageSlot{where.node, where.index});
    }
    AfterTreeEdit();
    return true;
}

bool FzDocument::InsertPageObjectAt(int index, const FzObject& page)
{
    return InsertPage(index, page, false);
}

bool FzDocument::InsertPageObjectAfter(int index, const FzObject& page)
{
    return InsertPage(index, page, true);
}

bool FzDocument::RemovePage(int index)
{
    std::vector<std::shared_ptr<FzPage>> removed;
    return RemovePage(index, removed);
}

bool FzDocument::RemovePage(int index, std::vector<std::shared_ptr<FzPage>>& removed)
{
    PageLocation where;
    if (!LocatePage(index, where))
        return false;
    const int length = where.kids.ArrayLength();
    where.kids.ArrayDelete(where.index);
    if (where.kids.ArrayLength() != length - 1)
        return false;
    AdjustNodeCounts(where.node, -1);
    if (m_sharedKids) {
        RebuildAfterEdit(&removed);
    } else {
        std::shared_ptr<FzPage> record = m_pages[static_cast<size_t>(index)];
        m_pages.erase(m_pages.begin() + index);
        PageListChanged();
        m_slots.erase(m_slots.begin() + index);
        ShiftSlots(where.node, where.index + 1, -1);
        // A page the tree names twice keeps its record while one entry is left.
        if (!IsListed(record.get()))
            removed.push_back(std::move(record));
    }
    AfterTreeEdit();
    return true;
}

bool FzDocument::MovePage(int from, int to)
{
    if (from == to)
        return false;
    PageLocation source, target;
    if (!LocatePage(from, source) || !LocatePage(to, target))
        return false;
    FzObject page = source.kids.ArrayGet(source.index);
    FzObject targetRef = ReferenceOf(target.parent);
    if (!page.IsIndirect() || targetRef.IsEmpty())
        return false;

    const bool sameKids = Identity(source.kids) == Identity(target.kids);
    int at = target.index;
    if (from < to && !sameKids)
        ++at; // after the target page, which keeps its place in another Kids array
    if (Identity(page.DictGet("Parent")) != Identity(target.parent))
        FzPage::PinInheritedAttributes(page, target.parent);
    const int length = source.kids.ArrayLength();
    source.kids.ArrayDelete(source.index);
    if (source.kids.ArrayLength() != length - 1)
        return false;
    const int targetLength = target.kids.ArrayLength();
    target.kids.ArrayInsert(at, page);
    if (target.kids.ArrayLength() != targetLength + 1) {
        source.kids.ArrayInsert(source.index, page);
        return false;
    }
    page.DictPut("Parent", targetRef);
    AdjustNodeCounts(source.node, -1);
    AdjustNodeCounts(target.node, +1);

    std::shared_ptr<FzPage> record = m_pages[static_cast<size_t>(from)];
    if (m_sharedKids) {
        RebuildAfterEdit();
    } else {
        m_pages.erase(m_pages.begin() + from);
        m_slots.erase(m_slots.begin() + from);
        ShiftSlots(source.node, source.index + 1, -1);
        ShiftSlots(target.node, at, +1);
        m_pages.insert(m_pages.begin() + to, record);
        PageListChanged();
        m_slots.insert(m_slots.begin() + to, PageSlot{target.node, at});
    }
    // Its geometry now comes from the new place.
    record->UpdateDeviceMatrix();
    record->UpdateRotatedMatrix();
    AfterTreeEdit();
    return true;
}

bool FzDocument::ReversePages()
{
    if (!m_lib.IsValid())
        return false;
    if (!m_walked)
        RebuildPageList();
    // The Kids of every node the page walk goes through, each array once: the list read
    // again afterwards is what any reader of the tree finds.
    std::unordered_set<const void*> reversed;
    for (const TreeNode& node : m_nodes) {
        FzObject kids = node.node.DictGet("Kids");
        if (kids.IsArray() && reversed.insert(Identity(kids)).second)
            kids.ArrayReverse();
    }
    RebuildAfterEdit();
    AfterTreeEdit();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Name trees and destinations

FzObject FzDocument::LoadNameTree(const char* tree) const
{
    if (!m_lib.IsValid() || !tree)
        return FzObject();
    fz_context* ctx = m_lib.ctx;
    pdf_document* doc = m_lib.doc;
    pdf_obj* flat = FzGuarded<pdf_obj*>(ctx, nullptr, [&]() -> pdf_obj* {
        pdf_obj* which = pdf_new_name(ctx, tree);
        pdf_obj* result = nullptr;
        fz_var(result);
        fz_try(ctx) { result = pdf_load_name_tree(ctx, doc, which); }
        fz_always(ctx) { pdf_drop_obj(ctx, which); }
        fz_catch(ctx) { fz_rethrow(ctx); }
        return result;
    });
    return flat ? FzObject(m_lib, flat, false) : FzObject::DocumentOnly(m_lib);
}

bool FzDocument::InsertNameTreeEntry(const char* tree, const FzObject& key, const FzObject& value)
{
    if (!m_lib.IsValid() || !tree || key.IsEmpty() || value.IsEmpty())
        return false;
    FzObject catalog = GetCatalog();
    if (!catalog.IsDict())
        return false;
    FzObject names = catalog.DictGet("Names");
    if (!names.IsDict()) {
        catalog.DictPut("Names", FzObject::NewDict(m_lib, 1));
        names = catalog.DictGet("Names");
        if (!names.IsDict())
            return false;
    }
    FzObject root = names.DictGet(tree);
    if (!root.IsDict()) {
        names.DictPut(tree, FzObject::NewDict(m_lib, 1));
        root = names.DictGet(tree);
        if (!root.IsDict())
            return false;
    }

    // A node holds Names or Kids: go down to the leaf whose range takes the key.
    std::vector<FzObject> path;
    std::unordered_set<const void*> seen{Identity(root)};
    FzObject leaf = root;
    while (!leaf.DictGet("Names").IsArray()) {
        FzObject kids = leaf.DictGet("Kids");
        const int n = kids.ArrayLength();
        if (!kids.IsArray() || n == 0)
            break;
        FzObject chosen;
        for (int i = 0; i < n; ++i) {
            FzObject kid = kids.ArrayGet(i);
            if (!kid.IsDict())
                continue;
            chosen = kid;
            FzObject limits = kid.DictGet("Limits");
            if (limits.ArrayLength() >= 2 && Compare(key, limits.ArrayGet(1)) <= 0)
                break; // first kid whose upper limit is not below the key
        }
        if (chosen.IsEmpty() || !seen.insert(Identity(chosen)).second)
            return false;
        path.push_back(chosen);
        leaf = chosen;
    }
    FzObject array = leaf.DictGet("Names");
    if (!array.IsArray()) {
        if (leaf.DictGet("Kids").IsArray() && leaf.DictGet("Kids").ArrayLength() > 0)
            return false;
        leaf.DictPut("Names", FzObject::NewArray(m_lib, 2));
        array = leaf.DictGet("Names");
        if (!array.IsArray())
            return false;
    }

    const int n = array.ArrayLength();
    int at = n;
    if (n > 1) {
        for (int i = 0; i < n / 2; ++i) {
            if (Compare(key, array.ArrayGet(2 * i)) < 0) {
                at = 2 * i;
                break;
            }
        }
    }
    array.ArrayInsert(at, key);
    array.ArrayInsert(at + 1, value);
    if (array.ArrayLength() != n + 2)
        return false;

    // Limits of the nodes on the way down must take the new key.
    for (const FzObject& node : path) {
        FzObject limits = node.DictGet("Limits");
        if (limits.ArrayLength() < 2)
            continue;
        if (Compare(key, limits.ArrayGet(0)) < 0)
            limits.ArrayPut(0, key);
        FzObject upper = limits.ArrayGet(1);
        if (Compare(key, upper) != 0 && Compare(upper, key) < 0)
            limits.ArrayPut(1, key);
    }
    return true;
}

bool FzDocument::RemoveNameTreePairs(const char* tree, const FzObject& match, bool byKey)
{
    if (!m_lib.IsValid() || !tree || match.IsEmpty())
        return false;
    FzObject root = GetCatalog().DictGet("Names").DictGet(tree);
    if (!root.IsDict())
        return false;
    bool removed = false;
    std::unordered_set<const void*> seen;
    std::vector<FzObject> pending{root};
    while (!pending.empty()) {
        FzObject node = std::move(pending.back());
        pending.pop_back();
        if (!seen.insert(Identity(node)).second)
            continue;
        FzObject array = node.DictGet("Names");
        if (array.IsArray()) {
            std::vector<int> hits;
            const int n = array.ArrayLength();
            for (int i = 0; i + 1 < n; i += 2) {
                if (byKey) {
                    FzObject k = array.ArrayGet(i);
                    if (k.IsString() && Compare(k, match) == 0)
                        hits.push_back(i);
                } else if (Compare(array.ArrayGet(i + 1), match) == 0) {
                    hits.push_back(i);
                }
            }
            for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
                array.ArrayDelete(*it + 1);
                array.ArrayDelete(*it);
            }
            if (!hits.empty()) {
                removed = true;
                // Keep the leaf's Limits those of the keys left.
                FzObject limits = node.DictGet("Limits");
                const int left = array.ArrayLength();
                if (limits.ArrayLength() >= 2 && left >= 2) {
                    limits.ArrayPut(0, array.ArrayGet(0));
                    limits.ArrayPut(1, array.ArrayGet(left - 2 - (left % 2)));
                }
            }
        }
        FzObject kids = node.DictGet("Kids");
        const int k = kids.ArrayLength();
        for (int i = k - 1; i >= 0; --i) {
            FzObject kid = kids.ArrayGet(i);
            if (kid.IsDict())
                pending.push_back(kid);
        }
    }
    return removed;
}

bool FzDocument::RemoveNameTreeEntry(const char* tree, const FzObject& value)
{
    return RemoveNameTreePairs(tree, value, false);
}

bool FzDocument::RemoveNameTreeEntryByKey(const char* tree, const FzObject& key)
{
    return RemoveNameTreePairs(tree, key, true);
}

FzObject FzDocument::LookupNamedDest(const FzObject& name) const
{
    if (!m_lib.IsValid() || name.IsEmpty())
        return FzObject();
    fz_context* ctx = m_lib.ctx;
    pdf_document* doc = m_lib.doc;
    pdf_obj* needle = name.GetObject();
    pdf_obj* dest = FzGuarded<pdf_obj*>(ctx, nullptr, [&] { return pdf_keep_obj(ctx, pdf_lookup_dest(ctx, doc, needle)); });
    return dest ? FzObject(m_lib, dest, false) : FzObject::DocumentOnly(m_lib);
}

// ---------------------------------------------------------------------------------------------
// Records

PdfDocumentInfo FzDocument::ReadDocumentInfo() const
{
    PdfDocumentInfo info;
    if (!m_lib.IsValid())
        return info;
    info.version = m_lib.doc->version;
    FzObject trailer = GetTrailer();
    FzObject catalog = trailer.DictGet("Root");
    info.encrypted = !trailer.DictGet("Encrypt").IsEmpty();
    info.marked = BoolValue(catalog.DictGet("MarkInfo"), "Marked");
    FzObject form = catalog.DictGet("AcroForm");
    info.hasForm = !form.IsEmpty();
    info.hasXfa = !form.DictGet("XFA").IsEmpty();
    info.needsRendering = BoolValue(catalog, "NeedsRendering");

    FzObject ids = trailer.DictGet("ID");
    if (ids.IsArray()) {
        const int n = ids.ArrayLength();
        for (int i = 0; i < n; ++i)
            info.identifiers.push_back(ids.ArrayGet(i).ToStringBytes());
    }

    FzObject meta = trailer.DictGet("Info");
    if (meta.IsDict()) {
        info.title = StringText(meta, "Title");
        info.author = StringText(meta, "Author");
        info.subject = StringText(meta, "Subject");
        info.keywords = StringText(meta, "Keywords");
        info.creator = StringText(meta, "Creator");
        info.producer = StringText(meta, "Producer");
        info.creationDate = StringText(meta, "CreationDate");
        info.modDate = StringText(meta, "ModDate");
        info.trapped = StringText(meta, "Trapped");
        info.copyright = StringText(meta, "Copyright");
    }
    return info;
}

PdfViewerPreferences FzDocument::ReadViewerPreferences() const
{
    PdfViewerPreferences prefs;
    if (!m_lib.IsValid())
        return prefs;
    FzObject catalog = GetCatalog();
    prefs.pageLayout = catalog.DictGet("PageLayout").ToName();
    prefs.pageMode = catalog.DictGet("PageMode").ToName();
    FzObject vp = catalog.DictGet("ViewerPreferences");
    if (!vp.IsDict())
        return prefs;
    prefs.hideToolbar = BoolValue(vp, "HideToolbar");
    prefs.hideMenubar = BoolValue(vp, "HideMenubar");
    prefs.hideWindowUI = BoolValue(vp, "HideWindowUI");
    prefs.fitWindow = BoolValue(vp, "FitWindow");
    prefs.centerWindow = BoolValue(vp, "CenterWindow");
    prefs.displayDocTitle = BoolValue(vp, "DisplayDocTitle");
    prefs.nonFullScreenPageMode = TextOf(vp.DictGet("NonFullScreenPageMode"));
    prefs.direction = TextOf(vp.DictGet("Direction"));
    prefs.viewArea = TextOf(vp.DictGet("ViewArea"));
    prefs.viewClip = TextOf(vp.DictGet("ViewClip"));
    prefs.printArea = TextOf(vp.DictGet("PrintArea"));
    prefs.printClip = TextOf(vp.DictGet("PrintClip"));
    prefs.printScaling = TextOf(vp.DictGet("PrintScaling"));
    prefs.duplex = TextOf(vp.DictGet("Duplex"));
    prefs.pickTrayByPdfSize = BoolValue(vp, "PickTrayByPDFSize");
    FzObject range = vp.DictGet("PrintPageRange");
    const int n = range.ArrayLength();
    for (int i = 0; i < n; ++i) {
        FzObject v = range.ArrayGet(i);
        if (v.IsInt())
            prefs.printPageRange.push_back(v.ToInt());
    }
    FzObject copies = vp.DictGet("NumCopies");
    if (copies.IsInt())
        prefs.numCopies = copies.ToInt();
    return prefs;
}

// ---------------------------------------------------------------------------------------------
// Saving

FzDocument::SecureWriteOptions::SecureWriteOptions()
{
    std::memset(&value, 0, sizeof value);
}

FzDocument::SecureWriteOptions::SecureWriteOptions(const SaveOptions* from) : value(pdf_default_write_options)
{
    static_assert(SaveOptions::kPasswordSize == sizeof value.opwd_utf8 &&
                      SaveOptions::kPasswordSize == sizeof value.upwd_utf8, "password fields");
    static_assert(PDF_ENCRYPT_KEEP == 0 && PDF_ENCRYPT_NONE == 1 && PDF_ENCRYPT_RC4_40 == 2 &&
                      PDF_ENCRYPT_RC4_128 == 3 && PDF_ENCRYPT_AES_128 == 4 && PDF_ENCRYPT_AES_256 == 5,
                  "encryption methods");
    if (!from)
        return;
    std::memset(&value, 0, sizeof value);
    value.do_incremental = from->incremental ? 1 : 0;
    value.do_garbage = from->collectGarbage ? 1 : 0;
    value.do_encrypt = from->encryption;
    value.permissions = from->permissions;
    // The library reads its passwords as C strings: the last byte stays the terminator.
    std::memcpy(value.opwd_utf8, from->ownerPassword, strnlen(from->ownerPassword, sizeof value.opwd_utf8 - 1));
    std::memcpy(value.upwd_utf8, from->userPassword, strnlen(from->userPassword, sizeof value.upwd_utf8 - 1));
}

FzDocument::SecureWriteOptions::~SecureWriteOptions()
{
    explicit_bzero(value.opwd_utf8, sizeof value.opwd_utf8);
    explicit_bzero(value.upwd_utf8, sizeof value.upwd_utf8);
}

bool FzDocument::FileStamp::operator==(const FileStamp& other) const
{
    return valid && other.valid && device == other.device && inode == other.inode && size == other.size &&
           modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
}

namespace {

template <typename Stamp>
Stamp StampOfStat(const struct stat& st)
{
    Stamp stamp;
    stamp.valid = true;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return stamp;
}

} // namespace

FzDocument::FileStamp FzDocument::StampOfDescriptor(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? StampOfStat<FileStamp>(st) : FileStamp();
}

FzDocument::FileStamp FzDocument::StampOfPath(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? StampOfStat<FileStamp>(st) : FileStamp();
}

namespace {

// SHA-256 of a file's bytes, read through its descriptor; false on a read error.
bool DigestOfDescriptor(int fd, unsigned char digest[32])
{
    fz_sha256 state;
    fz_sha256_init(&state);
    std::vector<unsigned char> chunk(65536);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, chunk.data(), chunk.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        fz_sha256_update(&state, chunk.data(), static_cast<size_t>(n));
        at += n;
    }
    fz_sha256_final(&state, digest);
    return true;
}

// Compares the bytes of the library's stream with those of the file from their start. Kept
// apart so that the library's longjmp meets no live locals.
bool StreamEqualsFile(fz_context* ctx, fz_stream* stm, int fd, unsigned char* mine, unsigned char* theirs,
                      size_t chunk)
{
    int same = 1;
    fz_var(same);
    fz_try(ctx) {
        fz_seek(ctx, stm, 0, SEEK_SET);
        off_t at = 0;
        for (;;) {
            const size_t n = fz_read(ctx, stm, mine, chunk);
            size_t got = 0;
            while (got < n) {
                const ssize_t r = ::pread(fd, theirs + got, n - got, at + static_cast<off_t>(got));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0)
                    break;
                got += static_cast<size_t>(r);
            }
            if (got != n || std::memcmp(mine, theirs, n) != 0) {
                same = 0;
                break;
            }
            at += static_cast<off_t>(n);
            if (n == 0) {
                // The stream ended: the file must end there too.
                unsigned char extra;
                ssize_t r;
                do {
                    r = ::pread(fd, &extra, 1, at);
                } while (r < 0 && errno == EINTR);
                same = r == 0;
                break;
            }
        }
    }
    fz_catch(ctx) { same = 0; }
    return same != 0;
}

} // namespace

const FzDocument::SavedFile* FzDocument::FindSavedFile(const FileStamp& stamp, int fd) const
{
    for (const auto& saved : m_savedFiles) {
        if (saved->stamp == stamp)
            return saved.get();
    }
    // Touched, or copied over: the same bytes are the same file for what a save writes next.
    unsigned char digest[32];
    bool digested = false;
    for (auto it = m_savedFiles.rbegin(); fd >= 0 && it != m_savedFiles.rend(); ++it) {
        const SavedFile& saved = **it;
        if (saved.stamp.size != stamp.size)
            continue;
        if (!digested && !DigestOfDescriptor(fd, digest))
            return nullptr;
        digested = true;
        if (std::memcmp(digest, saved.digest, sizeof digest) == 0)
            return &saved;
    }
    return nullptr;
}

void FzDocument::RememberSavedFile(const FileStamp& stamp, const unsigned char digest[32],
                                   const SecureWriteOptions& writtenOptions)
{
    const pdf_write_options& written = writtenOptions.value;
    constexpr size_t kKept = 32;
    if (!stamp.valid)
        return;
    // One entry per file: a file written again replaces its entry.
    m_savedFiles.erase(std::remove_if(m_savedFiles.begin(), m_savedFiles.end(),
                                      [&](const std::unique_ptr<SavedFile>& saved) {
                                          return saved->stamp.device == stamp.device &&
                                                 saved->stamp.inode == stamp.inode;
                                      }),
                       m_savedFiles.end());
    if (m_savedFiles.size() >= kKept)
        m_savedFiles.erase(m_savedFiles.begin());
    std::unique_ptr<SavedFile> saved(new SavedFile());
    saved->stamp = stamp;
    std::memcpy(saved->digest, digest, sizeof saved->digest);
    pdf_write_options& keep = saved->encryption.value;
    keep.do_encrypt = written.do_encrypt;
    keep.permissions = written.permissions;
    std::memcpy(keep.opwd_utf8, written.opwd_utf8, sizeof keep.opwd_utf8);
    std::memcpy(keep.upwd_utf8, written.upwd_utf8, sizeof keep.upwd_utf8);
    m_savedFiles.push_back(std::move(saved));
}

bool FzDocument::HoldsReadBytes(int fd, int64_t size) const
{
    pdf_document* doc = m_lib.doc;
    if (!doc || !doc->file || fd < 0 || size != doc->file_size)
        return false;
    constexpr size_t kChunk = 32768;
    std::vector<unsigned char> mine(kChunk);
    std::vector<unsigned char> theirs(kChunk);
    return StreamEqualsFile(m_lib.ctx, doc->file, fd, mine.data(), theirs.data(), kChunk);
}

FzDocument::TargetBytes FzDocument::ClassifyTarget(const std::string& target, const FileStamp& stamp,
                                                   const SavedFile*& saved) const
{
    saved = nullptr;
    if (stamp == m_readStamp)
        return TargetBytes::ReadBytes;
    for (const auto& file : m_savedFiles) {
        if (file->stamp == stamp) {
            saved = file.get();
            return TargetBytes::SavedFile;
        }
    }
    int fd;
    do {
        fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return TargetBytes::Other;
    // What is compared is what the descriptor holds, whatever the name points to by now.
    const FileStamp opened = StampOfDescriptor(fd);
    TargetBytes held = TargetBytes::Other;
    if (opened.valid) {
        saved = FindSavedFile(opened, fd);
        // The file the document reads, touched since: still its bytes when nothing else
        // changed. A copy elsewhere is another file, whatever it holds.
        const bool readFile = m_readStamp.valid && opened.device == m_readStamp.device &&
                              opened.inode == m_readStamp.inode;
        if (saved)
            held = TargetBytes::SavedFile;
        else if (readFile && HoldsReadBytes(fd, opened.size))
            held = TargetBytes::ReadBytes;
    }
    ::close(fd);
    return held;
}

namespace {

// The field objects of the signatures queued for the next save, resolved.
void CollectQueuedFields(fz_context* ctx, pdf_document* doc, std::unordered_set<const void*>& out)
{
    for (int i = 0; i < doc->num_incremental_sections; ++i) {
        for (pdf_unsaved_sig* u = doc->xref_sections[i].unsaved_sigs; u; u = u->next) {
            pdf_obj* field = u->field;
            const void* resolved = FzGuarded<pdf_obj*>(ctx, nullptr, [&] { return pdf_resolve_indirect(ctx, field); });
            if (resolved)
                out.insert(resolved);
        }
    }
}

} // namespace

bool FzDocument::HasSignedBytes() const
{
    if (!m_lib.IsValid() || !m_lib.doc->file)
        return false;
    const FzObject catalog = GetCatalog();
    const FzObject perms = catalog.DictGet("Perms");
    if (perms.IsDict() && (perms.DictGet("DocMDP").IsDict() || perms.DictGet("UR3").IsDict()))
        return true;
    const FzObject fields = catalog.DictGet("AcroForm").DictGet("Fields");
    if (!fields.IsArray())
        return false;
    std::unordered_set<const void*> queued;
    CollectQueuedFields(m_lib.ctx, m_lib.doc, queued);

    // Type and value are inherited down the field tree. Bounded: a hostile form is cut off and
    // then counts as signed, which only keeps its saves to updates.
    constexpr int kMaxDepth = 64;
    constexpr size_t kMaxNodes = 1u << 20;
    struct Pending {
        FzObject node;
        bool signatureType;
        FzObject value;
        int depth;
    };
    std::vector<Pending> pending;
    for (int i = fields.ArrayLength() - 1; i >= 0; --i)
        pending.push_back(Pending{fields.ArrayGet(i), false, FzObject(), 0});
    std::unordered_set<const void*> seen;
    size_t visited = 0;
    while (!pending.empty()) {
        Pending item = std::move(pending.back());
        pending.pop_back();
        const void* id = Identity(item.node);
        if (!id || !item.node.IsDict() || !seen.insert(id).second)
            continue;
        if (++visited > kMaxNodes || item.depth > kMaxDepth)
            return true;
        const FzObject type = item.node.DictGet("FT");
        const bool signatureType = type.IsName() ? type.ToName() == "Sig" : item.signatureType;
        FzObject value = item.node.DictGet("V");
        if (value.IsEmpty())
            value = item.value;
        if (signatureType && value.IsDict() && !value.DictGet("ByteRange").IsEmpty() && !queued.count(id))
            return true;
        const FzObject kids = item.node.DictGet("Kids");
        for (int i = kids.ArrayLength() - 1; i >= 0; --i)
            pending.push_back(Pending{kids.ArrayGet(i), signatureType, value, item.depth + 1});
    }
    return false;
}

bool FzDocument::WriteSaveBody(FILE* file, const std::string& target, const FileStamp& before,
                               const SecureWriteOptions& opts, bool incremental, bool ontoReadFile)
{
    fz_context* ctx = m_lib.ctx;
    pdf_document* doc = m_lib.doc;
    // A signature completed by the save is digested over the bytes as written: they stay so.
    const bool signing = FzGuarded<int>(ctx, 1, [&] { return pdf_has_unsaved_sigs(ctx, doc); }) != 0;
    if (!incremental) {
        // Data read past a stream's end would be written out as well as the objects it holds.
        FzStreamTrim::TrimOverreadFlateStreams(ctx, doc);
        if (signing) {
            m_saveForm = SaveForm::Plain;
            m_saveNote = "a signature is completed by this save";
            return WriteDocumentTo(ctx, doc, file, opts.value, false);
        }
        return WritePackedOrPlain(file, opts);
    }
    m_saveForm = SaveForm::Update;
    // Onto its own file the bytes are copied by the kernel, and only the update is written.
    if (ontoReadFile && !signing && before.valid && doc->file && doc->file_size > 0) {
        int from;
        do {
            from = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        } while (from < 0 && errno == EINTR);
        bool copied = false;
        if (from >= 0) {
            const FileStamp now = StampOfDescriptor(from);
            copied = now == before && now.size == doc->file_size &&
                     CopyFilePrefix(from, ::fileno(file), doc->file_size);
            ::close(from);
        }
        if (copied) {
            UpdateOutput state;
            state.file = file;
            state.doc = doc;
            state.base = doc->file_size;
            if (WriteUpdateAfterCopy(ctx, doc, file, opts.value, &state))
                return true;
            FzError::Raise(ctx, "update after the copied bytes failed; writing it again after bytes read back");
            std::clearerr(file);
            if (std::fflush(file) != 0 || ::fseeko(file, 0, SEEK_SET) != 0)
                return false;
        }
        // The copy is dropped; the library copies the bytes it reads instead.
        if (::ftruncate(::fileno(file), 0) != 0)
            return false;
        FzError::Raise(ctx, "update: the file could not be copied by the kernel; copying it by reading");
    }
    return WriteDocumentTo(ctx, doc, file, opts.value, true);
}

namespace {

// Reads the packed file back from the descriptor that wrote it and opens it as a reader would.
bool PackedReadsBack(FILE* file, size_t size, const FzObjectStreamWriter::Input& plain, int pages, std::string& why)
{
    std::vector<unsigned char> bytes(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(::fileno(file), bytes.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            why = "the packed form cannot be read back";
            return false;
        }
        done += static_cast<size_t>(n);
    }
    FzObjectStreamWriter::Input input = plain;
    input.bytes = bytes.data();
    input.size = size;
    const bool read = FzObjectStreamWriter::ReadsBack(input, pages, why);
    explicit_bzero(&input.password[0], input.password.size());
    return read;
}

} // namespace

bool FzDocument::WritePackedOrPlain(FILE* file, const SecureWriteOptions& opts)
{
    fz_context* ctx = m_lib.ctx;
    pdf_document* doc = m_lib.doc;
    fz_buffer* plain = WriteDocumentToBuffer(ctx, doc, opts.value);
    if (!plain)
        return false;
    unsigned char* bytes = nullptr;
    const size_t size = fz_buffer_storage(ctx, plain, &bytes);

    // What opens the written file: the new passwords, or the one that opened the document.
    FzObjectStreamWriter::Input input;
    input.ctx = ctx;
    input.bytes = bytes;
    input.size = size;
    const pdf_write_options& w = opts.value;
    if (w.do_encrypt >= PDF_ENCRYPT_RC4_40)
        input.password = w.opwd_utf8[0] ? w.opwd_utf8 : w.upwd_utf8;
    else if (w.do_encrypt == PDF_ENCRYPT_KEEP && doc->crypt)
        input.password = m_password;
    std::string why;
    const int pages = FzGuarded<int>(ctx, -1, [&] { return pdf_count_pages(ctx, doc); });
    bool packed = FzObjectStreamWriter::Write(input, file, why);
    off_t packedSize = -1;
    if (packed) {
        packedSize = std::fflush(file) == 0 ? ::ftello(file) : -1;
        if (packedSize < 0) {
            packed = false;
            why = "cannot write the new file";
        } else if (static_cast<size_t>(packedSize) > size) {
            packed = false;
            why = "the packed form is larger";
        } else if (!PackedReadsBack(file, static_cast<size_t>(packedSize), input, pages, why)) {
            packed = false;
        }
    }
    bool ok = true;
    if (packed) {
        m_saveForm = SaveForm::Packed;
    } else {
        // Nothing of a half-packed file stays: the plain form is written from its start.
        m_saveForm = SaveForm::Plain;
        m_saveNote = why;
        FzError::Raise(ctx, "saved without object streams: %s", why.c_str());
        std::clearerr(file);
        // A file that would not open again is no save.
        std::string unread;
        if (!FzObjectStreamWriter::ReadsBack(input, pages, unread)) {
            FzError::Raise(ctx, "not saved: %s", unread.c_str());
            ok = false;
        }
        ok = ok && std::fflush(file) == 0 && ::ftruncate(::fileno(file), 0) == 0 && ::fseeko(file, 0, SEEK_SET) == 0 &&
             (size == 0 || std::fwrite(bytes, 1, size, file) == size) && std::fflush(file) == 0;
    }
    explicit_bzero(&input.password[0], input.password.size());
    fz_drop_buffer(ctx, plain);
    return ok;
}

bool FzDocument::Save(std::string& path, const SaveOptions* options)
{
    using Kind = PdfDocStatus::Kind;
    m_status->ClearFailure();
    m_saveForm = SaveForm::None;
    m_saveNote.clear();
    if (!m_lib.IsValid()) {
        m_status->Fail(Kind::Internal, "save", 0, "no document");
        return false;
    }
    // A full save may renumber objects: the walk cannot go on over the numbers it started with.
    ListThrough(SIZE_MAX);
    if (path.empty())
        path = m_path;
    if (path.empty()) {
        m_status->Fail(Kind::Io, "save", ENOENT, "no file to save to");
        return false;
    }
    fz_context* ctx = m_lib.ctx;
    pdf_document* doc = m_lib.doc;
    // The copy holds the passwords too: it is wiped on every way out.
    SecureWriteOptions opts(options);

    // Signed bytes stay as they are: the document is written as an update, whatever was asked,
    // or not at all.
    const bool keepsSignedBytes = HasSignedBytes();
    if (keepsSignedBytes) {
        // No encryption for a document without any is no change.
        if (opts.value.do_encrypt == PDF_ENCRYPT_NONE && !doc->crypt)
            opts.value.do_encrypt = PDF_ENCRYPT_KEEP;
        if (opts.value.do_garbage || opts.value.do_linear || opts.value.do_encrypt != PDF_ENCRYPT_KEEP) {
            FzError::Raise(ctx, "refused: a signed document cannot be rewritten (garbage collection, linearisation or another encryption)");
            m_status->Fail(Kind::RefusedRewritesSignatures, "save");
            return false;
        }
        // The library's own test also refuses a file whose sections mix tables and streams (a
        // signature appended with a table to a file of object streams): an update of either
        // form chains to both, as every section before it does.
        const char* refusal = nullptr;
        if (m_repairedAtOpening)
            refusal = "refused: a signed document that cannot take an update (repaired on opening)";
        else if (doc->redacted)
            refusal = "refused: a signed document that cannot take an update (redacted: the signed bytes would keep what was removed)";
        if (refusal) {
            FzError::Raise(ctx, refusal);
            m_status->Fail(Kind::RefusedCannotAppend, "save", 0, refusal + std::strlen("refused: "));
            return false;
        }
        opts.value.do_incremental = 1;
    }

    std::string target;
    if (!ResolveSaveTarget(path, target)) {
        m_status->Fail(Kind::Io, "resolve target", errno != 0 && errno != ENOENT ? errno : ELOOP);
        return false;
    }
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        m_status->Fail(Kind::Io, "resolve target", S_ISDIR(existing.st_mode) ? EISDIR : EINVAL, "not a regular file");
        return false;
    }
    const FileStamp before = exists ? StampOfStat<FileStamp>(existing) : FileStamp();
    const SavedFile* saved = nullptr;
    const TargetBytes held = exists ? ClassifyTarget(target, before, saved) : TargetBytes::Other;
    // A file this document wrote in full holds other bytes than those it reads: an update
    // appended to them would chain to cross-reference sections that file does not have, and
    // copying the read bytes over it would drop the encryption that save gave it. Such a
    // file is written in full again, encrypted as it was.
    // For a signed document the copy is the only way; it is refused where it would drop the
    // encryption the file was given.
    const int savedEncryption = saved ? saved->encryption.value.do_encrypt : PDF_ENCRYPT_KEEP;
    if (keepsSignedBytes && savedEncryption != PDF_ENCRYPT_KEEP && !(savedEncryption == PDF_ENCRYPT_NONE && !doc->crypt)) {
        FzError::Raise(ctx, "refused: a signed document cannot be rewritten with the encryption of the target");
        m_status->Fail(Kind::RefusedRewritesSignatures, "save");
        return false;
    }
    if (saved && !keepsSignedBytes && opts.value.do_encrypt == PDF_ENCRYPT_KEEP) {
        opts.value.do_incremental = 0;
        opts.value.do_encrypt = saved->encryption.value.do_encrypt;
        opts.value.permissions = saved->encryption.value.permissions;
        std::memcpy(opts.value.opwd_utf8, saved->encryption.value.opwd_utf8, sizeof opts.value.opwd_utf8);
        std::memcpy(opts.value.upwd_utf8, saved->encryption.value.upwd_utf8, sizeof opts.value.upwd_utf8);
    }
    // An update is appended only to the bytes the target holds: onto any other file the
    // document is written in full. A signed document's update goes onto a copy of the bytes it
    // reads instead, which replaces whatever the target held.
    if (exists && held != TargetBytes::ReadBytes && !keepsSignedBytes)
        opts.value.do_incremental = 0;
    const bool incremental = opts.value.do_incremental != 0;
    // There must be a file to update, and the document must have bytes of its own to copy.
    if (incremental && ((!exists && !keepsSignedBytes) || !doc->file)) {
        m_status->Fail(Kind::Unsupported, "save", exists ? 0 : ENOENT, "no file to update");
        return false;
    }
    // The document's bytes are in the file it reads: an update there extends that file.
    const bool ontoReadFile = held == TargetBytes::ReadBytes;
    // An update of a document nobody changed would only touch the file: it is done as it is.
    if (incremental && ontoReadFile && !FzGuarded<int>(ctx, 1, [&] { return pdf_has_unsaved_changes(ctx, doc); }))
        return true;

    RemoveStaleTemps(target);
    std::string temp;
    int fd = CreateTempBeside(target, temp);
    if (fd < 0) {
        m_status->Fail(Kind::Io, "create temporary file", errno);
        return false;
    }
    bool ok = true;
    if (exists) {
        // The saved file keeps the owner and mode of the one it replaces.
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
            if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
                // Not permitted for another owner: the file then belongs to the saver.
            }
        }
        if (::fchmod(fd, existing.st_mode & 07777) != 0) {
            m_status->Fail(Kind::Io, "fchmod", errno);
            ok = false;
        }
    }
    // Every write goes through this descriptor: the temporary name is never opened again.
    FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        m_status->Fail(Kind::Io, "fdopen", errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }

    // The writer moves these to the file it writes; the document goes on reading its own bytes.
    const int64_t startxref = doc->startxref;
    std::vector<int64_t> sectionEnds;
    for (int i = 0; i < doc->num_xref_sections; ++i)
        sectionEnds.push_back(doc->xref_sections[i].end_ofs);
    FzGatherQueuedSignatures(m_lib);
    // The writer changes the document's trailer; the document keeps the one it had, whatever
    // the outcome.
    pdf_obj* trailerBefore = SnapshotTrailer(ctx, doc);
    pdf_crypt* const cryptBefore = doc->crypt;
    // No catalog: the file would not open anywhere.
    if (ok && !FzGuarded<int>(ctx, 0, [&] { return pdf_is_dict(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root))); })) {
        m_status->Fail(Kind::Damaged, "save", 0, "the document has no catalog (/Root)");
        ok = false;
    }
    // An update is refused by the library on a repaired file: the flag that keeps repairs from
    // starting says so only while the document is open.
    if (incremental && !m_repairedAtOpening)
        doc->repair_attempted = 0;
    if (ok) {
        errno = 0;
        ok = WriteSaveBody(file, target, before, opts, incremental, ontoReadFile);
        if (!ok && std::ferror(file))
            m_status->Fail(Kind::Io, "write", errno);
        else if (!ok)
            m_status->Fail(GetStatus().Failed() ? GetStatus().kind : Kind::Internal, "write");
    }
    RestoreTrailer(ctx, doc, trailerBefore);
    // A repair while writing rebuilt the table from the file: what the session made is gone
    // from it, and nothing written from it is the document.
    if (incremental && !m_repairedAtOpening && doc->repair_attempted && ok) {
        m_status->Fail(Kind::Damaged, "write", 0, "the file needed a repair while it was written");
        ok = false;
    }
    doc->repair_attempted = 1;
    // The document goes on decrypting what it reads with its own key.
    if (doc->crypt != cryptBefore && ok) {
        m_status->Fail(Kind::Internal, "write", 0, "the writer changed the document's key");
        ok = false;
    }

    if (ok && ::fsync(::fileno(file)) != 0) {
        m_status->Fail(Kind::Io, "fsync", errno);
        ok = false;
    }
    const FileStamp written = ok ? StampOfDescriptor(::fileno(file)) : FileStamp();
    unsigned char digest[32] = {};
    const bool digested = ok && !incremental && written.valid && DigestOfDescriptor(::fileno(file), digest);
    const char* tempName = temp.c_str();
    if (ok && ::rename(tempName, target.c_str()) != 0) {
        m_status->Fail(Kind::Io, "rename", errno);
        ok = false;
    }
    if (!ok) {
        std::fclose(file);
        ::unlink(tempName);
    } else {
        SyncDirectory(DirName(target));
    }

    // An update appended to the file the document reads: the document now reads the new file,
    // through the descriptor that wrote it, whose leading bytes are the ones it read before.
    // Otherwise it stays on its old bytes.
    bool reopened = false;
    if (ok && incremental && ontoReadFile && written.valid) {
        fz_stream* fresh = StreamOverFile(ctx, file);
        file = nullptr;
        if (fresh) {
            fz_drop_stream(ctx, doc->file);
            doc->file = fresh;
            doc->file_size = written.size;
            m_readStamp = written;
            reopened = true;
        }
    } else if (ok) {
        if (std::fclose(file) != 0) {
            // Written and synced before the rename: nothing is lost.
        }
        file = nullptr;
    }
    if (!reopened) {
        doc->startxref = startxref;
        if (doc->num_xref_sections == static_cast<int>(sectionEnds.size())) {
            for (int i = 0; i < doc->num_xref_sections; ++i)
                doc->xref_sections[i].end_ofs = sectionEnds[static_cast<size_t>(i)];
        }
    }
    if (ok && digested)
        RememberSavedFile(written, digest, opts);
    // What the library caught on the way does not make a save that wrote a failure.
    if (ok)
        m_status->ClearFailure();
    return ok;
}

void FzDocument::EmptyStore() const
{
    fz_context* ctx = m_lib.ctx;
    if (!ctx)
        return;
    fz_try(ctx) { fz_empty_store(ctx); }
    fz_catch(ctx) {}
}

} // namespace folvane
