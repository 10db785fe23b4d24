#pragma once

// Helpers of the library document, page, platform file and signature tests: objects parsed
// from PDF syntax, and (from TestFiles.h) a temporary folder per test, hand-written PDF files
// and the independent readers (qpdf, poppler) run as child processes.

#include <string>

#include "../TestFiles.h"
#include "TestLibDoc.h"
#include "fz/FzObject.h"

namespace fzdoctest {

// A direct object of the document parsed from PDF syntax; an empty handle when it does not parse.
inline folvane::FzObject ParseObject(folvane::FzLibDoc doc, const std::string& text)
{
    return ParseTestObject(doc, text);
}

// A new indirect object of the document parsed from PDF syntax.
inline folvane::FzObject AddParsed(folvane::FzLibDoc doc, const std::string& text)
{
    return folvane::FzObject::AddObject(doc, ParseObject(doc, text));
}

// A new stream object: the dictionary text, and the data stored as given.
inline folvane::FzObject AddStream(folvane::FzLibDoc doc, const std::string& dict, const std::string& data)
{
    folvane::FzObject ref = AddParsed(doc, dict);
    ref.SetStreamBuffer(folvane::FzBuffer(doc, data.data(), data.size()));
    return ref;
}

inline std::string StreamText(const folvane::FzObject& stream)
{
    folvane::FzBuffer b = stream.ReadStream();
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
}

} // namespace fzdoctest
