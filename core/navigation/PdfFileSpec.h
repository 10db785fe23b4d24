#pragma once

#include <cstdint>
#include <string>

#include "fz/FzObject.h"
#include "types/PdfString.h"

namespace folvane {

// A file specification: a plain string or a Filespec dictionary (F, UF, Desc, EF).
class PdfFileSpec {
public:
    // From a file name given by the local caller: F and UF hold it, no object.
    explicit PdfFileSpec(const std::string& fileName);
    PdfFileSpec(const PdfFileSpec&) = default;
    PdfFileSpec& operator=(const PdfFileSpec&) = default;
    ~PdfFileSpec();

    // A new record owned by the caller, or null for an empty string or another object. The
    // object is kept only for a dictionary with an EF dictionary; a dictionary written inline
    // in another object is kept as it is, so it has no id of its own.
    static PdfFileSpec* ReadFromObject(const FzObject& object);

    // UF as text, F when UF is empty: a name from the document, never a local file to read.
    std::string GetFilePath() const;
    // F of EF, else UF of EF; empty without an object.
    FzObject GetEmbeddedFileStream() const;
    // Number | generation << 32 of an indirect file specification; 0 for an inline one or none.
    uint64_t GetObjectId() const;

    FzObject object;
    PdfString name;
    int32_t annotObjectNumber = 0;
    int32_t annotGeneration = 0;
    int32_t pageObjectNumber = 0;
    int32_t pageGeneration = 0;
    // A local file whose bytes are embedded at each save; only ever set by the local caller.
    std::string sourcePath;
    PdfString f;
    PdfString uf;
    PdfString desc;

    // Desc takes the value, and so does the object's Desc (removed when empty).
    void SetDescription(const PdfString& description);

private:
    PdfFileSpec() = default;
};

} // namespace folvane
