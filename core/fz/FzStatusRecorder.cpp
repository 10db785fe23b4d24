#include "fz/FzStatusRecorder.h"

#include <mupdf/fitz.h>

namespace folvane {

FzStatusRecorder::FzStatusRecorder(fz_context* ctx) : m_ctx(ctx)
{
    if (!ctx)
        return;
    m_previousError = fz_error_callback(ctx, &m_previousErrorUser);
    m_previousWarning = fz_warning_callback(ctx, &m_previousWarningUser);
    fz_set_user_context(ctx, this);
    fz_set_error_callback(ctx, &FzStatusRecorder::OnError, this);
    fz_set_warning_callback(ctx, &FzStatusRecorder::OnWarning, this);
}

FzStatusRecorder::~FzStatusRecorder()
{
    Detach();
}

void FzStatusRecorder::Detach()
{
    if (!m_ctx)
        return;
    fz_set_error_callback(m_ctx, m_previousError, m_previousErrorUser);
    fz_set_warning_callback(m_ctx, m_previousWarning, m_previousWarningUser);
    if (fz_user_context(m_ctx) == this)
        fz_set_user_context(m_ctx, nullptr);
    m_ctx = nullptr;
}

FzStatusRecorder* FzStatusRecorder::Of(fz_context* ctx)
{
    if (!ctx)
        return nullptr;
    // Someone else may have put anything into the user pointer (an int, say): it is a recorder
    // only when the context's error output is a recorder's with that same pointer, which only a
    // recorder installs and takes back. It is never read to find out.
    void* errorUser = nullptr;
    if (fz_error_callback(ctx, &errorUser) != &FzStatusRecorder::OnError)
        return nullptr;
    void* user = fz_user_context(ctx);
    return user && user == errorUser ? static_cast<FzStatusRecorder*>(user) : nullptr;
}

void FzStatusRecorder::NoteCaught(fz_context* ctx)
{
    if (FzStatusRecorder* recorder = Of(ctx))
        recorder->FailInLibrary(fz_caught(ctx), fz_caught_message(ctx));
}

PdfDocStatus FzStatusRecorder::Get() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

void FzStatusRecorder::ClearFailure()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status.ClearFailure();
}

void FzStatusRecorder::Fail(PdfDocStatus::Kind kind, const std::string& operation, int error, const std::string& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status.Fail(kind, operation, error, message);
}

void FzStatusRecorder::FailInLibrary(int code, const char* message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status.FailInLibrary(KindOfCode(code), code, message);
}

void FzStatusRecorder::Warn(const char* message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status.AddWarning(message);
}

PdfDocStatus::Kind FzStatusRecorder::KindOfCode(int code)
{
    switch (code) {
    case FZ_ERROR_NONE: return PdfDocStatus::Kind::None;
    case FZ_ERROR_MEMORY: return PdfDocStatus::Kind::Memory;
    case FZ_ERROR_ABORT: return PdfDocStatus::Kind::Stopped;
    // Syntax, repair, data still to come and the generic code: the bytes did not read as PDF.
    default: return PdfDocStatus::Kind::Damaged;
    }
}

void FzStatusRecorder::OnError(void* user, const char* message)
{
    auto* recorder = static_cast<FzStatusRecorder*>(user);
    // The context set the code before it reports the message.
    const int code = recorder->m_ctx ? fz_caught(recorder->m_ctx) : FZ_ERROR_GENERIC;
    recorder->FailInLibrary(code != FZ_ERROR_NONE ? code : FZ_ERROR_GENERIC, message);
    if (recorder->m_previousError)
        recorder->m_previousError(recorder->m_previousErrorUser, message);
}

void FzStatusRecorder::OnWarning(void* user, const char* message)
{
    auto* recorder = static_cast<FzStatusRecorder*>(user);
    recorder->Warn(message);
    if (recorder->m_previousWarning)
        recorder->m_previousWarning(recorder->m_previousWarningUser, message);
}

} // namespace folvane
