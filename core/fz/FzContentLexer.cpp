#include "fz/FzContentLexer.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace folvane {

namespace {

// Hands the decoded content on up to a limit: the end of the byte budget, or, while a token is
// read, the token's own limit. The library's lexer reads a token (or the blanks and comments
// before it) whole, so without it one giant token of a content bomb is decoded and held whole.
struct Limiter {
    fz_stream* chain = nullptr;
    int64_t handed = 0;
    int64_t end = INT64_MAX;
    int64_t tokenEnd = INT64_MAX;
    bool cut = false;
};

int NextLimited(fz_context* ctx, fz_stream* stm, size_t max)
{
    Limiter* l = static_cast<Limiter*>(stm->state);
    const int64_t limit = std::min(l->end, l->tokenEnd);
    if (l->handed >= limit) {
        l->cut = true;
        return EOF;
    }
    size_t n = fz_available(ctx, l->chain, max);
    if (n == 0)
        return EOF;
    if (static_cast<int64_t>(n) > limit - l->handed)
        n = static_cast<size_t>(limit - l->handed);
    stm->rp = l->chain->rp;
    stm->wp = stm->rp + n;
    l->chain->rp += n;
    l->handed += static_cast<int64_t>(n);
    stm->pos += static_cast<int64_t>(n);
    return *stm->rp++;
}

void DropLimited(fz_context* ctx, void* state)
{
    Limiter* l = static_cast<Limiter*>(state);
    fz_drop_stream(ctx, l->chain);
    l->chain = nullptr;
}

// Filters that decode pictures, not text: content behind them is no content, and a JBIG2 or
// JPEG 2000 decoder makes its whole picture at the first byte asked for, which no limit on
// the bytes read can bound.
bool IsPictureFilter(const char* name)
{
    static const char* const kNames[] = {"JBIG2Decode", "DCTDecode", "DCT", "JPXDecode"};
    for (const char* n : kNames) {
        if (std::strcmp(name, n) == 0)
            return true;
    }
    return false;
}

bool StreamHasPictureFilter(fz_context* ctx, pdf_obj* stream)
{
    pdf_obj* filter = pdf_dict_get(ctx, stream, PDF_NAME(Filter));
    if (pdf_is_name(ctx, filter))
        return IsPictureFilter(pdf_to_name(ctx, filter));
    for (int i = 0, n = pdf_array_len(ctx, filter); i < n; ++i) {
        if (IsPictureFilter(pdf_to_name(ctx, pdf_array_get(ctx, filter, i))))
            return true;
    }
    return false;
}

bool HasPictureFilter(fz_context* ctx, pdf_obj* contents)
{
    if (pdf_is_array(ctx, contents)) {
        for (int i = 0, n = pdf_array_len(ctx, contents); i < n; ++i) {
            if (StreamHasPictureFilter(ctx, pdf_array_get(ctx, contents, i)))
                return true;
        }
        return false;
    }
    return StreamHasPictureFilter(ctx, contents);
}

struct LoopState {
    fz_context* ctx = nullptr;
    pdf_document* doc = nullptr;
    pdf_obj* resources = nullptr;
    fz_stream* stm = nullptr;
    Limiter* limiter = nullptr;
    pdf_lexbuf* buf = nullptr;
    FzContentLexer::Handler* handler = nullptr;
    FzContentLexer::Operands* ops = nullptr;
    int64_t* byteBudget = nullptr;
    int64_t charged = 0; // stream position already taken from the budget
    int xbalance = 0;
    int syntaxErrors = 0;
    bool warnedErrors = false;
    bool stop = false;
    // Set when the content was not read whole or not as written.
    bool incomplete = false;
};

void ClearOperands(fz_context* ctx, FzContentLexer::Operands& ops)
{
    ops.count = 0;
    ops.name[0] = 0;
    ops.stringLength = 0;
    pdf_drop_obj(ctx, ops.object);
    ops.object = nullptr;
    fz_drop_image(ctx, ops.image);
    ops.image = nullptr;
    pdf_drop_obj(ctx, ops.imageDict);
    ops.imageDict = nullptr;
}

// The number as its text reads. The library's lexer wraps integers to 32 bits and reads long
// integer parts of reals the same way, while other readers take the written value; that value
// is what a page written back must carry. False when it lies beyond the float range: the
// operand then saturates.
bool ReadNumber(const char* text, bool integer, float lexed, float* out)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const char* end = p + std::strlen(p);
    // Content writes mostly short decimals: up to seven digits make a float m exactly, and
    // m / 10^k taken in double and rounded to float is the correctly rounded value (the
    // quotient of two floats rounded twice through a format of 2 * 24 + 2 bits or more is),
    // which is what from_chars gives.
    {
        static const double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
        uint32_t m = 0;
        int digits = 0;
        int fraction = -1;
        const char* q = p;
        for (; q < end && digits <= 7; ++q) {
            if (*q >= '0' && *q <= '9') {
                m = m * 10 + static_cast<uint32_t>(*q - '0');
                ++digits;
                if (fraction >= 0)
                    ++fraction;
            } else if (*q == '.' && fraction < 0) {
                fraction = 0;
            } else {
                break;
            }
        }
        if (q == end && digits > 0 && digits <= 7) {
            const float v = static_cast<float>(static_cast<double>(m) / kTens[fraction > 0 ? fraction : 0]);
            *out = negative && !(integer && v == 0.0f) ? -v : v;
            return true;
        }
    }
    float v = 0.0f;
    const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::fixed);
    if (r.ec == std::errc() && r.ptr == end) {
        // An integer has no negative zero.
        *out = negative && !(integer && v == 0.0f) ? -v : v;
        return true;
    }
    if (r.ec == std::errc::result_out_of_range) {
        double d = 0.0;
        const std::from_chars_result rd = std::from_chars(p, end, d, std::chars_format::fixed);
        if (rd.ec == std::errc() && d < 1.0) {
            // Too small for a float: as good as zero to every reader.
            *out = negative ? -0.0f : 0.0f;
            return true;
        }
        *out = negative ? -FLT_MAX : FLT_MAX;
        return false;
    }
    *out = lexed;
    return true;
}

