// The context's failure record: what the guarded calls caught (the library's code and message),
// the library's warnings (the newest, bounded), the outputs that were set before it still told,
// and a context without a record left alone.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mupdf/fitz.h>

#include "fz/FzGuard.h"
#include "fz/FzStatusRecorder.h"

using folvane::FzStatusRecorder;
using folvane::PdfDocStatus;

namespace {

struct Outputs {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

void KeepError(void* user, const char* message)
{
    static_cast<Outputs*>(user)->errors.push_back(message);
}

void KeepWarning(void* user, const char* message)
{
    static_cast<Outputs*>(user)->warnings.push_back(message);
}

struct Context {
    Context() : ctx(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT)) {}
    ~Context() { fz_drop_context(ctx); }
    fz_context* ctx;
};

} // namespace

TEST(FzStatusRecorderTest, GuardedCallsStoreWhatTheyCaught)
{
    Context c;
    fz_context* ctx = c.ctx;
    ASSERT_TRUE(ctx);
    Outputs before;
    fz_set_error_callback(ctx, KeepError, &before);
    fz_set_warning_callback(ctx, KeepWarning, &before);
    {
        FzStatusRecorder recorder(ctx);
        EXPECT_EQ(&recorder, FzStatusRecorder::Of(ctx));

        struct Case {
            int code;
            const char* message;
            PdfDocStatus::Kind kind;
        };
        const Case cases[] = {
            {FZ_ERROR_SYNTAX, "syntax error in array", PdfDocStatus::Kind::Damaged},
            {FZ_ERROR_GENERIC, "cannot find page tree", PdfDocStatus::Kind::Damaged},
            {FZ_ERROR_MEMORY, "malloc failed", PdfDocStatus::Kind::Memory},
            {FZ_ERROR_ABORT, "aborted", PdfDocStatus::Kind::Stopped},
        };
        for (const Case& k : cases) {
            const int code = k.code;
            const char* text = k.message;
            EXPECT_FALSE(folvane::FzGuardedDo(ctx, [&] { fz_throw(ctx, code, "%s", text); }));
            const PdfDocStatus status = recorder.Get();
            EXPECT_EQ(k.kind, status.kind) << text;
            EXPECT_EQ(k.code, status.libraryCode) << text;
            EXPECT_EQ(k.message, status.message);
            EXPECT_EQ(0, folvane::FzGuarded<int>(ctx, 0, [&]() -> int { fz_throw(ctx, code, "%s", text); }));
            EXPECT_EQ(k.code, recorder.Get().libraryCode);
        }
        // The library reports aborts on no output; every other error reached the one before.
        EXPECT_EQ(6u, before.errors.size());

        for (int i = 0; i < 40; ++i)
            fz_warn(ctx, "warning %d", i);
        fz_flush_warnings(ctx);
        const PdfDocStatus status = recorder.Get();
        ASSERT_EQ(PdfDocStatus::kMaxWarnings, status.warnings.size());
        EXPECT_EQ("warning 39", status.warnings.back());
        EXPECT_EQ("warning " + std::to_string(40 - PdfDocStatus::kMaxWarnings), status.warnings.front());
        EXPECT_EQ(40u, before.warnings.size());

        recorder.ClearFailure();
        EXPECT_FALSE(recorder.Get().Failed());
        EXPECT_EQ(PdfDocStatus::kMaxWarnings, recorder.Get().warnings.size());
    }
    // Gone: the context has its user pointer and outputs back.
    EXPECT_EQ(nullptr, FzStatusRecorder::Of(ctx));
    EXPECT_EQ(nullptr, fz_user_context(ctx));
    before.errors.clear();
    EXPECT_FALSE(folvane::FzGuardedDo(ctx, [&] { fz_throw(ctx, FZ_ERROR_GENERIC, "after"); }));
    EXPECT_EQ(std::vector<std::string>{"after"}, before.errors);
}

TEST(FzStatusRecorderTest, ContextWithoutRecordAndForeignUserPointer)
{
    Context c;
    fz_context* ctx = c.ctx;
    ASSERT_TRUE(ctx);
    // Someone else's byte at an odd address: it must not be read as a recorder to find out.
    char foreign[2] = {0, 7};
    fz_set_user_context(ctx, &foreign[1]);
    EXPECT_EQ(nullptr, FzStatusRecorder::Of(ctx));
    EXPECT_FALSE(folvane::FzGuardedDo(ctx, [&] { fz_throw(ctx, FZ_ERROR_GENERIC, "nobody records this"); }));
    EXPECT_EQ(7, foreign[1]);

    // A record of its own, not on a context: only what is written into it.
    FzStatusRecorder detached(nullptr);
    detached.Fail(PdfDocStatus::Kind::Io, "rename", 13, "x");
    EXPECT_EQ(PdfDocStatus::Kind::Io, detached.Get().kind);
    EXPECT_EQ(13, detached.Get().error);
    EXPECT_EQ(static_cast<void*>(&foreign[1]), fz_user_context(ctx));
}
