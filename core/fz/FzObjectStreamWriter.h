#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "fz/FzLibTypes.h"

namespace folvane {

// Packs a complete PDF, as the library's writer wrote it (one cross-reference table), into its
// compact form: objects other than streams go into compressed object streams and the table
// becomes a cross-reference stream (the header says at least 1.5). Object numbers, streams,
// encryption, ID and permissions stay as written. Library failures stay inside.
class FzObjectStreamWriter {
public:
    struct Input {
        fz_context* ctx = nullptr;
        const unsigned char* bytes = nullptr;
        size_t size = 0;
        // Opens an encrypted input; the empty password is tried first.
        std::string password;
    };

    // Writes the packed form to `out` from its start. False with the reason when the input
    // cannot be packed: what `out` got is then to be dropped.
    static bool Write(const Input& input, FILE* out, std::string& why);

    // Opens `input` as a reader would before a save replaces anything with it: without repair,
    // with its password, a catalog, `pages` pages (when not negative), and every object in use
    // loads (those in object streams included). False with the reason otherwise.
    static bool ReadsBack(const Input& input, int pages, std::string& why);
};

} // namespace folvane