void SetObject(LoopState& s, pdf_obj* obj)
{
    pdf_drop_obj(s.ctx, s.ops->object);
    s.ops->object = obj;
}

// Reads the dictionary and the data of an inline image after BI.
void ReadInlineImage(LoopState& s)
{
    fz_context* ctx = s.ctx;
    fz_stream* stm = s.stm;
    s.ops->imageDict = pdf_parse_dict(ctx, s.doc, stm, s.buf);
    // One white-space byte follows ID; CR LF counts as one.
    int ch = fz_read_byte(ctx, stm);
    if (ch == '\r' && fz_peek_byte(ctx, stm) == '\n')
        fz_read_byte(ctx, stm);
    // Image data is no token: only the byte budget bounds it.
    s.limiter->tokenEnd = INT64_MAX;
    s.ops->image = pdf_load_inline_image(ctx, s.doc, s.resources, s.ops->imageDict, stm);
    // EI ends the image only where a token can end: before white space, a delimiter or the
    // end of the stream.
    ch = fz_read_byte(ctx, stm);
    while (ch != EOF) {
        if (ch != 'E') {
            ch = fz_read_byte(ctx, stm);
            continue;
        }
        ch = fz_read_byte(ctx, stm);
        if (ch != 'I')
            continue;
        ch = fz_peek_byte(ctx, stm);
        if (ch == EOF || ch <= ' ' || std::strchr("()<>[]{}/%", ch))
            return;
    }
    fz_throw(ctx, FZ_ERROR_SYNTAX, "syntax error after inline image");
}

