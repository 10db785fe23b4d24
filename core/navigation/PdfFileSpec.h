#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "fz/FzObject.h"
#include "types/PdfString.h"

namespace folvane {

class PdfDocContext;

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

    // What to store as an F or FS entry: the record's own object when it has one, else a new
    // direct dictionary of UF, F and a non-empty Desc (text as UTF-16BE after FE FF, bytes read
    // from a document unchanged). An empty handle when the record names no file or a value
    // cannot be made.
    FzObject WriteToObject(PdfDocContext* document) const;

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
    // The local file a comment attached; the bytes were read when it was added, never again.
    std::string sourcePath;
    PdfString f;
    PdfString uf;
    PdfString desc;

    // Desc takes the value, and so does the object's Desc (removed when empty).
    void SetDescription(const PdfString& description);

private:
    PdfFileSpec() = default;
};

// Object number and generation of a handle (for a direct object, those of the object holding it);
// 0 and 0 for an empty handle.
std::pair<int32_t, int32_t> GetObjectRef(const FzObject& object);
// Those of the record's object.
std::pair<int32_t, int32_t> GetObjectRef(const PdfFileSpec& spec);

} // namespace folvane
