#pragma once

#include <cstddef>
#include <cstdint>

#include "fz/FzLibTypes.h"
#include "fz/FzObject.h"

namespace folvane {

// The operator loop over a content stream: tokenises the content with the library's lexer,
// collects each operator's operands and hands them to a handler, one call per operator.
class FzContentLexer {
public:
    static constexpr int kMaxNumbers = 32;
    static constexpr size_t kMaxName = 255;
    static constexpr size_t kMaxString = 256;
    // The library's own interpreter gives up on a stream at its hundredth syntax error and
    // draws what came before; below that it skips the broken tokens and draws on.
    static constexpr int kMaxSyntaxErrors = 100;
    // Decoded bytes one token may take, with the blanks and comments before it (an array or a
    // dictionary is one token; inline image data is bounded by the byte budget only). A longer
    // one ends the stream, incomplete: the lexer would hold it whole.
    static constexpr int64_t kMaxTokenBytes = int64_t(8) << 20;

    // Operands of one operator; valid during the handler call only.
    struct Operands {
        float numbers[kMaxNumbers] = {};
        int count = 0;
        char name[kMaxName + 1] = {};
        unsigned char string[kMaxString] = {};
        size_t stringLength = 0;
        // The last array, dictionary, second name or long string; borrowed, may be null.
        pdf_obj* object = nullptr;
        // For BI: the loaded inline image and its dictionary; borrowed, may be null.
        fz_image* image = nullptr;
        pdf_obj* imageDict = nullptr;

        // Missing numbers read 0.
        float Number(int index) const { return index >= 0 && index < count ? numbers[index] : 0.0f; }
    };

    // Done: the operator ran. Failed: it failed and ends this operator only. Unknown: the
    // keyword is no content operator. Stop: the handler cannot go on (a limit was reached);
    // the stream ends there and the run counts as incomplete.
    enum class Result { Done, Failed, Unknown, Stop };

    class Handler {
    public:
        virtual ~Handler();
        // One operator. The handler must not let a library error escape.
        virtual Result Operator(const char* keyword, const Operands& operands) = 0;
        // A broken token was skipped with the operands before it (the run goes on).
        virtual void SyntaxError() {}
        virtual void EndOfStream() {}
    };

    // Runs the content object (a stream or an array of streams) with the resources; no content
    // at all counts as empty. True only when the whole content was read as written: false when
    // the stream could not be opened, a library error, the syntax-error limit or the byte
    // budget cut it short, the handler stopped it, or a number lay beyond what a float holds
    // (its operand then saturates, but the content can no longer be written back as it was).
    // `byteBudget` (may be null) is what may still be read, in decoded bytes; the run takes
    // what it reads from it and stops, incomplete, when it runs out, no more than one byte past
    // it decoded. Content behind a picture filter (JBIG2, JPEG, JPEG 2000) is not decoded at
    // all and counts as incomplete.
    static bool Run(const FzObject& contents, const FzObject& resources, Handler& handler,
                    int64_t* byteBudget = nullptr);
};

} // namespace folvane
