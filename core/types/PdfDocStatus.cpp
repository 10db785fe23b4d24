/*
 * Records the latest failure of a document operation and a bounded queue of warnings. A library
 * error is stored first through FailInLibrary; a later Fail for the same operation can then name
 * the kind and operation while keeping the library's message. Stored texts are cut to kMaxMessage.
 */
#include "types/PdfDocStatus.h"

namespace folvane {

namespace {

std::string Bounded(const char* text)
{
    if (!text)
        return std::string();
    std::string out;
    for (const char* p = text; *p && out.size() < PdfDocStatus::kMaxMessage; ++p)
        out.push_back(*p);
    return out;
}

} // namespace

void PdfDocStatus::ClearFailure()
{
    kind = Kind::None;
    libraryCode = 0;
    error = 0;
    operation.clear();
    message.clear();
    objectNumber = 0;
}

void PdfDocStatus::Fail(Kind failure, const std::string& what, int errnoValue, const std::string& text)
{
    kind = failure;
    error = errnoValue;
    operation = what.substr(0, kMaxMessage);
    // Without a text of its own the library's message of the same operation stays.
    if (!text.empty()) {
        message = text.substr(0, kMaxMessage);
        libraryCode = 0;
    }
}

void PdfDocStatus::FailInLibrary(Kind failure, int code, const char* text)
{
    kind = failure;
    libraryCode = code;
    error = 0;
    message = Bounded(text);
    objectNumber = 0;
}

void PdfDocStatus::AddWarning(const char* text)
{
    // Dropping the oldest entry first keeps the queue at 32 or fewer. A null text still adds an
    // empty entry.
    if (warnings.size() >= kMaxWarnings)
        warnings.pop_front();
    warnings.push_back(Bounded(text));
}

const char* PdfDocStatus::NameOf(Kind failure)
{
    switch (failure) {
    case Kind::None: return "none";
    case Kind::Memory: return "memory";
    case Kind::Damaged: return "damaged";
    case Kind::Password: return "password";
    case Kind::Io: return "io";
    case Kind::RefusedRewritesSignatures: return "refused-rewrites-signatures";
    case Kind::RefusedCannotAppend: return "refused-cannot-append";
    case Kind::Limit: return "limit";
    case Kind::Stopped: return "stopped";
    case Kind::Unsupported: return "unsupported";
    case Kind::Internal: return "internal";
    }
    return "internal";
}

} // namespace folvane
