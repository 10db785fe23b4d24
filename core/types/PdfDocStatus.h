#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace folvane {

// Why the last operation on a document failed, beside the plain true/false and status codes the
// operations answer: the kind, what the library and the system said, and the library's last
// warnings. Bounded: messages are cut and only the newest warnings stay.
class PdfDocStatus {
public:
    enum class Kind {
        None,
        Memory,
        Damaged,
        Password,
        Io,
        RefusedRewritesSignatures,
        RefusedCannotAppend,
        Limit,
        Stopped,
        Unsupported,
        Internal,
    };

    static constexpr size_t kMaxWarnings = 32;
    static constexpr size_t kMaxMessage = 1024;

    Kind kind = Kind::None;
    // The library's error code (its FZ_ERROR_* value); 0 when the library did not fail.
    int libraryCode = 0;
    // errno of the failed system call; 0 when none failed.
    int error = 0;
    // What was being done: "open", "save", "rename", ...
    std::string operation;
    std::string message;
    // The object the failure was met in; 0 when unknown.
    int objectNumber = 0;
    // Oldest first.
    std::deque<std::string> warnings;

    bool Failed() const { return kind != Kind::None; }
    // Forgets the failure; the warnings stay.
    void ClearFailure();
    // A failure of our own; without a text the message (and code) the library gave for the same
    // operation stays, so an operation clears the failure as it starts.
    void Fail(Kind failure, const std::string& what, int errnoValue = 0, const std::string& text = std::string());
    // The library's error: its code, the kind that code stands for, and its message.
    void FailInLibrary(Kind failure, int code, const char* text);
    void AddWarning(const char* text);

    // A short stable name of the kind ("io", "damaged", ...), for logs and tests.
    static const char* NameOf(Kind failure);
};

} // namespace folvane
