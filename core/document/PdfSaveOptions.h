#pragma once

#include <string.h>

namespace folvane {

// How a document is written. Passwords are NUL-terminated unless all 128 bytes are used; they
// are wiped when the options go away.
struct PdfSaveOptions {
    static constexpr int kPasswordSize = 128;

    bool incremental = false;
    // FOLVANE_ENCRYPT: 0 keep, 1 none, 2 RC4-40, 3 RC4-128, 4 AES-128, 5 AES-256.
    int encryptionMethod = 0;
    int permissions = 0;
    char ownerPassword[kPasswordSize] = {};
    char userPassword[kPasswordSize] = {};

    PdfSaveOptions() = default;
    PdfSaveOptions(const PdfSaveOptions&) = delete;
    PdfSaveOptions& operator=(const PdfSaveOptions&) = delete;
    ~PdfSaveOptions()
    {
        explicit_bzero(ownerPassword, sizeof ownerPassword);
        explicit_bzero(userPassword, sizeof userPassword);
    }

    // Takes at most the first 128 bytes; null counts as empty.
    static void CopyPassword(char (&target)[kPasswordSize], const char* source)
    {
        explicit_bzero(target, sizeof target);
        if (!source)
            return;
        for (int i = 0; i < kPasswordSize && source[i] != '\0'; ++i)
            target[i] = source[i];
    }
};

} // namespace folvane
