#include "fz/FzContentLexer.h"

#include <cstring>

namespace folvane {

namespace {

struct LoopState {
    fz_context* ctx = nullptr;
    pdf_document* doc = nullptr;
    pdf_obj* resources = nullptr;
    fz_stream* stm = nullptr;
    pdf_lexbuf* buf = nullptr;
    FzContentLexer::Handler* handler = nullptr;
    FzContentLexer::Operands* ops = nullptr;
    int xbalance = 0;
    int syntaxErrors = 0;
    bool warnedErrors = false;
    bool stop = false;
    bool failed = false;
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
    s.ops->image = pdf_load_inline_image(ctx, s.doc, s.resources, s.ops->imageDict, stm);
    ch = fz_read_byte(ctx, stm);
    while (ch != 'E' && ch != EOF)
        ch = fz_read_byte(ctx, stm);
    ch = fz_read_byte(ctx, stm);
    if (ch != 'I')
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
        fz_warn(s.ctx, "unknown keyword: '%s'", word);
        if (std::strlen(word) > 8)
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
        const pdf_token tok = pdf_lex(ctx, s.stm, buf);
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
        case PDF_TOK_REAL:
            if (ops.count >= FzContentLexer::kMaxNumbers)
                fz_throw(ctx, FZ_ERROR_SYNTAX, "stack overflow");
            ops.numbers[ops.count++] = tok == PDF_TOK_INT ? static_cast<float>(buf->i) : buf->f;
            break;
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

bool RunStream(LoopState& s)
{
    fz_context* ctx = s.ctx;
    while (!s.stop) {
        fz_try(ctx) { Lex(s); }
        fz_always(ctx) { ClearOperands(ctx, *s.ops); }
        fz_catch(ctx) {
            const int caught = fz_caught(ctx);
            if (caught == FZ_ERROR_ABORT || caught == FZ_ERROR_TRYLATER) {
                fz_warn(ctx, "Content stream parsing error - rendering truncated");
                s.failed = true;
                s.stop = true;
            } else if (caught == FZ_ERROR_SYNTAX) {
                fz_warn(ctx, "syntax error in content stream");
                if (++s.syntaxErrors > 10) {
                    fz_warn(ctx, "Content stream parsing error - rendering truncated");
                    s.stop = true;
                }
            } else if (!s.warnedErrors) {
                fz_warn(ctx, "Ignoring errors during rendering");
                s.warnedErrors = true;
            }
        }
    }
    return !s.failed;
}

} // namespace

FzContentLexer::Handler::~Handler() = default;

bool FzContentLexer::Run(const FzObject& contents, const FzObject& resources, Handler& handler)
{
    // A holder without content has nothing to parse, which is not an error.
    if (contents.IsEmpty() || contents.IsNull()) {
        handler.EndOfStream();
        return true;
    }
    fz_context* ctx = contents.GetContext();
    pdf_document* doc = contents.GetLibraryDocument();
    Operands operands;
    pdf_lexbuf buf;
    LoopState s;
    s.ctx = ctx;
    s.doc = doc;
    s.resources = resources.IsEmpty() ? nullptr : resources.GetObject();
    s.buf = &buf;
    s.handler = &handler;
    s.ops = &operands;
    int ok = 0;
    fz_stream* stm = nullptr;
    fz_var(ok);
    fz_var(stm);
    pdf_lexbuf_init(ctx, &buf, PDF_LEXBUF_LARGE);
    fz_try(ctx) {
        stm = pdf_open_contents_stream(ctx, doc, contents.GetObject());
        s.stm = stm;
        ok = RunStream(s) ? 1 : 0;
        // The library ends a stream whose data cannot be decoded as if it had ended there:
        // what was read is not the whole content.
        if (stm->error)
            ok = 0;
        handler.EndOfStream();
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
