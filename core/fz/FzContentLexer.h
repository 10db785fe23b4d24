#pragma once

#include <mupdf/pdf.h>

#include <cstddef>

#include "fz/FzObject.h"

namespace folvane {

// The operator loop over a content stream: tokenises the content with the library's lexer,
// collects each operator's operands and hands them to a handler, one call per operator.
class FzContentLexer {
public:
    static constexpr int kMaxNumbers = 32;
    static constexpr size_t kMaxName = 255;
    static constexpr size_t kMaxString = 256;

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

    enum class Result { Done, Failed, Unknown };

    class Handler {
    public:
        virtual ~Handler();
        // One operator. Failed ends this operator only; Unknown marks a keyword that is no
        // content operator. The handler must not let a library error escape.
        virtual Result Operator(const char* keyword, const Operands& operands) = 0;
        virtual void EndOfStream() {}
    };

    // Runs the content object (a stream or an array of streams) with the resources; no content
    // at all counts as empty. False when a library error ended the processing.
    static bool Run(const FzObject& contents, const FzObject& resources, Handler& handler);
};

} // namespace folvane
