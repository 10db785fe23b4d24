#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "fz/FzLibTypes.h"
#include "types/PdfDocStatus.h"

namespace folvane {

// The failure record of one library context, reached through the context's user pointer: the
// guarded calls store what they caught in it, and the context's error and warning outputs note
// every message before passing it on to the outputs set before. Calls may come from any thread
// that uses the context.
class FzStatusRecorder {
public:
    // Installs itself on the context (user pointer, error and warning outputs); null installs
    // nothing, and the record then holds only what is written into it directly.
    explicit FzStatusRecorder(fz_context* ctx);
    // Puts the context's outputs and user pointer back while the context is still alive.
    ~FzStatusRecorder();
    FzStatusRecorder(const FzStatusRecorder&) = delete;
    FzStatusRecorder& operator=(const FzStatusRecorder&) = delete;

    // The recorder installed on the context; null when there is none.
    static FzStatusRecorder* Of(fz_context* ctx);
    // Stores the error the context caught last (its code and message).
    static void NoteCaught(fz_context* ctx);

    // Leaves the context alone from now on (before the context is dropped).
    void Detach();

    PdfDocStatus Get() const;
    void ClearFailure();
    void Fail(PdfDocStatus::Kind kind, const std::string& operation, int error = 0,
              const std::string& message = std::string());
    void FailInLibrary(int code, const char* message);
    void Warn(const char* message);

    // The kind a library error code stands for.
    static PdfDocStatus::Kind KindOfCode(int code);

private:
    static void OnError(void* user, const char* message);
    static void OnWarning(void* user, const char* message);

    fz_context* m_ctx = nullptr;
    void (*m_previousError)(void*, const char*) = nullptr;
    void* m_previousErrorUser = nullptr;
    void (*m_previousWarning)(void*, const char*) = nullptr;
    void* m_previousWarningUser = nullptr;
    mutable std::mutex m_mutex;
    PdfDocStatus m_status;
};

} // namespace folvane
