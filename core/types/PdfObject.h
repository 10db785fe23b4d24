#pragma once

namespace folvane {

// Base of the engine-side PDF values; the type id tells the kind of value.
class PdfObject {
public:
    virtual ~PdfObject() = default;
    virtual int GetType() const = 0;

protected:
    PdfObject() = default;
    PdfObject(const PdfObject&) = default;
    PdfObject& operator=(const PdfObject&) = default;
    PdfObject(PdfObject&&) = default;
    PdfObject& operator=(PdfObject&&) = default;
};

} // namespace folvane