// True when the stream must end here.
bool RunKeyword(LoopState& s, const char* word)
{
    if (std::strcmp(word, "BX") == 0)
        ++s.xbalance;
    else if (std::strcmp(word, "EX") == 0 && s.xbalance > 0)
        --s.xbalance;
    if (std::strcmp(word, "BI") == 0) {
        // Reading the image reuses the lexer buffer that holds the keyword.
        ReadInlineImage(s);
        word = "BI";
    }
    const FzContentLexer::Result result = s.handler->Operator(word, *s.ops);
    if (result == FzContentLexer::Result::Failed) {
        if (!s.warnedErrors) {
            fz_warn(s.ctx, "Ignoring errors during rendering");
            s.warnedErrors = true;
        }
    } else if (result == FzContentLexer::Result::Unknown && s.xbalance == 0) {
        // The library's interpreter skips an unknown keyword of any length and draws on.
        fz_warn(s.ctx, "unknown keyword: '%s'", word);
    } else if (result == FzContentLexer::Result::Stop) {
        s.incomplete = true;
        return true;
    }
    return false;
}

void Lex(LoopState& s)
{
    fz_context* ctx = s.ctx;
    pdf_lexbuf* buf = s.buf;
    FzContentLexer::Operands& ops = *s.ops;
    for (;;) {
        s.limiter->tokenEnd = fz_tell(ctx, s.stm) + FzContentLexer::kMaxTokenBytes;
        const pdf_token tok = pdf_lex(ctx, s.stm, buf);
        if (s.byteBudget) {
            const int64_t at = fz_tell(ctx, s.stm);
            *s.byteBudget -= at - s.charged;
            s.charged = at;
        }
        if (s.limiter->cut && !(s.byteBudget && *s.byteBudget < 0)) {
            fz_warn(ctx, "content token too long to read; ignoring rest of page");
            s.incomplete = true;
            s.stop = true;
            return;
        }
        if (s.byteBudget) {
            if (*s.byteBudget < 0) {
                fz_warn(ctx, "content too long to read; ignoring rest of page");
                s.incomplete = true;
                s.stop = true;
                return;
            }
        }
        switch (tok) {
        case PDF_TOK_ENDSTREAM:
        case PDF_TOK_EOF:
            s.stop = true;
            return;
        case PDF_TOK_OPEN_ARRAY:
            SetObject(s, pdf_parse_array(ctx, s.doc, s.stm, buf));
            break;
        case PDF_TOK_OPEN_DICT:
            SetObject(s, pdf_parse_dict(ctx, s.doc, s.stm, buf));
            break;
        case PDF_TOK_NAME:
            if (ops.name[0])
                SetObject(s, pdf_new_name(ctx, buf->scratch));
            else
                fz_strlcpy(ops.name, buf->scratch, sizeof(ops.name));
            break;
        case PDF_TOK_INT:
        case PDF_TOK_REAL: {
            if (ops.count >= FzContentLexer::kMaxNumbers)
                fz_throw(ctx, FZ_ERROR_SYNTAX, "stack overflow");
            float& number = ops.numbers[ops.count++];
            // Up to nine digits the library's integer is exact.
            if (tok == PDF_TOK_INT && std::strlen(buf->scratch) <= 9)
                number = static_cast<float>(buf->i);
            else if (!ReadNumber(buf->scratch, tok == PDF_TOK_INT, tok == PDF_TOK_INT ? 0.0f : buf->f, &number))
                s.incomplete = true;
            break;
        }
        case PDF_TOK_STRING:
            if (buf->len <= sizeof(ops.string)) {
                std::memcpy(ops.string, buf->scratch, buf->len);
                ops.stringLength = buf->len;
            } else {
                SetObject(s, pdf_new_string(ctx, buf->scratch, buf->len));
            }
            break;
        case PDF_TOK_TRUE:
            SetObject(s, PDF_TRUE);
            break;
        case PDF_TOK_FALSE:
            SetObject(s, PDF_FALSE);
            break;
        case PDF_TOK_NULL:
            SetObject(s, nullptr);
            break;
        case PDF_TOK_KEYWORD: {
            const bool end = RunKeyword(s, buf->scratch);
            ClearOperands(ctx, ops);
            if (end) {
                s.stop = true;
                return;
            }
            break;
        }
        default:
            fz_throw(ctx, FZ_ERROR_SYNTAX, "syntax error in content stream");
        }
    }
}

// A syntax error skips the broken token and the operands before it, as the library's own
// interpreter does; any other library error ends the stream. Either way the content is
// incomplete once something after the error is no longer read.
bool RunStream(LoopState& s)
{
    fz_context* ctx = s.ctx;
    while (!s.stop) {
        fz_try(ctx) { Lex(s); }
        fz_always(ctx) { ClearOperands(ctx, *s.ops); }
        fz_catch(ctx) {
            if (fz_caught(ctx) == FZ_ERROR_SYNTAX) {
                fz_warn(ctx, "syntax error in content stream");
                s.handler->SyntaxError();
                if (++s.syntaxErrors >= FzContentLexer::kMaxSyntaxErrors) {
                    fz_warn(ctx, "too many syntax errors; ignoring rest of page");
                    s.incomplete = true;
                    s.stop = true;
                }
            } else {
                fz_warn(ctx, "Content stream parsing error - rendering truncated");
                s.incomplete = true;
                s.stop = true;
            }
        }
    }
    // A token cut at its limit may have ended the stream through an error.
    if (s.limiter->cut)
        s.incomplete = true;
    return !s.incomplete;
}

} // namespace

FzContentLexer::Handler::~Handler() = default;

bool FzContentLexer::Run(const FzObject& contents, const FzObject& resources, Handler& handler,
                         int64_t* byteBudget)
{
    // A holder without content has nothing to parse, which is not an error.
    if (contents.IsEmpty() || contents.IsNull()) {
        handler.EndOfStream();
        return true;
    }
    fz_context* ctx = contents.GetContext();
    pdf_document* doc = contents.GetLibraryDocument();
    Operands operands;
    // Initialised with the size it really has: the library grows it on the heap for longer
    // tokens. Nested forms each run a lexer of their own, so a large inline buffer would
    // cost the stack 64 KB per level.
    pdf_lexbuf buf;
    LoopState s;
    s.ctx = ctx;
    s.doc = doc;
    s.resources = resources.IsEmpty() ? nullptr : resources.GetObject();
    s.buf = &buf;
    s.byteBudget = byteBudget;
    s.handler = &handler;
    s.ops = &operands;
    Limiter limiter;
    if (byteBudget)
        limiter.end = *byteBudget + 1;
    s.limiter = &limiter;
    int ok = 0;
    fz_stream* stm = nullptr;
    fz_var(ok);
    fz_var(stm);
    pdf_lexbuf_init(ctx, &buf, PDF_LEXBUF_SMALL);
    fz_try(ctx) {
        if (HasPictureFilter(ctx, contents.GetObject())) {
            fz_warn(ctx, "content stream behind a picture filter; ignoring it");
            handler.EndOfStream();
        } else {
            limiter.chain = pdf_open_contents_stream(ctx, doc, contents.GetObject());
            // The limiter owns the chain from here on, also when it cannot be made.
            stm = fz_new_stream(ctx, &limiter, NextLimited, DropLimited);
            s.stm = stm;
            ok = RunStream(s) ? 1 : 0;
            // The library ends a stream whose data cannot be decoded as if it had ended there:
            // what was read is not the whole content.
            if (stm->error || (limiter.chain && limiter.chain->error))
                ok = 0;
            handler.EndOfStream();
        }
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stm);
        s.stm = nullptr;
        ClearOperands(ctx, operands);
        pdf_lexbuf_fin(ctx, &buf);
    }
    fz_catch(ctx) {
        fz_warn(ctx, "cannot parse content stream");
        ok = 0;
    }
    return ok != 0;
}

} // namespace folvane
